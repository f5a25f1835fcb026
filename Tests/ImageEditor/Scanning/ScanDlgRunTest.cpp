/*
 * Runs the real scan dialog modally against a scanner back end and checks the pages it keeps, the
 * parameters it sends and the settings it saves. A fixture first installs its back end in the one
 * CScannerDeviceManager instance: SANE reading a file, or a fake that takes pages from a queue.
 * The test then fills the queues of answers and pages and calls RunScanDlg, which blocks in
 * DoModal. Meanwhile a driver callback answers message boxes and hands the scan dialog to the
 * test's step, which looks at its state and posts the next handler. Results are read from the
 * dialog, the answers and the fake's record after DoModal returns.
 */
#include "ImageEditor/Scanning/ScanDlg.h"

#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplSane.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/Controls/ProgressDlg.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/DibImage.h"

#include "../../Mac/MacMFC/ModalDriver.h"
#include "FakeScannerBackEnd.h"
#include "SaneTestConfiguration.h"
#include "ScanDlgTestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sane/saneopts.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <thread>

namespace tv {
namespace {

// The pages of these tests scan at 100 dpi: staves of five lines 10 pixels
// apart with four barlines, dropping dDrop rows per 100 columns, on a white
// page with a wide margin.
constexpr int RUN_PAGE_WIDTH = 850;
constexpr int RUN_PAGE_HEIGHT = 1100;
constexpr int RUN_STAFF_LEFT = 120;
constexpr int RUN_STAFF_RIGHT = 730;
constexpr int RUN_STAFF_TOPS[] = {250, 400, 550, 700};
constexpr int RUN_STAFF_SPACING = 10;

QImage ScanRunPage(double dDrop)
{
    // Grayscale8 holds one byte a pixel, so a column number indexes straight into scanLine.
    QImage page(RUN_PAGE_WIDTH, RUN_PAGE_HEIGHT, QImage::Format_Grayscale8);
    page.fill(255);
    for (const int nTop : RUN_STAFF_TOPS) {
        for (int x = RUN_STAFF_LEFT; x < RUN_STAFF_RIGHT; ++x) {
            // The drop is rounded to whole rows, so a tilted line is a staircase. With dDrop 2.0
            // the last column, 729, gives 609 * 2 / 100 = 12.18, that is 12 rows; the lowest ink
            // is then at row 700 + 40 + 12 + 1 = 753, well inside the page.
            const int nOffset = static_cast<int>(std::lround((x - RUN_STAFF_LEFT) * dDrop / 100));
            for (int k = 0; k < 5; ++k) {
                // A staff line is two rows thick.
                for (int t = 0; t < 2; ++t)
                    page.scanLine(nTop + k * RUN_STAFF_SPACING + nOffset + t)[x] = 0;
            }
            if ((x - RUN_STAFF_LEFT) % 150 < 3) {
                // A barline fills the 40 rows from the top line down to the fifth line, and shifts
                // by the same offset as the lines, so it stays joined to them on a tilted page.
                for (int y = 0; y < 4 * RUN_STAFF_SPACING; ++y)
                    page.scanLine(nTop + nOffset + y)[x] = 0;
            }
        }
    }
    return page;
}

// A toolkit copy of a grey page at 100 dpi, for the fake back end.
DibImage* ScanRunDib(const QImage& page)
{
    DibImage* pImage = NewImage();
    // A failed creation gives back the image without pixels rather than null, because null is how
    // the fake reports a failed scan.
    if (CreateImage(pImage, page.height(), page.width(), 1) != 0)
        return pImage;
    // The copy goes row by row because QImage pads its rows to a multiple of four bytes: a page
    // 850 pixels wide has rows of 852 bytes, of which only 850 are pixels.
    for (int y = 0; y < page.height(); ++y)
        std::memcpy(GetImageRow(pImage, y), page.constScanLine(y), static_cast<size_t>(page.width()));
    // The page states 100 dpi whatever resolution the dialog asked for, so scanning again at
    // another resolution does not change what is measured on it.
    SetXResolution(pImage, 100);
    SetYResolution(pImage, 100);
    return pImage;
}

// The toolkit image of a page; the page keeps it.
DibImage* ScanRunImageOf(CImage& image)
{
    // Detach gives up the pointer and Reset takes it back, which is a way to read it without a
    // transfer of ownership. The caller must not free the result or use it after the page is gone.
    DibImage* pImage = image.Detach();
    image.Reset(pImage);
    return pImage;
}

// Answers the dialog's questions: the scripted answers of the checked
// message box ("Reset", "Ignore") and of the plain boxes (their button
// texts, "Next Page", "Finish", "Cancel", "Retry"), each in turn; every box
// asked is recorded.
class ScanRunAnswers {
public:
    // The hook keeps a pointer to this object. That is why the class can't be copied and why the
    // destructor takes the hook away again.
    ScanRunAnswers()
    {
        SetMessageBoxHook([this](QMessageBox& box) {
            asked.push_back(box.text());
            // A box nobody scripted is cancelled, so an unexpected question ends the run instead
            // of blocking it. The answer is copied before pop_front destroys the queue's entry.
            const QString answer = boxAnswers.empty() ? QString("Cancel") : boxAnswers.front();
            if (!boxAnswers.empty())
                boxAnswers.pop_front();
            for (QAbstractButton* pButton : box.buttons()) {
                // Button texts may carry a '&' that marks the shortcut key; without removing it
                // "&Retry" would not match "Retry".
                if (pButton->text().remove('&') == answer) {
                    pButton->click();
                    // The caller gets the standard button value behind the button, not its text,
                    // so a standard button that shows another text still gives its own value.
                    return static_cast<int>(box.standardButton(pButton));
                }
            }
            ADD_FAILURE() << "no button " << answer.toStdString() << " in " << box.text().toStdString();
            // The test has failed by now, but Cancel is still returned so that the dialog can go
            // on and close.
            return static_cast<int>(QMessageBox::Cancel);
        });
    }
    ~ScanRunAnswers() { SetMessageBoxHook({}); }
    ScanRunAnswers(const ScanRunAnswers&) = delete;
    ScanRunAnswers& operator=(const ScanRunAnswers&) = delete;

    // Clicks the scripted button of a checked message box; true when it did.
    bool AnswerCheckedBox(TVQtDialog* pDialog)
    {
        // False leaves the dialog to the driver's other branches; true means that it was a checked
        // box and has been dealt with, even if its button was missing.
        if (dynamic_cast<CCheckedMessageBox*>(pDialog->GetOwner()) == nullptr)
            return false;
        // Without a script the box is answered "Ignore", so a box too many doesn't stop the run.
        // It still shows in nCheckedBoxes.
        const QString answer = checkedAnswers.empty() ? QString("Ignore") : checkedAnswers.front();
        if (!checkedAnswers.empty())
            checkedAnswers.pop_front();
        ++nCheckedBoxes;
        for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
            // Hidden buttons are passed over, since they are children of the dialog as well and
            // could carry the wanted text.
            if (pButton->isVisible() && pButton->text().remove('&') == answer) {
                pButton->click();
                return true;
            }
        }
        ADD_FAILURE() << "no button " << answer.toStdString();
        // The box is closed by hand, as its modal loop would otherwise keep running with nobody
        // left to answer it.
        pDialog->GetOwner()->EndDialog(IDCANCEL);
        return true;
    }

    std::deque<QString> boxAnswers;
    std::deque<QString> checkedAnswers;
    // The texts of the plain boxes in the order they came up. A text is added before its button is
    // clicked, and the steps use the size to tell how far the dialog has got.
    std::vector<QString> asked;
    // Checked boxes are only counted here; their texts don't go into asked.
    int nCheckedBoxes = 0;
};

// Runs the scan dialog under a driver: checked boxes are answered, and the
// step gets the scan dialog while it is the active one until it answers
// true. The dialog's result.
int RunScanDlg(CScanDlg& dlg, ScanRunAnswers& answers, const std::function<bool(CScanDlg&)>& step)
{
    // Once the step has answered true it is not called again, while boxes are still answered until
    // DoModal returns.
    bool bDone = false;
    // The order matters: a box on top of the scan dialog is answered first, and only then can the
    // step see the dialog. The callback returns false in each branch and keeps its progress in
    // bDone.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        if (answers.AnswerCheckedBox(pDialog))
            return false;
        // A request to choose a source is turned down, so the device can only come from the stored
        // settings or from the test itself.
        if (auto* pSource = dynamic_cast<CScanSelectSourceDlg*>(pDialog->GetOwner())) {
            pSource->EndDialog(IDCANCEL);
            return false;
        }
        if (!bDone && pDialog->GetOwner() == &dlg)
            bDone = step(dlg);
        return false;
    });
    // The driver and the fail-safe both have to exist before DoModal, which doesn't return until
    // the dialog ends. If the fail-safe had to step in, the test fails even when the result
    // happens to match.
    ModalFailSafe failSafe(20000);
    const int nResult = dlg.DoModal();
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

// Posts a handler of the dialog, as a click would run it.
void PostScanDlgCall(CScanDlg& dlg, void (CScanDlg::*pfn)())
{
    // Posting lets the step and the driver's callback return before the handler starts. Called
    // directly, a handler that opens a box would wait inside the callback that has to answer it.
    // The dialog is captured by reference and must still exist when the task runs.
    PostTask([&dlg, pfn] { (dlg.*pfn)(); });
}

// The scanner device manager over the SANE test configuration, its pnm
// device reading the file; the fake back end again afterwards.
class ScanDlgSaneRun : public testing::Test {
protected:
    void SetUp() override
    {
        test::UseSaneTestConfiguration();
        // This flag is static and outlives the test, so TearDown puts it back.
        CProgressInterface::s_bNoProgressDialog = true;
        // SANE runs one session a process: the manager's own back end ends
        // before the test's begins.
        CScannerDeviceManager::Instance().ReplaceBackEnd(
            std::make_unique<test::FakeScannerBackEnd>(std::make_shared<test::FakeScannerRecord>()));
        auto pBackEnd = std::make_unique<CScannerDeviceManagerPimplSane>();
        // The plain pointer is taken before the move empties pBackEnd. The manager owns the back
        // end from then on, so m_pSane is good only until TearDown replaces it.
        m_pSane = pBackEnd.get();
        CScannerDeviceManager::Instance().ReplaceBackEnd(std::move(pBackEnd));
        // The file is named once the device is open: before the first scan.
        QObject::connect(m_pSane->GetSignals(), &CScannerSignals::deviceChanged, m_pSane->GetSignals(),
                         [this](const CString&) { NameFile(); });
    }
    void TearDown() override
    {
        CProgressInterface::s_bNoProgressDialog = false;
        // Replacing the back end ends the SANE session here, while the temporary directory with
        // the scanned file still exists: members are destroyed after TearDown.
        CScannerDeviceManager::Instance().ReplaceBackEnd(
            std::make_unique<test::FakeScannerBackEnd>(std::make_shared<test::FakeScannerRecord>()));
    }

    void NameFile()
    {
        SANE_Handle hDevice = m_pSane->GetHandle();
        SANE_Int nCount = 0;
        // In SANE option 0 holds the number of options, itself included, so the search starts at 1
        // and stops before nCount. If the call fails nCount stays 0, the loop is skipped and the
        // failure at the end is reported.
        sane_control_option(hDevice, 0, SANE_ACTION_GET_VALUE, &nCount, nullptr);
        for (SANE_Int i = 1; i < nCount; ++i) {
            const SANE_Option_Descriptor* pOption = sane_get_option_descriptor(hDevice, i);
            // The null check has to come before strcmp, since a descriptor, such as that of a
            // group, may have no name.
            if (pOption->name == nullptr || std::strcmp(pOption->name, "filename") != 0)
                continue;
            // SANE takes a buffer of the option's full size, and that size includes the closing
            // zero. The buffer starts out zeroed and at most size - 1 bytes are copied, so the
            // value stays terminated; a longer path would be cut off.
            std::vector<char> value(static_cast<size_t>(pOption->size), '\0');
            const QByteArray path = m_strFile.toUtf8();
            std::strncpy(value.data(), path.constData(), value.size() - 1);
            // A failed ASSERT leaves only NameFile, not the test that is running the dialog.
            ASSERT_EQ(sane_control_option(hDevice, i, SANE_ACTION_SET_VALUE, value.data(), nullptr), SANE_STATUS_GOOD);
            return;
        }
        ADD_FAILURE() << "the pnm device has no file name";
    }

    CScannerDeviceManagerPimplSane* m_pSane = nullptr;
    QTemporaryDir m_dir;
    // Read when the device changes, so a test has to set it before it runs the dialog.
    QString m_strFile;
};

TEST_F(ScanDlgSaneRun, ATiltedPageIsPreviewedLevelFramedAndScannedAsOnePage)
{
    const double dDrop = 2.0;
    m_strFile = m_dir.filePath("page.pgm");
    // The file is written before the dialog opens the device, because the automatic preview reads
    // it without further action by the test.
    ASSERT_TRUE(ScanRunPage(dDrop).save(m_strFile, "PGM"));
    test::ScanDlgSettings settings(0x196, "pnm:0");
    ScanRunAnswers answers;
    answers.boxAnswers = {"Finish"};
    CScanDlg dlg(nullptr);
    bool bChecked = false;
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        // The driver keeps calling the step while the preview is being scanned; nothing is checked
        // until both the unrotated and the deskewed copy are there.
        if (scan.m_nHasPreview == 0 || !scan.m_pDeskewedPreview || !scan.m_pUnrotatedPreview)
            return false;
        bChecked = true;
        // Both images stay with the dialog and are only read here.
        DibImage* pUnrotated = ScanRunImageOf(*scan.m_pUnrotatedPreview);
        DibImage* pDeskewed = ScanRunImageOf(*scan.m_pDeskewedPreview);
        EXPECT_EQ(GetImageBitCount(pUnrotated), 1);
        // Falling to the right measures negative; the deskewed copy is level.
        EXPECT_NEAR(MeasureSkew(pUnrotated, false, nullptr), -std::atan(dDrop / 100) * 180 / M_PI, 0.2);
        // A drop of 2 rows in 100 columns is atan(0.02), about 1.15 degrees, so some -1.15 is
        // expected here.
        EXPECT_NEAR(scan.m_dDeskewAngle, -std::atan(dDrop / 100) * 180 / M_PI, 0.2);
        EXPECT_NEAR(MeasureSkew(pDeskewed, false, nullptr), 0.0, 0.15);
        // The suggestion must differ from the 100 dpi of the preview; otherwise the checks after
        // it could pass on a value that was never updated.
        const int nSuggested = EstimateScanResolution(pUnrotated);
        EXPECT_NE(nSuggested, 100);
        EXPECT_EQ(scan.m_nDetectedResolution, nSuggested);
        // Automatic resolution is on: the suggestion is the resolution.
        EXPECT_EQ(scan.m_nResolution, nSuggested);

        // The frame sits around the printed area of the thumbnail.
        QWidget* pFrame = GetDlgItem(scan.m_hWnd, CScanDlg::IDC_PREVIEW_FRAME);
        // The frame is found by its colour in a picture of the preview control. Uniting an empty
        // QRect with a pixel gives that pixel, so framed grows to the smallest rectangle around
        // the coloured pixels.
        const QImage grab = pFrame->grab().toImage();
        QRect framed;
        for (int y = 0; y < grab.height(); ++y) {
            for (int x = 0; x < grab.width(); ++x) {
                if (grab.pixelColor(x, y) == QColor(0, 0, 125))
                    framed |= QRect(x, y, 1, 1);
            }
        }
        // The thumbnail shows the page divided by a whole number and shifted by the offsets, so
        // page pixels are converted the same way. The 60 rows below the last staff's top cover its
        // 42 rows of lines and the 12 rows of drop.
        const int f = scan.m_preview.GetReduction();
        const QRect printed(scan.m_preview.GetXOffset() + RUN_STAFF_LEFT / f,
                            scan.m_preview.GetYOffset() + RUN_STAFF_TOPS[0] / f,
                            (RUN_STAFF_RIGHT - RUN_STAFF_LEFT) / f,
                            (RUN_STAFF_TOPS[3] + 60 - RUN_STAFF_TOPS[0]) / f);
        EXPECT_FALSE(framed.isEmpty());
        EXPECT_TRUE(framed.contains(printed)) << framed.x() << "," << framed.y() << " " << framed.width() << "x"
                                              << framed.height();
        // Close around it: not around the whole page.
        EXPECT_LT(framed.width(), printed.width() * 5 / 4);
        // A quarter more is allowed. In page pixels that is 637 rows for 510 printed ones, and 762
        // columns for 610, so a frame around the whole page of 850 by 1100 would fail both checks.
        EXPECT_LT(framed.height(), printed.height() * 5 / 4);
        PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
        return true;
    });
    // Without this check the test could pass over the expectations in the step if no preview ever
    // came.
    EXPECT_TRUE(bChecked);
    EXPECT_EQ(nResult, IDOK);
    // The count is asserted, not just expected, because the next line takes the first page.
    ASSERT_EQ(dlg.m_pages.size(), 1u);
    DibImage* pPage = ScanRunImageOf(dlg.m_pages[0]);
    ASSERT_NE(pPage, nullptr);
    // The final page stays grey and is deskewed like the preview.
    EXPECT_EQ(GetImageBitCount(pPage), 8);
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_TRUE(answers.asked.back().startsWith("Place next page into scanner."));
}

// The manager over the tests' fake back end: one scanner, ready once
// selected, scanning the pages the test scripts (null for a failed scan).
class ScanDlgFakeRun : public testing::Test {
protected:
    void SetUp() override
    {
        // The manager's first back end opens the SANE session: on the
        // tests' configuration.
        test::UseSaneTestConfiguration();
        CProgressInterface::s_bNoProgressDialog = true;
        // The id has to match the one the tests store in their settings, or the dialog would not
        // find its device.
        m_pRecord->devices = {{"fake:0", "Fake Scanner", "a scanner of the tests"}};
        // Pages are handed out front first. An empty queue gives a level page with staves, not a
        // failure; a failed scan needs an explicit nullopt in the queue.
        m_pRecord->scan = [this](CScannerDeviceManagerPimpl&) -> DibImage* {
            if (m_pages.empty())
                return ScanRunDib(ScanRunPage(0));
            std::optional<QImage> page = m_pages.front();
            m_pages.pop_front();
            return page ? ScanRunDib(*page) : nullptr;
        };
        // The back end shares the record with the fixture, so a test can still replace the scan
        // function or read nScans after this point.
        CScannerDeviceManager::Instance().ReplaceBackEnd(std::make_unique<test::FakeScannerBackEnd>(m_pRecord));
    }
    void TearDown() override { CProgressInterface::s_bNoProgressDialog = false; }

    // A page without staves: nothing to measure, no resolution question.
    static QImage BlankPage()
    {
        QImage page(400, 500, QImage::Format_Grayscale8);
        page.fill(255);
        return page;
    }

    std::shared_ptr<test::FakeScannerRecord> m_pRecord = std::make_shared<test::FakeScannerRecord>();
    std::deque<std::optional<QImage>> m_pages;
};

// Options without the automatic preview; asking for the next page or not.
constexpr DWORD SCAN_RUN_ASKING = 0x192;
// The two values differ in 0x100, which makes the dialog ask for the next page. Tests that use
// 0x196 add 4 to the asking value, which turns on the automatic preview.
constexpr DWORD SCAN_RUN_NOT_ASKING = 0x092;

TEST_F(ScanDlgFakeRun, TheNextPageBoxFinishesKeepsOnOrDropsThePages)
{
    const struct {
        const char* lpszWhat;
        std::deque<QString> answers;
        int nResult;
        size_t nPages;
    } cases[] = {
        {"finish", {"Finish"}, IDOK, 1},
        {"next page, then finish", {"Next Page", "Finish"}, IDOK, 2},
        {"cancel keeps the dialog open", {"Cancel"}, IDCANCEL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        // The settings are set up anew for each case, so an option saved by one case does not
        // reach the next.
        test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
        m_pages = {BlankPage(), BlankPage()};
        ScanRunAnswers answers;
        answers.boxAnswers = c.answers;
        CScanDlg dlg(nullptr);
        // Counts the scans posted, while asked counts the boxes answered; a new scan is posted
        // only when the two are equal. For "Next Page", "Finish" that is scan, wait for box one,
        // scan, wait for box two, and the dialog closes.
        size_t nAnswered = 0;
        const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
            // One final scan for each answer given so far.
            if (answers.asked.size() < nAnswered)
                return false;
            // Only the cancel case is meant to get here: "Cancel" drops the pages but leaves the
            // dialog open, so the step has to close it.
            if (answers.asked.size() == c.answers.size()) {
                // Still open after the last answer: the pages are gone.
                EXPECT_TRUE(scan.m_pages.empty());
                // The box is ticked on this path too, so that a cancelled run has a change which
                // must not be saved.
                scan.CheckDlgButton(CScanDlg::IDC_INVERT, 1);
                PostScanDlgCall(scan, &CScanDlg::OnCancel);
                return true;
            }
            scan.CheckDlgButton(CScanDlg::IDC_INVERT, 1);
            ++nAnswered;
            PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
            return false;
        });
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(dlg.m_pages.size(), c.nPages);
        EXPECT_EQ(answers.nCheckedBoxes, 0);
        // Only a finished batch saves the settings.
        const DWORD dwOptions = settings.m_owner.GetDword(CScanDlg::PROPERTY_SCAN_OPTIONS);
        EXPECT_EQ((dwOptions & CScanDlg::OPTION_INVERT) != 0, c.nResult == IDOK);
        // Apart from the invert bit the stored options have to be what they were, after a finished
        // batch as well as after a cancelled one.
        EXPECT_EQ(dwOptions & ~CScanDlg::OPTION_INVERT, SCAN_RUN_ASKING);
    }
}

TEST_F(ScanDlgFakeRun, WithoutAskingOnePageFinishesTheBatchOnTheReadyPath)
{
    test::ScanDlgSettings settings(SCAN_RUN_NOT_ASKING, "fake:0");
    m_pages = {BlankPage()};
    ScanRunAnswers answers;
    CScanDlg dlg(nullptr);
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        // One call is enough: with asking turned off, the dialog closes by itself after the first
        // page.
        PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
        return true;
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_pages.size(), 1u);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(m_pRecord->nScans, 1);
}

TEST_F(ScanDlgFakeRun, AFailedScanAsksAndKeepsNoEmptyPage)
{
    const struct {
        const char* lpszWhat;
        std::deque<QString> answers;
        int nResult;
        size_t nPages;
        int nScans;
    } cases[] = {
        {"retry, then a page", {"Retry", "Finish"}, IDOK, 1, 2},
        {"cancel", {"Cancel"}, IDCANCEL, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        // The record lives through both cases, so its count is cleared for each.
        m_pRecord->nScans = 0;
        test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
        // The first scan fails and the second gives a page. In the cancel case the page is never
        // fetched, which the scan count of 1 shows.
        m_pages = {std::nullopt, BlankPage()};
        ScanRunAnswers answers;
        answers.boxAnswers = c.answers;
        CScanDlg dlg(nullptr);
        const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
            // Only one scan is posted. The second one of the retry case therefore comes from
            // within the same OnFinalScan call, and in the cancel case the answer itself ends the
            // dialog, as no OnCancel is posted.
            PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
            return true;
        });
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(dlg.m_pages.size(), c.nPages);
        EXPECT_EQ(m_pRecord->nScans, c.nScans);
        ASSERT_FALSE(answers.asked.empty());
        EXPECT_EQ(answers.asked[0], "Scanner not ready.");
    }
}

TEST_F(ScanDlgFakeRun, AScannerThatIsNotReadyAsksAndCancelDiscardsThePages)
{
    test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
    m_pages = {BlankPage()};
    ScanRunAnswers answers;
    // "Next Page" answers the box after the first page, "Retry" the first complaint about the
    // scanner and "Cancel" the second one, which comes because the device is still released.
    answers.boxAnswers = {"Next Page", "Retry", "Cancel"};
    CScanDlg dlg(nullptr);
    int nStage = 0;
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        if (nStage == 0) {
            ++nStage;
            PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
            return false;
        }
        // Wait for the box after the first page before the device is taken away.
        if (answers.asked.size() < 1)
            return false;
        // One page held, then the scanner goes away.
        EXPECT_EQ(scan.m_pages.size(), 1u);
        CScannerDeviceManager::Instance().ReleaseDevice();
        PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
        return true;
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_TRUE(dlg.m_pages.empty());
    // Neither attempt without a device reaches the scan function, so the count stays at the first
    // page.
    EXPECT_EQ(m_pRecord->nScans, 1);
    ASSERT_EQ(answers.asked.size(), 3u);
    EXPECT_EQ(answers.asked[1], "Scanner not ready.");
    EXPECT_EQ(answers.asked[2], "Scanner not ready.");
    EXPECT_EQ(settings.m_owner.GetDword(CScanDlg::PROPERTY_SCAN_OPTIONS), SCAN_RUN_ASKING);
}

TEST_F(ScanDlgFakeRun, ResetScansAgainAtTheSuggestionAndDropsTheOldPage)
{
    // Staves 10 pixels apart at 100 dpi ask for 230 dpi; the fake scanner
    // keeps giving them, so after two resets the third page is kept unasked.
    test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
    m_pages = {ScanRunPage(1.0), ScanRunPage(1.0), ScanRunPage(1.0)};
    ScanRunAnswers answers;
    // Two answers for three scans: a third question would be answered "Ignore" by default and show
    // up as a count of 3 below.
    answers.checkedAnswers = {"Reset", "Reset"};
    answers.boxAnswers = {"Finish"};
    CScanDlg dlg(nullptr);
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
        return true;
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(answers.nCheckedBoxes, 2);
    EXPECT_EQ(m_pRecord->nScans, 3);
    // The pages of the first two scans were thrown away by the resets; only the third one is kept.
    EXPECT_EQ(dlg.m_pages.size(), 1u);
    EXPECT_EQ(dlg.m_nResolution, 230);
    EXPECT_EQ(dlg.m_nResolutionPrompts, 0);
}

TEST_F(ScanDlgFakeRun, IgnoreKeepsThePageAndTheResolution)
{
    test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
    m_pages = {ScanRunPage(0.0)};
    ScanRunAnswers answers;
    answers.checkedAnswers = {"Ignore"};
    answers.boxAnswers = {"Finish"};
    CScanDlg dlg(nullptr);
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
        return true;
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(answers.nCheckedBoxes, 1);
    EXPECT_EQ(dlg.m_pages.size(), 1u);
    // The suggestion for these staves is refused, so the dialog stays at the 300 dpi it started
    // with, and that value is saved when the batch finishes.
    EXPECT_EQ(dlg.m_nResolution, 300);
    EXPECT_EQ(settings.m_owner.GetInt(CScanDlg::PROPERTY_SCAN_RESOLUTION), 300);
}

TEST_F(ScanDlgFakeRun, DeferredCallsRunOnlyWhileTheDialogExists)
{
    test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
    int nCalls = 0;
    {
        CScanDlg dlg(nullptr);
        // No modal loop runs in this test; sendPostedEvents runs what is waiting in the queue.
        dlg.PostGuardedCall([&nCalls](CScanDlg&) { ++nCalls; });
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(nCalls, 1);
        // This call is still waiting when the dialog is destroyed at the end of the block. The
        // counter lives outside the block, so a call that ran after all would be counted.
        dlg.PostGuardedCall([&nCalls](CScanDlg&) { ++nCalls; });
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(nCalls, 1);
}

TEST_F(ScanDlgFakeRun, APreviewThatFitsItsResolutionHandsTheBarBackToTheUser)
{
    // Automatic resolution and preview on; a blank page measures nothing,
    // so its resolution fits and automatic resolution goes off.
    test::ScanDlgSettings settings(0x196, "fake:0");
    // 400 differs from the default of 300, so a resolution that was reset instead of kept would be
    // noticed.
    settings.m_owner.SetInt(CScanDlg::PROPERTY_SCAN_RESOLUTION, 400);
    m_pages = {BlankPage()};
    ScanRunAnswers answers;
    CScanDlg dlg(nullptr);
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        if (scan.m_nHasPreview == 0)
            return false;
        EXPECT_EQ(scan.m_nAutoResolution, 0);
        EXPECT_FALSE(scan.IsDlgButtonChecked(CScanDlg::IDC_AUTO_RESOLUTION));
        EXPECT_FALSE(scan.GetDlgItem(CScanDlg::IDC_AUTO_RESOLUTION)->IsWindowEnabled());
        EXPECT_TRUE(scan.GetDlgItem(CScanDlg::IDC_RESOLUTION_BAR)->IsWindowEnabled());
        EXPECT_EQ(scan.m_nResolution, 400);
        PostScanDlgCall(scan, &CScanDlg::OnCancel);
        return true;
    });
    EXPECT_EQ(nResult, IDCANCEL);
}

TEST_F(ScanDlgFakeRun, ThePreviewScansTheWholeBedAndTheFinalScanTheFrame)
{
    test::ScanDlgSettings settings(0x196, "fake:0");
    m_pages = {ScanRunPage(0.0), ScanRunPage(0.0)};
    ScanRunAnswers answers;
    answers.checkedAnswers = {"Ignore"};
    answers.boxAnswers = {"Finish"};
    CScanDlg dlg(nullptr);
    CRect crop;
    int nResolution = 0;
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        if (scan.m_nHasPreview == 0)
            return false;
        // The manager holds the parameters sent last. They must be looked at now, since the final
        // scan replaces them.
        const TScanParameters& preview = CScannerDeviceManager::Instance().GetScanParameters();
        EXPECT_EQ(preview.fXResolution, 100.0f);
        EXPECT_EQ(preview.fYResolution, 100.0f);
        EXPECT_EQ(preview.dLeft, 0.0);
        EXPECT_EQ(preview.dRight, CScanDlg::WHOLE_BED);
        EXPECT_EQ(preview.dBottom, CScanDlg::WHOLE_BED);
        // The frame is copied because it is needed after the dialog has closed, to work out the
        // area that should have been sent.
        crop = *scan.m_pCropRect;
        EXPECT_FALSE(crop.IsRectEmpty());
        nResolution = scan.m_nResolution;
        PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
        return true;
    });
    EXPECT_EQ(nResult, IDOK);
    const TScanParameters& page = CScannerDeviceManager::Instance().GetScanParameters();
    double left = 0, top = 0, right = 0, bottom = 0;
    // The expected area comes from the same function, the saved frame and the 100 dpi of the
    // preview, so the doubles can be compared exactly.
    ASSERT_TRUE(CScanDlg::ComputeScanArea(crop, dlg.m_preview.GetPreviewWidth(), dlg.m_preview.GetPreviewHeight(),
                                          dlg.m_preview.GetReduction(), 100.0, &left, &top, &right, &bottom));
    EXPECT_EQ(page.dLeft, left);
    EXPECT_EQ(page.dTop, top);
    EXPECT_EQ(page.dRight, right);
    EXPECT_EQ(page.dBottom, bottom);
    // The page is 850 / 100 = 8.5 inches wide; a right edge below that shows that the frame was
    // sent and not the whole page.
    EXPECT_LT(page.dRight, RUN_PAGE_WIDTH / 100.0);
    EXPECT_EQ(page.fXResolution, static_cast<float>(nResolution));
    EXPECT_EQ(page.nColourMode, 1);
    EXPECT_EQ(page.nBitDepth, 8);
    EXPECT_EQ(page.fBrightness, -25.0f);
    EXPECT_EQ(page.fContrast, 0.0f);
    EXPECT_EQ(page.fReserved6, -100.0f);
    EXPECT_EQ(page.fReserved7, 100.0f);
}

TEST_F(ScanDlgFakeRun, TheFrameKeepsItsInchesWhenTheScannerIsNotReady)
{
    // The not-ready path sends the final parameters twice; the second time
    // the scanner already holds the final resolution, not the preview's.
    test::ScanDlgSettings settings(0x196, "fake:0");
    m_pages = {ScanRunPage(0.0)};
    ScanRunAnswers answers;
    answers.boxAnswers = {"Cancel"};
    CScanDlg dlg(nullptr);
    double left = 0, top = 0, right = 0, bottom = 0;
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        if (scan.m_nHasPreview == 0)
            return false;
        // The expected inches are taken while the scanner still holds the preview's parameters,
        // before the final resolution is sent.
        EXPECT_TRUE(scan.ComputeScanArea(&left, &top, &right, &bottom));
        // The field and the bar are set together so that they agree on 400 when the final scan
        // starts. Frame pixels converted at 400 instead of 100 dpi would give a quarter of the
        // right inches.
        scan.m_nResolution = 400;
        scan.m_resolutionBar.SetScrollPos(400);
        CScannerDeviceManager::Instance().ReleaseDevice();
        PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
        return true;
    });
    EXPECT_EQ(nResult, IDCANCEL);
    ASSERT_EQ(answers.asked.size(), 1u);
    const TScanParameters& page = CScannerDeviceManager::Instance().GetScanParameters();
    // The final parameters are sent even though the scan is cancelled at the question and no page
    // is fetched.
    EXPECT_EQ(page.fXResolution, 400.0f);
    EXPECT_EQ(page.dLeft, left);
    EXPECT_EQ(page.dTop, top);
    EXPECT_EQ(page.dRight, right);
    EXPECT_EQ(page.dBottom, bottom);
}

TEST_F(ScanDlgFakeRun, ResetToDefaultAndTheDeviceLabel)
{
    // Deskew is off, and resolution and brightness are away from their defaults, so the reset has
    // something to change in each of them.
    test::ScanDlgSettings settings(SCAN_RUN_ASKING & ~CScanDlg::OPTION_DESKEW, "fake:0");
    settings.m_owner.SetInt(CScanDlg::PROPERTY_SCAN_RESOLUTION, 400);
    settings.m_owner.SetInt(CScanDlg::PROPERTY_SCAN_BRIGHTNESS, 30);
    settings.m_owner.SetString(CScannerDeviceManager::PROPERTY_SCANNER_NAME, "Remembered Name");
    // The device label takes its names from the manager's list.
    m_pRecord->devices.push_back({"fake:0", "Fake Scanner Listed Again", ""});
    test::RefreshScannerListNow();
    ASSERT_EQ(CScannerDeviceManager::Instance().GetDevices().size(), 2u);
    ScanRunAnswers answers;
    CScanDlg dlg(nullptr);
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        auto* pLabel = scan.m_hWnd->findChild<QLabel*>("labelDevice");
        EXPECT_EQ(pLabel->text(), "Remembered Name");
        // An id that is not in the manager's list empties the label instead of leaving the old
        // name.
        scan.OnDeviceChanged("elsewhere:3");
        EXPECT_EQ(pLabel->text(), "");
        // The last entry of the id names it, elided to the label's width.
        scan.OnDeviceChanged("fake:0");
        const QString strShown = pLabel->text();
        // 0x2026 is the ellipsis character that ends a shortened text. Whether the whole name fits
        // depends on the font, so both outcomes are accepted here; the narrowed label below forces
        // the short form.
        EXPECT_TRUE(strShown == "Fake Scanner Listed Again" || strShown.endsWith(QChar(0x2026)))
            << strShown.toStdString();
        pLabel->setFixedWidth(pLabel->fontMetrics().horizontalAdvance("Fake Sc"));
        scan.OnDeviceChanged("fake:0");
        EXPECT_TRUE(pLabel->text().endsWith(QChar(0x2026))) << pLabel->text().toStdString();
        EXPECT_TRUE(pLabel->text().startsWith("Fa")) << pLabel->text().toStdString();

        EXPECT_EQ(scan.m_nResolution, 400);
        EXPECT_EQ(scan.m_nDeskew, 0);
        scan.OnResetToDefault();
        EXPECT_EQ(scan.m_nResolution, 300);
        EXPECT_EQ(static_cast<int>(scan.m_nResolutionInUse), 300);
        EXPECT_EQ(scan.m_resolutionBar.GetScrollPos(), 300);
        EXPECT_EQ(scan.m_nBrightness, -25);
        EXPECT_EQ(scan.m_nDeskew, 1);
        EXPECT_TRUE(scan.IsDlgButtonChecked(CScanDlg::IDC_DESKEW));
        EXPECT_TRUE(scan.IsDlgButtonChecked(CScanDlg::IDC_AUTO_CROP));
        EXPECT_EQ(scan.m_nAskNextPage, 1);
        PostScanDlgCall(scan, &CScanDlg::OnCancel);
        return true;
    });
    EXPECT_EQ(nResult, IDCANCEL);
    // Cancelled: nothing saved.
    EXPECT_EQ(settings.m_owner.GetInt(CScanDlg::PROPERTY_SCAN_RESOLUTION), 400);
    EXPECT_EQ(settings.m_owner.GetInt(CScanDlg::PROPERTY_SCAN_BRIGHTNESS), 30);
}

TEST_F(ScanDlgFakeRun, APreviewAskedForWhileAPageIsScannedStartsNoSecondTransfer)
{
    // With the progress dialog up, its event loop runs what is posted
    // during the transfer.
    CProgressInterface::s_bNoProgressDialog = false;
    test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
    CScanDlg dlg(nullptr);
    // Atomic because the scan function may run on another thread than the dialog.
    std::atomic<bool> bPosted = false;
    m_pRecord->scan = [&dlg, &bPosted](CScannerDeviceManagerPimpl&) -> DibImage* {
        // exchange returns the old value, so only the first scan posts a preview. A second
        // transfer would go straight through and be seen in nScans.
        if (!bPosted.exchange(true)) {
            PostTask([&dlg] { dlg.OnPreview(); });
            // The pause keeps the transfer going long enough for the event loop to run the posted
            // OnPreview in the middle of it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return ScanRunDib(BlankPage());
    };
    ScanRunAnswers answers;
    bool bStarted = false;
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        // The first call starts the preview; the later ones only wait until it has arrived.
        if (!bStarted) {
            bStarted = true;
            PostScanDlgCall(scan, &CScanDlg::OnPreview);
            return false;
        }
        if (scan.m_nHasPreview == 0)
            return false;
        PostScanDlgCall(scan, &CScanDlg::OnCancel);
        return true;
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(m_pRecord->nScans, 1);
}

// Runs the step on the shown dialog with a preview of a blank page in the
// preview window, then cancels.
void WithShownPreview(CScanDlg& dlg, const std::function<void(CScanDlg&)>& step)
{
    ScanRunAnswers answers;
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        // A toolkit image has to be released by FreeImage, not by delete. It lives until this
        // lambda returns, so it is still there while the step runs.
        std::unique_ptr<DibImage, void (*)(DibImage*)> pPage(NewBilevelImage(776, 600), FreeImage);
        scan.m_preview.ShowImage(pPage.get(), true);
        // No scan took place, so the flag that tells the dialog it has a preview is set by hand.
        scan.m_nHasPreview = 1;
        step(scan);
        PostScanDlgCall(scan, &CScanDlg::OnCancel);
        return true;
    });
    EXPECT_EQ(nResult, IDCANCEL);
}

TEST_F(ScanDlgFakeRun, TheCropFrameEdgesWithinTheGripMarginAreHit)
{
    test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
    CScanDlg dlg(nullptr);
    WithShownPreview(dlg, [](CScanDlg& scan) {
        // The flags add up from left 1, top 2, right 4 and bottom 8. A frame 40 wide and 60 high
        // has a margin of 8: x 17 is 7 from the left edge at 10 and hits, x 18 is 8 inside and
        // misses, yet y 2 is 8 outside the top edge and still hits. The point (57, 69) is near the
        // right and bottom edges, 4 + 8 = 12. An empty frame has no edges to hit.
        const struct {
            CRect crop;
            POINT point;
            BYTE flags;
            CCursor* pCursor;
        } cases[] = {
            {CRect(10, 10, 50, 70), {10, 10}, 3, scan.m_pNorthWestSouthEastCursor},
            {CRect(10, 10, 50, 70), {17, 40}, 1, scan.m_pWestEastCursor},
            {CRect(10, 10, 50, 70), {18, 40}, 0, scan.m_pCrossCursor},
            {CRect(10, 10, 50, 70), {57, 69}, 12, scan.m_pNorthWestSouthEastCursor},
            {CRect(10, 10, 50, 70), {49, 2}, 6, scan.m_pNorthEastSouthWestCursor},
            {CRect(10, 10, 50, 70), {30, 77}, 8, scan.m_pNorthSouthCursor},
            // 20 wide: a margin of 5.
            {CRect(10, 10, 30, 70), {14, 40}, 1, scan.m_pWestEastCursor},
            {CRect(10, 10, 30, 70), {15, 40}, 0, scan.m_pCrossCursor},
            {CRect(0, 0, 0, 0), {0, 0}, 0, scan.m_pCrossCursor},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
            *scan.m_pCropRect = c.crop;
            EXPECT_EQ(scan.HitTestCrop(c.point), c.flags);
            EXPECT_EQ(scan.CursorForHit(scan.HitTestCrop(c.point)), c.pCursor);
        }
        EXPECT_EQ(CScanDlg::GripMarginOf(CRect(0, 0, 20, 90)), 5);
        EXPECT_EQ(CScanDlg::GripMarginOf(CRect(0, 0, 40, 60)), 8);
    });
}

TEST_F(ScanDlgFakeRun, AFrameIsDrawnUnnormalisedWhileDraggedAndNormalisedOnRelease)
{
    test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
    CScanDlg dlg(nullptr);
    WithShownPreview(dlg, [](CScanDlg& scan) {
        const CRect& preview = *scan.m_pPreviewRect;
        ASSERT_FALSE(preview.IsRectEmpty());
        // x0 and y0 are where the thumbnail starts in the dialog. Frame coordinates count from
        // there, while the mouse handlers get dialog coordinates.
        const int x0 = preview.left + scan.m_preview.GetXOffset();
        const int y0 = preview.top + scan.m_preview.GetYOffset();
        *scan.m_pCropRect = CRect(0, 0, 0, 0);
        // A press outside the preview starts nothing.
        scan.OnLButtonDown(MK_LBUTTON, CPoint(preview.right + 20, y0 + 50));
        EXPECT_EQ(scan.m_nDragging, 0);
        scan.OnLButtonDown(MK_LBUTTON, CPoint(x0 + 100, y0 + 120));
        EXPECT_EQ(scan.m_nDragging, 1);
        scan.OnMouseMove(MK_LBUTTON, CPoint(x0 + 40, y0 + 50));
        // The point pressed stays left and top, so dragging up and to the left gives a rectangle
        // with left 100 beyond right 40.
        EXPECT_EQ(*scan.m_pCropRect, CRect(100, 120, 40, 50));
        EXPECT_EQ(scan.m_preview.m_rcFrame, CRect(100, 120, 40, 50));
        // A release outside the preview still ends the drag, at its edge.
        scan.OnLButtonUp(0, CPoint(preview.left - 30, y0 + 50));
        EXPECT_EQ(scan.m_nDragging, 0);
        // The release is moved to the preview's left edge, which is minus the x offset in frame
        // coordinates. The corners are then put in order, so 50 becomes the top and 120 the
        // bottom.
        EXPECT_EQ(*scan.m_pCropRect, CRect(-scan.m_preview.GetXOffset(), 50, 100, 120));

        // The right edge is grabbed and moved.
        *scan.m_pCropRect = CRect(20, 30, 120, 200);
        // x 122 is two pixels beyond the right edge at 120, within the grip margin.
        scan.OnLButtonDown(MK_LBUTTON, CPoint(x0 + 122, y0 + 100));
        EXPECT_EQ(scan.m_grabbedEdges, CScanDlg::EDGE_RIGHT);
        scan.OnMouseMove(MK_LBUTTON, CPoint(x0 + 150, y0 + 10));
        EXPECT_EQ(scan.m_pCurrentCursor, scan.m_pWestEastCursor);
        scan.OnLButtonUp(0, CPoint(x0 + 150, y0 + 10));
        // The edge goes to the mouse position, 150, without keeping the two pixels between them at
        // the press. The move up to y 10 changes nothing, because only the right edge was grabbed.
        EXPECT_EQ(*scan.m_pCropRect, CRect(20, 30, 150, 200));
    });
}

TEST_F(ScanDlgFakeRun, ScrollingStepsTheResolutionAndStopsAtItsBounds)
{
    test::ScanDlgSettings settings(SCAN_RUN_ASKING, "fake:0");
    CScanDlg dlg(nullptr);
    WithShownPreview(dlg, [](CScanDlg& scan) {
        // Paging goes to the next multiple of 25 in its direction: 310 goes to 300 or 325, and 300
        // to 275 or 325. Tracking the thumb takes the position as it is, 444. The range ends at
        // 150 and 600.
        const struct {
            int nFrom;
            UINT nCode;
            UINT nPos;
            int nTo;
        } cases[] = {{310, SB_PAGEUP, 0, 300}, {310, SB_PAGEDOWN, 0, 325}, {300, SB_PAGEUP, 0, 275},
                     {300, SB_PAGEDOWN, 0, 325}, {150, SB_LINEUP, 0, 150}, {600, SB_LINEDOWN, 0, 600},
                     {590, SB_PAGEDOWN, 0, 600}, {300, SB_THUMBTRACK, 444, 444}, {300, SB_ENDSCROLL, 0, 300}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.nFrom << " code " << c.nCode);
            // Only the value in use is set, not the bar. In the last case the bar still stands at
            // 444 from the case before, so the end of scrolling must set it to 300 as well.
            scan.m_nResolutionInUse = static_cast<UINT>(c.nFrom);
            scan.OnHScroll(c.nCode, c.nPos, &scan.m_resolutionBar);
            EXPECT_EQ(static_cast<int>(scan.m_nResolutionInUse), c.nTo);
            EXPECT_EQ(scan.m_resolutionBar.GetScrollPos(), c.nTo);
            CString text;
            scan.m_resolutionLabel.GetWindowText(text);
            EXPECT_EQ(text, CString(QString("%1 dpi").arg(c.nTo)));
        }
    });
}

} // namespace
} // namespace tv
