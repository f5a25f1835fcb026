/*
 * Checks the search for whole notes by staff position, from its pixel tests up to the grouping of
 * results into chords. A fixture draws one or two staves and scripts two nets, one for notes on
 * lines and one for notes in spaces, to accept everything. Boxes are searched at the positions of
 * their staff, either directly or after being set as candidates, while ledger lines are searched
 * without any box given; both ways append to a result list of box, pitch code and staff. The last
 * tests erase located symbols first and check what is restored from the saved page and what the
 * search leaves behind.
 */
#include "Recognition/WholeNoteSearch.h"

#include "BeamTestPage.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/Ordivo/SymbolKinds.h"
#include "Recognition/WholeNoteFinder.h"
#include "Recognition/WholeNoteSet.h"
#include "ScriptedNetEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::NetEngineLog;
using test::ScriptedNetEngine;
using test::StaffPage;

// One staff (top line 300, spacing 20, lines 2 rows thick), or two (the
// second at 600), with whole notes drawn, a position search over it and
// nets that take every window.
class WholeSearchPage {
public:
    // A null draw function leaves the staves empty, for tests that set boxes or results by hand.
    // The search reads the set and the page info through pointers, so both must stay alive with
    // it.
    explicit WholeSearchPage(const std::function<void(StaffPage&)>& draw, std::initializer_list<int> tops = {TOP})
        : page(tops, draw), pLog(std::make_shared<NetEngineLog>()), engine(pLog), search(&page.Set(), &page.run->info)
    {
        engine.SetDefault(ordivo::NetId::WholeNotesOnLineNet, ScriptedNetEngine::Default::confirm);
        engine.SetDefault(ordivo::NetId::WholeNotesOnSpaceNet, ScriptedNetEngine::Default::confirm);
        page.Set().SetNetEngine(&engine);
    }
    // Detaches the engine while it still exists; it is destroyed before the page whose set points
    // to it.
    ~WholeSearchPage() { page.Set().SetNetEngine(nullptr); }

    static constexpr int TOP = 300;
    static constexpr int S = 20;
    static int RowOf(int nCode, int top = TOP) { return top + 80 - (nCode - WHOLE_NOTE_BOTTOM_LINE) * S / 2; }
    static void Head(StaffPage& p, int cx, int nCode, int top = TOP) { p.WholeHead(cx, RowOf(nCode, top), 20, 11); }
    // TBox holds a left top corner with width and height, not the exclusive right and bottom of
    // CRect: code 131 at column 500 gives {480, 339, 41, 23}.
    static TBox HeadBox(int cx, int nCode, int top = TOP) { return TBox{cx - 20, RowOf(nCode, top) - 11, 41, 23}; }
    CLocStaveData& Data(int n = 0) { return *page.Set().GetStaveData(n); }

    BeamTestPage page;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
    // Declared last because it is built from the page's set and run info.
    CWholeNoteSearch search;
};

std::vector<int> ResultCodes(const std::vector<TWholeNoteResult>& results)
{
    std::vector<int> codes;
    for (const TWholeNoteResult& r : results)
        codes.push_back(r.code);
    return codes;
}

TEST(WholeNoteSearch, TheSideTestsTellAnOpenOvalFromAFilledOne)
{
    struct Case {
        const char* what;
        bool bFilled;
        int dx;   // the window's left edge from the head's middle
        bool bLine;
        bool bSpace;
    };
    // The same windows go through both tests. Only the filled head separates them: the space test
    // wants a light middle, while the line test looks at the sides and lets a dark middle pass.
    const Case cases[] = {
        {"a whole note centred", false, -15, true, true},
        {"a filled head: the middle is dark", true, -15, true, false},
        {"half off the head", false, 0, false, false},
        {"beside the head", false, 25, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WholeSearchPage page([&](StaffPage& p) {
            if (c.bFilled)
                p.Oval(500, WholeSearchPage::RowOf(131), 20, 11, true);
            else
                WholeSearchPage::Head(p, 500, 131);
        });
        // Rows 340 to 360 fall in the space of code 131. With dx -15 the window spans columns 485
        // to 514, centred in the head; with dx 25 it starts at 525, past the last ink column 520.
        const TBox window{500 + c.dx, WholeSearchPage::RowOf(132), 30, 21};
        TWholeNoteSides sides;
        page.search.TestSidesOnSpace(sides, window, page.Data());
        EXPECT_EQ(sides.bPassed, c.bSpace);
        // The score is tied to the verdict: positive exactly when the test passed.
        EXPECT_EQ(sides.score > 0, c.bSpace);
        EXPECT_EQ(page.search.TestSidesOnLine(window, page.Data()), c.bLine);
    }
    // Windows too small to have sides.
    WholeSearchPage page([](StaffPage& p) { WholeSearchPage::Head(p, 500, 131); });
    TWholeNoteSides sides;
    // One window is 3 rows high, the other below 1 column wide; both must be refused over real
    // ink, where a window of normal size passes.
    page.search.TestSidesOnSpace(sides, TBox{485, 340, 30, 3}, page.Data());
    EXPECT_FALSE(sides.bPassed);
    EXPECT_FALSE(page.search.TestSidesOnLine(TBox{485, 340, 1, 21}, page.Data()));
}

TEST(WholeNoteSearch, ABoxIsSearchedAtEveryLineAndSpaceOfItsStaff)
{
    // Code 136 − p for the staff position p from one space above the staff
    // to one below it.
    for (const int code : {137, 136, 135, 133, 132, 131, 128, 127}) {
        SCOPED_TRACE(code);
        WholeSearchPage page([&](StaffPage& p) { WholeSearchPage::Head(p, 500, code); });
        std::vector<TWholeNoteResult> results;
        page.search.SearchStaffPositions(WholeSearchPage::HeadBox(500, code), results);
        ASSERT_EQ(ResultCodes(results), std::vector<int>{code});
        EXPECT_EQ(results[0].staff, 0);
        // The window found need not match the ink box, so only its middle is held to the head,
        // within 3 columns.
        EXPECT_LE(std::abs(results[0].box.x + results[0].box.width / 2 - 500), 3);
        // One net asked per window taken, of the kind of the position.
        ASSERT_EQ(page.pLog->questions.size(), 1u);
        EXPECT_EQ(page.pLog->questions[0].net,
                  code % 2 == 0 ? ordivo::NetId::WholeNotesOnLineNet : ordivo::NetId::WholeNotesOnSpaceNet);
    }
}

TEST(WholeNoteSearch, TheNetsHaveTheLastWordAndNarrowBoxesAreNotSearched)
{
    WholeSearchPage page([](StaffPage& p) {
        WholeSearchPage::Head(p, 500, 131);
        WholeSearchPage::Head(p, 700, 132);
    });
    // From here the space net refuses everything while the line net still accepts, so the head at
    // 131 is lost and the one at 132 stays.
    page.engine.SetDefault(ordivo::NetId::WholeNotesOnSpaceNet, ScriptedNetEngine::Default::nothing);
    std::vector<TWholeNoteResult> results;
    page.search.SearchStaffPositions(WholeSearchPage::HeadBox(500, 131), results);
    // Both calls share one vector: a search appends to the results and does not clear them.
    page.search.SearchStaffPositions(WholeSearchPage::HeadBox(700, 132), results);
    EXPECT_EQ(ResultCodes(results), std::vector<int>{132});
    const size_t asked = page.pLog->questions.size();
    // Narrower than three quarters of a spacing.
    page.search.SearchStaffPositions(TBox{690, 330, 14, 23}, results);
    // The box is 14 columns wide against a limit of 15 and lies over a real head, so an unchanged
    // question count means it was dropped for its width.
    EXPECT_EQ(page.pLog->questions.size(), asked);
}

TEST(WholeNoteSearch, CandidatesMergeByNearnessButNeverAcrossABarline)
{
    struct Case {
        const char* what;
        bool bBarline;
        bool bLongBarline;
        size_t merged;
    };
    // The two near boxes cover columns 500 to 519 and 535 to 554, a gap of 15 against a spacing of
    // 20. The barlines stand at columns 528 to 530, inside that gap.
    const Case cases[] = {
        {"within a spacing of each other", false, false, 1},
        {"a barline between them", true, false, 2},
        {"a long barline between them", false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WholeSearchPage page(nullptr);
        if (c.bBarline)
            page.page.Set().m_barline.AddSorted(0, CRect(528, 300, 531, 382), false, 1);
        // Long barlines are kept in a list of their own, so the merge has to look in both places.
        if (c.bLongBarline) {
            CLocMgrBarline::TLongBarline barline;
            barline.Take(TBox{528, 290, 3, 100});
            page.page.Set().m_barline.m_longBarlines.push_back(barline);
        }
        page.search.SetCandidates({TBox{500, 330, 20, 20}, TBox{535, 335, 20, 20}, TBox{900, 330, 20, 20}});
        const std::vector<TBox> merged = page.search.MergeCandidates();
        // The box at 900 is too far away to merge with anything, hence the + 1.
        ASSERT_EQ(merged.size(), c.merged + 1);
        // The merged box is the union of the two: columns 500 to 554 and rows 330 to 354.
        if (c.merged == 1) {
            EXPECT_EQ(merged[0], (TBox{500, 330, 55, 25}));
        }
    }
}

TEST(WholeNoteSearch, CandidatesThatARestCoversGoAndTheOthersAreSearched)
{
    WholeSearchPage page([](StaffPage& p) {
        WholeSearchPage::Head(p, 500, 131);
        WholeSearchPage::Head(p, 700, 133);
    });
    // A rest entry over most of the second note, one over a sliver of the
    // first; a box off the page is clipped away.
    page.page.Set().m_rest.AddEntry(0, CRect(680, 300, 715, 340), 4);
    page.page.Set().m_rest.AddEntry(0, CRect(470, 300, 485, 330), 4);
    page.search.SetCandidates({WholeSearchPage::HeadBox(500, 131), WholeSearchPage::HeadBox(700, 133),
                               TBox{-50, 300, 20, 20}});
    // The clipping happens when the candidates are set: the box at -50 ends left of column 0,
    // nothing of it remains, and it is gone before any search.
    ASSERT_EQ(page.search.GetCandidates().size(), 2u);
    std::vector<TWholeNoteResult> results;
    page.search.SearchCandidates(results);
    // The rest test comes later, inside SearchCandidates, which also removes the covered box from
    // the stored candidates.
    EXPECT_EQ(page.search.GetCandidates().size(), 1u);
    EXPECT_EQ(ResultCodes(results), std::vector<int>{131});
}

TEST(WholeNoteSearch, WholeNotesOnAndBetweenLedgerLinesAreFoundThroughTheirRanges)
{
    // Two ledger lines above the staff (rows 280, 260) or below it (400,
    // 420), 70 columns long; the note on or between them or beyond them.
    for (const int code : {138, 139, 140, 141, 126, 125, 124, 123}) {
        SCOPED_TRACE(code);
        WholeSearchPage page([&](StaffPage& p) {
            // The codes run from the first ledger line to the space past the second: 138 is
            // centred on row 280 and 141 on row 250, and below the staff 126 on row 400 and 123 on
            // row 430.
            for (const int row : code > 136 ? std::vector<int>{279, 259} : std::vector<int>{399, 419})
                p.Line(465, 535, row, 2);
            WholeSearchPage::Head(p, 500, code);
        });
        std::vector<TWholeNoteResult> results;
        // No box is passed in; the search has to work out from the ledger lines where to look.
        page.search.SearchLedgers(results);
        ASSERT_EQ(ResultCodes(results), std::vector<int>{code});
        EXPECT_EQ(results[0].staff, 0);
    }
}

TEST(WholeNoteSearch, ALedgerPositionIsSearchedBesideTheLocatedHeadsOnIt)
{
    // The note on the second ledger line above shares its lines with a
    // located head at the left, which is not searched again.
    WholeSearchPage page([](StaffPage& p) {
        p.Line(405, 535, 279, 2);
        p.Line(405, 535, 259, 2);
        p.Oval(440, 260, 12, 9, true);
        WholeSearchPage::Head(p, 500, 140);
    });
    CLocStem& group = page.page.AddGroup(0, CRect(450, 190, 452, 260));
    CLocNote& head = *group.GetNote(0);
    // Columns 428 to 452 are taken by the located head, so free room on the ledger line starts at
    // 453, the exclusive right edge.
    head.headBox = CRect(428, 251, 453, 270);
    group.noteCount = 1;
    std::vector<TWholeNoteResult> results;
    // Position -4 counts half spacings down from the top staff line, so the code is 136 + 4 = 140,
    // on row 260. The range spans columns 405 to 534 and includes the located head.
    page.search.SearchLedgerPosition({TBox{405, 259, 130, 2}}, page.Data(), -4, results);
    ASSERT_EQ(ResultCodes(results), std::vector<int>{140});
    EXPECT_GE(results[0].box.x, 453);
    // Only the middle of the net's box must lie right of the head; its left part may reach over
    // it.
    for (const NetEngineLog::Question& q : page.pLog->questions)
        EXPECT_GE(q.box.x + q.box.width / 2, 453) << "no window over the located head";
}

TEST(WholeNoteSearch, ResultsOfOneStaffWithinAHeadOfEachOtherMakeOneChord)
{
    WholeSearchPage page(nullptr, {300, 600});
    TWholeNoteSet collector(nullptr, &page.page.Set());
    std::vector<TWholeNoteResult> results = {
        {TBox{500, 340, 30, 21}, 131, 0},
        {TBox{530, 330, 30, 21}, 132, 0},   // a second: the same chord
        {TBox{520, 340, 30, 21}, 131, 0},   // the same pitch: not this chord
        {TBox{505, 640, 30, 21}, 131, 1},   // another staff
        {TBox{800, 340, 30, 21}, 133, 0},   // too far away
    };
    // The two staves are kept apart even though the box on the second shares columns with the
    // first three, and the call empties the result list.
    GroupWholeNoteChords(results, collector);
    EXPECT_TRUE(results.empty());
    const auto& upper = collector.GetGroups(0);
    // Three chords are formed on the first staff but two groups remain: 131 with 132, which takes
    // in the second 131 without growing, and 133 by itself.
    ASSERT_EQ(upper.size(), 2u);
    // The lone 131 joins the chord's group at the collector, which keeps
    // one head per pitch.
    EXPECT_EQ(upper[0]->noteCount, 2);
    EXPECT_TRUE(upper[0]->HasPitch(131));
    EXPECT_TRUE(upper[0]->HasPitch(132));
    EXPECT_EQ(upper[1]->noteCount, 1);
    ASSERT_EQ(collector.GetGroups(1).size(), 1u);
    EXPECT_EQ(collector.GetGroups(1)[0]->noteCount, 1);
}

// Ink at (x, y) of the recogniser's current page bitmap.
bool WholeSearchInkAt(test::DrawnPageRun& run, int x, int y)
{
    // The header is read afresh on each call, so the answer follows whichever bitmap the run info
    // points to at that moment.
    const BITMAPINFOHEADER& header = *run.info.pBitmapHeader;
    // Skips the colour table of a two-colour bitmap, two entries of 4 bytes, to reach the pixels.
    const BYTE* pBits = reinterpret_cast<const BYTE*>(&header) + header.biSize + 8;
    const int width = static_cast<int>(header.biWidth);
    const int height = static_cast<int>(header.biHeight);
    // Rows are stored bottom up, the leftmost pixel is the high bit of its byte, and a zero bit is
    // ink. Column 450 is in byte 56 under mask 0x20.
    return (pBits[size_t(height - 1 - y) * PageRowBytes(width) + (x >> 3)] & (0x80 >> (x & 7))) == 0;
}

TEST(WholeNoteSearch, ALocatedGroupsPartsOutsideTheStaffComeBackFromTheSavedPage)
{
    // A note on the first ledger line above, its stem up from it, erased.
    WholeSearchPage page([](StaffPage& p) {
        p.Line(420, 460, 279, 2);
        p.Oval(440, 280, 11, 9, true);
        p.Stem(449, 200, 330);
    });
    CLocMgrSet& set = page.page.Set();
    CLocStem& group = page.page.AddGroup(0, CRect(449, 200, 451, 330));
    group.notes[0].headBox = CRect(429, 271, 452, 290);
    group.noteCount = 1;
    test::DrawnPageRun& run = *page.page.run;
    ASSERT_EQ(set.PaintOutLocatedSymbols(&run.info, *run.table, nullptr), 1);
    // The three points must be white before the restore, or finding ink there afterwards would
    // prove nothing. Row 315 lies between the staff lines at 300 and 320, so ink there could only
    // come from the stem.
    ASSERT_FALSE(WholeSearchInkAt(run, 440, 279));
    ASSERT_FALSE(WholeSearchInkAt(run, 450, 250));
    ASSERT_FALSE(WholeSearchInkAt(run, 450, 315));
    // Copies the group's parts from the spare bitmap, which still has the page as it was before
    // erasing, and leaves the rows of the staff alone.
    group.RestoreOutsideStaff(set.m_eraser, set.m_pSpareBitmap.get(), page.Data().params);
    EXPECT_TRUE(WholeSearchInkAt(run, 440, 279)) << "the ledger line through the head";
    EXPECT_TRUE(WholeSearchInkAt(run, 450, 250)) << "the stem above the staff";
    EXPECT_FALSE(WholeSearchInkAt(run, 450, 315)) << "the stem inside the staff stays erased";
    // Without a saved page nothing changes.
    set.m_eraser.EraseRect(CRect(420, 270, 460, 290));
    group.RestoreOutsideStaff(set.m_eraser, nullptr, page.Data().params);
    EXPECT_FALSE(WholeSearchInkAt(run, 440, 279));
}

TEST(WholeNoteSearch, TheLedgerSearchLeavesTheErasedPageInPlace)
{
    // A located note on the first ledger line above at the left, a whole
    // note on the second at the right.
    WholeSearchPage page([](StaffPage& p) {
        p.Line(420, 460, 279, 2);
        p.Oval(440, 280, 11, 9, true);
        p.Stem(449, 200, 280);
        p.Line(465, 535, 279, 2);
        p.Line(465, 535, 259, 2);
        WholeSearchPage::Head(p, 500, 140);
    });
    CLocMgrSet& set = page.page.Set();
    CLocStem& group = page.page.AddGroup(0, CRect(449, 200, 451, 280));
    group.notes[0].headBox = CRect(429, 271, 452, 290);
    group.noteCount = 1;
    test::DrawnPageRun& run = *page.page.run;
    ASSERT_EQ(set.PaintOutLocatedSymbols(&run.info, *run.table, nullptr), 1);
    // Taken after the painting out, because the erased page's bitmap is the one that must be
    // current again when the search returns.
    BYTE* pErased = reinterpret_cast<BYTE*>(run.info.pBitmapHeader);
    std::vector<TWholeNoteResult> results;
    page.search.SearchLedgers(results);
    EXPECT_EQ(ResultCodes(results), std::vector<int>{140});
    // Address, pixel and runs are checked one by one: the same address could hold restored ink,
    // and a correct bitmap could be paired with runs built from another page.
    EXPECT_EQ(reinterpret_cast<BYTE*>(run.info.pBitmapHeader), pErased);
    EXPECT_FALSE(WholeSearchInkAt(run, 440, 279));
    int y = 279;
    int end = 0;
    // Column 440 at row 279 held the located head's ink, so a white run there means the run image
    // matches the erased bitmap.
    EXPECT_EQ(set.GetRunImage()->GetColumnRunAt(440, y, end), RUN_WHITE) << "the runs are the erased page's";
}

} // namespace
} // namespace tv
