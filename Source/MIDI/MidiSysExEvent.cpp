#include "MIDI/MidiSysExEvent.h"

namespace tv {

BOOL CMidiSysExEvent::Matches(const CMidiTrackEvent& event)
{
    return event.GetStatus() == statusSysEx || event.GetStatus() == statusSysCommon;
}

} // namespace tv
