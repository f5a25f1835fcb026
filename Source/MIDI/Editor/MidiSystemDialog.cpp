#include "MIDI/Editor/MidiSystemDialog.h"

#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"

#include <algorithm>
#include <bit>

namespace tv {

CMidiSystemDialog::CMidiSystemDialog(CMidiSystem* pBar, CWnd* pParent) : CDialog(IDD, pParent), m_pBar(pBar)
{
    RegisterDialogFactory(this, [this] { return BuildMidiDialogForm(this, "CMidiSystemDialog", "Measure Properties", 400, 107); });
    if (pBar == nullptr)
        return;
    m_nNumeratorIndex = pBar->GetNumerator() - 1;
    m_nDenominatorIndex = std::countr_zero(static_cast<unsigned>(std::max(1, pBar->GetDenominator())));
    if (const CMidiMetaKeySignature* pKey = pBar->GetAnyKeySignature()) {
        m_nKeyIndex = pKey->GetKey() + 7;
        m_nMode = pKey->GetMode();
    }
    CMidi* pMidi = pBar->GetPart() != nullptr ? pBar->GetPart()->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    const auto* pTempo = EventCast<CMidiTempo>(pMidi->FindTempoAt(pBar->GetStartTick() + 1));
    if (pTempo == nullptr)
        pTempo = pMidi->GetFirstTempo();
    if (pTempo != nullptr)
        m_nTempo = pTempo->GetBpm();
}

CMidiSystemDialog::~CMidiSystemDialog() = default;

} // namespace tv
