/*
 * Checks what a chunk placed in a measure can do: translate between image x and position, work out
 * its time, move within and between measures, and align with another chunk. Positions run from 0
 * to 0x8000 across the layout box, and a chunk can refuse a position and propose another, which
 * dragging and aligning both have to respect. The measure keeps its chunks sorted by position, so
 * the tests read the ids in list order after a move. The last two tests cover the way to the
 * document's properties and the registry of chunk creators.
 */
#include "Score/MeasureChunk.h"

#include "GridTestSupport.h"
#include "Score/Score.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestChunk;
using scoretest::TestGrid;
using scoretest::TestHotSpot;
using scoretest::TestTimeSignature;
using scoretest::PlaceEvent;

class MeasureChunkTest : public testing::Test {
protected:
    // The grid must be declared before the measure pointer, which is taken from it.
    TestGrid grid;
    CMeasure* measure = grid.Measure(0, 1);
};

// Returns the ids in list order, so a comparison checks sorting and membership at once.
std::vector<int> Ids(const CMeasure& measure)
{
    std::vector<int> ids;
    for (const auto& pChunk : measure.GetChunks())
        ids.push_back(pChunk->GetObjectId());
    return ids;
}

// The box is 8000 wide and stands for 0x8000 positions. For x = 3000 that is (3000 - 1000) / 8000
// * 0x8000 = 0x2000; an x outside the box gives the nearer end, 0 or 0x8000.
TEST_F(MeasureChunkTest, DragsBySubKindOneMapXIntoTheLayoutBoxClamped)
{
    // The layout box runs from 1000 to 9000.
    const struct {
        int x;
        int nPosition;
    } cases[] = {{-50000, 0}, {999, 0}, {1000, 0}, {3000, 0x2000}, {5000, 0x4000}, {9000, 0x8000}, {12000, 0x8000}};
    for (const auto& c : cases) {
        TestChunk* pChunk = Place<TestChunk>(measure, 0x100, 1);
        pChunk->MoveToX(TestHotSpot(1), c.x, 0, nullptr);
        EXPECT_EQ(pChunk->GetPosition(), c.nPosition) << c.x;
        DeleteMeasureChunkDirectly(pChunk);
    }
}

TEST_F(MeasureChunkTest, DragsTakeTheProposalOfARefusingChunkAndIgnoreOtherSubKinds)
{
    // The last argument is the lowest position this chunk accepts. Dragging to x = 1000 asks for
    // 0, which is refused, and the chunk lands on its proposal 0x3000.
    TestChunk* pChunk = Place<TestChunk>(measure, 0x100, 1, MakeTag("text"), 0x3000);
    pChunk->MoveToX(TestHotSpot(1), 1000, 0, nullptr);
    EXPECT_EQ(pChunk->GetPosition(), 0x3000);
    for (int nSubKind : {0, 2, 7}) {
        // x = 9000 would mean 0x8000, which the chunk accepts, so staying at 0x3000 shows that the
        // sub-kind was ignored.
        pChunk->MoveToX(TestHotSpot(nSubKind), 9000, 0, nullptr);
        EXPECT_EQ(pChunk->GetPosition(), 0x3000) << nSubKind;
    }
}

TEST_F(MeasureChunkTest, XAndOrderKeyComeFromMeasureAndSystem)
{
    TestChunk* pChunk = Place<TestChunk>(measure, 0x4000, 1);
    EXPECT_EQ(pChunk->GetX(), 5000);
    // SetPosition does not clamp as dragging does: -0x800 is -2048, which is 500 to the left of
    // the box.
    pChunk->SetPosition(-0x800);
    EXPECT_EQ(pChunk->GetX(), 1000 - 500);
    // The position fills only the low 32 bits. If a negative one were widened with its sign, it
    // would overwrite the 1 in the upper half.
    EXPECT_EQ(pChunk->GetOrderKey(), (1LL << 32) | 0xFFFFF800LL);
    EXPECT_EQ(pChunk->GetStaff(), grid.manager.GetStaff(0));

    // A chunk without a measure answers 0 and nullptr instead of failing.
    const TestChunk unplaced(2);
    EXPECT_EQ(unplaced.GetX(), 0);
    EXPECT_EQ(unplaced.GetStaff(), nullptr);
}

// The time lies between the events around the chunk, in proportion to its position; after the last
// event the end of the measure takes the place of the next one.
TEST_F(MeasureChunkTest, TimePositionInterpolatesBetweenVerticalEvents)
{
    TestTimeSignature threeFour(9, 3, 4);
    measure->GetSystem()->AttachTimeSignaturePointer(&threeFour);
    PlaceEvent(measure, 0, 1, {scoretest::HALF});
    TestChunk* pAfterLast = Place<TestChunk>(measure, 0x4000, 2);
    // Three quarters of 43008 over the measure, half of it after position 0.
    EXPECT_EQ(pAfterLast->GetTimePosition(), 64512);

    // Between two events; a negative position counts as 0.
    PlaceEvent(measure, 0x6000, 3, {scoretest::QUARTER});
    // The half note puts the new event at time 86016. The chunk stands at 0x4000 of 0x6000, two
    // thirds of the way, which gives 57344.
    EXPECT_EQ(pAfterLast->GetTimePosition(), 57344);
    TestChunk* pBeforeFirst = Place<TestChunk>(measure, -0x100, 4);
    EXPECT_EQ(pBeforeFirst->GetTimePosition(), 0);

    // An event later in the list but earlier in time (an unplaced grace
    // event) gives 0.
    PlaceEvent(measure, 0x7000, 5, {scoretest::EIGHTH}, CVerticalEventChunk::graceAppoggiatura);
    TestChunk* pBetween = Place<TestChunk>(measure, 0x6800, 6);
    EXPECT_EQ(pBetween->GetTimePosition(), 0);
    // The system holds only a pointer to threeFour, which is destroyed at the end of this test,
    // before the grid of the fixture.
    measure->GetSystem()->AttachTimeSignaturePointer(nullptr);
}

TEST_F(MeasureChunkTest, TimePositionWithoutTimeSignatureIsAWholeNote)
{
    TestChunk* pChunk = Place<TestChunk>(measure, 0x2000, 1);
    // A whole note lasts 4 * 43008 = 172032, and 0x2000 is a quarter of 0x8000.
    EXPECT_EQ(pChunk->GetTimePosition(), 43008);
    EXPECT_EQ(TestChunk(2).GetTimePosition(), 0);
}

// The answers are FALSE when nothing happens: placing a chunk where it already is does not list it
// twice, and removing it from a measure that does not hold it leaves it alone.
TEST_F(MeasureChunkTest, PlacingAndRemovingAnswerWhetherAnythingChanged)
{
    CMeasure* pOther = grid.Measure(1, 1);
    TestChunk* pChunk = Place<TestChunk>(measure, 0x10, 1);
    EXPECT_FALSE(pChunk->SetMeasure(measure));
    EXPECT_EQ(Ids(*measure), std::vector<int>{1});
    EXPECT_FALSE(pChunk->RemoveFromMeasure(pOther, TRUE, nullptr));
    EXPECT_EQ(pChunk->GetMeasure(), measure);

    CScoreObjectList removed;
    // The chunk lives on after this removal, reported in the list but in no measure, and can be
    // placed again.
    EXPECT_TRUE(pChunk->RemoveFromMeasure(measure, FALSE, &removed));
    EXPECT_EQ(pChunk->GetMeasure(), nullptr);
    EXPECT_TRUE(measure->GetChunks().empty());
    EXPECT_EQ(removed, CScoreObjectList{pChunk});
    EXPECT_TRUE(pChunk->SetMeasure(pOther));
    EXPECT_EQ(Ids(*pOther), std::vector<int>{1});
}

// No removal is needed first: SetMeasure takes the chunk out of the old list itself, so it never
// stands in two measures.
TEST_F(MeasureChunkTest, SettingAnotherMeasureMovesAPlacedChunkThere)
{
    CMeasure* pOther = grid.Measure(1, 1);
    TestChunk* pChunk = Place<TestChunk>(measure, 0x10, 1);
    Place<TestChunk>(measure, 0x20, 2);
    EXPECT_TRUE(pChunk->SetMeasure(pOther));
    EXPECT_EQ(pChunk->GetMeasure(), pOther);
    EXPECT_EQ(Ids(*measure), std::vector<int>{2});
    EXPECT_EQ(Ids(*pOther), std::vector<int>{1});
}

TEST_F(MeasureChunkTest, MovesWithoutHistoryApplyAndResortAtOnce)
{
    TestChunk* pFirst = Place<TestChunk>(measure, 0x1000, 1);
    Place<TestChunk>(measure, 0x2000, 2);
    // Moving chunk 1 from 0x1000 to 0x3000 takes it past chunk 2 at 0x2000, so the list has to
    // change its order too.
    pFirst->MoveTo(nullptr, 0x3000);
    EXPECT_EQ(Ids(*measure), (std::vector<int>{2, 1}));

    CMeasure* pOther = grid.Measure(0, 0);
    pFirst->MoveToMeasure(nullptr, pOther, 0x500);
    EXPECT_EQ(Ids(*measure), std::vector<int>{2});
    EXPECT_EQ(Ids(*pOther), std::vector<int>{1});
    EXPECT_EQ(pFirst->GetPosition(), 0x500);
}

// Each chunk accepts positions from its minimum upwards and otherwise proposes that minimum. In
// the third case this one refuses 0x1000 and proposes 0x2000, the other refuses that and proposes
// 0x3000, and this one accepts it.
TEST_F(MeasureChunkTest, AlignToMeetsWhereBothAccept)
{
    struct Case {
        int nOwnMin;
        int nOtherMin;
        BOOL bAligned;
        int nOwnPosition;
        int nOtherPosition;
    };
    // The other stands at 0x1000 and this one at 0x4000.
    const Case cases[] = {
        {0, 0, TRUE, 0x1000, 0x1000},                // this one takes the other's position
        {0x2000, 0, TRUE, 0x2000, 0x2000},           // the other takes this one's proposal
        {0x2000, 0x3000, TRUE, 0x3000, 0x3000},      // both take the other's counter-proposal
        {0x5000, 0x6000, TRUE, 0x6000, 0x6000},      // ... also beyond the first proposal
    };
    for (const Case& c : cases) {
        TestChunk* pOwn = Place<TestChunk>(measure, 0x4000, 1, MakeTag("text"), c.nOwnMin);
        TestChunk* pOther = Place<TestChunk>(measure, 0x1000, 2, MakeTag("text"), c.nOtherMin);
        EXPECT_EQ(pOwn->AlignTo(nullptr, pOther, 0), c.bAligned);
        EXPECT_EQ(pOwn->GetPosition(), c.nOwnPosition);
        EXPECT_EQ(pOther->GetPosition(), c.nOtherPosition);
        DeleteMeasureChunkDirectly(pOwn);
        DeleteMeasureChunkDirectly(pOther);
    }
}

// Refuses every position but its own.
class StubbornChunk : public TestChunk {
public:
    using TestChunk::TestChunk;
    // The result says whether the position is accepted, and pAdjusted, which may be null, receives
    // the proposal. Here the proposal is the present position, so two such chunks at different
    // places can never agree.
    BOOL CanMoveTo(int nPosition, int* pAdjusted, int) override
    {
        if (pAdjusted != nullptr)
            *pAdjusted = GetPosition();
        return nPosition == GetPosition();
    }
};

// This chunk answers 0x1000 with 0x4000, and the other answers that with 0x1000 again. Neither may
// be moved before an agreement is found, or a failed alignment would leave one of them displaced.
TEST_F(MeasureChunkTest, AlignToFailsWhenNeitherAcceptsAndMovesNothing)
{
    StubbornChunk* pOwn = Place<StubbornChunk>(measure, 0x4000, 1);
    StubbornChunk* pOther = Place<StubbornChunk>(measure, 0x1000, 2);
    EXPECT_FALSE(pOwn->AlignTo(nullptr, pOther, 0));
    EXPECT_EQ(pOwn->GetPosition(), 0x4000);
    EXPECT_EQ(pOther->GetPosition(), 0x1000);
}

TEST(MeasureChunkDocument, DocumentPropertiesComeThroughTheScoreOfTheMeasure)
{
    // Declared before the score, which keeps a pointer to it, so that it is destroyed after the
    // score.
    scoretest::FirstBarDocument document(1);
    CScore score;
    auto pPart = std::make_unique<CPart>(1);
    pPart->InitEmpty(&score, &score.GetObjectIdCounter());
    scoretest::BuildGrid(*pPart->GetSystemManager(), 1, 1);
    // Fetched while pPart still owns the part. Handing the part to the score moves only the
    // ownership, so the pointer stays valid.
    CMeasure* pMeasure = pPart->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    score.AddPart(std::move(pPart));
    TestChunk* pChunk = Place<TestChunk>(pMeasure, 0x1000, 7);
    EXPECT_EQ(pChunk->GetDocumentProperties(), nullptr); // a score without document
    score.SetDocument(&document);
    EXPECT_EQ(pChunk->GetDocumentProperties(), &document.GetDocumentProperties());
    const TestChunk unplaced(8);
    EXPECT_EQ(unplaced.GetDocumentProperties(), nullptr);
}

TEST(MeasureChunkFactory, OnlyTheInsertableKindsCanBeRegistered)
{
    const auto creator = [](int nId, int) { return std::make_unique<TestChunk>(nId, MakeTag("kepr")); };
    // Registering returns the creator that was there before. For a kind that cannot be registered
    // the answer is empty and nothing is stored, as the next check shows.
    EXPECT_FALSE(RegisterMeasureChunkCreator(MakeTag("clef"), creator));
    EXPECT_EQ(CreateMeasureChunk(MakeTag("clef"), 1, 0), nullptr);
    EXPECT_FALSE(IsInsertableMeasureChunkTag(MakeTag("dyns")));

    const MeasureChunkCreator previous = RegisterMeasureChunkCreator(MakeTag("kepr"), creator);
    std::unique_ptr<CMeasureChunk> pChunk = CreateMeasureChunk(MakeTag("kepr"), 12, 0);
    ASSERT_NE(pChunk, nullptr);
    EXPECT_EQ(pChunk->GetObjectId(), 12);
    // The registry outlives this test, so the previous creator is put back. The call returns the
    // test's own creator, which is why it counts as true.
    EXPECT_TRUE(RegisterMeasureChunkCreator(MakeTag("kepr"), previous));

    TestGrid grid;
    EXPECT_EQ(InsertMeasureChunkDirectly(MakeTag("clef"), 3, grid.Measure(0, 0), 0x100, 0), nullptr);
    EXPECT_TRUE(grid.Measure(0, 0)->GetChunks().empty());
}

} // namespace
} // namespace tv
