// The base bodies of the window's handler virtuals: most hand the Qt event
// back to Qt (default processing).

#include "Mac/MacMFC/Wnd.h"

#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace tv {

// The parent is asked first, and it asks its own parent in turn, so the outermost window has the
// first say. This window acts only when no ancestor claimed the cursor, and then only over the
// bottom border.
BOOL CWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_pParent != nullptr && m_pParent->OnSetCursor(pWnd, nHitTest, message))
        return TRUE;
    if (nHitTest != HTBOTTOM)
        return FALSE;
    CCursor* pCursor = LoadCursorA(nullptr, IDC_SIZENS);
    if (pCursor != nullptr && !IsSpecialHandle(m_hWnd))
        pCursor->Apply(m_hWnd);
    // TRUE is returned even when no cursor was applied, which ends the search for the windows
    // further down as well.
    return TRUE;
}

void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}

LRESULT CWnd::OnActivateTopLevel(WPARAM, LPARAM)
{
    Default();
    return 0;
}

void CWnd::OnCancelMode()
{
    Default();
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}

// The null brush means that no colour was chosen; in the dispatch it becomes a result of 0, which
// ReflectControlColor treats as unhandled.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    Default();
    return nullptr;
}

void CWnd::OnEnable(BOOL)
{
    Default();
}

void CWnd::OnEndSession(BOOL)
{
    Default();
}

void CWnd::OnEnterIdle(UINT, CWnd*)
{
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*)
{
    Default();
    // The result is fixed and does not depend on what Default() did; an override that paints the
    // background itself has to return its own value.
    return FALSE;
}

void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*)
{
    Default();
    return 0;
}

void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
    Default();
}

void CWnd::OnMove(int, int)
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

void CWnd::OnParentNotify(WPARAM, LPARAM)
{
    Default();
}

BOOL CWnd::OnQueryEndSession()
{
    Default();
    return FALSE;
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

BOOL CWnd::OnNcActivate(BOOL)
{
    Default();
    return FALSE;
}

BOOL CWnd::OnNcCreate(LPCREATESTRUCT)
{
    Default();
    return FALSE;
}

// Compares in global coordinates, so the point must be a screen position. Borders are not told
// apart: inside the widget gives HTCLIENT, outside gives 0. A widget at (100, 50) of size 200 x 80
// covers x 100 to 299 and y 50 to 129, so (300, 60) gives 0.
UINT CWnd::OnNcHitTest(CPoint point)
{
    if (m_pOwnWidget == nullptr)
        return 0;
    const QRect client(m_pOwnWidget->mapToGlobal(QPoint(0, 0)), m_pOwnWidget->size());
    return client.contains(QPoint(point.x, point.y)) ? HTCLIENT : 0;
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

// Only scrolling without a scroll bar object goes to Default(). With one, the base does nothing,
// and an override has to move the content.
void CWnd::OnHScroll(UINT, UINT, CWnd* pScrollBar)
{
    if (pScrollBar == nullptr)
        Default();
}

void CWnd::OnVScroll(UINT, UINT, CWnd* pScrollBar)
{
    if (pScrollBar == nullptr)
        Default();
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnMButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}

int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    Default();
    return 0;
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseLeave()
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    Default();
    return FALSE;
}

void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnInitMenu(CMenu*)
{
    Default();
}

void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}

int CWnd::OnCompareItem(int, void*)
{
    Default();
    return 0;
}

void CWnd::OnDeleteItem(int, void*)
{
    Default();
}

void CWnd::OnDrawItem(int, void*)
{
    Default();
}

void CWnd::OnMeasureItem(int, void* lpMeasureItemStruct)
{
    // A control that has a window object measures its items itself.
    const auto* pItem = static_cast<const MEASUREITEMSTRUCT*>(lpMeasureItemStruct);
    // A menu item has no control window to look up, so it goes straight to Default(), as does a
    // null structure.
    if (pItem != nullptr && pItem->CtlType != ODT_MENU
        && GetDescendantWindow(m_hWnd, static_cast<int>(pItem->CtlID), TRUE) != nullptr)
        return;
    Default();
}

// With a list box object the key ends here: the result is 0 and Default() is not called.
// OnCharToItem follows the same rule.
int CWnd::OnVKeyToItem(UINT, CWnd* pListBox, UINT)
{
    if (pListBox == nullptr)
        Default();
    return 0;
}

int CWnd::OnCharToItem(UINT, CWnd* pListBox, UINT)
{
    if (pListBox == nullptr)
        Default();
    return 0;
}

void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*)
{
    Default();
}

// Unlike most bodies here, this one and OnDisplayChange do not call Default(); they just answer 0.
LRESULT CWnd::OnCtlColorMessage(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CWnd::OnDisplayChange(WPARAM, LPARAM)
{
    return 0;
}

} // namespace tv
