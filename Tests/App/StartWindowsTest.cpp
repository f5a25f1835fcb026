/*
 * Runs the about, welcome, language and task windows as real modal dialogs and checks what they
 * show and what they leave behind in the settings. A callback receives each dialog while it is up
 * and has to end it, since the modal run returns only then. The fixture at the end posts the whole
 * start sequence, puts a runner of its own in place of the welcome window and records the order in
 * which windows come. Language and show settings belong to the program as a whole, so scopes and
 * the fixture write the earlier values back.
 */
#include "AboutDlg.h"
#include "Autosave.h"
#include "LanguageManager.h"
#include "LanguageSettingsDlg.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Tonvia4.h"
#include "UI/MainFrame.h"
#include "UI/TaskDlg.h"
#include "WelcomeDlg.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "../TestWinApp.h"
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using apptest::PreparedApp;

// The stored language comes back at the end of the scope.
class StartWindowsLanguageScope {
public:
    StartWindowsLanguageScope() : m_strStored(AfxGetApp()->GetProfileString("Language", "Language", "")) {}
    ~StartWindowsLanguageScope() { AfxGetApp()->WriteProfileString("Language", "Language", m_strStored); }
    // A copy would write the stored language a second time, when its own scope ends.
    StartWindowsLanguageScope(const StartWindowsLanguageScope&) = delete;
    StartWindowsLanguageScope& operator=(const StartWindowsLanguageScope&) = delete;

private:
    CString m_strStored;
};

TEST(AboutDlg, TheBoxShowsTheVersionAndClosesOnItsTimerWhenAskedTo)
{
    PreparedApp();
    // Built to close by itself; the test calls the timer handler directly instead of waiting for
    // the timer to run out.
    CAboutDlg dlg(true);
    QString strVersion;
    QString strTitle;
    const int nResult = RunModalDialog(dlg, "CAboutDlg", [&](TVQtDialog* pDialog) {
        // The texts are copied out while the dialog is up and compared after its run.
        strVersion = pDialog->findChild<QLabel*>("versionLabel")->text();
        strTitle = pDialog->windowTitle();
        // Another timer leaves the box open; timer 19 closes it.
        pDialog->GetOwner()->OnTimer(7);
        EXPECT_TRUE(pDialog->isVisible());
        pDialog->GetOwner()->OnTimer(CAboutDlg::AUTO_CLOSE_TIMER);
    });
    // Closing on the timer counts as OK, not as a cancel.
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(strVersion, "Version 11.6.113");
    EXPECT_EQ(strTitle, "About Tonvia 64");
}

TEST(StartWindowPictures, EveryBannerNameTheWindowsBuildLoadsForBothLanguages)
{
    PreparedApp();
    // Paths that start with ":/" name Qt resources, which can be loaded only once they are
    // registered.
    InitStartWindowResources();
    const StartWindowsLanguageScope scope;
    for (const quint16 nLanguage : {LANGUAGE_ENGLISH, LANGUAGE_GERMAN}) {
        SCOPED_TRACE(nLanguage);
        CLanguageManager::SetLanguage(nLanguage);
        // The language code is the last piece of both banner names before the extension; the about
        // box uses a PNG and the welcome window an SVG.
        const std::string strCode = CLanguageManager::GetLanguageCode(nLanguage).GetString();
        EXPECT_EQ(CAboutDlg::GetBannerResource().GetString(), ":/logo/TV64_Tonvia_banner_" + strCode + ".png");
        EXPECT_EQ(CWelcomeDlg::GetBannerResource().GetString(),
                  ":/logo/TV64_Tonvia_Welcome_Banner_" + strCode + ".svg");
        // A right name is not enough: Qt reports a picture that is absent or unreadable only by a
        // null pixmap.
        EXPECT_FALSE(QPixmap(CAboutDlg::GetBannerResource().ToQString()).isNull());
        EXPECT_FALSE(QPixmap(CWelcomeDlg::GetBannerResource().ToQString()).isNull());
    }
    for (const char* pszPicture : {":/icons/task_window/TaskWindowTitleBar.svg", ":/icons/task_window/TaskWindowLogo.svg",
                                   ":/icons/task_window/Task_CloseWindow_up.svg",
                                   ":/icons/task_window/Task_CloseWindow_over.svg",
                                   ":/icons/task_window/Task_CloseWindow_down.svg"})
        EXPECT_FALSE(QPixmap(pszPicture).isNull()) << pszPicture;
    // Without a language no picture is named.
    CLanguageManager::SetLanguage(LANGUAGE_NONE);
    EXPECT_TRUE(QPixmap(CAboutDlg::GetBannerResource().ToQString()).isNull());
    EXPECT_TRUE(QPixmap(CWelcomeDlg::GetBannerResource().ToQString()).isNull());
}

TEST(LanguageSettingsDlg, TheCloseButtonKeepsTheChoiceAndTheBoxOpensOnTheLanguageChosen)
{
    PreparedApp();
    const StartWindowsLanguageScope scope;
    // English is set first, so that the box has a known language to open on and "Deutsch" is a
    // real change.
    CLanguageManager::SetLanguage(LANGUAGE_ENGLISH);
    CLanguageManager manager;
    CLanguageSettingsDlg dlg(&manager);
    QString strOpenedOn;
    RunModalDialog(dlg, "CLanguageSettingsDlg", [&](TVQtDialog* pDialog) {
        auto* pCombo = pDialog->findChild<QComboBox*>("comboBox");
        // Read before the choice changes, because it has to show the language the box opened on.
        strOpenedOn = pCombo->currentText();
        pCombo->setCurrentText("Deutsch");
        pDialog->close();
    });
    EXPECT_EQ(strOpenedOn, "English");
    EXPECT_EQ(CLanguageManager::GetLanguage(), LANGUAGE_GERMAN);
}

TEST(WelcomeDlg, OnlyOkWithTheBoxTickedSwitchesTheWindowOff)
{
    PreparedApp();
    // Ticking counts only together with OK: tick and OK give false, while a tick followed by
    // closing the window leaves the flag true.
    const struct {
        bool bTick;
        bool bOk;
        bool bShowAgain;
    } cases[] = {{true, true, false}, {false, true, true}, {true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bTick) + "/" + std::to_string(c.bOk));
        CWelcomeDlg dlg;
        RunModalDialog(dlg, "CWelcomeDlg", [&c](TVQtDialog* pDialog) {
            pDialog->findChild<QCheckBox*>("dontShowAgainCheckbox")->setChecked(c.bTick);
            if (c.bOk)
                pDialog->GetOwner()->OnOK();
            else
                pDialog->close();
        });
        EXPECT_EQ(dlg.m_bShowAgain, c.bShowAgain);
    }
}

// Start-up with the main window: which start windows run, in order.
class StartWindowsTest : public testing::Test {
protected:
    StartWindowsTest()
        : m_app(PreparedApp()), m_bTaskWindow(m_app.GetVisibleBool(PROPERTY_SHOW_TASK_WINDOW)),
          m_bWelcome(m_app.GetBool(PROPERTY_SHOW_WELCOME))
    {
        apptest::MainWindow();
        // The runner returns at once instead of opening a window. It reads m_bAnswer when it is
        // called, so a test can still set the answer after the fixture is built.
        CMainFrame::SetWelcomeWindowRunner([this] {
            m_shown.push_back("welcome");
            return m_bAnswer;
        });
    }
    ~StartWindowsTest() override
    {
        // The runner holds a pointer to this fixture and must not outlive it.
        CMainFrame::SetWelcomeWindowRunner({});
        m_app.SetVisibleBool(PROPERTY_SHOW_TASK_WINDOW, m_bTaskWindow);
        m_app.SetBool(PROPERTY_SHOW_WELCOME, m_bWelcome);
    }

    // Runs the posted start windows; the task window is ended by its close
    // button once it shows.
    void RunStart()
    {
        // The driver returns false for dialogs that are not the task window, which leaves them
        // alone, and true once it has closed the one it waits for.
        ModalDriverOf<TVQtDialog> driver([this](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CTaskDlg")
                return false;
            m_shown.push_back("task");
            EXPECT_EQ(CTaskDlg::GetOpenTaskWindow(), pDialog->GetOwner());
            CTaskDlg::CloseTaskWindow();
            return true;
        });
        ModalFailSafe failSafe;
        // Posting only queues the windows. The wait of 300 ms runs the event loop, and that is
        // when they show and the driver ends the task window.
        m_app.PostStartWindows();
        QTest::qWait(300);
        EXPECT_FALSE(failSafe.Fired());
        // A task window left open would still be there when the same test runs the start again.
        EXPECT_EQ(CTaskDlg::GetOpenTaskWindow(), nullptr);
    }

    CTonvia4App& m_app;
    bool m_bTaskWindow;
    bool m_bWelcome;
    // The welcome runner's answer; the start stores it as the setting that shows the window again.
    bool m_bAnswer = true;
    std::vector<std::string> m_shown;
};

TEST_F(StartWindowsTest, TheWelcomeWindowComesBeforeTheTaskWindowAndKeepsItsAnswer)
{
    ASSERT_FALSE(CAutosave::HasAutosavedFiles());
    m_app.SetVisibleBool(PROPERTY_SHOW_TASK_WINDOW, true);
    m_app.SetBool(PROPERTY_SHOW_WELCOME, true);
    // The answer false has to end up in the stored setting, and the second run then depends on it.
    m_bAnswer = false;
    RunStart();
    EXPECT_EQ(m_shown, (std::vector<std::string>{"welcome", "task"}));
    EXPECT_FALSE(m_app.GetBool(PROPERTY_SHOW_WELCOME));

    // Switched off, the welcome window stays away; the task window shows.
    m_shown.clear();
    RunStart();
    EXPECT_EQ(m_shown, std::vector<std::string>{"task"});
}

TEST_F(StartWindowsTest, WithoutShowTaskWindowOnStartNothingShows)
{
    ASSERT_FALSE(CAutosave::HasAutosavedFiles());
    m_app.SetVisibleBool(PROPERTY_SHOW_TASK_WINDOW, false);
    // The welcome window is switched on here on purpose: it must stay away all the same, so the
    // task window's setting governs both.
    m_app.SetBool(PROPERTY_SHOW_WELCOME, true);
    RunStart();
    EXPECT_TRUE(m_shown.empty());
}

} // namespace
} // namespace tv
