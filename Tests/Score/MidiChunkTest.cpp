/*
 * Checks the chunks that carry MIDI data in a score measure: their stored state, their file
 * records, their marks and tools, and their ties to events on the MIDI side. The plain tests build
 * a chunk from a CMidiChunkState and compare what comes back. The fixtures add a document, an undo
 * history and an operation manager, so that an edit between Step and EndStep can be undone as one
 * step. Where a mirrored MIDI part exists, a change on the chunk must reach its event, and for
 * control changes also the other way round. The last fixture locks the bars to the meter to test
 * moves across the bar line.
 */
#include "Score/MidiChunk.h"

#include "../MIDI/MidiGridMirror.h"
#include "../Undo/UndoTestModel.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMetaEvent.h"
#include "Resources/ResourceIds.h"
#include "Score/LongPedalChunk.h"
#include "Score/Measure.h"
#include "Score/PedalChunk.h"
#include "Score/System.h"
#include "Score/ToolFlags.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestGrid;
using undotest::TestDocument;

// Names the fields in the order of the state struct. What nDetail, nValue1 and nValue2 hold
// depends on the kind: for key pressure the key comes first and the pressure second, while a
// system exclusive keeps its status byte in nDetail.
CMidiChunkState State(LONG kind, int nTime, int nVoice, int nDetail, int nValue1, int nValue2,
                      std::vector<BYTE> data = {})
{
    return CMidiChunkState{kind, nTime, nVoice, nDetail, nValue1, nValue2, std::move(data)};
}

std::unique_ptr<CMidiChunk> MakeChunk(const CMidiChunkState& state)
{
    // The detail goes in as the creation parameter, so kinds that depend on it have it from the
    // start, before the rest of the state is applied.
    auto pObject = CScoreObjectFactory::Global().Create(state.kind, 5, state.nDetail);
    auto* pChunk = TagCast<CMidiChunk>(pObject.get());
    if (pChunk == nullptr)
        return nullptr;
    // Ownership is given up only after the cast has succeeded; an object of another type stays
    // with pObject and is destroyed on the early return.
    pObject.release();
    pChunk->ApplyState(nullptr, state);
    return std::unique_ptr<CMidiChunk>(pChunk);
}

TEST(MidiChunk, EveryKindReadsBackWhatItWrote)
{
    // One state or more for each kind, with voice -1 as well as numbered voices, a negative bend,
    // and system exclusive data both empty and filled.
    const CMidiChunkState states[] = {
        State(TAG_CONTROL_CHANGE, 0x3000, -1, 0, 64, 127),
        State(TAG_CHANNEL_PRESSURE, 10, 3, 0, 0, 90),
        State(TAG_KEY_PRESSURE, 20, 1, 0, 61, 33),
        State(TAG_PITCH_BEND, 30, 0, 0, -4000, 0),
        State(TAG_PROGRAM_CHANGE, 40, 2, 0, 200, 0),
        State(TAG_SYSTEM_EXCLUSIVE, 50, -1, 0xF0, 0, 0),
        State(TAG_SYSTEM_EXCLUSIVE, 60, -1, 0xF7, 0, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}),
        State(TAG_META, 70, -1, 1, 0, 0, {'D', 'a', ' ', 'c', 'a', 'p', 'o'}),
    };
    for (const CMidiChunkState& state : states) {
        SCOPED_TRACE(state.kind);
        std::unique_ptr<CMidiChunk> pChunk = MakeChunk(state);
        ASSERT_NE(pChunk, nullptr);
        // The chunk is written and read into a new object, so a field missing on either side shows
        // up as a difference between the two states.
        std::unique_ptr<CMidiChunk> pRead = scoretest::ReadBack(*pChunk);
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->GetState(), state);
        EXPECT_EQ(pRead->GetCreateParam(), state.nDetail);
        EXPECT_EQ(pRead->GetToolId(), 0);
    }
}

TEST(MidiChunk, RecordBodiesHoldTheVoiceAsOneByteAndThePressureBeforeTheKey)
{
    // Measure id and position come first (8 bytes); detail, time, voice follow.
    std::unique_ptr<CMidiChunk> pKey = MakeChunk(State(TAG_KEY_PRESSURE, 1, -1, 0, 0x3D, 0x21));
    const std::vector<BYTE> key = scoretest::RecordBody(*pKey);
    // After the 8 leading bytes come detail and time with four bytes each and the voice with one,
    // 9 in all; pressure and key add four bytes each.
    ASSERT_EQ(key.size(), 8u + 9u + 8u);
    // Byte 16 is the voice, and -1 is stored as 0xFF. Pressure fills bytes 17 to 20 and the key 21
    // to 24, high byte first, so the small test values stand in the last byte of each.
    EXPECT_EQ(key[16], 0xFF);
    EXPECT_EQ(key[20], 0x21);
    EXPECT_EQ(key[24], 0x3D);

    std::unique_ptr<CMidiChunk> pEmpty = MakeChunk(State(TAG_SYSTEM_EXCLUSIVE, 0, -1, 0xF0, 0, 0));
    const std::vector<BYTE> empty = scoretest::RecordBody(*pEmpty);
    // Empty data still writes its two-byte length, here zero, so a reader finds the count in the
    // same place whether or not data follows.
    ASSERT_EQ(empty.size(), 8u + 9u + 2u);
    EXPECT_EQ(empty[17], 0);
    EXPECT_EQ(empty[18], 0);

    std::unique_ptr<CMidiChunk> pProgram = MakeChunk(State(TAG_PROGRAM_CHANGE, 0, 0, 0, 19, 0));
    // A program number takes a single byte, unlike the four-byte values of key pressure.
    EXPECT_EQ(scoretest::RecordBody(*pProgram).size(), 8u + 9u + 1u);
}

TEST(MidiChunk, DataTooLongForItsRecordIsRefusedNotCut)
{
    std::unique_ptr<CMidiChunk> pChunk =
        MakeChunk(State(TAG_SYSTEM_EXCLUSIVE, 0, -1, 0xF0, 0, 0, std::vector<BYTE>(70000, 0x11)));
    CZuzWriter writer{CString()};
    pChunk->WriteRecord(writer, FALSE);
    EXPECT_TRUE(writer.IsFailed());
}

TEST(MidiChunk, ProgramChangesAloneShowAndTakeTheirTool)
{
    const struct {
        int nVoice;
        int nPlacement;
    } cases[] = {{-1, 0x08800C00}, {0, 0x08800C00}, {1, 0x08800C00}, {2, 0x087FFC00}, {3, 0x087FFC00}};
    for (const auto& c : cases) {
        CProgramChangeChunk chunk(1);
        chunk.ApplyState(nullptr, State(TAG_PROGRAM_CHANGE, 0, c.nVoice, 0, 5, 0));
        EXPECT_EQ(chunk.GetMarkPlacement(), c.nPlacement) << c.nVoice;
    }
    CProgramChangeChunk program(1);
    EXPECT_TRUE(program.AcceptsTool(nullptr, TOOL_FLAG_REMOVE, TOOL_PROGRAM_CHANGE, 0));
    // Tool 0 removes a program change just as its own tool does, while another tool such as the
    // trill does not. The properties dialog opens whichever tool is given.
    EXPECT_TRUE(program.AcceptsTool(nullptr, TOOL_FLAG_REMOVE, 0, 0));
    EXPECT_FALSE(program.AcceptsTool(nullptr, TOOL_FLAG_REMOVE, TOOL_TRILL, 0));
    EXPECT_TRUE(program.AcceptsTool(nullptr, TOOL_FLAG_PROPERTIES_DIALOG, TOOL_TRILL, 0));
    CControlEvChunk control(2);
    EXPECT_FALSE(control.AcceptsTool(nullptr, TOOL_FLAG_REMOVE, 0, 0));
    EXPECT_EQ(program.GetToolId(), 0);
}

// One staff over two measures with undo support. The members are declared in the order they depend
// on each other: the document needs the grid, the history needs the document, and the manager
// needs all three.
class MidiChunkEditTest : public testing::Test {
protected:
    void Step() { manager.BeginOperation(IDS_INSERT_MIDI_EVENT); }
    void EndStep() { manager.EndOperation(); }

    TestGrid grid{1, 2};
    CMeasure* first = grid.Measure(0, 0);
    CMeasure* second = grid.Measure(0, 1);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(MidiChunkEditTest, FactoriesInsertWithTheirStateAndUndoTakesThemOut)
{
    Step();
    // The factory takes pressure before key, 40 and then 60, but the state holds the key in
    // nValue1 and the pressure in nValue2.
    CKeyPressureChunk* pKey = CKeyPressureChunk::Create(&manager, first, 50, 96, 1, 40, 60);
    CSysExEvChunk* pSysEx = CSysExEvChunk::Create(&manager, first, 51, 0xF7, 0, {1, 2});
    CMetaEvChunk* pMeta = CMetaEvChunk::CreateText(&manager, first, 52, 5, 12, "la");
    EndStep();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetState(), State(TAG_KEY_PRESSURE, 96, 1, 0, 60, 40));
    ASSERT_NE(pSysEx, nullptr);
    EXPECT_EQ(pSysEx->GetState(), State(TAG_SYSTEM_EXCLUSIVE, 0, -1, 0xF7, 0, 0, {1, 2}));
    ASSERT_NE(pMeta, nullptr);
    EXPECT_EQ(pMeta->GetText(), CString("la"));
    // All three chunks were made within one operation, so a single undo takes them out together
    // and a single redo brings them back.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(first->FindChunkById(50), nullptr);
    ASSERT_EQ(history.Redo(), 1);
    // The redone 'sysx' comes back with its status byte.
    auto* pRedone = TagCast<CSysExEvChunk>(first->FindChunkById(51));
    ASSERT_NE(pRedone, nullptr);
    EXPECT_EQ(pRedone->GetState().nDetail, 0xF7);
    EXPECT_EQ(pRedone->GetState().data, (std::vector<BYTE>{1, 2}));
}

// The chunk's events stand in the MIDI measures of its measure.
TEST_F(MidiChunkEditTest, ChangesReachTheLinkedEventAndUndoBringsBothBack)
{
    CMidi midi;
    midi_test::MirrorGrid(midi, grid, 1, 2);
    CPitchBendChunk* pBend = Place<CPitchBendChunk>(first, 0, 60);
    auto* pEvent =
        static_cast<CMidiPitchBend*>(first->GetMidiMeasure()->AddEvent(std::make_unique<CMidiPitchBend>(61)));
    // Links chunk and event, so that the change of value below and its undo show on both sides.
    pBend->SyncWith(pEvent);
    Step();
    pBend->SetValue(&manager, 2000);
    EndStep();
    EXPECT_EQ(pEvent->GetBend(), 2000);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pBend->GetState().nValue1, 0);
    EXPECT_EQ(pEvent->GetBend(), 0);

    // The same value again records nothing.
    const UINT nSteps = history.GetUndoCount();
    Step();
    // Zero and voice -1 are what the chunk holds already after the undo. Neither call records a
    // change, so closing the operation adds no step to the history.
    pBend->SetValue(&manager, 0);
    pBend->SetVoice(&manager, -1);
    EndStep();
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    // midi is local to the test and is destroyed before the grid in the fixture, so the link is
    // cut while both ends still exist.
    pBend->UnlinkSync();
}

TEST_F(MidiChunkEditTest, AControlChunkAndItsListeningEventFollowEachOther)
{
    CMidi midi;
    midi_test::MirrorGrid(midi, grid, 1, 2);
    // Placed in a measure with a MIDI partner, the chunk makes its event.
    CControlEvChunk* pControl = Place<CControlEvChunk>(first, 0, 70);
    pControl->ApplyState(nullptr, State(TAG_CONTROL_CHANGE, 0, 0, 0, 7, 100));
    CMidiControlEvent* pEvent = pControl->GetFirstListener();
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->GetMeasure(), first->GetMidiMeasure());
    EXPECT_EQ(pEvent->GetValue(), 100);
    // Adding an event that already listens must not enter it twice, or each later change would
    // reach it twice.
    pControl->AddListener(pEvent, 0);
    EXPECT_EQ(pControl->GetListeners().size(), 1u);
    EXPECT_EQ(pEvent->GetControlSource(), pControl);
    EXPECT_EQ(pEvent->GetControlIndex(), 0);

    Step();
    pControl->SetEventValue(&manager, 0, 64);
    EndStep();
    EXPECT_EQ(pEvent->GetValue(), 64);

    Step();
    // Here the edit starts at the event. The chunk has to take over the 20, and undo must bring
    // both sides back to 64, not just the one that was edited.
    pEvent->SetControl(&manager, 7, 20);
    EndStep();
    EXPECT_EQ(pControl->GetEventValue(0), 20);
    EXPECT_EQ(pEvent->GetValue(), 20);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pControl->GetEventValue(0), 64);
    EXPECT_EQ(pEvent->GetValue(), 64);

    // A destroyed event leaves the list.
    first->GetMidiMeasure()->RemoveEvent(pEvent, TRUE);
    EXPECT_EQ(pControl->GetFirstListener(), nullptr);
}

TEST_F(MidiChunkEditTest, ACopyPastTheMeasureEndLandsInTheNextMeasureAndNothingPastTheLast)
{
    CProgramChangeChunk* pProgram = Place<CProgramChangeChunk>(first, 1000, 80);
    pProgram->ApplyState(nullptr, State(TAG_PROGRAM_CHANGE, 0, 2, 0, 33, 0));
    CMetaEvChunk* pName = Place<CMetaEvChunk>(first, 0, 81, CMetaEvChunk::TYPE_TRACK_NAME);
    Step();
    // Position 1000 moved by 40000 gives 41000. A measure spans 0x8000 = 32768, so the copy lands
    // at 41000 - 32768 = 8232 in the second measure.
    pProgram->CopyToMeasure(first, &manager, nullptr, 0, 40000);
    pName->CopyToMeasure(first, &manager, nullptr, 0, 0);
    // The same offset from the second measure leads past the end of the score, so no copy is made.
    // The track name above is not copied either, even with offset 0.
    pProgram->CopyToMeasure(second, &manager, nullptr, 0, 40000);
    EndStep();

    auto* pCopy = TagCast<CProgramChangeChunk>(second->FindChunkByTag(TAG_PROGRAM_CHANGE));
    ASSERT_NE(pCopy, nullptr);
    // The copy takes its time from its new position and does not keep the 0 of the original.
    EXPECT_EQ(pCopy->GetState().nTime, static_cast<int>(second->PositionToTime(8232)));
    EXPECT_EQ(pCopy->GetState().nValue1, 33);
    EXPECT_EQ(pCopy->GetVoice(), 2);
    EXPECT_EQ(second->FindNextChunkByTag(pCopy, TAG_PROGRAM_CHANGE), nullptr);
    EXPECT_EQ(first->FindNextChunkByTag(pName, TAG_META), nullptr);
}

TEST_F(MidiChunkEditTest, FindNextMidiChunkMatchesTagAndVoice)
{
    auto* pAny = Place<CControlEvChunk>(first, 0x1000, 90);
    auto* pVoice1 = Place<CControlEvChunk>(first, 0x2000, 91);
    pVoice1->ApplyState(nullptr, State(TAG_CONTROL_CHANGE, 0, 1, 0, 64, 0));
    Place<CPitchBendChunk>(first, 0x3000, 92);
    EXPECT_EQ(first->FindNextMidiChunk(nullptr, TAG_CONTROL_CHANGE, -1), pAny);
    // A search for voice 1 steps over the first control chunk, which was left at its initial
    // voice, so a chunk without the sought voice is no match.
    EXPECT_EQ(first->FindNextMidiChunk(nullptr, TAG_CONTROL_CHANGE, 1), pVoice1);
    EXPECT_EQ(first->FindNextMidiChunk(pVoice1, TAG_CONTROL_CHANGE, -1), nullptr);
    EXPECT_EQ(first->FindNextMidiChunk(nullptr, TAG_PITCH_BEND, 2), nullptr);
}

TEST(MidiChunk, AProgramChangeBoxesItsMarkByItsVoice)
{
    // Before the grid: the chunks withdraw their items when they go.
    scoretest::TestDisplayPool pool;
    TestGrid grid{1, 1};
    CMeasure* pMeasure = grid.Measure(0, 0);
    auto* pProgram = Place<CProgramChangeChunk>(pMeasure, 0x4000, 1);
    pProgram->ApplyState(nullptr, State(TAG_PROGRAM_CHANGE, 0, 3, 0, 5, 0));
    std::vector<int> row;
    // 40 is the full width of the box, so it reaches 20 to each side of the anchor. The row list
    // gets one entry for the mark.
    pProgram->LayoutInRow(pool, 100, 40, row);
    ASSERT_EQ(pool.made.size(), 1u);
    // Position 0x4000 is half of 0x8000, so the mark stands in the middle of the measure's layout
    // width, counted from the row's left edge at 100.
    const int x = 100 + pMeasure->GetLayoutLeft() + pMeasure->GetLayoutWidth() / 2;
    EXPECT_EQ(pool.made[0].nLeft, x - 20);
    EXPECT_EQ(pool.made[0].nRight, x + 20);
    EXPECT_EQ(pool.made[0].nAnchorX, x);
    EXPECT_EQ(pool.made[0].nTop, CProgramChangeChunk::PLACEMENT_LOWER_VOICES + 0x100);
    EXPECT_EQ(pool.made[0].nBottom, CProgramChangeChunk::PLACEMENT_LOWER_VOICES - 0x100);
    EXPECT_EQ(row.size(), 1u);
    // Other MIDI chunks lay out nothing.
    Place<CPitchBendChunk>(pMeasure, 0x4000, 2)->LayoutInRow(pool, 100, 40, row);
    EXPECT_EQ(pool.made.size(), 1u);
}

// One staff over two systems with a MIDI partner; the bars are locked to
// the meter, so that the second starts where the first ends.
class MidiChunkTimeTest : public testing::Test {
protected:
    MidiChunkTimeTest()
    {
        for (int k = 0; k < 2; ++k)
            grid.System(k)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
        // Start ticks depend on the bar lengths, so they are computed again only after both
        // systems have been locked.
        part->GetFirstSystem()->RecomputeStartTicks();
    }

    void Step() { manager.BeginOperation(IDS_INSERT_MIDI_EVENT); }
    void EndStep() { manager.EndOperation(); }

    // Declared before the grid, so the MIDI side outlives the score chunks that are linked to its
    // events, and these tests need no unlinking at the end.
    CMidi midi;
    TestGrid grid{1, 2};
    // Needs both midi and grid, and secondBar below is looked up in the part, so this order of
    // declaration must be kept.
    CMidiPart* part = midi_test::MirrorGrid(midi, grid, 1, 2);
    CMeasure* first = grid.Measure(0, 0);
    CMeasure* second = grid.Measure(0, 1);
    CMidiSystem* secondBar = part->GetBarByIndex(1);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(MidiChunkTimeTest, AListeningEventMovesItsChunkAndDeletingItDeletesTheChunk)
{
    // If the second bar started at tick 0 as well, the move below could not show that the chunk
    // changes measure.
    ASSERT_GT(secondBar->GetStartTick(), 0);
    CControlEvChunk* pControl = Place<CControlEvChunk>(first, 0, 70);
    pControl->ApplyState(nullptr, State(TAG_CONTROL_CHANGE, 0, 0, 0, 7, 100));
    CMidiControlEvent* pEvent = pControl->GetFirstListener();
    ASSERT_NE(pEvent, nullptr);

    Step();
    // The event is given an absolute tick. The chunk has to find the bar containing it, move to
    // that bar's measure and keep only the remaining 60 ticks, converted to score units.
    pEvent->SetTime(&manager, secondBar->GetStartTick() + 60);
    EndStep();
    EXPECT_EQ(pControl->GetMeasure(), second);
    EXPECT_EQ(pControl->GetTime(), secondBar->TicksToScoreUnits(60));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pControl->GetMeasure(), first);
    EXPECT_EQ(pControl->GetTime(), 0);

    Step();
    // Deleting the listening event also takes out the chunk that feeds it, and undo restores the
    // chunk with its full state.
    pEvent->Delete(&manager);
    EndStep();
    EXPECT_EQ(first->FindChunkById(70), nullptr);
    EXPECT_EQ(pEvent->GetControlSource(), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    auto* pBack = TagCast<CControlEvChunk>(first->FindChunkById(70));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetState(), State(TAG_CONTROL_CHANGE, 0, 0, 0, 7, 100));
}

TEST_F(MidiChunkTimeTest, SourcesMoveIntoTheMeasureOfTheBarTheirEventMovedTo)
{
    auto* pBend = Place<CPitchBendChunk>(first, 0, 80);
    auto* pPed = Place<CPedalChunk>(first, 0x1000, 81, CPedalBaseChunk::kindPed);
    // The pedal line is made in an operation of its own, so the single undo at the end takes back
    // the moves and leaves the line in place.
    manager.BeginOperation(IDS_INSERT_MIDI_EVENT);
    CLongPedalChunkData* pLine = CreatePedalLine(&manager, CLongPedalChunkData::KIND_MARKED, first, 0x1000, first, 0x2000);
    manager.EndOperation();
    ASSERT_NE(pLine, nullptr);
    const int nTime = static_cast<int>(second->PositionToTime(0x4000));

    Step();
    pBend->MoveToTime(&manager, secondBar, nTime);
    pPed->MoveEventToTime(&manager, secondBar, 0, nTime);
    // Only the last step of the line moves, so the line then reaches from the first measure into
    // the second.
    pLine->GetLastStep()->MoveEventToTime(&manager, secondBar, 0, nTime);
    EndStep();
    EXPECT_EQ(pBend->GetMeasure(), second);
    EXPECT_EQ(pBend->GetTime(), nTime);
    for (const CMeasureChunk* pMoved : {static_cast<CMeasureChunk*>(pPed), static_cast<CMeasureChunk*>(pLine->GetLastStep())}) {
        EXPECT_EQ(pMoved->GetMeasure(), second) << pMoved->GetTag();
        // The pedal chunks are checked by position, the pitch bend by its time: the target time is
        // turned into a position in the measure they arrive in.
        EXPECT_EQ(pMoved->GetPosition(), second->TimeToPosition(static_cast<DWORD>(nTime))) << pMoved->GetTag();
    }
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pBend->GetMeasure(), first);
    EXPECT_EQ(pBend->GetTime(), 0);
    EXPECT_EQ(pPed->GetMeasure(), first);
    EXPECT_EQ(pPed->GetPosition(), 0x1000);
}

TEST_F(MidiChunkTimeTest, SetTimeDirectPlacesTheChunkAndItsEventWithoutUndo)
{
    auto* pBend = Place<CPitchBendChunk>(first, 0, 90);
    CMidiTrackEvent* pEvent = first->GetMidiMeasure()->AddEvent(std::make_unique<CMidiPitchBend>(91));
    pBend->SyncWith(pEvent);
    const int nTime = WHOLE_NOTE_DURATION / 2;
    // No manager is passed, so nothing is recorded. Half a whole note is two quarters, which puts
    // the event 2 * GetDivision() ticks into its bar, for the played and the written offset alike.
    pBend->SetTimeDirect(nTime);
    EXPECT_EQ(pBend->GetTime(), nTime);
    EXPECT_EQ(pBend->GetPosition(), first->TimeToPosition(static_cast<DWORD>(nTime)));
    EXPECT_EQ(pEvent->GetPlayedOffset(), 2 * midi.GetDivision());
    EXPECT_EQ(pEvent->GetWrittenOffset(), 2 * midi.GetDivision());
    EXPECT_EQ(history.GetUndoCount(), 0u);
}

} // namespace
} // namespace tv
