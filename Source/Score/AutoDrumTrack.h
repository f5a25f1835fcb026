#pragma once
// A score's automatic drum track: drum patterns over consecutive ranges of
// measures. After every change the entries are sorted, cover measure 0 to
// the end without gaps or overlaps, no two neighbours share a name, and
// there is at least one entry (an unnamed, silent one when no pattern is
// placed). Only a new track has no entries; it plays as silence.

#include "Score/DrumData.h"

#include <vector>

namespace tv {

class CZuzReader;
class CZuzWriter;

// Streams before this version store one pattern name instead of ranges.
constexpr WORD ZUZ_VERSION_DRUM_TRACK_RANGES = 296;

class CAutoDrumTrack {
public:
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const CDrumData& GetEntry(int nIndex) const { return m_entries[static_cast<size_t>(nIndex)]; }

    // Places the pattern, loaded with its hits, from the measure up to the
    // next entry that starts after it (or to the end); an empty name places
    // silence.
    void AddPattern(const CString& strName, int nFirstMeasure);
    // Without sorting or normalising.
    void Append(const CDrumData& entry);
    void SortByFirstMeasure();
    // Restores the invariant; answers whether gaps had to be filled.
    bool Normalize(bool bDropSilent);
    bool FillGaps();
    // One silent entry remains.
    void Clear();

    // The selection the track's dialog works on; -1 for none. Callers pass
    // -1 or the index of an entry.
    void SelectIndex(int nIndex);
    int GetSelectedIndex() const { return m_nSelected; }
    CDrumData* GetSelectedEntry();
    // Silences the selected entry; a silent tail makes the entry before it
    // run to the end.
    void DeleteSelected();
    // The selected entry and its neighbour trade ranges; false when there is
    // no such neighbour.
    bool SwapWithNext();
    bool SwapWithPrevious();
    bool IsFirstSelected() const { return m_nSelected == 0; }
    bool IsLastOrNoneSelected() const { return m_nSelected < 0 || m_nSelected == GetCount() - 1; }
    // Null when nothing or the last entry is selected.
    CDrumData* GetEntryAfterSelected();
    // Bounds for moving the selected entry's first measure, 0-based; 998
    // stands for an open end. The first entry is never looked at.
    int GetMinBegin() const;
    int GetMaxBegin() const;

    // Iteration: FindEntry puts the cursor on the entry holding the measure
    // (unsigned comparison) and answers it, null when none does; NextEntry
    // answers the entry at the cursor and moves on.
    void ResetCursor() { m_nCursor = 0; }
    bool NextEntry(CDrumData*& pEntry);
    CDrumData* FindEntry(DWORD dwMeasure);
    // Loads the named entries that have no hits; whether any entry has hits.
    bool HasAnyHits();

    // Only the named entries, without their hits: patterns are found again
    // by name.
    BOOL WriteToZuz(CZuzWriter& writer) const;
    // A truncated track changes nothing and leaves the reader exhausted.
    // The patterns are loaded with their hits; those whose file is missing
    // or damaged play as silence under their names.
    BOOL ReadFromZuz(CZuzReader& reader);

private:
    bool SwapSelectedWith(int nOther);

    std::vector<CDrumData> m_entries;
    size_t m_nCursor = 0;
    int m_nSelected = -1;
};

} // namespace tv
