#pragma once
// Channel-voice events: they play on an instrument, which gives their
// channel and port and counts the events that use it. Besides their engine
// messages they write their own file bytes, name and show the columns of
// the event list and change their values with undo.

#include "MIDI/MidiTrackEvent.h"
#include "Resources/MidiNames.h"

#include <functional>
#include <initializer_list>

namespace tv {

class CMidiByteBuffer;
class CMidiParam;
class IControlChange;

// A data byte: below 0 gives 0, above 127 gives 127.
int ClampMidiData(int nValue);

// The event as the kind, null when it is of another kind.
template <class T>
T* EventCast(CMidiTrackEvent* pEvent)
{
    return pEvent != nullptr && T::Matches(*pEvent) ? static_cast<T*>(pEvent) : nullptr;
}
template <class T>
const T* EventCast(const CMidiTrackEvent* pEvent)
{
    return pEvent != nullptr && T::Matches(*pEvent) ? static_cast<const T*>(pEvent) : nullptr;
}

class CMidiEvent : public CMidiTrackEvent {
public:
    static constexpr int CONTROLLER_VOLUME = 7;
    static constexpr int CONTROLLER_PAN = 10;

    using CMidiTrackEvent::CMidiTrackEvent;
    // Gives back the instrument use.
    ~CMidiEvent() override;

    // Every channel-voice kind, notes included (a note read as a note-off
    // keeps the note-off status); not the end event of a note.
    static BOOL Matches(const CMidiTrackEvent& event);

    CMidiInstrument* GetInstrument() const override { return m_pInstrument; }
    // Moves the use counts of the instrument and of the event's track; no undo.
    virtual void SetInstrument(CMidiInstrument* pInstrument);
    // The score voice of a partner chunk (0 to 3), else the instrument's
    // channel; -1 without either.
    virtual int GetChannelOrVoice() const;
    DWORD GetStatusWord(int nIndex) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    void Delete(COperationManager* pManager) override;

    // The status byte and the data bytes of each message, a zero delta
    // time before each after the first.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    // The data bytes of a file message, the cursor on the first; false
    // when the data ends before them.
    virtual BOOL ReadData(CMidiByteBuffer& buffer) = 0;
    // Column 1: the channel, or the voice of a score partner.
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    // Takes the instrument of the program change in force on its channel
    // and port, when that is another one.
    void SyncInstrument(COperationManager* pManager) override;
    // The voice of the partner chunk: nothing without one.
    virtual void SetVoice(COperationManager* pManager, int nVoice);
    // Moves the event to the document's instrument of the channel, made
    // when there is none; recorded when the manager records.
    virtual void SetChannel(COperationManager* pManager, int nChannel);
    // Recorded when the manager records, else set directly.
    virtual void ChangeInstrument(COperationManager* pManager, CMidiInstrument* pInstrument);

    // The instrument's channel for the undo atoms; -1 without one.
    int GetChannel() const;
    // The instrument by its id for the undo atoms; 0 for none.
    int GetInstrumentId() const;

protected:
    // A numeric parameter's value handed to apply in a step of its own;
    // false for a parameter that is not numeric.
    static BOOL ApplyNumericParam(COperationManager* pManager, CMidiParam* pParam, UINT nStepId,
                                  const std::function<void(int)>& apply);
    // A numeric column-5 or pitch parameter of 0 to 127.
    std::unique_ptr<CMidiParam> MakeDataParam(int nValue, int nColumn);
    // The instrument, for subclasses that count their uses themselves.
    void StoreInstrument(CMidiInstrument* pInstrument) { m_pInstrument = pInstrument; }
    // Offsets and instrument of this event on a clone.
    void CopyBaseTo(CMidiEvent& clone) const;
    // The status byte with the instrument's channel.
    BYTE GetChannelStatus(int nStatus) const;
    // Inserts an empty event of the status into a MIDI measure in the open
    // step, with the instrument; null when it could not be made.
    static CMidiEvent* InsertEmpty(COperationManager* pManager, CMidiMeasure* pMeasure, CMidiInstrument* pInstrument,
                                   int nOffset, int nStatus);

private:
    // The direct twins of SetChannel and ChangeInstrument, for their atoms.
    friend struct CMidiValueAtoms;
    void ApplyChannel(int nChannel);
    // False, changing nothing, when the document has no instrument of a
    // non-zero id.
    bool SetInstrumentById(int nId);

    CMidiInstrument* m_pInstrument = nullptr;
};

// Appends the bytes; false when the buffer cannot grow.
BOOL WriteMidiBytes(CMidiByteBuffer& buffer, std::initializer_list<BYTE> bytes);

// The value of a controller with its number, as its undo atom keeps it.
struct CMidiControlValue {
    int nController;
    int nValue;
    bool operator==(const CMidiControlValue&) const = default;
};

class CMidiControlEvent : public CMidiEvent {
public:
    explicit CMidiControlEvent(int nId) : CMidiEvent(nId, statusControl) {}
    CMidiControlEvent(int nId, int nController, int nValue);
    // Leaves the list of its source.
    ~CMidiControlEvent() override;
    static BOOL Matches(const CMidiTrackEvent& event) { return event.GetStatus() == statusControl; }

    // The score object whose event number nIndex this event plays; set by
    // the source's listener list, null and -1 for none.
    IControlChange* GetControlSource() const { return m_pControlSource; }
    int GetControlIndex() const { return m_nControlIndex; }
    void SetControlSource(IControlChange* pSource, int nIndex);

    int GetController() const { return m_nController; }
    int GetValue() const { return m_nValue; }
    // Either change may move a sustain event among the events of its offset.
    void SetController(int nController);
    // 14 bits for controllers 0 to 31 (the coarse value in the upper
    // seven), 7 bits for the others; no undo.
    void SetValue(int nValue);
    void SetLowByte(int nByte);
    void SetHighByte(int nByte);
    // The coarse value of a 14-bit controller, the fine one of 32 to 63,
    // else the value.
    int GetValue7() const;
    BOOL IsFourteenBit() const { return m_nController >= 0 && m_nController <= 31; }
    BOOL IsSevenBit() const { return !IsFourteenBit(); }
    CMidiControlValue GetControl() const { return {m_nController, m_nValue}; }
    void SetControlValue(const CMidiControlValue& control);
    // Nothing when both are unchanged; recorded when the manager records.
    // A source takes the value first and hands it on.
    void SetControl(COperationManager* pManager, int nController, int nValue);
    // "@ Bank" and on, the number clamped to 0 to 127.
    static CString GetControllerName(int nController);

    int GetNumber() const override { return m_nController; }
    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    // Index 2 and on of a 14-bit controller: the fine message on
    // controller + 32; a closing index: 0.
    DWORD GetMessage(int nIndex) const override;
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    BOOL ReadData(CMidiByteBuffer& buffer) override;
    int GetColumnCount() const override;
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    // With a source, the source's change moves to the tick's place in the
    // bar that holds it (nothing without one); else the event moves.
    void SetTime(COperationManager* pManager, int nTick) override;
    // A MIDI event chunk as source deletes itself; else the event goes.
    void Delete(COperationManager* pManager) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    // In a step of its own; the new event, null when none could be made.
    static CMidiControlEvent* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, CMidiInstrument* pInstrument,
                                     int nOffset, int nController, int nValue);

private:
    int m_nController = -1;
    int m_nValue = 0;
    IControlChange* m_pControlSource = nullptr;
    int m_nControlIndex = -1;
};

// The program of a program change with its follow flag, as its undo atom
// keeps them.
struct CMidiProgramValue {
    int nProgram;
    BOOL bFollowsInstrument;
    bool operator==(const CMidiProgramValue&) const = default;
};

class CMidiProgramChange : public CMidiEvent {
public:
    explicit CMidiProgramChange(int nId) : CMidiEvent(nId, statusProgram) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return event.GetStatus() == statusProgram; }

    // With the follow flag, the instrument's program.
    int GetProgram() const;
    // With the follow flag, the instrument's program too; no undo.
    void SetProgram(int nProgram);
    BOOL FollowsInstrument() const { return m_bFollowsInstrument; }
    void SetFollowsInstrument(BOOL bFollows) { m_bFollowsInstrument = bFollows; }
    CMidiProgramValue GetProgramValue() const { return {GetProgram(), m_bFollowsInstrument}; }
    // Recorded when the manager records, else set directly.
    void ChangeProgram(COperationManager* pManager, int nProgram, BOOL bFollowsInstrument);
    // A program change gives the events after it their instrument: its
    // part applies its program changes again. It takes none from another.
    void SyncInstrument(COperationManager* pManager) override;

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    DWORD GetMessage(int nIndex) const override;
    // The program's name; empty on a percussion instrument or none.
    CString GetText() const override;
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    BOOL ReadData(CMidiByteBuffer& buffer) override;
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    void Delete(COperationManager* pManager) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    static CMidiProgramChange* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, CMidiInstrument* pInstrument,
                                      int nOffset, int nProgram, BOOL bFollowsInstrument);

private:
    // The direct twin of ChangeProgram, for its atom: the flag first, so
    // that a following event gives its instrument the program.
    friend struct CMidiValueAtoms;
    void SetProgramValue(const CMidiProgramValue& program);

    BYTE m_byProgram = 0;
    BOOL m_bFollowsInstrument = FALSE;
};

class CMidiChannelPressure : public CMidiEvent {
public:
    explicit CMidiChannelPressure(int nId) : CMidiEvent(nId, statusChannelPressure) {}
    // Key pressures too.
    static BOOL Matches(const CMidiTrackEvent& event);

    int GetPressure() const { return m_nPressure; }
    // No undo.
    void SetValue(int nPressure) { m_nPressure = nPressure; }
    // Nothing when unchanged; recorded when the manager records.
    void SetPressure(COperationManager* pManager, int nPressure);

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    DWORD GetMessage(int nIndex) const override;
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    BOOL ReadData(CMidiByteBuffer& buffer) override;
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    void Delete(COperationManager* pManager) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    static CMidiChannelPressure* Insert(COperationManager* pManager, CMidiMeasure* pMeasure,
                                        CMidiInstrument* pInstrument, int nOffset, int nPressure);

protected:
    CMidiChannelPressure(int nId, int nStatus) : CMidiEvent(nId, nStatus) {}
    // Records the present values, so that undoing a delete brings them back.
    virtual void RecordValues(COperationManager* pManager);

    int m_nPressure = 0;
};

// The pressure of a key with the key, as its undo atom keeps them.
struct CMidiKeyPressureValue {
    int nPressure;
    int nKey;
    bool operator==(const CMidiKeyPressureValue&) const = default;
};

class CMidiKeyPressure : public CMidiChannelPressure {
public:
    explicit CMidiKeyPressure(int nId) : CMidiChannelPressure(nId, statusKeyPressure) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return event.GetStatus() == statusKeyPressure; }

    int GetKey() const { return m_nKey; }
    // Clamped to 0 to 127; no undo.
    void SetKeyValue(int nKey) { m_nKey = ClampMidiData(nKey); }
    // Nothing when unchanged; recorded when the manager records.
    void SetKey(COperationManager* pManager, int nKey);
    CMidiKeyPressureValue GetKeyPressure() const { return {m_nPressure, m_nKey}; }
    void SetKeyPressure(const CMidiKeyPressureValue& value);

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    DWORD GetMessage(int nIndex) const override;
    // The key transposed by the instrument and clamped like a note's.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    BOOL ReadData(CMidiByteBuffer& buffer) override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    static CMidiKeyPressure* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, CMidiInstrument* pInstrument,
                                    int nOffset, int nKey, int nPressure);

protected:
    void RecordValues(COperationManager* pManager) override;

private:
    int m_nKey = 0;
};

class CMidiPitchBend : public CMidiEvent {
public:
    explicit CMidiPitchBend(int nId) : CMidiEvent(nId, statusPitchBend) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return event.GetStatus() == statusPitchBend; }

    // -8192 to 8191, 0 the centre.
    int GetBend() const { return m_nBend; }
    // No undo.
    void SetValue(int nBend) { m_nBend = nBend; }
    // Nothing when unchanged; recorded when the manager records.
    void SetBend(COperationManager* pManager, int nBend);

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    // The fine and the coarse seven bits of the bend from -8192.
    DWORD GetMessage(int nIndex) const override;
    BOOL ReadData(CMidiByteBuffer& buffer) override;
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    void Delete(COperationManager* pManager) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    static CMidiPitchBend* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, CMidiInstrument* pInstrument,
                                  int nOffset, int nBend);

private:
    int m_nBend = 0;
};

} // namespace tv
