// The stem clean-up passes on drawn pages of level staves (spacing 20,
// height 80, the first staff from row 300 to 380): stems without heads,
// stems of one staff that claim the same ink, and the stems the group check
// rejects.

#include "BeamTestPage.h"
#include "Recognition/LocStaveData.h"
#include "WavyLineDrawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// A head 22 x 18 beside the group's stem, centred on row y, with its
// accidental's box when given.
CLocNote& AddCleanUpHead(CLocStem& stem, int y, bool bLeft, bool bFilled = true, const CRect& acc = CRect())
{
    CLocNote& note = stem.notes[stem.noteCount++];
    note.Reset();
    note.used = note.valid = 1;
    note.pitch = 136 - (y - 300) / 10;
    note.left = bLeft ? 1 : 0;
    note.filledHead = bFilled ? 1 : 0;
    note.headBox = bLeft ? CRect(stem.stemRect.left - 22, y - 9, stem.stemRect.left, y + 9)
                         : CRect(stem.stemRect.right, y - 9, stem.stemRect.right + 22, y + 9);
    if (!acc.IsRectEmpty()) {
        note.accidental = 128;
        note.accBox = acc;
    }
    stem.SortNotes();
    stem.UpdateBox(true);
    return note;
}

CLocStem& AddCleanUpGroup(test::BeamTestPage& page, int nStaff, int x, int top, int bottom)
{
    return page.AddGroup(nStaff, CRect(x, top, x + 2, bottom));
}

// The left edges of the staff's stems, right to left.
std::vector<int> StemLefts(test::BeamTestPage& page, int nStaff)
{
    std::vector<int> lefts;
    const CLocStaveData& data = *page.Set().GetStaveData(nStaff);
    for (int i = 0; i < data.stemCount; ++i)
        lefts.push_back(data.stems[i].stemRect.left);
    return lefts;
}

// A quarter of each staff with a sharp before its head (columns 655 to
// 667 on the first staff), and a stroke without heads.
TEST(StemCleanUp, AStemWithoutHeadsGoesAndMayBecomeABarlineCandidate)
{
    struct Case {
        const char* name;
        int x, top, bottom;
        bool bZigzag;
        bool bCandidate;
    };
    const std::vector<Case> cases = {
        {"a stroke alone between two measures", 400, 300, 382, false, true},
        {"a stroke through the sharp", 660, 300, 382, false, false},
        {"a stroke ending at the sharp's right edge", 668, 300, 382, false, true},
        {"a stroke through a head of the staff below", 885, 340, 560, false, false},
        // Strokes 9 wide swinging 4 either side of column 396 always ink
        // columns 400 and 401: the stroke found there is an arpeggio's.
        {"the spine of a zigzag through the staff", 400, 300, 382, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BeamTestPage page({300, 500}, [&](test::StaffPage& drawn) {
            if (c.bZigzag)
                test::DrawZigzag(drawn, c.x - 4, c.top, c.bottom, 4, 20, 9);
        });
        AddCleanUpHead(AddCleanUpGroup(page, 0, 700, 290, 380), 370, true, true, CRect(655, 350, 668, 390));
        AddCleanUpHead(AddCleanUpGroup(page, 1, 900, 490, 570), 560, true);
        AddCleanUpGroup(page, 0, c.x, c.top, c.bottom);
        page.Set().RemoveStemsWithoutHeads();
        EXPECT_EQ(StemLefts(page, 0), std::vector<int>{700});
        EXPECT_EQ(StemLefts(page, 1), std::vector<int>{900});
        const std::vector<TBox> expected =
            c.bCandidate ? std::vector<TBox>{TBox{c.x, c.top, 2, c.bottom - c.top}} : std::vector<TBox>{};
        EXPECT_EQ(page.Set().m_barline.m_candidates, expected);
    }
}

// Stem R (x 700, its head at row 390 with a sharp in columns 655 to 667)
// and a stem further left whose own sharp lies in the same columns.
TEST(StemCleanUp, OfTwoGroupsClaimingOneAccidentalTheRightOneLosesIt)
{
    for (bool bMerge : {false, true}) {
        SCOPED_TRACE(bMerge ? "merging" : "resolving");
        test::BeamTestPage page({300}, {});
        CLocStem& R = AddCleanUpGroup(page, 0, 700, 300, 400);
        AddCleanUpHead(R, 390, true, true, CRect(655, 370, 668, 410));
        CLocStem& S = AddCleanUpGroup(page, 0, 640, 250, 350);
        AddCleanUpHead(S, 340, true, true, CRect(655, 370, 668, 410));
        if (bMerge)
            page.Set().MergeOverlappingStems();
        else
            page.Set().ResolveOverlappingStems();
        ASSERT_EQ(StemLefts(page, 0), (std::vector<int>{700, 640}));
        EXPECT_EQ(page.Set().GetStem(0, 0)->notes[0].accidental, -1);
        EXPECT_EQ(page.Set().GetStem(0, 1)->notes[0].accidental, 128);
    }
}

TEST(StemCleanUp, AStemMoreThanAStaffHeightLeftEndsThePairScan)
{
    // R's box starts at column 655: a stem ending before 655 - 80 = 575
    // stops the scan before the group behind it that claims R's sharp.
    struct Case {
        const char* name;
        int between;
        int accidental;
    };
    for (const Case& c : {Case{"the stem between within reach", 573, -1}, Case{"the stem between beyond reach", 572, 128}}) {
        SCOPED_TRACE(c.name);
        for (bool bMerge : {false, true}) {
            test::BeamTestPage page({300}, {});
            CLocStem& R = AddCleanUpGroup(page, 0, 700, 300, 400);
            AddCleanUpHead(R, 390, true, true, CRect(655, 370, 668, 410));
            AddCleanUpGroup(page, 0, c.between, 300, 380);
            CLocStem& far = AddCleanUpGroup(page, 0, 520, 300, 400);
            AddCleanUpHead(far, 390, true, true, CRect(655, 370, 668, 410));
            if (bMerge)
                page.Set().MergeOverlappingStems();
            else
                page.Set().ResolveOverlappingStems();
            EXPECT_EQ(page.Set().GetStem(0, 0)->notes[0].accidental, c.accidental);
        }
    }
}

TEST(StemCleanUp, AConflictBetweenTwoGroupsRemovesTheOneItNames)
{
    struct Case {
        const char* name;
        bool bFlags;
        std::vector<int> kept;
    };
    for (const Case& c : {Case{"the left stem cut short by the right group's sharp goes", false, {700}},
                          Case{"the group whose hollow head lies under the other's flag goes", true, {640}}}) {
        SCOPED_TRACE(c.name);
        test::BeamTestPage page({300}, {});
        if (!c.bFlags) {
            // The sharp crosses the left stem 40 rows below its top.
            AddCleanUpHead(AddCleanUpGroup(page, 0, 700, 300, 400), 390, true, true, CRect(630, 370, 650, 410));
            AddCleanUpHead(AddCleanUpGroup(page, 0, 640, 330, 410), 400, true);
        } else {
            AddCleanUpHead(AddCleanUpGroup(page, 0, 660, 330, 420), 350, true, false);
            CLocStem& flagged = AddCleanUpGroup(page, 0, 640, 330, 420);
            AddCleanUpHead(flagged, 410, true);
            flagged.flagCount = 1;
            flagged.flagsBox = CRect(642, 330, 680, 380);
            flagged.UpdateBox(false);
        }
        page.Set().ResolveOverlappingStems();
        EXPECT_EQ(StemLefts(page, 0), c.kept);
    }
}

TEST(StemCleanUp, TheGroupsTheGroupCheckRejectsGo)
{
    test::BeamTestPage page({300}, [](test::StaffPage& p) {
        p.Stem(800, 320, 350);
        p.Stem(600, 260, 351);
        p.Stem(400, 300, 380);
    });
    // A second on a stem of 30 rows, a quarter, a stem without heads.
    CLocStem& shortStem = AddCleanUpGroup(page, 0, 800, 320, 350);
    AddCleanUpHead(shortStem, 340, true);
    AddCleanUpHead(shortStem, 330, false);
    AddCleanUpHead(AddCleanUpGroup(page, 0, 600, 260, 351), 340, true);
    AddCleanUpGroup(page, 0, 400, 300, 380);
    page.Set().RemoveRejectedStems();
    EXPECT_EQ(StemLefts(page, 0), std::vector<int>{600});
}

} // namespace
} // namespace tv
