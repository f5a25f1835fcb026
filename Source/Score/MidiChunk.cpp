#include "Score/MidiChunk.h"

#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

constexpr std::array<LONG, 7> MIDI_CHUNK_TAGS = {
    TAG_CONTROL_CHANGE, TAG_PROGRAM_CHANGE,     TAG_PITCH_BEND, TAG_CHANNEL_PRESSURE,
    TAG_KEY_PRESSURE,   TAG_SYSTEM_EXCLUSIVE, TAG_META,
};

} // namespace

BOOL CMidiChunk::MatchesTag(LONG tag)
{
    return std::find(MIDI_CHUNK_TAGS.begin(), MIDI_CHUNK_TAGS.end(), tag) != MIDI_CHUNK_TAGS.end();
}

CMidiChunk::CMidiChunk(int nId, LONG tag) : CMeasureChunk(nId, tag)
{
    m_state.kind = tag;
}

void CMidiChunk::SetState(const CMidiChunkState& state)
{
    m_state = state;
}

void CMidiChunk::ApplyState(COperationManager* pRecorder, const CMidiChunkState& state)
{
    if (IsRecording(pRecorder) && GetMeasure() != nullptr)
        pRecorder->RecordOperation(std::make_unique<COpMidiChunkChg>(this, state));
    else
        SetState(state);
}

} // namespace tv
