#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "MidiTestDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midi_test::RecordingDocument;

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

std::unique_ptr<CMidiTrackEvent> NoteOff(int nId, int nOffset)
{
    auto pEvent = std::make_unique<CMidiDurationEndEvent>(nId, CMidiTrackEvent::statusNoteOff);
    pEvent->SetOffsets(nOffset, nOffset);
    return pEvent;
}

std::unique_ptr<CMidiTrackEvent> NoteOn(int nId, int nOffset)
{
    return std::make_unique<CMidiNote>(nId, 60, 100, nOffset, 5);
}

// One part of four 4/4 bars at division 120 and a second track with a
// measure in every bar.
class MidiMeasureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPart = doc.midi.AddPart(0);
        m_pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
        for (int i = 0; i < 4; ++i)
            m_pPart->AppendBar(TRUE);
        m_pTrack = m_pPart->GetTrack(1);
        m_pMeasure = m_pTrack->GetFirstMeasure();
    }

    std::vector<int> Ids(const CMidiMeasure& measure) const
    {
        std::vector<int> ids;
        for (int i = 0; i < measure.GetEventCount(); ++i)
            ids.push_back(measure.GetEvent(i)->GetObjectId());
        return ids;
    }

    RecordingDocument doc;
    CMidiPart* m_pPart = nullptr;
    CMidiTrack* m_pTrack = nullptr;
    CMidiMeasure* m_pMeasure = nullptr;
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
    EXPECT_EQ(m_pTrack->GetMeasureByIndex(1)->GetStartTick(), 480);
}

TEST_F(MidiMeasureTest, EventsAtOneOffsetFollowTheOrderRules)
{
    struct Case {
        const char* name;
        std::unique_ptr<CMidiTrackEvent> (*first)();
        std::unique_ptr<CMidiTrackEvent> (*second)();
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
    EXPECT_EQ(Ids(measure), (std::vector<int>{3, 2, 1}));
    measure.SortEventsByWrittenTime();
    EXPECT_EQ(Ids(measure), (std::vector<int>{3, 2, 1}));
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
    EXPECT_FALSE(pEvent->Attach(m_pMeasure));
    EXPECT_EQ(m_pMeasure->GetEventCount(), 1);
    EXPECT_EQ(m_pTrack->GetInstrumentUseCount(&instrument), 1);
    EXPECT_EQ(instrument.GetEventUseCount(), 1);

    // Another measure cannot detach it; its own measure hands it back.
    CMidiMeasure* pOther = m_pTrack->GetMeasureByIndex(1);
    EXPECT_EQ(pEvent->Detach(pOther, FALSE), nullptr);
    EXPECT_EQ(pEvent->GetMeasure(), m_pMeasure);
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
    EXPECT_EQ(pEnd->GetPlayedOffset(), 150);
    EXPECT_EQ(pEnd->GetStartEvent(), pNote);
    // Note-off of the first note, then the second note-on, then its note-off.
    ASSERT_EQ(m_pMeasure->GetEventCount(), 4);
    EXPECT_EQ(m_pMeasure->GetEvent(0), pNote);
    EXPECT_EQ(m_pMeasure->GetEvent(1), pEnd);
    EXPECT_EQ(pEnd->GetMessage(1), 0x005A3C80u);

    // A note of length 0 keeps its note-off after it, though note-offs go first.
    pNote->SetPlayedDuration(0);
    m_pMeasure->ReinsertEvent(pNote, nullptr);
    EXPECT_EQ(m_pMeasure->GetEvent(0), pNote);
    EXPECT_EQ(m_pMeasure->GetEvent(1), pEnd);
    EXPECT_EQ(pEnd->GetPlayedOffset(), 100);
}

TEST_F(MidiMeasureTest, FindsEventsByKindAndOffset)
{
    m_pMeasure->AddEvent(Control(11, 0, 7, 1));
    m_pMeasure->AddEvent(Control(12, 100, 10, 1));
    m_pMeasure->AddEvent(Control(13, 100, 7, 2));
    m_pMeasure->AddEvent(Control(14, 200, 7, 3));
    EXPECT_EQ(m_pMeasure->FindLastOfKindBefore(200, 0xB0, 7)->GetObjectId(), 13);
    EXPECT_EQ(m_pMeasure->FindLastOfKindBefore(100, 0xB0, 7)->GetObjectId(), 11);
    EXPECT_EQ(m_pMeasure->FindLastOfKindBefore(0, 0xB0, 7), nullptr);
    EXPECT_EQ(m_pMeasure->FindOfKindAtOrAfter(101, 0xB0, 7)->GetObjectId(), 14);
    EXPECT_EQ(m_pMeasure->FindNextOfKind(m_pMeasure->FindEventById(11), 0xB0, 7)->GetObjectId(), 13);
    EXPECT_EQ(m_pMeasure->FindPrevOfKind(nullptr, 0xB0, 10)->GetObjectId(), 12);
    EXPECT_EQ(m_pMeasure->FindFirstAtOrAfter(150, CMidiTrackEvent::timePlayed)->GetObjectId(), 14);
    EXPECT_EQ(m_pMeasure->FindLastBefore(150, CMidiTrackEvent::timePlayed)->GetObjectId(), 13);
    EXPECT_EQ(m_pMeasure->GetNextEvent(m_pMeasure->FindEventById(14)), nullptr);
}

} // namespace
} // namespace tv
