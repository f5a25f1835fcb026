/*
 * Copies rectangles out of toolkit images and fills rectangles in 1-bit ones. ExtractImage is
 * strict and refuses a rectangle that leaves the source; CopySubImage trims the right and bottom
 * first, then relies on that check for the rest.
 */
#include "Recognition/ImageToolkit/ImageCrops.h"

#include "Recognition/ImageToolkit/BilevelPixels.h"

#include <cstring>

namespace tv {
namespace {

// Bytes a pixel of the byte-aligned kinds; 0 for the others.
int BytesPerPixel(int nKind)
{
    switch (nKind) {
    case IMAGE_GREY: return 1;
    case IMAGE_GREY_ALPHA: return 2;
    case IMAGE_RGB: return 3;
    case IMAGE_RGBA: return 4;
    default: return 0;
    }
}

} // namespace

int ExtractImage(DibImage* pDestination, const DibImage* pSource, int nLeft, int nTop, int nWidth, int nHeight)
{
    // The sums are made in 64 bits, so a huge width cannot wrap to a negative value and pass the
    // test.
    if (nLeft < 0 || nTop < 0 || nWidth <= 0 || nHeight <= 0
        || static_cast<long long>(nLeft) + nWidth > GetImageWidth(pSource)
        || static_cast<long long>(nTop) + nHeight > GetImageHeight(pSource))
        return IMAGE_UNSUPPORTED;
    const int nKind = GetImageKind(pSource);
    const int nBytes = BytesPerPixel(nKind);
    if (nKind != IMAGE_BILEVEL && nBytes == 0)
        return IMAGE_UNSUPPORTED;
    const int nResult = CreateDerivedImage(pDestination, pSource, nHeight, nWidth, nKind);
    if (nResult != 0)
        return nResult;
    for (int y = 0; y < nHeight; ++y) {
        const BYTE* pIn = GetImageRow(pSource, nTop + y);
        BYTE* pOut = GetImageRow(pDestination, y);
        if (nKind == IMAGE_BILEVEL) {
            // The loop writes set pixels alone, so the row, padding included, has to start clear.
            // Going bit by bit allows a left edge inside a byte: with nLeft = 3, output bit 7
            // comes from input bit 4.
            std::memset(pOut, 0, size_t(GetImageStride(pDestination)));
            for (int x = 0; x < nWidth; ++x) {
                if (GetBilevelPixel(pIn, nLeft + x))
                    SetBilevelPixel(pOut, x, true);
            }
        } else {
            std::memcpy(pOut, pIn + size_t(nLeft) * nBytes, size_t(nWidth) * nBytes);
        }
    }
    ComposePlacement(pSource, pDestination, -nLeft, -nTop, 0);
    return 0;
}

DibImage* CopySubImage(const DibImage* pSource, int nLeft, int nTop, int nWidth, int nHeight)
{
    if (!pSource)
        return nullptr;
    // A left edge beyond the source turns the width negative, such as 80 - 100 = -20, and
    // ExtractImage then refuses it.
    if (static_cast<long long>(nLeft) + nWidth >= GetImageWidth(pSource))
        nWidth = GetImageWidth(pSource) - nLeft;
    if (static_cast<long long>(nTop) + nHeight >= GetImageHeight(pSource))
        nHeight = GetImageHeight(pSource) - nTop;
    DibImage* pImage = NewImage();
    if (pImage && ExtractImage(pImage, pSource, nLeft, nTop, nWidth, nHeight) != 0) {
        FreeImage(pImage);
        return nullptr;
    }
    return pImage;
}

int FillRect(DibImage* pImage, int nLeft, int nTop, int nWidth, int nHeight, int nValue)
{
    if (GetImageBitCount(pImage) != 1)
        return -1;
    // Nothing is clipped here, so a rectangle outside the image would write to foreign memory.
    for (int y = nTop; y < nTop + nHeight; ++y) {
        BYTE* pRow = GetImageRow(pImage, y);
        for (int x = nLeft; x < nLeft + nWidth; ++x)
            SetBilevelPixel(pRow, x, nValue != 0);
    }
    return 0;
}

} // namespace tv
