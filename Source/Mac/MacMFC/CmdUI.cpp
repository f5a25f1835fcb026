/*
 * Carries a command's state request to the update handlers of a target and applies their answer to
 * a menu item or an action. DoUpdate clears m_bEnableChanged, routes the request, then reads the
 * flag that Enable sets to learn whether a handler decided the state. CTestCmdUI keeps the enable
 * answer and drops checks and texts.
 */
#include "Mac/MacMFC/CmdUI.h"

#include "Mac/MacMFC/CmdTarget.h"
#include "Mac/MacMFC/Menu.h"

#include <QAction>
#include <QString>

namespace tv {

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu != nullptr) {
        if (m_pSubMenu == nullptr)
            CMenu::EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    } else if (m_pAction != nullptr) {
        m_pAction->setEnabled(bOn != FALSE);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pAction == nullptr)
        return;
    if (!m_pAction->isCheckable())
        m_pAction->setCheckable(true);
    m_pAction->setChecked(nCheck != 0);
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn != FALSE ? 1 : 0);
}

void CCmdUI::SetText(const char* lpszText)
{
    if (m_pAction != nullptr)
        m_pAction->setText(QString::fromUtf8(lpszText));
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    // An id of -1 also has the low word 0xFFFF, so it returns here before pTarget is used.
    if (m_nID == 0 || LOWORD(static_cast<DWORD>(m_nID)) == 0xFFFF)
        return TRUE;
    m_bEnableChanged = FALSE;
    const UINT nID = static_cast<UINT>(m_nID);
    const BOOL bResult = pTarget->OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (bDisableIfNoHandler && !m_bEnableChanged) {
        // As in MFC, passing an info struct asks whether a CN_COMMAND handler exists instead of
        // running it.
        AFX_CMDHANDLERINFO info{};
        Enable(pTarget->OnCmdMsg(nID, static_cast<int>(CN_COMMAND), this, &info));
    }
    return bResult;
}

void CTestCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
}

void CTestCmdUI::SetCheck(int)
{
}

void CTestCmdUI::SetRadio(BOOL)
{
}

void CTestCmdUI::SetText(const char*)
{
}

} // namespace tv
