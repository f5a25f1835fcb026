#include "MIDI/MidiFileReader.h"

#include <QFile>

#include <algorithm>

namespace tv {
namespace {

constexpr LONG kChunkHeaderSize = 8;
constexpr LONG kSmfHeaderLength = 6;

} // namespace

CMidiFileReader::CMidiFileReader(const CString& strPath) : m_strPath(strPath)
{
}

bool CMidiFileReader::Read(CMidi& /*midi*/)
{
    QFile file(m_strPath.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return Fail(0, CString(file.errorString().toUtf8().constData()));
    m_data = file.readAll();
    m_nDataEnd = static_cast<LONG>(m_data.size());
    if (!LocateData() || !CheckChunks())
        return false;
    return Fail(m_nPosition, "Reading the events of Standard MIDI Files is not supported by this version.");
}

bool CMidiFileReader::LocateData()
{
    if (!m_data.startsWith("RIFF"))
        return true;
    // "RIFF", size, "RMID", then chunks of which "data" holds the file.
    if (m_data.size() < 12 || m_data.mid(8, 4) != "RMID")
        return Fail(0);
    const LONG nRiffEnd = static_cast<LONG>(std::min<qint64>(m_data.size(), 8 + qint64(ReadNumber(4, false))));
    LONG nOffset = 12;
    while (nOffset + kChunkHeaderSize <= nRiffEnd) {
        const qint64 nLength = ReadNumber(nOffset + 4, false);
        const LONG nBody = nOffset + kChunkHeaderSize;
        if (nBody + nLength > nRiffEnd)
            return Fail(nOffset);
        if (m_data.mid(nOffset, 4) == "data") {
            m_nDataStart = nBody;
            m_nDataEnd = nBody + static_cast<LONG>(nLength);
            return true;
        }
        // RIFF chunks are padded to an even length.
        nOffset = static_cast<LONG>(nBody + nLength + (nLength & 1));
    }
    return Fail(nOffset);
}

bool CMidiFileReader::CheckChunks()
{
    m_nPosition = m_nDataStart;
    if (m_nDataEnd - m_nDataStart < kChunkHeaderSize + kSmfHeaderLength || m_data.mid(m_nDataStart, 4) != "MThd"
        || ReadNumber(m_nDataStart + 4, true) < DWORD(kSmfHeaderLength))
        return Fail(m_nDataStart);
    // Track chunks and any others a writer added, each within the data.
    LONG nOffset = m_nDataStart;
    while (nOffset < m_nDataEnd) {
        if (m_nDataEnd - nOffset < kChunkHeaderSize)
            return Fail(nOffset);
        const qint64 nLength = ReadNumber(nOffset + 4, true);
        if (nLength > m_nDataEnd - nOffset - kChunkHeaderSize)
            return Fail(nOffset);
        nOffset += kChunkHeaderSize + static_cast<LONG>(nLength);
    }
    m_nPosition = nOffset;
    return true;
}

DWORD CMidiFileReader::ReadNumber(LONG nOffset, bool bBigEndian) const
{
    DWORD dwValue = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<BYTE>(m_data[nOffset + (bBigEndian ? i : 3 - i)]);
        dwValue = (dwValue << 8) | byte;
    }
    return dwValue;
}

bool CMidiFileReader::Fail(LONG nPosition, const CString& strText)
{
    m_nPosition = nPosition;
    m_strError = strText;
    return false;
}

} // namespace tv
