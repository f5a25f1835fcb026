#pragma once
// The process-wide state of the tool palettes: the word of editing-mode
// flags, the flag byte of every palette tool, the cursor that goes with the
// selection, the numbers of the three custom palette entries and the list
// of recently used tools. The palette bars and the custom-entry dialogs
// live in the user interface above this library; the state reaches them
// through the small interfaces below.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Resources/ResourceIds.h"

#include <array>
#include <list>
#include <memory>
#include <vector>

namespace tv {

class CChunk;
class CCursor;
class IPropertiesOwner;

// The recent-tool list in the settings: 8-byte records of tool, beam, dot
// and grace, each an unsigned 16-bit value, low byte first.
constexpr UINT PROPERTY_RECENT_TOOLS = 8349;
// The recent-tools bar follows the recent list ("Show Last Used Symbols").
constexpr UINT PROPERTY_FOLLOW_RECENT_TOOLS = 8347;
// The explanation box of "Show Last Used Symbols" is still to be shown.
constexpr UINT PROPERTY_EXPLAIN_RECENT_TOOLS = 8348;
// Visible: "Suppress auto-open of Symbol Selector".
constexpr UINT PROPERTY_SUPPRESS_SELECTOR = 8377;
// The symbol selector's window geometry.
constexpr UINT PROPERTY_SELECTOR_GEOMETRY = 8378;

// The numbers of the multiple-measure rest, the custom time signature and
// the custom rhythmic group; the editing context reads them when it
// inserts such a symbol.
struct tagPaletteCustomValues {
    WORD restMeasureCount = 2;
    WORD timeSigNumerator = 4;
    WORD timeSigDenominator = 4;
    WORD groupDivisions = 3;
    WORD groupValue = 1;
};

// The custom values of the process; they exist before the state does.
tagPaletteCustomValues& PaletteCustomValues();

// One flag byte per palette tool, index = id - the first tool; static for
// the process and readable without the state object.
std::array<BYTE, 179>& ToolFlagTable();

// The tool selection at one moment.
struct tagToolSnapshot {
    int mode = 0;    // the mode bits under the mode mask
    int tool = 0;    // the selected exclusive tool, or 0
    int beam = 0;    // 16410-16412, or 0
    int dot = 0;     // 16432 or 16433, or 0
    int grace = 0;   // 16574 or 16575, or 0
};

// The recently used tools, the most recent first; no two entries share a
// tool.
class CRecentToolList {
public:
    static constexpr size_t CAPACITY = 6;

    // Drops the entry of the snapshot's tool, puts the snapshot first and
    // the oldest entry out when the list is over capacity.
    void Push(const tagToolSnapshot& snapshot);
    void Reverse() { m_entries.reverse(); }
    void Clear() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }
    size_t GetSize() const { return m_entries.size(); }
    tagToolSnapshot& GetFront() { return m_entries.front(); }
    const std::list<tagToolSnapshot>& GetEntries() const { return m_entries; }

private:
    std::list<tagToolSnapshot> m_entries;
};

// A palette tool bar as the state sees it: a row of buttons, each standing
// for a command.
class IPaletteBar {
public:
    virtual ~IPaletteBar() = default;
    // Every action of the bar, spacers included.
    virtual int GetItemCount() const = 0;
    // The command of the item's button; 0 for an item that is no button.
    virtual int GetItemCommand(int nIndex) const = 0;
    virtual void SetItemCommand(int nIndex, int nCommand) = 0;
};

// A custom-entry dialog (rest, time signature, rhythmic group).
class IPaletteCustomDialog {
public:
    virtual ~IPaletteCustomDialog() = default;
    // Its members into the custom values.
    virtual void StoreCustomValues() = 0;
    // The custom values into its members.
    virtual void LoadCustomValues() = 0;
    // Creates its window, hidden.
    virtual void CreateHidden() = 0;
    virtual void ShowDialog(bool bShow) = 0;
};

// Makes the palette bars and the custom dialogs for the main window; the
// user interface implements it.
class IPaletteWidgetFactory {
public:
    virtual ~IPaletteWidgetFactory() = default;
    // The three bars, in the order rests, notes, recent tools, filled and
    // placed in the main window.
    virtual std::vector<IPaletteBar*> MakePaletteBars() = 0;
    // The rest, time-signature and rhythmic-group dialogs, constructed but
    // not created.
    virtual std::vector<IPaletteCustomDialog*> MakeCustomDialogs() = 0;
};

class CToolPaletteState {
public:
    // Mode flags.
    static constexpr DWORD MODE_STEM_DIRECTION = 0x3;
    static constexpr DWORD MODE_STEM_INVERTED = 0x1;
    static constexpr DWORD MODE_STEM_UP = 0x2;
    static constexpr DWORD MODE_TEMPORARY = 0x8;   // Shift is held
    static constexpr DWORD MODE_INSERT = 0x10;
    static constexpr DWORD MODE_DELETE = 0x40;
    static constexpr DWORD MODE_SELECT = 0x100;
    static constexpr DWORD MODE_SELECT_ALTERNATE = 0x200;
    static constexpr DWORD MODE_PLAIN_ARROW = 0x400;
    static constexpr DWORD MODE_ZOOM = 0x800;
    static constexpr DWORD MODE_PASTE = 0x1000;
    static constexpr DWORD MODE_PASTE_REPLACING = 0x2000;
    // Custom values are locked and the custom dialogs left alone.
    static constexpr DWORD MODE_RESTORING = 0x4000;
    static constexpr DWORD MODE_NUDGE = 0x8000;
    static constexpr DWORD MODE_SHOW_HIDDEN = 0x10000;
    static constexpr DWORD MODE_PROPERTIES = 0x100000;
    static constexpr DWORD MODE_HAND = 0x200000;
    // The exclusive editing modes; the chunks' tool filter sees only these bits.
    static constexpr DWORD MODE_MASK = 0x30BF58;
    // Switches outside the editing modes, set when a new score starts.
    static constexpr DWORD MODE_AUTO_SPACING = 0x400000;
    static constexpr DWORD MODE_AUTO_BEAMING = 0x800000;

    // The palette tools are the ids FIRST_TOOL .. FIRST_TOOL + TOOL_COUNT - 1.
    static constexpr int FIRST_TOOL = TOOL_NOTE_BREVE;
    static constexpr int TOOL_COUNT = 179;
    static constexpr int LAST_TOOL = FIRST_TOOL + TOOL_COUNT - 1;
    // Tool flag bits.
    static constexpr BYTE TOOL_EXCLUSIVE = 0x80;   // selecting it deselects the other exclusive tools
    static constexpr BYTE TOOL_ENABLED = 0x40;
    static constexpr BYTE TOOL_SELECTED = 0x20;

    // Cursor ids the modes show.
    static constexpr int CURSOR_BUSY_ALTERNATE = 221;
    static constexpr int CURSOR_SHOW_HIDDEN = 20607;
    static constexpr int CURSOR_DELETE = 20602;
    static constexpr int CURSOR_ZOOM = IDC_ZOOM_CURSOR;
    static constexpr int CURSOR_PASTE = 165;
    static constexpr int CURSOR_SELECT = 19353;
    static constexpr int CURSOR_HAND = 342;
    static constexpr int CURSOR_HAND_ZOOM_OUT = 343;
    static constexpr int CURSOR_NUDGE = 212;
    // Offsets of a tool's cursor id: delete mode, notes with the stem up,
    // notes under a right, middle or left beam.
    static constexpr int CURSOR_OFFSET_DELETE = 512;
    static constexpr int CURSOR_OFFSET_STEM_UP = 2048;
    static constexpr int CURSOR_OFFSET_RIGHT_BEAM = 768;
    static constexpr int CURSOR_OFFSET_MIDDLE_BEAM = 832;
    static constexpr int CURSOR_OFFSET_LEFT_BEAM = 896;

    // Insert mode, the arrow, an empty recent list.
    CToolPaletteState();
    ~CToolPaletteState();
    CToolPaletteState(const CToolPaletteState&) = delete;
    CToolPaletteState& operator=(const CToolPaletteState&) = delete;

    DWORD GetModeFlags() const { return m_dwModeFlags; }
    BOOL HasMode(DWORD dwFlag) const { return (m_dwModeFlags & dwFlag) != 0; }
    // flags = (flags & ~mask) | bits.
    void SetModeFlags(DWORD dwMask, DWORD dwBits) { m_dwModeFlags = (m_dwModeFlags & ~dwMask) | dwBits; }

    static bool IsPaletteTool(int nToolId) { return nToolId >= FIRST_TOOL && nToolId <= LAST_TOOL; }
    // 0 for an id that is no palette tool.
    BYTE GetToolFlags(int nToolId) const;
    // An id that is no palette tool is ignored.
    void SetToolFlags(int nToolId, BYTE bFlags);
    // Selected and enabled.
    BOOL IsToolActive(int nToolId) const;
    // The first exclusive tool that is selected; 0 when none is.
    int GetSelectedTool() const;
    // The first tool of the range that is selected, exclusive or not; 0
    // when none is.
    int GetSelectedToolInRange(int nFirst, int nLast) const;
    // Deselects every exclusive tool, or every tool at all.
    void ClearToolSelection(BOOL bAll);

    // The palette command: 1 when it changed the selection, 0 when the id
    // is no palette tool or re-picks the selected Sharp, Flat or Natural.
    int SelectTool(int nToolId);
    void ReselectLastDurationTool() { SelectTool(m_nLastDurationTool); }
    int GetLastDurationTool() const { return m_nLastDurationTool; }

    // The cursor of the tool in the current modes; the arrow where none
    // applies or the tool has no cursor.
    void UpdateCursor(int nTool, BOOL bBusy, BOOL bBusyAlternate, BOOL bZoomOut);
    void UpdateCursorForSelectedTool(BOOL bBusy, BOOL bBusyAlternate, BOOL bZoomOut);
    // The arrow until a cursor was computed.
    CCursor* GetCursor() const;
    int GetCursorId() const { return m_nCursorId; }

    tagToolSnapshot TakeSnapshot() const;
    void SaveSnapshot() { m_savedSnapshot = TakeSnapshot(); }
    void RestoreSnapshot();

    // The selection into the recent list; its front entry takes the mode.
    void PushRecent();
    void StoreModeInRecent();
    void LoadModeFromRecent();
    // The front entry's mode and tools (not its grace modifier), with the
    // custom values locked meanwhile; with an empty list, no tool.
    void RestoreFromRecent();
    // Ends the temporary Shift mode once Shift is up. True while it lasts
    // or Caps Lock is on: the editing context keeps its current staff.
    bool CheckTemporaryMode();
    // Leaves every editing mode and selection (the MIDI controller views'
    // tools take over); RestoreToolMode brings the recent list's back.
    void LeaveToolMode();
    void RestoreToolMode() { RestoreFromRecent(); }
    const CRecentToolList& GetRecentTools() const { return *m_pRecentTools; }

    // bSave: the recent list into the settings; otherwise reloaded from
    // them. Bytes of a length that is no multiple of 8 give an empty list.
    void PersistRecentTools(BOOL bSave);
    void LoadRecentTools(const std::vector<BYTE>& bytes);
    std::vector<BYTE> GetRecentToolsBytes() const;
    static void DeclareRecentToolsProperty(IPropertiesOwner& owner);

    // The palette bars and custom dialogs, made by the factory; 1.
    int CreatePaletteBars(IPaletteWidgetFactory& factory);
    // Bar 2's slots from the recent list, unless setting 8347 is off and
    // the refresh is not forced.
    void RefreshRecentToolsBar(BOOL bForce);
    const std::vector<IPaletteBar*>& GetPaletteBars() const { return m_paletteBars; }
    const std::vector<IPaletteCustomDialog*>& GetCustomDialogs() const { return m_customDialogs; }
    // The main window lets go of its bars and dialogs when it goes.
    void ForgetPaletteWidgets();

private:
    // SelectTool's steps 3 to 6.
    void ChangeSelection(int nToolId);
    void UpdateModifierEnablement();
    // SelectTool's step 8.
    void SyncCustomDialogs(int nToolId);
    void SelectFromSnapshot(const tagToolSnapshot& snapshot);

    DWORD m_dwModeFlags = MODE_INSERT;
    // Null stands for the arrow, so that the state can be made before
    // (or away from) the GUI.
    CCursor* m_pCursor = nullptr;
    int m_nCursorId = 0;
    std::vector<IPaletteCustomDialog*> m_customDialogs;
    std::unique_ptr<CRecentToolList> m_pRecentTools;
    int m_nLastDurationTool = TOOL_NOTE_QUARTER;
    tagToolSnapshot m_savedSnapshot;
    std::vector<IPaletteBar*> m_paletteBars;
};

// Made on first use.
CToolPaletteState& GetToolPaletteState();

// Hidden objects are laid out only while hidden objects are shown.
BOOL IsDrawable(const CChunk* pChunk);

} // namespace tv
