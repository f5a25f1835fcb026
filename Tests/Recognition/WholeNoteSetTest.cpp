#include "Recognition/WholeNoteSet.h"

#include "DrawnPage.h"
#include "Recognition/LedgerLines.h"
#include "Recognition/LocMgrSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::StaffPage;

// A set over a drawn page whose dots are told by the test: the dot finder
// gives the first listed dot inside the box, the net takes those not
// listed as rejected.
class DottedSet : public CLocMgrSet {
public:
    using CLocMgrSet::CLocMgrSet;
    int FindSmallDot(const CRect& box, int16_t*, int16_t*, int nMinSize, int nMaxSize, CRect& dot, int) override
    {
        lastSizes = {nMinSize, nMaxSize};
        for (const CRect& candidate : dots)
            if (candidate.left >= box.left && candidate.right <= box.right && candidate.top >= box.top &&
                candidate.bottom <= box.bottom) {
                dot = candidate;
                return candidate.left;
            }
        return 0;
    }
    bool IsDotByNet(const CRect& dot, int) override
    {
        for (const CRect& bad : rejected)
            if (bad == dot)
                return false;
        return true;
    }

    std::vector<CRect> dots;
    std::vector<CRect> rejected;
    std::pair<int, int> lastSizes;
};

// One staff (top line 300, spacing 20, bottom line 380) on a drawn page, in
// a set of its own.
class WholeNotePage {
public:
    explicit WholeNotePage(const std::function<void(StaffPage&)>& draw) : page(1200, 900)
    {
        auto scratch = std::make_unique<TStaffTable>();
        page.StraightStaff(scratch->records[0], 50, 1150, TOP);
        if (draw)
            draw(page);
        run = std::make_unique<DrawnPageRun>(page);
        *run->table = *scratch;
        run->table->staffCount() = 1;
        TStaffTable* pTable = run->table.get();
        m_ppTable = std::make_unique<TStaffTable*>(pTable);
        set = std::make_unique<DottedSet>(run->Set().GetRunImage(), m_ppTable.get(), &run->recognizer);
        set->InitStaveParams(0, &pTable->records[0], &run->recognizer.GetBitmap(), 20, 22, 30);
    }

    static constexpr int TOP = 300;
    static constexpr int S = 20;
    // The row of a staff position (136 the top line).
    static int RowOf(int nPosition) { return TOP + (136 - nPosition) * S / 2; }
    // A whole-note box centred on the position's row at column x.
    static CRect HeadBox(int x, int nPosition) { return CRect(x, RowOf(nPosition) - 8, x + 26, RowOf(nPosition) + 8); }

    StaffPage page;
    std::unique_ptr<DrawnPageRun> run;
    std::unique_ptr<DottedSet> set;

private:
    std::unique_ptr<TStaffTable*> m_ppTable;
};

TWholeNoteCandidate Candidate(std::initializer_list<std::pair<int, CRect>> heads)
{
    TWholeNoteCandidate candidate;
    for (const auto& [position, box] : heads) {
        candidate.positions[candidate.count] = position;
        candidate.boxes[candidate.count] = box;
        ++candidate.count;
    }
    return candidate;
}

TEST(WholeNoteSet, CandidatesOfOneChordJoinOneGroup)
{
    WholeNotePage page(nullptr);
    TWholeNoteSet notes(nullptr, page.set.get());
    EXPECT_FALSE(notes.AddNote(0, TWholeNoteCandidate{}));
    ASSERT_TRUE(notes.AddNote(0, Candidate({{131, WholeNotePage::HeadBox(500, 131)}})));
    // Within twice the head's width of the group: the same chord.
    ASSERT_TRUE(notes.AddNote(0, Candidate({{133, WholeNotePage::HeadBox(530, 133)}, {131, WholeNotePage::HeadBox(500, 131)}})));
    // Further away: a chord of its own.
    ASSERT_TRUE(notes.AddNote(0, Candidate({{133, WholeNotePage::HeadBox(600, 133)}})));
    const auto& groups = notes.GetGroups(0);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->noteCount, 2);
    EXPECT_TRUE(groups[0]->HasPitch(131));
    EXPECT_TRUE(groups[0]->HasPitch(133));
    EXPECT_EQ(groups[0]->firstNoteBox, WholeNotePage::HeadBox(500, 131));
    EXPECT_EQ(groups[1]->noteCount, 1);
}

TEST(WholeNoteSet, LedgerLinesAreCountedUpToWhatThePositionNeeds)
{
    // Six ledger lines above the staff (rows 280 .. 180) and two below
    // (400, 420), each 40 columns long and 2 rows thick.
    WholeNotePage page([](StaffPage& p) {
        for (int k = 1; k <= 6; ++k)
            p.Line(490, 530, WholeNotePage::TOP - k * WholeNotePage::S, 2);
        for (int k = 1; k <= 2; ++k)
            p.Line(490, 530, WholeNotePage::TOP + 80 + k * WholeNotePage::S, 2);
    });
    TWholeNoteSet notes(nullptr, page.set.get());
    struct Case {
        const char* what;
        int position;
        CRect box;
        int want;
    };
    const std::vector<Case> cases = {
        {"inside the staff: nothing counted", 132, WholeNotePage::HeadBox(497, 132), 0},
        {"the top line", 136, WholeNotePage::HeadBox(497, 136), 0},
        {"on the first ledger line above", 138, WholeNotePage::HeadBox(497, 138), 1},
        {"140 may find at most 4 of 6", 140, CRect(497, 170, 523, 300), 4},
        {"146 may find all 6", 146, CRect(497, 170, 523, 300), 6},
        {"below, on the second ledger line", 124, WholeNotePage::HeadBox(497, 124), 2},
        {"below, in the space under it", 123, WholeNotePage::HeadBox(497, 123), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notes.CountLedgerLines(c.position, c.box, 0), c.want) << c.what;
}

TEST(WholeNoteSet, FinishDropsDuplicateHeadsAndInsertsRightToLeft)
{
    WholeNotePage page(nullptr);
    TWholeNoteSet notes(nullptr, page.set.get());
    // Heads at 133 and 134 starting 2 pixels apart, 20 wide: the one on the
    // line goes, whichever came first.
    const CRect space(300, WholeNotePage::RowOf(133) - 8, 320, WholeNotePage::RowOf(133) + 8);
    const CRect line(302, WholeNotePage::RowOf(134) - 8, 322, WholeNotePage::RowOf(134) + 8);
    notes.AddNote(0, Candidate({{134, line}, {133, space}}));
    notes.AddNote(0, Candidate({{131, WholeNotePage::HeadBox(700, 131)}, {135, WholeNotePage::HeadBox(700, 135)}}));
    notes.AddNote(0, Candidate({{129, WholeNotePage::HeadBox(500, 129)}}));
    ASSERT_TRUE(notes.Finish());
    const CLocStaveData& data = *page.set->GetStaveData(0);
    ASSERT_EQ(data.stemCount, 3);
    EXPECT_EQ(data.stems[0].box.left, 700);
    EXPECT_EQ(data.stems[1].box.left, 500);
    EXPECT_EQ(data.stems[2].box.left, 300);
    EXPECT_EQ(data.stems[2].noteCount, 1);
    EXPECT_EQ(data.stems[2].notes[0].pitch, 133);
    EXPECT_EQ(data.stems[2].box, space);
    EXPECT_EQ(data.stems[0].noteCount, 2);
    EXPECT_EQ(data.stems[0].stemless, 1);
    EXPECT_EQ(data.stems[0].located, 1);
    // The groups stay with the set, the staff holds copies.
    EXPECT_EQ(notes.GetGroups(0).size(), 3u);
}

TEST(WholeNoteSet, AtMostThreeDotsEachConfirmedByTheNet)
{
    struct Case {
        const char* what;
        int dots;
        int rejectedIndex;   // -1: the net takes every dot
        int want;
    };
    const std::vector<Case> cases = {
        {"four dots in reach", 4, -1, 3},
        {"two dots", 2, -1, 2},
        {"the net rejects the second", 4, 1, 1},
        {"none", 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WholeNotePage page(nullptr);
        const CRect head = WholeNotePage::HeadBox(500, 131);
        // Dots 12 pixels apart from 10 right of the head.
        for (int k = 0; k < c.dots; ++k)
            page.set->dots.push_back(CRect(head.right + 10 + 12 * k, head.top + 2, head.right + 16 + 12 * k, head.top + 8));
        if (c.rejectedIndex >= 0)
            page.set->rejected.push_back(page.set->dots[c.rejectedIndex]);
        TWholeNoteSet notes(nullptr, page.set.get());
        notes.AddNote(0, Candidate({{131, head}}));
        ASSERT_TRUE(notes.Finish());
        ASSERT_EQ(page.set->GetStaveData(0)->stemCount, 1);
        EXPECT_EQ(page.set->GetStaveData(0)->stems[0].dots, c.want);
        EXPECT_EQ(page.set->lastSizes, std::make_pair(4, 14));   // 0.2 s and 0.7 s
    }
}

TEST(WholeNoteSet, GroupsUnderAMeasureRepeatAreLeftOut)
{
    WholeNotePage page(nullptr);
    page.set->m_measureRepeat.Add(0, CRect(480, 320, 560, 360), '1');
    TWholeNoteSet notes(nullptr, page.set.get());
    notes.AddNote(0, Candidate({{131, WholeNotePage::HeadBox(500, 131)}}));
    notes.AddNote(0, Candidate({{131, WholeNotePage::HeadBox(800, 131)}}));
    ASSERT_TRUE(notes.Finish());
    ASSERT_EQ(page.set->GetStaveData(0)->stemCount, 1);
    EXPECT_EQ(page.set->GetStaveData(0)->stems[0].box.left, 800);
}

TEST(WholeNoteSet, ASetWithoutStavesDoesNothing)
{
    StaffPage blank(200, 200);
    DrawnPageRun run(blank);
    TWholeNoteSet notes(nullptr, &run.Set());
    EXPECT_EQ(notes.GetStaveCount(), 0);
    EXPECT_FALSE(notes.AddNote(0, Candidate({{131, CRect(10, 10, 30, 26)}})));
    EXPECT_FALSE(notes.Finish());
}

TEST(LedgerLines, GroupsAboveAndBelowTheStaff)
{
    WholeNotePage page([](StaffPage& p) {
        for (int k = 1; k <= 3; ++k)
            p.Line(400, 440, WholeNotePage::TOP - k * WholeNotePage::S, 2);
        p.Line(700, 740, WholeNotePage::TOP - WholeNotePage::S, 2);
        p.Line(700, 740, WholeNotePage::TOP + 80 + WholeNotePage::S, 2);
        // Under a chord with a second: two heads wide.
        p.Line(500, 595, WholeNotePage::TOP + 80 + WholeNotePage::S, 2);
        p.Line(900, 1100, WholeNotePage::TOP - WholeNotePage::S, 2);   // too long: a beam or a line
        p.Line(500, 540, WholeNotePage::TOP - 2 * WholeNotePage::S, 2);   // no first line under it
    });
    const CRunLengthImage& image = *page.set->GetRunImage();
    const TStaveParams& params = page.set->GetStaveData(0)->params;
    std::vector<std::vector<TBox>> above;
    CollectLedgerRuns(image, 300, 1150, true, params, above);
    ASSERT_EQ(above.size(), 2u);
    ASSERT_EQ(above[0].size(), 3u);
    EXPECT_EQ(above[0][0].y, WholeNotePage::TOP - WholeNotePage::S);
    EXPECT_EQ(above[0][2].y, WholeNotePage::TOP - 3 * WholeNotePage::S);
    EXPECT_EQ(above[0][0].width, 40);
    EXPECT_EQ(above[0][0].height, 2);
    EXPECT_EQ(above[1].size(), 1u);
    EXPECT_EQ(above[1][0].x, 700);
    std::vector<std::vector<TBox>> below;
    CollectLedgerRuns(image, 300, 1150, false, params, below);
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[0][0].y, WholeNotePage::TOP + 80 + WholeNotePage::S);
    EXPECT_EQ(below[0][0].width + below[1][0].width, 40 + 95);
}

TEST(LedgerLines, AHeadTouchingALedgerLineLeavesTheLineItsOwnRows)
{
    // The arc of a head in the space below the line, 8 rows under it:
    // joined rows too thick for a line, but the line's own rows are those
    // that reach three quarters of its length.
    WholeNotePage page([](StaffPage& p) {
        p.Line(460, 540, WholeNotePage::TOP + 80 + WholeNotePage::S, 2);
        p.Fill(CRect(478, WholeNotePage::TOP + 82 + WholeNotePage::S, 522, WholeNotePage::TOP + 90 + WholeNotePage::S));
    });
    std::vector<std::vector<TBox>> below;
    CollectLedgerRuns(*page.set->GetRunImage(), 300, 1150, false, page.set->GetStaveData(0)->params, below);
    ASSERT_EQ(below.size(), 1u);
    ASSERT_EQ(below[0].size(), 1u);
    EXPECT_EQ(below[0][0], (TBox{460, WholeNotePage::TOP + 80 + WholeNotePage::S, 80, 2}));
}

} // namespace
} // namespace tv
