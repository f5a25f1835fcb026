#pragma once
// Connected ink on the page's 8-bit grey image (ink is 0): the first ink
// pixel of a box from its top, from its bottom or nearest its centre, and
// the bounding box of the pixels connected to a seed
// (8-neighbourhood, pixels of the seed's value) inside a search box. It
// works on row runs and keeps its per-row lists between queries, so a query
// costs the size of the component's runs.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <utility>
#include <vector>

namespace ordivo {
class Image;
}

namespace tv {

class CInkComponentFinder {
public:
    // Over the image, which it does not own and must outlive it.
    explicit CInkComponentFinder(const ordivo::Image* pImage);

    // The first ink pixel of the box, rows from the top down, each from
    // the left; (-1, -1) when there is none.
    POINT FindInkFromTop(const TBox& box) const;
    // The same with rows from the bottom up, each from the left.
    POINT FindInkFromBottom(const TBox& box) const;
    // The ink pixel nearest the box's centre along a square spiral that
    // leaves the centre to the right and turns right, down, left, up with
    // arms 1, 1, 2, 2, 3, 3, ...; (-1, -1) when the spiral leaves the box
    // first.
    POINT FindInkNearCentre(const TBox& box) const;
    // The box of the pixels of the seed's value connected to it inside the
    // search box (the whole image when null); the empty box when it
    // outgrows the size limit.
    TBox FindComponentBox(POINT seed, const TBox* pSearch = nullptr);
    // The largest component box accepted; (0, 0) is no limit. A caller that
    // sets one puts (0, 0) back after its query.
    void SetSizeLimit(int nWidth, int nHeight) { m_sizeLimit = {nWidth, nHeight}; }

private:
    // A stretch of equal pixels of one row: its first and last x.
    using Run = std::pair<int, int>;

    BYTE Pixel(int x, int y) const;
    bool IsInkInBox(int x, int y, const TBox& box) const;
    POINT FindInkByRows(const TBox& box, bool bFromTop) const;
    // The run of row y holding x's value around x, within the search
    // box's columns.
    Run GetRunAt(int x, int y) const;
    // The runs of the seed's value in row y + direction that touch the
    // entry's run, diagonals included, and no recorded run covers.
    void CollectNeighbourRuns(int y, const Run& run, int direction, BYTE value, std::vector<Run>& out) const;
    void AddRun(int y, const Run& run);
    bool OutgrowsLimit(const TBox& box) const;

    const ordivo::Image* m_pImage;
    std::vector<std::vector<Run>> m_rowRuns;
    std::vector<std::pair<int, Run>> m_queue;
    TBox m_search{};
    std::pair<int, int> m_sizeLimit{0, 0};
};

} // namespace tv
