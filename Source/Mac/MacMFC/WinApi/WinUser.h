#pragma once
// Win32 window constants and the handle types of the window functions.

#include "Mac/MacMFC/WinApi/WinDef.h"

class QPainter;

namespace tv {

// Window styles (window long GWL_STYLE).
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;   // includes WS_BORDER
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_CHILD = 0x40000000;
// Extended style: the sunken client edge.
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// Window-long indices.
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_STYLE = -16;
constexpr int GWL_ID = -12;

// Relations of GetWindow.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_CHILD = 5;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Mouse-button messages.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_MBUTTONDOWN = 0x0207;

// 0xTTBBGGRR: the top byte is a transparency, 0 opaque.
using COLORREF = DWORD;
// A device context is the painter it draws with.
using HDC = QPainter*;
// Handles of objects that never exist here.
struct HACCEL__;
using HACCEL = HACCEL__*;
struct HRGN__;
using HRGN = HRGN__*;
struct HMENU__;
using HMENU = HMENU__*;

// The procedure of a window timer.
using TIMERPROC = void (*)(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

// A window message as the message queue would hold it; a null window marks
// a message for the thread.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// The parameters of a window's creation, handed to PreCreateWindow and
// OnCreate.
struct CREATESTRUCTA {
    void* lpCreateParams;   // the creation data, such as a CCreateContext
    HANDLE hInstance;
    HANDLE hMenu;           // menu or control id
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTA;
using LPCREATESTRUCT = CREATESTRUCTA*;

// The owner-draw record of one item: what to draw, where and with what.
struct DRAWITEMSTRUCT {
    UINT CtlType;      // ODT_ kind of control
    UINT CtlID;
    UINT itemID;       // the item's row
    UINT itemAction;   // ODA_ flags
    UINT itemState;    // ODS_ flags
    HWND hwndItem;
    HDC hDC;           // the painter of a live paint-time device context
    RECT rcItem;
    DWORD_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_FOCUS = 0x0010;

// The owner-draw record that asks for an item's size.
struct MEASUREITEMSTRUCT {
    UINT CtlType;      // ODT_ kind of control
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    DWORD_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// The help command of a context id, and the bases of the help ids of
// commands (and their menu prompts) and of resources.
constexpr UINT HELP_CONTEXT = 1;
constexpr DWORD HID_BASE_COMMAND = 0x10000;
constexpr DWORD HID_BASE_RESOURCE = 0x20000;

// Activation states of OnActivate.
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;

// The creation record of a window placed at rect inside its parent's widget.
inline CREATESTRUCT MakeCreateStruct(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                                     HWND hwndParent, HANDLE hMenu, void* lpCreateParams, DWORD dwExStyle = 0)
{
    CREATESTRUCT cs{};
    cs.lpCreateParams = lpCreateParams;
    cs.hMenu = hMenu;
    cs.hwndParent = hwndParent;
    cs.cy = rect.bottom - rect.top;
    cs.cx = rect.right - rect.left;
    cs.y = rect.top;
    cs.x = rect.left;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    return cs;
}

} // namespace tv
