/*
 * Carries out copy, cut, delete, paste and velocity/duration scaling on the selection of a part
 * view or a track view. Both kinds of view describe where they work as a tagMidiSelectionTarget,
 * and the changing operations pass it to shared helpers that open an undo step, do the work,
 * derive the instruments again, close or cancel the step and refresh the document's views. Copying
 * opens no step, and the PasteEx methods count on one their caller has opened. The clipboard
 * operations share one pointer, which must be set before they can succeed.
 */
#include "MIDI/Editor/MidiView.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "MIDI/Editor/MidiPasteDialog.h"
#include "MIDI/Editor/MidiVelocityDurationDialog.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <functional>

namespace tv {

namespace {

// Not owned: replacing the pointer deletes nothing, so whoever installs a clipboard has to keep it
// alive or set null before destroying it.
CMidiClipboard* g_pMidiEditorClipboard = nullptr;

// Where a selection operation works: the part, and the track for a track
// operation; null members when the view has none.
struct tagMidiSelectionTarget {
    CMidiPart* pPart = nullptr;
    CMidiTrack* pTrack = nullptr;

    // The model is reached through the part even for a track operation, so a track target needs
    // its pPart filled in as well.
    CMidi* GetMidi() const { return pPart != nullptr ? pPart->GetMidi() : nullptr; }
    CMidiRangeSelectionObject* GetMarked() const
    {
        // The cast gives both branches the common base type, which the conditional operator needs.
        return pTrack != nullptr ? static_cast<CMidiRangeSelectionObject*>(pTrack) : pPart;
    }
    // The score's notes follow a linked part or staff track: see the header.
    bool IsScoreLinked() const
    {
        // Without a track this dereferences pPart, so callers test GetMidi() first.
        return pTrack != nullptr ? pTrack->GetStaff() != nullptr : pPart->GetScorePart() != nullptr;
    }
    void ApplyProgramChanges(COperationManager* pManager) const
    {
        if (pTrack != nullptr)
            pTrack->ApplyProgramChanges(pManager);
        else
            pPart->ApplyProgramChanges(pManager);
    }
};

tagMidiSelectionTarget TrackSelectionTarget(CMidiTrack* pTrack)
{
    // A null track gives a target with both members null, whose GetMidi() is null, so the
    // operations refuse it.
    return {pTrack != nullptr ? pTrack->GetPart() : nullptr, pTrack};
}

// The views of the changed document show it again.
void UpdateMidiSelectionViews(CMidi* pMidi)
{
    if (CScoreDocument* pDocument = pMidi->GetDocument())
        pDocument->UpdateAllDocumentViews(0, nullptr);
}

// One changing clipboard operation in the step: the marks committed first
// when asked, the step cancelled when the operation fails, else the
// instruments derived again from the program changes, the step closed and
// the views updated.
BOOL RunMidiClipboardStep(const tagMidiSelectionTarget& target, UINT nStep, bool bCommitMarks,
                          const std::function<BOOL(CMidiClipboard&)>& operation)
{
    CMidi* pMidi = target.GetMidi();
    CMidiClipboard* pClipboard = GetMidiEditorClipboard();
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    // The order matters: a manager proves that there is a part, which IsScoreLinked() relies on.
    // All refusals come before BeginOperation, so a refused call leaves no step behind.
    if (pManager == nullptr || pClipboard == nullptr || target.IsScoreLinked())
        return FALSE;
    pManager->BeginOperation(nStep);
    // Cut and delete work on the marks and ask for this; the pastes pass false.
    if (bCommitMarks)
        target.GetMarked()->CommitMarkAll(TRUE);
    if (!operation(*pClipboard)) {
        pManager->CancelOperation();
        return FALSE;
    }
    // Done before the step closes, so that one undo takes back the instrument changes together
    // with the edit.
    target.ApplyProgramChanges(pManager);
    pManager->EndOperation();
    UpdateMidiSelectionViews(pMidi);
    return TRUE;
}

// The velocity/duration dialog and its scaling of the target's marked
// notes in a step of its own.
BOOL ChangeMidiVelocitiesDurations(const tagMidiSelectionTarget& target, CWnd* pParent)
{
    CMidi* pMidi = target.GetMidi();
    if (pMidi == nullptr)
        return FALSE;
    CMidiVelocityDurationDialog dlg(pParent);
    // TRUE means the command was dealt with, not that notes changed; a cancelled dialog counts
    // too.
    if (dlg.DoModal() != IDOK)
        return TRUE;
    const UINT nVelocity = dlg.GetVelocityPercent();
    const UINT nDuration = dlg.GetDurationPercent();
    // Unchanged percentages return before BeginOperation, so no empty step is recorded. This comes
    // before the score link test, so 100 and 100 give TRUE for a linked part as well.
    if (nVelocity == 100 && nDuration == 100)
        return TRUE;
    if (target.pTrack != nullptr && !target.pTrack->IsDeletable())
        return TRUE;
    COperationManager* pManager = pMidi->GetOperationManager();
    if (pManager == nullptr || target.IsScoreLinked())
        return FALSE;
    // The double divisor keeps the fraction: 150 gives 1.5, where integer division would give 1.
    const double dVelocity = nVelocity / 100.0;
    const double dDuration = nDuration / 100.0;
    pManager->BeginOperation(IDS_CHANGE_VELOCITIES_DURATIONS);
    const BOOL bScaled =
        target.pTrack != nullptr
            ? CMidiVelocityDurationDialog::ScaleVelocitiesDurations(pManager, target.pTrack, dVelocity, dDuration)
            : CMidiVelocityDurationDialog::ScaleVelocitiesDurations(pManager, target.pPart, dVelocity, dDuration);
    if (bScaled) {
        target.ApplyProgramChanges(pManager);
        pManager->EndOperation();
    } else {
        pManager->CancelOperation();
    }
    UpdateMidiSelectionViews(pMidi);
    return TRUE;
}

// The placement of the clipboard's paste for a paste-special mode.
int PastePlacementOfMode(int nMode)
{
    // The new-track mode falls through to pasteAdd, since callers pass the wish for new tracks as
    // a separate flag.
    return nMode == CMidiPasteDialog::modeReplace ? CMidiClipboard::pasteReplace
           : nMode == CMidiPasteDialog::modeMoveToMakeRoom ? CMidiClipboard::pasteMoveToMakeRoom
                                                             : CMidiClipboard::pasteAdd;
}

} // namespace

void SetMidiEditorClipboard(CMidiClipboard* pClipboard)
{
    g_pMidiEditorClipboard = pClipboard;
}

CMidiClipboard* GetMidiEditorClipboard()
{
    return g_pMidiEditorClipboard;
}

void CMidiView::SetPartAndTrack(CMidiPart* pPart, CMidiTrack* pTrack)
{
    // The part and track interfaces are not bases of CMidiView, so the cast crosses over to them
    // through the actual view object. A view may carry either, both or neither.
    if (auto* pPerPart = dynamic_cast<CMidiPerPartView*>(this)) {
        if (pPart == nullptr) {
            pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
            if (pPart == nullptr) {
                CMidi* pMidi = GetMidi();
                pPart = pMidi != nullptr && pMidi->GetPartCount() > 0 ? pMidi->GetPart(0) : nullptr;
            }
        }
        // With no part to be found this sets null, whereas a null track below leaves the view's
        // track as it was.
        pPerPart->SetPart(pPart);
    }
    if (auto* pPerTrack = dynamic_cast<CMidiPerTrackView*>(this); pPerTrack != nullptr && pTrack != nullptr)
        pPerTrack->SetTrack(pTrack);
    // Comes last, so the view updates with both its new part and its new track.
    UpdateView(nullptr, 0, nullptr);
}

BOOL CMidiPerPartView::CopySelection()
{
    CMidiPart* pPart = GetPart();
    CMidiClipboard* pClipboard = GetMidiEditorClipboard();
    if (pPart == nullptr || pPart->GetMidi() == nullptr || pClipboard == nullptr)
        return FALSE;
    // There is no score link test and no step here, so a linked part can still be copied.
    pPart->CommitMarkAll(TRUE);
    return pClipboard->CopyPart(pPart);
}

BOOL CMidiPerPartView::CutSelection()
{
    CMidiPart* pPart = GetPart();
    // A null part needs no test here: the helper refuses it before the lambda runs.
    return RunMidiClipboardStep({pPart, nullptr}, IDS_CUT, true,
                                [pPart](CMidiClipboard& clipboard) { return clipboard.CutPart(pPart); });
}

BOOL CMidiPerPartView::DeleteSelection()
{
    CMidiPart* pPart = GetPart();
    return RunMidiClipboardStep({pPart, nullptr}, IDS_CUT, true,
                                [pPart](CMidiClipboard& clipboard) { return clipboard.DeletePartSelection(pPart); });
}

BOOL CMidiPerPartView::PasteAt(int nTick)
{
    CMidiPart* pPart = GetPart();
    return RunMidiClipboardStep({pPart, nullptr}, IDS_PASTE, false, [pPart, nTick](CMidiClipboard& clipboard) {
        // One repetition, added to what is there, with neither the single-track nor the new-tracks
        // option.
        return clipboard.Paste(pPart, 1, nTick, clipboard.GetFirstTrackIndex(), CMidiClipboard::pasteAdd, FALSE,
                               FALSE);
    });
}

BOOL CMidiPerPartView::PasteSpecial(int nTick, int nTrackIndex, CWnd* pParent)
{
    CMidiPart* pPart = GetPart();
    if (pPart == nullptr || pPart->GetMidi() == nullptr)
        return FALSE;
    CMidiPasteDialog dlg(pPart, pParent);
    dlg.SetInitialTick(nTick);
    const int nTracks = pPart->GetTrackCount(FALSE);
    // Index 7 in a part of 4 tracks presets the last track, index 3. A negative index or a part
    // without tracks leaves the dialog's track unset.
    if (nTrackIndex >= 0 && nTracks > 0)
        dlg.SetTrack(pPart->GetTrack(std::min(nTrackIndex, nTracks - 1)));
    dlg.SetTrackChoice(CMidiPasteDialog::choiceStartFromTrack);
    if (dlg.DoModal() != IDOK)
        return TRUE;
    CMidiTrack* pTarget = dlg.GetTrack();
    // Without a chosen track the paste starts at the part's first track.
    const int nTarget = pTarget != nullptr ? pPart->IndexOfTrack(pTarget) : 0;
    const int nMode = dlg.GetMode();
    // Capturing the dialog by reference works because the helper calls the operation before it
    // returns.
    return RunMidiClipboardStep({pPart, nullptr}, IDS_PASTE, false, [&](CMidiClipboard&) {
        return PasteEx(dlg.GetStartTick(), static_cast<int>(dlg.GetRepetitions()), nTarget, PastePlacementOfMode(nMode),
                       dlg.GetTrackChoice() == CMidiPasteDialog::choiceAllToTrack,
                       nMode == CMidiPasteDialog::modeNewTrack);
    });
}

BOOL CMidiPerPartView::ChangeVelocitiesDurations(CWnd* pParent)
{
    if (GetPart() == nullptr)
        return FALSE;
    return ChangeMidiVelocitiesDurations({GetPart(), nullptr}, pParent);
}

BOOL CMidiPerPartView::PasteEx(int nTick, int nCount, int nTrackIndex, int nPlacement, BOOL bOneTrack,
                               BOOL bNewTracks)
{
    CMidiPart* pPart = GetPart();
    CMidiClipboard* pClipboard = GetMidiEditorClipboard();
    // Only the part and the clipboard are tested. The score link test, the cancelling on failure
    // and the view update are left to the caller, as RunMidiClipboardStep does them.
    if (pPart == nullptr || pClipboard == nullptr)
        return FALSE;
    return pClipboard->Paste(pPart, nCount, nTick, nTrackIndex, nPlacement, bOneTrack, bNewTracks);
}

BOOL CMidiPerTrackView::CopySelection()
{
    CMidiTrack* pTrack = GetTrack();
    const tagMidiSelectionTarget target = TrackSelectionTarget(pTrack);
    CMidiClipboard* pClipboard = GetMidiEditorClipboard();
    // A model is reached only through the track, so this test also rules out a null pTrack for the
    // calls below.
    if (target.GetMidi() == nullptr || pClipboard == nullptr)
        return FALSE;
    pTrack->CommitMarkAll(TRUE);
    return pClipboard->CopyTrack(pTrack);
}

BOOL CMidiPerTrackView::CutSelection()
{
    CMidiTrack* pTrack = GetTrack();
    return RunMidiClipboardStep(TrackSelectionTarget(pTrack), IDS_CUT, true,
                                [pTrack](CMidiClipboard& clipboard) { return clipboard.CutTrack(pTrack); });
}

BOOL CMidiPerTrackView::DeleteSelection()
{
    CMidiTrack* pTrack = GetTrack();
    return RunMidiClipboardStep(TrackSelectionTarget(pTrack), IDS_CUT, true, [pTrack](CMidiClipboard& clipboard) {
        return clipboard.DeleteTrackSelection(pTrack);
    });
}

BOOL CMidiPerTrackView::PasteAt(int nTick)
{
    return RunMidiClipboardStep(TrackSelectionTarget(GetTrack()), IDS_PASTE, false,
                                [this, nTick](CMidiClipboard&) { return PasteEx(nTick, 1, CMidiClipboard::pasteAdd, FALSE); });
}

BOOL CMidiPerTrackView::PasteSpecial(int nTick, CWnd* pParent)
{
    CMidiTrack* pTrack = GetTrack();
    const tagMidiSelectionTarget target = TrackSelectionTarget(pTrack);
    if (target.GetMidi() == nullptr)
        return FALSE;
    CMidiPasteDialog dlg(target.pPart, pParent);
    dlg.SetInitialTick(nTick);
    dlg.SetTrack(pTrack);
    dlg.SetTrackChoice(CMidiPasteDialog::choiceAllToTrack);
    // The paste goes into this view's own track whatever the dialog holds, so its track controls
    // are disabled and its track is not read back.
    dlg.SetTrackControlsEnabled(FALSE);
    if (dlg.DoModal() != IDOK)
        return TRUE;
    const int nMode = dlg.GetMode();
    return RunMidiClipboardStep(target, IDS_PASTE, false, [&](CMidiClipboard&) {
        return PasteEx(dlg.GetStartTick(), static_cast<int>(dlg.GetRepetitions()), PastePlacementOfMode(nMode),
                       nMode == CMidiPasteDialog::modeNewTrack);
    });
}

BOOL CMidiPerTrackView::ChangeVelocitiesDurations(CWnd* pParent)
{
    const tagMidiSelectionTarget target = TrackSelectionTarget(GetTrack());
    // Covers both a missing track and a track without a part; the helper tests the model.
    if (target.pPart == nullptr)
        return FALSE;
    return ChangeMidiVelocitiesDurations(target, pParent);
}

BOOL CMidiPerTrackView::PasteEx(int nTick, int nCount, int nPlacement, BOOL bNewTracks)
{
    CMidiTrack* pTrack = GetTrack();
    const tagMidiSelectionTarget target = TrackSelectionTarget(pTrack);
    CMidiClipboard* pClipboard = GetMidiEditorClipboard();
    if (target.GetMidi() == nullptr || pClipboard == nullptr)
        return FALSE;
    // The clipboard takes its target as an index within the part, so the track's index is looked
    // up at the time of the paste. The TRUE puts all clipboard tracks into that one.
    return pClipboard->Paste(target.pPart, nCount, nTick, target.pPart->IndexOfTrack(pTrack), nPlacement, TRUE,
                             bNewTracks);
}

} // namespace tv
