/*
 * Checks jump marks, the signs such as coda or da capo that hang on a barline. One table-driven
 * test fixes what follows from the kind alone: tool id, the row edges where the mark shows, and
 * its width. A second writes marks to record bytes and reads them back. The last attaches a mark
 * to a barline in a small grid, registers its hot spot from a layout cell, then drags it with and
 * without an undo recorder.
 */
#include "Score/JumpChunk.h"

#include "../Undo/UndoTestModel.h"
#include "GridTestSupport.h"
#include "ScoreTestModel.h"
#include "Score/BarlineChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/System.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/BarlineOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::ReadBack;
using scoretest::RecordBody;
using scoretest::TestGrid;
using scoretest::TestHotSpot;
using scoretest::TestHotSpotPool;

TEST(JumpChunkTest, KindsAnswerTheirToolsAndPlaces)
{
    struct Case {
        int nKind;
        int nToolId;
        BOOL bAtRowStart;
        BOOL bAtRowEnd;
        int nLeft; // spacing 10, barline x 1000
        int nRight;
    };
    // The last two rows use kinds outside the valid range. They fall back to the segno's tool id
    // and width, but show at both row edges, unlike a real segno.
    const Case cases[] = {
        {CJumpChunk::kindDaCapoAlCoda, 16462, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindDalSegnoAlCoda, 16464, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindDaCapoAlFine, 16463, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindDaCapoAlSegno, 16465, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindFine, 16466, FALSE, TRUE, 980, 1020},
        {CJumpChunk::kindSegno, 16467, TRUE, FALSE, 990, 1010},
        {CJumpChunk::kindDalSegnoAlFine, 16470, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindCoda, 16471, TRUE, FALSE, 990, 1010},
        {CJumpChunk::kindToCoda, 16472, FALSE, TRUE, 930, 1030},
        {CJumpChunk::kindRepeatLastMeasure, 16473, TRUE, TRUE, 990, 1010},
        {CJumpChunk::kindDaCapo, 16559, FALSE, TRUE, 980, 1020},
        {CJumpChunk::kindDalSegno, 16560, FALSE, TRUE, 980, 1020},
        {0, 16467, TRUE, TRUE, 990, 1010},
        {40, 16467, TRUE, TRUE, 990, 1010},
    };
    for (const Case& c : cases) {
        const CJumpChunk jump(1, c.nKind);
        EXPECT_EQ(jump.GetToolId(), c.nToolId) << c.nKind;
        // The two flags mean row start and row end. With both FALSE the barline lies inside the
        // row, where every kind shows.
        EXPECT_EQ(jump.IsShownAt(TRUE, FALSE), c.bAtRowStart) << c.nKind;
        EXPECT_EQ(jump.IsShownAt(FALSE, TRUE), c.bAtRowEnd) << c.nKind;
        EXPECT_TRUE(jump.IsShownAt(FALSE, FALSE)) << c.nKind;
        // Edges scale with the spacing around the barline: 910 to 1010 is nine spacings left and
        // one right.
        EXPECT_EQ(jump.GetHorizontalExtent(1000, 10), std::make_pair(c.nLeft, c.nRight)) << c.nKind;
    }
    CJumpChunk jump(1);
    // The x offset shifts both edges alike: 990 to 1010 moved by -30 gives 960 to 980.
    COpJumpSymbolPos::Change(nullptr, &jump, 0x08801000, -30);
    EXPECT_EQ(jump.GetHorizontalExtent(1000, 10), std::make_pair(960, 980));
    EXPECT_TRUE(jump.AcceptsTool(nullptr, 0x40, 16560, 0));
    // 16468 falls in a gap between the ids in the table, so it is refused although its neighbour
    // 16467 belongs to a kind.
    EXPECT_FALSE(jump.AcceptsTool(nullptr, 0x40, 16468, 0));
    // A valid id is not enough: the same tool group value must come with it, and 0x10 is not the
    // one for jumps.
    EXPECT_FALSE(jump.AcceptsTool(nullptr, 0x10, 16467, 0));
}

TEST(JumpChunkTest, RecordsRoundTrip)
{
    CJumpChunk jump(2, CJumpChunk::kindSegno);
    jump.SetBarlineRefId(0x1234);
    // Values wider than a byte go out high byte first, so reference 0x1234 appears as 12 34. A
    // mark that was never moved still writes a nonzero y.
    EXPECT_EQ(RecordBody(jump), (std::vector<BYTE>{6, 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0x08, 0x80, 0x0E, 0x00, 0}));
    for (int nKind = 1; nKind <= CJumpChunk::LAST_KIND; ++nKind) {
        CJumpChunk other(3, nKind);
        other.SetBarlineRefId(77);
        COpJumpSymbolPos::Change(nullptr, &other, 0x08800A80, -120);
        // Odd kinds are hidden and even ones visible, so the loop covers both states of the flag.
        other.SetHidden(nullptr, nKind % 2);
        std::unique_ptr<CJumpChunk> pRead = ReadBack(other);
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->GetKind(), nKind);
        EXPECT_EQ(pRead->GetBarlineRefId(), 77);
        EXPECT_EQ(pRead->GetXOffset(), -120);
        EXPECT_EQ(pRead->GetY(), 0x08800A80);
        EXPECT_EQ(pRead->IsHidden(), nKind % 2 != 0);
    }
}

TEST(JumpChunkTest, TheHotSpotStandsOnTheMarkAndItsDragMovesTheMarkUndoably)
{
    // The pools outlive the jump, which withdraws its registrations.
    CDisplayItemPool items;
    TestHotSpotPool pool;
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 1, 2);
    CBarlineChunk* pBarline = grid.System(1)->GetLeftBarline();
    auto* pJump = new CJumpChunk(500, CJumpChunk::kindCoda);
    pJump->AttachToBarline(pBarline);
    COpJumpSymbolPos::Change(nullptr, pJump, 0x08800C00, 40);

    // The item stands at the barline's x; the mark its offset to the right.
    const int nItem = items.NewItem(pJump, 900, 1100, 0, 0, 1000);
    // Neither a missing cell nor a cell without an item yields a hot spot, because there is no x
    // to place it at.
    std::vector<int> rowSlots;
    pJump->AddHotSpots(pool, rowSlots, nullptr);
    const CLayoutCell bare(900, 1100);
    pJump->AddHotSpots(pool, rowSlots, &bare);
    EXPECT_TRUE(pool.made.empty());
    const CLayoutCell cell(900, 1100, items.Get(nItem));
    pJump->AddHotSpots(pool, rowSlots, &cell);
    ASSERT_EQ(pool.made.size(), 1u);
    const TestHotSpotPool::HotSpot& made = pool.made.front();
    EXPECT_EQ(made.pOwner, pJump);
    // Item x 1000 plus the mark's offset 40.
    EXPECT_EQ(made.x, 1040);
    EXPECT_EQ(made.nValue, 0x08800C00);
    EXPECT_EQ(made.nKind, 3);
    EXPECT_EQ(made.nSubKind, 0);
    EXPECT_EQ(made.nFlags, HOT_SPOT_FLAG_MOVES_ITSELF);
    EXPECT_EQ(rowSlots, std::vector<int>{TestHotSpotPool::FIRST_SLOT});

    // Dragged 250 to the left and one step down, in one undo step.
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
    recorder.BeginOperation(44164);
    // The drag goes from 1040 to 790, so the offset becomes 40 - 250 = -210.
    pJump->MoveToX(TestHotSpot(made), 790, 0x08800B00, &recorder);
    recorder.EndOperation();
    EXPECT_EQ(pJump->GetXOffset(), -210);
    EXPECT_EQ(pJump->GetY(), 0x08800B00);
    // A single undo must bring back both x offset and y.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pJump->GetXOffset(), 40);
    EXPECT_EQ(pJump->GetY(), 0x08800C00);

    // Without a history the mark moves directly.
    pJump->MoveToX(TestHotSpot(made), 1140, 0x08800D00, nullptr);
    // The undo restored offset 40, so the hot spot's x of 1040 is valid again: 1140 lies 100
    // further right, giving 140.
    EXPECT_EQ(pJump->GetXOffset(), 140);
    EXPECT_EQ(pJump->GetY(), 0x08800D00);
}

} // namespace
} // namespace tv
