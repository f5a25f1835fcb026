#pragma once
// Which rectangle of which scanned page an object was recognised from.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CZuzReader;
class CZuzWriter;

struct tagImageRegion {
    // No region: an empty rectangle and page -1.
    tagImageRegion();
    tagImageRegion(int nPage, const RECT& rcRegion);

    BOOL IsSet() const { return page != -1; }

    // A 16-bit page index, and only when it is not -1 the rectangle as
    // left, right, top, bottom (4 bytes each).
    void Write(CZuzWriter& writer) const;
    // Reads what Write wrote. FALSE when the stream ends first; the region
    // is then left empty.
    BOOL Read(CZuzReader& reader);

    // Grows this region to the smallest rectangle holding both. An empty
    // other region changes nothing; an empty one takes the other whole.
    void Union(const tagImageRegion& other);

    RECT rect;   // in pixels of the page image
    int page;    // index in the part's page-image list; -1 = no region
};

} // namespace tv
