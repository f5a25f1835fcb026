/*
 * Answers what a paste made of each source object and measure. Objects are found by source id, and
 * a multiset mirrors the values of that table so that IsCopy needs no scan. The two must therefore
 * change together.
 */
#include "Score/PasteAssociationsMap.h"

#include "Score/Measure.h"

namespace tv {

void CPasteAssociationsMap::Associate(int nSourceId, CScoreObject* pObject)
{
    if (pObject == nullptr || IsA<CMeasure>(pObject))
        return;
    if (m_objects.try_emplace(nSourceId, pObject).second)
        m_copies.insert(pObject);
}

void CPasteAssociationsMap::RemoveAssociation(int nSourceId)
{
    const auto it = m_objects.find(nSourceId);
    if (it == m_objects.end())
        return;
    // Erasing by iterator drops one entry, not all equal ones: with ids 3 and 7 on one object,
    // removing 3 leaves it a copy.
    m_copies.erase(m_copies.find(it->second));
    m_objects.erase(it);
}

CScoreObject* CPasteAssociationsMap::Find(int nSourceId) const
{
    const auto it = m_objects.find(nSourceId);
    return it != m_objects.end() ? it->second : nullptr;
}

BOOL CPasteAssociationsMap::IsCopy(const CScoreObject* pObject) const
{
    return m_copies.count(pObject) != 0;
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
    // With targets at 0 and 480, position 479 gives the first and 480 the second.
    auto it = targets.upper_bound(nPosition);
    if (it == targets.begin())
        return nullptr;
    return std::prev(it)->second;
}

void CPasteAssociationsMap::Clear()
{
    m_objects.clear();
    m_copies.clear();
    m_measures.clear();
}

} // namespace tv
