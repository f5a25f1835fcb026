#pragma once
// Channel-voice events: they play on an instrument, which gives their
// channel and port and counts the events that use it.

#include "MIDI/MidiTrackEvent.h"

namespace tv {

class CMidiEvent : public CMidiTrackEvent {
public:
    using CMidiTrackEvent::CMidiTrackEvent;
    // Gives back the instrument use.
    ~CMidiEvent() override;

    CMidiInstrument* GetInstrument() const override { return m_pInstrument; }
    // Moves the use counts of the instrument and of the event's track; no undo.
    virtual void SetInstrument(CMidiInstrument* pInstrument);
    // The instrument's channel; -1 without an instrument.
    virtual int GetChannelOrVoice() const;
    DWORD GetStatusWord(int nIndex) const override;

protected:
    // The instrument, for subclasses that count their uses themselves.
    void StoreInstrument(CMidiInstrument* pInstrument) { m_pInstrument = pInstrument; }

private:
    CMidiInstrument* m_pInstrument = nullptr;
};

class CMidiControlEvent : public CMidiEvent {
public:
    explicit CMidiControlEvent(int nId) : CMidiEvent(nId, statusControl) {}
    CMidiControlEvent(int nId, int nController, int nValue);

    int GetController() const { return m_nController; }
    int GetValue() const { return m_nValue; }
    void SetController(int nController) { m_nController = nController; }
    void SetValue(int nValue) { m_nValue = nValue; }
    int GetNumber() const override { return m_nController; }
    DWORD GetMessage(int nIndex) const override;

private:
    int m_nController = -1;
    int m_nValue = 0;
};

class CMidiProgramChange : public CMidiEvent {
public:
    explicit CMidiProgramChange(int nId) : CMidiEvent(nId, statusProgram) {}

    // With the follow flag, the instrument's program.
    int GetProgram() const;
    void SetProgram(int nProgram);
    BOOL FollowsInstrument() const { return m_bFollowsInstrument; }
    void SetFollowsInstrument(BOOL bFollows) { m_bFollowsInstrument = bFollows; }
    DWORD GetMessage(int nIndex) const override;

private:
    BYTE m_byProgram = 0;
    BOOL m_bFollowsInstrument = FALSE;
};

} // namespace tv
