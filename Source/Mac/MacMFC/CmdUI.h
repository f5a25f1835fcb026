#pragma once
// The state request of one command, handed to update handlers.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);

    int m_nID = 0;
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

    BOOL m_bEnabled = TRUE;
};

} // namespace tv
