/*
 * Tests a staff on its own and within a score grid: its ossia and brace groups, the measures it
 * shares with the systems, its names, its clef-dependent kind and the walks over its chunks. The
 * first fixture builds six staves of mixed kinds with two measures each, and the second adds
 * events to staff 4 on top of that. Tests reach staves by index through the grid's manager and
 * mostly pass a null operation manager, so the edits are made outside any undo step. Those that
 * need instrument templates attach a local score to the part and detach it before they return.
 */
#include "Score/Staff.h"

#include "GridTestSupport.h"
#include "Score/MidiChunk.h"
#include "Score/Score.h"
#include "ScoreTestModel.h"
#include "Undo/PartStaffOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::EIGHTH;
using scoretest::HALF;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestChunk;
using scoretest::TestGrid;

TEST(Staff, NewStaffIsANormalBarlineGroupOfItsOwnWithTheDefaultDrumMap)
{
    const CStaff staff(4);
    EXPECT_EQ(staff.GetTag(), MakeTag("staf"));
    EXPECT_EQ(staff.GetKind(), CStaff::kindNormal);
    EXPECT_EQ(staff.GetFlags(), 7);
    EXPECT_EQ(staff.GetTemplateIndex(), 0);
    PercussionMap map;
    InitDefaultPercussionMap(map);
    EXPECT_TRUE(EqualPercussionMaps(staff.GetPercussionMap(), map));
}

// Staves: ossia above, ossia above, normal, ossia below, normal, ossia below.
class StaffGroupTest : public testing::Test {
protected:
    // The grid member starts with no staves and is constructed before this body runs. The staves
    // must exist before BuildGrid, which then gives each of them its two measures, one per system.
    StaffGroupTest()
    {
        // Kind 1 is an ossia above, 2 an ossia below and 0 a normal staff. The tests below rely on
        // these indices: staff 2 owns 0, 1 and 3, while staff 4 owns only 5.
        const int kinds[] = {1, 1, 0, 2, 0, 2};
        for (int s = 0; s < 6; ++s)
            grid.manager.CreateStaff(0, kinds[s], s);
        BuildGrid(grid.manager, 0, 2);
    }
    CStaff* Staff(int s) const { return grid.manager.GetStaff(s); }

    TestGrid grid{0, 0};
};

TEST_F(StaffGroupTest, OssiaRunsAroundANormalStaff)
{
    EXPECT_EQ(Staff(2)->CountOssiaAbove(), 2);
    EXPECT_EQ(Staff(2)->CountOssiaBelow(), 1);
    EXPECT_EQ(Staff(2)->GetOssiaAbove(0), Staff(0));
    // Ossia staves are numbered from top to bottom, so above the staff index 0 is the farthest
    // one, not the nearest. An index equal to the count gives null.
    EXPECT_EQ(Staff(2)->GetOssiaAbove(1), Staff(1));
    EXPECT_EQ(Staff(2)->GetOssiaAbove(2), nullptr);
    EXPECT_EQ(Staff(2)->GetOssiaBelow(0), Staff(3));
    EXPECT_EQ(Staff(2)->GetOssiaBelow(1), nullptr);
    // Staff 3 lies directly above staff 4 but is of the below kind, so it belongs to staff 2 and
    // ends the run at zero.
    EXPECT_EQ(Staff(4)->CountOssiaAbove(), 0);
    EXPECT_EQ(Staff(4)->GetOssiaBelow(0), Staff(5));
    // An ossia staff has no ossia staves of its own. The count is -1 here, which keeps it apart
    // from the 0 of a normal staff without any.
    EXPECT_EQ(Staff(3)->CountOssiaAbove(), -1);
    EXPECT_EQ(Staff(3)->GetOssiaBelow(0), nullptr);
    // Only normal staves are numbered: staff 2 is 0 and staff 4 is 1, whatever ossia staves lie
    // between them.
    EXPECT_EQ(Staff(4)->GetRegularIndex(), 1);
    EXPECT_EQ(Staff(5)->GetRegularIndex(), -1);
}

TEST_F(StaffGroupTest, BraceGroupsRunFromTheirFirstToTheirLastStaff)
{
    // All three members carry 0x100. The first adds 0x200, giving 0x300, and the last adds 0x400,
    // giving 0x500. Staff 4 opens a group of its own with 0x300, so being adjacent to staff 3 does
    // not join them.
    Staff(1)->SetBracketing(nullptr, 0x300);
    Staff(2)->SetBracketing(nullptr, 0x100);
    Staff(3)->SetBracketing(nullptr, 0x500);
    Staff(4)->SetBracketing(nullptr, 0x300);
    EXPECT_TRUE(Staff(1)->IsSameBraceGroup(Staff(3)));
    EXPECT_TRUE(Staff(3)->IsSameBraceGroup(Staff(1)));
    EXPECT_TRUE(Staff(2)->IsSameBraceGroup(Staff(2)));
    EXPECT_FALSE(Staff(3)->IsSameBraceGroup(Staff(4)));
    EXPECT_FALSE(Staff(4)->IsSameBraceGroup(Staff(3)));
    EXPECT_FALSE(Staff(0)->IsSameBraceGroup(Staff(1)));
    // A staff outside the group between the two breaks it.
    Staff(2)->SetBracketing(nullptr, 7);
    EXPECT_FALSE(Staff(1)->IsSameBraceGroup(Staff(3)));
}

TEST_F(StaffGroupTest, MeasureNeighboursInAStaff)
{
    const CStaff* pStaff = Staff(2);
    EXPECT_EQ(pStaff->GetNextMeasure(nullptr), pStaff->GetMeasure(0));
    // Null gives the first measure in both directions. The chunk walks differ: there a null start
    // going backwards begins at the end of the staff.
    EXPECT_EQ(pStaff->GetPreviousMeasure(nullptr), pStaff->GetMeasure(0));
    EXPECT_EQ(pStaff->GetNextMeasure(pStaff->GetMeasure(0)), pStaff->GetMeasure(1));
    EXPECT_EQ(pStaff->GetNextMeasure(pStaff->GetMeasure(1)), nullptr);
    EXPECT_EQ(pStaff->GetPreviousMeasure(pStaff->GetMeasure(1)), pStaff->GetMeasure(0));
    // A measure of another staff is not found by its position: it has index -1 here, and its
    // neighbour is null rather than measure 0.
    EXPECT_EQ(pStaff->GetPreviousMeasure(Staff(3)->GetMeasure(1)), nullptr);
    EXPECT_EQ(pStaff->IndexOfMeasure(Staff(3)->GetMeasure(1)), -1);
}

TEST_F(StaffGroupTest, EmptySlotsAreFilledFromTheSystemsOrWithNewMeasures)
{
    CStaff* pStaff = Staff(4);
    // Removing with TRUE empties the slot without closing the gap, so the count stays 2. System 0
    // still holds the measure, which is why filling puts the same object back instead of making a
    // new one.
    CMeasure* pKept = pStaff->RemoveMeasureAt(0, TRUE);
    EXPECT_EQ(pStaff->GetMeasureCount(), 2);
    pStaff->FillMissingMeasures();
    EXPECT_EQ(pStaff->GetMeasure(0), pKept);

    // Slot 4 of a system is the measure of staff 4. Once it is taken out and deleted, the system
    // has nothing to hand back and filling must create a measure.
    grid.manager.GetSystem(1)->TakeMeasureAt(4)->Delete(nullptr);
    // Read before filling: the new measure takes the next number from the counter, so its id shows
    // that it was created and not found.
    const int nNext = grid.counter.GetValue() + 1;
    pStaff->FillMissingMeasures();
    EXPECT_EQ(pStaff->GetMeasure(1)->GetObjectId(), nNext);
    EXPECT_TRUE(scoretest::GridHolds(grid.manager));

    grid.manager.GetSystem(0)->TakeMeasureAt(5)->Delete(nullptr);
    Staff(5)->CreateMissingMeasures(nullptr);
    // The id follows directly on the last one, so nothing else has drawn a number from the counter
    // since.
    EXPECT_EQ(Staff(5)->GetMeasure(0)->GetObjectId(), nNext + 1);
    EXPECT_TRUE(scoretest::GridHolds(grid.manager));
}

TEST_F(StaffGroupTest, TemplateIndexMustNameATemplateOfTheScore)
{
    // Without a score there is no template count to check the index against, so the change is
    // refused and the index stays 0.
    COpStaffTemplate::Change(nullptr, Staff(0), 2);
    EXPECT_EQ(Staff(0)->GetTemplateIndex(), 0); // no score
    CScore score;
    grid.part.SetScore(&score);
    const int nCount = score.GetInstrumentTemplates().count;
    COpStaffTemplate::Change(nullptr, Staff(0), nCount - 1);
    EXPECT_EQ(Staff(0)->GetTemplateIndex(), nCount - 1);
    // Valid indices run from 0 to nCount - 1. Both the first value past the end and -1 are
    // refused, and the index set before survives.
    COpStaffTemplate::Change(nullptr, Staff(0), nCount);
    COpStaffTemplate::Change(nullptr, Staff(0), -1);
    EXPECT_EQ(Staff(0)->GetTemplateIndex(), nCount - 1);
    // The score is a local and is destroyed before the fixture's grid, so the part must let go of
    // it here or it would keep a dangling pointer.
    grid.part.SetScore(nullptr);
}

TEST_F(StaffGroupTest, NamesFallBackToTheTemplateAndOssiaStavesAreNamedByKind)
{
    CStaff* pStaff = Staff(2);
    EXPECT_TRUE(pStaff->GetName().IsEmpty()); // no score to name a template
    CScore score;
    grid.part.SetScore(&score);
    CInstrumentTemplateSet& templates = score.GetInstrumentTemplates();
    // Two templates make 1 the highest valid index, which the SetTemplate call below needs.
    templates.count = 2;
    templates.templates[1].SetName("Violin");
    templates.templates[1].SetAbbreviation("Vln.");
    pStaff->SetTemplate(nullptr, 1);
    EXPECT_EQ(pStaff->GetName(), CString("Violin"));
    EXPECT_EQ(pStaff->GetAbbreviation(), CString("Vln."));

    // Texts equal to the template's are kept empty: the staff follows it.
    pStaff->SetNameAndAbbreviation(nullptr, CString("Violin"), CString("V."));
    EXPECT_TRUE(pStaff->GetOwnName().IsEmpty());
    EXPECT_EQ(pStaff->GetAbbreviation(), CString("V."));
    // With no name of its own the staff reads the template's at each call, so renaming the
    // template shows at once.
    templates.templates[1].SetName("Viola");
    EXPECT_EQ(pStaff->GetName(), CString("Viola"));
    pStaff->SetNameAndAbbreviation(nullptr, CString("Solo"), CString("Vln."));
    EXPECT_EQ(pStaff->GetName(), CString("Solo"));
    EXPECT_TRUE(pStaff->GetOwnAbbreviation().IsEmpty());

    // Own texts can be stored on an ossia staff, but the getters pass them over: the name comes
    // from the kind and the abbreviation is empty.
    Staff(0)->SetNameText(CString("Own"));
    Staff(0)->SetAbbreviationText(CString("O."));
    EXPECT_EQ(Staff(0)->GetName(), CString("Ossia (top)"));
    EXPECT_EQ(Staff(3)->GetName(), CString("Ossia (bottom)"));
    EXPECT_TRUE(Staff(0)->GetAbbreviation().IsEmpty());
    grid.part.SetScore(nullptr);
}

TEST_F(StaffGroupTest, TheTrackNameEventFollowsTheNameAndAnOssiaStaffHasNone)
{
    // Collects the track name events of all measures of a staff, so that a duplicate or one in a
    // later measure is found too.
    const auto trackNames = [this](int s) {
        std::vector<CMetaEvChunk*> events;
        for (int k = 0; k < Staff(s)->GetMeasureCount(); ++k) {
            for (const auto& pChunk : Staff(s)->GetMeasure(k)->GetChunks()) {
                auto* pMeta = TagCast<CMetaEvChunk>(pChunk.get());
                if (pMeta != nullptr && pMeta->GetCreateParam() == CMetaEvChunk::TYPE_TRACK_NAME)
                    events.push_back(pMeta);
            }
        }
        return events;
    };
    CStaff* pStaff = Staff(2);
    pStaff->SetNameAndAbbreviation(nullptr, CString("Flute"), CString("Fl."));
    std::vector<CMetaEvChunk*> events = trackNames(2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->GetText(), CString("Flute"));
    EXPECT_EQ(events[0]->GetMeasure(), pStaff->GetMeasure(0));
    EXPECT_EQ(events[0]->GetTime(), 0);
    pStaff->SetNameAndAbbreviation(nullptr, CString("Oboe"), CString());
    // Syncing again returns the same object: the existing event gets the new text and no second
    // one is added.
    EXPECT_EQ(pStaff->SyncTrackNameEvent(nullptr), events[0]);
    EXPECT_EQ(events[0]->GetText(), CString("Oboe"));
    EXPECT_EQ(trackNames(2).size(), 1u);

    // Places a track name event on an ossia staff by hand, outside its first measure. Syncing must
    // remove it and return null.
    ASSERT_NE(CMetaEvChunk::CreateText(nullptr, Staff(3)->GetMeasure(1), 900, CMetaEvChunk::TYPE_TRACK_NAME, 0,
                                       CString("x")),
              nullptr);
    EXPECT_EQ(Staff(3)->SyncTrackNameEvent(nullptr), nullptr);
    EXPECT_TRUE(trackNames(3).empty());
}

TEST_F(StaffGroupTest, PercussionAndTablatureFollowTheFirstMeasuresStartClef)
{
    CStaff* pStaff = Staff(4);
    EXPECT_FALSE(pStaff->IsPercussion());
    // Treble comes last to show that both answers return to false once the special clefs are gone.
    for (const int nKind : {CClefChunk::kindPercussion, CClefChunk::kindTablature, CClefChunk::kindTreble}) {
        SCOPED_TRACE(nKind);
        CClefChunk kind(1);
        kind.SetKind(nKind);
        pStaff->GetMeasure(0)->CreateStartClef(&kind, 900 + nKind);
        EXPECT_EQ(pStaff->IsPercussion(), nKind == CClefChunk::kindPercussion);
        EXPECT_EQ(pStaff->IsTablature(), nKind == CClefChunk::kindTablature);
        // Measure 1 is given no clef in this test, yet it answers as the staff does.
        EXPECT_EQ(pStaff->GetMeasure(1)->IsPercussion(), pStaff->IsPercussion());
    }
    EXPECT_FALSE(Staff(5)->IsTablature());
}

// Staff 4, measure 0: events 1 (two quarters), a text, grace event 2;
// measure 1: event 3 (a quarter in slot 1), event 4 (no voices), event 5.
class StaffWalkTest : public StaffGroupTest {
protected:
    // The base constructor has already built the staves and measures. Each list entry goes to the
    // voice slot of its position and 0 leaves that slot empty, so {0, QUARTER} fills slot 1 only.
    // An event without a list has no voice chunks.
    StaffWalkTest()
    {
        CMeasure* m0 = Staff(4)->GetMeasure(0);
        CMeasure* m1 = Staff(4)->GetMeasure(1);
        e1 = PlaceEvent(m0, 0x1000, 1, {QUARTER, QUARTER});
        text = scoretest::Place<TestChunk>(m0, 0x2000, 50);
        grace = PlaceEvent(m0, 0x3000, 2, {EIGHTH}, CVerticalEventChunk::graceAcciaccatura);
        e3 = PlaceEvent(m1, 0x1000, 3, {0, QUARTER});
        e4 = PlaceEvent(m1, 0x2000, 4);
        e5 = PlaceEvent(m1, 0x3000, 5, {HALF});
    }
    static CDurationChunk* Voice(const CVerticalEventChunk* pEvent, int nSlot) { return pEvent->GetVoiceChunk(nSlot); }

    CVerticalEventChunk* e1;
    TestChunk* text;
    CVerticalEventChunk* grace;
    CVerticalEventChunk* e3;
    CVerticalEventChunk* e4;
    CVerticalEventChunk* e5;
};

TEST_F(StaffWalkTest, ChunkWalksCrossMeasuresInBothDirections)
{
    const CStaff* pStaff = Staff(4);
    // Tag 0 matches chunks of every kind; another value limits the walk to chunks with that tag.
    const LONG any = 0;
    EXPECT_EQ(pStaff->FindNextChunk(nullptr, any), e1);
    EXPECT_EQ(pStaff->FindNextChunk(text, any), grace);
    EXPECT_EQ(pStaff->FindNextChunk(grace, any), e3);
    EXPECT_EQ(pStaff->FindNextChunk(e5, any), nullptr);
    EXPECT_EQ(pStaff->FindPreviousChunk(nullptr, any), e5);
    EXPECT_EQ(pStaff->FindPreviousChunk(e3, any), grace);
    EXPECT_EQ(pStaff->FindPreviousChunk(e1, any), nullptr);
    EXPECT_EQ(pStaff->FindNextChunk(nullptr, text->GetTag()), text);
    EXPECT_EQ(pStaff->FindNextChunk(text, text->GetTag()), nullptr);
    EXPECT_EQ(pStaff->FindPreviousChunk(e5, text->GetTag()), text);

    EXPECT_EQ(pStaff->FindNextVerticalEvent(text), grace);
    // The main event walks skip grace events, so from the text the search passes the one at 0x3000
    // and goes on into measure 1.
    EXPECT_EQ(pStaff->FindNextMainVerticalEvent(text), e3);
    EXPECT_EQ(pStaff->FindPreviousVerticalEvent(e3), grace);
    EXPECT_EQ(pStaff->FindPreviousMainVerticalEvent(e3), e1);
    EXPECT_EQ(pStaff->FindPreviousMainVerticalEvent(nullptr), e5);

    // A chunk of another staff, or of none, starts no walk.
    CVerticalEventChunk* pOther = PlaceEvent(Staff(2)->GetMeasure(0), 0x1000, 9, {QUARTER});
    EXPECT_EQ(pStaff->FindNextChunk(pOther, any), nullptr);
    TestChunk unplaced(51);
    EXPECT_EQ(pStaff->FindPreviousChunk(&unplaced, any), nullptr);
}

TEST_F(StaffWalkTest, VoiceWalksAndEveryDurationChunkInOrder)
{
    const CStaff* pStaff = Staff(4);
    // Voice walks do stop at grace events, and they pass over events whose slot is empty.
    EXPECT_EQ(pStaff->FindNextInVoice(Voice(e1, 0), 0), Voice(grace, 0));
    EXPECT_EQ(pStaff->FindNextInVoice(nullptr, 1), Voice(e1, 1));
    EXPECT_EQ(pStaff->FindNextInVoice(Voice(e1, 1), 1), Voice(e3, 1));
    EXPECT_EQ(pStaff->FindNextInVoice(Voice(e3, 1), 1), nullptr);
    // Going back from e5 in slot 0, e4 has no voices and e3 only slot 1, so the walk crosses the
    // barline to the grace event.
    EXPECT_EQ(pStaff->FindPreviousInVoice(Voice(e5, 0), 0), Voice(grace, 0));
    EXPECT_EQ(pStaff->FindPreviousInVoice(nullptr, 0), Voice(e5, 0));
    EXPECT_EQ(pStaff->FindNextInVoice(nullptr, 4), nullptr);

    std::vector<CDurationChunk*> walked;
    // Null both starts the walk and ends it. Within an event the chunks come in slot order, and e4
    // contributes none.
    for (CDurationChunk* p = pStaff->NextDurationChunk(nullptr); p != nullptr; p = pStaff->NextDurationChunk(p))
        walked.push_back(p);
    const std::vector<CDurationChunk*> expected{Voice(e1, 0), Voice(e1, 1), Voice(grace, 0), Voice(e3, 1),
                                                Voice(e5, 0)};
    EXPECT_EQ(walked, expected);

    EXPECT_TRUE(pStaff->UsesVoice(1));
    EXPECT_FALSE(pStaff->UsesVoice(2));
    EXPECT_FALSE(Staff(5)->UsesVoice(0));
}

TEST_F(StaffGroupTest, VisibleAndDisplayedMeasures)
{
    CStaff* pStaff = Staff(4);
    for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
        // Shown and displayed are separate flags, both cleared on each measure first. One measure
        // with a flag set is then enough for the staff, and being shown does not make it
        // displayed.
        pStaff->GetMeasure(k)->SetShown(nullptr, FALSE);
        pStaff->GetMeasure(k)->SetDisplayed(FALSE);
    }
    EXPECT_FALSE(pStaff->HasVisibleMeasure());
    EXPECT_FALSE(pStaff->HasDisplayedMeasure());
    pStaff->GetMeasure(1)->SetShown(nullptr, TRUE);
    EXPECT_TRUE(pStaff->HasVisibleMeasure());
    EXPECT_FALSE(pStaff->HasDisplayedMeasure());
}

} // namespace
} // namespace tv
