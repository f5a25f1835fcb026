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

// One level staff at row 300 (spacing 20, lines 2 pixels thick) on a
// 1200 x 900 page, its parameters L = 22 and T = 4, the locator on it.
class ArcFilterPage {
public:
    explicit ArcFilterPage(const std::function<void(StaffPage&)>& draw = {}) : page({300}, draw)
    {
        page.Params(0).SetBeamThickness(4);
        Locator().SelectStaff(*page.run->table, 0);
    }

    CArcLocator& Locator() { return page.Set().m_arcs; }
    CArcheInfo Arc(POINT first, POINT second, RECT bounds, int nCurveDown = 0)
    {
        CArcheInfo arc(page.Set().GetRunImage(), &page.Set());
        arc.m_nKind = TOOL_LEGATO;
        arc.m_nCurveDown = nCurveDown;
        arc.m_first = first;
        arc.m_second = second;
        arc.m_bounds = bounds;
        arc.UpdateSpanRect();
        return arc;
    }
    // A note group of one head (box and pitch), appended to the staff's
    // table: add the rightmost group first.
    void AddNote(const CRect& head, int pitch)
    {
        CLocStem& group = page.AddGroup(0, CRect(head.right, head.top - 60, head.right + 2, head.bottom));
        CLocNote& note = group.notes[group.noteCount++];
        note.Reset();
        note.used = note.valid = 1;
        note.pitch = pitch;
        note.headBox = head;
    }

    BeamTestPage page;
};

TEST(ArcFilters, TheEndsAreSnappedOnlyBetweenNotesOfOnePitch)
{
    for (const int rightPitch : {140, 139}) {
        SCOPED_TRACE(rightPitch);
        ArcFilterPage page;
        page.AddNote(CRect(639, 241, 661, 259), rightPitch);
        page.AddNote(CRect(439, 241, 461, 259), 140);
        const CRect run(490, 225, 610, 226);
        CRect left;
        CRect right;
        const bool bFound = page.Locator().FindEndNotes(run, {451, 238}, {648, 238}, true, left, right);
        EXPECT_EQ(bFound, rightPitch == 140);
        if (bFound) {
            EXPECT_EQ(left, CRect(439, 241, 461, 259));
            EXPECT_EQ(right, CRect(639, 241, 661, 259));
        } else {
            POINT EL{451, 238};
            POINT ER{648, 238};
            page.Locator().SnapArcEnds(run, EL, ER, true);
            EXPECT_EQ(CPoint(EL), CPoint(451, 238));
            EXPECT_EQ(CPoint(ER), CPoint(648, 238));
        }
    }
}

TEST(ArcFilters, TracedEndsAtTheStaffLinesMoveOntoTheStrokesBesideTheNotes)
{
    // Two heads between the lines at 340 and 360; the tie over them rises
    // from beside each head to the line at 320, where its trace stopped.
    // The left head's stem, through the lines up to 295, is no stroke
    // beside it: its column is too tall from the start, and the tie's end
    // stays off the stem's foot.
    for (const bool bStem : {false, true}) {
        SCOPED_TRACE(bStem);
        ArcFilterPage page([bStem](StaffPage& p) {
            p.Beam(455, 336, 481, 320, 2);
            p.Beam(599, 320, 625, 336, 2);
            if (bStem)
                p.Fill(CRect(451, 295, 453, 350));
        });
        page.AddNote(CRect(630, 341, 652, 359), 131);
        page.AddNote(CRect(430, 341, 452, 359), 131);
        POINT EL{478, 322};
        POINT ER{602, 322};
        page.Locator().SnapArcEnds(CRect(500, 305, 580, 306), EL, ER, true);
        EXPECT_EQ(CPoint(EL), CPoint(455, 337));
        EXPECT_EQ(CPoint(ER), CPoint(624, 336));
    }
}

TEST(ArcFilters, AFlatStrokeInTheStaffIsABeamUnlessItJoinsNotesOfOnePitch)
{
    for (const bool bNotes : {false, true}) {
        SCOPED_TRACE(bNotes);
        ArcFilterPage page;
        if (bNotes) {
            page.AddNote(CRect(570, 341, 592, 359), 132);
            page.AddNote(CRect(270, 341, 292, 359), 132);
        }
        // Wider than 10 L, no higher than 1.2 T.
        const CArcheInfo arc = page.Arc({280, 342}, {580, 342}, {300, 338, 560, 340});
        EXPECT_EQ(page.Locator().JoinsSameNote(arc), bNotes);
        EXPECT_EQ(page.Locator().LooksLikeBeam(arc), !bNotes);
    }
}

TEST(ArcFilters, AnArcWithSolidEndsIsTheEndOfABeam)
{
    ArcFilterPage page([](StaffPage& p) { p.Fill(CRect(380, 200, 520, 212)); });
    // Ends 20 pixels past a flat stretch of 100, all of it ink.
    EXPECT_TRUE(page.Locator().LooksLikeBeam(page.Arc({380, 211}, {519, 211}, {400, 200, 500, 202})));
    // Ends reaching past the bounds by their width in all: an arc.
    EXPECT_FALSE(page.Locator().LooksLikeBeam(page.Arc({330, 211}, {570, 211}, {400, 200, 500, 202})));
}

TEST(ArcFilters, AThickStrokeUnderAShortArcIsAFilledShape)
{
    for (const int rows : {2, 16}) {
        SCOPED_TRACE(rows);
        ArcFilterPage page([&](StaffPage& p) { p.Fill(CRect(400, 200, 440, 200 + rows)); });
        // The ends stay within 3 pixels of the bounds and 2 L of their far edge.
        const CArcheInfo arc = page.Arc({398, 210}, {441, 210}, {400, 200, 440, 203});
        EXPECT_EQ(page.Locator().IsFilledArc(arc), rows > 8);
        // Ends that reach out are an arc whatever lies under it.
        EXPECT_FALSE(page.Locator().IsFilledArc(page.Arc({390, 210}, {450, 210}, {400, 200, 440, 203})));
    }
}

TEST(ArcFilters, ArcsMeetingEndToEndBecomeOneAndAnArcFoundTwiceIsStoredOnce)
{
    ArcFilterPage page;
    CArcLocator& arcs = page.Locator();
    arcs.AddArc(page.Arc({400, 310}, {500, 315}, {430, 305, 470, 307}));
    EXPECT_TRUE(arcs.DuplicatesArc(page.Arc({400, 310}, {520, 330}, {430, 305, 480, 307})));

    // An in-staff arc whose end stops at its flat stretch, within T and
    // 1.5 L of the stored arc's start: the stored arc starts at its start.
    EXPECT_TRUE(arcs.MergeWithArc(page.Arc({300, 315}, {380, 312}, {340, 305, 381, 307})));
    ASSERT_EQ(arcs.GetArcCount(), 1);
    EXPECT_EQ(CPoint(arcs.GetArc(0).m_first), CPoint(300, 315));
    EXPECT_EQ(arcs.GetArc(0).m_span.left, 300);
    // Both ends away from the flat stretch: nothing to join.
    EXPECT_FALSE(arcs.MergeWithArc(page.Arc({600, 315}, {700, 312}, {640, 305, 660, 307})));
    EXPECT_EQ(arcs.GetArc(0).m_second.x, 500);
}

} // namespace
} // namespace tv
