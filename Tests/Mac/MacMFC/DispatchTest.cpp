/*
 * Tests how a message map turns a command, notification or window message into a handler call. The
 * first part enters through CCmdTarget::OnCmdMsg with an id and a packed code; the second enters
 * through OnWndMsg, WindowProc and OnChildNotify with raw WPARAM and LPARAM values. The target
 * classes append their handler calls to a log, so a single comparison shows which handler ran, in
 * what order and with what converted arguments. The mouse capture, the registered message number
 * and the tables behind g_slots are shared state that lives longer than the windows under test.
 * Many tests are tables of cases, and there an empty expected log means that no handler may run.
 */
#include "Mac/MacMFC/CmdTarget.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/Wnd.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

constexpr UINT ID_SAVE = 57653;
// The whole int has to be -1. The case {708, 0xFFFF} below finds no row, although its low 16 bits
// are the same.
constexpr int UPDATE = -1;   // nCode of an update request
constexpr UINT NOTIFY_CODE = 0xFFFE;        // a negative notification code (-2) as packed
constexpr UINT REFLECT_CODE = 0;            // e.g. a button's clicked notification
constexpr UINT REFLECT_CODE_EX = 5;
constexpr UINT EDIT_CHANGE_CODE = 0x300;    // a control notification sent as WM_COMMAND

// Builds the nCode argument of OnCmdMsg: message in the high word, notification code in the low
// word. WM_NOTIFY (0x4E) with code 0xFFFE gives 0x004EFFFE. The shift is done on unsigned values,
// so a message number of 0x8000 or more yields a negative int instead of overflowing, and the mask
// keeps a wide code out of the message half.
int PackCode(UINT message, UINT code)
{
    return static_cast<int>((message << 16) | (code & 0xFFFF));
}

std::string Num(UINT n)
{
    return std::to_string(n);
}

// Handlers log their calls; command handlers that answer return m_bAnswer.
class CLogTarget : public CCmdTarget {
public:
    std::string m_log;
    BOOL m_bAnswer = TRUE;
    // The semicolon closes an entry, so one string comparison checks the number of calls and their
    // order as well as their arguments.
    void Log(const std::string& text) { m_log += text + ";"; }
};

class CBaseTarget : public CLogTarget {
public:
    // OnUpdateSave copies this into the command UI only when it is TRUE and never writes FALSE
    // there. A flag found cleared after the call was therefore cleared by the dispatcher, not by
    // the handler.
    BOOL m_bContinue = FALSE;

    void OnSave() { Log("OnSave"); }
    void OnUpdateSave(CCmdUI* pCmdUI)
    {
        Log("OnUpdateSave");
        // Called through the base pointer, so a command UI that overrides Enable receives the
        // call.
        pCmdUI->Enable(FALSE);
        if (m_bContinue)
            pCmdUI->m_bContinueRouting = TRUE;
    }
    void OnRange(UINT nID) { Log("OnRange(" + Num(nID) + ")"); }
    void OnBaseOnly() { Log("Base::OnBaseOnly"); }
    void OnShared() { Log("Base::OnShared"); }
    void OnWideRange(UINT nID) { Log("OnWideRange(" + Num(nID) + ")"); }
    // Expected never to run: its id 305 lies within 300 to 309, and the row for that range comes
    // first in the table.
    void OnInsideRange() { Log("OnInsideRange"); }

    DECLARE_MESSAGE_MAP()
};

// Row order is part of the test data, because the first match wins; moving the row for 305 above
// the range 300 to 309 would change the expected log. ID_SAVE has two rows that differ only in
// their code, one for the command and one for the update request. The map continues at CCmdTarget
// because CLogTarget declares no map of its own.
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(ID_SAVE, OnSave)
    ON_UPDATE_COMMAND_UI(ID_SAVE, OnUpdateSave)
    ON_COMMAND_RANGE(1040, 1047, OnRange)
    ON_COMMAND(100, OnBaseOnly)
    ON_COMMAND(200, OnShared)
    ON_COMMAND_RANGE(300, 309, OnWideRange)
    ON_COMMAND(305, OnInsideRange)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
public:
    // Not an override of OnShared. The choice between the two is made by the order in which the
    // tables are searched, not by virtual dispatch.
    void OnDerivedShared() { Log("Derived::OnShared"); }

    DECLARE_MESSAGE_MAP()
};

// Only id 200 has a row here, so id 100 has to be answered by following the link to the table of
// CBaseTarget.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(200, OnDerivedShared)
END_MESSAGE_MAP()

// Command-target part behind a QObject part, as in dialogs and the application.
class CDialogLike : public QObject, public CCmdTarget {
    DECLARE_DYNAMIC(CDialogLike)
public:
    std::string m_log;
    int m_nChoice = 0;
    // Handlers store their own this pointer here. The command-target part is not at the start of
    // the object, so a call made without the pointer adjustment would show up as a different
    // address.
    const CDialogLike* m_pCalledOn = nullptr;

    // Virtual on purpose: the map row names CDialogLike::OnOK, and a call through a pointer to a
    // virtual member still picks the override of the actual object.
    virtual void OnOK()
    {
        m_log += "CDialogLike::OnOK;";
        m_pCalledOn = this;
    }
    void OnChoice(UINT nID)
    {
        m_nChoice = static_cast<int>(nID);
        m_pCalledOn = this;
    }
    // The answer goes back through pResult, not through a return value; the 17 written here is
    // what the notification test looks for in its own variable.
    void OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
    {
        m_log += "OnListClick(" + Num(static_cast<UINT>(pNMHDR->idFrom)) + ");";
        *pResult = 17;
        m_pCalledOn = this;
    }

    DECLARE_MESSAGE_MAP()
};
// The runtime class chain goes to CCmdTarget, although QObject is the first base.
IMPLEMENT_DYNAMIC(CDialogLike, CCmdTarget)

BEGIN_MESSAGE_MAP(CDialogLike, CCmdTarget)
    ON_COMMAND(1, OnOK)
    ON_COMMAND_RANGE(10, 12, OnChoice)
    ON_NOTIFY(NOTIFY_CODE, 30, OnListClick)
END_MESSAGE_MAP()

class CDialogLikeSub : public CDialogLike {
public:
    // This class has no map. Command 1 is found in the inherited table and arrives here only
    // through the virtual call.
    void OnOK() override
    {
        m_log += "CDialogLikeSub::OnOK;";
        m_pCalledOn = this;
    }
};

// A window with a row of every signature kind. Pointer arguments are logged by
// the name of the fixture object they point at.
class CTestWnd : public CWnd {
public:
    std::string m_log;
    BOOL m_bAnswer = TRUE;
    // Only the address matters. It is passed as pExtra to check that a command handler gets the
    // caller's pointer unchanged.
    int m_marker = 0;
    NMHDR m_header{};
    LRESULT m_result = 0;
    // Holds the addresses of two sibling members, so a copy of the window would still point into
    // the original. The result pointer comes before the header in this record.
    AFX_NOTIFY m_notify{&m_result, &m_header};
    CCmdUI m_cmdUI;

    void Log(const std::string& text) { m_log += text + ";"; }
    // Turns a pointer into a stable word by comparing addresses, which lets expected logs be plain
    // constants although every case builds a new window. A pointer that matches nothing becomes
    // "?" and makes the comparison fail.
    std::string Name(const void* p) const
    {
        if (p == nullptr)
            return "null";
        if (p == &m_marker)
            return "extra";
        if (p == &m_header)
            return "hdr";
        if (p == &m_result)
            return "res";
        if (p == &m_cmdUI)
            return "ui";
        if (p == this)
            return "self";
        return "?";
    }

    // Makes the cursor step after a command visible. The tests expect "OnSetCursor(self,1,0);",
    // which is the window itself, hit test 1 (HTCLIENT) and message 0.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override
    {
        Log("OnSetCursor(" + Name(pWnd) + "," + Num(nHitTest) + "," + Num(message) + ")");
        return TRUE;
    }

    void OnCmd() { Log("OnCmd"); }
    // The answer becomes the result of OnCmdMsg. With FALSE the command counts as unhandled, yet
    // the cursor step still follows, as the expected log for id 701 is the same for both answers.
    BOOL OnCmdB()
    {
        Log("OnCmdB");
        return m_bAnswer;
    }
    void OnCmdRange(UINT nID) { Log("OnCmdRange(" + Num(nID) + ")"); }
    BOOL OnCmdEx(UINT nID)
    {
        Log("OnCmdEx(" + Num(nID) + ")");
        return m_bAnswer;
    }
    void OnCmdExtra(void* pExtra) { Log("OnCmdExtra(" + Name(pExtra) + ")"); }
    BOOL OnCmdExtraB(void* pExtra)
    {
        Log("OnCmdExtraB(" + Name(pExtra) + ")");
        return m_bAnswer;
    }
    // Has the same form as OnCmd but is bound with AfxSig_vv instead of a command signature; id
    // 707 is expected to run it without the cursor step.
    void OnPlain() { Log("OnPlain"); }
    void OnUpdate(CCmdUI* pCmdUI) { Log("OnUpdate(" + Name(pCmdUI) + ")"); }
    // The command UI comes first and the id second, while the notification range handlers take the
    // id first. Swapping them in a new row would not compile.
    void OnUpdateRange(CCmdUI* pCmdUI, UINT nID) { Log("OnUpdateRange(" + Name(pCmdUI) + "," + Num(nID) + ")"); }
    void OnNotify(NMHDR* pNMHDR, LRESULT* pResult) { Log("OnNotify(" + Name(pNMHDR) + "," + Name(pResult) + ")"); }
    BOOL OnNotifyB(NMHDR* pNMHDR, LRESULT* pResult)
    {
        Log("OnNotifyB(" + Name(pNMHDR) + "," + Name(pResult) + ")");
        return m_bAnswer;
    }
    void OnNotifyRange(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
    {
        Log("OnNotifyRange(" + Num(nID) + "," + Name(pNMHDR) + "," + Name(pResult) + ")");
    }
    // Serves the single row 715 and the range 716 to 717, so the id argument is the only way to
    // tell which control sent the notification.
    BOOL OnNotifyEx(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
    {
        Log("OnNotifyEx(" + Num(nID) + "," + Name(pNMHDR) + "," + Name(pResult) + ")");
        return m_bAnswer;
    }
    void OnReflect() { Log("OnReflect"); }
    BOOL OnReflectEx()
    {
        Log("OnReflectEx");
        return m_bAnswer;
    }
    BOOL OnNotifyReflectEx(NMHDR* pNMHDR, LRESULT* pResult)
    {
        Log("OnNotifyReflectEx(" + Name(pNMHDR) + "," + Name(pResult) + ")");
        return m_bAnswer;
    }
    void OnEditChange() { Log("OnEditChange"); }
    void OnFileClose() { Log("OnFileClose"); }
    void OnSpecial() { Log("OnSpecial"); }
    // Bound to id 718 with signature code 17, which is a window-message kind. The command
    // dispatcher has to refuse that code, so a log entry from here means that it called through
    // the wrong form.
    void OnNeverCalled() { Log("OnNeverCalled"); }

    DECLARE_MESSAGE_MAP()
};

// Ids 700 to 719 give the signature kinds separate rows, so a failing case points to a single
// kind. The reflected rows are looked up with id 0 and a code whose high word is WM_REFLECT_BASE
// plus the message. Rows written with TV_MSGMAP_ENTRY name the signature code directly. Adding a
// row with an id already used here would be shadowed by the earlier one when message and code
// agree.
BEGIN_MESSAGE_MAP(CTestWnd, CWnd)
    ON_COMMAND(700, OnCmd)
    TV_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, 701, 701, AfxSigCmd_b, OnCmdB)
    ON_COMMAND_RANGE(702, 703, OnCmdRange)
    ON_COMMAND_EX(704, OnCmdEx)
    TV_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, 705, 705, AfxSigCmd_v_pv, OnCmdExtra)
    TV_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, 706, 706, AfxSigCmd_b_pv, OnCmdExtraB)
    TV_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, 707, 707, AfxSig_vv, OnPlain)
    ON_UPDATE_COMMAND_UI(708, OnUpdate)
    ON_UPDATE_COMMAND_UI_RANGE(709, 710, OnUpdateRange)
    ON_NOTIFY(NOTIFY_CODE, 711, OnNotify)
    TV_MSGMAP_ENTRY(WM_NOTIFY, NOTIFY_CODE, 712, 712, AfxSigNotify_b, OnNotifyB)
    ON_NOTIFY_RANGE(NOTIFY_CODE, 713, 714, OnNotifyRange)
    ON_NOTIFY_EX(NOTIFY_CODE, 715, OnNotifyEx)
    ON_NOTIFY_EX_RANGE(NOTIFY_CODE, 716, 717, OnNotifyEx)
    ON_CONTROL_REFLECT(REFLECT_CODE, OnReflect)
    ON_CONTROL_REFLECT_EX(REFLECT_CODE_EX, OnReflectEx)
    ON_NOTIFY_REFLECT_EX(NOTIFY_CODE, OnNotifyReflectEx)
    TV_MSGMAP_ENTRY(WM_COMMAND, EDIT_CHANGE_CODE, 719, 719, AfxSigCmd_v, OnEditChange)
    ON_COMMAND(0xE102, OnFileClose)
    ON_COMMAND(0x51FF, OnSpecial)
    // A window-message signature: never dispatched as a command.
    {WM_COMMAND, CN_COMMAND, 718, 718, 17,
     AfxSigHandler<AfxSigCmd_v>::Make(static_cast<AfxSigHandler<AfxSigCmd_v>::Pmf>(&ThisClass::OnNeverCalled))},
END_MESSAGE_MAP()

class CommandDispatch : public ::testing::Test {
protected:
    // The capture is global, not part of a window. A test that stopped early while holding it
    // would suppress the cursor step in the tests after it.
    void TearDown() override { ReleaseCapture(); }
};

// Names a record instead of pointing at it, because the records are members of a window that is
// created anew for each case.
enum class Extra { None, Marker, CmdUI, Notify };

struct DispatchCase {
    UINT nID;
    int nCode;
    Extra extra;
    const char* expectedLog;   // handler calls; empty when nothing matches
    bool bAnswers;             // the result is the handler's, else TRUE when called
    bool bCursor;              // the window's cursor handler runs afterwards
};

TEST_F(CommandDispatch, EverySignatureKindGetsItsArgumentsResultAndCursorStep)
{
    // Both halves are needed: the high word selects the notification rows, the low word the code
    // within them.
    const int notify = PackCode(WM_NOTIFY, NOTIFY_CODE);
    const DispatchCase cases[] = {
        {700, 0, Extra::Marker, "OnCmd;", false, true},
        {701, 0, Extra::Marker, "OnCmdB;", true, true},
        {703, 0, Extra::Marker, "OnCmdRange(703);", false, true},
        {704, 0, Extra::Marker, "OnCmdEx(704);", true, true},
        {705, 0, Extra::Marker, "OnCmdExtra(extra);", false, true},
        {706, 0, Extra::Marker, "OnCmdExtraB(extra);", true, true},
        {707, 0, Extra::Marker, "OnPlain;", false, false},
        {708, UPDATE, Extra::CmdUI, "OnUpdate(ui);", false, false},
        {710, UPDATE, Extra::CmdUI, "OnUpdateRange(ui,710);", false, false},
        {711, notify, Extra::Notify, "OnNotify(hdr,res);", false, false},
        {712, notify, Extra::Notify, "OnNotifyB(hdr,res);", true, false},
        {714, notify, Extra::Notify, "OnNotifyRange(714,hdr,res);", false, false},
        {715, notify, Extra::Notify, "OnNotifyEx(715,hdr,res);", true, false},
        {717, notify, Extra::Notify, "OnNotifyEx(717,hdr,res);", true, false},
        {0, PackCode(WM_REFLECT_BASE + WM_COMMAND, REFLECT_CODE), Extra::None, "OnReflect;", false, true},
        {0, PackCode(WM_REFLECT_BASE + WM_COMMAND, REFLECT_CODE_EX), Extra::None, "OnReflectEx;", true, true},
        {0, PackCode(WM_REFLECT_BASE + WM_NOTIFY, NOTIFY_CODE), Extra::Notify, "OnNotifyReflectEx(hdr,res);", true,
         false},
        // A high word of 0 means WM_COMMAND; the low word stays the code.
        {719, static_cast<int>(EDIT_CHANGE_CODE), Extra::None, "OnEditChange;", false, true},
        {719, PackCode(WM_COMMAND, EDIT_CHANGE_CODE), Extra::None, "OnEditChange;", false, true},
        // Commands that may take the window with them skip the cursor step.
        {0xE102, 0, Extra::None, "OnFileClose;", false, false},
        {0x51FF, 0, Extra::None, "OnSpecial;", false, false},
        // Unknown signature code: no call.
        {718, 0, Extra::None, "", false, false},
        // Message and code must both match.
        {711, 0, Extra::Notify, "", false, false},
        {700, PackCode(WM_NOTIFY, CN_COMMAND), Extra::None, "", false, false},
        {708, 0xFFFF, Extra::CmdUI, "", false, false},
        {700, UPDATE, Extra::CmdUI, "", false, false},
    };

    // Running the table with both answers separates two kinds of handler: where bAnswers is set
    // the result has to follow m_bAnswer, and elsewhere it has to stay the same although m_bAnswer
    // changed.
    for (const BOOL bAnswer : {FALSE, TRUE}) {
        for (const DispatchCase& c : cases) {
            SCOPED_TRACE("id " + Num(c.nID) + " code " + std::to_string(c.nCode) + " answer " + Num(bAnswer));
            // A new window gives an empty log, so the comparison below sees the calls of this case
            // only.
            CTestWnd wnd;
            wnd.m_bAnswer = bAnswer;
            void* pExtra = nullptr;
            switch (c.extra) {
            case Extra::None: break;
            case Extra::Marker: pExtra = &wnd.m_marker; break;
            case Extra::CmdUI: pExtra = &wnd.m_cmdUI; break;
            case Extra::Notify: pExtra = &wnd.m_notify; break;
            }
            const bool bCalled = *c.expectedLog != '\0';
            // With answer FALSE, id 701 is called but gives FALSE, id 700 gives TRUE because its
            // handler returns nothing, and id 718 gives FALSE because nothing was called.
            const BOOL expected = c.bAnswers ? bAnswer : (bCalled ? TRUE : FALSE);
            EXPECT_EQ(wnd.OnCmdMsg(c.nID, c.nCode, pExtra, nullptr), expected);
            EXPECT_EQ(wnd.m_log, std::string(c.expectedLog) + (c.bCursor ? "OnSetCursor(self,1,0);" : ""));
        }
    }
}

TEST_F(CommandDispatch, NotificationHandlerWritesThroughTheResultPointer)
{
    CDialogLike dlg;
    // The fields are sender, id and code. The sender may be null here because OnCmdMsg is called
    // directly and no control has to be found.
    NMHDR header{nullptr, 30, NOTIFY_CODE};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &header};
    // pExtra is untyped; the WM_NOTIFY in the high word of the code is what makes the dispatcher
    // read it as an AFX_NOTIFY.
    EXPECT_TRUE(dlg.OnCmdMsg(30, PackCode(WM_NOTIFY, NOTIFY_CODE), &notify, nullptr));
    EXPECT_EQ(dlg.m_log, "OnListClick(30);");
    EXPECT_EQ(result, 17);
}

TEST_F(CommandDispatch, UpdateRequestPicksTheUpdateRowNotTheCommandRow)
{
    CBaseTarget target;
    CCmdUI ui;
    ui.m_nID = static_cast<int>(ID_SAVE);
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, UPDATE, &ui, nullptr));
    EXPECT_EQ(target.m_log, "OnUpdateSave;");
    // Shows that the handler worked on the caller's command UI object, since Enable left its mark
    // on it.
    EXPECT_TRUE(ui.m_bEnableChanged);

    target.m_log.clear();
    // Same id, but code 0, so the search has to pass over the update row and pick the command row.
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, 0, nullptr, nullptr));
    EXPECT_EQ(target.m_log, "OnSave;");
}

TEST_F(CommandDispatch, ContinueRoutingMakesTheUpdateUnhandledAndIsCleared)
{
    CBaseTarget target;
    target.m_bContinue = TRUE;
    CCmdUI ui;
    // The handler ran, yet the result is FALSE, which tells the caller to go on to the next
    // command target.
    EXPECT_FALSE(target.OnCmdMsg(ID_SAVE, UPDATE, &ui, nullptr));
    EXPECT_EQ(target.m_log, "OnUpdateSave;");
    EXPECT_FALSE(ui.m_bContinueRouting);

    target.m_bContinue = FALSE;
    // The same command UI is used again, and the handler no longer sets the flag. A flag left over
    // from the first call would make this call report FALSE too.
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, UPDATE, &ui, nullptr));
    EXPECT_FALSE(ui.m_bContinueRouting);
}

// The full command-UI classes derive from CCmdUI and override Enable.
TEST_F(CommandDispatch, UpdateHandlerReachesADerivedCommandUI)
{
    struct CRecordingCmdUI : CCmdUI {
        int nEnableCalls = 0;
        // Starts as TRUE, so the FALSE expected at the end can only come from the handler's
        // Enable(FALSE).
        BOOL bLastOn = TRUE;
        void Enable(BOOL bOn) override
        {
            ++nEnableCalls;
            bLastOn = bOn;
        }
    } ui;
    CBaseTarget target;
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, UPDATE, &ui, nullptr));
    EXPECT_EQ(ui.nEnableCalls, 1);
    EXPECT_FALSE(ui.bLastOn);
}

// Both ends of a range belong to it: 1040 and 1047 are answered, 1048 is not. The single log at
// the end also shows that the refused id called nothing.
TEST_F(CommandDispatch, RangeRowPassesTheCommandId)
{
    CBaseTarget target;
    EXPECT_TRUE(target.OnCmdMsg(1044, 0, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(1040, 0, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(1047, 0, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(1048, 0, nullptr, nullptr));
    EXPECT_EQ(target.m_log, "OnRange(1044);OnRange(1040);OnRange(1047);");
}

TEST_F(CommandDispatch, MapsAreSearchedFromTheClassToItsBases)
{
    const struct {
        UINT nID;
        const char* baseLog;
        const char* derivedLog;
    } cases[] = {
        {100, "Base::OnBaseOnly;", "Base::OnBaseOnly;"},   // derived table has no row: base answers
        {200, "Base::OnShared;", "Derived::OnShared;"},    // derived row hides the base row
        {305, "OnWideRange(305);", "OnWideRange(305);"},   // first matching row of a table wins
        {999, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        CBaseTarget base;
        CDerivedTarget derived;
        // The expected result is derived from the expected log: an empty string means that no map
        // in the chain has a row, and OnCmdMsg has to return FALSE.
        EXPECT_EQ(base.OnCmdMsg(c.nID, 0, nullptr, nullptr), *c.baseLog != '\0');
        EXPECT_EQ(derived.OnCmdMsg(c.nID, 0, nullptr, nullptr), *c.derivedLog != '\0');
        EXPECT_EQ(base.m_log, c.baseLog);
        EXPECT_EQ(derived.m_log, c.derivedLog);
    }

    CCmdTarget plain;
    // The root map has no base function, and this null is what ends the walk up the chain. Its
    // table holds just the end row, so a plain target handles nothing.
    EXPECT_EQ(plain.GetMessageMap()->pfnGetBaseMap, nullptr);
    EXPECT_EQ(plain.GetMessageMap()->lpEntries[0].nSig, AfxSig_end);
    EXPECT_FALSE(plain.OnCmdMsg(100, 0, nullptr, nullptr));
    // The link to the base is a function that has to be called, not the address of a map.
    EXPECT_EQ(CDerivedTarget().GetMessageMap()->pfnGetBaseMap(), CBaseTarget::GetThisMessageMap());
}

// A non-null fourth argument turns dispatch into a query: the target and handler are written to
// the record, the result says whether a row exists, and nothing is called.
TEST_F(CommandDispatch, HandlerInfoReportsTheHandlerWithoutCallingIt)
{
    CBaseTarget target;
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, 0, nullptr, &info));
    EXPECT_EQ(target.m_log, "");
    EXPECT_EQ(info.pTarget, &target);
    // The handler is stored as a member pointer of CCmdTarget, so the expected value needs the
    // same cast before the two can be compared.
    EXPECT_EQ(info.pmf.pfnCmd_v_v, static_cast<void (CCmdTarget::*)()>(&CBaseTarget::OnSave));

    // An update handler is reported the same way, and the flag is left alone.
    CCmdUI ui;
    // Set beforehand because a normal dispatch would clear it and return FALSE. A query has to
    // return TRUE and leave it set.
    ui.m_bContinueRouting = TRUE;
    target.m_bContinue = TRUE;
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, UPDATE, &ui, &info));
    EXPECT_EQ(target.m_log, "");
    EXPECT_TRUE(ui.m_bContinueRouting);

    AFX_CMDHANDLERINFO none{};
    EXPECT_FALSE(target.OnCmdMsg(999, 0, nullptr, &none));
    // A failed query leaves the record as it was, so the null from the initialisation remains.
    EXPECT_EQ(none.pTarget, nullptr);

    // No cursor step either.
    CTestWnd wnd;
    EXPECT_TRUE(wnd.OnCmdMsg(700, 0, nullptr, &info));
    EXPECT_EQ(wnd.m_log, "");
}

TEST_F(CommandDispatch, HandlersRunOnTheDeclaringObjectBehindAQObjectBase)
{
    CDialogLikeSub dlg;
    // This conversion moves the address past the QObject part; the calls below start from the
    // moved pointer, as a router that knows only CCmdTarget would.
    CCmdTarget* pTarget = &dlg;
    // If both addresses were equal, the checks on m_pCalledOn would pass even without any
    // adjustment and prove nothing, hence the assertion.
    ASSERT_NE(static_cast<void*>(pTarget), static_cast<void*>(&dlg)) << "the command-target part must not come first";

    EXPECT_TRUE(pTarget->OnCmdMsg(1, 0, nullptr, nullptr));
    EXPECT_EQ(dlg.m_log, "CDialogLikeSub::OnOK;");   // the override of the virtual handler runs
    EXPECT_EQ(dlg.m_pCalledOn, &dlg);

    dlg.m_pCalledOn = nullptr;
    EXPECT_TRUE(pTarget->OnCmdMsg(11, 0, nullptr, nullptr));
    // The choice is stored in a member of the full object, so it arrives here only if the handler
    // ran with the right this pointer.
    EXPECT_EQ(dlg.m_nChoice, 11);
    EXPECT_EQ(dlg.m_pCalledOn, &dlg);

    // The reported handler, called on the reported target, reaches the same object.
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(pTarget->OnCmdMsg(1, 0, nullptr, &info));
    // The record holds the command-target address, which fits the member pointer stored beside it;
    // the call below converts back to the full object by itself.
    EXPECT_EQ(info.pTarget, pTarget);
    dlg.m_log.clear();
    (info.pTarget->*info.pmf.pfnCmd_v_v)();
    EXPECT_EQ(dlg.m_log, "CDialogLikeSub::OnOK;");

    CDialogLike plain;
    EXPECT_TRUE(plain.OnCmdMsg(1, 0, nullptr, nullptr));
    EXPECT_EQ(plain.m_log, "CDialogLike::OnOK;");
    EXPECT_EQ(plain.m_pCalledOn, &plain);
}

TEST_F(CommandDispatch, NoCursorStepWhileAWindowHoldsTheCapture)
{
    CTestWnd wnd;
    CWnd other;
    // SetCapture returns the previous holder: null here, and &other when wnd takes over further
    // down.
    EXPECT_EQ(other.SetCapture(), nullptr);
    EXPECT_TRUE(wnd.OnCmdMsg(700, 0, nullptr, nullptr));
    EXPECT_EQ(wnd.m_log, "OnCmd;");

    // The handling window itself holding the capture also counts.
    EXPECT_EQ(wnd.SetCapture(), &other);
    EXPECT_TRUE(wnd.OnCmdMsg(700, 0, nullptr, nullptr));
    // Two commands and still no cursor entry, because it matters only that some window holds the
    // capture.
    EXPECT_EQ(wnd.m_log, "OnCmd;OnCmd;");

    EXPECT_EQ(ReleaseCapture(), TRUE);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The same command as before, now with the capture free, so the last log entry shows that the
    // capture alone had held back the cursor step.
    EXPECT_TRUE(wnd.OnCmdMsg(700, 0, nullptr, nullptr));
    EXPECT_EQ(wnd.m_log, "OnCmd;OnCmd;OnCmd;OnSetCursor(self,1,0);");
}

// A destroyed window must not stay behind as a dangling capture holder. The second half checks the
// other side: destroying a window that does not hold the capture leaves the holder in place.
TEST_F(CommandDispatch, DestroyedWindowGivesUpTheCapture)
{
    CWnd keeper;
    {
        CWnd holder;
        holder.SetCapture();
        EXPECT_EQ(CWnd::GetCapture(), &holder);
    }
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    keeper.SetCapture();
    {
        CWnd bystander;
    }
    EXPECT_EQ(CWnd::GetCapture(), &keeper);
}

// With a null pExtra no handler may run, because update and notification handlers use the record
// without checking it. The two cases differ in their result only: an update request counts as
// done, a notification as not handled.
TEST_F(CommandDispatch, MissingExtraRecord)
{
    const struct {
        UINT nID;
        int nCode;
        BOOL expected;
    } cases[] = {
        {708, UPDATE, TRUE},    // an update request without its command UI is done
        {710, UPDATE, TRUE},
        {711, PackCode(WM_NOTIFY, NOTIFY_CODE), FALSE},   // a notification without its record is not handled
        {712, PackCode(WM_NOTIFY, NOTIFY_CODE), FALSE},
        {714, PackCode(WM_NOTIFY, NOTIFY_CODE), FALSE},
        {715, PackCode(WM_NOTIFY, NOTIFY_CODE), FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        CTestWnd wnd;
        EXPECT_EQ(wnd.OnCmdMsg(c.nID, c.nCode, nullptr, nullptr), c.expected);
        EXPECT_EQ(wnd.m_log, "");
    }
}

TEST_F(CommandDispatch, UnknownSignatureCodeCallsNothing)
{
    CBaseTarget target;
    const MessageMapFunctions pfn =
        AfxSigHandler<AfxSigCmd_v>::Make(static_cast<void (CCmdTarget::*)()>(&CBaseTarget::OnSave));
    // Shows first that the target and handler work with the right signature code, so the refusals
    // below can only be due to nSig. The log is cleared afterwards because this call does run
    // OnSave.
    ASSERT_TRUE(AfxDispatchCmdMsg(&target, ID_SAVE, 0, pfn, nullptr, AfxSigCmd_v, nullptr));
    target.m_log.clear();
    // The codes 15, 17, 52 and 65 are window-message kinds that CKindWnd uses further down. They
    // are valid there but must not be accepted for a command.
    for (const UINT_PTR nSig : {UINT_PTR{1}, UINT_PTR{15}, UINT_PTR{17}, UINT_PTR{52}, UINT_PTR{65}, UINT_PTR{0x1000}}) {
        SCOPED_TRACE(nSig);
        EXPECT_FALSE(AfxDispatchCmdMsg(&target, ID_SAVE, 0, pfn, nullptr, nSig, nullptr));
    }
    EXPECT_EQ(target.m_log, "");
}

TEST(MessageEntry, MatchesMessageAndCodeExactlyAndIdsUnsigned)
{
    // The handlers stay empty because AfxFindMessageEntry only searches and calls nothing. Rows 0
    // and 1 differ only above the low 16 bits of the code, so a comparison cut to a word would
    // confuse them. Row 2 spans the sign change: as signed numbers its first id is positive and
    // its last negative, and nothing would match. Rows 3 and 4 overlap at id 25 to show that the
    // earlier one wins.
    static constexpr AFX_MSGMAP_ENTRY rows[] = {
        {WM_COMMAND, CN_UPDATE_COMMAND_UI, 10, 10, AfxSigCmdUI, {}},
        {WM_COMMAND, 0xFFFF, 10, 10, AfxSigCmd_v, {}},
        {WM_COMMAND, CN_COMMAND, 0x7FFFFFF0u, 0x80000010u, AfxSigCmd_RANGE, {}},   // empty if compared signed
        {WM_NOTIFY, 5, 20, 29, AfxSigNotify_RANGE, {}},
        {WM_NOTIFY, 5, 25, 25, AfxSigNotify_v, {}},
        {0, 0, 0, 0, AfxSig_end, {}},
        {WM_COMMAND, CN_COMMAND, 40, 40, AfxSigCmd_v, {}},
    };
    const struct {
        UINT nMsg;
        UINT nCode;
        UINT nID;
        int expectedRow;   // -1: none
    } cases[] = {
        {WM_COMMAND, CN_UPDATE_COMMAND_UI, 10, 0},
        {WM_COMMAND, 0xFFFF, 10, 1},
        {WM_COMMAND, CN_COMMAND, 10, -1},
        {WM_COMMAND, CN_COMMAND, 0x7FFFFFF0u, 2},
        {WM_COMMAND, CN_COMMAND, 0x80000000u, 2},
        {WM_COMMAND, CN_COMMAND, 0x80000010u, 2},
        {WM_COMMAND, CN_COMMAND, 0x7FFFFFEFu, -1},
        {WM_COMMAND, CN_COMMAND, 0x80000011u, -1},
        {WM_NOTIFY, 5, 20, 3},
        {WM_NOTIFY, 5, 25, 3},
        {WM_NOTIFY, 5, 29, 3},
        {WM_NOTIFY, 5, 19, -1},
        {WM_NOTIFY, 5, 30, -1},
        {WM_COMMAND, 5, 25, -1},
        {WM_COMMAND, CN_COMMAND, 40, -1},   // rows after the end row are not searched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nMsg << " " << c.nCode << " " << c.nID);
        const AFX_MSGMAP_ENTRY* pFound = AfxFindMessageEntry(rows, c.nMsg, c.nCode, c.nID);
        // Compares addresses, so the result has to be the row in this table itself and not merely
        // an equal one.
        EXPECT_EQ(pFound, c.expectedRow < 0 ? nullptr : &rows[c.expectedRow]);
    }
}

// The row macros convert through this static_cast, which admits exactly the
// handler form of the signature code.
template <UINT_PTR nSig, class F>
concept RowAccepts = requires(F f) { static_cast<typename AfxSigHandler<nSig>::Pmf>(f); };

// Not derived from CCmdTarget, so its member pointers cannot be converted to a handler type even
// when the signature looks right.
struct CUnrelated {
    void OnCmd() {}
};

// These checks run at compile time. A wrong row has to be rejected there, because the table keeps
// only the converted pointer and a signature code, and dispatch trusts the two to agree.
static_assert(RowAccepts<AfxSigCmd_v, void (CTestWnd::*)()>);
static_assert(RowAccepts<AfxSigCmd_v, void (CDialogLike::*)()>);
static_assert(!RowAccepts<AfxSigCmd_v, BOOL (CTestWnd::*)()>);
static_assert(!RowAccepts<AfxSigCmd_RANGE, void (CTestWnd::*)(int)>);
// The parameter is right but the return type is not: this kind needs an answer, and a void handler
// would give none.
static_assert(!RowAccepts<AfxSigCmd_EX, void (CTestWnd::*)(UINT)>);
static_assert(!RowAccepts<AfxSigCmdUI_RANGE, void (CTestWnd::*)(CCmdUI*)>);
static_assert(!RowAccepts<AfxSigNotify_RANGE, void (CTestWnd::*)(NMHDR*, LRESULT*)>);
static_assert(!RowAccepts<AfxSigCmd_v, void (CUnrelated::*)()>);

} // namespace
} // namespace tv

namespace tv {
namespace {

constexpr UINT MSG_BASE = 0x0400;   // message MSG_BASE + k has a row of signature kind k
// Has a row whose signature code belongs to commands, the reverse of id 718 in CTestWnd.
constexpr UINT MSG_COMMAND_KIND = 0x0500;
constexpr UINT MSG_UNKNOWN_KIND = 0x0501;
// The row in the map has to refer to this variable and not copy its value, since the value is
// still 0 when the map is built.
UINT g_nRegisteredMessage = 0;   // set at run time, after the map is built

// Takes the low word first, the opposite order of PackCode. Words(3, 0x201) gives 0x02010003. The
// value is put together unsigned and then widened, so a high word such as 0xFF88 does not make the
// LPARAM negative; signs have to come from the dispatcher's own conversion.
LPARAM Words(UINT nLow, UINT nHigh)
{
    return static_cast<LPARAM>((nHigh << 16) | (nLow & 0xFFFF));
}

// A window with a row of every window-message signature kind; handlers log
// their arguments and answer m_nAnswer.
class CKindWnd : public CWnd {
public:
    std::string m_log;
    // Neither 0 nor 1, so an answer that is dropped or reduced to TRUE on its way back is noticed.
    LRESULT m_nAnswer = 7;
    // Set by the fixture to a second bound window. A handle in a message has to arrive as this
    // very object, not as some new one.
    CWnd* m_pOther = nullptr;
    int m_marker = 0;
    CREATESTRUCT m_cs{};

    std::string Name(const void* p) const
    {
        if (p == nullptr)
            return "null";
        if (p == this)
            return "self";
        if (p == m_pOther)
            return "other";
        if (p == &m_marker)
            return "extra";
        if (p == &m_cs)
            return "cs";
        return "?";
    }
    void Log(const std::string& text) { m_log += text + ";"; }
    // Takes a long long so that signedness stays visible: the word 0x8001 prints as 32769 when
    // passed unsigned, while 0xFFFF passed as a signed position prints as -1.
    static std::string N(long long n) { return std::to_string(n); }
    int Answer() const { return static_cast<int>(m_nAnswer); }

    BOOL b_b(BOOL b) { Log("bb(" + N(b) + ")"); return Answer(); }
    int i_u(UINT n) { Log("iu(" + N(n) + ")"); return Answer(); }
    // Gets the WPARAM in full: 0x100000001 is logged as 4294967297, whereas i_u receives only a
    // UINT.
    int i_w(WPARAM w) { Log("iw(" + N(static_cast<long long>(w)) + ")"); return Answer(); }
    BOOL b_Wuu(CWnd* p, UINT a, UINT b) { Log("bWuu(" + Name(p) + "," + N(a) + "," + N(b) + ")"); return Answer(); }
    int i_Wl(CWnd* p, LPARAM l) { Log("iWl(" + Name(p) + "," + N(l) + ")"); return Answer(); }
    int i_s(CREATESTRUCT* p) { Log("is(" + Name(p) + ")"); return Answer(); }
    int i_uWu(UINT a, CWnd* p, UINT b) { Log("iuWu(" + N(a) + "," + Name(p) + "," + N(b) + ")"); return Answer(); }
    int i_uu(UINT a, UINT b) { Log("iuu(" + N(a) + "," + N(b) + ")"); return Answer(); }
    LRESULT l_wl(WPARAM w, LPARAM l) { Log("lwl(" + N(static_cast<long long>(w)) + "," + N(l) + ")"); return m_nAnswer; }
    LRESULT l_uuM(UINT a, UINT b, CMenu* p) { Log("luuM(" + N(a) + "," + N(b) + "," + Name(p) + ")"); return m_nAnswer; }
    void v() { Log("v"); }
    void v_u(UINT n) { Log("vu(" + N(n) + ")"); }
    void v_bu(BOOL b, UINT n) { Log("vbu(" + N(b) + "," + N(n) + ")"); }
    void v_uu(UINT a, UINT b) { Log("vuu(" + N(a) + "," + N(b) + ")"); }
    void v_ii(int a, int b) { Log("vii(" + N(a) + "," + N(b) + ")"); }
    void v_uuu(UINT a, UINT b, UINT c) { Log("vuuu(" + N(a) + "," + N(b) + "," + N(c) + ")"); }
    void v_uii(UINT a, int b, int c) { Log("vuii(" + N(a) + "," + N(b) + "," + N(c) + ")"); }
    void v_uW(UINT a, CWnd* p) { Log("vuW(" + N(a) + "," + Name(p) + ")"); }
    // Returns the largest UINT on purpose. The result has to be 0xFFFFFFFF and not -1, so the
    // widening to LRESULT must not extend the sign.
    UINT u_u(UINT n) { Log("uu(" + N(n) + ")"); return 0xFFFFFFFFu; }
    int i_v() { Log("iv"); return Answer(); }
    void v_wl(WPARAM w, LPARAM l) { Log("vwl(" + N(static_cast<long long>(w)) + "," + N(l) + ")"); }
    void v_bWW(BOOL b, CWnd* p, CWnd* q) { Log("vbWW(" + N(b) + "," + Name(p) + "," + Name(q) + ")"); }
    void v_M(CMenu* p) { Log("vM(" + Name(p) + ")"); }
    void v_Mub(CMenu* p, UINT a, BOOL b) { Log("vMub(" + Name(p) + "," + N(a) + "," + N(b) + ")"); }
    void v_W(CWnd* p) { Log("vW(" + Name(p) + ")"); }
    void v_Wuu(CWnd* p, UINT a, UINT b) { Log("vWuu(" + Name(p) + "," + N(a) + "," + N(b) + ")"); }
    void v_Wp(CWnd* p, CPoint pt) { Log("vWp(" + Name(p) + "," + N(pt.x) + "," + N(pt.y) + ")"); }
    void v_Wl(CWnd* p, LPARAM l) { Log("vWl(" + Name(p) + "," + N(l) + ")"); }
    LRESULT l_v() { Log("lv"); return m_nAnswer; }
    void v_uWb(UINT a, CWnd* p, BOOL b) { Log("vuWb(" + N(a) + "," + Name(p) + "," + N(b) + ")"); }
    // The arguments are unsigned but logged as signed. A scroll position of 40000 is read as a
    // 16-bit value and becomes -25536, which would otherwise print as a number above four billion.
    void v_uuW(UINT a, UINT b, CWnd* p)
    {
        Log("vuuW(" + N(static_cast<int>(a)) + "," + N(static_cast<int>(b)) + "," + Name(p) + ")");
    }
    void v_s(void* p) { Log("vs(" + Name(p) + ")"); }
    void v_ul(UINT a, LPARAM l) { Log("vul(" + N(a) + "," + N(l) + ")"); }
    void v_is(int a, void* p) { Log("vis(" + N(a) + "," + Name(p) + ")"); }
    int i_is(int a, void* p) { Log("iis(" + N(a) + "," + Name(p) + ")"); return Answer(); }
    UINT u_p(CPoint pt) { Log("up(" + N(pt.x) + "," + N(pt.y) + ")"); return 0xFFFFFFFFu; }
    UINT u_v() { Log("uv"); return 0xFFFFFFFFu; }
    void v_uul(UINT a, UINT b, LPARAM l) { Log("vuul(" + N(a) + "," + N(b) + "," + N(l) + ")"); }
    void v_up(UINT a, CPoint pt) { Log("vup(" + N(a) + "," + N(pt.x) + "," + N(pt.y) + ")"); }
    BOOL b_usp(UINT a, short d, CPoint pt)
    {
        Log("busp(" + N(a) + "," + N(d) + "," + N(pt.x) + "," + N(pt.y) + ")");
        return Answer();
    }
    // Answers 99 instead of m_nAnswer, so the result alone tells that this handler ran.
    LRESULT OnRegistered(WPARAM w, LPARAM l) { Log("registered(" + N(static_cast<long long>(w)) + "," + N(l) + ")"); return 99; }

    DECLARE_MESSAGE_MAP()
};

// Derives message number and signature kind from the same k, so a test can reach kind 20 by
// sending MSG_BASE + 20.
#define KIND_ROW(k, fn) ON_MESSAGE_SIG(MSG_BASE + (k), static_cast<AfxSig>(k), fn)

// Some kinds share a handler because they differ only in where the arguments come from or what
// happens to the answer. Kinds 32 and 33 both call v_W, one with the window from wParam and the
// other from lParam; kinds 20 and 40 both call v_ii with words of lParam or of wParam. Kinds 37
// and 65 share l_v but treat its answer differently. Kind 29 has its row in CPaintKindWnd.
BEGIN_MESSAGE_MAP(CKindWnd, CWnd)
    KIND_ROW(2, b_b)
    KIND_ROW(3, i_u)
    KIND_ROW(4, i_w)
    KIND_ROW(5, b_Wuu)
    KIND_ROW(6, i_Wl)
    KIND_ROW(7, i_s)
    KIND_ROW(10, i_uWu)
    KIND_ROW(11, i_uu)
    KIND_ROW(12, b_Wuu)
    KIND_ROW(13, i_s)
    KIND_ROW(14, l_wl)
    KIND_ROW(15, l_uuM)
    KIND_ROW(16, v)
    KIND_ROW(17, v_u)
    KIND_ROW(18, v_bu)
    KIND_ROW(19, v_uu)
    KIND_ROW(20, v_ii)
    KIND_ROW(21, v_uuu)
    KIND_ROW(22, v_uii)
    KIND_ROW(23, v_uW)
    KIND_ROW(24, i_u)
    KIND_ROW(25, u_u)
    KIND_ROW(26, i_v)
    KIND_ROW(27, v_wl)
    KIND_ROW(28, v_bWW)
    KIND_ROW(30, v_M)
    KIND_ROW(31, v_Mub)
    KIND_ROW(32, v_W)
    KIND_ROW(33, v_W)
    KIND_ROW(34, v_Wuu)
    KIND_ROW(35, v_Wp)
    KIND_ROW(36, v_Wl)
    KIND_ROW(37, l_v)
    KIND_ROW(38, v_uWb)
    KIND_ROW(39, v_uuW)
    KIND_ROW(40, v_ii)
    KIND_ROW(41, v_s)
    KIND_ROW(42, v_ul)
    KIND_ROW(43, v_is)
    KIND_ROW(44, i_is)
    KIND_ROW(45, u_p)
    KIND_ROW(46, u_v)
    KIND_ROW(47, v_ul)
    KIND_ROW(48, v_s)
    KIND_ROW(49, v_uul)
    KIND_ROW(50, v_up)
    KIND_ROW(51, v_is)
    KIND_ROW(52, b_usp)
    KIND_ROW(65, l_v)
    ON_MESSAGE_SIG(MSG_COMMAND_KIND, AfxSigCmd_v, v)
    {MSG_UNKNOWN_KIND, 0, 0, 0, 99, AfxSigHandler<AfxSig_vv>::Make(static_cast<AfxSigHandler<AfxSig_vv>::Pmf>(&ThisClass::v))},
    ON_REGISTERED_MESSAGE(g_nRegisteredMessage, OnRegistered)
END_MESSAGE_MAP()

#undef KIND_ROW

// A window with a widget, and another bound window whose handle messages
// carry.
class WindowMessages : public ::testing::Test {
protected:
    WindowMessages()
    {
        // Binds the window to a widget so that its own handle, when carried in a message, is found
        // again and logged as "self".
        wnd.Attach(&selfWidget);
        wnd.m_pOther = &other;
    }

    // A window handle is simply the widget's address here, so the same cast serves widgets and
    // plain data pointers.
    LPARAM Handle(const void* p) const { return reinterpret_cast<LPARAM>(p); }

    // The widgets are declared before the window objects. Members are destroyed in reverse order,
    // so the windows go while their widgets still exist.
    QWidget selfWidget;
    QWidget otherWidget;
    CWnd other{&otherWidget};
    CKindWnd wnd;
};

TEST_F(WindowMessages, EverySignatureKindPassesItsArgumentsAndAnswers)
{
    const LPARAM hOther = Handle(&otherWidget);
    const LPARAM pMarker = Handle(&wnd.m_marker);
    // Some rows show the conversion rules. For kind 35 the low word 0xFFFD becomes x = -3. For
    // kind 52 the high word of wParam, 0xFF88, becomes the delta -120, but the point's 0xFFFF
    // stays 65535. Kinds 43 and 51 have void handlers and still give the result 1, while other
    // void kinds give 0.
    const struct {
        UINT nKind;
        WPARAM wParam;
        LPARAM lParam;
        const char* log;
        LRESULT lResult;
    } cases[] = {
        {2, 1, 0, "bb(1);", 7},
        {3, 0x12345, 0, "iu(74565);", 7},
        {4, WPARAM{0x100000001}, 0, "iw(4294967297);", 7},
        {5, static_cast<WPARAM>(hOther), Words(3, 0x201), "bWuu(other,3,513);", 7},
        {6, static_cast<WPARAM>(hOther), -5, "iWl(other,-5);", 7},
        {7, 0, Handle(&wnd.m_cs), "is(cs);", 7},
        {10, static_cast<WPARAM>(Words(0x41, 2)), hOther, "iuWu(65,other,2);", 7},
        {11, static_cast<WPARAM>(Words(1, 2)), 0, "iuu(1,2);", 7},
        {12, 0, Words(1, 0x204), "bWuu(null,1,516);", 7},
        {13, 0, Handle(&wnd.m_cs), "is(cs);", 7},
        {14, 3, 4, "lwl(3,4);", 7},
        {15, static_cast<WPARAM>(Words(0x61, 0x10)), 0, "luuM(97,16,null);", 7},
        {16, 0, 0, "v;", 0},
        {17, 9, 0, "vu(9);", 0},
        {18, 1, 3, "vbu(1,3);", 0},
        {19, static_cast<WPARAM>(Words(1, 2)), 0, "vuu(1,2);", 0},
        {20, 0, Words(0xFFFF, 5), "vii(-1,5);", 0},
        {21, 0x41, Words(3, 0x8001), "vuuu(65,3,32769);", 0},
        {22, 0, Words(640, 480), "vuii(0,640,480);", 0},
        {23, 2, hOther, "vuW(2,other);", 0},
        {24, 8, 0, "iu(8);", 7},
        {25, 5, 0, "uu(5);", 0xFFFFFFFF},   // zero-extended
        {26, 0, 0, "iv;", 7},
        {27, 3, 4, "vwl(3,4);", 0},
        {28, static_cast<WPARAM>(hOther), Handle(&selfWidget), "vbWW(1,self,other);", 0},
        {28, 0, hOther, "vbWW(0,other,null);", 0},
        {30, 1, 1, "vM(null);", 0},
        {31, 0, Words(2, 1), "vMub(null,2,1);", 0},
        {32, static_cast<WPARAM>(hOther), 0, "vW(other);", 0},
        {33, 0, hOther, "vW(other);", 0},
        {34, static_cast<WPARAM>(hOther), Words(1, 2), "vWuu(other,1,2);", 0},
        {35, static_cast<WPARAM>(hOther), Words(0xFFFD, 4), "vWp(other,-3,4);", 0},
        {36, static_cast<WPARAM>(hOther), 9, "vWl(other,9);", 0},
        {37, 0, 0, "lv;", 7},
        {38, static_cast<WPARAM>(Words(1, 1)), hOther, "vuWb(1,other,1);", 0},
        // Scroll positions above 32767 arrive negative.
        {39, static_cast<WPARAM>(Words(5, 40000)), hOther, "vuuW(5,-25536,other);", 0},
        {40, static_cast<WPARAM>(Words(0xFFFE, 3)), 0, "vii(-2,3);", 0},
        {41, 0, pMarker, "vs(extra);", 0},
        {42, 4, 5, "vul(4,5);", 0},
        {43, 7, pMarker, "vis(7,extra);", 1},
        {44, 7, pMarker, "iis(7,extra);", 7},
        {45, 0, Words(0xFFFF, 2), "up(-1,2);", 0xFFFFFFFF},
        {46, 0, 0, "uv;", 0xFFFFFFFF},
        {47, 4, 5, "vul(4,5);", 0},
        {48, 0, pMarker, "vs(extra);", 0},
        {49, static_cast<WPARAM>(Words(1, 2)), -1, "vuul(1,2,-1);", 0},
        {50, 1, Words(0xFFFF, 10), "vup(1,-1,10);", 0},
        {51, 7, pMarker, "vis(7,extra);", 1},
        // The wheel delta is signed, the point's words are not.
        {52, static_cast<WPARAM>(Words(4, 0xFF88)), Words(0xFFFF, 3), "busp(4,-120,65535,3);", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.nKind));
        wnd.m_log.clear();
        // A value that no case expects, so a result of 0 has to be written by the dispatcher and
        // cannot be a leftover.
        LRESULT lResult = -123;
        EXPECT_TRUE(wnd.OnWndMsg(MSG_BASE + c.nKind, c.wParam, c.lParam, &lResult));
        // Has to come before the WindowProc call below, which runs the handler a second time and
        // adds another entry to the log.
        EXPECT_EQ(wnd.m_log, c.log);
        EXPECT_EQ(lResult, c.lResult);
        EXPECT_EQ(wnd.WindowProc(MSG_BASE + c.nKind, c.wParam, c.lParam), c.lResult);
    }
}

// Two kinds use the handler's answer to decide whether the message was handled, in opposite
// senses: kind 52 is unhandled when the answer is 0, kind 65 when it is not. An unhandled message
// then gives 0 from WindowProc. The null result pointer also shows that a caller may do without
// the result.
TEST_F(WindowMessages, ResultsThatMeanUnhandled)
{
    const struct {
        UINT nMessage;
        LRESULT nAnswer;
        BOOL bHandled;
        LRESULT lResult;   // of WindowProc
    } cases[] = {
        {MSG_BASE + 52, 0, FALSE, 0},   // a wheel handler answering FALSE
        {MSG_BASE + 52, 1, TRUE, 1},
        {MSG_BASE + 65, 5, FALSE, 0},   // kind 65 refuses with a non-zero answer
        {MSG_BASE + 65, 0, TRUE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMessage);
        wnd.m_nAnswer = c.nAnswer;
        EXPECT_EQ(wnd.OnWndMsg(c.nMessage, 0, 0, nullptr), c.bHandled);
        EXPECT_EQ(wnd.WindowProc(c.nMessage, 0, 0), c.lResult);
    }
}

TEST_F(WindowMessages, CommandAndUnknownKindsCallNothing)
{
    for (const UINT nMessage : {MSG_COMMAND_KIND, MSG_UNKNOWN_KIND}) {
        LRESULT lResult = -1;
        // The row is found, so the message counts as handled with result 0 although no handler is
        // called. OnCmdMsg differs here: it returns FALSE for a signature code it does not know.
        EXPECT_TRUE(wnd.OnWndMsg(nMessage, 1, 2, &lResult));
        EXPECT_EQ(lResult, 0);
    }
    EXPECT_EQ(wnd.m_log, "");
    EXPECT_FALSE(wnd.OnWndMsg(0x7FF, 1, 2, nullptr)) << "no row";
}

TEST_F(WindowMessages, RegisteredMessageNumberIsReadAtLookup)
{
    // Assigned before the first lookup of this number, because the lookup reads the variable at
    // that moment.
    g_nRegisteredMessage = 0xC123;
    EXPECT_EQ(wnd.WindowProc(0xC123, 4, 5), 99);
    EXPECT_EQ(wnd.WindowProc(0xC123, 6, 7), 99) << "from the cache";
    // One above the registered number: no row matches, and the default result is 0.
    EXPECT_EQ(wnd.WindowProc(0xC124, 8, 9), 0);
    EXPECT_EQ(wnd.m_log, "registered(4,5);registered(6,7);");
}

// The derived window has no map of its own. The row for WM_SETFOCUS is in the map of CWnd, and its
// handler is virtual, so the override runs. The handle in wParam has to be turned into the window
// bound to otherWidget, or the log would read "focus".
TEST_F(WindowMessages, BaseMapRowsReachDerivedOverrides)
{
    struct CFocusWnd : CWnd {
        std::string log;
        void OnSetFocus(CWnd* pOld) override { log = pOld != nullptr ? "focus from other" : "focus"; }
    } focus;
    EXPECT_EQ(focus.WindowProc(WM_SETFOCUS, static_cast<WPARAM>(Handle(&otherWidget)), 0), 0);
    EXPECT_EQ(focus.log, "focus from other");
}

// Maps whose tables the test changes, placed 512 bytes apart so that one
// message falls on the same cache row for both.
struct alignas(512) MapSlot {
    AFX_MSGMAP map;
};
// Static storage starts zeroed, and a zero signature code is the end row (AfxSig_end). The test
// fills at most two of the three rows, so an end row is always left.
AFX_MSGMAP_ENTRY g_rowsA[3];
AFX_MSGMAP_ENTRY g_rowsB[3];
MapSlot g_slots[2] = {{{&CWnd::GetThisMessageMap, g_rowsA}}, {{&CWnd::GetThisMessageMap, g_rowsB}}};

class CSlotWnd : public CWnd {
public:
    explicit CSlotWnd(int nSlot, std::string name) : m_nSlot(nSlot), m_name(std::move(name)) {}
    // Returns a slot of g_slots in place of a map made by the macros. This gives the test control
    // over the map's address and lets it change the table while the window exists.
    const AFX_MSGMAP* GetMessageMap() const override { return &g_slots[m_nSlot].map; }
    void OnHit() { m_log += m_name + ";"; }

    int m_nSlot;
    std::string m_name;
    std::string m_log;
};

// Code and ids are 0, as a window message is found by its number alone. Both tables use the same
// handler, and the window's name in the log tells them apart.
AFX_MSGMAP_ENTRY SlotRow(UINT nMessage)
{
    return {nMessage, 0, 0, 0, AfxSig_vv,
            AfxSigHandler<AfxSig_vv>::Make(static_cast<AfxSigHandler<AfxSig_vv>::Pmf>(&CSlotWnd::OnHit))};
}

TEST(MessageCache, MissesAreRememberedAndMapsSharingARowTakeTurns)
{
    // The alignment also rounds the size up to 512, which puts the two array elements exactly that
    // far apart.
    static_assert(sizeof(MapSlot) == 512);
    constexpr UINT SHARED = 0x7A0;
    constexpr UINT ADDED_LATER = 0x7A1;
    g_rowsA[0] = SlotRow(SHARED);
    g_rowsB[0] = SlotRow(SHARED);
    CSlotWnd a(0, "A");
    CSlotWnd b(1, "B");

    // Calling the windows in turn makes each one find the shared cache row filled by the other
    // map, so the entry must be checked against the map as well as the message.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(a.OnWndMsg(SHARED, 0, 0, nullptr));
        EXPECT_TRUE(b.OnWndMsg(SHARED, 0, 0, nullptr));
    }
    EXPECT_EQ(a.m_log, "A;A;");
    EXPECT_EQ(b.m_log, "B;B;");

    // A miss is cached: a row added afterwards stays unseen ...
    EXPECT_FALSE(a.OnWndMsg(ADDED_LATER, 0, 0, nullptr));
    // Tables in real maps are constant, which is why the cache may remember a miss. This change
    // exists only to make the remembered miss visible.
    g_rowsA[1] = SlotRow(ADDED_LATER);
    EXPECT_FALSE(a.OnWndMsg(ADDED_LATER, 0, 0, nullptr));
    // ... until the other map takes the cache row, and the walk is made again.
    EXPECT_FALSE(b.OnWndMsg(ADDED_LATER, 0, 0, nullptr));
    // The call on b replaced the stored miss, so a's table is searched again and the row added
    // above is found.
    EXPECT_TRUE(a.OnWndMsg(ADDED_LATER, 0, 0, nullptr));
    EXPECT_EQ(a.m_log, "A;A;A;");
}

// Commands and notifications through WindowProc.
constexpr UINT ID_ENABLED = 800;
constexpr UINT ID_DISABLED = 801;
constexpr UINT ID_CONTROL = 5;
constexpr UINT CODE_REFLECTED = 0;     // the control handles it itself
constexpr UINT CODE_PASSED_ON = 7;     // the control's map has no row for it
constexpr UINT NOTIFY_REFLECTED = 0xFFF0;

class CControlWnd : public CWnd {
public:
    // Points at the parent's log, so one string shows the order in which control and parent were
    // asked. The handlers use it unchecked, so it has to be set before a message is reflected.
    std::string* m_pLog = nullptr;
    BOOL m_bTakesNotify = TRUE;
    void OnClicked() { *m_pLog += "control:clicked;"; }
    // Writes the result before answering. With FALSE the notification goes on to the parent, whose
    // handler leaves the result alone.
    BOOL OnNotifyReflect(NMHDR*, LRESULT* pResult)
    {
        *m_pLog += "control:notify;";
        *pResult = 3;
        return m_bTakesNotify;
    }
    // The first argument is the low word of wParam: Words(4, 0) is logged as scroll(4).
    void OnReflectedScroll(UINT nCode, UINT, CWnd*) { *m_pLog += "control:scroll(" + std::to_string(nCode) + ");"; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlWnd, CWnd)
    ON_CONTROL_REFLECT(CODE_REFLECTED, OnClicked)
    ON_NOTIFY_REFLECT_EX(NOTIFY_REFLECTED, OnNotifyReflect)
    ON_MESSAGE_SIG(WM_REFLECT_BASE + WM_HSCROLL, AfxSig_vwwW, OnReflectedScroll)
END_MESSAGE_MAP()

class CCommandWnd : public CWnd {
public:
    std::string m_log;
    void OnEnabled() { m_log += "enabled;"; }
    void OnDisabled() { m_log += "disabled;"; }
    void OnUpdateDisabled(CCmdUI* pCmdUI)
    {
        m_log += "update;";
        pCmdUI->Enable(FALSE);
    }
    void OnControl() { m_log += "parent:control;"; }
    void OnControlNotify(NMHDR* pHeader, LRESULT*) { m_log += "parent:notify(" + std::to_string(pHeader->code) + ");"; }

    DECLARE_MESSAGE_MAP()
};

// The parent has a row for both control codes. The one for CODE_REFLECTED is not expected to run
// in these tests, because the control has its own row and is asked first.
BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
    ON_COMMAND(ID_ENABLED, OnEnabled)
    ON_COMMAND(ID_DISABLED, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_DISABLED, OnUpdateDisabled)
    TV_MSGMAP_ENTRY(WM_COMMAND, CODE_REFLECTED, ID_CONTROL, ID_CONTROL, AfxSigCmd_v, OnControl)
    TV_MSGMAP_ENTRY(WM_COMMAND, CODE_PASSED_ON, ID_CONTROL, ID_CONTROL, AfxSigCmd_v, OnControl)
    ON_NOTIFY(NOTIFY_REFLECTED, ID_CONTROL, OnControlNotify)
END_MESSAGE_MAP()

// A parent window over a form with a bound control of id 5 and a widget of
// id 6 without a window object.
class CommandRouting : public ::testing::Test {
protected:
    CommandRouting()
    {
        parent.Attach(&form);
        RegisterDialogItem(pButton, static_cast<int>(ID_CONTROL));
        RegisterDialogItem(pBare, 6);
        control.m_pLog = &parent.m_log;
        control.Attach(pButton);
    }

    // The form is the Qt parent of both widgets and deletes them. It is declared before the window
    // objects, so those are destroyed while the widgets still exist.
    QWidget form;
    QWidget* pButton = new QWidget(&form);
    QWidget* pBare = new QWidget(&form);
    CCommandWnd parent;
    CControlWnd control;
};

TEST_F(CommandRouting, CommandsWithoutAControlAreTestedFirst)
{
    const struct {
        UINT nID;
        BOOL bHandled;
        const char* log;
    } cases[] = {
        {ID_ENABLED, TRUE, "enabled;"},
        {ID_DISABLED, TRUE, "update;"},   // swallowed: handled, and the handler does not run
        {0, FALSE, ""},
        {999, FALSE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        parent.m_log.clear();
        LRESULT lResult = 0;
        // With lParam 0 the command comes from no control. The parent is first sent an update
        // request for the id; for ID_DISABLED that handler disables the command, so only "update;"
        // is logged and OnDisabled is not reached.
        EXPECT_EQ(parent.OnWndMsg(WM_COMMAND, c.nID, 0, &lResult), c.bHandled);
        EXPECT_EQ(parent.m_log, c.log);
        if (c.bHandled) {
            EXPECT_EQ(lResult, 1);
        }
    }
}

// The control is asked first and the parent only if the control has no row. Code 0 ends at the
// control, and code 7 goes on to the parent's row for id 5. The same code with id 0 matches no
// parent row, and id 6 has neither a window object to reflect to nor a row.
TEST_F(CommandRouting, ControlNotificationsAreReflectedBeforeTheParentSeesThem)
{
    const LPARAM hButton = reinterpret_cast<LPARAM>(pButton);
    const LPARAM hBare = reinterpret_cast<LPARAM>(pBare);
    const struct {
        WPARAM wParam;
        LPARAM lParam;
        BOOL bHandled;
        const char* log;
    } cases[] = {
        {static_cast<WPARAM>(Words(ID_CONTROL, CODE_REFLECTED)), hButton, TRUE, "control:clicked;"},
        {static_cast<WPARAM>(Words(ID_CONTROL, CODE_PASSED_ON)), hButton, TRUE, "parent:control;"},
        {static_cast<WPARAM>(Words(0, CODE_PASSED_ON)), hButton, FALSE, ""},
        {static_cast<WPARAM>(Words(6, CODE_PASSED_ON)), hBare, FALSE, ""},   // no window object
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        parent.m_log.clear();
        EXPECT_EQ(parent.OnWndMsg(WM_COMMAND, c.wParam, c.lParam, nullptr), c.bHandled);
        EXPECT_EQ(parent.m_log, c.log);
    }

    parent.m_log.clear();
    LRESULT lResult = 0;
    // Calls the control directly, without the parent. Horizontal scrolling has a reflected row;
    // vertical scrolling and the focus message have none and are refused, so the parent would get
    // its turn.
    EXPECT_TRUE(control.OnChildNotify(WM_HSCROLL, Words(4, 0), 0, &lResult));
    EXPECT_FALSE(control.OnChildNotify(WM_VSCROLL, Words(4, 0), 0, &lResult));
    EXPECT_FALSE(control.OnChildNotify(WM_SETFOCUS, 0, 0, &lResult));
    EXPECT_EQ(parent.m_log, "control:scroll(4);");
}

TEST_F(CommandRouting, NotificationsGoToTheSenderFirst)
{
    // The sender in the header, not the id in wParam, decides which control gets the notification
    // first.
    NMHDR header{pButton, ID_CONTROL, NOTIFY_REFLECTED};
    LRESULT lResult = 0;
    EXPECT_TRUE(parent.OnWndMsg(WM_NOTIFY, ID_CONTROL, reinterpret_cast<LPARAM>(&header), &lResult));
    EXPECT_EQ(parent.m_log, "control:notify;");
    EXPECT_EQ(lResult, 3);

    // A control that declines passes it on to its parent's map.
    parent.m_log.clear();
    control.m_bTakesNotify = FALSE;
    EXPECT_TRUE(parent.OnWndMsg(WM_NOTIFY, ID_CONTROL, reinterpret_cast<LPARAM>(&header), &lResult));
    EXPECT_EQ(parent.m_log, "control:notify;parent:notify(" + std::to_string(NOTIFY_REFLECTED) + ");");

    // The parent has a matching row for this id and code, yet the notification is not handled,
    // because a header without a sender is refused before any map is searched.
    NMHDR anonymous{nullptr, ID_CONTROL, NOTIFY_REFLECTED};
    parent.m_log.clear();
    EXPECT_FALSE(parent.OnWndMsg(WM_NOTIFY, ID_CONTROL, reinterpret_cast<LPARAM>(&anonymous), &lResult));
    EXPECT_EQ(parent.m_log, "");
}

// Messages that carry a painter handle: the erase rows of the device-context
// kinds, the framework's control-colour row and the reflected control colour.
constexpr UINT MSG_ERASE_ICON = 0x0027;   // a kind 29 row

class CPaintKindWnd : public CWnd {
public:
    // A snapshot taken during the call. The device context and window may be temporary, so pDC and
    // pWnd may only be compared afterwards, not dereferenced; what is needed from them is copied
    // here.
    struct Call {
        std::string handler;
        CDC* pDC;
        QPainter* pPainter;   // the device context's, read during the call
        CWnd* pWnd;
        HWND hWndBoundTo;     // the widget whose window object pWnd was during the call
        UINT nType;
    };

    std::vector<Call> m_calls;
    BOOL m_bErased = TRUE;
    CBrush m_brush{0x00FF00};
    // Initialised from m_brush and so must stay declared after it. The brush remains the owner of
    // the handle.
    HBRUSH m_hAnswer = m_brush.GetSafeHandle();

    void Record(const char* handler, CDC* pDC, CWnd* pWnd = nullptr, UINT nType = 0)
    {
        // Looks the widget up while the handler is running, because a temporary window is bound
        // only for that time. The result is null if the lookup does not lead back to pWnd.
        const HWND hBound = pWnd != nullptr && FromHandle(pWnd->m_hWnd) == pWnd ? pWnd->m_hWnd : nullptr;
        m_calls.push_back({handler, pDC, pDC != nullptr ? pDC->GetPainter() : nullptr, pWnd, hBound, nType});
    }
    BOOL OnEraseBkgnd(CDC* pDC) override
    {
        Record("erase", pDC);
        return m_bErased;
    }
    void OnEraseIcon(CDC* pDC) { Record("erase icon", pDC); }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override
    {
        Record("ctlcolor", pDC, pWnd, nCtlColor);
        return m_hAnswer;
    }
    // Unlike OnCtlColor it gets no window: the control is colouring itself.
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        Record("reflected", pDC, nullptr, nCtlColor);
        return m_hAnswer;
    }

    DECLARE_MESSAGE_MAP()
};

// The control-colour row comes from the window's own map.
BEGIN_MESSAGE_MAP(CPaintKindWnd, CWnd)
    ON_MESSAGE_SIG(WM_ERASEBKGND, AfxSig_bD, OnEraseBkgnd)
    ON_MESSAGE_SIG(MSG_ERASE_ICON, AfxSig_vD, OnEraseIcon)
    ON_MESSAGE_SIG(WM_REFLECT_CTLCOLOR, AfxSig_hDw, CtlColor)
END_MESSAGE_MAP()

// A painter that a live device context draws with, and one that none does.
class PaintMessages : public ::testing::Test {
protected:
    PaintMessages() : image(8, 8, QImage::Format_ARGB32_Premultiplied), pLivePainter(new QPainter(&image))
    {
        // From here on a lookup by this painter finds live, which is the difference from
        // loosePainter that the tests rely on.
        live.Attach(pLivePainter);
    }
    ~PaintMessages() override { loosePainter.end(); }

    static WPARAM Handle(const void* p) { return reinterpret_cast<WPARAM>(p); }

    QImage image;
    QImage looseImage{8, 8, QImage::Format_ARGB32_Premultiplied};
    QPainter* pLivePainter;
    CDC live;
    QPainter loosePainter{&looseImage};
    CPaintKindWnd wnd;
};

TEST_F(PaintMessages, EraseHandlersGetTheDeviceContextOfThePainter)
{
    // A BOOL answer becomes the result 1 or 0, while the void handler of MSG_ERASE_ICON gives 0.
    EXPECT_EQ(wnd.WindowProc(WM_ERASEBKGND, Handle(pLivePainter), 0), 1);
    wnd.m_bErased = FALSE;
    EXPECT_EQ(wnd.WindowProc(WM_ERASEBKGND, Handle(pLivePainter), 0), 0);
    EXPECT_EQ(wnd.WindowProc(MSG_ERASE_ICON, Handle(pLivePainter), 0), 0);
    ASSERT_EQ(wnd.m_calls.size(), 3u);
    for (const CPaintKindWnd::Call& call : wnd.m_calls) {
        SCOPED_TRACE(call.handler);
        EXPECT_EQ(call.pDC, &live);
    }

    // A painter of no device context is lent to a temporary one, which gives
    // it back; no painter gives no device context.
    wnd.m_calls.clear();
    EXPECT_EQ(wnd.WindowProc(MSG_ERASE_ICON, Handle(&loosePainter), 0), 0);
    EXPECT_EQ(wnd.WindowProc(WM_ERASEBKGND, 0, 0), 0);
    ASSERT_EQ(wnd.m_calls.size(), 2u);
    EXPECT_NE(wnd.m_calls[0].pDC, nullptr);
    // The painter was read during the call. The device context it came from no longer exists here.
    EXPECT_EQ(wnd.m_calls[0].pPainter, &loosePainter);
    EXPECT_EQ(wnd.m_calls[1].pDC, nullptr);
    // After the call no device context is tied to the painter any more, and the next line shows
    // that it was not ended, so the caller can go on drawing with it.
    EXPECT_EQ(CDC::FromHandle(&loosePainter), nullptr);
    EXPECT_TRUE(loosePainter.isActive());
}

TEST_F(PaintMessages, ControlColourGivesATemporaryDeviceContextAndTheControlsWindow)
{
    QWidget boundWidget;
    QWidget bareWidget;
    CWnd control(&boundWidget);
    const struct {
        const char* name;
        HWND hWnd;
        CWnd* pExpectedWnd;   // null: a temporary window bound to the widget
    } cases[] = {
        {"bound control", &boundWidget, &control},
        {"widget without window object", &bareWidget, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wnd.m_calls.clear();
        // The record holds the control, the painter and the control type.
        AFX_CTLCOLOR record{c.hWnd, pLivePainter, 6};
        EXPECT_EQ(wnd.WindowProc(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&record)),
                  reinterpret_cast<LRESULT>(wnd.m_hAnswer));
        ASSERT_EQ(wnd.m_calls.size(), 1u);
        const CPaintKindWnd::Call& call = wnd.m_calls[0];
        // Differs from the erase messages: even though live already draws with this painter, the
        // handler gets a temporary device context.
        EXPECT_NE(call.pDC, &live);
        EXPECT_EQ(call.pPainter, pLivePainter);
        EXPECT_EQ(call.hWndBoundTo, c.hWnd);
        // For the bare widget pWnd was a temporary object, so there is nothing to compare it with;
        // hWndBoundTo above has already shown that it stood for the right widget.
        if (c.pExpectedWnd != nullptr) {
            EXPECT_EQ(call.pWnd, c.pExpectedWnd);
        }
        EXPECT_EQ(call.nType, 6u);
    }
    EXPECT_EQ(CWnd::FromHandle(&bareWidget), nullptr) << "the temporary window lets the widget go";
    EXPECT_TRUE(pLivePainter->isActive());

    wnd.m_calls.clear();
    EXPECT_FALSE(wnd.OnWndMsg(WM_CTLCOLOR, 0, 0, nullptr)) << "no record";
    EXPECT_TRUE(wnd.m_calls.empty());
}

TEST_F(PaintMessages, AControlAnswersItsReflectedControlColourWithABrush)
{
    for (const UINT message : {WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC}) {
        SCOPED_TRACE(message);
        wnd.m_calls.clear();
        LRESULT lResult = 0;
        EXPECT_TRUE(wnd.OnChildNotify(message, Handle(pLivePainter), 0, &lResult));
        EXPECT_EQ(lResult, reinterpret_cast<LRESULT>(wnd.m_hAnswer));
        ASSERT_EQ(wnd.m_calls.size(), 1u);
        EXPECT_EQ(wnd.m_calls[0].pPainter, pLivePainter);
        // The type is the distance from the first message of the group: 0 for WM_CTLCOLORMSGBOX
        // and 6 for WM_CTLCOLORSTATIC.
        EXPECT_EQ(wnd.m_calls[0].nType, message - WM_CTLCOLORMSGBOX);
    }

    // No brush: the parent colours the control.
    wnd.m_hAnswer = nullptr;
    LRESULT lResult = 0;
    // The handler still runs, but a null brush counts as no answer, so the notification is
    // reported as unhandled.
    EXPECT_FALSE(wnd.OnChildNotify(WM_CTLCOLORSTATIC, Handle(pLivePainter), 0, &lResult));
}

} // namespace
} // namespace tv
