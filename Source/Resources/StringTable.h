#pragma once
// The program's string table: texts by numeric id, shown translated.

#include "Mac/MacMFC/String.h"

namespace tv {

// The translated text of the id; empty for an id without text.
CString LoadStringResource(UINT nID);

// The text of the id for use as a printf format: the translation when it
// takes the same arguments as the source text, else the source text, so a
// faulty catalogue cannot make a format read arguments it was not given.
CString LoadFormatStringResource(UINT nID);

} // namespace tv
