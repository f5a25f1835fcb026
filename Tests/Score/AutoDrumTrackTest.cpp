#include "Score/AutoDrumTrack.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "../IO/ZuzTestBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace tv {
namespace {

using Range = std::tuple<std::string, int, int>;

constexpr int END = DRUM_RANGE_TO_END;

std::vector<Range> RangesOf(const CAutoDrumTrack& track)
{
    std::vector<Range> ranges;
    for (int i = 0; i < track.GetCount(); ++i) {
        const CDrumData& entry = track.GetEntry(i);
        ranges.emplace_back(entry.GetName().GetString(), entry.GetFirstMeasure(), entry.GetLastMeasure());
    }
    return ranges;
}

TEST(AutoDrumTrack, NewTrackHasNoEntriesAndClearLeavesSilence)
{
    CAutoDrumTrack track;
    EXPECT_EQ(track.GetCount(), 0);
    CZuzWriter writer("");
    ASSERT_TRUE(track.WriteToZuz(writer));
    EXPECT_EQ(writer.GetPosition(), 2);
    track.Clear();
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, END}}));
}

TEST(AutoDrumTrack, PlacingPatterns)
{
    CAutoDrumTrack track;
    track.AddPattern("Swing", 4);
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 3}, {"Swing", 4, END}}));

    // A silent entry ends the pattern before it.
    track.AddPattern("", 10);
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 3}, {"Swing", 4, 9}, {"", 10, END}}));

    // A pattern placed inside another runs up to the next entry's start.
    track.AddPattern("Intro #1", 6);
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 3}, {"Swing", 4, 5}, {"Intro #1", 6, END}}));

    // An equal neighbour right after merges into one entry.
    track.AddPattern("Swing", 6);
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 3}, {"Swing", 4, END}}));
    track.AddPattern("Swing", 0);
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"Swing", 0, END}}));
}

TEST(AutoDrumTrack, FillGapsAddsSilence)
{
    CAutoDrumTrack track;
    CDrumData entry;
    entry.SetName("A");
    entry.SetFirstMeasure(2);
    entry.SetLastMeasure(3);
    track.Append(entry);
    entry.SetName("B");
    entry.SetFirstMeasure(6);
    entry.SetLastMeasure(8);
    track.Append(entry);
    EXPECT_TRUE(track.FillGaps());
    EXPECT_EQ(RangesOf(track),
              (std::vector<Range>{{"", 0, 1}, {"A", 2, 3}, {"", 4, 5}, {"B", 6, 8}, {"", 9, END}}));
    EXPECT_FALSE(track.FillGaps());
}

TEST(AutoDrumTrack, ZuzWritesOnlyNamedEntries)
{
    CAutoDrumTrack track;
    track.AddPattern("Swing", 4);
    track.AddPattern("", 10);
    track.AddPattern("Walzin'", 20);
    CZuzWriter writer("");
    ASSERT_TRUE(track.WriteToZuz(writer));
    const BYTE* pBytes = writer.GetBuffer();
    EXPECT_EQ(pBytes[0] * 256 + pBytes[1], 2);
    EXPECT_EQ(pBytes[5], 4);
    EXPECT_EQ(pBytes[9], 9);
    EXPECT_EQ(pBytes[10], 3);

    CAutoDrumTrack read;
    auto pReader = ReaderOverPrefix(writer, ZUZ_CURRENT_VERSION);
    ASSERT_TRUE(read.ReadFromZuz(*pReader));
    EXPECT_EQ(pReader->GetRemaining(), 0);
    EXPECT_EQ(RangesOf(read), RangesOf(track));
    EXPECT_EQ(RangesOf(read), (std::vector<Range>{{"", 0, 3}, {"Swing", 4, 9}, {"", 10, 19}, {"Walzin'", 20, END}}));
}

TEST(AutoDrumTrack, ZuzReadEndsThePreviousEntryAtEachStart)
{
    // Every entry stored to the end: each one read ends the one before it,
    // and equal neighbours merge.
    const auto pReader = CZuzBytes()
                             .Word(4)
                             .Long(5)
                             .Long(END)
                             .Utf8String("A")
                             .Long(12)
                             .Long(END)
                             .Utf8String("B")
                             .Long(20)
                             .Long(END)
                             .Utf8String("C")
                             .Long(30)
                             .Long(END)
                             .Utf8String("C")
                             .Reader(ZUZ_CURRENT_VERSION);
    CAutoDrumTrack track;
    ASSERT_TRUE(track.ReadFromZuz(*pReader));
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 4}, {"A", 5, 11}, {"B", 12, 19}, {"C", 20, END}}));
}

TEST(AutoDrumTrack, ZuzBefore296HoldsOneName)
{
    CAutoDrumTrack track;
    ASSERT_TRUE(track.ReadFromZuz(*CZuzBytes().OldString("Swing").Reader(295)));
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 0}, {"Swing", 1, END}}));

    ASSERT_TRUE(track.ReadFromZuz(*CZuzBytes().OldString("").Reader(295)));
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, END}}));

    // From 296 on the same bytes are a count.
    const auto pReader = CZuzBytes().Word(0).Reader(296);
    ASSERT_TRUE(track.ReadFromZuz(*pReader));
    EXPECT_EQ(pReader->GetRemaining(), 0);
}

TEST(AutoDrumTrack, TruncatedZuzIsRejected)
{
    CAutoDrumTrack source;
    source.AddPattern("Swing", 4);
    source.AddPattern("Ballad", 9);
    CZuzWriter writer("");
    ASSERT_TRUE(source.WriteToZuz(writer));
    for (int nLength : {0, 1, 2, 10, writer.GetPosition() - 1}) {
        SCOPED_TRACE(nLength);
        CAutoDrumTrack track;
        track.AddPattern("Kept", 0);
        auto pReader = ReaderOverPrefix(writer, ZUZ_CURRENT_VERSION, nLength);
        EXPECT_FALSE(track.ReadFromZuz(*pReader));
        EXPECT_TRUE(pReader->IsExhausted());
        EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"Kept", 0, END}}));
    }
    CAutoDrumTrack track;
    EXPECT_FALSE(track.ReadFromZuz(*CZuzBytes().Word(10).Reader(295 + 1, 2)));
    EXPECT_FALSE(track.ReadFromZuz(*CZuzBytes().Word(3).Reader(295)));
}

TEST(AutoDrumTrack, DamagedRangesSettle)
{
    // A negative first measure cannot take part in the order of ranges.
    const auto pReader =
        CZuzBytes().Word(2).Long(-5).Long(-1).Utf8String("A").Long(3).Long(END).Utf8String("B").Reader(586);
    CAutoDrumTrack track;
    ASSERT_TRUE(track.ReadFromZuz(*pReader));
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 2}, {"B", 3, END}}));
}

} // namespace
} // namespace tv
