#pragma once
// The arpeggio lines of a page: the pieces of wavy vertical line that the
// symbol routing finds, joined where they continue each other, with the
// staves each touches; at the transfer each is attached to the chord right
// of it on every staff it spans.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/ShortRect.h"

#include <cstdint>
#include <vector>

namespace tv {

class CArpeggioChunk;
class CLocMgrSet;
class CPageScoreBuilder;

constexpr int ARPEGGIO_MAX = 100;

class TArpeggioLocator {
public:
    explicit TArpeggioLocator(CLocMgrSet* pSet);

    // No entries.
    void Clear();
    // Joins the piece to the entry it continues upward or downward, or
    // makes it a new entry; 1 when taken, 0 when 100 entries are held.
    int AddPiece(const CRect& box, int nStaff);
    // The first and last staff of entry i: staff g, widened to the staff
    // above (below) when the entry reaches past that staff's nearest line.
    void AssignStaves(int nStaff, int i);
    // Each entry to the first chord right of it on each staff it spans,
    // the part on the lower staff linked to the upper one; 1 after the last
    // line, 0 for a page without lines or a cursor that cannot move.
    int Transfer(CPageScoreBuilder* pBuilder, int nCursor);

    int GetCount() const { return m_count; }
    double GetTolerance() const { return m_tolerance; }
    CRect GetBox(int i) const;
    int GetFirstStaff(int i) const { return m_firstStaff[i]; }
    int GetLastStaff(int i) const { return m_lastStaff[i]; }
    // The boxes of the arpeggio lines found.
    std::vector<CRect> GetBoxes() const;

private:
    int m_count = 0;
    // A running mean of twice the pieces' widths.
    double m_tolerance = 0.0;
    TShortRect m_boxes[ARPEGGIO_MAX] = {};
    uint8_t m_taken[ARPEGGIO_MAX] = {};
    CArpeggioChunk* m_chunks[ARPEGGIO_MAX] = {};
    int16_t m_firstStaff[ARPEGGIO_MAX] = {};
    int16_t m_lastStaff[ARPEGGIO_MAX] = {};
    CLocMgrSet* m_pSet;
};

} // namespace tv
