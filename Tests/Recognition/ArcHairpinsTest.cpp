/*
 * Checks how the arc locator finds hairpins, using strokes drawn on a synthetic one-staff page.
 * Some tests search the whole page and read the stored arcs; others offer a single horizontal run
 * to the crescendo or decrescendo search. Those direct calls work on the selected staff, which the
 * page helper selects when it is built. The results collect in the page's one locator, so the
 * tests for duplicates call the search twice on the same page.
 */
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Resources/ResourceIds.h"
#include "BeamTestPage.h"

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

// A crescendo under a staff at row 300 (bottom line 380): strokes 2 pixels
// thick from the tip at (400, 460) to (700, 450) and (700, 470).
void DrawCrescendoBelowStaff(StaffPage& p)
{
    p.Beam(400, 460, 700, 450, 2);
    p.Beam(400, 460, 700, 470, 2);
}

// Its mirror image: open at x 400, the tip at (700, 460).
void DrawDecrescendoBelowStaff(StaffPage& p)
{
    p.Beam(400, 450, 700, 460, 2);
    p.Beam(400, 470, 700, 460, 2);
}

// One staff at row 300 on a 1200 x 900 page, L = 22 and T = 8, the
// locator on it.
class HairpinPage {
public:
    explicit HairpinPage(const std::function<void(StaffPage&)>& draw) : page({300}, draw)
    {
        Locator().SelectStaff(*page.run->table, 0);
    }

    CArcLocator& Locator() { return page.Set().m_arcs; }
    CArcLocator& Search()
    {
        // Goes through the whole page from the staff table, so here the runs come from the
        // locator's own scan and not from the test.
        Locator().LocatePage(nullptr, *page.run->table, nullptr);
        return Locator();
    }

    BeamTestPage page;
};

TEST(ArcHairpins, TheTwoStrokesDifferInLengthByAtMostLOrFourTenthsOfTheShorter)
{
    struct Case {
        double first, second;
        int L;
        bool bMatch;
    };
    // The allowed difference is the larger of L and 0.4 x the shorter stroke. For 100 and 80 that
    // is 32, and 20 passes in either order; for 30 and 17 it is L = 12, as 0.4 x 17 is only 6.8,
    // and 13 fails.
    const Case cases[] = {
        {100, 65, 12, false},   // 0.4 x 65 = 26 > 12; 35 > 26
        {100, 80, 12, true},
        {80, 100, 12, true},
        {30, 20, 12, true},     // within L
        {30, 17, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
        EXPECT_EQ(HairpinLinesMatch(c.first, c.second, c.L), c.bMatch);
    }
}

TEST(ArcHairpins, TheBandScanFindsCrescendoAndDecrescendoWithTheirStaffAndBox)
{
    struct Case {
        const char* what;
        void (*draw)(StaffPage&);
        int nKind;
    };
    const Case cases[] = {
        {"crescendo", DrawCrescendoBelowStaff, TOOL_HAIRPIN_CRESCENDO},
        {"decrescendo", DrawDecrescendoBelowStaff, TOOL_HAIRPIN_DECRESCENDO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HairpinPage page(c.draw);
        CArcLocator& arcs = page.Search();
        ASSERT_EQ(arcs.GetArcCount(), 1);
        const CArcheInfo& hairpin = arcs.GetArc(0);
        EXPECT_EQ(hairpin.m_nKind, c.nKind);
        EXPECT_EQ(hairpin.m_nStaff, 0);
        // The strokes are 2 pixels thick and slanted, so the edges of the box are checked to
        // within 2 pixels.
        EXPECT_NEAR(hairpin.m_bounds.left, 400, 2);
        EXPECT_NEAR(hairpin.m_bounds.right, 700, 2);
        EXPECT_NEAR(hairpin.m_bounds.top, 450, 2);
        EXPECT_NEAR(hairpin.m_bounds.bottom, 471, 2);
        // A hairpin has no ends reaching past its box, so the span must equal the bounds.
        EXPECT_EQ(CRect(hairpin.m_span), CRect(hairpin.m_bounds));
    }
}

TEST(ArcHairpins, AHairpinLowerThanSixTenthsOfTheColumnInkIsNotStored)
{
    // Column ink 40: a hairpin needs 24 rows.
    HairpinPage page(DrawCrescendoBelowStaff);
    // Must be set before the search. The drawn hairpin covers about 22 rows, from 450 to 471, and
    // so falls just short of 0.6 x 40 = 24.
    page.page.run->table->records[0].columnInk() = 40;
    CArcLocator& arcs = page.Search();
    // Only hairpins are ruled out: the strokes may still be stored as another kind of arc, and an
    // empty list passes too.
    for (int i = 0; i < arcs.GetArcCount(); ++i)
        EXPECT_FALSE(arcs.GetArc(i).IsHairpin()) << i;
}

TEST(ArcHairpins, ADecrescendoFoundTwiceIsStoredOnceACrescendoTwice)
{
    HairpinPage crescendo(DrawCrescendoBelowStaff);
    // Lies on the last 30 columns of the upper stroke, at the open end, where the stroke has
    // climbed to rows 450 and 451.
    const CRect upper(670, 451, 700, 451);
    EXPECT_TRUE(crescendo.Locator().FindCrescendo(upper));
    EXPECT_TRUE(crescendo.Locator().FindCrescendo(upper));
    EXPECT_EQ(crescendo.Locator().GetArcCount(), 2);

    HairpinPage decrescendo(DrawDecrescendoBelowStaff);
    // The open end is now on the left, so the run covers the first columns of the upper stroke.
    // The crescendo search must refuse it before the decrescendo search takes it.
    const CRect first(400, 450, 430, 450);
    EXPECT_FALSE(decrescendo.Locator().FindCrescendo(first));
    EXPECT_TRUE(decrescendo.Locator().FindDecrescendo(first));
    // False here means already stored: the second find adds nothing, and the count stays at 1.
    EXPECT_FALSE(decrescendo.Locator().FindDecrescendo(first));
    EXPECT_EQ(decrescendo.Locator().GetArcCount(), 1);
}

TEST(ArcHairpins, ARunBetweenTheStaffLinesIsNeverAHairpin)
{
    // Both strokes stay between rows 305 and 315, inside the space between the staff lines at 300
    // and 320. The shape is a proper crescendo, so its place alone must rule it out.
    HairpinPage page([](StaffPage& p) {
        p.Beam(400, 310, 700, 305, 1);
        p.Beam(400, 310, 700, 315, 1);
    });
    EXPECT_FALSE(page.Locator().FindCrescendo(CRect(640, 305, 700, 305)));
    EXPECT_FALSE(page.Locator().FindDecrescendo(CRect(640, 305, 700, 305)));
}

} // namespace
} // namespace tv
