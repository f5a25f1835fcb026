// Flags on a stem without beams on drawn pages: the edge profile's peaks
// followed as flags, the strip beside the stem, the scripted flag net, and
// the level bars of hymnal fonts.

#include "BeamTestPage.h"
#include "ScriptedNetEngine.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/StemFlags.h"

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

// Staff lines at 100 .. 180 (height 80, spacing 20); the stem at x 600, 2
// wide, over rows 60 .. 239.
constexpr int FLAG_TEST_STEM_X = 600;
constexpr int FLAG_TEST_TOP = 60;
constexpr int FLAG_TEST_BOTTOM = 240;
constexpr int FLAG_TEST_PITCH = 14;   // rows from one flag's root to the next

// A flag whose root grows from the stem's right side over 6 rows from row
// y0 toward the note end (down for a stem up), then leaves the stem
// diagonally, 7 pixels wide, for 34 rows.
void DrawFlag(test::StaffPage& page, int y0, bool bUp)
{
    const int r = FLAG_TEST_STEM_X + 2;
    const int dir = bUp ? 1 : -1;
    for (int k = 0; k < 6; ++k)
        page.Line(r - 2, r + 3 + k, y0 + dir * k);
    for (int k = 6; k < 40; ++k)
        page.Line(r + 1 + (k - 6), r + 8 + (k - 6), y0 + dir * k);
}

void DrawFlags(test::StaffPage& page, int n, bool bUp)
{
    for (int i = 0; i < n; ++i)
        DrawFlag(page, bUp ? FLAG_TEST_TOP + FLAG_TEST_PITCH * i : FLAG_TEST_BOTTOM - 1 - FLAG_TEST_PITCH * i, bUp);
}

struct FlagPage {
    explicit FlagPage(const std::function<void(test::StaffPage&)>& draw, int stemTop = FLAG_TEST_TOP)
        : page({100},
               [&](test::StaffPage& p) {
                   p.Stem(FLAG_TEST_STEM_X, stemTop, FLAG_TEST_BOTTOM);
                   draw(p);
               }),
          stem(FLAG_TEST_STEM_X, stemTop, FLAG_TEST_STEM_X + 2, FLAG_TEST_BOTTOM),
          pLog(std::make_shared<NetEngineLog>()), engine(pLog)
    {
        page.Set().SetNetEngine(&engine);
    }
    ~FlagPage() { page.Set().SetNetEngine(nullptr); }

    CPageRecognizer& Recognizer() { return page.run->recognizer; }
    int Count(bool bUp, CRect& flags) { return Recognizer().CountStemFlags(stem, bUp, flags, page.Params(0)); }
    std::vector<TBox> FlagQuestions() const
    {
        std::vector<TBox> boxes;
        for (const NetEngineLog::Question& q : pLog->questions)
            if (q.net == ordivo::NetId::FlagNet)
                boxes.push_back(q.box);
        return boxes;
    }

    BeamTestPage page;
    CRect stem;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
};

TEST(StemFlags, TheNetCountsTheFlagsTheTraceFound)
{
    for (const bool bUp : {true, false}) {
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(testing::Message() << (bUp ? "stem up, " : "stem down, ") << n << " flags");
            FlagPage page([&](test::StaffPage& p) { DrawFlags(p, n, bUp); });
            CRect flags;
            // An engine without the flag net answers label 0: no flags.
            EXPECT_EQ(page.Count(bUp, flags), 0);
            const std::vector<TBox> asked = page.FlagQuestions();
            ASSERT_EQ(asked.size(), 1u);
            const TBox box = asked[0];
            // A staff-high square centred on the stem and the flags.
            EXPECT_EQ(box.width, 80);
            EXPECT_EQ(box.height, 80);
            EXPECT_EQ(box.x, 600 - 40);
            EXPECT_EQ(box.y, (flags.top + flags.bottom - 1) / 2 - 40);
            // The box covers the flags beside the stem.
            const int flagsEnd = bUp ? FLAG_TEST_TOP + FLAG_TEST_PITCH * (n - 1) + 39
                                     : FLAG_TEST_BOTTOM - 1 - FLAG_TEST_PITCH * (n - 1) - 39;
            EXPECT_EQ(flags.left, FLAG_TEST_STEM_X + 2);
            EXPECT_GE(flags.Width(), 30);
            if (bUp) {
                EXPECT_LE(flags.top, FLAG_TEST_TOP + 6);
                EXPECT_GE(flags.bottom, flagsEnd - 2);
            } else {
                EXPECT_GE(flags.bottom, FLAG_TEST_BOTTOM - 6);
                EXPECT_LE(flags.top, flagsEnd + 2);
            }

            page.engine.Script(ordivo::NetId::FlagNet, box, 201 + n);
            CRect again;
            EXPECT_EQ(page.Count(bUp, again), n);
            EXPECT_EQ(again, flags);
            page.engine.Script(ordivo::NetId::FlagNet, box, ordivo::kRejectLabel);
            EXPECT_EQ(page.Count(bUp, again), 0);
        }
    }
}

TEST(StemFlags, FlagNetLabelsOutsideTheFlagClassesGiveNoFlags)
{
    struct Case {
        int label;
        int flags;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0}, {171, 0}, {201, 0}, {202, 1}, {204, 3}, {206, 5}, {207, 0}, {-1, 0}})
        EXPECT_EQ(FlagCountOfNetLabel(c.label), c.flags) << c.label;
}

TEST(StemFlags, ABareStemHasNoFlagAndAsksNoNet)
{
    FlagPage page([](test::StaffPage&) {});
    CRect flags;
    EXPECT_EQ(page.Count(true, flags), 0);
    EXPECT_EQ(page.Count(false, flags), 0);
    EXPECT_TRUE(page.FlagQuestions().empty());
}

TEST(StemFlags, AFlagApartFromTheStemIsFoundByTheStripBesideIt)
{
    // Narrow marks right of a stem up that never touch it: the edge
    // profile stays clean and the strip test finds them.
    FlagPage page([](test::StaffPage& p) {
        for (int k = 0; k < 40; ++k)
            p.Line(FLAG_TEST_STEM_X + 8 + k / 4, FLAG_TEST_STEM_X + 14 + k / 4, FLAG_TEST_TOP + k);
    });
    CRect flags;
    EXPECT_EQ(page.Count(true, flags), 0);
    const std::vector<TBox> asked = page.FlagQuestions();
    ASSERT_EQ(asked.size(), 1u);
    // The strip's width (5 spacings + 2, over 4) over the window from the
    // stem's top, grown over the rows that keep a run: the marks and the
    // staff's top line below them.
    EXPECT_EQ(flags, CRect(FLAG_TEST_STEM_X + 2, FLAG_TEST_TOP, FLAG_TEST_STEM_X + 2 + 25, 102));
    page.engine.Script(ordivo::NetId::FlagNet, asked[0], 202);
    EXPECT_EQ(page.Count(true, flags), 1);
}

TEST(StemFlags, ANetBoxOffThePageGivesNoFlags)
{
    // The stem's top near the page's top: the staff-high square around the
    // flag leaves the page.
    FlagPage top(
        [](test::StaffPage& p) {
            for (int k = 0; k < 6; ++k)
                p.Line(FLAG_TEST_STEM_X, FLAG_TEST_STEM_X + 5 + k, 2 + k);
            for (int k = 6; k < 40; ++k)
                p.Line(FLAG_TEST_STEM_X + 3 + (k - 6), FLAG_TEST_STEM_X + 10 + (k - 6), 2 + k);
        },
        2);
    CRect flags;
    EXPECT_EQ(top.Count(true, flags), 0);
    EXPECT_FALSE(flags.IsRectEmpty());
    EXPECT_TRUE(top.FlagQuestions().empty());
}

TEST(StemFlags, TheSearchAlongTheStemStopsAfterTheSixthFlag)
{
    FlagPage page([](test::StaffPage& p) { DrawFlags(p, 8, true); });
    TStaveParams& params = page.page.Params(0);
    int16_t* pProfile = params.GetWorkBuffer(4);
    CRect flags;
    // Counting fills the edge profile in buffer 4 before the search.
    page.Count(true, flags);
    std::vector<int16_t> profile(pProfile, pProfile + page.stem.Height());
    CRect found;
    EXPECT_EQ(page.Recognizer().FindFlagsAlongStem(page.stem, true, found, params, profile.data()), 6);
}

TEST(StemFlags, CleaningTheEdgeProfile)
{
    struct Case {
        const char* what;
        std::vector<int16_t> in;
        int limit;
        bool bClean;
        std::vector<int16_t> out;
    };
    const std::vector<Case> cases = {
        {"every value above the limit: all 0", {20, 30, 25}, 10, true, {0, 0, 0}},
        {"a jump: the second value is interpolated", {8, 8, 1, 1}, 10, true, {8, 8, 5, 1}},
        {"a jump up", {1, 1, 9, 8, 8}, 10, true, {1, 1, 4, 8, 8}},
        {"a lone value between two stretches", {1, 20, 3, 20, 1}, 10, true, {1, 1, 1, 1, 1}},
        {"a spike at a stretch's edge goes", {2, 6, 20, 2}, 10, true, {2, 2, 2, 2}},
        {"stretches at the ends from and toward 0", {-1, -1, 6, 6, -1}, 10, false, {2, 4, 6, 6, 3}},
        {"without cleaning only -1 is filled", {20, -1, 4}, 10, false, {20, 12, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> profile = c.in;
        CleanStemEdgeProfile(profile.data(), static_cast<int>(profile.size()), c.limit, c.bClean);
        EXPECT_EQ(profile, c.out);
    }
}

TEST(StemFlags, BarsBesideTheStemCountByTheirHeightWithoutTheNet)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> bars;   // first row below the stem's top, rows
        bool bUp;
        int flags;
    };
    const std::vector<Case> cases = {
        {"one bar of half a space", {{0, 11}}, true, 1},
        {"two bars", {{0, 11}, {20, 11}}, true, 2},
        {"a bar a space and a half high", {{0, 30}}, true, 2},
        {"a bar at a stem down's end", {{168, 12}}, false, 1},
        {"a bar too thin", {{0, 10}}, true, 0},
        {"no bars", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlagPage page([&](test::StaffPage& p) {
            for (const auto& [first, rows] : c.bars)
                p.Fill(CRect(FLAG_TEST_STEM_X + 2, FLAG_TEST_TOP + first, FLAG_TEST_STEM_X + 16,
                             FLAG_TEST_TOP + first + rows));
        });
        CRect flags;
        EXPECT_EQ(page.Recognizer().CountStemFlagBars(page.stem, c.bUp, flags, page.page.Params(0)), c.flags);
        EXPECT_TRUE(page.FlagQuestions().empty());
        if (c.flags > 0) {
            EXPECT_EQ(flags.top, FLAG_TEST_TOP + c.bars.front().first);
            EXPECT_EQ(flags.bottom, FLAG_TEST_TOP + c.bars.back().first + c.bars.back().second);
        }
    }
    // A block filling the band is no flag bar.
    FlagPage block([](test::StaffPage& p) {
        p.Fill(CRect(FLAG_TEST_STEM_X + 2, FLAG_TEST_TOP, FLAG_TEST_STEM_X + 2 + 20, FLAG_TEST_TOP + 20));
    });
    CRect flags;
    EXPECT_EQ(block.Recognizer().CountStemFlagBars(block.stem, true, flags, block.page.Params(0)), 0);
}

} // namespace
} // namespace tv
