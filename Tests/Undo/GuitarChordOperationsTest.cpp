/*
 * Exercises recorded edits of one guitar chord symbol: changing its shape, deleting it and copying
 * it to another measure. The fixture places a fully filled chord in the first measure and wires a
 * history and a manager to the same grid. Each edit goes through the manager, and undo and redo
 * then run on the history, with the chord's state compared against a copy taken before. The last
 * test also drives a change atom by hand, without the manager.
 */
#include "Undo/MeasureSymbolOperations.h"

#include "../Score/ScoreTestModel.h"
#include "Resources/ResourceIds.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestGrid;
using undotest::TestDocument;

class GuitarChordOperationsTest : public testing::Test {
protected:
    GuitarChordOperationsTest()
    {
        chord = Place<CGuitarChordChunk>(measure, 0x2000, 70);
        chord->SetName(0x85, 2, "m", "7", "b5");
        chord->Data().position = 3;
        // Gives all sixteen entries different values, so a partial or shifted restore shows in the
        // comparison: entry 1 is 0x1011, entry 14 is 0x40EE and entry 15 is 0x00FF.
        for (int i = 0; i < 16; ++i)
            chord->Data().strings[i] = static_cast<WORD>(0x1000 * (i % 5) + 0x11 * i);
        chord->SetDisplayOverride(2);
        chord->SetPlacement(nullptr, 0x08801400);
    }

    // The members below take pointers into the grid and into each other, so their order of
    // declaration is also the required order of construction.
    TestGrid grid;
    CMeasure* measure = grid.Measure(0, 0);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    CGuitarChordChunk* chord = nullptr;
};

TEST_F(GuitarChordOperationsTest, AShapeChangeIsUndoneToAllFiftySixBytesAndTheOverride)
{
    const GuitarChordState before = chord->GetState();
    GuitarChordState changed;
    changed.data.ResetShape();
    changed.nDisplayOverride = 4;
    // No step is opened here: the call makes its own, which the single undo below takes back
    // whole.
    chord->ChangeChord(&manager, changed);
    EXPECT_EQ(chord->GetState(), changed);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(std::memcmp(&chord->GetData(), &before.data, sizeof(CGuitarChunkData)), 0);
    EXPECT_EQ(chord->GetDisplayOverride(), 2);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(chord->GetState(), changed);
}

TEST_F(GuitarChordOperationsTest, DeletingIsUndoneWithRecordOverridePlacementAndId)
{
    const GuitarChordState before = chord->GetState();
    EXPECT_TRUE(chord->Delete(&manager));
    EXPECT_EQ(measure->FindChunkById(70), nullptr);
    EXPECT_EQ(history.GetUndoCount(), 1u);

    ASSERT_EQ(history.Undo(), 1);
    auto* pBack = TagCast<CGuitarChordChunk>(measure->FindChunkById(70));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetState(), before);
    EXPECT_EQ(pBack->GetPlacement(), 0x08801400);
    EXPECT_EQ(pBack->GetPosition(), 0x2000);

    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(measure->FindChunkById(70), nullptr);
}

TEST_F(GuitarChordOperationsTest, CopiesTakeRecordAndPlacementAndAChangeFailsOnAnotherKind)
{
    manager.BeginOperation(44066);
    chord->CopyToMeasure(grid.Measure(0, 1), &manager, nullptr, 0, 0x100);
    manager.EndOperation();
    ASSERT_EQ(grid.Measure(0, 1)->GetChunks().size(), 1u);
    auto* pCopy = TagCast<CGuitarChordChunk>(grid.Measure(0, 1)->GetChunks().front().get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetState(), chord->GetState());
    EXPECT_EQ(pCopy->GetPlacement(), chord->GetPlacement());
    // The last argument of the copy shifts the position: 0x2000 + 0x100.
    EXPECT_EQ(pCopy->GetPosition(), 0x2100);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(grid.Measure(0, 1)->GetChunks().empty());

    // An atom whose chunk id now names another kind applies nothing.
    COpGuitarChordChunkChange change(chord, GuitarChordState());
    // Bound and prepared while the chord still exists, so the failure below comes from Apply
    // finding a text under id 70.
    change.Bind(document);
    change.Prepare();
    DeleteMeasureChunkDirectly(chord);
    Place<CTextChunk>(measure, 0, 70);
    EXPECT_FALSE(change.Apply());
}

} // namespace
} // namespace tv
