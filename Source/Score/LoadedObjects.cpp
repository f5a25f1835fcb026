#include "Score/LoadedObjects.h"

#include "Score/ObjectTypeOrder.h"

namespace tv {

CLoadedObjects::CLoadedObjects() = default;

CLoadedObjects::~CLoadedObjects() = default;

void CLoadedObjects::Append(std::unique_ptr<CScoreObject> pObject)
{
    m_order.push_back(pObject.get());
    m_held.emplace(pObject.get(), std::move(pObject));
}

void CLoadedObjects::SortByTypeOrder()
{
    tv::SortByTypeOrder(m_order);
}

std::unique_ptr<CScoreObject> CLoadedObjects::TakeObject(CScoreObject* pObject)
{
    const auto it = m_held.find(pObject);
    if (it == m_held.end())
        return nullptr;
    std::unique_ptr<CScoreObject> pTaken = std::move(it->second);
    m_held.erase(it);
    return pTaken;
}

} // namespace tv
