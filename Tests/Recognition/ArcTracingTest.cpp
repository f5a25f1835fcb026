#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Resources/ResourceIds.h"
#include "BeamTestPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

// A flat stroke over [left, right) on row y whose two legs leave its ends
// outwards, kLeft and kRight rows deep (dir +1 downwards, -1 upwards), step
// columns further out per row, each row of a leg 4 pixels long.
void DrawTracingArch(StaffPage& p, int left, int right, int y, int kLeft, int kRight, int dir, int step = 3)
{
    p.Line(left, right, y);
    for (int j = 1; j <= kLeft; ++j)
        p.Line(left - step * j, left - step * j + 4, y + dir * j);
    for (int j = 1; j <= kRight; ++j)
        p.Line(right - 4 + step * j, right + step * j, y + dir * j);
}

// A flat stroke with upright ticks of n rows at both ends.
void DrawTickedLine(StaffPage& p, int left, int right, int y, int n, int dir)
{
    p.Line(left, right, y);
    for (int j = 1; j <= n; ++j) {
        p.Line(left, left + 2, y + dir * j);
        p.Line(right - 2, right, y + dir * j);
    }
}

// Level staves at the tops given (spacing 20, height 80, column ink 10)
// on a 1200 x 900 page, L = 22 and T = 4; the page searched once drawn.
class ArcTracingPage {
public:
    ArcTracingPage(std::initializer_list<int> tops, const std::function<void(StaffPage&)>& draw) : page(tops, draw)
    {
        for (int s = 0; s < Table().staffCount(); ++s)
            page.Params(s).SetBeamThickness(4);
    }

    CArcLocator& Locator() { return page.Set().m_arcs; }
    TStaffTable& Table() { return *page.run->table; }
    CArcLocator& Search()
    {
        Locator().LocatePage(nullptr, Table(), nullptr);
        return Locator();
    }

    BeamTestPage page;
};

TEST(ArcTracing, EndsLessThanTApartMakeATieOtherwiseASlur)
{
    struct Case {
        const char* what;
        int y, kLeft, kRight, dir;
        int nKind;
    };
    const Case cases[] = {
        {"over, ends 2 apart", 200, 8, 10, 1, TOOL_TIE},
        {"over, ends T apart", 200, 8, 12, 1, TOOL_LEGATO},
        {"under, ends 2 apart", 460, 10, 8, -1, TOOL_TIE},
        {"under, ends T apart", 460, 12, 8, -1, TOOL_LEGATO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArcTracingPage page({300}, [&](StaffPage& p) { DrawTracingArch(p, 500, 600, c.y, c.kLeft, c.kRight, c.dir); });
        CArcLocator& arcs = page.Search();
        ASSERT_EQ(arcs.GetArcCount(), 1);
        const CArcheInfo& arc = arcs.GetArc(0);
        EXPECT_EQ(arc.m_nKind, c.nKind);
        EXPECT_EQ(arc.m_nStaff, 0);
        EXPECT_EQ(arc.m_nCurveDown, c.dir > 0 ? 0 : 1);
        EXPECT_EQ(CPoint(arc.m_first), CPoint(500 - 3 * c.kLeft, c.y + c.dir * c.kLeft));
        EXPECT_EQ(CPoint(arc.m_second), CPoint(599 + 3 * c.kRight, c.y + c.dir * c.kRight));
        EXPECT_EQ(arc.m_span.left, arc.m_first.x);
        EXPECT_EQ(arc.m_span.right, arc.m_second.x);
    }
}

TEST(ArcTracing, AFlatLineWithShortTicksIsNoArcAndUnderAStaffAPedalLineCandidate)
{
    ArcTracingPage page({300}, [](StaffPage& p) {
        DrawTickedLine(p, 500, 700, 200, 5, 1);
        DrawTickedLine(p, 500, 700, 460, 5, -1);
    });
    // Every flat stroke of the bottom-up pass is asked about; the probe
    // finds a line only under the staff.
    std::vector<CRect> asked;
    page.Locator().SetPedalLineProbe([&](const CRect& box, int nStaff, CRect& line, std::vector<CPoint>& notches) {
        asked.push_back(box);
        EXPECT_EQ(nStaff, 0);
        line = CRect(500, 455, 700, 461);
        notches = {CPoint(600, 458)};
        return box.top > 380;
    });
    EXPECT_EQ(page.Search().GetArcCount(), 0);
    // The line's rows raised to one line spacing.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], CRect(500, 440, 699, 460));
    EXPECT_EQ(asked[1], CRect(500, 180, 699, 200));
    ASSERT_EQ(page.page.Set().m_longPedal.GetCount(), 1);
    EXPECT_EQ(page.page.Set().m_longPedal.GetAt(0).m_rc, CRect(500, 455, 700, 461));
}

TEST(ArcTracing, APedalLineAlreadyFoundTakesTheFlatStrokeAndIsJoinedByANewOne)
{
    ArcTracingPage page({300}, [](StaffPage& p) { DrawTickedLine(p, 500, 700, 460, 5, -1); });
    CLocMgrLongPedal& pedals = page.page.Set().m_longPedal;
    pedals.Add(0, CRect(650, 450, 800, 462), {CPoint(700, 455)});
    int nAsked = 0;
    page.Locator().SetPedalLineProbe([&](const CRect&, int, CRect&, std::vector<CPoint>&) {
        ++nAsked;
        return false;
    });
    page.Search();
    EXPECT_EQ(nAsked, 0);
    EXPECT_EQ(pedals.GetCount(), 1);

    // A new line joins the entries it overlaps, their points kept once.
    pedals.Add(0, CRect(200, 100, 300, 110), {CPoint(250, 105)});
    page.Locator().SetPedalLineProbe([](const CRect&, int, CRect& line, std::vector<CPoint>& notches) {
        line = CRect(400, 452, 660, 462);
        notches = {CPoint(700, 455), CPoint(450, 455)};
        return true;
    });
    EXPECT_TRUE(page.Locator().TryLongPedal(CRect(400, 300, 420, 320), 0));
    ASSERT_EQ(pedals.GetCount(), 2);
    const auto& joined = static_cast<const CLocMgrLongPedal::TLongPedalData&>(pedals.GetAt(1));
    EXPECT_EQ(joined.m_rc, CRect(400, 450, 800, 462));
    EXPECT_EQ(joined.m_points.size(), 2u);
}

TEST(ArcTracing, ARunIsExaminedOnlyWhenLongerThanL)
{
    for (const int length : {22, 23}) {
        SCOPED_TRACE(length);
        ArcTracingPage page({300}, [&](StaffPage& p) { DrawTracingArch(p, 500, 500 + length, 200, 10, 10, 1); });
        EXPECT_EQ(page.Search().GetArcCount(), length > 22 ? 1 : 0);
    }
}

TEST(ArcTracing, AnArcMustReachHalfLPastItsRunInAll)
{
    // Legs 2 columns out per row: 10 and 12 pixels past a run, L / 2 = 11.
    for (const int kRight : {2, 3}) {
        SCOPED_TRACE(kRight);
        ArcTracingPage page({300}, [&](StaffPage& p) { DrawTracingArch(p, 500, 560, 200, 3, kRight, 1, 2); });
        EXPECT_EQ(page.Search().GetArcCount(), kRight == 3 ? 1 : 0);
    }
}

TEST(ArcTracing, AnArcWiderThanHalfThePageNeedsBothEndsToDropByT)
{
    for (const int kLeft : {3, 10}) {
        SCOPED_TRACE(kLeft);
        ArcTracingPage page({300}, [&](StaffPage& p) { DrawTracingArch(p, 200, 850, 200, kLeft, 10, 1); });
        EXPECT_EQ(page.Search().GetArcCount(), kLeft == 10 ? 1 : 0);
    }
}

TEST(ArcTracing, AFlatStretchInsideTheStaffIsTracedUnlessItTouchesAClef)
{
    for (const bool bClef : {false, true}) {
        SCOPED_TRACE(bClef);
        // Between the lines at 300 and 320.
        ArcTracingPage page({300}, [](StaffPage& p) { DrawTracingArch(p, 400, 460, 310, 6, 6, 1); });
        if (bClef)
            page.page.Set().m_clef.AddEntry(0, CRect(380, 296, 480, 330), 0);
        CArcLocator& arcs = page.Search();
        ASSERT_EQ(arcs.GetArcCount(), bClef ? 0 : 1);
        if (!bClef) {
            EXPECT_EQ(arcs.GetArc(0).m_nCurveDown, 0);
            EXPECT_EQ(CPoint(arcs.GetArc(0).m_first), CPoint(382, 316));
            EXPECT_EQ(CPoint(arcs.GetArc(0).m_second), CPoint(477, 316));
        }
    }
}

TEST(ArcTracing, AStalledEndIsPlacedWhereTheStallBegan)
{
    // Legs 6 rows out, then 8 rows straight down: from the first upright
    // row the edges stand still, and after T / 2 such rows the end goes
    // back to the last row that moved.
    ArcTracingPage page({300}, [](StaffPage& p) {
        DrawTracingArch(p, 500, 600, 200, 6, 6, 1);
        p.Fill(CRect(482, 207, 486, 215));
        p.Fill(CRect(614, 207, 618, 215));
    });
    CArcLocator& arcs = page.Search();
    ASSERT_EQ(arcs.GetArcCount(), 1);
    EXPECT_EQ(CPoint(arcs.GetArc(0).m_first), CPoint(482, 206));
    EXPECT_EQ(CPoint(arcs.GetArc(0).m_second), CPoint(617, 206));
}

TEST(ArcTracing, ThePageSearchFindsArcsOfEveryStaffUntilTheSetIsCleared)
{
    ArcTracingPage page({300, 600}, [](StaffPage& p) {
        DrawTracingArch(p, 500, 600, 200, 8, 8, 1);
        DrawTracingArch(p, 300, 420, 720, 8, 14, -1);
    });
    CArcLocator& arcs = page.Search();
    ASSERT_EQ(arcs.GetArcCount(), 2);
    EXPECT_EQ(arcs.GetArc(0).m_nStaff, 0);
    EXPECT_EQ(arcs.GetArc(0).m_nKind, TOOL_TIE);
    EXPECT_EQ(arcs.GetArc(1).m_nStaff, 1);
    EXPECT_EQ(arcs.GetArc(1).m_nKind, TOOL_LEGATO);
    EXPECT_EQ(arcs.GetArc(1).m_nCurveDown, 1);
    page.page.Set().Clear();
    EXPECT_EQ(arcs.GetArcCount(), 0);
}

} // namespace
} // namespace tv
