#pragma once
// Invisible companions of a measure chunk in the other staves of its brace
// group, in the measures of the chunk's system, so that the voices of those
// staves follow it (pedals). Their measures own them; the companion's
// destructor tells its owner, which forgets it here. They take ids from the
// document's counter without undo and are never written; one made again in
// a staff takes back the id the staff's last one had, so that a recorded
// edit aimed at that one finds it when undone or redone.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tv {

class CMeasureChunk;
class CObjectIdCounter;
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
    // The id the staff's companions have had, unless a companion still
    // holds it; a new one from the counter otherwise.
    int IdFor(const CStaff* pStaff, CObjectIdCounter& counter);
    // Out of its measure with deletion, or forgotten when it has none.
    void Remove(CMeasureChunk* pCompanion);

    std::vector<CMeasureChunk*> m_companions;
    // By staff id.
    std::map<int, int> m_idsByStaff;
};

} // namespace tv
