#pragma once
// Static control: a window object over a label, frame or group box; and
// the colour swatch drawn by its background.

#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/Wnd.h"

namespace tv {

// Static styles: a one-pixel black frame, and clicks reported to the parent.
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_NOTIFY = 0x100;
// The notification code of a click on a static with SS_NOTIFY.
constexpr UINT STN_CLICKED = 0;

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
    DECLARE_MESSAGE_MAP()
public:
    // Stands for static texts ('STTC') until it is bound.
    CStatic();
    ~CStatic() override;

    // A "STATIC" child window.
    virtual BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Owner drawing; nothing here.
    virtual void DrawItem(void* lpDrawItemStruct);

    // A label with the text, aligned as an edit box of the style is.
    bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT nID) override;
    // WM_DRAWITEM goes to DrawItem.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // With SS_NOTIFY the press is taken and the parent is sent STN_CLICKED;
    // without it the press goes on to Qt.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // SS_BLACKFRAME draws its frame and takes the paint event; any other
    // style lets Qt paint.
    void OnDraw(CDC* pDC) override;
};

// A static whose background shows a colour.
class CStaticColor : public CStatic {
    DECLARE_DYNAMIC(CStaticColor)
public:
    // Stands for colour swatches ('StCr') until it is bound.
    CStaticColor();
    ~CStaticColor() override;

    // Fills the widget's background with the colour.
    void SetColor(COLORREF crColor);
};

} // namespace tv
