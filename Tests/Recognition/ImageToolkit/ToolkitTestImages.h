#pragma once
// Toolkit images drawn in code for the tests, owned by a unique pointer.

#include "Recognition/ImageToolkit/BilevelPixels.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/ImageShell.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tv::test {

struct ImageDeleter {
    void operator()(DibImage* pImage) const { FreeImage(pImage); }
};
using ImagePtr = std::unique_ptr<DibImage, ImageDeleter>;

struct ShellDeleter {
    void operator()(ImageShell* pShell) const { FreeShell(pShell); }
};
using ShellPtr = std::unique_ptr<ImageShell, ShellDeleter>;

// The first page of a TIFF file in its own kind, or null.
inline ImagePtr ReadTiffPage(const std::string& path)
{
    TiffFile* pFile = OpenTIFFRead(path.c_str());
    if (!pFile)
        return nullptr;
    ImagePtr image(NewImage());
    const int nResult = ReadTIFFImage(pFile, image.get());
    CloseTIFF(pFile);
    return nResult == 0 ? std::move(image) : nullptr;
}

// A new image with every byte of its rows, padding included, set to fill.
inline ImagePtr MakeImage(int nKind, int nWidth, int nHeight, BYTE fill = 0)
{
    ImagePtr image(NewImage());
    if (!image || CreateImage(image.get(), nHeight, nWidth, nKind) != 0)
        return nullptr;
    std::memset(image->pBits, fill, size_t(image->nStride) * size_t(nHeight));
    return image;
}

// Rows of text, top row first: in a 1-bit image '#' is a set bit; in an
// 8-bit image '#' is 0 and '.' is 255.
inline ImagePtr ImageFromText(int nKind, const std::vector<std::string>& rows)
{
    const int w = static_cast<int>(rows.at(0).size());
    const int h = static_cast<int>(rows.size());
    ImagePtr image = MakeImage(nKind, w, h, nKind == IMAGE_BILEVEL ? 0 : 255);
    for (int y = 0; y < h; ++y) {
        BYTE* pRow = GetImageRow(image.get(), y);
        for (int x = 0; x < w; ++x) {
            if (rows[y][x] != '#')
                continue;
            if (nKind == IMAGE_BILEVEL)
                SetBilevelPixel(pRow, x, true);
            else
                pRow[x] = 0;
        }
    }
    return image;
}

// The image as rows of text, the inverse of ImageFromText; an 8-bit pixel
// other than 0 and 255 reads '?'.
inline std::vector<std::string> TextOf(const DibImage* pImage)
{
    std::vector<std::string> rows;
    for (int y = 0; y < GetImageHeight(pImage); ++y) {
        const BYTE* pRow = GetImageRow(pImage, y);
        std::string text;
        for (int x = 0; x < GetImageWidth(pImage); ++x) {
            if (GetImageBitCount(pImage) == 1)
                text += GetBilevelPixel(pRow, x) ? '#' : '.';
            else
                text += pRow[x] == 0 ? '#' : pRow[x] == 255 ? '.' : '?';
        }
        rows.push_back(text);
    }
    return rows;
}

// The bytes of a file; empty when it cannot be read.
inline std::vector<BYTE> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace tv::test
