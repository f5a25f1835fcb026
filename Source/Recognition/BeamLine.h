#pragma once
// The beam fitted at one end of a stem: a line from the left end to the
// right end with its thickness, stacked beam count and slope. So far the
// record, its clearing and its copy, which the per-staff store needs.

namespace tv {

class CLocMgrSet;

struct TBeamLine {
    int valid = 0;   // 1 when the line holds a beam
    int x1 = 0, y1 = 0;
    int x2 = 0, y2 = 0;
    // Negative while the traced edge is the band's lower edge.
    int thickness = 0;
    int count = 0;   // beams stacked in the band
    double slope = 0.0;
    double intercept = 0.0;
    CLocMgrSet* pLocSet = nullptr;   // not owned

    // Not valid, every value 0, owned by the set.
    void Init(CLocMgrSet* pSet)
    {
        Clear();
        pLocSet = pSet;
    }
    // Not valid and every value 0; the owner stays.
    void Clear()
    {
        CLocMgrSet* pSet = pLocSet;
        *this = TBeamLine{};
        pLocSet = pSet;
    }
};

} // namespace tv
