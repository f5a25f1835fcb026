#pragma once
// Button control: a window object over a push button, check box, radio
// button or group box.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

// Button styles (low four bits of the window style) that make a widget.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_GROUPRADIOBUTTON = 0xC;   // a button of a button group

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    // Stands for push buttons ('Bton') until it is bound.
    CButton();
    // Lets an own widget go first.
    ~CButton() override;

    // A "BUTTON" child window; FALSE for a style that makes no widget.
    virtual BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Owner drawing; nothing here.
    virtual void DrawItem(void* lpDrawItemStruct);

    // The widget of the style's low four bits, with the caption: push
    // button, check box, group box, radio button or group radio button;
    // other styles make none.
    bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT nID) override;
    // WM_DRAWITEM goes to DrawItem.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Buttons keep their cursor: 0.
    BOOL SetWidgetCursor(CCursor* pCursor) override;
    void InitOnce() override;

    UINT GetButtonStyle() const;
    // Replaces the window style; returns the previous one.
    UINT SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    // 1 or 0 from the widget's checked state.
    int IsChecked() const;
    // A group radio button answers its own state; others as IsChecked.
    int GetCheck() const;
    // Makes the button checkable and checks it for a state above 0, else
    // unchecks it; silent.
    void SetCheck(int nCheck);
    // As SetCheck; a group radio button takes the state through its group.
    void SetGroupCheck(int nCheck);
};

} // namespace tv
