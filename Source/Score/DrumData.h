#pragma once
// One drum pattern: General MIDI percussion hits over a few measures, and
// the range of score measures it covers in an automatic drum track.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

// Last measure of a range that runs to the end of the score.
constexpr int DRUM_RANGE_TO_END = 0x7FFFFFFF;

struct DrumHit {
    WORD measure = 0;    // of the pattern, from 0
    BYTE beat = 0;       // within the measure, from 0
    WORD offset = 0;     // after the beat's start, in thousandths of a beat
    BYTE note = 0;       // General MIDI percussion key
    WORD duration = 0;   // thousandths of a beat
    BYTE velocity = 0;
};

class CDrumData {
public:
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }
    // A pattern without a name plays nothing.
    bool IsSilent() const { return m_strName.IsEmpty(); }
    // Empties the name and the hits; the header values and the range stay.
    void Clear();

    // Appends, raising the measures and beats to cover the hit.
    void AddHit(const DrumHit& hit);
    bool HasHits() const { return !m_hits.empty(); }
    const std::vector<DrumHit>& GetHits() const { return m_hits; }
    BYTE GetStyle() const { return m_byStyle; }
    WORD GetMeasures() const { return m_wMeasures; }
    WORD GetBeats() const { return m_wBeats; }

    // 0-based score measures; the last may be DRUM_RANGE_TO_END.
    int GetFirstMeasure() const { return m_nFirstMeasure; }
    int GetLastMeasure() const { return m_nLastMeasure; }
    void SetFirstMeasure(int nMeasure) { m_nFirstMeasure = nMeasure; }
    void SetLastMeasure(int nMeasure) { m_nLastMeasure = nMeasure; }

private:
    std::vector<DrumHit> m_hits;
    CString m_strName;
    BYTE m_byStyle = 0;
    WORD m_wMeasures = 1;
    WORD m_wBeats = 1;
    int m_nFirstMeasure = 0;
    int m_nLastMeasure = DRUM_RANGE_TO_END;
};

} // namespace tv
