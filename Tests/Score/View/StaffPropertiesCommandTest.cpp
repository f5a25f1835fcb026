// The staff properties command on a two-staff score, its dialog answered by
// a scripted runner: what the dialog is filled with, what each kind of
// answer changes, the name of its undo step and that undoing it gives the
// score back byte for byte.

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Layout/StaffSlot.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/PercussionMap.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../ScoreFileBytes.h"
#include "EditingTestDocument.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::WrittenScore;

// Holds a document, a view that records the commands posted to it, and a score context over both.
// A test scripts the dialog with Answer, runs the command with Open, then looks at shown, the
// score and the undo history. The order of the members matters: context takes the addresses of
// document's members and of view, so both have to be declared before it.
class StaffPropertiesCommandTest : public testing::Test {
protected:
    StaffPropertiesCommandTest()
    {
        context.SetZoom(4.0);
        context.SyncWithScore();
    }
    ~StaffPropertiesCommandTest() override
    {
        // The runners are global and hold lambdas that refer to this fixture or to locals of a
        // test, so they are emptied before those could be called again. The tool mode is global
        // too and goes back to what it was.
        SetStaffPropertiesDialogRunner({});
        SetDrumSetDialogRunner({});
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
    }

    CSystemManager& Systems() const { return *document.score.GetPart(0)->GetSystemManager(); }
    CStaff& Staff(int nStaff) const { return *Systems().GetStaff(nStaff); }
    CLayoutLine& Line(int nLine)
    {
        // An edit may have dropped the layout, so it is brought up to date before the line is
        // looked up. For the same reason a test should ask for the line again after each edit and
        // not keep the reference.
        context.EnsureSynced();
        return *context.GetCurrentPage()->GetLines()[static_cast<size_t>(nLine)];
    }
    // A staff hidden on the line has no row there but still has a slot, which is what lets a test
    // open its dialog to show it again. The result is dereferenced unchecked, so the staff must
    // have a slot.
    CStaffSlot& Slot(int nLine, int nStaff) { return *Line(nLine).FindSlotOfStaff(&Staff(nStaff)); }
    // The runner notes what the dialog was given and answers with the
    // edit applied to it.
    void Answer(int nResult, std::function<void(tagStaffPropertiesDialog&)> edit)
    {
        // The runner stays in place until the next call of Answer, so whatever the edit captures
        // by reference has to live until the last Open that uses it.
        SetStaffPropertiesDialogRunner([this, nResult, edit](tagStaffPropertiesDialog& staff) {
            // Copied before the edit runs, so shown holds what the command filled in and never the
            // scripted answer.
            shown = staff;
            ++nOpened;
            // Tests that only look at what the dialog is given pass an empty function, and then
            // the dialog goes back unchanged.
            if (edit)
                edit(staff);
            return nResult;
        });
    }
    // Opens the staff's properties on the line; TRUE when OK applied.
    BOOL Open(int nLine, int nStaff, BOOL bTab = FALSE)
    {
        return context.EditStaffProperties(Slot(nLine, nStaff), bTab);
    }
    std::string LastStepName() const
    {
        const CMultiOperation* pStep = document.history.GetCurrentOperation();
        // An empty history gives an empty name, so a comparison with the expected name fails
        // without touching a null pointer.
        return pStep != nullptr ? std::string(pStep->GetName().GetString()) : std::string();
    }
    void ExpectOneStepThatUndoRestores(const ZuzBytes& before, UINT nStepsBefore)
    {
        // Exactly one step more is expected, however many measures, staves and settings the answer
        // changed, so that a single undo takes all of it back.
        EXPECT_EQ(document.history.GetUndoCount(), nStepsBefore + 1);
        EXPECT_EQ(LastStepName(), "Staff properties");
        ASSERT_GT(document.history.GetUndoCount(), 0u);
        document.history.Undo();
        EXPECT_TRUE(WrittenScore(document.score) == before) << "undo gives the score back";
        // Undo changed the score but not the layout built from it. Dropping the layout lets the
        // next call of Line show the restored state, on which loops over several cases depend.
        document.score.InvalidateLayout(nullptr);
    }
    int LastSystem() const { return Systems().GetSystemCount() - 1; }
    // Each of the fixture's two systems fills a line of its own.
    void OneSystemALine()
    {
        // INT_MAX as the last index stands for the end of the part, so the range does not depend
        // on the number of systems.
        document.score.GetPart(0)->SpreadSystemWidths(nullptr, 0, INT_MAX, 1);
        document.score.InvalidateLayout(nullptr);
        context.EnsureSynced();
    }
    // Both ends of the range are included. A missing measure makes the answer false, while an
    // empty range, with nLast below nFirst, would make it true.
    static bool AllParams(const CStaff& staff, int nFirst, int nLast, int nKind, int nValue)
    {
        for (int s = nFirst; s <= nLast; ++s) {
            const CMeasure* pMeasure = staff.GetMeasure(s);
            if (pMeasure == nullptr || pMeasure->GetParam(nKind) != nValue)
                return false;
        }
        return true;
    }

    viewtest::EditingTestDocument document;
    viewtest::EditingTestView view;
    CScoreContext context{&document.score, &document.manager, &view};
    tagStaffPropertiesDialog shown;
    int nOpened = 0;

private:
    // Read while the fixture is being built, before a test can switch to the Properties mode.
    DWORD m_dwModes = GetToolPaletteState().GetModeFlags();
};

TEST_F(StaffPropertiesCommandTest, TheDialogShowsTheStaffAndTabOffersTheSixStringGuitar)
{
    ASSERT_TRUE(document.bLoaded);
    ASSERT_GE(Systems().GetStaffCount(), 2);
    Answer(IDCANCEL, {});
    EXPECT_FALSE(Open(0, 1));
    EXPECT_EQ(nOpened, 1);
    EXPECT_TRUE(shown.bLineSpacingAllowed) << "the staff has a row in the clicked line";
    EXPECT_TRUE(shown.bShowStaff);
    EXPECT_EQ(shown.nMeasures, 4);
    EXPECT_EQ(std::string(shown.staffName.GetString()), std::string(Staff(1).GetName().GetString()));
    EXPECT_EQ(shown.nKind, tagStaffPropertiesDialog::KIND_NORMAL);
    EXPECT_FALSE(shown.bApplyStaffType);
    EXPECT_TRUE(EqualPercussionMaps(shown.drumMap, Staff(1).GetPercussionMap()));

    // With TRUE the dialog opens with the staff type already chosen: the six-string tablature is
    // offered although staff 0 is a normal staff.
    EXPECT_FALSE(Open(0, 0, TRUE));
    EXPECT_TRUE(shown.bApplyStaffType);
    EXPECT_EQ(shown.nLines, 6);
    EXPECT_EQ(shown.nTopStep, 0x7FFF);
    EXPECT_EQ(shown.nHiddenLines, 0);
    EXPECT_EQ(shown.nKind, tagStaffPropertiesDialog::KIND_TABLATURE);
    EXPECT_FALSE(shown.bCustomTuning);
}

TEST_F(StaffPropertiesCommandTest, APercussionOrTablatureStaffOpensWithItsLineSetUpAndStrings)
{
    const int pitches[] = {64, 59, 55, 50};
    // The pitches run from the highest string to the lowest, and the dialog has to give them back
    // in the same order.
    Staff(0).ConvertToTablature(nullptr, 4, pitches, FALSE, nullptr);
    Staff(1).ConvertToPercussion(nullptr, nullptr);
    // Three lines from step 0x8002 with a hidden-line mask of 2, which has one bit set: the dialog
    // is expected to show all three values as they are stored.
    Staff(1).SetLineLayoutRange(nullptr, 0, INT_MAX, 3, 0x8002, 2);
    document.score.InvalidateLayout(nullptr);
    Answer(IDCANCEL, {});

    Open(0, 0);
    EXPECT_EQ(shown.nKind, tagStaffPropertiesDialog::KIND_TABLATURE);
    EXPECT_TRUE(shown.bCustomTuning) << "the clef holds its own tuning";
    ASSERT_EQ(shown.tuning.nStrings, 4);
    EXPECT_EQ(std::vector<int>(shown.tuning.keys, shown.tuning.keys + 4), std::vector<int>(pitches, pitches + 4))
        << "highest string first";

    Open(0, 1);
    EXPECT_EQ(shown.nKind, tagStaffPropertiesDialog::KIND_PERCUSSION);
    EXPECT_EQ(shown.nLines, 3);
    EXPECT_EQ(shown.nTopStep, 0x8002);
    EXPECT_EQ(shown.nHiddenLines, 2);
}

TEST_F(StaffPropertiesCommandTest, CancelChangesNothingAndOpenSpacingAsksTheViewForItsCommand)
{
    const ZuzBytes before = WrittenScore(document.score);
    const UINT nSteps = document.history.GetUndoCount();
    // The same edit is used with both results, to show that what the dialog holds is ignored
    // unless it is closed with OK.
    const auto hide = [](tagStaffPropertiesDialog& staff) {
        staff.bVisibility = true;
        staff.bShowStaff = false;
    };
    Answer(IDCANCEL, hide);
    EXPECT_FALSE(Open(0, 1));
    Answer(STAFF_PROPERTIES_RESULT_OPEN_SPACING, hide);
    EXPECT_FALSE(Open(0, 1));
    // The one entry comes from the second answer: Cancel posted nothing, and the spacing command
    // is handed to the view instead of being run here. Open still answers FALSE because no
    // property was applied.
    EXPECT_EQ(view.posted, std::vector<UINT>{ID_LINE_STAFF_SPACING});
    EXPECT_EQ(document.history.GetUndoCount(), nSteps) << "no step opened";
    EXPECT_TRUE(WrittenScore(document.score) == before);
}

// Each kind of staff type answered for staff 0 over the whole part.
struct StaffTypeCase {
    const char* pszName;
    int nLines;
    int nTopStep;
    int nHiddenLines;
    int nKind;
    bool bPercussion;
    bool bTablature;
    int nLineDistance;   // 0: not checked
};

TEST_F(StaffPropertiesCommandTest, StaffTypesConvertTheStaffInOneStepThatUndoRestores)
{
    // Lines are two steps apart, so the middle of a staff is its first step plus the line count
    // less one. All four types share the same middle: 0x7FFF + 5, 0x8001 + 3, 0x8002 + 2 and
    // 0x8004 + 0 are each 0x8004.
    const StaffTypeCase cases[] = {
        {"6-string guitar TAB", 6, 0x7FFF, 0, tagStaffPropertiesDialog::KIND_TABLATURE, false, true, 914},
        {"4-string guitar TAB", 4, 0x8001, 0, tagStaffPropertiesDialog::KIND_TABLATURE, false, true, 914},
        {"2-line percussion", 3, 0x8002, 2, tagStaffPropertiesDialog::KIND_PERCUSSION, true, false, 0},
        {"1-line percussion", 1, 0x8004, 0, tagStaffPropertiesDialog::KIND_PERCUSSION, true, false, 0},
    };
    for (const StaffTypeCase& type : cases) {
        SCOPED_TRACE(type.pszName);
        // Taken anew for each type. The undo at the end of a round brings back the normal staff,
        // so each conversion starts from the same score.
        const ZuzBytes before = WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        Answer(IDOK, [&type](tagStaffPropertiesDialog& staff) {
            staff.bApplyStaffType = true;
            staff.nLines = type.nLines;
            staff.nTopStep = type.nTopStep;
            staff.nHiddenLines = type.nHiddenLines;
            staff.nKind = type.nKind;
            staff.nApplyTo = tagStaffPropertiesDialog::APPLY_TO_ENTIRE_PART;
        });
        EXPECT_TRUE(Open(0, 0));
        EXPECT_EQ(Staff(0).IsPercussion() != FALSE, type.bPercussion);
        EXPECT_EQ(Staff(0).IsTablature() != FALSE, type.bTablature);
        EXPECT_FALSE(Staff(1).IsPercussion() || Staff(1).IsTablature()) << "the other staff is left alone";
        EXPECT_TRUE(AllParams(Staff(0), 0, LastSystem(), CMeasure::paramStaffLineCount, type.nLines));
        EXPECT_TRUE(AllParams(Staff(0), 0, LastSystem(), CMeasure::paramFirstLineStep, type.nTopStep));
        EXPECT_TRUE(AllParams(Staff(0), 0, LastSystem(), CMeasure::paramHiddenLineMask, type.nHiddenLines));
        // Both tablatures widen the line distance to 914, twice the 457 of a normal staff.
        if (type.nLineDistance != 0) {
            EXPECT_TRUE(AllParams(Staff(0), 0, LastSystem(), CMeasure::paramLayoutLength2, type.nLineDistance));
        }
        ExpectOneStepThatUndoRestores(before, nSteps);
    }
}

TEST_F(StaffPropertiesCommandTest, CustomTabTakesTheTuningAndTablatureBackToNormalResetsTheLineDistance)
{
    Answer(IDOK, [](tagStaffPropertiesDialog& staff) {
        staff.bApplyStaffType = true;
        staff.bCustomTuning = true;
        // With a custom tuning the line count comes from the strings: -1 is passed here and the
        // staff ends up with five lines.
        staff.nLines = -1;
        staff.nKind = tagStaffPropertiesDialog::KIND_TABLATURE;
        staff.tuning.nStrings = 5;
        const int keys[] = {67, 62, 57, 52, 47};
        std::copy(std::begin(keys), std::end(keys), staff.tuning.keys);
        staff.nApplyTo = tagStaffPropertiesDialog::APPLY_TO_ENTIRE_PART;
    });
    ASSERT_TRUE(Open(0, 0));
    ASSERT_TRUE(Staff(0).IsTablature());
    const CMeasure& first = *Staff(0).GetMeasure(0);
    EXPECT_EQ(first.GetParam(CMeasure::paramStaffLineCount), 5);
    // The dialog lists the keys from the top string down, while the measure numbers its strings
    // from the bottom. With five strings, key 0 goes to string 4 and key 4 to string 0.
    EXPECT_EQ(first.GetStringPitch(4, 0), 67) << "the top string takes the first key";
    EXPECT_EQ(first.GetStringPitch(0, 0), 47);

    // Back to normal, from the current line only: the distance still
    // goes back to 457 in every system.
    const ZuzBytes before = WrittenScore(document.score);
    const UINT nSteps = document.history.GetUndoCount();
    Answer(IDOK, [](tagStaffPropertiesDialog& staff) {
        staff.bApplyStaffType = true;
        staff.bCustomTuning = false;
        staff.nLines = 5;
        staff.nTopStep = 0x8000;
        staff.nKind = tagStaffPropertiesDialog::KIND_NORMAL;
        // The scope names one line only, yet the change of kind reaches the whole staff: line
        // count and line distance are checked in all systems.
        staff.nApplyTo = tagStaffPropertiesDialog::APPLY_TO_CURRENT_LINE;
    });
    ASSERT_TRUE(Open(0, 0));
    EXPECT_FALSE(Staff(0).IsTablature());
    EXPECT_TRUE(AllParams(Staff(0), 0, LastSystem(), CMeasure::paramLayoutLength2, 457));
    EXPECT_TRUE(AllParams(Staff(0), 0, LastSystem(), CMeasure::paramStaffLineCount, 5));
    ExpectOneStepThatUndoRestores(before, nSteps);
}

TEST_F(StaffPropertiesCommandTest, NormalAskedOfANormalStaffKeepsItsClefs)
{
    const CClefChunk* pClef = Staff(1).GetMeasure(0)->GetStartClef();
    ASSERT_NE(pClef, nullptr);
    const int nKind = pClef->GetKind();
    // If the clef were treble already, a needless conversion would leave no trace and the check at
    // the end would prove nothing.
    ASSERT_NE(nKind, CClefChunk::kindTreble) << "a conversion would make it treble";
    Answer(IDOK, [](tagStaffPropertiesDialog& staff) {
        staff.bApplyStaffType = true;
        staff.nKind = tagStaffPropertiesDialog::KIND_NORMAL;
        staff.nApplyTo = tagStaffPropertiesDialog::APPLY_TO_ALL_STAVES;
    });
    EXPECT_TRUE(Open(0, 1));
    ASSERT_NE(Staff(1).GetMeasure(0)->GetStartClef(), nullptr);
    EXPECT_EQ(Staff(1).GetMeasure(0)->GetStartClef()->GetKind(), nKind);
}

// A one-string tuning cannot make a tablature: the staff keeps its kind
// and its line distance.
TEST_F(StaffPropertiesCommandTest, AOneStringCustomTabLeavesTheStaffAsItWas)
{
    const int nDistance = Staff(0).GetMeasure(0)->GetParam(CMeasure::paramLayoutLength2);
    // 914 is the distance a tablature gets. The staff must start with another value, or a distance
    // changed by mistake could not be seen.
    ASSERT_NE(nDistance, 914);
    Answer(IDOK, [](tagStaffPropertiesDialog& staff) {
        staff.bApplyStaffType = true;
        staff.bCustomTuning = true;
        staff.nLines = -1;
        staff.nKind = tagStaffPropertiesDialog::KIND_TABLATURE;
        staff.tuning.nStrings = 1;
        staff.tuning.keys[0] = 64;
    });
    Open(0, 0);
    EXPECT_FALSE(Staff(0).IsTablature());
    EXPECT_TRUE(AllParams(Staff(0), 0, LastSystem(), CMeasure::paramLayoutLength2, nDistance));
}

TEST_F(StaffPropertiesCommandTest, HidingByScopeRemovesTheRowFromItsLinesThatUndoRestores)
{
    OneSystemALine();
    ASSERT_EQ(context.GetCurrentPage()->GetLines().size(), 2u);
    struct HideCase {
        int nApplyTo;
        int nLine;
        bool bInFirstLine;
        bool bInSecondLine;
    } const cases[] = {
        {tagStaffPropertiesDialog::APPLY_TO_CURRENT_LINE, 0, false, true},
        {tagStaffPropertiesDialog::APPLY_TO_CURRENT_LINE, 1, true, false},
        {tagStaffPropertiesDialog::APPLY_TO_SYSTEM_ON, 1, true, false},
        {tagStaffPropertiesDialog::APPLY_TO_ENTIRE_PART, 1, false, false},
    };
    for (const HideCase& hide : cases) {
        SCOPED_TRACE(testing::Message() << "apply to " << hide.nApplyTo << " from line " << hide.nLine);
        const ZuzBytes before = WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        Answer(IDOK, [&hide](tagStaffPropertiesDialog& staff) {
            staff.bVisibility = true;
            staff.bShowStaff = false;
            staff.nApplyTo = hide.nApplyTo;
        });
        // Each round can click staff 1 on either line because the previous round's undo has put
        // its rows back.
        EXPECT_TRUE(Open(hide.nLine, 1));
        EXPECT_EQ(Line(0).FindRowOfStaff(&Staff(1)) != nullptr, hide.bInFirstLine);
        EXPECT_EQ(Line(1).FindRowOfStaff(&Staff(1)) != nullptr, hide.bInSecondLine);
        EXPECT_NE(Line(0).FindRowOfStaff(&Staff(0)), nullptr) << "the other staff stays";
        ExpectOneStepThatUndoRestores(before, nSteps);
    }
}

TEST_F(StaffPropertiesCommandTest, ShowingGivesHiddenMeasuresBackWithARestInOneStep)
{
    OneSystemALine();
    // Kept as an index, since the line itself may not outlive the layout that is dropped below.
    const int nLast = Line(0).GetLastSystem()->GetIndex();
    // Empties the measures down to their clefs, so that a rest found afterwards must have been put
    // there by the command.
    for (int s = 0; s <= LastSystem(); ++s)
        Staff(1).GetMeasure(s)->ClearContentsExcept(nullptr, {CClefChunk::TAG});
    Staff(1).HideAllMeasures(nullptr);
    document.score.InvalidateLayout(nullptr);
    ASSERT_EQ(Line(0).FindRowOfStaff(&Staff(1)), nullptr);
    // Taken after the staff was emptied and hidden, so undo has to hide the measures again and
    // take the rests out.
    const ZuzBytes before = WrittenScore(document.score);
    const UINT nSteps = document.history.GetUndoCount();
    Answer(IDOK, [](tagStaffPropertiesDialog& staff) {
        staff.bVisibility = true;
        staff.bShowStaff = true;
        staff.nApplyTo = tagStaffPropertiesDialog::APPLY_TO_CURRENT_LINE;
    });
    EXPECT_TRUE(Open(0, 1));
    EXPECT_FALSE(shown.bShowStaff) << "the line hides the staff";
    EXPECT_FALSE(shown.bLineSpacingAllowed);
    for (int s = 0; s <= LastSystem(); ++s) {
        const CMeasure& measure = *Staff(1).GetMeasure(s);
        SCOPED_TRACE(s);
        EXPECT_EQ(measure.IsShown() != FALSE, s <= nLast) << "only the clicked line's measures";
        // Measures after the clicked line stay hidden, and no rest is expected in them.
        if (s > nLast)
            continue;
        const CVerticalEventChunk* pColumn = nullptr;
        for (const auto& pChunk : measure.GetChunks()) {
            // The cast gives null for chunks of other kinds, so pColumn is still null after the
            // loop if the measure has no vertical event.
            if ((pColumn = TagCast<CVerticalEventChunk>(pChunk.get())) != nullptr)
                break;
        }
        ASSERT_NE(pColumn, nullptr);
        EXPECT_TRUE(IsA<CRestChunk>(pColumn->GetVoiceChunk(0))) << "a rest in the first voice";
    }
    EXPECT_NE(Line(0).FindRowOfStaff(&Staff(1)), nullptr);
    ExpectOneStepThatUndoRestores(before, nSteps);
}

TEST_F(StaffPropertiesCommandTest, LineSpacingMapAndMeasuresPerLineApplyInOneStepThatUndoRestores)
{
    OneSystemALine();
    ASSERT_EQ(Line(0).GetColumnCount(), 1);
    // Staff 1's row on the first line gets a line distance of its own.
    const int nSpacing = 600;
    const int nLineLast = Line(0).GetLastSystem()->GetIndex();
    // Only the systems of the first line get 600. The command has to take the value from the
    // clicked row and carry it to the other staff and to the systems of the second line.
    Staff(1).SetLineSpacingRange(nullptr, nSpacing, 0, nLineLast);
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    const UINT nSteps = document.history.GetUndoCount();
    PercussionMap map = Staff(0).GetPercussionMap();
    // Picks 38, or 40 if the entry is 38 already, so the map differs from the old one whatever the
    // score holds.
    map.keys[4][10] = map.keys[4][10] == 38 ? 40 : 38;
    // Three separate answers are given at once, line distance, percussion map and measures per
    // line, and together they may open one undo step only.
    Answer(IDOK, [&map](tagStaffPropertiesDialog& staff) {
        staff.bApplyLineSpacing = true;
        staff.bDrumMapChanged = true;
        staff.drumMap = map;
        staff.bSetMeasures = true;
        staff.nMeasures = 2;
        staff.nApplyTo = tagStaffPropertiesDialog::APPLY_TO_ALL_STAVES;
    });
    ASSERT_TRUE(Open(0, 1));
    for (int nStaff : {0, 1}) {
        SCOPED_TRACE(nStaff);
        EXPECT_TRUE(AllParams(Staff(nStaff), 0, LastSystem(), CMeasure::paramLayoutLength2, nSpacing))
            << "every staff of the part in every system takes the row's distance";
        EXPECT_TRUE(EqualPercussionMaps(Staff(nStaff).GetPercussionMap(), map));
    }
    // The line held one of the two systems before; with two measures a line it takes in both.
    EXPECT_EQ(Line(0).GetColumnCount(), 2) << "two measures a line";
    ExpectOneStepThatUndoRestores(before, nSteps);
}

TEST_F(StaffPropertiesCommandTest, APropertiesClickBesideAStaffAndTheViewCommandOpenItsDialog)
{
    Answer(IDCANCEL, {});
    // A click on staff 1's slot with nothing picked.
    GetToolPaletteState().SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_PROPERTIES);
    CStaffSlot& slot = Slot(0, 1);
    // Nothing has been drawn in this test, so the slot's area on the screen is set by hand. The
    // click at (15, 25) falls inside it.
    slot.screenRect = RECT{10, 20, 30, 40};
    // A picked object would answer the click with its own properties, so the selection is dropped
    // to leave just the staff.
    context.DropCurrentObject();
    tagClickRecord click = context.MakeClickRecord(CPoint(15, 25), 0);
    EXPECT_TRUE(context.EditObjectProperties(click));
    EXPECT_EQ(nOpened, 1);
    EXPECT_EQ(std::string(shown.staffName.GetString()), std::string(Staff(1).GetName().GetString()));

    // The command at a point on staff 0's row of the first line.
    CLayoutStaffRow& row = *Line(0).FindRowOfStaff(&Staff(0));
    CPaintContext& paint = context.GetPaintContext();
    // StepToY measures from the current staff, so the row has to be set before the point is worked
    // out.
    paint.SetCurrentStaff(&row);
    const CMeasure& measure = *Staff(0).GetMeasure(0);
    // Aims at the middle of the first measure: the row's left edge, the measure's place in the
    // row, its layout offset and half its width, all in logical units until ToDevice.
    const int x = row.GetLeft() + row.GetMeasureX(&measure) + measure.GetLayoutLeft() + measure.GetLayoutWidth() / 2;
    // The first line is the bottom one and lines are two steps apart, so four steps up is the
    // third of five lines.
    const int nMiddleLine = measure.GetParam(CMeasure::paramFirstLineStep) + 4;
    context.EditStaffPropertiesAt(CPoint(paint.ToDevice(x), paint.StepToY(nMiddleLine)), TRUE);
    EXPECT_EQ(nOpened, 2);
    EXPECT_EQ(std::string(shown.staffName.GetString()), std::string(Staff(0).GetName().GetString()));
    EXPECT_TRUE(shown.bApplyStaffType);
}

// In Properties mode the drawn current line gives each staff a slot
// around its lines, from the line's start to the page's right margin; a
// click there with nothing picked opens that staff's properties.
TEST_F(StaffPropertiesCommandTest, APropertiesClickOnAStaffOfTheDrawnLineOpensItsProperties)
{
    Answer(IDCANCEL, {});
    GetToolPaletteState().SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_PROPERTIES);
    ASSERT_EQ(context.GetCurrentLine(), &Line(0));
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        // Declared after the image, so the device context is destroyed first, while the image it
        // paints on still exists.
        CDC dc(nullptr, new QPainter(&image), nullptr);
        context.DrawForEditing(&dc, CRect(0, 0, 20000, 20000));
    }
    CPaintContext& paint = context.GetPaintContext();
    struct SlotClick {
        const char* pszName;
        int nRowStaff;     // the row the point is measured on
        // Two steps make a space. The top line of five is at 8, so 18 is five spaces above it, and
        // -1 is half a space below the bottom line.
        int nStepOffset;   // steps above the row's first line
        bool bAtRight;     // near the row's right end, else its left
        int nOpens;        // the staff whose properties open, -1 none
    } const clicks[] = {
        {"staff 0's middle line", 0, 4, false, 0},
        {"staff 1's middle line", 1, 4, false, 1},
        {"half a space below staff 1's bottom line", 1, -1, false, 1},
        {"staff 1 at the line's right end", 1, 4, true, 1},
        {"five spaces above staff 0's top line", 0, 18, false, -1},
    };
    // The checks below tell the staves apart by name only, so the names have to differ.
    ASSERT_NE(std::string(Staff(0).GetName().GetString()), std::string(Staff(1).GetName().GetString()));
    for (const SlotClick& c : clicks) {
        SCOPED_TRACE(c.pszName);
        const CLayoutStaffRow& row = *Line(0).FindRowOfStaff(&Staff(c.nRowStaff));
        paint.SetCurrentStaff(&row);
        const int nStep = Staff(c.nRowStaff).GetMeasure(0)->GetParam(CMeasure::paramFirstLineStep) + c.nStepOffset;
        const int x = c.bAtRight ? row.GetExtentRight() - 200 : row.GetLeft() + 200;
        const CPoint point(paint.ToDevice(x), paint.StepToY(nStep));
        context.DropCurrentObject();
        const int nBefore = nOpened;
        const BOOL bRan = context.EditObjectProperties(context.MakeClickRecord(point, 0));
        EXPECT_EQ(bRan != FALSE, c.nOpens >= 0);
        // nOpened keeps counting through all the clicks, so each one is judged by the difference
        // it makes.
        EXPECT_EQ(nOpened - nBefore, c.nOpens >= 0 ? 1 : 0);
        if (c.nOpens >= 0) {
            EXPECT_EQ(std::string(shown.staffName.GetString()),
                      std::string(Staff(c.nOpens).GetName().GetString()));
        }
    }
}

// The percussion map command: staff 0 a three-line percussion staff with
// a hidden line, staff 1 a five-line one.
TEST_F(StaffPropertiesCommandTest, PercussionMapGivesEveryPercussionStaffTheMapAndTheFirstStaffsLines)
{
    int nDrumOpened = 0;
    tagDrumSetDialog drumShown;
    PercussionMap answer{};
    int nResult = IDOK;
    // answer and nResult are captured by reference, so the test changes the reply later by
    // assigning to them, without setting a new runner.
    SetDrumSetDialogRunner([&](tagDrumSetDialog& drums) {
        ++nDrumOpened;
        drumShown = drums;
        drums.map = answer;
        return nResult;
    });
    EXPECT_FALSE(context.EditDrumSet());
    EXPECT_EQ(nDrumOpened, 0) << "no percussion staff: no dialog";

    for (int nStaff : {0, 1})
        Staff(nStaff).ConvertToPercussion(nullptr, nullptr);
    // The two staves start with different line set-ups, three lines against five, so that staff 1
    // taking over staff 0's can be seen.
    Staff(0).SetLineLayoutRange(nullptr, 0, INT_MAX, 3, 0x8002, 2);
    Staff(1).SetLineLayoutRange(nullptr, 0, INT_MAX, 5, 0x8000, 0);
    document.score.InvalidateLayout(nullptr);
    answer = Staff(0).GetPercussionMap();
    answer.keys[1][10] = answer.keys[1][10] == 38 ? 40 : 38;
    ASSERT_FALSE(EqualPercussionMaps(answer, Staff(1).GetPercussionMap()));

    const ZuzBytes before = WrittenScore(document.score);
    const UINT nSteps = document.history.GetUndoCount();
    nResult = IDCANCEL;
    EXPECT_FALSE(context.EditDrumSet());
    EXPECT_EQ(nDrumOpened, 1);
    // The dialog counts visible lines only: three lines less the one in the mask make 2.
    EXPECT_EQ(drumShown.nLines, 2) << "three lines, one of them hidden";
    EXPECT_TRUE(EqualPercussionMaps(drumShown.map, Staff(0).GetPercussionMap()));
    EXPECT_EQ(document.history.GetUndoCount(), nSteps) << "Cancel opens no step";
    EXPECT_TRUE(WrittenScore(document.score) == before);

    nResult = IDOK;
    EXPECT_TRUE(context.EditDrumSet());
    for (int nStaff : {0, 1}) {
        SCOPED_TRACE(nStaff);
        EXPECT_TRUE(EqualPercussionMaps(Staff(nStaff).GetPercussionMap(), answer));
        EXPECT_TRUE(AllParams(Staff(nStaff), 0, LastSystem(), CMeasure::paramStaffLineCount, 3));
        EXPECT_TRUE(AllParams(Staff(nStaff), 0, LastSystem(), CMeasure::paramFirstLineStep, 0x8002));
        EXPECT_TRUE(AllParams(Staff(nStaff), 0, LastSystem(), CMeasure::paramHiddenLineMask, 2));
    }
    // Unlike the staff dialog, this command opens a step for each staff, so two undos are needed
    // to get the score back.
    EXPECT_EQ(document.history.GetUndoCount(), nSteps + 2) << "a step for each percussion staff";
    EXPECT_EQ(LastStepName(), "Staff properties");
    document.history.Undo();
    document.history.Undo();
    EXPECT_TRUE(WrittenScore(document.score) == before) << "undo gives the score back";
}

} // namespace
} // namespace tv
