/*
 * Stores, restores and merges the page rectangle an object was recognised from. Page -1 alone
 * marks "no region": Write then sends just the 2-byte page, Read expects no rectangle after it,
 * and Union treats that side as absent.
 */
#include "Score/ImageRegion.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"

#include <algorithm>

namespace tv {

tagImageRegion::tagImageRegion()
    : rect{0, 0, 0, 0}
    , page(-1)
{
}

tagImageRegion::tagImageRegion(int nPage, const RECT& rcRegion)
    : rect(rcRegion)
    , page(nPage)
{
}

void tagImageRegion::Write(CZuzWriter& writer) const
{
    const int16_t nPage = static_cast<int16_t>(page);
    writer.WriteValue(&nPage, 2);
    if (page == -1)
        return;
    // The edges go one by one because the stored order, left, right, top, bottom, differs from the
    // member order of RECT.
    writer.WriteValue(&rect.left, 4);
    writer.WriteValue(&rect.right, 4);
    writer.WriteValue(&rect.top, 4);
    writer.WriteValue(&rect.bottom, 4);
}

BOOL tagImageRegion::Read(CZuzReader& reader)
{
    BOOL bComplete = reader.Require(2);
    const SHORT nPage = reader.ReadShort();
    RECT rcRead{0, 0, 0, 0};
    if (bComplete && nPage != -1) {
        bComplete = reader.Require(16);
        rcRead.left = reader.ReadInt();
        rcRead.right = reader.ReadInt();
        rcRead.top = reader.ReadInt();
        rcRead.bottom = reader.ReadInt();
    }
    if (!bComplete) {
        *this = tagImageRegion();
        return FALSE;
    }
    page = nPage;
    rect = nPage == -1 ? RECT{0, 0, 0, 0} : rcRead;
    return TRUE;
}

void tagImageRegion::Union(const tagImageRegion& other)
{
    if (!other.IsSet())
        return;
    // Merging into the empty rectangle would pull left and top down to 0, so the other region is
    // taken whole, page included.
    if (!IsSet()) {
        *this = other;
        return;
    }
    rect.left = std::min(rect.left, other.rect.left);
    rect.top = std::min(rect.top, other.rect.top);
    rect.right = std::max(rect.right, other.rect.right);
    rect.bottom = std::max(rect.bottom, other.rect.bottom);
}

} // namespace tv
