#include "Recognition/BeamFitter.h"
#include "Recognition/BeamTrace.h"

#include "BeamTestPage.h"
#include "Recognition/BeamLine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace tv {
namespace {

using ordivo::TSlantBar;
using test::BeamTestPage;
using test::StaffPage;

// A band rThickness rows deep whose top edge runs from (x1, y1) to (x2, y2),
// rounded to the nearest row.
void SlantedBand(StaffPage& page, int x1, int y1, int x2, int y2, int rThickness)
{
    for (int x = x1; x <= x2; ++x) {
        const int top = y1 + static_cast<int>(std::lround(double(y2 - y1) * (x - x1) / std::max(x2 - x1, 1)));
        page.Line(x, x + 1, top, rThickness);
    }
}

TEST(BeamTrace, StackedBeamsCountFromTheRunBelowTheEdge)
{
    struct Case {
        int run, mean, want;
    };
    const std::vector<Case> cases = {
        {4, 6, 1},    // (4 + 3) / 6
        {13, 6, 2},   // (13 + 3) / 6
        {20, 6, 3},   // (20 + 3) / 6 = 3, then (80 + 18) / 30 = 3
        {2, 6, 0},    // (2 + 3) / 6
        {29, 6, 4},   // (29 + 3) / 6 = 5, then (116 + 18) / 30 = 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountStackedBeams(c.run, c.mean), c.want) << c.run << " over " << c.mean;
}

// Beamed groups drawn in code: one to four beams, rising and falling, each
// stack drawn solid (its gaps filled, as scans of small beams merge them),
// traced from a stem's end.
TEST(BeamTrace, DrawnGroupsGiveTheirBeamCountAndSlope)
{
    constexpr int BEAM = 11;
    constexpr int GAP = 3;
    for (int beams = 1; beams <= 4; ++beams)
        for (const double slope : {-0.2, 0.0, 0.15}) {
            SCOPED_TRACE(testing::Message() << beams << " beams, slope " << slope);
            const int x0 = 300;
            const int y0 = 400;
            const int length = 180;
            const int y2 = y0 + static_cast<int>(std::lround(slope * length));
            const int depth = beams * BEAM + (beams - 1) * GAP;
            BeamTestPage page({100}, [&](StaffPage& p) {
                p.Stem(x0 - 2, y0, y0 + 120);
                SlantedBand(p, x0, y0, x0 + length, y2, depth);
            });
            TStaveParams& params = page.Params(0);
            params.SetBeamThickness(BEAM);
            TBeamLine line;
            line.Init(&page.Set());
            ASSERT_EQ(TraceBeam(line, x0, y0, x0 + 100, y0 + 60, params), 1);
            EXPECT_EQ(line.count, beams);
            EXPECT_NEAR(line.slope, slope, 0.02);
            EXPECT_EQ(line.x1, x0);
            EXPECT_NEAR(line.x2, x0 + length, 2);
            EXPECT_NEAR(line.y2, y2, 2);
            EXPECT_GT(line.thickness, 0);
            EXPECT_NEAR(line.thickness * line.count, depth, beams + 1);

            // From the far end leftward along the lower edge: the thickness
            // comes back negative and Normalize turns the line around.
            TBeamLine back;
            back.Init(&page.Set());
            ASSERT_EQ(TraceBeam(back, x0 + length, y2 + depth - 1, x0, y2 - 60, params), 1);
            EXPECT_LT(back.thickness, 0);
            EXPECT_EQ(back.count, beams);
            back.Normalize();
            EXPECT_NEAR(back.x1, x0, 2);
            // The rows move up by one beam: onto the lowest beam's top.
            EXPECT_NEAR(back.y1, y0 + depth - back.thickness, 2);
        }
}

TEST(BeamTrace, OnlyTracesLongerThanSixteenColumnsAreFitted)
{
    // Spacing 10: the staff is 40 high, so a third of it is 13 columns.
    for (const int columns : {16, 17}) {
        SCOPED_TRACE(columns);
        BeamTestPage page({100}, [&](StaffPage& p) { SlantedBand(p, 300, 300, 300 + columns - 1, 300 + columns / 4, 5); },
                          10);
        TStaveParams& params = page.Params(0);
        params.SetBeamThickness(5);
        TBeamLine line;
        line.Init(&page.Set());
        ASSERT_EQ(TraceBeam(line, 300, 300, 400, 360, params), 1);
        EXPECT_EQ(line.x2 - line.x1 + 1, columns);
        if (columns == 16)
            EXPECT_DOUBLE_EQ(line.slope, 0.0);
        else
            EXPECT_NEAR(line.slope, 0.25, 0.06);
    }
}

TEST(BeamTrace, ShortOrBrokenTracesFail)
{
    BeamTestPage page({100}, [](StaffPage& p) {
        p.Beam(300, 300, 320, 300, 8);   // 20 columns: under a third of the staff
        p.Fill(CRect(500, 300, 700, 340));   // a block, no beam: too thick to count
    });
    TStaveParams& params = page.Params(0);
    TBeamLine line;
    line.Init(&page.Set());
    EXPECT_EQ(TraceBeam(line, 300, 300, 400, 360, params), 0);
    EXPECT_EQ(TraceBeam(line, 900, 300, 1000, 360, params), 0);   // paper only
    EXPECT_EQ(line.valid, 0);
}

TEST(BeamTrace, LeastSquaresLineAndSlantedBands)
{
    const std::array<int16_t, 5> rising = {10, 12, 14, 16, 18};
    double slope = 0.0;
    double intercept = 0.0;
    LeastSquaresLine(5, 1, 5, rising.data(), slope, intercept);
    EXPECT_NEAR(slope, 2.0, 1e-12);
    EXPECT_NEAR(intercept, 0.0, 1e-9);
    LeastSquaresLine(5, 0, 5, rising.data(), slope, intercept);
    EXPECT_EQ(slope, 0.0);
    EXPECT_EQ(intercept, 0.0);

    BeamTestPage page({100}, [](StaffPage& p) { SlantedBand(p, 300, 400, 400, 420, 8); });
    const CRunLengthImage& image = *page.Set().GetRunImage();
    std::vector<int16_t> counts(200);
    int nMin = 0, nMax = 0, nMean = 0;
    EXPECT_EQ(MeasureSlantedBand(POINT{300, 400}, 101, 8, 0.2, counts.data(), nMin, nMax, nMean, image), 101);
    EXPECT_GE(nMin, 7);
    EXPECT_EQ(nMax, 8);
    EXPECT_EQ(MeasureSlantedBand(POINT{300, 380}, 101, 8, 0.2, counts.data(), nMin, nMax, nMean, image), 101);
    EXPECT_EQ(nMax, 0);
    // Cut at the page's right edge; nothing without height.
    EXPECT_EQ(MeasureSlantedBand(POINT{1150, 400}, 100, 8, 0.0, counts.data(), nMin, nMax, nMean, image), 50);
    EXPECT_EQ(MeasureSlantedBand(POINT{300, 400}, 100, 0, 0.0, counts.data(), nMin, nMax, nMean, image), 0);
}

TEST(BeamTrace, ProbeBeamBandFindsASolidBandBetweenTwoRows)
{
    // A level beam 8 rows thick at rows 300-307 over columns 300-399, and
    // a short one at rows 500-507 over columns 300-319.
    BeamTestPage page({100}, [](StaffPage& p) {
        p.Beam(300, 300, 400, 300, 8);
        p.Beam(300, 500, 320, 500, 8);
    });
    const CRunLengthImage& image = *page.Set().GetRunImage();
    const TStaveParams& params = page.Params(0);
    // Rows 296 and 308: probes 3 rows high; the band passes at the seventh
    // probe (row 305), which moves both rows down by 3.
    int y1 = 296;
    int y2 = 308;
    int nOut = -1;
    EXPECT_EQ(ProbeBeamBand(y1, y2, nOut, 300, 350, 0.0, params, image), 1);
    EXPECT_EQ(nOut, 308);
    EXPECT_EQ(y1, 299);
    EXPECT_EQ(y2, 311);
    struct Case {
        const char* what;
        int y1, y2;
    };
    const std::vector<Case> refused = {
        {"paper between the rows", 696, 708},
        {"rows too close together", 298, 301},
        {"a band that thins out in the first third", 496, 508},
    };
    for (const Case& c : refused) {
        int a = c.y1;
        int b = c.y2;
        EXPECT_EQ(ProbeBeamBand(a, b, nOut, 300, 350, 0.0, params, image), 0) << c.what;
    }
}

TEST(BeamTrace, ProbeBeamBandWorksUpwardsAndLeftwardsAtTheRowsOfXa)
{
    // A level beam 10 rows thick at rows 300-309 with paper below it, and a
    // beam 8 thick falling 1 row in 10 from (200, 500).
    BeamTestPage page({100}, [](StaffPage& p) {
        p.Beam(300, 300, 400, 300, 10);
        p.Beam(200, 500, 400, 520, 8);
    });
    const CRunLengthImage& image = *page.Set().GetRunImage();
    const TStaveParams& params = page.Params(0);
    // Upwards from row 318: the band along it lies between the two rows
    // given back, on the beam, not below them on the paper.
    int y1 = 318;
    int y2 = 308;
    int nOut = -1;
    EXPECT_EQ(ProbeBeamBand(y1, y2, nOut, 300, 350, 0.0, params, image), 1);
    EXPECT_GT(y1, y2);
    EXPECT_GE(std::min(y1, y2), 298);
    EXPECT_LE(std::max(y1, y2), 312);
    // Leftwards along the slope: the rows given back are those at xa, where
    // the beam's top lies at row 515.
    y1 = 509;
    y2 = 521;
    EXPECT_EQ(ProbeBeamBand(y1, y2, nOut, 350, 300, 0.1, params, image), 1);
    // (The probes step by 3 rows, so y1 may lie up to 2 rows above it.)
    EXPECT_NEAR(y1, 514, 1);
    EXPECT_NEAR(nOut, 522, 1);
}

TEST(BeamFitter, CandidatesChooseCleanOutsideThenInkThenLength)
{
    const auto bar = [](int x1, int x2, int t, int ink, int outside) {
        TBeamFitter::Bar b;
        b.bar = TSlantBar().Set(x1, 100, x2, 100, t);
        b.ink = ink;
        b.outside = outside;
        return b;
    };
    struct Case {
        const char* what;
        TBeamFitter::Bar r, p;
        bool bTaken;
    };
    const int s = 20;
    const std::vector<Case> cases = {
        {"equal ink, 5 thicker but 3 s shorter", bar(0, 160, 6, 900, 0), bar(0, 100, 11, 900, 0), false},
        {"equal ink, 3 s longer though thinner", bar(0, 100, 11, 900, 0), bar(0, 160, 6, 900, 0), true},
        {"equal ink, thicker and as long", bar(0, 100, 6, 900, 0), bar(0, 95, 8, 950, 0), true},
        {"clearly more ink", bar(0, 160, 6, 850, 0), bar(0, 60, 6, 951, 0), true},
        {"clearly less ink", bar(0, 60, 6, 951, 0), bar(0, 160, 6, 850, 0), false},
        {"outside inked", bar(0, 160, 6, 900, 0), bar(0, 160, 6, 1000, 401), false},
        {"clean outside wins", bar(0, 160, 6, 1000, 401), bar(0, 60, 6, 800, 400), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBeamFitter::IsBetterCandidate(c.r, c.p, s), c.bTaken) << c.what;
}

TEST(BeamFitter, ABeamAtTheStemsTopGivesATopLineOnly)
{
    // s = 20: a beam 10 rows (half a spacing) thick leaves the stem's top
    // to the right; the stem's bottom is bare.
    BeamTestPage page({100}, [](StaffPage& p) {
        p.Stem(300, 400, 480);
        p.Beam(300, 400, 460, 400, 10);
    });
    CLocStem& stem = page.AddGroup(0, CRect(300, 400, 302, 480));
    const TBeamFitter fitter(&stem, &page.Params(0), &page.Set());
    TBeamLine top;
    TBeamLine bottom;
    top.Init(&page.Set());
    bottom.Init(&page.Set());
    fitter.FindBeams(top, bottom);
    ASSERT_EQ(top.valid, 1);
    EXPECT_EQ(bottom.valid, 0);
    EXPECT_LE(top.x1, 302);
    EXPECT_GE(top.x2, 440);
    EXPECT_NEAR(top.y1, 400, 2);
    EXPECT_NEAR(top.slope, 0.0, 0.02);
    EXPECT_GE(top.thickness, 7);
}

TEST(BeamFitter, AStartBarOnAStaffLineIsRefused)
{
    // Heavy staff lines, 7 rows thick (a spacing-wide segment holds 140
    // black pixels): a bar on one is solid ink but holds less than 1.6
    // times a segment. A beam twice as thick passes.
    struct Case {
        const char* what;
        int rows, thickness;
        bool bTaken;
    };
    const std::vector<Case> cases = {{"staff line", 7, 7, false}, {"beam", 14, 14, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeamTestPage page({100}, [&](StaffPage& p) {
            p.Stem(300, 400, 480);
            p.Line(200, 500, 400, c.rows);
        });
        TStaveParams& params = page.Params(0);
        params.lineInk = 7 * 20;
        CLocStem& stem = page.AddGroup(0, CRect(300, 401, 302, 480));
        const TBeamFitter fitter(&stem, &params, &page.Set());
        EXPECT_EQ(fitter.FindStartBar(c.thickness, 0).ink >= 800, c.bTaken);
        params.lineInk = 0;
        EXPECT_EQ(fitter.FindStartBar(c.thickness, 0).ink, -1);
    }
}

TEST(BeamFitter, FitAngleSearchesTwiceTheStartBarAndCutsBackToIt)
{
    // A beam falling to the left of the stem, over columns 60-131.
    BeamTestPage page({100}, [](StaffPage& p) {
        p.Stem(130, 400, 480);
        SlantedBand(p, 60, 414, 131, 400, 8);
    });
    CLocStem& stem = page.AddGroup(0, CRect(130, 400, 132, 480));
    const TBeamFitter fitter(&stem, &page.Params(0), &page.Set());
    TBeamFitter::Bar start;
    start.bar = TSlantBar().Set(100, 406, 119, 406, 8);
    start.ink = fitter.BarInk(start.bar);
    const TBeamFitter::Bar fitted = fitter.FitAngle(start, 0);
    EXPECT_EQ(fitted.bar.x1, 100);
    EXPECT_EQ(fitted.bar.x2, 119);
    EXPECT_GE(fitted.ink, 900);
    EXPECT_GT(fitted.bar.y1, fitted.bar.y2);   // falling to the left
    EXPECT_EQ(SlantBarYAt(TSlantBar().Set(0, 0, 10, 5, 1), 3), 2);   // 1.5 rounds away from zero
    EXPECT_EQ(SlantBarYAt(TSlantBar().Set(0, 0, 10, -5, 1), 3), -2);
}

} // namespace
} // namespace tv
