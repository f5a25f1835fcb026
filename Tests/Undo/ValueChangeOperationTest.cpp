/*
 * Operations that set a single value, here a measure parameter or a system width, are tested at
 * two levels. The first tests handle bare atoms, which take the old value from the live object
 * when built and are then bound, prepared, applied, inverted or merged by hand. The later ones go
 * through the static Change and ChangeInStep, where the recorder decides what happens. With no
 * recorder, or one without a history, the value is set directly. With a history, Change needs an
 * open step, while ChangeInStep opens one if there is none.
 */
#include "Undo/ValueChangeOperation.h"

#include "GridUndoTest.h"
#include "Undo/MeasureOperations.h"
#include "Undo/SystemOperations.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

// A part of 2 staves and 2 systems.
class ValueChangeOperationTest : public undotest::GridUndoTest {
protected:
    ValueChangeOperationTest() : GridUndoTest(2, 2) {}

    // The inverse, bound and ready to apply.
    std::unique_ptr<CAtomOperation> Inverse(const CAtomOperation& atom)
    {
        std::unique_ptr<CAtomOperation> pInverse = CreateInverseAtom(atom);
        pInverse->Bind(document);
        pInverse->Prepare();
        return pInverse;
    }

    // The measure lies in system 1 and the width tests use system 0, so the two changes concern
    // different systems.
    CMeasure* measure = grid.manager.GetSystem(1)->GetMeasure(0);
    CSystem* system = grid.manager.GetSystem(0);
};

TEST_F(ValueChangeOperationTest, AnInverseOfAnInverseSetsTheNewValueAgainUnderTheSameKey)
{
    // Another parameter of the same measure is remembered, to show that the inverses touch only
    // the one they were made for.
    const int nOtherKind = measure->GetParam(CMeasure::paramLayoutLength0);
    COpMeasureParam change(measure, CMeasure::paramLayoutLength2, 700);
    const int nOld = measure->GetParam(CMeasure::paramLayoutLength2);
    change.Bind(document);
    change.Prepare();
    ASSERT_TRUE(change.Apply());

    std::unique_ptr<CAtomOperation> pUndo = Inverse(change);
    ASSERT_TRUE(pUndo->Apply());
    EXPECT_EQ(measure->GetParam(CMeasure::paramLayoutLength2), nOld);
    std::unique_ptr<CAtomOperation> pRedo = Inverse(*pUndo);
    ASSERT_TRUE(pRedo->Apply());
    EXPECT_EQ(measure->GetParam(CMeasure::paramLayoutLength2), 700);
    EXPECT_EQ(measure->GetParam(CMeasure::paramLayoutLength0), nOtherKind);

    // Inverses name the measure by id alone.
    measure->Delete(nullptr);
    // The id no longer leads to a measure, so Apply has to report failure.
    EXPECT_FALSE(Inverse(*pRedo)->Apply());
}

TEST_F(ValueChangeOperationTest, OnlyAChangeThatStartsWhereTheEarlierEndsMerges)
{
    system->SetWidthRecorded(nullptr, 1000);
    // None of these atoms is applied, so the width is set by hand before each is built to give it
    // its old value. The first goes from 1000 to 1100, fromEnd from 1100 to 1250 and fromStart
    // from 1000 to 1250. Only fromEnd starts at 1100 on the same system.
    auto pFirst = std::make_unique<COpSystemResize>(system, 1100);
    system->SetWidthRecorded(nullptr, 1100);
    const COpSystemResize fromEnd(system, 1250);
    const COpSystemResize otherSystem(grid.manager.GetSystem(1), 1250);
    system->SetWidthRecorded(nullptr, 1000);
    const COpSystemResize fromStart(system, 1250);
    EXPECT_TRUE(pFirst->CanMerge(fromEnd));
    EXPECT_FALSE(pFirst->CanMerge(otherSystem));
    EXPECT_FALSE(pFirst->CanMerge(fromStart));

    // The merged atom goes from the first old value to the last new one.
    ASSERT_TRUE(pFirst->Merge(std::make_unique<COpSystemResize>(fromEnd)));
    EXPECT_EQ(pFirst->GetOldValue(), 1000);
    EXPECT_EQ(pFirst->GetNewValue(), 1250);
    pFirst->Bind(document);
    ASSERT_TRUE(Inverse(*pFirst)->Apply());
    EXPECT_EQ(system->GetWidth(), 1000);
}

TEST_F(ValueChangeOperationTest, ChangeRecordsIntoTheOpenStepOnlyWhenTheRecorderKeepsAHistory)
{
    COperationManager historyless(&document, nullptr, &grid.counter);
    const struct {
        const char* pszRecorder;
        COperationManager* pRecorder;
        UINT nSteps;
    } cases[] = {{"none", nullptr, 0}, {"without a history", &historyless, 0}, {"recording", &recorder, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszRecorder);
        // The round before may have left 1200 and 700, so both values are reset without recording.
        system->SetWidthRecorded(nullptr, 1000);
        measure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, 500);
        // The history lives on through all rounds, so steps are counted relative to this number.
        const UINT nBefore = history.GetUndoCount();
        // Only the recording case opens a step: the direct path needs none.
        if (c.nSteps != 0)
            c.pRecorder->BeginOperation(44100);
        EXPECT_TRUE(COpSystemResize::Change(c.pRecorder, system, 1200));
        EXPECT_TRUE(COpMeasureParam::Change(c.pRecorder, measure, CMeasure::paramLayoutLength2, 700));
        if (c.nSteps != 0)
            c.pRecorder->EndOperation();
        EXPECT_EQ(system->GetWidth(), 1200);
        EXPECT_EQ(measure->GetParam(CMeasure::paramLayoutLength2), 700);
        ASSERT_EQ(history.GetUndoCount() - nBefore, c.nSteps);
        if (c.nSteps == 0)
            continue;
        // Both changes are in the one step, with the values before them.
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(system->GetWidth(), 1000);
        EXPECT_EQ(measure->GetParam(CMeasure::paramLayoutLength2), 500);
    }
}

TEST_F(ValueChangeOperationTest, ARecordedChangeWithoutAnOpenStepLeavesTheValue)
{
    system->SetWidthRecorded(nullptr, 1000);
    // With a history but no open step, there is nowhere to record the change. It is refused with
    // FALSE, the width stays 1000 and no step appears.
    EXPECT_FALSE(COpSystemResize::Change(&recorder, system, 1200));
    EXPECT_EQ(system->GetWidth(), 1000);
    EXPECT_EQ(history.GetUndoCount(), 0U);
}

TEST_F(ValueChangeOperationTest, ChangeInStepIsAStepOfItsOwnOnlyWhenRecordingAndJoinsAnOpenOne)
{
    COperationManager historyless(&document, nullptr, &grid.counter);
    // The cast gives both list elements the same type, without which the list in the loop could
    // not be deduced.
    for (COperationManager* pRecorder : {static_cast<COperationManager*>(nullptr), &historyless}) {
        measure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, 500);
        EXPECT_TRUE(COpMeasureParam::ChangeInStep(pRecorder, 44100, measure, CMeasure::paramLayoutLength2, 700));
        EXPECT_EQ(measure->GetParam(CMeasure::paramLayoutLength2), 700);
    }
    EXPECT_EQ(history.GetUndoCount(), 0U);

    system->SetWidthRecorded(nullptr, 1000);
    // No step is open, so the call makes one itself and gives it the name 44100.
    EXPECT_TRUE(COpSystemResize::ChangeInStep(&recorder, 44100, system, 1200));
    ASSERT_EQ(history.GetUndoCount(), 1U);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44100U);
    EXPECT_EQ(system->GetWidth(), 1200);

    // Inside an open step the change is part of it.
    recorder.BeginOperation(44101);
    EXPECT_TRUE(COpMeasureParam::ChangeInStep(&recorder, 44100, measure, CMeasure::paramLayoutLength2, 900));
    EXPECT_TRUE(COpSystemResize::ChangeInStep(&recorder, 44100, system, 1400));
    recorder.EndOperation();
    ASSERT_EQ(history.GetUndoCount(), 2U);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44101U);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(measure->GetParam(CMeasure::paramLayoutLength2), 700);
    EXPECT_EQ(system->GetWidth(), 1200);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(system->GetWidth(), 1000);
}

TEST_F(ValueChangeOperationTest, AtomsWithoutAMergeKeyNeverMerge)
{
    measure->SetShown(nullptr, FALSE);
    // Both atoms name the same measure, so a different target can't be the reason for the refusal.
    const COpHideMeasure first(measure, TRUE);
    measure->SetShown(nullptr, TRUE);
    const COpHideMeasure second(measure, FALSE);
    EXPECT_FALSE(first.CanMerge(second));
}

} // namespace
} // namespace tv
