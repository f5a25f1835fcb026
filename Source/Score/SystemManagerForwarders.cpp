// Part-wide commands the manager carries down to every staff or every
// system in order, passing their arguments on and ORing the answers.

#include "Score/SystemManager.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>
#include <climits>

namespace tv {

namespace {

// fn(staff) for every staff, one progress step each in a range of their own.
template <typename Fn>
void ForEachStaffStepping(const std::vector<CStaff*>& staves, CProgressInterface* pProgress, Fn fn)
{
    if (pProgress != nullptr)
        pProgress->BeginSubRange(static_cast<int>(staves.size()));
    for (CStaff* pStaff : staves) {
        fn(*pStaff);
        if (pProgress != nullptr)
            pProgress->AdvanceStep(1);
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

// Calls fn with the systems nFirst to nLast that exist; -1 for nFirst is
// the first system, for nLast the last.
template <typename Fn>
void ForSystemsInRange(const CSystemManager& manager, int nFirst, int nLast, Fn fn)
{
    const int nEnd = nLast == -1 ? manager.GetSystemCount() - 1 : std::min(nLast, manager.GetSystemCount() - 1);
    for (int k = std::max(nFirst, 0); k <= nEnd; ++k)
        fn(*manager.GetSystem(k));
}

} // namespace

void CSystemManager::ChainClefsAndKeys()
{
    for (auto& pStaff : m_staves) {
        pStaff->ChainKeySignatures();
        pStaff->ChainClefs();
        pStaff->ChainDynamics();
    }
}

void CSystemManager::ShiftImagePages(int nOffset)
{
    for (auto& pSystem : m_systems)
        pSystem->ShiftImagePages(nOffset);
}

void CSystemManager::RemapTextStyles(COperationManager* pRecorder, const std::map<int, int>& styleMap)
{
    for (auto& pSystem : m_systems)
        pSystem->RemapTextStyles(pRecorder, styleMap);
}

void CSystemManager::RemoveRepeatedKeySignatures(COperationManager* pRecorder, CProgressInterface* pProgress)
{
    ForEachStaffStepping(GetStaves(), pProgress, [pRecorder](CStaff& staff) { staff.RemoveRepeatedKeySignatures(pRecorder); });
}

void CSystemManager::RemoveRedundantClefs(COperationManager* pRecorder, CProgressInterface* pProgress)
{
    ForEachStaffStepping(GetStaves(), pProgress, [pRecorder](CStaff& staff) { staff.RemoveRedundantClefs(pRecorder); });
}

void CSystemManager::CopyParamsToHiddenStart(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->CopyParamsToHiddenStart(pRecorder);
}

void CSystemManager::PullStartSymbolsIntoHiddenFirstMeasure(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->PullStartSymbolsIntoHiddenFirstMeasure(pRecorder);
}

BOOL CSystemManager::AlignChunksToMinimum(COperationManager* pRecorder, LONG tag, BOOL bSelectedOnly)
{
    int nMinimum = INT_MAX;
    for (const auto& pStaff : m_staves)
        nMinimum = std::min(nMinimum, pStaff->MinimumChunkValue(tag, bSelectedOnly));
    if (nMinimum == INT_MAX)
        return FALSE;
    for (const auto& pSystem : m_systems) {
        for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
            if (CMeasure* pMeasure = pSystem->GetMeasure(s))
                pMeasure->SetChunkPlacement(pRecorder, tag, bSelectedOnly, nMinimum);
        }
    }
    return TRUE;
}

void CSystemManager::SetTwoStaffBraceFlags(COperationManager* pRecorder)
{
    constexpr int BRACE_BITS = 0x770;
    constexpr int BRACE_MEMBER = 0x100;
    constexpr int BRACE_FIRST = 0x300;
    constexpr int BRACE_SECOND = 0x500;
    if (CountRegularStaves() != 2)
        return;
    int nRegularSeen = 0;
    for (const auto& pStaff : m_staves) {
        int nBits = 0;
        if (!pStaff->IsOssia())
            nBits = ++nRegularSeen == 1 ? BRACE_FIRST : BRACE_SECOND;
        else if (nRegularSeen == 1)
            nBits = BRACE_MEMBER;
        pStaff->SetBracketing(pRecorder, (pStaff->GetFlags() & ~BRACE_BITS) | nBits);
    }
}

void CSystemManager::SetVoicePansApart(COperationManager* pRecorder, CStaff* pUpper, CStaff* pLower)
{
    constexpr int UPPER_STAFF_PAN = 114;
    constexpr int LOWER_STAFF_PAN = 14;
    if (pUpper != nullptr)
        pUpper->SetVoicesPan(pRecorder, UPPER_STAFF_PAN);
    if (pLower != nullptr)
        pLower->SetVoicesPan(pRecorder, LOWER_STAFF_PAN);
}

void CSystemManager::RemoveInvalidContent(COperationManager* pRecorder)
{
    for (auto& pSystem : m_systems)
        pSystem->RemoveInvalidChunks(pRecorder);
    for (const auto& pStaff : m_staves)
        pStaff->DeleteInvalidSpanners(pRecorder);
}

void CSystemManager::CollectSelection(ISelectionCollector& collector)
{
    for (auto& pSystem : m_systems)
        pSystem->CollectSelection(collector);
}

void CSystemManager::ForSystemRange(int nFirst, int nLast, int nStaff, ISelectionCollector& collector)
{
    ForSystemsInRange(*this, nFirst, nLast, [&](CSystem& system) { system.ForStaffFilter(collector, nStaff); });
}

void CSystemManager::ForSystemRange(int nFirst, int nLast, int nStaff, std::vector<CMeasure*>& measures) const
{
    ForSystemsInRange(*this, nFirst, nLast, [&](const CSystem& system) { system.ForStaffFilter(measures, nStaff); });
}

void CSystemManager::SetAllSystemGaps(COperationManager* pRecorder, int nValue)
{
    for (auto& pSystem : m_systems)
        pSystem->SetLayoutParamRecorded(pRecorder, CSystem::paramVerticalGap, nValue);
}

void CSystemManager::UpdateTimePositions()
{
    for (auto& pSystem : m_systems)
        pSystem->UpdateTimePositions();
}

void CSystemManager::SetSlurValues(COperationManager* pRecorder, int nValue, BOOL bOn)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetSlurExtension(pRecorder, nValue, bOn);
}

void CSystemManager::SetTrillValue(COperationManager* pRecorder, int nLevel)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetTrillValue(pRecorder, nLevel);
}

void CSystemManager::SetHairpinValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetHairpinPermill(pRecorder, nBegin, nEnd, nKind);
}

void CSystemManager::SetDynamicSpannerValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetDynamicSpanPermill(pRecorder, nBegin, nEnd, nKind);
}

void CSystemManager::SetAccelerandoValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetAccelerandoValues(pRecorder, nBegin, nEnd, nKind);
}

void CSystemManager::SetDynamicMarkVolume(COperationManager* pRecorder, int nCode, int nVolume)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetDynamicVolume(pRecorder, nVolume, nCode);
}

void CSystemManager::SetTempoSymbolValues(COperationManager* pRecorder, int nCode, int nValue)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetTempoMarkValue(pRecorder, nValue, nCode);
}

BOOL CSystemManager::RemoveRubatoMarks(COperationManager* pRecorder)
{
    BOOL bRemoved = FALSE;
    for (const auto& pStaff : m_staves) {
        if (pStaff->DeleteRubatos(pRecorder))
            bRemoved = TRUE;
    }
    return bRemoved;
}

void CSystemManager::RelinkPedals()
{
    for (const auto& pStaff : m_staves)
        pStaff->RelinkPedals();
}

BOOL CSystemManager::ScaleTempoMarks(COperationManager* pRecorder, double dFactor)
{
    BOOL bChanged = FALSE;
    for (const auto& pStaff : m_staves) {
        if (pStaff->CompressTempoMarks(pRecorder, dFactor))
            bChanged = TRUE;
    }
    return bChanged;
}

} // namespace tv
