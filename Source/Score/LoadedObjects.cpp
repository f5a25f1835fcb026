/*
 * Keeps two lists of a load's objects: plain pointers in stream order, and owning entries keyed by
 * address. Appending feeds both, and a lookup sorts only the owning list, on demand, before
 * bisecting it, so lookups never disturb the stream order.
 */
#include "Score/LoadedObjects.h"

#include "Score/ObjectTypeOrder.h"

#include <algorithm>

namespace tv {

CLoadedObjects::CLoadedObjects() = default;

CLoadedObjects::~CLoadedObjects() = default;

void CLoadedObjects::Append(std::unique_ptr<CScoreObject> pObject)
{
    m_order.push_back(pObject.get());
    if (!m_held.empty() && std::less<>()(pObject.get(), m_held.back().pKey))
        m_bHeldSorted = false;
    const CScoreObject* pKey = pObject.get();
    m_held.push_back({pKey, std::move(pObject)});
}

void CLoadedObjects::SortByTypeOrder()
{
    tv::SortByTypeOrder(m_order);
}

CLoadedObjects::Held* CLoadedObjects::FindHeld(const CScoreObject* pObject)
{
    const auto byKey = [](const Held& held, const CScoreObject* pKey) { return std::less<>()(held.pKey, pKey); };
    if (!m_bHeldSorted) {
        std::sort(m_held.begin(), m_held.end(),
                  [](const Held& a, const Held& b) { return std::less<>()(a.pKey, b.pKey); });
        m_bHeldSorted = true;
    }
    const auto it = std::lower_bound(m_held.begin(), m_held.end(), pObject, byKey);
    return it != m_held.end() && it->pKey == pObject ? &*it : nullptr;
}

std::unique_ptr<CScoreObject> CLoadedObjects::TakeObject(CScoreObject* pObject)
{
    Held* pHeld = FindHeld(pObject);
    // The entry keeps its key after the pointer is moved out, so a second take finds it and
    // returns null.
    return pHeld != nullptr ? std::move(pHeld->pOwned) : nullptr;
}

} // namespace tv
