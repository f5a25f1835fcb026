#pragma once
// The black counts of page columns over one band of rows, kept while the
// band stays: the loose-head pass checks heads at neighbouring columns of
// one row band, and each check counts the columns of a window that mostly
// overlaps the previous one.

#include <cstdint>
#include <vector>

namespace tv {

class CRunLengthImage;

class CColumnBandCounts {
public:
    explicit CColumnBandCounts(const CRunLengthImage& image);

    // The black counts of columns x .. x + n - 1 over rows top .. top +
    // height - 1 into pCounts, as CRunLengthImage::CountBlackByColumns
    // gives them: all 0 for a box not inside the page.
    void Count(int x, int top, int n, int height, int16_t* pCounts);

private:
    const CRunLengthImage& m_image;
    int m_top = 0;
    int m_height = -1;
    // Per page column its count over the band, or -1 while not counted.
    std::vector<int16_t> m_counts;
};

} // namespace tv
