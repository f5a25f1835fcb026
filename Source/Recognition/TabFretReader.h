#pragma once
// The fret numbers of the tablature staves of a page. So far the empty member
// of the location-manager set: nothing to empty or to hand over.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CLocMgrSet;
class CProgressInterface;
struct TRecogPageInfo;
struct TStaffTable;
class CPageScoreBuilder;
class CRunLengthImage;

class CTabFretReader {
public:
    CTabFretReader(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}
    void Reset() {}
    void Transfer(CPageScoreBuilder*, int) {}
    // The fret numbers of the tablature staves, a cancel checked after each.
    void Read(TRecogPageInfo*, TStaffTable&, BYTE*, CProgressInterface*) {}
    // Whether the rectangle lies on a fret number read.
    bool OverlapsNumber(const CRect&) const { return false; }

private:
    [[maybe_unused]] CRunLengthImage* m_pRunImage;
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
