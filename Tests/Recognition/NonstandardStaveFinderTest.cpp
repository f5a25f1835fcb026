#include "Recognition/NonstandardStaveFinder.h"

#include "Recognition/PageBitmap.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tv {
namespace {

// A page drawn in code as recognition reads it (rows bottom-up, paper set),
// with its run lists built.
class NsfDrawnPage {
public:
    NsfDrawnPage(int width, int height) : m_bits(size_t(PageRowBytes(width)) * height, 0xFF)
    {
        m_bitmap.width = static_cast<uint16_t>(width);
        m_bitmap.height = static_cast<uint16_t>(height);
        m_bitmap.rowBytes = PageRowBytes(width);
        m_bitmap.imageBytes = static_cast<uint32_t>(m_bitmap.rowBytes) * height;
    }

    // Ink over the rectangle (right and bottom exclusive, clipped).
    void Fill(int x0, int y0, int x1, int y1)
    {
        for (int y = std::max(y0, 0); y < std::min<int>(y1, m_bitmap.height); ++y)
            for (int x = std::max(x0, 0); x < std::min<int>(x1, m_bitmap.width); ++x)
                m_bits[size_t(m_bitmap.height - 1 - y) * m_bitmap.rowBytes + (x >> 3)] &=
                    static_cast<BYTE>(~(0x80 >> (x & 7)));
    }
    // n lines from x0 to x1, the top one at y.
    void Staff(int x0, int x1, int y, int n = 5, int spacing = 20, int thickness = 3)
    {
        for (int j = 0; j < n; ++j)
            Fill(x0, y + j * spacing, x1, y + j * spacing + thickness);
    }
    // Filled noteheads with stems up, every step pixels along [x0, x1) on row y.
    void Notes(int x0, int x1, int y, int step = 120, int spacing = 20)
    {
        for (int x = x0; x < x1; x += step) {
            Fill(x, y - spacing / 2, x + spacing + 4, y + spacing / 2);
            Fill(x + spacing + 1, y - 3 * spacing, x + spacing + 4, y);
        }
    }

    // The finder over the page's run lists (built on the first call).
    std::unique_ptr<CNonstandardStaveFinder> Finder()
    {
        if (!m_pImage) {
            m_pImage = std::make_unique<CRunLengthImage>(m_bitmap, m_sixth, m_unit);
            EXPECT_EQ(BuildRunLists(*m_pImage, m_bitmap, m_bits.data()), 1);
        }
        return std::make_unique<CNonstandardStaveFinder>(*m_pImage, m_bitmap);
    }

private:
    TPageBitmap m_bitmap;
    std::vector<BYTE> m_bits;
    int16_t m_sixth = 50;
    int16_t m_unit = 4;
    std::unique_ptr<CRunLengthImage> m_pImage;
};

constexpr int NSF_PAGE_WIDTH = 2400;
constexpr int NSF_PAGE_HEIGHT = 1600;

// The line counts of the finder's staves in their order.
std::vector<int> NsfLineCounts(const CNonstandardStaveFinder& finder)
{
    std::vector<int> counts;
    for (const auto& pStaff : finder.GetStaves())
        counts.push_back(pStaff->LineCount());
    return counts;
}

// Straight lines at the rows, from x 200 to 2200, three pixels thick.
std::vector<TNsfLine*> NsfLinesAt(CNonstandardStaveFinder& finder, const std::vector<int>& rows, int left = 200,
                                  int right = 2200)
{
    std::vector<TNsfLine*> lines;
    for (int row : rows)
        lines.push_back(finder.AddLine({CRect(left, row - 1, right, row + 2)}));
    return lines;
}

TEST(NonstandardStaveFinder, ABlankPageHasNoContentAndFails)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    auto pFinder = page.Finder();
    EXPECT_FALSE(pFinder->Run());
    EXPECT_TRUE(pFinder->GetContentRect().IsRectEmpty());
    EXPECT_TRUE(pFinder->GetStaves().empty());
}

// Rows and columns more than half black are left out of the content, and
// the staff inside the frame is found.
TEST(NonstandardStaveFinder, ABlackFrameLiesOutsideTheContent)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Fill(0, 0, NSF_PAGE_WIDTH, 30);
    page.Fill(0, NSF_PAGE_HEIGHT - 30, NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Fill(0, 0, 25, NSF_PAGE_HEIGHT);
    page.Fill(NSF_PAGE_WIDTH - 25, 0, NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Staff(200, 2200, 600);
    page.Notes(300, 2100, 620);
    auto pFinder = page.Finder();
    ASSERT_TRUE(pFinder->Run());
    const CRect content = pFinder->GetContentRect();
    EXPECT_EQ(content, CRect(200, 560, 2200, 683));
    EXPECT_EQ(NsfLineCounts(*pFinder), std::vector<int>{5});
}

// A gap of a few columns stays within one line; wider gaps are chained while
// they are below twenty line thicknesses, and no further.
TEST(NonstandardStaveFinder, BrokenLinesAreRejoinedOnlyOverShortGaps)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Fill(200, 300, 1000, 303);
    page.Fill(1003, 300, 2200, 303);   // 3 columns
    page.Fill(200, 500, 1000, 503);
    page.Fill(1040, 500, 2200, 503);   // 40 columns: below 20 x 3
    page.Fill(200, 700, 1000, 703);
    page.Fill(1100, 700, 2200, 703);   // 100 columns: two lines
    auto pFinder = page.Finder();
    pFinder->FindContentArea();
    pFinder->FindSegments();
    pFinder->BuildLines();
    std::vector<std::pair<int, int>> ends;
    for (const auto& pLine : pFinder->GetLines())
        ends.emplace_back(pLine->rect.left, pLine->rect.right);
    std::sort(ends.begin(), ends.end());
    const std::vector<std::pair<int, int>> expected{{200, 1000}, {200, 2200}, {200, 2200}, {1100, 2200}};
    EXPECT_EQ(ends, expected);
    EXPECT_NEAR(pFinder->GetMeanThickness(), 3.0, 0.01);
}

// A thick beam never becomes a staff line: it is not thin against its
// surroundings, or it is cut into slices of line thickness; the staff under
// it keeps its five lines.
TEST(NonstandardStaveFinder, ABeamIsRejectedOrSliced)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Staff(200, 2200, 600);
    page.Staff(200, 2200, 1000);
    // A beam of 14 rows rising over 600 columns between the staves.
    for (int x = 600; x < 1200; ++x)
        page.Fill(x, 820 - (x - 600) / 30, x + 1, 834 - (x - 600) / 30);
    auto pFinder = page.Finder();
    ASSERT_TRUE(pFinder->Run());
    EXPECT_EQ(NsfLineCounts(*pFinder), (std::vector<int>{5, 5}));
    for (const CRect& segment : pFinder->GetSegments())
        EXPECT_LE(segment.Height(), 4 * pFinder->GetMeanThickness() + 1e-9);
}

// A ledger line (a short stroke) never forms a line.
TEST(NonstandardStaveFinder, ALedgerLineNeverFormsALine)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Staff(200, 2200, 600);
    page.Fill(700, 580, 760, 583);
    page.Fill(1500, 700, 1560, 703);
    auto pFinder = page.Finder();
    pFinder->FindContentArea();
    pFinder->FindSegments();
    pFinder->BuildLines();
    EXPECT_EQ(pFinder->GetLines().size(), 5u);
    for (const auto& pLine : pFinder->GetLines())
        EXPECT_GE(pLine->rect.Width(), NSF_PAGE_WIDTH / 10);
}

// Staves of more than six lines or with a gap of three smallest gaps split
// at their largest gap, the first of equal ones; staves whose even lines
// run on (staves that touch) split nearest their middle.
TEST(NonstandardStaveFinder, StavesSplitAtTheirLargestGap)
{
    struct Case {
        const char* what;
        std::vector<int> rows;
        std::vector<int> counts;   // empty: not split
    };
    const std::vector<Case> cases{
        {"ten evenly spaced lines", {100, 120, 140, 160, 180, 200, 220, 240, 260, 280}, {5, 5}},
        {"ten lines, one gap a pixel wider", {100, 120, 141, 161, 181, 201, 221, 241, 261, 281}, {5, 5}},
        {"twelve lines: two tablature staves", {100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 320}, {6, 6}},
        {"a wide gap", {100, 120, 140, 200, 220, 240}, {3, 3}},
        {"two equal wide gaps: the first", {100, 120, 180, 200, 260, 280}, {2, 4}},
        {"six even lines", {100, 120, 140, 160, 180, 200}, {}},
        {"a gap below three smallest", {100, 120, 140, 199, 219}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
        auto pFinder = page.Finder();
        TNsfStaff* pStaff = pFinder->AddStaff(NsfLinesAt(*pFinder, c.rows));
        EXPECT_EQ(pFinder->SplitStaffAtGap(*pStaff), !c.counts.empty());
        pFinder->Purge();
        EXPECT_EQ(NsfLineCounts(*pFinder), c.counts.empty() ? std::vector<int>{int(c.rows.size())} : c.counts);
    }
}

// A five-line staff without its middle line gets it back from a free line,
// or from the two collinear pieces of a broken one.
TEST(NonstandardStaveFinder, AStaffMissingItsMiddleLineIsRepaired)
{
    for (const bool bBroken : {false, true}) {
        SCOPED_TRACE(bBroken ? "broken middle line" : "free middle line");
        NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
        auto pFinder = page.Finder();
        pFinder->SetContentRect(CRect(100, 50, 2300, 1500));
        pFinder->AddStaff(NsfLinesAt(*pFinder, {100, 120, 160, 180}));
        pFinder->AddStaff(NsfLinesAt(*pFinder, {400, 420, 440, 460, 480}));
        if (bBroken) {
            pFinder->AddLine({CRect(205, 139, 1100, 142)});
            pFinder->AddLine({CRect(1150, 139, 2195, 142)});
        } else {
            pFinder->AddStaff({pFinder->AddLine({CRect(210, 139, 2190, 142)})});
        }
        pFinder->RepairStaves();
        const TNsfStaff& staff = *pFinder->GetStaves().front();
        ASSERT_EQ(staff.LineCount(), 5);
        EXPECT_EQ(staff.lines[2]->meanRow, 140);
        EXPECT_EQ(staff.lines[2]->pOwner, &staff);
        EXPECT_EQ(NsfLineCounts(*pFinder), (std::vector<int>{5, 5}));
    }
}

// A line that would leave the gaps uneven is put back where it was.
TEST(NonstandardStaveFinder, ALineThatDoesNotEvenTheGapsIsPutBack)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    auto pFinder = page.Finder();
    pFinder->SetContentRect(CRect(100, 50, 2300, 1500));
    TNsfStaff* pStaff = pFinder->AddStaff(NsfLinesAt(*pFinder, {100, 120, 200}));
    TNsfLine* pFree = pFinder->AddLine({CRect(210, 149, 2190, 152)});
    TNsfStaff* pLone = pFinder->AddStaff({pFree});
    EXPECT_FALSE(pFinder->FillLargestGap(*pStaff));
    EXPECT_EQ(pStaff->LineCount(), 3);
    EXPECT_EQ(pFree->pOwner, pLone);
    EXPECT_EQ(pFree->segments, std::vector<CRect>{CRect(210, 149, 2190, 152)});
    EXPECT_EQ(pStaff->rect, CRect(200, 99, 2200, 202));
}

TEST(NonstandardStaveFinder, APageOfFourLineStavesOnlyFails)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Staff(200, 2200, 300, 4);
    page.Staff(200, 2200, 700, 4);
    page.Staff(200, 2200, 1100, 1);
    auto pFinder = page.Finder();
    EXPECT_FALSE(pFinder->Run());
}

// Staves with their right ends together merge when one lies within the
// other or they stand closer than two gaps; never into more than six lines
// (staves that touch stay apart, and a knot holds twelve lines).
TEST(NonstandardStaveFinder, MergesStayWithinSixLines)
{
    struct Case {
        const char* what;
        std::vector<int> upper;
        std::vector<int> lower;
        std::vector<int> counts;
    };
    const std::vector<Case> cases{
        {"halves of one staff", {100, 120, 140}, {160, 180}, {5}},
        {"a line within a staff", {100, 120, 140, 160}, {150}, {5}},
        {"staves one gap apart", {100, 120, 140, 160, 180}, {200, 220, 240, 260, 280}, {5, 5}},
        {"two six-line staves", {100, 120, 140, 160, 180, 200}, {220, 240, 260, 280, 300, 320}, {6, 6}},
        {"staves far apart", {100, 120, 140}, {300, 320}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
        auto pFinder = page.Finder();
        pFinder->SetContentRect(CRect(100, 50, 2300, 1500));
        pFinder->AddStaff(NsfLinesAt(*pFinder, c.upper));
        pFinder->AddStaff(NsfLinesAt(*pFinder, c.lower));
        pFinder->MergeStaves();
        EXPECT_EQ(NsfLineCounts(*pFinder), c.counts);
    }
}

// Lines grouped by their ends; a line broken where its pieces overlap is
// joined back into the staff whose ends the two pieces hold.
TEST(NonstandardStaveFinder, LinesAreGroupedByTheirEnds)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    auto pFinder = page.Finder();
    NsfLinesAt(*pFinder, {100, 120, 140});
    // The fourth line in two pieces that overlap by a hundred columns.
    pFinder->AddLine({CRect(200, 159, 1300, 162)});
    pFinder->AddLine({CRect(1200, 160, 2200, 163)});
    NsfLinesAt(*pFinder, {180});
    NsfLinesAt(*pFinder, {600, 620}, 1300, 2200);
    pFinder->GroupLinesIntoStaves();
    EXPECT_EQ(NsfLineCounts(*pFinder), (std::vector<int>{5, 2}));
    const TNsfStaff& staff = *pFinder->GetStaves().front();
    EXPECT_EQ(staff.lines[3]->segments.front().left, 200);
    EXPECT_EQ(staff.lines[3]->segments.back().right, 2200);
    EXPECT_EQ(pFinder->GetLines().size(), 7u);
}

// Two systems on the same rows: the left one a left fragment, the right one
// a right fragment, with their first and last staves marked.
TEST(NonstandardStaveFinder, SystemsSideBySideAreSplitFragments)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Staff(200, 2200, 200);
    page.Staff(200, 2200, 400);
    page.Staff(200, 1500, 800);
    page.Staff(200, 1500, 1000);
    page.Staff(1700, 2200, 800);
    page.Staff(1700, 2200, 1000);
    auto pFinder = page.Finder();
    ASSERT_TRUE(pFinder->Run());
    std::vector<std::pair<int, int>> systems;
    for (const auto& pStaff : pFinder->GetStaves())
        systems.emplace_back(pStaff->system, pStaff->splitFlags);
    const std::vector<std::pair<int, int>> expected{
        {0, 0},
        {0, 0},
        {1, STAFF_SPLIT_LEFT | STAFF_SPLIT_LEFT_TOP},
        {1, STAFF_SPLIT_LEFT | STAFF_SPLIT_LEFT_BOTTOM},
        {2, STAFF_SPLIT_RIGHT | STAFF_SPLIT_RIGHT_TOP},
        {2, STAFF_SPLIT_RIGHT | STAFF_SPLIT_RIGHT_BOTTOM},
    };
    EXPECT_EQ(systems, expected);
    EXPECT_EQ(pFinder->GetStaves()[4]->rect.left, 1700);
}

// A one-line staff stays with marks above it (a drum part) and goes without
// them (a rule) or at the content's top or bottom edge (a frame line).
TEST(NonstandardStaveFinder, LoneLinesNeedMarksAbove)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Fill(200, 100, 2200, 103);   // the content's top edge
    page.Staff(200, 2200, 300);
    page.Staff(200, 2200, 600, 1);
    page.Notes(300, 2100, 590);
    page.Staff(200, 2200, 900, 1);   // a rule
    page.Staff(200, 2200, 1200);
    page.Staff(200, 2200, 1500, 1);   // marks above, but the content's bottom edge
    page.Notes(300, 2100, 1490);
    auto pFinder = page.Finder();
    ASSERT_TRUE(pFinder->Run());
    EXPECT_EQ(NsfLineCounts(*pFinder), (std::vector<int>{5, 1, 5}));
    EXPECT_EQ(pFinder->GetMeanSpacing(), 20);
    EXPECT_EQ(pFinder->GetStaves()[1]->lines.front()->meanRow, 601);
}

// Tablature and percussion staves keep their line counts.
TEST(NonstandardStaveFinder, StavesOfOneToSixLinesAreFound)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    page.Staff(200, 2200, 200, 5, 20);
    page.Staff(200, 2200, 400, 6, 24);
    page.Staff(200, 2200, 700, 4, 24);
    page.Staff(200, 2200, 950, 1);
    page.Notes(300, 2100, 940);
    page.Staff(200, 2200, 1200);
    auto pFinder = page.Finder();
    ASSERT_TRUE(pFinder->Run());
    EXPECT_EQ(NsfLineCounts(*pFinder), (std::vector<int>{5, 6, 4, 1, 5}));
    // (4 x 20 + 5 x 24 + 3 x 24 + 4 x 20) / 16
    EXPECT_EQ(pFinder->GetMeanSpacing(), 22);
}

// The record of a staff: nine even knots with every line's row, the mean
// line thickness, the spacing over all knots, the page's spacing in every
// knot and for a one-line staff.
TEST(NonstandardStaveFinder, StaffRecordsCarryNineKnotsAndTheSpacing)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    auto pFinder = page.Finder();
    pFinder->SetMeanSpacing(21);
    // A falling line of two segments and four straight lines under it.
    std::vector<TNsfLine*> lines{pFinder->AddLine({CRect(200, 99, 1000, 102), CRect(1000, 109, 1800, 112)})};
    for (TNsfLine* pLine : NsfLinesAt(*pFinder, {140, 160, 180, 200}, 200, 1800))
        lines.push_back(pLine);
    TNsfStaff* pStaff = pFinder->AddStaff(lines);
    pStaff->splitFlags = STAFF_SPLIT_RIGHT | STAFF_SPLIT_RIGHT_TOP;
    TNsfStaff* pDrum = pFinder->AddStaff(NsfLinesAt(*pFinder, {400}, 200, 1800));

    auto pTable = std::make_unique<TStaffTable>();
    pFinder->WriteStaffTable(*pTable);
    ASSERT_EQ(pTable->staffCount(), 2);
    EXPECT_EQ(pTable->currentRecord, &pTable->records[0]);
    const TStaffRecord& record = pTable->records[0];
    EXPECT_EQ(record.leftX(), 200);
    EXPECT_EQ(record.rightX(), 1799);
    EXPECT_EQ(record.knotCount(), 9);
    EXPECT_EQ(record.columnInk(), 3);
    EXPECT_EQ(record.splitFlags(), STAFF_SPLIT_RIGHT | STAFF_SPLIT_RIGHT_TOP);
    // Through (200, 100), the junction (999, 105) and (1799, 110).
    const std::vector<int> topRows{100, 101, 102, 103, 105, 106, 107, 108, 110};
    for (int k = 0; k < 9; ++k) {
        const TStaffKnot& knot = record.knots[k];
        EXPECT_EQ(knot.x(), 200 + k * 1599 / 8);
        EXPECT_EQ(knot.lineCount(), 5);
        EXPECT_EQ(knot.spacingHint(), 21);
        EXPECT_EQ(knot.lineY(0), topRows[k]) << k;
        EXPECT_EQ(knot.lineY(4), 200);
    }
    // Gaps of 40 less the top line's fall, 20, 20, 20 over nine knots.
    int sum = 0;
    for (int k = 0; k < 9; ++k)
        sum += 200 - topRows[k];
    EXPECT_EQ(record.lineSpacing(), sum / 36);

    const TStaffRecord& drum = pTable->records[1];
    EXPECT_EQ(drum.lineSpacing(), 21);
    EXPECT_EQ(drum.knots[8].lineCount(), 1);
    EXPECT_EQ(drum.knots[8].lineY(0), 400);
    EXPECT_EQ(pDrum->LineCount(), 1);
}

// Only the first 36 staves are written, silently.
TEST(NonstandardStaveFinder, AtMost36StavesAreWritten)
{
    NsfDrawnPage page(NSF_PAGE_WIDTH, NSF_PAGE_HEIGHT);
    auto pFinder = page.Finder();
    for (int i = 0; i < 40; ++i)
        pFinder->AddStaff(NsfLinesAt(*pFinder, {100 + 30 * i}));
    auto pTable = std::make_unique<TStaffTable>();
    pFinder->WriteStaffTable(*pTable);
    EXPECT_EQ(pTable->staffCount(), 36);
    EXPECT_EQ(pTable->records[35].knots[0].lineY(0), 100 + 30 * 35);
}

} // namespace
} // namespace tv
