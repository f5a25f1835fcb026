#pragma once
// A window's stored place and options in the profile, named by a string of
// the string table: "section\nkey\ndefault". A rectangle is stored as 8
// bytes, the four edges (left, top, right, bottom) as little-endian signed
// 16-bit numbers.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

// The application's profile integer under the descriptor's section and key,
// or the descriptor's default.
int GetProfileIntById(UINT nDescriptorID);
BOOL WriteProfileIntById(UINT nDescriptorID, int nValue);
// FALSE, leaving the rectangle, when nothing is stored; missing bytes of a
// short value count as 0.
BOOL GetProfileRectById(UINT nDescriptorID, RECT* pRect);
// Each edge is cut to 16 bits.
BOOL WriteProfileRectById(UINT nDescriptorID, const RECT& rect);

} // namespace tv
