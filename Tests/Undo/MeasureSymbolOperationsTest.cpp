#include "Undo/MeasureSymbolOperations.h"

#include "../Score/ScoreTestModel.h"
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
    for (LONG tag : {MakeTag("clef"), MakeTag("text"), MakeTag("expr")})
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

} // namespace
} // namespace tv
