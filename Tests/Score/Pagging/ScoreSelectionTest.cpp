/*
 * Checks a selection that lists display items, chunks and measures, and the steps that derive one
 * list from another. CollectChunks goes from the items to their chunks, asking each chunk whether
 * it accepts the current tool, and CollectMeasures goes from the chunks to their measures. Other
 * tests cover widening to a block, subtracting another selection, lookups, marking and
 * highlighting. The selection is handed plain pointers: the grid's measures own the chunks and a
 * pool holds the items. Tool and mode flags belong to the whole process, so the fixture saves and
 * restores them around each test.
 */
#include "Score/Pagging/ScoreSelection.h"

#include "../GridTestSupport.h"
#include "Score/Layout/DisplayItem.h"
#include "../ScoreTestModel.h"
#include "Score/ToolPaletteState.h"
#include "Score/Pagging/HighlightContext.h"
#include "Score/Pagging/SelectionRect.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestChunk;
using scoretest::TestGrid;

// A measure symbol that answers the tool filter as told and records what
// it was asked.
class ToolChunk : public TestChunk {
public:
    ToolChunk(int nId, int nVoice, BOOL bAccepts = TRUE) : TestChunk(nId), m_nVoice(nVoice), m_bAccepts(bAccepts) {}

    int GetVoice() const override { return m_nVoice; }
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override
    {
        // Each call adds an entry, so the length of m_asked also tells how often the chunk was
        // asked. Of the context only its being null is kept, which avoids holding a pointer past
        // the call.
        m_asked.push_back({pContext == nullptr, dwToolFlags, nToolId, dwModifiers});
        return m_bAccepts;
    }

    struct Question {
        bool bNoContext;
        DWORD dwToolFlags;
        int nToolId;
        DWORD dwModifiers;
    };
    std::vector<Question> m_asked;

private:
    int m_nVoice;
    BOOL m_bAccepts;
};

// Draws nothing and keeps the calls in order, with their on or off flag. Null pointers would be
// recorded as well, so a list without them proves that the selection filtered them out.
class RecordingHighlight : public IHighlightContext {
public:
    void HighlightObject(CDisplayItem* pItem, BOOL bOn) override { items.emplace_back(pItem, bOn); }
    void HighlightMeasure(CMeasure* pMeasure, BOOL bOn) override { measures.emplace_back(pMeasure, bOn); }

    std::vector<std::pair<CDisplayItem*, BOOL>> items;
    std::vector<std::pair<CMeasure*, BOOL>> measures;
};

// Three staves by six systems with their barlines; chunks adopted by
// measures, display items in a pool that outlives them.
class ScoreSelectionTest : public testing::Test {
protected:
    // Valid indexes are staff 0 to 2 and system 0 to 5.
    ScoreSelectionTest() { BuildGrid(grid.manager, 3, 6); }
    // The process's palette state as it was before the test.
    ~ScoreSelectionTest() override
    {
        GetToolPaletteState().SetModeFlags(~0u, m_dwSavedModes);
        ToolFlagTable() = m_savedToolFlags;
    }

    // Both saved values are copies taken while the fixture is built, before a test body can change
    // the flags. Without the restore, results would depend on the order in which tests run.
    const std::array<BYTE, 179> m_savedToolFlags = ToolFlagTable();
    const DWORD m_dwSavedModes = GetToolPaletteState().GetModeFlags();

    ToolChunk* AddChunk(int nStaff, int nSystem, int nId, int nVoice, BOOL bAccepts = TRUE)
    {
        // The measure takes ownership, so the returned pointer is borrowed and lives as long as
        // the grid keeps the chunk.
        auto* pChunk = static_cast<ToolChunk*>(
            grid.Measure(nStaff, nSystem)->AdoptChunk(std::make_unique<ToolChunk>(nId, nVoice, bAccepts)));
        return pChunk;
    }
    // Every call makes a new item, so showing a chunk twice gives two items for it. A null chunk
    // gives an item that shows none.
    CDisplayItem* Show(CChunk* pChunk) { return pool.GetItem(pool.NewItem(pChunk, 0, 10, 0, 10, 0)); }

    // The order of these members matters, because they are destroyed in reverse: the selection
    // first, then the grid with its chunks, and the pool last.
    CDisplayItemPool pool;
    TestGrid grid{0, 0};
    CScoreSelection selection;
};

TEST_F(ScoreSelectionTest, CommonVoiceIsMinusTwoWithoutChunksMinusOneWhenTheyDifferElseTheVoice)
{
    const struct {
        std::vector<int> voices;
        int nExpected;
    } cases[] = {{{}, -2}, {{1, 2}, -1}, {{2, 2}, 2}, {{-1}, -1}};
    // Chunks of earlier cases stay in the grid, so the ids run on across cases to remain distinct.
    int nId = 500;
    for (const auto& c : cases) {
        CScoreSelection sel;
        // The listed measure shows that -2 means no chunks, not an empty selection. The last case
        // shows that -1 is ambiguous: a lone chunk of voice -1 gives it too.
        sel.AddMeasure(grid.Measure(0, 0));
        for (int nVoice : c.voices)
            sel.AddChunk(AddChunk(0, 0, nId++, nVoice));
        EXPECT_EQ(sel.GetCommonVoice(), c.nExpected) << c.voices.size() << " chunks";
    }
}

TEST_F(ScoreSelectionTest, CollectChunksAsksEachChunkWithTheMaskedModesAndTheSelectedTool)
{
    CToolPaletteState& state = GetToolPaletteState();
    // With every mode bit on, the flags that reach a chunk are the mask itself, 0x30BF58 below.
    state.SetModeFlags(~0u, 0xFFFFFFFF);
    // Selected but not exclusive, then selected and exclusive: the second
    // is the current tool.
    state.SetToolFlags(16401, CToolPaletteState::TOOL_SELECTED | CToolPaletteState::TOOL_ENABLED);
    state.SetToolFlags(16403, CToolPaletteState::TOOL_SELECTED | CToolPaletteState::TOOL_EXCLUSIVE);
    // This tool qualifies too, yet 16403 is the one passed on, so the earlier of two candidates
    // wins.
    state.SetToolFlags(16410, CToolPaletteState::TOOL_SELECTED | CToolPaletteState::TOOL_EXCLUSIVE);
    ToolChunk* pAccepting = AddChunk(0, 0, 500, 1);
    ToolChunk* pRefusing = AddChunk(0, 1, 501, 1, FALSE);
    // The accepting chunk is listed last, behind a refusal, an item without a chunk and a null
    // item. Stopping at one of these instead of passing over it would leave the result empty.
    selection.AddLayoutItem(Show(pRefusing));
    selection.AddLayoutItem(Show(nullptr));
    selection.AddLayoutItem(nullptr);
    selection.AddLayoutItem(Show(pAccepting));

    selection.CollectChunks(state);

    EXPECT_EQ(selection.GetChunks(), (std::vector<CChunk*>{pAccepting}));
    ASSERT_EQ(pAccepting->m_asked.size(), 1u);
    EXPECT_TRUE(pAccepting->m_asked[0].bNoContext);
    EXPECT_EQ(pAccepting->m_asked[0].dwToolFlags, 0x30BF58u);
    EXPECT_EQ(pAccepting->m_asked[0].nToolId, 16403);
    EXPECT_EQ(pAccepting->m_asked[0].dwModifiers, 0u);
    // The refusing chunk was asked as well, so it is missing because of its answer and not because
    // it was skipped.
    EXPECT_EQ(pRefusing->m_asked.size(), 1u);
}

TEST_F(ScoreSelectionTest, CollectChunksPassesToolZeroWhenNoExclusiveToolIsSelectedAndEmptiesFirst)
{
    ToolChunk* pChunk = AddChunk(0, 0, 500, 1);
    // No item shows this chunk, so it can only disappear if the old list is emptied before
    // collecting.
    selection.AddChunk(AddChunk(0, 1, 501, 1));
    selection.AddLayoutItem(Show(pChunk));
    // TOOL_SELECTED without TOOL_EXCLUSIVE does not make a current tool, hence the tool id 0
    // below.
    GetToolPaletteState().SetToolFlags(16403, CToolPaletteState::TOOL_SELECTED);
    GetToolPaletteState().SetModeFlags(~0u, 0);

    selection.CollectChunks(GetToolPaletteState());

    EXPECT_EQ(selection.GetChunks(), (std::vector<CChunk*>{pChunk}));
    EXPECT_EQ(pChunk->m_asked.at(0).nToolId, 0);
    EXPECT_EQ(pChunk->m_asked.at(0).dwToolFlags, 0u);
}

TEST_F(ScoreSelectionTest, AChunkShownByTwoItemsIsCollectedOnce)
{
    ToolChunk* pFirst = AddChunk(0, 0, 500, 1);
    ToolChunk* pSecond = AddChunk(0, 0, 501, 1);
    selection.AddLayoutItem(Show(pFirst));
    selection.AddLayoutItem(Show(pSecond));
    // The repeat comes after another chunk, so duplicates must be found in the whole list and not
    // just next to each other. The first appearance sets the position.
    selection.AddLayoutItem(Show(pFirst));

    selection.CollectChunks(GetToolPaletteState());

    EXPECT_EQ(selection.GetChunks(), (std::vector<CChunk*>{pFirst, pSecond}));
}

TEST_F(ScoreSelectionTest, AFreedItemReadsAsNullAndIsPassedOver)
{
    ToolChunk* pChunk = AddChunk(0, 0, 500, 1);
    CDisplayItem* pItem = Show(pChunk);
    selection.AddLayoutItem(pItem);
    // The selection is not told of the release; it has to notice when the entry is read, in
    // GetLayoutItem as well as in CollectChunks and Highlight.
    pItem->ReleaseItem();

    EXPECT_EQ(selection.GetLayoutItem(0), nullptr);
    selection.CollectChunks(GetToolPaletteState());
    EXPECT_TRUE(selection.GetChunks().empty());
    RecordingHighlight context;
    selection.Highlight(&context, TRUE);
    EXPECT_TRUE(context.items.empty());
}

TEST_F(ScoreSelectionTest, CollectMeasuresTakesTheMeasuresOfMeasureChunksAndStemsOnceEach)
{
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(2, 4), 100, 60, {QUARTER, -QUARTER});
    // This measure belongs to none of the chunks, so it must be gone once the chunks have supplied
    // measures.
    selection.AddMeasure(grid.Measure(0, 0));
    selection.AddChunk(AddChunk(1, 2, 500, 1));
    selection.AddChunk(pEvent->GetVoiceChunk(1));   // a rest: no measure of its own here
    selection.AddChunk(pEvent->GetVoiceChunk(0));
    selection.AddChunk(AddChunk(1, 2, 501, 1));

    // In list order chunk 500 gives (1, 2), the rest gives nothing, the stem gives (2, 4), and
    // chunk 501 gives (1, 2) again, which is not added twice.
    selection.CollectMeasures();

    EXPECT_EQ(selection.GetMeasures(), (std::vector<CMeasure*>{grid.Measure(1, 2), grid.Measure(2, 4)}));
}

TEST_F(ScoreSelectionTest, CollectMeasuresKeepsTheOldMeasuresWhenNoChunkNamesOne)
{
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(2, 4), 100, 60, {-QUARTER});
    selection.AddMeasure(grid.Measure(0, 3));
    // The only chunk is a rest, which yields no measure. The old list is replaced only when at
    // least one measure was found, so a selection of rests keeps its place.
    selection.AddChunk(pEvent->GetVoiceChunk(0));

    selection.CollectMeasures();

    EXPECT_EQ(selection.GetMeasures(), (std::vector<CMeasure*>{grid.Measure(0, 3)}));
}

TEST_F(ScoreSelectionTest, FillMeasureBlockListsTheSpannedBlockStaffByStaffAndHighlightsIt)
{
    selection.AddMeasure(grid.Measure(0, 3));
    selection.AddMeasure(grid.Measure(2, 1));

    // The two measures are opposite corners and neither is the top left one, so the lowest and
    // highest staff and system are found separately: staves 0 to 2 by systems 1 to 3, nine
    // measures.
    selection.FillMeasureBlock(&grid.manager);

    std::vector<CMeasure*> expected;
    for (int nStaff = 0; nStaff <= 2; ++nStaff) {
        for (int nSystem = 1; nSystem <= 3; ++nSystem)
            expected.push_back(grid.Measure(nStaff, nSystem));
    }
    EXPECT_EQ(selection.GetMeasures(), expected);
    for (CMeasure* pMeasure : expected)
        EXPECT_TRUE(pMeasure->IsMeasureMarked());
    // One measure before the block and one after it: systems 0 and 4 lie just outside 1 to 3.
    EXPECT_FALSE(grid.Measure(0, 0)->IsMeasureMarked());
    EXPECT_FALSE(grid.Measure(1, 4)->IsMeasureMarked());

    // Without measures there are no corners to span, and the selection stays empty.
    CScoreSelection empty;
    empty.FillMeasureBlock(&grid.manager);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(ScoreSelectionTest, DifferenceKeepsThisSelectionsItemsAndMeasuresTheOtherLacksInOrder)
{
    ToolChunk* pChunk = AddChunk(0, 0, 500, 1);
    // All three items show the same chunk, so items must be compared by identity: removing pA may
    // not take pB and pC with it.
    CDisplayItem* pA = Show(pChunk);
    CDisplayItem* pB = Show(pChunk);
    CDisplayItem* pC = Show(pChunk);
    // The order differs from that of creation, so the result can only match if it follows this
    // selection's list.
    for (CDisplayItem* pItem : {pC, pA, pB})
        selection.AddLayoutItem(pItem);
    for (CMeasure* pMeasure : {grid.Measure(1, 1), grid.Measure(0, 0), grid.Measure(2, 2)})
        selection.AddMeasure(pMeasure);
    // The chunk and the rectangle are set to show that the difference leaves them out.
    selection.AddChunk(pChunk);
    CSelectionRect rect;
    selection.SetRect(&rect);

    CScoreSelection other;
    other.AddLayoutItem(pA);
    other.AddMeasure(grid.Measure(0, 0));

    const auto pPartial = selection.Difference(&other);
    ASSERT_EQ(pPartial->GetLayoutItemCount(), 2);
    EXPECT_EQ(pPartial->GetLayoutItem(0), pC);
    EXPECT_EQ(pPartial->GetLayoutItem(1), pB);
    EXPECT_EQ(pPartial->GetMeasures(), (std::vector<CMeasure*>{grid.Measure(1, 1), grid.Measure(2, 2)}));
    EXPECT_TRUE(pPartial->GetChunks().empty());
    EXPECT_EQ(pPartial->GetRect(), nullptr);

    EXPECT_TRUE(selection.Difference(&selection)->IsEmpty());
    // Nothing is subtracted here, so this copies the items and measures.
    const CScoreSelection empty;
    const auto pCopy = selection.Difference(&empty);
    EXPECT_EQ(pCopy->GetLayoutItemCount(), 3);
    EXPECT_EQ(pCopy->GetMeasures(), selection.GetMeasures());
}

TEST_F(ScoreSelectionTest, TopLeftMeasurePrefersTheLowestStaffThenTheLowestSystem)
{
    // -1 stands for any staff, and an empty selection gives null.
    EXPECT_EQ(selection.GetTopLeftMeasure(-1), nullptr);
    for (CMeasure* pMeasure : {grid.Measure(1, 0), grid.Measure(0, 5), grid.Measure(2, 3), grid.Measure(2, 1)})
        selection.AddMeasure(pMeasure);

    // Staff is compared before system, so (0, 5) beats (1, 0) although it lies five systems
    // further on. Given staff 2, (2, 1) beats (2, 3), which was listed earlier.
    EXPECT_EQ(selection.GetTopLeftMeasure(-1), grid.Measure(0, 5));
    EXPECT_EQ(selection.GetTopLeftMeasure(2), grid.Measure(2, 1));
    EXPECT_EQ(selection.GetTopLeftMeasure(1), grid.Measure(1, 0));
    EXPECT_EQ(selection.GetTopLeftMeasure(0), grid.Measure(0, 5));
}

TEST_F(ScoreSelectionTest, BarNumbersComeFromTheListedMeasuresSystems)
{
    // An empty selection gives a first number above the last, so callers must check for that
    // before using them as a range.
    EXPECT_EQ(selection.GetFirstBarNumber(), INT_MAX);
    EXPECT_EQ(selection.GetLastBarNumber(), -1);
    grid.System(2)->GetLeftBarline()->SetBarNumber(5);
    grid.System(4)->GetLeftBarline()->SetBarNumber(17);
    // System 5 has the lowest number but no listed measure, so its 3 must not become the first
    // bar.
    grid.System(5)->GetLeftBarline()->SetBarNumber(3);
    selection.AddMeasure(grid.Measure(1, 4));
    selection.AddMeasure(grid.Measure(0, 2));
    selection.AddMeasure(grid.Measure(2, 4));

    EXPECT_EQ(selection.GetFirstBarNumber(), 5);
    EXPECT_EQ(selection.GetLastBarNumber(), 17);
}

TEST_F(ScoreSelectionTest, MarkSelectedAndHighlightReachEveryListedChunkItemAndMeasure)
{
    ToolChunk* pChunk = AddChunk(0, 0, 500, 1);
    CDisplayItem* pItem = Show(pChunk);
    selection.AddLayoutItem(pItem);
    selection.AddLayoutItem(nullptr);
    selection.AddChunk(pChunk);
    // The null item and null measure are passed over by both calls; neither appears in the
    // recorded lists.
    selection.AddMeasure(nullptr);
    selection.AddMeasure(grid.Measure(2, 5));

    selection.MarkSelected();
    EXPECT_TRUE(pChunk->IsSelected());
    EXPECT_TRUE(grid.Measure(2, 5)->IsMeasureSelected());

    RecordingHighlight context;
    selection.Highlight(&context, FALSE);
    EXPECT_EQ(context.items, (std::vector<std::pair<CDisplayItem*, BOOL>>{{pItem, FALSE}}));
    EXPECT_EQ(context.measures, (std::vector<std::pair<CMeasure*, BOOL>>{{grid.Measure(2, 5), FALSE}}));
}

TEST_F(ScoreSelectionTest, SetRectCopiesTheRubberBandsPixelCornersAsTheArea)
{
    EXPECT_TRUE(selection.IsEmpty());
    CSelectionRect rect;
    // Each position holds two points, and the area is built from the first. The drag goes up and
    // to the left, so the area's left and top exceed its right and bottom: it is not normalised.
    rect.Begin({CPoint(300, 200), CPoint(27000, 18000), 0});
    rect.MoveCorner({CPoint(100, 50), CPoint(9000, 4500), 0});

    selection.SetRect(&rect);
    // The rectangle is kept by address, so it must outlive its use by the selection, while the
    // area is a copy.
    EXPECT_EQ(selection.GetRect(), &rect);
    EXPECT_EQ(selection.GetArea(), CRect(300, 200, 100, 50));

    selection.SetRect(nullptr);
    EXPECT_EQ(selection.GetRect(), nullptr);
    // Clearing the rectangle leaves the last area in place, and a leftover area does not count as
    // content for IsEmpty.
    EXPECT_EQ(selection.GetArea(), CRect(300, 200, 100, 50));
    EXPECT_TRUE(selection.IsEmpty());
}

} // namespace
} // namespace tv
