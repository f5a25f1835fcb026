#pragma once
// The playback state of one MIDI document: its flags, the start of its play
// range and its play position in score ticks. There is no sequencer behind
// it yet: it never plays by itself, and a move only sets the position.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMidi;
class CMidiTrackEvent;

class CMidiPlayController {
public:
    // Told of every position the controller takes (the mini console
    // shows it); one process-wide listener, null for none.
    using PositionListener = void (*)(CMidi* pMidi);
    static void SetPositionListener(PositionListener pfnListener);

    // Reads the document's play range.
    explicit CMidiPlayController(CMidi* pMidi);

    // An event leaves its measure; the controller holds none to drop yet.
    void ForgetEvent(const CMidiTrackEvent* /*pEvent*/) {}

    void EnsureFeeder() { m_bHasFeeder = TRUE; }
    BOOL HasFeeder() const { return m_bHasFeeder; }
    // Recording is not offered on this platform.
    BOOL HasRecorder() const { return FALSE; }
    void DeleteRecorder() {}
    BOOL IsRecording() const { return FALSE; }

    BOOL IsPlaying() const { return m_bPlaying; }
    // The playback window's engine started or stopped with this controller.
    void SetPlaying(BOOL bPlaying) { m_bPlaying = bPlaying; }
    BOOL IsPositionDriven() const { return m_bPositionDriven; }
    void SetPositionDriven(BOOL bDriven) { m_bPositionDriven = bDriven; }
    // Set when the position went back to the range start.
    BOOL IsAtStart() const { return m_bAtStart; }
    // Back to the start of the play range (-1 when the range starts the
    // piece).
    void ReadRange();

    // The score position; negative before the start.
    int GetPosition() const { return m_nPosition; }
    // Stores the position and tells the listener.
    void SetPosition(int nScoreTick);
    // To the score tick, never before the range start nor before 0.
    void MoveTo(int nScoreTick);

private:
    CMidi* m_pMidi;
    BOOL m_bHasFeeder = FALSE;
    BOOL m_bPlaying = FALSE;
    BOOL m_bPositionDriven = FALSE;
    BOOL m_bAtStart = TRUE;
    int m_nRangeStart = -1;
    int m_nPosition = -1;
};

} // namespace tv
