#pragma once
// The order in which a part's systems are played: one entry per system
// played, repeats and jumps unrolled where the play order builder has run.
// Play time runs along the entries, each as long as its system's MIDI bar.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CMidiSystem;
class CSystem;

struct tagSystemPlayEntry {
    int nSystemIndex = 0;
    CSystem* pSystem = nullptr;
    // How often the system was played before this entry.
    int nPass = 0;
};

class CSystemSequence {
public:
    static constexpr int DEFAULT_CAPACITY = 100;

    CSystemSequence() { m_entries.reserve(DEFAULT_CAPACITY); }

    void Append(const tagSystemPlayEntry& entry) { m_entries.push_back(entry); }
    // Empties the sequence, keeping room for at least nCapacity entries.
    void Reset(int nCapacity);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    BOOL IsEmpty() const { return m_entries.empty(); }
    const tagSystemPlayEntry& GetEntry(int nIndex) const { return m_entries[static_cast<size_t>(nIndex)]; }

    // The first entry of the system; without one, the entry of the nearest
    // system that has one, trying the next system forward and the previous
    // one backward in turn (forward first), each direction only when
    // allowed. -1 when none is found.
    int IndexOfSystem(const CSystem* pSystem, BOOL bForward, BOOL bBackward) const;
    // The entry playing at the tick: the last one that starts at or before
    // it, 0 for ticks before the first entry's end, the last entry past the
    // end; -1 when empty.
    int IndexAtTick(int nTick) const;
    // Null for an index outside the sequence or a system without bar.
    CMidiSystem* MidiBarAt(int nIndex) const;
    // The length of entries 0 to n - 1: the play tick where entry n starts.
    int SumSystemTicks(int n) const;
    int TotalTicks() const { return SumSystemTicks(GetCount()); }

private:
    // The length of the entry's MIDI bar, 0 without one.
    int GetEntryLength(int nIndex) const;

    std::vector<tagSystemPlayEntry> m_entries;
};

} // namespace tv
