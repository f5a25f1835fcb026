// Erasing by click in Delete-by-group mode on a two-staff score: what each
// click removes, the name of its undo step and that undoing it gives the
// score back byte for byte.

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Score/BarlineChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../TestData.h"
#include "../ScoreFileBytes.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::WrittenScore;

// A score document with a working undo history, so that a click's step can be named, counted and
// undone. The other services get fixed answers: there is no MIDI root, and the modified and
// autosave notices do nothing.
class EraseDocument : public CScoreDocument, public COperationDocument {
public:
    EraseDocument()
    {
        // The property sets are made before the load, because the score receives this document and
        // can ask it for its properties while reading.
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/score_v586.zuz"), nullptr);
        // A file that cannot be read is not handed to the score, and bLoaded stays false.
        bLoaded = reader.LoadFile() && score.LoadZuz(this, reader);
        // Marks the layout out of date, so that the editing context builds it anew.
        score.InvalidateLayout(nullptr);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    COperationManager* GetOperationManager() override { return &manager; }
    BOOL SetBusy(BOOL) override { return FALSE; }
    CScorePathRoot* GetScorePathRoot() override { return &score; }
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    bool bLoaded = false;
    CScore score;
    COperationHistory history{this};
    // Declared after history, whose address it takes. m_counter is built later than the manager,
    // so its address can be kept here, but the counter itself is ready only when the constructor's
    // body runs.
    COperationManager manager{this, &history, &m_counter};

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{1000};
};

// Gives the editing context a view without a window: no device context to draw on, a fixed client
// area of 800 x 600 and requests that do nothing. The tests judge the score, not pixels.
class EraseView : public IEditingView {
public:
    CDC* GetEditingDC() override { return nullptr; }
    void ReleaseEditingDC(CDC*) override {}
    void ScrollToPoint(CPoint, int, BOOL) override {}
    CPoint GetEditingScrollPosition() const override { return {}; }
    CRect GetEditingClientRect() const override { return CRect(0, 0, 800, 600); }
    void SetEditingTimer(UINT_PTR, UINT) override {}
    void KillEditingTimer(UINT_PTR) override {}
    void RepaintView() override {}
    void RepaintRect(const CRect&) override {}
    void UpdateAllViews() override {}
    void UpdateRulers() override {}
    BOOL IsInPrintPreview() const override { return FALSE; }
    IEditingView* GetPartnerEditingView() const override { return nullptr; }
};

// The palette as the test found it, and no message box hook.
class EraseToolScope {
public:
    EraseToolScope() : m_table(ToolFlagTable()), m_dwModes(GetToolPaletteState().GetModeFlags()) {}
    ~EraseToolScope()
    {
        ToolFlagTable() = m_table;
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
        // A test's hook can capture its local variables by reference, so it must not stay
        // installed for the tests that follow.
        SetMessageBoxHook({});
    }
    EraseToolScope(const EraseToolScope&) = delete;
    EraseToolScope& operator=(const EraseToolScope&) = delete;

private:
    std::array<BYTE, 179> m_table;
    DWORD m_dwModes;
};

// Delete-by-group mode with only these tools selected (none: no tool).
void UseEraseTools(std::initializer_list<int> tools)
{
    CToolPaletteState& state = GetToolPaletteState();
    state.ClearToolSelection(TRUE);
    for (const int nTool : tools)
        state.SelectTool(nTool);
    state.SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_DELETE);
}

// Keeps the measure's order and leaves out chunks of other types. The pointers are borrowed from
// the measure, so collect them again after an erase or an undo.
std::vector<CVerticalEventChunk*> EraseColumnsOf(const CMeasure& measure)
{
    std::vector<CVerticalEventChunk*> columns;
    for (const auto& pChunk : measure.GetChunks()) {
        if (auto* pColumn = TagCast<CVerticalEventChunk>(pChunk.get()))
            columns.push_back(pColumn);
    }
    return columns;
}

class EraseByClickTest : public testing::Test {
protected:
    EraseByClickTest()
    {
        // The zoom is set before the first sync, so the layout is built with it in place.
        context.SetZoom(4.0);
        context.SyncWithScore();
    }

    CMeasure* Measure(int nStaff, int nBar) const
    {
        // Each bar is a system of its own here, so the bar picks the system and the staff picks
        // the measure within it. Both count from 0, in the first part.
        return document.score.GetPart(0)->GetSystemManager()->GetSystem(nBar)->GetMeasure(nStaff);
    }
    CLayoutStaffRow& Row(int nStaff)
    {
        // An edit can leave the layout out of date, so it is brought up to date before a row is
        // handed out. Fetch the row again after each edit instead of keeping the reference.
        context.EnsureSynced();
        return *context.GetCurrentPage()->GetFirstLine()->GetRows()[static_cast<size_t>(nStaff)];
    }
    // The pointer over the middle of the chunk's item at the step, then the
    // erase click there.
    void EraseOn(int nStaff, const CChunk& chunk, int nStep)
    {
        CLayoutStaffRow& row = Row(nStaff);
        // The row's items have to exist before the chunk can look for its own among them.
        row.EnsureItemsBuilt();
        const CDisplayItem* pItem = chunk.FindDisplayItem(&row);
        // A fatal failure here leaves just this helper; the calling test runs on without the
        // click.
        ASSERT_NE(pItem, nullptr);
        CPaintContext& paint = context.GetPaintContext();
        paint.SetCurrentStaff(&row);
        // The item's edges count from the row's left: edges 100 and 140 in a row starting at 300
        // give a score x of 300 + 120 = 420. The height comes from the step, so the staff must
        // already be current.
        const tagClickRecord record = context.MakeClickRecord(
            CPoint(paint.ToDevice(row.GetLeft() + (pItem->GetLeft() + pItem->GetRight()) / 2), paint.StepToY(nStep)),
            0);
        // The hit test chooses the current object, and the erase follows at the same point, as a
        // pointer move comes before a click.
        context.HitTestAndSetCurrent(record, FALSE, 0);
        context.EraseAtPoint(record.ptLogical);
    }
    std::string LastStepName() const
    {
        // With nothing in the history there is no current step, and the name is empty.
        const CMultiOperation* pStep = document.history.GetCurrentOperation();
        return pStep != nullptr ? std::string(pStep->GetName().GetString()) : std::string();
    }
    void ExpectUndoRestores(const ZuzBytes& before)
    {
        ASSERT_GT(document.history.GetUndoCount(), 0u);
        // One step is undone, so the bytes match only if the click put all its changes into a
        // single step.
        document.history.Undo();
        EXPECT_TRUE(WrittenScore(document.score) == before) << "undo gives the score back";
        // The layout still describes the score before the undo, and the next click needs one built
        // from the restored score.
        document.score.InvalidateLayout(nullptr);
    }
    CStemChunk* FirstStem(int nStaff, int nBar) const
    {
        // Looks at the first voice alone and skips columns where it holds something other than a
        // stem. Returns null when the bar has none.
        for (CVerticalEventChunk* pColumn : EraseColumnsOf(*Measure(nStaff, nBar))) {
            if (auto* pStem = TagCast<CStemChunk>(pColumn->GetVoiceChunk(0)))
                return pStem;
        }
        return nullptr;
    }

    // Declared first and so destroyed last, after the context, the view and the document.
    EraseToolScope tools;
    EraseDocument document;
    EraseView view;
    // The context keeps working with the document and the view, so it is declared after them and
    // dies before them.
    CScoreContext context{&document.score, &document.manager, &view};
};

TEST_F(EraseByClickTest, WithoutToolAStemGoesWithItsColumnWhenItWasTheOnlyVoice)
{
    ASSERT_TRUE(document.bLoaded);
    UseEraseTools({});
    CMeasure* pMeasure = Measure(0, 0);
    CStemChunk* pStem = FirstStem(0, 0);
    ASSERT_NE(pStem, nullptr);
    CVerticalEventChunk* pColumn = pStem->GetVerticalEvent();
    // The column may go only if no other voice needs it, so the test first makes sure that this
    // stem stands alone.
    ASSERT_EQ(pColumn->CountVoices(FALSE), 1);
    const size_t nColumns = EraseColumnsOf(*pMeasure).size();
    // The snapshot is taken right before the click, so undo is measured against exactly the state
    // that the click found.
    const ZuzBytes before = WrittenScore(document.score);
    EraseOn(0, *pStem, pStem->GetFirstHead()->GetPitchPosition());
    EXPECT_EQ(EraseColumnsOf(*pMeasure).size(), nColumns - 1) << "the emptied column goes too";
    EXPECT_EQ(LastStepName(), "Delete note");
    ExpectUndoRestores(before);
}

TEST_F(EraseByClickTest, DotToolTakesADotAwayAndLeavesAnUndottedNoteUndotted)
{
    CStemChunk* pStem = FirstStem(0, 0);
    ASSERT_NE(pStem, nullptr);
    const int nStep = pStem->GetFirstHead()->GetPitchPosition();
    UseEraseTools({TOOL_DOT});
    ASSERT_EQ(pStem->GetDots(), 0);
    EraseOn(0, *pStem, nStep);
    EXPECT_EQ(pStem->GetDots(), 0) << "dots never go below 0";

    // The dots are set before the snapshot, so the click must go from 2 to 1 and undo must return
    // to 2, not to the 0 that the file had.
    pStem->SetDots(nullptr, 2, FALSE);
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    EraseOn(0, *pStem, nStep);
    EXPECT_EQ(pStem->GetDots(), 1);
    EXPECT_EQ(LastStepName(), "Change number of dots");
    ExpectUndoRestores(before);
}

TEST_F(EraseByClickTest, AnArticulationToolRemovesItsMarkOrEveryMarkOfAllSelectedStems)
{
    CStemChunk* pFirst = FirstStem(0, 0);
    CStemChunk* pSecond = FirstStem(1, 0);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // Both stems get the same three marks, so the checks can tell one mark removed from all
    // removed, and one stem from both. The block is copied, changed and put back whole.
    for (CStemChunk* pStem : {pFirst, pSecond}) {
        CStemChunk::Articulations block = pStem->GetArticulations();
        block[CStemChunk::artStaccato] = 1;
        block[CStemChunk::artAccent] = 1;
        block[CStemChunk::artTenuto] = 1;
        pStem->ChangeArticulations(nullptr, block);
    }
    document.score.InvalidateLayout(nullptr);
    UseEraseTools({TOOL_STACCATO});
    const int nStep = pFirst->GetFirstHead()->GetPitchPosition();

    // Unselected: only the tool's own mark.
    ZuzBytes before = WrittenScore(document.score);
    EraseOn(0, *pFirst, nStep);
    EXPECT_EQ(pFirst->GetArticulations()[CStemChunk::artStaccato], 0);
    EXPECT_EQ(pFirst->GetArticulations()[CStemChunk::artAccent], 1);
    // The second stem keeps its staccato, because without a selection the click reaches just the
    // stem under it.
    EXPECT_EQ(pSecond->GetArticulations()[CStemChunk::artStaccato], 1);
    EXPECT_EQ(LastStepName(), "Delete articulation");
    // Besides checking the undo, this gives the first stem its staccato back, so the second half
    // starts from all three marks again.
    ExpectUndoRestores(before);

    // Selected: every mark of every selected stem.
    pFirst->Select();
    pSecond->Select();
    before = WrittenScore(document.score);
    // The staccato tool is still the one selected; the selection alone makes the accent and the
    // tenuto go too.
    EraseOn(0, *pFirst, nStep);
    for (const CStemChunk* pStem : {pFirst, pSecond}) {
        const CStemChunk::Articulations& block = pStem->GetArticulations();
        EXPECT_EQ(block[CStemChunk::artStaccato], 0);
        EXPECT_EQ(block[CStemChunk::artAccent], 0);
        EXPECT_EQ(block[CStemChunk::artTenuto], 0);
    }
    // A single undo has to bring back the marks of both stems.
    ExpectUndoRestores(before);
}

TEST_F(EraseByClickTest, CancellingTheSystemEndQuestionLeavesTheBarline)
{
    CLayoutStaffRow& row = Row(0);
    row.EnsureItemsBuilt();
    CDisplayItem* pItem = nullptr;
    const CSystem* pSystem = Measure(0, 0)->GetSystem();
    // Either barline of the system will do: the right one is tried first, and the first that has
    // an item in this row is taken. pItem stays null if neither has one.
    for (const CBarlineChunk* pBarline : {pSystem->GetRightBarline(), pSystem->GetLeftBarline()}) {
        if (pBarline != nullptr && (pItem = pBarline->FindDisplayItem(&row)) != nullptr)
            break;
    }
    ASSERT_NE(pItem, nullptr);
    // Adds the bit to the flags already set; the cast is needed because the OR yields an int.
    pItem->SetFlags(static_cast<WORD>(pItem->GetFlags() | 0x4));
    std::vector<std::string> asked;
    // The hook answers in the user's place, so no dialog waits for input, and it notes each text
    // to show how often the question came.
    SetMessageBoxHook([&asked](QMessageBox& box) {
        asked.push_back(box.text().toStdString());
        return QMessageBox::Cancel;
    });
    const ZuzBytes before = WrittenScore(document.score);
    const size_t nSteps = document.history.GetUndoCount();
    // Called directly with the item, without a hit test or an erase click before it.
    context.DeleteBarline(pItem);
    ASSERT_EQ(asked.size(), 1u);
    // A result of 0 from rfind with start 0 means that the text begins with this phrase; what
    // follows it is left open.
    EXPECT_EQ(asked[0].rfind("Removing a barline at the end of a system", 0), 0u);
    // Cancelling must not leave an empty step in the history either, which the byte comparison
    // alone would not show.
    EXPECT_EQ(document.history.GetUndoCount(), nSteps);
    EXPECT_TRUE(WrittenScore(document.score) == before);
}

} // namespace
} // namespace tv
