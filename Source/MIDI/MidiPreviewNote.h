#pragma once
// The one note the program sounds outside playback when the user places or
// clicks a note. It is made once and reused; the playback window sends its
// messages and ends it after its length or when told to. GUI thread only.

namespace tv {

class CMidi;
class CMidiInstrument;
class CMidiNote;
class CMidiTrack;
class CMidiTrackEvent;

// The velocity a preview sounds at unless its caller names one.
constexpr int PREVIEW_VELOCITY = 85;

// Ends any preview, then sounds the key for the length in ticks on the
// track's instrument (none without a track); with bHold until
// StopPreviewNote or the next preview. A length of 0 without bHold only
// ends the preview that sounds.
void PlayPreviewNote(int nKey, int nLength, CMidiTrack* pTrack, bool bHold);
// The same on the instrument's port and channel (none: slot 0, channel 0),
// at the velocity.
void PlayPreviewNote(int nKey, int nLength, CMidiInstrument* pInstrument, bool bHold,
                     int nVelocity = PREVIEW_VELOCITY);
void StopPreviewNote();
// Ends the preview when its track or its instrument belongs to the
// document.
void StopPreviewOfMidi(const CMidi* pMidi);
// Ends the preview when it sounds on the instrument, which is going.
void StopPreviewOfInstrument(const CMidiInstrument* pInstrument);
// The playback window ended a preview: the instruments taken for the
// preview note go back.
void EndPreviewNote(CMidiTrackEvent* pEvent);
// The process-wide preview note, for tests.
CMidiNote* GetPreviewNote();
CMidiTrack* GetPreviewTrack();

} // namespace tv
