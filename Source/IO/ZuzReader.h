#pragma once
// Reading side of the ZUZ byte stream: the whole stream in memory, read
// big-endian from a position that moves forward (callers may also move it).
//
// Every read is checked against what remains. A read that would run past the
// end takes nothing, yields zeros or an empty result, leaves the position at
// the end and marks the stream exhausted; the mark stays, so a record reader
// may read a whole body and test IsExhausted() once. The first failure is
// kept with its offset, for the log line of a refused file.

#include "IO/ZuzFormat.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include <string>
#include <utility>
#include <vector>

namespace tv {

class CDocument;
class CZuzWriter;

// The first thing that went wrong in a stream: why, at which byte, and in
// which record, so that a refused file can be told apart from another in the
// log.
struct ZuzReadFailure {
    LONG nOffset = -1;       // -1 while nothing has gone wrong
    LONG tag = 0;            // the record being read; 0 outside a record
    LONG id = 0;
    std::string strReason;

    BOOL IsSet() const { return nOffset >= 0; }
    // "<reason> at byte <offset>", then the record's tag and id when known.
    std::string Describe() const;
};

// The frame of one record as read.
struct ZuzRecordFrame {
    LONG nStart = 0;     // position of the tag
    LONG tag = 0;
    WORD nLength = 0;    // from the first byte of the tag to the record's end
    LONG id = 0;
};

class CZuzReader {
public:
    // An empty stream; LoadFile fills it. A path beginning with ':' names a
    // resource of the application.
    CZuzReader(const CString& strPath, CDocument* pDocument);
    // Over a copy of the writer's bytes, as a version-586 'ZUZ ' stream
    // without a header to read. A writer that has failed gives an empty,
    // exhausted stream.
    CZuzReader(const CZuzWriter& writer, CDocument* pDocument);

    // Reads the whole file or resource; FALSE, with an empty stream, when it
    // is missing or cannot be read.
    BOOL LoadFile();
    // The 4-byte magic and the 2-byte version, at the current position.
    BOOL ReadHeader();

    // Big-endian integers named by width and sign. Each answers 0 when the
    // stream ends first (the stream is then exhausted); a caller that must
    // know whether one value was there asks Require first.
    BYTE ReadByte() { return static_cast<BYTE>(ReadBigEndian(1)); }
    signed char ReadSignedByte() { return static_cast<signed char>(ReadBigEndian(1)); }
    WORD ReadWord() { return static_cast<WORD>(ReadBigEndian(2)); }
    SHORT ReadShort() { return static_cast<SHORT>(ReadBigEndian(2)); }
    DWORD ReadDword() { return ReadBigEndian(4); }
    // A signed 4-byte value; with a width (1 to 4), an n-byte value
    // zero-extended, as WriteInt stores it.
    int ReadInt(int nBytes = 4) { return static_cast<int>(ReadBigEndian(nBytes)); }

    // The remaining reads answer whether the stream held all they needed.
    // n bytes in stream order; n <= 0 moves the position by n.
    BOOL ReadRaw(void* pDest, int nBytes);
    // n bytes in stream order; n <= 0 copies nothing.
    BOOL CopyBytes(void* pDest, int nBytes);
    // A length-prefixed block: copies at most nDestSize bytes of it and skips
    // the rest. Answers the number of bytes copied (0 when truncated).
    int ReadBlock(void* pDest, int nDestSize);
    BOOL ReadByteVector(std::vector<BYTE>& bytes);
    BOOL ReadIntArray(std::vector<int>& values);
    // An encoded string, taken up to its first zero byte and converted to
    // nEncoding (TEXT_ENCODING_UTF8 for text in memory).
    BOOL ReadString(CString& strResult, int nEncoding);
    BOOL ReadString(std::string& result, int nEncoding);
    // Into a fixed, caller-cleared buffer: at most nBufferSize - 1 bytes of
    // the text and a terminator; the position moves past the whole stored
    // string. A conversion replaces the text only when it fits the buffer.
    BOOL ReadString(char* pBuffer, int nBufferSize, int nEncoding);

    // Tag, length and id of the record at the current position.
    BOOL ReadRecordFrame(ZuzRecordFrame& frame);
    // Moves to the end of the record by its length, or to the end of the
    // stream when the length reaches beyond it.
    void SkipToRecordEnd(const ZuzRecordFrame& frame);
    // Moves forward over n bytes.
    BOOL Skip(LONGLONG nBytes);
    // Whether n more bytes remain, without moving. When they do not, the
    // stream is exhausted as by a read past its end: record readers check a
    // count read from the stream against the least its items take before
    // sizing anything by it.
    BOOL Require(LONGLONG nBytes);

    const CString& GetPath() const { return m_strPath; }
    CDocument* GetDocument() const { return m_pDocument; }
    LONG GetLength() const { return static_cast<LONG>(m_buffer.size()); }
    LONG GetPosition() const { return m_nPosition; }
    // A position outside the stream is clamped to it and marks the stream
    // exhausted.
    void SetPosition(LONG nPosition);
    LONG GetRemaining() const { return GetLength() - m_nPosition; }
    DWORD GetMagic() const { return m_dwMagic; }
    WORD GetVersion() const { return m_wVersion; }
    // For streams whose header is not a ZUZ document header.
    void SetVersion(WORD wVersion) { m_wVersion = wVersion; }
    BOOL IsExhausted() const { return m_bExhausted; }
    // A record body that meets a value the model cannot hold marks the
    // stream so that the load fails as for a stream cut off; the reason is
    // a short text naming the value, e.g. "clef kind 14 outside 1..12".
    void MarkDamaged(std::string strReason);
    // The first read past the end or damage mark since the stream was filled.
    const ZuzReadFailure& GetFailure() const { return m_failure; }

    // The percussion map that files older than 576 store once, in the score
    // record, for all their staves; empty until the score record sets it.
    void SetSharedPercussionMap(std::vector<BYTE> map) { m_sharedPercussionMap = std::move(map); }
    const std::vector<BYTE>& GetSharedPercussionMap() const { return m_sharedPercussionMap; }

private:
    friend class CZuzWriter;

    void Reset(std::vector<BYTE> buffer);
    // The next n bytes, or null (and the stream exhausted) when fewer remain.
    const BYTE* Take(LONGLONG nBytes);
    // The bytes of a block behind its 2-byte length, which goes to wLength;
    // null when the stream ends first.
    const BYTE* TakeBlock(WORD& wLength);
    // An n-byte (1 to 4) big-endian value, zero-extended.
    DWORD ReadBigEndian(int nBytes);
    // Marks the stream exhausted and keeps the first failure at nOffset.
    void Fail(LONG nOffset, std::string strReason);
    // The reason for wanting n bytes where fewer remain.
    std::string ShortBy(LONGLONG nBytes) const;
    BOOL Move(LONGLONG nDelta);
    BOOL ReadStoredString(int& nEncoding, std::string& text);

    CString m_strPath;
    std::vector<BYTE> m_buffer;
    LONG m_nPosition = 0;
    CDocument* m_pDocument;
    DWORD m_dwMagic = 0;
    WORD m_wVersion = 0;
    BOOL m_bExhausted = FALSE;
    ZuzReadFailure m_failure;
    // Tag and id of the record whose frame was read last, until its end is
    // skipped to; failures name it.
    LONG m_recordTag = 0;
    LONG m_recordId = 0;
    std::vector<BYTE> m_sharedPercussionMap;
};

} // namespace tv
