// Window message dispatch: the lookup cache over the message maps, the call
// of a handler by its signature kind, command and notification routing and
// the reflection of notifications to the controls that sent them.

#include "Mac/MacMFC/Wnd.h"

#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QObject>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace tv {

namespace {

// Window handles travel through message parameters as integers holding a QObject pointer.
// FromHandle may find no window object, so a handler that receives the result can be given null.
CWnd* WindowOf(UINT_PTR nHandle)
{
    return CWnd::FromHandle(reinterpret_cast<QObject*>(nHandle));
}

// Each half goes through short so that a coordinate left of or above the origin keeps its sign: a
// low word of 0xFFFF becomes x = -1, not 65535.
CPoint SignedPoint(LPARAM lParam)
{
    return CPoint(static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                  static_cast<short>(HIWORD(static_cast<DWORD>(lParam))));
}

// The cast to DWORD drops the upper half of a 64-bit parameter first, so the word is bits 0 to 15
// whatever the pointer width.
UINT LoWord(UINT_PTR nValue)
{
    return LOWORD(static_cast<DWORD>(nValue));
}

// Gives bits 16 to 31, not the topmost bits of a 64-bit value: 0x0201FFFE yields 0x0201.
UINT HiWord(UINT_PTR nValue)
{
    return HIWORD(static_cast<DWORD>(nValue));
}

// The device context a handler gets for a painter handle: with bLiveFirst
// the live device context that draws with the painter, when there is one;
// otherwise a temporary one that borrows the painter and gives it back when
// it goes. With bLiveFirst a null handle gives none.
class HandlerDC {
public:
    HandlerDC(HDC hDC, bool bLiveFirst) : m_pDC(bLiveFirst ? CDC::FromHandle(hDC) : nullptr)
    {
        // Without bLiveFirst a temporary is made even for a null handle, so the handler then gets
        // a non-null device context with no painter behind it.
        if (m_pDC == nullptr && (hDC != nullptr || !bLiveFirst)) {
            m_pTemporary = std::make_unique<CDC>();
            m_pTemporary->Attach(hDC);
            m_pDC = m_pTemporary.get();
        }
    }
    ~HandlerDC()
    {
        // The destructor body runs before the members are destroyed, so the painter is already
        // detached when the temporary CDC goes.
        if (m_pTemporary)
            m_pTemporary->Detach();
    }
    HandlerDC(const HandlerDC&) = delete;
    HandlerDC& operator=(const HandlerDC&) = delete;

    CDC* Get() const { return m_pDC; }

private:
    std::unique_ptr<CDC> m_pTemporary;
    CDC* m_pDC;
};

// The window object of a control-colour record's widget; a widget without
// one gets a temporary window object, bound for the handler's call only.
class ControlColorWnd {
public:
    explicit ControlColorWnd(HWND hWnd) : m_pWnd(CWnd::FromHandle(hWnd))
    {
        // A special handle stands for no real widget, so nothing is bound to it and Get() stays
        // null; the handler has to allow for that.
        if (m_pWnd == nullptr && !IsSpecialHandle(hWnd)) {
            m_temporary.m_hWnd = hWnd;
            m_temporary.AttachWidget();
            m_pWnd = &m_temporary;
        }
    }
    ~ControlColorWnd()
    {
        // The address comparison tells whether the constructor bound the temporary. A window
        // object found by FromHandle belongs to someone else and must stay attached.
        if (m_pWnd == &m_temporary)
            m_temporary.Detach();
    }
    // m_pWnd may point at this object's own m_temporary, so a copied pointer would refer to the
    // source object and not to the copy.
    ControlColorWnd(const ControlColorWnd&) = delete;
    ControlColorWnd& operator=(const ControlColorWnd&) = delete;

    CWnd* Get() const { return m_pWnd; }

private:
    CWnd m_temporary;
    CWnd* m_pWnd;
};

// The process-wide cache of message-map lookups: a row remembers the entry
// a (message, map) pair found, or that it found none.
class MessageCache {
public:
    // Message and map together are the key. A null pEntry under a matching key is a remembered
    // miss, not an unfilled row.
    struct Row {
        UINT nMessage = 0;
        const AFX_MSGMAP_ENTRY* pEntry = nullptr;
        const AFX_MSGMAP* pMap = nullptr;
    };

    static Row& RowOf(UINT nMessage, const AFX_MSGMAP* pMap)
    {
        // One table serves every window. Each pair has exactly one possible row, so two pairs with
        // the same index keep replacing each other, which costs a new search but never gives a
        // wrong entry.
        static std::array<Row, 512> rows;   // GUI thread only
        const auto nMapBits = static_cast<UINT>(reinterpret_cast<uintptr_t>(pMap));
        // The mask keeps nine bits, 0 to 511, and has to stay one less than the row count. For
        // example, message 0x00F with a map address ending in 0x1A0 gives row 0x1AF, which is 431.
        return rows[(nMessage ^ nMapBits) & 0x1FF];
    }
};

} // namespace

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// DefWindowProc runs only when OnWndMsg reports the message as unhandled; a handler's result, even
// 0, is otherwise returned as it is.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

// Spots a mouse press on a window that a popup has disabled. In WM_SETCURSOR the low word of
// lParam is the hit test, with -2 for an error, and the high word is the mouse message: 0x0201FFFE
// means -2 and WM_LBUTTONDOWN.
BOOL CWnd::IsSwallowedByPopup(UINT message, LPARAM lParam) const
{
    if (message != WM_SETCURSOR || static_cast<short>(LoWord(static_cast<UINT_PTR>(lParam))) != -2)
        return FALSE;
    const UINT nMouseMessage = HiWord(static_cast<UINT_PTR>(lParam));
    if (nMouseMessage != WM_LBUTTONDOWN && nMouseMessage != WM_RBUTTONDOWN && nMouseMessage != WM_MBUTTONDOWN)
        return FALSE;
    CWnd* pTop = GetTopLevelParent();
    if (pTop == nullptr)
        return FALSE;
    HWND hPopup = tv::GetLastActivePopup(pTop->m_hWnd);
    // The press is swallowed only while the popup is a real, enabled window that is not active
    // yet. Once it is active, the message takes its usual way through the message map.
    return !IsSpecialHandle(hPopup) && hPopup != tv::GetActiveWindow() && tv::IsWindowEnabled(hPopup);
}

// Sorts a message into one of four routes: commands, notifications, presses swallowed for a popup,
// and the cached message-map lookup. *pResult is written only when the message was handled and
// pResult is not null, so callers should set their own default first.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    BOOL bHandled = FALSE;
    if (message == WM_COMMAND) {
        bHandled = OnCommand(wParam, lParam);
        // Set whether or not the command found a handler; the check at the end passes it on only
        // for a handled one.
        lResult = 1;
    } else if (message == WM_NOTIFY) {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        // OnNotify needs the sender's handle both to reflect the notification and to obtain its
        // control ID, so a header without one stops here.
        if (pHeader == nullptr || pHeader->hwndFrom == nullptr)
            return FALSE;
        bHandled = OnNotify(wParam, lParam, &lResult);
    } else if (IsSwallowedByPopup(message, lParam)) {
        bHandled = TRUE;
        lResult = 1;
    } else {
        const AFX_MSGMAP* pMap = GetMessageMap();
        MessageCache::Row& row = MessageCache::RowOf(message, pMap);
        // Both halves of the key are compared because different pairs share a row. A failed search
        // is stored as well, so a message the map does not handle is searched for once and then
        // refused at once while the row lasts.
        if (row.nMessage != message || row.pMap != pMap) {
            row.nMessage = message;
            row.pMap = pMap;
            row.pEntry = AfxFindWindowMessageEntry(pMap, message);
        }
        if (row.pEntry == nullptr)
            return FALSE;
        // Registered messages skip the signature switch: their handler takes wParam and lParam
        // unchanged, and they count as handled whatever it returns.
        if (message >= WM_REGISTERED_FIRST) {
            lResult = (this->*row.pEntry->pfn.pfn_l_w_l)(wParam, lParam);
            bHandled = TRUE;
        } else {
            // The entry itself is passed, not the row. A handler may dispatch further messages
            // that refill this row, so the row must not be read again after the call.
            bHandled = DispatchMessageEntry(*row.pEntry, wParam, lParam, lResult);
        }
    }
    if (bHandled && pResult != nullptr)
        *pResult = lResult;
    return bHandled;
}

// Unpacks wParam and lParam as the entry's signature demands and calls the matching member of the
// function union; a case that picks the wrong member would call the handler with the wrong
// arguments. Handlers without a return value leave lResult as the caller set it, except for the
// owner-draw kinds, which set 1. The answer is TRUE apart from a missing colour record and the two
// kinds whose result also decides whether the message was handled.
BOOL CWnd::DispatchMessageEntry(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    const MessageMapFunctions& pfn = entry.pfn;
    const UINT nLoW = LoWord(wParam);
    const UINT nHiW = HiWord(wParam);
    const auto nLParam = static_cast<UINT_PTR>(lParam);
    const UINT nLoL = LoWord(nLParam);
    const UINT nHiL = HiWord(nLParam);
    switch (entry.nSig) {
    case AfxSig_bD: {
        const HandlerDC dc(reinterpret_cast<HDC>(wParam), true);
        lResult = (this->*pfn.pfn_b_D)(dc.Get());
        break;
    }
    case AfxSig_vD: {
        const HandlerDC dc(reinterpret_cast<HDC>(wParam), true);
        (this->*pfn.pfn_v_D)(dc.Get());
        break;
    }
    case AfxSig_hDWw:
    // Both kinds read the same AFX_CTLCOLOR record. The AfxSig_hDw handler gets no window
    // argument, while the other needs the control's window object, which may be a temporary that
    // lives only until the call returns.
    case AfxSig_hDw: {
        const auto* pCtlColor = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);
        if (pCtlColor == nullptr)
            return FALSE;
        const HandlerDC dc(pCtlColor->hDC, false);
        HBRUSH hBrush = nullptr;
        if (entry.nSig == AfxSig_hDw) {
            hBrush = (this->*pfn.pfn_h_D_u)(dc.Get(), pCtlColor->nCtlType);
        } else {
            const ControlColorWnd control(pCtlColor->hWnd);
            hBrush = (this->*pfn.pfn_h_D_W_u)(dc.Get(), control.Get(), pCtlColor->nCtlType);
        }
        lResult = reinterpret_cast<LRESULT>(hBrush);
        break;
    }
    case AfxSig_bb:
        lResult = (this->*pfn.pfn_b_b)(static_cast<BOOL>(wParam));
        break;
    case AfxSig_iu:
    case AfxSig_iw2:
        lResult = (this->*pfn.pfn_i_u)(static_cast<UINT>(wParam));
        break;
    case AfxSig_iw:
        lResult = (this->*pfn.pfn_i_w)(wParam);
        break;
    case AfxSig_bWuu:
    case AfxSig_iWuu:
        lResult = (this->*pfn.pfn_b_W_u_u)(WindowOf(wParam), nLoL, nHiL);
        break;
    case AfxSig_iWl:
        lResult = (this->*pfn.pfn_i_W_l)(WindowOf(wParam), lParam);
        break;
    case AfxSig_il:
    case AfxSig_is:
        lResult = (this->*pfn.pfn_i_s)(reinterpret_cast<CREATESTRUCT*>(lParam));
        break;
    case AfxSig_iuWu:
        lResult = (this->*pfn.pfn_i_u_W_u)(nLoW, WindowOf(nLParam), nHiW);
        break;
    case AfxSig_iuu:
        lResult = (this->*pfn.pfn_i_u_u)(nLoW, nHiW);
        break;
    case AfxSig_lwl:
        lResult = (this->*pfn.pfn_l_w_l)(wParam, lParam);
        break;
    // No menu object is supplied for the menu signatures: this handler and those of AfxSig_vM and
    // AfxSig_vMwb receive null.
    case AfxSig_lwwM:
        lResult = (this->*pfn.pfn_l_u_u_M)(nLoW, nHiW, nullptr);
        break;
    case AfxSig_vv:
        (this->*pfn.pfnCmd_v_v)();
        break;
    case AfxSig_vw:
        (this->*pfn.pfnCmd_v_u)(static_cast<UINT>(wParam));
        break;
    case AfxSig_vbu:
        (this->*pfn.pfn_v_b_u)(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case AfxSig_vww:
        (this->*pfn.pfn_v_u_u)(nLoW, nHiW);
        break;
    // The words are sign-extended here, so 0xFFFB arrives as -5. AfxSig_vwii below passes the same
    // word as 65531.
    case AfxSig_vvii:
        (this->*pfn.pfn_v_i_i)(static_cast<short>(nLoL), static_cast<short>(nHiL));
        break;
    case AfxSig_vwww:
        (this->*pfn.pfn_v_u_u_u)(static_cast<UINT>(wParam), nLoL, nHiL);
        break;
    case AfxSig_vwii:
        (this->*pfn.pfn_v_u_i_i)(static_cast<UINT>(wParam), static_cast<int>(nLoL), static_cast<int>(nHiL));
        break;
    case AfxSig_vwW:
        (this->*pfn.pfn_v_u_W)(static_cast<UINT>(wParam), WindowOf(nLParam));
        break;
    case AfxSig_uu:
        lResult = static_cast<LRESULT>((this->*pfn.pfn_u_u)(static_cast<UINT>(wParam)));
        break;
    case AfxSig_iv:
        lResult = (this->*pfn.pfn_i_v)();
        break;
    case AfxSig_vwl:
        (this->*pfn.pfn_v_w_l)(wParam, lParam);
        break;
    // The flag is worked out by comparison: the window is being activated when lParam names it.
    // The lParam window is passed first and the wParam window second.
    case AfxSig_vbWW:
        (this->*pfn.pfn_v_b_W_W)(reinterpret_cast<HWND>(lParam) == m_hWnd, WindowOf(nLParam), WindowOf(wParam));
        break;
    case AfxSig_vM:
        (this->*pfn.pfn_v_M)(nullptr);
        break;
    case AfxSig_vMwb:
        (this->*pfn.pfn_v_M_u_b)(nullptr, nLoL, static_cast<BOOL>(nHiL));
        break;
    case AfxSig_vW:
        (this->*pfn.pfn_v_W)(WindowOf(wParam));
        break;
    // Calls the same function type as AfxSig_vW, but takes the window from lParam instead of
    // wParam.
    case AfxSig_vW2:
        (this->*pfn.pfn_v_W)(WindowOf(nLParam));
        break;
    case AfxSig_vWww:
        (this->*pfn.pfn_v_W_u_u)(WindowOf(wParam), nLoL, nHiL);
        break;
    case AfxSig_vWp:
        (this->*pfn.pfn_v_W_p)(WindowOf(wParam), SignedPoint(lParam));
        break;
    case AfxSig_vWh:
        (this->*pfn.pfn_v_W_l)(WindowOf(wParam), lParam);
        break;
    case AfxSig_lv:
        lResult = (this->*pfn.pfn_l_v)();
        break;
    case AfxSig_vwWb:
        (this->*pfn.pfn_v_u_W_b)(nLoW, WindowOf(nLParam), static_cast<BOOL>(nHiW));
        break;
    case AfxSig_vwwW:
        // Positions above 32767 arrive negative.
        (this->*pfn.pfn_v_u_u_W)(static_cast<UINT>(static_cast<short>(nLoW)), static_cast<UINT>(static_cast<short>(nHiW)),
                                 WindowOf(nLParam));
        break;
    case AfxSig_vww2:
        (this->*pfn.pfn_v_i_i)(static_cast<short>(nLoW), static_cast<short>(nHiW));
        break;
    case AfxSig_vs:
    case AfxSig_vCALC:
        (this->*pfn.pfnCmd_v_pv)(reinterpret_cast<void*>(lParam));
        break;
    case AfxSig_vwp:
    case AfxSig_vPOS:
        (this->*pfn.pfn_v_u_l)(static_cast<UINT>(wParam), lParam);
        break;
    // The handler returns nothing, so 1 is reported on its behalf.
    case AfxSig_vOWNER:
    case AfxSig_vOWNER2:
        (this->*pfn.pfn_v_i_s)(static_cast<int>(wParam), reinterpret_cast<void*>(lParam));
        lResult = 1;
        break;
    case AfxSig_iis:
        lResult = (this->*pfn.pfn_i_i_s)(static_cast<int>(wParam), reinterpret_cast<void*>(lParam));
        break;
    case AfxSig_wp:
        lResult = static_cast<LRESULT>((this->*pfn.pfn_u_p)(SignedPoint(lParam)));
        break;
    case AfxSig_wv:
        lResult = static_cast<LRESULT>((this->*pfn.pfn_u_v)());
        break;
    case AfxSig_vwwh:
        (this->*pfn.pfn_v_u_u_l)(nLoW, nHiW, lParam);
        break;
    case AfxSig_vwp2:
        (this->*pfn.pfn_v_u_p)(static_cast<UINT>(wParam), SignedPoint(lParam));
        break;
    case AfxSig_bwsp:
        // The point's words are taken unsigned.
        lResult = (this->*pfn.pfn_b_u_s_p)(nLoW, static_cast<short>(nHiW),
                                           CPoint(static_cast<int>(nLoL), static_cast<int>(nHiL)));
        // A zero result also means unhandled, so WindowProc goes on to DefWindowProc.
        return lResult != 0;
    // Here the sense is reversed: 0 counts as handled, while a non-zero result makes OnWndMsg
    // return FALSE without storing that value.
    case AfxSig_lv_refuse:
        lResult = (this->*pfn.pfn_l_v)();
        return lResult == 0;
    default:
        // Command rows and unknown codes call nothing.
        break;
    }
    return TRUE;
}

// A non-zero lParam names the control that sent the command. That control is offered it first
// through OnChildNotify, and it goes on to OnCmdMsg only if refused there. An ID of 0 ends the
// routing, but for a control only after the reflection, so a control without an ID can still
// handle its own command.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LoWord(wParam);
    int nCode = static_cast<int>(HiWord(wParam));
    if (lParam != 0) {
        CWnd* pControl = WindowOf(static_cast<UINT_PTR>(lParam));
        if (pControl == nullptr)
            return FALSE;
        if (pControl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
        if (nID == 0)
            return FALSE;
    } else {
        if (nID == 0)
            return FALSE;
        // Commands without a control are first asked for their state through the same OnCmdMsg
        // routing. The high word of wParam is then dropped in favour of CN_COMMAND, so a handler
        // cannot tell from the code how the command was started.
        CTestCmdUI state;
        state.m_nID = static_cast<int>(nID);
        OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;   // a disabled command is swallowed
        nCode = static_cast<int>(CN_COMMAND);
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader == nullptr)
        return FALSE;
    // The sending control may handle its own notification.
    CWnd* pSender = FromHandle(pHeader->hwndFrom);
    if (pSender != nullptr && pSender->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    // The ID comes from the sending widget, not from wParam, which is handed on only in the
    // reflection above.
    const UINT nID = LoWord(static_cast<UINT_PTR>(tv::GetDlgCtrlID(pHeader->hwndFrom)));
    // Lives on the stack, so a handler must not keep the pointer beyond the call. A handler's
    // result goes back through its pResult member.
    AFX_NOTIFY notify{pResult, pHeader};
    // Packs the message into the upper half and the low word of the notification code into the
    // lower. With WM_NOTIFY at 0x4E, a code of -12 becomes 0x004EFFF4.
    const int nCode = static_cast<int>((WM_NOTIFY << 16) | LoWord(pHeader->code));
    return OnCmdMsg(nID, nCode, &notify, nullptr);
}

// Runs on the control rather than its parent. TRUE means the control dealt with the message, and
// OnCommand and OnNotify then stop before trying the parent's handlers.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_CHARTOITEM:
    case WM_VKEYTOITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
        // Adding WM_REFLECT_BASE lets the control's map tell a message about itself from one of
        // the same number sent to it by its own children. The shifted number goes through the
        // usual cached lookup.
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_NOTIFY: {
        auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
        if (pHeader == nullptr)
            return FALSE;
        AFX_NOTIFY notify{pResult, pHeader};
        const UINT nCode = ((WM_REFLECT_BASE + WM_NOTIFY) << 16) | LoWord(pHeader->code);
        // The qualified call bypasses overrides of OnCmdMsg, so the reflected code is not routed
        // on by them. The ID is 0 because the receiver is the sender itself.
        return CCmdTarget::OnCmdMsg(0, static_cast<int>(nCode), &notify, nullptr);
    }
    case WM_COMMAND: {
        const UINT nCode = ((WM_REFLECT_BASE + WM_COMMAND) << 16) | HiWord(wParam);
        if (!CCmdTarget::OnCmdMsg(0, static_cast<int>(nCode), nullptr, nullptr))
            return FALSE;
        if (pResult != nullptr)
            *pResult = 1;
        return TRUE;
    }
    default:
        // The control-colour messages have consecutive numbers, so a range check covers them.
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
            return ReflectControlColor(message, wParam, pResult);
        return FALSE;
    }
}

// Wraps the painter handle in the record that DispatchMessageEntry reads back from lParam. The
// control type is the offset from WM_CTLCOLORMSGBOX: WM_CTLCOLORSTATIC, 0x138 - 0x132, gives 6. A
// null brush counts as unhandled, so the caller can still look for a colour elsewhere.
BOOL CWnd::ReflectControlColor(UINT message, WPARAM wParam, LRESULT* pResult)
{
    AFX_CTLCOLOR ctlColor{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
    LRESULT lResult = 0;
    if (!OnWndMsg(WM_REFLECT_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctlColor), &lResult) || lResult == 0)
        return FALSE;
    if (pResult != nullptr)
        *pResult = lResult;
    return TRUE;
}

} // namespace tv
