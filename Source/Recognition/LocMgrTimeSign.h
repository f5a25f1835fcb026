#pragma once
// The time signatures of a page, each the union of the readings of the
// staves it stands on.

#include "Recognition/LocMgr.h"

#include <cstdint>
#include <vector>

namespace tv {

struct TTimeSignPart {
    CRect m_rc;
    uint8_t m_bFromNets = 0;   // 1 from the net-based search, 0 staff-wise
};

// m_staff is the first reading's staff; m_value is not used.
struct TTimeSignData : CLocMgr::TLocMgrData {
    int m_numerator = 0;     // 0 for a symbol
    int m_denominator = 0;   // for a symbol 4 common time, 2 cut time
    std::vector<TTimeSignPart> m_parts;
};

class CLocMgrTimeSign : public CLocMgr {
public:
    using CLocMgr::CLocMgr;

    // The time-signature pass (LocMgrTimeSignPass.cpp).
    void LocateTimeSignatures();
    void RemoveStemsUnderTimeSignatures();

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TTimeSignData>(); }
};

} // namespace tv
