/*
 * Edits the page's 1-bit bitmap in place: whites out rectangles, row spans and quads, puts back
 * pixels from a saved copy and redraws the staff lines. Setup comes first, noting the page's own
 * image and its row layout and cutting each staff line into short boxes; after Reset the drawing
 * methods do nothing until the next Setup. Drawing goes through FillRowSpan into m_pBits, which
 * SwapImage can point at another bitmap. The run lists are brought up to date only by
 * RebuildRunImage.
 */
#include "Recognition/PageEraser.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstring>

namespace tv {

namespace {

// The palette of a 1-bit DIB: two RGBQUADs.
constexpr int ERASER_PALETTE_BYTES = 8;

enum class SpanFill { white, black, copy };

// Pixels x0 .. x1 - 1 of the row (both already inside it): set white, set
// black or copied from the saved row; the bits outside keep their values.
void FillRowSpan(BYTE* pRow, int x0, int x1, SpanFill fill, const BYTE* pSaved = nullptr)
{
    // Clipping in the callers can leave an empty or reversed span, which has to stop here before
    // x1 - 1 picks a byte.
    if (x0 >= x1)
        return;
    const int first = x0 >> 3;
    const int last = (x1 - 1) >> 3;
    auto apply = [&](int i, BYTE mask) {
        switch (fill) {
        case SpanFill::white:
            pRow[i] |= mask;
            break;
        case SpanFill::black:
            pRow[i] &= static_cast<BYTE>(~mask);
            break;
        case SpanFill::copy:
            pRow[i] = static_cast<BYTE>((pRow[i] & ~mask) | (pSaved[i] & mask));
            break;
        }
    };
    // The leftmost pixel is the high bit. For x0 3 and x1 5 the masks are 0x1F and 0xF8, both for
    // byte 0, and their overlap 0x18 covers pixels 3 and 4.
    const BYTE headMask = static_cast<BYTE>(0xFF >> (x0 & 7));
    const BYTE tailMask = static_cast<BYTE>(0xFF << (7 - ((x1 - 1) & 7)));
    if (first == last) {
        apply(first, static_cast<BYTE>(headMask & tailMask));
        return;
    }
    apply(first, headMask);
    // Bytes wholly inside the span need no mask: for x0 3 and x1 29 these are bytes 1 and 2.
    if (last > first + 1) {
        BYTE* pInner = pRow + first + 1;
        const size_t n = size_t(last - first - 1);
        if (fill == SpanFill::white)
            std::memset(pInner, 0xFF, n);
        else if (fill == SpanFill::black)
            std::memset(pInner, 0x00, n);
        else
            std::memcpy(pInner, pSaved + first + 1, n);
    }
    apply(last, tailMask);
}

} // namespace

BITMAPINFOHEADER* CPageEraser::Header() const
{
    return m_pPage != nullptr ? m_pPage->pBitmapHeader : nullptr;
}

void CPageEraser::BindBits(BYTE* pBitmap)
{
    const auto* pHeader = reinterpret_cast<const BITMAPINFOHEADER*>(pBitmap);
    m_pBits = pBitmap + pHeader->biSize + ERASER_PALETTE_BYTES;
}

void CPageEraser::Reset()
{
    // Has to run while m_pPage is still set, since SwapImage writes through it. The bitmap taken
    // off the page is not freed here.
    if (m_bReady != 0 && !HoldsPageImage())
        SwapImage(m_pPageImage);
    m_segments.clear();
    m_segments.shrink_to_fit();
    m_bReady = 0;
    m_pPage = nullptr;
    m_pBits = nullptr;
    m_pPageImage = nullptr;
}

// Takes the image the page holds now as the one Reset puts back, so no copy may be swapped in at
// this point. The page and its header must not be null. n is the number of halvings between two
// knots.
void CPageEraser::Setup(TRecogPageInfo* pPage, const TStaffTable& table, int n)
{
    m_segments.clear();
    m_bReady = 1;
    m_pPage = pPage;
    BITMAPINFOHEADER* pHeader = Header();
    m_pPageImage = reinterpret_cast<BYTE*>(pHeader);
    BindBits(m_pPageImage);
    m_bitmap.width = static_cast<uint16_t>(pHeader->biWidth);
    m_bitmap.height = static_cast<uint16_t>(pHeader->biHeight);
    m_bitmap.rowBytes = PageRowBytes(m_bitmap.width);
    m_bitmap.imageBytes = uint32_t(m_bitmap.rowBytes) * m_bitmap.height;
    m_bitmap.flag = 1;
    m_rowBytes = m_bitmap.rowBytes;
    m_height = pHeader->biHeight;

    const int nStaves = std::clamp(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    const int nSteps = 1 << n;
    // The number of boxes to come: a staff with 3 knots and n 2 adds 5 × 2 × 4 = 40, one with a
    // single knot adds none.
    size_t nTotal = 0;
    for (int s = 0; s < nStaves; ++s)
        nTotal += size_t(5) * size_t(std::clamp<int>(table.records[s].knotCount() - 1, 0, STAFF_RECORD_MAX_KNOTS - 1)) * size_t(nSteps);
    m_segments.reserve(nTotal);

    std::vector<int> xs(size_t(nSteps) + 1);
    std::vector<int> ys(size_t(nSteps) + 1);
    for (int s = 0; s < nStaves && m_segments.size() < nTotal; ++s) {
        const TStaffRecord& staff = table.records[s];
        // Rows added above and below the line: columnInk 25 gives 2, so a level line at row 40
        // covers rows 38 to 42.
        const int margin = staff.columnInk() / 10;
        const int nKnots = std::min<int>(staff.knotCount(), STAFF_RECORD_MAX_KNOTS);
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k + 1 < nKnots; ++k) {
                xs.front() = staff.knots[k].x();
                xs.back() = staff.knots[k + 1].x();
                ys.front() = staff.knots[k].lineY(j);
                ys.back() = staff.knots[k + 1].lineY(j);
                // Halving: each level fills the odd multiples of its step.
                for (int l = 1; l <= n; ++l) {
                    // With n 2 the first level sets entry 2 and the second entries 1 and 3, from
                    // neighbours already filled: x from 100 to 200 gives 150, then 125 and 175; y
                    // from 40 to 43 gives 41, then 40 and 42.
                    const int step = 1 << (n - l);
                    for (int m = step; m < nSteps; m += 2 * step) {
                        xs[m] = (xs[m - step] + xs[m + step]) >> 1;
                        ys[m] = (ys[m - step] + ys[m + step]) >> 1;
                    }
                }
                // A box's right end is exclusive and is the next one's left, while its bottom row
                // is inclusive.
                for (int m = 0; m < nSteps; ++m)
                    m_segments.push_back({xs[m], std::min(ys[m], ys[m + 1]) - margin, xs[m + 1],
                                          std::max(ys[m], ys[m + 1]) + margin});
            }
        }
    }
}

// Header, palette and rows go into one block, the layout that BindBits and RestoreRect expect. The
// caller owns the copy.
std::unique_ptr<BYTE[]> CPageEraser::CopyImage() const
{
    const BITMAPINFOHEADER* pHeader = Header();
    if (m_bReady == 0 || pHeader == nullptr)
        return nullptr;
    // The rows from the descriptor: a header may leave its image size 0.
    const size_t nBytes = size_t(pHeader->biSize) + ERASER_PALETTE_BYTES + m_bitmap.imageBytes;
    auto pCopy = std::make_unique<BYTE[]>(nBytes);
    std::memcpy(pCopy.get(), pHeader, nBytes);
    return pCopy;
}

// Returns the bitmap taken off the page and frees nothing. The row layout noted by Setup is kept,
// so the new bitmap must have the same size.
BYTE* CPageEraser::SwapImage(BYTE* pBitmap)
{
    BYTE* pPrevious = reinterpret_cast<BYTE*>(Header());
    auto* pNew = reinterpret_cast<BITMAPINFOHEADER*>(pBitmap);
    m_pPage->pBitmapHeader = pNew;
    // The worker context follows only if it pointed at the same bitmap as the page.
    CPageRecognizer* pRecognizer = m_pSet != nullptr ? m_pSet->GetRecognizer() : nullptr;
    TRecogWorkerContext* pContext = pRecognizer != nullptr ? pRecognizer->GetContext() : nullptr;
    if (pContext != nullptr && pContext->pBitmapHeader == reinterpret_cast<BITMAPINFOHEADER*>(pPrevious))
        pContext->pBitmapHeader = pNew;
    BindBits(pBitmap);
    return pPrevious;
}

bool CPageEraser::HoldsPageImage() const
{
    return reinterpret_cast<BYTE*>(Header()) == m_pPageImage;
}

void CPageEraser::RestoreRect(const CRect& rect, const BYTE* pSaved)
{
    if (m_bReady == 0 || pSaved == nullptr)
        return;
    const auto* pSavedHeader = reinterpret_cast<const BITMAPINFOHEADER*>(pSaved);
    const BYTE* pSavedBits = pSaved + pSavedHeader->biSize + ERASER_PALETTE_BYTES;
    const int x0 = std::max<int>(rect.left, 0);
    const int x1 = std::min<int>(rect.right, m_bitmap.width);
    // Rows are stored bottom first: of 100 rows, row 0 lies 99 row lengths into the saved bits.
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, m_height); ++y)
        FillRowSpan(RowOf(y), x0, x1, SpanFill::copy, pSavedBits + size_t(m_height - y - 1) * size_t(m_rowBytes));
}

int CPageEraser::RebuildRunImage()
{
    CPageRecognizer* pRecognizer = m_pSet != nullptr ? m_pSet->GetRecognizer() : nullptr;
    if (m_bReady == 0 || pRecognizer == nullptr)
        return 0;
    return pRecognizer->RebuildRunLists(m_bitmap, m_pBits);
}

// Blackens the boxes whole, so line pieces lost to an erasure come back, and any other white
// inside a box is filled too.
void CPageEraser::RedrawStaffLines()
{
    if (m_bReady == 0)
        return;
    for (const TEraseSegment& segment : m_segments) {
        const int x0 = std::max(segment.left, 0);
        const int x1 = std::min<int>(segment.right, m_bitmap.width);
        for (int y = std::max(segment.top, 0); y <= std::min(segment.bottom, m_height - 1); ++y)
            FillRowSpan(RowOf(y), x0, x1, SpanFill::black);
    }
}

void CPageEraser::EraseRect(const CRect& rect)
{
    if (m_bReady == 0 || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const int x0 = std::max<int>(rect.left, 0);
    const int x1 = std::min<int>(rect.right, m_bitmap.width);
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, m_height); ++y)
        FillRowSpan(RowOf(y), x0, x1, SpanFill::white);
}

void CPageEraser::EraseRowSpan(int y, int x0, int x1)
{
    if (m_bReady == 0 || y < 0 || y >= m_height || x1 < 0)
        return;
    FillRowSpan(RowOf(y), std::max(x0, 0), std::min<int>(x1, m_bitmap.width), SpanFill::white);
}

// The shape has upright sides at x1 and x2 and may have slanted top and bottom edges. For each
// row, c and d are the offsets from x1 at which it crosses the top and the bottom edge, -1 for no
// crossing. EraseRowSpan does the clipping and the ready test.
void CPageEraser::EraseQuad(int x1, int top1, int bottom1, int x2, int top2, int bottom2)
{
    const int W = x2 - x1;
    const int top = std::min(top1, top2);
    const int mBottom = std::min(bottom1, bottom2);
    auto between = [](int y, int a, int b) { return std::min(a, b) <= y && y <= std::max(a, b); };
    for (int y = top; y < std::max(bottom1, bottom2); ++y) {
        const int S = (y - top) * W;
        int c = -1;
        if (between(y, top1, top2) && top1 != top2)
            c = top1 > top2 ? W - S / (top1 - top2) : S / (top2 - top1);
        int d = -1;
        if (between(y, bottom1, bottom2) && bottom1 != bottom2)
            d = bottom1 > bottom2 ? W - W * (y - mBottom) / (bottom1 - bottom2) : W * (y - mBottom) / (bottom2 - bottom1);
        // Where both edges fall to the right, a row meets the bottom edge left of the top one, so
        // the ends are put in order.
        if (c >= 0 && d >= 0 && c > d)
            std::swap(c, d);
        // Under a bottom edge falling to the right, the shape lies right of the crossing: x from
        // 100 to 200 and bottoms 40 and 60 give 50 at row 50, so 150 to 199 is erased.
        if (bottom1 <= y && y <= bottom2 && d >= 0 && c < 0) {
            c = d;
            d = -1;
        }
        // With a top edge falling to the right, the shape lies left of the crossing: tops 10 and
        // 30 give 50 at row 20, so 100 to 149 is erased.
        if (top1 <= y && y <= top2 && c >= 0 && d < 0) {
            d = c;
            c = -1;
        }
        int left = x1 + std::max(c, 0);
        if (left > x2)
            left = x1;
        const int right = std::min(x1 + (d >= 0 ? d : W), x2);
        EraseRowSpan(y, left, right);
    }
}

} // namespace tv
