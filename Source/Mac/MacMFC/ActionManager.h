#pragma once
// Commands as actions: one TVQtAction per command id holds the routing
// entries that the command-handling classes register; triggering the action
// runs the handler of the first entry whose target exists now.

#include "Mac/MacMFC/Object.h"

#include <QAction>
#include <QPointer>

#include <functional>
#include <vector>

namespace tv {

class CCmdUI;

// Which live object an entry's command goes to.
enum CommandTargetKind : int {
    kTargetView = 0,          // the active frame's active view
    kTargetDocument = 1,      // the active frame's active document
    kTargetChildFrame = 2,    // the active frame
    kTargetMainFrame = 3,     // the main window
    kTargetApplication = 4,   // the application's thread part
};

struct TVQtCommandEntry {
    int nKind = kTargetApplication;
    // Whether the candidate of the kind is of the registering class.
    std::function<bool(CObject*)> isTarget;
    std::function<void(CObject*)> handler;
    // Never empty: the manager puts in the fallback.
    std::function<void(CObject*, CCmdUI*)> updateHandler;
};

class TVQtAction : public QAction {
public:
    // Triggering runs the command.
    TVQtAction(QObject* pParent, int nID);

    int GetID() const { return m_nID; }
    const std::vector<TVQtCommandEntry>& GetEntries() const { return m_entries; }

    // Before the first entry of the same or a higher kind: entries stay
    // ordered by kind, and within a kind the last registered comes first.
    void InsertEntry(TVQtCommandEntry entry);
    // The candidate of the entry's kind when the entry accepts it, else null.
    static CObject* ResolveTarget(const TVQtCommandEntry& entry);
    // Runs the handler of the first entry that has a target.
    void Execute();
    // The first entry that has a target sets the action's state; without
    // one the action is disabled.
    void UpdateCommandUI();

private:
    int m_nID;
    std::vector<TVQtCommandEntry> m_entries;
};

class TVQtActionManager : public QObject {
public:
    // The process's manager, made on first use; making it registers the
    // commands of every command-handling class.
    static TVQtActionManager* Instance();

    // The action of the id, or null.
    TVQtAction* FindAction(int nID) const;
    const std::vector<TVQtAction*>& GetActions() const { return m_actions; }
    // Runs the command later from the event loop (a posted task), so that
    // code can start a command without running it re-entrantly. An id
    // without an action does nothing.
    void PostCommand(int nID);
    // The state of every action, when updates are enabled.
    void UpdateAllActions();
    // The update of a command registered without one: enabled.
    static void CommandUpdateFallback(CObject* pTarget, CCmdUI* pCmdUI);

    // Registers a handler of class T (the target must be a T) for the id,
    // making the id's action when it has none.
    template <class T>
    void RegisterCommand(int nKind, int nID, std::function<void(T*)> handler,
                         std::function<void(T*, CCmdUI*)> updateHandler = {})
    {
        TVQtCommandEntry entry;
        entry.nKind = nKind;
        entry.isTarget = [](CObject* pObject) { return dynamic_cast<T*>(pObject) != nullptr; };
        entry.handler = [handler = std::move(handler)](CObject* pObject) { handler(dynamic_cast<T*>(pObject)); };
        if (updateHandler) {
            entry.updateHandler = [updateHandler = std::move(updateHandler)](CObject* pObject, CCmdUI* pCmdUI) {
                updateHandler(dynamic_cast<T*>(pObject), pCmdUI);
            };
        }
        AddEntry(nID, std::move(entry));
    }

    BOOL m_bUpdatesEnabled = TRUE;

private:
    TVQtActionManager() = default;
    void AddEntry(int nID, TVQtCommandEntry entry);

    std::vector<TVQtAction*> m_actions;   // children of the manager, in creation order
    static QPointer<TVQtActionManager> s_pInstance;
};

} // namespace tv
