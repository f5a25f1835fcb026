#include "MIDI/MidiSysExEvent.h"

#include "MIDI/MidiByteBuffer.h"
#include "Resources/ResourceIds.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

BOOL CMidiSysExEvent::Matches(const CMidiTrackEvent& event)
{
    return event.GetStatus() == statusSysEx || event.GetStatus() == statusSysCommon;
}

BOOL CMidiSysExEvent::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    return buffer.WriteBlock({static_cast<BYTE>(GetStatus())}, m_data);
}

void CMidiSysExEvent::Delete(COperationManager* pManager)
{
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiSysExChg>(this, GetStoredBytes()));
    CMidiTrackEvent::Delete(pManager);
    EndStep(pManager);
}

BOOL CMidiSysCommon::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    return buffer.WriteBlock({static_cast<BYTE>(GetStatus())}, GetStoredBytes());
}

void CMidiSysCommon::SetData(const std::vector<BYTE>& data)
{
    if (data.empty()) {
        m_data.clear();
        return;
    }
    m_nSystemType = data.front();
    m_data.assign(data.begin() + 1, data.end());
}

std::vector<BYTE> CMidiSysCommon::GetStoredBytes() const
{
    std::vector<BYTE> bytes(m_data.size() + 1);
    bytes[0] = static_cast<BYTE>(m_nSystemType);
    std::copy(m_data.begin(), m_data.end(), bytes.begin() + 1);
    return bytes;
}

} // namespace tv
