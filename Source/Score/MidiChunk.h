#pragma once
// The MIDI events a score carries without notation of their own (control
// and program changes, pitch bends, pressures, system exclusive and meta
// events): measure chunks holding the values of their event as one state
// that undo saves and restores whole. Every change goes through SetState so
// that the MIDI partner follows.

#include "Mac/MacMFC/String.h"
#include "Score/MeasureChunk.h"
#include "Score/ObjectTags.h"

#include <vector>

namespace tv {

class CMidiChunk;
class CMidiControlEvent;
class CMidiSystem;

// The values of a MIDI event chunk.
struct CMidiChunkState {
    LONG kind = 0;       // the chunk's tag
    int nTime = 0;       // from the measure's start, score duration units
    int nVoice = -1;     // 0 .. 3 of the staff, -1 none
    int nDetail = 0;     // meta type or status byte; 0 for the other kinds
    int nValue1 = 0;     // controller, key, bend value or program
    int nValue2 = 0;     // controller value or pressure
    std::vector<BYTE> data;   // system-exclusive and meta data
    bool operator==(const CMidiChunkState&) const = default;
};

// A score object that emits a fixed number of control changes, numbered
// from 0, and the MIDI control events that play them (not owned).
class IControlChange {
public:
    IControlChange() = default;
    // Every listener forgets its source.
    virtual ~IControlChange();
    IControlChange(const IControlChange&) = delete;
    IControlChange& operator=(const IControlChange&) = delete;

    virtual int GetEventCount() const = 0;
    virtual int GetEventVoice(int nIndex) const = 0;
    virtual int GetEventController(int nIndex) const = 0;
    virtual int GetEventValue(int nIndex) const = 0;
    virtual void SetEventValue(COperationManager* pRecorder, int nIndex, int nValue) = 0;
    virtual int GetEventTime(int nIndex) const = 0;
    // A listening event moved to the time (score units) of the bar.
    virtual void MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nIndex, int nTime) = 0;
    // The MIDI event chunk that is the source; null for the pedals.
    virtual CMidiChunk* GetMidiChunk() { return nullptr; }

    // Appends the event as number nIndex; nothing when it listens already.
    void AddListener(CMidiControlEvent* pEvent, int nIndex);
    // The event forgets its source and number.
    void RemoveListener(CMidiControlEvent* pEvent);
    CMidiControlEvent* GetFirstListener() const;
    const std::vector<CMidiControlEvent*>& GetListeners() const { return m_listeners; }

private:
    std::vector<CMidiControlEvent*> m_listeners;
};

// A chunk whose MIDI partner moved into the bar follows into its staff's
// measure of the system synchronised with the bar, through the recorder;
// FALSE when it must move but has no staff or no such measure.
BOOL FollowMidiBar(CMeasureChunk* pChunk, COperationManager* pRecorder, CMidiSystem* pBar);
// A chunk whose listening event moved to the time (score units) of the bar
// follows into the bar's measure, then moves to the position of the time
// where it may stand there.
void MoveChunkToMidiTime(CMeasureChunk* pChunk, COperationManager* pRecorder, CMidiSystem* pBar, int nTime);

class CMidiChunk : public CMeasureChunk {
public:
    static BOOL MatchesTag(LONG tag);

    // No voice, no values.
    CMidiChunk(int nId, LONG tag, int nDetail = 0);

    // Base body, then detail, time and the voice as one signed byte; then
    // the kind's values: 'ctrl' controller and value, 'chpr' pressure,
    // 'kepr' pressure and key, 'bend' value (4 bytes each), 'pchg' the
    // program (1 byte), 'sysx' and 'meta' their data as a block.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // The state is recorded first, so that undo brings the values back.
    BOOL Delete(COperationManager* pRecorder) override;
    void SetVoice(COperationManager* pRecorder, int nVoice) override;
    int GetVoice() const override { return m_state.nVoice; }
    // The detail, so that a deleted event comes back with it.
    int GetCreateParam() const override { return m_state.nDetail; }
    // Invisible: no drawing, no display items, no tool.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override { return 0; }
    // The copy lands nPositionOffset further on, in the staff's next
    // measures past the end; nothing past the last.
    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;

    const CMidiChunkState& GetState() const { return m_state; }
    // Recorded with a history, else set directly.
    void ApplyState(COperationManager* pRecorder, const CMidiChunkState& state);
    int GetTime() const { return m_state.nTime; }
    // The data block of system-exclusive and meta chunks, through
    // ApplyState; nothing for the same bytes.
    void SetData(COperationManager* pRecorder, const std::vector<BYTE>& data);
    // The partner moved to a time of the bar: the chunk follows into the
    // measure of its staff synchronised with the bar, then to the time.
    void MoveToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nTime);
    // No undo; the x position and the partner's offsets follow.
    void SetTimeDirect(int nTime);

    // Inserts a chunk of the tag at x with the create parameter in the
    // caller's step (without a recorder directly) and gives it the state;
    // null when it was not made.
    static CMidiChunk* CreateWithState(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nPosition,
                                       const CMidiChunkState& state);

protected:
    // The event that plays the chunk: its MIDI partner.
    virtual CMidiTrackEvent* GetPlayingEvent() const;
    // The playing event follows the chunk again; its measure is queued.
    void RefillPlayingEvent();
    // One value changed through ApplyState; nothing when it is unchanged.
    void ChangeValue(COperationManager* pRecorder, int CMidiChunkState::*pMember, int nValue);
    // The direct twin of ApplyState, for its atom: all seven values, the
    // data replaced; the playing event re-reads them from the chunk and
    // its measure is queued for rendering.
    friend struct CMeasureSymbolValueAtoms;
    void SetState(const CMidiChunkState& state);

private:
    CMidiChunkState m_state;
};

// 'ctrl': controller and value, played by the control events listening.
class CControlEvChunk : public CMidiChunk, public IControlChange {
public:
    static constexpr LONG TAG = TAG_CONTROL_CHANGE;
    explicit CControlEvChunk(int nId) : CMidiChunk(nId, TAG) {}

    int GetEventCount() const override { return 1; }
    int GetEventVoice(int nIndex) const override;
    int GetEventController(int nIndex) const override;
    int GetEventValue(int nIndex) const override;
    void SetEventValue(COperationManager* pRecorder, int nIndex, int nValue) override;
    int GetEventTime(int nIndex) const override;
    void MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nIndex, int nTime) override;
    CMidiChunk* GetMidiChunk() override { return this; }

    static CControlEvChunk* Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime, int nVoice,
                                   int nController, int nValue);

protected:
    // The first listener.
    CMidiTrackEvent* GetPlayingEvent() const override;
};

// 'chpr'; 'kepr' adds the key.
class CChanPressureChunk : public CMidiChunk {
public:
    static constexpr LONG TAG = TAG_CHANNEL_PRESSURE;
    static BOOL MatchesTag(LONG tag) { return tag == TAG || tag == TAG_KEY_PRESSURE; }
    explicit CChanPressureChunk(int nId, LONG tag = TAG) : CMidiChunk(nId, tag) {}

    void SetPressure(COperationManager* pRecorder, int nPressure);

    static CChanPressureChunk* Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime,
                                      int nVoice, int nPressure);
};

class CKeyPressureChunk : public CChanPressureChunk {
public:
    static constexpr LONG TAG = TAG_KEY_PRESSURE;
    explicit CKeyPressureChunk(int nId) : CChanPressureChunk(nId, TAG) {}

    void SetKey(COperationManager* pRecorder, int nKey);

    static CKeyPressureChunk* Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime, int nVoice,
                                     int nPressure, int nKey);
};

class CPitchBendChunk : public CMidiChunk {
public:
    static constexpr LONG TAG = TAG_PITCH_BEND;
    explicit CPitchBendChunk(int nId) : CMidiChunk(nId, TAG) {}

    void SetValue(COperationManager* pRecorder, int nValue);

    static CPitchBendChunk* Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime, int nVoice,
                                   int nValue);
};

// 'pchg', the one MIDI chunk shown: a mark under the staff.
class CProgramChangeChunk : public CMidiChunk {
public:
    static constexpr LONG TAG = TAG_PROGRAM_CHANGE;
    static constexpr int PLACEMENT = 0x08800C00;
    static constexpr int PLACEMENT_LOWER_VOICES = 0x087FFC00;
    explicit CProgramChangeChunk(int nId) : CMidiChunk(nId, TAG) {}

    // The mark above the staff for voices 1 and 2, below for 3 and 4;
    // nothing when printing.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    void SetProgram(COperationManager* pRecorder, int nProgram);
    // Where the mark stands: voices 2 and 3 a little lower.
    int GetMarkPlacement() const;

    static CProgramChangeChunk* Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime,
                                       int nVoice, int nProgram);
};

// 'sysx': the status byte (0xF0 or 0xF7) is the detail.
class CSysExEvChunk : public CMidiChunk {
public:
    static constexpr LONG TAG = TAG_SYSTEM_EXCLUSIVE;
    CSysExEvChunk(int nId, int nStatus) : CMidiChunk(nId, TAG, nStatus) {}

    // The detail is the system type: 0xF0 for system exclusive, else the
    // type of a system-common message, whose data follow without it.
    static CSysExEvChunk* Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nStatus, int nTime,
                                 const std::vector<BYTE>& data);
};

// 'meta': the meta type is the detail; the staff keeps its name in one of
// type 3 that is never copied.
class CMetaEvChunk : public CMidiChunk {
public:
    static constexpr LONG TAG = TAG_META;
    static constexpr int TYPE_TRACK_NAME = 3;
    CMetaEvChunk(int nId, int nType) : CMidiChunk(nId, TAG, nType) {}

    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;

    // Without a history the chunk is inserted and set directly.
    static CMetaEvChunk* Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nType, int nTime,
                                const std::vector<BYTE>& data);
    static CMetaEvChunk* CreateText(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nType, int nTime,
                                    const CString& strText);
    CString GetText() const;
    void SetText(COperationManager* pRecorder, const CString& strText);
    // No undo.
    void SetTextDirect(const CString& strText);
};

} // namespace tv
