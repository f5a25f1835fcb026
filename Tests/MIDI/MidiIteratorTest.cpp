/*
 * Walks MIDI events in both directions and compares the whole walk with a line of text. A track
 * iterator covers one track and a flat iterator merges several by time, both advancing with Next.
 * DescribePosition turns one position into a word and WalkAll strings the words together up to the
 * end. The walks run either over the bars as they are linked or along a play order with repeats,
 * where ticks count playing time and a jump yields a marker. The last tests use the document for
 * applying program changes to the instruments of later events.
 */
#include "MidiPlayOrderScore.h"
#include "MidiTestDocument.h"
#include "MIDI/MidiFlatIterator.h"
#include "MIDI/MidiTrackIterator.h"
#include "Score/SystemSequence.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midi_test::PlayOrderScore;

// "p5@t" a program change, "n60@t" a note, "/60@t" its end, "end@t" the
// end of track, "|t" a bar marker; with bTracks the track index follows as ":n".
std::string DescribePosition(const IMidiIterator& iterator, BOOL bTracks, int nKind = 0)
{
    const std::string strTime = std::to_string(iterator.GetTime(nKind));
    std::string text;
    const CMidiTrackEvent* pEvent = iterator.GetEvent();
    // The marker is asked for first, so the event pointer is not used at a bar marker. Otherwise
    // the iterator must stand on an event, because the later branches call into it.
    if (iterator.IsBarMarker())
        text = "|" + strTime;
    else if (const auto* pProgram = EventCast<CMidiProgramChange>(pEvent))
        text = "p" + std::to_string(pProgram->GetProgram()) + "@" + strTime;
    else if (const auto* pNote = EventCast<CMidiNote>(pEvent))
        text = "n" + std::to_string(pNote->GetKey()) + "@" + strTime;
    else if (pEvent->IsEndOfTrack())
        text = "end@" + strTime;
    else if (const auto* pEnd = EventCast<CMidiDurationEndEvent>(pEvent))
        text = "/" + std::to_string(static_cast<const CMidiNote*>(pEnd->GetStartEvent())->GetKey()) + "@" + strTime;
    else
        text = "?@" + strTime;
    // A position may have no measure, and then the track index is left out even if it was asked
    // for.
    const CMidiMeasure* pMeasure = iterator.GetMeasure();
    if (bTracks && pMeasure != nullptr)
        text += ":" + std::to_string(pMeasure->GetTrack()->GetIndex());
    return text;
}

// Steps before it describes, so the position the iterator already stands on is not part of the
// text. Afterwards the iterator is used up and needs a seek or a new direction before it can yield
// again.
std::string WalkAll(IMidiIterator& iterator, BOOL bTracks = FALSE)
{
    std::string text;
    while (iterator.Next())
        text += (text.empty() ? "" : " ") + DescribePosition(iterator, bTracks);
    EXPECT_TRUE(iterator.IsAtEnd());
    return text;
}

// A MIDI-only part of four 4/4 bars (480 ticks each) with a second track.
class MidiLinkedBarsWalkTest : public ::testing::Test {
protected:
    MidiLinkedBarsWalkTest() : m_pTrack(midi_test::AddPartWithTrack(doc, 4)) {}

    // Without a track the change goes on m_pTrack, the part's second one. The offset counts from
    // the start of the bar, so offset 10 in bar 2 is heard at 2 * 480 + 10 = 970. The bar owns the
    // event and the returned pointer only refers to it.
    CMidiProgramChange* AddProgram(int nBar, int nOffset, int nProgram, CMidiTrack* pTrack = nullptr)
    {
        auto pChange = std::make_unique<CMidiProgramChange>(doc.midi.NextObjectId());
        pChange->SetProgram(nProgram);
        pChange->SetOffsets(nOffset, nOffset);
        CMidiTrack* pOn = pTrack != nullptr ? pTrack : m_pTrack;
        return static_cast<CMidiProgramChange*>(pOn->GetMeasureByIndex(nBar)->AddEvent(std::move(pChange)));
    }

    // Has to stay ahead of m_pTrack, whose initialiser already uses the document.
    midi_test::RecordingDocument doc;
    CMidiTrack* m_pTrack;
};

// Bars 1 and 3 are empty and leave no trace in the walk. Before the first step and after the last
// one the time is an extreme value, INT_MIN on the early side and INT_MAX on the late side, so the
// two swap places when going backward.
TEST_F(MidiLinkedBarsWalkTest, EmptyBarsArePassedOverWithoutMarkers)
{
    AddProgram(0, 10, 1);
    AddProgram(2, 10, 3);
    CMidiTrackIterator forward(TRUE, m_pTrack, nullptr, FALSE);
    EXPECT_EQ(forward.GetTime(0), INT_MIN);
    EXPECT_TRUE(forward.IsBeforeStart());
    EXPECT_EQ(WalkAll(forward), "p1@10 p3@970");
    EXPECT_EQ(forward.GetTime(0), INT_MAX);
    EXPECT_FALSE(forward.Next());

    CMidiTrackIterator backward(FALSE, m_pTrack, nullptr, FALSE);
    EXPECT_EQ(backward.GetTime(0), INT_MAX);
    EXPECT_EQ(WalkAll(backward), "p3@970 p1@10");
    EXPECT_EQ(backward.GetTime(0), INT_MIN);
}

// Bar 3 repeats bar 2, which is itself flagged, so both fall back to bar 1. Its event at offset
// 100 is heard at 580, 960 + 100 = 1060 and 1440 + 100 = 1540. Program 9, which bar 2 holds
// itself, stays silent.
TEST_F(MidiLinkedBarsWalkTest, ARepeatLastMeasurePlaysTheNearestUnflaggedOneAtItsOwnTimes)
{
    AddProgram(1, 100, 2);
    AddProgram(2, 5, 9);
    m_pTrack->GetMeasureByIndex(2)->SetRepeatLastFlag(TRUE);
    m_pTrack->GetMeasureByIndex(3)->SetRepeatLastFlag(TRUE);
    CMidiTrackIterator iterator(TRUE, m_pTrack, nullptr, FALSE);
    EXPECT_EQ(WalkAll(iterator), "p2@580 p2@1060 p2@1540");

    // The position names the bar's own measure for the borrowed event.
    iterator.Seek(0, 0);
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.GetMeasure(), m_pTrack->GetMeasureByIndex(1));
    ASSERT_TRUE(iterator.Next());
    // The event still reports the bar it is stored in, while the iterator reports the bar being
    // played. Code that needs the sounding place has to ask the iterator.
    EXPECT_EQ(iterator.GetEvent()->GetMeasure(), m_pTrack->GetMeasureByIndex(1));
    EXPECT_EQ(iterator.GetMeasure(), m_pTrack->GetMeasureByIndex(2));
    EXPECT_EQ(iterator.GetPositionTime(), 960 + 100);
}

TEST_F(MidiLinkedBarsWalkTest, SeekingOntoABarStartYieldsItsEventGoingForwardAndTheBarBeforeGoingBack)
{
    AddProgram(0, 470, 1);
    AddProgram(1, 0, 2);
    AddProgram(1, 100, 3);
    CMidiTrackIterator iterator(TRUE, m_pTrack, nullptr, FALSE);
    // Going forward, an event exactly on the tick is still to come, and going backward it is
    // already passed. From 480 the forward walk therefore begins with p2@480 and the backward walk
    // with p1@470.
    const struct {
        BOOL bForward;
        int nTick;
        const char* walk;
    } cases[] = {
        {TRUE, 480, "p2@480 p3@580"},
        {FALSE, 480, "p1@470"},
        {TRUE, 0, "p1@470 p2@480 p3@580"},
        {TRUE, 481, "p3@580"},
        {FALSE, 580, "p2@480 p1@470"},
        {FALSE, 5000, "p3@580 p2@480 p1@470"},
        {TRUE, 5000, ""},
        // A negative tick only resets: the walk starts from the first bar.
        {TRUE, -1, "p1@470 p2@480 p3@580"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nTick) + (c.bForward ? " forward" : " backward"));
        // One iterator serves all the cases, so each seek also has to clear what the previous walk
        // left behind, including having reached the end.
        iterator.SetDirectionAndSeek(c.bForward, 0, c.nTick);
        EXPECT_TRUE(iterator.IsBeforeStart());
        EXPECT_EQ(WalkAll(iterator), c.walk);
    }
}

// At equal ticks the track order decides first and the order within the track second. p3 therefore
// comes before p2, although it was added later. Backward is the exact mirror image.
TEST_F(MidiLinkedBarsWalkTest, TracksAtOneTickComeInTrackOrderAndBackInReverse)
{
    CMidiTrack* pFirst = doc.midi.GetPart(0)->GetTrack(0);
    AddProgram(0, 0, 1, pFirst);
    AddProgram(0, 0, 2);
    AddProgram(0, 0, 3, pFirst);
    AddProgram(1, 0, 4);
    CMidiFlatIterator forward(TRUE, &doc.midi, FALSE);
    EXPECT_EQ(WalkAll(forward, TRUE), "p1@0:0 p3@0:0 p2@0:1 p4@480:1");
    CMidiFlatIterator backward(FALSE, &doc.midi, FALSE);
    EXPECT_EQ(WalkAll(backward, TRUE), "p4@480:1 p2@0:1 p3@0:0 p1@0:0");

    // Turning round mid-walk goes back from where the walk stands.
    CMidiFlatIterator turning(TRUE, doc.midi.GetPart(0), nullptr, FALSE);
    ASSERT_TRUE(turning.Next());
    ASSERT_TRUE(turning.Next());
    ASSERT_TRUE(turning.Next());
    EXPECT_EQ(DescribePosition(turning, TRUE), "p2@0:1");
    // The walk stands on p2 and does not yield it a second time. The first step back gives p3, the
    // event before it.
    turning.SetDirection(FALSE);
    EXPECT_EQ(WalkAll(turning, TRUE), "p3@0:0 p1@0:0");
}

TEST_F(MidiLinkedBarsWalkTest, TheFlatIteratorTakesTracksInAndOutAndSkipsEvents)
{
    CMidiTrack* pFirst = doc.midi.GetPart(0)->GetTrack(0);
    AddProgram(0, 0, 1, pFirst);
    AddProgram(1, 0, 2, pFirst);
    CMidiProgramChange* pSkipped = AddProgram(1, 0, 3);
    AddProgram(2, 0, 4);

    // With no tracks the iterator is at its end from the beginning, so the time is the late
    // extreme going forward and the early one going backward.
    CMidiFlatIterator empty(TRUE, std::vector<CMidiTrack*>{}, FALSE);
    EXPECT_EQ(empty.GetTime(0), INT_MAX);
    EXPECT_FALSE(empty.Next());
    empty.SetDirection(FALSE);
    EXPECT_EQ(empty.GetTime(0), INT_MIN);

    CMidiFlatIterator iterator(TRUE, std::vector<CMidiTrack*>{pFirst}, FALSE);
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(DescribePosition(iterator, TRUE), "p1@0:0");
    // A track that joins during a walk must not move the position. Its events take part from the
    // next step on.
    iterator.AddTrack(m_pTrack);
    EXPECT_EQ(iterator.GetIteratorCount(), 2);
    EXPECT_EQ(DescribePosition(iterator, TRUE), "p1@0:0");
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(DescribePosition(iterator, TRUE), "p2@480:0");
    // p3 at 480 would be next on the second track. Once it is marked as skipped, the walk passes
    // over it.
    iterator.SkipEvent(pSkipped);
    // The current position p2 belongs to the track being taken out, so the iterator has to move on
    // by itself. The next event left is p4 at 960, and after it nothing remains.
    iterator.RemoveTrack(pFirst);
    EXPECT_EQ(DescribePosition(iterator, TRUE), "p4@960:1");
    EXPECT_EQ(WalkAll(iterator, TRUE), "");
}

// Systems 0 and 1 repeated, then system 2: the bars play 0 1 0 1 2.
class MidiPlayOrderWalkTest : public ::testing::Test {
protected:
    MidiPlayOrderWalkTest() { score.Repeat(0, 1); }

    // Builds a new sequence for each call, which the caller owns. The five entries are 0 1 0 1 2,
    // so the playing time is 5 * 480 = 2400 ticks.
    std::unique_ptr<CSystemSequence> Sequence() const
    {
        std::unique_ptr<CSystemSequence> pSequence = score.pPart->CollectScoreSystems();
        EXPECT_EQ(pSequence->GetCount(), 5);
        return pSequence;
    }

    PlayOrderScore score{3, 2};
};

// The second pass begins after two bars, at 960, and its marker comes before the events on that
// tick. Bar 2 is the fifth to play and starts at 4 * 480 = 1920. There is no marker at 480 or
// 1920, where the bars simply follow one another. Three tracks give three ends.
TEST_F(MidiPlayOrderWalkTest, RepeatedBarsComeTwiceWithOneMarkerPerPartAtTheJump)
{
    score.AddProgram(1, 0, 0, 1);
    score.AddProgram(1, 1, 0, 2);
    score.AddProgram(1, 2, 0, 3);
    score.AddProgram(2, 0, 10, 11);
    score.AddProgram(2, 2, 10, 13);
    // The test gives up the sequence to the flat iterator here. The track iterator further down
    // only gets a plain pointer, and the test has to keep that sequence alive.
    CMidiFlatIterator forward(TRUE, score.pPart, Sequence().release(), TRUE);
    EXPECT_EQ(WalkAll(forward), "p1@0 p11@10 p2@480 |960 p1@960 p11@970 p2@1440 p3@1920 p13@1930 end@2400 end@2400 end@2400");
    CMidiFlatIterator backward(FALSE, &score.midi, TRUE);
    EXPECT_EQ(WalkAll(backward), "end@2400 end@2400 end@2400 p13@1930 p3@1920 p2@1440 p11@970 p1@960 |960 p2@480 p11@10 p1@0");

    // A single track: its marker, and the bar played before the current one.
    std::unique_ptr<CSystemSequence> pSequence = Sequence();
    CMidiTrackIterator track(TRUE, score.pPart->GetTrack(2), pSequence.get(), FALSE);
    EXPECT_EQ(WalkAll(track), "p11@10 |960 p11@970 p13@1930 end@2400");
    track.Seek(0, 960);
    ASSERT_TRUE(track.Next());
    EXPECT_EQ(DescribePosition(track, FALSE), "|960");
    // At the marker the iterator has already arrived in bar 0 for the second time, as entry 2
    // counted from 0. The previous bar is the one played before it, bar 1, and not a neighbour in
    // the score.
    EXPECT_EQ(track.GetBar(), score.pPart->GetBarByIndex(0));
    EXPECT_EQ(track.GetPreviousBar(), score.pPart->GetBarByIndex(1));
    EXPECT_EQ(track.GetSequenceIndex(), 2);
}

TEST_F(MidiPlayOrderWalkTest, SeekingAlongThePlayOrderAndOntoBarStarts)
{
    score.AddProgram(1, 0, 0, 1);
    score.AddProgram(1, 1, 0, 2);
    score.AddProgram(1, 2, 0, 3);
    std::unique_ptr<CSystemSequence> pSequence = Sequence();
    CMidiTrackIterator iterator(TRUE, score.pPart->GetTrack(1), pSequence.get(), FALSE);
    // bToBar chooses how the tick is read. As a play tick, 960 is the second pass of bar 0. As a
    // tick in the unrepeated bars it is the start of bar 2, which is played at 1920.
    const struct {
        BOOL bForward;
        BOOL bToBar;
        int nTick;
        const char* walk;
    } cases[] = {
        // Play ticks: the second pass of bar 0 starts at 960, after a jump.
        {TRUE, FALSE, 960, "|960 p1@960 p2@1440 p3@1920 end@2400"},
        {TRUE, FALSE, 961, "p2@1440 p3@1920 end@2400"},
        {FALSE, FALSE, 961, "p1@960 |960 p2@480 p1@0"},
        // Going back from the jump crosses it first.
        {FALSE, FALSE, 960, "|960 p2@480 p1@0"},
        // Own bar ticks: bar 2 starts at 960 and has one entry, the fifth.
        {TRUE, TRUE, 960, "p3@1920 end@2400"},
        {FALSE, TRUE, 960, "p2@1440 p1@960 |960 p2@480 p1@0"},
        // Bar 1's first entry is the second.
        {TRUE, TRUE, 480, "p2@480 |960 p1@960 p2@1440 p3@1920 end@2400"},
        {TRUE, TRUE, 0, "p1@0 p2@480 |960 p1@960 p2@1440 p3@1920 end@2400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nTick) + (c.bForward ? " forward" : " backward") + (c.bToBar ? " to bar" : ""));
        if (c.bToBar)
            iterator.SetDirectionAndSeekToBar(c.bForward, 0, c.nTick);
        else
            iterator.SetDirectionAndSeek(c.bForward, 0, c.nTick);
        EXPECT_EQ(WalkAll(iterator), c.walk);
    }
}

// Both notes start at 1920 and end at 2020, so only the track order can separate them. It must
// hold for starts and ends alike, and turn round as a whole going backward.
TEST_F(MidiPlayOrderWalkTest, NotesOfTwoTracksAtOneTickKeepTheirOrderBothWays)
{
    score.AddNote(1, 2, 0, 60, 100);
    score.AddNote(2, 2, 0, 64, 100);
    CMidiFlatIterator forward(TRUE, &score.midi, TRUE);
    // The part's jump marker comes from its first track going forward and
    // from its last going backward.
    EXPECT_EQ(WalkAll(forward, TRUE), "|960:0 n60@1920:1 n64@1920:2 /60@2020:1 /64@2020:2 end@2400:0 end@2400:1 end@2400:2");
    CMidiFlatIterator backward(FALSE, &score.midi, TRUE);
    EXPECT_EQ(WalkAll(backward, TRUE), "end@2400:2 end@2400:1 end@2400:0 /64@2020:2 /60@2020:1 n64@1920:2 n60@1920:1 |960:2");
}

// Program changes give the channel events after them their instrument.
class MidiProgramChangeApplyTest : public MidiLinkedBarsWalkTest {
protected:
    // Several instruments can be given the same channel this way, which the tests need to see
    // which one wins. The fixed flag ties each to its channel.
    CMidiInstrument* NewInstrument(int nChannel)
    {
        CMidiInstrument* pInstrument =
            doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
        pInstrument->SetChannel(nChannel);
        pInstrument->SetChannelFixed(TRUE);
        return pInstrument;
    }

    // The bar takes ownership of the event. The cast back to T relies on AddEvent returning the
    // event it was handed.
    template <class T>
    T* Add(CMidiTrack* pTrack, int nBar, std::unique_ptr<T> pEvent, CMidiInstrument* pInstrument)
    {
        T* pAdded = static_cast<T*>(pTrack->GetMeasureByIndex(nBar)->AddEvent(std::move(pEvent)));
        pAdded->SetInstrument(pInstrument);
        return pAdded;
    }

    CMidiProgramChange* AddChange(CMidiTrack* pTrack, int nBar, int nOffset, CMidiInstrument* pInstrument)
    {
        auto pChange = std::make_unique<CMidiProgramChange>(doc.midi.NextObjectId());
        pChange->SetOffsets(nOffset, nOffset);
        return Add(pTrack, nBar, std::move(pChange), pInstrument);
    }

    CMidiNote* AddNote(CMidiTrack* pTrack, int nBar, int nOffset, CMidiInstrument* pInstrument)
    {
        return Add(pTrack, nBar, std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 90, nOffset, 10),
                   pInstrument);
    }
};

// The first note lies on the second track at tick 100, before that track's own change at 480, and
// so takes the organ from the first track. The note at 960 comes after the strings. The bass note
// is on channel 1, where no program changes, and keeps its instrument.
TEST_F(MidiProgramChangeApplyTest, ThePartGivesEachEventTheLatestProgramOnItsChannelWithUndo)
{
    CMidiTrack* pFirst = doc.midi.GetPart(0)->GetTrack(0);
    CMidiInstrument* pPiano = NewInstrument(0);
    CMidiInstrument* pOrgan = NewInstrument(0);
    CMidiInstrument* pStrings = NewInstrument(0);
    CMidiInstrument* pBass = NewInstrument(1);
    AddChange(pFirst, 0, 0, pOrgan);
    AddChange(m_pTrack, 1, 0, pStrings);
    CMidiNote* pBefore = AddNote(m_pTrack, 0, 100, pPiano);
    CMidiNote* pAfter = AddNote(m_pTrack, 2, 0, pPiano);
    CMidiNote* pOther = AddNote(m_pTrack, 2, 0, pBass);
    const std::string strBefore = midi_test::DumpModel(doc.midi);

    doc.midi.GetPart(0)->ApplyProgramChanges(&doc.manager);
    // The track has no program change before bar 1: the part's first track's.
    EXPECT_EQ(pBefore->GetInstrument(), pOrgan);
    EXPECT_EQ(pAfter->GetInstrument(), pStrings);
    EXPECT_EQ(pOther->GetInstrument(), pBass);
    midi_test::ExpectUndoRedo(doc, strBefore, midi_test::DumpModel);

    // The program change's own sync applies the part's program changes.
    doc.history.Undo();
    CMidiProgramChange* pChange = EventCast<CMidiProgramChange>(m_pTrack->GetMeasureByIndex(1)->GetEvent(0));
    ASSERT_NE(pChange, nullptr);
    pChange->SyncInstrument(&doc.manager);
    EXPECT_EQ(pAfter->GetInstrument(), pStrings);
    midi_test::ExpectUndoRedo(doc, strBefore, midi_test::DumpModel);
}

// Here just one track is brought up to date, yet it still looks at the rest of the part. The early
// note at 100 has no earlier change on its own track and takes the organ, while the late one at
// 480 + 200 = 680 follows the strings.
TEST_F(MidiProgramChangeApplyTest, ATrackLooksBeforeItsFirstProgramChangeAtThePartAndAtItsInstrument)
{
    CMidiTrack* pFirst = doc.midi.GetPart(0)->GetTrack(0);
    CMidiInstrument* pPiano = NewInstrument(0);
    CMidiInstrument* pOrgan = NewInstrument(0);
    CMidiInstrument* pStrings = NewInstrument(0);
    AddChange(pFirst, 0, 0, pOrgan);
    CMidiNote* pEarly = AddNote(m_pTrack, 0, 100, pPiano);
    AddChange(m_pTrack, 1, 0, pStrings);
    CMidiNote* pLate = AddNote(m_pTrack, 1, 200, pOrgan);
    const std::string strBefore = midi_test::DumpModel(doc.midi);

    m_pTrack->ApplyProgramChanges(&doc.manager);
    EXPECT_EQ(pEarly->GetInstrument(), pOrgan);
    EXPECT_EQ(pLate->GetInstrument(), pStrings);
    midi_test::ExpectUndoRedo(doc, strBefore, midi_test::DumpModel);

    // Without any program change the track's instrument at the time stays.
    m_pTrack->GetMeasureByIndex(1)->GetEvent(0)->Delete(nullptr);
    // With both changes deleted nothing in the part names a program any more. The piano given to
    // the late note next must then survive the call.
    pFirst->GetMeasureByIndex(0)->GetEvent(0)->Delete(nullptr);
    pLate->SetInstrument(pPiano);
    m_pTrack->ApplyProgramChanges(nullptr);
    EXPECT_EQ(pLate->GetInstrument(), pPiano);
}

} // namespace
} // namespace tv
