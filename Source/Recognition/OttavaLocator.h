#pragma once
// The ottava lines of a page. So far the member of the location-manager
// set that keeps the page's ottava boxes and answers whether a rectangle
// lies on one; finding them and handing them over come with their pass.

#include "Mac/MacMFC/Rect.h"

#include <vector>

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CProgressInterface;
struct TStaffTable;
class CRunLengthImage;

// One ottava found: the rectangles of its figure's parts, its box, its
// staff (-1 discarded) and its hook (+1 down, -1 up, 0 undecided).
struct TOttava {
    std::vector<CRect> parts;
    CRect rect;
    int staff = -1;
    int direction = 0;
};

class COttavaLocator {
public:
    COttavaLocator(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}
    void Reset() { m_ottavas.clear(); }
    void Transfer(CPageScoreBuilder*, int) {}
    // The ottava lines of the page's staves, a cancel checked after each.
    void Run(TStaffTable&, CProgressInterface*) {}
    // Whether some ottava's box and the rectangle share a positive area.
    bool IsInOttava(const CRect& rect) const;

    // The ottavas found on the page.
    std::vector<TOttava> m_ottavas;

private:
    [[maybe_unused]] CRunLengthImage* m_pRunImage;
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
