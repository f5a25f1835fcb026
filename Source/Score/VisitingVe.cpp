/*
 * Lets a measure's passes reach an event that belongs to a neighbouring staff: accidentals, ledger
 * lines and head pairs are forwarded to the host event, while writing, drawing and layout have
 * empty bodies.
 */
#include "Score/VisitingVe.h"

#include "Score/Measure.h"
#include "Score/StaffPositionWord.h"

namespace tv {

CVisitingVe::CVisitingVe(int nId, CVerticalEventChunk* pHost, DWORD dwStaffReference)
    : CVeBaseChunk(nId, TAG), m_pHost(pHost), m_dwStaffReference(dwStaffReference)
{
}

CVisitingVe::~CVisitingVe()
{
    // ForgetHost nulls the pointer, so a host that went first is not called back here.
    if (m_pHost != nullptr)
        m_pHost->ForgetVisitingEvent(this);
}

void CVisitingVe::WriteRecord(CZuzWriter&, BOOL)
{
}

BOOL CVisitingVe::IsCompanion() const
{
    return TRUE;
}

void CVisitingVe::Draw(CPaintContext&, CDisplayItem*, int, int)
{
}

void CVisitingVe::LayoutInRow(IDisplayItemPool&, int, int, std::vector<int>&)
{
}

int CVisitingVe::GetToolId() const
{
    return 0;
}

BOOL CVisitingVe::Delete(COperationManager*)
{
    return DeleteMeasureChunkDirectly(this);
}

void CVisitingVe::MoveTo(COperationManager*, int nPosition)
{
    // The new position must be set before the measure sorts, and clefs are resolved on the sorted
    // order.
    SetPosition(nPosition);
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    // Only 'vert' chunks count in the times: the system's stay as they are.
    pMeasure->SortChunks();
    pMeasure->ResolveClefs();
}

void CVisitingVe::UpdateAccidentalState(CAccidentalState& state)
{
    if (m_pHost != nullptr) {
        PassAccidentals(*m_pHost, state, m_dwStaffReference);
        return;
    }
    // With no heads to apply, the states before and after are both the incoming one.
    m_accidentalsBefore = state;
    m_accidentalsAfter = state;
}

void CVisitingVe::DrawLedgerLines(CPaintContext& context, int) const
{
    if (m_pHost == nullptr)
        return;
    if (m_dwStaffReference == PITCH_SELECTOR_ABOVE)
        m_pHost->DrawLedgerLines(context, -1);
    else if (m_dwStaffReference == PITCH_SELECTOR_BELOW)
        m_pHost->DrawLedgerLines(context, 1);
}

void CVisitingVe::CollectHeadKeyPairs(HeadKeyPairs& pairs) const
{
    if (m_pHost != nullptr)
        m_pHost->CollectHeadKeyPairs(pairs);
}

} // namespace tv
