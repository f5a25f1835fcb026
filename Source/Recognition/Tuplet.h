#pragma once
// One tuplet mark found on a page: a bracket in two halves with its number
// in the gap, a number over a beamed group, or an arc with a number. The
// spanner locator makes and keeps these records, completes them and hands
// the emittable ones to the page score builder.
//
// The halves' merge, the search for a missing half and the reading of the
// number are the locator's seams (CArcLocator::SetTupletPasses) until the
// records own them.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/Rect.h"

namespace tv {

class CArcLocator;
class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;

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
