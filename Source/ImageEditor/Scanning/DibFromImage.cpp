#include "ImageEditor/Scanning/DibFromImage.h"

#include "Mac/MacMFC/WinApi/GlobalBlock.h"
#include "Recognition/ImageToolkit/BmpFile.h"

#include <QImage>

#include <climits>
#include <cstring>
#include <vector>

namespace tv {
namespace {

// An 8-bit table whose entry i is grey i, so that the indices are the grey
// values themselves.
bool IsAscendingGreyRamp(const QList<QRgb>& table)
{
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (qRed(table[i]) != i || qGreen(table[i]) != i || qBlue(table[i]) != i)
            return false;
    }
    return !table.isEmpty();
}

// The format whose bytes are the toolkit's for the image's depth: 1 bit
// with the leftmost pixel in the high bit, grey values, or blue, green,
// red (and alpha) bytes. 16-bit images become 8 or 24 bits, since the
// toolkit's 16-bit kind is grey and alpha. Invalid for any other depth.
QImage::Format ScanToolkitFormat(const QImage& image)
{
    switch (image.depth()) {
    case 1:
        return QImage::Format_Mono;
    case 8:
        return image.format() == QImage::Format_Indexed8 && IsAscendingGreyRamp(image.colorTable())
                   ? QImage::Format_Indexed8
                   : QImage::Format_Grayscale8;
    case 16:
        return image.format() == QImage::Format_Grayscale16 ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    case 24:
        return QImage::Format_BGR888;
    case 32:
        return image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    default:
        return QImage::Format_Invalid;
    }
}

RGBQUAD ScanTableEntry(QRgb colour)
{
    return {static_cast<BYTE>(qBlue(colour)), static_cast<BYTE>(qGreen(colour)), static_cast<BYTE>(qRed(colour)), 0};
}

// The colour table that goes with the packed pixels: a 1-bit image's first
// two colours, which decide its polarity (white, black when it has fewer,
// the toolkit's own order); for 8 bits the grey ramp its values stand for.
std::vector<RGBQUAD> ScanColourTable(const QImage& image)
{
    std::vector<RGBQUAD> colours;
    if (image.depth() == 1) {
        const QList<QRgb> table = image.colorTable();
        if (table.size() >= 2)
            colours = {ScanTableEntry(table[0]), ScanTableEntry(table[1])};
        else
            colours = {ScanTableEntry(qRgb(255, 255, 255)), ScanTableEntry(qRgb(0, 0, 0))};
    } else if (image.depth() == 8) {
        for (int i = 0; i < 256; ++i)
            colours.push_back(ScanTableEntry(qRgb(i, i, i)));
    }
    return colours;
}

// The image, already in its toolkit format, as a packed bitmap: the header,
// the colour table, then the rows bottom-up, each padded to whole 32-bit
// words with the padding clear. Empty when memory runs out or the pixels
// pass what a bitmap may hold.
CGlobalBlock PackScannedImage(const QImage& image)
{
    const int nWidth = image.width();
    const int nHeight = image.height();
    const int nDepth = image.depth();
    const long long nStride = ((static_cast<long long>(nWidth) * nDepth + 31) / 32) * 4;
    if (nStride * nHeight > INT_MAX)
        return CGlobalBlock();
    const std::vector<RGBQUAD> colours = ScanColourTable(image);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(nDepth);
    header.biSizeImage = static_cast<DWORD>(nStride * nHeight);
    header.biXPelsPerMeter = image.dotsPerMeterX();
    header.biYPelsPerMeter = image.dotsPerMeterY();
    header.biClrUsed = static_cast<DWORD>(colours.size());

    const size_t nTableBytes = colours.size() * sizeof(RGBQUAD);
    CGlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(header) + nTableBytes + size_t(header.biSizeImage)));
    auto* pBlock = block.Lock<BYTE>();
    if (!pBlock)
        return block;
    std::memcpy(pBlock, &header, sizeof(header));
    std::memcpy(pBlock + sizeof(header), colours.data(), nTableBytes);
    BYTE* pRows = pBlock + sizeof(header) + nTableBytes;
    const size_t nPixelBytes = (size_t(nWidth) * size_t(nDepth) + 7) / 8;
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(pRows + size_t(nHeight - 1 - y) * size_t(nStride), image.constScanLine(y), nPixelBytes);
    return block;
}

} // namespace

DibImage* CreateDibFromImage(const QImage& image)
{
    DibImage* pImage = NewImage();
    if (pImage && ConvertImageToDib(image, *pImage) != 0) {
        FreeImage(pImage);
        return nullptr;
    }
    return pImage;
}

int ConvertImageToDib(const QImage& image, DibImage& dib)
{
    if (image.isNull())
        return -1;
    const QImage::Format format = ScanToolkitFormat(image);
    if (format == QImage::Format_Invalid)
        return -1;
    // Only read from here on: the caller's image is shared or converted
    // into a copy, never changed.
    const QImage converted = image.format() == format ? image : image.convertToFormat(format);
    if (converted.isNull())
        return -1;
    const CGlobalBlock block = PackScannedImage(converted);
    // The toolkit's reader of packed bitmaps picks the kind by depth, gives
    // it the toolkit's palette, rounds the resolution to whole dpi and
    // inverts a 1-bit image whose first colour is the darker.
    return block ? ImageFromPackedDIB(block.Get(), &dib) : -1;
}

} // namespace tv
