#include "Mac/MacMFC/CmdUI.h"

namespace tv {

void CCmdUI::Enable(BOOL)
{
    m_bEnableChanged = TRUE;
}

} // namespace tv
