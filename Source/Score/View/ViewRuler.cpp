/*
 * Draws a ruler along the top or left edge of a score view and lets the markers on it be dragged.
 * Every draw, press and drag takes a fresh Geometry from the view, which converts between page
 * positions and pixels, so zoom and scroll are not stored here. One set of code serves both
 * directions by working in "along" and "across" coordinates. A drag runs in three steps that share
 * the dragged marker's ID: HitTest picks it, Drag moves the marker, and EndDrag reports the final
 * position to the view and clears the ID.
 */
#include "Score/View/ViewRuler.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/View/Tonvia4View.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

constexpr COLORREF BLACK = 0x000000;
constexpr COLORREF WHITE = 0xFFFFFF;
// Across the ruler: the page strip, the label baseline and the ticks.
constexpr int STRIP_FROM = 3;
constexpr int STRIP_TO = 17;
constexpr int LABEL_ACROSS = 13;
// Both kinds of tick are centred on 10, the middle of the strip from 3 to 17.
constexpr int LONG_TICK_FROM = 8;
constexpr int LONG_TICK_TO = 12;
constexpr int SHORT_TICK_FROM = 9;
constexpr int SHORT_TICK_TO = 11;
constexpr int LABEL_FONT_HEIGHT = 10;
// A press in this first half across the ruler is on side 1.
constexpr int HALF = CViewRuler::THICKNESS / 2;

} // namespace

CViewRuler::CViewRuler(bool bVertical) : m_bVertical(bVertical) {}

// Negative positions are raised to 0, the same lower limit that Drag keeps. ID 0 means "nothing
// dragged" elsewhere in the class, so a marker with that ID cannot be moved.
void CViewRuler::AddMarker(int nPosition, int nID, BYTE bSide, BYTE bSimple, COLORREF crFill, COLORREF crShadow,
                           COLORREF crHighlight)
{
    m_markers.push_back({bSide, bSimple, crHighlight, crShadow, crFill, nID, std::max(nPosition, 0)});
}

// Gives the pixel counted from behind the corner square, which is why Draw shifts the viewport
// before using it. With origin 20, scroll 50 and zoom 200, position 100 lies at 20 - 50 + 200 =
// 170.
int CViewRuler::Geometry::ToPixel(int nPosition) const
{
    return nOrigin - nScroll + static_cast<int>(nPosition * dZoom / 100);
}

// The way back from a view coordinate, which counts from the window's edge and so includes the
// corner's THICKNESS. The factor 100 cancels the percent of the zoom: in the example above, 170 +
// THICKNESS gives 20000, and divided by 200 that is position 100 again.
long long CViewRuler::Geometry::ToHundredths(int nCoordinate) const
{
    return (static_cast<long long>(nScroll) + nCoordinate - nOrigin - THICKNESS) * 100;
}

// Needs a zoom above 0; HitTest and Drag return early otherwise. Fractions are cut off towards
// zero.
long long CViewRuler::Geometry::ToPosition(long long nHundredths) const
{
    return static_cast<long long>(static_cast<double>(nHundredths) / dZoom);
}

// Without a view the default values are returned, and without an editing context the origin and
// page length keep theirs, so drawing still works with an empty score.
CViewRuler::Geometry CViewRuler::GetGeometry() const
{
    Geometry geometry;
    if (m_pView == nullptr)
        return geometry;
    geometry.dZoom = m_pView->GetZoom();
    const CPoint ptScroll = m_pView->GetScrollPosition();
    geometry.nScroll = m_bVertical ? ptScroll.y : ptScroll.x;
    if (CScoreContext* pContext = m_pView->GetContext()) {
        const CPoint ptOrigin = pContext->GetPageOrigin(true);
        const CSize sizePage = pContext->GetPageSize();
        geometry.nOrigin = m_bVertical ? ptOrigin.y : ptOrigin.x;
        geometry.nPageLength = m_bVertical ? sizePage.cy : sizePage.cx;
    }
    CRect rectClient;
    m_pView->GetClientRect(&rectClient);
    geometry.nViewLength = m_bVertical ? rectClient.Height() : rectClient.Width();
    geometry.dUnit = m_pView->GetRulerScale();
    return geometry;
}

// Swaps the two coordinates for the vertical ruler, so the drawing code need not be written twice.
CPoint CViewRuler::At(int nAlong, int nAcross) const
{
    return m_bVertical ? CPoint(nAcross, nAlong) : CPoint(nAlong, nAcross);
}

// Paints back to front: the band, then the page strip with scale and markers, and the corner
// square last. The pen and brush found in the DC go back in at the end, before the local ones
// selected here are destroyed.
void CViewRuler::Draw(CDC* pDC) const
{
    const Geometry geometry = GetGeometry();
    CBrush faceBrush;
    faceBrush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    CBrush whiteBrush;
    whiteBrush.CreateSolidBrush(WHITE);
    CPen facePen;
    facePen.CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNFACE));
    CPen lightPen;
    lightPen.CreatePen(PS_SOLID, 0, GetSysColor(COLOR_3DLIGHT));
    CPen shadowPen;
    shadowPen.CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
    CPen blackPen;
    blackPen.CreatePen(PS_SOLID, 0, BLACK);
    CPen* pOldPen = pDC->SelectPen(&facePen);
    CBrush* pOldBrush = pDC->SelectBrush(&faceBrush);

    // The band with a lit outer edge and a shaded inner one.
    CRect rectClient;
    if (m_pView != nullptr)
        m_pView->GetClientRect(&rectClient);
    const CPoint ptBandEnd = m_bVertical ? CPoint(THICKNESS, rectClient.Height()) : CPoint(rectClient.Width(), THICKNESS);
    pDC->Rectangle(0, 0, ptBandEnd.x, ptBandEnd.y);
    pDC->SelectPen(&lightPen);
    pDC->MoveToPoint(At(0, 0));
    pDC->LineToPoint(At(geometry.nViewLength, 0));
    pDC->SelectPen(&shadowPen);
    pDC->MoveToPoint(At(0, THICKNESS - 1));
    pDC->LineToPoint(At(geometry.nViewLength, THICKNESS - 1));

    // Past the corner square: the page, the scale and the markers.
    const CPoint ptCorner = At(THICKNESS, 0);
    pDC->OffsetViewportOrg(ptCorner.x, ptCorner.y);
    pDC->SelectPen(&blackPen);
    pDC->SelectBrush(&whiteBrush);
    const CPoint ptStripFrom = At(geometry.ToPixel(0), STRIP_FROM);
    const CPoint ptStripTo = At(geometry.ToPixel(geometry.nPageLength), STRIP_TO);
    pDC->Rectangle(ptStripFrom.x, ptStripFrom.y, ptStripTo.x, ptStripTo.y);
    DrawScale(pDC, geometry);
    for (const tagMarker& marker : m_markers)
        DrawMarker(pDC, marker, geometry.ToPixel(marker.position));
    // Takes back exactly the shift made above, so that the corner is drawn at the window's own
    // origin.
    pDC->OffsetViewportOrg(-ptCorner.x, -ptCorner.y);

    // The corner comes last to cover what has scrolled beneath it. With origin 20 and scroll 50,
    // for instance, the page strip begins at pixel -30, inside or before the corner.
    pDC->SelectPen(&lightPen);
    pDC->SelectBrush(&faceBrush);
    pDC->Rectangle(0, 0, THICKNESS, THICKNESS);
    pDC->SelectPen(&shadowPen);
    pDC->MoveTo(THICKNESS - 2, 0);
    pDC->LineTo(THICKNESS - 2, THICKNESS - 2);
    pDC->LineTo(0, THICKNESS - 2);
    pDC->SelectPen(pOldPen);
    pDC->SelectBrush(pOldBrush);
}

void CViewRuler::DrawScale(CDC* pDC, const Geometry& geometry) const
{
    // At zoom 0 the unit has no length: it counts as one pixel.
    const double dUnit = std::max(1.0, geometry.dUnit);
    // The smallest whole number of units whose labels stand at least MIN_LABEL_STEP apart: a unit
    // of 0.4 times that step gives 2.5, rounded up to 3. The tiny subtraction keeps an exact
    // quotient that floating point has pushed a hair too high from being rounded up by one more.
    const int nUnitsPerLabel = static_cast<int>(std::ceil(MIN_LABEL_STEP / dUnit - 1e-9));
    const int i = std::max(1, nUnitsPerLabel);
    const double g = i * dUnit;
    const double h = g / 2;

    CFont font;
    // Windows fonts take angles in tenths of a degree, so 900 turns the text by 90 degrees to run
    // along the vertical ruler.
    const int nTurn = m_bVertical ? 900 : 0;
    font.CreateFont(LABEL_FONT_HEIGHT, 0, nTurn, nTurn, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* pOldFont = pDC->SelectFont(&font);
    const UINT nOldAlign = pDC->SetTextAlign(TA_CENTER | TA_BASELINE);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOldText = pDC->SetTextColor(BLACK);

    // Labels at whole steps from the page origin, from the step before the
    // ruler's start while they are before its end plus half a step.
    const double dStart = geometry.ToPixel(0);
    // With the page origin at 100 and 40 pixels per label, this is floor(-140 / 40) = -4, a label
    // at -60. For a ruler length of 300 the loop then ends with k = 5 at 300, since 340 is not
    // below 320. The step is at least one pixel, so the loop always ends.
    const long long kFirst = static_cast<long long>(std::floor((-g - dStart) / g));
    for (long long k = kFirst; dStart + k * g < geometry.nViewLength + h; ++k) {
        const double x = dStart + k * g;
        CString strLabel;
        // Labels count upwards on both sides of the page origin: k = -2 with 5 units per label
        // prints 10.
        strLabel.Format("%i", static_cast<int>(std::llabs(k * i)));
        const CPoint ptLabel = At(static_cast<int>(std::lround(x)), LABEL_ACROSS);
        pDC->TextOutString(ptLabel.x, ptLabel.y, strLabel);
        // Ticks are drawn only where every unit has its own label. At 40 pixels per unit the long
        // tick is 20 past the label and the short ones 10 to either side, so the three-quarter
        // mark comes from the next label.
        if (i != 1)
            continue;
        const auto tick = [&](double dAlong, int nFrom, int nTo) {
            const int nAlong = static_cast<int>(std::lround(dAlong));
            pDC->MoveToPoint(At(nAlong, nFrom));
            pDC->LineToPoint(At(nAlong, nTo));
        };
        tick(x + h, LONG_TICK_FROM, LONG_TICK_TO);
        tick(x - g / 4, SHORT_TICK_FROM, SHORT_TICK_TO);
        tick(x + g / 4, SHORT_TICK_FROM, SHORT_TICK_TO);
    }
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextAlign(nOldAlign);
    pDC->SelectFont(pOldFont);
}

// The pixel passed in is already converted, relative to the shifted viewport. The simple flag
// matters only on the vertical ruler; on the horizontal one such a marker gets the pointed shape
// as well.
void CViewRuler::DrawMarker(CDC* pDC, const tagMarker& marker, int p) const
{
    CPen blackPen;
    blackPen.CreatePen(PS_SOLID, 0, BLACK);
    CPen* pOldPen = pDC->SelectPen(&blackPen);
    CBrush* pOldBrush = nullptr;
    const bool bSide1 = marker.side != 0;
    if (m_bVertical && marker.simple != 0) {
        CBrush faceBrush;
        faceBrush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        pOldBrush = pDC->SelectBrush(&faceBrush);
        // A bar along the edge and a stub across towards the middle.
        const int nEdge = bSide1 ? 2 : 18;
        const int nBar = bSide1 ? 4 : 16;
        const int nStub = bSide1 ? 7 : 13;
        // On side 1 the bar spans 2 to 4 across and the stub 2 to 7; on the other side 16 to 18
        // and 13 to 18. There the edge is the larger number, so min and max put the corners in
        // order.
        pDC->Rectangle(std::min(nEdge, nBar), p - 5, std::max(nEdge, nBar), p + 5);
        pDC->Rectangle(std::min(nEdge, nStub), p - 1, std::max(nEdge, nStub), p + 1);
        // The old brush must be back in the DC before faceBrush is destroyed at the end of this
        // block.
        pDC->SelectBrush(pOldBrush);
        pDC->SelectPen(pOldPen);
        return;
    }
    // The tip points inward from the half the marker is on.
    const int nTip = bSide1 ? 9 : 10;
    const int nShoulder = bSide1 ? 4 : 15;
    const int nBase = bSide1 ? 2 : 17;
    const int nIn = bSide1 ? 1 : -1;   // one pixel towards the inside, across
    // On the horizontal ruler, side 1, at pixel 100 the points are (100, 9), (95, 4), (95, 2),
    // (105, 2) and (105, 4).
    const std::array<CPoint, 5> outline = {At(p, nTip), At(p - 5, nShoulder), At(p - 5, nBase), At(p + 5, nBase),
                                           At(p + 5, nShoulder)};
    CBrush fillBrush;
    fillBrush.CreateSolidBrush(marker.fill);
    pOldBrush = pDC->SelectBrush(&fillBrush);
    pDC->Polygon(outline.data(), static_cast<int>(outline.size()));
    // The edges again one pixel inside: lit on the left, shaded on the right.
    CPen highlightPen;
    highlightPen.CreatePen(PS_SOLID, 0, marker.highlight);
    CPen shadowPen;
    shadowPen.CreatePen(PS_SOLID, 0, marker.shadow);
    // Tip and base move towards each other: on side 1 from 9 to 8 and from 2 to 3, on the other
    // side from 10 to 11 and from 17 to 16.
    const CPoint ptTip = At(p, nTip - nIn);
    const CPoint ptLeftShoulder = At(p - 4, nShoulder);
    const CPoint ptLeftBase = At(p - 4, nBase + nIn);
    const CPoint ptRightBase = At(p + 4, nBase + nIn);
    const CPoint ptRightShoulder = At(p + 4, nShoulder);
    pDC->SelectPen(&highlightPen);
    pDC->MoveToPoint(ptTip);
    pDC->LineToPoint(ptLeftShoulder);
    pDC->LineToPoint(ptLeftBase);
    pDC->LineToPoint(ptRightBase);
    // Changing the pen leaves the current position alone, so the shaded line goes on from the
    // right end of the base and closes at the tip.
    pDC->SelectPen(&shadowPen);
    pDC->LineToPoint(ptRightShoulder);
    pDC->LineToPoint(ptTip);
    pDC->SelectBrush(pOldBrush);
    pDC->SelectPen(pOldPen);
}

// The old ID is cleared first, so a press that hits nothing leaves no marker for Drag to move.
void CViewRuler::HitTest(int x, int y)
{
    m_nDraggedID = 0;
    const Geometry geometry = GetGeometry();
    // At zoom 0 a pixel has no length in units.
    if (geometry.dZoom <= 0)
        return;
    const int t = m_bVertical ? y : x;
    const long long e = geometry.ToHundredths(t);
    const long long f = geometry.ToPosition(e);
    // The reach of HIT_PIXELS pixels in position units, measured at the press itself. It shrinks
    // as the zoom grows, so the reach on the screen stays about the same.
    const long long w = geometry.ToPosition(e + HIT_PIXELS * 100) - f;
    const bool bSide1 = (m_bVertical ? x : y) < HALF;
    // The loop does not stop at the first hit: where markers overlap, the last one wins, which is
    // also the one Draw paints on top.
    for (const tagMarker& marker : m_markers) {
        if ((marker.side != 0) == bSide1 && std::llabs(marker.position - f) < w)
            m_nDraggedID = marker.id;
    }
}

void CViewRuler::Drag(int nCoordinate)
{
    const Geometry geometry = GetGeometry();
    if (geometry.dZoom <= 0 || m_nDraggedID == 0)
        return;
    // Clamped while still a long long, so that the cast to int below cannot overflow and a drag
    // before the page's start stops at 0.
    const long long v = std::clamp<long long>(geometry.ToPosition(geometry.ToHundredths(nCoordinate)), 0, INT_MAX);
    // Markers that share the dragged ID all move to the same position.
    for (tagMarker& marker : m_markers) {
        if (marker.id == m_nDraggedID)
            marker.position = static_cast<int>(v);
    }
}

void CViewRuler::EndDrag()
{
    // The search uses the dragged ID and so has to come before the ID is cleared. It runs from the
    // back, to take the marker that HitTest would have favoured.
    const auto last = std::find_if(m_markers.rbegin(), m_markers.rend(),
                                   [this](const tagMarker& marker) { return marker.id == m_nDraggedID; });
    const int nID = m_nDraggedID;
    // Cleared before the view is told, so the view's handler already finds the ruler without a
    // drag. A press released without moving is reported too, with the unchanged position.
    m_nDraggedID = 0;
    if (nID != 0 && last != m_markers.rend() && m_pView != nullptr)
        m_pView->OnRulerMarkerMoved(nID, last->position);
}

} // namespace tv
