#pragma once
// The application object of the test programs. Only one can exist in a
// process, so tests that need an application override use this one's
// hooks instead of a class of their own.

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <utility>
#include <vector>

class CTestWinApp : public tv::CWinApp {
public:
    using tv::CWinApp::CWinApp;

    // The running test application (null in programs made without it).
    static CTestWinApp* Get() { return dynamic_cast<CTestWinApp*>(tv::AfxGetApp()); }

    // Answers document opens while set; the base otherwise.
    std::function<tv::CDocument*(const char*)> m_openDocumentFile;

    struct MessageBoxCall {
        tv::CString strPrompt;
        tv::UINT nType = 0;
        tv::UINT nIDHelp = 0;
    };
    MessageBoxCall m_lastMessageBox;   // the arguments of the last DoMessageBox
    std::vector<int> m_waitCursorCodes;
    // Answers the commands routed to the application while set.
    std::function<tv::BOOL(tv::UINT)> m_onCmdMsg;
    int m_nExitInstanceCalls = 0;
    // The help requests (id, command) the application was asked to show.
    std::vector<std::pair<tv::DWORD_PTR, tv::UINT>> m_helpRequests;

    tv::CDocument* OpenDocumentFile(const char* lpszFileName) override
    {
        return m_openDocumentFile ? m_openDocumentFile(lpszFileName) : tv::CWinApp::OpenDocumentFile(lpszFileName);
    }

    int DoMessageBox(const char* lpszPrompt, tv::UINT nType, tv::UINT nIDPrompt) override
    {
        m_lastMessageBox = {tv::CString(lpszPrompt), nType, nIDPrompt};
        return tv::CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    }

    void DoWaitCursor(int nCode) override
    {
        m_waitCursorCodes.push_back(nCode);
        tv::CWinApp::DoWaitCursor(nCode);
    }

    tv::BOOL OnCmdMsg(tv::UINT nID, int nCode, void* pExtra, tv::AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (m_onCmdMsg && m_onCmdMsg(nID))
            return TRUE;
        return tv::CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    void WinHelp(tv::DWORD_PTR dwData, tv::UINT nCmd) override { m_helpRequests.emplace_back(dwData, nCmd); }

    int ExitInstance() override
    {
        ++m_nExitInstanceCalls;
        return tv::CWinApp::ExitInstance();
    }
};

// Runs the GUI thread's event loop until the condition holds or the time is
// up; whether it holds.
inline bool ProcessEventsUntil(const std::function<bool()>& condition, int nTimeoutMs = 5000)
{
    const QDeadlineTimer deadline(nTimeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
