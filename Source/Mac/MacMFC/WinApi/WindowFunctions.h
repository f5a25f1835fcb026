#pragma once
// Win32 window functions answered from Qt. A window handle is a QWidget
// pointer: a control carries a tv::ControlID in its "WPID" property, any
// other widget (or a control of kind 'View') is a top-level window. The
// values 0, 1, -1 and -2 (the insert-after codes of SetWindowPos) are never
// windows. What Qt cannot do is answered with the neutral Win32 result.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

#include <optional>

class QMdiSubWindow;

namespace tv {

// True for the handle values that never name a widget (0, 1, -1, -2).
bool IsSpecialHandle(HWND hWnd) noexcept;
// The "WPID" of the widget, converted to a ControlID when Qt can; none when
// the widget has no such value.
std::optional<ControlID> ReadControlID(HWND hWnd);
bool IsChildControl(HWND hWnd);
bool IsTopLevelWidget(HWND hWnd);

HWND GetActiveWindow();
HWND GetFocus();
// The window itself when it is a top-level window and the active one.
HWND GetLastActivePopup(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
// Whether hWndParent is the direct parent widget of hWnd.
BOOL IsChild(HWND hWndParent, HWND hWnd);
// The first child that is a widget.
HWND GetTopWindow(HWND hWnd);
// GW_HWNDNEXT, GW_HWNDPREV and GW_CHILD of a top-level window; null otherwise.
HWND GetWindow(HWND hWnd, UINT uCmd);
// Activates and raises a top-level window, or the MDI sub-window that holds
// a control; FALSE when there is neither.
BOOL BringWindowToTop(HWND hWnd);
// CWnd::SetWindowPos of the window objects of both widgets; 0 when a widget
// has no window object. The insert-after codes stand for CWnd::wndTop,
// wndBottom, wndTopMost and wndNoTopMost.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);

BOOL IsWindow(HWND hWnd);
// A control's parent widget; for a top-level window the main frame's widget.
HWND GetParent(HWND hWnd);
// The frame rectangle in global coordinates.
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
// Places the frame (the widget with its decoration) on the given rectangle.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
// The widget size whose frame measures the asked size: the asked size plus
// what the decoration adds (frame size minus widget size) taken off.
QSize SizeInsideFrame(const QSize& asked, const QSize& widgetSize, const QSize& frameSize);
// Returns TRUE when the window was disabled before.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
// Deletes the widget from the event loop; FALSE when it is no window.
BOOL DestroyWindow(HWND hWnd);
// Returns the previous holder: the active window for a top-level window,
// else the focus widget of the widget's window.
HWND SetFocus(HWND hWnd);

// The control of an id inside a top-level window, by kind in a fixed order;
// null (with a not-implemented report) when none has it.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
// The first descendant whose ControlID equals the given one.
HWND FindChildControl(HWND hWndRoot, const ControlID& id);
int GetDlgCtrlID(HWND hWnd);
void SetWindowControlId(HWND hWnd, const ControlID& id);

// GWL_STYLE, GWL_EXSTYLE, GWL_ID; every other index gives 0. A top-level
// window has no extended style.
LONG GetWindowLongA(HWND hWnd, int nIndex);
// Returns the previous value as GetWindowLongA gives it.
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);

// Scroll-bar calls on a slider widget; the bar argument is not used.
int GetScrollPos(HWND hWnd, int nBar);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos);
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);

// Selects a brush, pen, font or bitmap into the device context of the
// painter and answers the one selected before. A region answers 0; a painter without
// device context, a null object or any other kind answer null.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject);
// Deletes the painter, through its device context when it has one, so that
// the device context does not delete it again. 1.
BOOL DeleteDC(HDC hdc);
COLORREF GetNearestColor(HDC hdc, COLORREF color);
// Dialog units are pixels: the rectangle stays as it is.
BOOL MapDialogRect(HWND hDlg, RECT* lpRect);

// No message is ever a dialog, accelerator or frame message, nothing scrolls
// a window by message and no thread receives posted messages: all answer 0.
LRESULT DefFrameProcA(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
BOOL IsDialogMessageA(HWND hDlg, MSG* lpMsg);
int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   RECT* prcUpdate, UINT flags);
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, MSG* lpMsg);
BOOL TranslateMDISysAccel(HWND hWndClient, MSG* lpMsg);
BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Posts wParam as a command id to the action manager; window, message and
// lParam are not used. TRUE.
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The steps of a window object's show operation.
void ShowWidget(QWidget* pWidget);
void HideWidget(QWidget* pWidget);
void ShowWidgetMinimized(QWidget* pWidget);
void FocusWidget(QWidget* pWidget);
void ActivateWidget(QWidget* pWidget);
void ClearWidgetFocus(QWidget* pWidget);
// The nearest ancestor that is an MDI sub-window, or null.
QMdiSubWindow* GetMdiSubWindow(QWidget* pWidget);

// The usable desktop: the available geometry of the first screen; all
// zero without a screen.
CRect GetWorkArea();

} // namespace tv
