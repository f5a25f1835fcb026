#include "LayoutTestScore.h"
#include "RecordingLayoutSelection.h"
#include "RecordingPaintContext.h"
#include "TestLayoutContext.h"

#include "../../Undo/UndoTestModel.h"
#include "../GridTestSupport.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "LayoutTestChunks.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "../ScorePageTestSupport.h"
#include "Mac/MacMFC/String.h"
#include "Score/ScoreDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tv::layouttest {
namespace {

// Seven systems of 10000 on pages of two lines: "0 1 2|3 4 5/6".
class LaidOutPart : public ::testing::Test {
protected:
    void SetUp() override
    {
        const int nHeight = fixture.LineHeight();
        fixture.Pages().SetDefault(PAGE_ROLE_REGULAR, PageRecord(30000, nHeight * 5 / 2));
        fixture.Paginate();
        ASSERT_EQ(LayoutText(*fixture.pPart), "0 1 2|3 4 5/6");
        pFirst = fixture.pPart->GetLayoutPage(0);
        pSecond = fixture.pPart->GetLayoutPage(1);
    }

    CLayoutLine* Line(int nPage, int nLine) const
    {
        return fixture.pPart->GetLayoutPage(nPage)->GetLines()[static_cast<size_t>(nLine)].get();
    }

    LayoutTestScore fixture{2, std::vector<int>(7, 10000)};
    CLayoutPage* pFirst = nullptr;
    CLayoutPage* pSecond = nullptr;
};

TEST_F(LaidOutPart, NextAndPreviousLinesWalkThePageAndCrossToItsNeighbours)
{
    CLayoutLine* a = Line(0, 0);
    CLayoutLine* b = Line(0, 1);
    CLayoutLine* c = Line(1, 0);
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

    EXPECT_EQ(part.FindLineOfSystem(fixture.System(4)), Line(0, 1));
    EXPECT_EQ(part.FindLineOfSystem(fixture.System(6)), Line(1, 0));
    EXPECT_EQ(part.FindLineOfSystem(nullptr), nullptr);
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
    EXPECT_EQ(pFirst->IndexOfLine(Line(1, 0)), -1);
    EXPECT_TRUE(pFirst->IsFirstLine(a));
    EXPECT_FALSE(pFirst->IsFirstLine(b));
    EXPECT_TRUE(pFirst->IsLastLine(b));
    EXPECT_EQ(pFirst->GetFirstLine(), a);
    EXPECT_EQ(pFirst->GetLastLine(), b);

    const struct {
        int i;
        CLayoutLine* pLine;
    } bySystem[] = {{0, a}, {2, a}, {3, b}, {5, b}, {6, nullptr}, {-1, nullptr}};
    for (const auto& c : bySystem)
        EXPECT_EQ(pFirst->FindLineBySystemIndex(c.i), c.pLine) << c.i;

    // Lines stack from the top margin down, below the headings.
    EXPECT_EQ(pFirst->GetLineTop(a), 1000);
    EXPECT_EQ(pFirst->GetLineTop(b), 1000 + a->GetHeight());
    EXPECT_EQ(pFirst->GetLineTop(nullptr), 1000 + pFirst->GetUsedHeight());
    pFirst->SetTitleSpace(4572);
    pFirst->SetSubtitleSpace(3048);
    EXPECT_EQ(pFirst->GetLineTop(b), 1000 + 4572 + 3048 + a->GetHeight());
    EXPECT_EQ(pFirst->GetUsedHeight(), a->GetHeight() + b->GetHeight());
}

TEST_F(LaidOutPart, PageNumbersFollowTheDocumentSettings)
{
    using Settings = std::initializer_list<std::pair<UINT, int>>;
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
        fixture.score.SetDocument(&document);
        const char* expected[] = {c.pszFirst, c.pszSecond};
        for (int i = 0; i < 2; ++i) {
            CLayoutPage* pPage = fixture.pPart->GetLayoutPage(i);
            pPage->GetPageRecord().pageRole = c.nPageRole;
            CRecordingPaintContext context;
            pPage->Draw(context, nullptr, nullptr);
            const std::vector<std::string> drawn = context.CallsStartingWith("DrawPageNumber");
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
    fixture.pPart->SetNameText(CString("Part"));
    fixture.pPart->ApplyParam(2, 100);
    fixture.pPart->ApplyParam(3, 200);
    pFirst->SetTitleSpace(4572);
    pFirst->SetSubtitleSpace(3048);

    CRecordingPaintContext single;
    pFirst->Draw(single, nullptr, nullptr);
    EXPECT_EQ(single.CallsStartingWith("DrawPageTitle"), std::vector<std::string>{"DrawPageTitle 4672 \"Title\""});
    EXPECT_EQ(single.CallsStartingWith("DrawPageComposer"),
              std::vector<std::string>{"DrawPageComposer 7820 \"Composer\""});
    EXPECT_TRUE(single.CallsStartingWith("DrawPageFrame").empty());

    // With a second part the title names the part; a page without heading
    // spaces draws none.
    fixture.AddPart(1, {10000}, 2);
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
        if (c.nShowMargins >= 0)
            settings.SetBool(CLayoutPage::PROPERTY_SHOW_MARGINS, c.nShowMargins != 0);
        fixture.Pages().mode = c.nPageMode;
        CTestLayoutContext editing;
        editing.bImage = c.bImage;
        editing.bPreview = c.bPreview;
        editing.nRevision = fixture.score.GetLayoutRevision();
        CRecordingPaintContext context;
        pFirst->Draw(context, &editing, nullptr);
        EXPECT_EQ(context.CallsStartingWith("DrawPageFrame"), std::vector<std::string>{"DrawPageFrame 0"});
        EXPECT_EQ(context.CallsStartingWith("DrawPageMargins"),
                  c.bMargins ? std::vector<std::string>{"DrawPageMargins 1000 1000 1000 1000"}
                             : std::vector<std::string>{});
        EXPECT_EQ(editing.nSyncs, 0);
    }

    // A context that saw an older layout catches up first.
    CTestLayoutContext stale;
    stale.nRevision = fixture.score.GetLayoutRevision() - 1;
    CRecordingPaintContext context;
    pFirst->Draw(context, &stale, nullptr);
    EXPECT_EQ(stale.nSyncs, 1);
}

TEST_F(LaidOutPart, RowsTakeTheirOwnPlacesAndTheRubberBandSelectsOverThem)
{
    // Measures 10000 wide; the item 100 wide at x 3000 of system 4's
    // measure of staff 1.
    ItemChunk* pChunk = scoretest::Place<ItemChunk>(fixture.System(4)->GetMeasure(1), 3000, 900);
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
    EXPECT_EQ(std::adjacent_find(tops.begin(), tops.end()), tops.end());

    const CLayoutStaffRow* pRow = Line(0, 1)->GetRows()[1].get();
    const int y = pRow->GetTop() + pRow->GetStaffHeight() / 2;
    RecordingLayoutSelection measures;
    pFirst->SelectMeasuresInRect(measures, RECT{pRow->GetLeft() + 14900, y, pRow->GetLeft() + 15100, y + 100});
    EXPECT_EQ(measures.measures, std::vector<CMeasure*>{fixture.System(4)->GetMeasure(1)});

    // A band over the whole page takes every measure on it, line by line
    // and row by row, and the one item.
    RecordingLayoutSelection all;
    const RECT page{-1000000, -1000000, 3000000, 3000000};
    pFirst->SelectMeasuresInRect(all, page);
    pFirst->SelectItemsInRect(all, page, 0, 0, 0);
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
    undotest::TestDocument document{&fixture.score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &fixture.score.GetObjectIdCounter()};
    const auto shown = [this](int s) {
        std::string text;
        for (int k = 0; k < 7; ++k)
            text += fixture.System(k)->GetMeasure(s)->IsShown() ? 'o' : '-';
        return text;
    };
    // The second line starts at system 3; the first line at 0 is older.
    pFirst->DeleteStaffRows(&recorder, fixture.Manager().GetStaff(1), 1);
    EXPECT_EQ(shown(1), "ooo---o");
    EXPECT_EQ(shown(0), "ooooooo");
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_STAFF);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(shown(1), "ooooooo");

    // From the first system on every line of the page; the second page
    // has its own.
    pFirst->DeleteStaffRows(nullptr, fixture.Manager().GetStaff(0), 0);
    EXPECT_EQ(shown(0), "------o");
}

TEST_F(LaidOutPart, AnImagePageDrawsItsBitmapWhenGiven)
{
    CRecordingPaintContext without;
    pFirst->DrawImage(without, nullptr, nullptr);
    EXPECT_EQ(without.calls, std::vector<std::string>{"DrawPageFrame 1"});
    CRecordingPaintContext with;
    pFirst->DrawImage(with, reinterpret_cast<CBitmap*>(&with), nullptr);
    EXPECT_EQ(with.calls, (std::vector<std::string>{"DrawPageFrame 1", "DrawPageImage"}));
}

TEST(LayoutPage, EmptyPageAnswersNothing)
{
    tagScorePage record;
    record.width = 50000;
    record.height = 60000;
    record.leftMargin = 1000;
    record.rightMargin = 2000;
    record.topMargin = 3000;
    record.bottomMargin = 4000;
    CLayoutPage page(record, 3, nullptr);
    EXPECT_EQ(page.GetPageIndex(), 3);
    EXPECT_EQ(page.GetScoreIndex(), -1);
    EXPECT_EQ(page.GetSize().cx, 50000);
    EXPECT_EQ(page.GetSize().cy, 60000);
    EXPECT_EQ(page.GetUsableWidth(), 47000);
    EXPECT_EQ(page.GetUsableHeight(), 53000);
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
    page.FitHeightToFirstLine();
    EXPECT_EQ(page.GetSize().cy, 60000);
}

TEST(LayoutPage, FormatTextGivesSizePaperAndOrientation)
{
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
    ASSERT_TRUE(part.SetPageImage(1, CString(), 0, CString(), CString()));
    part.SetPageImage(2, CString("/nowhere/scan.tif"), 4, CString(), CString());
    const CLayoutPage second(tagScorePage(), 1, &part);
    const CLayoutPage third(tagScorePage(), 2, &part);
    CString strFile;
    int nPage = -1;
    EXPECT_FALSE(second.GetPageImage(strFile, nPage));
    ASSERT_TRUE(third.GetPageImage(strFile, nPage));
    EXPECT_STREQ(strFile.GetString(), "/nowhere/scan.tif");
    EXPECT_EQ(nPage, 4);
}

} // namespace
} // namespace tv::layouttest
