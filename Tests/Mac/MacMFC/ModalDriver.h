#pragma once
// Driving modal dialogs from inside their own event loop, with a bound on
// every run: a test that waits on a dialog must never hang.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/QtDialog.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// The running modal dialog of the framework, or null.
inline tv::TVQtDialog* ActiveModalDialog()
{
    return dynamic_cast<tv::TVQtDialog*>(QApplication::activeModalWidget());
}

// Calls the step every few milliseconds while a modal dialog of the class
// runs, until the step answers true. Lives on the test's stack, so no call
// outlives it.
template <typename Dialog>
class ModalDriverOf {
public:
    explicit ModalDriverOf(std::function<bool(Dialog*)> step) : m_step(std::move(step))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* pDialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (pDialog != nullptr && m_step(pDialog))
                m_timer.stop();
        });
        m_timer.start(5);
    }

private:
    std::function<bool(Dialog*)> m_step;
    QTimer m_timer;
};

// The framework's own dialogs.
using ModalDriver = ModalDriverOf<tv::TVQtDialog>;

// Ends a modal dialog that still runs when the time is up (through its
// window object when it has one, with result -99) and remembers that it had to.
class ModalFailSafe {
public:
    explicit ModalFailSafe(int nTimeoutMs = 5000)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (pDialog == nullptr)
                return;
            m_bFired = true;
            tv::TVQtDialog* pOwned = ActiveModalDialog();
            if (tv::CDialog* pOwner = pOwned != nullptr ? pOwned->GetOwner() : nullptr)
                pOwner->EndDialog(-99);
            else
                pDialog->done(-99);
        });
        m_timer.start(nTimeoutMs);
    }

    bool Fired() const { return m_bFired; }

private:
    QTimer m_timer;
    bool m_bFired = false;
};

// The widget of that class and object name on the shown form; fails the
// test when it is missing.
template <typename Widget>
Widget* FormWidget(QWidget* pForm, const char* pszName)
{
    auto* pWidget = pForm->findChild<Widget*>(pszName);
    EXPECT_NE(pWidget, nullptr) << pszName;
    return pWidget;
}

// Calls the opener while the framework dialog of that object name runs:
// the step works on its shown form and ends it. Expects the step to have
// run and no fail-safe to have ended the dialog; answers the opener's
// result.
inline int DriveModalDialog(const char* pszObjectName, const std::function<int()>& open,
                            const std::function<void(tv::TVQtDialog*)>& step)
{
    bool bRan = false;
    ModalDriver driver([&](tv::TVQtDialog* pDialog) {
        if (pDialog->objectName() != pszObjectName)
            return false;
        bRan = true;
        step(pDialog);
        return true;
    });
    ModalFailSafe failSafe;
    const int nResult = open();
    EXPECT_TRUE(bRan) << pszObjectName;
    EXPECT_FALSE(failSafe.Fired()) << pszObjectName;
    return nResult;
}

// Runs the dialog modally; the step works on its shown form, the framework
// dialog whose object name is the one given, and ends the dialog itself.
// Expects the step to have run and no fail-safe to have ended the dialog.
inline int RunModalDialog(tv::CDialog& dlg, const char* pszObjectName,
                          const std::function<void(tv::TVQtDialog*)>& step)
{
    bool bRan = false;
    ModalDriver driver([&](tv::TVQtDialog* pDialog) {
        if (pDialog->objectName() != pszObjectName)
            return false;
        bRan = true;
        step(pDialog);
        return true;
    });
    ModalFailSafe failSafe;
    const int nResult = dlg.DoModal();
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}
