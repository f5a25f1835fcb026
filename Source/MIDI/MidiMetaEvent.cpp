#include "MIDI/MidiMetaEvent.h"

#include "MIDI/MidiTrack.h"

namespace tv {

CMidiMetaEOT::~CMidiMetaEOT()
{
    if (m_pOwnerTrack != nullptr)
        m_pOwnerTrack->ForgetEndOfTrack(this);
}

} // namespace tv
