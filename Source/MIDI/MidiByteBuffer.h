#pragma once
// A growable block of bytes with a cursor: what events write their file
// bytes into and read their data bytes from, the Standard MIDI File
// writer's whole file before it goes to disk, and the reader's input.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <initializer_list>
#include <vector>

namespace tv {

class CMidiByteBuffer {
public:
    CMidiByteBuffer() = default;
    // An empty buffer for the path LoadFile and SaveFile use.
    explicit CMidiByteBuffer(const CString& strFileName) : m_strFileName(strFileName) {}
    // A buffer holding a copy of the bytes, the cursor at the start.
    CMidiByteBuffer(int nSize, const BYTE* pBytes);

    int GetLength() const { return static_cast<int>(m_bytes.size()); }
    const BYTE* GetData() const { return m_bytes.data(); }
    int GetCursor() const { return m_nCursor; }
    void SetCursor(int nOffset);
    int GetRemaining() const { return GetLength() - m_nCursor; }
    const CString& GetFileName() const { return m_strFileName; }
    void SetFileName(const CString& strFileName) { m_strFileName = strFileName; }
    const CString& GetErrorText() const { return m_strErrorText; }

    // The length becomes n, the bytes kept as far as they go and the cursor
    // held inside; 0 or less frees the bytes. Always true.
    BOOL Resize(int n);
    // At least n bytes follow the cursor.
    void EnsureRoom(int n);
    // The file's bytes, unchanged, the cursor at the start; false, the
    // buffer as it was, when the file cannot be opened or read.
    BOOL LoadFile();
    // All the bytes to the file. bTruncate replaces the file through a
    // temporary file in its folder, so that a failed write or rename leaves
    // the old file as it was; otherwise the bytes are appended. False when
    // any step fails.
    BOOL SaveFile(BOOL bTruncate);

    // False, the cursor unmoved, when fewer than n bytes follow it.
    BOOL ReadBytes(int n, BYTE* pDestination);
    // The next n bytes as a block; false, nothing taken, for n below 0 or
    // beyond the bytes left, so that a damaged length sizes nothing.
    BOOL ReadBlock(int n, std::vector<BYTE>& data);
    // A chunk's 4-byte id and big-endian length; false, the cursor back
    // where it was, for another id or when 8 bytes do not remain.
    BOOL ReadChunkHeader(DWORD dwId, DWORD& dwLength);
    // 0, the cursor unmoved, when fewer than 4 bytes remain.
    DWORD ReadInt32LE();
    // Empty, the cursor unmoved, for n of 0 or less or beyond the data.
    CString ReadString(int n);
    // A variable-length quantity of at most 4 bytes; false, the cursor
    // unmoved, when the data ends inside it or it runs longer.
    BOOL ReadVarLen(DWORD& dwValue);
    // The string's text with its %1.. placeholders filled becomes the
    // error text.
    void FormatError(UINT nStringId, std::initializer_list<const char*> arguments);

    // Writes at the cursor, growing the block as needed, and advances.
    BOOL WriteBytes(int n, const BYTE* pSource);
    // The characters, without a terminator.
    BOOL WriteString(const CString& strText);
    // Most significant byte first.
    BOOL WriteInt16BE(int nValue);
    BOOL WriteInt32BE(DWORD dwValue);
    // Seven bits a byte, the most significant first, bit 7 set on every
    // byte but the last: 0 is 00, 128 is 81 00.
    BOOL WriteVarLen(DWORD dwValue);
    // A status byte, the length of the data as a variable-length quantity
    // and the data: how meta and system-exclusive events are written.
    BOOL WriteBlock(std::initializer_list<BYTE> head, const std::vector<BYTE>& data);

private:
    std::vector<BYTE> m_bytes;
    int m_nCursor = 0;
    CString m_strFileName;
    CString m_strErrorText;
};

} // namespace tv
