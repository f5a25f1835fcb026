// The chunk list managers: the selected chunks of one kind gathered,
// narrowed to a staff, put in score order, and their extremes.

#include "Score/Pagging/ChunkListManager.h"

#include "../ScoreTestModel.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// Two staves by two bars. A selection lists, out of score order, notes of
// both staves: on the upper staff a chord in bar 2 and a note before it in
// bar 1, on the lower staff one note.
class ChunkListManagerTest : public testing::Test {
protected:
    // Fills the grid with three events and lists their chunks in a mixed order: 4 notes, 4
    // duration chunks and 3 events, so each manager has chunks of other kinds to pass over. The
    // fixture keeps raw pointers and never deletes them.
    ChunkListManagerTest()
    {
        // This event lies in the later bar but has the smaller position, 0x2000 against 0x4000 for
        // the early one. A sort that compared positions before bars would put it first and fail
        // the tests.
        CVerticalEventChunk* pLate = PlaceEvent(grid.Measure(0, 1), 0x2000, 1, {QUARTER});
        chordHigh = AddHead(pLate, 0, 501, STAFF_STEP_BOTTOM_LINE + 6);
        chordLow = AddHead(pLate, 0, 502, STAFF_STEP_BOTTOM_LINE + 2);
        CVerticalEventChunk* pEarly = PlaceEvent(grid.Measure(0, 0), 0x4000, 2, {QUARTER});
        early = AddHead(pEarly, 0, 503, STAFF_STEP_BOTTOM_LINE + 4);
        // The negative length makes the second voice a rest, so this event adds one chunk that the
        // duration manager takes and the stem manager does not.
        CVerticalEventChunk* pLower = PlaceEvent(grid.Measure(1, 0), 0x1000, 3, {QUARTER, -QUARTER});
        lower = AddHead(pLower, 0, 504, STAFF_STEP_BOTTOM_LINE);
        lateEvent = pLate;
        earlyEvent = pEarly;
        lowerEvent = pLower;
        // The high chord head stands before the low one, and both late and lower chunks stand
        // before early ones, so a sort that did nothing would be noticed.
        selection = {chordHigh, lowerEvent->GetVoiceChunk(0), lower, early, lateEvent, chordLow,
                     lowerEvent->GetVoiceChunk(1), lateEvent->GetVoiceChunk(0), earlyEvent->GetVoiceChunk(0),
                     earlyEvent, lowerEvent};
    }

    TestGrid grid;
    CNoteChunk* chordHigh = nullptr;
    CNoteChunk* chordLow = nullptr;
    CNoteChunk* early = nullptr;
    CNoteChunk* lower = nullptr;
    CVerticalEventChunk* lateEvent = nullptr;
    CVerticalEventChunk* earlyEvent = nullptr;
    CVerticalEventChunk* lowerEvent = nullptr;
    std::vector<CChunk*> selection;
};

TEST_F(ChunkListManagerTest, NotesOfOneStaffKeepTheSelectionsOrderThenSortByBarPositionAndPitch)
{
    CNoteChunkListManager notes;
    EXPECT_EQ(notes.Collect(selection), 4);
    // KeepStaff returns how many items remain, here 4 less the one note of the lower staff, and
    // must not reorder them.
    EXPECT_EQ(notes.KeepStaff(grid.Staff(0)), 3);
    EXPECT_EQ(notes.GetItems(), (std::vector<CNoteChunk*>{chordHigh, early, chordLow}));
    notes.Sort();
    EXPECT_EQ(notes.GetItems(), (std::vector<CNoteChunk*>{early, chordLow, chordHigh}));
    EXPECT_EQ(notes.GetFirst(), early);
    EXPECT_EQ(notes.GetLast(), chordHigh);

    int nLowest = 0;
    int nHighest = 0;
    // The range is taken over the three notes still in the list, so the lower staff's note,
    // already dropped, can't pull the minimum down.
    notes.GetPositionRange(nLowest, nHighest);
    EXPECT_EQ(nLowest, chordLow->GetPitchPosition());
    EXPECT_EQ(nHighest, chordHigh->GetPitchPosition());

    // Narrowing works on the sorted list and keeps its order, which leaves the chord with its low
    // head first.
    EXPECT_EQ(notes.KeepVerticalEvent(lateEvent), 2);
    EXPECT_EQ(notes.GetItems(), (std::vector<CNoteChunk*>{chordLow, chordHigh}));
}

TEST_F(ChunkListManagerTest, EachManagerTakesOnlyItsKindsAndCollectingTwiceAddsTwice)
{
    struct Case {
        const char* name;
        std::unique_ptr<CChunkListManager> pManager;
        int nCollected;
        int nOnUpperStaff;
    };
    Case cases[] = {
        {"notes", std::make_unique<CNoteChunkListManager>(), 4, 3},
        {"stems", std::make_unique<CStemListManager>(), 3, 2},
        {"rests, stems and tablature stems", std::make_unique<CDurationChunkListManager>(), 4, 2},
        {"vertical events", std::make_unique<CVeListManager>(), 3, 2},
    };
    for (Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Collect returns what this call added, not the size of the list. The second call gives
        // the same number although the list now holds each chunk twice, as the doubled count from
        // KeepStaff shows.
        EXPECT_EQ(test.pManager->Collect(selection), test.nCollected);
        EXPECT_EQ(test.pManager->Collect(selection), test.nCollected);
        EXPECT_EQ(test.pManager->KeepStaff(grid.Staff(0)), 2 * test.nOnUpperStaff);
        // The list holds nothing but upper staff chunks by now, so asking for the other staff
        // empties it.
        EXPECT_EQ(test.pManager->KeepStaff(grid.Staff(1)), 0);
        EXPECT_EQ(test.pManager->Collect({}), 0);
    }
}

TEST_F(ChunkListManagerTest, StemsAndEventsSortIntoScoreOrderAndReachTheirEventsExtremes)
{
    CStemListManager stems;
    stems.Collect(selection);
    stems.KeepStaff(grid.Staff(0));
    stems.Sort();
    ASSERT_EQ(stems.GetCount(), 2);
    EXPECT_EQ(stems.GetFirst(), earlyEvent->GetVoiceChunk(0));
    EXPECT_EQ(stems.GetLast(), lateEvent->GetVoiceChunk(0));
    // A stem answers with the extent of its whole event: the lowest value is the smallest bottom y
    // and the highest is the largest top y.
    EXPECT_EQ(stems.GetLowest(), std::min(earlyEvent->GetBottomY(), lateEvent->GetBottomY()));
    EXPECT_EQ(stems.GetHighest(), std::max(earlyEvent->GetTopY(), lateEvent->GetTopY()));
    // Pins down which event supplies the maximum, since the line before would hold for either.
    EXPECT_EQ(stems.GetHighest(), lateEvent->GetTopY());

    CVeListManager events;
    events.Collect(selection);
    events.KeepStaff(grid.Staff(0));
    events.Sort();
    EXPECT_EQ(events.GetItems(), (std::vector<CVerticalEventChunk*>{earlyEvent, lateEvent}));
    EXPECT_EQ(events.GetLowest(), stems.GetLowest());
    EXPECT_EQ(events.GetHighest(), stems.GetHighest());
}

TEST_F(ChunkListManagerTest, EmptyListsGiveTheOpenExtremes)
{
    CStemListManager stems;
    CVeListManager events;
    CNoteChunkListManager notes;
    stems.Collect({});
    EXPECT_EQ(stems.GetLowest(), INT_MAX);
    EXPECT_EQ(stems.GetHighest(), 0);
    EXPECT_EQ(events.GetLowest(), INT_MAX);
    EXPECT_EQ(events.GetHighest(), 0);
    // Both start from values other than the expected ones, so the checks prove that an empty list
    // still writes its two results.
    int nLowest = 0;
    int nHighest = 1;
    notes.GetPositionRange(nLowest, nHighest);
    EXPECT_EQ(nLowest, INT_MAX);
    EXPECT_EQ(nHighest, 0);
}

TEST_F(ChunkListManagerTest, ARestWithoutAnEventSortsFirstAndIsDroppedByAStaff)
{
    // This rest belongs to no event and so has no bar, position or staff to compare. Sort has to
    // cope with that and put it first; KeepStaff then removes it.
    CRestChunk loose(900, QUARTER);
    CDurationChunkListManager durations;
    EXPECT_EQ(durations.Collect({lateEvent->GetVoiceChunk(0), &loose, earlyEvent->GetVoiceChunk(0)}), 3);
    durations.Sort();
    EXPECT_EQ(durations.GetItems(), (std::vector<CDurationChunk*>{&loose, earlyEvent->GetVoiceChunk(0),
                                                                  lateEvent->GetVoiceChunk(0)}));
    EXPECT_EQ(durations.KeepStaff(grid.Staff(0)), 2);
    EXPECT_EQ(durations.GetFirst(), earlyEvent->GetVoiceChunk(0));
}

TEST_F(ChunkListManagerTest, EqualKeysKeepTheirCollectionOrder)
{
    // Both voices of the lower staff's event share bar and position.
    CDurationChunkListManager durations;
    // The rest is voice 1 and is collected before voice 0, so an unstable sort or a tie broken by
    // voice could swap the two.
    CDurationChunk* pRest = lowerEvent->GetVoiceChunk(1);
    CDurationChunk* pStem = lowerEvent->GetVoiceChunk(0);
    durations.Collect({pRest, pStem});
    durations.Sort();
    EXPECT_EQ(durations.GetItems(), (std::vector<CDurationChunk*>{pRest, pStem}));
}

} // namespace
} // namespace tv
