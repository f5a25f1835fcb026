/*
 * Tests the structure of a MIDI part: conversion between ticks and positions, look-ups of bars and
 * events, bar starts after edits, track numbers, the drum track, the split of format-0 data and
 * the order of events. A bar starts where the one before it ends, and its length is that of its
 * meter times its repeat count, so the expected ticks can be worked out from 480 for a 4/4 bar at
 * division 120. Bars and tracks are two views of the same measures, and adding or removing either
 * must keep both in step. The raw pointers in the fixtures refer to objects that the model owns.
 */
#include "../Score/ScorePageTestSupport.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MidiTestDocument.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

using midi_test::AddBars;
using midi_test::DumpBars;
using midi_test::RecordingDocument;

// 4/4 bars at division 120 with repeat counts 1, 3, 1.
class MidiPartPositionTest : public ::testing::Test {
protected:
    // The bars are 480, 3 * 480 = 1440 and 480 ticks long, so they start at 0, 480 and 1920 and
    // end at 2400. Played out they make five measures from three bars.
    void SetUp() override { AddBars(*m_pPart, {{CMidiMeter{}, 1}, {CMidiMeter{}, 3}, {CMidiMeter{}, 1}}); }

    // Must stay declared before m_pPart, whose initializer already calls it.
    CMidi m_midi;
    CMidiPart* m_pPart = m_midi.AddPart(0);
};

// Positions count from 0 and count each repetition as a measure of its own. Tick 1500 is 3 * 480 +
// 60, hence measure 3, beat 0, tick 60, although it lies in bar 1.
TEST_F(MidiPartPositionTest, TicksAndPositionsCountRepetitions)
{
    struct Case {
        int nTick, nMeasure, nBeat, nTickInBeat;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {479, 0, 3, 119}, {480, 1, 0, 0}, {1500, 3, 0, 60}, {1920, 4, 0, 0},
        // Past the last bar, further measures of its length.
        {2400, 5, 0, 0}, {2950, 6, 0, 70},
    };
    for (const Case& c : cases) {
        // The starting values of -1 appear in no case, so an output that isn't written fails the
        // comparison.
        int nMeasure = -1;
        int nBeat = -1;
        int nTickInBeat = -1;
        m_pPart->TickToPosition(c.nTick, nMeasure, nBeat, &nTickInBeat);
        EXPECT_EQ(nMeasure, c.nMeasure) << c.nTick;
        EXPECT_EQ(nBeat, c.nBeat) << c.nTick;
        EXPECT_EQ(nTickInBeat, c.nTickInBeat) << c.nTick;
        // Each case must also convert back to the same tick, including those past the last bar.
        EXPECT_EQ(m_pPart->PositionToTick(c.nMeasure, c.nBeat, c.nTickInBeat), c.nTick) << c.nTick;
    }
    // Bar 2 follows 1 + 3 played measures, so its number is 4 while its index is 2.
    EXPECT_EQ(m_pPart->GetMeasureNumberOfBar(m_pPart->GetBarByIndex(2)), 4);
    EXPECT_EQ(m_pPart->GetLastBarMeasureNumber(), 5);
    EXPECT_EQ(m_midi.GetMeasureCount(), 5);
}

TEST_F(MidiPartPositionTest, BeatsCarryOnlyAfterAMeasure)
{
    // A beat beyond the four of the bar isn't refused but runs on into later ticks: measure 1,
    // beat 5 is 480 + 5 * 120 = 1080. A negative measure gives tick 0, and measure 7, past the
    // last bar, still counts 480 ticks for each measure.
    EXPECT_EQ(m_pPart->PositionToTick(1, 5, 0), 1080);
    EXPECT_EQ(m_pPart->PositionToTick(0, 5, 0), 600);
    EXPECT_EQ(m_pPart->PositionToTick(-1, 0, 0), 0);
    EXPECT_EQ(m_pPart->PositionToTick(7, 9, 0), 7 * 480 + 9 * 120);
}

// Format 0 writes bar, beat and tick, with bar and beat counted from 1 and the tick padded to four
// digits; format 1 writes plain ticks. Each text must parse back to its tick under the same
// format.
TEST_F(MidiPartPositionTest, TimeTextsFollowTheSetting)
{
    page_test::SettingsScope settings;
    struct Case {
        int nFormat;
        int nTick;
        const char* pszText;
    };
    const Case cases[] = {{0, 0, "1:1:0000"}, {0, 1500, "4:1:0060"}, {1, 0, "0"}, {1, 1500, "1500"}};
    for (const Case& c : cases) {
        settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, c.nFormat);
        EXPECT_EQ(m_pPart->FormatTime(c.nTick), c.pszText);
        EXPECT_EQ(m_pPart->ParseTime(c.pszText), c.nTick) << c.pszText;
    }
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 0);
    EXPECT_EQ(m_pPart->FormatPosition(3, 0, 60), "4:1:0060");
    // The tick may be left out and then counts as 0, so bar 3, beat 2 is 2 * 480 + 120 = 1080. The
    // beat may not: "3" gives -1, the answer for a text that is no time.
    EXPECT_EQ(m_pPart->ParseTime("3:2"), m_pPart->PositionToTick(2, 1, 0));
    EXPECT_EQ(m_pPart->ParseTime("3"), -1);
    EXPECT_EQ(m_pPart->ParseTime("0:1:0"), -1);
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 1);
    EXPECT_EQ(m_pPart->FormatPosition(3, 0, 60), "1500");
    EXPECT_EQ(m_pPart->ParseTime("x"), -1);
}

TEST_F(MidiPartPositionTest, FindsBarsOfTicks)
{
    CMidiSystem* pFirst = m_pPart->GetBarByIndex(0);
    CMidiSystem* pSecond = m_pPart->GetBarByIndex(1);
    CMidiSystem* pLast = m_pPart->GetBarByIndex(2);
    // Tick 480 is both the end of bar 0 and the start of bar 1. The flag decides: TRUE counts a
    // bar's end as part of it, FALSE gives the bar that starts there.
    EXPECT_EQ(m_pPart->FindBarContaining(480, TRUE), pFirst);
    EXPECT_EQ(m_pPart->FindBarContaining(480, FALSE), pSecond);
    // Ticks outside the part give the nearest bar, the first for a negative tick and the last for
    // one past the end.
    EXPECT_EQ(m_pPart->FindBarContaining(-5, FALSE), pFirst);
    EXPECT_EQ(m_pPart->FindBarContaining(99999, FALSE), pLast);
    // The bar passed in is only where the search begins. It may lie before or after the tick, or
    // be null, and the result must not depend on it.
    EXPECT_EQ(m_pPart->FindBarFrom(pFirst, 1920, FALSE), pLast);
    EXPECT_EQ(m_pPart->FindBarFrom(pLast, 100, FALSE), pFirst);
    EXPECT_EQ(m_pPart->FindBarFrom(nullptr, 500, FALSE), pSecond);

    // Bars are appended until one holds the tick.
    CMidiSystem* pBar = m_pPart->GetBarAt(2400 + 480 + 10, FALSE);
    // The part ends at 2400, so tick 2890 needs two new bars, from 2400 to 2880 and from 2880 to
    // 3360, and the second one holds it.
    EXPECT_EQ(m_pPart->GetBarCount(), 5);
    EXPECT_EQ(pBar, m_pPart->GetLastSystem());
    EXPECT_EQ(pBar->GetStartTick(), 2880);
}

// Bars of 4/4, 3/4 twice over, two bars of no length and 4/4 at division
// 120: starts 0, 480, 1200, 1200, 1200, end 1680. The second track holds
// key signatures at 0, 240 and 700 (past its bar's end) of bar 0, at 600
// of bar 1 and at 0 of bar 3, and sustain pedals at 10 of bar 0 and 5 of
// bar 4. The look-ups must answer on every tick what a walk from the
// first bar answers.
class MidiBarLookUpTest : public ::testing::Test {
protected:
    // The meta event type of key signatures in the MIDI file format; the look-ups take it as the
    // second part of an event's kind, next to the status.
    static constexpr int KEY = 0x59;
    // The controller number of the sustain pedal. The look-ups ignore the controller's value, so
    // the pedal going down and the one coming up are found alike.
    static constexpr int SUSTAIN = 64;

    // The events can only be added once the bars exist, since Add reaches them through the track's
    // measures. The order of m_keys and m_pedals matters: the tables in the tests name events by
    // their index in these lists. In ticks, the key signatures lie at 0, 240, 700, 480 + 600 =
    // 1080 and 1200, the pedals at 10 and 1205.
    void SetUp() override
    {
        m_pTrack = midi_test::AddPartWithTrack(doc, 0);
        m_pPart = m_pTrack->GetPart();
        const std::pair<CMidiMeter, int> bars[] = {{CMidiMeter{}, 1},
                                                   {CMidiMeter{3, 4, 120, 8}, 2},
                                                   {CMidiMeter{0, 4, 120, 8}, 1},
                                                   {CMidiMeter{0, 4, 120, 8}, 1},
                                                   {CMidiMeter{}, 1}};
        for (const auto& [meter, nRepeat] : bars) {
            CMidiSystem* pBar = m_pPart->AppendBar(TRUE);
            // A meter with 0 beats makes a bar of no length, which is how bars 2 and 3 come to
            // share the start 1200 with bar 4.
            pBar->SetTimeSignature(meter);
            pBar->SetRepeatCount(nRepeat);
        }
        m_keys = {Add(0, 0, MakeKey()), Add(0, 240, MakeKey()), Add(0, 700, MakeKey()), Add(1, 600, MakeKey()),
                  Add(3, 0, MakeKey())};
        m_pedals = {Add(0, 10, std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), SUSTAIN, 127)),
                    Add(4, 5, std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), SUSTAIN, 0))};
    }

    std::unique_ptr<CMidiTrackEvent> MakeKey() { return std::make_unique<CMidiMetaKeySignature>(doc.midi.NextObjectId()); }

    // The offsets count from the start of the bar and may exceed its length, as the one of 700 in
    // bar 0 does. The measure takes the event over; the pointer returned is for comparing and for
    // reaching the event's measure.
    CMidiTrackEvent* Add(int nBar, int nOffset, std::unique_ptr<CMidiTrackEvent> pEvent)
    {
        pEvent->SetOffsets(nOffset, nOffset);
        return m_pTrack->GetMeasureByIndex(nBar)->AddEvent(std::move(pEvent));
    }

    // -1 stands for no bar, so a missing bar can be written into the tables like any other index.
    int IndexOf(const CMidiSystem* pBar) const { return pBar != nullptr ? pBar->GetBarIndex() : -1; }
    // Passes null straight on, as IndexOfMeasure itself answers -1 for it.
    int IndexOf(const CMidiMeasure* pMeasure) const { return m_pTrack->IndexOfMeasure(pMeasure); }

    RecordingDocument doc;
    CMidiPart* m_pPart = nullptr;
    CMidiTrack* m_pTrack = nullptr;
    std::vector<CMidiTrackEvent*> m_keys;
    std::vector<CMidiTrackEvent*> m_pedals;
};

TEST_F(MidiBarLookUpTest, BarsOfTicksAreTheLastStartingAtOrBeforeThem)
{
    ASSERT_EQ(m_pPart->GetEndTick(), 1680);
    // Bar indexes: containing, and holding (-1 past the end), for a tick
    // and with the end of a bar inclusive.
    struct Case {
        int nTick;
        // Containing always settles for the nearest bar, while holding gives none past the end.
        // The two agree for ticks before 0, where both give bar 0.
        int nContaining, nContainingEnd, nHolding, nHoldingEnd;
    };
    // At 1200 three bars start, and the last of them, bar 4, wins. With ends inclusive the answer
    // is bar 1, which ends there, and not one of the empty bars 2 and 3. The end 1680 is held by
    // bar 4 only when ends count. INT_MIN and INT_MAX would expose a sum or difference that
    // overflows.
    const Case cases[] = {
        {INT_MIN, 0, 0, 0, 0}, {-1, 0, 0, 0, 0},     {0, 0, 0, 0, 0},       {1, 0, 0, 0, 0},
        {479, 0, 0, 0, 0},     {480, 1, 0, 1, 0},     {481, 1, 1, 1, 1},     {1199, 1, 1, 1, 1},
        // Bars without length share their start with the bar after them.
        {1200, 4, 1, 4, 1},    {1201, 4, 4, 4, 4},    {1679, 4, 4, 4, 4},    {1680, 4, 4, -1, 4},
        {1681, 4, 4, -1, -1},  {INT_MAX, 4, 4, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTick);
        EXPECT_EQ(IndexOf(m_pPart->FindBarContaining(c.nTick, FALSE)), c.nContaining);
        EXPECT_EQ(IndexOf(m_pPart->FindBarContaining(c.nTick, TRUE)), c.nContainingEnd);
        EXPECT_EQ(IndexOf(m_pPart->FindBarHolding(c.nTick, FALSE)), c.nHolding);
        EXPECT_EQ(IndexOf(m_pPart->FindBarHolding(c.nTick, TRUE)), c.nHoldingEnd);
        // The track finds its measure by the same rule as the part finds its bar, so both are held
        // against the same column.
        EXPECT_EQ(IndexOf(m_pTrack->GetMeasureAt(c.nTick, FALSE)), c.nContaining);
        EXPECT_EQ(IndexOf(m_pTrack->GetMeasureAt(c.nTick, TRUE)), c.nContainingEnd);
        // A bar that holds the tick is found, not made.
        if (c.nHolding >= 0) {
            EXPECT_EQ(IndexOf(m_pPart->EnsureBarAt(nullptr, c.nTick, FALSE)), c.nHolding);
        }
        if (c.nHoldingEnd >= 0) {
            EXPECT_EQ(IndexOf(m_pPart->EnsureBarAt(nullptr, c.nTick, TRUE)), c.nHoldingEnd);
        }
        // Checked after each tick: had one of the look-ups appended a bar, the end would have
        // moved and the later cases would compare against another part.
        EXPECT_EQ(m_pPart->GetBarCount(), 5);
    }
    // Past the end, bars are appended until one holds the tick.
    CMidiSystem* pMade = m_pPart->EnsureBarAt(nullptr, 2200, FALSE);
    // From the end at 1680 it takes the bars 1680 to 2160 and 2160 to 2640 to reach 2200, so the
    // part grows from five bars to seven.
    EXPECT_EQ(m_pPart->GetBarCount(), 7);
    EXPECT_EQ(IndexOf(pMade), 6);
    EXPECT_EQ(pMade->GetStartTick(), 2160);
    // The appended bars are found at once, and tick 2159 is still the last one of bar 5.
    EXPECT_EQ(IndexOf(m_pPart->FindBarContaining(2159, FALSE)), 5);
    EXPECT_EQ(IndexOf(m_pTrack->GetMeasureAt(2200, FALSE)), 6);
}

// The search looks for events strictly before the tick: the key signature at 0 is not found from
// tick 0 but from tick 1. The cases therefore come right at and right after the events' ticks.
TEST_F(MidiBarLookUpTest, EventsBeforeATickAreSoughtBackFromItsBar)
{
    struct Case {
        int nTick;
        int nKey;    // index into the key signatures, -1 for none
        int nPedal;  // the same for the pedals
    };
    // The key signature at 700 belongs to bar 0 but lies past that bar's end at 480. From tick
    // 601, in bar 1, it is still ahead and the one at 240 counts; from 701 it is the latest.
    // Taking bar 0's last event without comparing ticks would give the wrong one at 480.
    const Case cases[] = {
        {INT_MIN, -1, -1}, {-5, -1, -1}, {0, -1, -1}, {1, 0, -1},   {11, 0, 0},   {241, 1, 0},
        // From bar 1, bar 0's events count up to the tick, past its end too.
        {480, 1, 0},       {601, 1, 0},  {701, 2, 0},  {1081, 3, 0}, {1200, 3, 0}, {1201, 4, 0},
        {1205, 4, 0},      {1206, 4, 1}, {99999, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTick);
        EXPECT_EQ(m_pTrack->FindEventBefore(c.nTick, CMidiTrackEvent::statusMeta, KEY),
                  c.nKey >= 0 ? m_keys[static_cast<size_t>(c.nKey)] : nullptr);
        EXPECT_EQ(m_pTrack->FindEventBefore(c.nTick, CMidiTrackEvent::statusControl, SUSTAIN),
                  c.nPedal >= 0 ? m_pedals[static_cast<size_t>(c.nPedal)] : nullptr);
        // The first track holds no key signature, and the search must not wander over to the other
        // track, where there are some.
        EXPECT_EQ(m_pPart->GetFirstTrack()->FindEventBefore(c.nTick, CMidiTrackEvent::statusMeta, KEY), nullptr);
    }
    // Within one measure: the last of the kind before the first event at
    // or past the offset.
    const CMidiMeasure* pFirst = m_pTrack->GetFirstMeasure();
    // These offsets are relative to the measure. -1 and 0 lie before or at the first key signature
    // and find none; 700 still finds the one at 240, and 701 the one at 700.
    const std::pair<int, int> offsets[] = {{-1, -1}, {0, -1}, {1, 0}, {240, 0}, {241, 1}, {700, 1}, {701, 2}, {9999, 2}};
    for (const auto& [nOffset, nKey] : offsets)
        EXPECT_EQ(pFirst->FindLastOfKindBefore(nOffset, CMidiTrackEvent::statusMeta, KEY),
                  nKey >= 0 ? m_keys[static_cast<size_t>(nKey)] : nullptr)
            << nOffset;
    // A key signature taken out is no longer found; one added is.
    m_keys[4]->GetMeasure()->RemoveEvent(m_keys[4], TRUE);
    // With the one at 1200 gone, the search goes on back through the empty bars to the one at 1080
    // in bar 1.
    EXPECT_EQ(m_pTrack->FindEventBefore(1201, CMidiTrackEvent::statusMeta, KEY), m_keys[3]);
    // Bar 4 starts at 1200, so the new event lies at tick 1300: it is found from 1301 on, not from
    // 1300.
    CMidiTrackEvent* pLate = Add(4, 100, MakeKey());
    EXPECT_EQ(m_pTrack->FindEventBefore(1301, CMidiTrackEvent::statusMeta, KEY), pLate);
    EXPECT_EQ(m_pTrack->FindEventBefore(1300, CMidiTrackEvent::statusMeta, KEY), m_keys[3]);
}

TEST_F(MidiBarLookUpTest, MeasuresKnowTheirPlaceInTheTrack)
{
    const CMidiTrack* pFirstTrack = m_pPart->GetFirstTrack();
    for (int i = 0; i < m_pTrack->GetMeasureCount(); ++i) {
        const CMidiMeasure* pMeasure = m_pTrack->GetMeasureByIndex(i);
        EXPECT_EQ(m_pTrack->IndexOfMeasure(pMeasure), i);
        // At the two ends, the indexes -1 and the measure count are out of range and must give the
        // same as GetPrev and GetNext do there.
        EXPECT_EQ(pMeasure->GetPrev(), m_pTrack->GetMeasureByIndex(i - 1));
        EXPECT_EQ(pMeasure->GetNext(), m_pTrack->GetMeasureByIndex(i + 1));
        // The number of measures before a bar equals the bar's index as long as the track has a
        // measure in each bar, which holds up to the removal further down.
        EXPECT_EQ(m_pTrack->CountMeasuresBefore(m_pPart->GetBarByIndex(i)), i);
        // A measure of the same bar but of another track has no place in this one.
        EXPECT_EQ(m_pTrack->IndexOfMeasure(pFirstTrack->GetMeasureByIndex(i)), -1);
    }
    EXPECT_EQ(m_pTrack->IndexOfMeasure(nullptr), -1);
    // A bar inserted in the middle moves the later measures on; one removed
    // moves them back, and its measure knows no place any more.
    CMidiSystem* pInserted = m_pPart->AddBar(doc.midi.NextObjectId(), 2, TRUE);
    // AddBar also gives each track its measure for the new bar, so the track's own order has to
    // shift along with that of the bars.
    CMidiMeasure* pNew = pInserted->GetMeasureOfTrack(m_pTrack);
    EXPECT_EQ(m_pTrack->IndexOfMeasure(pNew), 2);
    // The key signature of old bar 3 moves with its measure, which is now the fifth.
    EXPECT_EQ(m_pTrack->IndexOfMeasure(m_keys[4]->GetMeasure()), 4);
    EXPECT_EQ(pNew->GetNext(), m_pTrack->GetMeasureByIndex(3));
    // The inserted bar is 480 ticks long and starts at 1200, which moves the key signature from
    // 1200 to 1680. Tick 1681 finds it, while 1680 still finds the one at 1080.
    EXPECT_EQ(m_pTrack->FindEventBefore(1681, CMidiTrackEvent::statusMeta, KEY), m_keys[4]);
    EXPECT_EQ(m_pTrack->FindEventBefore(1680, CMidiTrackEvent::statusMeta, KEY), m_keys[3]);
    // Bar 1 keeps no measure of the track: the search from bar 2 passes
    // over it to bar 0.
    std::unique_ptr<CMidiMeasure> pTaken = m_pTrack->RemoveMeasure(m_pTrack->GetMeasureByIndex(1), FALSE);
    // pTaken keeps the measure alive, so the track is asked about an existing object that no
    // longer belongs to it.
    EXPECT_EQ(m_pTrack->IndexOfMeasure(pTaken.get()), -1);
    // The track's index and the bar's index part here: pNew is the track's second measure but
    // stands in the third bar.
    EXPECT_EQ(m_pTrack->IndexOfMeasure(pNew), 1);
    EXPECT_EQ(pNew->GetPrev(), m_pTrack->GetFirstMeasure());
    // The key signature at 1080 went with the measure of bar 1, so from bar 2 the latest is the
    // one at 700 in bar 0.
    EXPECT_EQ(m_pTrack->FindEventBefore(1201, CMidiTrackEvent::statusMeta, KEY), m_keys[2]);
    // Tick 1081 lies in bar 1 itself, where the track has no measure to begin from, and the answer
    // is null, although bar 0 holds key signatures.
    EXPECT_EQ(m_pTrack->FindEventBefore(1081, CMidiTrackEvent::statusMeta, KEY), nullptr);
}

// Bars start where the bars before them end after every change of a
// length, also where a change leaves the next start as it was and moves
// the ones after it: four bars of 4/4 at division 120, changed in turn.
TEST(MidiBarStartTest, StartsFollowEveryChangeOfALength)
{
    RecordingDocument doc;
    CMidiPart* pPart = midi_test::AddPartWithTrack(doc, 0)->GetPart();
    for (int i = 0; i < 4; ++i)
        pPart->AppendBar(TRUE)->SetTimeSignature(CMidiMeter{});
    // The third value has no effect on the length: this meter gives 3 * 120 = 360 ticks, the same
    // as a 3/4 meter with 120 in that place.
    const CMidiMeter threeFour{3, 4, 24, 8};
    struct Step {
        const char* pszWhat;
        // Run when its turn comes, so the bars are fetched by index at that moment and not while
        // the table is built, when they still stand in other places.
        std::function<void()> change;
        std::vector<int> starts;
    };
    // The steps build on each other, and the starts listed are those after all the steps so far;
    // changing the order or leaving one out changes the numbers after it. Playing bar 1 twice, for
    // instance, makes it 960 long and moves bar 2 from 960 to 480 + 960 = 1440.
    const Step steps[] = {
        {"3/4 from bar 2 on, without an event", [&] { pPart->GetBarByIndex(2)->SetMeterValues(threeFour); },
         {0, 480, 960, 1320}},
        // Bar 2 starts where it did; bar 3 follows bar 2's new length.
        {"4/4 again from bar 1 on", [&] { pPart->GetBarByIndex(1)->SetMeterValues(CMidiMeter{}); },
         {0, 480, 960, 1440}},
        {"bar 1 played twice", [&] { pPart->GetBarByIndex(1)->SetRepeatCount(2); }, {0, 480, 1440, 1920}},
        {"bar 1 played once", [&] { pPart->GetBarByIndex(1)->SetRepeatCount(1); }, {0, 480, 960, 1440}},
        {"bar 0 removed", [&] { pPart->RemoveBar(pPart->GetBarByIndex(0), TRUE); }, {0, 480, 960}},
        {"a bar inserted at 1", [&] { pPart->AddBar(doc.midi.NextObjectId(), 1, TRUE); }, {0, 480, 960, 1440}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        step.change();
        std::vector<int> starts;
        for (int i = 0; i < pPart->GetBarCount(); ++i) {
            const CMidiSystem* pBar = pPart->GetBarByIndex(i);
            starts.push_back(pBar->GetStartTick());
            // Looking up a bar by its own start must lead back to it after each change. This works
            // for each bar here because none is without length, so no two share a start.
            EXPECT_EQ(pPart->FindBarContaining(pBar->GetStartTick(), FALSE), pBar);
        }
        EXPECT_EQ(starts, step.starts);
    }
}

TEST(MidiBarLookUpEmptyTest, APartWithoutBarsFindsNothing)
{
    RecordingDocument doc;
    CMidiTrack* pTrack = midi_test::AddPartWithTrack(doc, 0);
    CMidiPart* pPart = pTrack->GetPart();
    // Ticks before, at and after 0 as well as both extremes: an empty part must give null instead
    // of falling back to a first or last bar, as a part with bars does.
    for (int nTick : {INT_MIN, -1, 0, 1, 480, INT_MAX}) {
        SCOPED_TRACE(nTick);
        for (BOOL bEnd : {FALSE, TRUE}) {
            EXPECT_EQ(pPart->FindBarContaining(nTick, bEnd), nullptr);
            EXPECT_EQ(pPart->FindBarHolding(nTick, bEnd), nullptr);
            EXPECT_EQ(pTrack->GetMeasureAt(nTick, bEnd), nullptr);
        }
        EXPECT_EQ(pTrack->FindEventBefore(nTick, CMidiTrackEvent::statusMeta, 0x59), nullptr);
    }
    // Starting from nothing, bars are appended at 0 and at 480. The second one holds tick 500, so
    // two bars exist afterwards.
    const CMidiSystem* pMade = pPart->GetBarAt(500, FALSE);
    EXPECT_EQ(pMade, pPart->GetBarByIndex(1));
    EXPECT_EQ(pPart->GetBarCount(), 2);
}

TEST(MidiPartTest, NewPartHasOneFirstTrackAndNoBars)
{
    RecordingDocument doc;
    CMidiPart* pPart = doc.midi.AddPart(0);
    ASSERT_EQ(pPart->GetTrackCount(FALSE), 1);
    // TRUE leaves the first track out of the count, so a new part has one track or none depending
    // on the flag.
    EXPECT_EQ(pPart->GetTrackCount(TRUE), 0);
    EXPECT_TRUE(pPart->GetFirstTrack()->IsFirstTrack());
    EXPECT_EQ(pPart->GetBarCount(), 0);
    EXPECT_EQ(pPart->GetEndTick(), 0);
    // The first track can't be deleted, so a part has at least this one.
    EXPECT_FALSE(pPart->CanDeleteTrack(pPart->GetFirstTrack()));
    // TRUE asks for the short title. The part has index 0 and shows as 1, and the name follows
    // after a colon only once there is one.
    EXPECT_EQ(pPart->GetTitle(TRUE), "1");
    EXPECT_EQ(pPart->GetTitle(FALSE), "Score Part  1");
    pPart->SetName("Flute");
    EXPECT_EQ(pPart->GetTitle(TRUE), "1: Flute");
    EXPECT_EQ(pPart->GetTitle(FALSE), "Score Part  1: Flute");
}

TEST(MidiPartTest, TrackNumbersRunAcrossParts)
{
    RecordingDocument doc;
    CMidiPart* pFirst = doc.midi.AddPart(0);
    CMidiPart* pSecond = doc.midi.AddPart(1);
    pFirst->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    pFirst->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    pSecond->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    AddBars(*pFirst, {{CMidiMeter{}, 1}, {CMidiMeter{}, 1}});
    // Numbers count from 0 across the whole document. The first part has its own first track and
    // the two appended ones, numbers 0 to 2, so the second part begins at 3.
    ASSERT_EQ(pSecond->GetFirstTrackNumber(), 3);

    // The hints from building the parts are dropped, so that the comparison below sees the
    // insertion's alone. The same is done before each later step.
    doc.hints.clear();
    auto pTrack = std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE);
    // The plain pointer is taken before the track is moved into the part; afterwards pTrack is
    // empty.
    CMidiTrack* pInserted = pTrack.get();
    pFirst->InsertTrack(1, std::move(pTrack));
    EXPECT_EQ(pSecond->GetFirstTrackNumber(), 4);
    EXPECT_EQ(doc.HintNumbers(), (std::vector<int>{6}));
    // The insertion in the middle moves the later tracks on, and each must know its new index.
    for (int i = 0; i < pFirst->GetTrackCount(FALSE); ++i)
        EXPECT_EQ(pFirst->GetTrack(i)->GetIndex(), i);
    // Inserting a track gives it a measure in the bars that already exist, one for each of the now
    // four tracks.
    EXPECT_EQ(pFirst->GetBarByIndex(1)->GetMeasureCount(), 4);
    EXPECT_EQ(pFirst->IndexOfTrack(pInserted), 1);
    EXPECT_EQ(pSecond->IndexOfTrack(pInserted), -1);
    EXPECT_EQ(pFirst->FindTrackById(pInserted->GetObjectId()), pInserted);
    EXPECT_TRUE(pFirst->CanDeleteTrack(pInserted));

    doc.hints.clear();
    // The caller gets the removed track back and owns it, so pInserted still points to a living
    // object in the comparison.
    std::unique_ptr<CMidiTrack> pRemoved = pFirst->RemoveTrack(pInserted, FALSE);
    EXPECT_EQ(pRemoved.get(), pInserted);
    EXPECT_EQ(doc.HintNumbers(), (std::vector<int>{4, 5}));
    EXPECT_EQ(pSecond->GetFirstTrackNumber(), 3);
    // The bars lose the track's measure together with the track, and the tracks after it close up.
    EXPECT_EQ(pFirst->GetBarByIndex(0)->GetMeasureCount(), 3);
    EXPECT_EQ(pFirst->GetTrack(1)->GetIndex(), 1);

    // A track of another part is left alone.
    doc.hints.clear();
    // The null result together with the unchanged count and the empty hints shows that the refusal
    // happens before anything is touched.
    EXPECT_EQ(pSecond->RemoveTrack(pFirst->GetTrack(1), TRUE), nullptr);
    EXPECT_EQ(pFirst->GetTrackCount(FALSE), 3);
    EXPECT_TRUE(doc.hints.empty());
}

TEST(MidiPartTest, BarsKeepIndexesAndStarts)
{
    CMidi midi;
    CMidiPart* pPart = midi.AddPart(0);
    // Bars of 480 and 360 ticks, so the second starts at 480 and the part ends at 840 before the
    // insertion.
    AddBars(*pPart, {{CMidiMeter{}, 1}, {CMidiMeter{3, 4, 120, 8}, 1}});
    CMidiSystem* pInserted = pPart->AddBar(77, 1, FALSE);
    EXPECT_EQ(pInserted->GetBarIndex(), 1);
    EXPECT_EQ(pInserted->GetStartTick(), 480);
    // The inserted bar is 4/4 like the one before it, not 3/4 like the one it pushes on: the 3/4
    // bar moves by 480 to 960, and the end becomes 960 + 360 = 1320.
    EXPECT_EQ(pPart->GetLastSystem()->GetStartTick(), 960);
    EXPECT_EQ(pPart->FindBarById(77), pInserted);
    EXPECT_EQ(pPart->GetEndTick(), 1320);

    // pRemoved keeps the bar alive for the look-ups that follow, which must answer -1 and null for
    // a bar that has left the part.
    std::unique_ptr<CMidiSystem> pRemoved = pPart->RemoveBar(pInserted, TRUE);
    EXPECT_EQ(pRemoved.get(), pInserted);
    EXPECT_EQ(pPart->IndexOfBar(pInserted), -1);
    EXPECT_EQ(pPart->GetLastSystem()->GetBarIndex(), 1);
    EXPECT_EQ(pPart->GetLastSystem()->GetStartTick(), 480);
    EXPECT_EQ(pPart->RemoveBar(pInserted, TRUE), nullptr);
}

TEST(MidiPartTest, InsertMidiBarUndoesExactly)
{
    RecordingDocument doc;
    CMidiPart* pPart = doc.midi.AddPart(0);
    AddBars(*pPart, {{CMidiMeter{}, 1}, {CMidiMeter{6, 8, 36, 8}, 2}});
    const std::string strBefore = DumpBars(doc.midi);

    // Index 2 equals the number of bars, so the new bar goes to the end.
    CMidiSystem* pBar = doc.manager.InsertMidiBar(pPart, 2);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetBarIndex(), 2);
    // The meter comes from the bar before it. A 6/8 bar is 6 * 60 = 360 ticks, and as that bar is
    // played twice, the new one starts at 480 + 720.
    EXPECT_EQ(pBar->GetMeter(), (CMidiMeter{6, 8, 36, 8}));
    EXPECT_EQ(pBar->GetStartTick(), 480 + 720);
    midi_test::ExpectUndoRedo(doc, strBefore);
}

// Two 4/4 bars of a MIDI-only part with three tracks.
class MidiPartContentTest : public ::testing::Test {
protected:
    // With the first track that each part has, this makes the three tracks 0 to 2. The tracks are
    // added before the bars, so each appended bar gets a measure for all of them.
    void SetUp() override
    {
        m_pPart = doc.midi.AddPart(0);
        for (int i = 0; i < 2; ++i)
            m_pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
        for (int i = 0; i < 2; ++i)
            m_pPart->AppendBar(TRUE);
    }

    CMidiMeasure* Measure(int nTrack, int nBar) const { return m_pPart->GetTrack(nTrack)->GetMeasureByIndex(nBar); }

    // The cast down holds because the object handed in is a CMidiEvent and AddEvent returns that
    // same object as its base type. The instrument gives the event its channel, which the split by
    // channel depends on.
    CMidiEvent* AddOn(int nTrack, int nBar, std::unique_ptr<CMidiEvent> pEvent, CMidiInstrument* pInstrument)
    {
        auto* pAdded = static_cast<CMidiEvent*>(Measure(nTrack, nBar)->AddEvent(std::move(pEvent)));
        pAdded->SetInstrument(pInstrument);
        return pAdded;
    }

    // The document owns the instrument; events made with the same pointer share it and so change
    // channel together.
    CMidiInstrument* Instrument(int nChannel)
    {
        CMidiInstrument* pInstrument = doc.midi.AddInstrument();
        pInstrument->SetChannel(nChannel);
        return pInstrument;
    }

    RecordingDocument doc;
    CMidiPart* m_pPart = nullptr;
};

TEST_F(MidiPartContentTest, TheDrumTrackIsMadeOnceAndMovesBetweenParts)
{
    // The new track has to catch up with the part: it gets a measure for each of the two existing
    // bars, and those bars must know these measures as well.
    CMidiTrack* pDrums = doc.midi.SetDrumTrackPart(m_pPart);
    ASSERT_NE(pDrums, nullptr);
    EXPECT_EQ(m_pPart->GetTrackCount(FALSE), 4);
    EXPECT_EQ(m_pPart->GetDrumTrackIfAny(), pDrums);
    EXPECT_EQ(pDrums->GetOwnName(), "Automatic drum track");
    EXPECT_FALSE(pDrums->IsDeletable());
    EXPECT_EQ(pDrums->GetMeasureCount(), 2);
    EXPECT_EQ(m_pPart->GetBarByIndex(1)->GetMeasureOfTrack(pDrums), pDrums->GetMeasureByIndex(1));
    // GetDrumTrack returns the track that is there and makes no second one, as the unchanged count
    // of 4 shows.
    EXPECT_EQ(m_pPart->GetDrumTrack(), pDrums);
    EXPECT_EQ(m_pPart->GetTrackCount(FALSE), 4);

    CMidiPart* pOther = doc.midi.AddPart(1);
    pOther->AppendBar(TRUE);
    // Only one part of the document has the drum track. Giving it to another part takes it from
    // the first, which goes back to three tracks, and null takes it away altogether.
    CMidiTrack* pOtherDrums = doc.midi.SetDrumTrackPart(pOther);
    ASSERT_NE(pOtherDrums, nullptr);
    EXPECT_EQ(m_pPart->GetDrumTrackIfAny(), nullptr);
    EXPECT_EQ(m_pPart->GetTrackCount(FALSE), 3);
    EXPECT_EQ(pOther->GetDrumTrackIfAny(), pOtherDrums);
    EXPECT_EQ(doc.midi.SetDrumTrackPart(nullptr), nullptr);
    EXPECT_EQ(pOther->GetDrumTrackIfAny(), nullptr);
}

TEST_F(MidiPartContentTest, AFormatZeroFileSplitsItsFirstTrackByChannel)
{
    // Everything on the first track, as a format-0 file reads.
    CMidiInstrument* pChannel5 = Instrument(5);
    CMidiInstrument* pChannel2 = Instrument(2);
    // Runs from the last track down, because each removal moves the later tracks to lower indexes.
    // Only the first track is left.
    for (int t = 2; t >= 1; --t)
        m_pPart->RemoveTrack(m_pPart->GetTrack(t), TRUE);
    // The higher channel is added first and in the later bar, so neither the order of adding nor
    // that of time can pass for the channel order expected below.
    CMidiEvent* pNote = AddOn(0, 1, std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 90, 10, 100), pChannel5);
    CMidiEvent* pVolume = AddOn(0, 0, std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 100), pChannel2);
    CMidiTrackEvent* pTempo =
        Measure(0, 0)->AddEvent(std::make_unique<CMidiTempo>(doc.midi.NextObjectId()));
    CMidiTrackEvent* pText = Measure(0, 0)->AddEvent(std::make_unique<CMidiMetaText>(doc.midi.NextObjectId(), 0x01));
    m_pPart->GetFirstTrack()->SetEndOfTrack(900);
    doc.midi.SetSmfFormat(0);

    // TRUE splits by channel. Two channels are in use, so two tracks join the first one, channel 2
    // on track 1 and channel 5 on track 2.
    doc.midi.ConvertToFormat1(TRUE);
    EXPECT_EQ(doc.midi.GetSmfFormat(), 1);
    ASSERT_EQ(m_pPart->GetTrackCount(FALSE), 3);
    // The new tracks follow the first in channel order.
    EXPECT_EQ(pVolume->GetTrack(), m_pPart->GetTrack(1));
    EXPECT_EQ(pNote->GetTrack(), m_pPart->GetTrack(2));
    EXPECT_EQ(pNote->GetMeasure(), Measure(2, 1));
    // A note and its end are separate events, and both must move. The note runs from offset 10 to
    // 110 of bar 1, so its end belongs in the same measure.
    ASSERT_NE(EventCast<CMidiNote>(pNote)->GetEndEvent(), nullptr);
    EXPECT_EQ(EventCast<CMidiNote>(pNote)->GetEndEvent()->GetMeasure(), Measure(2, 1));
    // Tempo events stay behind on the first track, where the whole part's tempo is kept, while the
    // text moves on with the rest.
    EXPECT_EQ(pTempo->GetTrack(), m_pPart->GetFirstTrack());
    // Events of no channel go to the first new track.
    EXPECT_EQ(pText->GetTrack(), m_pPart->GetTrack(1));
    for (int t = 1; t < 3; ++t) {
        const CMidiTrack* pTrack = m_pPart->GetTrack(t);
        EXPECT_EQ(pTrack->GetMeasureCount(), 2) << t;
        ASSERT_NE(pTrack->GetEndOfTrack(), nullptr) << t;
        // Each new track takes over the end at tick 900 that was set on the first track, not the
        // end of the bars at 960.
        EXPECT_EQ(pTrack->GetEndOfTrack()->GetAbsoluteTime(), 900) << t;
    }
    // Format 1 stays as it is.
    doc.midi.ConvertToFormat1(TRUE);
    EXPECT_EQ(m_pPart->GetTrackCount(FALSE), 3);

    // Without channels, one new track takes every channel.
    RecordingDocument single;
    CMidiPart* pPart = single.midi.AddPart(0);
    pPart->AppendBar(TRUE);
    CMidiInstrument* pInstrument = single.midi.AddInstrument();
    pInstrument->SetChannel(4);
    auto* pBend = static_cast<CMidiEvent*>(
        pPart->GetFirstTrack()->GetFirstMeasure()->AddEvent(std::make_unique<CMidiPitchBend>(single.midi.NextObjectId())));
    pBend->SetInstrument(pInstrument);
    // The format has to be set back to 0, since the conversion leaves a format-1 model alone.
    single.midi.SetSmfFormat(0);
    single.midi.ConvertToFormat1(FALSE);
    ASSERT_EQ(pPart->GetTrackCount(FALSE), 2);
    EXPECT_EQ(pBend->GetTrack(), pPart->GetTrack(1));
    // No end was set here, so the new track ends with the only bar, at 480.
    EXPECT_EQ(pPart->GetTrack(1)->GetEndOfTrack()->GetAbsoluteTime(), 480);
}

TEST_F(MidiPartContentTest, BarsFindAndHandOverTheirMeasures)
{
    const CMidiSystem* pBar = m_pPart->GetFirstSystem();
    CMidiMeasure* pMiddle = Measure(1, 0);
    EXPECT_EQ(pBar->FindMeasureById(pMiddle->GetObjectId()), pMiddle);
    // A bar knows only its own measures, so the id of a measure in the next bar finds nothing.
    // GetMeasureBelow treats a measure of another bar the same way.
    EXPECT_EQ(pBar->FindMeasureById(Measure(1, 1)->GetObjectId()), nullptr);
    EXPECT_EQ(pBar->GetMeasureBelow(pMiddle), Measure(2, 0));
    EXPECT_EQ(pBar->GetMeasureAbove(pMiddle), Measure(0, 0));
    // Above the first track and below the last one there is no measure, and the answer is null
    // instead of wrapping round.
    EXPECT_EQ(pBar->GetMeasureAbove(Measure(0, 0)), nullptr);
    EXPECT_EQ(pBar->GetMeasureBelow(Measure(2, 0)), nullptr);
    EXPECT_EQ(pBar->GetMeasureBelow(Measure(1, 1)), nullptr);

    // Tracks whose measure holds an event with the third selection byte.
    int nFirst = -1, nLast = -1;
    EXPECT_FALSE(pBar->GetSelStateTrackRange(&nFirst, &nLast));
    // The first output is written even when nothing is selected, so a caller has to go by the
    // return value and not by the range.
    EXPECT_EQ(nFirst, 0);
    CMidiInstrument* pInstrument = Instrument(0);
    AddOn(0, 0, std::make_unique<CMidiPitchBend>(doc.midi.NextObjectId()), pInstrument)->SetSelState(1);
    // Either output may be null when only the yes or no is wanted.
    EXPECT_TRUE(pBar->GetSelStateTrackRange(nullptr, nullptr));
    // With nothing but the first track's event selected, the range is that track alone, 0 to 0.
    EXPECT_TRUE(pBar->GetSelStateTrackRange(&nFirst, &nLast));
    EXPECT_EQ(nFirst, 0);
    EXPECT_EQ(nLast, 0);
    // Track 2 is marked before track 1, so the range can't simply be taken from the order in which
    // the events came.
    AddOn(2, 0, std::make_unique<CMidiPitchBend>(doc.midi.NextObjectId()), pInstrument)->SetSelState(1);
    AddOn(1, 0, std::make_unique<CMidiPitchBend>(doc.midi.NextObjectId()), pInstrument)->SetSelState(1);
    EXPECT_TRUE(pBar->GetSelStateTrackRange(&nFirst, &nLast));
    // Track 0 still holds a selected event, but once other tracks do too, the range runs over
    // those only, from 1 to 2.
    EXPECT_EQ(nFirst, 1);
    EXPECT_EQ(nLast, 2);

    // The first track's events of a joined bar go to the bar it joins.
    CMidiSystem* pSecond = m_pPart->GetBarByIndex(1);
    CMidiTrackEvent* pTempo =
        Measure(0, 1)->AddEvent(std::make_unique<CMidiTempo>(doc.midi.NextObjectId()));
    pSecond->MoveFirstTrackEventsTo(m_pPart->GetFirstSystem(), nullptr);
    EXPECT_EQ(Measure(0, 1)->GetEventCount(), 0);
    EXPECT_EQ(pTempo->GetMeasure(), Measure(0, 0));
    // The pitch bend added above and the tempo that has just arrived.
    EXPECT_EQ(Measure(0, 0)->GetEventCount(), 2);
    EXPECT_EQ(doc.midi.FindTempoAt(0), nullptr);
    // The tempo lay in bar 1, which starts at 480, and is now found from tick 1. The move
    // therefore carries its place within the bar over and not its time. Tick 0 finds nothing yet.
    EXPECT_EQ(doc.midi.FindTempoAt(1), pTempo);
}

TEST_F(MidiPartContentTest, StylesAndFixedChannelsReachTheTracks)
{
    // A style added to the document is passed down to the part and its tracks, and removing it by
    // its kind clears it on each of these levels again.
    doc.midi.AddStyle(new CMidiStyle(CMidiNoteGroup::kindSwing));
    EXPECT_EQ(doc.midi.GetStyles().GetCount(), 1);
    EXPECT_EQ(m_pPart->GetStyles().GetCount(), 1);
    EXPECT_EQ(m_pPart->GetTrack(1)->GetStyles().GetCount(), 1);
    // The first track plays no styles.
    EXPECT_EQ(m_pPart->GetFirstTrack()->GetStyles().GetCount(), 0);
    doc.midi.RemoveStyle(CMidiNoteGroup::kindSwing);
    EXPECT_EQ(m_pPart->GetStyles().GetCount(), 0);
    EXPECT_EQ(m_pPart->GetTrack(2)->GetStyles().GetCount(), 0);

    // Fixed channels reach the instruments that notes play on.
    CMidiInstrument* pNotes = Instrument(1);
    CMidiInstrument* pControls = Instrument(2);
    AddOn(2, 1, std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 90, 0, 100), pNotes);
    AddOn(1, 0, std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 100), pControls);
    // Only the instrument with a note gets its channel fixed; the one that plays just a control
    // event keeps its state. Switching back must release the instrument again.
    doc.midi.SetFixedChannels(TRUE);
    EXPECT_TRUE(doc.midi.HasFixedChannels());
    EXPECT_TRUE(pNotes->IsChannelFixed());
    EXPECT_FALSE(pControls->IsChannelFixed());
    doc.midi.SetFixedChannels(FALSE);
    EXPECT_FALSE(pNotes->IsChannelFixed());
}

TEST_F(MidiPartContentTest, EventsOrderAcrossBarsByTimeAndByKey)
{
    // Offsets count within a bar, so the note at offset 0 of bar 1 comes later than those at 300
    // and 400 of bar 0. Comparing offsets without the bars would turn this order round.
    CMidiInstrument* pInstrument = Instrument(0);
    CMidiEvent* pLateLow = AddOn(1, 1, std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 50, 90, 0, 10), pInstrument);
    CMidiEvent* pEarlyHigh = AddOn(1, 0, std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 70, 90, 400, 10), pInstrument);
    CMidiEvent* pEarlyLow = AddOn(1, 0, std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 50, 90, 300, 10), pInstrument);
    // At one offset a program change goes first.
    CMidiEvent* pProgram = AddOn(1, 0, std::make_unique<CMidiProgramChange>(doc.midi.NextObjectId()), pInstrument);
    pProgram->SetOffsets(400, 400);
    // By time, the bar decides first, then the offset, then the kind of event. By key, the lower
    // key comes first and equal keys go by time. The pairs are asked in both directions where the
    // two answers must be opposite, as sorting needs an order that never puts both events first.
    const struct {
        const char* pszName;
        const CMidiTrackEvent* pA;
        const CMidiTrackEvent* pB;
        BOOL bByTime;
        BOOL bByKey;
    } cases[] = {
        {"earlier bar", pEarlyHigh, pLateLow, TRUE, FALSE},
        {"later bar", pLateLow, pEarlyHigh, FALSE, TRUE},
        {"earlier offset, same key", pEarlyLow, pLateLow, TRUE, TRUE},
        {"program change at the same offset", pProgram, pEarlyHigh, TRUE, TRUE},
        {"note after the program change", pEarlyHigh, pProgram, FALSE, FALSE},
        {"null last", pEarlyLow, nullptr, TRUE, TRUE},
        {"null never first", nullptr, pEarlyLow, FALSE, FALSE},
    };
    // Both comparisons accept null on either side. An event goes before null and null before no
    // event, so empty entries gather at the end when sorting.
    for (const auto& c : cases) {
        EXPECT_EQ(EventBeforeByTime(c.pA, c.pB), c.bByTime) << c.pszName;
        EXPECT_EQ(EventBeforeByKey(c.pA, c.pB), c.bByKey) << c.pszName;
    }
}

} // namespace
} // namespace tv
