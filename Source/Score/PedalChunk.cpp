#include "Score/PedalChunk.h"

#include "MIDI/MidiTrackEvent.h"
#include "Resources/ResourceIds.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/ToolFlags.h"

#include <algorithm>

namespace tv {

namespace {

constexpr int VOICE_COUNT = 4;
constexpr int PEDAL_DOWN_VALUE = 127;

} // namespace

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
    return (GetKind() == kindPed ? nIndex / 2 : nIndex) % VOICE_COUNT;
}

int CPedalBaseChunk::GetEventController(int) const
{
    return CMidiTrackEvent::CONTROLLER_SUSTAIN;
}

int CPedalBaseChunk::GetEventValue(int nIndex) const
{
    return GetKind() == kindPed && nIndex % 2 == 1 ? PEDAL_DOWN_VALUE : 0;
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
    while (!m_visitors.empty()) {
        CVisitingPedalChunk* pVisitor = m_visitors.back();
        if (pVisitor->GetMeasure() != nullptr)
            pVisitor->RemoveFromMeasure(pVisitor->GetMeasure(), TRUE, nullptr);
        else
            ForgetVisitor(pVisitor);
    }
}

CPedalChunk* CPedalChunk::Create(COperationManager* pRecorder, CMeasure* pMeasure, int nKind, int nPosition)
{
    return TagCast<CPedalChunk>(CreateSimpleMeasureChunk(pRecorder, pMeasure, TAG, nKind, nPosition));
}

void CPedalChunk::Draw(CPaintContext& context, CDisplayItem*, int nFlags, int)
{
    if (GetStaff() == nullptr)
        return;
    context.PushColor(IsSelected() ? nFlags | CPaintContext::COLOR_SELECTED : nFlags, GetVoice(), 0);
    context.PopColors(1);
}

BOOL CPedalChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    const DWORD dwInsertSelect = TOOL_FLAG_INSERT | TOOL_FLAG_SELECT;
    if ((dwToolFlags & dwInsertSelect) == dwInsertSelect && nToolId == 0)
        return TRUE;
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
    if (GetKind() == kindPed)
        SetWidth(3);
    else if (GetKind() == kindStar)
        SetWidth(2);
}

void CPedalChunk::MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int, int nTime)
{
    if (GetMeasure() == nullptr || !FollowMidiBar(this, pRecorder, pBar))
        return;
    const int nPosition = GetMeasure()->TimeToPosition(static_cast<DWORD>(std::max(nTime, 0)));
    if (nPosition != GetPosition() && CanMoveTo(nPosition, nullptr, 0))
        MoveTo(pRecorder, nPosition);
}

void CPedalChunk::UpdateVisitors()
{
    PruneVisitors();
    for (CVisitingPedalChunk* pVisitor : m_visitors)
        pVisitor->CPedalBaseChunk::SetPosition(GetPosition());
    CStaff* pOwn = GetStaff();
    if (pOwn == nullptr)
        return;
    // Upwards to the group's first staff, then downwards to its last.
    for (const BOOL bUp : {TRUE, FALSE}) {
        const int nEnd = bUp ? CStaff::flagBraceFirst : CStaff::flagBraceLast;
        for (CStaff* pStaff = pOwn; pStaff != nullptr && (pStaff->GetFlags() & CStaff::flagBraceGroup) != 0;
             pStaff = bUp ? pStaff->GetStaffAbove() : pStaff->GetStaffBelow()) {
            if (pStaff != pOwn && !HasVisitorIn(pStaff))
                AddVisitor(pStaff);
            if ((pStaff->GetFlags() & nEnd) != 0)
                break;
        }
    }
}

void CPedalChunk::PruneVisitors()
{
    CStaff* pOwn = GetStaff();
    const CMeasure* pMeasure = GetMeasure();
    const std::vector<CVisitingPedalChunk*> visitors = m_visitors;
    for (CVisitingPedalChunk* pVisitor : visitors) {
        CMeasure* pThere = pVisitor->GetMeasure();
        const BOOL bKeep = pOwn != nullptr && pMeasure != nullptr && pThere != nullptr &&
                           pOwn->IsSameBraceGroup(pVisitor->GetStaff()) &&
                           pThere->GetSystem() == pMeasure->GetSystem();
        if (bKeep)
            continue;
        if (pThere != nullptr)
            pVisitor->RemoveFromMeasure(pThere, TRUE, nullptr);
        else
            ForgetVisitor(pVisitor);
    }
}

void CPedalChunk::AddVisitor(CStaff* pStaff)
{
    const CMeasure* pMeasure = GetMeasure();
    CObjectIdCounter* pCounter = pStaff != nullptr ? pStaff->GetObjectIdCounter() : nullptr;
    if (pMeasure == nullptr || pCounter == nullptr || pMeasure->GetSystem() == nullptr)
        return;
    // A companion without a measure could never be freed: none is made.
    CMeasure* pThere = pStaff->GetMeasure(pMeasure->GetSystem()->GetIndex());
    if (pThere == nullptr)
        return;
    auto pVisitor = std::make_unique<CVisitingPedalChunk>(pCounter->Next(), GetKind(), this);
    pVisitor->CPedalBaseChunk::SetPosition(GetPosition());
    m_visitors.push_back(pVisitor.get());
    // The measure adopts it.
    pVisitor.release()->SetMeasure(pThere);
}

void CPedalChunk::ForgetVisitor(CVisitingPedalChunk* pVisitor)
{
    std::erase(m_visitors, pVisitor);
}

BOOL CPedalChunk::HasVisitorIn(const CStaff* pStaff) const
{
    return std::any_of(m_visitors.begin(), m_visitors.end(),
                       [pStaff](const CVisitingPedalChunk* pVisitor) { return pVisitor->GetStaff() == pStaff; });
}

// ---------- CVisitingPedalChunk

CVisitingPedalChunk::CVisitingPedalChunk(int nId, int nKind, CPedalChunk* pOwner)
    : CPedalBaseChunk(nId, TAG, nKind), m_pOwner(pOwner)
{
}

CVisitingPedalChunk::~CVisitingPedalChunk()
{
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
    if (m_pOwner != nullptr)
        m_pOwner->MoveEventToTime(pRecorder, pBar, nIndex, nTime);
}

} // namespace tv
