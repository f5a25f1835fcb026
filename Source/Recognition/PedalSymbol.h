#pragma once
// The pedal-down and pedal-up marks of a page. So far plain managers: the
// recognisers come with the pedal marks' pass.

#include "Recognition/LocMgr.h"

namespace tv {

class CPedalPed : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

class CPedalStar : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

} // namespace tv
