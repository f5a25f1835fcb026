#pragma once
// The passes through its repeats in which a system is played: bit n of the
// mask is pass n. Repeat regions expand the mask before the play order is
// built.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

struct tagPassMask {
    int mask = -1;       // every pass
    int repeatMask = 0;  // passes that repeat
    int count = 0;       // repeats

    void Reset();
    // Rebuilds the lowest nBits bits from the top: a bit of nUnionMask
    // widens to max(count, 2) bits (all set when it repeats), any other bit
    // is kept. No bits: 0.
    void Expand(int nUnionMask, int nBits);
};

} // namespace tv
