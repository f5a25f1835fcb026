#include "Mac/MacMFC/Array.h"

namespace tv {

// Picks the slot count for a growing array's next buffer.
int AfxArrayGrowAllocSize(int nSize, int nMaxSize, int nNewSize, int nGrowBy)
{
    if (nGrowBy == 0)
        nGrowBy = std::clamp(nSize / 8, 4, 1024);
    // 100 elements in 100 slots grow by 12 to 112.
    const long long nGrown = static_cast<long long>(nMaxSize) + nGrowBy;
    return nGrown > nNewSize ? static_cast<int>(std::min<long long>(nGrown, INT_MAX)) : nNewSize;
}

} // namespace tv
