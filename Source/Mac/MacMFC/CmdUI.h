#pragma once
// The state request of one command, handed to update handlers.

#include "Mac/MacMFC/WinApi/WinDef.h"

class QAction;
class QWidget;

namespace tv {

class CCmdTarget;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    // With a menu, the item at the index (nothing for a sub-menu); without
    // one, the action.
    virtual void Enable(BOOL bOn = TRUE);
    // Makes the action checkable and sets its check.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const char* lpszText);

    // Routes the update request through the target; with bDisableIfNoHandler,
    // a command whose update left the state alone is enabled exactly when
    // the target has a handler for it. Separator ids (0, low word 0xFFFF)
    // are not routed.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

    int m_nID = 0;
    int m_nIndex = 0;                 // the item's position in m_pMenu
    int m_nIndexMax = 0;              // m_pMenu's item count
    QAction* m_pAction = nullptr;
    QWidget* m_pMenu = nullptr;       // set when the action sits in a menu bar's menu
    QWidget* m_pSubMenu = nullptr;
    BOOL m_bEnableChanged = FALSE;    // set by every Enable call
    // Set by an update handler that wants the request routed further; the
    // dispatcher reads and clears it.
    BOOL m_bContinueRouting = FALSE;
};

// Asks whether a command is enabled: the update handlers' answer is kept and
// nothing is shown.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(const char* lpszText) override;

    BOOL m_bEnabled = TRUE;
};

} // namespace tv
