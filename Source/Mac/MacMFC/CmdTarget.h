#pragma once
// Command targets, their message maps and the dispatch of commands,
// update requests and notifications to handler member functions.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/Point.h"

namespace tv {

class CCmdTarget;
class CCmdUI;
class CDC;
class CMenu;
class CWnd;
struct CREATESTRUCTA;

// Notification code of a plain command and of an update request.
constexpr UINT CN_COMMAND = 0;
constexpr UINT CN_UPDATE_COMMAND_UI = 0xFFFFFFFF;

// Signature codes of message-map rows: the handler's form and how it is
// called. Window messages take their arguments from wParam and lParam: LO and
// HI are their low and high words, "window" the window object of a widget
// handle; a handler that answers gives the message's result. "DC" is the
// device context of a painter handle, a temporary one over the handle when
// no live device context draws with it.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,              // ends an entry table
    AfxSig_bD = 1,               // BOOL (DC of wParam)
    AfxSig_bb = 2,               // BOOL (BOOL wParam)
    AfxSig_iu = 3,               // int (UINT wParam)
    AfxSig_iw = 4,               // int (WPARAM)
    AfxSig_bWuu = 5,             // BOOL (window of wParam, LO(lParam), HI(lParam))
    AfxSig_iWl = 6,              // int (window of wParam, lParam)
    AfxSig_il = 7,               // int (CREATESTRUCT* lParam)
    AfxSig_hDWw = 8,             // HBRUSH (DC, window, type) of the control-colour record at lParam
    AfxSig_hDw = 9,              // HBRUSH (DC, type) of the control-colour record at lParam
    AfxSig_iuWu = 10,            // int (LO(wParam), window of lParam, HI(wParam))
    AfxSig_iuu = 11,             // int (LO(wParam), HI(wParam))
    AfxSig_iWuu = 12,            // as 5
    AfxSig_is = 13,              // as 7
    AfxSig_lwl = 14,             // LRESULT (WPARAM, LPARAM)
    AfxSig_lwwM = 15,            // LRESULT (LO(wParam), HI(wParam), null menu)
    AfxSig_vv = 16,              // void ()
    AfxSig_vw = 17,              // void (UINT wParam)
    AfxSig_vbu = 18,             // void (BOOL wParam, UINT lParam)
    AfxSig_vww = 19,             // void (LO(wParam), HI(wParam))
    AfxSig_vvii = 20,            // void (LO(lParam), HI(lParam)), both signed
    AfxSig_vwww = 21,            // void (UINT wParam, LO(lParam), HI(lParam))
    AfxSig_vwii = 22,            // void (UINT wParam, LO(lParam), HI(lParam)) as ints
    AfxSig_vwW = 23,             // void (UINT wParam, window of lParam)
    AfxSig_iw2 = 24,             // as 3
    AfxSig_uu = 25,              // UINT (UINT wParam)
    AfxSig_iv = 26,              // int ()
    AfxSig_vwl = 27,             // void (WPARAM, LPARAM)
    AfxSig_vbWW = 28,            // void (lParam is this window, window of lParam, window of wParam)
    AfxSig_vD = 29,              // void (DC of wParam)
    AfxSig_vM = 30,              // void (null menu)
    AfxSig_vMwb = 31,            // void (null menu, LO(lParam), HI(lParam))
    AfxSig_vW = 32,              // void (window of wParam)
    AfxSig_vW2 = 33,             // void (window of lParam)
    AfxSig_vWww = 34,            // void (window of wParam, LO(lParam), HI(lParam))
    AfxSig_vWp = 35,             // void (window of wParam, point of lParam)
    AfxSig_vWh = 36,             // void (window of wParam, lParam)
    AfxSig_lv = 37,              // LRESULT ()
    AfxSig_vwWb = 38,            // void (LO(wParam), window of lParam, HI(wParam))
    AfxSig_vwwW = 39,            // void (LO(wParam), HI(wParam), window of lParam), words signed
    AfxSig_vww2 = 40,            // void (LO(wParam), HI(wParam)), both signed
    AfxSig_vs = 41,              // void (void* lParam)
    AfxSig_vwp = 42,             // void (UINT wParam, lParam)
    AfxSig_vOWNER = 43,          // void (int wParam, void* lParam); result 1
    AfxSig_iis = 44,             // int (int wParam, void* lParam)
    AfxSig_wp = 45,              // UINT (point of lParam)
    AfxSig_wv = 46,              // UINT ()
    AfxSig_vPOS = 47,            // as 42
    AfxSig_vCALC = 48,           // as 41
    AfxSig_vwwh = 49,            // void (LO(wParam), HI(wParam), lParam)
    AfxSig_vwp2 = 50,            // void (UINT wParam, point of lParam)
    AfxSig_vOWNER2 = 51,         // as 43
    AfxSig_bwsp = 52,            // BOOL (LO(wParam), short HI(wParam), unsigned point of lParam); 0 is unhandled
    AfxSigCmd_v = 53,            // void ()
    AfxSigCmd_b = 54,            // BOOL ()
    AfxSigCmd_RANGE = 55,        // void (UINT id)
    AfxSigCmd_EX = 56,           // BOOL (UINT id)
    AfxSigNotify_v = 57,         // void (NMHDR*, LRESULT*)
    AfxSigNotify_b = 58,         // BOOL (NMHDR*, LRESULT*)
    AfxSigNotify_RANGE = 59,     // void (UINT id, NMHDR*, LRESULT*)
    AfxSigNotify_EX = 60,        // BOOL (UINT id, NMHDR*, LRESULT*)
    AfxSigCmdUI = 61,            // void (CCmdUI*)
    AfxSigCmdUI_RANGE = 62,      // void (CCmdUI*, UINT id)
    AfxSigCmd_v_pv = 63,         // void (void* extra)
    AfxSigCmd_b_pv = 64,         // BOOL (void* extra)
    AfxSig_lv_refuse = 65,       // LRESULT (); a non-zero result is unhandled
};

// Messages from this number on are registered at run time.
constexpr UINT WM_REGISTERED_FIRST = 0xC000;

// The handler of a row. Each member is a member-function pointer of
// CCmdTarget converted from the declaring class's, so it carries the
// adjustment from the command-target part to the declaring object; the member
// that is set is the one the row's signature code names (AfxSigHandler).
union MessageMapFunctions {
    void (CCmdTarget::*pfnCmd_v_v)();
    void (CCmdTarget::*pfn_v_w_l)(WPARAM, LPARAM);
    BOOL (CCmdTarget::*pfnCmd_b_v)();
    void (CCmdTarget::*pfnCmd_v_u)(UINT);
    BOOL (CCmdTarget::*pfnCmd_b_u)(UINT);
    void (CCmdTarget::*pfnNotify_v_NMHDR_pl)(NMHDR*, LRESULT*);
    BOOL (CCmdTarget::*pfnNotify_b_NMHDR_pl)(NMHDR*, LRESULT*);
    void (CCmdTarget::*pfnNotify_v_u_NMHDR_pl)(UINT, NMHDR*, LRESULT*);
    BOOL (CCmdTarget::*pfnNotify_b_u_NMHDR_pl)(UINT, NMHDR*, LRESULT*);
    void (CCmdTarget::*pfnCmdUI_v_C)(CCmdUI*);
    void (CCmdTarget::*pfnCmdUI_v_C_u)(CCmdUI*, UINT);
    void (CCmdTarget::*pfnCmd_v_pv)(void*);
    BOOL (CCmdTarget::*pfnCmd_b_pv)(void*);

    // Window-message handlers.
    BOOL (CCmdTarget::*pfn_b_b)(BOOL);
    int (CCmdTarget::*pfn_i_u)(UINT);
    int (CCmdTarget::*pfn_i_w)(WPARAM);
    BOOL (CCmdTarget::*pfn_b_W_u_u)(CWnd*, UINT, UINT);
    int (CCmdTarget::*pfn_i_W_l)(CWnd*, LPARAM);
    int (CCmdTarget::*pfn_i_s)(CREATESTRUCTA*);
    int (CCmdTarget::*pfn_i_u_W_u)(UINT, CWnd*, UINT);
    int (CCmdTarget::*pfn_i_u_u)(UINT, UINT);
    LRESULT (CCmdTarget::*pfn_l_w_l)(WPARAM, LPARAM);
    LRESULT (CCmdTarget::*pfn_l_u_u_M)(UINT, UINT, CMenu*);
    void (CCmdTarget::*pfn_v_b_u)(BOOL, UINT);
    void (CCmdTarget::*pfn_v_u_u)(UINT, UINT);
    void (CCmdTarget::*pfn_v_i_i)(int, int);
    void (CCmdTarget::*pfn_v_u_u_u)(UINT, UINT, UINT);
    void (CCmdTarget::*pfn_v_u_i_i)(UINT, int, int);
    void (CCmdTarget::*pfn_v_u_W)(UINT, CWnd*);
    UINT (CCmdTarget::*pfn_u_u)(UINT);
    int (CCmdTarget::*pfn_i_v)();
    void (CCmdTarget::*pfn_v_b_W_W)(BOOL, CWnd*, CWnd*);
    void (CCmdTarget::*pfn_v_M)(CMenu*);
    void (CCmdTarget::*pfn_v_M_u_b)(CMenu*, UINT, BOOL);
    void (CCmdTarget::*pfn_v_W)(CWnd*);
    void (CCmdTarget::*pfn_v_W_u_u)(CWnd*, UINT, UINT);
    void (CCmdTarget::*pfn_v_W_p)(CWnd*, CPoint);
    void (CCmdTarget::*pfn_v_W_l)(CWnd*, LPARAM);
    LRESULT (CCmdTarget::*pfn_l_v)();
    void (CCmdTarget::*pfn_v_u_W_b)(UINT, CWnd*, BOOL);
    void (CCmdTarget::*pfn_v_u_u_W)(UINT, UINT, CWnd*);
    void (CCmdTarget::*pfn_v_u_l)(UINT, LPARAM);
    void (CCmdTarget::*pfn_v_i_s)(int, void*);
    int (CCmdTarget::*pfn_i_i_s)(int, void*);
    UINT (CCmdTarget::*pfn_u_p)(CPoint);
    UINT (CCmdTarget::*pfn_u_v)();
    void (CCmdTarget::*pfn_v_u_u_l)(UINT, UINT, LPARAM);
    void (CCmdTarget::*pfn_v_u_p)(UINT, CPoint);
    BOOL (CCmdTarget::*pfn_b_u_s_p)(UINT, short, CPoint);
    BOOL (CCmdTarget::*pfn_b_D)(CDC*);
    HBRUSH (CCmdTarget::*pfn_h_D_W_u)(CDC*, CWnd*, UINT);
    HBRUSH (CCmdTarget::*pfn_h_D_u)(CDC*, UINT);
    void (CCmdTarget::*pfn_v_D)(CDC*);
};

// Per signature code: the exact handler type and the union member it fills.
// Codes without a specialisation cannot be written with the row macros.
template <UINT_PTR nSig>
struct AfxSigHandler;

#define TV_SIG_HANDLER(sig, member, ...)                                      \
    template <>                                                               \
    struct AfxSigHandler<sig> {                                               \
        using Pmf = __VA_ARGS__;                                              \
        static constexpr MessageMapFunctions Make(Pmf pfn) { return {.member = pfn}; } \
    };

TV_SIG_HANDLER(AfxSig_vv, pfnCmd_v_v, void (CCmdTarget::*)())
TV_SIG_HANDLER(AfxSig_vwl, pfn_v_w_l, void (CCmdTarget::*)(WPARAM, LPARAM))
TV_SIG_HANDLER(AfxSigCmd_v, pfnCmd_v_v, void (CCmdTarget::*)())
TV_SIG_HANDLER(AfxSigCmd_b, pfnCmd_b_v, BOOL (CCmdTarget::*)())
TV_SIG_HANDLER(AfxSigCmd_RANGE, pfnCmd_v_u, void (CCmdTarget::*)(UINT))
TV_SIG_HANDLER(AfxSigCmd_EX, pfnCmd_b_u, BOOL (CCmdTarget::*)(UINT))
TV_SIG_HANDLER(AfxSigNotify_v, pfnNotify_v_NMHDR_pl, void (CCmdTarget::*)(NMHDR*, LRESULT*))
TV_SIG_HANDLER(AfxSigNotify_b, pfnNotify_b_NMHDR_pl, BOOL (CCmdTarget::*)(NMHDR*, LRESULT*))
TV_SIG_HANDLER(AfxSigNotify_RANGE, pfnNotify_v_u_NMHDR_pl, void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*))
TV_SIG_HANDLER(AfxSigNotify_EX, pfnNotify_b_u_NMHDR_pl, BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*))
TV_SIG_HANDLER(AfxSigCmdUI, pfnCmdUI_v_C, void (CCmdTarget::*)(CCmdUI*))
TV_SIG_HANDLER(AfxSigCmdUI_RANGE, pfnCmdUI_v_C_u, void (CCmdTarget::*)(CCmdUI*, UINT))
TV_SIG_HANDLER(AfxSigCmd_v_pv, pfnCmd_v_pv, void (CCmdTarget::*)(void*))
TV_SIG_HANDLER(AfxSigCmd_b_pv, pfnCmd_b_pv, BOOL (CCmdTarget::*)(void*))
TV_SIG_HANDLER(AfxSig_bb, pfn_b_b, BOOL (CCmdTarget::*)(BOOL))
TV_SIG_HANDLER(AfxSig_iu, pfn_i_u, int (CCmdTarget::*)(UINT))
TV_SIG_HANDLER(AfxSig_iw2, pfn_i_u, int (CCmdTarget::*)(UINT))
TV_SIG_HANDLER(AfxSig_iw, pfn_i_w, int (CCmdTarget::*)(WPARAM))
TV_SIG_HANDLER(AfxSig_bWuu, pfn_b_W_u_u, BOOL (CCmdTarget::*)(CWnd*, UINT, UINT))
TV_SIG_HANDLER(AfxSig_iWuu, pfn_b_W_u_u, int (CCmdTarget::*)(CWnd*, UINT, UINT))
TV_SIG_HANDLER(AfxSig_iWl, pfn_i_W_l, int (CCmdTarget::*)(CWnd*, LPARAM))
TV_SIG_HANDLER(AfxSig_il, pfn_i_s, int (CCmdTarget::*)(CREATESTRUCTA*))
TV_SIG_HANDLER(AfxSig_is, pfn_i_s, int (CCmdTarget::*)(CREATESTRUCTA*))
TV_SIG_HANDLER(AfxSig_iuWu, pfn_i_u_W_u, int (CCmdTarget::*)(UINT, CWnd*, UINT))
TV_SIG_HANDLER(AfxSig_iuu, pfn_i_u_u, int (CCmdTarget::*)(UINT, UINT))
TV_SIG_HANDLER(AfxSig_lwl, pfn_l_w_l, LRESULT (CCmdTarget::*)(WPARAM, LPARAM))
TV_SIG_HANDLER(AfxSig_lwwM, pfn_l_u_u_M, LRESULT (CCmdTarget::*)(UINT, UINT, CMenu*))
TV_SIG_HANDLER(AfxSig_vw, pfnCmd_v_u, void (CCmdTarget::*)(UINT))
TV_SIG_HANDLER(AfxSig_vbu, pfn_v_b_u, void (CCmdTarget::*)(BOOL, UINT))
TV_SIG_HANDLER(AfxSig_vww, pfn_v_u_u, void (CCmdTarget::*)(UINT, UINT))
TV_SIG_HANDLER(AfxSig_vvii, pfn_v_i_i, void (CCmdTarget::*)(int, int))
TV_SIG_HANDLER(AfxSig_vww2, pfn_v_i_i, void (CCmdTarget::*)(int, int))
TV_SIG_HANDLER(AfxSig_vwww, pfn_v_u_u_u, void (CCmdTarget::*)(UINT, UINT, UINT))
TV_SIG_HANDLER(AfxSig_vwii, pfn_v_u_i_i, void (CCmdTarget::*)(UINT, int, int))
TV_SIG_HANDLER(AfxSig_vwW, pfn_v_u_W, void (CCmdTarget::*)(UINT, CWnd*))
TV_SIG_HANDLER(AfxSig_uu, pfn_u_u, UINT (CCmdTarget::*)(UINT))
TV_SIG_HANDLER(AfxSig_iv, pfn_i_v, int (CCmdTarget::*)())
TV_SIG_HANDLER(AfxSig_vbWW, pfn_v_b_W_W, void (CCmdTarget::*)(BOOL, CWnd*, CWnd*))
TV_SIG_HANDLER(AfxSig_vM, pfn_v_M, void (CCmdTarget::*)(CMenu*))
TV_SIG_HANDLER(AfxSig_vMwb, pfn_v_M_u_b, void (CCmdTarget::*)(CMenu*, UINT, BOOL))
TV_SIG_HANDLER(AfxSig_vW, pfn_v_W, void (CCmdTarget::*)(CWnd*))
TV_SIG_HANDLER(AfxSig_vW2, pfn_v_W, void (CCmdTarget::*)(CWnd*))
TV_SIG_HANDLER(AfxSig_vWww, pfn_v_W_u_u, void (CCmdTarget::*)(CWnd*, UINT, UINT))
TV_SIG_HANDLER(AfxSig_vWp, pfn_v_W_p, void (CCmdTarget::*)(CWnd*, CPoint))
TV_SIG_HANDLER(AfxSig_vWh, pfn_v_W_l, void (CCmdTarget::*)(CWnd*, LPARAM))
TV_SIG_HANDLER(AfxSig_lv, pfn_l_v, LRESULT (CCmdTarget::*)())
TV_SIG_HANDLER(AfxSig_lv_refuse, pfn_l_v, LRESULT (CCmdTarget::*)())
TV_SIG_HANDLER(AfxSig_vwWb, pfn_v_u_W_b, void (CCmdTarget::*)(UINT, CWnd*, BOOL))
TV_SIG_HANDLER(AfxSig_vwwW, pfn_v_u_u_W, void (CCmdTarget::*)(UINT, UINT, CWnd*))
TV_SIG_HANDLER(AfxSig_vs, pfnCmd_v_pv, void (CCmdTarget::*)(void*))
TV_SIG_HANDLER(AfxSig_vCALC, pfnCmd_v_pv, void (CCmdTarget::*)(void*))
TV_SIG_HANDLER(AfxSig_vwp, pfn_v_u_l, void (CCmdTarget::*)(UINT, LPARAM))
TV_SIG_HANDLER(AfxSig_vPOS, pfn_v_u_l, void (CCmdTarget::*)(UINT, LPARAM))
TV_SIG_HANDLER(AfxSig_vOWNER, pfn_v_i_s, void (CCmdTarget::*)(int, void*))
TV_SIG_HANDLER(AfxSig_vOWNER2, pfn_v_i_s, void (CCmdTarget::*)(int, void*))
TV_SIG_HANDLER(AfxSig_iis, pfn_i_i_s, int (CCmdTarget::*)(int, void*))
TV_SIG_HANDLER(AfxSig_wp, pfn_u_p, UINT (CCmdTarget::*)(CPoint))
TV_SIG_HANDLER(AfxSig_wv, pfn_u_v, UINT (CCmdTarget::*)())
TV_SIG_HANDLER(AfxSig_vwwh, pfn_v_u_u_l, void (CCmdTarget::*)(UINT, UINT, LPARAM))
TV_SIG_HANDLER(AfxSig_vwp2, pfn_v_u_p, void (CCmdTarget::*)(UINT, CPoint))
TV_SIG_HANDLER(AfxSig_bwsp, pfn_b_u_s_p, BOOL (CCmdTarget::*)(UINT, short, CPoint))
TV_SIG_HANDLER(AfxSig_bD, pfn_b_D, BOOL (CCmdTarget::*)(CDC*))
TV_SIG_HANDLER(AfxSig_hDWw, pfn_h_D_W_u, HBRUSH (CCmdTarget::*)(CDC*, CWnd*, UINT))
TV_SIG_HANDLER(AfxSig_hDw, pfn_h_D_u, HBRUSH (CCmdTarget::*)(CDC*, UINT))
TV_SIG_HANDLER(AfxSig_vD, pfn_v_D, void (CCmdTarget::*)(CDC*))

#undef TV_SIG_HANDLER

// One row of a message map's entry table; a row with signature 0 ends it.
// Window-message rows have code 0 and ids 0. A registered-message row has
// message WM_REGISTERED_FIRST and points at the variable that holds the
// number registered at run time, so that the table stays constant.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;    // the message: WM_COMMAND, WM_NOTIFY, a reflected or a window message
    UINT nCode;       // notification code; CN_UPDATE_COMMAND_UI for update rows
    UINT nID;         // first id handled
    UINT nLastID;     // last id handled
    UINT_PTR nSig;    // AfxSig code
    MessageMapFunctions pfn;
    const UINT* pnRegisteredMessage = nullptr;
};

// One class's map. The base class's map is reached through its getter, so that
// every map is a constant table complete before main; null for CCmdTarget's.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Extra argument of a notification.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Receives the handler that would run, instead of running it.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    MessageMapFunctions pmf;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override;

    // nCode is CN_UPDATE_COMMAND_UI for an update request, else the message in
    // the high word (0 meaning WM_COMMAND) and the notification code in the low.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Window creation hook with which windows attach their form's controls.
    virtual void AttachControls();
    // Marks the Qt event being dispatched as handled; only windows have one.
    virtual void SetQtEventHandled(BOOL bHandled);
    // Whether an in-place text editor is open (the score view answers).
    virtual BOOL IsTextEditing() const;

    // Wait-cursor requests, passed to the application's DoWaitCursor.
    void BeginWaitCursor();
    void EndWaitCursor();

    static const AFX_MSGMAP* GetThisMessageMap();
};

// The first row of the table (up to its end row) whose message and code equal
// the given ones and whose id range holds nID; null when none does.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID);
// The first row of the map chain, from pMap through its bases, for a window
// or thread message: a row of the message with code 0 and id 0, or, from
// WM_REGISTERED_FIRST on, the registered-message row whose variable holds
// the number at this moment; null when no map has one.
const AFX_MSGMAP_ENTRY* AfxFindWindowMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage);

// Calls the handler on the object that declares it with the arguments of its
// signature code, or only reports it through pHandlerInfo.
BOOL AfxDispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, const MessageMapFunctions& pfn, void* pExtra,
                       UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo);

} // namespace tv

// Declares the message map of a class derived from CCmdTarget. Leaves the
// access at public.
#define DECLARE_MESSAGE_MAP()                                                 \
public:                                                                       \
    const ::tv::AFX_MSGMAP* GetMessageMap() const override;                   \
    static const ::tv::AFX_MSGMAP* GetThisMessageMap();

// The entry table goes between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP; each
// ON_ macro makes one row and supplies its own comma. Tables are constant
// (constexpr) and keep their row order.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                \
    const ::tv::AFX_MSGMAP* theClass::GetMessageMap() const                   \
    {                                                                         \
        return GetThisMessageMap();                                           \
    }                                                                         \
    const ::tv::AFX_MSGMAP* theClass::GetThisMessageMap()                     \
    {                                                                         \
        using ThisClass [[maybe_unused]] = theClass;                          \
        using TheBaseClass = baseClass;                                       \
        static constexpr ::tv::AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                     \
            {0, 0, 0, 0, ::tv::AfxSig_end, {}}};                              \
        static constexpr ::tv::AFX_MSGMAP messageMap = {                      \
            &TheBaseClass::GetThisMessageMap, &_messageEntries[0]};           \
        return &messageMap;                                                   \
    }

// A row of any signature code that has a handler form. The static_cast admits
// only a member function of exactly that form (of this class or a base) and
// converts it to the CCmdTarget form, recording the this-adjustment.
#define TV_MSGMAP_ENTRY(message, code, nFirstID, nLastID, nSig, memberFxn)    \
    {message, code, nFirstID, nLastID, nSig,                                  \
     ::tv::AfxSigHandler<nSig>::Make(static_cast<::tv::AfxSigHandler<nSig>::Pmf>(&ThisClass::memberFxn))},

// A window message handled by a member of the signature code's form.
#define ON_MESSAGE_SIG(message, nSig, memberFxn)                              \
    TV_MSGMAP_ENTRY(message, 0, 0, 0, nSig, memberFxn)

// A private window message, handled as LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                        \
    ON_MESSAGE_SIG(message, ::tv::AfxSig_lwl, memberFxn)

// A message whose number is registered at run time into the UINT variable
// nMessageVariable, handled as LRESULT memberFxn(WPARAM, LPARAM).
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                    \
    {::tv::WM_REGISTERED_FIRST, 0, 0, 0, ::tv::AfxSig_lwl,                    \
     ::tv::AfxSigHandler<::tv::AfxSig_lwl>::Make(                             \
         static_cast<::tv::AfxSigHandler<::tv::AfxSig_lwl>::Pmf>(&ThisClass::memberFxn)), \
     &nMessageVariable},

// A message posted to the thread (no window), handled as
// void memberFxn(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, memberFxn)                                 \
    TV_MSGMAP_ENTRY(message, 0, 0, 0, ::tv::AfxSig_vwl, memberFxn)

// A thread message whose number is registered at run time into the UINT
// variable nMessageVariable, handled as void memberFxn(WPARAM, LPARAM).
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)             \
    {::tv::WM_REGISTERED_FIRST, 0, 0, 0, ::tv::AfxSig_vwl,                    \
     ::tv::AfxSigHandler<::tv::AfxSig_vwl>::Make(                             \
         static_cast<::tv::AfxSigHandler<::tv::AfxSig_vwl>::Pmf>(&ThisClass::memberFxn)), \
     &nMessageVariable},

#define ON_COMMAND(id, memberFxn)                                             \
    TV_MSGMAP_ENTRY(::tv::WM_COMMAND, ::tv::CN_COMMAND, id, id, ::tv::AfxSigCmd_v, memberFxn)
#define ON_COMMAND_EX(id, memberFxn)                                          \
    TV_MSGMAP_ENTRY(::tv::WM_COMMAND, ::tv::CN_COMMAND, id, id, ::tv::AfxSigCmd_EX, memberFxn)
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn)                          \
    TV_MSGMAP_ENTRY(::tv::WM_COMMAND, ::tv::CN_COMMAND, idFirst, idLast, ::tv::AfxSigCmd_RANGE, memberFxn)
#define ON_COMMAND_EX_RANGE(idFirst, idLast, memberFxn)                       \
    TV_MSGMAP_ENTRY(::tv::WM_COMMAND, ::tv::CN_COMMAND, idFirst, idLast, ::tv::AfxSigCmd_EX, memberFxn)
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                   \
    TV_MSGMAP_ENTRY(::tv::WM_COMMAND, ::tv::CN_UPDATE_COMMAND_UI, id, id, ::tv::AfxSigCmdUI, memberFxn)
#define ON_UPDATE_COMMAND_UI_RANGE(idFirst, idLast, memberFxn)                \
    TV_MSGMAP_ENTRY(::tv::WM_COMMAND, ::tv::CN_UPDATE_COMMAND_UI, idFirst, idLast, ::tv::AfxSigCmdUI_RANGE, memberFxn)

// Notification codes are stored as 16-bit values: they reach OnCmdMsg packed
// into the low word of nCode.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                 \
    TV_MSGMAP_ENTRY(::tv::WM_NOTIFY, static_cast<::tv::WORD>(wNotifyCode), id, id, ::tv::AfxSigNotify_v, memberFxn)
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                              \
    TV_MSGMAP_ENTRY(::tv::WM_NOTIFY, static_cast<::tv::WORD>(wNotifyCode), id, id, ::tv::AfxSigNotify_EX, memberFxn)
#define ON_NOTIFY_RANGE(wNotifyCode, idFirst, idLast, memberFxn)              \
    TV_MSGMAP_ENTRY(::tv::WM_NOTIFY, static_cast<::tv::WORD>(wNotifyCode), idFirst, idLast, ::tv::AfxSigNotify_RANGE, memberFxn)
#define ON_NOTIFY_EX_RANGE(wNotifyCode, idFirst, idLast, memberFxn)           \
    TV_MSGMAP_ENTRY(::tv::WM_NOTIFY, static_cast<::tv::WORD>(wNotifyCode), idFirst, idLast, ::tv::AfxSigNotify_EX, memberFxn)

// Control notifications and notifications reflected to the control itself
// (id 0).
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                            \
    TV_MSGMAP_ENTRY(::tv::WM_REFLECT_BASE + ::tv::WM_COMMAND, static_cast<::tv::WORD>(wNotifyCode), 0, 0, ::tv::AfxSigCmd_v, memberFxn)
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                         \
    TV_MSGMAP_ENTRY(::tv::WM_REFLECT_BASE + ::tv::WM_COMMAND, static_cast<::tv::WORD>(wNotifyCode), 0, 0, ::tv::AfxSigCmd_b, memberFxn)
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                          \
    TV_MSGMAP_ENTRY(::tv::WM_REFLECT_BASE + ::tv::WM_NOTIFY, static_cast<::tv::WORD>(wNotifyCode), 0, 0, ::tv::AfxSigNotify_b, memberFxn)
