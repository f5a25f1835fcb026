#pragma once
// One drum pattern: General MIDI percussion hits over a few measures, and
// the range of score measures it covers in an automatic drum track.
//
// A pattern is a ".tvd" file named after it, little-endian and packed:
// "TVDP", u16 version, u8 style, u16 beats, u16 measures, u32 hit count,
// then 9 bytes per hit in DrumHit's field order. The built-in patterns come
// first, then the user's "Style" folder, then the application's.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <stdexcept>
#include <vector>

namespace tv {

class CFile;

// Last measure of a range that runs to the end of the score.
constexpr int DRUM_RANGE_TO_END = 0x7FFFFFFF;

// The file layout.
constexpr WORD DRUM_PATTERN_VERSION = 1;
constexpr int DRUM_PATTERN_HEADER_BYTES = 11;   // magic to measures
constexpr int DRUM_PATTERN_COUNTED_BYTES = 15;  // the header and the hit count
constexpr int DRUM_PATTERN_HIT_BYTES = 9;
constexpr const char* DRUM_PATTERN_EXTENSION = ".tvd";

// Folder kinds of GetDrumPatternFolder, in the order a pattern is looked up.
constexpr int DRUM_FOLDER_BUILT_IN = 0;
constexpr int DRUM_FOLDER_USER = 1;
constexpr int DRUM_FOLDER_APPLICATION = 2;

constexpr int DRUM_STYLE_COUNT = 24;

struct DrumHit {
    WORD measure = 0;    // of the pattern, from 0
    BYTE beat = 0;       // within the measure, from 0
    WORD offset = 0;     // after the beat's start, in thousandths of a beat
    BYTE note = 0;       // General MIDI percussion key
    WORD duration = 0;   // thousandths of a beat
    BYTE velocity = 0;

    // A beat is the bar's ticks over its beats; fractions are dropped.
    int GetTickPosition(int nBarTicks, int nBeats) const;
    // Never below 1 tick.
    int GetTickDuration(int nBarTicks, int nBeats) const;
    // The reverse; a beat past 255 or a duration past 65535 thousandths is
    // kept at the largest value the field holds.
    void SetFromTicks(int nTickInBar, int nLength, int nBarTicks, int nBeats);
};

class CDrumData {
public:
    // A damaged pattern file; caught inside Load.
    class LoadError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Reads the file of the current name from the first folder where it
    // opens: the header, and with bWithHits the hits too. The hits are
    // emptied first. True without a name (nothing changes) and when no
    // folder holds the file; false, with no hits kept, when the file is
    // damaged.
    bool Load(bool bWithHits);
    // Writes the pattern into the user "Style" folder, created when
    // missing; false, with any earlier file as it was, when that fails.
    bool Save() const;

    const CString& GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }
    // The file name up to its first '.'.
    void SetNameFromFileName(const CString& strFileName);
    // A pattern without a name plays nothing.
    bool IsSilent() const { return m_strName.IsEmpty(); }
    // Empties the name and the hits; the header values and the range stay.
    void Clear();

    // Appends, raising the measures and beats to cover the hit.
    void AddHit(const DrumHit& hit);
    bool HasHits() const { return !m_hits.empty(); }
    const std::vector<DrumHit>& GetHits() const { return m_hits; }
    BYTE GetStyle() const { return m_byStyle; }
    void SetStyle(BYTE byStyle) { m_byStyle = byStyle; }
    WORD GetMeasures() const { return m_wMeasures; }
    // Raises the measures to at least the count.
    void SetMinMeasures(WORD wCount);
    WORD GetBeats() const { return m_wBeats; }
    void SetBeats(WORD wBeats) { m_wBeats = wBeats; }

    // 0-based score measures; the last may be DRUM_RANGE_TO_END.
    int GetFirstMeasure() const { return m_nFirstMeasure; }
    int GetLastMeasure() const { return m_nLastMeasure; }
    void SetFirstMeasure(int nMeasure) { m_nFirstMeasure = nMeasure; }
    void SetLastMeasure(int nMeasure) { m_nLastMeasure = nMeasure; }

    // Playback: the pattern measure that plays in the score measure, then
    // its hits one by one (null after the last).
    void SetMeasureCursor(DWORD dwBar);
    const DrumHit* NextHit();

    // "first - last<tab>name", 1-based, "..." for an open end.
    CString FormatListEntry() const;

    // The pattern's file in the folder of the kind, that folder created
    // first when asked; empty for a name that cannot be a file name.
    CString GetFilePath(bool bCreateFolder, int nKind) const;
    // The user's (or the application's) "Style" folder.
    CString GetStylePath(bool bCreateFolder, bool bUserFolder) const;
    // Whether the file opens in the user or the application "Style" folder;
    // the built-in patterns do not count.
    bool ExistsInStyleFolders() const;

private:
    // Throws LoadError for a damaged file.
    void ReadFile(CFile& file, bool bWithHits);

    size_t m_nHitCursor = 0;
    DWORD m_dwSelectedMeasure = 0;
    std::vector<DrumHit> m_hits;
    CString m_strName;
    BYTE m_byStyle = 0;
    WORD m_wMeasures = 1;
    WORD m_wBeats = 1;
    int m_nFirstMeasure = 0;
    int m_nLastMeasure = DRUM_RANGE_TO_END;
};

// Whether the name can stand as a pattern's file stem: not empty, and no
// folder separator or NUL that would lead the path elsewhere.
bool IsDrumPatternFileName(const CString& strName);
// The folder of the kind; empty for an unknown kind.
CString GetDrumPatternFolder(int nKind);
// The style's name; "Unknown" past the table.
CString GetDrumStyleName(BYTE byStyle);

} // namespace tv
