#pragma once
// The arpeggio lines of a page. So far the empty member of the location-
// manager set: nothing to empty or to hand over.

#include "Mac/MacMFC/Rect.h"

#include <vector>

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;

class CArpeggioLocator {
public:
    explicit CArpeggioLocator(CLocMgrSet* pSet) : m_pSet(pSet) {}
    void Reset() {}
    void Transfer(CPageScoreBuilder*, int) {}
    // The boxes of the arpeggio lines found.
    std::vector<CRect> GetBoxes() const { return {}; }

private:
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
