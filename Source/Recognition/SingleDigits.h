#pragma once
// The small digits 1 to 5 of a page, for fingerings and tuplet numbers. So
// far the empty member of the location-manager set.

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;

class CSingleDigits {
public:
    explicit CSingleDigits(CLocMgrSet* pSet) : m_pSet(pSet) {}
    void Reset() {}

private:
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
