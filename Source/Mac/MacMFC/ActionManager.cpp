/*
 * Turns numeric command ids into Qt actions and routes each trigger to a live object of the
 * program. The manager, made on first use, runs the registration functions slot by slot; these
 * fill the actions with entries, and the default keys are installed last because they look actions
 * up by id. A trigger walks the action's entries in kind order, resolves a candidate from the
 * current main window or thread, and calls the first handler whose target matches. The same walk
 * decides whether the action is enabled. After a trigger, a queued pass refreshes all states at
 * once.
 */
#include "Mac/MacMFC/ActionManager.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/MainFrameServices.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tv {

namespace {

// The key texts stay untranslated here, marked for the "QObject" context, so the tables can be
// constexpr and the lookup happens at use. TranslatedKeys uses QObject::tr, which searches that
// same context; marking a row with another context would make its translation go unfound.
struct ShortcutRow {
    const char* lpszKeys;
    const char* lpszSecondKeys;   // null for a single key
    int nID;
};

// The actions' own shortcuts.
constexpr ShortcutRow kActionShortcuts[] = {
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+Q"), nullptr, 57665},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+B"), nullptr, 32945},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+M"), nullptr, 32819},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+L"), nullptr, 32939},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+G"), nullptr, 32876},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+Shift+I"), nullptr, 32816},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+N"), nullptr, 57600},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+O"), nullptr, 57601},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+S"), nullptr, 57603},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+Shift+T"), nullptr, 32899},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+P"), nullptr, 57607},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+A"), nullptr, 57642},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+Z"), QT_TRANSLATE_NOOP("QObject", "Alt+Backspace"), 57643},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+X"), QT_TRANSLATE_NOOP("QObject", "Shift+Del"), 57635},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+C"), QT_TRANSLATE_NOOP("QObject", "Ctrl+Ins"), 57634},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+V"), QT_TRANSLATE_NOOP("QObject", "Shift+Ins"), 57637},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+Y"), nullptr, 57644},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+R"), nullptr, 57639},
    {QT_TRANSLATE_NOOP("QObject", "Del"), QT_TRANSLATE_NOOP("QObject", "Backspace"), 57632},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+U"), nullptr, 32892},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+T"), nullptr, 32851},
    {QT_TRANSLATE_NOOP("QObject", "Shift+Z"), nullptr, 375},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+I"), nullptr, 22411},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+9"), nullptr, 32872},
    {QT_TRANSLATE_NOOP("QObject", "Shift+S"), nullptr, 32820},
    {QT_TRANSLATE_NOOP("QObject", "Shift+V"), nullptr, 32988},
    {QT_TRANSLATE_NOOP("QObject", "Shift+R"), nullptr, 32989},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+Shift+F5"), nullptr, 370},
};

// Application-wide shortcuts of the main window: note values and rests,
// accidentals, score-view letters and the palettes on the function keys.
constexpr ShortcutRow kWindowShortcuts[] = {
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+F"), nullptr, 64780},
    {QT_TRANSLATE_NOOP("QObject", "1"), nullptr, 16401},
    {QT_TRANSLATE_NOOP("QObject", "2"), nullptr, 16402},
    {QT_TRANSLATE_NOOP("QObject", "3"), nullptr, 16403},
    {QT_TRANSLATE_NOOP("QObject", "4"), nullptr, 16404},
    {QT_TRANSLATE_NOOP("QObject", "5"), nullptr, 16405},
    {QT_TRANSLATE_NOOP("QObject", "6"), nullptr, 16406},
    {QT_TRANSLATE_NOOP("QObject", "7"), nullptr, 16407},
    {QT_TRANSLATE_NOOP("QObject", "8"), nullptr, 16408},
    {QT_TRANSLATE_NOOP("QObject", "9"), nullptr, 16400},
    {QT_TRANSLATE_NOOP("QObject", "A"), nullptr, 32850},
    {QT_TRANSLATE_NOOP("QObject", "B"), nullptr, 32776},
    {QT_TRANSLATE_NOOP("QObject", "C"), nullptr, 32845},
    {QT_TRANSLATE_NOOP("QObject", "D"), nullptr, 32848},
    {QT_TRANSLATE_NOOP("QObject", "F"), nullptr, 63547},
    {QT_TRANSLATE_NOOP("QObject", "G"), nullptr, 32900},
    {QT_TRANSLATE_NOOP("QObject", "H"), nullptr, 32936},
    {QT_TRANSLATE_NOOP("QObject", "I"), nullptr, 16456},
    {QT_TRANSLATE_NOOP("QObject", "L"), nullptr, 63502},
    {QT_TRANSLATE_NOOP("QObject", "O"), nullptr, 32855},
    {QT_TRANSLATE_NOOP("QObject", "P"), nullptr, 16510},
    {QT_TRANSLATE_NOOP("QObject", "S"), nullptr, 32837},
    {QT_TRANSLATE_NOOP("QObject", "T"), nullptr, 16499},
    {QT_TRANSLATE_NOOP("QObject", "U"), nullptr, 32853},
    {QT_TRANSLATE_NOOP("QObject", "V"), nullptr, 32849},
    {QT_TRANSLATE_NOOP("QObject", "X"), nullptr, 32878},
    {QT_TRANSLATE_NOOP("QObject", "Y"), nullptr, 32901},
    {QT_TRANSLATE_NOOP("QObject", "Z"), nullptr, 32879},
    {QT_TRANSLATE_NOOP("QObject", "Shift+A"), nullptr, 63545},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+1"), nullptr, 16420},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+2"), nullptr, 16418},
    {QT_TRANSLATE_NOOP("QObject", "Ctrl+3"), nullptr, 16416},
    {QT_TRANSLATE_NOOP("QObject", "Shift+1"), nullptr, 16423},
    {QT_TRANSLATE_NOOP("QObject", "Shift+2"), nullptr, 16424},
    {QT_TRANSLATE_NOOP("QObject", "Shift+3"), nullptr, 16425},
    {QT_TRANSLATE_NOOP("QObject", "Shift+4"), nullptr, 16426},
    {QT_TRANSLATE_NOOP("QObject", "Shift+5"), nullptr, 16427},
    {QT_TRANSLATE_NOOP("QObject", "Shift+6"), nullptr, 16428},
    {QT_TRANSLATE_NOOP("QObject", "<"), nullptr, 16504},
    {QT_TRANSLATE_NOOP("QObject", ">"), nullptr, 16505},
    {QT_TRANSLATE_NOOP("QObject", "F1"), nullptr, 64766},
    {QT_TRANSLATE_NOOP("QObject", "F2"), nullptr, 64759},
    {QT_TRANSLATE_NOOP("QObject", "F3"), nullptr, 64768},
    {QT_TRANSLATE_NOOP("QObject", "F4"), nullptr, 64763},
    {QT_TRANSLATE_NOOP("QObject", "F5"), nullptr, 64760},
    {QT_TRANSLATE_NOOP("QObject", "F6"), nullptr, 64769},
    {QT_TRANSLATE_NOOP("QObject", "F7"), nullptr, 64772},
    {QT_TRANSLATE_NOOP("QObject", "F8"), nullptr, 64770},
    {QT_TRANSLATE_NOOP("QObject", "F9"), nullptr, 64765},
    {QT_TRANSLATE_NOOP("QObject", "F10"), nullptr, 64771},
    {QT_TRANSLATE_NOOP("QObject", "F11"), nullptr, 64762},
    {QT_TRANSLATE_NOOP("QObject", "F12"), nullptr, 64761},
    {QT_TRANSLATE_NOOP("QObject", "Shift+T"), nullptr, 16529},
    {QT_TRANSLATE_NOOP("QObject", "Shift+L"), nullptr, 16530},
    {QT_TRANSLATE_NOOP("QObject", "Shift+H"), nullptr, 33207},
};

// Key texts are translated first, so a catalogue may move a shortcut.
QKeySequence TranslatedKeys(const char* lpszKeys)
{
    return QKeySequence(QObject::tr(lpszKeys), QKeySequence::NativeText);
}

// Reads the main window afresh on each call, so the result can differ from the m_pMainWindow the
// manager was made with. Callers must handle null, which comes back when there is no main window,
// when its handle is a special value, or when it has no widget yet.
QWidget* MainWindowWidget()
{
    CWnd* pMainWnd = AfxGetMainWnd();
    return pMainWnd != nullptr && !IsSpecialHandle(pMainWnd->m_hWnd) ? pMainWnd->m_hWnd : nullptr;
}

// Whether the menu is shown from a menu bar, directly or as a sub-menu.
bool IsInMenuBar(const QMenu* pMenu, int nDepth = 0)
{
    // Bounds the climb through parent menus. The pParentMenu != pMenu test below stops a menu that
    // holds itself, but not a longer ring such as A in B in A, which would recurse without end.
    // The first call has depth 0, so up to 33 levels are examined.
    if (nDepth > 32)
        return false;
    // A menu is attached to its holders through its menuAction(), so the holders of that action
    // are the menu bars and parent menus that show it. A pure context menu has no such holder and
    // ends in false.
    for (QObject* pHolder : pMenu->menuAction()->associatedObjects()) {
        if (qobject_cast<QMenuBar*>(pHolder) != nullptr)
            return true;
        if (auto* pParentMenu = qobject_cast<QMenu*>(pHolder); pParentMenu != nullptr && pParentMenu != pMenu
            && IsInMenuBar(pParentMenu, nDepth + 1))
            return true;
    }
    return false;
}

} // namespace

// Example: "Open a file\nOpen" gives the prompt "Open a file" and the tool tip "Open". Just the
// first line feed splits, so later ones stay in the tool tip. A negative id, as carried by actions
// without a command, is turned away before the cast to UINT would make it a huge number; like an
// id without a string, it yields two empty texts.
CommandStrings GetCommandStrings(int nID)
{
    CString strText;
    if (nID < 0 || !strText.LoadString(static_cast<UINT>(nID)))
        return {};
    CommandStrings strings;
    const int nLineFeed = strText.Find('\n');
    if (nLineFeed < 0) {
        strings.strPrompt = strText;
    } else {
        strings.strPrompt = strText.Left(nLineFeed);
        strings.strToolTip = strText.Mid(nLineFeed + 1);
    }
    // At most one of these two copies has an effect unless both parts are empty. "\nOpen" fills
    // the prompt from the tool tip; a string without a line feed fills the tool tip from the
    // prompt.
    if (strings.strPrompt.IsEmpty())
        strings.strPrompt = strings.strToolTip;
    if (strings.strToolTip.IsEmpty())
        strings.strToolTip = strings.strPrompt;
    return strings;
}

// The parent widget owns the shortcut, so the caller need not delete it. The shortcut is also the
// context of the connection, which ends with it. Objects that fn captures are not watched: a
// callable that points at something shorter-lived must guard itself, as AddShortcut does with a
// QPointer.
QShortcut* CreateShortcut(const QKeySequence& keys, QWidget* pParent, std::function<void()> fn,
                          Qt::ShortcutContext context)
{
    auto* pShortcut = new QShortcut(keys, pParent);
    pShortcut->setContext(context);
    QObject::connect(pShortcut, &QShortcut::activated, pShortcut, std::move(fn));
    return pShortcut;
}

TVQtAction::TVQtAction(QObject* pParent, int nID)
    : QAction(pParent)
    , m_nID(nID)
{
    // Connected in the constructor so that it precedes the connection AddEntry makes to the same
    // signal. Qt calls slots in connection order, so the command has run before the state refresh
    // is asked for.
    connect(this, &QAction::triggered, this, &TVQtAction::Execute);
    connect(this, &QAction::hovered, this, &TVQtAction::OnHovered);
    setToolTip(GetCommandStrings(nID).strToolTip.ToQString());
}

// Makes no connections, so triggering or hovering reaches neither Execute nor OnHovered; whoever
// creates such an item connects its own callable.
TVQtAction::TVQtAction(QObject* pParent)
    : QAction(pParent)
    , m_nID(-1)
{
}

void TVQtAction::InsertEntry(TVQtCommandEntry entry)
{
    // Using >= rather than > puts the newcomer ahead of its equals. With kinds 0, 2, 2, 4 present,
    // a new 2 goes to index 1, before both older ones, and so is tried before them. That is how a
    // derived class registered after its base gets the command first.
    const auto position = std::find_if(m_entries.begin(), m_entries.end(),
                                       [&](const TVQtCommandEntry& other) { return other.nKind >= entry.nKind; });
    m_entries.insert(position, std::move(entry));
}

// Works from what is active at the moment of the call, so nothing is cached between the state
// update and the trigger. If the main window is no CFrameWnd, the view, document and child frame
// kinds have no candidate, while the main window and application kinds can still match.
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
    // The null test comes first, so isTarget is asked about real objects. There is no fallback to
    // another object of the same kind: a candidate of the wrong class makes the entry yield null,
    // and the caller moves on to its next entry.
    return pCandidate != nullptr && entry.isTarget(pCandidate) ? pCandidate : nullptr;
}

void TVQtAction::Execute()
{
    // The prompt shown while the command was being chosen has done its job.
    if (IMainFrameServices* pServices = AfxGetMainFrameServices())
        pServices->ShowIdlePrompt();
    // One trigger runs one handler at most. The first entry with a target ends the search even if
    // its handler decides to do nothing, and with no target the trigger passes without effect.
    for (const TVQtCommandEntry& entry : m_entries) {
        if (CObject* pTarget = ResolveTarget(entry)) {
            entry.handler(pTarget);
            return;
        }
    }
}

// Matches by class alone and ignores the entry's kind, unlike Execute. It calls the handler
// without emitting triggered, so neither the idle prompt nor the state refresh that follows a
// trigger comes from here; a caller that needs fresh states must ask for them.
BOOL TVQtAction::ExecuteFor(CObject* pTarget)
{
    if (pTarget == nullptr)
        return FALSE;
    for (const TVQtCommandEntry& entry : m_entries) {
        if (entry.isTarget(pTarget)) {
            entry.handler(pTarget);
            return TRUE;
        }
    }
    return FALSE;
}

void TVQtAction::UpdateCommandUI()
{
    CCmdUI cmdUI;
    MakeCmdUI(cmdUI);
    // Enabled is the starting point, so an update handler that sets just a check mark or a text
    // leaves the command usable, and a command disabled in an earlier pass does not stay so by
    // accident. MakeCmdUI has to come before, as it tells cmdUI which action it works on.
    cmdUI.Enable(TRUE);
    for (const TVQtCommandEntry& entry : m_entries) {
        if (CObject* pTarget = ResolveTarget(entry)) {
            entry.updateHandler(pTarget, &cmdUI);
            return;
        }
    }
    cmdUI.Enable(FALSE);
}

void TVQtAction::OnHovered()
{
    if (IMainFrameServices* pServices = AfxGetMainFrameServices())
        pServices->ShowCommandPrompt(m_nID);
}

// The first menu reachable from a menu bar wins; toolbars and context menus that hold the action
// are passed over. Without such a menu the menu fields keep their initial values. Separators are
// actions too and count: the third item of eight gives index 2 and maximum 8.
void TVQtAction::MakeCmdUI(CCmdUI& cmdUI)
{
    cmdUI.m_nID = m_nID;
    cmdUI.m_pAction = this;
    for (QObject* pHolder : associatedObjects()) {
        auto* pMenu = dynamic_cast<CMenu*>(pHolder);
        if (pMenu == nullptr || !IsInMenuBar(pMenu))
            continue;
        const QList<QAction*> actions = pMenu->actions();
        cmdUI.m_pMenu = pMenu;
        cmdUI.m_nIndex = static_cast<int>(actions.indexOf(this));
        cmdUI.m_nIndexMax = static_cast<int>(actions.size());
        return;
    }
}

// Becomes null by itself when the manager is destroyed along with its main window, so the next
// Instance() call builds a new manager and registers everything again.
QPointer<TVQtActionManager> TVQtActionManager::s_pInstance;

// The order values start at 1, hence the - 1: kRegisterWinApp goes to slot 0 and the last one, 20,
// to slot 19. Slots not filled here start as null, and Instance() skips those that are still null.
std::array<TVQtActionManager::Registration, kRegistrationCount> TVQtActionManager::s_registrations = [] {
    std::array<Registration, kRegistrationCount> registrations{};
    registrations[kRegisterWinApp - 1] = &CWinApp::RegisterCommands;
    registrations[kRegisterFrameWnd - 1] = &CFrameWnd::RegisterCommands;
    registrations[kRegisterMDIFrameWnd - 1] = &CMDIFrameWnd::RegisterCommands;
    registrations[kRegisterDocument - 1] = &CDocument::RegisterCommands;
    return registrations;
}();

TVQtActionManager::TVQtActionManager(QWidget* pMainWindow)
    : m_pMainWindow(pMainWindow)
{
    if (pMainWindow != nullptr)
        setParent(pMainWindow);
    else
        setParent(QCoreApplication::instance());
}

// The list holds plain pointers, so an action in it must not be deleted elsewhere. Deleting one
// here also takes it off its parent's child list, so the window does not delete it a second time.
TVQtActionManager::~TVQtActionManager()
{
    for (TVQtAction* pAction : m_actions)
        delete pAction;
}

TVQtActionManager* TVQtActionManager::Instance()
{
    if (s_pInstance.isNull()) {
        // The manager is set before the classes register, as they may ask
        // for it.
        s_pInstance = new TVQtActionManager(MainWindowWidget());
        for (Registration registration : s_registrations) {
            if (registration != nullptr)
                registration(*s_pInstance);
        }
        // Has to follow the registrations: keys are given to actions found by id, and a command
        // registered later would miss its default key.
        s_pInstance->InstallDefaultShortcuts();
    }
    return s_pInstance;
}

// Replaces whatever the slot held and ignores an order outside 1 to kRegistrationCount. A manager
// that already exists is not changed; the new function is run when the next one is made.
void TVQtActionManager::SetRegistration(int nOrder, Registration registration)
{
    if (nOrder >= 1 && nOrder <= kRegistrationCount)
        s_registrations[static_cast<size_t>(nOrder - 1)] = registration;
}

TVQtAction* TVQtActionManager::FindAction(int nID) const
{
    const auto position = std::find_if(m_actions.begin(), m_actions.end(),
                                       [nID](const TVQtAction* pAction) { return pAction->GetID() == nID; });
    return position != m_actions.end() ? *position : nullptr;
}

void TVQtActionManager::PostCommand(int nID)
{
    // The lookup happens now, not when the task runs, so a command registered in between is not
    // found. The task goes through trigger(), which means the usual state refresh follows.
    TVQtAction* pAction = FindAction(nID);
    if (pAction == nullptr)
        return;
    // The action may be gone by the time the task runs.
    PostTask([pTarget = QPointer<TVQtAction>(pAction)] {
        if (pTarget != nullptr)
            pTarget->trigger();
    });
}

void TVQtActionManager::UpdateAllActions()
{
    if (!m_bUpdatesEnabled || m_bUpdatePending)
        return;
    // The flag merges requests: three asks in one turn queue a single call. Since the call is
    // queued on this object, Qt drops it if the manager is destroyed first.
    m_bUpdatePending = true;
    QMetaObject::invokeMethod(this, &TVQtActionManager::FlushActionUpdates, Qt::QueuedConnection);
}

void TVQtActionManager::FlushActionUpdates()
{
    if (!m_bUpdatePending)
        return;
    // Cleared before the loop, so that an ask made by an update handler queues a new pass instead
    // of being swallowed. It also covers a direct call: the queued one still waiting then finds
    // nothing pending and returns.
    m_bUpdatePending = false;
    // An ask made before updates were turned off is dropped, as one made
    // while they are off.
    if (!m_bUpdatesEnabled)
        return;
    // Update handlers must not register new command ids, since AddEntry would grow m_actions
    // during this iteration.
    for (TVQtAction* pAction : m_actions)
        pAction->UpdateCommandUI();
}

// The shortcut belongs to the current main window, not to the action, so it can outlive the
// action; hence the QPointer. Nothing checks for keys already in use: adding the same keys twice
// makes them ambiguous to Qt, and then neither shortcut emits activated.
void TVQtActionManager::AddShortcut(int nID, const QKeySequence& keys)
{
    TVQtAction* pAction = FindAction(nID);
    QWidget* pMainWindow = MainWindowWidget();
    if (pAction == nullptr || pMainWindow == nullptr)
        return;
    CreateShortcut(
        keys, pMainWindow,
        [pTarget = QPointer<TVQtAction>(pAction)] {
            if (pTarget != nullptr)
                pTarget->trigger();
        },
        Qt::ApplicationShortcut);
}

void TVQtActionManager::InstallDefaultShortcuts()
{
    for (const ShortcutRow& row : kActionShortcuts) {
        TVQtAction* pAction = FindAction(row.nID);
        if (pAction == nullptr)
            continue;
        // Both calls replace the action's earlier keys. In the two-key form the first is the
        // primary one: Ctrl+Z leads and Alt+Backspace also triggers 57643.
        if (row.lpszSecondKeys == nullptr)
            pAction->setShortcut(TranslatedKeys(row.lpszKeys));
        else
            pAction->setShortcuts({TranslatedKeys(row.lpszKeys), TranslatedKeys(row.lpszSecondKeys)});
    }
    InstallWindowShortcuts();
}

void TVQtActionManager::InstallWindowShortcuts()
{
    QWidget* pMainWindow = MainWindowWidget();
    // Running the table twice on one window would make its keys ambiguous, so the window served
    // last is remembered. A different main window passes the test and gets its own set.
    if (pMainWindow == nullptr || pMainWindow == m_pShortcutWindow)
        return;
    m_pShortcutWindow = pMainWindow;
    // Reads the first key alone; a second key in this table would be ignored. Rows whose command
    // has no action yet are skipped and not retried for this window, so registration must be
    // complete by now.
    for (const ShortcutRow& row : kWindowShortcuts)
        AddShortcut(row.nID, TranslatedKeys(row.lpszKeys));
}

// Built from the tables rather than the live actions, so keys changed since installation do not
// show. The Ctrl+Z row gives two results, both with id 57643 and bMainWindow false.
std::vector<tagDefaultShortcut> TVQtActionManager::GetDefaultShortcuts() const
{
    std::vector<tagDefaultShortcut> shortcuts;
    const auto add = [this, &shortcuts](const char* lpszKeys, int nID, bool bMainWindow) {
        if (lpszKeys != nullptr && FindAction(nID) != nullptr)
            shortcuts.push_back({TranslatedKeys(lpszKeys).toString(QKeySequence::NativeText), nID, bMainWindow});
    };
    for (const ShortcutRow& row : kActionShortcuts) {
        add(row.lpszKeys, row.nID, false);
        add(row.lpszSecondKeys, row.nID, false);
    }
    for (const ShortcutRow& row : kWindowShortcuts)
        add(row.lpszKeys, row.nID, true);
    return shortcuts;
}

void TVQtActionManager::CommandUpdateFallback(CObject*, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

// The first registration of an id creates its action; later ones add entries to that same action.
// This keeps ids unique for FindAction and gives each action a single refresh connection.
void TVQtActionManager::AddEntry(int nID, TVQtCommandEntry entry)
{
    TVQtAction* pAction = FindAction(nID);
    if (pAction == nullptr) {
        // Qt listens to an action's own shortcut only once a widget holds it.
        if (m_pMainWindow != nullptr) {
            pAction = new TVQtAction(m_pMainWindow, nID);
            m_pMainWindow->addAction(pAction);
        } else {
            pAction = new TVQtAction(this, nID);
        }
        m_actions.push_back(pAction);
        // After the action's own connection: the states follow the command.
        connect(pAction, &QAction::triggered, this, &TVQtActionManager::UpdateAllActions);
    }
    // UpdateCommandUI calls updateHandler without testing it, and calling an empty std::function
    // throws, so the gap is filled before the entry is stored.
    if (!entry.updateHandler)
        entry.updateHandler = &TVQtActionManager::CommandUpdateFallback;
    pAction->InsertEntry(std::move(entry));
}

} // namespace tv
