#include "Recognition/Tuplet.h"

#include "Recognition/ArcLocator.h"
#include "Recognition/LocMgrSet.h"
#include "BeamTestPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

// A staff with its top line at 300 (spacing 20, beam thickness 8, plain
// heads 22 wide) whose locator reads nNumber in every box asked.
class TupletRecordPage {
public:
    explicit TupletRecordPage(const std::function<void(StaffPage&)>& draw = {}, std::initializer_list<int> tops = {300})
        : page(tops, draw)
    {
        CArcLocator::TTupletPasses passes;
        passes.readNumber = [this](CRect& result, const CRect& box, const TStaveParams&) {
            searched.push_back(box);
            result = box;
            return nNumber;
        };
        passes.merge = [](CTuplet& stored, const CTuplet& candidate, const TStaveParams& params, int& n,
                          CRect& numberBox) { return stored.MergeHalf(candidate, params, n, numberBox); };
        Arcs().SetTupletPasses(passes);
        Arcs().SelectStaff(*page.run->table, 0);
    }
    CArcLocator& Arcs() { return page.Set().m_arcs; }
    const TStaveParams& Params() { return page.Params(0); }
    CTuplet Make(int nPlacement, const CRect& left, const CRect& right)
    {
        CTuplet tuplet(page.Set().GetRunImage(), &page.Set());
        tuplet.placement = nPlacement;
        tuplet.state = tupletBracket;
        tuplet.locator = &Arcs();
        if (!left.IsRectEmpty())
            tuplet.SetLeftHalf(left);
        if (!right.IsRectEmpty())
            tuplet.SetRightHalf(right);
        return tuplet;
    }

    BeamTestPage page;
    int nNumber = 3;
    std::vector<CRect> searched;
};

TEST(TupletRecord, ACopyOfANumberBelowTwoCarriesThree)
{
    TupletRecordPage page;
    for (int n : {0, 1, 2, 7}) {
        SCOPED_TRACE(n);
        CTuplet tuplet = page.Make(1, CRect(100, 200, 150, 210), CRect());
        tuplet.number = n;
        const CTuplet copy(tuplet);
        CTuplet assigned = page.Make(-1, CRect(), CRect());
        assigned = tuplet;
        const int nExpected = n < 2 ? 3 : n;
        EXPECT_EQ(copy.number, nExpected);
        EXPECT_EQ(assigned.number, nExpected);
        EXPECT_EQ(assigned.leftHalf, tuplet.leftHalf);
        EXPECT_EQ(assigned.placement, 1);
    }
}

TEST(TupletRecord, TheNumberIsSoughtInTheGapOrBesideTheOnlyHalfAtTheBoxsOuterEdge)
{
    const CRect left(100, 200, 150, 210);
    const CRect right(200, 200, 250, 210);
    struct Case {
        const char* what;
        int nPlacement;
        bool bLeft, bRight;
        int w;
        CRect expected;
    };
    // H 10 on each side of the bottom (placement 1) or the top (-1).
    const Case cases[] = {
        {"both halves", 1, true, true, 30, CRect(151, 200, 200, 220)},
        {"both halves, no width", -1, true, true, 0, CRect(151, 190, 200, 210)},
        {"a left half", 1, true, false, 30, CRect(151, 200, 181, 220)},
        {"a right half", 1, false, true, 30, CRect(170, 200, 200, 220)},
        {"a half, no width", 1, true, false, 0, CRect()},
        {"no half", 1, false, false, 30, CRect()},
    };
    TupletRecordPage page;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CTuplet tuplet = page.Make(c.nPlacement, c.bLeft ? left : CRect(), c.bRight ? right : CRect());
        EXPECT_EQ(tuplet.GetNumberSearchBox(c.w), c.expected);
    }
}

TEST(TupletRecord, AHalfMergesWithTheMatchingHalfOnItsSideWhenTheNumberBetweenThemIsRead)
{
    // The record holds a right half at 300 .. 380 on rows 240 .. 251.
    const CRect stored(300, 240, 380, 252);
    struct Case {
        const char* what;
        CRect left, right;   // the candidate's halves
        int nPlacement;
        int nRead;
        bool bMerged;
    };
    const Case cases[] = {
        {"a left half before it", CRect(200, 240, 280, 252), CRect(), 1, 5, true},
        {"two right halves", CRect(), CRect(200, 240, 280, 252), 1, 5, false},
        {"a left half after it", CRect(400, 240, 480, 252), CRect(), 1, 5, false},
        {"placed the other way", CRect(200, 240, 280, 252), CRect(), -1, 5, false},
        // Centres less than twice the beam thickness (8) apart.
        {"centres 15 rows apart", CRect(200, 255, 280, 267), CRect(), 1, 5, true},
        {"centres 16 rows apart", CRect(200, 256, 280, 268), CRect(), 1, 5, false},
        // A gap below three plain-head widths (22).
        {"a gap of 65", CRect(155, 240, 235, 252), CRect(), 1, 5, true},
        {"a gap of 66", CRect(154, 240, 234, 252), CRect(), 1, 5, false},
        {"no number read", CRect(200, 240, 280, 252), CRect(), 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TupletRecordPage page;
        page.nNumber = c.nRead;
        CTuplet tuplet = page.Make(1, CRect(), stored);
        const CTuplet candidate = page.Make(c.nPlacement, c.left, c.right);
        int nNumber = 0;
        CRect numberBox;
        EXPECT_EQ(tuplet.MergeHalf(candidate, page.Params(), nNumber, numberBox), c.bMerged);
        if (!c.bMerged) {
            // Nothing taken, or the half given back.
            EXPECT_TRUE(tuplet.leftHalf.IsRectEmpty());
            EXPECT_EQ(tuplet.box, stored);
            continue;
        }
        EXPECT_TRUE(tuplet.HasBothHalves());
        EXPECT_EQ(tuplet.box.left, c.left.left);
        EXPECT_EQ(nNumber, 5);
        // Read across the gap between the halves.
        ASSERT_EQ(page.searched.size(), 1u);
        EXPECT_EQ(numberBox, page.searched[0]);
        EXPECT_EQ(numberBox.left, c.left.right + 1);
        EXPECT_EQ(numberBox.right, 300);
    }
}

TEST(TupletRecord, TheLocatorMergesTheSecondHalfIntoTheStoredOneAsABracket)
{
    TupletRecordPage page;
    page.nNumber = 6;
    CArcLocator& arcs = page.Arcs();
    arcs.AddTuplet(page.Make(1, CRect(), CRect(300, 240, 380, 252)));
    arcs.AddTuplet(page.Make(1, CRect(200, 240, 280, 252), CRect()));
    ASSERT_EQ(arcs.GetTupletCount(), 1);
    const CTuplet& tuplet = arcs.GetTuplet(0);
    EXPECT_TRUE(tuplet.HasBothHalves());
    EXPECT_EQ(tuplet.number, 6);
    EXPECT_EQ(tuplet.state, tupletBracket);
    EXPECT_EQ(tuplet.box, CRect(200, 240, 380, 252));
}

TEST(TupletRecord, AMissingHalfIsTracedAlongTheBracketLineAndTakenWhenInProportion)
{
    // The known half hooks down at 200 from a line on rows 240 and 241 to
    // 279; the other line starts 30 columns on.
    struct Case {
        const char* what;
        int x0, x1;   // the other line
        bool bKnownLeft;
        int nRead;
        bool bCompleted;
    };
    const Case cases[] = {
        {"a line in proportion", 310, 390, true, 4, true},
        {"the same, the right half known", 310, 390, false, 4, true},
        // Reaching 5 times the gap beyond the known half, and more.
        {"a line reaching 150 beyond", 310, 430, true, 4, true},
        {"a line reaching 151 beyond", 310, 431, true, 4, false},
        {"no number read", 310, 390, true, -1, false},
        {"a line beyond ten head widths", 501, 600, true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TupletRecordPage page([&](StaffPage& p) {
            p.Line(200, 280, 240, 2);
            p.Fill(CRect(200, 240, 202, 252));
            p.Line(c.x0, c.x1, 240, 2);
            p.Fill(CRect(c.x1 - 2, 240, c.x1, 252));
        });
        page.nNumber = c.nRead;
        const CRect known(200, 240, 280, 252);
        const CRect other(c.x0, 240, c.x1, 252);
        CTuplet tuplet = c.bKnownLeft ? page.Make(1, known, CRect()) : page.Make(1, CRect(), other);
        tuplet.FindOtherHalf(page.Arcs(), page.Params());
        EXPECT_EQ(tuplet.HasBothHalves(), c.bCompleted);
        if (!c.bCompleted)
            continue;
        EXPECT_EQ(tuplet.leftHalf, known);
        EXPECT_EQ(tuplet.rightHalf, other);
        EXPECT_EQ(tuplet.box, CRect(200, 240, c.x1, 252));
        EXPECT_EQ(tuplet.number, 4);
        EXPECT_EQ(tuplet.numberBox, page.searched.back());
    }
}

TEST(TupletRecord, TouchingIncludesASharedEdgeAndTheStaffStaysAmongTheCreatedStaves)
{
    TupletRecordPage page({}, {300, 600});
    CTuplet tuplet = page.Make(1, CRect(100, 100, 200, 120), CRect());
    EXPECT_TRUE(tuplet.Touches(CRect(200, 120, 300, 140)));
    EXPECT_TRUE(tuplet.Touches(CRect(0, 80, 100, 100)));
    EXPECT_FALSE(tuplet.Touches(CRect(201, 100, 300, 120)));
    EXPECT_FALSE(tuplet.Touches(CRect(100, 121, 200, 140)));

    const std::pair<int, int> staves[] = {{0, 0}, {1, 1}, {5, 1}, {-2, 0}};
    for (const auto& [nAsked, nSet] : staves) {
        tuplet.SetStaff(nAsked);
        EXPECT_EQ(tuplet.staff, nSet) << nAsked;
    }
}

} // namespace
} // namespace tv
