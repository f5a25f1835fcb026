/*
 * Adds zooming to the scrolling view, with m_dZoom as the percentage that turns logical units into
 * pixels. Zoom commands, the wheel with Ctrl and selection rectangles end in ZoomTo, which sets
 * the zoom, calls OnUpdate and scrolls a chosen logical point to the middle. That point is worked
 * out before the zoom changes, because reading the visible centre depends on the zoom still in
 * force. The percentages offered to the user differ from m_dZoom by a display factor that depends
 * on the settings.
 */
#include "Score/View/ScrollZoomView.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Score/Pagging/SelectionRect.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertySet.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tv {

namespace {

// The percentages of ID_ZOOM_8 .. ID_ZOOM_1600, in command order.
constexpr std::array<int, 14> ZOOM_PERCENTS = {8, 10, 12, 14, 16, 20, 25, 33, 50, 100, 200, 400, 800, 1600};

// Truncates toward zero, so -7 at 50 percent gives -3, not -4. The product is formed as a double
// and can't overflow int.
int ScaleTruncated(int nValue, double dNumerator, double dDenominator)
{
    return static_cast<int>(std::trunc(nValue * dNumerator / dDenominator));
}

// Adds in 64 bits, since the sum of two large coordinates may not fit an int.
int Midpoint(int a, int b)
{
    return static_cast<int>((int64_t{a} + b) / 2);
}

// Keeps scroll targets from going negative: they are cast to UINT afterwards, where -5 would
// become a huge position. A negative limit counts as 0.
int ClampScroll(int nValue, int nLimit)
{
    return std::clamp(nValue, 0, std::max(0, nLimit));
}

} // namespace

IMPLEMENT_DYNCREATE(CScrollZoomView, CScrView)

CScrollZoomView::~CScrollZoomView() = default;

void CScrollZoomView::RegisterCommands(TVQtActionManager& manager)
{
    // Relies on the command ids being consecutive from ID_ZOOM_8 to ID_ZOOM_FIT_HEIGHT. The lambda
    // copies nID, as the loop variable changes with each turn.
    for (UINT nID = ID_ZOOM_8; nID <= ID_ZOOM_FIT_HEIGHT; ++nID) {
        manager.RegisterCommand<CScrollZoomView>(
            kTargetView, static_cast<int>(nID), [nID](CScrollZoomView* pView) { pView->OnZoomCommand(nID); },
            [](CScrollZoomView* pView, CCmdUI* pCmdUI) { pView->OnUpdateZoomCommand(pCmdUI); });
    }
}

double CScrollZoomView::GetZoomDisplayFactor()
{
    double dCalibration = DEFAULT_ZOOM_CALIBRATION;
    int nUnit = 0;
    if (const IPropertiesOwner* pSettings = GetSettings()) {
        const CPropertySet* pVisible = pSettings->GetVisibleSet();
        // The stored calibration is read only if the item exists; otherwise the default stays in
        // force.
        if (pVisible != nullptr && pVisible->FindItem(PROPERTY_ZOOM_CALIBRATION) != nullptr)
            dCalibration = pSettings->GetVisibleDouble(PROPERTY_ZOOM_CALIBRATION);
        nUnit = pSettings->GetVisibleIntOr(PROPERTY_DISPLAY_UNIT, 0);
    }
    if (nUnit == 0)
        return dCalibration * 0.291 * 72.0;
    // Unit 1 divides by 2.54. With a calibration of 1, unit 0 gives 20.952 and unit 1 about 8.249.
    if (nUnit == 1)
        return dCalibration * 0.291 * (72.0 / 2.54);
    return 0.0;
}

double CScrollZoomView::GetZoomPercent() const
{
    return GetZoomDisplayFactor() * m_dZoom;
}

CSize CScrollZoomView::GetZoomAreaSize()
{
    return CSize(0, 0);
}

CPoint CScrollZoomView::GetZoomAreaOrigin(int)
{
    return CPoint(0, 0);
}

void CScrollZoomView::SetZoom(double dZoom)
{
    // Only stores the clamped value. Scroll sizes and position still belong to the old zoom until
    // ZoomTo has done the rest.
    m_dZoom = std::clamp(dZoom, MIN_ZOOM, MAX_ZOOM);
}

CPoint CScrollZoomView::ToLogical(CPoint ptPixel) const
{
    if (m_dZoom == 0.0)
        return CPoint(0, 0);
    // At zoom 50, pixel 30 is logical 60; at zoom 200 it is 15.
    return CPoint(ScaleTruncated(ptPixel.x, 100.0, m_dZoom), ScaleTruncated(ptPixel.y, 100.0, m_dZoom));
}

CPoint CScrollZoomView::ToPixels(CPoint ptLogical) const
{
    return CPoint(ScaleTruncated(ptLogical.x, m_dZoom, 100.0), ScaleTruncated(ptLogical.y, m_dZoom, 100.0));
}

void CScrollZoomView::GetClientLessMargins(CRect& rect) const
{
    GetClientRect(&rect);
    // The rectangle still starts at 0, so right and bottom equal the width and height left beside
    // the rulers. GetVisibleCentre uses them that way.
    rect.right -= m_nLeftMargin;
    rect.bottom -= m_nTopMargin;
}

CPoint CScrollZoomView::GetVisibleCentre() const
{
    CRect rectClient;
    GetClientLessMargins(rectClient);
    const CPoint ptScroll = GetScrollPosition();
    // At zoom 50, with a scroll position of 100 and 800 pixels of width, the edges are logical 200
    // and 1800, so the centre is 1000.
    const CPoint ptFirst = ToLogical(ptScroll);
    const CPoint ptLast = ToLogical(CPoint(ptScroll.x + rectClient.right, ptScroll.y + rectClient.bottom));
    return CPoint(Midpoint(ptFirst.x, ptLast.x), Midpoint(ptFirst.y, ptLast.y));
}

void CScrollZoomView::ZoomTo(double dZoom, CPoint ptCentre, int nMode, BOOL)
{
    // The zoom comes first, because the conversions below use it. OnUpdate must then run before
    // the client area and the scroll limits are read.
    SetZoom(dZoom);
    const CPoint ptCentrePixels = ToPixels(ptCentre);
    const int nAreaHeight = ScaleTruncated(GetZoomAreaSize().cy, m_dZoom, 100.0);
    OnUpdate(nullptr, 0, nullptr);
    // The score shows between the rulers and the bars, which the new sizes
    // may have brought or taken away: the centre goes to the middle of
    // what is left.
    CRect rectClient;
    GetClientLessMargins(rectClient);
    // Mode 1 subtracts half the area's height instead of the view's. For an area 1000 high from 0
    // at zoom 50, the centre 500 becomes pixel 250, less half of 500 pixels gives 0: the area's
    // top is at the top.
    const int nHeight = nMode == 1 ? nAreaHeight : rectClient.Height();
    const int x = ClampScroll(ptCentrePixels.x - rectClient.Width() / 2, GetScrollLimit(SB_HORZ));
    const int y = ClampScroll(ptCentrePixels.y - nHeight / 2, GetScrollLimit(SB_VERT));
    ScrollHorizontal(SB_THUMBTRACK, static_cast<UINT>(x));
    ScrollVertical(SB_THUMBTRACK, static_cast<UINT>(y));
}

void CScrollZoomView::ScrollToPoint(CPoint pt, int nMode, BOOL)
{
    int x = pt.x;
    int y = pt.y;
    // The point is in pixels. Mode 2 brings it to the start of the view, other modes to the
    // middle.
    if (nMode != 2) {
        CRect rectClient;
        GetClientRect(&rectClient);
        x -= rectClient.Width() / 2;
        y -= rectClient.Height() / 2;
    }
    ScrollHorizontal(SB_THUMBTRACK, static_cast<UINT>(ClampScroll(x, GetScrollLimit(SB_HORZ))));
    ScrollVertical(SB_THUMBTRACK, static_cast<UINT>(ClampScroll(y, GetScrollLimit(SB_VERT))));
}

void CScrollZoomView::ZoomAtPoint(CPoint pt, double dFactor)
{
    const CPoint ptVisible = GetVisibleCentre();
    // Keeps the point under the same pixel. With a factor of 2, a point at 100 and the centre at
    // 300, the new centre is 200: the distance halves from 200 to 100 while the scale doubles.
    const double dKeep = 1.0 / dFactor;
    const CPoint ptCentre(static_cast<int>(std::trunc(pt.x * (1.0 - dKeep) + ptVisible.x * dKeep)),
                          static_cast<int>(std::trunc(pt.y * (1.0 - dKeep) + ptVisible.y * dKeep)));
    ZoomTo(m_dZoom * dFactor, ptCentre, 0, TRUE);
}

void CScrollZoomView::ZoomToRect(CSelectionRect* pRect, int nMode)
{
    if (pRect == nullptr)
        return;
    CRect rectClient;
    GetClientLessMargins(rectClient);
    const CPoint ptStart = pRect->GetStart().ptLogical;
    const CPoint ptCorner = pRect->GetCorner().ptLogical;
    // A selection no larger than a click has no useful size to fit, so it zooms by a fixed factor
    // about its middle.
    if (!pRect->IsLargerThanClick()) {
        ZoomAtPoint(CPoint(Midpoint(ptStart.x, ptCorner.x), Midpoint(ptStart.y, ptCorner.y)), CLICK_ZOOM_FACTOR);
        return;
    }
    // The selection may have been dragged in any direction; normalizing makes width and height
    // positive before they are used as divisors.
    CRect rectLogical(ptStart, ptCorner);
    rectLogical.NormalizeRect();
    // A zero width gives an infinite horizontal scale: the vertical one
    // then applies.
    const double dScaleX = static_cast<double>(rectClient.Width()) / rectLogical.Width();
    double dScale = dScaleX;
    // The smaller scale lets the whole rectangle fit: 400 by 200 in a view of 800 by 600 gives 2
    // and 3, so 2, which is zoom 200. A height of 0 leaves the width to decide.
    if (rectLogical.Height() != 0)
        dScale = std::min(dScaleX, static_cast<double>(rectClient.Height()) / rectLogical.Height());
    // Mode 1 keeps the start's height: the top comes to the top of the view.
    const CPoint ptCentre(Midpoint(ptStart.x, ptCorner.x), nMode == 1 ? ptStart.y : Midpoint(ptStart.y, ptCorner.y));
    ZoomTo(dScale * 100.0, ptCentre, nMode, TRUE);
}

void CScrollZoomView::OnZoomIn(UINT, short, CPoint pt)
{
    ZoomAtPoint(GetWheelZoomPoint(pt), ZOOM_STEP);
}

void CScrollZoomView::OnZoomOut(UINT, short, CPoint pt)
{
    ZoomAtPoint(GetWheelZoomPoint(pt), 1.0 / ZOOM_STEP);
}

CPoint CScrollZoomView::GetWheelZoomPoint(CPoint ptScreen) const
{
    const QWidget* pViewport = GetViewport();
    const CPoint ptClient =
        pViewport != nullptr ? CPoint(pViewport->mapFromGlobal(QPoint(ptScreen.x, ptScreen.y))) : ptScreen;
    CRect rectClient;
    GetClientRect(&rectClient);
    rectClient.left += m_nLeftMargin;
    rectClient.top += m_nTopMargin;
    // Over a ruler or outside the view the pointer marks no content, so the zoom goes about the
    // visible centre, which then stays where it is.
    if (!rectClient.PtInRect(ptClient))
        return GetVisibleCentre();
    const CPoint ptScroll = GetScrollPosition();
    // At zoom 50, with a margin of 20 and a scroll position of 100, client 70 is content pixel 70
    // + 100 - 20 = 150, which is logical 300.
    return ToLogical(CPoint(ptClient.x + ptScroll.x - m_nLeftMargin, ptClient.y + ptScroll.y - m_nTopMargin));
}

void CScrollZoomView::OnZoomCommand(UINT nID)
{
    const CPoint ptCentre = GetVisibleCentre();
    CSelectionRect rect;
    const CPoint ptOrigin = GetZoomAreaOrigin(0);
    const CSize sizeArea = GetZoomAreaSize();
    const auto record = [this](int x, int y) { return tagClickRecord{ToPixels(CPoint(x, y)), CPoint(x, y), 0}; };
    if (nID >= ID_ZOOM_8 && nID <= ID_ZOOM_1600) {
        // The display factor is divided out because m_dZoom holds the internal value;
        // GetZoomPercent multiplies it back in.
        ZoomTo(ZOOM_PERCENTS[nID - ID_ZOOM_8] / GetZoomDisplayFactor(), ptCentre, 0, TRUE);
    } else if (nID == ID_ZOOM_FIT_WIDTH) {
        // The page's width fills the client width, its top at the top.
        const int y = ptOrigin.y + sizeArea.cy / 2;
        rect.Begin(record(ptOrigin.x, y));
        rect.MoveCorner(record(ptOrigin.x + sizeArea.cx, y));
        ZoomToFit(rect, 1);
    } else if (nID == ID_ZOOM_FIT_HEIGHT) {
        // No width: the vertical scale applies and the page is centred.
        const int x = ptOrigin.x + sizeArea.cx / 2;
        rect.Begin(record(x, ptOrigin.y));
        rect.MoveCorner(record(x, ptOrigin.y + sizeArea.cy));
        ZoomToFit(rect, 0);
    }
}

void CScrollZoomView::ZoomToFit(CSelectionRect& rect, int nMode)
{
    // The size is compared before and after, and the fit is repeated at most once, so a bar that
    // keeps coming and going can't cause an endless loop.
    CRect rectBefore;
    GetClientRect(&rectBefore);
    ZoomToRect(&rect, nMode);
    // A bar that the new zoom brings or takes away changes the room the
    // area fits into; once more then fits the room that is left.
    CRect rectAfter;
    GetClientRect(&rectAfter);
    if (rectAfter.Size() != rectBefore.Size())
        ZoomToRect(&rect, nMode);
}

void CScrollZoomView::OnUpdateZoomCommand(CCmdUI* pCmdUI)
{
    if (pCmdUI == nullptr)
        return;
    const double dFactor = GetZoomDisplayFactor();
    const UINT nID = static_cast<UINT>(pCmdUI->m_nID);
    // Rounded up to a whole percent: 99.2 is marked as 100. If the result is not in the table, no
    // radio mark is set here.
    const int nShown = static_cast<int>(std::ceil(dFactor * m_dZoom));
    const auto shown = std::find(ZOOM_PERCENTS.begin(), ZOOM_PERCENTS.end(), nShown);
    if (shown != ZOOM_PERCENTS.end())
        pCmdUI->SetRadio(nID == ID_ZOOM_8 + static_cast<UINT>(shown - ZOOM_PERCENTS.begin()));

    const double dLowest = dFactor * MIN_ZOOM;
    const double dHighest = dFactor * MAX_ZOOM;
    // Looks at the nine entries from 8 to 50, and the next count at the four from 200 to 1600; 100
    // is in neither. With a lowest zoom of 11 percent, 8 and 10 are too small, so the first
    // enabled command is 12.
    const auto nTooSmall = std::count_if(ZOOM_PERCENTS.begin(), ZOOM_PERCENTS.begin() + 9,
                                         [dLowest](int nPercent) { return nPercent < dLowest; });
    const auto nTooLarge = std::count_if(ZOOM_PERCENTS.end() - 4, ZOOM_PERCENTS.end(),
                                         [dHighest](int nPercent) { return nPercent > dHighest; });
    const UINT nFirstEnabled = ID_ZOOM_8 + static_cast<UINT>(nTooSmall);
    const UINT nLastEnabled = ID_ZOOM_1600 - static_cast<UINT>(nTooLarge);
    // Ids above ID_ZOOM_1600 are the fit commands, which have no fixed percentage and stay
    // enabled.
    pCmdUI->Enable(nID > ID_ZOOM_1600 || (nID >= nFirstEnabled && nID <= nLastEnabled));
}

} // namespace tv
