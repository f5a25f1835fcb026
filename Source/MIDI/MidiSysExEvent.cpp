#include "MIDI/MidiSysExEvent.h"

#include "MIDI/MidiByteBuffer.h"

namespace tv {

BOOL CMidiSysExEvent::Matches(const CMidiTrackEvent& event)
{
    return event.GetStatus() == statusSysEx || event.GetStatus() == statusSysCommon;
}

BOOL CMidiSysExEvent::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    return buffer.WriteBlock({static_cast<BYTE>(GetStatus())}, m_data);
}

} // namespace tv
