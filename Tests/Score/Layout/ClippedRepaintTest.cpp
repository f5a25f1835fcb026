// A repaint of part of a many-page score, as the view asks for one: the
// score context draws what the visible rectangle can show, builds the items
// of only those rows, and draws them exactly as a paint of everything does.

#include "../GridTestSupport.h"
#include "IO/ZuzReader.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/VerticalEventChunk.h"
#include "../../TestData.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

// Zoom at which a page of the fixture is about 800 pixels wide.
constexpr double CLIPPED_REPAINT_ZOOM = 1.06;

class ClippedRepaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        CZuzReader reader(CString(TestDataPath("zuz/many_pages.zuz")), nullptr);
        ASSERT_TRUE(reader.LoadFile());
        ASSERT_TRUE(score.LoadZuz(&document, reader));
        pPart = score.GetPart(0);
        ASSERT_NE(pPart, nullptr);
    }

    // A fresh layout and a context over it, as a view opening the score
    // makes, at the zoom; nothing drawn yet.
    std::unique_ptr<CScoreContext> NewContext()
    {
        score.InvalidateLayout(nullptr);
        auto pContext = std::make_unique<CScoreContext>(&score, nullptr, nullptr);
        pContext->SetZoom(CLIPPED_REPAINT_ZOOM);
        pContext->SyncWithScore();
        return pContext;
    }

    // The device rectangle of layout page n.
    static CRect PaintRectOf(CScoreContext& context, int n)
    {
        const CLayoutPage* pPage = context.GetCurrentPart()->GetLayoutPage(n);
        return context.GetPaintContext().GetPageRect(pPage->GetScoreIndex());
    }

    // A clip inside page n, far enough from its edges that no neighbouring
    // page comes within the slack of the clip tests.
    static CRect ClipInside(CScoreContext& context, int n)
    {
        CRect clip = PaintRectOf(context, n);
        clip.DeflateRect(2 * CPaintContext::CLIP_SLACK, 0);
        return clip;
    }

    // Paints through the context with the clip, onto an image of the area
    // with the view's origin; the first paint of a fresh context unless
    // the caller painted before.
    static QImage Paint(CScoreContext& context, const CRect& area, const CRect& clip)
    {
        QImage image(area.Width(), area.Height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc(nullptr, new QPainter(&image), nullptr);
        dc.SetViewportOrg(-area.left, -area.top);
        context.DrawForEditing(&dc, clip);
        return image;
    }

    // Rows of the part whose items are built, per page.
    std::vector<int> BuiltRowsPerPage() const
    {
        std::vector<int> built;
        for (const auto& pPage : pPart->GetLayoutPages()) {
            int n = 0;
            for (const auto& pLine : pPage->GetLines())
                for (const auto& pRow : pLine->GetRows())
                    n += pRow->AreItemsBuilt() ? 1 : 0;
            built.push_back(n);
        }
        return built;
    }

    int RowsOnPage(int n) const
    {
        int nRows = 0;
        for (const auto& pLine : pPart->GetLayoutPage(n)->GetLines())
            nRows += pLine->GetRowCount();
        return nRows;
    }

    scoretest::SettingsDocument document{{}};
    CScore score;
    CPart* pPart = nullptr;
};

TEST_F(ClippedRepaint, AClipOverOnePageBuildsAndDrawsOnlyThatPagesRows)
{
    auto pContext = NewContext();
    ASSERT_GE(pPart->GetLayoutPageCount(), 3);
    for (int nPage : {0, 1, pPart->GetLayoutPageCount() - 1}) {
        SCOPED_TRACE(nPage);
        pContext = NewContext();
        const CRect clip = ClipInside(*pContext, nPage);
        Paint(*pContext, clip, clip);
        std::vector<int> expected(static_cast<size_t>(pPart->GetLayoutPageCount()), 0);
        expected[static_cast<size_t>(nPage)] = RowsOnPage(nPage);
        EXPECT_EQ(BuiltRowsPerPage(), expected);
    }
    // A clip over the top of a page leaves the lines further down unbuilt.
    pContext = NewContext();
    const CRect page = ClipInside(*pContext, 1);
    const CRect top(page.left, page.top, page.right, page.top + page.Height() / 5);
    Paint(*pContext, top, top);
    const std::vector<int> built = BuiltRowsPerPage();
    EXPECT_GT(built[1], 0);
    EXPECT_LT(built[1], RowsOnPage(1));
}

TEST_F(ClippedRepaint, WhatTheClipShowsIsDrawnPixelForPixelAsInAFullPaint)
{
    auto pFull = NewContext();
    const CSize sizeScore = pFull->GetScoreExtent();
    const CRect everything(0, 0, sizeScore.cx, sizeScore.cy);
    struct Case {
        const char* name;
        int nPage;
        int nTopFifth;      // the clip's top and bottom, in fifths of the page
        int nBottomFifth;
    };
    const Case cases[] = {
        {"the first page", 0, 0, 5},
        {"a page between two others", 1, 0, 5},
        {"the last page", -1, 0, 5},
        {"a band across the middle of a page, cutting lines", 1, 2, 3},
        {"the foot of a page", 1, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int nPage = c.nPage >= 0 ? c.nPage : pPart->GetLayoutPageCount() - 1;
        pFull = NewContext();
        CRect clip = ClipInside(*pFull, nPage);
        const int nTop = clip.top;
        clip.top = nTop + clip.Height() * c.nTopFifth / 5;
        clip.bottom = nTop + (clip.bottom - nTop) * c.nBottomFifth / 5;
        const QImage full = Paint(*pFull, clip, everything);
        auto pClipped = NewContext();
        const QImage clipped = Paint(*pClipped, clip, clip);
        ASSERT_EQ(full.size(), clipped.size());
        EXPECT_TRUE(full == clipped);
        // The area holds notes and lyrics: far more than a blank sheet.
        int nInk = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                nInk += qGray(full.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(nInk, 1000);
    }
}

TEST_F(ClippedRepaint, RowsNeverDrawnAreBuiltWhenAskedFor)
{
    auto pContext = NewContext();
    const CRect first = ClipInside(*pContext, 0);
    Paint(*pContext, first, first);
    CLayoutStaffRow* pRow = pPart->GetLastLayoutPage()->GetLastLine()->GetFirstRow();
    ASSERT_FALSE(pRow->AreItemsBuilt());
    // A hit test in the row's first measure finds its first chord.
    const std::vector<int> noItems;
    EXPECT_EQ(pRow->GetItems(), noItems);
    EXPECT_NE(pRow->FindLyricItem(pRow->FirstVerticalEvent()), -1);
    EXPECT_TRUE(pRow->AreItemsBuilt());
    EXPECT_FALSE(pRow->GetItems().empty());
    EXPECT_EQ(pRow->GetExtentRight(), pRow->GetLeft() + pRow->GetWidth());
    // A hit test on the row's staff, which no paint has drawn, finds it.
    CLayoutLine* pLine = pRow->GetLine();
    CPaintContext& paint = pContext->GetPaintContext();
    paint.SetCurrentStaff(pRow);
    const POINT onStaff{pRow->GetLeft() + pRow->GetWidth() / 2, paint.GetStaffTopY() + paint.GetStaffLineSpacing()};
    EXPECT_EQ(pLine->HitTestRow(onStaff, paint), pRow);
}

} // namespace
} // namespace tv
