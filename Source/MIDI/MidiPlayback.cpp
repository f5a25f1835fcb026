#include "MIDI/MidiPlayback.h"

#include "MIDI/Timer/MidiEngine.h"

#include <memory>

namespace tv {

namespace {

std::unique_ptr<CMidiPlayback> g_pMidiPlayback;

} // namespace

CMidiPlayback::CMidiPlayback()
{
    RegisterPlaybackWindow(this);
}

CMidiPlayback::~CMidiPlayback()
{
    UnregisterPlaybackWindow(this);
}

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

LRESULT CMidiPlayback::OnPeriodMsg(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CMidiPlayback::OnTakenEventMsg(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CMidiPlayback::OnBufferEmptyMsg(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CMidiPlayback::OnInputEventMsg(WPARAM, LPARAM)
{
    return 1;
}

} // namespace tv
