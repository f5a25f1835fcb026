#pragma once
// What the playback timing benchmarks share: summaries of their samples
// and the engine clock's origin on the steady clock.

#include "MIDI/Timer/Timer16State.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <vector>

namespace tv::timing {

inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

inline double Mean(const std::vector<double>& values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

inline double Max(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The engine time's origin (ms of the wrapping tick count) as ms of the
// steady clock, from which the tick count is taken.
inline int64_t EngineOriginOnSteadyClock(int32_t nOrigin)
{
    const int64_t nNowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    return nNowMs - EngineMsDifference(static_cast<int32_t>(static_cast<uint32_t>(nNowMs)), nOrigin);
}

} // namespace tv::timing
