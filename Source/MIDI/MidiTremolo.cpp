/*
 * Replaces the sound of a long note, or of a pair of notes, by a chain of short ones at a rate set
 * by the strokes. Both Render methods get their lengths from GetTremoloLengths, read the written
 * span before shortening anything, and then take added notes from a CAddedNoteRun, place them and
 * chain them. A tie to a following piece is cut off first and linked again to the note that now
 * sounds last.
 */
#include "MIDI/MidiTremolo.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "Score/LongTremoloChunk.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"

#include <cmath>

namespace tv {

namespace {

// The tie can sound on only if no gap or overlap lies between the two; a piece without a measure
// has no time to compare.
BOOL EndsWhereStarts(const CMidiNote& note, const CMidiNote* pPiece)
{
    return pPiece != nullptr && pPiece->GetMeasure() != nullptr
           && note.GetAbsoluteTime() + note.GetPlayedDuration() == pPiece->GetAbsoluteTime();
}

} // namespace

// With 480 ticks per quarter and 3 strokes a repeat takes 60 ticks and sounds 40. Without a MIDI
// file the quarter is 0 and the answer is false.
BOOL GetTremoloLengths(const CMidi* pMidi, int nStrokes, double& dRepeat, int& nSounding)
{
    const int nQuarter = pMidi != nullptr ? pMidi->GetDivision() : 0;
    // Kept as a fraction so that repeats do not drift: 7.5 ticks places them at 8, 15 and 23, each
    // rounded from the exact sum.
    dRepeat = std::ldexp(static_cast<double>(nQuarter), -nStrokes);
    nSounding = static_cast<int>(dRepeat - dRepeat / 3 + 0.5);
    return dRepeat >= 1 && nSounding > 0;
}

void CMidiTremolo::Render(CMidiMeasure* pMeasure)
{
    const auto* pStem = TagCast<CStemChunk>(GetChunk());
    if (pStem == nullptr) {
        DeleteAll(TRUE);
        return;
    }
    CAddedNoteRun run(*this, *this, pMeasure);
    const CNoteChunk* pHead = nullptr;
    if (CMidiNote* pNote = LastHeadNoteToRender(*pStem, pMeasure, pHead)) {
        CMidiTrack* pTrack = pNote->GetTrack();
        constexpr int STROKE_BITS = 0x1F;
        // The following piece has to continue the last repeat, not the written note, so it is held
        // aside until the chain is complete.
        CMidiNote* pPiece = CutTiedPiece(*pNote);
        const int nLength = pNote->GetPlayedDuration();
        const int nStart = pNote->GetAbsoluteTime();
        double dRepeat = 0;
        int nSounding = 0;
        CMidiNote* pLast = pNote;
        // A note no longer than one repeat keeps its length and gets no added notes.
        if (GetTremoloLengths(pTrack->GetMidi(), pStem->GetArticulations()[CStemChunk::artTremoloStrokes] & STROKE_BITS,
                              dRepeat, nSounding)
            && nLength > dRepeat) {
            const double dLastStart = nStart + nLength - dRepeat;
            SetPlayedLength(*pNote, nSounding);
            // The last start is included. A quarter of 480 ticks at 0 with repeats of 60 gets
            // added notes at 60 to 420, seven of them, which makes eight sounds with the written
            // note.
            for (double dTick = nStart + dRepeat; dTick <= dLastStart; dTick += dRepeat) {
                CMidiNote* pAdded = run.Take(*pNote);
                pTrack->PlaceNote(pAdded, static_cast<int>(dTick + 0.5), nSounding);
                pLast->SetNextChained(pAdded);
                pLast = pAdded;
            }
        }
        // With repeats the last one ends early, at 460 of 480 in that case, so the test fails; it
        // holds for an unrepeated note that reaches its following piece.
        LinkTiedPiece(*pLast, pPiece, EndsWhereStarts(*pLast, pPiece));
    }
    run.Finish();
}

BOOL CMidiAltTremolo::RemoveEvent(CMidiTrackEvent* pEvent)
{
    // The base class takes the event out first; its answer is kept, since deleting the added notes
    // must not change what the caller hears.
    const BOOL bResult = CMidiNoteGroup::RemoveEvent(pEvent);
    DeleteAll(TRUE);
    return bResult;
}

void CMidiAltTremolo::Render(CMidiMeasure* pMeasure)
{
    const auto* pTremolo = TagCast<CLongTremoloChunkData>(GetScorePartner());
    const std::vector<CMidiTrackEvent*>& events = GetEvents();
    CMidiNote* pFirst = events.size() == 2 ? EventCast<CMidiNote>(events[0]) : nullptr;
    CMidiNote* pSecond = events.size() == 2 ? EventCast<CMidiNote>(events[1]) : nullptr;
    double dRepeat = 0;
    int nSounding = 0;
    // The pair must be two whole notes that follow each other: a first note tied onward or a
    // second tied from before rules the tremolo out, and earlier added notes go.
    if (pTremolo == nullptr || pFirst == nullptr || pSecond == nullptr || pFirst->GetNextPiece() != nullptr
        || pSecond->GetPrevPiece() != nullptr || !IsMidiNoteContinuation(pFirst, pSecond) || pFirst->GetTrack() == nullptr
        || !GetTremoloLengths(pFirst->GetMidi(), pTremolo->GetStrokes(), dRepeat, nSounding)) {
        DeleteAll(TRUE);
        return;
    }
    // The first note's measure renders the whole pair, so a pair across two measures is not
    // rendered twice.
    if (pFirst->GetMeasure() != pMeasure)
        return;
    CMidiTrack* pTrack = pFirst->GetTrack();
    const int nStart = pFirst->GetAbsoluteTime();
    // Both played durations must be read before SetPlayedLength shortens the first note.
    const int nEnd = nStart + pFirst->GetPlayedDuration() + pSecond->GetPlayedDuration();
    const double dLastStart = nEnd - dRepeat;
    SetPlayedLength(*pFirst, nSounding);

    CAddedNoteRun run(*this, *this, nullptr);
    double dTick = nStart + dRepeat;
    CMidiNote* pPrevious = pFirst;
    // The strict comparison keeps the last place free for the second note. Two notes of 240 from 0
    // with repeats of 60 add six: copies of the second at 60, 180 and 300, of the first at 120,
    // 240 and 360. The second note itself then moves to 420, which keeps the alternation.
    for (int nCount = 2; dTick < dLastStart; ++nCount, dTick += dRepeat) {
        CMidiNote* pAdded = run.Take(nCount % 2 == 0 ? *pSecond : *pFirst);
        pTrack->PlaceNote(pAdded, static_cast<int>(dTick + 0.5), nSounding);
        pPrevious->SetNextChained(pAdded);
        pPrevious = pAdded;
    }
    CMidiNote* pPiece = CutTiedPiece(*pSecond);
    PlacePlayed(*pSecond, static_cast<int>(dTick + 0.5), nSounding);
    // Without added notes there is no chain to close, and the first note is not chained to the
    // second.
    if (pPrevious != pFirst)
        pPrevious->SetNextChained(pSecond);
    LinkTiedPiece(*pSecond, pPiece, EndsWhereStarts(*pSecond, pPiece));
    run.Finish();
}

} // namespace tv
