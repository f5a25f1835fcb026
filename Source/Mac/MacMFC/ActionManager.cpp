#include "Mac/MacMFC/ActionManager.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApp.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace tv {

namespace {

// The state request of an action that no menu holds: it enables the action.
class CActionCmdUI : public CCmdUI {
public:
    CActionCmdUI(QAction* pAction, int nID) : m_pAction(pAction) { m_nID = nID; }

    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        m_pAction->setEnabled(bOn != FALSE);
    }

private:
    QAction* m_pAction;
};

} // namespace

TVQtAction::TVQtAction(QObject* pParent, int nID)
    : QAction(pParent)
    , m_nID(nID)
{
    connect(this, &QAction::triggered, this, &TVQtAction::Execute);
}

void TVQtAction::InsertEntry(TVQtCommandEntry entry)
{
    const auto position = std::find_if(m_entries.begin(), m_entries.end(),
                                       [&](const TVQtCommandEntry& other) { return other.nKind >= entry.nKind; });
    m_entries.insert(position, std::move(entry));
}

CObject* TVQtAction::ResolveTarget(const TVQtCommandEntry& entry)
{
    CWnd* pMainWnd = AfxGetMainWnd();
    auto* pMainFrame = dynamic_cast<CFrameWnd*>(pMainWnd);
    CFrameWnd* pActiveFrame = pMainFrame != nullptr ? pMainFrame->GetActiveFrame() : nullptr;
    CObject* pCandidate = nullptr;
    switch (entry.nKind) {
    case kTargetView:
        pCandidate = pActiveFrame != nullptr ? pActiveFrame->GetActiveView() : nullptr;
        break;
    case kTargetDocument:
        pCandidate = pActiveFrame != nullptr ? pActiveFrame->GetActiveDocument() : nullptr;
        break;
    case kTargetChildFrame:
        pCandidate = pActiveFrame;
        break;
    case kTargetMainFrame:
        pCandidate = pMainWnd;
        break;
    case kTargetApplication:
        pCandidate = AfxGetThread();
        break;
    default:
        break;
    }
    return pCandidate != nullptr && entry.isTarget(pCandidate) ? pCandidate : nullptr;
}

void TVQtAction::Execute()
{
    for (const TVQtCommandEntry& entry : m_entries) {
        if (CObject* pTarget = ResolveTarget(entry)) {
            entry.handler(pTarget);
            return;
        }
    }
}

void TVQtAction::UpdateCommandUI()
{
    CActionCmdUI cmdUI(this, m_nID);
    cmdUI.Enable(TRUE);
    for (const TVQtCommandEntry& entry : m_entries) {
        if (CObject* pTarget = ResolveTarget(entry)) {
            entry.updateHandler(pTarget, &cmdUI);
            return;
        }
    }
    cmdUI.Enable(FALSE);
}

QPointer<TVQtActionManager> TVQtActionManager::s_pInstance;

TVQtActionManager* TVQtActionManager::Instance()
{
    if (s_pInstance.isNull()) {
        // The manager is set before the classes register, as they may ask
        // for it.
        auto* pManager = new TVQtActionManager();
        pManager->setParent(QCoreApplication::instance());
        s_pInstance = pManager;
        CWinApp::RegisterCommands(*pManager);
        CDocument::RegisterCommands(*pManager);
    }
    return s_pInstance;
}

TVQtAction* TVQtActionManager::FindAction(int nID) const
{
    const auto position = std::find_if(m_actions.begin(), m_actions.end(),
                                       [nID](const TVQtAction* pAction) { return pAction->GetID() == nID; });
    return position != m_actions.end() ? *position : nullptr;
}

void TVQtActionManager::PostCommand(int nID)
{
    TVQtAction* pAction = FindAction(nID);
    if (pAction == nullptr)
        return;
    // The action may be gone by the time the task runs.
    PostTask([pTarget = QPointer<TVQtAction>(pAction)] {
        if (pTarget != nullptr)
            pTarget->Execute();
    });
}

void TVQtActionManager::UpdateAllActions()
{
    if (!m_bUpdatesEnabled)
        return;
    for (TVQtAction* pAction : m_actions)
        pAction->UpdateCommandUI();
}

void TVQtActionManager::CommandUpdateFallback(CObject*, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void TVQtActionManager::AddEntry(int nID, TVQtCommandEntry entry)
{
    TVQtAction* pAction = FindAction(nID);
    if (pAction == nullptr) {
        pAction = new TVQtAction(this, nID);
        m_actions.push_back(pAction);
        // After the action's own connection: the states follow the command.
        connect(pAction, &QAction::triggered, this, &TVQtActionManager::UpdateAllActions);
    }
    if (!entry.updateHandler)
        entry.updateHandler = &TVQtActionManager::CommandUpdateFallback;
    pAction->InsertEntry(std::move(entry));
}

} // namespace tv
