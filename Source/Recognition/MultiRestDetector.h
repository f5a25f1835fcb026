#pragma once
// Tells a multi-measure rest in a measure's staff band: on a five-line
// staff, a thick bar on the middle line closed at both ends by strokes from
// the second to the fourth line, with the count of measures written above
// the staff, which a short-lived text engine reads.
//
// Sizes of the staff: t its column ink over n lines, u = t / n (one line's
// thickness) and v = 3 t / n. A column's run is the one through the middle
// line; y1, y2 and y3 are the second, middle and fourth line at the
// measure's middle column.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/OcrPageImages.h"

namespace ordivo {
class Ordivo;
}

namespace tv {

class CRunLengthImage;

// The digit an OCR character stands for, with the confusions of printed
// counts ('B' 9, 'I', 'l' and 't' 1, 'O' 0, 'g' 3); -1 for none.
int CharToDigit(char c);

class CMultiRestDetector {
public:
    // The images are those the text engine reads the count from.
    CMultiRestDetector(CRunLengthImage* pRunImage, const TStaffRecord* pStaff, ordivo::Ordivo* pEngine,
                       const TOcrPageImages& images = {});

    // True when a rest was found in the measure's band; bar and number
    // then describe it (the number 2 when none could be read).
    bool Detect(const CRect& area);
    // The bar between its two end strokes, the first one from the left of
    // the area that passes.
    bool FindBar(const CRect& area);
    // The first end stroke from startX on into bar: the share of its
    // columns that reach from the second to the fourth line; 0 when there
    // is none up to endX.
    double ScanCap(int startX, int endX);
    // The count above the bar, read digit by digit (at most three); false
    // with the number 2 when no digit was read.
    bool ReadNumber(const CRect& area);

    CRect bar;
    int number = 0;
    TStaffKnot lines{};

private:
    // The black run of column x through the middle line.
    bool MiddleRun(int x, int& start, int& end) const;
    bool IsCapColumn(int x) const;
    // The black pixels of row y between left and right.
    int RowInk(int y, int left, int right) const;

    CRunLengthImage* m_pRunImage;
    const TStaffRecord* m_pStaff;
    ordivo::Ordivo* m_pEngine;
    TOcrPageImages m_images;
    int m_u = 0;
    int m_v = 0;
};

} // namespace tv
