#pragma once
// Base of the emulated timers: window timers and multimedia timers.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

// Each kind starts with arguments of its own; stopping and firing are common.
class CMacTimer {
public:
    virtual ~CMacTimer();
    virtual BOOL Stop() = 0;
    // One tick: delivers the timer's event.
    virtual void Fire() = 0;
};

} // namespace tv
