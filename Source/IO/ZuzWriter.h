#pragma once
// Writing side of the ZUZ byte stream: a growing buffer in memory that is
// saved to a file in one piece or handed to a reader.
//
// What the format cannot hold (a string, block or record longer than its
// 16-bit length allows, a record left open or opened inside another) is
// refused: nothing of it is stored, the writer is marked failed, and a failed
// writer neither saves nor hands its bytes to a reader. Callers therefore need
// to test only SaveToFile (or IsFailed before using a copy).

#include "IO/ZuzFormat.h"
#include "Mac/MacMFC/String.h"

#include <string>
#include <vector>

namespace tv {

class CZuzReader;

class CZuzWriter {
public:
    // The path may be empty for a stream that stays in memory.
    explicit CZuzWriter(const CString& strPath);

    // Each write answers whether it was stored.

    // The n (1 to 4) low-order bytes of the value, most significant first.
    // n <= 0 moves the position by n and writes nothing.
    BOOL WriteValue(const void* pValue, int nBytes);
    // The n (1 to 4) low-order bytes of the value.
    BOOL WriteInt(int nValue, int nBytes) { return WriteValue(&nValue, nBytes); }
    // 2-byte length, then the bytes.
    BOOL WriteBlock(const void* pBytes, int nLength);
    // Encoding byte, 2-byte length, then the bytes.
    BOOL WriteEncodedBytes(const void* pBytes, int nLength, int nEncoding);
    // An encoded string in UTF-8; text in another encoding (nEncoding) is
    // converted first.
    BOOL WriteString(const CString& strText, int nEncoding);
    BOOL WriteString(const std::string& text, int nEncoding);

    // Opens a record: tag, a length to be filled in by EndRecord, and the id.
    BOOL BeginRecord(LONG tag, LONG id);
    // Stores the length of the open record. Without an open record nothing
    // is written.
    BOOL EndRecord();
    // 'ZUZ ' and the current version.
    BOOL WriteHeader();

    // A record writer meets a model it cannot write: the stream is marked
    // failed with the reason logged. Answers FALSE.
    BOOL Refuse(const char* lpszReason) { return Fail(lpszReason); }

    // Writes the bytes to the path; TRUE when every byte was written. The
    // bytes go to a temporary file that replaces the old one only when
    // complete, so a failed save leaves an existing file as it was.
    BOOL SaveToFile();
    // Gives the reader a buffer holding exactly the written bytes and answers
    // their count.
    int CopyBufferTo(CZuzReader& reader) const;

    const CString& GetPath() const { return m_strPath; }
    const BYTE* GetBuffer() const { return m_buffer.data(); }
    LONG GetPosition() const { return m_nPosition; }
    LONG GetCapacity() const { return static_cast<LONG>(m_buffer.size()); }
    BOOL IsRecordOpen() const { return m_nRecordStart >= 0; }
    BOOL IsFailed() const { return m_bFailed; }

private:
    // Makes room for n more bytes, keeping the position below the capacity.
    BOOL Reserve(LONGLONG nBytes);
    BOOL Append(const void* pBytes, int nLength);
    BOOL WriteLength(int nLength);
    BOOL Fail(const char* lpszReason);

    CString m_strPath;
    std::vector<BYTE> m_buffer;
    LONG m_nPosition = 0;
    LONG m_nRecordStart = -1;
    BOOL m_bFailed = FALSE;
};

} // namespace tv
