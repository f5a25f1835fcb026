/*
 * Keeps the geometry of one tuplet mark and completes it when only one half is known. The two half
 * setters maintain the common box, and the number search box is derived from that box and the
 * halves, so a half has to be set before the number between the halves can be sought. Merging
 * takes the missing half from another record, while the search along the rows builds it from black
 * runs; both keep the half only if a number from 2 to 10 is read. Emission passes an adjusted copy
 * of the box to the score builder.
 */
#include "Recognition/Tuplet.h"

#include "Recognition/ArcLocator.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RunLengthImage.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// A tuplet's box grown by this much still claims what lies in it.
constexpr int TUPLET_CLAIM_MARGIN = 10;
// The number box covers a rectangle beyond this share of its area.
constexpr int TUPLET_NUMBER_COVER_PER_MILLE = 649;
// The numbers a tuplet may carry.
constexpr int TUPLET_LEAST_NUMBER = 2;
constexpr int TUPLET_MOST_NUMBER = 10;
// A run seeds the missing half within this many plain-head widths of the
// half, and the two halves are in proportion when the outer reach is at
// most this many times the smaller of the gap and the new half's width.
constexpr int TUPLET_HALF_SEARCH_WIDTHS = 10;
constexpr int TUPLET_HALF_PROPORTION = 5;

// Both bounds are included: 2 and 10 pass, while 1, 11 and negative readings fail.
bool IsTupletNumber(int n)
{
    return n >= TUPLET_LEAST_NUMBER && n <= TUPLET_MOST_NUMBER;
}

} // namespace

// The pointers are set in the initialiser list and the remaining fields by the assignment, so a
// new field has to be added to operator= to be copied at all.
CTuplet::CTuplet(const CTuplet& other) : CObject(other), runImage(other.runImage), locSet(other.locSet)
{
    *this = other;
}

CTuplet& CTuplet::operator=(const CTuplet& other)
{
    CObject::operator=(other);
    runImage = other.runImage;
    placement = other.placement;
    staff = other.staff;
    box = other.box;
    leftHalf = other.leftHalf;
    rightHalf = other.rightHalf;
    locator = other.locator;
    locSet = other.locSet;
    // Going through the setter normalises the value: a source whose public number field holds 1
    // gives a copy holding 3.
    SetNumber(other.number);
    numberBox = other.numberBox;
    state = other.state;
    return *this;
}

// The rows of the box only grow, but its left edge is replaced, even by one further right. With a
// box of columns 50 to 90, a left half starting at 60 moves the left edge to 60; the right edge
// stays at 90.
void CTuplet::SetLeftHalf(const CRect& half)
{
    leftHalf = half;
    if (box.IsRectEmpty()) {
        box = half;
        return;
    }
    box.top = std::min(box.top, half.top);
    box.bottom = std::max(box.bottom, half.bottom);
    box.left = half.left;
}

// Mirror of SetLeftHalf: the right edge of the box is replaced by that of the half, and the left
// edge is kept.
void CTuplet::SetRightHalf(const CRect& half)
{
    rightHalf = half;
    if (box.IsRectEmpty()) {
        box = half;
        return;
    }
    box.top = std::min(box.top, half.top);
    box.bottom = std::max(box.bottom, half.bottom);
    box.right = half.right;
}

void CTuplet::SetStaff(int i)
{
    const int n = locSet != nullptr ? locSet->GetStaveCount() : 0;
    // With no staves n - 1 is -1, and the outer max turns that into 0. With 4 staves an index of 7
    // becomes 3.
    staff = std::max(0, std::min(i, n - 1));
}

bool CTuplet::Touches(const CRect& rect) const
{
    // The comparisons include equality, so rectangles that merely share an edge coordinate touch,
    // unlike in IntersectRect, which needs a common area.
    return box.left <= rect.right && rect.left <= box.right && box.top <= rect.bottom && rect.top <= box.bottom;
}

bool CTuplet::IsCompleteAround(const CRect& rect) const
{
    if (!HasBothHalves())
        return false;
    CRect grown = box;
    grown.InflateRect(TUPLET_CLAIM_MARGIN, TUPLET_CLAIM_MARGIN);
    return rect.left >= grown.left && rect.right <= grown.right && rect.top >= grown.top &&
           rect.bottom <= grown.bottom;
}

bool CTuplet::NumberBoxCovers(const CRect& rect) const
{
    // An empty rectangle is refused here, which also keeps the area below from being a zero
    // divisor.
    if (rect.IsRectEmpty() || numberBox.IsRectEmpty())
        return false;
    CRect common;
    if (!common.IntersectRect(rect, numberBox))
        return false;
    const long long area = static_cast<long long>(rect.Width()) * rect.Height();
    // The products are formed in 64 bits and the division truncates, so the share must reach 650.
    // For a 20 by 10 rectangle an overlap of 130 pixels gives 650 and passes; 129 gives 645 and
    // fails.
    return static_cast<long long>(common.Width()) * common.Height() * 1000 / area > TUPLET_NUMBER_COVER_PER_MILLE;
}

CRect CTuplet::GetNumberSearchBox(int w) const
{
    const int H = box.Height();
    const int y = placement > 0 ? box.bottom : box.top;
    const bool bLeft = !leftHalf.IsRectEmpty();
    const bool bRight = !rightHalf.IsRectEmpty();
    // With both halves known the width w is ignored, which is why callers that have just set the
    // second half pass 0.
    if (bLeft && bRight)
        return CRect(leftHalf.right + 1, y - H, rightHalf.left, y + H);
    if (w > 0 && bRight)
        return CRect(rightHalf.left - w, y - H, rightHalf.left, y + H);
    if (w > 0 && bLeft)
        return CRect(leftHalf.right + 1, y - H, leftHalf.right + 1 + w, y + H);
    return CRect();
}

// The half is taken over first, because the search box spans the gap only when both halves are
// set, and is undone if no number is read. On success the number goes to the out parameters; this
// record's own number and numberBox are left for the caller to set.
bool CTuplet::MergeHalf(const CTuplet& other, const TStaveParams& params, int& nNumber, CRect& rcNumber)
{
    if (locator == nullptr || placement != other.placement)
        return false;
    const CPoint centre = box.CenterPoint();
    const CPoint otherCentre = other.box.CenterPoint();
    // Horizontal distance between the boxes, negative when they overlap. Boxes over columns 100 to
    // 140 and 170 to 210 give 170 - 140 = 30, which passes when the mean plain-head width is 12,
    // as the limit is 36.
    const int gap = std::max(box.left, other.box.left) - std::min(box.right, other.box.right);
    if (std::abs(centre.y - otherCentre.y) >= 2 * params.beamThickness.mean || gap >= 3 * params.plainWidth.mean)
        return false;
    const CRect before = box;
    // Each record must hold exactly one half, and the opposite ones; a complete record or two
    // halves of the same side cannot merge.
    const bool bTakesLeft = leftHalf.IsRectEmpty() && other.rightHalf.IsRectEmpty() &&
                            !other.leftHalf.IsRectEmpty() && otherCentre.x < centre.x;
    const bool bTakesRight = !bTakesLeft && rightHalf.IsRectEmpty() && other.leftHalf.IsRectEmpty() &&
                             !other.rightHalf.IsRectEmpty() && centre.x < otherCentre.x;
    if (bTakesLeft)
        SetLeftHalf(other.leftHalf);
    else if (bTakesRight)
        SetRightHalf(other.rightHalf);
    else
        return false;
    CRect result;
    const int n = locator->ReadTupletNumber(result, GetNumberSearchBox(0), params);
    if (IsTupletNumber(n)) {
        nNumber = n;
        rcNumber = result;
        return true;
    }
    // The setter has already changed the box, so the saved one is put back. The taken half was
    // empty before, so emptying it restores the record fully.
    box = before;
    (bTakesLeft ? leftHalf : rightHalf).SetRectEmpty();
    return false;
}

void CTuplet::FindOtherHalf(CArcLocator& arcs, const TStaveParams& params)
{
    const bool bHasLeft = !leftHalf.IsRectEmpty();
    const int L = params.plainWidth.mean;
    // Equality here means both halves or neither are present, and then there is nothing to search
    // from. A positive L is needed because the reach and the least run length derive from it.
    if (bHasLeft == !rightHalf.IsRectEmpty() || runImage == nullptr || L <= 0)
        return;
    const CRect half = bHasLeft ? leftHalf : rightHalf;
    const int reach = TUPLET_HALF_SEARCH_WIDTHS * L;

    // The traced piece as the other half: true once a number was read for
    // it, whether or not it was in proportion.
    const auto tryPiece = [&](int start, int end, int y) {
        CRect line(start, y, end, y);
        POINT leftEnd{};
        POINT rightEnd{};
        arcs.ExtendLineEnds(line, false, leftEnd, rightEnd);
        // The piece gets its columns from the traced line but its rows from the known half, so
        // both halves have equal height.
        const CRect piece(line.left, half.top, line.right, half.bottom);
        // The number is sought with a copy, so a failed attempt leaves this record untouched.
        CTuplet trial(*this);
        if (bHasLeft)
            trial.SetRightHalf(piece);
        else
            trial.SetLeftHalf(piece);
        CRect result;
        const int n = arcs.ReadTupletNumber(result, trial.GetNumberSearchBox(0), params);
        if (!IsTupletNumber(n))
            return false;
        const int gap = bHasLeft ? piece.left - half.right : half.left - piece.right;
        const int width = piece.Width();
        const int outer = bHasLeft ? piece.right - half.right : half.left - piece.left;
        // The outer reach is the gap plus the width, so the limit of 5 lets the larger be at most
        // 4 times the smaller. A gap of 30 and a width of 20 pass (50 against 100); a width of 5
        // fails (35 against 25). When the smaller is zero or negative, the larger may be at most
        // two head widths.
        const int smaller = std::min(gap, width);
        const bool bInProportion =
            smaller > 0 ? outer <= TUPLET_HALF_PROPORTION * smaller : std::max(gap, width) <= 2 * L;
        if (bInProportion) {
            if (bHasLeft)
                SetRightHalf(piece);
            else
                SetLeftHalf(piece);
            SetNumber(n);
            numberBox = result;
        }
        return true;
    };

    const int W = runImage->GetWidth();
    for (int y = half.top; y < half.bottom; ++y) {
        if (bHasLeft) {
            for (int x = half.right; x < W;) {
                int start = x;
                int end = 0;
                const int kind = runImage->GetRowRunAt(start, end, y);
                // An empty run would not advance x, so it ends the row, as does a run starting
                // beyond the reach.
                if (end <= start || start - half.right > reach)
                    break;
                // A run that began inside the known half is skipped, as it is ink of that half
                // reaching out. Only runs longer than a head width are traced.
                if (kind == RUN_BLACK && start >= half.right && end - start > L && tryPiece(start, end, y))
                    return;
                x = end;
            }
        } else {
            for (int x = half.left - 1; x >= 0;) {
                int start = x;
                int end = 0;
                const int kind = runImage->GetRowRunAt(start, end, y);
                if (end <= start || half.left - end > reach)
                    break;
                if (kind == RUN_BLACK && end <= half.left && end - start > L && tryPiece(start, end, y))
                    return;
                // Runs are half-open, so the pixel before this run's start belongs to the next run
                // to the left.
                x = start - 1;
            }
        }
    }
}

void CTuplet::Emit(CPageScoreBuilder* pBuilder, int nCursor) const
{
    // An 8 whose box lies in an ottava belongs to that mark and is dropped before the builder is
    // touched.
    if (number == 8 && locSet != nullptr && locSet->IsInOttava(numberBox))
        return;
    pBuilder->SelectStaffByIndex(nCursor, staff);
    CRect rect = box;
    // Without a set, or with a staff index past its staves, the height is 0 and the bottom edge
    // stays where it is.
    const int H = locSet != nullptr && staff < locSet->GetStaveCount() ? locSet->GetStaveData(staff)->params.staffHeight
                                                                       : 0;
    // Only the bottom edge of the copy moves. With a staff height of 40, a bottom of 200 becomes
    // 180 for placement 1 and 220 otherwise.
    if (placement >= 1) {
        rect.NormalizeRect();
        rect.bottom -= H / 2;
    } else {
        rect.bottom += H / 2;
    }
    pBuilder->AddTuplet(nCursor, rect, number);
}

} // namespace tv
