/*
 * Checks that both functions return the value after the step, below zero too, and that no step is
 * lost when four threads change one LONG at once.
 */
#include "Mac/MacMFC/WinApi/Interlocked.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tv {
namespace {

TEST(Interlocked, ReturnsTheNewValueAndLosesNoStep)
{
    LONG value = 0;
    EXPECT_EQ(InterlockedIncrement(&value), 1);
    EXPECT_EQ(InterlockedDecrement(&value), 0);
    EXPECT_EQ(InterlockedDecrement(&value), -1);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&value] {
            for (int i = 0; i < 50000; ++i) {
                InterlockedIncrement(&value);
                InterlockedIncrement(&value);
                InterlockedDecrement(&value);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Each pass adds 2 and takes 1, so the threads add 200000 to the -1 left above.
    EXPECT_EQ(value, 4 * 50000 - 1);
}

} // namespace
} // namespace tv
