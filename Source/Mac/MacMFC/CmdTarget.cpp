/*
 * Finds the message-map row for a command, update request, notification or window message, and
 * calls the handler for the first three. OnCmdMsg unpacks the code, walks the maps from the
 * object's own class to its bases and hands the first matching row to AfxDispatchCmdMsg, which
 * picks the union member by signature code. FALSE tells the caller that the request was not
 * handled. AfxFindWindowMessageEntry only searches and leaves the call to its caller.
 */
#include "Mac/MacMFC/CmdTarget.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/WinApp.h"
#include "Mac/MacMFC/Wnd.h"

namespace tv {

namespace {

// Commands after which the target window may no longer exist.
bool SkipsCursorStep(UINT nID)
{
    return nID == 0xE102 || nID == 0x51FF;
}

// Lets a window that handled a command show the cursor of its new state.
void AfterCommand(CCmdTarget* pTarget, UINT nID)
{
    // The id test must stay first: after those commands pTarget may be gone, and IsKindOf would
    // already use it. IsKindOf in turn guards the static_cast below, since a target need not be a
    // window.
    if (SkipsCursorStep(nID) || !pTarget->IsKindOf(RUNTIME_CLASS(CWnd)) || CWnd::GetCapture() != nullptr)
        return;
    CWnd* pWnd = static_cast<CWnd*>(pTarget);
    pWnd->OnSetCursor(pWnd, HTCLIENT, 0);
}

// Runs an update handler; TRUE unless it asked for further routing.
template <class Call>
BOOL DispatchUpdate(CCmdUI* pCmdUI, Call call)
{
    // Without a CCmdUI the handler is not called, yet the request counts as handled.
    if (pCmdUI == nullptr)
        return TRUE;
    call(pCmdUI);
    // Read before the flag is cleared, so that this handler's wish to continue reaches the caller
    // but does not leak into the next handler's result.
    const BOOL bResult = !pCmdUI->m_bContinueRouting;
    pCmdUI->m_bContinueRouting = FALSE;
    return bResult;
}

} // namespace

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // A lone end row and a null base getter: this map matches nothing and stops the walk along the
    // chain.
    static constexpr AFX_MSGMAP_ENTRY _messageEntries[] = {{0, 0, 0, 0, AfxSig_end, {}}};
    static constexpr AFX_MSGMAP messageMap = {nullptr, &_messageEntries[0]};
    return &messageMap;
}

void CCmdTarget::AttachControls()
{
}

void CCmdTarget::SetQtEventHandled(BOOL)
{
}

BOOL CCmdTarget::IsTextEditing() const
{
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(-1);
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg = 0;
    UINT nRowCode = CN_UPDATE_COMMAND_UI;
    // The update code is all ones, so it must be caught before the split, which would read it as
    // message 0xFFFF. Otherwise 0x004E0005 gives message 0x4E and row code 5.
    if (static_cast<UINT>(nCode) != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(static_cast<DWORD>(nCode));
        nRowCode = LOWORD(static_cast<DWORD>(nCode));
    }
    // Covers update requests as well as plain commands, because update rows are also stored under
    // WM_COMMAND.
    if (nMsg == 0)
        nMsg = WM_COMMAND;

    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* lpEntry = AfxFindMessageEntry(pMap->lpEntries, nMsg, nRowCode, nID);
        // The first match ends the search, so a derived class's row hides a base row for the same
        // id, even when its handler answers FALSE.
        if (lpEntry != nullptr)
            return AfxDispatchCmdMsg(this, nID, nCode, lpEntry->pfn, pExtra, lpEntry->nSig, pHandlerInfo);
    }
    return FALSE;
}

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID)
{
    // The signature alone marks the end, so a table without its AfxSig_end row would be overrun.
    for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
        if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
            return lpEntry;
    }
    return nullptr;
}

const AFX_MSGMAP_ENTRY* AfxFindWindowMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage)
{
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        // Numbers below 0xC000 stand in the row itself, and the zeros match the code and ids of
        // window rows.
        if (nMessage < WM_REGISTERED_FIRST) {
            if (const AFX_MSGMAP_ENTRY* pEntry = AfxFindMessageEntry(pMap->lpEntries, nMessage, 0, 0))
                return pEntry;
            continue;
        }
        for (const AFX_MSGMAP_ENTRY* pEntry = pMap->lpEntries; pEntry->nSig != AfxSig_end; ++pEntry) {
            // Registered rows share the marker 0xC000 as their message, so the variable tells them
            // apart: one holding 0xC123 takes message 0xC123.
            if (pEntry->nMessage == WM_REGISTERED_FIRST && pEntry->pnRegisteredMessage != nullptr
                && *pEntry->pnRegisteredMessage == nMessage)
                return pEntry;
        }
    }
    return nullptr;
}

BOOL AfxDispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int, const MessageMapFunctions& pfn, void* pExtra,
                       UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A query succeeds for any signature, even one that the switch below would not call.
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = pTarget;
        pHandlerInfo->pmf = pfn;
        return TRUE;
    }

    auto* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
    BOOL bResult = TRUE;
    // Cases that break go on to AfterCommand; those that return skip it. Handlers without a result
    // leave bResult at TRUE.
    switch (nSig) {
    case AfxSig_vv:
        (pTarget->*pfn.pfnCmd_v_v)();
        return TRUE;
    case AfxSigCmd_v:
        (pTarget->*pfn.pfnCmd_v_v)();
        break;
    case AfxSigCmd_b:
        bResult = (pTarget->*pfn.pfnCmd_b_v)();
        break;
    case AfxSigCmd_RANGE:
        (pTarget->*pfn.pfnCmd_v_u)(nID);
        break;
    case AfxSigCmd_EX:
        bResult = (pTarget->*pfn.pfnCmd_b_u)(nID);
        break;
    case AfxSigCmd_v_pv:
        (pTarget->*pfn.pfnCmd_v_pv)(pExtra);
        break;
    case AfxSigCmd_b_pv:
        bResult = (pTarget->*pfn.pfnCmd_b_pv)(pExtra);
        break;

    // A notification without its record cannot be handled.
    case AfxSigNotify_v:
        if (pNotify == nullptr)
            return FALSE;
        (pTarget->*pfn.pfnNotify_v_NMHDR_pl)(pNotify->pNMHDR, pNotify->pResult);
        return TRUE;
    case AfxSigNotify_b:
        if (pNotify == nullptr)
            return FALSE;
        return (pTarget->*pfn.pfnNotify_b_NMHDR_pl)(pNotify->pNMHDR, pNotify->pResult);
    case AfxSigNotify_RANGE:
        if (pNotify == nullptr)
            return FALSE;
        (pTarget->*pfn.pfnNotify_v_u_NMHDR_pl)(nID, pNotify->pNMHDR, pNotify->pResult);
        return TRUE;
    case AfxSigNotify_EX:
        if (pNotify == nullptr)
            return FALSE;
        return (pTarget->*pfn.pfnNotify_b_u_NMHDR_pl)(nID, pNotify->pNMHDR, pNotify->pResult);

    case AfxSigCmdUI:
        return DispatchUpdate(static_cast<CCmdUI*>(pExtra),
                              [&](CCmdUI* pCmdUI) { (pTarget->*pfn.pfnCmdUI_v_C)(pCmdUI); });
    case AfxSigCmdUI_RANGE:
        return DispatchUpdate(static_cast<CCmdUI*>(pExtra),
                              [&](CCmdUI* pCmdUI) { (pTarget->*pfn.pfnCmdUI_v_C_u)(pCmdUI, nID); });

    // Window-message signatures other than AfxSig_vv end here, uncalled.
    default:
        return FALSE;
    }

    // Reached by the AfxSigCmd command forms only, whatever their handler answered.
    AfterCommand(pTarget, nID);
    return bResult;
}

} // namespace tv
