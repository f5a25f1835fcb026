/*
 * Treats an item list as a plain path string that can be copied out, while browsing for and
 * creating folders give fixed answers.
 */
#include "Mac/MacMFC/WinApi/ShellFunctions.h"

#include "Mac/MacMFC/WinApi/WinError.h"

#include <cstring>

namespace tv {

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath)
{
    if (!pidl || !pszPath)
        return FALSE;
    // The scan stops at MAX_PATH, so that result means no terminator was found in range. The
    // longest accepted path is MAX_PATH - 1 bytes, which leaves room for the terminator.
    const size_t length = ::strnlen(pidl, MAX_PATH);
    if (length >= MAX_PATH) {
        pszPath[0] = '\0';
        return FALSE;
    }
    std::memcpy(pszPath, pidl, length + 1);
    return TRUE;
}

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA*)
{
    return nullptr;
}

int SHCreateDirectory(HWND, const wchar_t*)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}

} // namespace tv
