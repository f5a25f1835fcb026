// The score document's commands: playback and its shortcuts, the dialogs
// on the whole document, recording's settings and the playback styles.
#include "Tonvia4Doc.h"

#include "MIDI/Editor/Midi2ScoreDialog.h"
#include "MIDI/Editor/MidiConsole.h"
#include "MIDI/Editor/MidiMetronomeDialog.h"
#include "MIDI/Editor/MidiPlayRangeDialog.h"
#include "MIDI/Jukebox.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiToScore.h"
#include "MIDI/MetronomeSettings.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Resources/ResourceIds.h"
#include "Score/Score.h"
#include "Score/View/Tonvia4View.h"
#include "Tonvia4.h"
#include "TonviaMultiDocTemplate.h"
#include "UI/BlueTabBar.h"
#include "UI/DrumTrackCreateDialog.h"
#include "UI/InstrumentTemplatesDialog.h"
#include "UI/MainFrame.h"
#include "UI/MiniConsole.h"
#include "UI/TempoDlg.h"
#include "Undo/OperationManager.h"
#include "Undo/ScoreSettingsOperations.h"

#include <QKeySequence>

#include <functional>
#include <utility>

namespace tv {
namespace {

// The main window counts only when it is a CMainFrame whose mode tab bar exists. With another kind
// of main window, or before the bar is there, the call does nothing, so callers need no check of
// their own.
void ShowPlaybackModePage()
{
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); pFrame != nullptr && pFrame->GetModeTabBar() != nullptr)
        pFrame->GetModeTabBar()->SelectModePage(PAGE_PLAYBACK);
}

// The update of a command whose dialog, window or view the program does not
// have yet.
void DisableUnavailableDocumentCommand(CTonvia4Doc*, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
}

} // namespace

// Each handler receives its document as an argument and captures none, so one registration serves
// whichever CTonvia4Doc the command is sent to. Handlers registered without an update function
// cannot count on a disabled command, so those that need a score, a model or a view test for it
// themselves.
void CTonvia4Doc::RegisterCommands(TVQtActionManager& manager)
{
    using Handler = std::function<void(CTonvia4Doc*)>;
    using Update = std::function<void(CTonvia4Doc*, CCmdUI*)>;
    // The lambda holds the manager by reference because it is used only during this call. Handler
    // and update are taken by value and then moved, so a shared one such as ifMidi is copied for
    // each command and stays usable for the next.
    const auto add = [&manager](UINT nID, Handler handler, Update update = {}) {
        manager.RegisterCommand<CTonvia4Doc>(kTargetDocument, static_cast<int>(nID), std::move(handler),
                                             std::move(update));
    };
    const Update ifMidi = [](CTonvia4Doc* pDoc, CCmdUI* pCmdUI) { pDoc->UpdateIfMidi(pCmdUI); };
    const Handler nothing = [](CTonvia4Doc*) {};

    add(ID_SAVE_AS_MUSICXML, [](CTonvia4Doc* pDoc) { pDoc->OnFileSaveAsMusicXml(); },
        [](CTonvia4Doc* pDoc, CCmdUI* pCmdUI) { pCmdUI->Enable(pDoc->HasOwnScore()); });
    add(ID_INSTRUMENT_TEMPLATES, [](CTonvia4Doc* pDoc) { pDoc->EditInstrumentTemplates(); });
    add(ID_DEFAULT_TEMPO, [](CTonvia4Doc* pDoc) { pDoc->EditDefaultTempo(); });
    add(ID_DOCUMENT_PLAY_PAUSE, [](CTonvia4Doc* pDoc) { pDoc->PlayPause(); }, ifMidi);
    add(ID_DOCUMENT_STOP, [](CTonvia4Doc* pDoc) { pDoc->Stop(); }, ifMidi);
    add(ID_DOCUMENT_REWIND, [](CTonvia4Doc* pDoc) { pDoc->Rewind(); }, ifMidi);
    // No update is registered here, so the tests for a model and for the jukebox inside PlayPause
    // are what hold this command back.
    add(ID_PLAY_PAUSE_ALTERNATE, [](CTonvia4Doc* pDoc) { pDoc->PlayPause(); });
    // GetMidi completes a postponed build first, so the dialog is opened on a built model.
    add(ID_PLAY_RANGE, [](CTonvia4Doc* pDoc) { CMidiPlayRangeDialog::Open(pDoc->GetMidi(), AfxGetMainWnd()); }, ifMidi);
    // Until the views chooser comes, the piano roll opens on the first
    // track that is not a leading one.
    add(ID_OPEN_PIANO_ROLL, [](CTonvia4Doc* pDoc) { pDoc->OpenPianoRoll(); }, ifMidi);
    add(ID_PLAYBACK_CONSOLE, [](CTonvia4Doc* pDoc) { pDoc->ShowHidePlaybackConsole(); },
        [](CTonvia4Doc* pDoc, CCmdUI* pCmdUI) { pDoc->UpdatePlaybackConsole(pCmdUI); });
    add(ID_CONVERT_MIDI_TO_SCORE, [](CTonvia4Doc* pDoc) { pDoc->ConvertMidiToNewScore(); });
    add(ID_METRONOME_SETTINGS, [](CTonvia4Doc*) { RunMetronomeSettings(); });
    // The other MIDI views with their chooser are still to come.
    for (const UINT nID : {ID_OPEN_OVERVIEW, ID_OPEN_KARAOKE_VIEW, ID_OPEN_EVENT_LIST, ID_CHOOSE_MIDI_VIEW})
        add(nID, nothing, &DisableUnavailableDocumentCommand);
    add(ID_SHOW_SCORE_VIEW, [](CTonvia4Doc* pDoc) { pDoc->ShowScoreView(); });
    add(ID_RECORD, [](CTonvia4Doc* pDoc) { pDoc->ToggleRecord(); }, &DisableUnavailableDocumentCommand);
    add(ID_RECORD_NEW_TRACK, [](CTonvia4Doc* pDoc) { pDoc->ToggleRecord(); }, &DisableUnavailableDocumentCommand);
    add(ID_STEP_TIME_RECORDING, [](CTonvia4Doc* pDoc) { pDoc->ToggleStepTimeRecording(); },
        &DisableUnavailableDocumentCommand);
    add(ID_CREATE_DRUM_TRACK, [](CTonvia4Doc* pDoc) { pDoc->CreateDrumTrack(); },
        [](CTonvia4Doc* pDoc, CCmdUI* pCmdUI) { pDoc->UpdateDrumTrack(pCmdUI); });
    // The recording settings flip their stored flag; the check mark shows it.
    struct RecordingFlag {
        UINT nID;
        bool (*pfnIsOn)();
        void (*pfnSetOn)(bool);
    };
    // The flag is captured by value: the list it comes from is gone after the loop, while the
    // handlers live on in the manager. Handler and check mark use the same pair of functions, so
    // the mark shows the stored state.
    for (const RecordingFlag& flag : {RecordingFlag{ID_EXTERNAL_TIMER, &IsExternalTimerOn, &SetExternalTimerOn},
                                      RecordingFlag{ID_SYNCHRO_START, &IsSynchroStartOn, &SetSynchroStartOn},
                                      RecordingFlag{ID_RECORD_METRONOME, &IsMetronomeOn, &SetMetronomeOn}}) {
        add(flag.nID, [flag](CTonvia4Doc*) { flag.pfnSetOn(!flag.pfnIsOn()); },
            [flag](CTonvia4Doc*, CCmdUI* pCmdUI) { pCmdUI->SetCheck(flag.pfnIsOn() ? 1 : 0); });
    }
    // Both styles share the same two methods, and the captured property number tells them apart.
    for (const auto& [nID, nProperty] : {std::pair{ID_RANDOMIZER, PROPERTY_RANDOMIZE}, std::pair{ID_SWING, PROPERTY_SWING}}) {
        add(nID, [nProperty](CTonvia4Doc* pDoc) { pDoc->TogglePlaybackStyle(nProperty); },
            [nProperty](CTonvia4Doc* pDoc, CCmdUI* pCmdUI) { pDoc->UpdatePlaybackStyle(nProperty, pCmdUI); });
    }
}

// The shortcuts are attached to the window's handle, so the window must have been created before
// this is called; otherwise nothing is installed.
void CTonvia4Doc::CreatePlaybackShortcuts(CWnd* pMainWnd)
{
    if (pMainWnd == nullptr || pMainWnd->m_hWnd == nullptr)
        return;
    for (const auto& [lpszKeys, nID] : {std::pair{",", ID_DOCUMENT_REWIND}, std::pair{" ", ID_DOCUMENT_PLAY_PAUSE}}) {
        CreateShortcut(
            QKeySequence(QString::fromLatin1(lpszKeys)), pMainWnd->m_hWnd,
            [nID = static_cast<int>(nID)] {
                // The action is looked up at each key press, not at installation, so the shortcuts
                // may be created before the commands are registered. Triggering the action leaves
                // it to the command routing to find the document, which is why none is captured
                // here.
                if (TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(nID))
                    pAction->trigger();
                ShowPlaybackModePage();
            },
            Qt::ApplicationShortcut);
    }
}

void CTonvia4Doc::PlayPause()
{
    // Called for its effect as well as its result: it finishes a postponed build, after which
    // m_pMidi can be used directly.
    if (GetMidi() == nullptr)
        return;
    // Pausing is tested first and does not depend on the jukebox; only starting playback is
    // refused while the jukebox plays.
    if (m_pMidi->IsPlaying())
        m_pMidi->Pause();
    else if (!IsJukeboxPlaying())
        m_pMidi->Play();
}

void CTonvia4Doc::Stop()
{
    // Uses the member and not GetMidi, so stopping does not force a postponed build.
    if (m_pMidi != nullptr)
        m_pMidi->Stop();
}

void CTonvia4Doc::Rewind()
{
    if (GetMidi() == nullptr || IsJukeboxPlaying())
        return;
    // Playback stops before the position is set, so the position is not changed under a running
    // playback. The null sender below means that no MIDI view is left out of the hint.
    m_pMidi->Stop();
    m_pMidi->GetPlayController(FALSE)->SetPositionValue(-1);
    UpdateMidiViews(nullptr, HINT_PLAY_POSITION_RESET, nullptr);
    NotifyMidiConsole(HINT_PLAY_POSITION_RESET);
}

void CTonvia4Doc::UpdateIfMidi(CCmdUI* pCmdUI) const
{
    // HasMidi is also true for a model still waiting to be built, so refreshing a menu enables the
    // command without starting the build.
    pCmdUI->Enable(HasMidi() && !IsJukeboxPlaying());
}

void CTonvia4Doc::ShowHidePlaybackConsole()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    // The console is matched by its model. One that shows another document's model is not closed
    // here but goes on to OpenMidiConsole with this one.
    if (CMidiConsole* pConsole = CMidiConsole::GetConsole(); pConsole != nullptr && pConsole->GetMidi() == pMidi) {
        pConsole->CloseConsole();
        return;
    }
    CMidiConsole* pConsole = OpenMidiConsole(pMidi);
    ShowPlaybackModePage();
    TVQtAction* pMini = TVQtActionManager::Instance()->FindAction(ID_TOGGLE_MINI_CONSOLE);
    // The mini console's action is a toggle, so it is triggered only while checked; otherwise this
    // would bring the mini console up. It is left alone when the console did not open on this
    // model.
    if (pConsole != nullptr && pConsole->GetMidi() == pMidi && pMini != nullptr && pMini->isChecked())
        pMini->trigger();
}

void CTonvia4Doc::UpdatePlaybackConsole(CCmdUI* pCmdUI) const
{
    const CMidiConsole* pConsole = CMidiConsole::GetConsole();
    pCmdUI->Enable(HasMidi() && !IsJukeboxPlaying());
    // The test of m_pMidi matters: without it, a document with no model would match a console that
    // has none either, as two null pointers compare equal.
    pCmdUI->SetCheck(pConsole != nullptr && m_pMidi != nullptr && pConsole->GetMidi() == m_pMidi.get() ? 1 : 0);
}

void CTonvia4Doc::OpenPlaybackConsoleForItself()
{
    CMidiConsole* pConsole = OpenMidiConsole(GetMidi());
    CRect area;
    if (pConsole == nullptr || !SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0) || area.IsRectEmpty())
        return;
    CRect rect;
    pConsole->GetWindowRect(&rect);
    // Aligns the right edges: with a work area ending at 1920 and a console 400 wide, the left
    // edge goes to 1520. The flags make the call ignore the zero size and the null window. If the
    // work area cannot be read, the console stays where it opened.
    pConsole->SetWindowPos(nullptr, area.right - rect.Width(), area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CTonvia4Doc::ToggleRecord()
{
    CMidiPlayback::EnsureInstance();
}

void CTonvia4Doc::ToggleStepTimeRecording()
{
    m_bStepTimeRecording = !m_bStepTimeRecording;
    if (m_bStepTimeRecording)
        ToggleRecord();
}

void CTonvia4Doc::ShowScoreView()
{
    CTonvia4View* pView = FindEditingView(nullptr);
    CFrameWnd* pFrame = pView != nullptr ? pView->GetParentFrame() : nullptr;
    // Without one the MIDI model would be converted into a new score, which
    // the program cannot do yet.
    if (pFrame != nullptr)
        pFrame->ActivateFrame();
}

void CTonvia4Doc::EditDefaultTempo()
{
    if (m_pScore == nullptr)
        return;
    CTempoDlg dialog(AfxGetMainWnd());
    // Fills the dialog's fields through references. A cancelled dialog returns before
    // SetDefaultTempo, so it leaves no undo step.
    m_pScore->GetDefaultTempo(dialog.m_nDuration, dialog.m_nDotted, dialog.m_nTempo);
    if (dialog.DoModal() != IDOK)
        return;
    m_pScore->SetDefaultTempo(m_pOperationManager.get(), dialog.m_nDuration, dialog.m_nDotted, dialog.m_nTempo);
    UpdateAllViews(nullptr);
}

void CTonvia4Doc::ConvertMidiToNewScore()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    CMidi2ScoreDialog dialog(pMidi, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    ConvertMidiToScore(pMidi, dialog.GetConversionOptions(), [this] {
        UpdateAllViews(nullptr);
        auto* pApp = dynamic_cast<CTonvia4App*>(AfxGetApp());
        CTonviaMultiDocTemplate* pTemplate = pApp != nullptr ? pApp->GetScoreTemplate() : nullptr;
        if (pTemplate == nullptr)
            return FALSE;
        // The flag must be set before OpenDocumentFile, because the new document's OnNewDocument
        // chooses its branch from the flags word. It is set after the template check, so a missing
        // template leaves no request behind for a later new document.
        pApp->SetFlag(APP_FLAG_MIDI_TO_SCORE);
        return pTemplate->OpenDocumentFile(nullptr, TRUE) != nullptr ? TRUE : FALSE;
    });
    UpdateAllViews(nullptr);
}

void CTonvia4Doc::EditInstrumentTemplates()
{
    if (m_pScore != nullptr) {
        // The dialog edits a copy, so cancelling leaves the score's table untouched; on OK the
        // operation receives the edited copy.
        CInstrumentTemplateSet templates = m_pScore->GetInstrumentTemplates();
        if (CInstrumentTemplatesDialog::Run(templates, m_pScore.get()) == IDOK && m_pOperationManager != nullptr) {
            m_pOperationManager->BeginOperation(IDS_CHANGE_SCORE_VOICES);
            m_pOperationManager->RecordOperation(std::make_unique<COpScoreVoicesChange>(m_pScore.get(), templates));
            m_pOperationManager->EndOperation();
        }
    }
    ShowPlaybackModePage();
    UpdateAllViews(nullptr);
}

void CTonvia4Doc::CreateDrumTrack()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    CDrumTrackCreateDialog dialog(pMidi, AfxGetMainWnd());
    dialog.m_strName = m_pendingPattern.GetName();
    dialog.m_nStyle = m_pendingPattern.GetStyle();
    // A pattern without measures leaves the dialog's own starting length in place.
    if (m_pendingPattern.GetMeasures() != 0)
        dialog.m_nLength = m_pendingPattern.GetMeasures();
    if (dialog.DoModal() != IDOK)
        return;
    m_pendingPattern.SetName(dialog.m_strName);
    m_pendingPattern.SetStyle(static_cast<BYTE>(dialog.m_nStyle));
}

void CTonvia4Doc::UpdateDrumTrack(CCmdUI* pCmdUI) const
{
    // Sums the event uses of the percussion instruments: two of them with 0 and 12 uses give 12
    // and enable the command, while instruments that are present but unused give 0 and disable it.
    int nUses = 0;
    if (m_pMidi != nullptr) {
        const CMidiInstrumentSet& instruments = m_pMidi->GetInstrumentSet();
        for (int i = 0; i < instruments.GetCount(); ++i) {
            const CMidiInstrument* pInstrument = instruments.GetInstrument(i);
            if (pInstrument->IsPercussion())
                nUses += pInstrument->GetEventUseCount();
        }
    }
    pCmdUI->Enable(nUses > 0);
}

void CTonvia4Doc::TogglePlaybackStyle(UINT nProperty)
{
    if (GetMidi() == nullptr)
        return;
    // The property changes first because ApplyPlaybackStyles works from the document's properties.
    // Without a model the method has already returned, and the property keeps its value.
    SetVisibleBool(nProperty, !GetVisibleBool(nProperty));
    ApplyPlaybackStyles();
    UpdateAllViews(nullptr);
}

void CTonvia4Doc::UpdatePlaybackStyle(UINT nProperty, CCmdUI* pCmdUI) const
{
    const bool bSet = GetVisibleBool(nProperty);
    if (HasOwnScore() && HasOwnMidi()) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(bSet ? 1 : 0);
        return;
    }
    // For example, a document with its own model but no score of its own, and swing set, shows the
    // command disabled yet checked.
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(HasOwnMidi() && bSet ? 1 : 0);
}

} // namespace tv
