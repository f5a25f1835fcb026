#include "IO/ZuzReader.h"

#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <utility>

namespace tv {

// Values are placed in the low-order bytes of the caller's variable, which
// come first in memory.
static_assert(std::endian::native == std::endian::little);

CZuzReader::CZuzReader(const CString& strPath, CDocument* pDocument)
    : m_strPath(strPath), m_pDocument(pDocument)
{
}

CZuzReader::CZuzReader(const CZuzWriter& writer, CDocument* pDocument)
    : m_pDocument(pDocument), m_dwMagic(ZUZ_MAGIC), m_wVersion(ZUZ_CURRENT_VERSION)
{
    writer.CopyBufferTo(*this);
}

void CZuzReader::Reset(std::vector<BYTE> buffer)
{
    m_buffer = std::move(buffer);
    m_nPosition = 0;
    m_bExhausted = FALSE;
}

BOOL CZuzReader::LoadFile()
{
    Reset({});
    QFile file(m_strPath.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    // Positions are 32-bit.
    if (!file.isSequential() && file.size() > INT_MAX)
        return FALSE;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() > INT_MAX)
        return FALSE;
    Reset(std::vector<BYTE>(bytes.begin(), bytes.end()));
    return TRUE;
}

BOOL CZuzReader::ReadHeader()
{
    const BOOL bMagic = ReadValue(&m_dwMagic, 4);
    const BOOL bVersion = ReadValue(&m_wVersion, 2);
    return bMagic && bVersion;
}

const BYTE* CZuzReader::Take(LONGLONG nBytes)
{
    if (nBytes < 0 || nBytes > GetRemaining()) {
        m_nPosition = GetLength();
        m_bExhausted = TRUE;
        return nullptr;
    }
    const BYTE* pBytes = m_buffer.data() + m_nPosition;
    m_nPosition += static_cast<LONG>(nBytes);
    return pBytes;
}

BOOL CZuzReader::Move(LONGLONG nDelta)
{
    const LONGLONG nTarget = static_cast<LONGLONG>(m_nPosition) + nDelta;
    if (nTarget < 0 || nTarget > GetLength()) {
        m_nPosition = nTarget < 0 ? 0 : GetLength();
        m_bExhausted = TRUE;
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
    m_nPosition = GetLength();
    m_bExhausted = TRUE;
    return FALSE;
}

int CZuzReader::ReadInt(int nBytes)
{
    DWORD dwValue = 0;
    ReadValue(&dwValue, nBytes);
    return static_cast<int>(dwValue);
}

BOOL CZuzReader::ReadValue(void* pValue, int nBytes)
{
    if (nBytes <= 0)
        return Move(nBytes);
    if (nBytes > 4)
        AfxThrowInvalidArgument();
    DWORD dwValue = 0;
    const BYTE* pBytes = Take(nBytes);
    if (pBytes != nullptr) {
        for (int i = 0; i < nBytes; ++i)
            dwValue = (dwValue << 8) | pBytes[i];
    }
    std::memcpy(pValue, &dwValue, static_cast<size_t>(nBytes));
    return pBytes != nullptr;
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
        std::memset(pDest, 0, static_cast<size_t>(nBytes));
        return FALSE;
    }
    std::memcpy(pDest, pBytes, static_cast<size_t>(nBytes));
    return TRUE;
}

int CZuzReader::ReadBlock(void* pDest, int nDestSize)
{
    WORD wLength = 0;
    if (!ReadValue(&wLength, 2))
        return 0;
    const BYTE* pBytes = Take(wLength);
    if (pBytes == nullptr)
        return 0;
    const int nCopy = std::clamp(nDestSize, 0, static_cast<int>(wLength));
    std::memcpy(pDest, pBytes, static_cast<size_t>(nCopy));
    return nCopy;
}

BOOL CZuzReader::ReadByteVector(std::vector<BYTE>& bytes)
{
    bytes.clear();
    WORD wLength = 0;
    if (!ReadValue(&wLength, 2))
        return FALSE;
    const BYTE* pBytes = Take(wLength);
    if (pBytes == nullptr)
        return FALSE;
    bytes.assign(pBytes, pBytes + wLength);
    return TRUE;
}

BOOL CZuzReader::ReadIntArray(std::vector<int>& values)
{
    values.clear();
    WORD wCount = 0;
    if (!ReadValue(&wCount, 2))
        return FALSE;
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

BOOL CZuzReader::ReadStoredString(int& nEncoding, std::string& text)
{
    text.clear();
    nEncoding = TEXT_ENCODING_LATIN1;
    if (m_wVersion >= ZUZ_VERSION_ENCODED_STRINGS) {
        BYTE byEncoding = 0;
        if (!ReadValue(&byEncoding, 1))
            return FALSE;
        nEncoding = byEncoding;
    }
    WORD wLength = 0;
    if (!ReadValue(&wLength, 2))
        return FALSE;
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
    if (nBufferSize <= 0)
        return bRead;
    const size_t nCopy = std::min(text.size(), static_cast<size_t>(nBufferSize) - 1);
    std::memcpy(pBuffer, text.data(), nCopy);
    pBuffer[nCopy] = '\0';
    if (nStored != nEncoding) {
        const std::string converted = ConvertEncoding(std::string(pBuffer), nStored, nEncoding);
        if (converted.size() < static_cast<size_t>(nBufferSize))
            std::memcpy(pBuffer, converted.c_str(), converted.size() + 1);
    }
    return bRead;
}

BOOL CZuzReader::ReadRecordFrame(ZuzRecordFrame& frame)
{
    frame.nStart = m_nPosition;
    const BOOL bTag = ReadValue(&frame.tag, 4);
    const BOOL bLength = ReadValue(&frame.nLength, 2);
    const BOOL bId = ReadValue(&frame.id, 4);
    return bTag && bLength && bId;
}

void CZuzReader::SkipToRecordEnd(const ZuzRecordFrame& frame)
{
    const LONGLONG nEnd = static_cast<LONGLONG>(frame.nStart) + frame.nLength;
    m_nPosition = static_cast<LONG>(std::clamp<LONGLONG>(nEnd, 0, GetLength()));
}

} // namespace tv
