#include "Recognition/ArcheInfo.h"

#include "Recognition/PageScoreBuilder.h"
#include "Resources/ResourceIds.h"
#include "Score/ImageLine.h"
#include "Score/NoteChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "BeamTestPage.h"
#include "BuilderSymbolPage.h"
#include "RunListPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

// Two staves at rows 300 and 600 (spacing 20, height 80) on a 1200 x 900
// page: L = 22 (second head width), T = 8 unless a test sets another.
class ArcheInfoPage {
public:
    explicit ArcheInfoPage(const std::function<void(StaffPage&)>& draw = {}) : page({300, 600}, draw) {}

    CArcheInfo Arc(POINT first, POINT second, RECT bounds, int nKind = TOOL_TIE)
    {
        CArcheInfo arc(page.Set().GetRunImage(), &page.Set());
        arc.m_nKind = nKind;
        arc.m_first = first;
        arc.m_second = second;
        arc.m_bounds = bounds;
        arc.UpdateSpanRect();
        return arc;
    }
    // A hairpin record over the box.
    CArcheInfo Hairpin(RECT box)
    {
        CArcheInfo arc = Arc({box.left, box.top}, {box.right, box.top}, box, TOOL_HAIRPIN_CRESCENDO);
        arc.m_span = box;
        return arc;
    }
    TStaveParams& Params(int s = 0) { return page.Params(s); }

    BeamTestPage page;
};

TEST(ArcheInfo, EdgeLinesAndTheSpanFollowTheirPoints)
{
    CArcheInfo arc(nullptr, nullptr);
    arc.m_upperLine[0] = {0, 10};
    arc.m_upperLine[1] = {100, 30};
    EXPECT_EQ(arc.GetUpperLineY(50), 20);
    EXPECT_EQ(arc.GetUpperLineY(-50), 0);
    // One x for both points: the second point's y anywhere.
    arc.m_lowerLine[0] = {50, 12};
    arc.m_lowerLine[1] = {50, 44};
    for (const int x : {0, 50, 700})
        EXPECT_EQ(arc.GetLowerLineY(x), 44) << x;

    arc.m_first = {10, 40};
    arc.m_second = {90, 30};
    arc.m_bounds = RECT{30, 20, 70, 60};
    arc.UpdateSpanRect();
    EXPECT_EQ(CRect(arc.m_span), CRect(10, 20, 90, 40));
    arc.m_nCurveDown = 1;
    arc.UpdateSpanRect();
    EXPECT_EQ(CRect(arc.m_span), CRect(10, 30, 90, 60));
}

TEST(ArcheInfo, RejectionDropsFlatBarsShallowEndsSolidEndsAndGuitarGrids)
{
    ArcheInfoPage page([](StaffPage& p) {
        // Solid ink beside the bounds (500 .. 600, rows 150 .. 160).
        p.Fill(CRect(470, 150, 500, 162));
        p.Fill(CRect(600, 150, 630, 162));
    });
    struct Case {
        const char* what;
        POINT first, second;
        RECT bounds;
        bool bRejected;
    };
    const Case cases[] = {
        // Wider than 10 L = 220 and no taller than 1.2 T.
        {"flat bar", {100, 60}, {400, 62}, {150, 55, 350, 60}, true},
        {"arc over blank paper", {100, 90}, {420, 90}, {150, 55, 350, 60}, false},
        // The left end stays at the bounds; the right one reaches 30 past
        // them but rises only 5: b / a < 0.4.
        {"shallow end", {150, 60}, {380, 65}, {150, 55, 350, 60}, true},
        {"steep end", {150, 60}, {380, 80}, {150, 55, 350, 60}, false},
        // Neither end reaches past the bounds: a is 0 and no ratio is
        // taken; the ends reach less than L past the bounds in all.
        {"ends inside the bounds", {150, 60}, {350, 60}, {150, 55, 350, 60}, true},
        // The right end runs 50 > 2 L on and stays within T of both edges.
        {"level end", {120, 90}, {400, 58}, {150, 55, 350, 60}, true},
        {"solid ink at the ends", {470, 160}, {630, 160}, {500, 150, 600, 155}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArcheInfo arc = page.Arc(c.first, c.second, c.bounds);
        EXPECT_EQ(arc.IsRejectedArc(page.Params()), c.bRejected);
    }

    // A guitar grid over the bounds: dropped, the grid's box taken.
    page.page.Set().m_guitar.AddEntry(0, CRect(140, 40, 360, 58), 0);
    CArcheInfo arc = page.Arc({100, 90}, {420, 90}, {150, 55, 350, 60});
    EXPECT_TRUE(arc.IsRejectedArc(page.Params()));
    EXPECT_EQ(CRect(arc.m_bounds), CRect(140, 40, 360, 58));
}

// A stroke three pixels thick along half a sine wave from (x0, y) to (x1, y)
// whose middle lies depth rows lower (negative: higher).
void DrawBow(StaffPage& p, int x0, int x1, int y, int depth)
{
    for (int x = x0; x <= x1; ++x) {
        const int yx = y + static_cast<int>(std::lround(depth * std::sin(M_PI * (x - x0) / (x1 - x0))));
        p.Fill(CRect(x, yx - 1, x + 1, yx + 2));
    }
}

TEST(ArcheInfo, InkAlongTheArcCountsTheColumnsThatFollowItsCurve)
{
    ArcheInfoPage page([](StaffPage& p) {
        DrawBow(p, 100, 260, 200, -14);
        // Bowing down across the first staff's lines (rows 300 .. 380).
        DrawBow(p, 500, 640, 330, 14);
    });
    struct Case {
        const char* what;
        POINT first, second;
        RECT bounds;
        bool bDown;
        double dMin, dMax;
    };
    const Case cases[] = {
        {"the drawn arc", {100, 200}, {260, 200}, {150, 186, 210, 188}, false, 0.95, 1.0},
        {"the drawn arc bowing down over staff lines", {500, 330}, {640, 330}, {540, 342, 600, 344}, true, 0.95, 1.0},
        {"blank paper", {100, 120}, {260, 120}, {150, 106, 210, 108}, false, 0.0, 0.0},
        {"a staff line under its ends alone", {700, 300}, {860, 300}, {750, 286, 810, 288}, false, 0.0, 0.4},
        {"a staff space below the drawn arc", {100, 220}, {260, 220}, {150, 206, 210, 208}, false, 0.0, 0.1},
        {"no columns", {260, 200}, {100, 200}, {150, 186, 210, 188}, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArcheInfo arc = page.Arc(c.first, c.second, c.bounds);
        arc.m_nCurveDown = c.bDown ? 1 : 0;
        const double dInk = arc.InkAlongArc();
        EXPECT_GE(dInk, c.dMin);
        EXPECT_LE(dInk, c.dMax);
    }
}

TEST(ArcheInfo, AHairpinTakesTheNearerStaffUnlessItTouchesOne)
{
    ArcheInfoPage page;
    // Staff 0's lines 300 .. 380, staff 1's 600 .. 680; 0.1 s = 2.
    struct Case {
        const char* what;
        int nStaff;
        RECT box;
        bool bDropped;
        int nAssigned;
    };
    const Case cases[] = {
        {"within 0.1 s below staff 0", 0, {500, 381, 700, 400}, true, 0},
        {"clear below staff 0", 0, {500, 390, 700, 410}, false, 0},
        {"nearer staff 1", 0, {500, 560, 700, 580}, false, 1},
        {"reaching staff 1", 0, {500, 560, 700, 598}, true, 0},
        {"within 0.1 s above staff 0", 0, {500, 270, 700, 298}, true, 0},
        {"clear above staff 0", 0, {500, 260, 700, 290}, false, 0},
        {"above staff 1, nearer it", 1, {500, 520, 700, 540}, false, 1},
        {"above staff 1, nearer staff 0", 1, {500, 390, 700, 410}, false, 0},
        {"touching staff 0 from staff 1", 1, {500, 370, 700, 410}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArcheInfo hairpin = page.Hairpin(c.box);
        hairpin.m_nStaff = -1;
        EXPECT_EQ(hairpin.AssignStaff(page.Params(c.nStaff), c.nStaff, 2), c.bDropped);
        if (!c.bDropped) {
            EXPECT_EQ(hairpin.m_nStaff, c.nAssigned);
        }
    }
}

TEST(ArcheInfo, ANewArcIsAbsorbedReplacesOrExtendsAStoredOne)
{
    ArcheInfoPage page;
    const CArcheInfo stored = page.Arc({100, 80}, {300, 80}, {150, 50, 250, 54});

    // Apart from it: nothing to do with it.
    CArcheInfo existing = stored;
    EXPECT_FALSE(page.Arc({400, 80}, {600, 80}, {450, 50, 550, 54}).Absorb(existing));
    // The same left end: taken care of.
    EXPECT_TRUE(page.Arc({100, 80}, {320, 90}, {160, 50, 260, 54}).Absorb(existing));
    EXPECT_EQ(existing.m_second.x, 300);

    // A stored arc whose end never left its flat stretch gives way.
    existing = stored;
    existing.m_second = {250, 54};
    existing.UpdateSpanRect();
    const CArcheInfo better = page.Arc({110, 80}, {290, 80}, {150, 50, 250, 54});
    EXPECT_TRUE(better.Absorb(existing));
    EXPECT_EQ(existing.m_second.x, 290);

    // The same stroke continued just right of it: the stored arc grows.
    const auto deeper = [&] {
        CArcheInfo arc = stored;
        arc.m_bounds = RECT{150, 50, 250, 70};
        arc.UpdateSpanRect();
        return arc;
    };
    existing = deeper();
    EXPECT_TRUE(page.Arc({200, 80}, {400, 80}, {254, 51, 350, 71}).Absorb(existing));
    EXPECT_EQ(existing.m_bounds.right, 350);
    EXPECT_EQ(existing.m_second.x, 400);
    EXPECT_EQ(existing.m_span.right, 400);
    // Further off (0.3 x 20 = 6 or more), or at another height: apart.
    existing = deeper();
    EXPECT_FALSE(page.Arc({200, 80}, {400, 80}, {256, 51, 350, 71}).Absorb(existing));
    EXPECT_FALSE(page.Arc({200, 80}, {400, 80}, {254, 55, 350, 75}).Absorb(existing));
    EXPECT_EQ(existing.m_second.x, 300);
}

TEST(ArcheInfo, TheWedgeScansAllowFewerCountedColumnsForADecrescendo)
{
    // Two level lines 20 apart over 200 columns; the upper one broken for 6
    // of every 20 columns, so 30 % of the columns count against a wedge.
    ArcheInfoPage page([](StaffPage& p) {
        for (int x = 200; x < 400; x += 20) {
            p.Line(x, x + 7, 190, 2);
            p.Line(x + 13, x + 20, 190, 2);
        }
        p.Line(200, 400, 210, 2);
    });
    CArcheInfo wedge = page.Hairpin({200, 190, 400, 212});
    wedge.m_upperLine[0] = {200, 190};
    wedge.m_upperLine[1] = {400, 190};
    wedge.m_lowerLine[0] = {200, 211};
    wedge.m_lowerLine[1] = {400, 211};
    page.Params().SetBeamThickness(4);
    EXPECT_TRUE(wedge.IsCrescendoWedge(page.Params()));
    EXPECT_FALSE(wedge.IsDecrescendoWedge(page.Params()));
}

TEST(ArcheInfo, AClosedWedgeOrALongClosedStretchIsNoWedge)
{
    // A crescendo: lines from the tip at (300, 200) to (500, 188) and (500, 212).
    ArcheInfoPage page([](StaffPage& p) {
        p.Beam(300, 200, 500, 188, 2);
        p.Beam(300, 200, 500, 212, 2);
        // A solid bar of the same size.
        p.Fill(CRect(300, 400, 500, 424));
    });
    page.Params().SetBeamThickness(4);
    CArcheInfo wedge = page.Hairpin({300, 188, 500, 214});
    wedge.m_upperLine[0] = {300, 200};
    wedge.m_upperLine[1] = {500, 188};
    wedge.m_lowerLine[0] = {300, 201};
    wedge.m_lowerLine[1] = {500, 213};
    EXPECT_TRUE(wedge.IsCrescendoWedge(page.Params()));

    CArcheInfo bar = page.Hairpin({300, 400, 500, 424});
    bar.m_upperLine[0] = {300, 400};
    bar.m_upperLine[1] = {500, 400};
    bar.m_lowerLine[0] = {300, 423};
    bar.m_lowerLine[1] = {500, 423};
    EXPECT_FALSE(bar.IsCrescendoWedge(page.Params()));
    EXPECT_FALSE(bar.IsDecrescendoWedge(page.Params()));
}

// A stem at x with one head of the step left of it, centred at (x - 10, y).
CNoteChunk* AddArcTestNote(CPageScoreBuilder& b, int x, int y, int nStep)
{
    b.AddStem(0, x, 4, 0, 0, nullptr);
    return b.AddNoteHead(nStep, 0, 0, CRect(x - 20, y - 10, x, y + 10));
}

TEST(ArcheInfo, EmitPutsHairpinsTiesAndSlursIntoThePageScore)
{
    test::BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    const CStaff& staff = *page.Systems().GetStaff(0);
    const std::vector<tagImageLine> none;

    CArcheInfo hairpin(nullptr, nullptr);
    hairpin.m_nKind = TOOL_HAIRPIN_DECRESCENDO;
    hairpin.m_bounds = RECT{1000, 700, 1300, 720};
    EXPECT_EQ(hairpin.Emit(&b, 0, TRUE, none), 1);
    EXPECT_EQ(hairpin.m_nEmitted, 1);
    ASSERT_EQ(staff.GetSpanners().size(), 1u);
    const auto* pHairpin = TagCast<CHairpinChunkData>(staff.GetSpanners().back().get());
    ASSERT_NE(pHairpin, nullptr);
    EXPECT_EQ(pHairpin->GetCreateParam(), 2);

    // Traced as a slur, but its ends join two notes of one pitch: a tie.
    CNoteChunk* pFirst = AddArcTestNote(b, 1810, 640, 132);
    AddArcTestNote(b, 2010, 640, 132);
    // The arc on the page, half a sine wave 13 rows high.
    RunListPage inked(2100, 700);
    for (int x = 1815; x <= 1985; ++x) {
        const int y = 628 - static_cast<int>(std::lround(13 * std::sin(M_PI * (x - 1815) / 170)));
        inked.Fill(x, y - 1, x, y + 1);
    }
    BuiltRunLists image(inked);
    CArcheInfo tie(&image.image, nullptr);
    tie.m_nKind = TOOL_LEGATO;
    tie.m_first = {1815, 628};
    tie.m_second = {1985, 628};
    tie.m_bounds = tie.m_span = RECT{1815, 615, 1985, 628};
    tie.Emit(&b, 0, TRUE, none);
    EXPECT_EQ(tie.m_nEmitted, 1);
    EXPECT_EQ(tie.m_nKind, TOOL_TIE);
    EXPECT_NE(pFirst->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);

    // No notes under a slur: made only where slurs are allowed.
    CArcheInfo slur(nullptr, nullptr);
    slur.m_nKind = TOOL_TIE;
    slur.m_first = {1000, 630};
    slur.m_second = {1300, 632};
    slur.m_bounds = slur.m_span = RECT{1000, 600, 1300, 632};
    slur.Emit(&b, 0, FALSE, none);
    EXPECT_EQ(slur.m_nEmitted, 0);
    const size_t nSpanners = staff.GetSpanners().size();
    slur.Emit(&b, 0, TRUE, none);
    EXPECT_EQ(slur.m_nEmitted, 1);
    EXPECT_EQ(slur.m_nKind, TOOL_LEGATO);
    ASSERT_EQ(staff.GetSpanners().size(), nSpanners + 1);
    EXPECT_NE(TagCast<CSlurChunkData>(staff.GetSpanners().back().get()), nullptr);
}

} // namespace
} // namespace tv
