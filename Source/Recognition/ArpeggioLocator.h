#pragma once
// The arpeggio lines of a page. So far the empty member of the location-
// manager set: nothing to empty or to hand over.

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;

class CArpeggioLocator {
public:
    explicit CArpeggioLocator(CLocMgrSet* pSet) : m_pSet(pSet) {}
    void Reset() {}
    void Transfer(CPageScoreBuilder*, int) {}

private:
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
