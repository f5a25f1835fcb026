/*
 * Pins down the arithmetic, edge rules and Qt conversions of the point, size and rectangle types.
 * Single operations are compared with literal results, while the two-operand rectangle operations
 * run through tables of BinaryCase rows. Output rectangles in those loops start with a marker
 * value, which shows whether a call wrote its result or left the target alone. The last test drops
 * literals and compares subtraction with QRegion over a whole grid.
 */
#include "Mac/MacMFC/Rect.h"

#include <QRegion>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

namespace tv {

// Readable failure messages for the table tests.
static void PrintTo(const RECT& rc, std::ostream* os)
{
    *os << "(" << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom << ")";
}
// The cast picks the RECT overload above; passing rc as it is would select this function again and
// recurse without end.
static void PrintTo(const CRect& rc, std::ostream* os)
{
    PrintTo(static_cast<const RECT&>(rc), os);
}

namespace {

// The low 16 bits give x or cx and the high 16 bits y or cy, each sign-extended: 0xFFFF0001 splits
// into 0x0001 = 1 and 0xFFFF = -1.
TEST(Point, PackedValueHoldsTwoSignedHalves)
{
    const CPoint pt(DWORD{0xFFFF0001});
    EXPECT_EQ(pt.x, 1);
    EXPECT_EQ(pt.y, -1);

    const CPoint extremes(DWORD{0x7FFF8000});
    EXPECT_EQ(extremes.x, -32768);
    EXPECT_EQ(extremes.y, 32767);

    const CSize size(DWORD{0x0002FFFE});
    EXPECT_EQ(size.cx, -2);
    EXPECT_EQ(size.cy, 2);
}

TEST(Point, ArithmeticAndQtConversion)
{
    CPoint pt(10, 20);
    EXPECT_TRUE(pt + CSize(1, 2) == CPoint(11, 22));
    EXPECT_TRUE(pt - CSize(1, 2) == CPoint(9, 18));
    const CSize diff = pt - CPoint(4, 25);
    EXPECT_TRUE(diff == CSize(6, -5));
    EXPECT_TRUE(CSize(6, -5) - CSize(1, 1) == CSize(5, -6));
    EXPECT_TRUE(-pt == CPoint(-10, -20));
    EXPECT_TRUE(-diff == CSize(-6, 5));
    EXPECT_TRUE(pt != CPoint(10, 21));

    pt += CSize(5, 5);
    pt -= CSize(1, 2);
    pt.Offset(-4, -3);
    EXPECT_TRUE(pt == CPoint(10, 20));

    CSize size(3, 4);
    size += CSize(1, 1);
    size -= CSize(2, 3);
    EXPECT_TRUE(size == CSize(2, 2));

    EXPECT_EQ(QPoint(CPoint(-7, 9)), QPoint(-7, 9));
    EXPECT_TRUE(CPoint(QPoint(-7, 9)) == CPoint(-7, 9));
    EXPECT_EQ(QSize(CSize(30, 40)), QSize(30, 40));
    EXPECT_TRUE(CSize(QSize(30, 40)) == CSize(30, 40));
}

TEST(Rect, QRectRoundTrip)
{
    // QRect takes a width and height, CRect takes edges: 10 + 30 = 40 and 20 + 40 = 60.
    // QRect::right() is the last column inside, 39, while the right field of CRect lies one past
    // it.
    const QRect q(10, 20, 30, 40);
    const CRect rc(q);
    EXPECT_EQ(rc, CRect(10, 20, 40, 60));
    EXPECT_EQ(rc.Width(), 30);
    EXPECT_EQ(rc.Height(), 40);
    EXPECT_EQ(QRect(rc), q);
    EXPECT_EQ(QRect(rc).right(), 39);

    // A default QRect has its right at -1 and a width of 0, so copying right() straight into the
    // field would give -1 and not a null rectangle.
    EXPECT_TRUE(CRect(QRect()).IsRectNull());
    EXPECT_EQ(QRect(CRect(-5, -5, -5, 3)).width(), 0);
}

TEST(Rect, Construction)
{
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_EQ(CRect(CPoint(1, 2), CPoint(3, 4)), CRect(1, 2, 3, 4));
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
    const RECT raw{5, 6, 7, 8};
    EXPECT_EQ(CRect(raw), CRect(5, 6, 7, 8));
    EXPECT_TRUE(CRect(1, 2, 4, 6).Size() == CSize(3, 4));
}

TEST(Rect, PtInRectExcludesRightAndBottomEdges)
{
    const CRect rc(0, 0, 10, 5);
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, true},   {9, 4, true},   {10, 0, false}, {0, 5, false},
        {9, 5, false},  {10, 4, false}, {-1, 2, false}, {5, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(rc.PtInRect(CPoint(c.x, c.y))), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(CRect(3, 3, 3, 10).PtInRect(CPoint(3, 5)));
}

TEST(Rect, CenterPointTruncatesTowardZero)
{
    // The sum of opposite edges is halved with the fraction dropped: -3 / 2 gives -1, where
    // rounding down would give -2.
    EXPECT_TRUE(CRect(-3, 0, 0, 0).CenterPoint() == CPoint(-1, 0));
    EXPECT_TRUE(CRect(-3, -5, -2, 0).CenterPoint() == CPoint(-2, -2));
    EXPECT_TRUE(CRect(1, 1, 4, 6).CenterPoint() == CPoint(2, 3));
    // left + right exceeds INT_MAX here, so the midpoint cannot come from a plain int sum; the
    // expected value is left plus half the width, 3.
    EXPECT_EQ(CRect(INT_MAX - 6, 0, INT_MAX, 0).CenterPoint().x, INT_MAX - 3);
}

TEST(Rect, CornersReferToTheRectanglesFields)
{
    CRect rc(1, 2, 3, 4);
    // The corner functions return references into rc, so assigning to one sets right and bottom,
    // and Offset on the other moves left and top from (1, 2) to (6, 7).
    rc.BottomRight() = CPoint(30, 40);
    rc.TopLeft().Offset(5, 5);
    EXPECT_EQ(rc, CRect(6, 7, 30, 40));

    // The reference stays bound to rc's fields, so a later move of the rectangle shows through it:
    // (30, 40) becomes (31, 41).
    CPoint& corner = rc.BottomRight();
    rc.OffsetRect(1, 1);
    EXPECT_TRUE(corner == CPoint(31, 41));
    EXPECT_TRUE(static_cast<const CRect&>(rc).TopLeft() == CPoint(7, 8));
}

TEST(Rect, EmptyAndNull)
{
    // Empty means no positive width or no positive height; null means four zero fields. (5, 5, 5,
    // 5) is therefore empty but not null.
    EXPECT_TRUE(CRect(5, 5, 5, 10).IsRectEmpty());
    EXPECT_TRUE(CRect(5, 5, 10, 4).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 6, 6).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 5).IsRectNull());
    EXPECT_TRUE(CRect(0, 0, 0, 0).IsRectNull());
}

TEST(Rect, MovingAndResizing)
{
    CRect rc(10, 20, 30, 60);
    rc.InflateRect(1, 2);
    EXPECT_EQ(rc, CRect(9, 18, 31, 62));
    rc.DeflateRect(1, 2);
    EXPECT_EQ(rc, CRect(10, 20, 30, 60));
    rc.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(rc, CRect(9, 18, 33, 64));
    rc.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(rc, CRect(10, 20, 30, 60));

    rc.MoveToXY(-5, 0);
    EXPECT_EQ(rc, CRect(-5, 0, 15, 40));
    rc.MoveToX(0);
    rc.MoveToY(1);
    EXPECT_EQ(rc, CRect(0, 1, 20, 41));

    rc.OffsetRect(CSize(2, 3));
    rc.OffsetRect(CPoint(-1, -1));
    EXPECT_EQ(rc, CRect(1, 3, 21, 43));
    EXPECT_EQ(rc + CPoint(10, 0), CRect(11, 3, 31, 43));
    EXPECT_EQ(rc, CRect(1, 3, 21, 43));

    // NormalizeRect swaps per axis: here both pairs are reversed, in the next case just top and
    // bottom, 9 and 3.
    rc.SetRect(CPoint(8, 9), CPoint(2, 3));
    rc.NormalizeRect();
    EXPECT_EQ(rc, CRect(2, 3, 8, 9));
    rc.SetRect(1, 9, 5, 3);
    rc.NormalizeRect();
    EXPECT_EQ(rc, CRect(1, 3, 5, 9));
    rc.SetRectEmpty();
    EXPECT_TRUE(rc.IsRectNull());
}

struct BinaryCase {
    CRect a, b;
    bool result;
    CRect expected;
};

TEST(Rect, IntersectRect)
{
    const BinaryCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}},
        {{5, 5, 15, 15}, {0, 0, 10, 10}, true, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        // Touching edges do not overlap.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {0, 0, 0, 0}},
        {{10, 0, 20, 10}, {0, 0, 10, 10}, false, {0, 0, 0, 0}},
        // Equal starts overlap when either range goes on.
        {{5, 0, 5, 10}, {5, 0, 20, 10}, true, {5, 0, 5, 10}},
        {{5, 0, 20, 10}, {5, 0, 5, 10}, true, {5, 0, 5, 10}},
        {{5, 0, 5, 10}, {5, 0, 5, 10}, false, {0, 0, 0, 0}},
        // Overlap on x alone is not enough.
        {{0, 0, 10, 10}, {0, 20, 10, 30}, false, {0, 0, 0, 0}},
    };
    for (const BinaryCase& c : cases) {
        // No row expects 99s, so a call that returns false without clearing its target to zeros
        // fails the second check.
        CRect rc(99, 99, 99, 99);
        EXPECT_EQ(bool(rc.IntersectRect(c.a, c.b)), c.result) << ::testing::PrintToString(c.a)
                                                              << " & " << ::testing::PrintToString(c.b);
        EXPECT_EQ(rc, c.expected) << ::testing::PrintToString(c.a) << " & "
                                  << ::testing::PrintToString(c.b);
    }

    // Target and operand are the same object, so the result must not depend on fields already
    // overwritten: left = max(0, 5), top = max(0, -5), right = min(10, 15), bottom = min(10, 5).
    CRect inPlace(0, 0, 10, 10);
    EXPECT_TRUE(inPlace.IntersectRect(inPlace, CRect(5, -5, 15, 5)));
    EXPECT_EQ(inPlace, CRect(5, 0, 10, 5));
    inPlace &= CRect(7, 1, 8, 2);
    EXPECT_EQ(inPlace, CRect(7, 1, 8, 2));
    inPlace &= CRect(100, 100, 200, 200);
    EXPECT_TRUE(inPlace.IsRectNull());
}

TEST(Rect, UnionRect)
{
    // The result spans both operands, but an empty one is left out of it; if both are empty the
    // call returns false and zeros the target.
    const BinaryCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 20}, true, {0, 0, 15, 20}},
        {{20, 20, 30, 30}, {0, 0, 1, 1}, true, {0, 0, 30, 30}},
        {{0, 0, 0, 0}, {5, 5, 15, 20}, true, {5, 5, 15, 20}},
        {{5, 5, 15, 20}, {0, 0, 0, 0}, true, {5, 5, 15, 20}},
        // A zero-width or inverted rectangle counts as empty wherever it lies.
        {{-50, -50, -50, 50}, {5, 5, 15, 20}, true, {5, 5, 15, 20}},
        {{5, 5, 15, 20}, {30, 30, 40, 29}, true, {5, 5, 15, 20}},
        {{1, 1, 1, 5}, {7, 7, 3, 9}, false, {0, 0, 0, 0}},
    };
    for (const BinaryCase& c : cases) {
        CRect rc(99, 99, 99, 99);
        EXPECT_EQ(bool(rc.UnionRect(c.a, c.b)), c.result) << ::testing::PrintToString(c.a)
                                                          << " | " << ::testing::PrintToString(c.b);
        EXPECT_EQ(rc, c.expected) << ::testing::PrintToString(c.a) << " | "
                                  << ::testing::PrintToString(c.b);
    }

    CRect inPlace(0, 0, 10, 10);
    inPlace |= CRect(-5, 2, 3, 12);
    EXPECT_EQ(inPlace, CRect(-5, 0, 10, 12));
}

TEST(Rect, SubtractRectKeepsTheBoundsOfWhatRemains)
{
    // The bounds shrink just when b covers the full height or width of a and reaches one of its
    // edges: (0, 0, 5, 10) takes off the left half, while (3, -1, 6, 11) cuts a in two and leaves
    // the outer edges where they were.
    const BinaryCase cases[] = {
        {{0, 0, 10, 10}, {0, 0, 5, 10}, true, {5, 0, 10, 10}},
        {{0, 0, 10, 10}, {5, 0, 10, 10}, true, {0, 0, 5, 10}},
        {{0, 0, 10, 10}, {0, 0, 10, 4}, true, {0, 4, 10, 10}},
        {{0, 0, 10, 10}, {-5, 6, 15, 20}, true, {0, 0, 10, 6}},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, true, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {3, -1, 6, 11}, true, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {0, 0, 5, 5}, true, {0, 0, 10, 10}},
        // Nothing in common: a stays whole.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {0, 0, 0, 10}, true, {0, 0, 10, 10}},
    };
    for (const BinaryCase& c : cases) {
        CRect rc(99, 99, 99, 99);
        EXPECT_EQ(bool(rc.SubtractRect(c.a, c.b)), c.result) << ::testing::PrintToString(c.a)
                                                             << " - " << ::testing::PrintToString(c.b);
        EXPECT_EQ(rc, c.expected) << ::testing::PrintToString(c.a) << " - "
                                  << ::testing::PrintToString(c.b);
    }

    // When nothing remains, the call returns false and leaves its target as it was, unlike the
    // intersection and union, which zero it. The last pair starts from an empty a.
    const CRect nothingLeft[][2] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {-1, -1, 11, 11}},
        {{0, 0, 0, 10}, {20, 20, 30, 30}},
    };
    for (const auto& [a, b] : nothingLeft) {
        CRect rc(1, 2, 3, 4);
        EXPECT_FALSE(rc.SubtractRect(a, b)) << ::testing::PrintToString(a);
        EXPECT_EQ(rc, CRect(1, 2, 3, 4));
    }

    CRect inPlace(0, 0, 10, 10);
    EXPECT_TRUE(inPlace.SubtractRect(inPlace, CRect(0, 0, 5, 10)));
    EXPECT_EQ(inPlace, CRect(5, 0, 10, 10));
}

// Every pair of rectangles on a small grid, inverted ones included, against
// Qt's region arithmetic on the same cells.
TEST(Rect, SubtractRectMatchesRegionSubtraction)
{
    std::vector<CRect> rects;
    for (int l = 0; l < 4; ++l)
        for (int t = 0; t < 4; ++t)
            for (int r = 0; r < 4; ++r)
                for (int b = 0; b < 4; ++b)
                    rects.emplace_back(l, t, r, b);

    // The grid runs from 0 to 3, so no true result can equal this marker.
    const CRect untouched(-9, -9, -9, -9);
    for (const CRect& a : rects) {
        // QRegion treats an empty or inverted QRect as an empty region, which matches a
        // subtraction with nothing in a or in b.
        const QRegion regionA{QRect(a)};
        for (const CRect& b : rects) {
            const QRegion rest = regionA.subtracted(QRegion(QRect(b)));
            CRect rc(untouched);
            const BOOL result = rc.SubtractRect(a, b);
            if (rest.isEmpty()) {
                ASSERT_FALSE(result) << ::testing::PrintToString(a) << " - " << ::testing::PrintToString(b);
                ASSERT_EQ(rc, untouched);
            } else {
                ASSERT_TRUE(result) << ::testing::PrintToString(a) << " - " << ::testing::PrintToString(b);
                ASSERT_EQ(rc, CRect(rest.boundingRect()))
                    << ::testing::PrintToString(a) << " - " << ::testing::PrintToString(b);
            }
        }
    }
}

} // namespace
} // namespace tv
