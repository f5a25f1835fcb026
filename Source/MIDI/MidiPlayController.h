#pragma once
// The playback state of one MIDI document. There is no sequencer behind it
// yet: it keeps the flags the document reads and never plays.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMidiTrackEvent;

class CMidiPlayController {
public:
    // An event leaves its measure; the controller holds none to drop yet.
    void ForgetEvent(const CMidiTrackEvent* /*pEvent*/) {}

    void EnsureFeeder() { m_bHasFeeder = TRUE; }
    BOOL HasFeeder() const { return m_bHasFeeder; }
    // Recording is not offered on this platform.
    BOOL HasRecorder() const { return FALSE; }
    void DeleteRecorder() {}
    BOOL IsRecording() const { return FALSE; }

    BOOL IsPlaying() const { return FALSE; }
    BOOL IsPositionDriven() const { return m_bPositionDriven; }
    void SetPositionDriven(BOOL bDriven) { m_bPositionDriven = bDriven; }
    // Set when the position went back to the range start.
    BOOL IsAtStart() const { return m_bAtStart; }
    void ReadRange() { m_bAtStart = TRUE; }

private:
    BOOL m_bHasFeeder = FALSE;
    BOOL m_bPositionDriven = FALSE;
    BOOL m_bAtStart = TRUE;
};

} // namespace tv
