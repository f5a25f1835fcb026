#include "Recognition/RecogJob.h"

#include "Mac/MacMFC/Controls/ProgressDlg.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/TiffFile.h"
#include "Recognition/LocExc.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RecogThread.h"
#include "GeneratedPages.h"
#include "ScriptedNetEngine.h"
#include "ImageToolkit/ToolkitTestImages.h"
#include "Recognition/StaffTable.h"
#include "../Score/GridTestSupport.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "../Score/ScorePageTestSupport.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "PageScoreReadBack.h"
#include "PageTruth.h"
#include "RecognizedScoreIds.h"
#include "StaffTestRecords.h"
#include "../TestWinApp.h"

#include <QJsonArray>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tv {
namespace {

// A white 1-bit page with a few black bars, written as a one-page TIFF.
std::string WriteRecogTestPage(const QTemporaryDir& dir, const std::string& name, int nWidth, int nHeight,
                               int nDpi)
{
    test::ImagePtr page = test::MakeImage(IMAGE_BILEVEL, nWidth, nHeight, 0);
    // Fills three rows from a quarter of the height down: 412, 413 and 414 for a height of 1650.
    // Only whole bytes are set, so a width of 1275 gives 159 bytes, or 1272 black pixels, and the
    // last three pixels stay white.
    for (int y = nHeight / 4; y < nHeight / 4 + 3; ++y)
        std::memset(GetImageRow(page.get(), y), 0xFF, static_cast<size_t>(nWidth / 8));
    SetXResolution(page.get(), nDpi);
    SetYResolution(page.get(), nDpi);
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that returns
    // a value. The path is returned even when saving failed.
    EXPECT_EQ(SaveTIFFPlain(path.c_str(), page.get()), 0);
    return path;
}

// Adds an item for the file, its images loaded unless the file is missing.
CRecogItem* AddRecogTestItem(CRecogList& list, const std::string& path)
{
    auto* pItem = new CRecogItem(path.c_str(), 1, nullptr);
    // A path with no file behind it still yields an item in the list, one whose HasImages() is
    // false; the test of a missing page relies on this.
    pItem->LoadImages(true);
    list.AddTail(pItem);
    return pItem;
}

// The page step the workers run in these tests, installed for a test's
// lifetime. It is called with the page record and the worker's context.
using FakePageStep = std::function<BOOL(TRecogPageInfo*, TRecogWorkerContext*)>;

// Adapts a plain function to the recogniser interface. The progress argument is ignored, so a step
// that wants to react to a cancel must reach the dialog by itself. The context is only pointed to
// and must outlive the recogniser.
class FakePageRecognizer : public IPageRecognizer {
public:
    FakePageRecognizer(FakePageStep step, TRecogWorkerContext* pContext) : m_step(std::move(step)), m_pContext(pContext)
    {
    }
    BOOL RecognizePage(TRecogPageInfo* pInfo, CProgressInterface*) override { return m_step(pInfo, m_pContext); }

private:
    FakePageStep m_step;
    TRecogWorkerContext* m_pContext;
};

// "…/p7.tif" is page 7 of a test's list.
int PageNumberOfRecogTestFile(const char* pszFileName)
{
    // The pointer rests on the slash, so adding 2 skips the slash and the one letter after it, and
    // atoi stops at the dot: "/tmp/x/p12.tif" leaves "12.tif" and gives 12. The path must contain
    // a slash, and the name needs exactly one letter before its number.
    const char* pszName = std::strrchr(pszFileName, '/');
    return std::atoi(pszName + 2);
}

// A recognised page: one staff and one system whose width tells the page's
// number apart.
BOOL BuildRecogTestPage(TRecogPageInfo* pInfo, TRecogWorkerContext* pContext)
{
    CPageScoreBuilder* pBuilder = pContext->pBuilder;
    CObjectIdCounter& counter = pBuilder->GetObjectIdCounter();
    CPart* pPart = pBuilder->GetPart();
    // Separate statements give the ids a fixed order. Calls to Next() written inside the argument
    // list below would be evaluated in an unspecified order.
    const int nStaff = counter.Next();
    const int nSystem = counter.Next();
    const int nMeasure = counter.Next();
    const int nLeft = counter.Next();
    const int nRight = counter.Next();
    pPart->GetSystemManager()->InitSingle(pPart, nStaff, nSystem, nMeasure, nLeft, nRight);
    // The offset of 1000 is the other half of MergedPages, which subtracts it again: p7.tif gives
    // width 1007 and is read back as 7. Change both together.
    pPart->GetSystemManager()->GetSystem(0)->SetWidthRecorded(nullptr,
                                                              1000 + PageNumberOfRecogTestFile(pInfo->szFileName));
    return TRUE;
}

class RecogJobTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test writes pages to a directory
    // that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override
    {
        // Both hold functions that may point at the finished test's objects, such as its dialog,
        // so they must be gone before the fixture's members are destroyed.
        SetPageRecognizerFactory({});
        SetMessageBoxHook({});
    }

    void InstallStep(FakePageStep step)
    {
        // The step is copied into the factory and again into each recogniser, and the copies run
        // on several workers at once. A step that collects results must therefore share them
        // through a pointer and lock them.
        SetPageRecognizerFactory([step](TRecogWorkerContext* pContext) {
            return std::make_unique<FakePageRecognizer>(step, pContext);
        });
    }

    // Files p1.tif .. pN.tif, each an item of the list.
    void AddPages(int nCount)
    {
        for (int i = 1; i <= nCount; ++i)
            AddRecogTestItem(m_list, WriteRecogTestPage(m_dir, "p" + std::to_string(i) + ".tif", 64, 80, 300));
    }

    // Runs the job beside the GUI thread, which answers the workers' boxes.
    int RunJob() { return RunJobOver(m_target, m_list); }
    // Runs the job on a second thread and pumps events here until it has a result. Calling Run
    // directly, or joining at once, would leave the workers' message boxes waiting for a GUI
    // thread that is itself waiting for the workers.
    int RunJobOver(CScore& target, CRecogList& list)
    {
        CRecogJob job(&target, &list, nullptr);
        // -1 means still running, as the job's own results in these tests are 0 and 1. Anything
        // from 0 up ends the event loop below.
        std::atomic<int> nResult{-1};
        std::thread runner([&] { nResult = job.Run(&m_dialog); });
        const bool bEnded = ProcessEventsUntil([&] { return nResult.load() >= 0; }, 20000);
        // The join comes before the check, because the runner uses this function's locals by
        // reference and a joinable thread must not be destroyed. It also makes sure that Run has
        // returned before the statistics are collected.
        runner.join();
        EXPECT_TRUE(bEnded);
        job.CollectStatistics(&m_statistics);
        return nResult;
    }

    // The marks of the merged systems: the page numbers in score order.
    std::vector<int> MergedPages(int nPart) const
    {
        std::vector<int> pages;
        const CSystemManager* pSystems = m_target.GetPart(nPart)->GetSystemManager();
        for (int i = 0; i < pSystems->GetSystemCount(); ++i)
            pages.push_back(pSystems->GetSystem(i)->GetWidth() - 1000);
        return pages;
    }

    QTemporaryDir m_dir;
    CRecogList m_list;
    CScore m_target;
    // std::max keeps the number of parts at one or more, whatever Qt reports for the machine.
    CMultithreadProgressDlg m_dialog{std::max(1, QThread::idealThreadCount()), 1, nullptr, nullptr};
    TRecogStatistics m_statistics;
};


TEST(RecogPageRules, ResolutionFixUpPaperClassAndDeskewAngle)
{
    struct ResolutionCase {
        int nDpi, nWidth, nHeight, nExpected;
    };
    // In the corrected rows the new value is the pixel height divided by 10.5, with the fraction
    // dropped: 1650 / 10.5 = 157.1 gives 157, and 1100 / 10.5 = 104.8 gives 104. The 199 dpi row
    // is 1592 / 199 = 8 inches wide and stays as it is, and so do the rows from 200 dpi up.
    const ResolutionCase resolutions[] = {
        {150, 1275, 1650, 157},   // 8.5 x 11 inches: taken as 10.5 high
        {199, 1592, 2189, 199},   // narrower than 8.5 inches
        {100, 1100, 1100, 104},   // 11 x 11 inches: taken as 10.5 high
        {200, 1700, 2200, 200},
        {300, 2550, 3300, 300},
        {0, 1275, 1650, 0},       // no resolution: nothing to scale
    };
    for (const ResolutionCase& c : resolutions)
        EXPECT_EQ(CorrectedResolution(c.nDpi, c.nWidth, c.nHeight), c.nExpected) << c.nDpi << " dpi, " << c.nWidth;

    // The side is in inches, 11.69 being the long side of A4. A side of 0, where no size is known,
    // falls in the same class as 11 inches.
    const std::pair<double, int> papers[] = {{11.0, 0}, {11.69, 1}, {14.0, 2}, {17.0, 3}, {0.0, 0}};
    for (const auto& [dSide, nClass] : papers)
        EXPECT_EQ(PaperSizeClass(dSide), nClass) << dSide;

    // The angle has the opposite sign to the skew, so that turning by it undoes the skew; equal
    // skews to either side give equal angles.
    EXPECT_NEAR(DeskewAngle(80), -0.716, 0.001);
    EXPECT_NEAR(DeskewAngle(-80), 0.716, 0.001);
}

TEST_F(RecogJobTest, LoadingFixesLowResolutionsSetsThePaperAndFlipsTheGreyPage)
{
    static std::atomic<int> s_nNotices{0};
    // A static keeps its value when the test is repeated in one process, so the count is set back
    // here. Being static, it can also be used in the notice without a capture.
    s_nNotices = 0;
    SetResolutionCorrectedNotice([] { ++s_nNotices; });
    CRecogItem* pLow = AddRecogTestItem(m_list, WriteRecogTestPage(m_dir, "low.tif", 1275, 1650, 150));
    CRecogItem* pFine = AddRecogTestItem(m_list, WriteRecogTestPage(m_dir, "fine.tif", 400, 520, 200));
    // Wider than high makes the paper landscape, and the longer side, 14 inches, puts it in class
    // 2. The sizes come from the list and not from the page's own pixels.
    m_list.m_dLargestWidth = 14.0;
    m_list.m_dLargestHeight = 8.5;
    ASSERT_TRUE(pLow->HasImages());
    // Both samples are taken before the job touches the page, since the grey image is flipped in
    // place. Row 800 lies well below the bar; row 1650 / 4 + 1 = 413 is the middle one of its
    // three rows.
    const BYTE paperBefore = GetImageRow(pLow->m_greyImage.m_pImage, 800)[600];
    const BYTE inkBefore = GetImageRow(pLow->m_greyImage.m_pImage, 1650 / 4 + 1)[8];
    // The grey page is the page itself: white paper, black ink.
    EXPECT_EQ(paperBefore, 255);
    EXPECT_EQ(inkBefore, 0);

    page_test::SettingsScope settings;
    // The two switches get opposite values, so the checks on the page record would notice if one
    // were copied into the other's field.
    settings.SetInternalBool(SETTING_RECOGNIZE_TEXT, true);
    settings.SetInternalBool(SETTING_RECOGNIZE_TUPLETS, false);
    CRecogJob job(&m_target, &m_list, nullptr);
    // The test takes pages by hand and never calls Run, so it has to put the list at its start
    // itself.
    m_list.Rewind();
    TRecogPageInfo info{};
    TRecogWorkerContext context;
    ASSERT_TRUE(job.TakeNextPage(&info, &context, 0));
    EXPECT_EQ(info.pItem, pLow);
    EXPECT_STREQ(info.szFileName, pLow->m_strFileName.GetString());
    EXPECT_EQ(info.nPage, 1u);
    EXPECT_EQ(info.nKind, 4u);
    EXPECT_EQ(info.bRetryAllowed, 1u);
    EXPECT_EQ(info.bRecognizeText, 1u);
    EXPECT_EQ(info.bRecognizeTuplets, 0u);
    EXPECT_EQ(info.pGreyImage, pLow->m_greyImage.m_pImage);
    EXPECT_EQ(context.pBitmapHeader, &pLow->m_pageImage.m_pImage->pInfo->bmiHeader);
    EXPECT_EQ(context.pTextPage, &pLow->m_textPage);
    // 150 dpi on 1650 rows becomes 1650 / 10.5 = 157, in the page image as well as in the grey
    // one. The notice still comes once for the item, not once for each image.
    EXPECT_EQ(GetXResolution(pLow->m_pageImage.m_pImage), 157);
    EXPECT_EQ(GetYResolution(pLow->m_greyImage.m_pImage), 157);
    EXPECT_EQ(s_nNotices, 1);
    EXPECT_EQ(info.nPaperClass, 2);
    EXPECT_EQ(info.bLandscape, 1);
    EXPECT_DOUBLE_EQ(info.dPageWidth, 14.0);
    EXPECT_EQ(GetImageRow(pLow->m_greyImage.m_pImage, 800)[600], 255 - paperBefore);
    EXPECT_EQ(GetImageRow(pLow->m_greyImage.m_pImage, 1650 / 4 + 1)[8], 255 - inkBefore);

    // The deskew retry rotates both images and flips the grey page back.
    ASSERT_TRUE(job.ReloadRotated(&info, &context, 80));
    // The sampled point lies 386 rows below the bar, so a slight turn brings no ink to it and it
    // must read as white paper again.
    EXPECT_EQ(GetImageRow(pLow->m_greyImage.m_pImage, 800)[600], paperBefore);

    // Releasing drops the two large images but leaves the text page its own. It also clears the
    // item in the record, and that is why a second release and a late rotation are both refused
    // below.
    ASSERT_TRUE(job.ReleasePageImages(&info));
    EXPECT_EQ(pLow->m_pageImage.m_pImage, nullptr);
    EXPECT_EQ(pLow->m_greyImage.m_pImage, nullptr);
    EXPECT_TRUE(pLow->m_textPage.HasImage());
    EXPECT_EQ(info.pItem, nullptr);
    EXPECT_FALSE(job.ReleasePageImages(&info));
    EXPECT_FALSE(job.ReloadRotated(&info, &context, 80));

    // 200 dpi and above is never changed.
    ASSERT_TRUE(job.TakeNextPage(&info, &context, 0));
    EXPECT_EQ(info.pItem, pFine);
    EXPECT_EQ(GetXResolution(pFine->m_pageImage.m_pImage), 200);
    EXPECT_EQ(s_nNotices, 1);
    // Both items have been taken, and the end of the list is reported as a plain FALSE.
    EXPECT_FALSE(job.TakeNextPage(&info, &context, 0));
    // TearDown clears the factory and the hook but not this notice, so the test withdraws it
    // itself.
    SetResolutionCorrectedNotice(nullptr);
}

TEST_F(RecogJobTest, AnItemWithoutImagesIsPassedOverAndTheNextPageStartsAPart)
{
    AddRecogTestItem(m_list, WriteRecogTestPage(m_dir, "p1.tif", 64, 80, 300));
    // No file is written for p2.tif, so this item is in the list and counted there but has no
    // images.
    CRecogItem* pMissing = AddRecogTestItem(m_list, m_dir.filePath("p2.tif").toStdString());
    AddRecogTestItem(m_list, WriteRecogTestPage(m_dir, "p3.tif", 64, 80, 300));
    AddRecogTestItem(m_list, WriteRecogTestPage(m_dir, "p4.tif", 64, 80, 300));
    EXPECT_FALSE(pMissing->HasImages());
    EXPECT_EQ(m_list.CountItems(), 4);

    InstallStep(BuildRecogTestPage);
    ASSERT_EQ(RunJob(), 1);
    ASSERT_EQ(m_target.GetPartCount(), 2);
    EXPECT_EQ(MergedPages(0), std::vector<int>({1}));
    // The gap left by page 2 closes the first part, and pages 3 and 4 go together into a new one.
    // A page that has images but fails in recognition does not split the score this way: its
    // neighbours stay in one part.
    EXPECT_EQ(MergedPages(1), std::vector<int>({3, 4}));
    EXPECT_EQ(m_target.GetPart(1)->GetIndex(), 1);
}

TEST_F(RecogJobTest, PagesOnParallelWorkersMergeInListOrderWithUniqueIds)
{
    AddPages(7);
    InstallStep([](TRecogPageInfo* pInfo, TRecogWorkerContext* pContext) {
        // Later pages finish first.
        thread_local std::mt19937 random(std::random_device{}());
        // The delay is random, from 0 to 15 ms, so pages can finish in any order and the order of
        // the merged score has to come from the list. The generator is thread_local because the
        // step runs on several workers and a shared one would need a lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 15)(random)));
        return BuildRecogTestPage(pInfo, pContext);
    });
    ASSERT_EQ(RunJob(), 1);
    ASSERT_EQ(m_target.GetPartCount(), 1);
    EXPECT_EQ(MergedPages(0), std::vector<int>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(m_target.GetParam(0), 1);

    // Each page counted its own ids; the merged score's are fresh ones from
    // the target's counter, one for each object.
    CScoreObjectList objects;
    m_target.CollectInto(objects);
    std::set<int> ids;
    for (const CScoreObject* pObject : objects)
        EXPECT_TRUE(ids.insert(pObject->GetObjectId()).second) << pObject->GetObjectId();
    ASSERT_FALSE(ids.empty());
    // Distinct ids with a smallest value of 1 and a largest value equal to the number of objects
    // can only be 1 to n without a gap. The counter must stand at n too, or ids given out later
    // would collide or skip.
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), static_cast<int>(objects.size()));
    EXPECT_EQ(m_target.GetObjectIdCounter().GetValue(), static_cast<int>(objects.size()));
}

// A page step that does what the page recogniser does with the builder:
// page record from the bitmap, page begun, a staff table of piano lines
// added, page finished. Page k holds 1 + k % 3 lines; a line's right end
// at 400 + 10k + line tells the page and the line apart.
constexpr int RECOG_PIANO_LEFT = 50;

int RecogPianoLines(int nPage)
{
    // Pages 1 to 6 hold 2, 3, 1, 2, 3 and 1 lines, 12 in all, so an error in merging pages of
    // unequal length shows up.
    return 1 + nPage % 3;
}

int RecogPianoRight(int nPage, int nLine)
{
    return 400 + 10 * nPage + nLine;
}

BOOL BuildRecogPianoPage(TRecogPageInfo* pInfo, TRecogWorkerContext* pContext)
{
    const int nPage = PageNumberOfRecogTestFile(pInfo->szFileName);
    const BITMAPINFOHEADER& header = *pContext->pBitmapHeader;
    tagScorePage record;
    // The height in a bitmap header is negative when the rows are stored from the top down, so its
    // absolute value is used. The 300 must match the resolution the pages were written with and
    // the one given to BeginPage.
    record.SetSizeFromPixels(header.biWidth, std::abs(header.biHeight), 300);
    auto pTable = std::make_unique<TStaffTable>();
    *pTable = TStaffTable{};
    for (int nLine = 0; nLine < RecogPianoLines(nPage); ++nLine) {
        for (int nStaff = 0; nStaff < 2; ++nStaff) {
            TStaffRecord& staff = pTable->records[pTable->staffCount()++];
            // Line n, staff s starts at row 60 + 230n + 100s. The lowest staff, of the third line,
            // starts at 60 + 460 + 100 = 620, which still fits the 800 rows of the page.
            FillStraightStaff(staff, RECOG_PIANO_LEFT, RecogPianoRight(nPage, nLine), 60 + 230 * nLine + 100 * nStaff,
                              0, 12);
            // Only the upper staff of a pair carries the flag. It ties the pair into one system of
            // two staves, while the lower staff stays apart from the next line.
            if (nStaff == 0)
                staff.leftEdgeFlags() |= STAFF_JOINS_BELOW;
        }
    }
    thread_local std::mt19937 random(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 10)(random)));
    CPageScoreBuilder& builder = *pContext->pBuilder;
    // BeginPage has to come first, as it gives the builder the page the systems belong to, and
    // FinishPage last. The number passed is the page within its TIFF, which is 1 for every page
    // here, and not the number in the file name.
    builder.BeginPage(pInfo, static_cast<int>(pInfo->nPage), record, 300);
    builder.AddSystems(*pTable);
    builder.FinishPage();
    return TRUE;
}

// A job of builder pages: a target score of its own, staves linked from the
// top, and the 600 x 800 pages p1.tif .. pN.tif in its list.
struct RecogBuilderJob {
    RecogBuilderJob(const QTemporaryDir& dir, int nPages)
    {
        target.SetDocument(&document);
        settings.SetInternalInt(SETTING_PART_LINKING, 1);
        for (int k = 1; k <= nPages; ++k)
            AddRecogTestItem(list, WriteRecogTestPage(dir, "p" + std::to_string(k) + ".tif", 600, 800, 300));
    }

    // Declared before the score, and so destroyed after it, because the score is given this
    // object's address.
    scoretest::FirstBarDocument document{1};
    CScore target;
    page_test::SettingsScope settings;
    CRecogList list;
};

TEST_F(RecogJobTest, BuilderPagesOnParallelWorkersMakeOneScoreInPageOrder)
{
    constexpr int PAGES = 6;
    RecogBuilderJob job(m_dir, PAGES);
    CScore& target = job.target;
    InstallStep(BuildRecogPianoPage);
    ASSERT_EQ(RunJobOver(target, job.list), 1);

    // One part of two staves; its systems are the pages' lines in order.
    ASSERT_EQ(target.GetPartCount(), 1);
    const CPart& part = *target.GetPart(0);
    const CSystemManager& systems = *part.GetSystemManager();
    EXPECT_EQ(systems.GetStaffCount(), 2);
    std::vector<int> widths;
    std::vector<int> expectedWidths;
    for (int k = 1; k <= PAGES; ++k) {
        for (int nLine = 0; nLine < RecogPianoLines(k); ++nLine)
            expectedWidths.push_back((RecogPianoRight(k, nLine) - RECOG_PIANO_LEFT) * 9144 / 300);
    }
    for (int i = 0; i < systems.GetSystemCount(); ++i) {
        const CSystem* pSystem = systems.GetSystem(i);
        widths.push_back(pSystem->GetWidth());
        ASSERT_EQ(pSystem->GetMeasureCount(), 2);
        EXPECT_TRUE(pSystem->GetMeasure(0)->IsShown() && pSystem->GetMeasure(1)->IsShown()) << i;
        EXPECT_EQ(pSystem->GetMeasure(1)->GetParam(CMeasure::paramLayoutLength2), 12 * 9144 / 300) << i;
    }
    EXPECT_EQ(widths, expectedWidths);

    // A page record and a page image per page, in page order.
    const std::vector<tagScorePage>& pages = part.GetPageList().pages;
    ASSERT_EQ(pages.size(), static_cast<size_t>(PAGES));
    for (int k = 1; k <= PAGES; ++k) {
        SCOPED_TRACE(k);
        // 600 pixels at 300 dpi give 18288 and 800 pixels give 24384, on the same scale of 9144
        // units to 300 pixels as the system widths.
        EXPECT_EQ(pages[k - 1].width, 600 * 9144 / 300);
        EXPECT_EQ(pages[k - 1].height, 800 * 9144 / 300);
        CString strPath;
        int nPage = -1;
        ASSERT_TRUE(part.GetPageImageInfo(k - 1, strPath, nPage));
        EXPECT_EQ(PageNumberOfRecogTestFile(strPath.GetString()), k);
        // The items were made with page 1 of their files, while the part stores that page counted
        // from 0.
        EXPECT_EQ(nPage, 0);
    }
    EXPECT_EQ(m_statistics.nPages, PAGES);
    EXPECT_EQ(m_statistics.nLines, static_cast<int>(expectedWidths.size()));
    EXPECT_EQ(m_statistics.nMostStaves, 2);
    // Every line has two staves, so the largest and the smallest staff count are equal, and the
    // number of lines that reach the largest is all 12.
    EXPECT_EQ(m_statistics.nMostCount, static_cast<int>(expectedWidths.size()));
    EXPECT_EQ(m_statistics.nLeastStaves, 2);

    // Ids are unique, in the score and in what a save and a load give.
    test::ExpectUniqueIds(test::CollectScoreIds(target));
    scoretest::FirstBarDocument loadedDocument(1);
    CScore loaded;
    loaded.SetDocument(&loadedDocument);
    test::ReadPageScoreBack(target, loaded);
    // A fatal failure inside the helper ends only the helper. Without this check the test would go
    // on with a score that was not fully loaded.
    if (HasFatalFailure())
        return;
    ASSERT_EQ(loaded.GetPartCount(), 1);
    const CSystemManager& loadedSystems = *loaded.GetPart(0)->GetSystemManager();
    EXPECT_EQ(loadedSystems.GetStaffCount(), 2);
    std::vector<int> loadedWidths;
    for (int i = 0; i < loadedSystems.GetSystemCount(); ++i)
        loadedWidths.push_back(loadedSystems.GetSystem(i)->GetWidth());
    EXPECT_EQ(loadedWidths, expectedWidths);
    EXPECT_EQ(loaded.GetPart(0)->GetPageList().pages, pages);
    test::ExpectUniqueIds(test::CollectScoreIds(loaded));
    // Unique ids alone would not reveal objects lost in saving or loading, so the number of ids is
    // compared as well.
    EXPECT_EQ(test::CollectScoreIds(loaded).size(), test::CollectScoreIds(target).size());
}

// Every page of a job opens with a time signature and no notes were read:
// its first line is no courtesy stretch of the page before, so each page
// keeps its lines as systems of its own, each opening with its meter.
TEST_F(RecogJobTest, ATimeSignatureOnEachPageKeepsEveryPageItsOwnSystems)
{
    struct Case {
        int nSecondNumerator;
        int nSecondDenominator;
    };
    // The second page either repeats the meter already in force, 4/4, or changes it to 3/4. The
    // repeated one is the harder case, because the signature must be kept although it changes
    // nothing.
    for (const Case& c : {Case{4, 4}, Case{3, 4}}) {
        SCOPED_TRACE(c.nSecondNumerator);
        RecogBuilderJob job(m_dir, 2);
        CScore& target = job.target;
        InstallStep([c](TRecogPageInfo* pInfo, TRecogWorkerContext* pContext) {
            const int nPage = PageNumberOfRecogTestFile(pInfo->szFileName);
            const BITMAPINFOHEADER& header = *pContext->pBitmapHeader;
            tagScorePage record;
            record.SetSizeFromPixels(header.biWidth, std::abs(header.biHeight), 300);
            auto pTable = std::make_unique<TStaffTable>();
            *pTable = TStaffTable{};
            // Single staves without the join flag, their tops at rows 60 and 290, so that each is
            // a system of its own.
            for (int nLine = 0; nLine < 2; ++nLine)
                FillStraightStaff(pTable->records[pTable->staffCount()++], RECOG_PIANO_LEFT, 500, 60 + 230 * nLine, 0,
                                  12);
            CPageScoreBuilder& builder = *pContext->pBuilder;
            builder.BeginPage(pInfo, static_cast<int>(pInfo->nPage), record, 300);
            builder.AddSystems(*pTable);
            // The staff has to be selected before the signature is added, which puts it on the
            // first line of the page. Its rectangle, rows 60 to 108, starts at that staff's top
            // row.
            EXPECT_TRUE(builder.SelectStaffByIndex(0, 0));
            EXPECT_NE(builder.AddTimeSignature(0, CRect(70, 60, 85, 108), nPage == 1 ? 4 : c.nSecondNumerator,
                                               nPage == 1 ? 4 : c.nSecondDenominator),
                      nullptr);
            builder.FinishPage();
            return TRUE;
        });
        ASSERT_EQ(RunJobOver(target, job.list), 1);

        ASSERT_EQ(target.GetPartCount(), 1);
        const CSystemManager& systems = *target.GetPart(0)->GetSystemManager();
        ASSERT_EQ(systems.GetSystemCount(), 4);
        // {0, 0} stands for a line that opens with no signature of its own, which is the second
        // line of each page.
        const int meters[4][2] = {{4, 4}, {0, 0}, {c.nSecondNumerator, c.nSecondDenominator}, {0, 0}};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const CSystem& system = *systems.GetSystem(k);
            const CMeasure* pFirst = system.GetFirstShownMeasure();
            ASSERT_NE(pFirst, nullptr);
            ASSERT_TRUE(pFirst->GetImageRegion().IsSet());
            EXPECT_EQ(pFirst->GetImageRegion().page, k / 2);
            EXPECT_EQ(pFirst->GetImageRegion().rect.top, 60 + 230 * (k % 2));
            EXPECT_EQ(system.StartsTimeSignature(), meters[k][0] != 0);
            ASSERT_NE(system.GetTimeSignature(), nullptr);
            // Rounds down to the first line of the same page: 0 and 1 give 0, 2 and 3 give 2. A
            // second line shows no signature of its own but must still report the meter its page
            // opened with.
            const int nOpening = k - k % 2;
            EXPECT_EQ(system.GetTimeSignature()->GetNumerator(), meters[nOpening][0]);
            EXPECT_EQ(system.GetTimeSignature()->GetDenominator(), meters[nOpening][1]);
        }
        // As the page benchmark counts them: two lines on each page.
        const std::map<std::string, test::TPageContent> pages = test::SummarizeRecognizedPages(target);
        ASSERT_EQ(pages.size(), 2u);
        for (const auto& [strPage, content] : pages) {
            SCOPED_TRACE(strPage);
            EXPECT_EQ(content.nSystems, 2);
            ASSERT_EQ(content.staves.size(), 1u);
            EXPECT_EQ(content.staves[0].nMeasures, 2);
        }
    }
}

TEST_F(RecogJobTest, AnEmptyListAndMoreWorkersThanPages)
{
    InstallStep(BuildRecogTestPage);
    // A result of 0 covers a list with nothing in it as well as a cancelled job; in both cases the
    // target gets no part. The same target and list then serve the run with one page.
    EXPECT_EQ(RunJob(), 0);
    EXPECT_EQ(m_target.GetPartCount(), 0);

    AddPages(1);
    EXPECT_EQ(RunJob(), 1);
    EXPECT_EQ(MergedPages(0), std::vector<int>({1}));
}

// The questions the workers asked, answered with one button.
struct RecogFailureQuestions {
    std::mutex mutex;
    std::vector<std::string> texts;   // caption|text
    // Both flags start true and are ANDed with each box, so one deviation is kept for good. They
    // also stay true when no box appears, so they say something only together with a check of the
    // texts.
    bool bAllOnGuiThread = true;
    bool bOkCancelWithoutIcon = true;
};

// Answers each message box with the given button and records what was asked. The hook and the test
// share the record, so it lives as long as either of them needs it.
std::shared_ptr<RecogFailureQuestions> AnswerRecogFailures(int nButton)
{
    auto pAsked = std::make_shared<RecogFailureQuestions>();
    SetMessageBoxHook([pAsked, nButton](QMessageBox& box) {
        const std::lock_guard<std::mutex> guard(pAsked->mutex);
        pAsked->texts.push_back(box.windowTitle().toStdString() + "|" + box.text().toStdString());
        pAsked->bAllOnGuiThread = pAsked->bAllOnGuiThread && IsGuiThread();
        pAsked->bOkCancelWithoutIcon = pAsked->bOkCancelWithoutIcon && box.icon() == QMessageBox::NoIcon &&
                                       box.standardButtons() == (QMessageBox::Ok | QMessageBox::Cancel);
        return nButton;
    });
    return pAsked;
}

BOOL FailRecogTestPageTwo(TRecogPageInfo* pInfo, TRecogWorkerContext* pContext)
{
    // Page 2 fails without setting a skew, so no retry is asked for and the failure goes straight
    // to the user.
    return PageNumberOfRecogTestFile(pInfo->szFileName) == 2 ? FALSE : BuildRecogTestPage(pInfo, pContext);
}

// The text names the file without its directory, and the 1 is the page within that file, not its
// place in the list. Comparing the whole vector also proves that the question came exactly once.
const std::vector<std::string> RECOG_PAGE_TWO_FAILED = {"WARNING|Recognition failed for page p2.tif, p. 1"};

TEST_F(RecogJobTest, AFailedPageAnsweredOkIsLeftOut)
{
    AddPages(3);
    auto pAsked = AnswerRecogFailures(QMessageBox::Ok);
    InstallStep(FailRecogTestPageTwo);
    ASSERT_EQ(RunJob(), 1);
    EXPECT_EQ(pAsked->texts, RECOG_PAGE_TWO_FAILED);
    EXPECT_TRUE(pAsked->bAllOnGuiThread);
    EXPECT_TRUE(pAsked->bOkCancelWithoutIcon);
    // The left out page leaves no gap: pages 1 and 3 stand next to each other in one part.
    EXPECT_EQ(MergedPages(0), std::vector<int>({1, 3}));
    EXPECT_EQ(m_statistics.nPages, 0);   // the stand-in builder finishes no page of its own
}

TEST_F(RecogJobTest, AFailedPageAnsweredCancelCancelsTheJob)
{
    AddPages(3);
    auto pAsked = AnswerRecogFailures(QMessageBox::Cancel);
    InstallStep(FailRecogTestPageTwo);
    EXPECT_EQ(RunJob(), 0);
    EXPECT_EQ(pAsked->texts, RECOG_PAGE_TWO_FAILED);
    // Cancelling drops the whole job: pages that were already recognised are not merged either.
    EXPECT_EQ(m_target.GetPartCount(), 0);
    EXPECT_TRUE(m_dialog.m_bCancel);
    for (int i = 0; i < m_dialog.m_nParts; ++i)
        EXPECT_TRUE(m_dialog.GetPart(i)->IsCancelled()) << i;
}

TEST_F(RecogJobTest, ACancelDuringAPageEndsTheJobWithoutAsking)
{
    AddPages(4);
    auto pAsked = AnswerRecogFailures(QMessageBox::Ok);
    CMultithreadProgressDlg* pDialog = &m_dialog;
    InstallStep([pDialog](TRecogPageInfo* pInfo, TRecogWorkerContext* pContext) {
        if (PageNumberOfRecogTestFile(pInfo->szFileName) != 2)
            return BuildRecogTestPage(pInfo, pContext);
        // The cancel has to be set before the step returns. A FALSE that arrives with no cancel
        // set counts as a failed page and would bring up the question.
        pDialog->CancelAll();   // the page's next cancel check fails it
        return FALSE;
    });
    EXPECT_EQ(RunJob(), 0);
    EXPECT_TRUE(pAsked->texts.empty());
    EXPECT_EQ(m_target.GetPartCount(), 0);
}

TEST_F(RecogJobTest, ASkewedPageIsRotatedAndTriedOnceMore)
{
    struct Attempts {
        std::mutex mutex;
        std::map<int, std::vector<DWORD>> retryAllowed;   // page -> flag at each attempt
    };
    // Each round uses a list and a score of its own, so the number of systems counts that round's
    // pages only. The second round fails the retry as well, to show that there is no third
    // attempt.
    for (const bool bSecondSucceeds : {true, false}) {
        SCOPED_TRACE(bSecondSucceeds);
        CRecogList list;
        CScore target;
        for (int i = 1; i <= 3; ++i)
            AddRecogTestItem(list, WriteRecogTestPage(m_dir, "p" + std::to_string(i) + ".tif", 64, 80, 300));
        auto pAsked = AnswerRecogFailures(QMessageBox::Ok);
        auto pAttempts = std::make_shared<Attempts>();
        InstallStep([pAttempts, bSecondSucceeds](TRecogPageInfo* pInfo, TRecogWorkerContext* pContext) {
            const int nPage = PageNumberOfRecogTestFile(pInfo->szFileName);
            {
                const std::lock_guard<std::mutex> guard(pAttempts->mutex);
                pAttempts->retryAllowed[nPage].push_back(pInfo->bRetryAllowed);
            }
            // Page 2 comes first with the flag at 1 and fails with a skew, then comes again with
            // the flag at 0. The second attempt succeeds only in the first round; in the other it
            // asks for a retry once more, which the flag no longer allows.
            if (nPage != 2 || (pInfo->bRetryAllowed == 0 && bSecondSucceeds))
                return BuildRecogTestPage(pInfo, pContext);
            pInfo->nSkew = 80;   // asks for a retry every time
            return FALSE;
        });
        EXPECT_EQ(RunJobOver(target, list), 1);
        EXPECT_EQ(pAttempts->retryAllowed[2], std::vector<DWORD>({1, 0}));
        EXPECT_EQ(pAttempts->retryAllowed[1], std::vector<DWORD>({1}));
        ASSERT_EQ(target.GetPartCount(), 1);
        EXPECT_EQ(target.GetPart(0)->GetSystemManager()->GetSystemCount(), bSecondSucceeds ? 3 : 2);
        // The user is asked only after the retry has failed too, never about the first attempt.
        EXPECT_EQ(pAsked->texts.size(), bSecondSucceeds ? 0u : 1u);
    }
}

TEST_F(RecogJobTest, AnExceptionFailsOnlyItsPage)
{
    AddPages(3);
    auto pAsked = AnswerRecogFailures(QMessageBox::Ok);
    InstallStep([](TRecogPageInfo* pInfo, TRecogWorkerContext* pContext) -> BOOL {
        // The exception must be caught within the worker and treated like a FALSE from the step,
        // with the same question to the user. One that escaped from a thread's function would end
        // the whole program.
        if (PageNumberOfRecogTestFile(pInfo->szFileName) == 2)
            throw std::bad_alloc();
        return BuildRecogTestPage(pInfo, pContext);
    });
    ASSERT_EQ(RunJob(), 1);
    EXPECT_EQ(pAsked->texts, RECOG_PAGE_TWO_FAILED);
    EXPECT_EQ(MergedPages(0), std::vector<int>({1, 3}));
}

// The page recogniser of a worker whose pipeline throws an index exception
// from its stage 9 on the pages named "piano…"; after every page it notes
// the blocks still held.
class StageThrowingRecognizer : public IPageRecognizer {
public:
    // Kept apart from the recognisers and shared with them, because the test reads the notes after
    // the job has ended and several workers may write to them at once.
    struct Notes {
        std::mutex mutex;
        std::vector<int> heldAfterPage;
    };

    StageThrowingRecognizer(TRecogWorkerContext* pContext, std::shared_ptr<Notes> pNotes)
        : m_recognizer(pContext), m_pNotes(std::move(pNotes))
    {
        auto pLog = std::make_shared<test::NetEngineLog>();
        m_recognizer.SetNetEngineFactory([pLog] { return std::make_unique<test::ScriptedNetEngine>(pLog); });
        // Installed once for the life of the recogniser, and m_bThrow decides for each page
        // whether it acts. It captures this, so the object must stay at its address, which holding
        // it by unique_ptr ensures.
        m_recognizer.SetStageObserver([this](int nStage) {
            if (nStage == 9 && m_bThrow)
                throw CLocExc_BadNumNote(3);
        });
    }

    BOOL RecognizePage(TRecogPageInfo* pInfo, CProgressInterface* pProgress) override
    {
        // The slash ties the match to the start of a path component, so a name with "piano"
        // further in does not throw. The flag is set anew for each page, so a failed page does not
        // affect the next one on the same worker.
        m_bThrow = std::strstr(pInfo->szFileName, "/piano") != nullptr;
        struct NoteHeld {
            StageThrowingRecognizer& owner;
            // Noting the count in a destructor covers both ways out, a normal return and an
            // exception passing through. It runs after the inner call has finished or unwound, so
            // blocks freed on the way out no longer count.
            ~NoteHeld()
            {
                const std::lock_guard<std::mutex> guard(owner.m_pNotes->mutex);
                owner.m_pNotes->heldAfterPage.push_back(owner.m_recognizer.GetHeldBlockCount());
            }
        } noteHeld{*this};
        return m_recognizer.RecognizePage(pInfo, pProgress);
    }

private:
    // One recogniser may serve several pages of a worker, so a block kept from a failed page would
    // still be held while the next one is read.
    CPageRecognizer m_recognizer;
    std::shared_ptr<Notes> m_pNotes;
    bool m_bThrow = false;
};

// An index exception out of a stage fails only its page: the user is asked
// about it, the pages after it are recognised and no block of the failed
// page is held.
TEST_F(RecogJobTest, AnIndexExceptionFromAStageFailsOnlyItsPage)
{
    scoretest::FirstBarDocument document(1);
    CScore target;
    target.SetDocument(&document);
    page_test::SettingsScope settings;
    settings.SetInternalInt(SETTING_PART_LINKING, 1);
    settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, false);
    CRecogList list;
    int nSystems = 0;
    // The failing page stands in the middle, so the test covers a page before it and a page after
    // it.
    for (const char* name : {"single-staff-150", "piano-150", "beam-150"}) {
        const QString facts = TestDataPath(QStringLiteral("pages/") + name + QStringLiteral(".json"));
        // The expected number of systems comes from the pages' own fact records; the piano page is
        // left out because none of its lines may reach the score.
        if (std::strcmp(name, "piano-150") != 0)
            nSystems += test::ReadPageFacts(facts)[QStringLiteral("systems")].toArray().size();
        AddRecogTestItem(list, TestDataPath(QStringLiteral("pages/") + name + QStringLiteral(".tif")).toStdString());
    }
    auto pAsked = AnswerRecogFailures(QMessageBox::Ok);
    auto pNotes = std::make_shared<StageThrowingRecognizer::Notes>();
    SetPageRecognizerFactory([pNotes](TRecogWorkerContext* pContext) {
        return std::make_unique<StageThrowingRecognizer>(pContext, pNotes);
    });
    ASSERT_EQ(RunJobOver(target, list), 1);
    EXPECT_EQ(pAsked->texts, std::vector<std::string>({"WARNING|Recognition failed for page piano-150.tif, p. 1"}));
    ASSERT_EQ(target.GetPartCount(), 1);
    EXPECT_EQ(test::CountRecognisedLines(*target.GetPart(0)->GetSystemManager()), nSystems);
    // One entry for each page, the failed one included. The order in which the workers finish does
    // not matter, as all three must be 0.
    EXPECT_EQ(pNotes->heldAfterPage, std::vector<int>({0, 0, 0}));
}

} // namespace
} // namespace tv
