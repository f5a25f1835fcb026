/*
 * Converts page and resource pictures between packed Win32 rows, a 32-bit pixel buffer and the Qt
 * pixmap that is drawn. The setters build a new buffer and pass it to TakeBuffer, which records
 * its size and mode and has RebuildPixmap make the pixmap. LoadBitmap and SetPixmap supply a
 * pixmap but no buffer. GetDIBits, GetMonochromeBits and the two alpha conversions work on the
 * buffer and need one, while CreateDIB draws from the pixmap and so also serves loaded pictures.
 * Code that paints through MakeBufferImage has to call RebuildPixmap before the change shows in
 * the pixmap.
 */
#include "Mac/MacMFC/GDI/Bitmap.h"

#include "Mac/MacMFC/Logging/Logging.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstring>

namespace tv {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// Also the opaque alpha byte that OpaqueGrey combines with its colour.
constexpr uint32_t kBlack = 0xFF000000;

BitmapResourceLookup& ResourceLookup()
{
    // A local static is built on first use, so a lookup can be installed even during static
    // initialisation.
    static BitmapResourceLookup lookup;
    return lookup;
}

size_t PaddedRow(size_t nBytes)
{
    // Rounds up to a multiple of 4: 5 bytes become 8, and 8 stay 8.
    return (nBytes + 3) & ~size_t{3};
}
size_t MonochromeStride(int nWidth)
{
    // Bits are rounded up to whole bytes before the padding: 33 pixels need 5 bytes and take 8.
    return PaddedRow((static_cast<size_t>(nWidth) + 7) / 8);
}

uint32_t OpaqueGrey(int v)
{
    return kBlack | static_cast<uint32_t>(v) << 16 | static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(v);
}
uint32_t BlackWithAlpha(int nAlpha)
{
    // Black has zero colour at any alpha, so the result is already valid premultiplied ARGB.
    return static_cast<uint32_t>(nAlpha) << 24;
}
int AverageOfColours(uint32_t pixel)
{
    // The alpha byte is left out; the result lies in 0 to 255.
    return static_cast<int>(((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF)) / 3);
}

// The source box that one destination pixel averages: the scale rounded to
// a whole number of pixels, centred on the pixel's source position, both
// ends inclusive and clamped to the source.
struct Box {
    int first, last;
};
// Reducing 100 pixels to 25 gives nTile 4; destination pixel 10 starts at 40 - 2 = 38 and averages
// 38 to 42, while pixel 0 is clamped to 0 to 2. Enlarging more than twofold gives nTile 0, a
// single source pixel. For nDst inside the destination the box holds at least one pixel, so the
// callers can divide by its count.
Box SourceRange(int nDst, int nDstSize, int nSrcSize)
{
    const int nTile = (nSrcSize + nDstSize / 2) / nDstSize;
    const int nStart = static_cast<int>(int64_t{nSrcSize} * nDst / nDstSize) - nTile / 2;
    return {std::max(nStart, 0), std::min(nStart + nTile, nSrcSize - 1)};
}

bool IsUsableScale(int dstWidth, int dstHeight, int srcWidth, int srcHeight, const BYTE* pData)
{
    return pData && dstWidth > 0 && dstHeight > 0 && srcWidth > 0 && srcHeight > 0;
}

} // namespace

BitmapResourceLookup SetBitmapResourceLookup(BitmapResourceLookup lookup)
{
    return std::exchange(ResourceLookup(), std::move(lookup));
}

CString FindBitmapResource(int nID, int nKind)
{
    const BitmapResourceLookup& lookup = ResourceLookup();
    const bool bKnownKind = nKind == BITMAP_KIND_IMAGE || nKind == BITMAP_KIND_CURSOR;
    // An empty std::function throws when called, hence the test before the call.
    return bKnownKind && lookup ? lookup(nID, nKind) : CString();
}

IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

CBitmap::CBitmap() = default;

// The result of the load is dropped; a failed load shows as a GetSize of (0, 0).
CBitmap::CBitmap(int nID, int nKind)
{
    LoadBitmap(nID, nKind);
}

// Defined here because the header only declares QPixmap, and unique_ptr needs the complete type to
// delete it.
CBitmap::~CBitmap() = default;

BOOL CBitmap::LoadBitmap(int nID, int nKind)
{
    const CString path = FindBitmapResource(nID, nKind);
    // Returning here leaves an earlier pixmap in place; a file that cannot be read, below, has
    // already replaced it with a null one.
    if (path.IsEmpty()) {
        LOG(WARNING) << "Bitmap resource " << static_cast<unsigned>(nID) << " doesn't exist";
        return FALSE;
    }
    m_pPixmap = std::make_unique<QPixmap>(path.ToQString());
    if (m_pPixmap->isNull()) {
        LOG(WARNING) << "Bitmap " << path.GetString() << " was not loaded.";
        return FALSE;
    }
    SetOwnHandle();
    return TRUE;
}

CSize CBitmap::GetSize() const
{
    return m_pPixmap ? CSize(m_pPixmap->width(), m_pPixmap->height()) : CSize(0, 0);
}

BOOL CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    if (!pBitMap || !m_pPixmap)
        return FALSE;
    const int nDepth = m_pPixmap->depth();
    pBitMap->bmType = 0;
    pBitMap->bmWidth = m_pPixmap->width();
    pBitMap->bmHeight = m_pPixmap->height();
    // Rows count as padded to 2 bytes here, not 4: 33 pixels of 1 bit give 48 / 16 * 2 = 6 bytes.
    pBitMap->bmWidthBytes = (m_pPixmap->width() * nDepth + 15) / 16 * 2;
    pBitMap->bmPlanes = 1;
    pBitMap->bmBitsPixel = static_cast<WORD>(nDepth);
    pBitMap->bmBits = nullptr;
    return TRUE;
}

// The bitmap becomes the owner, so the pixmap must come from new and must not be the one already
// held, which reset deletes.
void CBitmap::SetPixmap(QPixmap* pPixmap)
{
    m_pPixmap.reset(pPixmap);
    m_pixels.clear();
    // clear alone keeps the capacity; this asks for the memory back.
    m_pixels.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
    m_bAlphaMode = false;
}

BOOL CBitmap::SetMonochromeBits(int dstWidth, int dstHeight, int srcWidth, int srcHeight, const BYTE* pBits,
                                bool bAsAlpha, bool bInvert)
{
    if (!IsUsableScale(dstWidth, dstHeight, srcWidth, srcHeight, pBits))
        return FALSE;
    const size_t nStride = MonochromeStride(srcWidth);
    auto isSet = [&](int x, int y) {
        // Row 0 is the top of the picture but the last row in memory.
        const BYTE* pRow = pBits + nStride * static_cast<size_t>(srcHeight - y - 1);
        // For x = 10 this tests byte 1 with mask 0x20.
        return (pRow[x >> 3] & (0x80 >> (x & 7))) != 0;
    };
    std::vector<uint32_t> pixels(static_cast<size_t>(dstWidth) * dstHeight);
    // At equal sizes SourceRange would give nTile 1 and blend each pixel with its neighbour;
    // one-pixel boxes copy exactly.
    const bool bSameSize = dstWidth == srcWidth && dstHeight == srcHeight;
    for (int y = 0; y < dstHeight; ++y) {
        const Box rows = bSameSize ? Box{y, y} : SourceRange(y, dstHeight, srcHeight);
        for (int x = 0; x < dstWidth; ++x) {
            const Box cols = bSameSize ? Box{x, x} : SourceRange(x, dstWidth, srcWidth);
            int nSet = 0;
            int nCount = 0;
            for (int r = rows.first; r <= rows.last; ++r)
                for (int c = cols.first; c <= cols.last; ++c, ++nCount)
                    nSet += isSet(c, r);
            // Ink is the set bits, or the clear ones when inverted.
            const int nInk = bInvert ? nCount - nSet : nSet;
            // With 3 ink pixels in a box of 9, alpha is 3 * 255 / 9 = 85, and grey is 6 * 255 / 9
            // = 170, the share of paper.
            pixels[static_cast<size_t>(y) * dstWidth + x] = bAsAlpha ? BlackWithAlpha(nInk * 255 / nCount)
                                                                     : OpaqueGrey((nCount - nInk) * 255 / nCount);
        }
    }
    TakeBuffer(dstWidth, dstHeight, std::move(pixels), bAsAlpha);
    return TRUE;
}

BOOL CBitmap::SetGreyBits(int dstWidth, int dstHeight, int srcWidth, int srcHeight, const BYTE* pBytes,
                          bool bAsAlpha)
{
    if (!IsUsableScale(dstWidth, dstHeight, srcWidth, srcHeight, pBytes))
        return FALSE;
    const size_t nStride = PaddedRow(static_cast<size_t>(srcWidth));
    std::vector<uint32_t> pixels(static_cast<size_t>(dstWidth) * dstHeight);
    for (int y = 0; y < dstHeight; ++y) {
        const Box rows = SourceRange(y, dstHeight, srcHeight);
        for (int x = 0; x < dstWidth; ++x) {
            const Box cols = SourceRange(x, dstWidth, srcWidth);
            double fSum = 0;
            int nCount = 0;
            for (int r = rows.first; r <= rows.last; ++r) {
                const BYTE* pRow = pBytes + nStride * static_cast<size_t>(srcHeight - r - 1);
                for (int c = cols.first; c <= cols.last; ++c, ++nCount)
                    fSum += pRow[c];
            }
            // The fraction is cut off. An average of 200 becomes grey 200, or alpha 55 since ink
            // is the dark part.
            const int nAverage = static_cast<int>(fSum / nCount);
            pixels[static_cast<size_t>(y) * dstWidth + x] =
                bAsAlpha ? BlackWithAlpha(255 - nAverage) : OpaqueGrey(nAverage);
        }
    }
    TakeBuffer(dstWidth, dstHeight, std::move(pixels), bAsAlpha);
    return TRUE;
}

BOOL CBitmap::SetGreyImage(int nWidth, int nHeight, const BYTE* pBytes)
{
    if (!pBytes || nWidth <= 0 || nHeight <= 0)
        return FALSE;
    std::vector<uint32_t> pixels(static_cast<size_t>(nWidth) * nHeight);
    // Source and buffer share the row order and have no padding, so one pass suffices; pBytes must
    // hold nWidth * nHeight bytes.
    std::transform(pBytes, pBytes + pixels.size(), pixels.begin(), [](BYTE v) { return OpaqueGrey(v); });
    TakeBuffer(nWidth, nHeight, std::move(pixels), false);
    return TRUE;
}

BOOL CBitmap::GetMonochromeBits(const BITMAPINFOHEADER* pHeader, BYTE* pOut) const
{
    if (m_pixels.empty() || !pHeader || !pOut)
        return FALSE;
    // pOut must have room for biHeight padded rows. An average of 127 leaves the bit clear, 128
    // sets it.
    WriteDIBRows(*pHeader, MonochromeStride(std::max<LONG>(pHeader->biWidth, 0)), pOut, [&](BYTE* pRow, int x, int y) {
        if (AverageOfColours(PixelAt(x, y)) > 127)
            pRow[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    });
    return TRUE;
}

BOOL CBitmap::GetDIBits(const BITMAPINFOHEADER* pHeader, BYTE* pOut) const
{
    if (m_pixels.empty() || !pHeader || !pOut)
        return FALSE;
    if (pHeader->biBitCount == 1)
        return GetMonochromeBits(pHeader, pOut);
    if (pHeader->biBitCount != 24)
        return FALSE;
    const size_t nStride = PaddedRow(static_cast<size_t>(std::max<LONG>(pHeader->biWidth, 0)) * 3);
    // Each pixel is stored as blue, green, red. Alpha is not read, so coverage held there needs
    // AlphaToOpaque first.
    WriteDIBRows(*pHeader, nStride, pOut, [&](BYTE* pRow, int x, int y) {
        const uint32_t pixel = PixelAt(x, y);
        pRow[3 * x] = static_cast<BYTE>(pixel);
        pRow[3 * x + 1] = static_cast<BYTE>(pixel >> 8);
        pRow[3 * x + 2] = static_cast<BYTE>(pixel >> 16);
    });
    return TRUE;
}

template <class WritePixel>
void CBitmap::WriteDIBRows(const BITMAPINFOHEADER& header, size_t nStride, BYTE* pOut, WritePixel writePixel) const
{
    const int nRows = std::max<LONG>(header.biHeight, 0);
    // The smaller width keeps PixelAt inside its row when the header is wider than the bitmap.
    const int nCols = std::min<LONG>(header.biWidth, m_nWidth);
    for (int i = 0; i < nRows; ++i) {
        BYTE* pRow = pOut + nStride * static_cast<size_t>(i);
        // Clears the padding and the area beyond the bitmap, and lets the 1-bit writer merely OR
        // its bits in.
        std::memset(pRow, 0, nStride);
        // The picture stays aligned to the top: with 5 header rows and a bitmap 3 high, output
        // rows 0 and 1 stay clear and row 2 takes y = 2.
        const int y = nRows - 1 - i;
        if (y >= m_nHeight)
            continue;
        for (int x = 0; x < nCols; ++x)
            writePixel(pRow, x, y);
    }
}

void CBitmap::AlphaToOpaque()
{
    // The mode test matters: a second pass would read alpha 255 everywhere and turn the whole
    // picture black.
    if (!m_bAlphaMode || m_pixels.empty())
        return;
    // Alpha 85 becomes grey 170, and OpaqueToAlpha turns 170 back into 85.
    for (uint32_t& pixel : m_pixels)
        pixel = OpaqueGrey(255 - static_cast<int>(pixel >> 24));
    m_bAlphaMode = false;
    RebuildPixmap();
}

void CBitmap::OpaqueToAlpha()
{
    if (m_bAlphaMode || m_pixels.empty())
        return;
    // The lowest byte stands for the whole pixel, as grey has three equal colour bytes.
    for (uint32_t& pixel : m_pixels)
        pixel = BlackWithAlpha(255 - static_cast<int>(pixel & 0xFF));
    m_bAlphaMode = true;
    RebuildPixmap();
}

HGLOBAL CBitmap::CreateDIB(const BITMAPINFOHEADER* pFormat) const
{
    if (!m_pPixmap || !pFormat)
        return nullptr;
    const int nBits = pFormat->biBitCount;
    if (nBits != 1 && nBits != 8)
        return nullptr;
    // The header and its colour table are copied from the caller's memory.
    const DWORD nMaxColours = 1u << nBits;
    // These limits bound the copy below: at least a full header, and no more colours than the
    // depth can index.
    if (pFormat->biSize < sizeof(BITMAPINFOHEADER) || pFormat->biClrUsed > nMaxColours)
        return nullptr;
    const int nWidth = m_pPixmap->width();
    const int nHeight = m_pPixmap->height();

    QImage picture(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Transparent parts of the pixmap stay 0 and count as
    // black.
    picture.fill(0);
    {
        // The inner scope ends the painter before the scan lines are read.
        QPainter painter(&picture);
        painter.drawPixmap(QRect(0, 0, nWidth, nHeight), *m_pPixmap);
    }

    const size_t nRow = nBits == 1 ? MonochromeStride(nWidth) : PaddedRow(static_cast<size_t>(nWidth));
    // A biClrUsed of 0 means a full table: with a 40-byte header, 48 bytes at 1 bit and 1064 at 8
    // bits.
    const size_t nHeader = pFormat->biSize + 4 * size_t{pFormat->biClrUsed ? pFormat->biClrUsed : nMaxColours};
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nHeader + nRow * nHeight);
    BYTE* pBlock = hBlock ? static_cast<BYTE*>(GlobalLock(hBlock)) : nullptr;
    if (!pBlock) {
        GlobalFree(hBlock);
        return nullptr;
    }
    std::memcpy(pBlock, pFormat, nHeader);
    auto* pHeader = reinterpret_cast<BITMAPINFOHEADER*>(pBlock);
    // Only the size fields are replaced; the rest of the header stays as the caller gave it.
    pHeader->biWidth = nWidth;
    pHeader->biHeight = nHeight;
    pHeader->biSizeImage = static_cast<DWORD>(nRow * nHeight);
    for (int y = 0; y < nHeight; ++y) {
        BYTE* pRow = pBlock + nHeader + nRow * static_cast<size_t>(nHeight - 1 - y);
        // GMEM_MOVEABLE memory is not zeroed, and the 1-bit branch only sets bits.
        std::memset(pRow, 0, nRow);
        const auto* pLine = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        for (int x = 0; x < nWidth; ++x) {
            // The grey value itself is stored as the colour index, so the copied table decides how
            // it looks.
            const int nAverage = AverageOfColours(pLine[x]);
            if (nBits == 8)
                pRow[x] = static_cast<BYTE>(nAverage);
            else if (nAverage > 127)
                pRow[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
        }
    }
    GlobalUnlock(hBlock);
    // The block goes to the caller unlocked, who then owns it.
    return hBlock;
}

std::unique_ptr<QImage> CBitmap::MakeBufferImage()
{
    if (m_pixels.empty())
        return nullptr;
    // QImage does not copy this memory: the picture must not outlive the bitmap or a call that
    // replaces the buffer.
    return std::make_unique<QImage>(reinterpret_cast<uchar*>(m_pixels.data()), m_nWidth, m_nHeight, m_nWidth * 4,
                                    QImage::Format_ARGB32_Premultiplied);
}

void CBitmap::RebuildPixmap()
{
    const std::unique_ptr<QImage> pImage = MakeBufferImage();
    if (!pImage)
        return;
    // fromImage makes the pixmap independent of the buffer, so later buffer changes need another
    // call.
    m_pPixmap = std::make_unique<QPixmap>(QPixmap::fromImage(*pImage));
    SetOwnHandle();
}

void CBitmap::TakeBuffer(int nWidth, int nHeight, std::vector<uint32_t>&& pixels, bool bAlphaMode)
{
    // Size and mode have to match the new pixels before RebuildPixmap runs, because
    // MakeBufferImage reads the size from the members.
    m_pixels = std::move(pixels);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_bAlphaMode = bAlphaMode;
    RebuildPixmap();
}

} // namespace tv
