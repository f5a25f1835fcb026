#pragma once
// The Win32 cursor calls over the cursor objects and their cache.

#include "Mac/MacMFC/WinApi/SystemServices.h"

class QWidget;

namespace tv {

class CCursor;

// The cursor of a resource id: the cached one, else a standard shape, else
// the cursor table's file; null when none knows the id.
CCursor* LoadCursorA(HINSTANCE hInstance, WORD nID);
// Applies a cursor object to the widget; null for a null cursor does
// nothing. Answers null: no cursor is remembered as the previous one.
CCursor* SetCursor(CCursor* pCursor, QWidget* pWidget);

} // namespace tv
