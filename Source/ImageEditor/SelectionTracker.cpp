/*
 * Keeps a rectangle that the mouse draws or reshapes. Begin fixes which part a drag moves and
 * takes the mouse, Track applies each new point to that part, and End goes back to idle and can
 * tidy the result. The mode links them: while it is set, HitTest answers it instead of looking at
 * the point.
 */
#include "ImageEditor/SelectionTracker.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/Wnd.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"

namespace tv {

CSelectionTracker CSelectionTracker::FromRect(const RECT& rect)
{
    CSelectionTracker tracker;
    tracker.m_rect = rect;
    return tracker;
}

void CSelectionTracker::Reset()
{
    m_rect.SetRectEmpty();
    m_anchor = CPoint(0, 0);
    m_nMode = HIT_NONE;
    m_nValue = 0;
}

int CSelectionTracker::Begin(POINT point, CWnd* pView, int nCode, int nValue)
{
    if (nCode == HIT_NONE) {
        m_rect.SetRect(point.x, point.y, point.x, point.y);
        // The new rectangle has no size yet, so dragging its bottom-right corner makes it grow
        // from the pressed point.
        nCode = HIT_BOTTOM_RIGHT;
    }
    m_nMode = nCode;
    m_nValue = nValue;
    m_anchor = point;
    if (pView != nullptr)
        pView->SetCapture();
    return m_nMode;
}

int CSelectionTracker::HitTest(POINT point) const
{
    if (m_nMode != HIT_NONE)
        return m_nMode;
    if (m_rect.IsRectEmpty())
        return HIT_NONE;
    CRect outer = m_rect;
    outer.InflateRect(BAND, BAND);
    if (!outer.PtInRect(point))
        return HIT_NONE;
    // For a rectangle from 100 to 200 on both axes, the outer one spans 96 to 204 and the inner
    // one 104 to 196. The point (102, 150) lies between them, left of the inner one and level with
    // it, so it hits the left edge; (102, 98) hits the top-left corner.
    CRect inner = m_rect;
    inner.DeflateRect(BAND, BAND);
    if (inner.PtInRect(point))
        return HIT_INSIDE;
    if (point.x > inner.left && point.x < inner.right)
        return point.y >= inner.bottom ? HIT_BOTTOM : HIT_TOP;
    if (point.x <= inner.left)
        return point.y < inner.top ? HIT_TOP_LEFT : point.y >= inner.bottom ? HIT_BOTTOM_LEFT : HIT_LEFT;
    return point.y < inner.top ? HIT_TOP_RIGHT : point.y >= inner.bottom ? HIT_BOTTOM_RIGHT : HIT_RIGHT;
}

void CSelectionTracker::Track(POINT point)
{
    switch (m_nMode) {
    case HIT_INSIDE:
        // Only moving needs the anchor, which follows the pointer after each call, so the shift is
        // the step since the last point.
        m_rect.OffsetRect(point.x - m_anchor.x, point.y - m_anchor.y);
        break;
    case HIT_LEFT:
        m_rect.left = point.x;
        break;
    case HIT_RIGHT:
        m_rect.right = point.x;
        break;
    case HIT_TOP:
        m_rect.top = point.y;
        break;
    case HIT_BOTTOM:
        m_rect.bottom = point.y;
        break;
    case HIT_TOP_LEFT:
        m_rect.left = point.x;
        m_rect.top = point.y;
        break;
    case HIT_BOTTOM_RIGHT:
        m_rect.right = point.x;
        m_rect.bottom = point.y;
        break;
    case HIT_TOP_RIGHT:
        m_rect.right = point.x;
        m_rect.top = point.y;
        break;
    case HIT_BOTTOM_LEFT:
        m_rect.left = point.x;
        m_rect.bottom = point.y;
        break;
    default:
        break;
    }
    m_anchor = point;
}

bool CSelectionTracker::End(bool bNormalise)
{
    m_nMode = HIT_NONE;
    ReleaseCapture();
    // Without normalising, the corners stay as dragged, so a line drawn between them keeps its
    // direction.
    if (!bNormalise)
        return true;
    m_rect.NormalizeRect();
    if (m_rect.IsRectEmpty()) {
        m_rect.right = m_rect.left;
        m_rect.bottom = m_rect.top;
        return false;
    }
    return true;
}

void CSelectionTracker::DrawFrame(CDC* pDC) const
{
    // Compares the sizes with zero instead of asking for emptiness, so a rectangle dragged past
    // its opposite side, with negative sizes, is still drawn.
    if (pDC == nullptr || m_rect.Width() == 0 || m_rect.Height() == 0)
        return;
    // Drawing the same outline a second time in this mode restores the pixels beneath it.
    const int nOldMode = pDC->SetROP2(R2_NOTXORPEN);
    pDC->MoveTo(m_rect.left, m_rect.top);
    pDC->LineTo(m_rect.right, m_rect.top);
    pDC->LineTo(m_rect.right, m_rect.bottom);
    pDC->LineTo(m_rect.left, m_rect.bottom);
    pDC->LineTo(m_rect.left, m_rect.top);
    pDC->SetROP2(nOldMode);
}

void CSelectionTracker::DrawLine(CDC* pDC, int nWidth, COLORREF crColor, int nDrawMode) const
{
    if (pDC == nullptr)
        return;
    CPen pen(PS_SOLID, nWidth, crColor);
    CPen* pOldPen = pDC->SelectPen(&pen);
    const int nOldMode = pDC->SetROP2(nDrawMode);
    pDC->MoveTo(m_rect.left, m_rect.top);
    pDC->LineTo(m_rect.right, m_rect.bottom);
    pDC->SetROP2(nOldMode);
    // The old pen has to be back in place before the local one is destroyed.
    pDC->SelectPen(pOldPen);
}

} // namespace tv
