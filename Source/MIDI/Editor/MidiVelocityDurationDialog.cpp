#include "MIDI/Editor/MidiVelocityDurationDialog.h"

#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"

#include <algorithm>
#include <vector>

namespace tv {

CMidiVelocityDurationDialog::CMidiVelocityDurationDialog(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] {
        return BuildMidiDialogForm(this, "CMidiVelocityDurationDialog", "Velocity and Duration", 358, 151);
    });
}

CMidiVelocityDurationDialog::~CMidiVelocityDurationDialog() = default;

BOOL CMidiVelocityDurationDialog::ScaleVelocitiesDurations(COperationManager* pManager, CMidiMeasure* pMeasure,
                                                           double dVelocity, double dDuration)
{
    if (dVelocity == 1.0 && dDuration == 1.0)
        return TRUE;
    // A copy: a longer note may add bars and measures, a change may resort.
    std::vector<CMidiNote*> notes;
    for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
        auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
        if (pNote != nullptr && pNote->GetPrevPiece() == nullptr && pNote->IsMarked())
            notes.push_back(pNote);
    }
    for (CMidiNote* pNote : notes) {
        if (dVelocity != 1.0)
            pNote->ChangeVelocity(pManager, ClampMidiData(static_cast<int>(pNote->GetVelocity() * dVelocity + 0.5)));
        if (dDuration != 1.0) {
            const int nLength = static_cast<int>(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed) * dDuration + 0.5);
            pNote->SetTotalDuration(pManager, std::max(1, nLength));
        }
    }
    return TRUE;
}

BOOL CMidiVelocityDurationDialog::ScaleVelocitiesDurations(COperationManager* pManager, CMidiPart* pPart,
                                                           double dVelocity, double dDuration)
{
    for (int i = 0; i < pPart->GetTrackCount(FALSE); ++i) {
        CMidiTrack* pTrack = pPart->GetTrack(i);
        if (pTrack->IsDeletable() && !ScaleVelocitiesDurations(pManager, pTrack, dVelocity, dDuration))
            return FALSE;
    }
    return TRUE;
}

BOOL CMidiVelocityDurationDialog::ScaleVelocitiesDurations(COperationManager* pManager, CMidiTrack* pTrack,
                                                           double dVelocity, double dDuration)
{
    if (!pTrack->IsDeletable())
        return TRUE;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        if (!ScaleVelocitiesDurations(pManager, pMeasure, dVelocity, dDuration))
            return FALSE;
    }
    return TRUE;
}

} // namespace tv
