#include "MIDI/MidiMetaEvent.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

std::vector<BYTE> CMidiMetaEvent::EncodeText(const CString& strText)
{
    const char* pText = strText.GetString();
    return std::vector<BYTE>(pText, pText + strText.GetLength());
}

CString CMidiMetaEvent::DecodeText(const std::vector<BYTE>& data)
{
    return CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
}

BOOL CMidiMetaEvent::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    return buffer.WriteBlock({static_cast<BYTE>(statusMeta), static_cast<BYTE>(m_nType)}, GetData());
}

void CMidiMetaEvent::Delete(COperationManager* pManager)
{
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    if (IsRecording(pManager))
        RecordValues(*pManager);
    CMidiTrackEvent::Delete(pManager);
    EndStep(pManager);
}

void CMidiMetaData::RecordValues(COperationManager& manager)
{
    manager.RecordOperation(std::make_unique<COpMidiMetaDataChg>(this, GetData()));
}

void CMidiMetaNumber::RecordValues(COperationManager& manager)
{
    manager.RecordOperation(std::make_unique<COpMidiMetaNumberChg>(this, GetValue()));
}

void CMidiMetaSMPTE::RecordValues(COperationManager& manager)
{
    manager.RecordOperation(std::make_unique<COpMidiSMPTEChg>(this, GetOffset()));
}

void CMidiMetaText::RecordValues(COperationManager& manager)
{
    manager.RecordOperation(std::make_unique<COpMidiTextChg>(this, GetString()));
}

void CMidiInstrumentNameText::RecordValues(COperationManager& manager)
{
    CMidiMetaText::RecordValues(manager);
    manager.RecordOperation(std::make_unique<COpMidiTextInstrChg>(this, GetInstrumentId()));
}

void CMidiTempo::RecordValues(COperationManager& manager)
{
    manager.RecordOperation(std::make_unique<COpMidiTempoChg>(this, GetMicrosecondsPerQuarter()));
}

void CMidiMetaKeySignature::RecordValues(COperationManager& manager)
{
    manager.RecordOperation(std::make_unique<COpMidiKeySignatureChg>(this, GetKeyAndMode()));
}

BOOL CMidiMetaEvent::IsMetaOf(const CMidiTrackEvent& event, std::initializer_list<int> types)
{
    return event.GetStatus() == statusMeta && std::find(types.begin(), types.end(), event.GetNumber()) != types.end();
}

BOOL CMidiMetaData::Matches(const CMidiTrackEvent& event)
{
    return CMidiMetaEvent::Matches(event) && !CMidiMetaNumber::Matches(event) && !CMidiMetaText::Matches(event)
           && !IsMetaOf(event, {META_END_OF_TRACK, META_TEMPO, META_SMPTE_OFFSET, META_TIME_SIGNATURE,
                                META_KEY_SIGNATURE});
}

CMidiMetaNumber::CMidiMetaNumber(int nId, int nByteCount, int nType) : CMidiMetaEvent(nId, nType)
{
    if (nByteCount <= 0)
        nByteCount = nType == META_SEQUENCE_NUMBER ? 2 : (nType == META_CHANNEL_PREFIX || nType == META_PORT_PREFIX ? 1 : 4);
    m_nByteCount = std::min(nByteCount, 4);
}

std::vector<BYTE> CMidiMetaNumber::GetData() const
{
    std::vector<BYTE> data;
    for (int i = m_nByteCount - 1; i >= 0; --i)
        data.push_back(static_cast<BYTE>(m_dwValue >> (8 * i)));
    return data;
}

void CMidiMetaNumber::SetData(const std::vector<BYTE>& data)
{
    DWORD dwValue = 0;
    for (size_t i = 0; i < data.size() && i < static_cast<size_t>(m_nByteCount); ++i)
        dwValue = (dwValue << 8) | data[i];
    m_dwValue = dwValue;
}

TSmpteOffset CMidiMetaSMPTE::GetOffset() const
{
    const DWORD dwTime = (static_cast<DWORD>(m_nHours) << 24) | (static_cast<DWORD>(m_nMinutes) << 16)
                         | (static_cast<DWORD>(m_nSeconds) << 8) | m_nFrames;
    return {dwTime, m_nFraction};
}

void CMidiMetaSMPTE::SetOffset(const TSmpteOffset& offset)
{
    m_nHours = static_cast<BYTE>(offset.dwTime >> 24);
    m_nMinutes = static_cast<BYTE>(offset.dwTime >> 16);
    m_nSeconds = static_cast<BYTE>(offset.dwTime >> 8);
    m_nFrames = static_cast<BYTE>(offset.dwTime);
    m_nFraction = offset.nFraction;
}

std::vector<BYTE> CMidiMetaSMPTE::GetData() const
{
    return {m_nHours, m_nMinutes, m_nSeconds, m_nFrames, m_nFraction};
}

void CMidiMetaSMPTE::SetData(const std::vector<BYTE>& data)
{
    if (data.size() < 5)
        return;
    m_nHours = data[0];
    m_nMinutes = data[1];
    m_nSeconds = data[2];
    m_nFrames = data[3];
    m_nFraction = data[4];
}

BOOL CMidiMetaText::Matches(const CMidiTrackEvent& event)
{
    return CMidiMetaEvent::Matches(event) && event.GetNumber() >= META_TEXT && event.GetNumber() <= 0x09;
}

int CMidiInstrumentNameText::GetInstrumentId() const
{
    return m_pInstrument != nullptr ? m_pInstrument->GetId() : 0;
}

bool CMidiInstrumentNameText::SetInstrumentById(int nId)
{
    if (nId == 0) {
        m_pInstrument = nullptr;
        return true;
    }
    CMidi* pMidi = GetMidi();
    CMidiInstrument* pInstrument = pMidi != nullptr ? pMidi->GetInstrumentSet().FindById(nId) : nullptr;
    if (pInstrument == nullptr)
        return false;
    m_pInstrument = pInstrument;
    return true;
}

std::vector<BYTE> CMidiTimeSignature::GetData() const
{
    const CMidiSystem* pBar = GetMeasure() != nullptr ? GetMeasure()->GetBar() : nullptr;
    const CMidiMeter meter = pBar != nullptr ? pBar->GetMeter() : CMidiMeter();
    BYTE nPower = 0;
    for (int nDenominator = meter.nDenominator; nDenominator > 1; nDenominator >>= 1)
        ++nPower;
    return {static_cast<BYTE>(meter.nNumerator), nPower, static_cast<BYTE>(meter.nClocks),
            static_cast<BYTE>(meter.nThirtySeconds)};
}

void CMidiTimeSignature::SetData(const std::vector<BYTE>& data)
{
    CMidiSystem* pBar = GetMeasure() != nullptr ? GetMeasure()->GetBar() : nullptr;
    if (pBar == nullptr || data.size() < 4 || data[1] > 7)
        return;
    pBar->SetTimeSignature(data[0], (1 << data[1]) & 0xFF, data[2], data[3]);
}

void CMidiMetaKeySignature::SetKey(int nKey)
{
    m_nKey = std::clamp(nKey, -7, 7);
}

void CMidiMetaKeySignature::SetMode(int nMode)
{
    m_nMode = std::clamp(nMode, 0, 1);
}

void CMidiMetaKeySignature::SetKeyAndMode(const TMidiKey& key)
{
    SetKey(key.nKey);
    SetMode(key.nMode);
}

std::vector<BYTE> CMidiMetaKeySignature::GetData() const
{
    return {static_cast<BYTE>(static_cast<signed char>(m_nKey)), static_cast<BYTE>(m_nMode)};
}

void CMidiMetaKeySignature::SetData(const std::vector<BYTE>& data)
{
    if (data.size() < 2)
        return;
    SetKey(static_cast<signed char>(data[0]));
    SetMode(data[1]);
}

CMidiMetaEOT::~CMidiMetaEOT()
{
    if (m_pOwnerTrack != nullptr)
        m_pOwnerTrack->ForgetEndOfTrack(this);
}

} // namespace tv
