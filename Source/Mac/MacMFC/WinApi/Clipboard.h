#pragma once
// The Win32 clipboard over the Qt system clipboard. Two formats are served:
// CF_TEXT, a global-memory block of UTF-8 text with a terminating NUL, and
// CF_DIB, whose handle is a QPixmap pointer. GUI thread only.

#include "Mac/MacMFC/WinApi/GlobalMemory.h"

namespace tv {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_DIB = 8;

// Makes the open-clipboard state when there is none; whether it exists.
// The state stays for the rest of the run, closed or not.
BOOL OpenClipboard(HWND hWndNewOwner);
// TRUE; the state stays, so the clipboard may still be read afterwards.
BOOL CloseClipboard();
// Empties the clipboard; FALSE before the clipboard was ever opened.
BOOL EmptyClipboard();
// Whether the clipboard holds data of the format, read afresh; opens the
// clipboard state when needed. FALSE for other formats.
BOOL IsClipboardFormatAvailable(UINT format);
// A new copy of the clipboard's data, owned by the caller: for CF_TEXT a
// block (free with GlobalFree), for CF_DIB a QPixmap* (delete it). Null
// before the clipboard was opened, without data of the format, and for
// other formats.
HANDLE GetClipboardData(UINT uFormat);
// Puts the data on the clipboard: the text of a CF_TEXT block (up to its
// first NUL, never past the block's end) or the QPixmap a CF_DIB handle
// points to. The caller keeps the handle. Answers the handle, or null
// before the clipboard was opened, for a null handle or another format.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);

} // namespace tv
