#pragma once
// 1-bit text images drawn in code for the text-recognition tests.

#include "Recognition/ImageToolkit/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace tv::test {

// A cleared image of that size.
inline std::unique_ptr<CImage> BlankOcrImage(int nWidth, int nHeight)
{
    auto pImage = std::make_unique<CImage>(nWidth, nHeight);
    pImage->Fill(0);
    return pImage;
}

// Sets the bits of the rectangle.
inline void DrawOcrInk(CImage& image, int x, int y, int nWidth, int nHeight)
{
    for (int j = y; j < y + nHeight; ++j)
        for (int i = x; i < x + nWidth; ++i)
            image.SetPixel(i, j, 1);
}

// Rows of text, top row first; '#' is a set bit.
inline std::unique_ptr<CImage> OcrImageFromText(const std::vector<std::string>& rows)
{
    auto pImage = BlankOcrImage(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#')
                pImage->SetPixel(int(x), int(y), 1);
    return pImage;
}

} // namespace tv::test
