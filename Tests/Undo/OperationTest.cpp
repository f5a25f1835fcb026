/*
 * Exercises CMultiOperation, the list of atoms behind one undo step, without a manager or history.
 * Append either stores an atom or folds it into an earlier one, Apply runs the atoms in order and
 * takes back the ones done if one fails, and CreateInverseStep builds the step that undoes it. As
 * no manager binds the atoms here, each must be given its root score before it is applied.
 */
#include "Undo/Operation.h"

#include "UndoTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using undotest::ChunkPath;
using undotest::COpTestValue;
using undotest::TestScore;

struct ValueAtom {
    int nChunk;
    int nMergeKey;
    int nSelector;
    int nOld;
    int nNew;
};

// Append does not apply the atom, so the old and new values may be chosen freely and need not
// match the score.
std::unique_ptr<COpTestValue> MakeAtom(TestScore& score, const ValueAtom& a)
{
    auto pAtom = std::make_unique<COpTestValue>(ChunkPath(a.nChunk), 1, a.nOld, a.nNew, a.nMergeKey, a.nSelector);
    pAtom->SetRoot(&score);
    return pAtom;
}

// A count of 1 means the second atom was folded into the first, whose new value then becomes the
// second's; with a count of 2 the first keeps its own.
struct MergeCase {
    const char* pszName;
    ValueAtom first;
    ValueAtom second;
    UINT nExpectedCount;
    int nExpectedFirstNew;
};

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, AppendFoldsOnlyAChainOfTheSameTarget)
{
    const MergeCase& c = GetParam();
    TestScore score;
    CMultiOperation step(44090);
    step.Append(MakeAtom(score, c.first));
    step.Append(MakeAtom(score, c.second));
    EXPECT_EQ(step.GetCount(), c.nExpectedCount);
    // The cast holds because only COpTestValue atoms were appended.
    const auto& pFirst = static_cast<const COpTestValue&>(*step.GetAtoms().front());
    EXPECT_EQ(pFirst.GetOld(), c.first.nOld);
    EXPECT_EQ(pFirst.GetNew(), c.nExpectedFirstNew);
}

// Folding needs the same path, the same selector, the same key other than 0, and a second old
// value equal to the first new one. Chain joins 100 to 200 and 200 to 300 into 100 to 300; Gap
// stays at two atoms because 250 does not follow 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    testing::Values(MergeCase{"Chain", {10, 1, 0, 100, 200}, {10, 1, 0, 200, 300}, 1, 300},
                    MergeCase{"EveryKeyInUse", {10, 8, 0, 1, 2}, {10, 8, 0, 2, 3}, 1, 3},
                    MergeCase{"Gap", {10, 1, 0, 100, 200}, {10, 1, 0, 250, 300}, 2, 200},
                    MergeCase{"KeyZero", {10, 0, 0, 100, 200}, {10, 0, 0, 200, 300}, 2, 200},
                    MergeCase{"DifferentKeys", {10, 5, 0, 100, 200}, {10, 6, 0, 200, 300}, 2, 200},
                    MergeCase{"DifferentPath", {10, 1, 0, 100, 200}, {20, 1, 0, 200, 300}, 2, 200},
                    MergeCase{"DifferentSelector", {10, 7, 1, 100, 200}, {10, 7, 2, 200, 300}, 2, 200},
                    MergeCase{"SameSelector", {10, 7, 2, 100, 200}, {10, 7, 2, 200, 300}, 1, 300}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.pszName; });

TEST(MultiOperationTest, MergedDragKeepsItsPlaceBeforeAnUnrelatedAtomAndUndoesInOneAtom)
{
    TestScore score;
    CMultiOperation step(44090);
    step.Append(MakeAtom(score, {10, 1, 0, 100, 200}));
    step.Append(MakeAtom(score, {20, 0, 0, 5, 6}));
    // Folds into the first atom although the one for chunk 20 lies between them, giving 100 to 300
    // in first place.
    step.Append(MakeAtom(score, {10, 1, 0, 200, 300}));
    ASSERT_EQ(step.GetCount(), 2u);
    const auto& first = static_cast<const COpTestValue&>(*step.GetAtoms().front());
    EXPECT_EQ(first.GetNew(), 300);

    std::unique_ptr<CMultiOperation> pInverse = step.CreateInverseStep();
    ASSERT_EQ(pInverse->GetCount(), 2u);
    // The inverse reverses the order, so the merged atom comes last, with its values swapped.
    const auto& last = static_cast<const COpTestValue&>(*pInverse->GetAtoms().back());
    EXPECT_EQ(last.GetOld(), 300);
    EXPECT_EQ(last.GetNew(), 100);
}

TEST(MultiOperationTest, InverseAppliesTheInversesNewestFirstAndKeepsTheStepOrder)
{
    TestScore score;
    std::vector<std::string> log;
    CMultiOperation step(44009);
    for (int nChunk : {10, 20}) {
        // Built directly rather than with MakeAtom, which passes no log. Each apply logs the
        // target's id and the value written.
        auto pAtom = std::make_unique<COpTestValue>(ChunkPath(nChunk), 1, 0, nChunk + 1, 0, 0, &log);
        pAtom->SetRoot(&score);
        step.Append(std::move(pAtom));
    }
    auto pNote = std::make_unique<COpTestValue>(ChunkPath(10, 11, 12), 3, 0, 99, 0, 0, &log);
    pNote->SetRoot(&score);
    step.Append(std::move(pNote));

    std::unique_ptr<CMultiOperation> pInverse = step.CreateInverseStep();
    EXPECT_TRUE(pInverse->Apply());
    EXPECT_EQ(log, (std::vector<std::string>{"12=0", "20=0", "10=0"}));

    log.clear();
    EXPECT_TRUE(step.Apply());
    EXPECT_EQ(log, (std::vector<std::string>{"10=11", "20=21", "12=99"}));
}

TEST(MultiOperationTest, InverseIsNamedAfterTheStepAndCarriesNoNameId)
{
    CMultiOperation step(44009);
    EXPECT_EQ(std::string(step.GetName().GetString()), "Insert note");
    std::unique_ptr<CMultiOperation> pInverse = step.CreateInverseStep();
    // The inverse carries its name as text, derived from the step's name, and so has no id to look
    // it up by.
    EXPECT_EQ(pInverse->GetNameId(), 0u);
    EXPECT_EQ(std::string(pInverse->GetName().GetString()), "Insert note - inverted");
    EXPECT_EQ(pInverse->GetCount(), 0u);
    // A step without atoms counts as applied.
    EXPECT_TRUE(pInverse->Apply());
}

TEST(MultiOperationTest, AFailingAtomRollsBackTheAtomsAppliedBeforeIt)
{
    TestScore score;
    CMultiOperation step(44090);
    step.Append(MakeAtom(score, {10, 0, 0, 100, 101}));
    step.Append(MakeAtom(score, {20, 0, 0, 5, 6}));
    // The two atoms before it succeed first, so the unchanged snapshot shows that both were taken
    // back.
    step.Append(MakeAtom(score, {30, 0, 0, 0, 1})); // no chunk 30
    const std::string before = score.Snapshot();

    EXPECT_FALSE(step.Apply());
    EXPECT_EQ(score.Snapshot(), before);
}

TEST(MultiOperationTest, StoredAtomsResolveAgainRatherThanUseStalePointers)
{
    TestScore score;
    auto pAtom = MakeAtom(score, {10, 0, 0, 100, 101});
    ASSERT_TRUE(pAtom->Apply());
    EXPECT_TRUE(pAtom->IsCacheValid());
    // Append takes over ownership but the object itself stays, so this pointer remains usable
    // while the step lives.
    COpTestValue* pStored = pAtom.get();
    CMultiOperation step(44090);
    step.Append(std::move(pAtom));
    // Storing an atom drops the chunk pointer it found when applied. Kept, that pointer would
    // dangle once the chunk is removed below.
    EXPECT_FALSE(pStored->IsCacheValid());

    // The chunk is deleted and re-created under the same id: the step finds the new one.
    score.Measure()->Remove(10);
    score.Measure()->Add(10, 0);
    EXPECT_TRUE(step.Apply());
    EXPECT_EQ(score.Measure()->Find(10)->nValue, 101);
}

} // namespace
} // namespace tv
