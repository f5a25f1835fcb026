#include "Score/SystemManager.h"

#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>

namespace tv {

CSystemManager::CSystemManager(CObjectIdCounter* pCounter) : m_pCounter(pCounter) {}

CSystemManager::~CSystemManager()
{
    for (auto& pStaff : m_staves)
        pStaff.reset();
    for (auto& pSystem : m_systems)
        pSystem.reset();
}

void CSystemManager::PrepareForReading(CPart* pPart, int nStaffCount, int nSystemCount)
{
    m_pPart = pPart;
    m_staves.resize(static_cast<size_t>(std::max(nStaffCount, 0)));
    m_systems.resize(static_cast<size_t>(std::max(nSystemCount, 0)));
}

void CSystemManager::SetStaffAt(int nIndex, std::unique_ptr<CStaff> pStaff)
{
    if (nIndex < 0)
        return;
    if (nIndex >= GetStaffCount())
        m_staves.resize(static_cast<size_t>(nIndex) + 1);
    m_staves[static_cast<size_t>(nIndex)] = std::move(pStaff);
}

void CSystemManager::SetSystemAt(int nIndex, std::unique_ptr<CSystem> pSystem)
{
    if (nIndex < 0)
        return;
    if (nIndex >= GetSystemCount())
        m_systems.resize(static_cast<size_t>(nIndex) + 1);
    if (pSystem != nullptr)
        pSystem->SetIndex(nIndex);
    m_systems[static_cast<size_t>(nIndex)] = std::move(pSystem);
}

CStaff* CSystemManager::GetStaff(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetStaffCount())
        return nullptr;
    return m_staves[static_cast<size_t>(nIndex)].get();
}

CSystem* CSystemManager::GetSystem(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetSystemCount())
        return nullptr;
    return m_systems[static_cast<size_t>(nIndex)].get();
}

int CSystemManager::IndexOfStaff(const CStaff* pStaff) const
{
    const auto it = std::find_if(m_staves.begin(), m_staves.end(), [pStaff](const auto& p) { return p.get() == pStaff; });
    return pStaff != nullptr && it != m_staves.end() ? static_cast<int>(it - m_staves.begin()) : NOT_FOUND;
}

int CSystemManager::IndexOfSystem(const CSystem* pSystem) const
{
    const auto it =
        std::find_if(m_systems.begin(), m_systems.end(), [pSystem](const auto& p) { return p.get() == pSystem; });
    return pSystem != nullptr && it != m_systems.end() ? static_cast<int>(it - m_systems.begin()) : NOT_FOUND;
}

} // namespace tv
