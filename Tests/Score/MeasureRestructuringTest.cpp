/*
 * Exercises the measure operations that restructure a staff: entering notes, rests and tablature
 * notes by time and voice, splitting, merging, deleting, pasting, marking for copy and collecting
 * chunks. The tests share one small grid of staves and systems, a document over it, and a recorder
 * that writes into a history. Edits given a null recorder take effect directly and leave no undo
 * step; edits given the recorder are bracketed by BeginOperation and EndOperation, so that one
 * Undo takes the whole bracket back. Positions inside a measure run from 0 to 0x8000, which makes
 * 0x4000 the middle, and most expected values follow from that scale.
 */
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/SlurChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/VisitingVe.h"
#include "ScoreTestModel.h"
#include "../Undo/UndoTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::RecordingCollector;
using scoretest::TestChunk;
using scoretest::TestSimpleChunk;

// Two staves of three systems; changes are recorded into a history.
class MeasureRestructuringTest : public testing::Test {
protected:
    // System comes first and staff second, the reverse of grid.Measure, so that tests on the top
    // staff can leave the staff out. The result is null once the measure has been deleted, which
    // the deletion test relies on.
    CMeasure* M(int nSystem, int nStaff = 0) const { return grid.Measure(nStaff, nSystem); }

    // What undo must bring back of a staff: per system the measure id,
    // parameters, region, chunks and the key that starts there.
    std::string StaffState(int nStaff) const
    {
        // The state is one string, so a single comparison covers the whole staff and a failure
        // prints both versions. Whether a measure is shown is not part of it; tests that care
        // about that must check IsShown themselves.
        std::string s;
        for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
            const CMeasure* pMeasure = M(k, nStaff);
            // A deleted measure gets a dash of its own, so it can't be confused with a measure
            // that exists but holds no chunks.
            if (pMeasure == nullptr) {
                s += "- ";
                continue;
            }
            s += std::to_string(pMeasure->GetObjectId()) + "(";
            for (int nKind = 0; nKind < CMeasure::paramCount; ++nKind)
                s += std::to_string(pMeasure->GetParam(nKind)) + ",";
            s += std::to_string(pMeasure->GetImageRegion().page) + "," + std::to_string(pMeasure->GetImageRegion().rect.right);
            for (const auto& pChunk : pMeasure->GetChunks())
                s += " " + std::to_string(pChunk->GetObjectId()) + "@" + std::to_string(pChunk->GetPosition());
            // Only a key or clef that starts in this measure is written. One handed on to the next
            // measure therefore changes two entries, and undo has to correct both.
            if (pMeasure->StartsKeySignature())
                s += " key" + std::to_string(pMeasure->GetKeySignature()->GetCount());
            if (pMeasure->GetStartClef() != nullptr)
                s += " clef" + std::to_string(pMeasure->GetStartClef()->GetKind());
            s += ") ";
        }
        return s;
    }

    // The declaration order matters: document takes the grid's address, history the document's,
    // and recorder needs all three. Members are built top to bottom and destroyed in reverse, so
    // nothing outlives what it points to.
    scoretest::TestGrid grid{2, 3};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

TEST_F(MeasureRestructuringTest, DurationBitsGiveValueAndDots)
{
    struct Case {
        int nBits, nValue, nDots;
    };
    // The highest bit picks the value, and each halving adds one: 1024 gives 1, 128 gives 4, 4
    // gives 9. Dots are the bits set directly below it without a gap, so 128 | 64 | 32 has two,
    // while 512 | 128 has none because 256 is missing. With no usable bit, as for 0 and 3, the
    // result is the undotted value 4.
    for (const Case& c : {Case{0, 4, 0}, Case{128, 4, 0}, Case{128 | 64, 4, 1}, Case{128 | 64 | 32, 4, 2},
                          Case{1024, 1, 0}, Case{512 | 128, 2, 0}, Case{4, 9, 0}, Case{3, 4, 0}}) {
        SCOPED_TRACE(c.nBits);
        int nValue = 0;
        int nDots = 0;
        CMeasure::DurationFromBits(c.nBits, nValue, nDots);
        EXPECT_EQ(nValue, c.nValue);
        EXPECT_EQ(nDots, c.nDots);
    }
}

TEST_F(MeasureRestructuringTest, NotesAreEnteredByTimeAndVoice)
{
    // Time is a fraction of the measure, here its start, and the bits 128 | 64 ask for value 4
    // with one dot. The stem is created along with the head.
    CNoteChunk* pFirst = M(0)->InsertNote(nullptr, MakePitchPosition(0x8002), 0.0, 128 | 64, 0);
    ASSERT_NE(pFirst, nullptr);
    auto* pStem = TagCast<CStemChunk>(pFirst->GetStem());
    ASSERT_NE(pStem, nullptr);
    EXPECT_EQ(pStem->GetNoteValue(), 4);
    EXPECT_EQ(pStem->GetDots(), 1);
    EXPECT_EQ(pFirst->GetPitchPosition(), MakePitchPosition(0x8002));
    // The same value at the same time adds a head to that stem.
    CNoteChunk* pSecond = M(0)->InsertNote(nullptr, MakePitchPosition(0x8004), 0.0, 128 | 64, 0);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetStem(), pStem);
    EXPECT_EQ(M(0)->CountVerticalEvents(), 1);
    // Another value in the filled voice is refused; another voice is free.
    EXPECT_EQ(M(0)->InsertNote(nullptr, MakePitchPosition(0x8004), 0.0, 0, 0), nullptr);
    // Voice 1 takes the undotted value that voice 0 refused, and it joins the event already at
    // that time, so the count stays at one.
    EXPECT_NE(M(0)->InsertNote(nullptr, MakePitchPosition(0x8004), 0.0, 0, 1), nullptr);
    EXPECT_EQ(M(0)->CountVerticalEvents(), 1);

    recorder.BeginOperation(44100);
    CNoteChunk* pQuarter = M(1)->InsertNote(&recorder, MakePitchPosition(0x8000), 0.5, 0, 0);
    recorder.EndOperation();
    ASSERT_NE(pQuarter, nullptr);
    EXPECT_EQ(TagCast<CStemChunk>(pQuarter->GetStem())->GetNoteValue(), 4);
    // Time 0.5 of an empty measure becomes position 0.5 * 0x8000 = 0x4000.
    EXPECT_EQ(M(1)->FindNextVerticalEvent(nullptr)->GetPosition(), 0x4000);
    ASSERT_EQ(history.Undo(), 1);
    // Undo removes the event that was created for the note as well, not just the head.
    EXPECT_EQ(M(1)->CountVerticalEvents(), 0);
}

TEST_F(MeasureRestructuringTest, RestsTakeFreeVoicesOnly)
{
    CDurationChunk* pRest = M(0)->InsertCentredWholeRest(nullptr);
    ASSERT_NE(pRest, nullptr);
    EXPECT_EQ(pRest->GetNoteValue(), 2);
    // The rest is drawn in the middle although it sounds from the start, so position and time
    // disagree for this event. The next two insertions at time 0.0 depend on the time.
    EXPECT_EQ(M(0)->FindNextVerticalEvent(nullptr)->GetPosition(), 0x4000);
    // The event's time comes from its voices: the rest starts the measure.
    EXPECT_EQ(M(0)->InsertRest(nullptr, 0.0, 128, 0), nullptr);
    // The free voice joins the centred rest's event instead of opening a second one at position 0.
    EXPECT_NE(M(0)->InsertRest(nullptr, 0.0, 128, 1), nullptr);
    EXPECT_EQ(M(0)->CountVerticalEvents(), 1);
}

TEST_F(MeasureRestructuringTest, SplittingAtTheMiddleSpreadsBothHalves)
{
    TestChunk* pLeft = Place<TestChunk>(M(0), 0x2000, 1);
    TestChunk* pRight = Place<TestChunk>(M(0), 0x6000, 2);
    M(0)->SetImageRegionRecorded(nullptr, tagImageRegion(3, RECT{0, 10, 1000, 90}));
    // The layout box runs from 1000 to 9000: 5000 is its middle.
    recorder.BeginOperation(44100);
    M(0)->SplitInto(5000, M(1), &recorder);
    recorder.EndOperation();
    EXPECT_EQ(pLeft->GetMeasure(), M(0));
    // Each half is stretched to a full measure, which doubles distances from its own left edge:
    // 0x2000 becomes 0x4000 on the left, and on the right (0x6000 - 0x4000) * 2 is 0x4000 too.
    EXPECT_EQ(pLeft->GetPosition(), 0x4000);
    EXPECT_EQ(pRight->GetMeasure(), M(1));
    EXPECT_EQ(pRight->GetPosition(), 0x4000);
    // The image region is cut in the same proportion as the layout box: half of 0 to 1000 is 500,
    // and both parts keep page 3.
    EXPECT_EQ(M(0)->GetImageRegion().rect.right, 500);
    EXPECT_EQ(M(1)->GetImageRegion().rect.left, 500);
    EXPECT_EQ(M(1)->GetImageRegion().page, 3);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pLeft->GetPosition(), 0x2000);
    // Looking the chunk up by id in M(0) shows that it returned to this measure as well as to its
    // old position.
    EXPECT_EQ(M(0)->FindChunkById(2)->GetPosition(), 0x6000);

    // At the very edge the split stays inside the measure.
    M(0)->SplitInto(1000, M(2), nullptr);
    // The undo has put both chunks back in M(0), so a cut at its left edge sends the two of them
    // to M(2) and leaves nothing behind.
    EXPECT_EQ(M(0)->GetChunks().size(), 0u);
    EXPECT_EQ(M(2)->GetChunks().size(), 2u);
}

TEST_F(MeasureRestructuringTest, MergingSqueezesBothMeasuresIntoTheirShares)
{
    TestChunk* pOwn = Place<TestChunk>(M(0), 0x8000, 1);
    TestChunk* pOther = Place<TestChunk>(M(1), 0, 2);
    M(0)->MergeWith(M(1), nullptr, FALSE);
    // The measures are equally wide, so each gets half of the merged one. The end of the first,
    // 0x8000, shrinks to 0x4000, and the start of the second, 0, moves to 0x4000: both chunks meet
    // at the seam.
    EXPECT_EQ(pOwn->GetPosition(), 0x4000);
    EXPECT_EQ(pOther->GetMeasure(), M(0));
    EXPECT_EQ(pOther->GetPosition(), 0x4000);
    EXPECT_TRUE(M(1)->GetChunks().empty());
}

TEST_F(MeasureRestructuringTest, DeletingAMeasureHandsItsKeyAndClefOnAndIsUndone)
{
    // M(1) is given something for each part of StaffState, plus the shown flag, so that an undo
    // which forgets one of them is noticed. This setup uses null recorders and thus stays in place
    // when the deletion is undone.
    CClefChunk* pTreble = InsertClefDirectly(M(0), 0, 5);
    ASSERT_NE(pTreble, nullptr);
    CClefChunk* pBass = InsertClefDirectly(M(1), 0x4000, 6);
    pBass->ChangeType(nullptr, CClefChunk::kindBass);
    InsertKeySignatureDirectly(M(1), 7)->Set(3, CKeySignatureChunk::KIND_FLATS, FALSE);
    Place<TestChunk>(M(1), 0x1000, 8);
    M(1)->SetLayoutLengths(nullptr, 10, 20, 30);
    M(1)->SetStaffLines(1);
    M(1)->SetParamRecorded(nullptr, CMeasure::paramHiddenLineMask, 4);
    M(1)->SetImageRegionRecorded(nullptr, tagImageRegion(2, RECT{0, 0, 77, 50}));
    M(1)->SetShown(nullptr, TRUE);
    const std::string strBefore = StaffState(0);

    recorder.BeginOperation(44100);
    M(1)->DeleteMeasure(&recorder);
    recorder.EndOperation();
    EXPECT_EQ(M(1), nullptr);
    ASSERT_TRUE(M(2)->StartsKeySignature());
    EXPECT_EQ(M(2)->GetKeySignature()->GetCount(), 3);
    // The bass clef stood in the middle of the deleted measure, at 0x4000, yet was in force at its
    // end. M(2) has to start with it, or its notes would be read in the treble clef from M(0).
    ASSERT_NE(M(2)->GetStartClef(), nullptr);
    EXPECT_EQ(M(2)->GetStartClef()->GetKind(), CClefChunk::kindBass);
    EXPECT_EQ(M(2)->GetStartClef()->GetMeasure(), M(2));

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(StaffState(0), strBefore);
    // Checked separately because StaffState leaves the shown flag out.
    EXPECT_TRUE(M(1)->IsShown());
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(M(1), nullptr);

    // Directly, the measure goes at once.
    InsertKeySignatureDirectly(M(1, 1), 9)->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    M(1, 1)->DeleteMeasure(nullptr);
    EXPECT_EQ(M(1, 1), nullptr);
    ASSERT_TRUE(M(2, 1)->StartsKeySignature());
    EXPECT_EQ(M(2, 1)->GetKeySignature()->GetCount(), 2);
}

TEST_F(MeasureRestructuringTest, APastePastTheMeasureEndStartsInTheNextMeasure)
{
    CMeasure* pSource = M(0, 1);
    // The source lies on the lower staff and the target on the upper one, so the paste also has to
    // map one staff to the other.
    Place<TestSimpleChunk>(pSource, 0x1000, 1, TAG_BREATH);
    pSource->SetShown(nullptr, TRUE);
    pSource->SetLayoutLengths(nullptr, 11, 22, 33);
    CPasteAssociationsMap map;
    CPasteOptions options;
    options.bAtBarline = 1;
    recorder.BeginOperation(44093);
    pSource->PasteInto(M(0), &recorder, &map, &options, 0x8000 + 0x1000);
    recorder.EndOperation();
    EXPECT_TRUE(M(0)->GetChunks().empty());
    ASSERT_EQ(M(1)->GetChunks().size(), 1u);
    EXPECT_EQ(M(1)->GetChunks().front()->GetTag(), TAG_BREATH);
    // The paste offset exceeds the measure by 0x1000. That remainder is carried into M(1) and
    // added to the chunk's own 0x1000, giving 0x2000.
    EXPECT_EQ(M(1)->GetChunks().front()->GetPosition(), 0x2000);
    EXPECT_TRUE(M(1)->IsShown());
    // Layout comes along only with start items.
    EXPECT_EQ(M(1)->GetParam(CMeasure::paramLayoutLength0), 2286);
    EXPECT_EQ(map.Find(grid.Staff(1)->GetObjectId()), grid.Staff(0));
    // The map answers by source position, because one source measure can spread over two targets.
    // Position 0 lands at 0x1000 in M(1), whereas 0x7000 + 0x1000 reaches the end, 0x8000, and so
    // belongs to M(2).
    EXPECT_EQ(map.FindMeasure(pSource->GetObjectId(), 0), M(1));
    EXPECT_EQ(map.FindMeasure(pSource->GetObjectId(), 0x7000), M(2));

    // Past the staff's end nothing is pasted.
    pSource->PasteInto(M(2), &recorder, &map, &options, 0x8000);
    // An offset of 0x8000 asks for the measure after M(2), and the grid has only three systems.
    EXPECT_TRUE(M(2)->GetChunks().empty());

    // Whole staves bring the layout.
    options.bWholeStaff = 1;
    recorder.BeginOperation(44093);
    pSource->PasteInto(M(2), &recorder, &map, &options, 0);
    recorder.EndOperation();
    EXPECT_EQ(M(2)->GetParam(CMeasure::paramLayoutLength2), 33);
}

TEST_F(MeasureRestructuringTest, TabNotesAreEnteredOnTablatureChordsByTimeAndVoice)
{
    CTabulatureNoteChunk* pFirst = M(0)->InsertTabNote(nullptr, 2, 0.0, 128 | 64, 0);
    ASSERT_NE(pFirst, nullptr);
    auto* pChord = TagCast<CTabulatureStemChunk>(pFirst->GetStem());
    ASSERT_NE(pChord, nullptr);
    EXPECT_EQ(pChord->GetNoteValue(), 4);
    EXPECT_EQ(pChord->GetDots(), 1);
    EXPECT_EQ(pFirst->GetString(), 2);
    CTabulatureNoteChunk* pSecond = M(0)->InsertTabNote(nullptr, 4, 0.0, 128 | 64, 0);
    ASSERT_NE(pSecond, nullptr);
    // Equal time, voice and duration put the second string on the same chord, as with staff notes
    // on a stem.
    EXPECT_EQ(pSecond->GetStem(), pChord);
    EXPECT_EQ(pChord->GetHeadCount(), 2);
    // Another value, or a staff note, in the filled voice is refused.
    EXPECT_EQ(M(0)->InsertTabNote(nullptr, 1, 0.0, 0, 0), nullptr);
    // The duration matches here, so it is the kind of chord that makes the voice refuse the staff
    // note.
    EXPECT_EQ(M(0)->InsertNote(nullptr, MakePitchPosition(0x8004), 0.0, 128 | 64, 0), nullptr);
    EXPECT_EQ(M(0)->CountVerticalEvents(), 1);

    recorder.BeginOperation(44100);
    ASSERT_NE(M(1)->InsertTabNote(&recorder, 0, 0.5, 0, 1), nullptr);
    recorder.EndOperation();
    EXPECT_EQ(M(1)->FindNextVerticalEvent(nullptr)->GetPosition(), 0x4000);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(M(1)->CountVerticalEvents(), 0);
}

TEST_F(MeasureRestructuringTest, MarkingVoicesForCopyAsksVoicedSpannerMarkersByTheFlags)
{
    // Both events carry voices 0 and 1, so marking one voice can be told apart from marking the
    // whole event.
    CVerticalEventChunk* pFirst = scoretest::PlaceEvent(M(0), 0x1000, 1, {scoretest::QUARTER, scoretest::QUARTER});
    CVerticalEventChunk* pLast = scoretest::PlaceEvent(M(0), 0x5000, 2, {scoretest::QUARTER, scoretest::QUARTER});
    for (CVerticalEventChunk* pEvent : {pFirst, pLast}) {
        scoretest::AddHead(pEvent, 0, pEvent->GetObjectId() * 100, STAFF_STEP_BOTTOM_LINE + 4);
        scoretest::AddHead(pEvent, 1, pEvent->GetObjectId() * 100 + 1, STAFF_STEP_BOTTOM_LINE);
    }
    recorder.BeginOperation(44100);
    CSlurChunkData* pSlur = CreateSlur(&recorder, M(0), 0x1000, M(0), 0x5000);
    recorder.EndOperation();
    ASSERT_NE(pSlur, nullptr);
    // The slur now belongs to voice 1, so a copy of voice 0 must leave its markers alone, as the
    // second case expects.
    pSlur->ChangeVoice(nullptr, 1);
    TestChunk* pText = Place<TestChunk>(M(0), 0x3000, 77, TAG_TEXT);

    constexpr int ALL = CMeasure::MARK_VOICES | CMeasure::MARK_TUPLETS | CMeasure::MARK_LINES;
    struct Case {
        int nVoice;
        int nFlags;  // -1, -2: MarkVoicesForCopy without (with) skipping spanners
        BOOL bVoice0, bVoice1, bMarkers;
    };
    // Without skipping, the plain call acts like all flags together. MARK_VOICES alone leaves the
    // slur out, while MARK_LINES or MARK_TUPLETS alone marks the slur's ends but no voices.
    const Case cases[] = {
        {1, -1, FALSE, TRUE, TRUE},         {0, -1, TRUE, FALSE, FALSE},
        {1, -2, FALSE, TRUE, FALSE},        {1, ALL, FALSE, TRUE, TRUE},
        {1, CMeasure::MARK_VOICES, FALSE, TRUE, FALSE},
        {1, CMeasure::MARK_LINES, FALSE, FALSE, TRUE},
        {1, CMeasure::MARK_TUPLETS, FALSE, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nVoice << " " << c.nFlags);
        // Marks from the previous case are removed first. Otherwise the MARK_LINES case would
        // still find voice 1 marked by the MARK_VOICES case before it.
        for (CVerticalEventChunk* pEvent : {pFirst, pLast})
            pEvent->CopyMarkVoices(nullptr, 0, TRUE);
        pSlur->GetBeginMarker()->SetCopyMark(FALSE);
        pSlur->GetEndMarker()->SetCopyMark(FALSE);
        pText->SetCopyMark(FALSE);
        if (c.nFlags < 0)
            M(0)->MarkVoicesForCopy(&c.nVoice, 1, TRUE, c.nFlags == -2);
        else
            M(0)->MarkVoicesForCopyEx(&c.nVoice, 1, TRUE, c.nFlags);
        EXPECT_EQ(pFirst->GetVoiceChunk(0)->IsCopyMarked(), c.bVoice0);
        EXPECT_EQ(pLast->GetVoiceChunk(1)->IsCopyMarked(), c.bVoice1);
        EXPECT_EQ(pSlur->GetBeginMarker()->IsCopyMarked(), c.bMarkers);
        EXPECT_EQ(pSlur->GetEndMarker()->IsCopyMarked(), c.bMarkers);
        // The text has no voice to be filtered by, so it is marked in every case, whatever the
        // voice or flags.
        EXPECT_TRUE(pText->IsCopyMarked());
    }
}

TEST_F(MeasureRestructuringTest, ACopyCollectsTheVoicesOfEventsAndAWholeMeasureItself)
{
    scoretest::TestTimeSignature meter(9, 3, 4);
    grid.System(0)->AttachTimeSignaturePointer(&meter);
    CMeasure* pMeasure = M(0);
    TestChunk* pText = Place<TestChunk>(pMeasure, 0x1000, 900);
    // Voices 0 and 2 are filled and voice 1 is left empty, so the event should yield two chunks.
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, 0x2000, 5, {QUARTER, 0, -QUARTER});
    TestChunk* pLater = Place<TestChunk>(pMeasure, 0x3000, 901);
    // A stand-in of the staff below's event is no chunk of this measure's.
    ASSERT_NE(PlaceEvent(M(0, 1), 0x2800, 6, {QUARTER})->GetVisitingEvent(PITCH_SELECTOR_ABOVE), nullptr);
    CDurationChunk* pStem = pEvent->GetVoiceChunk(0);
    CDurationChunk* pRest = pEvent->GetVoiceChunk(2);

    RecordingCollector all;
    pMeasure->CollectAll(all);
    // The system's meter comes first, then the chunks by position. The event is replaced by its
    // voices in voice order and does not appear itself. The visiting event at 0x2800 would show up
    // between pRest and pLater if it were collected.
    EXPECT_EQ(all.chunks, (std::vector<CChunk*>{&meter, pText, pStem, pRest, pLater}));
    EXPECT_EQ(all.measures, std::vector<CMeasure*>{pMeasure});

    // Only what is selected, and not the measure.
    pRest->Select();
    pLater->Select();
    RecordingCollector some;
    grid.System(0)->CollectSelection(some);
    EXPECT_EQ(some.chunks, (std::vector<CChunk*>{pRest, pLater}));
    EXPECT_TRUE(some.measures.empty());
    meter.Select();
    pMeasure->SelectMeasure();
    RecordingCollector whole;
    pMeasure->CollectSelection(whole);
    // With the measure itself selected, collecting the selection must match CollectAll, including
    // the entry for the measure.
    EXPECT_EQ(whole.chunks, all.chunks);
    EXPECT_EQ(whole.measures, all.measures);
    // The meter is local to this test while the grid lives on until the fixture is destroyed, so
    // the system must let go of the pointer before the body ends.
    grid.System(0)->AttachTimeSignaturePointer(nullptr);
}

} // namespace
} // namespace tv
