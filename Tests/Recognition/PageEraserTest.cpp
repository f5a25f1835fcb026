#include "Recognition/PageEraser.h"

#include "CapturedMessageBoxes.h"
#include "DrawnPage.h"
#include "RecognitionWorkerPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::StaffPage;

// An inked page of the size in a recogniser, its eraser set up without
// staves.
struct InkedEraserPage {
    InkedEraserPage(int width, int height) : page(MakeInked(width, height)), run(page)
    {
        eraser().Setup(&run.info, *run.table, 3);
    }
    static StaffPage MakeInked(int width, int height)
    {
        StaffPage inked(width, height);
        inked.Fill(CRect(0, 0, width, height));
        return inked;
    }
    CPageEraser& eraser() { return run.Set().m_eraser; }
    // Row y of the page as '#' ink and '.' paper.
    std::string Row(int y)
    {
        const BYTE* pRow = run.PageBits() + size_t(page.Height() - 1 - y) * PageRowBytes(page.Width());
        std::string text;
        for (int x = 0; x < page.Width(); ++x)
            text += (pRow[x >> 3] & (0x80 >> (x & 7))) != 0 ? '.' : '#';
        return text;
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < page.Height(); ++y)
            rows.push_back(Row(y));
        return rows;
    }

    StaffPage page;
    DrawnPageRun run;
};

// Rectangles and spans are clipped to the page, and the bits beside a span
// that starts or ends inside a byte keep their values.
TEST(PageEraser, RectanglesAndSpansAreClippedAndMaskedToTheirPixels)
{
    struct Case {
        const char* what;
        CRect rect;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"inside one byte", CRect(2, 1, 5, 2), {"############", "##...#######", "############"}},
        {"across bytes", CRect(6, 0, 11, 1), {"######.....#", "############", "############"}},
        {"partly off the page", CRect(-3, 2, 2, 9), {"############", "############", "..##########"}},
        {"wholly off the page", CRect(12, 0, 20, 3), {"############", "############", "############"}},
        {"empty", CRect(4, 1, 4, 3), {"############", "############", "############"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InkedEraserPage page(12, 3);
        page.eraser().EraseRect(c.rect);
        EXPECT_EQ(page.Rows(), c.rows);
    }

    InkedEraserPage page(20, 3);
    page.eraser().EraseRowSpan(1, -4, 3);
    page.eraser().EraseRowSpan(1, 15, 40);
    page.eraser().EraseRowSpan(3, 0, 20);
    page.eraser().EraseRowSpan(0, 5, -1);
    EXPECT_EQ(page.Rows(), (std::vector<std::string>{"####################", "...############.....",
                                                     "####################"}));
}

// A level beam erases its rectangle; a rising and a falling beam their
// parallelograms, row by row between the slanted edges.
TEST(PageEraser, QuadrilateralsEraseLevelRisingAndFallingBeams)
{
    struct Case {
        const char* what;
        int x1, top1, bottom1, x2, top2, bottom2;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"level", 2, 1, 3, 7, 1, 3, {"##########", "##.....###", "##.....###", "##########"}},
        {"rising", 0, 4, 6, 8, 0, 2,
         {"##########", "######..##", "####....##", "##....####", "....######", "..########", "##########"}},
        {"falling", 0, 0, 2, 8, 4, 6,
         {"##########", "..########", "....######", "##....####", "####....##", "######..##", "##########"}},
        {"reaching off the page", -4, -2, 1, 4, -2, 1,
         {"....######", "##########", "##########", "##########", "##########", "##########", "##########"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InkedEraserPage page(10, int(c.rows.size()));
        page.eraser().EraseQuad(c.x1, c.top1, c.bottom1, c.x2, c.top2, c.bottom2);
        EXPECT_EQ(page.Rows(), c.rows);
    }
}

// Each staff line between two knots becomes 2^n segments from halving,
// widened by a tenth of the column ink; they are drawn back in black with
// their bottom row, clipped to the page. One knot gives no segment.
TEST(PageEraser, StaffLinesAreCutAtTheKnotsAndDrawnBack)
{
    StaffPage blank(100, 60);
    DrawnPageRun run(blank);
    TStaffTable& table = *run.table;
    FillStraightStaff(table.records[0], 10, 90, 10, 8, 10, 3);
    table.records[0].columnInk() = 25;
    FillStraightStaff(table.records[1], 0, 50, 50, 0, 2, 1);
    table.staffCount() = 2;
    CPageEraser& eraser = run.Set().m_eraser;
    eraser.Setup(&run.info, table, 2);

    const std::vector<TEraseSegment>& segments = eraser.GetSegments();
    ASSERT_EQ(segments.size(), 5u * 2 * 4);
    // Line 0 from (10, 10) over (50, 14) to (90, 18), quartered: x 10, 20,
    // 30, 40, 50 and y 10, 11, 12, 13, 14; margin 2.
    const std::vector<std::vector<int>> first = {{10, 8, 20, 13}, {20, 9, 30, 14}, {30, 10, 40, 15}, {40, 11, 50, 16}};
    for (int m = 0; m < 4; ++m) {
        const TEraseSegment& s = segments[m];
        EXPECT_EQ((std::vector<int>{s.left, s.top, s.right, s.bottom}), first[m]) << m;
    }
    EXPECT_EQ(segments[8].top, 8 + 10);   // line 1 starts one spacing lower

    eraser.RedrawStaffLines();
    const BYTE* pBits = run.PageBits();
    auto ink = [&](int x, int y) {
        return (pBits[size_t(60 - 1 - y) * PageRowBytes(100) + (x >> 3)] & (0x80 >> (x & 7))) == 0;
    };
    EXPECT_TRUE(ink(10, 8));
    EXPECT_TRUE(ink(19, 13));
    EXPECT_FALSE(ink(19, 14));
    EXPECT_FALSE(ink(9, 10));
    // Line 4's last segment: from (80, 57) to (90, 58), rows 55 to 60 cut
    // at the page's last row.
    EXPECT_TRUE(ink(89, 59));
    EXPECT_TRUE(ink(80, 55));
    EXPECT_FALSE(ink(80, 54));
    EXPECT_FALSE(ink(5, 50));   // the one-knot staff has no line to draw

    // Without staves there is nothing to draw.
    TStaffTable none{};
    eraser.Setup(&run.info, none, 3);
    EXPECT_TRUE(eraser.GetSegments().empty());
}

// The copy of the untouched page swapped in restores every byte of the page
// that was erased; swapped out again, the erased page is back. A page ended
// with the copy in place gets its own bitmap back before the copy is freed,
// in the page record and in the worker's context.
TEST(PageEraser, TheSavedCopySwappedInRestoresThePageByteForByte)
{
    StaffPage drawn(64, 40);
    drawn.Staff(2, 60, 5, 6, 1);
    drawn.Stem(20, 2, 30);
    drawn.Oval(40, 20, 5, 3, true);
    TRecogWorkerContext context;
    DrawnPageRun run(drawn, 300, &context);
    context.pBitmapHeader = run.info.pBitmapHeader;
    const std::vector<BYTE> untouched = run.dib;
    CLocMgrSet& set = run.Set();
    CPageEraser& eraser = set.m_eraser;
    eraser.Setup(&run.info, *run.table, 3);
    set.m_pSpareBitmap = eraser.CopyImage();
    ASSERT_TRUE(set.m_pSpareBitmap);
    EXPECT_EQ(std::memcmp(set.m_pSpareBitmap.get(), untouched.data(), untouched.size()), 0);

    eraser.EraseRect(CRect(0, 0, 64, 40));
    EXPECT_NE(run.dib, untouched);
    set.SwapMaskBitmap();
    EXPECT_FALSE(eraser.HoldsPageImage());
    EXPECT_EQ(reinterpret_cast<BYTE*>(run.info.pBitmapHeader), set.m_pSpareBitmap.get());
    EXPECT_EQ(context.pBitmapHeader, run.info.pBitmapHeader);
    EXPECT_EQ(std::memcmp(run.info.pBitmapHeader, untouched.data(), untouched.size()), 0);
    EXPECT_EQ(eraser.GetBits(), set.m_pSpareBitmap.get() + sizeof(BITMAPINFOHEADER) + 8);

    set.SwapMaskBitmap();
    EXPECT_TRUE(eraser.HoldsPageImage());
    EXPECT_EQ(reinterpret_cast<BYTE*>(run.info.pBitmapHeader), run.dib.data());

    // Ended between the two swaps: the page's own bitmap comes back.
    set.SwapMaskBitmap();
    set.Clear();
    EXPECT_EQ(reinterpret_cast<BYTE*>(run.info.pBitmapHeader), run.dib.data());
    EXPECT_EQ(context.pBitmapHeader, run.info.pBitmapHeader);
    EXPECT_FALSE(set.m_pSpareBitmap);
    EXPECT_FALSE(eraser.IsReady());

    // A rectangle restored from a saved page gets its pixels back, no others.
    eraser.Setup(&run.info, *run.table, 3);
    eraser.RestoreRect(CRect(18, 0, 23, 40), untouched.data());
    const BYTE* pBits = run.PageBits();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool bInk = (pBits[size_t(39 - y) * 8 + (x >> 3)] & (0x80 >> (x & 7))) == 0;
            EXPECT_EQ(bInk, x >= 18 && x < 23 && drawn.IsInk(x, y)) << x << "," << y;
        }
}

// The run image follows the erased bits once rebuilt; without run blocks
// to be had the rebuild answers 0.
TEST(PageEraser, TheRunImageIsRebuiltFromTheErasedPage)
{
    StaffPage drawn(64, 40);
    drawn.Stem(20, 2, 30);
    DrawnPageRun run(drawn);
    CPageEraser& eraser = run.Set().m_eraser;
    eraser.Setup(&run.info, *run.table, 3);
    const CRunLengthImage& runs = run.recognizer.GetRuns();
    int y = 10;
    int end = 0;
    EXPECT_EQ(runs.GetColumnRunAt(20, y, end), RUN_BLACK);
    eraser.EraseRect(CRect(0, 0, 64, 40));
    ASSERT_EQ(eraser.RebuildRunImage(), 1);
    y = 10;
    EXPECT_EQ(runs.GetColumnRunAt(20, y, end), RUN_WHITE);
    EXPECT_EQ(end, 40);

    // No blocks for the run lists: the rebuild fails after its message.
    StaffPage small(64, 40);
    DrawnPageRun refused(small);
    refused.recognizer.FreePageBlocks();
    test::CountingBlockAllocator blocks;
    blocks.nRefuseIndex = 0;
    blocks.InstallOn(refused.recognizer);
    refused.Set().m_eraser.Setup(&refused.info, *refused.table, 3);
    test::CapturedMessageBoxes messages;
    EXPECT_EQ(refused.Set().m_eraser.RebuildRunImage(), 0);
    EXPECT_EQ(messages.texts.size(), 1u);
}

} // namespace
} // namespace tv
