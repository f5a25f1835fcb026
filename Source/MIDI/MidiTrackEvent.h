#pragma once
// The base of every event of the MIDI model. An event lives in one measure
// at two offsets from the start of the measure's bar: the played offset
// (moved by playback styles and note groups) and the written one. The
// measure owns its events; a detached event is held by whoever took it out.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiObject.h"

#include <memory>
#include <utility>
#include <vector>

namespace tv {

class CMidi;
class CMidiByteBuffer;
class CMidiInstrument;
class CMidiMeasure;
class CMidiNoteGroup;
class CMidiParam;
class CMidiRect;
class CMidiTrack;
class COperationManager;

class CMidiTrackEvent : public CMidiObject {
public:
    // Status bytes of the event kinds; channel events keep no channel bits.
    enum Status {
        statusNoteOff = 0x80,
        statusNoteOn = 0x90,
        statusKeyPressure = 0xA0,
        statusControl = 0xB0,
        statusProgram = 0xC0,
        statusChannelPressure = 0xD0,
        statusPitchBend = 0xE0,
        statusSysEx = 0xF0,
        statusSysCommon = 0xF7,
        statusMeta = 0xFF,
    };
    static constexpr int META_END_OF_TRACK = 0x2F;
    static constexpr int META_TEMPO = 0x51;
    static constexpr int CONTROLLER_SUSTAIN = 64;
    // Time kinds of the readers: as played or as written.
    enum TimeKind { timePlayed = 0, timeWritten = 1 };
    static constexpr int COLUMN_COUNT = 6;
    // The columns of the event list.
    enum Column { columnStatus, columnChannel, columnTime, columnDuration, columnPitch, columnP1, columnP2 };

    CMidiTrackEvent(int nId, int nStatus) : CMidiObject(nId), m_nStatus(nStatus) {}
    // Tells the producing note group; the measure has let the event go.
    ~CMidiTrackEvent() override;
    CMidiTrackEvent(const CMidiTrackEvent&) = delete;
    CMidiTrackEvent& operator=(const CMidiTrackEvent&) = delete;

    int GetStatus() const { return m_nStatus; }
    int GetPlayedOffset() const { return m_nPlayedOffset; }
    int GetWrittenOffset() const { return m_nWrittenOffset; }
    int GetOffset(int nKind) const { return nKind == timeWritten ? m_nWrittenOffset : m_nPlayedOffset; }
    CMidiMeasure* GetMeasure() const { return m_pMeasure; }
    CMidiNoteGroup* GetNoteGroup() const { return m_pNoteGroup; }
    void SetNoteGroup(CMidiNoteGroup* pGroup) { m_pNoteGroup = pGroup; }

    // Start of the bar plus the played offset; the event must be attached.
    int GetAbsoluteTime() const;
    // Start of the bar plus the written offset; 0 when detached.
    int GetAbsoluteWrittenTime() const;
    CMidiTrack* GetTrack() const;
    CMidi* GetMidi() const;
    // Both offsets through the virtual setters, so that events with an
    // end event move it too.
    BOOL SetOffsets(int nPlayed, int nWritten);
    BOOL IsEndOfTrack() const { return m_nStatus == statusMeta && GetNumber() == META_END_OF_TRACK; }
    CMidiTrackEvent* AsTrackEvent() override { return this; }
    // The event follows its score chunk again, by its status (a program
    // change that follows its instrument stays): the event, unchanged
    // without a chunk or measure; null for a status without a chunk kind.
    CMidiTrackEvent* SyncFromChunk();
    // The display name of a status byte; empty for one without a name.
    static CString GetStatusName(int nStatus);

    // An unattached copy with the same id, offsets and data; null in the base.
    virtual std::unique_ptr<CMidiTrackEvent> Clone() const { return nullptr; }
    // Controller number, system type or meta type; 0 here.
    virtual int GetNumber() const { return 0; }
    virtual BOOL HasDuration() const { return FALSE; }
    virtual CMidiTrackEvent* GetFirstPiece() { return this; }
    // The instrument of a channel event; null for the others.
    virtual CMidiInstrument* GetInstrument() const { return nullptr; }
    virtual BOOL SetPlayedOffset(int nOffset);
    virtual BOOL SetWrittenOffset(int nOffset);
    // Called by the measure that adopted the event; false when the event is
    // already attached there or the measure does not hold it.
    virtual BOOL Attach(CMidiMeasure* pMeasure);
    // Takes the event out of its measure and hands it back (null when the
    // event is not in that measure). bDelete tells that the caller drops it.
    virtual std::unique_ptr<CMidiTrackEvent> Detach(CMidiMeasure* pMeasure, BOOL bDelete);
    virtual int GetMessageCount() const { return 1; }
    virtual DWORD GetStatusWord(int /*nIndex*/) const { return static_cast<DWORD>(m_nStatus); }
    // Message i from 1 to the count; 0 or below: the closing message.
    virtual DWORD GetMessage(int nIndex) const = 0;
    virtual CString GetText() const { return CString(); }
    // The status byte and the data bytes as a file holds them, after the
    // delta time the writer puts first; false when the buffer cannot grow.
    virtual BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const = 0;
    // Kind 1 (as written) leaves out what a note group produced.
    virtual BOOL IsIncluded(int nKind) const { return nKind == timePlayed || m_pNoteGroup == nullptr; }
    virtual int GetColumnCount() const { return COLUMN_COUNT; }
    virtual CString GetColumnName(int nColumn) const;
    virtual CString GetColumnText(int nColumn, int nKind) const;
    // The editing parameter of a column, null for a column not edited:
    // here the time of an attached event.
    virtual std::unique_ptr<CMidiParam> CreateParam(int nColumn);
    // Records the parameter's value in a step of its own; false for a
    // parameter of another kind or column.
    virtual BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam);
    virtual void SyncInstrument(COperationManager* /*pManager*/) {}
    // Moves the event to an absolute tick with undo.
    virtual void SetTime(COperationManager* pManager, int nTick);
    // Deletes the event with undo.
    virtual void Delete(COperationManager* pManager);
    // Inserts a copy into a measure with undo; the kinds that can be copied
    // answer the copy.
    virtual CMidiTrackEvent* CopyTo(COperationManager* /*pManager*/, CMidiMeasure* /*pMeasure*/, int /*nOffset*/)
    {
        return nullptr;
    }

    // The items of the MIDI editor's lane views that show this event, one per
    // view, keyed by the view; the views own the items and keep the
    // registry in step. Adding under a view that has an item replaces it.
    CMidiRect* FindItemRect(const void* pView) const;
    void AddItemRect(const void* pView, CMidiRect* pRect);
    void RemoveItemRect(const void* pView);

protected:
    // A note read from a file as a note-off changes its status.
    void SetStatus(int nStatus) { m_nStatus = nStatus; }
    // A value the measure's order compares changed: the measure sorts
    // itself again at its next addition.
    void OnOrderKeyChanged();
    // An undo step around an edit; nothing for a null manager.
    static void BeginStep(COperationManager* pManager, UINT nNameId);
    static void EndStep(COperationManager* pManager);

private:
    int m_nStatus;
    int m_nPlayedOffset = 0;
    int m_nWrittenOffset = 0;
    CMidiNoteGroup* m_pNoteGroup = nullptr;
    CMidiMeasure* m_pMeasure = nullptr;
    std::vector<std::pair<const void*, CMidiRect*>> m_itemRects;
};

} // namespace tv
