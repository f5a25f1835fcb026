#pragma once
// Invisible companions of a measure chunk in the other staves of its brace
// group, in the measures of the chunk's system, so that the voices of those
// staves follow it (pedals). Their measures own them; the companion's
// destructor tells its owner, which forgets it here. They take ids from the
// document's counter without undo and are never written.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>
#include <memory>
#include <vector>

namespace tv {

class CMeasureChunk;
class CStaff;

class CGroupCompanions {
public:
    using Factory = std::function<std::unique_ptr<CMeasureChunk>(int nId)>;

    // Drops companions outside the group or system, moves the others to
    // the owner's position and adds the missing ones, walking upwards to
    // the group's first staff and downwards to its last.
    void Update(const CMeasureChunk& owner, const Factory& make);
    void Prune(const CMeasureChunk& owner);
    // A companion in the staff's measure of the owner's system; none when
    // the staff has no measure there, since it could never be freed.
    void Add(const CMeasureChunk& owner, CStaff* pStaff, const Factory& make);
    // Every companion leaves its measure and is destroyed.
    void RemoveAll();
    void Forget(const CMeasureChunk* pCompanion);

    const std::vector<CMeasureChunk*>& Get() const { return m_companions; }
    template <class T>
    std::vector<T*> GetAs() const
    {
        std::vector<T*> companions;
        for (CMeasureChunk* pCompanion : m_companions)
            companions.push_back(static_cast<T*>(pCompanion));
        return companions;
    }

private:
    BOOL HasCompanionIn(const CStaff* pStaff) const;
    // Out of its measure with deletion, or forgotten when it has none.
    void Remove(CMeasureChunk* pCompanion);

    std::vector<CMeasureChunk*> m_companions;
};

} // namespace tv
