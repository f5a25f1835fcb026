/*
 * Keeps one loudness mark of a measure. Its code picks letters, width, tool and starting volume
 * from a single table, and an own text can take the place of the drawn symbol. Measures and events
 * governed by the mark register themselves through the Add and Remove methods, which is how a
 * volume change finds the MIDI measures to rebuild. Volume edits pass through an undo atom that
 * ends in the private setter. The width depends on both code and text, so a change of either needs
 * UpdateWidth again.
 */
#include "Score/DynaSymbolChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/System.h"
#include "Score/SystemOrderedList.h"
#include "Score/ToolFlags.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tv {

namespace {

// Application setting 1031 + code: the volume of a new symbol.
constexpr UINT SETTING_FIRST_DYNAMICS_VOLUME = 1031;

struct tagDynamicsCode {
    const char* pszLetters;
    int nWidth;          // 0: the code keeps the width it has
    int nDefaultVolume;  // the declared default of its setting
    int nToolId;
};

// The row position is the code, so rows must not be reordered: row 13 is pppp with volume 30, row
// 15 is fp with 75. A row left out at the end would still compile but have null letters, which
// GetLetters would then hand out.
constexpr std::array<tagDynamicsCode, CDynaSymbolChunk::CODE_COUNT> CODES = {{
    {"", 0, 0, TOOL_FORTE},
    {"", 0, 0, TOOL_FORTE},
    {"", 0, 0, TOOL_FORTE},
    {"ppp", 3, 40, TOOL_PPP},
    {"pp", 2, 50, TOOL_PIANISSIMO},
    {"p", 1, 60, TOOL_PIANO},
    {"mp", 3, 70, TOOL_MEZZOPIANO},
    {"mf", 3, 80, TOOL_MEZZOFORTE},
    {"f", 1, 90, TOOL_FORTE},
    {"ff", 2, 100, TOOL_FORTISSIMO},
    {"fff", 2, 110, TOOL_FFF},
    {"sf", 0, 110, TOOL_FORTE},
    {"sfz", 0, 110, TOOL_FORTE},
    {"pppp", 4, 30, TOOL_PPPP},
    {"ffff", 3, 120, TOOL_FFFF},
    {"fp", 2, 75, TOOL_FORTEPIANO},
}};

// Codes read from a file stay as stored: outside the table they have no
// entry.
const tagDynamicsCode* FindCode(int nCode)
{
    return nCode >= 0 && nCode < CDynaSymbolChunk::CODE_COUNT ? &CODES[static_cast<size_t>(nCode)] : nullptr;
}

} // namespace

CDynaSymbolChunk::CDynaSymbolChunk(int nId, int nCode) : CSimpleMeasureChunk(nId, TAG, DEFAULT_PLACEMENT)
{
    // An out-of-range code is pulled to the nearest end, so 20 becomes 15 and -1 becomes 0. Codes
    // read from a file do not pass through here, which is why lookups still check the range.
    const int nClamped = std::clamp(nCode, 0, CODE_COUNT - 1);
    SetKind(nClamped);
    m_nVolume = GetDefaultVolume(nClamped);
    // Must follow SetKind, because the width is looked up through GetKind. The text is still empty
    // at this point, so the table decides.
    UpdateWidth();
}

CDynaSymbolChunk::~CDynaSymbolChunk()
{
    // The lists are emptied first, so that the setters, which take their
    // entries out of them, find nothing to search.
    for (int nWhich : {measuresStarting, measuresEnding}) {
        for (CMeasure* pMeasure : std::exchange(m_measures[nWhich], {})) {
            // A slot is cleared only while it still names this symbol; one that has been pointed
            // at another symbol stays untouched.
            if (nWhich == measuresStarting && pMeasure->GetStartDynamic() == this)
                pMeasure->SetStartDynamicOnly(nullptr);
            else if (nWhich == measuresEnding && pMeasure->GetEndDynamic() == this)
                pMeasure->SetEndDynamicOnly(nullptr);
        }
    }
    // Looping over the moved-out list also keeps the iteration valid, since SetDynamics may call
    // back into RemoveEventRef.
    for (CVerticalEventChunk* pEvent : std::exchange(m_events, {})) {
        if (pEvent->GetDynamics() == this)
            pEvent->SetDynamics(nullptr);
    }
}

CDynaSymbolChunk* CDynaSymbolChunk::Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nCode, int nPosition)
{
    // The shared factory works by tag and returns the general type; the cast gives callers the
    // concrete one and passes a null result on.
    return TagCast<CDynaSymbolChunk>(CreateSimpleMeasureChunk(pRecorder, pMeasure, TAG, nCode, nPosition));
}

const char* CDynaSymbolChunk::GetLetters(int nCode)
{
    const tagDynamicsCode* pCode = FindCode(nCode);
    return pCode != nullptr ? pCode->pszLetters : "";
}

int CDynaSymbolChunk::GetDefaultVolume(int nCode)
{
    const tagDynamicsCode* pCode = FindCode(nCode);
    // Code 5 reads setting 1036 and falls back to 60 when that setting has no value. The clamp
    // keeps the setting number within 1031 to 1046 for a stored code outside the table.
    return GetSettingIntOr(SETTING_FIRST_DYNAMICS_VOLUME + static_cast<UINT>(std::clamp(nCode, 0, CODE_COUNT - 1)),
                           pCode != nullptr ? pCode->nDefaultVolume : 0);
}

void CDynaSymbolChunk::Read(CZuzReader& reader)
{
    CSimpleMeasureChunk::Read(reader);
    // Two bytes, matching the width WriteBody uses. Volume and text must keep this order in both
    // methods.
    m_nVolume = reader.ReadWord();
    reader.ReadString(m_strText, TEXT_ENCODING_UTF8);
}

void CDynaSymbolChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CSimpleMeasureChunk::WriteBody(writer, bCopy);
    writer.WriteInt(m_nVolume, 2);
    writer.WriteString(m_strText, TEXT_ENCODING_UTF8);
}

void CDynaSymbolChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    // Pushed after the null check, so that the early return leaves the colour stack balanced with
    // the PopColors at the end.
    context.PushColor(IsSelected() ? nFlags | CPaintContext::COLOR_SELECTED : nFlags, GetVoice(), 0);
    if (!m_strText.IsEmpty())
        context.DrawDynamicSymbolText(pItem->GetValue(), GetPlacement(), m_strText);
    else
        context.DrawDynamicSymbol(pItem->GetValue(), GetPlacement(), GetKind());
    context.PopColors(1);
}

BOOL CDynaSymbolChunk::Delete(COperationManager* pRecorder)
{
    // Without a recorder or a measure there is no place in the score that undo could restore, so
    // the symbol is removed at once and no step is opened.
    if (pRecorder == nullptr || GetMeasure() == nullptr)
        return DeleteSimpleMeasureChunkDirectly(this);
    pRecorder->BeginOperation(IDS_DELETE_SYMBOL);
    // These calls set most values to what they already are. Their purpose is to put the present
    // state into the step ahead of the removal; after it the symbol would have no measure and
    // RecordVolume would bypass the recorder.
    if (pRecorder->IsRecording()) {
        SetPlacementUndoable(this, pRecorder, GetPlacement());
        SetHidden(this, pRecorder, FALSE);
        ChangeVolume(pRecorder, m_nVolume);
        SetUncommonNameUndoable(this, pRecorder, CString());
    }
    const BOOL bDeleted = pRecorder->RecordOperation(std::make_unique<COpSimpleMeasureChunkDel>(this));
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CDynaSymbolChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    // The sf and sfz codes have no tool of their own here, and tool 0 stands for no particular
    // symbol. The range check relies on the ids from TOOL_PPP to TOOL_FFF being contiguous.
    const BOOL bOwnTool = nToolId == 0 || (nToolId >= TOOL_PPP && nToolId <= TOOL_FFF) || nToolId == TOOL_PPPP
                          || nToolId == TOOL_FFFF || nToolId == TOOL_FORTEPIANO;
    if ((dwToolFlags & (TOOL_FLAG_REMOVE | TOOL_FLAG_INSERT)) != 0 && bOwnTool)
        return TRUE;
    return (dwToolFlags & (TOOL_FLAG_PROPERTIES | TOOL_FLAG_PROPERTIES_DIALOG)) != 0;
}

int CDynaSymbolChunk::GetToolId() const
{
    const tagDynamicsCode* pCode = FindCode(GetKind());
    return pCode != nullptr ? pCode->nToolId : TOOL_FORTE;
}

void CDynaSymbolChunk::SetUncommonName(const CString& strText)
{
    m_strText = strText;
    UpdateWidth();
}

CString CDynaSymbolChunk::GetUncommonName() const
{
    return m_strText;
}

void CDynaSymbolChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap*,
                                     const CPasteOptions*, int nPositionOffset)
{
    CSimpleMeasureChunk* pCopy = CopySymbolTo(pMeasure, pRecorder, nPositionOffset);
    if (pCopy == nullptr)
        return;
    // Text and volume are not part of the general symbol copy, so they are set afterwards, through
    // the same recorder.
    SetUncommonNameUndoable(pCopy, pRecorder, m_strText);
    if (auto* pSame = TagCast<CDynaSymbolChunk>(pCopy))
        pSame->ChangeVolume(pRecorder, m_nVolume);
}

void CDynaSymbolChunk::UpdateWidth()
{
    if (!m_strText.IsEmpty()) {
        // Counts code points, not bytes: "più f" takes six bytes in UTF-8 but gives a width of 5.
        SetWidth(static_cast<int>(Utf8ToUtf32(m_strText.GetString()).size()));
        return;
    }
    const tagDynamicsCode* pCode = FindCode(GetKind());
    // For sf and sfz, and for codes outside the table, the width stays as it was.
    if (pCode != nullptr && pCode->nWidth != 0)
        SetWidth(pCode->nWidth);
}

void CDynaSymbolChunk::SetVolume(int nVolume)
{
    m_nVolume = nVolume;
    // Its own measure too: a symbol followed by another in the same
    // measure governs events there without being its end symbol.
    if (GetMeasure() != nullptr)
        GetMeasure()->InvalidateMidiMeasure();
    // Both lists are walked because a measure may know the symbol only at its start or only at its
    // end. One standing in both is merely marked twice.
    for (const auto& measures : m_measures) {
        for (CMeasure* pMeasure : measures)
            pMeasure->InvalidateMidiMeasure();
    }
}

void CDynaSymbolChunk::ChangeVolume(COperationManager* pRecorder, int nVolume)
{
    // The step is opened here and not in RecordVolume, so that callers with a step of their own
    // can use the latter without adding another.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DYNAMIC_SYMBOL_PROPERTIES);
    RecordVolume(pRecorder, nVolume);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CDynaSymbolChunk::RecordVolume(COperationManager* pRecorder, int nVolume)
{
    // An unplaced symbol has no path to record: it is set directly.
    COpDynamicsSymbolVolume::Change(GetMeasure() != nullptr ? pRecorder : nullptr, this, nVolume);
}

void CDynaSymbolChunk::AddMeasureRef(CMeasure* pMeasure, int nWhich)
{
    // Any value other than measuresEnding selects the starting list. The sorted insertion uses the
    // system index at the time of the call, so the order holds only while those indexes keep their
    // relative order.
    InsertInSystemOrder(m_measures[nWhich == measuresEnding ? 1 : 0], pMeasure,
                        [](const CMeasure* p) { return p->GetSystemIndex(); });
}

void CDynaSymbolChunk::RemoveMeasureRef(CMeasure* pMeasure, int nWhich)
{
    // A measure stands in the list once: its dynamics slot adds it once.
    EraseLastEntry(m_measures[nWhich == measuresEnding ? 1 : 0], pMeasure);
}

const std::vector<CMeasure*>& CDynaSymbolChunk::GetMeasures(int nWhich) const
{
    return m_measures[nWhich == measuresEnding ? 1 : 0];
}

void CDynaSymbolChunk::AddEventRef(CVerticalEventChunk* pEvent)
{
    // Events stand in the order in which they were linked; unlike the measures they are not
    // sorted.
    m_events.push_back(pEvent);
}

void CDynaSymbolChunk::RemoveEventRef(CVerticalEventChunk* pEvent)
{
    // An event names its dynamics once: SetDynamics adds it on a change only.
    EraseLastEntry(m_events, pEvent);
}

int GetDynamicsVelocity(int nCode)
{
    // Only the low byte counts, so 0x105 is treated as 5 and gives 60, while -1 becomes 255 and
    // gives 85. These values are fixed and do not follow the user's settings, unlike
    // GetDefaultVolume.
    switch (nCode & 0xFF) {
    case 0:
    case 1:
    case 2:
        return 0;
    case 13:
        return 30;
    case 3:
        return 40;
    case 4:
        return 50;
    case 5:
        return 60;
    case 6:
        return 70;
    case 15:
        return 75;
    case 7:
        return 80;
    case 8:
        return 90;
    case 9:
        return 100;
    case 10:
    case 11:
    case 12:
        return 110;
    case 14:
        return 120;
    default:
        return 85;
    }
}

} // namespace tv
