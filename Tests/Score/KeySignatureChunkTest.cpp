/*
 * Checks key signatures, first as single objects and then inside a grid of measures. The early
 * tests cover what a key derives from its count, its kind and the key before it: naturals, width,
 * altered degrees and tool id. Next come the record bytes and the input the reader refuses. The
 * grid tests insert and delete keys, which must keep each key's run of measures and the
 * previous/next chain in step, and then look at collecting, copy marks and selection.
 */
#include "Score/KeySignatureChunk.h"

#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::ReadBack;
using scoretest::ReadRecord;
using scoretest::RecordBody;
using scoretest::TestGrid;

constexpr int SHARPS = CKeySignatureChunk::KIND_SHARPS;
constexpr int FLATS = CKeySignatureChunk::KIND_FLATS;

TEST(KeySignatureChunkTest, CancellingNaturalsAndWidthsAfterThePreviousKey)
{
    struct Case {
        int nPreviousKind;
        int nPreviousCount;
        int nKind;
        int nCount;
        int nCancel;
        int nWidthAfter; // spacing 10
    };
    // With the same kind, only the surplus of the old key is cancelled: 3 flats to 2 leaves 1. A
    // change of kind cancels all of the old key. The width is 10 * (count + naturals) + 5, so 2
    // flats to 3 sharps gives 10 * 5 + 5 = 55. An unchanged key takes no room at all, not even the
    // 5.
    const Case cases[] = {
        {FLATS, 3, FLATS, 2, 1, 35},   // one natural for the third flat
        {FLATS, 2, SHARPS, 3, 2, 55},  // both flats cancelled
        {SHARPS, 3, 0, 0, 3, 35},      // C major after three sharps
        {SHARPS, 3, SHARPS, 0, 3, 35}, // C major stored as no sharps
        {SHARPS, 2, SHARPS, 4, 0, 45}, // more of the same: nothing to cancel
        {FLATS, 4, FLATS, 4, 0, 0},    // the same key shows nothing
    };
    for (const Case& c : cases) {
        CKeySignatureChunk previous(1);
        previous.Set(c.nPreviousCount, c.nPreviousKind, FALSE);
        CKeySignatureChunk key(2);
        key.Set(c.nCount, c.nKind, FALSE);
        // Without a previous key there is nothing to cancel.
        EXPECT_EQ(key.GetCancelCount(), 0);
        key.SetPrevious(&previous);
        EXPECT_EQ(key.GetCancelCount(), c.nCancel) << c.nPreviousCount << " -> " << c.nCount;
        EXPECT_EQ(key.GetWidth(10, TRUE), c.nWidthAfter) << c.nPreviousCount << " -> " << c.nCount;
        // At a row start no naturals are counted.
        EXPECT_EQ(key.GetWidth(10, FALSE), 10 * c.nCount + 5);
        // Drops the link before both objects go out of scope.
        key.SetPrevious(nullptr);
    }
}

TEST(KeySignatureChunkTest, AccidentalStateAndTools)
{
    CKeySignatureChunk key(1);
    CAccidentalState state{};
    key.Set(2, SHARPS, FALSE);
    // Each octave holds seven degrees from C to B, and the key alters all octaves alike.
    key.FillAccidentalState(state);
    for (const auto& octave : state)
        EXPECT_EQ(octave, (CAccidentalState::value_type{1, 0, 0, 1, 0, 0, 0})); // F# and C#
    EXPECT_EQ(key.GetToolId(), 16484);

    // Cleared so that the sharps filled in above cannot mix with the flats.
    state = {};
    key.Set(3, FLATS, FALSE);
    key.FillAccidentalState(state);
    EXPECT_EQ(state[0], (CAccidentalState::value_type{0, 0, -1, 0, 0, -1, -1})); // Bb Eb Ab
    EXPECT_EQ(key.GetToolId(), 16492);

    struct ToolCase {
        int nKind;
        int nCount;
        int nToolId;
    };
    // Sharps map to 16482 + count and flats to 16489 + count. Kind 0 with a count is treated as
    // sharps, so 3 gives 16485. Nine flats have no tool of their own and answer 16482, the id of
    // the empty key.
    for (const ToolCase& c : {ToolCase{0, 0, 16482}, ToolCase{SHARPS, 1, 16483}, ToolCase{SHARPS, 7, 16489},
                              ToolCase{0, 3, 16485}, ToolCase{FLATS, 1, 16490}, ToolCase{FLATS, 7, 16496},
                              ToolCase{FLATS, 9, 16482}}) {
        key.Set(c.nCount, c.nKind, FALSE);
        EXPECT_EQ(key.GetToolId(), c.nToolId) << c.nKind << "/" << c.nCount;
    }
    // A count beyond the orders, set in code, alters each degree once.
    state = {};
    // The key still holds nine flats from the last case. With only seven degrees to alter, each
    // must stop at -1.
    key.FillAccidentalState(state);
    EXPECT_EQ(state[10], (CAccidentalState::value_type{-1, -1, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(key.AcceptsTool(nullptr, 0x10, 16490, 0));
    // 16481 is one below the lowest key signature id.
    EXPECT_FALSE(key.AcceptsTool(nullptr, 0x10, 16481, 0));
    EXPECT_TRUE(key.AcceptsTool(nullptr, 0x100000, 0, 0));
}

TEST(KeySignatureChunkTest, RecordsRoundTripAndCountsAboveSevenAreRejected)
{
    CKeySignatureChunk key(4);
    EXPECT_EQ(RecordBody(key), (std::vector<BYTE>{0, 0, 0, 0}));
    key.Set(5, FLATS, TRUE);
    key.SetHidden(nullptr, TRUE);
    // The second byte is the count. Courtesy and hidden are both set here, so the last two bytes
    // are 1.
    EXPECT_EQ(RecordBody(key), (std::vector<BYTE>{0x20, 5, 1, 1}));
    std::unique_ptr<CKeySignatureChunk> pRead = ReadBack(key);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetCount(), 5);
    EXPECT_EQ(pRead->GetKind(), FLATS);
    EXPECT_TRUE(pRead->IsCourtesy());
    EXPECT_TRUE(pRead->IsHidden());

    EXPECT_NE(ReadRecord(MakeTag("kysg"), 5, {0x80, 7, 0, 0}), nullptr);
    // Seven is the highest count the reader takes; eight yields no object.
    EXPECT_EQ(ReadRecord(MakeTag("kysg"), 5, {0x80, 8, 0, 0}), nullptr);
    // The count of 2 is fine here, but the body is one byte short of four.
    EXPECT_EQ(ReadRecord(MakeTag("kysg"), 5, {0x80, 2, 0}), nullptr);
}

TEST(KeySignatureChunkTest, KeysGovernTheirRunOfMeasuresAndChainInOrder)
{
    TestGrid grid{1, 4};
    CMeasure* m[4] = {grid.Measure(0, 0), grid.Measure(0, 1), grid.Measure(0, 2), grid.Measure(0, 3)};
    // The later key goes in first, so run and chain must follow the measures' order, not the order
    // of insertion.
    CKeySignatureChunk* pSecond = InsertKeySignatureDirectly(m[2], 2);
    CKeySignatureChunk* pFirst = InsertKeySignatureDirectly(m[0], 1);
    // The first key's run ends just before the measure where the next key stands.
    EXPECT_EQ(pFirst->GetMeasures(), (std::vector<CMeasure*>{m[0], m[1]}));
    EXPECT_EQ(pSecond->GetMeasures(), (std::vector<CMeasure*>{m[2], m[3]}));
    EXPECT_EQ(m[1]->GetKeySignature(), pFirst);
    EXPECT_EQ(pFirst->GetNext(), pSecond);
    EXPECT_EQ(pSecond->GetPrevious(), pFirst);
    EXPECT_EQ(pSecond->GetNext(), nullptr);

    // The second one gone, its measures go back to the first.
    DeleteKeySignatureDirectly(pSecond);
    EXPECT_EQ(pFirst->GetMeasures(), (std::vector<CMeasure*>{m[0], m[1], m[2], m[3]}));
    EXPECT_EQ(pFirst->GetNext(), nullptr);

    // A key inserted where one stands takes its place; the old one goes.
    CKeySignatureChunk* pReplacement = InsertKeySignatureDirectly(m[0], 3);
    // The replacement takes over the whole run of four measures, so pFirst must not be used from
    // here on.
    EXPECT_EQ(pReplacement->GetMeasures().size(), 4u);
    EXPECT_EQ(m[3]->GetKeySignature(), pReplacement);
}

TEST(KeySignatureChunkTest, TheMeasureWhereAKeyStandsCopiesAndCollectsIt)
{
    TestGrid grid{1, 2};
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(grid.Measure(0, 0), 5);
    CScoreObjectList objects;
    // The key governs this measure too but stands in the one before, so only that one collects it.
    grid.Measure(0, 1)->CollectInto(objects);
    EXPECT_TRUE(objects.empty());
    grid.Measure(0, 0)->CollectInto(objects);
    EXPECT_EQ(objects, (CScoreObjectList{pKey}));

    // Copy marking does reach the key from a measure it merely governs.
    grid.Measure(0, 1)->SetCopyMark(TRUE);
    EXPECT_TRUE(pKey->IsCopyMarked());
    grid.Measure(0, 1)->SetCopyMark(FALSE);
    pKey->Select();
    // A selected key is enough to mark the measure it stands in, and the return value reports
    // that.
    EXPECT_TRUE(grid.Measure(0, 0)->MarkFromSelection());
    EXPECT_TRUE(grid.Measure(0, 0)->IsCopyMarked());
}

} // namespace
} // namespace tv
