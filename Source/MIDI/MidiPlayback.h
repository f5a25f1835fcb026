#pragma once
// The process-wide playback object: it receives the sequencer engine's
// notifications and sends single messages at once, outside playback. The
// play controller, feeder and preview come with the playback control; until
// then the notification handlers have nothing to pass on.

#include "MIDI/Timer/Timer16.h"

namespace tv {

class CMidiPlayback : public IEngineNotificationWindow {
public:
    // Registers itself as the engine's playback window.
    CMidiPlayback();
    virtual ~CMidiPlayback();
    CMidiPlayback(const CMidiPlayback&) = delete;
    CMidiPlayback& operator=(const CMidiPlayback&) = delete;

    // The playback object, or null before its first use.
    static CMidiPlayback* GetInstance();
    // The playback object, made when there is none yet.
    static CMidiPlayback& EnsureInstance();

    // Sends the message word now to the ports of the mask.
    void SendEventNow(DWORD dwWord, DWORD dwPortMask);

    // The engine's notifications; each answers 1.
    LRESULT OnPeriodMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTakenEventMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnBufferEmptyMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnInputEventMsg(WPARAM wParam, LPARAM lParam) override;
};

} // namespace tv
