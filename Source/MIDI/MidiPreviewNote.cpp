/*
 * Sounds a single process-wide note through the playback object and holds instruments in the port
 * table for it. Both PlayPreviewNote forms meet in StartPreviewNote, which stops the sounding
 * preview, gives back what was taken, builds the new note and takes its instruments before
 * playback starts. The stop functions only ask playback to stop; the instruments go back in
 * DetachPreview, reached from EndPreviewNote or from the next start.
 */
#include "MIDI/MidiPreviewNote.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiTrack.h"
#include "Score/ScoreDocument.h"

#include <memory>

namespace tv {

namespace {

struct PreviewState {
    // Never null: it starts as a silent placeholder and is only ever replaced, so the functions
    // below use it unchecked.
    std::unique_ptr<CMidiNote> pNote = std::make_unique<CMidiNote>(-1, 0, PREVIEW_VELOCITY, 0, 0);
    CMidiTrack* pTrack = nullptr;
    // What the port table took for the preview.
    CMidi* pAcquiredMidi = nullptr;
    // A start sets at most one of the two acquired pointers, so the release mirrors exactly what
    // was taken.
    CMidiInstrument* pAcquiredInstrument = nullptr;
};

PreviewState& Preview()
{
    static PreviewState state;
    return state;
}

// Gives back what the port table took and lets go of the track and the
// instrument.
void DetachPreview()
{
    PreviewState& state = Preview();
    if (state.pAcquiredMidi != nullptr)
        CMidiPortTable::GetInstance().ReleaseAll(*state.pAcquiredMidi);
    if (state.pAcquiredInstrument != nullptr)
        CMidiPortTable::GetInstance().Release(state.pAcquiredInstrument);
    state.pAcquiredMidi = nullptr;
    state.pAcquiredInstrument = nullptr;
    state.pNote->SetInstrument(nullptr);
    state.pTrack = nullptr;
}

// Both forms: the instrument is the track's for a track, and a track of a
// MIDI document takes all of that document's instruments.
void StartPreviewNote(int nKey, int nLength, int nVelocity, CMidiTrack* pTrack, CMidiInstrument* pInstrument,
                      bool bHold)
{
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    // The stop must come first, because playback was given a raw pointer to the note that is
    // destroyed below.
    if (playback.GetPreview() != nullptr)
        playback.StopPreview(playback.GetPreview());
    if (nLength <= 0 && !bHold)
        return;
    PreviewState& state = Preview();
    // Does no harm when EndPreviewNote has already run, since the acquired pointers are null by
    // then and nothing is released twice.
    DetachPreview();
    state.pNote = std::make_unique<CMidiNote>(-1, nKey, nVelocity, 0, nLength);
    state.pTrack = pTrack;
    state.pNote->SetInstrument(pInstrument);
    CMidi* pMidi = pTrack != nullptr ? pTrack->GetMidi() : nullptr;
    const CScoreDocument* pDocument = pMidi != nullptr ? pMidi->GetDocument() : nullptr;
    // Without a document, or with one that has its own score, only the single instrument is taken.
    if (pDocument != nullptr && !pDocument->HasOwnScore()) {
        state.pAcquiredMidi = pMidi;
        CMidiPortTable::GetInstance().AcquireAll(*pMidi);
    } else if (pInstrument != nullptr) {
        state.pAcquiredInstrument = pInstrument;
        CMidiPortTable::GetInstance().Acquire(pInstrument);
    }
    // Ownership of the note stays in the state; playback gets a plain pointer.
    playback.StartPreview(state.pNote.get(), bHold);
}

} // namespace

CMidiNote* GetPreviewNote()
{
    return Preview().pNote.get();
}

CMidiTrack* GetPreviewTrack()
{
    return Preview().pTrack;
}

void PlayPreviewNote(int nKey, int nLength, CMidiTrack* pTrack, bool bHold)
{
    StartPreviewNote(nKey, nLength, PREVIEW_VELOCITY, pTrack, pTrack != nullptr ? pTrack->GetInstrument() : nullptr,
                     bHold);
}

void PlayPreviewNote(int nKey, int nLength, CMidiInstrument* pInstrument, bool bHold, int nVelocity)
{
    StartPreviewNote(nKey, nLength, nVelocity, nullptr, pInstrument, bHold);
}

void StopPreviewNote()
{
    if (CMidiPlayback* pPlayback = CMidiPlayback::GetInstance(); pPlayback != nullptr
                                                                   && pPlayback->GetPreview() != nullptr)
        pPlayback->StopPreview(pPlayback->GetPreview());
}

void StopPreviewOfMidi(const CMidi* pMidi)
{
    if (pMidi == nullptr)
        return;
    const CMidiTrack* pTrack = Preview().pTrack;
    // The instrument is checked as well, because a preview started by instrument has no track.
    const CMidiInstrument* pInstrument = Preview().pNote->GetInstrument();
    if ((pTrack != nullptr && pTrack->GetMidi() == pMidi)
        || (pInstrument != nullptr && pMidi->GetInstrumentSet().IndexOf(pInstrument) >= 0))
        StopPreviewNote();
}

void StopPreviewOfInstrument(const CMidiInstrument* pInstrument)
{
    if (pInstrument != nullptr && Preview().pNote->GetInstrument() == pInstrument)
        StopPreviewNote();
}

void EndPreviewNote(CMidiTrackEvent* pEvent)
{
    // The end of another event must not release what the current preview holds.
    if (pEvent == Preview().pNote.get())
        DetachPreview();
}

} // namespace tv
