/*
 * Checks how the group flags of a part's staves are copied into a snapshot, put in order there and
 * written back to the staves. The table tests build a grid from a list of flags, work on the
 * snapshot and compare the result with an expected list. Changes stay in the snapshot until Apply
 * hands them to an operation manager, which records them as one undo step. The last tests insert
 * staves through the part itself and look at the flags, the measures, the pedal companions and the
 * undo history together.
 */
#include "Score/StaffGroupingSnapshot.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/Measure.h"
#include "Score/PedalChunk.h"
#include "Score/Staff.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestGrid;

// A grid whose staves carry the flags, one system.
std::unique_ptr<TestGrid> GroupingGrid(const std::vector<int>& flags)
{
    auto pGrid = std::make_unique<TestGrid>(static_cast<int>(flags.size()), 1);
    // The null recorder sets the flags outside any undo history, so a test starts with nothing
    // recorded.
    for (size_t i = 0; i < flags.size(); ++i)
        pGrid->Staff(static_cast<int>(i))->SetBracketing(nullptr, flags[i]);
    return pGrid;
}

// Reads the working copy. Comparing it with StaffFlags tells a change made in the snapshot from
// one that has reached the staves.
std::vector<int> SnapshotFlags(const CStaffGroupingSnapshot& snapshot)
{
    std::vector<int> flags;
    for (int i = 0; i < snapshot.GetCount(); ++i)
        flags.push_back(snapshot.GetFlags(i));
    return flags;
}

// Reads the staves themselves, in the manager's order.
std::vector<int> StaffFlags(const CSystemManager& manager)
{
    std::vector<int> flags;
    for (const CStaff* pStaff : manager.GetStaves())
        flags.push_back(pStaff->GetFlags());
    return flags;
}

// Each hex digit of the flags is a family of its own, the second from the right for brackets and
// the third for braces. Within a digit 1 means member, 2 start and 4 end, so 3 opens a group, 1
// continues it, 5 closes it and 7 is a group of one staff.
TEST(StaffGroupingSnapshot, NormalizeOpensAndClosesEveryGroupByAddingBits)
{
    struct Case {
        const char* name;
        std::vector<int> flags;
        std::vector<int> expected;
    };
    // With {0x017, 0x017, 0x017} the bracket digits are 1, 1, 1: the first gains the start bit
    // (3), the last the end bit (5), and the middle stays. The lowest digit is treated the same
    // way, which is why {0x101, 0x101} becomes {0x303, 0x505} and not {0x301, 0x501}.
    const Case cases[] = {
        {"a lone member", {0x001}, {0x007}},
        {"three bracket members", {0x017, 0x017, 0x017}, {0x037, 0x017, 0x057}},
        {"two brace members", {0x101, 0x101}, {0x303, 0x505}},
        {"a non-member splits the run", {0x003, 0x000, 0x001}, {0x007, 0x000, 0x007}},
        // The end bit of the first stays: nothing is removed.
        {"a group already closed", {0x057, 0x017}, {0x077, 0x077}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pGrid = GroupingGrid(c.flags);
        CStaffGroupingSnapshot snapshot(&pGrid->part);
        snapshot.Normalize();
        EXPECT_EQ(SnapshotFlags(snapshot), c.expected);
        // The staves keep their flags until the snapshot is applied.
        EXPECT_EQ(StaffFlags(pGrid->manager), c.flags);
    }
}

// The check names the first staff whose bracket or brace field does not
// fit the groups above it (or whose brace does not start or end with its
// bracket); the correcting walk mends every misfit by adding bits.
TEST(StaffGroupingSnapshot, CheckGroupsFindsTheFirstMisfitAndCorrectionMendsThem)
{
    struct Case {
        const char* name;
        std::vector<int> flags;
        int nFirstMisfit;
        std::vector<int> corrected;
    };
    // The misfit is reported where the walk notices it, which need not be the staff that gets
    // mended. In {0x037, 0x017, 0x007} the bracket is still open when staff 2 turns out to be no
    // member, so the answer is 2, yet the end bit goes to staff 1 (0x017 to 0x057). In {0x307,
    // 0x007} staff 1 is named and staff 0 becomes 0x707.
    const Case cases[] = {
        {"consistent groups", {0x337, 0x117, 0x557, 0x007}, -1, {0x337, 0x117, 0x557, 0x007}},
        {"singles of every family", {0x777, 0x777}, -1, {0x777, 0x777}},
        {"a member without a start", {0x007, 0x017, 0x057}, 1, {0x007, 0x037, 0x057}},
        {"a start inside an open group", {0x037, 0x037, 0x057}, 1, {0x077, 0x037, 0x057}},
        {"an end without a start", {0x007, 0x057}, 1, {0x007, 0x077}},
        {"a group left by a non-member", {0x037, 0x017, 0x007}, 2, {0x037, 0x057, 0x007}},
        {"a single inside a group", {0x037, 0x077, 0x057}, 1, {0x077, 0x077, 0x077}},
        // A member+end mended into a single closes its group: the next
        // member opens a new one.
        {"an end, then a lone run", {0x057, 0x017, 0x057}, 0, {0x077, 0x037, 0x057}},
        {"a brace member under a bracket start", {0x137, 0x557}, 0, {0x337, 0x557}},
        {"a brace member under a bracket end", {0x337, 0x157}, 1, {0x337, 0x557}},
        {"brace field alone", {0x307, 0x007}, 1, {0x707, 0x007}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pGrid = GroupingGrid(c.flags);
        CStaffGroupingSnapshot snapshot(&pGrid->part);
        EXPECT_EQ(snapshot.CheckGroups(FALSE), c.nFirstMisfit);
        EXPECT_EQ(SnapshotFlags(snapshot), c.flags) << "checking changes nothing";
        // The correcting walk answers -1 even for the cases that had a misfit, so its result can't
        // be used to learn whether something was mended.
        EXPECT_EQ(snapshot.CheckGroups(TRUE), -1);
        EXPECT_EQ(SnapshotFlags(snapshot), c.corrected);
        EXPECT_EQ(snapshot.CheckGroups(FALSE), -1) << "corrected groups pass the check";
    }
}

// Unlike normalizing, inserting also removes bits: the start or end moves from the reference staff
// to the new one, so that the group grows instead of being split.
TEST(StaffGroupingSnapshot, AnInsertedStaffFitsItsNeighbourOnTheReferenceSide)
{
    struct Case {
        const char* name;
        std::vector<int> flags;
        int nIndex;
        int nKind;
        int nReference;   // old index of the reference staff, -1 for none
        std::vector<int> expected;
    };
    // Below the end staff 0x057 the new staff becomes 0x055, and the reference gives up its end
    // bits in both digits (0x013). Inside the group the reference keeps its bracket start, and
    // only its lowest digit opens up (0x037 to 0x033). An ossia leaves its neighbours' flags
    // alone: it is 0x017 within the bracket and 0x007 above it. Without a reference the new staff
    // is 0x007 even between two bracket members.
    const Case cases[] = {
        {"below a bracket group's end", {0x037, 0x057}, 2, CStaff::kindNormal, 1, {0x037, 0x013, 0x055}},
        {"above a bracket group's start", {0x037, 0x057}, 0, CStaff::kindNormal, 0, {0x033, 0x015, 0x057}},
        {"inside a group, fitted upwards", {0x037, 0x057}, 1, CStaff::kindNormal, 0, {0x033, 0x015, 0x057}},
        {"beside a staff in no group", {0x007}, 1, CStaff::kindNormal, 0, {0x003, 0x005}},
        {"an ossia inside a group", {0x037, 0x057}, 1, CStaff::kindOssiaBelow, 0, {0x037, 0x017, 0x057}},
        {"an ossia above a group's start", {0x037, 0x057}, 0, CStaff::kindOssiaAbove, 0, {0x007, 0x037, 0x057}},
        {"without a reference", {0x037, 0x057}, 1, CStaff::kindNormal, -1, {0x037, 0x007, 0x057}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pGrid = GroupingGrid(c.flags);
        // nReference counts the staves as they were, so the staff is looked up before CreateStaff
        // shifts the indices.
        CStaff* pReference = c.nReference >= 0 ? pGrid->Staff(c.nReference) : nullptr;
        // The snapshot has to be taken before the staff is created. Otherwise it would already
        // hold the new staff, and InsertStaff would add it a second time.
        CStaffGroupingSnapshot snapshot(&pGrid->part);
        CStaff* pNew = pGrid->manager.CreateStaff(0, c.nKind, c.nIndex);
        snapshot.InsertStaff(c.nIndex, pNew, pReference);
        ASSERT_EQ(snapshot.GetCount(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(snapshot.GetStaff(c.nIndex), pNew);
        EXPECT_EQ(SnapshotFlags(snapshot), c.expected);
    }
}

TEST(StaffGroupingSnapshot, ApplyWritesTheChangedFlagsInOneStepAndRelinksThePedals)
{
    // Staff 0 closes a brace group that staff 1 still counts itself in, so
    // a pedal in staff 1 keeps a companion in staff 0.
    TestGrid grid{2, 1};
    grid.Staff(0)->SetBracketing(nullptr, 0x507);
    grid.Staff(1)->SetBracketing(nullptr, 0x107);
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    CPedalChunk* pPed = Place<CPedalChunk>(grid.Measure(1, 0), 0x1000, 50, CPedalBaseChunk::kindPed);
    ASSERT_EQ(pPed->GetVisitors().size(), 1u);

    CStaffGroupingSnapshot snapshot(&grid.part);
    // Staff 0 has member and end (0x507) and gains the start, which makes it a closed group of
    // one. Staff 1 (0x107) then finds no open group and gains both start and end.
    snapshot.Normalize();
    snapshot.Apply(&manager);
    EXPECT_EQ(StaffFlags(grid.manager), (std::vector<int>{0x707, 0x707}));
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_BRACKETING);
    // Two groups of their own now: the companion goes.
    EXPECT_TRUE(pPed->GetVisitors().empty());
    EXPECT_EQ(grid.Measure(0, 0)->FindChunkByTag(CVisitingPedalChunk::TAG), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(StaffFlags(grid.manager), (std::vector<int>{0x507, 0x107}));

    // A snapshot that changes nothing records nothing.
    CStaffGroupingSnapshot unchanged(&grid.part);
    // Taken after the undo and not normalized, this snapshot equals the staves. Applying it leaves
    // the undone step available for redo.
    unchanged.Apply(&manager);
    EXPECT_EQ(history.GetUndoCount(), 0u);
    EXPECT_EQ(history.GetRedoCount(), 1u);
}

// An index past the last staff gives an empty name, an index below zero a null staff, and a null
// part an empty snapshot, so callers may ask without checking the range first.
TEST(StaffGroupingSnapshot, NamesItsStaves)
{
    TestGrid grid{2, 1};
    grid.Staff(1)->SetNameText("Viola");
    const CStaffGroupingSnapshot snapshot(&grid.part);
    EXPECT_EQ(snapshot.GetStaffName(1), CString("Viola"));
    EXPECT_EQ(snapshot.GetStaffName(2), CString());
    EXPECT_EQ(snapshot.GetStaff(-1), nullptr);
    EXPECT_EQ(CStaffGroupingSnapshot(nullptr).GetCount(), 0);
}

// Staves 0 and 1 form a brace group, staff 2 stands alone; two systems.
class PartInsertStaffTest : public testing::Test {
protected:
    // The brace digits are 3 and 5, a start and an end, so staff 1 is the last staff of the group.
    PartInsertStaffTest()
    {
        grid.Staff(0)->SetBracketing(nullptr, 0x307);
        grid.Staff(1)->SetBracketing(nullptr, 0x507);
    }

    // Members are built in the order of declaration, and each one below takes the address of those
    // above it. The grid must therefore stay first.
    TestGrid grid{3, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(PartInsertStaffTest, ANewStaffBelowAGroupTakesOverItsEndInOneStep)
{
    CPedalChunk* pPed = Place<CPedalChunk>(grid.Measure(1, 0), 0x1000, 50, CPedalBaseChunk::kindPed);
    ASSERT_EQ(pPed->GetVisitors().size(), 1u);

    // The old end 0x507 becomes 0x103, a plain member, and the new staff takes 0x505. Staff 2
    // keeps 0x007 and moves to index 3.
    CStaff* pNew = grid.part.InsertStaff(&manager, 2, CStaff::kindNormal, grid.Staff(1));
    ASSERT_NE(pNew, nullptr);
    ASSERT_EQ(grid.manager.GetStaffCount(), 4);
    EXPECT_EQ(grid.Staff(2), pNew);
    EXPECT_EQ(StaffFlags(grid.manager), (std::vector<int>{0x307, 0x103, 0x505, 0x007}));
    // The new staff gets a measure in both systems, and these start out hidden.
    for (int k = 0; k < 2; ++k) {
        ASSERT_NE(pNew->GetMeasure(k), nullptr);
        EXPECT_FALSE(pNew->GetMeasure(k)->IsShown());
    }
    // The pedal reaches the group's new last staff.
    ASSERT_EQ(pPed->GetVisitors().size(), 2u);
    EXPECT_NE(grid.Measure(2, 0)->FindChunkByTag(CVisitingPedalChunk::TAG), nullptr);

    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_CREATE_STAFF);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(grid.manager.GetStaffCount(), 3);
    EXPECT_EQ(StaffFlags(grid.manager), (std::vector<int>{0x307, 0x507, 0x007}));
}

TEST_F(PartInsertStaffTest, WithoutAReferenceTheNewStaffIsAGroupOfItsOwn)
{
    // Index 99 lies beyond the three staves and is clipped to the end, which gives index 3. The
    // null manager makes the change directly, without an undo step.
    CStaff* pNew = grid.part.InsertStaff(nullptr, 99, CStaff::kindNormal, nullptr);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetIndex(), 3);
    EXPECT_EQ(StaffFlags(grid.manager), (std::vector<int>{0x307, 0x507, 0x007, 0x007}));
    EXPECT_FALSE(pNew->GetMeasure(0)->IsShown());
    EXPECT_FALSE(pNew->GetMeasure(1)->IsShown());
    EXPECT_EQ(history.GetUndoCount(), 0u);

    // A part built on its own, without a grid, gives null instead of a staff, so the result has to
    // be checked.
    CPart empty(5);
    EXPECT_EQ(empty.InsertStaff(nullptr, 0, CStaff::kindNormal, nullptr), nullptr);
}

} // namespace
} // namespace tv
