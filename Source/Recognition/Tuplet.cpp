#include "Recognition/Tuplet.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageScoreBuilder.h"

#include <algorithm>

namespace tv {

namespace {

// A tuplet's box grown by this much still claims what lies in it.
constexpr int TUPLET_CLAIM_MARGIN = 10;
// The number box covers a rectangle beyond this share of its area.
constexpr int TUPLET_NUMBER_COVER_PER_MILLE = 649;

} // namespace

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
    staff = std::max(0, std::min(i, n - 1));
}

bool CTuplet::Touches(const CRect& rect) const
{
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
    if (rect.IsRectEmpty() || numberBox.IsRectEmpty())
        return false;
    CRect common;
    if (!common.IntersectRect(rect, numberBox))
        return false;
    const long long area = static_cast<long long>(rect.Width()) * rect.Height();
    return static_cast<long long>(common.Width()) * common.Height() * 1000 / area > TUPLET_NUMBER_COVER_PER_MILLE;
}

void CTuplet::Emit(CPageScoreBuilder* pBuilder, int nCursor) const
{
    if (number == 8 && locSet != nullptr && locSet->IsInOttava(numberBox))
        return;
    pBuilder->SelectStaffByIndex(nCursor, staff);
    CRect rect = box;
    const int H = locSet != nullptr && staff < locSet->GetStaveCount() ? locSet->GetStaveData(staff)->params.staffHeight
                                                                       : 0;
    if (placement >= 1) {
        rect.NormalizeRect();
        rect.bottom -= H / 2;
    } else {
        rect.bottom += H / 2;
    }
    pBuilder->AddTuplet(nCursor, rect, number);
}

} // namespace tv
