/*
 * Checks how a tuplet scales the notes between its markers, follows them when they move, finds its
 * place and survives storage, undo and pasting. Notes and tuplets are put straight into the first
 * measure with a null manager, so the history holds just the edits a test records itself. Which
 * notes belong to a tuplet depends on its marker positions and its voice, and those notes in turn
 * read their playing length from its ratio. Two tests at the end work without the fixture: one
 * needs a document with a chosen bracket style, the other pastes tuplets, trills and slurs through
 * the same steps.
 */
#include "Score/TupletChunk.h"

#include "../Undo/UndoTestModel.h"
#include "GridTestSupport.h"
#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/StaffPositionWord.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/TrillChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::TestGrid;

// The value code for the sixteenths in the note type test, where it must also come back as the
// result.
constexpr int TUPLET_SIXTEENTH = 6;

class TupletTest : public testing::Test {
protected:
    // Returns the chunk in the slot, not the event, because tuplets collect chunks. For a slot
    // other than 0 the list is {0, nValue}, which leaves slot 0 empty and fills slot 1, so only 0
    // and 1 are usable as nSlot.
    CDurationChunk* Note(int nPosition, int nValue = EIGHTH, int nSlot = 0)
    {
        const int nId = m_nNextId++;
        CVerticalEventChunk* pEvent =
            PlaceEvent(grid.Measure(0, 0), nPosition, nId,
                       nSlot == 0 ? std::initializer_list<int>{nValue} : std::initializer_list<int>{0, nValue});
        AddHead(pEvent, nSlot, 3000 + nId, STAFF_STEP_BOTTOM_LINE + 2);
        return pEvent->GetVoiceChunk(nSlot);
    }
    // The new tuplet starts at 3 in the time of 2 and takes notes of any voice. It isn't recorded.
    // Its views are built here because the drag and tool tests ask for the first one.
    CTupletChunkData* Tuplet(int nBegin, int nEnd)
    {
        CTupletChunkData* pTuplet = CreateTuplet(nullptr, grid.Measure(0, 0), nBegin, grid.Measure(0, 0), nEnd);
        pTuplet->RebuildViews();
        return pTuplet;
    }
    // Gives the record's content without its frame, so that offsets in the result count from the
    // first byte of the body.
    std::vector<BYTE> Body(CTupletChunkData& tuplet)
    {
        CZuzWriter writer{CString()};
        tuplet.WriteRecord(writer);
        return std::vector<BYTE>(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
    }

    // Outlives the views, which withdraw their hot spots from it.
    scoretest::TestHotSpotPool pool;
    // Declared in the order in which they depend on one another: the document holds the grid's
    // address, the history the document's, the manager those of document, history and counter.
    // Destruction runs the other way round.
    TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

// The note at 0x5000 lies outside the markers and serves as the control: it keeps the full eighth
// while the notes inside play 2/3 of it. The one in the second slot is collected too, in order of
// position, since no voice has been set.
TEST_F(TupletTest, ElementsOfItsVoicePlayAtTheRatio)
{
    CDurationChunk* pFirst = Note(0x1000);
    CDurationChunk* pSecond = Note(0x2000);
    CDurationChunk* pOther = Note(0x2000 + 1, EIGHTH, 1);
    CDurationChunk* pThird = Note(0x3000);
    CDurationChunk* pOutside = Note(0x5000);
    CTupletChunkData* pTuplet = Tuplet(0x0FFF, 0x3001);
    ASSERT_NE(pTuplet, nullptr);
    EXPECT_EQ(pTuplet->GetElements(), (std::vector<CDurationChunk*>{pFirst, pSecond, pOther, pThird}));
    const DWORD dwEighth = CDurationChunk::GetNoteValueLength(EIGHTH, 0);
    EXPECT_EQ(pFirst->GetDuration(TRUE), dwEighth * 2 / 3);
    EXPECT_EQ(pOutside->GetDuration(TRUE), dwEighth);
    ASSERT_EQ(pFirst->GetTupletRatios().size(), 1u);
    EXPECT_EQ(pFirst->GetTupletRatios()[0].nActual, 3);
    EXPECT_EQ(pTuplet->GetNextElement(pFirst), pSecond);
    EXPECT_EQ(pTuplet->GetNextElement(pThird), nullptr);
    EXPECT_EQ(GetSpannerElements(*pTuplet), pTuplet->GetElements());

    // Narrowing the voice must also release the notes that drop out, so the first one goes back to
    // its full length.
    pTuplet->ChangeVoice(nullptr, 1);
    EXPECT_EQ(pTuplet->GetElements(), (std::vector<CDurationChunk*>{pOther}));
    EXPECT_EQ(pFirst->GetDuration(TRUE), dwEighth);

    // A count of 0 from a damaged file scales nothing.
    pTuplet->ChangeVoice(nullptr, -1);
    // The voice goes back to -1 first. Otherwise the first note would be outside the tuplet
    // anyway, and its full length would say nothing about the count of 0.
    pTuplet->SetRatio(0, 2, "0");
    EXPECT_EQ(pFirst->GetDuration(TRUE), dwEighth);
    EXPECT_TRUE(pFirst->GetTupletRatios().empty());
}

TEST_F(TupletTest, ItsMarkersFollowTheFirstAndLastElementsEvents)
{
    CDurationChunk* pFirst = Note(0x1000);
    Note(0x2000);
    CDurationChunk* pLast = Note(0x3000);
    CTupletChunkData* pTuplet = Tuplet(0x0FFF, 0x3001);
    ASSERT_EQ(pTuplet->GetElements().size(), 3u);
    // Both moves share one operation, so one undo reverts them together. The markers keep a
    // distance of one position from their events: 0x1800 puts the begin at 0x17FF, 0x3800 the end
    // at 0x3801.
    manager.BeginOperation(44100);
    pFirst->GetVerticalEvent()->MoveTo(&manager, 0x1800);
    pLast->GetVerticalEvent()->MoveTo(&manager, 0x3800);
    manager.EndOperation();
    EXPECT_EQ(pTuplet->GetBeginMarker()->GetPosition(), 0x17FF);
    EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), 0x3801);
    // Forced, an end marker already past the position stays.
    pLast->MoveSpannerEnds(nullptr, 0x3000, FALSE, TRUE);
    EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), 0x3801);
    // Without that flag the end marker goes back to exactly 0x3000, with no extra position added.
    pLast->MoveSpannerEnds(nullptr, 0x3000, FALSE, FALSE);
    EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), 0x3000);
    ASSERT_EQ(history.Undo(), 1);
    // Just the begin marker is compared after the undo, because the end marker was also moved by a
    // call that was not recorded.
    EXPECT_EQ(pTuplet->GetBeginMarker()->GetPosition(), 0x0FFF);
}

// The spacing moves events past where their markers stood: the first
// element right of its begin marker, the last left of its end marker.
TEST_F(TupletTest, AnEventMovingPastItsMarkerStaysInTheTuplet)
{
    CDurationChunk* pFirst = Note(0x1000);
    CDurationChunk* pSecond = Note(0x2000);
    CDurationChunk* pLast = Note(0x3000);
    CTupletChunkData* pTuplet = Tuplet(0x0FFF, 0x3001);
    const std::vector<CDurationChunk*> elements{pFirst, pSecond, pLast};
    ASSERT_EQ(pTuplet->GetElements(), elements);
    // The first event jumps from 0x1000 to 0x1800 and the last falls back from 0x3000 to 0x2800.
    // Each marker must be carried along to one position outside its event, and the elements are
    // compared after each move to show that none was lost on the way.
    pFirst->GetVerticalEvent()->MoveTo(nullptr, 0x1800);
    EXPECT_EQ(pTuplet->GetElements(), elements);
    EXPECT_EQ(pTuplet->GetBeginMarker()->GetPosition(), 0x17FF);
    pLast->GetVerticalEvent()->MoveTo(nullptr, 0x2800);
    EXPECT_EQ(pTuplet->GetElements(), elements);
    EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), 0x2801);
}

// The same approach as for trill records: one full body is cut down to what a version holds. Here
// a missing voice reads as -1, meaning any voice, and missing heights read as the default.
TEST_F(TupletTest, OlderRecordsLackTheVoiceAndTheHeights)
{
    CTupletChunkData tuplet(7);
    tuplet.SetRatio(5, 4, "5");
    COpLongChunkVoice::Change(nullptr, &tuplet, 2);
    COpTupletParam::Change(nullptr, &tuplet, CTupletChunkData::END_LEFT, 0x8800400);
    COpTupletParam::Change(nullptr, &tuplet, CTupletChunkData::END_RIGHT, 0x8800600);
    const std::vector<BYTE> body = Body(tuplet);
    // The offsets used below: the voice byte at 13, the text's encoding byte at 18 and the two
    // heights in the last eight bytes, out of 30 in total.
    ASSERT_EQ(body.size(), 13u + 1 + 4 + 2 + 1 + 1 + 8);
    struct Case {
        WORD wVersion;
        BOOL bVoice, bHeights;
    };
    for (const Case& c : {Case{586, TRUE, TRUE}, Case{523, FALSE, TRUE}, Case{513, FALSE, FALSE}}) {
        SCOPED_TRACE(c.wVersion);
        std::vector<BYTE> old = body;
        // Heights, encoding byte and voice are cut in that order, from the back to the front.
        // Taking the voice out first would move the encoding byte from 18 to 17 and make the
        // second cut remove the wrong byte.
        if (!c.bHeights)
            old.resize(old.size() - 8);
        // Files this old store strings without the encoding byte.
        if (c.wVersion < ZUZ_VERSION_ENCODED_STRINGS)
            old.erase(old.begin() + 13 + 1 + 4);
        if (!c.bVoice)
            old.erase(old.begin() + 13);
        std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CTupletChunkData::TAG, 7, old, c.wVersion);
        const auto* pCopy = TagCast<CTupletChunkData>(pRead.get());
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetActual(), 5);
        EXPECT_EQ(pCopy->GetNormal(), 4);
        EXPECT_EQ(pCopy->GetText(), "5");
        EXPECT_EQ(pCopy->GetVoice(), c.bVoice ? 2 : -1);
        EXPECT_EQ(pCopy->GetLeftPosition(), c.bHeights ? 0x8800400 : CTupletChunkData::DEFAULT_HEIGHT);
        EXPECT_EQ(pCopy->GetRightPosition(), c.bHeights ? 0x8800600 : CTupletChunkData::DEFAULT_HEIGHT);
    }
}

TEST_F(TupletTest, RatiosNameTheirToolTextAndRecognisedNumber)
{
    struct Case {
        int nActual, nNormal, nTool;
        const char* text;
    };
    // Ratios with a tool of their own show just the first number, while others fall back to the
    // custom tool and spell out both, as in 7:2.
    const Case cases[] = {
        {2, 3, TOOL_DUPLET, "2"},      {3, 2, TOOL_TRIPLET, "3"},    {4, 3, TOOL_QUADRUPLET, "4"},
        {5, 4, TOOL_QUINTUPLET, "5"},  {6, 4, TOOL_SEXTUPLET, "6"},  {7, 4, TOOL_SEPTUPLET, "7"},
        {7, 2, TOOL_CUSTOM_RHYTHMIC_GROUP, "7:2"}, {5, 3, TOOL_CUSTOM_RHYTHMIC_GROUP, "5:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CTupletChunkData::GetToolIdOfRatio(c.nActual, c.nNormal), c.nTool);
        // Mind the argument order: the default text takes the normal count first, the tool lookup
        // above takes the actual count first.
        EXPECT_EQ(CTupletChunkData::GetDefaultText(c.nNormal, c.nActual), c.text);
    }
    CTupletChunkData tuplet(1);
    // A recognised 11 yields the plain triplet, 3 in the time of 2. The numbers 9 and 6 bring
    // their own ratio and text along.
    tuplet.SetRecognisedNumber(11);
    EXPECT_EQ(tuplet.GetData(), (tagTupletData{3, 2, "3"}));
    tuplet.SetRecognisedNumber(9);
    EXPECT_EQ(tuplet.GetData(), (tagTupletData{9, 12, "9"}));
    tuplet.SetRecognisedNumber(6);
    EXPECT_EQ(tuplet.GetData(), (tagTupletData{6, 4, "6"}));
    // The first detection ratio stretches: 100 becomes 150, a factor of 3/2.
    EXPECT_EQ(ScaleByTupletRatio(GetTupletDetectionRatios()[0], 100), 150);

    Note(0x1000);
    CTupletChunkData* pTuplet = Tuplet(0x0FFF, 0x1001);
    pTuplet->SetRatio(7, 4, "7");
    EXPECT_EQ(pTuplet->GetFirstView()->GetToolId(), TOOL_SEPTUPLET);
    // 80 * 9 / 8 is 90, and a quarter of that, cut to 22, is added: 112. The drag test below
    // expects the same sum as the offset of the right end.
    EXPECT_EQ(pTuplet->GetEndOverhang(80), 112);
}

// The beam joins three eighths, but the markers enclose only the first two. Fitting pushes the end
// marker to 0x3001, one past the third note, leaves the begin marker alone and has the elements
// collected again by the time it returns.
TEST_F(TupletTest, ARecognisedTupletGrowsOverTheBeamGroupItNearlyCovers)
{
    std::vector<CDurationChunk*> notes;
    for (int i = 1; i <= 3; ++i)
        notes.push_back(Note(i * 0x1000));
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    for (CDurationChunk* pNote : notes)
        pBeam->AddStem(pNote);
    CTupletChunkData* pTuplet = Tuplet(0x0FFF, 0x2001);
    ASSERT_EQ(pTuplet->GetElements().size(), 2u);
    // The signature holds one E0 for each of the two eighths collected so far.
    EXPECT_EQ(pTuplet->GetRhythmSignature(), "E0E0");
    pTuplet->FitToBeams();
    EXPECT_EQ(pTuplet->GetElements(), notes);
    EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), 0x3001);
    EXPECT_EQ(pTuplet->GetBeginMarker()->GetPosition(), 0x0FFF);
}

// The counterpart to the test above: again one note of the beam is left out, but the triplet
// already has its three notes, so it must not grow to the fourth.
TEST_F(TupletTest, AThreeNoteTripletStaysOverItsNotes)
{
    std::vector<CDurationChunk*> notes;
    for (int i = 1; i <= 4; ++i)
        notes.push_back(Note(i * 0x1000));
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    for (CDurationChunk* pNote : notes)
        pBeam->AddStem(pNote);
    CTupletChunkData* pTuplet = Tuplet(0x0FFF, 0x3001);
    pTuplet->FitToBeams();
    EXPECT_EQ(pTuplet->GetElements().size(), 3u);
    EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), 0x3001);
}

// Heights count 0x100 per staff step from 0x8800000, the bottom line, so 0x8800E00 is step 14 and
// 0x87FFA00 is step -6. The heights set beforehand decide the side: the default means above, step
// 0 means below. A bracket then keeps three steps from the notes, but comes no closer to the staff
// than step 14 or step -6. A head at step -6 therefore gives -9, which is 0x87FF700.
TEST_F(TupletTest, TheAutomaticHeightKeepsThreeStepsOutsideTheNotesAndTheStaff)
{
    struct Case {
        int nStep;      // the head's step above the bottom line (an up stem)
        int nHeights;   // both heights before
        int nExpected;
    };
    const Case cases[] = {
        {2, CTupletChunkData::DEFAULT_HEIGHT, 0x8800E00},   // above, inside the staff: step 14
        {11, CTupletChunkData::DEFAULT_HEIGHT, 0x8801500},  // a stem end at step 18: step 21
        {2, 0x8800000, 0x87FFA00},                          // below: never above step -6
        {-6, 0x8800000, 0x87FF700},                         // three steps below the head
    };
    int nPosition = 0x1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStep);
        const int nId = m_nNextId++;
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), nPosition, nId, {EIGHTH});
        AddHead(pEvent, 0, 3000 + nId, STAFF_STEP_BOTTOM_LINE + c.nStep);
        TagCast<CStemChunk>(pEvent->GetVoiceChunk(0))->SortHeads();
        // The markers enclose exactly one position, and each case moves on by 0x1000, so a tuplet
        // never collects the note of another case.
        CTupletChunkData* pTuplet = Tuplet(nPosition - 1, nPosition + 1);
        COpTupletParam::Change(nullptr, pTuplet, CTupletChunkData::END_LEFT, c.nHeights);
        COpTupletParam::Change(nullptr, pTuplet, CTupletChunkData::END_RIGHT, c.nHeights);
        // No side is passed in. It has to be read from the heights set just above, which is why
        // they are changed first.
        pTuplet->PlaceOutsideElements(nullptr);
        EXPECT_EQ(pTuplet->GetLeftPosition(), c.nExpected);
        EXPECT_EQ(pTuplet->GetRightPosition(), c.nExpected);
        nPosition += 0x1000;
    }
}

TEST_F(TupletTest, TheNormalNoteTypeUndoesTheRatio)
{
    struct Case {
        int nValue, nCount, nActual, nNormal, nDivisions, nCode;
    };
    // The expected codes follow if the divisions count a quarter note. With 6 to a quarter a
    // triplet eighth lasts 2, and 2 * 3 / 2 is 3, an eighth again. With 20 to a quarter a
    // quintuplet sixteenth lasts 4, and 4 * 5 / 4 is 5, a sixteenth.
    const Case cases[] = {{EIGHTH, 3, 3, 2, 6, EIGHTH}, {TUPLET_SIXTEENTH, 5, 5, 4, 20, TUPLET_SIXTEENTH}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nActual);
        // A fresh grid for each case, because the tuplet reaches up to 0x7000 and would otherwise
        // also collect the notes of the case before.
        TestGrid local{1, 1};
        for (int i = 0; i < c.nCount; ++i) {
            CVerticalEventChunk* pEvent = PlaceEvent(local.Measure(0, 0), 0x1000 + i * 0x800, 50 + i, {c.nValue});
            AddHead(pEvent, 0, 500 + i, STAFF_STEP_BOTTOM_LINE);
        }
        CTupletChunkData* pTuplet = CreateTuplet(nullptr, local.Measure(0, 0), 0x0FFF, local.Measure(0, 0), 0x7000);
        // The order counts: ratio and elements have to be in place before the time positions are
        // worked out, so that these already reflect the shortened notes.
        pTuplet->SetRatio(c.nActual, c.nNormal, "x");
        pTuplet->CollectElements();
        local.Measure(0, 0)->UpdateTimePositions();
        int nCode = 0;
        // Starts at -1 so that the 0 expected below must have been written by the call.
        int nDots = -1;
        ASSERT_TRUE(pTuplet->GetNormalNoteType(c.nDivisions, nCode, nDots));
        EXPECT_EQ(nCode, c.nCode);
        EXPECT_EQ(nDots, 0);
    }
    // With no elements there is no length to convert, and the call reports failure.
    CTupletChunkData empty(1);
    int nCode = 0;
    int nDots = 0;
    EXPECT_FALSE(empty.GetNormalNoteType(6, nCode, nDots));
}

TEST_F(TupletTest, TheEndsKeepTheirOverhangsAndDragTheirMarkersLessThem)
{
    CTupletChunkData* pTuplet = Tuplet(0x1000, 0x3000);
    auto* pView = static_cast<CTupletChunk*>(pTuplet->GetFirstView());
    ASSERT_NE(pView, nullptr);
    COpTupletParam::Change(nullptr, pTuplet, CTupletChunkData::END_LEFT, 0x8800C00);
    COpTupletParam::Change(nullptr, pTuplet, CTupletChunkData::END_RIGHT, 0x8800E00);
    std::vector<int> row;
    const CLayoutCell cell(300);
    pView->AddHotSpots(pool, row, &cell);
    const CMeasure* pMeasure = grid.Measure(0, 0);
    // The right end overhangs by 9/8 of the spacing unit plus a quarter of that, the left end not
    // at all. Each spot carries its own overhang so that a drag can take it off again before it
    // places the marker.
    const int b = pMeasure->GetSpacingUnit() * 9 / 8;
    ASSERT_EQ(pool.made.size(), 2u);
    const struct {
        int x, y, nNumber, nOffset;
    } spots[] = {{300 + pView->GetBeginX(), 0x8800C00, 1, 0}, {300 + pView->GetEndX(), 0x8800E00, 2, b + b / 4}};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(pool.made[k].x, spots[k].x);
        EXPECT_EQ(pool.made[k].nValue, spots[k].y);
        EXPECT_EQ(pool.made[k].nKind, 3);
        EXPECT_EQ(pool.made[k].nSubKind, spots[k].nNumber);
        EXPECT_EQ(pool.made[k].nOffset, spots[k].nOffset);
        EXPECT_EQ(pool.made[k].nFlags, HOT_SPOT_FLAG_MOVES_ITSELF);
    }

    // One quarter of the measure corresponds to 0x2000 positions, so at(1) should land on 0x2000
    // and at(3) on 0x6000.
    const auto at = [pMeasure](int nQuarters) {
        return pMeasure->GetLayoutLeft() + pMeasure->GetLayoutWidth() * nQuarters / 4;
    };
    const struct {
        size_t nSpot;
        int x;
        // A drag changes the marker and the height of its own end and leaves the other end
        // untouched. This bracket isn't level, so its two heights are independent.
        int nBegin, nEnd, nLeft, nRight;
    } drags[] = {
        {0, at(1), 0x2000, 0x3000, 0x8800400, 0x8800E00},
        {1, at(3) + spots[1].nOffset, 0x1000, 0x6000, 0x8800C00, 0x8800400},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.nSpot);
        manager.BeginOperation(44131);
        // The marker move and the height go into the one operation opened above. The single undo
        // that follows must restore both, which also resets the tuplet for the next drag.
        pTuplet->GetFirstView()->MoveToX(scoretest::TestHotSpot(pool.made[drag.nSpot]), drag.x, 0x8800400, &manager);
        manager.EndOperation();
        EXPECT_EQ(pTuplet->GetBeginMarker()->GetPosition(), drag.nBegin);
        EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), drag.nEnd);
        EXPECT_EQ(pTuplet->GetLeftPosition(), drag.nLeft);
        EXPECT_EQ(pTuplet->GetRightPosition(), drag.nRight);
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(pTuplet->GetBeginMarker()->GetPosition(), 0x1000);
        EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), 0x3000);
        EXPECT_EQ(pTuplet->GetLeftPosition(), 0x8800C00);
        EXPECT_EQ(pTuplet->GetRightPosition(), 0x8800E00);
    }
}

TEST_F(TupletTest, DeletingAndUndoingRestoresRatioTextHeightsVoiceAndVisibility)
{
    Note(0x1000);
    CTupletChunkData* pTuplet = Tuplet(0x0FFF, 0x1001);
    const int nId = pTuplet->GetObjectId();
    // The text differs from the default for 5:4, so it can't be mistaken after the undo for one
    // derived from the ratio.
    pTuplet->SetRatio(5, 4, "quint");
    COpTupletParam::Change(nullptr, pTuplet, CTupletChunkData::END_LEFT, 0x8800300);
    COpTupletParam::Change(nullptr, pTuplet, CTupletChunkData::END_RIGHT, 0x8800500);
    COpLongChunkVoice::Change(nullptr, pTuplet, 1);
    COpHideLongChunk::Change(nullptr, pTuplet, TRUE);
    ASSERT_TRUE(pTuplet->Delete(&manager, 0));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44082u);
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    ASSERT_EQ(history.Undo(), 1);
    // Fetched by id, since the pointer from before the deletion must not be used any more.
    const auto* pBack = TagCast<CTupletChunkData>(grid.Staff(0)->FindSpannerById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetData(), (tagTupletData{5, 4, "quint"}));
    EXPECT_EQ(pBack->GetLeftPosition(), 0x8800300);
    EXPECT_EQ(pBack->GetRightPosition(), 0x8800500);
    EXPECT_EQ(pBack->GetVoice(), 1);
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_NE(pBack->GetBeginMarker(), nullptr);
    EXPECT_NE(pBack->GetEndMarker(), nullptr);
}

// A document whose tuplet style (8208) is the given one.
class StyleDocument : public CScoreDocument {
public:
    explicit StyleDocument(int nStyle)
    {
        // The visible set has to exist before the item can be added to it.
        m_properties.CreateVisibleSet(false);
        auto pItem = std::make_unique<CPropertyItem_int>(8208);
        pItem->Init(nStyle, false);
        m_properties.GetVisibleSet()->AddItem(std::move(pItem));
    }
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100};
};

TEST(TupletStyle, AFlatBracketTakesADraggedHeightAtBothEnds)
{
    // Styles 0 and 3 draw a level bracket, style 1 a sloping one. On a level bracket either end
    // sets both heights. On a sloping one the other end keeps what it had: first the default, then
    // 0x8800200.
    for (const int nStyle : {0, 1, 3}) {
        SCOPED_TRACE(nStyle);
        StyleDocument document(nStyle);
        CScore score;
        // The document is attached before the part is added and is declared ahead of the score, so
        // it also outlives it.
        score.SetDocument(&document);
        CSystemManager& manager = scoretest::AddGridPart(score, 1, 1);
        CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
        CTupletChunkData* pTuplet = CreateTuplet(nullptr, pMeasure, 0x1000, pMeasure, 0x3000);
        ASSERT_NE(pTuplet, nullptr);
        pTuplet->RebuildViews();
        auto* pView = static_cast<CTupletChunk*>(pTuplet->GetFirstView());
        ASSERT_NE(pView, nullptr);
        const BOOL bLevel = nStyle != 1;
        EXPECT_EQ(pView->IsLevel(), bLevel);
        // The x of 0 plays no part in what is compared, and with a null manager the drag is
        // applied without being recorded.
        pView->MoveToX(scoretest::TestHotSpot(CTupletChunk::HOT_SPOT_RIGHT), 0, 0x8800200, nullptr);
        EXPECT_EQ(pTuplet->GetRightPosition(), 0x8800200);
        EXPECT_EQ(pTuplet->GetLeftPosition(), bLevel ? 0x8800200 : CTupletChunkData::DEFAULT_HEIGHT);
        pView->MoveToX(scoretest::TestHotSpot(CTupletChunk::HOT_SPOT_LEFT), 0, 0x8800800, nullptr);
        EXPECT_EQ(pTuplet->GetLeftPosition(), 0x8800800);
        EXPECT_EQ(pTuplet->GetRightPosition(), bLevel ? 0x8800800 : 0x8800200);
        // On a sloping bracket the sum is 0x8800800 + 0x200 - 0x800 = 0x8800200, the right end's
        // height. On a level one it is the shared height.
        EXPECT_EQ(pView->GetEndHeight(), 0x8800800 + (bLevel ? 0 : 0x200 - 0x800));
    }
}

// The spanners between two markers paste alike: markers where the paste
// map sent the source measures' starts, carried on by the offset.
TEST(SpannerPasteTest, MarkersFollowThePastedMeasuresOfEachKind)
{
    const struct {
        LONG tag, begin, end;
        int nPastedVoice;
    } kinds[] = {
        {TAG_TUPLET, TAG_TUPLET_BEGIN, TAG_TUPLET_END, 1},
        {TAG_TRILL, TAG_TRILL_BEGIN, TAG_TRILL_END, 1},
        // A slur's copy takes shape and lengthening, not the voice.
        {TAG_SLUR, TAG_SLUR_BEGIN, TAG_SLUR_END, -1},
    };
    for (const auto& kind : kinds) {
        TestGrid grid{2, 4};
        undotest::TestDocument document{&grid};
        COperationHistory history{&document};
        COperationManager manager{&document, &history, &grid.counter};
        // Applies the three creation steps directly, outside the history, so that the undo at the
        // end concerns the paste alone. The spanner is created first and looked up by id, because
        // both markers need it as their owner.
        const auto make = [&](CMeasure* pBegin, int nBegin, CMeasure* pEnd, int nEnd) {
            const int nId = manager.NextObjectId();
            RecordOrApply(nullptr, std::make_unique<COpLongChunkCreate>(grid.Staff(0), kind.tag, nId, 0));
            CLongChunkData* pSpanner = grid.Staff(0)->FindSpannerById(nId);
            RecordOrApply(nullptr, std::make_unique<COpLongChunkEndCreate>(pSpanner, pBegin, kind.begin,
                                                                           manager.NextObjectId(), nBegin));
            RecordOrApply(nullptr, std::make_unique<COpLongChunkEndCreate>(pSpanner, pEnd, kind.end,
                                                                           manager.NextObjectId(), nEnd));
            return pSpanner;
        };
        CLongChunkData* pSource = make(grid.Measure(0, 0), 0x4000, grid.Measure(0, 1), 0x2000);
        CLongChunkData* pBackwards = make(grid.Measure(0, 0), 0x2000, grid.Measure(0, 0), 0x1000);
        // Its end lies in the fourth measure, which is not pasted. The map has no target for it,
        // so pasting must return null and add nothing to the staff.
        CLongChunkData* pUnpasted = make(grid.Measure(0, 0), 0x1000, grid.Measure(0, 3), 0x1000);
        pSource->ChangeVoice(nullptr, 1);
        // Measures 1 and 2 of staff 0 go into staff 1 from 0x5000 in its
        // second measure on.
        CPasteAssociationsMap map;
        manager.BeginOperation(44093);
        // The measures go first, since this fills the map that the spanners then look up. A
        // measure spans 0x8000 positions: the second one is aimed at 0xD000, which is 0x5000 into
        // the measure after the first target.
        for (int i = 0; i < 2; ++i)
            grid.Measure(0, i)->PasteInto(grid.Measure(1, 1), &manager, &map, nullptr, 0x5000 + i * 0x8000);
        const size_t nBefore = grid.Staff(1)->GetSpanners().size();
        EXPECT_EQ(pUnpasted->PasteInto(grid.Staff(1), &manager, &map, 0, 0x5000), nullptr);
        EXPECT_EQ(grid.Staff(1)->GetSpanners().size(), nBefore);
        CLongChunkData* pCopy = pSource->PasteInto(grid.Staff(1), &manager, &map, 0, 0x5000);
        CLongChunkData* pTurned = pBackwards->PasteInto(grid.Staff(1), &manager, &map, 0, 0x5000);
        manager.EndOperation();
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetTag(), kind.tag);
        EXPECT_EQ(pCopy->GetStaff(), grid.Staff(1));
        EXPECT_EQ(pCopy->GetVoice(), kind.nPastedVoice);
        // 0x4000 + 0x5000 runs 0x1000 into the measure after the one the
        // start of the first source measure went to.
        ASSERT_NE(pCopy->GetBeginMarker(), nullptr);
        EXPECT_EQ(pCopy->GetBeginMarker()->GetTag(), kind.begin);
        EXPECT_EQ(pCopy->GetBeginMarker()->GetMeasure(), grid.Measure(1, 2));
        EXPECT_EQ(pCopy->GetBeginMarker()->GetPosition(), 0x1000);
        ASSERT_NE(pCopy->GetEndMarker(), nullptr);
        // The end's source measure starts at 0x5000 in this measure, and its own 0x2000 on top
        // gives 0x7000.
        EXPECT_EQ(pCopy->GetEndMarker()->GetMeasure(), grid.Measure(1, 2));
        EXPECT_EQ(pCopy->GetEndMarker()->GetPosition(), 0x7000);
        // An end carried before its begin in one measure goes to its end.
        ASSERT_NE(pTurned, nullptr);
        // The begin lands on 0x2000 + 0x5000 = 0x7000, the end on 0x1000 + 0x5000 = 0x6000. That
        // would be in front of the begin, so the end goes to the close of the measure instead.
        EXPECT_EQ(pTurned->GetBeginMarker()->GetMeasure(), grid.Measure(1, 1));
        EXPECT_EQ(pTurned->GetBeginMarker()->GetPosition(), 0x7000);
        EXPECT_EQ(pTurned->GetEndMarker()->GetMeasure(), grid.Measure(1, 1));
        EXPECT_EQ(pTurned->GetEndMarker()->GetPosition(), MEASURE_POSITION_END);

        // The id is kept because the undo removes the copy, after which its pointer must not be
        // touched.
        const int nCopyId = pCopy->GetObjectId();
        history.Undo();
        EXPECT_EQ(grid.Staff(1)->FindSpannerById(nCopyId), nullptr);
    }
}

} // namespace
} // namespace tv
