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

    // Places the pattern from the measure up to the next entry that starts
    // after it (or to the end); an empty name places silence.
    void AddPattern(const CString& strName, int nFirstMeasure);
    // Without sorting or normalising.
    void Append(const CDrumData& entry);
    void SortByFirstMeasure();
    // Restores the invariant; answers whether gaps had to be filled.
    bool Normalize(bool bDropSilent);
    bool FillGaps();
    // One silent entry remains.
    void Clear();

    // Only the named entries, without their hits: patterns are found again
    // by name.
    BOOL WriteToZuz(CZuzWriter& writer) const;
    // A truncated track changes nothing and leaves the reader exhausted.
    BOOL ReadFromZuz(CZuzReader& reader);

private:
    std::vector<CDrumData> m_entries;
};

} // namespace tv
