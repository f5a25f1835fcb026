/*
 * Ties two neighbouring systems together at a barline and carries what belongs to that place: its
 * kind, repeat endings and jumps. The link is two-sided, as the barline points to the system
 * before and after it while those systems name it as their right and left barline, and both sides
 * must agree. Setters that take a recorder go through undo operations, while the Apply and Store
 * methods write the fields directly. On loading, Read collects ids, LinkReference turns them into
 * pointers, and SettleLoadedBarlines then drops one-sided links. Layout items lead to Draw and
 * AddHotSpots, which first ask where in its row the barline stands.
 */
#include "Score/BarlineChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/JumpChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/ToolFlags.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/BarlineOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

// Positions of the reference lists, which hold ids from Read until LinkReference resolves them.
constexpr size_t SYSTEM_ID_LIST = 0;
constexpr size_t PART_ID_LIST = 1;
constexpr size_t JUMP_ID_LIST = 2;

// Tool flags of AcceptsTool.
constexpr DWORD TOOL_FLAG_INSERT_SYMBOL = 0x10;
constexpr DWORD TOOL_FLAG_BARLINE_TOOL = 0x40;
// A single one of these bits is enough for AcceptsTool to say yes.
constexpr DWORD TOOL_FLAGS_ANY_BARLINE_CHUNK = 0x1000 | 0x2000 | 0x100000;

// The kind and value of a barline's hot spot.
constexpr int HOT_SPOT_KIND_BARLINE = 2;
constexpr int BARLINE_HOT_SPOT_VALUE = 0x800800;

} // namespace

CBarlineChunk::CBarlineChunk(int nId) : CChunk(TAG, nId) {}

CBarlineChunk::CBarlineChunk(int nId, CPart* pPart, int nKind) : CChunk(TAG, nId), m_pPart(pPart),
    m_nKind(nKind)
{
}

// The jumps are destroyed along with m_jumps, which owns them. A system's pointer is cleared only
// if it still names this barline, since the system may have been given another one meanwhile.
CBarlineChunk::~CBarlineChunk()
{
    // Normally no system holds it any more; one that still does must not
    // keep a dangling pointer.
    if (m_pSystemBefore != nullptr && m_pSystemBefore->m_pRightBarline == this)
        m_pSystemBefore->m_pRightBarline = nullptr;
    if (m_pSystemAfter != nullptr && m_pSystemAfter->m_pLeftBarline == this)
        m_pSystemAfter->m_pLeftBarline = nullptr;
}

// A null system is ignored, so this cannot be used to clear a link.
void CBarlineChunk::SetSystem(CSystem* pSystem, int nSide)
{
    if (pSystem != nullptr)
        pSystem->SetBarline(nSide == SIDE_AFTER, this, nullptr);
}

// A pointer survives only if the system names this barline back on the matching side: the system
// before by its right barline, the system after by its left one.
void CBarlineChunk::DropUnconfirmedSystems()
{
    if (m_pSystemBefore != nullptr && m_pSystemBefore->m_pRightBarline != this)
        m_pSystemBefore = nullptr;
    if (m_pSystemAfter != nullptr && m_pSystemAfter->m_pLeftBarline != this)
        m_pSystemAfter = nullptr;
}

void CBarlineChunk::DetachSystem(CSystem* pSystem, CScoreObjectList* pRemoved)
{
    if (pSystem == nullptr)
        return;
    if (m_pSystemBefore == pSystem) {
        m_pSystemBefore = nullptr;
        if (pSystem->m_pRightBarline == this)
            pSystem->m_pRightBarline = nullptr;
    }
    // Tested separately rather than as an alternative, because nothing above rules out the same
    // system on both sides.
    if (m_pSystemAfter == pSystem) {
        m_pSystemAfter = nullptr;
        if (pSystem->m_pLeftBarline == this)
            pSystem->m_pLeftBarline = nullptr;
    }
    // A barline with a system left on either side stays alive, as at the start or end of a part.
    if (m_pSystemBefore != nullptr || m_pSystemAfter != nullptr)
        return;
    if (pRemoved != nullptr) {
        for (const auto& pJump : m_jumps)
            pRemoved->push_back(pJump.get());
        pRemoved->push_back(this);
    }
    delete this;
}

// Writes the fields directly, without a recorder, and keeps its own kind. Ending numbers are a bit
// mask, so 0x1 and 0x2 combine to 0x3. The loop runs over the copy that GetJumps makes, because
// detaching a jump may change the other barline's list.
void CBarlineChunk::MergeFrom(CBarlineChunk& other)
{
    m_dwEndingNumbers |= other.m_dwEndingNumbers;
    m_nRepeatCount = std::max(m_nRepeatCount, other.m_nRepeatCount);
    m_bEndingStop = m_bEndingStop || other.m_bEndingStop ? 1 : 0;
    for (CJumpChunk* pJump : other.GetJumps()) {
        pJump->Detach(FALSE);
        pJump->AttachToBarline(this);
    }
}

int CBarlineChunk::GetParam(int nParam) const
{
    switch (nParam) {
    case paramKind:
        return m_nKind;
    case paramHidden:
        return IsHidden() ? 1 : 0;
    case paramPageLayout:
        return m_nPageLayout;
    case paramRepeatCount:
        return m_nRepeatCount;
    default:
        return 0;
    }
}

// The plain store without recording or normalising; an unknown parameter is ignored.
void CBarlineChunk::ApplyParam(int nParam, int nValue)
{
    switch (nParam) {
    case paramKind:
        m_nKind = nValue;
        break;
    case paramHidden:
        SetHiddenFlag(nValue != 0);
        break;
    case paramPageLayout:
        m_nPageLayout = nValue;
        break;
    case paramRepeatCount:
        m_nRepeatCount = nValue;
        break;
    default:
        break;
    }
}

void CBarlineChunk::SetParam(COperationManager* pRecorder, int nParam, int nValue)
{
    COpBarlineParam::Change(pRecorder, this, nParam, nValue);
}

// The kind is normalised after the change because GetNormalisedKind derives it from the stored
// stop flag and ending numbers. SetEndingNumbers follows the same order.
void CBarlineChunk::SetEndingStop(COperationManager* pRecorder, BOOL bStop)
{
    COpBarlineAltRepeatEnd::Change(pRecorder, this, bStop);
    NormaliseKind(pRecorder);
}

void CBarlineChunk::SetEndingNumbers(COperationManager* pRecorder, DWORD dwEndings)
{
    COpBarlineAltRepeatNum::Change(pRecorder, this, dwEndings);
    NormaliseKind(pRecorder);
}

void CBarlineChunk::StoreEndingStop(BOOL bStop)
{
    m_bEndingStop = bStop ? 1 : 0;
    RenumberPartBars();
}

void CBarlineChunk::StoreEndingNumbers(DWORD dwEndings)
{
    m_dwEndingNumbers = dwEndings;
    RenumberPartBars();
}

// Records an operation only when the kind really differs, so an ending change that fits the
// present kind adds no second step.
void CBarlineChunk::NormaliseKind(COperationManager* pRecorder)
{
    const int nKind = GetNormalisedKind();
    if (nKind != m_nKind)
        SetParam(pRecorder, paramKind, nKind);
}

BOOL CBarlineChunk::IsStartRepeat() const
{
    switch (m_nKind) {
    case kindStartRepeat:
    case kindEndAndStartRepeat:
    case kindStartRepeatAfterDouble:
    case kindStartRepeatAfterFinal:
        return TRUE;
    default:
        return FALSE;
    }
}

// The combined case comes first: a barline that stops one ending and starts another becomes an end
// repeat. A stop alone turns a single or double barline into a final one but leaves other kinds as
// they are, while numbers alone make any kind single. For example, a single barline given a stop
// becomes final; numbers added to it make it an end repeat; clearing the stop makes it single
// again.
int CBarlineChunk::GetNormalisedKind() const
{
    if (m_bEndingStop && m_dwEndingNumbers != 0)
        return kindEndRepeat;
    if (m_bEndingStop && (m_nKind == kindSingle || m_nKind == kindDouble))
        return kindFinal;
    if (!m_bEndingStop && m_dwEndingNumbers != 0)
        return kindSingle;
    return m_nKind;
}

// Without a recorder nothing is copied. The target keeps its own repeat count, hidden flag and
// page layout.
void CBarlineChunk::CopyPropertiesTo(CBarlineChunk* pTarget, COperationManager* pRecorder) const
{
    if (pTarget == nullptr || pRecorder == nullptr)
        return;
    pTarget->SetParam(pRecorder, paramKind, m_nKind);
    pTarget->SetEndingStop(pRecorder, m_bEndingStop);
    pTarget->SetEndingNumbers(pRecorder, m_dwEndingNumbers);
    for (CJumpChunk* pJump : GetJumps())
        pJump->CopyToBarline(pTarget, pRecorder);
}

// Works only between two systems, so the outer barlines of a part are refused. What hangs on the
// barline is cleared first, then the system after it is absorbed into the one before.
BOOL CBarlineChunk::RemoveBarline(COperationManager* pRecorder, BOOL bKeepPositions)
{
    CSystem* pBefore = m_pSystemBefore;
    CSystem* pAfter = m_pSystemAfter;
    if (pBefore == nullptr || pAfter == nullptr)
        return FALSE;
    for (CJumpChunk* pJump : GetJumps())
        pJump->Delete(pRecorder);
    SetEndingStop(pRecorder, FALSE);
    SetEndingNumbers(pRecorder, 0);
    SetParam(pRecorder, paramRepeatCount, 2);
    // The sum is taken before AbsorbNext, which may change the widths. From here on only the two
    // local pointers are used, as the merge may change this barline's own links.
    const int nWidth = pBefore->GetDisplayWidth() + pAfter->GetDisplayWidth();
    pBefore->AbsorbNext(pAfter, pRecorder, bKeepPositions);
    pBefore->SetWidthRecorded(pRecorder, nWidth);
    pAfter->Delete(pRecorder);
    return TRUE;
}

void CBarlineChunk::RenumberPartBars()
{
    if (CSystemManager* pManager = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr)
        pManager->RenumberBars();
}

// Walks right from system to system until the ending that starts here is closed. The stop is
// tested before the numbers, so a barline that stops ending 1 and starts ending 2 is the answer
// for ending 1. The last barline also closes an ending, but a new ending that begins without a
// stop yields null.
CBarlineChunk* CBarlineChunk::FindEndingStop() const
{
    if (m_dwEndingNumbers == 0)
        return nullptr;
    const CSystem* pSystem = m_pSystemAfter;
    while (pSystem != nullptr) {
        CBarlineChunk* pBarline = pSystem->GetRightBarline();
        if (pBarline == nullptr)
            return nullptr;
        if (pBarline->m_bEndingStop || pBarline->m_pSystemAfter == nullptr)
            return pBarline;
        if (pBarline->m_dwEndingNumbers != 0)
            return nullptr;
        pSystem = pBarline->m_pSystemAfter;
    }
    return nullptr;
}

// The mirror of FindEndingStop, walking left to the start of the ending that stops here. Here the
// numbers are tested before the stop, so a barline that closes ending 1 and opens ending 2 counts
// as the start of ending 2. pStart is written only when a start is found.
DWORD CBarlineChunk::GetStoppingEnding(CBarlineChunk** pStart) const
{
    if (!m_bEndingStop)
        return 0;
    const CSystem* pSystem = m_pSystemBefore;
    while (pSystem != nullptr) {
        CBarlineChunk* pBarline = pSystem->GetLeftBarline();
        if (pBarline == nullptr)
            return 0;
        if (pBarline->m_dwEndingNumbers != 0) {
            if (pStart != nullptr)
                *pStart = pBarline;
            return pBarline->m_dwEndingNumbers;
        }
        if (pBarline->m_bEndingStop)
            return 0;
        pSystem = pBarline->m_pSystemBefore;
    }
    return 0;
}

// An id of 0 leaves its slot as prepared.
void CBarlineChunk::SetReferenceIds(int nPartId, int nBeforeId, int nAfterId)
{
    PrepareReferenceLists();
    GetReferenceList(PART_ID_LIST).front() = nPartId;
    if (nBeforeId != 0)
        GetReferenceList(SYSTEM_ID_LIST)[0] = nBeforeId;
    if (nAfterId != 0)
        GetReferenceList(SYSTEM_ID_LIST)[1] = nAfterId;
}

// Three lists mean that they are already prepared; adding another id must not prepare them again.
void CBarlineChunk::AddJumpRefId(int nId)
{
    if (GetReferenceLists().size() != 3)
        PrepareReferenceLists();
    GetReferenceList(JUMP_ID_LIST).push_back(nId);
}

// A snapshot of plain pointers: the barline still owns the jumps, but callers may delete or detach
// them while they loop over it.
std::vector<CJumpChunk*> CBarlineChunk::GetJumps() const
{
    std::vector<CJumpChunk*> jumps;
    for (const auto& pJump : m_jumps)
        jumps.push_back(pJump.get());
    return jumps;
}

// Takes ownership and does not look for duplicates. The caller must see that the jump has no other
// owner and is not in the list yet, or it would be deleted twice.
void CBarlineChunk::AddJump(CJumpChunk* pJump)
{
    if (pJump != nullptr)
        m_jumps.emplace_back(pJump);
}

std::unique_ptr<CJumpChunk> CBarlineChunk::ReleaseJump(const CJumpChunk* pJump)
{
    const auto it = std::find_if(m_jumps.begin(), m_jumps.end(), Holds(pJump));
    if (it == m_jumps.end())
        return nullptr;
    std::unique_ptr<CJumpChunk> pReleased = std::move(*it);
    m_jumps.erase(it);
    return pReleased;
}

CJumpChunk* CBarlineChunk::FindJumpById(int nId) const
{
    const auto it = std::find_if(m_jumps.begin(), m_jumps.end(), [nId](const auto& p) {
        return p->GetObjectId() == nId;
    });
    return it != m_jumps.end() ? it->get() : nullptr;
}

CJumpChunk* CBarlineChunk::JumpAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_jumps.size()))
        return nullptr;
    return m_jumps[static_cast<size_t>(nIndex)].get();
}

CJumpChunk* CBarlineChunk::FindJumpOfKind(int nKind) const
{
    const auto it = std::find_if(m_jumps.begin(), m_jumps.end(), [nKind](const auto& p) {
        return p->GetKind() == nKind;
    });
    return it != m_jumps.end() ? it->get() : nullptr;
}

BOOL CBarlineChunk::HasJumpOfKind(int nKind) const
{
    return FindJumpOfKind(nKind) != nullptr;
}

// Sets flags but clears none, so several barlines can be gathered into one vector. The caller's
// size sets the limit: with four flags, kinds 1 and 3 are marked and kind 9 is passed over.
void CBarlineChunk::MarkJumpKinds(std::vector<BYTE>& flags) const
{
    for (const auto& pJump : m_jumps) {
        if (pJump->GetKind() >= 0 && static_cast<size_t>(pJump->GetKind()) < flags.size())
            flags[static_cast<size_t>(pJump->GetKind())] = 1;
    }
}

// Gives up ownership without deleting; the caller keeps the jump alive through its own pointer. A
// jump not in the list changes nothing.
void CBarlineChunk::RemoveJump(const CJumpChunk* pJump)
{
    ReleaseJump(pJump).release();
}

void CBarlineChunk::ClearMarks()
{
    ClearMarked();
    for (const auto& pJump : m_jumps)
        pJump->ClearMarked();
}

// The order and widths must mirror WriteBody. A stream too old for a repeat count leaves
// m_nRepeatCount at the value it already has.
void CBarlineChunk::Read(CZuzReader& reader)
{
    CChunk::Read(reader);
    m_nKind = reader.ReadInt(4);
    GetReferenceList(SYSTEM_ID_LIST)[0] = reader.ReadInt(4);
    GetReferenceList(SYSTEM_ID_LIST)[1] = reader.ReadInt(4);
    GetReferenceList(PART_ID_LIST).front() = reader.ReadInt(4);
    std::vector<int> jumpIds;
    reader.ReadIntArray(jumpIds);
    GetReferenceList(JUMP_ID_LIST) = std::move(jumpIds);
    m_dwEndingNumbers = static_cast<DWORD>(reader.ReadInt(4));
    m_bEndingStop = reader.ReadInt(1) != 0;
    if (reader.GetVersion() >= ZUZ_VERSION_BARLINE_REPEAT_COUNT)
        m_nRepeatCount = reader.ReadInt(1);
    m_nPageLayout = reader.ReadInt(1);
    SetHiddenFlag(reader.ReadInt(1) != 0);
}

// Compares the object's id with the lists that Read filled. Both system slots are tested, each
// setting its own side; these pointers stay provisional until SettleLoadedBarlines has checked
// them from the other side.
void CBarlineChunk::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    const int nId = pObject->GetObjectId();
    const auto& lists = GetReferenceLists();
    if (auto* pSystem = TagCast<CSystem>(pObject); pSystem != nullptr && lists.size() > SYSTEM_ID_LIST) {
        if (nId == lists[SYSTEM_ID_LIST][0])
            m_pSystemBefore = pSystem;
        if (nId == lists[SYSTEM_ID_LIST][1])
            m_pSystemAfter = pSystem;
    } else if (auto* pPart = TagCast<CPart>(pObject);
               pPart != nullptr && lists.size() > PART_ID_LIST && nId == lists[PART_ID_LIST].front()) {
        m_pPart = pPart;
    } else if (auto* pJump = TagCast<CJumpChunk>(pObject); pJump != nullptr && HasReference(JUMP_ID_LIST, nId)) {
        // Only a jump that names this barline in turn, so that no jump of a
        // damaged file has two.
        if (pJump->GetBarlineId() != GetObjectId()
            || std::any_of(m_jumps.begin(), m_jumps.end(), Holds(pJump)))
            return;
        // It goes with the barline from here on.
        load.Take(pJump).release();
        pJump->AttachToBarline(this);
    }
}

void CBarlineChunk::CollectInto(CScoreObjectList& objects)
{
    for (const auto& pJump : m_jumps)
        pJump->CollectInto(objects);
    CChunk::CollectInto(objects);
}

// Repeat signs and barlines that open a row get no handle, as a row start has no system to its
// left in that row to resize. The remaining ones are marked as row end or as between two systems,
// which decides what MoveToX changes.
void CBarlineChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    const CDisplayItem* pItem = pCell != nullptr ? pCell->GetItem() : nullptr;
    BOOL bRowStart = FALSE;
    BOOL bRowEnd = FALSE;
    if (pItem == nullptr || (pItem->GetFlags() & CDisplayItem::flagRepeat) != 0
        || !FindRowPlace(*pItem, &bRowStart, &bRowEnd) || bRowStart)
        return;
    const int nSlot = pool.NewHotSpot(this, pItem->GetValue(), BARLINE_HOT_SPOT_VALUE, HOT_SPOT_KIND_BARLINE,
                                      bRowEnd ? HOT_SPOT_ROW_END : HOT_SPOT_BETWEEN);
    pool.SetFlags(nSlot, HOT_SPOT_FLAG_MOVES_ITSELF);
    rowSlots.push_back(nSlot);
}

void CBarlineChunk::MoveToX(const IHotSpot& hotSpot, int x, int, COperationManager* pRecorder)
{
    CLayoutStaffRow* pRow = hotSpot.GetRow();
    const CDisplayItem* pItem = pRow != nullptr ? FindDisplayItem(pRow) : nullptr;
    if (pItem == nullptr)
        return;
    // A positive delta moves the barline right. With systems on both sides it is limited so that
    // each keeps a width of at least 1: with 100 after the barline, a delta of 120 becomes 99;
    // with 80 before it, a delta of -90 becomes -79.
    int nDelta = x - pItem->GetValue();
    if (m_pSystemBefore != nullptr && m_pSystemAfter != nullptr) {
        if (m_pSystemAfter->GetWidth() - nDelta <= 0)
            nDelta = m_pSystemAfter->GetWidth() - 1;
        else if (m_pSystemBefore->GetWidth() + nDelta <= 0)
            nDelta = 1 - m_pSystemBefore->GetWidth();
    }
    const int nSubKind = hotSpot.GetSubKind();
    if (nSubKind == HOT_SPOT_ROW_END) {
        if (CLayoutLine* pLine = pRow->GetLine())
            pLine->ScaleWidths(pRecorder, nDelta);
    }
    // Between two systems, what one gains the other loses, so their total width stays the same; a
    // spot on the system after changes that one alone.
    if (nSubKind == HOT_SPOT_BETWEEN && m_pSystemBefore != nullptr)
        m_pSystemBefore->SetWidthRecorded(pRecorder, m_pSystemBefore->GetWidth() + nDelta);
    if ((nSubKind == HOT_SPOT_SYSTEM_AFTER || nSubKind == HOT_SPOT_BETWEEN) && m_pSystemAfter != nullptr)
        m_pSystemAfter->SetWidthRecorded(pRecorder, m_pSystemAfter->GetWidth() - nDelta);
    // Widths set by hand end the layout that recognition left.
    CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
    if (pScore != nullptr && pScore->GetParam(0) != 0)
        pScore->SetParam(IsRecording(pRecorder) ? pRecorder : nullptr, 0, 0);
}

// One barline can end a row and open the next, so the answer depends on the item's row. At most
// one of the two results is true. On FALSE they are not written, which is why callers set them
// beforehand.
BOOL CBarlineChunk::FindRowPlace(const CDisplayItem& item, BOOL* pRowStart, BOOL* pRowEnd) const
{
    const CLayoutStaffRow* pRow = item.GetRow();
    if (pRow == nullptr || pRow->GetFirstMeasure() == nullptr)
        return FALSE;
    *pRowStart = (item.GetFlags() & CDisplayItem::flagRepeat) == 0
                 && pRow->GetFirstMeasure()->GetSystemBarline(TRUE) == this;
    *pRowEnd = !*pRowStart && pRow->GetLastMeasure()->GetSystemBarline(FALSE) == this;
    return TRUE;
}

void CBarlineChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CLayoutStaffRow* pRow = pItem != nullptr ? pItem->GetRow() : nullptr;
    BOOL bOwn = FALSE;
    BOOL bLast = FALSE;
    if (pRow == nullptr || pRow->GetLine() == nullptr || !FindRowPlace(*pItem, &bOwn, &bLast))
        return;
    const CLayoutLine* pLine = pRow->GetLine();
    const BOOL bRepeatKind = m_nKind == kindStartRepeat || m_nKind == kindEndAndStartRepeat ||
                             m_nKind == kindStartRepeatAfterDouble || m_nKind == kindStartRepeatAfterFinal;
    // At a row start, a start-repeat kind leaves its ending numbers to the separate repeat sign,
    // for which bOwn is false. Otherwise both items would show them.
    const DWORD dwEndings = bOwn && bRepeatKind ? 0 : m_dwEndingNumbers;
    // The separate sign after a row's opening clef and key is only the
    // start of the repeat; the ending that stops here closed on the line
    // before.
    const BOOL bSign = (pItem->GetFlags() & CDisplayItem::flagRepeat) != 0;

    // The colour and the x origin pushed here are popped at the end, so every early return has to
    // stand above this point.
    context.PushColor(nFlags, -1, 0);
    context.PushXOrigin();
    context.SetXOrigin(context.GetXOrigin() + pItem->GetValue());
    // The strokes run down from the line's top staff; the number, an
    // ending and its closing hook stand over it, not on the strokes that
    // join the staves below it.
    const CLayoutStaffRow* pTopRow = pLine->GetFirstRow();
    context.SetCurrentStaff(pTopRow);
    // The separate sign is drawn as a plain start repeat whatever the kind, so an end-and-start
    // repeat does not show its closing half again.
    context.DrawBarline(bSign ? kindStartRepeat : m_nKind, bOwn, bLast);
    if (ShowsBarNumber(pRow->GetFirstMeasure()->GetDocumentSettings(), pItem, bOwn, bLast)) {
        // Raised clear of what stands under it, with half a space to
        // spare on each side: an opening clef, a chord's accidental next to
        // the barline.
        const int nHalf = context.GetMeasureNumberWidth(m_nBarNumber) / 2 + pTopRow->GetLineSpacing() / 2;
        const int x = pItem->GetValue();
        context.DrawMeasureNumber(m_nBarNumber, pTopRow->GetHighestStepBetween(x - nHalf, x + nHalf));
    }
    context.DrawBarlineEnding(bOwn, bLast, dwEndings, m_bEndingStop && !bSign);
    context.PopXOrigin();
    context.PopColors(1);
}

// Without settings, every measure is numbered, including the first. Barlines that end a row, carry
// ending numbers or have no positive bar number show none.
BOOL CBarlineChunk::ShowsBarNumber(const IPropertiesOwner* pSettings, const CDisplayItem* pItem, BOOL bOwn,
                                   BOOL bLast) const
{
    const int nAppearance =
        pSettings != nullptr ? pSettings->GetVisibleIntOr(PROPERTY_MEASURE_NUMBERS, NUMBERS_EVERY_MEASURE)
                             : NUMBERS_EVERY_MEASURE;
    const BOOL bFirstShown = pSettings == nullptr || pSettings->GetVisibleBoolOr(PROPERTY_NUMBER_FIRST_MEASURE, true);
    // Any setting other than none or every measure numbers only the barlines that open a row.
    if (nAppearance == NUMBERS_NONE || (nAppearance != NUMBERS_EVERY_MEASURE && !bOwn))
        return FALSE;
    if ((pItem->GetFlags() & CDisplayItem::flagRepeat) != 0 || (m_pSystemBefore == nullptr && !bFirstShown))
        return FALSE;
    return m_nBarNumber > 0 && !bLast && m_dwEndingNumbers == 0;
}

// The rules run in order and the first that fits decides. Bit 0 of the modifiers accepts at once.
BOOL CBarlineChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_BARLINE_TOOL) != 0) {
        // The barline tools need a system on both sides, the same condition that RemoveBarline
        // sets. The ending tools accept only a barline that already carries the mark in question.
        if (nToolId == 0 || (nToolId >= TOOL_BARLINE && nToolId <= TOOL_DOUBLE_REPEAT))
            return m_pSystemBefore != nullptr && m_pSystemAfter != nullptr;
        if (nToolId == TOOL_ENDING_START)
            return m_dwEndingNumbers != 0;
        if (nToolId == TOOL_ENDING_STOP)
            return m_bEndingStop;
    }
    if ((dwToolFlags & TOOL_FLAG_INSERT_SYMBOL) != 0
        && ((nToolId >= TOOL_BARLINE && nToolId <= TOOL_TO_CODA) || nToolId == TOOL_DA_CAPO
            || nToolId == TOOL_DAL_SEGNO))
        return TRUE;
    if ((dwToolFlags & TOOL_FLAGS_ANY_BARLINE_CHUNK) != 0)
        return TRUE;
    // Without a chosen tool, the insert flag counts only together with the select flag.
    return (dwToolFlags & TOOL_FLAG_INSERT_SYMBOL) != 0 && (dwToolFlags & TOOL_FLAG_SELECT) != 0 && nToolId == 0;
}

// The three start-repeat variants share one tool, and a kind not listed falls back to the plain
// barline.
int CBarlineChunk::GetToolId() const
{
    switch (m_nKind) {
    case kindDouble:
        return TOOL_DOUBLE_BARLINE;
    case kindFinal:
        return TOOL_ENDING_BARLINE;
    case kindStartRepeat:
    case kindStartRepeatAfterDouble:
    case kindStartRepeatAfterFinal:
        return TOOL_LEFT_REPEAT;
    case kindEndRepeat:
        return TOOL_RIGHT_REPEAT;
    case kindEndAndStartRepeat:
        return TOOL_DOUBLE_REPEAT;
    default:
        return TOOL_BARLINE;
    }
}

// Always refused, because the systems on both sides would lose their link; RemoveBarline is the
// way to take a barline out, merging them.
BOOL CBarlineChunk::Delete(COperationManager*)
{
    return FALSE;
}

// WriteBody stores only the ids of the jumps, so their own records are written here.
void CBarlineChunk::WriteDependents(CZuzWriter& writer, BOOL bCopy)
{
    for (const auto& pJump : m_jumps)
        pJump->WriteRecord(writer, bCopy);
}

// The fixed sizes are relied on elsewhere: Read and SetReferenceIds index both system slots and
// the single part slot without checking. The jump list has no fixed size.
void CBarlineChunk::PrepareReferenceLists()
{
    CChunk::PrepareReferenceLists();
    GetReferenceList(SYSTEM_ID_LIST).resize(2);
    GetReferenceList(PART_ID_LIST).resize(1);
}

void CBarlineChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CChunk::WriteBody(writer, bCopy);
    writer.WriteInt(m_nKind, 4);
    writer.WriteInt(ObjectIdOf(m_pSystemBefore), 4);
    writer.WriteInt(ObjectIdOf(m_pSystemAfter), 4);
    writer.WriteInt(ObjectIdOf(m_pPart), 4);
    // The count and the loop use the same remainder, so the number of ids matches the two-byte
    // count in front of them.
    writer.WriteInt(static_cast<int>(m_jumps.size() % 0x10000), 2);
    for (size_t i = 0; i < m_jumps.size() % 0x10000; ++i)
        writer.WriteInt(m_jumps[i]->GetObjectId(), 4);
    writer.WriteInt(static_cast<int>(m_dwEndingNumbers), 4);
    writer.WriteInt(m_bEndingStop ? 1 : 0, 1);
    writer.WriteInt(m_nRepeatCount, 1);
    writer.WriteInt(m_nPageLayout, 1);
    writer.WriteInt(IsHidden() ? 1 : 0, 1);
}

// The systems go first, because DropUnconfirmedSystems reads the barline pointers that their pass
// may clear. A barline that still has a system is then released from the loaded objects'
// ownership, while one left without any stays with them.
void SettleLoadedBarlines(CLoadedObjects& objects)
{
    for (CScoreObject* pObject : objects.GetObjects()) {
        if (auto* pSystem = TagCast<CSystem>(pObject))
            pSystem->DropUnconfirmedBarlines();
    }
    for (CScoreObject* pObject : objects.GetObjects()) {
        auto* pBarline = TagCast<CBarlineChunk>(pObject);
        if (pBarline == nullptr)
            continue;
        pBarline->DropUnconfirmedSystems();
        if (pBarline->GetSystemBefore() != nullptr || pBarline->GetSystemAfter() != nullptr)
            objects.Take(pBarline).release();
    }
}

} // namespace tv
