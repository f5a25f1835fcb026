#pragma once
// The 56-byte record of a chord symbol: the chord name (root, bass,
// quality, extension, alterations) and its fretboard diagram. The chord
// library stores exactly this image per chord, so the layout is fixed.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstddef>

namespace tv {

struct CGuitarChunkData {
    // Letter number in bits 0-5 (1 C ... 7 B), bit 6 sharp, bit 7 flat;
    // 0: no chord (root) or no bass.
    BYTE root = 0;
    BYTE bass = 0;
    // NUL-terminated texts padded with NULs.
    char quality[4] = {};
    char extension[6] = {};
    char alterations[10] = {};
    // Strings in bits 4-7, frets shown in bits 0-3.
    BYTE shape = 0;
    // First fret shown in bits 0-3.
    BYTE position = 0;
    // One word per string, the lowest-pitched string first.
    WORD strings[16] = {};
};

static_assert(sizeof(CGuitarChunkData) == 56);
static_assert(offsetof(CGuitarChunkData, shape) == 22);
static_assert(offsetof(CGuitarChunkData, strings) == 24);

} // namespace tv
