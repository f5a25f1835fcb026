/*
 * Scans boxes of the grey image for a first ink pixel and grows a connected component from a seed.
 * The growth is breadth first over row runs: m_queue lists the runs in the order found, and
 * m_rowRuns holds the same runs by row so that none is taken twice. Both survive until the next
 * component query, which uses the old queue to know which rows to empty. The size limit is
 * likewise kept between queries.
 */
#include "Recognition/InkComponentFinder.h"

#include "Recognition/Ordivo/Image.h"

#include <algorithm>

namespace tv {

CInkComponentFinder::CInkComponentFinder(const ordivo::Image* pImage)
    : m_pImage(pImage), m_rowRuns(pImage != nullptr ? pImage->height() : 0)
{
}

BYTE CInkComponentFinder::Pixel(int x, int y) const
{
    return m_pImage->data()[size_t(y) * m_pImage->width() + x];
}

// The bounds tests come before Pixel, which checks nothing itself, so a box reaching off the image
// causes no read outside it.
bool CInkComponentFinder::IsInkInBox(int x, int y, const TBox& box) const
{
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height && x >= 0 && y >= 0 &&
           x < static_cast<int>(m_pImage->width()) && y < static_cast<int>(m_pImage->height()) && Pixel(x, y) == 0;
}

POINT CInkComponentFinder::FindInkByRows(const TBox& box, bool bFromTop) const
{
    const int width = static_cast<int>(m_pImage->width());
    const int height = static_cast<int>(m_pImage->height());
    // The box is cut to the image; if nothing is left, the loops do not run and the result is (-1,
    // -1).
    const int top = std::max(box.y, 0);
    const int bottom = std::min(box.y + box.height, height);
    for (int k = 0; k < bottom - top; ++k) {
        const int y = bFromTop ? top + k : bottom - 1 - k;
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, width); ++x)
            if (Pixel(x, y) == 0)
                return {x, y};
    }
    return {-1, -1};
}

POINT CInkComponentFinder::FindInkFromTop(const TBox& box) const
{
    return FindInkByRows(box, true);
}

POINT CInkComponentFinder::FindInkFromBottom(const TBox& box) const
{
    return FindInkByRows(box, false);
}

POINT CInkComponentFinder::FindInkNearCentre(const TBox& box) const
{
    // With an even size the centre is the left or upper of the two middle pixels: x 10 and width 4
    // give (20 + 4 - 1) / 2 = 11.
    int x = (2 * box.x + box.width - 1) / 2;
    int y = (2 * box.y + box.height - 1) / 2;
    if (IsInkInBox(x, y, box))
        return {x, y};
    // Right, down, left, up; each arm length serves two turns.
    static constexpr int STEP_X[4] = {1, 0, -1, 0};
    static constexpr int STEP_Y[4] = {0, 1, 0, -1};
    for (int arm = 1, turn = 0;; ++turn) {
        const int d = turn % 4;
        for (int k = 0; k < arm; ++k) {
            x += STEP_X[d];
            y += STEP_Y[d];
            // The first step outside ends the search, so a flat box is covered only around its
            // middle. In a box at 0, 0 of 20 by 3 the walk starts at column 9 and sees columns 8
            // to 11 before it drops out below.
            if (x < box.x || x >= box.x + box.width || y < box.y || y >= box.y + box.height)
                return {-1, -1};
            if (IsInkInBox(x, y, box))
                return {x, y};
        }
        if (turn % 2 == 1)
            ++arm;
    }
}

CInkComponentFinder::Run CInkComponentFinder::GetRunAt(int x, int y) const
{
    const BYTE value = Pixel(x, y);
    const int left = m_search.x;
    const int right = m_search.x + m_search.width - 1;
    int first = x;
    int last = x;
    // The run stops at the search box's columns even if equal pixels go on beyond them.
    while (first > left && Pixel(first - 1, y) == value)
        --first;
    while (last < right && Pixel(last + 1, y) == value)
        ++last;
    return {first, last};
}

void CInkComponentFinder::CollectNeighbourRuns(int y, const Run& run, int direction, BYTE value,
                                               std::vector<Run>& out) const
{
    const int row = y + direction;
    if (row < 0 || row >= static_cast<int>(m_pImage->height()))
        return;
    // One column more on each side brings in the diagonal neighbours: a run 5 .. 7 looks at 4 ..
    // 8.
    const int from = std::max(run.first - 1, m_search.x);
    const int to = std::min(run.second + 1, m_search.x + m_search.width - 1);
    const std::vector<Run>& recorded = m_rowRuns[row];
    for (int x = from; x <= to; ++x) {
        const auto covering = std::find_if(recorded.begin(), recorded.end(),
                                           [x](const Run& r) { return r.first <= x && x <= r.second; });
        if (covering != recorded.end()) {
            // Jumps to the end of the recorded run; the loop's own step then moves past it.
            x = covering->second;
            continue;
        }
        if (Pixel(x, row) != value)
            continue;
        const Run found = GetRunAt(x, row);
        out.push_back(found);
        x = found.second;
    }
}

void CInkComponentFinder::AddRun(int y, const Run& run)
{
    // Both lists must get the run: the row list stops it being found again, and the queue gets it
    // expanded and its row cleared by the next query.
    m_rowRuns[y].push_back(run);
    m_queue.emplace_back(y, run);
}

bool CInkComponentFinder::OutgrowsLimit(const TBox& box) const
{
    // A single zero is still a limit: (50, 0) refuses any component, as its height is at least 1.
    const bool bLimited = m_sizeLimit.first != 0 || m_sizeLimit.second != 0;
    return bLimited && (box.width > m_sizeLimit.first || box.height > m_sizeLimit.second);
}

TBox CInkComponentFinder::FindComponentBox(POINT seed, const TBox* pSearch)
{
    // The lists are cleared, not freed: the next query reuses them.
    for (const auto& entry : m_queue)
        m_rowRuns[entry.first].clear();
    // Must follow the loop above, which reads from the queue the rows to clear.
    m_queue.clear();
    const TBox image{0, 0, static_cast<int>(m_pImage->width()), static_cast<int>(m_pImage->height())};
    m_search = pSearch != nullptr ? *pSearch : image;
    // A search box reaching off the image is cut to it: the walk reads
    // pixels only inside.
    const int left = std::max(m_search.x, 0);
    const int top = std::max(m_search.y, 0);
    // The right side still reads the old m_search. A box at x -5 of width 20 gets left 0 and width
    // 15 on a wide enough image.
    m_search = {left, top, std::min(m_search.x + m_search.width, image.width) - left,
                std::min(m_search.y + m_search.height, image.height) - top};
    if (m_search.width <= 0 || m_search.height <= 0 || seed.x < m_search.x || seed.y < m_search.y ||
        seed.x >= m_search.x + m_search.width || seed.y >= m_search.y + m_search.height)
        return {};

    const BYTE value = Pixel(seed.x, seed.y);
    const Run start = GetRunAt(seed.x, seed.y);
    AddRun(seed.y, start);
    TBox box{start.first, seed.y, start.second - start.first + 1, 1};
    // The seed's own run is tested here because the loop below tests the box only after adding a
    // neighbour.
    if (m_sizeLimit != std::pair{0, 0} && (box.width > m_sizeLimit.first || m_sizeLimit.second < 1))
        return {};
    std::vector<Run> found;
    // Goes by index because AddRun lengthens the queue during the walk; the entry is copied out
    // for the same reason, as growth may move the elements.
    for (size_t i = 0; i < m_queue.size(); ++i) {
        for (int direction : {-1, 1}) {
            const auto [y, run] = m_queue[i];
            const int row = y + direction;
            if (row < m_search.y || row >= m_search.y + m_search.height)
                continue;
            found.clear();
            CollectNeighbourRuns(y, run, direction, value, found);
            for (const Run& r : found) {
                const int x0 = std::min(box.x, r.first);
                const int y0 = std::min(box.y, row);
                // The old box is read in full before it is replaced: {5, 3, 4, 1} joined with run
                // 2 .. 6 of row 4 becomes {2, 3, 7, 2}.
                box = {x0, y0, std::max(box.x + box.width, r.second + 1) - x0,
                       std::max(box.y + box.height, row + 1) - y0};
                if (OutgrowsLimit(box))
                    return {};
            }
            for (const Run& r : found)
                AddRun(row, r);
        }
    }
    return box;
}

} // namespace tv
