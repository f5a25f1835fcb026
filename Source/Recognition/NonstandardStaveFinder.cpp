// The nonstandard staff finder's run, its lists and buffers, the content
// area, the segments of the page and their chaining into lines.

#include "Recognition/NonstandardStaveFinder.h"

#include "Recognition/PageBitmap.h"
#include "Recognition/RunLengthImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// Two column counts belong to one stroke: close, or neither twice the other.
bool NsfSimilarCounts(int a, int b)
{
    // The difference test keeps small counts together, such as 1 and 3. For larger ones the ratio
    // decides: 5 and 9 are similar, 5 and 10 are not.
    return std::abs(a - b) < 3 || (a < 2 * b && b < 2 * a);
}

bool NsfLeftThenTop(const CRect& a, const CRect& b)
{
    return a.left != b.left ? a.left < b.left : a.top < b.top;
}

} // namespace

void TNsfStaff::AddLine(TNsfLine* pLine)
{
    if (pLine->segments.empty())
        return;
    // The box starts from a real segment, so the union never takes in the initial rectangle. A
    // line without segments was turned away above, which makes front() valid.
    if (lines.empty())
        rect = pLine->segments.front();
    pLine->pOwner = this;
    // The staff keeps a plain pointer; the line itself is owned by m_lines and must outlive its
    // place here.
    lines.push_back(pLine);
    for (const CRect& segment : pLine->segments)
        rect = NsfUnion(rect, segment);
}

CNonstandardStaveFinder::CNonstandardStaveFinder(const CRunLengthImage& runs, const TPageBitmap& bitmap)
    : m_runs(runs), m_bitmap(bitmap)
{
}

CNonstandardStaveFinder::~CNonstandardStaveFinder() = default;

bool CNonstandardStaveFinder::Run()
{
    FindContentArea();
    if (m_content.IsRectEmpty())
        return false;
    m_strips = STRIPS;
    FindSegments();
    BuildLines();
    // Normalizing comes before grouping, so the lines that are grouped have segments sorted from
    // left to right without overlap.
    for (const auto& pLine : m_lines)
        NormalizeLine(*pLine);
    GroupLinesIntoStaves();
    ComputeLineRows();
    SplitWideStaves();
    if (!CleanStaves())
        return false;
    CleanStaves();
    RepairStaves();
    MergeStaves();

    for (const auto& pStaff : m_staves) {
        // The row is the number of staves lying wholly above this one. Staves at rows 0-50, 60-110
        // and 65-120 get 0, 1 and 1, so two side by side share a row even when slightly shifted.
        pStaff->rowIndex = 0;
        for (const auto& pOther : m_staves)
            if (pOther->rect.bottom <= pStaff->rect.top)
                ++pStaff->rowIndex;
    }
    std::stable_sort(m_staves.begin(), m_staves.end(), [](const auto& a, const auto& b) {
        return a->rowIndex != b->rowIndex ? a->rowIndex < b->rowIndex : a->rect.left < b->rect.left;
    });
    // AssignSystems receives the staves ordered by row and then from left to right. The second
    // sort is needed because its key, system, is compared only after this call.
    AssignSystems();
    std::stable_sort(m_staves.begin(), m_staves.end(), [](const auto& a, const auto& b) {
        if (a->system != b->system)
            return a->system < b->system;
        return a->rowIndex != b->rowIndex ? a->rowIndex < b->rowIndex : a->rect.left < b->rect.left;
    });
    ComputeMeanSpacing();
    DropLoneLines();
    MarkSplitEnds();
    TrimStaffEnds();
    return true;
}

int16_t* CNonstandardStaveFinder::GetWorkBuffer(int i, int n)
{
    // A slot only grows and keeps old values beyond what is newly written. A later request for the
    // same slot overwrites the profile and may move it, so code that still reads one profile must
    // use another slot for the next: FindSegments holds 5 and 6 while FindSegmentsInBox uses 2, 3
    // and 4 and IsThinBand uses 1.
    std::vector<int16_t>& buffer = m_buffers[static_cast<size_t>(i)];
    if (static_cast<int>(buffer.size()) < n)
        buffer.resize(static_cast<size_t>(n));
    return buffer.data();
}

CRect CNonstandardStaveFinder::ClipToPage(const CRect& rect) const
{
    CRect clipped(std::max<int>(rect.left, 0), std::max<int>(rect.top, 0),
                  std::min<int>(rect.right, m_bitmap.width), std::min<int>(rect.bottom, m_bitmap.height));
    // A rectangle wholly off the page would come out with crossed edges; it is reduced to the
    // empty one, which Profile refuses.
    if (clipped.IsRectEmpty())
        clipped.SetRectEmpty();
    return clipped;
}

bool CNonstandardStaveFinder::Profile(bool bColumns, const CRect& rect, int i, int& nMin, int& nMax, int& nMean,
                                      int16_t*& pProfile)
{
    nMin = nMax = nMean = 0;
    pProfile = GetWorkBuffer(i, std::max(bColumns ? rect.Width() : rect.Height(), 1));
    // A rectangle reaching over the page's edge is refused rather than clipped, so callers that
    // widen a box pass it through ClipToPage first. On refusal pProfile still points to a buffer,
    // but its contents are not a profile of rect.
    if (rect.IsRectEmpty() || rect.left < 0 || rect.top < 0 || rect.right > m_bitmap.width ||
        rect.bottom > m_bitmap.height)
        return false;
    TShortRect r;
    SetShortRect(r, rect.left, rect.top, rect.right, rect.bottom);
    if (bColumns)
        m_runs.GetColumnProfile(r, nMin, nMax, nMean, pProfile, m_runs.m_pColumnData);
    else
        m_runs.GetRowProfile(r, nMin, nMax, nMean, pProfile, m_runs.m_pRowData);
    return true;
}

bool CNonstandardStaveFinder::RowProfile(const CRect& rect, int i, int& nMin, int& nMax, int& nMean,
                                         int16_t*& pProfile)
{
    return Profile(false, rect, i, nMin, nMax, nMean, pProfile);
}

bool CNonstandardStaveFinder::ColumnProfile(const CRect& rect, int i, int& nMin, int& nMax, int& nMean,
                                            int16_t*& pProfile)
{
    return Profile(true, rect, i, nMin, nMax, nMean, pProfile);
}

void CNonstandardStaveFinder::FindContentArea()
{
    // The result is stored only at the very end, so each early return leaves the area empty and
    // Run gives up.
    m_content.SetRectEmpty();
    const int width = m_bitmap.width;
    const int height = m_bitmap.height;
    int mn = 0;
    int mx = 0;
    int mean = 0;
    int16_t* p = nullptr;
    const CRect page(0, 0, width, height);
    if (!RowProfile(page, 0, mn, mx, mean, p))
        return;
    // Rows and columns more than half black are a frame or a scanner edge.
    int first = -1;
    int last = -1;
    for (int y = 0; y < height; ++y)
        if (p[y] < width / 2) {
            first = first < 0 ? y : first;
            last = y;
        }
    if (first < 0)
        return;
    CRect rect(0, first, 0, last + 1);
    // The columns are measured over the whole page again, not within the rows just found, because
    // their limit is half the page's height.
    ColumnProfile(page, 0, mn, mx, mean, p);
    first = last = -1;
    for (int x = 0; x < width; ++x)
        if (p[x] < height / 2) {
            first = first < 0 ? x : first;
            last = x;
        }
    if (first < 0)
        return;
    rect.left = first;
    rect.right = last + 1;

    // Then the rows and columns with more than a few black pixels.
    RowProfile(rect, 0, mn, mx, mean, p);
    // At least 3 black pixels are tolerated as specks, more on a large area: 3500 rows give a
    // limit of 7.
    int threshold = std::max(3, rect.Height() / 500);
    first = last = -1;
    for (int y = 0; y < rect.Height(); ++y)
        if (p[y] > threshold) {
            first = first < 0 ? y : first;
            last = y;
        }
    if (first < 0)
        return;
    // The indices count from the old top, so bottom has to be set before top moves. The right edge
    // below is set before the left for the same reason.
    rect.bottom = rect.top + last + 1;
    rect.top += first;
    ColumnProfile(rect, 0, mn, mx, mean, p);
    threshold = std::max(3, rect.Width() / 500);
    first = last = -1;
    for (int x = 0; x < rect.Width(); ++x)
        if (p[x] > threshold) {
            first = first < 0 ? x : first;
            last = x;
        }
    if (first < 0)
        return;
    rect.right = rect.left + last + 1;
    rect.left += first;
    m_content = rect;
}

void CNonstandardStaveFinder::FindSegments()
{
    const int W = m_content.Width();
    const int reach = W / 64;
    for (int d = 0; d < m_strips; ++d) {
        // Inner edges are widened by a 64th of the area's width, so a stroke at a strip's border
        // is seen by both neighbours. With a width of 1280 they share 40 columns; BuildLines later
        // merges what was found twice.
        const int x0 = m_content.left + d * W / m_strips - (d > 0 ? reach : 0);
        const int x1 = m_content.left + (d + 1) * W / m_strips + (d < m_strips - 1 ? reach : 0);
        const CRect strip(x0, m_content.top, x1, m_content.bottom);
        int mn = 0;
        int mx = 0;
        int mean = 0;
        int16_t* rows = nullptr;
        if (!RowProfile(strip, 5, mn, mx, mean, rows))
            continue;
        // A row belongs to a band when it exceeds the strip's minimum by a quarter of the way to
        // the mean, and by at least 5: minimum 4 and mean 44 give 14. The limit is fixed here
        // because mn and mean are overwritten by the column profile below.
        const int u = mn + std::max(5, (mean - mn) / 4);
        const int nRows = strip.Height();
        for (int y = 0; y < nRows;) {
            if (rows[y] <= u) {
                ++y;
                continue;
            }
            const int bandTop = y;
            while (y < nRows && rows[y] > u)
                ++y;
            const CRect band(x0, strip.top + bandTop, x1, strip.top + y);
            const CRect grown = ClipToPage(CRect(band.left - 2, band.top - 2, band.right + 2, band.bottom + 2));
            int16_t* columns = nullptr;
            if (!ColumnProfile(grown, 6, mn, mx, mean, columns))
                continue;
            // Pieces of ink, bridging up to four empty columns.
            const int nColumns = grown.Width();
            for (int x = 0; x < nColumns;) {
                if (columns[x] == 0) {
                    ++x;
                    continue;
                }
                const int start = x;
                int end = x + 1;
                // The gap is counted from the last inked column, since end moves along with the
                // ink: with ink up to column 10, column 15 still joins and column 16 starts a new
                // piece.
                for (int next = end; next < nColumns && next - end <= 4; ++next)
                    if (columns[next] != 0)
                        end = next + 1;
                FindSegmentsInBox(CRect(grown.left + start, band.top, grown.left + end, band.bottom));
                x = end;
            }
        }
    }
}

void CNonstandardStaveFinder::FindSegmentsInBox(const CRect& box)
{
    int mn = 0;
    int mx = 0;
    int mean = 0;
    int16_t* rows = nullptr;
    if (!RowProfile(box, 2, mn, mx, mean, rows))
        return;
    // A stroke row must reach a level one third of the way from the mean to the maximum: mean 30
    // and maximum 90 give 50. Rounding can bring this to 0 for faint boxes, hence the separate
    // tests for empty rows.
    const int a = (mx + 2 * mean) / 3;
    const int nRows = box.Height();
    for (int y = 0; y < nRows;) {
        if (rows[y] < a || rows[y] == 0) {
            ++y;
            continue;
        }
        const int strokeTop = y;
        while (y < nRows && rows[y] >= a && rows[y] > 0)
            ++y;
        const int t = y - strokeTop;
        const CRect stroke(box.left, box.top + strokeTop, box.right, box.top + y);
        // A band as thick as its box is wide cannot be a piece of line, and one inside much taller
        // ink is refused by IsThinBand.
        if (t >= box.Width() || !IsThinBand(stroke, t))
            continue;

        int16_t* columns = nullptr;
        // Three extra rows on both sides make whatever crosses or touches the stroke show up as a
        // jump in the column counts, where the stroke is then cut.
        const CRect around = ClipToPage(CRect(stroke.left, stroke.top - 3, stroke.right, stroke.bottom + 3));
        if (!ColumnProfile(around, 3, mn, mx, mean, columns))
            continue;
        const int nColumns = around.Width();
        for (int x = 0; x < nColumns;) {
            if (columns[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            int end = x + 1;
            for (; end < nColumns; ++end) {
                const int c = columns[end];
                // The comparison two columns back catches a steady swelling: 4, 7, 13 passes
                // between neighbours, but 13 against 4 does not. The last test ends a piece of six
                // or more columns once it thins to under half the stroke's thickness.
                if (c == 0 || !NsfSimilarCounts(c, columns[end - 1]) ||
                    (end - 2 >= start && !NsfSimilarCounts(c, columns[end - 2])) || (end - start >= 6 && c < t / 2))
                    break;
            }
            // The column that caused the cut starts the next piece, so its ink is not lost.
            x = end;
            // The segment's own rows: those with ink in its columns.
            const CRect piece(around.left + start, stroke.top, around.left + end, stroke.bottom);
            int16_t* pieceRows = nullptr;
            if (!RowProfile(piece, 4, mn, mx, mean, pieceRows))
                continue;
            int first = -1;
            int last = -1;
            for (int r = 0; r < piece.Height(); ++r)
                if (pieceRows[r] > 0) {
                    first = first < 0 ? r : first;
                    last = r;
                }
            // A piece whose ink lies only in the three added rows has no row of its own and yields
            // no segment.
            if (first >= 0)
                m_segments.emplace_back(piece.left, piece.top + first, piece.right, piece.top + last + 1);
        }
    }
}

bool CNonstandardStaveFinder::IsThinBand(const CRect& stroke, int thickness)
{
    // Thickness 3 over 100 columns looks 11 rows up and down and counts columns with more than 9
    // black pixels. The stroke passes with fewer than 90 of them, so stems and note heads crossing
    // it do no harm, while a slice of a solid block fails.
    const int margin = 2 * thickness + 5;
    const CRect around = ClipToPage(CRect(stroke.left, stroke.top - margin, stroke.right, stroke.bottom + margin));
    int mn = 0;
    int mx = 0;
    int mean = 0;
    int16_t* columns = nullptr;
    if (!ColumnProfile(around, 1, mn, mx, mean, columns))
        return false;
    const int width = stroke.Width();
    int solid = 0;
    for (int x = 0; x < around.Width(); ++x)
        if (columns[x] > 3 * thickness)
            ++solid;
    return solid < std::min(width - 1, 9 * width / 10);
}

void CNonstandardStaveFinder::BuildLines()
{
    std::vector<CRect>& segments = m_segments;
    std::stable_sort(segments.begin(), segments.end(), NsfLeftThenTop);
    // A stroke found twice (two strips overlap) is one segment.
    std::vector<bool> absorbed(segments.size(), false);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (absorbed[i])
            continue;
        // The sort by left edge lets the scan stop at the first segment beginning beyond this one.
        // Its right edge grows as it absorbs: 100-210 and 190-300 on the same rows become 100-300,
        // which may then reach a third.
        for (size_t j = i + 1; j < segments.size() && segments[j].left <= segments[i].right; ++j)
            if (!absorbed[j] && segments[j].top == segments[i].top && segments[j].bottom == segments[i].bottom) {
                segments[i].right = std::max(segments[i].right, segments[j].right);
                absorbed[j] = true;
            }
    }
    size_t kept = 0;
    for (size_t i = 0; i < segments.size(); ++i)
        if (!absorbed[i])
            segments[kept++] = segments[i];
    segments.resize(kept);

    double area = 0.0;
    double length = 0.0;
    for (const CRect& segment : segments) {
        // The mean is weighted by length, so short thick blobs count little: 100 columns of height
        // 3 and 10 of height 12 give 420 / 110, about 3.8.
        area += double(segment.Width()) * segment.Height();
        length += segment.Width();
    }
    if (length > 0.0)
        m_meanThickness = area / length;
    SplitTallSegments();
    // Splitting appended its slices at the end, and LinkSegments needs the segments from left to
    // right.
    std::stable_sort(segments.begin(), segments.end(), NsfLeftThenTop);
    LinkSegments();
    for (const auto& pLine : m_lines)
        UpdateLineBox(*pLine);
    DropNarrowLines();
}

void CNonstandardStaveFinder::SplitTallSegments()
{
    if (m_meanThickness <= 0.0)
        return;
    const int sliceRows = 2 * static_cast<int>(std::ceil(m_meanThickness));
    const size_t n = m_segments.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, because push_back may move the vector's storage. The slices added are not
        // visited again, as n was taken before the loop.
        const CRect segment = m_segments[i];
        const int h = segment.Height();
        if (h <= 4.0 * m_meanThickness)
            continue;
        const int slices = h / sliceRows;
        if (slices <= 0)
            continue;
        for (int k = 0; k < slices; ++k) {
            // Multiplying before dividing spreads the remainder without gaps: with a mean of 3, a
            // height of 20 gives three slices, at rows 0-6, 6-13 and 13-20.
            const CRect slice(segment.left, segment.top + k * h / slices, segment.right,
                              segment.top + (k + 1) * h / slices);
            if (k == 0)
                m_segments[i] = slice;
            else
                m_segments.push_back(slice);
        }
    }
}

void CNonstandardStaveFinder::LinkSegments()
{
    const int newLineHeight = 2 * static_cast<int>(std::floor(m_meanThickness + 0.5)) + 1;
    // Segments arrive from left to right and join the best fitting line so far. One that fits none
    // and is too thick or too short to start a line is dropped.
    for (const CRect& q : m_segments) {
        const int hq = q.Height();
        TNsfLine* pBest = nullptr;
        int bestF = 0;
        int bestDh = 0;
        for (const auto& pLine : m_lines) {
            const CRect& box = pLine->rect;
            // No segment of a line beyond these bounds can fit.
            if (q.top > box.bottom || q.bottom < box.top || box.left > q.left ||
                q.left - box.right >= 20 * std::max(2, hq))
                continue;
            for (const CRect& p : pLine->segments) {
                const int hp = p.Height();
                if (q.top > p.bottom || q.bottom < p.top || q.left < p.left)
                    continue;
                // A segment on nearly the same rows may follow after a wider gap: at height 3 the
                // gap must stay under 60 columns, otherwise under 24.
                const int level = std::abs(p.top - q.top) <= 1 && std::abs(p.bottom - q.bottom) < 2 ? 20 : 8;
                const int hMin = std::min(hp, hq);
                if (q.left - p.right >= level * std::max(2, hMin))
                    continue;
                const int inner = std::min(2 * std::min(std::abs(p.top - NsfLastRow(q)), std::abs(NsfLastRow(p) - q.top)),
                                           std::min(std::abs(p.bottom - q.bottom), std::abs(p.top - q.top)));
                // Twice f, so that the limit min(heights) + 1 stays exact.
                const int f2 = std::abs(NsfMidRow(p) - NsfMidRow(q)) + inner;
                if (f2 > 2 * (hMin + 1))
                    continue;
                const int dh = std::abs(hp - hq);
                // The smallest distance wins, then the closest height; on a full tie the line
                // found first is kept.
                if (pBest == nullptr || f2 < bestF || (f2 == bestF && dh < bestDh)) {
                    pBest = pLine.get();
                    bestF = f2;
                    bestDh = dh;
                }
            }
        }
        if (pBest != nullptr) {
            pBest->segments.push_back(q);
            pBest->rect = NsfUnion(pBest->rect, q);
        } else if (hq <= newLineHeight && q.Width() > 4 * hq) {
            auto pLine = std::make_unique<TNsfLine>();
            pLine->segments.push_back(q);
            pLine->rect = q;
            m_lines.push_back(std::move(pLine));
        }
    }
}

void CNonstandardStaveFinder::DropNarrowLines()
{
    const int minimum = m_bitmap.width / 10;
    // This destroys the line objects, so it has to happen before a staff holds pointers to them.
    // The limit is a tenth of the page's width, not of the content area's.
    std::erase_if(m_lines, [minimum](const auto& pLine) { return pLine->rect.Width() < minimum; });
}

void CNonstandardStaveFinder::DropCoveredSegments(std::vector<CRect>& segments)
{
    // Erasing shifts the indices, so the scan starts over after each drop. In NormalizeLine's
    // order comparing neighbours suffices: a segment inside an earlier one also lies inside its
    // neighbour, unless that neighbour is dropped itself.
    for (bool bChanged = true; bChanged;) {
        bChanged = false;
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            const CRect& a = segments[i];
            const CRect& b = segments[i + 1];
            size_t drop = segments.size();
            // Of two over the same columns the thinner stays; at equal height the first does.
            if (a.left == b.left && a.right == b.right)
                drop = a.Height() > b.Height() ? i : i + 1;
            else if (b.left >= a.left && b.right <= a.right)
                drop = i + 1;
            else if (i == 0 && a.left >= b.left && a.right <= b.right)
                drop = i;
            if (drop < segments.size()) {
                segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(drop));
                bChanged = true;
                break;
            }
        }
    }
}

void CNonstandardStaveFinder::NormalizeLine(TNsfLine& line) const
{
    std::vector<CRect>& segments = line.segments;
    // Of two with one left end the wider comes first, so that the other
    // lies inside it.
    std::stable_sort(segments.begin(), segments.end(), [](const CRect& a, const CRect& b) {
        return a.left != b.left ? a.left < b.left : a.right > b.right;
    });
    DropCoveredSegments(segments);
    // Overlapping neighbours share a middle piece of their mean rows.
    std::vector<CRect> rebuilt;
    // A segment adds at most a middle piece and its own remainder, so twice the count is enough.
    rebuilt.reserve(segments.size() * 2);
    for (size_t i = 0; i < segments.size(); ++i) {
        CRect current = segments[i];
        if (!rebuilt.empty()) {
            // The neighbour is read from the untouched list, because its copy in rebuilt may
            // already be cut. Segments 0-100 on rows 10-13 and 80-180 on rows 12-15 become 0-80,
            // then 80-100 on rows 11-14, then 100-180.
            const CRect& previous = segments[i - 1];
            if (current.left < previous.right) {
                CRect& a = rebuilt.back();
                const int oldLeft = current.left;
                a.right = std::min<int>(a.right, oldLeft);
                const CRect middle(std::max<int>(oldLeft, a.left), (previous.top + current.top) / 2, previous.right,
                                   (previous.bottom + current.bottom) / 2);
                // The reference a dies with pop_back, so the middle piece, which reads its left
                // edge, is built before this.
                if (a.IsRectEmpty())
                    rebuilt.pop_back();
                if (!middle.IsRectEmpty())
                    rebuilt.push_back(middle);
                current.left = previous.right;
            }
        }
        if (!current.IsRectEmpty())
            rebuilt.push_back(current);
    }
    segments = std::move(rebuilt);
    // The box is left empty, not recomputed; code that needs it afterwards calls UpdateLineBox, as
    // JoinLines does.
    line.rect.SetRectEmpty();
}

void CNonstandardStaveFinder::JoinLines(TNsfLine& a, TNsfLine& b) const
{
    // The box may still be empty from NormalizeLine, and its right edge decides what is taken from
    // b.
    UpdateLineBox(a);
    const int right = a.rect.right;
    // Segments of b ending before a does are left out. With a ending at 500, b's 300-450 is
    // skipped, while 480-560 and all after it are added and NormalizeLine resolves the overlap. b
    // itself stays unchanged.
    auto from = std::find_if(b.segments.begin(), b.segments.end(), [right](const CRect& s) { return s.right >= right; });
    a.segments.insert(a.segments.end(), from, b.segments.end());
    NormalizeLine(a);
    a.meanRow = NsfMeanRow(a.segments);
    UpdateLineBox(a);
}

void CNonstandardStaveFinder::UpdateLineBox(TNsfLine& line)
{
    line.rect.SetRectEmpty();
    // The first segment replaces the empty box instead of being united with it, which could pull
    // the box towards the origin. A line without segments keeps an empty box.
    for (const CRect& segment : line.segments)
        line.rect = line.rect.IsRectEmpty() ? segment : NsfUnion(line.rect, segment);
}

void CNonstandardStaveFinder::ComputeLineRows()
{
    // Rows are averaged over the normalized segments, so overlaps do not count twice. JoinLines
    // refreshes the value itself for a line it extends.
    for (const auto& pLine : m_lines)
        pLine->meanRow = NsfMeanRow(pLine->segments);
}

} // namespace tv
