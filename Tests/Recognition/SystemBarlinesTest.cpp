// The lines between staves, the system barline candidates and their trace,
// and the brackets and braces at the left of a system, on systems drawn in
// code on 300-dpi pages (u = 4) of level five-line staves with lines 2
// pixels thick.

#include "Recognition/PageRecognizer.h"

#include "DrawnPage.h"
#include "WavyLineDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tv {
namespace {

constexpr int SYSTEM_TEST_LEFT = 100;
constexpr int SYSTEM_TEST_RIGHT = 1300;
constexpr int SYSTEM_TEST_SPACING = 20;

// The recogniser over a drawn page, its table holding level staves at the
// top rows given, joined into one system when asked (left line and right
// barline flags both ways), the barline tables cleared and the column ink
// of every staff measured.
struct TSystemTestRun {
    TSystemTestRun(const test::StaffPage& page, const std::vector<int>& tops, bool bJoined,
                   int spacing = SYSTEM_TEST_SPACING)
        : recognizer(std::make_unique<CPageRecognizer>())
    {
        recognizer->SetResolution(300);
        recognizer->SetPageSize(page.Width(), page.Height());
        recognizer->FindStaves(page.Bits());
        TStaffTable* pTable = recognizer->GetStaffTable();
        EXPECT_NE(pTable, nullptr);
        if (pTable == nullptr)
            return;
        FillBarlineTestTable(*pTable, recognizer->GetBarlineTable(), recognizer->GetSpaceBarlineTable(), tops, bJoined,
                             SYSTEM_TEST_LEFT, SYSTEM_TEST_RIGHT, spacing);
        columnCounts.assign(size_t(page.Width()) + 1, 0);
        recognizer->GetStaffPassWork().pColumnCounts = columnCounts.data();
        recognizer->MeasureColumnInk();
    }

    TStaffRecord& Staff(int i) { return recognizer->GetStaffTable()->records[i]; }
    TBarlineEntry* Block(int i) { return GetBarlineBlock(recognizer->GetBarlineTable(), i); }
    TBarlineEntry* SpaceBlock(int i) { return GetBarlineBlock(recognizer->GetSpaceBarlineTable(), i); }
    // Writes the merged candidates (left, right) of the system starting at
    // staff 0, as the alignment leaves them, and readies the staves' blocks
    // for a trace as the confirmation does.
    void WriteCandidates(const std::vector<std::pair<int, int>>& candidates, int nStaves)
    {
        TBarlineEntry* pMerged = SpaceBlock(0);
        pMerged[0] = TBarlineEntry{};
        pMerged[0].left() = static_cast<int16_t>(candidates.size() + 1);
        const int v = Staff(0).knots[0].lineY(0) - recognizer->GetUnit();
        for (size_t j = 0; j < candidates.size(); ++j)
            pMerged[j + 1] = TBarlineEntry{{int16_t(candidates[j].first), int16_t(v), int16_t(candidates[j].second),
                                            int16_t(v + 60), int16_t(SPACE_BARLINE_SYSTEM_CANDIDATE)}};
        Staff(0).alignmentMode() = STAFF_ALIGN_BY_OFFSETS;
        for (int i = 0; i < nStaves; ++i) {
            Block(i)[0] = TBarlineEntry{};
            Block(i)[0].left() = 1;
        }
    }
    // The trace of merged candidate j through staves 0 .. nStaves - 1.
    void Trace(int j, int nStaves) { recognizer->TraceSystemBarline(j, 0, nStaves, Staff(0).knots[0].lineY(0), 0); }

    std::unique_ptr<CPageRecognizer> recognizer;
    std::vector<int16_t> columnCounts;
};

constexpr int SYSTEM_TEST_TOP = 200;
constexpr int SYSTEM_TEST_SECOND_TOP = 360;

// A page of two staves 160 rows apart (a gap of 78 white rows).
test::StaffPage TwoStaffPage(int spacing = SYSTEM_TEST_SPACING, int secondTop = SYSTEM_TEST_SECOND_TOP)
{
    test::StaffPage page(1400, 700);
    page.Staff(SYSTEM_TEST_LEFT, SYSTEM_TEST_RIGHT, SYSTEM_TEST_TOP, spacing, 2);
    page.Staff(SYSTEM_TEST_LEFT, SYSTEM_TEST_RIGHT, secondTop, spacing, 2);
    return page;
}

// A line of the width from the first staff's top line through the second
// staff's bottom line.
void SystemLine(test::StaffPage& page, int x, int width, int spacing = SYSTEM_TEST_SPACING,
                int secondTop = SYSTEM_TEST_SECOND_TOP)
{
    page.Fill(CRect(x, SYSTEM_TEST_TOP, x + width, secondTop + 4 * spacing + 2));
}

// The run of the gap above staff 1 that starts at x, -1 when none does.
int SpaceRunAt(CPageRecognizer& recognizer, int x)
{
    const TVerticalRunList& list = recognizer.GetStaffPassWork().runList;
    for (int r = 0; r < list.count; ++r)
        if (std::abs(list.runs[r].start - x) <= 1)
            return r;
    return -1;
}

// Each stroke drawn in the gap of a two-staff system: the code the
// classifier gives its run.
TEST(SpaceBarlines, RunsInTheGapGetTheCodesOfTheirShapes)
{
    const int X = 600;
    struct Case {
        const char* what;
        void (*draw)(test::StaffPage&, int x);
        int code;
    };
    const Case cases[] = {
        {"a barline 3 pixels wide through the gap", [](test::StaffPage& p, int x) { SystemLine(p, x, 3); }, 2},
        {"a barline 9 pixels wide", [](test::StaffPage& p, int x) { SystemLine(p, x, 9); }, 4},
        {"a stem reaching into the gap beside its head",
         [](test::StaffPage& p, int x) {
             p.Stem(x, 290, 352, 3);
             p.Oval(x - 9, 342, 11, 10, true);
         },
         0},
        {"an arpeggio through the system",
         [](test::StaffPage& p, int x) {
             test::DrawZigzag(p, x + 1, SYSTEM_TEST_TOP, SYSTEM_TEST_SECOND_TOP + 4 * SYSTEM_TEST_SPACING + 2, 3, 12, 5);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::StaffPage page = TwoStaffPage();
        c.draw(page, X);
        TSystemTestRun run(page, {SYSTEM_TEST_TOP, SYSTEM_TEST_SECOND_TOP}, true);
        run.recognizer->FindSpaceBarlinesAbove(1);
        const int r = SpaceRunAt(*run.recognizer, X);
        ASSERT_GE(r, 0);
        TBarlineEntry entry{};
        EXPECT_EQ(run.recognizer->ClassifySpaceRun(r, 1, SYSTEM_TEST_SPACING, entry), c.code);
    }
}

// Pass 2 over a system: the entries of the gap and the join flags.
TEST(SpaceBarlines, TheGapsEntriesAndJoinFlags)
{
    struct Case {
        const char* what;
        std::vector<int> barlines;   // x of lines 3 pixels wide through the system
        bool bWideStart;             // the opening line 20 pixels wide
        std::vector<int> kinds;      // of the entries from slot 1
        bool bJoined;                // pass flags set
    };
    const std::vector<Case> cases = {
        {"the opening line alone", {SYSTEM_TEST_LEFT}, false, {2}, false},
        {"the opening line and a barline", {SYSTEM_TEST_LEFT, 600}, false, {2, 2}, true},
        {"a thick opening line", {600}, true, {0, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::StaffPage page = TwoStaffPage();
        for (const int x : c.barlines)
            SystemLine(page, x, 3);
        if (c.bWideStart)
            SystemLine(page, SYSTEM_TEST_LEFT - 10, 20);
        TSystemTestRun run(page, {SYSTEM_TEST_TOP, SYSTEM_TEST_SECOND_TOP}, true);
        run.recognizer->FindSpaceBarlines();
        EXPECT_EQ(run.SpaceBlock(0)[0].left(), 0) << "the first staff has no gap above it";
        const TBarlineEntry* pBlock = run.SpaceBlock(1);
        ASSERT_EQ(pBlock[0].left(), int(c.kinds.size()) + 1);
        for (size_t e = 0; e < c.kinds.size(); ++e) {
            if (c.kinds[e] != 0) {
                EXPECT_EQ(pBlock[e + 1].v[4], c.kinds[e]) << e;
            }
        }
        if (c.bWideStart) {
            // Narrowed to 8 columns from 4 left of the staff's left x.
            EXPECT_EQ(pBlock[1].left(), SYSTEM_TEST_LEFT - 4);
            EXPECT_EQ(pBlock[1].right(), SYSTEM_TEST_LEFT + 4);
        }
        EXPECT_EQ(run.Staff(0).passFlags(), c.bJoined ? STAFF_JOINS_BELOW : 0);
        EXPECT_EQ(run.Staff(1).passFlags(), c.bJoined ? STAFF_JOINS_ABOVE : 0);
    }
}

// The merge of the lines found between the staves into the first staff's
// candidates: one candidate per barline, x order, tops at the first staff.
TEST(SystemBarlineCandidates, LinesWithinTheToleranceMergeIntoOneCandidate)
{
    struct Case {
        const char* what;
        std::vector<std::vector<int>> lines;   // x of the lines found above staff 1, 2, ...
        std::vector<int> merged;
    };
    const std::vector<Case> cases = {
        {"500 and 503 on two staves (tolerance 4)", {{500, 503, 700}}, {500, 700}},
        {"500 and 504 on two staves", {{500, 504}}, {500, 504}},
        {"500 and 505 on three staves (tolerance 6)", {{500, 800}, {505, 900}}, {500, 800, 900}},
        {"500 and 507 on three staves", {{507}, {500}}, {500, 507}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = int(c.lines.size()) + 1;
        test::StaffPage page(1400, 900);
        std::vector<int> tops;
        for (int i = 0; i < n; ++i)
            tops.push_back(100 + 160 * i);
        TSystemTestRun run(page, tops, true);
        for (int i = 1; i < n; ++i) {
            TBarlineEntry* pBlock = run.SpaceBlock(i);
            pBlock[0].left() = static_cast<int16_t>(c.lines[i - 1].size() + 1);
            for (size_t e = 0; e < c.lines[i - 1].size(); ++e)
                pBlock[e + 1] = TBarlineEntry{{int16_t(c.lines[i - 1][e]), int16_t(tops[i] - 70),
                                               int16_t(c.lines[i - 1][e] + 3), int16_t(tops[i] - 10), 2}};
        }
        run.recognizer->AlignSpaceBarlines();
        const TBarlineEntry* pMerged = run.SpaceBlock(0);
        ASSERT_EQ(pMerged[0].left(), int(c.merged.size()) + 1);
        for (size_t j = 0; j < c.merged.size(); ++j) {
            EXPECT_EQ(pMerged[j + 1].left(), c.merged[j]);
            EXPECT_EQ(pMerged[j + 1].v[1], tops[0] - 4);
            EXPECT_EQ(pMerged[j + 1].v[4], SPACE_BARLINE_SYSTEM_CANDIDATE);
        }
    }
}

// Slopes, end offsets and the mode that carries x positions.
TEST(SystemBarlineCandidates, SlopesOffsetsAndAlignmentMode)
{
    struct Case {
        const char* what;
        std::vector<int> lefts;
        int drift;   // of the last staff's top line over its length
        int mode;
    };
    const std::vector<Case> cases = {
        {"level staves with even left ends", {100, 100, 100}, 0, STAFF_ALIGN_BY_OFFSETS},
        {"left ends stepping out by 10", {100, 90, 80}, 0, STAFF_ALIGN_BY_SLOPE},
        {"left ends stepping out by 7", {100, 93, 86}, 0, STAFF_ALIGN_BY_OFFSETS},
        {"a drifting last staff", {100, 100, 100}, 6, STAFF_ALIGN_BY_OFFSETS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::StaffPage page(1400, 900);
        TSystemTestRun run(page, {100, 260, 420}, true);
        for (int i = 0; i < 3; ++i) {
            const int32_t left = run.Staff(i).leftEdgeFlags();
            const int32_t right = run.Staff(i).rightEndFlags();
            FillStraightStaff(run.Staff(i), c.lefts[i], SYSTEM_TEST_RIGHT, 100 + 160 * i, i == 2 ? c.drift : 0);
            run.Staff(i).leftEdgeFlags() = left;
            run.Staff(i).rightEndFlags() = right;
        }
        run.recognizer->AlignSpaceBarlines();
        EXPECT_EQ(run.Staff(0).alignmentMode(), c.mode);
        EXPECT_EQ(run.Staff(0).inverseSlope(), 0);
        EXPECT_EQ(run.Staff(1).inverseSlope(), STAFF_LEVEL_INVERSE_SLOPE);
        // 1200 pixels over 6 rows.
        EXPECT_EQ(run.Staff(2).inverseSlope(), c.drift == 0 ? STAFF_LEVEL_INVERSE_SLOPE : 200);
        EXPECT_EQ(run.Staff(0).leftEndOffset(), 0);
        EXPECT_EQ(run.Staff(2).leftEndOffset(), c.lefts[2] - c.lefts[0]);
        EXPECT_EQ(run.Staff(2).rightEndOffset(), 0);
    }
}

// One candidate traced through a two-staff system: every staff gets its
// stroke in the same slot, and the counts grow only when it is accepted.
TEST(SystemBarlineTrace, ACandidateIsAcceptedOnlyWhenItsStrokesLineUp)
{
    struct Case {
        const char* what;
        void (*draw)(test::StaffPage&);
        std::pair<int, int> candidate;
        bool bAccepted;
        int left;   // of every staff's slot when accepted
        int kind;
    };
    const Case cases[] = {
        {"a clean barline through both staves", [](test::StaffPage& p) { SystemLine(p, 600, 3); }, {600, 603}, true,
         600, BARLINE_THIN},
        {"a stroke 3/4 spacing off on the first staff",
         [](test::StaffPage& p) {
             p.Fill(CRect(615, SYSTEM_TEST_TOP, 618, SYSTEM_TEST_TOP + 82));
             p.Fill(CRect(600, SYSTEM_TEST_TOP + 82, 603, SYSTEM_TEST_SECOND_TOP + 82));
         },
         {600, 607}, false, 0, 0},
        {"a line only left of the staves", [](test::StaffPage& p) { SystemLine(p, 80, 3); }, {80, 83}, true,
         SYSTEM_TEST_LEFT, BARLINE_STAFF_START},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::StaffPage page = TwoStaffPage();
        c.draw(page);
        TSystemTestRun run(page, {SYSTEM_TEST_TOP, SYSTEM_TEST_SECOND_TOP}, true);
        run.Staff(0).passFlags() = STAFF_JOINS_BELOW;
        run.Staff(1).passFlags() = STAFF_JOINS_ABOVE;
        run.WriteCandidates({c.candidate}, 2);
        run.Trace(1, 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const TBarlineEntry* pBlock = run.Block(i);
            EXPECT_EQ(pBlock[0].left(), c.bAccepted ? 2 : 1);
            EXPECT_NE(run.Staff(i).passFlags() & STAFF_PASS_TRACED, 0);
            EXPECT_EQ(pBlock[0].v[3], 0);
            EXPECT_EQ(pBlock[0].v[4], 0);
            if (c.bAccepted) {
                EXPECT_EQ(pBlock[1].left(), c.left);
                EXPECT_EQ(pBlock[1].v[4], c.kind);
            }
        }
    }
}

// A staff on which the trace finds no stroke gets an empty slot at the
// window's middle instead of keeping the rectangle of a rejected trace.
TEST(SystemBarlineTrace, AStaffWithoutAStrokeGetsAFreshEmptySlot)
{
    test::StaffPage page = TwoStaffPage();
    page.Fill(CRect(615, SYSTEM_TEST_TOP, 618, SYSTEM_TEST_TOP + 82));
    page.Fill(CRect(600, SYSTEM_TEST_SECOND_TOP, 603, SYSTEM_TEST_SECOND_TOP + 82));
    page.Fill(CRect(900, SYSTEM_TEST_TOP, 903, SYSTEM_TEST_TOP + 82));
    TSystemTestRun run(page, {SYSTEM_TEST_TOP, SYSTEM_TEST_SECOND_TOP}, true);
    run.WriteCandidates({{600, 607}, {897, 906}}, 2);
    run.Trace(1, 2);
    ASSERT_EQ(run.Block(1)[0].left(), 1);
    ASSERT_EQ(run.Block(1)[1].left(), 600);
    run.Trace(2, 2);
    const TBarlineEntry& slot = run.Block(1)[1];
    EXPECT_EQ(slot.v[0], slot.v[2]);
    EXPECT_NEAR(slot.v[0], 901, SYSTEM_TEST_SPACING / 2);
    EXPECT_EQ(slot.v[4], 0);
    EXPECT_EQ(run.Block(0)[1].left(), 900);
}

// The tests of a stroke found on a staff alone (spacing 20, top line at
// row 200, bottom line at row 280): a barline, a stem beside its head, and
// strokes that go on beyond the staff.
TEST(SystemBarlineTrace, StrokeTestsTellBarlinesFromStemsAndLongStrokes)
{
    struct Case {
        const char* what;
        void (*draw)(test::StaffPage&);
        int column;   // CheckStaffColumn
        bool bEndAbove;
        bool bEndBelow;
    };
    const Case cases[] = {
        {"a clean barline", [](test::StaffPage& p) { p.Stem(600, 200, 282, 3); }, 1, true, true},
        {"a stem beside its head",
         [](test::StaffPage& p) {
             p.Stem(600, 200, 282, 3);
             p.Oval(591, 270, 11, 10, true);
         },
         0, true, true},
        {"a stroke from far above the staff", [](test::StaffPage& p) { p.Stem(600, 60, 282, 3); }, -1, false, true},
        {"a stroke on far below the staff", [](test::StaffPage& p) { p.Stem(600, 200, 420, 3); }, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::StaffPage page(1400, 700);
        page.Staff(SYSTEM_TEST_LEFT, SYSTEM_TEST_RIGHT, SYSTEM_TEST_TOP, SYSTEM_TEST_SPACING, 2);
        c.draw(page);
        TSystemTestRun run(page, {SYSTEM_TEST_TOP}, false);
        run.recognizer->SelectBarlineStaff(0);
        TShortRect stroke{};
        SetShortRect(stroke, 600, SYSTEM_TEST_TOP, 603, SYSTEM_TEST_TOP + 82);
        EXPECT_EQ(run.recognizer->CheckStaffColumn(run.Staff(0), stroke), c.column);
        EXPECT_EQ(run.recognizer->CheckBarlineEndAbove(stroke), c.bEndAbove);
        EXPECT_EQ(run.recognizer->CheckBarlineEndBelow(stroke), c.bEndBelow);
    }
}

// The width of the stroke in the middle of a profile (u = 4, level 12).
TEST(SystemBarlineTrace, CoreWidthClasses)
{
    struct Case {
        const char* what;
        std::vector<int16_t> profile;
        int kind;
    };
    const std::vector<Case> cases = {
        {"3 columns", {0, 0, 0, 0, 40, 40, 40, 0, 0, 0, 0, 0}, BARLINE_THIN},
        {"10 columns", {0, 0, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 0, 0, 0, 0}, BARLINE_THICK},
        {"16 columns", std::vector<int16_t>(20, 40), 0},
        {"3 columns in a skirt of 6 above the level", {0, 0, 15, 15, 15, 40, 40, 40, 15, 15, 15, 0}, 0},
        {"3 columns in a skirt of 4 above the level", {0, 0, 0, 15, 15, 40, 40, 40, 15, 15, 0, 0}, BARLINE_THIN},
        {"nothing reaches the core", {0, 0, 0, 0, 20, 20, 20, 0, 0, 0, 0, 0}, 0},
    };
    test::StaffPage page(200, 200);
    TSystemTestRun run(page, {50}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TShortRect rect{};
        SetShortRect(rect, 10, 0, 10 + int(c.profile.size()), 60);
        EXPECT_EQ(run.recognizer->ClassifyCoreWidth(rect, 12, 40, c.profile.data()), c.kind);
    }
}

// Brackets and braces at the left of a two-staff system of staves 60 rows
// high (spacing 15), the opening line at the staves' left x.
test::StaffPage GroupTestPage()
{
    test::StaffPage page = TwoStaffPage(15, 330);
    page.Fill(CRect(SYSTEM_TEST_LEFT, SYSTEM_TEST_TOP, SYSTEM_TEST_LEFT + 3, 330 + 62));
    return page;
}

// A brace of height h whose tips lie at (x, top) and (x, top + h): each arm
// bows out to the left towards the point at (x - depth, top + h / 2), and
// is thickest halfway along.
void DrawBrace(test::StaffPage& page, int x, int top, int h, int depth)
{
    for (int y = 0; y <= h; ++y) {
        const double t = std::abs(2.0 * y / h - 1.0);   // 0 at the point, 1 at the tips
        const double centre = x - depth * (1.0 - t) * (1.0 - t) - depth * 0.15 * std::sin(3.14159 * t);
        const double half = 1.0 + 3.5 * std::sin(3.14159 * t);
        for (int dx = int(centre - half); dx <= int(centre + half); ++dx)
            page.Ink(dx, top + y);
    }
}

TEST(BracketsAndBraces, MarksOfBracketsAndBraces)
{
    struct Case {
        const char* what;
        void (*draw)(test::StaffPage&);
        int brackets;   // of the upper staff; the lower gets the mirror
        int braces;
    };
    const Case cases[] = {
        {"the opening line alone", [](test::StaffPage&) {}, 0, 0},
        {"a bracket 5 pixels wide left of the opening line",
         [](test::StaffPage& p) { p.Fill(CRect(SYSTEM_TEST_LEFT - 8, 195, SYSTEM_TEST_LEFT - 3, 397)); },
         STAFF_JOINS_BELOW, 0},
        {"a brace", [](test::StaffPage& p) { DrawBrace(p, SYSTEM_TEST_LEFT - 6, 200, 192, 24); }, 0,
         STAFF_JOINS_BELOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::StaffPage page = GroupTestPage();
        c.draw(page);
        TSystemTestRun run(page, {SYSTEM_TEST_TOP, 330}, true, 15);
        run.Staff(0).ints[4] = run.Staff(1).ints[6] = 7;
        EXPECT_EQ(run.recognizer->FindBrackets(), 1);
        EXPECT_EQ(run.Staff(0).bracketFlags(), c.brackets);
        EXPECT_EQ(run.Staff(1).bracketFlags(), c.brackets == 0 ? 0 : STAFF_JOINS_ABOVE);
        EXPECT_EQ(run.Staff(0).braceFlags(), c.braces);
        EXPECT_EQ(run.Staff(1).braceFlags(), c.braces == 0 ? 0 : STAFF_JOINS_ABOVE);
        EXPECT_EQ(run.Staff(0).ints[4], 0);
        EXPECT_EQ(run.Staff(1).ints[6], 0);
    }
}

} // namespace
} // namespace tv
