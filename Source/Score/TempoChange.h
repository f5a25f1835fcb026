#pragma once
// What the MIDI model asks of a chunk that sets or bends the tempo at its
// place (tempo marks, rubato marks, tempo words): the tempo there in
// quarter notes per minute, its time, and moves by time. Such a chunk
// keeps the MIDI tempo event linked with it current.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMeasureChunk;
class CMidiSystem;
class COperationManager;

// The tempo without a score to ask.
constexpr int FALLBACK_TEMPO = 120;
// The length of a quarter note in NoteValueFactor.
constexpr int QUARTER_NOTE_FACTOR = 0x4000;

// The length of a beat unit (note type code: 1 breve, 2 whole, 3 half, 4
// quarter, 5 eighth ...; 0 and below a quarter) with its dots, a quarter
// being 0x4000. Short enough types come out as 0.
int NoteValueFactor(int nType, int nDots);

class ITempoChange {
public:
    virtual ~ITempoChange() = default;

    // Quarter notes per minute at the chunk.
    virtual int GetTempo() const = 0;
    // Records the change that makes GetTempo answer the value.
    virtual void ChangeTempo(COperationManager* pRecorder, int nQuarterTempo) = 0;
    // The chunk's time position in its measure.
    virtual int GetTime() const = 0;
    // To the time of the bar: into the bar's measure of the chunk's staff
    // when it stands in another bar, then to the time's position.
    virtual void MoveToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nTime) = 0;

protected:
    // The shared bodies of the chunks.
    static int TimeOf(const CMeasureChunk& chunk);
    static void MoveChunkToTime(CMeasureChunk& chunk, COperationManager* pRecorder, CMidiSystem* pBar, int nTime);
    // The linked tempo event follows the chunk again and its measure is
    // queued; one in no measure only takes the tempo; nothing without one.
    static void UpdateMidiTempo(const CMeasureChunk& chunk, int nTempo);
    // The tempo of the chunk's score; FALLBACK_TEMPO without one.
    static int GetScoreTempo(const CMeasureChunk& chunk);
};

} // namespace tv
