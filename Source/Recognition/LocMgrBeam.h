#pragma once
// The beams of a page. So far a manager that emits nothing by itself: the
// beam records come with the beam manager's pass.

#include "Recognition/LocMgr.h"

namespace tv {

class CLocMgrBeam : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Emit(int, CPageScoreBuilder*, int) override {}
    // The beams drop note group i of the staff (LocMgrBeam.cpp).
    void ForgetStem(int nStaff, int i);
    // The beams' note-group indices of the staff after i move up by one
    // (bUp) or down.
    void ShiftStems(int nStaff, int i, bool bUp);
};

} // namespace tv
