#include "MIDI/MidiAccelerando.h"
#include "MIDI/MidiFermata.h"

#include "NoteGroupBench.h"
#include "Score/RestChunk.h"
#include "Score/TempoChunk.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using midi_test::NoteGroupBench;

// 120 quarters a minute from the start of the first track.
void StartAt500000(NoteGroupBench& bench)
{
    bench.FirstTrack()->GetMeasureByIndex(0)->AddEvent(std::make_unique<CMidiTempo>(bench.Midi().NextObjectId()));
}

// An accelerando from 100 % to 150 % over 1200 ticks steps the tempo ten
// times, each bar rendering the steps that fall into it (its end
// included); the last step gives the starting tempo back.
TEST(MidiAccelerando, StepsTheTempoInTenStepsAndRestoresItAtTheEnd)
{
    struct Case {
        const char* pszName;
        int nBars;
        int nQuarters;
    };
    const Case cases[] = {{"one bar of 1200 ticks", 1, 10}, {"two bars of 960 ticks", 2, 8}};
    std::string expected = "0:500000";
    int nStepTick = 120;
    for (int nBpm : {126, 133, 140, 146, 153, 160, 166, 173, 180}) {
        expected += " " + std::to_string(nStepTick) + ":" + std::to_string(60000000 / nBpm);
        nStepTick += 120;
    }
    expected += " 1200:500000";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        NoteGroupBench bench(c.nBars);
        bench.SetQuarters(c.nQuarters);
        StartAt500000(bench);
        CStemChunk* pFirst = bench.Stem(0, 0, {0});
        CStemChunk* pLast = bench.Stem(c.nBars - 1, 1080 - (c.nBars - 1) * 960, {0});
        CTempoChunkData line(TAG_ACCELERANDO, 700);
        line.SetBeginValue(100);
        line.SetEndValue(150);
        line.AddEvent(pFirst->GetVerticalEvent());
        line.AddEvent(pLast->GetVerticalEvent());
        ASSERT_EQ(line.GetStartTick(), 0);
        ASSERT_EQ(line.GetEndTick(), 1200);
        CMidiAccelerando* pGroup = line.GetMidiPartner();
        std::vector<std::string> ticks;
        for (int k = 0; k < c.nBars; ++k) {
            pGroup->Render(bench.Bar(k));
            ticks.push_back(bench.Tempos());
        }
        EXPECT_EQ(ticks.back(), expected);
        if (c.nBars == 2) {
            EXPECT_EQ(ticks.front(), expected.substr(0, expected.find(" 1080:")));
        }
        // A second render reuses the events.
        std::vector<int> ids;
        for (const CMidiTrackEvent* pEvent : pGroup->GetAdded())
            ids.push_back(pEvent->GetObjectId());
        for (int k = 0; k < c.nBars; ++k)
            pGroup->Render(bench.Bar(k));
        std::vector<int> again;
        for (const CMidiTrackEvent* pEvent : pGroup->GetAdded())
            again.push_back(pEvent->GetObjectId());
        EXPECT_EQ(again, ids);
        EXPECT_EQ(bench.Tempos(), expected);
        line.UnlinkAllEvents();
    }
}

// A line shorter than ten ticks or without a change adds nothing.
TEST(MidiAccelerando, AShortOrFlatLineAddsNoEvents)
{
    struct Case {
        const char* pszName;
        int nValue;
        int nEndPercent;
    };
    const Case cases[] = {{"a 128th: 3 ticks", 9, 150}, {"no change", scoretest::QUARTER, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        NoteGroupBench bench(1);
        StartAt500000(bench);
        CStemChunk* pStem = bench.Stem(0, 0, {0}, 120, 80, c.nValue);
        CTempoChunkData line(TAG_ACCELERANDO, 700);
        line.SetBeginValue(100);
        line.SetEndValue(c.nEndPercent);
        line.AddEvent(pStem->GetVerticalEvent());
        line.GetMidiPartner()->Render(bench.Bar(0));
        EXPECT_EQ(bench.Tempos(), "0:500000");
        EXPECT_TRUE(line.GetMidiPartner()->GetAdded().empty());
        line.UnlinkAllEvents();
    }
}

// A fermata of 50 % halves the tempo over its note or rest and gives it
// back at the end; switched off it leaves no event behind.
TEST(MidiFermata, SlowsTheTempoOverItsChordAndRestoresIt)
{
    for (const BOOL bRest : {FALSE, TRUE}) {
        SCOPED_TRACE(bRest ? "rest" : "note");
        NoteGroupBench bench;
        StartAt500000(bench);
        CDurationChunk* pChunk = bench.Stem(0, 120, {0});
        if (bRest) {
            CVerticalEventChunk* pEvent =
                scoretest::PlaceEvent(bench.grid.Measure(0, 0), 0x900, 650, {-scoretest::QUARTER});
            pEvent->SetTime(43008 * 3);
            pChunk = pEvent->GetVoiceChunk(0);
        }
        pChunk->ChangeFermata(nullptr, 1);
        CMidiFermata* pGroup = pChunk->GetFermataGroup();
        ASSERT_NE(pGroup, nullptr);
        EXPECT_EQ(pGroup->GetChunk(), pChunk);
        EXPECT_TRUE(pGroup->HasMeasure(bench.Bar(0)));
        EXPECT_TRUE(pGroup->HasMeasure(bench.FirstTrack()->GetMeasureByIndex(0)));
        bench.Bar(0)->Render();
        const int nStart = bRest ? 360 : 120;
        EXPECT_EQ(bench.Tempos(), "0:500000 " + std::to_string(nStart) + ":1000000 " + std::to_string(nStart + 120)
                                      + ":500000");
        EXPECT_EQ(pGroup->GetSlowDownEvent()->GetNoteGroup(), pGroup);
        bench.Bar(0)->Render();
        EXPECT_EQ(bench.Tempos(), "0:500000 " + std::to_string(nStart) + ":1000000 " + std::to_string(nStart + 120)
                                      + ":500000");
        pChunk->ChangeFermata(nullptr, 0);
        EXPECT_EQ(pChunk->GetFermataGroup(), nullptr);
        EXPECT_EQ(bench.Tempos(), "0:500000");
    }
}

// Of two fermatas over one chord, the shorter one's end keeps the longer
// one's slow tempo; a fermata of 1 % asks for 1 bpm, whose microseconds
// stop at the 24 bits a tempo holds.
TEST(MidiFermata, OverlapsKeepTheLongerSlowAndOneBpmStaysInTwentyFourBits)
{
    NoteGroupBench bench;
    StartAt500000(bench);
    CStemChunk* pLong = bench.Stem(0, 0, {0}, 240, 80, scoretest::HALF);
    CStemChunk* pShort = bench.Stem(0, 0, {2});
    pLong->ChangeFermata(nullptr, 1);
    pShort->ChangeFermata(nullptr, 1);
    bench.Bar(0)->Render();
    EXPECT_EQ(bench.Tempos(), "0:500000 0:1000000 120:1000000 240:500000");

    pShort->ChangeFermata(nullptr, 0);
    pLong->ChangeParam(nullptr, CDurationChunk::paramFermataTempo, 1);
    bench.Bar(0)->Render();
    EXPECT_EQ(bench.Tempos(), "0:500000 0:16777215 240:500000");
}

// A fermata where an accelerando step stands takes that event over.
TEST(MidiFermata, TakesOverAnAccelerandoStepAtItsStart)
{
    NoteGroupBench bench(1);
    bench.SetQuarters(10);
    StartAt500000(bench);
    CStemChunk* pFirst = bench.Stem(0, 0, {0});
    CStemChunk* pAtStep = bench.Stem(0, 120, {2});
    CStemChunk* pLast = bench.Stem(0, 1080, {0});
    CTempoChunkData line(TAG_ACCELERANDO, 700);
    line.SetBeginValue(100);
    line.SetEndValue(150);
    for (CStemChunk* pStem : {pFirst, pLast})
        line.AddEvent(pStem->GetVerticalEvent());
    pAtStep->ChangeFermata(nullptr, 1);
    bench.Bar(0)->Render();
    CMidiFermata* pFermata = pAtStep->GetFermataGroup();
    EXPECT_EQ(pFermata->GetSlowDownEvent(), nullptr);
    const CMidiTrackEvent* pAt120 = bench.FirstTrack()->FindEventAt(120, CMidiTrackEvent::statusMeta, CMidiTrackEvent::META_TEMPO);
    ASSERT_NE(pAt120, nullptr);
    EXPECT_EQ(pAt120->GetNoteGroup(), line.GetMidiPartner());
    // Half the 126 bpm of the step, which renders first.
    EXPECT_EQ(EventCast<CMidiTempo>(pAt120)->GetBpm(), 63);
    line.UnlinkAllEvents();
}

} // namespace
} // namespace tv
