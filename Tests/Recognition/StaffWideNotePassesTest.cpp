// The staff-wide note passes on drawn staves (top line at row 300, spacing
// 20, filled heads 20 wide): the median stem width, loose heads at the
// staff positions and their clusters, object boxes on beams, grace notes
// in front of a group and the erasing of a group.

#include "BeamTestPage.h"
#include "Recognition/LocMgrGraceNotes.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageEraser.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

TEST(StaffWideNotePasses, TheStemWidthIsTheSortedMiddleOfTheStaffsStems)
{
    struct Case {
        std::vector<int> widths;
        int nExpected;
    };
    for (const Case& c : {Case{{2, 4, 3, 3}, 3}, Case{{5, 2, 2}, 2}, Case{{6}, 6}, Case{{}, 7}}) {
        SCOPED_TRACE(c.widths.size());
        BeamTestPage page({300}, {});
        page.Params(0).stemWidth = 7;
        int x = 900;
        for (int w : c.widths) {
            page.AddGroup(0, CRect(x, 200, x + w, 380));
            x -= 50;
        }
        page.Set().GetStaveData(0)->MeasureStemWidth();
        EXPECT_EQ(page.Params(0).stemWidth, c.nExpected);
    }
}

// The loose heads found on a page with the drawing.
std::vector<TBox> LooseHeadsOf(const std::function<void(StaffPage&)>& draw)
{
    BeamTestPage page({300}, draw);
    CLocStaveData& data = *page.Set().GetStaveData(0);
    data.FindLooseHeads();
    return data.objectBoxes;
}

TEST(StaffWideNotePasses, ColumnRunsUpToTenSpacingsAreTestedForLooseHeads)
{
    struct Case {
        int height;   // of a bar 22 wide centred on the space below the top line
        size_t nBoxes;
    };
    // A bar of a head's height is one head; a taller one a head at every
    // position it covers, while its columns are no longer than 10 spacings.
    for (const Case& c : {Case{18, 1}, Case{100, 5}, Case{200, 8}, Case{201, 0}}) {
        SCOPED_TRACE(c.height);
        const int top = 310 - c.height / 2;
        const std::vector<TBox> boxes =
            LooseHeadsOf([&](StaffPage& p) { p.Fill(CRect(500, top, 522, top + c.height)); });
        EXPECT_EQ(boxes.size(), c.nBoxes);
        for (const TBox& box : boxes)
            EXPECT_NEAR(box.x, 500, 2);
    }
}

TEST(StaffWideNotePasses, LooseHeadsComeSortedByXThenY)
{
    const std::vector<TBox> boxes = LooseHeadsOf([](StaffPage& p) {
        p.Oval(811, 350, 11, 8, true);
        p.Oval(511, 370, 11, 8, true);
        p.Oval(511, 290, 11, 8, true);
    });
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes[0].y, 281, 2);
    EXPECT_NEAR(boxes[1].y, 361, 2);
    EXPECT_NEAR(boxes[2].x, 800, 2);
}

// The heads found in a cluster box 40 high at x 502 of the width, over two
// heads a step apart, the upper one ending at 537.
std::vector<TBox> ClusterHeads(int width)
{
    BeamTestPage page({300}, [](StaffPage& p) {
        p.Oval(513, 330, 11, 8, true);
        p.Oval(526, 320, 11, 8, true);
    });
    std::vector<TBox> results;
    page.Set().GetStaveData(0)->LocateHeadsInCluster(TBox{502, 300, width, 40}, results);
    return results;
}

TEST(StaffWideNotePasses, AClusterWiderThanOneAndThreeQuarterSpacingsIsAlsoReadFromItsRightEdge)
{
    // At 1.75 spacings (35) only the stem at the left edge is tried, which
    // finds nothing here; one pixel wider, the stem at the right edge finds
    // the right head.
    EXPECT_TRUE(ClusterHeads(35).empty());
    const std::vector<TBox> wider = ClusterHeads(36);
    ASSERT_EQ(wider.size(), 1u);
    EXPECT_NEAR(wider[0].x, 515, 2);
    EXPECT_NEAR(wider[0].y, 311, 2);
}

TEST(StaffWideNotePasses, ObjectBoxesThatABeamCrossesOrCoversGo)
{
    struct Case {
        const char* name;
        TBox box;
        int beamRight;   // the beam runs from x 400 along row 560, 8 thick
        bool bStays;
    };
    for (const Case& c : {Case{"crossed by the upper edge", TBox{450, 550, 20, 18}, 460, false},
                          Case{"crossed by the lower edge", TBox{450, 562, 20, 18}, 460, false},
                          Case{"inside the band", TBox{450, 561, 20, 5}, 460, false},
                          Case{"below the band", TBox{450, 570, 20, 18}, 460, true},
                          Case{"beyond the beam's end", TBox{462, 550, 20, 18}, 460, true},
                          Case{"under two spacings of beam", TBox{420, 550, 20, 18}, 438, true},
                          Case{"on exactly two spacings", TBox{420, 550, 20, 18}, 439, false}}) {
        SCOPED_TRACE(c.name);
        BeamTestPage page({600}, {});
        CLocStem& stem = page.AddGroup(0, CRect(400, 560, 402, 662));
        TBeamLine& beam = stem.beams[CLocStem::endUpper];
        beam.valid = 1;
        beam.x1 = 400;
        beam.y1 = 560;
        beam.x2 = c.beamRight;
        beam.y2 = 560;
        beam.thickness = 8;
        CLocStaveData& data = *page.Set().GetStaveData(0);
        data.objectBoxes = {TBox{900, 600, 20, 18}, c.box};
        data.DropObjectBoxesOnBeams();
        EXPECT_EQ(data.objectBoxes.size(), c.bStays ? 2u : 1u);
    }
}

// A quarter at x 600 (head at row 330, left of its stem) with, when
// drawn, an acciaccatura before it: a small head at the row (320 unless
// given), a stem at x 562 from 48 rows above it down to it (or, pointing
// down, from it 48 rows down, the head right of it) and a slash across the
// stem.
class GraceNotePage {
public:
    explicit GraceNotePage(bool bGrace, int nHeadRow = 320, bool bStemDown = false)
        : page({300}, [=](StaffPage& p) {
              p.Stem(600, 240, 332);
              p.Oval(589, 330, 11, 8, true);
              if (bGrace) {
                  p.Stem(562, bStemDown ? nHeadRow : nHeadRow - 48, bStemDown ? nHeadRow + 48 : nHeadRow, 3);
                  p.Oval(bStemDown ? 569 : 555, nHeadRow, 8, 6, true);
                  p.Beam(550, 300, 572, 286, 3);
              }
          })
    {
        group = &page.AddGroup(0, CRect(600, 240, 602, 332));
        group->box = CRect(578, 240, 602, 339);
        page.Set().SetGraceClassifier([this](const CRect& box) {
            asked.push_back(box);
            return answer;
        });
    }
    int Find() { return group->FindGraceNote(page.Set().m_graceNotes, page.Params(0)); }

    BeamTestPage page;
    CLocStem* group;
    char answer = '1';
    std::vector<CRect> asked;
};

TEST(StaffWideNotePasses, AGraceNoteNeedsAShortStemAndTheClassifiersWord)
{
    struct Case {
        const char* name;
        bool bGrace;
        char answer;
        int nFound;
        size_t nAsked;
    };
    for (const Case& c : {Case{"a slashed grace note", true, '1', 1, 1}, Case{"a plain one", true, '2', 1, 1},
                          Case{"no class scores", true, ' ', 1, 1}, Case{"other ink", true, '0', 0, 1},
                          Case{"nothing before the group", false, '1', 0, 0}}) {
        SCOPED_TRACE(c.name);
        GraceNotePage grace(c.bGrace);
        grace.answer = c.answer;
        EXPECT_EQ(grace.Find(), c.nFound);
        EXPECT_EQ(grace.asked.size(), c.nAsked);
        CLocMgrGraceNotes& manager = grace.page.Set().m_graceNotes;
        ASSERT_EQ(manager.GetCount(), c.nFound);
        if (c.nFound == 0)
            continue;
        // The box closes round the stem and the head.
        const CRect& box = manager.GetAt(0).m_rc;
        EXPECT_EQ(box, grace.asked[0]);
        EXPECT_LE(box.left, 556);
        EXPECT_GE(box.right, 565);
        EXPECT_NEAR(box.top, 272, 1);
        EXPECT_NEAR(box.bottom, 324, 1);
        const auto& record = static_cast<const CLocMgrGraceNotes::TGraceNotesData&>(manager.GetAt(0));
        ASSERT_EQ(record.m_notes.size(), 1u);
        EXPECT_EQ(record.m_notes[0].noteCount, 1);
        EXPECT_EQ(record.m_notes[0].notes[0].accidental, 255);
        // The small head's, on the second line.
        EXPECT_EQ(record.m_notes[0].notes[0].pitch, 134);
        // The same grace note again is no second record.
        EXPECT_EQ(grace.Find(), 0);
        EXPECT_EQ(manager.GetCount(), 1);
    }
}

TEST(StaffWideNotePasses, AGraceNoteTakesThePitchOfItsSmallHead)
{
    struct Case {
        int nHeadRow;
        bool bStemDown;
        int nPitch;
    };
    // On the second line, in the space below it (touching no line) and on
    // the middle line; and at the upper end of a stem pointing down.
    for (const Case& c : {Case{320, false, 134}, Case{330, false, 133}, Case{340, false, 132}, Case{320, true, 134}}) {
        SCOPED_TRACE(c.nHeadRow);
        SCOPED_TRACE(c.bStemDown);
        GraceNotePage grace(true, c.nHeadRow, c.bStemDown);
        ASSERT_EQ(grace.Find(), 1);
        const auto& record =
            static_cast<const CLocMgrGraceNotes::TGraceNotesData&>(grace.page.Set().m_graceNotes.GetAt(0));
        ASSERT_EQ(record.m_notes.size(), 1u);
        EXPECT_EQ(record.m_notes[0].notes[0].pitch, c.nPitch);
    }
}

// An all-black page with a staff record at 300 and a group on it: a stem
// at 600 (240 .. 332) with a flag, a head left of it at 321 .. 339 and the
// head's sharp.
class PaintedGroupPage {
public:
    PaintedGroupPage()
        : page({300}, [](StaffPage& p) { p.Fill(CRect(0, 0, p.Width(), p.Height())); })
    {
        page.Set().m_eraser.Setup(&page.run->info, *page.run->table, 3);
        group = &page.AddGroup(0, CRect(600, 240, 602, 332));
        group->flagCount = 1;
        group->flagsBox = CRect(602, 240, 614, 270);
        CLocNote& note = group->notes[group->noteCount++];
        note.Reset();
        note.used = note.valid = 1;
        note.headBox = CRect(578, 321, 600, 339);
        note.accidental = 128;
        note.accBox = CRect(560, 315, 572, 345);
    }
    bool IsInk(int x, int y)
    {
        const BYTE* pRow = page.run->PageBits() + size_t(page.page.Height() - 1 - y) * PageRowBytes(page.page.Width());
        return (pRow[x >> 3] & (0x80 >> (x & 7))) == 0;
    }

    BeamTestPage page;
    CLocStem* group;
};

TEST(StaffWideNotePasses, PaintingAGroupErasesItsGrownBoxesAndSnapsItsHeadsToTheLines)
{
    PaintedGroupPage painted;
    painted.group->PaintIntoMask(painted.page.Set().m_eraser, false, painted.page.Params(0));
    struct Case {
        const char* name;
        int x, y;
        bool bInk;
    };
    // The stem grows by 2 columns and 5 rows (a quarter spacing); the head
    // grows by 4 rows, and its edges then stop on the lines at 320 and 340.
    for (const Case& c : {Case{"stem, left column", 598, 236, false}, Case{"left of the stem", 597, 236, true},
                          Case{"stem, right column", 603, 336, false}, Case{"right of the stem", 604, 336, true},
                          Case{"above the stem", 600, 234, true}, Case{"flag", 612, 260, false},
                          Case{"head's top line", 585, 320, false}, Case{"above the head's line", 585, 319, true},
                          Case{"head's last row", 585, 339, false}, Case{"the line below", 585, 340, true},
                          Case{"sharp", 565, 330, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(painted.IsInk(c.x, c.y), c.bInk);
    }
}

TEST(StaffWideNotePasses, PaintingOnlyAccidentalsErasesThoseWithAValue)
{
    for (int nValue : {0, 1}) {
        SCOPED_TRACE(nValue);
        PaintedGroupPage painted;
        painted.group->notes[0].accValue = nValue;
        painted.group->PaintIntoMask(painted.page.Set().m_eraser, true, painted.page.Params(0));
        EXPECT_EQ(painted.IsInk(565, 330), nValue == 0);
        EXPECT_TRUE(painted.IsInk(600, 300));
        EXPECT_TRUE(painted.IsInk(585, 330));
    }
}

} // namespace
} // namespace tv
