// Editing in the piano roll with the mouse: note edges, velocity, pitch
// moves, new notes drawn with the right button, each one undo step, and
// the keyboard's preview notes.

#include "../MidiEngineRecorder.h"
#include "../MidiTestModel.h"
#include "MidiLaneTestView.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "MIDI/Editor/MidiPianoRoll.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPreviewNote.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Undo/Operation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using EditPianoRollPane = midieditortest::MidiViewPane<CMidiPianoRoll>;

// A note-on (0x90, velocity above 0) or note-off (0x80) word the engine got.
struct PianoSentNote {
    int nStatus;
    int nKey;
    int nVelocity;
    int nChannel;
};

// Each recorded message starts with eight hex digits of a packed MIDI word: status and channel in
// the lowest byte, then key, then velocity. "00644090" reads as note-on, channel 0, key 64,
// velocity 100. Messages other than notes are dropped and the order is kept.
std::vector<PianoSentNote> SentPianoNotes(const midi_test::MidiEngineRecorder& recorder)
{
    std::vector<PianoSentNote> notes;
    for (const std::string& message : recorder.messages) {
        const unsigned long dwWord = std::stoul(message.substr(0, 8), nullptr, 16);
        int nStatus = static_cast<int>(dwWord & 0xF0);
        const int nVelocity = static_cast<int>((dwWord >> 16) & 0xFF);
        // By MIDI convention a note-on with velocity 0 ends the note, so it is counted as a
        // note-off.
        if (nStatus == 0x90 && nVelocity == 0)
            nStatus = 0x80;
        if (nStatus == 0x90 || nStatus == 0x80)
            notes.push_back({nStatus, static_cast<int>((dwWord >> 8) & 0xFF), nVelocity, static_cast<int>(dwWord & 0x0F)});
    }
    return notes;
}

// The fixture's note at tick 960 (key 64, 60 ticks, velocity 100) shown at
// 0.25 pixels a tick and 0.1 pixels a row unit, keys 70 down in view.
class MidiPianoRollEditTest : public testing::Test {
protected:
    MidiPianoRollEditTest()
    {
        // Without snapping, a drag ends on the exact tick under the mouse, which the expected
        // numbers rely on. One pixel is 4 ticks here.
        doc.midi.SetSnap(CMidi::snapNone);
        pane->SetScales(0.25, CMidiPianoRoll::SCALE_Y);
        // Key 127 is the top row, so key 70 lies 57 rows down: 57 * 256 units * 0.1 is 1459 pixels
        // after truncation. The update comes after scales and scrolling so that it works with
        // both.
        pane->ScrollToPosition(CPoint(0, static_cast<int>((127 - 70) * CMidiPianoRoll::KEY_HEIGHT * 0.1)));
        pane->OnUpdate(nullptr, 0, nullptr);
    }

    // The window point of a tick on a key's row, nUnit row units below the
    // row's top.
    CPoint At(int nTick, int nKey, int nUnit = CMidiPianoRoll::KEY_HEIGHT / 2) const
    {
        // The default unit is the middle of the row: key 64 gives 63 * 256 + 128 = 16256 units
        // from the top.
        return pane->UnitsToDevicePoint(nTick, (127 - nKey) * CMidiPianoRoll::KEY_HEIGHT + nUnit);
    }

    // The view finds its hot zone while the mouse hovers, before a button goes down. A press
    // without this would act on the zone of an earlier position.
    void Hover(CPoint point)
    {
        pane->OnMouseMove(0, point);
        pane->OnSetCursor(pane.pView, HTCLIENT, 0);
    }

    // A left drag through the points, with the hit test of the first.
    void LeftDrag(const std::vector<CPoint>& points)
    {
        Hover(points.front());
        pane->OnLButtonDown(MK_LBUTTON, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            pane->OnMouseMove(MK_LBUTTON, points[i]);
        pane->OnLButtonUp(0, points.back());
    }

    void RightDrag(CPoint from, CPoint to)
    {
        Hover(from);
        pane->OnRButtonDown(MK_RBUTTON, from);
        // Equal points send no move at all, which makes the gesture a plain right click.
        if (to != from)
            pane->OnMouseMove(MK_RBUTTON, to);
        pane->OnRButtonUp(0, to);
    }

    // Finds a note by its written start, or gives null. Later pieces of a tied note are skipped:
    // one drawn from 440 over the bar line at 480 is found at 440, not at 480. If several notes
    // start together, the first in track order is returned.
    CMidiNote* NoteAt(int nTick) const
    {
        CMidiTrack* pTrack = doc.Track();
        for (CMidiTrackEvent* pEvent = pTrack->GetNextEvent(nullptr); pEvent != nullptr;
             pEvent = pTrack->GetNextEvent(pEvent)) {
            auto* pNote = EventCast<CMidiNote>(pEvent);
            if (pNote != nullptr && pNote->GetPrevPiece() == nullptr && pNote->GetAbsoluteWrittenTime() == nTick)
                return pNote;
        }
        return nullptr;
    }

    // The last step is named as expected, and its undo gives back the model.
    void ExpectOneStep(UINT nStepBefore, const std::string& strBefore, UINT nName)
    {
        // Call this after all other checks on the edited note, since it undoes the edit. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(doc.history.GetUndoCount(), nStepBefore + 1);
        ASSERT_NE(doc.history.GetCurrentOperation(), nullptr);
        EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), nName);
        ASSERT_EQ(doc.history.Undo(), 1);
        EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
    }

    // The order of these members matters: the pane is built on the document and must go before it,
    // and members are destroyed in reverse order.
    midieditortest::TwoPartDocument doc;
    EditPianoRollPane pane{doc};
    midi_test::MidiEngineRecorder recorder;
};

TEST_F(MidiPianoRollEditTest, EdgeDragsChangeStartAndDurationButNeverPastTheOtherEnd)
{
    const struct {
        const char* name;
        int nGrabTick;
        std::vector<int> ticks;   // where the mouse goes
        UINT nStep;
        int nStart;
        int nLength;
    } cases[] = {
        {"left edge to 920", 960, {920}, IDS_CHANGE_NOTE_START_TIME, 920, 100},
        {"left edge past the end", 960, {1000, 1100}, IDS_CHANGE_NOTE_START_TIME, 1000, 20},
        {"right edge to 1080", 1019, {1080}, IDS_CHANGE_NOTE_DURATION, 960, 120},
        {"right edge before the start", 1019, {1000, 900}, IDS_CHANGE_NOTE_DURATION, 960, 40},
    };
    // The note runs from 960 to 1020. A move beyond the opposite end is ignored, not clamped:
    // after 1000 the left edge stays there when the mouse reaches 1100, leaving 20 ticks, and the
    // right edge stays at 1000 when it reaches 900, leaving 40.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string strBefore = midi_test::DumpModel(doc.midi);
        const UINT nSteps = doc.history.GetUndoCount();
        std::vector<CPoint> points{At(c.nGrabTick, 64)};
        // One pixel inside the bar, so that the hit test surely finds the left edge. The edge
        // follows the mouse's own tick: shifting by the 11 pixels dragged to 920 would give 916
        // instead.
        if (c.nGrabTick == 960)
            points.front().x += 1;
        for (const int nTick : c.ticks)
            points.push_back(At(nTick, 64));
        Hover(points.front());
        EXPECT_EQ(pane->GetHotZone(), c.nGrabTick == 960 ? CMidiViewBase::ZONE_LEFT : CMidiViewBase::ZONE_RIGHT);
        LeftDrag(points);
        CMidiNote* pNote = NoteAt(c.nStart);
        ASSERT_NE(pNote, nullptr) << midi_test::DumpModel(doc.midi);
        EXPECT_EQ(pNote->GetTotalDuration(CMidiTrackEvent::timeWritten), c.nLength);
        EXPECT_FALSE(pane->IsDraggingEvent());
        ExpectOneStep(nSteps, strBefore, c.nStep);
        // The undo has just changed the model behind the view, so it is refreshed before the next
        // case hovers over the note.
        pane->OnUpdate(nullptr, 0, nullptr);
    }
}

TEST_F(MidiPianoRollEditTest, AVelocityDragMovesTenAPixelAndDoesNotBuildUpPast127)
{
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    // Velocity 100: the bar spans units 28 to 228 of the row; its top edge.
    const CPoint ptTop = At(980, 64, 29);
    Hover(ptTop);
    ASSERT_EQ(pane->GetHotZone(), CMidiViewBase::ZONE_TOP);
    pane->OnLButtonDown(MK_LBUTTON, ptTop);
    // The offset is always measured from the point of the press, not from the previous move.
    const auto moveTo = [&](int dy) {
        pane->OnMouseMove(MK_LBUTTON, CPoint(ptTop.x, ptTop.y + dy));
        return doc.single->GetVelocity();
    };
    EXPECT_EQ(moveTo(-1), 110);
    EXPECT_EQ(moveTo(-2), 120);
    // Six pixels would make 160, so the value stops at 127. On the way back the same offsets give
    // other values than on the way up: -2 gave 120 and now gives 127, -1 gave 110 and now gives
    // 117. The count restarts from the limit, ten for each pixel below it.
    EXPECT_EQ(moveTo(-6), 127);
    EXPECT_EQ(moveTo(-2), 127) << "back to where 127 was passed";
    EXPECT_EQ(moveTo(-1), 117) << "falls at once below it";
    pane->OnLButtonUp(0, CPoint(ptTop.x, ptTop.y - 1));
    EXPECT_TRUE(doc.single->IsMarked()) << "a velocity drag moves no time: the note is marked";
    EXPECT_EQ(doc.midi.GetCursorTick(), 960);
    ExpectOneStep(0, strBefore, IDS_CHANGE_NOTE_VELOCITY);
}

TEST_F(MidiPianoRollEditTest, ABodyDragAcrossThreeKeysSoundsEachKeyOnceAndIsOneStep)
{
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    // Drops whatever was sent while the fixture was set up, so that only the drag is counted.
    recorder.messages.clear();
    // The fifth point stays on key 67's row and the last changes only the time, so neither sounds
    // again. Key 64 is missing from the expected list because pressing the button on the note
    // sounds nothing.
    LeftDrag({At(980, 64), At(980, 65), At(980, 66), At(980, 67), At(980, 67, 200), At(1100, 67)});
    CMidiNote* pNote = NoteAt(1080);
    ASSERT_NE(pNote, nullptr) << "moved on by 120 ticks";
    EXPECT_EQ(pNote->GetKey(), 67);
    std::vector<int> sounded;
    for (const PianoSentNote& note : SentPianoNotes(recorder)) {
        if (note.nStatus == 0x90)
            sounded.push_back(note.nKey);
    }
    EXPECT_EQ(sounded, (std::vector<int>{65, 66, 67}));
    // Five moves, in pitch and then in time, still make a single undo step whose name covers both.
    ExpectOneStep(0, strBefore, IDS_MOVE_NOTE_PITCH_TIME);
}

TEST_F(MidiPianoRollEditTest, AClickOnANoteMarksItAndMovesTheCursorWithoutAStep)
{
    LeftDrag({At(980, 64), At(980, 64)});
    EXPECT_TRUE(doc.single->IsMarked());
    // The cursor goes to the start of the note, not to the clicked tick 980.
    EXPECT_EQ(doc.midi.GetCursorTick(), 960);
    EXPECT_EQ(doc.history.GetUndoCount(), 0u) << "an empty step leaves no trace";
}

TEST_F(MidiPianoRollEditTest, ARightDragAcrossTheBarLineDrawsOneTiedNoteAndAClickNothing)
{
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    RightDrag(At(300, 69), At(300, 69));
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);

    // With the bar line at 480, the 120 ticks are split into a piece of 40 and a piece of 80. The
    // duration below is the total of both.
    RightDrag(At(440, 69), At(560, 69));
    CMidiNote* pNote = NoteAt(440);
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetKey(), 69);
    EXPECT_EQ(pNote->GetVelocity(), 85);
    EXPECT_EQ(pNote->GetTotalDuration(CMidiTrackEvent::timeWritten), 120);
    ASSERT_NE(pNote->GetNextPiece(), nullptr) << "tied over the bar line";
    EXPECT_EQ(pNote->GetNextPiece()->GetNextPiece(), nullptr);
    EXPECT_TRUE(pNote->IsMarked());
    ExpectOneStep(0, strBefore, IDS_ADD_NOTE_IN_MIDI_VIEW);
}

TEST_F(MidiPianoRollEditTest, TheKeyboardSoundsTheKeyUnderTheMouseOnceWhileHeld)
{
    recorder.messages.clear();
    const int x = 20;
    const CPoint ptC(x, At(0, 60).y);
    pane->OnLButtonDown(MK_LBUTTON, ptC);
    EXPECT_TRUE(pane->IsPreviewing());
    // One pixel further down is still key 60, so this move must send nothing.
    pane->OnMouseMove(MK_LBUTTON, CPoint(x, ptC.y + 1));
    // The right quarter of the black key 61, upper half: the white key 62.
    pane->OnMouseMove(MK_LBUTTON, CPoint(CMidiPianoRoll::HEADER_WIDTH - 5, At(0, 61, 40).y));
    // Black keys cover three quarters of the keyboard's width, so a point 5 pixels from its right
    // edge is on a white key even in a black key's row. Unit 40 lies above the row's middle at
    // 128, on the side of key 62.
    pane->OnLButtonUp(0, CPoint(CMidiPianoRoll::HEADER_WIDTH - 5, At(0, 61, 40).y));
    EXPECT_FALSE(pane->IsPreviewing());
    std::vector<std::pair<int, int>> notes;   // key, status
    for (const PianoSentNote& note : SentPianoNotes(recorder)) {
        notes.emplace_back(note.nKey, note.nStatus);
        if (note.nStatus == 0x90) {
            EXPECT_EQ(note.nVelocity, PREVIEW_VELOCITY);
        }
        EXPECT_EQ(note.nChannel, doc.instrument->GetChannel());
    }
    // The order counts: the old key is released before the new one sounds, and letting the button
    // go releases the last one.
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{60, 0x90}, {60, 0x80}, {62, 0x90}, {62, 0x80}}));
}

TEST_F(MidiPianoRollEditTest, NoEditInPlayedTimes)
{
    pane->SetTimeKind(CMidiTrackEvent::timePlayed);
    // The view is refreshed after the switch, so the drags below meet it as it is in played times.
    pane->OnUpdate(nullptr, 0, nullptr);
    LeftDrag({At(980, 64), At(980, 67)});
    RightDrag(At(300, 69), At(400, 69));
    // Both kinds of gesture edit the model in written times, as the tests above show. Here the
    // drag up by three keys leaves the pitch alone and the right drag draws no note.
    EXPECT_EQ(doc.single->GetKey(), 64);
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
}

} // namespace
} // namespace tv
