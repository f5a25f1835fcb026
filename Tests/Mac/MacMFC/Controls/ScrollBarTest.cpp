/*
 * Exercises the scroll bar and slider controls on live Qt widgets, created in a parent window or
 * bound to widgets already there. Changes made from code must stay silent, while a click, key or
 * triggered action must give one notification, carrying a scroll code, a position and the control.
 * Signal spies, lambdas and windows that record their OnHScroll and OnVScroll calls catch these.
 * The last tests cover a window that forwards bar calls to its controls, and a scroll area that
 * takes over a view's bars and with them the ownership of their widgets, which makes the order of
 * teardown matter.
 */
#include "Mac/MacMFC/Controls/ScrollBar.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/ScrollArea.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include "FormWindow.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace tv {
namespace {

// One recorded handler call. bVertical tells OnVScroll from OnHScroll, and pBar is kept only to
// compare its address, not to be used after the control is gone.
struct ScrollCall {
    UINT nCode;
    UINT nPos;
    bool bVertical;
    CWnd* pBar;
};

// Records the scroll handlers it receives.
class ScrollRecorder : public CWnd {
public:
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override { m_calls.push_back({nSBCode, nPos, false, pScrollBar}); }
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override { m_calls.push_back({nSBCode, nPos, true, pScrollBar}); }
    std::vector<ScrollCall> m_calls;
};

// A window whose bars are two scroll-bar controls of its own.
class BarOwner : public ScrollRecorder {
public:
    // SB_HORZ picks the horizontal bar and any other value the vertical one. Both are null until a
    // test sets them, which stands for a window without bars.
    CScrollBar* GetScrollBarCtrl(int nBar) const override { return nBar == SB_HORZ ? m_pHorz : m_pVert; }
    CScrollBar* m_pHorz = nullptr;
    CScrollBar* m_pVert = nullptr;
};

TEST(ScrollBar, ScrollInfoRangeLeavesRoomForThePage)
{
    FormWindow form;
    struct Case {
        UINT fMask;
        UINT nPage;
        int nMax;
        int nWidgetMax;
        int nPageStep;
        int nReadMax;   // what GetScrollInfo answers
    };
    // The widget's maximum is nMax less the page plus 1, and reading turns that round. In the
    // first row 99 - 10 + 1 = 90, and 90 + 10 - 1 = 99 comes back. In the last one 99 - 200 + 1 is
    // negative and becomes 0, so that 0 + 200 - 1 = 199 is read instead of the 99 that was set.
    const Case cases[] = {
        {SIF_RANGE | SIF_PAGE, 10, 99, 90, 10, 99},
        {SIF_RANGE, 0, 199, 100, 10, 199},    // the page a made bar starts with: 100
        {SIF_RANGE | SIF_PAGE, 0, 99, 100, 0, 99},
        {SIF_RANGE | SIF_PAGE, 200, 99, 0, 200, 199},   // a page beyond the range leaves it empty
    };
    int nID = 300;
    for (const Case& c : cases) {
        CScrollBar bar;
        ASSERT_TRUE(bar.Create(SBS_VERT, CRect(0, 0, 15, 200), &form.wnd, ++nID));
        auto* pWidget = qobject_cast<QScrollBar*>(bar.m_hWnd);
        ASSERT_NE(pWidget, nullptr);
        // Set on the widget, behind the control's back. The row without SIF_PAGE shows that this
        // step of 10 is left alone, while the control goes on counting with its own page of 100:
        // 199 - 100 + 1 = 100.
        pWidget->setPageStep(10);
        // The spy is made after Create, so it sees only what SetScrollInfo does.
        QSignalSpy ranged(pWidget, &QScrollBar::rangeChanged);
        SCROLLINFO info;
        info.fMask = c.fMask;
        info.nMin = 0;
        info.nMax = c.nMax;
        info.nPage = c.nPage;
        EXPECT_EQ(bar.SetScrollInfo(&info), TRUE);
        EXPECT_EQ(pWidget->minimum(), 0) << c.nMax;
        EXPECT_EQ(pWidget->maximum(), c.nWidgetMax) << c.nPage << ", " << c.nMax;
        EXPECT_EQ(pWidget->pageStep(), c.nPageStep);
        EXPECT_EQ(ranged.count(), 0);

        SCROLLINFO read;
        EXPECT_EQ(bar.GetScrollInfo(&read, SIF_RANGE), TRUE);
        EXPECT_EQ(read.fMask, SIF_RANGE);
        EXPECT_EQ(read.nMin, 0);
        EXPECT_EQ(read.nMax, c.nReadMax) << "the maximum comes back with the page";
    }
}

TEST(ScrollBar, PositionLineStepAndRangeAreSilent)
{
    FormWindow form;
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(0, CRect(0, 0, 200, 15), &form.wnd, 310));
    auto* pWidget = qobject_cast<QScrollBar*>(bar.m_hWnd);
    QSignalSpy moved(pWidget, &QScrollBar::valueChanged);
    QSignalSpy actions(&bar, &CScrollBar::scrollActionTriggered);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_LINE;
    info.nMax = 109;
    info.nPage = 10;
    info.nPos = 40;
    info.nLine = 3;
    // A maximum of 109 with a page of 10 leaves 109 - 10 + 1 = 100 as the highest position, so 40
    // here and 70 below are reachable and come back as they were set.
    bar.SetScrollInfo(&info);
    SCROLLINFO read;
    bar.GetScrollInfo(&read, SIF_ALL | SIF_LINE);
    EXPECT_EQ(read.nPos, 40);
    EXPECT_EQ(read.nTrackPos, 40);
    EXPECT_EQ(read.nPage, 10u);
    EXPECT_EQ(read.nLine, 3);
    EXPECT_EQ(bar.SetScrollPos(70), 1);
    EXPECT_EQ(bar.GetScrollPos(), 70);
    // A QAbstractSlider keeps its value inside its range, so the position of 70 is pulled down to
    // 50 here, and even that change must not be signalled. The limits are read back as given, with
    // no page added.
    bar.SetScrollRange(5, 50);
    int nMin = 0;
    int nMax = 0;
    bar.GetScrollRange(&nMin, &nMax);
    EXPECT_EQ(nMin, 5);
    EXPECT_EQ(nMax, 50);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(actions.count(), 0);
}

TEST(ScrollBar, MadeBarsAreFifteenAcrossAndThirtyLongAtLeast)
{
    FormWindow form;
    struct Case {
        DWORD dwStyle;
        CRect rect;
        QRect geometry;
        Qt::Orientation orientation;
    };
    // The thickness is 15 whatever the rectangle says, and the length is the rectangle's but at
    // least 30. In the first row a width of 55 shrinks to 15 and a height of 15 grows to 30; in
    // the second the height of 115 stays.
    const Case cases[] = {
        {SBS_VERT, CRect(5, 5, 60, 20), QRect(5, 5, 15, 30), Qt::Vertical},
        {SBS_VERT, CRect(5, 5, 60, 120), QRect(5, 5, 15, 115), Qt::Vertical},
        {0, CRect(5, 5, 20, 60), QRect(5, 5, 30, 15), Qt::Horizontal},
    };
    int nID = 320;
    for (const Case& c : cases) {
        CScrollBar bar;
        ASSERT_TRUE(bar.Create(c.dwStyle, c.rect, &form.wnd, ++nID));
        auto* pWidget = qobject_cast<QScrollBar*>(bar.m_hWnd);
        ASSERT_NE(pWidget, nullptr);
        EXPECT_EQ(pWidget->geometry(), c.geometry);
        EXPECT_EQ(pWidget->orientation(), c.orientation);
        EXPECT_EQ(ReadControlID(pWidget)->nKind, CONTROL_KIND_SCROLL_BAR);
    }
}

// The centre of a sub-control of a scroll bar or slider, in its coordinates.
QPoint CentreOf(QAbstractSlider* pSlider, QStyle::SubControl subControl)
{
    // The style computes the rectangle from this option and not from the widget, and initFrom
    // fills in only the general widget state. Without the range, position and steps copied here
    // the thumb would be looked for in the wrong place.
    QStyleOptionSlider option;
    option.initFrom(pSlider);
    option.orientation = pSlider->orientation();
    option.minimum = pSlider->minimum();
    option.maximum = pSlider->maximum();
    option.sliderPosition = pSlider->sliderPosition();
    option.sliderValue = pSlider->value();
    option.pageStep = pSlider->pageStep();
    option.singleStep = pSlider->singleStep();
    // A QScrollBar and a QSlider are different complex controls to the style, and sub-controls are
    // only meaningful together with the right one.
    const auto control = qobject_cast<QScrollBar*>(pSlider) != nullptr ? QStyle::CC_ScrollBar : QStyle::CC_Slider;
    return pSlider->style()->subControlRect(control, &option, subControl, pSlider).center();
}

struct UserBar : FormWindow {
    UserBar()
    {
        // The bar has to be visible and its form shown to take real mouse input. As a member of
        // the derived struct it is destroyed before the form window it was created in.
        bar.Create(SBS_VERT | WS_VISIBLE, CRect(0, 0, 15, 180), &wnd, 330);
        pWidget = qobject_cast<QScrollBar*>(bar.m_hWnd);
        pWidget->setRange(0, 100);
        pWidget->setPageStep(10);
        widget.show();
    }
    CScrollBar bar;
    QScrollBar* pWidget = nullptr;
};

TEST(ScrollBar, PageAreaClickBelowTheThumbPagesDown)
{
    UserBar f;
    QSignalSpy actions(&f.bar, &CScrollBar::scrollActionTriggered);
    // At position 0 the thumb is at the top of the 180 high bar, so a click at 160 lands below it
    // and moves one page step, from 0 to 10.
    QTest::mouseClick(f.pWidget, Qt::LeftButton, {}, QPoint(7, 160));
    ASSERT_EQ(actions.count(), 1);
    EXPECT_EQ(actions[0][0].toUInt(), SB_PAGEDOWN);
    EXPECT_EQ(actions[0][1].toUInt(), 10u) << "the new slider position";
    EXPECT_EQ(actions[0][2].value<CScrollBar*>(), &f.bar);
}

TEST(ScrollBar, DraggingTracksEachMoveAndPositionsOnceOnRelease)
{
    UserBar f;
    QSignalSpy actions(&f.bar, &CScrollBar::scrollActionTriggered);
    // Worked out before the press: the thumb moves with the drag, while all the offsets below have
    // to start from the same point.
    const QPoint thumb = CentreOf(f.pWidget, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(f.pWidget, Qt::LeftButton, {}, thumb);
    for (const int nDown : {10, 20, 30})
        QTest::mouseMove(f.pWidget, thumb + QPoint(0, nDown));
    // Released where the last move ended, so the release adds no further tracking step, only the
    // final SB_THUMBPOSITION.
    QTest::mouseRelease(f.pWidget, Qt::LeftButton, {}, thumb + QPoint(0, 30));

    std::vector<UINT> codes;
    for (const QList<QVariant>& call : actions)
        codes.push_back(call[0].toUInt());
    EXPECT_EQ(codes, (std::vector<UINT>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION}));
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.last()[1].toInt(), f.pWidget->sliderPosition());
    EXPECT_GT(f.pWidget->sliderPosition(), 0);
}

TEST(ScrollBar, ABoundBarConnectedTwiceReportsOnce)
{
    FormWindow form;
    auto* pWidget = new QScrollBar(Qt::Horizontal, &form.widget);
    RegisterDialogItem(pWidget, 340);
    // The widget was registered without naming a kind, and a CScrollBar is still expected for it.
    // The assertion that follows confirms the class before the cast pointer is used.
    auto* pBar = static_cast<CScrollBar*>(form.wnd.GetDlgItem(340));
    ASSERT_EQ(pBar->GetRuntimeClass(), RUNTIME_CLASS(CScrollBar));
    // Runs the set-up again on a control that is already bound. A second signal connection would
    // turn the one action below into two reports.
    pBar->InitOnce();
    QSignalSpy actions(pBar, &CScrollBar::scrollActionTriggered);
    pWidget->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_EQ(actions.count(), 1);
    EXPECT_EQ(actions[0][0].toUInt(), SB_BOTTOM);
}

TEST(ScrollBar, QtActionsMapToScrollCodes)
{
    FormWindow form;
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(0, CRect(0, 0, 100, 15), &form.wnd, 350));
    QSignalSpy actions(&bar, &CScrollBar::scrollActionTriggered);
    // The last two rows show the fallback: an action that stands for no movement and a number that
    // is no Qt action both give SB_ENDSCROLL.
    const std::array<std::pair<int, UINT>, 9> table{{
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
        {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
        {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
        {QAbstractSlider::SliderToMinimum, SB_TOP},
        {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
        {QAbstractSlider::SliderMove, SB_THUMBTRACK},
        {QAbstractSlider::SliderNoAction, SB_ENDSCROLL},
        {42, SB_ENDSCROLL},
    }};
    for (const auto& [action, code] : table) {
        actions.clear();
        bar.sliderActionHandler(action);
        ASSERT_EQ(actions.count(), 1);
        EXPECT_EQ(actions[0][0].toUInt(), code) << action;
    }
}

TEST(Slider, ValueIsSetBeforeTheHandlerRunsAndProgrammaticChangesAreSilent)
{
    FormWindow form;
    CSliderCtrl slider;
    ASSERT_TRUE(slider.CreateEx(0, WS_VISIBLE, CRect(0, 0, 30, 150), &form.wnd, 360));
    auto* pWidget = qobject_cast<QSlider*>(slider.m_hWnd);
    ASSERT_NE(pWidget, nullptr);
    EXPECT_EQ(pWidget->orientation(), Qt::Vertical);
    // A slider starts at 50 in a range from 0 to 100 before anything is set on it.
    EXPECT_EQ(slider.GetPos(), 50);
    EXPECT_EQ(slider.GetRangeMin(), 0);
    EXPECT_EQ(slider.GetRangeMax(), 100);

    QSignalSpy moved(pWidget, &QSlider::valueChanged);
    slider.SetRange(10, 90);
    slider.SetPos(20);
    EXPECT_EQ(slider.SetPageSize(5), TRUE);
    EXPECT_EQ(pWidget->pageStep(), 5);
    EXPECT_EQ(moved.count(), 0);

    std::vector<std::pair<UINT, int>> seen;   // code, GetPos inside the handler
    // Qt emits actionTriggered when the slider position has moved but the value has not followed
    // yet. Unless the control brings the value up to date first, the handler would read the old 20
    // instead of 21.
    QObject::connect(&slider, &CSliderCtrl::sliderActionTriggered,
                     [&seen](UINT nCode, UINT, CSliderCtrl* pSlider) { seen.emplace_back(nCode, pSlider->GetPos()); });
    form.widget.show();
    pWidget->setFocus();
    // The codes follow the value and not the direction on the screen: Key_Up adds a single step,
    // from 20 to 21, and adding is reported as SB_LINEDOWN.
    QTest::keyClick(pWidget, Qt::Key_Up);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, SB_LINEDOWN);
    EXPECT_EQ(seen[0].second, 21);

    slider.InitOnce();   // bound a second time
    // One page of 5 on top of 21 gives 26. A doubled connection from the second InitOnce would
    // show as a third entry.
    QTest::keyClick(pWidget, Qt::Key_PageUp);
    ASSERT_EQ(seen.size(), 2u) << "one notification per user action";
    EXPECT_EQ(seen[1].first, SB_PAGEDOWN);
    EXPECT_EQ(seen[1].second, 26);
}

// A form's widget bound with DDX_Control, then bound again: each user action
// reports once, as on a created control.
TEST(Slider, BoundSlidersAndBarsReportTheirActions)
{
    FormWindow form;
    auto* pSliderWidget = new QSlider(Qt::Horizontal, &form.widget);
    pSliderWidget->setRange(0, 20);
    pSliderWidget->setValue(5);
    RegisterDialogItem(pSliderWidget, 380, CONTROL_KIND_SLIDER);
    auto* pBarWidget = new QScrollBar(Qt::Vertical, &form.widget);
    RegisterDialogItem(pBarWidget, 381, CONTROL_KIND_SCROLL_BAR);
    CSliderCtrl slider;
    CScrollBar bar;
    // The second pass binds the same controls to the same widgets, as happens when a form
    // exchanges its data again.
    for (int nBinding = 0; nBinding < 2; ++nBinding) {
        CDataExchange dx(&form.wnd, FALSE);
        DDX_Control(&dx, 380, slider);
        DDX_Control(&dx, 381, bar);
    }
    ASSERT_EQ(slider.m_hWnd, pSliderWidget);
    ASSERT_EQ(bar.m_hWnd, pBarWidget);

    std::vector<std::pair<UINT, int>> sliderCalls;   // code, GetPos inside the handler
    QObject::connect(&slider, &CSliderCtrl::sliderActionTriggered,
                     [&](UINT nCode, UINT, CSliderCtrl* pSlider) { sliderCalls.emplace_back(nCode, pSlider->GetPos()); });
    QSignalSpy barCalls(&bar, &CScrollBar::scrollActionTriggered);
    // The page step was not set, so Qt's default of 10 applies: 5 + 10 = 15, still inside the
    // range that ends at 20.
    pSliderWidget->triggerAction(QAbstractSlider::SliderPageStepAdd);
    pBarWidget->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_EQ(sliderCalls.size(), 1u);
    EXPECT_EQ(sliderCalls[0], (std::pair<UINT, int>{SB_PAGEDOWN, 15}));
    ASSERT_EQ(barCalls.count(), 1);
    EXPECT_EQ(barCalls[0][0].toUInt(), SB_BOTTOM);
    EXPECT_EQ(barCalls[0][2].value<CScrollBar*>(), &bar);
}

TEST(Slider, ReportCommandGoesToTheHandlerOfItsOrientation)
{
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        ScrollRecorder parent;
        QWidget widget;
        parent.m_hWnd = &widget;
        parent.AttachWidget();
        CSliderCtrl slider;
        ASSERT_TRUE(slider.Create(0, CRect(0, 0, 30, 100), &parent, 370));
        // Changed on the widget after the slider was created, so the handler has to be chosen by
        // the orientation at the time the command arrives.
        qobject_cast<QSlider*>(slider.m_hWnd)->setOrientation(orientation);
        slider.SetPos(33);
        slider.WindowProc(WM_COMMAND, ID_SLIDER_REPORT, 0);
        ASSERT_EQ(parent.m_calls.size(), 1u);
        EXPECT_EQ(parent.m_calls[0].bVertical, orientation == Qt::Vertical);
        EXPECT_EQ(parent.m_calls[0].nCode, 0u);
        EXPECT_EQ(parent.m_calls[0].nPos, 33u);
        EXPECT_EQ(parent.m_calls[0].pBar, &slider);
        // The slider's widget goes while its parent is still attached; only then does the parent
        // let go of its own.
        slider.DestroyWindow();
        // The widget is declared after the window and so is destroyed before it. Detaching keeps
        // the window from holding a pointer to a widget that no longer exists.
        parent.Detach();
    }
}

QString RecordingStyle(int a, int b, int c, int d, int e)
{
    // The numbers go into the text in the order of the arguments, so a swapped or dropped one
    // shows in the comparison.
    return QString("QSlider { margin: %1 %2 %3 %4 %5; }").arg(a).arg(b).arg(c).arg(d).arg(e);
}

TEST(Slider, StyleSheetComesFromTheThemeBuilderForSlidersOnly)
{
    FormWindow form;
    CSliderCtrl slider;
    CScrollBar bar;
    ASSERT_TRUE(slider.Create(0, CRect(0, 0, 30, 100), &form.wnd, 380));
    ASSERT_TRUE(bar.Create(0, CRect(0, 0, 100, 15), &form.wnd, 381));
    // Gives the bar a sheet to lose: the empty one expected at the end shows that SetSliderStyle
    // clears it on a scroll bar and does not merely skip the control.
    bar.m_hWnd->setStyleSheet("QScrollBar { width: 3px; }");
    SetSliderStyleBuilder(&RecordingStyle);
    slider.SetSliderStyle(1, 2, 3, 4, 5);
    bar.SetSliderStyle(1, 2, 3, 4, 5);
    // The builder is set for the whole process and not for one slider, so it is taken out again
    // before other tests run.
    SetSliderStyleBuilder(nullptr);
    EXPECT_EQ(slider.m_hWnd->styleSheet(), "QSlider { margin: 1 2 3 4 5; }");
    EXPECT_EQ(bar.m_hWnd->styleSheet(), "");
}

TEST(WndScrollBars, ForwardsReachTheBarsControlOrAnswerDefaults)
{
    FormWindow form;
    BarOwner owner;
    owner.m_hWnd = &form.widget;
    owner.AttachWidget();
    // Both bars are still null here. Reading gives 0, SetScrollPos answers 1 all the same,
    // SetScrollInfo reports FALSE, and the calls without a result must simply return.
    EXPECT_EQ(owner.GetScrollPos(SB_VERT), 0);
    EXPECT_EQ(owner.GetScrollLimit(SB_VERT), 0);
    EXPECT_EQ(owner.SetScrollPos(SB_VERT, 5), 1);
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMax = 149;
    EXPECT_EQ(owner.SetScrollInfo(SB_VERT, &info), FALSE);
    owner.SetScrollRange(SB_VERT, 0, 10);
    owner.EnableScrollBarCtrl(SB_BOTH, FALSE);

    CScrollBar horz;
    CScrollBar vert;
    ASSERT_TRUE(horz.Create(0, CRect(0, 0, 100, 15), &form.wnd, 390));
    ASSERT_TRUE(vert.Create(SBS_VERT, CRect(0, 0, 15, 100), &form.wnd, 391));
    owner.m_pHorz = &horz;
    owner.m_pVert = &vert;
    EXPECT_EQ(owner.SetScrollInfo(SB_VERT, &info), TRUE);
    EXPECT_EQ(owner.GetScrollLimit(SB_VERT), 50) << "149 less the page of 100 plus 1";
    EXPECT_EQ(owner.SetScrollPos(SB_VERT, 30), 1);
    EXPECT_EQ(owner.GetScrollPos(SB_VERT), 30);
    // SetScrollRange passes the limit on as it is, so 80 comes back, whereas SetScrollInfo above
    // took the page off the maximum first.
    owner.SetScrollRange(SB_HORZ, 0, 80);
    EXPECT_EQ(owner.GetScrollLimit(SB_HORZ), 80);
    EXPECT_EQ(owner.GetScrollLimit(SB_VERT), 50) << "one bar at a time";

    // Hiding disables the bars and empties their range. The limits below start at -1 so that the 0
    // must have come from the bar.
    owner.ShowScrollBar(SB_BOTH, FALSE);
    for (CScrollBar* pBar : {&horz, &vert}) {
        EXPECT_FALSE(pBar->m_hWnd->isEnabled());
        int nMin = -1;
        int nMax = -1;
        pBar->GetScrollRange(&nMin, &nMax);
        EXPECT_EQ(nMax, 0);
    }
    // Enabling one bar must leave the other as it was, so the horizontal one stays disabled.
    owner.EnableScrollBarCtrl(SB_VERT, TRUE);
    EXPECT_TRUE(vert.m_hWnd->isEnabled());
    EXPECT_FALSE(horz.m_hWnd->isEnabled());
    owner.Detach();
}

// A view whose bars are two scroll-bar controls.
class BarView : public CView {
public:
    // The same choice as in BarOwner. This is how the scroll area's set-up gets at the view's two
    // controls.
    CScrollBar* GetScrollBarCtrl(int nBar) const override { return nBar == SB_HORZ ? m_pHorz : m_pVert; }
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override { m_calls.push_back({nSBCode, nPos, false, pScrollBar}); }
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override { m_calls.push_back({nSBCode, nPos, true, pScrollBar}); }
    CScrollBar* m_pHorz = nullptr;
    CScrollBar* m_pVert = nullptr;
    std::vector<ScrollCall> m_calls;
};

TEST(ScrollArea, AttachedViewBarsBecomeTheAreasAndReachTheView)
{
    FormWindow form;
    CScrollBar horz;
    CScrollBar vert;
    ASSERT_TRUE(horz.Create(0, CRect(0, 0, 100, 15), &form.wnd, 400));
    ASSERT_TRUE(vert.Create(SBS_VERT, CRect(0, 0, 15, 100), &form.wnd, 401));
    BarView view;
    view.m_pHorz = &horz;
    view.m_pVert = &vert;
    {
        // The area lives in a block of its own so that it is destroyed before the view and the two
        // controls, which are declared outside it.
        TVQtScrollArea area(&form.widget, &view);
        AttachViewScrollBars(&area);
        EXPECT_EQ(area.horizontalScrollBar(), horz.m_hWnd);
        EXPECT_EQ(area.verticalScrollBar(), vert.m_hWnd);
        // Acting on the widget directly takes the whole path: from the bar's widget through its
        // control to the view's handler for that orientation, with the control itself as the last
        // argument.
        qobject_cast<QScrollBar*>(vert.m_hWnd)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        qobject_cast<QScrollBar*>(horz.m_hWnd)->triggerAction(QAbstractSlider::SliderToMaximum);
        ASSERT_EQ(view.m_calls.size(), 2u);
        EXPECT_TRUE(view.m_calls[0].bVertical);
        EXPECT_EQ(view.m_calls[0].nCode, SB_LINEDOWN);
        EXPECT_EQ(view.m_calls[0].pBar, &vert);
        EXPECT_FALSE(view.m_calls[1].bVertical);
        EXPECT_EQ(view.m_calls[1].nCode, SB_BOTTOM);
        // The view outlives the area, so the link between the two is cut before the area goes.
        area.SetOwner(nullptr);
        // The area owns the bars' widgets now; the controls let go first.
        horz.Detach();
        vert.Detach();
    }
}

} // namespace
} // namespace tv
