/*
 * Stores, edits, copies and writes system-exclusive and other system messages as plain bytes. An
 * event with a score chunk as partner is changed and deleted through that chunk; one without it
 * goes through recorded MIDI operations. The data bytes are kept apart from the type. For a
 * system-common event the stored form puts the type in front again, and files and undo records use
 * that form.
 */
#include "MIDI/MidiSysExEvent.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/MidiChunk.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

namespace tv {

BOOL CMidiSysExEvent::Matches(const CMidiTrackEvent& event)
{
    return event.GetStatus() == statusSysEx || event.GetStatus() == statusSysCommon;
}

std::unique_ptr<CMidiTrackEvent> CMidiSysExEvent::Clone() const
{
    // The clone keeps the object id, both offsets and the data; a score partner is not set here.
    auto pClone = std::make_unique<CMidiSysExEvent>(GetObjectId());
    pClone->SetOffsets(GetPlayedOffset(), GetWrittenOffset());
    pClone->m_data = m_data;
    return pClone;
}

BOOL CMidiSysExEvent::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    return buffer.WriteBlock({static_cast<BYTE>(GetStatus())}, m_data);
}

CString CMidiSysExEvent::GetColumnName(int nColumn) const
{
    if (nColumn == columnP1)
        return LoadStringResource(IDS_COLUMN_SYSEX_DATA);
    return CMidiTrackEvent::GetColumnName(nColumn);
}

CString CMidiSysExEvent::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn == columnStatus)
        return MidiSystemStatusName(m_nSystemType);
    if (nColumn == columnP1)
        return CMidiHexDataParam::FormatBytes(m_data);
    return CMidiTrackEvent::GetColumnText(nColumn, nKind);
}

std::unique_ptr<CMidiParam> CMidiSysExEvent::CreateParam(int nColumn)
{
    // The parameter starts from the present bytes, and the edited ones come back through
    // ApplyParam.
    if (nColumn == columnP1)
        return std::make_unique<CMidiHexDataParam>(m_data, this, nColumn, CString());
    return CMidiTrackEvent::CreateParam(nColumn);
}

BOOL CMidiSysExEvent::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() != columnP1)
        return CMidiTrackEvent::ApplyParam(pManager, pParam);
    // The callback hands the edited bytes to ChangeData, which picks between the score chunk and
    // the recorded MIDI change.
    return CMidiHexDataParam::ApplyInStep(pManager, pParam,
                                          [&](const std::vector<BYTE>& data) { ChangeData(pManager, data); });
}

void CMidiSysExEvent::Delete(COperationManager* pManager)
{
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    if (CSysExEvChunk* pChunk = GetSysExChunk()) {
        pChunk->Delete(pManager);
    } else {
        // Undo runs backwards through the step: the event returns first, then this record gives it
        // its bytes. It must therefore be recorded before the base class deletes the event. The
        // stored form also carries the type of a system-common event.
        if (IsRecording(pManager))
            pManager->RecordOperation(std::make_unique<COpMidiSysExChg>(this, GetStoredBytes()));
        CMidiTrackEvent::Delete(pManager);
    }
    EndStep(pManager);
}

CMidiTrackEvent* CMidiSysExEvent::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    if (pMeasure == nullptr)
        return nullptr;
    CMidi* pMidi = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetMidi() : nullptr;
    // The new id comes from the manager if there is one, else from the model; a measure without a
    // track or model gives 0. The copy is looked up by this id further down.
    const int nId = pManager != nullptr ? pManager->NextObjectId() : pMidi != nullptr ? pMidi->NextObjectId() : 0;
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    CMidiTrackEvent* pCopy = nullptr;
    CMeasure* pScoreMeasure = pMeasure->GetScoreMeasure();
    // With a score measure and a bar, the copy is created as a score chunk, its offset converted
    // from ticks to score units, and the MIDI event is taken from that chunk.
    if (pScoreMeasure != nullptr && pMeasure->GetBar() != nullptr) {
        const int nTime = pMeasure->GetBar()->TicksToScoreUnits(nOffset);
        const CSysExEvChunk* pChunk = CSysExEvChunk::Create(pManager, pScoreMeasure, nId, m_nSystemType, nTime, m_data);
        pCopy = pChunk != nullptr ? pChunk->GetMidiEvent() : nullptr;
    } else {
        pMeasure->SetRepeatLast(pManager, FALSE);
        // A system-common event names its type, so that the factory makes one.
        const BOOL bCommon = GetStatus() == statusSysCommon;
        pMeasure->CreateEvent(pManager, nId, nOffset, GetStatus(), bCommon ? m_nSystemType : 0);
        if (pMeasure->GetTrack() != nullptr)
            pMeasure->GetTrack()->UpdateEndOfTrackUndo(pManager, FALSE);
        // The factory gets only a status and a type, so the new event is found by its id and
        // filled with the data afterwards, inside the same undo step.
        auto* pEvent = EventCast<CMidiSysExEvent>(pMeasure->FindEventById(nId));
        if (pEvent != nullptr)
            pEvent->ChangeData(pManager, m_data);
        pCopy = pEvent;
    }
    EndStep(pManager);
    return pCopy;
}

BOOL CMidiSysExEvent::ReadData(int nLength, CMidiByteBuffer& buffer)
{
    // The length is checked before anything is sized by it: one field of a
    // damaged file could ask for hundreds of megabytes.
    return buffer.ReadBlock(nLength, m_data);
}

void CMidiSysExEvent::ChangeData(COperationManager* pManager, const std::vector<BYTE>& data)
{
    // Equal bytes return early, so no empty change is recorded.
    if (data == m_data)
        return;
    if (CSysExEvChunk* pChunk = GetSysExChunk()) {
        // The chunk takes the bare data bytes, without a type, and the event's own copy is set
        // before the chunk is told.
        m_data = data;
        pChunk->SetData(pManager, m_data);
        return;
    }
    // The operation needs the form that SetData reads. For type 0xF3 with data 05 that is F3 05;
    // bare data would make 05 the new type.
    COpMidiSysExChg::Change(pManager, this, StoredFormOf(data));
}

CSysExEvChunk* CMidiSysExEvent::GetSysExChunk() const
{
    return TagCast<CSysExEvChunk>(GetScorePartner());
}

// ---------- CMidiSysCommon

std::unique_ptr<CMidiTrackEvent> CMidiSysCommon::Clone() const
{
    // The type goes in through the constructor, because m_data does not hold it.
    auto pClone = std::make_unique<CMidiSysCommon>(GetObjectId(), m_nSystemType);
    pClone->SetOffsets(GetPlayedOffset(), GetWrittenOffset());
    pClone->m_data = m_data;
    return pClone;
}

BOOL CMidiSysCommon::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    // Writing the stored bytes puts the type into the block, so the block's length counts it.
    return buffer.WriteBlock({static_cast<BYTE>(GetStatus())}, GetStoredBytes());
}

BOOL CMidiSysCommon::ReadData(int nLength, CMidiByteBuffer& buffer)
{
    if (!CMidiSysExEvent::ReadData(nLength, buffer))
        return FALSE;
    // The bytes F2 10 20 become type F2 with data 10 20. An empty block leaves the type from the
    // constructor in place.
    if (!m_data.empty()) {
        m_nSystemType = m_data.front();
        m_data.erase(m_data.begin());
    }
    return TRUE;
}

void CMidiSysCommon::SetData(const std::vector<BYTE>& data)
{
    // Empty data clears the bytes but keeps the present type.
    if (data.empty()) {
        m_data.clear();
        return;
    }
    m_nSystemType = data.front();
    m_data.assign(data.begin() + 1, data.end());
}

std::vector<BYTE> CMidiSysCommon::StoredFormOf(const std::vector<BYTE>& data) const
{
    std::vector<BYTE> bytes;
    bytes.reserve(data.size() + 1);
    // The type is cut to one byte and placed first, the reverse of the split in SetData, so
    // passing the result to SetData restores both type and data.
    bytes.push_back(static_cast<BYTE>(m_nSystemType));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

} // namespace tv
