/*
 * Checks the steps that tidy a measure: joining events that stand too close, closing empty lyric
 * lines, evening out velocities, flipping stems, aligning events with another measure and dropping
 * repeated clefs. The distance between events is measured on the image regions of their heads, not
 * on their positions, so the helpers give each head a region of known width. Tests that run
 * through several cases build a new grid for each, since the steps change the measure in place.
 * The steps take a manager, where they have that parameter, as nullptr and so act at once.
 */
#include "Score/Measure.h"

#include "Score/SlurChunk.h"
#include "ScorePageTestSupport.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// Gives the head a recognised region from x to x + 20.
void Recognise(CNoteChunk* pHead, int x)
{
    // The width of 20 enters the expected numbers below: a head at 100 ends at 120, so a head at
    // 125 is 5 away from it.
    pHead->SetImageRegion(tagImageRegion(0, RECT{x, 0, x + 20, 10}));
}

class MeasureCleanUpTest : public testing::Test {
protected:
    // A recognised event at the position with a head at image x per voice.
    CVerticalEventChunk* Recognised(int nPosition, int nId, std::initializer_list<int> lefts)
    {
        // Placed without voices; the loop adds one stem and one head per entry, in slots from 0
        // upwards.
        CVerticalEventChunk* pEvent = PlaceEvent(measure, nPosition, nId, {});
        int nSlot = 0;
        for (int x : lefts) {
            auto pStem = std::make_unique<CStemChunk>(nId * 10 + nSlot + 1, QUARTER);
            pStem->SetVoiceSlot(nSlot);
            // Once attached, the stem belongs to the event, so the smart pointer must let go of
            // it. If attaching fails, it keeps the stem and frees it.
            if (pStem->AttachToVerticalEvent(pEvent))
                pStem.release();
            Recognise(AddHead(pEvent, nSlot, nId * 100 + nSlot, 4), x);
            ++nSlot;
        }
        return pEvent;
    }

    TestGrid grid{1, 2};
    // Tests with several cases point this at a grid of their own, and Recognised fills whichever
    // measure it names. It must be set again for each new grid, as it is valid only while that
    // grid exists.
    CMeasure* measure = grid.Measure(0, 0);
};

// The gap runs from the right edge of the first head, at 120, to the left edge of the second. At
// 125 it is 5, which still joins with threshold 5; at 126 it is 6 and does not. Overlapping heads
// have a negative gap and join even with threshold 0. However close they are, 1 + 4 voices are too
// many for one event.
TEST_F(MeasureCleanUpTest, CloseEventsJoinTheEventTheyFollow)
{
    const struct {
        const char* pName;
        int nLeft;       // image left of the second event's head
        int nVoices;     // voices of the second event
        int nThreshold;
        BOOL bMerged;
    } cases[] = {
        {"within the threshold", 125, 1, 5, TRUE},
        {"overlapping", 110, 1, 0, TRUE},
        {"beyond the threshold", 126, 1, 5, FALSE},
        {"more than four voices together", 120, 4, 50, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        TestGrid fresh{1, 1};
        measure = fresh.Measure(0, 0);
        CVerticalEventChunk* pFirst = Recognised(0x1000, 1, {100});
        CVerticalEventChunk* pSecond = PlaceEvent(measure, 0x1200, 2, {});
        for (int nSlot = 0; nSlot < c.nVoices; ++nSlot) {
            auto pStem = std::make_unique<CStemChunk>(20 + nSlot, EIGHTH);
            pStem->SetVoiceSlot(nSlot);
            if (pStem->AttachToVerticalEvent(pSecond))
                pStem.release();
            Recognise(AddHead(pSecond, nSlot, 200 + nSlot, 6), c.nLeft);
        }
        // The lyric is stored on the event that disappears, so finding it on the first event shows
        // that joining carries it over.
        pSecond->StoreLyric(tagLyric("la", ' ', 0), 0);
        measure->MergeCloseEvents(c.nThreshold, nullptr);
        EXPECT_EQ(measure->CountVerticalEvents(), c.bMerged ? 1 : 2);
        EXPECT_EQ(pFirst->CountVoices(FALSE), c.bMerged ? 2 : 1);
        if (c.bMerged) {
            // Slot 0 of the first event is taken, so the joining voice moves to slot 1, takes that
            // number and keeps its note value.
            EXPECT_EQ(pFirst->GetVoiceChunk(1)->GetVoiceNumber(), 1);
            EXPECT_EQ(pFirst->GetVoiceChunk(1)->GetNoteValue(), EIGHTH);
            EXPECT_EQ(pFirst->GetLyric(0).text, CString("la"));
        }
    }
}

// A slur's markers stand one position outside its events: from 0x0800 to 0x1200 they are at 0x07FF
// and 0x1201. When the event at 0x1200 joins the one at 0x1000, its markers must follow to 0x1001
// and 0x0FFF, or the slurs would no longer enclose the event they belong to.
TEST_F(MeasureCleanUpTest, TheMarkersAtAJoiningEventGoAroundTheEventItJoins)
{
    const struct {
        int nThreshold;
        int nEndBefore;   // of the slur from the first event to the joining one
        int nBeginAfter;  // of the slur from the joining event to the last
    } cases[] = {
        {5, 0x1001, 0x0FFF},
        {0, 0x1201, 0x11FF},  // not joined: the markers stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nThreshold);
        TestGrid fresh{1, 1};
        measure = fresh.Measure(0, 0);
        Recognised(0x0800, 1, {10});
        Recognised(0x1000, 2, {100});
        Recognised(0x1200, 3, {125});
        Recognised(0x3000, 4, {400});
        CSlurChunkData* pBefore = CreateSlur(nullptr, measure, 0x07FF, measure, 0x1201);
        CSlurChunkData* pAfter = CreateSlur(nullptr, measure, 0x11FF, measure, 0x3001);
        ASSERT_NE(pBefore, nullptr);
        ASSERT_NE(pAfter, nullptr);
        fresh.Staff(0)->RefreshSpanners();
        measure->MergeCloseEvents(c.nThreshold, nullptr);
        // Only the events at 0x1000 and 0x1200 are close enough, with a gap of 5; the other gaps
        // are far wider.
        EXPECT_EQ(measure->CountVerticalEvents(), c.nThreshold == 5 ? 3 : 4);
        EXPECT_EQ(pBefore->GetBeginMarker()->GetPosition(), 0x07FF);
        EXPECT_EQ(pBefore->GetEndMarker()->GetPosition(), c.nEndBefore);
        EXPECT_EQ(pAfter->GetBeginMarker()->GetPosition(), c.nBeginAfter);
        EXPECT_EQ(pAfter->GetEndMarker()->GetPosition(), 0x3001);
    }
}

TEST_F(MeasureCleanUpTest, TheJoinSettingScalesTheAverageHeadWidth)
{
    // Heads are 20 wide: setting 2 joins within 5.
    for (const int nGap : {5, 6}) {
        SCOPED_TRACE(nGap);
        TestGrid fresh{1, 1};
        measure = fresh.Measure(0, 0);
        page_test::SettingsScope settings;
        settings.SetInternalInt(525, 2);
        Recognised(0x1000, 1, {100});
        Recognised(0x1200, 2, {120 + nGap});
        // No threshold is passed here: it comes from the setting and the average width of the
        // heads, so the same gap may join in one measure and not in another.
        measure->CleanUpRecognisedEvents(nullptr);
        EXPECT_EQ(measure->CountVerticalEvents(), nGap <= 5 ? 1 : 2);
    }
}

TEST_F(MeasureCleanUpTest, LyricLinesEmptyEverywhereGoAndLoneSyllablesMoveToTheFirst)
{
    const struct {
        const char* pName;
        std::vector<int> lines1, lines2;             // lines holding a syllable
        std::vector<int> expected1, expected2;       // their lines afterwards
    } cases[] = {
        {"gaps close up", {1, 3}, {3}, {0, 1}, {1}},
        {"single syllables go to line 0", {2}, {2}, {0}, {0}},
        {"nothing to do", {0, 1}, {1}, {0, 1}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        TestGrid fresh{1, 1};
        measure = fresh.Measure(0, 0);
        CVerticalEventChunk* events[] = {PlaceEvent(measure, 0x1000, 1, {QUARTER}),
                                         PlaceEvent(measure, 0x2000, 2, {QUARTER})};
        const std::vector<int>* lines[] = {&c.lines1, &c.lines2};
        const std::vector<int>* expected[] = {&c.expected1, &c.expected2};
        for (int e = 0; e < 2; ++e) {
            for (int nLine : *lines[e])
                events[e]->StoreLyric(tagLyric(CString(std::to_string(nLine).c_str()), ' ', nLine), nLine);
        }
        measure->CompactLyricLines();
        for (int e = 0; e < 2; ++e) {
            std::vector<int> found;
            for (int i = 0; i < events[e]->GetLyricCount(); ++i) {
                if (!events[e]->GetLyric(i).empty) {
                    found.push_back(i);
                    // A syllable stores its line number as well as standing in that place, and
                    // both have to change together.
                    EXPECT_EQ(events[e]->GetLyric(i).line, i);
                }
            }
            EXPECT_EQ(found, *expected[e]) << e;
        }
    }
}

// The range is taken over the averages of the events, not over single heads: (40 + 100) / 2 = 70,
// where the loudest head, 110, would give 75.
TEST_F(MeasureCleanUpTest, VelocitiesMoveTowardsTheMiddleOfTheirRange)
{
    CVerticalEventChunk* pSoft = PlaceEvent(measure, 0x1000, 1, {QUARTER});
    CVerticalEventChunk* pLoud = PlaceEvent(measure, 0x2000, 2, {QUARTER});
    // If the rest counted with velocity 0, the middle would drop to 50.
    PlaceEvent(measure, 0x3000, 3, {-QUARTER}); // a rest has no velocity
    AddHead(pSoft, 0, 11, 4)->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, 40);
    AddHead(pLoud, 0, 21, 4)->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, 90);
    AddHead(pLoud, 0, 22, 6)->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, 110);
    // The factors 0 and 1 are both refused, and the average of 100 read afterwards shows that the
    // loud event was left alone.
    EXPECT_FALSE(measure->EvenOutVelocities(nullptr, 0));
    EXPECT_FALSE(measure->EvenOutVelocities(nullptr, 1));
    EXPECT_EQ(pLoud->GetAverageVelocity(), 100);
    // Middle 70: 40 + 15 and 100 - 14 (the step is truncated towards zero).
    EXPECT_TRUE(measure->EvenOutVelocities(nullptr, 0.5));
    EXPECT_EQ(pSoft->GetAverageVelocity(), 55);
    EXPECT_EQ(pLoud->GetAverageVelocity(), 86);
}

// Slots count from 0, so the second and fourth voices are slots 1 and 3.
TEST_F(MeasureCleanUpTest, StemsOfTheSecondAndFourthVoicesFlip)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x1000, 1, {QUARTER, QUARTER, QUARTER, QUARTER});
    measure->FlipSecondAndFourthVoiceStems(nullptr);
    for (int nSlot = 0; nSlot < 4; ++nSlot)
        EXPECT_EQ(pEvent->GetVoiceChunk(nSlot)->IsStemDown(), nSlot % 2 == 1) << nSlot;
}

// Events are matched by time, not by position or id. In both measures the first quarter starts at
// 0 and the second at 43008, so 0x1000 goes to 0x2000 and 0x3000 to 0x5000.
TEST_F(MeasureCleanUpTest, EventsAlignToWhereTheirTimesLieInAnotherMeasure)
{
    CMeasure* pOther = grid.Measure(0, 1);
    CVerticalEventChunk* pFirst = PlaceEvent(measure, 0x1000, 1, {QUARTER});
    CVerticalEventChunk* pSecond = PlaceEvent(measure, 0x3000, 2, {QUARTER});
    PlaceEvent(pOther, 0x2000, 3, {QUARTER});
    PlaceEvent(pOther, 0x5000, 4, {QUARTER});
    measure->AlignEventsTo(nullptr, *pOther);
    EXPECT_EQ(pFirst->GetPosition(), 0x2000);
    EXPECT_EQ(pSecond->GetPosition(), 0x5000);
}

TEST_F(MeasureCleanUpTest, ClefsRepeatingTheClefInEffectAtTheStartGo)
{
    CMeasure* pNext = grid.Measure(0, 1);
    CClefChunk* pTreble = InsertClefDirectly(measure, 0, 900);
    // Its kind is left as inserted, like that of the clef in the measure before, which makes it a
    // repetition.
    CClefChunk* pRepeat = InsertClefDirectly(pNext, 0, 901);
    CClefChunk* pBass = InsertClefDirectly(pNext, 0x2000, 902);
    pBass->SetKind(CClefChunk::kindBass);
    // Chained after the kinds are set and before the clean-up, which has to know the clef in
    // effect from the measure before.
    grid.Staff(0)->ChainClefs();
    ASSERT_NE(pRepeat, nullptr);
    pNext->RemoveRedundantClefs(nullptr);
    // Looked up by id, because pRepeat must not be used once the clef is removed. The measure then
    // starts with the clef carried over from the one before.
    EXPECT_EQ(pNext->FindChunkById(901), nullptr);
    EXPECT_EQ(pNext->GetStartClef(), pTreble);
    EXPECT_EQ(pNext->GetEndClef(), pBass);
    // A change of clef at the start stays.
    CClefChunk* pChange = InsertClefDirectly(pNext, 0, 903);
    pChange->SetKind(CClefChunk::kindBass);
    pNext->RemoveRedundantClefs(nullptr);
    EXPECT_EQ(pNext->FindChunkById(903), pChange);
    measure->RemoveRedundantClefs(nullptr);
    // The first clef of the staff repeats nothing, so it stays although it also stands at position
    // 0.
    EXPECT_EQ(measure->FindChunkById(900), pTreble);
}

// The created clef is a copy with the given id and belongs to the measure, but it is not among the
// chunks. Code that goes through the list will not meet it, while GetStartClef and GetEndClef
// return it.
TEST_F(MeasureCleanUpTest, ACreatedStartClefStaysOutOfTheList)
{
    CClefChunk bass(1);
    bass.SetKind(CClefChunk::kindBass);
    CClefChunk* pCreated = measure->CreateStartClef(&bass, 77);
    EXPECT_EQ(pCreated->GetObjectId(), 77);
    EXPECT_EQ(pCreated->GetKind(), CClefChunk::kindBass);
    EXPECT_EQ(pCreated->GetMeasure(), measure);
    EXPECT_EQ(measure->GetStartClef(), pCreated);
    EXPECT_EQ(measure->GetEndClef(), pCreated);
    EXPECT_TRUE(measure->GetChunks().empty());
    // A clef of the list at position 0 still starts the measure.
    CClefChunk* pListed = InsertClefDirectly(measure, 0, 78);
    // The listed clef takes precedence over the created one, even when that is made later.
    EXPECT_EQ(measure->CreateStartClef(&bass, 79)->GetObjectId(), 79);
    EXPECT_EQ(measure->GetStartClef(), pListed);
}

} // namespace
} // namespace tv
