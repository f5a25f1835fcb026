#pragma once
// The MDI child frame of the document windows: its title is the document's,
// the window number when a document has several windows, a suffix that the
// document sets (a MIDI view's track name) and "*" while the document is
// modified.

#include "Mac/MacMFC/MDIChildWnd.h"

namespace tv {

class CView;

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame() = default;
    ~CChildFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The MDI child's title, then the suffix and the modified mark.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    const CString& GetTitleSuffix() const { return m_strTitleSuffix; }
    void SetTitleSuffix(const CString& strSuffix) { m_strTitleSuffix = strSuffix; }
    // The view's frame, when it is one of these, shows " : " and the text
    // after its title; nothing for an empty text.
    static void SetViewTitleSuffix(CView* pView, const CString& strText);

private:
    CString m_strTitleSuffix;
};

} // namespace tv
