/*
 * Offers Win32-style file calls on top of std::filesystem, POSIX stat and Qt's standard folders. A
 * search lists and matches the whole folder at its start and keeps the names in a record that
 * serves as the handle; each later step reads one file's status afresh, and FindClose frees the
 * record. Failures are mostly reported through return values, but DeleteFileA can also throw.
 * Temporary names draw on one counter shared by the whole process.
 */
#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tv {

namespace {

// Paths are UTF-8 and the platform's native form is bytes: they are passed
// on unchanged, never through a locale-dependent conversion.
fs::path NativePath(const char* lpszPath)
{
    return fs::path(std::string(lpszPath));
}

QDateTime UtcTime(const timespec& time)
{
    // Widened before the multiplication; the nanoseconds are cut to whole milliseconds, so 1 s and
    // 500,999,999 ns give 1500.
    const qint64 msecs = static_cast<qint64>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// What the find data and the time query report of one file.
struct FileStatus {
    bool isDirectory;
    bool isReadOnly;
    uint64_t size;
    QDateTime changeTime;
    QDateTime accessTime;
    QDateTime writeTime;
};

bool IsReadOnly(const char* lpszPath, mode_t mode)
{
    // The owner's write bit counts even when this process may write: mode 0464 is read-only for a
    // group member too, and so is 0444 for root, whom access() lets through.
    return ::access(lpszPath, W_OK) != 0 || (mode & S_IWUSR) == 0;
}

bool StatFile(const char* lpszPath, FileStatus& status)
{
    struct stat info {};
    // stat follows symbolic links, so a link reports its target and a dangling link fails. On
    // failure the caller's status stays untouched.
    if (::stat(lpszPath, &info) != 0)
        return false;
    status.isDirectory = S_ISDIR(info.st_mode);
    status.isReadOnly = IsReadOnly(lpszPath, info.st_mode);
    status.size = static_cast<uint64_t>(info.st_size);
    // st_ctim is the last change of the file's status; the callers hand it out in their
    // creation-time fields.
    status.changeTime = UtcTime(info.st_ctim);
    status.accessTime = UtcTime(info.st_atim);
    status.writeTime = UtcTime(info.st_mtim);
    return true;
}

// The handle of a search: the folder with its final '/', the matching names
// in listing order and the next one to report.
struct FindRecord {
    std::string directory;
    std::vector<std::string> names;
    size_t next = 0;
};

FindRecord* FromHandle(HANDLE hFindFile)
{
    // Both values mean that there is no search, so the handle of a failed FindFirstFileA can be
    // passed on and simply gets FALSE.
    if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE)
        return nullptr;
    return static_cast<FindRecord*>(hFindFile);
}

// The matcher's outcome depends only on where it is in name and pattern, so
// each pair is decided once; without that, patterns with several '*' take
// exponential time on long names.
class PatternMatcher {
public:
    // Keeps views, not copies, so both strings must outlive the matcher. The memo has one more row
    // and column than there are characters because either position may stand at the end.
    PatternMatcher(std::string_view name, std::string_view pattern)
        : m_name(name)
        , m_pattern(pattern)
        , m_memo((name.size() + 1) * (pattern.size() + 1), kUnknown)
    {
    }

    bool Matches() { return Match(0, 0); }

private:
    static constexpr signed char kUnknown = -1;

    bool Match(size_t nameStart, size_t patternStart)
    {
        // One row per name position: with the pattern "*ab", name position 2 and pattern position
        // 1 share cell 2 * 4 + 1 = 9. The reference survives the recursion below because the
        // vector is never resized.
        signed char& known = m_memo[nameStart * (m_pattern.size() + 1) + patternStart];
        if (known == kUnknown)
            known = Decide(nameStart, patternStart) ? 1 : 0;
        return known == 1;
    }

    bool Decide(size_t nameStart, size_t patternStart)
    {
        const std::string_view rest = m_name.substr(nameStart);
        if (rest == "." || rest == "..")
            return false;
        size_t i = nameStart;
        size_t j = patternStart;
        while (true) {
            // With the name used up, only stars may remain: "ab" matches "ab**" but not "ab?".
            if (i == m_name.size())
                return m_pattern.find_first_not_of('*', j) == std::string_view::npos;
            if (j == m_pattern.size())
                return false;
            if (m_pattern[j] == '*')
                break;
            // Compares bytes and respects case. A '?' covers one byte, so a two-byte UTF-8 letter
            // needs two of them.
            if (m_pattern[j] != '?' && m_pattern[j] != m_name[i])
                return false;
            ++i;
            ++j;
        }
        // Neighbouring stars act as one, and stars at the end of the pattern accept whatever is
        // left of the name.
        const size_t afterStars = m_pattern.find_first_not_of('*', j);
        if (afterStars == std::string_view::npos)
            return true;
        // The character after the stars is looked for literally, a '?' too.
        const size_t found = m_name.find(m_pattern[afterStars], i);
        if (found == std::string_view::npos)
            return false;
        // First lets the star end at this occurrence. If that fails, the search resumes behind it
        // from the last star: for "aab" and "*ab" the 'a' at 0 fails on the second letter, then
        // the 'a' at 1 matches.
        if (Match(found, afterStars))
            return true;
        // Nothing would be left for the character that the pattern still requires after its star.
        if (found + 1 == m_name.size())
            return false;
        // afterStars is at least 1 here and the character before it is a star, so the subtraction
        // cannot wrap.
        return Match(found + 1, afterStars - 1);
    }

    std::string_view m_name;
    std::string_view m_pattern;
    std::vector<signed char> m_memo;
};

// Atomic, so that calls from several threads draw different numbers.
std::atomic<int> g_tempNameCounter{0};

} // namespace

bool MatchesFindPattern(const char* lpszName, const char* lpszPattern)
{
    if (!lpszName || !lpszPattern)
        return false;
    return PatternMatcher(lpszName, lpszPattern).Matches();
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/)
{
    if (!lpPathName)
        return FALSE;
    std::error_code error;
    // An existing folder also gives FALSE, and missing parent folders are not created. The error
    // code overload keeps failures from throwing.
    return fs::create_directory(NativePath(lpPathName), error) ? TRUE : FALSE;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    if (!lpFileName)
        return FALSE;
    const fs::path path = NativePath(lpFileName);
    std::error_code error;
    const bool removed = fs::remove(path, error);
    // A missing file is an ordinary FALSE. Other failures, such as a denied permission or a folder
    // that is not empty, reach the caller as an exception.
    if (error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("remove", path, error);
    return removed ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    struct stat info {};
    // A file that exists but cannot be read is answered like a missing one.
    if (!lpFileName || ::stat(lpFileName, &info) != 0 || ::access(lpFileName, R_OK) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return IsReadOnly(lpFileName, info.st_mode) ? FILE_ATTRIBUTE_READONLY : 0;
}

DWORD GetFileSize(FILE* hFile, DWORD* lpFileSizeHigh)
{
    if (lpFileSizeHigh)
        *lpFileSizeHigh = 0;
    if (!hFile)
        return INVALID_FILE_SIZE;
    // The size is found by seeking to the end, so the caller's position is saved first. Streams
    // that cannot seek fail here.
    const off_t position = ::ftello(hFile);
    if (position < 0 || ::fseeko(hFile, 0, SEEK_END) != 0)
        return INVALID_FILE_SIZE;
    const off_t end = ::ftello(hFile);
    // The seek back stands first in the condition so that it runs even when the end could not be
    // read.
    if (::fseeko(hFile, position, SEEK_SET) != 0 || end < 0)
        return INVALID_FILE_SIZE;
    const auto size = static_cast<uint64_t>(end);
    // A file of 5 GiB (5368709120 bytes) gives 1 in the high half and 1073741824 in the low half.
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

BOOL GetFileTime(LPCSTR lpFileName, QDateTime* lpCreationTime, QDateTime* lpLastAccessTime,
                 QDateTime* lpLastWriteTime)
{
    // Starts out empty because the times are written even on failure; the caller then receives
    // invalid date-times.
    FileStatus status{};
    const bool found = lpFileName && StatFile(lpFileName, status);
    if (lpCreationTime)
        *lpCreationTime = status.changeTime;
    if (lpLastAccessTime)
        *lpLastAccessTime = status.accessTime;
    if (lpLastWriteTime)
        *lpLastWriteTime = status.writeTime;
    return found ? TRUE : FALSE;
}

HANDLE FindFirstFileA(LPCSTR lpFileName, WIN32_FIND_DATAA* lpFindFileData)
{
    const char* slash = lpFileName ? std::strrchr(lpFileName, '/') : nullptr;
    if (!slash || !lpFindFileData) {
        errno = EINVAL;
        return INVALID_HANDLE_VALUE;
    }
    auto record = std::make_unique<FindRecord>();
    record->directory.assign(lpFileName, slash + 1);
    const char* pattern = slash + 1;

    std::error_code error;
    // The same error code serves opening and stepping. An error ends the loop, but the names
    // gathered so far are kept.
    for (fs::directory_iterator it(NativePath(record->directory.c_str()), error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().native();
        if (MatchesFindPattern(name.c_str(), pattern))
            record->names.push_back(std::move(name));
    }
    // The first result comes from the same code as the later ones. The record is still owned here,
    // so it is freed if nothing can be reported.
    if (!FindNextFileA(record.get(), lpFindFileData)) {
        // Tells a folder that could not be listed from one without a match.
        errno = error ? error.value() : ENOENT;
        return INVALID_HANDLE_VALUE;
    }
    // From here on the handle owns the record, until FindClose.
    return record.release();
}

BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData)
{
    FindRecord* record = FromHandle(hFindFile);
    if (!record || !lpFindFileData)
        return FALSE;
    while (record->next < record->names.size()) {
        // Advances before the status is read, so a name that vanished since the listing is skipped
        // and not tried again.
        const std::string& name = record->names[record->next++];
        FileStatus status{};
        if (!StatFile((record->directory + name).c_str(), status))
            continue;
        DWORD attributes = status.isDirectory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        if (name.front() == '.')
            attributes |= FILE_ATTRIBUTE_HIDDEN;
        if (status.isReadOnly)
            attributes |= FILE_ATTRIBUTE_READONLY;
        lpFindFileData->dwFileAttributes = attributes;
        lpFindFileData->ftCreationTime = status.changeTime;
        lpFindFileData->ftLastAccessTime = status.accessTime;
        lpFindFileData->ftLastWriteTime = status.writeTime;
        lpFindFileData->nFileSize = status.size;
        lpFindFileData->dwReserved = 0;
        // A name too long for the field is cut, leaving room for the NUL.
        const size_t length = std::min(name.size(), sizeof lpFindFileData->cFileName - 1);
        std::memcpy(lpFindFileData->cFileName, name.data(), length);
        lpFindFileData->cFileName[length] = '\0';
        lpFindFileData->cAlternateFileName[0] = '\0';
        return TRUE;
    }
    return FALSE;
}

BOOL FindClose(HANDLE hFindFile)
{
    FindRecord* record = FromHandle(hFindFile);
    if (!record)
        return FALSE;
    // The handle dangles afterwards and must not be used again.
    delete record;
    return TRUE;
}

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (!lpTempFileName)
        return 0;
    lpTempFileName[0] = '\0';
    if (!lpPathName)
        return 0;
    const char* prefix = lpPrefixString ? lpPrefixString : "";
    while (true) {
        const auto seed = uUnique != 0 ? uUnique
                                       : static_cast<UINT>(std::chrono::system_clock::to_time_t(
                                             std::chrono::system_clock::now()));
        std::minstd_rand random(seed);
        const int number = static_cast<int>(random());
        // The seed, and with it the random number, can repeat from pass to pass; the counter makes
        // each attempt differ. On the process's first call, "/tmp", prefix "tv" and uUnique 1 give
        // "/tmp/tv1_48271".
        const int counter = ++g_tempNameCounter;
        const int length = std::snprintf(lpTempFileName, MAX_PATH, "%s/%s%i_%i", lpPathName, prefix, counter, number);
        // snprintf returns the length it needed, so MAX_PATH or more means the name was cut. The
        // caller's buffer must hold MAX_PATH bytes.
        if (length < 0 || length >= MAX_PATH) {
            lpTempFileName[0] = '\0';
            return 0;
        }
        std::error_code error;
        // Looks at the link itself, so a dangling symbolic link also counts as taken. The 1 only
        // signals success.
        if (!fs::exists(fs::symlink_status(NativePath(lpTempFileName), error)))
            return 1;
    }
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    if (!lpBuffer || nBufferLength == 0)
        return 0;
    lpBuffer[0] = '\0';
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::TempLocation);
    if (locations.isEmpty())
        return 0;
    const QString folder = locations.first() + "/" + QCoreApplication::applicationName();
    if (!QDir().mkpath(folder))
        return 0;
    const QByteArray path = folder.toUtf8();
    // An equal size is refused too, because the NUL needs a byte: a path of 10 bytes needs a
    // buffer of 11. The folder has already been created by then.
    if (path.size() >= static_cast<qsizetype>(nBufferLength))
        return 0;
    std::memcpy(lpBuffer, path.constData(), static_cast<size_t>(path.size()) + 1);
    return static_cast<DWORD>(path.size());
}

} // namespace tv
