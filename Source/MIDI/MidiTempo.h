#pragma once
// A tempo event (meta type 0x51): the tempo in microseconds per quarter
// note, at its offset from its bar's start. A tempo chunk of the score
// keeps its linked event current; the document's first tempo is one too.

#include "MIDI/MidiMetaEvent.h"

namespace tv {

class CMidiTempo : public CMidiMetaEvent {
public:
    // 120 quarter notes per minute.
    static constexpr int DEFAULT_MICROSECONDS = 500000;

    explicit CMidiTempo(int nId) : CMidiMetaEvent(nId, META_TEMPO) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_TEMPO}); }

    // The offset from the bar's start, played and written alike.
    int GetTick() const { return GetPlayedOffset(); }
    void SetTick(int nTick) { SetOffsets(nTick, nTick); }
    int GetMicrosecondsPerQuarter() const { return m_nMicroseconds; }
    void SetMicrosecondsPerQuarter(int nMicroseconds) { m_nMicroseconds = nMicroseconds; }
    // 60,000,000 / bpm microseconds per quarter; 0 for no tempo (bpm 0 or
    // less), which no division may meet.
    void SetBpm(int nBpm) { m_nMicroseconds = nBpm > 0 ? 60000000 / nBpm : 0; }

    // The low 24 bits, most significant byte first.
    std::vector<BYTE> GetData() const override
    {
        return {static_cast<BYTE>(m_nMicroseconds >> 16), static_cast<BYTE>(m_nMicroseconds >> 8),
                static_cast<BYTE>(m_nMicroseconds)};
    }
    void SetData(const std::vector<BYTE>& data) override
    {
        if (data.size() >= 3)
            m_nMicroseconds = (data[0] << 16) | (data[1] << 8) | data[2];
    }

protected:
    void RecordValues(COperationManager& manager) override;

private:
    int m_nMicroseconds = DEFAULT_MICROSECONDS;
};

} // namespace tv
