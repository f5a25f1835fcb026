/*
 * Translates Win32 message box types into a QMessageBox and its pressed button back into a Win32
 * id. MessageBoxA does the work on the GUI thread and sends itself there when called from another
 * one. MessageBoxFromWorker builds on it and narrows the outcome to OK or Cancel. A replaceable
 * hook, held in one static slot, can answer in place of the user.
 */
#include "Mac/MacMFC/WinApi/MessageBox.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/TaskEvent.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <future>
#include <utility>

namespace tv {

namespace {

MessageBoxHook& MessageBoxHookSlot()
{
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon IconOfType(UINT uType)
{
    // The icon is a number in the second hex digit, not a set of flags: 0x34 gives 0x30, a
    // warning, and leaves 4, Yes and No, to ButtonsOfType.
    switch (uType & 0xF0) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOfType(UINT uType)
{
    switch (uType & 0xF) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    // MB_OK lands here, as do values without a button set of their own, so the box has at least
    // one button.
    default:
        return QMessageBox::Ok;
    }
}

int ResultOfButton(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return 0;
    }
}

} // namespace

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    // Qt makes widgets only on the GUI thread; the texts outlive the wait.
    if (!IsGuiThread()) {
        try {
            // Posted to the GUI thread, the same call passes the thread test and goes on to build
            // the box; its answer comes back through the wait.
            return PostTaskAndWait([=] { return MessageBoxA(hWnd, lpText, lpCaption, uType); });
        } catch (const std::future_error&) {
            LOG(WARNING) << "A message box from a worker found no GUI thread to show it: " << lpText;
            return 0;
        }
    }
    QMessageBox box(hWnd);
    box.setWindowTitle(QString::fromUtf8(lpCaption));
    box.setText(QString::fromUtf8(lpText));
    box.setIcon(IconOfType(uType));
    box.setStandardButtons(ButtonsOfType(uType));
    if (hWnd != nullptr)
        box.setWindowModality(Qt::WindowModal);
    const MessageBoxHook hook = MessageBoxHookSlot();   // a copy: the hook may replace itself
    // Hook and exec both answer a StandardButton value, so one translation serves the two.
    return ResultOfButton(hook ? hook(box) : box.exec());
}

int MessageBoxFromWorker(LPCSTR lpText, LPCSTR lpCaption)
{
    // The active modal widget is the GUI thread's to ask.
    const auto ask = [=] { return MessageBoxA(QApplication::activeModalWidget(), lpText, lpCaption, MB_OKCANCEL); };
    int nAnswer = 0;
    try {
        nAnswer = PostTaskAndWait(ask);
    } catch (const std::future_error&) {
        LOG(WARNING) << "A worker's question found no GUI thread to show it: " << lpText;
    }
    // The 0 left by a failed post, like any answer other than OK, becomes IDCANCEL.
    return nAnswer == IDOK ? IDOK : IDCANCEL;
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHookSlot() = std::move(hook);
}

MessageBoxHook GetMessageBoxHook()
{
    return MessageBoxHookSlot();
}

} // namespace tv
