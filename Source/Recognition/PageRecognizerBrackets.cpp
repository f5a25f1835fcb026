// Brackets and braces at the left of the systems: the dark segments left of
// every staff and left of the gap between two joined staves, their shapes
// tested, and the staves joined by a bracket or a brace marked.

#include "Recognition/PageRecognizer.h"

#include "Recognition/ProfileHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tv {

namespace {

// The limits of the curved-shape test.
struct TBraceShapeLimits {
    float lowestSlope;
    float highestLinear;
    float highestConstant;
};

constexpr TBraceShapeLimits BRACE_LIMITS_AT_GAP{-0.5f, -0.12f, 40.0f};
constexpr TBraceShapeLimits BRACE_LIMITS_AT_STAFF{-0.55f, -0.2f, 30.0f};

bool HasBraceShape(const CRunLengthImage& runs, const TShortRect& rect, const int16_t* pHeights,
                   const TBraceShapeLimits& limits)
{
    const int h = rect.bottom - rect.top;
    float slope = 0;
    float intercept = 0;
    float lineError = 0;
    const int nLine = runs.FitLine(pHeights, h, slope, intercept, lineError);
    if (nLine > h / 4 && slope > limits.lowestSlope && slope < -0.1f) {
        const float d = std::abs(intercept - pHeights[1]);
        if ((d < 4 && lineError < 4) || d + lineError < 8)
            return true;
    }
    float a = 0;
    float b = 0;
    float c = 0;
    float parabolaError = 0;
    const int nParabola = runs.FitParabola(pHeights, h, a, b, c, parabolaError);
    // Without a line fit any parabola fit is the better one.
    if (nParabola <= h / 4 || (nLine > 0 && parabolaError >= lineError))
        return false;
    return a > 0 && a < 0.05f && b > -1.2f && b < limits.highestLinear && c > 10 && c < limits.highestConstant;
}

// The segments of an area and its curved shape (bAtStaff: the area left of
// a staff whose left x is Lx; else the area left of a gap, where a curved
// segment leaves the list).
bool FindBraceInArea(const CPageRecognizer& recognizer, int16_t* pList, int16_t* pProfile, int16_t* pHeights,
                     const TShortRect& area, bool bAtStaff, int Lx)
{
    const int u = recognizer.GetUnit();
    const int h = area.bottom - area.top;
    auto isBrace = [&]() {
        return bAtStaff ? recognizer.IsBraceShapeAtStaff(area, pHeights) : recognizer.IsBraceShape(area, pHeights);
    };
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    recognizer.GetRuns().GetColumnProfile(area, nMin, nMax, nMean, pProfile, recognizer.GetRuns().m_pColumnData);
    pList[0] = BRACKET_SEGMENT_VALUES;
    recognizer.FindDarkSegments(pList, pProfile, area, area.right - 1, h - ((h + 4) >> 3));
    if (pList[0] < BRACKET_SEGMENT_VALUES && pList[pList[0] + 1] == area.left)
        pList[0] = static_cast<int16_t>(pList[0] + 2);
    bool bBrace = false;
    for (int i = pList[0]; i + 1 < BRACKET_SEGMENT_VALUES; i += 2) {
        BuildCumulativeHistogram(area, pList[i], pList[i + 1] + 1, pProfile, pHeights);
        if (isBrace()) {
            bBrace = true;
            if (!bAtStaff) {
                pList[i] = pList[i + 1] = 0;
                pList[0] = static_cast<int16_t>(i + 2);
            }
            break;
        }
    }
    // A second, lower search left of the first segments: the brace or
    // bracket beside the system's opening line.
    const int first = pList[0];
    if (bBrace || pList[1] != 0 || first <= 2 ||
        (first < BRACKET_SEGMENT_VALUES && pList[first] <= area.left + 3))
        return bBrace;
    const int start = first == BRACKET_SEGMENT_VALUES ? area.right - 1 : pList[first];
    recognizer.FindDarkSegments(pList, pProfile, area, start, (h + 2) >> 2);
    int N = pList[0];
    if (N < first && pList[N + 1] <= area.left)
        N += 2;
    int I = first;
    if (bAtStaff && first == BRACKET_SEGMENT_VALUES) {
        pList[1] = static_cast<int16_t>(N);
        // The first new pair is the opening line when it lies at the staff's start.
        if (N <= 7 && pList[8] >= Lx - 2 * u)
            I = 8;
    } else if (N < first) {
        pList[1] = static_cast<int16_t>(N);
    }
    pList[0] = static_cast<int16_t>(I);
    const int spanLeft = pList[1] == 0 ? pList[I] : pList[I - 2];
    const int spanRight = I >= 1 && I <= 9 && pList[I] < area.right ? pList[I] : area.right;
    const int width = area.right - area.left;
    for (int c = 0; c < width; ++c)
        if (area.left + c < spanLeft || area.left + c >= spanRight)
            pProfile[c] = 0;
    BuildCumulativeHistogram(area, area.left, area.right, pProfile, pHeights);
    return isBrace();
}

// Whether an area fits the pass's profile arrays.
bool IsBracketArea(const TShortRect& area)
{
    return area.left < area.right && area.top < area.bottom && area.right - area.left < STAFF_PASS_PROFILE_LENGTH &&
           area.bottom - area.top < STAFF_PASS_PROFILE_LENGTH;
}

} // namespace

bool CPageRecognizer::IsBraceShape(const TShortRect& rect, const int16_t* pHeights) const
{
    return HasBraceShape(runs, rect, pHeights, BRACE_LIMITS_AT_GAP);
}

bool CPageRecognizer::IsBraceShapeAtStaff(const TShortRect& rect, const int16_t* pHeights) const
{
    return HasBraceShape(runs, rect, pHeights, BRACE_LIMITS_AT_STAFF);
}

void CPageRecognizer::FindDarkSegments(int16_t* pList, const int16_t* pProfile, const TShortRect& rect, int nStart,
                                       int nThreshold) const
{
    const int left = rect.left;
    const int last = rect.right - 1;
    auto P = [&](int x) { return int(pProfile[x - left]); };
    int counter = pList[0];
    int x = std::min(nStart, last);
    while (x >= left && counter >= 3) {
        while (x >= left && P(x) < nThreshold)
            --x;
        if (x < left) {
            pList[counter - 1] = pList[counter - 2] = static_cast<int16_t>(left);
            counter -= 2;
            break;
        }
        // The right end, moved out to where the falling edge levels off.
        const int b = x;
        int rightEnd = b;
        for (int k = b + 2; k <= last; ++k) {
            const bool bLevels = 2 * P(k) >= P(k - 1) + P(k - 2) && (k == last || 2 * P(k + 1) >= P(k) + P(k - 1)) &&
                                 (k >= last - 1 || 2 * P(k + 2) >= P(k + 1) + P(k));
            if (bLevels) {
                if (k > b + 2)
                    rightEnd = P(k - 1) >= P(k - 2) ? k - 2 : k - 1;
                break;
            }
        }
        // The left end: the first column below the threshold, moved out the same way.
        while (x >= left && P(x) >= nThreshold)
            --x;
        const int below = x;
        int leftEnd = std::max(x, left);
        for (int l = leftEnd - 2; l >= left; --l) {
            const bool bLevels = 2 * P(l) >= P(l + 1) + P(l + 2) && (l == left || 2 * P(l - 1) >= P(l) + P(l + 1)) &&
                                 (l <= left + 1 || 2 * P(l - 2) >= P(l - 1) + P(l));
            if (bLevels) {
                if (l < leftEnd - 2)
                    leftEnd = P(l + 1) >= P(l + 2) ? l + 2 : l + 1;
                break;
            }
        }
        pList[counter - 1] = static_cast<int16_t>(rightEnd);
        pList[counter - 2] = static_cast<int16_t>(leftEnd);
        counter -= 2;
        x = below;
    }
    if ((counter & 1) != 0) {
        pList[counter - 1] = static_cast<int16_t>(left);
        --counter;
    }
    pList[0] = static_cast<int16_t>(counter);
}

int CPageRecognizer::FindBrackets()
{
    const int u = unit;
    const int count = std::clamp(pStaffTable->staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    TStaffPassWork& work = m_staffPass;
    std::memset(work.staffSegments, 0, sizeof(work.staffSegments));
    std::memset(work.gapSegments, 0, sizeof(work.gapSegments));
    std::fill(std::begin(work.staffBraces), std::end(work.staffBraces), false);
    std::fill(std::begin(work.gapBraces), std::end(work.gapBraces), false);
    auto heightOf = [](const TStaffRecord& staff) {
        return staff.knots[0].bottomLineY() - staff.knots[0].lineY(0);
    };
    for (int g = 0; g < count; ++g) {
        SelectBarlineStaff(g);
        TStaffRecord& staff = pStaffTable->records[g];
        std::fill_n(&staff.ints[3], 4, 0);
        std::fill(std::begin(work.profile), std::end(work.profile), int16_t{0});
        std::fill(std::begin(work.gapProfile), std::end(work.gapProfile), int16_t{0});
        std::fill(std::begin(work.heights), std::end(work.heights), int16_t{0});
        const TStaffKnot& knot = staff.knots[0];
        const int H = heightOf(staff);
        TShortRect area{};
        SetShortRect(area, std::max(knot.x() - H, 0), knot.lineY(0), std::min(knot.x() + u, int(bitmap.width)),
                     knot.bottomLineY());
        if (IsBracketArea(area))
            work.staffBraces[g] = FindBraceInArea(*this, work.staffSegments[g], work.profile, work.heights, area,
                                                  true, staff.leftX());
        if (g < 1 || (staff.leftEdgeFlags() & STAFF_JOINS_ABOVE) == 0)
            continue;
        const TStaffRecord& above = pStaffTable->records[g - 1];
        const int X = std::max(above.knots[0].x(), knot.x());
        const int Hm = std::max(heightOf(above), H);
        TShortRect gap{};
        SetShortRect(gap, std::max(X - Hm, 0), above.knots[0].bottomLineY() + u,
                     std::min(X + u, int(bitmap.width)), knot.lineY(0) - u);
        if (IsBracketArea(gap))
            work.gapBraces[g] =
                FindBraceInArea(*this, work.gapSegments[g], work.gapProfile, work.heights, gap, false, staff.leftX());
    }

    for (int i = 1; i < count; ++i) {
        TStaffRecord& staff = pStaffTable->records[i];
        TStaffRecord& above = pStaffTable->records[i - 1];
        // A bracket: a narrow dark segment left of the gap, or one close to
        // the left of the system's opening line.
        const int16_t* list = work.gapSegments[i];
        const int l = list[0];
        if ((staff.leftEdgeFlags() & STAFF_JOINS_ABOVE) != 0 && l >= 1 && l <= 8) {
            const int m = above.leftX();
            const int e = staff.leftX();
            const int Q = std::max((heightOf(above) + 2) >> 2, (heightOf(staff) + 2) >> 2);
            const int t = list[8];
            const int f = list[9];
            auto near = [u](int a, int b) { return std::abs(a - b) <= u; };
            bool bMark = false;
            if (near(t, m) || near(f, m) || near(t, e) || near(f, e)) {
                bMark = l <= 6 && t - list[7] <= Q && list[7] - list[6] >= 1 && list[7] - list[6] <= Q;
            } else {
                bMark = f < m && f < e && f - t >= 1 && f - t <= Q;
            }
            if (bMark) {
                above.bracketFlags() |= STAFF_JOINS_BELOW;
                staff.bracketFlags() |= STAFF_JOINS_ABOVE;
            }
        }
        // A brace: curved shapes left of both staves and of the gap between.
        if (work.staffBraces[i - 1] && work.staffBraces[i] && work.gapBraces[i]) {
            above.braceFlags() |= STAFF_JOINS_BELOW;
            staff.braceFlags() |= STAFF_JOINS_ABOVE;
        }
    }
    return 1;
}

} // namespace tv
