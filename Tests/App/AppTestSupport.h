#pragma once
// The test program's application brought to the state start-up leaves it
// in before the main window: settings registered and templates made.

#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Settings/PropertiesOwner.h"
#include "Tonvia4.h"
#include "UI/MainFrame.h"

#include <QCoreApplication>

#include <QMessageBox>

#include <functional>
#include <vector>

namespace tv::apptest {

inline CTonvia4App& PreparedApp()
{
    static bool bPrepared = false;
    CTonvia4App& app = *CTonvia4App::GetTonvia4App();
    if (!bPrepared) {
        SetSettings(&app);
        app.RegisterProperties();
        app.RegisterMoreProperties();
        app.CreateDocTemplates();
        bPrepared = true;
    }
    return app;
}

// The test program's main window, made once and loaded as start-up does;
// from then on paths open at once instead of waiting in the queue.
inline CMainFrame& MainWindow()
{
    CTonvia4App& app = PreparedApp();
    static CMainFrame* pFrame = nullptr;
    if (pFrame == nullptr) {
        pFrame = new CMainFrame;
        pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
        app.m_pMainWnd = pFrame;
        pFrame->ShowInitially();
    }
    return *pFrame;
}

// Closes every open document, so that a test starts without any.
inline void CloseAllDocuments()
{
    PreparedApp().CloseAllDocuments(FALSE);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers every message box with the button the function picks and keeps
// the texts shown, for the scope.
class ScriptedMessageBoxes {
public:
    explicit ScriptedMessageBoxes(std::function<int(QMessageBox&)> answer = {})
    {
        SetMessageBoxHook([this, answer](QMessageBox& box) {
            m_texts.push_back(box.text());
            m_captions.push_back(box.windowTitle());
            m_icons.push_back(box.icon());
            return answer ? answer(box) : int(QMessageBox::Ok);
        });
    }
    ~ScriptedMessageBoxes() { SetMessageBoxHook({}); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    const std::vector<QString>& Texts() const { return m_texts; }
    const std::vector<QString>& Captions() const { return m_captions; }
    const std::vector<QMessageBox::Icon>& Icons() const { return m_icons; }

private:
    std::vector<QString> m_texts;
    std::vector<QString> m_captions;
    std::vector<QMessageBox::Icon> m_icons;
};

// Answers every file dialog with the function's answer (Cancel without
// one) and keeps the requests, for the scope.
class ScriptedFileDialogs {
public:
    explicit ScriptedFileDialogs(std::function<FileDialogAnswer(const FileDialogRequest&)> answer = {})
    {
        SetFileDialogHook([this, answer](const FileDialogRequest& request) {
            m_requests.push_back(request);
            return answer ? answer(request) : FileDialogAnswer{};
        });
    }
    ~ScriptedFileDialogs() { SetFileDialogHook({}); }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    std::vector<FileDialogRequest> m_requests;
};

} // namespace tv::apptest
