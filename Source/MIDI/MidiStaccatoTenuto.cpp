/*
 * Turns a stem's staccato or tenuto mark into new played lengths for the MIDI notes of its heads.
 * Render works on one measure at a time, gets each length from GetSoundingLength and adopts the
 * tied pieces of a lengthened note, which RemoveEvent later deletes.
 */
#include "MIDI/MidiStaccatoTenuto.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "Score/StemChunk.h"

#include <algorithm>

namespace tv {

int CMidiStaccatoTenuto::GetSoundingLength(int nLength) const
{
    const int nPercent = GetPercent(IsStaccato() ? CStemChunk::artStaccatoLength : CStemChunk::artTenutoLengthening);
    if (nPercent < 0)
        return -1;
    // At 480 ticks, staccato with 50 percent gives 240 and tenuto with 10 percent gives 528. A
    // staccato of 1 tick would come to 0 and is raised to 1.
    const int nSounding = IsStaccato() ? nLength * nPercent / 100 : nLength + nLength * nPercent / 100;
    return std::max(nSounding, 1);
}

BOOL CMidiStaccatoTenuto::RemoveEvent(CMidiTrackEvent* pEvent)
{
    CMidiMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    const BOOL bResult = CMidiArticulationGroup::RemoveEvent(pEvent);
    if (pMeasure != nullptr)
        DeleteInMeasure(pMeasure, TRUE);
    return bResult;
}

void CMidiStaccatoTenuto::Render(CMidiMeasure* pMeasure)
{
    // A length of 1 serves as a probe: real results are at least 1, so a negative one means the
    // mark is off.
    const auto* pStem = TagCast<CStemChunk>(GetChunk());
    if (pStem == nullptr || pMeasure == nullptr || GetSoundingLength(1) < 0)
        return;
    const BOOL bLastBar = pMeasure->GetNext() == nullptr;
    for (CMidiNote* pNote : CollectHeadNotes(*pStem)) {
        if (pNote->GetMeasure() != pMeasure || pNote->GetNextPiece() != nullptr)
            continue;
        int nLength = GetSoundingLength(pNote->GetPlayedDuration());
        // Lengthening past the last bar would append bars.
        if (bLastBar)
            nLength = std::min(nLength, pMeasure->GetLength() - pNote->GetPlayedOffset());
        if (nLength > 0)
            SetPlayedLength(*pNote, nLength);
        AdoptTiedPieces(*pNote, *this);
    }
    SortAdded();
}

} // namespace tv
