/*
 * Checks how a track keeps its notes, control events, tempos, end-of-track event and instrument
 * uses consistent while events are placed, stretched, moved and deleted. A fixture builds a small
 * document, and the tests act through the track or its measures, then read the result back from
 * the events themselves. Note tests compare a text picture of the tied pieces and count note-offs
 * across the track, so a stale one left in another bar shows up. Most expected values are absolute
 * ticks or bar offsets, worked out from 480 ticks a bar.
 */
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MidiTestDocument.h"
#include "Resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midi_test::RecordingDocument;

// The meta event type of a tempo change, passed to the find methods together with the meta status
// 0xFF.
constexpr int TEMPO = 0x51;

// A MIDI-only part of four 4/4 bars at division 120 (480 ticks a bar) with
// a second track that has a measure in every bar.
class MidiTrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The document owns the part and the track, and the fixture only keeps plain pointers to
        // them. A test may therefore point both members at another part, as the deletion test does
        // for each case.
        m_pTrack = midi_test::AddPartWithTrack(doc, 4);
        m_pPart = m_pTrack->GetPart();
    }

    // The document's instrument set takes ownership, so the returned pointer is for use only and
    // must not be deleted.
    CMidiInstrument* NewInstrument()
    {
        return doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
    }

    // The note goes straight into the bar's measure with key 60 and velocity 100. Tests that want
    // tied pieces call SetNoteDuration afterwards, since that is the call that divides a note at
    // the bar lines.
    CMidiNote* AddNote(int nBar, int nOffset, int nDuration)
    {
        auto pNote = std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, nOffset, nDuration);
        return static_cast<CMidiNote*>(m_pTrack->GetMeasureByIndex(nBar)->AddEvent(std::move(pNote)));
    }

    // Bar index, offset and duration of every piece, and where the note-off is.
    static std::string Pieces(CMidiNote* pNote)
    {
        // The walk only goes forward, so pass the first piece; starting from a later one would
        // leave the earlier pieces out of the text.
        std::string text;
        for (CMidiNote* pPiece = pNote; pPiece != nullptr; pPiece = pPiece->GetNextPiece())
            text += std::to_string(pPiece->GetMeasure()->GetBar()->GetBarIndex()) + "@"
                    + std::to_string(pPiece->GetPlayedOffset()) + "+" + std::to_string(pPiece->GetPlayedDuration()) + " ";
        const CMidiDurationEndEvent* pEnd = pNote->GetLastEndEvent();
        if (pEnd != nullptr)
            text += "off " + std::to_string(pEnd->GetMeasure()->GetBar()->GetBarIndex()) + "@"
                    + std::to_string(pEnd->GetPlayedOffset());
        return text;
    }

    // Scans the whole track rather than following a note's links, which also finds a note-off that
    // no note points to any more.
    int CountEndEvents() const
    {
        int nCount = 0;
        for (int m = 0; m < m_pTrack->GetMeasureCount(); ++m) {
            const CMidiMeasure* pMeasure = m_pTrack->GetMeasureByIndex(m);
            for (int i = 0; i < pMeasure->GetEventCount(); ++i)
                nCount += pMeasure->GetEvent(i)->GetStatus() == CMidiTrackEvent::statusNoteOff;
        }
        return nCount;
    }

    RecordingDocument doc;
    CMidiPart* m_pPart = nullptr;
    CMidiTrack* m_pTrack = nullptr;
};

TEST_F(MidiTrackTest, LongNotesSplitIntoTiedPiecesAndShrinkBack)
{
    // The repeated bar is where splitting stops. With 1200 ticks from offset 360, 120 fill bar 0
    // and 480 fill bar 1, and the remaining 600 stay in bar 2 as one piece running past its 480
    // ticks.
    m_pPart->GetBarByIndex(2)->SetRepeatCount(2);
    CMidiNote* pNote = AddNote(0, 360, 100);

    struct Step {
        int nDuration;
        const char* pieces;
    };
    // The steps run in order on the same note, so the later ones also prove that surplus pieces
    // and their note-offs go away. A note ending exactly on a bar line keeps its note-off in the
    // bar it fills, as 0@480, not at offset 0 of the next.
    const Step steps[] = {
        {120, "0@360+120 off 0@480"},
        {600, "0@360+120 1@0+480 off 1@480"},
        {1200, "0@360+120 1@0+480 2@0+600 off 2@600"},
        {100, "0@360+100 off 0@460"},
        {0, "0@360+0 off 0@360"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(m_pTrack->SetNoteDuration(pNote, step.nDuration));
        EXPECT_EQ(Pieces(pNote), step.pieces) << step.nDuration;
        EXPECT_EQ(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed), step.nDuration);
        EXPECT_EQ(CountEndEvents(), 1) << step.nDuration;
    }
}

TEST_F(MidiTrackTest, SplitPiecesCarryTheNoteAndItsInstrument)
{
    CMidiInstrument& instrument = *NewInstrument();
    CMidiNote* pNote = AddNote(0, 360, 100);
    // Set before the note is lengthened, so that the second piece has to take the instrument over
    // from the first.
    pNote->SetInstrument(&instrument);
    m_pTrack->SetNoteDuration(pNote, 600);
    CMidiNote* pSecond = pNote->GetNextPiece();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetKey(), 60);
    EXPECT_EQ(pSecond->GetInstrument(), &instrument);
    EXPECT_EQ(pSecond->GetPrevPiece(), pNote);
    EXPECT_EQ(pNote->GetLastEndEvent()->GetFirstPieceOfNote(), pNote);
    // Uses are counted by piece, not by whole note: the instrument and the track both count two
    // for this one note.
    EXPECT_EQ(instrument.GetNoteUseCount(), 2);
    EXPECT_EQ(m_pTrack->GetNoteUseCount(&instrument), 2);

    // 360 + 50 ends at 410, inside bar 0, so the second piece goes and has to give back its
    // instrument use.
    m_pTrack->SetNoteDuration(pNote, 50);
    EXPECT_EQ(pNote->GetNextPiece(), nullptr);
    EXPECT_EQ(instrument.GetNoteUseCount(), 1);
    EXPECT_EQ(m_pTrack->GetNoteUseCount(&instrument), 1);
}

// Deleting a later piece of a tied note, as clearing its measure does,
// leaves the note the pieces before it up to where that piece begins, and
// no negative length where the note begins after it: past the end of its
// shrunk bar, or moved on without it.
TEST_F(MidiTrackTest, DeletingALaterPieceLeavesTheNoteItsEarlierPieces)
{
    struct Case {
        const char* name;
        int nDuration;
        std::function<void(CMidiNote*)> displace;
        const char* pieces;
    };
    // The lambdas capture by reference and read the track and part members when called, so they
    // act on the part made for the current case. A 3/8 bar has 180 ticks. In the first case the
    // note at 360 then lies beyond its bar, and bar length minus offset would give -180. In the
    // last, the 480-tick middle piece is cut to 180, where the deleted piece began.
    const Case cases[] = {
        {"first piece past its shrunk bar's end", 200,
         [&](CMidiNote*) { m_pPart->GetBarByIndex(0)->SetTimeSignature(3, 8, 24, 8); }, "0@360+120 off 0@480"},
        {"first piece moved on alone", 200, [&](CMidiNote* pNote) { ASSERT_TRUE(m_pTrack->MoveEvent(pNote, 1260)); },
         "2@300+120 off 2@420"},
        {"middle piece past its shrunk bar's end", 700,
         [&](CMidiNote*) { m_pPart->GetBarByIndex(1)->SetTimeSignature(3, 8, 24, 8); }, "0@360+120 1@0+180 off 1@180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each in a part of its own.
        m_pTrack = midi_test::AddPartWithTrack(doc, 4);
        m_pPart = m_pTrack->GetPart();
        CMidiNote* pNote = AddNote(0, 360, 100);
        ASSERT_TRUE(m_pTrack->SetNoteDuration(pNote, c.nDuration));
        c.displace(pNote);
        // Taken after the displacement, which is not part of the recorded operation; undo has to
        // lead back to this state, not to the undisplaced note.
        const std::string strBefore = midi_test::DumpModel(doc.midi);

        // The last piece, in bar 1 or 2.
        doc.manager.BeginOperation(IDS_DELETE_MIDI_EVENT);
        pNote->GetLastTiedPiece()->Delete(&doc.manager);
        doc.manager.EndOperation();
        EXPECT_EQ(Pieces(pNote), c.pieces);
        EXPECT_EQ(CountEndEvents(), 1);
        midi_test::ExpectUndoRedo(doc, strBefore, midi_test::DumpModel);
    }
}

TEST_F(MidiTrackTest, PlacingANoteBeyondTheLastBarAppendsBars)
{
    CMidiNote* pNote = AddNote(0, 0, 100);
    // 2500 is 5 * 480 + 100, so the note needs bar 5 at offset 100 and the part grows from four
    // bars to six.
    ASSERT_TRUE(m_pTrack->PlaceNote(pNote, 2500, 100));
    EXPECT_EQ(m_pPart->GetBarCount(), 6);
    // Bars belong to the part, so its other track has to gain measures as well.
    EXPECT_EQ(m_pPart->GetFirstTrack()->GetMeasureCount(), 6);
    EXPECT_EQ(m_pTrack->GetMeasureCount(), 6);
    EXPECT_EQ(pNote->GetMeasure(), m_pTrack->GetMeasureByIndex(5));
    EXPECT_EQ(pNote->GetAbsoluteTime(), 2500);
    EXPECT_EQ(Pieces(pNote), "5@100+100 off 5@200");
    // Neither the note nor its note-off may stay behind in the old measure.
    EXPECT_EQ(m_pTrack->GetFirstMeasure()->GetEventCount(), 0);
}

TEST_F(MidiTrackTest, FindEventBeforeIsStrictlyBefore)
{
    // A tempo given to any track lands in the first track.
    CMidiTrack* pFirst = m_pPart->GetFirstTrack();
    auto pTempo = std::make_unique<CMidiTempo>(doc.midi.NextObjectId());
    CMidiTrackEvent* pPlaced = m_pTrack->GetMeasureByIndex(1)->AddEvent(std::move(pTempo));
    EXPECT_EQ(pPlaced->GetTrack(), pFirst);
    // The track it was added through must not hold the tempo as well.
    EXPECT_EQ(m_pTrack->FindNextEvent(nullptr, 0xFF, TEMPO), nullptr);
    // The tempo sits at tick 480, the start of bar 1. A search before 480 misses it and one before
    // 481 finds it, while FindEventAt wants the exact tick.
    EXPECT_EQ(pFirst->FindEventBefore(480, 0xFF, TEMPO), nullptr);
    EXPECT_EQ(pFirst->FindEventBefore(481, 0xFF, TEMPO), pPlaced);
    EXPECT_EQ(pFirst->FindEventBefore(5000, 0xFF, TEMPO), pPlaced);
    EXPECT_EQ(pFirst->FindEventAt(480, 0xFF, TEMPO), pPlaced);
    EXPECT_EQ(pFirst->FindEventAt(481, 0xFF, TEMPO), nullptr);
    // A null start takes in the whole track in either direction, so the single tempo is found both
    // ways.
    EXPECT_EQ(pFirst->FindNextEvent(nullptr, 0xFF, TEMPO), pPlaced);
    EXPECT_EQ(pFirst->FindPrevEvent(nullptr, 0xFF, TEMPO), pPlaced);
}

TEST_F(MidiTrackTest, EndOfTrackStaysAtTheEndOfTheLastBar)
{
    // 1920 is 4 * 480, a tick that is both the end of bar 3 and the start of a bar 4. The end of
    // track takes the first reading and adds no bar.
    m_pTrack->SetEndOfTrack(1920);
    CMidiMetaEOT* pEnd = m_pTrack->GetEndOfTrack();
    ASSERT_NE(pEnd, nullptr);
    EXPECT_EQ(pEnd->GetMeasure(), m_pTrack->GetMeasureByIndex(3));
    EXPECT_EQ(pEnd->GetPlayedOffset(), 480);
    EXPECT_EQ(m_pPart->GetBarCount(), 4);

    CMidiTrackEvent* pControl =
        m_pTrack->GetFirstMeasure()->AddEvent(std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 100));
    // An ordinary event at the same tick takes the other reading: it opens bar 4 and lands there
    // at offset 0.
    ASSERT_TRUE(m_pTrack->PlaceEvent(pControl, 1920, FALSE));
    EXPECT_EQ(m_pPart->GetBarCount(), 5);
    EXPECT_EQ(pControl->GetMeasure(), m_pTrack->GetMeasureByIndex(4));
    EXPECT_EQ(pControl->GetPlayedOffset(), 0);
    // Placing it again at its tick changes nothing.
    EXPECT_TRUE(m_pTrack->PlaceEvent(pControl, 1920, FALSE));

    // The end of track going away clears the track's pointer.
    pEnd->GetMeasure()->RemoveEvent(pEnd, TRUE);
    EXPECT_EQ(m_pTrack->GetEndOfTrack(), nullptr);
}

TEST_F(MidiTrackTest, APlacementWithoutATargetMeasureLeavesTheEvent)
{
    // A track without a measure in the last bar.
    auto pShort = std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE);
    CMidiTrack* pTrack = pShort.get();
    m_pPart->AppendTrack(std::move(pShort));
    // One measure against the part's four bars, so this track reaches no further than bar 0.
    pTrack->AppendMeasure(std::make_unique<CMidiMeasure>(doc.midi.NextObjectId()), nullptr);
    CMidiTrackEvent* pControl =
        pTrack->GetFirstMeasure()->AddEvent(std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 100));
    pControl->SetOffsets(10, 10);
    // Tick 1000 falls in bar 2, which the part has but this track does not. The call reports
    // failure and must leave the event in its old measure at its old offset.
    EXPECT_FALSE(pTrack->PlaceEvent(pControl, 1000, FALSE));
    EXPECT_EQ(pControl->GetMeasure(), pTrack->GetFirstMeasure());
    EXPECT_EQ(pControl->GetAbsoluteTime(), 10);
}

TEST_F(MidiTrackTest, DrumTracksKeepOneProgramChangePerInstrument)
{
    m_pPart->SetDrumTrack(m_pTrack);
    CMidiInstrument& drums = *NewInstrument();
    // Drops the hints sent during the set-up, so that the comparisons below see only those caused
    // by the instrument's use.
    doc.hints.clear();
    CMidiNote* pFirst = AddNote(1, 0, 100);
    pFirst->SetInstrument(&drums);
    CMidiNote* pSecond = AddNote(2, 0, 100);
    pSecond->SetInstrument(&drums);

    const CMidiMeasure* pMeasure = m_pTrack->GetFirstMeasure();
    // Both notes share one program change, put at the very start of the track although the first
    // note is in bar 1.
    ASSERT_EQ(pMeasure->GetEventCount(), 1);
    const auto* pChange = static_cast<const CMidiProgramChange*>(pMeasure->GetEvent(0));
    EXPECT_EQ(pChange->GetStatus(), CMidiTrackEvent::statusProgram);
    EXPECT_TRUE(pChange->FollowsInstrument());
    EXPECT_EQ(pChange->GetInstrument(), &drums);
    EXPECT_EQ(pChange->GetPlayedOffset(), 0);
    // Two notes and the automatic program change, which counts as a use itself.
    EXPECT_EQ(m_pTrack->GetInstrumentUseCount(&drums), 3);
    EXPECT_EQ(doc.HintNumbers(), std::vector<int>{CMidiHint::instrumentsChanged});

    // The program change has to outlive the first note because the second still plays the
    // instrument. It goes with the last note, even though its own use is still counted at that
    // point.
    pFirst->GetMeasure()->RemoveEvent(pFirst, TRUE);
    EXPECT_EQ(pMeasure->GetEventCount(), 1);
    pSecond->GetMeasure()->RemoveEvent(pSecond, TRUE);
    EXPECT_EQ(pMeasure->GetEventCount(), 0);
    EXPECT_EQ(m_pTrack->GetInstrumentUseCount(&drums), 0);
    EXPECT_EQ(drums.GetEventUseCount(), 0);
    // One hint when the instrument came into use and one when it went out; the second note and the
    // first removal send none.
    EXPECT_EQ(doc.HintNumbers(), (std::vector<int>{CMidiHint::instrumentsChanged, CMidiHint::instrumentsChanged}));
}

TEST_F(MidiTrackTest, UsedInstrumentsComeInTheOrderOfTheirFirstUse)
{
    CMidiInstrument* a = NewInstrument();
    CMidiInstrument* b = NewInstrument();
    CMidiInstrument* c = NewInstrument();
    using List = std::vector<CMidiInstrument*>;
    // The repeated c gives it two uses but a single place in the list, that of its first use.
    for (CMidiInstrument* pInstrument : {c, a, b, c})
        m_pTrack->AddEventUse(pInstrument);
    EXPECT_EQ(m_pTrack->GetUsedInstruments(FALSE), (List{c, a, b}));
    m_pTrack->AddNoteUse(b);
    m_pTrack->AddNoteUse(a);
    // The note uses were added b first, yet a leads: the list for notes keeps the order of the
    // event uses.
    EXPECT_EQ(m_pTrack->GetUsedInstruments(TRUE), (List{a, b}));
    // An instrument that stops being used and comes back is used last.
    m_pTrack->RemoveEventUse(c);
    // One of c's two uses remains, so it keeps its place at the front.
    EXPECT_EQ(m_pTrack->GetUsedInstruments(FALSE), (List{c, a, b}));
    m_pTrack->RemoveEventUse(c);
    EXPECT_EQ(m_pTrack->GetUsedInstruments(FALSE), (List{a, b}));
    m_pTrack->AddEventUse(c);
    EXPECT_EQ(m_pTrack->GetUsedInstruments(FALSE), (List{a, b, c}));
    m_pTrack->RemoveNoteUse(a);
    EXPECT_EQ(m_pTrack->GetUsedInstruments(TRUE), (List{b}));
    // Losing its last note use takes a out of the list for notes only, as its event use still
    // stands.
    EXPECT_EQ(m_pTrack->GetUsedInstruments(FALSE), (List{a, b, c}));
}

TEST_F(MidiTrackTest, PlainTracksKeepNoAutomaticProgramChange)
{
    CMidiInstrument& piano = *NewInstrument();
    AddNote(1, 0, 100)->SetInstrument(&piano);
    EXPECT_EQ(m_pTrack->GetFirstMeasure()->GetEventCount(), 0);
    // Only the note counts here, since a track that is not the drum track adds no program change
    // of its own.
    EXPECT_EQ(m_pTrack->GetInstrumentUseCount(&piano), 1);
}

TEST_F(MidiTrackTest, ADivisionChangeKeepsEveryTickOfAMidiOnlyTrack)
{
    CMidiTrackEvent* pControl =
        m_pTrack->GetMeasureByIndex(2)->AddEvent(std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 100));
    pControl->SetOffsets(40, 40);
    CMidiNote* pNote = AddNote(1, 400, 100);
    // From offset 400 the bar has 80 ticks left, so the 200 ticks divide into 80 and 120.
    m_pTrack->SetNoteDuration(pNote, 200);
    ASSERT_EQ(pControl->GetAbsoluteTime(), 1000);
    ASSERT_EQ(Pieces(pNote), "1@400+80 2@0+120 off 2@120");

    // Halving the division makes a 4/4 bar 240 ticks long. Events keep their ticks and change bars
    // instead: 1000 is 4 * 240 + 40, and the note at 880 is 3 * 240 + 160. It again has 80 ticks
    // to the bar line, and its note-off moves along with the second piece.
    doc.midi.ChangeDivision(nullptr, 60);
    EXPECT_EQ(pControl->GetAbsoluteTime(), 1000);
    EXPECT_EQ(pControl->GetMeasure()->GetBar()->GetBarIndex(), 4);
    EXPECT_EQ(pControl->GetPlayedOffset(), 40);
    EXPECT_EQ(pNote->GetAbsoluteTime(), 880);
    EXPECT_EQ(Pieces(pNote), "3@160+80 4@0+120 off 4@120");
    EXPECT_EQ(CountEndEvents(), 1);
}

TEST_F(MidiTrackTest, InstrumentsComeFromProgramChangesThenNotes)
{
    CMidiInstrument* pPiano = NewInstrument();
    CMidiInstrument* pOrgan = NewInstrument();
    // Both instruments share channel 1, the channel the program searches below ask for.
    pPiano->SetChannel(1);
    pOrgan->SetChannel(1);
    EXPECT_EQ(m_pTrack->GetInstrument(), nullptr);
    AddNote(0, 0, 10)->SetInstrument(pPiano);
    EXPECT_EQ(m_pTrack->GetInstrument(), pPiano);

    auto pOwned = std::make_unique<CMidiProgramChange>(doc.midi.NextObjectId());
    pOwned->SetInstrument(pOrgan);
    CMidiTrackEvent* pChange = m_pTrack->GetMeasureByIndex(1)->AddEvent(std::move(pOwned));
    // The program change wins over the note although it comes a bar later.
    EXPECT_EQ(m_pTrack->GetInstrument(), pOrgan);
    // Asking by tick looks at program changes alone: the piano note at tick 0 does not count.
    // Unlike FindEventBefore, the search includes the tick itself, so 480 finds the change.
    EXPECT_EQ(m_pTrack->GetInstrumentAt(479), nullptr);
    EXPECT_EQ(m_pTrack->GetInstrumentAt(480), pOrgan);
    EXPECT_EQ(m_pTrack->FindProgramChange(1000, 1, 0), pChange);
    EXPECT_EQ(m_pTrack->FindProgramInstrument(480, 1, 0), pOrgan);
    // The change is in reach at tick 1000 but on another channel, so nothing matches.
    EXPECT_EQ(m_pTrack->FindProgramChange(1000, 2, 0), nullptr);
    EXPECT_EQ(m_pTrack->FindProgramChange(479, 1, 0), nullptr);
}

TEST_F(MidiTrackTest, TitlesNameTheTrackAndItsPart)
{
    m_pTrack->SetName(CString("Flute"));
    EXPECT_EQ(std::string(m_pTrack->GetTitle(FALSE)), "1: Flute");
    EXPECT_EQ(std::string(m_pPart->GetFirstTrack()->GetTitle(FALSE)), "0");
    // The new part already has a track 0, so the two appended below become tracks 1 and 2.
    CMidiPart* pSecond = doc.midi.AddPart(1);
    pSecond->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    pSecond->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    pSecond->GetTrack(2)->SetName(CString("Flute"));
    // Parts are numbered from one and tracks from zero. Both numbers are padded to two places,
    // which is why the expected text has double spaces.
    EXPECT_EQ(std::string(pSecond->GetTrack(2)->GetTitle(FALSE)), "Part  2, Track  2: Flute");
    EXPECT_EQ(std::string(pSecond->GetTrack(1)->GetTitle(FALSE)), "Part  2, Track  1");
    // TRUE leaves the part out, giving the short form used for the first part's track above.
    EXPECT_EQ(std::string(pSecond->GetTrack(2)->GetTitle(TRUE)), "2: Flute");
    // The global index counts on through the parts: two tracks in the first part, plus index 2
    // here.
    EXPECT_EQ(pSecond->GetTrack(2)->GetGlobalIndex(), 4);
}

} // namespace
} // namespace tv
