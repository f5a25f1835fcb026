/*
 * Checks that structural edits of a MIDI-only model can be undone and redone exactly. Each test
 * dumps the model to a string, makes an edit through the document's manager, checks the result,
 * then passes the earlier dump to ExpectUndoRedo. The dump has to be taken before the edit, since
 * it is the state that undo must restore.
 */
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MidiTestDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tv {
namespace {

using midi_test::DumpModel;
using midi_test::ExpectUndoRedo;
using midi_test::RecordingDocument;

constexpr UINT STEP_CHANGE_START_TIME = 44152;
constexpr int META_TEMPO = 0x51;

// A MIDI-only part of three 4/4 bars with a second track; the track's
// first measure holds a tempo and a controller.
class MidiModelUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pTrack = midi_test::AddPartWithTrack(doc, 3);
        m_pPart = m_pTrack->GetPart();
        CMidiMeasure* pFirst = m_pTrack->GetFirstMeasure();
        pFirst->AddEvent(std::make_unique<CMidiTempo>(doc.midi.NextObjectId()));
        // Adding hands ownership to the measure; the raw pointer kept here lets the move test
        // follow this one event.
        m_pControl = pFirst->AddEvent(std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 100));
        m_pControl->SetOffsets(100, 100);
    }

    RecordingDocument doc;
    CMidiPart* m_pPart = nullptr;
    CMidiTrack* m_pTrack = nullptr;
    CMidiTrackEvent* m_pControl = nullptr;
};

TEST_F(MidiModelUndoTest, InsertingAMeasureIsUndoneExactly)
{
    CMidiSystem* pBar = m_pPart->GetBarByIndex(1);
    // Taken out without the manager, so no undo step is asked for. It leaves a gap in the middle
    // bar for Insert to fill, and the dump below records the model with that gap.
    m_pTrack->RemoveMeasure(pBar->GetMeasureOfTrack(m_pTrack), TRUE);
    const std::string strBefore = DumpModel(doc.midi);
    CMidiMeasure* pMeasure = CMidiMeasure::Insert(&doc.manager, m_pTrack, pBar);
    ASSERT_NE(pMeasure, nullptr);
    EXPECT_EQ(m_pTrack->GetMeasureByIndex(1), pMeasure);
    EXPECT_EQ(pMeasure->GetBar(), pBar);
    ExpectUndoRedo(doc, strBefore, DumpModel);
}

TEST_F(MidiModelUndoTest, DeletingAMeasureIsUndoneExactly)
{
    const std::string strBefore = DumpModel(doc.midi);
    m_pTrack->GetFirstMeasure()->Delete(&doc.manager);
    EXPECT_EQ(m_pTrack->GetMeasureCount(), 2);
    // Only the track's measure goes: the bar stays in the part and has none for this track, so the
    // count drops from 3 to 2.
    EXPECT_EQ(m_pPart->GetFirstSystem()->GetMeasureOfTrack(m_pTrack), nullptr);
    ExpectUndoRedo(doc, strBefore, DumpModel);
}

TEST_F(MidiModelUndoTest, InsertingAndDeletingATrackAreUndoneExactly)
{
    const std::string strBefore = DumpModel(doc.midi);
    CMidiTrack* pTrack = doc.manager.InsertMidiTrack(m_pPart, 1, CString("Violin"));
    ASSERT_NE(pTrack, nullptr);
    EXPECT_EQ(pTrack->GetIndex(), 1);
    EXPECT_EQ(std::string(pTrack->GetName()), "Violin");
    EXPECT_EQ(pTrack->GetMeasureCount(), 3);
    ExpectUndoRedo(doc, strBefore, DumpModel);

    const std::string strWithTrack = DumpModel(doc.midi);
    // Redo has left the inserted track in place, so index 1 is the new track again; it is looked
    // up afresh because undo and redo have run since pTrack was obtained.
    m_pPart->GetTrack(1)->Delete(&doc.manager);
    EXPECT_EQ(m_pPart->GetTrackCount(FALSE), 2);
    ExpectUndoRedo(doc, strWithTrack, DumpModel);
}

TEST_F(MidiModelUndoTest, MovingAnEventToALaterBarIsUndoneExactly)
{
    const std::string strBefore = DumpModel(doc.midi);
    doc.manager.BeginOperation(STEP_CHANGE_START_TIME);
    // The time counts from the start of the part, not of the measure, so going from tick 100 to
    // 1000 carries the event from the first measure into the third.
    m_pControl->SetTime(&doc.manager, 1000);
    doc.manager.EndOperation();
    EXPECT_EQ(m_pControl->GetMeasure(), m_pTrack->GetMeasureByIndex(2));
    EXPECT_EQ(m_pControl->GetAbsoluteTime(), 1000);
    // The end of the track follows the last event.
    ASSERT_NE(m_pTrack->GetEndOfTrack(), nullptr);
    EXPECT_EQ(m_pTrack->GetEndOfTrack()->GetAbsoluteTime(), 1000);
    ExpectUndoRedo(doc, strBefore, DumpModel);

    // A move to the tick it is at records nothing.
    const size_t nSteps = doc.history.GetUndoCount();
    // The event is at 1000 again after the redo, so this step stays empty and must not add to the
    // undo count.
    doc.manager.BeginOperation(STEP_CHANGE_START_TIME);
    m_pControl->SetTime(&doc.manager, 1000);
    doc.manager.EndOperation();
    EXPECT_EQ(doc.history.GetUndoCount(), nSteps);
}

} // namespace
} // namespace tv
