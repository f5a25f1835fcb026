/*
 * Exercises commands given to a whole part, which the system manager passes on to its staves or
 * systems, and the answers it returns for all of them. Small grids are filled with known events, a
 * command runs with a recorder or with null, and the result is read back by staff or system, so
 * one that was left out shows up. Where a recorder is used, undoing must restore what stood there
 * before. Many commands act on the selection, so the tests set or clear it first.
 */
#include "Score/SystemManager.h"

#include "../Undo/UndoTestModel.h"
#include "GridTestSupport.h"
#include "Resources/ResourceIds.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TextChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "ScoreTestModel.h"
#include "SelectionCommandSupport.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::Place;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using scoretest::TestSimplePosChunk;
using scoretest::TestTimeSignature;

// Serves both as the tag handed to PlaceCommandTargets and as the tag of the chunks in the
// alignment test.
constexpr LONG TAG_ALIGNED = MakeTag("text");

// Two staves of two systems; every measure holds the targets of the
// selection commands (PlaceCommandTargets).
class ForwardedPart {
public:
    static constexpr int STAVES = 2;
    static constexpr int SYSTEMS = 2;

    ForwardedPart()
    {
        // Measure takes the staff first, then the system. Each measure gets an id range of its
        // own: staff 1 in system 0 starts at 100 * (2 * 1 + 0 + 1) = 300. The ranges stay apart as
        // long as a measure uses fewer than 100 ids.
        for (int s = 0; s < STAVES; ++s) {
            for (int k = 0; k < SYSTEMS; ++k)
                scoretest::PlaceCommandTargets(grid.Measure(s, k), 100 * (SYSTEMS * s + k + 1), TAG_ALIGNED);
        }
    }

    CSystemManager& Manager() { return grid.manager; }

    // The order of these members matters: document points to grid, history to document, and
    // recorder to all three. They are built from top to bottom and destroyed in reverse, so none
    // outlives what it points to.
    TestGrid grid{STAVES, SYSTEMS};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

// Gives one text per measure, staff after staff, at index SYSTEMS * s + k. Entries 0 and 1 belong
// to the first staff, 2 and 3 to the second.
std::vector<std::string> DescribeForwardedPart(const ForwardedPart& part)
{
    std::vector<std::string> measures;
    for (int s = 0; s < ForwardedPart::STAVES; ++s) {
        for (int k = 0; k < ForwardedPart::SYSTEMS; ++k)
            measures.push_back(scoretest::DescribeEventVoices(*part.grid.Measure(s, k)));
    }
    return measures;
}

TEST(SystemManagerForwarders, EveryStaffTakesTheCommandAndUndoTakesItBack)
{
    using Run = std::function<void(CSystemManager&, COperationManager*)>;
    struct Case {
        const char* name;
        Run run;
    };
    // Commands that return an answer have it checked inside their lambda; the others are judged by
    // the descriptions alone. A new entry therefore needs a target in each measure whose change
    // DescribeEventVoices shows.
    const Case cases[] = {
        {"stem param",
         [](CSystemManager& m, COperationManager* r) {
             m.SetStemParam(r, CDurationChunk::paramFermata, 1, TRUE, TRUE);
         }},
        {"reset velocities", [](CSystemManager& m, COperationManager* r) { EXPECT_TRUE(m.ResetVelocities(r)); }},
        {"scale velocities",
         [](CSystemManager& m, COperationManager* r) { EXPECT_TRUE(m.ScaleVerticalEvents(r, 0.5)); }},
        {"flip", [](CSystemManager& m, COperationManager* r) { EXPECT_TRUE(m.FlipSelectedStems(r)); }},
        {"split chords", [](CSystemManager& m, COperationManager* r) { m.SplitSelectedChords(r); }},
        {"reset selected stems", [](CSystemManager& m, COperationManager* r) { m.ResetSelectedStems(r); }},
        {"toggle param 5", [](CSystemManager& m, COperationManager* r) { m.ToggleSelectedParam5(r); }},
        {"articulation",
         [](CSystemManager& m, COperationManager* r) {
             m.ChangeSelectedArticulation(r, CStemChunk::typeStaccato, TRUE);
         }},
        {"selected heads", [](CSystemManager& m, COperationManager* r) { m.SetSelectedNotesParam4(r, 2); }},
        {"swap offsets", [](CSystemManager& m, COperationManager* r) { m.SwapSelectedStemOffsets(r); }},
        {"release fixed voices", [](CSystemManager& m, COperationManager* r) { m.ReleaseSelectedFixedVoices(r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh part for each case, so no command works on what an earlier one left behind.
        ForwardedPart part;
        const std::vector<std::string> before = DescribeForwardedPart(part);
        part.recorder.BeginOperation(0);
        c.run(part.Manager(), &part.recorder);
        part.recorder.EndOperation();
        const std::vector<std::string> after = DescribeForwardedPart(part);
        // Each measure has to differ. A command that stopped after the first staff would leave
        // entries 2 and 3 as they were and fail here.
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NE(after[i], before[i]) << "measure " << i;
        // The changes of both staves lie in one operation, so a single Undo must restore all four
        // measures.
        ASSERT_EQ(part.history.Undo(), 1);
        EXPECT_EQ(DescribeForwardedPart(part), before);
    }
}

TEST(SystemManagerForwarders, TheAnswerIsTrueWhenAnyStaffChanged)
{
    // Only the second staff has stems to flip.
    ForwardedPart part;
    for (int k = 0; k < ForwardedPart::SYSTEMS; ++k)
        part.grid.Measure(0, k)->DeselectAll();
    const std::vector<std::string> before = DescribeForwardedPart(part);
    EXPECT_TRUE(part.Manager().FlipSelectedStems(nullptr));
    const std::vector<std::string> after = DescribeForwardedPart(part);
    // Entry 0 is the first staff's measure in the first system, entry 2 the second staff's measure
    // in the same system.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[2], before[2]);

    // Nothing selected anywhere: nothing to flip.
    for (int k = 0; k < ForwardedPart::SYSTEMS; ++k)
        part.grid.Measure(1, k)->DeselectAll();
    EXPECT_FALSE(part.Manager().FlipSelectedStems(nullptr));
    // Resetting needs no selection, so it still finds something to change here. The repeat finds
    // the velocities already reset and answers FALSE: the answer tells whether anything changed,
    // not whether the call succeeded.
    EXPECT_TRUE(part.Manager().ResetVelocities(nullptr));
    EXPECT_FALSE(part.Manager().ResetVelocities(nullptr));
    EXPECT_FALSE(part.Manager().ScaleVerticalEvents(nullptr, 0.5));
}

TEST(SystemManagerForwarders, TupletsByPatternAndTheirTextReachEveryStaff)
{
    TestGrid grid(2, 1);
    // Each staff gets three eighths 0x800 apart, at 0x1000, 0x1800 and 0x2000, with ids from 10
    // and from 20. Time positions are updated after the last one, so that they cover the whole
    // run.
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 3; ++i)
            PlaceEvent(grid.Measure(s, 0), 0x1000 + 0x800 * i, 10 * (s + 1) + i, {EIGHTH});
        grid.Measure(s, 0)->UpdateTimePositions();
    }
    // Mode 3: runs with no beam at all.
    grid.manager.CreateTupletsByPattern(nullptr, "E0E0E0", 3, 0, {3, 2, "3"});
    // The 3 and 2 are those of the tuplets just made. Their numbers stay and only the text
    // changes, from "3" to "tri".
    grid.manager.SetTupletText(nullptr, 3, 2, "tri");
    for (int s = 0; s < 2; ++s) {
        const auto& spanners = grid.Staff(s)->GetSpanners();
        // Stops the test if the staff has no spanner, since front() on an empty list is undefined.
        ASSERT_EQ(spanners.size(), 1u) << s;
        const auto* pTuplet = TagCast<CTupletChunkData>(spanners.front().get());
        ASSERT_NE(pTuplet, nullptr);
        EXPECT_EQ(pTuplet->GetData(), (tagTupletData{3, 2, "tri"})) << s;
    }
}

TEST(SystemManagerForwarders, AVoiceUnusedInTheTableGoesFromThatStaffOnly)
{
    ForwardedPart part;
    CSystemManager::VoiceUseTable table;
    part.Manager().GetVoiceUseTable(table);
    // The table is indexed by staff, then voice. The entry must be 1 beforehand, or setting it to
    // 0 would ask for no change and the test would prove nothing.
    ASSERT_EQ(table[0][1], 1);
    table[0][1] = 0;
    part.recorder.BeginOperation(0);
    part.Manager().SetVoiceUse(&part.recorder, table);
    part.recorder.EndOperation();
    CSystemManager::VoiceUseTable after;
    part.Manager().GetVoiceUseTable(after);
    // Reading the table back must give exactly the one that was set, so no other staff or voice
    // may have changed its use.
    EXPECT_EQ(after, table);
    // The rests of the first staff went; the second staff keeps its own.
    EXPECT_FALSE(part.grid.Staff(0)->UsesVoice(1));
    EXPECT_TRUE(part.grid.Staff(1)->UsesVoice(1));
    ASSERT_EQ(part.history.Undo(), 1);
    EXPECT_TRUE(part.grid.Staff(0)->UsesVoice(1));
}

TEST(SystemManagerForwarders, ChunksOfATagAlignToTheLowestSelectedOne)
{
    TestGrid grid(2, 1);
    // The placements differ only in their low digits, 300, 600 and 500. The lowest of all is left
    // unselected later, so the selected minimum can be told from the overall one.
    auto* pLowest = Place<TestSimplePosChunk>(grid.Measure(0, 0), 0x1000, 1, TAG_ALIGNED, 0x08800300);
    auto* pSelected = Place<TestSimplePosChunk>(grid.Measure(0, 0), 0x2000, 2, TAG_ALIGNED, 0x08800600);
    auto* pOther = Place<TestSimplePosChunk>(grid.Measure(1, 0), 0x1000, 3, TAG_ALIGNED, 0x08800500);
    EXPECT_FALSE(grid.manager.AlignChunksToSelectedMinimum(nullptr, TAG_ALIGNED));
    EXPECT_EQ(pLowest->GetPlacement(), 0x08800300);

    pSelected->Select();
    pOther->Select();
    // Of the selected 600 and 500 the lower one counts, though it stands on the other staff. The
    // minimum is thus taken over the whole part before a chunk is moved, not staff by staff.
    EXPECT_TRUE(grid.manager.AlignChunksToSelectedMinimum(nullptr, TAG_ALIGNED));
    // The unselected lowest one takes the selected minimum too.
    for (const CMeasureSimplePosChunk* pChunk : {pLowest, pSelected, pOther})
        EXPECT_EQ(pChunk->GetPlacement(), 0x08800500);
}

TEST(SystemManagerForwarders, StavesFollowTheTemplateMapWhereItLeadsElsewhere)
{
    CScore score;
    CSystemManager& manager = scoretest::AddGridPart(score, 4, 1);
    // Gives each staff its own index as template, so the expected list below shows directly which
    // entries of the map took effect.
    for (int s = 0; s < 4; ++s)
        COpStaffTemplate::Change(nullptr, manager.GetStaff(s), s);
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &score.GetObjectIdCounter()};
    // 0 stays, 1 moves to 2, 2 has no room (-1), 3 is beyond the map.
    recorder.BeginOperation(0);
    manager.RemapStaffTemplates(&recorder, {0, 2, -1});
    recorder.EndOperation();
    // Only staff 1 changes. For staff 2 the -1 must not be stored, and staff 3 must not read past
    // the three entries of the map.
    const int expected[] = {0, 2, 2, 3};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(manager.GetStaff(s)->GetTemplateIndex(), expected[s]) << s;
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(manager.GetStaff(1)->GetTemplateIndex(), 1);
}

// One regular staff over an ossia staff, two systems in 4/4; every measure
// holds two unbeamed eighths of one beat.
class RebeamPart {
public:
    RebeamPart()
    {
        grid.Staff(1)->SetKind(CStaff::kindOssiaBelow);
        for (int k = 0; k < 2; ++k) {
            // Both systems point to the one meter held by this object; the destructor takes the
            // pointers off again.
            grid.System(k)->AttachTimeSignaturePointer(&meter);
            for (int s = 0; s < 2; ++s) {
                CMeasure* pMeasure = grid.Measure(s, k);
                // Ids step by 100 per measure, with heads 10 above their events. For the second
                // system's first staff nBase is 5000 + 100 * (2 * 1 + 0 + 1) = 5300, giving events
                // 5300 and 5301 and heads 5310 and 5311.
                const int nBase = 5000 + 100 * (2 * k + s + 1);
                for (int i = 0; i < 2; ++i)
                    AddHead(PlaceEvent(pMeasure, 0x400 + i * 0x800, nBase + i, {EIGHTH}), 0, nBase + 10 + i,
                            STAFF_STEP_BOTTOM_LINE + 4);
                pMeasure->UpdateTimePositions();
            }
        }
    }
    // The body runs before the members are destroyed, so the systems let go of meter while both
    // still exist.
    ~RebeamPart()
    {
        for (int k = 0; k < 2; ++k)
            grid.System(k)->AttachTimeSignaturePointer(nullptr);
    }
    // Beams per staff.
    std::vector<size_t> Beams() const
    {
        // Counts all spanners of a staff. That equals the number of beams because the tests using
        // this class create no other kind.
        return {grid.Staff(0)->GetSpanners().size(), grid.Staff(1)->GetSpanners().size()};
    }

    TestTimeSignature meter{9, 4, 4};
    TestGrid grid{2, 2};
};

TEST(SystemForwarders, OnlySelectedMeasuresOfRegularStavesAreRebeamed)
{
    RebeamPart part;
    // With no measure selected there is nothing to do: the answer is FALSE and no beam appears.
    EXPECT_FALSE(part.grid.manager.RebeamMarkedMeasures(nullptr));
    EXPECT_EQ(part.Beams(), (std::vector<size_t>{0, 0}));

    // The second system's measures: the regular one is rebeamed, the ossia
    // one is not; the first system answers FALSE, the part still TRUE.
    part.grid.Measure(0, 1)->SelectMeasure();
    part.grid.Measure(1, 1)->SelectMeasure();
    EXPECT_FALSE(part.grid.System(0)->RebeamSelectedMeasures(nullptr));
    EXPECT_TRUE(part.grid.manager.RebeamMarkedMeasures(nullptr));
    EXPECT_EQ(part.Beams(), (std::vector<size_t>{1, 0}));

    // Every regular measure, selected or not.
    part.grid.System(0)->RebeamRegularMeasures(nullptr);
    // The second system already has its beam, so the first system's regular measure brings the
    // count to 2. The ossia staff stays at 0 here too.
    EXPECT_EQ(part.Beams(), (std::vector<size_t>{2, 0}));
}

// Beaming a selection joins its stems in one beam by voice, unless they all
// stand in one beam already: then they come out of it.
TEST(SystemManagerForwarders, BeamingTheSelectionJoinsItOrTakesItsOneBeamApart)
{
    RebeamPart part;
    undotest::TestDocument document{&part.grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &part.grid.counter};
    std::vector<CDurationChunk*> stems;
    // Gathers the regular staff's stems in score order: 0 and 1 stand in the first system, 2 and 3
    // in the second. The numbers used below refer to this order.
    for (int k = 0; k < 2; ++k) {
        std::vector<CVerticalEventChunk*> events;
        part.grid.Measure(0, k)->CollectVerticalEvents(events);
        for (CVerticalEventChunk* pEvent : events)
            stems.push_back(pEvent->GetVoiceChunk(0));
    }
    ASSERT_EQ(stems.size(), 4u);
    const auto beamOf = [&](size_t i) { return stems[i]->GetBeam(); };

    for (CDurationChunk* pStem : stems)
        pStem->Select();
    recorder.BeginOperation(IDS_PASTE);
    part.grid.manager.BeamSelection(&recorder);
    recorder.EndOperation();
    // One beam for all four stems, so it crosses the barline between the two systems.
    EXPECT_EQ(part.Beams(), (std::vector<size_t>{1, 0}));
    ASSERT_NE(beamOf(0), nullptr);
    for (size_t i = 1; i < stems.size(); ++i)
        EXPECT_EQ(beamOf(i), beamOf(0)) << i;

    recorder.BeginOperation(IDS_PASTE);
    // The selection is unchanged and now stands entirely in one beam, so the same command takes
    // the beam apart.
    part.grid.manager.BeamSelection(&recorder);
    recorder.EndOperation();
    EXPECT_EQ(part.Beams(), (std::vector<size_t>{0, 0}));
    for (size_t i = 0; i < stems.size(); ++i)
        EXPECT_EQ(beamOf(i), nullptr) << i;

    // Takes back only the second command, which brings the beam over all four stems back.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(part.Beams(), (std::vector<size_t>{1, 0}));
    EXPECT_EQ(beamOf(3), beamOf(0));

    // The first measure's pair, taken out of the beam and then beamed on
    // its own, stands in a second beam; a selection across both beams
    // joins all four in one.
    const auto beamSelected = [&](std::initializer_list<size_t> selected) {
        // Clears the earlier selection first; a stem still selected from the last call would
        // change whether the command joins or takes apart.
        for (CDurationChunk* pStem : stems)
            pStem->Deselect();
        for (const size_t i : selected)
            stems[i]->Select();
        recorder.BeginOperation(IDS_PASTE);
        part.grid.manager.BeamSelection(&recorder);
        recorder.EndOperation();
    };
    // Stems 0 and 1 are only half of the beam, but both stand in it, so they come out. Stems 2 and
    // 3 keep theirs.
    beamSelected({0, 1});
    EXPECT_EQ(beamOf(0), nullptr);
    EXPECT_EQ(beamOf(2), beamOf(3));
    beamSelected({0, 1});
    EXPECT_EQ(part.Beams(), (std::vector<size_t>{2, 0}));
    ASSERT_NE(beamOf(0), nullptr);
    EXPECT_EQ(beamOf(0), beamOf(1));
    EXPECT_NE(beamOf(0), beamOf(2));
    // All four are beamed, but in two different beams. That does not count as standing in one, so
    // they are joined and the count falls from 2 to 1.
    beamSelected({0, 1, 2, 3});
    EXPECT_EQ(part.Beams(), (std::vector<size_t>{1, 0}));
    ASSERT_NE(beamOf(0), nullptr);
    for (size_t i = 1; i < stems.size(); ++i)
        EXPECT_EQ(beamOf(i), beamOf(0)) << i;
}

// Two systems of one staff whose quarters stand where no spacing puts them.
class SpacedPart {
public:
    SpacedPart()
    {
        // Both systems get the same width and the same three quarters at 0x1000, 0x1300 and
        // 0x1600, so proper spacing must give them equal positions. The events are stored system
        // by system, three each.
        for (int k = 0; k < 2; ++k) {
            grid.System(k)->SetWidthRecorded(nullptr, 40000);
            for (int i = 0; i < 3; ++i)
                events.push_back(PlaceEvent(grid.Measure(0, k), 0x1000 + 0x300 * i, 10 * k + i + 1, {QUARTER}));
        }
    }
    std::vector<int> Positions() const
    {
        std::vector<int> positions;
        for (const CVerticalEventChunk* pEvent : events)
            positions.push_back(pEvent->GetPosition());
        return positions;
    }
    // The positions of system k's events.
    std::vector<int> Positions(int k) const
    {
        // Cuts out the three entries of one system: for k = 1 these are entries 3 to 5. The 3 has
        // to match the number of events the constructor places per system.
        const std::vector<int> all = Positions();
        return std::vector<int>(all.begin() + 3 * k, all.begin() + 3 * k + 3);
    }

    TestGrid grid{1, 2};
    std::vector<CVerticalEventChunk*> events;
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

TEST(SystemManagerForwarders, SpacingReachesTheMarkedSystemsOrThePartsEverySystem)
{
    SpacedPart part;
    const std::vector<int> before = part.Positions();
    // With nothing marked the call answers FALSE and moves nothing.
    EXPECT_FALSE(part.grid.manager.UpdateSpacingOfMarked(&part.recorder));
    EXPECT_EQ(part.Positions(), before);

    part.grid.Measure(0, 1)->SelectMeasure();
    part.recorder.BeginOperation(0);
    EXPECT_TRUE(part.grid.manager.UpdateSpacingOfMarked(&part.recorder));
    part.recorder.EndOperation();
    // Only the second system holds a selected measure, so the first must keep its old positions
    // exactly.
    EXPECT_EQ(part.Positions(0), std::vector<int>(before.begin(), before.begin() + 3));
    EXPECT_NE(part.Positions(1), std::vector<int>(before.begin() + 3, before.end()));
    const std::vector<int> spaced = part.Positions(1);

    part.recorder.BeginOperation(0);
    part.grid.part.UpdateSpacing(&part.recorder);
    part.recorder.EndOperation();
    // Both systems are spaced alike now.
    EXPECT_EQ(part.Positions(0), spaced);
    EXPECT_EQ(part.Positions(1), spaced);
    // The first Undo takes back the spacing of the whole part and so restores the first system;
    // the second takes back the marked system's spacing.
    ASSERT_EQ(part.history.Undo(), 1);
    EXPECT_EQ(part.Positions(0), std::vector<int>(before.begin(), before.begin() + 3));
    ASSERT_EQ(part.history.Undo(), 1);
    EXPECT_EQ(part.Positions(), before);
}

TEST(SystemManagerForwarders, TextStylesChangeInEveryMeasureOfEverySystem)
{
    TestGrid grid(2, 2);
    std::vector<CTextChunk*> texts;
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 2; ++k) {
            texts.push_back(Place<CTextChunk>(grid.Measure(s, k), 0x1000, 10 * s + k + 1));
            texts.back()->SetText(nullptr, CChunkTextList(U"Presto", 3));
        }
    }
    // Texts are stored staff by staff, so 1 is the first staff's in the second system and 2 the
    // second staff's in the first. The two selected texts thus cover both staves and both systems.
    texts[1]->Select();
    texts[2]->Select();
    grid.manager.SetSelectedTextStyle(nullptr, 4);
    const int selected[] = {3, 4, 4, 3};
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i]->GetText().GetKind(), selected[i]) << i;
    // Chooses by kind, not by selection: the unselected texts still of kind 3 go to 0, while the
    // selected ones, now of kind 4, stay.
    grid.manager.ResetTextStyle(nullptr, 3);
    const int reset[] = {0, 4, 4, 0};
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i]->GetText().GetKind(), reset[i]) << i;
}

TEST(SystemManagerForwarders, DeselectingReachesChunksMeasuresAndTimeSignatures)
{
    ForwardedPart part;
    // Declared after part and so destroyed before it, which is why the pointer is taken off the
    // system at the end of the test.
    TestTimeSignature meter(9, 3, 4);
    part.grid.System(1)->AttachTimeSignaturePointer(&meter);
    meter.Select();
    part.grid.Measure(1, 1)->SelectMeasure();
    // One call has to reach three kinds of selection: the events placed by ForwardedPart, a
    // measure as a whole and a time signature attached to a system.
    part.Manager().DeselectAll();
    EXPECT_FALSE(meter.IsSelected());
    for (int s = 0; s < ForwardedPart::STAVES; ++s) {
        for (int k = 0; k < ForwardedPart::SYSTEMS; ++k) {
            EXPECT_FALSE(part.grid.Measure(s, k)->IsMeasureSelected());
            EXPECT_EQ(part.grid.Measure(s, k)->CountEventsWithSelection(), 0);
        }
    }
    part.grid.System(1)->AttachTimeSignaturePointer(nullptr);
}

} // namespace
} // namespace tv
