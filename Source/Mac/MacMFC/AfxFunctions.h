#pragma once
// The framework's free functions.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"

namespace tv {

class CFrameWnd;
class CWnd;
struct MSG;

// Fills the placeholders %1..%9 and %A..%Z of the format with the texts
// 0..34; a placeholder beyond the count becomes '?', a null text nothing.
void AfxFormatStrings(CString& rString, const char* lpszFormat, const char* const* rglpsz, int nString);
// The string of the id with its placeholders filled; the target is left as
// it was when the string does not load.
void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2);
// The sub-string of the given index between separators; false (and an empty
// target) when the text has fewer parts, false and no change for a null text.
BOOL AfxExtractSubString(CString& rString, const char* lpszFullString, int iSubString, char chSep = '\n');

// The application's DoMessageBox (the base one without an application);
// the pressed button. The string-id form loads the text (empty when it does
// not load) and passes the string id as help id for a help id of -1.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// The path without everything from its last '.' on, then without everything
// up to its last '/'. Copied into the buffer of nMax bytes and 0 returned;
// when it does not fit, the buffer is left alone and the size it needs
// (with the terminator) is returned.
UINT AfxGetFileTitle(const char* lpszPathName, char* lpszTitle, UINT nMax);
// The path made absolute against the current folder with "." and ".."
// resolved, into a buffer of MAX_PATH bytes. FALSE, with the buffer left as
// it was, for a null or empty path, one that cannot be resolved, or one whose
// absolute form does not fit (a cut path would name another file).
BOOL AfxFullPath(char* lpszPathOut, const char* lpszFileIn);
// The same, whole, whatever its length.
BOOL AfxFullPath(CString& rFullPath, const char* lpszFileIn);
// Equal ignoring ASCII case; null counts as empty.
BOOL AfxComparePath(const char* lpszPath1, const char* lpszPath2);
// From the last '.' on; empty when the path has none.
CString FindFileExtension(const char* lpszPathName);

// The interface language as a Qt language code (QLocale::Language; 94 is
// German). Until one is set it is the default locale's; setting 0 returns
// to that. Any thread may ask.
WORD AfxGetInterfaceLanguage();
void AfxSetInterfaceLanguage(WORD nLanguage);

// The window's WindowProc; 0 for a null window.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Offers the message to the application's thread part when it has no
// window, then to the windows from its widget up to the main window, then,
// for a window outside the main window, to the main window itself.
BOOL AfxInternalPreTranslateMessage(MSG* pMsg);
// Replaces the style bits; FALSE when that changes nothing. With flags,
// SetWindowPos then applies them without moving, sizing, reordering or
// activating.
BOOL AfxModifyStyle(HWND hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
// Top-level activation has nothing to notify here.
void _AfxHandleActivate(CWnd* pWnd, WPARAM nState, CWnd* pWndOther);
// TRUE for a button press on an error hit (-2) while the top-level
// window's last active popup is enabled and not the foreground window.
BOOL _AfxHandleSetCursor(CWnd* pWnd, UINT nHitTest, UINT nMsg);
// Qt closes open drop-downs itself.
void AfxCancelModes(HWND hWndRcvr);
// Windows have no class names here: FALSE.
BOOL AfxCompareClassName(HWND hWnd, const char* lpszClassName);
// Nothing is registered: the empty name.
const char* AfxRegisterWndClass(UINT nClassStyle, HANDLE hCursor = nullptr, HANDLE hbrBackground = nullptr,
                                HANDLE hIcon = nullptr);
// Sets the widget's window title (UTF-8).
void AfxSetWindowText(HWND hWndCtrl, const char* lpszNew);
// Print preview never starts, so there is no preview to close: FALSE.
BOOL _AfxPreviewCloseProc(CFrameWnd* pFrameWnd);

} // namespace tv
