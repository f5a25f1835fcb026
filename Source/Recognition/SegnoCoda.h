#pragma once
// The segno and coda signs above a measure. So far none is found.

#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CLocMgrSet;
struct TStaffRecord;

// Looks in the window left of the area's start (from scanX on, which moves
// to the window's right edge); always answers 0.
inline int FindSegnoCoda(CLocMgrSet&, const TStaffRecord&, const TShortRect&, BYTE* const*, int&, int)
{
    return 0;
}

} // namespace tv
