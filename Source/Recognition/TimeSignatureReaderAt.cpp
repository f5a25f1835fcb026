// Reading a time signature right of a clef or key signature by column and
// row profiles: cut time, common time or two numbers; and the tests the
// key scan asks before it takes a sign.

#include "Recognition/TimeSignatureReader.h"

#include "Recognition/PageRecognizer.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Result codes of the region tests.
constexpr int TIME_READ_CUT = 2;
// The symbol codes stay below 256, so they cannot be mistaken for two numbers, whose numerator
// sits above the low eight bits.
constexpr int TIME_READ_COMMON = 4;
// Means that the box is not a barline; the barline itself is reported as 0.
constexpr int TIME_READ_NO_BARLINE = 1028;

// A run of columns [start, end) of a profile and its peak.
struct TTimeSignProfileRun {
    // Start and end are indexes into the profile, not page columns; callers add the left edge of
    // the profiled box. Equal values mean an empty run.
    int start = 0;
    int end = 0;
    // Stays 0 where the code that builds the run does not track it.
    int peak = 0;
    int Width() const { return end - start; }
};

// From column from (an index of p), the columns whose count exceeds
// (bInclusive: reaches) the threshold, which rises to c - c / 4 for each
// count c whose c - c / 4 is larger. The threshold as risen into *pFinal.
TTimeSignProfileRun TimeSignHeavyRun(const int16_t* p, int n, int from, int threshold, bool bInclusive,
                                     int* pFinal = nullptr)
{
    TTimeSignProfileRun run{from, from, 0};
    int x = from;
    // The threshold only rises, so the run ends at a clear drop from its own peak. From threshold
    // 10, the counts 12, 20, 16, 14 raise it to 15 at the 20; 16 still passes and 14 ends the run,
    // giving width 3 and peak 20. From must not be negative; at n or beyond it gives an empty run.
    while (x < n && (bInclusive ? p[x] >= threshold : p[x] > threshold)) {
        threshold = std::max(threshold, p[x] - p[x] / 4);
        run.peak = std::max<int>(run.peak, p[x]);
        ++x;
    }
    run.end = x;
    if (pFinal != nullptr)
        *pFinal = threshold;
    return run;
}

// The first column from from on whose count exceeds the threshold (n when
// none).
int TimeSignSkipAtOrBelow(const int16_t* p, int n, int from, int threshold)
{
    // A start beyond n comes back unchanged, so callers must compare the result with n by < or >=,
    // not by equality.
    int x = std::max(from, 0);
    while (x < n && p[x] <= threshold)
        ++x;
    return x;
}

// Measures from the first to the last line of the staff's first knot, so one height serves the
// whole staff. A single line gives 0, which the two public readers refuse before they derive any
// sizes from it.
int TimeSignStaffHeight(const TStaffRecord& staff)
{
    const TStaffKnot& knot = staff.knots[0];
    return knot.lineY(std::clamp<int>(knot.lineCount(), 1, STAFF_KNOT_MAX_LINES) - 1) - knot.lineY(0);
}

} // namespace

// Tries cut time, then common time, then two numbers, each on a copy of the box, so the caller's
// box changes only on success. The two symbols share one start column t and first heavy run; the
// number search starts afresh from the box given.
int CTimeSignatureReader::ReadTimeSignatureAt(TShortRect& box, const TStaffRecord& staff)
{
    const int H = TimeSignStaffHeight(staff);
    const int U = m_nUnit;
    if (H <= 0)
        return 0;
    const TStaffKnot lines = LinesAt(box.left);
    const int y1 = lines.lineY(1);
    const int y3 = lines.lineY(3);

    // 1: the first strong column of the search region.
    const int regionLeft = box.right + 2 * U;
    // The search reaches two staff heights to the right but stays one unit clear of the page's
    // edge.
    const int regionRight = std::min(box.right + 2 * H, m_nPageWidth - U);
    if (regionRight <= regionLeft)
        return 0;
    const Profile region = Columns(regionLeft, y1, regionRight, y3, m_buffer);
    const int M = region.nMax;
    int t = regionRight;
    // The first column above three quarters of the maximum: with M 20 it needs at least 16. On a
    // blank region none passes, and t stays at the region's right end.
    for (int i = 0; i < region.n; ++i)
        if (region[i] > M - M / 4) {
            t = regionLeft + i;
            break;
        }

    // 2: the heavy run that starts there.
    const int left2 = std::max(regionLeft, t - H / 4);
    // The lines are looked up again near the sign, since they may lie at other rows there than at
    // the box.
    const TStaffKnot lines2 = LinesAt(left2);
    const int z0 = lines2.lineY(0);
    const int z1 = lines2.lineY(1);
    const int z2 = lines2.lineY(2);
    const int z3 = lines2.lineY(3);
    const int z4 = lines2.lineY(4);
    const TShortRect region2{static_cast<int16_t>(left2), static_cast<int16_t>(z1),
                             static_cast<int16_t>(t + H / 2 + 1), static_cast<int16_t>(z3)};
    const Profile p2 = Columns(region2.left, region2.top, region2.right, region2.bottom, m_buffer);
    int e1 = t;
    int B = 0;
    if (p2.n > 0 && t - left2 < p2.n) {
        const int start = t - left2;
        // B receives the threshold as the run has raised it, which ReadCommonTime uses to tell the
        // C's inside from its curve. An empty run leaves e1 at t, and ReadCommonTime then refuses
        // the shape.
        const TTimeSignProfileRun run =
            TimeSignHeavyRun(p2.p, p2.n, start, std::min(p2.nMax - p2.nMax / 4, p2[start] + 1), false, &B);
        e1 = left2 + run.end;
    }

    // 3: a stroke taller than the staff's middle part: cut time, or digits.
    TShortRect tall = region2;
    // Adds about half a staff space above and below: with H 40, five rows at each end of the 20
    // between the second and fourth lines.
    InflateRectInPage(m_recognizer, tall, 0, (H + 4) / 8);
    const Profile v = Columns(tall.left, tall.top, tall.right, tall.bottom, m_buffer);
    const int vHeight = tall.bottom - tall.top;
    bool bDigitsOnly = false;
    // With H 40 the region has 30 rows, and a column of 25 black pixels is enough to try cut time.
    if (v.n > 0 && v.nMax >= vHeight - H / 8) {
        TShortRect found = box;
        if (ReadCutTime(tall, t, e1, H, z0, z1, z3, z4, found) == TIME_READ_CUT) {
            box = found;
            return TIME_READ_CUT;
        }
        // A column that nearly fills the region, at least 28 of 30 rows with H 40, rules out a
        // plain C, so step 4 is skipped. Shorter ones may still be common time.
        bDigitsOnly = v.nMax >= vHeight - H / 16;
    }

    // 4: common time.
    if (!bDigitsOnly && p2.n > 0) {
        // The profile above has overwritten p2's counts in m_buffer. Only its n is still usable,
        // and ReadCommonTime takes the counts again.
        TShortRect found = box;
        if (ReadCommonTime(t, e1, B, H, z0, z1, z2, z3, z4, found) == TIME_READ_COMMON) {
            box = found;
            return TIME_READ_COMMON;
        }
    }

    // 5: two numbers.
    TShortRect digits = box;
    const int code = ReadTwoNumbers(box, digits, H, lines.lineY(0), y1, lines.lineY(2), y3, lines.lineY(4));
    if (code != 0)
        box = digits;
    return code;
}

// Looks for a thin stroke right of the C's left curve, then for the C's right part beyond it. The
// outer spaces must hold little more than the stroke, and the right part must have a gap between
// the second and fourth lines. The box is written only on success.
int CTimeSignatureReader::ReadCutTime(const TShortRect& tall, int t, int e1, int H, int y0, int y1, int y3, int y4,
                                      TShortRect& box)
{
    const int U = m_nUnit;
    const Profile v = Columns(tall.left, tall.top, tall.right, tall.bottom, m_buffer);
    if (v.n <= 0)
        return 0;
    // The stroke: the run through its first tallest column, both ways.
    int K = 0;
    while (K < v.n && v[K] != v.nMax)
        ++K;
    // The stroke is grown to the right first, and the leftward pass goes on with the threshold as
    // raised there. Swapping the passes can change the stroke's limits.
    int threshold = v.nMax / 2;
    int right = K;
    while (right < v.n && v[right] >= threshold) {
        threshold = std::max(threshold, v[right] - v[right] / 4);
        ++right;
    }
    int left = K;
    while (left - 1 >= 0 && v[left - 1] >= threshold) {
        threshold = std::max(threshold, v[left - 1] - v[left - 1] / 4);
        --left;
    }
    // q is the last column before the stroke and k the first after it, so k - q is the width plus
    // one. With U 3 the stroke may be at most four columns wide. It must also leave at least two
    // columns free after the left curve, which ends before e1.
    const int q = tall.left + left - 1;
    const int k = tall.left + right;
    if (q <= e1 || k - q >= 2 * U)
        return 0;
    // The right part of the C after the stroke.
    int s = k + U / 2 - tall.left;
    while (s < v.n && v[s] < H / 4)
        ++s;
    if (s >= v.n)
        return 0;
    // Inclusive, to match the search above: a column of exactly H / 4 ends that search and must
    // also open this run.
    const TTimeSignProfileRun rest = TimeSignHeavyRun(v.p, v.n, s, H / 4, true);
    const int n = tall.left + rest.end;
    const int sx = tall.left + s;
    if (n <= sx)
        return 0;
    const int light = U + (U + 1) / 2;
    for (int y : {(y0 + y1 + 1) / 2, (y3 + y4 + 1) / 2}) {
        const TShortRect band = Band(t, n, y, (H + 8) / 16, 0);
        // A row crossing the stroke alone has about its width in ink, so both the minimum and the
        // mean must stay under one and a half units. With U 3 the limit is 5.
        const Profile rows = Rows(band.left, band.top, band.right, band.bottom, m_spare);
        if (rows.n <= 0 || rows.nMin >= light || rows.nMean >= light)
            return 0;
    }
    // A row without ink here is the opening between the ends of the C; a closed right side has
    // none.
    const Profile across = Rows(sx, y1, n, y3, m_spare);
    if (across.n <= 0 || across.nMin != 0)
        return 0;
    box = {static_cast<int16_t>(t), tall.top, static_cast<int16_t>(n), tall.bottom};
    return TIME_READ_CUT;
}

// The box must come in as the sign already read, because the profile's left edge is derived from
// it. It is then overwritten before the last two tests, so it can change even when the result is
// 0; the caller passes a copy.
int CTimeSignatureReader::ReadCommonTime(int t, int e1, int B, int H, int y0, int y1, int y2, int y3, int y4,
                                         TShortRect& box)
{
    const int U = m_nUnit;
    // The start run's profile again: region 2 as ReadTimeSignatureAt took
    // it, right of the box given.
    const int regionLeft = std::max(box.right + 2 * U, t - H / 4);
    const Profile p = Columns(regionLeft, y1, t + H / 2 + 1, y3, m_buffer);
    if (p.n <= 0)
        return 0;
    // 1: over the C's inside to its right end.
    int x = e1 + U / 2 - regionLeft;
    // B falls to twice the lightest count met, so a faint right end is still noticed. From 15,
    // counts of 4 and 3 lower it to 8 and then 6, and a following 7 starts the right end although
    // it is below the first threshold. After an empty column any ink does.
    while (x < p.n && p[x] <= B) {
        B = std::min(B, 2 * p[x]);
        ++x;
    }
    const TTimeSignProfileRun run = TimeSignHeavyRun(p.p, p.n, x, B, false);
    const int j = regionLeft + run.start;
    const int l = regionLeft + run.end;
    // 2: the shape's proportions.
    if (!(e1 > t && l > j && j > e1 && j - e1 <= (H + 2) / 4 && l - t <= (H + 1) / 2))
        return 0;
    const TShortRect candidate{static_cast<int16_t>(t), static_cast<int16_t>(y1), static_cast<int16_t>(l),
                               static_cast<int16_t>(y3)};
    const int dy = (H + 8) / 16;
    // The profiles share m_spare, so each call replaces the counts of the one before; the minimum,
    // maximum and mean are kept in the result.
    const auto band = [&](int y, int dx, int from, int to) {
        const TShortRect r = Band(from, to, y, dy, dx);
        return Rows(r.left, r.top, r.right, r.bottom, m_spare);
    };
    // 3: nothing in the outer spaces.
    for (int y : {(y0 + y1 + 1) / 2, (y3 + y4 + 1) / 2}) {
        // Widened by U on both sides so that ink reaching in from a neighbour counts too. At least
        // one row must be empty and the mean below U.
        const Profile r = band(y, U, t, l);
        if (r.n <= 0 || r.nMin != 0 || r.nMean >= U)
            return 0;
    }
    // 4: ink in the inner spaces.
    const int y12 = (y1 + y2 + 1) / 2;
    const int y23 = (y2 + y3 + 1) / 2;
    for (int y : {y12, y23}) {
        // Here each row of the band must hold more than U black pixels, so one thin stroke is not
        // enough.
        const Profile r = band(y, U, t, l);
        if (r.n <= 0 || r.nMin <= U || r.nMean <= U)
            return 0;
    }
    // 5: the left curve is thick in both inner spaces.
    const TShortRect second = Band(t, t + U + 1, y12, dy, 0);
    const Profile cols = Columns(second.left, second.top, second.right, second.bottom, m_spare);
    if (cols.n <= 0 || cols.nMax <= (second.bottom - second.top) / 2)
        return 0;
    TShortRect third = Band(t, t + U + 1, y23, dy, 0);
    InflateRectInPage(m_recognizer, third, U, 0);
    const Profile rows3 = Rows(third.left, third.top, third.right, third.bottom, m_spare);
    if (rows3.n <= 0 || rows3.nMax <= (third.bottom - third.top) / 2)
        return 0;
    box = candidate;
    // 6: the C is open on the right.
    const Profile open = Rows(l - 2 * U, y1, l + U + 1, y3, m_spare);
    if (open.n > 0 && open.nMin == 0)
        return TIME_READ_COMMON;
    // 7: or lighter in the third space than in the second.
    const Profile a = band(y12, 0, t, l);
    const int aMax = a.nMax;
    const int aMean = a.nMean;
    const Profile b = band(y23, 0, t, l);
    if (a.n > 0 && b.n > 0 && b.nMax < aMax && b.nMean < aMean)
        return TIME_READ_COMMON;
    return 0;
}

// Finds ink runs separately above and below the middle line and pairs two that start at about the
// same column. The pair gives a rough place, and a profile over the full staff then sets the box's
// sides. A box without enough ink lets the search go on; a solid block, a barline or unreadable
// digits end it with 0.
int CTimeSignatureReader::ReadTwoNumbers(const TShortRect& given, TShortRect& box, int H, int y0, int y1, int y2,
                                         int y3, int y4)
{
    const int U = m_nUnit;
    const int regionLeft = given.right + 2 * U;
    const int regionRight = std::min(given.right + 2 * H, m_nPageWidth - U);
    if (regionRight <= regionLeft)
        return 0;
    const int n = regionRight - regionLeft;
    const Profile upperProfile = Columns(regionLeft, y0, regionRight, y2, m_buffer);
    const Profile lowerProfile = Columns(regionLeft, y2, regionRight, y4, m_spare);
    if (upperProfile.n <= 0 || lowerProfile.n <= 0)
        return 0;
    // Copied because the loop below reuses both buffers for its own profiles while it still needs
    // these counts.
    const std::vector<int16_t> upper(upperProfile.p, upperProfile.p + n);
    const std::vector<int16_t> lower(lowerProfile.p, lowerProfile.p + n);
    // With H 40 each half has 20 rows, and a column counts as ink above 10, well over what thin
    // staff lines leave.
    const int u = H / 4;
    const auto runFrom = [&](const std::vector<int16_t>& p, int from) {
        const int start = TimeSignSkipAtOrBelow(p.data(), n, from, u);
        int end = start;
        while (end < n && p[end] > u)
            ++end;
        return TTimeSignProfileRun{start, end, 0};
    };
    TTimeSignProfileRun up = runFrom(upper, 0);
    TTimeSignProfileRun low = runFrom(lower, 0);
    // Each pass that does not return moves one run at least one column on, as U is 1 or more, so
    // the loop ends.
    while (up.start < n && low.start < n && up.end <= n && low.end <= n) {
        const int S = regionLeft + up.start;
        const int V = regionLeft + up.end - 1;
        const int R = regionLeft + low.start;
        const int X = regionLeft + low.end - 1;
        // Numerator and denominator must start within a quarter of the staff height of each other.
        if (std::abs(R - S) < H / 4) {
            const int from = std::max(regionLeft, (R + S) / 2 - H / 4);
            const int to = (V + X) / 2 + H / 2 + 1;
            const Profile p = Columns(from, y0, to, y4 + 1, m_buffer);
            if (p.n > 0) {
                // The smallest count stands for columns with staff lines only, and the threshold
                // lies at least half as much above it. A minimum of 10 with a mean of 16 gives
                // max(13, 15), so 15.
                const int T = std::max((p.nMin + p.nMean) / 2, p.nMin + p.nMin / 2);
                // Growth starts from the mean of the two left ends, clamped into the profile, and
                // that column itself is not tested.
                const int c = std::clamp((R + S) / 2 - from, 0, p.n - 1);
                int a = c;
                while (a - 1 >= 0 && p[a - 1] > T)
                    --a;
                int b = c;
                while (b + 1 < p.n && p[b + 1] > T)
                    ++b;
                if (b - a < H / 4) {
                    // A narrow first digit, as in 12: the second joins it
                    // when it starts after a gap of at most 3U columns
                    // (within 5U of the first) and is H / 8 wide; its end
                    // lies a whole digit further right.
                    int x = b + 1;
                    while (x < p.n && x <= b + 3 * U && p[x] <= T)
                        ++x;
                    int e = x;
                    while (e < p.n && p[e] > T)
                        ++e;
                    // Without a second digit wide enough, the box is only widened by 3 * U
                    // columns.
                    b = e > x && e - x >= H / 8 ? e - 1 : b + 3 * U;
                }
                const TShortRect digits{static_cast<int16_t>(from + a), static_cast<int16_t>(y0),
                                        static_cast<int16_t>(from + b + 1), static_cast<int16_t>(y4 + 1)};
                if (b - a >= H / 8 && DigitBoxHasInk(digits, H, y0, y1, y2, y3, y4)) {
                    TShortRect narrowed = digits;
                    const int width = narrowed.right - narrowed.left;
                    // An eighth is cut from each side so that the digits' rounded edges do not
                    // hide a filled block. With H 40 the box has 41 rows, and a mean of 39 black
                    // per column counts as solid.
                    narrowed.left = static_cast<int16_t>(narrowed.left + (width + 4) / 8);
                    narrowed.right = static_cast<int16_t>(narrowed.right - (width + 4) / 8);
                    const int height = narrowed.bottom - narrowed.top;
                    const Profile solid =
                        Columns(narrowed.left, narrowed.top, narrowed.right, narrowed.bottom, m_spare);
                    if (solid.n > 0 && solid.nMean >= height - height / 16)
                        return 0;
                    // Without a current staff record the barline test is left out.
                    const TStaffRecord* pStaff = (*m_ppTable)->currentRecord;
                    if (pStaff != nullptr && IsBarlineBox(digits, *pStaff) == 0)
                        return 0;
                    int numerator = 0;
                    int denominator = 0;
                    if (!ReadTimeSignatureDigits(digits, numerator, denominator))
                        return 0;
                    box = digits;
                    // A 3 over a 4 comes out as 3 * 256 + 4 = 772.
                    return (numerator << 8) | denominator;
                }
            }
        }
        // The run that starts further left moves on.
        if (R < S)
            low = runFrom(lower, low.end + U);
        else
            up = runFrom(upper, up.end + U);
    }
    return 0;
}

// Checks that the box is free of ink joining it from outside the staff, then samples a band in the
// middle of each of the four spaces. All four must pass.
bool CTimeSignatureReader::DigitBoxHasInk(const TShortRect& box, int H, int y0, int y1, int y2, int y3, int y4)
{
    const int U = m_nUnit;
    const int dy = (H + 8) / 16;
    // Nothing joins the digits from above or below.
    for (int y : {y0 - (H + 4) / 8, y4 + (H + 4) / 8}) {
        const TShortRect band = Band(box.left, box.right, y, dy, U);
        const Profile rows = Rows(band.left, band.top, band.right, band.bottom, m_spare);
        // One empty row in the band is enough to separate the digits from whatever lies beyond it.
        if (rows.n > 0 && rows.nMin != 0)
            return false;
    }
    // Every space holds enough ink.
    const int lines[5] = {y0, y1, y2, y3, y4};
    const int T1 = U / 2 - (U + 4) / 8;
    for (int i = 0; i < 4; ++i) {
        int y = (lines[i] + lines[i + 1]) / 2;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const TShortRect band = Band(box.left, box.right, y, dy, 0);
            const Profile rows = Rows(band.left, band.top, band.right, band.bottom, m_spare);
            // With U 8 the mean must exceed 7 and the fullest row 11.
            if (rows.n <= 0 || rows.nMean <= U - (U + 4) / 8 || rows.nMax <= U + T1)
                return false;
            // A band is thin when its lightest row holds next to nothing and its mean is no more
            // than two units; the first and third spaces are allowed one pixel less.
            const bool bThin = rows.nMin + (i % 2 == 0 ? 1 : 0) <= T1 && rows.nMean <= 2 * U;
            if (!bThin)
                break;
            if (attempt == 1)
                return false;
            // A thin band gets a second try one row nearer the middle of its own digit: down in
            // the first and third spaces, up in the second and fourth. If it is thin again the box
            // fails.
            y += i % 2 == 0 ? 1 : -1;
        }
    }
    return true;
}

// Takes the first two runs of columns above the mean and asks whether they look like one thin
// stroke or a pair. The box is widened by U so that the mean includes the surroundings. A return
// of 0 is the positive answer.
int CTimeSignatureReader::IsBarlineBox(const TShortRect& box, const TStaffRecord& staff)
{
    const int H = TimeSignStaffHeight(staff);
    const int U = m_nUnit;
    TShortRect wide = box;
    InflateRectInPage(m_recognizer, wide, U, 0);
    const Profile p = Columns(wide.left, wide.top, wide.right, wide.bottom, m_spare);
    // With H 40 the tallest column must have at least 36 black pixels.
    if (p.n <= 0 || p.nMax <= H - H / 8)
        return TIME_READ_NO_BARLINE;
    const int m = p.nMax;
    const int a = p.nMean;
    const int firstStart = TimeSignSkipAtOrBelow(p.p, p.n, 0, a);
    if (firstStart >= p.n)
        return TIME_READ_NO_BARLINE;
    TTimeSignProfileRun first{firstStart, firstStart, 0};
    while (first.end < p.n && p[first.end] > a)
        first.peak = std::max<int>(first.peak, p[first.end++]);
    const int secondStart = TimeSignSkipAtOrBelow(p.p, p.n, first.end, a);
    TTimeSignProfileRun second{secondStart, secondStart, 0};
    while (second.end < p.n && p[second.end] > a)
        second.peak = std::max<int>(second.peak, p[second.end++]);
    const int strong = m - m / 4;
    // A single stroke must be narrower than U. In a pair only the second stroke's width is
    // limited, but both peaks must exceed three quarters of the maximum.
    if (second.Width() == 0 && first.Width() < U && first.peak > strong)
        return 0;
    if (second.Width() > 0 && second.Width() < U + U / 2 && first.peak > strong && second.peak > strong)
        return 0;
    return TIME_READ_NO_BARLINE;
}

// Compares three strips at the left edge of the box, centred on the middle line and half a staff
// above and below it, and tries a C, two numbers and cut time in that order. The box's rows are
// rewritten before any test, so they change on a 0 result too.
int CTimeSignatureReader::IsTimeSignatureBox(TShortRect& box, const TStaffRecord& staff)
{
    const int H = TimeSignStaffHeight(staff);
    const int U = m_nUnit;
    const TStaffKnot& knot = staff.knots[0];
    box.top = static_cast<int16_t>(knot.lineY(0) + 1);
    box.bottom = static_cast<int16_t>(knot.lineY(std::clamp<int>(knot.lineCount(), 1, STAFF_KNOT_MAX_LINES) - 1));
    if (H <= 0)
        return 0;
    const int y2 = LinesAt(box.left).lineY(2);
    const int half = (H + 2) / 4;
    // Only a narrow strip is looked at: with H 40 at most 7 columns, and never less than one.
    const int width = std::max(std::min<int>(box.right - box.left, H / 4 - (H + 8) / 16), 1);
    struct Strip {
        TShortRect rect;
        int empty = 0;
        int ink = 0;
        int colMin = 0;
        int colMean = 0;
        std::vector<int16_t> columns;
    };
    const auto measure = [&](int centre) {
        Strip strip;
        // With H 40 a strip has 21 rows. The outer two are centred on the outer lines, so about
        // half of each lies outside the staff.
        strip.rect = {box.left, static_cast<int16_t>(centre - half), static_cast<int16_t>(box.left + width),
                      static_cast<int16_t>(centre + half + 1)};
        const TShortRect& r = strip.rect;
        const Profile rows = Rows(r.left, r.top, r.right, r.bottom, m_spare);
        for (int i = 0; i < rows.n; ++i)
            strip.empty += rows[i] == 0 ? 1 : 0;
        // Counts the rows that hold any ink, not the black pixels.
        strip.ink = (r.bottom - r.top) - strip.empty;
        const Profile cols = Columns(r.left, r.top, r.right, r.bottom, m_spare);
        strip.colMin = cols.nMin;
        strip.colMean = cols.nMean;
        // Copied out because the next strip is measured into the same buffer.
        strip.columns.assign(cols.p, cols.p + std::max(cols.n, 0));
        return strip;
    };
    const Strip A = measure(y2);
    const Strip B = measure(y2 - (H + 1) / 2);
    const Strip C = measure(y2 + (H + 1) / 2);
    const int stripHeight = 2 * half + 1;

    // 1: a C's left curve: one wide stroke through the middle strip and
    // little in the outer ones.
    if (A.empty <= U && B.ink < std::min(H / 4 - H / 16, B.colMin + B.colMean) &&
        C.ink < std::min(H / 4 - H / 16, C.colMin + C.colMean)) {
        const int n = static_cast<int>(A.columns.size());
        const int16_t* p = A.columns.data();
        // Nine sixteenths of the inked rows: 20 of them give 10 + 1 = 11.
        int T = A.ink / 2 + A.ink / 16;
        const int firstStart = TimeSignSkipAtOrBelow(p, n, 0, T);
        int firstEnd = firstStart;
        while (firstEnd < n && p[firstEnd] > T) {
            if (p[firstEnd] - p[firstEnd] / 4 >= T)
                T = p[firstEnd] - p[firstEnd] / 4;
            ++firstEnd;
        }
        const int secondStart = TimeSignSkipAtOrBelow(p, n, firstEnd, T);
        int secondEnd = secondStart;
        while (secondEnd < n && p[secondEnd] > T)
            ++secondEnd;
        const int W = U + U / 2;
        // The widest first run that still passes as a stroke, between one and a half and two
        // units; thicker staff lines in the outer strips raise it.
        const int L = std::max(std::min((B.colMin + C.colMin) / 2, 2 * U), W);
        const int firstWidth = firstEnd - firstStart;
        const int secondWidth = secondEnd - secondStart;
        // A first run wider than L, a second wider than W, or no run at all is taken as the C.
        // Thin strokes alone go on to the tests below.
        if (firstWidth == 0 || firstWidth > L || secondStart <= firstEnd - 1 ||
            (secondStart < n && (secondWidth == 0 || secondWidth > W)))
            return TIME_READ_COMMON;
    }

    // 2: two numbers fill half of the outer strips each. Digits not read
    // leave the box to the cut-time test: a thin stroke through the staff
    // fills half of the outer strips as well.
    const int low = (stripHeight - U + 1) / 2;
    const int high = (stripHeight + 2 * U + 1) / 2;
    if (A.empty < U && B.ink >= low && B.ink <= high && C.ink >= low && C.ink <= high) {
        int numerator = 0;
        int denominator = 0;
        if (ReadTimeSignatureDigits(box, numerator, denominator))
            return (numerator << 8) | denominator;
    }

    // 3: cut time.
    return IsCutTimeStroke(A.rect, H, y2);
}

CKeySignatureReader::RegionTest CTimeSignatureReader::KeyRegionTest()
{
    return [this](const TShortRect& box, const TStaffRecord& staff) {
        // IsTimeSignatureBox rewrites the box's rows, so it works on a copy and the key scan's box
        // stays as it was.
        TShortRect probe = box;
        return IsTimeSignatureBox(probe, staff) != 0;
    };
}

// Accepts a thin stroke that fills the window's height at once. Otherwise it looks around the C's
// centre for a wide run followed by a narrow one, the left curve and then the stroke.
int CTimeSignatureReader::IsCutTimeStroke(const TShortRect& strip, int H, int y2)
{
    const int U = m_nUnit;
    TShortRect M{strip.left, static_cast<int16_t>(y2), strip.right, static_cast<int16_t>(y2 + 1)};
    // With H 40 the window reaches 15 rows above and below the middle line, 31 in all, and so ends
    // short of the outer lines.
    InflateRectInPage(m_recognizer, M, (H + 4) / 8, (H + 4) / 8 + (H + 2) / 4);
    const Profile pm = Columns(M.left, M.top, M.right, M.bottom, m_buffer);
    if (pm.n <= 0)
        return 0;
    const std::vector<int16_t> counts(pm.p, pm.p + pm.n);
    const int n = pm.n;
    const int m = pm.nMax;
    const int h = M.bottom - M.top;
    const auto strokeFrom = [&](int from) {
        int x = std::max(from, 0);
        while (x < n && counts[x] < H / 2)
            ++x;
        TTimeSignProfileRun run{x, x, 0};
        while (run.end < n && counts[run.end] >= H / 2)
            run.peak = std::max<int>(run.peak, counts[run.end++]);
        return run;
    };
    const TTimeSignProfileRun run1 = strokeFrom(0);
    // Starts U columns later so that a ragged edge of the first stroke is not counted as a second.
    // When there is none, the run is empty and its end is at least n.
    const TTimeSignProfileRun run2 = strokeFrom(run1.end + U);
    const int e2 = run2.end;
    const auto thin = [&](const TTimeSignProfileRun& r) { return r.Width() >= 1 && r.Width() <= 2 * U - 1; };
    // With H 40 the tallest column must be black over the whole window.
    if (thin(run1) && h - m < (H + 16) / 32) {
        // Two thin strokes of nearly the same, nearly full height are not accepted here and must
        // pass the curve test below.
        const bool bTwoEqual = thin(run2) && std::abs(run1.peak - run2.peak) < (H + 8) / 16 &&
                               h - run1.peak < (H + 8) / 16 && h - run2.peak < (H + 8) / 16;
        if (!bTwoEqual)
            return TIME_READ_CUT;
    }

    // The C's centre, then its thick left curve and the thin stroke.
    int xc = (M.left + M.right) / 2;
    // When both strokes lie close together, within 12 columns for H 40, the window is centred on
    // the first group of tallest columns instead of the box's middle.
    if (e2 <= run1.start + H / 4 + H / 16) {
        int s = 0;
        while (s < n && counts[s] != m)
            ++s;
        int e = s;
        while (e < n && counts[e] == m)
            ++e;
        xc = M.left + (s + e) / 2;
    }
    TShortRect N{static_cast<int16_t>(xc), static_cast<int16_t>(y2), static_cast<int16_t>(xc + 1),
                 static_cast<int16_t>(y2 + 1)};
    // Lower than the first window but wide enough for the whole sign: with H 40, 17 rows by 23
    // columns.
    InflateRectInPage(m_recognizer, N, (H + 2) / 4 + (H + 16) / 32, (H + 4) / 8 + (H + 8) / 16);
    const Profile pn = Columns(N.left, N.top, N.right, N.bottom, m_buffer);
    if (pn.n <= 0)
        return 0;
    const int hN = N.bottom - N.top;
    // A tall stroke lifts the threshold: in 17 rows with maximum 17 and mean 9 it is (9 + 17) / 2
    // = 13, not the half height of 9.
    const int T0 = std::max({hN - hN / 2, pn.nMax - pn.nMax / 2, (pn.nMean + pn.nMax) / 2});
    // The threshold rises to c - c4 / 8, c4 the count four columns on; past
    // the box the last column's count stands in.
    const auto curveFrom = [&](int from) {
        const int start = TimeSignSkipAtOrBelow(pn.p, pn.n, from, T0);
        int T = T0;
        int end = start;
        while (end < pn.n && pn[end] > T) {
            const int c4 = pn[std::min(end + 4, pn.n - 1)];
            // Ink that goes on four columns later keeps the threshold lower: a count of 17 gives
            // 15 when c4 is 16, but 16 when c4 is 8.
            T = std::max(T, pn[end] - c4 / 8);
            ++end;
        }
        return TTimeSignProfileRun{start, end, 0};
    };
    const TTimeSignProfileRun P = curveFrom(0);
    const TTimeSignProfileRun Q = curveFrom(P.end + U);
    const int W = U + (U + 1) / 2;
    // With U 3 the curve must be wider than 5 columns, the stroke at most 5, and the two must
    // differ by 3 or more: 8 and 3 pass, 6 and 4 do not.
    if (P.Width() > 0 && Q.Width() > 0 && std::abs(P.Width() - Q.Width()) >= U && P.Width() > W && Q.Width() <= W &&
        Q.start - P.end >= U)
        return TIME_READ_CUT;
    return 0;
}

} // namespace tv
