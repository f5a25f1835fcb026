#include "Recognition/ImageToolkit/ImageScaling.h"

#include "Recognition/ImageToolkit/ImageConversions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <mutex>
#include <new>
#include <vector>

namespace tv {
namespace {

// Entry (upper byte x 256 + lower byte): the grey of the four 2 x 2 blocks
// the two bytes cover, floor(255 x clear bits / 4).
using HalvingTable = std::array<std::array<BYTE, 4>, 65536>;

const HalvingTable& GetHalvingTable()
{
    // Built once; the scaling callers may run on several threads.
    static HalvingTable table;
    static std::once_flag built;
    std::call_once(built, [] {
        for (int upper = 0; upper < 256; ++upper) {
            for (int lower = 0; lower < 256; ++lower) {
                for (int k = 0; k < 4; ++k) {
                    const int pairMask = 0xC0 >> (2 * k);
                    const int nSet = std::popcount(unsigned(upper & pairMask)) + std::popcount(unsigned(lower & pairMask));
                    table[upper * 256 + lower][k] = static_cast<BYTE>(255 * (4 - nSet) / 4);
                }
            }
        }
    });
    return table;
}

// Set bits of a 1-bit row from column x0 up to (not including) x1; whole
// bytes are counted at once, so runs of zero bytes cost one test each.
int CountSetBits(const BYTE* pRow, int x0, int x1)
{
    int nSet = 0;
    int x = x0;
    for (; x < x1 && (x & 7) != 0; ++x)
        nSet += (pRow[x >> 3] >> (7 - (x & 7))) & 1;
    for (; x + 8 <= x1; x += 8) {
        if (const BYTE bits = pRow[x >> 3])
            nSet += std::popcount(bits);
    }
    for (; x < x1; ++x)
        nSet += (pRow[x >> 3] >> (7 - (x & 7))) & 1;
    return nSet;
}

} // namespace

int ScaleToGrey(DibImage* pDestination, const DibImage* pSource, int nWidth, int nHeight)
{
    const int w = GetImageWidth(pSource);
    const int h = GetImageHeight(pSource);
    if (nWidth == w / 2 && nHeight == h / 2)
        return HalveToGrey(pDestination, pSource);

    // Column bounds: x[i] = floor(i x w / nWidth), and x[nWidth] = w.
    std::vector<int> columns;
    try {
        columns.resize(size_t(std::max(nWidth, 0)) + 1);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int nResult = CreateDerivedImage(pDestination, pSource, nHeight, nWidth, IMAGE_GREY);
    if (nResult != 0)
        return nResult;
    for (int i = 0; i < nWidth; ++i)
        columns[i] = static_cast<int>(static_cast<long long>(i) * w / nWidth);
    columns[nWidth] = w;

    for (int j = 0; j < nHeight; ++j) {
        const int y0 = static_cast<int>(std::min<long long>(h, static_cast<long long>(j) * h / nHeight));
        const int y1 = static_cast<int>(std::min<long long>(h, static_cast<long long>(j + 1) * h / nHeight));
        const int nRows = std::max(1, y1 - y0);
        BYTE* pOut = GetImageRow(pDestination, j);
        for (int i = 0; i < nWidth; ++i) {
            const int x0 = columns[i];
            const int nColumns = std::max(1, columns[i + 1] - x0);
            // Boxes stay inside the source unless it has no pixels at all.
            const int xEnd = std::min(w, x0 + nColumns);
            long long nSet = 0;
            for (int y = y0; y < std::min(h, y0 + nRows); ++y)
                nSet += CountSetBits(GetImageRow(pSource, y), x0, xEnd);
            pOut[i] = static_cast<BYTE>(255 - 255 * nSet / (static_cast<long long>(nRows) * nColumns));
        }
    }
    return 0;
}

int HalveToGrey(DibImage* pDestination, const DibImage* pSource)
{
    const HalvingTable& table = GetHalvingTable();
    const int w = GetImageWidth(pSource);
    const int nWidth = w / 2;
    const int nHeight = GetImageHeight(pSource) / 2;
    const int nResult = CreateDerivedImage(pDestination, pSource, nHeight, nWidth, IMAGE_GREY);
    if (nResult != 0)
        return nResult;
    const int nWholeBytes = w / 8;
    for (int i = 0; i < nHeight; ++i) {
        const BYTE* pUpper = GetImageRow(pSource, 2 * i);
        const BYTE* pLower = GetImageRow(pSource, 2 * i + 1);
        BYTE* pOut = GetImageRow(pDestination, i);
        for (int k = 0; k < nWholeBytes; ++k)
            std::copy_n(table[pUpper[k] * 256 + pLower[k]].data(), 4, pOut + 4 * k);
        // The 0 to 3 pixels of the right edge come from the next byte pair.
        const int nRest = nWidth - 4 * nWholeBytes;
        if (nRest > 0)
            std::copy_n(table[pUpper[nWholeBytes] * 256 + pLower[nWholeBytes]].data(), nRest, pOut + 4 * nWholeBytes);
    }
    return 0;
}

DibImage* ScaleBilevel(const DibImage* pSource, int nWidth, int nHeight, int t)
{
    DibImage grey{};
    if (ScaleToGrey(&grey, pSource, nWidth, nHeight) != 0)
        return nullptr;
    DibImage* pBilevel = NewImage();
    if (pBilevel && ThresholdGrey(pBilevel, &grey, t) != 0) {
        FreeImage(pBilevel);
        pBilevel = nullptr;
    }
    DestroyImage(&grey);
    return pBilevel;
}

} // namespace tv
