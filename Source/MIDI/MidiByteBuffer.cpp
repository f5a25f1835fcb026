/*
 * Holds a block of bytes with one cursor that reads and writes share. The cursor stays between 0
 * and the length: reads check the bytes left before they take anything and move it only on
 * success, while writes lengthen the block where needed. LoadFile and SaveFile carry the whole
 * block from and to m_strFileName, wherever the cursor stands.
 */
#include "MIDI/MidiByteBuffer.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Resources/StringTable.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace tv {

// The longest variable-length quantity a file may hold: 28 bits.
constexpr int MIDI_MAX_VAR_LEN_BYTES = 4;

CMidiByteBuffer::CMidiByteBuffer(int nSize, const BYTE* pBytes)
    : m_bytes(pBytes, pBytes + std::max(nSize, 0))
{
}

void CMidiByteBuffer::SetCursor(int nOffset)
{
    m_nCursor = std::clamp(nOffset, 0, GetLength());
}

BOOL CMidiByteBuffer::Resize(int n)
{
    if (n <= 0) {
        // Swapping with an empty vector releases the memory, which clear would keep.
        std::vector<BYTE>().swap(m_bytes);
        m_nCursor = 0;
        return TRUE;
    }
    m_bytes.resize(static_cast<size_t>(n));
    // Far below the block: give the rest back.
    if (static_cast<size_t>(n) < m_bytes.capacity() / 2)
        m_bytes.shrink_to_fit();
    m_nCursor = std::min(m_nCursor, n);
    return TRUE;
}

void CMidiByteBuffer::EnsureRoom(int n)
{
    // Grows to exactly cursor plus n and never shrinks: with the cursor at 6 in 10 bytes, n of 8
    // makes the length 14.
    if (n > GetRemaining())
        m_bytes.resize(static_cast<size_t>(m_nCursor) + static_cast<size_t>(n));
}

BOOL CMidiByteBuffer::LoadFile()
{
    QFile file(m_strFileName.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FALSE;
    m_bytes.assign(bytes.begin(), bytes.end());
    m_nCursor = 0;
    return TRUE;
}

BOOL CMidiByteBuffer::SaveFile(BOOL bTruncate)
{
    // Logs the step that failed with the file's own error text and returns FALSE, so each error
    // path can return its result directly.
    const auto failed = [this](const QFileDevice& file, const char* lpszStep) {
        LOG(ERROR) << "\"" << m_strFileName.GetString() << "\" not saved: " << lpszStep << ": "
                   << file.errorString().toStdString();
        return FALSE;
    };
    const auto nLength = static_cast<qint64>(m_bytes.size());
    const auto* pBytes = reinterpret_cast<const char*>(m_bytes.data());
    if (!bTruncate) {
        QFile file(m_strFileName.ToQString());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return failed(file, "cannot open the file");
        if (file.write(pBytes, nLength) != nLength || !file.flush())
            return failed(file, "cannot write the file");
        return TRUE;
    }
    QSaveFile file(m_strFileName.ToQString());
    // Unbuffered, so that a failed write is seen here: a buffered one fails
    // only in commit's flush, whose error does not stop the rename.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file, "cannot create the file");
    // An uncommitted save file is discarded with the old file untouched.
    if (file.write(pBytes, nLength) != nLength || file.error() != QFileDevice::NoError)
        return failed(file, "cannot write the file");
    if (!file.commit())
        return failed(file, "cannot replace the file");
    return TRUE;
}

BOOL CMidiByteBuffer::ReadBytes(int n, BYTE* pDestination)
{
    // Compares n with the bytes left instead of adding it to the cursor, so a huge n cannot
    // overflow the sum.
    if (n < 0 || n > GetRemaining())
        return FALSE;
    if (n > 0)
        std::memcpy(pDestination, m_bytes.data() + m_nCursor, static_cast<size_t>(n));
    m_nCursor += n;
    return TRUE;
}

BOOL CMidiByteBuffer::ReadBlock(int n, std::vector<BYTE>& data)
{
    if (n < 0 || n > GetRemaining())
        return FALSE;
    data.assign(m_bytes.begin() + m_nCursor, m_bytes.begin() + m_nCursor + n);
    m_nCursor += n;
    return TRUE;
}

BOOL CMidiByteBuffer::ReadChunkHeader(DWORD dwId, DWORD& dwLength)
{
    if (GetRemaining() < 8)
        return FALSE;
    const BYTE* p = m_bytes.data() + m_nCursor;
    const auto bigEndian = [](const BYTE* q) {
        return (static_cast<DWORD>(q[0]) << 24) | (static_cast<DWORD>(q[1]) << 16) | (static_cast<DWORD>(q[2]) << 8)
               | q[3];
    };
    // The id is compared as a big-endian number: the letters MThd are 4D546864.
    if (bigEndian(p) != dwId)
        return FALSE;
    dwLength = bigEndian(p + 4);
    m_nCursor += 8;
    return TRUE;
}

DWORD CMidiByteBuffer::ReadInt32LE()
{
    if (GetRemaining() < 4)
        return 0;
    const BYTE* p = m_bytes.data() + m_nCursor;
    m_nCursor += 4;
    return p[0] | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

CString CMidiByteBuffer::ReadString(int n)
{
    if (n <= 0 || n > GetRemaining())
        return CString();
    CString strText(reinterpret_cast<const char*>(m_bytes.data() + m_nCursor), n);
    m_nCursor += n;
    return strText;
}

BOOL CMidiByteBuffer::ReadVarLen(DWORD& dwValue)
{
    DWORD dwRead = 0;
    // Each byte adds seven bits below those already read: 81 00 gives 1, then 1 * 128 + 0 = 128.
    // The cursor and dwValue change only once a byte without bit 7 ends the quantity, so input
    // that breaks off leaves both as they were.
    for (int i = 0; i < MIDI_MAX_VAR_LEN_BYTES && i < GetRemaining(); ++i) {
        const BYTE byte = m_bytes[static_cast<size_t>(m_nCursor + i)];
        dwRead = (dwRead << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            m_nCursor += i + 1;
            dwValue = dwRead;
            return TRUE;
        }
    }
    return FALSE;
}

void CMidiByteBuffer::FormatError(UINT nStringId, std::initializer_list<const char*> arguments)
{
    const CString strFormat = LoadStringResource(nStringId);
    AfxFormatStrings(m_strErrorText, strFormat.GetString(), arguments.begin(), static_cast<int>(arguments.size()));
}

BOOL CMidiByteBuffer::WriteBytes(int n, const BYTE* pSource)
{
    if (n < 0)
        return FALSE;
    // Bytes already behind the cursor are overwritten, and the block grows only by what reaches
    // past its end. The resize may move the bytes, so pSource must not point into this buffer.
    if (n > GetRemaining())
        m_bytes.resize(static_cast<size_t>(m_nCursor + n));
    if (n > 0)
        std::memcpy(m_bytes.data() + m_nCursor, pSource, static_cast<size_t>(n));
    m_nCursor += n;
    return TRUE;
}

BOOL CMidiByteBuffer::WriteString(const CString& strText)
{
    return WriteBytes(strText.GetLength(), reinterpret_cast<const BYTE*>(strText.GetString()));
}

BOOL CMidiByteBuffer::WriteInt16BE(int nValue)
{
    // Only the low 16 bits are written: 480 becomes 01 E0.
    const BYTE bytes[] = {static_cast<BYTE>((nValue >> 8) & 0xFF), static_cast<BYTE>(nValue & 0xFF)};
    return WriteBytes(2, bytes);
}

BOOL CMidiByteBuffer::WriteInt32BE(DWORD dwValue)
{
    const BYTE bytes[] = {static_cast<BYTE>(dwValue >> 24), static_cast<BYTE>(dwValue >> 16),
                          static_cast<BYTE>(dwValue >> 8), static_cast<BYTE>(dwValue)};
    return WriteBytes(4, bytes);
}

BOOL CMidiByteBuffer::WriteVarLen(DWORD dwValue)
{
    // Five groups of seven bits are enough for the 32 bits of a DWORD.
    BYTE bytes[5];
    int n = 0;
    // The test comes after the first group so that 0 still writes one byte. The groups come out
    // lowest first, hence the reverse below: 480 gives 60 and 03, turned round and marked 83 60.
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
    // The order is the file's order, and && stops at the first part that fails: a head of FF 51
    // with three data bytes is written as FF 51 03 and the data.
    return WriteBytes(static_cast<int>(head.size()), head.begin()) && WriteVarLen(static_cast<DWORD>(data.size()))
           && WriteBytes(static_cast<int>(data.size()), data.data());
}

} // namespace tv
