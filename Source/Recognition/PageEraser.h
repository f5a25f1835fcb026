#pragma once
// Erases located symbols from the page bitmap. So far the empty member of the
// location-manager set, emptied with the page.

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;

class CPageEraser {
public:
    CPageEraser(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}
    void Reset() {}

private:
    [[maybe_unused]] CRunLengthImage* m_pRunImage;
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
