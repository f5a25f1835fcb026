/*
 * Runs the dialogs for MIDI events and file settings and wraps the resulting model changes in undo
 * steps. An event is remembered by ids, because cancelling an open step can destroy the object
 * behind a pointer: the delete paths take the ids, cancel, look the event up again and delete it
 * in a fresh step. The views are updated after the step has been closed. The snapping functions
 * just read the model's grid.
 */
#include "MIDI/Editor/MidiViewHelpers.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "MIDI/Editor/MidiEventDialog.h"
#include "MIDI/Editor/MidiFileDialog.h"
#include "MIDI/Editor/MidiView.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// An event by the ids of its part, its track and itself, to find it again
// after a step that may have taken it away.
struct tagMidiEventAddress {
    // -1 marks an address that was not filled in; FindMidiEvent tests this id before it searches.
    int nPart = -1;
    int nTrack = -1;
    int nEvent = -1;
};

tagMidiEventAddress AddressOfMidiEvent(const CMidiTrackEvent* pEvent)
{
    // The measure is tested first, so an event in no measure is not asked for its track. A gap on
    // the way up to the part gives the default address, which finds nothing later.
    const CMidiTrack* pTrack = pEvent->GetMeasure() != nullptr ? pEvent->GetTrack() : nullptr;
    const CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (pPart == nullptr)
        return {};
    return {pPart->GetObjectId(), pTrack->GetObjectId(), pEvent->GetObjectId()};
}

CMidiTrackEvent* FindMidiEvent(CMidi* pMidi, const tagMidiEventAddress& address)
{
    const CMidiPart* pPart =
        address.nPart >= 0 ? static_cast<const CMidi*>(pMidi)->FindPartById(address.nPart) : nullptr;
    CMidiTrack* pTrack = pPart != nullptr ? pPart->FindTrackById(address.nTrack) : nullptr;
    void* pMeasure = nullptr;
    void* pBar = nullptr;
    return pTrack != nullptr
               ? static_cast<CMidiTrackEvent*>(pMidi->FindTrackEventById(pTrack, address.nEvent, &pMeasure, &pBar))
               : nullptr;
}

void UpdateMidiHelperViews(CMidi* pMidi)
{
    if (CScoreDocument* pDocument = pMidi->GetDocument())
        pDocument->UpdateAllDocumentViews(0, nullptr);
}

// The event at the address deleted in a step of its own; nothing when it
// no longer exists.
void DeleteMidiEventAt(CMidi* pMidi, const tagMidiEventAddress& address, COperationManager* pManager)
{
    CMidiTrackEvent* pEvent = FindMidiEvent(pMidi, address);
    if (pEvent == nullptr)
        return;
    pManager->BeginOperation(IDS_DELETE_MIDI_EVENT);
    pEvent->Delete(pManager);
    pManager->EndOperation();
}

} // namespace

int SnapTicks(const CMidiView* pView)
{
    const CMidi* pMidi = pView != nullptr ? pView->GetMidi() : nullptr;
    return pMidi != nullptr ? std::max(1, pMidi->GetSnapTicks()) : 1;
}

int SnapTime(const CMidiView* pView, int nTick, int nReference)
{
    if (pView == nullptr || pView->GetMidi() == nullptr)
        return nTick;
    // With a grid of 120, tick 290 leaves a remainder of 50, not above 60, so the grid point is
    // 240; a reference of 300 is 10 away against 50 and wins. Tick 310 leaves 70 and goes up to
    // 360. With a grid of 1 the remainder is 0 and the tick itself comes back.
    const int nGrid = SnapTicks(pView);
    const int nRemainder = nTick % nGrid;
    int nNearest = nTick - nRemainder;
    if (nRemainder > nGrid / 2)
        nNearest += nGrid;
    return std::abs(nTick - nReference) < std::abs(nTick - nNearest) ? nReference : nNearest;
}

BOOL IsEventShown(const CMidiView* pView, const CMidiTrackEvent* pEvent)
{
    return pView != nullptr && pEvent != nullptr && pEvent->IsIncluded(pView->GetTimeKind());
}

void DeleteMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, COperationManager* pManager)
{
    if (pEvent == nullptr)
        return;
    // A null model is taken from the event instead, provided the event sits in a measure.
    if (pMidi == nullptr)
        pMidi = pEvent->GetMeasure() != nullptr ? pEvent->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    // Taken before the cancel below: afterwards pEvent may point to a deleted object and must not
    // be used.
    const tagMidiEventAddress address = AddressOfMidiEvent(pEvent);
    if (pManager != nullptr)
        pManager->CancelOperation();
    else
        pManager = pMidi->GetOperationManager();
    if (pManager == nullptr)
        return;
    DeleteMidiEventAt(pMidi, address, pManager);
    UpdateMidiHelperViews(pMidi);
}

int EditMidiEventProperties(CMidiView* pView, CMidiTrackEvent* pEvent, COperationManager* pManager,
                            BOOL bAllowDelete)
{
    if (pView == nullptr)
        return IDCANCEL;
    return EditMidiEventProperties(pView->GetMidi(), dynamic_cast<CWnd*>(pView), pEvent, pManager, bAllowDelete);
}

int EditMidiEventProperties(CMidi* pMidi, CWnd* pParent, CMidiTrackEvent* pEvent, COperationManager* pManager,
                            BOOL bAllowDelete)
{
    if (pMidi == nullptr || pEvent == nullptr)
        return IDCANCEL;
    // The cast gives null for other kinds of event, and then Delete is not offered.
    const auto* pProgram = EventCast<CMidiProgramChange>(pEvent);
    const BOOL bShowDelete = bAllowDelete && pProgram != nullptr && !pProgram->FollowsInstrument();
    // Read ahead of DoModal, as the Delete case can no longer rely on pEvent after its cancel.
    const tagMidiEventAddress address = AddressOfMidiEvent(pEvent);
    CMidiEventDialog dlg(pEvent, pParent, bShowDelete);
    const int nResult = dlg.DoModal();
    switch (nResult) {
    case IDOK:
        // The step was opened by the caller; without a manager there is none to end here and just
        // the views are updated.
        if (pManager != nullptr)
            pManager->EndOperation();
        UpdateMidiHelperViews(pMidi);
        break;
    case IDCANCEL:
        if (pManager != nullptr)
            pManager->CancelOperation();
        break;
    case IDC_MIDI_EVENT_DELETE:
        if (pManager != nullptr)
            pManager->CancelOperation();
        else
            pManager = pMidi->GetOperationManager();
        if (pManager == nullptr)
            break;
        DeleteMidiEventAt(pMidi, address, pManager);
        UpdateMidiHelperViews(pMidi);
        break;
    default:
        break;
    }
    // The answer is the dialog's button: IDC_MIDI_EVENT_DELETE also comes back when no manager was
    // found or the event had already gone with the cancelled step.
    return nResult;
}

void EditMidiFileSettings(CMidiPart* pPart, CMidiTrack* pTrack, CWnd* pParent)
{
    CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    CMidiFileDialog dlg(pPart, pParent);
    if (dlg.DoModal() != IDOK)
        return;
    COperationManager* pManager = pMidi->GetOperationManager();
    if (pManager == nullptr)
        return;
    pManager->BeginOperation(IDS_CHANGE_FILE_SETTINGS);
    // A part without a first bar skips the signatures but still gets the division and the program
    // changes below.
    if (CMidiSystem* pBar = pPart->GetFirstSystem()) {
        SetMidiBarSignatures(pManager, pBar, pTrack != nullptr ? pBar->GetMeasureOfTrack(pTrack) : nullptr,
                             dlg.GetNumerator(), dlg.GetDenominator(), dlg.GetKeySignature(), dlg.GetMode(),
                             dlg.GetTempo());
    }
    // A division of 0 would make every bar and grid 0 ticks long.
    if (dlg.GetDivision() > 0)
        pMidi->ChangeDivision(pManager, dlg.GetDivision());
    // Made through the same manager before EndOperation, so it belongs to the same step as the
    // signatures and the division.
    pPart->ApplyProgramChanges(pManager);
    pManager->EndOperation();
    pPart->InvalidateScoreLayout();
    CScoreDocument* pDocument = pMidi->GetDocument();
    // Written directly, after the step has ended and without the manager, so this setting is not
    // part of the undo step.
    if (CScore* pScore = pMidi->GetScore(); pScore != nullptr && pDocument != nullptr && pDocument->HasOwnScore())
        pScore->GetInstrumentTemplates().instrumentScheme = static_cast<short>(dlg.GetIdentificationSystem());
    UpdateMidiHelperViews(pMidi);
}

void SetMidiBarSignatures(COperationManager* pManager, CMidiSystem* pBar, CMidiMeasure* pKeyMeasure,
                          int nNumerator, int nDenominator, int nKey, int nMode, int nBpm)
{
    pBar->SetMeter(pManager, nNumerator, nDenominator);
    if (pKeyMeasure != nullptr)
        pKeyMeasure->SetKeySignature(pManager, nKey, nMode);
    else
        pBar->ChangeKeySignature(pManager, nKey, nMode);
    // An emptied tempo edit or a document without a tempo writes no
    // tempo of 0.
    if (nBpm > 0)
        pBar->SetTempo(pManager, CMidiTempo::Convert(nBpm));
}

} // namespace tv
