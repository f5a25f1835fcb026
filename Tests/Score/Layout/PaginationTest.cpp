/*
 * Checks how a part's systems are broken into lines and pages, and how the resulting pages, lines
 * and spanner views describe themselves. Most tests build a small score, measure a line with
 * LineHeight, set page records sized from that height, lay out again and compare the layout text.
 * Line height is measured and not written as a constant, so the page breaks follow from ratios
 * such as 2.5 lines per page. LineHeight puts the page record back but leaves its own tall-page
 * layout behind, so a new layout has to follow it before anything is checked.
 */
#include "LayoutTestScore.h"

#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Staff.h"

#include <gtest/gtest.h>

#include <utility>

namespace tv::layouttest {
namespace {

// Each row of the table gets a fresh score. With seven systems of 10000 on a 30000 page, three
// fill a line, and 2.5 line heights leave room for two lines, giving "0 1 2|3 4 5/6". Keeping
// system 3 with system 2 moves both down, so the first line ends after system 1. In the overflow
// row the kept pair takes 20000 + 20000 = 40000 and still shares one line.
TEST(Pagination, BreaksSystemsIntoLinesByWidthAndLinesIntoPagesByHeight)
{
    const std::vector<int> seven(7, 10000);
    const struct {
        const char* pszName;
        std::vector<int> widths;
        std::vector<std::pair<int, int>> breaks;   // system, page layout of its left barline
        int nMode;
        BOOL bTitles;
        double dLinesPerPage;   // usable page height in line heights
        const char* pszLayout;
    } cases[] = {
        {"lines of what fits, pages of two lines", seven, {}, 1, FALSE, 2.5, "0 1 2|3 4 5/6"},
        {"all systems fit one line", {10000, 10000, 10000}, {}, 1, FALSE, 2.5, "0 1 2"},
        {"a wide system stands alone", {10000, 35000, 10000}, {}, 1, FALSE, 2.5, "0|1/2"},
        {"a forced break closes the line and the page", seven, {{1, 1}}, 1, FALSE, 2.5, "0/1 2 3|4 5 6"},
        {"a forced break at a line's start breaks the page too", seven, {{3, 1}}, 1, FALSE, 2.5,
         "0 1 2/3 4 5|6"},
        {"a kept system goes with the one before", seven, {{3, 2}}, 1, FALSE, 2.5, "0 1|2 3 4/5 6"},
        {"a kept system overflows the line", {10000, 20000, 20000}, {{2, 2}}, 1, FALSE, 2.5, "0|1 2"},
        {"an oversized line still takes an empty page", seven, {}, 1, FALSE, 0.5, "0 1 2/3 4 5/6"},
        {"headings take room on the first page only", seven, {}, 1, TRUE, 2.0, "0 1 2/3 4 5|6"},
        {"continuous mode makes one line", seven, {{3, 1}}, 3, FALSE, 2.5, "0 1 2 3 4 5 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        LayoutTestScore fixture(2, c.widths);
        for (const auto& [nSystem, nLayout] : c.breaks)
            fixture.SetBreak(nSystem, nLayout);
        // Parameters 0 and 1 turn on the two headings, 4572 and 3048 high. Together they take 7620
        // from the first page, so a page of exactly two line heights keeps one line there and two
        // on the next page.
        fixture.pPart->SetParam(nullptr, 0, c.bTitles);
        fixture.pPart->SetParam(nullptr, 1, c.bTitles);
        const int nLineHeight = fixture.LineHeight();
        ASSERT_GT(nLineHeight, 0);
        fixture.Pages().SetDefault(PAGE_ROLE_REGULAR,
                                   PageRecord(30000, static_cast<int>(c.dLinesPerPage * nLineHeight)));
        // No Paginate call follows, so the checks below also need the mode change itself to bring
        // the layout up to date with the record just set.
        fixture.score.SetLayoutMode(c.nMode);

        EXPECT_EQ(LayoutText(*fixture.pPart), c.pszLayout);
        const auto& pages = fixture.pPart->GetLayoutPages();
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i]->GetPageIndex(), static_cast<int>(i));
            EXPECT_EQ(pages[i]->GetPart(), fixture.pPart);
            EXPECT_EQ(pages[i]->GetTitleSpace(), i == 0 && c.bTitles ? 4572 : 0) << "page " << i;
            EXPECT_EQ(pages[i]->GetSubtitleSpace(), i == 0 && c.bTitles ? 3048 : 0) << "page " << i;
            for (const auto& pLine : pages[i]->GetLines())
                EXPECT_EQ(pLine->GetPage(), pages[i].get());
        }
    }
}

// The page width is the sum of the systems, 45000, plus both indents, 1000, and both side margins,
// 2000: 48000 in all. Only parameter 0 is set, so the height includes 4572 for one heading and
// nothing for the other.
TEST(Pagination, ContinuousModeMakesOnePageAsWideAsAllSystemsAndFitsItsHeight)
{
    LayoutTestScore fixture(3, {10000, 12000, 8000, 15000});
    fixture.System(0)->SetLayoutParamRecorded(nullptr, CSystem::paramLeftIndent, 700);
    fixture.System(0)->SetLayoutParamRecorded(nullptr, CSystem::paramRightIndent, 300);
    fixture.pPart->SetParam(nullptr, 0, 1);
    fixture.score.SetLayoutMode(LAYOUT_MODE_CONTINUOUS);

    ASSERT_EQ(fixture.pPart->GetLayoutPageCount(), 1);
    const CLayoutPage& page = *fixture.pPart->GetFirstLayoutPage();
    ASSERT_EQ(page.GetLineCount(), 1);
    EXPECT_EQ(page.GetSize().cx, 10000 + 12000 + 8000 + 15000 + 700 + 300 + 2000);
    EXPECT_EQ(page.GetSize().cy, 4572 + 1000 + 1000 + page.GetFirstLine()->GetHeight());
}

// The page is about five percent shorter than the line, small enough for compression to be tried.
// The test asks only that the line ends up lower than its natural height and that the page counts
// the compressed height, not that it fits exactly.
TEST(Pagination, OversizedLineIsCompressedTowardsTheUsableHeight)
{
    LayoutTestScore fixture(4, {10000, 10000});
    const int nLineHeight = fixture.LineHeight();
    fixture.Pages().SetDefault(PAGE_ROLE_REGULAR, PageRecord(30000, nLineHeight - nLineHeight / 20));
    fixture.Paginate();

    const CLayoutPage& page = *fixture.pPart->GetFirstLayoutPage();
    ASSERT_EQ(page.GetLineCount(), 1);
    EXPECT_LT(page.GetUsedHeight(), nLineHeight);
    EXPECT_EQ(page.GetUsedHeight(), page.GetFirstLine()->GetHeight());
}

// The systems take 20000 of a 25000 page, so 5000 is left to share out. The stored widths stay at
// 10000 and only the display widths grow, which is why the view ends are compared with the
// measure's layout edge.
TEST(Pagination, SpannerViewsShareTheWidthsTheirSystemsTakeOnTheLine)
{
    // A hairpin from the first system's measure into the second's; the
    // two systems share a line that stretches them to the page's width.
    LayoutTestScore fixture(1, {10000, 10000});
    fixture.Pages().SetDefault(PAGE_ROLE_REGULAR, PageRecord(25000, 1000000));
    CHairpinChunkData* pHairpin = CHairpinChunkData::Create(nullptr, fixture.System(0)->GetMeasure(0), 0x2000,
                                                            fixture.System(1)->GetMeasure(0), 0x6000, 1);
    ASSERT_NE(pHairpin, nullptr);
    // Its views made as a load makes them, before any layout.
    fixture.Manager().GetStaff(0)->RefreshSpanners();
    fixture.Paginate();
    ASSERT_EQ(LayoutText(*fixture.pPart), "0 1");

    CScoreObjectList objects;
    pHairpin->CollectViews(objects);
    ASSERT_EQ(objects.size(), 2u);
    // The casts and the names rely on CollectViews listing the views in system order, the first
    // system's view in front.
    const auto* pFirst = static_cast<const CLongChunk*>(objects.front());
    const auto* pSecond = static_cast<const CLongChunk*>(objects.back());
    // Each view runs to its measure's stretched right edge, or from its
    // left, and knows how much of the wedge lies in the other.
    EXPECT_EQ(pFirst->GetEndX(), fixture.System(0)->GetMeasure(0)->GetLayoutRight());
    EXPECT_GT(fixture.System(0)->GetDisplayWidth(), fixture.System(0)->GetWidth());
    const int nFirstWidth = pFirst->GetEndX() - pFirst->GetBeginX();
    const int nSecondWidth = pSecond->GetEndX() - pSecond->GetBeginX();
    EXPECT_EQ(pFirst->GetWidthBefore(), 0);
    // The widths are checked crosswise: what the first view has after it is the second view's own
    // width, and the other way round.
    EXPECT_EQ(pFirst->GetWidthAfter(), nSecondWidth);
    EXPECT_EQ(pSecond->GetWidthBefore(), nFirstWidth);
    EXPECT_EQ(pSecond->GetWidthAfter(), 0);
}

// A system as wide as the page and a page one line high put one system on each page, so three
// systems give pages 0, 1 and 2. Every case fills all the records and changes only the mode, so a
// record taken from the wrong place shows up by its name. Mode 0 reads the explicit list, and page
// 2, past its two entries, repeats the last one.
TEST(Pagination, PagesTakeTheRecordOfTheirIndex)
{
    const struct {
        int nMode;
        std::vector<std::string> names;   // of pages 0, 1, 2
    } cases[] = {
        {1, {"regular", "regular", "regular"}},
        {2, {"header", "regular", "regular"}},
        {3, {"left", "right", "left"}},
        {4, {"header", "left", "right"}},
        {0, {"first", "second", "second"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        LayoutTestScore fixture(1, {30000, 30000, 30000});
        const int nHeight = fixture.LineHeight();
        CScorePageList& list = fixture.Pages();
        list.SetDefault(PAGE_ROLE_REGULAR, PageRecord(30000, nHeight, "regular"));
        list.SetDefault(PAGE_ROLE_HEADER, PageRecord(30000, nHeight, "header"));
        list.SetDefault(PAGE_ROLE_LEFT, PageRecord(30000, nHeight, "left"));
        list.SetDefault(PAGE_ROLE_RIGHT, PageRecord(30000, nHeight, "right"));
        list.pages = {PageRecord(30000, nHeight, "first"), PageRecord(30000, nHeight, "second")};
        list.mode = c.nMode;
        fixture.Paginate();

        ASSERT_EQ(fixture.pPart->GetLayoutPageCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fixture.pPart->GetLayoutPage(i)->GetPageRecord().name, c.names[i]) << "page " << i;
    }
}

// Clear leaves no records to choose from, and both modes must then fall back to a
// default-constructed record instead of failing or giving no pages.
TEST(Pagination, AnEmptyRecordListPaginatesOnTheDefaultRecord)
{
    for (int nMode : {0, 5}) {
        SCOPED_TRACE(nMode);
        LayoutTestScore fixture(1, std::vector<int>(8, 10000));
        fixture.Pages().Clear();
        fixture.Pages().mode = nMode;
        fixture.Paginate();

        ASSERT_GE(fixture.pPart->GetLayoutPageCount(), 1);
        const tagScorePage standard;
        for (const auto& pPage : fixture.pPart->GetLayoutPages()) {
            EXPECT_EQ(pPage->GetSize().cx, standard.width);
            EXPECT_EQ(pPage->GetUsableWidth(), standard.width - standard.leftMargin - standard.rightMargin);
        }
        // 68580 usable: six systems of 10000 on the first line.
        EXPECT_EQ(LayoutText(*fixture.pPart), "0 1 2 3 4 5|6 7");
    }
}

TEST(Pagination, InvalidatingTheLayoutPaginatesAgainAndAdvancesTheRevision)
{
    LayoutTestScore fixture(2, {10000, 10000, 10000, 10000});
    fixture.Paginate();
    EXPECT_EQ(LayoutText(*fixture.pPart), "0 1 2|3");

    // The first system grows to 25000, so adding the next would need 35000 of the 30000 available,
    // and system 0 is left alone on its line.
    fixture.System(0)->SetWidthRecorded(nullptr, 25000);
    // Read after the width change and just before the call, so the difference checked below covers
    // the invalidation alone.
    const int nRevision = fixture.score.GetLayoutRevision();
    fixture.score.InvalidateLayout(nullptr);
    EXPECT_EQ(LayoutText(*fixture.pPart), "0|1 2 3");
    EXPECT_NE(fixture.score.GetLayoutRevision(), nRevision);
    EXPECT_NE(fixture.score.GetLayoutRevision(), 0);

    // Through the part, too.
    fixture.System(0)->SetWidthRecorded(nullptr, 10000);
    fixture.pPart->InvalidateLayout();
    EXPECT_EQ(LayoutText(*fixture.pPart), "0 1 2|3");
}

// The parts give two and three pages, so score indexes 0 to 4 run across both while page indexes
// start again at 0 in the second part.
TEST(Pagination, TheScoreListsThePagesOfAllPartsInPartOrder)
{
    LayoutTestScore fixture(1, {30000, 30000}, 1);
    CPart* pFirst = fixture.pPart;
    // AddPart makes the new part the fixture's current one, so LineHeight below measures the
    // second part. Both have one staff, and the height is used for both.
    CPart* pSecond = fixture.AddPart(1, {30000, 30000, 30000}, 2);
    const int nHeight = fixture.LineHeight();
    for (CPart* pPart : {pFirst, pSecond})
        pPart->GetPageList().SetDefault(PAGE_ROLE_REGULAR, PageRecord(30000, nHeight));
    // A null part lays out every part; LineHeight has only redone the second.
    fixture.score.InvalidateLayout(nullptr);

    const auto& listed = fixture.score.GetLayoutPages();
    ASSERT_EQ(listed.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(listed[i]->GetScoreIndex(), i);
        EXPECT_EQ(fixture.score.IndexOfLayoutPage(listed[i]), i);
        EXPECT_EQ(listed[i]->GetPart(), i < 2 ? pFirst : pSecond);
        EXPECT_EQ(listed[i]->GetPageIndex(), i < 2 ? i : i - 2);
    }

    // Removing a part takes its pages off the list.
    fixture.score.RemovePartAt(0);
    ASSERT_EQ(fixture.score.GetLayoutPages().size(), 3u);
    EXPECT_EQ(fixture.score.GetLayoutPages()[0], pSecond->GetFirstLayoutPage());
    EXPECT_EQ(fixture.score.GetLayoutPages()[0]->GetScoreIndex(), 0);
    // A page that belongs to no part is not in the list, and the lookup answers -1.
    const CLayoutPage stranger(tagScorePage(), 0, nullptr);
    EXPECT_EQ(fixture.score.IndexOfLayoutPage(&stranger), -1);
}

} // namespace
} // namespace tv::layouttest
