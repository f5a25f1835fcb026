#pragma once
// The barlines of a page: the candidates that the staff-level passes left
// in the barline tables (linked: counted in overlaps, never emitted) and
// the barlines that barline linking decided on. Besides them, the strokes
// that looked like stems but carried no heads, which may be parts of
// barlines through whole systems: Sort gathers them by x into long
// barlines and keeps one barline for each system that a long barline
// crosses from its first staff to its last.

#include "Recognition/LocMgr.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tv {

class CLocMgrBarline : public CLocMgr {
public:
    struct TBarlineData : TLocMgrData {
        uint8_t m_bLinked = 0;
    };

    // Strokes lined up in one column; after Sort, one barline through a
    // system, a single box from its first staff's top line to its last
    // staff's bottom line.
    struct TLongBarline {
        static constexpr int MAX_BOXES = 100;

        // Appends the box and grows the bounds over it; false, nothing
        // changed, when the barline holds MAX_BOXES already.
        bool Take(const TBox& box);
        // Whether the box's columns, widened by 2 on both sides, meet the
        // bounds' columns.
        bool TakesByX(const TBox& box) const;
        // The middle column of the bounds.
        int CentreX() const { return bounds.x + (bounds.width - 1) / 2; }

        std::array<TBox, MAX_BOXES> boxes{};
        int count = 0;
        int value = 1;   // the barline kind
        int staff = 0;   // the lowest staff index among its strokes' staves
        TBox bounds{};   // the union of its boxes
    };

    using CLocMgr::CLocMgr;

    // Inserts the entry in the order of the managers' sort: staff index
    // ascending, then left edge descending; before the entries of the same
    // staff and left edge.
    void AddSorted(int nStaff, const CRect& rect, bool bLinked, int nValue);
    // The entries, the candidate strokes and the long barlines.
    void RemoveAll() override;
    // Entry i as a barline entry; an index outside throws CLocExc_BadNum.
    TBarlineData& GetBarlineAt(int i) const;
    // Gathers the candidates into long barlines, then replaces them by the
    // system barlines they give, by first staff ascending. Candidates on no
    // staff only join a long barline that strokes on staves started. The
    // systems come from the owner's builder; without one there are none.
    // Strokes of a system that reach more than a line spacing beyond its
    // outer lines make no barline there.
    void Sort() override;
    // The first long barline whose bounds meet a box goes, for each box;
    // the boxes' right and bottom edges count as inside.
    void RemoveAtBoxes(const std::vector<CRect>& boxes);
    // A barline the linking decided on (its left edge the x from the
    // staff's left edge) becomes the barline chunk there, of its kind: it
    // cuts the line into measure columns. Linked candidates emit nothing.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;
    // The entries, then each system barline in its system's first staff.
    // A system barline where the line has a barline already leaves that
    // one's kind as the linking found it.
    void Transfer(CPageScoreBuilder* pBuilder, int nCursor) override;
    // Over the entries and every box of every long barline.
    int MaxOverlap(const TBox& box) const override;
    void PaintRects(CPageEraser& eraser) const override;

    // Strokes that may be parts of barlines through whole systems: stems
    // that found no heads and met no head or accidental.
    std::vector<TBox> m_candidates;
    // The long barlines; after Sort, the system barlines.
    std::vector<TLongBarline> m_longBarlines;

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TBarlineData>(); }

private:
    // The first long barline that takes the box by x; null when none does.
    TLongBarline* FindLongBarlineByX(const TBox& box);
    // One record for each system of the builder that the long barline
    // crosses on every staff.
    void AddSystemBarlines(const TLongBarline& barline, CPageScoreBuilder& builder,
                           std::vector<TLongBarline>& systemBarlines) const;
    // Whether a box of the long barline that meets rows top .. bottom (the
    // system's outer lines, a line spacing further out) reaches beyond
    // them: a stroke up to a beam or a flag outside the system is a stem.
    static bool ReachesOutOfSystem(const TLongBarline& barline, int top, int bottom);
    // Whether the long barline crosses staff m at column x: its boxes
    // cover the lines' span but for a stretch at one end that a black
    // column beside x closes.
    bool CrossesStaff(const TLongBarline& barline, int m, int x) const;
};

} // namespace tv
