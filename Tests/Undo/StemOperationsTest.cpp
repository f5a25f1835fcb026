/*
 * Checks that edits to the stems, rests and note heads of a vertical event can be undone and
 * redone without loss. A typical test builds an event with changes that are passed nullptr, which
 * go straight into the score and leave no step, and takes a text snapshot with Describe. It then
 * makes the edit under test through the manager, which records atoms into the history, and
 * compares again after Undo and Redo. Edits between BeginOperation and EndOperation share one
 * step, while a recorded call outside such a pair makes its own. Two tests apply atoms by hand to
 * see them fail.
 */
#include "Undo/StemOperations.h"

#include "../Score/ScoreTestModel.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/NoteChunk.h"
#include "Score/RestChunk.h"
#include "Undo/NoteOperations.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using undotest::TestDocument;

// Everything of the event's voices that deleting and undoing must keep.
std::string Describe(const CVerticalEventChunk* pEvent)
{
    // A missing event gives a text as well, so comparing Describe(Event(5)) after a failed undo
    // reports a mismatch instead of crashing.
    if (pEvent == nullptr)
        return "none";
    std::ostringstream out;
    // The slot number is printed in front of its chunk, so a chunk that lands in another slot
    // changes the text even if its values survive. Pinned voices and articulation groups are not
    // printed, and tests that care about them have to check them separately.
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        const CDurationChunk* pChunk = pEvent->GetVoiceChunk(nSlot);
        if (pChunk == nullptr)
            continue;
        out << nSlot << ":" << pChunk->GetObjectId() << " nv" << pChunk->GetNoteValue() << " d" << pChunk->GetDots()
            << " v" << pChunk->GetVoiceNumber() << " f" << pChunk->GetFermata() << " t" << pChunk->GetFermataTempo()
            << " h" << pChunk->IsHidden() << " s" << pChunk->GetPartialBeamSide();
        // std::hex stays set on a stream, so it is put back to decimal at once. Otherwise the ids
        // and values printed after it would come out in hex too.
        if (const auto* pRest = dynamic_cast<const CRestChunk*>(pChunk))
            out << " p" << std::hex << pRest->GetPosition() << std::dec;
        if (const auto* pStem = dynamic_cast<const CStemChunk*>(pChunk)) {
            out << " l" << pStem->GetStemLength() << " a";
            // A BYTE would be streamed as a character, so it is widened to int first: 254 prints
            // as "254,".
            for (BYTE b : pStem->GetArticulations())
                out << int{b} << ",";
            // Heads are written in the stem's own order and with their ids, so heads that return
            // in a different order or under new ids fail the comparison.
            for (int i = 0; i < pStem->GetHeadCount(); ++i) {
                const CNoteChunk* pHead = pStem->GetHead(i);
                out << " [" << pHead->GetObjectId() << " " << std::hex << pHead->GetPitchPosition() << std::dec
                    << " acc" << pHead->GetAccidental() << " vel" << pHead->GetVelocity() << " sh"
                    << pHead->GetHeadShape() << " side" << int{pHead->IsDisplaced()} << "]";
            }
        }
        out << "; ";
    }
    return out.str();
}

// Holds one measure with a history and a manager around it. The members depend on their order:
// measure is fetched from grid, document points to grid, history to document, and manager to
// document, history and the grid's id counter. C++ builds them in the order declared and destroys
// them in reverse, so moving measure above grid would call into an object not yet built.
class StemOperationsTest : public testing::Test {
protected:
    // Searches by id on each call. Tests use it after Undo and Redo because a deleted event may
    // come back as a different object, which makes a pointer taken earlier unusable. Gives null if
    // the id is gone.
    CVerticalEventChunk* Event(int nId) const { return dynamic_cast<CVerticalEventChunk*>(measure->FindChunkById(nId)); }
    // Gives null for a missing event, an empty slot and a slot that holds a rest alike, so callers
    // that dereference the result must know that a stem is there.
    CStemChunk* Stem(int nEvent, int nSlot) const
    {
        CVerticalEventChunk* pEvent = Event(nEvent);
        return pEvent != nullptr ? dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot)) : nullptr;
    }

    TestGrid grid;
    CMeasure* measure = grid.Measure(0, 0);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

// Both chunks get a spread of unusual values before the deletion, so a field that the undo fails
// to restore shows up as a difference in the snapshot.
TEST_F(StemOperationsTest, ADeletedEventComesBackWithItsChordAndRest)
{
    // The list fills the slots in order, a positive note value making a stem and a negative one a
    // rest: here a quarter stem in slot 0 and an eighth rest in slot 1.
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {QUARTER, -EIGHTH});
    CStemChunk* pStem = Stem(5, 0);
    CNoteChunk* pLow = AddHead(pEvent, 0, 501, 0x8004, CNoteChunk::accSharp);
    CNoteChunk* pHigh = AddHead(pEvent, 0, 502, 0x8005);
    pLow->SetVelocity(nullptr, 70);
    pHigh->SetHeadShape(nullptr, 2);
    pStem->SetDots(nullptr, 1, FALSE);
    pStem->SetStemLength(nullptr, -1500);
    pStem->SetArticulation(nullptr, CStemChunk::typeStaccato, TRUE);
    pStem->ChangeParam(nullptr, CDurationChunk::paramFermata, -1);
    pStem->ChangeParam(nullptr, CDurationChunk::paramFermataTempo, 70);
    pStem->ChangeParam(nullptr, CStemChunk::paramPartialBeamSide, 0);
    pStem->SetVoiceNumber(nullptr, 3);
    pStem->ChangeHidden(nullptr, TRUE);
    auto* pRest = dynamic_cast<CRestChunk*>(pEvent->GetVoiceChunk(1));
    pRest->ChangePosition(nullptr, 0x88006);
    pRest->SetDots(nullptr, 2, FALSE);
    pRest->ChangeParam(nullptr, CDurationChunk::paramFermata, 1);
    const std::string before = Describe(pEvent);

    EXPECT_TRUE(pEvent->Delete(&manager));
    EXPECT_EQ(Event(5), nullptr);
    // The count is 1 although many setters ran before, because they were given nullptr. Only the
    // deletion made a step.
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44044u);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Describe(Event(5)), before);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(Event(5), nullptr);
    // The second Undo shows that the step still holds all it needs after a full round of undo and
    // redo.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Describe(Event(5)), before);
    // The heads found their way back under their stem.
    EXPECT_EQ(Stem(5, 0)->FindChildById(501)->GetObjectId(), 501);
}

TEST_F(StemOperationsTest, DeletingAHeadAloneRestoresItWithItsValues)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {QUARTER});
    AddHead(pEvent, 0, 501, 0x8002);
    CNoteChunk* pHead = AddHead(pEvent, 0, 502, 0x8006, CNoteChunk::accDoubleFlat);
    pHead->SetVelocity(nullptr, 40);
    const std::string before = Describe(pEvent);
    // Only head 502 goes and head 501 keeps the stem company, so the undo has to put back one head
    // with its double flat and velocity 40 without disturbing the other.
    EXPECT_TRUE(pHead->Delete(&manager));
    EXPECT_EQ(Stem(5, 0)->GetHeadCount(), 1);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44045u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Describe(Event(5)), before);
}

TEST_F(StemOperationsTest, InsertingAStemReplacesARestAndUndoBringsItBack)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {-QUARTER});
    dynamic_cast<CRestChunk*>(pEvent->GetVoiceChunk(0))->ChangePosition(nullptr, 0x88002);
    const std::string before = Describe(pEvent);

    // The stem and its head are inserted within one operation, so the single Undo below takes both
    // away and returns the rest at 0x88002.
    manager.BeginOperation(44009);
    CDurationChunk* pChunk = CStemChunk::GetOrInsert(&manager, pEvent, 0, EIGHTH);
    ASSERT_NE(pChunk, nullptr);
    CNoteChunk* pHead = CNoteChunk::Insert(&manager, dynamic_cast<CStemChunk*>(pChunk), 0x88003);
    manager.EndOperation();
    ASSERT_NE(pHead, nullptr);
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pChunk);
    EXPECT_EQ(pChunk->GetTag(), MakeTag("stem"));
    EXPECT_EQ(pHead->GetPitchPosition(), 0x88003);
    // A stem already there is answered unchanged.
    EXPECT_EQ(CStemChunk::GetOrInsert(&manager, pEvent, 0, QUARTER), pChunk);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Describe(Event(5)), before);
    ASSERT_EQ(history.Redo(), 1);
    ASSERT_NE(Stem(5, 0), nullptr);
    EXPECT_EQ(Stem(5, 0)->GetHeadCount(), 1);
    EXPECT_EQ(Stem(5, 0)->GetNoteValue(), EIGHTH);
}

TEST_F(StemOperationsTest, AnInsertKeepsTheSlotTheEventGave)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {QUARTER, QUARTER});
    manager.BeginOperation(44009);
    // Slot -1 leaves the choice to the event. Slots 0 and 1 are taken, so the rest goes to slot 2,
    // and Redo has to put it there again.
    CDurationChunk* pRest = CRestChunk::Insert(&manager, pEvent, -1, QUARTER);
    manager.EndOperation();
    ASSERT_NE(pRest, nullptr);
    EXPECT_EQ(pRest->GetVoiceSlot(), 2);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pEvent->CountVoices(FALSE), 2);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pEvent->GetVoiceChunk(2)->GetTag(), MakeTag("rest"));
}

TEST_F(StemOperationsTest, HeightChangesOfOneStemMergeAndOthersDoNot)
{
    PlaceEvent(measure, 0x2000, 5, {QUARTER, QUARTER});
    CStemChunk* pFirst = Stem(5, 0);
    CStemChunk* pSecond = Stem(5, 1);
    manager.BeginOperation(44010);
    pFirst->SetStemLength(&manager, 1000);
    pFirst->SetStemLength(&manager, 500);
    pFirst->SetStemLength(&manager, -700);
    pSecond->SetStemLength(&manager, 900);
    manager.EndOperation();
    const auto* pStep = dynamic_cast<const CMultiOperation*>(history.GetCurrentOperation());
    ASSERT_NE(pStep, nullptr);
    // The lengths 1000, 500 and -700 on the first stem fold into one atom. The 900 belongs to
    // another stem and starts a second one, which makes two.
    EXPECT_EQ(pStep->GetCount(), 2u);
    // The sign of the length carries the direction: the last value, -700, turns the stem down.
    EXPECT_TRUE(pFirst->IsStemDown());
    ASSERT_EQ(history.Undo(), 1);
    // A merged atom must keep the length from before its first change. Undo therefore gives 1792,
    // not the 1000 or 500 set on the way.
    EXPECT_EQ(Stem(5, 0)->GetStemLength(), 1792);
    EXPECT_EQ(Stem(5, 1)->GetStemLength(), 1792);
}

TEST_F(StemOperationsTest, NoteParametersMergeOnlyWithinOneKind)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {QUARTER});
    CNoteChunk* pHead = AddHead(pEvent, 0, 501, 0x8004);
    manager.BeginOperation(44010);
    pHead->ChangeParam(&manager, CNoteBaseChunk::paramPitch, 0x88005);
    pHead->ChangeParam(&manager, CNoteBaseChunk::paramPitch, 0x88006);
    pHead->ChangeParam(&manager, CNoteBaseChunk::paramAccidental, CNoteChunk::accFlat);
    manager.EndOperation();
    // The two pitch changes share one atom. The accidental change hits the same head but is a
    // different kind of parameter, so it gets its own, and the count is 2.
    EXPECT_EQ(dynamic_cast<const CMultiOperation*>(history.GetCurrentOperation())->GetCount(), 2u);
    ASSERT_EQ(history.Undo(), 1);
    // The head was added with 0x8004 and its position reads 0x88004. Undo returns to that value
    // and not to the 0x88005 in between.
    EXPECT_EQ(Stem(5, 0)->GetHead(0)->GetPitchPosition(), 0x88004);
    EXPECT_EQ(Stem(5, 0)->GetHead(0)->GetAccidental(), 0);
}

TEST_F(StemOperationsTest, AHeadMovedToAnotherStemGoesBack)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {QUARTER, QUARTER});
    CNoteChunk* pHead = AddHead(pEvent, 0, 501, 0x8004);
    AddHead(pEvent, 0, 502, 0x8008);
    manager.BeginOperation(44010);
    // The head counts of the two stems go from 2 and 0 to 1 and 1, and back on Undo. Head 502
    // stays behind so that the first stem is not emptied by the move.
    pHead->ChangeStem(&manager, Stem(5, 1));
    manager.EndOperation();
    EXPECT_EQ(pHead->GetStem(), Stem(5, 1));
    EXPECT_EQ(Stem(5, 0)->GetHeadCount(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Stem(5, 1)->GetHeadCount(), 0);
    ASSERT_NE(Stem(5, 0)->FindChildById(501), nullptr);
    EXPECT_EQ(Stem(5, 0)->GetHeadCount(), 2);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_NE(Stem(5, 1)->FindChildById(501), nullptr);
}

TEST_F(StemOperationsTest, ArticulationsAndRestPositionsUndo)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {QUARTER, -QUARTER});
    // No operation is open here, so this call becomes a step of its own. The two Undo calls at the
    // end take back the rest's move first and this mark second.
    Stem(5, 0)->SetArticulation(&manager, CStemChunk::typeTurn, FALSE);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44041u);
    EXPECT_EQ(Stem(5, 0)->GetArticulations()[CStemChunk::artTurn], 1);

    auto* pRest = dynamic_cast<CRestChunk*>(pEvent->GetVoiceChunk(1));
    manager.BeginOperation(44010);
    pRest->MoveBy(&manager, 2, 0);
    // The moves add up from 0x88004 over 0x88006 to 0x88008 and merge into one atom, so one Undo
    // goes all the way back to 0x88004.
    pRest->MoveBy(&manager, 2, 0);
    manager.EndOperation();
    EXPECT_EQ(pRest->GetPosition(), 0x88008);
    EXPECT_EQ(dynamic_cast<const CMultiOperation*>(history.GetCurrentOperation())->GetCount(), 1u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pRest->GetPosition(), 0x88004);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Stem(5, 0)->GetArticulations(), CStemChunk::GetDefaultArticulations());
}

// Deleting through a zone takes the fermata and the marks of that side;
// strokes, sforzato and ornament accidentals stay. Undo brings the block
// back and the playback groups with it.
TEST_F(StemOperationsTest, DeletingThroughAZoneKeepsStrokesSforzatoAndAccidentals)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {QUARTER});
    AddHead(pEvent, 0, 501, 0x8004);
    CStemChunk* pStem = Stem(5, 0);
    CStemChunk::Articulations block = pStem->GetArticulations();
    const std::array<int, 15> marks = {-1, 1, 0, 0, 0, -1, 0, 3, 254, 1, 50, 30, 15, 2, 0};
    // The cast turns -1 into 255, while 254 stays as it is. Entries of the block past the
    // fifteenth keep what the stem already had.
    for (size_t i = 0; i < marks.size(); ++i)
        block[i] = static_cast<BYTE>(marks[i]);
    pStem->ChangeArticulations(nullptr, block);
    pStem->ChangeFermata(nullptr, -1);
    const std::string before = Describe(pEvent);
    // The group count is kept apart because the snapshot does not contain it, and the undo has to
    // bring the groups back as well.
    const int nGroups = pStem->GetArticulationGroupCount();
    ASSERT_EQ(nGroups, 5); // accent, sforzato, staccato, mordent, tremolo

    EXPECT_TRUE(pStem->DeleteThroughZone(&manager, CDisplayItem::flagZoneAbove));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44042u);
    const CStemChunk::Articulations& after = pStem->GetArticulations();
    EXPECT_EQ(after[CStemChunk::artStaccato], 0);
    EXPECT_EQ(after[CStemChunk::artMordent], 0);
    EXPECT_EQ(after[CStemChunk::artBowing], 0);
    // The accent does not belong to the side above, so it outlives this call and goes with the
    // zone below further down.
    EXPECT_EQ(after[CStemChunk::artAccent], 1);
    EXPECT_EQ(after[CStemChunk::artTremoloStrokes], 3);
    EXPECT_EQ(after[CStemChunk::artSforzato], 1);
    EXPECT_EQ(after[CStemChunk::artFirstOrnamentAccidental], 2);
    EXPECT_EQ(pStem->GetFermata(), 0);
    // Of the five groups, staccato and mordent are gone, which leaves accent, sforzato and
    // tremolo.
    EXPECT_EQ(pStem->GetArticulationGroupCount(), 3);
    // The sforzato keeps the above zone.
    EXPECT_TRUE(pStem->HasZoneAbove());

    EXPECT_TRUE(pStem->DeleteThroughZone(&manager, CDisplayItem::flagZoneBelow));
    EXPECT_EQ(pStem->GetArticulations()[CStemChunk::artAccent], 0);
    EXPECT_FALSE(pStem->HasZoneBelow());

    // Each zone deletion was recorded outside an open operation and is a step of its own, hence
    // two Undo calls to reach the first snapshot.
    ASSERT_EQ(history.Undo(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Describe(pEvent), before);
    EXPECT_EQ(pStem->GetArticulationGroupCount(), nGroups);
}

TEST_F(StemOperationsTest, ApplyFailsForAnUnknownTagOrAMissingTarget)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {QUARTER});
    manager.BeginOperation(44010);
    // Neither tag can fill a voice slot. RecordOperation has to pass the failure on, and the event
    // keeps its single voice.
    EXPECT_FALSE(manager.RecordOperation(std::make_unique<COpStemIns>(pEvent, MakeTag("xstm"), 1, 77, QUARTER)));
    EXPECT_FALSE(manager.RecordOperation(std::make_unique<COpStemIns>(pEvent, MakeTag("clef"), 1, 77, QUARTER)));
    manager.EndOperation();
    EXPECT_EQ(pEvent->CountVoices(FALSE), 1);

    // A deletion whose stem has gone answers FALSE on apply.
    auto pDelete = std::make_unique<COpStemDel>(pEvent->GetVoiceChunk(0));
    // The atom is built and bound while the stem is still in its slot, and the stem is detached
    // only afterwards. Prepare and Apply then run against a target that is gone.
    pDelete->Bind(document);
    pEvent->GetVoiceChunk(0)->DetachFromVerticalEvent(TRUE);
    pDelete->Prepare();
    EXPECT_FALSE(pDelete->Apply());
}

// A stem atom whose id now names a rest, and a rest atom whose id now names
// a stem, fail and leave the chunk as it is.
TEST_F(StemOperationsTest, ApplyFailsWhenThePathNamesAnotherKindOfChunk)
{
    // Describes one mismatch: the note value decides the kind of chunk placed first,
    // replacementTag names the other kind that takes over its id, and makeAtom builds the atom
    // from the first chunk. The static_casts in the lambdas hold only if the sign of the note
    // value matches the atom, positive for stems and negative for rests.
    struct Case {
        int nNoteValue;
        LONG replacementTag;
        std::function<std::unique_ptr<CScoreAtomOperation>(CDurationChunk*)> makeAtom;
    };
    const Case cases[] = {
        {QUARTER, CRestChunk::TAG,
         [](CDurationChunk* p) { return std::make_unique<COpStemHeight>(static_cast<CStemChunk*>(p), 900); }},
        {QUARTER, CRestChunk::TAG,
         [](CDurationChunk* p) {
             return std::make_unique<COpStemArticulationChg>(static_cast<CStemChunk*>(p),
                                                             CStemChunk::Articulations{1});
         }},
        {-QUARTER, CStemChunk::TAG,
         [](CDurationChunk* p) { return std::make_unique<COpRestBasePitch>(static_cast<CRestChunk*>(p), 0x88010); }},
    };
    for (const Case& c : cases) {
        CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {c.nNoteValue});
        CDurationChunk* pChunk = pEvent->GetVoiceChunk(0);
        std::unique_ptr<CScoreAtomOperation> pAtom = c.makeAtom(pChunk);
        pAtom->Bind(document);
        // The replacement takes over the id of the old chunk, which has to be read before that
        // chunk is detached. The atom's target can then still be found, but it is of the wrong
        // kind.
        COpStemIns replace(pEvent, c.replacementTag, 0, pChunk->GetObjectId(), QUARTER);
        replace.Bind(document);
        pChunk->DetachFromVerticalEvent(TRUE);
        // Applied directly and not through the manager, so the swap leaves nothing in the history.
        ASSERT_TRUE(replace.Apply());
        ASSERT_EQ(pEvent->GetVoiceChunk(0)->GetTag(), c.replacementTag);
        const std::string before = Describe(pEvent);

        pAtom->Prepare();
        EXPECT_FALSE(pAtom->Apply()) << typeid(*pAtom).name();
        EXPECT_EQ(Describe(pEvent), before);
        // The next case places its event with the same id 5 at the same position 0x2000, so this
        // one has to go first.
        DeleteMeasureChunkDirectly(pEvent);
    }
}

TEST_F(StemOperationsTest, AVoiceChangeSwapsSlotsPinsTheChunkAndUndoes)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x2000, 5, {QUARTER, -EIGHTH});
    CDurationChunk* pStem = pEvent->GetVoiceChunk(0);
    CDurationChunk* pRest = pEvent->GetVoiceChunk(1);
    // The rest was pinned to the slot it is about to leave.
    COpDurationChunkPermanentVoice::Change(nullptr, pRest, 1);
    const std::string strBefore = Describe(pEvent);

    manager.BeginOperation(44095);
    // Slot 1 is held by the rest, so the two chunks trade places. The stem becomes pinned to slot
    // 1, and the rest, now in slot 0, loses its pin on slot 1 and reads -1.
    pStem->SetVoice(&manager, 1);
    manager.EndOperation();
    EXPECT_EQ(pEvent->GetVoiceChunk(1), pStem);
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pRest);
    EXPECT_EQ(pStem->GetVoiceSlot(), 1);
    EXPECT_EQ(pRest->GetVoiceSlot(), 0);
    EXPECT_EQ(pStem->GetPermanentVoice(), 1);
    EXPECT_EQ(pRest->GetPermanentVoice(), -1);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Describe(pEvent), strBefore);
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pStem);
    // The snapshot says nothing about pins, so both are checked by hand: the stem had none and the
    // rest was pinned to slot 1.
    EXPECT_EQ(pStem->GetPermanentVoice(), -1);
    EXPECT_EQ(pRest->GetPermanentVoice(), 1);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pEvent->GetVoiceChunk(1), pStem);

    // The slot it has, but not pinned: only the pin changes. Pinned there:
    // nothing at all.
    manager.BeginOperation(44095);
    pRest->SetVoice(&manager, 0);
    manager.EndOperation();
    EXPECT_EQ(pRest->GetPermanentVoice(), 0);
    // The rest is already pinned to slot 0 and 7 is no voice slot, so neither call changes
    // anything and the operation leaves no step. That is why the single Undo below reaches the pin
    // set before and takes it from 0 to -1.
    manager.BeginOperation(44095);
    pRest->SetVoice(&manager, 0);
    pRest->SetVoice(&manager, 7);
    manager.EndOperation();
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pRest->GetPermanentVoice(), -1);

    // Without a history the same happens directly; the pin clears alone.
    pStem->SetVoice(nullptr, 2);
    EXPECT_EQ(pEvent->GetVoiceChunk(2), pStem);
    EXPECT_EQ(pStem->GetPermanentVoice(), 2);
    pStem->ClearPermanentVoice(nullptr);
    EXPECT_EQ(pStem->GetPermanentVoice(), -1);
}

TEST_F(StemOperationsTest, AChunkMovesIntoTheFirstFreeSlotOfAnotherEventAndBack)
{
    CVerticalEventChunk* pFrom = PlaceEvent(measure, 0x1000, 5, {QUARTER});
    CVerticalEventChunk* pTo = PlaceEvent(measure, 0x4000, 6, {QUARTER, -EIGHTH});
    CVerticalEventChunk* pFull = PlaceEvent(measure, 0x6000, 7, {QUARTER, QUARTER, QUARTER, QUARTER});
    CDurationChunk* pStem = pFrom->GetVoiceChunk(0);
    AddHead(pFrom, 0, 501, 0x8004);
    const std::string strFrom = Describe(pFrom);
    const std::string strTo = Describe(pTo);

    manager.BeginOperation(44095);
    // Slots 0 and 1 of the target are taken, so the stem goes from slot 0 of its old event to slot
    // 2 of the new one.
    EXPECT_TRUE(pStem->MoveToVerticalEvent(&manager, pTo));
    manager.EndOperation();
    EXPECT_EQ(pTo->GetVoiceChunk(2), pStem);
    EXPECT_EQ(pStem->GetVerticalEvent(), pTo);
    EXPECT_EQ(pFrom->GetVoiceChunk(0), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Describe(pFrom), strFrom);
    EXPECT_EQ(Describe(pTo), strTo);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pTo->GetVoiceChunk(2), pStem);

    // A full event refuses: the chunk stays where it was, recorded or not.
    const std::string strFull = Describe(pFull);
    manager.BeginOperation(44095);
    EXPECT_FALSE(pStem->MoveToVerticalEvent(&manager, pFull));
    manager.EndOperation();
    EXPECT_FALSE(pStem->MoveToVerticalEvent(nullptr, pFull));
    EXPECT_EQ(pTo->GetVoiceChunk(2), pStem);
    EXPECT_EQ(Describe(pFull), strFull);

    // The stem's departure left slot 0 of its first event free, so the direct move lands there and
    // the snapshot matches, head 501 included.
    EXPECT_TRUE(pStem->MoveToVerticalEvent(nullptr, pFrom));
    EXPECT_EQ(Describe(pFrom), strFrom);
}

TEST_F(StemOperationsTest, SplittingAChordGivesItsLowerHalfToANewDownStem)
{
    struct Case {
        const char* pszName;
        std::vector<int> steps;
        BOOL bDown;
        int nVoices;
        std::string strUpper; // steps left on the stem; empty: no split
        std::string strLower;
    };
    // Two heads split into one and one, four into two and two, with the lower half going to the
    // new stem. Three heads, no heads or an event without a free slot leave everything as it was.
    const Case cases[] = {
        {"four heads", {0x8000, 0x8002, 0x8004, 0x8006}, FALSE, 1, "8004 8006 ", "8000 8002 "},
        {"a down stem", {0x8001, 0x8005}, TRUE, 1, "8005 ", "8001 "},
        {"beside a rest", {0x8000, 0x8002}, FALSE, 2, "8002 ", "8000 "},
        {"three heads", {0x8000, 0x8002, 0x8004}, FALSE, 1, "", ""},
        {"no heads", {}, FALSE, 1, "", ""},
        {"a full event", {0x8000, 0x8002}, FALSE, 4, "", ""},
    };
    int nEvent = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The position uses the number before the increment and the id the one after it: the first
        // case gets position 0x5000 (0x800 * 10), event id 11 and head ids from 1101. Events of
        // earlier cases stay in the measure, so positions and ids must not repeat.
        const int nPosition = 0x800 * nEvent++;
        CVerticalEventChunk* pEvent = c.nVoices == 4   ? PlaceEvent(measure, nPosition, nEvent, {QUARTER, -EIGHTH, -EIGHTH, -EIGHTH})
                                      : c.nVoices == 2 ? PlaceEvent(measure, nPosition, nEvent, {QUARTER, -EIGHTH})
                                                       : PlaceEvent(measure, nPosition, nEvent, {QUARTER});
        auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0));
        // The dot is set so that the check on the new stem can tell that it takes over the dots of
        // the old one.
        pStem->ChangeParam(nullptr, CDurationChunk::paramDots, 1);
        int nId = nEvent * 100;
        for (int nStep : c.steps)
            AddHead(pEvent, 0, ++nId, nStep);
        if (c.bDown)
            pStem->FlipStem(nullptr, TRUE);
        const std::string strBefore = Describe(pEvent);

        manager.BeginOperation(44099);
        pStem->SplitChord(&manager);
        manager.EndOperation();
        if (c.strUpper.empty()) {
            EXPECT_EQ(Describe(pEvent), strBefore);
            // An unsplit chord has nothing to take back, so the undo checks below are skipped.
            continue;
        }
        const auto steps = [](const CStemChunk* pChord) {
            std::ostringstream out;
            for (int i = 0; i < pChord->GetHeadCount(); ++i)
                out << std::hex << GetPitchStep(pChord->GetHead(i)->GetPitchPosition()) << " ";
            return out.str();
        };
        // The new stem takes the first free slot, whose index equals the number of voices before
        // the split: 1 for a lone stem, 2 beside a rest.
        auto* pLower = TagCast<CStemChunk>(pEvent->GetVoiceChunk(c.nVoices));
        ASSERT_NE(pLower, nullptr);
        EXPECT_EQ(steps(pStem), c.strUpper);
        EXPECT_EQ(steps(pLower), c.strLower);
        // The upper stem must point up even in the case where it was flipped down before the
        // split.
        EXPECT_FALSE(pStem->IsStemDown());
        EXPECT_TRUE(pLower->IsStemDown());
        EXPECT_EQ(pLower->GetDots(), 1);
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(Describe(pEvent), strBefore);
    }
}

} // namespace
} // namespace tv
