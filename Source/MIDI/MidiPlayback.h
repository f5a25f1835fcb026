#pragma once
// The process-wide playback object, as far as the instruments need it:
// sending a message at once, outside playback. The play window, feeder and
// preview come with the playback control.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMidiPlayback {
public:
    // The playback object, or null before its first use.
    static CMidiPlayback* GetInstance();
    // The playback object, made when there is none yet.
    static CMidiPlayback& EnsureInstance();

    // Sends the message word now to the ports of the mask.
    void SendEventNow(DWORD dwWord, DWORD dwPortMask);
};

} // namespace tv
