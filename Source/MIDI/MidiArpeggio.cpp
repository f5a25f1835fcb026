/*
 * Delays the notes of a chord one key after another while their ends stay put. Render gathers the
 * notes of the whole chain through CollectChainNotes, sorts them by key and moves each to its
 * onset; CollectMeasures and InvalidateMeasures use the same gathering, so a change in one staff
 * reaches the measures of all.
 */
#include "MIDI/MidiArpeggio.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "Score/ArpeggioChunk.h"

#include <algorithm>

namespace tv {

const CArpeggioChunk* CMidiArpeggio::GetChunk() const
{
    return TagCast<CArpeggioChunk>(GetScorePartner());
}

void CMidiArpeggio::CollectChainNotes(std::vector<CMidiNote*>& notes) const
{
    notes.clear();
    const CArpeggioChunk* pChunk = GetChunk();
    if (pChunk == nullptr)
        return;
    // A chain being relinked may close a loop for a moment.
    const CArpeggioChunk* pStart = pChunk;
    while (pChunk->GetPrevious() != nullptr && pChunk->GetPrevious() != pStart)
        pChunk = pChunk->GetPrevious();
    const CArpeggioChunk* pFirst = pChunk;
    // Ends at the last member or, in a closed loop, at the one whose next is pFirst, so no member
    // is taken twice.
    for (; pChunk != nullptr; pChunk = pChunk->GetNext() != pFirst ? pChunk->GetNext() : nullptr) {
        const CMidiArpeggio* pGroup = pChunk->GetMidiArpeggio();
        if (pGroup == nullptr)
            continue;
        for (CMidiTrackEvent* pEvent : pGroup->GetEvents())
            if (auto* pNote = EventCast<CMidiNote>(pEvent))
                notes.push_back(pNote);
    }
}

void CMidiArpeggio::CollectMeasures(std::vector<CMidiMeasure*>& measures) const
{
    if (GetChunk() == nullptr) {
        CMidiNoteGroup::CollectMeasures(measures);
        return;
    }
    std::vector<CMidiNote*> notes;
    CollectChainNotes(notes);
    measures.clear();
    for (const CMidiNote* pNote : notes)
        if (pNote->GetMeasure() != nullptr
            && std::find(measures.begin(), measures.end(), pNote->GetMeasure()) == measures.end())
            measures.push_back(pNote->GetMeasure());
}

void CMidiArpeggio::InvalidateMeasures()
{
    std::vector<CMidiMeasure*> measures;
    CollectMeasures(measures);
    for (CMidiMeasure* pMeasure : measures)
        pMeasure->Invalidate(FALSE);
}

void CMidiArpeggio::Render(CMidiMeasure* /*pMeasure*/)
{
    const CArpeggioChunk* pChunk = GetChunk();
    if (pChunk == nullptr)
        return;
    // The first member of a chain renders all of it.
    if (pChunk->GetPrevious() != nullptr && pChunk->GetPrevious()->GetMidiArpeggio() != nullptr)
        return;
    std::vector<CMidiNote*> notes;
    CollectChainNotes(notes);
    if (notes.empty())
        return;
    const int nStart = notes.front()->GetAbsoluteTime();
    int nEnd = nStart + notes.front()->GetPlayedDuration();
    for (const CMidiNote* pNote : notes) {
        // The notes must share one onset; with a single note that starts elsewhere nothing is
        // moved.
        if (pNote->GetAbsoluteTime() != nStart)
            return;
        nEnd = std::min(nEnd, pNote->GetAbsoluteTime() + pNote->GetPlayedDuration());
    }
    if (nStart >= nEnd)
        return;
    // With a shortest note of 480 ticks and a spread of 64 this is 480 * 64 / 128 = 240.
    const int nSpread = (nEnd - nStart) * pChunk->GetSpread() / 128;
    std::stable_sort(notes.begin(), notes.end(), [](const CMidiNote* a, const CMidiNote* b) {
        if (a->GetKey() != b->GetKey())
            return a->GetKey() < b->GetKey();
        const int nBarA = a->GetMeasure()->GetStartTick();
        const int nBarB = b->GetMeasure()->GetStartTick();
        return nBarA != nBarB ? nBarA < nBarB : a->GetPlayedOffset() < b->GetPlayedOffset();
    });
    if (pChunk->GetKind() == DIRECTION_DOWN)
        std::reverse(notes.begin(), notes.end());
    int nKeys = 1;
    for (size_t i = 1; i < notes.size(); ++i)
        if (notes[i]->GetKey() != notes[i - 1]->GetKey())
            ++nKeys;
    if (notes.front()->GetKey() == notes.back()->GetKey() || nSpread <= 0)
        return;
    // The spread is divided by the keys, not by the gaps between them: 240 ticks over 4 keys give
    // steps of 60 and onsets at 0, 60, 120 and 180 after the start.
    const double dStep = static_cast<double>(nSpread) / nKeys;
    double dOnset = nStart;
    const CMidiNote* pPrevious = nullptr;
    for (CMidiNote* pNote : notes) {
        // Notes of the same key, such as a unison on two staves, share an onset; this relies on
        // the sort having put them side by side.
        if (pPrevious != nullptr && pNote->GetKey() != pPrevious->GetKey())
            dOnset += dStep;
        pPrevious = pNote;
        if (pNote->GetPrevPiece() != nullptr)
            continue;
        // Only the result is rounded, not the running sum, so errors don't pile up: steps of 33.33
        // give 33 and 67.
        const int nOnset = static_cast<int>(dOnset + 0.5);
        // Keeps the end: a note of 480 ticks that starts 60 later gets 420.
        const int nLength = pNote->GetPlayedDuration() + pNote->GetAbsoluteTime() - nOnset;
        if (nLength <= 0)
            continue;
        // The tied continuation is taken off before the note moves and linked again afterwards.
        CMidiNote* pPiece = CutTiedPiece(*pNote);
        PlacePlayed(*pNote, nOnset, nLength);
        LinkTiedPiece(*pNote, pPiece, TRUE);
    }
}

} // namespace tv
