/*
 * Exercises edits of a single measure: staff lines, copied parameters, keys, clefs, deletions,
 * rescaling, changes to selected stems, ties and text styles. Most tests share a fixture of one
 * staff with a document, a history and a recorder. An edit given a null manager acts directly and
 * leaves no undo step, which is how the starting state is usually set up. An edit given the
 * recorder lands in the history, either grouped between BeginOperation and EndOperation or as a
 * step the method opens itself, and Undo then returns 1. The last test builds its own grids to
 * check how finely a quarter must be divided.
 */
#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/ChordArrangement.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TextChunk.h"
#include "Score/TieChunk.h"
#include "Score/VerticalEventChunk.h"
#include "ScoreTestModel.h"
#include "../Undo/UndoTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::Place;
using scoretest::PlaceEvent;
using scoretest::TestChunk;

// One staff of four systems; changes are recorded into a history.
class MeasureEditingTest : public testing::Test {
protected:
    // The grid is indexed staff first, then system; the staff index is fixed at 0, so nSystem runs
    // from 0 to 3.
    CMeasure* M(int nSystem) const { return grid.Measure(0, nSystem); }
    // The kinds and positions of the measure's clef chunks.
    static std::string Clefs(const CMeasure& measure)
    {
        // Entries follow the order of the measure's chunk list, with the kind as a number and the
        // position in decimal, so an alto clef at 0x2000 reads "4@8192 ". Each entry ends in a
        // blank, which the expected strings have to include; a measure without clefs gives an
        // empty string.
        std::string s;
        for (const auto& pChunk : measure.GetChunks()) {
            if (const auto* pClef = TagCast<CClefChunk>(pChunk))
                s += std::to_string(pClef->GetKind()) + "@" + std::to_string(pClef->GetPosition()) + " ";
        }
        return s;
    }
    // Puts a clef at position 0 and sets its kind without a manager, so neither change is recorded
    // and a later Undo leaves this clef where it is.
    CClefChunk* StartClef(int nSystem, int nKind, int nId)
    {
        CClefChunk* pClef = InsertClefDirectly(M(nSystem), 0, nId);
        pClef->ChangeType(nullptr, nKind);
        return pClef;
    }

    // The order of these members matters: they are initialised from top to bottom, and the
    // document points to the grid, the history to the document, and the recorder to all three.
    // Destruction runs the other way, so the recorder goes before anything it points to.
    scoretest::TestGrid grid{1, 4};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

TEST_F(MeasureEditingTest, StaffLinesStoreTwoLinesAsThreeWithTheMiddleHidden)
{
    struct Case {
        int nLines, nStored, nMask, nFirstStep, nVisible;
    };
    // The stored lines stay centred on step 0x8004: the first step is 0x8004 - (stored count - 1).
    // One line gives 0x8004, three give 0x8002, five 0x8000 and six 0x7FFF. Two lines are stored
    // as three, hence also 0x8002, with mask 2 (bit 1) hiding the middle one, so the stored count
    // is 3 while the visible count is 2.
    for (const Case& c : {Case{1, 1, 0, 0x8004, 1}, Case{2, 3, 2, 0x8002, 2}, Case{3, 3, 0, 0x8002, 3},
                          Case{5, 5, 0, 0x8000, 5}, Case{6, 6, 0, 0x7FFF, 6}}) {
        SCOPED_TRACE(c.nLines);
        M(0)->SetStaffLines(c.nLines);
        EXPECT_EQ(M(0)->GetParam(CMeasure::paramStaffLineCount), c.nStored);
        EXPECT_EQ(M(0)->GetParam(CMeasure::paramHiddenLineMask), c.nMask);
        EXPECT_EQ(M(0)->GetParam(CMeasure::paramFirstLineStep), c.nFirstStep);
        EXPECT_EQ(M(0)->GetVisibleLineCount(), c.nVisible);
    }
}

TEST_F(MeasureEditingTest, CopiedParametersConvertLengthsBetweenNormalAndOssiaStaves)
{
    scoretest::TestGrid ossia(2, 1);
    // The staff kind has to be set before the copy, because the conversion depends on which of the
    // two staves is the ossia.
    ossia.Staff(1)->SetKind(CStaff::kindOssiaAbove);
    CMeasure* pNormal = ossia.Measure(0, 0);
    CMeasure* pOssia = ossia.Measure(1, 0);
    pNormal->SetLayoutLengths(nullptr, 2286, 2286, 609);
    pNormal->SetStaffLines(2);
    pNormal->SetShown(nullptr, TRUE);
    pNormal->CopyParamsTo(pOssia, nullptr, TRUE, FALSE);
    // The first two lengths shrink to a quarter and the third to three quarters, with the fraction
    // dropped: 2286 / 4 = 571.5 gives 571, and 609 x 3 / 4 = 456.75 gives 456.
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramLayoutLength0), 571);
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramLayoutLength1), 571);
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramLayoutLength2), 456);
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramStaffLineCount), 3);
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramFirstLineStep), 0x8002);
    // The hidden-line mask is not copied.
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramHiddenLineMask), 0);
    EXPECT_TRUE(pOssia->IsShown());

    pOssia->SetShown(nullptr, FALSE);
    pOssia->CopyParamsTo(pNormal, nullptr, FALSE, TRUE);
    // Copying back multiplies the already truncated values, so a round trip doesn't restore the
    // originals: 571 x 4 = 2284 instead of 2286, and 456 x 4 / 3 = 608 instead of 609.
    EXPECT_EQ(pNormal->GetParam(CMeasure::paramLayoutLength0), 2284);
    EXPECT_EQ(pNormal->GetParam(CMeasure::paramLayoutLength1), 2284);
    EXPECT_EQ(pNormal->GetParam(CMeasure::paramLayoutLength2), 608);
    // Lines and shown stay with bSkipLines.
    EXPECT_TRUE(pNormal->IsShown());
}

TEST_F(MeasureEditingTest, CopiedParametersAreOneUndoableChangeWithShownAndRepeatLast)
{
    M(0)->SetLayoutLengths(nullptr, 100, 200, 300);
    M(0)->SetRepeatLastRecorded(nullptr, TRUE);
    M(0)->SetShown(nullptr, TRUE);
    // The lengths, the shown state and the repeat sign all change inside one bracket, so a single
    // Undo must bring back all of them, including the length of 2286 that the target had before.
    recorder.BeginOperation(44000);
    M(0)->CopyParamsTo(M(1), &recorder, TRUE, FALSE);
    recorder.EndOperation();
    EXPECT_EQ(M(1)->GetParam(CMeasure::paramLayoutLength1), 200);
    EXPECT_TRUE(M(1)->IsShown());
    EXPECT_TRUE(M(1)->IsRepeatLast());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(M(1)->GetParam(CMeasure::paramLayoutLength1), 2286);
    EXPECT_FALSE(M(1)->IsShown());
    EXPECT_FALSE(M(1)->IsRepeatLast());
    // Without the shown state only the layout goes: the repeat sign stays.
    M(0)->CopyParamsTo(M(1), nullptr, FALSE, FALSE);
    EXPECT_EQ(M(1)->GetParam(CMeasure::paramLayoutLength1), 200);
    EXPECT_FALSE(M(1)->IsRepeatLast());
}

TEST_F(MeasureEditingTest, AKeyAlreadyInEffectChangesNothing)
{
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(M(0), 5);
    pKey->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    recorder.BeginOperation(44069);
    // The measure inherits two sharps from the first system, so asking for the same key returns
    // the inherited chunk and inserts none. Although keepNext is TRUE, nothing is restated after
    // the measure either, and the operation ends with no step to undo.
    EXPECT_EQ(M(1)->SetKeySignature(&recorder, 2, CKeySignatureChunk::KIND_SHARPS, TRUE), pKey);
    recorder.EndOperation();
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_EQ(M(1)->GetKeySignature(), pKey);
}

TEST_F(MeasureEditingTest, KeepNextRestatesTheOldKeyAfterTheChangedMeasure)
{
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(M(0), 5);
    pKey->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    recorder.BeginOperation(44069);
    // With keepNext two keys are inserted: three flats in system 1, and the former two sharps
    // again in system 2, as a chunk of that measure's own. System 3 then inherits the sharps from
    // system 2, while system 0 keeps its original chunk.
    CKeySignatureChunk* pNew = M(1)->SetKeySignature(&recorder, 3, CKeySignatureChunk::KIND_FLATS, TRUE);
    recorder.EndOperation();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetMeasure(), M(1));
    EXPECT_EQ(pNew->GetCount(), 3);
    EXPECT_TRUE(pNew->IsCourtesy());
    EXPECT_EQ(M(0)->GetKeySignature(), pKey);
    ASSERT_NE(M(2)->GetKeySignature(), nullptr);
    EXPECT_EQ(M(2)->GetKeySignature()->GetMeasure(), M(2));
    EXPECT_EQ(M(2)->GetKeySignature()->GetCount(), 2);
    EXPECT_EQ(M(3)->GetKeySignature()->GetKind(), CKeySignatureChunk::KIND_SHARPS);
    ASSERT_EQ(history.Undo(), 1);
    // Undo has to remove both inserted keys and also restore the inheritance, so that all four
    // measures point to the very same key chunk again.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(M(k)->GetKeySignature(), pKey);

    // Without keepNext the rest of the staff follows.
    M(1)->SetKeySignature(nullptr, 3, CKeySignatureChunk::KIND_FLATS, FALSE);
    EXPECT_EQ(M(3)->GetKeySignature()->GetCount(), 3);
}

TEST_F(MeasureEditingTest, AClefRangeRestatesTheClefThatFollowedIt)
{
    StartClef(0, CClefChunk::kindBass, 5);
    recorder.BeginOperation(44071);
    // The range runs from 0x2000 (8192) to 0x6000 (24576). The alto clef goes in at its start, and
    // at its end the bass clef that was in effect is restated, so the music after the range and
    // the next measure still read in bass.
    CClefChunk* pClef = M(0)->SetClefRange(&recorder, CClefChunk::kindAlto, 0x2000, 0x6000);
    recorder.EndOperation();
    ASSERT_NE(pClef, nullptr);
    EXPECT_EQ(Clefs(*M(0)), "2@0 4@8192 2@24576 ");
    EXPECT_EQ(M(1)->GetStartClef()->GetKind(), CClefChunk::kindBass);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Clefs(*M(0)), "2@0 ");

    // To the measure's end the next measure gets the old clef back.
    EXPECT_NE(M(0)->SetClefRange(nullptr, CClefChunk::kindAlto, 0x4000, -1), nullptr);
    EXPECT_EQ(Clefs(*M(0)), "2@0 4@16384 ");
    EXPECT_EQ(Clefs(*M(1)), "2@0 ");
    EXPECT_EQ(M(3)->GetStartClef()->GetKind(), CClefChunk::kindBass);
    // The clef in effect already: nothing is inserted.
    EXPECT_EQ(M(0)->SetClefRange(nullptr, CClefChunk::kindAlto, 0x5000, 0x6000), nullptr);
    EXPECT_EQ(Clefs(*M(0)), "2@0 4@16384 ");
}

TEST_F(MeasureEditingTest, AClefRangeWithoutAClefAfterItRestoresTreble)
{
    // A start of -1 puts the clef at position 0. No clef is in effect before it, so the one
    // restated at the range's end, 0x4000 (16384), is kind 1, the treble clef.
    EXPECT_NE(M(3)->SetClefRange(nullptr, CClefChunk::kindBass, -1, 0x4000), nullptr);
    EXPECT_EQ(Clefs(*M(3)), "2@0 1@16384 ");
}

TEST_F(MeasureEditingTest, TheStartClefChangesOwnClefsAndShadowsInheritedOnes)
{
    // A clef the measure itself holds at its start is changed in place, so the same pointer comes
    // back whether or not its kind changes. A measure that only inherits its clef gets a new one,
    // which leaves the source clef alone: system 1 goes on using the chunk of system 0.
    CClefChunk* pTreble = StartClef(0, CClefChunk::kindTreble, 5);
    EXPECT_EQ(M(0)->SetStartClefType(nullptr, CClefChunk::kindTreble), pTreble);
    EXPECT_EQ(M(0)->SetStartClefType(nullptr, CClefChunk::kindAlto), pTreble);
    EXPECT_EQ(pTreble->GetKind(), CClefChunk::kindAlto);
    CClefChunk* pBass = M(2)->SetStartClefType(nullptr, CClefChunk::kindBass);
    ASSERT_NE(pBass, nullptr);
    EXPECT_NE(pBass, pTreble);
    EXPECT_EQ(M(2)->GetStartClef(), pBass);
    EXPECT_EQ(M(1)->GetStartClef(), pTreble);
}

TEST_F(MeasureEditingTest, OwnedStartItemsMoveUnlessTheTargetHasItsOwn)
{
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(M(1), 5);
    pKey->Set(4, CKeySignatureChunk::KIND_FLATS, TRUE);
    CMeasureChunk::SetHidden(StartClef(1, CClefChunk::kindBass, 6), nullptr, TRUE);
    recorder.BeginOperation(44069);
    // Both the key and the clef move as one step and keep their attributes: the key its four flats
    // and courtesy flag, the clef its hidden state. Undo puts both back into system 1.
    M(1)->MoveOwnedStartItemsTo(&recorder, M(2));
    recorder.EndOperation();
    EXPECT_FALSE(M(1)->StartsKeySignature());
    ASSERT_TRUE(M(2)->StartsKeySignature());
    EXPECT_EQ(M(2)->GetKeySignature()->GetCount(), 4);
    EXPECT_TRUE(M(2)->GetKeySignature()->IsCourtesy());
    EXPECT_EQ(Clefs(*M(1)), "");
    ASSERT_EQ(Clefs(*M(2)), "2@0 ");
    EXPECT_TRUE(M(2)->FindClefAtStart()->IsHidden());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(M(1)->StartsKeySignature());
    EXPECT_EQ(Clefs(*M(2)), "");

    // A target with a key and clef of its own keeps them.
    InsertKeySignatureDirectly(M(3), 7)->Set(1, CKeySignatureChunk::KIND_SHARPS, FALSE);
    StartClef(3, CClefChunk::kindAlto, 8);
    // Because the target starts a key of its own, the source's key is neither moved nor dropped,
    // so the source measure still starts its key signature afterwards.
    M(1)->MoveOwnedStartItemsTo(nullptr, M(3));
    EXPECT_EQ(M(3)->GetKeySignature()->GetCount(), 1);
    EXPECT_EQ(Clefs(*M(3)), "4@0 ");
    EXPECT_TRUE(M(1)->StartsKeySignature());
}

TEST_F(MeasureEditingTest, RangeDeletionKeepsSpannerViewsAndMarkersUnlessForced)
{
    Place<TestChunk>(M(0), 0, 1, TAG_TEXT);
    Place<TestChunk>(M(0), 0x2000, 2, TAG_TEXT);
    Place<TestChunk>(M(0), 0x2000, 3, TAG_BREATH);
    Place<TestChunk>(M(0), 0x8000, 4, TAG_TEXT);
    Place<CLongChunkEnd>(M(0), 0x3000, 5, TAG_SLUR_END);
    // The tag limits this deletion to texts, and a start below zero is accepted. The text at 0
    // goes, while the one exactly at the upper bound 0x2000 stays.
    M(0)->DeleteChunksInRange(nullptr, TAG_TEXT, -5, 0x2000, FALSE, TRUE);
    EXPECT_EQ(M(0)->FindChunkById(1), nullptr);
    EXPECT_NE(M(0)->FindChunkById(2), nullptr);
    // Tag 0 matches chunks of every kind, so the text at 0x2000, the breath and the text at 0x8000
    // all go. The slur's end marker also lies in the range at 0x3000 but survives, because the
    // deletion isn't forced.
    M(0)->DeleteChunksInRange(nullptr, 0, 0x1000, 0x9000, FALSE, FALSE);
    ASSERT_EQ(M(0)->GetChunks().size(), 1u);
    EXPECT_NE(M(0)->FindChunkById(5), nullptr);
}

// A spanner that goes with one chunk of the measure takes its view and
// markers along, which come later in the measure: the deletion goes on
// over what is left and undoes to the measure it started from.
TEST_F(MeasureEditingTest, DeletionsOverAMeasureGoOnPastTheMarkersASpannerTookAlong)
{
    struct Case {
        const char* pszName;
        LONG tag;
        void (*erase)(CMeasure&, COperationManager&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers and each case can
    // carry its own way of emptying the measure.
    const Case cases[] = {
        {"ottava view in a range", TAG_OTTAVA,
         [](CMeasure& m, COperationManager& r) { m.DeleteChunksInRange(&r, 0, 0, MEASURE_POSITION_END, FALSE, FALSE); }},
        {"slur, forced range", TAG_SLUR,
         [](CMeasure& m, COperationManager& r) { m.DeleteChunksInRange(&r, 0, 0, MEASURE_POSITION_END, TRUE, FALSE); }},
        {"ottava, all but clefs", TAG_OTTAVA,
         [](CMeasure& m, COperationManager& r) { m.ClearContentsExcept(&r, {CClefChunk::TAG}); }},
    };
    int nSystem = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each case takes a fresh system. The index is raised before the event ids are formed, so
        // the first case gets 1011 and 1013 and the second 1021 and 1023, and ids don't clash
        // within the staff.
        CMeasure* pMeasure = M(nSystem++);
        for (const int nPosition : {0x1000, 0x3000})
            PlaceEvent(pMeasure, nPosition, 1000 + 10 * nSystem + nPosition / 0x1000, {scoretest::QUARTER});
        // The spanner runs from 0x0800 to 0x3800, around both events at 0x1000 and 0x3000, so its
        // markers stand among the chunks that the deletion walks over.
        CLongChunkData* pSpanner = CreateSpannerWithMarkers(nullptr, c.tag, pMeasure, 0x0800, pMeasure, 0x3800);
        ASSERT_NE(pSpanner, nullptr);
        pSpanner->RebuildViews();
        // The id is kept so that the spanner can be looked up in the staff after the deletion and
        // again after Undo, without relying on the old pointer.
        const int nSpannerId = pSpanner->GetObjectId();
        const std::string before = scoretest::MeasureRecords(*pMeasure);

        recorder.BeginOperation(IDS_DELETE_SYMBOL);
        c.erase(*pMeasure, recorder);
        recorder.EndOperation();
        EXPECT_TRUE(pMeasure->GetChunks().empty());
        EXPECT_EQ(grid.Staff(0)->FindSpannerById(nSpannerId), nullptr);

        ASSERT_EQ(history.Undo(), 1);
        ASSERT_NE(grid.Staff(0)->FindSpannerById(nSpannerId), nullptr);
        // The views were built before the first snapshot, so they have to be rebuilt after Undo
        // too; only then do the two sets of records describe the same state.
        grid.Staff(0)->FindSpannerById(nSpannerId)->RebuildViews();
        EXPECT_EQ(scoretest::MeasureRecords(*pMeasure), before);
    }
}

TEST_F(MeasureEditingTest, ClearingEmptiesHidesAndIsUndone)
{
    Place<TestChunk>(M(0), 0x1000, 1);
    Place<TestChunk>(M(0), 0x3000, 2);
    M(0)->SetShown(nullptr, TRUE);
    M(0)->SetRepeatLastRecorded(nullptr, TRUE);
    recorder.BeginOperation(44000);
    // One step removes the chunks, hides the measure and clears its repeat sign. Undo restores all
    // three, which also gives the direct variant below a full measure to empty.
    M(0)->ClearContents(&recorder, TRUE);
    recorder.EndOperation();
    EXPECT_TRUE(M(0)->GetChunks().empty());
    EXPECT_FALSE(M(0)->IsShown());
    EXPECT_FALSE(M(0)->IsRepeatLast());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(M(0)->GetChunks().size(), 2u);
    EXPECT_TRUE(M(0)->IsShown());
    EXPECT_TRUE(M(0)->IsRepeatLast());

    // Without a manager the same happens directly.
    CScoreObjectList removed;
    // The direct variant records nothing and instead hands the removed chunks to the caller's
    // list, here both of them.
    M(0)->ClearContentsDirect(&removed, TRUE);
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_FALSE(M(0)->IsShown());
    EXPECT_FALSE(M(0)->IsRepeatLast());
}

TEST_F(MeasureEditingTest, RescalingMovesEverythingButSpannerMarkers)
{
    TestChunk* pText = Place<TestChunk>(M(0), 0x4000, 1);
    CLongChunkEnd* pMarker = Place<CLongChunkEnd>(M(0), 0x4000, 2, TAG_SLUR_BEGIN);
    CLongChunkEnd* pStep = Place<CLongChunkEnd>(M(0), 0x4000, 3, TAG_PEDAL_LINE_STEP);
    // A position maps to start + position x (end - start) / 0x8000. Squeezed into 0x2000 to 0x6000
    // the middle stays put: 0x2000 + 0x2000 = 0x4000. Squeezed into 0 to 0x4000 it moves to
    // 0x2000. The slur's begin marker keeps its place, but the pedal line step moves like an
    // ordinary chunk.
    M(0)->RescaleChunks(0x2000, 0x6000, nullptr);
    EXPECT_EQ(pText->GetPosition(), 0x4000);
    M(0)->RescaleChunks(0, 0x4000, nullptr);
    EXPECT_EQ(pText->GetPosition(), 0x2000);
    EXPECT_EQ(pMarker->GetPosition(), 0x4000);
    EXPECT_EQ(pStep->GetPosition(), 0x2000);
}

TEST_F(MeasureEditingTest, TextItemsMoveToTheTargetMeasure)
{
    Place<TestChunk>(M(0), 0x1000, 1, TAG_TEXT);
    Place<TestChunk>(M(0), 0x2000, 2, TAG_TEMPO_MARK);
    Place<TestChunk>(M(0), 0x3000, 3, TAG_BREATH);
    // Text and tempo mark count as text items and keep their positions in the new measure; the
    // breath stays behind.
    M(0)->MoveTextItemsTo(nullptr, M(1));
    EXPECT_EQ(M(0)->GetChunks().size(), 1u);
    EXPECT_EQ(M(1)->GetChunks().size(), 2u);
    EXPECT_EQ(M(1)->FindChunkById(2)->GetPosition(), 0x2000);
}

TEST_F(MeasureEditingTest, SelectionForwardersReachOnlyTheSelectedStem)
{
    // Both stems belong to one event and only the first is selected, so a forwarder that acted on
    // the whole event would show up on the second.
    CVerticalEventChunk* pEvent = PlaceEvent(M(0), 0x2000, 1, {scoretest::QUARTER, scoretest::QUARTER});
    CNoteChunk* pOwnHead = AddHead(pEvent, 0, 101, STAFF_STEP_BOTTOM_LINE + 4);
    CNoteChunk* pOtherHead = AddHead(pEvent, 1, 102, STAFF_STEP_BOTTOM_LINE);
    auto* pSelected = TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    auto* pPlain = TagCast<CStemChunk>(pEvent->GetVoiceChunk(1));
    pSelected->Select();
    const CStemChunk::Articulations before = pSelected->GetArticulations();

    // The toggle goes from 0 to 1 and from any other value to 0, so calling it twice gives back
    // the starting value as long as that was 0 or 1.
    const int nSide = pPlain->GetParam(CStemChunk::paramPartialBeamSide);
    M(0)->ToggleSelectedStemsParam5(nullptr);
    EXPECT_EQ(pSelected->GetParam(CStemChunk::paramPartialBeamSide), nSide == 0 ? 1 : 0);
    EXPECT_EQ(pPlain->GetParam(CStemChunk::paramPartialBeamSide), nSide);
    M(0)->ToggleSelectedStemsParam5(nullptr);
    EXPECT_EQ(pSelected->GetParam(CStemChunk::paramPartialBeamSide), nSide);

    M(0)->SetSelectedVoiceParams(nullptr, CDurationChunk::paramFermata, 1);
    EXPECT_EQ(pSelected->GetParam(CDurationChunk::paramFermata), 1);
    EXPECT_EQ(pPlain->GetParam(CDurationChunk::paramFermata), 0);

    // The heads themselves aren't selected; they are reached through their selected stem.
    M(0)->SetSelectedNoteHeadParam(nullptr, 3);
    EXPECT_EQ(pOwnHead->GetHeadShape(), 3);
    EXPECT_EQ(pOtherHead->GetHeadShape(), 0);

    // The earlier calls had no manager, so the history holds only this step and the clearing that
    // follows. The first Undo takes back the clearing and brings staccato back as 0xFF, the second
    // returns the articulations saved at the start.
    M(0)->ChangeSelectedArticulations(&recorder, CStemChunk::typeStaccato, TRUE);
    EXPECT_EQ(pSelected->GetArticulations()[CStemChunk::artStaccato], 0xFF);
    EXPECT_EQ(pPlain->GetArticulations()[CStemChunk::artStaccato], 0);
    M(0)->ClearSelectedArticulations(&recorder);
    EXPECT_EQ(pSelected->GetArticulations(), CStemChunk::GetDefaultArticulations());
    // Each forwarder is one step.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pSelected->GetArticulations()[CStemChunk::artStaccato], 0xFF);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pSelected->GetArticulations(), before);
}

TEST_F(MeasureEditingTest, ClearingArticulationsDeletesTheSlursOfTheSelectedStems)
{
    CVerticalEventChunk* pFirst = PlaceEvent(M(0), 0x2000, 1, {scoretest::QUARTER});
    CVerticalEventChunk* pLast = PlaceEvent(M(0), 0x4000, 2, {scoretest::QUARTER});
    AddHead(pFirst, 0, 101, STAFF_STEP_BOTTOM_LINE + 2);
    AddHead(pLast, 0, 102, STAFF_STEP_BOTTOM_LINE + 2);
    recorder.BeginOperation(44100);
    ASSERT_NE(CreateSlur(&recorder, M(0), 0x1000, M(0), 0x5000), nullptr);
    recorder.EndOperation();
    // Spanners have to be refreshed before the stems are asked for their slur, both here after
    // creating it and below after Undo.
    grid.Staff(0)->RefreshSpanners();
    auto* pStem = TagCast<CStemChunk>(pFirst->GetVoiceChunk(0));
    ASSERT_NE(pStem->GetSlur(0), nullptr);
    const size_t nChunks = M(0)->GetChunks().size();

    pStem->Select();
    // Clearing also deletes the slur attached to the selected stem, and with it the slur's chunks
    // in the measure, hence the smaller count. All of it is one step, so one Undo brings the slur
    // back.
    M(0)->ClearSelectedArticulations(&recorder);
    EXPECT_EQ(pStem->GetSlur(0), nullptr);
    EXPECT_LT(M(0)->GetChunks().size(), nChunks);
    ASSERT_EQ(history.Undo(), 1);
    grid.Staff(0)->RefreshSpanners();
    EXPECT_EQ(M(0)->GetChunks().size(), nChunks);
    EXPECT_NE(pStem->GetSlur(0), nullptr);
}

TEST_F(MeasureEditingTest, MatchingHeadsTakeTheShapeOnlyOnStemsOfTheModelsValue)
{
    CVerticalEventChunk* pFirst = PlaceEvent(M(0), 0x1000, 1, {scoretest::QUARTER});
    CVerticalEventChunk* pSecond = PlaceEvent(M(0), 0x3000, 2, {scoretest::QUARTER});
    CVerticalEventChunk* pThird = PlaceEvent(M(0), 0x5000, 3, {scoretest::EIGHTH});
    CNoteChunk* pModel = AddHead(pFirst, 0, 101, STAFF_STEP_BOTTOM_LINE + 2);
    CNoteChunk* pHigher = AddHead(pFirst, 0, 102, STAFF_STEP_BOTTOM_LINE + 4);
    CNoteChunk* pAlike = AddHead(pSecond, 0, 103, STAFF_STEP_BOTTOM_LINE + 2);
    CNoteChunk* pShorter = AddHead(pThird, 0, 104, STAFF_STEP_BOTTOM_LINE + 2);

    // A head matches when it has the model's pitch and its stem has the model's note value. The
    // head in the second event qualifies; the higher head on the model's own stem fails on pitch
    // and the eighth note fails on value.
    M(0)->SetMatchingNoteHeadParam(nullptr, pModel, 6);
    EXPECT_EQ(pModel->GetHeadShape(), 6);
    EXPECT_EQ(pAlike->GetHeadShape(), 6);
    EXPECT_EQ(pHigher->GetHeadShape(), 0);
    EXPECT_EQ(pShorter->GetHeadShape(), 0);
    // Without a model there is nothing to match, so every head in the measure takes the shape.
    M(0)->SetMatchingNoteHeadParam(nullptr, nullptr, 2);
    for (const CNoteChunk* pHead : {pModel, pHigher, pAlike, pShorter})
        EXPECT_EQ(pHead->GetHeadShape(), 2);
}

TEST_F(MeasureEditingTest, SwappingSelectedVoicesExchangesTheirOrderOrRaisesTheLeftOne)
{
    CVerticalEventChunk* pEvent =
        PlaceEvent(M(0), 0x2000, 1, {scoretest::QUARTER, scoretest::QUARTER, scoretest::QUARTER});
    CDurationChunk* pA = pEvent->GetVoiceChunk(0);
    CDurationChunk* pB = pEvent->GetVoiceChunk(1);
    CDurationChunk* pC = pEvent->GetVoiceChunk(2);
    pA->Select();
    pC->Select();
    struct Case {
        int nA, nC, nOffsetA, nOffsetC;
        int nNewA, nNewC;
    };
    // Different voice numbers are exchanged: 1 and 3 become 3 and 1. Equal numbers can't be, so
    // the stem further left is raised by 4: with offsets 4 and 0 it is C that goes from 2 to 6.
    // With equal offsets the first stem, A, is raised.
    for (const Case& c : {Case{1, 3, 0, 0, 3, 1}, Case{2, 2, 4, 0, 2, 6}, Case{2, 2, 0, 0, 6, 2}}) {
        SCOPED_TRACE(testing::Message() << c.nA << " " << c.nC << " " << c.nOffsetA << " " << c.nOffsetC);
        pA->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, c.nA);
        pB->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 2);
        pC->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, c.nC);
        pA->SetColumnOffset(c.nOffsetA);
        // 99 is a marker on the unselected voice; it disappears only if the swap also arranges the
        // whole event again.
        pB->SetColumnOffset(99);
        pC->SetColumnOffset(c.nOffsetC);
        M(0)->SwapSelectedVoices(nullptr);
        EXPECT_EQ(pA->GetVoiceNumber(), c.nNewA);
        EXPECT_EQ(pB->GetVoiceNumber(), 2);
        EXPECT_EQ(pC->GetVoiceNumber(), c.nNewC);
        // The event is arranged again.
        EXPECT_NE(pB->GetColumnOffset(), 99);
    }
}

TEST_F(MeasureEditingTest, RefreshingTheLayoutArrangesEveryEvent)
{
    CVerticalEventChunk* pFirst = PlaceEvent(M(0), 0x1000, 1, {-scoretest::QUARTER, -scoretest::QUARTER});
    CVerticalEventChunk* pSecond = PlaceEvent(M(0), 0x5000, 2, {-scoretest::QUARTER, -scoretest::QUARTER});
    ArrangeVerticalEvent(pFirst);
    const int nArranged = pFirst->GetVoiceChunk(1)->GetColumnOffset();
    // The offset must not be zero, or the reset to 0 below would match the expected value even if
    // no event were arranged.
    ASSERT_NE(nArranged, 0);
    for (CVerticalEventChunk* pEvent : {pFirst, pSecond})
        pEvent->GetVoiceChunk(1)->SetColumnOffset(0);
    M(0)->RefreshEventLayout();
    EXPECT_EQ(pFirst->GetVoiceChunk(1)->GetColumnOffset(), nArranged);
    EXPECT_EQ(pSecond->GetVoiceChunk(1)->GetColumnOffset(), nArranged);
}

TEST_F(MeasureEditingTest, TiesOnStemsJoinEqualHeadsInOneStep)
{
    CVerticalEventChunk* pFirst = PlaceEvent(M(0), 0x1000, 1, {scoretest::QUARTER});
    CVerticalEventChunk* pSecond = PlaceEvent(M(0), 0x5000, 2, {scoretest::QUARTER});
    CNoteChunk* pLow = AddHead(pFirst, 0, 101, STAFF_STEP_BOTTOM_LINE + 2);
    CNoteChunk* pHigh = AddHead(pFirst, 0, 102, STAFF_STEP_BOTTOM_LINE + 4);
    AddHead(pSecond, 0, 103, STAFF_STEP_BOTTOM_LINE + 2);
    AddHead(pSecond, 0, 104, STAFF_STEP_BOTTOM_LINE + 4);

    // No operation is open here: the call makes its own step, and that one step holds the ties of
    // both heads.
    M(0)->InsertTiesOnStems(&recorder);
    EXPECT_NE(pLow->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_NE(pHigh->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pLow->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_EQ(pHigh->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);

    // Flipped, each tie takes the side it would not have taken.
    auto* pStem = TagCast<CStemChunk>(pFirst->GetVoiceChunk(0));
    pStem->InsertMultipleTie(nullptr, FALSE);
    // The side chosen automatically is read rather than assumed, so the flipped run only has to
    // give the opposite. Both ties are deleted in between to let the stem be tied afresh.
    const int nAutoSide = pLow->GetTie(CNoteChunk::TIE_OUTGOING)->GetProperty(CTieChunkData::PROPERTY_BELOW);
    pLow->GetTie(CNoteChunk::TIE_OUTGOING)->Delete(nullptr, 0);
    pHigh->GetTie(CNoteChunk::TIE_OUTGOING)->Delete(nullptr, 0);
    pStem->InsertMultipleTie(nullptr, TRUE);
    EXPECT_EQ(pLow->GetTie(CNoteChunk::TIE_OUTGOING)->GetProperty(CTieChunkData::PROPERTY_BELOW), nAutoSide ? 0 : 1);
}

// Relinking after recognition mends the ties that lost an end and makes
// none: repeated notes of one pitch without a tie stay apart.
TEST_F(MeasureEditingTest, RelinkingTiesMendsLostEndsAndTiesNoRepeatedNotes)
{
    CVerticalEventChunk* pFirst = PlaceEvent(M(0), 0x1000, 1, {scoretest::QUARTER});
    CVerticalEventChunk* pSecond = PlaceEvent(M(0), 0x5000, 2, {scoretest::QUARTER});
    CNoteChunk* pLow = AddHead(pFirst, 0, 101, STAFF_STEP_BOTTOM_LINE + 2);
    CNoteChunk* pHigh = AddHead(pFirst, 0, 102, STAFF_STEP_BOTTOM_LINE + 4);
    CNoteChunk* pLowNext = AddHead(pSecond, 0, 103, STAFF_STEP_BOTTOM_LINE + 2);
    AddHead(pSecond, 0, 104, STAFF_STEP_BOTTOM_LINE + 4);
    CStaff* pStaff = M(0)->GetStaff();

    pStaff->RelinkTies(&recorder);
    EXPECT_EQ(pLow->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_EQ(pHigh->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);

    // A tie that lost its second head takes the next head of its pitch;
    // the chord's other head stays untied.
    CTieChunkData* pTie = pLow->TieToNextAuto(nullptr, FALSE);
    ASSERT_NE(pTie, nullptr);
    // The tie keeps its first head and loses only the second, which is the state relinking has to
    // mend.
    pTie->DetachNote(pLowNext);
    pStaff->RelinkTies(&recorder);
    EXPECT_EQ(pTie->GetSecondNote(), pLowNext);
    EXPECT_EQ(pHigh->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);

    // With no head of its pitch to take, the tie goes, in one step.
    pTie->DetachNote(pLowNext);
    // Moving the former partner to another pitch leaves the second event with steps +6 and +4, so
    // no head at +2 remains for the tie. The undo count is taken after this, so that only the last
    // relinking is measured.
    pLowNext->SetPitchLinked(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 6), TRUE);
    const size_t nSteps = history.GetUndoCount();
    pStaff->RelinkTies(&recorder);
    EXPECT_EQ(pLow->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_NE(pLow->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
}

TEST_F(MeasureEditingTest, ArpeggiosTakeTheLowByteAsSpread)
{
    CVerticalEventChunk* pEvent = PlaceEvent(M(0), 0x2000, 1, {scoretest::QUARTER});
    AddHead(pEvent, 0, 101, STAFF_STEP_BOTTOM_LINE + 2);
    pEvent->AdoptArpeggio(std::make_unique<CArpeggioChunk>(201, 0));
    recorder.BeginOperation(44100);
    // Only the low byte becomes the spread: 0x150 & 0xFF = 0x50.
    M(0)->SetArpeggioProperty(&recorder, 0x150);
    recorder.EndOperation();
    EXPECT_EQ(pEvent->GetArpeggio()->GetSpread(), 0x50);
}

TEST_F(MeasureEditingTest, TextStylesAreResetByStyleAndSetOnTheSelection)
{
    std::vector<CTextChunk*> texts;
    recorder.BeginOperation(44100);
    for (int nStyle : {2, 2, 3}) {
        // The position is worked out before the new text joins the vector, so the texts land at
        // 0x1000, 0x2000 and 0x3000.
        texts.push_back(CTextChunk::Insert(&recorder, M(0), 0x1000 * static_cast<int>(texts.size() + 1)));
        ASSERT_NE(texts.back(), nullptr);
        texts.back()->SetStyle(nullptr, nStyle);
    }
    recorder.EndOperation();
    // Resetting picks texts by style whether selected or not: both texts of style 2 fall back to 0
    // and the one of style 3 stays. Setting a style below goes by selection instead and reaches
    // only the second text.
    M(0)->ResetTextStyle(nullptr, 2);
    EXPECT_EQ(texts[0]->GetText().GetKind(), 0);
    EXPECT_EQ(texts[1]->GetText().GetKind(), 0);
    EXPECT_EQ(texts[2]->GetText().GetKind(), 3);
    texts[1]->Select();
    M(0)->SetSelectedTextStyle(nullptr, 5);
    EXPECT_EQ(texts[0]->GetText().GetKind(), 0);
    EXPECT_EQ(texts[1]->GetText().GetKind(), 5);
}

// A stem counted in the tuplets given.
class QuarterDivisionsStem : public CStemChunk {
public:
    QuarterDivisionsStem(int nId, int nNoteValue, std::vector<TupletRatio> tuplets)
        : CStemChunk(nId, nNoteValue), m_tuplets(std::move(tuplets))
    {
    }
    // Returning a fixed list lets the test give a stem any tuplet ratio without building a tuplet
    // in the measure.
    std::vector<TupletRatio> GetTupletRatios() const override { return m_tuplets; }

private:
    std::vector<TupletRatio> m_tuplets;
};

TEST(MeasureQuarterDivisions, TheLeastCommonMultipleOfWhatEveryChunkNeeds)
{
    struct Voice {
        int nValue, nDots, nTuplet;
    };
    struct Case {
        std::vector<Voice> voices;
        int nDivisions;
    };
    // A dotted eighth lasts 3/4 of a quarter and needs 4 divisions. An eighth needs 2 and a
    // quarter in a 3:2 tuplet, lasting 2/3, needs 3, together 6. In the last case the tuplets
    // bring the factors 3 and 5 and the value 6 the factor 4, making 60. An empty measure and a
    // half note both give 1.
    const Case cases[] = {
        {{}, 1},
        {{{scoretest::HALF, 0, 0}}, 1},
        {{{scoretest::EIGHTH, 1, 0}}, 4},
        {{{scoretest::EIGHTH, 0, 0}, {scoretest::QUARTER, 0, 3}}, 6},
        {{{6, 0, 0}, {scoretest::EIGHTH, 0, 3}, {scoretest::QUARTER, 0, 5}}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nDivisions);
        scoretest::TestGrid grid{1, 1};
        int nId = 1;
        for (const Voice& v : c.voices) {
            CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000 * nId, nId);
            std::vector<CDurationChunk::TupletRatio> tuplets;
            // 0 means no tuplet; any other number n becomes the ratio n to n - 1, so 3 gives 3:2
            // and 5 gives 5:4.
            if (v.nTuplet != 0)
                tuplets.push_back({v.nTuplet, v.nTuplet - 1});
            auto pStem = std::make_unique<QuarterDivisionsStem>(100 + nId, v.nValue, tuplets);
            pStem->ChangeParam(nullptr, CDurationChunk::paramDots, v.nDots);
            pStem->SetVoiceSlot(0);
            // Once attached, the stem belongs to the event, so the unique_ptr must let go of it or
            // it would be deleted twice. If attaching fails, the pointer still owns the stem and
            // frees it.
            if (pStem->AttachToVerticalEvent(pEvent))
                pStem.release();
            ++nId;
        }
        EXPECT_EQ(grid.Measure(0, 0)->GetQuarterDivisions(), c.nDivisions);
    }
}

} // namespace
} // namespace tv
