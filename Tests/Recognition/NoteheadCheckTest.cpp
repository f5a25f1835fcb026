// The note-head check beside a stem: head widths on column profiles, the
// solid and hollow tests on drawn heads, the note-head net's word on a
// hollow result, and the solid-only check answering as the full one on
// rendered snippets.

#include "BeamTestPage.h"
#include "ScriptedNetEngine.h"
#include "SnippetPassRun.h"
#include "Recognition/ColumnBandCounts.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/NoteheadCheck.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::NetEngineLog;
using test::ScriptedNetEngine;

// Staff lines at 100 .. 180 (spacing 20, the filled-head mean 20, the
// hollow one 22); the stem stands at x 600, 2 wide, from 60 to 240.
constexpr int HEAD_CHECK_STEM_X = 600;

struct HeadCheckPage {
    explicit HeadCheckPage(const std::function<void(test::StaffPage&)>& draw)
        : page({100},
               [&](test::StaffPage& p) {
                   p.Stem(HEAD_CHECK_STEM_X, 60, 240);
                   draw(p);
               }),
          pLog(std::make_shared<NetEngineLog>()), engine(pLog)
    {
        page.Set().SetNetEngine(&engine);
        note.locSet = &page.Set();
    }
    ~HeadCheckPage() { page.Set().SetNetEngine(nullptr); }
    // The head box beside the stem at staff position p, 22 x 18.
    static CRect BoxAt(int p, bool bLeft)
    {
        const int cy = 100 + 10 * p;
        return bLeft ? CRect(HEAD_CHECK_STEM_X - 22, cy - 9, HEAD_CHECK_STEM_X, cy + 9)
                     : CRect(HEAD_CHECK_STEM_X + 2, cy - 9, HEAD_CHECK_STEM_X + 24, cy + 9);
    }
    int Check(int p, bool bLeft) { return CheckNoteheadBesideStem(note, bLeft ? 1 : 0, 136 - p, BoxAt(p, bLeft), page.Params(0)); }

    BeamTestPage page;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
    CLocNote note;
};

void DrawHead(test::StaffPage& page, int p, bool bLeft, bool bFilled)
{
    const int cy = 100 + 10 * p;
    page.Oval(bLeft ? HEAD_CHECK_STEM_X - 9 : HEAD_CHECK_STEM_X + 10, cy, 11, 9, bFilled);
}

TEST(NoteheadCheck, FilledHeadsOnLinesSpacesAndLedgerPositionsAreSolid)
{
    // Inner columns fully black: solid at once, score 1, the box cut to the
    // head's width on the stem's side.
    for (const int p : {3, 4, -2, 10})
        for (const bool bLeft : {true, false}) {
            SCOPED_TRACE(testing::Message() << "position " << p << (bLeft ? " left" : " right"));
            HeadCheckPage page([&](test::StaffPage& s) { DrawHead(s, p, bLeft, true); });
            EXPECT_EQ(page.Check(p, bLeft), 1);
            EXPECT_EQ(page.note.valid, 1);
            EXPECT_EQ(page.note.filledHead, 1);
            EXPECT_EQ(page.note.left, bLeft ? 1 : 0);
            EXPECT_EQ(page.note.pitch, 136 - p);
            EXPECT_DOUBLE_EQ(page.note.score, 1.0);
            const CRect box = HeadCheckPage::BoxAt(p, bLeft);
            EXPECT_EQ(bLeft ? page.note.headBox.right : page.note.headBox.left, bLeft ? box.right : box.left);
            EXPECT_GE(page.note.headBox.Width(), 18);
            EXPECT_LE(page.note.headBox.Width(), 22);
        }
}

// An engraved half-note head beside the stem at staff position p, with
// its ledger line above or below the staff.
void DrawHalfHead(test::StaffPage& page, int p, bool bLeft)
{
    const int cy = 100 + 10 * p;
    const int cx = bLeft ? HEAD_CHECK_STEM_X - 10 : HEAD_CHECK_STEM_X + 11;
    if (p % 2 == 0 && (p < 0 || p > 8))
        page.Line(cx - 16, cx + 16, cy, 2);
    page.HalfHead(cx, cy, 12, 10);
}

TEST(NoteheadCheck, HalfNoteHeadsOnLinesSpacesAndLedgerPositionsAreHollow)
{
    // Both stages pass: hollow, with the first stage's flag set; the box
    // keeps its edge on the stem's side.
    for (const int p : {3, 4, -1, -2, 9, 10})
        for (const bool bLeft : {true, false}) {
            SCOPED_TRACE(testing::Message() << "position " << p << (bLeft ? " left" : " right"));
            HeadCheckPage page([&](test::StaffPage& s) { DrawHalfHead(s, p, bLeft); });
            EXPECT_EQ(page.Check(p, bLeft), 1);
            EXPECT_EQ(page.note.valid, 1);
            EXPECT_EQ(page.note.filledHead, 0);
            EXPECT_EQ(page.note.hollowStage1, 1);
            EXPECT_GT(page.note.score, 0.9);
            const CRect box = HeadCheckPage::BoxAt(p, bLeft);
            EXPECT_EQ(bLeft ? page.note.headBox.right : page.note.headBox.left, bLeft ? box.right : box.left);
        }
}

TEST(NoteheadCheck, RingsThatAreNoHalfNoteHeadsAreNotHollow)
{
    // An upright ring has no slanted hole; a half head whose ring is
    // broken above and below has a hole running out of the head.
    struct Case {
        const char* what;
        std::function<void(test::StaffPage&)> draw;
    };
    const std::vector<Case> cases = {
        {"upright ring", [](test::StaffPage& s) { s.Oval(HEAD_CHECK_STEM_X - 10, 130, 11, 9, false); }},
        {"broken ring",
         [](test::StaffPage& s) {
             s.HalfHead(HEAD_CHECK_STEM_X - 10, 130, 12, 10);
             for (int y = 118; y < 143; ++y)
                 for (int x = HEAD_CHECK_STEM_X - 12; x < HEAD_CHECK_STEM_X - 8; ++x)
                     s.Clear(x, y);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadCheckPage page(c.draw);
        page.Check(3, true);
        EXPECT_FALSE(page.note.valid == 1 && page.note.filledHead == 0);
    }
}

TEST(NoteheadCheck, NoHeadOnBarePaperOrANarrowStroke)
{
    HeadCheckPage bare([](test::StaffPage&) {});
    EXPECT_EQ(bare.Check(3, true), 0);
    EXPECT_EQ(bare.note.valid, 0);
    EXPECT_EQ(bare.note.pitch, 133);
    EXPECT_EQ(bare.note.left, 1);
    // A block narrower than a sixth of the staff height (80 / 6) beside the
    // stem is neither solid nor hollow.
    HeadCheckPage narrow([](test::StaffPage& s) { s.Fill(CRect(HEAD_CHECK_STEM_X - 10, 121, HEAD_CHECK_STEM_X, 139)); });
    EXPECT_EQ(narrow.Check(3, true), 0);
    // An empty box is no head.
    EXPECT_EQ(CheckNoteheadBesideStem(narrow.note, 1, 133, CRect(590, 130, 590, 140), narrow.page.Params(0)), 0);
}

TEST(NoteheadCheck, TheNetIsAskedOnlyForAHollowResultOfANoteThatWantsIt)
{
    // A solid head with tryFlagA set: no question to the note-head net.
    HeadCheckPage solid([](test::StaffPage& s) { DrawHead(s, 4, true, true); });
    solid.note.tryFlagA = 1;
    solid.engine.SetDefault(ordivo::NetId::NoteheadsNet, ScriptedNetEngine::Default::confirm);
    EXPECT_EQ(solid.Check(4, true), 1);
    EXPECT_TRUE(solid.pLog->questions.empty());
    // Nothing found: no question either.
    HeadCheckPage bare([](test::StaffPage&) {});
    bare.note.tryFlagA = 1;
    EXPECT_EQ(bare.Check(4, true), 0);
    EXPECT_TRUE(bare.pLog->questions.empty());
}

TEST(NoteheadCheck, TheNetHasTheLastWordOnAHollowHead)
{
    // The net is asked about the square of side 60 around the hollow head
    // found: 171 removes the head, 170 makes it solid, the hollow label or
    // no answer keeps it hollow.
    struct Case {
        int label;
        int valid;
        int filledHead;
    };
    for (const Case& c : {Case{171, 0, 0}, Case{170, 1, 1}, Case{169, 1, 0}, Case{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "label " << c.label);
        HeadCheckPage page([](test::StaffPage& s) { DrawHalfHead(s, 3, true); });
        ASSERT_EQ(page.Check(3, true), 1);
        ASSERT_EQ(page.note.filledHead, 0);
        ASSERT_TRUE(page.pLog->questions.empty());
        const CRect head = page.note.headBox;
        const TBox square = MakeNetBoxAroundRect(TBox{head.left, head.top, head.Width(), head.Height()}, 20);
        EXPECT_EQ(square.width, 60);
        page.engine.Script(ordivo::NetId::NoteheadsNet, square, c.label);
        page.note.Reset();
        page.note.tryFlagA = 1;
        EXPECT_EQ(page.Check(3, true), c.valid);
        EXPECT_EQ(page.note.valid, c.valid);
        EXPECT_EQ(page.note.filledHead, c.filledHead);
        ASSERT_EQ(page.pLog->questions.size(), 1u);
        EXPECT_EQ(page.pLog->questions[0].net, ordivo::NetId::NoteheadsNet);
        EXPECT_EQ(page.pLog->questions[0].box, square);
    }
}

// The full check's and the solid-only check's answers over head-sized
// boxes on both sides of every column that is black at some staff
// position of a rendered snippet, as the loose-head pass places them.
struct TSolidCheckTally {
    int nBoxes = 0;
    int nSolid = 0;
    int nHollow = 0;
    int nDisagreements = 0;
};

TSolidCheckTally CompareSolidChecks(const QString& piece)
{
    TSolidCheckTally tally;
    test::ObserveSnippetPass(piece, "FindLooseHeadsOnAllStaves", [&](CLocMgrSet& set) {
        const CRunLengthImage& image = *set.GetRunImage();
        for (int nStaff = 0; nStaff < set.GetStaveCount(); ++nStaff) {
            TStaveParams& params = set.GetStaveData(nStaff)->params;
            const TStaffRecord& record = *params.pStaff;
            const int L = record.knots[0].lineCount();
            const int half = (9 * params.flaggedWidth.mean / 8 + 1) / 2;
            const int h = record.lineSpacing() - 2;
            CLocNote full(&set);
            CLocNote solid(&set);
            CColumnBandCounts bandCounts(image);
            for (int k = 0; k + 1 < std::min(record.knotCount(), STAFF_RECORD_MAX_KNOTS); ++k) {
                for (int p = -2 * (L - 1); p < 4 * (L - 1); ++p) {
                    const int y = StaffPositionY(record.knots[k], p);
                    for (int x = record.knots[k].x(); x < record.knots[k + 1].x(); ++x) {
                        int nStart = y;
                        int nEnd = 0;
                        if (image.GetColumnRunAt(x, nStart, nEnd) != RUN_BLACK)
                            continue;
                        for (int nLeft : {0, 1}) {
                            const CRect box(x - half, y - h / 2, x + half, y - h / 2 + h);
                            const int nFull = CheckNoteheadBesideStem(full, nLeft, p, box, params);
                            const bool bSolid = nFull != 0 && full.filledHead != 0;
                            const int nSolidOnly =
                                CheckSolidNoteheadBesideStem(solid, nLeft, p, box, params, bandCounts);
                            ++tally.nBoxes;
                            tally.nSolid += bSolid ? 1 : 0;
                            tally.nHollow += nFull != 0 && !bSolid ? 1 : 0;
                            if (nSolidOnly != (bSolid ? 1 : 0) || (bSolid && solid.headBox != full.headBox))
                                ++tally.nDisagreements;
                        }
                    }
                }
            }
        }
    });
    return tally;
}

TEST(NoteheadCheck, TheSolidOnlyCheckAnswersAsTheFullCheckOnRenderedSnippets)
{
    // Quarters and halves: both kinds of head are among the boxes.
    TSolidCheckTally total;
    for (const char* pszPiece : {"pages/snippets/snippet-stem-chords-300", "pages/snippets/snippet-stem-halves-300"}) {
        SCOPED_TRACE(pszPiece);
        const TSolidCheckTally tally = CompareSolidChecks(QString::fromLatin1(pszPiece));
        std::printf("%s: %d boxes, %d solid, %d hollow\n", pszPiece, tally.nBoxes, tally.nSolid, tally.nHollow);
        EXPECT_EQ(tally.nDisagreements, 0);
        total.nSolid += tally.nSolid;
        total.nHollow += tally.nHollow;
    }
    EXPECT_GT(total.nSolid, 20);
    EXPECT_GT(total.nHollow, 20);
}

TEST(NoteheadCheck, WidthsOnColumnProfiles)
{
    struct Case {
        const char* what;
        std::vector<int16_t> profile;
        int a;
        bool bFromEnd;
        int byDrop;   // height 10
        int bySteps;
    };
    const std::vector<Case> cases = {
        // A head of 6 columns, then paper: the drop after the head.
        {"head then paper", {9, 9, 9, 9, 9, 9, 0, 0, 0, 0}, 6, false, 7, 6},
        {"the same from the end", {0, 0, 0, 0, 9, 9, 9, 9, 9, 9}, 6, true, 7, 6},
        // All dark: the walk runs to the far end.
        {"all dark", {9, 9, 9, 9, 9, 9, 9, 9}, 8, false, 8, 8},
        // Two heads side by side: a valley at 5 splits them.
        {"valley", {9, 9, 9, 9, 9, 2, 9, 9, 9, 9, 9, 9}, 5, false, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.profile.size());
        EXPECT_EQ(WidthByDrop(c.profile.data(), n, c.a, 10, c.bFromEnd), c.byDrop);
        EXPECT_EQ(WidthBySteps(c.profile.data(), n, c.a, c.bFromEnd), c.bySteps);
    }
    EXPECT_EQ(WidthByDrop(nullptr, 0, 6, 10, false), -1);
    EXPECT_EQ(WidthBySteps(nullptr, 0, 6, false), -1);
}

TEST(NoteheadCheck, TheNetBoxIsASquareCentredOnTheHead)
{
    // Side 2 (3 * 20 / 2) = 60 around the centre (109, 54).
    EXPECT_EQ(MakeNetBoxAroundRect(TBox{100, 45, 20, 19}, 20), (TBox{79, 24, 60, 60}));
    EXPECT_EQ(MakeNetBoxAroundRect(TBox{100, 45, 20, 19}, 7), (TBox{99, 44, 20, 20}));
}

} // namespace
} // namespace tv
