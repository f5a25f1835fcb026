#include "Recognition/PedalLineProbe.h"

#include "Recognition/LocMgrSet.h"
#include "BeamTestPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

// The pedal lines lie on row 460 under a staff whose lines are 300 to 380
// (spacing 20, lines 2 pixels thick, column ink 10 unless a case sets it).

// A line over [x0, x1) from row y, nThick rows thick, with ticks 2 columns
// wide rising nTick rows above it at the ends asked for.
void DrawPedalLine(StaffPage& p, int x0, int x1, int y, int nThick, int nTick, bool bLeftTick = true,
                   bool bRightTick = true)
{
    p.Line(x0, x1, y, nThick);
    if (bLeftTick)
        p.Fill(CRect(x0, y - nTick, x0 + 2, y));
    if (bRightTick)
        p.Fill(CRect(x1 - 2, y - nTick, x1, y));
}

// A pedal change: strokes 3 rows thick rising from the line's top row y at
// x to a peak h rows higher at x + h and back down at x + 2 h.
void DrawNotch(StaffPage& p, int x, int y, int h)
{
    for (int k = 0; k <= h; ++k) {
        p.Fill(CRect(x + k, y - k - 1, x + k + 1, y - k + 2));
        p.Fill(CRect(x + 2 * h - k, y - k - 1, x + 2 * h - k + 1, y - k + 2));
    }
}

struct ProbePage {
    ProbePage(const std::function<void(StaffPage&)>& draw, int nColumnInk = 10) : page({300}, draw)
    {
        page.run->table->records[0].columnInk() = nColumnInk;
    }
    CPedalLineProbe Probe() { return CPedalLineProbe(page.Set().GetRunImage(), &page.Params(0)); }

    BeamTestPage page;
};

TEST(PedalLineProbe, AThinLineUnderTheStaffEndingInTicksIsAPedalLine)
{
    struct Case {
        const char* what;
        std::function<void(StaffPage&)> draw;
        CRect box;
        int nColumnInk;
        bool bPedal;
    };
    const auto ticked = [](int x1, int nThick) {
        return [=](StaffPage& p) { DrawPedalLine(p, 500, x1, 460, nThick, 5); };
    };
    const CRect box(500, 440, 700, 460);
    const Case cases[] = {
        {"ticks at both ends", ticked(700, 2), box, 10, true},
        {"the box's top on the last line", ticked(700, 2), CRect(500, 380, 700, 460), 10, false},
        {"the box's top just under it", ticked(700, 2), CRect(500, 381, 700, 460), 10, true},
        // Three spacings of thin columns between the ticks measure 0.75.
        {"60 thin columns", ticked(564, 2), CRect(500, 440, 564, 460), 10, true},
        {"59 thin columns", ticked(563, 2), CRect(500, 440, 563, 460), 10, false},
        // 2.5 T: 5 rows for column ink 10, 6 for 13 on five lines.
        {"5 rows thick, T 2", ticked(700, 5), box, 10, true},
        {"6 rows thick, T 2", ticked(700, 6), box, 10, false},
        {"6 rows thick, T 2.6", ticked(700, 6), box, 13, true},
        {"7 rows thick, T 2.6", ticked(700, 7), box, 13, false},
        {"a bare line", [](StaffPage& p) { p.Line(500, 700, 460, 2); }, box, 10, false},
        // Both ends plain: the top row stops short of the line's ends.
        {"two plain ends",
         [](StaffPage& p) {
             p.Line(505, 695, 460);
             p.Line(500, 700, 461);
         },
         box, 10, false},
        {"ticks hanging down",
         [](StaffPage& p) {
             p.Line(500, 700, 460, 2);
             p.Fill(CRect(500, 460, 502, 467));
             p.Fill(CRect(698, 460, 700, 467));
         },
         box, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbePage page(c.draw, c.nColumnInk);
        CPedalLineProbe probe = page.Probe();
        EXPECT_EQ(probe.IsPedalLine(c.box), c.bPedal);
    }
}

TEST(PedalLineProbe, TheLineTakesInItsTicksEndingOnTheLeftTickAndOneColumnPastTheRightOne)
{
    ProbePage page([](StaffPage& p) { DrawPedalLine(p, 500, 700, 460, 2, 5); });
    CPedalLineProbe probe = page.Probe();
    ASSERT_TRUE(probe.IsPedalLine(CRect(500, 440, 700, 460)));
    EXPECT_EQ(probe.m_line, CRect(500, 455, 701, 462));
    EXPECT_EQ(probe.m_leftEnd, CPedalLineProbe::endTick);
    EXPECT_EQ(probe.m_rightEnd, CPedalLineProbe::endTick);
    EXPECT_TRUE(probe.m_notches.empty());
}

TEST(PedalLineProbe, ANotchJoinsTheSegmentBeyondItWhenThatMeasuresMoreThanAFifth)
{
    // A line from 500 with a notch at 600 .. 620 and a second segment from
    // 620, probed from the box of either segment.
    struct Case {
        const char* what;
        int nSecondEnd;   // the second segment's right end
        bool bRightTick;
        CRect box;
        CRect line;
        int nNotches;
    };
    const CRect first(500, 440, 600, 460);
    const Case cases[] = {
        {"a ticked segment, from the first", 720, true, first, CRect(500, 449, 721, 462), 1},
        {"a ticked segment, from the second", 720, true, CRect(620, 440, 720, 460), CRect(500, 449, 721, 462), 1},
        // 26 thin columns measure 0.325; 16 only 0.2.
        {"a short plain segment", 645, false, first, CRect(500, 449, 645, 462), 1},
        {"a segment too short", 635, false, first, CRect(500, 449, 621, 462), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbePage page([&](StaffPage& p) {
            DrawPedalLine(p, 500, 600, 460, 2, 5, true, false);
            DrawNotch(p, 600, 460, 10);
            DrawPedalLine(p, 620, c.nSecondEnd, 460, 2, 5, false, c.bRightTick);
        });
        CPedalLineProbe probe = page.Probe();
        ASSERT_TRUE(probe.IsPedalLine(c.box));
        EXPECT_EQ(probe.m_line, c.line);
        ASSERT_EQ(static_cast<int>(probe.m_notches.size()), c.nNotches);
        if (c.nNotches == 0)
            continue;
        // Halfway between the two segments' ends, within the notch.
        EXPECT_GE(probe.m_notches[0], 600);
        EXPECT_LE(probe.m_notches[0], 621);
        if (c.bRightTick) {
            EXPECT_EQ(probe.m_notches[0], 611);
        }
        const std::vector<CPoint> points = probe.NotchPoints();
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].x, probe.m_notches[0]);
    }
}

TEST(PedalLineProbe, TwoNotchesAreFollowedOutwardsFromTheMiddleSegment)
{
    ProbePage page([](StaffPage& p) {
        DrawPedalLine(p, 400, 500, 460, 2, 5, true, false);
        DrawNotch(p, 500, 460, 10);
        p.Line(520, 600, 460, 2);
        DrawNotch(p, 600, 460, 10);
        DrawPedalLine(p, 620, 720, 460, 2, 5, false, true);
    });
    CPedalLineProbe probe = page.Probe();
    ASSERT_TRUE(probe.IsPedalLine(CRect(520, 440, 600, 460)));
    EXPECT_EQ(probe.m_line, CRect(400, 449, 721, 462));
    EXPECT_EQ(probe.m_notches, (std::vector<int>{511, 611}));
}

} // namespace
} // namespace tv
