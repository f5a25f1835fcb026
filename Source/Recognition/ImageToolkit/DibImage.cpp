/*
 * Builds, copies, frees and measures the toolkit's bitmaps, each a single heap block with header,
 * colour table and pixels in a row. CreateImage does the allocation and layout, and the derived,
 * bilevel and copying variants go through it, so they share its size limits and failure codes. The
 * record's other pointers lead into the block that pInfo owns, so freeing pInfo ends them all.
 * Width, height, depth and resolution are read from the header each time, while stride and top row
 * are cached in the record and have to be kept in step with it.
 */
#include "Recognition/ImageToolkit/DibImage.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tv {
namespace {

// The header convention of resolutions: dpi x 39 in the pels-per-metre fields.
constexpr LONG PELS_PER_DPI = 39;
constexpr LONG NEW_IMAGE_PELS_PER_METER = 200 * PELS_PER_DPI;

// The colour count also fixes where the pixels start, because CreateImage places them straight
// after that many table entries.
struct KindFormat {
    WORD nBitCount;
    int nColors;   // colour-table entries written at creation
};

// False for kind 5 and anything outside 0 to 7.
bool GetKindFormat(int nKind, KindFormat* pFormat)
{
    switch (nKind) {
    case IMAGE_BILEVEL: *pFormat = {1, 2}; return true;
    case IMAGE_GREY:
    case IMAGE_PALETTE: *pFormat = {8, 256}; return true;
    case IMAGE_RGB: *pFormat = {24, 0}; return true;
    case IMAGE_GREY4: *pFormat = {4, 16}; return true;
    case IMAGE_RGBA: *pFormat = {32, 0}; return true;
    case IMAGE_GREY_ALPHA: *pFormat = {16, 256}; return true;
    default: return false;
    }
}

// Needs room for nColors entries. For a bilevel image entry 0 is white and entry 1 black, which
// makes a set bit ink. With nColors 0 the loop does not run, so the 24-bit and 32-bit kinds write
// nothing.
void WriteColorTable(RGBQUAD* pTable, int nKind, int nColors)
{
    if (nKind == IMAGE_BILEVEL) {
        pTable[0] = {255, 255, 255, 0};
        pTable[1] = {0, 0, 0, 0};
        return;
    }
    // Grey ramps: 256 steps of 1, or 16 steps of 17 for 4 bits.
    const int nStep = 255 / (nColors - 1);
    for (int i = 0; i < nColors; ++i) {
        const BYTE v = static_cast<BYTE>(i * nStep);
        pTable[i] = {v, v, v, 0};
    }
}

} // namespace

// Overwrites pInfo without freeing it, so a record that already owns a block must be destroyed
// first. The record is written only after every check and the allocation have passed, so on
// failure it is left as it was.
int CreateImage(DibImage* pImage, int nHeight, int nWidth, int nKind)
{
    KindFormat format;
    if (!GetKindFormat(nKind, &format))
        return IMAGE_UNSUPPORTED;
    if (nWidth < 0 || nHeight < 0)
        return -1;
    const size_t nHeaderSize = sizeof(BITMAPINFOHEADER) + size_t(format.nColors) * sizeof(RGBQUAD);
    // Sizes come from files: the block, and so every row offset, must stay
    // within a signed 32-bit size.
    const long long nStride = ((static_cast<long long>(nWidth) * format.nBitCount + 31) >> 3) & ~3LL;
    const long long nBlockSize = static_cast<long long>(nHeaderSize) + nStride * nHeight;
    if (nBlockSize > INT_MAX)
        return -1;
    // Cleared, so that no reader that stops early hands out leftover heap.
    auto* pBlock = static_cast<BYTE*>(std::calloc(1, size_t(nBlockSize)));
    if (!pBlock)
        return -1;

    auto* pInfo = reinterpret_cast<BITMAPINFO*>(pBlock);
    BITMAPINFOHEADER& header = pInfo->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biPlanes = 1;
    header.biBitCount = format.nBitCount;
    header.biCompression = 0;
    header.biSizeImage = static_cast<DWORD>(nStride * nHeight);
    header.biXPelsPerMeter = NEW_IMAGE_PELS_PER_METER;
    header.biYPelsPerMeter = NEW_IMAGE_PELS_PER_METER;
    header.biClrUsed = static_cast<DWORD>(format.nColors);
    header.biClrImportant = static_cast<DWORD>(format.nColors);
    WriteColorTable(GetColorTable(pInfo), nKind, format.nColors);

    pImage->pInfo = pInfo;
    pImage->pBits = pBlock + nHeaderSize;
    pImage->nStride = static_cast<int>(nStride);
    // Rows are stored bottom-up, so the top row is the last one: with height 3 and stride 8 it
    // lies 16 bytes after pBits.
    pImage->pTopRow = pImage->pBits + (nHeight - 1) * pImage->nStride;
    pImage->nTag = 0;
    pImage->xPlacement = 0;
    pImage->yPlacement = 0;
    pImage->anglePlacement = 0;
    return 0;
}

int CreateDerivedImage(DibImage* pDestination, const DibImage* pSource, int nHeight, int nWidth, int nKind)
{
    const int nResult = CreateImage(pDestination, nHeight, nWidth, nKind);
    if (nResult != 0)
        return nResult;
    // The resolutions pass through whole dpi, so a source field of 11811 reads as 302 and is
    // stored as 11778.
    SetXResolution(pDestination, GetXResolution(pSource));
    SetYResolution(pDestination, GetYResolution(pSource));
    return 0;
}

DibImage* NewImage()
{
    return static_cast<DibImage*>(std::calloc(1, sizeof(DibImage)));
}

// A failed CreateImage has allocated no block that is still held, so releasing the record alone is
// enough.
DibImage* NewBilevelImage(int nHeight, int nWidth)
{
    DibImage* pImage = NewImage();
    if (pImage && CreateImage(pImage, nHeight, nWidth, IMAGE_BILEVEL) != 0) {
        std::free(pImage);
        return nullptr;
    }
    return pImage;
}

// Zeroing the record clears the pointers into the freed block, and makes a second call harmless
// because free accepts null.
void DestroyImage(DibImage* pImage)
{
    if (!pImage)
        return;
    std::free(pImage->pInfo);
    *pImage = DibImage{};
}

// The record itself must come from the C heap, as NewImage's does; one inside a list or on the
// stack belongs to DestroyImage.
void FreeImage(DibImage* pImage)
{
    if (!pImage)
        return;
    std::free(pImage->pInfo);
    std::free(pImage);
}

// The destination is treated as empty: a block it still owns would be lost, so it must not be the
// source record either.
int CopyImage(DibImage* pDestination, const DibImage* pSource)
{
    const int nResult = CreateDerivedImage(pDestination, pSource, GetImageHeight(pSource), GetImageWidth(pSource), GetImageKind(pSource));
    if (nResult != 0)
        return nResult;
    // One copy moves all rows with their padding, which relies on both images having the same
    // stride, as equal width and depth give under CreateImage's rounding.
    std::memcpy(pDestination->pBits, pSource->pBits, size_t(GetImageHeight(pSource)) * size_t(pSource->nStride));
    if (GetImageBitCount(pSource) <= 8) {
        // The count comes from the destination, whose biClrUsed CreateImage has filled in; the
        // source's may be 0, meaning the default for its depth.
        const int nColors = static_cast<int>(pDestination->pInfo->bmiHeader.biClrUsed);
        std::memcpy(GetColorTable(pDestination->pInfo), GetColorTable(pSource->pInfo), size_t(nColors) * sizeof(RGBQUAD));
    }
    pDestination->nTag = pSource->nTag;
    pDestination->xPlacement = pSource->xPlacement;
    pDestination->yPlacement = pSource->yPlacement;
    pDestination->anglePlacement = pSource->anglePlacement;
    return 0;
}

int QueryImageBits(const DibImage* pImage, BYTE** ppBits)
{
    if (!pImage)
        return -1;
    if (ppBits)
        *ppBits = pImage->pBits;
    return 0;
}

int QueryImageHeader(const DibImage* pImage, BITMAPINFO** ppInfo)
{
    if (!pImage)
        return -1;
    if (ppInfo)
        *ppInfo = pImage->pInfo;
    return 0;
}

BITMAPINFO* GetImageHeader(const DibImage* pImage)
{
    return pImage->pInfo;
}

BYTE* GetImageBits(const DibImage* pImage)
{
    return pImage->pBits;
}

int GetImageWidth(const DibImage* pImage)
{
    return pImage->pInfo->bmiHeader.biWidth;
}

int GetImageHeight(const DibImage* pImage)
{
    return pImage->pInfo->bmiHeader.biHeight;
}

int GetImageStride(const DibImage* pImage)
{
    return pImage->nStride;
}

// Steps back from the top row, since lower rows lie earlier in memory. There is no range check: y
// must lie between 0 and height - 1.
BYTE* GetImageRow(const DibImage* pImage, int y)
{
    return pImage->pTopRow - y * pImage->nStride;
}

int GetRowStep(const DibImage* pImage)
{
    return -pImage->nStride;
}

void GetImageSize(const DibImage* pImage, int* pWidth, int* pHeight)
{
    *pWidth = GetImageWidth(pImage);
    *pHeight = GetImageHeight(pImage);
}

int GetImageBitCount(const DibImage* pImage)
{
    return pImage && pImage->pInfo ? pImage->pInfo->bmiHeader.biBitCount : 0;
}

// A grey-ramp test decides between the two 8-bit kinds, so changing one table entry changes the
// kind reported. It looks at up to 256 entries without consulting biClrUsed, so the block must
// hold a full table.
int GetImageKind(const DibImage* pImage)
{
    if (!pImage || !pImage->pInfo)
        return IMAGE_UNSUPPORTED;
    switch (pImage->pInfo->bmiHeader.biBitCount) {
    case 1: return IMAGE_BILEVEL;
    case 4: return IMAGE_GREY4;
    case 8: {
        const RGBQUAD* pTable = GetColorTable(pImage->pInfo);
        for (int i = 0; i < 256; ++i) {
            if (pTable[i].rgbBlue != i || pTable[i].rgbGreen != i || pTable[i].rgbRed != i)
                return IMAGE_PALETTE;
        }
        return IMAGE_GREY;
    }
    case 16: return IMAGE_GREY_ALPHA;
    case 24: return IMAGE_RGB;
    case 32: return IMAGE_RGBA;
    default: return IMAGE_UNSUPPORTED;
    }
}

// Integer division drops the remainder: a new image's 7800 gives 200, but 11811 gives 302.
int GetXResolution(const DibImage* pImage)
{
    return pImage->pInfo->bmiHeader.biXPelsPerMeter / PELS_PER_DPI;
}

int GetYResolution(const DibImage* pImage)
{
    return pImage->pInfo->bmiHeader.biYPelsPerMeter / PELS_PER_DPI;
}

void SetXResolution(DibImage* pImage, int nDpi)
{
    pImage->pInfo->bmiHeader.biXPelsPerMeter = nDpi * PELS_PER_DPI;
}

void SetYResolution(DibImage* pImage, int nDpi)
{
    pImage->pInfo->bmiHeader.biYPelsPerMeter = nDpi * PELS_PER_DPI;
}

void SetXPelsPerMeter(DibImage* pImage, LONG nValue)
{
    pImage->pInfo->bmiHeader.biXPelsPerMeter = nValue;
}

void SetYPelsPerMeter(DibImage* pImage, LONG nValue)
{
    pImage->pInfo->bmiHeader.biYPelsPerMeter = nValue;
}


// Turns the source's offset by the new angle, then adds the shift, so the shift is in the
// destination's coordinates. With a quarter turn, c = 0 and s = 1, an offset of (10, 0) becomes
// (dx, dy - 10).
void ComposePlacement(const DibImage* pSource, DibImage* pDestination, double dx, double dy, double dAngle)
{
    const double c = std::cos(dAngle);
    const double s = std::sin(dAngle);
    // Read before writing: source and destination may be one record.
    const double x = pSource->xPlacement;
    const double y = pSource->yPlacement;
    pDestination->anglePlacement = pSource->anglePlacement + dAngle;
    pDestination->xPlacement = c * x + s * y + dx;
    pDestination->yPlacement = c * y - s * x + dy;
    pDestination->nTag = pSource->nTag;
}

// A nonzero biClrUsed is returned as it stands, with no upper limit for the depth, so a count from
// a file needs checking before it sizes a read.
int GetColorCount(const BITMAPINFOHEADER* pHeader)
{
    if (pHeader->biClrUsed != 0)
        return static_cast<int>(pHeader->biClrUsed);
    switch (pHeader->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Steps over the fixed 40-byte header and ignores biSize, so it fits only blocks laid out with
// that header.
RGBQUAD* GetColorTable(BITMAPINFO* pInfo)
{
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(pInfo) + sizeof(BITMAPINFOHEADER));
}

} // namespace tv
