#pragma once
// A growable block of bytes with a cursor: what events write their file
// bytes into and read their data bytes from.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <initializer_list>
#include <vector>

namespace tv {

class CMidiByteBuffer {
public:
    CMidiByteBuffer() = default;
    // A buffer holding a copy of the bytes, the cursor at the start.
    CMidiByteBuffer(int nSize, const BYTE* pBytes);

    int GetLength() const { return static_cast<int>(m_bytes.size()); }
    const BYTE* GetData() const { return m_bytes.data(); }
    int GetCursor() const { return m_nCursor; }
    void SetCursor(int nOffset);
    int GetRemaining() const { return GetLength() - m_nCursor; }

    // False, the cursor unmoved, when fewer than n bytes follow it.
    BOOL ReadBytes(int n, BYTE* pDestination);
    // Writes at the cursor, growing the block as needed, and advances.
    BOOL WriteBytes(int n, const BYTE* pSource);
    // Seven bits a byte, the most significant first, bit 7 set on every
    // byte but the last: 0 is 00, 128 is 81 00.
    BOOL WriteVarLen(DWORD dwValue);
    // A status byte, the length of the data as a variable-length quantity
    // and the data: how meta and system-exclusive events are written.
    BOOL WriteBlock(std::initializer_list<BYTE> head, const std::vector<BYTE>& data);

private:
    std::vector<BYTE> m_bytes;
    int m_nCursor = 0;
};

} // namespace tv
