#include "Recognition/SymbolBoxRouter.h"

#include "DrawnPage.h"
#include "Recognition/RunLengthImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::StaffPage;

TShortRect Rect(int left, int top, int right, int bottom)
{
    TShortRect rect;
    SetShortRect(rect, left, top, right, bottom);
    return rect;
}

std::vector<TShortRect> Boxes(const CSymbolBoxRouter& router)
{
    std::vector<TShortRect> boxes;
    for (int i = 0; i < router.GetBoxCount(); ++i) {
        const TSymbolBox& box = router.GetBox(i);
        boxes.push_back(Rect(box.left, box.top, box.right, box.bottom));
    }
    return boxes;
}

// A 400 × 300 page; with a staff of spacing 20 from row 100 to 180 over
// x 20 .. 380 when asked.
struct RouterPage {
    RouterPage() : page(400, 300) {}

    CSymbolBoxRouter& Router()
    {
        run = std::make_unique<DrawnPageRun>(page);
        if (bStaff) {
            run->table->staffCount() = 1;
            run->table->records[0] = staff;
        }
        router = std::make_unique<CSymbolBoxRouter>(run->Set().GetRunImage(), nullptr, &run->info,
                                                    run->table.get(), &run->Set(), nullptr);
        return *router;
    }
    void AddStaff()
    {
        page.StraightStaff(staff, 20, 380, 100);
        bStaff = true;
    }

    StaffPage page;
    TStaffRecord staff{};
    bool bStaff = false;
    std::unique_ptr<DrawnPageRun> run;
    std::unique_ptr<CSymbolBoxRouter> router;
};

TEST(SymbolBoxRouterTest, ColumnCutNeedsARiseOfFourAndASliceWiderThanOneStep)
{
    struct Case {
        const char* name;
        CRect block;
        std::vector<TShortRect> boxes;
    };
    // The slice runs from the column before the ink to the column of the
    // fall, the band's column runs start one further in and stop at the
    // slice's last column; a box whose ink reaches the last row of its
    // rectangle ends at that row. A piece one column wide has no row of
    // more than one pixel.
    const Case cases[] = {
        {"rise of 3", CRect(10, 50, 16, 53), {}},
        {"rise of 4", CRect(10, 50, 16, 54), {Rect(10, 50, 14, 53)}},
        {"one column: the fall is one step away", CRect(10, 50, 11, 60), {}},
        {"three columns: a piece of one", CRect(10, 50, 13, 60), {}},
        {"four columns", CRect(10, 50, 14, 60), {Rect(10, 50, 12, 59)}},
    };
    for (const Case& c : cases) {
        RouterPage page;
        page.page.Fill(c.block);
        CSymbolBoxRouter& router = page.Router();
        router.CutColumns(Rect(0, 40, 100, 70), 20);
        EXPECT_EQ(Boxes(router), c.boxes) << c.name;
    }
}

TEST(SymbolBoxRouterTest, ColumnCutEndsASliceAtTheFallNearestToZeroWithinTheLimit)
{
    // Two blocks 4 columns apart: with a limit of 20 the first slice ends at
    // the first block's fall (the sum is 0 there), and the second block gets
    // a slice of its own. With a limit of 3 the first block's fall lies out
    // of reach and no slice is cut there.
    RouterPage page;
    page.page.Fill(CRect(10, 50, 16, 58));
    page.page.Fill(CRect(20, 50, 26, 58));
    CSymbolBoxRouter& router = page.Router();
    router.CutColumns(Rect(0, 40, 100, 70), 20);
    EXPECT_EQ(Boxes(router), (std::vector<TShortRect>{Rect(10, 50, 14, 57), Rect(20, 50, 24, 57)}));

    RouterPage narrow;
    narrow.page.Fill(CRect(10, 50, 16, 58));
    CSymbolBoxRouter& short_ = narrow.Router();
    short_.CutColumns(Rect(0, 40, 100, 70), 3);
    EXPECT_EQ(short_.GetBoxCount(), 0);
}

TEST(SymbolBoxRouterTest, RowBandEndsAtTheFirstEmptyRowOrAtTheRectanglesLastRow)
{
    RouterPage page;
    page.page.Fill(CRect(10, 50, 20, 54));
    page.page.Fill(CRect(10, 60, 20, 61)); // one black pixel per column: a row of 10
    CSymbolBoxRouter& router = page.Router();
    router.CutBandRows(Rect(10, 40, 20, 70));
    router.CutBandRows(Rect(30, 40, 40, 52)); // nothing there
    router.CutBandRows(Rect(10, 45, 20, 52));
    EXPECT_EQ(Boxes(router), (std::vector<TShortRect>{Rect(10, 60, 20, 61), Rect(10, 50, 20, 54)}))
        << "the cut ending at row 51 merges into the first box, whose place the last one takes";

    RouterPage cut;
    cut.page.Fill(CRect(10, 50, 20, 54));
    CSymbolBoxRouter& cutRouter = cut.Router();
    cutRouter.CutBandRows(Rect(10, 45, 20, 52));
    EXPECT_EQ(Boxes(cutRouter), (std::vector<TShortRect>{Rect(10, 50, 20, 51)}));
}

TEST(SymbolBoxRouterTest, RowBandStartsOnlyAtARowOfMoreThanOnePixel)
{
    RouterPage page;
    page.page.Fill(CRect(10, 50, 11, 53)); // single pixels: no band starts
    page.page.Fill(CRect(10, 53, 14, 56));
    CSymbolBoxRouter& router = page.Router();
    router.CutBandRows(Rect(10, 40, 20, 70));
    EXPECT_EQ(Boxes(router), (std::vector<TShortRect>{Rect(10, 53, 20, 56)}));
}

TEST(SymbolBoxRouterTest, BoxesMergeWhenACornerLiesInsideTheOther)
{
    struct Case {
        const char* name;
        std::vector<TShortRect> added;
        std::vector<TShortRect> boxes;
    };
    const Case cases[] = {
        {"touching at a corner point",
         {Rect(10, 10, 20, 20), Rect(20, 20, 30, 30)},
         {Rect(10, 10, 30, 30)}},
        {"one inside the other", {Rect(10, 10, 40, 40), Rect(20, 20, 30, 30)}, {Rect(10, 10, 40, 40)}},
        {"crossing like a plus sign",
         {Rect(10, 0, 14, 30), Rect(0, 10, 30, 14)},
         {Rect(10, 0, 14, 30), Rect(0, 10, 30, 14)}},
        {"one pixel apart", {Rect(10, 10, 20, 20), Rect(21, 10, 30, 20)}, {Rect(10, 10, 20, 20), Rect(21, 10, 30, 20)}},
        {"the union takes a third box",
         {Rect(0, 0, 10, 10), Rect(25, 0, 35, 10), Rect(8, 8, 27, 9)},
         {Rect(0, 0, 35, 10)}},
        {"a merged box's place goes to the last one",
         {Rect(0, 0, 5, 5), Rect(50, 50, 60, 60), Rect(80, 80, 90, 90), Rect(3, 3, 8, 8)},
         {Rect(80, 80, 90, 90), Rect(50, 50, 60, 60), Rect(0, 0, 8, 8)}},
    };
    for (const Case& c : cases) {
        RouterPage page;
        CSymbolBoxRouter& router = page.Router();
        for (const TShortRect& box : c.added)
            router.AddBox(box, true);
        EXPECT_EQ(Boxes(router), c.boxes) << c.name;
    }
}

TEST(SymbolBoxRouterTest, BoxListGrowsPastItsFirstCapacityAndExportsInclusiveSizes)
{
    RouterPage page;
    CSymbolBoxRouter& router = page.Router();
    router.AddBox(Rect(10, 20, 14, 30), false);
    std::vector<TBox> out(5);
    router.ExportBoxes(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (TBox{10, 20, 5, 11}));

    for (int i = 1; i <= CSymbolBoxRouter::boxListCapacity + CSymbolBoxRouter::boxListGrowth; ++i)
        router.AddBox(Rect(i, 0, i, 0), false);
    EXPECT_EQ(router.GetBoxCount(), 1 + CSymbolBoxRouter::boxListCapacity + CSymbolBoxRouter::boxListGrowth);
    EXPECT_EQ(Boxes(router).front(), Rect(10, 20, 14, 30));
    EXPECT_EQ(Boxes(router).back(), Rect(1200, 0, 1200, 0));
}

TEST(SymbolBoxRouterTest, SegmentCutsTheRegionsTheOptionsName)
{
    // A block sitting on the middle line inside the staff band, a blob in
    // the gap above the staff (out of the band's reach) and one below it.
    const auto prepare = [](RouterPage& page) {
        page.AddStaff();
        page.page.Fill(CRect(100, 128, 113, 139));
        page.page.Fill(CRect(200, 20, 212, 40));
        page.page.Fill(CRect(250, 250, 262, 270));
    };
    struct Case {
        const char* name;
        int options;
        std::vector<TShortRect> boxes;
    };
    const Case cases[] = {
        {"gaps", CSymbolBoxRouter::segGaps, {Rect(200, 20, 210, 39), Rect(250, 250, 260, 269)}},
        {"staff bands", CSymbolBoxRouter::segStaffBands, {Rect(100, 128, 111, 138)}},
    };
    for (const Case& c : cases) {
        RouterPage page;
        prepare(page);
        CSymbolBoxRouter& router = page.Router();
        router.SetOptions(c.options);
        router.Segment();
        EXPECT_EQ(Boxes(router), c.boxes) << c.name;
    }

    // With both, the band reaching 40 rows into the gaps cuts the blob
    // below a second time; the two cuts merge.
    RouterPage both;
    prepare(both);
    both.page.Fill(CRect(300, 200, 312, 215));
    CSymbolBoxRouter& router = both.Router();
    router.Segment();
    const std::vector<TShortRect> boxes = Boxes(router);
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), Rect(300, 200, 310, 214)), 1);
}

TEST(SymbolBoxRouterTest, SegmentWithoutStavesOrOffThePageCutsNothing)
{
    RouterPage page;
    page.page.Fill(CRect(10, 10, 40, 40));
    CSymbolBoxRouter& router = page.Router();
    router.Segment();
    router.CutColumns(Rect(350, 250, 450, 350), 20);
    router.CutBandRows(Rect(-5, 10, 40, 40));
    EXPECT_EQ(router.GetBoxCount(), 0);
}

} // namespace
} // namespace tv
