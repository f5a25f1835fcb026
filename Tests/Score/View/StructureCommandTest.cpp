// The editing context's selection, structure, go-to, unify and ruler
// commands on the two-staff fixture score: the undo step each one leaves,
// what it changes in the model and the layout, and that undoing it gives
// the score back byte for byte.

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/AutoDrumTrack.h"
#include "Score/ImageRegion.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/OssiaChunk.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/RulerMarkers.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffGroupingSnapshot.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Undo/Operation.h"

#include "../ScoreFileBytes.h"
#include "../ScorePageTestSupport.h"
#include "EditingTestDocument.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::WrittenScore;

// The markers a ruler was given, by id.
class RecordedMarkers : public IRulerMarkers {
public:
    // Holds just what the tests compare. AddMarker receives three colours, but only the fill is
    // recorded, so a change to the other two would go unnoticed here.
    struct Marker {
        int nPosition;
        BYTE bSide;
        BYTE bSimple;
        COLORREF crFill;
    };
    // The ruler code has to call this itself before it adds markers. The print-preview test relies
    // on that: its recorders are already filled when it expects them to come back empty.
    void RemoveAllMarkers() override
    {
        markers.clear();
        order.clear();
    }
    void AddMarker(int nPosition, int nID, BYTE bSide, BYTE bSimple, COLORREF crFill, COLORREF, COLORREF) override
    {
        // A second marker with the same id replaces the first in the map, while the id still goes
        // into the order list twice. Comparing the order list therefore also catches duplicates.
        markers[nID] = {nPosition, bSide, bSimple, crFill};
        order.push_back(nID);
    }
    std::map<int, Marker> markers;
    // Ids in the sequence they were added, which the map loses because it sorts by id.
    std::vector<int> order;
};

// A view that can open a second view of its document, and that may be in
// print preview.
class StructureTestView : public viewtest::EditingTestView {
public:
    // Hands out the context a test has put in pSecond and counts the request. The view does not
    // own that context, and it returns null as long as no test has set one.
    CScoreContext* OpenNewEditingView() override
    {
        ++nNewViews;
        return pSecond;
    }
    BOOL IsInPrintPreview() const override { return bPreview ? TRUE : FALSE; }
    CScoreContext* pSecond = nullptr;
    int nNewViews = 0;
    bool bPreview = false;
};

// Shared set-up for the command tests. Each test runs a command on the context, compares the
// score's written bytes before and after, and then lets ExpectOneStepThatUndoRestores check the
// undo history. The dialogs and message boxes are answered by hooks, so a test runs without a
// user.
class StructureCommandTest : public testing::Test {
protected:
    StructureCommandTest()
    {
        context.SetZoom(4.0);
        context.SyncWithScore();
        // Answers each message box with Ok and keeps its text, so a test can check what was asked.
        // The lambda captures this, so the destructor has to take the hook out again before the
        // fixture is gone.
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return QMessageBox::Ok;
        });
    }
    // The hooks and the tool palette state outlive the fixture, and several runners capture locals
    // of a test by reference. Clearing them here keeps a later test from calling into dead
    // objects. The mode flags go back to the values saved in m_dwModes, since some tests switch
    // modes.
    ~StructureCommandTest() override
    {
        SetMessageBoxHook({});
        SetGoToDialogRunner({});
        SetUnifyScoreDialogRunner({});
        SetBracketDialogRunner({});
        SetAutoDrumTrackDialogRunner({});
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
    }

    CPart& Part(int n = 0) const { return *document.score.GetPart(n); }
    CSystemManager& Systems(int n = 0) const { return *Part(n).GetSystemManager(); }
    CStaff& Staff(int nStaff) const { return *Systems().GetStaff(nStaff); }
    // Brings the layout up to date before it looks up the line, so the result matches the model as
    // it is now. A layout rebuild can replace lines and rows, so call this again after a change
    // instead of keeping the reference. The index counts lines of the current page and is not
    // checked.
    CLayoutLine& Line(int nLine)
    {
        context.EnsureSynced();
        return *context.GetCurrentPage()->GetLines()[static_cast<size_t>(nLine)];
    }
    // Gives an empty string when the history has no current step, so a comparison with an expected
    // name fails cleanly instead of reading through null.
    std::string LastStepName() const
    {
        const CMultiOperation* pStep = document.history.GetCurrentOperation();
        return pStep != nullptr ? std::string(pStep->GetName().GetString()) : std::string();
    }
    // One more step, of the name, whose undo gives the score back.
    void ExpectOneStepThatUndoRestores(const ZuzBytes& before, size_t nStepsBefore, const char* pszName)
    {
        EXPECT_EQ(document.history.GetUndoCount(), nStepsBefore + 1);
        EXPECT_EQ(LastStepName(), pszName);
        // Without a new step, Undo would take back an earlier one or do nothing, and the byte
        // comparison would mislead. The assertion leaves only this helper; the calling test goes
        // on.
        ASSERT_GT(document.history.GetUndoCount(), nStepsBefore);
        document.history.Undo();
        EXPECT_TRUE(WrittenScore(document.score) == before) << "undo gives the score back";
        // Undo puts the model back, and the layout is then thrown away and rebuilt, so the next
        // case in a loop measures the restored score and not the changed one.
        document.score.InvalidateLayout(nullptr);
        context.EnsureSynced();
    }
    // Each of the fixture's two systems fills a line of its own.
    void OneSystemALine()
    {
        // Set-up, not a command under test: it leaves no undo step, as the go-to test shows by
        // still counting 0 steps at its end. It does alter the score, so take the "before" bytes
        // after calling it.
        Part().SpreadSystemWidths(nullptr, 0, INT_MAX, 1);
        document.score.InvalidateLayout(nullptr);
        context.EnsureSynced();
    }
    // A device point in the middle of the staff's bar on the row.
    CPoint PointOnRow(CLayoutStaffRow& row, const CMeasure& measure)
    {
        CPaintContext& paint = context.GetPaintContext();
        // The row must be made current first, because StepToY then turns a step into a height on
        // that staff.
        paint.SetCurrentStaff(&row);
        // Adds up from the outside in: the row's left edge, the bar's offset in the row, the start
        // of the bar's laid-out content, and half the width of that content. The sum is in score
        // units, and ToDevice converts it.
        const int x = row.GetLeft() + row.GetMeasureX(&measure) + measure.GetLayoutLeft() + measure.GetLayoutWidth() / 2;
        // Steps count lines and spaces alike, so the outer lines of a five-line staff lie 8 steps
        // apart and 4 above the first line is the middle one.
        const int nMiddleLine = measure.GetParam(CMeasure::paramFirstLineStep) + 4;
        return CPoint(paint.ToDevice(x), paint.StepToY(nMiddleLine));
    }
    // Lists the stems column by column, and within a column by voice 0 to 3. The pointers belong
    // to the bar, so collect them again after a command or an undo, as the selection test does.
    std::vector<CStemChunk*> Stems(int nStaff, int nBar) const
    {
        std::vector<CStemChunk*> stems;
        for (const auto& pChunk : Staff(nStaff).GetMeasure(nBar)->GetChunks()) {
            // Chunks that are not event columns give null here and are passed over, and so are
            // voices without a stem in the inner loop.
            if (auto* pColumn = TagCast<CVerticalEventChunk>(pChunk.get())) {
                for (int v = 0; v < 4; ++v)
                    if (auto* pStem = TagCast<CStemChunk>(pColumn->GetVoiceChunk(v)))
                        stems.push_back(pStem);
            }
        }
        return stems;
    }
    void SetDocumentInt(UINT nId, int nValue)
    {
        CPropertySet* pSet = document.GetDocumentProperties().GetVisibleSet();
        // The visible set may not hold the item yet, so it is created first and its ownership
        // handed to the set. The value is then written in both cases, which covers an item that
        // was there with another value.
        if (pSet->FindItem(nId) == nullptr) {
            auto pItem = std::make_unique<CPropertyItem_int>(nId);
            pItem->Init(nValue, false);
            pSet->AddItem(std::move(pItem));
        }
        document.GetDocumentProperties().SetVisibleInt(nId, nValue);
    }

    // The order of these members matters. The context is built from the addresses of the document
    // and the view, so it comes after them, and being declared later it is also destroyed before
    // them.
    page_test::SettingsScope settings;
    viewtest::EditingTestDocument document;
    StructureTestView view;
    CScoreContext context{&document.score, &document.manager, &view};
    std::vector<std::string> messages;

private:
    // Read while the members are initialised, before the body of a test can change the modes, so
    // the destructor has the original flags to put back.
    DWORD m_dwModes = GetToolPaletteState().GetModeFlags();
};

TEST_F(StructureCommandTest, SelectionCommandsChangeTheSelectedStemsInOneNamedStepThatUndoRestores)
{
    ASSERT_TRUE(document.bLoaded);
    GetToolPaletteState().SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_SELECT);
    // bMustChange marks the commands that are certain to alter the fixture's first bar. The others
    // may find nothing to do there, and then the test demands that they leave no step at all.
    struct Case {
        const char* pszStep;
        std::function<void(CScoreContext&)> run;
        bool bMustChange;
    };
    const Case cases[] = {
        {"Flip selected stems", [](CScoreContext& c) { EXPECT_TRUE(c.FlipSelectedStems()); }, true},
        {"Half-beam direction", [](CScoreContext& c) { c.ChangeHalfBeamDirection(); }, true},
        {"Beam notes", [](CScoreContext& c) { EXPECT_TRUE(c.BeamSelectedNotes()); }, false},
        {"Delete selected articulations", [](CScoreContext& c) { c.DeleteSelectedArticulations(); }, false},
        {"Default voices", [](CScoreContext& c) { c.RestoreDefaultVoices(); }, false},
        {"Split voices", [](CScoreContext& c) { c.SplitVoices(); }, false},
        {"Vertical alignment", [](CScoreContext& c) { c.AlignVertically(); }, false},
        {"Swap stems", [](CScoreContext& c) { c.SwapStems(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszStep);
        // Fetched anew for each case, because the previous case changed the bar and undid it. At
        // least two stems are needed so that beaming has notes to join, and so that front() is
        // valid.
        const std::vector<CStemChunk*> stems = Stems(0, 0);
        ASSERT_GE(stems.size(), 2u);
        for (CStemChunk* pStem : stems)
            pStem->Select();
        // Read before the command runs. Only the flip case compares it afterwards, to prove that
        // the stem really turned and that the bytes did not change for some other reason.
        const BOOL bFirstDown = stems.front()->IsStemDown();
        const auto before = WrittenScore(document.score);
        const size_t nSteps = document.history.GetUndoCount();
        c.run(context);
        if (c.pszStep == std::string("Flip selected stems")) {
            EXPECT_NE(Stems(0, 0).front()->IsStemDown(), bFirstDown) << "the stem turned";
        }
        const bool bChanged = !(WrittenScore(document.score) == before);
        // Reads as "if the command must change something, it did". A case with bMustChange false
        // passes either way, and the branch below checks the undo history to match.
        EXPECT_TRUE(bChanged || !c.bMustChange);
        if (bChanged) {
            ExpectOneStepThatUndoRestores(before, nSteps, c.pszStep);
        } else {
            EXPECT_EQ(document.history.GetUndoCount(), nSteps) << "no empty step is left";
        }
        // The stems are looked up again because the undo may have put other objects in the bar.
        // Clearing their marks keeps one case's selection out of the next.
        for (CStemChunk* pStem : Stems(0, 0))
            pStem->Deselect();
        EXPECT_EQ(context.GetSelection(), nullptr) << "the selection state is reset";
    }
    // Nothing selected: nothing flips, and the view turns the default
    // direction instead.
    EXPECT_FALSE(context.FlipSelectedStems());
}

TEST_F(StructureCommandTest, AutoBeamAndSpaceAskForASelectionAndOtherwiseWorkOnSelectedMeasures)
{
    ASSERT_TRUE(document.bLoaded);
    // Runs the same two halves for beaming and spacing: first with nothing selected, where the
    // command must refuse with a message, then with the part selected, where it must work without
    // one.
    for (const bool bBeam : {true, false}) {
        SCOPED_TRACE(bBeam ? "beam" : "space");
        messages.clear();
        const size_t nSteps = document.history.GetUndoCount();
        EXPECT_FALSE(bBeam ? context.ApplyAutoBeaming() : context.ApplyAutoSpacing());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Please use EDIT > Select All. Then apply.");
        EXPECT_EQ(document.history.GetUndoCount(), nSteps) << "the empty step closed and left nothing";
        // The refusal comes after the command has opened its step, so the nesting must be back at
        // 0. A step left open would swallow the commands that follow.
        EXPECT_EQ(document.manager.GetNesting(), 0);

        messages.clear();
        // Builds the selection the message asks for. MarkSelected is what puts the selection onto
        // the score's objects, and the clean-up at the end of the loop has to undo both parts.
        CScoreSelection* pAll = context.SelectInPart(-1, -1, -1);
        ASSERT_NE(pAll, nullptr);
        pAll->MarkSelected();
        const auto before = WrittenScore(document.score);
        EXPECT_TRUE(bBeam ? context.ApplyAutoBeaming() : context.ApplyAutoSpacing());
        EXPECT_TRUE(messages.empty());
        // A command may succeed and still find the score as it wants it, so the step is only
        // demanded when the bytes differ. nSteps is still right here because the refused call
        // added nothing.
        if (!(WrittenScore(document.score) == before))
            ExpectOneStepThatUndoRestores(before, nSteps, bBeam ? "Apply auto beams" : "Apply auto space");
        // Drops the context's selection and the marks on the systems. Otherwise the second pass
        // would begin with a selection and the command would not refuse.
        context.ResetSelectionState(true);
        Systems().DeselectAll();
    }
}

TEST_F(StructureCommandTest, SystemCommandsInsertAndRemoveTheLinesSystemsInOneStepThatUndoRestores)
{
    ASSERT_TRUE(document.bLoaded);
    OneSystemALine();
    ASSERT_EQ(Systems().GetSystemCount(), 2);
    const tagScorePage page = context.GetCurrentPage()->GetPageRecord();
    const int nContentWidth = page.width - page.leftMargin - page.rightMargin;
    struct Case {
        const char* pszStep;
        BOOL (CScoreContext::*pRun)();
        int nLine;
        int nSystems;
        int nNewIndex;   // -1: none
    };
    const Case cases[] = {
        {"Insert system", &CScoreContext::InsertSystemBefore, 1, 3, 1},
        {"Insert system", &CScoreContext::AddSystemAfter, 0, 3, 1},
        {"Delete system", &CScoreContext::RemoveLineSystems, 1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLine);
        // The commands act on the current line, so the test first goes to the first bar of that
        // line. This works because OneSystemALine gave each system its own line.
        context.GoToBar(Line(c.nLine).GetFirstSystem()->GetBarNumber());
        ASSERT_EQ(context.GetCurrentLineIndex(), c.nLine);
        // A copy of the pointers before the command. A system at the expected index that is not
        // among them must be new, whereas an index check alone would accept a moved one.
        const std::vector<CSystem*> old = Systems().GetSystems();
        const auto before = WrittenScore(document.score);
        const size_t nSteps = document.history.GetUndoCount();
        EXPECT_TRUE((context.*c.pRun)());
        EXPECT_EQ(Systems().GetSystemCount(), c.nSystems);
        if (c.nNewIndex >= 0) {
            const CSystem* pNew = Systems().GetSystem(c.nNewIndex);
            EXPECT_TRUE(std::find(old.begin(), old.end(), pNew) == old.end()) << "a new system at its place";
            EXPECT_EQ(pNew->GetWidth(), nContentWidth) << "as wide as the page's content";
            // A system holds one measure for each staff, so a new one has to be filled out for the
            // whole part.
            EXPECT_EQ(pNew->GetMeasureCount(), Systems().GetStaffCount());
        } else {
            EXPECT_EQ(Systems().GetSystem(0), old[0]) << "the other line's system stays";
        }
        ExpectOneStepThatUndoRestores(before, nSteps, c.pszStep);
        EXPECT_EQ(Systems().GetSystemCount(), 2);
    }
}

TEST_F(StructureCommandTest, ASystemInsertedBeforeThePartsFirstTakesOverItsSignaturesAndClefs)
{
    ASSERT_TRUE(document.bLoaded);
    CSystem* pOld = Systems().GetSystem(0);
    // These two checks make sure there is something to hand over. Without a time signature and a
    // clef on the old first system, the later expectations would say nothing.
    ASSERT_TRUE(pOld->StartsTimeSignature());
    ASSERT_NE(pOld->GetMeasure(0)->GetStartClef(), nullptr);
    const int nNumerator = pOld->GetTimeSignature()->GetNumerator();
    const int nDenominator = pOld->GetTimeSignature()->GetDenominator();
    const auto before = WrittenScore(document.score);
    // The context has not been moved since it was set up, so it stands on the first line and the
    // new system goes in at index 0.
    EXPECT_TRUE(context.InsertSystemBefore());
    CSystem* pNew = Systems().GetSystem(0);
    ASSERT_NE(pNew, pOld);
    ASSERT_TRUE(pNew->StartsTimeSignature());
    EXPECT_EQ(pNew->GetTimeSignature()->GetNumerator(), nNumerator);
    EXPECT_EQ(pNew->GetTimeSignature()->GetDenominator(), nDenominator);
    EXPECT_FALSE(pOld->StartsTimeSignature()) << "the signature moved, it is not shown twice";
    // Both systems refer to the same signature object: the old one no longer starts it but still
    // has it in force from the system before.
    EXPECT_EQ(pOld->GetTimeSignature(), pNew->GetTimeSignature());
    for (int nStaff = 0; nStaff < Systems().GetStaffCount(); ++nStaff) {
        SCOPED_TRACE(nStaff);
        // After the insert, bar 1 of each staff is the former first bar. If a key signature
        // applies there, the new first bar must be the one that starts it, and the old bar must
        // not.
        const bool bHadKey = Staff(nStaff).GetMeasure(1)->GetKeySignature() != nullptr;
        EXPECT_NE(pNew->GetMeasure(nStaff)->GetStartClef(), nullptr) << "the part opens with its clef";
        EXPECT_EQ(pNew->GetMeasure(nStaff)->StartsKeySignature(), bHadKey ? TRUE : FALSE) << "and its key";
        EXPECT_FALSE(pOld->GetMeasure(nStaff)->StartsKeySignature()) << "shown once";
    }
    ExpectOneStepThatUndoRestores(before, 0, "Insert system");
}

TEST_F(StructureCommandTest, RemovingTheSystemsOfAPartsLastLineClearsItsLastSystemAndKeepsIt)
{
    ASSERT_TRUE(document.bLoaded);
    // Both systems share the first line: the first goes, the last is
    // emptied.
    ASSERT_EQ(Line(0).GetColumnCount(), 2);
    // Remembered by pointer because its index changes: it is at 1 now and must be at 0 once the
    // first system has gone.
    CSystem* pLast = Systems().GetSystem(1);
    // The last system needs notes to begin with, or finding it empty later would prove nothing.
    ASSERT_FALSE(Stems(0, 1).empty());
    const auto before = WrittenScore(document.score);
    EXPECT_TRUE(context.RemoveLineSystems());
    ASSERT_EQ(Systems().GetSystemCount(), 1);
    EXPECT_EQ(Systems().GetSystem(0), pLast);
    // Bar 0 now belongs to the kept system, so this looks at both of its staves.
    EXPECT_TRUE(Stems(0, 0).empty() && Stems(1, 0).empty()) << "the kept system is cleared";
    // The one system left is cleared again, never deleted.
    EXPECT_TRUE(context.RemoveLineSystems());
    EXPECT_EQ(Systems().GetSystemCount(), 1);
    // Clearing a system that is already empty may or may not leave a step. If it did, that step is
    // undone first, so the check below finds the first removal as the one step on the history.
    if (document.history.GetUndoCount() == 2)
        document.history.Undo();
    ExpectOneStepThatUndoRestores(before, 0, "Delete system");
}

TEST_F(StructureCommandTest, AnOssiaInsertedAtAnOssiaRowTakesThatRowsKindAndRemoveTakesItAway)
{
    ASSERT_TRUE(document.bLoaded);
    const int nStaves = Systems().GetStaffCount();
    CLayoutStaffRow& row = *Line(0).FindRowOfStaff(&Staff(0));
    const auto before = WrittenScore(document.score);
    // TRUE asks for an ossia above the clicked staff, FALSE for one below. The point picks both
    // the staff and the bar, so it has to lie inside the row.
    EXPECT_TRUE(context.InsertOssia(PointOnRow(row, *Staff(0).GetMeasure(0)), TRUE));
    EXPECT_EQ(LastStepName(), "Insert ossia");
    ASSERT_EQ(Systems().GetStaffCount(), nStaves + 1);
    CStaff* pOssia = nullptr;
    for (CStaff* pStaff : Systems().GetStaves())
        if (pStaff->IsOssia())
            pOssia = pStaff;
    ASSERT_NE(pOssia, nullptr);
    EXPECT_EQ(pOssia->GetKind(), CStaff::kindOssiaAbove);
    EXPECT_TRUE(pOssia->GetMeasure(0)->IsShown()) << "the clicked bar shows its ossia";
    ASSERT_EQ(pOssia->GetSpanners().size(), 1u);
    EXPECT_NE(TagCast<COssiaChunkData>(pOssia->GetSpanners().front().get()), nullptr) << "an ossia over the bar";

    // "Insert below" on the ossia row: an ossia of the row's own kind.
    context.EnsureSynced();
    // The row is looked up in the rebuilt layout, since the ossia staff had no row before the
    // insertion.
    CLayoutStaffRow* pOssiaRow = Line(0).FindRowOfStaff(pOssia);
    ASSERT_NE(pOssiaRow, nullptr);
    EXPECT_TRUE(context.InsertOssia(PointOnRow(*pOssiaRow, *pOssia->GetMeasure(0)), FALSE));
    // Counts the ossias above and compares them with the staves added since the start. The two
    // agree whether the second insertion made another staff or used the present one, but not if it
    // made one of another kind.
    int nAbove = 0;
    for (CStaff* pStaff : Systems().GetStaves())
        nAbove += pStaff->GetKind() == CStaff::kindOssiaAbove ? 1 : 0;
    EXPECT_EQ(nAbove, Systems().GetStaffCount() - nStaves) << "no ossia below was made";
    // Takes back only the second insertion. The staff made by the first one stays, so pOssia can
    // still be used to find the row and the bar for the removal.
    document.history.Undo();
    document.score.InvalidateLayout(nullptr);

    // Remove at the ossia: the passage goes, and the staff with nothing
    // left to show.
    pOssiaRow = Line(0).FindRowOfStaff(pOssia);
    ASSERT_NE(pOssiaRow, nullptr);
    EXPECT_TRUE(context.RemoveOssia(PointOnRow(*pOssiaRow, *pOssia->GetMeasure(0))));
    EXPECT_EQ(LastStepName(), "Delete ossia");
    EXPECT_EQ(Systems().GetStaffCount(), nStaves);
    // Undoes the removal, which leaves the first insertion as the single step on the history. The
    // helper then undoes that one and compares with the bytes from before either.
    document.history.Undo();
    ExpectOneStepThatUndoRestores(before, 0, "Insert ossia");
    // A regular row has no ossia to remove.
    EXPECT_FALSE(context.RemoveOssia(PointOnRow(*Line(0).FindRowOfStaff(&Staff(0)), *Staff(0).GetMeasure(0))));
}

TEST_F(StructureCommandTest, RemoveCurrentStaffTakesTheRowOutOfTheLine)
{
    ASSERT_TRUE(document.bLoaded);
    OneSystemALine();
    // Both lines have the same number of rows at first, so one number serves for the line that
    // loses a row and the one that must not.
    const int nRows = Line(0).GetRowCount();
    const auto before = WrittenScore(document.score);
    EXPECT_TRUE(context.RemoveCurrentStaff());
    EXPECT_EQ(Line(0).GetRowCount(), nRows - 1);
    EXPECT_EQ(Line(1).GetRowCount(), nRows) << "only the current line loses the staff";
    ExpectOneStepThatUndoRestores(before, 0, "Delete staff");
}

TEST_F(StructureCommandTest, RemovingAPartMakesThePartBeforeItOrTheNewFirstPartCurrent)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        const char* pszWhat;
        int nRemoved;
    };
    // Each pass adds a second part and removes one of the two. With index 0 gone the other part
    // moves to the front; with index 1 gone the part before it becomes current. In both cases the
    // part index ends at 0.
    for (const Case& c : {Case{"the first part", 0}, Case{"the second part", 1}}) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_NE(document.score.InsertPart(nullptr, 0), nullptr);
        document.score.InvalidateLayout(nullptr);
        ASSERT_EQ(document.score.GetPartCount(), 2);
        // With two parts, 1 minus the removed index is the one that stays: removing 0 keeps 1, and
        // removing 1 keeps 0.
        CPart* pKept = document.score.GetPart(1 - c.nRemoved);
        // GoToPart counts from 1 and GetPartIndex from 0, so part index 1 is reached with the
        // number 2.
        ASSERT_TRUE(context.GoToPart(c.nRemoved + 1));
        ASSERT_EQ(context.GetPartIndex(), c.nRemoved);
        const auto before = WrittenScore(document.score);
        const size_t nSteps = document.history.GetUndoCount();
        EXPECT_TRUE(context.RemoveCurrentPart());
        EXPECT_EQ(document.score.GetPartCount(), 1);
        EXPECT_EQ(context.GetCurrentPart(), pKept);
        EXPECT_EQ(context.GetPartIndex(), 0);
        EXPECT_EQ(context.GetCurrentPageIndex(), pKept->GetFirstLayoutPage()->GetScoreIndex()) << "on its first page";
        EXPECT_EQ(context.GetCurrentLineIndex(), 0);
        ExpectOneStepThatUndoRestores(before, nSteps, "Delete part");
        // The undo brought the removed part back, so there are two parts again. One is taken out
        // so the next pass starts with a single part, and so the final check meets the last part
        // of the score.
        document.score.RemovePartAt(0);
        document.score.InvalidateLayout(nullptr);
    }
    EXPECT_FALSE(context.RemoveCurrentPart()) << "the last part stays";
}

TEST_F(StructureCommandTest, GoToMovesToAPartPageOrBarAndABarInANewViewMovesOnlyTheNewView)
{
    ASSERT_TRUE(document.bLoaded);
    OneSystemALine();
    const int nSecondBar = Systems().GetSystem(1)->GetBarNumber();
    tagGoToDialog shown;
    tagGoToDialog answer;
    // Stands in for the dialog: it keeps what the command offered, then fills in only the chosen
    // kind, its value and the new-view choice. The values of the other kinds stay as the command
    // set them.
    SetGoToDialogRunner([&](tagGoToDialog& target) {
        shown = target;
        target.kind = answer.kind;
        target.value[answer.kind] = answer.value[answer.kind];
        target.bNewView = answer.bNewView;
        return IDOK;
    });
    answer.kind = tagGoToDialog::KIND_BAR;
    answer.value[tagGoToDialog::KIND_BAR] = nSecondBar;
    answer.bNewView = FALSE;
    EXPECT_TRUE(context.GoTo());
    EXPECT_EQ(shown.maximum[tagGoToDialog::KIND_PART], 1);
    EXPECT_EQ(shown.value[tagGoToDialog::KIND_PAGE], 1);
    EXPECT_EQ(shown.minimum[tagGoToDialog::KIND_BAR], Systems().GetFirstBarNumber());
    EXPECT_EQ(shown.maximum[tagGoToDialog::KIND_BAR], Systems().GetLastBarNumber());
    EXPECT_TRUE(shown.bNewView) << "a view offers a new view";
    const CLayoutLine* pBarLine = Part().FindLineByBarNumber(nSecondBar);
    EXPECT_EQ(context.GetCurrentLine(), pBarLine);

    // Back to the first bar, then the second one in a new view.
    answer.value[tagGoToDialog::KIND_BAR] = Systems().GetFirstBarNumber();
    // The runner holds answer by reference, so changing its fields is enough to make the next GoTo
    // behave differently. No new runner is needed.
    EXPECT_TRUE(context.GoTo());
    ASSERT_EQ(context.GetCurrentLineIndex(), 0);
    StructureTestView secondView;
    // A second context on the same score and undo manager, but with a view of its own. It is
    // handed out by OpenNewEditingView, so the test can see which of the two contexts moved.
    CScoreContext second(&document.score, &document.manager, &secondView);
    second.SetZoom(4.0);
    view.pSecond = &second;
    answer.value[tagGoToDialog::KIND_BAR] = nSecondBar;
    answer.bNewView = TRUE;
    EXPECT_TRUE(context.GoTo());
    EXPECT_EQ(view.nNewViews, 1);
    EXPECT_EQ(second.GetCurrentLine(), Part().FindLineByBarNumber(nSecondBar));
    EXPECT_EQ(context.GetCurrentLineIndex(), 0) << "the old view stays";

    // Part and page, and Cancel.
    answer.bNewView = FALSE;
    answer.kind = tagGoToDialog::KIND_PAGE;
    answer.value[tagGoToDialog::KIND_PAGE] = 1;
    EXPECT_TRUE(context.GoTo());
    EXPECT_EQ(context.GetCurrentPageIndex(), 0);
    answer.kind = tagGoToDialog::KIND_PART;
    answer.value[tagGoToDialog::KIND_PART] = 1;
    EXPECT_TRUE(context.GoTo());
    EXPECT_EQ(context.GetPartIndex(), 0);
    EXPECT_FALSE(context.GoToBar(Systems().GetLastBarNumber() + 5)) << "a bar that does not exist";
    SetGoToDialogRunner([](tagGoToDialog&) { return IDCANCEL; });
    EXPECT_FALSE(context.GoTo());
    EXPECT_EQ(document.history.GetUndoCount(), 0u) << "go to changes nothing";
}

TEST_F(StructureCommandTest, UnifyPresetsItsKeyBasisByStavesAndStoresTheLaunchChoiceWhateverTheAnswer)
{
    ASSERT_TRUE(document.bLoaded);
    settings.SetBool(CScoreContext::PROPERTY_UNIFY_AFTER_RECOGNITION, true);
    // The launch choice is stored as the opposite of "do not launch". Cancel with TRUE must store
    // false, and OK with FALSE must store true, so each pass turns the setting round and neither
    // can pass by leaving it alone.
    struct Case {
        int nResult;
        BOOL bDoNotLaunch;
        bool bStored;
        bool bStep;
    };
    for (const Case& c : {Case{IDCANCEL, TRUE, false, false}, Case{IDOK, FALSE, true, true}}) {
        SCOPED_TRACE(c.nResult);
        tagUnifyScoreOptions shown;
        // 2 is neither TRUE nor FALSE, so the comparison below fails if the command never hands a
        // value to the dialog.
        BOOL bShownDoNotLaunch = 2;
        SetUnifyScoreDialogRunner([&](tagUnifyScoreOptions& options, BOOL& bDoNotLaunch) {
            shown = options;
            bShownDoNotLaunch = bDoNotLaunch;
            bDoNotLaunch = c.bDoNotLaunch;
            options.bTimeSignatures = TRUE;
            return c.nResult;
        });
        // Read anew in each pass, because the first one has already stored false. The second
        // dialog must therefore open with "do not launch" set.
        const bool bBefore = GetSettings()->GetVisibleBoolOr(CScoreContext::PROPERTY_UNIFY_AFTER_RECOGNITION, true);
        const size_t nSteps = document.history.GetUndoCount();
        EXPECT_EQ(context.UnifyScore(), c.nResult == IDOK ? TRUE : FALSE);
        EXPECT_EQ(shown.nKeyBasis, 0) << "two staves: the topmost staff line";
        EXPECT_EQ(bShownDoNotLaunch, bBefore ? FALSE : TRUE);
        EXPECT_EQ(GetSettings()->GetVisibleBoolOr(CScoreContext::PROPERTY_UNIFY_AFTER_RECOGNITION, true), c.bStored);
        if (!c.bStep) {
            EXPECT_EQ(document.history.GetUndoCount(), nSteps) << "Cancel changes nothing";
        } else if (document.history.GetUndoCount() > nSteps) {
            EXPECT_EQ(LastStepName(), "Zivez Iraze");
        }
    }
    // Six staves in a part: based on the first measure.
    for (int i = Systems().GetStaffCount(); i <= 5; ++i)
        Systems().InsertStaff(nullptr, CStaff::kindNormal, i);
    // The loop above starts at the present staff count, so with two staves it inserts indices 2 to
    // 5 and makes six. The dialog is cancelled, as only its preset matters here.
    tagUnifyScoreOptions shown;
    SetUnifyScoreDialogRunner([&](tagUnifyScoreOptions& options, BOOL&) {
        shown = options;
        return IDCANCEL;
    });
    context.UnifyScore();
    EXPECT_EQ(shown.nKeyBasis, 1);
}

TEST_F(StructureCommandTest, BracketingAppliesTheDialogsGroupingAndCancelChangesNothing)
{
    ASSERT_TRUE(document.bLoaded);
    const auto before = WrittenScore(document.score);
    SetBracketDialogRunner([](CStaffGroupingSnapshot&) { return IDCANCEL; });
    // Taken before the cancelled call, because that call must leave the bytes alone and still
    // raise a new layout revision.
    const int nRevision = document.score.GetLayoutRevision();
    EXPECT_FALSE(context.EditBracketing());
    EXPECT_TRUE(WrittenScore(document.score) == before);
    EXPECT_NE(document.score.GetLayoutRevision(), nRevision) << "a cancelled dialog lays the part out again";
    // Adds the bracket flag to each entry of the snapshot and keeps its other flags. The dialog
    // works on the snapshot, and the staves receive the result only after IDOK.
    SetBracketDialogRunner([](CStaffGroupingSnapshot& groups) {
        for (int i = 0; i < groups.GetCount(); ++i)
            groups.SetFlags(i, groups.GetFlags(i) | CStaff::flagBracketGroup);
        groups.Normalize();
        return IDOK;
    });
    const int nFlags = Staff(0).GetFlags();
    EXPECT_TRUE(context.EditBracketing());
    EXPECT_NE(Staff(0).GetFlags(), nFlags);
    // The expected count before is 0, so this also proves that the cancelled dialog left no step
    // behind.
    ExpectOneStepThatUndoRestores(before, 0, "Change bracketing");
}

TEST_F(StructureCommandTest, ControllerCommandsScaleByTheirCommandsFactorInTheScoresOwnStep)
{
    ASSERT_TRUE(document.bLoaded);
    const struct {
        UINT nID;
        UINT nFirst;
        double dFactor;
    } factors[] = {
        {33140, CScoreContext::ID_NORMALIZE_VELOCITY_FIRST, 0.2}, {33143, CScoreContext::ID_NORMALIZE_VELOCITY_FIRST, 0.8},
        {33144, CScoreContext::ID_NORMALIZE_TEMPO_FIRST, 0.2},    {33146, CScoreContext::ID_NORMALIZE_TEMPO_FIRST, 0.6},
    };
    // Neighbouring ids differ by 0.2: 33140 gives 0.2 and 33143, three further on, gives 0.8. The
    // tempo ids count from their own first id, so 33144 is back at 0.2 and 33146 gives 0.6.
    for (const auto& f : factors)
        EXPECT_DOUBLE_EQ(CScoreContext::NormalizeFactor(f.nID, f.nFirst), f.dFactor) << f.nID;

    const auto before = WrittenScore(document.score);
    if (context.NormalizeVelocity(0.8)) {
        ExpectOneStepThatUndoRestores(before, 0, "Change velocity");
    } else {
        EXPECT_TRUE(WrittenScore(document.score) == before);
    }
    // The reset has already run when the arguments are worked out, so one is taken off the count
    // to get the number of steps before it. The old bytes still serve because the velocity step
    // was undone.
    if (context.ResetTempoControllers())
        ExpectOneStepThatUndoRestores(before, document.history.GetUndoCount() - 1, "Edit tempo");
    EXPECT_EQ(document.manager.GetNesting(), 0);
}

TEST_F(StructureCommandTest, TheRulersShowTheLinesRowsAndHeaderMarkersAndEachDragChangesItsValue)
{
    ASSERT_TRUE(document.bLoaded);
    // Gives each line abbreviated names, so the marker with id 768 appears. Without this setting
    // the fixture shows no names and has no such marker.
    SetDocumentInt(CLayoutLine::PROPERTY_STAFF_NAMES, CLayoutLine::namesAbbreviated);
    RecordedMarkers vertical;
    RecordedMarkers horizontal;
    context.GetRulerMarkers(vertical, horizontal);
    CLayoutLine& line = Line(0);
    const tagScorePage page = context.GetCurrentPage()->GetPageRecord();
    const int nRows = line.GetRowCount();
    ASSERT_EQ(nRows, 2);
    const CLayoutStaffRow& row0 = *line.GetRows()[0];
    const CLayoutStaffRow& row1 = *line.GetRows()[1];
    const int nTop1 = line.GetRowTop(&row1);
    // Markers that belong to a row add the row's index to a base id: 1280 is the top of row 0 and
    // 1281 that of row 1. Indents are measured inside the page margins, so the margin is added on
    // the left and taken off the width on the right.
    std::map<int, int> expected = {
        {256, line.GetLeftIndent() + page.leftMargin},
        {512, page.width - line.GetRightIndent() - page.rightMargin},
        {768, line.GetNameOffset() + page.leftMargin},
        {1024, line.GetRowsTop()},
        {1280, line.GetRowTop(&row0)},
        {1281, nTop1},
        {1536, line.GetRowTop(&row0) + row0.GetStaffHeight()},
        {1537, nTop1 + row1.GetStaffHeight()},
        {1793, nTop1 + row1.GetStaffHeight() + row1.GetSpaceBelow()},
    };
    // The title marker exists only when the page keeps space for a title, so its absence must not
    // fail the comparison.
    if (context.GetCurrentPage()->GetTitleSpace() > 0)
        expected[2560] = Part().GetParam(2) + page.topMargin + context.GetCurrentPage()->GetTitleSpace();
    std::map<int, int> shownPositions;
    // Markers of both rulers go into one map by id. Comparing whole maps catches a missing marker,
    // a wrong position and an extra marker alike.
    for (const auto& [nID, marker] : horizontal.markers)
        shownPositions[nID] = marker.nPosition;
    for (const auto& [nID, marker] : vertical.markers)
        shownPositions[nID] = marker.nPosition;
    EXPECT_EQ(shownPositions, expected);
    // A COLORREF holds red in its low byte, so 255 is pure red and 0xFF0000 is pure blue.
    EXPECT_EQ(vertical.markers[1280].crFill, 255u);
    EXPECT_EQ(vertical.markers[1536].crFill, 0xFF0000u);
    EXPECT_EQ(vertical.markers[1024].bSimple, 1);
    EXPECT_EQ(horizontal.markers[768].bSide, 0);

    // Each marker dragged 300 units on: its value follows, in one step.
    const int nDrag = 300;
    // read looks the value up through Line or Staff at the time it is called, since the drag
    // rebuilds the layout. nExpected is worked out once from the undragged layout and stays right
    // because each case is undone.
    struct Case {
        int nID;
        std::function<int()> read;
        int nExpected;
    };
    const int nLineDistance = row1.GetLineSpacing();
    // A move to the right widens the left indent by 300 but narrows the right one, which is
    // measured from the other edge. For 1537 the new staff height becomes a line distance of two
    // steps: a height of 800 over 8 steps gives (800 + 300) * 2 / 8 = 275, and never less than 2.
    const Case cases[] = {
        {256, [&] { return Line(0).GetFirstSystem()->GetLayoutParam(CSystem::paramLeftIndent); },
         line.GetLeftIndent() + nDrag},
        {512, [&] { return Line(0).GetFirstSystem()->GetLayoutParam(CSystem::paramRightIndent); },
         line.GetRightIndent() - nDrag},
        {768, [&] { return Line(0).GetFirstSystem()->GetLayoutParam(CSystem::paramNamePosition); },
         line.GetNameOffset() + nDrag},
        {1024, [&] { return Line(0).GetLastSystem()->GetLayoutParam(CSystem::paramSpaceAbove); },
         line.GetSpaceAbove() + nDrag},
        {1537, [&] { return Staff(1).GetMeasure(0)->GetParam(CMeasure::paramLayoutLength2); },
         std::max(2, (row1.GetStaffHeight() + nDrag) * 2 / (row1.GetTopStep() - row1.GetBottomStep()))},
        {1793, [&] { return Staff(1).GetMeasure(0)->GetParam(CMeasure::paramLayoutLength1); },
         row1.GetSpaceBelow() + nDrag},
    };
    ASSERT_GT(nLineDistance, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        const auto before = WrittenScore(document.score);
        // The command takes the marker's new position on the ruler, not the distance moved, so the
        // drag is added to the position shown before.
        context.ApplyRulerMarker(c.nID, expected[c.nID] + nDrag);
        EXPECT_EQ(c.read(), c.nExpected);
        ExpectOneStepThatUndoRestores(before, 0, "Change position");
    }
    // A row's top: the space moves between it and the row above.
    const auto before = WrittenScore(document.score);
    // Measured from the top of the line, so the comparison depends only on the distances inside
    // it. The space is divided between two rows, and the tolerance of 2 allows for rounding.
    const int nGap = Line(0).GetRowTop(Line(0).GetRows()[1].get()) - Line(0).GetTop();
    context.ApplyRulerMarker(1281, expected[1281] + nDrag);
    EXPECT_NEAR(Line(0).GetRowTop(Line(0).GetRows()[1].get()) - Line(0).GetTop(), nGap + nDrag, 2);
    ExpectOneStepThatUndoRestores(before, 0, "Change position");
    // Unknown ids and rows that do not exist change nothing.
    for (const int nID : {999, 1290, 1792})
        context.ApplyRulerMarker(nID, 1000);
    // 999 fits none of the known bases, 1290 would be row 10 of a line with two rows, and 1792 has
    // no marker for row 0. None of them may leave even an empty step.
    EXPECT_EQ(document.history.GetUndoCount(), 0u);
}

TEST_F(StructureCommandTest, HandZoomExportAndPrintPreviewGiveTheirOwnMarkers)
{
    ASSERT_TRUE(document.bLoaded);
    RecordedMarkers vertical;
    RecordedMarkers horizontal;
    // Changes only the bits covered by the mode mask. Neither mode edits positions, so no markers
    // are offered to drag.
    for (const DWORD dwMode : {CToolPaletteState::MODE_HAND, CToolPaletteState::MODE_ZOOM}) {
        GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_MASK, dwMode);
        context.GetRulerMarkers(vertical, horizontal);
        EXPECT_TRUE(vertical.markers.empty() && horizontal.markers.empty()) << dwMode;
    }
    GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_SELECT);
    context.SetExporting(true);
    context.GetRulerMarkers(vertical, horizontal);
    EXPECT_TRUE(vertical.markers.empty() && horizontal.markers.empty());
    context.SetExporting(false);
    // The names marker only with names on every line, or on the first
    // line; the fixture shows none.
    context.GetRulerMarkers(vertical, horizontal);
    // The document's names setting is untouched in this test, unlike in the one before, so 768 is
    // missing while the left indent marker 256 is still there.
    EXPECT_EQ(horizontal.markers.count(768), 0u);
    EXPECT_EQ(horizontal.markers.count(256), 1u);

    // The recorders are full from the call before, so finding them empty shows that the command
    // clears them even when it has nothing to add.
    view.bPreview = true;
    context.GetRulerMarkers(vertical, horizontal);
    EXPECT_TRUE(vertical.markers.empty() && horizontal.markers.empty()) << "pages not refitted keep no margins";
    Part().GetPageList().mode = PAGE_MODE_FITTED;
    document.score.InvalidateLayout(nullptr);
    context.EnsureSynced();
    context.GetRulerMarkers(vertical, horizontal);
    // Fitted pages show only their margins in the preview, two markers on each ruler. The order
    // list is compared, so a repeated or additional marker fails too.
    EXPECT_EQ(vertical.order, (std::vector<int>{2048, 2304}));
    EXPECT_EQ(horizontal.order, (std::vector<int>{3072, 3328}));
}

TEST_F(StructureCommandTest, ALineEdgeOrLeftMarginDragWithLineProportionsKeepsEachLinesShares)
{
    ASSERT_TRUE(document.bLoaded);
    ASSERT_EQ(Line(0).GetColumnCount(), 2);
    // The first system's part of the two widths together: 600 and 400 give 0.6. Line(0) is asked
    // for inside the lambda, so each call measures the layout as it is then.
    const auto share = [this] {
        const CLayoutLine& line = Line(0);
        const double dFirst = line.GetSystemAt(0)->GetDisplayWidth();
        return dFirst / (dFirst + line.GetSystemAt(1)->GetDisplayWidth());
    };
    const double dShare = share();
    // The marker stands at the margin plus the left indent, so adding 900 makes the indent 900
    // wider and leaves less room for the two systems.
    context.ApplyRulerMarker(256, Line(0).GetLeftIndent() + context.GetCurrentPage()->GetPageRecord().leftMargin + 900);
    EXPECT_EQ(LastStepName(), "Change position");
    EXPECT_NEAR(share(), dShare, 0.01) << "the line's systems keep their shares";

    view.bPreview = true;
    Part().GetPageList().mode = PAGE_MODE_FITTED;
    document.score.InvalidateLayout(nullptr);
    // Measured again after the switch to fitted pages, because that mode can lay the line out
    // differently. The call also brings the layout up to date before the page record is read.
    const double dFittedShare = share();
    const tagScorePage page = context.GetCurrentPage()->GetPageRecord();
    const size_t nSteps = document.history.GetUndoCount();
    context.ApplyRulerMarker(CScoreContext::MARKER_LEFT_MARGIN, page.leftMargin + 1200);
    EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(context.GetCurrentPage()->GetPageRecord().leftMargin, page.leftMargin + 1200);
    EXPECT_NEAR(share(), dFittedShare, 0.01);
}

TEST_F(StructureCommandTest, RowSpacingSharesTheMoveBetweenARowAndTheRowAboveIt)
{
    ASSERT_TRUE(document.bLoaded);
    // The distance from the top of the line to the top of the row, which is also how
    // AdjustRowSpacing takes its target.
    const auto offsetOf = [this](int nRow) {
        CLayoutLine& line = Line(0);
        return line.GetRowTop(line.GetRows()[static_cast<size_t>(nRow)].get()) - line.GetTop();
    };
    const int nOffset = offsetOf(1);
    const int nAbove = Line(0).GetRows()[1]->GetSpaceAbove();
    const int nBelow = Line(0).GetRows()[0]->GetSpaceBelow();
    struct Case {
        int nRow;
        int nDistance;
        int nExpectedAbove;
        int nExpectedBelowOfPrevious;   // -1: no row above
    };
    // nOffset cancels out, which leaves half of the old spaces plus the 600 added. With 100 above
    // and 200 below the sum is 900, so both become 450, and the row ends up 600 lower.
    const int nShared = (nOffset + 600 + nAbove - nOffset + nBelow) / 2;
    // A distance of 0 would need negative spaces, so both stop at 0. Row 0 has no row above to
    // share with and takes the whole 400 itself.
    const Case cases[] = {
        {1, nOffset + 600, nShared, nShared},
        {1, 0, 0, 0},   // nothing below zero
        {0, offsetOf(0) + 400, Line(0).GetRows()[0]->GetSpaceAbove() + 400, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nDistance);
        const auto before = WrittenScore(document.score);
        // AdjustRowSpacing does not open a step of its own as the ruler command does, so the test
        // wraps it in one. The resource id supplies the name that is checked below.
        document.manager.BeginOperation(IDS_CHANGE_POSITION);
        context.AdjustRowSpacing(c.nRow, c.nDistance);
        document.manager.EndOperation();
        const CMeasure& measure = *Staff(c.nRow).GetMeasure(0);
        // Length 0 of a staff's first bar holds the space above it, and length 1 the space below.
        EXPECT_EQ(measure.GetParam(CMeasure::paramLayoutLength0), c.nExpectedAbove);
        if (c.nExpectedBelowOfPrevious >= 0) {
            EXPECT_EQ(Staff(c.nRow - 1).GetMeasure(0)->GetParam(CMeasure::paramLayoutLength1),
                      c.nExpectedBelowOfPrevious);
        }
        ExpectOneStepThatUndoRestores(before, 0, "Change position");
    }
}

TEST_F(StructureCommandTest, APointMapsOntoTheBarsScannedImageBetweenTheStaffsOuterLines)
{
    ASSERT_TRUE(document.bLoaded);
    CMeasure& measure = *Staff(0).GetMeasure(0);
    // Gives the bar an image on page 3, 400 wide and 100 high, so the expected points are easy to
    // work out by hand.
    measure.SetImageRegionRecorded(nullptr, tagImageRegion(3, RECT{1000, 2000, 1400, 2100}));
    CLayoutStaffRow& row = *Line(0).FindRowOfStaff(&Staff(0));
    CPaintContext& paint = context.GetPaintContext();
    paint.SetCurrentStaff(&row);
    const int nLeft = row.GetLeft() + row.GetMeasureX(&measure);
    const int nWidth = measure.GetSystem()->GetDisplayWidth();
    // The two steps lie 8 apart, the outer lines of a five-line staff. Image heights grow
    // downwards, so the bottom line maps to 2100 and the top line to 2000.
    const int yBottom = paint.StepToY(0x88000);
    const int yTop = paint.StepToY(0x88008);
    struct Case {
        int x;   // score units
        int y;   // device
        CPoint ptExpected;
    };
    // The share of the bar's width carries over to the image: a quarter of the way gives 1000 +
    // 400 / 4 = 1100, and half way between the lines gives 2050.
    const Case cases[] = {
        {nLeft, yBottom, CPoint(1000, 2100)},
        {nLeft + nWidth / 2, yTop, CPoint(1200, 2000)},
        {nLeft + nWidth / 4, (yTop + yBottom) / 2, CPoint(1100, 2050)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        context.SetCurrentObject(nullptr);
        int nPage = 0;
        const CPoint pt = context.MapToPageImage(CPoint(paint.ToDevice(c.x), c.y), nPage);
        EXPECT_EQ(nPage, 3);
        // The point passes through whole device pixels on its way, so it can come back a few units
        // off. The tolerance of 4 allows for that.
        EXPECT_NEAR(pt.x, c.ptExpected.x, 4);
        EXPECT_NEAR(pt.y, c.ptExpected.y, 4);
    }
}

TEST_F(StructureCommandTest, VoiceTablesListEachStaffsVoicesAndAreZeroedFirst)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext::VoiceTable staves;
    CScoreContext::VoiceTable rows;
    // Filled with 7, which is neither 0 nor 1, so an entry the command fails to write stands out,
    // also in the rows beyond the last staff.
    for (auto* pTable : {&staves, &rows})
        for (auto& row : *pTable)
            std::fill(std::begin(row), std::end(row), 7);
    context.GetStaffVoiceTable(staves);
    context.GetLineVoiceTable(rows);
    for (int nStaff = 0; nStaff < 100; ++nStaff) {
        for (int v = 0; v < 4; ++v) {
            bool bUsed = false;
            // The staff count is tested before the staff is looked up, so for indices past the
            // last staff the loop ends at once and the entry is expected to be 0.
            for (int k = 0; nStaff < Systems().GetStaffCount() && k < Systems().GetSystemCount(); ++k)
                bUsed = bUsed || Staff(nStaff).GetMeasure(k)->HasVoice(v);
            EXPECT_EQ(staves[nStaff][v], bUsed ? 1 : 0) << nStaff << " " << v;
            // Both systems share the first line of the fixture and its rows follow the staves, so
            // the line's table must match the one by staff.
            EXPECT_EQ(rows[nStaff][v], bUsed ? 1 : 0) << nStaff << " " << v;
        }
    }
}

TEST_F(StructureCommandTest, TheDrumTrackDialogsAnswerIsOneStepAndCancelChangesNothing)
{
    ASSERT_TRUE(document.bLoaded);
    const auto before = WrittenScore(document.score);
    SetAutoDrumTrackDialogRunner([](CScore&, CAutoDrumTrack&, CPart*&) { return IDCANCEL; });
    EXPECT_FALSE(context.EditAutomaticDrumTrack());
    EXPECT_EQ(document.history.GetUndoCount(), 0u);
    CPart* const pBefore = document.score.GetDrumTrackPart();
    const int nEntries = document.score.GetDrumTrack().GetCount();
    // An address that is neither null nor a real part. If the runner were never called, the
    // comparison with pBefore would fail even when the score has no drum-track part.
    CPart* pShown = reinterpret_cast<CPart*>(1);
    SetAutoDrumTrackDialogRunner([&](CScore&, CAutoDrumTrack& track, CPart*& pPart) {
        pShown = pPart;
        CDrumData pattern;
        pattern.SetName("Rock 1");
        track.Append(pattern);
        // Always answers with something other than what was offered, a part for null and null for
        // a part, so the change can be seen from either starting state.
        pPart = pPart == nullptr ? &Part() : nullptr;
        return IDOK;
    });
    EXPECT_TRUE(context.EditAutomaticDrumTrack());
    // The runner refers to local variables of this test, so it is taken out as soon as it has
    // answered.
    SetAutoDrumTrackDialogRunner({});
    EXPECT_EQ(pShown, pBefore) << "the dialog starts from the score's drum-track part";
    EXPECT_EQ(document.score.GetDrumTrack().GetCount(), nEntries + 1);
    EXPECT_EQ(document.score.GetDrumTrackPart(), pBefore == nullptr ? &Part() : nullptr);
    ExpectOneStepThatUndoRestores(before, 0, "Change automatic drum track pattern");
    // Checked on the live objects as well as in the bytes: the undo must bring back both the
    // chosen part and the number of patterns.
    EXPECT_EQ(document.score.GetDrumTrackPart(), pBefore);
    EXPECT_EQ(document.score.GetDrumTrack().GetCount(), nEntries);
}

} // namespace
} // namespace tv
