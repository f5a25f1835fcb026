/*
 * Loads a ZUZ stream into memory and decodes integers, blocks, strings and record frames from it.
 * Reads obtain their bytes through Take, which checks the bounds and advances the shared position;
 * Move does the same for relative jumps, and both report trouble to Fail. For a file the order is
 * LoadFile, then ReadHeader, because the version decides how strings are laid out. Each record is
 * then read as frame, body and SkipToRecordEnd, with its tag and id remembered in between so that
 * a failure can name it.
 */
#include "IO/ZuzReader.h"

#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

namespace tv {

// The tag is unpacked from its top byte down, so 63 6C 65 66 prints as 'clef'. Bytes outside
// printable ASCII become '?', whether char is signed or not.
std::string ZuzReadFailure::Describe() const
{
    std::string text = strReason + " at byte " + std::to_string(nOffset);
    if (tag != 0) {
        text += " in record '";
        for (int nShift = 24; nShift >= 0; nShift -= 8) {
            const char ch = static_cast<char>((static_cast<DWORD>(tag) >> nShift) & 0xFF);
            text += ch >= ' ' && ch <= '~' ? ch : '?';
        }
        text += "' id " + std::to_string(id);
    }
    return text;
}

CZuzReader::CZuzReader(const CString& strPath, CDocument* pDocument)
    : m_strPath(strPath), m_pDocument(pDocument)
{
}

// Magic and version are set here because these bytes carry no header; version 586 makes
// ReadStoredString expect an encoding byte.
CZuzReader::CZuzReader(const CZuzWriter& writer, CDocument* pDocument)
    : m_pDocument(pDocument), m_dwMagic(ZUZ_MAGIC), m_wVersion(ZUZ_CURRENT_VERSION)
{
    writer.CopyBufferTo(*this);
}

// Magic, version and the shared percussion map are left as they were.
void CZuzReader::Reset(std::vector<BYTE> buffer)
{
    m_buffer = std::move(buffer);
    m_nPosition = 0;
    m_bExhausted = FALSE;
    m_failure = ZuzReadFailure();
    m_recordTag = 0;
    m_recordId = 0;
}

BOOL CZuzReader::LoadFile()
{
    // Emptied first, so every early return leaves an empty stream. That stream is not marked
    // exhausted, so the caller has to test the result.
    Reset({});
    QFile file(m_strPath.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    // Positions are 32-bit.
    if (!file.isSequential() && file.size() > INT_MAX)
        return FALSE;
    std::vector<BYTE> buffer;
    if (file.isSequential()) {
        const QByteArray bytes = file.readAll();
        if (bytes.size() > INT_MAX)
            return FALSE;
        const auto* pBytes = reinterpret_cast<const BYTE*>(bytes.constData());
        buffer.assign(pBytes, pBytes + bytes.size());
    } else {
        // Straight into the buffer: a large score's megabytes are neither
        // copied nor grown step by step on the way.
        buffer.resize(static_cast<size_t>(file.size()));
        const qint64 nRead = file.read(reinterpret_cast<char*>(buffer.data()), file.size());
        if (nRead < 0)
            return FALSE;
        // Cut to what was really read, or a short read would leave zeros at the end that look like
        // content.
        buffer.resize(static_cast<size_t>(nRead));
    }
    // readAll has no failure result of its own, so the file's error state is checked as well.
    if (file.error() != QFileDevice::NoError)
        return FALSE;
    Reset(std::move(buffer));
    return TRUE;
}

// Require comes before each read because a missing value would otherwise look like a stored 0.
// With 5 bytes left, the magic is read, the version becomes 0 and the answer is FALSE. The magic's
// value is not checked here.
BOOL CZuzReader::ReadHeader()
{
    const BOOL bMagic = Require(4);
    m_dwMagic = ReadDword();
    const BOOL bVersion = Require(2);
    m_wVersion = ReadWord();
    return bMagic && bVersion;
}

// The pointer leads into m_buffer and holds only until the next Reset.
const BYTE* CZuzReader::Take(LONGLONG nBytes)
{
    if (nBytes < 0 || nBytes > GetRemaining()) {
        // Recorded before the position moves, since offset and reason depend on it: at position 8
        // of 10, Take(4) reports "wanted 4 bytes, 2 left at byte 8" and then stands at 10.
        Fail(m_nPosition, ShortBy(nBytes));
        m_nPosition = GetLength();
        return nullptr;
    }
    const BYTE* pBytes = m_buffer.data() + m_nPosition;
    m_nPosition += static_cast<LONG>(nBytes);
    return pBytes;
}

BOOL CZuzReader::Move(LONGLONG nDelta)
{
    // Added in 64 bits so that a large delta cannot wrap around the range check. A target equal to
    // the length is allowed: it is the end of the stream.
    const LONGLONG nTarget = static_cast<LONGLONG>(m_nPosition) + nDelta;
    if (nTarget < 0 || nTarget > GetLength()) {
        Fail(m_nPosition, "move to byte " + std::to_string(nTarget) + " outside 0.." + std::to_string(GetLength()));
        m_nPosition = nTarget < 0 ? 0 : GetLength();
        return FALSE;
    }
    m_nPosition = static_cast<LONG>(nTarget);
    return TRUE;
}

void CZuzReader::SetPosition(LONG nPosition)
{
    Move(static_cast<LONGLONG>(nPosition) - m_nPosition);
}

BOOL CZuzReader::Skip(LONGLONG nBytes)
{
    return Take(nBytes) != nullptr;
}

BOOL CZuzReader::Require(LONGLONG nBytes)
{
    if (nBytes >= 0 && nBytes <= GetRemaining())
        return TRUE;
    Fail(m_nPosition, ShortBy(nBytes));
    // Moving to the end keeps a following read from picking up the few bytes that were left.
    m_nPosition = GetLength();
    return FALSE;
}

// Unlike a short read, this leaves the position alone, so later reads still deliver data and only
// the mark tells of the damage.
void CZuzReader::MarkDamaged(std::string strReason)
{
    Fail(m_nPosition, std::move(strReason));
}

void CZuzReader::Fail(LONG nOffset, std::string strReason)
{
    m_bExhausted = TRUE;
    // One failure usually brings on others, so only the first is kept, as the one nearest the
    // cause.
    if (!m_failure.IsSet())
        m_failure = ZuzReadFailure{nOffset, m_recordTag, m_recordId, std::move(strReason)};
}

std::string CZuzReader::ShortBy(LONGLONG nBytes) const
{
    return "wanted " + std::to_string(nBytes) + " bytes, " + std::to_string(GetRemaining()) + " left";
}

DWORD CZuzReader::ReadBigEndian(int nBytes)
{
    // A bad width is a mistake in the calling code, not damage in the stream, so it throws.
    if (nBytes < 1 || nBytes > 4)
        AfxThrowInvalidArgument();
    DWORD dwValue = 0;
    if (const BYTE* pBytes = Take(nBytes)) {
        // Each step shifts in one byte: 02 4A gives 0x02, then 0x024A, which is 586.
        for (int i = 0; i < nBytes; ++i)
            dwValue = (dwValue << 8) | pBytes[i];
    }
    return dwValue;
}

BOOL CZuzReader::ReadRaw(void* pDest, int nBytes)
{
    if (nBytes <= 0)
        return Move(nBytes);
    return CopyBytes(pDest, nBytes);
}

BOOL CZuzReader::CopyBytes(void* pDest, int nBytes)
{
    if (nBytes <= 0)
        return TRUE;
    const BYTE* pBytes = Take(nBytes);
    if (pBytes == nullptr) {
        // Zeroed so that the caller never sees stale memory after a failed read.
        std::memset(pDest, 0, static_cast<size_t>(nBytes));
        return FALSE;
    }
    std::memcpy(pDest, pBytes, static_cast<size_t>(nBytes));
    return TRUE;
}

// When the block itself is cut off, wLength still holds the stored length, so callers must go by
// the pointer.
const BYTE* CZuzReader::TakeBlock(WORD& wLength)
{
    wLength = 0;
    if (!Require(2))
        return nullptr;
    wLength = ReadWord();
    return Take(wLength);
}

int CZuzReader::ReadBlock(void* pDest, int nDestSize)
{
    WORD wLength = 0;
    const BYTE* pBytes = TakeBlock(wLength);
    if (pBytes == nullptr)
        return 0;
    // A 10-byte block read into 6 bytes copies 6, while the position has already passed all 10. A
    // negative size copies nothing.
    const int nCopy = std::clamp(nDestSize, 0, static_cast<int>(wLength));
    std::memcpy(pDest, pBytes, static_cast<size_t>(nCopy));
    return nCopy;
}

BOOL CZuzReader::ReadByteVector(std::vector<BYTE>& bytes)
{
    bytes.clear();
    WORD wLength = 0;
    const BYTE* pBytes = TakeBlock(wLength);
    if (pBytes == nullptr)
        return FALSE;
    bytes.assign(pBytes, pBytes + wLength);
    return TRUE;
}

BOOL CZuzReader::ReadIntArray(std::vector<int>& values)
{
    values.clear();
    if (!Require(2))
        return FALSE;
    const WORD wCount = ReadWord();
    // All items are claimed before the vector is sized, so a false count allocates nothing. A
    // count of 3 takes 12 bytes.
    const BYTE* pBytes = Take(static_cast<LONGLONG>(wCount) * 4);
    if (pBytes == nullptr)
        return FALSE;
    values.resize(wCount);
    for (int& value : values) {
        value = static_cast<int>((static_cast<DWORD>(pBytes[0]) << 24) | (static_cast<DWORD>(pBytes[1]) << 16)
                                 | (static_cast<DWORD>(pBytes[2]) << 8) | pBytes[3]);
        pBytes += 4;
    }
    return TRUE;
}

// From version 583 the layout is encoding byte, 2-byte length, text; before that the encoding byte
// is absent. A wrong m_wVersion would therefore misplace every later field.
BOOL CZuzReader::ReadStoredString(int& nEncoding, std::string& text)
{
    text.clear();
    nEncoding = TEXT_ENCODING_LATIN1;
    if (m_wVersion >= ZUZ_VERSION_ENCODED_STRINGS) {
        if (!Require(1))
            return FALSE;
        nEncoding = ReadByte();
    }
    if (!Require(2))
        return FALSE;
    const WORD wLength = ReadWord();
    const BYTE* pBytes = Take(wLength);
    if (pBytes == nullptr)
        return FALSE;
    text.assign(reinterpret_cast<const char*>(pBytes), wLength);
    return TRUE;
}

BOOL CZuzReader::ReadString(std::string& result, int nEncoding)
{
    int nStored = 0;
    std::string text;
    const BOOL bRead = ReadStoredString(nStored, text);
    // An embedded zero ends the text.
    text.resize(std::strlen(text.c_str()));
    result = nStored == nEncoding ? std::move(text) : ConvertEncoding(text, nStored, nEncoding);
    return bRead;
}

BOOL CZuzReader::ReadString(CString& strResult, int nEncoding)
{
    std::string result;
    const BOOL bRead = ReadString(result, nEncoding);
    strResult = CString(result);
    return bRead;
}

BOOL CZuzReader::ReadString(char* pBuffer, int nBufferSize, int nEncoding)
{
    int nStored = 0;
    std::string text;
    const BOOL bRead = ReadStoredString(nStored, text);
    // Tested after the string was taken, so the stream moves past it even when there is no room
    // for text.
    if (nBufferSize <= 0)
        return bRead;
    // The cut counts stored bytes, before conversion: a 12-byte text in a buffer of 8 keeps 7 and
    // the terminator.
    const size_t nCopy = std::min(text.size(), static_cast<size_t>(nBufferSize) - 1);
    std::memcpy(pBuffer, text.data(), nCopy);
    pBuffer[nCopy] = '\0';
    if (nStored != nEncoding) {
        const std::string converted = ConvertEncoding(std::string(pBuffer), nStored, nEncoding);
        // Strictly less, to leave room for the terminator: 4 converted bytes do not fit a buffer
        // of 4, and the unconverted text stays.
        if (converted.size() < static_cast<size_t>(nBufferSize))
            std::memcpy(pBuffer, converted.c_str(), converted.size() + 1);
    }
    return bRead;
}

BOOL CZuzReader::ReadRecordFrame(ZuzRecordFrame& frame)
{
    frame.nStart = m_nPosition;
    const BOOL bTag = Require(4);
    frame.tag = ReadInt();
    const BOOL bLength = Require(2);
    frame.nLength = ReadWord();
    const BOOL bId = Require(4);
    frame.id = ReadInt();
    // Set only after the whole frame is read, so a failure inside the frame is not reported under
    // this record's tag.
    m_recordTag = frame.tag;
    m_recordId = frame.id;
    return bTag && bLength && bId;
}

void CZuzReader::SkipToRecordEnd(const ZuzRecordFrame& frame)
{
    m_recordTag = 0;
    m_recordId = 0;
    const LONGLONG nEnd = static_cast<LONGLONG>(frame.nStart) + frame.nLength;
    // Set directly and not through Move, so clamping marks no failure. A frame at 100 with length
    // 30 ends at 130, and a body that read further is brought back there.
    m_nPosition = static_cast<LONG>(std::clamp<LONGLONG>(nEnd, 0, GetLength()));
}

} // namespace tv
