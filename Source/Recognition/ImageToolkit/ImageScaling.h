#pragma once
// Scaling of 1-bit pages into grey previews: each output pixel is the
// share of paper (clear bits) of the box of source pixels it covers.

#include "Recognition/ImageToolkit/DibImage.h"

namespace tv {

// A kind-1 image of the new size; exactly half the size goes through
// HalveToGrey. 0, -1 (no memory for the column table) or the error of
// CreateImage.
int ScaleToGrey(DibImage* pDestination, const DibImage* pSource, int nWidth, int nHeight);
// A kind-1 image of half the width and height (an odd last row or column
// dropped), one table look-up per pair of source bytes. 0 or the error of
// CreateImage.
int HalveToGrey(DibImage* pDestination, const DibImage* pSource);
// A new 1-bit image of the new size: a pixel is set where its box's grey
// is below t. Null on any failure.
DibImage* ScaleBilevel(const DibImage* pSource, int nWidth, int nHeight, int t);

} // namespace tv
