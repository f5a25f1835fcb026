#pragma once
// A tempo event (meta type 0x51) of a MIDI measure: the tick it stands at,
// as an offset from its bar's start, and the tempo in microseconds per
// quarter note. A tempo chunk of the score keeps its linked event current.

#include "MIDI/MidiObject.h"

namespace tv {

class CMidiTempo : public CMidiObject {
public:
    // 120 quarter notes per minute.
    static constexpr int DEFAULT_MICROSECONDS = 500000;

    explicit CMidiTempo(int nId) : CMidiObject(nId) {}

    int GetTick() const { return m_nTick; }
    void SetTick(int nTick) { m_nTick = nTick; }
    int GetMicroseconds() const { return m_nMicroseconds; }
    // 60,000,000 / bpm microseconds per quarter; 0 for no tempo (bpm 0 or
    // less), which no division may meet.
    void SetBpm(int nBpm) { m_nMicroseconds = nBpm > 0 ? 60000000 / nBpm : 0; }

private:
    int m_nTick = 0;
    int m_nMicroseconds = DEFAULT_MICROSECONDS;
};

} // namespace tv
