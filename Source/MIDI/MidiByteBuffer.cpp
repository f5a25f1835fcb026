#include "MIDI/MidiByteBuffer.h"

#include <algorithm>
#include <cstring>

namespace tv {

CMidiByteBuffer::CMidiByteBuffer(int nSize, const BYTE* pBytes)
    : m_bytes(pBytes, pBytes + std::max(nSize, 0))
{
}

void CMidiByteBuffer::SetCursor(int nOffset)
{
    m_nCursor = std::clamp(nOffset, 0, GetLength());
}

BOOL CMidiByteBuffer::ReadBytes(int n, BYTE* pDestination)
{
    if (n < 0 || n > GetRemaining())
        return FALSE;
    if (n > 0)
        std::memcpy(pDestination, m_bytes.data() + m_nCursor, static_cast<size_t>(n));
    m_nCursor += n;
    return TRUE;
}

BOOL CMidiByteBuffer::WriteBytes(int n, const BYTE* pSource)
{
    if (n < 0)
        return FALSE;
    if (n > GetRemaining())
        m_bytes.resize(static_cast<size_t>(m_nCursor + n));
    if (n > 0)
        std::memcpy(m_bytes.data() + m_nCursor, pSource, static_cast<size_t>(n));
    m_nCursor += n;
    return TRUE;
}

} // namespace tv
