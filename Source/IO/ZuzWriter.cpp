/*
 * Builds a byte stream in a growing memory buffer, then saves it to disk in one piece or hands it
 * to a reader. Writes that store bytes make room through Reserve and advance m_nPosition, which
 * marks the end of the stream; what lies behind it in the buffer is spare. BeginRecord writes a
 * frame with a length of 0, and EndRecord fills that length in once the content is known. A
 * refusal sets m_bFailed, which nothing here clears, so a chain of writes can be judged at the end
 * by SaveToFile or CopyBufferTo.
 */
#include "IO/ZuzWriter.h"

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/TextConversion.h"

#include <QSaveFile>

#include <bit>
#include <climits>
#include <cstring>

namespace tv {

namespace {

// Values are taken from the low-order bytes of the caller's variable, which
// come first in memory.
static_assert(std::endian::native == std::endian::little);

// Must stay above 0, because Reserve grows by doubling and would loop forever from an empty
// buffer.
constexpr LONG INITIAL_CAPACITY = 102400;

} // namespace

CZuzWriter::CZuzWriter(const CString& strPath)
    : m_strPath(strPath), m_buffer(INITIAL_CAPACITY)
{
}

BOOL CZuzWriter::Fail(const char* lpszReason)
{
    LOG(ERROR) << "ZUZ stream for \"" << m_strPath.GetString() << "\" refused: " << lpszReason;
    m_bFailed = TRUE;
    return FALSE;
}

// The 64-bit parameter keeps the sum with the position from wrapping. At position 102390, 10 more
// bytes reach 102400, so the buffer doubles to 204800.
BOOL CZuzWriter::Reserve(LONGLONG nBytes)
{
    // Grows already when the item would exactly fill the buffer.
    while (m_nPosition + nBytes >= static_cast<LONGLONG>(m_buffer.size())) {
        // Doubling from 102400 reaches 1677721600 bytes at most; the next step would exceed
        // INT_MAX.
        if (m_buffer.size() > INT_MAX / 2)
            return Fail("the stream outgrows 32-bit positions");
        m_buffer.resize(m_buffer.size() * 2);
    }
    return TRUE;
}

BOOL CZuzWriter::Append(const void* pBytes, int nLength)
{
    if (nLength == 0)
        return TRUE;
    if (!Reserve(nLength))
        return FALSE;
    std::memcpy(m_buffer.data() + m_nPosition, pBytes, static_cast<size_t>(nLength));
    m_nPosition += nLength;
    return TRUE;
}

BOOL CZuzWriter::WriteValue(const void* pValue, int nBytes)
{
    // A count of 0 or less moves the position back or leaves it, so bytes already stored can be
    // written over.
    if (nBytes <= 0) {
        if (m_nPosition + nBytes < 0)
            return Fail("the position moves before the start");
        m_nPosition += nBytes;
        return TRUE;
    }
    if (nBytes > 4)
        AfxThrowInvalidArgument();
    if (!Reserve(nBytes))
        return FALSE;
    const auto* pSource = static_cast<const BYTE*>(pValue);
    // The low-order byte comes first in memory, so copying backwards stores 0x1234 as 12 34.
    for (int i = 0; i < nBytes; ++i)
        m_buffer[static_cast<size_t>(m_nPosition + i)] = pSource[nBytes - 1 - i];
    m_nPosition += nBytes;
    return TRUE;
}

BOOL CZuzWriter::WriteLength(int nLength)
{
    // The cast drops the high bits, so callers check the range against ZUZ_MAX_LENGTH first.
    const WORD wLength = static_cast<WORD>(nLength);
    return WriteValue(&wLength, 2);
}

BOOL CZuzWriter::WriteBlock(const void* pBytes, int nLength)
{
    // Tested before the length goes out, so a refusal leaves no length without its bytes.
    if (nLength < 0 || nLength > ZUZ_MAX_LENGTH)
        return Fail("a block longer than 65535 bytes");
    return WriteLength(nLength) && Append(pBytes, nLength);
}

BOOL CZuzWriter::WriteEncodedBytes(const void* pBytes, int nLength, int nEncoding)
{
    if (nLength < 0 || nLength > ZUZ_MAX_LENGTH)
        return Fail("a string longer than 65535 bytes");
    const BYTE byEncoding = static_cast<BYTE>(nEncoding);
    return WriteValue(&byEncoding, 1) && WriteLength(nLength) && Append(pBytes, nLength);
}

BOOL CZuzWriter::WriteString(const std::string& text, int nEncoding)
{
    const std::string utf8 = nEncoding == TEXT_ENCODING_UTF8 ? text : DecodeToUtf8(text, nEncoding);
    // Measured after the conversion, since text can take more bytes in UTF-8 than in its own
    // encoding.
    if (utf8.size() > static_cast<size_t>(ZUZ_MAX_LENGTH))
        return Fail("a string longer than 65535 bytes");
    return WriteEncodedBytes(utf8.data(), static_cast<int>(utf8.size()), TEXT_ENCODING_UTF8);
}

BOOL CZuzWriter::WriteString(const CString& strText, int nEncoding)
{
    return WriteString(std::string(strText.GetString(), static_cast<size_t>(strText.GetLength())), nEncoding);
}

BOOL CZuzWriter::BeginRecord(LONG tag, LONG id)
{
    // Records do not nest; the open one would keep a length of 0.
    const BOOL bNested = IsRecordOpen();
    // IsRecordOpen reads this field, so the nesting test has to come before it is overwritten.
    m_nRecordStart = m_nPosition;
    const WORD wPlaceholder = 0;
    const BOOL bWritten = WriteValue(&tag, 4) && WriteValue(&wPlaceholder, 2) && WriteValue(&id, 4);
    if (bNested)
        return Fail("a record opened inside another");
    return bWritten;
}

BOOL CZuzWriter::EndRecord()
{
    if (!IsRecordOpen())
        return FALSE;
    const LONG nStart = m_nRecordStart;
    // The length counts the frame too: tag 4, length 2 and id 4 make 10 bytes, so 20 bytes of
    // content give 30, stored as 00 1E.
    const LONG nLength = m_nPosition - nStart;
    // Closed before the checks, so that a refused record does not also count as open.
    m_nRecordStart = -1;
    if (nLength > ZUZ_MAX_LENGTH)
        return Fail("a record longer than 65535 bytes");
    // Possible when a negative count in WriteValue has moved the position back into the frame.
    if (nLength < ZUZ_RECORD_FRAME_SIZE)
        return Fail("a record shorter than its frame");
    // Patched in place at offset 4, just behind the tag, so the position stays at the end of the
    // record.
    m_buffer[static_cast<size_t>(nStart + 4)] = static_cast<BYTE>(nLength >> 8);
    m_buffer[static_cast<size_t>(nStart + 5)] = static_cast<BYTE>(nLength);
    return TRUE;
}

BOOL CZuzWriter::WriteHeader()
{
    const DWORD dwMagic = ZUZ_MAGIC;
    const WORD wVersion = ZUZ_CURRENT_VERSION;
    return WriteValue(&dwMagic, 4) && WriteValue(&wVersion, 2);
}

BOOL CZuzWriter::SaveToFile()
{
    if (IsRecordOpen())
        Fail("a record is still open");
    // An existing file stays as it was.
    if (m_bFailed) {
        LOG(ERROR) << "\"" << m_strPath.GetString() << "\" not saved: its stream was refused.";
        return FALSE;
    }
    if (m_strPath.IsEmpty()) {
        LOG(ERROR) << "A ZUZ stream without a file name cannot be saved.";
        return FALSE;
    }
    QSaveFile file(m_strPath.ToQString());
    const auto failed = [&](const char* lpszStep) {
        LOG(ERROR) << "\"" << m_strPath.GetString() << "\" not saved: " << lpszStep << ": "
                   << file.errorString().toStdString();
        return FALSE;
    };
    // Unbuffered, so that a failed write is seen here: a buffered one fails
    // only in commit's flush, whose error does not stop the rename.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed("cannot create the file");
    // An uncommitted save file is discarded with the old file untouched.
    if (file.write(reinterpret_cast<const char*>(m_buffer.data()), m_nPosition) != m_nPosition
        || file.error() != QFileDevice::NoError)
        return failed("cannot write the file");
    if (!file.commit())
        return failed("cannot replace the file");
    return TRUE;
}

int CZuzWriter::CopyBufferTo(CZuzReader& reader) const
{
    if (m_bFailed || IsRecordOpen()) {
        LOG(ERROR) << "ZUZ stream for \"" << m_strPath.GetString() << "\" is incomplete and not copied.";
        reader.Reset({});
        reader.MarkDamaged("copied from an incomplete stream");
        return 0;
    }
    // Cut at the position, because the rest of the buffer is unused capacity.
    reader.Reset(std::vector<BYTE>(m_buffer.begin(), m_buffer.begin() + m_nPosition));
    return m_nPosition;
}

} // namespace tv
