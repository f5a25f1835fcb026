#pragma once
// Division that rounds toward minus infinity, for values that may be
// negative (steps below a reference, positions before a start).

namespace tv {

// nValue / nDivisor rounded down; the divisor is positive.
inline int FloorDiv(int nValue, int nDivisor)
{
    return nValue >= 0 ? nValue / nDivisor : -((-nValue + nDivisor - 1) / nDivisor);
}

// Modulo with a result in 0 .. nDivisor - 1 for negative values too.
inline int FloorMod(int nValue, int nDivisor)
{
    const int nRest = nValue % nDivisor;
    return nRest < 0 ? nRest + nDivisor : nRest;
}

} // namespace tv
