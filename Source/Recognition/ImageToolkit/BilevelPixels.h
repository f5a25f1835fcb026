#pragma once
// Single pixels of a 1-bit row: eight pixels a byte, the leftmost in bit 7.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

inline BYTE BilevelMask(int x)
{
    return static_cast<BYTE>(0x80 >> (x & 7));
}

inline bool GetBilevelPixel(const BYTE* pRow, int x)
{
    return (pRow[x >> 3] & BilevelMask(x)) != 0;
}

inline void SetBilevelPixel(BYTE* pRow, int x, bool bSet)
{
    if (bSet)
        pRow[x >> 3] |= BilevelMask(x);
    else
        pRow[x >> 3] &= static_cast<BYTE>(~BilevelMask(x));
}

} // namespace tv
