#include "Score/PassMask.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(PassMask, ExpandWidensUnionBitsAndKeepsTheOthers)
{
    struct Case {
        int nMask, nRepeatMask, nCount, nUnionMask, nBits, nExpected;
    };
    const Case cases[] = {
        {0b10, 0b10, 3, 0b10, 2, 0b1110},   // a repeating pass widens to count bits, all set
        {0b110, 0, 3, 0b010, 3, 0b10010},   // not repeating: only its own bit set
        {0b110, 0, 0, 0b010, 3, 0b1010},    // at least two bits
        {0b1011011, 0, 0, 0, 4, 0b1011},    // nothing to widen: the lowest bits stay
        {-1, 0, 0, 0, 0, 0},                // no bits
        {-1, 0, 0, 0, 40, -1},              // at most the mask's bits
        {1, 1, 1000, 1, 1, 0x7FFFFFFF},     // a wild count widens by 31 bits at most
    };
    for (const Case& c : cases) {
        tagPassMask passes;
        passes.mask = c.nMask;
        passes.repeatMask = c.nRepeatMask;
        passes.count = c.nCount;
        passes.Expand(c.nUnionMask, c.nBits);
        EXPECT_EQ(passes.mask, c.nExpected) << c.nMask << " " << c.nUnionMask << " " << c.nBits;
    }
    tagPassMask passes;
    passes.count = 4;
    passes.Expand(1, 1);
    passes.Reset();
    EXPECT_EQ(passes.mask, -1);
    EXPECT_EQ(passes.repeatMask, 0);
    EXPECT_EQ(passes.count, 0);
}

} // namespace
} // namespace tv
