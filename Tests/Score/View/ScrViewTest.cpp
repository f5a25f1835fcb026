/*
 * Checks how CScrView derives a scroll range from content size, client size and ruler margins, and
 * how scroll codes, the wheel, resizing and printing act on the position. One fixture puts the
 * view in a splitter pane, where it has bars of its own; another puts it in a child frame, whose
 * bars it uses; a third sets two panes side by side under one splitter. The scrolling tests call
 * SetScrollSizes first, since step, range and limits come from it, then scroll and read the
 * position back in pixels. The last case uses a view without a window.
 */
#include "Score/View/ScrView.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/PrintInfo.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/ScrollArea.h"
#include "Mac/MacMFC/SplitterWnd.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "ViewTestSupport.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace tv {
namespace {

// A view with 20-pixel rulers that counts its zoom hooks.
class RulerView : public CScrView {
public:
    RulerView()
    {
        m_nLeftMargin = 20;
        m_nTopMargin = 20;
    }
    void OnZoomIn(UINT, short zDelta, CPoint) override { zooms.push_back(zDelta); }
    // The offset of -1000 keeps the two hooks apart in one list: a zoom-in by 120 is stored as
    // 120, a zoom-out by -120 as -1000 + 120 = -880.
    void OnZoomOut(UINT, short zDelta, CPoint) override { zooms.push_back(-1000 - zDelta); }

    std::vector<int> zooms;
};

class ScrViewTest : public viewtest::SplitterPaneTest<RulerView> {
protected:
    // Reads the bar's own position, which counts steps, while the view's GetScrollPos answers in
    // pixels: with a step of 3, pixel 300 is 100 here.
    int HorzBar() const { return pView->GetScrollBarCtrl(SB_HORZ)->GetScrollPos(); }
};

TEST_F(ScrViewTest, ContentLargerThanTheClientAreaLessTheMarginsScrollsByTheDifference)
{
    pView->SetScrollSizes(CSize(1000, 800), CSize(36, 36));

    EXPECT_EQ(pView->GetPageSize(), CSize(580, 480));
    // The page is the 600 by 500 client less the 20-pixel rulers, so the maximum is 1000 - 580 =
    // 420 across and 800 - 480 = 320 down.
    EXPECT_EQ(pView->GetScrollMaximum(), CSize(420, 320));
    EXPECT_EQ(pView->GetScrollStep(SB_HORZ), 1);
    EXPECT_EQ(pView->GetScrollStep(SB_VERT), 1);
    int nMin = -1, nMax = -1;
    pView->GetScrollRange(SB_HORZ, &nMin, &nMax);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 420);
    EXPECT_EQ(pView->GetScrollLimit(SB_VERT), 320);
    EXPECT_TRUE(pView->GetScrollBarCtrl(SB_HORZ)->IsWindowEnabled());
}

TEST_F(ScrViewTest, ALargeMaximumIsScaledDownSoThatTheRangeFitsABar)
{
    // The step is the smallest whole number that brings the maximum down to 32760 units or fewer,
    // and the range is the maximum divided by it, rounded down: 32761 takes step 2 and gives
    // 16380, 100000 takes step 4 and gives 25000.
    const struct {
        int nMaximum;
        int nStep;
        int nRange;
    } cases[] = {{32760, 1, 32760}, {32761, 2, 16380}, {100000, 4, 25000}};
    for (const auto& c : cases) {
        pView->SetScrollSizes(CSize(c.nMaximum + 580, 1000), CSize(36, 36));
        EXPECT_EQ(pView->GetScrollStep(SB_HORZ), c.nStep) << c.nMaximum;
        EXPECT_EQ(pView->GetRangeInSteps().cx, c.nRange) << c.nMaximum;
        int nMax = 0;
        pView->GetScrollBarCtrl(SB_HORZ)->GetScrollRange(nullptr, &nMax);
        EXPECT_EQ(nMax, c.nRange) << c.nMaximum;
        // The limit is range times step, so it can fall short of the maximum: for 32761 it is
        // 16380 * 2 = 32760.
        EXPECT_EQ(pView->GetScrollLimit(SB_HORZ), c.nRange * c.nStep) << c.nMaximum;
    }
}

TEST_F(ScrViewTest, ContentThatFitsDisablesTheBarAtPositionZero)
{
    pView->SetScrollSizes(CSize(1000, 800), CSize(36, 36));
    pView->ScrollToPosition(CPoint(100, 100));
    // Only the width now fits the 580-pixel page, so x falls back to 0 while y keeps its 100.
    pView->SetScrollSizes(CSize(500, 800), CSize(36, 36));

    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 100));
    EXPECT_FALSE(pView->GetScrollBarCtrl(SB_HORZ)->IsWindowEnabled());
    EXPECT_EQ(pView->GetScrollLimit(SB_HORZ), 0);
}

TEST_F(ScrViewTest, ThumbTrackingTakesBarUnitsTimesTheStep)
{
    // A maximum of 70000 pixels gives a step of 3.
    pView->SetScrollSizes(CSize(70580, 800), CSize(36, 36));
    ASSERT_EQ(pView->GetScrollStep(SB_HORZ), 3);

    pView->OnHScroll(SB_THUMBTRACK, 100, nullptr);
    EXPECT_EQ(pView->GetScrollPosition().x, 300);
    EXPECT_EQ(HorzBar(), 100);

    // Unlike OnHScroll, this call takes pixels and rounds them down to a whole step: 301 / 3 is
    // 100 units, which is pixel 300 again.
    pView->ScrollHorizontal(SB_THUMBTRACK, 301);
    EXPECT_EQ(pView->GetScrollPosition().x, 300);
    EXPECT_EQ(pView->GetScrollPos(SB_HORZ), 300);
}

TEST_F(ScrViewTest, ScrollCodesMoveByLinesPagesAndToTheEndsAndOnlyThumbTrackingTakesAPosition)
{
    // A line is 30 pixels down and the position runs from 0 to 320. One line from 100 is 70 or
    // 130, one line up from 20 stops at 0, and a page of 480 overshoots the range in either
    // direction.
    pView->SetScrollSizes(CSize(1000, 800), CSize(36, 30));
    const struct {
        int nStartY;
        UINT nCode;
        UINT nPos;
        int nExpectedY;
    } cases[] = {
        {100, SB_LINEUP, 0, 70},        {100, SB_LINEDOWN, 0, 130},   {20, SB_LINEUP, 0, 0},
        {100, SB_PAGEUP, 0, 0},         {100, SB_PAGEDOWN, 0, 320},   {100, SB_TOP, 0, 0},
        {100, SB_BOTTOM, 0, 320},       {100, SB_THUMBTRACK, 50, 50}, {100, SB_THUMBTRACK, 900, 320},
        {100, SB_THUMBPOSITION, 50, 100}, {100, SB_ENDSCROLL, 50, 100},
    };
    for (const auto& c : cases) {
        pView->ScrollToPosition(CPoint(40, c.nStartY));
        // Tracking to 900 is cut to the limit of 320, whereas SB_THUMBPOSITION and SB_ENDSCROLL
        // carry a 50 and leave the position at 100.
        pView->OnVScroll(c.nCode, c.nPos, nullptr);
        EXPECT_EQ(pView->GetScrollPosition(), CPoint(40, c.nExpectedY)) << "code " << c.nCode;
    }
}

TEST_F(ScrViewTest, ScrollByWithoutDoScrollAnswersTrueAndMovesNothing)
{
    pView->SetScrollSizes(CSize(1000, 800), CSize(36, 36));
    EXPECT_TRUE(pView->OnScrollBy(CSize(50, 50), FALSE));
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 0));
    // Even a distance of zero answers TRUE, so the result does not tell a caller whether the view
    // moved.
    EXPECT_TRUE(pView->OnScrollBy(CSize(0, 0), TRUE));
}

TEST_F(ScrViewTest, TheViewportOriginIsTheNegativeScrollPositionPlusTheMarginsExceptWhenPrinting)
{
    pView->SetScrollSizes(CSize(1000, 800), CSize(36, 36));
    pView->ScrollToPosition(CPoint(100, 70));
    CDC screen;
    pView->OnPrepareDC(&screen, nullptr);
    EXPECT_EQ(screen.GetViewportOrg(), CPoint(-80, -50));

    CDC printer;
    // Must be set before OnPrepareDC, which then leaves the origin at (0, 0) although the view is
    // scrolled to (100, 70).
    printer.m_bPrinting = TRUE;
    pView->OnPrepareDC(&printer, nullptr);
    EXPECT_EQ(printer.GetViewportOrg(), CPoint(0, 0));
    // The view's print continuation follows: without a known last page
    // the run ends after page 1.
    CPrintInfo info;
    info.m_nCurPage = 2;
    pView->OnPrepareDC(&printer, &info);
    EXPECT_FALSE(info.m_bContinuePrinting);
}

TEST_F(ScrViewTest, TheWheelScrollsOneLineWhateverTheDeltaAndWithCtrlCallsTheZoomHooks)
{
    // Only the sign of the delta counts: -960 moves one line of 30 pixels, just as -120 does. With
    // MK_HWHEEL a positive delta moves back by 36 to 64 and a zero delta counts as forward, giving
    // 136. Ctrl together with MK_HWHEEL neither scrolls nor zooms.
    pView->SetScrollSizes(CSize(1000, 800), CSize(36, 30));
    const struct {
        UINT nFlags;
        short zDelta;
        CPoint ptExpected;
        std::vector<int> zooms;
    } cases[] = {
        {0, -120, CPoint(100, 130), {}},
        {0, -960, CPoint(100, 130), {}},
        {0, 240, CPoint(100, 70), {}},
        {MK_HWHEEL, 120, CPoint(64, 100), {}},
        {MK_HWHEEL, 0, CPoint(136, 100), {}},
        {MK_CONTROL, 120, CPoint(100, 100), {120}},
        {MK_CONTROL, -120, CPoint(100, 100), {-880}},
        {MK_CONTROL | MK_HWHEEL, 120, CPoint(100, 100), {}},
    };
    for (const auto& c : cases) {
        pView->ScrollToPosition(CPoint(100, 100));
        pView->zooms.clear();
        pView->OnMouseWheel(c.nFlags, c.zDelta, CPoint(5, 5));
        EXPECT_EQ(pView->GetScrollPosition(), c.ptExpected) << c.nFlags << " " << c.zDelta;
        EXPECT_EQ(pView->zooms, c.zooms) << c.nFlags << " " << c.zDelta;
    }
}

TEST_F(ScrViewTest, AWheelTurnOnTheViewportScrollsOneLineAndNothingElse)
{
    pView->SetScrollSizes(CSize(1000, 800), CSize(36, 30));
    QWidget* pViewport = qobject_cast<QAbstractScrollArea*>(pView->m_hWnd)->viewport();
    // The event travels through Qt instead of a direct call. An angle delta of -360 is three
    // notches of 120, yet the position must end at one line, 30, which also rules out a second
    // scroll by the scroll area itself.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pViewport, &wheel);
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 30));
}

TEST_F(ScrViewTest, AResizeKeepsThePositionRoundedToTheNewStepOrClampsIt)
{
    pView->SetScrollSizes(CSize(100580, 800), CSize(36, 36));
    ASSERT_EQ(pView->GetScrollStep(SB_HORZ), 4);
    pView->ScrollToPosition(CPoint(50001, 200));
    ASSERT_EQ(pView->GetScrollPosition(), CPoint(50000, 200));

    // A client 400 pixels narrower: a maximum of 100400, step 4 still; the
    // client grows in height, so the vertical limit falls below 200.
    viewtest::SizeClientArea(*pView, 200, 700);
    // The page is now 180 by 680, so the maximum becomes 100580 - 180 = 100400 across and 800 -
    // 680 = 120 down, which cuts y from 200 to 120.
    pView->OnSize(0, 200, 700);
    EXPECT_EQ(pView->GetScrollMaximum(), CSize(100400, 120));
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(50000, 120));

    // A maximum of 65540 gives step 3: 50000 rounds down to 49998.
    pView->SetScrollSizes(CSize(65720, 800), CSize(36, 36));
    EXPECT_EQ(pView->GetScrollStep(SB_HORZ), 3);
    EXPECT_EQ(pView->GetScrollPosition().x, 49998);
}

TEST_F(ScrViewTest, CreationTagsTheAreaAndGivesItTheOwnBarsInASplitter)
{
    auto* pArea = static_cast<TVQtScrollArea*>(qobject_cast<QAbstractScrollArea*>(pView->m_hWnd));
    ASSERT_NE(pArea, nullptr);
    EXPECT_EQ(pArea->GetOwner(), pView.get());
    EXPECT_EQ(pArea->parentWidget(), pSplitter.get());
    EXPECT_EQ(CWnd::FromHandle(pArea), pView.get());
    EXPECT_EQ(GetDlgCtrlID(pArea), 0xE900);
    EXPECT_EQ(pArea->property("WPID").value<ControlID>().nKind, CONTROL_KIND_VIEW);

    CScrollBar* pHorz = pView->GetScrollBarCtrl(SB_HORZ);
    CScrollBar* pVert = pView->GetScrollBarCtrl(SB_VERT);
    ASSERT_NE(pHorz, nullptr);
    ASSERT_NE(pVert, nullptr);
    // In a splitter the bars are child windows of the view, and the Qt scroll area below must use
    // the very same widgets, or the two would show different positions.
    EXPECT_EQ(pView->FindChild(AFX_IDW_HSCROLL_FIRST), pHorz);
    EXPECT_EQ(pView->FindChild(AFX_IDW_VSCROLL_FIRST), pVert);
    EXPECT_EQ(pArea->horizontalScrollBar(), pHorz->m_hWnd);
    EXPECT_EQ(pArea->verticalScrollBar(), pVert->m_hWnd);
    EXPECT_EQ(qobject_cast<QScrollBar*>(pVert->m_hWnd)->orientation(), Qt::Vertical);
    EXPECT_EQ(pHorz->GetOwner(), &parent);
}

TEST_F(ScrViewTest, ShowScrollBarSetsTheAreasPolicyAndTheMouseMoveIsRemembered)
{
    auto* pArea = qobject_cast<QAbstractScrollArea*>(pView->m_hWnd);
    pView->ShowScrollBar(SB_VERT, FALSE);
    EXPECT_EQ(pArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(pArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    pView->ShowScrollBar(SB_VERT, TRUE);
    EXPECT_EQ(pArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    pView->OnMouseMove(0, CPoint(12, 34));
    EXPECT_EQ(pView->GetLastMousePoint(), CPoint(12, 34));
}

// A document frame in a sub-window whose inner widget has a layout, as a
// child frame's has.
class FrameTest : public testing::Test {
protected:
    FrameTest()
    {
        auto* pInner = new QWidget();
        auto* pLayout = new QHBoxLayout(pInner);
        pLayout->setContentsMargins(0, 0, 0, 0);
        subWindow.setWidget(pInner);
        frame.m_hWnd = &subWindow;
    }
    // The frame only borrows the sub-window, so its handle is cleared before the frame's own
    // destructor runs.
    ~FrameTest() override { frame.m_hWnd = nullptr; }

    QMdiSubWindow subWindow;
    CFrameWnd frame;
};

TEST_F(FrameTest, AViewOfAChildFrameFillsItsSubWindowAndScrollsWithTheFramesBars)
{
    auto pView = std::make_unique<CScrView>();
    pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 500), &frame, 0xE900, nullptr);
    QWidget* pInner = subWindow.widget();
    EXPECT_EQ(pView->m_hWnd->parentWidget(), pInner);
    EXPECT_GE(pInner->layout()->indexOf(pView->m_hWnd), 0);
    EXPECT_EQ(pView->FindChild(AFX_IDW_HSCROLL_FIRST), nullptr);

    CScrollBar* pHorz = frame.GetHorzScrollBar();
    CScrollBar* pVert = frame.GetVertScrollBar();
    ASSERT_NE(pHorz, nullptr);
    ASSERT_NE(pVert, nullptr);
    EXPECT_EQ(pView->GetScrollBarCtrl(SB_HORZ), pHorz);
    EXPECT_EQ(pView->GetScrollBarCtrl(SB_VERT), pVert);
    // The frame lends its bars but the view owns them, so that their actions reach the view.
    EXPECT_EQ(pHorz->GetOwner(), pView.get());
    auto* pArea = qobject_cast<QAbstractScrollArea*>(pView->m_hWnd);
    EXPECT_EQ(pArea->verticalScrollBar(), pVert->m_hWnd);

    pView->m_hWnd->resize(600, 500);
    pView->SetScrollSizes(CSize(2000, 2000), CSize(36, 30));
    Q_EMIT pVert->scrollActionTriggered(SB_LINEDOWN, 0, pVert);
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 30));
    pView.reset();
}

// Two panes side by side in a splitter window of a document frame.
class SplitterPanesTest : public FrameTest {
protected:
    class Splitter : public CSplitterWnd {
    public:
        void SetScrollStyle(DWORD) override {}
    };

    SplitterPanesTest()
    {
        splitter.CreateStatic(&frame, 1, 2);
        for (int col = 0; col < 2; ++col)
            splitter.CreateView(0, col, RUNTIME_CLASS(CScrView), CSize(100, 100), nullptr);
    }
    // The panes go while the frame still has its window: this body runs before the members and the
    // base fixture are destroyed.
    ~SplitterPanesTest() override { splitter.DestroyPanes(); }
    CScrView* Pane(int col) const { return static_cast<CScrView*>(splitter.GetPane(0, col)); }

    Splitter splitter;
};

TEST_F(SplitterPanesTest, APanesOwnVerticalBarScrollsEveryPaneOfItsRowThroughTheSplitter)
{
    for (int col = 0; col < 2; ++col) {
        ASSERT_NE(Pane(col), nullptr);
        ASSERT_NE(Pane(col)->GetScrollBarCtrl(SB_VERT), nullptr);
        EXPECT_EQ(Pane(col)->GetScrollBarCtrl(SB_VERT)->GetOwner(), &splitter);
        Pane(col)->SetScrollSizes(CSize(2000, 2000), CSize(36, 30));
    }
    CScrollBar* pBar = Pane(1)->GetScrollBarCtrl(SB_VERT);
    // The action comes from pane 1's bar, but its owner is the splitter, which passes it to the
    // whole row. Pane 1 at 30 and not 60 shows that it is moved once.
    Q_EMIT pBar->scrollActionTriggered(SB_LINEDOWN, 0, pBar);

    EXPECT_EQ(Pane(0)->GetScrollPosition(), CPoint(0, 30));
    EXPECT_EQ(Pane(1)->GetScrollPosition(), CPoint(0, 30));
}

TEST(ScrView, WithoutBarsPositionsReadZeroAndScrollingDoesNothing)
{
    CScrView view;
    // Without a window the page counts as zero, so the maximum is the whole content, while
    // positions and limits read 0 for want of bars.
    view.SetScrollSizes(CSize(1000, 800), CSize(10, 10));
    EXPECT_EQ(view.GetScrollPos(SB_HORZ), 0);
    EXPECT_EQ(view.GetScrollLimit(SB_VERT), 0);
    // The low byte holds the horizontal code and the high byte the vertical one, so both
    // directions are asked to go to their end.
    EXPECT_TRUE(view.OnScroll(SB_BOTTOM | SB_BOTTOM << 8, 0, TRUE));
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 0));
    EXPECT_EQ(view.GetScrollMaximum(), CSize(1000, 800));
}

} // namespace
} // namespace tv
