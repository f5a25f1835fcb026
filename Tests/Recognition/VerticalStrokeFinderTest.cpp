#include "Recognition/VerticalStrokeFinder.h"

#include "DrawnPage.h"
#include "Recognition/MeasureAreas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::StaffPage;

// A staff of spacing 20 (lines at rows 150 to 230, column ink 10: strokes
// narrower than 6) with a second staff below it at row 330; strokes are
// drawn in the area above the first staff.
struct StrokeFinderPage {
    StrokeFinderPage() : page(400, 450)
    {
        page.StraightStaff(staff, 20, 380, 150);
        page.StraightStaff(below, 20, 380, 330);
        SetShortRect(areas.m_above, 20, 0, 380, 140);
        SetShortRect(areas.m_band, 20, 140, 380, 240);
        SetShortRect(areas.m_below, 20, 240, 380, 320);
    }

    // The strokes finder A keeps for the first staff.
    std::vector<TShortRect> Run(int nWidth = -1)
    {
        run = std::make_unique<DrawnPageRun>(page);
        if (prepare)
            prepare(run->Set());
        CVerticalStrokeFinder& finder = run->Set().m_strokeFinders[0];
        finder.SelectStaff(1);
        finder.SelectStaff(0);
        finder.gridManager = &run->Set().m_guitar;
        finder.clefManager = &run->Set().m_clef;
        std::vector<int16_t> a(400);
        std::vector<int16_t> b(400);
        finder.Run(nullptr, &staff, &below, a.data(), b.data(), areas, nWidth);
        finder.Compact();
        return {finder.strokes, finder.strokes + finder.count};
    }

    StaffPage page;
    TStaffRecord staff{};
    TStaffRecord below{};
    TMeasureAreas areas{};
    std::function<void(CLocMgrSet&)> prepare;
    std::unique_ptr<DrawnPageRun> run;
};

std::vector<TShortRect> StrokeList(std::initializer_list<TShortRect> strokes)
{
    return strokes;
}

// Gaps up to int(0.3 s) are bridged; a stroke must be taller than one line
// spacing and narrower than the width limit; too little ink yields nothing.
TEST(VerticalStrokeFinder, StrokesBridgeShortGapsAndMustBeTallAndNarrow)
{
    struct Case {
        const char* what;
        std::function<void(StaffPage&)> draw;
        std::vector<TShortRect> strokes;
    };
    const std::vector<Case> cases = {
        {"a gap of 6 rows is bridged",
         [](StaffPage& p) {
             p.Stem(100, 20, 50);
             p.Stem(100, 56, 90);
         },
         StrokeList({{100, 20, 102, 90}})},
        {"a gap of 7 rows splits",
         [](StaffPage& p) {
             p.Stem(100, 20, 50);
             p.Stem(100, 57, 90);
         },
         StrokeList({{100, 57, 102, 90}, {100, 20, 102, 50}})},
        {"one line spacing tall is too short", [](StaffPage& p) { p.Stem(100, 40, 60); }, StrokeList({})},
        {"one row more is kept", [](StaffPage& p) { p.Stem(100, 40, 61); }, StrokeList({{100, 40, 102, 61}})},
        {"as wide as the limit", [](StaffPage& p) { p.Stem(100, 20, 90, 6); }, StrokeList({})},
        {"one narrower", [](StaffPage& p) { p.Stem(100, 20, 90, 5); }, StrokeList({{100, 20, 105, 90}})},
        {"less ink than 0.4 s", [](StaffPage& p) { p.Stem(100, 20, 27); }, StrokeList({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrokeFinderPage page;
        c.draw(page.page);
        EXPECT_EQ(page.Run(), c.strokes);
    }
}

// The strokes are listed by descending left x, then top; a stroke nearer
// to the staff below is not this staff's.
TEST(VerticalStrokeFinder, StrokesAreOrderedAndBelongToTheNearestStaff)
{
    StrokeFinderPage page;
    page.page.Stem(300, 30, 70);
    page.page.Stem(100, 20, 60);
    page.page.Stem(100, 80, 120);
    page.page.Stem(200, 250, 280);   // 20 below its staff, 50 above the next
    page.page.Stem(250, 285, 320);   // 55 below its staff, 10 above the next
    EXPECT_EQ(page.Run(), StrokeList({{300, 30, 302, 70}, {200, 250, 202, 280}, {100, 80, 102, 120}, {100, 20, 102, 60}}));
}

// A stroke through a clef is cut at the clef, keeping its longer part; one
// inside a clef, a chord grid or a dynamics mark is dropped.
TEST(VerticalStrokeFinder, ClefsGridsAndDynamicsCutOrDropStrokes)
{
    struct Case {
        const char* what;
        std::function<void(CLocMgrSet&)> prepare;
        std::vector<TShortRect> strokes;
    };
    const std::vector<Case> cases = {
        {"nothing in the way", {}, StrokeList({{100, 20, 102, 90}})},
        {"a clef over its lower part",
         [](CLocMgrSet& set) { set.m_clef.AddEntry(0, CRect(90, 50, 120, 65), 0); }, StrokeList({{100, 20, 102, 50}})},
        {"a clef over its upper part",
         [](CLocMgrSet& set) { set.m_clef.AddEntry(0, CRect(90, 30, 120, 45), 0); }, StrokeList({{100, 45, 102, 90}})},
        {"inside a clef", [](CLocMgrSet& set) { set.m_clef.AddEntry(0, CRect(90, 10, 120, 100), 0); }, StrokeList({})},
        {"inside a chord grid", [](CLocMgrSet& set) { set.m_guitar.AddEntry(0, CRect(95, 15, 110, 95), 0); },
         StrokeList({})},
        {"inside a dynamics mark", [](CLocMgrSet& set) { set.m_ff.AddEntry(0, CRect(95, 15, 110, 95), 0); },
         StrokeList({})},
        {"a clef elsewhere", [](CLocMgrSet& set) { set.m_clef.AddEntry(0, CRect(200, 10, 220, 100), 0); },
         StrokeList({{100, 20, 102, 90}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrokeFinderPage page;
        page.page.Stem(100, 20, 90);
        page.prepare = c.prepare;
        EXPECT_EQ(page.Run(), c.strokes);
    }
}

// The default limit follows the staff's column ink; the second finder of
// the set's run is two pixels wider.
TEST(VerticalStrokeFinder, TheWidthLimitFollowsTheColumnInk)
{
    struct Case {
        int ink;
        int limit;
    };
    for (const Case& c : {Case{0, 6}, Case{15, 6}, Case{40, 13}}) {
        SCOPED_TRACE(c.ink);
        EXPECT_EQ(CVerticalStrokeFinder::DefaultMaxWidth(c.ink), c.limit);
        StrokeFinderPage page;
        page.staff.columnInk() = c.ink;
        page.run = std::make_unique<DrawnPageRun>(page.page);
        page.run->table->records[0] = page.staff;
        page.run->table->staffCount() = 1;
        std::vector<BYTE> profile(8 * 450);
        BYTE* buffers[10] = {};
        buffers[4] = buffers[5] = profile.data();
        CLocMgrSet& set = page.run->Set();
        set.RunStrokeFinders(*page.run->table, TStaffNeighbours{}, buffers, page.areas, 0);
        EXPECT_EQ(set.m_strokeFinders[0].maxWidth, c.limit);
        EXPECT_EQ(set.m_strokeFinders[1].maxWidth, c.limit + 2);
        EXPECT_EQ(set.m_strokeFinders[0].gridManager, &set.m_guitar);
        EXPECT_EQ(set.m_strokeFinders[1].clefManager, &set.m_clef);
    }
}

// The list belongs to one staff: selecting another empties it, the same
// one keeps it; the set's clearing empties it.
TEST(VerticalStrokeFinder, TheListBelongsToOneStaff)
{
    StrokeFinderPage page;
    page.page.Stem(100, 20, 90);
    ASSERT_EQ(page.Run().size(), 1u);
    CVerticalStrokeFinder& finder = page.run->Set().m_strokeFinders[0];
    finder.SelectStaff(0);
    EXPECT_EQ(finder.count, 1);
    finder.SelectStaff(2);
    EXPECT_EQ(finder.count, 0);
    page.Run();
    page.run->Set().Clear();
    EXPECT_EQ(page.run->Set().m_strokeFinders[0].count, 0);
}

} // namespace
} // namespace tv
