/*
 * Walks a folder's matches one record ahead of the caller. FindFile loads the first match into
 * m_pNextInfo; FindNextFile makes that record current by swapping it into m_pFoundInfo and reads
 * the following match into the other buffer, so it already knows whether more remain. The getters
 * read only m_pFoundInfo and thus yield nothing until FindNextFile has run. m_hContext is non-null
 * just while a search is open, and Close resets all of this but the root.
 */
#include "Mac/MacMFC/IO/FileFind.h"

#include "Mac/MacMFC/Time.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <utility>

namespace tv {

IMPLEMENT_DYNAMIC(CFileFind, CObject)

namespace {

using FindTime = QDateTime WIN32_FIND_DATAA::*;

// The member pointer picks which of the record's times is copied, so the six getters share two
// null checks. On FALSE the target is left unchanged.
BOOL CopyTime(const WIN32_FIND_DATAA* pInfo, FindTime time, CTime& refTime)
{
    if (pInfo == nullptr)
        return FALSE;
    refTime = CTime(pInfo->*time);
    return TRUE;
}

BOOL CopyTime(const WIN32_FIND_DATAA* pInfo, FindTime time, QDateTime* pTimeStamp)
{
    if (pInfo == nullptr || pTimeStamp == nullptr)
        return FALSE;
    *pTimeStamp = pInfo->*time;
    return TRUE;
}

} // namespace

// The header only declares WIN32_FIND_DATAA, and unique_ptr needs the complete type to delete it,
// so the constructor and destructor are defined here.
CFileFind::CFileFind() = default;

CFileFind::~CFileFind()
{
    Close();
}

CString CFileFind::GetFileName() const
{
    return m_pFoundInfo ? CString(m_pFoundInfo->cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    if (!m_pFoundInfo)
        return CString();
    CString path = m_strRoot;
    // '/' rather than the Win32 '\': the path must name the file here.
    if (path.IsEmpty() || (path[path.GetLength() - 1] != '/' && path[path.GetLength() - 1] != '\\'))
        path += '/';
    return path + GetFileName();
}

CString CFileFind::GetFileURL() const
{
    return m_pFoundInfo ? "file://" + GetFilePath() : CString();
}

CString CFileFind::GetRoot() const
{
    return m_strRoot;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    return CopyTime(m_pFoundInfo.get(), &WIN32_FIND_DATAA::ftLastWriteTime, refTime);
}

BOOL CFileFind::GetLastWriteTime(QDateTime* pTimeStamp) const
{
    return CopyTime(m_pFoundInfo.get(), &WIN32_FIND_DATAA::ftLastWriteTime, pTimeStamp);
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    return CopyTime(m_pFoundInfo.get(), &WIN32_FIND_DATAA::ftLastAccessTime, refTime);
}

BOOL CFileFind::GetLastAccessTime(QDateTime* pTimeStamp) const
{
    return CopyTime(m_pFoundInfo.get(), &WIN32_FIND_DATAA::ftLastAccessTime, pTimeStamp);
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    return CopyTime(m_pFoundInfo.get(), &WIN32_FIND_DATAA::ftCreationTime, refTime);
}

BOOL CFileFind::GetCreationTime(QDateTime* pTimeStamp) const
{
    return CopyTime(m_pFoundInfo.get(), &WIN32_FIND_DATAA::ftCreationTime, pTimeStamp);
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_pFoundInfo && (m_pFoundInfo->dwFileAttributes & dwMask) != 0 ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const
{
    if (!IsDirectory())
        return FALSE;
    // IsDirectory answers TRUE only with a current entry, so the pointer is not null here.
    const char* pName = m_pFoundInfo->cFileName;
    return std::strcmp(pName, ".") == 0 || std::strcmp(pName, "..") == 0 ? TRUE : FALSE;
}

BOOL CFileFind::FindFile(const char* pstrName)
{
    Close();
    if (pstrName == nullptr)
        pstrName = "*.*";
    if (std::strlen(pstrName) >= static_cast<size_t>(MAX_PATH))
        return FALSE;

    m_pNextInfo = std::make_unique<WIN32_FIND_DATAA>();
    HANDLE hContext = FindFirstFileA(pstrName, m_pNextInfo.get());
    if (hContext == INVALID_HANDLE_VALUE) {
        // m_hContext is still null, so this only drops the record allocated above.
        Close();
        return FALSE;
    }
    m_hContext = hContext;
    const CString pattern(pstrName);
    m_strRoot = pattern.Left(std::max(pattern.ReverseFind('/'), pattern.ReverseFind('\\')));
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (m_hContext == nullptr)
        return FALSE;
    if (!m_pFoundInfo)
        m_pFoundInfo = std::make_unique<WIN32_FIND_DATAA>();
    // The former current record becomes the buffer for the next read, so two records serve the
    // whole search. With matches a, b and c the calls answer TRUE, TRUE and FALSE, and c is
    // current after the last.
    std::swap(m_pFoundInfo, m_pNextInfo);
    if (FindNextFileA(m_hContext, m_pNextInfo.get()))
        return TRUE;
    // Nothing follows: end the search, so that a further call cannot make
    // the stale record current.
    FindClose(m_hContext);
    m_hContext = nullptr;
    return FALSE;
}

BOOL CFileFind::IsDirectory() const
{
    return MatchesMask(FILE_ATTRIBUTE_DIRECTORY);
}

void CFileFind::Close()
{
    m_pFoundInfo.reset();
    m_pNextInfo.reset();
    // FindNextFile may have ended the search already; the null handle keeps it from being closed
    // twice.
    if (m_hContext != nullptr) {
        FindClose(m_hContext);
        m_hContext = nullptr;
    }
}

} // namespace tv
