#pragma once
// The shared base of slurs and ties: spanner data shaped by four control
// points.

#include "Score/LongChunk.h"

#include <array>

namespace tv {

// A control point of an arc, in layout units.
struct tagArcPoint {
    int x = 0;
    int y = 0;
    bool operator==(const tagArcPoint&) const = default;
};

class CArcChunkData : public CLongChunkData {
public:
    static constexpr int POINT_COUNT = 4;

    static BOOL MatchesTag(LONG tag) { return tag == TAG_SLUR || tag == TAG_TIE; }

    // The point of the index 0 .. 3; a zero point for any other index.
    tagArcPoint GetPoint(int nIndex) const;
    // Indices outside 0 .. 3 are ignored.
    void SetPoint(int nIndex, const tagArcPoint& point);

protected:
    using CLongChunkData::CLongChunkData;

private:
    std::array<tagArcPoint, POINT_COUNT> m_points{};
};

} // namespace tv
