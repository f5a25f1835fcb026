/*
 * Reads the number of a tuplet in a given search box, trying the cheapest evidence first:
 * characters already read by the page's text engine, then the page's digit records, then the ink
 * itself. For the ink, a digit box is traced around the middle column from black row runs, varied
 * in three ways, and each distinct variant is given to a word recogniser. A digit found is joined
 * with a neighbour on its left or right to form a two-digit number. The list of tried boxes is
 * shared by the nested calls, so no candidate is recognised twice.
 */
#include "Recognition/TupletNumberReader.h"

#include "Mac/MacMFC/Box.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/SingleDigits.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// A time signature covering this share of the box owns its ink.
constexpr int TUPLET_TIME_SIGN_PER_MILLE = 500;

// The digit a character of a tuplet number gives: O reads as 0.
int TupletDigitOf(const CString& text)
{
    if (text.GetLength() == 0)
        return -1;
    // Only the first character counts, so a longer text starting with a digit gives that digit.
    const char c = text[0];
    if (c >= '0' && c <= '9')
        return c - '0';
    return c == 'O' || c == 'o' ? 0 : -1;
}

// The comparison is exact: a box that differs by one pixel counts as new and is read again.
bool ListsBox(const std::vector<CRect>& boxes, const CRect& box)
{
    return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
}

} // namespace

CTupletNumberReader::CTupletNumberReader(CLocMgrSet* pSet, CRunLengthImage* pRunImage, const TStaveParams& params,
                                         const TOcrPageImages& images)
    : m_pSet(pSet), m_pRunImage(pRunImage), m_params(params), m_images(images)
{
    // The staff's column ink divided by its line count gives the ink of one line, used as the
    // vertical tolerance around a line: 10 over 5 lines gives 2. The clamp keeps a line count of 0
    // from dividing by zero.
    if (params.pStaff != nullptr)
        m_nTolerance = params.pStaff->columnInk() /
                       std::clamp(params.pStaff->knots[0].lineCount(), 1, STAFF_KNOT_MAX_LINES);
}

int CTupletNumberReader::Spacing() const
{
    // A spacing of 0 stands for no staff; ReadDigitByOcr then refuses every box, because its
    // greatest height is 0 too.
    return m_params.pStaff != nullptr ? m_params.pStaff->lineSpacing() : 0;
}

const CTextOcr* CTupletNumberReader::PageText() const
{
    // An engine set on the reader takes precedence over the page recogniser's. The result may be
    // null, which callers have to check.
    if (m_pPageText != nullptr)
        return m_pPageText;
    const CPageRecognizer* pRecognizer = m_pSet->GetRecognizer();
    return pRecognizer != nullptr ? pRecognizer->GetTextOcr() : nullptr;
}

// The run is half-open, [a, b), and its bounds are meaningful only when the result is true.
// Positions off the image give false, so callers can step past an edge without a check of their
// own.
bool CTupletNumberReader::BlackRowRun(int x, int y, int& a, int& b) const
{
    if (x < 0 || x >= m_pRunImage->GetWidth() || y < 0 || y >= m_pRunImage->GetHeight())
        return false;
    a = x;
    return m_pRunImage->GetRowRunAt(a, b, y) == RUN_BLACK && b > a;
}

bool CTupletNumberReader::StrokeRunNear(int x, int y, int& a, int& b) const
{
    if (x < 0 || x >= m_pRunImage->GetWidth() || y < 0 || y >= m_pRunImage->GetHeight())
        return false;
    a = x;
    if (m_pRunImage->GetRowRunAt(a, b, y) == RUN_BLACK && b > a)
        return true;
    // The white run [a, b): the black run beside its nearer end.
    return x - a < b - x ? BlackRowRun(a - 1, y, a, b) : BlackRowRun(b, y, a, b);
}

// Decides whether row r continues the digit and widens the common extent by its run [a, b). The
// extent is shared by all rows of a trace, so earlier rows limit how far later ones can widen it.
bool CTupletNumberReader::AcceptStrokeRow(TStrokeExtent& extent, const TStaffKnot& lines, int a, int b, int r,
                                          int boxLeft, int boxRight, int nMaxWidth) const
{
    if (b - a > nMaxWidth) {
        // A staff line crossing the digit.
        const int n = std::clamp(lines.lineCount(), 0, STAFF_KNOT_MAX_LINES);
        for (int j = 0; j < n; ++j) {
            // The row is accepted without touching the extent, otherwise the length of the staff
            // line would be taken for the width of the digit.
            if (std::abs(r - lines.lineY(j)) <= m_nTolerance)
                return true;
        }
    }
    const bool bStartsOutside = a < boxLeft || a >= boxRight;
    const bool bEndsOutside = b - 1 < boxLeft || b - 1 >= boxRight;
    // A run starting outside the box is still accepted if it ends inside and is not too wide, as a
    // digit may stick out on the left. The last pixel is b - 1, since b is exclusive.
    if (bStartsOutside && (bEndsOutside || b - a > nMaxWidth))
        return false;
    if (!extent.bSet) {
        extent = {true, a, b};
        return true;
    }
    // The left side is widened first and the right is then measured from the new left. With an
    // extent of 10 to 20 and a limit of 15, the run 6 to 23 moves the left to 6 (width 14), but
    // the right stays at 20, as 23 - 6 is 17. The row is accepted either way.
    if (a < extent.left && extent.right - a <= nMaxWidth)
        extent.left = a;
    if (b > extent.right && b - extent.left <= nMaxWidth)
        extent.right = b;
    return true;
}

// Walks from the middle of the box along its centre column, down and then up, collecting the rows
// AcceptStrokeRow takes. Each walk may skip refused rows at its start, but stops at the first
// refusal after an accepted row. The result is empty when no row set the extent, for instance when
// only staff lines were met.
CRect CTupletNumberReader::TraceStrokeBox(const CRect& box, const TStaffKnot& lines, int nMaxWidth) const
{
    const int mx = (box.left + box.right) / 2;
    const int my = (box.top + box.bottom) / 2;
    TStrokeExtent extent;
    const auto accepts = [&](int r) {
        int a = 0;
        int b = 0;
        return StrokeRunNear(mx, r, a, b) && AcceptStrokeRow(extent, lines, a, b, r, box.left, box.right, nMaxWidth);
    };
    // Down from the middle row, then up from the row above it; a walk's
    // start moves on over the rows refused at its beginning.
    int downStart = my;
    int downEnd = my - 1;
    for (int r = my; r < box.bottom; ++r) {
        if (accepts(r))
            downEnd = r;
        else if (r == downStart)
            downStart = r + 1;
        else
            break;
    }
    int upStart = my - 1;
    int upEnd = my;
    for (int r = my - 1; r >= box.top; --r) {
        if (accepts(r))
            upEnd = r;
        else if (r == upStart)
            upStart = r - 1;
        else
            break;
    }
    if (!extent.bSet)
        return CRect();
    const bool bDown = downEnd >= downStart;
    const bool bUp = upStart >= upEnd;
    int top = 0;
    int bottom = 0;
    // Both walks started without a skip, so their rows are contiguous and form one digit.
    if (bDown && bUp && downStart == my && upStart == my - 1) {
        top = upEnd;
        bottom = downEnd;
    } else if (bDown && (!bUp || downEnd - downStart >= upStart - upEnd)) {
        top = downStart;
        bottom = downEnd;
    } else if (bUp) {
        top = upEnd;
        bottom = upStart;
    } else {
        return CRect();
    }
    return CRect(extent.left, top, extent.right, bottom + 1);
}

// Follows the digit past the search box, but only on a side where the trace reached the box's
// edge. Unlike the trace, it needs black ink right on the centre column, so it does not jump to
// ink beside it.
CRect CTupletNumberReader::ExtendStrokeBox(const CRect& box, const CRect& traced, const TStaffKnot& lines,
                                           int nMaxWidth) const
{
    if (traced.IsRectEmpty())
        return traced;
    CRect extended = traced;
    TStrokeExtent extent{true, traced.left, traced.right};
    const int mx = (box.left + box.right) / 2;
    const auto accepts = [&](int r) {
        int a = 0;
        int b = 0;
        return BlackRowRun(mx, r, a, b) && AcceptStrokeRow(extent, lines, a, b, r, box.left, box.right, nMaxWidth);
    };
    if (traced.top == box.top) {
        // The walk ends at the image edge at the latest, where BlackRowRun gives false.
        while (accepts(extended.top - 1))
            --extended.top;
    }
    if (traced.bottom == box.bottom) {
        while (accepts(extended.bottom))
            ++extended.bottom;
    }
    extended.left = extent.left;
    extended.right = extent.right;
    return extended;
}

// Widens the columns to the full runs that cross the traced box's left and right edge columns, as
// long as the total width stays within nMaxWidth. The rows are not changed, and the edge columns
// probed stay those of the traced box while the result grows.
CRect CTupletNumberReader::WidenStrokeBox(const CRect& traced, int nMaxWidth) const
{
    CRect widened = traced;
    if (traced.IsRectEmpty())
        return widened;
    for (int y = traced.top; y < traced.bottom; ++y) {
        int a = 0;
        int b = 0;
        if (BlackRowRun(traced.left, y, a, b) && widened.right - a <= nMaxWidth)
            widened.left = std::min<int>(widened.left, a);
        bool bRight = BlackRowRun(traced.right - 1, y, a, b);
        if (!bRight && traced.right - 1 >= 0 && traced.right - 1 < m_pRunImage->GetWidth()) {
            // The black run after the white one, when it starts inside.
            a = traced.right - 1;
            m_pRunImage->GetRowRunAt(a, b, y);
            bRight = b < traced.right && BlackRowRun(b, y, a, b);
        }
        if (bRight && b - widened.left <= nMaxWidth)
            widened.right = std::max<int>(widened.right, b);
    }
    return widened;
}

// Shifts a box crossed by the top staff line to just above it, or one crossed by the fifth line to
// just below it, keeping its size. The top line is tested first, so a box crossing both goes up.
// False means neither line crosses it, or the staff has fewer than five lines.
bool CTupletNumberReader::MoveBoxOutOfStaff(CRect& result, const CRect& box, const TStaffKnot& lines) const
{
    const int h = box.Height();
    // A row whose black run spans the box's columns.
    const auto covered = [&](const CRect& r, int y) {
        int a = 0;
        int b = 0;
        return BlackRowRun(r.left, y, a, b) && a <= r.left && b >= r.right;
    };
    const int top = lines.lineY(0);
    if (box.top <= top && top < box.bottom) {
        // A box over rows 95 to 125 with the top line at 100 goes to rows 70 to 100. The loop then
        // slides it on while its lowest row is black across the full width, as the thickness of a
        // line is.
        result = CRect(box.left, top - h, box.right, top);
        while (result.top > 0 && covered(result, result.bottom - 1))
            result.OffsetRect(0, -1);
        if (result.top < 0)
            result.OffsetRect(0, -result.top);
        return true;
    }
    if (lines.lineCount() < 5)
        return false;
    const int fifth = lines.lineY(4);
    if (box.top <= fifth && fifth < box.bottom) {
        const int H = m_pRunImage->GetHeight();
        result = CRect(box.left, fifth, box.right, fifth + h);
        while (result.bottom < H && covered(result, result.top))
            result.OffsetRect(0, 1);
        if (result.bottom > H)
            result.OffsetRect(0, H - result.bottom);
        return true;
    }
    return false;
}

int CTupletNumberReader::ReadDigitByOcr(CRect& box) const
{
    const int s = Spacing();
    if (box.IsRectEmpty() || box.Height() < s || box.Height() > static_cast<int>(3.0 * s))
        return -1;
    // Heights from one to three spacings get this far, 20 to 60 pixels for a spacing of 20, so no
    // recogniser is created for specks or tall strokes.
    std::unique_ptr<CTextOcr> pOcr = CTextOcr::Create(m_pSet->GetNetEngine(), nullptr);
    pOcr->RecognizeWord(m_images, box);
    // Characters that are not digits are passed over and the first digit decides. The box is
    // replaced by the character's own only on success.
    for (const COcrSymbolResult& character : pOcr->GetSymbolResults()) {
        const int d = TupletDigitOf(character.Recognized);
        if (d < 0)
            continue;
        if (!m_pSet->IsInsidePage(XYWHFromRect(character.Rect)))
            return -1;
        box = character.Rect;
        return d;
    }
    return -1;
}

// Looks for a second digit one box width wide, a quarter width away: for columns 100 to 120 it
// searches 75 to 95, then 125 to 145. The neighbours are read as single digits, which keeps the
// search from spreading further.
int CTupletNumberReader::AddNeighbourDigit(CRect& box, int nValue, std::vector<CRect>& tried)
{
    const int W = box.Width();
    const CRect left(box.left - W / 4 - W, box.top, box.left - W / 4, box.bottom);
    CRect read;
    if (m_pSet->IsInsidePage(XYWHFromRect(left))) {
        const int d = ReadNumber(read, left, true, &tried);
        // A neighbour must be 1 to 9. A digit on the left becomes the tens, so 1 beside a 0 gives
        // 10, and the right side is then not searched.
        if (d >= 1) {
            box.UnionRect(box, read);
            return nValue + 10 * d;
        }
    }
    const CRect right(box.right + W / 4, box.top, box.right + W / 4 + W, box.bottom);
    if (m_pSet->IsInsidePage(XYWHFromRect(right))) {
        const int d = ReadNumber(read, right, true, &tried);
        if (d >= 1) {
            box.UnionRect(box, read);
            // Here the digit already read becomes the tens: 1 followed by 2 on the right gives 12.
            return d + 10 * nValue;
        }
    }
    return nValue;
}

// Returns the number, or -1 when none is read. Later sources are consulted only when the earlier
// ones give nothing, and result is the box of the digits only when a number is returned.
int CTupletNumberReader::ReadNumber(CRect& result, const CRect& box, bool bSingleDigit, std::vector<CRect>* pTried)
{
    std::vector<CRect> ownTried;
    std::vector<CRect>& tried = pTried != nullptr ? *pTried : ownTried;
    const long long area = static_cast<long long>(box.Width()) * box.Height();
    if (area > 0) {
        const int overlap = m_pSet->m_timeSign.MaxOverlap(XYWHFromRect(box));
        if (overlap > 0 && overlap * 1000LL / area >= TUPLET_TIME_SIGN_PER_MILLE)
            return -1;
    }
    result = box;
    const auto found = [&](int d) { return bSingleDigit ? d : AddNeighbourDigit(result, d, tried); };

    // A character the page's text engine read.
    const CTextOcr* pPageOcr = PageText();
    if (pPageOcr != nullptr && pPageOcr->ReadsText()) {
        for (const COcrSymbolList& line : pPageOcr->GetLineResults()) {
            for (const COcrSymbolResult& character : line) {
                const int d = TupletDigitOf(character.Recognized);
                CRect common;
                // The first digit in line order that shares any area with the box is taken,
                // without comparing how much each one overlaps.
                if (d >= 0 && common.IntersectRect(character.Rect, box)) {
                    result = character.Rect;
                    return found(d);
                }
            }
        }
    }
    // A digit record of the page.
    CRect digitBox = box;
    const int nDigit = m_pSet->FindDigitAt(digitBox);
    if (nDigit >= 0) {
        result = digitBox;
        return found(nDigit);
    }

    // The ink traced into digit boxes, each read once.
    if (m_params.pStaff == nullptr)
        return -1;
    TStaffKnot lines{};
    // The column and line count are filled in before the call, which gets the staff's lines at
    // this column; a sloping staff has other line rows elsewhere.
    lines.x() = box.CenterPoint().x;
    lines.lineCount() = m_params.pStaff->knots[0].lineCount();
    GetStaffLinesAt(&lines, m_params.pStaff);
    // The greatest width of a digit, 1.7 spacings cut to whole pixels: 25 for a spacing of 15.
    const int w = static_cast<int>(1.7 * Spacing());
    // Ink in a word of the page's text is a letter of it, not a digit.
    const bool bPageWords = pPageOcr != nullptr && pPageOcr->ReadsText();
    const auto read = [&](const CRect& candidate) {
        if (ListsBox(tried, candidate))
            return -1;
        // Recorded before the tests, so a candidate refused as part of a word is not examined
        // again either.
        tried.push_back(candidate);
        if (bPageWords && LiesInTextWord(*pPageOcr, XYWHFromRect(candidate)))
            return -1;
        CRect character = candidate;
        const int d = ReadDigitByOcr(character);
        if (d >= 0)
            result = character;
        return d;
    };
    // A is the plain trace, B adds rows beyond the search box, C adds columns, and D encloses B
    // and C. They often coincide, and the list of tried boxes then skips the repeats.
    const CRect A = TraceStrokeBox(box, lines, w);
    const CRect B = ExtendStrokeBox(box, A, lines, w);
    const CRect C = WidenStrokeBox(A, w);
    CRect D;
    D.UnionRect(C, B);
    for (const CRect& candidate : {A, B, C, D}) {
        const int d = read(candidate);
        if (d >= 0)
            return found(d);
    }
    if (!bSingleDigit) {
        CRect moved;
        // The moved box is searched once more with the same list. A box already starting at the
        // fifth line can be moved onto itself, and the comparison with box ends the recursion
        // there.
        if (MoveBoxOutOfStaff(moved, box, lines) && moved != box && !ListsBox(tried, moved))
            return ReadNumber(result, moved, false, &tried);
    }
    return -1;
}

} // namespace tv
