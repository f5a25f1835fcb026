#pragma once
// Commands as actions: one TVQtAction per command id holds the routing
// entries that the command-handling classes register; triggering the action
// runs the handler of the first entry whose target exists now.

#include "Mac/MacMFC/Object.h"

#include "Mac/MacMFC/String.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QKeySequence;
class QShortcut;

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

// The two parts of a command's string: the status-bar prompt before the
// first line feed and the tool tip after it; an empty part takes the other's
// text.
struct CommandStrings {
    CString strPrompt;
    CString strToolTip;
};
CommandStrings GetCommandStrings(int nID);

// A shortcut on the widget whose activation runs fn.
QShortcut* CreateShortcut(const QKeySequence& keys, QWidget* pParent, std::function<void()> fn,
                          Qt::ShortcutContext context);

class TVQtAction : public QAction {
public:
    // Triggering runs the command; hovering shows its prompt. The tool tip
    // comes from the command's string.
    TVQtAction(QObject* pParent, int nID);
    // An item without a command (separators, items that run a callable).
    explicit TVQtAction(QObject* pParent);

    int GetID() const { return m_nID; }
    const std::vector<TVQtCommandEntry>& GetEntries() const { return m_entries; }

    // Before the first entry of the same or a higher kind: entries stay
    // ordered by kind, and within a kind the last registered comes first.
    void InsertEntry(TVQtCommandEntry entry);
    // The candidate of the entry's kind when the entry accepts it, else null.
    static CObject* ResolveTarget(const TVQtCommandEntry& entry);
    // Runs the handler of the first entry that has a target.
    void Execute();
    // Runs the handler of the first entry that accepts the object, active
    // or not; FALSE when none does.
    BOOL ExecuteFor(CObject* pTarget);
    // The first entry that has a target sets the action's state; without
    // one the action is disabled.
    void UpdateCommandUI();
    // Shows the command's prompt through the main frame.
    void OnHovered();
    // The id and the action; when the action sits in a menu bar's menu, that
    // menu with the action's position and the menu's item count.
    void MakeCmdUI(CCmdUI& cmdUI);

private:
    int m_nID;
    std::vector<TVQtCommandEntry> m_entries;
};

// The command-handling classes in the order they register. A class registers
// after its bases, so within a kind its entries precede theirs.
enum CommandRegistrationOrder : int {
    kRegisterWinApp = 1,
    kRegisterTonvia4App,
    kRegisterFrameWnd,
    kRegisterMDIFrameWnd,
    kRegisterMainFrame,
    kRegisterScoreFrame,
    kRegisterDocument,
    kRegisterTonvia4Doc,
    kRegisterImageDoc,
    kRegisterScrollZoomView,
    kRegisterTonvia4View,
    kRegisterImageView,
    kRegisterMidiScrView,
    kRegisterMidiFormView,
    kRegisterMidiViewBase,
    kRegisterMidiEventList,
    kRegisterMidiControllersView,
    kRegisterMidiPianoRoll,
    kRegisterMidiOverView,
    kRegisterMidiKaraokeView,
    kRegistrationCount = kRegisterMidiKaraokeView
};

// A default key of a command as InstallDefaultShortcuts gives it: an
// action's own key, or an application-wide key of the main window.
struct tagDefaultShortcut {
    QString strKeys;   // in the platform's text
    int nID;
    bool bMainWindow;
};

class TVQtActionManager : public QObject {
public:
    using Registration = void (*)(TVQtActionManager&);

    // The process's manager, made on first use with the main window of that
    // moment; making it runs every class's registration in order and
    // installs the default shortcuts. The manager and its actions belong to
    // that main window and go with it.
    static TVQtActionManager* Instance();
    // The manager when it has been made, else null (nothing to refresh yet).
    static TVQtActionManager* FindInstance() { return s_pInstance; }
    // Fills the registration slot of a class (a CommandRegistrationOrder).
    // Classes above the framework fill theirs at start-up, before the
    // manager is made; the framework's own are filled already.
    static void SetRegistration(int nOrder, Registration registration);
    // Takes its actions, and with them their shortcuts, along.
    ~TVQtActionManager() override;

    // The action of the id, or null.
    TVQtAction* FindAction(int nID) const;
    const std::vector<TVQtAction*>& GetActions() const { return m_actions; }
    // Runs the command later from the event loop (a posted task), so that
    // code can start a command without running it re-entrantly. An id
    // without an action does nothing.
    void PostCommand(int nID);
    // Asks for the state of every action, when updates are enabled. The
    // states are set once on the event loop's next turn, however many asks
    // come before it: one change reaches the actions from several places.
    void UpdateAllActions();
    // Sets the asked-for states now (for code that reads them right after
    // asking); nothing when none is asked for.
    void FlushActionUpdates();
    // An application-wide shortcut on the main window that triggers the
    // command. An id without an action does nothing.
    void AddShortcut(int nID, const QKeySequence& keys);
    // The program's default keys: first the actions' own shortcuts, then the
    // main window's application-wide ones.
    void InstallDefaultShortcuts();
    // The main window's application-wide keys, once per main window; nothing
    // while there is none. A manager made before the main window had its
    // widget gets them when the frame binds the widget.
    void InstallWindowShortcuts();
    // The keys InstallDefaultShortcuts installs, in its order (an action's
    // second key after its first): those of commands without an action do
    // nothing and are left out.
    std::vector<tagDefaultShortcut> GetDefaultShortcuts() const;
    QWidget* GetMainWindow() const { return m_pMainWindow; }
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
    explicit TVQtActionManager(QWidget* pMainWindow);
    void AddEntry(int nID, TVQtCommandEntry entry);

    QPointer<QWidget> m_pMainWindow;
    // The main window that has the application-wide keys.
    QPointer<QWidget> m_pShortcutWindow;
    bool m_bUpdatePending = false;
    // In creation order; children of the main window (of the manager while
    // there is none), so they go with it.
    std::vector<TVQtAction*> m_actions;
    static QPointer<TVQtActionManager> s_pInstance;
    static std::array<Registration, kRegistrationCount> s_registrations;
};

} // namespace tv
