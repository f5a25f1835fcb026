#pragma once
// Edit control: a window object over a one-line QLineEdit. Its text goes
// through the window text operations.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

// Edit style: several lines.
constexpr DWORD ES_MULTILINE = 0x0004;

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    // Stands for edit boxes ('Edit') until it is bound.
    CEdit();
    ~CEdit() override;

    // An "EDIT" child window.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // A one-line edit, whatever the style asks, aligned by the style's low
    // four bits (0 left, 1 centre, 2 right).
    bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT nID) override;
    void InitOnce() override;

    // Win32 selection from nStartChar up to, not including, nEndChar; (0, -1)
    // selects all, a start of -1 removes the selection and an end of -1
    // runs to the end of the text. Silent; nothing without a live window.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    // Has no port: the line edit keeps its undo history. Reports the call
    // as not implemented and leaves the edit alone.
    void EmptyUndoBuffer();
};

// The Qt alignment of the edit and static styles' low four bits; 0 for
// a value that leaves the widget's own.
int AlignmentOfTextStyle(DWORD dwStyle);

} // namespace tv
