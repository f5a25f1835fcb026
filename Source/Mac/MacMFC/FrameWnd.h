#pragma once
// The frame window: it holds a document's view, routes commands to that view
// before itself and the application, and carries the window title.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/Wnd.h"

namespace tv {

class CCmdUI;
class CDocument;
class CView;
class TVQtActionManager;
struct CCreateContext;

// The frame's title is followed by the title of its active document, or,
// with FWS_PREFIXTITLE, preceded by it.
constexpr DWORD FWS_ADDTOTITLE = 0x8000;
constexpr DWORD FWS_PREFIXTITLE = 0x4000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr UINT ID_VIEW_CONTROL_BAR_TOGGLE = 0xE801;   // shows or hides a control bar

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    // Enters the frame at the end of the frame list.
    CFrameWnd();
    // Leaves the frame list.
    ~CFrameWnd() override;

    // The first frame of the process-wide list, which holds every living
    // frame in construction order; m_pNextFrameWnd links the rest.
    static CFrameWnd* GetFirstFrame();

    // A 400 x 400 window at (400, 400).
    static const CRect rectDefault;

    BOOL IsFrameWnd() const override;

    // Places the existing widget on the rectangle, takes the window name as
    // title and runs OnCreate (whose result is not looked at). FALSE when
    // the frame has no widget yet.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Remembers the resource id, takes the first line of its string as
    // title, then Create on the default rectangle.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // The active view's document, or null.
    virtual CDocument* GetActiveDocument();
    // The frame that takes commands: this one (the MDI main frame answers its
    // active child).
    virtual CFrameWnd* GetActiveFrame();
    // Shows the frame with the SW_ command and brings it to the front; -1
    // shows a hidden frame normally, restores a minimised one and otherwise
    // only brings it to the front. SW_HIDE, SW_SHOWNOACTIVATE, SW_MINIMIZE,
    // SW_SHOWMINNOACTIVE and SW_SHOWNA leave it where it is.
    virtual void ActivateFrame(int nCmdShow = -1);
    // The client view becomes the active one when none is; made visible, the
    // view gets its first update and the frame is activated; the document
    // renumbers its frames; the title is brought up to date.
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Makes the view of the context's view class, as client view; TRUE when
    // there is nothing to make.
    virtual BOOL CreateView(CCreateContext* pContext);
    // With FWS_ADDTOTITLE: the title with the active document's (when adding
    // and there is one), else the frame's own.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    // FWS_ADDTOTITLE brings FWS_PREFIXTITLE with it.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Makes the view; -1 when that fails.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The document may refuse (its changes unsaved); a document shown in this
    // frame only is closed with it, else the frame alone goes.
    void OnClose() override;
    void PostNcDestroy() override;
    // The active view (and through it the document), the frame's own
    // handlers, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CView* GetActiveView() const { return m_pViewActive; }
    // The old view is told first and may pick another view, which ends the
    // change; the new one is told when bNotify is set.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }
    // Sets the widget's title: "name:n - title" with FWS_PREFIXTITLE, else
    // "title - name:n", where ":n" is the window number when above 0; the
    // title alone without a name.
    void UpdateFrameTitleForDocument(LPCSTR lpszDocName);

    // Whether a show command makes the frame the active one (-1 does).
    static bool ActivatesFrame(int nCmdShow);

    // The control-bar toggle: this program's frames have no control bars,
    // so the update routes on and the command is not handled.
    virtual void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    virtual BOOL OnBarCheck(UINT nID);
    // The main-frame command of the control-bar toggle.
    static void RegisterCommands(TVQtActionManager& manager);

    int m_nWindow = -1;             // number among a document's frames; -1 not counted, 0 the only one
    UINT m_nIDHelp = 0;             // the resource id of LoadFrame
    DWORD m_dwFrameStyle = 0;       // the style the frame was created with
    CString m_strTitle;
    CWnd* m_pViewClient = nullptr;  // the view CreateView made
    CView* m_pViewActive = nullptr;
    CFrameWnd* m_pNextFrameWnd = nullptr;   // the next frame of the frame list
};

// The living frame whose widget is pWidget; null for none.
CFrameWnd* FindFrameByWidget(const QWidget* pWidget);

} // namespace tv
