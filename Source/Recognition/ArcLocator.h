#pragma once
// The arcs, endings and tuplets of a page. So far the empty member of the
// location-manager set: nothing to empty or to hand over.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CLocMgrSet;
class CTabFretReader;
struct TRecogPageInfo;
struct TStaffTable;
class CPageScoreBuilder;
class CRunLengthImage;

class CArcLocator {
public:
    CArcLocator(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}
    void Reset() {}
    void Transfer(CPageScoreBuilder*, int, CLocMgrSet*) {}

    // The tuplet pass over the page in place.
    void FindTuplets(TRecogPageInfo*, TStaffTable&, BYTE* const*) {}
    // The kind of the first valid tuplet whose number box covers more than
    // nPerMille of the rectangle; -1 for none.
    int FindValidTupletAt(const CRect&, int) const { return -1; }
    // Drops the first valid tuplet of kind 2 whose number box covers more
    // than nPerMille of the rectangle.
    void DropKind2TupletAt(const CRect&, int) {}
    // Drops every tuplet whose number lies in a tablature chord.
    void DropTupletsInTablatureChords(const CTabFretReader&) {}

private:
    [[maybe_unused]] CRunLengthImage* m_pRunImage;
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
