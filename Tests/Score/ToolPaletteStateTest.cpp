/*
 * Checks the palette's record of which tool, modifiers and mode are picked, and what follows from
 * them. A click goes through SelectTool, which applies the exclusion rules to a flag table shared
 * by the whole process; the cursor, the recent list and the custom dialogs are then derived from
 * the result. PushRecent puts the current choice at the front of the recent list, and the
 * restoring calls bring it back. Fake bars, dialogs and settings let the tests see what the state
 * writes to them.
 */
#include "Score/ToolPaletteState.h"

#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Settings/PropertiesOwner.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// A state of its own over the process's flag table, which is put back as it
// was after each test.
class ToolPaletteStateTest : public ::testing::Test {
protected:
    // Both tables are copied by value here, since the tests change the originals through the
    // references that these functions return.
    ToolPaletteStateTest() : m_savedTable(ToolFlagTable()), m_savedValues(PaletteCustomValues()) {}
    ~ToolPaletteStateTest() override
    {
        ToolFlagTable() = m_savedTable;
        PaletteCustomValues() = m_savedValues;
    }

    bool Selected(int nId) const { return (state.GetToolFlags(nId) & CToolPaletteState::TOOL_SELECTED) != 0; }
    bool Enabled(int nId) const { return (state.GetToolFlags(nId) & CToolPaletteState::TOOL_ENABLED) != 0; }
    // The result is in order of id, not of the clicks. That is why the test that picks the
    // parenthesis before the cluster expects the cluster first.
    std::vector<int> SelectedTools() const
    {
        std::vector<int> ids;
        for (int nId = CToolPaletteState::FIRST_TOOL; nId <= CToolPaletteState::LAST_TOOL; ++nId) {
            if (Selected(nId))
                ids.push_back(nId);
        }
        return ids;
    }

    CToolPaletteState state;

private:
    std::array<BYTE, 179> m_savedTable;
    tagPaletteCustomValues m_savedValues;
};

// Settings holding the recent list and the bar switch for one test.
class RecentToolsSettings {
public:
    // The settings pointer is global, so the old one is kept for the destructor. The internal set
    // is created before properties are declared in it, and the owner is installed once it is
    // filled.
    RecentToolsSettings() : m_pPrevious(GetSettings())
    {
        m_owner.CreateInternalSet(false);
        CToolPaletteState::DeclareRecentToolsProperty(m_owner);
        m_owner.DeclareBool(PROPERTY_FOLLOW_RECENT_TOOLS, false, true);
        SetSettings(&m_owner);
    }
    // This runs before m_owner is destroyed, so the global pointer is not left on a dead object.
    ~RecentToolsSettings() { SetSettings(m_pPrevious); }
    IPropertiesOwner& Owner() { return m_owner; }

private:
    IPropertiesOwner m_owner;
    IPropertiesOwner* m_pPrevious;
};

// Builds the stored form: four 16-bit numbers to a record, low byte first, in the order tool,
// beam, dot, grace. 16403 is 0x4013 and becomes the bytes 0x13, 0x40.
std::vector<BYTE> RecordBytes(const std::vector<std::array<int, 4>>& records)
{
    std::vector<BYTE> bytes;
    for (const auto& record : records) {
        for (int nValue : record) {
            bytes.push_back(static_cast<BYTE>(nValue & 0xFF));
            bytes.push_back(static_cast<BYTE>(nValue >> 8));
        }
    }
    return bytes;
}

std::vector<int> RecentTools(const CToolPaletteState& state)
{
    std::vector<int> tools;
    for (const tagToolSnapshot& entry : state.GetRecentTools().GetEntries())
        tools.push_back(entry.tool);
    return tools;
}

TEST_F(ToolPaletteStateTest, StartsInInsertModeWithNothingSelectedAndTheTabledFlags)
{
    EXPECT_EQ(state.GetSelectedTool(), 0);
    EXPECT_EQ(state.GetModeFlags(), CToolPaletteState::MODE_INSERT);
    EXPECT_EQ(state.GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(state.GetLastDurationTool(), TOOL_NOTE_QUARTER);
    struct Case {
        int nId;
        BYTE bFlags;
    };
    const Case cases[] = {
        {TOOL_NOTE_BREVE, 0xC0}, {TOOL_DOT, 0xC0},        {TOOL_SEPTUPLET, 0xC0},     {TOOL_BARLINE, 0xC1},
        {TOOL_DA_CAPO, 0xC1},    {TOOL_TREBLE_CLEF, 0xC2}, {TOOL_SOPRANO_CLEF, 0xC2},  {TOOL_STACCATO, 0xC3},
        {TOOL_PPP, 0xC4},        {TOOL_FORTEPIANO, 0xC4},  {TOOL_LENTO, 0xC5},         {TOOL_A_TEMPO, 0xC5},
        {TOOL_TEXT, 0xC6},       {TOOL_PROGRAM_CHANGE, 0xC6}, {TOOL_RIGHT_BEAM, 0x00}, {TOOL_GRACE_NOTE, 0x00},
        {TOOL_APPOGGIATURA, 0x00}, {TOOL_PARENTHESIS, 0x40}, {TOOL_UNUSED_LAST, 0x40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(state.GetToolFlags(c.nId), c.bFlags) << c.nId;
    EXPECT_EQ(state.GetToolFlags(ID_PALETTE_LAST), 0) << "16579 has no byte";
    const tagPaletteCustomValues values;
    EXPECT_EQ((std::array<int, 5>{values.restMeasureCount, values.timeSigNumerator, values.timeSigDenominator,
                                  values.groupDivisions, values.groupValue}),
              (std::array<int, 5>{2, 4, 4, 3, 1}));
}

TEST_F(ToolPaletteStateTest, SelectToolFollowsTheExclusionRules)
{
    using Ids = std::vector<int>;
    struct Case {
        const char* pszName;
        Ids clicks;
        Ids selected;
        int nLastResult;
    };
    // The result belongs to the last click: 1 if it changed the selection, 0 if it was ignored. A
    // note and a dot go together until another note is picked, which clears both. A breve and a
    // dot do not, so the dot takes the breve's place.
    const Case cases[] = {
        {"a tool is selected", {TOOL_NOTE_QUARTER}, {TOOL_NOTE_QUARTER}, 1},
        {"picking it again deselects it", {TOOL_NOTE_QUARTER, TOOL_NOTE_QUARTER}, {}, 1},
        {"the current accidental stays", {TOOL_SHARP, TOOL_SHARP}, {TOOL_SHARP}, 0},
        {"flat and natural too", {TOOL_FLAT, TOOL_FLAT}, {TOOL_FLAT}, 0},
        {"a dot joins the note", {TOOL_NOTE_QUARTER, TOOL_DOT}, {TOOL_NOTE_QUARTER, TOOL_DOT}, 1},
        {"another note clears note and dot", {TOOL_NOTE_QUARTER, TOOL_DOT, TOOL_NOTE_EIGHTH}, {TOOL_NOTE_EIGHTH}, 1},
        {"deselecting the note keeps the dot", {TOOL_NOTE_QUARTER, TOOL_DOT, TOOL_NOTE_QUARTER}, {TOOL_DOT}, 1},
        {"a dot joins a rest", {TOOL_REST_QUARTER, TOOL_DOUBLE_DOT}, {TOOL_REST_QUARTER, TOOL_DOUBLE_DOT}, 1},
        {"a breve takes no dot", {TOOL_NOTE_BREVE, TOOL_DOT}, {TOOL_DOT}, 1},
        {"one beam at a time",
         {TOOL_NOTE_EIGHTH, TOOL_RIGHT_BEAM, TOOL_LEFT_BEAM},
         {TOOL_NOTE_EIGHTH, TOOL_LEFT_BEAM},
         1},
        {"a modifier keeps the tool", {TOOL_NOTE_EIGHTH, TOOL_PARENTHESIS}, {TOOL_NOTE_EIGHTH, TOOL_PARENTHESIS}, 1},
        {"a tool keeps the modifiers", {TOOL_PARENTHESIS, TOOL_CLUSTER}, {TOOL_CLUSTER, TOOL_PARENTHESIS}, 1},
        {"one grace at a time",
         {TOOL_NOTE_EIGHTH, TOOL_ACCIACCATURA, TOOL_APPOGGIATURA},
         {TOOL_NOTE_EIGHTH, TOOL_APPOGGIATURA},
         1},
        {"an id outside the table changes nothing", {TOOL_NOTE_QUARTER, ID_PALETTE_LAST}, {TOOL_NOTE_QUARTER}, 0},
        {"below the table too", {TOOL_NOTE_QUARTER, TOOL_NOTE_BREVE - 1}, {TOOL_NOTE_QUARTER}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The cases share one state, so whatever the last one left selected has to go first.
        state.ClearToolSelection(TRUE);
        int nResult = -1;
        for (int nId : c.clicks)
            nResult = state.SelectTool(nId);
        EXPECT_EQ(nResult, c.nLastResult);
        EXPECT_EQ(SelectedTools(), c.selected);
    }
}

TEST_F(ToolPaletteStateTest, BeamsAndGraceNotesAreEnabledOnlyForShortNotes)
{
    state.SelectTool(TOOL_NOTE_EIGHTH);
    state.SelectTool(TOOL_RIGHT_BEAM);
    state.SelectTool(TOOL_LEFT_BEAM);
    EXPECT_TRUE(state.IsToolActive(TOOL_LEFT_BEAM));
    EXPECT_TRUE(Enabled(TOOL_ACCIACCATURA));

    state.SelectTool(TOOL_NOTE_QUARTER);
    EXPECT_TRUE(Selected(TOOL_LEFT_BEAM)) << "the beam stays selected";
    EXPECT_FALSE(Enabled(TOOL_LEFT_BEAM));
    // Active means selected and enabled at once; the quarter leaves the beam selected but disables
    // it.
    EXPECT_FALSE(state.IsToolActive(TOOL_LEFT_BEAM));
    EXPECT_FALSE(Enabled(TOOL_APPOGGIATURA));
    EXPECT_FALSE(Enabled(TOOL_GRACE_NOTE));

    // A 64th takes grace notes only under a beam.
    state.SelectTool(TOOL_NOTE_64TH);
    // The left beam picked with the eighth is still selected, and the 64th enables it again, so
    // grace notes are allowed. Clicking the beam below deselects it and disables them. The 32nd
    // needs no beam.
    EXPECT_TRUE(Enabled(TOOL_APPOGGIATURA));
    state.SelectTool(TOOL_LEFT_BEAM);
    EXPECT_FALSE(Selected(TOOL_LEFT_BEAM));
    EXPECT_FALSE(Enabled(TOOL_APPOGGIATURA));
    state.SelectTool(TOOL_NOTE_32ND);
    EXPECT_TRUE(Enabled(TOOL_APPOGGIATURA));
    EXPECT_FALSE(Enabled(TOOL_GRACE_NOTE)) << "never enabled";
}

TEST_F(ToolPaletteStateTest, TheLastDurationToolIsTheLastNoteOrRestPicked)
{
    state.SelectTool(TOOL_REST_EIGHTH);
    state.SelectTool(TOOL_TREBLE_CLEF);
    EXPECT_EQ(state.GetLastDurationTool(), TOOL_REST_EIGHTH);
    // Reselecting goes through the same toggle as a click, so it picks the rest now and drops it
    // when called again.
    state.ReselectLastDurationTool();
    EXPECT_EQ(state.GetSelectedTool(), TOOL_REST_EIGHTH);
    // Picking the value again deselects it, and it stays the value picked last.
    state.ReselectLastDurationTool();
    EXPECT_EQ(state.GetSelectedTool(), 0);
    EXPECT_EQ(state.GetLastDurationTool(), TOOL_REST_EIGHTH);
}

TEST_F(ToolPaletteStateTest, TheCursorFollowsModeAndTool)
{
    using S = CToolPaletteState;
    struct Case {
        const char* pszName;
        DWORD dwModes;
        std::vector<int> tools;
        BOOL bZoomOut;
        int nCursor;   // the resource shown
    };
    // A tool's cursor is its own id plus an offset for the situation: 512 when deleting, 2048 for
    // stem up, and 768, 832 or 896 for a right, middle or left beam. Modes such as zoom and select
    // show their own cursor even when a tool is selected.
    const Case cases[] = {
        {"insert, no tool", S::MODE_INSERT, {}, FALSE, IDC_ARROW},
        {"insert, quarter note", S::MODE_INSERT, {TOOL_NOTE_QUARTER}, FALSE, TOOL_NOTE_QUARTER},
        {"delete, no tool", S::MODE_DELETE, {}, FALSE, S::CURSOR_DELETE},
        {"delete, quarter note", S::MODE_DELETE, {TOOL_NOTE_QUARTER}, FALSE, TOOL_NOTE_QUARTER + 512},
        {"stem up", S::MODE_INSERT | S::MODE_STEM_UP, {TOOL_NOTE_QUARTER}, FALSE, TOOL_NOTE_QUARTER + 2048},
        {"stem up needs insert", S::MODE_DELETE | S::MODE_STEM_UP, {TOOL_NOTE_QUARTER}, FALSE, TOOL_NOTE_QUARTER + 512},
        {"right beam", S::MODE_INSERT, {TOOL_NOTE_EIGHTH, TOOL_RIGHT_BEAM}, FALSE, TOOL_NOTE_EIGHTH + 768},
        {"middle beam", S::MODE_INSERT, {TOOL_NOTE_16TH, TOOL_MIDDLE_BEAM}, FALSE, TOOL_NOTE_16TH + 832},
        {"left beam", S::MODE_INSERT, {TOOL_NOTE_128TH, TOOL_LEFT_BEAM}, FALSE, TOOL_NOTE_128TH + 896},
        {"zoom before the tool", S::MODE_ZOOM, {TOOL_NOTE_QUARTER}, FALSE, S::CURSOR_ZOOM},
        {"paste", S::MODE_PASTE_REPLACING, {}, FALSE, S::CURSOR_PASTE},
        {"select", S::MODE_SELECT, {TOOL_NOTE_QUARTER}, FALSE, S::CURSOR_SELECT},
        {"properties", S::MODE_PROPERTIES, {TOOL_NOTE_QUARTER}, FALSE, IDC_ARROW},
        {"hand", S::MODE_HAND, {}, FALSE, S::CURSOR_HAND},
        {"hand zooming out", S::MODE_HAND, {}, TRUE, S::CURSOR_HAND_ZOOM_OUT},
        {"nudge", S::MODE_NUDGE | S::MODE_TEMPORARY, {}, FALSE, S::CURSOR_NUDGE},
        {"hidden symbols shown", S::MODE_SHOW_HIDDEN, {}, FALSE, S::CURSOR_SHOW_HIDDEN},
        {"hidden symbols under a later mode", S::MODE_SHOW_HIDDEN | S::MODE_ZOOM, {}, FALSE, S::CURSOR_ZOOM},
        {"a tool beats hidden symbols", S::MODE_SHOW_HIDDEN | S::MODE_INSERT, {TOOL_NOTE_QUARTER}, FALSE,
         TOOL_NOTE_QUARTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        state.ClearToolSelection(TRUE);
        for (int nId : c.tools)
            state.SelectTool(nId);
        // The first argument says which bits to replace and the second gives their values. With a
        // full mask nothing of the previous case's mode is left.
        state.SetModeFlags(~DWORD{0}, c.dwModes);
        state.UpdateCursorForSelectedTool(FALSE, FALSE, c.bZoomOut);
        // Without this check, a missing resource could give null on both sides and the comparison
        // would pass. Comparing handles also relies on LoadCursorA returning the same one for the
        // same id.
        ASSERT_NE(LoadCursorA(nullptr, static_cast<WORD>(c.nCursor)), nullptr);
        EXPECT_EQ(state.GetCursor(), LoadCursorA(nullptr, static_cast<WORD>(c.nCursor)));
    }
    state.SetModeFlags(~DWORD{0}, S::MODE_INSERT);
    // The id is kept although no cursor exists for it, and the arrow is shown instead.
    state.UpdateCursor(TOOL_GRACE_NOTE, FALSE, FALSE, FALSE);
    EXPECT_EQ(state.GetCursorId(), TOOL_GRACE_NOTE);
    EXPECT_EQ(state.GetCursor(), LoadCursorA(nullptr, IDC_ARROW)) << "a tool without a cursor";

    // With the second argument set, the tool is not shown at all: the third then chooses between
    // the alternate busy cursor and the arrow.
    state.UpdateCursor(TOOL_NOTE_QUARTER, TRUE, TRUE, FALSE);
    EXPECT_EQ(state.GetCursor(), LoadCursorA(nullptr, S::CURSOR_BUSY_ALTERNATE)) << "busy";
    state.UpdateCursor(TOOL_NOTE_QUARTER, TRUE, FALSE, FALSE);
    EXPECT_EQ(state.GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(ToolPaletteStateTest, TheRecentListKeepsSixDistinctToolsMostRecentFirst)
{
    for (int nId : {16403, 16404, 16405, 16406, 16407, 16408}) {
        state.SelectTool(nId);
        state.PushRecent();
    }
    EXPECT_EQ(RecentTools(state), (std::vector<int>{16408, 16407, 16406, 16405, 16404, 16403}));
    // A seventh tool pushes the oldest, 16403, off the end. A tool already on the list, like 16406
    // below, just moves to the front, and nothing is lost.
    state.SelectTool(TOOL_TREBLE_CLEF);
    state.PushRecent();
    EXPECT_EQ(RecentTools(state), (std::vector<int>{TOOL_TREBLE_CLEF, 16408, 16407, 16406, 16405, 16404}));
    state.SelectTool(16406);
    state.PushRecent();
    EXPECT_EQ(RecentTools(state), (std::vector<int>{16406, TOOL_TREBLE_CLEF, 16408, 16407, 16405, 16404}));

    // Nothing selected: the list stays, its front takes the mode.
    state.ClearToolSelection(TRUE);
    state.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_NUDGE);
    state.PushRecent();
    EXPECT_EQ(state.GetRecentTools().GetSize(), 6u);
    EXPECT_EQ(state.GetRecentTools().GetEntries().front().mode, static_cast<int>(CToolPaletteState::MODE_NUDGE));
}

TEST_F(ToolPaletteStateTest, RestoreFromRecentBringsBackToolBeamDotAndMode)
{
    state.SelectTool(TOOL_NOTE_EIGHTH);
    state.SelectTool(TOOL_MIDDLE_BEAM);
    state.SelectTool(TOOL_DOT);
    state.SelectTool(TOOL_ACCIACCATURA);
    state.PushRecent();
    state.ClearToolSelection(TRUE);
    state.SelectTool(TOOL_TREBLE_CLEF);
    state.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_DELETE);

    // The front entry replaces the treble clef and the delete mode. MODE_RESTORING must be clear
    // again afterwards, since the dialogs are left alone while it is set.
    state.RestoreFromRecent();
    EXPECT_EQ(SelectedTools(), (std::vector<int>{TOOL_NOTE_EIGHTH, TOOL_MIDDLE_BEAM, TOOL_DOT}))
        << "the grace modifier is not restored";
    EXPECT_EQ(state.GetModeFlags() & CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);
    EXPECT_FALSE(state.HasMode(CToolPaletteState::MODE_RESTORING));

    // The snapshot pair does the same.
    state.SaveSnapshot();
    state.ClearToolSelection(TRUE);
    state.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_ZOOM);
    state.RestoreSnapshot();
    EXPECT_EQ(SelectedTools(), (std::vector<int>{TOOL_NOTE_EIGHTH, TOOL_MIDDLE_BEAM, TOOL_DOT}));
    EXPECT_EQ(state.GetModeFlags() & CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);
}

TEST_F(ToolPaletteStateTest, RestoreFromAnEmptyListDeselectsEverythingAndLeavesTheRestoringBitClear)
{
    state.SelectTool(TOOL_NOTE_QUARTER);
    state.SelectTool(TOOL_PARENTHESIS);
    // With no entry to restore, both the tool and the modifier are dropped.
    state.RestoreFromRecent();
    EXPECT_TRUE(SelectedTools().empty());
    EXPECT_FALSE(state.HasMode(CToolPaletteState::MODE_RESTORING));
}

TEST_F(ToolPaletteStateTest, LeavingAndRestoringTheToolModeGoThroughTheRecentList)
{
    state.SelectTool(TOOL_NOTE_HALF);
    state.PushRecent();
    // The half note was pushed while still selected, so leaving can clear the selection and the
    // mode bits, and RestoreToolMode finds both in the front entry.
    state.LeaveToolMode();
    EXPECT_TRUE(SelectedTools().empty());
    EXPECT_EQ(state.GetModeFlags() & CToolPaletteState::MODE_MASK, 0u);
    state.RestoreToolMode();
    EXPECT_EQ(state.GetSelectedTool(), TOOL_NOTE_HALF);
    EXPECT_EQ(state.GetModeFlags() & CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);
}

TEST_F(ToolPaletteStateTest, TheTemporaryModeEndsWhenShiftIsUp)
{
    state.SelectTool(TOOL_NOTE_QUARTER);
    state.PushRecent();
    state.ClearToolSelection(TRUE);
    // The temporary bit is set beside the nudge mode. When the check finds shift up, it returns
    // FALSE and goes back to the front of the recent list, here the quarter note in insert mode.
    state.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_TEMPORARY | CToolPaletteState::MODE_NUDGE);
    // No key is held in the test.
    EXPECT_FALSE(state.CheckTemporaryMode());
    EXPECT_FALSE(state.HasMode(CToolPaletteState::MODE_TEMPORARY));
    EXPECT_EQ(state.GetSelectedTool(), TOOL_NOTE_QUARTER);
    EXPECT_TRUE(state.HasMode(CToolPaletteState::MODE_INSERT));
}

TEST_F(ToolPaletteStateTest, TheRecentListIsStoredAsEightByteRecords)
{
    RecentToolsSettings settings;
    struct Case {
        const char* pszName;
        std::vector<BYTE> bytes;
        std::vector<int> tools;
    };
    // A record has 8 bytes, so 12 bytes are no whole number of records and load as nothing. 56
    // bytes are seven records, one too many, and the first is dropped. When a tool occurs twice,
    // the earlier record goes, which leaves 16447 before 16403.
    const Case cases[] = {
        {"12 bytes load as empty", std::vector<BYTE>(12, 1), {}},
        {"no bytes", {}, {}},
        {"the default", RecordBytes({{16528, 0, 0, 0}, {16436, 0, 0, 0}, {16574, 0, 0, 0}, {16575, 0, 0, 0},
                                     {16504, 0, 0, 0}, {16505, 0, 0, 0}}),
         {16528, 16436, 16574, 16575, 16504, 16505}},
        {"56 bytes keep the last six",
         RecordBytes({{16400, 0, 0, 0}, {16401, 0, 0, 0}, {16402, 0, 0, 0}, {16403, 0, 0, 0}, {16404, 0, 0, 0},
                      {16405, 0, 0, 0}, {16406, 0, 0, 0}}),
         {16401, 16402, 16403, 16404, 16405, 16406}},
        {"of a repeated tool the later record", RecordBytes({{16403, 0, 0, 0}, {16447, 0, 0, 0}, {16403, 0, 16432, 0}}),
         {16447, 16403}},
    };
    // Read before anything is stored, this is the default that DeclareRecentToolsProperty
    // supplies.
    EXPECT_EQ(settings.Owner().GetBinary(PROPERTY_RECENT_TOOLS), cases[2].bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        settings.Owner().SetBinary(PROPERTY_RECENT_TOOLS, c.bytes);
        state.PersistRecentTools(FALSE);
        EXPECT_EQ(RecentTools(state), c.tools);
    }
    // The list still comes from the last case. The dot shows that the later record of 16403
    // survived, since the earlier one had none.
    EXPECT_EQ(state.GetRecentTools().GetEntries().back().dot, TOOL_DOT);

    // Round trip, beam, dot and grace included; the mode is not stored.
    state.ClearToolSelection(TRUE);
    state.SelectTool(TOOL_NOTE_EIGHTH);
    state.SelectTool(TOOL_RIGHT_BEAM);
    state.SelectTool(TOOL_DOUBLE_DOT);
    state.SelectTool(TOOL_APPOGGIATURA);
    state.PushRecent();
    // TRUE writes the list to the settings and FALSE reads it. The new entry stands before the two
    // that the last case loaded, so three records are written.
    state.PersistRecentTools(TRUE);
    const std::vector<BYTE> expected =
        RecordBytes({{TOOL_NOTE_EIGHTH, TOOL_RIGHT_BEAM, TOOL_DOUBLE_DOT, TOOL_APPOGGIATURA}, {16447, 0, 0, 0},
                     {16403, 0, 16432, 0}});
    EXPECT_EQ(settings.Owner().GetBinary(PROPERTY_RECENT_TOOLS), expected);
    // A second state has an empty list of its own, so what it holds after loading can come only
    // from the settings.
    CToolPaletteState reloaded;
    reloaded.PersistRecentTools(FALSE);
    EXPECT_EQ(reloaded.GetRecentToolsBytes(), expected);
}

// Records what the state does to its bars and dialogs.
struct FakeBar : IPaletteBar {
    explicit FakeBar(int nCount) : commands(static_cast<size_t>(nCount), -1) {}
    int GetItemCount() const override { return static_cast<int>(commands.size()); }
    int GetItemCommand(int nIndex) const override { return commands[static_cast<size_t>(nIndex)]; }
    void SetItemCommand(int nIndex, int nCommand) override { commands[static_cast<size_t>(nIndex)] = nCommand; }
    std::vector<int> commands;
};

// The member pointer chooses which of the shared values this dialog edits, so one class serves for
// three dialogs. Storing copies nMember into that value, cut to 16 bits, and loading copies it
// back.
struct FakeDialog : IPaletteCustomDialog {
    explicit FakeDialog(WORD tagPaletteCustomValues::*pValue) : pValue(pValue) {}
    void StoreCustomValues() override { PaletteCustomValues().*pValue = static_cast<WORD>(nMember); }
    void LoadCustomValues() override { nMember = PaletteCustomValues().*pValue; }
    void CreateHidden() override { bCreated = true; }
    void ShowDialog(bool bShow) override { bShown = bShow; }
    WORD tagPaletteCustomValues::*pValue;
    int nMember = 0;
    bool bCreated = false;
    bool bShown = false;
};

// The factory owns the bars and dialogs and hands out plain pointers. The state in the fixture
// outlives a factory local to a test, so ForgetPaletteWidgets has to run before the test ends.
struct FakeFactory : IPaletteWidgetFactory {
    std::vector<IPaletteBar*> MakePaletteBars() override { return {&bars[0], &bars[1], &bars[2]}; }
    std::vector<IPaletteCustomDialog*> MakeCustomDialogs() override { return {&rest, &time, &group}; }
    FakeBar bars[3] = {FakeBar(11), FakeBar(19), FakeBar(8)};
    FakeDialog rest{&tagPaletteCustomValues::restMeasureCount};
    FakeDialog time{&tagPaletteCustomValues::timeSigNumerator};
    FakeDialog group{&tagPaletteCustomValues::groupDivisions};
};

TEST_F(ToolPaletteStateTest, TheCustomDialogsShowWithTheirToolAndFeedTheValues)
{
    FakeFactory factory;
    EXPECT_EQ(state.CreatePaletteBars(factory), 1);
    EXPECT_TRUE(factory.rest.bCreated && factory.time.bCreated && factory.group.bCreated);
    // Creating the widgets also loads the current values into the dialogs, here the defaults 2 and
    // 3.
    EXPECT_EQ(factory.rest.nMember, 2);
    EXPECT_EQ(factory.group.nMember, 3);

    factory.time.nMember = 6;
    // Picking the tool pulls the 6 from the dialog into the shared values and shows that dialog
    // alone; picking another tool hides it.
    state.SelectTool(TOOL_OTHER_METER);
    EXPECT_EQ(PaletteCustomValues().timeSigNumerator, 6);
    EXPECT_TRUE(factory.time.bShown);
    EXPECT_FALSE(factory.rest.bShown || factory.group.bShown);
    state.SelectTool(TOOL_NOTE_QUARTER);
    EXPECT_FALSE(factory.time.bShown);

    // While restoring, the dialogs are left alone.
    factory.rest.nMember = 9;
    state.SetModeFlags(CToolPaletteState::MODE_RESTORING, CToolPaletteState::MODE_RESTORING);
    // The 9 in the dialog is not stored, so the shared value stays 2.
    state.SelectTool(TOOL_MULTIPLE_MEASURE_REST);
    EXPECT_EQ(PaletteCustomValues().restMeasureCount, 2);
    EXPECT_FALSE(factory.rest.bShown);
    state.ForgetPaletteWidgets();
}

TEST_F(ToolPaletteStateTest, TheRecentBarTakesToolBeamDotAndGraceOnceEach)
{
    RecentToolsSettings settings;
    FakeFactory factory;
    state.CreatePaletteBars(factory);
    std::vector<int>& slots = factory.bars[2].commands;
    // Six slots follow the command for the last used symbols. The numbers 1 to 6 mark them, so a
    // slot that was not written can be told from one that was.
    slots.assign({0, ID_SHOW_LAST_USED_SYMBOLS, 1, 2, 3, 4, 5, 6});
    // Note 1/4 with Dot, then Dot alone: the second dot is skipped, the
    // other slots keep their commands.
    state.LoadRecentTools(RecordBytes({{TOOL_NOTE_QUARTER, 0, TOOL_DOT, 0}, {TOOL_DOT, 0, TOOL_DOT, 0}}));
    state.RefreshRecentToolsBar(FALSE);
    EXPECT_EQ(slots, (std::vector<int>{0, ID_SHOW_LAST_USED_SYMBOLS, TOOL_NOTE_QUARTER, TOOL_DOT, 3, 4, 5, 6}));

    // The clef replaces the quarter before the push, so one entry is added, in front of the two
    // loaded ones.
    state.SelectTool(TOOL_NOTE_QUARTER);
    state.SelectTool(TOOL_TREBLE_CLEF);
    state.PushRecent();
    // With following switched off, a refresh with FALSE leaves the bar as it is, while TRUE fills
    // it all the same.
    settings.Owner().SetBool(PROPERTY_FOLLOW_RECENT_TOOLS, false);
    state.RefreshRecentToolsBar(FALSE);
    EXPECT_EQ(slots[2], TOOL_NOTE_QUARTER) << "locked in";
    state.RefreshRecentToolsBar(TRUE);
    // The entries are taken in order: the clef, then the quarter with its dot. The last entry
    // offers the dot again and fills no slot, so slots 5 to 7 keep 4, 5 and 6.
    EXPECT_EQ(slots, (std::vector<int>{0, ID_SHOW_LAST_USED_SYMBOLS, TOOL_TREBLE_CLEF, TOOL_NOTE_QUARTER, TOOL_DOT, 4,
                                       5, 6}));
    state.ForgetPaletteWidgets();
}

} // namespace
} // namespace tv
