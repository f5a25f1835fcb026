/*
 * Checks how CScrollZoomView sets its zoom, shows it as a percentage and scrolls so that a chosen
 * point, rectangle or page stays in view, and how CSelectionRect tells a click from a drag. A
 * small view with one page of fixed size sizes its own scroll range on each update, so expected
 * zooms and positions can be worked out by hand. A test that sets the zoom directly calls OnUpdate
 * before it scrolls, because limits left from the old zoom would cut the position. Display
 * settings and the action manager are global; the tests that replace them reset them at the end.
 */
#include "Score/View/ScrollZoomView.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Score/Pagging/SelectionRect.h"
#include "ViewTestSupport.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QAbstractScrollArea>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace tv {
namespace {

// A page of 21590 x 27940 logical units at (1000, 1000) in content of
// 23590 x 29940, with 20-pixel rulers; an update sizes the scroll range
// for the zoom, as the score view does.
class PageView : public CScrollZoomView {
public:
    static constexpr CSize PAGE = CSize(21590, 27940);
    static constexpr CPoint ORIGIN = CPoint(1000, 1000);

    PageView()
    {
        m_nLeftMargin = 20;
        m_nTopMargin = 20;
    }
    CSize GetZoomAreaSize() override { return PAGE; }
    CPoint GetZoomAreaOrigin(int) override { return ORIGIN; }
    void OnUpdate(CView*, LPARAM, CObject*) override
    {
        // Pixels are logical units times the zoom over 100: at zoom 4 the content is about 943 by
        // 1197 pixels. The margin of 1000 units on each side of the page is part of the content.
        const CPoint ptContent = ToPixels(CPoint(23590, 29940));
        SetScrollSizes(CSize(ptContent.x, ptContent.y), CSize(36, 36));
    }
};

// Application settings with the calibration and display unit.
class ScopedZoomSettings {
public:
    ScopedZoomSettings(double dCalibration, int nUnit)
    {
        m_owner.CreateVisibleSet(false);
        auto pCalibration = std::make_unique<CPropertyItem_double>(CScrollZoomView::PROPERTY_ZOOM_CALIBRATION);
        pCalibration->Init(dCalibration, false);
        m_owner.GetVisibleSet()->AddItem(std::move(pCalibration));
        auto pUnit = std::make_unique<CPropertyItem_int>(CScrollZoomView::PROPERTY_DISPLAY_UNIT);
        pUnit->Init(nUnit, false);
        m_owner.GetVisibleSet()->AddItem(std::move(pUnit));
        SetSettings(&m_owner);
    }
    // Clears the global pointer before m_owner is destroyed; from then on the display factor is
    // the default again.
    ~ScopedZoomSettings() { SetSettings(nullptr); }

private:
    IPropertiesOwner m_owner;
};

// At zoom 1.
class ScrollZoomViewTest : public viewtest::SplitterPaneTest<PageView> {
protected:
    ScrollZoomViewTest()
    {
        pView->SetZoom(1.0);
        pView->OnUpdate(nullptr, 0, nullptr);
    }

    // Command id -> (enabled, check) after the update handler.
    std::map<UINT, std::pair<BOOL, int>> UpdateAll()
    {
        std::map<UINT, std::pair<BOOL, int>> states;
        for (UINT nID = CScrollZoomView::ID_ZOOM_8; nID <= CScrollZoomView::ID_ZOOM_FIT_HEIGHT; ++nID) {
            viewtest::RecordingCmdUI ui;
            ui.m_nID = static_cast<int>(nID);
            pView->OnUpdateZoomCommand(&ui);
            // A check of -1 means that the handler set none, which is different from 0, an
            // explicit unchecked state.
            states[nID] = {ui.bEnabled, ui.nCheck};
        }
        return states;
    }
    // The client area between the rulers and the bars.
    CSize Room() const
    {
        // Measured anew at each call, because a change of zoom can add or remove scroll bars and
        // so change the client area.
        CRect rect;
        pView->GetClientRect(&rect);
        return CSize(rect.Width() - 20, rect.Height() - 20);
    }
    // The screen point of a client point.
    CPoint ScreenOf(CPoint ptClient) const
    {
        // The wheel handler takes its point in screen coordinates, so client points are mapped
        // through the viewport first.
        return CPoint(qobject_cast<QAbstractScrollArea*>(pView->m_hWnd)->viewport()->mapToGlobal(QPoint(ptClient)));
    }
    // The logical point shown at the client point less the margins.
    CPoint LogicalAt(CPoint ptClient) const
    {
        // The caller has already taken off the 20-pixel margins: client point (170, 90) is passed
        // as (150, 70).
        const CPoint ptScroll = pView->GetScrollPosition();
        return pView->ToLogical(CPoint(ptScroll.x + ptClient.x, ptScroll.y + ptClient.y));
    }
};

TEST_F(ScrollZoomViewTest, SetZoomClampsToTheLimits)
{
    const struct {
        double dAsked;
        double dStored;
    } cases[] = {{100, 14.11111111111111}, {0.1, 0.2160763888888889}, {1, 1}, {127.0 / 9, 127.0 / 9}};
    for (const auto& c : cases) {
        pView->SetZoom(c.dAsked);
        EXPECT_DOUBLE_EQ(pView->GetZoom(), c.dStored) << c.dAsked;
    }
}

TEST_F(ScrollZoomViewTest, TheDisplayFactorComesFromTheCalibrationAndTheUnit)
{
    // Without settings the factor is 4.3 * 0.291 * 72 = 90.0936. A calibration of 5.0 replaces the
    // 4.3, unit 1 also divides by 2.54, and unit 2 gives 0.
    EXPECT_DOUBLE_EQ(CScrollZoomView::GetZoomDisplayFactor(), 90.0936);
    {
        const ScopedZoomSettings settings(5.0, 1);
        EXPECT_DOUBLE_EQ(CScrollZoomView::GetZoomDisplayFactor(), 5.0 * 0.291 * 72 / 2.54);
    }
    {
        const ScopedZoomSettings settings(4.3, 2);
        EXPECT_EQ(CScrollZoomView::GetZoomDisplayFactor(), 0.0);
    }
}

TEST_F(ScrollZoomViewTest, HundredPercentSetsItsZoomAndIsCheckedWhileTheTooSmallAndTooLargeAreDisabled)
{
    pView->OnZoomCommand(40279);
    // The zoom is the percentage over the display factor: 100 / 90.0936 = 1.10996.
    EXPECT_NEAR(pView->GetZoom(), 1.10996, 1e-5);
    EXPECT_DOUBLE_EQ(pView->GetZoomPercent(), 100.0);

    const auto states = UpdateAll();
    for (const auto& [nID, state] : states) {
        // The zoom limits shown as percentages are 0.21608 * 90.0936 = 19.47 and 14.111 * 90.0936
        // = 1271. Commands that ask for less or more are disabled; the two fit commands stay
        // enabled.
        const bool bEnabled = nID >= 40275 && nID != 40283;
        EXPECT_EQ(state.first, bEnabled ? TRUE : FALSE) << nID;
        EXPECT_EQ(state.second, nID == 40279 ? 1 : 0) << nID;
    }
}

TEST_F(ScrollZoomViewTest, EightPercentClampsToTheMinimumAndTheCheckGoesToTwenty)
{
    pView->OnZoomCommand(40270);
    EXPECT_DOUBLE_EQ(pView->GetZoom(), CScrollZoomView::MIN_ZOOM);
    EXPECT_NEAR(pView->GetZoomPercent(), 19.467, 1e-3);
    const auto states = UpdateAll();
    // The percentage is rounded up before it is looked up, so 19.467 counts as 20 and marks that
    // command, not the 8 that was asked for.
    EXPECT_EQ(states.at(40275).second, 1);
    EXPECT_EQ(states.at(40270).second, 0);
}

TEST_F(ScrollZoomViewTest, AShownPercentageOutsideTheTableLeavesTheCheckMarksAlone)
{
    pView->SetZoom(1.0);   // 90.09 %, shown as 91
    const auto states = UpdateAll();
    for (const auto& [nID, state] : states)
        EXPECT_EQ(state.second, -1) << nID;
}

TEST_F(ScrollZoomViewTest, WithoutADisplayFactorTheLowPercentagesStayEnabledAndAPercentageZoomsToTheMaximum)
{
    const ScopedZoomSettings settings(4.3, 2);
    const auto states = UpdateAll();
    for (const auto& [nID, state] : states)
        EXPECT_EQ(state.first, (nID <= 40279 || nID >= 40284) ? TRUE : FALSE) << nID;
    // A factor of 0 leaves no finite zoom for a percentage, and the command ends at the upper
    // limit.
    pView->OnZoomCommand(40275);
    EXPECT_DOUBLE_EQ(pView->GetZoom(), CScrollZoomView::MAX_ZOOM);
}

TEST_F(ScrollZoomViewTest, FourWheelStepsDoubleTheZoomAndKeepThePointUnderTheCursorInPlace)
{
    pView->SetZoom(4.0);
    pView->OnUpdate(nullptr, 0, nullptr);
    pView->ScrollToPosition(CPoint(100, 200));
    // The cursor at client (170, 90): document pixel scroll + (150, 70).
    const CPoint ptCursor = LogicalAt(CPoint(150, 70));
    for (int i = 0; i < 4; ++i)
        pView->OnMouseWheel(MK_CONTROL, 120, ScreenOf(CPoint(170, 90)));
    // Each wheel step multiplies the zoom by the fourth root of 2, about 1.189, so four steps take
    // 4 to 8 and four back return to 4.
    EXPECT_NEAR(pView->GetZoom(), 8.0, 1e-12);
    // Each step rounds to a pixel of its zoom: within two pixels at 8.
    CPoint ptAfter = LogicalAt(CPoint(150, 70));
    // The tolerance is in logical units: at zoom 8 a pixel is 100 / 8 = 12.5 units, so 25 units
    // are two pixels. At zoom 4 a pixel is 25 units, hence the 100 further down.
    EXPECT_NEAR(ptAfter.x, ptCursor.x, 25);
    EXPECT_NEAR(ptAfter.y, ptCursor.y, 25);

    for (int i = 0; i < 4; ++i)
        pView->OnMouseWheel(MK_CONTROL, -120, ScreenOf(CPoint(170, 90)));
    EXPECT_NEAR(pView->GetZoom(), 4.0, 1e-12);
    // Eight steps, each within a pixel or so: four pixels at 4.
    ptAfter = LogicalAt(CPoint(150, 70));
    EXPECT_NEAR(ptAfter.x, ptCursor.x, 100);
    EXPECT_NEAR(ptAfter.y, ptCursor.y, 100);

    // Over a ruler the visible centre stays.
    const CPoint ptCentre = LogicalAt(CPoint(Room().cx / 2, Room().cy / 2));
    // An x of 5 lies within the 20-pixel ruler, where there is no document point to hold in place.
    pView->OnMouseWheel(MK_CONTROL, 120, ScreenOf(CPoint(5, 200)));
    const CPoint ptCentreAfter = LogicalAt(CPoint(Room().cx / 2, Room().cy / 2));
    EXPECT_NEAR(ptCentreAfter.x, ptCentre.x, 50);
    EXPECT_NEAR(ptCentreAfter.y, ptCentre.y, 50);
}

TEST_F(ScrollZoomViewTest, ZoomAtPointKeepsThePointInPlace)
{
    pView->SetZoom(4.0);
    pView->OnUpdate(nullptr, 0, nullptr);
    pView->ScrollToPosition(CPoint(100, 120));
    const CPoint pt(15000, 12000);
    const CPoint ptScreen = pView->ToPixels(pt) - CSize(100, 120);

    // The point sits at pixel (600, 480) at zoom 4, or (500, 360) from the scroll position. At
    // zoom 6 it is at (900, 720), so the view has to scroll to about (400, 360).
    pView->ZoomAtPoint(pt, 1.5);

    EXPECT_DOUBLE_EQ(pView->GetZoom(), 6.0);
    const CPoint ptScroll = pView->GetScrollPosition();
    const CPoint ptScreenAfter = pView->ToPixels(pt) - CSize(ptScroll.x, ptScroll.y);
    EXPECT_NEAR(ptScreenAfter.x, ptScreen.x, 2);
    EXPECT_NEAR(ptScreenAfter.y, ptScreen.y, 2);
}

TEST_F(ScrollZoomViewTest, ADragOfFortyPixelsOrLessIsAClickThatZoomsInAroundItAndMoreIsARectangle)
{
    pView->SetZoom(0.5);
    pView->OnUpdate(nullptr, 0, nullptr);
    CSelectionRect rect;
    rect.Begin({CPoint(10, 10), CPoint(2000, 2000), 0});
    rect.MoveCorner({CPoint(40, 40), CPoint(8000, 8000), 0});
    // The drag is 30 pixels each way, so its logical size plays no part and the zoom just grows by
    // the click factor.
    pView->ZoomToRect(&rect, 0);
    EXPECT_DOUBLE_EQ(pView->GetZoom(), 0.5 * CScrollZoomView::CLICK_ZOOM_FACTOR);

    pView->SetZoom(0.5);
    pView->OnUpdate(nullptr, 0, nullptr);
    // Only the corner moves; the start from Begin stays. The drag is now 41 pixels wide, one more
    // than a click allows, and covers 8200 by 6000 logical units.
    rect.MoveCorner({CPoint(51, 40), CPoint(10200, 8000), 0});
    // Taken before the zoom, because the scale is worked out from the client area as it was then;
    // the centring below reads the area again.
    const CSize sizeRoom = Room();
    pView->ZoomToRect(&rect, 0);
    // The smaller of the two scales: here the width's.
    ASSERT_LT(sizeRoom.cx / 8200.0, sizeRoom.cy / 6000.0);
    EXPECT_DOUBLE_EQ(pView->GetZoom(), static_cast<double>(sizeRoom.cx) / 8200 * 100);
    // The rectangle's middle comes to the middle of the client area within
    // the rulers.
    const CPoint ptMiddle = pView->ToPixels(CPoint(6100, 5000));
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(ptMiddle.x - Room().cx / 2, ptMiddle.y - Room().cy / 2));
}

TEST_F(ScrollZoomViewTest, FitPageWidthFillsTheWidthWithThePageTopAtTheTop)
{
    pView->OnZoomCommand(CScrollZoomView::ID_ZOOM_FIT_WIDTH);
    // The width that is left once the zoom has brought its bars.
    const double dZoom = static_cast<double>(Room().cx) / 21590 * 100;
    EXPECT_DOUBLE_EQ(pView->GetZoom(), dZoom);
    // The page's centre is 1000 + 21590 / 2 = 11795 across and 1000 + 27940 / 2 = 14970 down. Each
    // product is cut to a whole pixel by itself, so the top can be a pixel off the page origin.
    const int nCentreX = static_cast<int>(11795 * dZoom / 100);
    const int nTop = static_cast<int>(14970 * dZoom / 100) - static_cast<int>(27940 * dZoom / 100) / 2;
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(nCentreX - Room().cx / 2, nTop));
    EXPECT_NEAR(nTop, pView->ToPixels(PageView::ORIGIN).y, 1);
    // The page runs from the left ruler to the vertical bar.
    EXPECT_NEAR(pView->ToPixels(PageView::ORIGIN).x, pView->GetScrollPosition().x, 1);
    EXPECT_NEAR(pView->ToPixels(PageView::ORIGIN + PageView::PAGE).x, pView->GetScrollPosition().x + Room().cx, 1);
}

TEST_F(ScrollZoomViewTest, FitPageHeightFillsTheHeightAndCentresThePage)
{
    pView->OnZoomCommand(CScrollZoomView::ID_ZOOM_FIT_HEIGHT);
    const double dZoom = static_cast<double>(Room().cy) / 27940 * 100;
    EXPECT_DOUBLE_EQ(pView->GetZoom(), dZoom);
    const int y = static_cast<int>(14970 * dZoom / 100) - Room().cy / 2;
    // At this zoom the content is narrower than the client, so x stays 0 and only y is centred.
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, y));
}

TEST_F(ScrollZoomViewTest, ScrollToPointCentresOrWithModeTwoPutsThePointTopLeftWithinTheLimits)
{
    pView->SetZoom(5.0);
    pView->OnUpdate(nullptr, 0, nullptr);
    pView->ScrollToPoint(CPoint(400, 500), 0, TRUE);
    // Centring takes half of the whole 600 by 500 client, rulers included: 400 - 300 = 100 and 500
    // - 250 = 250.
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(100, 250));
    pView->ScrollToPoint(CPoint(10, 20), 2, TRUE);
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(10, 20));
    pView->ScrollToPoint(CPoint(100000, -5), 2, TRUE);
    EXPECT_EQ(pView->GetScrollPosition(),
              CPoint(pView->GetScrollLimit(SB_HORZ), 0));
}

TEST_F(ScrollZoomViewTest, TheZoomCommandsAreViewCommandsOfThisClass)
{
    TVQtActionManager::SetRegistration(kRegisterScrollZoomView, &CScrollZoomView::RegisterCommands);
    // Drops the manager that may already exist, so that the next Instance call builds one with the
    // registration set above.
    delete TVQtActionManager::Instance();
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    CScrView plainView;
    for (UINT nID = CScrollZoomView::ID_ZOOM_8; nID <= CScrollZoomView::ID_ZOOM_FIT_HEIGHT; ++nID) {
        const TVQtAction* pAction = pManager->FindAction(static_cast<int>(nID));
        ASSERT_NE(pAction, nullptr) << nID;
        ASSERT_EQ(pAction->GetEntries().size(), 1u) << nID;
        const TVQtCommandEntry& entry = pAction->GetEntries().front();
        EXPECT_EQ(entry.nKind, kTargetView);
        EXPECT_TRUE(entry.isTarget(pView.get()));
        // The target test looks at the class: a plain CScrView is refused although it is a view
        // too.
        EXPECT_FALSE(entry.isTarget(&plainView));
    }
    const TVQtCommandEntry& fitHeight = pManager->FindAction(CScrollZoomView::ID_ZOOM_FIT_HEIGHT)->GetEntries().front();
    fitHeight.handler(pView.get());
    EXPECT_DOUBLE_EQ(pView->GetZoom(), static_cast<double>(Room().cy) / 27940 * 100);
    const TVQtCommandEntry& eight = pManager->FindAction(CScrollZoomView::ID_ZOOM_8)->GetEntries().front();
    viewtest::RecordingCmdUI ui;
    ui.m_nID = static_cast<int>(CScrollZoomView::ID_ZOOM_8);
    eight.updateHandler(pView.get(), &ui);
    EXPECT_EQ(ui.bEnabled, FALSE);

    TVQtActionManager::SetRegistration(kRegisterScrollZoomView, nullptr);
    // Drops the manager built here, once its registration is gone, so that later tests do not find
    // these commands in it.
    delete TVQtActionManager::Instance();
}

TEST(SelectionRect, AClickIsADragOfFortyPixelsOrLessAndTheCornerAboveTheStartIsUpward)
{
    CSelectionRect rect;
    rect.Begin({CPoint(100, 200), CPoint(1000, 2000), 7});
    EXPECT_EQ(rect.GetCorner().ptLogical, CPoint(1000, 2000));
    // Begin keeps the two points but not the flags: the 7 passed in reads back as 0.
    EXPECT_EQ(rect.GetStart().nFlags, 0u);
    // One side over 40 pixels is enough for a drag: (141, 200) is 41 across and none down. Only
    // the height decides upward: (59, 241) lies left of the start but below it, so it is not
    // upward.
    const struct {
        CPoint ptCorner;
        bool bLarger;
        bool bUpward;
    } cases[] = {
        {CPoint(140, 240), false, false}, {CPoint(60, 160), false, true},  {CPoint(141, 200), true, false},
        {CPoint(100, 159), true, true},   {CPoint(100, 200), false, false}, {CPoint(59, 241), true, false},
    };
    for (const auto& c : cases) {
        rect.MoveCorner({c.ptCorner, CPoint(c.ptCorner.x * 10, c.ptCorner.y * 10), 0});
        rect.UpdateDirection();
        EXPECT_EQ(rect.IsLargerThanClick(), c.bLarger) << c.ptCorner.x << "," << c.ptCorner.y;
        EXPECT_EQ(rect.IsUpward(), c.bUpward) << c.ptCorner.x << "," << c.ptCorner.y;
        // The rectangle is not normalised: its first corner stays the start, so a drag up and to
        // the left has a right edge smaller than its left one.
        EXPECT_EQ(rect.GetDragRect(), CRect(100, 200, c.ptCorner.x, c.ptCorner.y));
        EXPECT_EQ(rect.GetStart().ptPixel, CPoint(100, 200));
    }
}

} // namespace
} // namespace tv
