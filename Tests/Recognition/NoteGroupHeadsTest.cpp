// Note heads on a stem on drawn staves: the heads found along the stem with
// their positions and kinds, the group's direction, the head-width means,
// the full group, the flags asked of the flag net or counted as bars, and
// the choice among heads that claim one place.

#include "BeamTestPage.h"
#include "HandNoteGroup.h"
#include "ScriptedNetEngine.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/RecogList.h"
#include "../Score/ScorePageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::NetEngineLog;
using test::ScriptedNetEngine;

// One staff with its top line at row 300 (spacing 20, height 80); the stem
// at x 600, 2 wide. Staff position p is row 300 + 10 p, pitch 136 - p.
constexpr int GROUP_STEM_X = 600;
constexpr int GROUP_STAFF_TOP = 300;

int GroupRowOf(int p)
{
    return GROUP_STAFF_TOP + 10 * p;
}

struct GroupHead {
    int p;
    bool bLeft;
    bool bFilled = true;
};

void DrawGroupHead(test::StaffPage& page, const GroupHead& head)
{
    page.Oval(head.bLeft ? GROUP_STEM_X - 9 : GROUP_STEM_X + 10, GroupRowOf(head.p), 11, 9, head.bFilled);
    // Ledger lines from the staff to a head beyond it.
    for (int q = -2; q >= head.p; q -= 2)
        page.Line(GROUP_STEM_X - 26, GROUP_STEM_X + 28, GroupRowOf(q), 2);
    for (int q = 10; q <= head.p; q += 2)
        page.Line(GROUP_STEM_X - 26, GROUP_STEM_X + 28, GroupRowOf(q), 2);
}

struct GroupPage {
    GroupPage(const std::vector<GroupHead>& heads, int top, int bottom,
              const std::function<void(test::StaffPage&)>& extra = {})
        : page({GROUP_STAFF_TOP},
               [&](test::StaffPage& p) {
                   p.Stem(GROUP_STEM_X, top, bottom);
                   for (const GroupHead& head : heads)
                       DrawGroupHead(p, head);
                   if (extra)
                       extra(p);
               }),
          pLog(std::make_shared<NetEngineLog>()), engine(pLog)
    {
        page.Set().SetNetEngine(&engine);
        page.AddGroup(0, CRect(GROUP_STEM_X, top, GROUP_STEM_X + 2, bottom));
    }
    ~GroupPage() { page.Set().SetNetEngine(nullptr); }

    CLocStaveData& Data() { return *page.Set().GetStaveData(0); }
    CLocStem& Stem() { return Data().stems[0]; }
    TStaveParams& Params() { return page.Params(0); }
    bool Locate()
    {
        Stem().PrepareTries(Params());
        return Stem().Locate(Params());
    }
    // The heads from the top down as pitches, filled ones positive and
    // hollow ones negative.
    std::vector<int> Heads()
    {
        std::vector<int> heads;
        for (int i = 0; i < Stem().noteCount; ++i)
            heads.push_back(Stem().order[i]->filledHead ? Stem().order[i]->pitch : -Stem().order[i]->pitch);
        return heads;
    }
    int Questions(ordivo::NetId net) const
    {
        int n = 0;
        for (const NetEngineLog::Question& q : pLog->questions)
            n += q.net == net ? 1 : 0;
        return n;
    }

    BeamTestPage page;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
};

TEST(NoteGroupHeads, HeadsAlongTheStemWithTheirPitchesKindsAndDirection)
{
    struct Case {
        const char* name;
        std::vector<GroupHead> heads;
        int top, bottom;
        std::vector<int> expected;   // from the top; hollow heads negative
        int direction;
    };
    const std::vector<Case> cases = {
        {"quarter up on the middle line", {{4, true}}, 230, GroupRowOf(4) + 2, {132}, 0},
        {"quarter up in a space", {{5, true}}, 240, GroupRowOf(5) + 2, {131}, 0},
        {"quarter down in a space", {{3, false}}, GroupRowOf(3) - 2, 400, {133}, 1},
        {"quarter down on a ledger line above", {{-2, false}}, GroupRowOf(-2) - 2, 350, {138}, 1},
        {"quarter up below the staff", {{11, true}}, 330, GroupRowOf(11) + 2, {125}, 0},
        {"triad up", {{4, true}, {6, true}, {8, true}}, 240, GroupRowOf(8) + 2, {132, 130, 128}, 0},
        {"second up, upper head right", {{3, false}, {4, true}}, 250, GroupRowOf(4) + 2, {133, 132}, 0},
        {"triad down", {{1, false}, {3, false}, {5, false}}, GroupRowOf(1) - 2, 420, {135, 133, 131}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupPage page(c.heads, c.top, c.bottom);
        EXPECT_TRUE(page.Locate());
        EXPECT_EQ(page.Heads(), c.expected);
        EXPECT_EQ(page.Stem().direction, c.direction);
        EXPECT_EQ(page.Stem().located, 1);
        EXPECT_EQ(page.Stem().filled, 1);
        EXPECT_EQ(page.Stem().flagCount, 0);
        // The box holds the stem and the heads.
        EXPECT_LE(page.Stem().box.top, c.top);
        EXPECT_GE(page.Stem().box.bottom, c.bottom);
    }
}

TEST(NoteGroupHeads, AGroupWhoseStemRunsTheWrongWayIsEmptied)
{
    // Heads left of the stem make a stem up, but the stem starts at the
    // head and runs down.
    GroupPage page({{4, true}}, GroupRowOf(4) - 1, GroupRowOf(4) + 100);
    EXPECT_FALSE(page.Locate());
    EXPECT_EQ(page.Stem().noteCount, 0);
    EXPECT_EQ(page.Stem().located, 0);
}

TEST(NoteGroupHeads, AnEmptyStemThrowsBadRect)
{
    GroupPage page({}, 200, 300);
    page.Stem().stemRect = CRect(600, 300, 600, 300);
    EXPECT_THROW(page.Stem().Locate(page.Params()), CLocExc_BadRect);
    // The staff's pass catches it for that stem and goes on.
    page.Stem().stemRect = CRect(600, 300, 600, 300);
    EXPECT_NO_THROW(page.Data().LocateStaff());
}

TEST(NoteGroupHeads, AStaffWhosePlacesFailStopsAloneAndTheOthersAreLocated)
{
    // Two staves with a quarter each; the first staff loses its record,
    // so its stems' places throw.
    BeamTestPage page({100, 500}, [](test::StaffPage& p) {
        for (const int top : {100, 500}) {
            p.Stem(GROUP_STEM_X, top - 60, top + 42);
            p.Oval(GROUP_STEM_X - 9, top + 40, 11, 9, true);
        }
    });
    for (const int s : {0, 1}) {
        const int top = s == 0 ? 100 : 500;
        page.AddGroup(s, CRect(GROUP_STEM_X, top - 60, GROUP_STEM_X + 2, top + 42));
    }
    page.Params(0).pStaff = nullptr;
    EXPECT_THROW(page.Set().GetStaveData(0)->LocateStaff(), CLocExc);
    page.Set().LocateAllStaves();
    EXPECT_EQ(page.Set().GetStaveData(0)->stems[0].noteCount, 0);
    const CLocStem& located = page.Set().GetStaveData(1)->stems[0];
    EXPECT_EQ(located.located, 1);
    ASSERT_EQ(located.noteCount, 1);
    EXPECT_EQ(located.notes[0].pitch, 132);
}

TEST(NoteGroupHeads, ABlankStemHasNoHeads)
{
    GroupPage page({}, 240, 420);
    EXPECT_FALSE(page.Locate());
    EXPECT_EQ(page.Stem().noteCount, 0);
    EXPECT_GT(page.Stem().headTryCount, 0);
}

TEST(NoteGroupHeads, AChordOfSixteenHeadsKeepsFifteen)
{
    // Heads a third apart from the fifth ledger line above to the tenth
    // space below, all left of the stem.
    std::vector<GroupHead> heads;
    for (int k = 0; k < 16; ++k)
        heads.push_back({-12 + 2 * k, true});
    GroupPage page(heads, GroupRowOf(-12) - 40, GroupRowOf(18) + 2);
    EXPECT_TRUE(page.Locate());
    EXPECT_EQ(page.Stem().noteCount, LOC_STEM_NOTES - 1);
    // The tries end at 56: the 57th place is not tried.
    EXPECT_EQ(page.Stem().headTryCount, LOC_STEM_NOTE_TRIES);
}

TEST(NoteGroupHeads, OnlyStemsOfThreeQuartersOfTheStaffFeedTheHeadWidthMeans)
{
    // S = 80: stems of (3 S + 2) / 4 = 60 rows or more count.
    for (const int length : {59, 60}) {
        SCOPED_TRACE(length);
        GroupPage page({{4, true}}, GroupRowOf(4) + 2 - length, GroupRowOf(4) + 2);
        const int before = page.Params().flaggedWidth.count;
        EXPECT_TRUE(page.Locate());
        ASSERT_EQ(page.Stem().noteCount, 1);
        EXPECT_EQ(page.Params().flaggedWidth.count, before + (length >= 60 ? 1 : 0));
    }
}

// A flag from the stem's tip: its root grows from the stem's right side
// over 6 rows towards the head, then it leaves the stem for 34 rows.
void DrawGroupFlag(test::StaffPage& page, int y0, bool bUp)
{
    const int r = GROUP_STEM_X + 2;
    const int dir = bUp ? 1 : -1;
    for (int k = 0; k < 6; ++k)
        page.Line(r - 2, r + 3 + k, y0 + dir * k);
    for (int k = 6; k < 40; ++k)
        page.Line(r + 1 + (k - 6), r + 8 + (k - 6), y0 + dir * k);
}

TEST(NoteGroupHeads, FlagsAreCountedByTheFlagNetOnFilledGroupsWithoutBeams)
{
    for (const bool bUp : {true, false}) {
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(testing::Message() << (bUp ? "stem up, " : "stem down, ") << n << " flags");
            // Stem up: a head at the bottom space below the staff, flags at
            // the top; stem down the reverse.
            const int top = bUp ? 180 : GroupRowOf(-1) - 2;
            const int bottom = bUp ? GroupRowOf(11) + 2 : 480;
            const GroupHead head = bUp ? GroupHead{11, true} : GroupHead{-1, false};
            GroupPage page({head}, top, bottom, [&](test::StaffPage& p) {
                for (int i = 0; i < n; ++i)
                    DrawGroupFlag(p, bUp ? top + 14 * i : bottom - 1 - 14 * i, bUp);
            });
            EXPECT_TRUE(page.Locate());
            EXPECT_EQ(page.Heads(), std::vector<int>{136 - head.p});
            // An engine that answers 0 (no flag net) gives no flags.
            EXPECT_EQ(page.Stem().flagCount, 0);
            ASSERT_EQ(page.Questions(ordivo::NetId::FlagNet), 1);
            TBox asked{};
            for (const NetEngineLog::Question& q : page.pLog->questions)
                if (q.net == ordivo::NetId::FlagNet)
                    asked = q.box;
            page.engine.Script(ordivo::NetId::FlagNet, asked, 201 + n);
            EXPECT_TRUE(page.Stem().Locate(page.Params()));
            EXPECT_EQ(page.Stem().flagCount, n);
            EXPECT_EQ(page.Stem().flagStyle, 1);
            // The flags' box reaches the stem's tip and lies in the box.
            if (bUp)
                EXPECT_EQ(page.Stem().flagsBox.top, top);
            else
                EXPECT_EQ(page.Stem().flagsBox.bottom, bottom);
            EXPECT_LE(page.Stem().box.top, page.Stem().flagsBox.top);
            EXPECT_GE(page.Stem().box.right, page.Stem().flagsBox.right);
        }
    }
}

TEST(NoteGroupHeads, HymnalFlagBarsAreCountedWithoutTheNet)
{
    page_test::SettingsScope settings;
    settings.SetInternalBool(SETTING_HYMNAL_FONTS, true);
    const int top = 180;
    GroupPage page({{11, true}}, top, GroupRowOf(11) + 2, [&](test::StaffPage& p) {
        p.Fill(CRect(GROUP_STEM_X + 2, top, GROUP_STEM_X + 16, top + 11));
        p.Fill(CRect(GROUP_STEM_X + 2, top + 20, GROUP_STEM_X + 16, top + 31));
    });
    EXPECT_TRUE(page.Locate());
    EXPECT_EQ(page.Stem().flagCount, 2);
    EXPECT_EQ(page.Questions(ordivo::NetId::FlagNet), 0);
}

TEST(NoteGroupHeads, AHollowGroupOrABeamedOneCountsNoFlags)
{
    GroupPage page({{11, true}}, 180, GroupRowOf(11) + 2,
                   [](test::StaffPage& p) { DrawGroupFlag(p, 180, true); });
    page.Stem().ends[CLocStem::endUpper].rightBeams = 1;
    page.Stem().flagCount = 4;
    EXPECT_TRUE(page.Locate());
    // A group with a beam keeps what it had.
    EXPECT_EQ(page.Stem().flagCount, 4);
    EXPECT_EQ(page.Questions(ordivo::NetId::FlagNet), 0);
}

// Left pitches positive, right ones negative, in table order.
std::vector<int> KeptHeads(const CLocStem& stem)
{
    std::vector<int> kept;
    for (int i = 0; i < stem.noteCount; ++i)
        kept.push_back(stem.notes[i].left ? stem.notes[i].pitch : -stem.notes[i].pitch);
    return kept;
}

TEST(NoteGroupHeads, DuplicateHeadsKeepTheBestOfEachPlace)
{
    struct Head {
        int pitch;
        bool bLeft;
        bool bFilled;
        double score;
        int y;
    };
    struct Case {
        const char* name;
        std::vector<Head> heads;
        int direction;
        std::vector<int> kept;   // left pitches positive, right ones negative
        int filled;
    };
    const std::vector<Case> cases = {
        {"one pitch twice near the stem's top: the left one goes",
         {{130, true, true, 0.9, 205}, {130, false, false, 0.9, 205}}, 1, {-130}, 0},
        {"one pitch twice near the stem's bottom: the right one goes",
         {{130, true, true, 0.9, 395}, {130, false, false, 0.9, 395}}, 0, {130}, 1},
        {"a step apart on one side: the better score", {{131, true, true, 0.5, 300}, {130, true, true, 0.8, 310}},
         0, {130}, 1},
        {"equal scores, stem up: the higher head", {{131, true, true, 0.8, 300}, {130, true, true, 0.8, 310}}, 0,
         {131}, 1},
        {"equal scores, stem down: the lower head", {{131, true, true, 0.8, 300}, {130, true, true, 0.8, 310}}, 1,
         {130}, 1},
        {"a second on both sides stays", {{131, false, true, 0.8, 300}, {130, true, true, 0.8, 310}}, 0, {130, -131},
         1},
        {"a filled head between hollow ones: all filled heads go",
         {{132, true, false, 0.5, 290}, {131, true, true, 0.9, 300}, {130, true, false, 0.5, 310},
          {126, true, false, 0.5, 350}},
         0, {132, 130, 126}, 0},
        {"thirds on one side all stay", {{134, true, true, 0.6, 270}, {132, true, true, 0.7, 290}}, 0, {134, 132},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HandNoteGroup group;
        for (const Head& h : c.heads)
            group.Add(h.pitch, h.bLeft, h.bFilled, h.y).score = h.score;
        group.stem->direction = c.direction;
        group.stem->RemoveDuplicateHeads(group.Params());
        std::vector<int> kept = KeptHeads(*group.stem);
        std::sort(kept.begin(), kept.end(), std::greater<int>());
        std::vector<int> expected = c.kept;
        std::sort(expected.begin(), expected.end(), std::greater<int>());
        EXPECT_EQ(kept, expected);
        EXPECT_EQ(group.stem->filled, c.filled);
    }
}

TEST(NoteGroupHeads, AHollowEndUnderFilledHeadsRightOfTheStemGoes)
{
    test::HandNoteGroup group;
    group.Add(134, false, true, 250);
    group.Add(126, false, false, 390);
    group.stem->RemoveDuplicateHeads(group.Params());
    EXPECT_EQ(KeptHeads(*group.stem), std::vector<int>{-134});
}

} // namespace
} // namespace tv
