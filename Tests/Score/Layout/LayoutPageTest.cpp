/*
 * Tests the pages of a laid-out score: moving between lines, finding lines, placing them, drawing
 * headings, numbers and overlays, selecting by rectangle and hiding staff rows. Many tests start
 * from one small paginated score, rebuilt for each test, so a test may freely change spaces, roles
 * or settings. Drawing is checked through recording contexts that keep calls as text, which the
 * tests compare by name, argument and order. Where row positions matter, the geometry must be
 * registered and the rows laid out before anything is drawn or selected, and the recorded calls
 * are then cleared so that those of the drawing remain.
 */
#include "LayoutTestScore.h"
#include "RecordingLayoutSelection.h"
#include "RecordingPaintContext.h"
#include "TestLayoutContext.h"

#include "../../Undo/UndoTestModel.h"
#include "../GridTestSupport.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/TempoMarkChunk.h"
#include "LayoutTestChunks.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "../ScorePageTestSupport.h"
#include "Mac/MacMFC/String.h"
#include "Score/ScoreDocument.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "Undo/MeasureSymbolOperations.h"
#include "../ScoreTestModel.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tv::layouttest {
namespace {

// Seven systems of 10000 on pages of two lines: "0 1 2|3 4 5/6".
class LaidOutPart : public ::testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body, so the tests can dereference both
    // pages without checking them first.
    void SetUp() override
    {
        // A width of 30000 takes three systems of 10000 per line, and two and a half line heights
        // leave room for two lines but not for a third. Systems 0 to 5 therefore fill the first
        // page and system 6 goes to the second.
        const int nHeight = fixture.LineHeight();
        fixture.Pages().SetDefault(PAGE_ROLE_REGULAR, PageRecord(30000, nHeight * 5 / 2));
        fixture.Paginate();
        // In this text a bar separates lines and a slash separates pages. The expectations below
        // rest on this exact split, so a change in line breaking should stop the test here and not
        // in a later comparison.
        ASSERT_EQ(LayoutText(*fixture.pPart), "0 1 2|3 4 5/6");
        pFirst = fixture.pPart->GetLayoutPage(0);
        pSecond = fixture.pPart->GetLayoutPage(1);
    }

    // Both indexes count from 0, and neither is checked, so the page and the line must exist.
    // Line(0, 1) is the line of systems 3 to 5. The line stays owned by its page.
    CLayoutLine* Line(int nPage, int nLine) const
    {
        return fixture.pPart->GetLayoutPage(nPage)->GetLines()[static_cast<size_t>(nLine)].get();
    }

    // Two staves and seven systems, so each line has two rows, row 0 for staff 0 and row 1 for
    // staff 1.
    LayoutTestScore fixture{2, std::vector<int>(7, 10000)};
    CLayoutPage* pFirst = nullptr;
    CLayoutPage* pSecond = nullptr;
};

// A null start means the page's first line going forward and its last line going back. Crossing
// matters at the edge of a page: from b it leads on to c, while the step back from b still gives
// a.
TEST_F(LaidOutPart, NextAndPreviousLinesWalkThePageAndCrossToItsNeighbours)
{
    CLayoutLine* a = Line(0, 0);
    CLayoutLine* b = Line(0, 1);
    CLayoutLine* c = Line(1, 0);
    // Each case calls both directions with the same start and crossing flag. In the last case the
    // page does not hold the start line: going forward it answers with its own first line, going
    // back with null, unlike the null start, which gives the last line.
    const struct {
        const char* pszName;
        CLayoutPage* pPage;
        CLayoutLine* pFrom;
        BOOL bCross;
        CLayoutLine* pNext;
        CLayoutLine* pPrev;
    } cases[] = {
        {"no line", pFirst, nullptr, FALSE, a, b},
        {"inside the page", pFirst, a, FALSE, b, nullptr},
        {"last line, staying", pFirst, b, FALSE, nullptr, a},
        {"last line, crossing", pFirst, b, TRUE, c, a},
        {"first line, crossing back", pSecond, c, TRUE, nullptr, b},
        {"first line, staying", pSecond, c, FALSE, nullptr, nullptr},
        {"a line of another page", pSecond, a, TRUE, c, nullptr},
    };
    for (const auto& x : cases) {
        SCOPED_TRACE(x.pszName);
        EXPECT_EQ(x.pPage->NextLine(x.pFrom, x.bCross), x.pNext);
        EXPECT_EQ(x.pPage->PrevLine(x.pFrom, x.bCross), x.pPrev);
    }
}

TEST_F(LaidOutPart, PageQueriesOfThePart)
{
    const CPart& part = *fixture.pPart;
    EXPECT_EQ(part.GetLayoutPageCount(), 2);
    EXPECT_EQ(part.GetFirstLayoutPage(), pFirst);
    EXPECT_EQ(part.GetLastLayoutPage(), pSecond);
    // An index past either end gives null, so callers can probe for a page without asking for the
    // count first.
    EXPECT_EQ(part.GetLayoutPage(2), nullptr);
    EXPECT_EQ(part.GetLayoutPage(-1), nullptr);
    EXPECT_EQ(part.GetNextLayoutPage(pFirst), pSecond);
    EXPECT_EQ(part.GetNextLayoutPage(pSecond), nullptr);
    EXPECT_EQ(part.GetPrevLayoutPage(pSecond), pFirst);
    EXPECT_EQ(part.GetPrevLayoutPage(pFirst), nullptr);
    EXPECT_EQ(pFirst->GetNextPage(), pSecond);
    EXPECT_EQ(pSecond->GetPrevPage(), pFirst);
    EXPECT_TRUE(pFirst->IsFirstPage());
    EXPECT_FALSE(pSecond->IsFirstPage());

    // The part searches across its pages: system 4 is on the second line of page 0, system 6 on
    // page 1.
    EXPECT_EQ(part.FindLineOfSystem(fixture.System(4)), Line(0, 1));
    EXPECT_EQ(part.FindLineOfSystem(fixture.System(6)), Line(1, 0));
    EXPECT_EQ(part.FindLineOfSystem(nullptr), nullptr);
    // The bar numbers are taken relative to the first system, so the test does not depend on where
    // numbering starts. With one bar per system, +3 is system 3, +6 is the last system and +7 is
    // one past the end.
    const int nFirstBar = fixture.System(0)->GetBarNumber();
    EXPECT_EQ(part.FindLineByBarNumber(nFirstBar + 3), Line(0, 1));
    EXPECT_EQ(part.FindLineByBarNumber(nFirstBar + 6), Line(1, 0));
    EXPECT_EQ(part.FindLineByBarNumber(nFirstBar + 7), nullptr);
}

TEST_F(LaidOutPart, LinesAreFoundAndPlacedOnTheirPage)
{
    CLayoutLine* a = Line(0, 0);
    CLayoutLine* b = Line(0, 1);
    EXPECT_EQ(pFirst->IndexOfLine(b), 1);
    // A page reports -1 for a line that belongs to its neighbour.
    EXPECT_EQ(pFirst->IndexOfLine(Line(1, 0)), -1);
    EXPECT_TRUE(pFirst->IsFirstLine(a));
    EXPECT_FALSE(pFirst->IsFirstLine(b));
    EXPECT_TRUE(pFirst->IsLastLine(b));
    EXPECT_EQ(pFirst->GetFirstLine(), a);
    EXPECT_EQ(pFirst->GetLastLine(), b);

    // Checks both ends of each line's range: 0 and 2 are on a, 3 and 5 on b. System 6 exists but
    // stands on the next page, so this page answers null just as it does for -1.
    const struct {
        int i;
        CLayoutLine* pLine;
    } bySystem[] = {{0, a}, {2, a}, {3, b}, {5, b}, {6, nullptr}, {-1, nullptr}};
    for (const auto& c : bySystem)
        EXPECT_EQ(pFirst->FindLineBySystemIndex(c.i), c.pLine) << c.i;

    // Lines stack from the top margin down, below the headings.
    EXPECT_EQ(pFirst->GetLineTop(a), 1000);
    EXPECT_EQ(pFirst->GetLineTop(b), 1000 + a->GetHeight());
    // A null line gives the place just below the last line.
    EXPECT_EQ(pFirst->GetLineTop(nullptr), 1000 + pFirst->GetUsedHeight());
    // The heading spaces push the lines down, here by 4572 + 3048 = 7620, but they do not count
    // towards the used height, which stays the sum of the two line heights.
    pFirst->SetTitleSpace(4572);
    pFirst->SetSubtitleSpace(3048);
    EXPECT_EQ(pFirst->GetLineTop(b), 1000 + 4572 + 3048 + a->GetHeight());
    EXPECT_EQ(pFirst->GetUsedHeight(), a->GetHeight() + b->GetHeight());
}

TEST_F(LaidOutPart, PageNumbersFollowTheDocumentSettings)
{
    using Settings = std::initializer_list<std::pair<UINT, int>>;
    // In the expected calls the last value is the page number and the one before it the side: -1
    // left, 0 centre, 1 right. The number is the start value plus the page index, so setting 8300
    // at 10 gives 10 and 11. Leaving out the first page does not shift the count: the second page
    // still shows 2. "Inside" is the right edge of a left page and the left edge of a right page,
    // and "outside" is the reverse.
    const struct {
        const char* pszName;
        Settings settings;
        int nPageRole;
        const char* pszFirst;    // the number drawn on page 0, "" for none
        const char* pszSecond;   // on page 1
    } cases[] = {
        {"none by default", {}, PAGE_ROLE_REGULAR, "", ""},
        {"all pages, bottom centre", {{8244, 0}}, PAGE_ROLE_REGULAR, "DrawPageNumber 0 1000 1000 1000 0 1",
         "DrawPageNumber 0 1000 1000 1000 0 2"},
        {"without the first page", {{8244, 1}, {8300, 1}}, PAGE_ROLE_REGULAR, "",
         "DrawPageNumber 0 1000 1000 1000 0 2"},
        {"starting at 10, top left", {{8244, 0}, {8300, 10}, {8246, 0}, {8245, 0}}, PAGE_ROLE_REGULAR,
         "DrawPageNumber 1 1000 1000 1000 -1 10", "DrawPageNumber 1 1000 1000 1000 -1 11"},
        {"right", {{8244, 0}, {8245, 1}}, PAGE_ROLE_REGULAR, "DrawPageNumber 0 1000 1000 1000 1 1",
         "DrawPageNumber 0 1000 1000 1000 1 2"},
        {"inside of a left page", {{8244, 0}, {8245, 3}}, PAGE_ROLE_LEFT, "DrawPageNumber 0 1000 1000 1000 1 1",
         "DrawPageNumber 0 1000 1000 1000 1 2"},
        {"inside of another page", {{8244, 0}, {8245, 3}}, PAGE_ROLE_RIGHT, "DrawPageNumber 0 1000 1000 1000 -1 1",
         "DrawPageNumber 0 1000 1000 1000 -1 2"},
        {"outside of a left page", {{8244, 0}, {8245, 4}}, PAGE_ROLE_LEFT, "DrawPageNumber 0 1000 1000 1000 -1 1",
         "DrawPageNumber 0 1000 1000 1000 -1 2"},
        {"an unknown position is centred", {{8244, 0}, {8245, 9}}, PAGE_ROLE_REGULAR,
         "DrawPageNumber 0 1000 1000 1000 0 1", "DrawPageNumber 0 1000 1000 1000 0 2"},
        {"an unknown mode shows none", {{8244, 7}}, PAGE_ROLE_REGULAR, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        scoretest::SettingsDocument document(c.settings);
        // The document lives for one round of the loop, so it is detached again below, before it
        // is destroyed.
        fixture.score.SetDocument(&document);
        const char* expected[] = {c.pszFirst, c.pszSecond};
        for (int i = 0; i < 2; ++i) {
            CLayoutPage* pPage = fixture.pPart->GetLayoutPage(i);
            // Writes into the page's own record. Each case sets the role on both pages, so nothing
            // carries over from the case before.
            pPage->GetPageRecord().pageRole = c.nPageRole;
            CRecordingPaintContext context;
            pPage->Draw(context, nullptr, nullptr);
            const std::vector<std::string> drawn = context.CallsStartingWith("DrawPageNumber");
            // An empty expectation means that no call is made at all, not that a blank number is
            // drawn.
            EXPECT_EQ(drawn, *expected[i] ? std::vector<std::string>{expected[i]} : std::vector<std::string>{})
                << "page " << i;
        }
        fixture.score.SetDocument(nullptr);
    }
}

TEST_F(LaidOutPart, HeadingsAndTheOriginOfTheLines)
{
    fixture.score.SetTitle(CString("Title"));
    fixture.score.SetComposer(CString("Composer"));
    fixture.pPart->SetName(nullptr, CString("Part"));
    // Parameters 2 and 3 shift the title and the composer down. The title is expected at 4572 +
    // 100 = 4672 and the composer at 4572 + 3048 + 200 = 7820, neither counting the top margin of
    // 1000.
    fixture.pPart->SetParam(nullptr, 2, 100);
    fixture.pPart->SetParam(nullptr, 3, 200);
    pFirst->SetTitleSpace(4572);
    pFirst->SetSubtitleSpace(3048);

    CRecordingPaintContext single;
    pFirst->Draw(single, nullptr, nullptr);
    EXPECT_EQ(single.CallsStartingWith("DrawPageTitle"), std::vector<std::string>{"DrawPageTitle 4672 \"Title\""});
    EXPECT_EQ(single.CallsStartingWith("DrawPageComposer"),
              std::vector<std::string>{"DrawPageComposer 7820 \"Composer\""});
    // Without an editing context there is no page frame.
    EXPECT_TRUE(single.CallsStartingWith("DrawPageFrame").empty());

    // With a second part the title names the part; a page without heading
    // spaces draws none.
    fixture.AddPart(1, {10000}, 2);
    // Puts the fixture back on part 0, the part that pFirst and pSecond belong to.
    fixture.pPart = fixture.score.GetPart(0);
    CRecordingPaintContext two;
    pFirst->Draw(two, nullptr, nullptr);
    EXPECT_EQ(two.CallsStartingWith("DrawPageTitle"), std::vector<std::string>{"DrawPageTitle 4672 \"Title - Part\""});
    CRecordingPaintContext second;
    pSecond->Draw(second, nullptr, nullptr);
    EXPECT_TRUE(second.CallsStartingWith("DrawPageTitle").empty());
    EXPECT_TRUE(second.CallsStartingWith("DrawPageComposer").empty());
}

TEST_F(LaidOutPart, AnEditingContextGetsTheFrameAndTheMarginsItShows)
{
    // In plain editing the margins follow the application setting, and a missing setting counts as
    // off. In a preview the page mode decides instead: mode 5 shows them although the setting is
    // off, and mode 1 hides them although it is on. An image shows no margins in either state.
    const struct {
        BOOL bImage;
        BOOL bPreview;
        int nPageMode;
        int nShowMargins;   // application setting 66; -1 missing
        bool bMargins;
    } cases[] = {
        {FALSE, FALSE, 1, -1, false}, {FALSE, FALSE, 1, 1, true},  {FALSE, FALSE, 1, 0, false},
        {TRUE, FALSE, 1, 1, false},   {FALSE, TRUE, 5, 0, true},   {FALSE, TRUE, 1, 1, false},
        {TRUE, TRUE, 5, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bImage << c.bPreview << c.nPageMode << c.nShowMargins);
        page_test::SettingsScope settings;
        // For -1 the property is left unset, which tests the default and not a stored FALSE.
        if (c.nShowMargins >= 0)
            settings.SetBool(CLayoutPage::PROPERTY_SHOW_MARGINS, c.nShowMargins != 0);
        fixture.Pages().mode = c.nPageMode;
        CTestLayoutContext editing;
        editing.bImage = c.bImage;
        editing.bPreview = c.bPreview;
        // A context at the current revision must not be synchronised, which the count at the end
        // of the loop checks.
        editing.nRevision = fixture.score.GetLayoutRevision();
        CRecordingPaintContext context;
        pFirst->Draw(context, &editing, nullptr);
        // The frame is drawn in each case, for images and previews too; the margins are what
        // varies.
        EXPECT_EQ(context.CallsStartingWith("DrawPageFrame"), std::vector<std::string>{"DrawPageFrame 0"});
        EXPECT_EQ(context.CallsStartingWith("DrawPageMargins"),
                  c.bMargins ? std::vector<std::string>{"DrawPageMargins 1000 1000 1000 1000"}
                             : std::vector<std::string>{});
        EXPECT_EQ(editing.nSyncs, 0);
    }

    // A context that saw an older layout catches up first.
    CTestLayoutContext stale;
    // One revision behind is enough to count as stale, and it must cause exactly one
    // synchronisation.
    stale.nRevision = fixture.score.GetLayoutRevision() - 1;
    CRecordingPaintContext context;
    pFirst->Draw(context, &stale, nullptr);
    EXPECT_EQ(stale.nSyncs, 1);
}

// The highlight flag brings both the highlight and the staff bands, and the marker flag brings two
// markers. The order of the calls is part of the expectation, since later drawing lies over
// earlier drawing.
TEST_F(LaidOutPart, TheCurrentLineGetsItsHighlightBandsAndMarkersAsTheContextAsks)
{
    const struct {
        const char* name;
        CLayoutPage* pCurrentPage;
        BOOL bHighlight;
        BOOL bMarker;
        std::vector<std::string> calls;
    } cases[] = {
        {"highlight and markers", pFirst, TRUE, TRUE,
         {"DrawLineHighlight", "DrawLineStaffBands", "DrawLineMarker", "DrawLineMarker"}},
        {"highlight only", pFirst, TRUE, FALSE, {"DrawLineHighlight", "DrawLineStaffBands"}},
        {"markers only", pFirst, FALSE, TRUE, {"DrawLineMarker", "DrawLineMarker"}},
        {"neither", pFirst, FALSE, FALSE, {}},
        {"another page is current", pSecond, TRUE, TRUE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestLayoutContext editing;
        editing.nRevision = fixture.score.GetLayoutRevision();
        editing.pPage = c.pCurrentPage;
        // The line is on the first page even in the case where the second page is current, so that
        // case proves that the context's page is compared and not just its line.
        editing.pLine = Line(0, 1);
        editing.bHighlight = c.bHighlight;
        editing.bMarker = c.bMarker;
        CRecordingPaintContext context;
        // The rows are registered before they are laid out, and the calls made on the way are
        // dropped, so that the comparison sees the drawing alone.
        pFirst->RegisterGeometry(context);
        pFirst->LayoutRows(context);
        context.calls.clear();
        pFirst->Draw(context, &editing, nullptr);
        std::vector<std::string> overlays;
        for (const std::string& call : context.calls)
            if (call.rfind("DrawLine", 0) == 0)
                overlays.push_back(call.substr(0, call.find(' ')));
        EXPECT_EQ(overlays, c.calls);
        // Both span the current line: its two rows, the third and fourth
        // registered.
        for (const char* pszName : {"DrawLineHighlight", "DrawLineStaffBands"})
            for (const std::string& call : context.CallsStartingWith(pszName))
                EXPECT_EQ(call, std::string(pszName) + " 2 3");
    }
}

TEST_F(LaidOutPart, StaffBandsEdgeBothRowsOfTheLineOnItsPage)
{
    // Two rows of one line on one page give four bars, each 2 units high
    // around an edge of a row's extent, 10 units inside the page.
    test::RecordingPaintDevice device(QSize(40000, 40000));
    CDC dc(nullptr, new QPainter(&device), nullptr);
    CRecordingPaintContext context;
    // Painting is opened before the geometry is registered because this test needs real rectangles
    // on a device, not recorded call texts.
    context.BeginPaint(&dc, FALSE, FALSE);
    context.ResetPages(CPaintContext::ARRANGE_HORIZONTAL);
    fixture.pPart->RegisterPageGeometry(context);
    fixture.pPart->LayoutPageRows(context);
    // Drops whatever was painted so far, so that the solid rectangles found later come from the
    // bands.
    device.Clear();
    CLayoutLine* pLine = Line(0, 1);
    pLine->DrawStaffBands(context);
    context.EndPaint();

    const CRect page = context.GetPageRect(0);
    std::vector<QRect> expected;
    // Builds the bars in drawing order: for each row the bottom edge first, then the top edge. The
    // row must be made current before its record can be read.
    for (const auto& pRow : pLine->GetRows()) {
        context.SetCurrentStaff(pRow.get());
        const tagStaffRowRecord& row = *context.GetCurrentRow();
        // Two steps make one line spacing, so a step difference of 8 is a staff four spacings
        // high. Adding the extent below gives the lower edge of the row.
        const int nBottom = row.topY + (row.topStep - row.bottomStep) / 2 * row.lineSpacing + row.extentBelow;
        for (const int y : {nBottom, row.topY - row.extentAbove})
            expected.emplace_back(page.left + 10, y - 1, page.Width() - 20, 2);
    }
    std::vector<QRect> bars;
    // Bands are filled with a solid brush; rectangles with another brush are left out of the
    // comparison.
    for (const test::PaintRecord& record : device.RecordsOf(test::PaintRecord::Rect))
        if (record.brush.style() == Qt::SolidPattern) {
            // A GDI rectangle fills one unit less than it names.
            const QRect r = record.rect.toRect();
            // Adds the missing unit back in both directions: a bar two units high is recorded with
            // height 1.
            bars.emplace_back(r.left(), r.top(), r.width() + 1, r.height() + 1);
        }
    EXPECT_EQ(bars, expected);
    // The comparison above does not stop the test, so the count is asserted before single bars are
    // indexed.
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_LT(bars[1].top(), bars[0].top()) << "the top edge above the bottom edge";
    EXPECT_LT(bars[0].top(), bars[2].top()) << "the second row below the first";
}

// Two lines of one system each over an ossia staff and a regular one; the
// tempo curve is drawn as the editing context asks, through the lines.
TEST(LayoutTempoOverlay, TheCurveRunsOnOverTwoLinesOfTheFirstRegularRowOnly)
{
    LayoutTestScore fixture{2, {10000, 10000}};
    // With staff 0 an ossia, row 1 of each line is the first regular row and the one that should
    // carry the curve.
    fixture.Manager().GetStaff(0)->SetKind(CStaff::kindOssiaAbove);
    // A width of 15000 holds one system of 10000 but not two, which forces a second line, while
    // the great height keeps both lines on the same page.
    fixture.Pages().SetDefault(PAGE_ROLE_REGULAR, PageRecord(15000, 1000000));
    CTempoRubatoChunk* pRubato = scoretest::Place<CTempoRubatoChunk>(fixture.System(0)->GetMeasure(1), 0x4000, 900);
    COpTempoRubatoData::Change(nullptr, pRubato, -40);
    scoretest::Place<CTempoMarkChunk>(fixture.System(1)->GetMeasure(1), 0x4000, 901)->SetValues(4, 0, 96, 1);
    fixture.Paginate();
    ASSERT_EQ(LayoutText(*fixture.pPart), "0|1");

    // Records the row each curve piece is drawn on.
    class RowRecordingContext : public CRecordingPaintContext {
    public:
        // Notes the current row before passing the call on, since the recorded text holds
        // coordinates but not the row they belong to.
        void DrawTempoCurveStep(int x1, int x2, int nPosition) override
        {
            rows.push_back(GetCurrentStaffKey());
            CRecordingPaintContext::DrawTempoCurveStep(x1, x2, nPosition);
        }
        std::vector<const CLayoutStaffRow*> rows;
    };
    RowRecordingContext context;
    context.ResetPages(CPaintContext::ARRANGE_HORIZONTAL);
    fixture.pPart->RegisterPageGeometry(context);
    fixture.pPart->LayoutPageRows(context);
    CTestLayoutContext editing;
    editing.nRevision = fixture.score.GetLayoutRevision();
    // Asks for the tempo curve, which is the part of the drawing under test here.
    editing.bTempo = TRUE;
    context.calls.clear();
    fixture.pPart->DrawPages(context, &editing, nullptr);

    const CLayoutPage* pPage = fixture.pPart->GetLayoutPage(0);
    // Row 0 is the ossia, so the curve's row is taken at index 1.
    const CLayoutStaffRow* pFirstRow = pPage->GetLines()[0]->GetRows()[1].get();
    const CLayoutStaffRow* pSecondRow = pPage->GetLines()[1]->GetRows()[1].get();
    CLayoutPools& pools = fixture.score.GetLayoutPools();
    // A row holds keys into the score's pool of tempo points, not the points themselves. If the
    // row has no point, at(0) throws and the test fails instead of reading past the end.
    const auto pointX = [&pools](const CLayoutStaffRow* pRow) {
        return std::to_string(pools.tempoPoints.Get(pRow->GetTempoPoints().at(0))->nLeft);
    };
    // The heights come from the same conversion as the drawing: 0 is the normal tempo, -40 the
    // value given to the rubato and 100 the top of the mark's rule.
    const std::string middle = std::to_string(CLayoutStaffRow::TempoToY(0));
    const std::string slower = std::to_string(CLayoutStaffRow::TempoToY(-40));
    const std::string ruleTop = std::to_string(CLayoutStaffRow::TempoToY(100));
    const std::string xRubato = pointX(pFirstRow);
    const std::string xMark = pointX(pSecondRow);
    // The first line rises to the rubato's level and keeps it; the second
    // starts there, rises back at the metronome mark, which gets its rule
    // and its label.
    std::vector<std::string> tempo;
    // Keeps curve steps and overlays together in the order drawn, because the test is about how
    // they follow one another.
    for (const std::string& call : context.calls)
        if (call.rfind("DrawTempoCurveStep", 0) == 0 || call.rfind("DrawOverlay", 0) == 0)
            tempo.push_back(call);
    // Three calls belong to the first line (step, rule, step) and five to the second (step, two
    // rules, label, step). The assertion protects the indexing below.
    ASSERT_EQ(tempo.size(), 8u);
    EXPECT_EQ(tempo[0], "DrawTempoCurveStep 0 " + xRubato + " " + middle);
    EXPECT_EQ(tempo[1], "DrawOverlayRule " + xRubato + " " + middle + " " + slower + " 33023");
    // The last step of a line is checked for its start and its level; where it ends is left open.
    EXPECT_EQ(tempo[2].rfind("DrawTempoCurveStep " + xRubato + " ", 0), 0u);
    EXPECT_EQ(tempo[2].substr(tempo[2].rfind(' ') + 1), slower);
    // The second line starts at the level the first one ended on, so the tempo state must survive
    // the change of line.
    EXPECT_EQ(tempo[3], "DrawTempoCurveStep 0 " + xMark + " " + slower);
    // This rule joins the old level to the new one at the mark; the next one is the mark's own
    // rule over the height of the scale.
    EXPECT_EQ(tempo[4], "DrawOverlayRule " + xMark + " " + slower + " " + middle + " 33023");
    EXPECT_EQ(tempo[5], "DrawOverlayRule " + xMark + " " + std::to_string(CLayoutStaffRow::LEVEL_LOW) + " "
                            + ruleTop + " 32914");
    EXPECT_EQ(tempo[6], "DrawOverlayLabel " + xMark + " " + std::to_string(CLayoutStaffRow::LEVEL_HIGH)
                            + " \"BPM=96\"");
    EXPECT_EQ(tempo[7].rfind("DrawTempoCurveStep " + xMark + " ", 0), 0u);
    EXPECT_EQ(tempo[7].substr(tempo[7].rfind(' ') + 1), middle);
    // Nothing on the ossia rows.
    EXPECT_EQ(context.rows, (std::vector<const CLayoutStaffRow*>{pFirstRow, pFirstRow, pSecondRow, pSecondRow}));
    // The colour depth has to be back at 0 once the pages are drawn.
    EXPECT_EQ(context.nColorDepth, 0);
}

TEST_F(LaidOutPart, RowsTakeTheirOwnPlacesAndTheRubberBandSelectsOverThem)
{
    // Measures 10000 wide; the item 100 wide at x 3000 of system 4's
    // measure of staff 1.
    ItemChunk* pChunk = scoretest::Place<ItemChunk>(fixture.System(4)->GetMeasure(1), 3000, 900);
    // Registering, laying out and preparing run in this order before the row positions are read or
    // a rectangle is used for selecting.
    CRecordingPaintContext context;
    pFirst->RegisterGeometry(context);
    pFirst->LayoutRows(context);
    pFirst->PrepareLines();
    // Each row stands where it registered, below the one before.
    std::vector<int> tops;
    for (const auto& pLine : pFirst->GetLines())
        for (const auto& pRow : pLine->GetRows())
            tops.push_back(pRow->GetTop());
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    // Sorted with no equal neighbours means strictly increasing, so no two rows share a place.
    EXPECT_EQ(std::adjacent_find(tops.begin(), tops.end()), tops.end());

    const CLayoutStaffRow* pRow = Line(0, 1)->GetRows()[1].get();
    const int y = pRow->GetTop() + pRow->GetStaffHeight() / 2;
    RecordingLayoutSelection measures;
    // The line starts with system 3 at 0 to 10000, so 14900 to 15100 falls inside system 4 alone.
    // The band starts at half the staff height of row 1 and therefore misses staff 0.
    pFirst->SelectMeasuresInRect(measures, RECT{pRow->GetLeft() + 14900, y, pRow->GetLeft() + 15100, y + 100});
    EXPECT_EQ(measures.measures, std::vector<CMeasure*>{fixture.System(4)->GetMeasure(1)});

    // A band over the whole page takes every measure on it, line by line
    // and row by row, and the one item.
    RecordingLayoutSelection all;
    const RECT page{-1000000, -1000000, 3000000, 3000000};
    pFirst->SelectMeasuresInRect(all, page);
    pFirst->SelectItemsInRect(all, page, 0, 0, 0);
    // The expected order is line, then staff, then system: 2 x 2 x 3 = 12 measures. System 6 is
    // missing because it stands on the second page.
    std::vector<CMeasure*> expected;
    for (int nLine = 0; nLine < 2; ++nLine)
        for (int s = 0; s < 2; ++s)
            for (int k = 3 * nLine; k < 3 * nLine + 3; ++k)
                expected.push_back(fixture.System(k)->GetMeasure(s));
    EXPECT_EQ(all.measures, expected);
    ASSERT_EQ(all.items.size(), 1u);
    EXPECT_EQ(all.items[0]->GetChunk(), pChunk);
}

TEST_F(LaidOutPart, AStaffsRowsAreDeletedFromAGivenSystemOn)
{
    // The history points to the document, and the recorder to both, so they are declared in this
    // order and destroyed in reverse.
    undotest::TestDocument document{&fixture.score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &fixture.score.GetObjectIdCounter()};
    // Gives one character per system for a staff, 'o' for a shown measure and '-' for a hidden
    // one. Deleted rows keep their measures, which are merely no longer shown.
    const auto shown = [this](int s) {
        std::string text;
        for (int k = 0; k < 7; ++k)
            text += fixture.System(k)->GetMeasure(s)->IsShown() ? 'o' : '-';
        return text;
    };
    // The second line starts at system 3; the first line at 0 is older.
    pFirst->DeleteStaffRows(&recorder, fixture.Manager().GetStaff(1), 1);
    // The start is compared with the first system of each line: the line at 0 lies before 1 and
    // stays whole, systems 1 and 2 included, while the line at 3 is hidden. System 6 belongs to
    // the other page and staff 0 is untouched.
    EXPECT_EQ(shown(1), "ooo---o");
    EXPECT_EQ(shown(0), "ooooooo");
    // Hiding three measures makes a single undo step, so one Undo brings them all back.
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_STAFF);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(shown(1), "ooooooo");

    // From the first system on every line of the page; the second page
    // has its own.
    pFirst->DeleteStaffRows(nullptr, fixture.Manager().GetStaff(0), 0);
    // The rows are hidden without a recorder too.
    EXPECT_EQ(shown(0), "------o");
}

TEST_F(LaidOutPart, AnImagePageDrawsItsBitmapWhenGiven)
{
    CRecordingPaintContext without;
    pFirst->DrawImage(without, nullptr, nullptr);
    // The frame of an image page is drawn with 1, where Draw passes 0, and nothing else is drawn
    // when there is no bitmap.
    EXPECT_EQ(without.calls, std::vector<std::string>{"DrawPageFrame 1"});
    CRecordingPaintContext with;
    // Any non-null pointer will do. The address is not that of a bitmap, so it may be handed on
    // but must not be read as one.
    pFirst->DrawImage(with, reinterpret_cast<CBitmap*>(&with), nullptr);
    EXPECT_EQ(with.calls, (std::vector<std::string>{"DrawPageFrame 1", "DrawPageImage"}));
}

TEST(LayoutPage, EmptyPageAnswersNothing)
{
    tagScorePage record;
    // Four different margins make a mixed-up one show in the result: 50000 - 1000 - 2000 = 47000
    // usable across and 60000 - 3000 - 4000 = 53000 down.
    record.width = 50000;
    record.height = 60000;
    record.leftMargin = 1000;
    record.rightMargin = 2000;
    record.topMargin = 3000;
    record.bottomMargin = 4000;
    // The page has an index but neither a part nor lines, so the queries that depend on them must
    // answer with null, FALSE or -1.
    CLayoutPage page(record, 3, nullptr);
    EXPECT_EQ(page.GetPageIndex(), 3);
    EXPECT_EQ(page.GetScoreIndex(), -1);
    EXPECT_EQ(page.GetSize().cx, 50000);
    EXPECT_EQ(page.GetSize().cy, 60000);
    EXPECT_EQ(page.GetUsableWidth(), 47000);
    EXPECT_EQ(page.GetUsableHeight(), 53000);
    // Null must not pass for the first or last line merely because the page has none.
    EXPECT_FALSE(page.IsFirstLine(nullptr));
    EXPECT_FALSE(page.IsLastLine(nullptr));
    EXPECT_FALSE(page.IsFirstPage());
    EXPECT_EQ(page.NextLine(nullptr, TRUE), nullptr);
    EXPECT_EQ(page.PrevLine(nullptr, TRUE), nullptr);
    EXPECT_EQ(page.GetNextPage(), nullptr);
    EXPECT_EQ(page.FindLineBySystemIndex(0), nullptr);
    CString strFile;
    int nPage = -1;
    EXPECT_FALSE(page.GetPageImage(strFile, nPage));
    // Without a first line there is nothing to fit to, so the height stays as it was.
    page.FitHeightToFirstLine();
    EXPECT_EQ(page.GetSize().cy, 60000);
}

TEST(LayoutPage, FormatTextGivesSizePaperAndOrientation)
{
    // The size comes from the record and not from the paper kind: A4 landscape still reads 8.5 x
    // 11.0 here. In millimetres that is 8.5 x 25.4 = 215.9 and 11 x 25.4 = 279.4. Custom paper
    // leaves out the name, and without an orientation either, the brackets go as well.
    const struct {
        int nUnits;
        int nKind;
        int nOrientation;
        const char* pszText;
    } cases[] = {
        {0, PAPER_LETTER, ORIENTATION_PORTRAIT, "8.5 x 11.0 in. (Letter, Portrait)"},
        {0, PAPER_A4, ORIENTATION_LANDSCAPE, "8.5 x 11.0 in. (A4, Landscape)"},
        {1, PAPER_LEGAL, ORIENTATION_PORTRAIT, "215.9 x 279.4 mm (Legal, Portrait)"},
        {0, PAPER_CUSTOM, ORIENTATION_PORTRAIT, "8.5 x 11.0 in. (Portrait)"},
        {0, PAPER_CUSTOM, ORIENTATION_NOT_SET, "8.5 x 11.0 in."},
    };
    for (const auto& c : cases) {
        page_test::SettingsScope settings;
        settings.SetInt(PROPERTY_PAGE_UNITS, c.nUnits);
        tagScorePage record;
        record.paperKind = c.nKind;
        record.orientation = c.nOrientation;
        const CLayoutPage page(record, 0, nullptr);
        EXPECT_STREQ(page.GetFormatText().GetString(), c.pszText);
    }
}

TEST(LayoutPage, PageImageIsThePartsEntryOfThePageIndex)
{
    CPart part(1);
    // The images are kept in the part by page index, so each page below looks up the entry of its
    // own index.
    ASSERT_TRUE(part.SetPageImage(1, CString(), 0, CString(), CString()));
    part.SetPageImage(2, CString("/nowhere/scan.tif"), 4, CString(), CString());
    const CLayoutPage second(tagScorePage(), 1, &part);
    const CLayoutPage third(tagScorePage(), 2, &part);
    CString strFile;
    int nPage = -1;
    // An entry without a file name counts as no image.
    EXPECT_FALSE(second.GetPageImage(strFile, nPage));
    // Asserted, because the file name and page number checked next are filled in by this call.
    ASSERT_TRUE(third.GetPageImage(strFile, nPage));
    EXPECT_STREQ(strFile.GetString(), "/nowhere/scan.tif");
    EXPECT_EQ(nPage, 4);
}

} // namespace
} // namespace tv::layouttest
