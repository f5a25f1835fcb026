/*
 * Supplies the commands shared by scrolling MIDI views and their menu states. RegisterCommands
 * binds each command ID to a handler and, for most, an update callback that sets enabling and
 * check marks. Time display is state of the view, the snap grid lives in the CMidi, and
 * synchronising is a setting, so each handler writes to a different place.
 */
#include "MIDI/Editor/MidiScrView.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/Document.h"
#include "MIDI/Editor/MidiSelectionDialog.h"
#include "MIDI/Midi.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"

namespace tv {

// Lets the framework create the view from its runtime class, which needs the default constructor.
IMPLEMENT_DYNCREATE(CMidiScrView, CScrView)

CMidiScrView::CMidiScrView() = default;

CMidiScrView::~CMidiScrView() = default;

void CMidiScrView::RegisterCommands(TVQtActionManager& manager)
{
    manager.RegisterCommand<CMidiScrView>(
        kTargetView, ID_MIDI_SHOW_ACTUAL_PLAYBACK, [](CMidiScrView* pView) { pView->OnShowActualPlayback(); },
        [](CMidiScrView* pView, CCmdUI* pCmdUI) { pView->OnUpdateShowActualPlayback(pCmdUI); });
    // Relies on the snap constants being consecutive and serving directly as command IDs. nID is
    // captured by value, so each handler keeps its own number after the loop has moved on.
    for (UINT nID = CMidi::snapNone; nID <= CMidi::snapThirtySecondTriplet; ++nID) {
        manager.RegisterCommand<CMidiScrView>(
            kTargetView, static_cast<int>(nID), [nID](CMidiScrView* pView) { pView->OnSnapTo(nID); },
            [](CMidiScrView* pView, CCmdUI* pCmdUI) { pView->OnUpdateSnapTo(pCmdUI); });
    }
    manager.RegisterCommand<CMidiScrView>(
        kTargetView, ID_MIDI_SYNCHRONIZE, [](CMidiScrView* pView) { pView->OnSynchronize(); },
        [](CMidiScrView* pView, CCmdUI* pCmdUI) { pView->OnUpdateSynchronize(pCmdUI); });
    manager.RegisterCommand<CMidiScrView>(kTargetView, ID_MIDI_SELECT_BY_RANGE,
                                          [](CMidiScrView* pView) { pView->OnSelectByRange(); });
}

CScoreDocument* CMidiScrView::GetMidiDocument() const
{
    return dynamic_cast<CScoreDocument*>(GetDocument());
}

CMidi* CMidiScrView::GetMidi() const
{
    CScoreDocument* pDocument = GetMidiDocument();
    return pDocument != nullptr ? pDocument->GetMidi() : nullptr;
}

// Gives code that holds only a CMidiView a way to trigger the ordinary OnUpdate of the view.
void CMidiScrView::UpdateView(CView* pSender, LPARAM lHint, CObject* pHint)
{
    OnUpdate(pSender, lHint, pHint);
}

// Flips between the two time kinds 0 and 1, then updates this view only.
void CMidiScrView::OnShowActualPlayback()
{
    SetTimeKind(1 - m_nTimeKind);
    OnUpdate(nullptr, 0, nullptr);
}

// Enabled only when the MIDI model belongs to this very document and that document has its own
// score. The check mark is set independently of that.
void CMidiScrView::OnUpdateShowActualPlayback(CCmdUI* pCmdUI)
{
    CScoreDocument* pDocument = GetMidiDocument();
    const CMidi* pMidi = pDocument != nullptr ? pDocument->GetMidi() : nullptr;
    const bool bOwnMidi = pMidi != nullptr && pMidi->GetDocument() == pDocument;
    pCmdUI->Enable(bOwnMidi && pDocument->HasOwnScore());
    pCmdUI->SetCheck(m_nTimeKind == CMidiTrackEvent::timePlayed ? 1 : 0);
}

void CMidiScrView::OnSnapTo(UINT nID)
{
    if (CMidi* pMidi = GetMidi())
        pMidi->SetSnap(static_cast<int>(nID));
}

// Exactly the command matching the current snap is checked, like a radio group. Without a MIDI
// model the eighth-note entry is shown as chosen, and the entries stay enabled.
void CMidiScrView::OnUpdateSnapTo(CCmdUI* pCmdUI)
{
    const CMidi* pMidi = GetMidi();
    const int nSnap = pMidi != nullptr ? pMidi->GetSnapCommand() : CMidi::snapEighth;
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(pCmdUI->m_nID == nSnap ? 1 : 0);
}

// The value is kept in the settings rather than in the view, so views reading the same settings
// see the same state. Without settings the command does nothing.
void CMidiScrView::OnSynchronize()
{
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetBool(PROPERTY_MIDI_SYNCHRONIZE, !pSettings->GetBool(PROPERTY_MIDI_SYNCHRONIZE));
}

void CMidiScrView::OnUpdateSynchronize(CCmdUI* pCmdUI)
{
    const IPropertiesOwner* pSettings = GetSettings();
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(pSettings != nullptr && pSettings->GetBool(PROPERTY_MIDI_SYNCHRONIZE) ? 1 : 0);
}

// Modal: the dialog lives on the stack until it is dismissed, and it does the marking itself in
// its OnOK.
void CMidiScrView::OnSelectByRange()
{
    CMidiSelectionDialog dlg(GetMidi(), this);
    dlg.DoModal();
}

} // namespace tv
