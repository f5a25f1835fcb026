/*
 * Checks scroll view arithmetic and its link to the frame's scroll bars, then the creation of a
 * form view. The fixture lays out a real frame and view, and the expected numbers follow from the
 * resulting 385 x 285 view. Most tests first call SetScrollSizes, which fixes the page size, line
 * size and scroll limits, then scroll by code, wheel or position and read the position back from
 * the view. Frame and view must be taken apart in a fixed order, since the frame only borrows its
 * widget.
 */
#include "Mac/MacMFC/ScrollView.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/FormView.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

constexpr DWORD kViewStyle = 0x50800000;

// Draws nothing, as the tests look only at positions, sizes, bars and the origin of the device
// context.
class CPlainScrollView : public CScrollView {
public:
    void OnDraw(CDC*) override {}
};

// A frame of a 400 x 300 client area whose scroll view has the frame's two
// scroll bars: the view is 385 x 285.
class ScrollViewTest : public ::testing::Test {
protected:
    // The order matters: the frame needs its widget before a view can be created in it, and the
    // layout needs the view as its client. The bars are fetched after RecalcLayout; they take 15
    // pixels from each direction.
    void SetUp() override
    {
        m_widget.resize(400, 300);
        m_frame.m_hWnd = &m_widget;
        m_frame.AttachWidget();
        m_pView = new CPlainScrollView;
        ASSERT_TRUE(m_pView->Create(nullptr, nullptr, kViewStyle, CRect(), &m_frame, AFX_IDW_PANE_FIRST, nullptr));
        m_frame.m_pViewClient = m_pView;
        m_frame.RecalcLayout();
        m_pHorz = m_frame.GetHorzScrollBar();
        m_pVert = m_frame.GetVertScrollBar();
        ASSERT_NE(m_pHorz, nullptr);
        ASSERT_NE(m_pVert, nullptr);
    }
    // The frame forgets the view before the view is destroyed, so it keeps no pointer to a deleted
    // object. Detach then releases the widget, which is a member of the fixture and not the
    // frame's to delete.
    void TearDown() override
    {
        m_frame.m_pViewClient = nullptr;
        m_pView->DestroyWindow();
        delete m_pView;
        m_frame.Detach();
    }

    CPoint Position() const { return CPoint(m_pView->GetScrollPos(SB_HORZ), m_pView->GetScrollPos(SB_VERT)); }

    QWidget m_widget;
    CFrameWnd m_frame;
    CPlainScrollView* m_pView = nullptr;
    CScrollBar* m_pHorz = nullptr;
    CScrollBar* m_pVert = nullptr;
};

TEST_F(ScrollViewTest, ZeroPageAndLineSizesAreTenthsOfTheLargerSize)
{
    m_pView->SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    // A zero page becomes a tenth of the document and a zero line a tenth of the page: 2000 gives
    // 200 and 20. Signs are dropped for both, so -60 gives 60 and 6, but the total size keeps its
    // sign.
    EXPECT_EQ(m_pView->GetPageSize(), CSize(100, 200));
    EXPECT_EQ(m_pView->GetLineSize(), CSize(10, 20));
    m_pView->SetScrollSizes(MM_TEXT, CSize(1000, -2000), CSize(50, -60), CSize(0, 0));
    EXPECT_EQ(m_pView->GetPageSize(), CSize(50, 60));
    EXPECT_EQ(m_pView->GetLineSize(), CSize(5, 6));
    EXPECT_EQ(m_pView->GetTotalSize(), CSize(1000, -2000));
}

TEST_F(ScrollViewTest, TheBarsFollowTheDocumentSize)
{
    // The limits below are document size minus view size, so they hold only for this exact view:
    // 1000 - 385 = 615 and 2000 - 285 = 1715.
    ASSERT_EQ(m_pView->m_hWnd->size(), QSize(385, 285));
    m_pView->SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    EXPECT_TRUE(m_pHorz->IsWindowEnabled());
    EXPECT_TRUE(m_pVert->IsWindowEnabled());
    EXPECT_EQ(m_pView->GetScrollLimit(SB_HORZ), 1000 - 385);
    EXPECT_EQ(m_pView->GetScrollLimit(SB_VERT), 2000 - 285);

    m_pView->ScrollToDevicePosition(CPoint(300, 900));
    EXPECT_EQ(Position(), CPoint(300, 900));

    // A document smaller than the window: no bars, back to the start.
    m_pView->SetScrollSizes(MM_TEXT, CSize(100, 100));
    EXPECT_FALSE(m_pHorz->IsWindowEnabled());
    EXPECT_FALSE(m_pVert->IsWindowEnabled());
    EXPECT_EQ(Position(), CPoint(0, 0));
    EXPECT_EQ(m_pView->GetScrollLimit(SB_VERT), 0);

    // Only taller than the window: the vertical bar alone.
    m_pView->SetScrollSizes(MM_TEXT, CSize(300, 1000));
    EXPECT_FALSE(m_pHorz->IsWindowEnabled());
    EXPECT_TRUE(m_pVert->IsWindowEnabled());
}

TEST_F(ScrollViewTest, ACentredSmallDocumentIsDrawnInTheMiddle)
{
    m_pView->SetCenter(TRUE);
    m_pView->SetScrollSizes(MM_TEXT, CSize(185, 85));
    // Half of the free space on each axis, negated: (385 - 185) / 2 = 100 and (285 - 85) / 2 =
    // 100. The viewport origin is the opposite of this position, which moves the drawing to the
    // middle.
    EXPECT_EQ(m_pView->GetDeviceScrollPosition(), CPoint(-100, -100));

    QPixmap pixmap(10, 10);
    CDC dc(nullptr, new QPainter(&pixmap), nullptr);
    m_pView->OnPrepareDC(&dc);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(100, 100));
    // Printing ignores the centring, and the same device context must have its earlier origin
    // reset.
    dc.m_bPrinting = TRUE;
    m_pView->OnPrepareDC(&dc);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
}

TEST_F(ScrollViewTest, EachScrollCodeMovesOnceAndStaysInRange)
{
    m_pView->SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    const int nLimit = 2000 - 285;
    struct Case {
        UINT nCode;
        UINT nPos;
        int nStart;
        int nExpected;
    };
    // The height of 2000 gives a line of 20 and a page of 200. Line down from 100 reaches 120,
    // page up from 100 stops at 0, and tracking to 5000 stops at the limit of 1715. The thumb's
    // final position and the end of scrolling leave the view where it is.
    const Case cases[] = {
        {SB_LINEDOWN, 0, 100, 120},
        {SB_LINEUP, 0, 100, 80},
        {SB_LINEUP, 0, 10, 0},
        {SB_PAGEDOWN, 0, 100, 300},
        {SB_PAGEUP, 0, 100, 0},
        {SB_THUMBTRACK, 500, 100, 500},
        {SB_THUMBTRACK, 5000, 100, nLimit},
        {SB_THUMBPOSITION, 500, 100, 100},
        {SB_TOP, 0, 100, 0},
        {SB_BOTTOM, 0, 100, nLimit},
        {SB_ENDSCROLL, 0, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.nCode << " from " << c.nStart);
        // Starting afresh keeps one case's result out of the next.
        m_pView->ScrollToDevicePosition(CPoint(0, c.nStart));
        m_pView->OnVScroll(c.nCode, c.nPos, m_pVert);
        EXPECT_EQ(Position(), CPoint(0, c.nExpected));
    }
    // The horizontal bar scrolls the other axis by its own line.
    m_pView->ScrollToDevicePosition(CPoint(100, 100));
    m_pView->OnHScroll(SB_LINEDOWN, 0, m_pHorz);
    EXPECT_EQ(Position(), CPoint(110, 100));
    // Another bar's codes are not the view's.
    m_pView->OnVScroll(SB_LINEDOWN, 0, m_pHorz);
    EXPECT_EQ(Position(), CPoint(110, 100));
}

TEST_F(ScrollViewTest, TheWheelScrollsTwoLinesUnlessCtrlOrShiftIsHeld)
{
    m_pView->SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    m_pView->ScrollToDevicePosition(CPoint(100, 100));
    EXPECT_TRUE(m_pView->OnMouseWheel(0, -120, CPoint()));
    EXPECT_EQ(Position(), CPoint(100, 140));
    // Only the sign of the turn counts: a delta of 1 goes back the full two lines of 20, just as
    // -120 went forward.
    EXPECT_TRUE(m_pView->OnMouseWheel(0, 1, CPoint()));
    EXPECT_EQ(Position(), CPoint(100, 100));
    EXPECT_TRUE(m_pView->OnMouseWheel(MK_HWHEEL, -120, CPoint()));
    EXPECT_EQ(Position(), CPoint(120, 100));
    EXPECT_EQ(m_pView->GetLineSize(), CSize(10, 20));

    EXPECT_FALSE(m_pView->OnMouseWheel(MK_CONTROL, -120, CPoint()));
    EXPECT_FALSE(m_pView->OnMouseWheel(MK_SHIFT, -120, CPoint()));
    EXPECT_EQ(Position(), CPoint(120, 100));
    // Asked for the horizontal axis alone, the distance is cut from 100 to a single line of 10,
    // with nothing vertical.
    EXPECT_EQ(m_pView->GetWheelScrollDistance(CSize(100, 200), TRUE, FALSE), CSize(10, 0));
}

class CPlainFormView : public CFormView {
public:
    CPlainFormView() : CFormView(101) {}
};

TEST(FormView, CreatedWithStyleZeroItIsAVisibleChildOfItsRectangle)
{
    QWidget widget;
    widget.resize(400, 300);
    widget.show();
    CFrameWnd frame;
    frame.m_hWnd = &widget;
    frame.AttachWidget();
    auto* pView = new CPlainFormView;
    // CRect takes edges and QRect takes a size, so the right edge 210 and bottom edge 120 become a
    // width of 200 and a height of 100.
    ASSERT_TRUE(pView->Create(nullptr, nullptr, 0, CRect(10, 20, 210, 120), &frame, AFX_IDW_PANE_FIRST, nullptr));
    EXPECT_TRUE(pView->m_hWnd->isVisible());
    EXPECT_EQ(pView->m_hWnd->geometry(), QRect(10, 20, 200, 100));
    EXPECT_EQ(frame.FindChild(static_cast<int>(AFX_IDW_PANE_FIRST)), pView);
    EXPECT_EQ(pView->GetTemplateId(), 101u);
    pView->DestroyWindow();
    delete pView;
    frame.Detach();
}

} // namespace
} // namespace tv
