#include "Score/BarlineChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Layout/LayoutTestScore.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using layouttest::LayoutTestScore;

// One staff of five systems 8000 wide: lines "0 1 2|3 4", each stretched to
// the usable width of 30000, with their rows' items and handles built.
class BarlineDragTest : public ::testing::Test {
protected:
    BarlineDragTest() { Relayout(); }

    // A resize shows each system at its stored width until the next layout.
    void Relayout()
    {
        layout.Paginate();
        for (CLayoutLine* pLine : {Line(0), Line(1)})
            pLine->PrepareRows(FALSE);
    }

    CLayoutLine* Line(int n) const
    {
        return layout.pPart->GetFirstLayoutPage()->GetLines()[static_cast<size_t>(n)].get();
    }
    CLayoutStaffRow* Row(int nLine) const { return Line(nLine)->GetFirstRow(); }
    CBarlineChunk* LeftBarline(int k) const { return layout.System(k)->GetLeftBarline(); }
    CBarlineChunk* RightBarline(int k) const { return layout.System(k)->GetRightBarline(); }
    // The barline's item in the row that is not the separate repeat sign.
    static const CDisplayItem* BarlineItem(const CBarlineChunk* pBarline, const CLayoutStaffRow* pRow)
    {
        for (int nIndex : pRow->GetLineItems()) {
            const CDisplayItem* pItem = pRow->GetPools().items.Get(nIndex);
            if (pItem->GetChunk() == pBarline && (pItem->GetFlags() & CDisplayItem::flagRepeat) == 0)
                return pItem;
        }
        return nullptr;
    }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (int k = 0; k < 5; ++k)
            widths.push_back(layout.System(k)->GetWidth());
        return widths;
    }
    // Drags the handle to its barline's x + nBy in a step of its own.
    void Drag(CChunkHandle* pHandle, int nBy)
    {
        recorder.BeginOperation(44164);
        pHandle->MoveTo(pHandle->GetRow()->GetLeft() + pHandle->GetXOffset() + nBy, 0, &recorder);
        recorder.EndOperation();
    }

    LayoutTestScore layout{1, {8000, 8000, 8000, 8000, 8000}};
    undotest::TestDocument document{&layout.score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &layout.score.GetObjectIdCounter()};
};

TEST_F(BarlineDragTest, HandlesStandAtTheBarlinesButNotAtARowStartOrOnTheRepeatSign)
{
    ASSERT_EQ(layouttest::LayoutText(*layout.pPart), "0 1 2|3 4");
    struct Case {
        int nLine;
        CBarlineChunk* pBarline;
        int nSubKind; // 0: none
    };
    const Case cases[] = {
        {0, LeftBarline(0), 0},
        {0, LeftBarline(1), CBarlineChunk::HOT_SPOT_BETWEEN},
        {0, LeftBarline(2), CBarlineChunk::HOT_SPOT_BETWEEN},
        {0, RightBarline(2), CBarlineChunk::HOT_SPOT_ROW_END},
        {1, LeftBarline(3), 0},
        {1, LeftBarline(4), CBarlineChunk::HOT_SPOT_BETWEEN},
        {1, RightBarline(4), CBarlineChunk::HOT_SPOT_ROW_END},
    };
    for (const Case& c : cases) {
        const CLayoutStaffRow* pRow = Row(c.nLine);
        std::vector<const CChunkHandle*> handles;
        for (int nIndex : pRow->GetHandles())
            if (pRow->GetPools().handles.Get(nIndex)->GetChunk() == c.pBarline)
                handles.push_back(pRow->GetPools().handles.Get(nIndex));
        if (c.nSubKind == 0) {
            EXPECT_TRUE(handles.empty()) << c.pBarline->GetObjectId();
            continue;
        }
        ASSERT_EQ(handles.size(), 1u) << c.pBarline->GetObjectId();
        EXPECT_EQ(handles[0]->GetId(), static_cast<UINT>(c.nSubKind));
        EXPECT_EQ(handles[0]->GetKind(), 2u);
        EXPECT_EQ(handles[0]->GetYValue(), 0x800800);
        EXPECT_EQ(handles[0]->GetFlags(), CChunkHandle::FLAG_MOVES_ITSELF);
        EXPECT_EQ(handles[0]->GetXOffset(), BarlineItem(c.pBarline, pRow)->GetValue());
    }

    // A start repeat that opens a row adds its separate sign, which takes no
    // handle either.
    LeftBarline(3)->ApplyParam(CBarlineChunk::paramKind, CBarlineChunk::kindStartRepeat);
    Line(1)->PrepareRows(FALSE);
    const CLayoutStaffRow* pRow = Row(1);
    const auto items = LeftBarline(3)->GetDisplayItems();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [pRow](int nIndex) {
        return (pRow->GetPools().items.Get(nIndex)->GetFlags() & CDisplayItem::flagRepeat) != 0;
    }));
    for (int nIndex : pRow->GetHandles())
        EXPECT_NE(pRow->GetPools().handles.Get(nIndex)->GetChunk(), LeftBarline(3));
}

TEST_F(BarlineDragTest, DraggingResizesTheSystemsOfItsKindAndUndoes)
{
    const std::vector<int> before = Widths();
    ASSERT_EQ(before, (std::vector<int>{8000, 8000, 8000, 8000, 8000}));
    struct Case {
        int nLine;
        CBarlineChunk* pBarline;
        int nSubKind;
        int nBy;
        std::vector<int> widths;
    };
    // The first line shows each system 10000 wide, the second 15000.
    const Case cases[] = {
        // Between two systems: the one before grows, the one after shrinks.
        {0, LeftBarline(1), CBarlineChunk::HOT_SPOT_BETWEEN, 500, {8500, 7500, 8000, 8000, 8000}},
        {1, LeftBarline(4), CBarlineChunk::HOT_SPOT_BETWEEN, -300, {8000, 8000, 8000, 7700, 8300}},
        // So far that a system would vanish: it keeps a width of 1.
        {0, LeftBarline(2), CBarlineChunk::HOT_SPOT_BETWEEN, 20000, {8000, 15999, 1, 8000, 8000}},
        {0, LeftBarline(2), CBarlineChunk::HOT_SPOT_BETWEEN, -20000, {8000, 1, 15999, 8000, 8000}},
        // A row's end scales every system of its line by the line width.
        {0, RightBarline(2), CBarlineChunk::HOT_SPOT_ROW_END, 3000, {11000, 11000, 11000, 8000, 8000}},
        {1, RightBarline(4), CBarlineChunk::HOT_SPOT_ROW_END, -3000, {8000, 8000, 8000, 13500, 13500}},
    };
    for (const Case& c : cases) {
        Relayout();
        CChunkHandle* pHandle = Row(c.nLine)->FindHandle(c.pBarline, 2, static_cast<UINT>(c.nSubKind));
        ASSERT_NE(pHandle, nullptr) << c.pBarline->GetObjectId();
        Drag(pHandle, c.nBy);
        EXPECT_EQ(Widths(), c.widths) << c.pBarline->GetObjectId() << " by " << c.nBy;
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(Widths(), before);
    }

    // A handle that moves only the start of the system after it.
    Relayout();
    CLayoutStaffRow* pRow = Row(0);
    CChunkHandlePool& handles = pRow->GetPools().handles;
    const int nSlot = handles.NewHotSpot(LeftBarline(1), BarlineItem(LeftBarline(1), pRow)->GetValue(), 0, 2,
                                         CBarlineChunk::HOT_SPOT_SYSTEM_AFTER);
    handles.SetFlags(nSlot, HOT_SPOT_FLAG_MOVES_ITSELF);
    handles.Get(nSlot)->SetRow(pRow);
    Drag(handles.Get(nSlot), 400);
    EXPECT_EQ(Widths(), (std::vector<int>{8000, 7600, 8000, 8000, 8000}));
    handles.Get(nSlot)->Release();
}

TEST_F(BarlineDragTest, ADragEndsTheFreshRecognitionLayout)
{
    layout.score.ApplyParam(0, 1);
    Drag(Row(0)->FindHandle(LeftBarline(1), 2, CBarlineChunk::HOT_SPOT_BETWEEN), 100);
    EXPECT_EQ(layout.score.GetParam(0), 0);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(layout.score.GetParam(0), 1);
    EXPECT_EQ(layout.System(0)->GetWidth(), 8000);
}

TEST(BarlineRepeatSign, OnlyAStartRepeatThatOpensALineHasASeparateSignAndEveryRowHasIt)
{
    // Two staves, lines "0 1 2|3 4": a start repeat inside the first line
    // and one that opens the second.
    LayoutTestScore layout{2, {8000, 8000, 8000, 8000, 8000}};
    CBarlineChunk* pInside = layout.System(1)->GetLeftBarline();
    CBarlineChunk* pOpening = layout.System(3)->GetLeftBarline();
    pInside->ApplyParam(CBarlineChunk::paramKind, CBarlineChunk::kindStartRepeat);
    pOpening->ApplyParam(CBarlineChunk::paramKind, CBarlineChunk::kindEndAndStartRepeat);
    layout.Paginate();
    ASSERT_EQ(layouttest::LayoutText(*layout.pPart), "0 1 2|3 4");
    const auto& lines = layout.pPart->GetFirstLayoutPage()->GetLines();
    for (size_t n = 0; n < lines.size(); ++n) {
        lines[n]->PrepareRows(FALSE);
        ASSERT_EQ(lines[n]->GetRowCount(), 2);
        // The line draws its barlines from its last row, so each row has
        // the sign for hits and the last one for drawing.
        for (const auto& pRow : lines[n]->GetRows()) {
            std::vector<const CChunk*> signs;
            for (int nIndex : pRow->GetLineItems()) {
                const CDisplayItem* pItem = pRow->GetPools().items.Get(nIndex);
                if ((pItem->GetFlags() & CDisplayItem::flagRepeat) != 0)
                    signs.push_back(pItem->GetChunk());
            }
            EXPECT_EQ(signs, n == 0 ? std::vector<const CChunk*>{} : std::vector<const CChunk*>{pOpening})
                << "line " << n;
        }
    }
}

} // namespace
} // namespace tv
