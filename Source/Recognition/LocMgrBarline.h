#pragma once
// The barlines of a page: the candidates that the staff-level passes left
// in the barline tables (linked: counted in overlaps, never emitted) and
// the barlines that barline linking decided on. Besides them, the strokes
// that looked like stems but carried no heads, which may be parts of
// barlines through whole systems. Every entry's rectangle is in page
// pixels.

#include "Recognition/LocMgr.h"

#include <cstdint>
#include <vector>

namespace tv {

class CLocMgrBarline : public CLocMgr {
public:
    struct TBarlineData : TLocMgrData {
        uint8_t m_bLinked = 0;
    };

    using CLocMgr::CLocMgr;

    // Inserts the entry in the order of the managers' sort: staff index
    // ascending, then left edge descending; before the entries of the same
    // staff and left edge.
    void AddSorted(int nStaff, const CRect& rect, bool bLinked, int nValue);
    // The entries, then the candidate strokes.
    void RemoveAll() override;
    // Entry i as a barline entry; an index outside throws CLocExc_BadNum.
    TBarlineData& GetBarlineAt(int i) const;
    // The barlines at the boxes (arpeggio lines) go; so far none.
    void RemoveAtBoxes(const std::vector<CRect>&) {}
    // A barline the linking decided on becomes the barline chunk at its
    // left edge, of its kind: it cuts the line into measure columns.
    // Linked candidates emit nothing.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;

    // Strokes that may be parts of barlines through whole systems: stems
    // that found no heads and met no head or accidental.
    std::vector<TBox> m_candidates;

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TBarlineData>(); }
};

} // namespace tv
