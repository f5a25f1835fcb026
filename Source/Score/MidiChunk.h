#pragma once
// The base of the MIDI events a score carries without notation of their
// own (control and program changes, pitch bends, pressures, system
// exclusive and meta events): a measure chunk holding the values of its
// event as one state that undo saves and restores whole.

#include "Score/MeasureChunk.h"
#include "Score/ObjectTags.h"

#include <vector>

namespace tv {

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

class CMidiChunk : public CMeasureChunk {
public:
    static BOOL MatchesTag(LONG tag);

    // No voice, no values.
    CMidiChunk(int nId, LONG tag);

    // The detail, so that a deleted event comes back with it.
    int GetCreateParam() const override { return m_state.nDetail; }

    const CMidiChunkState& GetState() const { return m_state; }
    // All seven values, the data replaced.
    void SetState(const CMidiChunkState& state);
    // Recorded with a history, else set directly.
    void ApplyState(COperationManager* pRecorder, const CMidiChunkState& state);

private:
    CMidiChunkState m_state;
};

} // namespace tv
