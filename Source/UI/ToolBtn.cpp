#include "UI/ToolBtn.h"

#include "Mac/MacMFC/ActionManager.h"
#include "UI/ToolBtnStyle.h"

namespace tv {

CTVToolBtn::CTVToolBtn(const QSize& size, int nID, QWidget* pParent)
    : QToolButton(pParent)
    , m_nID(nID)
{
    setFixedSize(size);
    if (TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(nID))
        setDefaultAction(pAction);
    ApplyToolButtonStyle(this, nID, false);
}

} // namespace tv
