#pragma once
// Atoms over a vertical event's own values: its grace kind, one lyric
// syllable and the order of its voice slots. Their paths name the event at the chunk level (depth 1).

#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/NarrowedOperation.h"

#include <array>

namespace tv {

// The atoms that address one vertical event; they fail on another chunk.
using COpVeBase = CNarrowedOperation<COpMeasureChunkBase, CVerticalEventChunk>;

// The syllable of one line, the line first as a keyed value takes it.
void StoreLyricOfLine(CVerticalEventChunk& event, int nLine, const tagLyric& lyric);

// CVerticalEventChunk keeps the grace kind's setter for this table.
struct CVerticalEventValueAtoms {
    // The old kind is the event's.
    using COpVeGrace =
        CValueChangeOperation<COpVeBase, &CVerticalEventChunk::GetGraceKind, &CVerticalEventChunk::StoreGraceKind>;
};
using COpVeGrace = CVerticalEventValueAtoms::COpVeGrace;

// The old syllable is the event's on that line.
using COpVeLyric = CValueChangeOperation<COpVeBase, &CVerticalEventChunk::GetLyric, &StoreLyricOfLine>;

class COpVeReorderVoices : public COpMeasureChunkBase {
public:
    // Entry i names the old slot that becomes slot i.
    COpVeReorderVoices(CVerticalEventChunk* pEvent, const std::array<int, CVerticalEventChunk::VOICE_SLOTS>& order);

    // The inverse permutation.
    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpVeReorderVoices(const COpVeReorderVoices& source, const std::array<int, CVerticalEventChunk::VOICE_SLOTS>& order);

    std::array<int, CVerticalEventChunk::VOICE_SLOTS> m_order;
};

} // namespace tv
