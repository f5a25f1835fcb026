#pragma once
// The view of a document: a window that shows the document and hands the
// commands it does not take to it.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

class CDocument;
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

    // Becomes a child of the parent window and runs OnCreate; the widget is
    // made by the OnCreate of the derived view. FALSE when OnCreate fails.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext);
    // Joins the document of the creation context, if any.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The parent frame forgets this view as its active one.
    void OnDestroy() override;
    // The view deletes itself when its window is gone.
    void PostNcDestroy() override;
    // The view's own handlers, then its document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The first update: OnUpdate with no sender and no hint.
    virtual void OnInitialUpdate();
    // The frame makes the view active or inactive; no effect here.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    // The document changed: the whole view is redrawn.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);

    CDocument* GetDocument() const { return m_pDocument; }

    CDocument* m_pDocument = nullptr;   // set by CDocument::AddView, cleared by RemoveView
};

} // namespace tv
