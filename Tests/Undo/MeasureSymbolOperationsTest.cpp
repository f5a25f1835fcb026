/*
 * Checks that undoable insertions, deletions and value changes of measure chunks can be taken back
 * exactly. Each fixture joins a test grid, a document, a history and a manager. A test records
 * atoms between BeginOperation and EndOperation, then steps through the history and reads the
 * chunks again, looking them up by id once a deletion has been undone. Two tests also take an atom
 * by hand through Bind, Prepare and Apply, to reach the case where its target disappears between
 * the last two.
 */
#include "Undo/MeasureSymbolOperations.h"

#include "../Score/ScoreTestModel.h"
#include "Resources/ResourceIds.h"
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
        // The registration outlives the fixture, so the creator found here is kept and put back by
        // the destructor. Without that, later tests would still get TestSimpleChunk for this tag.
        m_previous = RegisterSimpleMeasureChunkCreator(MakeTag("temp"), [](int nId, int nKind) {
            return std::make_unique<TestSimpleChunk>(nId, MakeTag("temp"), nKind);
        });
    }
    ~MeasureSymbolOperationsTest() override { RegisterSimpleMeasureChunkCreator(MakeTag("temp"), m_previous); }

    // The order of these members matters, because each one takes the address of earlier ones while
    // it is constructed: the document needs the grid, the history the document, and the manager
    // all three.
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
    // The atom carries everything needed to make the chunk: tag, kind 12, id 900 and position
    // -0x40. The negative position shows that a place before the measure's start is kept as it is.
    ASSERT_TRUE(manager.RecordOperation(
        std::make_unique<COpSimpleMeasureChunkIns>(measure, MakeTag("temp"), 12, 900, -0x40)));
    manager.EndOperation();
    auto* pChunk = dynamic_cast<TestSimpleChunk*>(measure->FindChunkById(900));
    ASSERT_NE(pChunk, nullptr);
    EXPECT_EQ(pChunk->GetKind(), 12);
    EXPECT_EQ(pChunk->GetPosition(), -0x40);

    manager.BeginOperation(44040);
    // pChunk is not read again after this deletion. The chunk that the undo brings back is fetched
    // by its id, 900.
    ASSERT_TRUE(manager.RecordOperation(std::make_unique<COpSimpleMeasureChunkDel>(pChunk)));
    manager.EndOperation();
    EXPECT_TRUE(measure->GetChunks().empty());

    ASSERT_EQ(history.Undo(), 1);
    pChunk = dynamic_cast<TestSimpleChunk*>(measure->FindChunkById(900));
    ASSERT_NE(pChunk, nullptr);
    EXPECT_EQ(pChunk->GetTag(), MakeTag("temp"));
    EXPECT_EQ(pChunk->GetKind(), 12);
    EXPECT_EQ(pChunk->GetPosition(), -0x40);
    // The deletion was undone above, so this second call reaches the older step, the insertion,
    // and the measure is empty again.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(measure->GetChunks().empty());
}

TEST_F(MeasureSymbolOperationsTest, InsertsOfOtherTagsAndDeletesOfGoneChunksFail)
{
    manager.BeginOperation(44090);
    for (LONG tag : {MakeTag("clef"), MakeTag("text"), MakeTag("ped^")})
        EXPECT_FALSE(manager.RecordOperation(std::make_unique<COpSimpleMeasureChunkIns>(measure, tag, 0, 901, 0)))
            << tag;
    // Every atom of this operation was refused, so closing it must leave no step behind: the undo
    // count stays 0.
    manager.EndOperation();
    EXPECT_TRUE(measure->GetChunks().empty());
    EXPECT_EQ(history.GetUndoCount(), 0u);

    TestSimpleChunk* pChunk = Place<TestSimpleChunk>(measure, 0x100, 5, MakeTag("temp"));
    // Recording through the manager would leave no gap between preparing and applying. Driving the
    // atom by hand lets the chunk be removed in between, and Apply must then return FALSE.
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
    // The ids are read while the chunks still exist, because both pointers are of no use after the
    // deletions below.
    const int nBreath = pBreath->GetObjectId();
    const int nExpression = pExpression->GetObjectId();
    manager.BeginOperation(44190);
    CMeasureChunk::SetUncommonNameUndoable(pExpression, &manager, CString("dolce"));
    manager.EndOperation();
    EXPECT_EQ(pExpression->GetWidth(), 5);

    // No operation is open here, so each Delete makes its own step. The first Undo below brings
    // the expression back, the second the breath mark.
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
    // The last argument shifts the copy: 0x2000 + 0x100 gives the 0x2100 looked for below.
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

namespace tv {
namespace {

// A MIDI event chunk with nothing of its own to draw.
class TestMidiChunk : public CMidiChunk {
public:
    TestMidiChunk(int nId, LONG tag) : CMidiChunk(nId, tag) {}
    void Draw(CPaintContext&, CDisplayItem*, int, int) override {}
    int GetToolId() const override { return 0; }
    void LayoutInRow(IDisplayItemPool&, int, int, std::vector<int>&) override {}
};

class SymbolValueOperationsTest : public testing::Test {
protected:
    // Records the atom in a step of its own; TRUE when it applied.
    BOOL Record(std::unique_ptr<CAtomOperation> pAtom)
    {
        manager.BeginOperation(44090);
        const BOOL bApplied = manager.RecordOperation(std::move(pAtom));
        manager.EndOperation();
        return bApplied;
    }

    TestGrid grid;
    CMeasure* measure = grid.Measure(0, 1);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(SymbolValueOperationsTest, ATempoMarkChangeIsUndoneToAllFourValues)
{
    CTempoMarkChunk* pMark = Place<CTempoMarkChunk>(measure, 0x1000, 40);
    pMark->SetValues(3, 1, 50, 0);
    // All four values differ from 3, 1, 50, 0, so an undo that forgot one of them would show.
    ASSERT_TRUE(Record(std::make_unique<COpTempoMarkData>(pMark, 5, 2, 132, BYTE(1))));
    EXPECT_EQ(pMark->GetMarkValues(), (tagTempoMarkValues{5, 2, 132, 1}));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pMark->GetMarkValues(), (tagTempoMarkValues{3, 1, 50, 0}));
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pMark->GetBeatsPerMinute(), 132);

    // SetProperties keeps the shown flag and names its step.
    pMark->SetProperties(&manager, 4, 0, 96);
    // The final 1 is the value the redo put back; SetProperties was given only 4, 0 and 96.
    EXPECT_EQ(pMark->GetMarkValues(), (tagTempoMarkValues{4, 0, 96, 1}));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_TEMPO_MARK_PROPERTIES);
}

TEST_F(SymbolValueOperationsTest, ATextChangeToAnEmptyListIsUndoneToEveryLineAndTheStyle)
{
    CTextChunk* pText = Place<CTextChunk>(measure, 0x1000, 41);
    CChunkTextList lines(U"first", 4);
    lines.AddItem(U"second");
    // Null stands in place of the manager, so this text is the starting state and not a step that
    // Undo could take back.
    pText->SetText(nullptr, lines);
    ASSERT_TRUE(Record(std::make_unique<COpTextChangeData>(pText, CChunkTextList(U"", 0))));
    EXPECT_TRUE(CChunkTextList::IsEmpty(pText->GetText()));
    // The kind goes from 4 to 0 along with the lines, so the comparison after the undo covers
    // both.
    EXPECT_EQ(pText->GetText().GetKind(), 0);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pText->GetText(), lines);
}

TEST_F(SymbolValueOperationsTest, RubatoAndMidiChangesSwapTheirValuesAndFailOnOtherKinds)
{
    CTempoRubatoChunk* pRubato = Place<CTempoRubatoChunk>(measure, 0x1000, 42);
    ASSERT_TRUE(Record(std::make_unique<COpTempoRubatoData>(pRubato, -80)));
    EXPECT_EQ(pRubato->GetPermill(), -80);

    TestMidiChunk* pEvent = Place<TestMidiChunk>(measure, 0x2000, 43, TAG_SYSTEM_EXCLUSIVE);
    // The state is a copy with three fields changed. The others keep the event's own values, so
    // the whole state can be compared afterwards.
    CMidiChunkState state = pEvent->GetState();
    state.nVoice = 2;
    state.nDetail = 0xF0;
    state.data = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    ASSERT_TRUE(Record(std::make_unique<COpMidiChunkChg>(pEvent, state)));
    EXPECT_EQ(pEvent->GetState(), state);
    EXPECT_EQ(pEvent->GetCreateParam(), 0xF0);
    // Record gave each atom its own step, so this call takes back the MIDI change and the next one
    // the rubato.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(pEvent->GetState().data.empty());
    EXPECT_EQ(pEvent->GetState().nVoice, -1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pRubato->GetPermill(), 0);

    // An atom whose chunk id now names another kind applies nothing.
    COpTempoRubatoData rubato(pRubato, 30);
    rubato.Bind(document);
    rubato.Prepare();
    DeleteMeasureChunkDirectly(pRubato);
    // The new chunk reuses id 42, so a lookup by id finds something, but of the wrong type. Apply
    // has to check the type as well.
    Place<CTempoMarkChunk>(measure, 0x1000, 42);
    EXPECT_FALSE(rubato.Apply());
}

} // namespace
} // namespace tv
