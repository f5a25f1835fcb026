#include "Recognition/ShapeMoments.h"

#include "RunListPage.h"

#include <gtest/gtest.h>

#include <array>

namespace tv {
namespace {

std::array<double, 6> ShapeInvariants(const CShapeMoments& moments)
{
    return {moments.Phi1(), moments.Phi2(), moments.Phi3(), moments.Phi4(), moments.Phi5(), moments.Phi6()};
}

// An L-shaped stroke and a short bar beside it: no symmetry to hide a
// wrong sign or a swapped moment.
void DrawShapeMomentsFigure(RunListPage& page, int x0, int y0, bool bMirrored)
{
    auto set = [&](int dx, int dy) { page.Set(bMirrored ? x0 + 19 - dx : x0 + dx, y0 + dy); };
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 3; ++dx)
            set(dx, dy);
    for (int dx = 0; dx < 14; ++dx)
        for (int dy = 13; dy < 16; ++dy)
            set(dx, dy);
    for (int dy = 2; dy < 6; ++dy)
        for (int dx = 9; dx < 18; ++dx)
            set(dx, dy);
}

TEST(ShapeMoments, EmptyOrThinBoxesKeepEveryMomentZero)
{
    RunListPage page(60, 40);
    page.Fill(10, 5, 10, 24);   // a one-pixel column, 20 high
    BuiltRunLists runs(page);
    ASSERT_EQ(runs.built, 1);
    struct Case {
        CRect box;
        int nCount;
    };
    const Case cases[] = {
        {CRect(30, 5, 50, 30), 0},    // paper only
        {CRect(10, 0, 11, 40), 20},   // one pixel wide
        {CRect(0, 10, 60, 11), 1},    // one pixel high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.left);
        CShapeMoments moments(&runs.image);
        moments.Compute(c.box);
        EXPECT_EQ(moments.GetCount(), c.nCount);
        for (double phi : ShapeInvariants(moments))
            EXPECT_EQ(phi, 0.0);
        for (auto [p, q] : {std::pair{2, 0}, {0, 2}, {1, 1}, {3, 0}, {0, 3}, {2, 1}, {1, 2}})
            EXPECT_EQ(moments.CentralMoment(p, q), 0.0);
    }
}

// A filled square: phi1 = (1 - 1/w²) / 3 over the half diagonal's unit, the
// others 0 up to rounding.
TEST(ShapeMoments, FilledSquareHasOnlyTheFirstInvariant)
{
    RunListPage page(40, 40);
    page.Fill(5, 5, 14, 14);
    BuiltRunLists runs(page);
    CShapeMoments moments(&runs.image);
    moments.Compute(CRect(5, 5, 15, 15));
    EXPECT_EQ(moments.GetCount(), 100);
    EXPECT_NEAR(moments.Phi1(), (1.0 - 1.0 / 100) / 3, 1e-12);
    const auto phi = ShapeInvariants(moments);
    for (int k = 1; k < 6; ++k)
        EXPECT_NEAR(phi[k], 0.0, 1e-6) << k;
}

TEST(ShapeMoments, MirrorImageGivesTheSameInvariants)
{
    RunListPage page(100, 40);
    DrawShapeMomentsFigure(page, 5, 5, false);
    DrawShapeMomentsFigure(page, 50, 5, true);
    BuiltRunLists runs(page);
    CShapeMoments left(&runs.image);
    left.Compute(CRect(5, 5, 25, 21));
    CShapeMoments right(&runs.image);
    right.Compute(CRect(50, 5, 70, 21));
    EXPECT_EQ(left.GetCount(), right.GetCount());
    const auto a = ShapeInvariants(left);
    const auto b = ShapeInvariants(right);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-9) << k;
    // The figure has real third-order moments: the test is not trivially 0.
    EXPECT_GT(a[2], 0.01);
    EXPECT_GT(a[1], 0.01);
}

// The unit is the box's half diagonal: the same ink in a larger box reads
// smaller.
TEST(ShapeMoments, LargerBoxShrinksTheSecondOrderValues)
{
    RunListPage page(100, 60);
    DrawShapeMomentsFigure(page, 20, 20, false);
    BuiltRunLists runs(page);
    CShapeMoments tight(&runs.image);
    tight.Compute(CRect(20, 20, 40, 36));
    CShapeMoments loose(&runs.image);
    loose.Compute(CRect(10, 10, 50, 46));
    EXPECT_EQ(tight.GetCount(), loose.GetCount());
    EXPECT_LT(loose.Phi1(), tight.Phi1());
    EXPECT_LT(loose.Phi2(), tight.Phi2());
}

} // namespace
} // namespace tv
