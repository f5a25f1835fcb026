#include "Mac/MacMFC/CmdTarget.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Wnd.h"

#include <QObject>
#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

constexpr UINT ID_SAVE = 57653;
constexpr int UPDATE = -1;   // nCode of an update request
constexpr UINT NOTIFY_CODE = 0xFFFE;        // a negative notification code (-2) as packed
constexpr UINT REFLECT_CODE = 0;            // e.g. a button's clicked notification
constexpr UINT REFLECT_CODE_EX = 5;
constexpr UINT EDIT_CHANGE_CODE = 0x300;    // a control notification sent as WM_COMMAND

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
    void Log(const std::string& text) { m_log += text + ";"; }
};

class CBaseTarget : public CLogTarget {
public:
    BOOL m_bContinue = FALSE;

    void OnSave() { Log("OnSave"); }
    void OnUpdateSave(CCmdUI* pCmdUI)
    {
        Log("OnUpdateSave");
        pCmdUI->Enable(FALSE);
        if (m_bContinue)
            pCmdUI->m_bContinueRouting = TRUE;
    }
    void OnRange(UINT nID) { Log("OnRange(" + Num(nID) + ")"); }
    void OnBaseOnly() { Log("Base::OnBaseOnly"); }
    void OnShared() { Log("Base::OnShared"); }
    void OnWideRange(UINT nID) { Log("OnWideRange(" + Num(nID) + ")"); }
    void OnInsideRange() { Log("OnInsideRange"); }

    DECLARE_MESSAGE_MAP()
};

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
    void OnDerivedShared() { Log("Derived::OnShared"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(200, OnDerivedShared)
END_MESSAGE_MAP()

// Command-target part behind a QObject part, as in dialogs and the application.
class CDialogLike : public QObject, public CCmdTarget {
    DECLARE_DYNAMIC(CDialogLike)
public:
    std::string m_log;
    int m_nChoice = 0;
    const CDialogLike* m_pCalledOn = nullptr;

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
    void OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
    {
        m_log += "OnListClick(" + Num(static_cast<UINT>(pNMHDR->idFrom)) + ");";
        *pResult = 17;
        m_pCalledOn = this;
    }

    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNAMIC(CDialogLike, CCmdTarget)

BEGIN_MESSAGE_MAP(CDialogLike, CCmdTarget)
    ON_COMMAND(1, OnOK)
    ON_COMMAND_RANGE(10, 12, OnChoice)
    ON_NOTIFY(NOTIFY_CODE, 30, OnListClick)
END_MESSAGE_MAP()

class CDialogLikeSub : public CDialogLike {
public:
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
    int m_marker = 0;
    NMHDR m_header{};
    LRESULT m_result = 0;
    AFX_NOTIFY m_notify{&m_result, &m_header};
    CCmdUI m_cmdUI;

    void Log(const std::string& text) { m_log += text + ";"; }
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

    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override
    {
        Log("OnSetCursor(" + Name(pWnd) + "," + Num(nHitTest) + "," + Num(message) + ")");
        return TRUE;
    }

    void OnCmd() { Log("OnCmd"); }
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
    void OnPlain() { Log("OnPlain"); }
    void OnUpdate(CCmdUI* pCmdUI) { Log("OnUpdate(" + Name(pCmdUI) + ")"); }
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
    void OnNeverCalled() { Log("OnNeverCalled"); }

    DECLARE_MESSAGE_MAP()
};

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
    void TearDown() override { ReleaseCapture(); }
};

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

    for (const BOOL bAnswer : {FALSE, TRUE}) {
        for (const DispatchCase& c : cases) {
            SCOPED_TRACE("id " + Num(c.nID) + " code " + std::to_string(c.nCode) + " answer " + Num(bAnswer));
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
            const BOOL expected = c.bAnswers ? bAnswer : (bCalled ? TRUE : FALSE);
            EXPECT_EQ(wnd.OnCmdMsg(c.nID, c.nCode, pExtra, nullptr), expected);
            EXPECT_EQ(wnd.m_log, std::string(c.expectedLog) + (c.bCursor ? "OnSetCursor(self,1,0);" : ""));
        }
    }
}

TEST_F(CommandDispatch, NotificationHandlerWritesThroughTheResultPointer)
{
    CDialogLike dlg;
    NMHDR header{nullptr, 30, NOTIFY_CODE};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &header};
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
    EXPECT_TRUE(ui.m_bEnableChanged);

    target.m_log.clear();
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, 0, nullptr, nullptr));
    EXPECT_EQ(target.m_log, "OnSave;");
}

TEST_F(CommandDispatch, ContinueRoutingMakesTheUpdateUnhandledAndIsCleared)
{
    CBaseTarget target;
    target.m_bContinue = TRUE;
    CCmdUI ui;
    EXPECT_FALSE(target.OnCmdMsg(ID_SAVE, UPDATE, &ui, nullptr));
    EXPECT_EQ(target.m_log, "OnUpdateSave;");
    EXPECT_FALSE(ui.m_bContinueRouting);

    target.m_bContinue = FALSE;
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, UPDATE, &ui, nullptr));
    EXPECT_FALSE(ui.m_bContinueRouting);
}

// The full command-UI classes derive from CCmdUI and override Enable.
TEST_F(CommandDispatch, UpdateHandlerReachesADerivedCommandUI)
{
    struct CRecordingCmdUI : CCmdUI {
        int nEnableCalls = 0;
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
        EXPECT_EQ(base.OnCmdMsg(c.nID, 0, nullptr, nullptr), *c.baseLog != '\0');
        EXPECT_EQ(derived.OnCmdMsg(c.nID, 0, nullptr, nullptr), *c.derivedLog != '\0');
        EXPECT_EQ(base.m_log, c.baseLog);
        EXPECT_EQ(derived.m_log, c.derivedLog);
    }

    CCmdTarget plain;
    EXPECT_EQ(plain.GetMessageMap()->pfnGetBaseMap, nullptr);
    EXPECT_EQ(plain.GetMessageMap()->lpEntries[0].nSig, AfxSig_end);
    EXPECT_FALSE(plain.OnCmdMsg(100, 0, nullptr, nullptr));
    EXPECT_EQ(CDerivedTarget().GetMessageMap()->pfnGetBaseMap(), CBaseTarget::GetThisMessageMap());
}

TEST_F(CommandDispatch, HandlerInfoReportsTheHandlerWithoutCallingIt)
{
    CBaseTarget target;
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, 0, nullptr, &info));
    EXPECT_EQ(target.m_log, "");
    EXPECT_EQ(info.pTarget, &target);
    EXPECT_EQ(info.pmf.pfnCmd_v_v, static_cast<void (CCmdTarget::*)()>(&CBaseTarget::OnSave));

    // An update handler is reported the same way, and the flag is left alone.
    CCmdUI ui;
    ui.m_bContinueRouting = TRUE;
    target.m_bContinue = TRUE;
    EXPECT_TRUE(target.OnCmdMsg(ID_SAVE, UPDATE, &ui, &info));
    EXPECT_EQ(target.m_log, "");
    EXPECT_TRUE(ui.m_bContinueRouting);

    AFX_CMDHANDLERINFO none{};
    EXPECT_FALSE(target.OnCmdMsg(999, 0, nullptr, &none));
    EXPECT_EQ(none.pTarget, nullptr);

    // No cursor step either.
    CTestWnd wnd;
    EXPECT_TRUE(wnd.OnCmdMsg(700, 0, nullptr, &info));
    EXPECT_EQ(wnd.m_log, "");
}

TEST_F(CommandDispatch, HandlersRunOnTheDeclaringObjectBehindAQObjectBase)
{
    CDialogLikeSub dlg;
    CCmdTarget* pTarget = &dlg;
    ASSERT_NE(static_cast<void*>(pTarget), static_cast<void*>(&dlg)) << "the command-target part must not come first";

    EXPECT_TRUE(pTarget->OnCmdMsg(1, 0, nullptr, nullptr));
    EXPECT_EQ(dlg.m_log, "CDialogLikeSub::OnOK;");   // the override of the virtual handler runs
    EXPECT_EQ(dlg.m_pCalledOn, &dlg);

    dlg.m_pCalledOn = nullptr;
    EXPECT_TRUE(pTarget->OnCmdMsg(11, 0, nullptr, nullptr));
    EXPECT_EQ(dlg.m_nChoice, 11);
    EXPECT_EQ(dlg.m_pCalledOn, &dlg);

    // The reported handler, called on the reported target, reaches the same object.
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(pTarget->OnCmdMsg(1, 0, nullptr, &info));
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
    EXPECT_EQ(other.SetCapture(), nullptr);
    EXPECT_TRUE(wnd.OnCmdMsg(700, 0, nullptr, nullptr));
    EXPECT_EQ(wnd.m_log, "OnCmd;");

    // The handling window itself holding the capture also counts.
    EXPECT_EQ(wnd.SetCapture(), &other);
    EXPECT_TRUE(wnd.OnCmdMsg(700, 0, nullptr, nullptr));
    EXPECT_EQ(wnd.m_log, "OnCmd;OnCmd;");

    EXPECT_EQ(ReleaseCapture(), TRUE);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_TRUE(wnd.OnCmdMsg(700, 0, nullptr, nullptr));
    EXPECT_EQ(wnd.m_log, "OnCmd;OnCmd;OnCmd;OnSetCursor(self,1,0);");
}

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
    ASSERT_TRUE(AfxDispatchCmdMsg(&target, ID_SAVE, 0, pfn, nullptr, AfxSigCmd_v, nullptr));
    target.m_log.clear();
    for (const UINT_PTR nSig : {UINT_PTR{1}, UINT_PTR{15}, UINT_PTR{17}, UINT_PTR{52}, UINT_PTR{65}, UINT_PTR{0x1000}}) {
        SCOPED_TRACE(nSig);
        EXPECT_FALSE(AfxDispatchCmdMsg(&target, ID_SAVE, 0, pfn, nullptr, nSig, nullptr));
    }
    EXPECT_EQ(target.m_log, "");
}

TEST(MessageEntry, MatchesMessageAndCodeExactlyAndIdsUnsigned)
{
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
        EXPECT_EQ(pFound, c.expectedRow < 0 ? nullptr : &rows[c.expectedRow]);
    }
}

// The row macros convert through this static_cast, which admits exactly the
// handler form of the signature code.
template <UINT_PTR nSig, class F>
concept RowAccepts = requires(F f) { static_cast<typename AfxSigHandler<nSig>::Pmf>(f); };

struct CUnrelated {
    void OnCmd() {}
};

static_assert(RowAccepts<AfxSigCmd_v, void (CTestWnd::*)()>);
static_assert(RowAccepts<AfxSigCmd_v, void (CDialogLike::*)()>);
static_assert(!RowAccepts<AfxSigCmd_v, BOOL (CTestWnd::*)()>);
static_assert(!RowAccepts<AfxSigCmd_RANGE, void (CTestWnd::*)(int)>);
static_assert(!RowAccepts<AfxSigCmd_EX, void (CTestWnd::*)(UINT)>);
static_assert(!RowAccepts<AfxSigCmdUI_RANGE, void (CTestWnd::*)(CCmdUI*)>);
static_assert(!RowAccepts<AfxSigNotify_RANGE, void (CTestWnd::*)(NMHDR*, LRESULT*)>);
static_assert(!RowAccepts<AfxSigCmd_v, void (CUnrelated::*)()>);

} // namespace
} // namespace tv
