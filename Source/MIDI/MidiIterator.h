#pragma once
// The walk over MIDI events in time order, shared by the track iterator
// and the flat iterator that merges track iterators. A position is an
// event, or a bar marker (no event) where the play order jumps; times are
// ticks of the document's division, played (kind 0) or written (kind 1),
// counted along the play order when one is followed.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMidiMeasure;
class CMidiPart;
class CMidiSystem;
class CMidiTrackEvent;

class IMidiIterator {
public:
    virtual ~IMidiIterator() = default;

    // Positions so that the next Next yields the first event at or after
    // the tick (forward) or the last one before it (backward); a negative
    // tick only resets.
    virtual void Seek(int nKind, int nTick) = 0;
    virtual void SetDirectionAndSeek(BOOL bForward, int nKind, int nTick) = 0;
    // One event, or one bar marker, on in the current direction; whether
    // the iterator stands on a position.
    virtual BOOL Next() = 0;
    virtual CMidiSystem* GetBar() const = 0;
    // Before the start: the smallest int going forward, the largest going
    // backward; at the end the other way round.
    virtual int GetTime(int nKind) const = 0;
    int GetPlayedTime() const { return GetTime(0); }
    virtual BOOL IsBeforeStart() const = 0;
    virtual BOOL IsAtEnd() const = 0;
    BOOL IsValid() const { return !IsBeforeStart() && !IsAtEnd(); }
    virtual BOOL IsForward() const = 0;

    // The position.
    CMidiTrackEvent* GetEvent() const { return m_pEvent; }
    // +1 when reached going forward, -1 going backward.
    int GetStep() const { return m_nStep; }
    BOOL IsBarMarker() const { return m_pEvent == nullptr && m_pMeasure != nullptr; }
    // The marker's measure, or else the event's.
    CMidiMeasure* GetMeasure() const;
    CMidiPart* GetPart() const;
    // The bar start of the position's measure plus the event's played
    // offset; without a measure the event's absolute time. Ticks of the
    // bars, not of the play order.
    int GetPositionTime() const;
    void SetEvent(CMidiTrackEvent* pEvent, int nStep);
    // Keeps the bar's measure only for a marker or an event of another
    // measure (one a repeat-last measure plays).
    void Set(CMidiTrackEvent* pEvent, CMidiMeasure* pBarMeasure, int nStep);
    void ClearPosition();

protected:
    void CopyPositionFrom(const IMidiIterator& other);

private:
    CMidiMeasure* m_pMeasure = nullptr;
    CMidiTrackEvent* m_pEvent = nullptr;
    int m_nStep = 0;
};

} // namespace tv
