#pragma once
// Events with a length: a note-on (CMidiNote) and the end event that is its
// note-off. Both sit in measure lists at their own offsets. A note longer
// than the rest of its measure is held as tied pieces, one per measure,
// linked in time order; only the last piece has the end event.

#include "MIDI/MidiEvent.h"

#include <utility>
#include <vector>

namespace tv {

class CMidiDurationEndEvent;
class CMidiNoteGroup;
class CNoteBaseChunk;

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
    // The closing message's file bytes.
    virtual BOOL WriteSmfOff(CMidiByteBuffer& buffer, int nKind) const = 0;
    // Column 3: the length of the kind as measures, beats and ticks of the
    // bar, "%d:%d:%04d"; empty when detached.
    CString GetColumnText(int nColumn, int nKind) const override;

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

    // Not a note: the note-off that ends one.
    static BOOL Matches(const CMidiTrackEvent& event) { return event.GetStatus() == statusNoteOff && !event.HasDuration(); }

    int GetMessageCount() const override;
    DWORD GetStatusWord(int nIndex) const override;
    DWORD GetMessage(int nIndex) const override;
    // A start event that is not included still ends a split note whose
    // first piece is.
    BOOL IsIncluded(int nKind) const override;
    // The start event's closing bytes, or the first piece's when the start
    // is not included.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    // Edits the note through its first tied piece; a time becomes the
    // note's length up to that time.
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;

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

    // A note-on, or a note read as a note-off.
    static BOOL Matches(const CMidiTrackEvent& event) { return CMidiEvent::Matches(event) && event.HasDuration(); }

    int GetKey() const { return m_nKey; }
    // Clamped to 0 to 127.
    void SetPitch(int nKey);
    int GetVelocity() const { return m_nVelocity; }
    int GetWrittenVelocity() const { return m_nWrittenVelocity; }
    int GetOffVelocity() const { return m_nOffVelocity; }
    int GetWrittenOffVelocity() const { return m_nWrittenOffVelocity; }
    // Each clamped to 0 to 127; bAllPieces: on every tied piece too.
    void SetVelocities(int nPlayed, int nWritten, BOOL bAllPieces);
    void SetOffVelocities(int nPlayed, int nWritten, BOOL bAllPieces);
    void SetVelocity(int nVelocity, BOOL bAllPieces);
    void SetWrittenVelocity(int nVelocity, BOOL bAllPieces);
    void SetOffVelocity(int nVelocity, BOOL bAllPieces);
    // The note head's voice when there is one.
    int GetVoice() const;
    void SetVoice(int nVoice) { m_nVoice = nVoice; }
    CNoteBaseChunk* GetNoteChunk() const;
    // Links both ways and takes the head's voice.
    void SyncWithChunk(CNoteBaseChunk* pHead);
    // The first and the last score note the last notation of the note made,
    // its tied pieces between them; null when it made none. Read while that
    // notation runs: the score may drop them later.
    CNoteBaseChunk* GetFirstScoreNote() const { return m_pFirstScoreNote; }
    CNoteBaseChunk* GetLastScoreNote() const { return m_pLastScoreNote; }
    void SetScoreNotes(CNoteBaseChunk* pFirst, CNoteBaseChunk* pLast)
    {
        m_pFirstScoreNote = pFirst;
        m_pLastScoreNote = pLast;
    }
    // After a new notation of a note that had a head: the score notes it
    // made, the first and its tied successors up to the last, take over
    // the old head's stem length, articulations and fermata, and the
    // played velocity, in one step. Nothing without an old head.
    void CopyToScoreNotes(COperationManager* pManager) const;

    // Changes with undo. A note with a head changes through the head.
    void ChangeNote(COperationManager* pManager, int nKey, int nVelocity);
    void ChangeKey(COperationManager* pManager, int nKey) { ChangeNote(pManager, nKey, m_nVelocity); }
    void ChangeVelocity(COperationManager* pManager, int nVelocity) { ChangeNote(pManager, m_nKey, nVelocity); }
    // The played length of all pieces; bars are added up to its end.
    void SetTotalDuration(COperationManager* pManager, int nLength);
    // Both at once, the note moving to the measure of the tick.
    void SetTimeAndDuration(COperationManager* pManager, int nTick, int nLength);
    // In a step of its own; the new note, null when none could be made.
    static CMidiNote* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, CMidiInstrument* pInstrument,
                             int nOffset, int nLength, int nKey, int nVelocity);
    CMidiNote* CopyWithLength(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset, int nLength);
    // Renders the stale events of the note's measure now.
    void FlushMeasure();

    // The values the undo atoms keep: key with note-on velocity, and the
    // played length of all pieces.
    std::pair<int, int> GetKeyAndVelocity() const { return {m_nKey, m_nVelocity}; }
    int GetPlayedTotalDuration() const;

    // The groups holding the note, in attach order; each pair keeps the
    // group's side too. True when the call changed the note's list.
    BOOL AddNoteGroup(CMidiNoteGroup* pGroup);
    BOOL RemoveNoteGroup(CMidiNoteGroup* pGroup);
    const std::vector<CMidiNoteGroup*>& GetNoteGroups() const { return m_noteGroups; }
    // The rendering rule over the note's groups.
    BOOL IsRenderedBy(const CMidiNoteGroup* pGroup) const;

    // Notes that render one notated note, in time order.
    CMidiNote* GetPrevChained() const { return m_pPrevChained; }
    CMidiNote* GetNextChained() const { return m_pNextChained; }
    // Link one neighbour both ways, unlinking former neighbours.
    void SetNextChained(CMidiNote* pNote);
    void SetPrevChained(CMidiNote* pNote);
    // Key, velocities, offsets, played length and voice of the other note,
    // leaving this note's chain, on the other's instrument.
    void CopyFrom(const CMidiNote& other);
    // Octave, diatonic step (0 to 6) and whether the step is raised.
    struct KeySplit {
        int nOctave;
        int nStep;
        BOOL bSharp;
    };
    static KeySplit SplitKey(int nKey);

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
    // Any note of its pieces and chain.
    BOOL IsSelected() const override;
    BOOL IsMarked() const override;
    // Every note of its pieces and chain.
    void SetInstrument(CMidiInstrument* pInstrument) override;
    // Counts note use with event use.
    void SetInstrumentCounted(CMidiInstrument* pInstrument);
    DWORD GetStatusWord(int nIndex) const override;
    DWORD GetMessage(int nIndex) const override;
    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    CString GetText() const override;
    // Kind 1 leaves out what note groups made and grace notes; no kind
    // has a piece of no length at the bar's end.
    BOOL IsIncluded(int nKind) const override;
    // The key transposed by the instrument and clamped; the velocity of
    // the kind.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    // The note-off carries the note-on velocity.
    BOOL WriteSmfOff(CMidiByteBuffer& buffer, int nKind) const override;
    // Velocity 0 makes a note-off with velocities 64.
    BOOL ReadData(CMidiByteBuffer& buffer) override;
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    // The length and the key and velocity first, so that undo brings
    // them back.
    void Delete(COperationManager* pManager) override;
    // The head moves to the event's stem of the voice; a head alone on its
    // stem takes the stem along when the voice has none.
    void SetVoice(COperationManager* pManager, int nVoice) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;
    // The end event always sits with the last piece.
    void UpdateEndEvent() override;

private:
    // The direct twins of ChangeNote and SetTotalDuration, for their atoms.
    friend struct CMidiValueAtoms;
    friend class COpMidiEventDurationChg;
    void ApplyKeyAndVelocity(const std::pair<int, int>& value);
    void PlaceTotalDuration(int nLength);
    // Every tied piece before and after this one, this one included.
    template <typename Function>
    void ForEachPiece(Function function);
    // Every note of the pieces and the chain: back along the tied pieces,
    // else the chain, then forward the same way; false from function stops.
    template <typename Note, typename Function>
    static BOOL AnyLinked(Note& start, Function function);
    BYTE GetKeyByte() const;
    // Two of the four velocities, clamped.
    void SetVelocityPair(int CMidiNote::*pPlayed, int CMidiNote::*pWritten, int nPlayed, int nWritten,
                         BOOL bAllPieces);

    int m_nKey = 0;
    int m_nVelocity = 0;
    int m_nWrittenVelocity = 0;
    int m_nOffVelocity = 0;
    int m_nWrittenOffVelocity = 0;
    CMidiNote* m_pPrevPiece = nullptr;
    CMidiNote* m_pNextPiece = nullptr;
    CMidiNote* m_pPrevChained = nullptr;
    CMidiNote* m_pNextChained = nullptr;
    int m_nVoice = -1;
    std::vector<CMidiNoteGroup*> m_noteGroups;
    CNoteBaseChunk* m_pFirstScoreNote = nullptr;
    CNoteBaseChunk* m_pLastScoreNote = nullptr;
};

} // namespace tv
