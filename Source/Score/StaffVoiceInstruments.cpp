// A staff's voice instruments: the link to the MIDI document's instrument
// set, and the voice settings kept while a voice has no instrument.

#include "Score/Staff.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiTrack.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Undo/PartStaffOperations.h"

namespace tv {

namespace {

// Ties each voice of a staff to an instrument of the MIDI document and answers for its settings
// whether or not such an instrument exists. While one is linked in m_voiceInstruments it holds the
// current settings, and m_voices is a copy refreshed on reading; without one, m_voices is all
// there is. Linking and unlinking go through SetVoiceInstrument, which carries the settings over
// and keeps the instrument's link back to the staff in step. A voice number out of range counts as
// voice 0 when these arrays are indexed.
int ClampedVoice(int nVoice)
{
    return nVoice >= 0 && nVoice < CStaff::VOICE_COUNT ? nVoice : 0;
}

} // namespace

// Reached through part, score and MIDI document; null as soon as one of them is lacking, so
// callers have to check.
CMidiInstrumentSet* CStaff::GetInstrumentSet() const
{
    const CPart* pPart = GetPart();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    CMidi* pMidi = pScore != nullptr ? pScore->GetMidi() : nullptr;
    return pMidi != nullptr ? &pMidi->GetInstrumentSet() : nullptr;
}

CMidiInstrument* CStaff::FindVoiceInstrument(int nVoice) const
{
    return m_voiceInstruments[ClampedVoice(nVoice)];
}

CMidiTrack* CStaff::GetMidiTrack() const
{
    return dynamic_cast<CMidiTrack*>(GetSyncPartner());
}

// On a percussion staff every voice gets the set's one drum instrument, which is not entered in
// m_voiceInstruments. Other staves get the voice's own, made on first demand.
CMidiInstrument* CStaff::GetVoiceInstrument(int nVoice)
{
    CMidiInstrumentSet* pSet = GetInstrumentSet();
    if (pSet == nullptr)
        return nullptr;
    if (IsPercussion())
        return pSet->GetDrumInstrument();
    return CreateVoiceInstrument(nVoice);
}

CMidiInstrument* CStaff::CreateVoiceInstrument(int nVoice)
{
    const int nIndex = ClampedVoice(nVoice);
    if (m_voiceInstruments[nIndex] != nullptr)
        return m_voiceInstruments[nIndex];
    CMidiInstrumentSet* pSet = GetInstrumentSet();
    if (pSet == nullptr)
        return nullptr;
    CMidiInstrument* pMade = pSet->AddInstrument();
    // The kept settings go in before the link is made. Once linked, GetVoiceSettings reads from
    // the instrument and would overwrite them with the new instrument's own values.
    pMade->TakeVoiceSettings(m_voices[nIndex]);
    SetVoiceInstrument(pMade, nIndex);
    return pMade;
}

// Null unlinks the voice. Passing the instrument already linked changes nothing.
void CStaff::SetVoiceInstrument(CMidiInstrument* pInstrument, int nVoice)
{
    const int nIndex = ClampedVoice(nVoice);
    CMidiInstrument* pOld = m_voiceInstruments[nIndex];
    if (pOld == pInstrument)
        return;
    m_voiceInstruments[nIndex] = pInstrument;
    if (pOld != nullptr) {
        // The voice keeps what it played with.
        m_voices[nIndex] = pOld->GetVoiceSettings();
        int nOldVoice = -1;
        // The old instrument may meanwhile belong to another staff or voice; its link back is
        // cleared only if it still names this one.
        if (pOld->GetStaff(&nOldVoice) == this && nOldVoice == nIndex)
            pOld->SetStaff(nullptr, -1);
    }
    if (pInstrument != nullptr)
        pInstrument->SetStaff(this, nIndex);
}

// Refreshes m_voices although the method is const. The reference leads into that array, so a later
// read or change of the same voice shows through it; copy the settings to keep them.
const tagVoiceInstrumentSettings& CStaff::GetVoiceSettings(int nVoice) const
{
    const int nIndex = ClampedVoice(nVoice);
    if (const CMidiInstrument* pInstrument = m_voiceInstruments[nIndex])
        m_voices[nIndex] = pInstrument->GetVoiceSettings();
    return m_voices[nIndex];
}

// Written to both places, so the voice has the same settings if the instrument is unlinked later.
// Nothing is recorded for undo here.
void CStaff::SetVoiceSettings(int nVoice, const tagVoiceInstrumentSettings& settings)
{
    const int nIndex = ClampedVoice(nVoice);
    m_voices[nIndex] = settings;
    if (CMidiInstrument* pInstrument = m_voiceInstruments[nIndex])
        pInstrument->TakeVoiceSettings(settings);
}

int CStaff::GetVoiceProgram(int nVoice) const
{
    return GetVoiceSettings(nVoice).program;
}

BOOL CStaff::FollowsTemplateProgram(int nVoice) const
{
    return GetVoiceProgram(nVoice) == tagVoiceInstrumentSettings::TEMPLATE_PROGRAM;
}

CString CStaff::GetVoiceInstrumentName(int nVoice) const
{
    int nProgram = GetVoiceProgram(nVoice);
    // The template marker is no real program, so the template's own program is named instead, or
    // program 0 without a template.
    if (FollowsTemplateProgram(nVoice)) {
        const CInstrumentTemplate* pTemplate = GetTemplateEntry();
        nProgram = pTemplate != nullptr ? pTemplate->program : 0;
    }
    const CInstrumentTemplateSet* pTemplates = GetTemplateSet();
    return GetInstrumentName(nProgram, pTemplates != nullptr ? pTemplates->instrumentScheme : 0);
}

void CStaff::SetVoiceProgram(int nVoice, int nProgram)
{
    const int nIndex = ClampedVoice(nVoice);
    m_voices[nIndex].program = static_cast<BYTE>(nProgram);
    if (CMidiInstrument* pInstrument = m_voiceInstruments[nIndex])
        pInstrument->TakeProgram(nProgram);
}

// A program equal to the template's is stored as the marker, so the voice goes on following its
// template: with template program 40, choosing 40 stores TEMPLATE_PROGRAM and choosing 41 stores
// 41. The change goes through the recorder.
void CStaff::SetVoiceParam(COperationManager* pRecorder, int nVoice, int nProgram)
{
    const CInstrumentTemplate* pTemplate = GetTemplateEntry();
    const int nValue = pTemplate != nullptr && pTemplate->program == nProgram
                           ? tagVoiceInstrumentSettings::TEMPLATE_PROGRAM
                           : nProgram;
    COpStaffVoiceInstr::Change(pRecorder, this, ClampedVoice(nVoice), nValue);
}

// Returns a copy, so that the mute in effect replaces the stored one without reaching m_voices or
// the instrument. A percussion staff prefers the drum instrument if the set has one; without any
// instrument the kept settings are returned as they are.
tagVoiceInstrumentSettings CStaff::GetWrittenVoiceSettings(int nVoice) const
{
    const int nIndex = ClampedVoice(nVoice);
    const CMidiInstrument* pInstrument = m_voiceInstruments[nIndex];
    if (IsPercussion()) {
        const CMidiInstrumentSet* pSet = GetInstrumentSet();
        if (const CMidiInstrument* pDrums = pSet != nullptr ? pSet->FindDrumInstrument() : nullptr)
            pInstrument = pDrums;
    }
    if (pInstrument == nullptr)
        return m_voices[nIndex];
    tagVoiceInstrumentSettings settings = pInstrument->GetVoiceSettings();
    // The mute in effect: with a solo elsewhere the voice is silent.
    settings.mute = pInstrument->IsMuted() ? 1 : 0;
    return settings;
}

} // namespace tv
