// The note-head check beside a stem: the head's width from the column
// profile, the solid and the hollow fuzzy tests, and the net's word on a
// hollow result.

#include "Recognition/NoteheadCheck.h"

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/ColumnBandCounts.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The note-head net's labels: a solid head, and no head.
constexpr int NET_LABEL_SOLID_HEAD = 170;
constexpr int NET_LABEL_NO_HEAD = 171;
// Inner columns this full make a solid head without the rules.
constexpr double HEAD_CHECK_FULL_FILL = 0.975;
// Has to be exceeded: a score of exactly 0.85 is not a solid head.
constexpr double HEAD_CHECK_SOLID_SCORE = 0.85;
// Reaching this value is enough for the first stage, while the final hollow score must lie above
// its limit.
constexpr double HEAD_CHECK_HOLLOW_STAGE1 = 0.75;
constexpr double HEAD_CHECK_HOLLOW_SCORE = 0.9;

using TRuleRow = double[trapezoidColumns];

// The feet come before the shoulders, so the arguments are not in the order of the axis. The call
// with 0.6, 1.55, 0.75, 1.3 rises from 0.6 to 0.75, is full up to 1.3 and falls to nothing at
// 1.55.
void SetRule(TRuleRow& row, double weight, double lowZero, double highZero, double lowOne, double highOne,
             double value)
{
    row[trapezoidWeight] = weight;
    row[trapezoidLowerFoot] = lowZero;
    row[trapezoidUpperFoot] = highZero;
    row[trapezoidLowerShoulder] = lowOne;
    row[trapezoidUpperShoulder] = highOne;
    row[trapezoidValue] = value;
    row[trapezoidMembership] = 0.0;
}

// The k-th value from the measuring end.
int ProfileAt(const int16_t* pProfile, int n, int k, bool bFromEnd)
{
    // k must lie in 0 to n - 1, as nothing is checked here. With n = 10 and bFromEnd set, k = 0
    // reads column 9.
    return pProfile[bFromEnd ? n - 1 - k : k];
}

// Rounded to the nearest whole number: a sum of 7 over 2 columns gives 4. n must be positive, so
// the callers turn away empty profiles first.
int ProfileMean(const int16_t* pProfile, int n)
{
    long long sum = 0;
    for (int i = 0; i < n; ++i)
        sum += pProfile[i];
    return static_cast<int>((sum + n / 2) / n);
}

// The head's box cut to width w, keeping its edge on the stem's side.
CRect CutToWidth(const CRect& box, int w, int nLeft)
{
    // For a box from 100 to 120 and w = 15 the result is 105 to 120 with nLeft set, else 100 to
    // 115. A w above the box's width makes it grow on the side away from the stem.
    CRect cut = box;
    if (nLeft != 0)
        cut.left = box.right - w;
    else
        cut.right = box.left + w;
    return cut;
}

// The (rising - falling) steps of the profile towards its centre column,
// from both ends.
int StepsTowardsCentre(const int16_t* pProfile, int w)
{
    // The counts 2, 4, 5, 4, 1 rise twice from either end and give 4. The most possible is w - 1,
    // for a profile rising all the way to its centre.
    const int centre = w / 2;
    int steps = 0;
    for (int i = 0; i < centre; ++i)
        steps += pProfile[i + 1] > pProfile[i] ? 1 : pProfile[i + 1] < pProfile[i] ? -1 : 0;
    for (int i = w - 1; i > centre; --i)
        steps += pProfile[i - 1] > pProfile[i] ? 1 : pProfile[i - 1] < pProfile[i] ? -1 : 0;
    return steps;
}

// Rule 2 of the solid test: good rows rise above the pivot and fall below
// it, (good - 2 bad) over the rows.
double RowShapeFeature(const CRunLengthImage& image, const CRect& head, int nLeft, int16_t* pRows)
{
    const int h = head.Height();
    // Drops about an eighth of the rows at top and bottom: h = 20 loses 3 on each side and keeps
    // 14.
    const int cut = (h + 5) / 8;
    const int rows = h - 2 * cut;
    if (rows < 2)
        return 0.0;
    TShortRect rect{};
    SetShortRect(rect, head.left, head.top + cut, head.right, head.top + cut + rows);
    int nMin = 0, nMax = 0, nMean = 0;
    std::fill_n(pRows, rows, int16_t{0});
    image.GetRowProfile(rect, nMin, nMax, nMean, pRows, image.m_pRowData);
    // With 14 rows the pivot is row 9 for a head left of its stem and row 5 for one right of it,
    // so the widest row is expected lower in the first case and higher in the second.
    const int pivot = nLeft != 0 ? rows - 3 * rows / 8 : 3 * rows / 8;
    const int middle = rows / 2;
    int good = 0;
    int bad = 0;
    for (int i = 0; i + 1 < rows; ++i) {
        const int d = pRows[i + 1] - pRows[i];
        if (d == 0)
            continue;
        // A wrong step between the middle and the pivot counts neither way, which leaves some room
        // for where the widest row really lies.
        if (i < pivot ? d > 0 : d < 0)
            ++good;
        else if (i < std::min(middle, pivot) || i >= std::max(middle, pivot))
            ++bad;
    }
    // Up to two bad steps are made good by a bonus. With h = 20, 8 good steps and 1 bad one, good
    // becomes 10 and the feature (10 - 2) / 20 = 0.4.
    if (bad < 3)
        good += 3 - bad;
    return static_cast<double>(good - 2 * bad) / h;
}

// Rule 5 of the solid test: upright strokes through the grown box and
// rows crossed by more than two white runs.
int StrokeCount(const CRunLengthImage& image, const CRect& head, int16_t* pColumns)
{
    const int w = head.Width();
    const int h = head.Height();
    // A quarter wider and twice as high as the head, so that a stroke going on above or below it
    // can be told from the head's own ink.
    CRect grown(head.left - w / 8, head.top - h / 2, head.right + w / 8, head.bottom + h / 2);
    image.ClipRectToPage(grown);
    const int gw = grown.Width();
    const int gh = grown.Height();
    int count = 0;
    if (gw > 0 && gh > 0) {
        std::fill_n(pColumns, gw, int16_t{0});
        image.CountBlackByColumns(TBox{grown.left, grown.top, gw, gh}, pColumns);
        const int margin = (w + 2) / 4;
        // Starts at 2 or later because column i - 2 is read. The margins keep strokes at the
        // sides, such as the stem, out of the count.
        for (int i = std::max(margin + 1, 2); i < gw - margin; ++i) {
            const bool bTall = 8 * pColumns[i] >= 7 * gh;
            const bool bWasTall = 8 * pColumns[i - 1] >= 7 * gh;
            // Counts just the column where a stroke begins: it is at least seven eighths full, its
            // neighbour was not, and the ink grew by more than half a head's height within two
            // columns.
            if (bTall && !bWasTall && pColumns[i] - pColumns[i - 2] > h / 2)
                count += 2;
        }
    }
    for (int y = head.top; y < head.bottom; ++y) {
        int whiteRuns = 0;
        for (int x = head.left; x < head.right;) {
            // start carries the probed column in and the run's first column out; end comes back
            // exclusive, so it is the next column to probe.
            int start = x;
            int end = 0;
            if (image.GetRowRunAt(start, end, y) == RUN_WHITE)
                ++whiteRuns;
            // Without progress the walk would repeat the same column forever.
            if (end <= x)
                break;
            x = end;
        }
        // Paper on either side of the ink makes two white runs and is normal. A third means the
        // ink is broken up inside the head.
        if (whiteRuns > 2)
            ++count;
    }
    return count;
}

// Rule 6 of the solid test: rows not reaching the stem-side edge and
// columns of the stem-side strip open in the middle.
int StemSideGaps(const CRunLengthImage& image, const CRect& head, int nLeft)
{
    const int w = head.Width();
    const int h = head.Height();
    int gaps = 0;
    // A quarter of the width in from the stem's side, where a solid head should be black in each
    // row.
    const int probe = nLeft != 0 ? head.right - 1 - w / 4 : head.left + w / 4;
    for (int y = head.top; y < head.bottom; ++y) {
        int start = probe;
        int end = 0;
        // White at the probe is a gap. So is a black run that stops short of the stem: in a head
        // from 100 to 120 left of its stem, one ending at 118 counts.
        if (image.GetRowRunAt(start, end, y) == RUN_WHITE)
            ++gaps;
        else if (nLeft != 0 ? end < head.right - 1 : start - head.left > 2)
            ++gaps;
    }
    // Kept on the page, since the head's middle row is used to probe the image.
    const int middle = std::clamp(head.top + h / 2, 0, image.GetHeight() - 1);
    const int margin = (h + 4) / 8;
    const int from = nLeft != 0 ? head.right - w / 4 : head.left;
    for (int x = from; x < from + w / 4; ++x) {
        int start = middle;
        int end = 0;
        image.GetColumnRunAt(x, start, end);
        // The run's colour is not asked. One through the middle row that stops more than an eighth
        // of the height short of both the top and the bottom counts twice.
        if (start - head.top > margin && head.bottom - end > margin)
            gaps += 2;
    }
    return gaps;
}

// The white-run openness of a hollow head's rows (stage-1 rule 3).
int Openness(const CRunLengthImage& image, const CRect& head, int nLeft)
{
    const int w = head.Width();
    // The probe columns lie about a fifth of the width in: for a head from 100 to 120 left of its
    // stem, v is 115 and uOther 104. For a head on the other side they change places.
    const int u = (w + 3) / 5;
    const int v = nLeft != 0 ? head.right - 1 - u : head.left + u;
    const int uOther = nLeft != 0 ? head.left + u : head.right - 1 - u;
    const int xc = (head.left + head.right - 1) / 2;
    const int yc = (head.top + head.bottom - 1) / 2;
    int count = 0;
    for (int y = head.top; y < head.bottom; ++y) {
        int F = v;
        int G = 0;
        const int kind = image.GetRowRunAt(F, G, y);
        if (kind == RUN_WHITE) {
            if (nLeft != 0) {
                // The paper runs out through the side away from the stem, so the head's outline is
                // open in this row.
                count += F < head.left - 2 ? 1 : 0;
                // Open on the stem's side, counted if the white run also starts beyond the head's
                // centre column.
                count += G > head.right + 2 && F < xc ? 1 : 0;
                // The white run ends before the far probe. The black run next to it should then be
                // the outline; if it is over before that probe too, it is a speck inside the head
                // and counts.
                if (F > uOther) {
                    int blackStart = F - 1;
                    int blackEnd = 0;
                    if (image.GetRowRunAt(blackStart, blackEnd, y) == RUN_BLACK && blackStart > uOther)
                        ++count;
                }
            } else {
                // The same three tests mirrored for a head right of its stem.
                count += G > head.right + 2 ? 1 : 0;
                count += F < head.left - 2 && G > xc ? 1 : 0;
                if (G < uOther) {
                    int blackStart = G;
                    int blackEnd = 0;
                    if (image.GetRowRunAt(blackStart, blackEnd, y) == RUN_BLACK && blackEnd - 1 < uOther)
                        ++count;
                }
            }
        } else if (nLeft == 0 && y > yc && F - head.left > 2) {
            // Ink at the probe counts for a head right of its stem alone, in the lower half, when
            // the black run starts more than 2 columns in from the head's left edge.
            ++count;
        }
    }
    return count;
}

// The hole of a hollow head, column by column: tops and (exclusive)
// bottoms, -1 where none; the two counters of the trace.
struct THoleTrace {
    // Both arrays are lent by the caller and need one entry for each column of the head.
    int16_t* pTops = nullptr;
    int16_t* pBottoms = nullptr;
    int first = -1;   // columns from the head's left edge
    int last = -1;
    // The counters note columns where the trace needed help: a second probe, or an edge filled in.
    // HollowHeadTest credits half of them as good steps.
    int counter1 = 0;
    int counter2 = 0;
};

// Probes one column at row y: the white run's rows, or false on black
// (start and end then hold the black run).
bool ProbeHole(const CRunLengthImage& image, int x, int y, int& start, int& end)
{
    // start is both the row to probe and the result, so it has to be set before the call.
    start = y;
    return image.GetColumnRunAt(x, start, end) == RUN_WHITE;
}

// Follows the hole by probing each column at the middle of the white run found in the one before.
// One pass serves a head between lines. For a head on a line, whose hole the line may split, the
// first pass gives the lower part and a second the upper, with the head's centre row standing in
// where one is absent.
void TraceHole(const CRunLengthImage& image, const CRect& head, bool bEvenPosition, THoleTrace& trace)
{
    const int w = head.Width();
    const int h = head.Height();
    const int yc = (head.top + head.bottom - 1) / 2;
    std::fill_n(trace.pTops, w, int16_t{-1});
    std::fill_n(trace.pBottoms, w, int16_t{-1});
    // The run is cut to the head before its middle is taken, as an open hole can reach far beyond
    // it and would pull the trace out.
    auto middle = [&](int start, int end, bool bRoundUp) {
        return (std::max(start, head.top) + std::min(end, head.bottom) + (bRoundUp ? 1 : 0)) / 2;
    };

    // First pass: rightwards from the lower part of the head.
    int row = head.bottom - h / 4;
    // Three columns at each side are left out as outline, so a head 6 or fewer wide gives no hole.
    for (int c = 3; c < w - 3; ++c) {
        const int x = head.left + c;
        const int before = row;
        int start = 0;
        int end = 0;
        bool bRetry = false;
        bool bWhite = ProbeHole(image, x, row, start, end);
        // In the lower half a black probe gets a second try one row higher, where the hole may
        // continue above the rising outline.
        if (!bWhite && row > yc + 2) {
            bRetry = true;
            bWhite = ProbeHole(image, x, row - 1, start, end);
        }
        if (!bWhite) {
            // Black columns are passed over until the hole begins; after that the first one ends
            // it, so first to last has no gaps in this pass.
            if (trace.first >= 0)
                break;
            row = before;
            continue;
        }
        trace.pTops[c] = static_cast<int16_t>(start);
        trace.pBottoms[c] = static_cast<int16_t>(end);
        if (trace.first < 0)
            trace.first = c;
        trace.last = c;
        row = middle(start, end, false);
        if (bRetry) {
            ++trace.counter1;
            // A retry that landed in a run open at the head's top or bottom may have left the
            // hole, so the next column is probed at the old row.
            if (!(start > head.top && end < head.bottom))
                row = before;
        }
    }
    if (trace.first < 0 || !bEvenPosition)
        return;

    // Second pass, for a head on a line: leftwards from the upper part.
    for (int c = trace.first; c <= trace.last; ++c)
        if (trace.pTops[c] >= 0)
            trace.pTops[c] = static_cast<int16_t>(yc);
    // The first pass's tops have just been set to the centre row, and this pass replaces them
    // where it finds the upper part. With h = 20 it starts 4 rows below the head's top.
    const int startRow = head.top + h / 4 - 1;
    row = startRow;
    int secondFirst = -1;
    for (int c = w - 4; c >= 0; --c) {
        const int x = head.left + c;
        const int before = row;
        int start = 0;
        int end = 0;
        bool bRetry = false;
        bool bWhite = ProbeHole(image, x, row, start, end);
        // end is the first row under the black run, so the second try looks just below the ink,
        // provided that is still clearly above the centre.
        if (!bWhite && end < yc - 2) {
            bRetry = true;
            bWhite = ProbeHole(image, x, end, start, end);
        }
        if (!bWhite) {
            if (secondFirst >= 0)
                break;
            row = startRow;
            continue;
        }
        if (secondFirst < 0) {
            // An upper part that first shows in the left half is not believed, and the first
            // pass's result stands.
            if (c <= (w + 1) / 2)
                break;
            secondFirst = c;
        }
        trace.pTops[c] = static_cast<int16_t>(start);
        // A column the first pass did not reach has no bottom yet. If the white run ends at or
        // above the centre row it is the upper part alone, and the centre row closes it; else its
        // own end is used.
        if (trace.pBottoms[c] < 0) {
            if (end <= yc) {
                trace.pBottoms[c] = static_cast<int16_t>(yc);
                ++trace.counter2;
            } else {
                trace.pBottoms[c] = static_cast<int16_t>(end);
            }
        }
        row = middle(start, end, true);
        if (bRetry) {
            ++trace.counter2;
            if (!(start > head.top && end < head.bottom))
                row = before;
        }
    }
    if (secondFirst < 0)
        return;
    // Bridges the columns between the end of the first pass and the start of the second, so that
    // first to last can be read as one hole. A column neither pass filled gets height 0 at the
    // centre row.
    for (int c = trace.last + 1; c < secondFirst; ++c) {
        if (trace.pBottoms[c] >= 0)
            continue;
        trace.pBottoms[c] = static_cast<int16_t>(yc);
        if (trace.pTops[c] < 0)
            trace.pTops[c] = static_cast<int16_t>(yc);
        ++trace.counter1;
    }
    trace.last = std::max(trace.last, secondFirst);
}

} // namespace

// A square of about three times nSize around the box's centre; the box's own size does not matter.
// For nSize = 20, x = 100 and width = 21 the centre is 110, and the square starts at 80 and is 60
// wide.
TBox MakeNetBoxAroundRect(const TBox& box, int nSize)
{
    const int half = 3 * nSize / 2;
    return TBox{(2 * box.x + box.width - 1) / 2 - half, (2 * box.y + box.height - 1) / 2 - half, 2 * half, 2 * half};
}

// The width where the profile first falls below a level, walking away from the measuring end. a is
// the width expected and b the height of the ink. An empty profile gives -1.
int WidthByDrop(const int16_t* pProfile, int n, int a, int b, bool bFromEnd)
{
    if (n <= 0)
        return -1;
    // About half the height, or the mean when that is lower: b = 20 gives at most 11.
    const int f = std::min((b + 1) / 2 + 1, ProfileMean(pProfile, n));
    // The walk starts a quarter of the height in, so a thin start of the head is not mistaken for
    // its end.
    int k = (b + 2) / 4;
    while (k < n && ProfileAt(pProfile, n, k, bFromEnd) >= f)
        ++k;
    const int width = std::min(k + 1, n);
    // Under four thirds of the expected width the drop is believed: for a = 24, 31 is taken and 32
    // is not.
    if (3 * width < 4 * a)
        return width;
    // Too wide, so the head may touch other ink. A valley is sought around the expected width, for
    // a = 24 in columns 18 to 30, with three neighbours kept free at the far end.
    for (k = (3 * a + 2) / 4; k <= std::min(n - 4, (5 * a + 2) / 4); ++k) {
        const int value = ProfileAt(pProfile, n, k, bFromEnd);
        int balance = 0;
        for (int d = 1; d <= 3; ++d)
            for (const int j : {k - d, k + d}) {
                if (j < 0 || j >= n)
                    continue;
                const int neighbour = ProfileAt(pProfile, n, j, bFromEnd);
                balance += neighbour > value ? 1 : neighbour < value ? -1 : 0;
            }
        // Of up to six neighbours at least four more must be higher than lower. Without such a
        // valley the wide value is returned, and the caller's range test decides.
        if (balance > 3)
            return k + 1;
    }
    return width;
}

// The width at a fall of the profile below its mean, preferring the fall nearer to the expected
// width a. An empty profile gives -1.
int WidthBySteps(const int16_t* pProfile, int n, int a, bool bFromEnd)
{
    if (n <= 0)
        return -1;
    const int level = ProfileMean(pProfile, n) - 1;
    int result = -1;
    int walked = n;
    bool bAbove = ProfileAt(pProfile, n, 0, bFromEnd) >= level;
    for (int k = 1; k < n; ++k) {
        if (ProfileAt(pProfile, n, k, bFromEnd) >= level) {
            bAbove = true;
            continue;
        }
        if (bAbove) {
            // An early fall is kept as a candidate, and the walk stops at a later one beyond three
            // fifths of a. With a = 20, falls at 4 and 20 leave result = 4 and walked = 20.
            if (result >= 0 && 5 * k >= 3 * a + 3) {
                walked = k;
                break;
            }
            result = k;
        }
        bAbove = false;
    }
    // The later stop wins when it is closer to a by more than one column: above, 0 + 1 is less
    // than 16, so the width is 20. With no second fall, walked is the whole profile.
    if (result < 0 || std::abs(walked - a) + 1 < std::abs(result - a))
        result = walked;
    // For a = 20 a width up to 29 is returned as it is. A larger one suggests joined ink, and the
    // first rise after three quarters of a is taken as the border.
    if (2 * result < 3 * a - 1)
        return result;
    int k = (3 * a + 2) / 4;
    while (k + 1 < n && ProfileAt(pProfile, n, k + 1, bFromEnd) <= ProfileAt(pProfile, n, k, bFromEnd))
        ++k;
    // When the profile does not rise again there is no border to cut at, and the wide result
    // stays.
    return k + 1 < n ? k + 1 : result;
}

namespace {

// The solid test's score, the cheap rules first. With a floor (not
// negative), it stops as soon as the score cannot rise above it, the rules
// still to come counted as fully met, and answers that bound instead. A membership never
// exceeds 1 and rounding is monotone, so the bound is never below the
// score the full table gives.
double SolidHeadScore(const CLocNote& note, const int16_t* pProfile, TStaveParams& params, double dFloor)
{
    const CRect& head = note.headBox;
    const int w = head.Width();
    const int h = head.Height();
    const int Ws = params.flaggedWidth.mean;
    const int Hs = params.staffHeight;
    const CRunLengthImage& image = *note.locSet->GetRunImage();
    // Scratch for the three image measurements in turn. The profile being judged lies in buffer 4,
    // so writing here does not disturb it.
    int16_t* pWork = params.GetWorkBuffer(5);
    TRuleRow rules[8];
    // Each rule starts with the value 0 on a shoulder from 0 to 1, which counts as fully met.
    // Measured values then replace these one by one, so the score can only stay or sink.
    const double weights[7] = {1.15, 1.0, 1.0, 0.5, 1.75, 1.0, 1.15};
    for (int r = 0; r < 7; ++r)
        SetRule(rules[r], weights[r], 0.0, 1.0, 0.0, 1.0, 0.0);
    // A row of weight 0 closes the table.
    SetRule(rules[7], 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    auto bCannotPass = [&] { return dFloor >= 0.0 && TrapezoidScore(rules, 8) <= dFloor; };

    const int quarter = Hs / 4;
    // Heads narrower than a quarter of the staff height are measured against a larger width: with
    // Hs = 80, Ws = 24 and w = 18 the ratio is 18 / 25 = 0.72 instead of 0.75. The value 2.0 lies
    // past the upper foot and so scores nothing.
    const double widthRatio =
        w < quarter ? (quarter + Ws - w - 1 > 0 ? static_cast<double>(w) / (quarter + Ws - w - 1) : 2.0)
                    : static_cast<double>(w) / Ws;
    long long central = 0;
    // The middle half of the columns: 5 to 14 for a width of 20.
    const int c0 = w / 4;
    const int c1 = w - w / 4;
    for (int i = c0; i < c1; ++i)
        central += pProfile[i];
    const double centralMean = c1 > c0 ? static_cast<double>(central) / (c1 - c0) / h : 0.0;
    SetRule(rules[0], weights[0], 0.6, 1.55, 0.75, 1.3, widthRatio);
    SetRule(rules[1], weights[1], -0.2, 1.0, -0.15, 1.0, static_cast<double>(StepsTowardsCentre(pProfile, w)) / w);
    SetRule(rules[3], weights[3], 0.6, 1.0, 0.8, 1.0, centralMean);
    // Up to this point just the column profile was read. The measurements that go back to the
    // image follow, and each is skipped once the bound has sunk to the floor.
    if (bCannotPass())
        return TrapezoidScore(rules, 8);

    // Cuts two eighths of the height from top and bottom, so the fill is measured in the core,
    // away from the round outline. h = 20 keeps 12 rows.
    const int r0 = head.top + 2 * (h / 8);
    const int r1 = head.bottom - 2 * (h / 8);
    double fill = 0.0;
    if (c1 > c0 && r1 > r0)
        fill = static_cast<double>(image.CountBlackInBox(TBox{head.left + c0, r0, c1 - c0, r1 - r0}, pWork)) /
               ((c1 - c0) * (r1 - r0));
    // The rule with the most weight, and a steep one: a core filled to 0.91 or less gives nothing,
    // from 0.96 on it is fully met.
    SetRule(rules[4], weights[4], 0.91, 1.0, 0.96, 1.0, fill);
    if (bCannotPass())
        return TrapezoidScore(rules, 8);
    SetRule(rules[6], weights[6], 0.0, 0.525, 0.0, 0.425,
            static_cast<double>(StemSideGaps(image, head, note.left)) / h);
    if (bCannotPass())
        return TrapezoidScore(rules, 8);
    SetRule(rules[2], weights[2], -0.15, 1.0, 0.0, 1.0, RowShapeFeature(image, head, note.left, pWork));
    if (bCannotPass())
        return TrapezoidScore(rules, 8);
    SetRule(rules[5], weights[5], 0.0, 1.5, 0.0, 2.5, StrokeCount(image, head, pWork));
    return TrapezoidScore(rules, 8);
}

// The solid test's checks before the rules: 1 for a head so full that it
// is solid without them, -1 for one too empty, narrow or small to be, 0
// for one the rules must judge.
int SolidHeadPrecheck(const CLocNote& note, const int16_t* pProfile, TStaveParams& params)
{
    const CRect& head = note.headBox;
    const int w = head.Width();
    const int h = head.Height();
    if (w <= 1 || h <= 1 || params.flaggedWidth.mean <= 1 || note.locSet == nullptr)
        return -1;
    long long inner = 0;
    // Sums the w - 3 columns from 1 to w - 3, which is why the limits below use w - 3 and not w.
    for (int i = 1; i <= w - 3; ++i)
        inner += pProfile[i];
    // For w = 20 and h = 16 more than 265.2 of the 272 inner pixels must be black.
    if (inner > HEAD_CHECK_FULL_FILL * (w - 3) * h)
        return 1;
    // Less than half inked, narrower than three quarters of its height, or under a sixth of the
    // staff height. With h = 20 and a staff height of 80 the width must be at least 15.
    if (2 * inner < static_cast<long long>(w - 3) * h || 4 * w < 3 * h || 6 * w < params.staffHeight)
        return -1;
    return 0;
}

} // namespace

int SolidHeadTest(CLocNote& note, const int16_t* pProfile, double& dScore, TStaveParams& params)
{
    dScore = 0.0;
    const int nPrecheck = SolidHeadPrecheck(note, pProfile, params);
    if (nPrecheck != 0) {
        // The precheck's refusal leaves note.score as it was and reports 0 through dScore alone.
        if (nPrecheck > 0)
            dScore = note.score = 1.0;
        return nPrecheck > 0 ? 1 : 0;
    }
    // The negative floor switches the early stop off, because the score is stored in the note and
    // has to be the full one and not a bound.
    dScore = note.score = SolidHeadScore(note, pProfile, params, -1.0);
    return dScore > HEAD_CHECK_SOLID_SCORE ? 1 : 0;
}

// Works in two stages. The first scores width, ink, balance of the halves and openness; only a
// head that reaches its limit has its hole traced, after which all seven rules are scored
// together. The profile must begin at the head's left column.
int HollowHeadTest(CLocNote& note, const int16_t* pProfile, TStaveParams& params, int& nStage1)
{
    const CRect& head = note.headBox;
    const int w = head.Width();
    const int h = head.Height();
    const int Wh = params.plainWidth.mean;
    if (w <= 1 || h <= 1 || Wh <= 1 || note.locSet == nullptr)
        return 0;
    const CRunLengthImage& image = *note.locSet->GetRunImage();
    // An even pitch stands for a head on a line, where the staff line's ink has to be allowed for.
    const bool bEven = note.pitch % 2 == 0;
    // Leaves out an eighth of the columns at each side: a width of 20 keeps columns 2 to 17.
    const int a0 = w / 8;
    const int a1 = w - w / 8;
    const int m = a1 - a0;
    if (m <= 0)
        return 0;
    long long sum = 0;
    long long left = 0;
    long long right = 0;
    int nLeftColumns = 0;
    for (int i = a0; i < a1; ++i) {
        sum += pProfile[i];
        if (i < w / 2) {
            left += pProfile[i];
            ++nLeftColumns;
        } else {
            right += pProfile[i];
        }
    }
    const double bL = nLeftColumns > 0 ? static_cast<double>(left) / nLeftColumns : 0.0;
    const double bR = m - nLeftColumns > 0 ? static_cast<double>(right) / (m - nLeftColumns) : 0.0;
    // Takes the staff line's share out of the ink: with a column ink of 20, 2 pixels for each
    // column, so 32 over 16 columns. The halves are compared without this correction.
    if (bEven && params.pStaff != nullptr)
        sum = std::max<long long>(0, sum - static_cast<long long>(m) * ((params.pStaff->columnInk() + 3) / 10));

    TRuleRow rules[8];
    SetRule(rules[0], 1.0, 0.66, 1.5, 0.75, 1.25, static_cast<double>(w) / Wh);
    SetRule(rules[1], 1.0, 0.2, 0.9, 0.25, 0.75, static_cast<double>((sum + m / 2) / m) / h);
    // The lighter half over the heavier one, 1 for equal halves. An empty half gives 0, which also
    // avoids dividing by zero.
    SetRule(rules[2], 1.0, 0.44, 1.0, 0.66, 1.0, bL == 0.0 || bR == 0.0 ? 0.0 : std::min(bL, bR) / std::max(bL, bR));
    SetRule(rules[3], 1.0, 0.0, 0.33, 0.0, 0.25, static_cast<double>(Openness(image, head, note.left)) / h);
    SetRule(rules[4], 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    note.score = TrapezoidScore(rules, 5);
    if (note.score < HEAD_CHECK_HOLLOW_STAGE1)
        return 0;
    // Set but not cleared in this function, so a caller who needs a fresh answer must start from
    // 0.
    nStage1 = 1;

    int16_t* pWork = params.GetWorkBuffer(5);
    THoleTrace trace;
    trace.pTops = pWork;
    // Tops and bottoms share buffer 5, w entries each. Openness is finished by now and the profile
    // is in buffer 4, so nothing still needed is overwritten.
    trace.pBottoms = pWork + w;
    TraceHole(image, head, bEven, trace);
    // A hole that begins in the right half of the head, or none at all, is not a hollow head.
    if (trace.first < 0 || trace.first >= w / 2)
        return 0;

    const int nColumns = trace.last - trace.first + 1;
    // A hole end counts as closed when the head's ink closes it: the hole
    // reaches no more than 2 pixels beyond the head's top or bottom.
    int closed = 0;
    for (int c = trace.first; c <= trace.last; ++c) {
        closed += trace.pTops[c] >= 0 && trace.pTops[c] >= head.top - 2 ? 1 : 0;
        closed += trace.pBottoms[c] >= 0 && trace.pBottoms[c] <= head.bottom + 2 ? 1 : 0;
    }
    // On a line the share gets a bonus of an eighth of the width: with w = 20 and 28 closed ends
    // it is (14 + 3) / 20 = 0.85, against 0.7 between lines. The cap of 0.95 keeps it on the upper
    // shoulder of its rule.
    const double closedShare = bEven ? std::min(0.95, static_cast<double>(closed / 2 + (w + 4) / 8) / w)
                                     : static_cast<double>(closed) / 2 / w;

    // With h = 20 an edge more than 8 rows outside the head is a leak. K, the extent of the end
    // zone, is 1 below a width of 40 and 2 from there on.
    const int J = (3 * h + 4) / 8;
    const int K = w / 20 < 2 ? 1 : 2;
    // Hole tops, right to left: at the right end the top falls towards the
    // right, elsewhere it rises.
    int good = bEven ? (trace.counter2 + 1) / 2 : 0;
    int bad = 0;
    int leaks = 0;
    for (int c = trace.last; c >= trace.first; --c) {
        if (trace.pTops[c] >= 0 && head.top - trace.pTops[c] > J)
            ++leaks;
        if (c == trace.last || trace.pTops[c] < 0 || trace.pTops[c + 1] < 0)
            continue;
        // Rows count downwards, so a positive d means the top sinks towards the right.
        const int d = trace.pTops[c + 1] - trace.pTops[c];
        if (d == 0)
            continue;
        const bool bRightEnd = c >= trace.last - K;
        if (bRightEnd ? d > 0 : d < 0)
            ++good;
        else
            ++bad;
    }
    // Fewer than three bad steps earn a bonus of 3 - bad, limited to the number of columns.
    // Without leaks and for h = 20, 5 good and 1 bad step become 7 and 1, a shape of 0.3.
    if (bEven && bad < 3)
        good = std::min(good - bad + 3, nColumns);
    const double topShape = (good - bad - 1.5 * leaks) / h;
    // Hole bottoms, left to right: at the left end the bottom falls towards
    // the right, elsewhere it rises.
    good = (trace.counter1 + 1) / 2;
    bad = 0;
    leaks = 0;
    for (int c = trace.first; c <= trace.last; ++c) {
        if (trace.pBottoms[c] >= 0 && trace.pBottoms[c] - head.bottom > J)
            ++leaks;
        if (c == trace.first || trace.pBottoms[c] < 0 || trace.pBottoms[c - 1] < 0)
            continue;
        // Taken from left to right, so a positive d again means the edge sinks towards the right.
        const int d = trace.pBottoms[c] - trace.pBottoms[c - 1];
        if (d == 0)
            continue;
        const bool bLeftEnd = c <= trace.first + K;
        if (bLeftEnd ? d > 0 : d < 0)
            ++good;
        else
            ++bad;
    }
    const double bottomShape = (good - bad - 1.5 * leaks) / h;

    SetRule(rules[4], 1.0, 0.33, 1.0, 0.5, 0.95, closedShare);
    SetRule(rules[5], 1.0, 0.1, 1.0, 0.25, 1.0, topShape);
    SetRule(rules[6], 1.0, 0.1, 1.0, 0.25, 1.0, bottomShape);
    SetRule(rules[7], 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    // Replaces the first stage's score even when the head then fails.
    note.score = TrapezoidScore(rules, 8);
    if (note.score <= HEAD_CHECK_HOLLOW_SCORE)
        return 0;
    note.filledHead = 0;
    return 1;
}

namespace {

// The head's window (the box widened by three quarters of its width away
// from the stem), its smoothed column profile, and the boxes the two tests
// measure: each width estimate in its range cuts the box, the hollow test
// taking the box as c2 and c1 leave it, the solid test as c0 then does.
struct THeadCuts {
    int windowLeft = 0;
    // Points into work buffer 4, so the cuts are good only until something else is written there.
    const int16_t* pProfile = nullptr;
    CRect hollowBox;
    CRect solidBox;
    int c0 = 0;
    int c1 = 0;

    // Moves from the window's first column to the head's. The widths are measured inside the
    // window, so a cut box does not begin left of it.
    const int16_t* ProfileOf(const CRect& head) const { return pProfile + (head.left - windowLeft); }
};

// False for a box with no window on the page. The window's columns are
// counted afresh, or taken from the counts kept for its band.
bool CutHeadBox(const CLocNote& note, int nLeft, const CRect& box, TStaveParams& params, THeadCuts& cuts,
                CColumnBandCounts* pBandCounts)
{
    if (note.locSet == nullptr || box.IsRectEmpty())
        return false;
    const CRunLengthImage& image = *note.locSet->GetRunImage();
    const int bw = box.Width();
    const int bh = box.Height();
    CRect window = box;
    // The window goes on past the box on the side away from the stem, since the head may be wider
    // than the box: 100 to 120 becomes 85 to 120, cut at the page's edge.
    if (nLeft != 0)
        window.left = std::max(0, box.left - 3 * bw / 4);
    else
        window.right = std::min(note.locSet->GetPageWidth(), box.right + 3 * bw / 4);
    const int n = window.Width();
    if (n <= 0)
        return false;
    int16_t* p = params.GetWorkBuffer(4);
    if (pBandCounts != nullptr) {
        pBandCounts->Count(window.left, window.top, n, bh, p);
    } else {
        std::fill_n(p, n, int16_t{0});
        image.CountBlackByColumns(TBox{window.left, window.top, n, bh}, p);
    }
    // Each value is averaged with its already smoothed neighbour on the left, so the order of the
    // loop matters: 0, 8, 8 becomes 0, 4, 6.
    for (int i = 1; i < n; ++i)
        p[i] = static_cast<int16_t>((p[i] + p[i - 1]) / 2);

    const int Ws = params.flaggedWidth.mean;
    const int Wh = params.plainWidth.mean;
    const bool bFromEnd = nLeft != 0;
    // The first estimate sees at most Ws columns on the stem's side and expects about half that
    // width, which brings out a head narrower than usual.
    const int n2 = std::min(Ws, n);
    const int c2 = WidthByDrop(bFromEnd ? p + n - n2 : p, n2, (2 * Ws + 2) / 4, (3 * bh + 2) / 4, bFromEnd);
    int c0 = WidthByDrop(p, n, Ws, bh, bFromEnd);
    int c1 = 0;
    // An estimate by drop outside about half to one and a half box widths is replaced by the one
    // by steps. For a box 20 wide, 11 to 30 is kept.
    if (c0 <= bw / 2 || c0 > (3 * bw - 1) / 2 + 1) {
        c0 = c1 = WidthBySteps(p, n, Wh, bFromEnd);
    } else {
        c1 = WidthBySteps(p, n, Wh, bFromEnd);
        if (c0 == -1)
            c0 = c1;
    }
    // Cuts from the original box each time, not from an earlier cut, so the last estimate in its
    // range decides. One out of range changes nothing.
    auto cut = [&](CRect& head, int w, int r) {
        if (2 * w > r && w <= (3 * r - 1) / 2 + 1)
            head = CutToWidth(box, w, nLeft);
    };
    cuts.windowLeft = window.left;
    cuts.pProfile = p;
    cuts.hollowBox = box;
    cut(cuts.hollowBox, c2, (2 * Ws + 2) / 4);
    cut(cuts.hollowBox, c1, bw);
    cuts.solidBox = cuts.hollowBox;
    cut(cuts.solidBox, c0, bw);
    // Kept for the full check, which compares them when both tests have failed.
    cuts.c0 = c0;
    cuts.c1 = c1;
    return true;
}

void StartHeadCheck(CLocNote& note, int nLeft, int nPitch, const CRect& box)
{
    note.left = nLeft;
    note.pitch = nPitch;
    // valid starts at 0 so that leaving early means no head. The score, filledHead and
    // hollowStage1 are left as they are.
    note.valid = 0;
    note.headBox = box;
}

} // namespace

// Tries the hollow test, then the solid test, then perhaps the hollow test once more on a narrower
// box. The first success settles the kind of head, and note.headBox is left at the box tried last.
int CheckNoteheadBesideStem(CLocNote& note, int nLeft, int nPitch, const CRect& box, TStaveParams& params)
{
    StartHeadCheck(note, nLeft, nPitch, box);
    THeadCuts cuts;
    if (!CutHeadBox(note, nLeft, box, params, cuts, nullptr))
        return 0;
    note.headBox = cuts.hollowBox;
    if (HollowHeadTest(note, cuts.ProfileOf(note.headBox), params, note.hollowStage1) != 0) {
        note.valid = 1;
    } else {
        note.headBox = cuts.solidBox;
        double dScore = 0.0;
        if (SolidHeadTest(note, cuts.ProfileOf(note.headBox), dScore, params) != 0) {
            note.filledHead = 1;
            note.valid = 1;
        }
    }
    // The last try is for estimates that disagree: c1 must exceed c0 by more than a sixth of the
    // box's height, for a height of 18 by at least 4 columns. The box is then cut to c0.
    if (note.valid == 0 && box.Height() < 6 * (cuts.c1 - cuts.c0) && cuts.c0 > 0) {
        note.headBox = CutToWidth(box, cuts.c0, nLeft);
        // The retry's stage goes into a local, so note.hollowStage1 still tells about the first
        // attempt.
        int nUnused = 0;
        if (HollowHeadTest(note, cuts.ProfileOf(note.headBox), params, nUnused) != 0)
            note.valid = 1;
    }
    // The net is asked about hollow heads alone, and just when the note's flag allows it. Without
    // a staff or an engine the rules' verdict stands.
    if (note.tryFlagA != 0 && note.valid != 0 && note.filledHead == 0 && params.pStaff != nullptr) {
        ordivo::Ordivo* pEngine = note.locSet->GetNetEngine();
        if (pEngine != nullptr) {
            const CRect& head = note.headBox;
            const int label =
                pEngine->RecognizeNotehead(MakeNetBoxAroundRect(TBox{head.left, head.top, head.Width(), head.Height()},
                                                                params.pStaff->lineSpacing()))
                    .label;
            // The net may turn the head solid or strike it out; any other label leaves it hollow.
            if (label == NET_LABEL_SOLID_HEAD)
                note.filledHead = 1;
            else if (label == NET_LABEL_NO_HEAD)
                note.valid = 0;
        }
    }
    return note.valid;
}

// Answers 1 where the solid test passes and the hollow test does not. The solid rules go first
// since they can stop early, and the column counts come from the band instead of being counted
// afresh.
int CheckSolidNoteheadBesideStem(CLocNote& note, int nLeft, int nPitch, const CRect& box, TStaveParams& params,
                                  CColumnBandCounts& bandCounts)
{
    StartHeadCheck(note, nLeft, nPitch, box);
    THeadCuts cuts;
    if (!CutHeadBox(note, nLeft, box, params, cuts, &bandCounts))
        return 0;
    note.headBox = cuts.solidBox;
    const int16_t* pSolid = cuts.ProfileOf(cuts.solidBox);
    const int nPrecheck = SolidHeadPrecheck(note, pSolid, params);
    // The limit is passed as the floor too. A value at or below it may be a mere bound but means
    // failure either way, so the verdict is that of the full score. That score is not stored in
    // the note.
    if (nPrecheck < 0 ||
        (nPrecheck == 0 && SolidHeadScore(note, pSolid, params, HEAD_CHECK_SOLID_SCORE) <= HEAD_CHECK_SOLID_SCORE))
        return 0;
    // The full check asks the hollow test first, and its pass wins.
    note.headBox = cuts.hollowBox;
    // Local, so this check does not touch note.hollowStage1.
    int nStage1 = 0;
    if (HollowHeadTest(note, cuts.ProfileOf(cuts.hollowBox), params, nStage1) != 0)
        return 0;
    // The hollow test measured another box, so the solid one has to be put back before the head is
    // accepted.
    note.headBox = cuts.solidBox;
    note.filledHead = 1;
    note.valid = 1;
    return 1;
}

} // namespace tv
