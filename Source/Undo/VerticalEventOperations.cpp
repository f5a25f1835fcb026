/*
 * Reorders the voice slots of a vertical event as an undoable atom, whose inverse carries the
 * inverse permutation, and adapts the lyric setter to the argument order of a keyed value.
 */
#include "Undo/VerticalEventOperations.h"

namespace tv {

void StoreLyricOfLine(CVerticalEventChunk& event, int nLine, const tagLyric& lyric)
{
    event.StoreLyric(lyric, nLine);
}

COpVeReorderVoices::COpVeReorderVoices(CVerticalEventChunk* pEvent,
                                       const std::array<int, CVerticalEventChunk::VOICE_SLOTS>& order)
    : COpMeasureChunkBase(pEvent, 0), m_order(order)
{
}

COpVeReorderVoices::COpVeReorderVoices(const COpVeReorderVoices& source,
                                       const std::array<int, CVerticalEventChunk::VOICE_SLOTS>& order)
    : COpMeasureChunkBase(source, 0), m_order(order)
{
}

std::unique_ptr<COperation> COpVeReorderVoices::CreateInverse() const
{
    // Starts as the identity, so a slot that no valid entry names keeps its own number.
    std::array<int, CVerticalEventChunk::VOICE_SLOTS> inverse{0, 1, 2, 3};
    for (int i = 0; i < CVerticalEventChunk::VOICE_SLOTS; ++i) {
        const int nOld = m_order[static_cast<size_t>(i)];
        // With order {2, 0, 1, 3}, new slot 0 came from old slot 2, so inverse[2] = 0; the whole
        // inverse is {1, 2, 0, 3}.
        if (nOld >= 0 && nOld < CVerticalEventChunk::VOICE_SLOTS)
            inverse[static_cast<size_t>(nOld)] = i;
    }
    return std::unique_ptr<COperation>(new COpVeReorderVoices(*this, inverse));
}

BOOL COpVeReorderVoices::Apply()
{
    auto* pEvent = TagCast<CVerticalEventChunk>(GetChunk());
    if (pEvent == nullptr)
        return FALSE;
    pEvent->ApplyVoiceOrder(m_order);
    return TRUE;
}

} // namespace tv
