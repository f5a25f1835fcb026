// The barline manager's system barlines: headless strokes gathered by x
// into long barlines, kept as one barline for each system they cross on
// every staff, emitted into the system's first staff; and the manager's
// overlaps, erasing and removal at arpeggio boxes. Staves are drawn level
// on 300-dpi pages, 160 rows apart from row 100, spacing 20 (so a staff's
// lines span rows top .. top + 80 and the span that must be crossed is
// top + 5 .. top + 75), lines 2 pixels thick, from x 100 to 1300. Last,
// the rendered piano pages.

#include "Recognition/LocMgrBarline.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/RecogThread.h"
#include "Score/BarlineChunk.h"
#include "Score/System.h"
#include "BuilderPage.h"
#include "DrawnPage.h"
#include "PageTruth.h"
#include "RecognitionWorkerPage.h"
#include "ScriptedNetEngine.h"
#include "ScriptedTextOcr.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

constexpr int BARLINE_PAGE_LEFT = 100;
constexpr int BARLINE_PAGE_RIGHT = 1300;

constexpr int StaffTop(int i)
{
    return 100 + 160 * i;
}

// A box of the column x, 2 wide, over rows top .. bottom.
TBox Stroke(int x, int top, int bottom)
{
    return TBox{x, top, 2, bottom - top + 1};
}

// A stroke from 2 rows above staff i's top line to 2 rows below its
// bottom line.
TBox StaffStroke(int x, int i)
{
    return Stroke(x, StaffTop(i) - 2, StaffTop(i) + 82);
}

// Staves grouped into systems of the sizes given, drawn on a page, with a
// builder whose lines are those systems and a recogniser over the page
// whose location set has a block for every staff. Draw on Page() and add
// candidates, then Run() and Sort().
class SystemBarlinePage {
public:
    explicit SystemBarlinePage(const std::vector<int>& systems)
    {
        int n = 0;
        for (const int size : systems)
            n += size;
        m_page = std::make_unique<test::StaffPage>(1400, StaffTop(n) + 60);
        m_records.resize(static_cast<size_t>(n));
        int i = 0;
        for (const int size : systems) {
            for (int k = 0; k < size; ++k, ++i) {
                m_page->Staff(BARLINE_PAGE_LEFT, BARLINE_PAGE_RIGHT, StaffTop(i), 20, 2);
                FillStraightStaff(m_records[static_cast<size_t>(i)], BARLINE_PAGE_LEFT, BARLINE_PAGE_RIGHT,
                                  StaffTop(i), 0, 20);
                m_builder.AddStaff(BARLINE_PAGE_LEFT, BARLINE_PAGE_RIGHT, StaffTop(i), k + 1 < size);
            }
        }
        m_builder.BuildPage(nullptr, false);
        m_context.pBuilder = &m_builder.Builder();
    }

    test::StaffPage& Page() { return *m_page; }
    // Draws the box and makes it a candidate.
    void AddStroke(const TBox& box)
    {
        m_page->Fill(RectFromXYWH(box));
        m_candidates.push_back(box);
    }
    void AddCandidate(const TBox& box) { m_candidates.push_back(box); }

    // The page into the recogniser, the staves' blocks and the candidates
    // into the manager; the manager.
    CLocMgrBarline& Run()
    {
        m_pRun = std::make_unique<test::DrawnPageRun>(*m_page, 300, &m_context);
        CLocMgrSet& set = m_pRun->Set();
        for (size_t i = 0; i < m_records.size(); ++i)
            set.GetOrCreateStaveData(static_cast<int>(i))->params.pStaff = &m_records[i];
        set.m_barline.m_candidates = m_candidates;
        return set.m_barline;
    }
    // Run, then Sort: the system barlines.
    const std::vector<CLocMgrBarline::TLongBarline>& Sort()
    {
        CLocMgrBarline& manager = Run();
        manager.Sort();
        return manager.m_longBarlines;
    }

    CPageScoreBuilder& Builder() { return m_builder.Builder(); }
    CSystemManager& Systems() { return m_builder.Systems(); }

private:
    std::unique_ptr<test::StaffPage> m_page;
    std::vector<TStaffRecord> m_records;
    test::BuilderPage m_builder;
    TRecogWorkerContext m_context{};
    std::vector<TBox> m_candidates;
    std::unique_ptr<test::DrawnPageRun> m_pRun;
};

// Two strokes a column apart on the two staves of a system.
TEST(SystemBarlines, StrokesOnTheStavesOfASystemGiveOneBarlineThroughIt)
{
    SystemBarlinePage page({2});
    page.AddStroke(StaffStroke(600, 0));
    page.AddStroke(StaffStroke(601, 1));
    const auto& barlines = page.Sort();
    ASSERT_EQ(barlines.size(), 1u);
    const CLocMgrBarline::TLongBarline& barline = barlines[0];
    EXPECT_EQ(barline.count, 1);
    EXPECT_EQ(barline.value, 1);
    EXPECT_EQ(barline.staff, 0);
    // The strokes' columns, from the upper staff's top line to the lower
    // staff's bottom line.
    const TBox expected{600, StaffTop(0), 3, StaffTop(1) + 80 - StaffTop(0) + 1};
    EXPECT_EQ(barline.bounds, expected);
    EXPECT_EQ(barline.boxes[0], expected);
}

// Boxes join a long barline when their columns, widened by 2, meet its
// bounds; strokes apart give two long barlines, neither crossing both
// staves.
TEST(SystemBarlines, StrokesJoinByTheirColumnsWithinTwoPixels)
{
    struct Case {
        const char* what;
        int lowerX;   // the lower staff's stroke; the upper one's at 600, 2 wide
        bool bJoined;
    };
    const Case cases[] = {
        {"one column apart", 603, true},
        {"two columns apart", 604, false},
        {"left of it, one column apart", 597, true},
        {"left of it, two columns apart", 596, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemBarlinePage page({2});
        page.AddStroke(StaffStroke(600, 0));
        page.AddStroke(StaffStroke(c.lowerX, 1));
        EXPECT_EQ(page.Sort().size(), c.bJoined ? 1u : 0u);
    }
}

// Staff 1 is crossed from above its top line to below its bottom line;
// what covers staff 0 (span 105 .. 175) at the column 600 varies, and so
// does the ink beside the stroke on the page.
TEST(SystemBarlines, AStaffIsCrossedUnlessAnEndIsLeftOpen)
{
    struct Case {
        const char* what;
        std::vector<TBox> boxes;   // candidates on staff 0, drawn
        std::vector<CRect> ink;    // more ink on the page
        bool bCrossed;
    };
    const std::vector<Case> cases = {
        {"covered beyond both outer lines", {Stroke(600, 98, 182)}, {}, true},
        {"a break of 3 white rows inside", {Stroke(600, 98, 139), Stroke(600, 143, 182)}, {}, true},
        {"the top 3 rows open and white", {Stroke(600, 108, 182)}, {}, false},
        {"the top 3 rows open, the page's column black there",
         {Stroke(600, 108, 182)},
         {CRect(600, 98, 602, 108)},
         true},
        {"the bottom 3 rows open, the page's column black there",
         {Stroke(600, 98, 172)},
         {CRect(600, 173, 602, 183)},
         true},
        {"10 open rows, 9 of them black 3 columns right of x",
         {Stroke(600, 115, 182)},
         {CRect(603, 106, 604, 115)},
         false},
        {"10 open rows, all black 3 columns right of x", {Stroke(600, 115, 182)}, {CRect(603, 105, 604, 115)}, true},
        {"10 open rows, all black 4 columns right of x", {Stroke(600, 115, 182)}, {CRect(604, 105, 605, 115)}, false},
        {"35 open rows, black on the page", {Stroke(600, 140, 182)}, {CRect(600, 98, 602, 140)}, true},
        {"36 open rows, black on the page", {Stroke(600, 141, 182)}, {CRect(600, 98, 602, 141)}, false},
        {"both ends open, black on the page", {Stroke(600, 110, 169)}, {CRect(600, 98, 602, 183)}, false},
        {"nothing on staff 0", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemBarlinePage page({2});
        for (const TBox& box : c.boxes)
            page.AddStroke(box);
        page.AddStroke(StaffStroke(600, 1));
        for (const CRect& rect : c.ink)
            page.Page().Fill(rect);
        EXPECT_EQ(page.Sort().size(), c.bCrossed ? 1u : 0u);
    }
}

// A long barline gives a barline for each system it crosses on all of its
// staves, and none for a system it crosses only in part.
TEST(SystemBarlines, OnlySystemsCrossedOnEveryStaffGetABarline)
{
    struct Case {
        const char* what;
        std::vector<int> systems;
        std::vector<int> staves;              // crossed by strokes at x 600
        std::vector<std::pair<int, int>> barlines;   // first and last staff of each
    };
    const std::vector<Case> cases = {
        {"the first two staves of a three-staff system", {3}, {0, 1}, {}},
        {"all three staves of it", {3}, {0, 1, 2}, {{0, 2}}},
        {"a two-staff system and the staff below", {2, 1}, {0, 1}, {{0, 1}}},
        {"two systems of two staves", {2, 2}, {0, 1, 2, 3}, {{0, 1}, {2, 3}}},
        {"a one-staff system", {1, 2}, {0}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemBarlinePage page(c.systems);
        for (const int i : c.staves)
            page.AddStroke(StaffStroke(600, i));
        const auto& barlines = page.Sort();
        ASSERT_EQ(barlines.size(), c.barlines.size());
        for (size_t k = 0; k < barlines.size(); ++k) {
            const auto [first, last] = c.barlines[k];
            EXPECT_EQ(barlines[k].staff, first) << k;
            EXPECT_EQ(barlines[k].bounds.y, StaffTop(first)) << k;
            EXPECT_EQ(barlines[k].bounds.y + barlines[k].bounds.height - 1, StaffTop(last) + 80) << k;
        }
    }
}

// A barline ends at its system's outer lines; a stroke that goes on more
// than a line spacing (20) beyond them leads to a beam or a flag: a stem.
TEST(SystemBarlines, StrokesReachingBeyondTheSystemAreStems)
{
    struct Case {
        const char* what;
        std::vector<int> systems;
        std::vector<TBox> strokes;
        bool bBarline;
    };
    const int top = StaffTop(0);
    const std::vector<Case> cases = {
        {"a spacing above a one-staff system", {1}, {Stroke(600, top - 20, top + 82)}, true},
        {"a spacing and a row above it", {1}, {Stroke(600, top - 21, top + 82)}, false},
        {"a spacing below it", {1}, {Stroke(600, top - 2, top + 100)}, true},
        {"a spacing and a row below it", {1}, {Stroke(600, top - 2, top + 101)}, false},
        {"deep into the gap inside a two-staff system",
         {2},
         {Stroke(600, top - 2, StaffTop(1) - 10), StaffStroke(600, 1)},
         true},
        {"far below a two-staff system",
         {2},
         {StaffStroke(600, 0), Stroke(600, StaffTop(1) - 2, StaffTop(1) + 140)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemBarlinePage page(c.systems);
        for (const TBox& stroke : c.strokes)
            page.AddStroke(stroke);
        EXPECT_EQ(page.Sort().size(), c.bBarline ? 1u : 0u);
    }
}

// A long barline holds 100 boxes: with 99 strokes on the upper staff the
// lower staff's stroke is its hundredth and the system is crossed; with
// 100 it is the 101st and is dropped.
TEST(SystemBarlines, AHundredAndFirstBoxIsDropped)
{
    for (const int upper : {99, 100}) {
        SCOPED_TRACE(upper);
        SystemBarlinePage page({2});
        for (int k = 0; k < upper; ++k)
            page.AddStroke(StaffStroke(600, 0));
        page.AddStroke(StaffStroke(600, 1));
        EXPECT_EQ(page.Sort().size(), upper == 99 ? 1u : 0u);
    }
}

// A stroke on no staff (left of the staves' start, where the staves do
// not own it) joins a long barline that strokes on staves started, even
// when it comes first, and widens it; one that no long barline takes is
// dropped.
TEST(SystemBarlines, StrokesOnNoStaffOnlyLengthenLongBarlines)
{
    SystemBarlinePage page({2});
    page.AddStroke(Stroke(BARLINE_PAGE_LEFT - 3, StaffTop(0), StaffTop(1) + 80));
    page.AddStroke(Stroke(BARLINE_PAGE_LEFT - 40, StaffTop(0), StaffTop(1) + 80));
    page.AddStroke(StaffStroke(BARLINE_PAGE_LEFT, 0));
    page.AddStroke(StaffStroke(BARLINE_PAGE_LEFT, 1));
    const auto& barlines = page.Sort();
    ASSERT_EQ(barlines.size(), 1u);
    EXPECT_EQ(barlines[0].bounds.x, BARLINE_PAGE_LEFT - 3);
    EXPECT_EQ(barlines[0].bounds.width, 5);
}

// The system barlines sort by their first staff, whatever order their
// strokes came in.
TEST(SystemBarlines, SystemBarlinesSortByTheirFirstStaff)
{
    SystemBarlinePage page({1, 1, 1});
    page.AddStroke(StaffStroke(400, 2));
    page.AddStroke(StaffStroke(800, 0));
    page.AddStroke(StaffStroke(600, 1));
    const auto& barlines = page.Sort();
    ASSERT_EQ(barlines.size(), 3u);
    EXPECT_EQ(barlines[0].staff, 0);
    EXPECT_EQ(barlines[0].bounds.x, 800);
    EXPECT_EQ(barlines[1].staff, 1);
    EXPECT_EQ(barlines[2].staff, 2);
}

// At the transfer each system barline cuts its own line at its x from the
// line's left edge; where the linking put a barline already, that one
// keeps its kind. Linked candidates and records that do not start at a
// system's first staff cut nothing.
TEST(SystemBarlines, TheTransferCutsEachSystemOnceAtItsBarline)
{
    SystemBarlinePage page({2, 2});
    for (const int i : {0, 1})
        page.AddStroke(StaffStroke(500, i));
    for (const int i : {2, 3})
        page.AddStroke(StaffStroke(700, i));
    CLocMgrBarline& manager = page.Run();
    manager.AddSorted(0, CRect(500 - BARLINE_PAGE_LEFT, 0, 0, 0), false, CBarlineChunk::kindDouble);
    manager.AddSorted(0, CRect(900, StaffTop(0), 903, StaffTop(0) + 80), true, 1);
    manager.Sort();
    ASSERT_EQ(manager.m_longBarlines.size(), 2u);
    CLocMgrBarline::TLongBarline stray = manager.m_longBarlines[0];
    stray.staff = 1;
    stray.bounds.x = stray.boxes[0].x = 1000;
    manager.m_longBarlines.push_back(stray);
    manager.Transfer(&page.Builder(), 0);

    CSystemManager& systems = page.Systems();
    ASSERT_EQ(systems.GetSystemCount(), 4);
    const int x0 = 500 - BARLINE_PAGE_LEFT;
    const int x1 = 700 - BARLINE_PAGE_LEFT;
    EXPECT_EQ(systems.GetSystem(0)->GetWidth(), page.Builder().ToUnits(x0));
    EXPECT_TRUE(systems.GetSystem(1)->IsKeptWithPrevious());
    EXPECT_EQ(systems.GetSystem(1)->GetLeftBarline()->GetKind(), CBarlineChunk::kindDouble);
    EXPECT_FALSE(systems.GetSystem(2)->IsKeptWithPrevious());
    EXPECT_EQ(systems.GetSystem(2)->GetWidth(), page.Builder().ToUnits(x1));
    EXPECT_TRUE(systems.GetSystem(3)->IsKeptWithPrevious());
    EXPECT_EQ(systems.GetSystem(3)->GetLeftBarline()->GetKind(), CBarlineChunk::kindSingle);
}

// Each arpeggio box takes away the first long barline whose bounds it
// meets, the box's right and bottom edges counting as inside.
TEST(SystemBarlines, ArpeggioBoxesRemoveTheFirstBarlineTheyMeet)
{
    struct Case {
        const char* what;
        CRect box;
        std::vector<int> left;   // the x of the long barlines left
    };
    // Long barlines at columns 600 .. 602 and 610 .. 612, rows 100 .. 340.
    const std::vector<Case> cases = {
        {"right edge on the first column", CRect(590, 200, 600, 210), {610}},
        {"right edge just left of it", CRect(590, 200, 599, 210), {600, 610}},
        {"left edge on the last column", CRect(602, 200, 605, 210), {610}},
        {"bottom edge on the top row", CRect(600, 90, 602, 100), {610}},
        {"bottom edge just above it", CRect(600, 90, 602, 99), {600, 610}},
        {"over both", CRect(590, 200, 620, 210), {610}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLocMgrSet set{nullptr, nullptr, nullptr};
        CLocMgrBarline& manager = set.m_barline;
        for (const int x : {600, 610})
            manager.m_longBarlines.emplace_back().Take(TBox{x, 100, 3, 241});
        manager.RemoveAtBoxes({c.box});
        std::vector<int> left;
        for (const CLocMgrBarline::TLongBarline& barline : manager.m_longBarlines)
            left.push_back(barline.bounds.x);
        EXPECT_EQ(left, c.left);
    }
}

// The long barlines' boxes count in the overlaps and are erased with the
// entries; RemoveAll forgets them with the candidates.
TEST(SystemBarlines, LongBarlineBoxesAreOverlappedErasedAndForgotten)
{
    test::StaffPage inked(40, 30);
    inked.Fill(CRect(0, 0, 40, 30));
    test::DrawnPageRun run(inked);
    CLocMgrSet& set = run.Set();
    set.m_eraser.Setup(&run.info, *run.table, 3);
    CLocMgrBarline& manager = set.m_barline;
    manager.AddSorted(0, CRect(2, 2, 4, 4), true, 1);
    CLocMgrBarline::TLongBarline& barline = manager.m_longBarlines.emplace_back();
    barline.Take(TBox{10, 5, 2, 20});
    barline.Take(TBox{30, 5, 3, 20});
    manager.m_candidates.push_back(TBox{20, 5, 2, 20});

    EXPECT_EQ(manager.MaxOverlap(TBox{29, 0, 10, 10}), 3 * 5);
    EXPECT_EQ(manager.MaxOverlap(TBox{0, 0, 5, 5}), 4);
    manager.PaintRects(set.m_eraser);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {10, 5}, {11, 24}, {32, 15}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const BYTE* pRow = run.PageBits() + size_t(inked.Height() - 1 - y) * PageRowBytes(inked.Width());
        EXPECT_NE(pRow[x >> 3] & (0x80 >> (x & 7)), 0);
    }
    // The candidates are not erased.
    const BYTE* pRow = run.PageBits() + size_t(inked.Height() - 1 - 10) * PageRowBytes(inked.Width());
    EXPECT_EQ(pRow[20 >> 3] & (0x80 >> (20 & 7)), 0);

    manager.RemoveAll();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_TRUE(manager.m_candidates.empty());
    EXPECT_TRUE(manager.m_longBarlines.empty());
}

// A staff block without its staff record holds no box.
TEST(SystemBarlines, TheStavesOfABoxAreThoseWhoseLinesItMeets)
{
    CLocMgrSet set{nullptr, nullptr, nullptr};
    TStaffRecord records[3];
    for (int i = 0; i < 3; ++i) {
        FillStraightStaff(records[i], BARLINE_PAGE_LEFT, BARLINE_PAGE_RIGHT, StaffTop(i), 0, 20);
        set.GetOrCreateStaveData(i)->params.pStaff = &records[i];
    }
    set.GetOrCreateStaveData(3);
    std::array<int, LOC_MAX_STAVES> staves{};
    ASSERT_EQ(set.FindStavesOfBox(Stroke(600, StaffTop(0) + 80, StaffTop(2)), staves), 3);
    EXPECT_EQ(staves[0], 0);
    EXPECT_EQ(staves[2], 2);
    EXPECT_EQ(set.FindStavesOfBox(Stroke(600, StaffTop(0) + 81, StaffTop(1) - 1), staves), 0);
    EXPECT_EQ(set.FindStavesOfBox(Stroke(BARLINE_PAGE_LEFT - 2, StaffTop(0), StaffTop(0) + 80), staves), 0);
    ASSERT_EQ(set.FindStavesOfBox(Stroke(BARLINE_PAGE_LEFT - 1, StaffTop(1), StaffTop(1) + 80), staves), 1);
    EXPECT_EQ(staves[0], 1);
}

// A piano page recognised with the trained nets or with a net engine that
// answers nothing: the system barlines that Sort kept, and the widths of
// each line's measure columns. With bStrokes the headless strokes are the
// staff finder's barline strokes through each staff, handed over when the
// barline pass starts, as a pass hands over strokes it found no heads on.
struct TPianoBarlineRun {
    std::vector<CLocMgrBarline::TLongBarline> barlines;
    std::vector<std::vector<int>> columns;
};

TPianoBarlineRun RecognisePianoBarlines(const char* pszPage, bool bTrainedNets, bool bStrokes)
{
    test::ScriptedTextOcrScope text;
    test::RecognitionWorkerPage worker;
    test::LoadedGeneratedPage page(QString::fromLatin1(pszPage));
    CPageRecognizer recognizer(&worker.m_context);
    if (!bTrainedNets) {
        auto pLog = std::make_shared<test::NetEngineLog>();
        recognizer.SetNetEngineFactory([pLog] { return std::make_unique<test::ScriptedNetEngine>(pLog); });
    }
    CLocMgrSet& set = recognizer.GetLocMgrs();
    TPianoBarlineRun run;
    set.SetPassObserver([&](const char* pszPass) {
        CLocMgrBarline& manager = set.m_barline;
        if (bStrokes && std::string(pszPass) == "SortBarlines") {
            for (int i = 0; i < manager.GetCount(); ++i)
                if (manager.GetBarlineAt(i).m_bLinked != 0)
                    manager.m_candidates.push_back(XYWHFromRect(manager.GetAt(i).m_rc));
        }
        // The next pass after the sort.
        if (std::string(pszPass) == "FindGraceNotes")
            run.barlines = manager.m_longBarlines;
    });
    EXPECT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    for (const auto& line : test::RecognisedLines(*worker.m_pBuilder->GetPart()->GetSystemManager())) {
        std::vector<int>& widths = run.columns.emplace_back();
        for (const CSystem* pSystem : line)
            widths.push_back(pSystem->GetWidth());
    }
    return run;
}

// Piano pages rendered from piano.ly (three grand-staff systems of three
// measures): each barline of a system, the opening line included, becomes
// one barline through the system, from the upper staff's top line to the
// lower staff's bottom line, and cuts the line where the barline linking
// cut it already, so the measure columns stay as they were. No net
// decides it.
TEST(SystemBarlineSnippets, EachBarlineOfAGrandStaffIsOneSystemBarline)
{
    for (const char* pszPage : {"piano-300", "piano-200"}) {
        for (const bool bTrainedNets : {true, false}) {
            SCOPED_TRACE(testing::Message() << pszPage << (bTrainedNets ? ", trained nets" : ", nets answer nothing"));
            const QJsonArray systems =
                test::LoadedGeneratedPage(QString::fromLatin1(pszPage)).facts[QStringLiteral("systems")].toArray();
            const TPianoBarlineRun plain = RecognisePianoBarlines(pszPage, bTrainedNets, false);
            const TPianoBarlineRun run = RecognisePianoBarlines(pszPage, bTrainedNets, true);
            EXPECT_TRUE(plain.barlines.empty());
            ASSERT_EQ(run.columns.size(), size_t(systems.size()));
            size_t nRecords = 0;
            int first = 0;
            for (int k = 0; k < systems.size(); ++k) {
                SCOPED_TRACE(k);
                const QJsonObject system = systems[k].toObject();
                std::vector<int> xs;
                for (const CLocMgrBarline::TLongBarline& barline : run.barlines)
                    if (barline.staff == first)
                        xs.push_back(barline.CentreX());
                std::sort(xs.begin(), xs.end());
                EXPECT_EQ(xs.size(), size_t(system[QStringLiteral("barlines")].toArray().size() + 1));
                for (size_t b = 1; b < xs.size(); ++b)
                    EXPECT_GT(xs[b] - xs[b - 1], 20);
                nRecords += xs.size();
                EXPECT_EQ(run.columns[size_t(k)].size(), size_t(system[QStringLiteral("measures")].toInt()));
                first += system[QStringLiteral("staves")].toInt();
            }
            EXPECT_EQ(nRecords, run.barlines.size()) << "every record at a system's first staff";
            EXPECT_EQ(run.columns, plain.columns);
        }
    }
}

} // namespace
} // namespace tv
