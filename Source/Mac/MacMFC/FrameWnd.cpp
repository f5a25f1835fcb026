/*
 * Implements the frame window: it creates the client view, lays out the status bar and scroll bars
 * around it, and passes commands, focus and activation on to the active view. LoadFrame leads to
 * Create, whose OnCreate builds the view and runs the first layout; InitialUpdateFrame then
 * activates and fills it. Menu changes, titles and layouts can be put off through bits in
 * m_nIdleFlags, which OnIdleUpdateCmdUI works off. Frames link themselves into one global list
 * from constructor to destructor, and a frame deletes itself in PostNcDestroy.
 */
#include "Mac/MacMFC/FrameWnd.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/Threads/WinThread.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>

namespace tv {

namespace {

constexpr DWORD kViewStyle = 0x50800000;   // child, visible, border
constexpr int kStatusBarHeight = 20;
constexpr int kStatusBarRightGap = 15;     // room for the size grip
constexpr int kScrollBarThickness = 15;
// Window flags of frames.
constexpr UINT WF_KEEPMINIACTIVE = 0x0020;
constexpr UINT WF_MENUTRACKING = 0x0040;
constexpr UINT WF_STAYACTIVE = 0x0200;
// OnMenuSelect: the flags of a closed menu.
constexpr UINT kMenuClosed = 0xFFFF;
// The system-command range and the ids its prompts have among the strings.
constexpr UINT kFirstSysCommand = 0xF000;
// The last id, 0xF1EF, maps to prompt 0xEF1E, so kFrameCommandPrompt at 0xEF1F is the first id
// after the range.
constexpr UINT kLastSysCommand = 0xF1EF;
constexpr UINT kFirstSysCommandPrompt = 0xEF00;
constexpr UINT kFirstFrameCommand = 0xFF00;
constexpr UINT kFrameCommandPrompt = 0xEF1F;
// The close command's prompt, and the one a frame with a close procedure shows.
constexpr UINT kClosePrompt = 0xEF06;
constexpr UINT kCloseProcPrompt = 0xF005;
constexpr UINT WM_NCACTIVATE = 0x0086;

// The head of the frame list; GUI thread only.
CFrameWnd* g_pFirstFrame = nullptr;
ShowFrameStatusBarHook g_pfnShowFrameStatusBar = nullptr;

} // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(400, 400, 800, 800);

CFrameWnd::CFrameWnd()
{
    // Walks the links themselves, not the frames, so the empty list needs no special case. New
    // frames go to the end, which keeps the list in order of construction.
    CFrameWnd** ppLink = &g_pFirstFrame;
    while (*ppLink != nullptr)
        ppLink = &(*ppLink)->m_pNextFrameWnd;
    *ppLink = this;
}

CFrameWnd::~CFrameWnd()
{
    delete FindStatusBar();
    // Unlinks through the pointer that leads to this frame, be it the list head or a neighbour's
    // link. Without this, FindFrameByWidget would read a destroyed frame.
    for (CFrameWnd** ppLink = &g_pFirstFrame; *ppLink != nullptr; ppLink = &(*ppLink)->m_pNextFrameWnd) {
        if (*ppLink == this) {
            *ppLink = m_pNextFrameWnd;
            break;
        }
    }
}

void SetShowFrameStatusBarHook(ShowFrameStatusBarHook pfnHook)
{
    g_pfnShowFrameStatusBar = pfnHook;
}

CFrameWnd* CFrameWnd::GetFirstFrame()
{
    return g_pFirstFrame;
}

CFrameWnd* FindFrameByWidget(const QWidget* pWidget)
{
    // Without this test a null argument would match a frame whose m_hWnd is null.
    if (pWidget == nullptr)
        return nullptr;
    for (CFrameWnd* pFrame = g_pFirstFrame; pFrame != nullptr; pFrame = pFrame->m_pNextFrameWnd) {
        if (pFrame->m_hWnd == pWidget)
            return pFrame;
    }
    return nullptr;
}

bool CFrameWnd::ActivatesFrame(int nCmdShow)
{
    switch (nCmdShow) {
    case SW_HIDE:
    case SW_SHOWNOACTIVATE:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWNA:
        return false;
    // The -1 of ActivateFrame lands here as well, so a frame that is already visible still gets
    // raised.
    default:
        return true;
    }
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    // Marks the update as not handled here, so that routing goes on to other targets.
    pCmdUI->m_bContinueRouting = TRUE;
}

BOOL CFrameWnd::OnBarCheck(UINT)
{
    return FALSE;
}

void CFrameWnd::RegisterCommands(TVQtActionManager& manager)
{
    manager.RegisterCommand<CFrameWnd>(
        kTargetMainFrame, static_cast<int>(ID_VIEW_CONTROL_BAR_TOGGLE),
        [](CFrameWnd* pFrame) { pFrame->OnBarCheck(ID_VIEW_CONTROL_BAR_TOGGLE); },
        [](CFrameWnd* pFrame, CCmdUI* pCmdUI) { pFrame->OnUpdateControlBarMenu(pCmdUI); });
}

BOOL CFrameWnd::IsFrameWnd() const
{
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    // The lines below use m_hWnd as a real widget, which a special handle is not. The widget
    // exists before this call; Create just places it.
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    m_hWnd->move(rect.left, rect.top);
    m_hWnd->resize(rect.right - rect.left, rect.bottom - rect.top);
    m_strTitle = lpszWindowName;
    // The title functions test this copy of the style for FWS_ADDTOTITLE and FWS_PREFIXTITLE.
    m_dwFrameStyle = dwStyle;
    m_pParent = pParentWnd;

    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, rect,
                                       pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                                       const_cast<char*>(lpszMenuName), pContext, dwExStyle);
    OnCreate(&cs);
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The resource id also serves later as the base of the help context and selects the main menu
    // bar in OnActivate.
    m_nIDHelp = nIDResource;
    CString strFullString;
    // The resource string holds several parts; part 0 is the window title. If the string is
    // missing, m_strTitle keeps its value.
    if (strFullString.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, strFullString, 0);
    CREATESTRUCT cs{};
    cs.style = static_cast<LONG>(dwDefaultStyle);
    PreCreateWindow(cs);
    // The menu name parameter carries the resource id as a number in pointer form, not the address
    // of a string. rectDefault puts the frame at 400, 400 with a size of 400 by 400.
    return Create(nullptr, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd,
                  reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(nIDResource)), 0, pContext);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (IsSpecialHandle(m_hWnd))
        return;
    // -1 lets the frame's state decide: hidden becomes a normal show, minimized becomes a restore.
    // In any other state it stays -1, and the frame is raised without a ShowWindow that could
    // change its size.
    if (nCmdShow == -1) {
        if (!m_hWnd->isVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (m_hWnd->isMinimized())
            nCmdShow = SW_RESTORE;
    }
    const bool bActivates = ActivatesFrame(nCmdShow);
    if (bActivates)
        m_hWnd->raise();
    if (nCmdShow == -1)
        return;
    ShowWindow(nCmdShow);
    if (bActivates)
        m_hWnd->raise();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    auto* pClientView = dynamic_cast<CView*>(m_pViewClient);
    // The view is made active without notice. An active view chosen earlier is kept.
    if (m_pViewActive == nullptr && pClientView != nullptr)
        SetActiveView(pClientView, FALSE);
    if (bMakeVisible) {
        // The view gets its initial update before the frame is shown, so it does not appear with
        // unfilled contents. A frame that stays invisible gets neither step.
        if (pClientView != nullptr)
            pClientView->OnInitialUpdate();
        ActivateFrame(-1);
    }
    // As in MFC, this numbers the frames of the document. It must precede the title update, which
    // reads m_nWindow for the ":2" suffix.
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

BOOL CFrameWnd::CreateView(CCreateContext* pContext)
{
    // A frame without a view class is valid and counts as success; RecalcLayout then returns early
    // for want of a client view.
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return TRUE;
    // The unique_ptr deletes the new object if it turns out not to be a CView. After the cast
    // succeeds, release hands over ownership.
    std::unique_ptr<CObject> pObject(pContext->m_pNewViewClass->CreateObject());
    auto* pView = dynamic_cast<CView*>(pObject.get());
    if (pView == nullptr)
        return FALSE;   // the trace of the failed creation goes nowhere
    pObject.release();
    // Set before Create so that code running during creation can find the view. A failed Create
    // must therefore reset it before the delete, or it would dangle.
    m_pViewClient = pView;
    if (!pView->Create(nullptr, nullptr, kViewStyle, CRect(), this, AFX_IDW_PANE_FIRST, pContext)) {
        m_pViewClient = nullptr;
        delete pView;
        return FALSE;
    }
    // One sunken edge is enough: the view's.
    if (pView->GetExStyle() & WS_EX_CLIENTEDGE)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    return TRUE;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Without this style the window title is left as it is, whatever document is active.
    if (!(m_dwFrameStyle & FWS_ADDTOTITLE))
        return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument != nullptr)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = "AfxFrameOrView70s";
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!CreateView(static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams)))
        return -1;
    // The bar exists here just when GetStatusBar was called before creation; one made later does
    // not get this text.
    if (m_pStatusBar)
        FindStatusBar()->SetPaneText(0, CString(QCoreApplication::translate("QObject", "Ready")), TRUE);
    // Comes after CreateView because the layout does nothing without a client view.
    RecalcLayout(TRUE);
    return 0;
}

// The bar layout that would be notified has no control bars to place.
void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving the children can lead back here through OnSize; the counter turns such a nested call
    // into a no-op.
    if (m_nInRecalcLayout != 0 || m_pViewClient == nullptr)
        return;
    ++m_nInRecalcLayout;
    CRect rect;
    GetClientRect(&rect);
    if (m_pStatusBar) {
        // The status bar takes its strip first and the rest shares what remains. In a client area
        // of 400 by 400 with all bars, it sits at y 380 and is 385 wide. The vertical bar then
        // starts at x 385 and is 365 high, the horizontal one starts at y 365 and is 385 wide, and
        // the view gets 385 by 365.
        FindStatusBar()->MoveWindow(0, rect.bottom - kStatusBarHeight, rect.right - kStatusBarRightGap, kStatusBarHeight);
        rect.bottom -= kStatusBarHeight;
    }
    if (m_pVertScrollBar && IsFrameChild(m_pVertScrollBar.get())) {
        m_pVertScrollBar->MoveWindow(rect.right - kScrollBarThickness, rect.top, kScrollBarThickness,
                                     rect.bottom - rect.top - kScrollBarThickness);
    }
    // The strip is kept free even if the bar was adopted by a scroll area and not moved above.
    if (m_pVertScrollBar)
        rect.right -= kScrollBarThickness;
    if (m_pHorzScrollBar && IsFrameChild(m_pHorzScrollBar.get()))
        m_pHorzScrollBar->MoveWindow(0, rect.bottom - kScrollBarThickness, rect.right, kScrollBarThickness);
    if (m_pHorzScrollBar)
        rect.bottom -= kScrollBarThickness;
    // A client rectangle starts at 0, 0, so its right and bottom edges serve as width and height.
    m_pViewClient->MoveWindow(rect.left, rect.top, rect.right, rect.bottom);
    // This layout satisfies a postponed one, so the idle pass need not repeat it.
    m_nIdleFlags &= ~(idleNotify | idleLayout);
    --m_nInRecalcLayout;
}

bool CFrameWnd::IsFrameChild(const CWnd* pWnd) const
{
    // A scroll area that adopted the bar places it itself.
    return !IsSpecialHandle(pWnd->m_hWnd) && pWnd->m_hWnd->parentWidget() == m_hWnd;
}

CScrollBar* CFrameWnd::CreateScrollBar(DWORD dwBarStyle)
{
    std::unique_ptr<CScrollBar>* pSlot = nullptr;
    // The style is compared as a whole, not bit by bit: a value that combines both directions, or
    // adds another style, gives null.
    if (dwBarStyle == WS_HSCROLL)
        pSlot = &m_pHorzScrollBar;
    else if (dwBarStyle == WS_VSCROLL)
        pSlot = &m_pVertScrollBar;
    else
        return nullptr;
    const bool bVertical = dwBarStyle == WS_VSCROLL;
    auto pBar = std::make_unique<CScrollBar>();
    // The 30 by 30 rectangle is provisional, since RecalcLayout places the bar. The control id is
    // 1 for horizontal and 2 for vertical.
    pBar->Create(WS_CHILD | WS_VISIBLE | (bVertical ? SBS_VERT : 0), CRect(0, 0, 30, 30), this,
                 bVertical ? 2 : 1);
    *pSlot = std::move(pBar);
    return pSlot->get();
}

CStatusBarMac* CFrameWnd::GetStatusBar(int nCount)
{
    // The bar is created on the first call, and nCount counts only then; later calls return the
    // existing bar whatever they pass.
    if (!m_pStatusBar) {
        auto* pStatusBar = new CStatusBarMac;
        pStatusBar->Create(this, nCount);
        m_pStatusBar = pStatusBar;
    }
    return FindStatusBar();
}

CStatusBarMac* CFrameWnd::FindStatusBar() const
{
    return static_cast<CStatusBarMac*>(m_pStatusBar.data());
}

CWnd* CFrameWnd::GetMessageBar()
{
    // Looks the bar up by control id among the descendants, so it need not be the bar in
    // m_pStatusBar.
    return IsSpecialHandle(m_hWnd) ? nullptr : GetDescendantWindow(m_hWnd, static_cast<int>(AFX_IDW_STATUS_BAR), TRUE);
}

void CFrameWnd::GetMessageString(UINT, CString&) const
{
}

void CFrameWnd::OnUpdateFrameMenu(HMENU)
{
}

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    return m_hAccelTable;
}

void CFrameWnd::DelayUpdateFrameMenu(HMENU hMenuAlt)
{
    // Just the latest menu is kept: two calls before the next idle pass lead to one
    // OnUpdateFrameMenu with the second menu.
    m_hMenuAlt = hMenuAlt;
    m_nIdleFlags |= idleMenu;
}

UINT CFrameWnd::OnSetMessageString(UINT nID, LPCSTR lpszText)
{
    m_nFlags &= ~WF_MENUTRACKING;
    if (CWnd* pMessageBar = GetMessageBar()) {
        CString strMessage;
        // A given text wins over the id. With neither, strMessage stays empty and the bar is
        // cleared.
        if (lpszText != nullptr)
            strMessage = lpszText;
        else if (nID != 0)
            GetMessageString(nID == kClosePrompt && m_lpfnCloseProc != nullptr ? kCloseProcPrompt : nID, strMessage);
        pMessageBar->SetWindowText(strMessage);
        // The bar may belong to another frame, whose tracking ids must then agree with the text it
        // now shows.
        if (CFrameWnd* pBarFrame = pMessageBar->GetParentFrame()) {
            pBarFrame->m_nIDTracking = nID;
            pBarFrame->m_nIDLastMessage = nID;
        }
    }
    const UINT nIDLast = m_nIDLastMessage;
    m_nIDTracking = nID;
    m_nIDLastMessage = nID;
    return nIDLast;
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    if (m_nIdleFlags & idleMenu) {
        // Cleared before the call, so the handler sees the request as already taken.
        m_nIdleFlags &= ~idleMenu;
        OnUpdateFrameMenu(m_hMenuAlt);
    }
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (m_nIdleFlags & idleLayout) {
        // The notify bit is read here before RecalcLayout clears it.
        RecalcLayout((m_nIdleFlags & idleNotify) != 0);
        Invalidate();
    }
    // Needed as well as the clearing in RecalcLayout, which returns early without a client view
    // and would leave the request pending at every idle pass.
    m_nIdleFlags = 0;
}

void CFrameWnd::OnSysCommand(UINT nID)
{
    if (nID == SC_MAXIMIZE)
        ShowWindow(SW_SHOWMAXIMIZED);
    else if (nID == SC_RESTORE)
        ShowWindow(SW_RESTORE);
}

DWORD CFrameWnd::GetHelpContext()
{
    // 0 stands for no help context, so the base is added just to a real id.
    return m_nIDHelp != 0 ? m_nIDHelp + HID_BASE_RESOURCE : 0;
}

DWORD CFrameWnd::DefaultHelpId() const
{
    // The idle and help-mode messages are prompts, not commands, so with them the help falls back
    // to the frame's own resource id.
    const bool bTracking = m_nIDTracking != 0 && m_nIDTracking != AFX_IDS_IDLEMESSAGE
                           && m_nIDTracking != AFX_IDS_HELPMODEMESSAGE;
    return bTracking ? HID_BASE_COMMAND + m_nIDTracking : HID_BASE_RESOURCE + m_nIDHelp;
}

BOOL CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam)
{
    // A caller can name a topic in lParam; 0 asks for the command being tracked or, failing that,
    // the frame.
    if (lParam == 0)
        lParam = static_cast<LPARAM>(DefaultHelpId());
    if (lParam == 0)
        return FALSE;
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelp(static_cast<DWORD_PTR>(lParam), HELP_CONTEXT);
    return TRUE;
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR*, LRESULT*)
{
    return FALSE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    int nVirtKey = 0;
    switch (static_cast<UINT>(pCmdUI->m_nID)) {
    case ID_INDICATOR_CAPS:
        nVirtKey = VK_CAPITAL;
        break;
    case ID_INDICATOR_NUM:
        nVirtKey = VK_NUMLOCK;
        break;
    case ID_INDICATOR_SCRL:
    case ID_INDICATOR_KANA:
        break;
    default:
        pCmdUI->m_bContinueRouting = TRUE;
        return;
    }
    // The low bit of GetKeyState is the toggle state, so the indicator follows whether the lock is
    // on, not whether the key is held down.
    pCmdUI->Enable((GetKeyState(nVirtKey) & 1) != 0);
}

void CFrameWnd::OnClose()
{
    // The close procedure runs before the document is asked, so it is called even if the close is
    // then refused.
    if (m_lpfnCloseProc != nullptr)
        m_lpfnCloseProc(this);
    CDocument* pDocument = GetActiveDocument();
    // The document can refuse here, before anything has been closed or hidden.
    if (pDocument != nullptr && !pDocument->CanCloseFrame(this))
        return;
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        // With an active document CanCloseFrame has already been asked, so this question is for a
        // main frame without one.
        if (pDocument == nullptr && !pApp->SaveAllModified())
            return;
        // The application shuts down in this order: hide the windows, close the documents, default
        // handling, then ExitInstance.
        pApp->HideApplication();
        pApp->CloseAllDocuments(FALSE);
        Default();
        pApp->ExitInstance();
        // Closing all documents may have taken the active one along.
        pDocument = GetActiveDocument();
    }
    if (pDocument != nullptr && pDocument->m_bAutoDelete) {
        // Looks for a view of the same document in another frame. If there is one, just this
        // window closes and the document lives on.
        bool bOtherFrame = false;
        POSITION pos = pDocument->GetFirstViewPosition();
        // A view outside any frame (the console's proxy) holds no window open.
        while (pos != nullptr && !bOtherFrame) {
            const CFrameWnd* pViewFrame = pDocument->GetNextView(pos)->GetParentFrame();
            bOtherFrame = pViewFrame != nullptr && pViewFrame != this;
        }
        if (!bOtherFrame) {
            // Closing the document destroys this frame with its views.
            pDocument->OnCloseDocument();
            return;
        }
        // Reached when another frame still shows the document, which is told that this frame is
        // going before the window is destroyed.
        pDocument->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnEndSession(BOOL bEnding)
{
    CWinApp* pApp = AfxGetApp();
    // FALSE means that the session goes on after all. Frames other than the main window leave the
    // shutdown to it.
    if (!bEnding || pApp == nullptr || pApp->m_pMainWnd != this)
        return;
    pApp->CloseAllDocuments(TRUE);
    pApp->ExitInstance();
}

BOOL CFrameWnd::OnQueryEndSession()
{
    CWinApp* pApp = AfxGetApp();
    // Just the main frame asks about unsaved documents; the others agree, so the user is not asked
    // once per frame.
    return pApp != nullptr && pApp->m_pMainWnd == this ? pApp->SaveAllModified() : TRUE;
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    Default();
    // A minimized frame has no useful client area, so its layout is left alone until it is
    // restored.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout(TRUE);
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    // The frame does not keep the focus while it has an active view, so keystrokes reach the view.
    if (m_pViewActive != nullptr)
        m_pViewActive->SetFocus();
    else
        Default();
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    Default();
    if (nState != WA_INACTIVE) {
        SetMainMenuBar(static_cast<int>(m_nIDHelp));
        if (m_pStatusBar && g_pfnShowFrameStatusBar != nullptr)
            g_pfnShowFrameStatusBar(AfxGetMainWnd(), FindStatusBar());
    }

    // A child frame is treated as its own top frame; other frames use the one above them.
    CFrameWnd* pTopFrame = (GetStyle() & WS_CHILD) != 0 ? this : GetTopLevelFrame();
    if (pTopFrame != nullptr) {
        // The window that is active after this message: this frame when it is being activated,
        // else the one taking over, which may be null.
        CWnd* pActivated = nState != WA_INACTIVE ? this : pWndOther;
        if (pActivated == pTopFrame)
            pTopFrame->m_nFlags |= WF_KEEPMINIACTIVE;
        else
            pTopFrame->m_nFlags &= ~WF_KEEPMINIACTIVE;
        const bool bStayActive = (pTopFrame->m_nFlags & WF_KEEPMINIACTIVE) != 0 && pTopFrame->IsWindowEnabled()
                                 && pTopFrame != this;
        m_nFlags |= WF_STAYACTIVE;
        pTopFrame->OnNcActivate(bStayActive);
        m_nFlags &= ~WF_STAYACTIVE;
    }

    CView* pView = m_pViewActive;
    if (pView == nullptr) {
        // GetActiveFrame returns this frame here, so the fallback finds a view just when an
        // override names another frame.
        CFrameWnd* pActiveFrame = GetActiveFrame();
        pView = pActiveFrame != nullptr ? pActiveFrame->GetActiveView() : nullptr;
    }
    if (pView == nullptr)
        return;
    // A minimized frame skips the view's activation, but OnActivateFrame below still reports the
    // state.
    if (!bMinimized) {
        const BOOL bActive = nState != WA_INACTIVE;
        // On deactivation both view arguments are null, as no view takes over inside this frame.
        pView->OnActivateView(bActive, bActive ? pView : nullptr, bActive ? pView : nullptr);
    }
    pView->OnActivateFrame(nState, this);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU)
{
    // Must be tested first: 0xFFFF has each flag bit set and would pass for a popup below.
    if (nFlags == kMenuClosed) {
        m_nFlags &= ~WF_MENUTRACKING;
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
        if (CWnd* pMessageBar = GetMessageBar())
            pMessageBar->Invalidate();
    } else {
        // Popups and separators have no command of their own, so no prompt is tracked for them.
        if (nItemID == 0 || (nFlags & (MF_POPUP | MF_SEPARATOR)) != 0)
            m_nIDTracking = 0;
        else if (nItemID >= kFirstSysCommand && nItemID <= kLastSysCommand)
            m_nIDTracking = ((nItemID - kFirstSysCommand) >> 4) + kFirstSysCommandPrompt;
        else if (nItemID < kFirstFrameCommand)
            m_nIDTracking = nItemID;
        else
            m_nIDTracking = kFrameCommandPrompt;
        if (CFrameWnd* pTopFrame = GetTopLevelFrame())
            pTopFrame->m_nFlags |= WF_MENUTRACKING;
    }
    if (m_nIDTracking != m_nIDLastMessage && GetParent() != nullptr)
        PostMessage(0);   // the wake-up posts nothing
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || pPopupMenu == nullptr)
        return;
    QWidget* pMenu = pPopupMenu->m_hMenu;
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = CMenu::GetMenuItemCount(pMenu);
    // Visits the items by index with one CCmdUI. Both the index and the limit are corrected inside
    // the loop, because an update handler may change the menu under it.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = static_cast<int>(CMenu::GetMenuItemID(pMenu, state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == -1)
            continue;   // separators and submenus
        // Ids from 0xF000 up are exempt from automatic disabling, even when m_bAutoMenuEnable is
        // set.
        state.DoUpdate(this, m_bAutoMenuEnable && static_cast<UINT>(state.m_nID) < kFirstSysCommand);
        // An update may have removed items: step back over them and over
        // the items of the same id that follow.
        const int nCount = CMenu::GetMenuItemCount(pMenu);
        if (nCount < state.m_nIndexMax) {
            // If the item at index 2 of 5 removes itself, 4 remain and the index drops to 1, so
            // the loop's increment lands on the item that moved up to 2.
            state.m_nIndex -= state.m_nIndexMax - nCount;
            while (state.m_nIndex + 1 < nCount
                   && static_cast<int>(CMenu::GetMenuItemID(pMenu, state.m_nIndex + 1)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = nCount;
    }
}

BOOL CFrameWnd::OnEraseBkgnd(CDC*)
{
    // TRUE reports the background as erased: the active view covers the area, and painting beneath
    // it would be wasted.
    if (m_pViewActive != nullptr)
        return TRUE;
    Default();
    return FALSE;
}

void CFrameWnd::OnEnterIdle(UINT, CWnd*)
{
}

void CFrameWnd::OnHScroll(UINT, UINT, CWnd*)
{
}

void CFrameWnd::OnVScroll(UINT, UINT, CWnd*)
{
}

BOOL CFrameWnd::OnNcActivate(BOOL bActive)
{
    return static_cast<BOOL>(DefWindowProc(WM_NCACTIVATE, static_cast<WPARAM>(bActive), 0));
}

void CFrameWnd::PostNcDestroy()
{
    // Frames must therefore be created with new, and after DestroyWindow a caller must not touch
    // the frame again.
    delete this;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Makes this the routing frame for the length of the call; the scope object undoes it on each
    // return path.
    CPushRoutingFrame scope(this);
    // The view is asked first, then the frame, then the thread, and the first to return TRUE ends
    // the routing. A view can so override a command of its frame.
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinThread* pThread = AfxGetThread();
    return pThread != nullptr && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // Cleared before the old view is told, so that a non-null value afterwards shows that its
    // handler activated another view. That choice then stands.
    m_pViewActive = nullptr;
    if (pViewOld != nullptr) {
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
        if (m_pViewActive != nullptr)
            return;   // the old view chose another one
    }
    m_pViewActive = pViewNew;
    // bNotify concerns the new view alone; the old one has been told either way. A null new view
    // leaves the frame without an active one.
    if (bNotify && pViewNew != nullptr)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName)
{
    if (IsSpecialHandle(m_hWnd))
        return;
    CString strWindowNumber;
    // Numbers from 1 up are shown, so a document with a single frame can go without a suffix by
    // having 0.
    if (m_nWindow > 0)
        strWindowNumber.Format(":%d", m_nWindow);
    CString strText;
    // For document "Song", title "App" and window 2, the prefix style gives "Song:2 - App" and the
    // other "App - Song:2". Without a document name the number is dropped too.
    if (m_dwFrameStyle & FWS_PREFIXTITLE) {
        if (lpszDocName != nullptr)
            strText = CString(lpszDocName) + strWindowNumber + " - ";
        strText += m_strTitle;
    } else {
        strText = m_strTitle;
        if (lpszDocName != nullptr)
            strText += " - " + CString(lpszDocName) + strWindowNumber;
    }
    m_hWnd->setWindowTitle(strText.ToQString());
}

} // namespace tv
