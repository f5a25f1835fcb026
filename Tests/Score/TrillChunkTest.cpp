/*
 * Checks how a trill line is stored, attached to notes, edited and dragged, using a small score
 * built in memory. The fixture sets up one staff of two measures, wires a document, a history and
 * a manager to it, and places notes and trills straight into the first measure. Setup passes a
 * null manager and so stays out of the history, which lets a test undo its one recorded edit in a
 * single step and compare values. Views have to be built before a test can ask for tool ids or hot
 * spots, so the trill helper does that as it creates the trill.
 */
#include "Score/TrillChunk.h"
#include "MidiShadow.h"

#include "../Undo/UndoTestModel.h"
#include "MIDI/MidiTrill.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/NoteChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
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

class TrillTest : public testing::Test {
protected:
    // A negative value in the list makes a rest, which fills its slot with a chunk that is no stem
    // and therefore gets no head. Head ids are 3000 + 10 * event id + slot: event 2, slot 1 yields
    // 3021. They stay distinct as long as slot numbers stay below ten.
    CVerticalEventChunk* Event(int nPosition, std::initializer_list<int> voices)
    {
        const int nId = m_nNextId++;
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), nPosition, nId, voices);
        for (int k = 0; k < CVerticalEventChunk::VOICE_SLOTS; ++k) {
            if (TagCast<CStemChunk>(pEvent->GetVoiceChunk(k)) != nullptr)
                AddHead(pEvent, k, 3000 + 10 * nId + k, STAFF_STEP_BOTTOM_LINE + 2);
        }
        return pEvent;
    }
    // Creates the trill and both markers without recording them. The rebuild must come before
    // GetFirstView is used, since that is where the view tests get their object from.
    CTrillChunkData* Trill(int nBegin, int nEnd)
    {
        CTrillChunkData* pTrill = TagCast<CTrillChunkData>(CreateSpannerWithMarkers(
            nullptr, CTrillChunkData::TAG, grid.Measure(0, 0), nBegin, grid.Measure(0, 0), nEnd));
        pTrill->RebuildViews();
        return pTrill;
    }

    // Outlives the views, which withdraw their hot spots from it.
    scoretest::TestHotSpotPool pool;
    // Each of these takes the address of members declared above it: the document needs the grid,
    // the manager needs document, history and the grid's counter. C++ constructs them in this
    // order and destroys them in reverse, so keep the order.
    TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

// Writes one complete record, cuts out the fields that a given version lacks, and reads the rest
// back. An absent field must come back as its default, while the fields around it keep their
// values.
TEST_F(TrillTest, OlderRecordsLackAccidentalVoiceAndHeight)
{
    CTrillChunkData trill(4);
    EXPECT_EQ(trill.GetVoice(), 0);
    EXPECT_EQ(trill.GetPermutationLevel(), CTrillChunkData::DEFAULT_PERMUTATION_LEVEL);
    COpLongChunkVoice::Change(nullptr, &trill, 2);
    COpTrillChangeValue::Change(nullptr, &trill, 0x47);
    COpTrillChangeAccdt::Change(nullptr, &trill, CNoteChunk::accSharp);
    COpLongChunkBasePitchEx::Change(nullptr, &trill, 0x8800600);
    // Of the stored 0x47 the level reads back as 7, its low hex digit.
    EXPECT_EQ(trill.GetPermutationLevel(), 7);
    CZuzWriter writer{CString()};
    trill.WriteRecord(writer);
    const std::vector<BYTE> body(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
    // After 13 leading bytes come the voice at 13, the value in two bytes at 14, the accidental at
    // 16 and the height in four bytes at 17, which makes 21. The cuts below rely on these offsets.
    ASSERT_EQ(body.size(), 13u + 1 + 2 + 1 + 4);
    struct Case {
        WORD wVersion;
        BOOL bAccidental, bVoiceAndHeight;
    };
    for (const Case& c : {Case{529, TRUE, TRUE}, Case{520, TRUE, FALSE}, Case{519, FALSE, FALSE}}) {
        SCOPED_TRACE(c.wVersion);
        std::vector<BYTE> old = body;
        // The cuts run from back to front, so none shifts the offset of the next. Version 519
        // shrinks the body from 21 bytes to 17, 16 and 15. With the voice cut first, the
        // accidental would already have moved from 16 to 15.
        if (!c.bVoiceAndHeight)
            old.resize(old.size() - 4);
        if (!c.bAccidental)
            old.erase(old.begin() + 13 + 1 + 2);
        if (!c.bVoiceAndHeight)
            old.erase(old.begin() + 13);
        std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CTrillChunkData::TAG, 4, old, c.wVersion);
        const auto* pCopy = TagCast<CTrillChunkData>(pRead.get());
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetPermutationLevel(), 7);
        EXPECT_EQ(pCopy->GetAccidental(), c.bAccidental ? CNoteChunk::accSharp : 0);
        EXPECT_EQ(pCopy->GetVoice(), c.bVoiceAndHeight ? 2 : 0);
        EXPECT_EQ(pCopy->GetBasePitch(), c.bVoiceAndHeight ? 0x8800600 : CTrillChunkData::DEFAULT_HEIGHT);
    }
}

TEST_F(TrillTest, TheTrillCollectsTheStemsOfItsVoiceButNoRests)
{
    CVerticalEventChunk* pFirst = Event(0x1000, {EIGHTH, EIGHTH});
    CVerticalEventChunk* pRest = Event(0x2000, {-EIGHTH});
    scoretest::MidiShadow midi(grid, 1, 2);
    midi.LinkHeads();
    CTrillChunkData* pTrill = Trill(0x0FFF, 0x3000);
    ASSERT_NE(pTrill, nullptr);
    EXPECT_EQ(pTrill->GetStems(), std::vector<CStemChunk*>{TagCast<CStemChunk>(pFirst->GetVoiceChunk(0))});
    // Voice -1 takes stems of both voices. The change collects again at once: the second voice's
    // stem now points back to the trill, and the trill's MIDI partner holds that stem's head.
    pTrill->ChangeVoice(nullptr, -1);
    EXPECT_EQ(pTrill->GetStems().size(), 2u);
    EXPECT_EQ(TagCast<CStemChunk>(pFirst->GetVoiceChunk(1))->GetTrillLine(0), pTrill);
    EXPECT_TRUE(scoretest::HoldsHead(*pTrill->GetMidiPartner(), TagCast<CStemChunk>(pFirst->GetVoiceChunk(1))->GetHead(0)));
    // The rest does sit in its slot, so it was passed over above and not simply absent.
    EXPECT_NE(pRest->GetVoiceChunk(0), nullptr);
}

TEST_F(TrillTest, ARecognisedTrillSnapsToANoteWithinTheTolerance)
{
    // 9/8 of 800 is 900 layout units: 300 positions in a system of 98304.
    grid.System(0)->SetWidthRecorded(nullptr, 98304);
    grid.Measure(0, 0)->SetSpacingUnit(800);
    ASSERT_EQ(grid.Measure(0, 0)->GetSnapTolerance(), 300);
    Event(0x2000, {EIGHTH});
    // At 100 the trill runs from 0x1F9C to 0x2032 and closes in to one position either side of the
    // note. At 400 the begin is out of reach, and the end stays as well although it is only 50
    // away.
    for (const int nDistance : {100, 400}) {
        SCOPED_TRACE(nDistance);
        CTrillChunkData* pTrill = Trill(0x2000 - nDistance, 0x2000 + 50);
        pTrill->SnapToEvent();
        const BOOL bSnapped = nDistance <= 300;
        EXPECT_EQ(pTrill->GetBeginMarker()->GetPosition(), bSnapped ? 0x1FFF : 0x2000 - nDistance);
        EXPECT_EQ(pTrill->GetEndMarker()->GetPosition(), bSnapped ? 0x2001 : 0x2000 + 50);
    }
}

TEST_F(TrillTest, TheRefreshAfterRecognitionSnapsTheStaffsTrills)
{
    grid.System(0)->SetWidthRecorded(nullptr, 98304);
    grid.Measure(0, 0)->SetSpacingUnit(800);
    Event(0x2000, {EIGHTH});
    CTrillChunkData* pTrill = Trill(0x2000 - 100, 0x2000 + 50);
    // Same measurements as in the previous test, but the snap is reached through the staff. The
    // trill must still have a view afterwards.
    grid.Measure(0, 0)->GetStaff()->RefreshTrillsAndTuplets();
    EXPECT_EQ(pTrill->GetBeginMarker()->GetPosition(), 0x1FFF);
    EXPECT_EQ(pTrill->GetEndMarker()->GetPosition(), 0x2001);
    EXPECT_NE(pTrill->GetFirstView(), nullptr);
}

TEST_F(TrillTest, AccidentalToolsChangeTheAccidentalInAStepOfTheirOwn)
{
    Event(0x1000, {EIGHTH});
    CTrillChunkData* pTrill = Trill(0x0FFF, 0x1001);
    auto* pView = static_cast<CTrillChunk*>(pTrill->GetFirstView());
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->GetToolId(), TOOL_TRILL);
    EXPECT_TRUE(pView->AcceptsTool(nullptr, 0x10, TOOL_FLAT, 0));
    EXPECT_FALSE(pView->AcceptsTool(nullptr, 0x10, TOOL_TRILL, 0));
    struct Case {
        int nTool, nAccidental;
    };
    // ChangeAccidental opens and closes its own operation, so no BeginOperation surrounds it. The
    // trill tool comes last because it maps to 0 and then has the natural to take away.
    for (const Case& c : {Case{TOOL_FLAT, CNoteChunk::accFlat}, Case{TOOL_SHARP, CNoteChunk::accSharp},
                          Case{TOOL_NATURAL, CNoteChunk::accNatural}, Case{TOOL_TRILL, 0}}) {
        pView->ChangeAccidental(&manager, CTrillChunk::AccidentalOfTool(c.nTool));
        EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44078u);
        EXPECT_EQ(pTrill->GetAccidental(), c.nAccidental);
    }
}

TEST_F(TrillTest, DeletingAndUndoingRestoresEveryValue)
{
    Event(0x1000, {EIGHTH});
    CTrillChunkData* pTrill = Trill(0x0FFF, 0x1001);
    const int nId = pTrill->GetObjectId();
    COpTrillChangeAccdt::Change(nullptr, pTrill, CNoteChunk::accSharp);
    COpLongChunkVoice::Change(nullptr, pTrill, 2);
    COpLongChunkBasePitchEx::Change(nullptr, pTrill, 0x8800200);
    COpTrillChangeValue::Change(nullptr, pTrill, 12);
    COpHideLongChunk::Change(nullptr, pTrill, TRUE);
    ASSERT_TRUE(pTrill->Delete(&manager, 0));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44077u);
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    ASSERT_EQ(history.Undo(), 1);
    // Looked up again by id, because the old pointer must not be relied on once the trill has been
    // deleted.
    const auto* pBack = TagCast<CTrillChunkData>(grid.Staff(0)->FindSpannerById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetAccidental(), CNoteChunk::accSharp);
    EXPECT_EQ(pBack->GetVoice(), 2);
    EXPECT_EQ(pBack->GetBasePitch(), 0x8800200);
    EXPECT_EQ(pBack->GetPermutationLevel(), 12);
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_NE(pBack->GetEndMarker(), nullptr);
}

TEST_F(TrillTest, TheEndsTakeTheHeightAndMoveTheirMarkersLessTheOverhang)
{
    CTrillChunkData* pTrill = Trill(0x1000, 0x4000);
    COpLongChunkBasePitchEx::Change(nullptr, pTrill, 0x8800C00);
    CLongChunk* pView = pTrill->GetFirstView();
    ASSERT_NE(pView, nullptr);
    std::vector<int> row;
    const CLayoutCell cell(2000, 5000);
    pView->AddHotSpots(pool, row, &cell);
    const CMeasure* pMeasure = grid.Measure(0, 0);
    // Only the end spot carries an offset, 9/8 of the spacing unit. A drag reports the x of the
    // drawn end, and the marker belongs that much further left.
    const int nEndOverhang = pMeasure->GetSpacingUnit() * 9 / 8;
    ASSERT_EQ(pool.made.size(), 2u);
    EXPECT_EQ(row, (std::vector<int>{100, 101}));
    const struct {
        int x, nNumber, nOffset;
    } spots[] = {{2000, 5, 0}, {5000, 6, nEndOverhang}};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(pool.made[k].x, spots[k].x);
        EXPECT_EQ(pool.made[k].nValue, 0x8800C00);
        EXPECT_EQ(pool.made[k].nKind, 3);
        EXPECT_EQ(pool.made[k].nSubKind, spots[k].nNumber);
        EXPECT_EQ(pool.made[k].nOffset, spots[k].nOffset);
        EXPECT_EQ(pool.made[k].nFlags, HOT_SPOT_FLAG_MOVES_ITSELF);
    }

    // Three quarters into the measure, once the overhang is off.
    const int xThreeQuarters = pMeasure->GetLayoutLeft() + pMeasure->GetLayoutWidth() * 3 / 4;
    // Three quarters of a measure of 0x8000 positions is 0x6000. The end marker can go there, but
    // the begin marker would pass the end at 0x4000, so it stops one position before it, at
    // 0x3FFF.
    const struct {
        size_t nSpot;
        int nBegin, nEnd;
    } drags[] = {{1, 0x1000, 0x6000}, {0, 0x3FFF, 0x4000}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.nSpot);
        manager.BeginOperation(44131);
        // MoveToX records both the marker move and the new height in the operation opened here, so
        // a single undo must bring back both. The view is fetched anew for each drag instead of
        // being kept across the undo.
        pTrill->GetFirstView()->MoveToX(scoretest::TestHotSpot(pool.made[drag.nSpot]),
                                        xThreeQuarters + spots[drag.nSpot].nOffset, 0x8800400, &manager);
        manager.EndOperation();
        EXPECT_EQ(pTrill->GetBasePitch(), 0x8800400);
        EXPECT_EQ(pTrill->GetBeginMarker()->GetPosition(), drag.nBegin);
        EXPECT_EQ(pTrill->GetEndMarker()->GetPosition(), drag.nEnd);
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(pTrill->GetBasePitch(), 0x8800C00);
        EXPECT_EQ(pTrill->GetBeginMarker()->GetPosition(), 0x1000);
        EXPECT_EQ(pTrill->GetEndMarker()->GetPosition(), 0x4000);
    }
}

} // namespace
} // namespace tv
