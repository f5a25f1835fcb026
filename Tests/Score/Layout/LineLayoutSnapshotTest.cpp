/*
 * Checks that line breaks captured from one layout can be put back after the page width changes,
 * by altering the system widths. Each test starts from the same three lines, widens the page
 * record and compares the text of a fresh layout. The undo manager and history work on the
 * fixture's score, so a restore can be checked with and without recording.
 */
#include "LayoutTestScore.h"

#include "../../Undo/UndoTestModel.h"
#include "Score/Layout/LineLayoutSnapshot.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

namespace tv::layouttest {
namespace {

std::vector<int> Widths(const CSystemManager& manager)
{
    std::vector<int> widths;
    for (int k = 0; k < manager.GetSystemCount(); ++k)
        widths.push_back(manager.GetSystem(k)->GetWidth());
    return widths;
}

// Lines of unequal systems; the page then doubles its width, so that
// without the snapshot whole lines would merge.
class LineSnapshot : public ::testing::Test {
protected:
    // The second line is exactly full, 8000 + 12000 + 10000 = 30000, so a sum equal to the page
    // width must still fit.
    void SetUp() override
    {
        fixture.Paginate();
        ASSERT_EQ(LayoutText(*fixture.pPart), "0 1|2 3 4|5 6");
    }

    // Only the record changes here; the old layout stands until something paginates.
    void WidenPages() { fixture.Pages().SetDefault(PAGE_ROLE_REGULAR, PageRecord(60000, 1000000)); }

    LayoutTestScore fixture{2, {10000, 15000, 8000, 12000, 10000, 20000, 5000}};
    // Members are built in declaration order, and each of these keeps to the ones above it, so the
    // order must stay.
    undotest::TestDocument document{&fixture.score};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &fixture.score.GetObjectIdCounter()};
};

TEST_F(LineSnapshot, RestoreKeepsTheLineBreaksAcrossAPageSizeChange)
{
    CLineLayoutSnapshot snapshot(nullptr, fixture.pPart);
    snapshot.Capture(true);
    EXPECT_EQ(snapshot.GetEntryCount(), 3);
    WidenPages();
    fixture.Paginate();
    ASSERT_NE(LayoutText(*fixture.pPart), "0 1|2 3 4|5 6");

    manager.BeginOperation(IDS_DELETE_SYMBOL);
    snapshot.Restore(&manager);
    manager.EndOperation();
    fixture.Paginate();
    EXPECT_EQ(LayoutText(*fixture.pPart), "0 1|2 3 4|5 6");
    // Each system keeps its share of its line.
    const std::vector<int> widths = Widths(fixture.Manager());
    EXPECT_NEAR(widths[1] * 1.0 / widths[0], 1.5, 0.01);
    EXPECT_NEAR(widths[3] * 1.0 / widths[2], 1.5, 0.01);
    EXPECT_GT(widths[0] + widths[1], 25000);

    // One undo step brings every width back.
    EXPECT_EQ(history.GetUndoCount(), 1u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Widths(fixture.Manager()), (std::vector<int>{10000, 15000, 8000, 12000, 10000, 20000, 5000}));
}

TEST_F(LineSnapshot, CaptureWithoutPaginatingReadsTheLayoutAsItIs)
{
    WidenPages();
    CLineLayoutSnapshot snapshot(nullptr, fixture.pPart);
    snapshot.Capture(false);
    EXPECT_EQ(snapshot.GetEntryCount(), 3);
    // On 60000 the first five systems take 55000 and the sixth would make 75000, hence two lines.
    snapshot.Capture(true);
    EXPECT_EQ(snapshot.GetEntryCount(), 2);
}

TEST_F(LineSnapshot, RestoreWithoutRecorderChangesWidthsDirectly)
{
    CLineLayoutSnapshot snapshot(nullptr, fixture.pPart);
    snapshot.Capture(false);
    WidenPages();
    // No operation is opened and no recorder passed, so the history must stay empty.
    snapshot.Restore(nullptr);
    fixture.Paginate();
    EXPECT_EQ(LayoutText(*fixture.pPart), "0 1|2 3 4|5 6");
    EXPECT_EQ(history.GetUndoCount(), 0u);
}

} // namespace
} // namespace tv::layouttest
