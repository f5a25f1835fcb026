// The MusicXML reader's instruments: score-instrument and midi-instrument
// of the part-list, given to the staves' voices.
#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "IO/MusicXML_Import/TVXmlDocument.h"
#include "MIDI/MidiInstrument.h"
#include "Score/Staff.h"
#include "Undo/PartStaffOperations.h"

#include <algorithm>

namespace tv {

void CMusicXmlImporter::ReadScoreInstrument(CTVXmlElement* pElement, tagMusicXmlPartInfo& info)
{
    CString strId;
    if (!pElement->GetAttribute("id", strId) || info.instruments.count(strId) != 0)
        return;
    const CTVXmlElement* pName = pElement->GetFirstChild();
    if (pName == nullptr || pName->GetText().IsEmpty())
        return;
    tagMusicXmlInstrumentInfo instrument;
    instrument.strName = pName->GetText();
    info.instruments[strId] = instrument;
}

void CMusicXmlImporter::ReadMidiInstrument(CTVXmlElement* pElement, tagMusicXmlPartInfo& info)
{
    CString strId;
    if (!pElement->GetAttribute("id", strId))
        return;
    const auto found = info.instruments.find(strId);
    if (found == info.instruments.end())
        return;
    tagMusicXmlInstrumentInfo& instrument = found->second;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetText().IsEmpty())
            continue;
        const CString& strName = pChild->GetName();
        // Values come from 32-bit text; the arithmetic is in 64 bits and
        // every result is clamped to what a MIDI byte holds.
        const long long nValue = ReadNumber(pChild->GetText());
        if (strName == "midi-channel") {
            instrument.nChannel = static_cast<int>(std::clamp(nValue - 1, 0LL, 15LL));
        } else if (strName == "midi-program") {
            instrument.nProgram = static_cast<int>(std::clamp(nValue - 1, 0LL, 127LL));
        } else if (strName == "volume") {
            instrument.nVolume = static_cast<int>(std::clamp(static_cast<double>(nValue) * 127 / 100.0, 0.0, 127.0));
        } else if (strName == "pan") {
            instrument.nPan =
                static_cast<int>(std::clamp(static_cast<double>(nValue) * 63.5 / 90 + 63.5, 0.0, 127.0));
        } else if (strName == "midi-unpitched") {
            info.unpitchedKeys[strId] = static_cast<int>(nValue);
            info.instruments.erase(found);
            return;
        }
    }
}

void CMusicXmlImporter::ApplyDefaultInstrument(tagMusicXmlPartInfo& info)
{
    if (info.instruments.empty())
        return;
    const tagMusicXmlInstrumentInfo& instrument = info.instruments.begin()->second;
    for (const auto& pEntry : info.staves) {
        for (int nVoice = 0; nVoice < 4; ++nVoice) {
            if (!pEntry->voiceInstrumentSet[nVoice])
                ApplyInstrument(pEntry->pStaff, nVoice, instrument);
        }
    }
}

void CMusicXmlImporter::ApplyInstrument(CStaff* pStaff, int nVoice, const tagMusicXmlInstrumentInfo& instrument)
{
    CMidiInstrumentSet* pSet = pStaff->GetInstrumentSet();
    if (pSet == nullptr) {
        // No MIDI document yet: the voice's settings are what its
        // instrument will be made from; the transposition they carry stays.
        tagVoiceInstrumentSettings settings = pStaff->GetVoiceSettings(nVoice);
        settings.channel = static_cast<BYTE>(instrument.nChannel);
        settings.channelFixed = 1;
        settings.program = static_cast<BYTE>(instrument.nProgram);
        settings.volume = static_cast<BYTE>(instrument.nVolume);
        settings.volumeSet = 1;
        settings.pan = static_cast<BYTE>(instrument.nPan);
        settings.panSet = 1;
        COpStaffVoiceSettings::Change(m_pOperations, pStaff, nVoice, settings);
        return;
    }
    CMidiInstrument* pNew = pSet->AddInstrument();
    // Named before it is bound, so the staff keeps the part's name.
    if (!instrument.strName.IsEmpty())
        pNew->SetName(instrument.strName);
    pNew->SetChannel(instrument.nChannel & 0xFF);
    pNew->SetChannelFixed(TRUE);
    pNew->SetProgram(instrument.nProgram & 0xFF);
    pNew->SetVolume(instrument.nVolume);
    pNew->SetPan(instrument.nPan);
    CMidiInstrument* pOld = pStaff->GetVoiceInstrument(nVoice);
    pStaff->SetVoiceInstrument(pNew, nVoice);
    if (pOld != nullptr && pOld != pNew) {
        if (pOld->GetTranspose() != CMidiInstrument::TRANSPOSE_FROM_STAFF)
            pNew->SetTranspose(pOld->GetTranspose());
        // The drum instrument of a percussion staff is the set's own.
        if (pOld != pSet->FindDrumInstrument())
            pSet->Remove(pOld);
    }
}

} // namespace tv
