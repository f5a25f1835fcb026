#pragma once
// Crops and rectangle fills of toolkit images. A crop's placement is its
// source's shifted by (-left, -top).

#include "Recognition/ImageToolkit/DibImage.h"

namespace tv {

// The rectangle of a kind 0, 1, 2, 6 or 7 image as a new image of its kind.
// 0, the error of CreateImage, or -4 for another kind or a rectangle that
// is empty or not inside the source.
int ExtractImage(DibImage* pDestination, const DibImage* pSource, int nLeft, int nTop, int nWidth, int nHeight);
// A new image of the rectangle cut at the source's right and bottom edges,
// or null.
DibImage* CopySubImage(const DibImage* pSource, int nLeft, int nTop, int nWidth, int nHeight);
// Sets (value non-zero) or clears the rectangle of a 1-bit image, rows
// counted from the top; -1 for another kind. The rectangle must lie inside
// the image.
int FillRect(DibImage* pImage, int nLeft, int nTop, int nWidth, int nHeight, int nValue);

} // namespace tv
