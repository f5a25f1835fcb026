#pragma once
// The median of each step over a benchmark's runs, for benchmarks that time
// several steps per run and report one row of them. On a shared machine the
// other processes lengthen some runs a lot; the median is the run in the
// middle, which neither the slowest nor a lucky fastest run moves.

#include <algorithm>
#include <utility>
#include <vector>

namespace tv::bench {

inline double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const size_t nMiddle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(nMiddle), values.end());
    const double dUpper = values[nMiddle];
    if (values.size() % 2 != 0)
        return dUpper;
    const double dLower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(nMiddle));
    return (dLower + dUpper) / 2;
}

// The values of each field of Row over the runs; WriteTo sets each field
// that has values to their median.
template <class Row>
class CRunMedians {
public:
    void Add(double Row::*pField, double dValue)
    {
        const auto it = std::find_if(m_steps.begin(), m_steps.end(),
                                     [pField](const auto& step) { return step.first == pField; });
        if (it != m_steps.end())
            it->second.push_back(dValue);
        else
            m_steps.push_back({pField, {dValue}});
    }

    void WriteTo(Row& row) const
    {
        for (const auto& [pField, values] : m_steps)
            row.*pField = MedianOf(values);
    }

private:
    std::vector<std::pair<double Row::*, std::vector<double>>> m_steps;
};

} // namespace tv::bench
