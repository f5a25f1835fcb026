#include "Undo/MeasureSymbolOperations.h"

#include "../Score/ScoreTestModel.h"
#include "Score/BreathChunk.h"
#include "Score/ExpressionChunk.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestGrid;
using scoretest::TestSimpleChunk;
using undotest::TestDocument;

class MeasureSymbolOperationsTest : public testing::Test {
protected:
    MeasureSymbolOperationsTest()
    {
        m_previous = RegisterSimpleMeasureChunkCreator(MakeTag("temp"), [](int nId, int nKind) {
            return std::make_unique<TestSimpleChunk>(nId, MakeTag("temp"), nKind);
        });
    }
    ~MeasureSymbolOperationsTest() override { RegisterSimpleMeasureChunkCreator(MakeTag("temp"), m_previous); }

    TestGrid grid;
    CMeasure* measure = grid.Measure(1, 1);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};

private:
    SimpleMeasureChunkCreator m_previous;
};

TEST_F(MeasureSymbolOperationsTest, InsertAndDeleteAreEachOthersInversesWithTagKindAndPosition)
{
    manager.BeginOperation(44090);
    ASSERT_TRUE(manager.RecordOperation(
        std::make_unique<COpSimpleMeasureChunkIns>(measure, MakeTag("temp"), 12, 900, -0x40)));
    manager.EndOperation();
    auto* pChunk = dynamic_cast<TestSimpleChunk*>(measure->FindChunkById(900));
    ASSERT_NE(pChunk, nullptr);
    EXPECT_EQ(pChunk->GetKind(), 12);
    EXPECT_EQ(pChunk->GetPosition(), -0x40);

    manager.BeginOperation(44040);
    ASSERT_TRUE(manager.RecordOperation(std::make_unique<COpSimpleMeasureChunkDel>(pChunk)));
    manager.EndOperation();
    EXPECT_TRUE(measure->GetChunks().empty());

    ASSERT_EQ(history.Undo(), 1);
    pChunk = dynamic_cast<TestSimpleChunk*>(measure->FindChunkById(900));
    ASSERT_NE(pChunk, nullptr);
    EXPECT_EQ(pChunk->GetTag(), MakeTag("temp"));
    EXPECT_EQ(pChunk->GetKind(), 12);
    EXPECT_EQ(pChunk->GetPosition(), -0x40);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(measure->GetChunks().empty());
}

TEST_F(MeasureSymbolOperationsTest, InsertsOfOtherTagsAndDeletesOfGoneChunksFail)
{
    manager.BeginOperation(44090);
    for (LONG tag : {MakeTag("clef"), MakeTag("text"), MakeTag("dyns")})
        EXPECT_FALSE(manager.RecordOperation(std::make_unique<COpSimpleMeasureChunkIns>(measure, tag, 0, 901, 0)))
            << tag;
    manager.EndOperation();
    EXPECT_TRUE(measure->GetChunks().empty());
    EXPECT_EQ(history.GetUndoCount(), 0u);

    TestSimpleChunk* pChunk = Place<TestSimpleChunk>(measure, 0x100, 5, MakeTag("temp"));
    COpSimpleMeasureChunkDel del(pChunk);
    del.Bind(document);
    del.Prepare();
    DeleteMeasureChunkDirectly(pChunk);
    EXPECT_FALSE(del.Apply());
}

TEST_F(MeasureSymbolOperationsTest, BreathAndExpressionMarksComeAndGoWithUndo)
{
    manager.BeginOperation(44090);
    CSimpleMeasureChunk* pBreath = CreateSimpleMeasureChunk(&manager, measure, CBreathChunk::TAG, 0, 0x1000);
    CExpressionChunk* pExpression = CExpressionChunk::Insert(&manager, measure, 0x2000);
    manager.EndOperation();
    ASSERT_TRUE(IsA<CBreathChunk>(pBreath));
    ASSERT_NE(pExpression, nullptr);
    EXPECT_EQ(pBreath->GetWidth(), 1);
    EXPECT_EQ(pExpression->GetPlacement(), CExpressionChunk::DEFAULT_PLACEMENT);
    const int nBreath = pBreath->GetObjectId();
    const int nExpression = pExpression->GetObjectId();
    manager.BeginOperation(44190);
    CMeasureChunk::SetUncommonNameUndoable(pExpression, &manager, CString("dolce"));
    manager.EndOperation();
    EXPECT_EQ(pExpression->GetWidth(), 5);

    EXPECT_TRUE(pBreath->Delete(&manager));
    EXPECT_TRUE(pExpression->Delete(&manager));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44191u);
    EXPECT_TRUE(measure->GetChunks().empty());

    ASSERT_EQ(history.Undo(), 1);
    auto* pBack = dynamic_cast<CExpressionChunk*>(measure->FindChunkById(nExpression));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetUncommonName(), CString("dolce"));
    EXPECT_EQ(pBack->GetWidth(), 5);
    EXPECT_EQ(pBack->GetPosition(), 0x2000);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(IsA<CBreathChunk>(measure->FindChunkById(nBreath)));

    // The text travels with the record and with a copy.
    const std::unique_ptr<CExpressionChunk> pRead = scoretest::ReadBack(*pBack);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetUncommonName(), CString("dolce"));
    EXPECT_EQ(pRead->GetWidth(), 5);
    manager.BeginOperation(44090);
    pBack->CopyToMeasure(measure, &manager, nullptr, 0, 0x100);
    manager.EndOperation();
    int nCopies = 0;
    for (const auto& pChunk : measure->GetChunks()) {
        const auto* pCopy = dynamic_cast<const CExpressionChunk*>(pChunk.get());
        if (pCopy != nullptr && pCopy != pBack && pCopy->GetPosition() == 0x2100 && pCopy->GetUncommonName() == "dolce")
            ++nCopies;
    }
    EXPECT_EQ(nCopies, 1);
}

} // namespace
} // namespace tv
