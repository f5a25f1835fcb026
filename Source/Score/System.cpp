#include "Score/System.h"

#include "IO/ZuzFormat.h"
#include "Score/Measure.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <utility>

namespace tv {

CSystem::CSystem(int nId, int nMeasureSlots, CSystemManager* pOwner, int nIndex)
    : CScoreObject(MakeTag("syst"), nId), m_nIndex(nIndex), m_pOwner(pOwner),
      m_measures(static_cast<size_t>(std::max(nMeasureSlots, 0)), nullptr)
{
}

CSystem::~CSystem()
{
    for (CMeasure* pMeasure : m_measures)
        delete pMeasure;
}

CPart* CSystem::GetPart() const
{
    return m_pOwner != nullptr ? m_pOwner->GetPart() : nullptr;
}

CSystem* CSystem::GetNext() const
{
    return m_pOwner != nullptr ? m_pOwner->GetSystem(m_nIndex + 1) : nullptr;
}

CSystem* CSystem::GetPrevious() const
{
    return m_pOwner != nullptr ? m_pOwner->GetSystem(m_nIndex - 1) : nullptr;
}

CMeasure* CSystem::GetMeasure(int nSlot) const
{
    if (nSlot < 0 || nSlot >= GetMeasureCount())
        return nullptr;
    return m_measures[static_cast<size_t>(nSlot)];
}

void CSystem::SetMeasureAt(int nSlot, CMeasure* pMeasure)
{
    if (nSlot < 0)
        return;
    if (nSlot >= GetMeasureCount())
        m_measures.resize(static_cast<size_t>(nSlot) + 1, nullptr);
    m_measures[static_cast<size_t>(nSlot)] = pMeasure;
    if (pMeasure != nullptr)
        pMeasure->SetSystem(this);
}

CMeasure* CSystem::TakeMeasureAt(int nSlot)
{
    if (nSlot < 0 || nSlot >= GetMeasureCount())
        return nullptr;
    return std::exchange(m_measures[static_cast<size_t>(nSlot)], nullptr);
}

int CSystem::IndexOfMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return -1;
    const auto it = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    return it != m_measures.end() ? static_cast<int>(it - m_measures.begin()) : -1;
}

void CSystem::SetWidth(int nWidth)
{
    m_nWidth = std::max(nWidth, 1);
    m_nDisplayWidth = m_nWidth;
}

int CSystem::GetLayoutParam(int nKind) const
{
    switch (nKind) {
    case paramVerticalGap:
        return m_nVerticalGap;
    case paramLeftIndent:
        return m_nLeftIndent;
    case paramRightIndent:
        return m_nRightIndent;
    case paramNamePosition:
        return m_nNamePosition;
    case paramSpaceAbove:
        return m_nSpaceAbove;
    case paramLockToTimeSignature:
        return m_bLockToTimeSignature ? 1 : 0;
    default:
        return 0;
    }
}

void CSystem::SetLayoutParam(int nKind, int nValue)
{
    switch (nKind) {
    case paramVerticalGap:
        m_nVerticalGap = nValue;
        break;
    case paramLeftIndent:
        m_nLeftIndent = nValue;
        break;
    case paramRightIndent:
        m_nRightIndent = nValue;
        break;
    case paramNamePosition:
        m_nNamePosition = nValue;
        break;
    case paramSpaceAbove:
        m_nSpaceAbove = nValue;
        break;
    case paramLockToTimeSignature:
        m_bLockToTimeSignature = nValue != 0;
        break;
    default:
        break;
    }
}

void CSystem::UpdateTimePositions()
{
    // In staff order: a measure's rhythm check looks at the measures above it.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->UpdateTimePositions();
    }
}

} // namespace tv
