#pragma once
// Win32 file, directory, find and temporary-name services over the C
// runtime, the standard file-system library and Qt. Paths are UTF-8 with '/'
// separators. A file time is a QDateTime in UTC.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QDateTime>

#include <cstdio>

namespace tv {

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    QDateTime ftCreationTime;     // the metadata-change time
    QDateTime ftLastAccessTime;
    QDateTime ftLastWriteTime;
    uint64_t nFileSize;
    uint64_t dwReserved;          // always 0
    char cFileName[MAX_PATH];
    char cAlternateFileName[1];   // always empty
};

// Creates the one directory, no parents; FALSE also when it exists already.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// FALSE when there was nothing to remove. Any other failure throws
// std::filesystem::filesystem_error ("remove", the path).
BOOL DeleteFileA(LPCSTR lpFileName);
// INVALID_FILE_ATTRIBUTES when the file is missing or the user may not read
// it, FILE_ATTRIBUTE_READONLY when it is read-only, else 0. A file is
// read-only when the user may not write it or its owner has no write
// permission (so that root, who may write anything, sees marked files too).
DWORD GetFileAttributesA(LPCSTR lpFileName);
// The size of a C stream; its position is kept. The high half goes to
// *lpFileSizeHigh when given. INVALID_FILE_SIZE on any failure.
DWORD GetFileSize(FILE* hFile, DWORD* lpFileSizeHigh);
// Each given target receives the file's time in UTC; FALSE, with invalid
// times, when the file cannot be found.
BOOL GetFileTime(LPCSTR lpFileName, QDateTime* lpCreationTime, QDateTime* lpLastAccessTime,
                 QDateTime* lpLastWriteTime);

// Finds the names of one folder that match a pattern "folder/name pattern",
// where '*' stands for any run of characters and '?' for one character
// (case counts; "." and ".." never match, so "*.*" finds names that contain
// a dot). Only names inside that folder are reported. INVALID_HANDLE_VALUE
// when nothing matches, with errno telling why.
HANDLE FindFirstFileA(LPCSTR lpFileName, WIN32_FIND_DATAA* lpFindFileData);
// FALSE when no further name is left; entries that vanished since the
// search began are passed over.
BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// Whether a name matches a find pattern, by the rule above. The character
// that follows a run of '*' is searched for literally, so "*?c" matches
// "a?c" but not "abc".
bool MatchesFindPattern(const char* lpszName, const char* lpszPattern);

// Makes the name "<folder>/<prefix><counter>_<random>" in lpTempFileName
// (MAX_PATH bytes), with a process-wide counter and a number drawn from
// uUnique (from the time when 0), and answers 1; a name that exists is
// passed over. No file is created: a caller that creates one must do so
// exclusively (O_EXCL, QIODevice::NewOnly), so that no other process can
// take the name in between. 0, with an empty name, when the name does not
// fit or the folder or output is null.
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
// Qt's temporary folder + "/" + the application name, created when
// missing, without trailing separator. Answers the length written; 0, with
// an empty buffer, when the folder cannot be made or does not fit.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

} // namespace tv
