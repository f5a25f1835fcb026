#include "Score/SystemSpacer.h"

#include "Score/ObjectTags.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::HALF;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::WHOLE;

// Two staves of one system 40000 wide with indents of 1000: events may
// stand anywhere in the layout box.
class SystemSpacerTest : public testing::Test {
protected:
    SystemSpacerTest() { grid.System(0)->SetWidthRecorded(nullptr, 40000); }

    CMeasure* M(int nStaff) const { return grid.Measure(nStaff, 0); }
    CSystem* System() const { return grid.System(0); }
    static int X(const CVerticalEventChunk* pEvent) { return pEvent->GetPosition(); }

    scoretest::TestGrid grid{2, 1};
};

TEST_F(SystemSpacerTest, EventsSoundingTogetherShareAColumn)
{
    CVerticalEventChunk* pQuarters[4];
    for (int i = 0; i < 4; ++i)
        pQuarters[i] = PlaceEvent(M(0), 0x1000 + 0x2000 * i, 10 + i, {QUARTER});
    CVerticalEventChunk* pFirstHalf = PlaceEvent(M(1), 0x2000, 20, {HALF});
    CVerticalEventChunk* pSecondHalf = PlaceEvent(M(1), 0x6000, 21, {HALF});
    System()->UpdateSpacing(nullptr);
    EXPECT_EQ(X(pFirstHalf), X(pQuarters[0]));
    EXPECT_EQ(X(pSecondHalf), X(pQuarters[2]));
    EXPECT_LT(X(pQuarters[0]), X(pQuarters[1]));
    EXPECT_LT(X(pQuarters[2]), X(pQuarters[3]));
    // Equal times take equal room where no column needs room of its own.
    EXPECT_EQ(X(pQuarters[1]) - X(pQuarters[0]), X(pQuarters[2]) - X(pQuarters[1]));
    // The last chunk of a measure keeps a unit after it.
    EXPECT_EQ(X(pQuarters[3]) - X(pQuarters[2]), X(pQuarters[2]) - X(pQuarters[1]) + M(0)->LengthToPosition());
    EXPECT_EQ(System()->GetWidth(), 40000);
}

TEST_F(SystemSpacerTest, ALoneWholeRestIsCentred)
{
    PlaceEvent(M(0), 0x1000, 10, {QUARTER});
    PlaceEvent(M(0), 0x3000, 11, {HALF});
    CVerticalEventChunk* pRest = PlaceEvent(M(1), 0x0800, 20, {-WHOLE});
    System()->UpdateSpacing(nullptr);
    EXPECT_EQ(X(pRest), 0x4000);
}

TEST_F(SystemSpacerTest, ASystemTooNarrowIsWidenedOnceUnlessConstrained)
{
    for (const BOOL bMayResize : {TRUE, FALSE}) {
        SCOPED_TRACE(bMayResize);
        scoretest::TestGrid narrow(1, 1);
        narrow.System(0)->SetWidthRecorded(nullptr, 40000);
        CMeasure* pMeasure = narrow.Measure(0, 0);
        // A spacing unit of 9216 positions: the first column wants 2 units, the
        // last one 1, leaving less than 0x2000 free.
        pMeasure->SetLayoutLengths(nullptr, 2286, 2286, 10000);
        CVerticalEventChunk* pFirst = PlaceEvent(pMeasure, 0x1000, 10, {HALF});
        CVerticalEventChunk* pSecond = PlaceEvent(pMeasure, 0x3000, 11, {HALF});
        narrow.System(0)->UpdateTimePositions();
        CSystemSpacer spacer(narrow.System(0), nullptr, bMayResize);
        spacer.Run();
        EXPECT_EQ(narrow.System(0)->GetWidth(), bMayResize ? 50000 : 40000);
        EXPECT_EQ(spacer.GetNeededWidth(), bMayResize ? 0x8000 : 3 * 9216);
        EXPECT_LT(X(pFirst), X(pSecond));
        EXPECT_EQ(X(pFirst), spacer.GetColumns().front().x);
    }
}

TEST_F(SystemSpacerTest, FixedWidthsBeyondTheSystemMoveNothing)
{
    M(0)->SetLayoutLengths(nullptr, 2286, 2286, 16000);
    CVerticalEventChunk* pFirst = PlaceEvent(M(0), 0x1000, 10, {HALF});
    CVerticalEventChunk* pSecond = PlaceEvent(M(0), 0x3000, 11, {HALF});
    System()->UpdateTimePositions();
    CSystemSpacer spacer(System(), nullptr, FALSE);
    spacer.Run();
    EXPECT_EQ(X(pFirst), 0x1000);
    EXPECT_EQ(X(pSecond), 0x3000);
    EXPECT_EQ(System()->GetWidth(), 40000);
}

TEST_F(SystemSpacerTest, AGraceNoteStandsOneUnitBeforeItsEvent)
{
    CVerticalEventChunk* pFirst = PlaceEvent(M(0), 0x1000, 10, {HALF});
    CVerticalEventChunk* pGrace = PlaceEvent(M(0), 0x3000, 11, {QUARTER}, 1);
    CVerticalEventChunk* pLast = PlaceEvent(M(0), 0x5000, 12, {HALF});
    System()->UpdateSpacing(nullptr);
    // It asks for one unit before the event and gets as near as events may
    // stand to each other.
    const int nSpacing = M(0)->SpacingUnitToPosition();
    EXPECT_EQ(X(pLast) - X(pGrace), nSpacing + nSpacing / 4);
    EXPECT_GT(X(pGrace), X(pFirst));
}

// A chunk standing where a column stood keeps to that column, even when no
// column lies before it to interpolate from.
TEST_F(SystemSpacerTest, OtherChunksFollowTheColumnsAroundThem)
{
    CVerticalEventChunk* pFirst = PlaceEvent(M(0), 0, 10, {HALF});
    CVerticalEventChunk* pSecond = PlaceEvent(M(0), 0x4000, 11, {HALF});
    scoretest::TestChunk* pAtColumn = scoretest::Place<scoretest::TestChunk>(M(0), 0, 20, TAG_BREATH);
    scoretest::TestChunk* pBetween = scoretest::Place<scoretest::TestChunk>(M(0), 0x2000, 21, TAG_BREATH);
    System()->UpdateSpacing(nullptr);
    EXPECT_EQ(pAtColumn->GetPosition(), X(pFirst));
    EXPECT_EQ(pBetween->GetPosition(), (X(pFirst) + X(pSecond)) / 2);
}

TEST_F(SystemSpacerTest, ColumnsMergeByKeyAndStayInKeyOrder)
{
    CSystemSpacer spacer(System(), nullptr, TRUE);
    spacer.AddColumn(500, 10, 20, 0, 0x3000);
    spacer.AddColumn(100, 5, 5, 1, 0x1000);
    spacer.AddColumn(500, 30, 1, 1, 0x2000);
    spacer.AddColumn(500, 1, 1, 1, 0x2800);
    ASSERT_EQ(spacer.GetColumns().size(), 2u);
    const tagSpacingColumn& last = spacer.GetColumns().back();
    EXPECT_EQ(spacer.GetColumns().front().nKey, 100);
    EXPECT_EQ(last.nLeft, 30);
    EXPECT_EQ(last.nRight, 20);
    EXPECT_EQ(last.oldX[0], 0x3000);
    EXPECT_EQ(last.oldX[1], 0x2000);
    EXPECT_EQ(spacer.GetColumns().front().oldX[0], CSystemSpacer::NO_POSITION);
}

} // namespace
} // namespace tv
