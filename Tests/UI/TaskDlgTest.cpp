/*
 * Checks the task window: its footer text, how it ends, and when a button's command runs. Each
 * test first sets a shortcut for the window's own command, then runs CTaskDlg modally with a step
 * that has to end it. The dialog also keeps track of its open window, which must be forgotten once
 * the run is over. A clicked button's command is left for the event loop, so it runs only after
 * the window has closed.
 */
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/QtDialog.h"
#include "UI/MainFrame.h"
#include "UI/TaskDlg.h"
#include "UI/ToolBtn.h"
#include "HelpPages.h"
#include "Tonvia4.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QEvent>
#include <QHoverEvent>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// The window's own command with the keys given, for the scope.
class TaskWindowShortcut {
public:
    // The main window comes first, since the command is registered for it as target. If the
    // command is missing, one that does nothing is registered; it stays after the scope, and only
    // the keys are put back.
    explicit TaskWindowShortcut(const QKeySequence& keys)
    {
        apptest::MainWindow();
        TVQtActionManager* pManager = TVQtActionManager::Instance();
        if (pManager->FindAction(CTaskDlg::ID_TASK_WINDOW) == nullptr)
            pManager->RegisterCommand<CMainFrame>(kTargetMainFrame, CTaskDlg::ID_TASK_WINDOW, [](CMainFrame*) {});
        m_pAction = pManager->FindAction(CTaskDlg::ID_TASK_WINDOW);
        // The old keys have to be read before the new ones are set, or the destructor would
        // restore the test's own.
        m_kept = m_pAction->shortcut();
        m_pAction->setShortcut(keys);
    }
    ~TaskWindowShortcut() { m_pAction->setShortcut(m_kept); }

private:
    TVQtAction* m_pAction = nullptr;
    QKeySequence m_kept;
};

// Runs the task window; the step works on its form.
int RunTaskWindow(const std::function<void(TVQtDialog*)>& step)
{
    CTaskDlg dlg;
    return RunModalDialog(dlg, "CTaskDlg", step);
}

QString TaskFooter(TVQtDialog* pDialog)
{
    return pDialog->findChild<QLabel*>("labelInfo")->text();
}

// The shortcut has to be in place before the run, as the footer already names it when the form is
// first shown.
TEST(TaskDlg, TheFooterNamesTheShortcutAndDescribesTheButtonUnderThePointer)
{
    const TaskWindowShortcut shortcut(QKeySequence("Ctrl+Alt+K"));
    const int nResult = RunTaskWindow([](TVQtDialog* pDialog) {
        EXPECT_EQ(TaskFooter(pDialog), "Open at any time with Ctrl+Alt+K");
        EXPECT_TRUE(pDialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        const struct {
            const char* pszButton;
            const char* pszText;
            int nCommand;
        } buttons[] = {{"btnOpenRecent", "Open Recent Score", 63529},  {"btnScanMusic", "Scan Score", 32867},
                       {"btnBrowseFiles", "Browse for Score", 32914},  {"btnRecognition", "Image Recognition", 32863},
                       {"btnImageEditor", "Image Editor", 63528},      {"btnNewScore", "New Score", 57600},
                       {"btnViewMidi", "Open MIDI file", 63530},       {"btnCustomEdition", "Open User Guide", 648007}};
        for (const auto& button : buttons) {
            SCOPED_TRACE(button.pszButton);
            auto* pButton = pDialog->findChild<CTVToolBtn*>(button.pszButton);
            ASSERT_NE(pButton, nullptr);
            EXPECT_EQ(pButton->GetID(), button.nCommand);
            // Hover events are sent straight to the button, so the test does not depend on where
            // the real pointer is. The positions describe a move from outside to inside, and the
            // leave event the reverse.
            QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
            QCoreApplication::sendEvent(pButton, &enter);
            EXPECT_EQ(TaskFooter(pDialog), button.pszText);
            QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
            QCoreApplication::sendEvent(pButton, &leave);
            EXPECT_EQ(TaskFooter(pDialog), "Open at any time with Ctrl+Alt+K") << "the resting text, not the last";
        }
        // Closing the window this way ends the run with IDCANCEL, unlike a task button, which ends
        // it with 0.
        CTaskDlg::CloseTaskWindow();
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(CTaskDlg::GetOpenTaskWindow(), nullptr);
}

TEST(TaskDlg, ATaskButtonEndsTheWindowWithZeroAndForgetsIt)
{
    const TaskWindowShortcut shortcut(QKeySequence("Ctrl+Shift+T"));
    const int nResult = RunTaskWindow([](TVQtDialog* pDialog) {
        // The form is only the Qt side; the CTaskDlg that owns it is what the dialog records as
        // its open window.
        auto* pOwner = dynamic_cast<CTaskDlg*>(pDialog->GetOwner());
        EXPECT_EQ(CTaskDlg::GetOpenTaskWindow(), pOwner);
        pOwner->OnTaskClicked();
    });
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(CTaskDlg::GetOpenTaskWindow(), nullptr);
    // Without an open window, closing does nothing.
    CTaskDlg::CloseTaskWindow();
}

TEST(TaskDlg, AClickEndsTheWindowBeforeTheButtonsCommandRuns)
{
    const TaskWindowShortcut shortcut(QKeySequence("Ctrl+Shift+T"));
    apptest::PreparedApp();
    std::vector<QUrl> opened;
    // Starts as true, so the last check fails if the opener never runs.
    bool bWindowOpenWhenRun = true;
    // The opener notes the address and whether the window was still open, in place of opening a
    // browser. It captures locals by reference, so it must be removed before the test returns.
    CTonvia4App::SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        bWindowOpenWhenRun = CTaskDlg::GetOpenTaskWindow() != nullptr;
        return true;
    });
    const int nResult = RunTaskWindow([](TVQtDialog* pDialog) {
        auto* pButton = pDialog->findChild<CTVToolBtn*>("btnCustomEdition");
        QTest::mouseClick(pButton, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    });
    EXPECT_EQ(nResult, 0);
    EXPECT_TRUE(opened.empty()) << "the command waits for the window to end";
    // Lets the event loop deliver the command that the click left waiting.
    QCoreApplication::processEvents();
    // Removed ahead of the ASSERT, which may leave the test at once.
    CTonvia4App::SetUrlOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), HelpContentsAddress().ToQString());
    EXPECT_FALSE(bWindowOpenWhenRun);
}

} // namespace
} // namespace tv
