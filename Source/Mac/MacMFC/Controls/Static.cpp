/*
 * Presents a QLabel as a static control and handles its presses, painting and owner drawing. The
 * press and paint handlers choose by the style bits and report through SetQtEventHandled whether
 * Qt should still process the event. CStaticColor shows its colour through the widget's palette
 * instead of drawing it.
 */
#include "Mac/MacMFC/Controls/Static.h"

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/ControlID.h"

#include <QLabel>
#include <QPalette>

namespace tv {

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BEGIN_MESSAGE_MAP(CStatic, CWnd)
    ON_MESSAGE_SIG(WM_LBUTTONDOWN, AfxSig_vwp2, OnLButtonDown)
    ON_MESSAGE_SIG(WM_PAINT, AfxSig_vv, OnPaint)
END_MESSAGE_MAP()

CStatic::CStatic()
{
    m_nKindTag = CONTROL_KIND_STATIC;
}

CStatic::~CStatic()
{
    DestroyWindow();
}

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

void CStatic::DrawItem(void*)
{
}

bool CStatic::CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT)
{
    auto* pLabel = new QLabel(QString::fromUtf8(lpszWindowName != nullptr ? lpszWindowName : ""), pParent);
    // setAlignment replaces both axes, so the label's vertical part is merged back in. A result of
    // 0 keeps the label's default alignment.
    if (const int nAlign = AlignmentOfTextStyle(dwStyle))
        pLabel->setAlignment(Qt::Alignment(nAlign) | (pLabel->alignment() & Qt::AlignVertical_Mask));
    pLabel->setGeometry(CRect(rect));
    m_pOwnWidget = pLabel;
    m_nKindTag = CONTROL_KIND_STATIC;
    return true;
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<void*>(lParam));
    return TRUE;
}

void CStatic::OnLButtonDown(UINT, CPoint)
{
    if ((GetStyle() & SS_NOTIFY) == 0) {
        SetQtEventHandled(FALSE);
        return;
    }
    SetQtEventHandled(TRUE);
    if (CWnd* pParent = GetParent()) {
        const auto nID = static_cast<WORD>(GetDlgCtrlID());
        // The low word carries the control id, cut to 16 bits, and the high word the notification
        // code. Id 1001 with STN_CLICKED gives 0x3E9.
        pParent->SendMessage(WM_COMMAND, static_cast<WPARAM>(nID) | static_cast<WPARAM>(STN_CLICKED) << 16,
                             reinterpret_cast<LPARAM>(m_hWnd));
    }
}

void CStatic::OnDraw(CDC* pDC)
{
    // The low four bits hold a type number, not separate flags, so they are compared as a whole:
    // style 0x107 gives 7 and still draws the frame with SS_NOTIFY set.
    if ((GetStyle() & 0xF) != SS_BLACKFRAME) {
        SetQtEventHandled(FALSE);
        return;
    }
    CRect rect;
    GetClientRect(&rect);
    CBrush black(COLORREF{0});
    pDC->FrameRect(&rect, &black);
    SetQtEventHandled(TRUE);
}

IMPLEMENT_DYNAMIC(CStaticColor, CStatic)

CStaticColor::CStaticColor()
{
    m_nKindTag = CONTROL_KIND_COLOR;
}

CStaticColor::~CStaticColor() = default;

void CStaticColor::SetColor(COLORREF crColor)
{
    if (m_hWnd == nullptr)
        return;
    // Qt paints the Window colour by itself only with this flag on. The palette is copied and
    // changed in one role, so the text and other colours stay.
    m_hWnd->setAutoFillBackground(true);
    QPalette palette = m_hWnd->palette();
    palette.setColor(QPalette::Window, ColorFromColorRef(crColor));
    m_hWnd->setPalette(palette);
}

} // namespace tv
