#pragma once
// Whether a score and its MIDI model still name each other object by
// object, for the tests of what keeps them linked.

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <string>

namespace tv::midi_test {

// Where the score's objects and their MIDI partners no longer name each
// other: empty when every part, system, regular staff and measure has its
// partner in the score's MIDI model.
inline std::string MidiLinkFaults(const CScore& score)
{
    const CMidi* pMidi = score.GetMidi();
    for (int p = 0; p < score.GetPartCount(); ++p) {
        const CPart* pPart = score.GetPart(p);
        const auto* pMidiPart = static_cast<const CMidiPart*>(pPart->GetSyncPartner());
        if (pMidiPart == nullptr || pMidiPart->GetMidi() != pMidi || pMidiPart->GetScorePart() != pPart)
            return "part " + std::to_string(p);
        const CSystemManager* pManager = pPart->GetSystemManager();
        for (int k = 0; k < pManager->GetSystemCount(); ++k) {
            const CMidiSystem* pBar = pManager->GetSystem(k)->GetMidiSystem();
            if (pBar == nullptr || pMidiPart->GetBarByIndex(k) != pBar
                || pBar->GetScoreSystem() != pManager->GetSystem(k))
                return "system " + std::to_string(k);
        }
        for (int s = 0; s < pManager->GetStaffCount(); ++s) {
            const CStaff* pStaff = pManager->GetStaff(s);
            if (pStaff->GetKind() != CStaff::kindNormal)
                continue;
            const CMidiTrack* pTrack = pStaff->GetMidiTrack();
            if (pTrack == nullptr || pTrack->GetPart() != pMidiPart || pTrack->GetStaff() != pStaff)
                return "staff " + std::to_string(s);
            for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
                const CMeasure* pMeasure = pStaff->GetMeasure(k);
                const CMidiMeasure* pMidiMeasure = pMeasure->GetMidiMeasure();
                if (pMidiMeasure == nullptr || pMidiMeasure->GetScoreMeasure() != pMeasure
                    || pMidiMeasure->GetTrack() != pTrack
                    || pMidiMeasure->GetBar() != pManager->GetSystem(k)->GetMidiSystem())
                    return "staff " + std::to_string(s) + " measure " + std::to_string(k);
            }
        }
    }
    return {};
}

} // namespace tv::midi_test
