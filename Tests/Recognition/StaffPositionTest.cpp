/*
 * Checks the arithmetic between a height on the page, staff lines, half-gap positions and pitch
 * numbers, then the queries of a staff block. Positions count down the page from 0 on the top
 * line, while pitches count up, so a line of a five-line staff has pitch 136 minus its position.
 * The first tests pass bare line heights; the later ones hang a staff record on the params by
 * pointer, so it must outlive the queries.
 */
#include "Recognition/StaffPosition.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageRecognizer.h"
#include "BuilderPage.h"
#include "RecognitionWorkerPage.h"
#include "StaffTestRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace tv {
namespace {

TStaffKnot KnotLines(std::initializer_list<int> ys)
{
    TStaffKnot lines{};
    lines.lineCount() = static_cast<int>(ys.size());
    int j = 0;
    for (int y : ys)
        lines.lineY(j++) = y;
    return lines;
}

TEST(StaffPosition, LinesAndPositionsRepeatTheStaffOutsideIt)
{
    const TStaffKnot even = KnotLines({100, 110, 120, 130, 140});
    struct Case {
        int i, y;
    };
    for (const Case& c : {Case{-1, 90}, Case{-4, 60}, Case{-5, 50}, Case{5, 150}, Case{8, 180}, Case{9, 190},
                          Case{2, 120}})
        EXPECT_EQ(StaffLineY(even, c.i), c.y) << c.i;
    for (const Case& c : {Case{0, 100}, Case{1, 105}, Case{8, 140}, Case{-1, 95}, Case{9, 145}, Case{-2, 90}})
        EXPECT_EQ(StaffPositionY(even, c.i), c.y) << c.i;
    const TStaffKnot uneven = KnotLines({100, 111, 120, 131, 140});
    EXPECT_EQ(StaffLineY(uneven, 5), 151);
    EXPECT_EQ(StaffLineY(uneven, -1), 91);
    const TStaffKnot one = KnotLines({77});
    for (int p : {-3, 0, 4})
        EXPECT_EQ(StaffPositionY(one, p), 77);
    EXPECT_EQ(NearestStaffPosition(one, 10), 0);
}

TEST(StaffPosition, NearestPositionTakesTheLowerNumberOnATie)
{
    const TStaffKnot even = KnotLines({100, 110, 120, 130, 140});
    struct Case {
        int y, p;
    };
    // Positions are 5 pixels apart here, so 102 is nearer to 100 and 103 nearer to 105; whole
    // pixels cannot tie until the gap is even wider, as with 12 below.
    for (const Case& c : {Case{100, 0}, Case{104, 1}, Case{103, 1}, Case{102, 0}, Case{97, -1}, Case{141, 8},
                          Case{60, -8}, Case{183, 17}})
        EXPECT_EQ(NearestStaffPosition(even, c.y), c.p) << c.y;
    const TStaffKnot wide = KnotLines({100, 112, 124, 136, 148});
    EXPECT_EQ(NearestStaffPosition(wide, 103), 0);
}

// Lines at 100 .. 180, spacing 20: the pitch of a one-row box at each y.
TEST(StaffPosition, PitchAtCountsFromTheStaffMiddle)
{
    TStaffRecord record;
    FillStraightStaff(record, 0, 1000, 100, 0);
    TStaveParams params;
    params.pStaff = &record;
    struct Case {
        int y, pitch;
    };
    // Inside the staff a row midway between two positions takes the higher pitch: 175 lies between
    // 170 and 180 and gives 129. Below the bottom line the changes fall elsewhere: 190 still gives
    // 128, 191 gives 127 and 195 already 126.
    const std::vector<Case> cases = {{180, 128}, {175, 129}, {170, 129}, {165, 130}, {160, 130}, {140, 132},
                                     {100, 136}, {95, 137},  {90, 137},  {85, 137},  {80, 138},  {181, 128},
                                     {190, 128}, {191, 127}, {195, 126}, {200, 126}, {205, 125}};
    for (const Case& c : cases)
        EXPECT_EQ(params.PitchAt(CRect(500, c.y, 501, c.y + 1)), c.pitch) << c.y;
    // A four-line staff: the bottom line is 133 - n.
    for (int k = 0; k < record.knotCount(); ++k)
        record.knots[k].lineCount() = 4;
    // The middle keeps pitch 132, now in the space at 130, so the bottom line is three steps below
    // it and the top line three above.
    EXPECT_EQ(params.PitchAt(CRect(500, 160, 501, 161)), 129);
    EXPECT_EQ(params.PitchAt(CRect(500, 100, 501, 101)), 135);

    CSize size;
    params.flaggedWidth.Start(24);
    params.HeadSizeAt(KnotLines({100, 120, 140, 160, 180}), size);
    EXPECT_EQ(size, CSize(27, 18));
}

TEST(StaffGeometry, StaffQueriesOfTheBlock)
{
    TStaffRecord record;
    FillStraightStaff(record, 100, 900, 200, 0);
    auto pStave = std::make_unique<CLocStaveData>(nullptr, 0, 16);
    pStave->params.pStaff = &record;
    EXPECT_EQ(pStave->GetStaffSpanAt(500), CPoint(200, 280));
    EXPECT_TRUE(pStave->IsWithinStaff(CRect(400, 195, 410, 285), 5));
    EXPECT_FALSE(pStave->IsWithinStaff(CRect(400, 194, 410, 285), 5));
    struct Case {
        TBox box;
        bool touches;
        int gap;
    };
    // A box covers the rows y to y + height - 1: from 180 with height 10 it ends on 189, 11 short
    // of the top line at 200. Columns 100 and 900 both belong to the staff, and a box beside it
    // has gap 0 without touching.
    for (const Case& c : {Case{{400, 281, 10, 10}, false, 1}, Case{{400, 280, 10, 10}, true, 0},
                          Case{{400, 180, 10, 10}, false, 11}, Case{{400, 180, 10, 21}, true, 0},
                          Case{{90, 220, 10, 10}, false, 0}, Case{{90, 220, 11, 10}, true, 0},
                          Case{{900, 220, 10, 10}, true, 0}, Case{{901, 220, 10, 10}, false, 0}}) {
        SCOPED_TRACE(c.box.x * 1000 + c.box.y);
        EXPECT_EQ(pStave->BoxTouchesStaff(c.box), c.touches);
        EXPECT_EQ(pStave->VerticalGapToStaff(c.box), c.gap);
    }
}

TEST(StaffGeometry, FindHeadAtLooksAtTheStemsRightOfThePoint)
{
    TStaffRecord record;
    FillStraightStaff(record, 0, 1000, 100, 0);
    auto pStave = std::make_unique<CLocStaveData>(nullptr, 0, 16);
    pStave->params.pStaff = &record;
    auto addStem = [&](int left, int headLeft, int pitch) {
        CLocStem stem(nullptr, true);
        stem.stemRect = CRect(left, 50, left + 2, 200);
        stem.headsBox = CRect(headLeft, 135, headLeft + 20, 145);
        stem.notes[0].pitch = pitch;
        stem.noteCount = 1;
        pStave->InsertStemSorted(stem);
    };
    // The list is kept from right to left, so stems[1] is the stem at 400 and stems[2] the one at
    // 300.
    addStem(500, 480, 132);
    addStem(400, 380, 132);
    addStem(300, 280, 130);
    // The point at (350, 140): pitch 132; the stem at 400 is nearest right.
    EXPECT_EQ(pStave->FindHeadAt(CPoint(350, 140)), &pStave->stems[1].notes[0]);
    // Height 160 means pitch 130, which only the stem at 300 carries, and that stem lies left of
    // the point.
    EXPECT_EQ(pStave->FindHeadAt(CPoint(350, 160)), nullptr);
    // Left of all stems: the heads within 3 spacings (60 pixels) only.
    EXPECT_EQ(pStave->FindHeadAt(CPoint(270, 160)), &pStave->stems[2].notes[0]);
    EXPECT_EQ(pStave->FindHeadAt(CPoint(200, 140)), nullptr);
}

TEST(StaffGeometry, SystemIndexComesFromTheBuilder)
{
    test::RecognitionWorkerPage worker;
    CPageRecognizer recognizer(&worker.m_context);
    test::BuilderPage page;
    page.AddStaff(100, 2300, 600, true);
    page.AddStaff(100, 2300, 800);
    page.AddStaff(100, 2300, 1200);
    page.BuildPage(nullptr, false);
    worker.m_context.pBuilder = &page.Builder();
    CLocMgrSet& set = recognizer.GetLocMgrs();
    EXPECT_EQ(set.GetOrCreateStaveData(0)->GetSystemIndex(), 0);
    EXPECT_EQ(set.GetOrCreateStaveData(1)->GetSystemIndex(), 0);
    EXPECT_EQ(set.GetOrCreateStaveData(2)->GetSystemIndex(), 1);
    // A block can be created for staff 3 although the page has only staves 0 to 2; it belongs to
    // no system.
    EXPECT_EQ(set.GetOrCreateStaveData(3)->GetSystemIndex(), -1);
    EXPECT_EQ(page.Builder().GetSystemOfStaff(-1), -1);
}

} // namespace
} // namespace tv
