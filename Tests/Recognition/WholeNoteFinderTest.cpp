/*
 * Checks the whole-note finder on small pages drawn in code, with a scripted net standing in for a
 * real one. The fixture draws a staff and its shapes, gives the finder the page's run image and
 * lets the net accept everything, so a refusal comes from the finder's own measurements unless a
 * test scripts the net otherwise. Several tests go through FindWholeNotes, which takes a box and a
 * staff number; others call SetStaff first and then a single step, VerifyHead or CountCrossings.
 * Accepted heads gather in the finder's list, which the tests read back as pitch codes.
 */
#include "Recognition/WholeNoteFinder.h"

#include "BeamTestPage.h"
#include "Recognition/Ordivo/SymbolKinds.h"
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

// One staff (top line 300, spacing 20, lines 2 rows thick) with whole-note
// heads drawn on it, a finder over it and a net that takes every head
// unless the test scripts otherwise.
class WholeHeadPage {
public:
    // The finder gets raw pointers into the page, its run table and the profile, which has one
    // entry per page column, so this object must outlive every search.
    explicit WholeHeadPage(const std::function<void(StaffPage&)>& draw)
        : page({TOP}, draw), pLog(std::make_shared<NetEngineLog>()), engine(pLog),
          profile(static_cast<size_t>(page.page.Width())),
          finder(page.Set().GetRunImage(), nullptr, page.run->table.get(), profile.data(), &page.Set())
    {
        engine.SetDefault(ordivo::NetId::WholeNotesNet, ScriptedNetEngine::Default::confirm);
        page.Set().SetNetEngine(&engine);
    }
    // Members are destroyed in reverse order, the engine before the page, so the set has to let go
    // of the engine here or it would be left with a pointer to a dead object.
    ~WholeHeadPage() { page.Set().SetNetEngine(nullptr); }

    static constexpr int TOP = 300;
    static constexpr int S = 20;
    static constexpr int RX = 20;
    static constexpr int RY = 11;
    // The middle row of the pitch code's line or space (lines 2 rows thick).
    static int RowOf(int nCode) { return TOP + 80 - (nCode - WHOLE_NOTE_BOTTOM_LINE) * S / 2; }
    static void Head(StaffPage& p, int cx, int nCode) { p.WholeHead(cx, RowOf(nCode), RX, RY); }
    // The drawn head's ink box.
    static CRect HeadBox(int cx, int nCode)
    {
        // Right and bottom lie one past the last ink pixel, hence the + 1: code 131 at column 500
        // is centred on row 350 and gets (480, 339, 521, 362), 41 columns by 23 rows.
        return CRect(cx - RX, RowOf(nCode) - RY, cx + RX + 1, RowOf(nCode) + RY + 1);
    }

    // Members are built in this order: the engine needs the log, and the finder needs the page and
    // the profile, so it stays last.
    BeamTestPage page;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
    std::vector<int16_t> profile;
    CWholeNoteFinder finder;
};

// The ledger lines of a staff position outside the staff, 40 columns
// around x: every line and (for a position in a space) none beyond it.
void DrawLedgersFor(StaffPage& p, int x, int nCode)
{
    // Half spacings beyond the outer staff line; k / 2 rounds down, so a space gets only the lines
    // before it. Code 139 is 3 steps above 136 and gets one line, at 138; code 137 gets none, and
    // codes inside the staff give k <= 0 and skip the loop.
    const int k = nCode > WHOLE_NOTE_TOP_LINE ? nCode - WHOLE_NOTE_TOP_LINE : WHOLE_NOTE_BOTTOM_LINE - nCode;
    for (int i = 1; i <= k / 2; ++i) {
        const int step = nCode > WHOLE_NOTE_TOP_LINE ? WHOLE_NOTE_TOP_LINE + 2 * i : WHOLE_NOTE_BOTTOM_LINE - 2 * i;
        // The line reaches about ten columns past each side of a head of half-width 20, so part of
        // it shows beside the ink of the oval.
        p.Line(x - 30, x + 30, WholeHeadPage::RowOf(step) - 1, 2);
    }
}

std::vector<int> CodesOf(const CWholeNoteFinder& finder)
{
    std::vector<int> codes;
    for (int i = 0; i < finder.GetCount(); ++i)
        codes.push_back(finder.GetCode(i));
    return codes;
}

TEST(WholeNoteFinder, AHeadIsFoundWithThePitchOfItsLineOrSpace)
{
    // In spaces and on lines, inside the staff, just outside it and on
    // the ledger lines above and below.
    for (const int code : {129, 131, 135, 128, 132, 136, 127, 137, 138, 139, 140, 142, 126, 124, 122}) {
        SCOPED_TRACE(code);
        WholeHeadPage page([&](StaffPage& p) {
            DrawLedgersFor(p, 500, code);
            WholeHeadPage::Head(p, 500, code);
        });
        // An ASSERT, because GetHead(0) below needs a list that holds a head.
        ASSERT_TRUE(page.finder.FindWholeNotes(WholeHeadPage::HeadBox(500, code), 0));
        EXPECT_EQ(CodesOf(page.finder), std::vector<int>{code});
        const CRect& head = page.finder.GetHead(0);
        EXPECT_LE(std::abs((head.left + head.right) / 2 - 500), 2);
        EXPECT_LE(std::abs((head.top + head.bottom) / 2 - WholeHeadPage::RowOf(code)), 2);
        // The bottom line has code 128 and each step is half a spacing, so lines have even codes
        // and spaces odd ones, outside the staff as well.
        EXPECT_EQ(page.finder.IsOnLine(), code % 2 == 0);
    }
}

TEST(WholeNoteFinder, ShapesThatAreNoWholeNoteAreRejected)
{
    struct Case {
        const char* what;
        std::function<void(StaffPage&)> draw;
        CRect box;
    };
    const int y = WholeHeadPage::RowOf(131);
    const Case cases[] = {
        {"a filled head has no hole", [&](StaffPage& p) { p.Oval(500, y, 20, 11, true); },
         WholeHeadPage::HeadBox(500, 131)},
        {"a half note's head on its stem: the box is taller than a head",
         [&](StaffPage& p) {
             // The head alone would be about 21 rows high; with the stem the box spans rows 280 to
             // 360, which is 81 rows or four spacings.
             p.HalfHead(500, y, 14, 10);
             p.Stem(512, y - 70, y);
         },
         CRect(486, y - 70, 515, y + 11)},
        {"a black run inside the hole",
         [&](StaffPage& p) {
             WholeHeadPage::Head(p, 500, 131);
             p.Fill(CRect(497, y - 1, 503, y + 2));
         },
         WholeHeadPage::HeadBox(500, 131)},
        {"an oval open at the top",
         [&](StaffPage& p) {
             // Cuts a gap 17 columns wide through rows 339 to 345, so the hole is no longer closed
             // in above.
             WholeHeadPage::Head(p, 500, 131);
             for (int row = y - 11; row < y - 4; ++row)
                 for (int x = 492; x < 509; ++x)
                     p.Clear(x, row);
         },
         WholeHeadPage::HeadBox(500, 131)},
        {"a head too small for the staff", [&](StaffPage& p) { p.WholeHead(500, y, 10, 6); },
         CRect(490, y - 6, 511, y + 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The net would accept any of these shapes, so each refusal has to come from the finder's
        // own tests.
        WholeHeadPage page(c.draw);
        EXPECT_FALSE(page.finder.FindWholeNotes(c.box, 0));
        EXPECT_EQ(page.finder.GetCount(), 0);
    }
}

// Looks at the measure behind the black-run rejection above. A middle row of the filled oval meets
// three black runs, the two walls and the patch, yet the expected value is 9, far from the 2 of an
// open oval.
TEST(WholeNoteFinder, ARunInTheHoleCountsNineCrossings)
{
    const int y = WholeHeadPage::RowOf(131);
    WholeHeadPage plain([](StaffPage& p) { WholeHeadPage::Head(p, 500, 131); });
    WholeHeadPage filled([&](StaffPage& p) {
        WholeHeadPage::Head(p, 500, 131);
        p.Fill(CRect(497, y - 1, 503, y + 2));
    });
    const CRect box(482, y - 11, 518, y + 11);
    // CountCrossings and VerifyHead take no staff number, so the staff is chosen first;
    // FindWholeNotes gets it as an argument.
    ASSERT_TRUE(plain.finder.SetStaff(0));
    ASSERT_TRUE(filled.finder.SetStaff(0));
    EXPECT_EQ(plain.finder.CountCrossings(box), 2);
    EXPECT_EQ(filled.finder.CountCrossings(box), 9);
}

TEST(WholeNoteFinder, AHeadBelowTheStaffNeedsExactlyItsLedgerLines)
{
    // Code 122 lies on the third line below the staff (rows 400, 420, 440).
    struct Case {
        std::vector<int> lines;
        bool bFound;
        int counted;
    };
    // The count runs outward from the staff and stops at the first gap: with 400 and 440 drawn
    // only 400 counts, giving 1, although the line through the head itself is there. The head
    // passes only when the count reaches the 3 its code asks for, (128 - 122) / 2.
    const Case cases[] = {
        {{400, 420, 440}, true, 3},
        {{420, 440}, false, 0},   // the first line missing: none counts
        {{400, 440}, false, 1},
        {{400, 420, 440, 460}, true, 3},   // a line beyond the head is not its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        WholeHeadPage page([&](StaffPage& p) {
            for (const int row : c.lines)
                p.Line(470, 530, row, 2);
            WholeHeadPage::Head(p, 500, 122);
        });
        CRect box = WholeHeadPage::HeadBox(500, 122);
        ASSERT_TRUE(page.finder.SetStaff(0));
        EXPECT_EQ(page.finder.VerifyHead(box), c.bFound);
        // Code and ledger count are checked after refusals too, so VerifyHead must leave both
        // readable whichever way it decides.
        EXPECT_EQ(page.finder.GetTestCode(), 122);
        EXPECT_EQ(page.finder.GetLedgerCount(), c.counted);
    }
}

TEST(WholeNoteFinder, TheSecondHeadOfAChordWithSecondsIsFoundBesideTheFirst)
{
    // LilyPond's seconds: the upper head right of the lower one, touching.
    struct Case {
        int lower;
        bool bOfferLower;
    };
    // Either head may be the one offered, so the search for a neighbour has to work both upwards
    // to the right and downwards to the left. Code 138 adds the case of a ledger line running
    // through the pair.
    for (const Case& c : {Case{131, true}, Case{131, false}, Case{132, true}, Case{138, true}}) {
        SCOPED_TRACE(c.lower);
        WholeHeadPage page([&](StaffPage& p) {
            // One ledger line under both heads.
            DrawLedgersFor(p, 500, c.lower + 1);
            DrawLedgersFor(p, 540, c.lower + 1);
            WholeHeadPage::Head(p, 500, c.lower);
            // Centres 40 columns apart make the ink boxes share column 520, and the upper head
            // sits 10 rows higher.
            WholeHeadPage::Head(p, 540, c.lower + 1);
        });
        const CRect offered =
            c.bOfferLower ? WholeHeadPage::HeadBox(500, c.lower) : WholeHeadPage::HeadBox(540, c.lower + 1);
        ASSERT_TRUE(page.finder.FindWholeNotes(offered, 0));
        std::vector<int> codes = CodesOf(page.finder);
        // The list order may depend on which head was offered, so only the set of codes is
        // compared.
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(codes, (std::vector<int>{c.lower, c.lower + 1}));
    }
}

TEST(WholeNoteFinder, AHeadAtAPitchTheListHoldsIsADuplicate)
{
    WholeHeadPage page([](StaffPage& p) {
        WholeHeadPage::Head(p, 500, 131);
        WholeHeadPage::Head(p, 600, 131);
    });
    CRect first = WholeHeadPage::HeadBox(500, 131);
    CRect again = WholeHeadPage::HeadBox(500, 131);
    CRect beside = WholeHeadPage::HeadBox(600, 131);
    ASSERT_TRUE(page.finder.SetStaff(0));
    EXPECT_TRUE(page.finder.VerifyHead(first));
    EXPECT_FALSE(page.finder.VerifyHead(again));
    // This head is 100 columns away and still refused: the list is searched by pitch alone, not by
    // place.
    EXPECT_FALSE(page.finder.VerifyHead(beside));
    EXPECT_EQ(page.finder.GetCount(), 1);
    // A new box starts a new list.
    EXPECT_TRUE(page.finder.FindWholeNotes(WholeHeadPage::HeadBox(600, 131), 0));
    // The list still held 131 from the first VerifyHead, so this head could only be accepted
    // because FindWholeNotes emptied it first.
    EXPECT_EQ(CodesOf(page.finder), std::vector<int>{131});
}

TEST(WholeNoteFinder, TheNetDecidesEveryHeadWhoseNetBoxLiesOnThePage)
{
    struct Case {
        int x;
        bool bNetTakes;
        int heads;
        int asked;
    };
    // The head at column 22 has its ink in columns 2 to 42. Where no question can be put to the
    // net, the finder's own tests decide, so the head is kept with a count of zero questions.
    const Case cases[] = {
        {500, true, 1, 1},
        {500, false, 0, 1},
        // The net's square reaches past the page's left edge: unasked.
        {22, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        WholeHeadPage page([&](StaffPage& p) { WholeHeadPage::Head(p, c.x, 131); });
        if (!c.bNetTakes)
            page.engine.SetDefault(ordivo::NetId::WholeNotesNet, ScriptedNetEngine::Default::nothing);
        EXPECT_EQ(page.finder.FindWholeNotes(WholeHeadPage::HeadBox(c.x, 131), 0), c.heads > 0);
        EXPECT_EQ(page.finder.GetCount(), c.heads);
        // The log is shared with the engine and counts questions, not acceptances: a head the net
        // refuses still costs one.
        EXPECT_EQ(static_cast<int>(page.pLog->questions.size()), c.asked);
    }
}

TEST(WholeNoteFinder, BoxesOfNoStaffOrTooLowForAHeadFindNothing)
{
    WholeHeadPage page([](StaffPage& p) { WholeHeadPage::Head(p, 500, 131); });
    EXPECT_FALSE(page.finder.FindWholeNotes(WholeHeadPage::HeadBox(500, 131), CWholeNoteFinder::maxStaff + 1));
    EXPECT_FALSE(page.finder.FindWholeNotes(WholeHeadPage::HeadBox(500, 131), -1));
    // Shorter than 0.9 spacings: no slice.
    const int y = WholeHeadPage::RowOf(131);
    // Rows 342 to 358 make 17, just under 0.9 × 20 = 18.
    EXPECT_FALSE(page.finder.FindWholeNotes(CRect(480, y - 8, 521, y + 9), 0));
    // All three boxes are turned away before the net is consulted.
    EXPECT_TRUE(page.pLog->questions.empty());
}

TEST(WholeNoteFinder, TheResultListKeepsAtMostTwentyHeads)
{
    // The list methods used here need no page, so the finder is built without one.
    CWholeNoteFinder list(nullptr, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 25; ++i)
        list.AddHead(CRect(10 * i, 0, 10 * i + 8, 8), 100 + i);
    EXPECT_EQ(list.GetCount(), CWholeNoteFinder::maxHeads);
    // The first twenty heads stay and later ones are dropped: index 19 holds 100 + 19.
    EXPECT_EQ(list.GetCode(19), 119);
    TWholeNoteCandidate candidate;
    // The candidate has room for fewer heads than the list, so the copy stops at LOC_STEM_NOTES
    // and keeps the list's order from the front.
    list.FillCandidate(candidate);
    EXPECT_EQ(candidate.count, LOC_STEM_NOTES);
    EXPECT_EQ(candidate.positions[3], 103);
    EXPECT_EQ(candidate.boxes[3], CRect(30, 0, 38, 8));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
} // namespace tv
