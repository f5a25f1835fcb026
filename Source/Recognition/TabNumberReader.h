#pragma once
// The fret numbers of the tablature staves of a page (four or six lines):
// the ink on each line between two barlines is cut into digit boxes, read
// by the text engine, two-digit frets joined, and the numbers one above the
// other grouped into chords, which reach the page score as tablature stems
// with their notes.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstdint>
#include <vector>

namespace tv {

class CLocMgrSet;
class CProgressInterface;
struct TRecogPageInfo;
struct TStaffTable;
class CPageScoreBuilder;
class CRunLengthImage;

// A number on a line of a staff: line 0 is the top line, value the fret
// (-1 unread).
struct TTabNumber {
    CRect rect;
    int staff = 0;
    int line = 0;
    int value = -1;
};

// Numbers standing one above the other, and the union of their boxes.
struct TTabChord {
    CRect rect;
    int staff = 0;
    std::vector<TTabNumber> members;
};

class CTabNumberReader {
public:
    CTabNumberReader(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}
    // Empties both lists (after each page).
    void Reset();
    // Each chord as a tablature stem with its notes; a chord no measure
    // takes is dropped whole.
    void Transfer(CPageScoreBuilder* pBuilder, int nCursor);
    // The numbers of the page's four- and six-line staves between the
    // barlines of the table's blocks, read and grouped; a cancel ends the
    // scan of the staves only.
    void Read(TRecogPageInfo* pPage, TStaffTable& table, BYTE* pBarlines, CProgressInterface* pProgress);
    // Whether the rectangle covers more than half of the smaller of itself
    // and a chord member's box.
    bool OverlapsNumber(const CRect& rect) const;

    std::vector<TTabNumber> m_numbers;
    std::vector<TTabChord> m_chords;

private:
    void ScanStaves(BYTE* pBarlines, CProgressInterface* pProgress);
    // The digit boxes on line j (at row y at the measure's left) in R.
    void ReadLine(const CRect& region, int y, int j);
    // Moves the box's top and bottom onto the white rows around its digit.
    void FindDigitExtent(CRect& digit);
    // Whether the note passes located heads on the staff: a staff of notes
    // whose lines were miscounted, whose heads, stems and beams the text
    // engine would read as frets.
    bool HoldsLocatedNotes(int nStaff) const;
    void ReadNumbers();
    void JoinDigits();
    void GroupChords();

    CRunLengthImage* m_pRunImage;
    CLocMgrSet* m_pSet;
    TStaffTable* m_pStaffTable = nullptr;
    int m_nCurrent = -1;
    int m_nStaffCount = 0;
    std::vector<int16_t> m_profileA;
    std::vector<int16_t> m_profileB;
};

} // namespace tv
