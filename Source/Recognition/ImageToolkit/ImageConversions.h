#pragma once
// Pixel conversions of toolkit images: to 8-bit grey, thresholds down to
// 1 bit per pixel, and inversion. Black ink is a set bit or grey 0, paper a
// clear bit or grey 255, in both directions. A new image takes the source's
// resolution; a conversion in place leaves the record's address unchanged.

#include "Recognition/ImageToolkit/DibImage.h"

#include <memory>

namespace ordivo {
class Image;
}

namespace tv {

// Each makes a kind-1 image of the source's size in the destination record:
// 0 or the error of CreateImage.
int BilevelToGrey(DibImage* pDestination, const DibImage* pSource);
// (blue + green + red) / 3.
int RGBToGrey(DibImage* pDestination, const DibImage* pSource);
int RGBAToGrey(DibImage* pDestination, const DibImage* pSource);
// The grey byte of each grey-alpha pair.
int GreyAlphaToGrey(DibImage* pDestination, const DibImage* pSource);
// In place, from kinds 0, 1, 2, 6 and 7; -1 for other kinds or a null image.
int ConvertToGrey(DibImage* pImage);
int ConvertToGrey(DibImage** ppSlot);
// A new grey image of a 24-bit image, or null; the source is freed either way.
DibImage* ReplaceWithGrey(DibImage* pRGB);

// A kind-0 image in which a pixel is set when its grey value is below t,
// t taken as a byte (256 is 0).
int ThresholdGrey(DibImage* pDestination, const DibImage* pSource, int t);
// The grey level between ink and paper by Otsu's criterion, plus 20 and at
// most 254.
int FindGreyThreshold(const DibImage* pImage);
// In place to 1 bit at t, through grey for kinds 2, 6 and 7; -1 for other
// kinds or a null image.
int ReduceToBilevel(DibImage* pImage, int t);
// ReduceToBilevel, then a page that became 1-bit is normalised as below.
int ConvertToBilevel(DibImage** ppSlot, int t);
// With a source image: takes its first two colour-table entries. Without
// one: a 1-bit image is inverted when fewer than half its bits are set, so
// that set bits are the paper, and its entries become 0 white, 1 black.
void NormaliseBilevel(DibImage** ppSlot, DibImage** ppSourceSlot);
// Set bits over the bits of a row's whole bytes (the one byte of a row
// narrower than 8 pixels counts whole).
double GetSetBitFraction(const DibImage* pImage);

// Kind 0: every byte of each row complemented; kind 1: v becomes 255 - v.
// Other kinds are logged and answer -4.
int Invert(DibImage* pImage);
// Invert; -1 for a null image or slot, else 0.
int InvertImage(DibImage* pImage);
int InvertImage(DibImage** ppSlot);

// The net engine's page image of an 8-bit image: one channel of its bytes,
// top row first, put in the holder. -1, the holder untouched, without an
// 8-bit image or a holder.
int ToNetImage(std::shared_ptr<ordivo::Image>* pHolder, const DibImage* pImage);

} // namespace tv
