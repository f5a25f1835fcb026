/*
 * Splits the note of a stem into the short notes of a mordent or a turn. Render picks the note,
 * MakeFigure answers the keys and lengths, and Render shortens the note to the first length and
 * places the added notes one after another, each chained to the one before. Without a stem partner
 * the added notes are deleted.
 */
#include "MIDI/MidiMordent.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrill.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"

namespace tv {

int CMidiStemOrnament::GetOrnamentAccidental(BOOL bLower) const
{
    const auto* pStem = TagCast<CStemChunk>(GetChunk());
    if (pStem == nullptr)
        return 0;
    return pStem->GetArticulations()[bLower ? CStemChunk::artSecondOrnamentAccidental
                                            : CStemChunk::artFirstOrnamentAccidental];
}

void CMidiStemOrnament::Render(CMidiMeasure* pMeasure)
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
        CMidiNote* pPiece = CutTiedPiece(*pNote);
        const int nStart = pNote->GetAbsoluteTime();
        // Key and length are read here because SetPlayedLength below shortens the note.
        const Figure figure = MakeFigure(*pHead, pNote->GetKey(), pNote->GetPlayedDuration());
        CMidiNote* pLast = pNote;
        if (figure.nFirst > 0) {
            SetPlayedLength(*pNote, figure.nFirst);
            int nTick = nStart + figure.nFirst;
            for (const auto& [nKey, nLength] : figure.rest) {
                CMidiNote* pAdded = run.Take(*pNote);
                pTrack->PlaceNote(pAdded, nTick, nLength);
                pAdded->SetPitch(nKey);
                pLast->SetNextChained(pAdded);
                pLast = pAdded;
                nTick += nLength;
            }
        }
        // Runs also without a figure, so the piece cut off above is tied on again, then to the
        // note itself.
        LinkTiedPiece(*pLast, pPiece, TRUE);
    }
    run.Finish();
}

CMidiStemOrnament::Figure CMidiMordent::MakeFigure(const CNoteChunk& head, int nKey, int nLength) const
{
    // 480 ticks give 60, 60 and 360; the last note takes what the division leaves. Under 8 ticks
    // there is no figure.
    const int nPart = nLength / 8;
    if (nPart <= 0)
        return {};
    const int nNeighbour = NeighbourKey(head, IsLower() ? -1 : 1, GetOrnamentAccidental(IsLower()));
    return {nPart, {{nNeighbour, nPart}, {nKey, nLength - 2 * nPart}}};
}

CMidiStemOrnament::Figure CMidiTurn::MakeFigure(const CNoteChunk& head, int nKey, int nLength) const
{
    // 483 ticks give five notes of 96, ending at tick 480.
    const int nPart = nLength / 5;
    if (nPart <= 0)
        return {};
    const int nUpper = NeighbourKey(head, 1, GetOrnamentAccidental(FALSE));
    const int nLower = NeighbourKey(head, -1, GetOrnamentAccidental(TRUE));
    return {nPart, {{nLower, nPart}, {nKey, nPart}, {nUpper, nPart}, {nKey, nPart}}};
}

} // namespace tv
