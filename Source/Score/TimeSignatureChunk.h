#pragma once
// The meter of a run of systems (tag 'tmsg'). Each system points to the
// time signature in force; measures take their length from it.

#include "Score/Chunk.h"

namespace tv {

class CTimeSignatureChunk : public CChunk {
public:
    // Common time: 4 over 0, courtesy on.
    explicit CTimeSignatureChunk(int nId);

    // Stores the meter; a denominator of 0 shows the symbol (common time
    // for 4, cut time for 2).
    void SetMeter(int nNumerator, int nDenominator, BOOL bCourtesy);
    int GetNumerator() const { return m_nNumerator; }
    int GetDenominator() const { return m_nDenominator; }
    BOOL IsCourtesy() const { return m_bCourtesy; }
    // Duration units of one bar: a whole note when the denominator is 0.
    int GetBarLength() const;

private:
    BYTE m_bCourtesy = 1;
    int m_nNumerator = 4;
    int m_nDenominator = 0;
};

} // namespace tv
