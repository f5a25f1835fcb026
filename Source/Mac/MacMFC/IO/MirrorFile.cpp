/*
 * Saves by writing a temporary file and renaming it over the target. Open picks between this path
 * and plain CFile behaviour, and a non-empty m_strMirrorName marks a save in progress. From there
 * either Close commits the mirror or Abort deletes it; the destructor and a second Open abort what
 * is still pending. WriteFileThroughMirror runs the whole sequence for a block of bytes and turns
 * file exceptions into false.
 */
#include "Mac/MacMFC/IO/MirrorFile.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tv {

namespace {

// Names are taken exclusively; another process may take a proposed name
// first, so a few are tried.
constexpr int kMirrorNameAttempts = 100;

// Makes the rename that replaced the target durable. The target is replaced
// whatever this answers, so its failure is not reported.
void SyncFolder(const fs::path& file)
{
    // A rename changes the folder's entries, not the file's data, so it is the folder that has to
    // be synced.
    const int fd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

IMPLEMENT_DYNAMIC(CMirrorFile, CFile)

CMirrorFile::CMirrorFile() = default;

CMirrorFile::~CMirrorFile()
{
    if (!m_strMirrorName.IsEmpty())
        CMirrorFile::Abort();
}

BOOL CMirrorFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (!m_strMirrorName.IsEmpty())
        CMirrorFile::Abort();
    // Only an open that discards the old content can go through a mirror; the others need the
    // existing bytes.
    const bool bTruncates = (nOpenFlags & modeCreate) != 0 && (nOpenFlags & modeNoTruncate) == 0;
    if (!bTruncates || lpszFileName == nullptr || IsResourcePath(lpszFileName))
        return CFile::Open(lpszFileName, nOpenFlags, pError);

    CloseStream();
    m_pQtFile.reset();
    char szFullPath[MAX_PATH];
    if (!ResolvePath(lpszFileName, szFullPath))
        return FALSE;

    fs::path target(szFullPath);
    struct stat info {};
    // stat follows links, so the type and the permissions are those of the file that will be
    // replaced.
    const bool bExists = ::stat(szFullPath, &info) == 0;
    if (bExists) {
        if (S_ISDIR(info.st_mode)) {
            SetError(pError, EISDIR, lpszFileName);
            return FALSE;
        }
        if (IsWriteProtected(szFullPath)) {
            SetError(pError, EACCES, lpszFileName);
            return FALSE;
        }
        // Through a link the file it names is replaced, not the link.
        std::error_code error;
        // canonical needs an existing path, which is why a target that does not exist yet keeps
        // its resolved name.
        target = fs::canonical(target, error);
        if (error) {
            SetError(pError, error.value(), lpszFileName);
            return FALSE;
        }
    }

    // The mirror lies in the target's own folder because rename replaces a file in one step only
    // within a file system.
    const std::string folder = target.parent_path().native();
    const std::string mode = StdioMode(nOpenFlags) + "x";   // x: create exclusively
    for (int nAttempt = 0; nAttempt < kMirrorNameAttempts; ++nAttempt) {
        char szMirror[MAX_PATH];
        if (!GetTempFileNameA(folder.c_str(), "MFC", 0, szMirror)) {
            SetError(pError, ENAMETOOLONG, lpszFileName);
            return FALSE;
        }
        // Errors go to a local record first, so a name collision that a later attempt overcomes
        // leaves no trace in the caller's.
        CFileException error;
        if (OpenStream(szMirror, mode, lpszFileName, &error)) {
            // The new file takes the old one's permissions; should that
            // fail it keeps the default ones, which loses nothing.
            if (bExists)
                ::fchmod(::fileno(m_hFile), info.st_mode & 07777);
            // From here on the save counts as pending, so the name is set only once the stream is
            // open.
            m_strMirrorName = szMirror;
            m_strMirrorTarget = target.c_str();
            m_strFileName = szFullPath;
            return TRUE;
        }
        // Only a name already taken is worth another attempt; any other error would come back with
        // the next name too.
        if (errno != EEXIST) {
            if (pError != nullptr) {
                pError->m_cause = error.m_cause;
                pError->m_lOsError = error.m_lOsError;
                pError->m_strFileName = error.m_strFileName;
            }
            return FALSE;
        }
    }
    SetError(pError, EEXIST, lpszFileName);
    return FALSE;
}

void CMirrorFile::Abort()
{
    // The base class goes first, so that the stream is done with before its file is deleted.
    CFile::Abort();
    if (m_strMirrorName.IsEmpty())
        return;
    std::remove(m_strMirrorName);
    m_strMirrorName.Empty();
    m_strMirrorTarget.Empty();
}

void CMirrorFile::Close()
{
    if (m_strMirrorName.IsEmpty()) {
        CFile::Close();
        return;
    }
    // The names move to locals and the members are cleared before anything can fail. When this
    // method throws, the destructor then finds no pending mirror and does not abort a second time.
    const CString strMirror = m_strMirrorName;
    const CString strTarget = m_strMirrorTarget;
    const CString strFileName = m_strFileName;
    m_strMirrorName.Empty();
    m_strMirrorTarget.Empty();

    bool bFailed = false;
    LONG lOsError = 0;
    // Keeps the first error only: if fflush fails on a full disk and closing fails as well, the
    // exception reports the full disk.
    const auto fail = [&] {
        if (!bFailed)
            lOsError = static_cast<LONG>(GetLastError());
        bFailed = true;
    };
    FILE* stream = m_hFile;
    // Without a stream no call below would set errno, so it is preset for fail to pick up.
    errno = stream == nullptr ? EBADF : 0;
    // fflush hands the buffered bytes to the system and fsync puts them on the disk. Both must
    // come before the rename, or a crash could leave the target's name on incomplete content.
    if (stream == nullptr || std::fflush(stream) != 0 || ::fsync(::fileno(stream)) != 0)
        fail();
    // Runs after a failed flush too, so the stream is released on either path.
    if (!CloseStream())
        fail();
    errno = 0;
    if (!bFailed && std::rename(strMirror, strTarget) != 0)
        fail();
    if (bFailed) {
        std::remove(strMirror);
        ThrowFileError(lOsError, strFileName);
    }
    SyncFolder(strTarget.GetString());
}

bool WriteFileThroughMirror(const CString& strPath, std::string_view bytes)
{
    // Declared outside the try block: if Write throws, the destructor deletes the mirror on
    // return.
    CMirrorFile file;
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return false;
    try {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
    } catch (CFileException* pException) {
        // MFC exceptions are thrown by pointer, and the catcher has to free them through Delete.
        pException->Delete();
        return false;
    }
    return true;
}

} // namespace tv
