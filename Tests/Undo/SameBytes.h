#pragma once
// Two saves compared byte for byte; a failure tells where they first differ.

#include <gtest/gtest.h>

#include <algorithm>

namespace tv {

template <class Bytes>
testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual)
{
    if (expected == actual)
        return testing::AssertionSuccess();
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return testing::AssertionFailure() << "first difference at byte " << (mismatch.first - expected.begin()) << " of "
                                       << expected.size() << " expected, " << actual.size() << " found";
}

} // namespace tv
