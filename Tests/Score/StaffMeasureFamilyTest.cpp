/*
 * Checks the staff commands that pass a change on to the staff's measures: what they alter, what
 * they answer and how many undo steps they leave. A shared fixture supplies one staff of three
 * hidden measures with prepared notes, a history and a recorder. Tests describe a measure as text
 * before and after a command and after undo, so a single comparison covers voices, layout and
 * visibility. Passing the recorder makes a change undoable, while a null recorder makes it
 * directly, which the tests use for setup. The remaining tests cover clipping of ranges, copy
 * marks, stray slur markers and the collection of used keys.
 */
#include "Score/Staff.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/LongChunk.h"
#include "Score/NoteChunk.h"
#include "Score/SlurChunk.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/StaffPositionWord.h"
#include "ScoreTestModel.h"
#include "SelectionCommandSupport.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

constexpr LONG TAG_PLACED = MakeTag("text");

// One staff over three hidden measures, each holding the targets of the
// selection commands (PlaceCommandTargets).
class FamilyStaff {
public:
    // The tests write out the measure indices 0 to 2 and step counts that follow from three
    // measures, so changing this number means changing them too.
    static constexpr int MEASURES = 3;

    FamilyStaff()
    {
        for (int k = 0; k < MEASURES; ++k) {
            // Done without a recorder, so the history is still empty when a test begins and its
            // step counts start from zero.
            Measure(k)->SetShown(nullptr, FALSE);
            // Ids go up by 100 per measure, and the tests find their targets by them: in measure 1
            // the chord's event is 201, the lone stem's event 202, and a further chunk has 8000 +
            // 200.
            scoretest::PlaceCommandTargets(Measure(k), 100 * (k + 1), TAG_PLACED);
        }
    }

    CMeasure* Measure(int k) const { return grid.Measure(0, k); }
    CStaff* Staff() const { return grid.Staff(0); }

    // Declared before the document, history and recorder because they are built from its address,
    // and complete before the constructor body fills the measures.
    TestGrid grid{1, MEASURES};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

// The measure's layout parameters, shown flag and placed symbols.
std::string DescribeLayout(const CMeasure& measure)
{
    std::ostringstream out;
    // Walks the parameters by number, so it relies on the enumerators between these two running on
    // without gaps. A parameter outside them would not show up in the comparisons.
    for (int nParam = CMeasure::paramLayoutLength0; nParam <= CMeasure::paramHiddenLineMask; ++nParam)
        out << measure.GetParam(nParam) << ",";
    // Visibility and the placement of the tagged symbol are no part of the parameters above.
    // Without them the commands "show hidden" and "placement" could seem to do nothing.
    out << " shown" << int(measure.IsShown()) << " placed" << measure.GetChunkPlacementMin(TAG_PLACED, FALSE);
    return out.str();
}

// Two equal texts count as an unchanged measure in the tests below, so a command whose effect
// appears in neither half can't be checked with it.
std::string DescribeMeasure(const CMeasure& measure)
{
    return scoretest::DescribeEventVoices(measure) + " " + DescribeLayout(measure);
}

// Every command has to touch all three measures, yet leave one step: the changes of the single
// measures are gathered, so one undo takes them back together.
TEST(StaffMeasureFamily, EveryMemberChangesEveryMeasureAndUndoesInOneStep)
{
    using Run = std::function<void(CStaff&, COperationManager*)>;
    struct Case {
        const char* name;
        Run run;
    };
    // The commands on selected symbols rely on the selection the fixture's targets come with.
    // Ranges are measure indices with both ends included, and "line spacing" runs past the last
    // measure on purpose (0 to 99).
    const Case cases[] = {
        {"arpeggio", [](CStaff& s, COperationManager* r) { s.SetArpeggioProperty(r, 0x133); }},
        {"duration params",
         [](CStaff& s, COperationManager* r) {
             s.ChangeDurationParams(r, CDurationChunk::paramFermata, 1, TRUE, TRUE);
         }},
        {"reset velocities", [](CStaff& s, COperationManager* r) { EXPECT_TRUE(s.ResetVelocities(r)); }},
        {"compress velocities", [](CStaff& s, COperationManager* r) { EXPECT_TRUE(s.CompressVelocities(r, 0.5)); }},
        {"reset selected stems", [](CStaff& s, COperationManager* r) { s.ResetSelectedStems(r); }},
        {"toggle param 5", [](CStaff& s, COperationManager* r) { s.ToggleSelectedParam5(r); }},
        {"articulation",
         [](CStaff& s, COperationManager* r) { s.ChangeSelectedArticulation(r, CStemChunk::typeStaccato, TRUE); }},
        {"selected chunks",
         [](CStaff& s, COperationManager* r) { s.ApplyToSelectedChunks(r, CDurationChunk::paramFermataTempo, 70); }},
        {"matching heads", [](CStaff& s, COperationManager* r) { s.SetNoteParam4Matching(r, nullptr, 3); }},
        {"selected heads", [](CStaff& s, COperationManager* r) { s.SetSelectedNotesParam4(r, 2); }},
        {"swap offsets", [](CStaff& s, COperationManager* r) { s.SwapSelectedStemOffsets(r); }},
        {"release fixed voices", [](CStaff& s, COperationManager* r) { s.ReleaseSelectedFixedVoices(r); }},
        {"flip", [](CStaff& s, COperationManager* r) { EXPECT_TRUE(s.FlipSelectedStems(r)); }},
        {"split chords", [](CStaff& s, COperationManager* r) { s.SplitSelectedChords(r); }},
        {"spread events", [](CStaff& s, COperationManager* r) { s.SpreadSelectedEvents(r); }},
        {"merge events",
         [](CStaff& s, COperationManager* r) {
             // The lone stem joins the chord's event, which has a free voice.
             for (int k = 0; k < FamilyStaff::MEASURES; ++k)
                 TagCast<CVerticalEventChunk>(s.GetMeasure(k)->FindChunkById(100 * (k + 1) + 2))
                     ->GetVoiceChunk(0)
                     ->Select();
             // The selection above is made without the recorder, so the merge alone accounts for
             // the one step counted below.
             s.MergeSelectedEvents(r);
         }},
        {"delete voice", [](CStaff& s, COperationManager* r) { s.DeleteVoiceInRange(r, nullptr, nullptr, 1); }},
        {"placement", [](CStaff& s, COperationManager* r) { s.ApplyToChunks(r, TAG_PLACED, FALSE, 0x08800300); }},
        {"layout lengths", [](CStaff& s, COperationManager* r) { s.SetMeasureParams(r, 11, 22, 333); }},
        {"line spacing", [](CStaff& s, COperationManager* r) { s.SetLineSpacingRange(r, 444, 0, 99); }},
        {"line layout", [](CStaff& s, COperationManager* r) { s.SetLineLayoutRange(r, 0, 2, 4, 0x8001, 2); }},
        {"show hidden", [](CStaff& s, COperationManager* r) { s.ShowHiddenMeasures(r, 0, 2, TRUE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps selections, changes and undo steps of one command from
        // reaching the next.
        FamilyStaff fixture;
        std::vector<std::string> before;
        for (int k = 0; k < FamilyStaff::MEASURES; ++k)
            before.push_back(DescribeMeasure(*fixture.Measure(k)));

        c.run(*fixture.Staff(), &fixture.recorder);
        EXPECT_EQ(fixture.history.GetUndoCount(), 1u);
        // Checked measure by measure, since a command that stopped after the first one would still
        // leave a single step.
        for (int k = 0; k < FamilyStaff::MEASURES; ++k)
            EXPECT_NE(DescribeMeasure(*fixture.Measure(k)), before[k]) << "measure " << k;

        ASSERT_EQ(fixture.history.Undo(), 1);
        for (int k = 0; k < FamilyStaff::MEASURES; ++k)
            EXPECT_EQ(DescribeMeasure(*fixture.Measure(k)), before[k]) << "measure " << k;
    }
}

TEST(StaffMeasureFamily, WithoutSelectionOrSpreadNothingChangesAndTheAnswerIsFalse)
{
    FamilyStaff fixture;
    CStaff* pStaff = fixture.Staff();
    // The targets are placed selected, so the selection has to be cleared before the commands can
    // find nothing to do.
    for (int k = 0; k < FamilyStaff::MEASURES; ++k)
        fixture.Measure(k)->DeselectAll();
    std::vector<std::string> before;
    for (int k = 0; k < FamilyStaff::MEASURES; ++k)
        before.push_back(DescribeMeasure(*fixture.Measure(k)));
    EXPECT_FALSE(pStaff->FlipSelectedStems(&fixture.recorder));
    pStaff->SplitSelectedChords(&fixture.recorder);
    pStaff->ToggleSelectedParam5(&fixture.recorder);
    pStaff->ReleaseSelectedFixedVoices(&fixture.recorder);
    // Outside 0 .. 1 velocities are left alone.
    EXPECT_FALSE(pStaff->CompressVelocities(&fixture.recorder, 1.0));
    EXPECT_FALSE(pStaff->CompressVelocities(&fixture.recorder, 0.0));
    for (int k = 0; k < FamilyStaff::MEASURES; ++k)
        EXPECT_EQ(DescribeMeasure(*fixture.Measure(k)), before[k]);
    // None of the six calls above may leave an empty step, which the user would meet as an undo
    // without effect.
    EXPECT_EQ(fixture.history.GetUndoCount(), 0u);

    // Resetting needs no selection. The second call finds the velocities already reset, answers
    // false and adds no step.
    EXPECT_TRUE(pStaff->ResetVelocities(&fixture.recorder));
    EXPECT_FALSE(pStaff->ResetVelocities(&fixture.recorder));
    EXPECT_EQ(fixture.history.GetUndoCount(), 1u);
}

TEST(StaffMeasureFamily, RangesAreClippedToTheStaffAndMeasuresOfOtherStavesChangeNothing)
{
    FamilyStaff fixture;
    CStaff* pStaff = fixture.Staff();
    // Kept to show that measure 0, outside the range that follows, is left with its own spacing.
    const int nSpacing = fixture.Measure(0)->GetParam(CMeasure::paramLayoutLength2);
    // Of 1 to 99 the measures 1 and 2 remain. In the next two calls -5 to 0 leaves measure 0, and
    // 2 to 40 leaves measure 2.
    pStaff->SetLineSpacingRange(nullptr, 444, 1, 99);
    pStaff->SetLineLayoutRange(nullptr, -5, 0, 1, 0x8004, 0);
    pStaff->ShowHiddenMeasures(nullptr, 2, 40, FALSE);
    EXPECT_EQ(fixture.Measure(0)->GetParam(CMeasure::paramLayoutLength2), nSpacing);
    EXPECT_EQ(fixture.Measure(2)->GetParam(CMeasure::paramLayoutLength2), 444);
    // One line was asked for in measure 0 only, so measure 1 still has its five.
    EXPECT_EQ(fixture.Measure(0)->GetStaffLineCount(), 1);
    EXPECT_EQ(fixture.Measure(1)->GetStaffLineCount(), 5);
    EXPECT_FALSE(fixture.Measure(1)->IsShown());
    EXPECT_TRUE(fixture.Measure(2)->IsShown());
    // Shown without a rest: the events stay as they were.
    EXPECT_EQ(fixture.Measure(2)->CountVerticalEvents(), 2);

    // Voice 1 goes from the second measure to the end; a measure of another
    // staff deletes nothing.
    pStaff->DeleteVoiceInRange(nullptr, fixture.Measure(1), nullptr, 1);
    // Looks the event up again on every call, so the answer reflects the measure after each
    // deletion and no pointer to a deleted chunk is kept.
    const auto restOf = [&](int k) {
        return TagCast<CVerticalEventChunk>(fixture.Measure(k)->FindChunkById(100 * (k + 1) + 1))->GetVoiceChunk(1);
    };
    EXPECT_NE(restOf(0), nullptr);
    EXPECT_EQ(restOf(1), nullptr);
    EXPECT_EQ(restOf(2), nullptr);
    TestGrid other{1, 1};
    // Measure 0 is the only one that still has voice 1, so it would show a deletion wrongly
    // applied to the whole staff.
    pStaff->DeleteVoiceInRange(nullptr, other.Measure(0, 0), nullptr, 1);
    EXPECT_NE(restOf(0), nullptr);
    // A lone chunk's event goes with it.
    pStaff->DeleteVoiceInRange(nullptr, nullptr, fixture.Measure(0), 0);
    // The chord's event keeps its chunk in voice 1 and stays, while the lone stem's event has
    // nothing left, so two events become one. Measure 1 lost only voice 1 before and still has
    // both.
    EXPECT_EQ(fixture.Measure(0)->CountVerticalEvents(), 1);
    EXPECT_EQ(fixture.Measure(1)->CountVerticalEvents(), 2);
}

TEST(StaffMeasureFamily, HiddenStartMeasuresTakeTheFirstVisibleMeasuresLayoutLengths)
{
    FamilyStaff fixture;
    CStaff* pStaff = fixture.Staff();
    fixture.Measure(2)->SetShown(nullptr, TRUE);
    // Sets the third layout length of all measures to -1, the value for unset line spacing, so a
    // later 600 in a hidden measure can only have been copied.
    pStaff->SetParam2(-1);
    fixture.Measure(2)->SetLayoutLengths(nullptr, 10, 20, -1);
    // Unset line spacing in the first visible measure: nothing moves.
    pStaff->CopyParamsToHiddenStart(&fixture.recorder);
    // Measures 0 and 1 still agree with each other and differ from the 10 in measure 2, so not
    // even the lengths that are set were copied.
    EXPECT_EQ(fixture.Measure(0)->GetParam(CMeasure::paramLayoutLength0),
              fixture.Measure(1)->GetParam(CMeasure::paramLayoutLength0));
    EXPECT_NE(fixture.Measure(0)->GetParam(CMeasure::paramLayoutLength0), 10);
    EXPECT_EQ(fixture.history.GetUndoCount(), 0u);

    // With the spacing set, the first visible measure qualifies as the source, and all three
    // lengths go to the hidden measures before it in one step.
    fixture.Measure(2)->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, 600);
    pStaff->CopyParamsToHiddenStart(&fixture.recorder);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(fixture.Measure(k)->GetParam(CMeasure::paramLayoutLength0), 10);
        EXPECT_EQ(fixture.Measure(k)->GetParam(CMeasure::paramLayoutLength1), 20);
        EXPECT_EQ(fixture.Measure(k)->GetParam(CMeasure::paramLayoutLength2), 600);
        // Only the lengths are copied. The measures at the start stay hidden.
        EXPECT_FALSE(fixture.Measure(k)->IsShown());
    }
    EXPECT_EQ(fixture.history.GetUndoCount(), 1u);
    ASSERT_EQ(fixture.history.Undo(), 1);
    EXPECT_EQ(fixture.Measure(0)->GetParam(CMeasure::paramLayoutLength2), -1);

    // No visible measure at all: nothing.
    fixture.Measure(2)->SetShown(nullptr, FALSE);
    // The undo above brought back -1, and with measure 2 hidden too there is no measure to copy
    // from.
    pStaff->CopyParamsToHiddenStart(&fixture.recorder);
    EXPECT_EQ(fixture.Measure(0)->GetParam(CMeasure::paramLayoutLength2), -1);
}

TEST(StaffMeasureFamily, ShowingAndHidingAllMeasuresTakesAStepPerMeasure)
{
    // No step is open around the calls: each measure opens its own.
    FamilyStaff fixture;
    CStaff* pStaff = fixture.Staff();
    fixture.Measure(1)->SetShown(nullptr, TRUE);
    pStaff->ShowAllMeasures(&fixture.recorder);
    for (int k = 0; k < FamilyStaff::MEASURES; ++k)
        EXPECT_TRUE(fixture.Measure(k)->IsShown()) << k;
    // Measure 1 was already shown and adds no step, so only measures 0 and 2 count.
    EXPECT_EQ(fixture.history.GetUndoCount(), 2u);
    EXPECT_EQ(fixture.history.GetCurrentOperation()->GetNameId(), IDS_SHOW_HIDE_MEASURE);

    pStaff->HideAllMeasures(&fixture.recorder);
    EXPECT_FALSE(pStaff->HasVisibleMeasure());
    // Hiding changes all three measures, which adds three steps to the two from before.
    EXPECT_EQ(fixture.history.GetUndoCount(), 5u);
    // ASSERT_EQ leaves the test when an undo fails, so the loop can't go on with a count that no
    // longer falls.
    while (fixture.history.GetUndoCount() > 0)
        ASSERT_EQ(fixture.history.Undo(), 1);
    EXPECT_FALSE(fixture.Measure(0)->IsShown());
    // Measure 1 was shown without a recorder, so undoing everything returns to that state and not
    // to the fixture's hidden one.
    EXPECT_TRUE(fixture.Measure(1)->IsShown());
    EXPECT_FALSE(fixture.Measure(2)->IsShown());
}

TEST(StaffMeasureFamily, DirectSettersChangeEveryMeasureWithoutUndo)
{
    FamilyStaff fixture;
    CStaff* pStaff = fixture.Staff();
    // These setters take no recorder. Their numbers match the layout lengths 0, 1 and 2, and the
    // value goes to hidden measures as well.
    pStaff->SetParam0(7);
    pStaff->SetParam1(8);
    pStaff->SetParam2(9);
    for (int k = 0; k < FamilyStaff::MEASURES; ++k) {
        EXPECT_EQ(fixture.Measure(k)->GetParam(CMeasure::paramLayoutLength0), 7);
        EXPECT_EQ(fixture.Measure(k)->GetParam(CMeasure::paramLayoutLength1), 8);
        EXPECT_EQ(fixture.Measure(k)->GetParam(CMeasure::paramLayoutLength2), 9);
    }
    EXPECT_EQ(fixture.history.GetUndoCount(), 0u);
}

TEST(StaffMeasureFamily, CopyMarksFollowTheVoices)
{
    FamilyStaff fixture;
    CStaff* pStaff = fixture.Staff();
    // The staff takes ownership of the spanner, and the reference serves only to read its mark
    // afterwards. The id 9001 keeps clear of the measures' targets, which go up to 8300.
    auto& voiceless = *pStaff->AddSpanner(std::make_unique<CLongChunkData>(MakeTag("slu-"), 9001));
    const int voices[] = {1};
    // The array is passed with its length. Only voice 1 is listed, so the chord's chunk in voice 0
    // must stay unmarked.
    pStaff->SetCopyMarkByVoices(voices, 1, TRUE);
    for (int k = 0; k < FamilyStaff::MEASURES; ++k) {
        const auto* pChord = TagCast<CVerticalEventChunk>(fixture.Measure(k)->FindChunkById(100 * (k + 1) + 1));
        EXPECT_FALSE(pChord->GetVoiceChunk(0)->IsCopyMarked());
        EXPECT_TRUE(pChord->GetVoiceChunk(1)->IsCopyMarked());
        EXPECT_TRUE(fixture.Measure(k)->FindChunkById(8000 + 100 * (k + 1))->IsCopyMarked());
    }
    // A spanner that belongs to no voice is marked along with the listed voices.
    EXPECT_TRUE(voiceless.IsCopyMarked());
}

TEST(StaffMeasureFamily, SpannerMarkersBeyondTheOuterEventsMoveNextToThem)
{
    // Events only in the middle measure; the slur's markers stray into the
    // empty first and last measures.
    TestGrid grid{1, 3};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
    for (const int nPosition : {0x2000, 0x5000}) {
        // The event ids come from the positions, 0x20 and 0x50, and the heads use the position
        // itself, so all four differ.
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 1), nPosition, nPosition >> 8, {QUARTER});
        AddHead(pEvent, 0, nPosition, STAFF_STEP_BOTTOM_LINE);
    }
    recorder.BeginOperation(0);
    CSlurChunkData* pSlur = CreateSlur(&recorder, grid.Measure(0, 1), 0x2000, grid.Measure(0, 1), 0x5000);
    recorder.EndOperation();
    ASSERT_NE(pSlur, nullptr);
    // Both moves are made without the recorder, so the undo at the end returns the markers to
    // these stray places and not to where the slur was created.
    pSlur->GetBeginMarker()->MoveToMeasure(nullptr, grid.Measure(0, 0), 0x100);
    pSlur->GetEndMarker()->MoveToMeasure(nullptr, grid.Measure(0, 2), 0x4000);
    // Creating the slur has left steps of its own, so the repair is measured against this count.
    const size_t nSteps = history.GetUndoCount();

    grid.Staff(0)->FixSpannerMarkersAtEnds(&recorder, nullptr);
    EXPECT_EQ(pSlur->GetBeginMarker()->GetMeasure(), grid.Measure(0, 1));
    // One position before the first event at 0x2000. The end marker lands one after the last
    // event, at 0x5001, so the slur still encloses both.
    EXPECT_EQ(pSlur->GetBeginMarker()->GetPosition(), 0x1FFF);
    EXPECT_EQ(pSlur->GetEndMarker()->GetMeasure(), grid.Measure(0, 1));
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), 0x5001);
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    // Both markers were moved in the same step, so one undo brings both back.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pSlur->GetBeginMarker()->GetMeasure(), grid.Measure(0, 0));
    EXPECT_EQ(pSlur->GetEndMarker()->GetMeasure(), grid.Measure(0, 2));
}

TEST(StaffMeasureFamily, UsedKeysAreMarkedAndNeverCleared)
{
    FamilyStaff fixture;
    // The keys depend on the clef, so one is inserted at the start and chained before they are
    // collected.
    InsertClefDirectly(fixture.Measure(0), 0, 900);
    fixture.Staff()->ChainClefs();
    bool used[256] = {};
    // Set beforehand to show that collecting only adds marks: key 0 belongs to no note here and
    // must still be set afterwards.
    used[0] = true;
    // The three measures hold the same notes, and a key that occurs again just sets its entry once
    // more, so the list below has each key once.
    fixture.Staff()->CollectUsedKeys(used);
    std::vector<int> keys;
    for (int nKey = 0; nKey < 256; ++nKey) {
        if (used[nKey])
            keys.push_back(nKey);
    }
    // The treble staff's bottom line and four steps above.
    EXPECT_EQ(keys, (std::vector<int>{0, 64, 71}));
}

} // namespace
} // namespace tv
