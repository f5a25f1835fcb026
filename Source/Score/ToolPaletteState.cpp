/*
 * Holds the process-wide tool selection, the editing modes and the cursor that follows from both.
 * A palette click runs through SelectTool: it toggles flag bits in the shared table, recomputes
 * which beam and grace modifiers are enabled, refreshes the actions and custom dialogs, and ends
 * with the cursor. The flag table lives outside the state object, so it may already hold a
 * selection when the object is made. Snapshots capture a selection for the recent list and are
 * replayed through SelectTool, which toggles, so the selection has to be cleared before a replay.
 * Bars and dialogs are borrowed pointers that exist only between CreatePaletteBars and
 * ForgetPaletteWidgets.
 */
#include "Score/ToolPaletteState.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Resources/StartupTables.h"
#include "Score/Chunk.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>

namespace tv {

namespace {

using PaletteState = CToolPaletteState;

// A run of tool ids that start with the same flag byte.
struct tagToolFlagRun {
    // Both ends of a run are inclusive; {16561, 16561} covers a single tool.
    int nFirst;
    int nLast;
    // The flag bits and the category in one byte: 0xC4 is TOOL_EXCLUSIVE (0x80), TOOL_ENABLED
    // (0x40) and category 4.
    BYTE bFlags;
};

// Exclusive and enabled, by palette category (the low three bits, which
// nothing reads); the beam and grace modifiers start disabled, the
// parenthesis and the unused ids enabled. No tool starts selected.
constexpr tagToolFlagRun INITIAL_TOOL_FLAGS[] = {
    {16400, 16409, 0xC0}, {16414, 16420, 0xC0}, {16422, 16433, 0xC0}, {16498, 16503, 0xC0}, {16561, 16561, 0xC0},
    {16456, 16473, 0xC1}, {16559, 16560, 0xC1},
    {16447, 16455, 0xC2}, {16474, 16497, 0xC2}, {16546, 16547, 0xC2}, {16553, 16553, 0xC2}, {16578, 16578, 0xC2},
    {16434, 16446, 0xC3}, {16548, 16548, 0xC3}, {16556, 16557, 0xC3}, {16563, 16567, 0xC3},
    {16504, 16517, 0xC4}, {16554, 16555, 0xC4}, {16558, 16558, 0xC4},
    {16518, 16528, 0xC5}, {16552, 16552, 0xC5}, {16562, 16562, 0xC5},
    {16529, 16545, 0xC6}, {16549, 16551, 0xC6}, {16576, 16577, 0xC6},
    {16410, 16413, 0x00}, {16574, 16575, 0x00},
    {16421, 16421, 0x40}, {16568, 16573, 0x40},
};

// There is no range check here: an id below FIRST_TOOL would wrap to a huge index. Callers test
// IsPaletteTool first or walk ids known to lie in the range.
size_t ToolIndex(int nToolId)
{
    return static_cast<size_t>(nToolId - PaletteState::FIRST_TOOL);
}

bool IsToolInRange(int nId, int nFirst, int nLast)
{
    return nId >= nFirst && nId <= nLast;
}

// Notes and rests from the whole value down, which a dot goes with.
bool IsDottableDuration(int nId)
{
    // Unlike IsDurationTool, both ranges leave out the breve, so picking a breve drops a selected
    // dot.
    return IsToolInRange(nId, TOOL_NOTE_WHOLE, TOOL_NOTE_128TH) || IsToolInRange(nId, TOOL_REST_WHOLE, TOOL_REST_128TH);
}

bool IsDotTool(int nId)
{
    return nId == TOOL_DOT || nId == TOOL_DOUBLE_DOT;
}

// The note and rest tools whose value a palette click remembers.
bool IsDurationTool(int nId)
{
    return IsToolInRange(nId, TOOL_NOTE_BREVE, TOOL_NOTE_128TH) || IsToolInRange(nId, TOOL_REST_BREVE, TOOL_REST_128TH);
}

// The custom-entry dialogs in the state's order, by the tool each serves.
constexpr int CUSTOM_DIALOG_TOOLS[] = {TOOL_MULTIPLE_MEASURE_REST, TOOL_OTHER_METER, TOOL_CUSTOM_RHYTHMIC_GROUP};

// Property 8349's records: four 16-bit values of 2 bytes each.
constexpr size_t RECENT_RECORD_SIZE = 8;

} // namespace

tagPaletteCustomValues& PaletteCustomValues()
{
    static tagPaletteCustomValues values;
    return values;
}

std::array<BYTE, 179>& ToolFlagTable()
{
    // Built once, on first use. The runs cover 16400 to 16578 without gap or overlap, which is
    // exactly 179 entries; a run outside that span would write past the array.
    static std::array<BYTE, 179> table = [] {
        std::array<BYTE, 179> bytes{};
        for (const tagToolFlagRun& run : INITIAL_TOOL_FLAGS) {
            for (int nId = run.nFirst; nId <= run.nLast; ++nId)
                bytes[ToolIndex(nId)] = run.bFlags;
        }
        return bytes;
    }();
    return table;
}

// The snapshot must not be a reference into this list, because its entry would be erased before it
// is copied to the front. Entries are compared by tool alone, so the same note with another beam
// or dot replaces the older entry.
void CRecentToolList::Push(const tagToolSnapshot& snapshot)
{
    m_entries.remove_if([&](const tagToolSnapshot& entry) { return entry.tool == snapshot.tool; });
    m_entries.push_front(snapshot);
    // One entry is added per call, so dropping one is enough to get back to the capacity.
    if (m_entries.size() > CAPACITY)
        m_entries.pop_back();
}

CToolPaletteState::CToolPaletteState() : m_pRecentTools(std::make_unique<CRecentToolList>())
{
    // The flag table is independent of this object, so a tool selected before the state was made
    // still enters the recent list.
    if (GetSelectedTool() != 0)
        PushRecent();
}

CToolPaletteState::~CToolPaletteState() = default;

BYTE CToolPaletteState::GetToolFlags(int nToolId) const
{
    return IsPaletteTool(nToolId) ? ToolFlagTable()[ToolIndex(nToolId)] : 0;
}

// Replaces the whole byte, category bits included. Neither the modifiers' enablement nor the
// cursor follows from this call.
void CToolPaletteState::SetToolFlags(int nToolId, BYTE bFlags)
{
    if (IsPaletteTool(nToolId))
        ToolFlagTable()[ToolIndex(nToolId)] = bFlags;
}

BOOL CToolPaletteState::IsToolActive(int nToolId) const
{
    constexpr BYTE bActive = TOOL_SELECTED | TOOL_ENABLED;
    // Both bits are needed: a beam can stay selected while it is disabled, and then it does not
    // count.
    return (GetToolFlags(nToolId) & bActive) == bActive;
}

// The lowest id wins when two exclusive tools are selected, as with a note and its dot. Beam and
// grace modifiers are not exclusive and are not found here.
int CToolPaletteState::GetSelectedTool() const
{
    constexpr BYTE bSelectedExclusive = TOOL_EXCLUSIVE | TOOL_SELECTED;
    const std::array<BYTE, 179>& table = ToolFlagTable();
    for (int i = 0; i < TOOL_COUNT; ++i) {
        if ((table[static_cast<size_t>(i)] & bSelectedExclusive) == bSelectedExclusive)
            return FIRST_TOOL + i;
    }
    return 0;
}

int CToolPaletteState::GetSelectedToolInRange(int nFirst, int nLast) const
{
    // The range is clipped to the palette ids, so a range reaching outside them is harmless. The
    // enabled bit is not looked at.
    for (int nId = std::max(nFirst, FIRST_TOOL); nId <= std::min(nLast, LAST_TOOL); ++nId) {
        if ((GetToolFlags(nId) & TOOL_SELECTED) != 0)
            return nId;
    }
    return 0;
}

void CToolPaletteState::ClearToolSelection(BOOL bAll)
{
    // Without bAll the beam and grace modifiers keep their selection, as they lack the exclusive
    // bit. The enabled bits stay as they are until the next ChangeSelection.
    for (BYTE& bFlags : ToolFlagTable()) {
        if (bAll || (bFlags & TOOL_EXCLUSIVE) != 0)
            bFlags &= static_cast<BYTE>(~TOOL_SELECTED);
    }
}

int CToolPaletteState::SelectTool(int nToolId)
{
    // Id 0 comes here too, when a snapshot without a tool is replayed; the selection stays and
    // only the cursor is computed anew.
    if (!IsPaletteTool(nToolId)) {
        UpdateCursor(GetSelectedTool(), FALSE, FALSE, FALSE);
        return 0;
    }
    // Picking the current accidental again keeps it.
    if (nToolId == GetSelectedTool() && (nToolId == TOOL_SHARP || nToolId == TOOL_FLAT || nToolId == TOOL_NATURAL))
        return 0;
    // For the remaining tools a second pick deselects, so calling this twice with one id undoes
    // the first call.
    ChangeSelection(nToolId);
    if (TVQtActionManager* pManager = TVQtActionManager::FindInstance())
        pManager->UpdateAllActions();
    // While a recent entry is replayed the dialogs must neither store their values nor open or
    // close.
    if (!HasMode(MODE_RESTORING))
        SyncCustomDialogs(nToolId);
    // The selected tool is asked for again because the id just picked may have been toggled off,
    // or may be a beam that only modifies the note's cursor.
    UpdateCursor(GetSelectedTool(), FALSE, FALSE, FALSE);
    // Remembered even when the click deselected the tool, so ReselectLastDurationTool can bring it
    // back.
    if (IsDurationTool(nToolId))
        m_nLastDurationTool = nToolId;
    return 1;
}

void CToolPaletteState::ChangeSelection(int nToolId)
{
    std::array<BYTE, 179>& table = ToolFlagTable();
    const BYTE bBefore = table[ToolIndex(nToolId)];
    // Taken before the loop, which may clear this tool's own bit. Testing the bit afterwards would
    // select a re-picked tool again instead of switching it off: 0xE0 becomes 0xC0 in the loop and
    // has to stay 0xC0.
    const bool bWasSelected = (bBefore & TOOL_SELECTED) != 0;
    if ((bBefore & TOOL_EXCLUSIVE) != 0) {
        for (int nId = FIRST_TOOL; nId <= LAST_TOOL; ++nId) {
            BYTE& bFlags = table[ToolIndex(nId)];
            if ((bFlags & (TOOL_EXCLUSIVE | TOOL_SELECTED)) != (TOOL_EXCLUSIVE | TOOL_SELECTED))
                continue;
            // A dot stays with the note or rest this click deselects, and a
            // note or rest stays when the dot is picked.
            if (IsDotTool(nId) && IsDottableDuration(nToolId) && bWasSelected)
                continue;
            // Only notes and rests survive a dot; the other dot is cleared, so a dot and a double
            // dot replace each other.
            if (IsDotTool(nToolId) && IsDottableDuration(nId))
                continue;
            bFlags &= static_cast<BYTE>(~TOOL_SELECTED);
        }
    }
    BYTE& bTool = table[ToolIndex(nToolId)];
    bTool = bWasSelected ? static_cast<BYTE>(bTool & ~TOOL_SELECTED) : static_cast<BYTE>(bTool | TOOL_SELECTED);
    // Within the beam family and within the grace family one at most.
    for (const auto& [nFirst, nLast] : {std::pair{TOOL_RIGHT_BEAM, TOOL_LEFT_BEAM},
                                        std::pair{TOOL_ACCIACCATURA, TOOL_APPOGGIATURA}}) {
        if (!IsToolInRange(nToolId, nFirst, nLast) || (bTool & TOOL_SELECTED) == 0)
            continue;
        // The loop clears the picked tool along with its family, since bTool refers to the same
        // table entry; its bit is therefore set again afterwards.
        for (int nId = nFirst; nId <= nLast; ++nId)
            table[ToolIndex(nId)] &= static_cast<BYTE>(~TOOL_SELECTED);
        bTool |= TOOL_SELECTED;
    }
    UpdateModifierEnablement();
}

// Changes only the enabled bit. A beam selected under an eighth stays selected when a quarter is
// picked (0x60 becomes 0x20) and takes effect again with the next short note.
void CToolPaletteState::UpdateModifierEnablement()
{
    auto setEnabled = [](int nFirst, int nLast, bool bEnabled) {
        for (int nId = nFirst; nId <= nLast; ++nId) {
            BYTE& bFlags = ToolFlagTable()[ToolIndex(nId)];
            bFlags = bEnabled ? static_cast<BYTE>(bFlags | TOOL_ENABLED) : static_cast<BYTE>(bFlags & ~TOOL_ENABLED);
        }
    };
    const bool bShortNote = GetSelectedToolInRange(TOOL_NOTE_EIGHTH, TOOL_NOTE_128TH) != 0;
    setEnabled(TOOL_RIGHT_BEAM, TOOL_LEFT_BEAM, bShortNote);
    // Grace notes need a beam below the 32nd.
    const bool bBeam = GetSelectedToolInRange(TOOL_RIGHT_BEAM, TOOL_LEFT_BEAM) != 0;
    // A 64th without a beam leaves the grace tools disabled; picking a beam then enables them,
    // because ChangeSelection ends here for modifiers too.
    const int nLastGraceValue = bBeam ? TOOL_NOTE_128TH : TOOL_NOTE_32ND;
    setEnabled(TOOL_ACCIACCATURA, TOOL_APPOGGIATURA, GetSelectedToolInRange(TOOL_NOTE_EIGHTH, nLastGraceValue) != 0);
}

void CToolPaletteState::SyncCustomDialogs(int nToolId)
{
    // The picked tool's dialog stores its values before any dialog is shown or hidden. With no
    // dialogs made yet, both loops do nothing.
    for (size_t i = 0; i < m_customDialogs.size() && i < std::size(CUSTOM_DIALOG_TOOLS); ++i) {
        if (nToolId == CUSTOM_DIALOG_TOOLS[i])
            m_customDialogs[i]->StoreCustomValues();
    }
    for (size_t i = 0; i < m_customDialogs.size() && i < std::size(CUSTOM_DIALOG_TOOLS); ++i)
        m_customDialogs[i]->ShowDialog((GetToolFlags(CUSTOM_DIALOG_TOOLS[i]) & TOOL_SELECTED) != 0);
}

// The modes are tested in order of precedence and the first match wins; the tool's own cursor
// comes last. The cursor id remains the plain tool id except in that last case, where the offsets
// are added.
void CToolPaletteState::UpdateCursor(int nTool, BOOL bBusy, BOOL bBusyAlternate, BOOL bZoomOut)
{
    m_nCursorId = nTool;
    m_pCursor = nullptr;
    // A busy cursor overrides the modes; without the alternate it is simply the arrow.
    if (bBusy) {
        m_pCursor = LoadCursorA(nullptr, static_cast<WORD>(bBusyAlternate ? CURSOR_BUSY_ALTERNATE : IDC_ARROW));
        if (m_pCursor == nullptr)
            m_pCursor = LoadCursorA(nullptr, IDC_ARROW);
        return;
    }
    int nCursor = 0;
    // The weakest choice: a mode matched further down replaces it.
    if (HasMode(MODE_SHOW_HIDDEN) && nTool == 0)
        nCursor = CURSOR_SHOW_HIDDEN;
    // Delete mode with a tool selected does not match here; it can reach the tool branch, which
    // adds the delete offset.
    if (HasMode(MODE_DELETE) && nTool == 0)
        nCursor = CURSOR_DELETE;
    else if (HasMode(MODE_ZOOM))
        nCursor = CURSOR_ZOOM;
    else if (HasMode(MODE_PASTE | MODE_PASTE_REPLACING))
        nCursor = CURSOR_PASTE;
    else if (HasMode(MODE_SELECT | MODE_SELECT_ALTERNATE))
        nCursor = CURSOR_SELECT;
    else if (HasMode(MODE_PROPERTIES | MODE_PLAIN_ARROW))
        nCursor = IDC_ARROW;
    else if (HasMode(MODE_HAND))
        nCursor = bZoomOut ? CURSOR_HAND_ZOOM_OUT : CURSOR_HAND;
    else if (HasMode(MODE_NUDGE))
        nCursor = CURSOR_NUDGE;
    else if (nTool != 0) {
        int nId = nTool;
        if (HasMode(MODE_DELETE))
            nId += CURSOR_OFFSET_DELETE;
        // HasMode is true for any one bit of its argument, so the two bits are compared in full:
        // the stem offset needs insert mode and stem up together.
        constexpr DWORD dwStemUpInsert = MODE_INSERT | MODE_STEM_UP;
        if (IsToolInRange(nTool, TOOL_NOTE_HALF, TOOL_NOTE_128TH) && (m_dwModeFlags & dwStemUpInsert) == dwStemUpInsert)
            nId += CURSOR_OFFSET_STEM_UP;
        // Offsets add up: an eighth with the stem up under an active right beam gets 2048 + 768 =
        // 2816 on top of its id.
        if (IsToolInRange(nTool, TOOL_NOTE_EIGHTH, TOOL_NOTE_128TH)) {
            if (IsToolActive(TOOL_RIGHT_BEAM))
                nId += CURSOR_OFFSET_RIGHT_BEAM;
            else if (IsToolActive(TOOL_MIDDLE_BEAM))
                nId += CURSOR_OFFSET_MIDDLE_BEAM;
            else if (IsToolActive(TOOL_LEFT_BEAM))
                nId += CURSOR_OFFSET_LEFT_BEAM;
        }
        m_nCursorId = nId;
        nCursor = nId;
    }
    if (nCursor != 0)
        m_pCursor = LoadCursorA(nullptr, static_cast<WORD>(nCursor));
    // An id for which no cursor loads ends up as the arrow.
    if (m_pCursor == nullptr)
        m_pCursor = LoadCursorA(nullptr, IDC_ARROW);
}

CCursor* CToolPaletteState::GetCursor() const
{
    return m_pCursor != nullptr ? m_pCursor : LoadCursorA(nullptr, IDC_ARROW);
}

void CToolPaletteState::UpdateCursorForSelectedTool(BOOL bBusy, BOOL bBusyAlternate, BOOL bZoomOut)
{
    UpdateCursor(GetSelectedTool(), bBusy, bBusyAlternate, bZoomOut);
}

tagToolSnapshot CToolPaletteState::TakeSnapshot() const
{
    tagToolSnapshot snapshot;
    // The mask leaves out the stem bits, MODE_RESTORING and MODE_SHOW_HIDDEN, so replaying a
    // snapshot does not disturb these switches.
    snapshot.mode = static_cast<int>(m_dwModeFlags & MODE_MASK);
    snapshot.tool = GetSelectedTool();
    snapshot.beam = GetSelectedToolInRange(TOOL_RIGHT_BEAM, TOOL_LEFT_BEAM);
    snapshot.dot = GetSelectedToolInRange(TOOL_DOT, TOOL_DOUBLE_DOT);
    snapshot.grace = GetSelectedToolInRange(TOOL_ACCIACCATURA, TOOL_APPOGGIATURA);
    return snapshot;
}

// Expects a cleared selection, because SelectTool would switch off a tool that is already on. The
// main tool goes first, then its modifiers.
void CToolPaletteState::SelectFromSnapshot(const tagToolSnapshot& snapshot)
{
    SelectTool(snapshot.tool);
    if (snapshot.beam != 0)
        SelectTool(snapshot.beam);
    // With only a dot selected, the snapshot holds it as both tool and dot, for example 16432
    // twice. Picking it a second time would deselect it.
    if (snapshot.dot != 0 && GetSelectedToolInRange(TOOL_DOT, TOOL_DOUBLE_DOT) == 0)
        SelectTool(snapshot.dot);
}

void CToolPaletteState::RestoreSnapshot()
{
    ClearToolSelection(TRUE);
    SelectFromSnapshot(m_savedSnapshot);
    SetModeFlags(MODE_MASK, static_cast<DWORD>(m_savedSnapshot.mode));
}

void CToolPaletteState::PushRecent()
{
    const tagToolSnapshot snapshot = TakeSnapshot();
    if (snapshot.tool != 0)
        m_pRecentTools->Push(snapshot);
    // Also done when no tool is selected; then the entry already in front takes the current mode.
    StoreModeInRecent();
}

void CToolPaletteState::StoreModeInRecent()
{
    if (!m_pRecentTools->IsEmpty())
        m_pRecentTools->GetFront().mode = static_cast<int>(m_dwModeFlags & MODE_MASK);
}

void CToolPaletteState::LoadModeFromRecent()
{
    if (!m_pRecentTools->IsEmpty())
        SetModeFlags(MODE_MASK, static_cast<DWORD>(m_pRecentTools->GetFront().mode));
}

void CToolPaletteState::RestoreFromRecent()
{
    // The mode comes first, so that the cursors computed during the selections already fit it.
    LoadModeFromRecent();
    m_dwModeFlags |= MODE_RESTORING;
    ClearToolSelection(TRUE);
    if (m_pRecentTools->IsEmpty()) {
        m_dwModeFlags &= ~MODE_RESTORING;
        return;
    }
    // A copy: selecting does not touch the list, but the front is read
    // again after the selections.
    const tagToolSnapshot front = m_pRecentTools->GetFront();
    SelectFromSnapshot(front);
    // The stored mode lies within MODE_MASK and never contains MODE_RESTORING, so adding that bit
    // to the mask ends the lock in the same step.
    SetModeFlags(MODE_MASK | MODE_RESTORING, static_cast<DWORD>(front.mode));
}

bool CToolPaletteState::CheckTemporaryMode()
{
    // The high bit of GetKeyState tells that a key is down, the low bit that a toggle key is on.
    if (HasMode(MODE_TEMPORARY) && (GetKeyState(VK_SHIFT) & 0x8000) == 0) {
        RestoreFromRecent();
        // MODE_TEMPORARY is part of MODE_MASK, so the restored mode may bring it back, and an
        // empty list leaves it set; hence it is cleared after the restore.
        m_dwModeFlags &= ~MODE_TEMPORARY;
    }
    return HasMode(MODE_TEMPORARY) || (GetKeyState(VK_CAPITAL) & 1) != 0;
}

void CToolPaletteState::LeaveToolMode()
{
    // The recent list is not touched, which is what lets RestoreToolMode return to its front
    // entry.
    SetModeFlags(MODE_MASK, 0);
    ClearToolSelection(TRUE);
}

std::vector<BYTE> CToolPaletteState::GetRecentToolsBytes() const
{
    std::vector<BYTE> bytes;
    for (const tagToolSnapshot& entry : m_pRecentTools->GetEntries()) {
        // The mode is not written, so reloaded entries start with mode 0. A value of 16432
        // (0x4030) becomes the bytes 0x30, 0x40.
        for (const int nValue : {entry.tool, entry.beam, entry.dot, entry.grace}) {
            bytes.push_back(static_cast<BYTE>(nValue & 0xFF));
            bytes.push_back(static_cast<BYTE>((nValue >> 8) & 0xFF));
        }
    }
    return bytes;
}

void CToolPaletteState::LoadRecentTools(const std::vector<BYTE>& bytes)
{
    // Cleared before the length check, so bytes of a wrong length leave an empty list and not the
    // old one.
    m_pRecentTools->Clear();
    if (bytes.size() % RECENT_RECORD_SIZE != 0)
        return;
    auto readWord = [&](size_t nOffset) { return bytes[nOffset] | (bytes[nOffset + 1] << 8); };
    for (size_t nOffset = 0; nOffset < bytes.size(); nOffset += RECENT_RECORD_SIZE) {
        tagToolSnapshot snapshot;
        snapshot.tool = readWord(nOffset);
        snapshot.beam = readWord(nOffset + 2);
        snapshot.dot = readWord(nOffset + 4);
        snapshot.grace = readWord(nOffset + 6);
        m_pRecentTools->Push(snapshot);
    }
    // Pushing put the last record first; the first record leads again.
    m_pRecentTools->Reverse();
}

void CToolPaletteState::PersistRecentTools(BOOL bSave)
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr)
        return;
    if (bSave)
        pSettings->SetBinary(PROPERTY_RECENT_TOOLS, GetRecentToolsBytes());
    else
        LoadRecentTools(pSettings->GetBinary(PROPERTY_RECENT_TOOLS));
}

void CToolPaletteState::DeclareRecentToolsProperty(IPropertiesOwner& owner)
{
    owner.DeclareBinary(PROPERTY_RECENT_TOOLS, true, DefaultRecentToolsValue());
}

int CToolPaletteState::CreatePaletteBars(IPaletteWidgetFactory& factory)
{
    // Only pointers are kept; the state never deletes the widgets.
    m_paletteBars = factory.MakePaletteBars();
    m_customDialogs = factory.MakeCustomDialogs();
    for (IPaletteCustomDialog* pDialog : m_customDialogs) {
        // The values go in before the window is created. While MODE_RESTORING is set the dialog
        // keeps its own.
        if (!HasMode(MODE_RESTORING))
            pDialog->LoadCustomValues();
        pDialog->CreateHidden();
    }
    return 1;
}

void CToolPaletteState::ForgetPaletteWidgets()
{
    // After this, SyncCustomDialogs and RefreshRecentToolsBar find nothing to work on and return
    // without effect.
    m_paletteBars.clear();
    m_customDialogs.clear();
}

void CToolPaletteState::RefreshRecentToolsBar(BOOL bForce)
{
    const IPropertiesOwner* pSettings = GetSettings();
    // Without settings the bar follows the list.
    const bool bFollow = pSettings == nullptr || pSettings->GetBool(PROPERTY_FOLLOW_RECENT_TOOLS);
    if ((!bFollow && !bForce) || m_paletteBars.size() < 3)
        return;
    IPaletteBar* pBar = m_paletteBars[2];
    // Index 0 is the spacer, 1 the "Show Last Used Symbols" button.
    constexpr int nFirstSlot = 2;
    // Tools already on the bar: two entries that share a dot use one slot for it. Slots beyond the
    // last tool keep their command.
    std::vector<int> placed;
    int nSlot = nFirstSlot;
    for (const tagToolSnapshot& entry : m_pRecentTools->GetEntries()) {
        for (const int nId : {entry.tool, entry.beam, entry.dot, entry.grace}) {
            if (nSlot >= pBar->GetItemCount())
                return;
            if (nId == 0 || std::find(placed.begin(), placed.end(), nId) != placed.end())
                continue;
            placed.push_back(nId);
            pBar->SetItemCommand(nSlot++, nId);
        }
    }
}

CToolPaletteState& GetToolPaletteState()
{
    static CToolPaletteState state;
    return state;
}

BOOL IsDrawable(const CChunk* pChunk)
{
    // The answer depends on the current mode: a hidden chunk becomes drawable as soon as
    // MODE_SHOW_HIDDEN is set.
    return pChunk != nullptr
           && (!pChunk->IsHidden() || GetToolPaletteState().HasMode(CToolPaletteState::MODE_SHOW_HIDDEN));
}

} // namespace tv
