#pragma once
// One tie, slur or hairpin found on a page, in page pixels: its box, staff
// and kind, the two strokes of a wedge, the two ends and the span of an
// arc. The arcs locator fills and keeps these records; the page score
// builder reads an arc's ends, bounds, span and curve direction.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CLocMgrSet;
class CRunLengthImage;

class CArcheInfo : public CObject {
public:
    CArcheInfo(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}

    CRunLengthImage* m_pRunImage;
    RECT m_bounds{};
    int m_nStaff = 0;   // page staff index
    int m_nKind = 0;    // the palette tool of the symbol
    POINT m_upperLine[2]{};
    POINT m_lowerLine[2]{};
    int m_nEmitted = 0;
    POINT m_first{};    // the left end
    POINT m_second{};
    RECT m_span{};
    // Non-zero when the arc bows downward, its ends at the span's top.
    int m_nCurveDown = 0;
    CLocMgrSet* m_pSet;
    int m_nKept = 0;
};

} // namespace tv
