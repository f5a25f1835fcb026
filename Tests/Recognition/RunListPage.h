#pragma once
// A page drawn in code, ink per pixel, as the bottom-up 1-bit bitmap that
// recognition reads, and its two run lists built as a page recogniser
// builds them.

#include "Recognition/RunLengthImage.h"

#include <algorithm>
#include <random>
#include <vector>

namespace tv {

// A page drawn in code, ink per pixel, turned into the bottom-up 1-bit
// bitmap recognition reads and into both run lists.
class RunListPage {
public:
    RunListPage(int width, int height) : m_width(width), m_height(height), m_ink(size_t(width) * height) {}

    static RunListPage Random(int width, int height, int inkPercent, std::mt19937& random)
    {
        RunListPage page(width, height);
        std::uniform_int_distribution<int> percent(0, 99);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                page.Set(x, y, percent(random) < inkPercent);
        return page;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void Set(int x, int y, bool ink = true) { m_ink[size_t(y) * m_width + x] = ink; }
    void Fill(int x0, int y0, int x1, int y1)   // inclusive corners
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Set(x, y);
    }
    bool Ink(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height && m_ink[size_t(y) * m_width + x];
    }

    // Black pixels of row y in [a, b) or column x in [a, b).
    int RowInk(int y, int a, int b) const
    {
        int n = 0;
        for (int x = a; x < b; ++x)
            n += Ink(x, y);
        return n;
    }
    int ColumnInk(int x, int a, int b) const
    {
        int n = 0;
        for (int y = a; y < b; ++y)
            n += Ink(x, y);
        return n;
    }
    // The run of equal pixels around p on a line of the given length.
    template<typename Pixel> static void NaiveRun(Pixel ink, int p, int length, int& start, int& end)
    {
        start = p;
        end = p;
        while (start > 0 && ink(start - 1) == ink(p))
            --start;
        while (end < length && ink(end) == ink(p))
            ++end;
    }

    TPageBitmap Bitmap(uint16_t flag = 1) const
    {
        TPageBitmap bitmap;
        bitmap.width = static_cast<uint16_t>(m_width);
        bitmap.height = static_cast<uint16_t>(m_height);
        bitmap.rowBytes = PageRowBytes(m_width);
        bitmap.imageBytes = uint32_t(bitmap.rowBytes) * m_height;
        bitmap.flag = flag;
        return bitmap;
    }
    // Paper as set bits (inverted for flag 0), the bottom row first; fill
    // bits are paper.
    std::vector<BYTE> Bits(uint16_t flag = 1) const
    {
        const int rowBytes = PageRowBytes(m_width);
        std::vector<BYTE> bits(size_t(rowBytes) * m_height, 0xFF);
        for (int y = 0; y < m_height; ++y) {
            BYTE* pRow = &bits[size_t(m_height - 1 - y) * rowBytes];
            for (int x = 0; x < m_width; ++x) {
                if (Ink(x, y))
                    pRow[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
            }
            if (flag == 0) {
                for (int i = 0; i < rowBytes; ++i)
                    pRow[i] = static_cast<BYTE>(~pRow[i]);
            }
        }
        return bits;
    }

private:
    int m_width;
    int m_height;
    std::vector<bool> m_ink;
};

// The page with its run lists built the way a page recogniser builds them.
struct BuiltRunLists {
    explicit BuiltRunLists(const RunListPage& page, uint16_t flag = 1)
        : bitmap(page.Bitmap(flag)), bits(page.Bits(flag)), image(bitmap, sixth, unit)
    {
        built = BuildRunLists(image, bitmap, bits.data());
    }

    TPageBitmap bitmap;
    std::vector<BYTE> bits;
    int16_t sixth = 50;
    int16_t unit = 4;
    CRunLengthImage image;
    int built = 0;
};

} // namespace tv
