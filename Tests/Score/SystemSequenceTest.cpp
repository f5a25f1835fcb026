/*
 * Checks how a play order of systems is mapped to ticks and back. Entries are appended in playing
 * order, which may repeat systems or run against their order in the score, and the lengths come
 * from the MIDI bars linked to the systems. Lookups by system may fall back to neighbours in the
 * score.
 */
#include "GridTestSupport.h"
#include "ScoreTestModel.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "Score/SystemSequence.h"

#include <gtest/gtest.h>

#include <utility>

namespace tv {
namespace {

// Four systems whose MIDI bars are 480 ticks each, and a system of another
// part that has no MIDI bar.
class SystemSequenceTest : public testing::Test {
protected:
    // The MIDI part is synced while the grid is still empty, and the systems built afterwards get
    // their bars through that link. The unlinked grid's part is never synced.
    SystemSequenceTest()
    {
        midi.AddPart(0)->SyncWith(&grid.part);
        scoretest::BuildGrid(grid.manager, 1, 4);
        for (int k = 0; k < 4; ++k)
            grid.System(k)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
        scoretest::BuildGrid(unlinked.manager, 1, 1);
    }

    tagSystemPlayEntry Entry(int k) const { return {k, grid.System(k), 0}; }

    // Declared before the grids and so destroyed after them, as the grid's systems refer to its
    // bars.
    CMidi midi;
    scoretest::TestGrid grid{0, 0};
    scoretest::TestGrid unlinked{0, 0};
};

TEST_F(SystemSequenceTest, TicksMapToEntriesAlongThePlayOrder)
{
    CSystemSequence sequence;
    EXPECT_EQ(sequence.IndexAtTick(0), -1);
    EXPECT_EQ(sequence.TotalTicks(), 0);
    EXPECT_EQ(sequence.MidiBarAt(0), nullptr);

    sequence.Append(Entry(2));
    sequence.Append(Entry(1));
    ASSERT_EQ(grid.System(2)->GetMidiSystem()->GetLength(), 480);
    // A bar holds ticks 0 to 479, so 480 already belongs to the next entry. Ticks before the start
    // or past the end are clamped to the first or last entry.
    const std::pair<int, int> ticks[] = {{-5, 0}, {0, 0}, {479, 0}, {480, 1}, {959, 1}, {5000, 1}};
    for (auto [nTick, nIndex] : ticks)
        EXPECT_EQ(sequence.IndexAtTick(nTick), nIndex) << nTick;
    EXPECT_EQ(sequence.MidiBarAt(0), grid.System(2)->GetMidiSystem());
    EXPECT_EQ(sequence.MidiBarAt(1), grid.System(1)->GetMidiSystem());
    EXPECT_EQ(sequence.MidiBarAt(-1), nullptr);
    EXPECT_EQ(sequence.MidiBarAt(2), nullptr);

    // A system without MIDI bar lasts no time and is never the one playing.
    sequence.Append({0, unlinked.System(0), 0});
    sequence.Append(Entry(2));
    EXPECT_EQ(sequence.MidiBarAt(2), nullptr);
    EXPECT_EQ(sequence.IndexAtTick(960), 3);
    // The argument is a number of entries, not an index: 3 gives 480 + 480 + 0 = 960. Values
    // outside 0 to 4 are clamped.
    const std::pair<int, int> sums[] = {{-1, 0}, {0, 0}, {1, 480}, {2, 960}, {3, 960}, {4, 1440}, {99, 1440}};
    for (auto [n, nSum] : sums)
        EXPECT_EQ(sequence.SumSystemTicks(n), nSum) << n;
    EXPECT_EQ(sequence.TotalTicks(), 1440);

    sequence.Reset(5);
    EXPECT_TRUE(sequence.IsEmpty());
}

TEST_F(SystemSequenceTest, ASystemWithoutEntryFindsItsNearestNeighbour)
{
    // Systems 1 and 3 are played, 1 twice.
    CSystemSequence sequence;
    sequence.Append(Entry(3));
    sequence.Append(Entry(1));
    sequence.Append(Entry(1));
    struct Case {
        int nSystem;
        BOOL bForward, bBackward;
        int nExpected;
    };
    // Index 0 is system 3; indices 1 and 2 are system 1. System 0 has nothing behind it, so a
    // search backwards alone gives -1.
    const Case cases[] = {
        {1, FALSE, FALSE, 1}, // its own first entry
        {2, TRUE, FALSE, 0},  {2, FALSE, TRUE, 1}, {2, TRUE, TRUE, 0}, // forward first
        {2, FALSE, FALSE, -1}, {0, FALSE, TRUE, -1}, {0, TRUE, TRUE, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sequence.IndexOfSystem(grid.System(c.nSystem), c.bForward, c.bBackward), c.nExpected)
            << c.nSystem << " " << c.bForward << c.bBackward;
    EXPECT_EQ(sequence.IndexOfSystem(unlinked.System(0), TRUE, TRUE), -1);
    EXPECT_EQ(sequence.IndexOfSystem(nullptr, TRUE, TRUE), -1);

    // Past a run of systems without entries, on whichever side is nearer.
    CSystemSequence last;
    last.Append(Entry(0));
    last.Append(Entry(3));
    // System 0 is one step away and system 3 two, so the backward side wins here.
    EXPECT_EQ(last.IndexOfSystem(grid.System(1), TRUE, TRUE), 0);
    EXPECT_EQ(last.IndexOfSystem(grid.System(2), TRUE, TRUE), 1);
}

} // namespace
} // namespace tv
