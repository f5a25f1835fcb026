// The symbol box router's box list and the segmentation of the page into boxes.

#include "Recognition/SymbolBoxRouter.h"

#include "Recognition/DynamicsClassifier.h"
#include "Recognition/RecogList.h"
#include "Recognition/RestClassifier.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/WholeNoteFinder.h"
#include "Recognition/WholeNoteSearch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tv {

namespace {

// A slice starts where the ink rises by at least this many pixels.
constexpr int SEGMENT_SLICE_RISE = 4;

int SegmentTopLineY(const TStaffKnot& knot)
{
    return knot.lineY(0);
}

int SegmentBottomLineY(const TStaffKnot& knot)
{
    return knot.lineY(std::max(knot.lineCount(), 1) - 1);
}

int SegmentStaffHeight(const TStaffRecord& staff)
{
    return SegmentBottomLineY(staff.knots[0]) - SegmentTopLineY(staff.knots[0]);
}

const TStaffKnot& SegmentLastKnot(const TStaffRecord& staff)
{
    return staff.knots[std::max(staff.knotCount(), 1) - 1];
}

bool CornerInside(int x, int y, const TShortRect& box)
{
    // Edges count as inside, so boxes that merely touch are joined by the merge.
    return box.left <= x && x <= box.right && box.top <= y && y <= box.bottom;
}

// One of a's four corners lies inside b, edges included.
bool HasCornerInside(const TShortRect& a, const TShortRect& b)
{
    return CornerInside(a.left, a.top, b) || CornerInside(a.right, a.top, b) || CornerInside(a.left, a.bottom, b) ||
           CornerInside(a.right, a.bottom, b);
}

} // namespace

// The page size comes from the bitmap header if there is one, otherwise from the run-length image.
CSymbolBoxRouter::CSymbolBoxRouter(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable,
                                   TRecogPageInfo* pPage, TStaffTable* pTable, CLocMgrSet* pSet,
                                   TWholeNoteSet* pCollector)
    : m_pRunImage(pRunImage), m_pStaffTableRef(ppStaffTable), m_pStaffTable(pTable), m_pSet(pSet),
      m_pPageInfo(pPage), m_pStemlessNotes(pCollector)
{
    int height = 0;
    if (pPage != nullptr && pPage->pBitmapHeader != nullptr) {
        m_pageWidth = pPage->pBitmapHeader->biWidth;
        // A bitmap stored top-down has a negative height in its header.
        height = std::abs(pPage->pBitmapHeader->biHeight);
    } else if (pRunImage != nullptr) {
        m_pageWidth = pRunImage->GetWidth();
        height = pRunImage->GetHeight();
    }
    // Holds one entry per page column. Segment clips its regions to the same width, so a region's
    // profile fits. The minimum of one keeps the buffer valid when no page size is known.
    m_columnProfile = std::make_unique<int16_t[]>(std::max(m_pageWidth, 1));
    m_pageRect[2] = m_pageWidth;
    m_pageRect[3] = height;
    Grow(boxListCapacity);
}

// Defined here, where the classifiers' headers are included, because unique_ptr needs the complete
// types to delete them.
CSymbolBoxRouter::~CSymbolBoxRouter() = default;

void CSymbolBoxRouter::ExportBoxes(std::vector<TBox>& out) const
{
    out.resize(m_boxCount);
    for (int i = 0; i < m_boxCount; ++i) {
        const TSymbolBox& box = m_boxes[i];
        // The right and bottom edges count as part of the box, so x 10 to 19 is exported as width
        // 10.
        out[i] = TBox{box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1};
    }
}

// Adds n places to the capacity and moves the boxes to a new array, so references and pointers
// into the old one end here.
void CSymbolBoxRouter::Grow(int n)
{
    auto boxes = std::make_unique<TSymbolBox[]>(m_boxCapacity + n);
    std::copy(m_boxes.get(), m_boxes.get() + m_boxCount, boxes.get());
    m_boxes = std::move(boxes);
    m_boxCapacity += n;
}

// With merging on, a box that meets a listed one is not appended itself: MergeWithOverlapping adds
// the union in its place.
void CSymbolBoxRouter::AddBox(const TShortRect& box, bool bMerge)
{
    if (bMerge && MergeWithOverlapping(box))
        return;
    if (m_boxCount == m_boxCapacity)
        Grow(boxListGrowth);
    m_boxes[m_boxCount++] = TSymbolBox{box.left, box.top, box.right, box.bottom, false};
}

// The union is added through AddBox again, so it can meet further boxes. With 10 to 20 and 30 to
// 40 listed on the same rows, adding 18 to 32 first gives 18 to 40, then 10 to 40. Each round
// takes one box off the list, which ends the recursion.
bool CSymbolBoxRouter::MergeWithOverlapping(const TShortRect& box)
{
    for (int i = m_boxCount - 1; i >= 0; --i) {
        const TSymbolBox& entry = m_boxes[i];
        // Copied by value, because the removal below puts another box behind the entry reference.
        const TShortRect existing{entry.left, entry.top, entry.right, entry.bottom};
        // Both directions are needed: when one box encloses the other, only the inner one has
        // corners inside.
        if (!HasCornerInside(existing, box) && !HasCornerInside(box, existing))
            continue;
        // The old box has to go before the union is added, or the union would find it again
        // without end.
        m_boxes[i] = m_boxes[--m_boxCount];
        TShortRect united;
        SetShortRect(united, std::min(box.left, existing.left), std::min(box.top, existing.top),
                     std::max(box.right, existing.right), std::max(box.bottom, existing.bottom));
        AddBox(united, true);
        return true;
    }
    return false;
}

// Grows but never shrinks, and does not carry the contents over. A pointer from an earlier call is
// valid only until the buffer grows.
int16_t* CSymbolBoxRouter::TProfileBuffer::Reserve(int n)
{
    if (n >= count) {
        data = std::make_unique<int16_t[]>(n + 1);
        count = n + 1;
    }
    return data.get();
}

// Right and bottom may equal the image size, since they lie one past the last column and row read.
bool CSymbolBoxRouter::HasProfile(const TShortRect& rect) const
{
    return !IsShortRectEmpty(rect) && rect.left >= 0 && rect.top >= 0 && rect.right <= m_pRunImage->GetWidth() &&
           rect.bottom <= m_pRunImage->GetHeight();
}

// Returns null for a rectangle that is empty or leaves the image, which the cutting steps take as
// nothing to cut. The result lives in the given buffer until its next use.
int16_t* CSymbolBoxRouter::RowProfile(const TShortRect& rect, TProfileBuffer& buffer)
{
    if (!HasProfile(rect))
        return nullptr;
    int16_t* pProfile = buffer.Reserve(rect.bottom - rect.top);
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    m_pRunImage->GetRowProfile(rect, nMin, nMax, nMean, pProfile, m_pRunImage->m_pRowData);
    return pProfile;
}

int16_t* CSymbolBoxRouter::ColumnProfile(const TShortRect& rect, TProfileBuffer* pBuffer, int& nMin)
{
    int nMax = 0;
    int nMean = 0;
    nMin = 0;
    if (!HasProfile(rect))
        return nullptr;
    // Without a buffer the page-wide column profile is used, as CutColumns does for a whole
    // region. The nested cuts pass their own buffer, so they do not overwrite the profile the
    // outer loop is still reading.
    int16_t* pProfile = pBuffer != nullptr ? pBuffer->Reserve(rect.right - rect.left) : m_columnProfile.get();
    m_pRunImage->GetColumnProfile(rect, nMin, nMax, nMean, pProfile, m_pRunImage->m_pColumnData);
    return pProfile;
}

// Starting a band takes a row with more than one ink pixel, ending it takes a row with none. A
// single pixel thus neither opens a band nor splits it: the counts 0, 1, 3, 1, 2, 0 give one band
// from 2 to 5. The end is the first blank row, except that a band reaching the last row is
// reported with H - 1.
template <class Visit> void CSymbolBoxRouter::ForEachRowBand(const int16_t* pProfile, int H, Visit visit)
{
    int r = 0;
    while (r < H) {
        int f = r;
        while (f < H && pProfile[f] <= 1)
            ++f;
        if (f == H)
            return;
        int e = f;
        while (e < H && pProfile[e] >= 1)
            ++e;
        if (e == H) {
            visit(f, H - 1);
            return;
        }
        visit(f, e);
        r = e;
    }
}

// Walks the page from top to bottom, odd steps being staves and even steps the gaps around them.
// Two staves give five regions: above, first staff, between, second staff, below. The options
// choose which kinds are cut.
void CSymbolBoxRouter::Segment()
{
    if (m_pStaffTable == nullptr || m_pRunImage == nullptr)
        return;
    const int n = m_pStaffTable->staffCount();
    const TStaffRecord* staves = m_pStaffTable->records;
    for (int i = 0; i <= 2 * n; ++i) {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int h = 0;
        if (i % 2 == 1) {
            if ((m_options & segStaffBands) == 0)
                continue;
            const TStaffRecord& staff = staves[(i - 1) / 2];
            h = SegmentStaffHeight(staff);
            left = staff.leftX();
            right = staff.rightX();
            // Taking the extremes of both ends covers a slanting staff. Top lines at 200 and 210,
            // bottom lines at 280 and 290 and a height of 80 give a band from 160 to 330.
            top = std::min(SegmentTopLineY(staff.knots[0]), SegmentTopLineY(SegmentLastKnot(staff))) - h / 2;
            bottom = std::max(SegmentBottomLineY(staff.knots[0]), SegmentBottomLineY(SegmentLastKnot(staff))) + h / 2;
        } else {
            // Without staves the loop still runs once, and the first gap would read a staff record
            // that is not there.
            if ((m_options & segGaps) == 0 || n == 0)
                continue;
            if (i == 0) {
                const TStaffRecord& staff = staves[0];
                top = 0;
                bottom = std::min(SegmentTopLineY(staff.knots[0]), SegmentTopLineY(SegmentLastKnot(staff)));
                left = staff.leftX();
                right = staff.rightX();
                h = SegmentStaffHeight(staff);
            } else if (i == 2 * n) {
                const TStaffRecord& staff = staves[n - 1];
                top = std::max(SegmentBottomLineY(staff.knots[0]), SegmentBottomLineY(SegmentLastKnot(staff)));
                bottom = m_pageRect[3];
                left = staff.leftX();
                right = staff.rightX();
                h = SegmentStaffHeight(staff);
            } else {
                const TStaffRecord& upper = staves[i / 2 - 1];
                const TStaffRecord& lower = staves[i / 2];
                left = std::min(upper.leftX(), lower.leftX());
                right = std::max(upper.rightX(), lower.rightX());
                // On slanting staves the gap starts at the higher end of the upper staff and stops
                // at the lower end of the lower one, so no part between them is left out.
                top = std::min(SegmentBottomLineY(upper.knots[0]), SegmentBottomLineY(SegmentLastKnot(upper)));
                bottom = std::max(SegmentTopLineY(lower.knots[0]), SegmentTopLineY(SegmentLastKnot(lower)));
                h = (SegmentStaffHeight(upper) + SegmentStaffHeight(lower)) / 2;
            }
        }
        // Clipped to the page: the run-length image gives no profile of a
        // rectangle that leaves it.
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, std::min(m_pageWidth, m_pRunImage->GetWidth()));
        bottom = std::min(bottom, std::min(m_pageRect[3], m_pRunImage->GetHeight()));
        // Staves that overlap in height can leave no rows between them.
        if (left >= right || top >= bottom)
            continue;
        TShortRect region;
        SetShortRect(region, left, top, right, bottom);
        // A slice may be at most half a staff height wide.
        CutColumns(region, h / 2);
    }
}

// Cuts a region where its column ink rises and falls again. Slices may overlap, and the boxes they
// yield twice are joined when AddBox merges them.
void CSymbolBoxRouter::CutColumns(const TShortRect& region, int maxSliceWidth)
{
    int nMin = 0;
    int16_t* p = ColumnProfile(region, nullptr, nMin);
    if (p == nullptr)
        return;
    const int W = region.right - region.left;
    // Working forwards in place is possible because the next column's count is still unchanged
    // when it is read.
    for (int k = 0; k + 1 < W; ++k)
        p[k] = static_cast<int16_t>(p[k + 1] - p[k]);
    p[W - 1] = 0;

    // Each run of rising steps collapses into its first column, each run of
    // falling steps into its last.
    int state = 0;
    int anchor = 0;
    // For the counts 2, 2, 5, 9, 9, 4, 1, 1 the steps are 0, 3, 4, 0, -5, -3, 0, 0, and this loop
    // turns them into 0, 7, 0, 0, 0, -8, 0, 0.
    for (int k = 0; k < W; ++k) {
        const int v = p[k];
        if (state == 0) {
            if (v != 0) {
                state = v > 0 ? 1 : -1;
                anchor = k;
            }
        } else if (state > 0) {
            if (v > 0) {
                p[anchor] = static_cast<int16_t>(p[anchor] + v);
                p[k] = 0;
            } else if (v == 0) {
                state = 0;
            } else {
                state = -1;
                anchor = k;
            }
        } else if (v == 0) {
            state = 0;
        } else if (v > 0) {
            state = 1;
            anchor = k;
        } else {
            p[k] = static_cast<int16_t>(p[k] + p[k - 1]);
            p[k - 1] = 0;
            if (p[k] > 0) {
                state = 1;
                anchor = k;
            }
        }
    }

    int i = 0;
    while (i < W) {
        if (p[i] < SEGMENT_SLICE_RISE) {
            ++i;
            continue;
        }
        int acc = p[i];
        int best = INT_MAX;
        int e = i;
        // Looks for the fall after which the ink is closest to its level before the rise; on a tie
        // the earlier one stays. In the example above, the rise of 7 at column 1 meets the fall of
        // 8 at column 5, leaving -1, so the slice runs from 1 to 5.
        for (int j = i + 1; j < W && j - i < maxSliceWidth; ++j) {
            acc += p[j];
            if (p[j] < 0 && std::abs(acc) < std::abs(best)) {
                best = acc;
                e = j;
            }
        }
        // Without a fall in reach e is still i, and no slice is cut.
        if (e - i > 1) {
            TShortRect slice;
            SetShortRect(slice, region.left + i, region.top, region.left + e, region.bottom);
            CutRows(slice);
        }
        // Continues just past the middle of the slice, so a symbol starting in its second half
        // gets a slice too: 10 to 30 goes on at 22. The step is at least 2, which ends the loop.
        i = (i + e) / 2 + 2;
    }
}

// Splits the slice into bands of inked rows. The profile is still being read while the bands are
// cut further, so CutBandRows uses a row buffer of its own.
void CSymbolBoxRouter::CutRows(const TShortRect& slice)
{
    const int16_t* q = RowProfile(slice, m_rowProfile);
    if (q == nullptr)
        return;
    ForEachRowBand(q, slice.bottom - slice.top, [&](int f, int e) {
        TShortRect band;
        SetShortRect(band, slice.left, slice.top + f, slice.right, slice.top + e);
        CutBandColumns(band);
    });
}

void CSymbolBoxRouter::CutBandColumns(const TShortRect& band)
{
    const int W = band.right - band.left;
    int nMin = 0;
    const int16_t* c = ColumnProfile(band, &m_bandColumnProfile, nMin);
    if (c == nullptr)
        return;
    // The threshold follows the band's thinnest column, so ink running through all columns does
    // not hide the gaps. A piece starts above it and ends below it: with a minimum of 1, the
    // counts 1, 3, 5, 3, 2 give a piece from 2 to 4.
    const int t = nMin + 2;
    int k = 0;
    while (k < W) {
        int l = k;
        while (l < W && c[l] <= t)
            ++l;
        if (l == W)
            return;
        int e = l;
        while (e < W && c[e] >= t)
            ++e;
        const bool bLast = e == W;
        // A piece that reaches the band's edge ends on the last column, as no thinner column
        // closes it.
        if (bLast)
            e = W - 1;
        TShortRect piece;
        SetShortRect(piece, band.left + l, band.top, band.left + e, band.bottom);
        CutBandRows(piece);
        if (bLast)
            return;
        k = e;
    }
}

// The last cut trims each piece to its inked rows and lists the results. Merging is on, so parts
// that touch across slices, bands or regions become one box.
void CSymbolBoxRouter::CutBandRows(const TShortRect& piece)
{
    const int16_t* q = RowProfile(piece, m_bandRowProfile);
    if (q == nullptr)
        return;
    ForEachRowBand(q, piece.bottom - piece.top, [&](int f, int e) {
        TShortRect box;
        SetShortRect(box, piece.left, piece.top + f, piece.right, piece.top + e);
        AddBox(box, true);
    });
}

} // namespace tv
