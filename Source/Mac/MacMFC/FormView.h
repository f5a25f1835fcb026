#pragma once
// A scroll view that holds a form of controls.

#include "Mac/MacMFC/ScrollView.h"

#include <QPointer>

namespace tv {

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    // The form of that template id.
    explicit CFormView(UINT nIDTemplate);

    // Becomes the parent's child of that id, scrolls over its own size and
    // takes the rectangle; a style of 0 is a visible, bordered child. FALSE
    // when PreCreateWindow refuses.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext) override;
    // Hands the kept creation context on.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The controls take the values of the members first.
    void OnInitialUpdate() override;
    // The control that has the focus inside the form is remembered; on
    // activation only a form without one goes on to the base.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) override;
    // The parent frames, innermost first, may take the message.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The controls draw themselves.
    void OnDraw(CDC* pDC) override;

    UINT GetTemplateId() const { return m_nIDTemplate; }
    // The control that had the focus when the form last lost it, or null.
    QWidget* GetLastFocusControl() const { return m_pLastFocus.data(); }

private:
    // Remembers the focus widget when it lies inside the form; whether it
    // did.
    bool SaveFocusControl();

    UINT m_nIDTemplate;
    CCreateContext* m_pCreateContext = nullptr;   // only during Create
    QPointer<QWidget> m_pLastFocus;
};

} // namespace tv
