#pragma once
// The key signatures of a page, each with its sharps or flats and the
// naturals that cancel the previous key.

#include "Recognition/LocMgr.h"

namespace tv {

constexpr int KEY_SIGN_MAX_SIGNS = 8;

// m_value: 1 for flats (also for naturals only), 0 for sharps.
struct TKeySignData : CLocMgr::TLocMgrData {
    int m_nAccidentals = 0;
    CRect m_rcAccidentals[KEY_SIGN_MAX_SIGNS];   // left to right
    // 1 for a record of the page-wide recognition, 0 for the staff-start scan.
    int m_bFromPageScan = 0;
    CRect m_rcNaturals[KEY_SIGN_MAX_SIGNS];
    int m_nNaturals = 0;
};

class CLocMgrKeySign : public CLocMgr {
public:
    using CLocMgr::CLocMgr;

    // The key-signature pass (LocMgrKeySignPass.cpp).
    void RecognizeKeySignatures();
    void RemoveStemsUnderKeySignatures();
    void DropKeysOnStems();

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TKeySignData>(); }
};

} // namespace tv
