#pragma once
// Atoms over a vertical event's own values: its grace kind, one lyric
// syllable and the order of its voice slots. Their paths name the event at the chunk level (depth 1).

#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureChunkOperations.h"

#include <array>

namespace tv {

class COpVeGrace : public COpMeasureChunkBase {
public:
    // The old kind is the event's.
    COpVeGrace(CVerticalEventChunk* pEvent, int nKind);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpVeGrace(const COpVeGrace& source, int nOld, int nNew);

    int m_nOld;
    int m_nNew;
};

class COpVeLyric : public COpMeasureChunkBase {
public:
    // The old syllable is the event's on that line.
    COpVeLyric(CVerticalEventChunk* pEvent, int nLine, const tagLyric& lyric);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpVeLyric(const COpVeLyric& source, const tagLyric& oldLyric, const tagLyric& newLyric);

    int m_nLine;
    tagLyric m_old;
    tagLyric m_new;
};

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
