#include "Recognition/SimileDetector.h"

#include "DrawnPage.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/ocr/TVPix.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::StaffPage;

// A staff of spacing 20 and lines 2 pixels thick from x 50 to 550, its top
// line at row 100: the second line at 120, the middle at 140, the fourth
// at 160. Its half distance of the second and fourth line is 20, so the
// fit walks take 10 steady columns to stop.
constexpr int SIMILE_STAFF_TOP = 100;
constexpr int SIMILE_SECOND_LINE = 120;
constexpr int SIMILE_FOURTH_LINE = 160;
constexpr int SIMILE_MARK_X = 200;

// A measure-repeat mark from column x: a stroke 9 pixels wide rising from
// the fourth line to the second over 30 columns, a dot of 9 pixels in the
// space above the middle line left of it and, unless left out, one below
// it right of it. Its box: columns x .. x + 40, the rows of the lines.
CRect DrawSimileMark(StaffPage& page, int x, bool bLowerDot = true)
{
    const int rise = SIMILE_FOURTH_LINE - SIMILE_SECOND_LINE;
    for (int y = SIMILE_SECOND_LINE; y < SIMILE_FOURTH_LINE + 2; ++y) {
        const int left = x + (SIMILE_FOURTH_LINE + 2 - y) * 30 / rise;
        page.Line(left, left + 9, y);
    }
    page.RoundDot(x, SIMILE_SECOND_LINE + 6, 9);
    if (bLowerDot)
        page.RoundDot(x + 32, SIMILE_FOURTH_LINE - 15, 9);
    return CRect(x, SIMILE_SECOND_LINE, x + 41, SIMILE_FOURTH_LINE + 2);
}

// The grade is the test's to choose.
class GradedSimileDetector : public CSimileDetector {
public:
    double Score() override { return grade; }
    double grade = 1.0;
};

// A drawn page with the staff at index 0 and 35 of its table, and the
// detector's context over it.
class SimilePage {
public:
    SimilePage() : page(600, 300) { page.StraightStaff(record, 50, 550, SIMILE_STAFF_TOP); }

    // The detector over the page as drawn so far, the staff's knots of
    // nLines lines.
    void Start(CSimileDetector& detector, int nLines = 5)
    {
        run = std::make_unique<DrawnPageRun>(page);
        run->info.pGreyImage = &grey;
        run->info.pTextPage = &textPage;
        TStaffRecord staff = record;
        for (TStaffKnot& knot : staff.knots)
            knot.lineCount() = nLines;
        run->table->records[0] = staff;
        run->table->records[35] = staff;
        run->table->staffCount() = 36;
        pTable = run->table.get();
        detector.SetContext(&run->info, run->Set().GetRunImage(), pTable, &pTable);
    }

    StaffPage page;
    TStaffRecord record = {};
    DibImage grey{};
    TVPix textPage;
    std::unique_ptr<DrawnPageRun> run;
    TStaffTable* pTable = nullptr;
};

TEST(SimileDetector, AMarkIsFoundAndFittedBetweenTheLinesAndOtherShapesAreNot)
{
    // Each drawing gives the box offered.
    struct Case {
        const char* what;
        CRect (*draw)(StaffPage& page);
        bool bFound;
        bool bWeak;
    };
    const Case cases[] = {
        {"mark", [](StaffPage& page) { return DrawSimileMark(page, SIMILE_MARK_X); }, true, false},
        {"mark without its lower dot", [](StaffPage& page) { return DrawSimileMark(page, SIMILE_MARK_X, false); },
         true, true},
        {"stroke without dots",
         [](StaffPage& page) {
             for (int y = SIMILE_SECOND_LINE; y < SIMILE_FOURTH_LINE + 2; ++y) {
                 const int left = SIMILE_MARK_X + (SIMILE_FOURTH_LINE + 2 - y) * 30 / 40;
                 page.Line(left, left + 9, y);
             }
             return CRect(SIMILE_MARK_X, SIMILE_SECOND_LINE, SIMILE_MARK_X + 41, SIMILE_FOURTH_LINE + 2);
         },
         false, false},
        {"filled block",
         [](StaffPage& page) {
             page.Fill(CRect(200, 125, 230, 155));
             return CRect(200, SIMILE_SECOND_LINE, 231, SIMILE_FOURTH_LINE + 2);
         },
         false, false},
        {"note head",
         [](StaffPage& page) {
             page.Oval(215, 150, 12, 9, true);
             return CRect(200, SIMILE_SECOND_LINE, 231, SIMILE_FOURTH_LINE + 2);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimilePage p;
        const CRect box = c.draw(p.page);
        CSimileDetector detector;
        p.Start(detector);
        EXPECT_EQ(detector.Detect(0, box), c.bFound) << detector.Score();
        if (!c.bFound)
            continue;
        EXPECT_EQ(detector.m_weak != 0, c.bWeak) << detector.Score();
        EXPECT_EQ(detector.m_staffNumber, 0);
        // Off the second line at the top, above the fourth at the bottom.
        EXPECT_EQ(detector.m_box,
                  CRect(SIMILE_MARK_X, SIMILE_SECOND_LINE + 2, SIMILE_MARK_X + 41, SIMILE_FOURTH_LINE - 1));
    }
}

TEST(SimileDetector, OnlyFiveLineStavesOfTheTableTakeAMarkCloseToTheirLines)
{
    // The margin is 0.15 of the 40 rows from the second to the fourth line.
    struct Case {
        const char* what;
        int nStaff;
        int nLines;
        int top;
        int bottom;
        bool bGreyImage;
        bool bFound;
    };
    const Case cases[] = {
        {"mark", 0, 5, SIMILE_SECOND_LINE, SIMILE_FOURTH_LINE + 2, true, true},
        {"last staff of the table", 35, 5, SIMILE_SECOND_LINE, SIMILE_FOURTH_LINE + 2, true, true},
        {"staff past the table", 36, 5, SIMILE_SECOND_LINE, SIMILE_FOURTH_LINE + 2, true, false},
        {"four-line staff", 0, 4, SIMILE_SECOND_LINE, SIMILE_FOURTH_LINE + 2, true, false},
        {"six-line staff", 0, 6, SIMILE_SECOND_LINE, SIMILE_FOURTH_LINE + 2, true, false},
        {"top at the margin", 0, 5, SIMILE_SECOND_LINE - 6, SIMILE_FOURTH_LINE + 2, true, true},
        {"top past the margin", 0, 5, SIMILE_SECOND_LINE - 7, SIMILE_FOURTH_LINE + 2, true, false},
        {"bottom at the margin", 0, 5, SIMILE_SECOND_LINE, SIMILE_FOURTH_LINE + 6, true, true},
        {"bottom past the margin", 0, 5, SIMILE_SECOND_LINE, SIMILE_FOURTH_LINE + 7, true, false},
        {"page without its grey image", 0, 5, SIMILE_SECOND_LINE, SIMILE_FOURTH_LINE + 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimilePage p;
        const CRect mark = DrawSimileMark(p.page, SIMILE_MARK_X);
        CSimileDetector detector;
        p.Start(detector, c.nLines);
        if (!c.bGreyImage)
            p.run->info.pGreyImage = nullptr;
        EXPECT_EQ(detector.Detect(c.nStaff, CRect(mark.left, c.top, mark.right, c.bottom)), c.bFound);
    }

    // Without the staff table's cell nothing is tested.
    SimilePage p;
    const CRect mark = DrawSimileMark(p.page, SIMILE_MARK_X);
    CSimileDetector detector;
    p.Start(detector);
    detector.SetContext(&p.run->info, p.run->Set().GetRunImage(), p.pTable, nullptr);
    EXPECT_FALSE(detector.Detect(0, mark));
}

TEST(SimileDetector, GradesFromPointSixTwoAreMarksAndFromPointEightOneStrongOnes)
{
    struct Case {
        double grade;
        bool bFound;
        bool bWeak;
    };
    const Case cases[] = {{0.6199, false, false}, {0.62, true, true}, {0.8099, true, true}, {0.81, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        SimilePage p;
        const CRect mark = DrawSimileMark(p.page, SIMILE_MARK_X);
        GradedSimileDetector detector;
        p.Start(detector);
        detector.grade = c.grade;
        detector.m_weak = 7;
        EXPECT_EQ(detector.Detect(0, mark), c.bFound);
        if (c.bFound) {
            EXPECT_EQ(detector.m_weak, c.bWeak ? 1 : 0);
        }
    }
}

TEST(SimileDetector, TheLeftWalkToleratesAOnePixelChangeAndTheRightWalkDoesNot)
{
    // Beside the mark the columns hold the middle line's 2 pixels; a short
    // line of one or two rows in the middle line's space changes their
    // count by that much. Left of the mark it covers columns 192 .. 195,
    // right of it 246 .. 249, both within the walks' 10 steady columns.
    struct Case {
        bool bLeft;
        int nRows;
        int left;
        int right;
    };
    const Case cases[] = {
        {true, 1, SIMILE_MARK_X, SIMILE_MARK_X + 41},
        {true, 2, 192, SIMILE_MARK_X + 41},
        {false, 1, SIMILE_MARK_X, 249},
        {false, 2, SIMILE_MARK_X, 249},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.bLeft ? "left" : "right") << ", rows " << c.nRows);
        SimilePage p;
        const CRect mark = DrawSimileMark(p.page, SIMILE_MARK_X);
        p.page.Line(c.bLeft ? 192 : 246, c.bLeft ? 196 : 250, SIMILE_SECOND_LINE + 13, c.nRows);
        GradedSimileDetector detector;
        p.Start(detector);
        ASSERT_TRUE(detector.Detect(0, mark));
        EXPECT_EQ(detector.m_box.left, c.left);
        EXPECT_EQ(detector.m_box.right, c.right);
    }
}

TEST(SimileDetector, TheRightWalkCrossesAStraightStrokeWiderThanTheBox)
{
    // A stroke 10 pixels wide rising one row every two columns from the
    // fourth line at column 200: between its crossings of the middle line
    // and its ends, 30 columns in a row hold its 5 rows and the line's 2,
    // and its last inked column is 287. Offered by its foot, 200 .. 212,
    // the box is walked out to its end past those equal columns.
    SimilePage p;
    for (int y = SIMILE_SECOND_LINE; y < SIMILE_FOURTH_LINE + 2; ++y) {
        const int left = SIMILE_MARK_X + 2 * (SIMILE_FOURTH_LINE + 1 - y);
        p.page.Line(left, left + 10, y);
    }
    const CRect foot(SIMILE_MARK_X, SIMILE_SECOND_LINE, SIMILE_MARK_X + 12, SIMILE_FOURTH_LINE + 2);
    GradedSimileDetector fitOnly;
    p.Start(fitOnly);
    ASSERT_TRUE(fitOnly.Detect(0, foot));
    EXPECT_EQ(fitOnly.m_box.left, SIMILE_MARK_X);
    EXPECT_EQ(fitOnly.m_box.right, SIMILE_MARK_X + 87);
    // Graded, a stroke without its dots is still no mark.
    CSimileDetector detector;
    p.Start(detector);
    EXPECT_FALSE(detector.Detect(0, foot)) << detector.Score();
}

TEST(SimileDetector, NextRunPassesOverShortRunsAndJoinsAcrossThem)
{
    // Row 20 of a blank page: black 100 .. 109, one white pixel, black
    // 111 .. 119, two white, black 122 .. 129, then a single black pixel
    // at 140.
    StaffPage page(300, 40);
    page.Line(100, 110, 20);
    page.Line(111, 120, 20);
    page.Line(122, 130, 20);
    page.Line(140, 141, 20);
    SimilePage p;
    p.page = page;
    CSimileDetector detector;
    p.Start(detector);
    detector.m_minRun = 2;
    struct Case {
        int x;
        int colour;
        int start;
        int end;
    };
    const Case cases[] = {
        {100, RUN_BLACK, 100, 120},   // across the one-pixel gap, not the two-pixel one
        {105, RUN_BLACK, 100, 120},   // the run holding x
        {120, RUN_WHITE, 120, 122},
        {130, RUN_WHITE, 130, 300},   // the single black pixel is joined into the white
        {140, RUN_WHITE, 141, 300},   // a run too short to count is passed over
        {141, RUN_WHITE, 141, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        int x = c.x;
        int end = 0;
        EXPECT_EQ(detector.NextRun(x, end, 20), c.colour);
        EXPECT_EQ(x, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST(SimileDetector, ADotRowScoresItsGrowingThenItsShrinking)
{
    CSimileDetector detector;
    detector.m_dotTolerance = 2;
    struct Case {
        const char* what;
        int n;
        int refStart;
        int refEnd;
        int start;
        int end;
        int k;
        double score;
        int kAfter;
    };
    const Case cases[] = {
        {"no runs before the dot closed", 0, 10, 14, 0, 0, -1, 0.0, -1},
        {"no runs after it closed", 0, 10, 14, 0, 0, -2, 1.0, -2},
        {"widening both ways", 2, 10, 14, 9, 15, 1, 1.0, 2},
        {"widening to the right", 1, 10, 14, 10, 16, 1, 0.625, 2},
        {"kept while still young", 2, 10, 14, 10, 14, 1, 0.75, 1},
        {"kept once grown", 2, 10, 14, 10, 14, 2, 1.0, 2},
        {"start moving right while young", 2, 10, 14, 11, 15, 1, 0.75, -1},
        {"grown and no longer covering", 2, 10, 14, 11, 14, 2, 0.875, -1},
        {"narrowing both ways", 2, 9, 15, 10, 14, -1, 1.0, -2},
        {"narrowing start moving left", 2, 10, 14, 9, 13, -1, 0.75, -1},
        {"kept while narrowing long", 2, 10, 14, 10, 14, -2, 1.0, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int k = c.k;
        EXPECT_DOUBLE_EQ(detector.ScoreDotRow(c.n, c.refStart, c.refEnd, c.start, c.end, k), c.score);
        EXPECT_EQ(k, c.kAfter);
    }
}

TEST(SimileDetector, AHalfCountsInFullOnlyWhenItReachesItsTailAfterEnoughDotRows)
{
    CSimileDetector detector;
    detector.m_box = CRect(100, 0, 140, 50);
    detector.m_dotTolerance = 2;
    detector.m_minDotRows = 3;
    const CSimileDetector::RowRuns line{1, 60, 300, 60, 300};
    // Upper half rows: the dot first, growing and shrinking, the stroke
    // last, moving left.
    std::vector<CSimileDetector::RowRuns> mark;
    int shift = 0;
    for (int i : {0, 1, 2, 2, 1, 0})
        mark.push_back({2, 104 - i, 106 + i, 130 - shift, 138 - shift++});

    struct Case {
        const char* what;
        bool bTailLine;
        int nMinDotRows;
        bool bFull;
    };
    const Case cases[] = {
        {"tail reached", true, 3, true},
        {"no tail", false, 3, false},
        {"tail reached after too few dot rows", true, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        detector.m_minDotRows = c.nMinDotRows;
        CSimileDetector::Half half(detector, true);
        half.AddRow(line);
        for (const CSimileDetector::RowRuns& row : mark)
            half.AddRow(row);
        if (c.bTailLine) {
            half.AddRow(line);
            half.AddRow(line);
        }
        EXPECT_EQ(half.ReachedTail(), c.bTailLine);
        EXPECT_GT(half.Sum(), 0.0);
        EXPECT_DOUBLE_EQ(half.Value(), c.bFull ? half.Sum() : half.Sum() / 2);
    }
}

TEST(SimileDetector, LeadAndTailRowsScoreByTheirRuns)
{
    CSimileDetector detector;
    detector.m_box = CRect(100, 0, 140, 50);
    detector.m_dotTolerance = 2;
    detector.m_minDotRows = 1;
    using Runs = CSimileDetector::RowRuns;
    const Runs spanning{1, 90, 150, 90, 150};
    // Two dot rows bring a half from its lead to its tail.
    const Runs markRows[] = {{2, 104, 106, 130, 138}, {2, 103, 107, 129, 137}};
    struct Case {
        const char* what;
        Runs row;
        double lead;
        double tail;
    };
    const Case cases[] = {
        {"spanning", spanning, 1.0, 1.0},
        {"empty", {}, 0.0, 0.0},
        {"two runs", {2, 104, 106, 130, 138}, 1.0, 0.25},
        {"three runs", {3, 90, 95, 130, 150}, 0.25, 0.25},
        {"one run from the left edge", {1, 95, 120, 95, 120}, 1.0, 0.25},
        {"one run inside", {1, 110, 120, 110, 120}, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSimileDetector::Half lead(detector, true);
        lead.AddRow(c.row);
        EXPECT_DOUBLE_EQ(lead.Sum(), c.lead);

        CSimileDetector::Half tail(detector, true);
        tail.AddRow(spanning);
        for (const Runs& row : markRows)
            tail.AddRow(row);
        tail.AddRow(spanning);
        ASSERT_TRUE(tail.ReachedTail());
        const double before = tail.Sum();
        tail.AddRow(c.row);
        EXPECT_DOUBLE_EQ(tail.Sum() - before, c.tail);
    }
}

} // namespace
} // namespace tv
