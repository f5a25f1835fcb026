#include "Score/PasteAssociationsMap.h"

#include "Score/Measure.h"

namespace tv {

void CPasteAssociationsMap::Associate(int nSourceId, CScoreObject* pObject)
{
    if (pObject == nullptr || IsA<CMeasure>(pObject))
        return;
    m_objects.try_emplace(nSourceId, pObject);
}

void CPasteAssociationsMap::RemoveAssociation(int nSourceId)
{
    m_objects.erase(nSourceId);
}

CScoreObject* CPasteAssociationsMap::Find(int nSourceId) const
{
    const auto it = m_objects.find(nSourceId);
    return it != m_objects.end() ? it->second : nullptr;
}

void CPasteAssociationsMap::AssociateMeasure(int nSourceMeasureId, int nPosition, CMeasure* pTarget)
{
    m_measures[nSourceMeasureId].try_emplace(nPosition, pTarget);
}

CMeasure* CPasteAssociationsMap::FindMeasure(int nSourceMeasureId, int nPosition) const
{
    const auto itMeasure = m_measures.find(nSourceMeasureId);
    if (itMeasure == m_measures.end())
        return nullptr;
    const std::map<int, CMeasure*>& targets = itMeasure->second;
    auto it = targets.upper_bound(nPosition);
    if (it == targets.begin())
        return nullptr;
    return std::prev(it)->second;
}

void CPasteAssociationsMap::Clear()
{
    m_objects.clear();
    m_measures.clear();
}

} // namespace tv
