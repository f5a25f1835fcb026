#pragma once
// Binary file over a C stdio stream, or over a Qt resource when the path
// begins with ":". Errors are thrown as CFileException.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/Time.h"

#include <cstdio>
#include <memory>
#include <string>

class QFile;

namespace tv {

class CFileException;

struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    uint64_t m_size = 0;
    BYTE m_attribute = 0;              // bit 0: read-only
    char m_szFullName[MAX_PATH] = {};  // always terminated
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // Sharing is not enforced: the flags are accepted as callers pass them.
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens the file; a failure throws a CFileException with the cause.
    CFile(const char* lpszFileName, UINT nOpenFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual uint64_t GetPosition() const;
    // Both answer an empty string.
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    // The full path the file was opened under.
    virtual CString GetFilePath() const;
    virtual void SetFilePath(const char* lpszNewName);
    // FALSE on failure. The record receives the cause, the OS error and the
    // path of a disk file that could not be opened; it stays untouched for
    // a path that is too long or cannot be resolved and for a resource.
    // Access 2 without create opens for reading and appending.
    virtual BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // A second file object on the same open file: a disk file gets a stream
    // of its own (sharing the position), a resource shares its QFile.
    virtual std::unique_ptr<CFile> Duplicate() const;
    // Answers lOff, not the new position.
    virtual LONGLONG Seek(LONGLONG lOff, UINT nFrom);
    // No effect.
    virtual void SetLength(uint64_t dwNewLen);
    virtual uint64_t GetLength() const;
    // The number of bytes read; a short count, never an exception, on
    // failure or at the end.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // A short write to a disk file throws diskFull.
    virtual UINT Write(const void* lpBuf, UINT nCount);
    // No effect.
    virtual void LockRange(uint64_t dwPos, uint64_t dwCount);
    virtual void UnlockRange(uint64_t dwPos, uint64_t dwCount);
    // Closes without reporting errors.
    virtual void Abort();
    virtual void Flush();
    virtual void Close();
    // No direct buffer access: answers 0.
    virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = nullptr, void** ppBufMax = nullptr);
    // Reads nCount bytes and stores them in reverse order (one value with
    // its bytes swapped); answers Read's count.
    virtual UINT ReadReversed(void* lpBuf, UINT nCount);
    virtual void WriteReversed(const void* lpBuf, UINT nCount);

    // FALSE only when the open file's times or size cannot be read.
    BOOL GetStatus(CFileStatus& rStatus) const;
    // Whether the file exists; fills the full path, size, attributes and
    // times. FALSE for a null path or one of MAX_PATH characters or more.
    static BOOL GetStatus(const char* lpszFileName, CFileStatus& rStatus);
    // Both throw a CFileException with the OS cause on failure.
    static void Remove(const char* lpszFileName);
    static void Rename(const char* lpszOldName, const char* lpszNewName);

    FILE* m_hFile;

protected:
    // A path of the Qt resources, opened through QFile.
    static bool IsResourcePath(const char* lpszFileName);
    // The stdio mode text of the open flags.
    static std::string StdioMode(UINT nOpenFlags);
    // The full path of a disk-file path into lpszFullPath (MAX_PATH bytes);
    // FALSE when it is too long or cannot be resolved.
    static BOOL ResolvePath(const char* lpszFileName, char* lpszFullPath);
    // Opens the resolved path with the stdio mode; on failure fills the
    // record with the OS error and lpszFileName, and errno tells why.
    BOOL OpenStream(const char* lpszFullPath, const std::string& mode, const char* lpszFileName,
                    CFileException* pError);
    // Fills the record, when given, with the Win32 error and cause of the
    // errno value and the file name; errno is left at that value.
    static void SetError(CFileException* pError, int nErrno, const char* lpszFileName);
    // Whether an existing file is marked read-only; such a file is not
    // opened for writing, as under Win32, whoever asks.
    static bool IsWriteProtected(const char* lpszFullPath);
    // Throws the cause of the OS error, a generic error when it is 0: a
    // failure never passes as success.
    [[noreturn]] static void ThrowFileError(LONG lOsError, const char* lpszFileName);
    // The open stream; throws when the file is closed.
    FILE* Stream() const;
    // Closes the disk stream, if any, and returns the object to closed;
    // false, with errno telling why, when closing failed.
    bool CloseStream();

    BOOL m_bCloseOnDelete;
    CString m_strFileName;
    std::shared_ptr<QFile> m_pQtFile;

private:
    // stdio needs a positioning call between reading and writing.
    enum class LastAccess { none, read, write };
    void PrepareAccess(LastAccess access);

    LastAccess m_lastAccess = LastAccess::none;
};

} // namespace tv
