#include "Score/PassMask.h"

#include <algorithm>
#include <cstdint>

namespace tv {

namespace {

constexpr int MASK_BITS = 32;

BOOL HasBit(int nMask, int n)
{
    return ((static_cast<uint32_t>(nMask) >> n) & 1u) != 0;
}

} // namespace

void tagPassMask::Reset()
{
    *this = tagPassMask();
}

void tagPassMask::Expand(int nUnionMask, int nBits)
{
    // A repeat count read from a file may be anything: a shift of 32 bits
    // or more is undefined.
    const int nWidth = std::clamp(count, 2, MASK_BITS - 1);
    uint32_t nNew = 0;
    for (int n = std::min(nBits, MASK_BITS) - 1; n >= 0; --n) {
        if (HasBit(nUnionMask, n)) {
            nNew = (nNew << nWidth) | (HasBit(mask, n) ? 1u : 0u);
            if (HasBit(repeatMask, n))
                nNew |= ((1u << nWidth) - 1u) & ~1u;
        } else {
            nNew = (nNew << 1) | (HasBit(mask, n) ? 1u : 0u);
        }
    }
    mask = static_cast<int>(nNew);
}

} // namespace tv
