#pragma once
// MIDI to score: a MIDI model, quantised and given voices, is written out
// part by part, track by track and measure by measure as staves, measures,
// notes, rests, ties, tuplets, clefs, key signatures, tempo marks and
// lyrics of a new score.
//
// The road: ConvertMidiToScore quantises the model with the chosen options,
// splits a format-0 model into tracks, makes the conversion context current
// and asks for a new score document; that document's new-document handler
// calls MidiToScoreContext::Run on its empty score, which converts under a
// progress dialog.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace tv {

class CMeasure;
class CMidi;
class CMidiMeasure;
class CMidiNote;
class CMidiPart;
class CMidiTrack;
class COperationManager;
class CPart;
class CProgressInterface;
class CScore;
class CStaff;

struct MidiToScoreOptions {
    int nOnsetGrid = 0;
    int nDurationGrid = 0;
    int nRoundingMode = 2;
    int nTolerance = 1;
    BOOL bDetectTriplets = FALSE;
    BOOL bPerMeasure = TRUE;
    // The highest voice a note may take: 0 one voice, 3 four.
    int nVoiceLimit = 3;
    BOOL bSplitByChannel = TRUE;
    // 0 leaves the layout to the page width.
    int nMeasuresPerSystem = 0;

    // The dialog's values: the two grid choices of GetMidiGridTicks, the
    // rounding mode and the rest as they are; the tolerance follows the
    // grids.
    static MidiToScoreOptions FromChoices(const CMidi& midi, int nOnsetChoice, int nDurationChoice, int nRoundingMode,
                                          int nVoiceLimit, BOOL bDetectTriplets, BOOL bPerMeasure,
                                          BOOL bSplitByChannel, int nMeasuresPerSystem);
};

// Pairs of tied MIDI note pieces (earlier, later) whose score notes are
// tied across a bar line once every measure is written.
using MidiTieList = std::vector<std::pair<CMidiNote*, CMidiNote*>>;

// What ConvertMidiMeasureToScore does after the notes: byte 1 reorders the
// voices, byte 2 turns the stems of the second and fourth voice, byte 3
// beams automatically; byte 0 is not read.
struct tagMidiMeasureFlags {
    std::array<BYTE, 4> bytes{};
    int nTransposition = 0;
};

class MidiToScoreContext {
public:
    // Makes a context current; the model and the options are set on it.
    static void Begin();
    static MidiToScoreContext* GetCurrent();
    // Converts the current context's model into the score (of a new
    // document) under a progress dialog; true when the task finished.
    static BOOL Run(CScore* pScore);
    static void End();

    CMidi* m_pMidi = nullptr;
    int m_nVoiceLimit = 3;
    int m_nMeasuresPerSystem = 0;
};

// Quantises and prepares the model, then asks for the new document with
// the context current. Whatever the answer, the context ends.
BOOL ConvertMidiToScore(CMidi* pMidi, const MidiToScoreOptions& options, const std::function<BOOL()>& newDocument);

// The whole conversion into the score, one part per MIDI part.
BOOL ConvertMidiToScoreTask(CProgressInterface* pProgress, CMidi* pMidi, CScore* pScore, int nVoiceLimit,
                            int nMeasuresPerSystem);
// Null when a track failed or the user cancelled.
CPart* ConvertMidiPartToScore(CMidiPart* pMidiPart, CPart* pPart, COperationManager* pManager,
                              CProgressInterface* pProgress, int nVoiceLimit);
CStaff* ConvertMidiTrackToStaff(CMidiTrack* pTrack, CStaff* pStaff, COperationManager* pManager,
                                CProgressInterface* pProgress, int nVoiceLimit);
CMeasure* ConvertMidiMeasureToScore(CMidiMeasure* pMidiMeasure, CMeasure* pMeasure, COperationManager* pManager,
                                    const tagMidiMeasureFlags& flags);
// A key-signature size beyond seven keeps its sign and counts modulo 8.
int FoldMidiKeyCount(int nKey);
// Every note of every measure gets a voice 0 .. limit, or -1 when none is
// free (it is then not written).
void AssignMidiVoices(CMidiTrack* pTrack, int nVoiceLimit);
// The pairs of the track's notes that go on as a tied piece in a later
// measure.
MidiTieList CollectMidiTies(CMidiTrack* pTrack);
// The last score note of each earlier piece is tied to the first of the
// later one; a piece that was not written in this run ties through its
// head.
void TieAcrossBarLines(COperationManager* pManager, const MidiTieList& ties);
// Adds the measures of every piece of the note to the list, which stays
// sorted by bar and then track and holds each measure once: the measures a
// MIDI edit of the note changed.
void CollectNoteMeasures(CMidiNote* pNote, std::vector<CMidiMeasure*>& measures);
// The score measures of the MIDI measures (those with a partner) are
// written anew from them, in one step inside the caller's: each note keeps
// the voice, stem, marks and fermata of its old head, each event the
// lyrics and arpeggio of the old event at its time, and pieces of a note
// stay tied across bar lines. Undo gives the old notation back.
void RenotateMidiMeasures(const std::vector<CMidiMeasure*>& measures, COperationManager* pManager);
// Every measure of a track that has a staff.
void RenotateMidiTrack(CMidiTrack* pTrack, COperationManager* pManager);
// Every track with a staff of a part that has a score part.
void RenotateMidiPart(CMidiPart* pPart, COperationManager* pManager);
// The layout keeps that many systems on each line.
void LayOutMeasuresPerSystem(CPart* pPart, COperationManager* pManager, int nMeasuresPerSystem);

} // namespace tv
