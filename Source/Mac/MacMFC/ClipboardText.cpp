#include "Mac/MacMFC/ClipboardText.h"

#include "Mac/MacMFC/WinApi/Clipboard.h"

#include <cstring>

namespace tv {

CString GetClipboardText()
{
    if (!OpenClipboard(nullptr))
        return CString();
    CString text;
    if (auto hData = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
        const char* pData = static_cast<const char*>(GlobalLock(hData));
        if (pData != nullptr) {
            // The block ends with the text's NUL, which is not part of the text.
            const size_t nSize = GlobalSize(hData);
            const void* pNul = std::memchr(pData, '\0', nSize);
            const size_t nLength = pNul ? static_cast<size_t>(static_cast<const char*>(pNul) - pData) : nSize;
            text = CString(pData, static_cast<int>(nLength));
        }
        GlobalUnlock(hData);
        GlobalFree(hData);
    }
    CloseClipboard();
    return text;
}

BOOL SetClipboardText(const CString& text)
{
    // The owner would be the main frame's widget; there is no main window
    // object to ask yet, and the emulated clipboard does not use the owner.
    if (!OpenClipboard(nullptr))
        return FALSE;
    EmptyClipboard();
    const size_t nSize = static_cast<size_t>(text.GetLength()) + 1;
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nSize);
    HANDLE hSet = nullptr;
    if (hBlock != nullptr) {
        std::memcpy(GlobalLock(hBlock), text.GetString(), nSize);
        GlobalUnlock(hBlock);
        hSet = SetClipboardData(CF_TEXT, hBlock);
        GlobalFree(hBlock);   // the clipboard keeps a copy of the text
    }
    CloseClipboard();
    return hSet != nullptr ? TRUE : FALSE;
}

} // namespace tv
