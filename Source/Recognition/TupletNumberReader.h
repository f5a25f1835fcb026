#pragma once
// Reads the number of a tuplet in a search box near its bracket, beam or
// arc. What the page already knows comes first: a character the page's
// text engine read (a digit, or O as 0), then a digit record of the page.
// Failing those, the ink in the box is traced into a tight digit box in
// four variants, each given to a short-lived text engine once; a box that
// straddles the staff's outer line is tried again moved out of the staff.
// A digit found may take a neighbouring digit as its tens or units.
//
// Sizes of the staff: s its line spacing; rows within its line thickness
// of a staff line are staff-line rows; a digit stroke is at most
// trunc(1.7 s) wide.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/ocr/OcrPageImages.h"

#include <vector>

namespace tv {

class CLocMgrSet;
class CRunLengthImage;
class CTextOcr;
struct TStaffKnot;
struct TStaveParams;

class CTupletNumberReader {
public:
    // The images are those the text engines read.
    CTupletNumberReader(CLocMgrSet* pSet, CRunLengthImage* pRunImage, const TStaveParams& params,
                        const TOcrPageImages& images = {});

    // The number read in the box (one digit only when bSingleDigit), with
    // where it was read in result; -1 when none, or when a time signature
    // covers half the box. The tried boxes are shared with the caller's
    // when given.
    int ReadNumber(CRect& result, const CRect& box, bool bSingleDigit, std::vector<CRect>* pTried = nullptr);
    // The digit a text engine reads in the box taken as one word, the box
    // moved onto its character; -1 for a box not between s and 3 s high.
    int ReadDigitByOcr(CRect& box) const;
    // The value with the digit read W / 4 left of the digit box (as tens)
    // or else right of it (as units), the box grown over both; the value
    // alone when neither is read.
    int AddNeighbourDigit(CRect& box, int nValue, std::vector<CRect>& tried);
    // The page's characters come from the page recogniser's text engine,
    // or from this one while it is set.
    void SetPageText(const CTextOcr* pText) { m_pPageText = pText; }

    // The stroke at the box's middle column followed down and then up
    // row by row while its rows continue it; empty when no row does.
    CRect TraceStrokeBox(const CRect& box, const TStaffKnot& lines, int nMaxWidth) const;
    // The traced box carried on beyond the search box's top and bottom
    // where it reaches them.
    CRect ExtendStrokeBox(const CRect& box, const CRect& traced, const TStaffKnot& lines, int nMaxWidth) const;
    // The traced box widened to the runs through its outer columns.
    CRect WidenStrokeBox(const CRect& traced, int nMaxWidth) const;
    // The box of the same size just beyond the top line, or the fifth,
    // that it straddles, moved on past a line's ink; false when it
    // straddles neither.
    bool MoveBoxOutOfStaff(CRect& result, const CRect& box, const TStaffKnot& lines) const;

private:
    // The columns a stroke spans so far.
    struct TStrokeExtent {
        bool bSet = false;
        int left = 0;
        int right = 0;
    };
    // Whether the run [a, b) of row r continues the stroke in the box's
    // columns, the extent grown over it within the widest a stroke is.
    bool AcceptStrokeRow(TStrokeExtent& extent, const TStaffKnot& lines, int a, int b, int r, int boxLeft,
                         int boxRight, int nMaxWidth) const;
    // The black run of row y through x, or else the nearer one beside x.
    bool StrokeRunNear(int x, int y, int& a, int& b) const;
    bool BlackRowRun(int x, int y, int& a, int& b) const;
    int Spacing() const;
    const CTextOcr* PageText() const;

    CLocMgrSet* m_pSet;
    CRunLengthImage* m_pRunImage;
    const TStaveParams& m_params;
    TOcrPageImages m_images;
    const CTextOcr* m_pPageText = nullptr;
    int m_nTolerance = 0;
};

} // namespace tv
