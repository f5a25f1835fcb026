#pragma once
// The view of a document: a window that shows the document, hands the
// commands it does not take to it, and prints it page by page.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Wnd.h"

namespace tv {

class CDocument;
class CPrintInfo;
class CSplitterWnd;
struct CCreateContext;

// The control id of a frame's first view.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    // Leaves the document first.
    ~CView() override;

    BOOL IsView() const override;

    // Becomes the parent's child of that id and runs OnCreate; the widget
    // is made by the OnCreate of the derived view. FALSE when OnCreate
    // fails.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext);
    // A border becomes the client edge.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Joins the document of the creation context, if any.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The parent frame forgets this view as its active one.
    void OnDestroy() override;
    // The view deletes itself when its window is gone.
    void PostNcDestroy() override;
    // The view's own handlers, then its document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // A click makes the view its frame's active view, unless the default
    // answer refuses the activation.
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    // OnPrepareDC, then OnDraw, on a device context of the view.
    void OnPaint() override;
    // A pane of a splitter shares the splitter's bar of its column
    // (horizontal) or row (vertical); any other view uses the parent frame's
    // control of the bar. Either may be null.
    CScrollBar* GetScrollBarCtrl(int nBar) const override;
    // The splitter the view is a pane of; unless bAnyState, null while an
    // ancestor is minimised.
    CSplitterWnd* GetParentSplitter(BOOL bAnyState) const;

    // Called before the first page and before every page.
    virtual void OnPreparePrintPage(CPrintInfo* pInfo);
    // A view that prints without a dialog into GetPrintFileName's file.
    virtual BOOL PrintsToFileDirectly();
    virtual CString GetPrintFileName();
    // Scrolling by a code or an offset; no scrolling here.
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
    // Without print information nothing; printing, the run goes on while
    // the last page is known or this is page 1.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    // The first update: OnUpdate with no sender and no hint.
    virtual void OnInitialUpdate();
    // Activated while its top-level window is active, the view takes the
    // focus; the command states are refreshed after either change.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);
    // The document changed: the whole view is redrawn.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // FALSE cancels the print run.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    // The first page's device context, before anything is printed.
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // One page: OnDraw.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Prints the chosen pages, in the chosen order, through OnPrint.
    virtual void OnFilePrint();
    // There is no preview: the command reports that it failed.
    virtual void OnFilePrintPreview();

    // For OnPreparePrinting: runs the print dialog on the whole page range,
    // or, printing to a file directly, sets the file; whether to print.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    CDocument* GetDocument() const { return m_pDocument; }

    CDocument* m_pDocument = nullptr;   // set by CDocument::AddView, cleared by RemoveView

protected:
    // The print loop of OnFilePrint over pages nFromPage to nToPage (0 for
    // the dialog's minimum or maximum), clamped to the dialog's range and
    // backwards when the range runs down. The print dialog itself keeps its
    // ranges ascending.
    void PrintPageRange(CPrintInfo& printInfo, int nFromPage, int nToPage);
};

} // namespace tv
