#pragma once
// The reading of a chord grid that the chord diagram locator found: the
// nut and fret lines across evenly spaced strings, the dots that stop the
// strings, the rings above the nut that leave them open and the bracket of
// a barre, into a chord shape for the guitar-chord manager.

#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <cstdint>

namespace tv {

class CPageRecognizer;
class CRunLengthImage;

// Fret lines by rows or strings by columns, each [first, end); at most 18.
struct TChordLineSet {
    static constexpr int MAX_LINES = 18;

    struct Line {
        int first = 0;
        int end = 0;
    };
    std::array<Line, MAX_LINES> lines{};
    int count = 0;

    // Appends while there is room; false when full.
    bool Append(int first, int end);
    void RemoveAt(int i);
    void InsertAt(int i, int first, int end);
};

// The rows {top, inner top, inner bottom, bottom} and columns {outer left,
// inner left, inner right, outer right} of an open-string ring; all 0 when
// none was traced, a top of 0 when the ring has no upper stroke.
struct TStringRing {
    std::array<int, 4> rows{};
    std::array<int, 4> columns{};
};

// Reads the grid in the rectangle with the string gap g for the staff of
// builder cursor nCursor, the staff table's current staff. Nonzero when it
// is a grid: the shape went to the guitar-chord manager and the rectangle
// became the grid's extent. 0, the rectangle unchanged, when it is none or
// has more fret lines or strings than the shape's four-bit counts hold.
int ReadChordDiagram(CPageRecognizer& recognizer, int nCursor, TShortRect& grid, int g, BYTE* const* ppBuffers);
// Evens the set out around its most frequent spacing: a nut of several
// lines becomes one, lines between two close neighbours go, and one line
// missing where two lie two spacings apart is put back.
void RegulariseLineSet(int nUnit, TChordLineSet& set, int nExpected);
// The ring whose lower stroke crosses the one-row box, climbed upwards.
TStringRing FindOpenStringRing(const CRunLengthImage& image, int nUnit, const TShortRect& row, int g);
// A bracket over the strings whose ends bend down: 1 with its box, -1
// when there is none.
int FindBarre(const CRunLengthImage& image, int nUnit, TShortRect& box, int g);

} // namespace tv
