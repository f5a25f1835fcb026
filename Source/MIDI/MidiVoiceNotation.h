#pragma once
// Writes one voice of one MIDI measure into a score measure: tick onsets
// and lengths become note values with dots, ties, tuplets and rests, placed
// through the measure's recorded inserts, and lyric events become
// syllables.
//
// Lengths and positions are counted in 1/512 of a whole note (a quarter is
// 128), whatever the meter: a tick t is t x 128 / ticks per quarter. A
// length is plain when its set bits form one unbroken run (a value with its
// dots); any other is split, first at the voice's time points (onsets,
// note-offs and lyrics), then at beat lines, halving the beat as needed.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <utility>
#include <vector>

namespace tv {

class CMeasure;
class CMidiMeasure;
class CMidiNote;
class CMidiTrackEvent;
class CNoteBaseChunk;
class COperationManager;

// A tuplet ratio (normal, actual) and the written value of its notes.
struct tagMidiTupletFit {
    std::pair<int, int> counts{0, 0};
    int nValue = 0;
    bool operator==(const tagMidiTupletFit&) const = default;
};

// Whether the length's set bits form one unbroken run.
BOOL IsPlainLength(int nLength);
// The position rounded up to a multiple of the beat (a power of two).
int RoundUpToBeat(int nPosition, int nBeat);
// Whether a note of nDuration ticks (at nDivision ticks a quarter) is
// written as a tuplet member, and with which ratio and value: a length
// that is a binary value already is not; else the first ratio under which
// it scales to a plain binary length.
BOOL IsTupletNote(tagMidiTupletFit& fit, int nDivision, int nDuration);

class CMidiVoiceNotation {
public:
    CMidiVoiceNotation(CMidiMeasure* pMidiMeasure, CMeasure* pMeasure, COperationManager* pManager,
                       int nTransposition);

    // The voice's note-ons, note-offs and lyric events, in time order.
    void NotateMidiVoice(const std::vector<CMidiTrackEvent*>& events, int nVoice);
    // The first score note made for the note, also stored in it.
    CNoteBaseChunk* NotateMidiNote(CMidiNote* pNote);

    int ToUnits(int nTicks) const;

private:
    struct TupletMember {
        CMidiNote* pNote;
        tagMidiTupletFit fit;
    };
    struct NoteRun {
        CNoteBaseChunk* pFirst = nullptr;
        CNoteBaseChunk* pLast = nullptr;
    };

    void NotateTuplet(const std::vector<TupletMember>& members);
    void PlaceNoteSpan(int nKey, int nStart, int nLength, int nBeat, int nVoice, NoteRun& run);
    void SplitNoteAtBeats(int nKey, int nStart, int nLength, int nBeat, int nVoice, NoteRun& run);
    void PlaceRestSpan(int nStart, int nLength, int nBeat, int nVoice);
    void SplitRestAtBeats(int nStart, int nLength, int nBeat, int nVoice);
    // A plain piece as a note head tied on from the run's last one.
    void InsertNotePiece(int nKey, int nStart, int nLength, int nVoice, NoteRun& run);
    // The pieces of [start, start + length) cut at the time points inside.
    std::vector<std::pair<int, int>> CutAtTimePoints(int nStart, int nLength) const;
    // The fraction of the bar at a position.
    double FractionOf(int nPosition) const;
    void CollectTimePoints(const std::vector<CMidiTrackEvent*>& events);
    void WriteLyrics(const std::vector<std::pair<double, CString>>& lyrics);

    CMidiMeasure* m_pMidiMeasure;
    CMeasure* m_pMeasure;
    COperationManager* m_pManager;
    int m_nTransposition;
    int m_nDivision;
    int m_nDenominator;
    int m_nBarTicks;
    std::vector<int> m_timePoints;
};

// One voice of the measure, as CMidiVoiceNotation writes it.
void NotateMidiVoice(const std::vector<CMidiTrackEvent*>& events, CMidiMeasure* pMidiMeasure, CMeasure* pMeasure,
                     COperationManager* pManager, int nVoice, int nTransposition);

} // namespace tv
