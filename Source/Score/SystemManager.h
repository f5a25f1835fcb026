#pragma once
// The staves and systems of one part and the grid between them: system k
// holds the measure of staff s in its slot s, and staff s holds the same
// measure in its slot k. Not a score object: it has no tag, id or record.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <vector>

namespace tv {

class CObjectIdCounter;
class CPart;
class CStaff;
class CSystem;

class CSystemManager {
public:
    // Index answered for a staff or system the manager does not hold.
    static constexpr int NOT_FOUND = 0x7FFFFFFF;

    // No part, no staves, no systems. The counter is the document's.
    explicit CSystemManager(CObjectIdCounter* pCounter);
    // Deletes every staff, then every system.
    ~CSystemManager();
    CSystemManager(const CSystemManager&) = delete;
    CSystemManager& operator=(const CSystemManager&) = delete;

    CPart* GetPart() const { return m_pPart; }

    // Sets the owner and sizes both vectors (new slots empty, surplus
    // slots dropped with what they hold).
    void PrepareForReading(CPart* pPart, int nStaffCount, int nSystemCount);
    // Stores the staff (owned from now on) at the index, the vector grown
    // when needed.
    void SetStaffAt(int nIndex, std::unique_ptr<CStaff> pStaff);
    // The same for a system, which also takes the index.
    void SetSystemAt(int nIndex, std::unique_ptr<CSystem> pSystem);

    int GetStaffCount() const { return static_cast<int>(m_staves.size()); }
    int GetSystemCount() const { return static_cast<int>(m_systems.size()); }
    // Null out of range.
    CStaff* GetStaff(int nIndex) const;
    CSystem* GetSystem(int nIndex) const;
    // NOT_FOUND when absent.
    int IndexOfStaff(const CStaff* pStaff) const;
    int IndexOfSystem(const CSystem* pSystem) const;

private:
    CPart* m_pPart = nullptr;
    std::vector<std::unique_ptr<CSystem>> m_systems;
    std::vector<std::unique_ptr<CStaff>> m_staves;
    CObjectIdCounter* m_pCounter;
};

} // namespace tv
