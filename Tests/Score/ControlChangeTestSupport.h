#pragma once
// What a source of sustain control changes emits, in a form a test compares.

#include "Score/MidiChunk.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv::scoretest {

// Voice * 1000 + value of each change; every change is on controller 64.
inline std::vector<int> SustainEvents(const IControlChange& source)
{
    std::vector<int> events;
    for (int i = 0; i < source.GetEventCount(); ++i) {
        EXPECT_EQ(source.GetEventController(i), 64);
        events.push_back(source.GetEventVoice(i) * 1000 + source.GetEventValue(i));
    }
    return events;
}

} // namespace tv::scoretest
