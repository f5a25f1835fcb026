/*
 * Checks how clefs turn staff steps into pitches, how they are stored and moved, and which
 * measures and events they govern. The first tests use single chunks or one measure. The later
 * ones use a staff of three measures, where inserting, deleting or chaining signs updates the
 * measures' start and end clefs, their keys and the events' own clefs. Both sides of each link are
 * checked: the pointer in the measure and the measure's place in the sign's list.
 */
#include "Score/ClefChunk.h"

#include "Score/KeySignatureChunk.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::ReadBack;
using scoretest::ReadRecord;
using scoretest::RecordBody;
using scoretest::TestContextEvent;
using scoretest::TestGrid;

// Semitones of the natural degrees above C, with C as degree 0, the same count as the clef's pitch
// index.
constexpr int DEGREE_SEMITONES[7] = {0, 2, 4, 5, 7, 9, 11};

// The MIDI key of a note on the step under the clef and key: the clef's
// pitch index, the key's alteration of that degree and octave.
int MidiKey(const CClefChunk& clef, const CKeySignatureChunk& key, int nStep)
{
    // Under the treble clef step 0x8000 has index 37: octave 37 / 7 = 5, degree 37 % 7 = 2, so 12
    // * 5 + 4 = 64, E4. The index must not be negative, since the remainder would be too and would
    // reach outside the tables.
    const int nIndex = clef.StepToPitchIndex(nStep);
    const int nOctave = nIndex / 7;
    const int nDegree = nIndex % 7;
    CAccidentalState state{};
    key.FillAccidentalState(state);
    return 12 * nOctave + DEGREE_SEMITONES[nDegree] + state[static_cast<size_t>(nOctave)][static_cast<size_t>(nDegree)];
}

TEST(ClefChunkTest, StepsBecomePitchesUnderEveryClefAndKey)
{
    struct Case {
        int nClef;
        int nKeyKind;
        int nKeyCount;
        int nStep;
        int nMidiKey;
    };
    // Key kind 0x80 counts sharps and 0x20 flats. In F major step 0x8004 has index 41, octave 5
    // and degree 6; the flat takes 1 away, so 60 + 11 - 1 = 70.
    const Case cases[] = {
        {CClefChunk::kindTreble, 0, 0, 0x8000, 64},          // E4 on the bottom line
        {CClefChunk::kindTreble, 0, 0, 0x7FFE, 60},          // middle C below the staff
        {CClefChunk::kindTreble, 0x80, 1, 0x8008, 78},       // G major: F#5 on the top line
        {CClefChunk::kindTreble, 0x20, 1, 0x8004, 70},       // F major: Bb4 on the middle line
        {CClefChunk::kindTreble, 0x80, 7, 0x8001, 66},       // C# major: F#4
        {CClefChunk::kindBass, 0, 0, 0x8000, 43},            // G2
        {CClefChunk::kindBass, 0x80, 2, 0x8003, 49},         // D major: C#3
        {CClefChunk::kindBass, 0x20, 3, 0x8008, 56},         // Eb major: A3 lowered to Ab3
        {CClefChunk::kindAlto, 0, 0, 0x8004, 60},            // middle C on the middle line
        {CClefChunk::kindAlto, 0x20, 3, 0x8003, 58},         // Bb3
        {CClefChunk::kindTenor, 0, 0, 0x8006, 60},
        {CClefChunk::kindMezzoSoprano, 0, 0, 0x8002, 60},
        {CClefChunk::kindSoprano, 0, 0, 0x8000, 60},
        {CClefChunk::kindTrebleOctaveUp, 0, 0, 0x8000, 76},  // E5
        {CClefChunk::kindTrebleOctaveDown, 0, 0, 0x8000, 52}, // E3
        {CClefChunk::kindBassOctaveUp, 0, 0, 0x8000, 55},
        {CClefChunk::kindBassOctaveDown, 0x80, 1, 0x8006, 42}, // the F3 line sounds F2, raised
    };
    for (const Case& c : cases) {
        CClefChunk clef(1);
        clef.SetKind(c.nClef);
        CKeySignatureChunk key(2);
        key.Set(c.nKeyCount, c.nKeyKind, FALSE);
        EXPECT_EQ(MidiKey(clef, key, c.nStep), c.nMidiKey) << "clef " << c.nClef << " step " << std::hex << c.nStep;
        const int nIndex = clef.StepToPitchIndex(c.nStep);
        // The way back takes the degree first and the octave second. The key plays no part, as a
        // step stands for a letter and not for its alteration.
        EXPECT_EQ(clef.PitchIndexToStep(nIndex % 7, nIndex / 7), c.nStep) << "clef " << c.nClef;
    }
}

TEST(ClefChunkTest, KeySignatureStepsFollowTheClefAndFallBackToTreble)
{
    // FALSE asks for the sharps in the order F C G D A E B, TRUE for the flats in the order B E A
    // D G C F. Under the treble clef the first sharp, F, stands on the top line, 0x8008.
    EXPECT_EQ(CClefChunk::GetKeySignatureSteps(CClefChunk::kindTreble, FALSE),
              (std::array<int, 7>{0x8008, 0x8005, 0x8009, 0x8006, 0x8003, 0x8007, 0x8004}));
    EXPECT_EQ(CClefChunk::GetKeySignatureSteps(CClefChunk::kindBassOctaveDown, TRUE),
              (std::array<int, 7>{0x8002, 0x8005, 0x8001, 0x8004, 0x8000, 0x8003, 0x7FFF}));
    EXPECT_EQ(CClefChunk::GetKeySignatureSteps(CClefChunk::kindSoprano, TRUE)[0], 0x8006);
    EXPECT_EQ(CClefChunk::GetKeySignatureSteps(CClefChunk::kindPercussion, FALSE)[3], 0x8000);
    // Kinds outside the table must not read past it.
    EXPECT_EQ(CClefChunk::GetKeySignatureSteps(13, FALSE), CClefChunk::GetKeySignatureSteps(1, FALSE));
    EXPECT_EQ(CClefChunk::GetKeySignatureSteps(0, TRUE), CClefChunk::GetKeySignatureSteps(1, TRUE));
    // An unknown kind counts as treble here too: middle C lies two steps below the bottom line.
    EXPECT_EQ(CClefChunk::GetMiddleCStep(-5), 0x7FFE);
}

TEST(ClefChunkTest, ToolsAndTablatureStrings)
{
    CClefChunk clef(1);
    EXPECT_EQ(clef.GetToolId(), 16447);
    EXPECT_TRUE(clef.AcceptsTool(nullptr, 0x10, 16578, 0));
    EXPECT_FALSE(clef.AcceptsTool(nullptr, 0x10, 16482, 0));
    EXPECT_TRUE(clef.AcceptsTool(nullptr, 0x10010, 0, 0));
    // The tool id follows the kind, so it has to be asked for again after each change.
    clef.SetKind(CClefChunk::kindBassOctaveUp);
    EXPECT_EQ(clef.GetToolId(), 16454);
    clef.SetKind(CClefChunk::kindPercussion);
    EXPECT_EQ(clef.GetToolId(), 16553);
    EXPECT_FALSE(clef.AcceptsTool(nullptr, 0x100, 0, 1));
    clef.SetKind(CClefChunk::kindTablature);
    EXPECT_FALSE(clef.AcceptsTool(nullptr, 0x100, 0, 1));

    // The first argument is the number of strings, the second the string counted from 0. Index 6
    // of six strings is one past the end and gives 0.
    EXPECT_EQ(CClefChunk::GetDefaultStringPitch(6, 0), 52);
    EXPECT_EQ(CClefChunk::GetDefaultStringPitch(6, 5), 76);
    EXPECT_EQ(CClefChunk::GetDefaultStringPitch(4, 1), 45);
    EXPECT_EQ(CClefChunk::GetDefaultStringPitch(6, 6), 0);
    clef.SetStringPitch(nullptr, 2, 50);
    // Setting string 2 of an empty list fills the entries before it with 0.
    EXPECT_EQ(clef.GetStringPitches(), (std::vector<int>{0, 0, 50}));
    // Without a measure the defaults are those of six strings.
    EXPECT_EQ(clef.GetStringPitch(3), 67);
}

TEST(ClefChunkTest, RecordsRoundTripAndDamagedKindsAreRejected)
{
    TestGrid grid;
    CClefChunk* pClef = Place<CClefChunk>(grid.Measure(0, 0), 0x100, 7);
    // Measure id 100 and position 0x100 take four bytes each; then come single bytes for the kind,
    // the hidden flag and the number of strings.
    EXPECT_EQ(RecordBody(*pClef), (std::vector<BYTE>{0, 0, 0, 100, 0, 0, 1, 0, 1, 0, 0}));

    pClef->SetKind(CClefChunk::kindTablature);
    CMeasureChunk::SetHidden(pClef, nullptr, TRUE);
    // String 1 is set before string 0: the list is ordered by index, not by the order of the
    // calls.
    pClef->SetStringPitch(nullptr, 1, 45);
    pClef->SetStringPitch(nullptr, 0, 40);
    std::unique_ptr<CClefChunk> pRead = ReadBack(*pClef);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetKind(), CClefChunk::kindTablature);
    EXPECT_TRUE(pRead->IsHidden());
    EXPECT_EQ(pRead->GetStringPitches(), (std::vector<int>{40, 45}));
    EXPECT_EQ(pRead->GetPosition(), 0x100);
    EXPECT_EQ(pRead->GetPendingMeasureId(), 100);

    // Before 585 the body ends after the hidden byte.
    const std::vector<BYTE> oldBody = {0, 0, 0, 100, 0, 0, 0, 0, 2, 1};
    std::unique_ptr<CScoreObject> pOld = ReadRecord(MakeTag("clef"), 8, oldBody, 584);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(static_cast<CClefChunk*>(pOld.get())->GetKind(), CClefChunk::kindBass);
    EXPECT_TRUE(static_cast<CClefChunk*>(pOld.get())->GetStringPitches().empty());

    // In a record an unknown kind fails the whole read, unlike the static lookups, which fall back
    // to treble. 0 and 13 are the same two kinds those lookups were given.
    for (BYTE nKind : {BYTE{0}, BYTE{13}, BYTE{255}}) {
        const std::vector<BYTE> damaged = {0, 0, 0, 100, 0, 0, 0, 0, nKind, 0, 0};
        EXPECT_EQ(ReadRecord(MakeTag("clef"), 9, damaged), nullptr) << int(nKind);
    }
    // A string count beyond the record is a damaged stream too.
    EXPECT_EQ(ReadRecord(MakeTag("clef"), 9, {0, 0, 0, 100, 0, 0, 0, 0, 11, 0, 5, 40}), nullptr);
}

TEST(ClefChunkTest, MovingAClefChangeToTheStartStopsAtOne)
{
    TestGrid grid;
    CClefChunk* pClef = Place<CClefChunk>(grid.Measure(0, 0), 0x2000, 7);
    // Position 0 belongs to a clef that already stands at the start of its measure. A clef change
    // from further right stops at 1, so it does not turn into a start clef by being moved.
    pClef->MoveTo(nullptr, 0);
    EXPECT_EQ(pClef->GetPosition(), 1);
    CClefChunk* pStart = Place<CClefChunk>(grid.Measure(0, 1), 0, 8);
    pStart->MoveTo(nullptr, 0);
    EXPECT_EQ(pStart->GetPosition(), 0);
}

TEST(ClefChunkTest, ClefChangesKeepAGapToTheEventsAndClefsAroundThem)
{
    TestGrid grid;
    CMeasure* pMeasure = grid.Measure(0, 0);
    scoretest::PlaceEvent(pMeasure, 0x1000, 1);
    CClefChunk* pClef = Place<CClefChunk>(pMeasure, 0x3000, 2);
    scoretest::PlaceEvent(pMeasure, 0x5000, 3);
    Place<CClefChunk>(pMeasure, 0x7000, 4);
    // One and a quarter spacing units, multiplied before the division so that the quarter is not
    // lost to rounding early.
    const int nGap = pMeasure->SpacingUnitToPosition() * 5 / 4;
    // With a gap of 0 the checks below could pass without showing that a distance is kept.
    ASSERT_GT(nGap, 0);

    int nAdjusted = 0;
    // The limit itself is allowed: a clef may stand exactly one gap before the next event.
    EXPECT_TRUE(pClef->CanMoveTo(0x5000 - nGap, &nAdjusted, 0));
    // A refused move still reports the nearest allowed position. 0x6000 lies beyond the event at
    // 0x5000, so the clef is held on its own side, one gap before it; 0x1000 is held one gap after
    // the first event.
    EXPECT_FALSE(pClef->CanMoveTo(0x6000, &nAdjusted, 0));
    EXPECT_EQ(nAdjusted, 0x5000 - nGap);
    EXPECT_FALSE(pClef->CanMoveTo(0x1000, &nAdjusted, 0));
    EXPECT_EQ(nAdjusted, 0x1000 + nGap);
    // The adjusted position is optional: null may be passed when only the answer matters.
    EXPECT_TRUE(pClef->CanMoveTo(0x3000, nullptr, 0));

    // A drag past the next note stops before it.
    scoretest::TestHotSpot hotSpot(1);
    pClef->MoveToX(hotSpot, pMeasure->GetLayoutLeft() + pMeasure->GetLayoutWidth() * 7 / 8, 0, nullptr);
    EXPECT_EQ(pClef->GetPosition(), 0x5000 - nGap);

    // The last clef meets only the event before it.
    CClefChunk* pLast = static_cast<CClefChunk*>(pMeasure->FindChunkById(4));
    EXPECT_FALSE(pLast->CanMoveTo(0x5000, &nAdjusted, 0));
    EXPECT_EQ(nAdjusted, 0x5000 + nGap);
    // Nothing follows the last clef, so this move meets no limit on the right.
    EXPECT_TRUE(pLast->CanMoveTo(0x8000, nullptr, 0));
}

class ClefContextTest : public testing::Test {
protected:
    // One staff with one measure in each of three systems. The grid must stay the first member,
    // because the pointers below are taken from it.
    TestGrid grid{1, 3};
    CStaff* staff = grid.Staff(0);
    CMeasure* m0 = grid.Measure(0, 0);
    CMeasure* m1 = grid.Measure(0, 1);
    CMeasure* m2 = grid.Measure(0, 2);
};

TEST_F(ClefContextTest, ClefsGovernFollowingEventsAndMeasures)
{
    CClefChunk* pTreble = InsertClefDirectly(m0, 0, 1);
    auto* pBefore = Place<TestContextEvent>(m1, 0x1000, 2);
    auto* pAfter = Place<TestContextEvent>(m1, 0x6000, 3);
    // Inserted between two events that are already there, so the insertion itself has to take the
    // event at 0x6000 under the new clef and leave the one at 0x1000 alone.
    CClefChunk* pBass = InsertClefDirectly(m1, 0x4000, 4);
    pBass->ChangeType(nullptr, CClefChunk::kindBass);

    EXPECT_EQ(m0->GetStartClef(), pTreble);
    EXPECT_EQ(m0->GetEndClef(), pTreble);
    EXPECT_EQ(m1->GetStartClef(), pTreble);
    EXPECT_EQ(m1->GetEndClef(), pBass);
    EXPECT_EQ(m2->GetStartClef(), pBass);
    EXPECT_EQ(m2->GetEndClef(), pBass);
    // The start list holds the measures that begin under a clef, the end list those that finish
    // under it. m1 begins under the treble and finishes under the bass clef, so it stands in one
    // list of each.
    EXPECT_EQ(pTreble->GetMeasures(CClefChunk::START_MEASURES), (std::vector<CMeasure*>{m0, m1}));
    EXPECT_EQ(pTreble->GetMeasures(CClefChunk::END_MEASURES), (std::vector<CMeasure*>{m0}));
    EXPECT_EQ(pBass->GetMeasures(CClefChunk::END_MEASURES), (std::vector<CMeasure*>{m1, m2}));
    // Under the start clef an event is told none.
    EXPECT_EQ(pBefore->GetClef(), nullptr);
    EXPECT_EQ(pAfter->GetClef(), pBass);
    EXPECT_EQ(pBass->GetGovernedEvents(), (std::vector<CMeasureChunk*>{pAfter}));

    // Gone, the bass clef leaves its events and measures to the treble.
    DeleteClefDirectly(pBass);
    // Null means that the measure's start clef applies, here the treble again.
    EXPECT_EQ(pAfter->GetClef(), nullptr);
    EXPECT_EQ(m2->GetStartClef(), pTreble);
    EXPECT_EQ(m1->GetEndClef(), pTreble);

    DeleteClefDirectly(pTreble);
    for (CMeasure* pMeasure : {m0, m1, m2}) {
        // With no clef left, the measures hold null and no default clef, so code that reads them
        // has to test for it.
        EXPECT_EQ(pMeasure->GetStartClef(), nullptr);
        EXPECT_EQ(pMeasure->GetEndClef(), nullptr);
    }
}

TEST_F(ClefContextTest, AClefDestroyedWithItsMeasureReleasesTheFollowingMeasures)
{
    CClefChunk* pClef = InsertClefDirectly(m0, 0, 1);
    ASSERT_EQ(m2->GetStartClef(), pClef);
    // The returned measure is not kept, so it is destroyed here together with its clef. The
    // measures after it must have let go of the clef by then, or they would point to a dead
    // object; m0 and pClef may not be used from here on.
    grid.System(0)->TakeMeasureAt(0);
    EXPECT_EQ(m1->GetStartClef(), nullptr);
    EXPECT_EQ(m2->GetEndClef(), nullptr);
}

TEST_F(ClefContextTest, EventsTakeTheirAlterationsFromKeyAndEarlierAccidentals)
{
    // Degree 3 is F: sharp in D major until an event sets a natural.
    InsertKeySignatureDirectly(m0, 9)->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    auto* pFirst = Place<TestContextEvent>(m0, 0x1000, 2, 3);
    // The last argument is the accidental the event sets itself. In nFound 1 is the sharp and 2
    // the natural.
    auto* pNatural = Place<TestContextEvent>(m0, 0x2000, 3, 3, 2);
    auto* pLater = Place<TestContextEvent>(m0, 0x3000, 4, 3);
    auto* pNextMeasure = Place<TestContextEvent>(m1, 0x1000, 5, 3);
    // Chaining from the staff comes after the events are placed, so that all four take part. The
    // natural counts for its own event and for those after it in the measure.
    staff->ChainKeySignatures();
    EXPECT_EQ(pFirst->nFound, 1);
    EXPECT_EQ(pNatural->nFound, 2);
    EXPECT_EQ(pLater->nFound, 2);
    // A new measure starts again from the key.
    EXPECT_EQ(pNextMeasure->nFound, 1);
}

// The clef's and the key's lists hold each measure once, in system order,
// however the measures leave and join them.
TEST_F(ClefContextTest, MeasuresStandOnceAndInSystemOrderInTheSignsLists)
{
    CClefChunk* pClef = InsertClefDirectly(m0, 0, 1);
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(m0, 2);
    const std::vector<CMeasure*> all{m0, m1, m2};
    ASSERT_EQ(pKey->GetMeasures(), all);
    ASSERT_EQ(pClef->GetMeasures(CClefChunk::START_MEASURES), all);

    // The measure is already listed, so attaching it again must add nothing.
    pKey->AttachMeasure(m1);
    EXPECT_EQ(pKey->GetMeasures(), all);
    // Detaching clears both sides: the list loses the measure and the measure loses its key.
    pKey->DetachMeasure(m1, FALSE, nullptr);
    EXPECT_EQ(pKey->GetMeasures(), (std::vector<CMeasure*>{m0, m2}));
    EXPECT_EQ(m1->GetKeySignature(), nullptr);
    // The measure returns to its place between m0 and m2, not to the end of the list.
    pKey->AttachMeasure(m1);
    EXPECT_EQ(pKey->GetMeasures(), all);
    EXPECT_EQ(m1->GetKeySignature(), pKey);

    // The start list follows the same rules: setting the same clef again adds nothing, null takes
    // the measure out, and setting it anew restores its place.
    m1->SetStartClefOnly(pClef);
    EXPECT_EQ(pClef->GetMeasures(CClefChunk::START_MEASURES), all);
    m1->SetStartClefOnly(nullptr);
    EXPECT_EQ(pClef->GetMeasures(CClefChunk::START_MEASURES), (std::vector<CMeasure*>{m0, m2}));
    m1->SetStartClefOnly(pClef);
    EXPECT_EQ(pClef->GetMeasures(CClefChunk::START_MEASURES), all);

    // Chained anew, the staff gives the same lists.
    staff->ChainClefs();
    EXPECT_EQ(pClef->GetMeasures(CClefChunk::START_MEASURES), all);
    EXPECT_EQ(pClef->GetMeasures(CClefChunk::END_MEASURES), all);
}

TEST_F(ClefContextTest, ANewMeasureTakesOverKeyAndClefOfThePreviousOne)
{
    // At 0x2000 the clef is in force at the end of m0 but not at its start, so the new measure has
    // to take the end clef of the one before it.
    CClefChunk* pClef = InsertClefDirectly(m0, 0x2000, 1);
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(m0, 2);
    // This removes m1, so the fixture's pointer to it must not be used in the rest of the test.
    grid.System(1)->TakeMeasureAt(0);
    auto* pNew = new CMeasure(500);
    // The staff is not chained afterwards, so key and clef have to come from attaching alone.
    pNew->Attach(grid.System(1), staff);
    EXPECT_EQ(pNew->GetKeySignature(), pKey);
    // Kept in system order.
    EXPECT_EQ(pKey->GetMeasures(), (std::vector<CMeasure*>{m0, pNew, m2}));
    EXPECT_EQ(pNew->GetStartClef(), pClef);
    EXPECT_EQ(pNew->GetEndClef(), pClef);
}

} // namespace
} // namespace tv
