#include "Recognition/LocMgrSet.h"

#include "DrawnPage.h"
#include "Recognition/LocExc.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/RecogList.h"
#include "ScriptedTextOcr.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChordChunk.h"
#include "../Score/ScorePageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::ScriptedTextOcr;
using test::StaffPage;

// A set with a page behind it: a recogniser over a blank 300-dpi page.
struct DriverSetPage {
    DriverSetPage() : page(1000, 800), run(page) {}
    CLocMgrSet& set() { return run.Set(); }
    // A note group at the stem's left edge and width on the staff.
    CLocStem& AddGroup(int nStaff, int left, int width)
    {
        CLocStaveData* pData = set().GetOrCreateStaveData(nStaff);
        CLocStem stem(&set(), true);
        stem.stemRect = CRect(left, 100, left + width, 160);
        pData->InsertStem(pData->stemCount, stem);
        return pData->stems[pData->stemCount - 1];
    }

    StaffPage page;
    DrawnPageRun run;
};

// Thin stems (under 3 pixels) set the flag unless the wide ones are at
// least twice as many; a page without note groups sets it; the set's
// clearing takes it back for the next page.
TEST(LocMgrSetDrivers, ThinStemsAreDecidedFromTheStemWidths)
{
    struct Case {
        const char* what;
        int nThin;
        int nWide;
        BYTE flag;
    };
    for (const Case& c : {Case{"no staves", 0, 0, 1}, Case{"all wide", 0, 3, 0}, Case{"all thin", 3, 0, 1},
                          Case{"one thin to two wide", 1, 2, 1}, Case{"one thin to three wide", 1, 3, 0}}) {
        SCOPED_TRACE(c.what);
        DriverSetPage page;
        for (int i = 0; i < c.nThin; ++i)
            page.AddGroup(0, 500 - 20 * i, 2);
        for (int i = 0; i < c.nWide; ++i)
            page.AddGroup(0, 300 - 20 * i, 3);
        page.set().DecideThinStems();
        EXPECT_EQ(page.set().m_bThinStems, c.flag);
        page.set().Clear();
        EXPECT_EQ(page.set().m_bThinStems, 0);
    }
}

// Without staves every staff walk returns at once and nothing is made.
TEST(LocMgrSetDrivers, APageWithoutStavesLeavesTheSetEmpty)
{
    DriverSetPage page;
    CLocMgrSet& set = page.set();
    set.MeasureStemWidths();
    set.FindStemBeamsOnAllStaves();
    set.FindLooseHeadsOnAllStaves();
    set.DropObjectBoxesOnBeamsOnAllStaves();
    set.LocateAllStaves();
    EXPECT_EQ(set.FindAllAccidentals(), 0);
    set.RemoveStemsLeftOfMeasures(nullptr, 0);
    EXPECT_EQ(set.GetStaveCount(), 0);
    for (CLocMgr* pManager : set.GetManagers())
        EXPECT_EQ(pManager->GetCount(), 0);
}

// Note groups starting left of their staff's first measure go, through
// RemoveStem; a staff without its block is an error of the caller.
TEST(LocMgrSetDrivers, StemsLeftOfTheMeasuresAreRemoved)
{
    DriverSetPage page;
    page.AddGroup(0, 300, 2);
    page.AddGroup(0, 150, 2);
    page.AddGroup(0, 100, 2);
    page.AddGroup(1, 120, 2);
    const int minX[] = {151, 100};
    page.set().RemoveStemsLeftOfMeasures(minX, 2);
    const CLocStaveData& first = *page.set().GetStaveData(0);
    ASSERT_EQ(first.stemCount, 1);
    EXPECT_EQ(first.stems[0].stemRect.left, 300);
    EXPECT_EQ(page.set().GetStaveData(1)->stemCount, 1);
    EXPECT_THROW(page.set().RemoveStem(5, 0), CLocExc_BadNumStave);
}

// A group inserted after another lands next to it; a full table drops it
// quietly, as it does a split that finds no room.
TEST(LocMgrSetDrivers, AGroupIsInsertedAfterItsNeighbourOrDroppedWhenFull)
{
    DriverSetPage page;
    page.AddGroup(0, 300, 2);
    page.AddGroup(0, 100, 2);
    CLocStem group(&page.set(), true);
    group.stemRect = CRect(200, 100, 202, 160);
    page.set().InsertNoteGroupAfter(0, 0, group);
    CLocStaveData& data = *page.set().GetStaveData(0);
    ASSERT_EQ(data.stemCount, 3);
    EXPECT_EQ(data.stems[1].stemRect.left, 200);
    EXPECT_EQ(data.stems[2].stemRect.left, 100);

    while (data.stemCount < LOC_STAVE_STEMS)
        page.AddGroup(0, 50, 2);
    page.set().InsertNoteGroupAfter(0, 0, group);
    EXPECT_EQ(data.stemCount, LOC_STAVE_STEMS);
    page.set().SplitNoteGroups();
    EXPECT_EQ(data.stemCount, LOC_STAVE_STEMS);
}

// A word's length decides which dynamics managers it is searched in, the
// rows cumulatively from the longest; in each the first entry touching
// the word goes, and the next manager is searched with that entry's box.
TEST(LocMgrSetDrivers, DynamicsInsideWordsAreDroppedByWordLength)
{
    struct Case {
        const char* word;
        std::vector<std::string> dropped;
    };
    const std::vector<Case> cases = {
        {"cresc.", {"pppp", "ffff", "ppp", "fff", "sfz", "pp", "ff", "mf", "mp", "sf", "fp", "p", "f"}},
        {"dim", {"pp", "ff", "mf", "mp", "sf", "fp", "p", "f"}},
        {"da", {"p", "f"}},
        {"a", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        DriverSetPage page;
        CLocMgrSet& set = page.set();
        struct Named {
            const char* name;
            CLocMgr* pManager;
        };
        const std::vector<Named> managers = {
            {"pppp", &set.m_pppp}, {"ppp", &set.m_ppp}, {"pp", &set.m_pp}, {"p", &set.m_p},
            {"mp", &set.m_mp},     {"fp", &set.m_fp},   {"mf", &set.m_mf}, {"f", &set.m_f},
            {"ff", &set.m_ff},     {"fff", &set.m_fff}, {"ffff", &set.m_ffff}, {"sf", &set.m_sf},
            {"sfz", &set.m_sfz}};
        // The searched managers' marks in a chain, each touching the one
        // before it and the first touching the word; the others on the word.
        for (const Named& n : managers) {
            const auto found = std::find(c.dropped.begin(), c.dropped.end(), std::string(n.name));
            const int k = int(found - c.dropped.begin());
            n.pManager->AddEntry(0, found != c.dropped.end() ? CRect(100 + 20 * k, 50, 120 + 20 * k, 60)
                                                             : CRect(50, 50, 90, 60),
                                 0);
        }
        ScriptedTextOcr ocr;
        ocr.AddLine({{c.word, CRect(40, 50, 100, 60)}});
        set.DropDynamicsInsideWords(&ocr);
        for (const Named& n : managers) {
            const bool bDropped =
                std::find(c.dropped.begin(), c.dropped.end(), std::string(n.name)) != c.dropped.end();
            EXPECT_EQ(n.pManager->GetCount(), bDropped ? 0 : 1) << n.name;
        }
    }
}

// Digits become fingerings on their nearest staff, unless fingerings are
// suppressed.
TEST(LocMgrSetDrivers, FingeringsComeFromTheDigitsUnlessSuppressed)
{
    for (const int suppress : {0, 1}) {
        SCOPED_TRACE(suppress);
        page_test::SettingsScope settings;
        settings.SetInternalBool(SETTING_SUPPRESS_FINGERINGS, suppress != 0);
        DriverSetPage page;
        CLocMgrSet& set = page.set();
        TStaffTable& table = *page.run.table;
        FillStraightStaff(table.records[0], 100, 900, 100, 0);
        FillStraightStaff(table.records[1], 100, 900, 400, 0);
        for (int s = 0; s < 2; ++s)
            set.InitStaveParams(s, &table.records[s], &page.run.recognizer.GetBitmap(), 20, 22, 30);
        set.m_singleDigits.m_digits.push_back({{300, 500, 10, 14}, 3});
        set.m_singleDigits.m_digits.push_back({{320, 60, 10, 14}, 1});
        set.AddFingeringsFromNumbers();
        ASSERT_EQ(set.m_fingering.GetCount(), suppress ? 0 : 2);
        if (suppress)
            continue;
        EXPECT_EQ(set.m_fingering.GetAt(0).m_staff, 1);
        EXPECT_EQ(set.m_fingering.GetAt(0).m_rc, CRect(300, 500, 310, 514));
        EXPECT_EQ(set.m_fingering.GetAt(0).m_value, 3);
        EXPECT_EQ(set.m_fingering.GetAt(1).m_staff, 0);
    }
}

// A chord name is looked up for the first chord diagram it lies above
// closely enough: its bottom less than 0.6 of the diagram's height above
// the diagram, its top less than 1.3 of it.
TEST(LocMgrSetDrivers, AChordNameTakesTheLibrarysChordOfTheDiagramBelowIt)
{
    struct Case {
        const char* what;
        CRect text;
        bool bTaken;
    };
    // The diagram: rows 100 to 110.
    const std::vector<Case> cases = {
        {"bottom 6 above", CRect(10, 90, 40, 94), false},
        {"bottom 5 above", CRect(10, 90, 40, 95), true},
        {"top 13 above", CRect(10, 87, 40, 95), false},
        {"beside", CRect(60, 90, 90, 95), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriverSetPage page;
        CLocMgrSet& set = page.set();
        set.m_guitarChord.AddEntry(0, CRect(10, 100, 50, 110), 0);
        auto& entry = static_cast<CLocMgrGuitarChord::TGuitarChordData&>(set.m_guitarChord.GetAt(0));
        entry.m_chord = CGuitarChordChunk().GetData();   // a new chord's diagram, no name
        CGuchLibrary library;
        CGuitarChordChunk g;
        g.SetName(5, 0, nullptr, nullptr, nullptr);
        library.AddChord(g);
        CString name("G");
        EXPECT_EQ(set.LookUpGuitarChord(c.text, &name, &library), c.bTaken);
        EXPECT_EQ(entry.m_chord.root, c.bTaken ? 5 : 0);
    }
}

// The string count of the fretboards is the setting's less one.
TEST(LocMgrSetDrivers, TheFretboardHasTheSettingsStringsLessOne)
{
    page_test::SettingsScope settings;
    settings.SetInternalInt(SETTING_FRETBOARD_STRINGS, 7);
    DriverSetPage page;
    EXPECT_EQ(page.set().GetFretboardStringCount(), 6);
}

// The ink of a staff's lines: the upper median of the cells' black counts,
// one line spacing wide; a staff without a cell has none.
TEST(LocMgrSetDrivers, StaffLineInkIsTheUpperMedianOfTheCells)
{
    struct Case {
        std::vector<int> counts;
        int ink;
    };
    for (const Case& c : {Case{{5, 9, 7}, 7}, Case{{5, 9, 7, 8}, 8}, Case{{}, 0}}) {
        SCOPED_TRACE(c.counts.size());
        // One line at row 100, spacing 12: cells of 12 x 4 from x 100.
        StaffPage page(400, 200);
        for (size_t k = 0; k < c.counts.size(); ++k)
            for (int n = 0; n < c.counts[k]; ++n)
                page.Ink(100 + 12 * int(k) + n, 99 + n % 2);
        DrawnPageRun run(page);
        TStaffRecord staff{};
        const int cells = int(c.counts.size());
        FillStraightStaff(staff, 100, 100 + 12 * (cells + 1), 100, 0, 12, 2);
        for (int k = 0; k < 2; ++k)
            staff.knots[k].lineCount() = 1;
        EXPECT_EQ(run.Set().StaffLineInk(staff, nullptr), c.ink);
    }
}

// Erasing: the note groups and the managers' boxes go (the loudest and
// softest dynamics are kept), an 8-bit copy shows the staff lines broken
// where symbols crossed them, the lines are drawn back afterwards, and the
// spare bitmap keeps the untouched page.
TEST(LocMgrSetDrivers, LocatedSymbolsArePaintedOutOfThePage)
{
    StaffPage drawn(400, 200);
    TStaffRecord staff{};
    drawn.StraightStaff(staff, 20, 380, 50);
    drawn.Fill(CRect(100, 40, 120, 140));   // a clef through the staff
    drawn.Fill(CRect(200, 160, 220, 170));  // an ff
    drawn.Fill(CRect(250, 160, 270, 170));  // an fff
    DrawnPageRun run(drawn);
    run.table->records[0] = staff;
    run.table->staffCount() = 1;
    CLocMgrSet& set = run.Set();
    set.m_clef.AddEntry(0, CRect(100, 40, 120, 140), 0);
    set.m_ff.AddEntry(0, CRect(200, 160, 220, 170), 0);
    set.m_fff.AddEntry(0, CRect(250, 160, 270, 170), 0);
    const std::vector<BYTE> untouched = run.dib;

    std::unique_ptr<ordivo::Image> pCopy;
    ASSERT_EQ(set.PaintOutLocatedSymbols(&run.info, *run.table, &pCopy), 1);
    ASSERT_TRUE(pCopy);
    auto grey = [&](int x, int y) { return pCopy->data()[size_t(y) * 400 + size_t(x)]; };
    EXPECT_EQ(grey(110, 50), 255) << "the line is broken under the clef";
    EXPECT_EQ(grey(130, 50), 0);
    EXPECT_EQ(grey(210, 165), 255);
    EXPECT_EQ(grey(260, 165), 0) << "fff is not erased";

    const BYTE* pBits = run.PageBits();
    auto ink = [&](int x, int y) {
        return (pBits[size_t(199 - y) * PageRowBytes(400) + (x >> 3)] & (0x80 >> (x & 7))) == 0;
    };
    EXPECT_TRUE(ink(110, 50)) << "the line is drawn back";
    EXPECT_FALSE(ink(110, 60));
    EXPECT_FALSE(ink(210, 165));
    EXPECT_TRUE(ink(260, 165));
    ASSERT_TRUE(set.m_pSpareBitmap);
    EXPECT_EQ(std::memcmp(set.m_pSpareBitmap.get(), untouched.data(), untouched.size()), 0);
    int y = 60;
    int end = 0;
    EXPECT_EQ(run.recognizer.GetRuns().GetColumnRunAt(110, y, end), RUN_WHITE) << "the run image is rebuilt";
}

// The tuplets are found on the untouched page and its runs; afterwards the
// erased page is back while the runs stay the untouched page's.
TEST(LocMgrSetDrivers, TupletsAreFoundOnTheUntouchedPage)
{
    StaffPage drawn(400, 200);
    drawn.Fill(CRect(100, 40, 120, 140));
    DrawnPageRun run(drawn);
    CLocMgrSet& set = run.Set();
    set.m_clef.AddEntry(0, CRect(100, 40, 120, 140), 0);
    ASSERT_EQ(set.PaintOutLocatedSymbols(&run.info, *run.table, nullptr), 1);
    bool bUntouched = false;
    set.SetPassObserver([&](const char* pszPass) {
        if (std::string(pszPass) != "FindTuplets")
            return;
        int y = 60;
        int end = 0;
        bUntouched = run.recognizer.GetRuns().GetColumnRunAt(110, y, end) == RUN_BLACK &&
                     reinterpret_cast<BYTE*>(run.info.pBitmapHeader) == set.m_pSpareBitmap.get();
    });
    ASSERT_EQ(set.FindTupletsOnOriginalPage(&run.info, *run.table, nullptr), 1);
    EXPECT_TRUE(bUntouched);
    EXPECT_EQ(reinterpret_cast<BYTE*>(run.info.pBitmapHeader), run.dib.data());
    int y = 60;
    int end = 0;
    EXPECT_EQ(run.recognizer.GetRuns().GetColumnRunAt(110, y, end), RUN_BLACK);
}

// A mark below a group of the upper staff that a group of the lower staff
// carries above goes to the group nearer to it.
TEST(LocMgrSetDrivers, AMarkTwoGroupsClaimGoesToTheNearerGroup)
{
    struct Case {
        const char* what;
        int ownerTop;   // the upper group's box
        int ownerBottom;
        int answer;
        bool bLowerKeeps;
    };
    for (const Case& c : {Case{"upper group far", 100, 200, 1, true}, Case{"upper group near", 280, 310, 0, false}}) {
        SCOPED_TRACE(c.what);
        DriverSetPage page;
        CLocMgrSet& set = page.set();
        CLocStem& upper = page.AddGroup(0, 400, 2);
        upper.box = CRect(396, c.ownerTop, 412, c.ownerBottom);
        CLocStem& lower = page.AddGroup(1, 400, 2);
        lower.box = CRect(396, 330, 412, 400);
        lower.marks = 0x1;
        lower.markBoxes[0] = CRect(398, 300, 410, 306);
        set.GetStaveData(1)->params.flaggedWidth.Start(20);
        const CRect mark(398, 300, 410, 306);
        EXPECT_EQ(set.ResolveSharedMark(mark, 0x1, 0, 1, upper), c.answer);
        EXPECT_EQ((lower.marks & 0x1) != 0, c.bLowerKeeps);
    }
}

} // namespace
} // namespace tv
