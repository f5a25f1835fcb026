// Palette insertion of signs, clefs, barlines, signatures and other
// symbols, clicked onto the two-staff, two-system fixture with an undo
// history: what each tool makes, as which step, and that undo gives back
// the score byte for byte.

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/JumpChunk.h"
#include "Score/NoteChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../TestData.h"
#include "../ScoreFileBytes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <vector>

namespace tv {
namespace {

// The fixture score with an undo history.
class InsertionTestDocument : public CScoreDocument, public COperationDocument {
public:
    // The property sets are created and the dynamics property declared before the score loads,
    // since the score is handed this document while it reads.
    InsertionTestDocument()
    {
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        m_properties.DeclareBool(DYNAMICS_ON_ONE_STAFF, false, false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/score_v586.zuz"), nullptr);
        // LoadZuz runs only if the file itself could be read. The result is kept in a flag because
        // a gtest ASSERT returns from its function and cannot be used in a constructor; the tests
        // assert the flag first.
        bLoaded = reader.LoadFile() && score.LoadZuz(this, reader);
        // Marks the layout out of date, so a context works it out when it syncs with the score.
        score.InvalidateLayout(nullptr);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    COperationManager* GetOperationManager() override { return &manager; }
    // This and the other empty overrides below cut the document off from the user interface: no
    // busy cursor, modified flag or autosave follows an edit.
    BOOL SetBusy(BOOL) override { return FALSE; }
    CScorePathRoot* GetScorePathRoot() override { return &score; }
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    // Document bool property: dynamics are not copied to a grand-staff
    // partner.
    static constexpr UINT DYNAMICS_ON_ONE_STAFF = 8388;
    bool bLoaded = false;
    CScore score;
    // The history is declared before the manager that points at it, so it is built first and
    // destroyed last.
    COperationHistory history{this};
    COperationManager manager{this, &history, &m_counter};

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{1000};
};

// A view that draws nowhere.
class InsertionTestView : public IEditingView {
public:
    CDC* GetEditingDC() override { return nullptr; }
    void ReleaseEditingDC(CDC*) override {}
    void ScrollToPoint(CPoint, int, BOOL) override {}
    CPoint GetEditingScrollPosition() const override { return {}; }
    // A fixed area that is not empty, so code asking for the visible part gets a usable rectangle
    // although there is no window.
    CRect GetEditingClientRect() const override { return CRect(0, 0, 2000, 2000); }
    void SetEditingTimer(UINT_PTR, UINT) override {}
    void KillEditingTimer(UINT_PTR) override {}
    void RepaintView() override {}
    void RepaintRect(const CRect&) override {}
    void UpdateAllViews() override {}
    void UpdateRulers() override {}
    BOOL IsInPrintPreview() const override { return FALSE; }
    IEditingView* GetPartnerEditingView() const override { return nullptr; }
};

// The palette as the test found it, and the dialog runners unset.
class InsertionPaletteScope {
public:
    // Copies the whole flag table and the mode flags, because the palette is global state that
    // would otherwise carry over from one test to the next.
    InsertionPaletteScope() : m_table(ToolFlagTable()), m_dwModes(GetToolPaletteState().GetModeFlags()) {}
    ~InsertionPaletteScope()
    {
        ToolFlagTable() = m_table;
        // The first argument is a mask. With all its bits set, the saved value replaces the whole
        // mode word, so flags a test switched on are cleared again.
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
        // The runners must be emptied as well: some tests install lambdas that refer to their own
        // local variables or to the fixture, and those are gone once the test ends.
        SetTempoMarkDialogRunner({});
        SetEndingDialogRunner({});
        SetGuitarChordDialogRunner({});
        SetExpressionDialogRunner({});
        SetDynamicsNoticeRunner({});
    }
    // A copy would write the saved palette back a second time, at a moment nobody chose.
    InsertionPaletteScope(const InsertionPaletteScope&) = delete;
    InsertionPaletteScope& operator=(const InsertionPaletteScope&) = delete;

private:
    std::array<BYTE, 179> m_table;
    DWORD m_dwModes;
};

// Where a click goes in a measure.
enum class InsertionPlace { Middle, Start };

// What the group entry the dispatch would run for the tool.
enum class InsertionGroup { Barlines, Endings, Marks, Signs };

// Most tests follow one path: UseTool picks the tool, ClickAt makes the click and the current
// place, the score is written to bytes, an Insert call edits, ExpectOneStep checks the history and
// ExpectUndoRestores takes the edit back. Because the score is then as before, the next row of a
// table can run on the same document. PickObject, where needed, comes after ClickAt, which clears
// the current object.
class PaletteSymbolInsertionTest : public testing::Test {
protected:
    PaletteSymbolInsertionTest()
    {
        // The runner holds a pointer to this fixture. The palette scope removes it, and that scope
        // is destroyed only after the destructor body has let pending notices run.
        SetDynamicsNoticeRunner([this] { ++nNotices; });
        // The zoom is set before the first sync, and a fixed zoom keeps the click coordinates the
        // same on each run.
        context.SetZoom(1.0);
        context.SyncWithScore();
    }
    // The notices posted by the test reach its counter, not a message box.
    ~PaletteSymbolInsertionTest() override { QCoreApplication::processEvents(); }

    CPaintContext& Paint() { return context.GetPaintContext(); }
    CSystemManager& Systems() const { return *document.score.GetPart(0)->GetSystemManager(); }
    // A system here is one bar across the staves: the system index chooses the bar and the staff
    // index chooses the measure in it. The arguments are in the other order than the calls.
    CMeasure* Measure(int nStaff, int nSystem) const { return Systems().GetSystem(nSystem)->GetMeasure(nStaff); }
    CLayoutStaffRow* Row(int nStaff)
    {
        // An edit or an undo can leave the layout out of date, so it is brought up to date before
        // a row is handed out. For the same reason a row should be fetched again after an edit and
        // not kept.
        context.EnsureSynced();
        // Only the first line of the current page is searched, which is enough for the fixture's
        // few bars.
        const CLayoutLine* pLine = context.GetCurrentPage()->GetFirstLine();
        return pLine->GetRows()[static_cast<size_t>(nStaff)].get();
    }
    // The row's x of the measure's left edge and of its right edge.
    std::pair<int, int> MeasureSpan(CLayoutStaffRow* pRow, const CMeasure* pMeasure)
    {
        const std::vector<CMeasure*>& measures = pRow->GetMeasures();
        const int xLeft = pRow->GetMeasureX(pMeasure);
        // A measure ends where its right neighbour begins. With measures at x 300 and 900 in a row
        // 1500 wide, the first spans 300 to 900, and the last, having no neighbour, falls through
        // the loop and ends at 1500. Writing i + 1 < size() also keeps an empty list from wrapping
        // below zero.
        for (size_t i = 0; i + 1 < measures.size(); ++i) {
            if (measures[i] == pMeasure)
                return {xLeft, pRow->GetMeasureX(measures[i + 1])};
        }
        return {xLeft, pRow->GetWidth()};
    }
    // The click at the staff step in the measure of the staff (row) and
    // system, made current as a click's pointer move makes it; no current
    // object.
    tagClickRecord ClickAt(int nStaff, int nSystem, InsertionPlace place, int nStep)
    {
        CLayoutStaffRow* pRow = Row(nStaff);
        const auto [xLeft, xRight] = MeasureSpan(pRow, Measure(nStaff, nSystem));
        // Start lies one unit inside the left edge, so that the point belongs to this measure and
        // not to the one before it. Middle is the mean of the edges: 300 and 900 give 600.
        const int x = place == InsertionPlace::Start ? xLeft + 1 : (xLeft + xRight) / 2;
        // The staff has to be set before StepToY is called, because a staff step only has a y in
        // relation to a staff.
        Paint().SetCurrentStaff(pRow);
        // The measure's x is relative to the row, so the row's left edge is added before the
        // conversion to device units.
        const CPoint ptDevice(Paint().ToDevice(pRow->GetLeft() + x), Paint().StepToY(nStep));
        const tagClickRecord click = context.MakeClickRecord(ptDevice, 0);
        // The hit test makes the row and measure current but may also pick an object under the
        // point. That object is dropped, so a tool acts on the place unless the test chooses an
        // object with PickObject afterwards.
        context.HitTestAndSetCurrent(click, FALSE, 0);
        context.SetCurrentObject(nullptr);
        // Catches a click that landed on another staff, which would make the checks that follow
        // misleading.
        EXPECT_EQ(context.GetCurrentRow(), pRow);
        return click;
    }
    // The row's first item whose chunk passes the test becomes the current
    // object.
    CDisplayItem* PickObject(int nStaff, const std::function<bool(const CDisplayItem&)>& test)
    {
        CLayoutStaffRow* pRow = Row(nStaff);
        // The row's item lists are filled on demand and would be incomplete if read before this
        // call.
        pRow->EnsureItemsBuilt();
        // The ordinary items are searched before the line items, so a match in the first list
        // wins. The lists hold indices into the layout's pool, and entries without an item or a
        // chunk are passed over.
        for (const std::vector<int>* pItems : {&pRow->GetItems(), &pRow->GetLineItems()}) {
            for (const int nItem : *pItems) {
                CDisplayItem* pItem = pRow->GetPools().items.Get(nItem);
                if (pItem != nullptr && pItem->GetChunk() != nullptr && test(*pItem)) {
                    context.SetCurrentObject(pItem);
                    return pItem;
                }
            }
        }
        // With no match the current object stays as it was, so callers assert the result before
        // they run a tool.
        return nullptr;
    }
    static void UseTool(int nTool, DWORD dwModes = CToolPaletteState::MODE_INSERT)
    {
        CToolPaletteState& tools = GetToolPaletteState();
        // Clearing first leaves at most the one tool active. Tool 0 stands for none, which the
        // hidden-symbols test uses.
        tools.ClearToolSelection(TRUE);
        if (nTool != 0)
            tools.SelectTool(nTool);
        // As the mask covers all bits, modes left by an earlier UseTool are replaced and not added
        // to.
        tools.SetModeFlags(~DWORD{0}, dwModes);
    }
    void RunGroup(InsertionGroup group, const tagClickRecord& click)
    {
        // Enters the group directly, so a table row must name the group that handles its tool; a
        // tool sent to the wrong group would not show what the row expects.
        switch (group) {
        case InsertionGroup::Barlines:
            context.InsertBarlineTools(click, TRUE);
            break;
        case InsertionGroup::Endings:
            context.InsertRepeatEndingTools(click, TRUE);
            break;
        case InsertionGroup::Marks:
            context.InsertMarkTools(click, TRUE);
            break;
        case InsertionGroup::Signs:
            context.InsertSignTools(click, TRUE);
            break;
        }
    }
    // Ids of the measure's chunks.
    static std::set<int> ChunkIds(const CMeasure* pMeasure)
    {
        // Ids are collected, not pointers, because an address may be used again for a new chunk
        // after an undo has freed an old one.
        std::set<int> ids;
        for (const auto& pChunk : pMeasure->GetChunks())
            ids.insert(pChunk->GetObjectId());
        return ids;
    }
    // The chunk of the measure that is not among the ids.
    static CMeasureChunk* NewChunk(const CMeasure* pMeasure, const std::set<int>& before)
    {
        // The ids must have been taken before the edit. If the edit added several chunks to the
        // measure, the first in the measure's own order is returned, and null means that none was
        // added.
        for (const auto& pChunk : pMeasure->GetChunks()) {
            if (before.count(pChunk->GetObjectId()) == 0)
                return pChunk.get();
        }
        return nullptr;
    }
    // The undo step just recorded: one more than before, its name.
    void ExpectOneStep(UINT nStepsBefore, UINT nName) const
    {
        // The exact count shows that a compound edit was recorded as one step. A failed ASSERT in
        // a helper leaves only the helper, so the name is not read from a missing step, but the
        // calling test goes on.
        ASSERT_EQ(document.history.GetUndoCount(), nStepsBefore + 1);
        EXPECT_EQ(document.history.GetCurrentOperation()->GetNameId(), nName);
    }
    void ExpectUndoRestores(const ZuzBytes& before)
    {
        // Takes back exactly one step, so it may only follow an edit that recorded one. Comparing
        // the written file also catches differences that the single getters in the tests would
        // miss.
        document.history.Undo();
        EXPECT_EQ(scoretest::WrittenScore(document.score), before);
    }
    void ExpectNoStep(UINT nStepsBefore, const ZuzBytes& before) const
    {
        EXPECT_EQ(document.history.GetUndoCount(), nStepsBefore);
        EXPECT_EQ(scoretest::WrittenScore(document.score), before);
    }

    // The order of these members is needed. The palette is saved before a test or the constructor
    // changes it and is restored last, and the context comes after the document, manager and view
    // it points at, so it is destroyed before them.
    InsertionPaletteScope palette;
    InsertionTestDocument document;
    InsertionTestView view;
    CScoreContext context{&document.score, &document.manager, &view};
    int nNotices = 0;
};

TEST_F(PaletteSymbolInsertionTest, EachMeasureSymbolToolInsertsItsTagAndKindAsOneStepThatUndoRemoves)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        int nTool;
        LONG tag;
        int nKind;
        UINT nStep;
    };
    // Tools of one family share a tag and differ in the kind alone: lento, allegro and a tempo are
    // all TAG_TEMPO_SYMBOL, with kinds 1, 5 and 9. Both are therefore checked, along with the name
    // of the undo step.
    const Case cases[] = {
        {TOOL_MEZZOFORTE, TAG_DYNAMICS, 7, IDS_INSERT_MF_DYNAMICS},
        {TOOL_PPPP, TAG_DYNAMICS, 13, IDS_INSERT_PPPP_DYNAMICS},
        {TOOL_FORTEPIANO, TAG_DYNAMICS, 15, IDS_INSERT_FP_DYNAMICS},
        {TOOL_LENTO, TAG_TEMPO_SYMBOL, 1, IDS_INSERT_LENTO_TEMPO},
        {TOOL_ALLEGRO, TAG_TEMPO_SYMBOL, 5, IDS_INSERT_ALLEGRO_TEMPO},
        {TOOL_A_TEMPO, TAG_TEMPO_SYMBOL, 9, IDS_INSERT_A_TEMPO_TEMPO},
        {TOOL_PEDAL_DOWN, TAG_PEDAL, 1, IDS_INSERT_PEDAL_DOWN_MARK},
        {TOOL_PEDAL_UP, TAG_PEDAL, 0, IDS_INSERT_PEDAL_UP_MARK},
        {TOOL_BREATH, TAG_BREATH, 0, IDS_INSERT_BREATH_MARK},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.nTool);
        UseTool(test.nTool);
        // Steps count lines and spaces upward, so the top line of a five-line staff is 8 above the
        // bottom line and this click lies two steps above the staff.
        const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 10);
        // Written after ClickAt and directly before the tool runs, so a difference in the bytes
        // can only come from the insertion and its undo.
        const ZuzBytes before = scoretest::WrittenScore(document.score);
        const std::set<int> ids = ChunkIds(Measure(0, 1));
        const UINT nSteps = document.history.GetUndoCount();
        context.InsertSignTools(click, TRUE);
        ExpectOneStep(nSteps, test.nStep);
        // The table mixes dynamics, tempo words, pedals and breath marks, so the cast goes to the
        // base class that offers the kind for all of them.
        auto* pSymbol = dynamic_cast<CSimpleMeasureChunk*>(NewChunk(Measure(0, 1), ids));
        ASSERT_NE(pSymbol, nullptr);
        EXPECT_EQ(pSymbol->GetTag(), test.tag);
        EXPECT_EQ(pSymbol->GetKind(), test.nKind);
        EXPECT_FALSE(pSymbol->IsHidden());
        // The shift binds tighter than the mask, so this reads bits 8 to 23 of the placement:
        // 0x01800A02 would give 0x800A. The symbol must stand at the clicked step.
        EXPECT_EQ(pSymbol->GetPlacement() >> 8 & 0xFFFF, STAFF_STEP_BOTTOM_LINE + 10);
        ExpectUndoRestores(before);
    }
}

TEST_F(PaletteSymbolInsertionTest, ToolsOnAnObjectChangeItAsOneStepThatUndoRestores)
{
    ASSERT_TRUE(document.bLoaded);
    CBarlineChunk* pBarline = Systems().GetSystem(1)->GetLeftBarline();
    ASSERT_NE(pBarline, nullptr);
    // Items with a flagZones bit are left out, so that the object picked is the stem's own item
    // and not one of its zones.
    const auto isStem = [](const CDisplayItem& item) {
        return IsA<CStemChunk>(item.GetChunk()) && (item.GetFlags() & CDisplayItem::flagZones) == 0;
    };
    // Compares with one particular barline, so that other barlines in the row, which come first in
    // the lists, are not picked by mistake.
    const auto isBarline = [pBarline](const CDisplayItem& item) { return item.GetChunk() == pBarline; };
    struct Case {
        const char* name;
        int nTool;
        InsertionGroup group;
        std::function<bool(const CDisplayItem&)> object;
        UINT nStep;
        // The value the tool gave the object.
        std::function<int(CChunk*)> value;
        // Zero asks only that the value differ from the one before the edit, as for staccato and
        // fermata, whose new value is not fixed here. Any other number must match exactly: the
        // segno reader gives 1 once the jump is on the barline.
        int nValue;
    };
    // The casts in these readers are unchecked. They hold because each row of the table pairs a
    // reader with the predicate that picks an object of that type.
    const auto fermata = [](CChunk* pChunk) { return static_cast<CDurationChunk*>(pChunk)->GetFermata(); };
    const auto segno = [](CChunk* pChunk) {
        return static_cast<CBarlineChunk*>(pChunk)->FindJumpOfKind(CJumpChunk::kindSegno) != nullptr ? 1 : 0;
    };
    const auto staccato = [](CChunk* pChunk) {
        return static_cast<int>(static_cast<CStemChunk*>(pChunk)->GetArticulations()[CStemChunk::artStaccato]);
    };
    const Case cases[] = {
        {"staccato on a stem", TOOL_STACCATO, InsertionGroup::Marks, isStem, IDS_CHANGE_ARTICULATION,
         staccato, 0},
        {"fermata on a stem", TOOL_FERMATA, InsertionGroup::Marks, isStem, IDS_INSERT_FERMATA, fermata, 0},
        {"segno on a barline", TOOL_SEGNO, InsertionGroup::Signs, isBarline, IDS_INSERT_JUMP_SYMBOL, segno, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        UseTool(test.nTool);
        const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
        // Must follow ClickAt, which would otherwise clear the object again.
        CDisplayItem* pItem = PickObject(0, test.object);
        ASSERT_NE(pItem, nullptr);
        // The chunk belongs to the score and is used after the edit and the undo. The display item
        // belongs to the layout, which may be rebuilt by then, so it is not used further.
        CChunk* pChunk = pItem->GetChunk();
        const int nBefore = test.value(pChunk);
        const ZuzBytes before = scoretest::WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        RunGroup(test.group, click);
        ExpectOneStep(nSteps, test.nStep);
        if (test.nValue != 0) {
            EXPECT_EQ(test.value(pChunk), test.nValue);
        } else {
            EXPECT_NE(test.value(pChunk), nBefore);
        }
        ExpectUndoRestores(before);
        // Read from the same chunk as before, which shows that undo puts the value back in place
        // and does not swap in another object.
        EXPECT_EQ(test.value(pChunk), nBefore);
    }
}

TEST_F(PaletteSymbolInsertionTest, ClefsInsertInsideAMeasureAndChangeTheFirstClefAtItsStart)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        const char* name;
        int nTool;
        InsertionPlace place;
        int nType;
        // True when the tool must add a clef inside the bar, false when it must change the clef
        // already standing at the bar's start.
        bool bNewChunk;
    };
    const Case cases[] = {
        {"treble clef mid-bar", TOOL_TREBLE_CLEF, InsertionPlace::Middle, 1, true},
        {"tenor clef mid-bar", TOOL_TENOR_CLEF, InsertionPlace::Middle, 5, true},
        {"bass clef with octave down", TOOL_BASS_OCTAVE_DOWN_CLEF, InsertionPlace::Middle, 9, true},
        {"soprano clef", TOOL_SOPRANO_CLEF, InsertionPlace::Middle, 12, true},
        {"alto clef at the bar's start", TOOL_ALTO_CLEF, InsertionPlace::Start, 4, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        UseTool(test.nTool);
        CMeasure* pMeasure = Measure(0, 1);
        const tagClickRecord click = ClickAt(0, 1, test.place, STAFF_STEP_BOTTOM_LINE + 4);
        const ZuzBytes before = scoretest::WrittenScore(document.score);
        const std::set<int> ids = ChunkIds(pMeasure);
        CClefChunk* pFirst = pMeasure->GetStartClef();
        // A measure may have no start clef; -1 then fills in for its kind, and the check after the
        // undo is skipped.
        const int nFirstKind = pFirst != nullptr ? pFirst->GetKind() : -1;
        const UINT nSteps = document.history.GetUndoCount();
        context.InsertSignTools(click, TRUE);
        ExpectOneStep(nSteps, IDS_INSERT_CLEF);
        auto* pNew = TagCast<CClefChunk>(NewChunk(pMeasure, ids));
        // A clef put in mid-bar is a new chunk at a position above 0, so the start clef keeps its
        // role. At the bar's start no chunk is added, and the existing clef takes the tool's type,
        // 4 for the alto clef.
        if (test.bNewChunk) {
            ASSERT_NE(pNew, nullptr);
            EXPECT_EQ(pNew->GetKind(), test.nType);
            EXPECT_GT(pNew->GetPosition(), 0);
        } else {
            EXPECT_EQ(pNew, nullptr);
            ASSERT_NE(pMeasure->GetStartClef(), nullptr);
            EXPECT_EQ(pMeasure->GetStartClef()->GetKind(), test.nType);
        }
        ExpectUndoRestores(before);
        if (pFirst != nullptr) {
            // The start clef is fetched again after the undo, so the check does not depend on the
            // old pointer still being the one in use.
            EXPECT_EQ(pMeasure->GetStartClef()->GetKind(), nFirstKind);
        }
    }
}

TEST_F(PaletteSymbolInsertionTest, SignaturesTakeTheToolsValuesAndCutTimeSetsSixtyHalfNotes)
{
    ASSERT_TRUE(document.bLoaded);
    // Key signatures.
    struct KeyCase {
        int nTool;
        int nCount;
        int nKind;
    };
    // The sharp tools are numbered one after the other, so two past the tool for one sharp means 1
    // + 2 = 3 sharps.
    const KeyCase keys[] = {
        {TOOL_C_MAJOR, 0, CKeySignatureChunk::KIND_SHARPS},
        {TOOL_ONE_SHARP + 2, 3, CKeySignatureChunk::KIND_SHARPS},
        {TOOL_ONE_FLAT, 1, CKeySignatureChunk::KIND_FLATS},
        {TOOL_C_FLAT_MAJOR, 7, CKeySignatureChunk::KIND_FLATS},
    };
    for (const KeyCase& test : keys) {
        SCOPED_TRACE(test.nTool);
        UseTool(test.nTool);
        const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
        const ZuzBytes before = scoretest::WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        context.InsertSignTools(click, TRUE);
        ExpectOneStep(nSteps, IDS_CHANGE_KEY_SIGNATURE);
        const CKeySignatureChunk* pKey = Measure(0, 1)->GetKeySignature();
        ASSERT_NE(pKey, nullptr);
        // A measure can also be under a key set in an earlier bar. The owner check shows that the
        // key found was placed in this very bar.
        EXPECT_EQ(pKey->GetMeasure(), Measure(0, 1));
        EXPECT_EQ(pKey->GetCount(), test.nCount);
        // With no accidentals, as in C major, sharps and flats mean the same, so the kind is left
        // unchecked.
        if (test.nCount > 0) {
            EXPECT_EQ(pKey->GetKind(), test.nKind);
        }
        ExpectUndoRestores(before);
    }

    // Time signatures; denominator 0 is the symbol form.
    struct TimeCase {
        int nTool;
        int nNumerator;
        int nDenominator;
    };
    // Only TOOL_OTHER_METER takes its meter from these palette values; the other rows carry their
    // own, so 5/8 must appear in the last row alone.
    PaletteCustomValues().timeSigNumerator = 5;
    PaletteCustomValues().timeSigDenominator = 8;
    const TimeCase times[] = {
        {TOOL_COMMON_TIME, 4, 0},   {TOOL_METER_2_2, 2, 2}, {TOOL_METER_3_4, 3, 4},
        {TOOL_METER_6_8, 6, 8},     {TOOL_OTHER_METER, 5, 8},
    };
    for (const TimeCase& test : times) {
        SCOPED_TRACE(test.nTool);
        UseTool(test.nTool);
        const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
        const ZuzBytes before = scoretest::WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        context.InsertSignTools(click, TRUE);
        ExpectOneStep(nSteps, IDS_CHANGE_TIME_SIGNATURE);
        // The meter is read from the system and not from a measure, since it holds for all staves
        // of the bar. StartsTimeSignature then shows that it begins in this bar and does not
        // merely continue.
        const CTimeSignatureChunk* pMeter = Systems().GetSystem(1)->GetTimeSignature();
        ASSERT_NE(pMeter, nullptr);
        EXPECT_TRUE(Systems().GetSystem(1)->StartsTimeSignature());
        EXPECT_EQ(pMeter->GetNumerator(), test.nNumerator);
        EXPECT_EQ(pMeter->GetDenominator(), test.nDenominator);
        ExpectUndoRestores(before);
    }

    // Cut time at the start of the part plays 60 half notes a minute.
    UseTool(TOOL_CUT_TIME);
    const tagClickRecord click = ClickAt(0, 0, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
    context.InsertSignTools(click, TRUE);
    // The starting values differ from all three expected results, so an output that
    // GetDefaultTempo left untouched would fail the checks.
    int nBeatUnit = 0;
    int nDots = -1;
    int nTempo = 0;
    document.score.GetDefaultTempo(nBeatUnit, nDots, nTempo);
    EXPECT_EQ(nBeatUnit, 3);
    EXPECT_EQ(nDots, 0);
    EXPECT_EQ(nTempo, 60);
}

TEST_F(PaletteSymbolInsertionTest, RefusedPlacesChangeNothingAndLeaveNoStep)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        const char* name;
        int nTool;
        int nStaffClef;   // the staff's clefs become this kind first; 0 keeps them
        int nSystem;
    };
    // Each row has its own reason for a refusal: the first two staves have a clef kind that takes
    // no key signature, and the first bar has no bar before it to repeat.
    const Case cases[] = {
        {"key signature on a percussion staff", TOOL_ONE_SHARP, 10, 1},
        {"key signature on a tablature staff", TOOL_ONE_SHARP, 11, 1},
        {"repeat last measure in the first bar", TOOL_REPEAT_LAST_MEASURE, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case loads its own document, because the clef changes below are made outside the
        // history and could not be undone for the next row.
        InsertionTestDocument fresh;
        ASSERT_TRUE(fresh.bLoaded);
        CScoreContext freshContext(&fresh.score, &fresh.manager, &view);
        freshContext.SetZoom(1.0);
        if (test.nStaffClef != 0) {
            CSystemManager* pSystems = fresh.score.GetPart(0)->GetSystemManager();
            for (int k = 0; k < pSystems->GetSystemCount(); ++k) {
                // The null operation makes the change without recording it, which is why the undo
                // count can be expected to be 0 at the end. Bars without a start clef are passed
                // over.
                if (CClefChunk* pClef = pSystems->GetSystem(k)->GetMeasure(0)->GetStartClef())
                    pClef->ChangeType(nullptr, test.nStaffClef);
            }
            // The clefs were changed behind the context's back, so the layout is invalidated
            // before the sync that lays out the score again.
            fresh.score.InvalidateLayout(nullptr);
        }
        freshContext.SyncWithScore();
        UseTool(test.nTool);
        const CLayoutStaffRow* pRow = freshContext.GetCurrentRow();
        ASSERT_NE(pRow, nullptr);
        CPaintContext& paint = freshContext.GetPaintContext();
        paint.SetCurrentStaff(pRow);
        const CMeasure* pMeasure = fresh.score.GetPart(0)->GetSystemManager()->GetSystem(test.nSystem)->GetMeasure(0);
        // The point lies 200 units inside the bar, clear of its left barline. The click is built
        // by hand because ClickAt works on the fixture's own document and context.
        const int x = pRow->GetMeasureX(pMeasure) + 200;
        const CPoint ptDevice(paint.ToDevice(pRow->GetLeft() + x), paint.StepToY(STAFF_STEP_BOTTOM_LINE + 4));
        const ZuzBytes before = scoretest::WrittenScore(fresh.score);
        freshContext.InsertSignTools(freshContext.MakeClickRecord(ptDevice, 0), TRUE);
        // Both checks are needed: a step without an effect would leave the bytes equal, and an
        // unrecorded change would leave the count at 0.
        EXPECT_EQ(fresh.history.GetUndoCount(), 0u);
        EXPECT_EQ(scoretest::WrittenScore(fresh.score), before);
    }
}

TEST_F(PaletteSymbolInsertionTest, RepeatLastMeasureMarksABarAfterTheFirst)
{
    ASSERT_TRUE(document.bLoaded);
    UseTool(TOOL_REPEAT_LAST_MEASURE);
    // Bar 1 is the first that has a bar before it. The same tool on bar 0 is among the refused
    // cases.
    const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    const UINT nSteps = document.history.GetUndoCount();
    context.InsertSignTools(click, TRUE);
    ExpectOneStep(nSteps, IDS_INSERT_REPEAT_LAST_SYMBOL);
    EXPECT_TRUE(Measure(0, 1)->IsRepeatLast());
    ExpectUndoRestores(before);
}

TEST_F(PaletteSymbolInsertionTest, BarlinesChangeTheirKindAndKeepAStartRepeatsVariant)
{
    ASSERT_TRUE(document.bLoaded);
    CBarlineChunk* pBarline = Systems().GetSystem(1)->GetLeftBarline();
    ASSERT_NE(pBarline, nullptr);
    struct Case {
        const char* name;
        int nOldKind;
        int nTool;
        int nNewKind;
    };
    // Without a repeat the tool's kind simply replaces the old one. A start repeat keeps its
    // repeat and takes the tool's line as a variant, so a double line gives
    // kindStartRepeatAfterDouble. The plain barline tool leaves kindStartRepeat as it is but still
    // records a step.
    const Case cases[] = {
        {"single to double", CBarlineChunk::kindSingle, TOOL_DOUBLE_BARLINE, CBarlineChunk::kindDouble},
        {"single to right repeat", CBarlineChunk::kindSingle, TOOL_RIGHT_REPEAT, CBarlineChunk::kindEndRepeat},
        {"start repeat keeps its repeat with a single line", CBarlineChunk::kindStartRepeat, TOOL_BARLINE,
         CBarlineChunk::kindStartRepeat},
        {"start repeat after a double line", CBarlineChunk::kindStartRepeat, TOOL_DOUBLE_BARLINE,
         CBarlineChunk::kindStartRepeatAfterDouble},
        {"start repeat after a final line", CBarlineChunk::kindStartRepeatAfterDouble, TOOL_ENDING_BARLINE,
         CBarlineChunk::kindStartRepeatAfterFinal},
        {"start repeat to double repeat", CBarlineChunk::kindStartRepeatAfterFinal, TOOL_DOUBLE_REPEAT,
         CBarlineChunk::kindEndAndStartRepeat},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Sets the starting kind with a null operation, so nothing enters the history and the undo
        // at the end of the pass returns to this kind, not to the fixture's. The next pass sets
        // its own kind again.
        pBarline->SetParam(nullptr, 0, test.nOldKind);
        document.score.InvalidateLayout(nullptr);
        UseTool(test.nTool);
        const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Start, STAFF_STEP_BOTTOM_LINE + 4);
        // With the barline as the current object the tool changes it. Without an object, the same
        // group of tools would split a bar at the click, as the next test shows.
        ASSERT_NE(PickObject(0, [pBarline](const CDisplayItem& item) { return item.GetChunk() == pBarline; }), nullptr);
        const ZuzBytes before = scoretest::WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        context.InsertBarlineTools(click, TRUE);
        ExpectOneStep(nSteps, IDS_CHANGE_BARLINE);
        EXPECT_EQ(pBarline->GetKind(), test.nNewKind);
        ExpectUndoRestores(before);
    }
}

TEST_F(PaletteSymbolInsertionTest, ABarlineSplitsTheBarAndUndoRestoresEveryWidthOfTheLine)
{
    ASSERT_TRUE(document.bLoaded);
    UseTool(TOOL_DOUBLE_BARLINE);
    const int nSystems = Systems().GetSystemCount();
    std::vector<int> widths;
    // The widths of all systems are kept, because splitting one bar can make the line share out
    // its space anew.
    for (int k = 0; k < nSystems; ++k)
        widths.push_back(Systems().GetSystem(k)->GetWidth());
    const tagClickRecord click = ClickAt(0, 0, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    const UINT nSteps = document.history.GetUndoCount();
    context.InsertBarlineTools(click, TRUE);
    ExpectOneStep(nSteps, IDS_INSERT_BARLINE);
    // The bar is cut in two, so one system is added. Its second half becomes system 1, and the new
    // double line is the left barline of that half.
    ASSERT_EQ(Systems().GetSystemCount(), nSystems + 1);
    ASSERT_NE(Systems().GetSystem(1)->GetLeftBarline(), nullptr);
    EXPECT_EQ(Systems().GetSystem(1)->GetLeftBarline()->GetKind(), CBarlineChunk::kindDouble);
    // Undone directly and not through ExpectUndoRestores, so that a wrong count or width is
    // reported by system before the byte comparison.
    document.history.Undo();
    ASSERT_EQ(Systems().GetSystemCount(), nSystems);
    for (int k = 0; k < nSystems; ++k)
        EXPECT_EQ(Systems().GetSystem(k)->GetWidth(), widths[static_cast<size_t>(k)]) << "system " << k;
    EXPECT_EQ(scoretest::WrittenScore(document.score), before);
}

TEST_F(PaletteSymbolInsertionTest, ADynamicIsCopiedHiddenOnlyToAGrandStaffPartnerAndTheNoticeIsPosted)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        const char* name;
        int nStaff;
        int nStep;
        bool bBraced;
        bool bOneStaffOnly;
        int nCopyStaff;   // -1: no copy
    };
    // The click's staff and height decide which partner could get the copy. One step under the
    // upper staff points to the lower staff, and a click within the lower staff points back to the
    // upper one. Three steps under the lower staff there is no partner left, and the last two rows
    // take away the braces or set the one-staff property.
    const Case cases[] = {
        {"below the upper staff of a grand staff", 0, STAFF_STEP_BOTTOM_LINE - 1, true, false, 1},
        {"in the lower staff of a grand staff", 1, STAFF_STEP_BOTTOM_LINE + 6, true, false, 0},
        {"below the lower staff: no staff below", 1, STAFF_STEP_BOTTOM_LINE - 3, true, false, -1},
        {"the staff below without the grand-staff flag", 0, STAFF_STEP_BOTTOM_LINE - 1, false, false, -1},
        {"dynamics kept to one staff", 0, STAFF_STEP_BOTTOM_LINE - 1, true, true, -1},
    };
    const int nBrace = CStaff::flagBraceGroup;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The bracketing is set without an undo step, and all three settings are written anew in
        // each pass, so a row does not depend on the one before it.
        Systems().GetStaff(0)->SetBracketing(nullptr, nBrace | CStaff::flagBraceFirst);
        Systems().GetStaff(1)->SetBracketing(nullptr, test.bBraced ? nBrace | CStaff::flagBraceLast : CStaff::DEFAULT_FLAGS);
        document.GetDocumentProperties().SetBool(InsertionTestDocument::DYNAMICS_ON_ONE_STAFF, test.bOneStaffOnly);
        document.score.InvalidateLayout(nullptr);
        UseTool(TOOL_PIANO);
        const tagClickRecord click = ClickAt(test.nStaff, 1, InsertionPlace::Middle, test.nStep);
        // With two staves, 1 - 0 gives 1 and 1 - 1 gives 0, so this is the other staff in either
        // case.
        const int nOther = 1 - test.nStaff;
        const std::set<int> ownIds = ChunkIds(Measure(test.nStaff, 1));
        const std::set<int> otherIds = ChunkIds(Measure(nOther, 1));
        const ZuzBytes before = scoretest::WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        // Reset in each pass, so that the count of 1 below belongs to this insertion alone.
        nNotices = 0;
        context.InsertSignTools(click, TRUE);
        ExpectOneStep(nSteps, IDS_INSERT_P_DYNAMICS);
        const CMeasureChunk* pOwn = NewChunk(Measure(test.nStaff, 1), ownIds);
        ASSERT_NE(pOwn, nullptr);
        EXPECT_FALSE(pOwn->IsHidden());
        const CMeasureChunk* pCopy = NewChunk(Measure(nOther, 1), otherIds);
        if (test.nCopyStaff < 0) {
            EXPECT_EQ(pCopy, nullptr);
        } else {
            ASSERT_NE(pCopy, nullptr);
            // The copy is the same kind of symbol at the same position in the bar but hidden,
            // while the clicked one stays visible. Both belong to the one step, so a single undo
            // removes them together.
            EXPECT_EQ(pCopy->GetTag(), TAG_DYNAMICS);
            EXPECT_TRUE(pCopy->IsHidden());
            EXPECT_EQ(pCopy->GetPosition(), pOwn->GetPosition());
        }
        // The notice comes later, as a posted task.
        EXPECT_EQ(nNotices, 0);
        // Runs the posted task now. The notice is expected once in every row, also in those where
        // no copy is made.
        QCoreApplication::processEvents();
        EXPECT_EQ(nNotices, 1);
        ExpectUndoRestores(before);
    }
}

TEST_F(PaletteSymbolInsertionTest, DialogsThatAnswerCancelChangeNothingAndTheEndingToolStillSwitches)
{
    ASSERT_TRUE(document.bLoaded);
    // No ending dialog installed: it answers Cancel.
    UseTool(TOOL_ENDING_START);
    CBarlineChunk* pBarline = Systems().GetSystem(1)->GetLeftBarline();
    const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Start, STAFF_STEP_BOTTOM_LINE + 4);
    // The ending tools work on the current object here, and the same pick serves the two calls
    // that follow, since the cancelled dialog changes no score data.
    ASSERT_NE(PickObject(0, [pBarline](const CDisplayItem& item) { return item.GetChunk() == pBarline; }), nullptr);
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    context.InsertRepeatEndingTools(click, TRUE);
    ExpectNoStep(0, before);
    // The tool switches from start to stop although the dialog was cancelled, so the next click
    // with the same mouse record closes an ending.
    EXPECT_TRUE(GetToolPaletteState().IsToolActive(TOOL_ENDING_STOP));
    EXPECT_FALSE(GetToolPaletteState().IsToolActive(TOOL_ENDING_START));

    // The ending's end then closes the ending in one step and switches back.
    context.InsertRepeatEndingTools(click, TRUE);
    ExpectOneStep(0, IDS_INSERT_ALT_REPEAT);
    EXPECT_TRUE(pBarline->IsEndingStop());
    EXPECT_TRUE(GetToolPaletteState().IsToolActive(TOOL_ENDING_START));
    // Undo restores the score but leaves the palette alone. The start tool is therefore still
    // active for the answered dialog below.
    ExpectUndoRestores(before);

    // An answered ending dialog sets the numbers.
    SetEndingDialogRunner([](DWORD& dwEndings) {
        // The endings are a bit mask, and 0x3 sets its two lowest bits. The runner fills the value
        // through the reference, and IDOK tells the tool to use it.
        dwEndings = 0x3;
        return IDOK;
    });
    // The edit and the undo may have rebuilt the layout, so the barline's item is looked up again
    // before the tool runs.
    ASSERT_NE(PickObject(0, [pBarline](const CDisplayItem& item) { return item.GetChunk() == pBarline; }), nullptr);
    context.InsertRepeatEndingTools(click, TRUE);
    EXPECT_EQ(pBarline->GetEndingNumbers(), 0x3u);
    ExpectUndoRestores(before);

    // A cancelled metronome mark, guitar chord or expression.
    for (const int nTool : {TOOL_METRONOME_MARK, TOOL_GUITAR_CHORD, TOOL_EXPRESSION}) {
        SCOPED_TRACE(nTool);
        UseTool(nTool);
        const tagClickRecord mid = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
        const UINT nSteps = document.history.GetUndoCount();
        context.InsertSignTools(mid, TRUE);
        ExpectNoStep(nSteps, before);
    }
}

TEST_F(PaletteSymbolInsertionTest, AnAnsweredMetronomeMarkGoesInWithTheDialogsTempo)
{
    ASSERT_TRUE(document.bLoaded);
    // Takes the place of the dialog: the values are written through the reference, and IDOK makes
    // the tool insert a mark with them.
    SetTempoMarkDialogRunner([](tagTempoMarkValues& values) {
        values.nBeatUnit = 3;
        values.nDots = 1;
        values.nBeatsPerMinute = 72;
        return IDOK;
    });
    UseTool(TOOL_METRONOME_MARK);
    const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 10);
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    const std::set<int> ids = ChunkIds(Measure(0, 1));
    context.InsertSignTools(click, TRUE);
    ExpectOneStep(0, IDS_INSERT_TEMPO_MARK);
    auto* pMark = TagCast<CTempoMarkChunk>(NewChunk(Measure(0, 1), ids));
    ASSERT_NE(pMark, nullptr);
    // The values are read back from the inserted chunk, so the check covers the whole way from the
    // dialog's answer into the score.
    const tagTempoMarkValues values = pMark->GetMarkValues();
    EXPECT_EQ(values.nBeatUnit, 3);
    EXPECT_EQ(values.nDots, 1);
    EXPECT_EQ(values.nBeatsPerMinute, 72);
    ExpectUndoRestores(before);
}

TEST_F(PaletteSymbolInsertionTest, AnOttavaOverSelectedStemsIsClampedAwayFromTheStaff)
{
    ASSERT_TRUE(document.bLoaded);
    // Called only for its effect of making the staff and bar current; the click record itself is
    // not needed.
    ClickAt(0, 0, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
    CScoreSelection selection;
    // Collects the stems of the upper staff from all bars, looking in four voice slots of each
    // event. Chunks that are not events, and slots without a stem, are passed over by the casts.
    for (int k = 0; k < Systems().GetSystemCount(); ++k) {
        for (const auto& pChunk : Measure(0, k)->GetChunks()) {
            if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get())) {
                for (int nSlot = 0; nSlot < 4; ++nSlot) {
                    if (auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(nSlot)))
                        selection.AddChunk(pStem);
                }
            }
        }
    }
    // Without a stem the cases below would have nothing to span, so the test stops here.
    ASSERT_FALSE(selection.GetChunks().empty());
    struct Case {
        const char* name;
        int nTool;
        bool bUpward;
        int nHeight;
        UINT nStep;
    };
    // The fixture's notes lie within the staff, so both heights clamp.
    const Case cases[] = {
        {"drawn downward: above", TOOL_OTTAVA_ALTO, false, 0x8800E00, IDS_INSERT_OTTAVA_ALTO},
        {"drawn upward: below", TOOL_OTTAVA_BASSO, true, 0x87FFA00, IDS_INSERT_OTTAVA_BASO},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CSelectionRect rect;
        rect.Begin({CPoint(10, 100), CPoint(10, 100), 0});
        // Y grows downward, so a corner at 180 from a start at 100 means drawn downward, and one
        // at 20 means drawn upward. UpdateDirection has to follow the move, since the direction
        // decides the side of the staff.
        rect.MoveCorner({CPoint(50, test.bUpward ? 20 : 180), CPoint(50, test.bUpward ? 20 : 180), 0});
        rect.UpdateDirection();
        // The selection keeps a pointer to this local rectangle. It is set back to null at the end
        // of the pass, before the rectangle goes out of scope.
        selection.SetRect(&rect);
        const ZuzBytes before = scoretest::WrittenScore(document.score);
        const UINT nSteps = document.history.GetUndoCount();
        const size_t nSpanners = Systems().GetStaff(0)->GetSpanners().size();
        context.InsertOttavaOverSelection(&selection, test.nTool, FALSE);
        ExpectOneStep(nSteps, test.nStep);
        ASSERT_EQ(Systems().GetStaff(0)->GetSpanners().size(), nSpanners + 1);
        // A new spanner is appended, so the last entry is the one just made; the size check above
        // makes sure that there is one.
        const CLongChunkData* pOttava = Systems().GetStaff(0)->GetSpanners().back().get();
        EXPECT_EQ(pOttava->GetTag(), TAG_OTTAVA);
        // The height does not follow the rectangle or the notes but the limit on that side of the
        // staff, so it can be expected as an exact value.
        EXPECT_EQ(pOttava->GetBasePitch(), test.nHeight);
        // A spanner needs a marker at both ends; with one missing it would not be tied to a place
        // in the score.
        EXPECT_NE(pOttava->GetBeginMarker(), nullptr);
        EXPECT_NE(pOttava->GetEndMarker(), nullptr);
        ExpectUndoRestores(before);
        selection.SetRect(nullptr);
    }
}

TEST_F(PaletteSymbolInsertionTest, AnsweredDialogsInsertAChordSymbolAndAnExpression)
{
    ASSERT_TRUE(document.bLoaded);
    SetGuitarChordDialogRunner([](GuitarChordState& chord, IPropertiesOwner*) {
        // Only this field is changed, so it is the mark by which the test can tell that the
        // dialog's state reached the chunk.
        chord.nDisplayOverride = 2;
        return IDOK;
    });
    SetExpressionDialogRunner([](CString& strText) {
        strText = "dolce";
        return IDOK;
    });
    struct Case {
        int nTool;
        UINT nStep;
        LONG tag;
    };
    const Case cases[] = {
        {TOOL_GUITAR_CHORD, IDS_INSERT_GUITAR_CHORD, TAG_CHORD_SYMBOL},
        {TOOL_EXPRESSION, IDS_INSERT_EXPRESSION, TAG_EXPRESSION},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.nTool);
        UseTool(test.nTool);
        const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 10);
        const ZuzBytes before = scoretest::WrittenScore(document.score);
        const std::set<int> ids = ChunkIds(Measure(0, 1));
        const UINT nSteps = document.history.GetUndoCount();
        context.InsertSignTools(click, TRUE);
        ExpectOneStep(nSteps, test.nStep);
        const CMeasureChunk* pNew = NewChunk(Measure(0, 1), ids);
        ASSERT_NE(pNew, nullptr);
        EXPECT_EQ(pNew->GetTag(), test.tag);
        // The cast tells the two rows apart: a chord symbol is checked through its state, and the
        // expression through its text, which GetUncommonName returns.
        if (const auto* pChord = TagCast<CGuitarChordChunk>(pNew)) {
            EXPECT_EQ(pChord->GetState().nDisplayOverride, 2);
        } else {
            EXPECT_EQ(pNew->GetUncommonName(), CString("dolce"));
        }
        ExpectUndoRestores(before);
    }
}

TEST_F(PaletteSymbolInsertionTest, EditingAChordSymbolTakesTheDialogsChordInOneStep)
{
    ASSERT_TRUE(document.bLoaded);
    SetGuitarChordDialogRunner([](GuitarChordState& chord, IPropertiesOwner*) {
        chord.data.root = 3;
        chord.nDisplayOverride = 2;
        return IDOK;
    });
    UseTool(TOOL_GUITAR_CHORD);
    const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 10);
    const std::set<int> ids = ChunkIds(Measure(0, 1));
    context.InsertSignTools(click, TRUE);
    auto* pChord = TagCast<CGuitarChordChunk>(NewChunk(Measure(0, 1), ids));
    ASSERT_NE(pChord, nullptr);
    // Written with the first chord already in place, so undoing the edit must bring back that
    // chord and not the score without it.
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    GuitarChordState seen;
    IPropertiesOwner* pSeenDocument = nullptr;
    // This second runner replaces the first. It notes what the dialog was opened with before it
    // changes anything, which lets the test check both directions: what goes into the dialog and
    // what comes out.
    SetGuitarChordDialogRunner([&](GuitarChordState& chord, IPropertiesOwner* pDocument) {
        seen = chord;
        pSeenDocument = pDocument;
        chord.data.strings[0] = 0x12;
        chord.nDisplayOverride = 3;
        return IDOK;
    });
    const UINT nSteps = document.history.GetUndoCount();
    context.EditGuitarChord(pChord, TRUE, TRUE);
    // An edit is recorded under the same step name as an insertion.
    ExpectOneStep(nSteps, IDS_INSERT_GUITAR_CHORD);
    // Root 3 and override 2 are what the first runner put in, so the dialog was filled from the
    // chunk itself.
    EXPECT_EQ(seen.data.root, 3);
    EXPECT_EQ(seen.nDisplayOverride, 2);
    EXPECT_EQ(pSeenDocument, document.score.GetDocumentProperties());
    EXPECT_EQ(pChord->GetData().strings[0], 0x12);
    EXPECT_EQ(pChord->GetDisplayOverride(), 3);
    EXPECT_TRUE(pChord->IsHidden());
    ExpectUndoRestores(before);

    // Not from the chunk, the dialog starts without a chord; a cancel
    // records nothing.
    SetGuitarChordDialogRunner([&](GuitarChordState& chord, IPropertiesOwner*) {
        seen = chord;
        return IDCANCEL;
    });
    context.EditGuitarChord(pChord, FALSE, FALSE);
    // The variable still held root 3 from the edit above, so the 0 shows that this runner was
    // called and was given an empty chord.
    EXPECT_EQ(seen.data.root, 0);
    EXPECT_EQ(document.history.GetUndoCount(), nSteps);
}

TEST_F(PaletteSymbolInsertionTest, AMultiMeasureRestTakesThePalettesCountAndHiddenModeTogglesASymbol)
{
    ASSERT_TRUE(document.bLoaded);
    // The tool has no count of its own and takes it from the palette, so this must be set before
    // the click.
    PaletteCustomValues().restMeasureCount = 7;
    UseTool(TOOL_MULTIPLE_MEASURE_REST);
    tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    context.InsertSignTools(click, TRUE);
    ExpectOneStep(0, IDS_INSERT_MULTI_MEASURE_REST);
    // The rest is kept by the system, as it covers the bar in all staves. Its count is 0 when
    // there is none, which the undo brings back and the click outside the lines must not change.
    EXPECT_EQ(Systems().GetSystem(1)->GetMultiRest(), 7);
    ExpectUndoRestores(before);

    // Outside the staff lines nothing happens.
    click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 10);
    context.InsertSignTools(click, TRUE);
    EXPECT_EQ(Systems().GetSystem(1)->GetMultiRest(), 0);

    // A dynamic, then no tool in hidden-symbols mode: a click hides it.
    UseTool(TOOL_FORTE);
    click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 10);
    const std::set<int> ids = ChunkIds(Measure(0, 1));
    context.InsertSignTools(click, TRUE);
    CMeasureChunk* pForte = NewChunk(Measure(0, 1), ids);
    ASSERT_NE(pForte, nullptr);
    UseTool(0, CToolPaletteState::MODE_INSERT | CToolPaletteState::MODE_SHOW_HIDDEN);
    // The new dynamic has changed the layout, so the click is made again and the symbol's item is
    // picked afterwards. ClickAt would clear an object picked before it.
    click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 10);
    ASSERT_NE(PickObject(0, [pForte](const CDisplayItem& item) { return item.GetChunk() == pForte; }), nullptr);
    const UINT nSteps = document.history.GetUndoCount();
    context.InsertSignTools(click, TRUE);
    // Hiding is an edit like the others and takes one step, so undo makes the symbol visible
    // again.
    EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
    EXPECT_TRUE(pForte->IsHidden());
    document.history.Undo();
    EXPECT_FALSE(pForte->IsHidden());
}

TEST_F(PaletteSymbolInsertionTest, AnArpeggioGoesOverTheFirstSelectedChordOfEachStaffAsOneStep)
{
    ASSERT_TRUE(document.bLoaded);
    ClickAt(0, 0, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 4);
    // Every note of the first bar of both staves, lower staff first.
    CScoreSelection selection;
    std::vector<CVerticalEventChunk*> firstColumns;
    // The staves are visited from the lower to the upper, while each first column is put at the
    // front of the vector. After staff 1 it holds the lower column and after staff 0 the upper and
    // the lower, so index 0 is the upper staff although its notes were selected last.
    for (const int nStaff : {1, 0}) {
        CVerticalEventChunk* pFirst = nullptr;
        for (const auto& pChunk : Measure(nStaff, 0)->GetChunks()) {
            auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
            auto* pStem = pEvent != nullptr ? TagCast<CStemChunk>(pEvent->GetVoiceChunk(0)) : nullptr;
            // Columns without a stem in the first voice, or with a stem that has no heads, offer
            // no note to select and cannot be the first chord.
            if (pStem == nullptr || pStem->GetHeadCount() == 0)
                continue;
            if (pFirst == nullptr)
                pFirst = pEvent;
            // The heads are selected one by one and not the stem, so the edit has to find the
            // chord they belong to.
            for (int h = 0; h < pStem->GetHeadCount(); ++h)
                selection.AddChunk(pStem->GetHead(h));
        }
        ASSERT_NE(pFirst, nullptr);
        firstColumns.insert(firstColumns.begin(), pFirst);
    }
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    context.InsertArpeggioOverSelection(&selection);
    ExpectOneStep(0, IDS_INSERT_ARPEGGIO);
    const CArpeggioChunk* pUpper = firstColumns[0]->GetArpeggio();
    ASSERT_NE(pUpper, nullptr);
    const CStemChunk* pStem = TagCast<CStemChunk>(firstColumns[0]->GetVoiceChunk(0));
    // The heads run from the lowest to the highest, so the last gives the arpeggio's top and head
    // 0 its bottom.
    EXPECT_EQ(pUpper->GetTop(), pStem->GetHead(pStem->GetHeadCount() - 1)->GetPitchPosition());
    EXPECT_EQ(pUpper->GetBottom(), pStem->GetHead(0)->GetPitchPosition());
    const bool bSameColumn = firstColumns[0]->GetPosition() == firstColumns[1]->GetPosition();
    // The lower staff takes part only if its first chord stands at the same position as the upper
    // one.
    EXPECT_EQ(firstColumns[1]->GetArpeggio() != nullptr, bSameColumn);
    // Covers both outcomes: the upper arpeggio links to the lower one if there is one, and
    // otherwise both sides are null.
    EXPECT_EQ(pUpper->GetNext(), firstColumns[1]->GetArpeggio());
    ExpectUndoRestores(before);
    EXPECT_EQ(firstColumns[0]->GetArpeggio(), nullptr);
}

TEST_F(PaletteSymbolInsertionTest, ASpannerToolsLeftPressStartsTheRubberBandAndTheRightPressDoesNot)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        const char* name;
        int nTool;
        BOOL bPrimary;
        bool bStarted;
    };
    const Case cases[] = {
        {"legato, left button", TOOL_LEGATO, TRUE, true},
        {"ottava, left button", TOOL_OTTAVA_BASSO, TRUE, true},
        {"plain pedal line, left button", TOOL_PEDAL_LINE_PLAIN, TRUE, true},
        {"legato, right button", TOOL_LEGATO, FALSE, false},
        {"a symbol tool", TOOL_BREATH, TRUE, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A started rubber band stays in the context, so its state and the mouse action are
        // cleared before each row.
        context.ResetSelectionState(true);
        context.SetMouseAction(0);
        UseTool(test.nTool);
        const tagClickRecord click = ClickAt(0, 1, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 12);
        context.InsertSignTools(click, test.bPrimary);
        // Mouse action 5 is the state with the rubber band running. Both comparisons are with
        // bStarted, so the rows that must not start one are checked as strictly as the others.
        EXPECT_EQ(context.GetMouseAction() == 5, test.bStarted);
        EXPECT_EQ(context.GetSelectionRect() != nullptr, test.bStarted);
        if (test.bStarted) {
            // At the press there is only the rectangle, anchored at the clicked logical point;
            // nothing is selected yet.
            EXPECT_EQ(context.GetSelection(), nullptr);
            EXPECT_EQ(context.GetSelectionRect()->GetStart().ptLogical, click.ptLogical);
        }
        // The breath tool inserts its symbol at once instead of starting a band, and that step is
        // taken back here.
        if (!test.bStarted && test.nTool == TOOL_BREATH)
            document.history.Undo();
    }
}

TEST_F(PaletteSymbolInsertionTest, TheClusterToolAddsAHeadAtTheClickedStepOfAStem)
{
    ASSERT_TRUE(document.bLoaded);
    UseTool(TOOL_CLUSTER);
    // The click supplies the height and the picked object supplies the stem, so the x in the
    // middle of the bar need not lie on that stem. Eleven steps above the bottom line is well
    // above the staff.
    const tagClickRecord click = ClickAt(0, 0, InsertionPlace::Middle, STAFF_STEP_BOTTOM_LINE + 11);
    CDisplayItem* pItem = PickObject(0, [](const CDisplayItem& item) {
        return IsA<CStemChunk>(item.GetChunk()) && (item.GetFlags() & CDisplayItem::flagZones) == 0;
    });
    ASSERT_NE(pItem, nullptr);
    auto* pStem = TagCast<CStemChunk>(pItem->GetChunk());
    const int nHeads = pStem->GetHeadCount();
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    context.InsertMarkTools(click, TRUE);
    ExpectOneStep(0, IDS_ADD_NOTEHEAD);
    ASSERT_EQ(pStem->GetHeadCount(), nHeads + 1);
    // The count alone would not show where the head went, so it is also looked up at the clicked
    // step.
    EXPECT_NE(pStem->FindHeadAtPosition(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 11)), nullptr);
    ExpectUndoRestores(before);
}

} // namespace
} // namespace tv
