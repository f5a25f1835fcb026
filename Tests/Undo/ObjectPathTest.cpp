/*
 * Tests how a path of ids is resolved to objects, from part down to note in a score and from part
 * down to event in MIDI data, and when two undo operations count as having the same target. The
 * resolve tests copy a row of ids into a path, resolve it against a small model and compare the
 * outcome with the row. The target tests change one id at a time, so that each level is shown to
 * matter.
 */
#include "Undo/ObjectPath.h"

#include "UndoTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using undotest::ChunkPath;
using undotest::COpTestValue;
using undotest::Node;
using undotest::TestMidi;
using undotest::TestScore;

// The ids run part, system, staff, measure, chunk, stem, note. Depth counts the levels below the
// measure: 0 stops at the measure, 1 at the chunk, 2 at the stem and 3 at the note.
struct ResolveCase {
    const char* pszName;
    int ids[CScoreObjectPath::levelCount];
    int nDepth;
    bool bResolves;
    int nDeepestLevel; // the level whose object is checked; -1 none
    int nDeepestId;
};

class ScorePathResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ScorePathResolveTest, FollowsTheIdsDownToTheDepth)
{
    const ResolveCase& c = GetParam();
    TestScore score;
    CScoreObjectPath path;
    std::copy(std::begin(c.ids), std::end(c.ids), path.m_nIds);
    // The conversion to bool lets any nonzero result match true.
    EXPECT_EQ(bool(path.Resolve(&score, c.nDepth)), c.bResolves);
    if (c.nDeepestLevel >= 0) {
        ASSERT_NE(path.m_pObjects[c.nDeepestLevel], nullptr);
        EXPECT_EQ(static_cast<Node*>(path.m_pObjects[c.nDeepestLevel])->nId, c.nDeepestId);
    }
    // Nothing below the deepest level is reached.
    if (c.bResolves) {
        // A deepest level of -1 starts this loop at 0, so for part zero all the pointers must be
        // null. A failed resolve makes no promise about them and is not checked.
        for (int nLevel = c.nDeepestLevel + 1; nLevel < CScoreObjectPath::levelCount; ++nLevel)
            EXPECT_EQ(path.m_pObjects[nLevel], nullptr) << "level " << nLevel;
    }
}

// The id 99 names nothing in the model, so a row holding it resolves only if that level is never
// looked up. A zero system is accepted when the path stops at the staff, as in {1, 0, 2, 0}, but
// {1, 0, 2, 4} fails because the measure needs its system.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScorePathResolveTest,
    testing::Values(ResolveCase{"PartZeroTouchesNothing", {0, 99, 99, 99, 99, 99, 99}, 3, true, -1, 0},
                    ResolveCase{"Measure", {1, 3, 2, 4, 0, 0, 0}, 0, true, CScoreObjectPath::levelMeasure, 4},
                    ResolveCase{"DepthZeroIgnoresChunk", {1, 3, 2, 4, 99, 0, 0}, 0, true, CScoreObjectPath::levelMeasure, 4},
                    ResolveCase{"Chunk", {1, 3, 2, 4, 10, 0, 0}, 1, true, CScoreObjectPath::levelChunk, 10},
                    ResolveCase{"DepthOneIgnoresStemAndNote", {1, 3, 2, 4, 10, 99, 99}, 1, true, CScoreObjectPath::levelChunk, 10},
                    ResolveCase{"Stem", {1, 3, 2, 4, 10, 11, 99}, 2, true, CScoreObjectPath::levelStem, 11},
                    ResolveCase{"Note", {1, 3, 2, 4, 10, 11, 12}, 3, true, CScoreObjectPath::levelNote, 12},
                    ResolveCase{"MissingNote", {1, 3, 2, 4, 10, 11, 13}, 3, false, -1, 0},
                    ResolveCase{"MissingChunk", {1, 3, 2, 4, 30, 0, 0}, 1, false, -1, 0},
                    ResolveCase{"MissingPart", {7, 3, 2, 4, 0, 0, 0}, 0, false, -1, 0},
                    ResolveCase{"MissingSystem", {1, 8, 2, 4, 0, 0, 0}, 0, false, -1, 0},
                    ResolveCase{"MissingStaff", {1, 3, 9, 4, 0, 0, 0}, 0, false, -1, 0},
                    ResolveCase{"MeasureWithoutSystem", {1, 0, 2, 4, 0, 0, 0}, 0, false, -1, 0},
                    ResolveCase{"StaffOnly", {1, 0, 2, 0, 0, 0, 0}, 0, true, CScoreObjectPath::levelStaff, 2}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.pszName; });

TEST(ScorePathTest, NoRootDoesNotResolve)
{
    CScoreObjectPath path = ChunkPath(10);
    EXPECT_FALSE(path.Resolve(nullptr, 1));
}

TEST(ScorePathTest, ADeletedSystemFailsEvenWhenItsMeasureLivesElsewhere)
{
    TestScore score;
    Node* pPart = static_cast<Node*>(score.FindPart(1));
    // Measure id 4 can still be found under system 5, so a search by measure id alone would
    // succeed. The path names system 3, which is removed next, and must fail.
    pPart->Add(5)->Add(4); // another system holding a measure with the same id
    pPart->Remove(3);
    CScoreObjectPath path = ChunkPath(0);
    EXPECT_FALSE(path.Resolve(&score, 0));
}

TEST(ScoreAtomOperationTest, SameTargetNeedsTheSameNonZeroKeyAndAllSevenIds)
{
    const COpTestValue base(ChunkPath(10, 11, 12), 3, 0, 0, 6);
    EXPECT_TRUE(base.IsSameTarget(COpTestValue(ChunkPath(10, 11, 12), 3, 0, 0, 6)));
    EXPECT_FALSE(base.IsSameTarget(COpTestValue(ChunkPath(10, 11, 12), 3, 0, 0, 5)));
    // Key 0 never matches, not even between two operations that are alike in everything else.
    EXPECT_FALSE(COpTestValue(ChunkPath(10), 1, 0, 0, 0).IsSameTarget(COpTestValue(ChunkPath(10), 1, 0, 0, 0)));
    for (int nLevel = 0; nLevel < CScoreObjectPath::levelCount; ++nLevel) {
        CScoreObjectPath other = ChunkPath(10, 11, 12);
        // Each round starts from a fresh copy, so exactly one id differs from the base.
        other.m_nIds[nLevel] += 100;
        EXPECT_FALSE(base.IsSameTarget(COpTestValue(other, 3, 0, 0, 6))) << "level " << nLevel;
    }
}

TEST(MidiAtomOperationTest, SameTargetNeedsAllFiveIds)
{
    const int ids[CMidiObjectPath::levelCount] = {1, 3, 2, 4, 5};
    const undotest::COpTestMidiValue base(ids, 0, 1);
    // The last two arguments differ from the base's 0 and 1, and the target is still the same: the
    // ids alone decide.
    EXPECT_TRUE(base.IsSameTarget(undotest::COpTestMidiValue(ids, 1, 2)));
    // A score operation is never the same target as a MIDI one.
    EXPECT_FALSE(base.IsSameTarget(COpTestValue(ChunkPath(10), 1, 0, 0, 8)));
    for (int nLevel = 0; nLevel < CMidiObjectPath::levelCount; ++nLevel) {
        int other[CMidiObjectPath::levelCount] = {1, 3, 2, 4, 5};
        other[nLevel] += 100;
        EXPECT_FALSE(base.IsSameTarget(undotest::COpTestMidiValue(other, 0, 1))) << "level " << nLevel;
    }
}

// The ids run part, system, track, measure, event, and depth is the index of the last level looked
// up: 4 reaches the event, 3 ignores it and 1 stops at the system.
struct MidiCase {
    const char* pszName;
    int ids[CMidiObjectPath::levelCount];
    int nDepth;
    bool bResolves;
};

class MidiPathResolveTest : public testing::TestWithParam<MidiCase> {};

TEST_P(MidiPathResolveTest, FollowsTheIdsDownToTheDepth)
{
    const MidiCase& c = GetParam();
    TestMidi midi;
    CMidiObjectPath path;
    std::copy(std::begin(c.ids), std::end(c.ids), path.m_nIds);
    EXPECT_EQ(bool(path.Resolve(&midi, c.nDepth)), c.bResolves);
}

// Unlike a score path, a MIDI path may leave out the system: {1, 0, 2, 6, 0} finds measure 6
// through track 2. Once system 3 is named the measure must be in it, so {1, 3, 2, 6, 0} fails.
INSTANTIATE_TEST_SUITE_P(Cases, MidiPathResolveTest,
                         testing::Values(MidiCase{"Event", {1, 3, 2, 4, 5}, 4, true},
                                         MidiCase{"PartZero", {0, 9, 9, 9, 9}, 4, true},
                                         MidiCase{"MissingEvent", {1, 3, 2, 4, 9}, 4, false},
                                         MidiCase{"EventBeyondDepth", {1, 3, 2, 4, 9}, 3, true},
                                         MidiCase{"MeasureThroughTrack", {1, 0, 2, 6, 0}, 4, true},
                                         MidiCase{"MeasureNotInSystem", {1, 3, 2, 6, 0}, 4, false},
                                         MidiCase{"MissingTrack", {1, 3, 9, 4, 5}, 4, false},
                                         MidiCase{"TrackBeyondDepth", {1, 3, 9, 0, 0}, 1, true},
                                         MidiCase{"MissingSystem", {1, 9, 2, 4, 5}, 4, false},
                                         MidiCase{"MissingPart", {9, 3, 2, 4, 5}, 4, false}),
                         [](const testing::TestParamInfo<MidiCase>& info) { return info.param.pszName; });

} // namespace
} // namespace tv
