// The editing commands of a layout line: the parameters of the line's
// start, staves shown, cleared, reordered and added, unused voices and the
// merge of two lines' staves.

#include "Score/Layout/LayoutLine.h"

#include "LayoutEditingTest.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/OssiaChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;

// One letter a staff: 'R' regular, 'A' ossia above, 'B' ossia below.
std::string StaffKinds(const CSystemManager& manager)
{
    std::string s;
    for (int i = 0; i < manager.GetStaffCount(); ++i)
        s += "RAB"[manager.GetStaff(i)->GetKind()];
    return s;
}

void SetStaffKinds(const CSystemManager& manager, const std::string& kinds)
{
    for (size_t i = 0; i < kinds.size(); ++i)
        manager.GetStaff(static_cast<int>(i))->SetKind(static_cast<int>(std::string("RAB").find(kinds[i])));
}

using LineEditingTest = layouttest::LayoutEditingTest;

class LineStartTest : public LineEditingTest {
protected:
    LineStartTest() : LineEditingTest(2, 4) {}

    // System k's layout parameters 0 to 4 and its staff 1 spacing.
    std::vector<int> Params(int k) const
    {
        std::vector<int> values;
        for (int nKind = 0; nKind <= CSystem::paramSpaceAbove; ++nKind)
            values.push_back(grid.System(k)->GetLayoutParam(nKind));
        values.push_back(grid.Measure(1, k)->GetParam(CMeasure::paramLayoutLength0));
        return values;
    }
    void Give(int k, int nBase)
    {
        for (int nKind = 0; nKind <= CSystem::paramSpaceAbove; ++nKind)
            grid.System(k)->SetLayoutParamRecorded(nullptr, nKind, nBase + nKind);
        grid.Measure(1, k)->SetParamRecorded(nullptr, CMeasure::paramLayoutLength0, nBase + 9);
    }
};

TEST_F(LineStartTest, IndentsGoToTheFirstSystemOnceTheColumnsTookALineStartsParameters)
{
    for (int k = 0; k < 4; ++k)
        Give(k, 100 * (k + 1));
    const std::string strBefore = scoretest::Snapshot(grid.manager);

    // Systems 1 and 2 followed by 3: column 1 takes system 3's parameters,
    // then the line's first system its indent.
    CLayoutLine& line = Line(1, 3);
    Step([&] { line.SetLeftIndent(&recorder, 777); });
    EXPECT_EQ(Params(2), (std::vector<int>{400, 401, 402, 403, 404, 409}));
    EXPECT_EQ(Params(1), (std::vector<int>{200, 777, 202, 203, 204, 209}));
    EXPECT_EQ(Params(3), (std::vector<int>{400, 401, 402, 403, 404, 409}));
    ExpectUndoRedo(strBefore);
    ASSERT_EQ(history.Undo(), 1);

    // The part's last line copies from its own first system.
    CLayoutLine& last = Line(2, 4);
    last.SetRightIndent(nullptr, 555);
    EXPECT_EQ(Params(3), (std::vector<int>{300, 301, 302, 303, 304, 309}));
    EXPECT_EQ(Params(2), (std::vector<int>{300, 301, 555, 303, 304, 309}));
    // A page restores the columns of every line it holds.
    Give(3, 800);
    CLayoutPage page(tagScorePage(), 0, nullptr);
    std::unique_ptr<CLayoutLine> pPlaced = std::move(lines.back());
    lines.pop_back();
    ASSERT_TRUE(page.AddLine(pPlaced));
    page.RestoreColumns(nullptr);
    EXPECT_EQ(Params(3), (std::vector<int>{300, 301, 555, 303, 304, 309}));
}

class StaffVisibilityTest : public LineEditingTest {
protected:
    StaffVisibilityTest() : LineEditingTest(5, 3) {}
};

TEST_F(StaffVisibilityTest, AStaffIsShownInTheLineOrFromItOn)
{
    for (int k = 0; k < 3; ++k)
        grid.Measure(3, k)->SetShown(nullptr, FALSE);
    CLayoutLine& line = Line(0, 2);
    Step([&] { line.ShowStaff(&recorder, 3, FALSE); });
    EXPECT_EQ(Cells(), "ooo|ooo|ooo|oo-|ooo");
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Cells(), "ooo|ooo|ooo|---|ooo");
    line.ShowStaff(nullptr, 3, TRUE);
    EXPECT_EQ(Cells(), "ooo|ooo|ooo|ooo|ooo");
}

TEST_F(StaffVisibilityTest, ClearingAStaffTakesTheOssiaStavesAroundIt)
{
    struct Case {
        const char* name;
        int nStaff;
        BOOL bAllFollowing;
        const char* cells;
    };
    // Two ossia staves above staff 2 and one below it; staff 4 regular.
    const Case cases[] = {
        {"the staff and its ossias", 2, FALSE, "--x|--x|--x|--x|xxx"},
        {"from the line on", 2, TRUE, "---|---|---|---|xxx"},
        {"an ossia staff takes those above it", 1, FALSE, "--x|--x|xxx|xxx|xxx"},
        {"a staff without ossias", 4, FALSE, "xxx|xxx|xxx|xxx|--x"},
        {"no such staff", 9, FALSE, "xxx|xxx|xxx|xxx|xxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetStaffKinds(grid.manager, "AARBR");
        int nId = 500;
        for (int s = 0; s < 5; ++s)
            for (int k = 0; k < 3; ++k)
                if (grid.Measure(s, k)->GetChunks().empty())
                    PlaceEvent(grid.Measure(s, k), 0x1000, nId++, {QUARTER});
        for (int s = 0; s < 5; ++s)
            for (int k = 0; k < 3; ++k)
                grid.Measure(s, k)->SetShown(nullptr, TRUE);
        CLayoutLine& line = Line(0, 2);
        const std::string strBefore = Cells();
        const UINT nSteps = history.GetUndoCount();
        Step([&] { line.ClearOssiaGroup(&recorder, c.nStaff, c.bAllFollowing); });
        EXPECT_EQ(Cells(), c.cells);
        if (history.GetUndoCount() > nSteps) {
            ASSERT_EQ(history.Undo(), 1);
        }
        EXPECT_EQ(Cells(), strBefore);
    }
}

class VoiceAndOrderTest : public LineEditingTest {
protected:
    VoiceAndOrderTest() : LineEditingTest(3, 3) {}
};

TEST_F(VoiceAndOrderTest, UnusedVoicesGoFromTheRowsMeasuresOrToThePartsEnd)
{
    int nId = 500;
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k)
            PlaceEvent(grid.Measure(s, k), 0x1000, nId++, {QUARTER, QUARTER});
    grid.Measure(2, 0)->SetShown(nullptr, FALSE);
    grid.Measure(2, 1)->SetShown(nullptr, FALSE);
    CLayoutLine& line = Line(0, 2);
    // Voice 1 of staff 0 and voice 0 of staff 1 count as unused; staff 2
    // has no row in the line, so its marks change nothing.
    int table[100][4];
    std::fill(&table[0][0], &table[0][0] + 400, 1);
    table[0][1] = 0;
    table[1][0] = 0;
    table[2][0] = 0;
    const auto voices = [this](int s, int k) {
        return std::to_string(grid.Measure(s, k)->HasVoice(0)) + std::to_string(grid.Measure(s, k)->HasVoice(1));
    };
    Step([&] { line.DeleteUnusedVoices(&recorder, table, FALSE); });
    EXPECT_EQ(voices(0, 0) + voices(0, 1) + voices(0, 2), "101011");
    EXPECT_EQ(voices(1, 0) + voices(1, 1) + voices(1, 2), "010111");
    EXPECT_EQ(voices(2, 0) + voices(2, 1) + voices(2, 2), "111111");
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(voices(0, 0) + voices(0, 1), "1111");

    line.DeleteUnusedVoices(nullptr, table, TRUE);
    EXPECT_EQ(voices(0, 0) + voices(0, 1) + voices(0, 2), "101010");
    EXPECT_EQ(voices(1, 0) + voices(1, 1) + voices(1, 2), "010101");
    EXPECT_EQ(voices(2, 2), "11");
}

TEST_F(VoiceAndOrderTest, AStaffOrderIsAppliedOncePerSystem)
{
    // Exchanging rows 0 and 1 of the line's two systems, or of every
    // system from the line on: each system's first two measures trade
    // staves exactly once.
    struct Case {
        int nMode;
        std::vector<int> swapped; // systems whose rows 0 and 1 trade
    };
    for (const Case& c : {Case{0, {0, 1}}, Case{CSystem::ROWS_TO_PART_END, {0, 1, 2}}}) {
        SCOPED_TRACE(c.nMode);
        std::vector<int> ids;
        for (int k = 0; k < 3; ++k)
            ids.push_back(grid.Measure(0, k)->GetObjectId());
        std::vector<int> others;
        for (int k = 0; k < 3; ++k)
            others.push_back(grid.Measure(1, k)->GetObjectId());
        CLayoutLine& line = Line(0, 2);
        const std::string strBefore = scoretest::Snapshot(grid.manager);
        Step([&] { line.ApplyStaffOrder(&recorder, {1, 0, 2}, 3, c.nMode); });
        for (int k = 0; k < 3; ++k) {
            const bool bSwapped = std::count(c.swapped.begin(), c.swapped.end(), k) > 0;
            EXPECT_EQ(grid.Measure(0, k)->GetObjectId(), bSwapped ? others[k] : ids[k]) << "system " << k;
        }
        ExpectUndoRedo(strBefore);
        ASSERT_EQ(history.Undo(), 1);
    }
}

// Staves of the given kinds over three systems 1000 wide, changes
// recorded; the line shows systems 1 and 2.
struct StaffNearScene {
    // Staves listed as hidden have no row in the line.
    StaffNearScene(const std::string& kinds, const std::vector<int>& hidden)
    {
        scoretest::BuildGrid(grid.manager, static_cast<int>(kinds.size()), 3);
        SetStaffKinds(grid.manager, kinds);
        for (const int s : hidden)
            for (int k = 1; k < 3; ++k)
                grid.Measure(s, k)->SetShown(nullptr, FALSE);
        for (int k = 1; k < 3; ++k)
            line.AddSystem(grid.System(k));
        line.BuildRows();
    }
    CStaff* AddStaffNear(int nRowStaff, BOOL bBelow, int nKind)
    {
        recorder.BeginOperation(IDS_CREATE_STAFF);
        CStaff* pStaff = line.AddStaffNear(&recorder, line.FindRowOfStaff(grid.Staff(nRowStaff)), bBelow, nKind, 500);
        recorder.EndOperation();
        return pStaff;
    }

    scoretest::TestGrid grid{0, 0};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
    CLayoutPools pools;
    CLayoutLine line{pools};
};

TEST(LayoutLineStaffNear, AStaffIsReusedOrInsertedBesideTheRow)
{
    struct Case {
        const char* name;
        const char* kinds;
        std::vector<int> hidden; // staves without a row in the line
        int nRowStaff;
        BOOL bBelow;
        int nKind;
        BOOL bOssiaAtX;          // the neighbour on that side shows an ossia at x
        const char* after;       // kinds afterwards
        int nResult;             // index of the staff given back
    };
    const int R = CStaff::kindNormal;
    const int A = CStaff::kindOssiaAbove;
    const int B = CStaff::kindOssiaBelow;
    const Case cases[] = {
        {"regular below, before the next staff", "RR", {}, 0, TRUE, R, FALSE, "RRR", 1},
        {"regular below, the next staff hidden here is reused", "RR", {1}, 0, TRUE, R, FALSE, "RR", 1},
        {"regular below, at the end", "RR", {}, 1, TRUE, R, FALSE, "RRR", 2},
        {"regular above, at the top", "RR", {}, 0, FALSE, R, FALSE, "RRR", 0},
        {"regular above, after the staff above", "RR", {}, 1, FALSE, R, FALSE, "RRR", 1},
        // Between the row's own ossia staves and those of the next staff.
        {"regular below, past the own ossias", "RBBAAR", {}, 0, TRUE, R, FALSE, "RBBRAAR", 3},
        {"regular above, past the own ossias", "RBBAAR", {}, 5, FALSE, R, FALSE, "RBBRAAR", 3},
        {"ossia above, the one above is reused", "AR", {}, 1, FALSE, A, FALSE, "AR", 0},
        {"ossia above, one with an ossia here stays", "AR", {}, 1, FALSE, A, TRUE, "AAR", 1},
        {"ossia above, new", "RR", {}, 1, FALSE, A, FALSE, "RAR", 1},
        {"ossia above of the first staff", "RR", {}, 0, FALSE, A, FALSE, "ARR", 0},
        {"ossia above, asked below", "RR", {}, 0, TRUE, A, FALSE, "RAR", 1},
        {"ossia below, the one below is reused", "RBR", {}, 0, TRUE, B, FALSE, "RBR", 1},
        {"ossia below, one with an ossia here stays", "RBR", {}, 0, TRUE, B, TRUE, "RBBR", 1},
        {"ossia below of the last staff", "RR", {}, 1, TRUE, B, FALSE, "RRB", 2},
        {"ossia below, asked above", "RR", {}, 1, FALSE, B, FALSE, "RBR", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaffNearScene scene(c.kinds, c.hidden);
        if (c.bOssiaAtX) {
            // An ossia over the neighbour's whole measure in the line's
            // first column, so its row holds a range around x 500.
            CMeasure* pMeasure = scene.grid.Measure(c.nRowStaff + (c.bBelow ? 1 : -1), 1);
            COssiaChunkData* pOssia = COssiaChunkData::Create(nullptr, pMeasure, 0, pMeasure, COssiaChunkData::EDGE_END);
            ASSERT_NE(pOssia, nullptr);
            pOssia->RebuildViews();
            CLayoutStaffRow* pNeighbour = scene.line.FindRowOfStaff(pMeasure->GetStaff());
            pNeighbour->BuildItems(scene.line.GetColumns(), FALSE);
            ASSERT_NE(pNeighbour->OssiaValueAt(500), 0);
        }
        const std::string strBefore = scoretest::Snapshot(scene.grid.manager);
        CStaff* pStaff = scene.AddStaffNear(c.nRowStaff, c.bBelow, c.nKind);
        ASSERT_NE(pStaff, nullptr);
        EXPECT_EQ(StaffKinds(scene.grid.manager), c.after);
        EXPECT_EQ(pStaff->GetIndex(), c.nResult);
        EXPECT_TRUE(scoretest::GridHolds(scene.grid.manager));
        // A regular staff shows in the line's columns.
        if (c.nKind == R) {
            EXPECT_TRUE(pStaff->GetMeasure(1)->IsShown());
            EXPECT_TRUE(pStaff->GetMeasure(2)->IsShown());
        }
        if (scene.history.CanUndo()) {
            ASSERT_EQ(scene.history.Undo(), 1);
        }
        EXPECT_EQ(scoretest::Snapshot(scene.grid.manager), strBefore);
    }
}

TEST(LayoutLineStaffNear, ANewStaffsHiddenOpeningTakesTheParametersOfItsFirstShownMeasure)
{
    StaffNearScene scene("RR", {});
    // The model staff's measures, copied into the new staff, differ.
    scene.grid.Measure(0, 0)->SetLayoutLengths(nullptr, 100, 200, 300);
    scene.grid.Measure(0, 1)->SetLayoutLengths(nullptr, 400, 500, 600);
    const CStaff* pStaff = scene.AddStaffNear(0, TRUE, CStaff::kindNormal);
    ASSERT_NE(pStaff, nullptr);
    const CMeasure* pOpening = pStaff->GetMeasure(0);
    EXPECT_FALSE(pOpening->IsShown());
    EXPECT_EQ(pOpening->GetParam(CMeasure::paramLayoutLength0), 400);
    EXPECT_EQ(pOpening->GetParam(CMeasure::paramLayoutLength1), 500);
    EXPECT_EQ(pOpening->GetParam(CMeasure::paramLayoutLength2), 600);
    // Without a row to stand beside nothing is added.
    EXPECT_EQ(scene.line.AddStaffNear(nullptr, nullptr, TRUE, CStaff::kindNormal, 0), nullptr);
}

} // namespace
} // namespace tv
