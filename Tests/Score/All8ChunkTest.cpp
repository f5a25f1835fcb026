/*
 * Ottava lines are placed over four note heads and judged by how far each head's key moves from
 * the key stored before a line existed. A line lives in a staff's spanner list and is bounded by
 * two marker chunks in a measure, so the tests check both places after a delete, an undo or a
 * change of staff. Pitch, voice and height are changed mostly without a recorder, which leaves the
 * history to the one operation under test. After markers move or a line comes back, the views are
 * rebuilt before they are asked for.
 */
#include "Score/All8Chunk.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::TestGrid;

// Two events with a stem in voice slots 0 and 1 each, one head per stem,
// in the first measure of staff 0; ottava lines over them.
class OttavaTest : public testing::Test {
protected:
    // The written keys are taken here, before a line exists, so Shifts() reads zero until a test
    // adds one. The other members are already built when this body runs, as they have initialisers
    // in the class.
    OttavaTest()
    {
        // Without a clef a head sounds its staff step, ottava or not.
        InsertClefDirectly(grid.Measure(0, 0), 0, 500);
        grid.Measure(0, 0)->ResolveClefs();
        for (const int nPosition : {0x1000, 0x3000}) {
            CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), nPosition, m_nNextId++, {EIGHTH, EIGHTH});
            for (int k = 0; k < 2; ++k) {
                // One counter serves events and heads: the first event takes 1, its heads 3002 and
                // 3003, the second event 4, its heads 3005 and 3006. The offset keeps head ids
                // apart from event ids.
                heads.push_back(AddHead(pEvent, k, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + 2 + k));
                writtenKeys.push_back(heads.back()->GetMidiKey(TRUE));
            }
        }
    }
    // The markers stand at 0x0800 and 0x3800, so both events, at 0x1000 and 0x3000, lie under the
    // line. With no recorder the line is made without a trace in the history, and a later undo
    // cannot remove it. Deleting the line ends the use of the returned pointer; after an undo,
    // find it again by its id.
    CAll8ChunkData* Ottava(int nKind, COperationManager* pRecorder = nullptr)
    {
        if (pRecorder != nullptr)
            pRecorder->BeginOperation(44072); // "Insert ottava alto"
        auto* pOttava = TagCast<CAll8ChunkData>(CreateSpannerWithMarkers(
            pRecorder, CAll8ChunkData::TAG, grid.Measure(0, 0), 0x0800, grid.Measure(0, 0), 0x3800, nKind));
        if (pRecorder != nullptr)
            pRecorder->EndOperation();
        EXPECT_NE(pOttava, nullptr);
        // The tests ask for the first view right after this call, so the views are built here and
        // not left to a layout.
        pOttava->RebuildViews();
        return pOttava;
    }
    // Semitones each head sounds above its written pitch.
    std::vector<int> Shifts() const
    {
        // The order follows heads: event 0 slots 0 and 1, then event 1 slots 0 and 1. A line for
        // voice 1 alone therefore shows at indexes 1 and 3.
        std::vector<int> shifts;
        for (size_t i = 0; i < heads.size(); ++i)
            shifts.push_back(heads[i]->GetMidiKey(TRUE) - writtenKeys[i]);
        return shifts;
    }
    // Counts in the first measure of staff 0 alone, where Ottava() puts both markers. A whole line
    // gives 2; a marker moved to another measure drops out of the count.
    size_t CountMarkers() const
    {
        size_t n = 0;
        for (const auto& pChunk : grid.Measure(0, 0)->GetChunks())
            n += CLongChunkEnd::MatchesTag(pChunk->GetTag()) ? 1 : 0;
        return n;
    }

    // The grid comes first because the document, the history and the manager are built from it in
    // this order, and destroyed in the reverse one.
    TestGrid grid{2, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    std::vector<CNoteChunk*> heads; // event 0 slots 0 and 1, then event 1
    std::vector<int> writtenKeys;
    int m_nNextId = 1;
};

TEST_F(OttavaTest, TheLinesOverAStemAddAnOctaveEachInTheirDirection)
{
    // A voice of -1 lets a line act on both slots, a voice of 1 on slot 1 alone. Kind 5 adds 12
    // semitones and kind 6 takes 12 away, so {5, 5} gives 24 and {5, 6} gives 0.
    struct Case {
        const char* pszName;
        std::vector<int> kinds;
        int nVoice;
        std::vector<int> shifts;
    };
    const Case cases[] = {
        {"two 8va lines", {5, 5}, -1, {24, 24, 24, 24}},
        {"8va and 8vb cancel", {5, 6}, -1, {0, 0, 0, 0}},
        // A file may hold any kind; one the model does not know moves no
        // pitch, alone or beside an 8va.
        {"a kind of 0 moves nothing", {0}, -1, {0, 0, 0, 0}},
        {"an unknown kind beside an 8va", {7, 5}, -1, {12, 12, 12, 12}},
        {"8va of voice 1 only", {5}, 1, {0, 12, 0, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<CAll8ChunkData*> lines;
        for (const int nKind : c.kinds) {
            lines.push_back(Ottava(nKind));
            // The views are not rebuilt after this, so the sounding pitch has to follow the new
            // voice at once.
            lines.back()->ChangeVoice(nullptr, c.nVoice);
        }
        EXPECT_EQ(Shifts(), c.shifts);
        // The lines of one row must be gone before the next row starts, or their shifts would add
        // up across rows.
        for (CAll8ChunkData* pLine : lines)
            EXPECT_TRUE(pLine->Delete(nullptr, 0));
        EXPECT_EQ(Shifts(), std::vector<int>(4, 0));
        EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    }
}

TEST_F(OttavaTest, OnlyTheStemsBetweenTheMarkersAndToTheStaffsEndWithoutAnEndMarker)
{
    CAll8ChunkData* pOttava = Ottava(CAll8ChunkData::KIND_ALTA);
    // At 0x2000 the end marker falls between the two events, so the heads at 0x3000 drop out of
    // the line.
    pOttava->GetEndMarker()->SetPosition(0x2000);
    // The marker now belongs before the event at 0x3000, so the chunks are put in order again
    // before the views are rebuilt from them.
    grid.Measure(0, 0)->SortChunks();
    pOttava->RebuildViews();
    EXPECT_EQ(Shifts(), (std::vector<int>{12, 12, 0, 0}));
    // Heads 0 and 1 hang on two stems of the same event. As the single event under the line, it is
    // both the first and the last.
    EXPECT_TRUE(pOttava->IsFirstStemOf(heads[0]->GetStem()->GetVerticalEvent()));
    EXPECT_TRUE(pOttava->IsLastStemOf(heads[1]->GetStem()->GetVerticalEvent()));

    // Without an end marker the line has no views but still reaches every
    // later stem of the staff.
    grid.Measure(0, 0)->RemoveChunk(pOttava->GetEndMarker(), TRUE, nullptr);
    pOttava->RebuildViews();
    EXPECT_EQ(pOttava->GetFirstView(), nullptr);
    EXPECT_EQ(Shifts(), std::vector<int>(4, 12));
}

TEST_F(OttavaTest, DeletingAndUndoingRestoresAMovedHeightVoiceAndVisibility)
{
    CAll8ChunkData* pOttava = Ottava(CAll8ChunkData::KIND_BASSA, &manager);
    const int nId = pOttava->GetObjectId();
    EXPECT_EQ(pOttava->GetBasePitch(), CAll8ChunkData::DEFAULT_HEIGHT_BASSA);
    // These three changes pass no recorder, so the history knows nothing of them. The undo below
    // can bring them back only if the deletion itself stores the line's current state.
    COpLongChunkBasePitchEx::Change(nullptr, pOttava, 0x087FF800);
    pOttava->ChangeVoice(nullptr, 0);
    COpHideLongChunk::Change(nullptr, pOttava, TRUE);
    // No operation is opened here, yet the history's current one is named 44075 afterwards:
    // deleting through a view opens and names its own operation.
    ASSERT_TRUE(pOttava->GetFirstView()->Delete(&manager));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44075u);
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(CountMarkers(), 0u);
    EXPECT_EQ(Shifts(), std::vector<int>(4, 0));

    ASSERT_EQ(history.Undo(), 1);
    // The line is looked up by id, since the deletion took it out of the staff and pOttava may no
    // longer be used.
    auto* pBack = TagCast<CAll8ChunkData>(grid.Staff(0)->FindSpannerById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetKind(), CAll8ChunkData::KIND_BASSA);
    EXPECT_EQ(pBack->GetBasePitch(), 0x087FF800);
    EXPECT_EQ(pBack->GetVoice(), 0);
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_EQ(CountMarkers(), 2u);
    pBack->RebuildViews();
    // Voice 0 came back as well: slot 0 sounds 12 lower in both events, and slot 1 keeps its
    // written pitch.
    EXPECT_EQ(Shifts(), (std::vector<int>{-12, 0, -12, 0}));
}

TEST_F(OttavaTest, ADeleteWithoutAHistoryTakesTheMarkersAlong)
{
    // Nothing would apply recorded marker deletions: they must go at once.
    CAll8ChunkData* pOttava = Ottava(CAll8ChunkData::KIND_ALTA);
    ASSERT_EQ(CountMarkers(), 2u);
    // The manager is present but has no history, a different case from the null recorder used by
    // the other tests.
    COperationManager unrecorded{&document, nullptr, &grid.counter};
    EXPECT_TRUE(pOttava->Delete(&unrecorded, 0));
    EXPECT_EQ(CountMarkers(), 0u);
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(Shifts(), std::vector<int>(4, 0));
}

TEST_F(OttavaTest, ARecordKeepsKindVoiceAndHeight)
{
    // The line stands in no staff and has no markers, which is enough to write its record.
    CAll8ChunkData ottava(7, CAll8ChunkData::KIND_ALTA);
    COpLongChunkVoice::Change(nullptr, &ottava, 2);
    COpLongChunkBasePitchEx::Change(nullptr, &ottava, 0x08800C00);
    CZuzWriter writer{CString()};
    ottava.WriteRecord(writer);
    // The body starts behind the record frame, because the tag and the id are handed to ReadRecord
    // separately.
    const std::vector<BYTE> body(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
    ASSERT_EQ(body.size(), 13u + 2 + 1 + 4);
    std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CAll8ChunkData::TAG, 7, body);
    const auto* pCopy = TagCast<CAll8ChunkData>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetKind(), CAll8ChunkData::KIND_ALTA);
    EXPECT_EQ(pCopy->GetVoice(), 2);
    EXPECT_EQ(pCopy->GetBasePitch(), 0x08800C00);
}

TEST_F(OttavaTest, ALineMadeAgainInAnotherStaffKeepsItsVoiceButTakesTheDefaultHeight)
{
    CAll8ChunkData* pOttava = Ottava(CAll8ChunkData::KIND_BASSA, &manager);
    pOttava->ChangeVoice(nullptr, 1);
    COpLongChunkBasePitchEx::Change(nullptr, pOttava, 0x087FF000);
    // Both markers move to staff 1 first, while the line still sits in staff 0. MoveToMarkersStaff
    // then follows them.
    for (CLongChunkEnd* pMarker : {pOttava->GetBeginMarker(), pOttava->GetEndMarker()})
        pMarker->ChangeMeasure(nullptr, grid.Measure(1, 0));
    manager.BeginOperation(IDS_DELETE_SYMBOL);
    pOttava->MoveToMarkersStaff(&manager);
    manager.EndOperation();
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    ASSERT_EQ(grid.Staff(1)->GetSpanners().size(), 1u);
    // The result is fetched from staff 1, as the line made there is a new one and the old one has
    // left staff 0.
    const auto* pMoved = TagCast<CAll8ChunkData>(grid.Staff(1)->GetSpanners().front().get());
    ASSERT_NE(pMoved, nullptr);
    EXPECT_EQ(pMoved->GetKind(), CAll8ChunkData::KIND_BASSA);
    EXPECT_EQ(pMoved->GetVoice(), 1);
    EXPECT_EQ(pMoved->GetBasePitch(), CAll8ChunkData::DEFAULT_HEIGHT_BASSA);
}

TEST_F(OttavaTest, TheViewsAnswerTheirOwnToolsAndTheHeight)
{
    struct Case {
        int nKind, nTool;
    };
    // Kind 3 answers to the same tool as kind 6.
    for (const Case& c : {Case{5, TOOL_OTTAVA_ALTO}, Case{6, TOOL_OTTAVA_BASSO}, Case{3, TOOL_OTTAVA_BASSO}}) {
        SCOPED_TRACE(c.nKind);
        CAll8ChunkData* pOttava = Ottava(c.nKind);
        auto* pView = static_cast<CAll8Chunk*>(pOttava->GetFirstView());
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(pView->GetToolId(), c.nTool);
        // With 0x40 and a last argument of 0, the view takes its own tool and tool 0 but refuses
        // the trill tool. With 0 and 1 in those places it takes even the trill tool.
        EXPECT_TRUE(pView->AcceptsTool(nullptr, 0x40, c.nTool, 0));
        EXPECT_TRUE(pView->AcceptsTool(nullptr, 0x40, 0, 0));
        EXPECT_FALSE(pView->AcceptsTool(nullptr, 0x40, TOOL_TRILL, 0));
        EXPECT_TRUE(pView->AcceptsTool(nullptr, 0, TOOL_TRILL, 1));
        EXPECT_EQ(pView->GetHandleY(), pOttava->GetBasePitch());
        pView->Select();
        EXPECT_TRUE(pOttava->IsSelected());
        EXPECT_EQ(pOttava->GetEndOverhang(800), 900);
        // Removing the line leaves the staff empty for the next kind; pView is not used after
        // this.
        pOttava->Delete(nullptr, 0);
    }
}

} // namespace
} // namespace tv
