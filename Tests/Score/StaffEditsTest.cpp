/*
 * Builds small scores in memory, runs one staff-wide edit of CStaff on them and compares the
 * result with expected text, pointers or counts. Clef and key tests print the staff with Clefs()
 * and Keys() before the edit, after it and after an undo, so a leftover or lost symbol shows as a
 * string difference. Some edits need the caller to open and close the operation on the recorder,
 * others open their own, and a null recorder applies the change without an undo step. The rhythm
 * tests add twelve beamed and unbeamed events to the same fixture; the ossia tests use a two-staff
 * grid of their own.
 */
#include "Score/Staff.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/PercussionMap.h"
#include "Score/TupletChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::EIGHTH;
using scoretest::Place;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestChunk;
using scoretest::TestGrid;

// One staff over four systems with a recorder; ids from 1000 on.
class StaffEditsTest : public testing::Test {
protected:
    CMeasure* Measure(int k) const { return grid.Measure(0, k); }
    CStaff* Staff() const { return grid.Staff(0); }
    // Inserts without a recorder, so preparing a test leaves nothing in the undo history. Position
    // 0 is the start of the measure; other positions lie inside it.
    CClefChunk* Clef(int k, int nPosition, int nKind, int nId)
    {
        CClefChunk* pClef = CClefChunk::Insert(nullptr, Measure(k), nPosition, nId);
        pClef->ChangeType(nullptr, nKind);
        return pClef;
    }
    CKeySignatureChunk* Key(int k, int nCount, int nKind, int nId)
    {
        CKeySignatureChunk* pKey = InsertKeySignatureDirectly(Measure(k), nId);
        pKey->Set(nCount, nKind, FALSE);
        // Chaining after each insertion makes the following measures refer to the new signature,
        // which the pointer comparisons between measures depend on.
        Staff()->ChainKeySignatures();
        return pKey;
    }
    // Only switches measures on. The tests count on every measure they don't name here still being
    // hidden.
    void Show(std::initializer_list<int> shown)
    {
        for (int k : shown)
            Measure(k)->SetShown(nullptr, TRUE);
    }
    // Kind@position of each clef in the list, measure by measure.
    std::string Clefs() const
    {
        // A bar opens each measure and a blank follows each clef, with positions in decimal: a
        // bass clef at 0x3000 in the second of four measures gives "||2@12288 ||".
        std::string s;
        for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
            s += "|";
            for (const auto& pChunk : Measure(k)->GetChunks())
                if (const auto* pClef = TagCast<CClefChunk>(pChunk.get()))
                    s += std::to_string(pClef->GetKind()) + "@" + std::to_string(pClef->GetPosition()) + " ";
        }
        return s;
    }
    // Count/kind of the key each measure starts, "-" where it starts none.
    std::string Keys() const
    {
        // GetKeySignature also answers with a signature carried over from an earlier measure, so
        // StartsKeySignature decides whether the measure prints its own. Two flats read "2/32" and
        // two sharps "2/128".
        std::string s;
        for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
            const CKeySignatureChunk* pKey = Measure(k)->GetKeySignature();
            s += Measure(k)->StartsKeySignature()
                     ? std::to_string(pKey->GetCount()) + "/" + std::to_string(pKey->GetKind()) + " "
                     : std::string("- ");
        }
        return s;
    }
    int StartKind(int k) const
    {
        // The start clef may stand in an earlier measure and still be in force here; 0 means that
        // no clef applies.
        const CClefChunk* pClef = Measure(k)->GetStartClef();
        return pClef != nullptr ? pClef->GetKind() : 0;
    }

    // The order of these four matters: the history takes the document, which takes the grid, and
    // the recorder takes all three. Members are built from top to bottom and destroyed in reverse.
    TestGrid grid{1, 4};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};


TEST_F(StaffEditsTest, HiddenFirstMeasurePullsClefAndKeyFromTheMeasuresBeforeTheFirstVisibleOne)
{
    // Measures 0 and 1 stay hidden, so 2 is the first visible one. The bass clef in 1 and the key
    // in 2 itself are within reach of the pull; the alto clef in 3 lies beyond and must stay.
    Show({2, 3});
    CClefChunk* pBass = Clef(1, 0, CClefChunk::kindBass, 900);
    Key(2, 3, CKeySignatureChunk::KIND_FLATS, 901);
    Clef(3, 0, CClefChunk::kindAlto, 902);
    const std::string clefsBefore = Clefs();
    const std::string keysBefore = Keys();

    // The pull joins the operation opened here, so clef and key come back together with a single
    // undo.
    recorder.BeginOperation(0);
    Staff()->PullStartSymbolsIntoHiddenFirstMeasure(&recorder);
    recorder.EndOperation();
    EXPECT_EQ(Clefs(), "|2@0 |||4@0 ");
    EXPECT_EQ(Measure(0)->GetStartClef()->GetId(), pBass->GetId());
    EXPECT_EQ(StartKind(2), CClefChunk::kindBass);
    EXPECT_EQ(Keys(), "3/32 - - - ");
    // The key chain must be renewed as well: measure 3, which starts no key, now refers to the
    // signature in measure 0.
    EXPECT_EQ(Measure(3)->GetKeySignature(), Measure(0)->GetKeySignature());

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Clefs(), clefsBefore);
    EXPECT_EQ(Keys(), keysBefore);
}

TEST_F(StaffEditsTest, StartSymbolsStayWhereTheFirstMeasureIsVisibleOrHasItsOwn)
{
    // A visible first measure: nothing moves.
    Show({0, 1, 2, 3});
    Clef(1, 0, CClefChunk::kindBass, 900);
    Key(1, 2, CKeySignatureChunk::KIND_SHARPS, 901);
    Staff()->PullStartSymbolsIntoHiddenFirstMeasure(nullptr);
    EXPECT_EQ(Clefs(), "||2@0 ||");
    EXPECT_EQ(Keys(), "- 2/128 - - ");

    // A hidden first measure with its own clef and key keeps them, and
    // the later ones stay too; a clef that is not at the start is never
    // pulled.
    TestGrid other{1, 3};
    // The fixture's helpers work on its own grid only, so this second grid is filled by hand and
    // chained once after both signatures are in.
    CClefChunk::Insert(nullptr, other.Measure(0, 0), 0, 910)->ChangeType(nullptr, CClefChunk::kindTenor);
    InsertKeySignatureDirectly(other.Measure(0, 0), 911)->Set(1, CKeySignatureChunk::KIND_FLATS, FALSE);
    InsertKeySignatureDirectly(other.Measure(0, 1), 912)->Set(4, CKeySignatureChunk::KIND_SHARPS, FALSE);
    other.Staff(0)->ChainKeySignatures();
    CClefChunk::Insert(nullptr, other.Measure(0, 1), 0x1000, 913);
    other.Measure(0, 2)->SetShown(nullptr, TRUE);
    other.Staff(0)->PullStartSymbolsIntoHiddenFirstMeasure(nullptr);
    EXPECT_EQ(other.Measure(0, 0)->GetStartClef()->GetKind(), CClefChunk::kindTenor);
    EXPECT_TRUE(other.Measure(0, 1)->StartsKeySignature());
    EXPECT_EQ(other.Measure(0, 0)->GetKeySignature()->GetCount(), 1);

    // With no symbols at all and no visible measure, the pull must neither fail nor create a
    // default clef or key.
    TestGrid bare{1, 2};
    bare.Staff(0)->PullStartSymbolsIntoHiddenFirstMeasure(nullptr);
    EXPECT_EQ(bare.Measure(0, 0)->GetStartClef(), nullptr);
    EXPECT_EQ(bare.Measure(0, 0)->GetKeySignature(), nullptr);
}

TEST_F(StaffEditsTest, ResetKeepsOnlyTheFirstVisibleMeasuresClefAndKeyAtTheStart)
{
    // Measure 0 is hidden, so the symbols of measure 1 win: its bass clef and two flats survive,
    // while the treble clef and one sharp of measure 0 are dropped along with everything later.
    Show({1, 2, 3});
    Clef(0, 0, CClefChunk::kindTreble, 900);
    Clef(1, 0, CClefChunk::kindBass, 901);
    Clef(2, 0x2000, CClefChunk::kindAlto, 902);
    Key(0, 1, CKeySignatureChunk::KIND_SHARPS, 903);
    Key(1, 2, CKeySignatureChunk::KIND_FLATS, 904);
    Key(3, 5, CKeySignatureChunk::KIND_SHARPS, 905);

    recorder.BeginOperation(0);
    Staff()->ResetClefs(&recorder, FALSE);
    Staff()->ResetKeySignatures(&recorder);
    recorder.EndOperation();
    EXPECT_EQ(Clefs(), "|2@0 |||");
    EXPECT_EQ(Keys(), "2/32 - - - ");
    // Clearing the later symbols isn't enough; each measure's links must also lead to the
    // survivors, or a measure could still point to a removed clef or key.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(StartKind(k), CClefChunk::kindBass);
        EXPECT_EQ(Measure(k)->GetKeySignature(), Measure(0)->GetKeySignature());
    }
    EXPECT_TRUE(Measure(0)->GetKeySignature()->IsCourtesy());

    // Both resets ran inside one operation, so one undo brings back three clefs and three
    // signatures, including the alto clef inside measure 2 (0x2000 prints as 8192).
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Clefs(), "|1@0 |2@0 |4@8192 |");
    EXPECT_EQ(Keys(), "1/128 2/32 - 5/128 ");
}

TEST_F(StaffEditsTest, ResetWithoutAVisibleClefOrKeyGivesTrebleAndCMajor)
{
    // No measure is shown, so the bass clef and three flats in measure 2 don't count as a choice
    // to keep. They go, and the defaults land in measure 0 as "1@0" and "0/128".
    Clef(2, 0, CClefChunk::kindBass, 900);
    Key(2, 3, CKeySignatureChunk::KIND_FLATS, 901);
    Staff()->ResetClefs(nullptr, FALSE);
    Staff()->ResetKeySignatures(nullptr);
    EXPECT_EQ(Clefs(), "|1@0 |||");
    EXPECT_EQ(Keys(), "0/128 - - - ");
    EXPECT_EQ(StartKind(3), CClefChunk::kindTreble);
}

TEST_F(StaffEditsTest, RepeatedKeySignaturesGoAndChangedOnesStay)
{
    // A signature is a repeat only if count and kind both match the key in force: measure 2 has
    // the same count as measure 1 but flats instead of sharps, so it stays, and measure 3 then
    // repeats it.
    Key(0, 2, CKeySignatureChunk::KIND_SHARPS, 900);
    Key(1, 2, CKeySignatureChunk::KIND_SHARPS, 901);
    Key(2, 2, CKeySignatureChunk::KIND_FLATS, 902);
    Key(3, 2, CKeySignatureChunk::KIND_FLATS, 903);
    recorder.BeginOperation(0);
    Staff()->RemoveRepeatedKeySignatures(&recorder);
    recorder.EndOperation();
    EXPECT_EQ(Keys(), "2/128 - 2/32 - ");
    EXPECT_EQ(Measure(1)->GetKeySignature(), Measure(0)->GetKeySignature());
    EXPECT_EQ(Measure(3)->GetKeySignature(), Measure(2)->GetKeySignature());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Keys(), "2/128 2/128 2/32 2/32 ");
}

TEST_F(StaffEditsTest, RedundantClefsGoInTheirOwnStepAndTheChainFollows)
{
    Clef(0, 0, CClefChunk::kindTreble, 900);
    Clef(1, 0, CClefChunk::kindTreble, 901);
    // This clef inside measure 1 makes the bass clef at the start of measure 2 redundant. The
    // comparison therefore has to follow the last clef in force, not just the clefs at measure
    // starts.
    Clef(1, 0x3000, CClefChunk::kindBass, 902);
    Clef(2, 0, CClefChunk::kindBass, 903);
    Clef(3, 0, CClefChunk::kindTreble, 904);
    Staff()->RemoveRedundantClefs(&recorder);
    // No operation is opened by the test; the method makes its own named step and must leave
    // refreshing enabled when it is done.
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_REMOVE_USELESS_CLEFS);
    EXPECT_EQ(Clefs(), "|1@0 |2@12288 ||1@0 ");
    EXPECT_EQ(StartKind(2), CClefChunk::kindBass);
    EXPECT_TRUE(Staff()->IsRefreshEnabled());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Clefs(), "|1@0 |1@0 2@12288 |2@0 |1@0 ");
}

TEST_F(StaffEditsTest, SuspendedRefreshLeavesTheClefLinksUntilResumed)
{
    CClefChunk* pTreble = Clef(0, 0, CClefChunk::kindTreble, 900);
    Staff()->SuspendRefresh();
    CClefChunk* pBass = Clef(1, 0, CClefChunk::kindBass, 901);
    // While refreshing is suspended both chaining calls do nothing, so measure 2 still refers to
    // the treble clef although a bass clef now stands before it. ResumeRefresh alone brings the
    // links up to date.
    Staff()->ChainClefs();
    Staff()->RechainClefs();
    EXPECT_EQ(Measure(2)->GetStartClef(), pTreble);
    Staff()->ResumeRefresh();
    EXPECT_EQ(Measure(1)->GetStartClef(), pBass);
    EXPECT_EQ(Measure(2)->GetStartClef(), pBass);
}

// Twelve eighths in voice 0 of the first measure (events 1 .. 12 at 1000,
// 2000, ...): events 1-3 beamed, 4-6 unbeamed, 7-10 one beam, 11 a rest, 12
// alone.
class StaffRhythmTest : public StaffEditsTest {
protected:
    StaffRhythmTest()
    {
        // A negative value makes a rest, here event 11. The base class has already built the grid
        // when this runs, and event i ends up at chunks[i - 1].
        for (int i = 1; i <= 12; ++i)
            chunks.push_back(PlaceEvent(Measure(0), i * 1000, i, {i == 11 ? -EIGHTH : EIGHTH})->GetVoiceChunk(0));
        Beam({1, 2, 3});
        Beam({7, 8, 9, 10});
    }
    // Takes event numbers from 1 on, not indices into chunks.
    CBeamChunkData* Beam(std::initializer_list<int> events)
    {
        CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, Staff());
        for (int i : events)
            pBeam->AddStem(chunks[i - 1]);
        return pBeam;
    }
    // The events each tuplet of the staff spans, by the first and last
    // element's event id.
    std::vector<std::pair<int, int>> TupletSpans() const
    {
        // Spans come in the order of the staff's spanner list, so the expected lists must name
        // tuplets in the order they were made. Each tuplet needs at least one element, since front
        // and back are read unchecked.
        std::vector<std::pair<int, int>> spans;
        for (const auto& pSpanner : Staff()->GetSpanners())
            if (const auto* pTuplet = TagCast<CTupletChunkData>(pSpanner.get()); pTuplet != nullptr)
                spans.emplace_back(pTuplet->GetElements().front()->GetVerticalEvent()->GetId(),
                                   pTuplet->GetElements().back()->GetVerticalEvent()->GetId());
        return spans;
    }

    std::vector<CDurationChunk*> chunks;
};

TEST_F(StaffRhythmTest, TupletsByPatternFollowTheBeamingMode)
{
    using Spans = std::vector<std::pair<int, int>>;
    struct Case {
        int nMode;
        std::string pattern;
        Spans spans;
    };
    // With beams over 1-3 and 7-10, mode 0 finds only the beam that fits the pattern whole, mode 1
    // only the start of the longer beam, mode 3 only unbeamed chunks, and mode 4 ignores beams.
    // Mode 2 wants a beamed chunk in the group: 4-6 has none, so the search moves on by one event
    // to 5-7. In the rest pattern, 'e' is 101, that is 96 + 5.
    const Case cases[] = {
        {0, "E0E0E0", {{1, 3}}},
        {1, "E0E0E0", {{7, 9}}},
        // Events 5-7 and 8-10 each hold a beamed chunk.
        {2, "E0E0E0", {{1, 3}, {5, 7}, {8, 10}}},
        {3, "E0E0E0", {{4, 6}}},
        {4, "E0E0E0", {{1, 3}, {4, 6}, {7, 9}}},
        // A rest codes with 96 + value.
        {4, "E0e0E0", {{10, 12}}},
        {4, "D1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.nMode << " " << c.pattern);
        // Tuplets of the previous case must go first, since chunks already in a tuplet aren't
        // taken again. They are collected before deleting because deletion changes the spanner
        // list being walked.
        std::vector<CLongChunkData*> tuplets;
        for (const auto& pSpanner : Staff()->GetSpanners())
            if (IsA<CTupletChunkData>(pSpanner.get()))
                tuplets.push_back(pSpanner.get());
        for (CLongChunkData* pTuplet : tuplets)
            pTuplet->Delete(nullptr, 0);
        Staff()->CreateTupletsByPattern(nullptr, c.pattern, c.nMode, 0, {5, 4, "5"});
        EXPECT_EQ(TupletSpans(), c.spans);
    }
}

TEST_F(StaffRhythmTest, PatternTupletsTakeTheValuesAndVoiceAndAreNotMadeTwice)
{
    recorder.BeginOperation(0);
    Staff()->CreateTupletsByPattern(&recorder, "E0E0E0", 0, 0, {5, 4, "5"});
    recorder.EndOperation();
    ASSERT_EQ(TupletSpans().size(), 1u);
    const auto* pTuplet = TagCast<CTupletChunkData>(Staff()->GetSpanners().back().get());
    // The tuplet stores the values exactly as given, even though the pattern holds three chunks
    // and not five.
    EXPECT_EQ(pTuplet->GetData(), (tagTupletData{5, 4, "5"}));
    EXPECT_EQ(pTuplet->GetVoice(), 0);
    EXPECT_EQ(chunks[0]->GetTupletCount(), 1);

    // Events 1-3 already carry a tuplet, so the same pattern adds none, even with another ratio.
    Staff()->CreateTupletsByPattern(nullptr, "E0E0E0", 0, 0, {3, 2, "3"});
    EXPECT_EQ(TupletSpans().size(), 1u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(TupletSpans().empty());
    EXPECT_EQ(chunks[0]->GetTupletCount(), 0);
}

TEST_F(StaffRhythmTest, SelectedStemsAreBeamedAndDetached)
{
    // Events 4 and 5, the rest and a quarter in voice 1 are selected; only
    // the two eighths of voice 0 take the new beam.
    for (int i : {4, 5, 11})
        chunks[i - 1]->Select();
    PlaceEvent(Measure(1), 1000, 20, {0, QUARTER})->GetVoiceChunk(1)->Select();
    Staff()->BeamSelectedStems(nullptr, 0, FALSE);
    const CBeamChunkData* pNew = chunks[3]->GetBeam();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetStems(), (std::vector<CDurationChunk*>{chunks[3], chunks[4]}));
    EXPECT_EQ(chunks[5]->GetBeam(), nullptr);
    // Grace stems only: none qualifies, and no empty beam is made.
    const size_t nSpanners = Staff()->GetSpanners().size();
    // The selection is unchanged, so only the grace condition keeps the stems out here.
    Staff()->BeamSelectedStems(nullptr, 0, TRUE);
    EXPECT_EQ(Staff()->GetSpanners().size(), nSpanners);

    // TRUE because the selected stems that have a beam all share one.
    EXPECT_TRUE(Staff()->DetachSelectedFromBeams(nullptr));
    EXPECT_EQ(chunks[3]->GetBeam(), nullptr);
    EXPECT_EQ(chunks[4]->GetBeam(), nullptr);

    // Stems of two beams: both leave, but the answer is FALSE.
    Staff()->BeamSelectedStems(nullptr, 0, FALSE);
    // Events 4 and 5 are still selected and have just been beamed again; adding event 1 from the
    // beam 1-3 makes the selection reach into two beams.
    chunks[0]->Select();
    EXPECT_FALSE(Staff()->DetachSelectedFromBeams(nullptr));
    EXPECT_EQ(chunks[0]->GetBeam(), nullptr);
    EXPECT_EQ(chunks[4]->GetBeam(), nullptr);
}

TEST_F(StaffRhythmTest, AStemAloneInItsBeamLeavesIt)
{
    // A beam with a single stem, next to the fixture's longer beams, which the cleanup must leave
    // alone.
    Beam({12});
    Staff()->RemoveLonelyBeams(nullptr);
    EXPECT_EQ(chunks[11]->GetBeam(), nullptr);
    EXPECT_NE(chunks[0]->GetBeam(), nullptr);
}

TEST_F(StaffEditsTest, CommonDivisionsCountDotsAndTuplets)
{
    EXPECT_EQ(Staff()->CommonDivisions(), 1);
    PlaceEvent(Measure(0), 1000, 1, {QUARTER});
    EXPECT_EQ(Staff()->CommonDivisions(), 1);
    CDurationChunk* pDotted = PlaceEvent(Measure(0), 2000, 2, {EIGHTH})->GetVoiceChunk(0);
    // A dotted eighth lasts 3/4 of a quarter, so the quarter must split into 4 divisions; a lone
    // quarter needs just 1.
    pDotted->ChangeParam(nullptr, CDurationChunk::paramDots, 1);
    EXPECT_EQ(Staff()->CommonDivisions(), 4);
    // A sixteenth in a triplet lasts 1/4 * 2/3 = 1/6 of a quarter. Together with the 4 divisions
    // needed so far, the least common multiple of 4 and 6 gives 12.
    PlaceEvent(Measure(1), 1000, 3, {EIGHTH + 1});
    PlaceEvent(Measure(1), 2000, 4, {EIGHTH + 1});
    CreateTuplet(nullptr, Measure(1), 999, Measure(1), 2001)->RebuildViews();
    EXPECT_EQ(Staff()->CommonDivisions(), 12);
    // No chunk has this tag, so the search for a minimum returns its upper limit, which callers
    // must not take for a real duration.
    EXPECT_EQ(Staff()->MinimumChunkValue(MakeTag("text"), FALSE), INT_MAX);
}

TEST_F(StaffEditsTest, TupletRunsStopAtAGapAndKeepToTheirRatio)
{
    // Makes a tuplet over one event: 999 to 1001 just encloses position 1000. The text "x" marks
    // tuplets that a later text change didn't reach.
    const auto tuplet = [this](int k, int nActual) {
        PlaceEvent(Measure(k), 1000, 10 + k * 2, {EIGHTH});
        CTupletChunkData* pTuplet = CreateTuplet(nullptr, Measure(k), 999, Measure(k), 1001);
        pTuplet->SetRatio(nActual, 2, "x");
        return pTuplet;
    };
    CTupletChunkData* pFirst = tuplet(0, 3);
    CTupletChunkData* pOther = tuplet(1, 5);
    CTupletChunkData* pNext = tuplet(1, 3);
    CTupletChunkData* pAfterGap = tuplet(3, 3);
    // The run starts at the 3:2 tuplet in measure 0 and goes on into measure 1, passing over the
    // 5:2 tuplet without ending there. Measure 2 has no tuplet, so the run stops before measure 3.
    Staff()->ShowHideTupletRun(&recorder, 3, 2, pFirst, TRUE);
    EXPECT_TRUE(pFirst->IsHidden());
    EXPECT_TRUE(pNext->IsHidden());
    EXPECT_FALSE(pOther->IsHidden());
    EXPECT_FALSE(pAfterGap->IsHidden());
    // Hiding two tuplets leaves two undo steps, not one for the whole run.
    EXPECT_EQ(history.GetUndoCount(), 2u);

    // Setting the text works on the whole staff by ratio, so unlike the run it also reaches the
    // tuplet after the gap.
    Staff()->SetTupletText(nullptr, 3, 2, "3");
    EXPECT_EQ(pAfterGap->GetText(), "3");
    EXPECT_EQ(pOther->GetText(), "x");
}

TEST_F(StaffEditsTest, DrumSetChangesInItsOwnStep)
{
    // Edits a copy; the staff's own map changes only through SetDrumSet, which opens its own undo
    // step.
    PercussionMap map = Staff()->GetPercussionMap();
    const PercussionMap before = map;
    map.keys[0][0] = 77;
    Staff()->SetDrumSet(&recorder, map);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_DRUM_SET);
    EXPECT_TRUE(EqualPercussionMaps(Staff()->GetPercussionMap(), map));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(EqualPercussionMaps(Staff()->GetPercussionMap(), before));
}

// A normal staff (0) with an ossia staff below it (1), three systems.
class OssiaStaffTest : public testing::Test {
protected:
    OssiaStaffTest() { grid.Staff(1)->SetKind(CStaff::kindOssiaBelow); }
    COssiaChunkData* OssiaIn(int k)
    {
        COssiaChunkData* pOssia = COssiaChunkData::Create(nullptr, grid.Measure(1, k), 0, grid.Measure(1, k),
                                                          COssiaChunkData::EDGE_END);
        // Visibility is decided by an ossia's views, so they must be built before
        // UpdateOssiaVisibility is called.
        pOssia->RebuildViews();
        return pOssia;
    }
    std::vector<BOOL> Shown(int s) const
    {
        std::vector<BOOL> shown;
        for (int k = 0; k < 3; ++k)
            shown.push_back(grid.Measure(s, k)->IsShown());
        return shown;
    }

    TestGrid grid{2, 3};
};

TEST_F(OssiaStaffTest, OssiaMeasuresAreShownWhereAViewIsAndEmptiedAndHiddenElsewhere)
{
    OssiaIn(1);
    // The starting state is the reverse of the wanted one: measures 0 and 2 are shown without a
    // view, while measure 1 has the view but is hidden.
    grid.Measure(1, 0)->SetShown(nullptr, TRUE);
    grid.Measure(1, 2)->SetShown(nullptr, TRUE);
    CClefChunk::Insert(nullptr, grid.Measure(1, 0), 0, 900);
    Place<TestChunk>(grid.Measure(1, 0), 0x100, 901);
    Place<TestChunk>(grid.Measure(1, 2), 0x100, 902);

    EXPECT_TRUE(grid.Staff(1)->UpdateOssiaVisibility(nullptr));
    EXPECT_EQ(Shown(1), (std::vector<BOOL>{FALSE, TRUE, FALSE}));
    // Emptying a measure spares its clef: of the two chunks in measure 0 only the clef is left.
    ASSERT_EQ(grid.Measure(1, 0)->GetChunks().size(), 1u);
    EXPECT_TRUE(IsA<CClefChunk>(grid.Measure(1, 0)->GetChunks().front().get()));
    EXPECT_TRUE(grid.Measure(1, 2)->GetChunks().empty());

    // A normal staff is left as it is.
    Place<TestChunk>(grid.Measure(0, 0), 0x100, 903);
    EXPECT_TRUE(grid.Staff(0)->UpdateOssiaVisibility(nullptr));
    EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), 1u);
}

TEST_F(OssiaStaffTest, AnOssiaStaffWithoutViewsHidesEveryMeasureAndAnswersFalse)
{
    for (int k = 0; k < 3; ++k)
        grid.Measure(1, k)->SetShown(nullptr, TRUE);
    // FALSE tells the caller that the ossia staff has no view left, whereas the normal staff above
    // gets TRUE.
    EXPECT_FALSE(grid.Staff(1)->UpdateOssiaVisibility(nullptr));
    EXPECT_EQ(Shown(1), (std::vector<BOOL>{FALSE, FALSE, FALSE}));
}

TEST_F(OssiaStaffTest, DeletingTheContentEmptiesTheOssiaStavesToo)
{
    OssiaIn(0);
    CMeasureChunk* pOwn = Place<TestChunk>(grid.Measure(0, 2), 0x100, 900);
    Place<TestChunk>(grid.Measure(1, 1), 0x100, 901);
    grid.Measure(0, 2)->SetShown(nullptr, TRUE);
    ASSERT_NE(pOwn, nullptr);

    // Called on the normal staff, this also clears the ossia staff below it, spanners included.
    // The chunk pointers taken above must not be used afterwards.
    grid.Staff(0)->DeleteContent(nullptr);
    EXPECT_TRUE(grid.Staff(1)->GetSpanners().empty());
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(grid.Measure(s, k)->GetChunks().empty()) << s << " " << k;
    // The measures keep their visibility.
    EXPECT_TRUE(grid.Measure(0, 2)->IsShown());

    // An ossia staff empties only itself.
    Place<TestChunk>(grid.Measure(0, 0), 0x100, 902);
    grid.Staff(1)->DeleteContent(nullptr);
    EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), 1u);
}

TEST_F(OssiaStaffTest, MergingMovesSpannersAndChunksMeasureByMeasure)
{
    // The target has two measures and the source three, so the last source measure has no
    // counterpart.
    TestGrid other{1, 2};
    COssiaChunkData* pOssia = OssiaIn(1);
    CMeasureChunk* pFirst = Place<TestChunk>(grid.Measure(1, 0), 0x100, 901);
    CMeasureChunk* pLast = Place<TestChunk>(grid.Measure(1, 2), 0x200, 902);

    grid.Staff(1)->MergeInto(*other.Staff(0));
    EXPECT_TRUE(grid.Staff(1)->GetSpanners().empty());
    ASSERT_EQ(other.Staff(0)->GetSpanners().size(), 1u);
    // The spanner itself changes hands rather than being copied, so pointers to it stay valid and
    // only its staff is updated. The same holds for the chunks, which keep their positions.
    EXPECT_EQ(other.Staff(0)->GetSpanners().front().get(), pOssia);
    EXPECT_EQ(pOssia->GetStaff(), other.Staff(0));
    EXPECT_EQ(pFirst->GetMeasure(), other.Measure(0, 0));
    EXPECT_EQ(pFirst->GetPosition(), 0x100);
    EXPECT_TRUE(grid.Measure(1, 1)->GetChunks().empty());
    // The other staff has no third measure: that chunk stays.
    EXPECT_EQ(pLast->GetMeasure(), grid.Measure(1, 2));
}

} // namespace
} // namespace tv
