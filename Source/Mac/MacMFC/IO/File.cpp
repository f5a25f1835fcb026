#include "Mac/MacMFC/IO/File.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

namespace {

QIODevice::OpenMode QtOpenMode(UINT nOpenFlags)
{
    switch (nOpenFlags & 3) {
    case CFile::modeRead:
        return QIODevice::ReadOnly;
    case CFile::modeWrite:
        return QIODevice::WriteOnly;
    case CFile::modeReadWrite:
        return QIODevice::ReadWrite;
    default:
        return QIODevice::NotOpen;
    }
}

// The stdio mode for a second stream on a duplicated descriptor.
const char* DescriptorMode(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return nullptr;
    const bool append = (flags & O_APPEND) != 0;
    switch (flags & O_ACCMODE) {
    case O_RDONLY:
        return "rb";
    case O_WRONLY:
        return append ? "ab" : "wb";   // fdopen never truncates
    default:
        return append ? "a+b" : "r+b";
    }
}

CTime ToCTime(const QDateTime& fileTime)
{
    return fileTime.isValid() ? CTime(fileTime) : CTime();
}

} // namespace

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile()
    : m_hFile(nullptr)
    , m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(const char* lpszFileName, UINT nOpenFlags)
    : CFile()
{
    CFileException error(CFileException::none, -1, nullptr);
    if (!CFile::Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    if (m_hFile != nullptr && m_bCloseOnDelete)
        CloseStream();   // a destructor cannot report; Close does
}

bool CFile::IsResourcePath(const char* lpszFileName)
{
    return lpszFileName != nullptr && lpszFileName[0] == ':';
}

std::string CFile::StdioMode(UINT nOpenFlags)
{
    static const char* const kAccessModes[] = {"r", "w", "a+", ""};
    std::string mode = kAccessModes[nOpenFlags & 3];
    if (nOpenFlags & modeCreate)
        mode = (nOpenFlags & modeNoTruncate) ? "a+" : "w+";
    if (nOpenFlags & typeBinary)
        mode += 'b';
    return mode;
}

BOOL CFile::ResolvePath(const char* lpszFileName, char* lpszFullPath)
{
    if (lpszFileName == nullptr || std::strlen(lpszFileName) >= static_cast<size_t>(MAX_PATH))
        return FALSE;
    return AfxFullPath(lpszFullPath, lpszFileName);
}

void CFile::ThrowFileError(LONG lOsError, const char* lpszFileName)
{
    CFileException::ThrowOsError(lOsError, lpszFileName);
    AfxThrowFileException(CFileException::genericException, -1, lpszFileName);
}

FILE* CFile::Stream() const
{
    if (m_hFile == nullptr)
        AfxThrowFileException(CFileException::genericException, -1, m_strFileName);
    return m_hFile;
}

void CFile::PrepareAccess(LastAccess access)
{
    if (m_lastAccess != LastAccess::none && m_lastAccess != access)
        ::fseeko(m_hFile, 0, SEEK_CUR);
    m_lastAccess = access;
}

bool CFile::CloseStream()
{
    FILE* stream = m_hFile;
    m_hFile = nullptr;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    m_lastAccess = LastAccess::none;
    errno = 0;
    return stream == nullptr || std::fclose(stream) == 0;
}

void CFile::SetError(CFileException* pError, int nErrno, const char* lpszFileName)
{
    errno = nErrno;
    if (pError == nullptr)
        return;
    pError->m_lOsError = static_cast<LONG>(GetLastError());
    pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
    pError->m_strFileName = lpszFileName;
    errno = nErrno;
}

bool CFile::IsWriteProtected(const char* lpszFullPath)
{
    const DWORD attributes = GetFileAttributesA(lpszFullPath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

BOOL CFile::OpenStream(const char* lpszFullPath, const std::string& mode, const char* lpszFileName,
                       CFileException* pError)
{
    errno = 0;
    FILE* stream = std::fopen(lpszFullPath, mode.c_str());
    if (stream != nullptr) {
        // Win32 refuses to open a folder as a file; stdio reads one as empty.
        struct stat info {};
        if (::fstat(::fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
            std::fclose(stream);
            stream = nullptr;
            errno = EISDIR;
        }
    }
    if (stream == nullptr) {
        SetError(pError, errno, lpszFileName);
        return FALSE;
    }
    m_hFile = stream;
    m_bCloseOnDelete = TRUE;
    m_lastAccess = LastAccess::none;
    std::rewind(stream);
    return TRUE;
}

uint64_t CFile::GetPosition() const
{
    if (m_pQtFile)
        return static_cast<uint64_t>(m_pQtFile->pos());
    errno = 0;
    const off_t position = ::ftello(Stream());
    if (position < 0)
        ThrowFileError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<uint64_t>(position);
}

CString CFile::GetFileName() const
{
    return CString();
}

CString CFile::GetFileTitle() const
{
    return CString();
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

void CFile::SetFilePath(const char* lpszNewName)
{
    if (lpszNewName != nullptr)
        m_strFileName = lpszNewName;
}

BOOL CFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    CloseStream();
    m_pQtFile.reset();
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();

    char szFullPath[MAX_PATH];
    if (!ResolvePath(lpszFileName, szFullPath))
        return FALSE;

    if (IsResourcePath(lpszFileName)) {
        // Resources have no place in the file system: they keep the path as
        // given.
        auto file = std::make_shared<QFile>(QString::fromUtf8(lpszFileName));
        if (!file->open(QtOpenMode(nOpenFlags)))
            return FALSE;
        m_pQtFile = std::move(file);
        m_strFileName = lpszFileName;
        return TRUE;
    }

    const bool bWrites = (nOpenFlags & 3) != modeRead || (nOpenFlags & modeCreate) != 0;
    if (bWrites && IsWriteProtected(szFullPath)) {
        SetError(pError, EACCES, lpszFileName);
        return FALSE;
    }
    if (!OpenStream(szFullPath, StdioMode(nOpenFlags), lpszFileName, pError))
        return FALSE;
    m_strFileName = szFullPath;
    return TRUE;
}

std::unique_ptr<CFile> CFile::Duplicate() const
{
    auto pFile = std::make_unique<CFile>();
    pFile->m_strFileName = m_strFileName;
    pFile->m_pQtFile = m_pQtFile;
    if (m_hFile == nullptr)
        return pFile;

    errno = 0;
    const int fd = std::fflush(m_hFile) == 0 ? ::dup(::fileno(m_hFile)) : -1;
    const char* mode = fd >= 0 ? DescriptorMode(fd) : nullptr;
    FILE* stream = mode != nullptr ? ::fdopen(fd, mode) : nullptr;
    if (stream == nullptr) {
        const LONG lOsError = static_cast<LONG>(GetLastError());
        if (fd >= 0)
            ::close(fd);
        ThrowFileError(lOsError, m_strFileName);
    }
    pFile->m_hFile = stream;
    pFile->m_bCloseOnDelete = m_bCloseOnDelete;
    return pFile;
}

LONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_pQtFile) {
        if (nFrom == current)
            m_pQtFile->seek(static_cast<qint64>(GetPosition()) + lOff);
        else if (nFrom == end)
            m_pQtFile->seek(static_cast<qint64>(GetLength()) + lOff);
        else
            m_pQtFile->seek(lOff);
        return lOff;
    }
    const int whence = nFrom == begin ? SEEK_SET : nFrom == end ? SEEK_END : SEEK_CUR;
    errno = 0;
    if (::fseeko(Stream(), static_cast<off_t>(lOff), whence) != 0)
        ThrowFileError(static_cast<LONG>(GetLastError()), m_strFileName);
    m_lastAccess = LastAccess::none;
    return lOff;
}

void CFile::SetLength(uint64_t)
{
}

uint64_t CFile::GetLength() const
{
    if (m_pQtFile)
        return static_cast<uint64_t>(m_pQtFile->size());
    FILE* stream = Stream();
    errno = 0;
    const off_t position = ::ftello(stream);
    if (position < 0 || ::fseeko(stream, 0, SEEK_END) != 0)
        ThrowFileError(static_cast<LONG>(GetLastError()), m_strFileName);
    const off_t length = ::ftello(stream);
    const LONG lOsError = static_cast<LONG>(GetLastError());
    // The position is restored before any failure is reported.
    errno = 0;
    if (::fseeko(stream, position, SEEK_SET) != 0)
        ThrowFileError(static_cast<LONG>(GetLastError()), m_strFileName);
    if (length < 0)
        ThrowFileError(lOsError, m_strFileName);
    return static_cast<uint64_t>(length);
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (m_pQtFile)
        return static_cast<UINT>(std::max<qint64>(0, m_pQtFile->read(static_cast<char*>(lpBuf), nCount)));
    if (m_hFile == nullptr)
        return 0;
    PrepareAccess(LastAccess::read);
    return static_cast<UINT>(std::fread(lpBuf, 1, nCount, m_hFile));
}

UINT CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_pQtFile)
        return static_cast<UINT>(std::max<qint64>(0, m_pQtFile->write(static_cast<const char*>(lpBuf), nCount)));
    if (nCount == 0)
        return 0;
    FILE* stream = Stream();
    PrepareAccess(LastAccess::write);
    const size_t nWritten = std::fwrite(lpBuf, 1, nCount, stream);
    if (nWritten != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
    return static_cast<UINT>(nWritten);
}

void CFile::LockRange(uint64_t, uint64_t)
{
}

void CFile::UnlockRange(uint64_t, uint64_t)
{
}

void CFile::Abort()
{
    if (m_pQtFile) {
        m_pQtFile->close();
        return;
    }
    CloseStream();
}

void CFile::Flush()
{
    if (m_pQtFile) {
        m_pQtFile->flush();
        return;
    }
    if (m_hFile == nullptr)
        return;
    errno = 0;
    if (std::fflush(m_hFile) != 0)
        ThrowFileError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Close()
{
    if (m_pQtFile) {
        m_pQtFile->close();
        return;
    }
    const CString strFileName = m_strFileName;
    if (!CloseStream())
        ThrowFileError(static_cast<LONG>(GetLastError()), strFileName);
}

UINT CFile::GetBufferPtr(UINT, UINT, void**, void**)
{
    return 0;
}

UINT CFile::ReadReversed(void* lpBuf, UINT nCount)
{
    std::vector<BYTE> bytes(nCount);
    const UINT nRead = Read(bytes.data(), nCount);
    std::reverse_copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(lpBuf));
    return nRead;
}

void CFile::WriteReversed(const void* lpBuf, UINT nCount)
{
    const auto* pBytes = static_cast<const BYTE*>(lpBuf);
    std::vector<BYTE> bytes(pBytes, pBytes + nCount);
    std::reverse(bytes.begin(), bytes.end());
    Write(bytes.data(), nCount);
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    const size_t nName = std::min<size_t>(static_cast<size_t>(m_strFileName.GetLength()), MAX_PATH - 1);
    std::memcpy(rStatus.m_szFullName, m_strFileName.GetString(), nName);
    rStatus.m_szFullName[nName] = '\0';
    if (m_hFile == nullptr && !m_pQtFile)
        return TRUE;

    QDateTime creation;
    QDateTime access;
    QDateTime write;
    if (m_pQtFile) {
        // Resources carry no file times.
        rStatus.m_size = static_cast<uint64_t>(QFileInfo(*m_pQtFile).size());
    } else {
        if (!GetFileTime(m_strFileName, &creation, &access, &write))
            return FALSE;
        DWORD dwHigh = 0;
        const DWORD dwLow = GetFileSize(m_hFile, &dwHigh);
        if (dwLow == INVALID_FILE_SIZE && dwHigh == 0)
            return FALSE;
        rStatus.m_size = (static_cast<uint64_t>(dwHigh) << 32) | dwLow;
    }
    if (!m_strFileName.IsEmpty()) {
        const DWORD attributes = GetFileAttributesA(m_strFileName);
        rStatus.m_attribute = attributes == INVALID_FILE_ATTRIBUTES ? 0 : static_cast<BYTE>(attributes);
    }
    rStatus.m_mtime = ToCTime(write);
    rStatus.m_ctime = ToCTime(creation);
    rStatus.m_atime = ToCTime(access);
    if (rStatus.m_ctime.GetTime() == 0)
        rStatus.m_ctime = rStatus.m_mtime;
    if (rStatus.m_atime.GetTime() == 0)
        rStatus.m_atime = rStatus.m_mtime;
    return TRUE;
}

BOOL CFile::GetStatus(const char* lpszFileName, CFileStatus& rStatus)
{
    if (lpszFileName == nullptr || std::strlen(lpszFileName) >= static_cast<size_t>(MAX_PATH))
        return FALSE;
    if (!AfxFullPath(rStatus.m_szFullName, lpszFileName)) {
        rStatus.m_szFullName[0] = '\0';
        return FALSE;
    }
    WIN32_FIND_DATAA data{};
    HANDLE hFind = FindFirstFileA(rStatus.m_szFullName, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(hFind);
    rStatus.m_attribute = static_cast<BYTE>(data.dwFileAttributes & 0x7F);
    rStatus.m_size = data.nFileSize;
    rStatus.m_mtime = ToCTime(data.ftLastWriteTime);
    rStatus.m_ctime = ToCTime(data.ftCreationTime);
    rStatus.m_atime = ToCTime(data.ftLastAccessTime);
    return TRUE;
}

void CFile::Remove(const char* lpszFileName)
{
    if (lpszFileName == nullptr)
        AfxThrowFileException(CFileException::badPath);
    errno = 0;
    if (std::remove(lpszFileName) != 0)
        ThrowFileError(static_cast<LONG>(GetLastError()), lpszFileName);
}

void CFile::Rename(const char* lpszOldName, const char* lpszNewName)
{
    if (lpszOldName == nullptr || lpszNewName == nullptr)
        AfxThrowFileException(CFileException::badPath, -1, lpszOldName);
    errno = 0;
    if (std::rename(lpszOldName, lpszNewName) != 0)
        ThrowFileError(static_cast<LONG>(GetLastError()), lpszOldName);
}

} // namespace tv
