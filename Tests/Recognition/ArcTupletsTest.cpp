#include "Recognition/ArcLocator.h"

#include "Recognition/LocBeamPage.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/RecogList.h"
#include "Resources/ResourceIds.h"
#include "BeamTestPage.h"
#include "../Score/ScorePageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

// One staff, top line 300 (spacing 20, L 22, column ink 10), whose locator
// reads the number 3 in every box asked and merges a half into a stored
// one with the other half.
class TupletPage {
public:
    explicit TupletPage(const std::function<void(StaffPage&)>& draw) : page({300}, draw)
    {
        CArcLocator::TTupletPasses passes;
        passes.readNumber = [this](CRect& result, const CRect& box, const TStaveParams&) {
            numberBoxes.push_back(box);
            result = box;
            return 3;
        };
        passes.merge = [](CTuplet& stored, const CTuplet& candidate, const TStaveParams&, int& nNumber, CRect& box) {
            if (stored.placement != candidate.placement)
                return false;
            if (stored.rightHalf.IsRectEmpty() && !candidate.rightHalf.IsRectEmpty())
                stored.SetRightHalf(candidate.rightHalf);
            else if (stored.leftHalf.IsRectEmpty() && !candidate.leftHalf.IsRectEmpty())
                stored.SetLeftHalf(candidate.leftHalf);
            else
                return false;
            nNumber = candidate.number;
            box = candidate.numberBox;
            return true;
        };
        Locator().SetTupletPasses(passes);
        Locator().SelectStaff(*page.run->table, 0);
    }
    CArcLocator& Locator() { return page.Set().m_arcs; }

    BeamTestPage page;
    std::vector<CRect> numberBoxes;
};

// A bracket line 2 rows thick over x0 .. x1 - 1 from row y, with hooks 3
// columns wide and nHook rows long from its top row down (up from it when
// negative); 0 for none.
void DrawBracketLine(StaffPage& p, int x0, int x1, int y, int nLeftHook, int nRightHook)
{
    p.Line(x0, x1, y, 2);
    const auto hook = [&](int x, int n) {
        if (n > 0)
            p.Fill(CRect(x, y, x + 3, y + n));
        else if (n < 0)
            p.Fill(CRect(x, y + n, x + 3, y + 2));
    };
    hook(x0, nLeftHook);
    hook(x1 - 3, nRightHook);
}

TEST(ArcTuplets, ABracketNeedsHooksOf9PixelsTo1Point5SpacesGoingOneWay)
{
    struct Case {
        const char* what;
        int nLeftHook, nRightHook;
        int nComplete, nHalves;
        int nPlacement;
    };
    const Case cases[] = {
        {"hooks of 8", 8, 8, 0, 0, 0},
        {"hooks of 9", 9, 9, 1, 0, -1},
        {"hooks of 30", 30, 30, 1, 0, -1},
        {"hooks of 31", 31, 31, 0, 0, 0},
        {"hooks going up", -12, -12, 1, 0, 1},
        {"hooks going opposite ways", 12, -12, 0, 0, 0},
        {"only a left hook", 12, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TupletPage page([&](StaffPage& p) { DrawBracketLine(p, 500, 700, 240, c.nLeftHook, c.nRightHook); });
        CArcLocator& locator = page.Locator();
        locator.FindTupletBracket(CRect(520, 240, 680, 240));
        int nComplete = 0;
        int nHalves = 0;
        for (int i = 0; i < locator.GetTupletCount(); ++i)
            (locator.GetTuplet(i).HasBothHalves() ? nComplete : nHalves) += 1;
        EXPECT_EQ(nComplete, c.nComplete);
        EXPECT_EQ(nHalves, c.nHalves);
        if (nComplete + nHalves == 0)
            continue;
        const CTuplet& tuplet = locator.GetTuplet(0);
        EXPECT_EQ(tuplet.placement, c.nPlacement);
        EXPECT_EQ(tuplet.state, tupletBracket);
        EXPECT_EQ(tuplet.box.left, 500);
        if (nComplete == 0)
            continue;
        EXPECT_EQ(tuplet.box.right, 700);
        EXPECT_EQ(tuplet.number, 3);
        // The number is sought in the line's middle, L wide.
        ASSERT_EQ(page.numberBoxes.size(), 1u);
        EXPECT_EQ(page.numberBoxes[0].left, 589);
        EXPECT_EQ(page.numberBoxes[0].right, 611);
        EXPECT_EQ(tuplet.leftHalf.right, 589);
        EXPECT_EQ(tuplet.rightHalf.left, 611);
    }
}

TEST(ArcTuplets, HalvesBesideADigitOf3Or5Or6MergeIntoOneTuplet)
{
    for (int nDigit : {3, 4, 5, 6, 7}) {
        SCOPED_TRACE(nDigit);
        // A number 12 wide at 590 .. 601 between two halves whose outer
        // ends hook down.
        TupletPage page([](StaffPage& p) {
            DrawBracketLine(p, 500, 580, 240, 12, 0);
            DrawBracketLine(p, 612, 700, 240, 0, 12);
        });
        page.page.Set().m_singleDigits.m_digits.push_back({TBox{590, 232, 12, 18}, nDigit});
        CArcLocator& locator = page.Locator();
        locator.FindBracketsBesideNumbers();
        if (nDigit == 4 || nDigit == 7) {
            EXPECT_EQ(locator.GetTupletCount(), 0);
            continue;
        }
        ASSERT_EQ(locator.GetTupletCount(), 1);
        const CTuplet& tuplet = locator.GetTuplet(0);
        EXPECT_TRUE(tuplet.HasBothHalves());
        EXPECT_EQ(tuplet.number, nDigit);
        EXPECT_EQ(tuplet.numberBox, CRect(590, 232, 602, 250));
        EXPECT_EQ(tuplet.box.left, 500);
        EXPECT_EQ(tuplet.box.right, 700);
        EXPECT_EQ(tuplet.placement, -1);
        EXPECT_TRUE(locator.IsTupletEmittable(0));
    }
}

TEST(ArcTuplets, WithTupletsOffNoBracketIsSoughtAndArcsUnderAHookGo)
{
    for (int nTuplets : {0, 1}) {
        SCOPED_TRACE(nTuplets);
        page_test::SettingsScope settings;
        settings.SetInternalBool(SETTING_RECOGNIZE_TUPLETS, nTuplets != 0);
        TupletPage page([](StaffPage& p) { DrawBracketLine(p, 500, 700, 240, 14, 14); });
        CArcLocator& locator = page.Locator();
        // An arc over the left hook and one clear of both.
        CArcheInfo arc(page.page.Set().GetRunImage(), &page.page.Set());
        arc.m_nKind = TOOL_LEGATO;
        arc.m_bounds = RECT{500, 242, 520, 250};
        locator.AddArc(arc);
        arc.m_bounds = RECT{560, 242, 640, 250};
        locator.AddArc(arc);
        locator.LocatePage(nullptr, *page.page.run->table, nullptr);
        EXPECT_EQ(locator.GetTupletCount(), nTuplets);
        EXPECT_EQ(locator.GetArcCount(), nTuplets != 0 ? 1 : 2);
    }
}

TEST(ArcTuplets, ABeamedGroupsNumberIsSoughtBesideTheBeamThenAmongTheDigits)
{
    struct Case {
        const char* what;
        int nStems;
        int nRead;    // what the number reader answers
        int nDigit;   // a digit record over the beam, 0 none
        int nNumber;  // the tuplet's, 0 none
        int nReads;
    };
    // Read over the beam, then beyond the heads; the box just outside the
    // staff is skipped, the first lying beyond it already.
    const Case cases[] = {
        {"a number over the beam", 2, 3, 0, 3, 1},
        {"a digit record over the beam", 2, -1, 5, 5, 2},
        {"a 1 over the beam, a fingering", 2, -1, 1, 0, 2},
        {"nothing read", 2, -1, 0, 0, 2},
        {"a beam with one stem", 1, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TupletPage page({});
        std::vector<CRect> reads;
        CArcLocator::TTupletPasses passes;
        passes.readNumber = [&](CRect& result, const CRect& box, const TStaveParams&) {
            reads.push_back(box);
            result = box;
            return c.nRead;
        };
        page.Locator().SetTupletPasses(passes);
        CLocMgrSet& set = page.page.Set();
        if (c.nDigit != 0)
            set.m_singleDigits.m_digits.push_back({TBox{520, 190, 12, 18}, c.nDigit});
        // Stems up at 500 and 560 (groups 1 and 0) carrying a beam 8 thick
        // from (500, 220) to (562, 220) at their upper ends.
        page.page.AddGroup(0, CRect(560, 220, 562, 320));
        page.page.AddGroup(0, CRect(500, 220, 502, 320));
        CLocBeamPage beam(&set);
        beam.line.valid = 1;
        beam.line.x1 = 500;
        beam.line.y1 = 220;
        beam.line.x2 = 562;
        beam.line.y2 = 220;
        beam.line.thickness = 8;
        for (int k = 0; k < c.nStems; ++k)
            beam.AddStem(0, k, 0);
        page.Locator().FindBeamTupletsOf(beam);
        EXPECT_EQ(static_cast<int>(reads.size()), c.nReads);
        if (!reads.empty()) {
            // The middle half of the beam, 2 s high, t / 5 = 2 rows above it.
            EXPECT_EQ(reads[0], CRect(515, 178, 546, 218));
        }
        ASSERT_EQ(page.Locator().GetTupletCount(), c.nNumber != 0 ? 1 : 0);
        if (c.nNumber == 0)
            continue;
        const CTuplet& tuplet = page.Locator().GetTuplet(0);
        EXPECT_EQ(tuplet.number, c.nNumber);
        EXPECT_EQ(tuplet.state, tupletOnBeam);
        EXPECT_EQ(tuplet.placement, -1);
        EXPECT_EQ(tuplet.staff, 0);
        EXPECT_TRUE(tuplet.HasBothHalves());
        // The left half reaches L / 2 beyond the beam on the number's side.
        EXPECT_EQ(tuplet.leftHalf.left, 489);
        EXPECT_EQ(tuplet.rightHalf.right, 562);
        EXPECT_EQ(tuplet.numberBox, c.nDigit != 0 ? CRect(520, 190, 532, 208) : CRect(515, 178, 546, 218));
    }
}

// An arc 160 wide whose curve spans rows 200 .. 212 over staff 0 (top line
// 300, s 20, L 22), and a digit 3 the reader finds wherever a box asked
// holds the digit's middle.
TEST(ArcTuplets, AnArcCarryingANumberBecomesACurvedTuplet)
{
    struct Case {
        const char* what;
        bool bOver;
        CPoint digit;     // the digit's middle, (0, 0) none
        bool bStored;     // a complete bracket tuplet stored first
        CRect stored;     // its box
        bool bDropped;
        int nTuplets;
    };
    const CRect none;
    const Case cases[] = {
        {"over: the number under its top", true, {550, 230}, false, none, true, 2},
        {"under: the number over its bottom", false, {550, 180}, false, none, true, 2},
        {"the number in the span's middle", true, {550, 206}, false, none, true, 2},
        {"the number on the wrong side", true, {550, 180}, false, none, false, 1},
        {"no number", true, {0, 0}, false, none, false, 1},
        {"a bracket already holds it", true, {550, 230}, true, CRect(440, 190, 660, 214), true, 1},
        {"a bracket only touching it", true, {550, 230}, true, CRect(600, 190, 800, 214), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TupletPage page({});
        CArcLocator::TTupletPasses passes;
        passes.readNumber = [&](CRect& result, const CRect& box, const TStaveParams&) {
            if (c.digit == CPoint(0, 0) || !box.PtInRect(c.digit))
                return -1;
            result = CRect(c.digit.x - 6, c.digit.y - 9, c.digit.x + 6, c.digit.y + 9);
            return 3;
        };
        CArcLocator& locator = page.Locator();
        locator.SetTupletPasses(passes);
        CTuplet bracket(page.page.Set().GetRunImage(), &page.page.Set());
        bracket.state = tupletBracket;
        bracket.SetLeftHalf(CRect(c.stored.left, c.stored.top, c.stored.left + 20, c.stored.bottom));
        bracket.SetRightHalf(CRect(c.stored.right - 20, c.stored.top, c.stored.right, c.stored.bottom));
        // A half alone claims nothing.
        if (!c.bStored)
            bracket.rightHalf.SetRectEmpty();
        locator.StoreTuplet(bracket);

        CArcheInfo arc(page.page.Set().GetRunImage(), &page.page.Set());
        arc.m_nKind = TOOL_LEGATO;
        arc.m_nStaff = 0;
        arc.m_span = RECT{470, 200, 630, 212};
        arc.m_bounds = RECT{476, 200, 624, 212};
        EXPECT_EQ(locator.ArcToTuplet(arc, c.bOver), c.bDropped);
        ASSERT_EQ(locator.GetTupletCount(), c.nTuplets);
        if (c.bStored || !c.bDropped)
            continue;
        const CTuplet& tuplet = locator.GetTuplet(1);
        EXPECT_EQ(tuplet.state, tupletArc);
        EXPECT_EQ(tuplet.number, 3);
        EXPECT_EQ(tuplet.placement, c.bOver ? -1 : 1);
        EXPECT_EQ(tuplet.staff, 0);
        EXPECT_EQ(tuplet.numberBox, CRect(c.digit.x - 6, c.digit.y - 9, c.digit.x + 6, c.digit.y + 9));
        // The halves reach L past the span's ends, in to the curve's bounds.
        EXPECT_EQ(tuplet.leftHalf, CRect(448, 200, 476, 212));
        EXPECT_EQ(tuplet.rightHalf, CRect(624, 200, 652, 212));
        EXPECT_TRUE(locator.IsTupletEmittable(1));
    }
}

// Through the page search: a traced arc with a number in its curve is a
// tuplet while tuplets are recognised, a slur otherwise.
TEST(ArcTuplets, TheArcSearchAsksForANumberOnlyWithTupletsOn)
{
    for (const bool bTuplets : {false, true}) {
        SCOPED_TRACE(bTuplets);
        page_test::SettingsScope settings;
        settings.SetInternalBool(SETTING_RECOGNIZE_TUPLETS, bTuplets);
        // An arch over [500, 600) on row 200, its legs 8 and 10 rows down.
        TupletPage page([](StaffPage& p) {
            p.Line(500, 600, 200);
            for (int j = 1; j <= 12; ++j) {
                p.Line(500 - 3 * j, 504 - 3 * j, 200 + j);
                p.Line(596 + 3 * j, 600 + 3 * j, 200 + j);
            }
        });
        for (int s = 0; s < page.page.run->table->staffCount(); ++s)
            page.page.Params(s).SetBeamThickness(4);
        CArcLocator& locator = page.Locator();
        locator.LocatePage(nullptr, *page.page.run->table, nullptr);
        int nArcTuplets = 0;
        for (int i = 0; i < locator.GetTupletCount(); ++i)
            nArcTuplets += locator.GetTuplet(i).state == tupletArc ? 1 : 0;
        EXPECT_EQ(nArcTuplets, bTuplets ? 1 : 0);
        EXPECT_EQ(locator.GetArcCount(), bTuplets ? 0 : 1);
    }
}

} // namespace
} // namespace tv
