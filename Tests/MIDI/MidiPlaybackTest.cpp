/*
 * Checks that the playback object is one shared instance, returned by both getters and by the
 * engine's window accessor, and that it answers 1 to four messages passed straight to it.
 */
#include "MIDI/MidiPlayback.h"

#include <gtest/gtest.h>

namespace tv::midi_test {

namespace {

TEST(MidiPlaybackTest, ThePlaybackObjectIsTheEnginesPlaybackWindow)
{
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    EXPECT_EQ(CMidiPlayback::GetInstance(), &playback);
    EXPECT_EQ(&CMidiPlayback::EnsureInstance(), &playback);
    EXPECT_EQ(GetPlaybackWindow(), &playback);
    EXPECT_EQ(playback.OnPeriodMsg(0, 480), 1);
    EXPECT_EQ(playback.OnTakenEventMsg(480, 0), 1);
    EXPECT_EQ(playback.OnBufferEmptyMsg(0, 0), 1);
    EXPECT_EQ(playback.OnInputEventMsg(0, 0), 1);
}

} // namespace

} // namespace tv::midi_test
