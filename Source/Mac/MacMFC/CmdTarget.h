#pragma once
// Command targets, their message maps and the dispatch of commands,
// update requests and notifications to handler member functions.

#include "Mac/MacMFC/Object.h"

namespace tv {

class CCmdTarget;
class CCmdUI;

// Notification code of a plain command and of an update request.
constexpr UINT CN_COMMAND = 0;
constexpr UINT CN_UPDATE_COMMAND_UI = 0xFFFFFFFF;

// Signature codes of message-map rows: the handler's form and how it is called.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,              // ends an entry table
    AfxSig_vv = 16,              // void ()
    AfxSig_vwl = 27,             // void (WPARAM, LPARAM)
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
};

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

#undef TV_SIG_HANDLER

// One row of a message map's entry table; a row with signature 0 ends it.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;    // WM_COMMAND, WM_NOTIFY or a reflected message
    UINT nCode;       // notification code; CN_UPDATE_COMMAND_UI for update rows
    UINT nID;         // first id handled
    UINT nLastID;     // last id handled
    UINT_PTR nSig;    // AfxSig code
    MessageMapFunctions pfn;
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

// A message posted to the thread (no window), handled as
// void memberFxn(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, memberFxn)                                 \
    TV_MSGMAP_ENTRY(message, 0, 0, 0, ::tv::AfxSig_vwl, memberFxn)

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
