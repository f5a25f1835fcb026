#include "Score/Staff.h"

#include "IO/ZuzFormat.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>

namespace tv {

CStaff::CStaff(int nId) : CScoreObject(MakeTag("staf"), nId) {}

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

int CStaff::IndexOfMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return -1;
    if (const CSystem* pSystem = pMeasure->GetSystem(); pSystem != nullptr && GetMeasure(pSystem->GetIndex()) == pMeasure)
        return pSystem->GetIndex();
    const auto it = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    return it != m_measures.end() ? static_cast<int>(it - m_measures.begin()) : -1;
}

// Clef and key chaining.

void CStaff::ChainKeySignatures()
{
    CKeySignatureChunk* pCurrent = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        CKeySignatureChunk* pOwn = pMeasure->GetKeySignature();
        if (pOwn != nullptr && pOwn->GetMeasure() == pMeasure) {
            if (pCurrent != nullptr)
                pCurrent->SetNext(pOwn);
            pOwn->SetPrevious(pCurrent);
            pCurrent = pOwn;
        } else if (pCurrent != nullptr && pOwn != pCurrent) {
            // A key signature that stood here before has nothing left.
            if (pOwn != nullptr)
                pOwn->DetachMeasure(pMeasure, TRUE, nullptr);
            pCurrent->AttachMeasure(pMeasure);
        }
    }
    if (pCurrent != nullptr)
        pCurrent->SetNext(nullptr);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->ResolveClefs();
    }
}

void CStaff::ChainClefs()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr) {
            pMeasure->SetStartClefOnly(nullptr);
            pMeasure->SetEndClefOnly(nullptr);
        }
    }
    CClefChunk* pInForce = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pInForce = pMeasure->SetStartClef(pInForce);
    }
}

} // namespace tv
