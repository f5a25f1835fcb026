#pragma once
// The median of a list of measurements.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tv {

// The upper median of values (reordered in place); 0 for none.
inline int MedianOf(std::vector<int>& values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace tv
