#pragma once
// A scanned page, as the scanner loads it into a QImage, turned into the
// image toolkit's bitmap that image input and recognition work on.
//
// The bitmap's kind follows the image's depth: 1 bit gives kind 0 with the
// darker colour as set bits, 8 bits an 8-bit grey bitmap holding the grey
// values, 16 bits 8-bit grey (grey images) or 24-bit blue-green-red,
// 24 bits 24-bit blue-green-red, 32 bits 32-bit blue-green-red-alpha.
// The toolkit's own palette comes with the kind; the image's colour table
// decides only the grey values and the polarity. The resolution is the
// image's dots per metre in whole dpi. The caller's image is never changed.

#include "Recognition/ImageToolkit/DibImage.h"

class QImage;

namespace tv {

// A new bitmap of the image, which the caller frees with FreeImage; null
// where ConvertImageToDib fails.
DibImage* CreateDibFromImage(const QImage& image);

// Fills the empty record with a bitmap of the image: 0, or -1, the record
// left as it was, for a null or empty image, a depth other than 1, 8, 16,
// 24 and 32 bits, or when memory runs out.
int ConvertImageToDib(const QImage& image, DibImage& dib);

} // namespace tv
