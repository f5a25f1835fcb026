#include "Recognition/SymbolBoxRouter.h"

#include "DrawnPage.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/RestClassifier.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/WholeNoteSearch.h"
#include "Recognition/RecogList.h"
#include "Recognition/SingleDigits.h"
#include "ScriptedNetEngine.h"
#include "ScriptedTextOcr.h"
#include "../Score/ScorePageTestSupport.h"
#include "WavyLineDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::NetEngineLog;
using test::ScriptedNetEngine;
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
// x 20 .. 380 when asked, or with the staves given. The set asks a
// scripted net engine that answers nothing.
struct RouterPage {
    RouterPage() : page(400, 300), engine(std::make_shared<NetEngineLog>()) {}

    CSymbolBoxRouter& Router()
    {
        run = std::make_unique<DrawnPageRun>(page);
        run->table->staffCount() = static_cast<int>(staves.size());
        for (size_t i = 0; i < staves.size(); ++i)
            run->table->records[i] = staves[i];
        run->Set().SetNetEngine(&engine);
        router = std::make_unique<CSymbolBoxRouter>(run->Set().GetRunImage(), nullptr, &run->info,
                                                    run->table.get(), &run->Set(), nullptr);
        return *router;
    }
    void AddStaff(int y = 100)
    {
        staves.emplace_back();
        page.StraightStaff(staves.back(), 20, 380, y);
    }
    CLocMgrSet& Set() { return run->Set(); }
    // Location data for every staff, as the note passes leave it.
    void MakeStaveData()
    {
        for (size_t i = 0; i < staves.size(); ++i)
            Set().GetOrCreateStaveData(static_cast<int>(i))->params.pStaff = &run->table->records[i];
    }

    StaffPage page;
    std::vector<TStaffRecord> staves;
    ScriptedNetEngine engine;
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

TSymbolBox Box(int left, int top, int right, int bottom)
{
    return TSymbolBox{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                      static_cast<int16_t>(bottom), false};
}

std::vector<CRect> RestBoxes(const CLocMgrSet& set)
{
    std::vector<CRect> rests;
    for (int i = 0; i < set.m_rest.GetCount(); ++i)
        rests.push_back(set.m_rest.GetAt(i).m_rc);
    return rests;
}

// A whole rest hanging from the second line of the staff at row 100 (lines
// 100 .. 180): 1.5 spacings wide, half a spacing high.
const CRect HANGING_REST(100, 122, 130, 132);

TEST(SymbolBoxRouterTest, NearestStaffMeasuresToTheStaffMiddleAndTiesGoToTheLowerIndex)
{
    RouterPage page;
    page.AddStaff(40);    // lines 40 .. 120, middle 80
    page.AddStaff(160);   // lines 160 .. 240, middle 200
    CSymbolBoxRouter& router = page.Router();
    struct Case {
        const char* name;
        CRect box;
        int staff;
    };
    const Case cases[] = {
        {"on the upper staff", CRect(100, 70, 110, 90), 0},
        {"centre row 140, 60 rows from both middles", CRect(100, 135, 110, 145), 0},
        {"centre row 141", CRect(100, 136, 110, 146), 1},
        {"left of both staves, measured to the first knots", CRect(0, 180, 10, 200), 1},
        {"right of both staves, measured to the last knots", CRect(390, 60, 400, 90), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(router.NearestStaff(c.box), c.staff) << c.name;
}

TEST(SymbolBoxRouterTest, PairsAreMergeableUpToTheLimitAndNeverWhenOneHoldsTheOther)
{
    struct Case {
        const char* name;
        TSymbolBox a;
        TSymbolBox b;
        bool bMergeable;
    };
    // The limit is 80, four spacings of 20.
    const Case cases[] = {
        {"union 80 wide", Box(0, 0, 40, 10), Box(50, 0, 80, 10), true},
        {"union 81 wide", Box(0, 0, 40, 10), Box(50, 0, 81, 10), false},
        {"union 80 high", Box(0, 0, 10, 40), Box(0, 50, 10, 80), true},
        {"union 81 high", Box(0, 0, 10, 40), Box(0, 50, 10, 81), false},
        {"overlapping", Box(0, 0, 30, 30), Box(20, 20, 50, 50), true},
        {"the first holds the second", Box(0, 0, 40, 40), Box(10, 10, 20, 20), false},
        {"the second holds the first", Box(10, 10, 20, 20), Box(0, 0, 40, 40), false},
        {"held with shared edges", Box(0, 0, 40, 40), Box(0, 0, 40, 20), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSymbolBoxRouter::IsMergeablePair(c.a, c.b, 80), c.bMergeable) << c.name;
}

TEST(SymbolBoxRouterTest, ARestFoundInTheFirstPassIsFiledAndItsBoxTaken)
{
    RouterPage page;
    page.AddStaff();
    page.page.Fill(HANGING_REST);
    CSymbolBoxRouter& router = page.Router();
    page.MakeStaveData();
    router.SetOptions(CSymbolBoxRouter::routeRests);
    router.AddBox(Rect(100, 122, 130, 132), false);
    router.AddBox(Rect(300, 20, 310, 30), false);
    EXPECT_TRUE(router.RouteBoxes(nullptr));
    EXPECT_EQ(RestBoxes(page.Set()), std::vector<CRect>{HANGING_REST});
    EXPECT_EQ(page.Set().m_rest.GetAt(0).m_value, restCodeHanging);
    ASSERT_EQ(router.GetBoxCount(), 2) << "without pair merging the taken box is not removed";
    EXPECT_TRUE(router.GetBox(0).taken);
    EXPECT_FALSE(router.GetBox(1).taken);
}

TEST(SymbolBoxRouterTest, PairMergingTakesBothBoxesAndWhatLiesInsideTheirUnionUnlessCancelled)
{
    // The rest cut into an upper and a lower half, neither a rest alone,
    // and a speck inside it; a box far off stays whatever happens.
    struct Case {
        const char* name;
        bool bCancelled;
        int options;
        std::vector<CRect> rests;
        int boxesLeft;
    };
    const int merging = CSymbolBoxRouter::routeRests | CSymbolBoxRouter::mergePairs;
    const Case cases[] = {
        {"merged", false, merging, {HANGING_REST}, 1},
        {"cancelled before merging", true, merging, {}, 4},
        {"without the merge option", false, CSymbolBoxRouter::routeRests, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouterPage page;
        page.AddStaff();
        page.page.Fill(HANGING_REST);
        page.page.Fill(CRect(300, 20, 310, 30));
        CSymbolBoxRouter& router = page.Router();
        page.MakeStaveData();
        router.SetOptions(c.options);
        router.AddBox(Rect(100, 122, 130, 127), false);
        router.AddBox(Rect(300, 20, 310, 30), false);
        router.AddBox(Rect(100, 127, 130, 132), false);
        router.AddBox(Rect(110, 124, 112, 126), false);
        CProgressInterface progress{CProgressInterface::Task{}};
        if (c.bCancelled)
            progress.Cancel();
        EXPECT_TRUE(router.RouteBoxes(&progress));
        EXPECT_EQ(RestBoxes(page.Set()), c.rests);
        EXPECT_EQ(router.GetBoxCount(), c.boxesLeft);
    }
}

TEST(SymbolBoxRouterTest, ACancelAfterTheSegmentationRoutesNothing)
{
    for (const bool bCancelled : {false, true}) {
        SCOPED_TRACE(bCancelled);
        RouterPage page;
        page.AddStaff();
        page.page.Fill(HANGING_REST);
        CSymbolBoxRouter& router = page.Router();
        page.MakeStaveData();
        router.SetOptions(CSymbolBoxRouter::segStaffBands | CSymbolBoxRouter::routeRests |
                          CSymbolBoxRouter::mergePairs);
        CProgressInterface progress{CProgressInterface::Task{}};
        if (bCancelled)
            progress.Cancel();
        router.Run(&progress);
        EXPECT_EQ(page.Set().m_rest.GetCount(), bCancelled ? 0 : 1);
        EXPECT_EQ(router.GetBoxCount(), bCancelled ? 1 : 0) << "the segmented box stays when nothing routes";
    }
}

TEST(SymbolBoxRouterTest, APageWithoutStavesIsNotRouted)
{
    RouterPage page;
    page.page.Fill(HANGING_REST);
    CSymbolBoxRouter& router = page.Router();
    router.AddBox(Rect(100, 122, 130, 132), false);
    router.AddBox(Rect(100, 122, 130, 132), false);
    EXPECT_FALSE(router.RouteBoxes(nullptr));
    EXPECT_EQ(router.GetBoxCount(), 2) << "no box taken, none merged away";
    EXPECT_EQ(page.Set().m_rest.GetCount(), 0);
}

TEST(SymbolBoxRouterTest, BoxesWithoutExtentAreNotOfferedButStayForExport)
{
    // A zigzag below the staff (columns 197 .. 207, rows 200 .. 289) that
    // the arpeggio test reads from its whole box, and a column or row of
    // it, which that test would widen to the line when offered; two halves
    // of a row join to a union that is still a row.
    struct Case {
        const char* name;
        std::vector<TShortRect> boxes;
        int arpeggios;
        std::vector<TBox> exported;
    };
    const Case cases[] = {
        {"the whole box", {Rect(197, 200, 208, 290)}, 1, {}},
        {"a column", {Rect(202, 200, 202, 290)}, 0, {{202, 200, 1, 91}}},
        {"a row", {Rect(197, 245, 208, 245)}, 0, {{197, 245, 12, 1}}},
        {"a pair joined to a row",
         {Rect(197, 245, 202, 245), Rect(203, 245, 208, 245)},
         0,
         {{197, 245, 6, 1}, {203, 245, 6, 1}}},
    };
    for (const Case& c : cases) {
        RouterPage page;
        page.AddStaff();
        test::DrawZigzag(page.page, 200, 200, 290, 3, 20, 5);
        CSymbolBoxRouter& router = page.Router();
        page.MakeStaveData();
        page.Set().GetStaveData(0)->params.staffHeight = 80;
        router.SetOptions(CSymbolBoxRouter::routeArpeggios | CSymbolBoxRouter::mergePairs);
        for (const TShortRect& box : c.boxes)
            router.AddBox(box, false);
        EXPECT_TRUE(router.RouteBoxes(nullptr)) << c.name;
        EXPECT_EQ(page.Set().m_arpeggios.GetCount(), c.arpeggios) << c.name;
        std::vector<TBox> out;
        router.ExportBoxes(out);
        EXPECT_EQ(out, c.exported) << c.name;
    }
}

TEST(SymbolBoxRouterTest, BoxesOverlappingAWholeNoteByFourHundredPerMilleGo)
{
    // Both areas 1000 (one row); the note overlaps the box by 400 or 399
    // columns, and by 400 of the box's 1000 when the note is the smaller.
    struct Case {
        const char* name;
        TBox note;
        bool bRemoved;
    };
    const Case cases[] = {
        {"400 of 1000", TBox{600, 0, 1000, 1}, true},
        {"399 of 1000", TBox{601, 0, 1000, 1}, false},
        {"a note of 400 inside the box", TBox{300, 0, 400, 1}, true},
        {"a note of 2000 holding 399 of the box's 1000", TBox{601, 0, 2000, 1}, false},
        {"a note without area", TBox{500, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        RouterPage page;
        CSymbolBoxRouter& router = page.Router();
        router.AddBox(Rect(0, 0, 1000, 1), false);
        router.AddBox(Rect(2000, 5, 2010, 15), false);
        router.RemoveBoxesOverWholeNotes({TWholeNoteResult{c.note, 132, 0}});
        EXPECT_EQ(router.GetBoxCount(), c.bRemoved ? 1 : 2) << c.name;
        EXPECT_EQ(Boxes(router).front(), c.bRemoved ? Rect(2000, 5, 2010, 15) : Rect(0, 0, 1000, 1))
            << c.name << ": a removed box's place goes to the last one";
    }
}

TEST(SymbolBoxRouterTest, BoxesLeftGoToTheSingleDigitsOnlyWhileTextIsRecognised)
{
    // A box the size of a digit above the staff, whose test square the
    // digit net reads as a 3; nothing else takes it.
    for (const bool bText : {true, false}) {
        SCOPED_TRACE(bText);
        page_test::SettingsScope settings;
        settings.SetInternalBool(SETTING_RECOGNIZE_TEXT, bText);
        test::ScriptedTextOcr text;
        RouterPage page;
        page.AddStaff();
        page.engine.Script(ordivo::NetId::SingleDigitsNet, TBox{290, 34, 30, 30}, 20);
        CSymbolBoxRouter& router = page.Router();
        page.MakeStaveData();
        page.Set().m_singleDigits.SetTextEngine(&text);
        router.SetOptions(CSymbolBoxRouter::routeRests);
        router.AddBox(Rect(300, 40, 312, 60), false);
        EXPECT_TRUE(router.RouteBoxes(nullptr));
        const std::vector<TSingleDigit>& digits = page.Set().m_singleDigits.m_digits;
        ASSERT_EQ(digits.size(), bText ? 1u : 0u);
        EXPECT_EQ(router.GetBoxCount(), bText ? 0 : 1) << "a box taken as a digit goes";
        if (bText) {
            EXPECT_EQ(digits[0].m_box, (TBox{300, 40, 12, 20}));
            EXPECT_EQ(digits[0].m_digit, 3);
        }
    }
}

} // namespace
} // namespace tv
