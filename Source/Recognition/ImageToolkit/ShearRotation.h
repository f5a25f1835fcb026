#pragma once
// Rotation of a packed bitmap in place by three shears, keeping its size:
// the cheap path for small deskew angles. Rows are counted from the bottom,
// as they are stored. Pixels that shifting uncovers become set bits below
// 8 bits per pixel and zero bytes otherwise; corners that leave the page
// are lost.

#include "Mac/MacMFC/WinApi/WinGdi.h"

namespace tv {

// Turns the bitmap clockwise by a positive angle in degrees, any bit depth.
// Null pixels: they follow the header and its colour table. 1, or 0 with
// nothing done when bEnable is 0.
int ShearRotate(BITMAPINFO* pInfo, double dAngle, int bEnable, BYTE* pBits);
// Shifts one row by nShift pixels, to the right when positive. The spare
// mask holds the bits after the row's last pixel in its last 32-bit word,
// read little-endian.
void ShiftRow(BYTE* pRow, int nShift, int nBitsPerPixel, int nRowBytes, DWORD spareMask);
// Shifts column x by nShift rows, towards higher stored rows (the top of
// the page) when positive.
void ShiftColumn(BYTE* pBits, int x, int nShift, int nBitsPerPixel, int nHeight, int nRowBytes);

} // namespace tv
