// The main window's commands: its view and tool bars, the mini console and
// the console transport, MIDI echo and panic, print preview's mode command
// and the tool search.
#include "UI/MainFrame.h"

#include "MIDI/MetronomeSettings.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/MdiArea.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"
#include "UI/MiniConsole.h"

#include <QStatusBar>

#include <functional>
#include <utility>

namespace tv {
namespace {

// The update of a command whose dialog or window the program does not have
// yet.
void DisableUnavailableFrameCommand(CMainFrame*, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
}

// The runner is a function-local static, empty until it is set. Returning a reference lets the
// setter and the registered command share one object, so a runner may be set before or after
// RegisterCommands.
CMainFrame::MidiDialogRunner& PlaybackSetupRunner()
{
    static CMainFrame::MidiDialogRunner runner;
    return runner;
}

CMainFrame::MidiDialogRunner& JukeboxRunner()
{
    static CMainFrame::MidiDialogRunner runner;
    return runner;
}

} // namespace

// The lambdas receive the frame as an argument when a command runs or is updated, so none of them
// captures a frame pointer.
void CMainFrame::RegisterCommands(TVQtActionManager& manager)
{
    using Handler = std::function<void(CMainFrame*)>;
    using Update = std::function<void(CMainFrame*, CCmdUI*)>;
    const auto add = [&manager](UINT nID, Handler handler, Update update = {}) {
        manager.RegisterCommand<CMainFrame>(kTargetMainFrame, static_cast<int>(nID), std::move(handler),
                                            std::move(update));
    };
    const Handler nothing = [](CMainFrame*) {};
    const Update transport = [](CMainFrame* pFrame, CCmdUI* pCmdUI) { pFrame->OnUpdateConsoleTransport(pCmdUI); };

    add(ID_TABBED_VIEW, [](CMainFrame* pFrame) { pFrame->OnTabbedView(); },
        [](CMainFrame* pFrame, CCmdUI* pCmdUI) { pFrame->OnUpdateTabbedView(pCmdUI); });
    add(static_cast<UINT>(ID_TOGGLE_MINI_CONSOLE), [](CMainFrame* pFrame) { pFrame->OnMiniConsole(); },
        [](CMainFrame* pFrame, CCmdUI* pCmdUI) { pFrame->OnUpdateMiniConsole(pCmdUI); });
    add(ID_ECHO, [](CMainFrame* pFrame) { pFrame->OnEcho(); },
        [](CMainFrame* pFrame, CCmdUI* pCmdUI) { pFrame->OnUpdateEcho(pCmdUI); });
    // The pairs hold the accessor functions, not the runners themselves, so a runner that is set
    // later still takes effect without registering again.
    for (const auto& [nID, pRunner] : {std::pair{ID_PLAYBACK_SETUP, &PlaybackSetupRunner},
                                       std::pair{ID_JUKEBOX, &JukeboxRunner}}) {
        // The init capture copies the function pointer out of the structured binding, so the
        // handler does not depend on the loop variable.
        add(
            nID,
            [pRunner = pRunner](CMainFrame*) {
                // Calling an empty std::function throws, so the handler tests it as well as the
                // update that greys the command.
                if (const CMainFrame::MidiDialogRunner& runner = pRunner(); runner)
                    runner();
            },
            [pRunner = pRunner](CMainFrame*, CCmdUI* pCmdUI) { pCmdUI->Enable(pRunner() ? TRUE : FALSE); });
    }
    // The VST editor window is still to come.
    add(ID_VST_EDITOR, nothing, &DisableUnavailableFrameCommand);
    // The tool bars of the program's first windows: nothing to show or hide.
    for (const UINT nID : {ID_TOGGLE_IMAGE_TOOLBAR, ID_TOGGLE_MAIN_TOOLBAR, ID_TOGGLE_TONVIA_TOOLBAR, ID_TOGGLE_MIDI_TOOLBAR})
        add(nID, nothing, [](CMainFrame*, CCmdUI*) {});
    // The task window's own code opens it.
    add(ID_TASK_WINDOW, nothing);
    add(ID_PRINT_PREVIEW_MODE, nothing,
        [](CMainFrame* pFrame, CCmdUI* pCmdUI) { pFrame->OnUpdatePrintPreviewMode(pCmdUI); });
    // The three transport commands differ just in the console method they call, so a table of
    // member pointers feeds one handler and they share one update.
    const std::pair<int, void (CTVMiniConsole::*)()> consoleTransport[] = {
        {ID_CONSOLE_PLAY_PAUSE, &CTVMiniConsole::OnPlayPause},
        {ID_CONSOLE_STOP, &CTVMiniConsole::OnStop},
        {ID_CONSOLE_REWIND, &CTVMiniConsole::OnRewind},
    };
    for (const auto& [nCommand, pfnHandler] : consoleTransport) {
        add(
            static_cast<UINT>(nCommand),
            [pfnHandler](CMainFrame* pFrame) {
                // The console is looked up on each run, and without one the command does nothing.
                if (pFrame->m_pMiniConsole != nullptr)
                    (pFrame->m_pMiniConsole.get()->*pfnHandler)();
            },
            transport);
    }
    add(ID_MIDI_PANIC, [](CMainFrame* pFrame) { pFrame->OnMidiPanic(); });
    add(ID_FOCUS_TOOL_SEARCH, [](CMainFrame* pFrame) { pFrame->OnFocusToolSearch(); });
}

// Replaces any earlier runner. An empty one disables the command again at its next update.
void CMainFrame::SetPlaybackSetupRunner(MidiDialogRunner runner)
{
    PlaybackSetupRunner() = std::move(runner);
}

void CMainFrame::SetJukeboxRunner(MidiDialogRunner runner)
{
    JukeboxRunner() = std::move(runner);
}

void CMainFrame::OnTabbedView()
{
    // Flips the stored setting and leaves the windows alone; OnUpdateTabbedView brings the MDI
    // area into line with it.
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetBool(PROPERTY_TABBED_DOCUMENTS, !pSettings->GetBool(PROPERTY_TABBED_DOCUMENTS));
}

// Besides setting the check mark, this update applies the setting, so a change made elsewhere also
// reaches the MDI area. Without settings the view counts as not tabbed.
void CMainFrame::OnUpdateTabbedView(CCmdUI* pCmdUI)
{
    const IPropertiesOwner* pSettings = GetSettings();
    const bool bTabbed = pSettings != nullptr && pSettings->GetBool(PROPERTY_TABBED_DOCUMENTS);
    pCmdUI->SetCheck(bTabbed ? 1 : 0);
    // The comparison keeps repeated updates from switching an area that is already in the wanted
    // mode.
    if (m_pMdiArea != nullptr && IsTabbedView(m_pMdiArea) != bTabbed)
        SetTabbedView(m_pMdiArea, bTabbed);
}

void CMainFrame::OnEcho()
{
    // The new state is worked out once, before the flag changes, so the branch below acts on the
    // state just stored.
    const bool bOn = !IsEchoOn();
    SetEchoOn(bOn);
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    if (bOn)
        playback.StartEcho();
    else
        playback.StopEcho();
}

void CMainFrame::OnUpdateEcho(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(IsEchoOn() ? 1 : 0);
}

void CMainFrame::OnUpdatePrintPreviewMode(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nCurrentMode == MODE_PRINT_PREVIEW);
}

void CMainFrame::OnUpdateConsoleTransport(CCmdUI* pCmdUI)
{
    // With a console, the console decides; without one there is nothing to control and the command
    // is greyed.
    if (m_pMiniConsole != nullptr)
        m_pMiniConsole->OnUpdateCommand(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CMainFrame::OnMidiPanic()
{
    // Playback stops before the notes are silenced. In the other order, a piece still playing
    // could start new notes after the silence.
    CMidiPlayback::EnsureInstance().Stop();
    AllNotesOff16();
}

void CMainFrame::OnFocusToolSearch()
{
    // The bar has no meta-object of its own: it is found by its name.
    const auto bars = statusBar()->findChildren<QWidget*>(QStringLiteral("CStatusBarMac"), Qt::FindDirectChildrenOnly);
    for (QWidget* pWidget : bars) {
        // With no meta-object, qobject_cast cannot be used, so the type is checked by
        // dynamic_cast. The first match gets the focus; with no match nothing happens.
        if (auto* pStatusBar = dynamic_cast<CStatusBarMac*>(pWidget)) {
            pStatusBar->FocusSearch();
            return;
        }
    }
}

} // namespace tv
