/*
 * Checks the rules of clef detection on small hand-made inputs, mostly as tables of cases run
 * through one loop, with a trace that names the failing case. The choice by score, the line of a C
 * clef, the merging of change windows, the search windows and the rule memberships are fed plain
 * numbers and need no page. Only the percussion test draws a staff, takes a column profile from
 * the runs of that page and hands it to the finder. Each case builds its own input, so nothing
 * carries over from one to the next.
 */
#include "Recognition/ClefDetection.h"

#include "DrawnPage.h"
#include "Recognition/StaveParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

TEST(ClefDetection, TheStaffStartTakesTheLargestScoreAboveItsThreshold)
{
    struct Case {
        double treble;
        double bass;
        double c;
        TStaffStartClef clef;
    };
    // Equal scores go to treble before bass and to bass before C. The near misses turn on one
    // score: beside a bass of 0.66, a treble of 0.64 still gives percussion and 0.65 gives none,
    // and a C score of 0.55 allows percussion where 0.56 does not, even with lower treble and bass
    // scores.
    const std::vector<Case> cases = {
        {0.70, 0.70, 0.0, staffStartTreble},
        {0.0, 0.70, 0.70, staffStartBass},
        {0.70, 0.0, 0.70, staffStartTreble},
        {0.65, 0.66, 0.50, staffStartNone},
        {0.64, 0.66, 0.55, staffStartPercussion},
        {-1.0, -1.0, -1.0, staffStartPercussion},
        {0.80, 0.67, 0.90, staffStartC},
        {0.60, 0.90, 0.0, staffStartBass},
        {0.60, 0.65, 0.56, staffStartNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.treble) + " " + std::to_string(c.bass) + " " + std::to_string(c.c));
        // The function takes the bass score before the treble one, the reverse of the table. All
        // three are doubles, so the compiler would not notice a swap.
        EXPECT_EQ(DecideStaffStartClef(c.bass, c.treble, c.c), c.clef);
    }
}

// A staff from 100 to 180: a quarter of its height is 20.
TEST(ClefDetection, ACClefsLineComesFromItsPlaceOnTheStaff)
{
    struct Case {
        int top;
        int bottom;
        int code;
    };
    // Against the staff's middle row 140, the boxes' middles are 140 and 135 for alto, 130 and 120
    // for tenor, and 155 and 151 for the second line, so the step from alto to tenor falls between
    // 135 and 130.
    const std::vector<Case> cases = {
        {110, 170, CLEF_CODE_ALTO},   {105, 165, CLEF_CODE_ALTO},     {100, 160, CLEF_CODE_TENOR},
        {90, 150, CLEF_CODE_TENOR},   {130, 180, CLEF_CODE_C_LINE2}, {121, 181, CLEF_CODE_C_LINE2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + ".." + std::to_string(c.bottom));
        EXPECT_EQ(CClefCodeAt(c.top, c.bottom, 100, 180), c.code);
    }
}

TEST(ClefDetection, OverlappingChangeWindowsGiveOneEntryApartOnesOneEach)
{
    // All boxes share the same rows, so only their columns decide whether two windows overlap.
    const auto box = [](int left, int right) {
        TShortRect r;
        SetShortRect(r, left, 100, right, 180);
        return r;
    };
    struct Offer {
        double score;
        int left;
        int right;
    };
    struct Case {
        const char* name;
        std::vector<Offer> offers;
        // The left edges differ within each case, so they are enough to tell which windows came
        // out, and in what order.
        std::vector<int> emittedLefts;
    };
    const std::vector<Case> cases = {
        {"overlapping, the better second", {{0.9, 100, 140}, {0.95, 120, 160}}, {120}},
        {"overlapping, the better first", {{0.95, 100, 140}, {0.9, 120, 160}}, {100}},
        {"overlapping, a tie: the later", {{0.9, 100, 140}, {0.9, 120, 160}}, {120}},
        {"apart, in the order found", {{0.9, 100, 140}, {0.88, 200, 240}}, {100, 200}},
        {"one's right edge at the other's left counts as overlapping", {{0.9, 100, 140}, {0.88, 140, 180}}, {100}},
        {"one column apart", {{0.9, 100, 140}, {0.88, 141, 180}}, {100, 141}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> emitted;
        CClefChangeCollector collector([&](const TShortRect& r) { emitted.push_back(r.left); });
        for (const Offer& o : c.offers)
            collector.Offer(o.score, box(o.left, o.right));
        // A later window may still replace the one offered last, so that one can come out only
        // when the collector is told that no more follow.
        collector.Finish();
        EXPECT_EQ(emitted, c.emittedLefts);
    }
}

// The windows of a C-clef search over a staff of height 100: the middle
// band is 50 rows high, its threshold 31, and a bar crosses the band. The
// profile's strokes are (first, last column, count) over the staff lines'
// 4 black pixels a column; a C clef at this size is a thick bar, a thin
// bar, the curves' inner knob and their outer arc.
TEST(ClefDetection, TheClefSearchWindowsHoldBothBarsOfACClef)
{
    struct Stroke {
        int first;
        int last;
        int count;
    };
    using Window = std::pair<int, int>;
    struct Case {
        const char* name;
        std::vector<Stroke> strokes;
        // The count a run needs to pass as a bar of a pair; the case with 0 looks for no pairs.
        int nBarCount;
        std::vector<Window> windows;
    };
    // In the first case the run ending at 62 reaches back two runs, to 18; the window from 0 needs
    // the pair of bars. The thick bar's 50 meets the 47, and the step from column 13 to 18 is
    // within an eighth of 100. In the last case the step from 13 to 27 is 14, so no window runs
    // from 0 to 71.
    const std::vector<Case> cases = {
        {"a C clef: one window from the thick bar to the arc",
         {{0, 13, 50}, {18, 21, 50}, {28, 34, 44}, {54, 62, 42}},
         47,
         {{0, 34}, {28, 62}, {18, 62}, {0, 62}}},
        {"the treble search reaches back two runs only",
         {{0, 13, 50}, {18, 21, 50}, {28, 34, 44}, {54, 62, 42}},
         0,
         {{0, 34}, {28, 62}, {18, 62}}},
        {"a first run short of the band is no bar",
         {{0, 13, 46}, {18, 21, 50}, {28, 34, 44}, {54, 62, 42}},
         47,
         {{0, 34}, {28, 62}, {18, 62}}},
        {"bars more than an eighth of the height apart are no pair",
         {{0, 13, 50}, {27, 30, 50}, {37, 43, 44}, {63, 71, 42}},
         47,
         {{0, 30}, {0, 43}, {37, 71}, {27, 71}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<int16_t, 120> counts;
        // The staff lines' 4 lies far below the threshold of 31, so the columns between strokes
        // separate the runs.
        counts.fill(4);
        // A stroke's last column belongs to it, hence the one added for std::fill's open end. Its
        // count replaces the staff lines' 4 and is not added to it.
        for (const Stroke& s : c.strokes)
            std::fill(counts.begin() + s.first, counts.begin() + s.last + 1, static_cast<int16_t>(s.count));
        std::vector<Window> windows;
        WalkClefRuns(counts.data(), static_cast<int>(counts.size()), 31, 100, c.nBarCount,
                     [&](int s, int e) { windows.emplace_back(s, e); });
        // Comparing the vectors checks the order in which the windows are reported as well as the
        // windows themselves.
        EXPECT_EQ(windows, c.windows);
    }
}

// The clef rules' memberships at their bounds: treble rule 0 in classify
// mode has lowZero = lowOne, and a feature that cannot be measured sits
// below lowZero with its weight still counted.
TEST(ClefDetection, RuleMembershipsAtTheirBounds)
{
    struct Case {
        const char* name;
        std::array<double, 5> rule;   // lowZero, lowOne, highOne, highZero, value
        double membership;
    };
    // In the last case a value one below lowZero, 0.15 - 1 = -0.85, stands for a feature that was
    // not measured.
    const std::vector<Case> cases = {
        {"on lowOne", {0.8, 1.2, 2, 3, 1.2}, 1.0},
        {"on highOne", {0.8, 1.2, 2, 3, 2.0}, 1.0},
        {"on lowZero, rising", {0.8, 1.2, 2, 3, 0.8}, 0.0},
        {"on highZero, falling", {0.8, 1.2, 2, 3, 3.0}, 0.0},
        {"lowZero = lowOne, at it", {-0.4, -0.4, -0.2, 0.05, -0.4}, 1.0},
        {"lowZero = lowOne, inside", {-0.4, -0.4, -0.2, 0.05, -0.3}, 1.0},
        {"lowZero = lowOne, below", {-0.4, -0.4, -0.2, 0.05, -0.41}, 0.0},
        {"not measured", {0.15, 0.4, 1, 1, 0.15 - 1}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table starts zeroed and its third row is never set, so that row has weight 0 and
        // adds nothing to either sum.
        double table[3][trapezoidColumns] = {};
        // Each value goes in by its column's name, so the test does not depend on the order of the
        // table's columns.
        const auto set = [&](int r, double weight, const std::array<double, 5>& v) {
            table[r][trapezoidWeight] = weight;
            table[r][trapezoidLowerFoot] = v[0];
            table[r][trapezoidLowerShoulder] = v[1];
            table[r][trapezoidUpperShoulder] = v[2];
            table[r][trapezoidUpperFoot] = v[3];
            table[r][trapezoidValue] = v[4];
        };
        set(0, 1.5, c.rule);
        set(1, 1.0, {0, 0, 1, 1, 0.5});
        // The rule takes its weight share whatever its membership.
        EXPECT_DOUBLE_EQ(TrapezoidScore(table, 3), (1.5 * c.membership + 1.0) / 2.5);
        // Read after the score because the scoring writes the membership into the table. With
        // membership 1 the score is 2.5 / 2.5 = 1, with 0 it is 1.0 / 2.5 = 0.4.
        EXPECT_DOUBLE_EQ(table[0][trapezoidMembership], c.membership);
    }
}

// A staff of spacing 20 at rows 100 .. 180 and the band of the C-clef
// finder's profile (rows 120 .. 160) as the percussion test reads it.
class PercussionPage {
public:
    // Each entry of bars is the left column of a bar 3 columns wide.
    explicit PercussionPage(const std::vector<int>& bars, int barTop = 120, int barBottom = 162)
    {
        TStaffRecord record{};
        m_page.StraightStaff(record, 50, 550, 100);
        for (int x : bars)
            m_page.Fill(CRect(x, barTop, x + 3, barBottom));
        // Made only now because the staff and the bars must be on the page before it is read.
        m_pRun = std::make_unique<test::DrawnPageRun>(m_page);
        SetShortRect(region, 40, 100, 160, 180);
        // The band keeps the region's columns and narrows only the rows, so the profile fits the
        // region that Score passes along with it.
        TShortRect band = region;
        band.top = 120;
        band.bottom = 160;
        // The profile call needs these three as outputs; the test uses only the counts.
        int nMin = 0;
        int nMax = 0;
        int nMean = 0;
        const CRunLengthImage& runs = m_pRun->recognizer.GetRuns();
        runs.GetColumnProfile(band, nMin, nMax, nMean, counts.data(), runs.m_pColumnData);
    }

    double Score(TShortRect& box)
    {
        // No case expects -1, so a finder that left the score unset would fail the comparison.
        double score = -1.0;
        m_pRun->recognizer.FindPercussionClef(region, region, counts.data(), box, score);
        return score;
    }

    TShortRect region{};
    std::array<int16_t, 200> counts{};

private:
    // Declared before the run, so that the page is built first and outlives it.
    test::StaffPage m_page{600, 300};
    std::unique_ptr<test::DrawnPageRun> m_pRun;
};

// Spacing 20 makes s = 20: bars counting 37 to 43 in the band, 9 to 19
// columns apart, from the second line to the fourth.
TEST(ClefDetection, APercussionClefIsTwoBarsFromTheSecondToTheFourthLine)
{
    struct Case {
        const char* name;
        std::vector<int> bars;
        int top;
        int bottom;
        double score;
    };
    // The pair's bars start 13 columns apart, inside 9 to 19; 6 and 24 fall outside. Bars from 130
    // to 150 cover only about 20 rows of the band, short of 37.
    const std::vector<Case> cases = {
        {"a pair", {80, 93}, 120, 162, 1.0},
        {"one bar", {80}, 120, 162, 0.0},
        {"too close", {80, 86}, 120, 162, 0.0},
        {"too far apart", {80, 104}, 120, 162, 0.0},
        {"too short", {80, 93}, 130, 150, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PercussionPage page(c.bars, c.top, c.bottom);
        TShortRect box{};
        EXPECT_DOUBLE_EQ(page.Score(box), c.score);
        // The box is checked only where a clef is expected. Its rows are the band's 120 to 160,
        // although the bars are drawn down to 162, and its columns must take in both bars, with 2
        // columns of play at the left.
        if (c.score > 0.0) {
            EXPECT_EQ(box.top, 120);
            EXPECT_EQ(box.bottom, 160);
            EXPECT_LE(box.left, c.bars[0] + 2);
            EXPECT_GE(box.right, c.bars[1]);
        }
    }
}

} // namespace
} // namespace tv
