#pragma once
// The status bar of the main window: the tool search box, the message pane,
// the page-navigation and page-setup panes, the view-mode buttons and the
// zoom menu.

#include "Mac/MacMFC/Wnd.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class QSize;
class QToolButton;

namespace tv {

class CFrameWnd;

// The status bar's control id.
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
// Commands of the panes.
constexpr UINT ID_GOTO_PAGE = 32876;   // "Go To..."; reads the pane bits of the application's flag word
constexpr UINT ID_PAGE_SETUP = 32818;
constexpr UINT ID_ADD_EMPTY_PAGES = 906;
constexpr UINT ID_VIEW_HORIZONTAL = 904;
constexpr UINT ID_VIEW_VERTICAL = 905;
constexpr UINT ID_VIEW_FACING = 903;
constexpr UINT ID_VIEW_LONG = 902;
// The zoom menu's context template.
constexpr int IDM_STATUS_ZOOM = 63577;
// The bits of the application's flag word that tell "Go To..." which
// navigation pane asked.
constexpr UINT APP_FLAGS_GOTO_PANES = 0x300;

// The palettes above the framework make the view-mode buttons (a tool
// button of a fixed size bound to its command) and the tool search box (a
// line edit, or a widget whose focus proxy is one); without a maker the bar
// makes a plain widget.
struct StatusBarWidgetMakers {
    QToolButton* (*pfnToolButton)(const QSize& size, int nID, QWidget* pParent) = nullptr;
    QWidget* (*pfnSearchBox)(QWidget* pParent) = nullptr;
};
void SetStatusBarWidgetMakers(const StatusBarWidgetMakers& makers);

class CStatusBarMac : public QWidget, public CWnd {
public:
    // An empty bar without panes.
    CStatusBarMac();
    ~CStatusBarMac() override;

    // Makes the search box and nCount panes (the frame asks for 11) in the
    // frame's outer widget; TRUE.
    BOOL Create(CFrameWnd* pFrame, int nCount);
    // A width of 0 or less hides the pane for good; the minimum width is
    // set either way. Panes beyond the count are ignored.
    void SetPaneWidth(int nIndex, int nWidth);
    // With bUpdate the whole bar is redrawn. Panes beyond the count are
    // ignored.
    void SetPaneText(int nIndex, const CString& strText, BOOL bUpdate);
    // Panes 5 to 9, in order.
    void EnableViewButtons(BOOL bAddPages, BOOL bHorizontal, BOOL bVertical, BOOL bFacing, BOOL bLong);
    CString GetSearchText() const;
    void SetSearchText(const CString& strText);
    // Focuses the search box and selects all its text.
    void FocusSearch();

    int GetPaneCount() const { return m_nCount; }
    // The pane's button, or null beyond the count.
    QToolButton* GetPane(int nIndex) const;
    // The search box's line edit.
    QLineEdit* GetSearchBox() const { return m_pSearch; }

private:
    void OnNavigationPane(UINT nPaneBits);

    int m_nCount = 0;
    std::vector<QToolButton*> m_panes;
    QLineEdit* m_pSearch = nullptr;
};

} // namespace tv
