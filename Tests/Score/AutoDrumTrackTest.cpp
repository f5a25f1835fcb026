/*
 * A drum track is a list of measure ranges, each naming a pattern, where an empty name stands for
 * silence. Most tests build a track, change it once and compare the whole list of name, first and
 * last measure, so a wrong neighbour shows as well as a wrong entry. After an edit or a read of
 * stored entries the ranges are expected in order, without gaps, from measure 0 to the open end,
 * with equal touching neighbours merged. Selection and cursor are separate states of the track:
 * deleting, swapping and the bounds use the first, iteration the second.
 */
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

// The last measure of an entry with an open end. In a settled track the final entry carries it.
constexpr int END = DRUM_RANGE_TO_END;

// Reads by index and not through NextEntry, so a comparison does not depend on where the cursor
// stands.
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
    // With no entries, the two bytes of the count are all that is written.
    EXPECT_EQ(writer.GetPosition(), 2);
    track.Clear();
    // A cleared track is not the same as a new one: it holds one silent entry over the whole
    // range, where a new one holds none.
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, END}}));
}

TEST(AutoDrumTrack, PlacingPatterns)
{
    CAutoDrumTrack track;
    // The track was empty, so measures 0 to 3 in front of the pattern are filled with silence.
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
    // Placed at 0, the pattern replaces the leading silence of 0..3 and touches the Swing at 4, so
    // one entry remains.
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
    // Append takes a copy, so the same object can be filled again for the second entry. It adds no
    // silence by itself, which leaves the gaps for FillGaps.
    track.Append(entry);
    entry.SetName("B");
    entry.SetFirstMeasure(6);
    entry.SetLastMeasure(8);
    track.Append(entry);
    // The result tells whether something was added. Here three gaps are filled: 0..1 at the start,
    // 4..5 between the two and 9 to the open end. The second call finds none.
    EXPECT_TRUE(track.FillGaps());
    EXPECT_EQ(RangesOf(track),
              (std::vector<Range>{{"", 0, 1}, {"A", 2, 3}, {"", 4, 5}, {"B", 6, 8}, {"", 9, END}}));
    EXPECT_FALSE(track.FillGaps());
}

TEST(AutoDrumTrack, ZuzWritesOnlyNamedEntries)
{
    CAutoDrumTrack track;
    track.AddPattern("Swing", 4);
    // The silence at 10 is in the track but not in the stored bytes. It survives because Swing is
    // stored with its last measure, 9, and the reader fills 10..19 again.
    track.AddPattern("", 10);
    track.AddPattern("Walzin'", 20);
    CZuzWriter writer("");
    ASSERT_TRUE(track.WriteToZuz(writer));
    const BYTE* pBytes = writer.GetBuffer();
    // Numbers are stored high byte first: a count of two bytes, then first and last measure in
    // four bytes each. Bytes 5 and 9 are thus the low bytes of 4 and 9, and the count is 2,
    // although the track holds four entries.
    EXPECT_EQ(pBytes[0] * 256 + pBytes[1], 2);
    EXPECT_EQ(pBytes[5], 4);
    EXPECT_EQ(pBytes[9], 9);
    EXPECT_EQ(pBytes[10], 3);

    CAutoDrumTrack read;
    auto pReader = ReaderOverPrefix(writer, ZUZ_CURRENT_VERSION);
    ASSERT_TRUE(read.ReadFromZuz(*pReader));
    // No byte may be left over, or whatever follows the track in a file would be read from the
    // wrong place.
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
    // A, stored as 5 to the end, is cut to 11 by B's start at 12, and B to 19 by C's start at 20.
    // The second C would cut the first to 29, and being equal and touching they become one entry.
    ASSERT_TRUE(track.ReadFromZuz(*pReader));
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 4}, {"A", 5, 11}, {"B", 12, 19}, {"C", 20, END}}));
}

TEST(AutoDrumTrack, ZuzBefore296HoldsOneName)
{
    CAutoDrumTrack track;
    // The old form has a name and no measures: the pattern starts at measure 1 and leaves measure
    // 0 silent.
    ASSERT_TRUE(track.ReadFromZuz(*CZuzBytes().OldString("Swing").Reader(295)));
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 0}, {"Swing", 1, END}}));

    // The same track is read into again, so this also shows that a read replaces the former
    // entries.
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
    // The cuts fall before and inside the count, right behind it, behind the first entry's two
    // measure numbers, and one byte before the end.
    for (int nLength : {0, 1, 2, 10, writer.GetPosition() - 1}) {
        SCOPED_TRACE(nLength);
        CAutoDrumTrack track;
        track.AddPattern("Kept", 0);
        auto pReader = ReaderOverPrefix(writer, ZUZ_CURRENT_VERSION, nLength);
        EXPECT_FALSE(track.ReadFromZuz(*pReader));
        EXPECT_TRUE(pReader->IsExhausted());
        // A failed read must leave the earlier contents as they were, so the entries cannot go
        // straight into the track while reading.
        EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"Kept", 0, END}}));
    }
    CAutoDrumTrack track;
    // The count promises ten entries and none follows.
    EXPECT_FALSE(track.ReadFromZuz(*CZuzBytes().Word(10).Reader(295 + 1, 2)));
    EXPECT_FALSE(track.ReadFromZuz(*CZuzBytes().Word(3).Reader(295)));
}

TEST(AutoDrumTrack, DamagedRangesSettle)
{
    // A negative first measure cannot take part in the order of ranges.
    const auto pReader =
        CZuzBytes().Word(2).Long(-5).Long(-1).Utf8String("A").Long(3).Long(END).Utf8String("B").Reader(586);
    CAutoDrumTrack track;
    // The read still succeeds: A is dropped, and measures 0 to 2 before B become silence.
    ASSERT_TRUE(track.ReadFromZuz(*pReader));
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 2}, {"B", 3, END}}));
}

// Entries placed as given, then normalised.
CAutoDrumTrack TrackOfRanges(const std::vector<Range>& ranges, bool bDropSilent = false)
{
    CAutoDrumTrack track;
    for (const auto& [strName, nFirst, nLast] : ranges) {
        CDrumData entry;
        entry.SetName(strName.c_str());
        entry.SetFirstMeasure(nFirst);
        entry.SetLastMeasure(nLast);
        track.Append(entry);
    }
    // Normalize compares neighbours, so the entries must already stand in the order of their first
    // measures.
    track.SortByFirstMeasure();
    track.Normalize(bDropSilent);
    return track;
}

TEST(AutoDrumTrack, NormalizeTrimsTheEarlierEntryAndMergesEqualNeighbours)
{
    struct Case {
        const char* pszWhat;
        std::vector<Range> in;
        bool bDropSilent;
        std::vector<Range> out;
    };
    // An entry inside another cuts the outer one for good: with B at 3..4, A ends at 2 and does
    // not resume at 5, where silence begins. Dropping silence removes the silent entries first and
    // then fills the gaps again, so the ranges come out alike. Two A entries at 0..3 and 7 to the
    // end do not merge then, because they do not touch.
    const Case cases[] = {
        {"overlap: the earlier ends before the later", {{"A", 0, 10}, {"B", 5, END}}, false, {{"A", 0, 4}, {"B", 5, END}}},
        {"an entry inside another", {{"A", 0, END}, {"B", 3, 4}}, false, {{"A", 0, 2}, {"B", 3, 4}, {"", 5, END}}},
        {"equal neighbours merge", {{"A", 0, 3}, {"A", 4, 9}, {"B", 10, END}}, false, {{"A", 0, 9}, {"B", 10, END}}},
        {"silent kept", {{"A", 0, 3}, {"", 4, 6}, {"A", 7, END}}, false, {{"A", 0, 3}, {"", 4, 6}, {"A", 7, END}}},
        {"silent dropped, the gap filled", {{"A", 0, 3}, {"", 4, 6}, {"B", 7, END}}, true, {{"A", 0, 3}, {"", 4, 6}, {"B", 7, END}}},
        {"silent dropped, equal names apart stay apart", {{"A", 0, 3}, {"", 4, 6}, {"A", 7, END}}, true, {{"A", 0, 3}, {"", 4, 6}, {"A", 7, END}}},
        // Unsigned comparison: an end stored as -1 lies past every start.
        {"a last measure of -1 counts as the largest", {{"A", 0, -1}, {"B", 6, END}}, false, {{"A", 0, 5}, {"B", 6, END}}},
        {"empty track", {}, false, {{"", 0, END}}},
        {"a gap at the start", {{"A", 2, END}}, false, {{"", 0, 1}, {"A", 2, END}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(RangesOf(TrackOfRanges(c.in, c.bDropSilent)), c.out);
    }
    // Touching equal ranges become one.
    CAutoDrumTrack track = TrackOfRanges({{"A", 0, 3}, {"A", 4, END}});
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"A", 0, END}}));
}

TEST(AutoDrumTrack, DeleteSelectedSilencesTheRange)
{
    // A pattern inside: its range becomes silence.
    CAutoDrumTrack track = TrackOfRanges({{"A", 0, 3}, {"B", 4, 9}, {"C", 10, END}});
    // The neighbours keep their ranges, so deleting a pattern does not shift what plays in other
    // measures.
    track.SelectIndex(1);
    track.DeleteSelected();
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"A", 0, 3}, {"", 4, 9}, {"C", 10, END}}));

    // The silent tail after a pattern: the pattern runs to the end.
    track = TrackOfRanges({{"Swing", 0, 9}, {"", 10, END}});
    // Deleting silence works the other way from deleting a pattern: its range goes to the entry
    // before it.
    track.SelectIndex(1);
    track.DeleteSelected();
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"Swing", 0, END}}));

    // The last pattern: silence to the end.
    track = TrackOfRanges({{"A", 0, 3}, {"B", 4, END}});
    track.SelectIndex(1);
    track.DeleteSelected();
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"A", 0, 3}, {"", 4, END}}));

    // Nothing selected: nothing happens; a silent first entry stays.
    track = TrackOfRanges({{"", 0, 3}, {"B", 4, END}});
    // Both calls are checked by one comparison, as neither may change the list. The first entry
    // has no entry before it that could take over its range.
    track.SelectIndex(-1);
    track.DeleteSelected();
    track.SelectIndex(0);
    track.DeleteSelected();
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"", 0, 3}, {"B", 4, END}}));
}

TEST(AutoDrumTrack, SwappingTradesRanges)
{
    CAutoDrumTrack track = TrackOfRanges({{"A", 0, 3}, {"B", 4, 9}, {"C", 10, END}});
    track.SelectIndex(0);
    EXPECT_TRUE(track.IsFirstSelected());
    EXPECT_FALSE(track.SwapWithPrevious());
    // The two ranges, 0..3 and 4..9, stay where they are and the names change places.
    ASSERT_TRUE(track.SwapWithNext());
    // A takes B's six measures, B A's four; they keep their own starts.
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"B", 0, 3}, {"A", 4, 9}, {"C", 10, END}}));

    track.SelectIndex(2);
    EXPECT_TRUE(track.IsLastOrNoneSelected());
    EXPECT_FALSE(track.SwapWithNext());
    // C moves into 4..9 and A becomes the open entry from 10, so the open end stays with the last
    // place and does not travel with C.
    ASSERT_TRUE(track.SwapWithPrevious());
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"B", 0, 3}, {"C", 4, 9}, {"A", 10, END}}));

    // Equal neighbours that result merge.
    track = TrackOfRanges({{"A", 0, 3}, {"B", 4, 5}, {"A", 6, 7}, {"C", 8, END}});
    track.SelectIndex(1);
    // B and the second A trade 4..5 and 6..7. That A then touches the first one at 0..3, and the
    // two become 0..5.
    ASSERT_TRUE(track.SwapWithNext());
    EXPECT_EQ(RangesOf(track), (std::vector<Range>{{"A", 0, 5}, {"B", 6, 7}, {"C", 8, END}}));

    track.SelectIndex(-1);
    // No selection counts as last but not as first. SwapWithPrevious therefore has to refuse -1 by
    // itself, since IsFirstSelected does not cover it.
    EXPECT_TRUE(track.IsLastOrNoneSelected());
    EXPECT_FALSE(track.IsFirstSelected());
    EXPECT_FALSE(track.SwapWithNext());
    EXPECT_FALSE(track.SwapWithPrevious());
    EXPECT_EQ(track.GetEntryAfterSelected(), nullptr);
    // The merge above left A, B and C, so B follows index 0.
    track.SelectIndex(0);
    ASSERT_NE(track.GetEntryAfterSelected(), nullptr);
    EXPECT_STREQ(track.GetEntryAfterSelected()->GetName().GetString(), "B");
}

TEST(AutoDrumTrack, BeginBounds)
{
    struct Case {
        const char* pszWhat;
        std::vector<Range> ranges;
        int nSelected;
        int nMin, nMax;
    };
    // The upper bound is one less than the last measure of the next pattern, with silence skipped:
    // C at 10..14 gives 13, and C at 13..20 behind silence gives 19. Up to an open end it is 998.
    // The lower bound is one more than the start of the nearest pattern before, past silence: B at
    // 4 gives 5. Where that search would reach the first entry, it is 0.
    const Case cases[] = {
        {"the last entry", {{"A", 0, 3}, {"B", 4, END}}, 1, 0, 998},
        {"the first entry", {{"A", 0, 3}, {"B", 4, END}}, 0, 0, 998},
        {"before a pattern of fixed length", {{"A", 0, 3}, {"B", 4, 9}, {"C", 10, 14}, {"D", 15, END}}, 1, 0, 13},
        {"past silence to a pattern", {{"A", 0, 3}, {"B", 4, 9}, {"", 10, 12}, {"C", 13, 20}, {"", 21, END}}, 1, 0, 19},
        {"silence up to the open end", {{"A", 0, 3}, {"B", 4, 9}, {"", 10, END}}, 1, 0, 998},
        // The first entry is never looked at; the next pattern back is.
        {"after the first two", {{"A", 0, 3}, {"B", 4, 9}, {"", 10, 12}, {"C", 13, END}}, 3, 5, 998},
        {"only silence between", {{"A", 0, 3}, {"", 4, 9}, {"C", 10, END}}, 2, 0, 998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CAutoDrumTrack track = TrackOfRanges(c.ranges);
        // The ranges must come through normalising unchanged, or nSelected would point at a
        // different entry than the row means.
        ASSERT_EQ(RangesOf(track), c.ranges);
        track.SelectIndex(c.nSelected);
        EXPECT_EQ(track.GetMinBegin(), c.nMin);
        EXPECT_EQ(track.GetMaxBegin(), c.nMax);
    }
    // The end of the list gives the selected entry's own last measure.
    CAutoDrumTrack track;
    CDrumData entry;
    entry.SetName("A");
    entry.SetLastMeasure(6);
    // The entry is appended without normalising, so it keeps 6 as its last measure and no silence
    // follows. The bound is then 6 itself and not one less.
    track.Append(entry);
    track.SelectIndex(0);
    EXPECT_EQ(track.GetMaxBegin(), 6);
}

TEST(AutoDrumTrack, IterationFindsTheEntryOfAMeasure)
{
    CAutoDrumTrack track = TrackOfRanges({{"A", 0, 3}, {"B", 4, 9}, {"C", 10, END}});
    CDrumData* pEntry = nullptr;
    // The cursor is part of the track, so a loop has to reset it before it starts.
    track.ResetCursor();
    std::vector<std::string> names;
    while (track.NextEntry(pEntry))
        names.emplace_back(pEntry->GetName().GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    // The call that ends the loop also sets the pointer to null.
    EXPECT_EQ(pEntry, nullptr);

    // FindEntry moves the cursor too: the next NextEntry gives the found entry, B, once more, and
    // the one after it gives C.
    ASSERT_NE(track.FindEntry(7), nullptr);
    EXPECT_STREQ(track.FindEntry(7)->GetName().GetString(), "B");
    ASSERT_TRUE(track.NextEntry(pEntry));
    EXPECT_STREQ(pEntry->GetName().GetString(), "B");
    ASSERT_TRUE(track.NextEntry(pEntry));
    EXPECT_STREQ(pEntry->GetName().GetString(), "C");
    // The open end covers the largest positive measure as well.
    EXPECT_STREQ(track.FindEntry(0x7FFFFFFF)->GetName().GetString(), "C");
    // One measure further no entry matches. The failed search leaves the cursor at the end, so
    // NextEntry has nothing to give.
    EXPECT_EQ(track.FindEntry(0x80000000u), nullptr);
    EXPECT_FALSE(track.NextEntry(pEntry));
}

TEST(AutoDrumTrack, PlacedPatternsCarryTheirHits)
{
    CAutoDrumTrack track;
    EXPECT_FALSE(track.HasAnyHits());
    // An unknown name is accepted and kept, and its entry has no hits.
    track.AddPattern("No Such Pattern", 0);
    EXPECT_FALSE(track.HasAnyHits());
    track.AddPattern("Swing", 4);
    ASSERT_EQ(track.GetCount(), 2);
    // Entry 0 is the unknown pattern, cut to 0..3, so the hits found in the track come from entry
    // 1.
    EXPECT_TRUE(track.GetEntry(1).HasHits());
    EXPECT_TRUE(track.HasAnyHits());

    // Read back from ZUZ, the patterns are loaded again by name.
    CZuzWriter writer("");
    ASSERT_TRUE(track.WriteToZuz(writer));
    CAutoDrumTrack read;
    ASSERT_TRUE(read.ReadFromZuz(*ReaderOverPrefix(writer, ZUZ_CURRENT_VERSION)));
    EXPECT_EQ(RangesOf(read), (std::vector<Range>{{"No Such Pattern", 0, 3}, {"Swing", 4, END}}));
    EXPECT_FALSE(read.GetEntry(0).HasHits());
    // Equal numbers of hits and measures show that the pattern was loaded for the read track as it
    // was when placed.
    EXPECT_EQ(read.GetEntry(1).GetHits().size(), track.GetEntry(1).GetHits().size());
    EXPECT_EQ(read.GetEntry(1).GetMeasures(), track.GetEntry(1).GetMeasures());

    // A name that is no file name stays unloaded and silent.
    CAutoDrumTrack named;
    // The name holds a path that leads to a real pattern name. It must not load that pattern, yet
    // it is stored unchanged.
    named.AddPattern("../Style/Swing", 0);
    EXPECT_FALSE(named.HasAnyHits());
    EXPECT_STREQ(named.GetEntry(0).GetName().GetString(), "../Style/Swing");
}

} // namespace
} // namespace tv
