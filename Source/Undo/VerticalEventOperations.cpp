#include "Undo/VerticalEventOperations.h"

namespace tv {

COpVeGrace::COpVeGrace(CVerticalEventChunk* pEvent, int nKind)
    : COpMeasureChunkBase(pEvent, 0), m_nOld(pEvent->GetGraceKind()), m_nNew(nKind)
{
}

COpVeGrace::COpVeGrace(const COpVeGrace& source, int nOld, int nNew)
    : COpMeasureChunkBase(source, 0), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpVeGrace::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpVeGrace(*this, m_nNew, m_nOld));
}

BOOL COpVeGrace::Apply()
{
    auto* pEvent = TagCast<CVerticalEventChunk>(GetChunk());
    if (pEvent == nullptr)
        return FALSE;
    pEvent->StoreGraceKind(m_nNew);
    return TRUE;
}

COpVeLyric::COpVeLyric(CVerticalEventChunk* pEvent, int nLine, const tagLyric& lyric)
    : COpMeasureChunkBase(pEvent, 0), m_nLine(nLine), m_old(pEvent->GetLyric(nLine)), m_new(lyric)
{
}

COpVeLyric::COpVeLyric(const COpVeLyric& source, const tagLyric& oldLyric, const tagLyric& newLyric)
    : COpMeasureChunkBase(source, 0), m_nLine(source.m_nLine), m_old(oldLyric), m_new(newLyric)
{
}

std::unique_ptr<COperation> COpVeLyric::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpVeLyric(*this, m_new, m_old));
}

BOOL COpVeLyric::Apply()
{
    auto* pEvent = TagCast<CVerticalEventChunk>(GetChunk());
    if (pEvent == nullptr)
        return FALSE;
    pEvent->StoreLyric(m_new, m_nLine);
    return TRUE;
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
    std::array<int, CVerticalEventChunk::VOICE_SLOTS> inverse{0, 1, 2, 3};
    for (int i = 0; i < CVerticalEventChunk::VOICE_SLOTS; ++i) {
        const int nOld = m_order[static_cast<size_t>(i)];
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
