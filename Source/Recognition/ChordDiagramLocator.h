#pragma once
// The chord grids above a staff: the string lines of the area above it,
// split where strings touch, grouped by their gap into candidate grids of
// the string count the settings ask for, each read by the chord diagram
// reader; the grids read go to the guitar-grid manager.

#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CPageRecognizer;
struct TMeasureAreas;
struct TShortBoxList;
struct TStaffNeighbours;

// A near-vertical line: its left column, width, top row and length; a
// line with neither width nor length is removed.
struct TChordStringLine {
    int x = 0;
    int width = 0;
    int top = 0;
    int length = 0;

    bool IsRemoved() const { return width == 0 && length == 0; }
    void Remove() { width = length = 0; }
};

// The staff's string lines; unless chord symbols are suppressed, the grids
// among them read and every grid of the page so far (work buffer 6, the
// newest first) offered to the guitar-grid manager. 1.
int FindChordDiagrams(CPageRecognizer& recognizer, int nCursor, const TStaffNeighbours& neighbours,
                      BYTE* const* ppBuffers, const TMeasureAreas& areas);
// The runs from index nFirst on cut at the steep rises and falls of the
// column profile (pProfile[x − search.left]) into single lines. 1.
int SplitStringRuns(const CPageRecognizer& recognizer, int s, int nFirst, const TShortRect& search,
                    std::vector<TChordStringLine>& lines, const int16_t* pProfile);
// The most frequent distance between neighbouring lines from nFirst on;
// 0 when no distance of at least 2u recurs.
int EstimateStringGap(const CPageRecognizer& recognizer, const std::vector<TChordStringLine>& lines, int s, int nFirst);
// The groups of exactly the set's string count, each offered to the
// reader; those read go to the grid list. 1.
int GroupChordDiagrams(CPageRecognizer& recognizer, int nCursor, int s, std::vector<TChordStringLine>& lines,
                       TShortBoxList& grids, BYTE* const* ppBuffers);

} // namespace tv
