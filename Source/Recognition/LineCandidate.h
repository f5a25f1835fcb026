#pragma once
// The classic staff finder's list of long horizontal lines, one memory block
// of 200 ten-short entries: the header, then up to 198 candidates ordered
// by their reference row.

#include <cstdint>

namespace tv {

constexpr int LINE_CANDIDATES_MAX = 198;

struct TLineCandidate {
    int16_t leftX;
    int16_t leftY;           // the row in which the left end was found
    int16_t rightX;          // one past the line's last pixel
    int16_t rightY;
    int16_t stretchLeft;     // the longest stretch seen in the centre band
    int16_t stretchRight;
    int16_t row;             // the reference row, that stretch's row
    int16_t firstRow;
    int16_t reserved[2];

    int Length() const { return rightX - leftX; }
};

struct TLineCandidateHeader {
    int16_t count;           // one more than the candidates, 0 for none
    int16_t meanLength;
    int16_t reserved2[2];
    int16_t searchCount;     // count when the search ended
    int16_t spacing;         // the line-spacing estimate
    int16_t reserved6[2];
    int16_t smallerSpacing;  // min(spacing, runner-up) when the runner-up qualifies
    int16_t mergeSpacing;
};

struct TLineCandidateList {
    TLineCandidateHeader header;
    TLineCandidate entries[199];

    int CandidateCount() const { return header.count > 0 ? header.count - 1 : 0; }
    // Candidates are numbered from 1, as entries of the block.
    TLineCandidate& operator[](int index) { return entries[index - 1]; }
    const TLineCandidate& operator[](int index) const { return entries[index - 1]; }
};

static_assert(sizeof(TLineCandidate) == 20);
static_assert(sizeof(TLineCandidateList) == 4000);

} // namespace tv
