/*
 * Checks system exclusive and system common events, from the bytes of a single event to edits in a
 * whole document. The first tests build loose events and look at writing, reading and column
 * texts. The next group puts events on a track of a MIDI-only document, where edits, deletions and
 * copies are recorded for undo and a file is saved. The last one mirrors a score, where an event
 * in a score measure is backed by a score chunk, so that copies, edits and deletions have to reach
 * that chunk too.
 */
#include "../Score/ScoreTestModel.h"
#include "../Undo/UndoTestModel.h"
#include "MidiGridMirror.h"
#include "MidiTestDocument.h"
#include "SmfCheckFiles.h"
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiFileWriter.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiSysExEvent.h"
#include "Resources/ResourceIds.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// Gives the event's bytes as hex digits, beginning at the status byte; the delta time a track puts
// before it is not part of them.
std::string SysExBytes(const CMidiTrackEvent& event)
{
    CMidiByteBuffer buffer;
    EXPECT_TRUE(event.WriteSmf(buffer, 0));
    return midi_test::HexBytes(std::vector<BYTE>(buffer.GetData(), buffer.GetData() + buffer.GetLength()));
}

// The data go in without the F0 status byte, which is added on writing. Id 1 will do for an event
// that stays outside a document; one that is added to a document needs an id from NextObjectId.
std::unique_ptr<CMidiSysExEvent> MakeSysEx(const std::vector<BYTE>& data, int nId = 1)
{
    auto pEvent = std::make_unique<CMidiSysExEvent>(nId);
    pEvent->SetData(data);
    return pEvent;
}

std::unique_ptr<CMidiSysCommon> MakeCommon(int nType, const std::vector<BYTE>& data, int nId = 1)
{
    auto pEvent = std::make_unique<CMidiSysCommon>(nId, nType);
    // SetData of a common message takes the first byte as the type, so the type goes in front
    // although the constructor has it already. Without it, F2 with data 00 10 would become type 00
    // with the single byte 10.
    std::vector<BYTE> stored{static_cast<BYTE>(nType)};
    stored.insert(stored.end(), data.begin(), data.end());
    pEvent->SetData(stored);
    return pEvent;
}

TEST(MidiSysExEventTest, SystemMessagesWriteTheirStatusLengthTypeAndData)
{
    // Long enough to need a length of two bytes: 200 is 1 * 128 + 72, written as 81 48.
    std::vector<BYTE> long200(200, 0x11);
    const struct {
        std::unique_ptr<CMidiSysExEvent> pEvent;
        std::string bytes;
    } cases[] = {
        {MakeSysEx({0x41, 0x10, 0x42, 0x12, 0xF7}), "F00541104212F7"},
        {MakeSysEx(long200), "F08148" + midi_test::HexBytes(long200)},
        {MakeSysEx({}), "F000"},
        // Song position 00 10 behind an escape: the type counts in the length.
        {MakeCommon(0xF2, {0x00, 0x10}), "F703F20010"},
        {MakeCommon(0xF6, {}), "F701F6"},
    };
    for (const auto& c : cases) {
        // Twelve digits are enough to tell the cases apart; the long one has 406.
        SCOPED_TRACE(c.bytes.substr(0, 12));
        EXPECT_EQ(SysExBytes(*c.pEvent), c.bytes);
        // These events consist of one block of bytes and count no channel messages.
        EXPECT_EQ(c.pEvent->GetMessageCount(), 0);
        EXPECT_EQ(static_cast<int>(c.pEvent->GetStatusWord(0)), c.pEvent->GetNumber());
        // A clone writes the same bytes.
        EXPECT_EQ(SysExBytes(*c.pEvent->Clone()), c.bytes);
    }
}

TEST(MidiSysExEventTest, ReadingTakesTheTypeOfACommonMessageAndRefusesHostileLengths)
{
    const BYTE position[] = {0xF2, 0x00, 0x10};
    CMidiByteBuffer buffer(3, position);
    // Made with type 0, so the F2 expected below can only have come from the first of the three
    // bytes read. The other two are the data.
    CMidiSysCommon common(1, 0);
    ASSERT_TRUE(common.ReadData(3, buffer));
    EXPECT_EQ(common.GetNumber(), 0xF2);
    EXPECT_EQ(midi_test::HexBytes(common.GetData()), "0010");
    EXPECT_EQ(SysExBytes(common), "F703F20010");

    CMidiSysExEvent sysEx(2);
    sysEx.SetData({0x7E});
    // The buffer holds three bytes, so 4 is the smallest length that is too long. A length has to
    // be checked against what is left before any memory is taken for it.
    for (int nLength : {-1, 4, 0x7FFFFFFF, 200 * 1024 * 1024}) {
        CMidiByteBuffer three(3, position);
        EXPECT_FALSE(sysEx.ReadData(nLength, three)) << nLength;
        EXPECT_FALSE(common.ReadData(nLength, three)) << nLength;
        // Both refused reads used this buffer, and neither may have moved its cursor.
        EXPECT_EQ(three.GetCursor(), 0);
    }
    // A refused read leaves the event as it was: the data and the type are those from before the
    // loop.
    EXPECT_EQ(midi_test::HexBytes(sysEx.GetData()), "7E");
    EXPECT_EQ(common.GetNumber(), 0xF2);
    CMidiByteBuffer empty;
    // A length of zero is valid, even with an empty buffer, and clears the data held before.
    EXPECT_TRUE(sysEx.ReadData(0, empty));
    EXPECT_TRUE(sysEx.GetData().empty());

    // SetData of a common message takes the first byte as its type.
    common.SetData({0xF3, 0x05});
    EXPECT_EQ(common.GetNumber(), 0xF3);
    EXPECT_EQ(midi_test::HexBytes(common.GetData()), "05");
}

TEST(MidiSysExEventTest, ColumnsNameTheTypeAndShowTheData)
{
    const struct {
        int nType;
        const char* name;
    } names[] = {{0xF1, "Time Code"}, {0xF2, "Song Position"}, {0xF6, "Tune Request"}, {0xF9, "Simple"},
                 {0xFF, "Real Time Reset"}};
    // F9 stands for a type without a name of its own and shows the general text.
    for (const auto& n : names)
        EXPECT_EQ(std::string(CMidiSysCommon(1, n.nType).GetColumnText(0, 0)), n.name) << n.nType;
    CMidiSysExEvent sysEx(1);
    EXPECT_EQ(std::string(sysEx.GetColumnText(0, 0)), "System Exclusive");
    EXPECT_EQ(std::string(sysEx.GetColumnName(5)), "SysEx data");
    EXPECT_EQ(std::string(sysEx.GetColumnText(5, 0)), "");
    sysEx.SetData({0x41, 0x7F});
    // Each byte is two digits and a space, the last one included. The parameter made for the
    // column starts with the same text.
    EXPECT_EQ(std::string(sysEx.GetColumnText(5, 0)), "41 7F ");
    const std::unique_ptr<CMidiParam> pParam = sysEx.CreateParam(5);
    ASSERT_NE(pParam, nullptr);
    EXPECT_EQ(std::string(pParam->GetText()), "41 7F ");
}

// A MIDI-only document of two bars with a second track.
class MidiSysExEditTest : public ::testing::Test {
protected:
    // The initializer uses doc, so doc has to stay declared before m_pTrack.
    MidiSysExEditTest() : m_pTrack(midi_test::AddPartWithTrack(doc, 2)) {}

    template <class T>
    T* Add(std::unique_ptr<T> pEvent, int nOffset)
    {
        pEvent->SetOffsets(nOffset, nOffset);
        // The measure takes over the event and returns it as its base type. The cast back holds
        // because it is the very object passed in, and the pointer stays usable while the measure
        // keeps it.
        return static_cast<T*>(m_pTrack->GetMeasureByIndex(0)->AddEvent(std::move(pEvent)));
    }

    midi_test::RecordingDocument doc;
    CMidiTrack* m_pTrack;
};

TEST_F(MidiSysExEditTest, DataChangesWithUndoAndACommonMessageKeepsItsType)
{
    CMidiSysExEvent* pSysEx = Add(MakeSysEx({0x41, 0xF7}, doc.midi.NextObjectId()), 0);
    CMidiSysCommon* pCommon = Add(MakeCommon(0xF2, {0x00, 0x10}, doc.midi.NextObjectId()), 10);
    const std::string strBefore = midi_test::DumpModel(doc.midi);

    // The same bytes record nothing.
    doc.manager.BeginOperation(IDS_CHANGE_MIDI_EVENT);
    pSysEx->ChangeData(&doc.manager, {0x41, 0xF7});
    pCommon->ChangeData(&doc.manager, {0x00, 0x10});
    doc.manager.EndOperation();
    // The step was opened and closed, but with nothing recorded in it no undo step is left behind.
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);

    CMidiHexDataParam param({0x43, 0x00, 0xF7}, pSysEx, 5, CString());
    ASSERT_TRUE(pSysEx->ApplyParam(&doc.manager, &param));
    EXPECT_EQ(midi_test::HexBytes(pSysEx->GetData()), "4300F7");
    // Undoes and redoes the step, comparing dumps, and ends with the change in place, so the next
    // dump is taken from the changed state.
    midi_test::ExpectUndoRedo(doc, strBefore, midi_test::DumpModel);

    // The column's bytes are the data: the type stays.
    const std::string strChanged = midi_test::DumpModel(doc.midi);
    // The first byte, 7F, is data here. Passed to SetData as it is, it would replace the type F2.
    CMidiHexDataParam position({0x7F, 0x01}, pCommon, 5, CString());
    ASSERT_TRUE(pCommon->ApplyParam(&doc.manager, &position));
    EXPECT_EQ(pCommon->GetNumber(), 0xF2);
    EXPECT_EQ(midi_test::HexBytes(pCommon->GetData()), "7F01");
    midi_test::ExpectUndoRedo(doc, strChanged, midi_test::DumpModel);

    // A parameter of another kind on the data column is refused.
    CMidiStringParam text("x", pSysEx, 5, CString(), 10);
    EXPECT_FALSE(pSysEx->ApplyParam(&doc.manager, &text));
}

TEST_F(MidiSysExEditTest, DeletingAndCopyingKeepTypeAndDataWithUndo)
{
    Add(MakeSysEx({0x41, 0xF7}, doc.midi.NextObjectId()), 0);
    CMidiSysCommon* pCommon = Add(MakeCommon(0xF3, {0x05}, doc.midi.NextObjectId()), 10);
    // In a document without a score there is no chunk behind the event.
    EXPECT_EQ(pCommon->GetSysExChunk(), nullptr);
    const std::string strBefore = midi_test::DumpModel(doc.midi);

    // The id is noted first because the pointer cannot be relied on after the deletion. Once
    // undone, the event is looked up again by this id.
    const int nId = pCommon->GetObjectId();
    pCommon->Delete(&doc.manager);
    EXPECT_EQ(m_pTrack->GetMeasureByIndex(0)->FindEventById(nId), nullptr);
    midi_test::ExpectUndoRedo(doc, strBefore, midi_test::DumpModel);
    // The check above ended with the deletion redone, so one more undo is needed to get the event
    // back for copying.
    ASSERT_EQ(doc.history.Undo(), 1);
    pCommon = EventCast<CMidiSysCommon>(m_pTrack->GetMeasureByIndex(0)->FindEventById(nId));
    ASSERT_NE(pCommon, nullptr);

    CMidiTrackEvent* pCopy = pCommon->CopyTo(&doc.manager, m_pTrack->GetMeasureByIndex(1), 30);
    const auto* pCopied = EventCast<CMidiSysCommon>(pCopy);
    ASSERT_NE(pCopied, nullptr);
    EXPECT_EQ(pCopied->GetNumber(), 0xF3);
    EXPECT_EQ(midi_test::HexBytes(pCopied->GetData()), "05");
    EXPECT_EQ(pCopied->GetPlayedOffset(), 30);
    EXPECT_EQ(pCopied->GetMeasure(), m_pTrack->GetMeasureByIndex(1));
    // The copy is an object of its own beside the source, so it must not share its id.
    EXPECT_NE(pCopied->GetObjectId(), pCommon->GetObjectId());
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_INSERT_MIDI_EVENT);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
}

TEST_F(MidiSysExEditTest, AFileKeepsASystemExclusiveMessageWhereItStands)
{
    Add(MakeSysEx({0x41, 0x10, 0x42, 0x12, 0xF7}, doc.midi.NextObjectId()), 60);
    doc.midi.SetSmfFormat(1);
    QTemporaryDir folder;
    CMidiFileWriter writer(doc.midi);
    ASSERT_TRUE(writer.Save(0, CString(folder.filePath("sysex.mid").toUtf8().constData())));
    const CMidiByteBuffer& buffer = writer.GetBuffer();
    const std::string strBytes = midi_test::HexBytes(std::vector<BYTE>(buffer.GetData(), buffer.GetData() + buffer.GetLength()));
    // The whole track chunk: "MTrk", then length 0C. Those 12 bytes are delta 3C, or 60, the
    // message in 7 bytes (F0, length 05 and five data bytes), and the end of track in 4. Its delta
    // of 00 puts the end at the tick of the message itself.
    EXPECT_NE(strBytes.find("4D54726B0000000C3CF00541104212F700FF2F00"), std::string::npos) << strBytes;
    midi_test::LeaveForSmfCheck("sysex", buffer,
                                "format 1 division 120 tracks 2\ntrack 0\n0 FF 2F\ntrack 1\n60 F0 41104212\n60 FF 2F\n");
}

// Two staves over two systems mirrored by a MIDI part: an event of a score
// measure goes through a score chunk.
class MidiSysExScoreTest : public testing::Test {
protected:
    // The members depend on each other in this order: the part is built from midi and the grid,
    // the document points to both, and the history and the manager need the document. Moving one
    // up would use another before it is built.
    CMidi midi;
    scoretest::TestGrid grid;
    CMidiPart* m_pPart = midi_test::MirrorGrid(midi, grid, 2, 2);
    undotest::TestDocument document{&grid, &midi};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(MidiSysExScoreTest, CopiesIntoAScoreMeasureBecomeChunksAndAChunkTakesTheChangedData)
{
    // The second measure of this track mirrors grid.Measure(0, 1), which is where the copy must
    // turn up as a chunk.
    CMidiMeasure* pMeasure = m_pPart->GetTrack(1)->GetMeasureByIndex(1);
    ASSERT_NE(pMeasure->GetScoreMeasure(), nullptr);
    const std::unique_ptr<CMidiSysCommon> pSource = MakeCommon(0xF2, {0x00, 0x10});
    pSource->CopyTo(&manager, pMeasure, 0);
    const auto* pChunk =
        TagCast<CSysExEvChunk>(grid.Measure(0, 1)->FindChunkByTagFrom(nullptr, CSysExEvChunk::TAG, Direction::Next));
    ASSERT_NE(pChunk, nullptr);
    // The chunk keeps the type apart from the data, so F2 is not repeated among the bytes.
    EXPECT_EQ(pChunk->GetState().nDetail, 0xF2);
    EXPECT_EQ(midi_test::HexBytes(pChunk->GetState().data), "0010");
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(grid.Measure(0, 1)->FindChunkByTagFrom(nullptr, CSysExEvChunk::TAG, Direction::Next), nullptr);

    // An event paired with a chunk hands it its data; the chunk gives them
    // back with the type in front, which the event keeps.
    manager.BeginOperation(IDS_INSERT_MIDI_EVENT);
    CSysExEvChunk* pPartner = CSysExEvChunk::Create(&manager, grid.Measure(0, 0), 960, 0xF2, 0, {0x00, 0x10});
    manager.EndOperation();
    ASSERT_NE(pPartner, nullptr);
    // Type and data equal those of the chunk, so the event and its partner agree before they are
    // linked.
    auto pOwned = MakeCommon(0xF2, {0x00, 0x10}, 961);
    // The raw pointer is taken before the move below empties the unique pointer; the event itself
    // stays where it is, owned by the measure.
    CMidiSysCommon* pEvent = pOwned.get();
    m_pPart->GetTrack(1)->GetFirstMeasure()->AddEvent(std::move(pOwned));
    pEvent->SyncWith(pPartner);
    ASSERT_EQ(pEvent->GetSysExChunk(), pPartner);
    manager.BeginOperation(IDS_CHANGE_MIDI_EVENT);
    pEvent->ChangeData(&manager, {0x01, 0x02});
    manager.EndOperation();
    // The new bytes were given to the event only; finding them in the chunk shows that the edit
    // goes through the partner.
    EXPECT_EQ(midi_test::HexBytes(pPartner->GetState().data), "0102");
    EXPECT_EQ(pEvent->GetNumber(), 0xF2);
    ASSERT_EQ(history.Undo(), 1);
    // Undo restores the chunk, and the event must follow it back to the old bytes without losing
    // its type.
    EXPECT_EQ(midi_test::HexBytes(pEvent->GetData()), "0010");
    EXPECT_EQ(pEvent->GetNumber(), 0xF2);

    // Deleting the event deletes its chunk.
    pEvent->Delete(&manager);
    EXPECT_EQ(grid.Measure(0, 0)->FindChunkByTagFrom(nullptr, CSysExEvChunk::TAG, Direction::Next), nullptr);
    // Delete recorded a step of its own, so one undo brings the chunk back.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_NE(grid.Measure(0, 0)->FindChunkByTagFrom(nullptr, CSysExEvChunk::TAG, Direction::Next), nullptr);
}

} // namespace
} // namespace tv
