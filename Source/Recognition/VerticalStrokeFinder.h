#pragma once
// Finds the vertical strokes of a staff. So far the empty member of the
// location-manager set, emptied with the page.

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;

class CVerticalStrokeFinder {
public:
    CVerticalStrokeFinder(CLocMgrSet* pSet, CRunLengthImage* pRunImage) : m_pSet(pSet), m_pRunImage(pRunImage) {}
    void Reset() {}

private:
    [[maybe_unused]] CLocMgrSet* m_pSet;
    [[maybe_unused]] CRunLengthImage* m_pRunImage;
};

} // namespace tv
