/*
 * Draws a scaled picture of a page with its margin lines, centred in the window, and converts
 * window points back to page units. SetPage stores the measurements and asks for a repaint; OnDraw
 * passes the client area to DrawPage. Drawing and ClientToPage both take rectangle and scale from
 * GetPageRect, which keeps them in agreement.
 */
#include "UI/PagePreviewWnd.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include <algorithm>

namespace tv {

namespace {

constexpr int PAGE_SHADOW_OFFSET = 4;
constexpr COLORREF PAGE_PAPER_COLOUR = 0xFFFFFF;

} // namespace

CPagePreviewWnd::CPagePreviewWnd() = default;

CPagePreviewWnd::~CPagePreviewWnd() = default;

BOOL CPagePreviewWnd::SetPage(const CSize& sizePage, const CRect& rectMargins, int nShadow)
{
    m_sizePage = sizePage;
    m_rectMargins = rectMargins;
    m_nShadow = nShadow;
    // The page may be set before the window exists; there is nothing to repaint then.
    if (m_hWnd != nullptr)
        Invalidate();
    return TRUE;
}

bool CPagePreviewWnd::GetPageRect(const CRect& rectClient, CRect& rectPage, double& dScale) const
{
    rectPage = CRect();
    dScale = 0;
    // A zero or negative extent, typed into a custom size, gives no scale.
    if (m_sizePage.cx <= 0 || m_sizePage.cy <= 0 || rectClient.IsRectEmpty())
        return false;
    const int nClientWidth = rectClient.Width();
    const int nClientHeight = rectClient.Height();
    // The tighter direction decides. A page of 1000 x 2000 in a client area of 200 x 300 gives
    // min(0.2, 0.15) = 0.15, which PAGE_FILL then scales.
    dScale = std::min(double(nClientWidth) / m_sizePage.cx, double(nClientHeight) / m_sizePage.cy) * PAGE_FILL;
    rectPage = CRect(0, 0, static_cast<int>(m_sizePage.cx * dScale), static_cast<int>(m_sizePage.cy * dScale));
    rectPage.OffsetRect(rectClient.left + ((nClientWidth - rectPage.Width()) >> 1),
                        rectClient.top + ((nClientHeight - rectPage.Height()) >> 1));
    return true;
}

void CPagePreviewWnd::DrawPage(CDC* pDC, const CRect& rectClient) const
{
    CRect page;
    double dScale = 0;
    if (pDC == nullptr || !GetPageRect(rectClient, page, dScale))
        return;
    CRect margins(page.left + static_cast<int>(m_rectMargins.left * dScale),
                  page.top + static_cast<int>(m_rectMargins.top * dScale),
                  page.right - static_cast<int>(m_rectMargins.right * dScale),
                  page.bottom - static_cast<int>(m_rectMargins.bottom * dScale));
    // Margins larger than the page are held at its edges, so no line is drawn outside the paper.
    margins.left = std::clamp<int>(margins.left, page.left, page.right);
    margins.right = std::clamp<int>(margins.right, page.left, page.right);
    margins.top = std::clamp<int>(margins.top, page.top, page.bottom);
    margins.bottom = std::clamp<int>(margins.bottom, page.top, page.bottom);

    const COLORREF crShadow = GetSysColor(COLOR_BTNSHADOW);
    if (m_nShadow != 0) {
        // Drawn before the page, which then covers all but the strip at the right and bottom.
        CRect shadow = page;
        shadow.OffsetRect(PAGE_SHADOW_OFFSET, PAGE_SHADOW_OFFSET);
        pDC->FillSolidRect(&shadow, crShadow);
    }
    CBrush white(PAGE_PAPER_COLOUR);
    CBrush* pOldBrush = pDC->SelectBrush(&white);
    pDC->Rectangle(page.left, page.top, page.right, page.bottom);
    // A width of 0 gives a GDI pen one pixel wide at any scale.
    CPen pen(PS_SOLID, 0, crShadow);
    CPen* pOldPen = pDC->SelectPen(&pen);
    for (const int x : {margins.left, margins.right}) {
        pDC->MoveTo(x, page.top);
        pDC->LineTo(x, page.bottom);
    }
    for (const int y : {margins.top, margins.bottom}) {
        pDC->MoveTo(page.left, y);
        pDC->LineTo(page.right, y);
    }
    // The old objects go back before pen and white are destroyed at the end of the function, as
    // GDI objects must not be deleted while selected.
    pDC->SelectPen(pOldPen);
    pDC->SelectBrush(pOldBrush);
}

CPoint CPagePreviewWnd::ClientToPage(CPoint ptClient) const
{
    CRect client;
    GetClientRect(&client);
    CRect page;
    double dScale = 0;
    // Without a scale the division below is impossible, so the result is (0, 0).
    if (!GetPageRect(client, page, dScale))
        return CPoint(0, 0);
    // With the page's left edge at 20 and a scale of 0.5, x = 40 gives 40. Points outside the page
    // are not clamped and can come out negative.
    return CPoint(static_cast<int>((ptClient.x - page.left) / dScale),
                  static_cast<int>((ptClient.y - page.top) / dScale));
}

void CPagePreviewWnd::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    DrawPage(pDC, client);
}

} // namespace tv
