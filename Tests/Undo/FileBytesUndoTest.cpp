// Edits undone and redone give back the part as a file keeps it, byte for
// byte: the records of staves, spanners, systems, measures and chunks.

#include "../Score/ScoreTestModel.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/PedalChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TieChunk.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/SpannerOperations.h"
#include "SameBytes.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::TestGrid;

// Writes a small part to memory as a file would hold it and compares those bytes around an edit,
// its undo and its redo. Document, history and manager are wired over one grid: an edit given the
// manager lands in the history as a step, while scenes are mostly set up with a null recorder and
// leave none. The usual order is to place chunks, lay out or chain the staff so that stored values
// are settled, and then hand the edit to ExpectUndoRedo, which leaves it redone. Tests of
// clean-ups with nothing to remove instead compare the bytes and the number of steps before and
// after.
class FileBytesUndoTest : public testing::Test {
protected:
    std::string Bytes() const
    {
        CZuzWriter writer{CString()};
        grid.part.Write(writer, FALSE);
        // The length is passed explicitly because the record holds zero bytes, at which a plain C
        // string would end. The string is a copy, so it outlives the writer and its buffer.
        return std::string(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetPosition());
    }
    // The edit makes one step; undo gives back the bytes before it, redo
    // those after it.
    void ExpectUndoRedo(const std::function<void()>& edit)
    {
        const std::string strBefore = Bytes();
        edit();
        const std::string strAfter = Bytes();
        // An edit without effect would let both comparisons below pass without testing anything. A
        // failed ASSERT returns from this helper only; the calling test goes on with its next
        // case.
        ASSERT_NE(strAfter, strBefore) << "the edit changed nothing";
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_TRUE(SameBytes(strBefore, Bytes())) << "undo";
        // Redo runs last, so the caller finds the document as the edit left it. Checks after this
        // helper look at the edited state, and loops have to clear away what the edit made.
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_TRUE(SameBytes(strAfter, Bytes())) << "redo";
    }
    // Places an event with the single value nValue and hands back its chunk of voice 0 as a stem.
    // The stem has no heads until AddHead gives it some.
    CStemChunk* Stem(int nStaff, int nSystem, int nPosition, int nValue = EIGHTH)
    {
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(nStaff, nSystem), nPosition, m_nNextId++, {nValue});
        return TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    }
    // A chord of voice 0 on staff 0 with heads on the steps above the bottom
    // line.
    CStemChunk* Chord(int nSystem, int nPosition, std::initializer_list<int> steps, int nValue = EIGHTH)
    {
        // An empty list of steps is allowed and gives a bare stem, to which a test can add heads
        // with pitch positions of its own.
        CStemChunk* pStem = Stem(0, nSystem, nPosition, nValue);
        for (const int nStep : steps)
            AddHead(pStem->GetVerticalEvent(), 0, m_nNextId++, STAFF_STEP_BOTTOM_LINE + nStep);
        return pStem;
    }
    // As a loaded staff has them.
    void LayOutSpanners()
    {
        // Works on staff 0 only. Tests call it before the first Bytes(), so that what the layout
        // stores is already in the bytes before the edit and isn't taken for a part of it.
        grid.Staff(0)->RefreshSpanners();
        grid.Staff(0)->UpdateSpannerAnchors();
    }

    // Two staves by three systems, addressed as Measure(staff, system). The order of these members
    // matters: each is built from the addresses of those above it, and they are destroyed in
    // reverse, so the manager goes before the history, document and grid it points to.
    TestGrid grid{2, 3};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    // Counts on through all cases of a test, so chunks placed in a later round don't repeat the
    // ids of an earlier one. Chunks inserted through the manager take theirs from NextObjectId()
    // instead.
    int m_nNextId = 1;
};

TEST_F(FileBytesUndoTest, ADeletedSpannerComesBackToItsPlaceInTheStaffList)
{
    // First, middle and last place: a spanner merely appended on undo would pass for index 2 but
    // fail for 0 and 1.
    for (const int nDeleted : {0, 1, 2}) {
        SCOPED_TRACE(nDeleted);
        std::vector<CSlurChunkData*> slurs;
        for (int k = 0; k < 3; ++k)
            slurs.push_back(CreateSlur(nullptr, grid.Measure(0, k), 0x1000, grid.Measure(0, k), 0x5000));
        LayOutSpanners();
        ExpectUndoRedo([&] { slurs[static_cast<size_t>(nDeleted)]->Delete(&manager, 0); });
        // Redo has left one slur deleted and two in the list. They go without a recorder, so the
        // next case starts with an empty list and its own step is still the newest one to undo.
        while (!grid.Staff(0)->GetSpanners().empty())
            grid.Staff(0)->GetSpanners().front()->Delete(nullptr, 0);
    }
}

// Moved to another staff, a spanner lands at the end of that staff's list;
// undo puts it back among the spanners it left, redo after the others again.
TEST_F(FileBytesUndoTest, ASpannerMovedToAnotherStaffComesBackToItsPlaceInTheList)
{
    // A slur already living on the target staff makes the end of that list differ from its start:
    // the moved one has to land at index 1, not 0.
    CreateSlur(nullptr, grid.Measure(1, 0), 0x1000, grid.Measure(1, 0), 0x5000);
    for (const int nMoved : {0, 1, 2}) {
        SCOPED_TRACE(nMoved);
        std::vector<CSlurChunkData*> slurs;
        for (int k = 0; k < 3; ++k)
            slurs.push_back(CreateSlur(nullptr, grid.Measure(0, k), 0x1000, grid.Measure(0, k), 0x5000));
        LayOutSpanners();
        ExpectUndoRedo([&] {
            // RecordOperation both carries out the move and keeps it for undo; nothing else in
            // this edit touches the slur.
            manager.BeginOperation(IDS_PASTE);
            manager.RecordOperation(
                std::make_unique<COpLongChunkChangeStaff>(slurs[static_cast<size_t>(nMoved)], grid.Staff(1)));
            manager.EndOperation();
        });
        EXPECT_EQ(grid.Staff(1)->IndexOfSpanner(slurs[static_cast<size_t>(nMoved)]), 1);
        // Deletes through the kept pointers, since one of the three now sits on staff 1. The slur
        // that was there from the start stays, so index 1 is right for the next case as well.
        for (CSlurChunkData* pSlur : slurs)
            pSlur->Delete(nullptr, 0);
    }
}

// Reconnecting ties changes the file only through its step: the tie that
// takes a head again is shaped in the step, and another tie of the staff
// keeps the end its user dragged.
TEST_F(FileBytesUndoTest, ReconnectingTiesChangesTheFileOnlyThroughItsStep)
{
    CStemChunk* pFirst = Chord(0, 0x1000, {4});
    CStemChunk* pSecond = Chord(0, 0x3000, {4});
    CStemChunk* pThird = Chord(1, 0x1000, {2});
    CStemChunk* pFourth = Chord(1, 0x3000, {2});
    // This tie, in the next system, is the bystander: ReconnectTies is called on the first stem,
    // which has no part in it.
    CTieChunkData* pShaped = pThird->GetHead(0)->TieTo(nullptr, pFourth->GetHead(0), FALSE, TRUE);
    CTieChunkData* pTie = pFirst->GetHead(0)->TieTo(nullptr, pSecond->GetHead(0), FALSE, TRUE);
    ASSERT_NE(pShaped, nullptr);
    ASSERT_NE(pTie, nullptr);
    LayOutSpanners();
    // Stands for an end dragged by hand, 700 away from where the layout put it. It comes after
    // LayOutSpanners so that the layout can't settle the end again. A reconnection that reshaped
    // this tie outside the step would show up in the bytes after undo.
    pShaped->SetEndHeight(nullptr, TRUE, pShaped->GetEndHeight(TRUE) + 700);
    // Frees the second head after the layout and before the bytes are taken, so the file before
    // the edit holds a tie with an open end for ReconnectTies to close.
    pTie->DetachNote(pSecond->GetHead(0));
    ExpectUndoRedo([&] {
        manager.BeginOperation(IDS_PASTE);
        pFirst->ReconnectTies(&manager);
        manager.EndOperation();
    });
    // Checked in the redone state, so it also shows that redo attaches the head again.
    EXPECT_EQ(pTie->GetSecondNote(), pSecond->GetHead(0));
}

TEST_F(FileBytesUndoTest, ADeletedHeadComesBackToItsPlaceBesideAHeadOnTheSameStep)
{
    struct Case {
        const char* name;
        // The accidental tells apart heads that share a step, so a head put back in the wrong
        // order changes the bytes.
        std::vector<int> accidentals; // of the heads on one step, in their order
        size_t nDeleted;
        bool bHeadAbove; // a further head one step higher
    };
    const Case cases[] = {
        {"the first of two", {CNoteChunk::accNone, CNoteChunk::accFlat}, 0, false},
        {"the second of two", {CNoteChunk::accNone, CNoteChunk::accFlat}, 1, false},
        {"the middle of three", {CNoteChunk::accFlat, CNoteChunk::accNone, CNoteChunk::accSharp}, 1, false},
        {"the first of two below a head on the next step", {CNoteChunk::accSharp, CNoteChunk::accNone}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position follows from the next free id, which spreads the cases over one measure
        // without clearing it. The first case reads id 1 and gets 0x1100; its stem and two heads
        // use ids 1 to 3, so the second reads 4 and gets 0x1400.
        CStemChunk* pStem = Stem(0, 0, 0x1000 + m_nNextId * 0x100);
        std::vector<CNoteChunk*> heads;
        for (const int nAccidental : c.accidentals)
            heads.push_back(AddHead(pStem->GetVerticalEvent(), 0, m_nNextId++, STAFF_STEP_BOTTOM_LINE + 1, nAccidental));
        if (c.bHeadAbove)
            AddHead(pStem->GetVerticalEvent(), 0, m_nNextId++, STAFF_STEP_BOTTOM_LINE + 2);
        // Delete gets the manager with no BeginOperation around it, so it has to make a step by
        // itself for Undo() to return 1.
        ExpectUndoRedo([&] { heads[c.nDeleted]->Delete(&manager); });
    }
}

TEST_F(FileBytesUndoTest, TheShapeOfANewSpannerIsPartOfItsStep)
{
    using Edit = std::function<void(CStemChunk*, CStemChunk*)>;
    struct Case {
        const char* name;
        // The stems are passed in as arguments because each case builds new ones after the table
        // is made.
        Edit prepare; // unrecorded, laid out before the step
        Edit edit;
    };
    const Edit none = [](CStemChunk*, CStemChunk*) {};
    const Edit slur = [](CStemChunk* pFirst, CStemChunk* pSecond) {
        // One unit before the first event and one after the second, so both lie inside the slur:
        // for events at 0x6000 and 0x7000 it runs from 0x5FFF to 0x7001.
        CreateSlur(nullptr, pFirst->GetMeasure(), pFirst->GetVerticalEventPosition() - 1, pSecond->GetMeasure(),
                   pSecond->GetVerticalEventPosition() + 1);
    };
    const Case cases[] = {
        {"a tie", none,
         [&](CStemChunk* pFirst, CStemChunk* pSecond) {
             // No layout call follows the edit, so the shape found in the bytes after it must have
             // been made by the edit itself, and undo and redo must carry it.
             pFirst->GetHead(0)->TieTo(&manager, pSecond->GetHead(0), FALSE, TRUE);
         }},
        {"ties of a chord", none, [&](CStemChunk* pFirst, CStemChunk*) { pFirst->InsertMultipleTie(&manager, TRUE); }},
        {"a slur", none,
         [&](CStemChunk* pFirst, CStemChunk* pSecond) {
             manager.BeginOperation(IDS_INSERT_LEGATO);
             CreateSlur(&manager, pFirst->GetMeasure(), pFirst->GetVerticalEventPosition() - 1, pSecond->GetMeasure(),
                        pSecond->GetVerticalEventPosition() + 1);
             manager.EndOperation();
         }},
        {"a slur turned by its stem", slur,
         [&](CStemChunk* pFirst, CStemChunk*) {
             // The slur was made and laid out beforehand without a recorder, so the step has to
             // hold its changed shape along with the moved stem.
             manager.BeginOperation(IDS_FLIP_SELECTED_STEMS);
             pFirst->MoveBy(&manager, 6, 0);
             manager.EndOperation();
         }},
        {"a tremolo under a tie",
         [](CStemChunk* pFirst, CStemChunk* pSecond) {
             // The tie exists before the step; the edit then only turns the first stem into a
             // tremolo, and what this does to the tie must be undone with it.
             pFirst->GetHead(0)->TieTo(nullptr, pSecond->GetHead(0), FALSE, TRUE);
         },
         [&](CStemChunk* pFirst, CStemChunk*) { InsertTwoNoteTremolo(&manager, pFirst, TOOL_TWO_NOTE_TREMOLO_1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 3; ++k)
            grid.Measure(0, k)->ClearContentsDirect(nullptr, FALSE);
        // Spanners are kept in a list of the staff, so that list is emptied separately from the
        // measures. The loop ends because Delete takes the front one out.
        while (!grid.Staff(0)->GetSpanners().empty())
            grid.Staff(0)->GetSpanners().front()->Delete(nullptr, 0);
        // Two heads in each chord give the multiple tie more than one pair to connect.
        CStemChunk* pFirst = Chord(0, 0x6000, {2, 4}, scoretest::HALF);
        CStemChunk* pSecond = Chord(0, 0x7000, {2, 4}, scoretest::HALF);
        c.prepare(pFirst, pSecond);
        // Runs after prepare, so a spanner made there is already shaped in the bytes before the
        // edit, and only the edit's own changes remain to compare.
        LayOutSpanners();
        ExpectUndoRedo([&] { c.edit(pFirst, pSecond); });
    }
}

// The staff-wide clean-ups change the document only through their steps:
// with nothing to remove the file stays as it was, whatever clef changes
// and keys the heads stand under.
TEST_F(FileBytesUndoTest, CleanUpsWithNothingToRemoveLeaveTheFileAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(CStaff&, COperationManager*)> cleanUp;
    };
    const Case cases[] = {
        {"repeated keys", [](CStaff& staff, COperationManager* pRecorder) { staff.RemoveRepeatedKeySignatures(pRecorder); }},
        {"redundant clefs", [](CStaff& staff, COperationManager* pRecorder) { staff.RemoveRedundantClefs(pRecorder); }},
    };
    const auto build = [&] {
        // Treble opens the first measure; bass comes at 0x4000 in the second, between the chords
        // at 0x2000 and 0x6000, so the two chords of that measure stand under different clefs.
        for (const int nClefKind : {CClefChunk::kindTreble, CClefChunk::kindBass})
            CClefChunk::Insert(&manager, grid.Measure(0, nClefKind == CClefChunk::kindTreble ? 0 : 1),
                               nClefKind == CClefChunk::kindTreble ? 0 : 0x4000, manager.NextObjectId())
                ->ChangeType(&manager, nClefKind);
        CKeySignatureChunk::Insert(&manager, manager.NextObjectId(), grid.Measure(0, 1))
            ->Change(&manager, 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
        for (int k = 0; k < 3; ++k) {
            for (const int nPosition : {0x2000, 0x6000}) {
                CStemChunk* pStem = Chord(k, nPosition, {1, 3});
                // The flat is set at both positions of a measure, so the later head carries the
                // same accidental as the earlier one.
                pStem->GetHead(0)->SetAccidental(&manager, CNoteChunk::accFlat);
                // A head with this selector is spelled on the staff below, so its spelling depends
                // on the clefs placed on staff 1 further down.
                AddHead(pStem->GetVerticalEvent(), 0, m_nNextId++,
                        static_cast<int>(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 2, PITCH_SELECTOR_BELOW)));
            }
            // Treble, bass, treble over the three measures: each clef differs from the one before
            // it, which leaves nothing redundant on staff 1.
            CClefChunk::Insert(&manager, grid.Measure(1, k), 0x3000, manager.NextObjectId())
                ->ChangeType(&manager, k == 1 ? CClefChunk::kindBass : CClefChunk::kindTreble);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 3; ++k) {
            grid.Measure(0, k)->ClearContentsDirect(nullptr, FALSE);
            grid.Measure(1, k)->ClearContentsDirect(nullptr, FALSE);
        }
        manager.BeginOperation(IDS_PASTE);
        build();
        manager.EndOperation();
        const std::string strBefore = Bytes();
        // The count catches a clean-up that records an empty step, which equal bytes alone
        // wouldn't reveal.
        const size_t nSteps = history.GetUndoCount();
        for (int nStaff : {0, 1})
            c.cleanUp(*grid.Staff(nStaff), &manager);
        EXPECT_TRUE(SameBytes(strBefore, Bytes()));
        EXPECT_EQ(history.GetUndoCount(), nSteps);
    }
}

// What the clean-ups remove comes back with undo, and the heads under it
// take the spelling they had.
TEST_F(FileBytesUndoTest, CleanUpsThatRemoveSomethingUndoToTheFileBefore)
{
    struct Case {
        const char* name;
        std::function<void(CStaff&, COperationManager*)> cleanUp;
    };
    const Case cases[] = {
        {"a repeated key", [](CStaff& staff, COperationManager* pRecorder) { staff.RemoveRepeatedKeySignatures(pRecorder); }},
        {"a redundant clef", [](CStaff& staff, COperationManager* pRecorder) { staff.RemoveRedundantClefs(pRecorder); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 3; ++k)
            grid.Measure(0, k)->ClearContentsDirect(nullptr, FALSE);
        manager.BeginOperation(IDS_PASTE);
        // One repetition for each clean-up. The clefs run bass, bass, treble, so the second
        // measure restates its clef; the keys run 3, 2, 2 sharps, so the third measure restates
        // its key.
        for (int k = 0; k < 3; ++k) {
            CClefChunk::Insert(&manager, grid.Measure(0, k), 0, manager.NextObjectId())
                ->ChangeType(&manager, k == 2 ? CClefChunk::kindTreble : CClefChunk::kindBass);
            CKeySignatureChunk::Insert(&manager, manager.NextObjectId(), grid.Measure(0, k))
                ->Change(&manager, k == 0 ? 3 : 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
        }
        manager.EndOperation();
        for (int k = 0; k < 3; ++k) {
            for (const int nPosition : {0x2000, 0x6000})
                Chord(k, nPosition, {1, 3, 4});
        }
        // The chords were placed after the clefs and keys and without a recorder. Chaining settles
        // their stored spelling before the first Bytes(); otherwise a respelling during the
        // clean-up could be mistaken for a fault of undo.
        grid.Staff(0)->ChainKeySignatures();
        ExpectUndoRedo([&] { c.cleanUp(*grid.Staff(0), &manager); });
    }
}

// An edit leaves the heads it reaches, on other measures and staves too,
// spelled as the chain would spell them, and a clean-up after it with
// nothing to remove changes nothing.
TEST_F(FileBytesUndoTest, CleanUpsAfterAnEditWithNothingToRemoveLeaveTheFileAsItWas)
{
    struct Edit {
        const char* name;
        std::function<void()> edit;
    };
    const std::function<void(CStaff&, COperationManager*)> cleanUps[] = {
        [](CStaff& staff, COperationManager* pRecorder) { staff.RemoveRepeatedKeySignatures(pRecorder); },
        [](CStaff& staff, COperationManager* pRecorder) { staff.RemoveRedundantClefs(pRecorder); },
    };
    // The edits below capture these two by reference and read them only when run, because the
    // heads are built anew for each round.
    CNoteChunk* pTiedFrom = nullptr;
    CStemChunk* pBelow = nullptr;
    const Edit edits[] = {
        {"a flat on a head tied over the barline",
         [&] { pTiedFrom->SetAccidental(&manager, CNoteChunk::accFlat); }},
        {"a key on the measure a tie comes from",
         [&] {
             CKeySignatureChunk::Insert(&manager, manager.NextObjectId(), grid.Measure(0, 0))
                 ->Change(&manager, 4, CKeySignatureChunk::KIND_FLATS, FALSE);
         }},
        {"a clef change on the staff below under heads spelled there",
         [&] {
             // At 0x1000 the clef comes before the heads at 0x2000 and 0x4000 of staff 0 that are
             // spelled on this staff, so an edit on one staff must respell heads stored on the
             // other.
             CClefChunk::Insert(&manager, grid.Measure(1, 0), 0x1000, manager.NextObjectId())
                 ->ChangeType(&manager, CClefChunk::kindBass);
         }},
        {"a flat on a head spelled on the staff below",
         [&] { pBelow->GetHead(0)->SetAccidental(&manager, CNoteChunk::accFlat); }},
    };
    for (const Edit& e : edits) {
        // The scene is rebuilt for each pair of edit and clean-up, so neither clean-up runs on
        // what the other left.
        for (size_t nCleanUp = 0; nCleanUp < std::size(cleanUps); ++nCleanUp) {
            SCOPED_TRACE(std::string(e.name) + (nCleanUp == 0 ? ", repeated keys" : ", redundant clefs"));
            for (int k = 0; k < 3; ++k) {
                grid.Measure(0, k)->ClearContentsDirect(nullptr, FALSE);
                grid.Measure(1, k)->ClearContentsDirect(nullptr, FALSE);
            }
            manager.BeginOperation(IDS_PASTE);
            // One head tied on twice: from the first measure over the barline to 0x2000 in the
            // second, then to 0x4000 there. A change of spelling at the start has to reach both
            // followers.
            CStemChunk* pFirst = Chord(0, 0x6000, {2});
            CStemChunk* pSecond = Chord(1, 0x2000, {2});
            CStemChunk* pThird = Chord(1, 0x4000, {2});
            pFirst->GetHead(0)->TieTo(&manager, pSecond->GetHead(0), FALSE, TRUE);
            pSecond->GetHead(0)->TieTo(&manager, pThird->GetHead(0), FALSE, TRUE);
            pTiedFrom = pFirst->GetHead(0);
            pBelow = Chord(0, 0x2000, {});
            AddHead(pBelow->GetVerticalEvent(), 0, m_nNextId++,
                    static_cast<int>(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 2, PITCH_SELECTOR_BELOW)));
            // The same step again later in the measure, which the flat before reaches.
            AddHead(Chord(0, 0x4000, {})->GetVerticalEvent(), 0, m_nNextId++,
                    static_cast<int>(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 2, PITCH_SELECTOR_BELOW)));
            manager.EndOperation();
            // Both staves are chained before the edit, so a wrong spelling found later comes from
            // the edit and not from the setup.
            grid.Staff(0)->ChainKeySignatures();
            grid.Staff(1)->ChainKeySignatures();
            manager.BeginOperation(IDS_PASTE);
            e.edit();
            manager.EndOperation();
            // Taken after the edit: this test doesn't undo it but asks whether anything is left
            // over for a clean-up to change.
            const std::string strBefore = Bytes();
            const size_t nSteps = history.GetUndoCount();
            for (int nStaff : {0, 1})
                cleanUps[nCleanUp](*grid.Staff(nStaff), &manager);
            EXPECT_TRUE(SameBytes(strBefore, Bytes()));
            EXPECT_EQ(history.GetUndoCount(), nSteps);
            // What the heads store is what the chain gives them.
            for (int nStaff : {0, 1})
                grid.Staff(nStaff)->ChainKeySignatures();
            // If the edit had left a head spelled otherwise than a full chaining does, these bytes
            // would differ even though the clean-up changed nothing.
            EXPECT_TRUE(SameBytes(strBefore, Bytes())) << "chained again";
        }
    }
}

// A tablature clef at a measure's start that tunes a string otherwise is no
// restatement: the frets under it sound other keys.
TEST_F(FileBytesUndoTest, ATablatureClefIsRedundantOnlyWithTheSameTuning)
{
    struct Case {
        const char* name;
        // Pitch given to string 0 in the second measure's clef; the first measure's clef has 40.
        // With 38 the tuning differs by two semitones, so the clef has to stay.
        int nLowString;
        bool bRemoved;
    };
    const Case cases[] = {
        {"the same tuning", 40, true},
        {"the low string a tone lower", 38, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 3; ++k)
            grid.Measure(0, k)->ClearContentsDirect(nullptr, FALSE);
        manager.BeginOperation(IDS_PASTE);
        for (int k = 0; k < 2; ++k) {
            CClefChunk* pClef = CClefChunk::Insert(&manager, grid.Measure(0, k), 0, manager.NextObjectId());
            pClef->ChangeType(&manager, CClefChunk::kindTablature);
            pClef->SetStringPitch(&manager, 0, k == 0 ? 40 : c.nLowString);
        }
        manager.EndOperation();
        const auto removeRedundant = [&] { grid.Staff(0)->RemoveRedundantClefs(&manager); };
        if (c.bRemoved) {
            ExpectUndoRedo(removeRedundant);
            // Looks at the state after redo, where the second measure's clef must be gone again.
            EXPECT_EQ(grid.Measure(0, 1)->FindClefAtStart(), nullptr);
        } else {
            const std::string strBefore = Bytes();
            const size_t nSteps = history.GetUndoCount();
            removeRedundant();
            EXPECT_TRUE(SameBytes(strBefore, Bytes()));
            EXPECT_EQ(history.GetUndoCount(), nSteps);
        }
    }
}

// Views and pedal stand-ins are their owners' to make and remove: a step
// that clears, splits or merges measures holding them can be undone and
// redone, also after the owners rebuilt them.
struct CompanionEditCase {
    // Also serves as the last part of the test's name, for which GoogleTest takes only letters,
    // digits and underscores, hence no spaces.
    const char* name;
    std::function<void(TestGrid&, COperationManager&)> edit;
    // The test grid has no barlines, which clearing a part makes: there
    // only undo and redo themselves are checked.
    bool bSameBytes = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter instead
// of its raw bytes.
void PrintTo(const CompanionEditCase& edit, std::ostream* pOut)
{
    *pOut << edit.name;
}

class CompanionUndoTest : public FileBytesUndoTest, public testing::WithParamInterface<CompanionEditCase> {};

TEST_P(CompanionUndoTest, AStepOverMeasuresWithCompanionsUndoesAndRedoes)
{
    COpStaffBracketing::Change(nullptr, grid.Staff(0),
                               CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceFirst);
    COpStaffBracketing::Change(nullptr, grid.Staff(1),
                               CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceLast);
    CStemChunk* pFirst = Chord(0, 0x6000, {2});
    CStemChunk* pSecond = Chord(1, 0x2000, {2});
    pFirst->GetHead(0)->TieTo(nullptr, pSecond->GetHead(0), FALSE, TRUE);
    scoretest::Place<CPedalChunk>(grid.Measure(1, 0), 0x3000, m_nNextId++, CPedalBaseChunk::kindPed);
    LayOutSpanners();
    ASSERT_NE(grid.Measure(0, 0)->FindChunkByTag(CVisitingPedalChunk::TAG), nullptr);
    if (GetParam().bSameBytes) {
        ExpectUndoRedo([&] { GetParam().edit(grid, manager); });
    } else {
        GetParam().edit(grid, manager);
        EXPECT_EQ(history.Undo(), 1);
        EXPECT_EQ(history.Redo(), 1);
    }
    // Laying out between the calls lets the owners rebuild their companions, so undo and then redo
    // meet other chunks than those present when the step was recorded. Only their results are
    // checked here, not the bytes.
    LayOutSpanners();
    EXPECT_EQ(history.Undo(), 1);
    LayOutSpanners();
    EXPECT_EQ(history.Redo(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CompanionUndoTest,
    testing::Values(CompanionEditCase{"DeletingTheStaffOfAPedalStandIn",
                                      [](TestGrid& grid, COperationManager& recorder) {
                                          grid.Staff(0)->Delete(&recorder);
                                      }},
                    CompanionEditCase{"ClearingThePart",
                                      [](TestGrid& grid, COperationManager& recorder) {
                                          recorder.BeginOperation(IDS_DELETE_PART);
                                          grid.manager.ClearPart(&recorder);
                                          recorder.EndOperation();
                                      },
                                      false},
                    CompanionEditCase{"SplittingASystem",
                                      [](TestGrid& grid, COperationManager& recorder) {
                                          recorder.BeginOperation(IDS_INSERT_BARLINE);
                                          grid.System(0)->Split(5000, &recorder);
                                          recorder.EndOperation();
                                      }},
                    CompanionEditCase{"MergingTheMeasuresOfTwoSystems",
                                      [](TestGrid& grid, COperationManager& recorder) {
                                          recorder.BeginOperation(IDS_MERGE_SYSTEMS);
                                          // The tie runs from system 0 to system 1, so this merge
                                          // brings the measures of both its ends together.
                                          grid.System(0)->AbsorbNext(grid.System(1), &recorder, FALSE);
                                          recorder.EndOperation();
                                      }}),
    [](const testing::TestParamInfo<CompanionEditCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tv
