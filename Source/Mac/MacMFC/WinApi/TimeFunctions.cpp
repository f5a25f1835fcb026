/*
 * Builds the Win32 timing calls on the steady clock, so changes to the system time do not disturb
 * them. Timers are CMultimediaTimer objects whose ownership passes to the caller as a numeric id,
 * from timeSetEvent until timeKillEvent.
 */
#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace tv {

namespace {

using Clock = std::chrono::steady_clock;

DWORD ToMilliseconds(Clock::duration duration)
{
    // Drops fractions of a millisecond and keeps the low 32 bits, so the count restarts at 0 after
    // 4294967296 ms, about 49.7 days.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

} // namespace

void Sleep(DWORD dwMilliseconds)
{
    constexpr Clock::duration kSlice = std::chrono::hours(24 * 10);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    // The clock is read again after each slice of at most ten days, so an early wake-up just
    // sleeps on. With 0 the loop body does not run.
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now())
        std::this_thread::sleep_for(std::min(deadline - now, kSlice));
}

DWORD GetTickCount()
{
    return ToMilliseconds(Clock::now().time_since_epoch());
}

DWORD timeGetTime()
{
    // Set once, by the first call, which therefore returns about 0.
    static const Clock::time_point origin = Clock::now();
    return ToMilliseconds(Clock::now() - origin);
}

MMRESULT timeGetDevCaps(TIMECAPS* ptc, UINT cbtc)
{
    TV_NOT_IMPLEMENTED_WARN("Audio Time");
    if (!ptc || cbtc < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    ptc->wPeriodMin = 10;
    ptc->wPeriodMax = 0xFFFFFFFF;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT)
{
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT)
{
    return TIMERR_NOERROR;
}

UINT_PTR timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, UINT_PTR dwUser, UINT fuEvent)
{
    auto pTimer = std::make_unique<CMultimediaTimer>();
    if (!pTimer->Start(uDelay, uResolution, lpTimeProc, dwUser, fuEvent))
        return 0;
    // Until release the unique_ptr frees a timer that failed to start; from here on only
    // timeKillEvent does.
    return pTimer.release()->GetTimerId();
}

MMRESULT timeKillEvent(UINT_PTR uTimerID)
{
    if (uTimerID == 0)
        return MMSYSERR_INVALPARAM;
    // The id is turned back into the object's address, so it must come from timeSetEvent and be
    // killed only once.
    delete reinterpret_cast<CMultimediaTimer*>(uTimerID);
    return MMSYSERR_NOERROR;
}

} // namespace tv
