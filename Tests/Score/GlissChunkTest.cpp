/*
 * Checks a glissando between two note heads from insertion to drawing, copying, deletion, storage
 * and a change of staff. The tests place heads on a small grid, call InsertGlissandoToNext on the
 * first one and then look at the glissando from both of its heads and from the staff's spanner
 * list. Edits that have to be undone go through an operation manager, whose history the tests
 * count, undo and redo. The drawing tests add a paint context and a recording device, and compare
 * the recorded lines with the layout x of the stems.
 */
#include "Score/GlissChunk.h"
#include "MidiShadow.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "MIDI/MidiGlissando.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/NoteChunk.h"
#include "Pagging/DrawingTestContext.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

class GlissandoTest : public testing::Test {
protected:
    // A quarter with one head, its stem up unless bDown.
    CNoteChunk* Head(int nSystem, int nPosition, int nStep, BOOL bDown = FALSE)
    {
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, nSystem), nPosition, m_nNextId++, {QUARTER});
        // nStep counts up from the bottom line, so steps 2 and 6 lie four steps apart. Both ids
        // come from one counter: the first call gives event 1 and head 3002, the second event 3
        // and head 3004.
        CNoteChunk* pHead = AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + nStep);
        if (bDown) {
            // A negative length points the stem down. The extent is computed after the new length
            // is stored, so that it describes the stem as it now hangs.
            auto* pStem = static_cast<CStemChunk*>(pHead->GetStem());
            pStem->StoreStemLength(-CStemChunk::DEFAULT_STEM_LENGTH);
            pStem->ComputeExtent();
        }
        return pHead;
    }

    // Members are built in this order and destroyed in reverse. The document, the history and the
    // manager each take the address of members above them, so the order must stay.
    TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

// Drawn at zoom 100 on a row of line spacing 100.
class GlissandoDrawingTest : public GlissandoTest, public test::DrawingFixture {
protected:
    GlissandoDrawingTest()
    {
        // The row is added under a key before SetCurrentStaff picks it by that same key. The tests
        // ask this context for the y values they expect.
        context.ResetPages(CPaintContext::ARRANGE_PRINT);
        context.AddPage(test::DrawingPageKey(), 100000, 20000, 0, 0, 0, 0, 0, 0, FALSE);
        context.AddStaffRow(0, test::DrawingRowKey(0), 0, 1000, 100, 0, 1, FALSE, FALSE, TRUE, TRUE, FALSE, {},
                            0x8008, 0x8000);
        context.SetCurrentStaff(test::DrawingRowKey(0));
    }
    // The line each view draws, its item standing at the view's begin x.
    std::vector<QLineF> DrawnLines(const CGlissChunkData& glissando)
    {
        // Records of an earlier call are dropped first, so the result holds the lines of this call
        // alone, in the order of the views.
        device.Clear();
        CScoreObjectList views;
        const_cast<CGlissChunkData&>(glissando).CollectViews(views);
        for (CScoreObject* pObject : views) {
            auto* pView = static_cast<CGlissChunk*>(pObject);
            CDisplayItem item;
            item.SetItem(nullptr, pView->GetBeginX(), 0, pView->GetEndX(), 0, pView->GetBeginX());
            pView->Draw(context, &item, CPaintContext::COLOR_FULL, 0);
        }
        std::vector<QLineF> lines;
        for (const test::PaintRecord& record : Of(test::PaintRecord::Line)) {
            // A view draws the whole line even where it leaves its own measure, so a line recorded
            // without a clip fails the test.
            EXPECT_TRUE(record.clipped);
            lines.emplace_back(record.points[0], record.points[1]);
        }
        return lines;
    }
};

TEST_F(GlissandoDrawingTest, TheLineKeepsItsInsetsFromTheStemsByTheHeadsSides)
{
    // A head left of an up stem is displaced: the line starts 0.3 staff
    // space after its stem, else 1.3; it ends 1.3 before a displaced head's
    // stem, else 0.3.
    struct Case {
        BOOL bFirstDown, bSecondDown;
        int nStartInset, nEndInset;
    };
    // At line spacing 100 the insets are 30 and 130 units. With stems 2000 apart, up then down
    // gives a line of 2000 - 30 - 30 = 1940, and down then up one of 2000 - 130 - 130 = 1740.
    for (const Case& c : {Case{FALSE, TRUE, 30, 30}, Case{TRUE, FALSE, 130, 130}}) {
        SCOPED_TRACE(c.nStartInset);
        CNoteChunk* pFirst = Head(0, 0x1000, 2, c.bFirstDown);
        CNoteChunk* pSecond = Head(0, 0x3000, 6, c.bSecondDown);
        CGlissChunkData* pGlissando = pFirst->InsertGlissandoToNext(&manager);
        ASSERT_NE(pGlissando, nullptr);
        ASSERT_EQ(pGlissando->GetSecondHead(), pSecond);
        const int xFirst = pFirst->GetStem()->GetLayoutX();
        const int xSecond = pSecond->GetStem()->GetLayoutX();
        ASSERT_EQ(xSecond - xFirst, 2000);
        const std::vector<QLineF> lines = DrawnLines(*pGlissando);
        ASSERT_EQ(lines.size(), 1u);
        // The device takes pixel centres: half a unit on.
        EXPECT_EQ(lines[0].x1(), xFirst + c.nStartInset + 0.5);
        EXPECT_EQ(lines[0].x2(), xSecond - c.nEndInset + 0.5);
        // One step below each head.
        EXPECT_EQ(lines[0].y1(), context.PositionToY(pFirst->GetPitchPosition() * 256 - 256) + 0.5);
        // PositionToY takes 256 units to a staff step, so subtracting 256 moves one step down.
        EXPECT_EQ(lines[0].y2(), context.PositionToY(pSecond->GetPitchPosition() * 256 - 256) + 0.5);
        // The next case places its heads at the same two positions, so the measure is emptied
        // here. The glissando goes before the events that hold its heads.
        pGlissando->Delete(nullptr, 0);
        for (CNoteChunk* pHead : {pFirst, pSecond})
            grid.Measure(0, 0)->RemoveChunk(pHead->GetStem()->GetVerticalEvent(), TRUE, nullptr);
    }
}

TEST_F(GlissandoDrawingTest, AcrossTheBarlineEachViewDrawsItsPartOfOneLine)
{
    CNoteChunk* pFirst = Head(0, 0x6000, 2);
    Head(1, 0x1000, 6, TRUE);
    CGlissChunkData* pGlissando = pFirst->InsertGlissandoToNext(&manager);
    ASSERT_NE(pGlissando, nullptr);
    CScoreObjectList collected;
    pGlissando->CollectViews(collected);
    // CollectViews fills a list; the copy allows access by index. The view of the measure where
    // the line begins has to come first.
    const std::vector<CScoreObject*> views(collected.begin(), collected.end());
    ASSERT_EQ(views.size(), 2u);
    EXPECT_TRUE(static_cast<CGlissChunk*>(views[0])->IsFirstView());
    EXPECT_TRUE(static_cast<CGlissChunk*>(views[1])->IsLastView());
    EXPECT_EQ(static_cast<CGlissChunk*>(views[0])->GetMeasure(), grid.Measure(0, 0));
    EXPECT_EQ(static_cast<CGlissChunk*>(views[1])->GetMeasure(), grid.Measure(0, 1));
    const std::vector<QLineF> lines = DrawnLines(*pGlissando);
    ASSERT_EQ(lines.size(), 2u);
    // The same line, in the coordinates of each view's measure.
    EXPECT_EQ(lines[0].dx(), lines[1].dx());
    EXPECT_EQ(lines[0].dy(), lines[1].dy());
    // The first stem points up and the second down, so both ends take the short inset of 30, as
    // they do within one measure.
    EXPECT_EQ(lines[0].dx(), pGlissando->GetLength() - 30 - 30);
}

TEST_F(GlissandoTest, InsertingLinksTheHeadAtTheSameIndexOfTheNextStemOfTheVoice)
{
    CNoteChunk* pFirst = Head(0, 0x1000, 2);
    CNoteChunk* pSecond = Head(0, 0x3000, 6);
    scoretest::MidiShadow midi(grid, 1, 2);
    // The heads get their MIDI links before the insertion, because the glissando's own partner is
    // expected below to hold both of them in order.
    midi.LinkHeads();
    EXPECT_EQ(pFirst->FindGlissandoTarget(), pSecond);
    // The last head of the voice has nothing to slide to: the search gives null, and so does the
    // insertion.
    EXPECT_EQ(pSecond->FindGlissandoTarget(), nullptr);
    EXPECT_EQ(pSecond->InsertGlissandoToNext(&manager), nullptr);
    CGlissChunkData* pGlissando = pFirst->InsertGlissandoToNext(&manager);
    ASSERT_NE(pGlissando, nullptr);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44079u);
    // GetGlissando takes the direction: FALSE asks for the one that starts at the head, TRUE for
    // the one that ends there.
    EXPECT_EQ(pFirst->GetGlissando(FALSE), pGlissando);
    EXPECT_EQ(pSecond->GetGlissando(TRUE), pGlissando);
    EXPECT_EQ(pFirst->GetGlissando(TRUE), nullptr);
    EXPECT_TRUE(pGlissando->IsComplete());
    EXPECT_EQ(scoretest::HeldHeads(*pGlissando->GetMidiPartner()),
              (std::vector<const CNoteBaseChunk*>{pFirst, pSecond}));
    EXPECT_EQ(pGlissando->GetFirstView()->GetToolId(), 0);
}

// A head's record names one glissando each way: a second one from the
// head, or into a head that ends one, would not load. It is not made.
TEST_F(GlissandoTest, AHeadStartsAndEndsOneGlissandoAtMost)
{
    CNoteChunk* pFirst = Head(0, 0x1000, 2);
    CNoteChunk* pSecond = Head(0, 0x3000, 6);
    ASSERT_NE(pFirst->InsertGlissandoToNext(&manager), nullptr);
    // Taken after the one insertion that succeeds, so a refused insertion that still opened an
    // undo step would show up in the count.
    const UINT nSteps = history.GetUndoCount();
    EXPECT_EQ(pFirst->InsertGlissandoToNext(&manager), nullptr);
    // A head placed between them has the second head as its target.
    CNoteChunk* pBetween = Head(0, 0x2000, 4);
    // The target is found here, so the refusal below comes from the second head already ending a
    // glissando and not from a failed search.
    ASSERT_EQ(pBetween->FindGlissandoTarget(), pSecond);
    EXPECT_EQ(pBetween->InsertGlissandoToNext(&manager), nullptr);
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_EQ(grid.Staff(0)->GetSpanners().size(), 1u);
}

TEST_F(GlissandoTest, ASelectedFirstHeadCopiesTheGlissandoWithBothHeads)
{
    CNoteChunk* pFirst = Head(0, 0x1000, 2);
    CNoteChunk* pSecond = Head(0, 0x3000, 6);
    CGlissChunkData* pGlissando = pFirst->InsertGlissandoToNext(&manager);
    // Selecting the second head alone marks nothing. The first head decides, and marking then
    // reaches the second head too, although that head's selection has not changed in between.
    pSecond->Select();
    EXPECT_FALSE(pGlissando->MarkFromSelection());
    EXPECT_FALSE(pSecond->IsCopyMarked());
    pFirst->Select();
    EXPECT_TRUE(pGlissando->MarkFromSelection());
    EXPECT_TRUE(pSecond->IsCopyMarked());
    // The glissando counts as marked only while both heads are: clearing the mark of one end is
    // enough to unmark it.
    pSecond->SetCopyMark(FALSE);
    EXPECT_FALSE(pGlissando->IsCopyMarked());
}

TEST_F(GlissandoTest, DeletingAndUndoingKeepsTheHeadsInTheirRoles)
{
    CNoteChunk* pFirst = Head(0, 0x1000, 2);
    CNoteChunk* pSecond = Head(1, 0x1000, 6);
    // The id is kept instead of the pointer, because the object is looked up again in the staff
    // after the deletion is undone.
    const int nId = pFirst->InsertGlissandoToNext(&manager)->GetObjectId();
    pFirst->DeleteOutgoingGlissando(&manager);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44080u);
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(pFirst->GetGlissando(FALSE), nullptr);
    EXPECT_EQ(pSecond->GetGlissando(TRUE), nullptr);

    // One undo must restore the staff's entry, the order of first and second head, and the links
    // held by the heads themselves.
    ASSERT_EQ(history.Undo(), 1);
    const auto* pBack = TagCast<CGlissChunkData>(grid.Staff(0)->FindSpannerById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetFirstHead(), pFirst);
    EXPECT_EQ(pBack->GetSecondHead(), pSecond);
    EXPECT_EQ(pFirst->GetGlissando(FALSE), pBack);
    EXPECT_EQ(pSecond->GetGlissando(TRUE), pBack);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pFirst->GetGlissando(FALSE), nullptr);
}

TEST_F(GlissandoTest, DeletingAHeadDeletesItsGlissandosInTheSameStep)
{
    CNoteChunk* pFirst = Head(0, 0x1000, 2);
    CNoteChunk* pMiddle = Head(0, 0x3000, 4);
    CNoteChunk* pLast = Head(0, 0x5000, 6);
    // The middle head ends one glissando and starts another, so its deletion has to take both
    // along, and a single undo has to bring both back.
    pFirst->InsertGlissandoToNext(&manager);
    pMiddle->InsertGlissandoToNext(&manager);
    ASSERT_TRUE(pMiddle->Delete(&manager));
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(pFirst->GetGlissando(FALSE), nullptr);
    EXPECT_EQ(pLast->GetGlissando(TRUE), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(grid.Staff(0)->GetSpanners().size(), 2u);
}

TEST_F(GlissandoTest, TheRecordsNameTheHeadsAndTheHeadsTheGlissando)
{
    CNoteChunk* pFirst = Head(0, 0x1000, 2);
    CNoteChunk* pSecond = Head(0, 0x3000, 6);
    CGlissChunkData* pGlissando = pFirst->InsertGlissandoToNext(&manager);
    // The writer serves as a memory buffer. The frame in front of the record is skipped below,
    // since ReadRecord is given the tag and the body separately.
    CZuzWriter writer{CString()};
    pGlissando->WriteRecord(writer);
    const std::vector<BYTE> body(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
    ASSERT_EQ(body.size(), 13u + 4 + 4);
    std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CGlissChunkData::TAG, 9, body);
    ASSERT_NE(TagCast<CGlissChunkData>(pRead.get()), nullptr);
    // The object read back knows its heads as ids, the first head before the second. Swapping them
    // would turn the slide around.
    EXPECT_EQ(pRead->GetReferenceLists()[CGlissChunkData::HEAD_ID_LIST],
              (std::vector<int>{pFirst->GetObjectId(), pSecond->GetObjectId()}));

    // Stem id, position, 4 bytes, the count, two tie ids: then the incoming
    // and outgoing glissando ids.
    constexpr size_t LINKS = 4 + 4 + 4 + 2 + 8;
    // Ids are stored with the high byte first: the bytes 00 00 0B BA give 3002. The incoming id
    // starts at LINKS, 22 bytes into the body, the outgoing one at 26.
    const auto idAt = [](const std::vector<BYTE>& record, size_t n) {
        return (record[n] << 24) | (record[n + 1] << 16) | (record[n + 2] << 8) | record[n + 3];
    };
    const std::vector<BYTE> first = scoretest::RecordBody(*pFirst);
    const std::vector<BYTE> second = scoretest::RecordBody(*pSecond);
    // An id of 0 says that there is no glissando in that direction.
    EXPECT_EQ(idAt(first, LINKS), 0);
    EXPECT_EQ(idAt(first, LINKS + 4), pGlissando->GetObjectId());
    EXPECT_EQ(idAt(second, LINKS), pGlissando->GetObjectId());
    EXPECT_EQ(idAt(second, LINKS + 4), 0);
}

TEST_F(GlissandoTest, HeadsMovedToAnotherStaffTakeTheGlissandoAlong)
{
    // The fixture's grid has a single staff, so this test builds its own grid with two, along with
    // a document, history and manager for it.
    TestGrid twoStaves{2, 1};
    undotest::TestDocument twoDocument{&twoStaves};
    COperationHistory twoHistory{&twoDocument};
    COperationManager twoManager{&twoDocument, &twoHistory, &twoStaves.counter};
    std::vector<CNoteChunk*> heads;
    for (const int nPosition : {0x1000, 0x3000}) {
        CVerticalEventChunk* pEvent = PlaceEvent(twoStaves.Measure(0, 0), nPosition, m_nNextId++, {QUARTER});
        heads.push_back(AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + 2));
    }
    CGlissChunkData* pGlissando = heads[0]->InsertGlissandoToNext(&twoManager);
    ASSERT_NE(pGlissando, nullptr);
    // One event over: the heads lie in two staves and the glissando goes.
    CVerticalEventChunk* pSecondEvent = heads[1]->GetStem()->GetVerticalEvent();
    // The event moves without a manager, so the move is no part of the operation below. Undoing
    // that operation brings back the glissando but leaves this event in the second staff.
    pSecondEvent->ChangeMeasure(nullptr, twoStaves.Measure(1, 0));
    twoManager.BeginOperation(IDS_DELETE_SYMBOL);
    pGlissando->MoveToMarkersStaff(&twoManager);
    twoManager.EndOperation();
    EXPECT_TRUE(twoStaves.Staff(0)->GetSpanners().empty());
    ASSERT_EQ(twoHistory.Undo(), 1);
    // Both over: it moves to their staff.
    pGlissando = heads[0]->GetGlissando(FALSE);
    ASSERT_NE(pGlissando, nullptr);
    // The second event is still in the second staff, so moving the first one is enough to bring
    // both heads together again.
    heads[0]->GetStem()->GetVerticalEvent()->ChangeMeasure(nullptr, twoStaves.Measure(1, 0));
    twoManager.BeginOperation(IDS_DELETE_SYMBOL);
    pGlissando->MoveToMarkersStaff(&twoManager);
    twoManager.EndOperation();
    EXPECT_EQ(pGlissando->GetStaff(), twoStaves.Staff(1));
    EXPECT_TRUE(twoStaves.Staff(0)->GetSpanners().empty());
}

} // namespace
} // namespace tv
