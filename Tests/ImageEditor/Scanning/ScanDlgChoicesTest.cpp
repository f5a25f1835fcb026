/*
 * Checks the progress-dot helper, the scanner source dialog and the dialog shown after a scan. The
 * source dialog tests put a fake back end and a settable clock into the shared
 * CScannerDeviceManager, fill its device list, then run the dialog modally. Choices are read back
 * through LoadSavedDevice, and enumerations are counted in the record that fixture and back end
 * share. As the manager is a single instance, what a test sets in it outlasts the test unless it
 * is replaced or undone.
 */
#include "ImageEditor/Scanning/ScanDlg.h"

#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "Mac/MacMFC/QtDialog.h"

#include "../../Mac/MacMFC/ModalDriver.h"
#include "FakeScannerBackEnd.h"
#include "SaneTestConfiguration.h"
#include "ScanDlgTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThread>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace tv {
namespace {

TEST(CycleProgressDots, TrailingDotsRunFromOneToFiveAndOverAgain)
{
    // Dots anywhere in the text count, not just those at the end: "v1.2 ready." holds two, so both
    // are removed and three are appended. With a limit of 6, five dots go back to one, and text
    // without dots stays as it is.
    const struct {
        const char* lpszText;
        const char* lpszCycled;
    } cases[] = {
        {"Refreshing device list.", "Refreshing device list.."},
        {"Refreshing device list.....", "Refreshing device list."},
        {"Waiting...", "Waiting...."},
        {"Device list refreshed", "Device list refreshed"},
        {"v1.2 ready.", "v12 ready..."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CycleProgressDots(c.lpszText, 6), CString(c.lpszCycled)) << c.lpszText;
    // Each result is fed back in, as in a running animation. Starting from one dot, the first call
    // gives 2 and the fifth wraps from 5 to 1.
    CString text = "Scanning.";
    std::vector<int> trailing;
    for (int i = 0; i < 7; ++i) {
        text = CycleProgressDots(text, 6);
        trailing.push_back(text.GetLength() - CString("Scanning").GetLength());
    }
    EXPECT_EQ(trailing, std::vector<int>({2, 3, 4, 5, 1, 2, 3}));
}

// The manager over the fake back end with three scanners, its refresh age
// read from a clock the test sets.
class ScanSourceDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The manager's first back end opens the SANE session: on the
        // tests' configuration.
        test::UseSaneTestConfiguration();
        // The last two entries share an id on purpose, so that a test can see which of them the
        // dialog picks.
        m_pRecord->devices = {{"a:0", "Scanner A", "first"}, {"x:1", "Scanner X", "second"},
                              {"x:1", "Scanner X again", "third"}};
        CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
        manager.ReplaceBackEnd(std::make_unique<test::FakeScannerBackEnd>(m_pRecord));
        // The lambda reads the fixture's own member, so it must not stay in the manager once the
        // fixture is gone; TearDown replaces it.
        manager.SetClock([this] { return m_nNow; });
    }
    void TearDown() override
    {
        CScannerDeviceManager::Instance().SetClock(
            [] { return static_cast<int64_t>(std::chrono::steady_clock::now().time_since_epoch().count()); });
    }

    static QListWidget* ListOf(TVQtDialog* pDialog) { return pDialog->findChild<QListWidget*>("listWidget"); }

    std::shared_ptr<test::FakeScannerRecord> m_pRecord = std::make_shared<test::FakeScannerRecord>();
    // In nanoseconds: the clock starts at 1000 seconds and moves only when a test adds to it.
    int64_t m_nNow = 1'000'000'000'000;
};

TEST_F(ScanSourceDlgTest, OkWithoutASelectionRemembersTheFirstScanner)
{
    // Fills the manager's list before the dialog opens, so the callback finds the three scanners
    // already there.
    test::RefreshScannerListNow();
    test::ScanDlgSettings settings;
    CScanSelectSourceDlg dlg(nullptr);
    const int nResult = RunModalDialog(dlg, "CScanSelectSourceDlg", [](TVQtDialog* pDialog) {
        QListWidget* pList = ListOf(pDialog);
        ASSERT_NE(pList, nullptr);
        ASSERT_EQ(pList->count(), 3);
        // An item carries the device id as user data and the description as its tooltip.
        EXPECT_EQ(pList->item(1)->data(Qt::UserRole).toString(), "x:1");
        EXPECT_EQ(pList->item(1)->data(Qt::ToolTipRole).toString(), "second");
        // Nothing is selected at this point, so the scanner saved by OK can only come from the
        // fallback to the first entry.
        EXPECT_TRUE(pList->selectedItems().isEmpty());
        pDialog->GetOwner()->OnOK();
    });
    EXPECT_EQ(nResult, IDOK);
    const TScannerDeviceInfo saved = CScannerDeviceManager::LoadSavedDevice();
    EXPECT_EQ(saved.id, CString("a:0"));
    EXPECT_EQ(saved.name, CString("Scanner A"));
    EXPECT_EQ(saved.description, CString("first"));
}

TEST_F(ScanSourceDlgTest, TheConnectedScannerListedTwiceSelectsTheLaterItem)
{
    test::RefreshScannerListNow();
    test::ScanDlgSettings settings;
    // The dialog preselects by the connected id. Rows 1 and 2 both carry "x:1", and the later one
    // ends up current.
    ASSERT_TRUE(CScannerDeviceManager::Instance().SelectDevice("x:1"));
    CScanSelectSourceDlg dlg(nullptr);
    const int nResult = RunModalDialog(dlg, "CScanSelectSourceDlg", [](TVQtDialog* pDialog) {
        QListWidget* pList = ListOf(pDialog);
        ASSERT_NE(pList, nullptr);
        EXPECT_EQ(pList->currentRow(), 2);
        pDialog->GetOwner()->OnOK();
    });
    EXPECT_EQ(nResult, IDOK);
    // The id is the same for both entries, so only the name tells which one was saved.
    EXPECT_EQ(CScannerDeviceManager::LoadSavedDevice().name, CString("Scanner X again"));
    // The selection lives in the back end, which the manager still holds after this test.
    CScannerDeviceManager::Instance().ReleaseDevice();
}

TEST_F(ScanSourceDlgTest, AFreshListIsShownUnrefreshedAndRefreshStillRefreshes)
{
    test::RefreshScannerListNow();
    // The refresh above has already enumerated, so the later counts are compared with this value
    // and not with zero.
    const int nAfterFirst = m_pRecord->nEnumerations;
    m_nNow += 10'000'000'000;   // ten seconds later
    test::ScanDlgSettings settings;
    CScanSelectSourceDlg dlg(nullptr);
    int nEnumerationsAtOpen = -1;
    const int nResult = RunModalDialog(dlg, "CScanSelectSourceDlg", [&](TVQtDialog* pDialog) {
        nEnumerationsAtOpen = m_pRecord->nEnumerations;
        auto* pRefresh = pDialog->findChild<QPushButton*>("btnRefresh");
        ASSERT_NE(pRefresh, nullptr);
        EXPECT_TRUE(pRefresh->isEnabled());
        pRefresh->click();
        EXPECT_FALSE(pRefresh->isEnabled());
        auto* pStatus = pDialog->findChild<QLabel*>("status");
        ASSERT_NE(pStatus, nullptr);
        EXPECT_EQ(pStatus->text(), "Refreshing device list.");
        // The refresh finishes after click() has returned, so events are pumped here until the
        // button is enabled again. The 400 rounds sleep about two seconds in total, so a refresh
        // that never ends fails the next check instead of hanging the test.
        for (int i = 0; i < 400 && !pRefresh->isEnabled(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        EXPECT_TRUE(pRefresh->isEnabled());
        EXPECT_EQ(pStatus->text(), "Device list refreshed");
        pDialog->GetOwner()->OnCancel();
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(nEnumerationsAtOpen, nAfterFirst);
    // The one extra enumeration comes from the click; opening the dialog on a ten-second-old list
    // added none.
    EXPECT_EQ(m_pRecord->nEnumerations, nAfterFirst + 1);
    // Cancel leaves the remembered scanner alone.
    EXPECT_EQ(CScannerDeviceManager::LoadSavedDevice().id, CString(""));
}

TEST_F(ScanSourceDlgTest, SelectScannerSourceAsksForGreyAndAnswersWhetherChosen)
{
    test::RefreshScannerListNow();
    const struct {
        bool bOk;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bOk);
        test::ScanDlgSettings settings;
        // Starts at a depth other than 8, so the final check proves that the call wrote the value,
        // after Cancel as well as after OK.
        settings.m_owner.SetInt(CScanDlg::PROPERTY_SCAN_BIT_DEPTH, 1);
        // SelectScannerSource creates its dialog itself, so there is no object to hand to
        // RunModalDialog. The driver must be in place before the call, which blocks until the
        // dialog is answered.
        ModalDriver driver([&c](TVQtDialog* pDialog) {
            if (c.bOk)
                pDialog->GetOwner()->OnOK();
            else
                pDialog->GetOwner()->OnCancel();
            return true;
        });
        ModalFailSafe failSafe;
        EXPECT_EQ(SelectScannerSource(), c.bOk);
        // Shows that the driver's answer closed the dialog and not the fail-safe.
        EXPECT_FALSE(failSafe.Fired());
        EXPECT_EQ(settings.m_owner.GetInt(CScanDlg::PROPERTY_SCAN_BIT_DEPTH), 8);
    }
}

TEST(PostScanDlg, TheThreeButtonsAndEscapeGiveTheirAnswers)
{
    const struct {
        const char* lpszButton;   // null: Escape
        int nResult;
    } cases[] = {{"btnSaveAs", IDOK}, {"btnOpen", CPostScanDlg::ID_OPEN_PAGES}, {"btnCancel", IDCANCEL},
                 {nullptr, IDCANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszButton != nullptr ? c.lpszButton : "Escape");
        CPostScanDlg dlg(nullptr);
        const int nResult = RunModalDialog(dlg, "CPostScanDlg", [&c](TVQtDialog* pDialog) {
            EXPECT_TRUE(pDialog->windowFlags() & Qt::FramelessWindowHint);
            if (c.lpszButton == nullptr) {
                // sendEvent delivers at once and does not take ownership, so the event can live on
                // the stack.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(pDialog, &escape);
                return;
            }
            auto* pButton = pDialog->findChild<QPushButton*>(c.lpszButton);
            ASSERT_NE(pButton, nullptr);
            pButton->click();
        });
        EXPECT_EQ(nResult, c.nResult);
    }
}

} // namespace
} // namespace tv
