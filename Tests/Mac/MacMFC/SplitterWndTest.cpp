/*
 * Checks a splitter window: creating and deleting panes, split positions, hit testing, tracking,
 * and passing scrolls on to its panes. The fixture supplies a frame on an MDI sub-window, a
 * context naming the view class, and a splitter subclass that opens up protected sizes. Tests
 * either call Create, which fills two rows with views from the context, or CreateStatic, after
 * which the panes are made one by one with CreateView. Geometry tests set pane sizes by hand
 * instead of running a layout, so their numbers can be worked out on paper. Panes must go before
 * the splitter, and the splitter before its frame is detached.
 */
#include "Mac/MacMFC/SplitterWnd.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/ScrollView.h"
#include "Mac/MacMFC/SplitterHelpers.h"
#include "../../ScopedEnv.h"

#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {

// A pane view with a widget of its own that records its scroll calls.
class CSplitterPaneView : public CView {
    DECLARE_DYNCREATE(CSplitterPaneView)
public:
    struct Scroll {
        CSplitterPaneView* pView;
        UINT nCode;
        UINT nPos;
    };

    // The widget has to exist and be attached before the base class runs its own creation. The
    // view is marked as its owner.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override
    {
        m_hWnd = new QWidget();
        m_bOwnsWidget = true;
        AttachWidget();
        return CView::OnCreate(lpCreateStruct);
    }
    void OnInitialUpdate() override { ++m_nInitialUpdates; }
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd*) override { s_scrolls.push_back({this, nSBCode, nPos}); }

    int m_nInitialUpdates = 0;
    // Shared by the panes, so that the order of calls across panes can be checked; the fixture
    // clears it before a test.
    static std::vector<Scroll> s_scrolls;
};

IMPLEMENT_DYNCREATE(CSplitterPaneView, CView)
std::vector<CSplitterPaneView::Scroll> CSplitterPaneView::s_scrolls;

// A scroll view pane, scrolled through the splitter's bars.
class CSplitterScrollPane : public CScrollView {
    DECLARE_DYNCREATE(CSplitterScrollPane)
public:
    void OnDraw(CDC*) override {}
};

IMPLEMENT_DYNCREATE(CSplitterScrollPane, CScrollView)

namespace {

// The score and MIDI splitters keep the scroll-bar flags of the style and
// lay the panes out; tests set the current sizes as such a layout would.
class CTestSplitter : public CSplitterWnd {
public:
    void SetScrollStyle(DWORD dwStyle) override
    {
        m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
        m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
    }
    // Writes only as many records as sizes are given and leaves the rest alone. Nothing is checked
    // against the splitter's maximum, so the lists must not be longer than its records.
    void SetCurrentSizes(const std::vector<int>& rows, const std::vector<int>& cols)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            m_pRowInfo[i].nCurSize = rows[i];
        for (size_t i = 0; i < cols.size(); ++i)
            m_pColInfo[i].nCurSize = cols[i];
    }
    int IdealWidth(int col) const { return m_pColInfo[static_cast<size_t>(col)].nIdealSize; }
    int IdealHeight(int row) const { return m_pRowInfo[static_cast<size_t>(row)].nIdealSize; }
    // A stale hit code may outlast a drag, so it counts only while tracking is on.
    int TrackedCode() const { return m_bTracking ? m_htTrack : noHit; }
};

// A document frame in a sub-window whose inner widget has a layout, as a
// child frame's has.
class SplitterTest : public ::testing::Test {
protected:
    // Create insists on a frame whose widget is an MDI sub-window, and it places the splitter
    // inside the inner widget, hence this nesting. The context names the class from which Create
    // makes its panes.
    void SetUp() override
    {
        CSplitterPaneView::s_scrolls.clear();
        auto* pInner = new QWidget();
        auto* pLayout = new QHBoxLayout(pInner);
        pLayout->setContentsMargins(0, 0, 0, 0);
        m_subWindow.setWidget(pInner);
        m_frame.m_hWnd = &m_subWindow;
        m_frame.AttachWidget();
        m_context.m_pNewViewClass = RUNTIME_CLASS(CSplitterPaneView);
    }
    // Works from the inside out: the panes, then the splitter that holds them, then the frame,
    // which gives up the sub-window it borrowed from the fixture.
    void TearDown() override
    {
        m_splitter.DestroyPanes();
        m_splitter.DestroyWindow();
        m_frame.Detach();
    }
    // A static splitter with a view in every pane.
    void MakeStaticPanes(int nRows, int nCols)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(m_splitter.CreateStatic(&m_frame, nRows, nCols));
        for (int row = 0; row < nRows; ++row) {
            for (int col = 0; col < nCols; ++col)
                ASSERT_TRUE(
                    m_splitter.CreateView(row, col, RUNTIME_CLASS(CSplitterPaneView), SIZE{50, 50}, &m_context));
        }
    }
    // A shared bar of the splitter: AFX_IDW_HSCROLL_FIRST + column or
    // AFX_IDW_VSCROLL_FIRST + row, with a range to scroll in.
    std::unique_ptr<CScrollBar> MakeBar(UINT nID)
    {
        auto pBar = std::make_unique<CScrollBar>();
        // Vertical bar ids lie above the horizontal ones, so one comparison tells the direction.
        const DWORD dwStyle = WS_CHILD | WS_VISIBLE | (nID >= AFX_IDW_VSCROLL_FIRST ? SBS_VERT : 0);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(pBar->Create(dwStyle, CRect(0, 0, 1, 1), &m_splitter, nID));
        pBar->SetScrollRange(0, 1000);
        return pBar;
    }
    // The splitter at a known size, without a layout run.
    void Resize(int cx, int cy) { m_splitter.GetSplitter()->resize(cx, cy); }
    // Gives null both for a place without a pane and for a pane of another class.
    CSplitterPaneView* Pane(int row, int col) { return dynamic_cast<CSplitterPaneView*>(m_splitter.GetPane(row, col)); }

    QMdiSubWindow m_subWindow;
    CFrameWnd m_frame;
    CCreateContext m_context;
    CTestSplitter m_splitter;
};

TEST_F(SplitterTest, CreateMakesTwoRowsOfOneColumnWithTheFirstEmpty)
{
    // This test counts the notices printed to stderr, so they must not be silenced as in the next
    // test. Capturing starts before Create because that call prints them.
    ScopedEnv notice("TV_NOT_IMPLEMENTED", nullptr);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m_splitter.Create(&m_frame, 2, 2, SIZE{100, 50}, &m_context));
    const std::string strErr = testing::internal::GetCapturedStderr();

    EXPECT_EQ(m_splitter.GetRowCount(), 2);
    EXPECT_EQ(m_splitter.GetColumnCount(), 1);
    EXPECT_EQ(m_frame.GetDlgItem(0xE900), &m_splitter) << "the frame's child under the id";
    EXPECT_EQ(m_splitter.GetSplitter()->parentWidget(), m_subWindow.widget());
    EXPECT_EQ(m_splitter.GetSplitter()->orientation(), Qt::Vertical);
    ASSERT_NE(Pane(0, 0), nullptr);
    ASSERT_NE(Pane(1, 0), nullptr);
    EXPECT_EQ(m_splitter.GetPane(0, 1), nullptr);
    EXPECT_EQ(m_splitter.GetSplitter()->count(), 2);
    EXPECT_EQ(m_splitter.GetFirstPaneSize(), 0);
    EXPECT_EQ(m_splitter.IdealWidth(0), 100);
    EXPECT_EQ(m_splitter.IdealHeight(0), 50);
    int cyCur = 0;
    int cyMin = 0;
    // Without a layout run the current height is still -1, while the minimum already comes from
    // the size given to Create.
    m_splitter.GetRowInfo(1, cyCur, cyMin);
    EXPECT_EQ(cyCur, -1);
    EXPECT_EQ(cyMin, 50);
    EXPECT_EQ(Pane(0, 0)->m_nInitialUpdates, 0) << "a context leaves the first update to its template";

    size_t nNotices = 0;
    for (size_t at = strErr.find("NOT_IMPLEMENTED_WARN: HIView API at "); at != std::string::npos;
         at = strErr.find("NOT_IMPLEMENTED_WARN: HIView API at ", at + 1))
        ++nNotices;
    EXPECT_EQ(nNotices, 2u) << strErr;
}

TEST_F(SplitterTest, ViewsWithoutContextGetTheirFirstUpdateAndTheNoticeCanBeSilenced)
{
    ScopedEnv notice("TV_NOT_IMPLEMENTED", "ignore");
    ASSERT_TRUE(m_splitter.CreateStatic(&m_frame, 1, 2));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m_splitter.CreateView(0, 1, RUNTIME_CLASS(CSplitterPaneView), SIZE{80, 60}, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Pane(0, 1)->m_nInitialUpdates, 1);
    // isVisibleTo asks whether the pane would show if the splitter did; the sub-window is never
    // shown here, so isVisible would be no use.
    EXPECT_TRUE(Pane(0, 1)->m_hWnd->isVisibleTo(m_splitter.GetSplitter()));
    EXPECT_FALSE(m_splitter.CreateView(1, 0, RUNTIME_CLASS(CSplitterPaneView), SIZE{80, 60}, nullptr))
        << "row 1 is beyond the splitter";
}

TEST_F(SplitterTest, CreateFailsWithoutASubWindowOrAView)
{
    CFrameWnd plain;
    QWidget window;
    plain.m_hWnd = &window;
    EXPECT_FALSE(m_splitter.Create(&plain, 2, 1, SIZE{10, 10}, &m_context));
    // The window belongs to this test, so the frame lets go of it before either is destroyed.
    plain.m_hWnd = nullptr;

    CCreateContext noView;
    EXPECT_FALSE(m_splitter.Create(&m_frame, 2, 1, SIZE{10, 10}, &noView));
    EXPECT_EQ(m_splitter.m_hWnd, nullptr) << "the half-made splitter is destroyed";
    EXPECT_FALSE(m_splitter.Create(&m_frame, 1, 1, SIZE{10, 10}, &m_context)) << "no record for the second row";
}

TEST_F(SplitterTest, SplitPositionIsAShareOfTheHeightUpTo95Percent)
{
    ASSERT_TRUE(m_splitter.Create(&m_frame, 2, 1, SIZE{10, 10}, &m_context));
    Resize(200, 400);
    // With a height of 400, position 300 is a share of 0.75 and 380 is exactly 0.95; 400 and 1000
    // are held at 0.95. The tolerance of 0.02 leaves room for the handle and for rounding.
    const struct {
        int nPosition;
        float fShare;
    } kCases[] = {{300, 0.75f}, {100, 0.25f}, {380, 0.95f}, {400, 0.95f}, {1000, 0.95f}};
    for (const auto& split : kCases) {
        SCOPED_TRACE(split.nPosition);
        EXPECT_TRUE(m_splitter.SplitRow(split.nPosition));
        EXPECT_NEAR(GetSplitRatio(m_splitter.GetSplitter()), split.fShare, 0.02);
        EXPECT_EQ(m_splitter.GetFirstPaneSize(), m_splitter.GetSplitter()->sizes().value(0));
    }
    m_splitter.SplitRow(300);
    EXPECT_GT(m_splitter.GetFirstPaneSize(), 250);
    m_splitter.ResetSplit();
    EXPECT_EQ(m_splitter.GetFirstPaneSize(), 0);
}

TEST_F(SplitterTest, HitTestFindsBarsAndCrossingsFromTheCurrentSizes)
{
    ASSERT_TRUE(m_splitter.CreateStatic(&m_frame, 3, 4));
    Resize(700, 400);
    // Inside the 2-pixel border, each bar follows its pane and is 7 wide.
    m_splitter.SetCurrentSizes({100, 100, 100}, {150, 150, 150, 150});
    // Rows: the first bar covers y 102 to 108, the second 209 to 215. Columns: the bars start at x
    // 152, 309 and 466. Row bars count from 101 and column bars from 201. A crossing is 301 plus
    // 15 for each row bar above it plus 1 for each column bar to its left, so the second row bar
    // and third column bar give 301 + 15 + 2 = 318.
    const struct {
        CPoint pt;
        int nCode;
    } kCases[] = {
        {CPoint(50, 50), 0},     {CPoint(50, 102), 101},  {CPoint(50, 108), 101}, {CPoint(50, 109), 0},
        {CPoint(50, 212), 102},  {CPoint(155, 50), 201},  {CPoint(312, 50), 202}, {CPoint(155, 105), 301},
        {CPoint(470, 212), 318}, {CPoint(690, 390), 0},
    };
    for (const auto& hit : kCases)
        EXPECT_EQ(m_splitter.HitTest(hit.pt), hit.nCode) << hit.pt.x << "," << hit.pt.y;

    // A press reaches the splitter's map and starts tracking what it hit.
    m_splitter.WindowProc(0x0201, 0, (212 << 16) | 470);
    // The message carries y in the high word and x in the low word, so the press lands on the
    // crossing at (470, 212).
    EXPECT_EQ(m_splitter.TrackedCode(), 318);
}

TEST_F(SplitterTest, TheRowSplitBoxAndKeyboardSplitFollowTheLimits)
{
    ASSERT_TRUE(m_splitter.Create(&m_frame, 3, 1, SIZE{10, 10}, &m_context, WS_CHILD | WS_VSCROLL));
    Resize(300, 300);
    // Two of three possible rows exist and the style asks for a vertical scroll bar, so the top
    // edge offers a split box. The keyboard split starts by tracking the first row bar, code 101.
    m_splitter.SetCurrentSizes({0, 290}, {296});
    EXPECT_EQ(m_splitter.HitTest(CPoint(100, 3)), 1) << "fewer rows than the maximum";
    EXPECT_TRUE(m_splitter.DoKeyboardSplit());
    EXPECT_EQ(m_splitter.TrackedCode(), 101);

    CTestSplitter single;
    // Its own id keeps this second splitter apart from others under the same frame. With one row
    // and one column as the maximum there is nothing to split.
    ASSERT_TRUE(single.CreateStatic(&m_frame, 1, 1, WS_CHILD, 0xE901));
    EXPECT_FALSE(single.DoKeyboardSplit()) << "nothing may split";
    single.DestroyWindow();
}

TEST_F(SplitterTest, SplitColumnAddsAViewInEveryRowWhenBothPartsFit)
{
    CTestSplitter scrolled;
    ASSERT_TRUE(scrolled.Create(&m_frame, 2, 2, SIZE{20, 20}, &m_context, WS_CHILD | WS_HSCROLL, 0xE901));
    scrolled.SetCurrentSizes({0, 200}, {300});
    EXPECT_FALSE(scrolled.SplitColumn(100)) << "no scroll bar can be made for the new column";
    // A failed split must leave the column count as it was.
    EXPECT_EQ(scrolled.GetColumnCount(), 1);
    scrolled.DestroyPanes();
    scrolled.DestroyWindow();

    ASSERT_TRUE(m_splitter.Create(&m_frame, 2, 2, SIZE{20, 20}, &m_context, WS_CHILD | WS_VISIBLE));
    m_splitter.SetCurrentSizes({0, 200}, {300});
    // The 2-pixel border comes off the position: 15 leaves 13 for the first part, under the
    // minimum of 20. At 290 the first part gets 288 and the 7-pixel bar leaves 300 - 288 - 7 = 5
    // for the rest.
    EXPECT_FALSE(m_splitter.SplitColumn(15)) << "the part before is below the minimum";
    EXPECT_FALSE(m_splitter.SplitColumn(290)) << "the rest is below the minimum";
    ASSERT_TRUE(m_splitter.SplitColumn(100));
    EXPECT_EQ(m_splitter.GetColumnCount(), 2);
    EXPECT_NE(Pane(0, 1), nullptr);
    EXPECT_NE(Pane(1, 1), nullptr);
    // 100 less the border of 2 is 98, and 300 - 98 - 7 for the bar is 195.
    EXPECT_EQ(m_splitter.IdealWidth(0), 98);
    EXPECT_EQ(m_splitter.IdealWidth(1), 195);
    EXPECT_FALSE(m_splitter.SplitColumn(100)) << "at the maximum";
}

TEST_F(SplitterTest, DeleteRowGivesThePanesBelowTheIdsOfTheRowAbove)
{
    MakeStaticPanes(3, 1);
    CSplitterPaneView* pSecond = Pane(1, 0);
    CSplitterPaneView* pThird = Pane(2, 0);

    // A pane's id is 0xE900 plus 16 per row plus its column, and GetPane finds panes by place.
    // Deleting row 0 therefore moves the second view from 0xE910 to 0xE900 and the third from
    // 0xE920 to 0xE910, without making new views.
    m_splitter.DeleteRow(0);
    EXPECT_EQ(m_splitter.GetRowCount(), 2);
    EXPECT_EQ(m_splitter.GetPane(0, 0), pSecond);
    EXPECT_EQ(m_splitter.GetPane(1, 0), pThird);
    EXPECT_EQ(m_splitter.GetPane(2, 0), nullptr);
    EXPECT_EQ(pSecond->GetDlgCtrlID(), 0xE900);
    EXPECT_EQ(pThird->GetDlgCtrlID(), 0xE910);

    m_splitter.DeleteRow(1);
    m_splitter.DeleteRow(0);
    EXPECT_EQ(m_splitter.GetRowCount(), 1) << "the last row stays";
    EXPECT_EQ(m_splitter.GetPane(0, 0), pSecond);
}

TEST_F(SplitterTest, DeleteColumnGivesThePanesToTheRightTheIdsOfTheColumnBefore)
{
    MakeStaticPanes(2, 3);
    CSplitterPaneView* pTopRight = Pane(0, 2);
    CSplitterPaneView* pBottomRight = Pane(1, 2);
    CSplitterPaneView* pTopLeft = Pane(0, 0);
    // The lower right view goes from 0xE912 to 0xE911; the left column keeps its places.
    m_splitter.DeleteColumn(1);
    EXPECT_EQ(m_splitter.GetColumnCount(), 2);
    EXPECT_EQ(m_splitter.GetPane(0, 0), pTopLeft);
    EXPECT_EQ(m_splitter.GetPane(0, 1), pTopRight);
    EXPECT_EQ(m_splitter.GetPane(1, 1), pBottomRight);
    EXPECT_EQ(m_splitter.GetPane(0, 2), nullptr);
    EXPECT_EQ(pBottomRight->GetDlgCtrlID(), 0xE911);
}

TEST_F(SplitterTest, TrackingALineBelowItsMinimumRemovesItOnlyFromADynamicSplitter)
{
    ASSERT_TRUE(m_splitter.Create(&m_frame, 2, 1, SIZE{10, 30}, &m_context, WS_CHILD | SPLS_DYNAMIC_SPLIT));
    // 5 is below the minimum of 30, so the row's ideal height drops to 0, and the dynamic style
    // then lets the row itself be deleted.
    m_splitter.TrackRowSize(5, 0);
    EXPECT_EQ(m_splitter.IdealHeight(0), 0);
    EXPECT_EQ(m_splitter.GetRowCount(), 1);

    CTestSplitter fixed;
    ASSERT_TRUE(fixed.CreateStatic(&m_frame, 2, 1, WS_CHILD, 0xE901));
    // Gives the static splitter the same minimum of 30. The row collapses to 0 in the same way but
    // remains in the count.
    fixed.SetRowInfo(0, 100, 30);
    fixed.TrackRowSize(5, 0);
    EXPECT_EQ(fixed.IdealHeight(0), 0);
    EXPECT_EQ(fixed.GetRowCount(), 2);
    fixed.DestroyWindow();
}

TEST_F(SplitterTest, AVerticalBarScrollsEveryPaneOfItsRowInColumnOrder)
{
    MakeStaticPanes(2, 3);
    QWidget barWidget;
    CWnd bar;
    bar.m_hWnd = &barWidget;
    // The id alone tells the splitter which row the bar serves: 0xEA11 is the second vertical bar,
    // so row 1. Code and position must reach the panes unchanged.
    bar.SetDlgCtrlID(0xEA11);
    m_splitter.OnVScroll(1, 7, &bar);
    ASSERT_EQ(CSplitterPaneView::s_scrolls.size(), 3u);
    for (int col = 0; col < 3; ++col) {
        SCOPED_TRACE(col);
        const CSplitterPaneView::Scroll& scroll = CSplitterPaneView::s_scrolls[static_cast<size_t>(col)];
        EXPECT_EQ(scroll.pView, Pane(1, col));
        EXPECT_EQ(scroll.nCode, 1u);
        EXPECT_EQ(scroll.nPos, 7u);
    }
    // The widget is a local of this test, so the CWnd must not still refer to it when it is
    // destroyed.
    bar.m_hWnd = nullptr;
}

TEST_F(SplitterTest, APaneScrollsWithTheBarsOfItsColumnAndRow)
{
    MakeStaticPanes(2, 3);
    // Gives the frame a vertical bar of its own, so that the null result for row 0 shows a pane
    // does not fall back on it.
    m_frame.CreateScrollBar(WS_VSCROLL);
    const std::unique_ptr<CScrollBar> pColumn1 = MakeBar(AFX_IDW_HSCROLL_FIRST + 1);
    const std::unique_ptr<CScrollBar> pRow1 = MakeBar(AFX_IDW_VSCROLL_FIRST + 1);
    // The column alone picks the horizontal bar, so panes (0, 1) and (1, 1) share one; the row
    // picks the vertical bar.
    EXPECT_EQ(Pane(1, 1)->GetScrollBarCtrl(SB_HORZ), pColumn1.get());
    EXPECT_EQ(Pane(0, 1)->GetScrollBarCtrl(SB_HORZ), pColumn1.get());
    EXPECT_EQ(Pane(1, 2)->GetScrollBarCtrl(SB_VERT), pRow1.get());
    EXPECT_EQ(Pane(1, 0)->GetScrollBarCtrl(SB_HORZ), nullptr) << "column 0 has no bar";
    EXPECT_EQ(Pane(0, 1)->GetScrollBarCtrl(SB_VERT), nullptr) << "not the frame's bar either";
    EXPECT_EQ(Pane(1, 1)->GetScrollBarCtrl(SB_BOTH), nullptr);

    EXPECT_EQ(Pane(1, 1)->GetParentSplitter(FALSE), &m_splitter);
    m_subWindow.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(Pane(1, 1)->GetParentSplitter(FALSE), nullptr) << "the frame is minimised";
    EXPECT_EQ(Pane(1, 1)->GetParentSplitter(TRUE), &m_splitter);
    m_subWindow.setWindowState(Qt::WindowNoState);

    // A view outside a splitter keeps its frame's bars.
    CSplitterPaneView loose;
    EXPECT_EQ(loose.GetParentSplitter(TRUE), nullptr);
}

TEST_F(SplitterTest, TheWheelScrollsEveryScrollPaneOnceThroughItsSharedBar)
{
    ASSERT_TRUE(m_splitter.CreateStatic(&m_frame, 2, 2));
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col)
            ASSERT_TRUE(
                m_splitter.CreateView(row, col, RUNTIME_CLASS(CSplitterScrollPane), SIZE{50, 50}, &m_context));
    }
    const auto pane = [this](int row, int col) { return dynamic_cast<CSplitterScrollPane*>(m_splitter.GetPane(row, col)); };
    // Entries 0 and 1 are the vertical bars of the two rows, 2 and 3 the horizontal bars of the
    // two columns.
    std::unique_ptr<CScrollBar> pBars[] = {MakeBar(AFX_IDW_VSCROLL_FIRST), MakeBar(AFX_IDW_VSCROLL_FIRST + 1),
                                           MakeBar(AFX_IDW_HSCROLL_FIRST), MakeBar(AFX_IDW_HSCROLL_FIRST + 1)};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col)
            pane(row, col)->SetScrollSizes(MM_TEXT, CSize(1000, 1000), CSize(100, 100), CSize(10, 10));
    }
    // Set again after SetScrollSizes, so the bars run from 0 to 1000 whatever that call made of
    // their ranges.
    for (const auto& pBar : pBars)
        pBar->SetScrollRange(0, 1000);

    // Its own wheel event the pane leaves to the splitter.
    EXPECT_FALSE(pane(0, 0)->OnMouseWheel(0, -120, CPoint()));
    EXPECT_EQ(pBars[0]->GetScrollPos(), 0);

    // One step of the doubled line per shared bar, not one per pane.
    pBars[1]->EnableWindow(FALSE);
    EXPECT_TRUE(m_splitter.OnMouseWheel(0, -120, CPoint()));
    // Two lines of 10 make 20. The two panes of row 0 share this bar, so a step per pane would
    // have given 40.
    EXPECT_EQ(pBars[0]->GetScrollPos(), 20);
    EXPECT_EQ(pBars[1]->GetScrollPos(), 0) << "a disabled bar does not scroll";
    EXPECT_EQ(pane(0, 0)->GetLineSize(), CSize(10, 10)) << "the line size is restored";
    EXPECT_TRUE(m_splitter.OnMouseWheel(MK_HWHEEL, 120, CPoint()));
    EXPECT_EQ(pBars[2]->GetScrollPos(), 0) << "already at the start";
    EXPECT_TRUE(m_splitter.OnMouseWheel(MK_HWHEEL, -120, CPoint()));
    EXPECT_EQ(pBars[2]->GetScrollPos(), 20);
    EXPECT_EQ(pBars[3]->GetScrollPos(), 20);
    EXPECT_EQ(pBars[0]->GetScrollPos(), 20) << "the vertical bars stay";
}

TEST_F(SplitterTest, NoWindowCountsAsAPaneSoTheActivePaneFeaturesStayInert)
{
    ASSERT_TRUE(m_splitter.Create(&m_frame, 2, 1, SIZE{10, 10}, &m_context));
    int row = 5;
    int col = 5;
    // With no active view the outputs keep their 5. Once a view is active but does not count as a
    // pane, they are set to -1, so callers must check the returned pointer before using them.
    EXPECT_EQ(m_splitter.GetActivePane(&row, &col), nullptr);
    EXPECT_EQ(row, 5) << "no candidate leaves the place untouched";
    m_frame.SetActiveView(Pane(1, 0), FALSE);
    EXPECT_EQ(m_splitter.GetActivePane(&row, &col), nullptr);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(col, -1);
    EXPECT_FALSE(m_splitter.CanActivateNext());
    EXPECT_FALSE(m_splitter.DoScroll(Pane(1, 0), 0));
    // The frame has to forget the pane before TearDown destroys it.
    m_frame.SetActiveView(nullptr, FALSE);
}

TEST_F(SplitterTest, CommandsAndNotificationsNobodyTakesAreNotHandled)
{
    ASSERT_TRUE(m_splitter.Create(&m_frame, 2, 1, SIZE{10, 10}, &m_context));
    EXPECT_FALSE(m_splitter.OnCommand(41234, 0));
    // Starts at 99 to show that OnNotify resets the result to 0 even when it reports the
    // notification as not handled.
    LRESULT lResult = 99;
    NMHDR header{};
    header.code = 0xFFFFFF00;
    EXPECT_FALSE(m_splitter.OnNotify(41234, reinterpret_cast<LPARAM>(&header), &lResult));
    EXPECT_EQ(lResult, 0);
}

} // namespace
} // namespace tv
