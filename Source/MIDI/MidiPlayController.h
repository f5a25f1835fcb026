#pragma once
// The playback state of one MIDI document: its play range, its position in
// score ticks (bar order) and in play ticks (repeats unfolded along each
// part's play order), its tempo and the feeder that fills the engine's ring
// buffer. The playback window makes one controller current and passes it
// the engine's notifications. GUI thread only.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <vector>

namespace tv {

class CMidi;
class CMidiPart;
class CMidiPlayFeeder;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;
class CSystemSequence;

class CMidiPlayController {
public:
    // Told of the controller's position (code 0) and transport state
    // (code 13); one process-wide listener (the mini console), null for none.
    static constexpr int NOTIFY_POSITION = 0;
    static constexpr int NOTIFY_TRANSPORT = 13;
    using Listener = void (*)(CMidi* pMidi, int nCode);
    static void SetListener(Listener pfnListener);

    // Reads the document's play range.
    explicit CMidiPlayController(CMidi* pMidi);
    ~CMidiPlayController();
    CMidiPlayController(const CMidiPlayController&) = delete;
    CMidiPlayController& operator=(const CMidiPlayController&) = delete;

    CMidi* GetMidi() const { return m_pMidi; }
    void EnsureFeeder();
    CMidiPlayFeeder* GetFeeder() const { return m_pFeeder.get(); }
    // Recording is not offered on this platform.
    BOOL HasRecorder() const { return FALSE; }
    BOOL IsRecording() const { return FALSE; }

    // This is the playback window's current controller and it plays.
    BOOL IsPlaying() const;
    BOOL IsCurrent() const;
    BOOL IsRewound() const { return m_bRewound; }
    BOOL IsScrubbing() const { return m_bScrub; }
    void SetScrubMode(BOOL bScrub) { m_bScrub = bScrub; }
    BOOL IsLooping() const { return m_bLoop; }

    // The score position of part 0; negative before the start.
    int GetPosition() const { return m_nPosition; }
    int GetPlayTick() const { return m_nPlayTick; }
    int GetRangeStart() const { return m_nRangeStart; }
    int GetRangeEnd() const { return m_nRangeEnd; }
    int GetStopTick() const { return m_nStopTick; }
    const std::vector<int>& GetPartPositions() const { return m_partPositions; }
    void SetPartPosition(int nPart, int nScoreTick);
    void SetPositionValue(int nScoreTick) { m_nPosition = nScoreTick; }
    CMidiSystem* GetCurrentBar() const { return m_pCurrentBar; }
    int GetRepeatPass() const { return m_nRepeatPass; }
    // Microseconds per quarter note in force.
    int GetTempo() const { return m_nTempo; }
    BOOL IsTempoOverride() const { return m_bTempoOverride; }
    // A tempo taken from the music; a user's tempo stays.
    void TakeTempo(int nMicroseconds);

    // Between the two timelines; both are the identity in scrub mode and
    // for a part without a play order.
    int ScoreToPlayTick(int nPart, int nScoreTick) const;
    int PlayToScoreTick(int nPart, int nPlayTick) const;
    void SetPositions(int nPlayTick, BOOL bResetEnds);
    void SetScorePositions(int nScoreTick, BOOL bResetEnds);
    void SetPosition(int nScoreTick);
    void Seek(int nPlayTick);
    // To the score tick, never before the range start.
    void MoveTo(int nScoreTick);
    void MoveByBars(int nCount);
    // Back to the start of the play range.
    void ReadRange();
    // The engine set-up words and the instruments.
    void Activate();
    void PrepareStart();

    // The engine's notifications.
    void OnPeriod(int nTick);
    void OnTakenEvent(int nTick, void* pPayload);
    void OnBufferEmpty();
    void OnInputEvent() {}
    // After the engine stopped.
    void OnStopped();

    void ChaseTempo();
    void SendTempo();
    void SetTempoBpm(int nBpm);
    void RefreshInstruments();
    void ScrubTo(int nTick);

    void OnTrackInserted(CMidiTrack* pTrack);
    void OnTrackRemoved(CMidiTrack* pTrack);
    void OnEventRemoved(CMidiTrackEvent* pEvent);
    // The document goes: the controller lets go of it and stops playing it.
    void Detach(CMidi* pMidi);

private:
    CSystemSequence* SequenceOf(int nPart) const;
    // Each part's play order, built again.
    void CollectSequences();
    // The engine set-up of PrepareStart and RefreshInstruments.
    void SendSetupWords();
    static void Notify(CMidi* pMidi, int nCode);

    CMidi* m_pMidi;
    std::unique_ptr<CMidiPlayFeeder> m_pFeeder;
    int m_nRangeStart = -1;
    int m_nRangeEnd = -1;
    int m_nStopTick = -1;
    int m_nPosition = -1;
    std::vector<int> m_partPositions;
    std::vector<int> m_partEnds;
    int m_nPlayTick = -1;
    BOOL m_bRewound = TRUE;
    BOOL m_bLoop = FALSE;
    BOOL m_bScrub = FALSE;
    int m_nTempo;
    BOOL m_bTempoOverride = FALSE;
    CMidiSystem* m_pCurrentBar = nullptr;
    int m_nRepeatPass = 0;
    std::vector<std::unique_ptr<CSystemSequence>> m_sequences;
};

} // namespace tv
