// Stems that two staves share, on drawn pages of level staves (spacing 20,
// height 80): the copies made for the neighbouring staff, the choice of
// the copy that goes, and the stem reconciliation's passes.

#include "BeamTestPage.h"
#include "RecognitionWorkerPage.h"
#include "ScriptedNetEngine.h"
#include "ScriptedTextOcr.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocStaveData.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// A filled head 22 x 18 left of the group's stem, centred on row y, its
// pitch rising a step every 10 rows up.
void AddCrossStaffHead(CLocStem& stem, int y)
{
    CLocNote& note = stem.notes[stem.noteCount++];
    note.Reset();
    note.used = note.valid = 1;
    note.pitch = 200 - y / 10;
    note.left = 1;
    note.filledHead = 1;
    note.headBox = CRect(stem.stemRect.left - 22, y - 9, stem.stemRect.left, y + 9);
    stem.SortNotes();
    stem.UpdateBox(true);
}

// A group on the staff with its stem at x from top to bottom and a head
// at each row given.
CLocStem& AddCrossStaffGroup(test::BeamTestPage& page, int nStaff, int x, int top, int bottom,
                             std::initializer_list<int> heads = {})
{
    CLocStem& stem = page.AddGroup(nStaff, CRect(x, top, x + 2, bottom));
    for (int y : heads)
        AddCrossStaffHead(stem, y);
    return stem;
}

int StemCount(test::BeamTestPage& page, int nStaff)
{
    return page.Set().GetStaveData(nStaff)->stemCount;
}

// Staff 0 from row 300 to 380, staff 1 from 500 to 580: the gap's middle
// is row 440, three tenths of it below the upper staff row 416.
TEST(CrossStaffStems, AStemReachingTowardsTheOtherStaffIsCopiedThere)
{
    struct Case {
        const char* name;
        int staff, top, bottom;
        bool bCopied;
    };
    const std::vector<Case> cases = {
        {"up: above the gap's middle, ending in the upper half", 1, 439, 539, true},
        {"up: at the gap's middle", 1, 440, 530, false},
        {"up: ending in the lower half, short of the staff above", 1, 430, 560, false},
        {"up: ending in the lower half, half a staff below the staff above", 1, 419, 560, true},
        {"down: ending at three tenths of the gap", 0, 350, 416, false},
        {"down: one row beyond", 0, 350, 417, true},
        {"down: from the upper half, short of the staff below", 0, 320, 460, false},
        {"down: from the upper half, half a staff above the staff below", 0, 320, 461, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BeamTestPage page({300, 500}, {});
        AddCrossStaffGroup(page, c.staff, 600, c.top, c.bottom);
        page.Set().CopyStemsToNeighbourStaves();
        const int other = 1 - c.staff;
        ASSERT_EQ(StemCount(page, other), c.bCopied ? 1 : 0);
        EXPECT_EQ(StemCount(page, c.staff), 1);
        EXPECT_EQ(page.Set().GetStem(c.staff, 0)->shared, c.bCopied ? 1 : 0);
        if (c.bCopied) {
            EXPECT_EQ(page.Set().GetStem(other, 0)->shared, 1);
            EXPECT_EQ(page.Set().GetStem(other, 0)->stemRect, CRect(600, c.top, 602, c.bottom));
        }
    }
}

TEST(CrossStaffStems, ACopyTakesItsPlaceAmongTheStemsAndIsNotCopiedBack)
{
    test::BeamTestPage page({300, 500}, {});
    AddCrossStaffGroup(page, 0, 800, 300, 380);
    AddCrossStaffGroup(page, 0, 400, 300, 380);
    AddCrossStaffGroup(page, 1, 600, 419, 560);
    page.Set().CopyStemsToNeighbourStaves();
    ASSERT_EQ(StemCount(page, 0), 3);
    EXPECT_EQ(page.Set().GetStem(0, 1)->stemRect.left, 600);
    EXPECT_EQ(StemCount(page, 1), 1);
    // Copied again, a shared stem stays as it is.
    page.Set().CopyStemsToNeighbourStaves();
    EXPECT_EQ(StemCount(page, 0), 3);
    EXPECT_EQ(StemCount(page, 1), 1);
}

// Three staves: 150 to 230, 400 to 480 and 650 to 730; a stem of the
// lowest from 260 to 690 reaches both staves above.
TEST(CrossStaffStems, OssiaStavesTakeCopiesOnlyOverTheirWholeWidth)
{
    struct Case {
        const char* name;
        bool bOssia;
        int x;
        int copiesInto0, copiesInto1;
    };
    const std::vector<Case> cases = {
        {"an ossia spanning the stem and the staff above it", true, 600, 1, 1},
        {"an ossia not spanning the stem is passed over", true, 300, 1, 0},
        {"a regular staff ends the walk", false, 600, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BeamTestPage page({150, 400, 650}, {});
        TStaffRecord& middle = (*page.run->table).records[1];
        if (c.bOssia) {
            middle.ossiaMark() = 1;
            middle.leftX() = 400;
            middle.rightX() = 800;
        }
        AddCrossStaffGroup(page, 2, c.x, 260, 690);
        page.Set().CopyStemsToNeighbourStaves();
        EXPECT_EQ(StemCount(page, 0), c.copiesInto0);
        EXPECT_EQ(StemCount(page, 1), c.copiesInto1);
    }
}

TEST(CrossStaffStems, StavesOfACutSystemTakeNoCopies)
{
    // The staff below is the top of the right part of a system cut at a
    // white gap.
    test::BeamTestPage right({300, 500}, {});
    (*right.run->table).records[1].splitFlags() = STAFF_SPLIT_RIGHT | STAFF_SPLIT_RIGHT_TOP;
    AddCrossStaffGroup(right, 0, 600, 350, 470);
    right.Set().CopyStemsToNeighbourStaves();
    EXPECT_EQ(StemCount(right, 1), 0);
    // The staves above belong to the left part of a system cut at a gap.
    test::BeamTestPage left({150, 400, 650}, {});
    (*left.run->table).records[0].splitFlags() = STAFF_SPLIT_LEFT | STAFF_SPLIT_LEFT_TOP;
    (*left.run->table).records[1].splitFlags() = STAFF_SPLIT_LEFT | STAFF_SPLIT_LEFT_BOTTOM;
    AddCrossStaffGroup(left, 2, 600, 500, 690);
    left.Set().CopyStemsToNeighbourStaves();
    EXPECT_EQ(StemCount(left, 0), 0);
    EXPECT_EQ(StemCount(left, 1), 0);
}

// Two copies of the stem from 340 to 540 at x 600, the upper staff's and
// the lower staff's, with heads at the rows given.
struct CopyPair {
    std::vector<int> upperHeads, lowerHeads;
    CRect upperPeaks, lowerPeaks;
};

TEST(CrossStaffStems, TheCopyToRemoveIsChosenByWhereItsHeadsLie)
{
    struct Case {
        const char* name;
        CopyPair pair;
        int expected;
    };
    const CRect none;
    const std::vector<Case> cases = {
        {"one head each, on the upper staff: the lower copy goes", {{370}, {370}, none, none}, 1},
        {"one head each, on the lower staff: the upper copy goes", {{510}, {510}, none, none}, 0},
        {"one head in the gap above its middle", {{430}, {430}, none, none}, 1},
        {"heads half above and half below the middle: the lower copy stays", {{420, 460}, {420, 460}, none, none}, 0},
        {"the upper copy's side peaks reach the lower staff",
         {{420, 460}, {420, 460}, CRect(578, 480, 600, 510), CRect(578, 480, 600, 510)}, 0},
        {"the lower copy's side peaks reach the upper staff",
         {{420, 460}, {420, 460}, CRect(578, 370, 600, 400), CRect(578, 370, 600, 400)}, 1},
        {"heads that disagree: the copy whose peaks lie farther from its staff goes",
         {{430}, {460}, CRect(578, 410, 600, 430), CRect(578, 460, 600, 480)}, 0},
        {"heads that disagree, the other way", {{430}, {460}, CRect(578, 400, 600, 420), CRect(578, 440, 600, 470)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BeamTestPage page({300, 500}, {});
        CLocStem& upper = AddCrossStaffGroup(page, 0, 600, 340, 540);
        CLocStem& lower = AddCrossStaffGroup(page, 1, 600, 340, 540);
        for (int y : c.pair.upperHeads)
            AddCrossStaffHead(upper, y);
        for (int y : c.pair.lowerHeads)
            AddCrossStaffHead(lower, y);
        upper.sidePeaksBox = c.pair.upperPeaks;
        lower.sidePeaksBox = c.pair.lowerPeaks;
        upper.shared = lower.shared = 1;
        EXPECT_EQ(page.Set().ChooseCopyToRemove(0, 0, 1, 0), c.expected);
    }
}

TEST(CrossStaffStems, GroupsThatAreNotCopiesOfOneStemAreLeftAlone)
{
    struct Case {
        const char* name;
        bool bUpperShared;
        int lowerX;
        int lowerHeads;
    };
    for (const Case& c : {Case{"the upper group is not shared", false, 600, 1},
                          Case{"the stems differ", true, 604, 1},
                          Case{"the head counts differ", true, 600, 2}}) {
        SCOPED_TRACE(c.name);
        test::BeamTestPage page({300, 500}, {});
        CLocStem& upper = AddCrossStaffGroup(page, 0, 600, 340, 540, {370});
        CLocStem& lower = AddCrossStaffGroup(page, 1, c.lowerX, 340, 540, {370});
        if (c.lowerHeads == 2)
            AddCrossStaffHead(lower, 420);
        upper.shared = c.bUpperShared ? 1 : 0;
        lower.shared = 1;
        EXPECT_EQ(page.Set().ChooseCopyToRemove(0, 0, 1, 0), -1);
    }
    test::BeamTestPage page({300, 500}, {});
    EXPECT_THROW(page.Set().ChooseCopyToRemove(0, 0, 2, 0), CLocExc_BadNumStave);
    EXPECT_THROW(page.Set().ChooseCopyToRemove(0, 256, 1, 0), CLocExc_BadNumStem);
}

// The copies both staves still hold after the heads were searched, the
// lower staff's copy O and the upper staff's P with the same stem and
// heads: which staff keeps the stem.
TEST(CrossStaffStems, OfTheCopiesLeftBetweenTheStavesOneStays)
{
    struct Case {
        const char* name;
        int top, bottom;
        std::vector<int> heads;
        int lowerPeaks, upperPeaks;   // side peaks of O and of P
        int keeper;
    };
    const std::vector<Case> cases = {
        {"the stem reaches further into the lower staff", 370, 560, {550}, 0, 0, 1},
        {"the stem reaches further into the upper staff", 330, 510, {340}, 0, 0, 0},
        {"between the staves, its heads by the upper staff", 390, 490, {404}, 0, 0, 0},
        {"between the staves, its heads by the lower staff", 390, 490, {480}, 0, 0, 1},
        {"no side peaks, its heads below the gap's middle", 390, 490, {450}, 0, 0, 1},
        {"no side peaks, its heads above the gap's middle", 390, 490, {430}, 0, 0, 0},
        {"side peaks on the upper copy only", 390, 490, {450}, 0, 1, 0},
        {"side peaks on the lower copy only", 390, 490, {430}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BeamTestPage page({300, 500}, {});
        CLocStem& P = AddCrossStaffGroup(page, 0, 600, c.top, c.bottom);
        CLocStem& O = AddCrossStaffGroup(page, 1, 600, c.top, c.bottom);
        for (CLocStem* pStem : {&P, &O}) {
            for (int y : c.heads)
                AddCrossStaffHead(*pStem, y);
            pStem->shared = 1;
        }
        O.sidePeaks = c.lowerPeaks;
        P.sidePeaks = c.upperPeaks;
        page.Set().ResolveStemsBetweenStaves();
        EXPECT_EQ(StemCount(page, c.keeper), 1);
        EXPECT_EQ(StemCount(page, 1 - c.keeper), 0);
        EXPECT_EQ(page.Set().GetStem(c.keeper, 0)->shared, 0);
    }
}

TEST(CrossStaffStems, TheCopyThatStaysMarksTheHeadsOnTheOtherStaff)
{
    // A stem from the upper staff's heads down into the lower staff's.
    test::BeamTestPage page({300, 500}, {});
    CLocStem& P = AddCrossStaffGroup(page, 0, 600, 330, 560, {350, 550});
    CLocStem& O = AddCrossStaffGroup(page, 1, 600, 330, 560, {350, 550});
    P.shared = O.shared = 1;
    page.Set().ResolveStemsBetweenStaves();
    ASSERT_EQ(StemCount(page, 0), 0);
    ASSERT_EQ(StemCount(page, 1), 1);
    const CLocStem& kept = *page.Set().GetStem(1, 0);
    ASSERT_EQ(kept.noteCount, 2);
    for (int k = 0; k < 2; ++k) {
        const CLocNote& note = kept.notes[k];
        EXPECT_EQ(note.staffOffset, note.headBox.top < 440 ? -1 : 0);
    }
}

TEST(CrossStaffStems, AGroupOfTheLowerStaffWithHeadsOnAStemAboveGoes)
{
    struct Case {
        const char* name;
        int upperStemBottom;
        int lowerCount;
    };
    for (const Case& c : {Case{"the upper stem runs through the head", 440, 0},
                          Case{"the upper stem ends above it", 400, 1}}) {
        SCOPED_TRACE(c.name);
        test::BeamTestPage page({300, 500}, {});
        AddCrossStaffGroup(page, 0, 590, 300, c.upperStemBottom, {320});
        AddCrossStaffGroup(page, 1, 600, 410, 560, {420});
        page.Set().ResolveStemsBetweenStaves();
        EXPECT_EQ(StemCount(page, 0), 1);
        EXPECT_EQ(StemCount(page, 1), c.lowerCount);
    }
}

// The passes the reconciliation runs, told to the pass observer.
std::vector<std::string> ReconcileStemsPasses(std::initializer_list<int> staffTops)
{
    std::vector<std::string> passes;
    test::BeamTestPage page(staffTops, {});
    page.Set().SetPassObserver([&](const char* pszPass) { passes.emplace_back(pszPass); });
    page.Set().ReconcileStems();
    return passes;
}

TEST(CrossStaffStems, TheReconciliationRunsItsPassesInOrder)
{
    const std::vector<std::string> twoStaves = {"ReconcileStems",          "RemoveStemsWithoutHeads",
                                                "SplitNoteGroups",         "ResolveOverlappingStems",
                                                "ResolveStemsBetweenStaves", "RemoveRejectedStems"};
    EXPECT_EQ(ReconcileStemsPasses({300, 500}), twoStaves);
    // One staff shares no stems with another.
    std::vector<std::string> oneStaff = twoStaves;
    oneStaff.erase(oneStaff.begin() + 4);
    EXPECT_EQ(ReconcileStemsPasses({300}), oneStaff);
}

TEST(CrossStaffStems, TheReconciliationKeepsOneCopyOfAStemBetweenTheStaves)
{
    // A quarter of the lower staff whose stem reaches far up, drawn, copied
    // and reconciled: the copy in the upper staff goes.
    test::BeamTestPage page({300, 500}, [](test::StaffPage& p) {
        p.Stem(600, 419, 561);
        p.Oval(589, 550, 11, 9, true);
    });
    CLocStem& stem = AddCrossStaffGroup(page, 1, 600, 419, 561, {550});
    stem.direction = 0;
    page.Set().CopyStemsToNeighbourStaves();
    ASSERT_EQ(StemCount(page, 0), 1);
    CLocStem& copy = *page.Set().GetStem(0, 0);
    AddCrossStaffHead(copy, 550);
    copy.direction = 0;
    page.Set().ReconcileStems();
    EXPECT_EQ(StemCount(page, 0), 0);
    ASSERT_EQ(StemCount(page, 1), 1);
    EXPECT_EQ(page.Set().GetStem(1, 0)->noteCount, 1);
}

// The set of a rendered page as recognised, looked at when the pass
// starts; with bNetsAnswerNothing every net of the page answers nothing.
void ObservePagePass(const QString& piece, bool bNetsAnswerNothing, const char* pszPass,
                     const std::function<void(CLocMgrSet&)>& observe)
{
    test::ScriptedTextOcrScope text;
    test::RecognitionWorkerPage worker;
    test::LoadedGeneratedPage page;
    page.facts = test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    CPageRecognizer recognizer(&worker.m_context);
    if (bNetsAnswerNothing)
        recognizer.SetNetEngineFactory([pLog = std::make_shared<test::NetEngineLog>()] {
            return std::make_unique<test::ScriptedNetEngine>(pLog);
        });
    recognizer.GetLocMgrs().SetPassObserver([&](const char* pszStarting) {
        if (std::string(pszStarting) == pszPass)
            observe(recognizer.GetLocMgrs());
    });
    EXPECT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
}

// The left edges of the stems that two neighbouring staves both hold.
std::vector<int> StemsInBothStaves(CLocMgrSet& set)
{
    std::vector<int> lefts;
    for (int s = 0; s + 1 < set.GetStaveCount(); ++s) {
        const CLocStaveData& upper = *set.GetStaveData(s);
        const CLocStaveData& lower = *set.GetStaveData(s + 1);
        for (int i = 0; i < upper.stemCount; ++i)
            for (int j = 0; j < lower.stemCount; ++j)
                if (upper.stems[i].stemRect == lower.stems[j].stemRect)
                    lefts.push_back(upper.stems[i].stemRect.left);
    }
    return lefts;
}

// The staves holding a stem whose left edge is x.
int StavesWithStemAt(CLocMgrSet& set, int x)
{
    int n = 0;
    for (int s = 0; s < set.GetStaveCount(); ++s) {
        const CLocStaveData& data = *set.GetStaveData(s);
        bool bHolds = false;
        for (int i = 0; i < data.stemCount; ++i)
            bHolds = bHolds || data.stems[i].stemRect.left == x;
        n += bHolds ? 1 : 0;
    }
    return n;
}

// No net decides which copy stays: on a rendered grand staff whose beams
// cross between the staves, every stem copied into the other staff is
// left in one of the two, whether the nets answer or not.
TEST(CrossStaffStems, OnARenderedGrandStaffEveryCopiedStemStaysInOneStaff)
{
    const QString piece = QStringLiteral("pages/snippets/snippet-grand-beams-300");
    for (bool bNothing : {false, true}) {
        SCOPED_TRACE(bNothing ? "nets answer nothing" : "trained nets");
        std::vector<int> copied;
        std::vector<int> staves;
        ObservePagePass(piece, bNothing, "RecognizeKeySignatures",
                        [&](CLocMgrSet& set) { copied = StemsInBothStaves(set); });
        ObservePagePass(piece, bNothing, "DropKeysOnStems", [&](CLocMgrSet& set) {
            EXPECT_EQ(StemsInBothStaves(set), std::vector<int>{});
            for (int x : copied)
                staves.push_back(StavesWithStemAt(set, x));
        });
        // The four chords whose stems reach across the gap.
        EXPECT_EQ(copied.size(), 4u);
        EXPECT_EQ(staves, std::vector<int>(copied.size(), 1));
    }
}

} // namespace
} // namespace tv
