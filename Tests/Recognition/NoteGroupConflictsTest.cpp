// Conflicts between neighbouring note groups on a staff of height 80 (top
// line at row 300, spacing 20): shared heads, accidentals across a stem,
// flags over heads, accidentals on one another or in a key signature, and
// dots.

#include "BeamTestPage.h"
#include "Recognition/LocMgrKeySign.h"
#include "Recognition/LocStaveData.h"
#include "StaffTestRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace tv {
namespace {

TStaveParams ConflictParams()
{
    TStaveParams params;
    params.staffHeight = 80;
    return params;
}

// A group with its stem at x from top to bottom and heads 20 x 18 at the
// given rows, left of the stem for an up stem, right of it for a down one.
// A head 20 x 18 centred on row y, left or right of the group's stem.
void AddConflictHead(CLocStem& stem, int pitch, int y, bool bLeft)
{
    const int x = stem.stemRect.left;
    CLocNote& note = stem.notes[stem.noteCount++];
    note.Reset();
    note.used = note.valid = 1;
    note.pitch = pitch;
    note.left = bLeft ? 1 : 0;
    note.filledHead = 1;
    note.headBox = bLeft ? CRect(x - 20, y - 9, x, y + 9) : CRect(x + 2, y - 9, x + 22, y + 9);
}

CLocStem ConflictGroup(int x, int top, int bottom, bool bUp, std::initializer_list<std::pair<int, int>> heads)
{
    CLocStem stem(nullptr, true);
    stem.direction = bUp ? 0 : 1;
    stem.stemRect = CRect(x, top, x + 2, bottom);
    for (const auto& [pitch, y] : heads)
        AddConflictHead(stem, pitch, y, bUp);
    stem.SortNotes();
    stem.UpdateBox(true);
    return stem;
}

// The pitches of the group's heads from the top down.
std::vector<int> ConflictPitches(const CLocStem& stem)
{
    std::vector<int> pitches;
    for (int i = 0; i < stem.noteCount; ++i)
        pitches.push_back(stem.order[i]->pitch);
    return pitches;
}

TEST(NoteGroupConflicts, HeadsMatchFromAFifthOfTheWidthAndConflictAtOtherPitches)
{
    struct Case {
        const char* name;
        int shift;   // the other head's left edge from this head's right edge
        int otherPitch;
        bool bResult;
        int nMatched, nConflicts, flagThis, flagOther;
    };
    for (const Case& c : {Case{"a fifth of the width", -4, 130, true, 1, 0, 1, 1},
                          Case{"less than a fifth", -3, 130, false, 0, 0, 0, 0},
                          Case{"another pitch", -10, 131, true, 0, 1, 2, 2}}) {
        SCOPED_TRACE(c.name);
        // This head spans 580 .. 600; the other group's head starts at 600 + shift.
        CLocStem mine = ConflictGroup(600, 200, 400, true, {{130, 380}});
        CLocStem other = ConflictGroup(598 + c.shift, 360, 500, false, {{c.otherPitch, 380}});
        other.notes[0].accidental = 128;
        other.notes[0].accBox = CRect(570, 370, 580, 390);
        int matchedThis[LOC_STEM_NOTES], matchedOther[LOC_STEM_NOTES];
        int nMatched = -1, nConflicts = -1, nMin = 0, nMax = 0;
        EXPECT_EQ(mine.MatchHeads(other, mine.headsBox, matchedThis, matchedOther, nMatched, nConflicts, nMin, nMax),
                  c.bResult);
        EXPECT_EQ(nMatched, c.nMatched);
        EXPECT_EQ(nConflicts, c.nConflicts);
        EXPECT_EQ(matchedThis[0], c.flagThis);
        EXPECT_EQ(matchedOther[0], c.flagOther);
        // A match shares the lone accidental.
        EXPECT_EQ(mine.notes[0].accidental, c.nMatched == 1 ? 128 : -1);
        EXPECT_EQ(nMin, c.nMatched == 1 ? 130 : 255);
    }
}

// Two groups claiming the same heads, their stems drawn at x 600 and
// beside it (pitch p at row 300 + 10 (136 - p)).
struct SharedHeadsGroup {
    int x, top, bottom;
    bool bUp;
    std::vector<std::vector<int>> heads;   // pitch, row, 1 when left of the stem
};

CLocStem MakeSharedHeadsGroup(CLocMgrSet& set, const SharedHeadsGroup& spec)
{
    CLocStem stem(&set, true);
    stem.direction = spec.bUp ? 0 : 1;
    stem.stemRect = CRect(spec.x, spec.top, spec.x + 2, spec.bottom);
    for (const std::vector<int>& head : spec.heads)
        AddConflictHead(stem, head[0], head[1], head[2] != 0);
    stem.SortNotes();
    stem.UpdateBox(true);
    return stem;
}

TEST(NoteGroupConflicts, SharedHeadsGoToOneOfTheTwoGroups)
{
    struct Case {
        const char* name;
        SharedHeadsGroup mine, other;
        int gapTop, gapBottom;   // rows cleared in the stems' ink at x 600
        int nResult, nThisLoses;
        std::vector<int> minePitches, otherPitches;
    };
    const std::vector<Case> cases = {
        // A unison of two voices: equal ranks, the head matched.
        {"one shared head, equal ranks", {600, 200, 370, true, {{130, 360, 1}}},
         {578, 352, 520, false, {{130, 360, 0}}}, 0, 0, 0, -1, {130}, {130}},
        // Opposite directions, the other's short stem ranks lower.
        {"the lower rank gives up its shared heads", {600, 200, 410, true, {{130, 360, 1}, {126, 400, 1}}},
         {578, 352, 395, false, {{130, 360, 0}, {129, 370, 1}}}, 0, 0, 0, 0, {130, 126}, {129}},
        {"the lower rank left without heads goes", {578, 352, 390, false, {{130, 360, 0}}},
         {600, 200, 410, true, {{130, 360, 1}, {126, 400, 1}}}, 0, 0, 1, 1, {}, {130, 126}},
        {"single heads in conflict: the shorter other goes", {600, 200, 370, true, {{130, 360, 1}}},
         {578, 362, 500, false, {{129, 370, 0}}}, 0, 0, 1, 0, {130}, {129}},
        {"single heads in conflict: the shorter this goes", {600, 250, 370, true, {{130, 360, 1}}},
         {578, 362, 500, false, {{129, 370, 0}}}, 0, 0, 1, 1, {130}, {129}},
        // One stem read twice over a second: no gap, so the down stem
        // keeps the upper head and the up stem the lower.
        {"a chord on one unbroken stem", {600, 200, 520, true, {{130, 360, 1}, {131, 350, 0}}},
         {600, 200, 520, false, {{130, 360, 1}, {131, 350, 0}}}, 0, 0, 0, -1, {130}, {131}},
        {"the same chord asked from the down stem", {600, 200, 520, false, {{130, 360, 1}, {131, 350, 0}}},
         {600, 200, 520, true, {{130, 360, 1}, {131, 350, 0}}}, 0, 0, 0, -1, {131}, {130}},
        // Two stems on one line read as two overlapping ones: the up stem
        // ends at the gap, the down one starts below it and loses the heads
        // above.
        {"a chord on two stems cut at their gap", {600, 200, 520, true, {{130, 360, 1}, {131, 350, 0}}},
         {600, 200, 520, false, {{130, 360, 1}, {131, 350, 0}, {126, 400, 0}}}, 372, 377, 0, -1, {131, 130},
         {126}},
        {"a cut stem left without heads goes", {600, 200, 520, true, {{130, 360, 1}, {131, 350, 0}}},
         {600, 200, 520, false, {{130, 360, 1}, {131, 350, 0}}}, 372, 377, 1, 0, {131, 130}, {}},
        // One direction: the loser keeps its heads on the normal side, or
        // goes when all or none of them lie on the wrong side.
        {"equal ranks, up stems: the left one keeps its normal side",
         {600, 200, 370, true, {{130, 360, 1}, {131, 350, 0}}}, {622, 200, 360, true, {{131, 350, 1}}}, 0, 0, 0, 1,
         {130}, {131}},
        {"the lower rank without wrong-side heads goes", {600, 200, 370, true, {{130, 360, 1}, {131, 350, 0}}},
         {622, 320, 360, true, {{131, 350, 1}}}, 0, 0, 1, 0, {131, 130}, {131}},
        {"equal ranks, down stems: the right one goes", {600, 340, 520, false, {{131, 350, 0}}},
         {601, 340, 520, false, {{131, 350, 0}}}, 0, 0, 1, 0, {131}, {131}},
        {"equal ranks, up stems: the left one goes", {600, 200, 360, true, {{131, 350, 1}}},
         {601, 200, 360, true, {{131, 350, 1}}}, 0, 0, 1, 1, {131}, {131}},
        {"all on the wrong side: the loser goes", {600, 200, 370, true, {{131, 350, 0}}},
         {622, 200, 360, true, {{131, 350, 1}}}, 0, 0, 1, 1, {}, {131}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BeamTestPage page({300}, [&](test::StaffPage& p) {
            for (const SharedHeadsGroup* pGroup : {&c.mine, &c.other})
                p.Stem(pGroup->x, pGroup->top, pGroup->bottom);
            for (int y = c.gapTop; y < c.gapBottom; ++y) {
                p.Clear(600, y);
                p.Clear(601, y);
            }
        });
        CLocStem mine = MakeSharedHeadsGroup(page.Set(), c.mine);
        CLocStem other = MakeSharedHeadsGroup(page.Set(), c.other);
        int nThisLoses = -1;
        EXPECT_EQ(mine.ResolveSharedHeads(other, nThisLoses, ConflictParams()), c.nResult);
        EXPECT_EQ(nThisLoses, c.nThisLoses);
        EXPECT_EQ(ConflictPitches(mine), c.minePitches);
        EXPECT_EQ(ConflictPitches(other), c.otherPitches);
        if (c.gapTop > 0) {
            // The up stem ends at the gap's upper edge, the down one starts
            // on its last row.
            EXPECT_EQ(mine.stemRect.bottom, c.gapTop);
            if (c.nResult == 0) {
                EXPECT_EQ(other.stemRect.top, c.gapBottom - 1);
            }
        }
    }
}

TEST(NoteGroupConflicts, GroupsWhoseHeadsDoNotMeetShareNothing)
{
    test::BeamTestPage page({300}, {});
    CLocStem mine = MakeSharedHeadsGroup(page.Set(), {600, 200, 370, true, {{130, 360, 1}}});
    CLocStem other = MakeSharedHeadsGroup(page.Set(), {660, 200, 370, true, {{130, 360, 1}}});
    int nThisLoses = -1;
    EXPECT_EQ(mine.ResolveSharedHeads(other, nThisLoses, ConflictParams()), 0);
    EXPECT_EQ(nThisLoses, -1);
    EXPECT_EQ(mine.noteCount, 1);
    EXPECT_EQ(other.noteCount, 1);
}

// An up stem's head at row 380 (columns 580 .. 600) with a sharp in the
// rows of a key signature (rows 350 .. 400) whose box ends at column 575
// (or 560); in a chord, the head at row 320 has a flat above the key's rows.
TEST(NoteGroupConflicts, AccidentalsInAKeySignatureRejectItOrJoinIt)
{
    struct Case {
        const char* name;
        int accRight;   // the head starts at 580
        int keyRight;
        bool bPageScan;
        int nSigns;
        bool bChord;
        bool bResult;
        int nRejected;
        int nAccidental;   // the sharp's head's accidental afterwards
    };
    for (const Case& c : {Case{"close to its head", 572, 575, false, 2, false, true, 1, 128},
                          Case{"close, a page-wide key of three and a single head", 572, 575, true, 3, false, true,
                               0, -1},
                          Case{"close, a page-wide key of three and a chord", 572, 575, true, 3, true, true, 1, 128},
                          Case{"close, a page-wide key of two", 572, 575, true, 2, false, true, 1, 128},
                          Case{"a head's width away", 560, 575, false, 2, true, true, 0, -1},
                          Case{"outside the key", 572, 560, false, 2, false, false, 0, 128}}) {
        SCOPED_TRACE(c.name);
        CLocStem group = c.bChord ? ConflictGroup(600, 200, 390, true, {{128, 380}, {134, 320}})
                                  : ConflictGroup(600, 200, 390, true, {{128, 380}});
        CLocNote& sharp = *group.order[group.noteCount - 1];
        sharp.SetAccidental(128, CRect(c.accRight - 12, 362, c.accRight, 398), 0);
        if (c.bChord)
            group.order[0]->SetAccidental(32, CRect(556, 302, 568, 338), 0);
        group.UpdateBox(true);
        TKeySignData key;
        key.m_bFromPageScan = c.bPageScan ? 1 : 0;
        for (int k = 0; k < c.nSigns; ++k)
            key.AddAccidental(CRect(c.keyRight - 12 * (k + 1), 350 + 5 * k, c.keyRight - 12 * k, 400));
        int nRejected = -1;
        EXPECT_EQ(group.CheckKeySignature(key, nRejected), c.bResult);
        EXPECT_EQ(nRejected, c.nRejected);
        EXPECT_EQ(sharp.accidental, c.nAccidental);
        if (c.bChord) {
            EXPECT_EQ(group.order[0]->accidental, 32);
        } else {
            // A cleared accidental leaves the group's boxes.
            EXPECT_EQ(group.headsAccBox.left, c.nAccidental == -1 ? 580 : c.accRight - 12);
        }
    }
}

TEST(NoteGroupConflicts, ARanksByItsShapeAndItsStemLength)
{
    struct Case {
        const char* name;
        int top, bottom;
        bool bRightHead;
        int nRank;
    };
    for (const Case& c : {Case{"stem-up shape, long", 200, 389, false, 2},
                          Case{"stem-up shape with its head on the wrong side", 200, 389, true, 1},
                          Case{"short stem", 350, 389, false, 1}}) {
        SCOPED_TRACE(c.name);
        CLocStem group = ConflictGroup(600, c.top, c.bottom, true, {{130, 380}});
        if (c.bRightHead) {
            group.notes[0].left = 0;
            group.SortNotes();
        }
        const CLocStem other = ConflictGroup(700, 300, 500, false, {{126, 420}});
        EXPECT_EQ(group.RankGroup(ConflictParams(), other), c.nRank);
    }
}

TEST(NoteGroupConflicts, AccidentalsOverlappingByAnEighthAndAQuarterOfTheStaffAreCleared)
{
    for (int width : {10, 9}) {
        SCOPED_TRACE(width);
        CLocStem mine = ConflictGroup(600, 200, 400, true, {{130, 380}});
        CLocStem other = ConflictGroup(640, 200, 400, true, {{128, 400}});
        mine.notes[0].accidental = 32;
        mine.notes[0].accBox = CRect(560, 360, 575, 400);
        other.notes[0].accidental = 128;
        other.notes[0].accBox = CRect(575 - width, 380, 590, 420);
        EXPECT_EQ(mine.ClearCoveredAccidentals(other, ConflictParams()), width == 10);
        EXPECT_EQ(mine.notes[0].accidental, width == 10 ? -1 : 32);
        EXPECT_EQ(other.notes[0].accidental, 128);
    }
}

// The right chord's sharp crosses the left stem: the stem ends at the
// sharp; too short a stem or no head left drops the left group.
TEST(NoteGroupConflicts, AnAccidentalAcrossTheLeftStemCutsIt)
{
    struct Case {
        const char* name;
        int top, bottom, headY;
        bool bUp;
        int nResult;
        int newBottom;
    };
    for (const Case& c : {Case{"long enough", 200, 400, 210, false, 0, 330},
                          Case{"shorter than three quarters", 280, 400, 290, false, 1, 330},
                          Case{"its head beyond the cut", 200, 400, 390, true, 1, 330}}) {
        SCOPED_TRACE(c.name);
        CLocStem left = ConflictGroup(600, c.top, c.bottom, c.bUp, {{130, c.headY}});
        CLocStem right = ConflictGroup(680, 300, 460, false, {{128, 350}});
        right.notes[0].accidental = 128;
        right.notes[0].accBox = CRect(590, 330, 612, 370);
        int nThisIsLeft = -1;
        EXPECT_EQ(right.TrimAtAccidentals(left, nThisIsLeft, ConflictParams()), c.nResult);
        EXPECT_EQ(nThisIsLeft, 0);
        EXPECT_EQ(left.stemRect.bottom, c.newBottom);
    }
}

TEST(NoteGroupConflicts, FlagsOverHollowHeadsTakeThemOrLeaveThePairToTheCaller)
{
    struct Case {
        const char* name;
        int otherX;
        bool bFilled, bSameDirection;
        int nResult, nWhich, nHeadsLeft;
    };
    for (const Case& c : {Case{"a hollow head under the flag goes", 590, false, false, 1, 0, 0},
                          Case{"a filled head stays", 590, true, false, 0, -1, 1},
                          Case{"a close stem right of the flag", 620, true, true, 1, 0, 1}}) {
        SCOPED_TRACE(c.name);
        CLocStem flagged = ConflictGroup(600, 200, 400, true, {{130, 380}});
        flagged.flagCount = 1;
        flagged.flagsBox = CRect(602, 200, 630, 260);
        CLocStem other = ConflictGroup(c.otherX, 150, 300, c.bSameDirection, {{138, 240}});
        other.notes[0].filledHead = c.bFilled ? 1 : 0;
        other.notes[0].headBox = CRect(590, 230, 612, 250);
        other.SortNotes();
        other.UpdateBox(true);
        int nWhich = -1;
        EXPECT_EQ(flagged.ResolveFlagsAndHeads(other, nWhich, ConflictParams()), c.nResult);
        EXPECT_EQ(nWhich, c.nWhich);
        EXPECT_EQ(other.noteCount, c.nHeadsLeft);
    }
}

TEST(NoteGroupConflicts, DotsInARectangleGoOrShrinkToThoseOutside)
{
    struct Case {
        const char* name;
        int dots, rectLeft, nDots;
        bool bChanged;
    };
    // The dots box spans 620 .. 640, rows 376 .. 384.
    for (const Case& c : {Case{"a single dot", 1, 636, 0, true}, Case{"most of two dots", 2, 624, 0, true},
                          Case{"the second of two dots", 2, 632, 1, true}, Case{"outside", 2, 650, 2, false}}) {
        SCOPED_TRACE(c.name);
        CLocStem group = ConflictGroup(600, 200, 400, true, {{130, 380}});
        group.notes[0].dots = c.dots;
        group.notes[0].dotsBox = CRect(620, 376, 640, 384);
        group.dots = c.dots;
        EXPECT_EQ(group.ClearDotsIn(CRect(c.rectLeft, 360, c.rectLeft + 20, 400)), c.bChanged);
        EXPECT_EQ(group.notes[0].dots, c.nDots);
        EXPECT_EQ(group.dots, c.nDots);
    }
}

// A stem down from the staff above into the staff below (top line 500):
// its heads there take that staff and a pitch, from the copy's head they
// overlap (all of its heads but the last) or from their row.
TEST(NoteGroupConflicts, CrossStaffHeadsMoveToTheStaffTheyLieIn)
{
    TStaffRecord below;
    FillStraightStaff(below, 100, 2000, 500, 0);
    TStaveParams belowParams;
    belowParams.pStaff = &below;
    belowParams.staffHeight = 80;
    for (bool bCopyHeads : {false, true}) {
        SCOPED_TRACE(bCopyHeads);
        CLocStem group = ConflictGroup(600, 300, 600, false, {{134, 320}, {115, 510}, {112, 540}});
        group.shared = 1;
        CLocStem copy = ConflictGroup(600, 300, 600, false, {});
        if (bCopyHeads) {
            copy = ConflictGroup(600, 300, 600, false, {{131, 545}, {140, 510}});
        }
        group.AssignCrossStaffHeads(ConflictParams(), copy, belowParams, false);
        EXPECT_EQ(group.shared, 0);
        // order: descending pitch as the group saw them.
        EXPECT_EQ(group.order[0]->staffOffset, 0);
        EXPECT_EQ(group.order[0]->pitch, 134);
        EXPECT_EQ(group.order[1]->staffOffset, 1);
        EXPECT_EQ(group.order[1]->pitch, 135);
        EXPECT_EQ(group.order[2]->staffOffset, 1);
        EXPECT_EQ(group.order[2]->pitch, bCopyHeads ? 131 : 132);
    }
}

} // namespace
} // namespace tv
