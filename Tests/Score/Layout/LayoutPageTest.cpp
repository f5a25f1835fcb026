#include "LayoutTestScore.h"

#include "../ScorePageTestSupport.h"
#include "Mac/MacMFC/String.h"

#include <gtest/gtest.h>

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
