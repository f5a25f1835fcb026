#pragma once
// Bounded polling for tests that wait on another thread.

#include <chrono>
#include <functional>
#include <thread>

namespace tv {

// Polls the condition until it holds (true) or the limit is up (false).
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(3))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace tv
