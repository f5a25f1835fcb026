#include "Recognition/LedgerLines.h"

#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// How far ledger lines reach from the staff, in line spacings.
constexpr int LEDGER_REACH_SPACINGS = 7;
// The longest ledger line, in line spacings: one under a chord with a
// second holds two heads side by side and reaches past both.
constexpr int LEDGER_MAX_LENGTH_SPACINGS = 5;
// Pitch codes of a five-line staff's bottom and top line, and the most
// ledger lines counted beside a head.
constexpr int LEDGER_BOTTOM_LINE_CODE = 128;
constexpr int LEDGER_TOP_LINE_CODE = 136;
constexpr int LEDGER_MAX_HEAD_LINES = 20;

// The thickest ledger line for a line spacing: a third of it, since a line
// through a head thickens by the head's ring; a beam is thicker still.
int LedgerMaxThickness(int nSpacing)
{
    return std::max(2, (nSpacing + 2) / 3);
}

// The thin horizontal lines in the area: runs of at least nMinLength
// columns (cut to the area) in neighbouring rows joined while they overlap,
// kept when at most nMaxLength wide and when the rows that reach three
// quarters of that width are at most nMaxThickness rows; those rows give
// the line's rows, so that the arc of a head touching the line does not
// thicken it. Nearest to the staff (below the area for bAbove) first.
std::vector<TBox> FindLedgerCandidates(const CRunLengthImage& image, CRect area, bool bAbove, int nMinLength,
                                       int nMaxLength, int nMaxThickness)
{
    image.ClipRectToPage(area);
    struct Open {
        TBox box;
        int lastRow;
        std::vector<int> lengths;   // per row from box.y
    };
    std::vector<Open> lines;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right;) {
            int start = x;
            int end = 0;
            const int kind = image.GetRowRunAt(start, end, y);
            const int a = std::max(start, int(area.left));
            const int b = std::min(end, int(area.right));
            x = std::max(end, x + 1);
            if (kind != RUN_BLACK || b - a < nMinLength)
                continue;
            auto it = std::find_if(lines.begin(), lines.end(), [&](const Open& line) {
                return line.lastRow == y - 1 && a < line.box.x + line.box.width && b > line.box.x;
            });
            if (it == lines.end()) {
                lines.push_back(Open{TBox{a, y, b - a, 1}, y, {b - a}});
                continue;
            }
            const int left = std::min(it->box.x, a);
            const int right = std::max(it->box.x + it->box.width, b);
            it->box = TBox{left, it->box.y, right - left, y - it->box.y + 1};
            it->lastRow = y;
            it->lengths.resize(static_cast<size_t>(it->box.height), 0);
            it->lengths.back() = b - a;
        }
    std::vector<TBox> kept;
    for (const Open& line : lines) {
        if (line.box.width > nMaxLength)
            continue;
        int first = -1;
        int last = -1;
        for (int i = 0; i < line.box.height; ++i)
            if (4 * line.lengths[static_cast<size_t>(i)] >= 3 * line.box.width) {
                first = first < 0 ? i : first;
                last = i;
            }
        if (first >= 0 && last - first + 1 <= nMaxThickness)
            kept.push_back(TBox{line.box.x, line.box.y + first, line.box.width, last - first + 1});
    }
    std::sort(kept.begin(), kept.end(), [bAbove](const TBox& p, const TBox& q) { return bAbove ? p.y > q.y : p.y < q.y; });
    return kept;
}

// The row of the line's middle.
int MiddleRow(const TBox& box)
{
    return box.y + box.height / 2;
}

// Whether q lies about a spacing further from the staff than p.
bool IsNextLedger(const TBox& p, const TBox& q, bool bAbove, int nSpacing)
{
    const int step = bAbove ? MiddleRow(p) - MiddleRow(q) : MiddleRow(q) - MiddleRow(p);
    return std::abs(step - nSpacing) <= nSpacing / 3 && q.x < p.x + p.width && q.x + q.width > p.x;
}

} // namespace

int CountLedgerLinesInBox(const CRunLengthImage& image, const CRect& box, const TStaffKnot& lines, int nSpacing,
                          int nMax)
{
    const int n = lines.lineCount();
    if (n <= 0 || nSpacing <= 0 || box.IsRectEmpty())
        return 0;
    const bool bAbove = box.bottom <= lines.lineY(0) + 1;
    const std::vector<TBox> found =
        FindLedgerCandidates(image, box, bAbove, box.Width() * 3 / 4, box.Width(), LedgerMaxThickness(nSpacing));
    // From the staff's outer line outward, a spacing at a time.
    TBox previous{box.left, bAbove ? lines.lineY(0) : lines.lineY(n - 1), box.Width(), 1};
    int count = 0;
    for (const TBox& line : found) {
        if (count >= nMax)
            break;
        if (IsNextLedger(previous, line, bAbove, nSpacing)) {
            previous = line;
            ++count;
        }
    }
    return count;
}

int CountHeadLedgerLines(const CRunLengthImage& image, const TStaffRecord& staff, int nCode, const CRect& box)
{
    if (nCode >= LEDGER_BOTTOM_LINE_CODE && nCode <= LEDGER_TOP_LINE_CODE)
        return 0;
    const bool bAbove = nCode > LEDGER_TOP_LINE_CODE;
    const int d = bAbove ? nCode - LEDGER_TOP_LINE_CODE : LEDGER_BOTTOM_LINE_CODE - nCode;
    TStaffKnot lines{};
    lines.x() = (box.left + box.right) / 2;
    GetStaffLinesAt(&lines, &staff);
    const int n = lines.lineCount();
    const int s = staff.lineSpacing();
    if (n <= 0 || s <= 0)
        return 0;
    CRect band = box;
    band.left -= static_cast<int>(0.1 * band.Width());
    band.right += static_cast<int>(0.1 * band.Width());
    if (bAbove) {
        band.bottom = static_cast<int>(lines.lineY(0) - 0.5 * s);
        band.top -= static_cast<int>(0.3 * s);
    } else {
        band.top = static_cast<int>(lines.lineY(n - 1) + 0.5 * s);
        band.bottom -= static_cast<int>(0.3 * s);
    }
    return CountLedgerLinesInBox(image, band, lines, s, std::min(d / 2 + 2, LEDGER_MAX_HEAD_LINES));
}

void CollectLedgerRuns(const CRunLengthImage& image, int xFrom, int xTo, bool bAbove, const TStaveParams& params,
                       std::vector<std::vector<TBox>>& groups)
{
    const TStaffRecord& staff = *params.pStaff;
    TStaffKnot lines{};
    lines.x() = (xFrom + xTo) / 2;
    GetStaffLinesAt(&lines, &staff);
    const int n = lines.lineCount();
    const int s = staff.lineSpacing();
    if (n <= 0 || s <= 0 || xTo <= xFrom)
        return;
    const int outer = bAbove ? lines.lineY(0) : lines.lineY(n - 1);
    const CRect area = bAbove ? CRect(xFrom, outer - LEDGER_REACH_SPACINGS * s, xTo, outer - s / 2)
                              : CRect(xFrom, outer + s / 2 + 1, xTo, outer + LEDGER_REACH_SPACINGS * s);
    const int lineThickness = std::max(1, (staff.columnInk() + n / 2) / n);
    std::vector<TBox> found =
        FindLedgerCandidates(image, area, bAbove, s, LEDGER_MAX_LENGTH_SPACINGS * s,
                             std::max(LedgerMaxThickness(s), 2 * lineThickness));
    std::vector<bool> used(found.size(), false);
    for (size_t i = 0; i < found.size(); ++i) {
        const TBox staffLine{found[i].x, outer, found[i].width, 1};
        if (used[i] || !IsNextLedger(staffLine, found[i], bAbove, s))
            continue;
        std::vector<TBox> group{found[i]};
        used[i] = true;
        for (size_t j = i + 1; j < found.size(); ++j)
            if (!used[j] && IsNextLedger(group.back(), found[j], bAbove, s)) {
                group.push_back(found[j]);
                used[j] = true;
            }
        groups.push_back(std::move(group));
    }
}

} // namespace tv
