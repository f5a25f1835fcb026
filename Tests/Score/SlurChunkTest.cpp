/*
 * Checks slurs from their default shape and file record to their views, hot spots and undo steps.
 * Most tests place stems on a small grid, create a slur between two positions and refresh the
 * staff's spanners, which collects the stems between the slur's markers as its anchors and sets
 * the end marker just behind the last. Heights carry 256 units to a staff step; the two inner
 * points hold offsets from their own ends, not places on the staff. Calls given a manager are
 * recorded and checked through the shared history, while those given nullptr just set up a state.
 */
#include "Score/SlurChunk.h"
#include "MidiShadow.h"

#include "../Undo/UndoTestModel.h"
#include "MIDI/MidiSlur.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

#include <array>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::TestGrid;
using scoretest::TestHotSpotPool;

// The manager takes pointers to the document, the history and the grid's counter, and the document
// one to the grid. The members are therefore declared in that order, so that each is destroyed
// before what it points to.
class SlurTest : public testing::Test {
protected:
    // Places an event with one eighth note on step 2 in the staff's measure of the given system.
    // Head ids start from 3000 to keep clear of the event ids, and for slot 1 the list gives slot
    // 0 a length of 0, so that the eighth lands in the second voice.
    CStemChunk* Stem(int nSystem, int nPosition, int nSlot = 0)
    {
        const int nId = m_nNextId++;
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, nSystem), nPosition, nId,
                                                 nSlot == 0 ? std::initializer_list<int>{EIGHTH}
                                                            : std::initializer_list<int>{0, EIGHTH});
        AddHead(pEvent, nSlot, 3000 + nId, STAFF_STEP_BOTTOM_LINE + 2);
        return TagCast<CStemChunk>(pEvent->GetVoiceChunk(nSlot));
    }
    // The slur is created in an operation of its own, so a later Undo in a test takes back the
    // step under test and leaves the slur. The refresh comes after the operation and outside the
    // history; tests can read the anchors and the end marker's settled place right away.
    CSlurChunkData* Slur(int nBeginSystem, int nBegin, int nEndSystem, int nEnd)
    {
        manager.BeginOperation(44100);
        CSlurChunkData* pSlur =
            CreateSlur(&manager, grid.Measure(0, nBeginSystem), nBegin, grid.Measure(0, nEndSystem), nEnd);
        manager.EndOperation();
        grid.Staff(0)->RefreshSpanners();
        return pSlur;
    }

    // Outlives the views, which withdraw their hot spots from it.
    scoretest::TestHotSpotPool pool;
    TestGrid grid{1, 3};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

TEST_F(SlurTest, ANewSlurCurvesUpTwoStepsAboveTheStaffAndAnOldFileGetsItsStaffReference)
{
    CSlurChunkData slur(5);
    // The low word counts 256 to a step: 0xA00 is 10 steps, two above the top line at step 8.
    EXPECT_EQ(slur.GetPoint(0).y, 0x8800A00);
    EXPECT_EQ(slur.GetPoint(3).y, 0x8800A00);
    EXPECT_EQ(slur.GetPoint(1), (tagArcPoint{600, 375}));
    EXPECT_EQ(slur.GetPoint(2), (tagArcPoint{600, 375}));
    EXPECT_FALSE(slur.IsCurveBelow());
    EXPECT_EQ(slur.GetVoice(), -1);
    EXPECT_EQ(slur.GetExtendDuration(), CSlurChunkData::DEFAULT_EXTEND_DURATION);
    EXPECT_FALSE(slur.IsExtendDurationOff());
    ASSERT_NE(slur.GetMidiSlur(), nullptr);
    EXPECT_EQ(slur.GetSyncPartner(), slur.GetMidiSlur());

    // The first height lacks the bit 0x08000000 and must come back with it, as 0x08800A00. The
    // second has a different high byte, 0x20, and must come back unchanged.
    COpArcChangePoint::Change(nullptr, &slur, 0, {7, 0x00800A00});
    COpArcChangePoint::Change(nullptr, &slur, 3, {9, 0x20800400});
    // The second argument is the switch: FALSE turns the extension off but still stores the 30,
    // and both have to survive the record.
    slur.SetExtendDurationValue(30, FALSE);
    CZuzWriter writer{CString()};
    slur.WriteRecord(writer);
    // ReadRecord takes the body alone, so the frame in front of it is cut off.
    std::vector<BYTE> body(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
    ASSERT_EQ(body.size(), 13u + 32 + 3);
    // The last byte is the spare flag. Written as 7 it must read back as 1, so a nonzero value is
    // reduced to a plain flag.
    body.back() = 7;
    std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CSlurChunkData::TAG, 5, body);
    const auto* pCopy = TagCast<CSlurChunkData>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetPoint(0), (tagArcPoint{7, 0x08800A00}));
    EXPECT_EQ(pCopy->GetPoint(3), (tagArcPoint{9, 0x20800400}));
    EXPECT_EQ(pCopy->GetExtendDuration(), 30);
    EXPECT_TRUE(pCopy->IsExtendDurationOff());
    EXPECT_EQ(pCopy->GetSpareFlag(), 1);
}

// Only the heights of the control points change; their x values, 600 and 700, stay. With ends
// 0x800 = 2048 apart, one control point gets 1536, three quarters of the difference, and the other
// 375. The larger offset goes to the lower end when the curve is above and to the higher end when
// it is below. Ends just 0x64 = 100 apart give both points 512, each with the sign it had.
TEST_F(SlurTest, ControlPointsSuitTheEnds)
{
    struct Case {
        const char* name;
        int a, b;       // heights of P0 and P3
        int h1, h2;     // control heights before
        int n1, n2;     // and after
    };
    const Case cases[] = {
        {"close ends keep their signs", 0x8800000, 0x8800064, -300, 300, -512, 512},
        {"end lower, below", 0x8800800, 0x8800000, -300, -300, -1536, -375},
        {"end lower, above", 0x8800800, 0x8800000, 300, 300, 375, 1536},
        {"end higher, above", 0x8800000, 0x8800800, 300, 300, 1536, 375},
        {"end higher, below", 0x8800000, 0x8800800, -300, -300, -375, -1536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSlurChunkData slur(5);
        COpArcChangePoint::Change(nullptr, &slur, 0, {0, c.a});
        COpArcChangePoint::Change(nullptr, &slur, 3, {0, c.b});
        COpArcChangePoint::Change(nullptr, &slur, 1, {600, c.h1});
        COpArcChangePoint::Change(nullptr, &slur, 2, {700, c.h2});
        slur.AdjustControlPoints(nullptr);
        EXPECT_EQ(slur.GetPoint(1), (tagArcPoint{600, c.n1}));
        EXPECT_EQ(slur.GetPoint(2), (tagArcPoint{700, c.n2}));
    }
}

// The height passed in is a place on the staff, and the point stores its distance from its own
// end. A distance under one step is widened to 256 with its sign kept, so y0 + 1 gives 256; a
// distance of 0 counts as below and gives -256. The x stops at 0: 600 - 1000 becomes 0, not -400.
TEST_F(SlurTest, ADraggedControlPointKeepsOneStepFromItsEnd)
{
    CSlurChunkData slur(5);
    const int y0 = slur.GetPoint(0).y;
    struct Case {
        int nIndex, nDeltaX, y;
        tagArcPoint expected;
    };
    const Case cases[] = {
        {1, 100, y0 + 1, {700, 256}},
        {1, 0, y0, {600, -256}},
        {1, -1000, y0 - 900, {0, -900}},
        {2, 50, y0 + 300, {650, 300}},
    };
    // Both points are set back before each drag, so that no case builds on the one before.
    for (const Case& c : cases) {
        COpArcChangePoint::Change(nullptr, &slur, 1, {600, 375});
        COpArcChangePoint::Change(nullptr, &slur, 2, {600, 375});
        slur.DragControlPoint(nullptr, c.nIndex, c.nDeltaX, c.y);
        EXPECT_EQ(slur.GetPoint(c.nIndex), c.expected) << c.nIndex << " " << c.y - y0;
    }
}

// The slur runs from 0x1000 in the first system to 0x5000 in the second, so the stem at 0x6000
// stays outside. With the default voice -1 it takes stems of both voices. The end marker is then
// drawn back from 0x5000 to 0x1001, one behind the last stem at 0x1000.
TEST_F(SlurTest, TheSlurCollectsTheStemsOfItsVoiceAndItsEndFollowsTheLast)
{
    CStemChunk* pFirst = Stem(0, 0x2000);
    CStemChunk* pOther = Stem(0, 0x3000, 1);
    CStemChunk* pLast = Stem(1, 0x1000);
    CStemChunk* pAfter = Stem(1, 0x6000);
    // The heads are linked to their MIDI side before the slur is created, so that the slur's MIDI
    // counterpart can be asked below which heads it holds.
    scoretest::MidiShadow midi(grid, 1, 3);
    midi.LinkHeads();
    CSlurChunkData* pSlur = Slur(0, 0x1000, 1, 0x5000);
    ASSERT_NE(pSlur, nullptr);
    EXPECT_EQ(pSlur->GetAnchors(), (std::vector<CStemChunk*>{pFirst, pOther, pLast}));
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x1001);
    EXPECT_EQ(pSlur->CountAnchorEvents(), 3);
    EXPECT_TRUE(pSlur->StartsAtEvent(pFirst->GetVerticalEvent()));
    EXPECT_TRUE(pSlur->EndsAtEvent(pLast->GetVerticalEvent()));
    EXPECT_EQ(pFirst->GetSlur(0), pSlur);
    EXPECT_EQ(pAfter->GetSlur(0), nullptr);
    EXPECT_TRUE(scoretest::HoldsHead(*pSlur->GetMidiSlur(), pFirst->GetHead(0)));
    EXPECT_EQ(pSlur->GetFirstView()->GetMeasure(), grid.Measure(0, 0));
    EXPECT_EQ(pSlur->GetLastView()->GetMeasure(), grid.Measure(0, 1));

    // Changing the voice collects the stems again at once, without a refresh by the test. The stem
    // of the other voice must drop out on both sides: its own link to the slur and its head in the
    // MIDI slur.
    pSlur->ChangeVoice(nullptr, 0);
    EXPECT_EQ(pSlur->GetAnchors(), (std::vector<CStemChunk*>{pFirst, pLast}));
    EXPECT_EQ(pOther->GetSlur(0), nullptr);
    EXPECT_FALSE(scoretest::HoldsHead(*pSlur->GetMidiSlur(), pOther->GetHead(0)));
}

// Behind a last stem of an earlier measure the end marker would pass the
// stems of its own measure, and the next refresh would collect them and
// move it again, unrecorded: it stays where it was put.
TEST_F(SlurTest, TheEndMarkerStaysWhenTheLastStemIsInAnEarlierMeasure)
{
    CStemChunk* pFirst = Stem(0, 0x6000);
    // This stem lies behind the end marker at 0x0800. Were the marker moved to 0x6001, behind the
    // last stem's position, the stem at 0x1000 would fall inside the slur.
    Stem(1, 0x1000);
    CSlurChunkData* pSlur = Slur(0, 0x1000, 1, 0x0800);
    ASSERT_NE(pSlur, nullptr);
    EXPECT_EQ(pSlur->GetAnchors(), (std::vector<CStemChunk*>{pFirst}));
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x0800);
    // A second refresh must change nothing, which shows that the first one reached a stable state.
    grid.Staff(0)->RefreshSpanners();
    EXPECT_EQ(pSlur->GetAnchors(), (std::vector<CStemChunk*>{pFirst}));
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x0800);
}

// The end marker of a slur over one event stays where it was when the
// event moves back; the rescale records its move behind the event, so
// that undo and redo give it back without a refresh.
TEST_F(SlurTest, ARescaleRecordsTheEndMarkerOfASlurOverOneEvent)
{
    CStemChunk* pOnly = Stem(0, 0x4000);
    CSlurChunkData* pSlur = Slur(0, 0x3800, 0, 0x6000);
    ASSERT_NE(pSlur, nullptr);
    ASSERT_EQ(pSlur->GetAnchors().size(), 1u);
    ASSERT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x4001);
    manager.BeginOperation(44100);
    // A whole measure spans 0x8000, so squeezing it into 0 .. 0x4000 halves the positions: the
    // event goes from 0x4000 to 0x2000. Halving 0x4001 in integers would also give 0x2000, level
    // with the event, so the marker has to be set behind it anew.
    grid.Measure(0, 0)->RescaleChunks(0, 0x4000, &manager);
    manager.EndOperation();
    EXPECT_EQ(pOnly->GetVerticalEvent()->GetPosition(), 0x2000);
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x2001);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x4001);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x2001);
}

// A measure merged into the one before brings a slur's end marker along
// into the measure of the slur's stems: the merge records the marker's
// move behind the last of them, which a later refresh finds in place, and
// redo puts it there too.
TEST_F(SlurTest, AMergeRecordsTheEndMarkerOfASlurThatNowSharesItsStemsMeasure)
{
    struct Case {
        int nStem0;
        int nStem1;
        int nBegin;
        int nEnd;
        BOOL bKeepPositions;
    };
    // In each case the begin marker lies before the first stem and the end marker before the
    // second, so ahead of the merge the slur holds the first stem alone. The cases vary the
    // positions and whether the merge keeps them.
    const Case cases[] = {
        {0x2000, 0x4000, 0x1000, 0x0800, TRUE},
        {0x2000, 0x4000, 0x1000, 0x0800, FALSE},
        {0x6000, 0x4000, 0x5000, 0x2000, FALSE},
        {0x1000, 0x6000, 0x0800, 0x5000, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStem0);
        SCOPED_TRACE(c.bKeepPositions);
        // Each case has its own grid and history, since a merge changes the measures for good. The
        // fixture's grid is not touched.
        TestGrid caseGrid{1, 2};
        undotest::TestDocument caseDocument{&caseGrid};
        COperationHistory caseHistory{&caseDocument};
        COperationManager caseManager{&caseDocument, &caseHistory, &caseGrid.counter};
        for (const auto& [nSystem, nPosition] : {std::pair{0, c.nStem0}, std::pair{1, c.nStem1}}) {
            CVerticalEventChunk* pEvent = PlaceEvent(caseGrid.Measure(0, nSystem), nPosition, 1 + nSystem, {EIGHTH});
            AddHead(pEvent, 0, 3001 + nSystem, STAFF_STEP_BOTTOM_LINE + 2);
        }
        caseManager.BeginOperation(44100);
        CSlurChunkData* pSlur =
            CreateSlur(&caseManager, caseGrid.Measure(0, 0), c.nBegin, caseGrid.Measure(0, 1), c.nEnd);
        caseManager.EndOperation();
        ASSERT_NE(pSlur, nullptr);
        caseManager.BeginOperation(44100);
        caseGrid.Measure(0, 0)->MergeWith(caseGrid.Measure(0, 1), &caseManager, c.bKeepPositions);
        caseManager.EndOperation();
        CLongChunkEnd* pEnd = pSlur->GetEndMarker();
        ASSERT_EQ(pEnd->GetMeasure(), caseGrid.Measure(0, 0));
        // The position is read before the refresh. If the refresh still moved the marker, that
        // move would be missing from the history and redo would end up somewhere else.
        const int nMerged = pEnd->GetPosition();
        caseGrid.Staff(0)->RefreshSpanners();
        EXPECT_EQ(pEnd->GetPosition(), nMerged);
        // The slur came from an earlier operation, so this takes back the merge alone and pSlur
        // stays valid. The end marker is asked for again through the slur afterwards.
        ASSERT_EQ(caseHistory.Undo(), 1);
        ASSERT_EQ(caseHistory.Redo(), 1);
        EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), nMerged);
    }
}

TEST_F(SlurTest, ASlurIsCompleteOnlyWithBothMarkers)
{
    // Each pass creates a fresh slur and removes one of its markers. No stems are placed: being
    // complete depends on the markers, not on anchors.
    for (const bool bBegin : {true, false}) {
        SCOPED_TRACE(bBegin);
        CSlurChunkData* pSlur = Slur(0, 0x1000, 1, 0x5000);
        ASSERT_NE(pSlur, nullptr);
        EXPECT_TRUE(pSlur->IsComplete());
        DeleteMeasureChunkDirectly(bBegin ? pSlur->GetBeginMarker() : pSlur->GetEndMarker());
        EXPECT_FALSE(pSlur->IsComplete());
    }
    // Never placed, it has no marker at all.
    EXPECT_FALSE(CSlurChunkData(5).IsComplete());
}

TEST_F(SlurTest, TheMarkersTakeTheirPlacesAroundTheEventsAgainAfterARescale)
{
    CStemChunk* pFirst = Stem(0, 0x2000);
    Stem(0, 0x3000);
    CStemChunk* pLast = Stem(0, 0x5000);
    // The markers start well outside the events, at 0x1000 and 0x6000, around stems at 0x2000,
    // 0x3000 and 0x5000.
    CSlurChunkData* pSlur = Slur(0, 0x1000, 0, 0x6000);
    ASSERT_NE(pSlur, nullptr);
    ASSERT_EQ(pSlur->GetAnchors().size(), 3u);
    CMeasure* pMeasure = grid.Measure(0, 0);
    // Markers left behind come back around their events.
    pSlur->GetBeginMarker()->SetPosition(0x0100);
    pSlur->GetEndMarker()->SetPosition(0x7000);
    pMeasure->FollowSpannerMarkers(nullptr);
    // The begin marker sits one before the first event, 0x2000 - 1, and the end marker one behind
    // the last, 0x5000 + 1.
    EXPECT_EQ(pSlur->GetBeginMarker()->GetPosition(), 0x1FFF);
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x5001);

    // Squeezed into the first half, the markers stay with their events.
    manager.BeginOperation(44100);
    // Halved, the events from 0x2000 to 0x5000 come to lie from 0x1000 to 0x2800, so the markers
    // belong at 0x0FFF and 0x2801.
    pMeasure->RescaleChunks(0, 0x4000, &manager);
    manager.EndOperation();
    EXPECT_EQ(pFirst->GetVerticalEvent()->GetPosition(), 0x1000);
    EXPECT_EQ(pSlur->GetBeginMarker()->GetPosition(), 0x0FFF);
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), pLast->GetVerticalEvent()->GetPosition() + 1);
    // Undo returns the markers to where they stood when the operation began, not to the places at
    // which the slur was created.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pSlur->GetBeginMarker()->GetPosition(), 0x1FFF);
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x5001);
}

// TRUE puts the curve below and FALSE above. Both ends get the same height, taken from the lowest
// or highest reach of the anchored events, although these lie in different systems.
TEST_F(SlurTest, TheDirectionPutsBothEndsTwoStepsOutsideTheAnchoredEvents)
{
    Stem(0, 0x2000);
    Stem(1, 0x1000);
    CSlurChunkData* pSlur = Slur(0, 0x1000, 1, 0x5000);
    // An eighth on step 2 with an up stem reaches from step 2 to step 9.
    pSlur->SetDirection(nullptr, TRUE);
    // Two steps are 512, so the ends go from step 2 down to step 0.
    EXPECT_EQ(pSlur->GetPoint(0).y, 0x8800200 - 512);
    EXPECT_EQ(pSlur->GetPoint(3).y, 0x8800200 - 512);
    // The control points keep their x and get an offset of two steps on the side of the curve. Its
    // sign is what IsCurveBelow then reflects.
    EXPECT_EQ(pSlur->GetPoint(1), (tagArcPoint{600, -512}));
    EXPECT_EQ(pSlur->GetPoint(2), (tagArcPoint{600, -512}));
    EXPECT_TRUE(pSlur->IsCurveBelow());
    pSlur->SetDirection(nullptr, FALSE);
    // Above, the stem tip at step 9 counts instead of the head, which puts the ends on step 11.
    EXPECT_EQ(pSlur->GetPoint(0).y, 0x8800900 + 512);
    EXPECT_EQ(pSlur->GetPoint(1), (tagArcPoint{600, 512}));

    // A copy takes shape, percentage and switch.
    pSlur->SetExtendDurationValue(33, FALSE);
    // The copy has an id of its own and was never placed, so it has no markers or anchors; the
    // values compared here do not depend on them.
    CSlurChunkData copy(99);
    copy.CopyPropertiesFrom(nullptr, *pSlur);
    for (int i = 0; i < CArcChunkData::POINT_COUNT; ++i)
        EXPECT_EQ(copy.GetPoint(i), pSlur->GetPoint(i)) << i;
    EXPECT_EQ(copy.GetExtendDuration(), 33);
    EXPECT_TRUE(copy.IsExtendDurationOff());
}

TEST_F(SlurTest, DeletingAndUndoingRestoresEveryValue)
{
    Stem(0, 0x2000);
    CSlurChunkData* pSlur = Slur(0, 0x1000, 1, 0x5000);
    const int nId = pSlur->GetObjectId();
    // These values differ from the defaults and are set without a manager, so the history knows
    // nothing of them. Only what the deletion itself records can bring them back.
    COpArcChangePoint::Change(nullptr, pSlur, 1, {333, -444});
    COpArcChangePoint::Change(nullptr, pSlur, 0, {0, 0x8800200});
    pSlur->SetExtendDurationValue(40, FALSE);
    COpLongChunkVoice::Change(nullptr, pSlur, 2);
    COpHideLongChunk::Change(nullptr, pSlur, TRUE);
    const int nBegin = pSlur->GetBeginMarker()->GetObjectId();
    // Deleting one view removes the whole slur with its views in both systems. No operation is
    // open here, so the deletion makes its own, whose name is checked next.
    ASSERT_TRUE(pSlur->GetFirstView()->Delete(&manager));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44055u);
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    ASSERT_EQ(history.Undo(), 1);
    // The slur is looked up by its id after the undo, because the old pointer must not be used
    // once the slur has been deleted.
    auto* pBack = TagCast<CSlurChunkData>(grid.Staff(0)->FindSpannerById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetPoint(1), (tagArcPoint{333, -444}));
    EXPECT_EQ(pBack->GetPoint(0).y, 0x8800200);
    EXPECT_EQ(pBack->GetExtendDuration(), 40);
    EXPECT_TRUE(pBack->IsExtendDurationOff());
    EXPECT_EQ(pBack->GetVoice(), 2);
    EXPECT_TRUE(pBack->IsHidden());
    ASSERT_NE(pBack->GetBeginMarker(), nullptr);
    EXPECT_EQ(pBack->GetBeginMarker()->GetObjectId(), nBegin);
    EXPECT_EQ(pBack->GetEndMarker()->GetMeasure(), grid.Measure(0, 1));
}

TEST_F(SlurTest, APastedSlurKeepsItsShapeMovedWithItsFirstHead)
{
    Stem(0, 0x1000);
    Stem(0, 0x3000);
    CSlurChunkData* pSlur = Slur(0, 0x0FFF, 0, 0x3001);
    ASSERT_NE(pSlur, nullptr);
    ASSERT_EQ(pSlur->GetAnchors().size(), 2u);
    // A shape unlike the default, so that the copy cannot pass by merely being a new slur.
    COpArcChangePoint::Change(nullptr, pSlur, 1, {700, -500});
    // The same notes three steps higher in the third measure.
    for (int nPosition : {0x1000, 0x3000}) {
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 2), nPosition, m_nNextId++, {EIGHTH});
        AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + 5);
    }
    // The map sends the first measure to the third, where the notes are already in place. The
    // pasted slur finds its anchors and the height of its first head there.
    CPasteAssociationsMap map;
    map.AssociateMeasure(grid.Measure(0, 0)->GetObjectId(), 0, grid.Measure(0, 2));
    manager.BeginOperation(44093);
    auto* pCopy = TagCast<CSlurChunkData>(pSlur->PasteInto(grid.Staff(0), &manager, &map, 0, 0));
    manager.EndOperation();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetAnchors().size(), 2u);
    EXPECT_EQ(pCopy->GetBeginMarker()->GetMeasure(), grid.Measure(0, 2));
    // The heads stand on step 5 instead of 2, so the ends rise by 3 * 256 = 768. The control
    // points are offsets from the ends and go along without a change of their own.
    EXPECT_EQ(pCopy->GetPoint(0).y, pSlur->GetPoint(0).y + 3 * 256);
    EXPECT_EQ(pCopy->GetPoint(3).y, pSlur->GetPoint(3).y + 3 * 256);
    EXPECT_EQ(pCopy->GetPoint(1), pSlur->GetPoint(1));
}

TEST_F(SlurTest, AContinuedViewRunsOnPastItsEdgesAndStaysWithinItsEnds)
{
    Stem(0, 0x2000);
    Stem(1, 0x2000);
    CSlurChunkData* pSlur = Slur(0, 0x1000, 1, 0x5000);
    auto* pFirst = static_cast<CSlurChunk*>(pSlur->GetFirstView());
    auto* pLast = static_cast<CSlurChunk*>(pSlur->GetLastView());
    // The widths tell a view how much of the slur lies beyond its left and right edges: 1000 to
    // the right of the first view, 3000 to the left of the last.
    pFirst->SetWidths(0, 1000);
    pLast->SetWidths(3000, 0);
    const int s = 80;
    // The first view ends past its right edge by the end overhang.
    const auto first = pFirst->ComputeCurve(100, 3100, s, TRUE);
    EXPECT_EQ(first[0].x, 100);
    // With s = 80 the end overhang is 90 * 3 / 4 = 67 in integers, so the curve ends at 1000 +
    // 3100 + 67 = 4167. The begin is the slur's true start and stays at 100.
    EXPECT_EQ(first[3].x, 1000 + 3100 + 9 * s / 8 * 3 / 4);
    EXPECT_EQ(first[1], (tagArcPoint{700, 0x8800A00 + 375}));
    // The last view starts before its left edge; control points meet.
    COpArcChangePoint::Change(nullptr, pSlur, 2, {5000, 375});
    const auto last = pLast->ComputeCurve(0, 500, s, TRUE);
    // The begin overhang is 9 * 80 / 16 = 45, so the curve starts at -3000 + 45 = -2955.
    EXPECT_EQ(last[0].x, -3000 + 9 * s / 16);
    // The second control point would lie at 500 - 5000 = -4500, left of the start. Clamped, both
    // control points share one x between the two ends.
    EXPECT_EQ(last[1].x, last[2].x);
    EXPECT_GE(last[2].x, last[0].x);
    EXPECT_LE(last[1].x, last[3].x);
    // With FALSE as the last argument the point keeps its x of -4500, even outside the ends.
    const auto unclamped = pLast->ComputeCurve(0, 500, s, FALSE);
    EXPECT_EQ(unclamped[2].x, 500 - 5000);
}

TEST_F(SlurTest, HotSpotsStandAtTheEndsAndControlPointsInLinkedPairsWithTheirOverhangs)
{
    const int s = grid.Measure(0, 0)->GetSpacingUnit();
    // The begin overhang is negative and the end overhang positive: both push the hot spots
    // outwards. The integer divisions are done in this order to match the expected offsets
    // exactly.
    const int nBegin = -(9 * s / 16);
    const int nEnd = 9 * s / 8 * 3 / 4;
    const CLayoutCell cell(500, 4500);
    const int y0 = 0x8800A00;
    // Of one view, then of the two views of a slur into the next system.
    for (const int nEndSystem : {0, 1}) {
        SCOPED_TRACE(nEndSystem);
        CSlurChunkData* pSlur = Slur(0, 0x1000, nEndSystem, 0x5000);
        COpArcChangePoint::Change(nullptr, pSlur, 1, {600, 375});
        COpArcChangePoint::Change(nullptr, pSlur, 2, {700, -400});
        auto* pFirst = static_cast<CSlurChunk*>(pSlur->GetFirstView());
        auto* pLast = static_cast<CSlurChunk*>(pSlur->GetLastView());
        ASSERT_EQ(pFirst == pLast, nEndSystem == 0);
        pFirst->SetWidths(10, 20);
        // With a single view this second call replaces the widths set just before, so the left
        // width of 10 has to be passed again; the view ends up with 10 and 40.
        pLast->SetWidths(pLast == pFirst ? 10 : 30, 40);
        // The pool still holds the four hot spots of the first pass, so the slots of the second
        // start four higher.
        const int nSlot = TestHotSpotPool::FIRST_SLOT + static_cast<int>(pool.made.size());
        std::vector<int> row;
        pFirst->AddHotSpots(pool, row, &cell);
        if (pLast != pFirst)
            pLast->AddHotSpots(pool, row, &cell);
        // The first pair is measured from the left: 500 - 10 = 490 for the end and 490 + 600 =
        // 1090 for its control point. The second pair is measured from the right: 4500 + 40 = 4540
        // for the end and 4540 - 700 = 3840 for its control point. Each names the other of its
        // pair as partner.
        const struct {
            CChunk* pOwner;
            int x, y, nOffset, nPartner;
        } expected[] = {
            {pFirst, 500 - 10, y0, nBegin, nSlot + 1},
            {pFirst, 500 - 10 + 600, y0 + 375, nBegin, nSlot},
            {pLast, 4500 + 40 - 700, y0 - 400, nEnd, nSlot + 3},
            {pLast, 4500 + 40, y0, nEnd, nSlot + 2},
        };
        EXPECT_EQ(row, (std::vector<int>{nSlot, nSlot + 1, nSlot + 2, nSlot + 3}));
        for (int k = 0; k < 4; ++k) {
            const auto& made = pool.At(nSlot + k);
            EXPECT_EQ(made.pOwner, expected[k].pOwner) << k;
            EXPECT_EQ(made.nSubKind, k);
            EXPECT_EQ(made.nKind, 3);
            EXPECT_EQ(made.x, expected[k].x) << k;
            EXPECT_EQ(made.nValue, expected[k].y) << k;
            EXPECT_EQ(made.nOffset, expected[k].nOffset) << k;
            EXPECT_EQ(made.nPartner, expected[k].nPartner) << k;
        }
    }
}

TEST_F(SlurTest, EachHotSpotDragsItsPointAndTheEndsTheirMarkersInOneUndoableStep)
{
    // No stems are placed, so the end marker is not drawn to a last stem and stays where the drag
    // puts it.
    CSlurChunkData* pSlur = Slur(0, 0x1000, 0, 0x4000);
    auto* pView = static_cast<CSlurChunk*>(pSlur->GetFirstView());
    std::vector<int> row;
    const CLayoutCell cell(1500, 3500);
    pView->AddHotSpots(pool, row, &cell);
    ASSERT_EQ(pool.made.size(), 4u);
    const CMeasure* pMeasure = grid.Measure(0, 0);
    // Turns eighths of the measure into a layout x. As the measure spans 0x8000, at(2) stands for
    // position 0x2000 and at(6) for 0x6000.
    const auto at = [pMeasure](int nEighths) {
        return pMeasure->GetLayoutLeft() + pMeasure->GetLayoutWidth() * nEighths / 8;
    };
    const int y0 = pSlur->GetPoint(0).y;
    // P3.x holds the length the layout last found, not a value of the
    // slur's own.
    const auto shape = [pSlur] {
        return std::array<tagArcPoint, 4>{pSlur->GetPoint(0), pSlur->GetPoint(1), pSlur->GetPoint(2),
                                          {0, pSlur->GetPoint(3).y}};
    };
    const std::array<tagArcPoint, 4> before = shape();
    struct Case {
        int nNumber, x, y;
        tagArcPoint point;
        int nBegin, nEnd;
    };
    const int xStart = pool.made[1].x;
    const int xEnd = pool.made[2].x;
    // The second control point counts its x leftwards from the end, so 100 to the left turns 600
    // into 700. The small heights 10 and -100 are widened to one step, 256 and -256, and an x of
    // 600 - 1000 stops at 0.
    const Case cases[] = {
        // An end's x is the layout's; its marker goes where the hot spot
        // went, less the overhang.
        {0, at(2) - pool.made[0].nOffset, y0 + 512, {before[0].x, y0 + 512}, 0x2000, 0x4000},
        {1, xStart + 100, y0 + 1000, {700, 1000}, 0x1000, 0x4000},
        {1, xStart - 1000, y0 + 10, {0, 256}, 0x1000, 0x4000},
        {2, xEnd - 100, y0 - 100, {700, -256}, 0x1000, 0x4000},
        {3, at(6) + pool.made[3].nOffset, y0 - 512, {0, y0 - 512}, 0x1000, 0x6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nNumber << " to " << c.x);
        manager.BeginOperation(44100);
        pSlur->GetFirstView()->MoveToX(scoretest::TestHotSpot(pool.made[static_cast<size_t>(c.nNumber)]), c.x, c.y,
                                       &manager);
        manager.EndOperation();
        EXPECT_EQ(shape()[static_cast<size_t>(c.nNumber)], c.point);
        EXPECT_EQ(pSlur->GetBeginMarker()->GetPosition(), c.nBegin);
        EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), c.nEnd);
        // A single undo must bring back the point and the marker together, which shows that the
        // drag recorded both in one operation. It also gives the next case the state in which the
        // hot spots were made.
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(shape(), before);
        EXPECT_EQ(pSlur->GetBeginMarker()->GetPosition(), 0x1000);
        EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x4000);
    }
}

} // namespace
} // namespace tv
