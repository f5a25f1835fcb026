/*
 * Tests the tempo lines that run from a begin marker to an end marker on a staff: their settings
 * by kind, their record format, the events they hold, the MIDI notes they play, the movement of
 * their markers and undo. The tests place events on a small grid, lay a line over them and then
 * change events, heads or markers to see that the line follows. Changes that Undo must take back
 * go through the fixture's manager; others pass nullptr where a manager is asked for. Positions
 * start anew in each measure, so a place is a measure and a position together.
 */
#include "Score/AccelerandoChunk.h"
#include "MidiShadow.h"

#include "../Undo/UndoTestModel.h"
#include "MIDI/MidiAccelerando.h"
#include "MIDI/ScoreToMidi.h"
#include "Resources/ResourceIds.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

class AccelerandoTest : public testing::Test {
protected:
    // The line begins in the first measure and ends there too unless nEndMeasure says otherwise.
    // Its views are rebuilt at once because a test reads the tool id from the first view.
    CAccelerandoChunkData* Line(int nKind, int nBegin, int nEnd, int nEndMeasure = 0)
    {
        CAccelerandoChunkData* pLine = CAccelerandoChunkData::Create(nullptr, grid.Measure(0, 0), nBegin,
                                                                     grid.Measure(0, nEndMeasure), nEnd, nKind);
        pLine->RebuildViews();
        return pLine;
    }

    // The order matters: each later member takes the address of earlier ones, and members are
    // built in this order and destroyed in reverse.
    TestGrid grid{1, 3};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(AccelerandoTest, EachKindStartsFromItsSettingsAndOthersAreAnAccelerando)
{
    struct Case {
        int nKind, nExpectedKind, nBegin, nEnd, nToolId;
        const char* pszWord;
    };
    // The second number is the kind expected back: 7 comes back as 3, with the values, tool and
    // word of kind 3.
    const Case cases[] = {
        {3, 3, 100, 150, TOOL_ACCELERANDO, "accel."},
        {4, 4, 100, 35, TOOL_DECELERANDO, "decel."},
        {9, 9, 100, 50, TOOL_RITENUTO, "rit."},
        {7, 3, 100, 150, TOOL_ACCELERANDO, "accel."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nKind);
        CAccelerandoChunkData* pLine = Line(c.nKind, 0x1000, 0x2000);
        EXPECT_EQ(pLine->GetCreateParam(), c.nExpectedKind);
        EXPECT_EQ(pLine->GetBeginValue(), c.nBegin);
        EXPECT_EQ(pLine->GetEndValue(), c.nEnd);
        EXPECT_EQ(pLine->GetBasePitch(), CTempoChunkData::DEFAULT_BASE_PITCH);
        ASSERT_NE(pLine->GetFirstView(), nullptr);
        EXPECT_EQ(pLine->GetFirstView()->GetToolId(), c.nToolId);
        EXPECT_STREQ(CAccelerandoChunkData::GetWord(pLine->GetCreateParam()), c.pszWord);
    }
    // The kind is replaced when the line is created; GetWord itself gives an empty word for 7.
    EXPECT_STREQ(CAccelerandoChunkData::GetWord(7), "");
}

TEST_F(AccelerandoTest, ARecordBeforeVersion577HasNoTextAndIsWrittenBackWithAnEmptyOne)
{
    CAccelerandoChunkData line(5, 9);
    COpLongChunkBasePitchEx::Change(nullptr, &line, 0x08800F00);
    COpAccelBeginEndValues::Change(nullptr, &line, {90, 40});
    CZuzWriter writer{CString()};
    line.WriteRecord(writer);
    const std::vector<BYTE> body(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
    // Shared part 13, base pitch 4, kind, begin and end 2 each, an empty
    // text (encoding and length).
    ASSERT_EQ(body.size(), 13u + 4 + 2 + 2 + 2 + 3);
    // Without the three text bytes the body has 23 bytes instead of 26. Read as version 576 it
    // must be complete; a reader that wanted the text would look past its end.
    const std::vector<BYTE> old(body.begin(), body.end() - 3);
    std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CAccelerandoChunkData::TAG, 5, old, 576);
    auto* pOld = TagCast<CAccelerandoChunkData>(pRead.get());
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->GetCreateParam(), 9);
    EXPECT_EQ(pOld->GetBasePitch(), 0x08800F00);
    EXPECT_EQ(pOld->GetBeginEndValues(), (tagBeginEndValues{90, 40}));
    EXPECT_EQ(pOld->GetUncommonName(), CString());
    CZuzWriter again{CString()};
    pOld->WriteRecord(again);
    // Only the bodies are compared, without the record frames. The old record is written back with
    // all 26 bytes, the empty text included.
    EXPECT_EQ(std::vector<BYTE>(again.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, again.GetBuffer() + again.GetPosition()),
              body);
}

TEST_F(AccelerandoTest, TheLineHoldsTheEventsFromItsBeginMarkerToItsEnd)
{
    CVerticalEventChunk* pBefore = PlaceEvent(grid.Measure(0, 0), 0x0800, 1, {QUARTER});
    CVerticalEventChunk* pFirst = PlaceEvent(grid.Measure(0, 0), 0x2000, 2, {QUARTER});
    CVerticalEventChunk* pSecond = PlaceEvent(grid.Measure(0, 1), 0x2000, 3, {-QUARTER});
    CVerticalEventChunk* pAfter = PlaceEvent(grid.Measure(0, 1), 0x6000, 4, {QUARTER});
    // The line runs from 0x1000 in the first measure to 0x5000 in the second, so 0x0800 lies
    // before it and 0x6000 after it. pSecond belongs to it although its duration is negative.
    CAccelerandoChunkData* pLine = Line(3, 0x1000, 0x5000, 1);
    EXPECT_EQ(pLine->GetEvents(), (std::vector<CVerticalEventChunk*>{pFirst, pSecond}));
    EXPECT_EQ(pFirst->GetTempoLines(), std::vector<CTempoChunkData*>{pLine});
    EXPECT_TRUE(pBefore->GetTempoLines().empty());
    EXPECT_EQ(pLine->GetFirstEvent(), pFirst);
    EXPECT_EQ(pLine->GetLastEvent(), pSecond);
    // Without MIDI bars there are no ticks.
    EXPECT_EQ(pLine->GetStartTick(), 0);

    // Without an end marker the line runs to the staff's end.
    pLine->GetEndMarker()->RemoveFromMeasure(pLine->GetEndMarker()->GetMeasure(), TRUE, nullptr);
    pLine->RelinkEvents();
    EXPECT_EQ(pLine->GetLastEvent(), pAfter);
    // An event that goes leaves the line.
    pAfter->RemoveFromMeasure(grid.Measure(0, 1), TRUE, nullptr);
    // RelinkEvents is not called again, so the removal itself has to take the event out of the
    // line.
    EXPECT_EQ(pLine->GetLastEvent(), pSecond);
    // Events and lines refer to each other, so deleting the line must clear the events' side too,
    // or they would keep a pointer to a line that is gone.
    DeleteLongChunkDirectly(pLine);
    EXPECT_TRUE(pFirst->GetTempoLines().empty());
}

// The line plays the MIDI notes of its events' heads: a head or a stem
// that leaves an event leaves the line, so the line never holds the note
// of a head that is gone.
TEST_F(AccelerandoTest, TheLinePlaysOnlyTheHeadsItsEventsHold)
{
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x2000, 1, {QUARTER});
    const CNoteChunk* pLow = scoretest::AddHead(pEvent, 0, 11, STAFF_STEP_BOTTOM_LINE + 2);
    CNoteChunk* pHigh = scoretest::AddHead(pEvent, 0, 12, STAFF_STEP_BOTTOM_LINE + 4);
    scoretest::MidiShadow midi(grid, 1, 3);
    midi.LinkHeads();
    const CAccelerandoChunkData* pLine = Line(3, 0x1000, 0x5000);
    // Asks the MIDI partner anew on each call, so each check sees the notes held at that moment.
    const auto notes = [pLine] { return scoretest::HeldHeads(*pLine->GetMidiPartner()); };
    ASSERT_EQ(notes().size(), 2u);
    pHigh->DeleteDirect();
    EXPECT_EQ(notes(), std::vector<const CNoteBaseChunk*>{pLow});
    auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    ASSERT_NE(pStem, nullptr);
    // A new head joins with the MIDI note the conversion gives it; while
    // the conversion waits it has none and plays nothing.
    DisableScoreMidiSync();
    pStem->CreateHead(13);
    EXPECT_EQ(notes(), std::vector<const CNoteBaseChunk*>{pLow});
    // Only a non-fatal check stands between the two sync calls, so a failure there cannot leave
    // the sync off for later tests.
    EnableScoreMidiSync();
    const CNoteChunk* pNew = pStem->CreateHead(14);
    ASSERT_NE(pNew->GetMidiNote(), nullptr);
    // The head made while the sync was off is still absent: turning the sync on again does not add
    // it.
    EXPECT_EQ(notes(), (std::vector<const CNoteBaseChunk*>{pNew, pLow}));
    pStem->DetachFromVerticalEvent(TRUE);
    EXPECT_TRUE(notes().empty());
}

TEST_F(AccelerandoTest, TheMarkersFollowTheFirstAndLastEventsOfTheLine)
{
    CVerticalEventChunk* pFirst = PlaceEvent(grid.Measure(0, 0), 0x2000, 1, {QUARTER});
    PlaceEvent(grid.Measure(0, 0), 0x4000, 2, {QUARTER});
    CVerticalEventChunk* pLast = PlaceEvent(grid.Measure(0, 0), 0x5000, 3, {QUARTER});
    CAccelerandoChunkData* pLine = Line(3, 0x1FFF, 0x5001);
    ASSERT_EQ(pLine->GetEvents().size(), 3u);
    manager.BeginOperation(44100);
    // The begin marker stays one unit left of the first event, 0x1FFF to 0x2FFF, and the end
    // marker one unit right of the last, 0x5001 to 0x6001.
    pFirst->MoveTo(&manager, 0x3000);
    pLast->MoveTo(&manager, 0x6000);
    manager.EndOperation();
    EXPECT_EQ(pLine->GetBeginMarker()->GetPosition(), 0x2FFF);
    EXPECT_EQ(pLine->GetEndMarker()->GetPosition(), 0x6001);
    // Both moves lie in one operation, so a single Undo takes back the events and the markers
    // together.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pLine->GetBeginMarker()->GetPosition(), 0x1FFF);
    EXPECT_EQ(pLine->GetEndMarker()->GetPosition(), 0x5001);

    // A line over one event keeps a begin marker left of it, and a marker
    // in another measure stays unless any measure may be left.
    CAccelerandoChunkData* pShort = Line(3, 0x4800, 0x5800);
    // The undo has put pLast back at 0x5000, which makes it the one event between 0x4800 and
    // 0x5800.
    ASSERT_EQ(pShort->GetEvents(), std::vector<CVerticalEventChunk*>{pLast});
    pLast->MoveSpannerBeginsWith(nullptr, 0x4FFF, FALSE, FALSE);
    EXPECT_EQ(pShort->GetBeginMarker()->GetPosition(), 0x4800);
    pShort->GetEndMarker()->ChangeMeasure(nullptr, grid.Measure(0, 1));
    pLast->MoveSpannerEndsWith(nullptr, 0x5001, FALSE, FALSE);
    EXPECT_EQ(pShort->GetEndMarker()->GetMeasure(), grid.Measure(0, 1));
    // The third argument decides whether the marker may leave its measure: with FALSE it stayed in
    // the second one, with TRUE it comes back to the event's measure at 0x5001.
    pLast->MoveSpannerEndsWith(nullptr, 0x5001, TRUE, FALSE);
    EXPECT_EQ(pShort->GetEndMarker()->GetMeasure(), grid.Measure(0, 0));
    EXPECT_EQ(pShort->GetEndMarker()->GetPosition(), 0x5001);
}

TEST_F(AccelerandoTest, UndoingADeletionRestoresValuesAndText)
{
    CAccelerandoChunkData* pRit = Line(9, 0x1000, 0x3000);
    EXPECT_TRUE(pRit->Delete(&manager, 0));
    // A line of kind 9 shares the operation name of a decelerando.
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_DECELERANDO);

    CAccelerandoChunkData* pAccel = Line(3, 0x1000, 0x3000, 2);
    // These values differ from the 100 and 150 that kind 3 starts with, so a line merely created
    // anew by the undo would fail the checks below.
    COpAccelBeginEndValues::Change(nullptr, pAccel, {90, 140});
    COpLongChunkUncommonName::Change(nullptr, pAccel, "poco accel.");
    COpLongChunkBasePitchEx::Change(nullptr, pAccel, 0x08801400);
    // The id is kept because the test finds the restored line by it and does not use pAccel after
    // the deletion.
    const int nId = pAccel->GetObjectId();
    EXPECT_TRUE(pAccel->Delete(&manager, 0));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_ACCELERANDO);
    EXPECT_EQ(grid.Staff(0)->FindSpannerById(nId), nullptr);
    // Takes back the latest deletion only; the line of kind 9 stays deleted.
    ASSERT_EQ(history.Undo(), 1);
    const auto* pBack = TagCast<CAccelerandoChunkData>(grid.Staff(0)->FindSpannerById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetBeginEndValues(), (tagBeginEndValues{90, 140}));
    EXPECT_EQ(pBack->GetUncommonName(), CString("poco accel."));
    EXPECT_EQ(pBack->GetBasePitch(), 0x08801400);
    ASSERT_NE(pBack->GetEndMarker(), nullptr);
    EXPECT_EQ(pBack->GetEndMarker()->GetMeasure(), grid.Measure(0, 2));

    // The staff changes the lines of one kind, each in a step of its own.
    grid.Staff(0)->SetAccelerandoValues(&manager, 110, 180, 3);
    EXPECT_EQ(pBack->GetBeginEndValues(), (tagBeginEndValues{110, 180}));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_ACCELERANDO_PROPERTIES);
}

} // namespace
} // namespace tv
