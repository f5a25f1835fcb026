#pragma once
// Events with a length: a note-on (CMidiNote) and the end event that is its
// note-off. Both sit in measure lists at their own offsets. A note longer
// than the rest of its measure is held as tied pieces, one per measure,
// linked in time order; only the last piece has the end event.

#include "MIDI/MidiEvent.h"

namespace tv {

class CMidiDurationEndEvent;

class CMidiDurationEvent : public CMidiEvent {
public:
    CMidiDurationEvent(int nId, int nStatus, int nEndStatus) : CMidiEvent(nId, nStatus), m_nEndStatus(nEndStatus) {}
    // Deletes the end event when it still names this event.
    ~CMidiDurationEvent() override;

    int GetEndStatus() const { return m_nEndStatus; }
    CMidiDurationEndEvent* GetEndEvent() const { return m_pEndEvent; }
    int GetPlayedDuration() const { return m_nPlayedDuration; }
    int GetWrittenDuration() const { return m_nWrittenDuration; }

    BOOL HasDuration() const override { return TRUE; }
    BOOL SetPlayedOffset(int nOffset) override;
    BOOL SetWrittenOffset(int nOffset) override;
    BOOL Attach(CMidiMeasure* pMeasure) override;
    std::unique_ptr<CMidiTrackEvent> Detach(CMidiMeasure* pMeasure, BOOL bDelete) override;

    // Creates, moves or deletes the end event to match the length.
    virtual void UpdateEndEvent();
    // A negative played length means no end event.
    virtual BOOL SetPlayedDuration(int nLength);
    virtual BOOL SetWrittenDuration(int nLength);
    void SetDurations(int nPlayed, int nWritten);
    // Links an end event and places it after this event in its measure; a
    // detached event keeps none.
    void SetEndEvent(std::unique_ptr<CMidiDurationEndEvent> pEnd);
    // Unlinks the end event and hands it over, taken out of its measure.
    std::unique_ptr<CMidiDurationEndEvent> ReleaseEndEvent();
    void DeleteEndEvent();
    std::unique_ptr<CMidiDurationEndEvent> CreateEndEvent() const;

protected:
    // Places the linked end event at the ends of both lengths.
    void PlaceEndEvent();

private:
    friend class CMidiDurationEndEvent;

    int m_nEndStatus;
    CMidiDurationEndEvent* m_pEndEvent = nullptr;
    int m_nPlayedDuration = 0;
    int m_nWrittenDuration = 0;
};

class CMidiNote;

class CMidiDurationEndEvent : public CMidiTrackEvent {
public:
    CMidiDurationEndEvent(int nId, int nStatus) : CMidiTrackEvent(nId, nStatus) {}
    // Clears the start event's link when it still names this one.
    ~CMidiDurationEndEvent() override;

    CMidiDurationEvent* GetStartEvent() const { return m_pStartEvent; }
    // The first piece of a split note; null otherwise.
    CMidiNote* GetFirstPieceOfNote() const { return m_pFirstPiece; }
    void SetFirstPieceOfNote(CMidiNote* pNote) { m_pFirstPiece = pNote; }

    int GetMessageCount() const override;
    DWORD GetStatusWord(int nIndex) const override;
    DWORD GetMessage(int nIndex) const override;

private:
    friend class CMidiDurationEvent;

    CMidiDurationEvent* m_pStartEvent = nullptr;
    CMidiNote* m_pFirstPiece = nullptr;
};

class CMidiNote : public CMidiDurationEvent {
public:
    CMidiNote(int nId, int nKey, int nVelocity, int nOffset, int nDuration);
    // The factory form: the status and zeros.
    CMidiNote(int nId, int nStatus);
    // A copy of the note's values without links; written length 0.
    CMidiNote(int nId, const CMidiNote& note);
    // Unlinks the tied neighbours, which mend their end events.
    ~CMidiNote() override;

    int GetKey() const { return m_nKey; }
    void SetPitch(int nKey);
    int GetVelocity() const { return m_nVelocity; }
    int GetWrittenVelocity() const { return m_nWrittenVelocity; }
    int GetOffVelocity() const { return m_nOffVelocity; }
    int GetWrittenOffVelocity() const { return m_nWrittenOffVelocity; }
    int GetVoice() const { return m_nVoice; }
    void SetVoice(int nVoice) { m_nVoice = nVoice; }

    // Tied pieces.
    CMidiNote* GetPrevPiece() const { return m_pPrevPiece; }
    CMidiNote* GetNextPiece() const { return m_pNextPiece; }
    // Link one neighbour both ways, unlinking former neighbours.
    void SetNextPiece(CMidiNote* pNote);
    void SetPrevPiece(CMidiNote* pNote);
    CMidiNote* GetFirstTiedPiece();
    CMidiNote* GetLastTiedPiece();
    CMidiDurationEndEvent* GetLastEndEvent();
    // The sum over all pieces, from the first; kind 1 the written lengths.
    int GetTotalDuration(int nKind);

    CMidiTrackEvent* GetFirstPiece() override { return GetFirstTiedPiece(); }
    void SetInstrument(CMidiInstrument* pInstrument) override;
    // Counts note use with event use.
    void SetInstrumentCounted(CMidiInstrument* pInstrument);
    DWORD GetStatusWord(int nIndex) const override;
    DWORD GetMessage(int nIndex) const override;
    // The end event always sits with the last piece.
    void UpdateEndEvent() override;

private:
    int m_nKey = 0;
    int m_nVelocity = 0;
    int m_nWrittenVelocity = 0;
    int m_nOffVelocity = 0;
    int m_nWrittenOffVelocity = 0;
    CMidiNote* m_pPrevPiece = nullptr;
    CMidiNote* m_pNextPiece = nullptr;
    int m_nVoice = -1;
};

} // namespace tv
