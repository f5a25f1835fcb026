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

BOOL CMidiByteBuffer::WriteVarLen(DWORD dwValue)
{
    BYTE bytes[5];
    int n = 0;
    do {
        bytes[n++] = static_cast<BYTE>(dwValue & 0x7F);
        dwValue >>= 7;
    } while (dwValue != 0);
    std::reverse(bytes, bytes + n);
    for (int i = 0; i < n - 1; ++i)
        bytes[i] |= 0x80;
    return WriteBytes(n, bytes);
}

BOOL CMidiByteBuffer::WriteBlock(std::initializer_list<BYTE> head, const std::vector<BYTE>& data)
{
    return WriteBytes(static_cast<int>(head.size()), head.begin()) && WriteVarLen(static_cast<DWORD>(data.size()))
           && WriteBytes(static_cast<int>(data.size()), data.data());
}

} // namespace tv
