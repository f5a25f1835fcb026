/*
 * Splits each covered note into equal short notes that alternate between the written pitch and its
 * upper neighbour. Render handles the notes of one measure per call: it works out the number and
 * length of the trill notes, shortens the written note to serve as the first, and chains the added
 * ones behind it. A tied piece is cut off beforehand and linked to the last trill note afterwards.
 */
#include "MIDI/MidiTrill.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/TrillChunk.h"

#include <algorithm>
#include <cmath>

namespace tv {

int NeighbourKey(const CNoteChunk& head, int nStep, int nAccidental)
{
    // The selector bits are cleared before the step is added, so that the sum is a plain staff
    // position.
    const int nPosition = head.GetPitchPosition() & ~static_cast<int>(PITCH_SELECTOR_MASK);
    return head.MidiKeyFor(nPosition + nStep, nAccidental);
}

void CMidiTrill::Render(CMidiMeasure* pMeasure)
{
    const auto* pTrill = TagCast<CTrillChunkData>(GetScorePartner());
    if (pTrill == nullptr) {
        DeleteAll(TRUE);
        return;
    }
    const int nSpeed = pTrill->GetPermutationLevel();
    CAddedNoteRun run(*this, *this, pMeasure);
    // The loop runs over a copy of the list, so notes added to the group on the way cannot disturb
    // it.
    for (CMidiTrackEvent* pEvent : std::vector<CMidiTrackEvent*>(GetEvents())) {
        auto* pNote = EventCast<CMidiNote>(pEvent);
        // Notes in other measures wait for their own render, and a note that another group renders
        // is left to it.
        if (pNote == nullptr || pNote->GetMeasure() != pMeasure || !pNote->IsRenderedBy(this))
            continue;
        const auto* pHead = TagCast<CNoteChunk>(pNote->GetNoteChunk());
        CMidiTrack* pTrack = pNote->GetTrack();
        if (pHead == nullptr || pTrack == nullptr)
            continue;
        CMidiNote* pPiece = CutTiedPiece(*pNote);
        const int nLength = std::max(pNote->GetPlayedDuration(), 1);
        const int nQuarter = pTrack->GetMidi() != nullptr ? pTrack->GetMidi()->GetDivision() : 0;
        // Rounded up to an even number, so that notes come in pairs of written and upper. Speed 8
        // on 320 ticks of a 480 quarter gives 5.33, hence 6 notes.
        const int nCount = nQuarter > 0 ? 2 * static_cast<int>(std::ceil(nSpeed * (nLength / static_cast<double>(nQuarter)) * 0.5)) : 0;
        // Speed 0 asks for no trill notes at all.
        const int nEach = nCount > 0 ? nLength / nCount : 0;
        const int nStart = pNote->GetAbsoluteTime();
        const int nEnd = nStart + nLength;
        CMidiNote* pLast = pNote;
        // A note too short to give each trill note a whole tick stays as written.
        if (nEach > 0 && nEach < nLength) {
            const int nUpper = NeighbourKey(*pHead, 1, pTrill->GetAccidental());
            SetPlayedLength(*pNote, nEach);
            BOOL bUpper = TRUE;
            // The bound is the note's end, not nCount, so a large enough remainder makes room for
            // further notes.
            for (int nTick = nStart + nEach; nTick + nEach <= nEnd; nTick += nEach) {
                CMidiNote* pAdded = run.Take(*pNote);
                pTrack->PlaceNote(pAdded, nTick, nEach);
                // The written note opens the trill, so the first added one is the upper. The
                // others keep the pitch they were taken with.
                if (bUpper)
                    pAdded->SetPitch(nUpper);
                bUpper = !bUpper;
                pLast->SetNextChained(pAdded);
                pLast = pAdded;
            }
            // Integer division leaves a rest: 320 ticks in 6 notes gives 53 each, and the last,
            // starting at 265, is stretched to 55.
            if (pLast->GetAbsoluteTime() + pLast->GetPlayedDuration() != nEnd)
                pTrack->SetNoteDuration(pLast, nEnd - pLast->GetAbsoluteTime());
        }
        // A trill that ends on the upper note must not be tied into a piece of another key, hence
        // the comparison of keys besides that of times.
        const BOOL bTie = pPiece != nullptr && pPiece->GetKey() == pLast->GetKey()
                          && pPiece->GetAbsoluteTime() == pLast->GetAbsoluteTime() + pLast->GetPlayedDuration();
        LinkTiedPiece(*pLast, pPiece, bTie);
    }
    run.Finish();
}

} // namespace tv
