#include "Mac/MacMFC/ActionManager.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"
#include "TestWinApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace tv {
namespace {

TVQtCommandEntry Entry(int nKind, int nTag, std::vector<int>& calls)
{
    TVQtCommandEntry entry;
    entry.nKind = nKind;
    entry.isTarget = [](CObject*) { return true; };
    entry.handler = [nTag, &calls](CObject*) { calls.push_back(nTag); };
    entry.updateHandler = &TVQtActionManager::CommandUpdateFallback;
    return entry;
}

TEST(TVQtAction, EntriesStayOrderedByKindWithTheLastRegisteredFirst)
{
    std::vector<int> calls;
    TVQtAction action(nullptr, 1);
    action.InsertEntry(Entry(kTargetApplication, 1, calls));
    action.InsertEntry(Entry(kTargetDocument, 2, calls));
    action.InsertEntry(Entry(kTargetDocument, 3, calls));
    action.InsertEntry(Entry(kTargetView, 4, calls));
    action.InsertEntry(Entry(kTargetApplication, 5, calls));
    std::vector<int> order;
    for (const TVQtCommandEntry& entry : action.GetEntries()) {
        entry.handler(nullptr);
        order.push_back(calls.back());
    }
    EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 5, 1}));
}

TEST(TVQtAction, OnlyTheFirstEntryWithATargetRuns)
{
    ASSERT_EQ(AfxGetMainWnd(), nullptr);
    std::vector<int> calls;
    TVQtAction action(nullptr, 1);
    // Without a main window there is no view or document to run on.
    action.InsertEntry(Entry(kTargetDocument, 1, calls));
    TVQtCommandEntry refused = Entry(kTargetApplication, 2, calls);
    refused.isTarget = [](CObject*) { return false; };
    action.InsertEntry(refused);
    action.Execute();
    action.UpdateCommandUI();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(action.isEnabled());

    action.InsertEntry(Entry(kTargetApplication, 3, calls));
    action.UpdateCommandUI();
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_EQ(calls, std::vector<int>{3});
}

TEST(TVQtActionManager, RegistersTheApplicationAndDocumentCommands)
{
    ASSERT_NE(CTestWinApp::Get(), nullptr);
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    ASSERT_EQ(TVQtActionManager::Instance(), pManager);
    for (UINT nID : {ID_APP_EXIT, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
        TVQtAction* pAction = pManager->FindAction(static_cast<int>(nID));
        ASSERT_NE(pAction, nullptr) << nID;
        EXPECT_EQ(pAction->GetEntries().size(), 1u) << nID;
    }
    for (UINT nID = ID_FILE_MRU_FILE1; nID <= ID_FILE_MRU_LAST; ++nID)
        EXPECT_NE(pManager->FindAction(static_cast<int>(nID)), nullptr) << nID;
    EXPECT_EQ(pManager->FindAction(1), nullptr);
    EXPECT_EQ(pManager->GetActions().size(), 20u);

    pManager->UpdateAllActions();
    // No document window: the document commands have no target.
    EXPECT_FALSE(pManager->FindAction(ID_FILE_SAVE)->isEnabled());
    EXPECT_TRUE(pManager->FindAction(ID_APP_EXIT)->isEnabled());
    // Without a recent-file list its command is disabled by its own update.
    EXPECT_FALSE(pManager->FindAction(ID_FILE_MRU_FILE1)->isEnabled());
    EXPECT_TRUE(pManager->FindAction(ID_FILE_MRU_FILE1 + 1)->isEnabled());

    pManager->m_bUpdatesEnabled = FALSE;
    pManager->FindAction(ID_APP_EXIT)->setEnabled(false);
    pManager->UpdateAllActions();
    EXPECT_FALSE(pManager->FindAction(ID_APP_EXIT)->isEnabled());
    pManager->m_bUpdatesEnabled = TRUE;
}

TEST(TVQtActionManager, PostedCommandsRunLaterFromTheEventLoop)
{
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    const int nID = static_cast<int>(ID_FILE_MRU_FILE1) + 5;
    TVQtAction* pAction = pManager->FindAction(nID);
    ASSERT_NE(pAction, nullptr);
    // The action outlives the test: its new first entry counts through a
    // shared counter.
    auto pRuns = std::make_shared<int>(0);
    TVQtCommandEntry entry;
    entry.nKind = kTargetApplication;
    entry.isTarget = [](CObject*) { return true; };
    entry.handler = [pRuns](CObject*) { ++*pRuns; };
    entry.updateHandler = &TVQtActionManager::CommandUpdateFallback;
    pAction->InsertEntry(std::move(entry));

    pManager->PostCommand(nID);
    EXPECT_EQ(PostMessageA(nullptr, WM_COMMAND, static_cast<WPARAM>(nID), 0), 1);
    pManager->PostCommand(1);   // no action: nothing is posted
    EXPECT_EQ(*pRuns, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(*pRuns, 2);
}

} // namespace
} // namespace tv
