// The rest classifier's shape scorers: the rests with one, two and three
// hooks and the quarter rest, each a fuzzy score over its measurements.

#include "Recognition/RestClassifier.h"

#include "Recognition/RunLengthImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace tv {

namespace {

// Wd, the width against 1.12 spacings, folded to at most 1.
double RestWidthFeature(int width, int s)
{
    // Folding makes a box too wide score like one too narrow: width 28 at spacing 20 is 1.4 / 1.12
    // = 1.25, which becomes 0.8.
    const double wd = double(width) / s / 1.12;
    return wd > 1.0 ? 1.0 / wd : wd;
}

// Hb / (k × 0.85 × s).
double RestHeightFeature(int height, int k, int s)
{
    // The scorers pass k 2 for one hook, 3 for two hooks and the quarter rest, and 4 for three
    // hooks. A height of 51 with k 3 at a spacing of 20 gives 1.0.
    return height / (k * 0.85 * s);
}

// Scores the table as the hooked rest of the code, gives the confidence
// and, when the score passes, the fitted box.
template <size_t N>
bool AcceptHookedRest(int code, const TRestFuzzyEntry (&entries)[N], const CRect& fitted, CRect& box, int* confidence)
{
    // N comes from the array itself, so a table can gain or lose a row without a count to adjust.
    // The confidence is written even for a refused score and is cut, not rounded: 0.876 gives 87.
    // The box changes only on acceptance.
    const double score = RestFuzzyScore(entries, static_cast<int>(N));
    *confidence = static_cast<int>(score * 100);
    if (!RestHookScoreAccepts(code, score))
        return false;
    box = fitted;
    return true;
}

} // namespace

// The mean over all entries, where a value outside its range adds nothing but still counts in the
// divisor. With range 0.84 to 1.31 and centre 1.034, a value of 1.2 adds 0.834.
double RestFuzzyScore(const TRestFuzzyEntry* pEntries, int nEntries)
{
    if (nEntries <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < nEntries; ++i) {
        const TRestFuzzyEntry& entry = pEntries[i];
        // Both bounds are exclusive, which is why the tables use 1.01 and -0.01 where a share of 1
        // or a value of 0 has to count.
        if (entry.low < entry.value && entry.value < entry.high)
            sum += 1.0 - std::fabs(entry.value - entry.centre);
    }
    return sum / nEntries;
}

// Reaching the threshold is enough here, whereas RestQuarterVerdict needs a score above its own.
// Codes other than the three hooked rests are refused.
bool RestHookScoreAccepts(int code, double score)
{
    switch (code) {
    case restCodeOneHook:
        return score >= REST_ONE_HOOK_ACCEPT;
    case restCodeTwoHooks:
        return score >= REST_TWO_HOOKS_ACCEPT;
    case restCodeThreeHooks:
        return score >= REST_THREE_HOOKS_ACCEPT;
    default:
        return false;
    }
}

TRestVerdict RestQuarterVerdict(double score, bool bSecondTry)
{
    if (score > REST_QUARTER_ACCEPT)
        return restAccept;
    // Scores from the retry limit up to and including the accept limit earn one more attempt. On
    // the second try they are a rejection, so the caller's loop ends.
    if (score < REST_QUARTER_RETRY || bSecondTry)
        return restReject;
    return restRetry;
}

// Takes rows off the bottom while any of the last three has ink over more than 85% of the width,
// as where a staff line runs through. At a width of 20 that means 18 pixels or more.
void CRestClassifier::CleanBottom(CRect& B) const
{
    if (B.Height() < 3)
        return;
    const int16_t* p = RowProfile(B);
    if (p == nullptr)
        return;
    const int top = B.top;
    const double full = 0.85 * B.Width();
    // The profile is read once; it stays valid because only the bottom moves. The limit of two
    // rows keeps last - 2 from going below 0.
    while (B.Height() > 2) {
        const int last = B.bottom - 1 - top;
        if (p[last] <= full && p[last - 1] <= full && p[last - 2] <= full)
            break;
        --B.bottom;
    }
}

// Trims the box, refuses it on cheap layout tests, then measures hook and stroke and scores nine
// features. The caller's box is replaced by the trimmed one only if the score passes.
bool CRestClassifier::ScoreOneHook(CRect& box, int* confidence)
{
    const int s = Spacing();
    const int H = box.Height();
    const int W = box.Width();
    CRect B = box;
    CleanBottom(B);

    // The bottom rises to the lowest empty row below four rows of ink.
    if (const int16_t* p = RowProfile(B)) {
        int filled = 0;
        // The search goes upwards and starts its count again at each empty row, so specks beneath
        // the rest are cut off. It ends at four inked rows in succession.
        for (int i = B.Height() - 1; i >= 2 && filled < 4; --i) {
            if (p[i] == 0) {
                B.bottom = B.top + i;
                filled = 0;
            } else {
                ++filled;
            }
        }
    }
    if (const int16_t* p = RowProfile(box)) {
        // Within the top fifth, the last row with ink under 0.2 spacings becomes the new top.
        const int rows = static_cast<int>(0.2 * (H - 1));
        for (int i = 0; i < rows; ++i)
            if (p[i] < 0.2 * s)
                B.top = box.top + i;
    }
    // The box is widened by a fifth to the right before empty rows are counted, so ink just
    // outside can still fill a row. If the widened box leaves the page, this test is skipped.
    const CRect widened(B.left, B.top, B.right + static_cast<int>(0.2 * W), B.bottom);
    if (const int16_t* p = RowProfile(widened)) {
        int empty = 0;
        for (int i = 0; i < widened.Height(); ++i)
            if (p[i] == 0)
                ++empty;
        // At a height of 45 four empty rows refuse the box. The test for more than 0 matters below
        // ten rows, where the floor is 0.
        if (empty > 0 && empty >= std::floor(0.1 * widened.Height()))
            return false;
    }
    if (HasTwoHumps(B))
        return false;

    // TraceStroke takes the height from this member, so it has to follow the trimmed box and be
    // set before the call.
    m_height = B.Height();
    m_width = B.Width();
    m_partBoxes[0] = CRect();
    m_partBoxes[1] = CRect();
    // The hook comes before the stroke, because TraceStroke stops its climb at the hook box in
    // entry 1.
    const TRestHook hook = MeasureOneHook(B);
    const TRestStroke stroke = TraceStroke(B);
    const CRect& strokeBox = m_partBoxes[0];
    const CRect& hookBox = m_partBoxes[1];
    // The stroke must start no more than half a spacing below the hook and be both narrower and
    // taller than it. A hook that was not found has width 0 and fails here.
    if (strokeBox.top > hookBox.bottom + 0.5 * s || strokeBox.Width() >= hookBox.Width() ||
        hookBox.Height() >= strokeBox.Height())
        return false;
    const TStaffKnot lines = LinesAt((B.left + B.right) / 2);
    // For a box that starts at or beneath the fifth line, one of its top two rows being inked over
    // more than 90% of the width refuses it.
    if (B.bottom >= lines.lineY(0) && B.top >= lines.lineY(4)) {
        const int16_t* p = RowProfile(CRect(B.left, B.top, B.right, B.top + 2));
        if (p != nullptr && (p[0] > 0.9 * B.Width() || p[1] > 0.9 * B.Width()))
            return false;
    }
    // A gap of more than 2 pixels between hook and stroke means the two do not belong together.
    if (hookBox.right + 2 < strokeBox.left)
        return false;

    // Each row holds the value, the lower and upper bound and the centre, in that order.
    const TRestFuzzyEntry entries[] = {
        {RestHeightFeature(B.Height(), 2, s), 0.84, 1.31, 1.034},
        {RestWidthFeature(B.Width(), s), 0.57, 1.01, 0.926},
        {CountFullColumns(B), 0.93, 1.01, 1},
        {CountOffLineRows(B), 0.86, 1.01, 1},
        {hook.height, 0.19, 1.83, 0.664},
        {hook.width, 0.29, 0.93, 0.586},
        {hook.density, 0.7, 1.01, 1},
        {stroke.length, 0.39, 1.51, 1},
        {stroke.width, -0.01, 0.456, 0.242},
    };
    return AcceptHookedRest(restCodeOneHook, entries, B, box, confidence);
}

// Works like ScoreOneHook, but with the table-driven MeasureHook for both hooks and a height
// measured against three units.
bool CRestClassifier::ScoreTwoHooks(CRect& box, int* confidence)
{
    const int s = Spacing();
    CRect B = box;
    CleanBottom(B);
    m_height = B.Height();
    m_width = B.Width();
    const TRestStroke stroke = TraceStroke(B);
    const double cf = CountFullColumns(B);
    const double lf = CountOffLineRows(B);
    // The upper hook has to be measured first: the lower variant compares its band with entry 3 to
    // avoid finding the same hook twice.
    const TRestHook upper = MeasureHook(B, restHookUpper);
    const TRestHook lower = MeasureHook(B, restHookLower);
    const CRect& strokeBox = m_partBoxes[0];
    const CRect& lowerBox = m_partBoxes[1];
    const CRect& upperBox = m_partBoxes[3];
    // The hook widths may differ by less than half the wider one, so 12 and 7 pass. A missing hook
    // has width 0 and is refused by this test, as are two missing ones. The upper hook may not
    // start left of the lower one, and the stroke must begin close to the lower hook's bottom.
    if (std::abs(upperBox.Width() - lowerBox.Width()) >= 0.5 * std::max(upperBox.Width(), lowerBox.Width()) ||
        upperBox.left < lowerBox.left || std::abs(strokeBox.top - lowerBox.bottom) >= 0.5 * s ||
        strokeBox.Width() >= lowerBox.Width() || strokeBox.Height() < lowerBox.Height())
        return false;
    const TRestFuzzyEntry entries[] = {
        {RestHeightFeature(B.Height(), 3, s), 0.83, 1.245, 1.098},
        {RestWidthFeature(B.Width(), s), 0.64, 1.01, 0.882},
        {cf, 0.99, 1.01, 1},
        {lf, 0.79, 1.01, 1},
        {upper.height, 0.46, 0.851, 0.625},
        {upper.width, 0.39, 0.81, 0.567},
        {upper.density, 0.732, 1.01, 0.865},
        {lower.height, 0.39, 0.82, 0.631},
        {lower.width, 0.39, 0.973, 0.599},
        {lower.density, 0.69, 1.01, 0.836},
        {stroke.length, 0.89, 1.91, 1.611},
        {stroke.width, 0.08, 0.41, 0.21},
    };
    return AcceptHookedRest(restCodeTwoHooks, entries, B, box, confidence);
}

// The three hooks are measured from the top down, into entries 3, 2 and 1, since each after the
// first looks at the one above.
bool CRestClassifier::ScoreThreeHooks(CRect& box, int* confidence)
{
    const int s = Spacing();
    CRect B = box;
    CleanBottom(B);
    m_height = B.Height();
    m_width = B.Width();
    const TRestStroke stroke = TraceStroke(B);
    const double cf = CountFullColumns(B);
    const double lf = CountOffLineRows(B);
    const TRestHook first = MeasureHook(B, restHookFirst);
    const TRestHook second = MeasureHook(B, restHookSecond);
    const TRestHook third = MeasureHook(B, restHookThird);
    // The only position test here: the stroke must begin within 0.3 spacings of the lowest hook's
    // bottom, 6 rows at a spacing of 20. The rest is left to the fifteen scores.
    if (std::abs(m_partBoxes[0].top - m_partBoxes[1].bottom) > 0.3 * s)
        return false;
    const TRestFuzzyEntry entries[] = {
        {RestHeightFeature(B.Height(), 4, s), 0.99, 1.31, 1.15},
        {RestWidthFeature(B.Width(), s), 0.49, 0.91, 0.882},
        {cf, 0.99, 1.01, 1},
        {lf, 0.99, 1.01, 1},
        {first.height, 0.34, 0.76, 0.625},
        {first.width, 0.434, 0.81, 0.567},
        {first.density, 0.732, 1.01, 0.865},
        {second.height, 0.34, 0.81, 0.625},
        {second.width, 0.434, 0.81, 0.567},
        {second.density, 0.732, 1.01, 0.865},
        {third.height, 0.34, 0.76, 0.625},
        {third.width, 0.434, 0.81, 0.567},
        {third.density, 0.732, 1.01, 0.865},
        {stroke.length, 0.79, 1.31, 0.9},
        {stroke.width, 0.09, 0.41, 0.21},
    };
    return AcceptHookedRest(restCodeThreeHooks, entries, B, box, confidence);
}

// Scores a trimmed and sideways grown box first. If the result is neither good nor bad, it scores
// the box exactly as passed in. The caller's box is replaced only on acceptance, while the
// confidence is written at each scored attempt.
bool CRestClassifier::ScoreQuarterRest(CRect& box, int* confidence)
{
    const int s = Spacing();
    const int H0 = box.Height();
    CRect B = box;

    // A bar across the whole box at its top is no part of the rest.
    const auto barAcross = [&](int row) {
        const TRun run = RowRun(B.left, row);
        return run.black && run.start <= B.left && run.end > B.right;
    };
    // Looking at three rows at once lets the top move past a bar that begins a row or two below
    // it.
    while (B.top < B.bottom && (barAcross(B.top) || barAcross(B.top + 1) || barAcross(B.top + 2)))
        ++B.top;
    if (HasTwoHumps(B))
        return false;
    if (const int16_t* p = RowProfile(B)) {
        int empty = 0;
        for (int i = B.Height() - 1; i >= 0; --i)
            if (p[i] == 0 && ++empty > 0.05 * B.Height())
                return false;
        const double half = 0.5 * B.Width();
        int bottom = B.bottom;
        // Bottom rows inked over at least half the width are cut off, up to the first thinner row.
        for (int i = B.Height() - 1; i >= 0 && p[i] >= half; --i)
            bottom = B.top + i;
        B.bottom = bottom;
    }

    // Re-centring over the stroke's runs from the bottom up; the box only
    // grows sideways.
    TRun below = RowRun(B.left, B.bottom);
    if (!below.black)
        below = RowRun(below.end, B.bottom);
    bool bTwoBelowNarrow = false;
    for (int k = 1; k < H0; ++k) {
        const int row = B.bottom - k;
        // A function rather than a value, because both the box and the run below change within a
        // pass and the middle has to follow them.
        const auto centre = [&] {
            return (std::max<int>(B.left, below.start) + std::min<int>(below.end, B.right)) / 2;
        };
        const TRun run = RowRun(centre(), row);
        const bool bBelowNarrow = below.Length() < 2 * s;
        // The box grows only if this run and the two beneath it are all shorter than two spacings,
        // so a staff line or beam cannot widen it. The earliest growth is therefore in the second
        // pass.
        if (below.black && bBelowNarrow && bTwoBelowNarrow && run.black && run.Length() < 2 * s) {
            B.left = std::min<int>(B.left, below.start);
            B.right = std::max<int>(B.right, below.end);
        }
        bTwoBelowNarrow = bBelowNarrow;
        below = RowRun(centre(), row);
    }

    for (int attempt = 0; attempt < 2; ++attempt) {
        const CRect candidate = attempt == 0 ? B : box;
        m_height = candidate.Height();
        m_width = candidate.Width();
        const double cf = CountFullColumns(candidate);
        const double lf = CountOffLineRows(candidate);
        const double z = LongestSteadyRun(candidate);
        // A stretch of more than one spacing straight down is a stem or bar rather than a zigzag,
        // and refuses the box without a second attempt.
        if (z > 1.0)
            return false;
        MeasureZigzag(candidate, m_zigzag);
        int most = 0;
        int mostAt = 0;
        // The column with the most ink, the rightmost one on a tie. Both values stay 0 if the
        // candidate cannot be read.
        if (const int16_t* q = ColumnProfile(candidate))
            for (int i = 0; i < candidate.Width(); ++i)
                if (q[i] >= most) {
                    most = q[i];
                    mostAt = i;
                }
        const TRestFuzzyEntry entries[] = {
            {RestHeightFeature(candidate.Height(), 3, s), 0.79, 1.432, 1.16},
            {RestWidthFeature(candidate.Width(), s), 0.526, 1.006, 0.91},
            {lf, 0.923, 1.01, 0.999},
            {cf, 0.69, 1.01, 0.98},
            {double(mostAt) / s, 0.133, 0.843, 0.429},
            {most / (2.0 * s), 0.699, 1.725, 1.274},
            {m_zigzag.lowerDistance, 0.022, 0.615, 0.374},
            {m_zigzag.lowerCount, 0.601, 1.288, 1.001},
            {m_zigzag.waistPosition, -0.01, 0.43, 0.24},
            {m_zigzag.waistCount, -0.01, 0.724, 0.271},
            {m_zigzag.upperDistance, 0.01, 0.524, 0.313},
            {m_zigzag.upperCount, 0.305, 1.14, 0.725},
        };
        // The steady-run term has no range; it counts as a thirteenth entry.
        const int count = static_cast<int>(std::size(entries));
        // The mean is turned back into a sum, the extra term is added, and the total is divided by
        // 13. With a mean of 0.8 and z 0.5 this is (9.6 + 0.7) / 13, about 0.79.
        const double score =
            (RestFuzzyScore(entries, count) * count + (1.0 - std::fabs(z - 0.2))) / (count + 1);
        *confidence = static_cast<int>(score * 100);
        const TRestVerdict verdict = RestQuarterVerdict(score, attempt == 1);
        if (verdict == restReject)
            return false;
        if (verdict == restRetry)
            continue;

        const TStaffKnot lines = LinesAt((candidate.left + candidate.right) / 2);
        if (candidate.top >= lines.lineY(4) || candidate.bottom <= lines.lineY(0)) {
            // Off the staff a quarter rest has ink in every row.
            const int cut = static_cast<int>(0.1 * s);
            // A tenth of a spacing is left out at either end, so thin tips do not count as empty
            // rows. If no profile can be read, the box is refused as well.
            const CRect inner(candidate.left, candidate.top + cut, candidate.right, candidate.bottom - cut);
            const int16_t* p = RowProfile(inner);
            if (p == nullptr || std::find(p, p + inner.Height(), int16_t(0)) != p + inner.Height())
                return false;
        }
        box = candidate;
        return true;
    }
    // The second attempt turns a retry into a rejection, so the loop itself always returns first.
    return false;
}

} // namespace tv
