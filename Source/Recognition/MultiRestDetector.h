#pragma once
// Tells a multi-measure rest (a thick bar with a number above) in a
// measure's staff band. So far it finds none.

#include "Mac/MacMFC/Rect.h"

namespace tv {

class CLocMgrSet;
struct TStaffRecord;

class CMultiRestDetector {
public:
    CMultiRestDetector(CLocMgrSet* pSet, const TStaffRecord* pStaff) : m_pSet(pSet), m_pStaff(pStaff) {}
    // True when a rest was found; bar and number then describe it.
    bool Detect(const CRect&) { return false; }

    CRect bar;
    int number = 0;

private:
    [[maybe_unused]] CLocMgrSet* m_pSet;
    [[maybe_unused]] const TStaffRecord* m_pStaff;
};

} // namespace tv
