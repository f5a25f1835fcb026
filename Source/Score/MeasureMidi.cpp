// CMeasure: what its MIDI partner takes from it (meter, bar settings, key
// and the events of its chunks).
#include "Score/Measure.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/NoteChunk.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/VerticalEventChunk.h"

#include <vector>

namespace tv {

// Tries three sources in turn: the partner this measure already has, the measure standing in the
// bar's slot of the track, and finally a new one. The answer is null when the staff leads to no
// part, when the bar is not one of that part's bars, or when the slot belongs to another score
// measure.
CMidiMeasure* CMeasure::CreateMidiMeasure(CMidiSystem* pBar)
{
    CMidiTrack* pTrack = m_pStaff != nullptr ? m_pStaff->GetMidiTrack() : nullptr;
    CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (pBar == nullptr || pPart == nullptr || pPart->IndexOfBar(pBar) < 0)
        return nullptr;
    // A partner that already sits in this bar and track is returned as it stands, without another
    // conversion.
    if (CMidiMeasure* pOwn = GetMidiMeasure(); pOwn != nullptr && pOwn->GetBar() == pBar && pOwn->GetTrack() == pTrack)
        return pOwn;
    CMidiMeasure* pMidiMeasure = pBar->GetMeasureOfTrack(pTrack);
    // A measure the part made to fill the slot becomes the partner.
    if (pMidiMeasure != nullptr && pMidiMeasure->GetScoreMeasure() != nullptr)
        return pMidiMeasure->GetScoreMeasure() == this ? pMidiMeasure : nullptr;
    if (pMidiMeasure == nullptr) {
        auto pOwned = std::make_unique<CMidiMeasure>(GetObjectId());
        // The raw pointer is taken before the move, because the track owns the measure afterwards.
        // The insert index is the number of measures the track has before the bar.
        pMidiMeasure = pOwned.get();
        pTrack->InsertMeasure(pTrack->CountMeasuresBefore(pBar), std::move(pOwned), pBar);
    }
    pMidiMeasure->SyncWith(this);
    ConvertToMidi(pMidiMeasure);
    return pMidiMeasure;
}

void CMeasure::ApplyMeterToMidi(CMidiMeasure* pMidiMeasure) const
{
    // The meter goes to the whole bar through the system, not to this one measure.
    if (pMidiMeasure != nullptr && m_pSystem != nullptr)
        m_pSystem->ApplyMeterToMidi(pMidiMeasure->GetBar());
}

void CMeasure::ApplyKeySignatureToMidi(CMidiMeasure* pMidiMeasure) const
{
    if (pMidiMeasure == nullptr)
        return;
    const CKeySignatureChunk* pKey = GetKeySignature();
    // Without a key signature chunk the bar gets key 0, so a key set by an earlier conversion does
    // not linger.
    pMidiMeasure->SetBarKeySignature(pKey != nullptr ? pKey->GetKey() : 0, 0);
}

// For a vertical event, each voice sends its note heads first and then itself; the event follows
// after all its voices. Other chunks go straight to the last call, the only one that passes pEvent
// on.
void CMeasure::ConvertChunkWithVoices(CMeasureChunk* pChunk, CMidiMeasure* pMidiMeasure, CMidiTrackEvent* pEvent)
{
    if (auto* pVertical = TagCast<CVerticalEventChunk>(pChunk)) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            CDurationChunk* pVoice = pVertical->GetVoiceChunk(nSlot);
            if (pVoice == nullptr)
                continue;
            std::vector<CNoteBaseChunk*> heads;
            pVoice->CollectNoteHeads(heads);
            for (CNoteBaseChunk* pHead : heads)
                ConvertNoteToMidi(pHead, pMidiMeasure, pHead->GetMidiNote());
            ConvertChunkToMidi(pVoice, pMidiMeasure, nullptr);
        }
    }
    ConvertChunkToMidi(pChunk, pMidiMeasure, pEvent);
}

BOOL CMeasure::ConvertToMidi(CMidiMeasure* pMidiMeasure)
{
    if (pMidiMeasure == nullptr)
        return FALSE;
    ApplyMeterToMidi(pMidiMeasure);
    ApplyKeySignatureToMidi(pMidiMeasure);
    pMidiMeasure->SetRepeatLastFlag(IsRepeatLast());
    // A chunk's conversion may refresh groups that reach into the list.
    std::vector<CMeasureChunk*> chunks;
    for (const auto& pChunk : m_chunks)
        chunks.push_back(pChunk.get());
    for (CMeasureChunk* pChunk : chunks)
        ConvertChunkWithVoices(pChunk, pMidiMeasure, nullptr);
    // Spanners wait for a second pass, when every chunk of the measure has been converted. Only
    // begin markers count, so a spanner that also ends in this measure is not rebuilt twice.
    for (CMeasureChunk* pChunk : chunks) {
        const auto* pMarker = TagCast<CLongChunkEnd>(pChunk);
        if (pMarker != nullptr && pMarker->IsBeginMarker() && pMarker->GetSpanner() != nullptr)
            pMarker->GetSpanner()->RebuildMidiPartner();
    }
    // Flushing comes last so that it covers the updates of both passes.
    pMidiMeasure->FlushPendingUpdates(TRUE);
    return TRUE;
}

} // namespace tv
