#pragma once
// Commands run and read through their actions, as menus and buttons do.

#include "Mac/MacMFC/ActionManager.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tv::apptest {

inline TVQtAction* CommandAction(UINT nID)
{
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
    EXPECT_NE(pAction, nullptr) << nID;
    return pAction;
}

// The state the command's update gives now.
inline bool IsCommandEnabled(UINT nID)
{
    TVQtAction* pAction = CommandAction(nID);
    pAction->UpdateCommandUI();
    return pAction->isEnabled();
}

inline bool IsCommandChecked(UINT nID)
{
    TVQtAction* pAction = CommandAction(nID);
    pAction->UpdateCommandUI();
    return pAction->isChecked();
}

// Triggers the command in its current state (a disabled one does nothing)
// and lets the events it posts run.
inline void RunCommand(UINT nID)
{
    TVQtAction* pAction = CommandAction(nID);
    pAction->UpdateCommandUI();
    pAction->trigger();
    QCoreApplication::processEvents();
}

} // namespace tv::apptest
