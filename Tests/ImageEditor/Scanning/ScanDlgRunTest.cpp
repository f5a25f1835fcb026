#include "ImageEditor/Scanning/ScanDlg.h"

#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplSane.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/Controls/ProgressDlg.h"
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
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sane/saneopts.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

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
    QImage page(RUN_PAGE_WIDTH, RUN_PAGE_HEIGHT, QImage::Format_Grayscale8);
    page.fill(255);
    for (const int nTop : RUN_STAFF_TOPS) {
        for (int x = RUN_STAFF_LEFT; x < RUN_STAFF_RIGHT; ++x) {
            const int nOffset = static_cast<int>(std::lround((x - RUN_STAFF_LEFT) * dDrop / 100));
            for (int k = 0; k < 5; ++k) {
                for (int t = 0; t < 2; ++t)
                    page.scanLine(nTop + k * RUN_STAFF_SPACING + nOffset + t)[x] = 0;
            }
            if ((x - RUN_STAFF_LEFT) % 150 < 3) {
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
    if (CreateImage(pImage, page.height(), page.width(), 1) != 0)
        return pImage;
    for (int y = 0; y < page.height(); ++y)
        std::memcpy(GetImageRow(pImage, y), page.constScanLine(y), static_cast<size_t>(page.width()));
    SetXResolution(pImage, 100);
    SetYResolution(pImage, 100);
    return pImage;
}

// The toolkit image of a page; the page keeps it.
DibImage* ScanRunImageOf(CImage& image)
{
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
    ScanRunAnswers()
    {
        SetMessageBoxHook([this](QMessageBox& box) {
            asked.push_back(box.text());
            const QString answer = boxAnswers.empty() ? QString("Cancel") : boxAnswers.front();
            if (!boxAnswers.empty())
                boxAnswers.pop_front();
            for (QAbstractButton* pButton : box.buttons()) {
                if (pButton->text().remove('&') == answer) {
                    pButton->click();
                    return static_cast<int>(box.standardButton(pButton));
                }
            }
            ADD_FAILURE() << "no button " << answer.toStdString() << " in " << box.text().toStdString();
            return static_cast<int>(QMessageBox::Cancel);
        });
    }
    ~ScanRunAnswers() { SetMessageBoxHook({}); }
    ScanRunAnswers(const ScanRunAnswers&) = delete;
    ScanRunAnswers& operator=(const ScanRunAnswers&) = delete;

    // Clicks the scripted button of a checked message box; true when it did.
    bool AnswerCheckedBox(TVQtDialog* pDialog)
    {
        if (dynamic_cast<CCheckedMessageBox*>(pDialog->GetOwner()) == nullptr)
            return false;
        const QString answer = checkedAnswers.empty() ? QString("Ignore") : checkedAnswers.front();
        if (!checkedAnswers.empty())
            checkedAnswers.pop_front();
        ++nCheckedBoxes;
        for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
            if (pButton->isVisible() && pButton->text().remove('&') == answer) {
                pButton->click();
                return true;
            }
        }
        ADD_FAILURE() << "no button " << answer.toStdString();
        pDialog->GetOwner()->EndDialog(IDCANCEL);
        return true;
    }

    std::deque<QString> boxAnswers;
    std::deque<QString> checkedAnswers;
    std::vector<QString> asked;
    int nCheckedBoxes = 0;
};

// Runs the scan dialog under a driver: checked boxes are answered, and the
// step gets the scan dialog while it is the active one until it answers
// true. The dialog's result.
int RunScanDlg(CScanDlg& dlg, ScanRunAnswers& answers, const std::function<bool(CScanDlg&)>& step)
{
    bool bDone = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        if (answers.AnswerCheckedBox(pDialog))
            return false;
        if (auto* pSource = dynamic_cast<CScanSelectSourceDlg*>(pDialog->GetOwner())) {
            pSource->EndDialog(IDCANCEL);
            return false;
        }
        if (!bDone && pDialog->GetOwner() == &dlg)
            bDone = step(dlg);
        return false;
    });
    ModalFailSafe failSafe(20000);
    const int nResult = dlg.DoModal();
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

// Posts a handler of the dialog, as a click would run it.
void PostScanDlgCall(CScanDlg& dlg, void (CScanDlg::*pfn)())
{
    PostTask([&dlg, pfn] { (dlg.*pfn)(); });
}

// The scanner device manager over the SANE test configuration, its pnm
// device reading the file; the fake back end again afterwards.
class ScanDlgSaneRun : public testing::Test {
protected:
    void SetUp() override
    {
        test::UseSaneTestConfiguration();
        CProgressInterface::s_bNoProgressDialog = true;
        // SANE runs one session a process: the manager's own back end ends
        // before the test's begins.
        CScannerDeviceManager::Instance().ReplaceBackEnd(
            std::make_unique<test::FakeScannerBackEnd>(std::make_shared<test::FakeScannerRecord>()));
        auto pBackEnd = std::make_unique<CScannerDeviceManagerPimplSane>();
        m_pSane = pBackEnd.get();
        CScannerDeviceManager::Instance().ReplaceBackEnd(std::move(pBackEnd));
        // The file is named once the device is open: before the first scan.
        QObject::connect(m_pSane->GetSignals(), &CScannerSignals::deviceChanged, m_pSane->GetSignals(),
                         [this](const CString&) { NameFile(); });
    }
    void TearDown() override
    {
        CProgressInterface::s_bNoProgressDialog = false;
        CScannerDeviceManager::Instance().ReplaceBackEnd(
            std::make_unique<test::FakeScannerBackEnd>(std::make_shared<test::FakeScannerRecord>()));
    }

    void NameFile()
    {
        SANE_Handle hDevice = m_pSane->GetHandle();
        SANE_Int nCount = 0;
        sane_control_option(hDevice, 0, SANE_ACTION_GET_VALUE, &nCount, nullptr);
        for (SANE_Int i = 1; i < nCount; ++i) {
            const SANE_Option_Descriptor* pOption = sane_get_option_descriptor(hDevice, i);
            if (pOption->name == nullptr || std::strcmp(pOption->name, "filename") != 0)
                continue;
            std::vector<char> value(static_cast<size_t>(pOption->size), '\0');
            const QByteArray path = m_strFile.toUtf8();
            std::strncpy(value.data(), path.constData(), value.size() - 1);
            ASSERT_EQ(sane_control_option(hDevice, i, SANE_ACTION_SET_VALUE, value.data(), nullptr), SANE_STATUS_GOOD);
            return;
        }
        ADD_FAILURE() << "the pnm device has no file name";
    }

    CScannerDeviceManagerPimplSane* m_pSane = nullptr;
    QTemporaryDir m_dir;
    QString m_strFile;
};

TEST_F(ScanDlgSaneRun, ATiltedPageIsPreviewedLevelFramedAndScannedAsOnePage)
{
    const double dDrop = 2.0;
    m_strFile = m_dir.filePath("page.pgm");
    ASSERT_TRUE(ScanRunPage(dDrop).save(m_strFile, "PGM"));
    test::ScanDlgSettings settings(0x196, "pnm:0");
    ScanRunAnswers answers;
    answers.boxAnswers = {"Finish"};
    CScanDlg dlg(nullptr);
    bool bChecked = false;
    const int nResult = RunScanDlg(dlg, answers, [&](CScanDlg& scan) {
        if (scan.m_nHasPreview == 0 || !scan.m_pDeskewedPreview || !scan.m_pUnrotatedPreview)
            return false;
        bChecked = true;
        DibImage* pUnrotated = ScanRunImageOf(*scan.m_pUnrotatedPreview);
        DibImage* pDeskewed = ScanRunImageOf(*scan.m_pDeskewedPreview);
        EXPECT_EQ(GetImageBitCount(pUnrotated), 1);
        // Falling to the right measures negative; the deskewed copy is level.
        EXPECT_NEAR(MeasureSkew(pUnrotated, false, nullptr), -std::atan(dDrop / 100) * 180 / M_PI, 0.2);
        EXPECT_NEAR(scan.m_dDeskewAngle, -std::atan(dDrop / 100) * 180 / M_PI, 0.2);
        EXPECT_NEAR(MeasureSkew(pDeskewed, false, nullptr), 0.0, 0.15);
        const int nSuggested = EstimateScanResolution(pUnrotated);
        EXPECT_NE(nSuggested, 100);
        EXPECT_EQ(scan.m_nDetectedResolution, nSuggested);
        // Automatic resolution is on: the suggestion is the resolution.
        EXPECT_EQ(scan.m_nResolution, nSuggested);

        // The frame sits around the printed area of the thumbnail.
        QWidget* pFrame = GetDlgItem(scan.m_hWnd, CScanDlg::IDC_PREVIEW_FRAME);
        const QImage grab = pFrame->grab().toImage();
        QRect framed;
        for (int y = 0; y < grab.height(); ++y) {
            for (int x = 0; x < grab.width(); ++x) {
                if (grab.pixelColor(x, y) == QColor(0, 0, 125))
                    framed |= QRect(x, y, 1, 1);
            }
        }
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
        EXPECT_LT(framed.height(), printed.height() * 5 / 4);
        PostScanDlgCall(scan, &CScanDlg::OnFinalScan);
        return true;
    });
    EXPECT_TRUE(bChecked);
    EXPECT_EQ(nResult, IDOK);
    ASSERT_EQ(dlg.m_pages.size(), 1u);
    DibImage* pPage = ScanRunImageOf(dlg.m_pages[0]);
    ASSERT_NE(pPage, nullptr);
    // The final page stays grey and is deskewed like the preview.
    EXPECT_EQ(GetImageBitCount(pPage), 8);
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_TRUE(answers.asked.back().startsWith("Place next page into scanner."));
}

} // namespace
} // namespace tv
