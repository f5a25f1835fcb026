#pragma once
// One beam the locator found: its line and the stems it joins, each named
// by its page staff and its number in that staff's note-group table.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"
#include "Recognition/BeamLine.h"

#include <cstdint>

namespace tv {

class CBeamChunkData;
struct CLocStem;

constexpr int LOC_BEAM_STEMS = 32;

struct TBeamStemEntry {
    int staff = -1;   // page staff index, -1 when empty
    int stem = -1;    // number in the staff's note-group table
    int side = 0;     // the stem end the beam meets: 0 upper, 1 lower
};

// A plain record, copied by value into the beam manager's table.
struct CLocBeamPage {
    TBeamLine line;
    int stemCount = 0;
    TBeamStemEntry stems[LOC_BEAM_STEMS];
    // The staff defaults of the beam manager: while either is 0 a stem must
    // fit the staves the beam already spans.
    int spanFlagA = 1;
    int spanFlagB = 1;
    // The stem count when the manager last settled the beam, and the chunk
    // it was emitted as (owned by the page score).
    int savedCount = 0;
    CBeamChunkData* pChunk = nullptr;

    explicit CLocBeamPage(CLocMgrSet* pSet = nullptr);

    // No stems, both staff flags 1.
    void Reset();
    TBeamLine CopyLine() const { return line; }

    // The new entry's index; -1 when 32 are held or the staves refuse it.
    int AddStem(int nStaff, int nStem, int nSide);
    // The other beam's stems this one lacks, each by AddStem's rule.
    void AddStemsOf(const CLocBeamPage& other);
    bool HasStem(int nStaff, int nStem) const;
    // Index of the entry, or -1.
    int FindStem(int nStaff, int nStem, int nSide) const;
    // The note group of entry i through the set.
    CLocStem* GetStem(int i) const;
    // Entry i; CLocExc_BadNumStem(i) outside the used entries.
    const TBeamStemEntry& GetStemEntry(int i) const;
    TBeamStemEntry& StemEntryAt(int i);
    void SetStemEntry(int i, int nStaff, int nStem, int nSide);
    void RemoveStem(int i);
    // By staff ascending, then stem number descending: each staff's stems
    // from left to right, as the staves keep their groups right to left.
    void SortStems();
    // The staff most entries name (the first met on a tie), and side 1 when
    // at least half the entries meet a lower end; CLocExc_NoStemsInBeam for
    // a beam without stems.
    void GetMainStaff(int& nStaff, int& nSide) const;
    // The staff whose area holds most of the box over the line and its
    // stems; -1 when none decides or the page has no staff.
    int FindStaff() const;
    // Whether at least five eighths of the box are black; a box 2 pixels
    // wide or high or less always is.
    bool IsMostlyBlack(const TBox& box, int16_t* pBuffer) const;
    // Whether solid ink joins the beam and the box within two line spacings.
    int ReachesBox(const TBox& box, const TStaveParams& params) const;
    // Whether a stem's note box belongs to the beam, reached within nReach
    // columns of its ends, and at which stem end (nSide).
    int MatchStemBox(const CRect& box, int nReach, int& nSide, const TStaveParams& params) const;
    // Takes the other beam's line in when the two continue each other; 1
    // when merged.
    int Merge(const CLocBeamPage& other, int nReach, const TStaveParams& params);

    // The smallest left and the largest right stem edge of the entries;
    // false without entries.
    bool GetStemExtent(int& nLeft, int& nRight) const;
    // The x range cut to [xa, xb] where it reaches beyond; never widened.
    void Narrow(int xa, int xb);
    // The ends moved outwards along the line to xa and xb where those lie
    // beyond them.
    void Widen(int xa, int xb);
    // The line refitted through the entries' own end beams at their stems
    // (two stems or more), its ends recomputed on it.
    void Refit();
    // Whether the rectangle's centre lies within the beam's x range and on
    // its band (each stacked beam three quarters of a line spacing on).
    bool IsRectOnBeam(const CRect& rect, const TStaveParams& params) const;

private:
    // Whether the staves of the present entries let a stem of the staff in.
    bool AcceptsStaff(int nStaff) const;
    void CheckIndex(int i) const;
};

} // namespace tv
