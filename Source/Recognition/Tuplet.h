#pragma once
// One tuplet mark found on a page: a bracket in two halves with its number
// in the gap, a number over a beamed group, or an arc with a number. The
// spanner locator makes and keeps these records, completes them and hands
// the emittable ones to the page score builder.
//
// A record merges a lone half with a matching one and finds its missing
// half along the bracket line; the locator reaches both, and the reading
// of the number, through its tuplet passes (CArcLocator::SetTupletPasses),
// which the pipeline fills with these operations.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/Rect.h"

namespace tv {

class CArcLocator;
class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;
struct TStaveParams;

// What a tuplet was made from (its state).
enum TupletKind {
    tupletArc = 0,        // an arc carrying a number
    tupletBracket = 1,    // a bracket with hooks
    tupletOnBeam = 2,     // a number over or under a beamed group
    tupletUnset = 3,      // never emitted
};

class CTuplet : public CObject {
public:
    CTuplet(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : runImage(pRunImage), locSet(pSet) {}
    // A copy whose number below 2 is 3.
    CTuplet(const CTuplet& other);
    CTuplet& operator=(const CTuplet& other);

    // The half's rectangle; the box grows to it (from the half's outer
    // edge, over both rows).
    void SetLeftHalf(const CRect& half);
    void SetRightHalf(const CRect& half);
    // A number below 2 is stored as 3.
    void SetNumber(int nNumber) { number = nNumber < 2 ? 3 : nNumber; }
    // The index within the set's created staves (the last one beyond them,
    // 0 below).
    void SetStaff(int i);

    bool HasBothHalves() const { return !leftHalf.IsRectEmpty() && !rightHalf.IsRectEmpty(); }
    // The box meets the rectangle, edges included.
    bool Touches(const CRect& rect) const;
    // Complete, and the rectangle within the box grown by 10 pixels.
    bool IsCompleteAround(const CRect& rect) const;
    // The number box overlaps more than 649 per mille of the rectangle.
    bool NumberBoxCovers(const CRect& rect) const;

    // Where the number is sought: H, the box's height, on each side of its
    // bottom (placement above 0) or top; across the gap between the halves,
    // or w wide beside the only half (empty when w is not positive or
    // neither half is there).
    CRect GetNumberSearchBox(int w) const;
    // Takes the other record's half where this one lacks it (same
    // placement, centres less than 2 beam thicknesses apart vertically, a
    // gap under 3 plain-head widths, the other half on its own side) and
    // reads the number between the halves through the locator: true with
    // the number and its box. A half whose number is not read is given
    // back, the box as it was.
    bool MergeHalf(const CTuplet& other, const TStaveParams& params, int& nNumber, CRect& rcNumber);
    // For a record with one half: the bracket line traced from the first
    // long run along the half's rows beyond its inner end, taken as the
    // other half with the number read in the gap when the two are in
    // proportion.
    void FindOtherHalf(CArcLocator& arcs, const TStaveParams& params);

    // Into the builder at cursor nCursor on its staff, the box moved half
    // a staff height beyond the number: no tuplet for an 8 in an ottava.
    void Emit(CPageScoreBuilder* pBuilder, int nCursor) const;

    CRunLengthImage* runImage;
    int placement = 0;   // +1 the number below the line (the bracket above), -1 above
    int staff = 0;
    CRect box;
    CRect leftHalf;
    CRect rightHalf;
    CArcLocator* locator = nullptr;
    CLocMgrSet* locSet;
    int number = 3;
    CRect numberBox;
    int state = tupletUnset;
};

} // namespace tv
