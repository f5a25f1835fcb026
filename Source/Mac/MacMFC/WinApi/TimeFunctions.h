#pragma once
// Win32 timing services: sleeping, millisecond counters and the periodic
// multimedia timer, all on the steady clock.

#include "Mac/MacMFC/Threads/MultimediaTimer.h"
#include "Mac/MacMFC/WinApi/MMSystem.h"

namespace tv {

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};

// Waits until the given time has passed on the steady clock.
void Sleep(DWORD dwMilliseconds);

// Milliseconds of the steady clock from its own origin (not the process
// start), wrapping at 32 bits.
DWORD GetTickCount();

// Milliseconds of the steady clock since the first call in the process.
DWORD timeGetTime();

// Prints the not-implemented report, then gives a minimum period of 10 ms
// and a maximum of 0xFFFFFFFF: TIMERR_NOERROR. TIMERR_NOCANDO for a null or
// too small record.
MMRESULT timeGetDevCaps(TIMECAPS* ptc, UINT cbtc);

// The timer's resolution is fixed, so both only answer TIMERR_NOERROR.
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);

// A new periodic timer calling lpTimeProc every uDelay milliseconds; its id
// is the timer object's address. 0 when the timer cannot start, for instance
// for any type but TIME_PERIODIC.
UINT_PTR timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, UINT_PTR dwUser, UINT fuEvent);

// Destroys the timer, waiting for a callback under way: MMSYSERR_NOERROR,
// MMSYSERR_INVALPARAM for 0. Not to be called from the timer's own callback.
MMRESULT timeKillEvent(UINT_PTR uTimerID);

} // namespace tv
