/*
 * Checks the arithmetic of a sloping beam line, the stem list and ink tests of the record that
 * holds such a line, and the walk over stems sharing one beam level. The line tests work on plain
 * numbers without a page. Tests that read ink draw bars and stems on a small page, then set by
 * hand the line that describes them, so the drawing and the line must agree in their coordinates.
 * A stem entry names a staff, a group number within that staff and an end, 0 for the upper and 1
 * for the lower; reading a group's box or beam counts needs a group on the page under that number.
 */
#include "Recognition/BeamLine.h"
#include "Recognition/LocBeamPage.h"
#include "Recognition/BeamStemRun.h"

#include "BeamTestPage.h"
#include "Recognition/LocExc.h"
#include "Recognition/Ordivo/SlantBar.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;

// The slope is stored as given and not worked out from the ends, so a caller can pass ends and a
// slope that disagree. pLocSet is not set here; tests that read ink set it afterwards.
TBeamLine MakeLine(int x1, int y1, int x2, int y2, int thickness, double slope, int count = 1)
{
    TBeamLine line;
    line.valid = 1;
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    line.thickness = thickness;
    line.slope = slope;
    line.count = count;
    return line;
}

TEST(BeamLine, GeometryAlongTheSlope)
{
    TBeamLine line;
    // The slope comes from the ends, (60 - 50) / (110 - 10) = 0.1, so column 60 lies at row 50 +
    // 50 * 0.1 = 55.
    line.FromSlantBar(ordivo::TSlantBar().Set(10, 50, 110, 60, 6), nullptr);
    EXPECT_EQ(line.valid, 1);
    EXPECT_EQ(line.count, 1);
    EXPECT_DOUBLE_EQ(line.slope, 0.1);
    EXPECT_EQ(line.GetYAt(60), 55);
    EXPECT_EQ(line.GetYAt(10), 50);
    // A bar without width has no slope.
    TBeamLine upright;
    upright.FromSlantBar(ordivo::TSlantBar().Set(10, 50, 10, 70, 6), nullptr);
    EXPECT_DOUBLE_EQ(upright.slope, 0.0);

    EXPECT_EQ(BeamLineYAt(POINT{10, 50}, 0.1, 60), 55);
    // The distance is counted in rows at the point's own column and has no sign: the line is at
    // row 55 there, so rows 59 and 51 are both 4 away.
    EXPECT_EQ(BeamLineDistance(POINT{60, 59}, POINT{10, 50}, 0.1), 4);
    EXPECT_EQ(BeamLineDistance(POINT{60, 51}, POINT{10, 50}, 0.1), 4);

    // An end that stays keeps its row; a moved one follows the line.
    line.SetSpan(10, 60);
    EXPECT_EQ(line.y1, 50);
    EXPECT_EQ(line.y2, 55);
    // Only the left end moves now: 50 + 20 * 0.1 = 52. The right end stays at column 60 and keeps
    // row 55.
    line.SetSpan(30, 60);
    EXPECT_EQ(line.y1, 52);
    EXPECT_EQ(line.x1, 30);
    line.y2 = 61;
    // The ends are now (30, 52) and (60, 61), which gives (61 - 52) / (60 - 30).
    line.UpdateSlope();
    EXPECT_DOUBLE_EQ(line.slope, 9.0 / 30);
    // With no width there is nothing to divide by, so UpdateSlope keeps the last slope, unlike
    // FromSlantBar, which starts such a line at 0.
    line.x2 = line.x1;
    line.UpdateSlope();
    EXPECT_DOUBLE_EQ(line.slope, 9.0 / 30);
}

TEST(BeamLine, NormalizeOrdersTheEndsAndMovesOntoTheUpperEdge)
{
    // A leftward trace of the lower edge: after the swap the left end is
    // at row 4, six rows below the band's top, which the page cuts at 0.
    TBeamLine line = MakeLine(100, 30, 10, 4, -6, 0.0);
    // The negative thickness marks a lower edge. Both ends move up by 6, so the right one goes
    // from 30 to 24 and the left one from 4 to -2, cut to 0; the thickness then turns positive.
    line.Normalize();
    EXPECT_EQ(line.x1, 10);
    EXPECT_EQ(line.y1, 0);
    EXPECT_EQ(line.x2, 100);
    EXPECT_EQ(line.y2, 24);
    EXPECT_EQ(line.thickness, 6);
    // A second call must change nothing: the ends are in order and the thickness is positive, so
    // there is neither a swap nor another shift.
    line.Normalize();
    EXPECT_EQ(line.y1, 0);
    EXPECT_EQ(line.y2, 24);
}

TEST(BeamLine, AdjustBeamCountCorrectsAStackOffTheMeanThickness)
{
    // The stack's total, count * thickness, is held against count * mean with 2 rows of tolerance.
    // A corrected count shares the same total out again, with half the new count added first so
    // that the division rounds.
    struct Case {
        int count, thickness, mean;
        int wantCount, wantThickness;
    };
    const std::vector<Case> cases = {
        {2, 7, 5, 3, 5},   // 14 - 2 > 10: one more beam, (14 + 1) / 3
        {3, 3, 5, 2, 5},   // 9 + 2 < 15: one less, (9 + 1) / 2
        {2, 5, 5, 2, 5},   // as expected
        {2, 6, 5, 2, 6},   // 12 - 2 = 10: not clearly off
        {1, 12, 5, 1, 12}, // a single beam is never split
        {2, 0, 5, 2, 0},   // no thickness: nothing to judge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.thickness << " mean " << c.mean);
        TStaveParams params;
        params.SetBeamThickness(c.mean);
        TBeamLine line = MakeLine(0, 0, 50, 0, c.thickness, 0.0, c.count);
        line.AdjustBeamCount(params);
        EXPECT_EQ(line.count, c.wantCount);
        EXPECT_EQ(line.thickness, c.wantThickness);
    }
    TStaveParams params;
    params.SetBeamThickness(5);
    // The same 2 x 7 stack against a mean of 5 would become three beams if the line were valid.
    TBeamLine invalid = MakeLine(0, 0, 50, 0, 7, 0.0, 2);
    invalid.valid = 0;
    invalid.AdjustBeamCount(params);
    EXPECT_EQ(invalid.count, 2);
}

TEST(BeamLine, JoinTakesOneTraceOrBridgesBothSidesOfTheStem)
{
    // Both traces start at the stem, column 200, and run outwards: x1 is the shared point and x2
    // the far end, so the left trace has x2 < x1.
    const TBeamLine left = MakeLine(200, 100, 150, 110, 6, -0.2, 1);
    const TBeamLine right = MakeLine(200, 100, 260, 88, 5, -0.2, 2);
    TBeamLine none;

    TBeamLine joined;
    // The result spans the two far ends. Its slope agrees with both traces and with its own ends:
    // (88 - 110) / (260 - 150) = -0.2.
    EXPECT_TRUE(joined.Join(left, right));
    EXPECT_EQ(joined.x1, 150);
    EXPECT_EQ(joined.y1, 110);
    EXPECT_EQ(joined.x2, 260);
    EXPECT_EQ(joined.y2, 88);
    EXPECT_EQ(joined.thickness, 6);
    EXPECT_EQ(joined.count, 2);
    EXPECT_DOUBLE_EQ(joined.slope, -0.2);

    EXPECT_TRUE(joined.Join(none, right));
    EXPECT_EQ(joined.x2, 260);
    EXPECT_EQ(joined.count, 2);
    // A lone trace is taken over as it runs, without ordering its ends, so x2 holds the far left
    // column 150 and not the stem's 200.
    EXPECT_TRUE(joined.Join(left, none));
    EXPECT_EQ(joined.x2, 150);
    EXPECT_FALSE(joined.Join(none, none));
    EXPECT_EQ(joined.valid, 0);

    // Slopes 0.9 apart, or edges of both kinds, do not make one beam.
    TBeamLine steep = right;
    steep.slope = 0.8;
    EXPECT_FALSE(joined.Join(left, steep));
    TBeamLine lowerEdge = right;
    lowerEdge.thickness = -5;
    EXPECT_FALSE(joined.Join(left, lowerEdge));
    // Two traces both running right are not the two sides of one stem.
    EXPECT_FALSE(joined.Join(right, right));
}

TEST(BeamLine, BlendSlopeWeighsByExtent)
{
    TBeamLine line = MakeLine(0, 0, 30, 0, 5, 0.3);
    // Widths 30 and 10 give the weights 30 / 40 and 10 / 40, so the blend is 0.225 - 0.025 = 0.2.
    line.BlendSlope(MakeLine(0, 0, 10, 0, 5, -0.1));
    EXPECT_NEAR(line.slope, 0.75 * 0.3 + 0.25 * -0.1, 1e-12);
    // A line without width has no weight of its own and takes the other's slope whole; the reverse
    // case below leaves the slope alone.
    TBeamLine point = MakeLine(5, 0, 5, 0, 5, 0.3);
    point.BlendSlope(MakeLine(0, 0, 10, 0, 5, -0.1));
    EXPECT_DOUBLE_EQ(point.slope, -0.1);
    TBeamLine keep = MakeLine(0, 0, 30, 0, 5, 0.3);
    keep.BlendSlope(MakeLine(7, 0, 7, 0, 5, -0.1));
    EXPECT_DOUBLE_EQ(keep.slope, 0.3);
}

TEST(LocBeamPage, AStaffSpanRefusesStemsOutsideTheStavesItJoins)
{
    struct Case {
        const char* what;
        int flagA, flagB;
        std::vector<int> staves;
        int newStaff;
        bool bTaken;
    };
    const std::vector<Case> cases = {
        {"flag B 0: past the span", 1, 0, {2, 4, 3}, 5, false},
        {"flag B 0: inside the span", 1, 0, {2, 4, 3}, 3, true},
        {"flag B 0: the span's edge", 1, 0, {2, 4, 3}, 4, true},
        {"flag B 0: two staves have no middle", 1, 0, {2, 4}, 5, true},
        {"flag A 0: another staff", 0, 1, {2, 2}, 3, false},
        {"flag A 0: the same staff", 0, 1, {2, 2}, 2, true},
        {"flags 1: anything", 1, 1, {2, 4, 3}, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLocBeamPage beam;
        for (size_t i = 0; i < c.staves.size(); ++i)
            ASSERT_EQ(beam.AddStem(c.staves[i], int(i), 0), int(i));
        // The flags are set only after the first stems are in. Otherwise those stems, such as
        // staff 4 after staff 2, would be judged by the very rule under test.
        beam.spanFlagA = c.flagA;
        beam.spanFlagB = c.flagB;
        EXPECT_EQ(beam.AddStem(c.newStaff, 50, 0) >= 0, c.bTaken);
    }
}

TEST(LocBeamPage, StemListKeepsAtMost32AndChecksItsIndices)
{
    CLocBeamPage beam;
    for (int i = 0; i < LOC_BEAM_STEMS; ++i)
        ASSERT_EQ(beam.AddStem(0, i, 0), i);
    // AddStem returns the new entry's index, or -1 when the list is full, and then leaves the
    // count as it was.
    EXPECT_EQ(beam.AddStem(0, 99, 0), -1);
    EXPECT_EQ(beam.stemCount, LOC_BEAM_STEMS);

    // Removal closes the gap: each later entry moves down one, so stem 5 is now at index 4, and
    // the freed last slot is set back to -1.
    beam.RemoveStem(0);
    EXPECT_EQ(beam.stemCount, 31);
    EXPECT_EQ(beam.GetStemEntry(0).stem, 1);
    EXPECT_EQ(beam.stems[31].staff, -1);
    EXPECT_EQ(beam.FindStem(0, 5, 0), 4);
    EXPECT_EQ(beam.FindStem(0, 5, 1), -1);
    EXPECT_TRUE(beam.HasStem(0, 31));
    EXPECT_FALSE(beam.HasStem(0, 0));
    // The bound is stemCount, now 31, and not the array's 32 slots, so index 31 is refused
    // although the slot exists.
    for (int bad : {-1, 31}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(beam.GetStemEntry(bad), CLocExc_BadNumStem);
        EXPECT_THROW(beam.StemEntryAt(bad), CLocExc_BadNumStem);
        EXPECT_THROW(beam.SetStemEntry(bad, 0, 0, 0), CLocExc_BadNumStem);
        EXPECT_THROW(beam.RemoveStem(bad), CLocExc_BadNumStem);
    }
    beam.SetStemEntry(2, 3, 7, 1);
    EXPECT_EQ(beam.FindStem(3, 7, 1), 2);

    // Another beam's stems join once each.
    CLocBeamPage other;
    other.AddStem(3, 7, 1);
    other.AddStem(5, 1, 0);
    CLocBeamPage small;
    small.AddStem(3, 7, 1);
    small.AddStemsOf(other);
    EXPECT_EQ(small.stemCount, 2);
    EXPECT_EQ(small.GetStemEntry(1).staff, 5);
    // One slot is free and (3, 7, 1) is already at index 2. Were it added again, it would take
    // that slot and (5, 1, 0) would find the list full.
    beam.AddStemsOf(other);
    EXPECT_EQ(beam.stemCount, 32);
    EXPECT_TRUE(beam.HasStem(5, 1));

    beam.Reset();
    EXPECT_EQ(beam.stemCount, 0);
    EXPECT_EQ(beam.spanFlagA, 1);
    EXPECT_EQ(beam.stems[0].stem, -1);
}

TEST(LocBeamPage, SortAndMainStaff)
{
    CLocBeamPage beam;
    for (const auto& [staff, stem, side] : std::vector<std::tuple<int, int, int>>{
             {1, 3, 1}, {2, 0, 0}, {2, 5, 1}, {1, 7, 0}})
        beam.AddStem(staff, stem, side);
    int nStaff = -1;
    int nSide = -1;
    beam.GetMainStaff(nStaff, nSide);
    EXPECT_EQ(nStaff, 1);   // staves 1, 2, 2, 1: the first met on a tie
    EXPECT_EQ(nSide, 1);    // half of the stems meet a lower end
    // Leaves staves 2, 2, 1 with sides 0, 1, 0. The side is counted over all stems, one lower end
    // in three, hence 0; over staff 2 alone it would be half, which gives 1.
    beam.RemoveStem(0);
    beam.GetMainStaff(nStaff, nSide);
    EXPECT_EQ(nStaff, 2);
    EXPECT_EQ(nSide, 0);

    beam.AddStem(0, 2, 0);
    beam.AddStem(2, 9, 0);
    // Staves ascend, but stem numbers descend within a staff. A staff numbers its groups from
    // right to left, so this puts the stems of each staff from left to right.
    beam.SortStems();
    const std::vector<std::pair<int, int>> want = {{0, 2}, {1, 7}, {2, 9}, {2, 5}, {2, 0}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(beam.stems[i].staff, want[i].first) << i;
        EXPECT_EQ(beam.stems[i].stem, want[i].second) << i;
    }

    CLocBeamPage empty;
    EXPECT_THROW(empty.GetMainStaff(nStaff, nSide), CLocExc_NoStemsInBeam);
}

TEST(LocBeamPage, FindStaffGivesTheStaffHoldingMostOfTheBeam)
{
    // Staves at 100 and 400: the boundary between them is row 290.
    BeamTestPage page({100, 400}, nullptr);
    struct Case {
        const char* what;
        int top, bottom;
        int want;
    };
    const std::vector<Case> cases = {
        {"above the boundary", 200, 260, 0},
        {"70 % above", 220, 320, 0},
        {"half across", 240, 340, -1},
        {"30 % above", 260, 360, 1},
        {"below", 300, 360, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLocBeamPage beam(&page.Set());
        beam.line = MakeLine(500, c.top, 600, c.top, 4, 0.0);
        // Assigning the line replaced all of it, pLocSet included, so the page has to be set after
        // that and not before.
        beam.line.pLocSet = &page.Set();
        // Emptying the staff makes the group added next number 0 again, the number the beam's
        // entry uses; otherwise each later case would still measure the first case's box.
        page.Set().GetStaveData(0)->stemCount = 0;
        // The stem's box carries the extent that is split at the boundary: rows 220 to 320 have 70
        // of 100 rows above 290, rows 240 to 340 have 50 on either side and so no winner.
        page.AddGroup(0, CRect(500, c.top, 502, c.bottom));
        beam.AddStem(0, 0, 0);
        EXPECT_EQ(beam.FindStaff(), c.want);
    }
    BeamTestPage single({100}, nullptr);
    CLocBeamPage beam(&single.Set());
    // With a single staff the answer needs neither a line nor stems.
    EXPECT_EQ(beam.FindStaff(), 0);
}

TEST(LocBeamPage, MergeTakesInABeamThatContinuesAcrossASolidGap)
{
    // Two level beams 8 rows thick, columns 300-399 and 403-502; the gap
    // is inked on one page and blank on the other.
    for (const bool bSolid : {true, false}) {
        SCOPED_TRACE(bSolid ? "solid gap" : "empty gap");
        BeamTestPage page({100}, [&](test::StaffPage& p) {
            p.Beam(300, 250, 400, 250, 8);
            p.Beam(403, 250, 503, 250, 8);
            if (bSolid)
                p.Beam(400, 250, 403, 250, 8);
        });
        CLocBeamPage left(&page.Set());
        left.line = MakeLine(300, 250, 399, 250, 8, 0.0);
        left.line.pLocSet = &page.Set();
        CLocBeamPage right(&page.Set());
        right.line = MakeLine(403, 250, 502, 250, 8, 0.0);
        // Lines and arguments are the same on both pages, so only the ink in columns 400 to 402
        // can decide the result.
        EXPECT_EQ(left.Merge(right, 10, page.Params(0)), bSolid ? 1 : 0);
        EXPECT_EQ(left.line.x2, bSolid ? 502 : 399);
    }
    BeamTestPage page({100}, [](test::StaffPage& p) { p.Beam(300, 250, 503, 250, 8); });
    CLocBeamPage beam(&page.Set());
    beam.line = MakeLine(300, 250, 399, 250, 8, 0.0);
    beam.line.pLocSet = &page.Set();
    struct Case {
        const char* what;
        TBeamLine other;
    };
    // The page is inked without a break from 300 to 502, so each refusal comes from the geometry.
    // The beam's band is rows 250 to 257: row 258 is already just below it.
    const std::vector<Case> refused = {
        {"too far", MakeLine(420, 250, 500, 250, 8, 0.0)},
        {"wholly below", MakeLine(350, 262, 450, 262, 8, 0.0)},
        {"too thin", MakeLine(350, 250, 450, 250, 3, 0.0)},
        {"too steep", MakeLine(350, 250, 450, 340, 8, 0.9)},
        {"off the line", MakeLine(350, 258, 450, 258, 8, 0.0)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        CLocBeamPage other;
        other.line = c.other;
        EXPECT_EQ(beam.Merge(other, 10, page.Params(0)), 0);
    }
    CLocBeamPage overlapping;
    overlapping.line = MakeLine(350, 251, 450, 251, 6, 0.0);
    // This relies on the refused merges having left the beam as it was, still ending at 399. One
    // row of offset is tolerated, and thicknesses 8 and 6 average to 7.
    EXPECT_EQ(beam.Merge(overlapping, 10, page.Params(0)), 1);
    EXPECT_EQ(beam.line.x1, 300);
    EXPECT_EQ(beam.line.x2, 450);
    EXPECT_EQ(beam.line.thickness, 7);
}

TEST(LocBeamPage, StemBoxesMeetTheBeamAtTheirEnds)
{
    // A level beam at rows 250-257 over columns 300-500, its stems' boxes
    // hanging from it or standing on it.
    BeamTestPage page({100}, [](test::StaffPage& p) {
        p.Beam(300, 250, 501, 250, 8);
        p.Stem(300, 250, 330);
        p.Stem(510, 230, 257);   // right of the beam's end, reached by ink
        // Carries the ink on to column 511, past the line's end at 500. The box at 506 is reached
        // through it, while the one at 520 has paper in between.
        p.Beam(500, 250, 512, 250, 8);
    });
    CLocBeamPage beam(&page.Set());
    beam.line = MakeLine(300, 250, 500, 250, 8, 0.0);
    beam.line.pLocSet = &page.Set();
    struct Case {
        const char* what;
        CRect box;
        int want, wantSide;
    };
    const std::vector<Case> cases = {
        {"hangs from it", CRect(300, 250, 312, 330), 1, 0},
        {"stands on it", CRect(400, 190, 412, 258), 1, 1},
        {"far right", CRect(700, 190, 712, 258), 0, -1},
        {"right, joined by ink", CRect(506, 230, 512, 257), 1, 1},
        {"right over paper", CRect(520, 200, 526, 257), 0, -1},
        {"a staff height away", CRect(400, 350, 412, 420), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int nSide = -1;
        EXPECT_EQ(beam.MatchStemBox(c.box, 30, nSide, page.Params(0)), c.want);
        // The side means something only after a match, so the -1 in the refused cases is not
        // compared.
        if (c.want == 1) {
            EXPECT_EQ(nSide, c.wantSide);
        }
    }
    // A beam that holds only upper ends takes no box it meets at its top
    // from outside the band.
    beam.AddStem(0, 0, 0);
    int nSide = -1;
    // The box starts at row 264, seven rows below the band's last row 257, and is still taken by
    // its upper end, the kind of end the beam already holds.
    EXPECT_EQ(beam.MatchStemBox(CRect(400, 264, 412, 330), 30, nSide, page.Params(0)), 1);
    EXPECT_EQ(nSide, 0);
}

TEST(LocBeamPage, ReachesBoxThroughSolidInkOnly)
{
    BeamTestPage page({100}, [](test::StaffPage& p) {
        p.Beam(300, 250, 500, 250, 8);
        p.Fill(CRect(320, 250, 340, 310));   // solid from the beam down
        p.Stem(420, 270, 310);               // a stem below a gap
    });
    CLocBeamPage beam(&page.Set());
    beam.line = MakeLine(300, 250, 500, 250, 8, 0.0);
    beam.line.pLocSet = &page.Set();
    EXPECT_EQ(beam.ReachesBox(TBox{320, 290, 20, 20}, page.Params(0)), 1);
    // The box holds part of the stem, but rows 258 to 269 above the stem are blank, so no ink
    // leads down to it from the beam.
    EXPECT_EQ(beam.ReachesBox(TBox{420, 290, 20, 20}, page.Params(0)), 0);
    // Column 600 lies beyond the beam's right end, so there is no beam above this box to start
    // from.
    EXPECT_EQ(beam.ReachesBox(TBox{600, 290, 20, 20}, page.Params(0)), 0);
    EXPECT_EQ(beam.ReachesBox(TBox{320, 320, 20, 40}, page.Params(0)), 0);   // more than 2 s away
}

} // namespace
} // namespace tv

namespace tv {
namespace {

TEST(BeamStemRun, RunsOfStemsSharingABeamLevel)
{
    BeamTestPage page({100}, nullptr);
    // Three stems under a level beam at row 400, their upper ends carrying
    // two, two-then-one and one beams 8 rows apart.
    const struct {
        int x, left, right;
    } stems[] = {{300, 0, 2}, {360, 2, 1}, {420, 1, 0}};
    CLocBeamPage beam(&page.Set());
    beam.line = MakeLine(300, 400, 422, 400, 8, 0.0);
    beam.line.pLocSet = &page.Set();
    for (const auto& s : stems) {
        CLocStem& group = page.AddGroup(0, CRect(s.x, 400, s.x + 2, 480));
        TStemEnd& end = group.ends[CLocStem::endUpper];
        end.firstBeamY = 400;
        end.beamStep = 8;
        end.leftBeams = s.left;
        end.rightBeams = s.right;
        // AddGroup has just put the group last in the staff's table, so its number is the count
        // less one.
        beam.AddStem(0, page.Set().GetStaveData(0)->stemCount - 1, 0);
    }

    TBeamStemRun first(&beam, 1);
    EXPECT_EQ(first.Stems().size(), 3u);
    EXPECT_EQ(first.First(), 0);
    // Last is one past the run's final stem, so three stems give 0 to 3.
    EXPECT_EQ(first.Last(), 3);
    const ordivo::TSlantBar whole = first.GetBar();
    EXPECT_EQ(whole.x1, 302);   // the first stem carries the level on its right only
    // The last stem has its beam on the left only, so the bar stops at the stem's left edge, 420,
    // and not at 422.
    EXPECT_EQ(whole.x2, 420);
    EXPECT_EQ(whole.y1, 400);
    EXPECT_EQ(whole.thickness, 8);
    first.Next();
    EXPECT_FALSE(first.Differs(first.End()));

    // Level 2 needs two beams on the side facing the neighbour. The middle stem has two on its
    // left but one on its right, so the run covers entries 0 and 1 and ends at 360. Its row is one
    // beamStep further down, 400 + 8 = 408.
    TBeamStemRun second(&beam, 2);
    EXPECT_EQ(second.First(), 0);
    EXPECT_EQ(second.Last(), 2);
    const ordivo::TSlantBar inner = second.GetBar();
    EXPECT_EQ(inner.x1, 302);
    EXPECT_EQ(inner.x2, 360);
    EXPECT_EQ(inner.y1, 408);
    second.Next();
    EXPECT_FALSE(second.Differs(second.End()));
    EXPECT_TRUE(TBeamStemRun(&beam, 1).Differs(second));

    // No stem lies above the beam; level 0 is the whole beam at once.
    TBeamStemRun above(&beam, -1);
    EXPECT_TRUE(above.Stems().empty());
    // A run without stems still answers GetBar, with a zero bar and not an exception.
    EXPECT_EQ(above.GetBar().x2, 0);
    TBeamStemRun all(&beam, 0);
    EXPECT_EQ(all.Last(), 3);
    // Level 0 has a single run, so one step leaves First at the stem count.
    all.Next();
    EXPECT_EQ(all.First(), 3);

    // A stem number outside the staff's table.
    beam.SetStemEntry(1, 0, 999, 0);
    EXPECT_THROW(TBeamStemRun(&beam, 1), CLocExc_BadNumStem);
}

} // namespace
} // namespace tv
