#pragma once
// The font families the user can choose from.

#include "Mac/MacMFC/String.h"

#include <list>

namespace tv {

// Replaces the list by every font family that writes Latin, in byte order.
void FillFontFamilyList(std::list<CString>& families);

} // namespace tv
