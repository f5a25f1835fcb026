#pragma once
// The MDI main frame: its document frames live in sub-windows of an MDI area
// that the derived main frame supplies.

#include "Mac/MacMFC/FrameWnd.h"

class QMdiArea;

namespace tv {

class CCmdUI;
class CMDIChildWnd;
class TVQtActionManager;

// Window commands of the main frame.
constexpr UINT ID_WINDOW_NEW = 0xE130;
constexpr UINT ID_WINDOW_TILE = 0xE131;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_STACK = 0xE133;
constexpr UINT ID_WINDOW_SIDE_BY_SIDE = 0xE134;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;
    ~CMDIFrameWnd() override;

    // The area of the document frames; none here.
    virtual QMdiArea* GetMDIArea();
    // The area the window commands arrange; the document-frame area here.
    virtual QMdiArea* GetMDIClientWidget();

    // The frame of the frame list whose widget is the area's active
    // sub-window, when it is a document frame; else null. When found,
    // *pbMaximized tells whether it is maximised.
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr);
    void MDIMaximize(CWnd* pWnd);
    // Shows the frame at its normal size.
    void MDIRestore(CWnd* pWnd);
    // {0, 0, width, height} of the area's viewport; all zero without an area.
    void GetMDIClientRect(RECT* lpRect);

    // As a frame, then the main window's menu bar of the resource id.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // A missing class name becomes the MDI frame's.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The window commands: a new frame of the active document and the four
    // arrangements, all updated by OnUpdateMDIWindowCmd.
    static void RegisterCommands(TVQtActionManager& manager);
    // Checked by the stored arrangement (nothing in tabbed view); enabled
    // while the active sub-window is a document frame's.
    virtual void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
    // Leaves tabbed view, then tiles, cascades, stacks or places the
    // sub-windows side by side and stores the arrangement; FALSE for other ids.
    virtual BOOL OnMDIWindowCmd(UINT nID);
    // Another frame of the active document; without one, a message.
    virtual void OnWindowNew();

    // The active document frame, else this frame.
    CFrameWnd* GetActiveFrame() override;
    // The main frame has no view of its own.
    BOOL CreateView(CCreateContext* pContext) override;
    // The active document frame routes first, then this frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The active document frame's window procedure first, then this frame;
    // system commands nobody took count as handled.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The frame's own title alone while no document frame is active or the
    // active one is maximised; else followed by that frame's document title
    // (or the frame's title when it has no document).
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The layout unless minimised; no default processing.
    void OnSize(UINT nType, int cx, int cy) override;
    // The menu is brought up to date at once, so the idle update has no
    // menu work left.
    void DelayUpdateFrameMenu(HMENU hMenuAlt) override;
    void OnIdleUpdateCmdUI() override;
    // The active document frame's window procedure answers first (its help
    // id made as the frame makes it); then the frame's own help.
    BOOL OnCommandHelp(WPARAM wParam, LPARAM lParam) override;
    // 0; a character other than '-' gets the default processing first.
    LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) override;
    // The active document frame's answer; shortcuts are the actions' own.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace tv
