#pragma once
// "Tonvia Task Window": a frameless modal window of eight large buttons for
// the usual first steps. A click runs the button's command and ends the
// window; the footer names the window's own shortcut and, while the pointer
// rests on a button, describes it. At most one is open at a time.

#include "Mac/MacMFC/Dialog.h"

#include <QString>

class QWidget;

namespace tv {

// Registers the pictures of the start windows (banners, the task window's
// title bar and logo); every call after the first does nothing.
void InitStartWindowResources();
// Places a start window at the middle of its screen with its own size; the
// screen's origin is taken as (0, 0).
void CentreStartWindow(QWidget* pWindow);

class CTaskDlg : public CDialog {
public:
    static constexpr UINT IDD = 348;
    // The command that opens the window from the menu.
    static constexpr int ID_TASK_WINDOW = 32899;

    explicit CTaskDlg(CWnd* pParent = nullptr);
    ~CTaskDlg() override;

    // Closes the open task window, if any, and forgets it.
    static void CloseTaskWindow();
    // The open task window, or null.
    static CTaskDlg* GetOpenTaskWindow();

    BOOL OnInitDialog() override;

    // "Open at any time with " and the window command's shortcut.
    const QString& GetRestingText() const { return m_strRestingText; }
    // The footer: a button's description, or the resting text.
    void ShowFooter(const QString& strText);
    // A task button was clicked: the window ends with 0.
    void OnTaskClicked();

    QString m_strRestingText;
};

} // namespace tv
