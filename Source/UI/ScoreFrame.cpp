/*
 * Runs a score window whose client area is a splitter with two panes. CreateView builds the
 * splitter, and InitialUpdateFrame then updates the panes' views and shows the frame. The commands
 * act on m_splitter, and their check marks are read back from it, so the frame keeps no copy of
 * the view mode. Activating the frame can switch the mini console to its document, and
 * DestroyWindow takes the panes down before the base class destroys the frame.
 */
#include "UI/ScoreFrame.h"

#include "MIDI/MidiConsoleLink.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "MIDI/MidiConsoleLink.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Score/View/Tonvia4View.h"
#include "Settings/PropertiesOwner.h"
#include "UI/MiniConsole.h"

#include <QWidget>

namespace tv {
namespace {

constexpr DWORD kSplitterStyle = 0x50300001;   // child, visible, both scroll bars, dynamic split

// Gives null when the window is null, is not a frame or has no active view, so callers can pass
// any window pointer.
CDocument* ActiveDocumentOf(CWnd* pWnd)
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(pWnd);
    CView* pView = pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
    return pView != nullptr ? pView->GetDocument() : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CScoreFrame, CChildFrame)

CScoreFrame::~CScoreFrame() = default;

void CScoreFrame::RegisterCommands(TVQtActionManager& manager)
{
    using Handler = void (CScoreFrame::*)();
    using Update = void (CScoreFrame::*)(CCmdUI*, int);
    // Each row ties a command to its handler and, where it has a check mark, to a shared update
    // method plus the value that method compares with. A new command needs only a new row.
    const struct {
        int nID;
        Handler handler;
        Update update;   // with the value it checks for; none: enabled
        int nValue;
    } commands[] = {
        {ID_SPLIT_HORIZONTAL, &CScoreFrame::OnSplitHorizontal, &CScoreFrame::OnUpdateViewMode,
         CScoreSplitter::MODE_HORIZONTAL},
        {ID_SPLIT_VERTICAL, &CScoreFrame::OnSplitVertical, &CScoreFrame::OnUpdateViewMode,
         CScoreSplitter::MODE_VERTICAL},
        {ID_OVERLAY, &CScoreFrame::OnOverlay, &CScoreFrame::OnUpdateViewMode, CScoreSplitter::MODE_OVERLAY},
        {ID_CLOSE_OVERLAY, &CScoreFrame::OnCloseOverlay, nullptr, 0},
        {ID_FRAME_NOTHING, &CScoreFrame::OnNothing, nullptr, 0},
        {ID_VIEW_BOTH_PANES, &CScoreFrame::OnViewBothPanes, &CScoreFrame::OnUpdateVisiblePanes,
         CScoreSplitter::PANES_BOTH},
        {ID_VIEW_IMAGE_ONLY, &CScoreFrame::OnViewImageOnly, &CScoreFrame::OnUpdateVisiblePanes,
         CScoreSplitter::PANES_IMAGE_ONLY},
        {ID_VIEW_SCORE_ONLY, &CScoreFrame::OnViewScoreOnly, &CScoreFrame::OnUpdateVisiblePanes,
         CScoreSplitter::PANES_SCORE_ONLY},
    };
    for (const auto& command : commands) {
        std::function<void(CScoreFrame*, CCmdUI*)> update;
        if (command.update != nullptr) {
            // The method pointer and value are captured by copy, because the callback is used
            // after this local table is gone.
            update = [pUpdate = command.update, nValue = command.nValue](CScoreFrame* pFrame, CCmdUI* pCmdUI) {
                (pFrame->*pUpdate)(pCmdUI, nValue);
            };
        }
        // The frame arrives as an argument at call time, so one registration serves every score
        // frame.
        manager.RegisterCommand<CScoreFrame>(
            kTargetChildFrame, command.nID, [pHandler = command.handler](CScoreFrame* pFrame) { (pFrame->*pHandler)(); },
            std::move(update));
    }
}

BOOL CScoreFrame::CreateSubWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                                  CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    CMDIFrameWnd* pMainFrame = pParentWnd != nullptr ? pParentWnd : dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    // Asked before the base class creates the window, so that the new frame cannot itself count as
    // the active child.
    if (pMainFrame != nullptr && pMainFrame->MDIGetActive() == nullptr)
        dwStyle |= WS_MAXIMIZE;
    if (!CChildFrame::CreateSubWindow(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, pContext))
        return FALSE;
    // Shown later by ActivateFrame, which keeps the maximised state.
    if ((dwStyle & WS_MAXIMIZE) != 0 && !IsSpecialHandle(m_hWnd))
        m_hWnd->setWindowState(m_hWnd->windowState() | Qt::WindowMaximized);
    return TRUE;
}

BOOL CScoreFrame::CreateView(CCreateContext* pContext)
{
    // Two rows and one column, so the panes are stacked: (0, 0) above and (1, 0) below.
    if (!m_splitter.Create(this, 2, 1, SIZE{10, 10}, pContext, kSplitterStyle, AFX_IDW_PANE_FIRST))
        return FALSE;
    m_pViewClient = m_splitter.GetPane(1, 0);
    return TRUE;
}

void CScoreFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    // A frame that is not made visible skips the views' first update and the activation, but still
    // gets its window count and title.
    if (bMakeVisible) {
        for (int i = 0; i < m_splitter.GetPaneCount(); ++i) {
            auto* pView = dynamic_cast<CView*>(m_splitter.GetPaneAt(i));
            if (pView == nullptr)
                continue;
            pView->OnInitialUpdate();
            SetActiveView(pView, TRUE);
        }
        ActivateFrame(-1);
    }
    // The count comes before the title, since MFC adds the window number to the title when a
    // document has several frames, as in "Name:2".
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CScoreFrame::OnClose()
{
    // Posted rather than sent, so this handler returns before the close is carried out. The base
    // OnClose is not called, so the frame is not destroyed from here.
    if (CWnd* pMainWnd = AfxGetMainWnd())
        pMainWnd->PostMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
}

void CScoreFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CChildFrame::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE)
        return;
    CDocument* pDocument = ActiveDocumentOf(this);
    auto* pScoreDocument = dynamic_cast<CScoreDocument*>(pDocument);
    // Moving between two frames of the same document leaves the console alone. If pWndOther is
    // null or not a frame, its document counts as null, and the console is set again.
    if (pScoreDocument == nullptr || pDocument == ActiveDocumentOf(pWndOther))
        return;
    SetMiniConsoleMidi(pScoreDocument->GetLinkedMidi());
    FollowPlayRange(pScoreDocument, true);
    FollowMidiConsole(pScoreDocument);
}

BOOL CScoreFrame::DestroyWindow()
{
    // Both pointers can refer to views inside the splitter, so they are cleared before
    // DestroyPanes to keep them from dangling.
    m_pViewClient = nullptr;
    m_pViewActive = nullptr;
    m_splitter.DestroyPanes();
    return CChildFrame::DestroyWindow();
}

void CScoreFrame::OnSplitHorizontal()
{
    m_splitter.SplitHorizontally();
}

void CScoreFrame::OnSplitVertical()
{
    m_splitter.SplitVertically();
}

void CScoreFrame::OnCloseOverlay()
{
    IPropertiesOwner* pSettings = GetSettings();
    // Without settings, or once the question is switched off, the stored preference stays as it is
    // and only the split below takes place.
    if (pSettings != nullptr && pSettings->GetBool(PROPERTY_ASK_OVERLAY)) {
        CCheckedMessageBox box(this);
        const int nAnswer = box.ShowMessageWithButtons(IDS_OVERLAY, IDS_OVERLAY_QUESTION, IDS_DONT_SHOW_WINDOW_AGAIN,
                                                       IDS_KEEP_OVERLAY, IDS_SPLIT_SCREEN, 0, MB_ICONQUESTION, 0, -1);
        // Any answer other than IDYES stores false, so the preference is rewritten each time the
        // box is shown.
        pSettings->SetVisibleBool(PROPERTY_ALWAYS_OVERLAY, nAnswer == IDYES);
        if (box.m_nCheckState != 0)
            pSettings->SetBool(PROPERTY_ASK_OVERLAY, false);
    }
    // Runs whatever the answer was: keeping the overlay changes the stored preference, not the
    // current window.
    OnSplitHorizontal();
}

void CScoreFrame::OnViewBothPanes()
{
    m_splitter.ShowBothPanes();
}

void CScoreFrame::OnViewImageOnly()
{
    m_splitter.ShowImagePaneOnly();
}

void CScoreFrame::OnViewScoreOnly()
{
    m_splitter.ShowScorePaneOnly();
}

void CScoreFrame::OnUpdateViewMode(CCmdUI* pCmdUI, int nMode)
{
    pCmdUI->Enable(TRUE);
    // Compares with the splitter's current mode, so after a vertical split the row with
    // MODE_VERTICAL is the one that gets checked.
    pCmdUI->SetCheck(m_splitter.GetViewMode() == nMode ? 1 : 0);
}

void CScoreFrame::OnUpdateVisiblePanes(CCmdUI* pCmdUI, int nPanes)
{
    pCmdUI->Enable(TRUE);
    // Works the same way for the panes: while only the score is shown, command 33219 carries the
    // check mark.
    pCmdUI->SetCheck(m_splitter.GetVisiblePanes() == nPanes ? 1 : 0);
}

} // namespace tv
