#include "Recognition/MeasureAreas.h"

#include "DrawnPage.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::StaffPage;

using ShortEntry = std::array<int16_t, 4>;

// The entries of a list from element 4 (or from its start index).
std::vector<ShortEntry> EntriesOf(const TShortBoxList& list, int from = 4)
{
    std::vector<ShortEntry> entries;
    for (int i = from; i < list.End(); i += 4)
        entries.push_back({list.v[i], list.v[i + 1], list.v[i + 2], list.v[i + 3]});
    return entries;
}

std::vector<int> AreaEdges(const TShortRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Over the whole staff: the first staff is clamped at the page's top only,
// the last at its bottom; between them the band and the areas stop short
// of the neighbour.
TEST(MeasureAreas, StaffAreasSpanTheStaffAndStopAtNeighboursAndThePage)
{
    StaffPage blank(1000, 400);
    DrawnPageRun run(blank);
    TStaffTable& table = *run.table;
    FillStraightStaff(table.records[0], 100, 900, 20, 0);
    FillStraightStaff(table.records[1], 100, 900, 300, 0);
    table.staffCount() = 2;
    TStaffKnot left{};
    TStaffKnot right{};
    TMeasureAreas areas{};

    ASSERT_EQ(GetStaffAreas(run.recognizer, table, TStaffNeighbours{-1, 0, 1}, left, right, areas), 1);
    EXPECT_EQ(AreaEdges(areas.m_band), (std::vector<int>{100, 0, 900, 140}));
    EXPECT_EQ(AreaEdges(areas.m_above), (std::vector<int>{100, 0, 900, 20}));
    EXPECT_EQ(AreaEdges(areas.m_below), (std::vector<int>{100, 100, 900, 260}));
    EXPECT_EQ(left.lineY(4), 100);

    ASSERT_EQ(GetStaffAreas(run.recognizer, table, TStaffNeighbours{0, 1, -1}, left, right, areas), 1);
    EXPECT_EQ(AreaEdges(areas.m_band), (std::vector<int>{100, 260, 900, 400}));
    EXPECT_EQ(AreaEdges(areas.m_above), (std::vector<int>{100, 140, 900, 300}));
    EXPECT_EQ(AreaEdges(areas.m_below), (std::vector<int>{100, 380, 900, 400}));
}

// Runs of columns at or above the threshold, up to element 1000.
TEST(MeasureAreas, ColumnRunsAreAppendedUpToTheListsEnd)
{
    std::vector<int16_t> buffer(1004, 0);
    TShortBoxList list{buffer.data()};
    list.Clear();
    const std::vector<int16_t> profile = {0, 5, 5, 0, 7, 9, 7, 1};
    TShortRect area{};
    SetShortRect(area, 100, 0, 108, 50);
    EXPECT_EQ(AppendColumnRuns(5, area, profile.data(), list), 2);
    EXPECT_EQ(EntriesOf(list), (std::vector<ShortEntry>{{101, 2, 5, 0}, {104, 3, 9, 0}}));

    // A list at element 996 takes one run more.
    list.v[0] = 996;
    EXPECT_EQ(AppendColumnRuns(5, area, profile.data(), list), 249);
    EXPECT_EQ(list.End(), 1000);
    EXPECT_EQ(AppendColumnRuns(5, area, profile.data(), list), 249);
}

// Runs merge in x order, a band run before a below run before an above
// run at the same x; a run close to the last object joins it, a farther
// one starts an object of its own.
TEST(MeasureAreas, RunsMergeInXOrderBandFirstOnATie)
{
    StaffPage blank(200, 100);
    DrawnPageRun run(blank);   // 300 dpi: unit 4
    std::vector<int16_t> buffers[4];
    for (std::vector<int16_t>& b : buffers)
        b.assign(1004, 0);
    TShortBoxList objects{buffers[0].data()};
    TShortBoxList above{buffers[1].data()};
    TShortBoxList band{buffers[2].data()};
    TShortBoxList below{buffers[3].data()};
    for (TShortBoxList* pList : {&objects, &above, &band, &below})
        pList->Clear();
    auto add = [](TShortBoxList& list, ShortEntry entry) {
        std::copy(entry.begin(), entry.end(), list.v + list.End());
        list.v[0] = static_cast<int16_t>(list.End() + 4);
    };
    add(above, {50, 4, 20, 30});
    add(above, {80, 2, 8, 30});
    add(band, {50, 3, 40, 10});
    add(below, {50, 2, 80, 20});

    EXPECT_EQ(MergeColumnRuns(run.recognizer, objects, above, band, below), 2);
    EXPECT_EQ(EntriesOf(objects), (std::vector<ShortEntry>{{48, 10, 20, 10}, {78, 6, 8, 30}}));
}

// Objects widen over dark columns and become their vertical segments: a
// one-row gap is bridged, a two-row gap splits.
TEST(MeasureAreas, MeasureStartObjectsBecomeTheirVerticalSegments)
{
    StaffPage page(600, 400);
    TStaffRecord staff{};
    page.StraightStaff(staff, 20, 580, 150);
    page.Stem(110, 100, 260, 3);
    page.Stem(125, 100, 260, 3);
    for (int x = 110; x < 113; ++x)
        page.Clear(x, 200);
    for (int x = 125; x < 128; ++x) {
        page.Clear(x, 200);
        page.Clear(x, 201);
    }
    DrawnPageRun run(page);
    std::vector<int16_t> lists[4];
    for (std::vector<int16_t>& l : lists)
        l.assign(1004, 0);
    std::vector<int16_t> profile(600);
    TMeasureStartBuffers buffers{{lists[0].data()}, {lists[1].data()}, {lists[2].data()}, {lists[3].data()},
                                 profile.data()};
    for (TShortBoxList* pList : {&buffers.objects, &buffers.above, &buffers.band, &buffers.below})
        pList->Clear();
    TMeasureAreas areas{};
    SetShortRect(areas.m_above, 100, 70, 160, 140);
    SetShortRect(areas.m_band, 100, 140, 160, 240);
    SetShortRect(areas.m_below, 100, 240, 160, 300);

    ASSERT_EQ(FindMeasureStartObjects(run.recognizer, staff, buffers, areas), 1);
    EXPECT_EQ(EntriesOf(buffers.above), (std::vector<ShortEntry>{{110, 3, 40, 105}, {125, 3, 40, 105}}));
    EXPECT_EQ(EntriesOf(buffers.objects),
              (std::vector<ShortEntry>{{108, 9, 160, 180}, {123, 9, 100, 150}, {123, 9, 58, 231}}));

    // An empty area above: nothing is searched.
    areas.m_above.bottom = areas.m_above.top;
    EXPECT_EQ(FindMeasureStartObjects(run.recognizer, staff, buffers, areas), 0);
    EXPECT_EQ(buffers.objects.Count(), 3);
}

// Sorted insertion by the first value, then the second; an entry equal in
// both goes before the existing ones; a list at element 3000 is full.
TEST(MeasureAreas, SortedInsertionOrdersByTheFirstTwoValues)
{
    std::vector<int16_t> buffer(3004, 0);
    TShortBoxList list{buffer.data()};
    list.Clear();
    for (const ShortEntry& e : {ShortEntry{7, 0, 1, 1}, ShortEntry{5, 3, 2, 2}, ShortEntry{5, 1, 3, 3}})
        ASSERT_EQ(InsertSortedEntry(e.data(), list), 1);
    const ShortEntry equal{5, 3, 9, 9};
    ASSERT_EQ(InsertSortedEntry(equal.data(), list), 1);
    EXPECT_EQ(EntriesOf(list),
              (std::vector<ShortEntry>{{5, 1, 3, 3}, {5, 3, 9, 9}, {5, 3, 2, 2}, {7, 0, 1, 1}}));
    EXPECT_EQ(list.v[1], 8);

    list.v[0] = 3000;
    EXPECT_EQ(InsertSortedEntry(equal.data(), list), 0);
    EXPECT_EQ(list.End(), 3000);
}

} // namespace
} // namespace tv
