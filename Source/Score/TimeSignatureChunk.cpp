#include "Score/TimeSignatureChunk.h"

#include "IO/ZuzFormat.h"
#include "Score/MeasureChunk.h"

namespace tv {

CTimeSignatureChunk::CTimeSignatureChunk(int nId) : CChunk(MakeTag("tmsg"), nId) {}

void CTimeSignatureChunk::SetMeter(int nNumerator, int nDenominator, BOOL bCourtesy)
{
    m_nNumerator = nNumerator;
    m_nDenominator = nDenominator;
    m_bCourtesy = bCourtesy ? 1 : 0;
}

int CTimeSignatureChunk::GetBarLength() const
{
    if (m_nDenominator == 0)
        return WHOLE_NOTE_DURATION;
    return m_nNumerator * WHOLE_NOTE_DURATION / m_nDenominator;
}

} // namespace tv
