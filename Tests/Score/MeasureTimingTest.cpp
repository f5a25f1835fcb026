/*
 * Checks how a measure turns its events into times: each event gets a start time from the
 * durations of the events before it, voice by voice. The tests place events through the shared
 * model, then read back start times, the content end and the rhythm-error flag, which compares
 * voices with the meter or with the system's own length. Most of the cases share a grid of two
 * staves over one system, and SetMeter attaches one meter object to it. Later cases cover grace
 * events, conversion between times and positions, and the lookups that walk events and voices.
 */
#include "Score/Measure.h"

#include "Score/BeamChunk.h"
#include "ScoreTestModel.h"
#include "Undo/SystemOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::EIGHTH;
using scoretest::HALF;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using scoretest::TestTimeSignature;
using scoretest::WHOLE;

// With a quarter at 43008, a whole is 172032, a half 86016 and an eighth 21504; the literal times
// below are sums or fractions of these.
constexpr DWORD QUARTER_TIME = 43008;

// Holds two staves over one system, so that a test can fill the upper measure alone or set it
// against the lower one. No meter is attached until a test calls SetMeter, and tests that only
// look at event order do without it.
class MeasureTimingTest : public testing::Test {
protected:
    // Every system of the grid under the meter.
    void SetMeter(int nNumerator, int nDenominator)
    {
        // The systems keep a pointer to this one object, so a test may call SetMeter again to
        // change the bar length under events already placed.
        meter.SetMeter(nNumerator, nDenominator, TRUE);
        for (int k = 0; k < grid.manager.GetSystemCount(); ++k)
            grid.manager.GetSystem(k)->AttachTimeSignaturePointer(&meter);
    }
    void TearDown() override
    {
        // The pointers are cleared while meter and grid both still exist, so no system is left
        // pointing at a meter that belongs to the finished test.
        for (int k = 0; k < grid.manager.GetSystemCount(); ++k)
            grid.manager.GetSystem(k)->AttachTimeSignaturePointer(nullptr);
    }

    // Declared before the grid so that it is destroyed after it: members go in reverse order, and
    // the systems hold a pointer to the meter. The two measure pointers come last because they are
    // looked up in the finished grid.
    TestTimeSignature meter{9, 4, 4};
    TestGrid grid{2, 1};
    CMeasure* measure = grid.Measure(0, 0);
    CMeasure* lower = grid.Measure(1, 0);
};

TEST_F(MeasureTimingTest, OneVoiceRunsOnAndTwoVoicesMeetAtTheLongerClock)
{
    SetMeter(4, 4);
    // The list gives one duration per voice, starting at voice 0. Here voice 0 ends at 86016 and
    // voice 1 at 172032.
    const CVerticalEventChunk* pFirst = PlaceEvent(measure, 0x0100, 1, {HALF, WHOLE});
    const CVerticalEventChunk* pSecond = PlaceEvent(measure, 0x4000, 2, {HALF});
    EXPECT_EQ(pFirst->GetTime(), 0u);
    // The second event fills only voice 0, so it starts when that voice is free, at 86016, and
    // does not wait for the whole in voice 1. Its half then ends at 172032 as well, which fills
    // the 4/4 bar exactly.
    EXPECT_EQ(pSecond->GetTime(), 86016u);
    EXPECT_EQ(measure->GetContentEnd(), 172032u);
    EXPECT_FALSE(measure->HasRhythmError());

    // Voice 1 at the same event reaches 172032 before voice 0 does.
    const CVerticalEventChunk* pThird = PlaceEvent(measure, 0x6000, 3, {QUARTER, QUARTER});
    EXPECT_EQ(pThird->GetTime(), 172032u);
    EXPECT_EQ(measure->GetContentEnd(), 172032u + QUARTER_TIME);

    // An event filling no voice starts no earlier than the first voice of
    // the last timed event ends.
    const CVerticalEventChunk* pEmpty = PlaceEvent(measure, 0x7000, 4);
    EXPECT_EQ(pEmpty->GetTime(), 172032u + QUARTER_TIME);
}

TEST_F(MeasureTimingTest, DurationChangesRetimeTheFollowingEvents)
{
    const CVerticalEventChunk* pFirst = PlaceEvent(measure, 0x0100, 1, {QUARTER});
    const CVerticalEventChunk* pSecond = PlaceEvent(measure, 0x4000, 2, {QUARTER});
    pFirst->GetVoiceChunk(0)->ChangeParam(nullptr, CDurationChunk::paramDots, 1);
    // One dot makes the quarter half as long again: 43008 + 21504 = 64512. The second event is
    // checked without an explicit update, so the change itself has to retime the measure.
    EXPECT_EQ(pSecond->GetTime(), 64512u);
    pFirst->GetVoiceChunk(0)->ChangeParam(nullptr, CDurationChunk::paramNoteValue, EIGHTH);
    // The dot set before stays when the note value changes, so the result is a dotted eighth:
    // 21504 + 10752 = 32256.
    EXPECT_EQ(pSecond->GetTime(), 32256u);
}

TEST_F(MeasureTimingTest, LongRestsRunFromTheirVoiceAndAtMostOneMeasure)
{
    SetMeter(3, 4);
    PlaceEvent(measure, 0x0100, 1, {QUARTER});
    // A negative duration places a rest of that value, and this one follows a quarter in the same
    // voice.
    const CVerticalEventChunk* pRest = PlaceEvent(measure, 0x4000, 2, {-WHOLE});
    EXPECT_EQ(pRest->GetTime(), QUARTER_TIME);
    // A written whole would last 172032, but in 3/4 the rest is held to one bar, 3 * 43008 =
    // 129024. It still starts after the quarter, so the content ends at 172032, past the bar line.
    EXPECT_EQ(measure->GetContentEnd(), QUARTER_TIME + 129024);

    // The whole measure's only content: no error whatever the meter.
    CVerticalEventChunk* pAlone = PlaceEvent(lower, 0x0100, 3, {-WHOLE});
    EXPECT_EQ(lower->GetContentEnd(), 129024u);
    EXPECT_FALSE(lower->HasRhythmError());
    EXPECT_EQ(lower->GetWholeMeasureRest(), pAlone->GetVoiceChunk(0));
    // The quarter beside it keeps the upper rest from counting as a whole-measure rest.
    EXPECT_EQ(measure->GetWholeMeasureRest(), nullptr);
}

TEST_F(MeasureTimingTest, RhythmToleranceIsFiftyUnits)
{
    SetMeter(4, 4);
    // Three quarters and a quarter shortened by two dotted sixteenths.
    for (const int nShort : {50, 51}) {
        TestGrid local(1, 1);
        // The local grid is not the one SetMeter walks, so its system has to be given the meter
        // here and released from it at the end of each pass.
        local.manager.GetSystem(0)->AttachTimeSignaturePointer(&meter);
        CMeasure* pMeasure = local.Measure(0, 0);
        PlaceEvent(pMeasure, 0x100, 1, {HALF});
        PlaceEvent(pMeasure, 0x4000, 2, {HALF});
        EXPECT_FALSE(pMeasure->HasRhythmError());
        // A tremolo-free way to a length just short of the bar: a tuplet of
        // the last half.
        class ShortStem : public CStemChunk {
        public:
            ShortStem(int nId, int nShort) : CStemChunk(nId, HALF), m_nShort(nShort) {}
            // The ratio scales the half from 86016 to 86016 - m_nShort, which gives a length that
            // no plain note value could reach.
            std::vector<TupletRatio> GetTupletRatios() const override { return {{86016, 86016 - m_nShort}}; }

        private:
            int m_nShort;
        };
        auto* pEvent = static_cast<CVerticalEventChunk*>(pMeasure->FindChunkById(2));
        // Voice 0 must be emptied first so that the shortened stem can take the place of the half
        // already standing there.
        pEvent->GetVoiceChunk(0)->DetachFromVerticalEvent(TRUE);
        auto pShort = std::make_unique<ShortStem>(99, nShort);
        ASSERT_TRUE(pShort->AttachToVerticalEvent(pEvent));
        // The event holds the stem once attaching has succeeded, so the smart pointer lets go only
        // then; if the assertion fails, it still destroys the stem.
        pShort.release();
        EXPECT_EQ(pMeasure->GetContentEnd(), 172032u - static_cast<DWORD>(nShort));
        // The bar is 172032 long: an end at 171982 is 50 short and passes, while 171981 is 51
        // short and is flagged.
        EXPECT_EQ(pMeasure->HasRhythmError(), nShort > 50) << nShort;
        local.manager.GetSystem(0)->AttachTimeSignaturePointer(nullptr);
    }
}

TEST_F(MeasureTimingTest, AGapInAVoiceIsAnError)
{
    SetMeter(4, 4);
    PlaceEvent(measure, 0x100, 1, {HALF, HALF});
    PlaceEvent(measure, 0x4000, 2, {HALF, HALF});
    EXPECT_FALSE(measure->HasRhythmError());
    // Voice 1 ends its quarter and waits for voice 0's half.
    PlaceEvent(lower, 0x100, 3, {HALF, QUARTER});
    // This event needs both voices, so it starts at 86016. Voice 1 was free from 43008, which
    // leaves a hole of one quarter although the content still ends on the bar line.
    PlaceEvent(lower, 0x4000, 4, {HALF, HALF});
    EXPECT_EQ(lower->GetContentEnd(), 172032u);
    EXPECT_TRUE(lower->HasRhythmError());

    // Nothing is checked in a repeat-last measure or a multi-measure rest.
    lower->SetRepeatLastRecorded(nullptr, TRUE);
    // The error flag is worked out during the update, so the new state shows only after the system
    // is timed again. The repeat mark is taken off before the multi-measure rest is set, so that
    // each is tested on its own.
    grid.manager.GetSystem(0)->UpdateTimePositions();
    EXPECT_FALSE(lower->HasRhythmError());
    lower->SetRepeatLastRecorded(nullptr, FALSE);
    COpSystemSetMultiRest::Change(nullptr, grid.manager.GetSystem(0), 2);
    grid.manager.GetSystem(0)->UpdateTimePositions();
    EXPECT_FALSE(lower->HasRhythmError());
}

TEST_F(MeasureTimingTest, WithoutMeterLockVoicesAreMeasuredAgainstTheSystem)
{
    SetMeter(4, 4);
    // With the lock off, the bar's 172032 no longer counts; the longest staff of the system sets
    // the length that the others have to reach.
    grid.manager.GetSystem(0)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 0);
    PlaceEvent(measure, 0x100, 1, {HALF});
    PlaceEvent(lower, 0x100, 2, {WHOLE});
    // The upper staff misses the length the lower one reaches: every
    // measure of the system is flagged.
    grid.manager.GetSystem(0)->UpdateTimePositions();
    EXPECT_TRUE(measure->HasRhythmError());
    EXPECT_TRUE(lower->HasRhythmError());

    PlaceEvent(measure, 0x4000, 3, {HALF});
    grid.manager.GetSystem(0)->UpdateTimePositions();
    // The second half brings the upper staff from 86016 to 172032, level with the whole below it,
    // and both flags clear.
    EXPECT_FALSE(measure->HasRhythmError());
    EXPECT_FALSE(lower->HasRhythmError());
}

// Locking or unlocking the system flags its measures anew at once: two
// halves in 3/4 miss the bar but fill the system's own length.
TEST_F(MeasureTimingTest, TheMeterLockFlagsTheMeasuresAnewWhenItChanges)
{
    SetMeter(3, 4);
    PlaceEvent(measure, 0x100, 1, {HALF});
    PlaceEvent(measure, 0x4000, 2, {HALF});
    PlaceEvent(lower, 0x100, 3, {WHOLE});
    CSystem* pSystem = grid.manager.GetSystem(0);
    pSystem->UpdateTimePositions();
    ASSERT_TRUE(measure->HasRhythmError());
    // Both staves end at 172032 against a 3/4 bar of 129024. There is no UpdateTimePositions call
    // after this line or after locking again, since setting the parameter must refresh the flags
    // by itself.
    pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 0);
    EXPECT_FALSE(measure->HasRhythmError());
    EXPECT_FALSE(lower->HasRhythmError());
    pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
    EXPECT_TRUE(measure->HasRhythmError());
    EXPECT_TRUE(lower->HasRhythmError());
}

// Events at one position are timed in their order: one put at another
// rank there (as undo puts an event back) is timed again at once.
TEST_F(MeasureTimingTest, AnEventPutAtAnotherRankAtItsPositionIsTimedAgain)
{
    SetMeter(4, 4);
    const CVerticalEventChunk* pHalf = PlaceEvent(measure, 0x100, 1, {HALF});
    const CVerticalEventChunk* pQuarter = PlaceEvent(measure, 0x100, 2, {QUARTER});
    ASSERT_EQ(measure->GetRankAtPosition(pQuarter), 1);
    EXPECT_EQ(pHalf->GetTime(), 0u);
    EXPECT_EQ(pQuarter->GetTime(), 2 * QUARTER_TIME);
    // The quarter moves in front of the half at the same position, so the half now waits 43008
    // instead of the quarter waiting 86016.
    measure->SetRankAtPosition(pQuarter, 0);
    EXPECT_EQ(pQuarter->GetTime(), 0u);
    EXPECT_EQ(pHalf->GetTime(), QUARTER_TIME);
}

TEST_F(MeasureTimingTest, GraceEventsTakeTimeBeforeOrFromTheFollowingNote)
{
    SetMeter(4, 4);
    PlaceEvent(measure, 0x100, 1, {QUARTER});
    const CVerticalEventChunk* pBefore =
        PlaceEvent(measure, 0x2000, 2, {EIGHTH}, CVerticalEventChunk::graceAcciaccatura);
    const CVerticalEventChunk* pNote = PlaceEvent(measure, 0x3000, 3, {QUARTER});
    // The acciaccatura lies inside the time of the quarter before it, so the following note keeps
    // its beat and has no offset.
    EXPECT_EQ(pBefore->GetTime(), QUARTER_TIME - 8601);
    EXPECT_EQ(pNote->GetTime(), QUARTER_TIME);
    EXPECT_EQ(pNote->GetTimeOffset(), 0u);

    const CVerticalEventChunk* pOnBeat =
        PlaceEvent(lower, 0x100, 4, {QUARTER});
    const CVerticalEventChunk* pGrace =
        PlaceEvent(lower, 0x2000, 5, {EIGHTH}, CVerticalEventChunk::graceAppoggiatura);
    const CVerticalEventChunk* pPushed = PlaceEvent(lower, 0x3000, 6, {QUARTER});
    EXPECT_EQ(pOnBeat->GetTime(), 0u);
    EXPECT_EQ(pGrace->GetTime(), QUARTER_TIME);
    // The appoggiatura starts on the beat and pushes the note 7168 later, a third of the eighth's
    // 21504. The offset is kept with the note, which then plays for 43008 - 7168 = 35840.
    EXPECT_EQ(pPushed->GetTime(), QUARTER_TIME + 7168);
    EXPECT_EQ(pPushed->GetTimeOffset(), 7168u);
    // The pushed note plays shorter; its written length stays.
    EXPECT_EQ(pPushed->GetVoiceChunk(0)->GetDuration(FALSE), QUARTER_TIME - 7168);
    EXPECT_EQ(pPushed->GetVoiceChunk(0)->GetDuration(TRUE), QUARTER_TIME);

    // An acciaccatura before the first note of the measure, and a grace
    // event with nothing after it, are placed as they can be.
    const CVerticalEventChunk* pLast =
        PlaceEvent(lower, 0x7000, 7, {EIGHTH}, CVerticalEventChunk::graceAcciaccatura);
    // With no later note to lean on, the grace event gets the marker value instead of a time, so
    // callers must test for it before using GetTime.
    EXPECT_EQ(pLast->GetTime(), CVerticalEventChunk::NOT_PLACED);
}

TEST_F(MeasureTimingTest, BeamedGraceNotesTakeTheirTimeTogetherFromTheFollowingNote)
{
    SetMeter(4, 4);
    PlaceEvent(measure, 0x100, 1, {QUARTER});
    CVerticalEventChunk* pFirst = PlaceEvent(measure, 0x2000, 2, {EIGHTH}, CVerticalEventChunk::graceAppoggiatura);
    CVerticalEventChunk* pSecond = PlaceEvent(measure, 0x2400, 3, {EIGHTH}, CVerticalEventChunk::graceAppoggiatura);
    const CVerticalEventChunk* pPushed = PlaceEvent(measure, 0x3000, 4, {QUARTER});
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    pBeam->AddStem(pFirst->GetVoiceChunk(0));
    pBeam->AddStem(pSecond->GetVoiceChunk(0));
    // The beam is built after the events were timed, so the measure is timed again before the
    // results are read. Each grace note takes 7168, and the quarter is pushed by 14336 in all.
    measure->UpdateTimePositions();
    EXPECT_EQ(pFirst->GetTime(), QUARTER_TIME);
    EXPECT_EQ(pSecond->GetTime(), QUARTER_TIME + 7168);
    EXPECT_EQ(pPushed->GetTimeOffset(), 2u * 7168);
}

TEST_F(MeasureTimingTest, TimesAndPositionsConvert)
{
    SetMeter(4, 4);
    // Positions run to 0x8000 across a measure whatever its meter: 129024 is three quarters of
    // 172032, and 0x6000 is three quarters of 0x8000.
    EXPECT_EQ(measure->TimeToPositionLinear(129024), 0x6000);
    EXPECT_EQ(measure->PositionToTime(0x8000), 172032u);
    SetMeter(3, 4);
    // The same scale now covers 129024, so the middle position 0x4000 stands for 64512.
    EXPECT_EQ(measure->PositionToTime(0x4000), 64512u);

    SetMeter(4, 4);
    PlaceEvent(measure, 0x1000, 1, {HALF});
    PlaceEvent(measure, 0x5000, 2, {HALF});
    EXPECT_EQ(measure->TimeToPosition(86016), 0x5000);
    EXPECT_EQ(measure->TimeToPosition(0), 0x1000);
    // Between two events the position is interpolated: 43008 is halfway from 0 to 86016, and
    // 0x3000 is halfway from 0x1000 to 0x5000. The linear conversion ignores the events.
    EXPECT_EQ(measure->TimeToPosition(43008), 0x3000);
    // After the last event: towards the end of the measure.
    EXPECT_EQ(measure->TimeToPosition(129024), 0x6800);
    EXPECT_EQ(measure->TimeToPositionByEvents(43008), 0x3000);
    EXPECT_EQ(measure->TimeToPositionByEvents(86016), 0x5000);
}

TEST_F(MeasureTimingTest, VerticalEventLookups)
{
    // A zero leaves a voice empty. This event fills voices 0 and 2, and the gaps in this and the
    // later events are what the voice searches below must step over.
    CVerticalEventChunk* pA = PlaceEvent(measure, 0x1000, 1, {QUARTER, 0, QUARTER});
    CVerticalEventChunk* pGrace = PlaceEvent(measure, 0x2000, 2, {EIGHTH}, CVerticalEventChunk::graceAppoggiatura);
    CVerticalEventChunk* pB = PlaceEvent(measure, 0x3000, 3, {QUARTER, QUARTER});
    CVerticalEventChunk* pC = PlaceEvent(measure, 0x5000, 4, {0, 0, HALF});

    // FindNextVerticalEvent passes over the grace event, while FindNextEventChunk stops at it. A
    // null start for the backward search means from the end of the measure.
    EXPECT_EQ(measure->FindNextVerticalEvent(pA), pB);
    EXPECT_EQ(measure->FindNextEventChunk(pA), pGrace);
    EXPECT_EQ(measure->FindPreviousVerticalEvent(pB), pA);
    EXPECT_EQ(measure->FindPreviousVerticalEvent(nullptr), pC);

    EXPECT_EQ(measure->FindVerticalEventAt(0x2900, 0), pB);
    // Direction 0 takes the nearest event. 0x2800 is 0x800 away from both neighbours, and the tie
    // goes to the earlier one; -1 and 1 look only backwards or forwards.
    EXPECT_EQ(measure->FindVerticalEventAt(0x2800, 0), pGrace);
    EXPECT_EQ(measure->FindVerticalEventAt(0x2FFF, -1), pGrace);
    EXPECT_EQ(measure->FindVerticalEventAt(0x3001, 1), pC);
    EXPECT_EQ(measure->FindVerticalEventAt(0x6000, 1), nullptr);
    EXPECT_EQ(measure->FindVerticalEventAtPosition(0x2000, FALSE, FALSE), pGrace);
    EXPECT_EQ(measure->FindVerticalEventAtPosition(0x2000, TRUE, FALSE), nullptr);
    // The grace event takes the beat; the note after it moves later.
    EXPECT_EQ(measure->FindVerticalEventAtTime(QUARTER_TIME, FALSE), pGrace);
    EXPECT_EQ(measure->FindVerticalEventAtTime(QUARTER_TIME + 7168, FALSE), pB);
    EXPECT_EQ(measure->FindVerticalEventAtFraction(0.5, TRUE), pC);
    EXPECT_EQ(measure->FindVerticalEventAtFraction(0.2, TRUE), nullptr);

    EXPECT_EQ(measure->FindNextInVoice(pA->GetVoiceChunk(2), 2), pC->GetVoiceChunk(2));
    // The voice searched need not be the voice of the starting chunk: the search starts from voice
    // 2 of the last event and returns voice 1 of an earlier one.
    EXPECT_EQ(measure->FindPreviousInVoice(pC->GetVoiceChunk(2), 1), pB->GetVoiceChunk(1));
    EXPECT_EQ(measure->FindNextInVoice(nullptr, 1), pB->GetVoiceChunk(1));
    EXPECT_EQ(measure->FindNextInVoice(nullptr, 4), nullptr);
    CDurationChunk* pPrevious = nullptr;
    CDurationChunk* pNext = nullptr;
    measure->FindVoiceNeighbours(pB->GetVoiceChunk(0), 0, pPrevious, pNext);
    // Grace notes count as neighbours within a voice, unlike in FindNextVerticalEvent. Nothing
    // follows in voice 0, because the last event fills voice 2 only.
    EXPECT_EQ(pPrevious, pGrace->GetVoiceChunk(0));
    EXPECT_EQ(pNext, nullptr);
    // This walk goes through the voices of one event before it moves to the next, and skips the
    // empty voice 1.
    EXPECT_EQ(measure->FindNextDurationChunk(pA->GetVoiceChunk(0)), pA->GetVoiceChunk(2));
    EXPECT_EQ(measure->FindNextDurationChunk(pA->GetVoiceChunk(2)), pGrace->GetVoiceChunk(0));

    std::vector<CVerticalEventChunk*> events;
    measure->CollectVerticalEvents(events);
    EXPECT_EQ(events, (std::vector<CVerticalEventChunk*>{pA, pGrace, pB, pC}));
    EXPECT_EQ(measure->CountVerticalEvents(), 4);
    EXPECT_EQ(measure->CountUsedVoices(), 3);
    EXPECT_TRUE(measure->HasVoice(2));
    EXPECT_FALSE(measure->HasVoice(3));

    EXPECT_FALSE(measure->HasSelection(0));
    pB->GetVoiceChunk(1)->Select();
    EXPECT_TRUE(measure->HasSelection(MakeTag("stem")));
    EXPECT_FALSE(measure->HasSelection(MakeTag("rest")));
    // Tag 0 matches a selected chunk of whatever kind, while a given tag must match the kind
    // selected.
    EXPECT_TRUE(measure->HasSelection(0));
}

} // namespace
} // namespace tv
