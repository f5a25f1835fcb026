#include "Score/Staff.h"

#include "IO/ZuzFormat.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <utility>

namespace tv {

CStaff::CStaff(int nId) : CScoreObject(MakeTag("staf"), nId)
{
    InitDefaultPercussionMap(m_percussionMap);
}

CStaff::~CStaff()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetStaff(nullptr);
    }
}

void CStaff::Attach(CSystemManager* pOwner, int nIndex, int nSystemCount)
{
    m_pOwner = pOwner;
    m_nIndex = nIndex;
    m_measures.resize(static_cast<size_t>(std::max(nSystemCount, 0)), nullptr);
}

CPart* CStaff::GetPart() const
{
    return m_pOwner != nullptr ? m_pOwner->GetPart() : nullptr;
}

int CStaff::GetRegularIndex() const
{
    if (IsOssia() || m_pOwner == nullptr)
        return -1;
    const int nIndex = m_pOwner->IndexOfRegularStaff(this);
    return nIndex != CSystemManager::NOT_FOUND ? nIndex : -1;
}

CStaff* CStaff::GetStaffBelow() const
{
    return m_pOwner != nullptr ? m_pOwner->GetStaff(m_nIndex + 1) : nullptr;
}

CStaff* CStaff::GetStaffAbove() const
{
    return m_pOwner != nullptr ? m_pOwner->GetStaff(m_nIndex - 1) : nullptr;
}

BOOL CStaff::IsSameBraceGroup(const CStaff* pOther) const
{
    if ((m_nFlags & (flagBraceGroup | flagBraceFirst | flagBraceLast)) == 0 || pOther == nullptr)
        return FALSE;
    if (pOther == this)
        return (m_nFlags & flagBraceGroup) != 0;
    if (pOther->m_nIndex > m_nIndex) {
        if ((m_nFlags & flagBraceLast) != 0)
            return FALSE;
        for (const CStaff* pStaff = GetStaffBelow(); pStaff != nullptr && pStaff != pOther;
             pStaff = pStaff->GetStaffBelow()) {
            if ((pStaff->m_nFlags & flagBraceLast) != 0 || (pStaff->m_nFlags & flagBraceGroup) == 0)
                return FALSE;
        }
        return TRUE;
    }
    if ((m_nFlags & flagBraceFirst) != 0)
        return FALSE;
    for (const CStaff* pStaff = GetStaffAbove(); pStaff != nullptr && pStaff != pOther;
         pStaff = pStaff->GetStaffAbove()) {
        if ((pStaff->m_nFlags & flagBraceFirst) != 0 || (pStaff->m_nFlags & flagBraceGroup) == 0)
            return FALSE;
    }
    return TRUE;
}

int CStaff::CountOssiaAbove() const
{
    if (IsOssia())
        return -1;
    int nCount = 0;
    for (const CStaff* pStaff = GetStaffAbove(); pStaff != nullptr && pStaff->m_nKind == kindOssiaAbove;
         pStaff = pStaff->GetStaffAbove())
        ++nCount;
    return nCount;
}

int CStaff::CountOssiaBelow() const
{
    if (IsOssia())
        return -1;
    int nCount = 0;
    for (const CStaff* pStaff = GetStaffBelow(); pStaff != nullptr && pStaff->m_nKind == kindOssiaBelow;
         pStaff = pStaff->GetStaffBelow())
        ++nCount;
    return nCount;
}

CStaff* CStaff::GetOssiaAbove(int i) const
{
    const int nCount = CountOssiaAbove();
    if (i < 0 || i >= nCount)
        return nullptr;
    return m_pOwner->GetStaff(m_nIndex - nCount + i);
}

CStaff* CStaff::GetOssiaBelow(int i) const
{
    if (i < 0 || i >= CountOssiaBelow())
        return nullptr;
    return m_pOwner->GetStaff(m_nIndex + 1 + i);
}

void CStaff::SetTemplateIndex(int nIndex)
{
    const CPart* pPart = GetPart();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr || nIndex < 0 || nIndex >= pScore->GetInstrumentTemplates().count)
        return;
    m_nTemplateIndex = nIndex;
}

CMeasure* CStaff::GetMeasure(int nSystemIndex) const
{
    if (nSystemIndex < 0 || nSystemIndex >= GetMeasureCount())
        return nullptr;
    return m_measures[static_cast<size_t>(nSystemIndex)];
}

void CStaff::SetMeasureAt(int nSystemIndex, CMeasure* pMeasure)
{
    if (nSystemIndex < 0)
        return;
    if (nSystemIndex >= GetMeasureCount())
        m_measures.resize(static_cast<size_t>(nSystemIndex) + 1, nullptr);
    m_measures[static_cast<size_t>(nSystemIndex)] = pMeasure;
    if (pMeasure != nullptr)
        pMeasure->SetStaff(this);
}

void CStaff::InsertMeasureAt(int nSystemIndex, CMeasure* pMeasure)
{
    if (pMeasure != nullptr)
        pMeasure->SetStaff(this);
    const int nAt = std::clamp(nSystemIndex, 0, GetMeasureCount());
    m_measures.insert(m_measures.begin() + nAt, pMeasure);
}

CMeasure* CStaff::RemoveMeasureAt(int nSystemIndex, BOOL bKeepSlot)
{
    if (nSystemIndex < 0 || nSystemIndex >= GetMeasureCount())
        return nullptr;
    CMeasure* pMeasure = std::exchange(m_measures[static_cast<size_t>(nSystemIndex)], nullptr);
    if (!bKeepSlot)
        m_measures.erase(m_measures.begin() + nSystemIndex);
    return pMeasure;
}

int CStaff::IndexOfMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return -1;
    if (const CSystem* pSystem = pMeasure->GetSystem(); pSystem != nullptr && GetMeasure(pSystem->GetIndex()) == pMeasure)
        return pSystem->GetIndex();
    const auto it = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    return it != m_measures.end() ? static_cast<int>(it - m_measures.begin()) : -1;
}

CMeasure* CStaff::GetNextMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return GetMeasure(0);
    const int nSlot = IndexOfMeasure(pMeasure);
    return nSlot >= 0 ? GetMeasure(nSlot + 1) : nullptr;
}

CMeasure* CStaff::GetPreviousMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return GetMeasure(0);
    const int nSlot = IndexOfMeasure(pMeasure);
    return nSlot > 0 ? GetMeasure(nSlot - 1) : nullptr;
}

BOOL CStaff::HasDisplayedMeasure() const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [](const CMeasure* p) { return p != nullptr && p->IsDisplayed(); });
}

void CStaff::EnsureMeasures()
{
    if (m_pOwner == nullptr)
        return;
    m_measures.resize(static_cast<size_t>(m_pOwner->GetSystemCount()), nullptr);
    for (int k = 0; k < GetMeasureCount(); ++k) {
        if (GetMeasure(k) == nullptr)
            (new CMeasure(m_pOwner->NextObjectId()))->Attach(m_pOwner->GetSystem(k), this);
    }
}

void CStaff::FillMissingMeasures()
{
    if (m_pOwner == nullptr)
        return;
    for (;;) {
        const auto it = std::find(m_measures.begin(), m_measures.end(), nullptr);
        if (it == m_measures.end())
            return;
        const int k = static_cast<int>(it - m_measures.begin());
        CSystem* pSystem = m_pOwner->GetSystem(k);
        if (pSystem == nullptr) {
            RemoveMeasureAt(k, FALSE);
            continue;
        }
        if (CMeasure* pMeasure = pSystem->GetMeasure(m_nIndex))
            SetMeasureAt(k, pMeasure);
        else
            (new CMeasure(m_pOwner->NextObjectId()))->Attach(pSystem, this);
        if (GetMeasure(k) == nullptr)
            return;
    }
}

void CStaff::CreateMissingMeasures(COperationManager* pRecorder)
{
    if (m_pOwner != nullptr)
        m_pOwner->CreateMissingMeasures(m_nIndex, pRecorder);
}

CMeasure* CStaff::CreateMeasureInSystem(int nSystemIndex, COperationManager* pRecorder)
{
    return m_pOwner != nullptr ? m_pOwner->CreateMeasureAt(nSystemIndex, m_nIndex, pRecorder) : nullptr;
}

} // namespace tv
