#include "Recognition/PageRecognizer.h"

#include "CapturedMessageBoxes.h"
#include "RecognitionWorkerPage.h"
#include "GeneratedPages.h"
#include "PageScoreReadBack.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Recognition/LocExc.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RecogJob.h"
#include "Recognition/RecogThread.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "../Score/GridTestSupport.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "../Score/ScorePageTestSupport.h"
#include "PageTruth.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "StaffTestRecords.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

namespace tv {
namespace {

// A blank 1-bit page as the job hands it over: header, two-entry palette
// and rows with the paper set. Words keep the header aligned.
class BlankPageDib {
public:
    BlankPageDib(int width, int height, LONG xPels, LONG yPels)
        : m_words((sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) + size_t(PageRowBytes(width)) * height + 3) / 4,
                  0xFFFFFFFF)
    {
        BITMAPINFOHEADER& header = *Header();
        header = BITMAPINFOHEADER{};
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 1;
        header.biXPelsPerMeter = xPels;
        header.biYPelsPerMeter = yPels;
    }
    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(m_words.data()); }

private:
    std::vector<uint32_t> m_words;
};

using test::CountingBlockAllocator;
using test::ExpectNoPageBlocks;
using test::LoadedGeneratedPage;
using test::RecognitionWorkerPage;

TEST(PageRecognizerPage, ResolutionUnitsAndRowBytesComeFromTheHeader)
{
    struct Case {
        LONG xPels, yPels;
        int width;
        int dpi, unit, sixth, rowBytes;
    };
    // Resolution fields as the image toolkit stores them: dpi x 39.
    for (const Case& c : {Case{0, 0, 2550, 300, 4, 50, 320}, Case{11700, 11700, 2550, 300, 4, 50, 320},
                          Case{11700, 11738, 33, 300, 4, 50, 8}, Case{3900, 3900, 32, 100, 1, 16, 4},
                          Case{1950, 1950, 1, 50, 1, 8, 4}, Case{23400, 23400, 4960, 600, 9, 100, 620}}) {
        SCOPED_TRACE(c.xPels);
        RecognitionWorkerPage worker;
        BlankPageDib page(c.width, 40, c.xPels, c.yPels);
        TRecogPageInfo info{};
        info.pBitmapHeader = page.Header();
        CPageRecognizer recognizer(&worker.m_context);
        test::CapturedMessageBoxes messages;
        // A blank page has no staff: it fails before the page starts.
        EXPECT_FALSE(recognizer.RecognizePage(&info, nullptr));
        EXPECT_EQ(worker.m_pBuilder->GetState(), CPageScoreBuilder::statePartStarted);
        EXPECT_EQ(recognizer.GetDpi(), c.dpi);
        EXPECT_EQ(recognizer.GetUnit(), c.unit);
        EXPECT_EQ(recognizer.GetSixth(), c.sixth);
        EXPECT_EQ(recognizer.GetBitmap().width, c.width);
        EXPECT_EQ(recognizer.GetBitmap().rowBytes, c.rowBytes);
        EXPECT_EQ(recognizer.GetBitmap().imageBytes, uint32_t(c.rowBytes) * 40);
        EXPECT_EQ(worker.m_context.pBitmapHeader, page.Header());
        ExpectNoPageBlocks(recognizer);
    }
}

// A generated page of two four-staff systems becomes a page score of four
// staves and two lines with its page record and source, and it saves
// and reads back as ZUZ.
TEST(PageRecognizerPage, GeneratedPageBecomesAPageScoreThatSavesAsZuz)
{
    RecognitionWorkerPage worker;
    LoadedGeneratedPage page(QStringLiteral("four-staff-300"));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    CPageRecognizer recognizer(&worker.m_context);
    worker.m_pBuilder->m_bNewPart = 0;
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    ExpectNoPageBlocks(recognizer);
    EXPECT_EQ(page.info.nSkew, 0);
    EXPECT_NEAR(recognizer.GetDpi(), 300, 3);

    const CPageScoreBuilder& builder = *worker.m_pBuilder;
    EXPECT_EQ(builder.GetState(), CPageScoreBuilder::statePartStarted);
    EXPECT_EQ(builder.GetStatistics().nLines, 2);
    EXPECT_EQ(builder.GetStatistics().nMostStaves, 4);
    const CPart& part = *builder.GetPart();
    ASSERT_EQ(part.GetSystemManager()->GetStaffCount(), 4);
    ASSERT_EQ(test::CountRecognisedLines(*part.GetSystemManager()), 2);
    ASSERT_EQ(part.GetPageList().pages.size(), 1u);
    EXPECT_EQ(part.GetPageList().pages[0].width, 2550 * 9144 / recognizer.GetDpi());
    EXPECT_EQ(part.GetPageList().pages[0].height, 3300 * 9144 / recognizer.GetDpi());
    ASSERT_EQ(part.GetPageImageCount(), 1);
    CString strPath;
    int nPage = -1;
    ASSERT_TRUE(part.GetPageImageInfo(0, strPath, nPage));
    EXPECT_STREQ(strPath.GetString(), page.info.szFileName);
    EXPECT_EQ(nPage, 0);

    scoretest::FirstBarDocument document(1);
    CScore loaded;
    loaded.SetDocument(&document);
    test::ReadPageScoreBack(worker.m_score, loaded);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(loaded.GetPartCount(), 1);
    const CSystemManager& systems = *loaded.GetPart(0)->GetSystemManager();
    EXPECT_EQ(systems.GetStaffCount(), 4);
    ASSERT_EQ(systems.GetSystemCount(), part.GetSystemManager()->GetSystemCount());
    EXPECT_EQ(test::CountRecognisedLines(systems), 2);
    for (int k = 0; k < systems.GetSystemCount(); ++k)
        EXPECT_EQ(systems.GetSystem(k)->GetWidth(), part.GetSystemManager()->GetSystem(k)->GetWidth());
    EXPECT_EQ(loaded.GetPart(0)->GetPageList().pages, part.GetPageList().pages);
}

// A turned page with a short last system is handed back with its skew;
// turned back by the angle the job takes from it, as the retry does, it is
// level and recognised with every system, the short last one too.
TEST(PageRecognizerPage, ATurnedPageIsHandedBackAndRecognisedLevelOnceTurnedBack)
{
    for (const char* name : {"short-last-300-rot+1", "short-last-300-rot-0.5"}) {
        SCOPED_TRACE(name);
        LoadedGeneratedPage page{QString::fromLatin1(name)};
        ASSERT_NE(page.info.pBitmapHeader, nullptr);
        {
            RecognitionWorkerPage worker;
            CPageRecognizer recognizer(&worker.m_context);
            EXPECT_FALSE(recognizer.RecognizePage(&page.info, nullptr));
            EXPECT_EQ(worker.m_pBuilder->GetPageCounter(), -1);
        }
        const int skew = page.info.nSkew;
        ASSERT_NE(skew, 0);
        EXPECT_EQ(skew > 0, page.facts[QStringLiteral("rotation")].toDouble() > 0);

        ASSERT_EQ(page.item->m_pageImage.Rotate(DeskewAngle(skew), 0), 0);
        DibImage* pLevel = page.item->m_pageImage.m_pImage;
        ASSERT_NE(pLevel, nullptr);
        page.info.pBitmapHeader = &pLevel->pInfo->bmiHeader;
        page.info.pGreyImage = nullptr;
        page.info.nSkew = 0;
        RecognitionWorkerPage worker;
        CPageRecognizer recognizer(&worker.m_context);
        EXPECT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
        EXPECT_EQ(page.info.nSkew, 0);
        // One line of the page score per system.
        EXPECT_EQ(worker.m_pBuilder->GetStatistics().nLines, page.facts[QStringLiteral("systems")].toArray().size());
    }
}

// Whatever ends the page, no block of the recogniser is left and its
// location managers are empty.
TEST(PageRecognizerPage, EveryBlockIsFreedAfterSuccessFailureAndCancel)
{
    LoadedGeneratedPage level(QStringLiteral("piano-150"));
    LoadedGeneratedPage rotated(QStringLiteral("single-staff-300-rot+1"));
    ASSERT_NE(level.info.pBitmapHeader, nullptr);
    ASSERT_NE(rotated.info.pBitmapHeader, nullptr);
    CProgressInterface cancelled(CProgressInterface::Task{});
    cancelled.Cancel();
    struct Case {
        const char* what;
        TRecogPageInfo* pInfo;
        CProgressInterface* pProgress;
        BOOL bResult;
        int nState;   // the builder's afterwards
    };
    for (const Case& c : {Case{"recognised", &level.info, nullptr, TRUE, CPageScoreBuilder::statePartStarted},
                          Case{"cancelled", &level.info, &cancelled, FALSE, CPageScoreBuilder::statePartStarted},
                          Case{"skewed", &rotated.info, nullptr, FALSE, CPageScoreBuilder::statePartStarted}}) {
        SCOPED_TRACE(c.what);
        RecognitionWorkerPage worker;
        CPageRecognizer recognizer(&worker.m_context);
        CountingBlockAllocator blocks;
        blocks.InstallOn(recognizer);
        // A symbol of an earlier page must not reach this one.
        recognizer.GetLocMgrs().m_barline.AddSorted(0, CRect(1, 2, 3, 4), true, 1);
        EXPECT_EQ(recognizer.RecognizePage(c.pInfo, c.pProgress), c.bResult);
        EXPECT_GT(blocks.nMade, 5);
        ExpectNoPageBlocks(recognizer);
        EXPECT_EQ(worker.m_pBuilder->GetState(), c.nState);
        // A page handed back for the retry never began.
        EXPECT_EQ(worker.m_pBuilder->GetPageCounter(), c.pInfo == &rotated.info ? -1 : 0);
    }
    EXPECT_NE(rotated.info.nSkew, 0);

    // Without its retry the skewed page is recognised as it is.
    RecognitionWorkerPage worker;
    CPageRecognizer recognizer(&worker.m_context);
    rotated.info.bRetryAllowed = 0;
    rotated.info.nSkew = 0;
    EXPECT_TRUE(recognizer.RecognizePage(&rotated.info, nullptr));
    EXPECT_EQ(rotated.info.nSkew, 0);
    EXPECT_EQ(worker.m_pBuilder->GetStatistics().nLines, 3);
    ExpectNoPageBlocks(recognizer);
}

// Each block the page asks for refused in turn: the page fails or gets on
// without it, and nothing is left held.
TEST(PageRecognizerPage, ARefusedBlockAnywhereLeavesNoBlockBehind)
{
    LoadedGeneratedPage page(QStringLiteral("piano-150"));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    int nRequests = 0;
    {
        RecognitionWorkerPage worker;
        CPageRecognizer recognizer(&worker.m_context);
        CountingBlockAllocator blocks;
        blocks.InstallOn(recognizer);
        ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
        nRequests = blocks.nRequests;
    }
    test::CapturedMessageBoxes messages;
    for (int n = 0; n < nRequests; ++n) {
        SCOPED_TRACE(n);
        RecognitionWorkerPage worker;
        CPageRecognizer recognizer(&worker.m_context);
        CountingBlockAllocator blocks;
        blocks.nRefuseIndex = n;
        blocks.InstallOn(recognizer);
        recognizer.RecognizePage(&page.info, nullptr);
        ExpectNoPageBlocks(recognizer);
    }
    EXPECT_FALSE(messages.texts.empty());
}

// Without the block of the system search the staves lack their system
// flags: the page fails instead of going on with them.
TEST(PageRecognizerPage, SystemsWithoutTheirBlockFailThePage)
{
    LoadedGeneratedPage page(QStringLiteral("piano-150"));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    RecognitionWorkerPage worker;
    CPageRecognizer recognizer(&worker.m_context);
    CountingBlockAllocator blocks;
    blocks.nRefuseBytes = size_t(2) * 1650;   // a profile along the page's longer side
    blocks.InstallOn(recognizer);
    test::CapturedMessageBoxes messages;
    EXPECT_FALSE(recognizer.RecognizePage(&page.info, nullptr));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], QString(LoadStringResource(IDS_GET_SYSTEMS_NO_MEMORY)));
    EXPECT_EQ(messages.captions[0], QStringLiteral("ERROR"));
    EXPECT_EQ(worker.m_pBuilder->GetPageCounter(), -1);
    ExpectNoPageBlocks(recognizer);
}

TEST(PageRecognizerPage, BarlineManagerKeepsStavesAscendingAndLeftEdgesDescending)
{
    struct Added {
        int staff, left, top;
    };
    CLocMgrSet set(nullptr, nullptr, nullptr);
    CLocMgrBarline& manager = set.m_barline;
    for (const Added& a : {Added{1, 5, 0}, Added{0, 10, 0}, Added{0, 50, 0}, Added{0, 10, 1}, Added{2, 0, 0}}) {
        manager.AddSorted(a.staff, CRect(a.left, a.top, a.left + 2, 40), a.top == 0, 7);
    }
    const std::vector<Added> expected = {{0, 50, 0}, {0, 10, 1}, {0, 10, 0}, {1, 5, 0}, {2, 0, 0}};
    ASSERT_EQ(manager.GetCount(), int(expected.size()));
    for (int i = 0; i < manager.GetCount(); ++i) {
        const CLocMgrBarline::TBarlineData& entry = manager.GetBarlineAt(i);
        EXPECT_EQ(entry.m_staff, expected[i].staff) << i;
        EXPECT_EQ(entry.m_rc.left, expected[i].left) << i;
        EXPECT_EQ(entry.m_rc.top, expected[i].top) << i;
        EXPECT_EQ(entry.m_bLinked, expected[i].top == 0 ? 1 : 0) << i;
        EXPECT_EQ(entry.m_value, 7);
    }
    for (const int bad : {-1, manager.GetCount()}) {
        try {
            manager.GetAt(bad);
            ADD_FAILURE() << bad;
        } catch (const CLocExc_BadNum& exception) {
            EXPECT_EQ(exception.m_nNumber, bad);
            EXPECT_STREQ(exception.GetDescription().GetString(), bad < 0 ? "CLocExc_BadNum(-1)" : "CLocExc_BadNum(5)");
        }
    }
    set.Clear();
    EXPECT_EQ(manager.GetCount(), 0);
}

// The space barlines within 2 × unit of a barline's left edge go to the
// manager with it, once for every barline near them; the walk stops at the
// first one further right.
TEST(PageRecognizerPage, SpaceBarlinesNearABarlineAreHandedOverWithIt)
{
    // Staff finding on a blank page leaves the recogniser its barline
    // tables, cleared; the entries are written into them.
    CPageRecognizer recognizer;
    recognizer.SetResolution(300);
    recognizer.SetPageSize(2400, 100);
    const std::vector<BYTE> blank(size_t(PageRowBytes(2400)) * 100, 0xFF);
    recognizer.FindStaves(blank.data());
    ASSERT_NE(recognizer.GetBarlineTable(), nullptr);
    ASSERT_NE(recognizer.GetSpaceBarlineTable(), nullptr);
    auto table = std::make_unique<TStaffTable>();
    table->staffCount() = 2;
    auto fill = [](BYTE* pTable, int staff, std::vector<int> lefts, int top) {
        TBarlineEntry* pBlock = GetBarlineBlock(pTable, staff);
        pBlock[0].left() = static_cast<int16_t>(lefts.size() + 1);
        for (size_t j = 0; j < lefts.size(); ++j)
            pBlock[j + 1] = TBarlineEntry{{int16_t(lefts[j]), int16_t(top), int16_t(lefts[j] + 3), 400, 2}};
    };
    fill(recognizer.GetBarlineTable(), 0, {500, 504, 900}, 100);
    fill(recognizer.GetSpaceBarlineTable(), 0, {480, 492, 500, 508, 509, 495, 900}, 200);
    fill(recognizer.GetBarlineTable(), 1, {300}, 100);
    recognizer.HandOverBarlines(*table);

    struct Entry {
        int staff, left, top;
    };
    const std::vector<Entry> expected = {{0, 900, 200}, {0, 900, 100}, {0, 509, 200}, {0, 508, 200},
                                         {0, 508, 200}, {0, 504, 100}, {0, 500, 200}, {0, 500, 200},
                                         {0, 500, 100}, {0, 492, 200}, {1, 300, 100}};
    const CLocMgrBarline& manager = recognizer.GetLocMgrs().m_barline;
    ASSERT_EQ(manager.GetCount(), int(expected.size()));
    for (int i = 0; i < manager.GetCount(); ++i) {
        const CLocMgrBarline::TBarlineData& entry = manager.GetBarlineAt(i);
        EXPECT_EQ(entry.m_staff, expected[i].staff) << i;
        EXPECT_EQ(entry.m_rc, CRect(expected[i].left, expected[i].top, expected[i].left + 3, 400)) << i;
        EXPECT_EQ(entry.m_value, 1);
        EXPECT_EQ(entry.m_bLinked, 1);
    }
}

// The ossia walk over the two one-staff lines.
class OssiaWalkPage : public test::TwoStaffLinesPage {
public:
    // An ossia staff found in the first box whose left edge lies past x:
    // inserted above the staff searched, reaching 300 pixels on.
    void FindOssiaPast(int x)
    {
        m_recognizer.GetLocMgrs().SetOssiaDetector([this, x](const TStaffRecord&, int16_t*, TShortRect box,
                                                          int16_t nIndex, int16_t& nRight, TStaffTable& table,
                                                          int16_t nInsert) {
            boxes.push_back(box);
            indices.push_back(nIndex);
            EXPECT_EQ(nInsert, 1);
            if (box.left <= x || bFound)
                return;
            bFound = true;
            InsertFoundOssia(table, nIndex, box, nRight);
        });
    }

    std::vector<TShortRect> boxes;
    std::vector<int> indices;
    bool bFound = false;
};

// The areas of a measure of a staff between two close neighbours: the band
// and the areas above and below stop short of the neighbours' lines.
TEST(PageRecognizerOssias, MeasureAreasStopAtTheNeighbouringStaves)
{
    CPageRecognizer recognizer;
    recognizer.SetResolution(300);
    recognizer.SetPageSize(2550, 3300);
    const int u = recognizer.GetUnit();
    auto table = std::make_unique<TStaffTable>();
    // An ossia staff may lie between the staff and the one above it.
    FillStraightStaff(table->records[0], 200, 2300, 100, 0);
    FillStraightStaff(table->records[1], 200, 2300, 200, 0);
    FillStraightStaff(table->records[2], 200, 2300, 330, 0);
    FillStraightStaff(table->records[3], 200, 2300, 460, 0);
    table->staffCount() = 4;
    std::vector<TBarlineEntry> block(STAFF_BARLINE_SLOTS, TBarlineEntry{});
    block[0].v[2] = 1;   // the staff's first measure
    block[0].v[4] = 2;   // measures
    block[1] = TBarlineEntry{{1200, 330, 1203, 410, 2}};
    const TStaffNeighbours neighbours{1, 2, 3};
    struct Case {
        int ossiaMark;
        TShortRect above;
    };
    for (const Case& c : {Case{0, {204, 300, 1196, 330}}, Case{1, {204, 200, 1196, 330}}}) {
        SCOPED_TRACE(c.ossiaMark);
        table->records[1].ossiaMark() = c.ossiaMark;
        TMeasureAreas areas{};
        TStaffKnot left{};
        TStaffKnot right{};
        ASSERT_EQ(GetMeasureAreas(recognizer, 1, *table, neighbours, left, right, areas, block.data()), 1);
        EXPECT_EQ(left.x(), 200 + u);
        EXPECT_EQ(right.x(), 1200 - u);
        EXPECT_EQ(areas.m_above, c.above);
        EXPECT_EQ(areas.m_band, (TShortRect{204, 292, 1196, 418}));
        EXPECT_EQ(areas.m_below, (TShortRect{204, 410, 1196, 440}));
    }
    // The last measure reaches the staff's end; a barline within a line
    // spacing of that end leaves no measure after it.
    TMeasureAreas areas{};
    areas.minLeft() = 1500;
    TStaffKnot left{};
    TStaffKnot right{};
    ASSERT_EQ(GetMeasureAreas(recognizer, 2, *table, neighbours, left, right, areas, block.data()), 1);
    EXPECT_EQ(areas.m_band.left, 1500 + u);
    EXPECT_EQ(areas.m_band.right, 2300 - u);
    block[1].right() = 2285;
    const TMeasureAreas before = areas;
    EXPECT_EQ(GetMeasureAreas(recognizer, 2, *table, neighbours, left, right, areas, block.data()), 0);
    EXPECT_EQ(std::memcmp(&areas, &before, sizeof areas), 0);
}

TEST(PageRecognizerOssias, EachMeasureAboveAStaffIsSearchedAndAFindMovesTheStaffDown)
{
    OssiaWalkPage page;
    page.FindOssiaPast(1000);
    const std::vector<BYTE> blocksBefore = page.m_barlines;
    EXPECT_EQ(page.m_recognizer.FindOssias(*page.m_table, page.m_barlines.data()), 0);

    // Staff 0 from its second measure (the first barline opens the staff),
    // the last measure ending at the staff's end; staff 1 without barlines
    // gets a closing one for the search.
    const int u = page.m_recognizer.GetUnit();
    ASSERT_EQ(page.boxes.size(), 3u);
    EXPECT_EQ(page.boxes[0].left, 208 + u);
    EXPECT_EQ(page.boxes[0].right, 1200 - u);
    // Two staff heights above the staff's middle; no staff above stops it.
    EXPECT_EQ(page.boxes[0].top, 640 - 40 - 2 * 80);
    EXPECT_EQ(page.boxes[0].bottom, 600);
    EXPECT_EQ(page.boxes[1].left, 1203 + u);
    EXPECT_EQ(page.boxes[1].right, 2300 - u);
    EXPECT_EQ(page.indices[0], 0);
    EXPECT_EQ(page.indices[1], 0);
    // The ossia found in the second measure moved staff 1 to index 2.
    EXPECT_EQ(page.indices[2], 2);
    EXPECT_EQ(page.boxes[2].right, 2300 - u);
    EXPECT_GE(page.boxes[2].top, 680);
    EXPECT_LE(page.boxes[2].bottom, 1200);

    ASSERT_EQ(page.m_table->staffCount(), 3);
    EXPECT_EQ(page.m_table->records[0].ossiaMark(), 1);
    EXPECT_EQ(page.m_table->records[0].leftX(), 1203 + u);
    EXPECT_EQ(page.m_table->records[1].ossiaMark(), 0);
    EXPECT_EQ(page.m_table->records[1].knots[0].lineY(0), 600);
    EXPECT_EQ(page.m_table->records[2].knots[0].lineY(0), 1200);
    // The barline blocks are as they were.
    EXPECT_EQ(page.m_barlines, blocksBefore);
    EXPECT_EQ(page.m_recognizer.GetHeldBlockCount(), 0);
}

// The two fragments of a split system lie side by side: neither is the
// other's neighbour above, so the area above each reaches its full height.
TEST(PageRecognizerOssias, AFragmentOfASplitSystemIsNoNeighbourOfTheOther)
{
    OssiaWalkPage page;
    TStaffTable& table = *page.m_table;
    FillStraightStaff(table.records[0], 200, 1100, 600, 0);
    FillStraightStaff(table.records[1], 1300, 2300, 600, 0);
    table.records[0].splitFlags() = STAFF_SPLIT_LEFT | STAFF_SPLIT_LEFT_TOP | STAFF_SPLIT_LEFT_BOTTOM;
    table.records[1].splitFlags() = STAFF_SPLIT_RIGHT | STAFF_SPLIT_RIGHT_TOP | STAFF_SPLIT_RIGHT_BOTTOM;
    std::fill(page.m_barlines.begin(), page.m_barlines.end(), BYTE{0});
    page.FindOssiaPast(30000);
    page.m_recognizer.FindOssias(table, page.m_barlines.data());
    ASSERT_EQ(page.boxes.size(), 2u);
    for (const TShortRect& box : page.boxes)
        EXPECT_EQ(box.top, 640 - 40 - 2 * 80);
    EXPECT_EQ(page.boxes[1].right, 2300 - page.m_recognizer.GetUnit());
}

TEST(PageRecognizerOssias, WithoutItsBlocksTheSearchReportsAndStops)
{
    OssiaWalkPage page;
    page.FindOssiaPast(0);
    CountingBlockAllocator blocks;
    blocks.nRefuseBytes = size_t(8) * 3300;
    blocks.InstallOn(page.m_recognizer);
    test::CapturedMessageBoxes messages;
    EXPECT_EQ(page.m_recognizer.FindOssias(*page.m_table, page.m_barlines.data()), 0);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], QStringLiteral("Ossia search: Not enough memory."));
    EXPECT_EQ(messages.captions[0], QStringLiteral("ERROR"));
    EXPECT_TRUE(page.boxes.empty());
    EXPECT_EQ(page.m_table->staffCount(), 2);
    EXPECT_EQ(page.m_recognizer.GetHeldBlockCount(), 0);
}

// The ossia search runs within the page only while its setting is on.
TEST(PageRecognizerOssias, ThePageSearchesOssiasOnlyWithTheSetting)
{
    LoadedGeneratedPage page(QStringLiteral("single-staff-150"));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    for (const int setting : {0, 1}) {
        SCOPED_TRACE(setting);
        RecognitionWorkerPage worker;
        worker.m_settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, setting != 0);
        CPageRecognizer recognizer(&worker.m_context);
        int nSearches = 0;
        recognizer.GetLocMgrs().SetOssiaDetector(
            [&nSearches](const TStaffRecord&, int16_t*, TShortRect, int16_t, int16_t&, TStaffTable&, int16_t) {
                ++nSearches;
            });
        EXPECT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
        EXPECT_EQ(nSearches > 0, setting != 0);
        ExpectNoPageBlocks(recognizer);
    }
}

TEST(PageRecognizerPage, WorkersGetThePageRecognizerUnlessAnotherIsSet)
{
    SetPageRecognizerFactory({});
    CRecogThread worker(nullptr, 0);
    ASSERT_NE(worker.GetContext().pRecognizer, nullptr);
    const IPageRecognizer& recognizer = *worker.GetContext().pRecognizer;
    EXPECT_EQ(typeid(recognizer), typeid(CPageRecognizer));
}

// The sample pages a new user finds in the documents folder are read as
// the staves and systems they were drawn with.
TEST(PageRecognizerPage, TheSamplePagesGiveTheirStavesAndSystems)
{
    struct Case {
        const char* pszFile;
        int nSystems;
        int nStaves;
    };
    const Case cases[] = {
        {"Sample1.tif", 4, 1}, {"Sample2.tif", 3, 2}, {"Sample3.tif", 2, 3},
        {"Sample4.tif", 2, 4}, {"Sample5.tif", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFile);
        RecognitionWorkerPage worker;
        LoadedGeneratedPage page;
        page.LoadImage(TestDataPath(QStringLiteral("../../Resources/samples/") + QString::fromLatin1(c.pszFile)));
        ASSERT_NE(page.info.pBitmapHeader, nullptr);
        CPageRecognizer recognizer(&worker.m_context);
        worker.m_pBuilder->m_bNewPart = 0;
        ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
        EXPECT_NEAR(recognizer.GetDpi(), 300, 3);
        EXPECT_EQ(worker.m_pBuilder->GetStatistics().nLines, c.nSystems);
        EXPECT_EQ(worker.m_pBuilder->GetStatistics().nMostStaves, c.nStaves);
    }
}

} // namespace
} // namespace tv
