/*
 * Records changes to spanners, the objects that hang on two markers or on linked stems and heads,
 * and checks that undo and redo bring the staves back as they were. Many tests print the grid to
 * text, record a step, and compare the text after Undo and Redo. The first fixture puts a small
 * stand-alone slur class into the global object factory while a test runs, so creation by tag
 * yields that class; the second leaves the factory alone and tests the value atoms on the
 * program's slurs, trills and tuplets. In both, the grid comes first and the document, history and
 * manager are built over it.
 */
#include "Undo/SpannerOperations.h"

#include "../Score/ScoreTestModel.h"
#include "Score/All8Chunk.h"
#include "Score/GlissChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/StaffPositionWord.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::TestGrid;
using scoretest::TestHotSpot;
using undotest::TestDocument;

// A slur as far as the framework sees it: a spanner with markers, a voice
// and four points that its deletion records.
class TestSlur : public CArcChunkData {
public:
    explicit TestSlur(int nId) : CArcChunkData(TAG_SLUR, nId) {}

    int GetVoice() const override { return m_nVoice; }
    void SetVoice(int nVoice) override { m_nVoice = nVoice; }
    // The slur's own data is recorded first, then the shared code takes away the spanner and its
    // markers. Undoing in reverse order makes the slur exist again before its points are filled
    // in.
    BOOL Delete(COperationManager* pRecorder, int) override
    {
        // Moving the points to zero matters only for its side effect: the recorded atoms hold the
        // old coordinates. Without a recorder there is nothing to keep, so the step is skipped.
        // When the caller already has an operation open, this pair nests in it and the deletion
        // still counts as one step.
        if (IsRecording(pRecorder)) {
            pRecorder->BeginOperation(44055);
            for (int i = 0; i < POINT_COUNT; ++i)
                pRecorder->RecordOperation(std::make_unique<COpArcChangePoint>(this, i, tagArcPoint{}));
            pRecorder->EndOperation();
        }
        return DeleteWithMarkers(pRecorder, 44055);
    }
    // A slur remade in another staff is a new object whose voice starts at -1, so its voice has to
    // be carried over from the old one. The points are not copied.
    void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source) override
    {
        ChangeVoice(pRecorder, source.GetVoice());
    }

private:
    int m_nVoice = -1;
};

// Ids, markers, voice, visibility, points and stems of every spanner, by
// id.
std::string Snapshot(const TestGrid& grid)
{
    // The set sorts the lines, so a spanner that undo puts back at another place in the staff's
    // list still compares equal.
    std::set<std::string> lines;
    for (int i = 0; i < grid.manager.GetStaffCount(); ++i) {
        for (const auto& pSpanner : grid.Staff(i)->GetSpanners()) {
            // Objects are named by id and not by address, because undo may bring one back as a new
            // object under its old id.
            std::string s = "staff " + std::to_string(grid.Staff(i)->GetObjectId()) + " spanner "
                 + std::to_string(pSpanner->GetObjectId()) + " voice " + std::to_string(pSpanner->GetVoice())
                 + " hidden " + std::to_string(pSpanner->IsHidden());
            // A marker may be missing, as with a beam, and is then left out of the line. One that
            // exists must lie in a measure, since its measure is read without a check.
            for (const CLongChunkEnd* pMarker : {pSpanner->GetBeginMarker(), pSpanner->GetEndMarker()}) {
                if (pMarker != nullptr)
                    s += " marker " + std::to_string(pMarker->GetObjectId()) + "@"
                         + std::to_string(pMarker->GetMeasure()->GetObjectId()) + ":"
                         + std::to_string(pMarker->GetPosition());
            }
            if (const auto* pArc = TagCast<CArcChunkData>(pSpanner.get())) {
                for (int k = 0; k < CArcChunkData::POINT_COUNT; ++k)
                    s += " p" + std::to_string(pArc->GetPoint(k).x) + "," + std::to_string(pArc->GetPoint(k).y);
            }
            if (const auto* pBeam = TagCast<CBeamChunkData>(pSpanner.get())) {
                // Stems are printed in the beam's own order, so a stem put back in the wrong place
                // shows up as a difference.
                for (const CDurationChunk* pStem : pBeam->GetStems())
                    s += " stem " + std::to_string(pStem->GetObjectId());
                s += " left " + std::to_string(pBeam->GetLeftPosition()) + " right "
                     + std::to_string(pBeam->GetRightPosition()) + " views "
                     + std::to_string(pBeam->GetViews().size());
            }
            // Heads of glissandos and stems of tremolos are not in the line; tests that link those
            // have to check the links themselves.
            lines.insert(s);
        }
    }
    std::string s;
    for (const std::string& line : lines)
        s += line + "\n";
    return s;
}

// Fixture for the tests that need the simple slur. The helpers record their setup as steps too, so
// the step under test lies on top of older ones and one Undo takes back that step alone.
class SpannerOperationsTest : public testing::Test {
protected:
    SpannerOperationsTest()
    {
        // The factory is shared by the whole process. Replace returns the creator that was there,
        // and the destructor puts it back; otherwise later tests would get this slur class as
        // well.
        m_previous = CScoreObjectFactory::Global().Replace(
            TAG_SLUR, [](int nId, int) { return std::make_unique<TestSlur>(nId); });
    }
    ~SpannerOperationsTest() override { CScoreObjectFactory::Global().Replace(TAG_SLUR, m_previous); }

    // A slur in staff 0 from the measure and position to the other ones.
    TestSlur* Slur(CMeasure* pBegin, int nBegin, CMeasure* pEnd, int nEnd, int nStaff = 0)
    {
        // The spanner must exist before its markers, whose atoms take a pointer to it. The three
        // records make three separate steps.
        const int nId = manager.NextObjectId();
        Record(std::make_unique<COpLongChunkCreate>(grid.Staff(nStaff), TAG_SLUR, nId, 0));
        // The static cast holds because the constructor made the factory build a TestSlur for this
        // tag.
        auto* pSlur = static_cast<TestSlur*>(grid.Staff(nStaff)->FindSpannerById(nId));
        Record(std::make_unique<COpLongChunkEndCreate>(pSlur, pBegin, TAG_SLUR_BEGIN, manager.NextObjectId(), nBegin));
        Record(std::make_unique<COpLongChunkEndCreate>(pSlur, pEnd, TAG_SLUR_END, manager.NextObjectId(), nEnd));
        return pSlur;
    }
    void Record(std::unique_ptr<CAtomOperation> pAtom)
    {
        manager.BeginOperation(44100);
        // EXPECT_TRUE lets the helper go on after a refused atom, so the operation is closed in
        // either case.
        EXPECT_TRUE(manager.RecordOperation(std::move(pAtom)));
        manager.EndOperation();
    }
    CStemChunk* Stem(CMeasure* pMeasure, int nPosition)
    {
        // The ids come from the fixture's own counter, two for a stem: the first call uses 1 for
        // the event and 2 for the head, the next 3 and 4.
        CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, m_nNextId++, {EIGHTH});
        AddHead(pEvent, 0, m_nNextId++, STAFF_STEP_BOTTOM_LINE + 2);
        return TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    }
    // Call this right after the step under test, while it is the newest one: the state to be
    // redone is read here on entry. When it succeeds the step is applied again, so the test
    // continues from the changed state.
    void ExpectUndoRedo(const std::string& strBefore)
    {
        const std::string strAfter = Snapshot(grid);
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(Snapshot(grid), strBefore);
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_EQ(Snapshot(grid), strAfter);
    }
    // Needs at least one recorded step, as the pointer is dereferenced unchecked.
    const CMultiOperation& LastStep() const { return *history.GetCurrentOperation(); }

    TestGrid grid{2, 3};
    TestDocument document{&grid};
    COperationHistory history{&document};
    // Takes its ids from the grid's counter, the same one the grid uses, and must come after the
    // members it points to.
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;

private:
    ScoreObjectCreator m_previous;
};

// Uses the fixture for its slur factory; the grid and history are built anew for each case.
TEST_F(SpannerOperationsTest, MarkerDragsMoveOneMeasureAtMostAndNeverPastTheOtherMarker)
{
    struct Case {
        const char* name;
        BOOL bBegin;                // drag the begin marker, else the end marker
        int nSystem, nPosition;     // where the dragged marker starts
        int nOtherSystem, nOtherPosition;
        int nRowFirst;              // system of the row's first measure
        int nTo;
        int nEndSystem, nEndPosition;
        BOOL bHideTarget;
    };
    // A measure spans 0x8000 positions. A begin marker in measure 1 dragged to -100 lands in
    // measure 0 at 0x8000 - 100 = 32668, but if its row starts with measure 1 it stays there at
    // -100. An end marker sent to 0x8300 goes on to measure 2 at 0x300. Within one measure the
    // other marker is the limit: with the end at 0x2000, a begin dragged to 0x3000 stops at
    // 0x1FFF, and an end dragged below a begin at 0x2000 stops at 0x2001.
    const Case cases[] = {
        {"-100 not first in its row", TRUE, 1, 0x100, 2, 0x4000, 0, -100, 0, 0x8000 - 100, FALSE},
        {"-100 first in its row", TRUE, 1, 0x100, 2, 0x4000, 1, -100, 1, -100, FALSE},
        {"past the end marker", TRUE, 1, 0x100, 1, 0x2000, 0, 0x3000, 1, 0x1FFF, FALSE},
        {"the end before the begin", FALSE, 1, 0x3000, 1, 0x2000, 0, 0x1000, 1, 0x2001, FALSE},
        {"into a hidden measure", TRUE, 1, 0x100, 2, 0x4000, 0, -100, 0, 0x8000 - 100, TRUE},
        {"on past the row's last", FALSE, 1, 0x4000, 1, 0x100, 0, 0x8000 + 0x300, 2, 0x300, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGrid local(1, 3);
        TestDocument localDocument(&local);
        COperationHistory localHistory(&localDocument);
        COperationManager recorder(&localDocument, &localHistory, &local.counter);
        // Passing no manager keeps this setup out of the history; measure 0 is hidden in just one
        // case.
        local.Measure(0, 0)->SetShown(nullptr, !c.bHideTarget);
        CMeasure* pOwn = local.Measure(0, c.nSystem);
        CMeasure* pOther = local.Measure(0, c.nOtherSystem);
        // The slur and both markers go into one step, and the drag makes the next, so the Undo
        // below takes back the drag alone.
        const int nId = recorder.NextObjectId();
        recorder.BeginOperation(44100);
        recorder.RecordOperation(std::make_unique<COpLongChunkCreate>(local.Staff(0), TAG_SLUR, nId, 0));
        CLongChunkData* pSlur = local.Staff(0)->FindSpannerById(nId);
        // The begin marker is created first whichever one is dragged; the conditions decide which
        // of them gets the case's own start and which the other position.
        recorder.RecordOperation(std::make_unique<COpLongChunkEndCreate>(
            pSlur, c.bBegin ? pOwn : pOther, TAG_SLUR_BEGIN, 501, c.bBegin ? c.nPosition : c.nOtherPosition));
        recorder.RecordOperation(std::make_unique<COpLongChunkEndCreate>(
            pSlur, c.bBegin ? pOther : pOwn, TAG_SLUR_END, 502, c.bBegin ? c.nOtherPosition : c.nPosition));
        recorder.EndOperation();
        CLongChunkEnd* pMarker = c.bBegin ? pSlur->GetBeginMarker() : pSlur->GetEndMarker();
        ASSERT_NE(pMarker, nullptr);

        // The row tells MoveTo where it begins and ends, which decides whether a neighbouring
        // measure can be entered.
        const TestHotSpot row(1, local.Measure(0, c.nRowFirst), local.Measure(0, 2));
        recorder.BeginOperation(44100);
        pMarker->MoveTo(row, c.nTo, &recorder);
        recorder.EndOperation();
        EXPECT_EQ(pMarker->GetMeasure(), local.Measure(0, c.nEndSystem));
        EXPECT_EQ(pMarker->GetPosition(), c.nEndPosition);
        // Measure 0 is shown after the drag even where it started hidden: a marker moved into a
        // hidden measure makes it visible in the same step, and undo hides it again.
        EXPECT_TRUE(local.Measure(0, 0)->IsShown());
        ASSERT_EQ(localHistory.Undo(), 1);
        EXPECT_EQ(pMarker->GetMeasure(), pOwn);
        EXPECT_EQ(pMarker->GetPosition(), c.nPosition);
        EXPECT_EQ(local.Measure(0, 0)->IsShown(), !c.bHideTarget);
    }
}

TEST_F(SpannerOperationsTest, DeletingAMarkerDeletesTheWholeSlurInOneStepAndUndoRestoresIt)
{
    TestSlur* pSlur = Slur(grid.Measure(0, 0), 0x1000, grid.Measure(0, 1), 0x2000);
    manager.BeginOperation(44100);
    pSlur->ChangeVoice(&manager, 2);
    // Changed without a recorder, this point is in no earlier step. Undo can restore 30 and -40
    // only if the deletion itself stored them.
    COpArcChangePoint::Change(nullptr, pSlur, 1, {30, -40});
    manager.EndOperation();
    pSlur->SetHidden(&manager, TRUE);
    const std::string strBefore = Snapshot(grid);
    // Guards the comparison below: if voice and hiding had not reached the slur, restoring them
    // would prove nothing.
    ASSERT_NE(strBefore.find("voice 2 hidden 1"), std::string::npos) << strBefore;

    manager.BeginOperation(44040);
    // Deleting one marker takes the slur and its other marker along, which is why the first
    // measure is expected to hold no chunks.
    EXPECT_TRUE(pSlur->GetEndMarker()->Delete(&manager));
    manager.EndOperation();
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), 0u);
    ExpectUndoRedo(strBefore);
    // A second undo after the redo shows that redoing the deletion leaves the step able to restore
    // the slur once more.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Snapshot(grid), strBefore);
}

TEST_F(SpannerOperationsTest, DeletingABeamViewDeletesTheBeamAndUndoGivesItsStemsAndLineBack)
{
    // The stems lie in two systems, so the beam gets two views, one for either system; the check
    // on the snapshot relies on that.
    CStemChunk* pA = Stem(grid.Measure(0, 0), 0x2000);
    CStemChunk* pB = Stem(grid.Measure(0, 1), 0x1000);
    manager.BeginOperation(44100);
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(&manager, grid.Staff(0));
    ASSERT_NE(pBeam, nullptr);
    pBeam->AssociateStem(&manager, pA);
    pBeam->AssociateStem(&manager, pB);
    pBeam->ChangeLeftPosition(&manager, 0x8802000);
    pBeam->ChangeRightPosition(&manager, 0x8801800);
    manager.EndOperation();
    const std::string strBefore = Snapshot(grid);
    ASSERT_NE(strBefore.find("views 2"), std::string::npos) << strBefore;

    manager.BeginOperation(44040);
    // A view is one system's piece of the beam, and deleting it removes the whole beam. The stems
    // stay, so their links back to the beam and its view have to be cleared.
    EXPECT_TRUE(pBeam->GetViews()[1]->Delete(&manager));
    manager.EndOperation();
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(pA->GetBeam(), nullptr);
    EXPECT_EQ(pB->GetBeamView(), nullptr);
    ExpectUndoRedo(strBefore);
}

TEST_F(SpannerOperationsTest, MoveToMarkersStaffRemakesAWholeMoveAndDeletesASplitOne)
{
    TestSlur* pWhole = Slur(grid.Measure(0, 0), 0x1000, grid.Measure(0, 1), 0x2000);
    TestSlur* pSplit = Slur(grid.Measure(0, 0), 0x3000, grid.Measure(0, 2), 0x2000);
    manager.BeginOperation(44100);
    pWhole->ChangeVoice(&manager, 1);
    // Both markers of the first slur go to staff 1, each kept in its own system, while the slur
    // itself is still listed in staff 0. The second slur gets just its end marker moved, so its
    // markers lie in two staves.
    for (CLongChunkEnd* pMarker : {pWhole->GetBeginMarker(), pWhole->GetEndMarker()})
        manager.RecordOperation(std::make_unique<COpMeasureChunkChangeMeasure>(
            pMarker, grid.Measure(1, pMarker->GetMeasure()->GetSystem()->GetIndex())));
    manager.RecordOperation(std::make_unique<COpMeasureChunkChangeMeasure>(pSplit->GetEndMarker(), grid.Measure(1, 2)));
    manager.EndOperation();
    const std::string strBefore = Snapshot(grid);
    // Read before the move, because the old slur is replaced by another object and the pointer
    // should not be used afterwards.
    const int nOldId = pWhole->GetObjectId();

    manager.BeginOperation(44100);
    // The slur with both markers in staff 1 is remade there under a new id; the one with markers
    // in two staves has no single staff to go to and is deleted. Both happen in one step.
    pWhole->MoveToMarkersStaff(&manager);
    pSplit->MoveToMarkersStaff(&manager);
    manager.EndOperation();
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    ASSERT_EQ(grid.Staff(1)->GetSpanners().size(), 1u);
    const CLongChunkData& moved = *grid.Staff(1)->GetSpanners().front();
    EXPECT_NE(moved.GetObjectId(), nOldId);
    EXPECT_EQ(moved.GetVoice(), 1);
    EXPECT_EQ(moved.GetBeginMarker()->GetMeasure(), grid.Measure(1, 0));
    EXPECT_EQ(moved.GetEndMarker()->GetPosition(), 0x2000);
    // Both slurs began in this measure, so an empty list shows that neither left a marker behind.
    EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), 0u);
    ExpectUndoRedo(strBefore);
}

TEST_F(SpannerOperationsTest, AMarkerFindsItsSpannerInAnotherStaffOfThePart)
{
    const int nId = manager.NextObjectId();
    Record(std::make_unique<COpLongChunkCreate>(grid.Staff(0), TAG_SLUR, nId, 0));
    CLongChunkData* pSlur = grid.Staff(0)->FindSpannerById(nId);
    // The spanner stays in staff 0 while its end marker lies in staff 1, so the two need not share
    // a staff.
    Record(std::make_unique<COpLongChunkEndCreate>(pSlur, grid.Measure(1, 0), TAG_SLUR_END, 900, 0x100));
    EXPECT_EQ(pSlur->GetEndMarker()->GetMeasure(), grid.Measure(1, 0));
    // No class, no spanner; a beam takes no marker.
    manager.BeginOperation(44100);
    // A refused atom makes RecordOperation return false; the operation is still closed so that the
    // next one can open.
    EXPECT_FALSE(manager.RecordOperation(std::make_unique<COpLongChunkCreate>(grid.Staff(0), MakeTag("zzz-"), 951, 0)));
    manager.EndOperation();
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    manager.BeginOperation(44100);
    EXPECT_FALSE(manager.RecordOperation(
        std::make_unique<COpLongChunkEndCreate>(pBeam, grid.Measure(0, 0), TAG_SLUR_BEGIN, 960, 0)));
    // Linking a stem to a slur fails: slurs take no links.
    EXPECT_FALSE(manager.RecordOperation(
        std::make_unique<COpLongChunkAssociate>(pSlur, Stem(grid.Measure(0, 0), 0x100))));
    manager.EndOperation();
    // The refused marker must not be left half created in the measure.
    EXPECT_EQ(grid.Measure(0, 0)->FindChunkById(960), nullptr);
}

TEST_F(SpannerOperationsTest, AssociationAndStaffChangeAreUndone)
{
    CStemChunk* pA = Stem(grid.Measure(0, 0), 0x1000);
    CStemChunk* pB = Stem(grid.Measure(0, 0), 0x3000);
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    // Added directly, the first stem is part of the starting state, and undoing the association
    // must leave it on the beam.
    pBeam->AddStem(pA);
    std::string strBefore = Snapshot(grid);
    Record(std::make_unique<COpLongChunkAssociate>(pBeam, pB));
    EXPECT_EQ(pB->GetBeam(), pBeam);
    ExpectUndoRedo(strBefore);

    strBefore = Snapshot(grid);
    Record(std::make_unique<COpLongChunkChangeStaff>(pBeam, grid.Staff(1)));
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    // A beam changes staff as the same object with the same id, unlike the slur above, which is
    // remade.
    EXPECT_EQ(grid.Staff(1)->FindSpannerById(pBeam->GetObjectId()), pBeam);
    EXPECT_EQ(pBeam->GetStaff(), grid.Staff(1));
    ExpectUndoRedo(strBefore);

    // Its stems all lie in staff 0: the staff check takes it back there.
    manager.BeginOperation(44100);
    pBeam->MoveToMarkersStaff(&manager);
    manager.EndOperation();
    EXPECT_EQ(pBeam->GetStaff(), grid.Staff(0));
}

TEST_F(SpannerOperationsTest, GlissandosTakeHeadsAndTremolosStemsButMarkerKindsNothing)
{
    CStemChunk* pA = Stem(grid.Measure(0, 0), 0x1000);
    CStemChunk* pB = Stem(grid.Measure(0, 0), 0x3000);
    const int nGlissando = manager.NextObjectId();
    Record(std::make_unique<COpLongChunkCreate>(grid.Staff(0), TAG_GLISSANDO, nGlissando, 0));
    auto* pGlissando = TagCast<CGlissChunkData>(grid.Staff(0)->FindSpannerById(nGlissando));
    ASSERT_NE(pGlissando, nullptr);
    const int nTremolo = manager.NextObjectId();
    Record(std::make_unique<COpLongChunkCreate>(grid.Staff(0), TAG_TREMOLO, nTremolo, 0));
    auto* pTremolo = TagCast<CLongTremoloChunkData>(grid.Staff(0)->FindSpannerById(nTremolo));
    ASSERT_NE(pTremolo, nullptr);

    std::string strBefore = Snapshot(grid);
    // The first linked head becomes the glissando's first and the next its second, so the order of
    // these two steps matters.
    Record(std::make_unique<COpLongChunkAssociate>(pGlissando, pA->GetHead(0)));
    Record(std::make_unique<COpLongChunkAssociate>(pGlissando, pB->GetHead(0)));
    EXPECT_EQ(pGlissando->GetFirstHead(), pA->GetHead(0));
    EXPECT_EQ(pB->GetHead(0)->GetGlissando(TRUE), pGlissando);
    Record(std::make_unique<COpLongChunkAssociate>(pTremolo, pA));
    EXPECT_EQ(pA->GetTremolo(), pTremolo);
    // The steps come off newest first: the tremolo's stem, then the second head, then the first.
    // The snapshot does not print these links, so they are checked one by one.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_FALSE(pA->HasTremolo());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pGlissando->GetSecondHead(), nullptr);
    EXPECT_EQ(pB->GetHead(0)->GetGlissando(TRUE), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Snapshot(grid), strBefore);

    // A kind with markers takes nothing.
    const int nOttava = manager.NextObjectId();
    Record(std::make_unique<COpLongChunkCreate>(grid.Staff(0), TAG_OTTAVA, nOttava, 5));
    // Applied by hand, with no manager, to see the atom's own answer. The 5 given at creation is
    // read back as the ottava's kind.
    auto pOttava = std::make_unique<COpLongChunkAssociate>(grid.Staff(0)->FindSpannerById(nOttava), pA);
    EXPECT_FALSE(pOttava->Apply());
    EXPECT_EQ(TagCast<CAll8ChunkData>(grid.Staff(0)->FindSpannerById(nOttava))->GetKind(), 5);
}

TEST_F(SpannerOperationsTest, BeamEndDragsMergePerEnd)
{
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    manager.BeginOperation(44100);
    // Three changes of the left end within one operation merge into one atom, and the right end
    // keeps its own, giving two in all. The merged atom holds the last value, 3 steps above the
    // bottom line, and the oldest one, so undo goes straight to the default.
    for (int nStep : {1, 2, 3})
        pBeam->ChangeLeftPosition(&manager, MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + nStep, 0));
    pBeam->ChangeRightPosition(&manager, MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 7, 0));
    manager.EndOperation();
    EXPECT_EQ(LastStep().GetCount(), 2u);
    EXPECT_EQ(pBeam->GetLeftPosition(), MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 3, 0));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pBeam->GetLeftPosition(), CBeamChunkData::DEFAULT_POSITION);
    EXPECT_EQ(pBeam->GetRightPosition(), CBeamChunkData::DEFAULT_POSITION);
}

TEST_F(SpannerOperationsTest, DeletingDataThatIsGoneSucceedsWithoutEffect)
{
    TestSlur* pSlur = Slur(grid.Measure(0, 0), 0x1000, grid.Measure(0, 0), 0x2000);
    // The atom is made while the slur exists, and the slur is then deleted without a record. Apply
    // has to find out that the slur is gone and report success, not follow the old pointer.
    auto pDel = std::make_unique<COpLongChunkDel>(pSlur);
    pSlur->Delete(nullptr, 0);
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_TRUE(pDel->Apply());
}

} // namespace
} // namespace tv

namespace tv {
namespace {

// The value atoms over the real slurs, trills and tuplets.
class SpannerValueOperationsTest : public testing::Test {
protected:
    CLongChunkData* Spanner(LONG tag, int nStaff = 0)
    {
        manager.BeginOperation(44100);
        // Creates the spanner and both markers in one step, at 0x1000 and 0x3000 of the staff's
        // first measure. Callers cast the result by tag and check it for null.
        CLongChunkData* pSpanner = CreateSpannerWithMarkers(&manager, tag, grid.Measure(nStaff, 0), 0x1000,
                                                            grid.Measure(nStaff, 0), 0x3000);
        manager.EndOperation();
        return pSpanner;
    }

    TestGrid grid{2, 2};
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(SpannerValueOperationsTest, UndoingAnExtendDurationChangeRestoresTheSwitchAsItWas)
{
    auto* pSlur = TagCast<CSlurChunkData>(Spanner(TAG_SLUR));
    ASSERT_NE(pSlur, nullptr);
    // FALSE turns the switch off, so the slur starts with 20 and off. The recorded change sets
    // both to other values, and undo must bring back the pair, not just the number.
    pSlur->SetExtendDurationValue(20, FALSE);
    pSlur->SetExtendDuration(&manager, 35, TRUE);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44105u);
    EXPECT_EQ(pSlur->GetExtendDuration(), 35);
    EXPECT_FALSE(pSlur->IsExtendDurationOff());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pSlur->GetExtendDuration(), 20);
    EXPECT_TRUE(pSlur->IsExtendDurationOff());
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pSlur->GetExtendDuration(), 35);
    EXPECT_FALSE(pSlur->IsExtendDurationOff());
}

TEST_F(SpannerValueOperationsTest, TupletTextAndEndsAreRestoredExactly)
{
    auto* pTuplet = TagCast<CTupletChunkData>(Spanner(TAG_TUPLET));
    ASSERT_NE(pTuplet, nullptr);
    // The text holds multi-byte characters, which have to come back byte for byte.
    const std::string text = "3\xC2\xA0(\xE2\x99\xA9)";
    pTuplet->SetRatio(3, 2, text);
    // Undo ends each round at 3:2 with the old text, so both rounds start alike. The empty text
    // shows that an erased label is restored as well.
    for (const std::string& next : {std::string(), std::string("7:4")}) {
        manager.BeginOperation(44100);
        pTuplet->RecordSetData(&manager, 7, 4, next);
        manager.EndOperation();
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_EQ(pTuplet->GetData(), (tagTupletData{7, 4, next}));
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(pTuplet->GetData(), (tagTupletData{3, 2, text}));
    }
    manager.BeginOperation(44100);
    // The parameter picks the end to change; the left end must stay at its default.
    pTuplet->ChangeParam(&manager, CTupletChunkData::END_RIGHT, 0x8800200);
    manager.EndOperation();
    EXPECT_EQ(pTuplet->GetRightPosition(), 0x8800200);
    EXPECT_EQ(pTuplet->GetLeftPosition(), CTupletChunkData::DEFAULT_HEIGHT);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pTuplet->GetRightPosition(), CTupletChunkData::DEFAULT_HEIGHT);
}

TEST_F(SpannerValueOperationsTest, RedoFailsCleanlyWhenTheStaffIsGone)
{
    auto* pTuplet = TagCast<CTupletChunkData>(Spanner(TAG_TUPLET, 1));
    ASSERT_NE(pTuplet, nullptr);
    manager.BeginOperation(44100);
    pTuplet->RecordSetData(&manager, 5, 4, "5");
    manager.EndOperation();
    ASSERT_EQ(history.Undo(), 1);
    // The staff is removed outside the history, so the undone step now aims at a tuplet that no
    // longer exists. Redo has to answer 0 and leave the remaining staff as it was.
    grid.manager.RemoveStaff(grid.Staff(1));
    ASSERT_EQ(grid.manager.GetStaffCount(), 1);
    const std::string strBefore = Snapshot(grid);
    EXPECT_EQ(history.Redo(), 0);
    EXPECT_EQ(Snapshot(grid), strBefore);
}

TEST_F(SpannerValueOperationsTest, TheTrillValueKeepsItsWholeWordAndPlaysItsLowBits)
{
    auto* pTrill = TagCast<CTrillChunkData>(Spanner(TAG_TRILL));
    ASSERT_NE(pTrill, nullptr);
    // 0x45 is 0x40 plus 5, and the level reads back as 5, so the 0x40 bit is not part of it. The
    // value 16 in the next test reads back whole, so that bit is.
    pTrill->ChangePermutationLevel(&manager, 0x45);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44107u);
    EXPECT_EQ(pTrill->GetPermutationLevel(), 5);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pTrill->GetPermutationLevel(), CTrillChunkData::DEFAULT_PERMUTATION_LEVEL);
}

TEST_F(SpannerValueOperationsTest, ThePartWideSettingsReachEverySlurAndTrillEachInItsStep)
{
    auto* pFirst = TagCast<CSlurChunkData>(Spanner(TAG_SLUR, 0));
    auto* pSecond = TagCast<CSlurChunkData>(Spanner(TAG_SLUR, 1));
    auto* pTrill = TagCast<CTrillChunkData>(Spanner(TAG_TRILL, 1));
    // The two calls make a step each with no operation opened here. The slurs lie in different
    // staves, which shows that the setting reaches the whole part.
    grid.manager.SetSlurValues(&manager, 40, FALSE);
    grid.manager.SetTrillValue(&manager, 16);
    for (const CSlurChunkData* pSlur : {pFirst, pSecond}) {
        EXPECT_EQ(pSlur->GetExtendDuration(), 40);
        EXPECT_TRUE(pSlur->IsExtendDurationOff());
    }
    EXPECT_EQ(pTrill->GetPermutationLevel(), 16);
    // The trill step is the newer one, so it is undone first and the slurs follow with the second
    // Undo.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pTrill->GetPermutationLevel(), CTrillChunkData::DEFAULT_PERMUTATION_LEVEL);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_FALSE(pSecond->IsExtendDurationOff());
    EXPECT_TRUE(pFirst->IsExtendDurationOff());
}

} // namespace
} // namespace tv
