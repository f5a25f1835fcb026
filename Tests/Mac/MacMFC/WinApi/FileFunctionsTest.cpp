/*
 * Runs the file search, directory, attribute, size, time and temporary-name functions against real
 * entries on disk. Tests that need entries build them in a Folder, which hands out their paths and
 * is removed with its content when the test ends. A search has a fixed order: FindFirstFileA fills
 * the data with the first match and returns a handle, FindNextFileA refills the data until it
 * answers false, and FindClose ends the search. FindAll wraps that loop for tests that compare
 * sets of names. Failures show in the return value, and in some cases also in errno or an
 * exception.
 */
#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {

// A folder of the test, with helpers that make entries in it.
class Folder {
public:
    // A fatal ASSERT_ macro cannot be used in a constructor, so a folder that could not be made is
    // recorded as a failure and the test runs on.
    Folder() { EXPECT_TRUE(m_dir.isValid()); }

    std::string Path(const std::string& relative = std::string()) const
    {
        const std::string root = m_dir.path().toStdString();
        return relative.empty() ? root : root + "/" + relative;
    }

    // The parent folder must exist, because QFile does not create it: MakeDir("dir.d") has to come
    // before MakeFile("dir.d/inner.txt"). A failed ASSERT_ leaves only this helper, not the
    // calling test. The file is closed when the QFile goes out of scope, so its content is on disk
    // for the next call.
    void MakeFile(const std::string& relative, const QByteArray& content = "x") const
    {
        QFile file(QString::fromStdString(Path(relative)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void MakeDir(const std::string& relative) const { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(relative)))); }

private:
    // Deletes the folder and everything in it on destruction, and makes Folder impossible to copy,
    // so that two objects cannot remove the same folder.
    QTemporaryDir m_dir;
};

// A failed search gives an empty set, so "no match" and "no such folder" look alike here. The set
// also drops the order of the entries, which a test must not rely on.
std::set<std::string> FindAll(const std::string& pattern)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA data{};
    HANDLE handle = FindFirstFileA(pattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE)
        return names;
    // The body runs before the first FindNextFileA, since FindFirstFileA has already put a match
    // into data.
    do
        names.insert(data.cFileName);
    while (FindNextFileA(handle, &data));
    EXPECT_TRUE(FindClose(handle));
    return names;
}

TEST(FindPattern, MatchesNamesByTheWildcardRules)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // "*.*" asks for a real dot, so "README" fails while ".profile" passes. Letter case counts,
    // and the pattern has to cover the whole name: "recover0001.zuzx" leaves an "x" over. "." and
    // ".." are refused even where the pattern would fit, as in ".." against "..".
    const Case cases[] = {
        {"a.zuz", "*.*", true},       {"README", "*.*", false},      {"b.tif", "*.*", true},
        {"archive.tar.gz", "*.*", true}, {".profile", "*.*", true},  {".", "*.*", false},
        {"..", "*", false},           {"..", "..", false},           {".", "?", false},
        {"abc", "a?c", true},         {"abbc", "a?c", false},        {"ac", "a?c", false},
        {"abc", "*?c", false},        // after a '*' a '?' is looked for literally
        {"a?c", "*?c", true},         {"recover0001.zuz", "recover*.zuz", true},
        {"recover.zuz", "recover*.zuz", true}, {"recover0001.zuzx", "recover*.zuz", false},
        {"ABC.TXT", "*.txt", false},  {"abc.txt", "*.txt", true},    {"abc", "abc***", true},
        {"abc", "abcd", false},       {"abcd", "abc", false},        {"abc", "", false},
        {"a.b", "*.", false},         {"xaxb", "*a*b", true},        {"xaxc", "*a*b", false},
        {"mississippi", "*ss*ppi", true}, {"mississippi", "*ss*ss*pi", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFindPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(FindPattern, ManyStarsOnALongNameDecideQuickly)
{
    // Against a name of equal letters, a matcher that goes back to every earlier '*' tries a huge
    // number of ways to share out the letters before it gives up. No time is measured: such a
    // matcher would show as a test that does not end.
    const std::string name(250, 'a');
    EXPECT_FALSE(MatchesFindPattern(name.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(MatchesFindPattern((name + "b").c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(FindFiles, ReportsTheMatchingNamesOfOneFolder)
{
    Folder folder;
    for (const char* name : {"a.zuz", "README", "b.tif", "abc.txt", "axc.doc", "abd.txt", ".hidden.txt"})
        folder.MakeFile(name);
    folder.MakeDir("dir.d");
    folder.MakeFile("dir.d/inner.txt");

    using Names = std::set<std::string>;
    struct Case {
        const char* pattern;
        Names expected;
    };
    const Case cases[] = {
        {"/*.*", {"a.zuz", "b.tif", "abc.txt", "axc.doc", "abd.txt", ".hidden.txt", "dir.d"}},
        {"/*.txt", {"abc.txt", "abd.txt", ".hidden.txt"}},
        {"/a?c.*", {"abc.txt", "axc.doc"}},
        {"/README", {"README"}},
        {"/*", {"a.zuz", "README", "b.tif", "abc.txt", "axc.doc", "abd.txt", ".hidden.txt", "dir.d"}},
        {"/.*", {".hidden.txt"}},   // never "." or ".."
        {"/..", {}},
        {"/*.none", {}},
        {"/", {}},
        {"/missing/*.*", {}},
        {"/dir.d/*.txt", {"inner.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAll(folder.Path() + c.pattern), c.expected) << c.pattern;
}

TEST(FindFiles, FailedSearchesTellWhy)
{
    Folder folder;
    folder.MakeFile("a.txt");
    struct Case {
        std::string pattern;
        int error;
    };
    // A folder without a match and a missing folder give the same error. A pattern without a slash
    // is refused instead of being searched for in the current folder.
    const Case cases[] = {
        {folder.Path("*.none"), ENOENT},
        {folder.Path("missing/*.*"), ENOENT},
        {"*.txt", EINVAL},   // no folder part
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAA data{};
        // Cleared so that a value left by an earlier call cannot pass for the one expected here.
        errno = 0;
        EXPECT_EQ(FindFirstFileA(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE) << c.pattern;
        EXPECT_EQ(errno, c.error) << c.pattern;
    }
    WIN32_FIND_DATAA data{};
    EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA(folder.Path("*.txt").c_str(), nullptr), INVALID_HANDLE_VALUE);
}

TEST(FindFiles, FindDataDescribesTheEntry)
{
    Folder folder;
    folder.MakeFile("plain.bin", QByteArray(1234, 'z'));
    folder.MakeFile(".dot.bin");
    folder.MakeFile("locked.bin");
    // Takes the write permission from everyone. The folder can still be cleaned up, because
    // removing an entry needs write permission on its folder, not on the file.
    ASSERT_EQ(::chmod(folder.Path("locked.bin").c_str(), 0444), 0);
    folder.MakeDir("sub.bin");

    struct Case {
        const char* name;
        DWORD attributes;
    };
    // The flags of a file add up: NORMAL stays set beside HIDDEN or READONLY. A folder has
    // DIRECTORY without NORMAL.
    const Case cases[] = {
        {"plain.bin", FILE_ATTRIBUTE_NORMAL},
        {".dot.bin", FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN},
        {"locked.bin", FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY},
        {"sub.bin", FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAA data{};
        // Filling the fields with junk shows that the search sets them. If the name were written
        // without its terminator, the comparison below would read on into the 'q's.
        std::fill(std::begin(data.cFileName), std::end(data.cFileName), 'q');
        data.dwReserved = 77;
        data.cAlternateFileName[0] = 'q';
        // A name without wildcards is a pattern with one match, which is why FindNextFileA has to
        // answer false further down.
        HANDLE handle = FindFirstFileA(folder.Path(c.name).c_str(), &data);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(data.dwFileAttributes, c.attributes) << c.name;
        EXPECT_STREQ(data.cFileName, c.name);
        EXPECT_EQ(data.dwReserved, 0u);
        EXPECT_EQ(data.cAlternateFileName[0], '\0');
        QDateTime change, access, write;
        ASSERT_TRUE(GetFileTime(folder.Path(c.name).c_str(), &change, &access, &write));
        // The times are compared with those of GetFileTime for the same path, so both functions
        // must agree; the first of its three times is the one that belongs in ftCreationTime.
        EXPECT_EQ(data.ftCreationTime, change) << c.name;
        EXPECT_EQ(data.ftLastAccessTime, access) << c.name;
        EXPECT_EQ(data.ftLastWriteTime, write) << c.name;
        EXPECT_EQ(data.ftLastWriteTime.timeSpec(), Qt::UTC);
        EXPECT_FALSE(FindNextFileA(handle, &data)) << c.name;
        EXPECT_TRUE(FindClose(handle));
    }
    WIN32_FIND_DATAA data{};
    HANDLE handle = FindFirstFileA(folder.Path("plain.bin").c_str(), &data);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // Only this file has a size chosen by the test; what a folder reports as its size depends on
    // the file system.
    EXPECT_EQ(data.nFileSize, 1234u);
    EXPECT_FALSE(FindNextFileA(handle, nullptr));
    EXPECT_TRUE(FindClose(handle));
}

TEST(FindFiles, EntriesRemovedDuringTheSearchArePassedOver)
{
    Folder folder;
    for (const char* name : {"1.txt", "2.txt", "3.txt"})
        folder.MakeFile(name);
    WIN32_FIND_DATAA data{};
    HANDLE handle = FindFirstFileA(folder.Path("*.txt").c_str(), &data);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    std::vector<std::string> rest = {"1.txt", "2.txt", "3.txt"};
    // The order in which a folder lists its entries is not fixed, so the names still to come are
    // worked out from the first one found. If that was 2.txt, rest is 1.txt and 3.txt.
    rest.erase(std::find(rest.begin(), rest.end(), std::string(data.cFileName)));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folder.Path(rest[0]))));

    // With 1.txt gone in that example, this call must step over it and deliver 3.txt, not fail or
    // end the search early. The same holds if the removed name would have come last.
    ASSERT_TRUE(FindNextFileA(handle, &data));
    EXPECT_EQ(std::string(data.cFileName), rest[1]);
    EXPECT_FALSE(FindNextFileA(handle, &data));
    EXPECT_TRUE(FindClose(handle));
}

TEST(FindFiles, NullAndInvalidHandlesAreRefused)
{
    WIN32_FIND_DATAA data{};
    // The cast gives both elements the same type; with a bare nullptr the type of the list could
    // not be deduced.
    for (HANDLE handle : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
        EXPECT_FALSE(FindNextFileA(handle, &data));
        EXPECT_FALSE(FindClose(handle));
    }
}

TEST(Directories, CreateAndDeleteAnswerWhatHappened)
{
    Folder folder;
    folder.MakeFile("file");
    folder.MakeDir("existing");

    struct CreateCase {
        std::string path;
        BOOL result;
    };
    // The cases run in this order and build on each other: the first "new" makes the folder that
    // the second one runs into.
    const CreateCase creates[] = {
        {folder.Path("new"), TRUE},
        {folder.Path("new"), FALSE},            // exists now
        {folder.Path("existing"), FALSE},
        {folder.Path("file"), FALSE},           // a file of that name
        {folder.Path("no/such/parent"), FALSE}, // one level only
        {folder.Path("Grüße"), TRUE},
    };
    for (const CreateCase& c : creates)
        EXPECT_EQ(CreateDirectoryA(c.path.c_str(), nullptr), c.result) << c.path;
    EXPECT_FALSE(CreateDirectoryA(nullptr, nullptr));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder.Path("Grüße"))).isDir());
    // The refused call must not leave the first level of "no/such/parent" behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.Path("no"))));

    EXPECT_TRUE(DeleteFileA(folder.Path("file").c_str()));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.Path("file"))));
    // The file is gone by now, and a missing file is answered with FALSE, not with an exception.
    EXPECT_FALSE(DeleteFileA(folder.Path("file").c_str()));
    EXPECT_FALSE(DeleteFileA(nullptr));
}

TEST(Directories, DeleteFailureOtherThanMissingThrows)
{
    Folder folder;
    folder.MakeDir("full");
    folder.MakeFile("full/inside");
    const std::string path = folder.Path("full");
    try {
        // A folder with content cannot be removed. That is neither success nor a missing file, so
        // it has to arrive as an exception that carries the path.
        DeleteFileA(path.c_str());
        FAIL() << "no exception";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("remove"), std::string::npos) << error.what();
        EXPECT_EQ(error.path1(), std::filesystem::path(path));
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder.Path("full/inside"))));
}

TEST(FileQueries, AttributesTellMissingAndReadOnlyFiles)
{
    Folder folder;
    folder.MakeFile("writable");
    folder.MakeFile("readonly");
    folder.MakeFile("secret");
    folder.MakeDir("dir");
    ASSERT_EQ(::chmod(folder.Path("readonly").c_str(), 0444), 0);
    // The owner may write but not read; such a file is expected to answer like a missing one.
    ASSERT_EQ(::chmod(folder.Path("secret").c_str(), 0200), 0);

    struct Case {
        const char* name;
        DWORD attributes;
    };
    // Plain files and folders answer 0 here, whereas a search reports NORMAL or DIRECTORY for
    // them. Code that compares the two results must allow for that.
    std::vector<Case> cases = {
        {"writable", 0}, {"readonly", FILE_ATTRIBUTE_READONLY}, {"dir", 0}, {"missing", INVALID_FILE_ATTRIBUTES},
    };
    if (::geteuid() != 0)   // root reads every file
        cases.push_back({"secret", INVALID_FILE_ATTRIBUTES});
    for (const Case& c : cases)
        EXPECT_EQ(GetFileAttributesA(folder.Path(c.name).c_str()), c.attributes) << c.name;
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST(FileQueries, SizeOfAStreamKeepsItsPosition)
{
    Folder folder;
    folder.MakeFile("ten", "0123456789");
    FILE* stream = std::fopen(folder.Path("ten").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fseek(stream, 3, SEEK_SET), 0);
    // A junk value shows that the high part is written: a size of 10 fits into the low part, so
    // the high part becomes 0. It is cleared in the failing call further down as well.
    DWORD high = 0xDEAD;
    EXPECT_EQ(GetFileSize(stream, &high), 10u);
    EXPECT_EQ(high, 0u);
    // Finding the size must leave the stream where the caller had it, or the next read would start
    // at the wrong byte.
    EXPECT_EQ(std::ftell(stream), 3);
    EXPECT_EQ(GetFileSize(stream, nullptr), 10u);
    std::fclose(stream);

    high = 0xDEAD;
    EXPECT_EQ(GetFileSize(nullptr, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(high, 0u);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    FILE* pipeStream = ::fdopen(fds[0], "r");
    ASSERT_NE(pipeStream, nullptr);
    EXPECT_EQ(GetFileSize(pipeStream, nullptr), INVALID_FILE_SIZE);   // cannot seek
    // Also closes fds[0], which the stream has taken over, so only the writing end is left to
    // close.
    std::fclose(pipeStream);
    ::close(fds[1]);
}

TEST(FileQueries, TimesAreTheFilesInUtc)
{
    Folder folder;
    folder.MakeFile("dated");
    // Whole seconds, so the comparison does not depend on how finely the file system stores times.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'000'000'000, Qt::UTC);
    {
        QFile file(QString::fromStdString(folder.Path("dated")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
        // A minute apart from the modification time, so that mixed-up outputs would show.
        ASSERT_TRUE(file.setFileTime(when.addSecs(60), QFileDevice::FileAccessTime));
    }
    QDateTime change, access, write;
    ASSERT_TRUE(GetFileTime(folder.Path("dated").c_str(), &change, &access, &write));
    EXPECT_EQ(write, when);
    EXPECT_EQ(access, when.addSecs(60));
    EXPECT_EQ(write.timeSpec(), Qt::UTC);
    // The change time is kept by the system and was not set above, so only its validity can be
    // checked.
    EXPECT_TRUE(change.isValid());
    EXPECT_TRUE(GetFileTime(folder.Path("dated").c_str(), nullptr, nullptr, nullptr));

    // Starting from a valid time shows that a failing call clears the output and leaves no old
    // value behind.
    write = when;
    EXPECT_FALSE(GetFileTime(folder.Path("missing").c_str(), &change, &access, &write));
    EXPECT_FALSE(write.isValid());
    EXPECT_FALSE(GetFileTime(nullptr, nullptr, nullptr, &write));
}

// "<folder>/<prefix><counter>_<random>" taken apart.
struct TempName {
    std::string head;
    int counter;
    int random;
};

// The name must be at least as long as head, since parsing starts head.size() characters in. With
// head "/t/tif", the name "/t/tif12_345" gives counter 12 and random 345. A number that cannot be
// read stays -1.
TempName SplitTempName(const std::string& name, const std::string& head)
{
    TempName parts{name.substr(0, head.size()), -1, -1};
    EXPECT_EQ(std::sscanf(name.c_str() + head.size(), "%i_%i", &parts.counter, &parts.random), 2) << name;
    return parts;
}

TEST(TempNames, SameUniqueValueDiffersOnlyInTheCounterAndMakesNoFile)
{
    Folder folder;
    const std::string head = folder.Path("tif");
    char first[MAX_PATH];
    char second[MAX_PATH];
    ASSERT_EQ(GetTempFileNameA(folder.Path().c_str(), "tif", 7, first), 1u);
    ASSERT_EQ(GetTempFileNameA(folder.Path().c_str(), "tif", 7, second), 1u);
    const TempName a = SplitTempName(first, head);
    const TempName b = SplitTempName(second, head);
    EXPECT_EQ(a.head, head);
    EXPECT_EQ(b.head, head);
    // No file is made for a name, so nothing on disk keeps two calls apart; the counter has to do
    // it.
    EXPECT_EQ(b.counter, a.counter + 1);
    EXPECT_EQ(b.random, a.random);
    EXPECT_TRUE(QDir(QString::fromStdString(folder.Path())).isEmpty());

    // A name that exists is passed over.
    const std::string taken = head + std::to_string(b.counter + 1) + "_" + std::to_string(b.random);
    // The temporary QFile creates the file and closes it at the end of the statement, leaving an
    // empty file under the name that is next in line.
    ASSERT_TRUE(QFile(QString::fromStdString(taken)).open(QIODevice::WriteOnly));
    char third[MAX_PATH];
    ASSERT_EQ(GetTempFileNameA(folder.Path().c_str(), "tif", 7, third), 1u);
    // If b had counter 5, the file just made has 6, so the third name must have 7.
    EXPECT_EQ(SplitTempName(third, head).counter, b.counter + 2);
}

TEST(TempNames, NamesWithoutUniqueValueAreAllDifferent)
{
    Folder folder;
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        char name[MAX_PATH];
        ASSERT_EQ(GetTempFileNameA(folder.Path().c_str(), "MFC", 0, name), 1u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);
    EXPECT_TRUE(QDir(QString::fromStdString(folder.Path())).isEmpty());
}

TEST(TempNames, NameThatDoesNotFitIsRefused)
{
    // This folder has MAX_PATH - 4 characters. The shortest ending, "/x" with one digit, "_" and
    // another digit, adds five more, which is too long even before the terminator.
    const std::string longFolder = "/" + std::string(MAX_PATH - 5, 'd');
    char name[MAX_PATH] = "old";
    EXPECT_EQ(GetTempFileNameA(longFolder.c_str(), "x", 7, name), 0u);
    // The old content is wiped, so a caller that ignores the result finds an empty name, not a
    // stale one.
    EXPECT_STREQ(name, "");
    EXPECT_EQ(GetTempFileNameA(nullptr, "x", 7, name), 0u);
    EXPECT_EQ(GetTempFileNameA("/tmp", "x", 7, nullptr), 0u);
}

TEST(TempNames, TempPathIsTheApplicationsFolderUnderTheTemporaryFolder)
{
    const QString expected = QDir::tempPath() + "/" + QCoreApplication::applicationName();
    // Removed first, so that the isDir check below proves the call itself made the folder.
    QDir(expected).removeRecursively();
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    EXPECT_EQ(QString::fromUtf8(buffer), expected);
    // The length does not count the terminator, so a buffer needs at least one byte more than the
    // returned value.
    EXPECT_EQ(length, std::strlen(buffer));
    EXPECT_TRUE(QFileInfo(expected).isDir());

    char tooSmall[8] = "old";
    EXPECT_EQ(GetTempPathA(sizeof tooSmall, tooSmall), 0u);
    EXPECT_STREQ(tooSmall, "");
    EXPECT_EQ(GetTempPathA(static_cast<DWORD>(length), buffer), 0u);   // no room for the terminator
    EXPECT_EQ(GetTempPathA(0, buffer), 0u);
    EXPECT_EQ(GetTempPathA(MAX_PATH, nullptr), 0u);
}

} // namespace
} // namespace tv
