#pragma once
// The ottava lines of a page. So far the empty member of the location-manager
// set: nothing to empty or to hand over.

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CProgressInterface;
struct TStaffTable;
class CRunLengthImage;

class COttavaLocator {
public:
    COttavaLocator(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}
    void Reset() {}
    void Transfer(CPageScoreBuilder*, int) {}
    // The ottava lines of the page's staves, a cancel checked after each.
    void Run(TStaffTable&, CProgressInterface*) {}

private:
    [[maybe_unused]] CRunLengthImage* m_pRunImage;
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
