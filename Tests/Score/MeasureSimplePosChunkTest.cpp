/*
 * Tests how positioned measure chunks are stored, dragged, deleted, created, pasted and laid out.
 * The record tests put bytes into a stream and read them back at a chosen format version. The edit
 * tests share a fixture with a document, an undo history and a recording manager: they place a
 * chunk, change it, then mostly undo and redo, comparing measure, position, placement and
 * visibility. Chunk creators live in registries that outlast a single test, so scope objects
 * install them and put the earlier ones back.
 */
#include "Score/MeasureSimplePosChunk.h"

#include "../Undo/UndoTestModel.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/Layout/LayoutCell.h"
#include "ScoreTestModel.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestDisplayPool;
using scoretest::TestGrid;
using scoretest::TestHotSpot;
using scoretest::TestHotSpotPool;
using scoretest::TestSimpleChunk;
using scoretest::TestSimplePosChunk;
using undotest::TestDocument;

// Installs a creator for the test and puts the previous one back after it.
class SimpleCreatorScope {
public:
    // Registration returns the creator it replaces, so one call both installs the new one and
    // saves the old. The tag is kept because the destructor must address the same entry again.
    SimpleCreatorScope(LONG tag, SimpleMeasureChunkCreator creator)
        : m_tag(tag), m_previous(RegisterSimpleMeasureChunkCreator(tag, std::move(creator)))
    {
    }
    // An empty saved creator is put back too, so a tag without a creator before the test has none
    // after it.
    ~SimpleCreatorScope() { RegisterSimpleMeasureChunkCreator(m_tag, std::move(m_previous)); }
    SimpleCreatorScope(const SimpleCreatorScope&) = delete;
    SimpleCreatorScope& operator=(const SimpleCreatorScope&) = delete;

private:
    LONG m_tag;
    SimpleMeasureChunkCreator m_previous;
};

// Does the same for the general chunk creators, which have their own registration function and
// creator type.
class MeasureCreatorScope {
public:
    MeasureCreatorScope(LONG tag, MeasureChunkCreator creator)
        : m_tag(tag), m_previous(RegisterMeasureChunkCreator(tag, std::move(creator)))
    {
    }
    ~MeasureCreatorScope() { RegisterMeasureChunkCreator(m_tag, std::move(m_previous)); }
    MeasureCreatorScope(const MeasureCreatorScope&) = delete;
    MeasureCreatorScope& operator=(const MeasureCreatorScope&) = delete;

private:
    LONG m_tag;
    MeasureChunkCreator m_previous;
};

// The lambda captures the tag by value because it runs after this function has returned. The scope
// can be returned although it cannot be copied, since it is built directly in the caller's
// variable.
SimpleCreatorScope TestSimpleCreator(LONG tag)
{
    return SimpleCreatorScope(
        tag, [tag](int nId, int nKind) { return std::make_unique<TestSimpleChunk>(nId, tag, nKind); });
}

// A chunk read back from the first record of the writer's stream, at the
// given format version.
template <typename Chunk>
std::unique_ptr<Chunk> ReadBack(const CZuzWriter& writer, WORD wVersion, size_t* pRemaining = nullptr)
{
    CZuzReader reader(writer, nullptr);
    // Must come before Read, which decides by the version whether the record holds a hidden byte.
    reader.SetVersion(wVersion);
    ZuzRecordFrame frame;
    // Without a frame the result is null and *pRemaining keeps the caller's value.
    if (!reader.ReadRecordFrame(frame))
        return nullptr;
    auto pChunk = std::make_unique<Chunk>(frame.id, frame.tag);
    pChunk->Read(reader);
    // The end of the record minus the read position is what the chunk left unread; 0 means it
    // consumed its record exactly.
    if (pRemaining != nullptr)
        *pRemaining = static_cast<size_t>(frame.nStart + frame.nLength - reader.GetPosition());
    // A reader that ran out of bytes gives null even though a chunk was filled in. The std::move
    // is needed because a conditional expression does not move a local variable by itself.
    return reader.IsExhausted() ? nullptr : std::move(pChunk);
}

// Checks the raw bytes as well as the values read back. The negative position would show a lost
// sign, and a kind made of two different bytes would show a swapped byte order.
TEST(MeasureSimplePosChunkRecord, PlacementHiddenAndKindRoundTrip)
{
    TestGrid grid;
    TestSimpleChunk* pChunk = Place<TestSimpleChunk>(grid.Measure(1, 0), -0x20, 40, MakeTag("dyns"), 0x1234);
    pChunk->SetPlacement(nullptr, static_cast<int>(0xA07FF680u));
    CMeasureChunk::SetHidden(pChunk, nullptr, TRUE);

    CZuzWriter writer{CString()};
    pChunk->WriteRecord(writer, FALSE);
    ASSERT_FALSE(writer.IsFailed());
    // Frame, measure id, position, placement, hidden byte, kind.
    ASSERT_EQ(writer.GetPosition(), 10 + 4 + 4 + 4 + 1 + 2);
    const BYTE* pBytes = writer.GetBuffer();
    // Offset 18 is the 10-byte frame plus measure id and position. Placement and kind are stored
    // with the high byte first.
    EXPECT_EQ(std::vector<BYTE>(pBytes + 18, pBytes + 25), (std::vector<BYTE>{0xA0, 0x7F, 0xF6, 0x80, 1, 0x12, 0x34}));

    // Starts at 1 so that the check for 0 fails if ReadBack stores nothing.
    size_t nRemaining = 1;
    std::unique_ptr<TestSimpleChunk> pRead = ReadBack<TestSimpleChunk>(writer, ZUZ_CURRENT_VERSION, &nRemaining);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(nRemaining, 0u);
    EXPECT_EQ(pRead->GetPendingMeasureId(), 110);
    EXPECT_EQ(pRead->GetPosition(), -0x20);
    // A reference to the staff above is kept as it is.
    EXPECT_EQ(static_cast<DWORD>(pRead->GetPlacement()), 0xA07FF680u);
    EXPECT_TRUE(pRead->IsHidden());
    EXPECT_EQ(pRead->GetKind(), 0x1234);
    // The width follows the kind only after PostLoad: 2 straight after reading, then 0x1234 + 1 =
    // 0x1235.
    EXPECT_EQ(pRead->GetWidth(), 2);
    pRead->PostLoad();
    EXPECT_EQ(pRead->GetWidth(), 0x1235);
    EXPECT_TRUE(pRead->IsSimpleMeasureChunk());
}

// Builds the record by hand in the older layout of 4 + 4 + 4 + 2 = 14 bytes. Read as 582, the
// first byte of the kind is taken for the hidden flag, which leaves one byte for a two-byte field,
// so the reader runs out and ReadBack gives null.
TEST(MeasureSimplePosChunkRecord, OldRecordsHaveNoHiddenByteAndPlacementsWithoutReferenceGetTheOwnStaff)
{
    CZuzWriter writer{CString()};
    writer.BeginRecord(MakeTag("brth"), 7);
    for (int nValue : {110, 0x1000, 0x00800400})
        writer.WriteValue(&nValue, 4);
    const WORD wKind = 3;
    writer.WriteValue(&wKind, 2);
    writer.EndRecord();

    size_t nRemaining = 1;
    std::unique_ptr<TestSimpleChunk> pRead = ReadBack<TestSimpleChunk>(writer, 581, &nRemaining);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(nRemaining, 0u);
    // The stored 0x00800400 has an empty top byte and gains 0x08 there; the other three bytes
    // stay.
    EXPECT_EQ(pRead->GetPlacement(), 0x08800400);
    EXPECT_FALSE(pRead->IsHidden());
    EXPECT_EQ(pRead->GetKind(), 3);

    // From version 582 on the same bytes lack the kind's last byte.
    EXPECT_EQ(ReadBack<TestSimpleChunk>(writer, 582), nullptr);
}

// Members are destroyed in reverse order, so the manager and the history go before the document
// and the grid they were given. The grid must stay first, because the measure pointers are taken
// from it during construction.
class PositionedChunkEditTest : public testing::Test {
protected:
    const CMultiOperation& LastStep() const { return *history.GetCurrentOperation(); }
    // The spelling of a type name is up to the compiler, so compare the result with
    // typeid(...).name() and not with literal text.
    std::vector<std::string> AtomTypes() const
    {
        std::vector<std::string> types;
        for (const auto& pAtom : LastStep().GetAtoms())
            types.emplace_back(typeid(*pAtom).name());
        return types;
    }

    // One staff, three systems; each layout box runs from 1000 to 9000, so
    // 125 x units are 512 positions.
    TestGrid grid{1, 3};
    CMeasure* m0 = grid.Measure(0, 0);
    CMeasure* m1 = grid.Measure(0, 1);
    CMeasure* m2 = grid.Measure(0, 2);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

// Each case drags a chunk from 0x1000 to x and expects one undo step. An x of 875 lies 125 left of
// the box, so the position is -512, or 0x8000 - 512 in the measure before. At the row's first or
// last measure the chunk stays in its measure, with a position outside 0 to 0x8000. With no
// neighbour in the staff it stops at 0 or 0x8000.
TEST_F(PositionedChunkEditTest, DragsCrossMeasureBoundariesInBothDirections)
{
    // Even the long drags end in the adjacent measure. For 1000 - 8125 the position is -33280, and
    // adding 0x8000 twice leaves 0x8000 - 512. For 17125 it is 66048, which leaves 512. The exact
    // cases differ by direction: left ends at 0, while 17000 gives 65536 and ends at 0x8000.
    const struct {
        const char* pName;
        int nSystem;
        int x;
        const CMeasure* pRowFirst;
        const CMeasure* pRowLast;
        int nEndSystem;
        int nEndPosition;
    } cases[] = {
        {"left into the previous measure", 1, 875, m0, m1, 0, 0x8000 - 512},
        {"right into the next measure", 0, 9125, m0, m1, 1, 512},
        {"left by more than a measure", 1, 1000 - 8125, m0, m1, 0, 0x8000 - 512},
        {"left by exactly a measure", 1, 1000 - 8000, m0, m1, 0, 0},
        {"right by exactly a measure", 0, 17000, m0, m1, 1, 0x8000},
        {"right by more than a measure", 0, 17125, m0, m1, 1, 512},
        {"left of the row's first measure", 1, 875, m1, m2, 1, -512},
        {"right of the row's last measure", 1, 9125, m0, m1, 1, 0x8000 + 512},
        {"left without a previous measure", 0, 875, nullptr, nullptr, 0, 0},
        {"right without a next measure", 2, 9125, nullptr, nullptr, 2, 0x8000},
        {"inside the measure", 1, 5000, m0, m1, 1, 0x4000},
    };
    const CMeasure* measures[] = {m0, m1, m2};
    for (const auto& c : cases) {
        CMeasure* pStart = grid.Measure(0, c.nSystem);
        auto* pChunk = Place<TestSimplePosChunk>(pStart, 0x1000, 50);
        const size_t nUndoCount = history.GetUndoCount();

        manager.BeginOperation(44090);
        pChunk->MoveToX(TestHotSpot(7, c.pRowFirst, c.pRowLast), c.x, 0x08800700, &manager);
        manager.EndOperation();

        EXPECT_EQ(pChunk->GetMeasure(), measures[c.nEndSystem]) << c.pName;
        EXPECT_EQ(pChunk->GetPosition(), c.nEndPosition) << c.pName;
        EXPECT_EQ(pChunk->GetPlacement(), 0x08800700) << c.pName;
        ASSERT_EQ(history.GetUndoCount(), nUndoCount + 1) << c.pName;
        // Placement and move make two atoms; a change of measure adds a third.
        EXPECT_EQ(LastStep().GetCount(), c.nEndSystem != c.nSystem ? 3u : 2u) << c.pName;

        ASSERT_EQ(history.Undo(), 1) << c.pName;
        EXPECT_EQ(pChunk->GetMeasure(), pStart) << c.pName;
        EXPECT_EQ(pChunk->GetPosition(), 0x1000) << c.pName;
        EXPECT_EQ(pChunk->GetPlacement(), 0x08800400) << c.pName;
        ASSERT_EQ(history.Redo(), 1) << c.pName;
        EXPECT_EQ(pChunk->GetMeasure(), measures[c.nEndSystem]) << c.pName;
        EXPECT_EQ(pChunk->GetPosition(), c.nEndPosition) << c.pName;

        // Clears the measure for the next case, which uses id 50 again.
        DeleteMeasureChunkDirectly(pChunk);
    }
}

// The order of the atoms matters here, not just their number. The exact offset is -102.4, so
// cutting toward zero gives -102 where rounding down would give -103.
TEST_F(PositionedChunkEditTest, ACrossingDragIsOneStepOfPlacementMeasureChangeAndMove)
{
    auto* pChunk = Place<TestSimplePosChunk>(m1, 0x1000, 50, MakeTag("brth"));
    manager.BeginOperation(44090);
    pChunk->MoveToX(TestHotSpot(7, m0, m1), 1000 - 25, 0x08800500, &manager);
    manager.EndOperation();
    // trunc(-25 / 8000 * 32768) = -102.
    EXPECT_EQ(pChunk->GetPosition(), 0x8000 - 102);
    EXPECT_EQ(AtomTypes(), (std::vector<std::string>{typeid(COpMeasureChunkSimplePosPitch).name(),
                                                     typeid(COpMeasureChunkChangeMeasure).name(),
                                                     typeid(COpMeasureChunkMove).name()}));
    EXPECT_EQ(scoretest::ChunksOf(*m0), std::vector<CMeasureChunk*>{pChunk});
    EXPECT_TRUE(m1->GetChunks().empty());
}

// With sub-kind 1 measure, position and placement all stay as they were; 7 is the one that drags.
// A null recorder changes the chunk at once and leaves the history empty.
TEST_F(PositionedChunkEditTest, DragsWithoutRecorderApplyDirectlyAndOtherSubKindsAreIgnored)
{
    auto* pChunk = Place<TestSimplePosChunk>(m1, 0x1000, 50);
    pChunk->MoveToX(TestHotSpot(1, m0, m1), 875, 0x08800700, nullptr);
    EXPECT_EQ(pChunk->GetMeasure(), m1);
    EXPECT_EQ(pChunk->GetPosition(), 0x1000);
    EXPECT_EQ(pChunk->GetPlacement(), 0x08800400);

    pChunk->MoveToX(TestHotSpot(7, m0, m1), 875, 0x08800700, nullptr);
    EXPECT_EQ(pChunk->GetMeasure(), m0);
    EXPECT_EQ(pChunk->GetPosition(), 0x8000 - 512);
    EXPECT_EQ(pChunk->GetPlacement(), 0x08800700);
    EXPECT_EQ(history.GetUndoCount(), 0u);
}

// After the undo the chunk is looked up by id instead of through the old pointer, and the cast
// checks that it has its concrete class, the one the creator builds.
TEST_F(PositionedChunkEditTest, DeletingAHiddenPositionedChunkIsUndoneWithPlacementAndVisibility)
{
    MeasureCreatorScope creator(
        MakeTag("text"), [](int nId, int) { return std::make_unique<TestSimplePosChunk>(nId, MakeTag("text")); });
    auto* pChunk = Place<TestSimplePosChunk>(m1, 0x1800, 50);
    pChunk->SetPlacement(nullptr, 0x08801200);
    CMeasureChunk::SetHidden(pChunk, nullptr, TRUE);

    manager.BeginOperation(44040);
    EXPECT_TRUE(pChunk->Delete(&manager));
    manager.EndOperation();
    EXPECT_TRUE(m1->GetChunks().empty());

    ASSERT_EQ(history.Undo(), 1);
    auto* pBack = dynamic_cast<TestSimplePosChunk*>(m1->FindChunkById(50));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetPosition(), 0x1800);
    EXPECT_EQ(pBack->GetPlacement(), 0x08801200);
    EXPECT_TRUE(pBack->IsHidden());
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_TRUE(m1->GetChunks().empty());
}

// No operation is open when Delete is called, so it records a step of its own under the name id
// 44040. The creator receives only id and kind, so position, placement and hidden flag have to be
// restored separately by the undo.
TEST_F(PositionedChunkEditTest, DeletingASimpleSymbolIsOneStepThatUndoesToKindPositionPlacementAndVisibility)
{
    SimpleCreatorScope creator = TestSimpleCreator(MakeTag("pedl"));
    auto* pChunk = Place<TestSimpleChunk>(m1, 0x2000, 60, MakeTag("pedl"), 9);
    pChunk->SetPlacement(nullptr, 0x087FF800);
    CMeasureChunk::SetHidden(pChunk, nullptr, TRUE);

    EXPECT_TRUE(pChunk->Delete(&manager));
    EXPECT_TRUE(m1->GetChunks().empty());
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(LastStep().GetNameId(), 44040u);

    ASSERT_EQ(history.Undo(), 1);
    auto* pBack = dynamic_cast<TestSimpleChunk*>(m1->FindChunkById(60));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetTag(), MakeTag("pedl"));
    EXPECT_EQ(pBack->GetKind(), 9);
    EXPECT_EQ(pBack->GetPosition(), 0x2000);
    EXPECT_EQ(pBack->GetPlacement(), 0x087FF800);
    EXPECT_TRUE(pBack->IsHidden());
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_TRUE(m1->GetChunks().empty());
}

// Inside an operation the new chunk is recorded as one atom, and the two refused tags add none. A
// manager without a history puts the chunk straight into the measure, and a null manager creates
// nothing.
TEST_F(PositionedChunkEditTest, CreatingASimpleSymbolRecordsOrCreatesDirectlyAndRefusesOtherTags)
{
    SimpleCreatorScope creator = TestSimpleCreator(MakeTag("pedl"));
    // The empty creator replaces whatever is registered for this tag while the test runs.
    const SimpleCreatorScope unregistered(MakeTag("expr"), {});

    manager.BeginOperation(44090);
    CSimpleMeasureChunk* pRecorded = CreateSimpleMeasureChunk(&manager, m1, MakeTag("pedl"), 2, 0x3000);
    EXPECT_EQ(CreateSimpleMeasureChunk(&manager, m1, MakeTag("clef"), 2, 0x3000), nullptr);
    // A simple tag nobody registered creates nothing either.
    EXPECT_EQ(CreateSimpleMeasureChunk(&manager, m1, MakeTag("expr"), 0, 0x3000), nullptr);
    manager.EndOperation();
    ASSERT_NE(pRecorded, nullptr);
    EXPECT_EQ(pRecorded->GetKind(), 2);
    EXPECT_EQ(pRecorded->GetPosition(), 0x3000);
    EXPECT_EQ(LastStep().GetCount(), 1u);
    const int nId = pRecorded->GetObjectId();
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(m1->GetChunks().empty());
    ASSERT_EQ(history.Redo(), 1);
    ASSERT_NE(m1->FindChunkById(nId), nullptr);

    COperationManager direct{&document, nullptr, &grid.counter};
    CSimpleMeasureChunk* pDirect = CreateSimpleMeasureChunk(&direct, m0, MakeTag("pedl"), 1, 0x100);
    ASSERT_NE(pDirect, nullptr);
    EXPECT_EQ(scoretest::ChunksOf(*m0), std::vector<CMeasureChunk*>{pDirect});
    EXPECT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(CreateSimpleMeasureChunk(nullptr, m0, MakeTag("pedl"), 1, 0x100), nullptr);
}

// The copy gets a new id and lands at the source position plus the offset, 0x1000 + 0x200 =
// 0x1200. The source stays where it is, and the undo removes only the copy.
TEST_F(PositionedChunkEditTest, PastingASimpleSymbolInsertsItWithOffsetAndPlacement)
{
    SimpleCreatorScope creator = TestSimpleCreator(MakeTag("expr"));
    auto* pSource = Place<TestSimpleChunk>(m0, 0x1000, 70, MakeTag("expr"), 4);
    pSource->SetPlacement(nullptr, 0x01800300);

    manager.BeginOperation(44090);
    pSource->CopyToMeasure(m2, &manager, nullptr, 0, 0x200);
    manager.EndOperation();
    ASSERT_EQ(m2->GetChunks().size(), 1u);
    auto* pCopy = dynamic_cast<TestSimpleChunk*>(m2->GetChunks().front().get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy->GetObjectId(), 70);
    EXPECT_EQ(pCopy->GetTag(), MakeTag("expr"));
    EXPECT_EQ(pCopy->GetKind(), 4);
    EXPECT_EQ(pCopy->GetPosition(), 0x1200);
    EXPECT_EQ(pCopy->GetPlacement(), 0x01800300);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(m2->GetChunks().empty());
    EXPECT_EQ(scoretest::ChunksOf(*m0), std::vector<CMeasureChunk*>{pSource});
}

// The hot spot's slot 100 is entered twice: behind the 7 already in the row's list, and in the
// chunk's own list. The display item 8 is kept in both places in the same way.
TEST(MeasureSimplePosChunkLayout, OneHotSpotAtTheCellAndOneBoxAroundThePlacement)
{
    // The pools outlive the chunk, which gives its slots back when it goes.
    TestHotSpotPool hotSpots;
    TestDisplayPool items;
    TestGrid grid;
    auto* pChunk = Place<TestSimpleChunk>(grid.Measure(0, 0), 0x4000, 80, MakeTag("brth"), 3);
    // Derives the width from the kind, 3 + 1 = 4, on which the right edge of the box depends.
    pChunk->PostLoad();

    std::vector<int> rowSlots{7};
    const CLayoutCell cell(4321);
    pChunk->AddHotSpots(hotSpots, rowSlots, &cell);
    ASSERT_EQ(hotSpots.made.size(), 1u);
    EXPECT_EQ(hotSpots.made[0].pOwner, pChunk);
    EXPECT_EQ(hotSpots.made[0].x, 4321);
    EXPECT_EQ(hotSpots.made[0].nValue, 0x08800A00);
    EXPECT_EQ(hotSpots.made[0].nKind, 3);
    EXPECT_EQ(hotSpots.made[0].nSubKind, 7);
    EXPECT_EQ(rowSlots, (std::vector<int>{7, 100}));
    EXPECT_EQ(pChunk->GetHotSpots(), std::vector<int>{100});

    std::vector<int> rowItems;
    // Anchor at 50 + 5000; width 4 glyphs of 10 to the right, half a glyph
    // to the left; one step below and two above the placement.
    pChunk->LayoutInRow(items, 50, 10, rowItems);
    ASSERT_EQ(items.made.size(), 1u);
    const TestDisplayPool::Item& item = items.made[0];
    // Position 0x4000 is half of the 8000 wide box, so 1000 + 4000 + 50 puts the anchor at 5050.
    // From there 5 to the left is 5045 and 4 * 10 to the right is 5090. A vertical step is 0x100,
    // counted from the placement 0x08800A00.
    EXPECT_EQ(item.nLeft, 5045);
    EXPECT_EQ(item.nRight, 5090);
    EXPECT_EQ(item.nBottom, 0x08800900);
    EXPECT_EQ(item.nTop, 0x08800C00);
    EXPECT_EQ(item.nAnchorX, 5050);
    EXPECT_EQ(rowItems, std::vector<int>{8});
    EXPECT_EQ(pChunk->GetDisplayItems(), std::vector<int>{8});
}

TEST(MeasureSimplePosChunkFactory, OnlyTheSimpleKindsCanBeRegistered)
{
    for (LONG tag : {MakeTag("brth"), MakeTag("dyns"), MakeTag("expr"), MakeTag("pedl"), MakeTag("temp")})
        EXPECT_TRUE(IsSimpleMeasureChunkTag(tag)) << tag;
    for (LONG tag : {MakeTag("text"), MakeTag("clef"), MakeTag("vert"), MakeTag("temk")})
        EXPECT_FALSE(IsSimpleMeasureChunkTag(tag)) << tag;
    // The call returns the creator registered before, which is empty for a refused tag; the
    // insertion below must still give null.
    EXPECT_FALSE(RegisterSimpleMeasureChunkCreator(MakeTag("text"), [](int nId, int) {
        return std::make_unique<TestSimpleChunk>(nId, MakeTag("text"));
    }));
    TestGrid grid;
    EXPECT_EQ(InsertSimpleMeasureChunkDirectly(MakeTag("text"), 5, 0, grid.Measure(0, 0), 0), nullptr);
    EXPECT_TRUE(grid.Measure(0, 0)->GetChunks().empty());
}

} // namespace
} // namespace tv
