#include "MIDI/Editor/MidiFileDialog.h"

#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "Score/Score.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace tv {

CMidiFileDialog::CMidiFileDialog(CMidiPart* pPart, CWnd* pParent) : CDialog(pParent), m_pPart(pPart)
{
    RegisterDialogFactory(this, [this] { return BuildMidiDialogForm(this, "CMidiFileDialog", "File Settings", 505, 175); });
    CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    if (const CMidiTempo* pTempo = pMidi->GetFirstTempo())
        m_nTempo = pTempo->GetBpm();
    m_strDivision.Format("%d", pMidi->GetDivision());
    if (const CScore* pScore = pMidi->GetScore())
        m_nIdSystem = pScore->GetInstrumentTemplates().instrumentScheme;
    const CMidiSystem* pBar = pPart->GetFirstSystem();
    if (pBar == nullptr)
        return;
    m_nNumeratorIndex = pBar->GetNumerator() - 1;
    m_nDenominatorIndex = std::countr_zero(static_cast<unsigned>(std::max(1, pBar->GetDenominator())));
    m_nKeyIndex = 7;
    m_nMode = 0;
    if (const CMidiMetaKeySignature* pKey = pBar->GetAnyKeySignature()) {
        m_nKeyIndex = pKey->GetKey() + 7;
        m_nMode = pKey->GetMode();
    }
}

CMidiFileDialog::~CMidiFileDialog() = default;

int CMidiFileDialog::GetDivision() const
{
    return std::atoi(m_strDivision.GetString());
}

} // namespace tv
