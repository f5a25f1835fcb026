#pragma once
// The small digits 1 to 5 of a page, for fingerings and tuplet numbers. So
// far the empty member of the location-manager set.

#include <vector>

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;

// A digit read: its box and value.
struct TSingleDigit {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int value = 0;
};

class CSingleDigits {
public:
    explicit CSingleDigits(CLocMgrSet* pSet) : m_pSet(pSet) {}
    void Reset() { records.clear(); }

    std::vector<TSingleDigit> records;

private:
    [[maybe_unused]] CLocMgrSet* m_pSet;
};

} // namespace tv
