// The shape scores of the clef finders: features of a window's ink from row
// and column profiles and row runs, each rated by a weighted fuzzy rule.

#include "Recognition/PageRecognizer.h"

#include "Recognition/StaveParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

using TClefRules = double[trapezoidColumns];

// Rule r of the table as printed: lowZero | lowOne .. highOne | highZero.
void SetClefRule(TClefRules* pRules, int r, double lowZero, double lowOne, double highOne, double highZero,
                 double weight)
{
    double* row = pRules[r];
    row[trapezoidWeight] = weight;
    row[trapezoidLowerFoot] = lowZero;
    row[trapezoidUpperFoot] = highZero;
    row[trapezoidLowerShoulder] = lowOne;
    row[trapezoidUpperShoulder] = highOne;
    row[trapezoidValue] = 0.0;
    row[trapezoidMembership] = 0.0;
}

// The result record closing every table.
void SetClefResultRule(TClefRules* pRules, int r)
{
    SetClefRule(pRules, r, 0.0, 0.0, 1.0, 1.0, 1.0);
}

// num / den; a feature that cannot be measured sits below its rule's
// lowZero, so that it counts with its weight and no membership.
double ClefRatio(TClefRules* pRules, int r, double num, double den)
{
    const double v = den == 0.0 ? pRules[r][trapezoidLowerFoot] - 1.0 : num / den;
    pRules[r][trapezoidValue] = v;
    return v;
}

void SetClefInvalid(TClefRules* pRules, int r)
{
    pRules[r][trapezoidValue] = pRules[r][trapezoidLowerFoot] - 1.0;
}

// The rounded mean of counts [from, to); 0 for an empty range.
int ClefMean(const int16_t* p, int from, int to)
{
    const int n = to - from;
    if (n <= 0)
        return 0;
    int sum = 0;
    for (int i = from; i < to; ++i)
        sum += std::max<int>(p[i], 0);
    return (sum + n / 2) / n;
}

bool ClefCountInRange(const int16_t* p, int i, int n, int lo, int hi)
{
    return i >= 0 && i < n && p[i] >= lo && p[i] <= hi;
}

// Whether the staff table's current staff is a five-line staff.
bool IsFiveLineStaff(const TStaffTable* pTable)
{
    return pTable != nullptr && pTable->currentRecord != nullptr && pTable->currentRecord->knots[0].lineCount() == 5;
}

// The black run of row y holding x: true when black, its [start, end).
bool ClefRowRun(const CRunLengthImage& runs, int x, int y, int& start, int& end)
{
    start = x;
    return runs.GetRowRunAt(start, end, y) == RUN_BLACK && end > start;
}

} // namespace

double CPageRecognizer::ScoreBassClefShape(TShortRect& box, int16_t* pScratch, int nMode)
{
    TClefRules rules[12];
    SetClefRule(rules, 0, 0, 0, 0.125, 0.25, 1);
    SetClefRule(rules, 1, 0.33, 0.55, 0.8, 1, 1);
    SetClefRule(rules, 2, 0.8, 1.2, 2, 3, 1);
    SetClefRule(rules, 3, 1, 1.45, 6, 10, 1);
    SetClefRule(rules, 4, 0.175, 0.38, 0.8, 1, 1);
    SetClefRule(rules, 5, 0, 0.1, 0.3, 0.5, 1);
    SetClefRule(rules, 6, 0.8, 1.05, 3, 4, 1);
    SetClefRule(rules, 7, 0.15, 0.4, 1, 1, 1.5);
    SetClefRule(rules, 8, 0, 1.75, 2.25, 4, 1.5);
    SetClefRule(rules, 9, 0.05, 0.2, 1, 1, 1.5);
    SetClefRule(rules, 10, 0, 0.11, 2, 2, 1.5);
    SetClefResultRule(rules, 11);
    if (!IsFiveLineStaff(pStaffTable))
        return 0.0;
    const int W = box.right - box.left;
    const int H = box.bottom - box.top;
    if (W <= 0 || H <= 0)
        return 0.0;
    int16_t* p = pScratch;
    int16_t* q = pScratch + H;
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    runs.GetRowProfile(box, nMin, nMax, nMean, p, runs.m_pRowData);

    // The four staff spaces inside the box, a unit off each line.
    TStaffKnot atLeft{};
    atLeft.x() = box.left;
    GetCurrentStaffLinesAt(&pStaffTable, &atLeft);
    TStaffKnot atRight{};
    atRight.x() = box.right - 1;
    GetCurrentStaffLinesAt(&pStaffTable, &atRight);
    int gapTop[4];
    int gapBottom[4];
    for (int k = 0; k < 4; ++k) {
        gapTop[k] = std::clamp(std::max(atLeft.lineY(k), atRight.lineY(k)) + unit - box.top, 0, H);
        gapBottom[k] = std::clamp(std::min(atLeft.lineY(k + 1), atRight.lineY(k + 1)) - unit - box.top, 0, H);
    }

    // The ink rows: counts of a clef, not of a line or a speck.
    const auto inkRow = [&](int i) {
        return ClefCountInRange(p, i, H, 2, W - 3) && ClefCountInRange(p, i - 1, H, 2, W - 3) &&
               ClefCountInRange(p, i + 1, H, 2, W - 3);
    };
    int first = 0;
    for (int i = 0; i < H / 2; ++i) {
        if (!inkRow(i))
            continue;
        first = i;
        if (i + 2 < H && p[i + 2] == 0) {
            int j = i + 3;
            while (j < H && p[j] == 0)
                ++j;
            first = 8 * j > 3 * H ? 0 : j;
        }
        break;
    }
    int last = H - 1;
    for (int i = nMode == 1 ? H - H / 8 - 2 : H - H / 4 - 2; i >= H / 2; --i) {
        if (inkRow(i)) {
            last = i;
            break;
        }
    }
    while (last > H / 2 && last + 1 < H && p[last + 1] == 0)
        --last;
    const int inkH = last - first;
    if (4 * inkH < H || 4 * W < H || W > 2 * H)
        return 0.0;

    // Staff-line rows take at most the count of the gap row below them.
    for (int i = 0; i < H; ++i) {
        q[i] = p[i];
        bool bInGap = false;
        int ref = -1;
        for (int k = 0; k < 4; ++k) {
            if (i >= gapTop[k] && i < gapBottom[k])
                bInGap = true;
            if (ref < 0 && gapTop[k] > i && gapTop[k] < gapBottom[k])
                ref = gapTop[k];
        }
        if (bInGap)
            continue;
        if (ref < 0) {
            for (int k = 3; k >= 0 && ref < 0; --k)
                if (gapTop[k] < gapBottom[k])
                    ref = gapBottom[k] - 1;
        }
        if (ref >= 0)
            q[i] = std::min(q[i], p[ref]);
    }

    const int mid = first + inkH / 2;
    const int quarter = (inkH + 2) / 4;
    ClefRatio(rules, 0, first, H);
    ClefRatio(rules, 1, inkH, H);
    ClefRatio(rules, 2, inkH, W);
    ClefRatio(rules, 3, ClefMean(q, first, mid), ClefMean(q, mid, last + 1));
    ClefRatio(rules, 4, ClefMean(q, first, first + quarter), W);
    ClefRatio(rules, 5, ClefMean(q, last + 1 - quarter, last + 1), W);
    ClefRatio(rules, 6, ClefMean(q, mid - quarter, mid), ClefMean(q, mid, mid + quarter));

    // Rule 7: the outline of the lower half, walked upwards.
    {
        TShortRect inkBox = box;
        inkBox.top = static_cast<int16_t>(box.top + first);
        inkBox.bottom = static_cast<int16_t>(box.top + last + 1);
        runs.GetRowProfile(inkBox, nMin, nMax, nMean, q, runs.m_pRowData);
        int nPositive = 0;
        int nNegative = 0;
        int nSplit = 0;
        int nRows = 0;
        int prevLeft = 0;
        int prevRight = 0;
        const int probeX = box.right - (W + 4) / 8 - 1;
        for (int i = last - 4; i >= mid + 2; --i) {
            if (6 * q[i - first] >= 5 * W + 3)
                continue;
            const int y = box.top + i;
            int start = 0;
            int end = 0;
            int x = box.left;
            int leftEdge = runs.GetRowRunAt(x, end, y) == RUN_BLACK ? box.left : end;
            x = probeX;
            int rightEdge = 0;
            if (runs.GetRowRunAt(x, end, y) == RUN_BLACK) {
                rightEdge = end;
            } else {
                int before = x - 1;
                runs.GetRowRunAt(before, end, y);
                rightEdge = end;
            }
            ++nRows;
            if (nRows >= 5) {
                if (leftEdge > prevLeft)
                    ++nPositive;
                else if (leftEdge < prevLeft)
                    ++nNegative;
                if (rightEdge > prevRight)
                    ++nPositive;
                else if (rightEdge < prevRight)
                    ++nNegative;
            }
            prevLeft = leftEdge;
            prevRight = rightEdge;
            const int middle = std::max((leftEdge + rightEdge) / 2 - 2, leftEdge + 1);
            start = middle;
            const bool bBlack = runs.GetRowRunAt(start, end, y) == RUN_BLACK;
            const bool bInside = leftEdge >= box.left && rightEdge <= box.right;
            if (bBlack && end >= rightEdge) {
                if (2 * (rightEdge - leftEdge) >= W)
                    ++nSplit;
            } else if (bInside) {
                ++nSplit;
            }
        }
        if (nRows > 5)
            rules[7][trapezoidValue] =
                std::min(1.0, static_cast<double>(nPositive - 2 * nSplit - nNegative) / (nRows - 5));
        else
            SetClefInvalid(rules, 7);
    }

    // Rule 8: the two dots right of the body, in the staff's spaces.
    int dotsLeft = box.right;
    int dotsRight = box.right;
    {
        const int qh = (H + 2) / 4;
        CLocStaveData* pData = m_locMgrs.GetOrCreateStaveData(std::max(pStaffTable->currentIndex(), 0));
        int16_t* pBuffer5 = pData->params.GetWorkBuffer(5);
        int16_t* pBuffer4 = pData->params.GetWorkBuffer(4);
        int nDots = 0;
        int nIrregular = 0;
        bool bPreviousHeld = false;
        int firstDotY = -1;
        for (int k = 0; k < 4 && nDots < 2; ++k) {
            const int rowTop = box.top + k * qh + 3;
            const int rowBottom = box.top + k * qh + qh - 3;
            if (rowBottom <= rowTop || rowBottom <= box.top + first || rowTop > box.top + last)
                continue;
            CRect dot;
            bool bFound = false;
            const int ranges[3][2] = {{box.right - 2, box.right - 2 + qh / 2},
                                      {box.right + 1, box.right + 1 + qh / 2},
                                      {box.right - 2, box.right - 2 + qh}};
            for (int r = 0; r < 3 && !bFound; ++r) {
                const CRect area(ranges[r][0], rowTop, ranges[r][1], rowBottom);
                if (m_locMgrs.FindSmallDot(area, pBuffer5, pBuffer4, 2, std::max(qh / 2, 3), dot) == 0)
                    continue;
                bFound = r < 2 || dot.right <= box.right + 1 + qh + qh / 16;
            }
            if (bFound) {
                ++nDots;
                dotsLeft = std::min<int>(dotsLeft, dot.left);
                dotsRight = std::max<int>(dotsRight, dot.right);
                if (nDots == 1) {
                    firstDotY = (dot.top + dot.bottom) / 2;
                } else {
                    if (!bPreviousHeld)
                        ++nIrregular;
                    if (3 * (firstDotY - box.top - first) > inkH)
                        ++nIrregular;
                }
            }
            bPreviousHeld = bFound;
        }
        if (nDots > 0) {
            rules[8][trapezoidValue] = std::min(2.0, nDots - 0.55 * nIrregular);
        } else {
            // No dot found: dark row runs in the band at the right edge
            // stand for them.
            TShortRect band = box;
            band.left = static_cast<int16_t>(box.right - (W + 2) / 4);
            band.right = static_cast<int16_t>(box.right - 2);
            band.top = static_cast<int16_t>(box.top + first);
            band.bottom = static_cast<int16_t>(box.top + last + 1);
            int16_t* b = q;
            int bandMean = 0;
            runs.GetRowProfile(band, nMin, nMax, bandMean, b, runs.m_pRowData);
            const int nBandRows = band.bottom - band.top;
            for (int i = 0; i < nBandRows; ++i) {
                const int y = band.top + i - box.top;
                bool bLine = true;
                for (int k = 0; k < 4; ++k)
                    if (y >= gapTop[k] && y < gapBottom[k])
                        bLine = false;
                if (bLine)
                    b[i] = 0;
            }
            const int bandWidth = band.right - band.left;
            const int threshold = std::max(bandMean, (bandWidth + 1) / 2);
            int nWindows = 0;
            for (int w0 = 0; qh > 0 && w0 < nBandRows; w0 += qh) {
                bool bHeld = false;
                int run = 0;
                for (int i = w0; i <= std::min(w0 + qh, nBandRows); ++i) {
                    if (i < std::min(w0 + qh, nBandRows) && b[i] > threshold) {
                        ++run;
                        continue;
                    }
                    if (run >= 3 && 6 * run <= W)
                        bHeld = true;
                    run = 0;
                }
                nWindows += bHeld ? 1 : 0;
            }
            rules[8][trapezoidValue] = nWindows <= 2 ? 0.5 * nWindows : nWindows == 3 ? 0.5 : 0.0;
        }
    }

    // Rule 9: the ink right of the middle drifts out in the upper quarter
    // and back in below it.
    {
        const int m = (box.left + dotsLeft) / 2;
        int nPositive = 0;
        int nNegative = 0;
        int nBlank = 0;
        bool bPrevious = false;
        int prevOffset = 0;
        for (int i = first; i <= last; ++i) {
            const int y = box.top + i;
            const bool bUpper = i < first + quarter;
            int x = bUpper ? m + 3 : m - 3;
            long long weighted = 0;
            int length = 0;
            while (x < dotsLeft) {
                int start = x;
                int end = 0;
                const bool bBlack = runs.GetRowRunAt(start, end, y) == RUN_BLACK;
                if (end <= x)
                    break;
                const int to = std::min(end, dotsLeft);
                if (bBlack) {
                    weighted += static_cast<long long>((x + to) / 2 - m) * (to - x);
                    length += to - x;
                }
                x = to;
            }
            if (length == 0) {
                ++nBlank;
                bPrevious = false;
                continue;
            }
            const int offset = static_cast<int>((weighted + length / 2) / length);
            if (bPrevious && offset != prevOffset) {
                const bool bGrowing = offset > prevOffset;
                if (bGrowing == bUpper)
                    ++nPositive;
                else
                    ++nNegative;
            }
            bPrevious = true;
            prevOffset = offset;
        }
        ClefRatio(rules, 9, nPositive - nNegative - 1.5 * nBlank, inkH + 1);
    }

    // Rule 10: the stroke inside the curl. Its start is the first row of the
    // upper half whose runs from the left show ink, the curl's white hole
    // and ink again (within five runs); the stroke is the ink after the hole.
    {
        int nPositive = 0;
        int nNegative = 0;
        const int nFollow = (inkH + 3) / 5;
        int startRow = -1;
        int strokeStart = 0;
        int strokeEnd = 0;
        for (int i = first; i < mid && startRow < 0; ++i) {
            const int y = box.top + i;
            int x = box.left;
            int nBlackRuns = 0;
            bool bHole = false;
            for (int r = 0; r < 5 && x < box.right; ++r) {
                int start = x;
                int end = 0;
                const bool bBlack = runs.GetRowRunAt(start, end, y) == RUN_BLACK;
                if (end <= x)
                    break;
                if (bBlack) {
                    ++nBlackRuns;
                    if (bHole && end <= box.right) {
                        startRow = i;
                        strokeStart = start;
                        strokeEnd = end;
                        break;
                    }
                } else if (nBlackRuns > 0) {
                    bHole = true;
                }
                x = end;
            }
        }
        if (startRow >= 0) {
            for (int i = startRow + 1; i <= std::min(startRow + nFollow, last); ++i) {
                int start = 0;
                int end = 0;
                if (!ClefRowRun(runs, (strokeStart + strokeEnd) / 2, box.top + i, start, end))
                    break;
                if (end > strokeEnd)
                    ++nPositive;
                else if (end < strokeEnd)
                    ++nNegative;
                strokeStart = start;
                strokeEnd = end;
            }
        }
        if (inkH <= 3 || 20 * nPositive < inkH || nFollow == 0)
            SetClefInvalid(rules, 10);
        else
            rules[10][trapezoidValue] = static_cast<double>(nPositive - nNegative) / nFollow;
    }

    box.bottom = static_cast<int16_t>(box.top + last + 1);
    box.top = static_cast<int16_t>(box.top + first);
    box.right = static_cast<int16_t>(dotsRight);
    return TrapezoidScore(rules, 12);
}

double CPageRecognizer::ScoreTrebleClefShape(TShortRect& box, int16_t* pScratch, int nMode)
{
    TClefRules rules[10];
    if (nMode == 1)
        SetClefRule(rules, 0, -0.4, -0.4, -0.2, 0.05, 1);
    else
        SetClefRule(rules, 0, -0.5, -0.25, 0.05, 0.25, 1);
    SetClefRule(rules, 1, 0.85, 1, 1.5, 1.75, 1);
    SetClefRule(rules, 2, 1.7, 2.1, 3, 3.66, 1);
    SetClefRule(rules, 3, -0.25, -0.125, 0.1, 0.24, 1);
    SetClefRule(rules, 4, 0.01, 0.165, 0.27, 0.52, 1);
    SetClefRule(rules, 5, 0.22, 0.5, 0.8, 0.95, 1);
    SetClefRule(rules, 6, 0, 0.1, 0.33, 0.5, 1.25);
    SetClefRule(rules, 7, 0.05, 0.25, 0.8, 1.1, 1.5);
    SetClefRule(rules, 8, 0.1, 0.75, 8, 8, 1.5);
    SetClefResultRule(rules, 9);
    if (!IsFiveLineStaff(pStaffTable))
        return 0.0;
    const int W = box.right - box.left;
    const int H = box.bottom - box.top;
    if (W <= 1 || H <= 0 || 4 * W < H || W > 2 * H)
        return 0.0;

    // The profiles of the two halves over the box extended by H / 4 above
    // and below; staff-line rows (and the row before each) are masked.
    TShortRect ext = box;
    ext.top = static_cast<int16_t>(std::max(0, box.top - H / 4));
    ext.bottom = static_cast<int16_t>(std::min<int>(bitmap.height, box.bottom + H / 4));
    const int n = ext.bottom - ext.top;
    const int half = box.left + W / 2;
    int16_t* L = pScratch;
    int16_t* R = pScratch + n;
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    TShortRect leftHalf = ext;
    leftHalf.right = static_cast<int16_t>(half);
    TShortRect rightHalf = ext;
    rightHalf.left = static_cast<int16_t>(half);
    std::fill(L, L + n, 0);
    std::fill(R, R + n, 0);
    runs.GetRowProfile(leftHalf, nMin, nMax, nMean, L, runs.m_pRowData);
    runs.GetRowProfile(rightHalf, nMin, nMax, nMean, R, runs.m_pRowData);
    for (int i = n - 1; i >= 0; --i) {
        if (6 * (L[i] + R[i]) >= 5 * W + 3) {
            L[i] = R[i] = -1;
            if (i > 0 && L[i - 1] >= 0)
                L[i - 1] = R[i - 1] = -1;
        }
    }
    const auto masked = [&](int i) { return L[i] < 0; };
    const auto empty = [&](int i) { return !masked(i) && L[i] + R[i] == 0; };
    const int boxTop = box.top - ext.top;
    const int boxBottom = box.bottom - ext.top;
    const int maskLimit = (H + 3) / 6;
    // From the middle outwards until an empty row, or a long masked run
    // outside the box.
    const auto walk = [&](int from, int step) {
        int i = from;
        int nMasked = 0;
        int lastInk = from;
        for (; i >= 0 && i < n; i += step) {
            if (empty(i))
                break;
            if (masked(i)) {
                if ((i < boxTop || i >= boxBottom) && ++nMasked > maskLimit)
                    break;
                continue;
            }
            nMasked = 0;
            lastInk = i;
        }
        return lastInk;
    };
    const int middle = (boxTop + boxBottom) / 2;
    const int first = walk(middle, -1);
    const int last = walk(middle, 1);
    const int inkH = last - first;
    if (4 * inkH < H)
        return 0.0;
    // The ink's left and right edges from the column profiles of its two halves.
    int inkLeft = box.right;
    int inkRight = box.left;
    int16_t* C = pScratch + 2 * n;
    const int inkMid = first + inkH / 2;
    for (const auto& [a, b] : {std::pair<int, int>{first, inkMid}, std::pair<int, int>{inkMid, last + 1}}) {
        TShortRect part = box;
        part.top = static_cast<int16_t>(ext.top + a);
        part.bottom = static_cast<int16_t>(ext.top + b);
        if (part.bottom <= part.top)
            continue;
        std::fill(C, C + W, 0);
        runs.GetColumnProfile(part, nMin, nMax, nMean, C, runs.m_pColumnData);
        for (int x = 0; x < W; ++x) {
            if (C[x] > 0) {
                inkLeft = std::min(inkLeft, box.left + x);
                inkRight = std::max(inkRight, box.left + x + 1);
            }
        }
    }
    const int D = inkRight - inkLeft;
    if (D <= 0)
        return 0.0;

    ClefRatio(rules, 0, first - boxTop, H);
    ClefRatio(rules, 1, inkH, H);
    ClefRatio(rules, 2, inkH, D);

    // Four bands of H / 4 rows from the box's top.
    int Lk[4] = {};
    int Rk[4] = {};
    for (int k = 0; k < 4; ++k) {
        int sumL = 0;
        int sumR = 0;
        int rows = 0;
        for (int i = boxTop + k * (H / 4); i < boxTop + (k + 1) * (H / 4); ++i) {
            if (i < first || i > last || masked(i))
                continue;
            sumL += L[i];
            sumR += R[i];
            ++rows;
        }
        Lk[k] = rows > 0 ? (sumL + rows / 2) / rows : 0;
        Rk[k] = rows > 0 ? (sumR + rows / 2) / rows : 0;
    }
    ClefRatio(rules, 3, (Lk[0] + Lk[1] + Lk[2] + Lk[3] + 2) / 4 - (Rk[0] + Rk[1] + Rk[2] + Rk[3] + 2) / 4, D);
    ClefRatio(rules, 4, Lk[0] + Rk[0], D);
    ClefRatio(rules, 5, Lk[2] + Rk[2], D);

    // Rule 6: the upper loop's hole, followed down at its centre.
    {
        int centre = -1;
        int row = -1;
        for (int i = first; i <= last && row < 0; ++i) {
            if (masked(i))
                continue;
            const int y = ext.top + i;
            int x = inkLeft;
            for (int r = 0; r < 6 && x < inkRight; ++r) {
                int start = x;
                int end = 0;
                const bool bBlack = runs.GetRowRunAt(start, end, y) == RUN_BLACK;
                if (end <= x)
                    break;
                if ((r == 2 || r == 3) && !bBlack && end <= inkRight && 3 * (end - start) <= D + 2) {
                    row = i;
                    centre = (start + end) / 2;
                    break;
                }
                x = end;
            }
        }
        if (row < 0 || 4 * (row - first) > inkH || 2 * centre <= inkLeft + inkRight) {
            SetClefInvalid(rules, 6);
        } else {
            int nHole = 0;
            int nMisses = 0;
            for (int i = row; i <= last && nMisses < 3; ++i) {
                const int y = ext.top + i;
                int start = centre;
                int end = 0;
                const bool bBlack = runs.GetRowRunAt(start, end, y) == RUN_BLACK;
                if (!bBlack && start > inkLeft && end < inkRight) {
                    ++nHole;
                    centre = (start + end) / 2;
                } else if (bBlack && i > 0 && masked(i - 1)) {
                    continue;
                } else {
                    ++nMisses;
                }
            }
            ClefRatio(rules, 6, nHole - (nMisses - 3), inkH);
        }
    }

    // Rule 7: the central stroke, which runs down to the left. It is taken
    // up at the rightmost ink of its first row.
    int strokeBottom = first + 2 * inkH / 3;
    {
        const int from = std::max(first + (inkH + 3) / 6 + 1, boxTop + H / 8 - 1);
        int x = -1;
        {
            const int y = ext.top + from;
            int probe = inkRight - 1;
            while (probe >= inkLeft) {
                int start = probe;
                int end = 0;
                if (runs.GetRowRunAt(start, end, y) == RUN_BLACK && end > start) {
                    x = (start + std::min(end, inkRight)) / 2;
                    break;
                }
                probe = start - 1;
            }
        }
        int c = 0;
        int j = 0;
        bool bBonus = false;
        for (int i = from + 1; x >= 0 && i <= strokeBottom; ++i) {
            // A staff line's row shows the line, not the stroke.
            if (masked(i))
                continue;
            int start = x;
            int end = 0;
            if (runs.GetRowRunAt(start, end, ext.top + i) != RUN_BLACK || end <= start) {
                // The stroke slants left faster than its width: the ink
                // ending just left of the probe is still the stroke.
                int before = start - 1;
                if (start <= inkLeft || runs.GetRowRunAt(before, end, ext.top + i) != RUN_BLACK ||
                    x - end > 2 || end <= before)
                    continue;
                start = before;
            }
            const int centreNow = (start + end) / 2;
            // A run this wide is more than the stroke: it counts against
            // and leaves the stroke where it was.
            if (end - start > (D + 1) / 2 + 2) {
                ++j;
                continue;
            }
            if (centreNow < x)
                ++c;
            else if (centreNow > x)
                ++j;
            x = centreNow;
            if (!bBonus && c >= std::max(7, D / 7)) {
                c += (D + 10) / 20;
                bBonus = true;
            }
        }
        if (x < 0)
            SetClefInvalid(rules, 7);
        else
            ClefRatio(rules, 7, c - j, D);
    }

    // Rule 8: the lower loop's ends bulge out and close in again.
    if (D <= 4) {
        SetClefInvalid(rules, 8);
    } else {
        int nFor = 0;
        int nAgainst = 0;
        bool bLeftClosing = false;
        bool bRightClosing = false;
        int prevLeft = -1;
        int prevRight = -1;
        for (int i = strokeBottom; i <= last; ++i) {
            if (masked(i))
                continue;
            const int y = ext.top + i;
            int left = -1;
            int right = -1;
            int x = inkLeft;
            while (x < inkRight) {
                int start = x;
                int end = 0;
                const bool bBlack = runs.GetRowRunAt(start, end, y) == RUN_BLACK;
                if (end <= x)
                    break;
                if (bBlack) {
                    if (left < 0)
                        left = start;
                    right = std::min(end, inkRight);
                }
                x = end;
            }
            if (left < 0)
                continue;
            if (prevLeft >= 0) {
                // Outward first (left moving left), then inward.
                if (left < prevLeft)
                    (bLeftClosing ? nAgainst : nFor) += 1;
                else if (left > prevLeft) {
                    bLeftClosing = true;
                    ++nFor;
                }
                if (right > prevRight)
                    (bRightClosing ? nAgainst : nFor) += 1;
                else if (right < prevRight) {
                    bRightClosing = true;
                    ++nFor;
                }
            }
            prevLeft = left;
            prevRight = right;
        }
        ClefRatio(rules, 8, nFor - nAgainst, D / 2);
    }

    box.top = static_cast<int16_t>(ext.top + first);
    box.bottom = static_cast<int16_t>(ext.top + last + 1);
    return TrapezoidScore(rules, 10);
}

double CPageRecognizer::ScoreCClefShape(TShortRect& box, int16_t* pScratch)
{
    TClefRules rules[11];
    SetClefRule(rules, 0, -0.625, -0.375, 0.375, 0.625, 1);
    SetClefRule(rules, 1, 0.6, 0.75, 1.2, 1.4, 1);
    SetClefRule(rules, 2, 1, 1.5, 2, 2.5, 1);
    SetClefRule(rules, 3, 0.8, 0.93, 1, 1, 1.5);
    SetClefRule(rules, 4, 0.2, 0.4, 0.8, 1, 1.5);
    SetClefRule(rules, 5, 0, 0.2, 1, 1, 1.25);
    SetClefRule(rules, 6, 0, 0.3, 1, 1, 1.25);
    SetClefRule(rules, 7, 0, 0.2, 1, 1, 1.25);
    SetClefRule(rules, 8, 0, 0.3, 1, 1, 1.25);
    SetClefRule(rules, 9, 0.25, 0.45, 0.7, 0.9, 1);
    SetClefResultRule(rules, 10);
    if (!IsFiveLineStaff(pStaffTable))
        return 0.0;
    const int W = box.right - box.left;
    const int H = box.bottom - box.top;
    if (W <= 0 || H <= 0)
        return 0.0;
    int16_t* p = pScratch;
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    // A C clef on the top or the bottom line reaches out of the staff (rule
    // 0 takes ink starting above the box): its ink is followed up to half
    // the box's height beyond it.
    TShortRect ext = box;
    ext.top = static_cast<int16_t>(std::max(0, box.top - H / 2));
    ext.bottom = static_cast<int16_t>(std::min<int>(bitmap.height, box.bottom + H / 2));
    const int n = ext.bottom - ext.top;
    runs.GetRowProfile(ext, nMin, nMax, nMean, p, runs.m_pRowData);
    // Staff-line rows are masked; the ink runs out from the middle to the
    // first empty row on each side.
    const auto lineRow = [&](int i) { return 8 * p[i] >= 7 * W + 4 + 8; };
    const int offset = box.top - ext.top;
    const int middle = offset + H / 2;
    int first = middle;
    while (first > 0 && (p[first - 1] > 0 || lineRow(first - 1)))
        --first;
    int last = middle;
    while (last + 1 < n && (p[last + 1] > 0 || lineRow(last + 1)))
        ++last;
    // Box-relative from here on; first may lie above the box.
    first -= offset;
    last -= offset;
    // The C clef's ink height counts its rows, so that a bar through all of
    // them measures 1 against it.
    const int inkH = last - first + 1;
    if (inkH < 0.575 * H)
        return 0.0;
    ClefRatio(rules, 0, first, H);
    ClefRatio(rules, 1, inkH, H);
    const double r2 = ClefRatio(rules, 2, inkH, W);
    if (r2 >= 2.75 && 2 * W <= H)
        return 0.0;

    // Rules 3 and 4: the columns of the first third through the middle row.
    const int sixth = (W + 3) / 6;
    const int midY = box.top + H / 2;
    int longest = 0;
    int barStart = -1;
    int barWidest = 0;
    int barEnd = box.left;
    int runStart = -1;
    for (int k = 0; k <= W / 3; ++k) {
        const int x = box.left + k;
        int start = midY;
        int end = 0;
        int length = 0;
        if (k < W && runs.GetColumnRunAt(x, start, end) == RUN_BLACK)
            length = std::max(0, std::min(end, box.top + last + 1) - std::max(start, box.top + first));
        if (k < sixth)
            longest = std::max(longest, length);
        const bool bBar = k < W / 3 && length > (3 * inkH + 2) / 4;
        if (bBar && runStart < 0 && k < sixth)
            runStart = k;
        if (!bBar && runStart >= 0) {
            if (k - runStart > barWidest) {
                barWidest = k - runStart;
                barStart = runStart;
                barEnd = box.left + k;
            }
            runStart = -1;
        }
    }
    if (H <= 1)
        SetClefInvalid(rules, 3);
    else
        ClefRatio(rules, 3, longest, inkH);
    const int smaller = std::min(inkH, H);
    if (smaller < 4 || barStart < 0)
        SetClefInvalid(rules, 4);
    else
        ClefRatio(rules, 4, barWidest - 1, smaller / 4.0);

    // Rules 5 to 8: the hole inside each curve of the C's right part, its
    // edges followed up and down from the row where the probe first finds
    // it: the right edge closes in towards both ends of the curve, the left
    // edge (mostly the bar) stands or closes in. A probe meeting ink counts
    // against both, and ends that direction.
    const int probeX = (barEnd + box.right) / 2;
    const int halves[2][2] = {{first, first + inkH / 2}, {first + inkH / 2, last + 1}};
    for (int h = 0; h < 2; ++h) {
        const int from = halves[h][0];
        const int to = halves[h][1];
        const int halfH = to - from;
        const int halfMid = (from + to) / 2;
        // The probe also tries an eighth of the width either side, where the
        // curve's stroke covers the middle.
        int holeRow = -1;
        int holeX = probeX;
        for (const int x : {probeX, probeX - W / 8, probeX + W / 8}) {
            for (int d = 0; d < halfH && holeRow < 0; ++d) {
                for (const int i : {halfMid - d, halfMid + d}) {
                    if (i < from || i >= to)
                        continue;
                    int start = x;
                    int end = 0;
                    if (runs.GetRowRunAt(start, end, box.top + i) != RUN_BLACK && start > box.left &&
                        end < box.right) {
                        holeRow = i;
                        holeX = x;
                        break;
                    }
                }
            }
            if (holeRow >= 0)
                break;
        }
        const int ruleLeft = 5 + 2 * h;
        const int ruleRight = ruleLeft + 1;
        if (holeRow < 0 || halfH < 2) {
            SetClefInvalid(rules, ruleLeft);
            SetClefInvalid(rules, ruleRight);
            continue;
        }
        int forLeft = 0;
        int againstLeft = 0;
        int forRight = 0;
        int againstRight = 0;
        int nRows = 0;
        for (const int step : {-1, 1}) {
            int start = holeX;
            int end = 0;
            runs.GetRowRunAt(start, end, box.top + holeRow);
            int prevLeft = start;
            int prevRight = end;
            int x = (start + end) / 2;
            for (int i = holeRow + step; i >= from && i < to; i += step) {
                start = x;
                if (runs.GetRowRunAt(start, end, box.top + i) == RUN_BLACK) {
                    ++againstLeft;
                    ++againstRight;
                    break;
                }
                ++nRows;
                // The hole's left edge is the bar for most rows: standing
                // still counts with the edge closing in.
                if (start >= prevLeft)
                    ++forLeft;
                else
                    ++againstLeft;
                if (end < prevRight)
                    ++forRight;
                else if (end > prevRight)
                    ++againstRight;
                prevLeft = start;
                prevRight = end;
                x = (start + end) / 2;
            }
        }
        if (forLeft > againstLeft && forRight > againstRight) {
            forLeft += (nRows + 3) / 6;
            forRight += (nRows + 3) / 6;
        }
        ClefRatio(rules, ruleLeft, forLeft - againstLeft, halfH / 2);
        ClefRatio(rules, ruleRight, forRight - againstRight, halfH / 2);
        // A hole followed over more rows than half the half's height has
        // closed in all the way: a full member, not one past the rule.
        for (const int r : {ruleLeft, ruleRight})
            rules[r][trapezoidValue] = std::min(rules[r][trapezoidValue], 1.0);
    }

    // Rule 9: the ink of the middle third of the columns.
    {
        TShortRect third = box;
        third.left = static_cast<int16_t>(box.left + W / 3);
        third.right = static_cast<int16_t>(box.right - W / 3);
        third.top = static_cast<int16_t>(box.top + first);
        third.bottom = static_cast<int16_t>(box.top + last + 1);
        int mean = 0;
        if (third.right > third.left && third.bottom > third.top)
            runs.GetRowProfile(third, nMin, nMax, mean, p, runs.m_pRowData);
        ClefRatio(rules, 9, mean, third.right - third.left);
    }

    box.bottom = static_cast<int16_t>(box.top + last + 1);
    box.top = static_cast<int16_t>(box.top + first);
    return TrapezoidScore(rules, 11);
}

} // namespace tv
