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
    auto* pEvent = dynamic_cast<CVerticalEventChunk*>(GetChunk());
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
    auto* pEvent = dynamic_cast<CVerticalEventChunk*>(GetChunk());
    if (pEvent == nullptr)
        return FALSE;
    pEvent->StoreLyric(m_new, m_nLine);
    return TRUE;
}

} // namespace tv
