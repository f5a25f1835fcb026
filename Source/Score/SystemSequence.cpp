/*
 * Finds which entry stands for a system and which one plays at a tick, and adds up play time. No
 * start ticks are stored: a query sums entry lengths from the front, so its cost grows with the
 * sequence. An entry without a MIDI bar has length 0 and takes no play time.
 */
#include "Score/SystemSequence.h"

#include "MIDI/MidiSystem.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Score/System.h"

#include <algorithm>

namespace tv {

void CSystemSequence::Reset(int nCapacity)
{
    m_entries.clear();
    m_entries.reserve(static_cast<size_t>(std::max(nCapacity, 0)));
}

int CSystemSequence::IndexOfSystem(const CSystem* pSystem, BOOL bForward, BOOL bBackward) const
{
    const auto find = [this](const CSystem* pWanted) {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [pWanted](const tagSystemPlayEntry& entry) { return entry.pSystem == pWanted; });
        return it != m_entries.end() ? static_cast<int>(it - m_entries.begin()) : -1;
    };
    if (pSystem == nullptr)
        return -1;
    int nFound = find(pSystem);
    const CSystem* pAhead = bForward ? pSystem : nullptr;
    const CSystem* pBehind = bBackward ? pSystem : nullptr;
    // A direction that runs out of systems turns null and stays so while the other goes on alone;
    // the search gives up when both are null.
    while (nFound < 0 && (pAhead != nullptr || pBehind != nullptr)) {
        if (pAhead != nullptr) {
            pAhead = pAhead->GetNext();
            if (pAhead != nullptr && (nFound = find(pAhead)) >= 0)
                break;
        }
        if (pBehind != nullptr) {
            pBehind = pBehind->GetPrevious();
            if (pBehind != nullptr)
                nFound = find(pBehind);
        }
    }
    return nFound;
}

int CSystemSequence::IndexAtTick(int nTick) const
{
    LONGLONG nStart = 0;
    for (int i = 0; i < GetCount(); ++i) {
        // With lengths 100 and 200, tick 50 stops at i = 1 and gives 0, while tick 100 runs
        // through and gives 1. The 64-bit sum keeps long sequences from wrapping.
        if (nTick < nStart)
            return std::max(i - 1, 0);
        nStart += GetEntryLength(i);
    }
    return GetCount() - 1;
}

CMidiSystem* CSystemSequence::MidiBarAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount() || GetEntry(nIndex).pSystem == nullptr)
        return nullptr;
    return GetEntry(nIndex).pSystem->GetMidiSystem();
}

int CSystemSequence::SumSystemTicks(int n) const
{
    LONGLONG nSum = 0;
    for (int i = 0; i < std::min(n, GetCount()); ++i)
        nSum += GetEntryLength(i);
    return ClampToInt(nSum);
}

int CSystemSequence::GetEntryLength(int nIndex) const
{
    const CMidiSystem* pBar = MidiBarAt(nIndex);
    return pBar != nullptr ? pBar->GetLength() : 0;
}

} // namespace tv
