#pragma once
// The three-minute piece that the audio benchmarks render: four voices, a
// melody of eighths, a bass of halves and two inner voices of quarters, as
// a score converts.

#include "Playback/SmfBuilder.h"

#include <QString>

namespace tv::benchmark_piece {

inline constexpr int PIECE_SECONDS = 180;

// Writes the piece as a Standard MIDI File; false when it cannot.
inline bool WriteThreeMinutePiece(const QString& strPath)
{
    constexpr int SECOND = playback_test::SmfBuilder::TICKS_PER_SECOND;
    playback_test::SmfBuilder smf;
    const int KEYS[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int nTick = 0; nTick < PIECE_SECONDS * SECOND; nTick += SECOND / 4) {
        const int nStep = nTick / (SECOND / 4);
        smf.Note(nTick, nTick + SECOND / 4 - 10, KEYS[nStep % 8] + 12, 90);
        if (nStep % 2 == 0) {
            smf.Note(nTick, nTick + SECOND / 2 - 10, KEYS[(nStep / 2) % 8], 70);
            smf.Note(nTick, nTick + SECOND / 2 - 10, KEYS[(nStep / 2 + 2) % 8], 70);
        }
        if (nStep % 4 == 0)
            smf.Note(nTick, nTick + SECOND - 10, KEYS[(nStep / 4) % 8] - 24, 80);
    }
    return smf.Save(strPath, PIECE_SECONDS * SECOND);
}

} // namespace tv::benchmark_piece
