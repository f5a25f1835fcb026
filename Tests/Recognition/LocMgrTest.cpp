/*
 * Pins down how CLocMgr stores, orders and measures its entries, and what the specialised managers
 * add to that. A test fills a local manager through AddEntry, Add or AddUnique, runs the operation
 * and reads the result back through GetAt, GetCount or the return value. CRect takes left, top,
 * right, bottom with the right and bottom edges outside the area, while TBox takes left, top,
 * width, height; the expected shares depend on that difference.
 */
#include "Recognition/LocMgr.h"

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrGraceNotes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tv {
namespace {

std::vector<std::pair<int, int>> StaffAndLeft(const CLocMgr& manager)
{
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < manager.GetCount(); ++i)
        order.emplace_back(manager.GetAt(i).m_staff, manager.GetAt(i).m_rc.left);
    return order;
}

// Staff ascending, then right to left; equal staff and left edge keep
// whatever order, and a later staff never moves before an earlier one even
// where Compare answers 0 for it.
TEST(LocMgr, SortsByStaffThenRightToLeft)
{
    struct Case {
        std::vector<std::pair<int, int>> in;
        std::vector<std::pair<int, int>> sorted;
    };
    // The third case mixes both keys: staff 0 must give 300 then 1, staff 1 then 200 and 100. The
    // empty list shows that sorting nothing is allowed.
    const std::vector<Case> cases = {
        {{{0, 10}, {1, 5}, {0, 50}}, {{0, 50}, {0, 10}, {1, 5}}},
        {{{2, 5}, {1, 5}, {0, 5}}, {{0, 5}, {1, 5}, {2, 5}}},
        {{{1, 100}, {0, 1}, {1, 200}, {0, 300}}, {{0, 300}, {0, 1}, {1, 200}, {1, 100}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        CLocMgr manager(nullptr);
        for (auto [staff, left] : c.in)
            manager.AddEntry(staff, CRect(left, 0, left + 4, 4), 0);
        manager.SortEntries();
        EXPECT_EQ(StaffAndLeft(manager), c.sorted);
    }
}

TEST(LocMgr, IndexOutsideTheEntriesThrowsTheIndexAndChangesNothing)
{
    CLocMgr manager(nullptr);
    manager.AddEntry(0, CRect(0, 0, 1, 1), 7);
    // With one entry stored, 1 is the first index past the end and -1 the last one before the
    // start.
    for (int i : {-1, 1}) {
        SCOPED_TRACE(i);
        try {
            manager.GetAt(i);
            // Reached only when nothing was thrown; the failure is not fatal, so RemoveAt is still
            // tried.
            ADD_FAILURE();
        } catch (const CLocExc_BadNum& e) {
            EXPECT_EQ(e.m_nNumber, i);
        }
        try {
            manager.RemoveAt(i);
            ADD_FAILURE();
        } catch (const CLocExc_BadNum& e) {
            EXPECT_EQ(e.m_nNumber, i);
        }
        EXPECT_EQ(manager.GetCount(), 1);
    }
}

TEST(LocMgr, RemoveAtMovesTheLaterEntriesDown)
{
    CLocMgr manager(nullptr);
    for (int v : {1, 2, 3})
        manager.AddEntry(0, CRect(v, 0, v + 1, 1), v);
    manager.RemoveAt(1);
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetAt(0).m_value, 1);
    EXPECT_EQ(manager.GetAt(1).m_value, 3);
    manager.RemoveAll();
    EXPECT_EQ(manager.GetCount(), 0);
}

// Overlap shares are per mille of the box asked about, integer division.
TEST(LocMgr, OverlapsAtLeastMeasuresTheBestEntry)
{
    CLocMgr manager(nullptr);
    manager.AddEntry(0, CRect(0, 0, 7, 10), 0);
    manager.AddEntry(0, CRect(100, 100, 110, 110), 0);
    // The first entry covers 7 * 10 = 70 of the box's 100 pixels, and 70 * 1000 / 100 = 700, so
    // 700 passes and 701 fails.
    EXPECT_EQ(manager.MaxOverlap(TBox{0, 0, 10, 10}), 70);
    EXPECT_TRUE(manager.OverlapsAtLeast(TBox{0, 0, 10, 10}, 700));
    EXPECT_FALSE(manager.OverlapsAtLeast(TBox{0, 0, 10, 10}, 701));
    // The box lies wholly inside the second entry, 25 of 25 pixels; the first entry does not reach
    // it and must not lower the result.
    EXPECT_TRUE(manager.OverlapsAtLeast(TBox{102, 102, 5, 5}, 1000));
    // A box without width has no share to compare, so even a threshold of 0 is answered with
    // false.
    EXPECT_FALSE(manager.OverlapsAtLeast(TBox{0, 0, 0, 10}, 0));
    EXPECT_EQ(CLocMgr(nullptr).MaxOverlap(TBox{0, 0, 10, 10}), 0);
}

TEST(LocMgr, OverlapOfHalfTheSmallerBoxCounts)
{
    struct Case {
        CRect a, b;
        bool overlaps;
    };
    const std::vector<Case> cases = {
        {CRect(0, 0, 10, 10), CRect(5, 0, 15, 10), true},   // exactly half
        {CRect(0, 0, 100, 10), CRect(51, 0, 151, 10), false},   // 490 per mille
        {CRect(0, 0, 100, 100), CRect(10, 10, 12, 12), true},   // small box inside
        {CRect(0, 0, 10, 10), CRect(0, 0, 0, 10), false},   // no area
        {CRect(0, 0, 10, 10), CRect(20, 20, 30, 30), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OverlapsHalfOfSmaller(c.a, c.b), c.overlaps);
        // Both argument orders must agree, because the smaller box is the measure whichever side
        // it is passed on.
        EXPECT_EQ(OverlapsHalfOfSmaller(c.b, c.a), c.overlaps);
    }
}

TEST(LocMgr, KindHelpers)
{
    CLocMgrTrill trills(nullptr);
    trills.Add(0, CRect(10, 10, 20, 20));
    // The two rectangles share just the pixel at 19, 19, which is enough to intersect.
    EXPECT_TRUE(trills.Intersects(CRect(19, 19, 30, 30)));
    EXPECT_FALSE(trills.Intersects(CRect(20, 10, 30, 20)));   // edges only touch
    EXPECT_FALSE(trills.Intersects(CRect(0, 20, 30, 30)));

    CLocMgrFingering fingerings(nullptr);
    fingerings.AddEntry(0, CRect(0, 0, 10, 10), 3);
    // The share is taken of the stored entry: 60 of its 100 pixels. Taken of the argument it would
    // be 60 of 160, or 375.
    EXPECT_TRUE(fingerings.CoversEntry(CRect(4, 0, 20, 10)));    // 600 per mille
    EXPECT_FALSE(fingerings.CoversEntry(CRect(5, 0, 20, 10)));   // 500

    CLocMgrJumps jumps(nullptr);
    jumps.Add(1, CRect(1, 2, 3, 4), 'S');
    EXPECT_EQ(static_cast<TLocMgrCodeData&>(jumps.GetAt(0)).m_code, 'S');
    EXPECT_EQ(jumps.GetAt(0).m_staff, 1);

    // Half of the smaller box taken blocks a second group there.
    CLocMgrGraceNotes graces(nullptr);
    ASSERT_NE(graces.AddUnique(0, CRect(0, 0, 10, 10)), nullptr);
    // Columns 5 to 9 are shared, 50 of the smaller box's 100 pixels, and exactly half already
    // refuses the group.
    EXPECT_EQ(graces.AddUnique(0, CRect(5, 0, 25, 10)), nullptr);
    // One column less leaves 400 per mille, so the group is stored.
    EXPECT_NE(graces.AddUnique(0, CRect(6, 0, 25, 10)), nullptr);
    // A box without area overlaps nothing and is therefore accepted.
    EXPECT_NE(graces.AddUnique(0, CRect(0, 0, 0, 10)), nullptr);
    EXPECT_EQ(graces.GetCount(), 3);

    CLocMgrLongPedal pedals(nullptr);
    pedals.Add(2, CRect(0, 0, 50, 8), {CPoint(10, 4), CPoint(30, 4)});
    EXPECT_EQ(static_cast<CLocMgrLongPedal::TLongPedalData&>(pedals.GetAt(0)).m_points.size(), 2u);
}

} // namespace
} // namespace tv
