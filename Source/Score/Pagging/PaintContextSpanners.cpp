// The spanners of the paint context: lines that run over several measures,
// drawn view by view and clipped to the view.

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Score/Pagging/PaintContext.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The fine position of a five-line staff's middle line: lines at or below
// it hook upward, those above it downward.
constexpr int kMiddleLinePosition = 0x8800400;
constexpr int kStep = 256;

} // namespace

void CPaintContext::DrawExtensionLine(int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, int nPosition,
                                      int nHookPosition, int nOffset)
{
    if (m_pDC == nullptr)
        return;
    const int yl = PositionToY(nPosition);
    const int yh = PositionToY(nHookPosition);
    const int t = std::abs(yh - yl) + 1;
    const CPoint origin = m_pDC->GetViewportOrg();
    CRgn clip;
    clip.CreateRectRgn(ToDeviceX(nSegStart) + origin.x, std::min(yl, yh) - t + origin.y,
                       ToDeviceX(nSegEnd) + 1 + origin.x, std::max(yl, yh) + t + origin.y);
    m_pDC->SelectClipRgn(&clip);
    LOGPEN current{PS_SOLID, {0, 0}, m_pDC->GetTextColor()};
    if (m_pDC->GetCurrentPen() != nullptr)
        m_pDC->GetCurrentPen()->GetLogPen(&current);
    CPen dashed(PS_DASH, current.lopnWidth.x, current.lopnColor);
    CPen solid(PS_SOLID, current.lopnWidth.x, current.lopnColor);
    const int xs = ToDeviceX(nSpanStart) + nOffset;
    const int xe = ToDeviceX(nSpanEnd);
    CPen* pPrevious = m_pDC->SelectPen(&dashed);
    if (xs < xe) {
        m_pDC->MoveTo(xs, yl);
        m_pDC->LineTo(xe, yl);
        m_pDC->SelectPen(&solid);
        m_pDC->LineTo(xe, yh);
    }
    m_pDC->SelectPen(pPrevious);
    m_pDC->SelectClipRgn(nullptr);
}

void CPaintContext::DrawOctaveLine(BOOL bShowText, int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd,
                                   BOOL bAlta, int nPosition)
{
    PrepareStaffFonts();
    if (bShowText)
        DrawOctavaText(ToDeviceX(nSpanStart), PositionToY(nPosition), bAlta);
    const int nHook = nPosition <= kMiddleLinePosition ? nPosition + kStep : nPosition - kStep;
    DrawExtensionLine(nSpanStart, nSegStart, nSegEnd, nSpanEnd, nPosition, nHook, GetStaffLineSpacing() * 7 / 2);
}

void CPaintContext::DrawGlissando(int x1, int nPosition1, int x2, int nPosition2, int nSegStart, int nSegEnd)
{
    if (m_pDC == nullptr)
        return;
    const int y1 = PositionToY(nPosition1);
    const int y2 = PositionToY(nPosition2);
    const CPoint origin = m_pDC->GetViewportOrg();
    CRgn clip;
    clip.CreateRectRgn(ToDeviceX(nSegStart) + origin.x, std::min(y1, y2) - 10 + origin.y,
                       ToDeviceX(nSegEnd) + origin.x, std::max(y1, y2) + 10 + origin.y);
    m_pDC->SelectClipRgn(&clip);
    PushPen(m_pDC->GetTextColor(), static_cast<int>(GetZoom() * 2 / 100), PS_SOLID);
    m_pDC->MoveTo(ToDeviceX(x1), y1);
    m_pDC->LineTo(ToDeviceX(x2), y2);
    PopPens(1);
    m_pDC->SelectClipRgn(nullptr);
}

void CPaintContext::DrawArpeggioLine(int x, const CLayoutStaffRow* pRow1, int nPosition1,
                                     const CLayoutStaffRow* pRow2, int nPosition2, BOOL bArrow)
{
    // Kept as they are, not through SetCurrentStaff, so that a paint with no
    // current staff yet has none afterwards either.
    const int nPage = m_nCurrentPage;
    const int nRow = m_nCurrentRow;
    const CLayoutStaffRow* pKey = m_pCurrentStaffKey;
    SetCurrentStaff(pRow1);
    const int y1 = PositionToY(nPosition1);
    // The wave is sized by the staff where the line begins.
    PrepareStaffFonts();
    SetCurrentStaff(pRow2);
    const int y2 = PositionToY(nPosition2);
    DrawArpeggio(ToDeviceX(x), y1, y2, bArrow);
    m_nCurrentPage = nPage;
    m_nCurrentRow = nRow;
    m_pCurrentStaffKey = pKey;
}

} // namespace tv
