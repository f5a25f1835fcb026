#include "Mac/MacMFC/CmdUI.h"

namespace tv {

void CCmdUI::Enable(BOOL)
{
    m_bEnableChanged = TRUE;
}

void CTestCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
}

} // namespace tv
