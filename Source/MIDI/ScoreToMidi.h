#pragma once
// The score's MIDI model made from the score. The whole build turns every
// part, system, staff, measure and chunk into MIDI parts, bars, tracks,
// measures and events, each linked with its score partner; the note and
// chunk conversions below are also what the piecewise changes and the
// refill of a queued MIDI measure run. Times: score units of 1/43008 of a
// quarter become ticks (units × division / 43008, truncated), offsets from
// the start of the bar, clamped to the bar's length with its repetitions.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CChunk;
class CDurationChunk;
class CMidi;
class CMidiMeasure;
class CMidiNote;
class CMidiPart;
class CMidiTrack;
class CMidiTrackEvent;
class CNoteBaseChunk;
class CPart;
class CScore;
class CStaff;

// One process-wide switch, off when the program starts and switched on by
// every whole build. While it is off the note conversions change nothing.
void EnableScoreMidiSync();
void DisableScoreMidiSync();
BOOL IsScoreMidiSyncEnabled();

// The whole build into an emptied MIDI model; false, leaving the model
// without parts, for a score without parts or a part that fails.
BOOL ConvertScoreToMidi(CScore* pScore, CMidi* pMidi);
// Empties the MIDI part, links it with the part and makes its bars and
// the tracks of the regular staves; false without a system manager.
BOOL ConvertPartToMidi(CPart* pPart, CMidiPart* pMidiPart);
// A new MIDI part of the part's id at the index of the MIDI model,
// converted from the part; the score's drum-track part also gets the drum
// track, its instrument at the pan and volume given. Null when the part
// does not convert; the MIDI part then stays, partly built.
CMidiPart* AddMidiPartFromScore(CPart* pPart, CMidi* pMidi, int nIndex, int nDrumPan, int nDrumVolume);
// The track's measures, one per bar, and their contents; the part fills
// its staves' spanner groups once all its tracks are made.
BOOL ConvertStaffToMidiTrack(CStaff* pStaff, CMidiTrack* pTrack);

// The head's MIDI note in the measure: the given note refilled, else a new
// one added there. Null for no head or measure; the given note unchanged
// while the switch is off.
CMidiNote* ConvertNoteToMidi(CNoteBaseChunk* pChunk, CMidiMeasure* pMeasure, CMidiNote* pNote);
// The event a chunk makes in the measure, chosen by the chunk's tag: the
// given event (when it is of the kind the chunk makes) refilled, else a
// new one. Null for kinds without an event of their own (stems and rests
// refresh their playback groups, spanners and other symbols do nothing).
CMidiTrackEvent* ConvertChunkToMidi(CChunk* pChunk, CMidiMeasure* pMeasure, CMidiTrackEvent* pEvent);
// A deleted controller or pedal chunk takes the events that listen to it
// out of their measures; other chunks do nothing here.
void RemoveControlChangeEvents(CChunk* pChunk);

// CMidiTrackEvent::SyncFromChunk: the event refilled by the conversion of
// its chunk, chosen by its status.
CMidiTrackEvent* SyncEventFromChunk(CMidiTrackEvent* pEvent);

// Whether b directly continues a: in one measure where a ends, or at
// offset 0 of the next measure of a's track when a reaches its bar's end.
BOOL IsMidiNoteContinuation(const CMidiNote* pA, const CMidiNote* pB);
// A chord's played span in the measure: the onset in nOnset, the duration
// as answer, both cut at the bar's end; never negative.
int GetPlayedTicks(const CDurationChunk& chunk, const CMidiMeasure& measure, int& nOnset);

// Tempo values per beat unit (type code 1 breve, 2 whole, 3 half, 4
// quarter ..., 0 a quarter, with dots) and per quarter, on the scale with
// a quarter of 16384, in integers.
int NoteValueToTicks(int nType, int nDots, int nValue);
int QuarterValueToNoteValue(int nValue, int nType, int nDots);

} // namespace tv
