#pragma once
// Routes instruments to the capture devices that stand in for the output
// ports (Playback/CaptureMidiDevices.h).

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPortTable.h"

#include <algorithm>

namespace tv::playback_test {

// To a slot the port table keeps open, channel 0 kept through every
// allocation: the capture devices stand in for the first slots.
inline void RouteToCapture(CMidiInstrument* pInstrument)
{
    pInstrument->SetPort(std::max(CMidiPortTable::GetInstance().GetLowestEnabledSlot(), 1));
    pInstrument->SetChannel(0);
    pInstrument->SetChannelFixed(TRUE);
}

inline void RouteAllToCapture(CMidi& midi)
{
    const CMidiInstrumentSet& instruments = midi.GetInstrumentSet();
    for (int i = 0; i < instruments.GetCount(); ++i)
        RouteToCapture(instruments.GetInstrument(i));
}

} // namespace tv::playback_test
