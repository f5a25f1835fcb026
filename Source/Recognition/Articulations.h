#pragma once
// The articulation record recognition fills for one stem: the marks as
// placements, -1 above and +1 below, written into the stem chunk's block
// by position.

#include "Score/StemChunk.h"

#include <cstdint>

namespace tv {

struct TArticulations {
    int8_t staccato = 0;
    int8_t accent = 0;
    int8_t strongAccent = 0;
    int8_t turn = 0;
    int8_t tenuto = 0;
    int8_t invertedMordent = 0;   // the zigzag without a vertical stroke
    int8_t mordent = 0;           // the zigzag with one
    int8_t tremolo = 0;           // a count of strokes
    int bowing = 0;               // 254 up-bow, 255 down-bow, 0 none
    // The playback percentages, from the application settings.
    BYTE staccatoLength = 0;
    BYTE tenutoLengthening = 0;
    BYTE accentStrength = 0;

    TArticulations();
    // The marks, the bowing and the percentages into the chunk's block (the
    // bytes recognition does not know keep the chunk's values), directly.
    void ApplyTo(CStemChunk& stem) const;
};

} // namespace tv
