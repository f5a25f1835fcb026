// The staff-level barline passes and barline linking, on strokes drawn in
// code on 300-dpi pages (u = 4) of five-line staves 20 pixels apart with
// lines 2 pixels thick, on barline blocks written in code, and on the
// generated pages against their facts.

#include "Recognition/PageRecognizer.h"

#include "CapturedMessageBoxes.h"
#include "RecognitionWorkerPage.h"
#include "Recognition/LocMgrBarline.h"
#include "Recognition/PageScoreBuilder.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/BarlineChunk.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "StaffTestRecords.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::CountingBlockAllocator;
using test::RecognitionWorkerPage;

constexpr int BARLINE_TEST_SPACING = 20;
// The staves' left and right x on the drawn pages.
constexpr int BARLINE_TEST_LEFT = 100;
constexpr int BARLINE_TEST_RIGHT = 1300;

// A white 1-bit page (rows bottom-up, paper set) to draw staves and strokes on.
class BarlineTestPage {
public:
    BarlineTestPage(int width, int height)
        : m_width(width), m_height(height), m_rowBytes(PageRowBytes(width)), m_bits(size_t(m_rowBytes) * height, 0xFF)
    {
    }

    // Ink over [x0, x1) × [y0, y1).
    void Ink(int x0, int y0, int x1, int y1)
    {
        for (int y = std::max(y0, 0); y < std::min(y1, m_height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, m_width); ++x)
                m_bits[size_t(m_height - 1 - y) * m_rowBytes + (x >> 3)] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
    }
    // Five lines 2 pixels thick from the top line's row down.
    void Staff(int top, int left = BARLINE_TEST_LEFT, int right = BARLINE_TEST_RIGHT)
    {
        for (int j = 0; j < 5; ++j)
            Ink(left, top + j * BARLINE_TEST_SPACING, right, top + j * BARLINE_TEST_SPACING + 2);
    }
    // A line of the width from the staff's top line through its bottom line.
    void Barline(int top, int x, int width) { Ink(x, top, x + width, top + 4 * BARLINE_TEST_SPACING + 2); }
    // A filled disc.
    void Disc(int cx, int cy, int r)
    {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    Ink(x, y, x + 1, y + 1);
    }
    // Repeat dots in the second and third spaces, centred at x.
    void RepeatDots(int top, int cx)
    {
        Disc(cx, top + BARLINE_TEST_SPACING + 11, 4);
        Disc(cx, top + 2 * BARLINE_TEST_SPACING + 11, 4);
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const BYTE* Bits() const { return m_bits.data(); }

private:
    int m_width;
    int m_height;
    int m_rowBytes;
    std::vector<BYTE> m_bits;
};

// The recogniser over a drawn page whose staves (top rows) the table holds
// as straight staves, joined into one system when asked; cleared barline
// tables.
std::unique_ptr<CPageRecognizer> BarlineRecognizerOver(const BarlineTestPage& page, const std::vector<int>& tops,
                                                       bool bJoined, TRecogWorkerContext* pContext = nullptr)
{
    auto recognizer = std::make_unique<CPageRecognizer>(pContext);
    recognizer->SetResolution(300);
    recognizer->SetPageSize(page.Width(), page.Height());
    recognizer->FindStaves(page.Bits());
    TStaffTable* pTable = recognizer->GetStaffTable();
    EXPECT_NE(pTable, nullptr);
    EXPECT_NE(recognizer->GetRuns().m_pColumnData, nullptr);
    if (pTable == nullptr)
        return recognizer;
    FillBarlineTestTable(*pTable, recognizer->GetBarlineTable(), recognizer->GetSpaceBarlineTable(), tops, bJoined,
                         BARLINE_TEST_LEFT, BARLINE_TEST_RIGHT, BARLINE_TEST_SPACING);
    return recognizer;
}

struct TBarlineEntryFound {
    int left;
    int kind;
};

// Staff i's entries as (left, kind).
std::vector<TBarlineEntryFound> BarlineEntriesOf(CPageRecognizer& recognizer, int i)
{
    std::vector<TBarlineEntryFound> entries;
    TBarlineEntry* pBlock = GetBarlineBlock(recognizer.GetBarlineTable(), i);
    for (int e = 1; e < pBlock[0].SlotCount(); ++e)
        entries.push_back({pBlock[e].left(), pBlock[e].kind()});
    return entries;
}

std::string DescribeEntries(const std::vector<TBarlineEntryFound>& entries)
{
    std::string text;
    for (const TBarlineEntryFound& e : entries)
        text += "(" + std::to_string(e.left) + "," + std::to_string(e.kind) + ")";
    return text;
}

// Pass 3 alone on staff i: column ink, then the staff's runs classified.
std::vector<TBarlineEntryFound> ExamineBarlineStaff(CPageRecognizer& recognizer, int i,
                                                    std::vector<int16_t>& columnCounts)
{
    columnCounts.assign(size_t(recognizer.GetBitmap().width) + 1, 0);
    recognizer.GetStaffPassWork().pColumnCounts = columnCounts.data();
    recognizer.MeasureColumnInk();
    recognizer.SelectBarlineStaff(i);
    recognizer.FindStaffBarlines(i);
    return BarlineEntriesOf(recognizer, i);
}

// Writes the entries (left, right, kind) into staff i's block.
struct TBarlineEntryWritten {
    int left, right, kind;
};
void WriteBarlineBlock(BYTE* pTable, int i, const std::vector<TBarlineEntryWritten>& entries, int top = 100)
{
    TBarlineEntry* pBlock = GetBarlineBlock(pTable, i);
    pBlock[0] = TBarlineEntry{};
    pBlock[0].left() = static_cast<int16_t>(entries.size() + 1);
    for (size_t e = 0; e < entries.size(); ++e)
        pBlock[e + 1] = TBarlineEntry{{int16_t(entries[e].left), int16_t(top), int16_t(entries[e].right),
                                       int16_t(top + 82), int16_t(entries[e].kind)}};
}

constexpr int BARLINE_TEST_TOP = 200;

// The top rows of a lone staff, or of the two staves of a system.
std::vector<int> BarlineTestTops(bool bTwoStaves)
{
    if (bTwoStaves)
        return {BARLINE_TEST_TOP, BARLINE_TEST_TOP + 160};
    return {BARLINE_TEST_TOP};
}

// Each stroke drawn on a lone staff and on both staves of a two-staff
// system: the kinds pass 3 gives its runs.
TEST(BarlineStaffPass, StrokesOnAStaffGetTheKindsOfTheirShapes)
{
    const int X = 600;
    struct Case {
        const char* what;
        std::function<void(BarlineTestPage&, int top)> draw;
        std::vector<TBarlineEntryFound> expected;
    };
    const std::vector<Case> cases = {
        {"a clean barline 3 pixels wide", [X](BarlineTestPage& p, int top) { p.Barline(top, X, 3); }, {{X, 2}}},
        {"a barline 10 pixels wide", [X](BarlineTestPage& p, int top) { p.Barline(top, X, 10); }, {{X, 4}}},
        {"a stroke split by a light column",
         [X](BarlineTestPage& p, int top) {
             p.Barline(top, X, 2);
             p.Barline(top, X + 3, 2);
         },
         {{X, 2}}},
        {"a stem with its head",
         [X](BarlineTestPage& p, int top) {
             p.Ink(X, top + 10, X + 3, top + 72);
             for (int y = top + 62; y < top + 74; ++y)
                 p.Ink(X - 13, y, X + 1, y + 1);
         },
         {}},
        {"a stem going on above the staff", [X](BarlineTestPage& p, int top) { p.Ink(X, top - 40, X + 3, top + 60); },
         {}},
        {"a line at the staff's start",
         [](BarlineTestPage& p, int top) { p.Barline(top, BARLINE_TEST_LEFT + 2, 5); },
         {{BARLINE_TEST_LEFT + 2, 8}}},
    };
    for (const Case& c : cases) {
        for (const bool bJoined : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bJoined ? ", two staves" : ", lone staff"));
            BarlineTestPage page(1400, 600);
            const std::vector<int> tops = BarlineTestTops(bJoined);
            for (const int top : tops) {
                page.Staff(top);
                c.draw(page, top);
            }
            auto recognizer = BarlineRecognizerOver(page, tops, bJoined);
            std::vector<int16_t> counts;
            for (int i = 0; i < int(tops.size()); ++i) {
                const std::vector<TBarlineEntryFound> found = ExamineBarlineStaff(*recognizer, i, counts);
                EXPECT_EQ(DescribeEntries(found), DescribeEntries(c.expected)) << "staff " << i;
            }
            // The column ink: five lines of two pixels.
            EXPECT_NEAR(recognizer->GetStaffTable()->records[0].columnInk(), 10, 1);
        }
    }
}

// A lone staff and a two-staff system with a barline, a start repeat, an
// end repeat, a double and a final barline: thin and thick classes, the
// repeat dots on the thin lines, the same list on every staff.
TEST(BarlineStaffPass, ClassesAndRepeatDotsOfAWholeStaff)
{
    for (const bool bJoined : {false, true}) {
        SCOPED_TRACE(bJoined ? "two staves" : "lone staff");
        BarlineTestPage page(1400, 600);
        const std::vector<int> tops = BarlineTestTops(bJoined);
        for (const int top : tops) {
            page.Staff(top);
            page.Barline(top, 300, 3);
            // Start repeat: thick, thin, dots.
            page.Barline(top, 500, 10);
            page.Barline(top, 516, 3);
            page.RepeatDots(top, 529);
            // End repeat: dots, thin, thick.
            page.RepeatDots(top, 788);
            page.Barline(top, 798, 3);
            page.Barline(top, 807, 10);
            // Double and final barlines.
            page.Barline(top, 1000, 3);
            page.Barline(top, 1009, 3);
            page.Barline(top, 1200, 3);
            page.Barline(top, 1209, 10);
        }
        auto recognizer = BarlineRecognizerOver(page, tops, bJoined);
        ASSERT_EQ(recognizer->GetBarlines(), 1);
        const std::vector<TBarlineEntryFound> expected = {{300, 2},  {500, 4},  {516, 0x12}, {798, 0x12}, {807, 4},
                                                      {1000, 2}, {1009, 2}, {1200, 2},   {1209, 4}};
        for (int i = 0; i < int(tops.size()); ++i)
            EXPECT_EQ(DescribeEntries(BarlineEntriesOf(*recognizer, i)), DescribeEntries(expected)) << "staff " << i;
        EXPECT_EQ(recognizer->GetStaffPassWork().pColumnCounts, nullptr);
    }
}

// The last run of a staff joined to its neighbours may go on into the
// next staff; a barline through both staves elsewhere is no barline of
// either staff here: the system barline trace finds those.
TEST(BarlineStaffPass, OnlyTheLastRunOfAJoinedStaffMayGoOnPastIt)
{
    BarlineTestPage page(1400, 600);
    const std::vector<int> tops = BarlineTestTops(true);
    for (const int top : tops)
        page.Staff(top);
    for (const int x : {700, 1250})
        page.Ink(x, tops[0], x + 3, tops[1] + 4 * BARLINE_TEST_SPACING + 2);
    auto recognizer = BarlineRecognizerOver(page, tops, true);
    std::vector<int16_t> counts;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(DescribeEntries(ExamineBarlineStaff(*recognizer, i, counts)), DescribeEntries({{1250, 2}})) << i;
}

// The run list of a staff band holds 99 runs: a staff crossed by more
// barlines keeps the first 99.
TEST(BarlineStaffPass, AStaffKeepsTheBarlinesOfTheFirst99Runs)
{
    BarlineTestPage page(2400, 600);
    page.Staff(BARLINE_TEST_TOP, BARLINE_TEST_LEFT, 2300);
    for (int b = 0; b < 160; ++b)
        page.Barline(BARLINE_TEST_TOP, 300 + 12 * b, 3);
    auto recognizer = BarlineRecognizerOver(page, {BARLINE_TEST_TOP}, false);
    FillStraightStaff(recognizer->GetStaffTable()->records[0], BARLINE_TEST_LEFT, 2300, BARLINE_TEST_TOP, 0,
                      BARLINE_TEST_SPACING);
    std::vector<int16_t> counts;
    const std::vector<TBarlineEntryFound> entries = ExamineBarlineStaff(*recognizer, 0, counts);
    EXPECT_EQ(recognizer->GetStaffPassWork().runList.count, STAFF_PASS_MAX_RUNS);
    ASSERT_EQ(entries.size(), 99u);
    EXPECT_EQ(entries.front().left, 300);
    EXPECT_EQ(entries.back().left, 300 + 12 * 98);
}

// Column ink is the usual count of a column of the band; a band of 2,000
// rows or more keeps the least ink. In pass 3 a staff the system trace
// settled keeps its block; a system whose last staff shows no run is
// neither linked nor classed, so its thick line stays thick.
TEST(BarlineStaffPass, TallBandsTracedStavesAndSystemsWithoutRunsOnTheirLastStaff)
{
    BarlineTestPage page(1400, 2300);
    page.Staff(BARLINE_TEST_TOP);
    page.Barline(BARLINE_TEST_TOP, 600, 3);
    page.Staff(500);
    page.Barline(500, 600, 10);
    auto recognizer = BarlineRecognizerOver(page, {BARLINE_TEST_TOP, 500, 660, 1000}, false);
    TStaffTable& table = *recognizer->GetStaffTable();
    // Staves 1 and 2 make a system whose second staff has nothing on it.
    table.records[1].leftEdgeFlags() = STAFF_JOINS_BELOW;
    table.records[2].leftEdgeFlags() = STAFF_JOINS_ABOVE;
    table.records[0].passFlags() = STAFF_PASS_TRACED;
    WriteBarlineBlock(recognizer->GetBarlineTable(), 0, {{700, 703, 2}}, BARLINE_TEST_TOP);
    FillStraightStaff(table.records[3], BARLINE_TEST_LEFT, BARLINE_TEST_RIGHT, 100, 0, 520);
    std::vector<int16_t> counts(size_t(page.Width()) + 1, 0);
    recognizer->GetStaffPassWork().pColumnCounts = counts.data();
    recognizer->MeasureColumnInk();
    recognizer->FindBarlinesOfSystems();
    recognizer->FindRepeatMarks();
    EXPECT_EQ(DescribeEntries(BarlineEntriesOf(*recognizer, 0)), DescribeEntries({{700, 2}}));
    EXPECT_EQ(DescribeEntries(BarlineEntriesOf(*recognizer, 1)), DescribeEntries({{600, 4}}));
    EXPECT_TRUE(BarlineEntriesOf(*recognizer, 2).empty());
    EXPECT_NEAR(table.records[1].columnInk(), 10, 1);
    EXPECT_EQ(table.records[3].columnInk(), 2);
}

// Right of a thick and a thin line, a block that fills the second space
// beside a dot in the third is no pair of repeat dots.
TEST(BarlineStaffPass, ABlockFillingASpaceIsNoRepeatDot)
{
    BarlineTestPage page(1400, 600);
    const int top = BARLINE_TEST_TOP;
    page.Staff(top);
    page.Barline(top, 500, 10);
    page.Barline(top, 516, 3);
    page.Ink(525, top + BARLINE_TEST_SPACING + 2, 534, top + 2 * BARLINE_TEST_SPACING);
    page.Disc(529, top + 2 * BARLINE_TEST_SPACING + 11, 4);
    auto recognizer = BarlineRecognizerOver(page, {top}, false);
    ASSERT_EQ(recognizer->GetBarlines(), 1);
    EXPECT_EQ(DescribeEntries(BarlineEntriesOf(*recognizer, 0)), DescribeEntries({{500, 4}, {516, 2}}));
}

// Without its column-count block the passes fail the page with their
// message before anything changed; an empty table has nothing to do.
TEST(BarlineStaffPass, ARefusedColumnCountBlockFailsThePageAndChangesNothing)
{
    BarlineTestPage page(1400, 600);
    page.Staff(BARLINE_TEST_TOP);
    page.Barline(BARLINE_TEST_TOP, 600, 3);
    auto recognizer = BarlineRecognizerOver(page, {BARLINE_TEST_TOP}, false);
    const BYTE* pTable = reinterpret_cast<const BYTE*>(recognizer->GetStaffTable());
    const std::vector<BYTE> tableBefore(pTable, pTable + sizeof(TStaffTable));
    CountingBlockAllocator blocks;
    blocks.nRefuseBytes = size_t(16) * recognizer->GetBitmap().rowBytes;
    blocks.InstallOn(*recognizer);
    {
        test::CapturedMessageBoxes messages;
        EXPECT_EQ(recognizer->GetBarlines(), 0);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], QStringLiteral("Get barlines: Not enough memory"));
        EXPECT_EQ(messages.texts[0], QString(LoadStringResource(IDS_GET_BARLINES_NO_MEMORY)));
        EXPECT_EQ(messages.captions[0], QStringLiteral("ERROR"));
    }
    EXPECT_EQ(std::memcmp(tableBefore.data(), recognizer->GetStaffTable(), sizeof(TStaffTable)), 0);
    const std::vector<BYTE> cleared(STAFF_BARLINE_TABLE_BYTES, 0);
    EXPECT_EQ(std::memcmp(recognizer->GetBarlineTable(), cleared.data(), cleared.size()), 0);

    blocks.nRefuseBytes = 0;
    recognizer->GetStaffTable()->staffCount() = 0;
    const int nHeld = recognizer->GetHeldBlockCount();
    test::CapturedMessageBoxes messages;
    EXPECT_EQ(recognizer->GetBarlines(), 1);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(recognizer->GetHeldBlockCount(), nHeld);
    EXPECT_EQ(std::memcmp(recognizer->GetBarlineTable(), cleared.data(), cleared.size()), 0);
}

// A recogniser with cleared tables over a blank page, for blocks written in code.
std::unique_ptr<CPageRecognizer> BlankBarlineRecognizer(TRecogWorkerContext* pContext = nullptr)
{
    BarlineTestPage page(1400, 600);
    return BarlineRecognizerOver(page, {}, false, pContext);
}

std::vector<int> BarlineKindsOf(CPageRecognizer& recognizer, int i)
{
    std::vector<int> kinds;
    for (const TBarlineEntryFound& e : BarlineEntriesOf(recognizer, i))
        kinds.push_back(e.kind);
    return kinds;
}

TEST(BarlineWidthClasses, EachSlotTakesTheClassMostStavesShow)
{
    struct Case {
        const char* what;
        std::vector<std::vector<TBarlineEntryWritten>> staves;
        std::vector<std::vector<int>> kinds;
    };
    // Widths are right - left; kinds other than 0 are replaced whole.
    const std::vector<Case> cases = {
        {"all 3 wide: one class, all thin",
         {{{100, 103, 8}, {300, 303, 0x14}}, {{100, 103, 1}, {300, 303, 4}}},
         {{2, 2}, {2, 2}}},
        {"thin 3 and a final 12 on all staves",
         {{{300, 303, 2}, {600, 612, 2}}, {{300, 303, 2}, {600, 612, 2}}, {{300, 303, 2}, {600, 612, 2}}},
         {{2, 4}, {2, 4}, {2, 4}}},
        {"the final 12 on one staff of three only",
         {{{300, 303, 2}, {600, 612, 2}}, {{300, 303, 2}, {600, 603, 2}}, {{300, 303, 2}, {600, 603, 2}}},
         {{2, 2}, {2, 2}, {2, 2}}},
        {"widths 4 and 6 merge into one class",
         {{{300, 304, 2}, {600, 606, 4}}},
         {{2, 2}}},
        {"a slot of kind 0 on every staff keeps it; one on some staves gets the class",
         {{{300, 303, 0}, {600, 603, 0}, {900, 912, 4}}, {{300, 303, 0}, {600, 603, 2}, {900, 912, 4}}},
         {{0, 2, 4}, {0, 2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto recognizer = BlankBarlineRecognizer();
        const int n = static_cast<int>(c.staves.size());
        for (int s = 0; s < n; ++s)
            WriteBarlineBlock(recognizer->GetBarlineTable(), s, c.staves[s]);
        recognizer->ClassifyBarlineWidths(0, n);
        for (int s = 0; s < n; ++s)
            EXPECT_EQ(BarlineKindsOf(*recognizer, s), c.kinds[s]) << "staff " << s;
    }
}

// Staves joined into one system of the table, without a builder.
void JoinBarlineTestStaves(CPageRecognizer& recognizer, int n)
{
    TStaffTable& table = *recognizer.GetStaffTable();
    table.staffCount() = n;
    for (int i = 0; i < n; ++i) {
        FillStraightStaff(table.records[i], BARLINE_TEST_LEFT, BARLINE_TEST_RIGHT, 100 + 150 * i, 0);
        table.records[i].leftEdgeFlags() = (i + 1 < n ? STAFF_JOINS_BELOW : 0) | (i > 0 ? STAFF_JOINS_ABOVE : 0);
    }
}

TEST(BarlineLinking, ColumnsTooFewStavesShowAreRemovedAndMissingOnesInserted)
{
    struct Case {
        int staves;
        int showing;   // staves with the extra column at 700
        bool bKept;
    };
    for (const Case& c : {Case{5, 2, false}, Case{4, 2, true}, Case{1, 1, true}, Case{2, 1, false}, Case{3, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.staves) + " staves, " + std::to_string(c.showing) + " showing");
        auto recognizer = BlankBarlineRecognizer();
        JoinBarlineTestStaves(*recognizer, c.staves);
        for (int s = 0; s < c.staves; ++s) {
            std::vector<TBarlineEntryWritten> entries = {{400, 403, 2}};
            if (s < c.showing)
                entries.push_back({700 + s, 703 + s, 2});
            entries.push_back({1000, 1003, 2});
            WriteBarlineBlock(recognizer->GetBarlineTable(), s, entries);
        }
        EXPECT_EQ(recognizer->LinkBarlines(*recognizer->GetStaffTable(), recognizer->GetBarlineTable()), 1);
        for (int s = 0; s < c.staves; ++s) {
            const std::vector<TBarlineEntryFound> entries = BarlineEntriesOf(*recognizer, s);
            ASSERT_EQ(entries.size(), c.bKept ? 3u : 2u) << "staff " << s;
            EXPECT_EQ(entries[0].left, 400);
            EXPECT_EQ(entries.back().left, 1000);
            // An inserted candidate stands at the column's left.
            if (c.bKept) {
                EXPECT_EQ(entries[1].left, s < c.showing ? 700 + s : 700) << "staff " << s;
            }
        }
    }
}

// A full block that gets a column inserted loses its last entry: 149
// entries at most, and the next staff's block is untouched.
TEST(BarlineLinking, AnInsertionIntoAFullBlockDropsItsLastEntry)
{
    auto recognizer = BlankBarlineRecognizer();
    JoinBarlineTestStaves(*recognizer, 4);
    std::vector<TBarlineEntryWritten> full;
    for (int e = 0; e < STAFF_BARLINE_SLOTS - 1; ++e)
        full.push_back({200 + 30 * e, 203 + 30 * e, 2});
    // The last staff misses the tenth column and has one more at the end.
    std::vector<TBarlineEntryWritten> missing = full;
    missing.erase(missing.begin() + 10);
    missing.push_back({200 + 30 * 149, 203 + 30 * 149, 2});
    for (int s = 0; s < 3; ++s)
        WriteBarlineBlock(recognizer->GetBarlineTable(), s, full);
    WriteBarlineBlock(recognizer->GetBarlineTable(), 3, missing);
    recognizer->LinkBarlines(*recognizer->GetStaffTable(), recognizer->GetBarlineTable());
    const std::vector<TBarlineEntryFound> first = BarlineEntriesOf(*recognizer, 0);
    ASSERT_EQ(first.size(), size_t(STAFF_BARLINE_SLOTS - 1));
    EXPECT_EQ(DescribeEntries(BarlineEntriesOf(*recognizer, 3)), DescribeEntries(first));
    EXPECT_EQ(GetBarlineBlock(recognizer->GetBarlineTable(), 4)[0].left(), 0);
}

// The staves vote on each entry's kind, the smallest value winning a tie;
// the thick and start bits stay each staff's own.
TEST(BarlineLinking, StavesVoteOnTheKindsOfEachColumn)
{
    struct Case {
        std::vector<int> kinds, voted;
    };
    for (const Case& c : {Case{{0x12, 0x14, 0x12, 0x02}, {0x12, 0x16, 0x12, 0x12}},
                          Case{{0x12, 0x14, 0x02}, {0x02, 0x06, 0x02}}, Case{{0x08, 0x02}, {0x08, 0x00}}}) {
        SCOPED_TRACE(c.kinds.size());
        auto recognizer = BlankBarlineRecognizer();
        const int n = static_cast<int>(c.kinds.size());
        JoinBarlineTestStaves(*recognizer, n);
        for (int s = 0; s < n; ++s)
            WriteBarlineBlock(recognizer->GetBarlineTable(), s, {{400 + s, 403 + s, c.kinds[s]}});
        recognizer->LinkBarlines(*recognizer->GetStaffTable(), recognizer->GetBarlineTable());
        for (int s = 0; s < n; ++s)
            EXPECT_EQ(BarlineKindsOf(*recognizer, s), std::vector<int>{c.voted[s]}) << "staff " << s;
    }
}

// A page of systems of straight staves at 300 dpi from x 100 to 1300,
// with the builder's lines made from them, for FinishBarlines.
class FinishBarlinesPage {
public:
    explicit FinishBarlinesPage(const std::vector<int>& systemSizes)
    {
        m_recognizer = BlankBarlineRecognizer(&m_worker.m_context);
        TStaffTable& table = *m_recognizer->GetStaffTable();
        int i = 0;
        for (const int n : systemSizes) {
            for (int s = 0; s < n; ++s, ++i) {
                FillStraightStaff(table.records[i], BARLINE_TEST_LEFT, BARLINE_TEST_RIGHT, 100 + 150 * i, 0);
                table.records[i].leftEdgeFlags() =
                    (s + 1 < n ? STAFF_JOINS_BELOW : 0) | (s > 0 ? STAFF_JOINS_ABOVE : 0);
            }
        }
        table.staffCount() = i;
        m_worker.m_pBuilder->BeginPage(nullptr, 1, tagScorePage{}, 300);
        m_worker.m_pBuilder->AddSystems(table);
    }

    int Finish()
    {
        return m_recognizer->FinishBarlines(*m_recognizer->GetStaffTable(), m_recognizer->GetBarlineTable());
    }
    // The barline manager's (staff, left, value) entries, in its order.
    std::vector<std::vector<int>> Reported() const
    {
        std::vector<std::vector<int>> reported;
        const CLocMgrBarline& manager = m_recognizer->GetLocMgrs().m_barline;
        for (int k = 0; k < manager.GetCount(); ++k) {
            const CLocMgrBarline::TBarlineData& entry = manager.GetBarlineAt(k);
            EXPECT_EQ(entry.m_bLinked, 0);
            reported.push_back({entry.m_staff, entry.m_rc.left, entry.m_value});
        }
        return reported;
    }

    RecognitionWorkerPage m_worker;
    std::unique_ptr<CPageRecognizer> m_recognizer;
};

TEST(BarlineLinking, FinishingMergesStrokesIntoBarlinesAndReportsOneKindPerColumn)
{
    const int u = 4;
    struct Case {
        const char* what;
        std::vector<TBarlineEntryWritten> entries;   // on every staff
        std::vector<std::vector<int>> reported;   // staff, staff-relative left, kind
        std::vector<int> lefts;                    // the entries after
    };
    const std::vector<Case> cases = {
        {"an end repeat: thin with dots, then thick 3u on",
         {{100, 103, 2}, {500, 503, 2}, {800, 803, 0x12}, {812, 822, 4}, {1296, 1299, 2}},
         {{0, 700, 5}, {0, 400, 1}},
         {94, 493, 800, 1299}},
        {"two thin strokes 7u apart, not close: no code, kind 1",
         {{100, 103, 2}, {500, 503, 2}, {500 + 7 * u, 503 + 7 * u, 2}, {1296, 1299, 2}},
         {{0, 400, 1}},
         {94, 500, 1299}},
        {"after a double barline, two thin strokes not close report kind 1, not the double's",
         {{100, 103, 2}, {500, 503, 2}, {509, 512, 2}, {800, 803, 2}, {800 + 7 * u, 803 + 7 * u, 2}, {1296, 1299, 2}},
         {{0, 700, 1}, {0, 400, 2}},
         {94, 500, 800, 1299}},
        {"a double barline in the middle and a single one at the end",
         {{100, 103, 2}, {600, 603, 2}, {609, 612, 2}, {1296, 1299, 2}},
         {{0, 500, 2}},
         {94, 600, 1299}},
        {"a start repeat then a final barline",
         {{100, 103, 2}, {500, 510, 4}, {516, 519, 0x12}, {1280, 1283, 2}, {1289, 1299, 4}},
         {{0, 1180, 3}, {0, 400, 4}},
         {94, 500, 1280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FinishBarlinesPage page({2});
        for (int s = 0; s < 2; ++s)
            WriteBarlineBlock(page.m_recognizer->GetBarlineTable(), s, c.entries, 100 + 150 * s);
        EXPECT_EQ(page.Finish(), 1);
        EXPECT_EQ(page.Reported(), c.reported);
        for (int s = 0; s < 2; ++s) {
            std::vector<int> lefts;
            for (const TBarlineEntryFound& e : BarlineEntriesOf(*page.m_recognizer, s))
                lefts.push_back(e.left);
            EXPECT_EQ(lefts, c.lefts) << "staff " << s;
        }
    }
}

// The barlines the linking reports cut the builder's line where they stand
// on the page, the line starting 100 pixels in: a column at each single
// barline, and the final barline at the staff's end closes the line
// instead of opening an empty column behind it.
TEST(BarlineLinking, ReportedBarlinesCutTheLineWhereTheyStand)
{
    FinishBarlinesPage page({1});
    WriteBarlineBlock(page.m_recognizer->GetBarlineTable(), 0,
                      {{100, 103, 2}, {500, 503, 2}, {900, 903, 2}, {1280, 1283, 2}, {1289, 1299, 4}});
    ASSERT_EQ(page.Finish(), 1);
    page.m_recognizer->GetLocMgrs().m_barline.Transfer(page.m_worker.m_pBuilder.get(), 0);
    const CSystemManager& systems = *page.m_worker.m_score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(systems.GetSystemCount(), 3);
    EXPECT_EQ(systems.GetSystem(0)->GetWidth(), (500 - 100) * 9144 / 300);
    EXPECT_EQ(systems.GetSystem(1)->GetWidth(), (900 - 500) * 9144 / 300);
    EXPECT_EQ(systems.GetSystem(2)->GetRightBarline()->GetKind(), CBarlineChunk::kindFinal);
}

// A system none of whose staves has a barline gets no entry from the walk.
TEST(BarlineLinking, ASystemWithoutBarlinesGetsNoEntry)
{
    FinishBarlinesPage page({2});
    EXPECT_EQ(page.Finish(), 1);
    for (int s = 0; s < 2; ++s)
        EXPECT_TRUE(BarlineEntriesOf(*page.m_recognizer, s).empty()) << s;
    EXPECT_TRUE(page.Reported().empty());
}

// A staff whose first barline starts more than a sixth of an inch into it
// gets one at its start, counted in header value 2; a staff with only its
// opening line keeps it.
TEST(BarlineLinking, AStaffWithoutItsOpeningBarlineGetsOneInFront)
{
    FinishBarlinesPage page({1, 1});
    WriteBarlineBlock(page.m_recognizer->GetBarlineTable(), 0, {{600, 603, 2}, {1296, 1299, 2}});
    WriteBarlineBlock(page.m_recognizer->GetBarlineTable(), 1, {{101, 104, 8}});
    EXPECT_EQ(page.Finish(), 1);
    const std::vector<TBarlineEntryFound> first = BarlineEntriesOf(*page.m_recognizer, 0);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].left, BARLINE_TEST_LEFT);
    EXPECT_EQ(GetBarlineBlock(page.m_recognizer->GetBarlineTable(), 0)[1].right(), BARLINE_TEST_LEFT + 4);
    EXPECT_EQ(GetBarlineBlock(page.m_recognizer->GetBarlineTable(), 0)[0].v[2], 2);
    const std::vector<TBarlineEntryFound> second = BarlineEntriesOf(*page.m_recognizer, 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_LT(second[0].left, BARLINE_TEST_LEFT);
}

// The barline kind the manager gets for a barline of the facts.
int FactsBarlineKind(const QString& barline)
{
    if (barline == QStringLiteral("||"))
        return 2;
    if (barline == QStringLiteral("|."))
        return 3;
    if (barline == QStringLiteral(".|:"))
        return 4;
    if (barline == QStringLiteral(":|."))
        return 5;
    return 1;
}

// A level generated page through staff finding, the barline passes, the
// systems and barline linking, as the page recogniser runs them.
struct TLinkedGeneratedPage {
    explicit TLinkedGeneratedPage(const QString& name) : page(name), recognizer(&worker.m_context)
    {
        EXPECT_NE(page.info.pBitmapHeader, nullptr);
        if (page.info.pBitmapHeader == nullptr)
            return;
        const BITMAPINFOHEADER& header = *page.info.pBitmapHeader;
        recognizer.SetResolution(CPageRecognizer::ResolutionOfHeader(header));
        recognizer.SetPageSize(header.biWidth, header.biHeight);
        EXPECT_EQ(recognizer.FindStaves(PageBitsOf(header)), 1);
        CPageScoreBuilder& builder = *worker.m_pBuilder;
        builder.BeginPage(&page.info, 1, tagScorePage{}, recognizer.GetDpi());
        EXPECT_EQ(recognizer.GetBarlines(), 1);
        builder.AddSystems(*recognizer.GetStaffTable());
        bLinked = recognizer.FinishBarlines(*recognizer.GetStaffTable(), recognizer.GetBarlineTable()) == 1;
    }

    // The measures of page staff i: its entries, less the one opening it.
    int MeasuresOf(int i)
    {
        const TStaffRecord& record = recognizer.GetStaffTable()->records[i];
        const std::vector<TBarlineEntryFound> entries = BarlineEntriesOf(recognizer, i);
        const bool bOpens = !entries.empty() && std::abs(entries[0].left - record.leftX()) <= record.lineSpacing();
        return int(entries.size()) - (bOpens ? 1 : 0);
    }
    // The kinds the barline manager got for the system of builder line l,
    // right to left.
    std::vector<int> ReportedKinds(int l) const
    {
        const int first = worker.m_pBuilder->GetLineList()->GetLine(l)->staves[0].nPageIndex;
        std::vector<int> kinds;
        const CLocMgrBarline& manager = recognizer.GetLocMgrs().m_barline;
        for (int k = 0; k < manager.GetCount(); ++k)
            if (manager.GetBarlineAt(k).m_staff == first)
                kinds.push_back(manager.GetBarlineAt(k).m_value);
        return kinds;
    }

    test::LoadedGeneratedPage page;
    RecognitionWorkerPage worker;
    CPageRecognizer recognizer;
    bool bLinked = false;
};

// The systems of one staff: each holds its barlines, its measures are the
// facts', and the manager has the kind of every barline the walk merged or
// passed, right to left (a single barline closing the system is left for
// the hand-over). The single-staff pages' second system holds the stem of a
// half note from the top line to half a space above the bottom line, its
// hollow head barely beside it: a stem, not a barline.
TEST(BarlineGeneratedPages, OneStaffSystemsHaveTheBarlinesAndMeasuresOfTheFacts)
{
    for (const char* name : {"beam-150", "beam-200", "beam-300", "single-staff-150", "single-staff-200", "single-staff-300"}) {
        SCOPED_TRACE(name);
        TLinkedGeneratedPage linked{QString::fromLatin1(name)};
        ASSERT_TRUE(linked.bLinked);
        const QJsonArray systems = linked.page.facts[QStringLiteral("systems")].toArray();
        const CPageScoreBuilder& builder = *linked.worker.m_pBuilder;
        ASSERT_EQ(builder.GetLineCount(), systems.size());
        for (int l = 0; l < builder.GetLineCount(); ++l) {
            SCOPED_TRACE(l);
            const QJsonObject system = systems[l].toObject();
            const int i = builder.GetLineList()->GetLine(l)->staves[0].nPageIndex;
            EXPECT_EQ(linked.MeasuresOf(i), system[QStringLiteral("measures")].toInt())
                << DescribeEntries(BarlineEntriesOf(linked.recognizer, i));
            std::vector<int> expected;
            const QJsonArray barlines = system[QStringLiteral("barlines")].toArray();
            for (int b = barlines.size() - 1; b >= 0; --b) {
                const QString barline = barlines[b].toString();
                if (b + 1 < barlines.size() || barline != QStringLiteral("|"))
                    expected.push_back(FactsBarlineKind(barline));
            }
            EXPECT_EQ(linked.ReportedKinds(l), expected);
        }
    }
}

// On pages of several staves a system is linked as a whole: every staff
// holds the same number of entries at the same columns.
TEST(BarlineGeneratedPages, TheStavesOfASystemHoldTheSameColumns)
{
    for (const char* name : {"four-staff-300", "piano-200", "short-last-300", "choir-300"}) {
        SCOPED_TRACE(name);
        TLinkedGeneratedPage linked{QString::fromLatin1(name)};
        ASSERT_TRUE(linked.bLinked);
        const CPageScoreBuilder& builder = *linked.worker.m_pBuilder;
        ASSERT_GT(builder.GetLineCount(), 1);
        const int u = linked.recognizer.GetUnit();
        for (int l = 0; l < builder.GetLineCount(); ++l) {
            const TBuilderLine& line = *builder.GetLineList()->GetLine(l);
            const std::vector<TBarlineEntryFound> first =
                BarlineEntriesOf(linked.recognizer, line.staves[0].nPageIndex);
            EXPECT_FALSE(first.empty());
            for (const TBuilderStaff& staff : line.staves) {
                const std::vector<TBarlineEntryFound> entries = BarlineEntriesOf(linked.recognizer, staff.nPageIndex);
                ASSERT_EQ(entries.size(), first.size()) << l;
                for (size_t e = 0; e < entries.size(); ++e)
                    EXPECT_LT(std::abs(entries[e].left - first[e].left), 5 * u) << l;
            }
        }
    }
}

// The group at the left of each system and the joins of its barlines are
// the facts': a brace or a bracket joins every pair of neighbouring staves
// of the system, barlines through the gaps join them at the right, and the
// page score's staves carry the group flags.
TEST(BarlineGeneratedPages, BracesBracketsAndJoinsAreTheFacts)
{
    for (const char* name :
         {"piano-300", "piano-200", "four-staff-300", "four-staff-200", "choir-300", "choir-200", "short-last-300"}) {
        SCOPED_TRACE(name);
        TLinkedGeneratedPage linked{QString::fromLatin1(name)};
        ASSERT_TRUE(linked.bLinked);
        const QJsonArray systems = linked.page.facts[QStringLiteral("systems")].toArray();
        const CPageScoreBuilder& builder = *linked.worker.m_pBuilder;
        ASSERT_EQ(builder.GetLineCount(), systems.size());
        const TStaffTable& table = *linked.recognizer.GetStaffTable();
        for (int l = 0; l < builder.GetLineCount(); ++l) {
            SCOPED_TRACE(l);
            const QJsonObject system = systems[l].toObject();
            const QString group = system[QStringLiteral("group")].toString();
            const bool bJoined = system[QStringLiteral("joined")].toBool();
            const TBuilderLine& line = *builder.GetLineList()->GetLine(l);
            const int n = int(line.staves.size());
            for (int k = 0; k < n; ++k) {
                SCOPED_TRACE(k);
                const TStaffRecord& record = table.records[line.staves[k].nPageIndex];
                const int32_t joins = (k + 1 < n ? STAFF_JOINS_BELOW : 0) | (k > 0 ? STAFF_JOINS_ABOVE : 0);
                EXPECT_EQ(record.bracketFlags(), group == QStringLiteral("bracket") ? joins : 0);
                EXPECT_EQ(record.braceFlags(), group == QStringLiteral("brace") ? joins : 0);
                EXPECT_EQ(record.rightEndFlags() & (STAFF_JOINS_BELOW | STAFF_JOINS_ABOVE), bJoined ? joins : 0);
                EXPECT_EQ(linked.MeasuresOf(line.staves[k].nPageIndex), system[QStringLiteral("measures")].toInt())
                    << DescribeEntries(BarlineEntriesOf(linked.recognizer, line.staves[k].nPageIndex));
            }
        }
        // The part's staves: the group flags of the first system.
        const QString group = systems[0].toObject()[QStringLiteral("group")].toString();
        const CSystemManager& manager = *builder.GetPart()->GetSystemManager();
        const int n = int(builder.GetLineList()->GetLine(0)->staves.size());
        for (int k = 0; k < n; ++k) {
            const int nFlags = manager.GetStaff(k)->GetFlags();
            const int nGroup = group == QStringLiteral("brace") ? CStaff::flagBraceGroup : CStaff::flagBracketGroup;
            const int nFirst = group == QStringLiteral("brace") ? CStaff::flagBraceFirst : CStaff::flagBracketFirst;
            const int nLast = group == QStringLiteral("brace") ? CStaff::flagBraceLast : CStaff::flagBracketLast;
            const int nAll = CStaff::flagBraceGroup | CStaff::flagBraceFirst | CStaff::flagBraceLast |
                             CStaff::flagBracketGroup | CStaff::flagBracketFirst | CStaff::flagBracketLast;
            const int nExpected = group.isEmpty() ? 0 : nGroup | (k == 0 ? nFirst : 0) | (k + 1 == n ? nLast : 0);
            EXPECT_EQ(nFlags & nAll, nExpected) << k;
        }
    }
}

} // namespace
} // namespace tv
