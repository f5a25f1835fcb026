#include "Recognition/ImageToolkit/BmpFile.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Recognition/ImageToolkit/ImageConversions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tv {

namespace {

constexpr size_t FILE_HEADER_SIZE = sizeof(BITMAPFILEHEADER);
constexpr size_t INFO_HEADER_SIZE = sizeof(BITMAPINFOHEADER);
constexpr double PELS_PER_METER_PER_DPI = 39.37007874015748;

DWORD ReadLittle(const BYTE* p, int nBytes)
{
    DWORD value = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

void AppendLittle(std::vector<BYTE>& out, DWORD value, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Image kinds by bit count; -1 for a depth the toolkit does not hold. Packed
// bitmaps of 16 bits are not taken.
int KindOfBitCount(int nBitCount, bool bWithGreyAlpha)
{
    switch (nBitCount) {
    case 1: return IMAGE_BILEVEL;
    case 4: return IMAGE_GREY4;
    case 8: return IMAGE_PALETTE;
    case 16: return bWithGreyAlpha ? IMAGE_GREY_ALPHA : -1;
    case 24: return IMAGE_RGB;
    case 32: return IMAGE_RGBA;
    default: return -1;
    }
}

int ColourSum(const RGBQUAD& colour)
{
    return colour.rgbBlue + colour.rgbGreen + colour.rgbRed;
}

bool IsColourZeroDarker(const RGBQUAD* pColours)
{
    return ColourSum(pColours[0]) < ColourSum(pColours[1]);
}

// stride x height, or -1 for a depth no image has or a size beyond those
// images may have. The depth is checked first: with it the stride stays
// within 2^34, and the product is taken only when it fits.
long long PixelBytes(const BITMAPINFOHEADER& header)
{
    if (KindOfBitCount(header.biBitCount, true) < 0 || header.biWidth <= 0 || header.biHeight <= 0)
        return -1;
    const long long nStride = ((static_cast<long long>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    if (nStride > INT_MAX / header.biHeight)
        return -1;
    return nStride * header.biHeight;
}

// Why PixelBytes refused the header.
ImageFileFault PixelBytesFault(const BITMAPINFOHEADER& header)
{
    if (KindOfBitCount(header.biBitCount, true) < 0)
        return faultUnsupportedKind;
    // A negative height is a top-down bitmap, a real kind the reader leaves.
    if (header.biHeight < 0 && header.biWidth > 0)
        return faultUnsupportedKind;
    if (header.biWidth <= 0 || header.biHeight == 0)
        return faultDamaged;
    return faultTooLarge;
}

// A new image of the header's size and kind holding the pixels, its
// pels-per-metre fields as the header has them; null on failure.
DibImage* NewImageOfHeader(const BITMAPINFOHEADER& header, int nKind, const BYTE* pPixels)
{
    DibImage* pImage = NewImage();
    if (!pImage)
        return nullptr;
    if (CreateImage(pImage, header.biHeight, header.biWidth, nKind) != 0) {
        FreeImage(pImage);
        return nullptr;
    }
    SetXPelsPerMeter(pImage, header.biXPelsPerMeter);
    SetYPelsPerMeter(pImage, header.biYPelsPerMeter);
    std::memcpy(pImage->pBits, pPixels, size_t(pImage->nStride) * size_t(header.biHeight));
    return pImage;
}

// The whole file, or false when it cannot be opened or read in full.
bool ReadWholeFile(const char* pszPath, std::vector<BYTE>& bytes)
{
    CFile file;
    if (!pszPath || !file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    const uint64_t nLength = file.GetLength();
    if (nLength > INT_MAX)
        return false;
    bytes.resize(size_t(nLength));
    return file.Read(bytes.data(), static_cast<UINT>(nLength)) == nLength;
}

// Every size the file states is checked against the bytes read before
// anything is sized or copied by it. A refusal says why in the fault.
DibImage* ImageOfBMPBytes(const std::vector<BYTE>& bytes, WORD* pStatus, ImageFileFault& fault)
{
    const auto refuse = [&fault](ImageFileFault why) {
        fault = why;
        return nullptr;
    };
    const size_t nRead = bytes.size();
    if (nRead < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return refuse(faultNotImage);
    if (nRead < FILE_HEADER_SIZE + INFO_HEADER_SIZE)
        return refuse(faultCut);
    const DWORD bfSize = ReadLittle(&bytes[2], 4);
    const DWORD bfOffBits = ReadLittle(&bytes[10], 4);
    if (bfOffBits < FILE_HEADER_SIZE + INFO_HEADER_SIZE)
        return refuse(faultDamaged);
    if (bfSize > nRead || bfOffBits >= nRead)
        return refuse(faultCut);

    BITMAPINFOHEADER header;
    std::memcpy(&header, &bytes[FILE_HEADER_SIZE], INFO_HEADER_SIZE);
    if (header.biSize < INFO_HEADER_SIZE || header.biSize > bfOffBits - FILE_HEADER_SIZE)
        return refuse(faultDamaged);
    if (header.biCompression != 0) {
        if (pStatus)
            *pStatus = BMP_STATUS_COMPRESSED;
        return refuse(faultCompressedBmp);
    }
    const int nKind = KindOfBitCount(header.biBitCount, true);
    const long long nPixelBytes = PixelBytes(header);
    if (nKind < 0 || nPixelBytes < 0)
        return refuse(PixelBytesFault(header));
    // The header places more pixels than the file holds: cut, or lying
    // about its size, which no reader can tell apart.
    if (static_cast<long long>(nRead - bfOffBits) < nPixelBytes)
        return refuse(faultCut);

    // The colour table lies between the info header and the pixels; the
    // ink test needs its first two entries.
    const size_t nTableOffset = FILE_HEADER_SIZE + header.biSize;
    const size_t nTableBytes = bfOffBits - nTableOffset;
    const bool bInks = header.biBitCount == 1 || header.biBitCount == 8;
    if (bInks && nTableBytes < 2 * sizeof(RGBQUAD))
        return refuse(faultDamaged);

    DibImage* pImage = NewImageOfHeader(header, nKind, &bytes[bfOffBits]);
    if (!pImage)
        return refuse(faultTooLarge);
    if (!bInks)
        return pImage;
    RGBQUAD colours[2];
    std::memcpy(colours, &bytes[nTableOffset], sizeof(colours));
    // A set bit is the darker colour; grey values run from dark to light.
    if (IsColourZeroDarker(colours) == (header.biBitCount == 1))
        Invert(pImage);
    return pImage;
}

ImageShell* ShellOfImage(DibImage* pImage)
{
    if (!pImage)
        return nullptr;
    ImageShell* pShell = NewShell();
    if (!pShell || AddImage(pShell, pImage) != 0) {
        FreeShell(pShell);
        FreeImage(pImage);
        return nullptr;
    }
    // The list holds a copy of the record and owns the block now.
    std::free(pImage);
    return pShell;
}

DibImage* ReadBMPImageOrFault(const char* pszPath, WORD* pStatus, bool bBilevel, ImageFileFault& fault)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(pszPath, bytes)) {
        fault = faultUnopened;
        return nullptr;
    }
    if (pStatus)
        *pStatus = BMP_STATUS_READ;
    DibImage* pImage = ImageOfBMPBytes(bytes, pStatus, fault);
    if (!pImage || !bBilevel)
        return pImage;

    const int nKind = GetImageKind(pImage);
    if (nKind == IMAGE_BILEVEL)
        return pImage;
    DibImage* pBilevel = nullptr;
    if (nKind == IMAGE_GREY) {
        pBilevel = NewImage();
        if (pBilevel && ThresholdGrey(pBilevel, pImage, FindGreyThreshold(pImage)) != 0) {
            FreeImage(pBilevel);
            pBilevel = nullptr;
        }
        fault = pBilevel ? faultNone : faultTooLarge;
    } else {
        // A colour bitmap has no way to one bit here.
        fault = faultUnsupportedKind;
    }
    FreeImage(pImage);
    return pBilevel;
}

} // namespace

DibImage* ReadBMPImage(const char* pszPath, WORD* pStatus, bool bBilevel, ImageFileFault* pFault)
{
    ImageFileFault fault = faultNone;
    DibImage* pImage = ReadBMPImageOrFault(pszPath, pStatus, bBilevel, fault);
    if (pFault)
        *pFault = fault;
    return pImage;
}

ImageShell* LoadBMP(const char* pszPath, WORD* pStatus, ImageFileFault* pFault)
{
    return ShellOfImage(ReadBMPImage(pszPath, pStatus, false, pFault));
}

ImageShell* LoadBilevelBMP(const char* pszPath, WORD* pStatus, ImageFileFault* pFault)
{
    return ShellOfImage(ReadBMPImage(pszPath, pStatus, true, pFault));
}

int SaveShellBMP(const char* pszPath, const ImageShell* pShell)
{
    if (!pszPath || !pShell || GetShellCount(pShell) < 1)
        return -2;
    const DibImage* pImage = GetShellImage(pShell, 0);
    if (!pImage || !pImage->pInfo || !pImage->pBits)
        return -2;
    const BITMAPINFOHEADER& header = pImage->pInfo->bmiHeader;

    const int nBitCount = header.biBitCount;
    const size_t nTableBytes = nBitCount == 0 ? 4 : nBitCount <= 8 ? 4 * (size_t(1) << nBitCount) : 0;
    const size_t nPixelBytes = size_t(pImage->nStride) * size_t(GetImageHeight(pImage));
    const size_t nOffBits = FILE_HEADER_SIZE + INFO_HEADER_SIZE + nTableBytes;

    std::vector<BYTE> out;
    out.reserve(nOffBits + nPixelBytes);
    out.push_back('B');
    out.push_back('M');
    AppendLittle(out, static_cast<DWORD>(nOffBits + nPixelBytes), 4);
    AppendLittle(out, 0, 2);
    AppendLittle(out, 0, 2);
    AppendLittle(out, static_cast<DWORD>(nOffBits), 4);
    AppendLittle(out, header.biSize, 4);
    AppendLittle(out, static_cast<DWORD>(header.biWidth), 4);
    AppendLittle(out, static_cast<DWORD>(header.biHeight), 4);
    AppendLittle(out, header.biPlanes, 2);
    AppendLittle(out, header.biBitCount, 2);
    AppendLittle(out, header.biCompression, 4);
    AppendLittle(out, header.biSizeImage, 4);
    AppendLittle(out, static_cast<DWORD>(header.biXPelsPerMeter), 4);
    AppendLittle(out, static_cast<DWORD>(header.biYPelsPerMeter), 4);
    AppendLittle(out, header.biClrUsed, 4);
    AppendLittle(out, header.biClrImportant, 4);
    // The table the image holds, padded when it announces fewer entries
    // than the file's depth takes.
    const size_t nHeld = std::min(nTableBytes, size_t(GetColorCount(&header)) * sizeof(RGBQUAD));
    const auto* pTable = reinterpret_cast<const BYTE*>(pImage->pInfo->bmiColors);
    out.insert(out.end(), pTable, pTable + nHeld);
    out.resize(nOffBits, 0);
    out.insert(out.end(), pImage->pBits, pImage->pBits + nPixelBytes);

    // Written beside the file it replaces, which stays as it was when the
    // disk refuses the bytes.
    return WriteFileThroughMirror(pszPath, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()))
        ? 0
        : -2;
}

int ImageFromPackedDIB(HGLOBAL hBlock, DibImage* pImage)
{
    const auto* pBlock = static_cast<const BYTE*>(GlobalLock(hBlock));
    const size_t nBlockSize = GlobalSize(hBlock);
    if (!pBlock || !pImage || nBlockSize < INFO_HEADER_SIZE) {
        GlobalUnlock(hBlock);
        return -1;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, pBlock, INFO_HEADER_SIZE);
    const int nKind = KindOfBitCount(header.biBitCount, false);
    const long long nPixelBytes = PixelBytes(header);
    const size_t nTableBytes = size_t(GetColorCount(&header)) * sizeof(RGBQUAD);
    // The block comes from the clipboard or a scanner: its header must not
    // claim more than it holds.
    if (nKind < 0 || nPixelBytes < 0 || header.biSize < INFO_HEADER_SIZE || header.biSize > nBlockSize
        || nTableBytes > nBlockSize - header.biSize
        || static_cast<unsigned long long>(nPixelBytes) > nBlockSize - header.biSize - nTableBytes) {
        GlobalUnlock(hBlock);
        return -1;
    }
    if (CreateImage(pImage, header.biHeight, header.biWidth, nKind) != 0) {
        GlobalUnlock(hBlock);
        return -1;
    }
    SetXResolution(pImage, static_cast<int>(header.biXPelsPerMeter / PELS_PER_METER_PER_DPI + 0.5));
    SetYResolution(pImage, static_cast<int>(header.biYPelsPerMeter / PELS_PER_METER_PER_DPI + 0.5));
    const BYTE* pTable = pBlock + header.biSize;
    std::memcpy(pImage->pBits, pTable + nTableBytes, size_t(nPixelBytes));
    GlobalUnlock(hBlock);

    if (nTableBytes >= 2 * sizeof(RGBQUAD) && header.biBitCount != 8
        && IsColourZeroDarker(reinterpret_cast<const RGBQUAD*>(pTable)))
        Invert(pImage);
    return 0;
}

DibImage* NewImageFromPackedDIB(HGLOBAL hBlock)
{
    DibImage* pImage = NewImage();
    if (pImage && ImageFromPackedDIB(hBlock, pImage) != 0) {
        std::free(pImage);
        return nullptr;
    }
    return pImage;
}

int CreateImageFromDIB(int nHeight, int nWidth, int /*nReserved*/, const BITMAPINFOHEADER* pPacked, DibImage** ppSlot)
{
    if (!ppSlot)
        return -1;
    DibImage* pImage = nullptr;
    if (pPacked) {
        const long long nPixelBytes = PixelBytes(*pPacked);
        if (nPixelBytes < 0)
            return -1;
        const size_t nBytes = pPacked->biSize + size_t(GetColorCount(pPacked)) * sizeof(RGBQUAD) + size_t(nPixelBytes);
        HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nBytes);
        if (!hBlock)
            return -1;
        std::memcpy(GlobalLock(hBlock), pPacked, nBytes);
        GlobalUnlock(hBlock);
        pImage = NewImageFromPackedDIB(hBlock);
        GlobalFree(hBlock);
    } else {
        pImage = NewBilevelImage(nHeight, nWidth);
    }
    if (!pImage)
        return -1;
    *ppSlot = pImage;
    NormaliseBilevel(ppSlot, nullptr);
    return 0;
}

DibImage* ImageFromDIBBits(const BITMAPINFOHEADER* pHeader, const RGBQUAD* pColours, const BYTE* pBits)
{
    if (!pHeader || !pBits || KindOfBitCount(pHeader->biBitCount, true) < 0 || PixelBytes(*pHeader) < 0)
        return nullptr;
    DibImage* pImage = NewImageOfHeader(*pHeader, KindOfBitCount(pHeader->biBitCount, true), pBits);
    if (pImage && pColours && IsColourZeroDarker(pColours))
        Invert(pImage);
    return pImage;
}

} // namespace tv
