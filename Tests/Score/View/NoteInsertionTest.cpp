// Palette insertion of notes, rests and dots: clicks with the palette's
// tools on a two-staff score, each checked for what it made, the name of
// its undo step and that undoing it gives the score back byte for byte.

#include "IO/ZuzReader.h"
#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/StaffPositionWord.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../TestData.h"
#include "../ScoreFileBytes.h"
#include "EditingTestDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::WrittenScore;

using NoteInsertDocument = viewtest::EditingTestDocument;
using NoteInsertView = viewtest::EditingTestView;

// The palette's tools and modes as the test found them.
class NoteToolScope {
public:
    // Keeps a copy of the whole flag table and of the mode bits. The palette state is reached
    // through free functions, not through the fixture, so whatever a test selects would otherwise
    // still be selected when the next test starts.
    NoteToolScope() : m_table(ToolFlagTable()), m_dwModes(GetToolPaletteState().GetModeFlags()) {}
    ~NoteToolScope()
    {
        // Writes the table back as one block instead of selecting tools again, so the result does
        // not depend on what SelectTool does to other tools.
        ToolFlagTable() = m_table;
        // The mask covers all bits, so a mode that a test switched on is cleared again and not
        // just the modes that were on before.
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
    }
    // A copy would write the saved state back a second time from its own destructor, possibly over
    // a selection made in between.
    NoteToolScope(const NoteToolScope&) = delete;
    NoteToolScope& operator=(const NoteToolScope&) = delete;

private:
    // The length has to match the table behind ToolFlagTable(): std::array types of different
    // lengths do not convert into each other, so a table that grows shows up here as a compile
    // error.
    std::array<BYTE, 179> m_table;
    DWORD m_dwModes;
};

// Only these tools selected, in insert mode with the extra mode bits.
void UseNoteTools(std::initializer_list<int> tools, DWORD dwExtraModes = 0)
{
    CToolPaletteState& state = GetToolPaletteState();
    // Clearing comes first, so every call starts from no tool. A dot or beam tool from the
    // previous case cannot join the tools of this one.
    state.ClearToolSelection(TRUE);
    for (const int nTool : tools)
        state.SelectTool(nTool);
    // With the full mask the modes are replaced, not added to. A case that passes 0 after one that
    // passed MODE_STEM_INVERTED therefore runs with insert mode alone.
    state.SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_INSERT | dwExtraModes);
}

// Pitch positions count in staff steps, a line or a space each, and the cases add steps to these
// two constants directly. MIDDLE_LINE + 4 is the top line, so MIDDLE_LINE + 15 lies eleven steps
// above the staff.
constexpr int MIDDLE_LINE = PITCH_MIDDLE_LINE;
constexpr int BOTTOM_LINE = MakePitchPosition(STAFF_STEP_BOTTOM_LINE);

// Lists the columns in the order of the measure's chunks and skips chunks of other kinds. The
// pointers are borrowed from the measure. Tests index the list by place, [0] for the first chord
// and back() for the rest, so take a new list once a column has been added or undone.
std::vector<CVerticalEventChunk*> ColumnsOf(const CMeasure& measure)
{
    std::vector<CVerticalEventChunk*> columns;
    for (const auto& pChunk : measure.GetChunks()) {
        if (auto* pColumn = TagCast<CVerticalEventChunk>(pChunk.get()))
            columns.push_back(pColumn);
    }
    return columns;
}

// The column of the measure that is not among the earlier ones.
CVerticalEventChunk* NewColumn(const CMeasure& measure, const std::vector<CVerticalEventChunk*>& before)
{
    // Compares addresses, not positions, so the new column is found wherever it was put. The
    // result is null if the click made no column or joined an existing one, which callers use as
    // their failure check. The list passed in must have been taken right before the click.
    for (CVerticalEventChunk* pColumn : ColumnsOf(measure)) {
        if (std::find(before.begin(), before.end(), pColumn) == before.end())
            return pColumn;
    }
    return nullptr;
}

// The context over the fixture's first line at a zoom fine enough for
// single steps; every click is the mouse's: a hit test, then the insertion.
class NoteInsertionTest : public testing::Test {
protected:
    NoteInsertionTest()
    {
        // The zoom is set before the sync, so the sync already runs at the zoom the clicks are
        // converted with.
        context.SetZoom(4.0);
        context.SyncWithScore();
    }

    CPart* Part() const { return document.score.GetPart(0); }
    // The measure of the staff (0 top) in the bar (0 first).
    CMeasure* Measure(int nStaff, int nBar) const
    {
        // A system here is one bar across the staves, so the bar picks the system and the staff
        // picks the measure inside it. Mixing up the two arguments still compiles, as both are
        // plain ints.
        return Part()->GetSystemManager()->GetSystem(nBar)->GetMeasure(nStaff);
    }
    // The laid-out row of the staff on the current page's first line.
    CLayoutStaffRow& Row(int nStaff)
    {
        // An edit or an undo leaves the layout out of date, so it is synced before the page is
        // read. The reference points into that layout: fetch the row again after a change instead
        // of keeping it.
        context.EnsureSynced();
        return *context.GetCurrentPage()->GetFirstLine()->GetRows()[static_cast<size_t>(nStaff)];
    }
    // The row's x of a chunk position of the measure.
    int XOfPosition(const CLayoutStaffRow& row, const CMeasure& measure, int nPosition) const
    {
        // Positions run over 32768 parts of the measure's layout width. Position 8192 in a width
        // of 400 gives 8192 * 400 / 32768 = 100 units right of the layout's left edge. The product
        // is taken in long long because in 32 bits it would overflow for high positions in widths
        // from about 65536 on.
        return row.GetMeasureX(&measure) + measure.GetLayoutLeft()
               + static_cast<int>(static_cast<long long>(nPosition) * measure.GetLayoutWidth() / 32768);
    }
    // A new column lands at the position when the click is this far right
    // of it: the cursor's head stands left of the pointer.
    int ColumnShift(const CLayoutStaffRow& row, bool bGrace = false) const
    {
        // Nine eighths of a line spacing, and half of that for a grace note. With a spacing of 80
        // the shift is 90, or 45 for grace. Multiplying before dividing keeps the integer rounding
        // to the last step.
        return row.GetLineSpacing() * 9 / (bGrace ? 16 : 8);
    }
    tagClickRecord Record(const CLayoutStaffRow& row, int xInRow, int nStep)
    {
        // The row must be made the paint context's current staff before the point is converted,
        // because StepToY takes just a step and has to know which staff it is counted on. xInRow
        // is relative to the row, so the row's own left is added before the change to device
        // coordinates.
        CPaintContext& paint = context.GetPaintContext();
        paint.SetCurrentStaff(&row);
        return context.MakeClickRecord(CPoint(paint.ToDevice(row.GetLeft() + xInRow), paint.StepToY(nStep)), 0);
    }
    // The pointer comes to the point, over the nearest row, and presses.
    void Click(int nStaff, int xInRow, int nStep, BOOL bPrimary = TRUE)
    {
        // One record serves both calls. The hit test sets the current object and the insertion
        // works from it, so leaving out the hit test would apply the tool to whatever an earlier
        // click had left current.
        const tagClickRecord record = Record(Row(nStaff), xInRow, nStep);
        context.HitTestAndSetCurrent(record, FALSE, 0);
        context.InsertPaletteSymbol(record, bPrimary);
    }
    // A click where a new column at the position would stand.
    // A rest's column stands at the click itself.
    void ClickFree(int nStaff, int nBar, int nPosition, int nStep, BOOL bPrimary = TRUE, bool bGrace = false)
    {
        const CLayoutStaffRow& row = Row(nStaff);
        // Reads from the palette whether a rest tool is in use, so the tools must be selected
        // before this is called. The range check relies on the rest tools being numbered without
        // gaps from breve to 128th. Grace is not read from the palette: the caller has to pass
        // bGrace when a grace tool is selected.
        const bool bRest = GetToolPaletteState().GetSelectedToolInRange(TOOL_REST_BREVE, TOOL_REST_128TH) != 0;
        Click(nStaff, XOfPosition(row, *Measure(nStaff, nBar), nPosition) + (bRest ? 0 : ColumnShift(row, bGrace)),
              nStep, bPrimary);
    }
    // A click on the middle of the chunk's item in the staff's row, at the
    // step.
    void ClickOn(int nStaff, const CChunk& chunk, int nStep, BOOL bPrimary = TRUE)
    {
        // The row's display items must be built before the chunk can be looked up among them. Item
        // edges are relative to the row, so their middle can go to Click as it is.
        CLayoutStaffRow& row = Row(nStaff);
        row.EnsureItemsBuilt();
        const CDisplayItem* pItem = chunk.FindDisplayItem(&row);
        // A fatal assertion in a helper leaves just the helper. The test is marked as failed and
        // goes on without the click, so later expectations may fail as a consequence.
        ASSERT_NE(pItem, nullptr);
        Click(nStaff, (pItem->GetLeft() + pItem->GetRight()) / 2, nStep, bPrimary);
    }
    std::string LastStepName() const
    {
        const CMultiOperation* pStep = document.history.GetCurrentOperation();
        // With nothing in the history there is no current operation. The empty name then fails the
        // caller's comparison instead of the null pointer being followed.
        return pStep != nullptr ? std::string(pStep->GetName().GetString()) : std::string();
    }
    // The last step undone: the score is as it was written before.
    void ExpectUndoRestores(const ZuzBytes& before)
    {
        // Stops before undoing with an empty history, so a click that recorded nothing is reported
        // as that and not as a difference in the bytes.
        ASSERT_GT(document.history.GetUndoCount(), 0u);
        document.history.Undo();
        // Compares the score as it would be written to a file, so anything the file format stores
        // has to come back, including values the test does not look at. One step is undone: if an
        // edit made two, the first must be undone before calling this.
        EXPECT_TRUE(WrittenScore(document.score) == before) << "undo gives the score back";
        // The undo is called on the history directly, so the layout is marked stale here. The next
        // Row() then lays out the restored score and not the one with the undone symbol.
        document.score.InvalidateLayout(nullptr);
    }

    // The order of these members matters. The tools are saved first and, as members are destroyed
    // in reverse, put back last, after the context and view are gone. The context takes the
    // addresses of the document's parts and of the view, so it has to stay below both.
    NoteToolScope tools;
    NoteInsertDocument document;
    NoteInsertView view;
    CScoreContext context{&document.score, &document.manager, &view};
};

TEST_F(NoteInsertionTest, EachNoteAndRestToolMakesItsSymbolWhereClickedAsOneStepThatUndoes)
{
    ASSERT_TRUE(document.bLoaded);
    // Bar 1 of the top staff has columns at 4096 (a chord), 14336 (a
    // chord) and 24576 (a rest); 9000 and 20000 are free.
    const struct {
        const char* pszCase;
        int nTool;
        int nStaff;
        int nPosition;   // a free place, or -1 above the rest's column
        int nStep;
        LONG tag;
        // Note values count up from 1 for a breve: 2 is a whole note, 4 a quarter, 5 an eighth and
        // 9 a 128th. Rests use the same numbers.
        int nNoteValue;
        // Equals nStep except for the quarter rest alone in its column, which is clicked at
        // BOTTOM_LINE + 1 and still expected on the middle line.
        int nPitch;   // the head's (the rest's) position
        const char* pszStep;
    } cases[] = {
        {"breve at a free place", TOOL_NOTE_BREVE, 0, 9000, BOTTOM_LINE, CStemChunk::TAG, 1, BOTTOM_LINE, "Insert note"},
        {"whole note", TOOL_NOTE_WHOLE, 0, 9000, BOTTOM_LINE + 1, CStemChunk::TAG, 2, BOTTOM_LINE + 1, "Insert note"},
        {"half note", TOOL_NOTE_HALF, 0, 20000, MIDDLE_LINE, CStemChunk::TAG, 3, MIDDLE_LINE, "Insert note"},
        {"quarter note", TOOL_NOTE_QUARTER, 0, 9000, MIDDLE_LINE + 3, CStemChunk::TAG, 4, MIDDLE_LINE + 3,
         "Insert note"},
        {"eighth note", TOOL_NOTE_EIGHTH, 0, 20000, BOTTOM_LINE - 2, CStemChunk::TAG, 5, BOTTOM_LINE - 2,
         "Insert note"},
        {"16th note", TOOL_NOTE_16TH, 0, 9000, MIDDLE_LINE, CStemChunk::TAG, 6, MIDDLE_LINE, "Insert note"},
        {"32nd note", TOOL_NOTE_32ND, 1, 20000, MIDDLE_LINE - 1, CStemChunk::TAG, 7, MIDDLE_LINE - 1, "Insert note"},
        {"64th note", TOOL_NOTE_64TH, 1, 20000, MIDDLE_LINE + 8, CStemChunk::TAG, 8, MIDDLE_LINE + 8, "Insert note"},
        {"128th note", TOOL_NOTE_128TH, 0, 20000, BOTTOM_LINE + 2, CStemChunk::TAG, 9, BOTTOM_LINE + 2,
         "Insert note"},
        {"ledger line eleven steps above", TOOL_NOTE_QUARTER, 0, 9000, MIDDLE_LINE + 15, CStemChunk::TAG, 4,
         MIDDLE_LINE + 15, "Insert note"},
        {"ledger line eleven steps below", TOOL_NOTE_QUARTER, 1, 9000, BOTTOM_LINE - 11, CStemChunk::TAG, 4,
         BOTTOM_LINE - 11, "Insert note"},
        {"a chord joins the rest's column", TOOL_NOTE_QUARTER, 0, -1, MIDDLE_LINE + 10, CStemChunk::TAG, 4,
         MIDDLE_LINE + 10, "Insert note"},
        {"breve rest", TOOL_REST_BREVE, 0, 9000, MIDDLE_LINE, CRestChunk::TAG, 1, MIDDLE_LINE, "Insert rest"},
        {"quarter rest alone keeps the middle line", TOOL_REST_QUARTER, 0, 20000, BOTTOM_LINE + 1, CRestChunk::TAG, 4,
         MIDDLE_LINE, "Insert rest"},
        {"128th rest", TOOL_REST_128TH, 1, 20000, MIDDLE_LINE, CRestChunk::TAG, 9, MIDDLE_LINE, "Insert rest"},
        {"a rest beside the rest takes the clicked step", TOOL_REST_EIGHTH, 0, -1, MIDDLE_LINE + 10,
         CRestChunk::TAG, 5, MIDDLE_LINE + 10, "Insert rest"},
    };
    // The cases share one score. Each ends by undoing its own step, so the free places stay free
    // and the columns keep their numbers for the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        UseNoteTools({c.nTool});
        // Bytes, undo count and columns are all taken before the click, as each is needed later
        // for comparison with the state after it.
        const ZuzBytes before = WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        CMeasure* pMeasure = Measure(c.nStaff, 0);
        const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
        CDurationChunk* pMade = nullptr;
        if (c.nPosition >= 0) {
            ClickFree(c.nStaff, 0, c.nPosition, c.nStep);
            CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
            ASSERT_NE(pColumn, nullptr);
            // The click is rounded to device coordinates and converted back, so the position is
            // only near the one asked for. For 9000, anything from 8600 to 9400 passes.
            EXPECT_NEAR(pColumn->GetPosition(), c.nPosition, 400);
            // The only symbol of a new column is expected in slot 0, whichever way its stem
            // points.
            pMade = pColumn->GetVoiceChunk(0);
        } else {
            CVerticalEventChunk* pColumn = columns[2];
            // The rest is remembered by address because the new voice may end up in either slot.
            // After the click, the one of the two slots that does not hold this rest has the new
            // symbol.
            const CDurationChunk* pRest = pColumn->GetVoiceChunk(0);
            ClickOn(c.nStaff, *pColumn, c.nStep);
            EXPECT_EQ(ColumnsOf(*pMeasure).size(), columns.size()) << "no new column";
            ASSERT_EQ(pColumn->CountVoices(FALSE), 2);
            pMade = pColumn->GetVoiceChunk(pColumn->GetVoiceChunk(0) == pRest ? 1 : 0);
        }
        ASSERT_NE(pMade, nullptr);
        EXPECT_EQ(pMade->GetTag(), c.tag);
        EXPECT_EQ(pMade->GetNoteValue(), c.nNoteValue);
        // A note has its pitch on the head and a rest has a position of its own, so the shared
        // nPitch is read from a different place for each kind.
        if (const auto* pStem = TagCast<CStemChunk>(pMade)) {
            ASSERT_EQ(pStem->GetHeadCount(), 1);
            EXPECT_EQ(pStem->GetFirstHead()->GetPitchPosition(), c.nPitch);
        } else {
            EXPECT_EQ(static_cast<const CRestChunk*>(pMade)->GetPosition(), c.nPitch);
        }
        // Column, chord and head come into being together but must count as one step, or a single
        // undo would leave part of them behind.
        EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastStepName(), c.pszStep);
        ExpectUndoRestores(before);
    }
}

TEST_F(NoteInsertionTest, AStemPointsDownFromTheMiddleLineUpUnlessInvertedOrRightClicked)
{
    const struct {
        const char* pszCase;
        int nStep;
        DWORD dwModes;
        // FALSE stands for the right button, which reverses the direction just as the inverted
        // mode does. Used together they cancel out: on the middle line, inverted and
        // right-clicked, the stem points down again.
        BOOL bPrimary;
        bool bDown;
        int nVoiceNumber;
    } cases[] = {
        {"on the middle line", MIDDLE_LINE, 0, TRUE, true, 0},
        {"a step below it", MIDDLE_LINE - 1, 0, TRUE, false, 4},
        {"on it, stems inverted", MIDDLE_LINE, CToolPaletteState::MODE_STEM_INVERTED, TRUE, false, 4},
        {"below it, stems inverted", MIDDLE_LINE - 1, CToolPaletteState::MODE_STEM_INVERTED, TRUE, true, 0},
        {"on it, right button", MIDDLE_LINE, 0, FALSE, false, 4},
        {"on it, inverted and right button", MIDDLE_LINE, CToolPaletteState::MODE_STEM_INVERTED, FALSE, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        UseNoteTools({TOOL_NOTE_QUARTER}, c.dwModes);
        const ZuzBytes before = WrittenScore(document.score);
        CMeasure* pMeasure = Measure(0, 0);
        const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
        ClickFree(0, 0, 20000, c.nStep, c.bPrimary);
        CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
        ASSERT_NE(pColumn, nullptr);
        const auto* pStem = TagCast<CStemChunk>(pColumn->GetVoiceChunk(0));
        ASSERT_NE(pStem, nullptr);
        // BOOL is an int and bDown a bool, so the comparison with FALSE brings both to the same
        // type first.
        EXPECT_EQ(pStem->IsStemDown() != FALSE, c.bDown);
        // The sign of the length holds the direction, negative for down. The length itself must be
        // the default both ways, so the sign is dropped here.
        EXPECT_EQ(std::abs(pStem->GetStemLength()), CStemChunk::DEFAULT_STEM_LENGTH);
        // The voice number follows the stem's direction, 0 for down and 4 for up, while the chunk
        // was read from slot 0 in both cases. Slot and voice number are separate things.
        EXPECT_EQ(pStem->GetVoiceNumber(), c.nVoiceNumber);
        ExpectUndoRestores(before);
    }
}

TEST_F(NoteInsertionTest, ANoteToolOnAStemFlipsAddsAHeadOrChangesTheNote)
{
    // The top staff's first chord: a quarter with one head.
    auto* pStem = TagCast<CStemChunk>(ColumnsOf(*Measure(0, 0))[0]->GetVoiceChunk(0));
    ASSERT_NE(pStem, nullptr);
    ASSERT_EQ(pStem->GetHeadCount(), 1);
    // Value, head and length are read from the score before any case runs, and the table is built
    // from them. Every case is undone, so they stay true for the whole loop.
    const int nValue = pStem->GetNoteValue();
    const int nHead = pStem->GetFirstHead()->GetPitchPosition();
    const int nLength = pStem->GetStoredStemLength();
    // A step inside the stem's item, on the side its stem points to.
    const int nFreeStep = nLength > 0 ? nHead + 2 : nHead - 2;
    // Turns a note value back into its tool, counting from the breve: a quarter, value 4, gives
    // TOOL_NOTE_BREVE + 3. This needs the note tools to be numbered in the order of the values.
    const int nValueTool = TOOL_NOTE_BREVE + nValue - 1;
    // Has to differ from the chord's own value, or the click would add a head instead of changing
    // the note. For the quarter here it is the eighth tool.
    const int nOtherTool = nValue == 5 ? TOOL_NOTE_HALF : TOOL_NOTE_EIGHTH;

    const struct {
        const char* pszCase;
        int nTool;
        int nStep;
        BOOL bPrimary;
        const char* pszStep;
        int nValue;
        int nHeads;
        int nLength;
    } cases[] = {
        {"the right button flips the stem only", nValueTool, nFreeStep, FALSE, "Flip selected stems", nValue, 1,
         -nLength},
        {"the right button with another value flips only", nOtherTool, nHead, FALSE, "Flip selected stems", nValue, 1,
         -nLength},
        {"the same value at a free step adds a head", nValueTool, nFreeStep, TRUE, "Add notehead", nValue, 2, nLength},
        {"the same value on its head changes the note", nValueTool, nHead, TRUE, "Change note", nValue, 1, nLength},
        {"another value changes the note", nOtherTool, nFreeStep, TRUE, "Change note", nOtherTool - TOOL_NOTE_BREVE + 1,
         1, nLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        UseNoteTools({c.nTool});
        const ZuzBytes before = WrittenScore(document.score);
        // The same stem pointer is used for all cases. The edits and their undo work on this
        // object in place, so after each undo it has its first value, head and length again.
        ClickOn(0, *pStem, c.nStep, c.bPrimary);
        EXPECT_EQ(LastStepName(), c.pszStep);
        EXPECT_EQ(pStem->GetNoteValue(), c.nValue);
        EXPECT_EQ(pStem->GetHeadCount(), c.nHeads);
        EXPECT_EQ(pStem->GetStoredStemLength(), c.nLength);
        // The first head is the lowest one. A head added to an upward stem sits two steps higher
        // and leaves nHead first. On a downward stem it sits two steps lower and becomes the first
        // itself, hence the minimum.
        EXPECT_EQ(pStem->GetFirstHead()->GetPitchPosition(), std::min(nHead, c.nHeads > 1 ? nFreeStep : nHead));
        EXPECT_EQ(ColumnsOf(*Measure(0, 0)).size(), 3u) << "no column is added";
        ExpectUndoRestores(before);
    }
}

TEST_F(NoteInsertionTest, ANoteToolOnASelectedStemChangesEverySelectedStemAtItsOwnHead)
{
    const std::vector<CVerticalEventChunk*> top = ColumnsOf(*Measure(0, 0));
    auto* pFirst = TagCast<CStemChunk>(top[0]->GetVoiceChunk(0));
    auto* pSecond = TagCast<CStemChunk>(top[1]->GetVoiceChunk(0));
    auto* pOther = TagCast<CStemChunk>(ColumnsOf(*Measure(0, 1))[0]->GetVoiceChunk(0));
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr && pOther != nullptr);
    const int nSecondHeads = pSecond->GetHeadCount();
    const int nOtherValue = pOther->GetNoteValue();
    pFirst->Select();
    pSecond->Select();
    // Taken after the two stems were selected, so the comparison at the end covers the change of
    // notes and not the selecting.
    const ZuzBytes before = WrittenScore(document.score);
    UseNoteTools({TOOL_NOTE_EIGHTH});
    // The click is two steps above the first stem's head on purpose. The step of the click must
    // not be used as a pitch for either selected stem.
    ClickOn(0, *pFirst, pFirst->GetFirstHead()->GetPitchPosition() + 2);
    EXPECT_EQ(pFirst->GetNoteValue(), 5);
    EXPECT_EQ(pSecond->GetNoteValue(), 5);
    EXPECT_EQ(pSecond->GetHeadCount(), nSecondHeads) << "each at its own head: no head added";
    EXPECT_EQ(pOther->GetNoteValue(), nOtherValue) << "an unselected stem stays";
    EXPECT_EQ(document.history.GetUndoCount(), 2u) << "a step per stem";
    // Two steps were recorded, one for each stem. The first is undone here and the second in the
    // helper, which compares the bytes only when both are gone.
    document.history.Undo();
    ExpectUndoRestores(before);
}

TEST_F(NoteInsertionTest, InHiddenSymbolsModeNewNotesAndRestsAreHidden)
{
    const struct {
        const char* pszCase;
        int nTool;
        LONG tag;
    } cases[] = {
        {"note", TOOL_NOTE_QUARTER, CStemChunk::TAG},
        {"rest", TOOL_REST_QUARTER, CRestChunk::TAG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // The mode applies to what is inserted while it is on, so the chunk itself must be marked
        // hidden. The next call of UseNoteTools sets the modes anew.
        UseNoteTools({c.nTool}, CToolPaletteState::MODE_SHOW_HIDDEN);
        const ZuzBytes before = WrittenScore(document.score);
        CMeasure* pMeasure = Measure(0, 0);
        const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
        ClickFree(0, 0, 9000, MIDDLE_LINE - 1);
        CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
        ASSERT_NE(pColumn, nullptr);
        const CDurationChunk* pMade = pColumn->GetVoiceChunk(0);
        ASSERT_NE(pMade, nullptr);
        EXPECT_EQ(pMade->GetTag(), c.tag);
        EXPECT_TRUE(pMade->IsHidden());
        ExpectUndoRestores(before);
    }
}

TEST_F(NoteInsertionTest, AWholeNoteTakesAStemWhenShortenedAndKeepsTheQuarterLengthWhenLengthened)
{
    // Nothing is undone in this test: each click works on the result of the one before. The note
    // goes from whole to quarter, is flipped, and becomes a whole note again.
    UseNoteTools({TOOL_NOTE_WHOLE});
    CMeasure* pMeasure = Measure(0, 0);
    const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
    // Below the middle line a drawn stem points up.
    ClickFree(0, 0, 9000, BOTTOM_LINE + 1);
    CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
    ASSERT_NE(pColumn, nullptr);
    auto* pStem = TagCast<CStemChunk>(pColumn->GetVoiceChunk(0));
    ASSERT_NE(pStem, nullptr);
    // A whole note is made without a stem length, so the quarter made from it below cannot take
    // over an old one and has to get the default.
    ASSERT_EQ(pStem->GetStemLength(), 0);

    UseNoteTools({TOOL_NOTE_QUARTER});
    ClickOn(0, *pStem, BOTTOM_LINE + 1);
    EXPECT_EQ(LastStepName(), "Change note");
    EXPECT_EQ(pStem->GetNoteValue(), 4);
    EXPECT_EQ(pStem->GetStoredStemLength(), CStemChunk::DEFAULT_STEM_LENGTH);

    // A quarter made to point down keeps that length as a whole note.
    UseNoteTools({TOOL_NOTE_QUARTER});
    // The note is already a quarter, and the right button with a note tool just flips the stem:
    // the length goes from plus to minus the default and the value stays.
    ClickOn(0, *pStem, BOTTOM_LINE + 1, FALSE);
    ASSERT_EQ(pStem->GetStoredStemLength(), -CStemChunk::DEFAULT_STEM_LENGTH);
    UseNoteTools({TOOL_NOTE_WHOLE});
    ClickOn(0, *pStem, BOTTOM_LINE + 1);
    EXPECT_EQ(pStem->GetNoteValue(), 2);
    // Reads the stored length, which keeps size and direction although the note is a whole note
    // again. Losing it would lose the direction if the note were shortened later.
    EXPECT_EQ(pStem->GetStoredStemLength(), -CStemChunk::DEFAULT_STEM_LENGTH);
}

TEST_F(NoteInsertionTest, DotsGoWithANewNoteOrAreAddedByClickUpToSix)
{
    // Dot with a note tool: the new note has the dot and no dot is added.
    UseNoteTools({TOOL_NOTE_QUARTER, TOOL_DOT});
    CMeasure* pMeasure = Measure(0, 0);
    std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
    ClickFree(0, 0, 9000, MIDDLE_LINE - 2);
    CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
    ASSERT_NE(pColumn, nullptr);
    EXPECT_EQ(pColumn->GetVoiceChunk(0)->GetDots(), 1);
    // The list is taken again so that it includes the note just made at 9000. With the old list
    // NewColumn would return that note and not the one at 20000.
    columns = ColumnsOf(*pMeasure);
    UseNoteTools({TOOL_NOTE_EIGHTH, TOOL_DOUBLE_DOT});
    ClickFree(0, 0, 20000, MIDDLE_LINE - 2);
    pColumn = NewColumn(*pMeasure, columns);
    ASSERT_NE(pColumn, nullptr);
    EXPECT_EQ(pColumn->GetVoiceChunk(0)->GetDots(), 2);

    // The dot tools alone on the first chord and on the rest.
    CDurationChunk* pStem = ColumnsOf(*pMeasure)[0]->GetVoiceChunk(0);
    // The two new columns stand between the first chord at 4096 and the rest at 24576, so first
    // and last in the list are still these two.
    CDurationChunk* pRest = ColumnsOf(*pMeasure).back()->GetVoiceChunk(0);
    ASSERT_EQ(pRest->GetTag(), CRestChunk::TAG);
    for (CDurationChunk* pChunk : {pStem, pRest}) {
        SCOPED_TRACE(pChunk->GetTag() == CRestChunk::TAG ? "rest" : "stem");
        // A rest is clicked on the middle line and a stem at the step of its head, so that the
        // pointer hits the chunk that is meant.
        const int nStep = pChunk->GetTag() == CRestChunk::TAG ? MIDDLE_LINE
                                                               : static_cast<CStemChunk*>(pChunk)->GetFirstHead()->GetPitchPosition();
        ASSERT_EQ(pChunk->GetDots(), 0);
        UseNoteTools({TOOL_DOUBLE_DOT});
        ClickOn(0, *pChunk, nStep);
        EXPECT_EQ(pChunk->GetDots(), 2);
        EXPECT_EQ(LastStepName(), "Change number of dots");
        UseNoteTools({TOOL_DOT});
        std::vector<int> counts;
        for (int i = 0; i < 6; ++i) {
            ClickOn(0, *pChunk, nStep);
            counts.push_back(pChunk->GetDots());
        }
        // Counting starts at the 2 left by the double dot. Six clicks with the single dot give 3,
        // 4, 5 and 6, and the last two find the limit reached.
        EXPECT_EQ(counts, (std::vector<int>{3, 4, 5, 6, 6, 6}));
        // At six the chunk takes no dot tool, so nothing more is recorded.
        const UINT nSteps = document.history.GetUndoCount();
        ClickOn(0, *pChunk, nStep);
        EXPECT_EQ(document.history.GetUndoCount(), nSteps);
    }
    // Direct: the change is clamped at both ends.
    context.SetDotsOnObject(pStem, 5);
    // The argument is a change and not a new count. The stem has six dots by now, so adding 5
    // would make 11 and stays at 6; taking 9 from that would make -3 and stops at 0.
    EXPECT_EQ(pStem->GetDots(), 6);
    context.SetDotsOnObject(pStem, -9);
    EXPECT_EQ(pStem->GetDots(), 0);
}

TEST_F(NoteInsertionTest, ARestToolOnARestChangesItsValueInOneStep)
{
    CRestChunk* pRest = TagCast<CRestChunk>(ColumnsOf(*Measure(0, 0)).back()->GetVoiceChunk(0));
    ASSERT_NE(pRest, nullptr);
    ASSERT_EQ(pRest->GetNoteValue(), 4);
    const ZuzBytes before = WrittenScore(document.score);
    // Value and dot are chosen together and must arrive in one step, so a single undo takes back
    // both.
    UseNoteTools({TOOL_REST_EIGHTH, TOOL_DOT});
    ClickOn(0, *pRest, MIDDLE_LINE);
    EXPECT_EQ(LastStepName(), "Change rest");
    EXPECT_EQ(pRest->GetNoteValue(), 5);
    EXPECT_EQ(pRest->GetDots(), 1);
    ExpectUndoRestores(before);
    // A rest tool of its own value passes the rest by: the column under
    // it takes a second rest at the clicked step.
    UseNoteTools({TOOL_REST_QUARTER});
    ClickOn(0, *pRest, MIDDLE_LINE - 2);
    EXPECT_EQ(LastStepName(), "Insert rest");
    // The undo above made this a quarter rest again, which is why the quarter tool counts as its
    // own value here. It must stay as it is while the new rest goes in next to it.
    EXPECT_EQ(pRest->GetNoteValue(), 4);
    const CVerticalEventChunk* pColumn = pRest->GetVerticalEvent();
    ASSERT_EQ(pColumn->CountVoices(FALSE), 2);
    // The slot of the new rest is not fixed, so it is found as the voice that is not pRest.
    const CDurationChunk* pOther = pColumn->GetVoiceChunk(pColumn->GetVoiceChunk(0) == pRest ? 1 : 0);
    const auto* pSecond = TagCast<CRestChunk>(pOther);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetPosition(), MIDDLE_LINE - 2);
}

TEST_F(NoteInsertionTest, LeftAndRightBeamJoinTheirOwnSideAndHandOverToEachOther)
{
    CMeasure* pMeasure = Measure(1, 0);
    // Makes one note with the given tools and returns its stem, or null if no new column appeared
    // or its first voice is no stem. The column list is taken anew for each note, because each one
    // adds a column.
    const auto place = [&](std::initializer_list<int> tools, int nPosition) -> CStemChunk* {
        UseNoteTools(tools);
        const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
        ClickFree(1, 0, nPosition, MIDDLE_LINE - 2);
        CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
        return pColumn != nullptr ? TagCast<CStemChunk>(pColumn->GetVoiceChunk(0)) : nullptr;
    };
    CToolPaletteState& state = GetToolPaletteState();
    // The middle note starts a beam of its own.
    CStemChunk* pMiddle = place({TOOL_NOTE_EIGHTH, TOOL_MIDDLE_BEAM}, 18000);
    ASSERT_NE(pMiddle, nullptr);
    // Middle Beam gives even a single note a beam, and the next two notes need it there to join.
    ASSERT_NE(pMiddle->GetBeam(), nullptr);
    EXPECT_TRUE(state.IsToolActive(TOOL_MIDDLE_BEAM)) << "Middle Beam stays";

    // Left Beam right of it joins the beam on its left ...
    CStemChunk* pRight = place({TOOL_NOTE_EIGHTH, TOOL_LEFT_BEAM}, 26000);
    ASSERT_NE(pRight, nullptr);
    // Compares the beam objects themselves: being beamed is not enough, both stems must share one
    // beam.
    EXPECT_EQ(pRight->GetBeam(), pMiddle->GetBeam());
    // ... and hands over to Right Beam.
    EXPECT_TRUE(state.IsToolActive(TOOL_RIGHT_BEAM));
    EXPECT_FALSE(state.IsToolActive(TOOL_LEFT_BEAM));

    // Right Beam left of them joins the beam on its right, and hands back.
    UseNoteTools({TOOL_NOTE_EIGHTH});
    // Selected separately, after UseNoteTools has cleared the palette. The clearing also removes
    // the Right Beam that the previous click switched on, so this click does not depend on that
    // handover.
    state.SelectTool(TOOL_RIGHT_BEAM);
    const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
    ClickFree(1, 0, 12000, MIDDLE_LINE - 2);
    CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
    ASSERT_NE(pColumn, nullptr);
    auto* pLeft = TagCast<CStemChunk>(pColumn->GetVoiceChunk(0));
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pMiddle->GetBeam(), nullptr);
    EXPECT_EQ(pLeft->GetBeam(), pMiddle->GetBeam());
    // The stems must be listed from left to right, by position 12000, 18000 and 26000, although
    // they were made in the order middle, right, left. The beam is read from pMiddle again, so it
    // does not matter whether joining extended the old beam or put another in its place.
    EXPECT_EQ(pMiddle->GetBeam()->GetStems(), (std::vector<CDurationChunk*>{pLeft, pMiddle, pRight}));
    EXPECT_TRUE(state.IsToolActive(TOOL_LEFT_BEAM));
    EXPECT_FALSE(state.IsToolActive(TOOL_RIGHT_BEAM));

    // A new value on the middle note takes it out of the beam.
    UseNoteTools({TOOL_NOTE_QUARTER});
    // Taking out the middle stem leaves one stem on either side, which is too few for a beam, so
    // both neighbours must lose theirs as well.
    ClickOn(1, *pMiddle, MIDDLE_LINE - 2);
    EXPECT_EQ(pMiddle->GetBeam(), nullptr);
    EXPECT_EQ(pLeft->GetBeam(), nullptr) << "a beam over one stem goes";
    EXPECT_EQ(pRight->GetBeam(), nullptr);
}

TEST_F(NoteInsertionTest, AColumnTakesVoicesInItsFreeSlotsAndNoFifth)
{
    CMeasure* pMeasure = Measure(0, 0);
    // The column with the rest: one slot is taken and three are free.
    CVerticalEventChunk* pColumn = ColumnsOf(*pMeasure)[2];
    UseNoteTools({TOOL_NOTE_QUARTER});
    // The column stays current, as the pointer left it, for every click.
    const auto clickOnColumn = [&](int nStep) {
        CLayoutStaffRow& row = Row(0);
        row.EnsureItemsBuilt();
        CDisplayItem* pItem = pColumn->FindDisplayItem(&row);
        ASSERT_NE(pItem, nullptr);
        const tagClickRecord record = Record(row, (pItem->GetLeft() + pItem->GetRight()) / 2, nStep);
        // Sets the current object by hand in place of a hit test. At these steps the pointer could
        // hit a note added earlier, and the tool would then act on that note and not on the
        // column.
        context.SetCurrentObject(pItem);
        context.InsertPaletteSymbol(record, TRUE);
    };
    // Three steps well apart, above and below the staff, and not in order of height, so each click
    // asks for a voice of its own.
    const int steps[] = {MIDDLE_LINE + 10, BOTTOM_LINE - 6, MIDDLE_LINE + 6};
    for (int nSlot = 1; nSlot <= 3; ++nSlot) {
        SCOPED_TRACE(nSlot);
        clickOnColumn(steps[nSlot - 1]);
        // The rest counts as a voice, so after the first note there are 2 and after the third
        // there are 4.
        ASSERT_EQ(pColumn->CountVoices(FALSE), nSlot + 1);
        EXPECT_EQ(LastStepName(), "Insert note");
    }
    std::vector<int> pitches;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        // The cast fails for the rest, so the list holds the three notes alone.
        if (const auto* pStem = TagCast<CStemChunk>(pColumn->GetVoiceChunk(nSlot)))
            pitches.push_back(pStem->GetFirstHead()->GetPitchPosition());
    }
    // Sorted because the test does not fix which note takes which slot, just that none is missing
    // or replaced.
    std::sort(pitches.begin(), pitches.end());
    EXPECT_EQ(pitches, (std::vector<int>{BOTTOM_LINE - 6, MIDDLE_LINE + 6, MIDDLE_LINE + 10}));

    const ZuzBytes before = WrittenScore(document.score);
    const UINT nSteps = document.history.GetUndoCount();
    // All four slots are taken now. The click must add neither a voice nor a column next to this
    // one, and it must not leave an empty step in the history.
    clickOnColumn(MIDDLE_LINE + 2);
    EXPECT_EQ(pColumn->CountVoices(FALSE), 4);
    EXPECT_EQ(ColumnsOf(*pMeasure).size(), 3u);
    EXPECT_EQ(document.history.GetUndoCount(), nSteps);
    EXPECT_TRUE(WrittenScore(document.score) == before);
}

TEST_F(NoteInsertionTest, AClickWithoutAMeasureOrOffTheStaffChangesNothingAndLeavesNoStep)
{
    const CLayoutStaffRow& row = Row(0);
    const int xBeyond = row.GetWidth() + 2000;
    // A place where a note would go in if the step were in reach. The cases that use it therefore
    // fail to insert because of the step or the missing tool, and not because of x.
    const int xInside = XOfPosition(row, *Measure(0, 0), 9000) + ColumnShift(row);
    // Twelve steps off the top staff's top line and the bottom staff's
    // bottom line, the nearest rows there.
    const struct {
        const char* pszCase;
        int nTool;
        int nStaff;
        int xInRow;
        // The steps lie just past the reach of a staff. Eleven steps off the outer lines,
        // MIDDLE_LINE + 15 and BOTTOM_LINE - 11, still take a note in the insertion test above;
        // one step further must not.
        int nStep;
    } cases[] = {
        {"a note right of the last measure", TOOL_NOTE_QUARTER, 0, xBeyond, MIDDLE_LINE},
        {"a rest right of the last measure", TOOL_REST_QUARTER, 0, xBeyond, MIDDLE_LINE},
        {"a note twelve steps above the top line", TOOL_NOTE_QUARTER, 0, xInside, MIDDLE_LINE + 16},
        {"a note twelve steps below the bottom line", TOOL_NOTE_QUARTER, 1, xInside, BOTTOM_LINE - 12},
        {"no tool", 0, 0, xInside, MIDDLE_LINE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        UseNoteTools({c.nTool});
        const ZuzBytes before = WrittenScore(document.score);
        Click(c.nStaff, c.xInRow, c.nStep);
        // The count is compared with 0 in every case, since no case may record anything. A step
        // left by one would also make the later ones fail.
        EXPECT_EQ(document.history.GetUndoCount(), 0u);
        EXPECT_TRUE(WrittenScore(document.score) == before);
    }
}

TEST_F(NoteInsertionTest, ANoteInARepeatedMeasureRemovesTheRepeatMarkInTheSameStep)
{
    CMeasure* pMeasure = Measure(0, 1);
    // Passing no operation document keeps this preparation out of the undo history, so the count
    // of 1 further down belongs to the click alone.
    pMeasure->SetRepeatLastRecorded(nullptr, TRUE);
    // The mark was set outside an editing command, so the layout has to be marked stale by hand
    // before the click is placed.
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = WrittenScore(document.score);
    UseNoteTools({TOOL_NOTE_QUARTER});
    const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
    ClickFree(0, 1, 14000, MIDDLE_LINE);
    ASSERT_NE(NewColumn(*pMeasure, columns), nullptr);
    EXPECT_FALSE(pMeasure->IsRepeatLast());
    EXPECT_EQ(document.history.GetUndoCount(), 1u) << "one step";
    ExpectUndoRestores(before);
    // Checks the measure object itself as well as the bytes: undoing the note must also set the
    // mark again.
    EXPECT_TRUE(pMeasure->IsRepeatLast());
}

TEST_F(NoteInsertionTest, AGraceToolMakesAGraceColumnOrTurnsAChordIntoOne)
{
    UseNoteTools({TOOL_NOTE_EIGHTH, TOOL_ACCIACCATURA});
    ASSERT_TRUE(GetToolPaletteState().IsToolActive(TOOL_ACCIACCATURA));
    CMeasure* pMeasure = Measure(0, 0);
    const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
    // The last argument picks the smaller shift for a grace note. With the normal one the column
    // would land too far to the right.
    ClickFree(0, 0, 20000, MIDDLE_LINE - 2, TRUE, true);
    CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
    ASSERT_NE(pColumn, nullptr);
    EXPECT_NEAR(pColumn->GetPosition(), 20000, 400);
    EXPECT_EQ(pColumn->GetGraceKind(), CVerticalEventChunk::graceAcciaccatura);
    const auto* pStem = TagCast<CStemChunk>(pColumn->GetVoiceChunk(0));
    ASSERT_NE(pStem, nullptr);
    // A grace stem is half as long.
    EXPECT_EQ(pStem->GetStemLength(), CStemChunk::DEFAULT_STEM_LENGTH / 2);

    // A grace tool on an ordinary chord makes its column a grace column
    // with a half-length stem on the side the stem points to.
    auto* pChord = TagCast<CStemChunk>(ColumnsOf(*pMeasure)[0]->GetVoiceChunk(0));
    ASSERT_NE(pChord, nullptr);
    ASSERT_FALSE(pChord->GetVerticalEvent()->IsGrace());
    // Read before the click, because the expected length below depends on the direction the chord
    // had as an ordinary one.
    const bool bDown = pChord->IsStemDown() != FALSE;
    UseNoteTools({TOOL_NOTE_16TH, TOOL_APPOGGIATURA});
    ClickOn(0, *pChord, pChord->GetFirstHead()->GetPitchPosition());
    EXPECT_EQ(LastStepName(), "Change note");
    EXPECT_EQ(pChord->GetNoteValue(), 6);
    EXPECT_EQ(pChord->GetVerticalEvent()->GetGraceKind(), CVerticalEventChunk::graceAppoggiatura);
    // The sign is applied before halving. Integer division rounds toward zero, so up and down give
    // the same size even for an odd default.
    EXPECT_EQ(pChord->GetStemLength(), (bDown ? -1 : 1) * CStemChunk::DEFAULT_STEM_LENGTH / 2);
}

TEST_F(NoteInsertionTest, SignsTiesAndGlissandosGoOntoTheClickedHeadAsOneStepThatUndoes)
{
    ASSERT_TRUE(document.bLoaded);
    // The lowest head of bar 1's first chord, with a head of its pitch in
    // the next chord to tie to.
    const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*Measure(0, 0));
    ASSERT_GE(columns.size(), 2u);
    auto* pFirst = TagCast<CStemChunk>(columns[0]->GetVoiceChunk(0));
    auto* pNext = TagCast<CStemChunk>(columns[1]->GetVoiceChunk(0));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pNext, nullptr);
    CNoteChunk* pHead = pFirst->GetFirstHead();
    const int nPitch = pHead->GetPitchPosition();
    // A tie needs a head of the same pitch in the next chord. If the score has none, one is added
    // before the cases start. This leaves a step in the history, so the loop compares with a count
    // taken in each case and not with 0.
    if (pHead->FindTieTarget() == nullptr) {
        document.manager.BeginOperation(IDS_ADD_NOTEHEAD);
        CNoteChunk::Insert(&document.manager, pNext, nPitch);
        document.manager.EndOperation();
        document.score.InvalidateLayout(nullptr);
    }
    ASSERT_NE(pHead->FindTieTarget(), nullptr);

    const struct {
        const char* pszCase;
        int nTool;
        bool bParenthesis;
        // Parentheses are part of the same number: a sharp in parentheses is expected as accSharp
        // plus accParentheses.
        int nAccidental;   // -1: a tie or glissando
        const char* pszStep;
    } cases[] = {
        {"sharp", TOOL_SHARP, false, CNoteChunk::accSharp, "Insert accidental"},
        {"double sharp", TOOL_DOUBLE_SHARP, false, CNoteChunk::accDoubleSharp, "Insert accidental"},
        {"flat", TOOL_FLAT, false, CNoteChunk::accFlat, "Insert accidental"},
        {"double flat", TOOL_DOUBLE_FLAT, false, CNoteChunk::accDoubleFlat, "Insert accidental"},
        {"natural", TOOL_NATURAL, false, CNoteChunk::accNatural, "Insert accidental"},
        {"sharp in parentheses", TOOL_SHARP, true, CNoteChunk::accSharp + CNoteChunk::accParentheses,
         "Insert accidental"},
        {"tie", TOOL_TIE, false, -1, "Insert tie"},
        {"glissando", TOOL_GLISSANDO, false, -1, "Insert glissando"},
    };
    // All cases use the same head. The undo at the end of each takes its sign, tie or glissando
    // away, so none meets what an earlier one left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        if (c.bParenthesis)
            UseNoteTools({c.nTool, TOOL_PARENTHESIS});
        else
            UseNoteTools({c.nTool});
        const int nHeads = pFirst->GetHeadCount();
        const ZuzBytes before = WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        CLayoutStaffRow& row = Row(0);
        row.EnsureItemsBuilt();
        const CDisplayItem* pItem = pHead->FindDisplayItem(&row);
        ASSERT_NE(pItem, nullptr) << "the head has an item of its own";
        const tagClickRecord record = Record(row, (pItem->GetLeft() + pItem->GetRight()) / 2, nPitch);
        // The two halves of Click are written out here so that the object under the pointer can be
        // checked in between. If the chord were picked and not its head, the tool would have
        // another target.
        context.HitTestAndSetCurrent(record, FALSE, 0);
        ASSERT_NE(context.GetCurrentObject(), nullptr);
        EXPECT_EQ(context.GetCurrentObject()->GetChunk(), pHead) << "the pointer picks the head, not its chord";
        context.InsertPaletteSymbol(record, TRUE);
        if (c.nAccidental >= 0) {
            EXPECT_EQ(pHead->GetAccidental(), c.nAccidental);
        } else if (c.nTool == TOOL_TIE) {
            ASSERT_NE(pHead->GetTiedNext(), nullptr);
            // It is not enough that a tie exists: its other end must be a head of the next chord.
            EXPECT_EQ(static_cast<CNoteChunk*>(pHead->GetTiedNext())->GetStem(), pNext);
        } else {
            ASSERT_NE(pHead->GetGlissando(FALSE), nullptr);
        }
        // The click is at the head's own pitch, and these tools must not treat it as a request for
        // another note.
        EXPECT_EQ(pFirst->GetHeadCount(), nHeads) << "no head added";
        EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastStepName(), c.pszStep);
        ExpectUndoRestores(before);
    }
}

TEST_F(NoteInsertionTest, OnTablatureTheButtonPicksTheVoiceAndTheStepTheString)
{
    CStaff* pStaff = Part()->GetSystemManager()->GetStaff(1);
    // Converted with null in place of an operation document, so the history is still empty when
    // the cases begin and the count of 0 expected further down holds.
    ASSERT_TRUE(pStaff->ConvertToTablature(nullptr, 6, nullptr, FALSE, nullptr));
    document.score.InvalidateLayout(nullptr);
    CMeasure* pMeasure = Measure(1, 0);
    const int nBottom = pMeasure->GetBottomStep();
    // Six strings have five gaps of two steps each, which puts the top string ten steps above the
    // bottom one.
    ASSERT_EQ(pMeasure->GetTopStep(), nBottom + 10);
    const struct {
        const char* pszCase;
        BOOL bPrimary;
        // Strings count from 0 at the bottom, so string n lies at nBottom + 2 * n: string 2 at
        // nBottom + 4 and string 5 on the top line.
        int nString;
        int nSlot;
    } cases[] = {
        {"the left button: the upper voice", TRUE, 0, 0},
        {"on the top string", TRUE, 5, 0},
        {"the right button: the lower voice", FALSE, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        UseNoteTools({TOOL_NOTE_EIGHTH});
        const ZuzBytes before = WrittenScore(document.score);
        const std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
        ClickFree(1, 0, 20000, MakePitchPosition(nBottom + 2 * c.nString), c.bPrimary);
        CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
        ASSERT_NE(pColumn, nullptr);
        // The slot is part of what is tested here: the left button must fill slot 0 and the right
        // one slot 1, even though the column has no other voice.
        const auto* pChord = TagCast<CTabulatureStemChunk>(pColumn->GetVoiceChunk(c.nSlot));
        ASSERT_NE(pChord, nullptr);
        EXPECT_EQ(pChord->GetNoteValue(), 5);
        ASSERT_EQ(pChord->GetHeadCount(), 1);
        EXPECT_EQ(pChord->GetHead(0)->GetString(), c.nString);
        EXPECT_EQ(LastStepName(), "Insert note");
        ExpectUndoRestores(before);
    }

    // Off the lines there is no string: the margin of a tablature row is 0.
    UseNoteTools({TOOL_NOTE_EIGHTH});
    ClickFree(1, 0, 20000, MakePitchPosition(nBottom + 11));
    // One step above the top string already counts as off the staff. The count is 0 since the
    // three cases before were undone.
    EXPECT_EQ(document.history.GetUndoCount(), 0u);

    // A note tool on a chord's band changes its value once.
    UseNoteTools({TOOL_NOTE_EIGHTH});
    std::vector<CVerticalEventChunk*> columns = ColumnsOf(*pMeasure);
    ClickFree(1, 0, 20000, MakePitchPosition(nBottom + 4));
    CVerticalEventChunk* pColumn = NewColumn(*pMeasure, columns);
    ASSERT_NE(pColumn, nullptr);
    auto* pChord = TagCast<CTabulatureStemChunk>(pColumn->GetVoiceChunk(0));
    ASSERT_NE(pChord, nullptr);
    // The column, current under the pointer, takes a second fret number on
    // another string and none on a string already played.
    for (const int nString : {4, 2}) {
        SCOPED_TRACE(nString);
        CLayoutStaffRow& row = Row(1);
        row.EnsureItemsBuilt();
        CDisplayItem* pColumnItem = pColumn->FindDisplayItem(&row);
        ASSERT_NE(pColumnItem, nullptr);
        const UINT nBefore = document.history.GetUndoCount();
        // The column is made current by hand, so both clicks reach this column and not something
        // else the pointer might hit at that step.
        context.SetCurrentObject(pColumnItem);
        context.InsertPaletteSymbol(Record(row, (pColumnItem->GetLeft() + pColumnItem->GetRight()) / 2,
                                           MakePitchPosition(nBottom + 2 * nString)),
                                    TRUE);
        EXPECT_EQ(pChord->GetHeadCount(), 2);
        // String 4 is free and gives a step. String 2 has been played since the chord was made at
        // nBottom + 4, so the second pass keeps two heads and records nothing.
        EXPECT_EQ(document.history.GetUndoCount(), nBefore + (nString == 4 ? 1 : 0));
    }
    // The head on the higher string comes second, after the one on string 2.
    EXPECT_EQ(pChord->GetHead(1)->GetString(), 4);
    CLayoutStaffRow& row = Row(1);
    row.EnsureItemsBuilt();
    const CDisplayItem* pBand = pChord->FindDisplayItem(&row);
    ASSERT_NE(pBand, nullptr);
    const UINT nSteps = document.history.GetUndoCount();
    UseNoteTools({TOOL_NOTE_HALF, TOOL_DOT});
    // Two steps above the top string the click still works, unlike the one at nBottom + 11,
    // because here the chord's own item lies under the pointer. Its value is changed and nothing
    // is inserted.
    Click(1, (pBand->GetLeft() + pBand->GetRight()) / 2, MakePitchPosition(nBottom + 12));
    EXPECT_EQ(pChord->GetNoteValue(), 3);
    EXPECT_EQ(pChord->GetDots(), 1);
    // Value and dot change together, and the chord's two heads must not lead to a step each.
    EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(LastStepName(), "Change note");
}

} // namespace
} // namespace tv
