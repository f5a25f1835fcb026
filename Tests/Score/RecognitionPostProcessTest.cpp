// The clean-up a recognised part goes through before it is shown: courtesy
// systems, staff kinds by line counts, the recognised line-up, and the
// unify command.

#include "../Undo/UndoTestModel.h"
#include "GridTestSupport.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "ScoreTestModel.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::GridHolds;
using scoretest::PlaceEvent;
using scoretest::Snapshot;
using scoretest::TestGrid;

// One staff; every system but the courtesy one holds a quarter note.
void FillSystemsExcept(CSystemManager& manager, int nCourtesy)
{
    // The system left out has no event, which makes it a candidate for merging. Event ids are 900
    // plus the system index, so they stay clear of the ids from 700 that the merge tests give to
    // their signatures.
    for (int k = 0; k < manager.GetSystemCount(); ++k) {
        if (k != nCourtesy)
            PlaceEvent(manager.GetSystem(k)->GetMeasure(0), 0x4000, 900 + k, {3});
    }
}

// System 1 holds a key signature and no event, so it is taken into system 0 and three systems
// become two.
TEST(MergeCourtesySystems, AKeySignatureAloneJoinsTheSystemBeforeKeepingItsBarlineAndUndoRestores)
{
    TestGrid grid(0, 0);
    BuildGrid(grid.manager, 1, 3);
    FillSystemsExcept(grid.manager, 1);
    CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(nullptr, 700, grid.Measure(0, 1));
    pKey->Change(nullptr, 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    // The kind is set on the left side of the system that goes away and must be found afterwards
    // on the right side of system 0. A merge that dropped this barline would lose the double bar.
    grid.System(1)->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindDouble);
    const std::string before = Snapshot(grid.manager);
    // Indices shift when system 1 goes, so the last system is remembered by its object id. Finding
    // that id at index 1 shows that the middle system was the one removed.
    const int nLastId = grid.System(2)->GetObjectId();

    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
    // The whole merge is recorded between one BeginOperation and its EndOperation, so the single
    // Undo below has to bring back the full snapshot: the third system, its key and the barline
    // kinds.
    recorder.BeginOperation(0);
    grid.manager.MergeCourtesySystems(&recorder);
    recorder.EndOperation();

    ASSERT_EQ(grid.manager.GetSystemCount(), 2);
    EXPECT_TRUE(GridHolds(grid.manager));
    EXPECT_EQ(grid.System(0)->GetRightBarline()->GetKind(), CBarlineChunk::kindDouble);
    EXPECT_EQ(grid.System(1)->GetObjectId(), nLastId);
    // The count stays at the one note placed by FillSystemsExcept, since the joined system brought
    // a key and no event.
    EXPECT_EQ(grid.Measure(0, 0)->CountVerticalEvents(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Snapshot(grid.manager), before);
}

// This merge goes forward: the clef of system 1 moves to the system after it, unlike a lone key,
// which joins the system before.
TEST(MergeCourtesySystems, AClefAloneBeforeAStartRepeatJoinsTheNextSystemWhichOpensTheRepeat)
{
    struct Case {
        int nLeftKind;
        int nMergedKind;
    };
    // When system 1 vanishes, its left barline and the start repeat on its right fall together,
    // and the merged kind must keep both meanings. A final barline followed by a start repeat
    // becomes the start repeat after a final one, and an end repeat becomes the combined end and
    // start repeat.
    for (const Case& c : {Case{CBarlineChunk::kindSingle, CBarlineChunk::kindStartRepeat},
                          Case{CBarlineChunk::kindDouble, CBarlineChunk::kindStartRepeatAfterDouble},
                          Case{CBarlineChunk::kindFinal, CBarlineChunk::kindStartRepeatAfterFinal},
                          Case{CBarlineChunk::kindEndRepeat, CBarlineChunk::kindEndAndStartRepeat}}) {
        TestGrid grid(0, 0);
        BuildGrid(grid.manager, 1, 3);
        FillSystemsExcept(grid.manager, 1);
        CClefChunk::Insert(nullptr, grid.Measure(0, 1), 0, 700)->ChangeType(nullptr, CClefChunk::kindBass);
        grid.System(1)->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramKind, c.nLeftKind);
        grid.System(1)->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindStartRepeat);
        grid.manager.MergeCourtesySystems(nullptr);
        ASSERT_EQ(grid.manager.GetSystemCount(), 2) << c.nLeftKind;
        EXPECT_TRUE(GridHolds(grid.manager));
        // Index 1 now names the former system 2, whose left barline carries the combined kind. Its
        // one event is the note it had before, as the removed system held none.
        EXPECT_EQ(grid.System(1)->GetLeftBarline()->GetKind(), c.nMergedKind) << c.nLeftKind;
        EXPECT_EQ(grid.Measure(0, 1)->CountVerticalEvents(), 1);
    }
}

// Each step below leaves one condition for merging unmet, so the count has to stay at four both
// times.
TEST(MergeCourtesySystems, SystemsWithEventsOrWithoutSignaturesOrBesideARepeatedBarStay)
{
    TestGrid grid(0, 0);
    BuildGrid(grid.manager, 1, 4);
    FillSystemsExcept(grid.manager, 1);
    // System 1 is empty and the next one has no key signature: it stays.
    grid.manager.MergeCourtesySystems(nullptr);
    // This call also shows that a system without events is not dropped merely for being empty when
    // neither it nor its neighbour gives a reason to join.
    EXPECT_EQ(grid.manager.GetSystemCount(), 4);

    CKeySignatureChunk::Insert(nullptr, 700, grid.Measure(0, 1))
        ->Change(nullptr, 1, CKeySignatureChunk::KIND_FLATS, FALSE);
    // The key just added would let system 1 join system 0, as in the first merge test. The repeat
    // mark on the measure of system 0 prevents that: the mark stands for a whole bar, so nothing
    // may be added to it.
    grid.Measure(0, 0)->SetRepeatLastRecorded(nullptr, TRUE);
    grid.manager.MergeCourtesySystems(nullptr);
    EXPECT_EQ(grid.manager.GetSystemCount(), 4);
}

// Recognised systems carry where they were found: a courtesy stretch shares
// its line with the system before it; a system that opens a line or a page
// is never joined, whatever it starts with. Systems 0 and 1 stand in the
// first line of page 0, system 2 on the given page and row, system 3 on
// page 1; system 2 holds no event.
TEST(MergeCourtesySystems, SystemsOpeningALineOrAPageStayWhateverTheyStartWith)
{
    // The value says what is placed in or around system 2. With signKeyAfter system 2 itself stays
    // empty and the key goes into system 3, so the empty stretch is judged by what follows it.
    enum Sign { signMeter, signKey, signClefBeforeRepeat, signKeyAfter };
    struct Case {
        Sign sign;
        int nPage;   // of system 2
        int nTop;    // of system 2's row
        int nSystems;
    };
    // System 1 lies on page 0 at row 100, so a backward join needs exactly that place for system
    // 2. A time signature at page 0, row 100 gives three systems; moving it to row 400 or to page
    // 1 leaves four. The clef case looks forward instead and so depends on where system 3 lies.
    const Case cases[] = {
        {signMeter, 1, 100, 4},    // the next page's opening time signature
        {signMeter, 0, 400, 4},    // the next line's
        {signMeter, 0, 100, 3},    // a courtesy at the line's end joins
        {signKey, 1, 100, 4},
        {signKey, 0, 100, 3},
        {signClefBeforeRepeat, 0, 100, 4},   // system 3 is on the next page
        {signKeyAfter, 0, 400, 4},           // system 3 holds the key
        {signKeyAfter, 0, 100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sign << " page " << c.nPage << " row " << c.nTop);
        TestGrid grid(0, 0);
        BuildGrid(grid.manager, 1, 4);
        FillSystemsExcept(grid.manager, 2);
        // Both arrays are indexed by system. System 3 has the same row number as the first line
        // but lies on page 1, so a comparison of rows without the page would wrongly take them for
        // one line.
        const int pages[] = {0, 0, c.nPage, 1};
        const int tops[] = {100, 100, c.nTop, 100};
        // Even systems span 100 to 400 across and odd ones 400 to 700, so systems 0 and 1 touch at
        // 400. Each region is 80 high: the row at 100 ends at 180, well above a row at 400, and
        // the two cannot be mistaken for one line.
        for (int k = 0; k < 4; ++k)
            grid.Measure(0, k)->SetImageRegionRecorded(
                nullptr, tagImageRegion(pages[k], RECT{100 + 300 * (k % 2), tops[k], 400 + 300 * (k % 2), tops[k] + 80}));
        switch (c.sign) {
        case signMeter:
            InsertTimeSignatureDirectly(grid.System(2), 700)->SetMeter(3, 4, TRUE);
            break;
        case signKey:
            CKeySignatureChunk::Insert(nullptr, 700, grid.Measure(0, 2))
                ->Change(nullptr, 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
            break;
        // A bass clef before a start repeat is the pattern that joins forward in the earlier test.
        // Here the regions put the next system on another page, and that alone must stop it.
        case signClefBeforeRepeat:
            CClefChunk::Insert(nullptr, grid.Measure(0, 2), 0, 700)->ChangeType(nullptr, CClefChunk::kindBass);
            grid.System(2)->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramKind,
                                                        CBarlineChunk::kindStartRepeat);
            break;
        case signKeyAfter:
            CKeySignatureChunk::Insert(nullptr, 700, grid.Measure(0, 3))
                ->Change(nullptr, 1, CKeySignatureChunk::KIND_FLATS, FALSE);
            break;
        }
        grid.manager.MergeCourtesySystems(nullptr);
        EXPECT_EQ(grid.manager.GetSystemCount(), c.nSystems);
        EXPECT_TRUE(GridHolds(grid.manager));
    }
}

// Recognised systems carry the page region they were read from. A system
// without events that opens another line of the page, or of another page,
// is no courtesy system: nothing joins across the line break, whatever
// signature it or the next system holds. One on the line it ends still joins.
TEST(MergeCourtesySystems, ASystemOpeningAnotherLineOfThePageIsNeverJoined)
{
    // This is what system 1 holds; a key for system 2 is chosen separately by bNextKey, so an
    // empty system 1 can be tried with a key behind it.
    enum Holds { holdsNothing, holdsKey, holdsMeter };
    struct Case {
        const char* name;
        int nRow[3];    // the image row of each system's measure
        int nPage[3];
        Holds middle;   // what system 1 holds beside no event
        bool bNextKey;  // system 2 opens with a key
        int nSystems;   // of four, after the merge
    };
    // In the first three cases system 1 differs from system 0 in row or page, so all four systems
    // stay. In the last three it shares both with system 0 and is joined, which leaves three.
    // Where system 2 lies does not change the result: the fourth and sixth cases differ in its row
    // and both give three.
    const Case cases[] = {
        {"line start with its key, clef missed", {0, 1, 1}, {0, 0, 0}, holdsKey, false, 4},
        {"line start without its key before a key", {0, 1, 1}, {0, 0, 0}, holdsNothing, true, 4},
        {"page start with its time signature", {0, 0, 0}, {0, 1, 1}, holdsMeter, false, 4},
        // The empty stretch ending its line is the courtesy stretch of the
        // next line's key: it joins the system before on its own line.
        {"line end before the next line's key", {0, 0, 1}, {0, 0, 0}, holdsNothing, true, 3},
        {"courtesy key at the line's end", {0, 0, 1}, {0, 0, 0}, holdsKey, false, 3},
        {"empty bit before a courtesy key", {0, 0, 0}, {0, 0, 0}, holdsNothing, true, 3},
    };
    for (const Case& c : cases) {
        TestGrid grid(0, 0);
        BuildGrid(grid.manager, 1, 4);
        for (int k = 0; k < 3; ++k) {
            // Row 0 covers 200 to 260 and row 1 covers 500 to 560, so the rows never overlap.
            // System 1 lies to the right of system 0, from 1000 to 1900.
            const RECT rect{100 + 900 * (k % 2), 200 + 300 * c.nRow[k], 1000 + 900 * (k % 2), 260 + 300 * c.nRow[k]};
            grid.Measure(0, k)->SetImageRegionRecorded(nullptr, tagImageRegion(c.nPage[k], rect));
        }
        // System 3 shares the region of system 2, so it adds no line break of its own and the
        // table needs just three entries for each case.
        grid.Measure(0, 3)->SetImageRegionRecorded(nullptr, grid.Measure(0, 2)->GetImageRegion());
        FillSystemsExcept(grid.manager, 1);
        if (c.middle == holdsKey)
            CKeySignatureChunk::Insert(nullptr, 700, grid.Measure(0, 1))
                ->Change(nullptr, 2, CKeySignatureChunk::KIND_FLATS, FALSE);
        else if (c.middle == holdsMeter)
            InsertTimeSignatureDirectly(grid.System(1), 701)->SetMeter(3, 4, TRUE);
        // System 2 also holds a note, so with its key it is a normal bar and not itself a courtesy
        // system.
        if (c.bNextKey)
            CKeySignatureChunk::Insert(nullptr, 702, grid.Measure(0, 2))
                ->Change(nullptr, 3, CKeySignatureChunk::KIND_SHARPS, FALSE);
        grid.manager.MergeCourtesySystems(nullptr);
        EXPECT_EQ(grid.manager.GetSystemCount(), c.nSystems) << c.name;
        EXPECT_TRUE(GridHolds(grid.manager)) << c.name;
    }
}

// A line's opening clef before a start repeat joins the system after it
// only on its own line.
TEST(MergeCourtesySystems, AClefBeforeAStartRepeatKeepsTheNextLineApart)
{
    // The clef and start repeat are set up as in the forward merge above, but regions are now
    // given to systems 1 and 2, with tops at 200 and 500. The different rows are what keeps the
    // two apart.
    TestGrid grid(0, 0);
    BuildGrid(grid.manager, 1, 3);
    FillSystemsExcept(grid.manager, 1);
    grid.Measure(0, 1)->SetImageRegionRecorded(nullptr, tagImageRegion(0, RECT{100, 200, 1000, 260}));
    grid.Measure(0, 2)->SetImageRegionRecorded(nullptr, tagImageRegion(0, RECT{100, 500, 1000, 560}));
    CClefChunk::Insert(nullptr, grid.Measure(0, 1), 0, 700)->ChangeType(nullptr, CClefChunk::kindBass);
    grid.System(1)->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindStartRepeat);
    grid.manager.MergeCourtesySystems(nullptr);
    ASSERT_EQ(grid.manager.GetSystemCount(), 3);
    // The start repeat has to stay on the right of system 1 and must not be folded into the line
    // that follows.
    EXPECT_EQ(grid.System(1)->GetRightBarline()->GetKind(), CBarlineChunk::kindStartRepeat);
}

// A recognised-like part of four staves and four bars in a score: staff 0
// of five lines, staff 1 of six (a guitar tablature), staff 2 of one line
// (drums), staff 3 of four lines; automatic endings on bars 1 and 2.
class RecognisedPartTest : public testing::Test {
protected:
    // Builds the part on its own first and hands it to the score at the end, so the tests begin
    // with a complete part. The loops start at 1 because the default part already has one system
    // and one staff.
    void SetUp() override
    {
        auto pPart = std::make_unique<CPart>(7);
        pPart->InitDefault(&score, &score.GetObjectIdCounter());
        CSystemManager& manager = *pPart->GetSystemManager();
        for (int k = 1; k < 4; ++k)
            manager.InsertSystem(nullptr, k, FALSE);
        for (int s = 1; s < 4; ++s)
            manager.InsertStaff(nullptr, CStaff::kindNormal, s);
        // The line count is set on the measures and each staff is still created as a normal one.
        // The tests can thus tell whether the post-processing derived the staff kind from the
        // measures.
        const int lines[] = {5, 6, 1, 4};
        for (int s = 0; s < 4; ++s) {
            for (int k = 0; k < 4; ++k) {
                CMeasure* pMeasure = manager.GetSystem(k)->GetMeasure(s);
                pMeasure->SetStaffLines(lines[s]);
                pMeasure->SetShown(nullptr, TRUE);
                // The ids are 5000 plus ten for each staff plus the bar, so staff 2 in bar 3 gets
                // 5023 and no two notes share one.
                PlaceEvent(pMeasure, 0x4000, 5000 + 10 * s + k, {3});
            }
        }
        // The first two bars get the automatic value in place of a real number, and the
        // post-processing has to replace it with 1 and 2.
        for (int k = 0; k < 2; ++k) {
            CBarlineChunk* pBarline = manager.GetSystem(k)->GetRightBarline();
            pBarline->SetEndingNumbersDirect(CBarlineChunk::AUTOMATIC_ENDING);
            pBarline->SetEndingStopDirect(TRUE);
        }
        score.AddPart(std::move(pPart));
        // The local pPart is empty after the move, so the manager is fetched again from the part
        // that the score now owns.
        pManager = score.GetPart(0)->GetSystemManager();
    }

    CScore score;
    // Not owned: it points into the part held by score and is valid for as long as that part stays
    // there.
    CSystemManager* pManager = nullptr;
};

// The line counts 5, 6, 1 and 4 lead to normal, tablature, percussion and tablature. The counts of
// the tablature staves are checked as well, since a new kind must not force another number of
// lines on them.
TEST_F(RecognisedPartTest, StavesTakeTheirKindFromTheirLineCountsAndEndingsAreNumbered)
{
    pManager->PostProcessRecognizedPart(nullptr, nullptr, nullptr);
    ASSERT_EQ(pManager->GetStaffCount(), 4);
    const CStaff& normal = *pManager->GetStaff(0);
    EXPECT_FALSE(normal.IsTablature() || normal.IsPercussion());
    EXPECT_TRUE(pManager->GetStaff(1)->IsTablature());
    EXPECT_EQ(pManager->GetStaff(1)->GetMeasure(0)->GetStaffLineCount(), 6);
    EXPECT_TRUE(pManager->GetStaff(2)->IsPercussion());
    // Four lines look like a bass tablature while setting 547 is off.
    EXPECT_TRUE(pManager->GetStaff(3)->IsTablature());
    EXPECT_EQ(pManager->GetStaff(3)->GetMeasure(0)->GetStaffLineCount(), 4);
    EXPECT_EQ(pManager->GetSystem(0)->GetRightBarline()->GetEndingNumbers(), 1u);
    EXPECT_EQ(pManager->GetSystem(1)->GetRightBarline()->GetEndingNumbers(), 2u);
    // Each bar holds notes, so none may be lost as a courtesy system.
    EXPECT_EQ(pManager->GetSystemCount(), 4);
}

TEST_F(RecognisedPartTest, WithSetting547FourLinesMakeAPercussionStaff)
{
    // The settings are reached through a global pointer, so the test swaps in an owner of its own
    // with this one property and keeps the previous pointer to put back.
    IPropertiesOwner* pPrevious = GetSettings();
    IPropertiesOwner owner;
    // The set has to exist before GetVisibleSet can be used to add the item.
    owner.CreateVisibleSet(false);
    auto pItem = std::make_unique<CPropertyItem_bool>(PROPERTY_FEW_LINES_AS_PERCUSSION);
    pItem->Init(true, false);
    owner.GetVisibleSet()->AddItem(std::move(pItem));
    SetSettings(&owner);
    pManager->PostProcessRecognizedPart(nullptr, nullptr, nullptr);
    // This comes before the checks and before owner leaves its scope; otherwise the global pointer
    // would go on pointing at a destroyed local object in the tests that follow.
    SetSettings(pPrevious);
    EXPECT_TRUE(pManager->GetStaff(3)->IsPercussion());
    EXPECT_FALSE(pManager->GetStaff(3)->IsTablature());
    // The six-line staff stays tablature, so the setting changes the reading of the four lines and
    // not of tablature as such.
    EXPECT_TRUE(pManager->GetStaff(1)->IsTablature());
}

TEST_F(RecognisedPartTest, AStaffWithoutAShownMeasureIsLeftAsItIs)
{
    // This is the one-line staff that turns into percussion in the first test. With its four
    // measures hidden there is no shown measure to judge it by, so both its kind and its line
    // count stay.
    CStaff* pHidden = pManager->GetStaff(2);
    for (int k = 0; k < 4; ++k)
        pHidden->GetMeasure(k)->SetShown(nullptr, FALSE);
    pManager->PostProcessRecognizedPart(nullptr, nullptr, nullptr);
    EXPECT_FALSE(pHidden->IsPercussion());
    EXPECT_EQ(pHidden->GetMeasure(0)->GetStaffLineCount(), 1);
    EXPECT_TRUE(pManager->GetStaff(1)->IsTablature());
}

TEST_F(RecognisedPartTest, SetupGivesTablatureItsInstrumentAndTheScoreGetsTheCutTimeTempo)
{
    // The time signature must be in place before the processing, because the default tempo checked
    // at the end is derived from it.
    pManager->GetFirstSystem()->SetTimeSignature(nullptr, 2, 0);
    score.PostProcessRecognition(nullptr, nullptr);
    // Four regular staves: the quartet defaults, then tablature templates.
    EXPECT_EQ(pManager->GetStaff(0)->GetTemplateIndex(), 66);
    // The tablature staves do not share a template: staff 1 with six lines gets 9 and staff 3 with
    // four lines gets 13.
    EXPECT_EQ(pManager->GetStaff(1)->GetTemplateIndex(), 9);
    EXPECT_EQ(pManager->GetStaff(2)->GetTemplateIndex(), 0);
    EXPECT_EQ(pManager->GetStaff(3)->GetTemplateIndex(), 13);
    EXPECT_TRUE(pManager->GetStaff(1)->GetOwnName().IsEmpty());
    // The values are filled in through references. They start at zero so that a call that left
    // them alone would fail the checks on beat and tempo.
    int nBeat = 0;
    int nDots = 0;
    int nPerMinute = 0;
    score.GetDefaultTempo(nBeat, nDots, nPerMinute);
    EXPECT_EQ(nBeat, 3);
    EXPECT_EQ(nPerMinute, 60);
}

// Six bars of two staves, each measure with a note, three lines of two
// bars. Bar k gives its layout parameters and its measures' layout
// lengths values of its own; the third bar opens its line with a repeat
// of the bar before on the upper staff, and the fourth holds a dynamic
// mark below the upper staff's middle line.
TEST(PostProcessRecognition, BracedStavesShareTheirDynamicsAndALinesLaterColumnsTakeTheNextLineStart)
{
    // The layout lines have to be known before parameters can be passed between them, so this test
    // goes through the whole score processing and then reads the resulting pages.
    CScore score;
    auto pPart = std::make_unique<CPart>(7);
    pPart->InitDefault(&score, &score.GetObjectIdCounter());
    CSystemManager& manager = *pPart->GetSystemManager();
    for (int k = 1; k < 6; ++k)
        manager.InsertSystem(nullptr, k, FALSE);
    manager.InsertStaff(nullptr, CStaff::kindNormal, 1);
    for (int k = 0; k < 6; ++k) {
        CSystem* pSystem = manager.GetSystem(k);
        // The width is what makes the layout break after two bars; with another width the table of
        // expected sources further down would no longer fit.
        pSystem->SetWidthRecorded(nullptr, 30000);
        // The bases differ for each parameter and the bar index is added, so a value shows where
        // it came from: bar 3 has 103, 303 and 403. The lengths below also add the staff, which
        // gives 1031, 2031 and 631 for the lower staff in bar 3.
        pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramVerticalGap, 100 + k);
        pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramNamePosition, 300 + k);
        pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramSpaceAbove, 400 + k);
        for (int s = 0; s < 2; ++s) {
            CMeasure* pMeasure = pSystem->GetMeasure(s);
            pMeasure->SetShown(nullptr, TRUE);
            pMeasure->SetLayoutLengths(nullptr, 1000 + 10 * k + s, 2000 + 10 * k + s, 600 + 10 * k + s);
            PlaceEvent(pMeasure, 0x4000, 5000 + 10 * s + k, {3});
        }
    }
    manager.GetSystem(2)->GetMeasure(0)->SetRepeatLastRecorded(nullptr, TRUE);
    auto* pMark =
        scoretest::Place<CDynaSymbolChunk>(manager.GetSystem(3)->GetMeasure(0), 0x3000, 9000, CDynaSymbolChunk::codeMF);
    pMark->SetPlacement(nullptr, MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 2, 0));
    score.AddPart(std::move(pPart));
    // Collects nine numbers for a bar: three of the system and three for each of its two staves.
    // The order is fixed, so two bars can be compared as whole vectors. The manager is captured by
    // reference; moving pPart into the score moves the pointer and not the part it points to.
    const auto values = [&manager](int k) {
        const CSystem& system = *manager.GetSystem(k);
        std::vector<int> found;
        for (int nKind : {CSystem::paramVerticalGap, CSystem::paramNamePosition, CSystem::paramSpaceAbove})
            found.push_back(system.GetLayoutParam(nKind));
        for (int s = 0; s < 2; ++s)
            for (int nKind = CMeasure::paramLayoutLength0; nKind <= CMeasure::paramLayoutLength2; ++nKind)
                found.push_back(system.GetMeasure(s)->GetParam(nKind));
        return found;
    };
    // The values are copied before the processing because it overwrites some of them, and the
    // checks need the originals of other bars.
    std::vector<std::vector<int>> before;
    for (int k = 0; k < 6; ++k)
        before.push_back(values(k));

    score.PostProcessRecognition(nullptr, nullptr);
    const std::vector<std::unique_ptr<CLayoutPage>>& pages = score.GetPart(0)->GetLayoutPages();
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::vector<int>> lines;
    for (const auto& pLine : pages[0]->GetLines()) {
        lines.emplace_back();
        for (const tagLayoutColumn& column : pLine->GetColumns())
            lines.back().push_back(column.pSystem->GetIndex());
    }
    // An ASSERT, since the sources listed below hold for exactly this division into lines.
    ASSERT_EQ(lines, (std::vector<std::vector<int>>{{0, 1}, {2, 3}, {4, 5}}));
    // The last line's later column takes its own line's start.
    const int expected[] = {0, 2, 2, 4, 4, 4};
    // Bars 0, 2 and 4 open their lines and keep their values. Bar 1 takes those of bar 2 and bar 3
    // those of bar 4, so the vertical gap of bar 1 goes from 101 to 102. Bar 5 has no line after
    // it and takes bar 4, the start of its own line.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(values(k), before[static_cast<size_t>(expected[k])]) << "bar " << k;
    // A repeat sign is the bar's content, not a parameter of the line.
    EXPECT_TRUE(manager.GetSystem(2)->GetMeasure(0)->IsRepeatLast());
    // Bar 1 received the layout values of bar 2, so a copy that went too far would show up here as
    // a second repeat sign.
    EXPECT_FALSE(manager.GetSystem(1)->GetMeasure(0)->IsRepeatLast());

    // The two staves became a braced pair: the lower one holds a hidden copy.
    std::vector<const CDynaSymbolChunk*> copies;
    // The search covers the lower staff in the bar that has the mark above. TagCast yields null
    // for chunks of other types, so just the dynamic marks are gathered, and exactly one must be
    // there.
    for (const auto& pChunk : manager.GetSystem(3)->GetMeasure(1)->GetChunks())
        if (const auto* pCopy = TagCast<CDynaSymbolChunk>(pChunk.get()))
            copies.push_back(pCopy);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0]->IsHidden());
    EXPECT_EQ(copies[0]->GetKind(), CDynaSymbolChunk::codeMF);
}

// A part of nStaves five-line staves and two bars, each measure with a note.
std::unique_ptr<CScore> ScoreOfStaves(int nStaves)
{
    // With nStaves at 1 the insertion loop does nothing and the default staff remains alone. The
    // note ids follow the pattern 5000 plus ten for each staff plus the bar, by which the ossia
    // test below recognises where a note came from.
    auto pScore = std::make_unique<CScore>();
    auto pPart = std::make_unique<CPart>(7);
    pPart->InitDefault(pScore.get(), &pScore->GetObjectIdCounter());
    CSystemManager& manager = *pPart->GetSystemManager();
    manager.InsertSystem(nullptr, 1, FALSE);
    for (int s = 1; s < nStaves; ++s)
        manager.InsertStaff(nullptr, CStaff::kindNormal, s);
    for (int s = 0; s < nStaves; ++s) {
        for (int k = 0; k < 2; ++k)
            PlaceEvent(manager.GetSystem(k)->GetMeasure(s), 0x4000, 5000 + 10 * s + k, {3});
    }
    pScore->AddPart(std::move(pPart));
    return pScore;
}

TEST(SetupAfterRecognition, TwoStavesBecomeABracedPianoAndManyStavesAreNamedInTurn)
{
    auto pPiano = ScoreOfStaves(2);
    CSystemManager& piano = *pPiano->GetPart(0)->GetSystemManager();
    pPiano->GetPart(0)->SetupAfterRecognition(nullptr, nullptr);
    EXPECT_EQ(piano.GetStaff(0)->GetTemplateIndex(), 0);
    EXPECT_EQ(piano.GetStaff(1)->GetTemplateIndex(), 1);
    // The mask 0x770 cuts out the bracket bits and leaves other flags out of the comparison. The
    // upper staff gets 0x300 and the lower 0x500: 0x100 is common to both, 0x200 marks the first
    // of the pair and 0x400 the last.
    EXPECT_EQ(piano.GetStaff(0)->GetFlags() & 0x770, 0x300);
    EXPECT_EQ(piano.GetStaff(1)->GetFlags() & 0x770, 0x500);

    auto pLarge = ScoreOfStaves(5);
    CSystemManager& large = *pLarge->GetPart(0)->GetSystemManager();
    pLarge->GetPart(0)->SetupAfterRecognition(nullptr, nullptr);
    // Numbering starts at 1 while staves count from 0, so staff 4 is named "Part 5" and
    // abbreviated "Prt5", the latter without a space.
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(std::string(large.GetStaff(s)->GetOwnName().GetString()), "Part " + std::to_string(s + 1));
        EXPECT_EQ(std::string(large.GetStaff(s)->GetOwnAbbreviation().GetString()), "Prt" + std::to_string(s + 1));
    }
}

// Looks in the measure's own chunk list by object id, so it also tells a moved chunk from a new
// one that merely looks the same.
bool MeasureHoldsChunk(const CMeasure* pMeasure, int nId)
{
    for (const auto& pChunk : pMeasure->GetChunks()) {
        if (pChunk->GetObjectId() == nId)
            return true;
    }
    return false;
}

TEST(SetupAfterRecognition, TwoOssiaStavesInARowBecomeOne)
{
    auto pScore = ScoreOfStaves(3);
    CSystemManager& manager = *pScore->GetPart(0)->GetSystemManager();
    // Staves 1 and 2 now both hang below staff 0 as ossias, next to each other, which is the
    // condition for joining them.
    manager.GetStaff(1)->SetKind(CStaff::kindOssiaBelow);
    manager.GetStaff(2)->SetKind(CStaff::kindOssiaBelow);
    pScore->GetPart(0)->SetupAfterRecognition(nullptr, nullptr);
    for (int k = 0; k < 2; ++k) {
        // The notes of staff 1, ids 5010 and 5011, must have moved to staff 2 beside its own 5020
        // and 5021. The staves are still addressed by their old indices, and the notes of staff 0
        // must not have been touched.
        EXPECT_FALSE(MeasureHoldsChunk(manager.GetSystem(k)->GetMeasure(1), 5010 + k));
        EXPECT_TRUE(MeasureHoldsChunk(manager.GetSystem(k)->GetMeasure(2), 5010 + k));
        EXPECT_TRUE(MeasureHoldsChunk(manager.GetSystem(k)->GetMeasure(2), 5020 + k));
        EXPECT_TRUE(MeasureHoldsChunk(manager.GetSystem(k)->GetMeasure(0), 5000 + k));
    }
}

TEST(SetTwoStaffBraceFlags, AnOssiaBetweenThePairJoinsTheBraceAndOtherStavesAreLeftOut)
{
    TestGrid grid(0, 0);
    // The grid starts with one system and no staff, so that each staff can be created with the
    // kind the test needs.
    BuildGrid(grid.manager, 0, 1);
    grid.manager.CreateStaff(0, CStaff::kindNormal, 0);
    grid.manager.CreateStaff(0, CStaff::kindOssiaBelow, 1);
    grid.manager.CreateStaff(0, CStaff::kindNormal, 2);
    grid.manager.CreateStaff(0, CStaff::kindOssiaBelow, 3);
    // All bracket bits are switched on beforehand, along with the unrelated bit 0x1. The call must
    // therefore clear bits as well as set them, and leave 0x1 alone.
    for (int s = 0; s < 4; ++s)
        grid.Staff(s)->SetBracketing(nullptr, 0x770 | 0x1);
    grid.manager.SetTwoStaffBraceFlags(nullptr);
    // Staff 0 opens the brace and staff 2 closes it. The ossia between them gets just the 0x100 of
    // a member, and the ossia below the pair loses its bracket bits and keeps 0x1.
    const int expected[] = {0x301, 0x101, 0x501, 0x001};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(grid.Staff(s)->GetFlags(), expected[s]) << s;

    // With a third normal staff there is no longer a pair to brace. The call must then do nothing,
    // which the untouched 0x770 on staff 0 shows.
    grid.manager.CreateStaff(0, CStaff::kindNormal, 4);
    grid.Staff(0)->SetBracketing(nullptr, 0x770);
    grid.manager.SetTwoStaffBraceFlags(nullptr);
    EXPECT_EQ(grid.Staff(0)->GetFlags(), 0x770);
}

TEST(CopyParamsToHiddenStart, HiddenOpeningMeasuresTakeTheFirstShownLayoutUnlessItIsUnset)
{
    // Both staves have a hidden first measure and a shown second one. Staff 0 offers the lengths
    // 100, 200 and 300, while staff 1 has -1 as its third length and so counts as unset, although
    // its first two are given.
    TestGrid grid(2, 3);
    for (int s = 0; s < 2; ++s) {
        grid.Measure(s, 0)->SetShown(nullptr, FALSE);
        grid.Measure(s, 1)->SetShown(nullptr, TRUE);
        grid.Measure(s, 1)->SetLayoutLengths(nullptr, 100 + s, 200, s == 0 ? 300 : -1);
        // These values belong to a later measure: they must not be taken as the source and must
        // not be overwritten.
        grid.Measure(s, 2)->SetLayoutLengths(nullptr, 7, 8, 9);
    }
    // The hidden measure's own value is read before the call, so the last check does not depend on
    // what the default happens to be.
    const int nUnsetBefore = grid.Measure(1, 0)->GetParam(CMeasure::paramLayoutLength0);
    grid.manager.CopyParamsToHiddenStart(nullptr);
    const CMeasure& copied = *grid.Measure(0, 0);
    EXPECT_EQ(copied.GetParam(CMeasure::paramLayoutLength0), 100);
    EXPECT_EQ(copied.GetParam(CMeasure::paramLayoutLength1), 200);
    EXPECT_EQ(copied.GetParam(CMeasure::paramLayoutLength2), 300);
    EXPECT_EQ(grid.Measure(0, 2)->GetParam(CMeasure::paramLayoutLength0), 7);
    EXPECT_EQ(grid.Measure(1, 0)->GetParam(CMeasure::paramLayoutLength0), nUnsetBefore);
}

TEST(FinishSystems, InEveryPartAStaffWhoseFirstMeasureIsHiddenTakesTheClefAndKeyItStartsWith)
{
    // Two parts with the same content are built, so a clean-up that stopped after the first part
    // would fail in the second pass of the checks.
    CScore score;
    for (int p = 0; p < 2; ++p) {
        auto pPart = std::make_unique<CPart>(7 + p);
        pPart->InitDefault(&score, &score.GetObjectIdCounter());
        CSystemManager& manager = *pPart->GetSystemManager();
        manager.InsertSystem(nullptr, 1, FALSE);
        manager.InsertStaff(nullptr, CStaff::kindNormal, 1);
        for (int s = 0; s < 2; ++s) {
            manager.GetSystem(0)->GetMeasure(s)->SetShown(nullptr, s == 0);
            manager.GetSystem(1)->GetMeasure(s)->SetShown(nullptr, TRUE);
        }
        // The lower staff starts on the page in its second measure.
        CMeasure* pFirstShown = manager.GetSystem(1)->GetMeasure(1);
        CClefChunk::Insert(nullptr, pFirstShown, 0, 800 + p)->ChangeType(nullptr, CClefChunk::kindBass);
        CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(nullptr, 810 + p, pFirstShown);
        pKey->Change(nullptr, 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
        // The upper staff starts on the page; its clef in the second
        // measure stays there.
        CMeasure* pUpperSecond = manager.GetSystem(1)->GetMeasure(0);
        CClefChunk::Insert(nullptr, pUpperSecond, 0, 820 + p)->ChangeType(nullptr, CClefChunk::kindAlto);
        // Chaining comes after all clefs and keys are inserted, so that the links between them
        // cover the finished content before the part goes to the score.
        manager.ChainClefsAndKeys();
        score.AddPart(std::move(pPart));
    }
    // The recorder gets the score's id counter but neither a document nor a history, so this test
    // checks the result and not the undoing.
    COperationManager recorder(nullptr, nullptr, &score.GetObjectIdCounter());
    score.FinishSystems(&recorder);

    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const CSystemManager& manager = *score.GetPart(p)->GetSystemManager();
        const CMeasure* pHidden = manager.GetSystem(0)->GetMeasure(1);
        ASSERT_NE(pHidden->GetStartClef(), nullptr);
        EXPECT_EQ(pHidden->GetStartClef()->GetKind(), CClefChunk::kindBass);
        // The clef has to belong to the hidden measure itself and not be one found further along
        // the staff.
        EXPECT_EQ(pHidden->GetStartClef()->GetMeasure(), pHidden);
        ASSERT_TRUE(pHidden->StartsKeySignature());
        EXPECT_EQ(pHidden->GetKeySignature()->GetCount(), 2);
        // The key was moved to the front and not doubled: its former measure no longer starts one.
        EXPECT_FALSE(manager.GetSystem(1)->GetMeasure(1)->StartsKeySignature());
        // The upper staff is shown from its first measure, so nothing is brought forward: that
        // measure still has no clef of its own, and the alto clef remains in the second.
        EXPECT_EQ(manager.GetSystem(0)->GetMeasure(0)->GetStartClef(), nullptr);
        EXPECT_NE(manager.GetSystem(1)->GetMeasure(0)->FindClefAtStart(), nullptr);
    }
}

TEST(AlignChunksToMinimum, EveryChunkOfTheTagTakesTheSmallestPlacementOverAllStaves)
{
    TestGrid grid(2, 2);
    const LONG tag = CGuitarChordChunk::TAG;
    const int placements[] = {0x08800C00, 0x08800400, 0x08800200};
    // The third chord lies in the first staff too, but is selected only.
    CGuitarChordChunk* chords[3] = {
        scoretest::Place<CGuitarChordChunk>(grid.Measure(0, 0), 0x1000, 801),
        scoretest::Place<CGuitarChordChunk>(grid.Measure(1, 1), 0x2000, 802),
        scoretest::Place<CGuitarChordChunk>(grid.Measure(0, 1), 0x3000, 803),
    };
    for (int i = 0; i < 3; ++i)
        chords[i]->SetPlacement(nullptr, placements[i]);
    // Restricts the first call to the third chord. The minimum over a single chord is its own
    // placement, so nothing moves, and yet the call reports TRUE because it found a chord to work
    // on.
    chords[2]->Select();
    EXPECT_TRUE(grid.manager.AlignChunksToMinimum(nullptr, tag, TRUE));
    EXPECT_EQ(chords[0]->GetPlacement(), placements[0]);
    EXPECT_EQ(chords[2]->GetPlacement(), placements[2]);
    // The third chord held the smallest value, 0x08800200. Raising it to 0x08800800 makes
    // 0x08800400 the smallest, which belongs to the chord in the other staff, so the next call
    // shows that the minimum is taken across staves.
    chords[2]->SetPlacement(nullptr, 0x08800800);
    chords[2]->Deselect();
    EXPECT_TRUE(grid.manager.AlignChunksToMinimum(nullptr, tag, FALSE));
    for (const CGuitarChordChunk* pChord : chords)
        EXPECT_EQ(pChord->GetPlacement(), placements[1]);
    // Nothing is selected any more, so a call limited to the selection finds no chord and returns
    // FALSE.
    EXPECT_FALSE(grid.manager.AlignChunksToMinimum(nullptr, tag, TRUE));
    EXPECT_FALSE(grid.manager.AlignChunksToMinimum(nullptr, tag, TRUE));
}

TEST(UnifyScore, RepeatedKeysAndClefsGoAsOneStepThatUndoRestores)
{
    // Measure 1 repeats the two sharps of measure 0, and measure 2 repeats its bass clef. Both
    // repeats change nothing for the reader and are what the unify step has to remove.
    TestGrid grid(1, 3);
    CKeySignatureChunk::Insert(nullptr, 700, grid.Measure(0, 0))
        ->Change(nullptr, 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    CKeySignatureChunk::Insert(nullptr, 701, grid.Measure(0, 1))
        ->Change(nullptr, 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    CClefChunk::Insert(nullptr, grid.Measure(0, 0), 0, 710)->ChangeType(nullptr, CClefChunk::kindBass);
    CClefChunk::Insert(nullptr, grid.Measure(0, 2), 0, 711)->ChangeType(nullptr, CClefChunk::kindBass);
    grid.manager.ChainClefsAndKeys();
    // Writes one entry for each measure. GetKeySignature can return a key that stands in an
    // earlier measure, so K is written just when the key belongs to this one; the number of chunks
    // follows. The text "K1 -0 -0 " therefore says that measures 1 and 2 have nothing of their own
    // left.
    const auto ownSymbols = [&grid]() {
        std::string s;
        for (int k = 0; k < 3; ++k) {
            const CMeasure& measure = *grid.Measure(0, k);
            const CKeySignatureChunk* pKey = measure.GetKeySignature();
            s += pKey != nullptr && pKey->GetMeasure() == &measure ? "K" : "-";
            s += std::to_string(scoretest::ChunksOf(measure).size()) + " ";
        }
        return s;
    };
    const std::string before = ownSymbols();

    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
    tagUnifyScoreOptions options;
    options.bKeySignatures = FALSE;
    grid.part.UnifyScore(&recorder, nullptr, options, nullptr);
    EXPECT_EQ(ownSymbols(), "K1 -0 -0 ");
    // One Undo has to bring back the removed key and the removed clef together.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(ownSymbols(), before);
}

TEST(UnifyScore, KeyBasisChoosesPerStaffOrPerSystemKeys)
{
    // The staves start with different keys, two sharps above and three flats below, so the number
    // of accidentals alone tells which key was chosen.
    for (int nBasis : {0, 1}) {
        TestGrid grid(2, 2);
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < 2; ++k)
                grid.Measure(s, k)->SetShown(nullptr, TRUE);
        }
        CKeySignatureChunk::Insert(nullptr, 700, grid.Measure(0, 0))
            ->Change(nullptr, 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
        CKeySignatureChunk::Insert(nullptr, 701, grid.Measure(1, 0))
            ->Change(nullptr, 3, CKeySignatureChunk::KIND_FLATS, FALSE);
        grid.manager.ChainClefsAndKeys();
        tagUnifyScoreOptions options;
        options.nKeyBasis = nBasis;
        grid.part.UnifyScore(nullptr, nullptr, options, nullptr);
        // Bar 1 was given no key, so this reads the one in force there from bar 0. With basis 1
        // the lower staff keeps its three flats; with basis 0 it ends up with the count of the
        // upper staff, two.
        const CKeySignatureChunk* pLowerKey = grid.Measure(1, 1)->GetKeySignature();
        ASSERT_NE(pLowerKey, nullptr) << nBasis;
        EXPECT_EQ(pLowerKey->GetCount(), nBasis == 1 ? 3 : 2) << nBasis;
    }
}

} // namespace
} // namespace tv
