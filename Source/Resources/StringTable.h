#pragma once
// The program's string table: texts by numeric id, shown translated.

#include "Mac/MacMFC/String.h"

namespace tv {

// The translated text of the id; empty for an id without text.
CString LoadStringResource(UINT nID);

} // namespace tv
