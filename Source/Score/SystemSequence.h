#pragma once
// The order in which a part's systems are played: one entry per system
// played, repeats and jumps unrolled where the play order builder has run.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CSystem;

struct CSystemSequenceEntry {
    int nSystemIndex = 0;
    CSystem* pSystem = nullptr;
    int nPass = 0;
};

class CSystemSequence {
public:
    void Append(int nSystemIndex, CSystem* pSystem, int nPass) { m_entries.push_back({nSystemIndex, pSystem, nPass}); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    BOOL IsEmpty() const { return m_entries.empty(); }
    const CSystemSequenceEntry& GetEntry(int nIndex) const { return m_entries[static_cast<size_t>(nIndex)]; }

private:
    std::vector<CSystemSequenceEntry> m_entries;
};

} // namespace tv
