// The marks around a note group on drawn pages: each finder's shape above
// and below the group, the search order of the group's mark search (the
// fermata that suppresses the staccato, the staccato dot below that ends
// its search), the shapes that are no mark (a filled wedge, an arch
// without its dot), and the mordent with and without its stroke.

#include "HandNoteGroup.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/MordentFinder.h"
#include "Recognition/NoteGroupMarks.h"
#include "Recognition/RecogList.h"
#include "Recognition/WedgeFermataFinder.h"
#include "../Score/ScorePageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::HandNoteGroup;
using test::StaffPage;

// The group of these tests: a stem-up quarter above the staff (top line
// at row 300, spacing 20, column ink 10, filled heads 20 wide), its stem
// at x 600 from row 200, its head left of it at pitch 140 (rows 251 ..
// 269): the group box is (578, 200, 602, 269), its centre column 590.
constexpr int MARK_CENTRE_X = 590;

struct MarkGroupPage {
    explicit MarkGroupPage(const std::function<void(StaffPage&)>& draw) : group(200, 260, draw)
    {
        group.Add(140, true);
        group.stem->direction = 0;
    }
    int FindMarks()
    {
        group.stem->FindMarks(group.Params());
        return group.stem->marks;
    }
    TMarkSearch Search() const
    {
        TMarkSearch search;
        SetShortRect(search.group, 578, 200, 602, 269);
        search.T = 10;
        search.N = 20;
        search.yTop = 300;
        search.yBottom = 380;
        return search;
    }

    HandNoteGroup group;
};

int MarkBit(int nBit)
{
    return 1 << nBit;
}

// A straight wedge 3 pixels thick from its tip at (x, y), its arms
// reaching halfWidth to each side over height rows, downwards or (bUp)
// upwards; filled between the arms when asked.
void DrawMarkWedge(StaffPage& page, int x, int y, int halfWidth, int height, bool bUp, bool bFilled)
{
    for (int r = 0; r <= height; ++r) {
        const int dx = r * halfWidth / height;
        const int row = bUp ? y - r : y + r;
        if (bFilled) {
            page.Line(x - dx - 1, x + dx + 2, row);
        } else {
            page.Line(x - dx - 1, x - dx + 2, row);
            page.Line(x + dx - 1, x + dx + 2, row);
        }
    }
}

// Half a ring of outer radius R, 3 pixels thick, around (cx, cy): the
// upper half (an arch opening downwards) or the lower one; the fermata's
// dot inside it when asked.
void DrawMarkArch(StaffPage& page, int cx, int cy, int R, bool bUpperHalf, bool bDot)
{
    for (int y = cy - R; y <= cy + R; ++y)
        for (int x = cx - R; x <= cx + R; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d <= R + 0.5 && d > R - 2.5 && (bUpperHalf ? y <= cy : y >= cy))
                page.Ink(x, y);
        }
    if (bDot)
        page.RoundDot(cx - 3, bUpperHalf ? cy - 7 : cy + 1, 7);
}

// An accent ">" from x0 to its tip at (x1, y), its open end spread rows
// above and below y; strokes 3 rows thick.
void DrawMarkAccent(StaffPage& page, int x0, int x1, int y, int spread)
{
    for (int x = x0; x <= x1; ++x) {
        const int d = spread * (x1 - x) / (x1 - x0);
        page.Line(x, x + 1, y - d - 1, 3);
        page.Line(x, x + 1, y + d - 1, 3);
    }
}

// A zigzag from column x0 whose upper outline is a triangle wave of period
// p and height A over row y, its lower outline the same wave k columns
// further on, t rows lower; it starts at a dip of the upper outline and
// ends at the last peak of the lower one. With bStroke a vertical stroke 2
// wide crosses its middle, reaching 4 rows past it on both sides.
void DrawMarkZigzag(StaffPage& page, int x0, int y, int p, int A, int t, int k, bool bStroke)
{
    const auto wave = [&](int u) {
        const int m = u % p;
        return (m <= p / 2 ? m : p - m) * A / (p / 2);
    };
    const int width = 5 * p / 2 - k + 1;
    for (int c = 0; c < width; ++c)
        page.Line(x0 + c, x0 + c + 1, y - wave(c), t - wave(c + k) + wave(c));
    if (bStroke)
        page.Stem(x0 + width / 2 - 1, y - A - 4, y + t + 4);
}

TEST(NoteGroupMarks, EachShapeGivesItsMarkOnItsSide)
{
    struct Case {
        const char* name;
        std::function<void(StaffPage&)> draw;
        int marks;
        int mask = -1;   // the bits the case looks at
    };
    const int x = MARK_CENTRE_X;
    const std::vector<Case> cases = {
        {"nothing", [](StaffPage&) {}, 0},
        {"fermata above", [x](StaffPage& p) { DrawMarkArch(p, x, 180, 15, true, true); },
         MarkBit(CLocStem::markFermataAbove)},
        {"fermata below the staff", [x](StaffPage& p) { DrawMarkArch(p, x, 392, 15, false, true); },
         MarkBit(CLocStem::markFermataBelow)},
        {"accent above", [x](StaffPage& p) { DrawMarkAccent(p, x - 11, x + 11, 170, 9); },
         MarkBit(CLocStem::markAccentAbove)},
        {"accent below", [x](StaffPage& p) { DrawMarkAccent(p, x - 11, x + 11, 284, 9); },
         MarkBit(CLocStem::markAccentBelow)},
        {"strong accent above", [x](StaffPage& p) { DrawMarkWedge(p, x, 170, 10, 16, false, false); },
         MarkBit(CLocStem::markStrongAccentAbove)},
        {"strong accent below", [x](StaffPage& p) { DrawMarkWedge(p, x, 292, 10, 16, true, false); },
         MarkBit(CLocStem::markStrongAccentBelow)},
        {"tenuto above", [](StaffPage& p) { p.Line(580, 600, 185, 3); }, MarkBit(CLocStem::markTenutoAbove)},
        {"tenuto below", [](StaffPage& p) { p.Line(580, 600, 278, 3); }, MarkBit(CLocStem::markTenutoBelow)},
        {"staccato above", [](StaffPage& p) { p.RoundDot(587, 190, 6); }, MarkBit(CLocStem::markStaccatoAbove)},
        {"staccato below", [](StaffPage& p) { p.RoundDot(587, 273, 6); }, MarkBit(CLocStem::markStaccatoBelow)},
        {"a dot below ends the staccato search",
         [](StaffPage& p) {
             p.RoundDot(587, 190, 6);
             p.RoundDot(587, 273, 6);
         },
         MarkBit(CLocStem::markStaccatoBelow)},
        {"a fermata suppresses the staccato",
         [x](StaffPage& p) {
             DrawMarkArch(p, x, 180, 15, true, true);
             p.RoundDot(587, 273, 6);
         },
         MarkBit(CLocStem::markFermataAbove)},
        {"a filled triangle is no strong accent", [x](StaffPage& p) { DrawMarkWedge(p, x, 170, 10, 16, false, true); },
         0},
        {"an arch without its dot is no fermata", [x](StaffPage& p) { DrawMarkArch(p, x, 180, 15, true, false); }, 0},
        {"zigzag above", [](StaffPage& p) { DrawMarkZigzag(p, 571, 185, 16, 8, 5, 3, false); },
         MarkBit(CLocStem::markInvertedMordentAbove)},
        {"zigzag with a stroke above", [](StaffPage& p) { DrawMarkZigzag(p, 571, 185, 16, 8, 5, 3, true); },
         MarkBit(CLocStem::markMordentAbove)},
        // Its peaks are wedges of their own.
        {"zigzag wider than 2.5 spacings", [](StaffPage& p) { DrawMarkZigzag(p, 561, 185, 22, 8, 5, 3, false); }, 0,
         MarkBit(CLocStem::markInvertedMordentAbove) | MarkBit(CLocStem::markMordentAbove)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkGroupPage page(c.draw);
        EXPECT_EQ(page.FindMarks() & c.mask, c.marks);
    }
}

TEST(NoteGroupMarks, TheGroupCheckSearchesTheMarksAndDropsATenutoAtTheSidePeaks)
{
    for (bool bPeaks : {false, true}) {
        SCOPED_TRACE(bPeaks ? "side peaks at the dash" : "no side peaks");
        MarkGroupPage page([](StaffPage& p) { p.Line(580, 600, 185, 3); });
        CLocStem& stem = *page.group.stem;
        stem.marks = MarkBit(CLocStem::markStaccatoBelow);
        if (bPeaks) {
            stem.sidePeaks = 1;
            stem.sidePeaksBox = CRect(574, 190, 606, 192);
        }
        ASSERT_EQ(stem.CheckGroup(page.group.Params()), 0);
        EXPECT_EQ(stem.marks, bPeaks ? 0 : MarkBit(CLocStem::markTenutoAbove));
    }
}

TEST(NoteGroupMarks, BowingsAreSearchedOnlyWithTheirSetting)
{
    struct Case {
        const char* name;
        std::function<void(StaffPage&)> draw;
        bool bSetting;
        int marks;
    };
    const auto downBow = [](StaffPage& p) {
        p.Line(580, 601, 160, 4);
        p.Fill(CRect(580, 160, 583, 176));
        p.Fill(CRect(598, 160, 601, 176));
    };
    const auto upBow = [](StaffPage& p) { DrawMarkWedge(p, MARK_CENTRE_X, 190, 10, 16, true, false); };
    for (const Case& c : {Case{"down-bow", downBow, true, MarkBit(CLocStem::markDownBow)},
                          Case{"up-bow", upBow, true, MarkBit(CLocStem::markUpBow)},
                          Case{"down-bow without the setting", downBow, false, 0},
                          Case{"up-bow without the setting", upBow, false, 0}}) {
        SCOPED_TRACE(c.name);
        page_test::SettingsScope settings;
        settings.SetInternalBool(SETTING_RECOGNIZE_BOWINGS, c.bSetting);
        MarkGroupPage page(c.draw);
        const int bowings = MarkBit(CLocStem::markUpBow) | MarkBit(CLocStem::markDownBow);
        EXPECT_EQ(page.FindMarks() & bowings, c.marks);
    }
}

TEST(NoteGroupMarks, AWedgeReportsItsStrokesThicknessOrMinusOneWhenFilled)
{
    struct Case {
        const char* name;
        bool bFilled;
        int halfWidthLeft;   // the left arm's reach, the right one's is 10
        int found, thickness;
    };
    for (const Case& c : {Case{"open", false, 10, 1, 3}, Case{"filled", true, 10, 1, -1}}) {
        SCOPED_TRACE(c.name);
        MarkGroupPage page([&](StaffPage& p) { DrawMarkWedge(p, MARK_CENTRE_X, 170, 10, 16, false, c.bFilled); });
        TShortRect window;
        SetShortRect(window, 578, 140, 602, 200);
        TShortRect box{};
        int t1 = 0;
        int t2 = 0;
        ASSERT_EQ(FindWedgeShape(page.group.page.Set(), window, 10, 20, page.group.Params(), false, box, t1, t2),
                  c.found);
        EXPECT_EQ(t1, c.thickness);
        EXPECT_EQ(t2, c.thickness);
        EXPECT_EQ(box.top, 170);
        EXPECT_LE(box.left, MARK_CENTRE_X - 10);
        EXPECT_GE(box.right, MARK_CENTRE_X + 10);
    }
}

TEST(NoteGroupMarks, AWedgeWithOneArmCutShortIsNoWedge)
{
    MarkGroupPage page([](StaffPage& p) {
        DrawMarkWedge(p, MARK_CENTRE_X, 170, 10, 16, false, false);
        // The right arm ends after 8 of its 17 rows.
        for (int y = 179; y < 190; ++y)
            for (int x = MARK_CENTRE_X + 3; x < MARK_CENTRE_X + 14; ++x)
                p.Clear(x, y);
    });
    EXPECT_EQ(page.FindMarks() & MarkBit(CLocStem::markStrongAccentAbove), 0);
}

// A stem-down quarter inside the staff: its head right of the stem at
// pitch 134 (rows 311 .. 329, on the second line), the stem at x 600 down
// to row 380; the group box is (600, 311, 624, 380), its centre column 612.
TEST(NoteGroupMarks, AZigzagOnAStaffLineEndsAtTheLine)
{
    for (bool bStroke : {false, true}) {
        SCOPED_TRACE(bStroke ? "with a stroke" : "without a stroke");
        // The zigzag's first column reaches down onto the top line.
        HandNoteGroup group(320, 380, [&](StaffPage& p) { DrawMarkZigzag(p, 593, 298, 16, 8, 5, 3, bStroke); });
        group.Add(134, false);
        group.stem->direction = 1;
        group.stem->FindMarks(group.Params());
        const int nBit = bStroke ? CLocStem::markMordentAbove : CLocStem::markInvertedMordentAbove;
        EXPECT_EQ(group.stem->marks, MarkBit(nBit));
        const CRect& box = group.stem->markBoxes[nBit];
        EXPECT_EQ(box.left, 593);
        EXPECT_EQ(box.right, 593 + 38);
    }
}

// The outline of the test zigzag over 38 columns from x 100 (period 16,
// height 8, 5 rows thick), its lower outline shifted by k columns.
CMordentTracer& SetZigzagOutline(CMordentTracer& tracer, int k, int nColumns = 38)
{
    const auto wave = [](int u) {
        const int m = ((u % 16) + 16) % 16;
        return m <= 8 ? m : 16 - m;
    };
    tracer.columns.clear();
    for (int c = 0; c < nColumns; ++c)
        tracer.columns.push_back({static_cast<int16_t>(200 - wave(c)), static_cast<int16_t>(205 - wave(c + k))});
    tracer.box.SetRect(100, 192, 100 + nColumns, 205);
    return tracer;
}

TEST(NoteGroupMarks, AZigzagScoresByItsExtremaAndTheirOrder)
{
    MarkGroupPage page([](StaffPage&) {});
    CMordentTracer tracer(*page.group.page.Set().GetRunImage(), page.group.Params());
    struct Case {
        const char* name;
        int k, nColumns;
        double score;
    };
    // In order, each list has three entries and every step of the order
    // chain adds. Shifted the wrong way, the lower outline has four highs
    // (0.5 for their count) and the chain adds 0.05, 0.1, 0.1, 0.1, 0.1,
    // 0.1 and 0.05 = 0.6. With two periods each list has two entries (0.5)
    // and the chain stops after 0.55.
    for (const Case& c : {Case{"three of each in order", 3, 38, 1.0},
                          Case{"lower outline trailing", -3, 38, 0.5 * 0.6 + 0.5 * 0.875},
                          Case{"two periods", 3, 22, 0.5 * 0.55 + 0.5 * 0.5}}) {
        SCOPED_TRACE(c.name);
        SetZigzagOutline(tracer, c.k, c.nColumns);
        EXPECT_NEAR(tracer.ScoreZigzag(), c.score, 1e-9);
    }
}

TEST(NoteGroupMarks, AVerticalStrokeInTheMiddleIsErasedFromTheOutline)
{
    MarkGroupPage page([](StaffPage&) {});
    CMordentTracer tracer(*page.group.page.Set().GetRunImage(), page.group.Params());
    SetZigzagOutline(tracer, 3);
    const auto clean = tracer.columns;
    tracer.box.top = 188;
    tracer.box.bottom = 209;
    for (int c : {18, 19})
        tracer.columns[c] = {188, 209};
    ASSERT_TRUE(tracer.RemoveVerticalStroke());
    for (int c : {18, 19}) {
        EXPECT_EQ(tracer.columns[c].first, (clean[17].first + clean[20].first) / 2);
        EXPECT_EQ(tracer.columns[c].second, (clean[17].second + clean[20].second) / 2);
    }
    // A stroke near the zigzag's end is not the mordent's.
    SetZigzagOutline(tracer, 3);
    tracer.box.top = 188;
    tracer.box.bottom = 209;
    tracer.columns[30] = {188, 209};
    EXPECT_FALSE(tracer.RemoveVerticalStroke());
}

} // namespace
} // namespace tv
