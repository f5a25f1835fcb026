// Column black counts over one band of rows, each column counted once.

#include "Recognition/ColumnBandCounts.h"

#include "Recognition/RunLengthImage.h"

#include <algorithm>

namespace tv {

// The image is held by reference and must outlive this object. The count vector's size is fixed
// here from the page width.
CColumnBandCounts::CColumnBandCounts(const CRunLengthImage& image)
    : m_image(image), m_counts(static_cast<size_t>(std::max(0, image.GetWidth())), int16_t{-1})
{
}

void CColumnBandCounts::Count(int x, int top, int n, int height, int16_t* pCounts)
{
    std::fill_n(pCounts, n, int16_t{0});
    if (x < 0 || top < 0 || n <= 0 || height <= 0 || x + n > m_image.GetWidth() || top + height > m_image.GetHeight())
        return;
    // A new band makes the kept counts stale, so all go back to -1. While the band stays, a window
    // of 10 columns moved right by 1 costs one new count.
    if (top != m_top || height != m_height) {
        std::fill(m_counts.begin(), m_counts.end(), int16_t{-1});
        m_top = top;
        m_height = height;
    }
    for (int i = 0; i < n; ++i) {
        int16_t& count = m_counts[x + i];
        if (count < 0)
            count = static_cast<int16_t>(CRunLengthImage::CountBlackInRange(
                m_image.GetColumnRecord(x + i, m_image.m_pColumnData), top, top + height));
        pCounts[i] = count;
    }
}

} // namespace tv
