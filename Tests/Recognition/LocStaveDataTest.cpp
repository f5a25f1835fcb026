/*
 * Checks the per-staff stem store and the stems in it. CLocStaveData keeps a fixed table of 256
 * stems ordered from right to left, plus extra stems that CollectAllStems merges into one list of
 * pointers. A CLocStem owns a fixed array of notes, from which SortNotes derives the reading order
 * and the head counts, UpdateBox the enclosing boxes and DecideDirection the stem direction. Beams
 * are attached separately to the upper end (index 0) or the lower end (index 1), and attaching one
 * also moves that end of the stem.
 */
#include "Recognition/LocStaveData.h"

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

// The stem is three columns wide, so its right edge is left + 3; the beam tests count from that
// edge.
CLocStem StoreStem(int left, int top = 100, int bottom = 200)
{
    CLocStem stem(nullptr, true);
    stem.stemRect = CRect(left, top, left + 3, bottom);
    return stem;
}

// A block is over a megabyte: tests keep it on the heap, as the set does.
std::unique_ptr<CLocStaveData> MakeStoreStave()
{
    return std::make_unique<CLocStaveData>(nullptr, 0, 16);
}

std::vector<int> StoreLefts(const std::vector<CLocStem*>& stems)
{
    std::vector<int> lefts;
    for (const CLocStem* p : stems)
        lefts.push_back(p->stemRect.left);
    return lefts;
}

TEST(LocStaveData, InsertionKeepsStemsRightToLeftAndCollectMergesTheExtraOnes)
{
    auto pStave = MakeStoreStave();
    for (int left : {50, 80, 60}) {
        CLocStem stem = StoreStem(left);
        pStave->InsertStemSorted(stem);
        // The insert marks the caller's stem as well as the stored copy, so the caller can tell
        // that it was taken.
        EXPECT_EQ(stem.shared, 1);
    }
    ASSERT_EQ(pStave->stemCount, 3);
    EXPECT_EQ(pStave->stems[0].stemRect.left, 80);
    EXPECT_EQ(pStave->stems[1].stemRect.left, 60);
    EXPECT_EQ(pStave->stems[2].stemRect.left, 50);
    EXPECT_EQ(pStave->stems[1].shared, 1);
    pStave->extraStems.push_back(StoreStem(70));
    pStave->extraStems.push_back(StoreStem(10));
    pStave->CollectAllStems();
    EXPECT_EQ(StoreLefts(pStave->allStems), (std::vector<int>{80, 70, 60, 50, 10}));

    pStave->RemoveStem(0);
    EXPECT_EQ(pStave->stemCount, 2);
    EXPECT_EQ(pStave->stems[0].stemRect.left, 60);
    // Removal moves 60 and 50 down one slot and empties the slot left behind the new count, so no
    // stale stem remains there.
    EXPECT_TRUE(pStave->stems[2].stemRect.IsRectEmpty());
}

TEST(LocStaveData, StemIndicesAreCheckedAgainstTheTable)
{
    auto pStave = MakeStoreStave();
    // GetStem checks against the table size and not against stemCount: on this empty stave slot
    // 255 can still be reached.
    EXPECT_EQ(pStave->GetStem(255), &pStave->stems[255]);
    for (int i : {256, -1}) {
        try {
            pStave->GetStem(i);
            ADD_FAILURE();
        } catch (const CLocExc_BadNumStem& e) {
            EXPECT_EQ(e.m_nNumber, i);
        }
    }
    // Removing and inserting go by the count instead: with no stems there is nothing at 0 to
    // remove, and inserting at 1 would leave a gap.
    EXPECT_THROW(pStave->RemoveStem(0), CLocExc_BadNumStem);
    EXPECT_THROW(pStave->InsertStem(1, StoreStem(5)), CLocExc_BadNumStem);
}

// A full table refuses instead of writing past its end; the sorted insert
// drops the stem from 255 on.
TEST(LocStaveData, AFullTableTakesNoMoreStems)
{
    auto pStave = MakeStoreStave();
    // An index equal to the count appends. The left edges fall from 1000 to 746, so the table
    // stays ordered from right to left.
    for (int i = 0; i < 255; ++i)
        pStave->InsertStem(i, StoreStem(1000 - i));
    CLocStem late = StoreStem(2000);
    // At 2000 this stem would belong in front. It is dropped without an exception, and shared
    // staying 0 is how the caller learns of it.
    pStave->InsertStemSorted(late);
    EXPECT_EQ(pStave->stemCount, 255);
    EXPECT_EQ(late.shared, 0);
    // The insert by index may still use the last slot, which the sorted insert leaves alone.
    pStave->InsertStem(255, StoreStem(1));
    EXPECT_EQ(pStave->stemCount, 256);
    // Index 255 is valid in itself; the throw comes from all 256 slots being taken, and the last
    // stem must survive it.
    EXPECT_THROW(pStave->InsertStem(255, StoreStem(0)), CLocExc_NoEmptyStem);
    EXPECT_EQ(pStave->stems[255].stemRect.left, 1);
}

// Writes straight into the next free note, so the caller must stay below LOC_STEM_NOTES. The order
// and the counts per side are not touched here; SortNotes has to run before they are read. The
// returned reference points into the stem.
CLocNote& AddStoreHead(CLocStem& stem, int pitch, bool bLeft, const CRect& box)
{
    CLocNote& note = stem.notes[stem.noteCount++];
    note.pitch = pitch;
    note.left = bLeft ? 1 : 0;
    note.headBox = box;
    note.valid = 1;
    return note;
}

TEST(LocStem, SortNotesMergesTheSidesTopDownAndRemoveNoteFixesTheOrder)
{
    CLocStem stem = StoreStem(100);
    AddStoreHead(stem, 134, true, CRect(88, 100, 100, 110));
    AddStoreHead(stem, 130, true, CRect(88, 120, 100, 130));
    AddStoreHead(stem, 135, false, CRect(103, 95, 115, 105));
    AddStoreHead(stem, 130, false, CRect(103, 120, 115, 130));
    stem.SortNotes();
    EXPECT_EQ(stem.leftHeads, 2);
    EXPECT_EQ(stem.rightHeads, 2);
    // The tops are 95, 100, 120 and 120. At the shared pitch 130 the right head comes before the
    // left one, and a null pointer ends the list.
    const std::vector<CLocNote*> expected = {&stem.notes[2], &stem.notes[0], &stem.notes[3], &stem.notes[1]};
    EXPECT_EQ(std::vector<CLocNote*>(stem.order, stem.order + 4), expected);
    EXPECT_EQ(stem.order[4], nullptr);

    // A copy's order points at its own notes; the net's tries stay.
    CLocStem copy = StoreStem(5);
    copy.netTryCount = 7;
    copy = stem;
    // Copying the pointers as they are would leave them aimed at the notes of the source stem, so
    // the assignment must rebase each one to the same index in the copy.
    EXPECT_EQ(copy.order[0], &copy.notes[2]);
    EXPECT_EQ(copy.order[3], &copy.notes[1]);
    EXPECT_EQ(copy.netTryCount, 7);
    EXPECT_TRUE(copy.HasPitch(135));
    EXPECT_FALSE(copy.HasPitch(131));

    CLocStem single = StoreStem(10);
    AddStoreHead(single, 132, true, CRect(0, 0, 10, 10));
    single.SortNotes();
    single.RemoveNote(0, true);
    EXPECT_EQ(single.noteCount, 0);
    EXPECT_EQ(single.leftHeads, 0);
    for (CLocNote* p : single.order)
        EXPECT_EQ(p, nullptr);
    // The count is 0 by now, so index 0 no longer names a note.
    EXPECT_THROW(single.RemoveNote(0, true), CLocExc_BadNumNote);
    EXPECT_THROW(single.GetNote(16), CLocExc_BadNumNote);
}

TEST(LocStem, HeadBoxesAndDirection)
{
    // Heads on both sides; the stem reaches 30 above them and 5 below: up.
    CLocStem stem = StoreStem(100, 70, 135);
    AddStoreHead(stem, 132, true, CRect(88, 100, 100, 110));
    CLocNote& right = AddStoreHead(stem, 131, false, CRect(103, 120, 115, 130));
    right.accidental = 32;
    right.accBox = CRect(60, 115, 70, 135);
    stem.SortNotes();
    stem.dots = 1;
    stem.dotsRight = 140;
    stem.UpdateBox(true);
    EXPECT_EQ(stem.headsBox, CRect(88, 100, 115, 130));
    // The accidental of the right head pulls the left edge out to 60 and the bottom down to 135.
    EXPECT_EQ(stem.headsAccBox, CRect(60, 100, 115, 135));
    // The full box adds the stem's top at 70 and the right edge of the dots at 140.
    EXPECT_EQ(stem.box, CRect(60, 70, 140, 135));
    stem.DecideDirection();
    EXPECT_EQ(stem.direction, 0);
    // Now the stem reaches 3 above the heads and 5 below them, so the longer side is the lower one
    // and the direction flips.
    stem.stemRect.top = 97;
    stem.DecideDirection();
    EXPECT_EQ(stem.direction, 1);

    stem.notes[0].filledHead = 1;
    stem.RemoveNotesOfKind(1);
    EXPECT_EQ(stem.noteCount, 1);
    // The filled head stays and the other one goes; the heads box has shrunk to the remaining head
    // without a further UpdateBox call.
    EXPECT_EQ(stem.headsBox, CRect(88, 100, 100, 110));
}

// A full group refuses another head instead of writing past its notes.
TEST(LocStem, StemlessNotesGrowTheGroupUntilItIsFull)
{
    CLocStem stem(nullptr, true);
    EXPECT_TRUE(stem.AddStemlessNote(130, CRect(10, 50, 30, 60)));
    EXPECT_TRUE(stem.AddStemlessNote(132, CRect(12, 40, 32, 50)));
    EXPECT_EQ(stem.box, CRect(10, 40, 32, 60));
    // With no real stem to measure, the stem rectangle follows the box around the heads.
    EXPECT_EQ(stem.stemRect, stem.box);
    EXPECT_EQ(stem.stemless, 1);
    EXPECT_EQ(stem.located, 1);
    // Two heads are already in, so the count starts at 2. Repeating one pitch and box is accepted;
    // just the capacity limits the group.
    for (int i = 2; i < LOC_STEM_NOTES; ++i)
        EXPECT_TRUE(stem.AddStemlessNote(130, CRect(10, 50, 30, 60)));
    EXPECT_FALSE(stem.AddStemlessNote(140, CRect(0, 0, 5, 5)));
    EXPECT_EQ(stem.noteCount, LOC_STEM_NOTES);
}

// t = (3 * thickness + 1) / 2 beyond the stem's edge counts a beam there.
TEST(LocStem, AttachBeamCountsASideFromThreeHalfThicknessesOut)
{
    // With t = 9 a beam must reach 103 + 9 = 112 to count on the right and 100 - 9 = 91 to count
    // on the left. The last two fields are the beam counts expected at the upper end.
    struct Case {
        int beamLeft, beamRight;
        bool attached;
        int left, right;
    };
    // Stem columns 100 .. 103, thickness 6: t = 9.
    const std::vector<Case> cases = {
        {101, 112, true, 0, 1},   // right edge + t
        {101, 111, false, 0, 0},  // one pixel short
        {91, 102, true, 1, 0},
        {92, 102, false, 0, 0},
        {50, 150, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beamRight);
        CLocStem stem = StoreStem(100, 60, 200);
        EXPECT_EQ(stem.AttachBeam(40, c.beamLeft, c.beamRight, 6, 0.1, CLocStem::endUpper), c.attached);
        EXPECT_EQ(stem.ends[0].leftBeams, c.left);
        EXPECT_EQ(stem.ends[0].rightBeams, c.right);
        // An attached beam pulls the stem's top to its own row, 40; a refused one must leave the
        // stem as it was.
        EXPECT_EQ(stem.stemRect.top, c.attached ? 40 : 60);
    }
    CLocStem stem = StoreStem(100, 60, 200);
    // Near the stem's end the first beam row is the mean of both.
    ASSERT_TRUE(stem.AttachBeam(195, 50, 150, 6, 0.0, CLocStem::endLower));
    // The beam's lower edge is 195 + 6 = 201 and the stem ended at 200, so integer division gives
    // 200. The negative step below makes further beams stack upwards from there.
    EXPECT_EQ(stem.ends[1].firstBeamY, (201 + 200) / 2);
    EXPECT_EQ(stem.ends[1].beamStep, -6);
    EXPECT_EQ(stem.stemRect.bottom, 201);
    // The end already carries its beam, so the same call is refused until ClearEnd has reset that
    // end.
    EXPECT_FALSE(stem.AttachBeam(195, 50, 150, 6, 0.0, CLocStem::endLower));
    int x = 0, y1 = 0, y2 = 0;
    ASSERT_TRUE(stem.GetBeamSpan(1, 1, x, y1, y2));
    EXPECT_EQ(x, 103);
    // The span runs one thickness up from the first beam row: 200 - 6 = 194.
    EXPECT_EQ(y1, 194);
    EXPECT_EQ(y2, 200);
    EXPECT_FALSE(stem.GetBeamLine(1, 1, 1, x, y1, y2));
    EXPECT_EQ(stem.GetEndBeamBox(1, 2), (TBox{100, 194, 3, 6}));
    // An end without beams answers with an all-zero box instead of throwing.
    EXPECT_EQ(stem.GetEndBeamBox(0, 2), (TBox{0, 0, 0, 0}));
    EXPECT_THROW(stem.GetEndBeam(1), CLocExc_NotRecognizedBeam);
    stem.ClearEnd(1);
    EXPECT_TRUE(stem.AttachBeam(195, 50, 150, 6, 0.0, CLocStem::endLower));
}

} // namespace
} // namespace tv
