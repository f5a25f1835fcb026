/*
 * Runs the main frame's part of an MDI application on top of QMdiArea. Most handlers start from
 * MDIGetActive, which turns the area's active sub-window into a document frame; commands and help
 * requests are offered to that frame first and come to this one only when it declines them. The
 * arranging commands are driven by one table that ties an id to a settings value and a function,
 * and the same table decides the check marks. GetMDIArea gives null here, so there is no active
 * child until a derived frame overrides it.
 */
#include "Mac/MacMFC/MDIFrameWnd.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "Mac/MacMFC/MdiArea.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <array>

namespace tv {

namespace {

// System commands (SC_ ids) have 0xF000 in their top bits.
constexpr UINT kSystemCommandMask = 0xF000;

// The window commands and the arrangement each stores in its setting.
struct Arrangement {
    UINT nID;
    // Value kept under PROPERTY_WINDOW_ARRANGEMENT. ArrangeSubWindows switches on the same
    // numbers, so the two must change together.
    int nSetting;
    void (*pfnArrange)(QMdiArea*);
};
// Lookup goes by id, so the order of the rows does not matter. RegisterCommands walks this table,
// so a new row also registers its command.
constexpr std::array<Arrangement, 4> kArrangements = {{
    {ID_WINDOW_TILE, 2, &TileSubWindows},
    {ID_WINDOW_CASCADE, 3, &CascadeSubWindows},
    {ID_WINDOW_STACK, 1, &TileStacked},
    {ID_WINDOW_SIDE_BY_SIDE, 0, &TileSideBySide},
}};

// The result points into the constant table and stays valid. Null marks an id that arranges
// nothing, such as ID_WINDOW_NEW, which shares the update handler.
const Arrangement* FindArrangement(UINT nID)
{
    for (const Arrangement& arrangement : kArrangements) {
        if (arrangement.nID == nID)
            return &arrangement;
    }
    return nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

CMDIFrameWnd::~CMDIFrameWnd() = default;

QMdiArea* CMDIFrameWnd::GetMDIArea()
{
    return nullptr;
}

QMdiArea* CMDIFrameWnd::GetMDIClientWidget()
{
    return GetMDIArea();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized)
{
    QMdiArea* pArea = GetMDIArea();
    QMdiSubWindow* pSubWindow = pArea != nullptr ? pArea->activeSubWindow() : nullptr;
    auto* pChild = dynamic_cast<CMDIChildWnd*>(FindFrameByWidget(pSubWindow));
    // *pbMaximized stays untouched when no child is found, so a caller has to initialise it, as
    // OnUpdateFrameTitle does.
    if (pChild != nullptr && pbMaximized != nullptr)
        *pbMaximized = pSubWindow->isMaximized();
    return pChild;
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
    if (pWnd != nullptr)
        pWnd->ShowWindow(SW_SHOWMAXIMIZED);
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
    if (pWnd == nullptr)
        return;
    pWnd->ShowWindow(SW_SHOWNORMAL);
    // Showing normally also leaves the maximised or minimised state, which
    // ShowWindow does not do for a sub-window.
    if (!IsSpecialHandle(pWnd->m_hWnd))
        pWnd->m_hWnd->showNormal();
}

void CMDIFrameWnd::GetMDIClientRect(RECT* lpRect)
{
    QMdiArea* pArea = GetMDIArea();
    *lpRect = pArea != nullptr ? RECT{0, 0, pArea->viewport()->width(), pArea->viewport()->height()} : RECT{};
}

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // Runs only after the frame itself has loaded; a menu bar that cannot be set makes the whole
    // load report failure.
    return SetMainMenuBar(static_cast<int>(nIDResource));
}

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = "AfxMDIFrame70s";
    return TRUE;
}

void CMDIFrameWnd::RegisterCommands(TVQtActionManager& manager)
{
    // One update handler serves the new-window command and the arrangements, since it tells them
    // apart by the id in the CCmdUI.
    const auto update = [](CMDIFrameWnd* pFrame, CCmdUI* pCmdUI) { pFrame->OnUpdateMDIWindowCmd(pCmdUI); };
    manager.RegisterCommand<CMDIFrameWnd>(
        kTargetMainFrame, static_cast<int>(ID_WINDOW_NEW), [](CMDIFrameWnd* pFrame) { pFrame->OnWindowNew(); },
        update);
    for (const Arrangement& arrangement : kArrangements) {
        // Each handler carries its own id by value, and OnMDIWindowCmd finds the row again from
        // it.
        const UINT nID = arrangement.nID;
        manager.RegisterCommand<CMDIFrameWnd>(
            kTargetMainFrame, static_cast<int>(nID), [nID](CMDIFrameWnd* pFrame) { pFrame->OnMDIWindowCmd(nID); },
            update);
    }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI)
{
    const IPropertiesOwner* pSettings = GetSettings();
    const Arrangement* pArrangement = FindArrangement(static_cast<UINT>(pCmdUI->m_nID));
    const bool bTabbed = pSettings != nullptr && pSettings->GetBool(PROPERTY_TABBED_DOCUMENTS);
    // With 2 stored and tabbed view off, ID_WINDOW_TILE is checked and the other arrangements are
    // not. Tabbed view clears the check whatever is stored, because the arrangement is not in
    // effect then.
    const bool bChecked = pArrangement != nullptr && pSettings != nullptr && !bTabbed
                       && pSettings->GetInt(PROPERTY_WINDOW_ARRANGEMENT) == pArrangement->nSetting;
    pCmdUI->SetCheck(bChecked ? 1 : 0);
    pCmdUI->Enable(MDIGetActive() != nullptr);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    const Arrangement* pArrangement = FindArrangement(nID);
    // The area comes from the application's main window, not from this object, and through
    // GetMDIClientWidget, so a derived frame can have the commands arrange another area than the
    // one MDIGetActive looks at.
    auto* pMainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    QMdiArea* pArea = pMainFrame != nullptr ? pMainFrame->GetMDIClientWidget() : nullptr;
    if (pArrangement == nullptr || pArea == nullptr)
        return FALSE;
    // Has to come before arranging: the arranging functions do nothing while the area is in tabbed
    // view. It also stores the tabbed setting as false, which lets the check mark appear.
    SetTabbedView(pArea, false);
    pArrangement->pfnArrange(pArea);
    // Stored even when the area was empty and nothing moved, so ArrangeSubWindows can apply the
    // choice later.
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetInt(PROPERTY_WINDOW_ARRANGEMENT, pArrangement->nSetting);
    return TRUE;
}

void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* pActiveChild = MDIGetActive();
    CDocument* pDocument = pActiveChild != nullptr ? pActiveChild->GetActiveDocument() : nullptr;
    if (pDocument == nullptr) {
        AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
        return;
    }
    CDocTemplate* pTemplate = pDocument->GetDocTemplate();
    // A document without a template ends the command silently; only a missing document brings up
    // the message.
    if (pTemplate == nullptr)
        return;
    if (CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, pActiveChild))
        pTemplate->InitialUpdateFrame(pFrame, pDocument, TRUE);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    if (CMDIChildWnd* pChild = MDIGetActive())
        return pChild;
    return this;
}

BOOL CMDIFrameWnd::CreateView(CCreateContext*)
{
    return TRUE;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    CMDIChildWnd* pChild = MDIGetActive();
    // TRUE ends the routing, so a command the child takes never reaches this frame's own handlers.
    if (pChild != nullptr && pChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CMDIChildWnd* pChild = MDIGetActive();
    if (pChild != nullptr && pChild->WindowProc(WM_COMMAND, wParam, lParam) != 0)
        return TRUE;
    if (CFrameWnd::OnCommand(wParam, lParam))
        return TRUE;
    // The low 16 bits of wParam are the command id, and lParam is 0 when no control sent the
    // command. 0xF060 & 0xF000 gives 0xF000 and passes as a system command; ID_WINDOW_TILE,
    // 0xE131, gives 0xE000 and does not.
    const UINT nID = static_cast<UINT>(wParam) & 0xFFFF;
    if (lParam == 0 && (nID & kSystemCommandMask) == kSystemCommandMask) {
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    BOOL bMaximized = FALSE;
    CMDIChildWnd* pChild = MDIGetActive(&bMaximized);
    // A null document name asks for the frame's own title alone.
    if (!bAddToTitle || pChild == nullptr || bMaximized) {
        UpdateFrameTitleForDocument(nullptr);
        return;
    }
    CDocument* pDocument = GetActiveDocument();
    // This frame's own active document takes precedence; the child is asked only when there is
    // none.
    if (pDocument == nullptr)
        pDocument = pChild->GetActiveDocument();
    if (pDocument != nullptr) {
        UpdateFrameTitleForDocument(pDocument->GetTitle());
        return;
    }
    const CString strTitle = pChild->GetTitle();
    // The pointer refers to the text of strTitle, so the string must stay a named local until the
    // call returns.
    UpdateFrameTitleForDocument(strTitle.IsEmpty() ? nullptr : static_cast<LPCSTR>(strTitle));
}

void CMDIFrameWnd::OnSize(UINT nType, int, int)
{
    if (nType != SIZE_MINIMIZED)
        RecalcLayout(TRUE);
}

void CMDIFrameWnd::DelayUpdateFrameMenu(HMENU hMenuAlt)
{
    OnUpdateFrameMenu(hMenuAlt);
    // Marks the menu as pending although it was just updated; OnIdleUpdateCmdUI takes the mark
    // away again.
    m_nIdleFlags |= idleMenu;
}

void CMDIFrameWnd::OnIdleUpdateCmdUI()
{
    // Cleared before the base class runs, so that it finds no menu work; the other idle flags
    // reach it unchanged.
    m_nIdleFlags &= ~idleMenu;
    CFrameWnd::OnIdleUpdateCmdUI();
}

BOOL CMDIFrameWnd::OnCommandHelp(WPARAM wParam, LPARAM lParam)
{
    // Filled in before the child is asked, so the child and the base class both work from the same
    // help id.
    if (lParam == 0)
        lParam = static_cast<LPARAM>(DefaultHelpId());
    CMDIChildWnd* pChild = MDIGetActive();
    if (pChild != nullptr && pChild->WindowProc(WM_COMMANDHELP, wParam, lParam) != 0)
        return TRUE;
    return CFrameWnd::OnCommandHelp(wParam, lParam);
}

LRESULT CMDIFrameWnd::OnMenuChar(UINT, UINT, CMenu*)
{
    // No document window has a system menu to take '-', so every character
    // gets the default processing.
    Default();
    return 0;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    CMDIChildWnd* pChild = MDIGetActive();
    // The base class is not consulted: with no active child, or when the child declines, the
    // message counts as not translated.
    return pChild != nullptr && pChild->PreTranslateMessage(pMsg);
}

// Answers 0 to every message without calling the base class; OnCommand ignores this result and
// reports system commands as handled anyway.
LRESULT CMDIFrameWnd::DefWindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

} // namespace tv
