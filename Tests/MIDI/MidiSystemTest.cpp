/*
 * Checks how a bar of a MIDI part works out its length and start tick from its meter and repeat
 * count, and how it converts ticks to measures, beats and score units. Each test builds its own
 * CMidi with one part, so the expected numbers rest on the default division of 120 ticks a quarter
 * until a test changes it. A bar's start depends on the lengths of the bars before it, which is
 * why several tests edit one bar and then read a later one.
 */
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MidiTestDocument.h"
#include "Undo/MidiOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using midi_test::AddBars;

TEST(MidiSystemTest, NewBarDefaults)
{
    CMidi midi;
    CMidiSystem* pBar = midi.AddPart(0)->AppendBar(FALSE);
    EXPECT_EQ(pBar->GetMeter(), (CMidiMeter{4, 4, 120, 8}));
    EXPECT_EQ(pBar->GetRepeatCount(), 1);
    EXPECT_TRUE(pBar->HasOwnMeter());
    // The slot of the part's first track counts here although AppendBar(FALSE) puts no measure in
    // it, so the count is 1 while GetFirstMeasure answers null.
    EXPECT_EQ(pBar->GetMeasureCount(), 1);
    EXPECT_EQ(pBar->GetFirstMeasure(), nullptr);
    EXPECT_EQ(pBar->GetScoreSystem(), nullptr);
    EXPECT_FALSE(pBar->IsScoreMultiRest());
}

TEST(MidiSystemTest, LengthsAndBeats)
{
    struct Case {
        CMidiMeter meter;
        int nRepeat;
        int nBarLength, nBeatTicks, nLength;
    };
    // A beat is 4 * 120 / denominator ticks, so 6/8 has beats of 60 and a bar of 360. A repeat
    // count of 0 plays as 1, which leaves the 5/2 bar at 5 * 240 = 1200.
    const Case cases[] = {
        {{4, 4, 120, 8}, 1, 480, 120, 480},
        {{6, 8, 36, 8}, 1, 360, 60, 360},
        {{3, 4, 24, 8}, 3, 360, 120, 1080},
        {{5, 2, 24, 8}, 0, 1200, 240, 1200},
        // A zero denominator is refused: the bar keeps 4/4.
        {{4, 0, 24, 8}, 2, 480, 120, 960},
    };
    for (const Case& c : cases) {
        CMidi midi;
        CMidiPart* pPart = midi.AddPart(0);
        // The second bar gives GetNext something to answer; its start shows the first bar's length
        // with repeats, such as 3 * 360 = 1080 for the 3/4 bar.
        AddBars(*pPart, {{c.meter, c.nRepeat}, {CMidiMeter{}, 1}});
        const CMidiSystem* pBar = pPart->GetFirstSystem();
        EXPECT_EQ(pBar->GetBarLength(), c.nBarLength) << c.meter.nNumerator << "/" << c.meter.nDenominator;
        EXPECT_EQ(pBar->GetBeatTicks(), c.nBeatTicks);
        EXPECT_EQ(pBar->GetLength(), c.nLength);
        EXPECT_EQ(pBar->GetEndTick(), c.nLength);
        EXPECT_EQ(pBar->GetNext()->GetStartTick(), c.nLength);
        // Division 60 is half the document's 120, so the same bar measures half as many ticks.
        EXPECT_EQ(pBar->GetLengthAt(60), c.nLength / 2);
    }
}

TEST(MidiSystemTest, StartTicksFollowMeterAndRepeatChanges)
{
    CMidi midi;
    CMidiPart* pPart = midi.AddPart(0);
    for (int i = 0; i < 4; ++i)
        pPart->AppendBar(TRUE);
    CMidiSystem* pSecond = pPart->GetBarByIndex(1);

    // A meter runs on into later bars until one has its own, and bars before it are untouched.
    pSecond->SetTimeSignature(3, 4, 24, 8);
    EXPECT_EQ(pPart->GetBarByIndex(3)->GetNumerator(), 3);
    EXPECT_EQ(pPart->GetBarByIndex(3)->GetStartTick(), 480 + 2 * 360);
    EXPECT_EQ(pPart->GetFirstSystem()->GetNumerator(), 4);

    // A later bar whose meter begins with its own event keeps it.
    pPart->GetBarByIndex(3)->SetTimeSignature(2, 4, 24, 8);
    pSecond->SetTimeSignature(5, 4, 24, 8);
    EXPECT_EQ(pPart->GetBarByIndex(2)->GetNumerator(), 5);
    EXPECT_EQ(pPart->GetBarByIndex(3)->GetNumerator(), 2);

    // A 5/4 bar is 600 ticks, so three rounds put the next bar at 480 + 1800 = 2280.
    pSecond->SetRepeatCount(3);
    EXPECT_EQ(pPart->GetBarByIndex(2)->GetStartTick(), 480 + 3 * 600);
    // Counts below 1 are stored as 1, so the next bar falls back to 480 + 600 = 1080.
    pSecond->SetRepeatCount(0);
    EXPECT_EQ(pSecond->GetRepeatCount(), 1);
    pSecond->SetRepeatCount(-4);
    EXPECT_EQ(pSecond->GetRepeatCount(), 1);
    EXPECT_EQ(pPart->GetBarByIndex(2)->GetStartTick(), 1080);

    // Start ticks scale with the division: twice 120 turns 1080 into 2160.
    COpMidiDivisionChg::Change(nullptr, &midi, 240);
    EXPECT_EQ(pPart->GetBarByIndex(2)->GetStartTick(), 2160);
}

TEST(MidiSystemTest, DurationsSplitIntoMeasuresBeatsAndTicks)
{
    CMidi midi;
    CMidiPart* pPart = midi.AddPart(0);
    AddBars(*pPart, {{CMidiMeter{}, 1}, {CMidiMeter{}, 1}, {CMidiMeter{6, 8, 24, 8}, 1}});
    // From bar 0, 1300 ticks fill two measures of 480; the 340 left fall in the 6/8 bar as 5 beats
    // of 60 and 40 ticks.
    const struct {
        int nBar, nDuration, nMeasures, nBeats, nTicks;
    } cases[] = {
        {0, 1000, 2, 0, 40},
        // The part past the change of meter counts in eighths.
        {0, 1300, 2, 5, 40},
        {1, 130, 0, 1, 10},
        {2, 700, 1, 5, 40},
    };
    for (const auto& c : cases) {
        // No expected value is -1, so an output that SplitDuration leaves unwritten makes the test
        // fail.
        int nMeasures = -1, nBeats = -1, nTicks = -1;
        pPart->GetBarByIndex(c.nBar)->SplitDuration(c.nDuration, nMeasures, nBeats, &nTicks);
        EXPECT_EQ(nMeasures, c.nMeasures) << c.nBar << " " << c.nDuration;
        EXPECT_EQ(nBeats, c.nBeats) << c.nBar << " " << c.nDuration;
        EXPECT_EQ(nTicks, c.nTicks) << c.nBar << " " << c.nDuration;
    }
}

TEST(MidiSystemTest, MeasuresBeatsAndTicksBecomeDurations)
{
    CMidi midi;
    CMidiPart* pPart = midi.AddPart(0);
    AddBars(*pPart, {{CMidiMeter{}, 1}, {CMidiMeter{}, 1}, {CMidiMeter{6, 8, 24, 8}, 1}});
    const struct {
        int nBar, nMeasures, nBeats, nTicks, nDuration;
    } cases[] = {
        {0, 2, 0, 40, 1000},
        {0, 0, 5, 0, 600},
        {1, 0, 1, 10, 130},
        // The measures past the change of meter, and its beats, are those
        // of the bar that changes it.
        {0, 3, 1, 10, 480 + 480 + 360 + 60 + 10},
        // Measures past the last bar keep its length.
        {2, 3, 0, 0, 1080},
    };
    for (const auto& c : cases) {
        const CMidiSystem* pBar = pPart->GetBarByIndex(c.nBar);
        EXPECT_EQ(pBar->DurationToTicks(c.nMeasures, c.nBeats, c.nTicks), c.nDuration) << c.nBar << " " << c.nMeasures;
        int nMeasures = -1, nBeats = -1, nTicks = -1;
        pBar->SplitDuration(c.nDuration, nMeasures, nBeats, &nTicks);
        // Only the tick total has to survive the round trip, not the three numbers: 5 beats from
        // bar 0 are 600 ticks, which come back as 1 measure and 1 beat.
        EXPECT_EQ(pBar->DurationToTicks(nMeasures, nBeats, nTicks), c.nDuration) << "round trip " << c.nDuration;
    }
}

TEST(MidiSystemTest, UnitsBeatsAndMeasureSlots)
{
    CMidi midi;
    CMidiPart* pPart = midi.AddPart(0);
    CMidiSystem* pBar = pPart->AppendBar(FALSE);
    EXPECT_EQ(pBar->TicksToScoreUnits(120), 43008);
    EXPECT_EQ(pBar->ScoreUnitsToTicks(43008), 120);
    // Long multi-measure rests at large divisions stay exact.
    COpMidiDivisionChg::Change(nullptr, &midi, 960);
    // 172032 units are four quarters of 43008, so this is 100 * 4 * 960 ticks. Multiplying the
    // units by 960 before dividing passes 32 bits.
    EXPECT_EQ(pBar->ScoreUnitsToTicks(172032LL * 100), 384000);
    EXPECT_EQ(pBar->TicksToScoreUnits(96000), 4300800);

    int nTickInBeat = -1;
    // A beat is now 960 ticks, so 2000 is two beats and 80 ticks.
    EXPECT_EQ(pBar->TickToBeat(2000, nTickInBeat), 2);
    EXPECT_EQ(nTickInBeat, 80);
    // The refused meter leaves the beat at 960 ticks, so tick 70 still lies in beat 0.
    pBar->SetTimeSignature(4, 0, 24, 8);
    EXPECT_EQ(pBar->TickToBeat(70, nTickInBeat), 0);
    EXPECT_EQ(nTickInBeat, 70);

    // A new slot is counted at once but holds no measure until one is put there.
    pBar->InsertMeasureSlot(1);
    EXPECT_EQ(pBar->GetMeasureCount(), 2);
    EXPECT_EQ(pBar->GetMeasureOfTrack(pPart->GetFirstTrack()), nullptr);
    pBar->RemoveMeasureSlot(1);
    EXPECT_EQ(pBar->GetMeasureCount(), 1);
}

} // namespace
} // namespace tv
