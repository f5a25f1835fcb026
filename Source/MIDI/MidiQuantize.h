#pragma once
// Moves MIDI notes onto a rhythmic grid before they become notation: onsets
// to multiples of an onset grid, durations (or note ends) to multiples of a
// duration grid, triplet groups optionally left as they are; and, for music
// to be written in one voice, chords of one length that do not overlap the
// next chord. With an operation manager every change is recorded into the
// caller's step; without one the model changes directly.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CMidi;
class CMidiMeasure;
class CMidiNote;
class CMidiPart;
class CMidiTrack;
class COperationManager;

struct QuantizeOptions {
    enum Rounding { roundDown = 0, roundUp = 1, roundNearest = 2 };

    int nRoundingMode = roundNearest;
    // How far a length may miss a grid multiple and still count as on it.
    int nTolerance = 0;
    BOOL bDetectTriplets = FALSE;
    BOOL bSelectedOnly = FALSE;
    COperationManager* pManager = nullptr;
};

// The grid choices of the MIDI-to-score dialog: 0 128th, 1 whole, 2 half,
// 3 quarter, 4 eighth, 5 eighth triplet, 6 sixteenth, 7 sixteenth triplet,
// 8 thirty-second, 9 thirty-second triplet. Ticks at the model's division;
// an index out of range gives the quarter.
int GetMidiGridTicks(const CMidi& midi, int nChoice);

// Mode 2: to the nearest multiple (up only when the remainder exceeds half
// the grid); mode 1: up on any remainder; mode 0: down. A grid below 1
// leaves the value.
int RoundToGrid(const QuantizeOptions& options, int nValue, int nGrid);

// Per measure: non-note events to the nearest onset grid line, notes to
// the nearest onset grid line with their whole played length rounded to
// the duration grid (deleted below one tick).
void QuantizeMeasure(const QuantizeOptions& options, CMidiMeasure* pMeasure, int nOnsetGrid, int nDurationGrid);
void QuantizeMidiTrackMeasures(const QuantizeOptions& options, CMidiTrack* pTrack, int nOnsetGrid, int nDurationGrid);
void QuantizeMidiPartMeasures(const QuantizeOptions& options, CMidiPart* pPart, int nOnsetGrid, int nDurationGrid);
void QuantizeMidiMeasures(const QuantizeOptions& options, CMidi* pMidi, int nOnsetGrid, int nDurationGrid);

// Per track: onsets and note ends each to their nearest grid line, whatever
// the rounding mode.
void QuantizeTrack(const QuantizeOptions& options, CMidiTrack* pTrack, int nOnsetGrid, int nEndGrid);
void QuantizeMidiTracks(const QuantizeOptions& options, CMidi* pMidi, int nOnsetGrid, int nEndGrid);

// The notes of each onset (the measure's last onset aside) are cut back to
// the next onset; with bEqualize the notes of a chord first take one
// length: the longest (mode 1), the average (mode 2) or the shortest.
void EqualizeChordsInMeasure(const QuantizeOptions& options, CMidiMeasure* pMeasure, BOOL bEqualize);
void EqualizeChords(const QuantizeOptions& options, CMidi* pMidi, BOOL bEqualize);

// Runs of notes whose lengths, on the grid of nNormal / nActual of the
// plain grid, add up to a multiple of the plain grid.
std::vector<std::vector<CMidiNote*>> FindTripletGroups(const QuantizeOptions& options, CMidiMeasure* pMeasure,
                                                       int nNormal, int nActual, int nGrid);

} // namespace tv
