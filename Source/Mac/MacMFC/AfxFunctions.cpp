/*
 * Provides the framework's free functions for filling text templates, taking texts and paths
 * apart, showing message boxes and handling window messages and styles. Text results mostly go out
 * through a CString reference or a caller's buffer. The message and prompt functions find the
 * application and the main window through the accessors of the shared module state, and cope with
 * either being absent. The interface language is the only state kept here, in an atomic. Several
 * functions are empty or give a fixed answer, so that framework code calling them still links.
 */
#include "Mac/MacMFC/AfxFunctions.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"
#include "Mac/MacMFC/Wnd.h"

#include <QDir>
#include <QLocale>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace tv {

namespace {

// The text index a placeholder character names, or -1 when '%' followed by
// the character is ordinary text.
int PlaceholderIndex(char ch)
{
    // Maps '1' to 0, '9' to 8, 'A' to 9 and 'Z' to 34. '0', lower-case letters and the terminator
    // give -1.
    if (ch >= '1' && ch <= '9')
        return ch - '1';
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 9;
    return -1;
}

// 0 while the application has set no language.
std::atomic<WORD> g_nInterfaceLanguage{0};

} // namespace

// Runs over the format twice, first to measure and then to write, so both loops must treat each
// character alike or the buffer size is wrong. With the one text "3", "%1 of %2" measures 1 + 4 +
// 1 and becomes "3 of ?". There is no escape for '%': "%%1" gives a '%' followed by the first
// text.
void AfxFormatStrings(CString& rString, const char* lpszFormat, const char* const* rglpsz, int nString)
{
    if (lpszFormat == nullptr)
        lpszFormat = "";
    if (rglpsz == nullptr || nString < 0)
        nString = 0;

    long long nTotal = 0;
    for (const char* pch = lpszFormat; *pch != '\0'; ++pch) {
        const int i = pch[0] == '%' ? PlaceholderIndex(pch[1]) : -1;
        if (i < 0) {
            ++nTotal;
            continue;
        }
        // Steps over the placeholder character. It cannot be the terminator, as that has no index,
        // so the loop's own increment stays inside the format.
        ++pch;
        if (i >= nString)
            ++nTotal;
        else if (rglpsz[i] != nullptr)
            nTotal += static_cast<long long>(std::strlen(rglpsz[i]));
    }
    // Tested before the narrowing to int for GetBuffer, which is why the sum is kept in a long
    // long.
    if (nTotal > INT_MAX)
        AfxThrowInvalidArgument();

    // Built apart from the target, as the texts may come from it.
    CString result;
    char* const pStart = result.GetBuffer(static_cast<int>(nTotal));
    char* pOut = pStart;
    for (const char* pch = lpszFormat; *pch != '\0'; ++pch) {
        const int i = pch[0] == '%' ? PlaceholderIndex(pch[1]) : -1;
        if (i < 0) {
            *pOut++ = *pch;
            continue;
        }
        ++pch;
        if (i >= nString) {
            *pOut++ = '?';
        } else if (rglpsz[i] != nullptr) {
            const size_t nLength = std::strlen(rglpsz[i]);
            std::memcpy(pOut, rglpsz[i], nLength);
            pOut += nLength;
        }
    }
    result.ReleaseBuffer(static_cast<int>(pOut - pStart));
    // Assigned last, so the format may also point into rString.
    rString = result;
}

// The address of the single argument serves as an array of one, so a %2 in the string becomes '?'.
void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1)
{
    CString format;
    if (format.LoadString(nIDS))
        AfxFormatStrings(rString, format, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2)
{
    CString format;
    const char* texts[] = {lpsz1, lpsz2};
    if (format.LoadString(nIDS))
        AfxFormatStrings(rString, format, texts, 2);
}

// Skips iSubString separators, then takes the text up to the next one or the end. "a\nb\n" has
// three parts: index 2 succeeds with an empty text and index 3 fails. An empty text still has one
// part, the empty one at index 0.
BOOL AfxExtractSubString(CString& rString, const char* lpszFullString, int iSubString, char chSep)
{
    if (lpszFullString == nullptr)
        return FALSE;
    const char* pStart = lpszFullString;
    const char* const pEnd = pStart + std::strlen(pStart);
    // The range leaves out the terminator, so with '\0' as separator nothing is found and the
    // whole text is part 0.
    auto nextSeparator = [&]() {
        return static_cast<const char*>(std::memchr(pStart, chSep, static_cast<size_t>(pEnd - pStart)));
    };
    if (iSubString < 0) {
        rString.Empty();   // no such part, like an index beyond the last
        return FALSE;
    }
    for (int i = 0; i < iSubString; ++i) {
        const char* pSeparator = nextSeparator();
        if (pSeparator == nullptr) {
            rString.Empty();
            return FALSE;
        }
        pStart = pSeparator + 1;
    }
    const char* pSeparator = nextSeparator();
    rString = CString(pStart, static_cast<int>((pSeparator != nullptr ? pSeparator : pEnd) - pStart));
    return TRUE;
}

int AfxMessageBox(const char* lpszText, UINT nType, UINT nIDHelp)
{
    if (CWinApp* pApp = AfxGetApp())
        return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    // The help id is dropped on this path, as only the application's DoMessageBox takes one.
    return CWinApp::ShowMessageBox(nullptr, lpszText, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString strText;
    strText.LoadString(nIDPrompt);
    if (nIDHelp == static_cast<UINT>(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(strText, nType, nIDHelp);
}

// "/a/b.txt" is cut to "/a/b" and then to "b", while "/a.d/b" becomes "/a" and then "a". A null
// buffer asks for the size: "b" needs 2 bytes. As the size counts the terminator it is at least 1,
// so 0 can only mean that the title was copied.
UINT AfxGetFileTitle(const char* lpszPathName, char* lpszTitle, UINT nMax)
{
    CString strTitle(lpszPathName);
    // The extension goes first, so a dot in a folder name cuts there when
    // the file name has none.
    const int nDot = strTitle.ReverseFind('.');
    if (nDot >= 0)
        strTitle = strTitle.Left(nDot);
    // Without a '/' ReverseFind gives -1, so Mid starts at 0 and keeps the whole text.
    strTitle = strTitle.Mid(strTitle.ReverseFind('/') + 1);

    const UINT nNeeded = static_cast<UINT>(strTitle.GetLength()) + 1;
    if (lpszTitle == nullptr || nNeeded > nMax)
        return nNeeded;
    std::memcpy(lpszTitle, strTitle.GetString(), nNeeded);
    return 0;
}

BOOL AfxFullPath(CString& rFullPath, const char* lpszFileIn)
{
    if (lpszFileIn == nullptr || *lpszFileIn == '\0')
        return FALSE;
    // Works on the text of the path alone: the file need not exist, and symbolic links are not
    // followed.
    const QString strAbsolute =
        QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromUtf8(lpszFileIn)));
    // The current folder can be gone; a relative result is no full path.
    if (!QDir::isAbsolutePath(strAbsolute))
        return FALSE;
    rFullPath = CString(strAbsolute);
    return TRUE;
}

BOOL AfxFullPath(char* lpszPathOut, const char* lpszFileIn)
{
    CString strFullPath;
    if (lpszPathOut == nullptr || !AfxFullPath(strFullPath, lpszFileIn))
        return FALSE;
    // A cut path would name another file.
    if (strFullPath.GetLength() >= MAX_PATH)
        return FALSE;
    // The + 1 copies the terminator, so the longest path accepted above has MAX_PATH - 1 bytes.
    std::memcpy(lpszPathOut, strFullPath.GetString(), strFullPath.GetLength() + 1);
    return TRUE;
}

// Compares the texts as they stand, so "./a" and "a" differ. The loop ends at the first difference
// or common terminator, so neither pointer runs past its text and a null one is never advanced.
BOOL AfxComparePath(const char* lpszPath1, const char* lpszPath2)
{
    for (;; ++lpszPath1, ++lpszPath2) {
        const char ch1 = lpszPath1 != nullptr ? *lpszPath1 : '\0';
        const char ch2 = lpszPath2 != nullptr ? *lpszPath2 : '\0';
        // Bytes outside 'A'..'Z' must match exactly, so accented letters in UTF-8 that differ in
        // case count as different.
        const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
        if (lower(ch1) != lower(ch2))
            return FALSE;
        if (ch1 == '\0')
            return TRUE;
    }
}

// The dot belongs to the result: "a.txt" gives ".txt". Folder names are not set apart, so "/a.b/c"
// gives ".b/c".
CString FindFileExtension(const char* lpszPathName)
{
    const char* pDot = lpszPathName != nullptr ? std::strrchr(lpszPathName, '.') : nullptr;
    return CString(pDot);
}

WORD AfxGetInterfaceLanguage()
{
    // Read once into a local: with a second read for the return, a language reset in between could
    // let 0 out.
    const WORD nLanguage = g_nInterfaceLanguage.load();
    return nLanguage != 0 ? nLanguage : static_cast<WORD>(QLocale().language());
}

void AfxSetInterfaceLanguage(WORD nLanguage)
{
    g_nInterfaceLanguage.store(nLanguage);
}

// The handle is ignored; pWnd alone decides who gets the message.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return pWnd != nullptr ? pWnd->WindowProc(nMsg, wParam, lParam) : 0;
}

// TRUE means that one of the stages took the message, and the later ones are then not asked.
BOOL AfxInternalPreTranslateMessage(MSG* pMsg)
{
    if (pMsg == nullptr)
        return FALSE;
    CWinApp* pApp = AfxGetApp();
    // A message without a window that the application does not take goes on to the stages below.
    if (pApp != nullptr && pMsg->hwnd == nullptr && pApp->DispatchThreadMessage(pMsg))
        return TRUE;

    CWnd* pMainWnd = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(pMainWnd != nullptr ? pMainWnd->m_hWnd : nullptr, pMsg))
        return TRUE;

    if (pMainWnd != nullptr) {
        CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
        // Windows under the main window are left out, as the walk above has already offered it the
        // message.
        if (pWnd != nullptr && pWnd->GetTopLevelParent() != pMainWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL AfxModifyStyle(HWND hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const DWORD dwStyle = static_cast<DWORD>(GetWindowLongA(hWnd, nStyleOffset));
    // Bits are removed before others are added, so a bit in both masks ends up set: 6 with 2
    // removed and 1 added gives 5.
    const DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNewStyle)
        return FALSE;
    SetWindowLongA(hWnd, nStyleOffset, static_cast<LONG>(dwNewStyle));
    // With no flags the new bits are stored and SetWindowPos is not called.
    if (nFlags != 0)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void _AfxHandleActivate(CWnd*, WPARAM, CWnd*)
{
}

BOOL _AfxHandleSetCursor(CWnd* pWnd, UINT nHitTest, UINT nMsg)
{
    if (pWnd == nullptr || nHitTest != HTERROR
        || (nMsg != WM_LBUTTONDOWN && nMsg != WM_RBUTTONDOWN && nMsg != WM_MBUTTONDOWN))
        return FALSE;
    CWnd* pTop = pWnd->GetTopLevelParent();
    if (pTop == nullptr)
        return FALSE;
    HWND hWndPopup = GetLastActivePopup(pTop->m_hWnd);
    // Bringing the popup to the foreground is left to the window manager.
    return hWndPopup != nullptr && hWndPopup != GetActiveWindow() && IsWindowEnabled(hWndPopup);
}

void AfxCancelModes(HWND)
{
}

BOOL AfxCompareClassName(HWND, const char*)
{
    return FALSE;
}

const char* AfxRegisterWndClass(UINT, HANDLE, HANDLE, HANDLE)
{
    return "";
}

void AfxSetWindowText(HWND hWndCtrl, const char* lpszNew)
{
    // The handle is used as a widget pointer below, so special handle values must be sorted out
    // first.
    if (!IsSpecialHandle(hWndCtrl))
        hWndCtrl->setWindowTitle(QString::fromUtf8(lpszNew));
}

BOOL _AfxPreviewCloseProc(CFrameWnd*)
{
    return FALSE;
}

} // namespace tv
