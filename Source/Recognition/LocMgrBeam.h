#pragma once
// The beams of a page. So far a manager that emits nothing by itself: the
// beam records come with the beam manager's pass.

#include "Recognition/LocMgr.h"

namespace tv {

class CLocMgrBeam : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Emit(int, CPageScoreBuilder*, int) override {}
};

} // namespace tv
