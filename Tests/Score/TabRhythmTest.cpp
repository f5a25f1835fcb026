#include "Score/TabRhythmEstimator.h"
#include "Score/TabRhythmTransfer.h"

#include "ScoreTestModel.h"
#include "Score/BeamChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TupletChunk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::HALF;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using scoretest::TestTimeSignature;

constexpr int TAB_RHYTHM_QUARTER_STEP = 0x2000;

// Every measure of the grid is in use (a new measure is not).
void ShowAllMeasures(const TestGrid& grid)
{
    for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
        for (int s = 0; s < grid.manager.GetStaffCount(); ++s)
            grid.Measure(s, k)->StoreShown(TRUE);
    }
}

// Makes the staff's first measure start with a clef of the kind.
void SetStaffClefKind(CStaff* pStaff, int nKind, int nId)
{
    CClefChunk model(1);
    model.SetKind(nKind);
    pStaff->GetMeasure(0)->CreateStartClef(&model, nId);
}

// A tablature chord in voice slot nSlot of a new event, with fret numbers
// sounding the keys (each on the lowest string that can play it).
CTabulatureStemChunk* PlaceTabChord(CMeasure* pMeasure, int nPosition, int nId, std::vector<int> keys,
                                    int nValue = EIGHTH, int nSlot = 0)
{
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, nId);
    auto pOwned = std::make_unique<CTabulatureStemChunk>(nId * 10 + 1, nValue);
    pOwned->SetVoiceSlot(nSlot);
    EXPECT_TRUE(pOwned->AttachToVerticalEvent(pEvent));
    CTabulatureStemChunk* pStem = pOwned.release();
    int nHeadId = nId * 10 + 2;
    for (int nKey : keys) {
        CTabulatureNoteChunk* pHead = pStem->CreateHead(nHeadId++);
        pHead->SetMidiKey(nKey, nullptr);
        EXPECT_EQ(pHead->GetMidiKey(FALSE), nKey);
    }
    return pStem;
}

// A notation event with one stem per entry: value and the staff steps of
// its heads above the bottom line.
struct NotationVoice {
    int nValue;
    std::vector<int> steps;
};

CVerticalEventChunk* PlaceNotation(CMeasure* pMeasure, int nPosition, int nId, std::vector<NotationVoice> voices)
{
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, nId);
    for (size_t nSlot = 0; nSlot < voices.size(); ++nSlot) {
        auto pStem = std::make_unique<CStemChunk>(nId * 10 + static_cast<int>(nSlot) + 1, voices[nSlot].nValue);
        pStem->SetVoiceSlot(static_cast<int>(nSlot));
        EXPECT_TRUE(pStem->AttachToVerticalEvent(pEvent));
        pStem.release();
        int nHeadId = nId * 100 + static_cast<int>(nSlot) * 10;
        for (int nStep : voices[nSlot].steps)
            AddHead(pEvent, static_cast<int>(nSlot), nHeadId++, STAFF_STEP_BOTTOM_LINE + nStep);
    }
    pMeasure->UpdateTimePositions();
    return pEvent;
}

// The keys the notation event's heads sound, lowest first.
std::vector<int> KeysOf(const CVerticalEventChunk* pEvent)
{
    std::vector<int> keys;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        std::vector<CNoteBaseChunk*> heads;
        if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
            pVoice->CollectNoteHeads(heads);
        for (const CNoteBaseChunk* pHead : heads)
            keys.push_back(pHead->GetMidiKey(FALSE));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// "value.dots" of each voice-0 chunk of the measure, in order.
std::string Rhythm(const CMeasure* pMeasure)
{
    std::vector<CVerticalEventChunk*> events;
    pMeasure->CollectVerticalEvents(events);
    std::string s;
    for (const CVerticalEventChunk* pEvent : events) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
                s += (s.empty() ? "" : " ") + std::to_string(nSlot) + ":" + std::to_string(pVoice->GetNoteValue())
                     + "." + std::to_string(pVoice->GetDots());
        }
    }
    return s;
}

// Staff 0 ordinary notation, staff 1 tablature (six lines).
class TabRhythmTest : public testing::Test {
protected:
    explicit TabRhythmTest(int nSystems = 1) : grid(2, nSystems)
    {
        ShowAllMeasures(grid);
        SetStaffClefKind(grid.Staff(1), CClefChunk::kindTablature, 990);
        for (int k = 0; k < nSystems; ++k)
            grid.Measure(1, k)->SetParam(CMeasure::paramStaffLineCount, 6);
    }

    TestGrid grid;
};

TEST_F(TabRhythmTest, ChordsAreReadFromTheirSpacing)
{
    struct Case {
        const char* name;
        std::pair<int, int> meter;  // 0/0: no time signature
        std::vector<int> positions;
        const char* rhythm;
    };
    const std::vector<Case> cases = {
        {"four even chords in 4/4", {4, 4}, {0, 0x2000, 0x4000, 0x6000}, "0:4.0 0:4.0 0:4.0 0:4.0"},
        {"one chord fills the bar", {4, 4}, {0x1000}, "0:2.0"},
        {"three quarters then one", {4, 4}, {0, 0x6000}, "0:3.1 0:4.0"},
        // 87.5 % lies as near a dotted half as a whole: the longer wins.
        {"a tie goes to the longer value", {4, 4}, {0, 0x7000}, "0:2.0 0:9.0"},
        {"a 3/4 bar", {3, 4}, {0, 0x5555}, "0:3.0 0:4.0"},
        {"offset to the first chord", {4, 4}, {0x2000, 0x5000}, "0:3.0 0:3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGrid local(2, 1);
        SetStaffClefKind(local.Staff(1), CClefChunk::kindTablature, 990);
        TestTimeSignature meter(9, c.meter.first, c.meter.second);
        meter.AttachSystem(local.System(0), FALSE);
        int nId = 1;
        for (int nPosition : c.positions)
            PlaceTabChord(local.Measure(1, 0), nPosition, nId++, {52}, EIGHTH);
        local.Measure(1, 0)->EstimateTabRhythm();
        EXPECT_EQ(Rhythm(local.Measure(1, 0)), c.rhythm);
    }
}

TEST_F(TabRhythmTest, TheBarLengthIsWhatTheOtherStavesAgreeOn)
{
    // No time signature: the notation bar holds a half and a quarter.
    PlaceNotation(grid.Measure(0, 0), 0, 1, {{HALF, {4}}});
    PlaceNotation(grid.Measure(0, 0), 0x4000, 2, {{QUARTER, {4}}});
    ASSERT_EQ(grid.Measure(0, 0)->GetContentEnd(), 3u * WHOLE_NOTE_DURATION / 4);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), 3 * WHOLE_NOTE_DURATION / 4);
    PlaceTabChord(grid.Measure(1, 0), 0, 3, {52});
    grid.Measure(1, 0)->EstimateTabRhythm();
    EXPECT_EQ(Rhythm(grid.Measure(1, 0)), "0:3.1");
    // The tablature's own content does not count, nor does a hidden bar's.
    grid.Measure(0, 0)->StoreShown(FALSE);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), WHOLE_NOTE_DURATION);
    grid.Measure(0, 0)->StoreShown(TRUE);
    // A time signature counts once more: one against one, the first seen wins.
    TestTimeSignature meter(9, 2, 4);
    meter.AttachSystem(grid.System(0), FALSE);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), 3 * WHOLE_NOTE_DURATION / 4);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(nullptr), WHOLE_NOTE_DURATION);
}

TEST_F(TabRhythmTest, ABarOfNoLengthIsTakenAsAWholeNote)
{
    // A lone 128th rounds to no eighth at all.
    PlaceNotation(grid.Measure(0, 0), 0, 1, {{9, {4}}});
    ASSERT_GT(grid.Measure(0, 0)->GetContentEnd(), 0u);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), WHOLE_NOTE_DURATION);
    PlaceTabChord(grid.Measure(1, 0), 0, 3, {52});
    grid.Measure(1, 0)->EstimateTabRhythm();
    EXPECT_EQ(Rhythm(grid.Measure(1, 0)), "0:2.0");
    // So is a signature of no length.
    TestTimeSignature empty(9, 0, 4);
    grid.Measure(0, 0)->StoreShown(FALSE);
    empty.AttachSystem(grid.System(0), FALSE);
    EXPECT_EQ(TabRhythmEstimator::MeasureDuration(grid.System(0)), WHOLE_NOTE_DURATION);
}

} // namespace
} // namespace tv
