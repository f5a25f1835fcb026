#include "MIDI/MidiPlayback.h"

#include "MIDI/Timer/MidiEngine.h"

#include <memory>

namespace tv {

namespace {

std::unique_ptr<CMidiPlayback> g_pMidiPlayback;

} // namespace

CMidiPlayback* CMidiPlayback::GetInstance()
{
    return g_pMidiPlayback.get();
}

CMidiPlayback& CMidiPlayback::EnsureInstance()
{
    if (!g_pMidiPlayback)
        g_pMidiPlayback = std::make_unique<CMidiPlayback>();
    return *g_pMidiPlayback;
}

void CMidiPlayback::SendEventNow(DWORD dwWord, DWORD dwPortMask)
{
    MidiMessageLocked(dwWord, dwPortMask);
}

} // namespace tv
