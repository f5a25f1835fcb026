/*
 * Does rectangle arithmetic one axis at a time on half-open ranges, so an edge shared by two
 * neighbours belongs to just one of them. The compound operators hand this rectangle by value to
 * IntersectRect and UnionRect, which may then overwrite it freely.
 */
#include "Mac/MacMFC/Rect.h"

#include <algorithm>
#include <utility>

namespace tv {

namespace {

// One axis of IntersectRect: whether [sa, ea) and [sb, eb) overlap, with the
// start of the overlap. Equal starts overlap whenever either range goes on.
bool IntersectAxis(LONG sa, LONG ea, LONG sb, LONG eb, LONG& start, LONG& end)
{
    bool overlaps;
    if (sa > sb) {
        overlaps = sa < eb;
        start = sa;
    } else if (sa < sb) {
        overlaps = sb < ea;
        start = sb;
    } else {
        // The ranges [5, 5) and [5, 9) overlap through 5 < 9 and give the empty range 5 to 5; two
        // empty ranges at 5 do not overlap.
        overlaps = sb < ea || sa < eb;
        start = sa;
    }
    end = std::min(ea, eb);
    return overlaps;
}

} // namespace

// The far edges come from x plus width, since QRect::right() is one less: x 10 and width 5 give 15
// here, not 14.
CRect::CRect(const QRect& rect) noexcept
    : RECT{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()}
{
}

CRect::operator QRect() const noexcept
{
    return QRect(QPoint(left, top), QSize(Width(), Height()));
}

void CRect::NormalizeRect() noexcept
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

BOOL CRect::IntersectRect(RECT a, RECT b) noexcept
{
    // Filled apart from this rectangle, because the second axis can still fail after the first has
    // written its edges.
    RECT result{};
    if (IntersectAxis(a.left, a.right, b.left, b.right, result.left, result.right)
        && IntersectAxis(a.top, a.bottom, b.top, b.bottom, result.top, result.bottom)) {
        *this = result;
        return TRUE;
    }
    SetRectEmpty();
    return FALSE;
}

CRect& CRect::operator&=(const RECT& rect) noexcept
{
    IntersectRect(*this, rect);
    return *this;
}

BOOL CRect::UnionRect(RECT a, RECT b) noexcept
{
    const bool aEmpty = CRect(a).IsRectEmpty();
    const bool bEmpty = CRect(b).IsRectEmpty();
    if (aEmpty && bEmpty) {
        SetRectEmpty();
        return FALSE;
    }
    // An empty operand must not stretch the result: 0, 0, 0, 0 joined with 10, 10, 20, 20 stays
    // 10, 10, 20, 20.
    if (aEmpty)
        *this = b;
    else if (bEmpty)
        *this = a;
    else
        SetRect(std::min(a.left, b.left), std::min(a.top, b.top),
                std::max(a.right, b.right), std::max(a.bottom, b.bottom));
    return TRUE;
}

CRect& CRect::operator|=(const RECT& rect) noexcept
{
    UnionRect(*this, rect);
    return *this;
}

BOOL CRect::SubtractRect(RECT a, RECT b) noexcept
{
    const CRect src(a);
    const CRect cut(b);
    if (src.IsRectEmpty())
        return FALSE;

    const bool overlaps = !cut.IsRectEmpty()
        && std::max(src.left, cut.left) < std::min(src.right, cut.right)
        && std::max(src.top, cut.top) < std::min(src.bottom, cut.bottom);
    if (!overlaps) {
        *this = src;
        return TRUE;
    }

    const bool spansWidth = cut.left <= src.left && cut.right >= src.right;
    const bool spansHeight = cut.top <= src.top && cut.bottom >= src.bottom;
    if (spansWidth && spansHeight)
        return FALSE;

    // Only a cut that spans the whole of one axis narrows the other one;
    // otherwise every column and row of src keeps some of its cells.
    CRect rest(src);
    // For src from 0 to 10 across, a full-height cut from -5 to 4 moves the left edge to 4. A cut
    // from 3 to 6 moves neither edge, as pieces remain on both sides.
    if (spansHeight) {
        if (cut.left <= src.left)
            rest.left = cut.right;
        if (cut.right >= src.right)
            rest.right = cut.left;
    }
    if (spansWidth) {
        if (cut.top <= src.top)
            rest.top = cut.bottom;
        if (cut.bottom >= src.bottom)
            rest.bottom = cut.top;
    }
    *this = rest;
    return TRUE;
}

} // namespace tv
