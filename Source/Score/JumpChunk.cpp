/*
 * Keeps a navigation mark that hangs on a barline and draws, moves, stores, copies and deletes it
 * there. The barline owns the mark: AttachToBarline puts it in the barline's list, and Detach
 * takes it back out as an owning pointer. After Read only the barline's id is known, and
 * GetBarlineId answers from it until the pointer is set. Edits go through the operation manager
 * while it records, and change the mark directly otherwise.
 */
#include "Score/JumpChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Pagging/PaintContext.h"
#include "Undo/BarlineOperations.h"
#include "Undo/OperationManager.h"

#include <memory>

namespace tv {

namespace {

// Kinds 1 .. 12.
constexpr int TOOL_IDS[CJumpChunk::LAST_KIND] = {
    TOOL_DA_CAPO_AL_CODA, TOOL_DAL_SEGNO_AL_CODA, TOOL_DA_CAPO_AL_FINE, TOOL_DA_CAPO_AL_SEGNO,
    TOOL_FINE, TOOL_SEGNO, TOOL_DAL_SEGNO_AL_FINE, TOOL_CODA,
    TOOL_TO_CODA, TOOL_REPEAT_LAST_MEASURE, TOOL_DA_CAPO, TOOL_DAL_SEGNO,
};

// The kind of a jump's hot spot.
constexpr int HOT_SPOT_KIND_JUMP = 3;

BOOL IsValidKind(int nKind)
{
    // Read stores the kind byte unchecked, so 0 or a value above 12 can reach the table lookup;
    // this test guards it.
    return nKind >= 1 && nKind <= CJumpChunk::LAST_KIND;
}

BOOL IsJumpTool(int nToolId)
{
    // The two ranges rely on the tool ids being numbered in sequence. TOOL_REPEAT_LAST_MEASURE is
    // not among the tools tested.
    return (nToolId >= TOOL_DA_CAPO_AL_CODA && nToolId <= TOOL_SEGNO)
           || (nToolId >= TOOL_DAL_SEGNO_AL_FINE && nToolId <= TOOL_TO_CODA) || nToolId == TOOL_DA_CAPO
           || nToolId == TOOL_DAL_SEGNO;
}

} // namespace

CJumpChunk::CJumpChunk(int nId, int nKind) : CChunk(TAG, nId), m_nKind(nKind) {}

CJumpChunk::~CJumpChunk() = default;

void CJumpChunk::Read(CZuzReader& reader)
{
    CChunk::Read(reader);
    m_nKind = reader.ReadByte();
    // The fields come in the order WriteBody writes them: kind, barline id, x offset, height,
    // hidden flag, 14 bytes in all.
    const int nBarlineId = reader.ReadInt();
    m_nXOffset = reader.ReadInt();
    m_nY = reader.ReadInt();
    SetHiddenFlag(reader.ReadByte());
    SetBarlineRefId(nBarlineId);
}

void CJumpChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    const CDisplayItem* pItem = pCell != nullptr ? pCell->GetItem() : nullptr;
    if (pItem == nullptr)
        return;
    // The item stands at the barline; the mark is drawn its offset away.
    const int nSlot = pool.NewHotSpot(this, pItem->GetValue() + m_nXOffset, m_nY, HOT_SPOT_KIND_JUMP, 0);
    pool.SetFlags(nSlot, HOT_SPOT_FLAG_MOVES_ITSELF);
    rowSlots.push_back(nSlot);
}

void CJumpChunk::MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder)
{
    // The hot spot was registered at the item's position plus the offset, so x minus its position
    // is the distance dragged. With the item at 200 and an offset of 10 the spot is at 210;
    // dragging to 225 gives 10 + 225 - 210 = 25.
    const int nXOffset = m_nXOffset + x - hotSpot.GetXOffset();
    COpJumpSymbolPos::Change(pRecorder, this, nValue, nXOffset);
}

void CJumpChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    context.PushColor(nFlags, -1, 0);
    context.DrawJump(pItem->GetValue() + m_nXOffset, m_nY, m_nKind);
    context.PopColors(1);
}

BOOL CJumpChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & 0x40) != 0 && (nToolId == 0 || IsJumpTool(nToolId)))
        return TRUE;
    // Both bits of the mask must be set here; one alone is not enough.
    return (dwToolFlags & 0x10010) == 0x10010 && nToolId == 0;
}

int CJumpChunk::GetToolId() const
{
    // Kinds count from 1 and the table from 0: kind 8, the coda, takes entry 7. A kind out of
    // range answers the segno tool.
    return IsValidKind(m_nKind) ? TOOL_IDS[m_nKind - 1] : TOOL_SEGNO;
}

void CJumpChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CChunk::WriteBody(writer, bCopy);
    const BYTE nKind = static_cast<BYTE>(m_nKind);
    // A mark not yet attached writes the id it was read with, so its reference survives a load and
    // save.
    const int nBarlineId = GetBarlineId();
    const BYTE bHidden = IsHidden() ? 1 : 0;
    writer.WriteValue(&nKind, 1);
    writer.WriteValue(&nBarlineId, 4);
    writer.WriteValue(&m_nXOffset, 4);
    writer.WriteValue(&m_nY, 4);
    writer.WriteValue(&bHidden, 1);
}

BOOL CJumpChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr)
        return FALSE;
    if (!IsRecording(pRecorder)) {
        // With a barline this destroys the object, so no member may be touched afterwards.
        Detach(TRUE);
        return TRUE;
    }
    // Re-creating the jump brings back neither its placement nor its
    // visibility: both are recorded first, at their current values.
    pRecorder->BeginOperation(IDS_DELETE_JUMP_SYMBOL);
    pRecorder->RecordOperation(std::make_unique<COpJumpSymbolPos>(this, m_nY, m_nXOffset));
    pRecorder->BeginOperation(IDS_CHANGE_CHUNK_VISIBILITY);
    pRecorder->RecordOperation(std::make_unique<COpHideJumpSymbol>(this, FALSE));
    pRecorder->EndOperation();
    // Only the deletion's own result is answered. It is kept in a local because the outer step
    // must still be closed, whatever the result.
    const BOOL bApplied = pRecorder->RecordOperation(std::make_unique<COpJumpSymbolDel>(this));
    pRecorder->EndOperation();
    return bApplied;
}

void CJumpChunk::SetBarlineRefId(int nId)
{
    SetPendingOwnerId(nId);
}

int CJumpChunk::GetBarlineRefId() const
{
    const auto& lists = GetReferenceLists();
    return lists.empty() || lists.front().empty() ? 0 : lists.front().front();
}

int CJumpChunk::GetBarlineId() const
{
    return m_pBarline != nullptr ? m_pBarline->GetObjectId() : GetBarlineRefId();
}

void CJumpChunk::SetPlacement(int nY, int nXOffset)
{
    m_nY = nY;
    m_nXOffset = nXOffset;
}

void CJumpChunk::AttachToBarline(CBarlineChunk* pBarline)
{
    // A former barline's list is not touched here, so a mark that changes barlines has to be
    // detached first.
    m_pBarline = pBarline;
    if (pBarline != nullptr)
        pBarline->AddJump(this);
}

void CJumpChunk::Detach(BOOL bDelete)
{
    // The barline lets it go; unless kept, it goes at the end.
    std::unique_ptr<CJumpChunk> pReleased;
    if (m_pBarline != nullptr)
        pReleased = m_pBarline->ReleaseJump(this);
    // Cleared while the object still lives: with bDelete, pReleased destroys it on leaving the
    // method.
    m_pBarline = nullptr;
    if (!bDelete)
        pReleased.release();
}

BOOL CJumpChunk::CopyToBarline(CBarlineChunk* pTarget, COperationManager* pRecorder)
{
    if (pTarget == nullptr || pRecorder == nullptr)
        return FALSE;
    const int nId = pRecorder->NextObjectId();
    if (!IsRecording(pRecorder)) {
        auto pJump = std::make_unique<CJumpChunk>(nId, m_nKind);
        pJump->SetHiddenFlag(IsHidden());
        pJump->AttachToBarline(pTarget);
        // The barline's list holds the mark by now, so the local pointer gives it up without
        // deleting it.
        pJump.release();
        return TRUE;
    }
    pRecorder->BeginOperation(IDS_INSERT_JUMP_SYMBOL);
    BOOL bCreated = pRecorder->RecordOperation(std::make_unique<COpJumpSymbolIns>(pTarget, nId, m_nKind));
    // The operation creates the mark itself, so it is looked up by the id handed in. If it isn't
    // found, only the visibility step is left out.
    if (CJumpChunk* pJump = bCreated ? pTarget->FindJumpById(nId) : nullptr) {
        pRecorder->BeginOperation(IDS_CHANGE_CHUNK_VISIBILITY);
        pRecorder->RecordOperation(std::make_unique<COpHideJumpSymbol>(pJump, IsHidden()));
        pRecorder->EndOperation();
    }
    pRecorder->EndOperation();
    return bCreated;
}

void CJumpChunk::SetHidden(COperationManager* pRecorder, BOOL bHidden)
{
    COpHideJumpSymbol::ChangeInStep(pRecorder, IDS_CHANGE_CHUNK_VISIBILITY, this, bHidden);
}

BOOL CJumpChunk::IsShownAt(BOOL bRowStart, BOOL bRowEnd) const
{
    // At a barline shared by two rows, a Fine fails the row start test and shows at the row end, a
    // segno the other way round. Repeat-last-measure and unknown kinds pass both tests.
    const BOOL bSign = m_nKind == kindSegno || m_nKind == kindCoda;
    if (bRowStart && !bSign && m_nKind != kindRepeatLastMeasure && IsValidKind(m_nKind))
        return FALSE;
    return !(bRowEnd && bSign);
}

std::pair<int, int> CJumpChunk::GetHorizontalExtent(int x, int nSpacing) const
{
    // With x 200, offset 0 and spacing 10, a da capo al coda reaches from 110 to 210 and a "To
    // Coda" from 130 to 230. Segno, coda, repeat-last-measure and unknown kinds take the default,
    // 190 to 210.
    const int a = x + m_nXOffset;
    switch (m_nKind) {
    case kindDaCapoAlCoda:
    case kindDalSegnoAlCoda:
    case kindDaCapoAlFine:
    case kindDaCapoAlSegno:
    case kindDalSegnoAlFine:
        return {a - 9 * nSpacing, a + nSpacing};
    case kindFine:
    case kindDaCapo:
    case kindDalSegno:
        return {a - 2 * nSpacing, a + 2 * nSpacing};
    case kindToCoda:
        return {a - 7 * nSpacing, a + 3 * nSpacing};
    default:
        return {a - nSpacing, a + nSpacing};
    }
}

} // namespace tv
