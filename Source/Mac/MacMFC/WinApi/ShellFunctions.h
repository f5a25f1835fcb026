#pragma once
// Win32 shell folder services. An item list is a path string; no folder is
// ever chosen or created through them.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

using LPITEMIDLIST = char*;
using LPCITEMIDLIST = const char*;

struct BROWSEINFOA;

// Copies the path of the item list into pszPath (MAX_PATH bytes). FALSE for
// a null argument, and, with an empty result, for a path that does not fit
// with its terminator: a cut path would name another folder.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath);
// Null: no folder is chosen.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* lpbi);
// ERROR_CALL_NOT_IMPLEMENTED: no directory is made.
int SHCreateDirectory(HWND hwnd, const wchar_t* pszPath);

} // namespace tv
