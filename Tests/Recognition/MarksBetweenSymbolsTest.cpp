// The marks, dots and accidentals that two symbols claim: dots at rests,
// staccato dots against augmentation dots, key-signature accidentals and
// the marks that other symbols or a second group take.

#include "BeamTestPage.h"
#include "Recognition/LocMgrKeySign.h"
#include "Recognition/LocMgrSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// A set without a page whose staff 0 has height 80.
class MarksSet {
public:
    MarksSet()
    {
        data = set.GetOrCreateStaveData(0);
        data->params.staffHeight = 80;
    }
    // A group with its stem at x and the box around it, appended (callers
    // add the groups right to left).
    CLocStem& Group(int x, const CRect& box)
    {
        CLocStem stem(&set, true);
        stem.stemRect = CRect(x, box.top, x + 2, box.bottom);
        stem.box = box;
        data->InsertStem(data->stemCount, stem);
        return data->stems[data->stemCount - 1];
    }

    CLocMgrSet set{nullptr, nullptr, nullptr};
    CLocStaveData* data;
};

void SetMark(CLocStem& stem, int slot, const CRect& box)
{
    stem.marks |= 1 << slot;
    stem.markBoxes[slot] = box;
}

// One head at the box, with a single dot at the dot box when given.
CLocNote& AddMarksHead(CLocStem& stem, const CRect& head, const CRect& dot = CRect())
{
    CLocNote& note = stem.notes[stem.noteCount++];
    note.Reset();
    note.used = note.valid = 1;
    note.headBox = head;
    if (!dot.IsRectEmpty()) {
        note.dots = 1;
        note.dotsBox = dot;
        stem.dots = 1;
    }
    stem.headsBox = head;
    return note;
}

TEST(MarksBetweenSymbols, OfTwoGroupsClaimingOneMarkTheOneItSticksOutLessFromKeepsIt)
{
    struct Case {
        const char* name;
        int slot;
        int leftEdge;   // the left group's box edge on the mark's side
        int rightLeft;  // the left group's box right edge
        bool bRightKeeps, bLeftKeeps;
    };
    // The right group's box spans rows 300 .. 400; the mark lies at 280 .. 286
    // above or 414 .. 420 below, 20 rows out.
    for (const Case& c : {Case{"above, left sticks out less", CLocStem::markStaccatoAbove, 290, 602, false, true},
                          Case{"above, equal: the left loses", CLocStem::markStaccatoAbove, 300, 602, true, false},
                          Case{"above, right sticks out less", CLocStem::markStaccatoAbove, 310, 602, true, false},
                          Case{"below, left sticks out less", CLocStem::markStaccatoBelow, 410, 602, false, true},
                          Case{"below, equal: the left loses", CLocStem::markStaccatoBelow, 400, 602, true, false},
                          Case{"up-bow, left sticks out less", CLocStem::markUpBow, 290, 602, false, true},
                          Case{"boxes apart", CLocStem::markStaccatoAbove, 290, 590, true, true}}) {
        SCOPED_TRACE(c.name);
        MarksSet m;
        const bool bBelow = c.slot == CLocStem::markStaccatoBelow;
        const CRect mark = bBelow ? CRect(598, 414, 604, 420) : CRect(598, 280, 604, 286);
        CLocStem& right = m.Group(600, CRect(596, 300, 622, 400));
        CLocStem& left = m.Group(580, bBelow ? CRect(570, 300, c.rightLeft, c.leftEdge)
                                             : CRect(570, c.leftEdge, c.rightLeft, 400));
        SetMark(right, c.slot, mark);
        SetMark(left, c.slot, mark);
        m.set.ResolveMarks();
        EXPECT_EQ((right.marks >> c.slot) & 1, c.bRightKeeps ? 1 : 0);
        EXPECT_EQ((left.marks >> c.slot) & 1, c.bLeftKeeps ? 1 : 0);
    }
}

TEST(MarksBetweenSymbols, EighthAndSixteenthRestsTakeTheDotsInThemOnlyEighthRestsTheMarks)
{
    struct Case {
        int code;
        bool bDotStays, bUpBowStays, bStrongAccentStays;
    };
    for (const Case& c : {Case{5, false, false, false}, Case{6, false, true, true}, Case{4, true, true, true},
                          Case{0x36, false, true, true}}) {
        SCOPED_TRACE(c.code);
        MarksSet m;
        // The dotted head's dot reaches into the rest right of it.
        CLocStem& group = m.Group(600, CRect(578, 200, 612, 400));
        AddMarksHead(group, CRect(578, 391, 600, 409), CRect(624, 396, 630, 402));
        group.headsBox = CRect(578, 391, 612, 409);
        SetMark(group, CLocStem::markUpBow, CRect(606, 170, 620, 186));
        SetMark(group, CLocStem::markStrongAccentBelow, CRect(606, 420, 620, 436));
        m.set.m_rest.AddEntry(0, CRect(620, 160, 640, 440), c.code);
        m.set.DropDotsAtRests();
        m.set.ResolveMarks();
        EXPECT_EQ(group.notes[0].dots, c.bDotStays ? 1 : 0);
        EXPECT_EQ((group.marks & 0x1) != 0, c.bUpBowStays);
        EXPECT_EQ((group.marks & 0x80) != 0, c.bStrongAccentStays);
    }
}

TEST(MarksBetweenSymbols, TheDotWalkStopsAtAGroupWellLeftOfTheRest)
{
    MarksSet m;
    // Three groups right to left, each with a dot reaching into the rest at
    // 706 .. 726: the first lies right of the rest, the second before it,
    // the third more than half a staff (40) before it, which ends the walk.
    const CRect dot(708, 396, 714, 402);
    std::vector<CLocStem*> groups;
    for (int right : {740, 680, 664}) {
        CLocStem& group = m.Group(right - 22, CRect(right - 22, 200, right, 400));
        AddMarksHead(group, CRect(right - 22, 391, right, 409), dot);
        groups.push_back(&group);
    }
    m.set.m_rest.AddEntry(0, CRect(706, 160, 726, 440), 6);
    m.set.DropDotsAtRests();
    EXPECT_EQ(groups[0]->notes[0].dots, 1);
    EXPECT_EQ(groups[1]->notes[0].dots, 0);
    EXPECT_EQ(groups[2]->notes[0].dots, 1);
}

TEST(MarksBetweenSymbols, AStrongAccentBelowTouchingADynamicOrPedalMarkGoesAnFpToo)
{
    MarksSet m;
    struct Case {
        const char* name;
        CLocMgr* pManager;
        CRect rect;
        bool bStays;
    };
    const CRect accent(580, 420, 596, 436);
    for (const Case& c : {Case{"fp", &m.set.m_fp, CRect(570, 436, 600, 460), false},
                          Case{"f", &m.set.m_f, CRect(596, 430, 620, 460), false},
                          Case{"Ped", &m.set.m_ped, CRect(560, 400, 580, 420), false},
                          Case{"fp a row apart", &m.set.m_fp, CRect(570, 437, 600, 460), true}}) {
        SCOPED_TRACE(c.name);
        CLocStem& group = m.data->stemCount == 0 ? m.Group(600, CRect(578, 200, 612, 410)) : m.data->stems[0];
        SetMark(group, CLocStem::markStrongAccentBelow, accent);
        c.pManager->AddEntry(0, c.rect, 0);
        m.set.ResolveMarks();
        EXPECT_EQ((group.marks & 0x80) != 0, c.bStays);
        c.pManager->RemoveAll();
    }
}

TEST(MarksBetweenSymbols, AFermataOrDownBowOnAGuitarGridGoes)
{
    MarksSet m;
    CLocStem& group = m.Group(600, CRect(578, 200, 612, 410));
    SetMark(group, CLocStem::markFermataAbove, CRect(585, 160, 605, 176));
    SetMark(group, CLocStem::markDownBow, CRect(620, 160, 634, 176));
    SetMark(group, CLocStem::markUpBow, CRect(650, 160, 664, 176));
    // The grid reaches a sixth of its height (12) above its box.
    m.set.AddGuitarGrid(0, CRect(560, 188, 640, 260));
    m.set.ResolveMarks();
    EXPECT_EQ(group.marks, 0x1);
}

TEST(MarksBetweenSymbols, ADownBowOnABeamGoesOneBesideItsEndStays)
{
    using test::BeamTestPage;
    using test::StaffPage;
    // Two up stems on a staff at 600 .. 680 joined by a beam at row 560.
    BeamTestPage page({600},
                      [](StaffPage& p) {
                          for (int x : {400, 540}) {
                              p.Stem(x, 560, 662);
                              p.Oval(x - 11, 660, 11, 8, true);
                          }
                          p.Beam(400, 560, 542, 560, 8);
                      },
                      20, 1200, 1000);
    page.AddGroup(0, CRect(540, 560, 542, 662));
    page.AddGroup(0, CRect(400, 560, 402, 662));
    page.Set().GetStaveData(0)->FindStemBeams(true);
    page.Set().m_beam.Sort();
    ASSERT_EQ(page.Set().m_beam.GetPageCount(), 1);
    const TBeamLine& line = page.Set().m_beam.GetPage(0).line;
    struct Case {
        const char* name;
        CRect mark;
        bool bStays;
    };
    for (const Case& c : {Case{"on the beam", CRect(460, 550, 472, 562), false},
                          Case{"beside the right end", CRect(line.x2 + 2, 550, line.x2 + 14, 562), true},
                          Case{"above the beam", CRect(460, 530, 472, 545), true}}) {
        SCOPED_TRACE(c.name);
        CLocStem& group = page.AddGroup(0, CRect(300, 600, 302, 662));
        SetMark(group, CLocStem::markDownBow, c.mark);
        page.Set().ResolveMarks();
        EXPECT_EQ((group.marks & 0x2) != 0, c.bStays);
        page.Set().GetStaveData(0)->RemoveStem(page.Set().GetStaveData(0)->stemCount - 1);
    }
}

TEST(MarksBetweenSymbols, AStaccatoOnAnAugmentationDotGoesToTheNearerHead)
{
    struct Case {
        const char* name;
        CRect dottedHead;   // the head whose dot the staccato box meets
        bool bStaccatoStays, bDotStays;
    };
    // The staccato (and the dot) at 622 .. 628 x 290 .. 296; the marked
    // group's head centre lies 25 rows below it.
    for (const Case& c : {Case{"the dot is its head's", CRect(600, 284, 618, 302), false, true},
                          Case{"the staccato is nearer its group", CRect(560, 230, 578, 248), true, false}}) {
        SCOPED_TRACE(c.name);
        MarksSet m;
        CLocStem& marked = m.Group(640, CRect(616, 310, 660, 420));
        AddMarksHead(marked, CRect(616, 311, 638, 329));
        SetMark(marked, CLocStem::markStaccatoAbove, CRect(622, 290, 628, 296));
        CLocStem& dotted = m.Group(c.dottedHead.right, CRect(c.dottedHead.left, 100, c.dottedHead.right + 2, 310));
        AddMarksHead(dotted, c.dottedHead, CRect(622, 290, 628, 296));
        m.set.ResolveStaccatoDots();
        EXPECT_EQ((marked.marks & 0xC00) != 0, c.bStaccatoStays);
        EXPECT_EQ(dotted.notes[0].dots, c.bDotStays ? 1 : 0);
    }
}

TEST(MarksBetweenSymbols, AnAccidentalRightBeforeItsHeadRejectsTheKeySignatureItLiesIn)
{
    struct Case {
        const char* name;
        CRect groupBox;
        bool bEntryStays;
    };
    // The entry spans 200 .. 260; the head's sharp lies in it, right before
    // the head.
    for (const Case& c : {Case{"the group spans the entry's right edge", CRect(240, 200, 300, 420), false},
                          Case{"the group lies left of it", CRect(150, 200, 255, 420), true},
                          Case{"the group starts at its right edge", CRect(260, 200, 300, 420), true}}) {
        SCOPED_TRACE(c.name);
        MarksSet m;
        CLocStem& group = m.Group(c.groupBox.right - 2, c.groupBox);
        CLocNote& note = AddMarksHead(group, CRect(262, 311, 284, 329));
        note.accidental = 128;
        note.accBox = CRect(246, 300, 258, 340);
        m.set.m_keySign.AddEntry(0, CRect(200, 290, 260, 360), 0);
        m.set.ResolveKeySignatureAccidentals();
        EXPECT_EQ(m.set.m_keySign.GetCount(), c.bEntryStays ? 1 : 0);
    }
}

} // namespace
} // namespace tv
