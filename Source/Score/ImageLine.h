#pragma once
// A line found on a scanned page (a stem, the chord of a tie's arc), in the
// pixels of the page image that the image regions of note heads use. The
// matching of a line's end to a head is CNoteChunk::MatchImagePoint.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

struct tagImageLine {
    POINT first{};  // the left (upper) end
    POINT second{};
    // Which side of a head a matched end may lie on: for 1 mainly below the
    // head (larger y), for any other value mainly above it.
    int nOrientation = 0;

    bool operator==(const tagImageLine& other) const
    {
        return first.x == other.first.x && first.y == other.first.y && second.x == other.second.x
               && second.y == other.second.y && nOrientation == other.nOrientation;
    }
};

} // namespace tv
