/*
 * Fills a slide between two notes with added notes, one per key strictly between them. Render
 * reads both end notes through the score partner, shortens the start note to one slot, then places
 * the inner notes through the start note's track, taking them from a CAddedNoteRun. RemoveEvent
 * discards the added notes, which depend on both ends. Positions are summed as doubles and rounded
 * per note, so rounding errors do not add up along the slide.
 */
#include "MIDI/MidiGlissando.h"

#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "Score/GlissChunk.h"
#include "Score/NoteChunk.h"

#include <cmath>
#include <cstdlib>

namespace tv {

BOOL CMidiGlissando::RemoveEvent(CMidiTrackEvent* pEvent)
{
    // The base class takes the event out first; its result is kept because DeleteAll follows
    // before the return.
    const BOOL bResult = CMidiNoteGroup::RemoveEvent(pEvent);
    DeleteAll(TRUE);
    return bResult;
}

int CMidiGlissando::GetStartTime() const
{
    const auto* pGlissando = TagCast<CGlissChunkData>(GetScorePartner());
    const CNoteChunk* pHead = pGlissando != nullptr ? pGlissando->GetFirstHead() : nullptr;
    const CMidiNote* pNote = pHead != nullptr ? pHead->GetMidiNote() : nullptr;
    // The time is asked for only when the note sits in a measure; otherwise the start is 0.
    return pNote != nullptr && pNote->GetMeasure() != nullptr ? pNote->GetAbsoluteTime() : 0;
}

void CMidiGlissando::Render(CMidiMeasure* pMeasure)
{
    const auto* pGlissando = TagCast<CGlissChunkData>(GetScorePartner());
    if (pGlissando == nullptr) {
        DeleteAll(TRUE);
        return;
    }
    CAddedNoteRun run(*this, *this, nullptr);
    const CNoteChunk* pEndHead = pGlissando->GetSecondHead();
    CMidiNote* pFrom = pGlissando->GetFirstHead() != nullptr ? pGlissando->GetFirstHead()->GetMidiNote() : nullptr;
    CMidiNote* pTo = pEndHead != nullptr ? pEndHead->GetMidiNote() : nullptr;
    CMidiTrack* pTrack = pFrom != nullptr ? pFrom->GetTrack() : nullptr;
    if (pTrack != nullptr && pTo != nullptr && pTo->GetMeasure() != nullptr) {
        // A slide over a bar line is rendered from the start note's bar.
        if (pFrom->GetMeasure() != pTo->GetMeasure() && pMeasure != pFrom->GetMeasure())
            return;
        const int nFromKey = pFrom->GetKey();
        const int nToKey = pTo->GetKey();
        const int nStart = pFrom->GetAbsoluteTime();
        int nEnd = pTo->GetAbsoluteTime();
        // Nothing is added when an end note is continued by a tied piece on the slide's side, when
        // another group renders one of them, or when the keys are equal or adjacent.
        if (pFrom->GetNextPiece() == nullptr && pTo->GetPrevPiece() == nullptr && pFrom->IsRenderedBy(this)
            && pTo->IsRenderedBy(this) && std::abs(nToKey - nFromKey) > 1 && nEnd > nStart) {
            if (pEndHead->GetGlissando(FALSE) != nullptr)
                nEnd -= pTo->GetPlayedDuration() / 2;
            if (nEnd > nStart) {
                const int nStep = nFromKey < nToKey ? 1 : -1;
                const double dKeys = std::abs(nToKey - nFromKey);
                // Keys 60 to 64 over ticks 0 to 480 give four slots of 120: the start note plays 0
                // to 120, then 61, 62 and 63 start at 120, 240 and 360.
                const double dSlot = (nEnd - nStart) / dKeys;
                const double dVelocityStep = (pTo->GetVelocity() - pFrom->GetVelocity()) / dKeys;
                const int nFirstSlot = static_cast<int>(std::ceil(dSlot));
                SetPlayedLength(*pFrom, nFirstSlot);
                int nTick = nStart + nFirstSlot;
                double dNext = nTick + dSlot;
                double dVelocity = pFrom->GetVelocity();
                CMidiNote* pPrevious = pFrom;
                for (int nKey = nFromKey + nStep; nKey != nToKey; nKey += nStep) {
                    const int nNext = static_cast<int>(dNext + 0.5);
                    // A key whose slot rounds to no tick is left out.
                    if (nNext != nTick) {
                        CMidiNote* pAdded = run.Take(*pFrom);
                        pAdded->SetPitch(nKey);
                        pTrack->PlaceNote(pAdded, nTick, nNext - nTick);
                        pAdded->SetVelocity(ClampMidiData(static_cast<int>(dVelocity + 0.5)), TRUE);
                        pPrevious->SetNextChained(pAdded);
                        for (CMidiNote* pPiece = pAdded->GetNextPiece(); pPiece != nullptr; pPiece = pPiece->GetNextPiece())
                            pPiece->SetNoteGroup(this);
                        nTick = nNext;
                        pPrevious = pAdded;
                    }
                    // Both advance even for a key left out, so later keys keep their place and
                    // velocity. The first added note has the start note's own velocity: from 80 to
                    // 100 over four keys, the added ones get 80, 85 and 90.
                    dNext += dSlot;
                    dVelocity += dVelocityStep;
                }
            }
        }
    }
    run.Finish();
}

} // namespace tv
