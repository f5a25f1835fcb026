/*
 * Rotates a packed bitmap within its own memory by sliding whole rows, then whole columns, then
 * the rows again. ShearRotate works out each distance, and ShiftRow and ShiftColumn move the
 * pixels and fill what is uncovered. Rows are padded to 32 bits, so a mask of the padding is
 * computed once and handed to each row shift, which keeps the padding at the fill value.
 */
#include "Recognition/ImageToolkit/ShearRotation.h"

#include "Recognition/ImageToolkit/DibImage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tv {
namespace {

// The spare bits of a row of nBits bits: they end its last 32-bit word,
// so in row order they are the low bits of a big-endian word.
DWORD SpareMask(long long nBits)
{
    // A row of 100 bits fills 128, so 28 are spare: the mask 0x0FFFFFFF is byte-swapped to
    // 0xFFFFFF0F, whose lowest byte 0x0F belongs to the first byte of the word.
    const int nSpare = static_cast<int>(31 - (nBits + 31) % 32);
    return __builtin_bswap32(static_cast<DWORD>((1ULL << nSpare) - 1));
}

// Sets or clears the spare bits of the row's last word.
void MarkSpareBits(BYTE* pRow, int nRowBytes, DWORD spareMask, bool bSet)
{
    // Rows are multiples of 4 bytes, so this catches an empty row, which has no last word.
    if (nRowBytes < 4)
        return;
    BYTE* pWord = pRow + nRowBytes - 4;
    for (int i = 0; i < 4; ++i) {
        const BYTE mask = static_cast<BYTE>(spareMask >> (8 * i));
        pWord[i] = bSet ? (pWord[i] | mask) : (pWord[i] & ~mask);
    }
}

} // namespace

int ShearRotate(BITMAPINFO* pInfo, double dAngle, int bEnable, BYTE* pBits)
{
    if (!bEnable)
        return 0;
    const BITMAPINFOHEADER& header = pInfo->bmiHeader;
    if (!pBits)
        pBits = reinterpret_cast<BYTE*>(pInfo) + header.biSize + size_t(GetColorCount(&header)) * sizeof(RGBQUAD);
    const int w = header.biWidth;
    const int h = header.biHeight;
    const int b = header.biBitCount;
    const long long nRowBits = static_cast<long long>(w) * b;
    const int nRowBytes = static_cast<int>((nRowBits + 31) / 32 * 4);
    const DWORD spareMask = SpareMask(nRowBits);

    const double theta = dAngle / 180 * 3.14159265359;
    // A rotation equals a row shear by -tan(theta / 2), a column shear by sin(theta) and the same
    // row shear again. Each step only slides pixels, so no second bitmap is needed.
    const double e = -std::tan(theta / 2);
    const double s = std::sin(theta);
    const auto shearRows = [&] {
        // The middle row stays put and the distance grows away from it. With h = 200 and 2
        // degrees, e is about -0.01746, so row 199 moves by -99 x e = 1.73, rounded to 2 pixels
        // right.
        for (int r = 0; r < h; ++r)
            ShiftRow(pBits + size_t(r) * nRowBytes, static_cast<int>((h / 2 - r) * e + 0.5), b, nRowBytes, spareMask);
    };
    shearRows();
    // All rows must have been shifted before the first column moves, and all columns before the
    // second row pass, as the shears do not commute.
    for (int x = 0; x < w; ++x)
        ShiftColumn(pBits, x, static_cast<int>((w / 2 - x) * s + 0.5), b, h, nRowBytes);
    shearRows();
    return 1;
}

void ShiftRow(BYTE* pRow, int nShift, int nBitsPerPixel, int nRowBytes, DWORD spareMask)
{
    const int nPixels = std::abs(nShift);
    if (nBitsPerPixel < 8) {
        // Vacated pixels are set: set spare bits shift in from the right,
        // set bits are fed in from the left.
        MarkSpareBits(pRow, nRowBytes, spareMask, true);
        const int nPerByte = 8 / nBitsPerPixel;
        // The shift splits into whole bytes and a rest in bits: 13 pixels at 1 bit are 1 byte and
        // 5 bits, and 3 pixels at 4 bits are 1 byte and 4 bits.
        const int nBytes = nPixels / nPerByte;
        const int nBitShift = nPixels % nPerByte * nBitsPerPixel;
        if (nBytes >= nRowBytes) {
            std::memset(pRow, 0xFF, size_t(nRowBytes));
            return;
        }
        const int nKept = nRowBytes - nBytes;
        if (nShift > 0) {
            if (nBitShift != 0) {
                BYTE carry = 0xFF;
                // Each byte takes the low bits of its left neighbour's old value, which carry
                // saves before it is overwritten. The first byte takes set bits: 0x00 shifted by 3
                // becomes 0xE0.
                for (int i = 0; i < nKept; ++i) {
                    const BYTE v = pRow[i];
                    pRow[i] = static_cast<BYTE>(v >> nBitShift | carry << (8 - nBitShift));
                    carry = v;
                }
            }
            std::memmove(pRow + nBytes, pRow, size_t(nKept));
            std::memset(pRow, 0xFF, size_t(nBytes));
        } else if (nShift < 0) {
            if (nBitShift != 0) {
                BYTE carry = 0xFF;
                // Runs from the right end because each byte needs its right neighbour's old value.
                // It stops at nBytes, as the bytes before that are dropped by the move below.
                for (int i = nRowBytes - 1; i >= nBytes; --i) {
                    const BYTE v = pRow[i];
                    pRow[i] = static_cast<BYTE>(v << nBitShift | carry >> (8 - nBitShift));
                    carry = v;
                }
            }
            std::memmove(pRow, pRow + nBytes, size_t(nKept));
            std::memset(pRow + nKept, 0xFF, size_t(nBytes));
        }
        // A right shift pushes pixels into the spare bits; setting them again keeps those pixels
        // from returning with a later left shift.
        MarkSpareBits(pRow, nRowBytes, spareMask, true);
        return;
    }
    // Whole bytes a pixel: vacated pixels are zero, and so are the spare
    // bytes that a left shift brings in.
    MarkSpareBits(pRow, nRowBytes, spareMask, false);
    // At 24 bits per pixel a shift of 5 pixels is 15 bytes; the wider type keeps the product from
    // overflowing.
    const long long nBytes = static_cast<long long>(nPixels) * nBitsPerPixel / 8;
    if (nBytes >= nRowBytes) {
        std::memset(pRow, 0, size_t(nRowBytes));
        return;
    }
    const int nKept = nRowBytes - static_cast<int>(nBytes);
    if (nShift > 0) {
        std::memmove(pRow + nBytes, pRow, size_t(nKept));
        std::memset(pRow, 0, size_t(nBytes));
    } else if (nShift < 0) {
        std::memmove(pRow, pRow + nBytes, size_t(nKept));
        std::memset(pRow + nKept, 0, size_t(nBytes));
    }
    MarkSpareBits(pRow, nRowBytes, spareMask, false);
}

void ShiftColumn(BYTE* pBits, int x, int nShift, int nBitsPerPixel, int nHeight, int nRowBytes)
{
    if (nShift == 0 || nHeight <= 0)
        return;
    // The pixel's bytes in a row and, below 8 bits, its bits there; the
    // fill is the pixel's bits set, or zero bytes.
    size_t nByte = 0;
    int nBytes = 1;
    BYTE mask = 0xFF;
    BYTE fill = 0;
    if (nBitsPerPixel < 8) {
        const int nPerByte = 8 / nBitsPerPixel;
        nByte = size_t(x / nPerByte);
        // At 1 bit, column 10 is in byte 1 with mask 0x20; at 4 bits, column 3 is in byte 1 with
        // mask 0x0F. Copies go through the mask, so the neighbouring pixels in the byte survive.
        mask = static_cast<BYTE>(((255 << (8 - nBitsPerPixel)) & 255) >> (x % nPerByte * nBitsPerPixel));
        fill = mask;
    } else {
        nByte = size_t(x) * size_t(nBitsPerPixel) / 8;
        nBytes = nBitsPerPixel / 8;
    }
    const auto pixel = [&](int r) { return pBits + size_t(r) * size_t(nRowBytes) + nByte; };
    const auto copy = [&](int to, int from) {
        BYTE* pTo = pixel(to);
        const BYTE* pFrom = pixel(from);
        for (int i = 0; i < nBytes; ++i)
            pTo[i] = static_cast<BYTE>((pTo[i] & ~mask) | (pFrom[i] & mask));
    };
    const auto fillPixel = [&](int r) {
        BYTE* p = pixel(r);
        for (int i = 0; i < nBytes; ++i)
            p[i] = static_cast<BYTE>((p[i] & ~mask) | fill);
    };

    const int n = std::abs(nShift);
    // The whole column leaves the page, and the loops below would otherwise address rows outside
    // it.
    if (n >= nHeight) {
        for (int r = 0; r < nHeight; ++r)
            fillPixel(r);
        return;
    }
    if (nShift > 0) {
        // Runs downwards so that each row is read before it is overwritten: with 10 rows and a
        // shift of 3, row 9 takes row 6, row 3 takes row 0, and rows 0 to 2 are filled.
        for (int r = nHeight - 1; r >= n; --r)
            copy(r, r - n);
        for (int r = 0; r < n; ++r)
            fillPixel(r);
    } else {
        // The opposite direction needs the opposite order, for the same reason.
        for (int r = 0; r < nHeight - n; ++r)
            copy(r, r + n);
        for (int r = nHeight - n; r < nHeight; ++r)
            fillPixel(r);
    }
}

} // namespace tv
