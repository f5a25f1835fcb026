// Dots and chord checks of note groups on drawn staves and hand-made
// groups: each head's dots and the shared ones, the chord's dot count, the
// head sequence along the stem, the group checks, and the split of a stem
// carrying two voices.

#include "BeamTestPage.h"
#include "HandNoteGroup.h"
#include "ScriptedNetEngine.h"
#include "Recognition/LocStaveData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::NetEngineLog;
using test::ScriptedNetEngine;

// The staff's top line at row 300 (spacing 20, height 80); the stem at x
// 600. Staff position p: row 300 + 10 p, pitch 136 - p.
constexpr int CHECK_STEM_X = 600;

int CheckRowOf(int p)
{
    return 300 + 10 * p;
}

struct DottedGroupPage {
    // A stem-up quarter at position p, a dot of radius 4 at (dotX, dotY).
    DottedGroupPage(int p, int dotX, int dotY)
        : page({300},
               [&](test::StaffPage& s) {
                   s.Stem(CHECK_STEM_X, CheckRowOf(p) - 80, CheckRowOf(p) + 2);
                   s.Oval(CHECK_STEM_X - 9, CheckRowOf(p), 11, 9, true);
                   s.RoundDot(dotX - 4, dotY - 4, 9);
               }),
          pLog(std::make_shared<NetEngineLog>()), engine(pLog)
    {
        page.Set().SetNetEngine(&engine);
        stem = &page.AddGroup(0, CRect(CHECK_STEM_X, CheckRowOf(p) - 80, CHECK_STEM_X + 2, CheckRowOf(p) + 2));
    }
    ~DottedGroupPage() { page.Set().SetNetEngine(nullptr); }

    bool Locate()
    {
        stem->PrepareTries(page.Params(0));
        return stem->Locate(page.Params(0));
    }

    BeamTestPage page;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
    CLocStem* stem;
};

TEST(NoteGroupDots, DotsBesideHeadsInSpacesAndOnLines)
{
    struct Case {
        const char* name;
        int p;
        int dotY;
        bool bNet;   // the dot net confirms the small dots
    };
    const std::vector<Case> cases = {
        {"head in a space, dot beside it", 5, CheckRowOf(5), true},
        {"head on a line, dot in the space above", 4, CheckRowOf(3), true},
        // Without the net the small-dot search finds none; the solid closed
        // dot is the chord's augmentation dot without it.
        {"head in a space, net silent", 5, CheckRowOf(5), false},
        {"head on a line, net silent", 4, CheckRowOf(3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DottedGroupPage page(c.p, CHECK_STEM_X + 12, c.dotY);
        if (c.bNet)
            page.engine.SetDefault(ordivo::NetId::DotNet, ScriptedNetEngine::Default::confirm);
        EXPECT_TRUE(page.Locate());
        ASSERT_EQ(page.stem->noteCount, 1);
        const CLocNote& head = page.stem->notes[0];
        EXPECT_EQ(head.pitch, 136 - c.p);
        EXPECT_EQ(head.dots, 1);
        EXPECT_NEAR((head.dotsBox.top + head.dotsBox.bottom) / 2, c.dotY, 2);
        EXPECT_GE(head.dotsBox.left, CHECK_STEM_X + 6);
    }
}

TEST(NoteGroupDots, AHeadWithoutADotHasNone)
{
    // The dot far right of the head is out of both searches.
    DottedGroupPage page(5, CHECK_STEM_X + 120, CheckRowOf(5));
    page.engine.SetDefault(ordivo::NetId::DotNet, ScriptedNetEngine::Default::confirm);
    EXPECT_TRUE(page.Locate());
    ASSERT_EQ(page.stem->noteCount, 1);
    EXPECT_EQ(page.stem->notes[0].dots, 0);
}

using HandCheckGroup = test::HandNoteGroup;

// A head with its dots, 10 columns each from x 630.
void AddDottedHead(HandCheckGroup& group, int pitch, int dots)
{
    CLocNote& note = group.Add(pitch, true);
    note.dots = dots;
    if (dots > 0)
        note.dotsBox = CRect(630, note.headBox.top + 5, 630 + 10 * dots, note.headBox.bottom - 5);
}

TEST(NoteGroupChecks, TheChordTakesTheMostFrequentDotCount)
{
    struct Case {
        std::vector<int> dots;
        int expected;
    };
    const std::vector<Case> cases = {
        {{1, 1, 0}, 1}, {{1, 0, 0}, 0}, {{2, 1}, 1}, {{2, 2, 1}, 2}, {{0}, 0}, {{3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.dots));
        HandCheckGroup group;
        for (size_t i = 0; i < c.dots.size(); ++i)
            AddDottedHead(group, 134 - 2 * static_cast<int>(i), c.dots[i]);
        group.stem->UpdateBox(true);
        group.stem->DecideDots();
        EXPECT_EQ(group.stem->dots, c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(group.stem->dotsRight, 630 + 10 * c.expected);
            EXPECT_GE(group.stem->box.right, group.stem->dotsRight);
        }
    }
}

TEST(NoteGroupChecks, HeadsOutOfSequenceAlongTheStemGo)
{
    struct Head {
        int pitch;
        bool bLeft;
    };
    struct Case {
        const char* name;
        std::vector<Head> heads;
        int direction;
        std::vector<int> kept;
    };
    const std::vector<Case> cases = {
        {"a single head right of an up-stem", {{132, false}}, 0, {}},
        {"a single head left of an up-stem", {{132, true}}, 0, {132}},
        {"a single head left of a down-stem", {{132, true}}, 1, {}},
        {"a second: the upper head right of an up-stem", {{133, false}, {132, true}}, 0, {133, 132}},
        {"a second on one side", {{133, true}, {132, true}}, 0, {132}},
        {"wrong-side heads below the first normal one", {{134, true}, {130, false}}, 0, {134}},
        {"one pitch twice", {{132, false}, {132, true}}, 0, {132}},
        {"a down-stem's third right, a head far left", {{134, false}, {132, false}, {128, true}}, 1, {134, 132}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandCheckGroup group;
        for (const Head& h : c.heads)
            group.Add(h.pitch, h.bLeft);
        group.stem->direction = c.direction;
        EXPECT_EQ(group.stem->ValidateHeadSequence(), c.kept.size() != c.heads.size());
        EXPECT_EQ(group.Pitches(), c.kept);
    }
    // A mask keeps the heads it does not mark.
    HandCheckGroup group;
    group.Add(132, false);
    group.stem->direction = 0;
    const int mask[LOC_STEM_NOTES] = {};
    EXPECT_FALSE(group.stem->ValidateHeadSequence(mask));
    EXPECT_EQ(group.stem->noteCount, 1);
}

TEST(NoteGroupChecks, GroupsTooShortOrWithTheirHeadAtTheTipAreRemoved)
{
    // S = 80: a stem of (3 S + 4) / 8 = 30 rows or less goes; a single head
    // within (S + 2) / 4 = 20 rows of the stem's tip goes.
    struct Case {
        const char* name;
        int top, bottom;
        bool bSecond;   // a second (133 right, 132 left), else 132 left
        int removed;
    };
    const std::vector<Case> cases = {
        {"a second on a stem of 30 rows", 320, 350, true, 1},
        {"a second on a stem of 31 rows", 319, 350, true, 0},
        {"a normal quarter", 260, 351, false, 0},
        {"a head at the stem's tip", 335, 395, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandCheckGroup group(c.top, c.bottom);
        group.Add(132, true);   // rows 331 .. 348
        if (c.bSecond)
            group.Add(133, false);   // rows 321 .. 338
        EXPECT_EQ(group.stem->CheckGroup(group.page.Params(0)), c.removed);
        if (c.removed == 0) {
            // The stem ends at its heads.
            const CLocStem& stem = *group.stem;
            if (stem.direction == 0)
                EXPECT_EQ(stem.stemRect.bottom, stem.headsBox.bottom);
            else
                EXPECT_EQ(stem.stemRect.top, stem.headsBox.top);
        }
    }
}

TEST(NoteGroupChecks, MixedKindsKeepTheFilledHeadsAndFlagRootsGo)
{
    HandCheckGroup group(200, 400);
    group.Add(130, true, true);
    group.Add(126, true, false);
    EXPECT_EQ(group.stem->CheckGroup(group.page.Params(0)), 0);
    EXPECT_EQ(group.Pitches(), std::vector<int>{130});

    // Two filled heads, one inside the flags near the stem's tip.
    HandCheckGroup flagged(260, 400);
    flagged.Add(128, true);    // rows 371 .. 388, at the stem's head end
    flagged.Add(140, true);    // rows 251 .. 268, in the flags
    flagged.stem->flagCount = 1;
    flagged.stem->flagsBox = CRect(602, 255, 630, 300);
    flagged.stem->ends[CLocStem::endUpper] = TStemEnd{};
    EXPECT_EQ(flagged.stem->CheckGroup(flagged.page.Params(0)), 0);
    EXPECT_EQ(flagged.Pitches(), std::vector<int>{128});
}

TEST(NoteGroupChecks, AStemWithHeadsOnBothSidesReachingBeyondThemIsSplit)
{
    // Heads a second apart at the stem's middle, the stem 30 rows (3 S / 8)
    // beyond them both ways.
    HandCheckGroup group(321 - 30, 349 + 30);
    group.Add(133, false);   // rows 321 .. 338 right
    group.Add(132, true);    // rows 331 .. 348 left
    EXPECT_TRUE(group.stem->NeedsSplit(group.page.Params(0)));
    group.stem->stemRect.top += 1;
    EXPECT_FALSE(group.stem->NeedsSplit(group.page.Params(0)));
    group.stem->stemRect.top -= 1;

    CLocStem fresh(&group.page.Set(), true);
    group.stem->Split(fresh);
    EXPECT_EQ(group.stem->direction, 0);
    EXPECT_EQ(fresh.direction, 1);
    EXPECT_EQ(fresh.located, 1);
    ASSERT_EQ(group.stem->noteCount, 1);
    ASSERT_EQ(fresh.noteCount, 1);
    // The upper head stays with the upper (stem-up) group.
    EXPECT_EQ(group.stem->notes[0].pitch, 133);
    EXPECT_EQ(fresh.notes[0].pitch, 132);
    EXPECT_EQ(fresh.stemRect.top, group.stem->stemRect.bottom + 1);
    EXPECT_EQ(group.stem->stemRect.top, 291);
    EXPECT_EQ(fresh.stemRect.bottom, 379);
    EXPECT_EQ(group.stem->stemRect.bottom, (329 + 339) / 2);
}

TEST(NoteGroupChecks, BeamsAtBothEndsSplitAndTheLowerBeamMoves)
{
    HandCheckGroup group(200, 420);
    group.Add(136, true);    // rows 291 .. 308
    group.Add(128, true);    // rows 371 .. 388
    group.stem->ends[CLocStem::endUpper].rightBeams = 1;
    group.stem->ends[CLocStem::endLower].leftBeams = 2;
    group.stem->ends[CLocStem::endLower].firstBeamY = 415;
    EXPECT_TRUE(group.stem->NeedsSplit(group.page.Params(0)));
    CLocStem fresh(&group.page.Set(), true);
    group.stem->Split(fresh);
    EXPECT_EQ(group.Pitches(), std::vector<int>{136});
    ASSERT_EQ(fresh.noteCount, 1);
    EXPECT_EQ(fresh.notes[0].pitch, 128);
    EXPECT_EQ(fresh.ends[CLocStem::endLower].leftBeams, 2);
    EXPECT_EQ(fresh.ends[CLocStem::endLower].firstBeamY, 415);
    EXPECT_EQ(group.stem->ends[CLocStem::endLower].leftBeams, 0);
    EXPECT_EQ(group.stem->ends[CLocStem::endUpper].rightBeams, 1);
    // Split at the middle between the two closest head centres.
    EXPECT_EQ(group.stem->stemRect.bottom, (299 + 379) / 2);
}

TEST(NoteGroupChecks, FilledAndHollowHeadsSplitByKind)
{
    // Hollow heads left above, filled ones right below.
    HandCheckGroup group(200, 420);
    group.Add(136, true, false);   // rows 291 .. 308
    group.Add(134, true, false);   // rows 311 .. 328
    group.Add(130, false, true);   // rows 351 .. 368
    group.Add(128, false, true);   // rows 371 .. 388
    CLocStem fresh(&group.page.Set(), true);
    group.stem->Split(fresh);
    EXPECT_EQ(group.Pitches(), (std::vector<int>{136, 134}));
    ASSERT_EQ(fresh.noteCount, 2);
    for (int i = 0; i < fresh.noteCount; ++i)
        EXPECT_EQ(fresh.notes[i].filledHead, 1);
    // Half a head height inside each kind's box.
    EXPECT_EQ(group.stem->stemRect.bottom, 329 - 9);
    EXPECT_EQ(fresh.stemRect.top, 351 + 9);
    EXPECT_EQ(group.stem->direction, 0);
    EXPECT_EQ(fresh.direction, 1);
}

TEST(NoteGroupChecks, TrimmingAStemDropsTheHeadsItNoLongerReaches)
{
    HandCheckGroup group(200, 420);
    group.Add(136, true);   // centre 299
    group.Add(128, true);   // centre 379
    // Nothing shorter: nothing changes.
    EXPECT_FALSE(group.stem->TrimStemTo(150, 450));
    EXPECT_EQ(group.stem->stemRect, CRect(600, 200, 602, 420));
    // The new bottom above the lower head's centre: it goes.
    EXPECT_TRUE(group.stem->TrimStemTo(150, 340));
    EXPECT_EQ(group.stem->stemRect, CRect(600, 200, 602, 340));
    EXPECT_EQ(group.Pitches(), std::vector<int>{136});
    // A new top 3 rows below the head's centre (margin (18 + 3) / 6 = 3)
    // takes it; 4 rows above it keeps it.
    EXPECT_FALSE(group.stem->TrimStemTo(299 - 4, 340));
    EXPECT_EQ(group.stem->noteCount, 1);
    EXPECT_TRUE(group.stem->TrimStemTo(299 - 3, 340));
    EXPECT_EQ(group.stem->noteCount, 0);
}

} // namespace
} // namespace tv
