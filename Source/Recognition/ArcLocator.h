#pragma once
// The arcs, endings and tuplets of a page. So far the empty member of the
// location-manager set: nothing to empty or to hand over.

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;

class CArcLocator {
public:
    CArcLocator(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}
    void Reset() {}
    void Transfer(CPageScoreBuilder*, int, CLocMgrSet*) {}

private:
    [[maybe_unused]] CRunLengthImage* m_pRunImage;
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
