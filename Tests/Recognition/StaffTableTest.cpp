/*
 * Checks how a staff's line heights are read at a column from the knots along its length. The
 * caller puts x into a knot, and the lookup fills in the lines interpolated between the two knots
 * around it. Strictly between the staff's ends it returns 1; at or beyond an end it returns 0,
 * takes the end knot's lines and moves x to that end. The same lookup is also reached through a
 * table's current record.
 */
#include "Recognition/StaffTable.h"

#include "StaffTestRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

// Two knots at x 100 and 200; line 0 runs from y0 to y1, line 1 the other way.
TStaffRecord TwoKnotStaff(int y0, int y1)
{
    TStaffRecord staff{};
    staff.leftX() = 100;
    staff.rightX() = 200;
    staff.knotCount() = 2;
    staff.knots[0].x() = 100;
    staff.knots[1].x() = 200;
    for (TStaffKnot* knot : {&staff.knots[0], &staff.knots[1]}) {
        knot->lineCount() = 2;
        knot->spacingHint() = 7;
    }
    staff.knots[0].lineY(0) = y0;
    staff.knots[1].lineY(0) = y1;
    staff.knots[0].lineY(1) = y1;
    staff.knots[1].lineY(1) = y0;
    return staff;
}

TEST(StaffTable, InterpolatesBetweenKnotsTruncatingTowardZero)
{
    const TStaffRecord staff = TwoKnotStaff(50, 53);
    struct Case {
        int x;
        int inside;
        int line0;
        int line1;
        int resultX;
    };
    const Case cases[] = {
        {100, 0, 50, 53, 100},   // at the left end: the first knot whole
        {40, 0, 50, 53, 100},
        {101, 1, 50, 53, 101},   // 1 x 3 / 100 truncates to 0 both ways
        {150, 1, 51, 52, 150},   // 50 + 150 / 100; 53 + (-150 / 100)
        {199, 1, 52, 51, 199},
        {200, 0, 53, 50, 200},   // at the right end: the last knot whole
        {260, 0, 53, 50, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TStaffKnot result{};
        result.x() = c.x;
        EXPECT_EQ(GetStaffLinesAt(&result, &staff), c.inside);
        EXPECT_EQ(result.x(), c.resultX);
        EXPECT_EQ(result.lineCount(), 2);
        EXPECT_EQ(result.spacingHint(), 7);
        EXPECT_EQ(result.lineY(0), c.line0);
        EXPECT_EQ(result.lineY(1), c.line1);
    }
}

TEST(StaffTable, FindsTheKnotPairAroundTheColumn)
{
    TStaffRecord staff{};
    FillStraightStaff(staff, 0, 800, 100, 80);   // knots every 100 px, 10 px of drift each
    staff.knots[4].lineY(0) += 30;                // a bend at x 400
    TStaffKnot result{};
    result.x() = 350;
    EXPECT_EQ(GetStaffLinesAt(&result, &staff), 1);
    EXPECT_EQ(result.lineY(0), 130 + 20);
    EXPECT_EQ(result.lineY(4), 215);
    result.x() = 450;
    GetStaffLinesAt(&result, &staff);
    EXPECT_EQ(result.lineY(0), 170 - 10);
}

TEST(StaffTable, CurrentStaffFollowsTheTableBlock)
{
    auto first = std::make_unique<TStaffTable>();
    auto second = std::make_unique<TStaffTable>();
    FillStraightStaff(first->records[1], 0, 400, 100, 0);
    FillStraightStaff(second->records[1], 0, 400, 300, 0);
    first->SetCurrent(1);
    second->SetCurrent(1);
    // The current record is an address inside the table block itself, so pointing pTable at
    // another block is enough to switch staves.
    EXPECT_EQ(first->currentRecord, &first->records[1]);
    TStaffTable* pTable = first.get();
    TStaffKnot result{};
    result.x() = 200;
    EXPECT_EQ(GetCurrentStaffLinesAt(&pTable, &result), 1);
    EXPECT_EQ(result.lineY(0), 100);
    pTable = second.get();
    GetCurrentStaffLinesAt(&pTable, &result);
    EXPECT_EQ(result.lineY(0), 300);
}

TEST(StaffTable, DamagedKnotCountsStayInsideTheRecord)
{
    TStaffRecord staff{};
    FillStraightStaff(staff, 0, 800, 100, 0);
    TStaffKnot result{};
    // None of these counts matches the nine knots filled. The lines are level, so whichever filled
    // knot is used gives 100. x is set before each lookup because one past the end overwrites it.
    for (int count : {0, -3, 1, 40}) {
        SCOPED_TRACE(count);
        staff.knotCount() = count;
        result.x() = 400;
        GetStaffLinesAt(&result, &staff);
        EXPECT_EQ(result.lineY(0), 100);
        result.x() = 900;
        GetStaffLinesAt(&result, &staff);
        EXPECT_EQ(result.lineY(0), 100);
    }
}

} // namespace
} // namespace tv
