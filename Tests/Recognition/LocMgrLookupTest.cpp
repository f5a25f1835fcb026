#include "Recognition/LocMgr.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// A rectangle covered by 700 per mille or more of an entry is not added
// again; 699 is not enough.
TEST(LocMgrLookup, AddUnlessCoveredSkipsRectanglesCoveredFromSevenTenths)
{
    struct Case {
        CRect entry;
        CRect added;
        int nCount;
    };
    const Case cases[] = {
        {CRect(0, 0, 700, 1), CRect(0, 0, 1000, 1), 1},     // exactly 700 per mille
        {CRect(0, 0, 699, 1), CRect(0, 0, 1000, 1), 2},     // 699 per mille
        {CRect(0, 0, 10, 7), CRect(0, 0, 10, 10), 1},       // 70 of 100 pixels
        {CRect(0, 0, 10, 10), CRect(2, 2, 8, 8), 1},        // inside
        {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10), 2},     // beside, no area shared
        {CRect(5, 5, 5, 5), CRect(0, 0, 10, 10), 2},        // an empty entry covers nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry.left << "," << c.entry.right << " / " << c.added.right);
        CLocMgr manager(nullptr);
        manager.AddEntry(0, c.entry, 0);
        manager.AddUnlessCovered(3, c.added);
        ASSERT_EQ(manager.GetCount(), c.nCount);
        if (c.nCount == 2) {
            EXPECT_EQ(manager.GetAt(1).m_staff, 3);
            EXPECT_EQ(manager.GetAt(1).m_rc, c.added);
        }
    }
    // The first of an empty manager is always added.
    CLocMgr empty(nullptr);
    empty.AddUnlessCovered(1, CRect(0, 0, 4, 4));
    EXPECT_EQ(empty.GetCount(), 1);
}

// Edges count as inside: rectangles that only touch meet; the staff is not
// compared; a hit hands back the entry's rectangle.
TEST(LocMgrLookup, FindIntersectingCountsTouchingEdgesAndReturnsTheEntry)
{
    CLocMgr manager(nullptr);
    manager.AddEntry(0, CRect(0, 0, 10, 10), 0);
    manager.AddEntry(5, CRect(100, 0, 110, 10), 0);
    manager.AddEntry(1, CRect(105, 0, 120, 10), 0);
    struct Case {
        CRect probe;
        int nFound;
    };
    const Case cases[] = {
        {CRect(10, 10, 20, 20), 0},     // corner to corner
        {CRect(-5, 10, 0, 15), 0},      // bottom left corner
        {CRect(11, 0, 20, 5), -1},      // one column apart
        {CRect(0, 11, 5, 20), -1},      // one row apart
        {CRect(90, 5, 101, 6), 1},      // the first of two that meet
        {CRect(111, 11, 115, 20), -1},
        {CRect(115, 10, 130, 12), 2},   // only the later one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.probe.left << "," << c.probe.top);
        CRect rect = c.probe;
        EXPECT_EQ(manager.FindIntersecting(rect), c.nFound);
        EXPECT_EQ(rect, c.nFound >= 0 ? manager.GetAt(c.nFound).m_rc : c.probe);
        rect = c.probe;
        EXPECT_EQ(manager.Intersects(rect), c.nFound >= 0);
        EXPECT_EQ(rect, c.nFound >= 0 ? manager.GetAt(c.nFound).m_rc : c.probe);
    }
    CLocMgr empty(nullptr);
    CRect rect(0, 0, 5, 5);
    EXPECT_EQ(empty.FindIntersecting(rect), -1);
}

TEST(LocMgrLookup, SortingOneEntryChangesNothing)
{
    CLocMgr manager(nullptr);
    manager.AddEntry(2, CRect(7, 1, 9, 3), 4);
    manager.Sort();
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.GetAt(0).m_rc, CRect(7, 1, 9, 3));
}

} // namespace
} // namespace tv
