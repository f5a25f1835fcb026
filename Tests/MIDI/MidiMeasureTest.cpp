/*
 * Tests how a MIDI measure keeps its list of events in order and how that list changes when events
 * are attached, filled in, rendered or marked. Small factories make events with chosen ids and
 * offsets, and the fixture builds a document whose second track supplies the measures under test.
 * Test doubles for note groups and styles count or log the calls that a flush of the update queue
 * makes on them. Many checks compare ids or a compact text of the event list, so expected values
 * can be read as ticks at 120 per quarter note. Groups and styles that a test creates locally are
 * unlinked or released where the fixture's document could still refer to them.
 */
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiStylesGroup.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "../Score/ScoreTestModel.h"
#include "MidiTestDocument.h"
#include "Score/DrumData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using midi_test::RecordingDocument;

// The factories return the base pointer type because the lambdas in the ordering table convert to
// plain function pointers, which needs an exact match of the return type. Passing one value for
// both offsets lets an event start with played and written time equal.
std::unique_ptr<CMidiTrackEvent> Control(int nId, int nOffset, int nController, int nValue)
{
    auto pEvent = std::make_unique<CMidiControlEvent>(nId, nController, nValue);
    pEvent->SetOffsets(nOffset, nOffset);
    return pEvent;
}

std::unique_ptr<CMidiTrackEvent> Program(int nId, int nOffset)
{
    auto pEvent = std::make_unique<CMidiProgramChange>(nId);
    pEvent->SetOffsets(nOffset, nOffset);
    return pEvent;
}

std::unique_ptr<CMidiTrackEvent> EndOfTrack(int nId, int nOffset)
{
    auto pEvent = std::make_unique<CMidiMetaEOT>(nId);
    pEvent->SetOffsets(nOffset, nOffset);
    return pEvent;
}

// This note-off has no starting note behind it, so a test sees how the order rules treat a
// note-off by itself, without the pairing that holds a note and its end event together.
std::unique_ptr<CMidiTrackEvent> NoteOff(int nId, int nOffset)
{
    auto pEvent = std::make_unique<CMidiDurationEndEvent>(nId, CMidiTrackEvent::statusNoteOff);
    pEvent->SetOffsets(nOffset, nOffset);
    return pEvent;
}

// The note has key 60, velocity 100 and a length of 5. With the offset 10 used in the ordering
// table it would end at 15, so its end stays clear of the tie at 10 that is being tested.
std::unique_ptr<CMidiTrackEvent> NoteOn(int nId, int nOffset)
{
    return std::make_unique<CMidiNote>(nId, 60, 100, nOffset, 5);
}

// One part of four 4/4 bars at division 120 and a second track with a
// measure in every bar.
class MidiMeasureTest : public ::testing::Test {
protected:
    // The returned track is not the part's first one: it has index 1, and the first track is
    // reached through the part. The three pointers borrow from the document, so a test that
    // removes one of these objects must stop using its pointer.
    void SetUp() override
    {
        m_pTrack = midi_test::AddPartWithTrack(doc, 4);
        m_pPart = m_pTrack->GetPart();
        m_pMeasure = m_pTrack->GetFirstMeasure();
    }

    std::vector<int> Ids(const CMidiMeasure& measure) const
    {
        std::vector<int> ids;
        for (int i = 0; i < measure.GetEventCount(); ++i)
            ids.push_back(measure.GetEvent(i)->GetObjectId());
        return ids;
    }

    // Status, controller or key, and offset of every event.
    static std::string Events(const CMidiMeasure& measure)
    {
        std::string text;
        for (int i = 0; i < measure.GetEventCount(); ++i) {
            const CMidiTrackEvent* pEvent = measure.GetEvent(i);
            char szEvent[32];
            // Notes show their key here and other events their number. Note-offs and program
            // changes show 0, so "80:0@60" is a note-off at tick 60 and does not tell which key it
            // ends.
            int nDetail = pEvent->GetNumber();
            if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOn)
                nDetail = static_cast<const CMidiNote*>(pEvent)->GetKey();
            std::snprintf(szEvent, sizeof(szEvent), "%X:%d@%d ", pEvent->GetStatus(), nDetail, pEvent->GetPlayedOffset());
            text += szEvent;
        }
        return text;
    }

    // The document is a fixture member and outlives every local of a test body. A local group,
    // style or counter that the document's objects still refer to must therefore be unlinked
    // before the test returns.
    RecordingDocument doc;
    CMidiPart* m_pPart = nullptr;
    CMidiTrack* m_pTrack = nullptr;
    CMidiMeasure* m_pMeasure = nullptr;
};

// A note group that puts one note of its own at offset 10 of every measure
// it renders, and counts its renderings.
class TestNoteGroup : public CMidiNoteGroup {
public:
    explicit TestNoteGroup(int nKind) : CMidiNoteGroup(nKind, -1) {}
    void Render(CMidiMeasure* pMeasure) override
    {
        ++m_nRenderings;
        auto pNote = std::make_unique<CMidiNote>(0, 72, 80, 10, 20);
        // Naming the group marks the note as generated by it, which later leaves the note out of
        // the written view. It is set before the note is handed over, as the move gives up
        // ownership.
        pNote->SetNoteGroup(this);
        pMeasure->AddEvent(std::move(pNote));
    }

    int m_nRenderings = 0;
};

// A style that counts its two steps into the caller's counters and its
// deletion.
class TestStyle : public CMidiStyle {
public:
    struct Counts {
        int nApplied = 0;
        int nPosted = 0;
        int nDeleted = 0;
    };
    TestStyle(int nKind, Counts& counts) : CMidiStyle(nKind), m_counts(counts) {}
    ~TestStyle() override { ++m_counts.nDeleted; }
    void ApplyToMeasure(CMidiMeasure*) override { ++m_counts.nApplied; }
    void PostRender(CMidiMeasure*) override { ++m_counts.nPosted; }

private:
    // The counters stay with the caller because a deletion can be checked only after the style is
    // gone. The destructor writes through this reference, so the counters must outlive the style.
    Counts& m_counts;
};

TEST_F(MidiMeasureTest, EveryBarHasAMeasureOfEveryTrack)
{
    ASSERT_EQ(m_pTrack->GetMeasureCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const CMidiSystem* pBar = m_pPart->GetBarByIndex(i);
        EXPECT_EQ(pBar->GetMeasureOfTrack(m_pTrack), m_pTrack->GetMeasureByIndex(i));
        EXPECT_NE(pBar->GetMeasureOfTrack(m_pPart->GetFirstTrack()), nullptr);
        EXPECT_EQ(m_pTrack->GetMeasureByIndex(i)->GetBar(), pBar);
    }
    EXPECT_EQ(m_pMeasure->GetNext(), m_pTrack->GetMeasureByIndex(1));
    EXPECT_EQ(m_pMeasure->GetPrev(), nullptr);
    // Four quarters of 120 ticks make a bar of 480, so the second bar starts where the first one
    // ends.
    EXPECT_EQ(m_pTrack->GetMeasureByIndex(1)->GetStartTick(), 480);
}

TEST_F(MidiMeasureTest, EventsAtOneOffsetFollowTheOrderRules)
{
    struct Case {
        const char* name;
        std::unique_ptr<CMidiTrackEvent> (*first)();
        std::unique_ptr<CMidiTrackEvent> (*second)();
        // The event called second is added first, so true means the later arrival moved ahead of
        // it by a rule. False covers both a rule that keeps it behind and a plain tie: with two
        // note-offs at 10, id 2 is already in the list and id 1 goes after it.
        bool bFirstBefore;   // after adding second, then first
    };
    const Case cases[] = {
        {"note-off before note-on", [] { return NoteOff(1, 10); }, [] { return NoteOn(2, 10); }, true},
        {"two note-offs keep list order", [] { return NoteOff(1, 10); }, [] { return NoteOff(2, 10); }, false},
        {"program change before control", [] { return Program(1, 10); }, [] { return Control(2, 10, 7, 100); }, true},
        {"sustain release before press", [] { return Control(1, 10, 64, 0); }, [] { return Control(2, 10, 64, 127); }, true},
        {"sustain press after release", [] { return Control(1, 10, 64, 127); }, [] { return Control(2, 10, 64, 0); }, false},
        {"end of track after a control", [] { return Control(1, 10, 7, 1); }, [] { return EndOfTrack(2, 10); }, true},
        {"control before a later end", [] { return EndOfTrack(1, 10); }, [] { return Control(2, 10, 7, 1); }, false},
        {"smaller offset first", [] { return EndOfTrack(1, 5); }, [] { return Program(2, 10); }, true},
        {"two controls keep list order", [] { return Control(1, 10, 7, 1); }, [] { return Control(2, 10, 10, 1); }, false},
    };
    for (const Case& c : cases) {
        // A new measure on the stack, with no track or bar, keeps the cases apart and leaves the
        // order rules as the one thing that decides the result.
        CMidiMeasure measure(99);
        measure.AddEvent(c.second());
        measure.AddEvent(c.first());
        EXPECT_EQ(measure.GetEvent(0)->GetObjectId() == 1, c.bFirstBefore) << c.name;
    }
}

TEST_F(MidiMeasureTest, WrittenOrderIgnoresTheSustainRule)
{
    CMidiMeasure measure(99);
    measure.AddEvent(Control(1, 10, 64, 127));
    measure.AddEvent(Control(2, 10, 64, 0));
    measure.AddEvent(Program(3, 10));
    // Id 2 releases the sustain pedal (value 0) and so goes before the press of id 1, which was
    // added earlier. The program change then goes before both controls, which gives 3, 2, 1.
    EXPECT_EQ(Ids(measure), (std::vector<int>{3, 2, 1}));
    measure.SortEventsByWrittenTime();
    EXPECT_EQ(Ids(measure), (std::vector<int>{3, 2, 1}));
    // Index 1 is the event with id 2. Its played offset stays at 10 and just the written one
    // becomes 0, so it can reach the front only if the sort compares written times.
    measure.GetEvent(1)->SetWrittenOffset(0);
    measure.SortEventsBy(CMidiTrackEvent::timeWritten);
    EXPECT_EQ(Ids(measure), (std::vector<int>{2, 3, 1}));
}

TEST_F(MidiMeasureTest, AttachingTwiceKeepsOneEntryAndOneUse)
{
    CMidiInstrument instrument(500);
    auto pOwned = std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 100);
    pOwned->SetInstrument(&instrument);
    CMidiTrackEvent* pEvent = m_pMeasure->AddEvent(std::move(pOwned));
    EXPECT_EQ(pEvent->GetMeasure(), m_pMeasure);
    // AddEvent has already attached the event, so a second attach to the same measure is refused.
    // Both use counts must stay at 1; counting twice would leave a use behind after the event is
    // removed.
    EXPECT_FALSE(pEvent->Attach(m_pMeasure));
    EXPECT_EQ(m_pMeasure->GetEventCount(), 1);
    EXPECT_EQ(m_pTrack->GetInstrumentUseCount(&instrument), 1);
    EXPECT_EQ(instrument.GetEventUseCount(), 1);

    // Another measure cannot detach it; its own measure hands it back.
    CMidiMeasure* pOther = m_pTrack->GetMeasureByIndex(1);
    EXPECT_EQ(pEvent->Detach(pOther, FALSE), nullptr);
    EXPECT_EQ(pEvent->GetMeasure(), m_pMeasure);
    // FALSE makes the measure give the event back to the caller instead of deleting it. The two
    // counts part here: the track counts uses by events attached to it and drops to 0, while the
    // instrument still counts the living event that names it.
    std::unique_ptr<CMidiTrackEvent> pBack = m_pMeasure->RemoveEvent(pEvent, FALSE);
    ASSERT_EQ(pBack.get(), pEvent);
    EXPECT_EQ(pEvent->GetMeasure(), nullptr);
    EXPECT_EQ(m_pMeasure->GetEventCount(), 0);
    EXPECT_EQ(m_pTrack->GetInstrumentUseCount(&instrument), 0);
    EXPECT_EQ(instrument.GetEventUseCount(), 1);

    pOther->AddEvent(std::move(pBack));
    EXPECT_EQ(pEvent->GetMeasure(), pOther);
    EXPECT_EQ(pEvent->GetAbsoluteTime(), 480);
    EXPECT_EQ(m_pTrack->GetInstrumentUseCount(&instrument), 1);
    // TRUE deletes the event, so nothing is returned and pEvent must not be used afterwards. The
    // event also has to go before the local instrument it names, and its deletion brings the
    // instrument's own count to 0.
    EXPECT_EQ(pOther->RemoveEvent(pEvent, TRUE), nullptr);
    EXPECT_EQ(pOther->GetEventCount(), 0);
    EXPECT_EQ(instrument.GetEventUseCount(), 0);
}

TEST_F(MidiMeasureTest, ANoteKeepsItsEndEventRightAfterIt)
{
    auto* pNote = static_cast<CMidiNote*>(m_pMeasure->AddEvent(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 90, 100, 50)));
    m_pMeasure->AddEvent(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 62, 90, 150, 10));
    CMidiDurationEndEvent* pEnd = pNote->GetEndEvent();
    ASSERT_NE(pEnd, nullptr);
    // Played end is offset plus length, 100 + 50 = 150, the very tick where the second note
    // starts. The rule that note-offs come first at a shared offset puts this end between the two
    // notes.
    EXPECT_EQ(pEnd->GetPlayedOffset(), 150);
    EXPECT_EQ(pEnd->GetStartEvent(), pNote);
    // Note-off of the first note, then the second note-on, then its note-off.
    ASSERT_EQ(m_pMeasure->GetEventCount(), 4);
    EXPECT_EQ(m_pMeasure->GetEvent(0), pNote);
    EXPECT_EQ(m_pMeasure->GetEvent(1), pEnd);
    // Read from the low byte up, the message holds status 0x80, key 0x3C (60) and 0x5A (90), so
    // the end event carries the key and velocity of its note.
    EXPECT_EQ(pEnd->GetMessage(1), 0x005A3C80u);

    // A note of length 0 keeps its note-off after it, though note-offs go first.
    pNote->SetPlayedDuration(0);
    // With length 0 the end falls on 100 + 0 = 100, the note's own offset. Reinserting the note
    // has to place its end event anew as well, or the end would keep its old time of 150.
    m_pMeasure->ReinsertEvent(pNote, nullptr);
    EXPECT_EQ(m_pMeasure->GetEvent(0), pNote);
    EXPECT_EQ(m_pMeasure->GetEvent(1), pEnd);
    EXPECT_EQ(pEnd->GetPlayedOffset(), 100);
    // So does sorting the whole measure.
    m_pMeasure->SortEvents();
    EXPECT_EQ(m_pMeasure->GetEvent(0), pNote);
    EXPECT_EQ(m_pMeasure->GetEvent(1), pEnd);
}

TEST_F(MidiMeasureTest, StatusNamesAndColumns)
{
    // The lookup takes a status without a channel in its low four bits: 0x90 has a name, while
    // 0x91 yields an empty string. Unknown values give that empty string too, not null, since the
    // result is turned into a std::string directly.
    const std::pair<int, const char*> names[] = {
        {0x80, "Note Off"},       {0x90, "Note On"},          {0xA0, "Poly. key press."}, {0xB0, "Control Change"},
        {0xC0, "Program Change"}, {0xD0, "Channel Presure"},  {0xE0, "Pitch Bend Change"},
        {0xF0, "System Exclusive"}, {0xF7, "System Exclusive"}, {0xFF, "Meta Event"}, {0xF8, ""}, {0x91, ""},
    };
    for (const auto& [nStatus, pszName] : names)
        EXPECT_EQ(std::string(CMidiTrackEvent::GetStatusName(nStatus)), pszName) << nStatus;

    CMidiTrackEvent* pEvent = m_pTrack->GetMeasureByIndex(1)->AddEvent(Control(doc.midi.NextObjectId(), 100, 7, 1));
    EXPECT_EQ(std::string(pEvent->GetColumnName(1)), "Channel");
    EXPECT_EQ(std::string(pEvent->GetColumnName(9)), "P5");
    EXPECT_EQ(std::string(pEvent->GetColumnName(10)), "");
    EXPECT_EQ(std::string(pEvent->GetColumnText(0, CMidiTrackEvent::timePlayed)), "@ Volume");
    // The position reads as bar, beat and tick, with bars and beats counted from 1: offset 100 in
    // the second bar is still within the first beat of 120 ticks. Counted from the start of the
    // track, the same event lies at 480 + 100 = 580.
    EXPECT_EQ(std::string(pEvent->GetColumnText(2, CMidiTrackEvent::timePlayed)), "2:1:0100");
    EXPECT_EQ(pEvent->GetAbsoluteWrittenTime(), 580);
}

TEST_F(MidiMeasureTest, FindsEventsByKindAndOffset)
{
    // Controller 7 occurs at 0, 100 and 200, with a controller 10 at 100 in between. A search that
    // ignores the controller number would stop at id 12 instead of 13.
    m_pMeasure->AddEvent(Control(11, 0, 7, 1));
    m_pMeasure->AddEvent(Control(12, 100, 10, 1));
    m_pMeasure->AddEvent(Control(13, 100, 7, 2));
    m_pMeasure->AddEvent(Control(14, 200, 7, 3));
    EXPECT_EQ(m_pMeasure->FindLastOfKindBefore(200, 0xB0, 7)->GetObjectId(), 13);
    // The limit is exclusive: id 13 lies exactly at 100 and is passed over, so the answer is id 11
    // at 0. For the same reason the next search, before 0, finds nothing and returns null.
    EXPECT_EQ(m_pMeasure->FindLastOfKindBefore(100, 0xB0, 7)->GetObjectId(), 11);
    EXPECT_EQ(m_pMeasure->FindLastOfKindBefore(0, 0xB0, 7), nullptr);
    EXPECT_EQ(m_pMeasure->FindOfKindAtOrAfter(101, 0xB0, 7)->GetObjectId(), 14);
    EXPECT_EQ(m_pMeasure->FindNextOfKind(m_pMeasure->FindEventById(11), 0xB0, 7)->GetObjectId(), 13);
    // A null start means searching backwards from the end of the measure, which finds the single
    // controller 10.
    EXPECT_EQ(m_pMeasure->FindPrevOfKind(nullptr, 0xB0, 10)->GetObjectId(), 12);
    EXPECT_EQ(m_pMeasure->FindFirstAtOrAfter(150, CMidiTrackEvent::timePlayed)->GetObjectId(), 14);
    EXPECT_EQ(m_pMeasure->FindLastBefore(150, CMidiTrackEvent::timePlayed)->GetObjectId(), 13);
    EXPECT_EQ(m_pMeasure->GetNextEvent(m_pMeasure->FindEventById(14)), nullptr);
}

TEST_F(MidiMeasureTest, ADrumPatternFillsTheMeasureAndTheFirstKeepsPanAndVolume)
{
    m_pPart->SetDrumTrack(m_pTrack);
    // The user's pan stays; any other event goes; volume is made.
    const int nPanId = doc.midi.NextObjectId();
    // This event is recognised later by its id, which shows that filling keeps the user's own pan
    // event and does not replace it with a new one of equal value.
    m_pMeasure->AddEvent(std::make_unique<CMidiControlEvent>(nPanId, 10, 20 << 7));
    m_pMeasure->AddEvent(std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 1, 5));

    CDrumData pattern;
    pattern.SetName(CString("Rock"));
    pattern.AddHit(DrumHit{0, 0, 0, 36, 500, 100});    // half a beat at the start
    pattern.AddHit(DrumHit{0, 3, 500, 38, 1000, 90});  // a beat from 3.5: cut at the bar end
    pattern.AddHit(DrumHit{0, 4, 0, 42, 500, 80});     // past the bar: never played
    m_pMeasure->FillFromDrumPattern(&pattern, 0);
    // The drum track's program change for the drum instrument comes first.
    EXPECT_EQ(Events(*m_pMeasure), "C0:0@0 B0:10@0 B0:7@0 90:36@0 80:0@60 90:38@420 80:0@480 ");
    EXPECT_EQ(m_pMeasure->GetEvent(1)->GetObjectId(), nPanId);
    const auto* pVolume = static_cast<const CMidiControlEvent*>(m_pMeasure->GetEvent(2));
    EXPECT_EQ(pVolume->GetValue(), 100 << 7);
    CMidiInstrument* pDrums = doc.midi.GetDrumInstrument();
    EXPECT_TRUE(pDrums->IsPercussion());
    EXPECT_EQ(m_pMeasure->GetEvent(0)->GetInstrument(), pDrums);
    EXPECT_EQ(m_pMeasure->GetEvent(3)->GetInstrument(), pDrums);
    EXPECT_EQ(static_cast<const CMidiNote*>(m_pMeasure->GetEvent(5))->GetPlayedDuration(), 60);

    // A bar of two measures plays the pattern twice; later measures keep
    // no controllers.
    CMidiMeasure* pSecond = m_pMeasure->GetNext();
    pSecond->GetBar()->SetRepeatCount(2);
    pSecond->FillFromDrumPattern(&pattern, 1);
    // A repeat count of 2 makes the bar 960 ticks long. The second pass is the first one shifted
    // by 480, so 0, 60, 420 and 480 become 480, 540, 900 and 960, and the cut applies at the end
    // of each pass.
    EXPECT_EQ(Events(*pSecond), "90:36@0 80:0@60 90:38@420 80:0@480 90:36@480 80:0@540 90:38@900 80:0@960 ");

    // Without a pattern the measure is silent.
    m_pMeasure->FillFromDrumPattern(nullptr, 0);
    // Even the pan and volume that the pattern fill kept or made are gone, so a missing pattern
    // clears the measure entirely.
    EXPECT_EQ(m_pMeasure->GetEventCount(), 0);
}

TEST_F(MidiMeasureTest, ARepeatedDrumBarPlaysThePatternMeasuresOfItsScoreMeasures)
{
    m_pPart->SetDrumTrack(m_pTrack);
    // Two pattern measures placed from score measure 5 (0-based 4); a hit
    // on beat 5 lies past a 4/4 bar and ends that repetition's hits.
    CDrumData pattern;
    pattern.SetName(CString("Two"));
    pattern.AddHit(DrumHit{0, 0, 0, 36, 0, 100});
    pattern.AddHit(DrumHit{1, 1, 0, 38, 250, 90});
    pattern.AddHit(DrumHit{1, 5, 0, 42, 250, 80});
    // Beat 2 would be tick 240, well inside the bar, yet this hit stays silent because it was
    // added after the hit on beat 5. Hits are taken in list order and are not sorted by beat.
    pattern.AddHit(DrumHit{1, 2, 0, 46, 250, 80});
    pattern.SetFirstMeasure(4);
    CMidiMeasure* pSecond = m_pMeasure->GetNext();
    pSecond->GetBar()->SetRepeatCount(3);
    // Score measures 5, 6 and 7: pattern measures 1, 0 and 1.
    pSecond->FillFromDrumPattern(&pattern, 5);
    // The pattern measure is the distance from the first measure modulo 2: 5 - 4 gives 1, 6 - 4
    // gives 0 and 7 - 4 gives 1. Hit 38 falls at 120 and at 960 + 120 = 1080, each lasting 250 *
    // 120 / 1000 = 30 ticks. Hit 36 has length 0 and still gets one tick, 480 to 481.
    EXPECT_EQ(Events(*pSecond), "90:38@120 80:0@150 90:36@480 80:0@481 90:38@1080 80:0@1110 ");
}

TEST_F(MidiMeasureTest, NoteGroupsAndMeasuresListEachOtherOnce)
{
    TestNoteGroup late(5);
    TestNoteGroup early(2);
    m_pMeasure->AddNoteGroup(&late);
    // Adding the group from the measure's side already made the link in both directions, so
    // registering from the group's side finds it and returns false instead of listing the measure
    // twice.
    EXPECT_FALSE(late.RegisterMeasure(m_pMeasure));
    EXPECT_TRUE(early.RegisterMeasure(m_pMeasure));
    ASSERT_EQ(m_pMeasure->GetNoteGroupCount(), 2);
    // The group of kind 2 stands first although it was added last, so a measure orders its groups
    // by kind and not by arrival.
    EXPECT_EQ(m_pMeasure->GetNoteGroup(0), &early);
    EXPECT_EQ(late.GetMeasures(), std::vector<CMidiMeasure*>{m_pMeasure});

    m_pMeasure->RemoveNoteGroup(&late);
    EXPECT_EQ(m_pMeasure->GetNoteGroupCount(), 1);
    EXPECT_TRUE(late.GetMeasures().empty());
    m_pMeasure->DetachAllNoteGroups();
    EXPECT_TRUE(early.GetMeasures().empty());
}

TEST_F(MidiMeasureTest, RenderingRunsStylesAndGroupsAndFlushingEmptiesTheQueue)
{
    TestStyle::Counts counts;
    m_pTrack->AddStyle(new TestStyle(CMidiNoteGroup::kindSwing, counts));
    TestNoteGroup group(1);
    group.RegisterMeasure(m_pMeasure);

    m_pMeasure->Invalidate(FALSE);
    EXPECT_TRUE(m_pTrack->HasPendingUpdates());
    m_pTrack->FlushPendingUpdates(TRUE);
    EXPECT_FALSE(m_pTrack->HasPendingUpdates());
    EXPECT_EQ(group.m_nRenderings, 1);
    EXPECT_GE(counts.nApplied, 1);
    // Other measures may be in the queue besides this one, so the number of applications has just
    // a lower bound. What must hold exactly is that each application is followed by its closing
    // step, which keeps both counters equal.
    EXPECT_EQ(counts.nPosted, counts.nApplied);
    // The group adds one note, and the second event is the note-off that comes with it.
    ASSERT_EQ(m_pMeasure->GetEventCount(), 2);
    EXPECT_EQ(m_pMeasure->GetEvent(0)->GetNoteGroup(), &group);

    // What a note group made is left out as written.
    EXPECT_TRUE(m_pMeasure->GetEvent(0)->IsIncluded(CMidiTrackEvent::timePlayed));
    EXPECT_FALSE(m_pMeasure->GetEvent(0)->IsIncluded(CMidiTrackEvent::timeWritten));
    // The group is a local and dies before the fixture's measure. Unregistering it and deleting
    // the notes that name it leaves the measure with no reference to it.
    group.UnregisterMeasure(m_pMeasure);
    m_pMeasure->DeleteAllEvents(TRUE);

    m_pTrack->RemoveStyle(CMidiNoteGroup::kindSwing);
    EXPECT_EQ(m_pTrack->GetStyles().GetCount(), 0);
    EXPECT_EQ(counts.nDeleted, 1);
}

// A group that logs the bar and track of each measure it renders.
class LoggingGroup : public CMidiNoteGroup {
public:
    explicit LoggingGroup(std::vector<std::string>& log) : CMidiNoteGroup(kindSlur, -1), m_log(log) {}
    void Render(CMidiMeasure* pMeasure) override
    {
        m_log.push_back(std::to_string(pMeasure->GetBar()->GetBarIndex()) + ":"
                        + std::to_string(pMeasure->GetTrack()->GetIndex()));
    }

private:
    std::vector<std::string>& m_log;
};

// The part renders its queue in bar order, later tracks first, and a
// changed bar also renders its first track's measure; a measure that
// leaves its track leaves the queue; without regrouping nothing renders.
TEST_F(MidiMeasureTest, ThePartRendersItsQueueByBarThenLaterTracksFirst)
{
    m_pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    CMidiTrack* pThird = m_pPart->GetTrack(2);
    for (int i = 0; i < 2; ++i)
        pThird->AppendMeasure(std::make_unique<CMidiMeasure>(doc.midi.NextObjectId()), m_pPart->GetBarByIndex(i));
    std::vector<std::string> log;
    // Measures refer to a registered group by its address. Holding the groups through pointers
    // keeps those addresses valid when the vector grows.
    std::vector<std::unique_ptr<LoggingGroup>> groups;
    for (int b = 0; b < 2; ++b) {
        for (int t = 0; t < 3; ++t) {
            groups.push_back(std::make_unique<LoggingGroup>(log));
            groups.back()->RegisterMeasure(m_pPart->GetTrack(t)->GetMeasureByIndex(b));
        }
    }
    // Building the tracks and registering the groups may already have queued measures. Flushing
    // and clearing the log first makes the later entries come from this test's own calls.
    m_pPart->FlushPendingUpdates(TRUE);
    log.clear();

    m_pTrack->GetMeasureByIndex(1)->Invalidate(FALSE);
    m_pTrack->GetMeasureByIndex(0)->Invalidate(FALSE);
    pThird->GetMeasureByIndex(0)->Invalidate(FALSE);
    m_pTrack->GetMeasureByIndex(0)->Invalidate(FALSE);
    // FALSE empties the queue without rendering, so the log stays empty and the measures queued
    // above are not rendered by the next flush either.
    m_pPart->FlushPendingUpdates(FALSE);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(m_pPart->HasPendingUpdates());

    m_pTrack->GetMeasureByIndex(1)->Invalidate(FALSE);
    m_pTrack->GetMeasureByIndex(0)->Invalidate(FALSE);
    pThird->GetMeasureByIndex(0)->Invalidate(FALSE);
    m_pPart->FlushPendingUpdates(TRUE);
    // Entries are bar:track. The queue was filled as 1:1, 0:1, 0:2 and is rendered by bar, then
    // from the last track down. Neither 0:0 nor 1:0 was invalidated; they follow because their
    // bars changed.
    EXPECT_EQ(log, (std::vector<std::string>{"0:2", "0:1", "0:0", "1:1", "1:0"}));
    EXPECT_FALSE(m_pPart->HasPendingUpdates());

    CMidiMeasure* pLeaving = pThird->GetMeasureByIndex(1);
    pLeaving->Invalidate(FALSE);
    ASSERT_TRUE(m_pPart->IsQueued(pLeaving));
    // Groups were stored three to a bar, so index 1 * 3 + 2 = 5 is the one registered with the
    // second bar of the third track. It lives on in the vector after the measure is deleted, so
    // the link has to be cut first.
    groups[5]->UnregisterMeasure(pLeaving);
    pThird->RemoveMeasure(pLeaving, TRUE).reset();
    EXPECT_FALSE(m_pPart->IsQueued(pLeaving));
}

// A render that takes a queued measure out, queues another and flushes the
// part again: the inner flush renders the new one, and the outer flush
// still skips the measure taken out.
TEST_F(MidiMeasureTest, AFlushWithinAFlushKeepsTheMeasuresTakenOut)
{
    class FlushingGroup : public CMidiNoteGroup {
    public:
        FlushingGroup(CMidiPart* pPart, CMidiMeasure* pTakenOut, CMidiMeasure* pQueued) :
            CMidiNoteGroup(kindSlur, -1), m_pPart(pPart), m_pTakenOut(pTakenOut), m_pQueued(pQueued)
        {
        }
        void Render(CMidiMeasure*) override
        {
            // The flag is set before any work is done, so if the nested flush renders this group
            // again, that call returns at once instead of recursing.
            if (std::exchange(m_bDone, TRUE))
                return;
            m_pPart->UnqueueMeasure(m_pTakenOut);
            m_pQueued->Invalidate(FALSE);
            m_pPart->FlushPendingUpdates(TRUE);
        }

    private:
        CMidiPart* m_pPart;
        CMidiMeasure* m_pTakenOut;
        CMidiMeasure* m_pQueued;
        BOOL m_bDone = FALSE;
    };
    std::vector<std::string> log;
    std::vector<std::unique_ptr<LoggingGroup>> groups;
    for (int m = 1; m < 3; ++m) {
        groups.push_back(std::make_unique<LoggingGroup>(log));
        groups.back()->RegisterMeasure(m_pTrack->GetMeasureByIndex(m));
    }
    m_pPart->FlushPendingUpdates(TRUE);
    log.clear();

    FlushingGroup flushing(m_pPart, m_pTrack->GetMeasureByIndex(1), m_pTrack->GetMeasureByIndex(2));
    flushing.RegisterMeasure(m_pMeasure);
    m_pMeasure->Invalidate(FALSE);
    m_pTrack->GetMeasureByIndex(1)->Invalidate(FALSE);
    m_pPart->FlushPendingUpdates(TRUE);
    // Rendering bar 0 takes bar 1 out, queues bar 2 and flushes, which logs "2:1". Back in the
    // outer flush, bar 1 was collected at the start but must be skipped; otherwise "1:1" would
    // follow in the log.
    EXPECT_EQ(log, (std::vector<std::string>{"2:1"}));
    EXPECT_FALSE(m_pPart->HasPendingUpdates());
    flushing.UnregisterMeasure(m_pMeasure);
}

// After rendering, a generated note that overlaps the note before it of
// the same staff voice and key moves after it or goes, a notated note cuts
// a generated (or grouped last) piece before it short, and a grouped first
// piece moves after a plain note it overlaps.
TEST_F(MidiMeasureTest, OverlapsOfOneVoiceAndKeyAreResolved)
{
    struct Spec {
        int nOffset, nLength;
        int nVoice; // -1: an instrument of no staff
        char cKind; // 'n' notated, 'g' generated, 'G' notated with a group
    };
    struct Case {
        const char* pName;
        std::vector<Spec> notes;
        std::string strExpected; // offset+length of each note, x when deleted
    };
    // In the first case the generated note spans 50 to 150; its start moves to 100 and its end
    // stays, leaving 50 ticks. In the second it ends at 80, before the notated note does, so
    // nothing is left and it goes. A generated note cut by a notated one at its own start would
    // have length 0 and is deleted too.
    const Case cases[] = {
        {"generated after notated moves to its end", {{0, 100, 0, 'n'}, {50, 100, 0, 'g'}}, "0+100 100+50 "},
        {"generated inside notated goes", {{0, 100, 0, 'n'}, {20, 60, 0, 'g'}}, "0+100 x "},
        {"notated cuts generated short", {{0, 100, 0, 'g'}, {40, 100, 0, 'n'}}, "0+40 40+100 "},
        {"notated at the generated start deletes it", {{0, 100, 0, 'g'}, {0, 50, 0, 'n'}}, "x 0+50 "},
        {"notated cuts a grouped note short", {{0, 100, 0, 'G'}, {30, 100, 0, 'n'}}, "0+30 30+100 "},
        {"grouped moves after plain", {{0, 100, 0, 'n'}, {50, 100, 0, 'G'}}, "0+100 100+50 "},
        {"plain notes overlap freely", {{0, 100, 0, 'n'}, {50, 100, 0, 'n'}}, "0+100 50+100 "},
        {"other voices do not meet", {{0, 100, 0, 'n'}, {50, 100, 1, 'g'}}, "0+100 50+100 "},
        {"notes of no staff take no part", {{0, 100, -1, 'n'}, {50, 100, -1, 'g'}}, "0+100 50+100 "},
    };
    scoretest::TestGrid grid(1, 1);
    std::array<CMidiInstrument*, 3> instruments{};
    for (int nVoice = -1; nVoice < 2; ++nVoice) {
        CMidiInstrument* pInstrument = doc.midi.AddInstrument();
        if (nVoice >= 0)
            pInstrument->SetStaff(grid.Staff(0), nVoice);
        // Voices run from -1 to 1, so adding 1 turns them into indices 0 to 2. Slot 0 holds the
        // instrument that was given no staff.
        instruments[static_cast<size_t>(nVoice + 1)] = pInstrument;
    }
    for (const Case& c : cases) {
        TestNoteGroup group(1);
        std::vector<int> ids;
        for (const Spec& spec : c.notes) {
            auto pMade = std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 80, spec.nOffset, spec.nLength);
            pMade->SetInstrument(instruments[static_cast<size_t>(spec.nVoice + 1)]);
            auto* pNote = static_cast<CMidiNote*>(m_pMeasure->AddEvent(std::move(pMade)));
            // Two different links are set up: a generated note names the group as its maker, while
            // a notated note is entered as a member of the group. The overlap rules tell these two
            // kinds apart.
            if (spec.cKind == 'g')
                pNote->SetNoteGroup(&group);
            else if (spec.cKind == 'G')
                group.AddEvent(pNote);
            ids.push_back(pNote->GetObjectId());
        }
        m_pMeasure->ResolveOverlaps();
        std::string strActual;
        for (int nId : ids) {
            // Notes are looked up by id because resolving overlaps may have deleted them, and a
            // kept pointer would then dangle. A missing id is written as x.
            const auto* pNote = static_cast<const CMidiNote*>(m_pMeasure->FindEventById(nId));
            strActual += pNote == nullptr ? std::string("x ")
                                          : std::to_string(pNote->GetPlayedOffset()) + "+"
                                                + std::to_string(pNote->GetPlayedDuration()) + " ";
        }
        EXPECT_EQ(strActual, c.strExpected) << c.pName;
        // The group lets go of its member notes before the measure deletes them, so it holds no
        // pointer to a deleted note when it goes out of scope itself.
        group.RemoveAllEvents();
        m_pMeasure->DeleteAllEvents(TRUE);
    }
}

// Swing goes in front of the styles and the random style last, whichever
// comes first; a style takes the first style's data.
TEST_F(MidiMeasureTest, TheRandomStyleGoesLastAndStylesShareTheFirstData)
{
    TestStyle::Counts counts;
    for (const auto& kinds : {std::pair{CMidiNoteGroup::kindSwing, CMidiNoteGroup::kindRandom},
                              std::pair{CMidiNoteGroup::kindRandom, CMidiNoteGroup::kindSwing}}) {
        CMidiStylesGroup styles;
        EXPECT_EQ(styles.GetKind(), CMidiNoteGroup::kindStyles);
        EXPECT_EQ(styles.GetObjectId(), 0);
        auto* pFirst = new TestStyle(kinds.first, counts);
        // This value is set before the style joins the group, and it must not reach the second
        // style, whose data is checked to be 0 below.
        pFirst->SetData(7);
        styles.AddStyle(pFirst);
        styles.AddStyle(new TestStyle(kinds.second, counts));
        ASSERT_EQ(styles.GetCount(), 2);
        EXPECT_EQ(styles.GetStyle(0)->GetKind(), CMidiNoteGroup::kindSwing);
        EXPECT_EQ(styles.GetStyle(1)->GetKind(), CMidiNoteGroup::kindRandom);
        EXPECT_EQ(styles.FindStyle(kinds.second)->GetData(), 0) << "the first style added took data 0";
        styles.AddStyle(new TestStyle(CMidiNoteGroup::kindSwing, counts));
        EXPECT_EQ(styles.GetStyle(0)->GetData(), styles.GetStyle(1)->GetData());
        // No style of this kind was added, so the call has to leave all three in place. The count
        // also shows that a second swing style is kept beside the first.
        styles.RemoveStyle(CMidiNoteGroup::kindTurn);
        EXPECT_EQ(styles.GetCount(), 3);
    }
    // Each of the two passes adds three styles, and all of them are deleted when that pass's group
    // goes out of scope.
    EXPECT_EQ(counts.nDeleted, 6);
}

// A style given to the document reaches its parts and their tracks (a
// track made later copies it) and is deleted when the last group lets it go.
TEST_F(MidiMeasureTest, AStyleSharedByDocumentPartAndTrackGoesWithTheLastRelease)
{
    TestStyle::Counts counts;
    auto* pStyle = new TestStyle(CMidiNoteGroup::kindSwing, counts);
    doc.midi.AddStyle(pStyle);
    m_pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    CMidiTrack* pLater = m_pPart->GetTrack(m_pPart->GetTrackCount(FALSE) - 1);
    ASSERT_NE(pLater, m_pTrack);
    EXPECT_EQ(pLater->GetStyles().FindStyle(CMidiNoteGroup::kindSwing), pStyle);
    EXPECT_EQ(m_pPart->GetFirstTrack()->GetStyles().GetCount(), 0);
    EXPECT_EQ(pStyle->GetRefCount(), 4); // document, part and the two note tracks

    // Three of the four holders let go in turn, by kind or all at once, and the style must survive
    // each of these steps because the document still holds it.
    m_pPart->GetStyles().RemoveStyle(CMidiNoteGroup::kindSwing);
    m_pTrack->GetStyles().RemoveStyle(CMidiNoteGroup::kindSwing);
    pLater->GetStyles().ReleaseStyles();
    EXPECT_EQ(counts.nDeleted, 0);
    // This is the last reference, so pStyle is invalid from here on. It has to be released inside
    // the test: the document outlives the local counters, and a later deletion would count into
    // memory that is gone.
    doc.midi.GetStyles().ReleaseStyles();
    EXPECT_EQ(counts.nDeleted, 1);
}

TEST_F(MidiMeasureTest, GeneratedDuplicateTemposGoAndTheUsersStay)
{
    // Tempo events live in the bar's first measure, whichever they are given to.
    CMidiMeasure* pFirst = m_pMeasure->GetBar()->GetFirstMeasure();
    TestNoteGroup group(1);
    auto tempo = [&](int nOffset, CMidiNoteGroup* pGroup) {
        auto pTempo = std::make_unique<CMidiTempo>(doc.midi.NextObjectId());
        pTempo->SetOffsets(nOffset, nOffset);
        pTempo->SetNoteGroup(pGroup);
        // The id is returned and not the pointer, since removing duplicates may delete the event
        // and the checks must still be able to ask for it.
        return pFirst->AddEvent(std::move(pTempo))->GetObjectId();
    };
    const int nUser = tempo(100, nullptr);
    tempo(100, &group);
    const int nLastOfFirst = tempo(100, &group);
    const int nOwnOffset = tempo(200, &group);
    // At 100 there are one user tempo and two generated ones; the earlier generated one goes and
    // the last stays, even beside the user's. The tempo at 200 is alone at its offset. Four events
    // become three.
    pFirst->RemoveDuplicateTempos();
    ASSERT_EQ(pFirst->GetEventCount(), 3);
    EXPECT_NE(pFirst->FindEventById(nUser), nullptr);
    EXPECT_NE(pFirst->FindEventById(nLastOfFirst), nullptr);
    EXPECT_NE(pFirst->FindEventById(nOwnOffset), nullptr);
    pFirst->DeleteAllEvents(TRUE);
}

TEST_F(MidiMeasureTest, MarkingARangeHonoursTheChannelMask)
{
    CMidiInstrument* pOnChannel2 =
        doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
    pOnChannel2->SetChannel(2);
    CMidiTrackEvent* pEarly = m_pMeasure->AddEvent(Control(doc.midi.NextObjectId(), 10, 7, 1));
    CMidiTrackEvent* pInside = m_pMeasure->AddEvent(Control(doc.midi.NextObjectId(), 100, 7, 1));
    CMidiTrackEvent* pMasked = m_pMeasure->AddEvent(Control(doc.midi.NextObjectId(), 110, 7, 1));
    static_cast<CMidiEvent*>(pMasked)->SetInstrument(pOnChannel2);
    CMidiTrackEvent* pLate = m_pMeasure->AddEvent(Control(doc.midi.NextObjectId(), 300, 7, 1));

    // Offsets 10 and 300 lie outside 50 to 200. Of the two inside, the one without an instrument
    // passes mask 1, and the one whose instrument is on channel 2 does not.
    m_pMeasure->MarkRange(50, 200, 1);
    EXPECT_TRUE(m_pMeasure->IsMarked());
    EXPECT_FALSE(pEarly->IsMarked());
    EXPECT_TRUE(pInside->IsMarked());
    EXPECT_FALSE(pMasked->IsMarked());
    EXPECT_FALSE(pLate->IsMarked());
    EXPECT_TRUE(m_pTrack->HasMarked());

    // From past the bar: the whole measure.
    m_pMeasure->UnmarkAll(TRUE);
    // The bar covers ticks 0 to 479, so a start of 480 is already past it. The range is then
    // dropped, shown by a first tick of -1, and events at 10 and 300 are both marked. The channel
    // mask still applies, so the masked event ends up unselected.
    m_pMeasure->MarkRange(480, 10, 1);
    EXPECT_EQ(m_pMeasure->GetRangeFirstTick(), -1);
    EXPECT_TRUE(pEarly->IsMarked());
    EXPECT_TRUE(pLate->IsMarked());
    m_pMeasure->CommitMarkAll(FALSE);
    EXPECT_TRUE(m_pMeasure->HasSelStateEvent());
    EXPECT_EQ(pMasked->GetSelState(), 0);
}

TEST_F(MidiMeasureTest, KeyRangesStopAtTheFirstEmptyNote)
{
    m_pMeasure->AddEvent(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 64, 90, 0, 10));
    m_pMeasure->AddEvent(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 50, 90, 20, 10));
    m_pMeasure->AddEvent(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 70, 90, 40, 10));
    // This note has length 0 and ends the search for the range. The note of key 10 after it has a
    // length but is never reached, so the lowest key stays 50.
    m_pMeasure->AddEvent(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 20, 90, 60, 0));
    m_pMeasure->AddEvent(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 10, 90, 80, 10));
    m_pTrack->UpdateKeyRange();
    EXPECT_EQ(m_pMeasure->GetLowKey(), 50);
    EXPECT_EQ(m_pMeasure->GetHighKey(), 70);
    EXPECT_EQ(m_pTrack->GetLowKey(), 50);
    EXPECT_EQ(m_pTrack->GetHighKey(), 70);
    std::array<BYTE, 128> keys{};
    int nSum = 0;
    int nCount = 0;
    m_pMeasure->SumNoteKeys(nSum, nCount, keys);
    EXPECT_EQ(nCount, 5);
    // The sum does not stop at the empty note: 64 + 50 + 70 + 20 + 10 = 214 over five notes.
    EXPECT_EQ(nSum, 214);
    EXPECT_EQ(keys[50], 1);
}

TEST_F(MidiMeasureTest, EventsGoToTheTracksOfTheirChannels)
{
    auto pSplit = std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE);
    CMidiTrack* pChannel2 = pSplit.get();
    m_pPart->AppendTrack(std::move(pSplit));
    pChannel2->AppendMeasure(std::make_unique<CMidiMeasure>(doc.midi.NextObjectId()), nullptr);
    CMidiInstrument* pOnChannel2 =
        doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
    pOnChannel2->SetChannel(2);
    CMidiTrackEvent* pMoved = m_pMeasure->AddEvent(Control(doc.midi.NextObjectId(), 10, 7, 1));
    // The instrument is set while the event already sits in the first measure, so its use is
    // counted for that track and has to move to the other track together with the event.
    static_cast<CMidiEvent*>(pMoved)->SetInstrument(pOnChannel2);
    CMidiTrackEvent* pTempo = m_pMeasure->AddEvent(std::make_unique<CMidiTempo>(doc.midi.NextObjectId()));
    CMidiTrackEvent* pEnd = m_pMeasure->AddEvent(EndOfTrack(doc.midi.NextObjectId(), 480));

    // The list is indexed by channel, so index 2 holds the track for channel 2 and the null
    // entries name no track. The tempo goes to the part's first track whatever the list says, and
    // the end-of-track event stays where it was.
    m_pTrack->DistributeEvents({nullptr, nullptr, pChannel2}, m_pTrack);
    EXPECT_EQ(pMoved->GetMeasure(), pChannel2->GetFirstMeasure());
    EXPECT_EQ(pTempo->GetMeasure(), m_pPart->GetFirstTrack()->GetFirstMeasure());
    EXPECT_EQ(pEnd->GetMeasure(), m_pMeasure);
    EXPECT_EQ(pChannel2->GetInstrumentUseCount(pOnChannel2), 1);
    EXPECT_EQ(m_pTrack->GetInstrumentUseCount(pOnChannel2), 0);
}

} // namespace
} // namespace tv
