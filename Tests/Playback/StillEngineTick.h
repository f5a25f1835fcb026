#pragma once
// While it lives, the engine's timer thread runs a tick that does nothing,
// so that a test ticks the engine itself at explicit times.

#include "MIDI/Timer/Timer16State.h"

namespace tv::playback_test {

class StillEngineTick {
public:
    StillEngineTick() { EngineState().clock.lpTickProc = Still; }
    ~StillEngineTick() { EngineState().clock.lpTickProc = Timer16Tick; }
    StillEngineTick(const StillEngineTick&) = delete;
    StillEngineTick& operator=(const StillEngineTick&) = delete;

private:
    static void Still(UINT_PTR, UINT, UINT_PTR, UINT_PTR, UINT_PTR) {}
};

} // namespace tv::playback_test
