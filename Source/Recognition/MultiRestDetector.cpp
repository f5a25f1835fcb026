/*
 * Looks in one measure's area for a thick bar on the middle staff line between two vertical
 * strokes, then reads the digits above it. Detect first fills lines with the line rows at the
 * area's middle, which the helpers below rely on. FindBar walks left to right: ScanCap places the
 * opening stroke in bar, and FindBar then pushes bar.right over the bar and the closing stroke.
 * ReadNumber needs that finished bar to choose the region it gives to the text engine.
 */
#include "Recognition/MultiRestDetector.h"

#include "Recognition/RunLengthImage.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// An end stroke must make up this share of the columns it was found in.
constexpr double MULTI_REST_MIN_CAP_SHARE = 0.33;
// The bar's columns must lie within the middle band for this share.
constexpr double MULTI_REST_MIN_BAR_SHARE = 0.4;
// The closing stroke's mean fit.
constexpr double MULTI_REST_MIN_CLOSING = 0.5;
// 0.4 h + 0.3 l + 0.3 s of the three shares.
constexpr double MULTI_REST_MIN_SCORE = 0.47;
// A count longer than this many digits is a misreading: the rest digits
// are dropped, so the count stays an int.
constexpr int MULTI_REST_MAX_DIGITS = 3;

} // namespace

int CharToDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    switch (c) {
    case 'B':
        return 9;
    case 'I':
    case 'l':
    case 't':
        return 1;
    case 'O':
        return 0;
    case 'g':
        return 3;
    default:
        return -1;
    }
}

CMultiRestDetector::CMultiRestDetector(CRunLengthImage* pRunImage, const TStaffRecord* pStaff,
                                       ordivo::Ordivo* pEngine, const TOcrPageImages& images)
    : m_pRunImage(pRunImage), m_pStaff(pStaff), m_pEngine(pEngine), m_images(images)
{
    lines.lineCount() = 5;
    // The clamp keeps the divisor at 1 or more. m_v multiplies before it divides and so can exceed
    // 3 * m_u: ink 14 over 5 lines gives m_u 2 and m_v 8.
    const int n = std::clamp(pStaff->knots[0].lineCount(), 1, STAFF_KNOT_MAX_LINES);
    m_u = pStaff->columnInk() / n;
    m_v = 3 * pStaff->columnInk() / n;
}

bool CMultiRestDetector::MiddleRun(int x, int& start, int& end) const
{
    // start carries the row to probe into GetColumnRunAt, so it must lie within the image before
    // the call.
    start = lines.lineY(2);
    if (x < 0 || x >= m_pRunImage->GetWidth() || start < 0 || start >= m_pRunImage->GetHeight())
        return false;
    return m_pRunImage->GetColumnRunAt(x, start, end) == RUN_BLACK && end > start;
}

bool CMultiRestDetector::IsCapColumn(int x) const
{
    int start = 0;
    int end = 0;
    if (!MiddleRun(x, start, end))
        return false;
    const int y1 = lines.lineY(1);
    const int y3 = lines.lineY(3);
    return start >= y1 - m_u && start <= y1 + m_u && end >= y3 - m_u && end <= y3 + m_u + 2;
}

int CMultiRestDetector::RowInk(int y, int left, int right) const
{
    if (y < 0 || y >= m_pRunImage->GetHeight())
        return 0;
    const TRunRecord* pRow = m_pRunImage->GetRowRecord(y, m_pRunImage->m_pRowData);
    return CRunLengthImage::CountBlackInRange(pRow, std::max(left, 0), std::min(right, m_pRunImage->GetWidth()));
}

bool CMultiRestDetector::Detect(const CRect& area)
{
    if (m_pStaff->knots[0].lineCount() != 5)
        return false;
    lines = TStaffKnot{};
    lines.x() = (area.left + area.right) / 2;
    lines.lineCount() = 5;
    if (GetStaffLinesAt(&lines, m_pStaff) == 0)
        return false;
    if (!FindBar(area))
        return false;
    // The result is ignored on purpose of the interface: a bar without a readable count is still a
    // rest, with number 2.
    ReadNumber(area);
    return true;
}

double CMultiRestDetector::ScanCap(int startX, int endX)
{
    int c = startX;
    while (c <= endX && !IsCapColumn(c))
        ++c;
    if (c > endX) {
        // Placing bar.right beyond endX ends FindBar's loop, which resumes its search from there.
        bar.left = endX + 1;
        bar.right = endX + 2;
        return 0.0;
    }
    bar.left = c;
    bar.right = c + 1;
    // Thick columns just before the stroke belong to it.
    while (bar.left > startX) {
        int start = 0;
        int end = 0;
        if (!MiddleRun(bar.left - 1, start, end) || end - start <= m_u + 1)
            break;
        --bar.left;
    }
    while (bar.right <= endX && IsCapColumn(bar.right))
        ++bar.right;
    // Columns taken in on the left count in the width but not as stroke columns: two of them
    // before three stroke columns give 3 / 5 = 0.6.
    return double(bar.right - c) / (bar.right - bar.left);
}

bool CMultiRestDetector::FindBar(const CRect& area)
{
    const int y1 = lines.lineY(1);
    const int y2 = lines.lineY(2);
    const int y3 = lines.lineY(3);
    const int u = m_u;
    bar.top = y1;
    bar.bottom = y3;
    int x = area.left;
    while (area.right >= x) {
        bar.left = x;
        const double l = ScanCap(x, area.right);
        x = bar.right;
        if (l < MULTI_REST_MIN_CAP_SHARE || bar.right >= area.right)
            continue;

        // The bar: good columns lie in the band around the middle line.
        int g = 0;
        int b = 0;
        bool bAbandoned = false;
        for (;;) {
            int start = 0;
            int end = 0;
            if (!MiddleRun(bar.right, start, end)) {
                // With no good column yet there is no bar; with some, the share test below
                // decides. So g is above 0 wherever h is computed.
                bAbandoned = g == 0;
                break;
            }
            // A run hardly thicker than a staff line is the bare middle line, so the candidate
            // ends whatever was counted before.
            if (end - start <= u + 2) {
                bAbandoned = true;
                break;
            }
            // The closing stroke begins.
            if (g > 0 && (start <= y1 + u || end >= y3 - u))
                break;
            if (start >= (y2 + y1) / 2 && end - 1 <= (y2 + y3) / 2 && end - start >= m_v)
                ++g;
            else
                ++b;
            ++bar.right;
            if (bar.right >= area.right) {
                bAbandoned = g == 0;
                break;
            }
        }
        // The search resumes where the bar ended, so a stroke that failed to close this candidate
        // can still open the next one.
        x = bar.right;
        if (bAbandoned)
            continue;
        const double h = double(g) / (g + b);
        if (h < MULTI_REST_MIN_BAR_SHARE)
            continue;

        // The closing stroke: 2 for a column from the second to the fourth
        // line, 1 for one reaching one of them.
        int sum = 0;
        int k = 0;
        while (bar.right < area.right) {
            int start = 0;
            int end = 0;
            if (!MiddleRun(bar.right, start, end) || end - start <= u + 2)
                break;
            const bool bFromSecond = std::abs(start - y1) <= u;
            const bool bToFourth = std::abs(end - y3) <= u;
            sum += bFromSecond && bToFourth ? 2 : bFromSecond || bToFourth ? 1 : 0;
            ++bar.right;
            ++k;
        }
        x = bar.right;
        if (sum == 0)
            continue;
        const double s = sum * 0.5 / k;
        // Passing the three single limits is not enough: 0.4, 0.33 and 0.5 give only 0.16 + 0.099
        // + 0.15 = 0.409, below the required 0.47.
        if (s >= MULTI_REST_MIN_CLOSING && 0.4 * h + 0.3 * l + 0.3 * s >= MULTI_REST_MIN_SCORE)
            return true;
    }
    return false;
}

bool CMultiRestDetector::ReadNumber(const CRect& area)
{
    number = 0;
    const int w = bar.Width();
    // The middle half of the bar's width, from the area's top to the top staff line; a bar 80 wide
    // leaves 20 columns out at either side.
    CRect q(bar.left + w / 4, area.top, bar.right - w / 4, lines.lineY(0));
    const int W = q.Width();
    if (W > 0) {
        // Up over the ink that reaches the region's top, down off the top
        // line.
        while (q.top > 0 && 10 * RowInk(q.top - 1, q.left, q.right) >= W)
            --q.top;
        // Rows at least nine tenths black are taken for the staff line and left out of the text
        // region.
        while (q.bottom > 1 && 10 * RowInk(q.bottom - 1, q.left, q.right) >= 9 * W)
            --q.bottom;
        q.top = std::max<int>(0, q.top - 5);

        std::unique_ptr<CTextOcr> pOcr = CTextOcr::Create(m_pEngine, nullptr);
        pOcr->RecognizeRegion(m_images, q);
        int nDigits = 0;
        for (const COcrSymbolResult& result : pOcr->GetSymbolResults()) {
            int d = result.Recognized.GetLength() > 0 ? CharToDigit(result.Recognized[0]) : -1;
            if (d < 0 && result.Alternative.GetLength() > 0)
                d = CharToDigit(result.Alternative[0]);
            // Symbols without a digit in either reading are skipped, not treated as the end: '1',
            // '?', 'B' gives 19.
            if (d < 0 || nDigits == MULTI_REST_MAX_DIGITS)
                continue;
            number = 10 * number + d;
            ++nDigits;
        }
    }
    // A count made up of zeros alone ends here too and is treated as unread.
    if (number == 0) {
        number = 2;
        return false;
    }
    return true;
}

} // namespace tv
