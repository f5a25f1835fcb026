/*
 * Checks the MIDI document as a whole: its time arithmetic, its parts and tracks, marks and
 * selection, the play range and the undoable change of division. A bare CMidi serves where no
 * document is needed. Where ids, view hints or undo matter, a RecordingDocument holds the CMidi,
 * hands out ids and keeps the hints it is sent, so tests clear that list after their setup to see
 * just the hints of the step under test. Expected ticks assume 120 to the quarter, which makes a
 * 4/4 bar 480.
 */
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MidiTestDocument.h"
#include "Undo/MidiOperations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midi_test::AddBars;
using midi_test::DumpBars;
using midi_test::RecordingDocument;

TEST(MidiTest, NewDocumentDefaults)
{
    CMidi midi;
    EXPECT_EQ(midi.GetDivision(), 120);
    EXPECT_EQ(midi.GetSmfFormat(), 1);
    EXPECT_TRUE(midi.IsWholePiece());
    EXPECT_EQ(midi.GetPartCount(), 0);
    EXPECT_EQ(midi.GetSnapCommand(), 22404);
    EXPECT_EQ(midi.GetMeasureCount(), 0);
    EXPECT_EQ(midi.GetPlayRangeStartTick(), 0);
    // The end for a whole piece is one tick past the last, so an empty piece gives 0 + 1.
    EXPECT_EQ(midi.GetPlayRangeEndTick(), 1);
    // Ids and the operation manager come from the attached document; with none attached they read
    // 0 and null.
    EXPECT_EQ(midi.NextObjectId(), 0);
    EXPECT_EQ(midi.GetOperationManager(), nullptr);
    EXPECT_EQ(midi.FormatTime(10), "");
    EXPECT_EQ(midi.ParseTime("1:1:0"), 0);
}

TEST(MidiTest, TimeArithmeticAtDefaultTempo)
{
    CMidi midi;
    // Each note type is half as long as the one before it, with fractions dropped: type 4 is 960 /
    // 8 = 120, and type 9 is 960 / 256 = 3.75, cut to 3.
    EXPECT_EQ(midi.GetNoteTypeTicks(1), 960);
    EXPECT_EQ(midi.GetNoteTypeTicks(4), 120);
    EXPECT_EQ(midi.GetNoteTypeTicks(9), 3);
    EXPECT_EQ(midi.GetDurationTicks(1, 1, 4, 1), 180);
    // The default tempo is 600000 microseconds a quarter, so the 4 quarters in 480 ticks last 4 *
    // 600 ms.
    EXPECT_EQ(midi.TicksToMs(480), 2400);
    // 3840 x 600000 does not fit in 32 bits.
    EXPECT_EQ(midi.TicksToMs(3840), 19200);
    EXPECT_EQ(TicksToMilliseconds(0, 480, 500000), 0);
}

TEST(MidiTest, SnapGrids)
{
    struct Case {
        int nCommand;
        int nTicks;
    };
    // An unknown command such as 12345 falls back to a grid of 3 ticks, yet is still stored and
    // read back as given.
    const Case cases[] = {{22401, 1}, {22402, 480}, {22403, 240}, {22404, 60}, {22405, 40}, {22406, 120},
                          {22407, 30}, {22408, 20}, {22409, 15}, {22410, 10}, {12345, 3}};
    CMidi midi;
    for (const Case& c : cases) {
        midi.SetSnap(c.nCommand);
        EXPECT_EQ(midi.GetSnapTicks(), c.nTicks) << c.nCommand;
        EXPECT_EQ(midi.GetSnapCommand(), c.nCommand);
    }
    // The grid is not recomputed when the division changes later.
    midi.SetSnap(22404);
    // The 60 ticks that were an eighth at division 120 are only a thirty-second at 480, so the
    // grid changes its musical length until a snap is set again.
    COpMidiDivisionChg::Change(nullptr, &midi, 480);
    EXPECT_EQ(midi.GetSnapTicks(), 60);
}

TEST(MidiTest, TransposeAndPortVolumesStayInRange)
{
    CMidi midi;
    // Values beyond two octaves either way are cut to the limit, unlike the port volumes below,
    // where a port out of range makes the write do nothing.
    midi.SetTranspose(30);
    EXPECT_EQ(midi.GetTranspose(), 24);
    midi.SetTranspose(-30);
    EXPECT_EQ(midi.GetTranspose(), -24);

    // Ports start at full volume, so 31 and 32 show both sides of the upper limit.
    EXPECT_EQ(midi.GetPortVolumeRight(31), 0xFFFF);
    EXPECT_EQ(midi.GetPortVolumeRight(32), 0);
    midi.SetPortVolumeLeft(100, 3);
    midi.SetPortVolumeRight(200, 3);
    EXPECT_EQ(midi.GetPortVolumeLeft(3), 100);
    EXPECT_EQ(midi.GetPortVolumeRight(3), 200);
    // Ports outside 0..31 read 0 and ignore writes.
    midi.SetPortVolumeLeft(5, 32);
    midi.SetPortVolumeLeft(5, -1);
    EXPECT_EQ(midi.GetPortVolumeLeft(32), 0);
    EXPECT_EQ(midi.GetPortVolumeLeft(-1), 0);
    // The refused writes to the ports around the range must not have spilled into the last valid
    // one.
    EXPECT_EQ(midi.GetPortVolumeLeft(31), 0xFFFF);
}

TEST(MidiTest, PartsAnnounceThemselvesAndKeepTheirIndexes)
{
    RecordingDocument doc;
    CMidiPart* pFirst = doc.midi.AddPart(0);
    // Inserting at index 0 pushes the first part to index 1. Its first track number also becomes
    // 1, because track numbers run on across parts and the new part brings one track.
    CMidiPart* pSecond = doc.midi.AddPart(0);
    EXPECT_EQ(doc.midi.GetPart(0), pSecond);
    EXPECT_EQ(pSecond->GetPartIndex(), 0);
    EXPECT_EQ(pFirst->GetPartIndex(), 1);
    EXPECT_EQ(pFirst->GetFirstTrackNumber(), 1);
    EXPECT_NE(pFirst->GetObjectId(), pSecond->GetObjectId());
    EXPECT_EQ(doc.midi.FindPartById(pFirst->GetObjectId()), pFirst);
    // Hint 9 for the part, then 6 for its first track.
    EXPECT_EQ(doc.HintNumbers(), (std::vector<int>{9, 6, 9, 6}));
    for (CView* pSender : doc.senders)
        EXPECT_EQ(pSender, nullptr);

    doc.hints.clear();
    // The call hands no part back, so pSecond is not used after it. The remaining part moves down
    // to index 0 and its tracks are numbered from 0 again.
    EXPECT_EQ(doc.midi.RemovePart(pSecond, TRUE), nullptr);
    EXPECT_EQ(doc.HintNumbers(), (std::vector<int>{7, 8}));
    EXPECT_EQ(pFirst->GetPartIndex(), 0);
    EXPECT_EQ(pFirst->GetFirstTrackNumber(), 0);

    // A part of another document changes nothing and sends nothing.
    RecordingDocument other;
    // The part belongs to the other document, so removing it through this one must leave it where
    // it is.
    CMidiPart* pForeign = other.midi.AddPart(0);
    doc.hints.clear();
    doc.midi.RemovePart(pForeign, TRUE);
    EXPECT_TRUE(doc.hints.empty());
    EXPECT_EQ(other.midi.GetPartCount(), 1);
}

TEST(MidiTest, PartsWithoutDocumentSendNoHints)
{
    CMidi midi;
    CMidiPart* pPart = midi.AddPart(0);
    // Without a document there is no counter to give out ids, so the part gets 0, but it still
    // comes with its first track.
    EXPECT_EQ(pPart->GetObjectId(), 0);
    EXPECT_EQ(pPart->GetTrackCount(FALSE), 1);
    midi.RemoveAllParts();
    EXPECT_EQ(midi.GetPartCount(), 0);
}

TEST(MidiTest, TeardownSendsNoHints)
{
    RecordingDocument doc;
    {
        // This CMidi goes at the end of the inner block while the document is still alive and
        // attached. Clearing the hints last means that anything found afterwards was sent by the
        // teardown.
        CMidi midi;
        midi.AttachDocument(&doc);
        midi.AddPart(0)->AppendBar(FALSE);
        doc.hints.clear();
    }
    EXPECT_TRUE(doc.hints.empty());
}

TEST(MidiTest, PartAndTrackWalks)
{
    RecordingDocument doc;
    CMidiPart* pA = doc.midi.AddPart(0);
    CMidiPart* pB = doc.midi.AddPart(1);
    CMidiPart* pEmpty = doc.midi.AddPart(2);
    pA->AppendTrack(std::make_unique<CMidiTrack>(50, FALSE));
    // Taking away its only track leaves a part without tracks at the end of the document, which
    // the backward walk below depends on.
    pEmpty->RemoveTrack(pEmpty->GetFirstTrack(), TRUE);

    // Null stands for the position outside the list: the next one is the first part and the
    // previous one is the last.
    EXPECT_EQ(doc.midi.GetNextPart(nullptr), pA);
    EXPECT_EQ(doc.midi.GetPrevPart(nullptr), pEmpty);
    EXPECT_EQ(doc.midi.GetNextPart(pEmpty), nullptr);
    EXPECT_EQ(doc.midi.GetPrevPart(pA), nullptr);

    std::vector<CMidiTrack*> walk;
    // The walk crosses from one part to the next by itself and ends with null, here after the
    // track of pB because the last part has none.
    for (CMidiTrack* pTrack = doc.midi.GetNextTrack(nullptr); pTrack != nullptr; pTrack = doc.midi.GetNextTrack(pTrack))
        walk.push_back(pTrack);
    EXPECT_EQ(walk, (std::vector<CMidiTrack*>{pA->GetTrack(0), pA->GetTrack(1), pB->GetTrack(0)}));
    EXPECT_EQ(doc.midi.GetFirstTrack(), pA->GetTrack(0));
    // Backwards from the end meets the empty part first.
    EXPECT_EQ(doc.midi.GetPrevTrack(nullptr), nullptr);
    // Going back across a part boundary works from a given track. Only the start from null stops
    // at the empty last part, so null there does not mean that the document has no tracks.
    EXPECT_EQ(doc.midi.GetPrevTrack(pB->GetTrack(0)), pA->GetTrack(1));
    EXPECT_EQ(doc.midi.GetPrevTrack(pA->GetTrack(0)), nullptr);
}

TEST(MidiTest, PlayRangeCountsMeasures)
{
    CMidi midi;
    midi.SetWholePiece(FALSE);
    EXPECT_EQ(midi.GetPlayRangeStartTick(), 0);
    // With no measures to count, a partial range has no end and reads -1.
    EXPECT_EQ(midi.GetPlayRangeEndTick(), -1);

    AddBars(*midi.AddPart(0), {{CMidiMeter{}, 1}, {CMidiMeter{}, 1}, {CMidiMeter{}, 1}, {CMidiMeter{}, 1}});
    EXPECT_EQ(midi.GetMeasureCount(), 4);
    // Measures count from 0 and a reversed pair is put in order, so the range starts at 2 * 480 =
    // 960. The end is held to the four measures there are, at 4 * 480 = 1920.
    midi.SetPlayRange(5, 2);
    EXPECT_EQ(midi.GetPlayRangeStartTick(), 960);
    EXPECT_EQ(midi.GetPlayRangeEndTick(), 1920);
    midi.SetWholePiece(TRUE);
    EXPECT_EQ(midi.GetPlayRangeStartTick(), 0);
    EXPECT_EQ(midi.GetPlayRangeEndTick(), 1921);
}

TEST(MidiTest, MarkRangePastTheEndStoresNoRange)
{
    RecordingDocument doc;
    CMidiPart* pPart = doc.midi.AddPart(0);
    AddBars(*pPart, {{CMidiMeter{}, 4}});
    ASSERT_EQ(doc.midi.GetEndTick(), 1920);

    // The piece ends at 4 * 480 = 1920, before the range begins. The mark itself is still set on
    // the document and the part, so a marked object may have a range of -1 and callers must check
    // for it.
    doc.midi.MarkRange(2000, 2400, 1);
    EXPECT_TRUE(doc.midi.IsMarked());
    EXPECT_EQ(doc.midi.GetRangeFirstTick(), -1);
    EXPECT_EQ(doc.midi.GetRangeLastTick(), -1);
    EXPECT_TRUE(pPart->IsMarked());
    EXPECT_EQ(pPart->GetRangeFirstTick(), -1);

    // A range inside the piece is passed down to the parts and their tracks.
    doc.midi.MarkRange(100, 300, 1);
    EXPECT_EQ(pPart->GetRangeFirstTick(), 100);
    EXPECT_EQ(pPart->GetFirstTrack()->GetRangeLastTick(), 300);

    // Committing turns the mark into a selection state on the tracks; unmarking then clears the
    // flags and sets the range back to -1.
    doc.midi.CommitMarkAll(TRUE);
    EXPECT_EQ(pPart->GetFirstTrack()->GetSelState(), 1);
    doc.midi.UnmarkAll(TRUE);
    EXPECT_FALSE(doc.midi.IsMarked());
    EXPECT_FALSE(pPart->GetFirstTrack()->IsMarked());
    EXPECT_EQ(pPart->GetRangeFirstTick(), -1);
    doc.midi.SelectAll(FALSE);
    EXPECT_FALSE(doc.midi.IsSelected());
    doc.midi.SelectAll(TRUE);
    EXPECT_TRUE(pPart->GetFirstTrack()->IsSelected());
    // The state is stored as the plain number given, not reduced to selected or not.
    doc.midi.SetSelStateAll(7, TRUE);
    EXPECT_EQ(pPart->GetSelState(), 7);
}

TEST(MidiTest, PlaybackStateWithoutSequencer)
{
    RecordingDocument doc;
    EXPECT_FALSE(doc.midi.IsPlaying());
    EXPECT_FALSE(doc.midi.IsPaused());
    // Asking again with FALSE must answer this same controller, and having one must not by itself
    // make the document count as playing.
    CMidiPlayController* pController = doc.midi.GetPlayController(TRUE);
    ASSERT_NE(pController, nullptr);
    EXPECT_NE(pController->GetFeeder(), nullptr);
    EXPECT_EQ(doc.midi.GetPlayController(FALSE), pController);
    EXPECT_FALSE(doc.midi.IsPlaying());
    EXPECT_FALSE(doc.midi.IsRecording());
    EXPECT_FALSE(doc.midi.IsPlayingPositionDriven());
    EXPECT_FALSE(doc.midi.HasPerTrackView());
}

// The position stays at the range start or after it, and every move is
// reported.
TEST(MidiTest, ThePlayPositionNeverGoesBeforeTheRangeStart)
{
    // Being static, the list can be reached from a listener that captures nothing. It outlives the
    // test, so it is cleared first in case the test runs more than once.
    static std::vector<CMidi*> s_reported;
    s_reported.clear();
    CMidiPlayController::SetListener([](CMidi* pMidi, int nCode) {
        if (nCode == CMidiPlayController::NOTIFY_POSITION)
            s_reported.push_back(pMidi);
    });
    RecordingDocument doc;
    CMidiPart* pPart = doc.midi.AddPart(0);
    AddBars(*pPart, std::vector<std::pair<CMidiMeter, int>>(6, {CMidiMeter{4, 4, 24, 8}, 1}));
    doc.midi.SetWholePiece(FALSE);
    doc.midi.SetPlayRange(2, 4);
    // Two measures of 480 ticks put the range start at 960.
    const int nRangeStart = doc.midi.PositionToTick(2, 0, 0);
    CMidiPlayController* pController = doc.midi.GetPlayController(FALSE);
    EXPECT_EQ(pController->GetPosition(), nRangeStart);
    pController->MoveTo(0);
    EXPECT_EQ(pController->GetPosition(), nRangeStart);
    pController->MoveTo(nRangeStart + 7);
    EXPECT_EQ(pController->GetPosition(), nRangeStart + 7);
    // The first move was held at the range start and left the position unchanged, yet it is
    // reported like the second.
    EXPECT_EQ(s_reported, (std::vector<CMidi*>{&doc.midi, &doc.midi}));

    // A range from the start of the piece reads as -1 and plays from 0; a
    // move is never before 0.
    doc.midi.SetPlayRange(0, 4);
    // The controller keeps its own copy of the range, so it has to read it again after
    // SetPlayRange.
    pController->ReadRange();
    EXPECT_EQ(pController->GetRangeStart(), -1);
    EXPECT_EQ(pController->GetPosition(), 0);
    pController->MoveTo(-50);
    EXPECT_EQ(pController->GetPosition(), 0);
    // The listener is shared by the whole class, so it is taken off here; otherwise later tests
    // would go on filling this list.
    CMidiPlayController::SetListener(nullptr);
}

TEST(MidiTest, ChangeDivisionKeepsTheEndInsideAndUndoes)
{
    RecordingDocument doc;
    CMidiPart* pPart = doc.midi.AddPart(0);
    // The 3/4 bar is 360 ticks and the repeated 4/4 bar 960, so the old end is 1320.
    AddBars(*pPart, {{CMidiMeter{3, 4, 24, 8}, 1}, {CMidiMeter{}, 2}});
    const std::string strBefore = DumpBars(doc.midi);
    const int nOldEnd = doc.midi.GetEndTick();

    // Everything between begin and end becomes one undo step, which the single Undo and Redo at
    // the end of the test rely on.
    doc.manager.BeginOperation(0);
    doc.midi.ChangeDivision(&doc.manager, 60);
    doc.manager.EndOperation();
    EXPECT_EQ(doc.midi.GetDivision(), 60);
    EXPECT_GE(doc.midi.GetEndTick(), nOldEnd);
    // At division 60 the two bars shrink to 180 + 480 = 660 ticks. Three more 4/4 bars of 240
    // reach 1380, the first end not before the old 1320, which makes five bars.
    EXPECT_EQ(pPart->GetBarCount(), 5);
    EXPECT_GT(pPart->GetBarCount(), 2);
    // The appended bars carry the last bar's meter.
    EXPECT_EQ(pPart->GetLastSystem()->GetMeter(), CMidiMeter{});
    midi_test::ExpectUndoRedo(doc, strBefore);
}

} // namespace
} // namespace tv
