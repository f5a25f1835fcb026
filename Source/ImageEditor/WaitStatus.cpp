/*
 * The constructor starts the wait cursor and writes the status text, and the destructor clears
 * that pane and ends the cursor, so each object must live exactly as long as the step it covers.
 */
#include "ImageEditor/WaitStatus.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/WinApp.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

namespace tv {

namespace {

constexpr int WAIT_STATUS_MESSAGE_PANE = 0;
constexpr int WAIT_STATUS_TEXT_PANE = 3;

// Looked up anew for each text. Without a main frame, an active frame or a status bar the result
// is null and the text is dropped.
CStatusBarMac* FindWaitStatusBar()
{
    auto* pMainFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CFrameWnd* pFrame = pMainFrame != nullptr ? pMainFrame->GetActiveFrame() : nullptr;
    return pFrame != nullptr ? pFrame->FindStatusBar() : nullptr;
}

void SetWaitStatusText(int nPane, const CString& strText)
{
    if (CStatusBarMac* pBar = FindWaitStatusBar())
        pBar->SetPaneText(nPane, strText, TRUE);
}

} // namespace

CWaitStatus::CWaitStatus(const char* pszText)
    : m_nPane(pszText != nullptr ? WAIT_STATUS_TEXT_PANE : WAIT_STATUS_MESSAGE_PANE)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->BeginWaitCursor();
    SetWaitStatusText(m_nPane, pszText != nullptr ? CString(pszText) : LoadStringResource(IDS_PLEASE_WAIT));
}

CWaitStatus::~CWaitStatus()
{
    // The pane is emptied; the text it held before the scope is not put back.
    SetWaitStatusText(m_nPane, CString());
    if (CWinApp* pApp = AfxGetApp())
        pApp->EndWaitCursor();
}

} // namespace tv
