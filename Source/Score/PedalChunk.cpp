/*
 * Turns a pedal mark into sustain controller events and keeps its companions in step with it. The
 * base class derives the events from the kind and position alone, so a mark and its companions
 * answer alike. The mark owns a companion list, refreshes it whenever its measure or position
 * changes, and supplies the factory that makes new entries. A companion holds a pointer back to
 * the mark, passes event moves to it and reports its own destruction.
 */
#include "Score/PedalChunk.h"

#include "MIDI/MidiTrackEvent.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/ToolFlags.h"

namespace tv {

// ---------- CPedalBaseChunk

CPedalBaseChunk::CPedalBaseChunk(int nId, LONG tag, int nKind) : CSimpleMeasureChunk(nId, tag, PLACEMENT)
{
    SetKind(nKind);
}

int CPedalBaseChunk::GetEventCount() const
{
    return GetKind() == kindPed ? 2 * VOICE_COUNT : VOICE_COUNT;
}

int CPedalBaseChunk::GetEventVoice(int nIndex) const
{
    // Ped events come in pairs per voice: index 5 is voice 2 with value 127, the second half of
    // its pair after index 4 with value 0.
    return (GetKind() == kindPed ? nIndex / 2 : nIndex) % VOICE_COUNT;
}

int CPedalBaseChunk::GetEventController(int) const
{
    return CMidiTrackEvent::CONTROLLER_SUSTAIN;
}

int CPedalBaseChunk::GetEventValue(int nIndex) const
{
    return GetKind() == kindPed && nIndex % 2 == 1 ? DOWN_VALUE : 0;
}

void CPedalBaseChunk::SetEventValue(COperationManager*, int, int)
{
}

int CPedalBaseChunk::GetEventTime(int) const
{
    return GetTimePosition();
}

// ---------- CPedalChunk

CPedalChunk::CPedalChunk(int nId, int nKind) : CPedalBaseChunk(nId, TAG, nKind)
{
    UpdateWidth();
}

CPedalChunk::~CPedalChunk()
{
    // Runs while m_visitors is still a live member, so a companion destroyed here can still call
    // ForgetVisitor on its owner.
    m_visitors.RemoveAll();
}

CPedalChunk* CPedalChunk::Create(COperationManager* pRecorder, CMeasure* pMeasure, int nKind, int nPosition)
{
    return TagCast<CPedalChunk>(CreateSimpleMeasureChunk(pRecorder, pMeasure, TAG, nKind, nPosition));
}

void CPedalChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr || GetStaff() == nullptr)
        return;
    context.PushColor(IsSelected() ? nFlags | CPaintContext::COLOR_SELECTED : nFlags, GetVoice(), 0);
    context.DrawPedalSymbol(pItem->GetValue(), GetPlacement(), GetKind());
    context.PopColors(1);
}

BOOL CPedalChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    // Both flags must be set; insert alone or select alone does not pass.
    const DWORD dwInsertSelect = TOOL_FLAG_INSERT | TOOL_FLAG_SELECT;
    if ((dwToolFlags & dwInsertSelect) == dwInsertSelect && nToolId == 0)
        return TRUE;
    // Either pedal tool removes either kind of mark, as the id is not compared with the mark's own
    // kind.
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0 && (nToolId == 0 || nToolId == TOOL_PEDAL_DOWN || nToolId == TOOL_PEDAL_UP))
        return TRUE;
    return (dwToolFlags & TOOL_FLAG_PROPERTIES) != 0;
}

int CPedalChunk::GetToolId() const
{
    return GetKind() == kindPed ? TOOL_PEDAL_DOWN : TOOL_PEDAL_UP;
}

BOOL CPedalChunk::SetMeasure(CMeasure* pMeasure)
{
    // The base class moves the mark first, because the companions are then placed by its new
    // measure. The result tells of the mark's own change only.
    const BOOL bChanged = CPedalBaseChunk::SetMeasure(pMeasure);
    UpdateVisitors();
    return bChanged;
}

void CPedalChunk::SetPosition(int nPosition)
{
    CPedalBaseChunk::SetPosition(nPosition);
    UpdateVisitors();
}

void CPedalChunk::UpdateWidth()
{
    // Any other kind keeps the width it has.
    if (GetKind() == kindPed)
        SetWidth(3);
    else if (GetKind() == kindStar)
        SetWidth(2);
}

void CPedalChunk::MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int, int nTime)
{
    MoveChunkToMidiTime(this, pRecorder, pBar, nTime);
}

void CPedalChunk::UpdateVisitors()
{
    m_visitors.Update(*this, VisitorFactory());
}

void CPedalChunk::PruneVisitors()
{
    m_visitors.Prune(*this);
}

void CPedalChunk::AddVisitor(CStaff* pStaff)
{
    m_visitors.Add(*this, pStaff, VisitorFactory());
}

void CPedalChunk::ForgetVisitor(CVisitingPedalChunk* pVisitor)
{
    m_visitors.Forget(pVisitor);
}

CGroupCompanions::Factory CPedalChunk::VisitorFactory()
{
    // The factory captures the mark itself, so it must not be kept beyond the mark's life. The
    // kind is read when a companion is made.
    return [this](int nId) { return std::make_unique<CVisitingPedalChunk>(nId, GetKind(), this); };
}

// ---------- CVisitingPedalChunk

CVisitingPedalChunk::CVisitingPedalChunk(int nId, int nKind, CPedalChunk* pOwner)
    : CPedalBaseChunk(nId, TAG, nKind), m_pOwner(pOwner)
{
}

CVisitingPedalChunk::~CVisitingPedalChunk()
{
    // Without this the owner's list would keep a pointer to a destroyed companion.
    if (m_pOwner != nullptr)
        m_pOwner->ForgetVisitor(this);
}

void CVisitingPedalChunk::Read(CZuzReader&)
{
}

void CVisitingPedalChunk::Draw(CPaintContext&, CDisplayItem*, int, int)
{
}

void CVisitingPedalChunk::WriteRecord(CZuzWriter&, BOOL)
{
}

BOOL CVisitingPedalChunk::IsCompanion() const
{
    return TRUE;
}

BOOL CVisitingPedalChunk::Delete(COperationManager*)
{
    return FALSE;
}

void CVisitingPedalChunk::UpdateWidth()
{
}

void CVisitingPedalChunk::LayoutInRow(IDisplayItemPool&, int, int, std::vector<int>&)
{
}

int CVisitingPedalChunk::GetToolId() const
{
    return 0;
}

void CVisitingPedalChunk::MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nIndex, int nTime)
{
    // The mark moves in the companion's place. The index is handed on, but the mark ignores it,
    // since its events share one time.
    if (m_pOwner != nullptr)
        m_pOwner->MoveEventToTime(pRecorder, pBar, nIndex, nTime);
}

} // namespace tv
