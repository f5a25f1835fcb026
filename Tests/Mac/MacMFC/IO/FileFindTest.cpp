/*
 * Checks wildcard folder search and recursive file listing against a small tree built afresh for
 * each fixture test. A search runs in a fixed order: FindFile starts it, each FindNextFile makes
 * one entry current and tells whether another follows, and the getters then describe that entry.
 * Close, or a FindFile that fails, leaves no current entry, so the getters give empty names or
 * FALSE. FindFiles is compared with ListDepthFirst, a plain directory walk using the same name
 * filter, so both the set of files and their order are checked.
 */
#include "Mac/MacMFC/IO/FileFind.h"

#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/Time.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

// root/
//   sub.d/    c.txt  deep.d/ d.zuz  e.tif
//   a.txt  x.d/ y.txt  b.zuz  .hidden.txt  README
//   plain/    f.txt              (no '.' in its name: "*.*" passes it over)
// Folders and files are made in turn, so that whether a folder lists its
// entries in the order they were made or the reverse, a folder comes before
// a file somewhere.
class FileFindTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A folder must stand before the entries inside it, since opening a QFile for writing does
        // not create missing folders.
        for (const char* entry : {"sub.d/", "sub.d/c.txt", "sub.d/deep.d/", "sub.d/deep.d/d.zuz", "sub.d/deep.d/e.tif",
                                  "a.txt", "x.d/", "x.d/y.txt", "b.zuz", ".hidden.txt", "README", "plain/",
                                  "plain/f.txt"}) {
            const QString path = m_dir.path() + "/" + entry;
            // The trailing slash marks a folder; without it the entry becomes a file holding one
            // byte.
            if (path.endsWith('/')) {
                ASSERT_TRUE(QDir().mkpath(path));
                continue;
            }
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("x");
        }
    }

    CString Root() const { return CString(m_dir.path()); }

    // Every entry a finder reports for the pattern, by name.
    struct Entry {
        CString path;
        BOOL directory;
        BOOL dots;
        BOOL hidden;
    };
    std::map<std::string, Entry> FindAll(const CString& pattern)
    {
        std::map<std::string, Entry> entries;
        CFileFind finder;
        BOOL bWorking = finder.FindFile(pattern);
        while (bWorking) {
            bWorking = finder.FindNextFile();
            entries[finder.GetFileName().ToStdString()] = {finder.GetFilePath(), finder.IsDirectory(),
                                                           finder.IsDots(),
                                                           finder.MatchesMask(FILE_ATTRIBUTE_HIDDEN)};
        }
        return entries;
    }

    QTemporaryDir m_dir;
};

TEST_F(FileFindTest, ListsAFolderWithTheWildcardPattern)
{
    const auto entries = FindAll(Root() + "/*.*");
    std::set<std::string> names;
    for (const auto& [name, entry] : entries) {
        SCOPED_TRACE(name);
        names.insert(name);
        EXPECT_EQ(entry.path, Root() + "/" + name.c_str());
        EXPECT_EQ(entry.directory, name == "sub.d" || name == "x.d" ? TRUE : FALSE);
        EXPECT_FALSE(entry.dots);   // the emulation never reports "." or ".."
        EXPECT_EQ(entry.hidden, name == ".hidden.txt" ? TRUE : FALSE);
    }
    // README is missing for the same reason as plain: "*.*" needs a dot in the name. A leading dot
    // is enough, so .hidden.txt is listed.
    EXPECT_EQ(names, (std::set<std::string>{".hidden.txt", "a.txt", "b.zuz", "sub.d", "x.d"}));
}

TEST_F(FileFindTest, ListsOnlyWhatThePatternMatches)
{
    struct Case {
        const char* pattern;
        std::set<std::string> names;
    };
    // A question mark stands for exactly one character, so "?.txt" takes a.txt but not
    // .hidden.txt. A lone star needs no dot, and a pattern without wildcards finds the entry of
    // that very name. Folders count as matches too, as deep.d shows.
    const Case cases[] = {
        {"/*.zuz", {"b.zuz"}},
        {"/?.txt", {"a.txt"}},
        {"/sub.d/*", {"c.txt", "deep.d"}},
        {"/README", {"README"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::set<std::string> names;
        for (const auto& [name, entry] : FindAll(Root() + c.pattern))
            names.insert(name);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(FileFindTest, RootIsThePatternsFolder)
{
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(Root() + "/sub.d/*.txt"));
    EXPECT_EQ(finder.GetRoot(), Root() + "/sub.d");
    // Before the first FindNextFile there is no current entry.
    EXPECT_EQ(finder.GetFileName(), "");
    EXPECT_EQ(finder.GetFilePath(), "");
    // FALSE only says that nothing follows: c.txt is the single match and becomes current with
    // this call.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFilePath(), Root() + "/sub.d/c.txt");
    EXPECT_EQ(finder.GetFileURL(), "file://" + Root() + "/sub.d/c.txt");

    // A root that ends with a separator gets no second one.
    ASSERT_TRUE(finder.FindFile(Root() + "//a.txt"));
    // The pattern is split at its last slash, so the root keeps the first of the two. Joining it
    // to the name must not add another, or the path would read "//a.txt".
    EXPECT_EQ(finder.GetRoot(), Root() + "/");
    finder.FindNextFile();
    EXPECT_EQ(finder.GetFilePath(), Root() + "/a.txt");
}

TEST_F(FileFindTest, CurrentEntryStaysAfterTheLast)
{
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(Root() + "/*.txt"));
    std::set<std::string> seen;
    BOOL bMore = TRUE;
    while (bMore) {
        bMore = finder.FindNextFile();
        seen.insert(finder.GetFileName().ToStdString());
    }
    EXPECT_EQ(seen, (std::set<std::string>{".hidden.txt", "a.txt"}));
    const CString last = finder.GetFileName();
    // A call past the end returns FALSE again and must not clear or change the current entry; only
    // Close below does that.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFileName(), last);

    finder.Close();
    EXPECT_EQ(finder.GetFileName(), "");
    EXPECT_FALSE(finder.FindNextFile());
}

TEST_F(FileFindTest, FailedSearches)
{
    CFileFind finder;
    EXPECT_FALSE(finder.FindNextFile());   // no search yet
    EXPECT_FALSE(finder.FindFile(Root() + "/missing/*.*"));
    EXPECT_FALSE(finder.FindFile(Root() + "/*.pdf"));
    EXPECT_FALSE(finder.FindFile());       // "*.*" names no folder
    EXPECT_FALSE(finder.FindFile(nullptr));
    // Stars match empty runs, so only the length makes the difference.
    const std::string folder = Root().ToStdString() + "/";
    // The pattern is filled up to MAX_PATH - 1 characters, which leaves room for the terminating
    // null. With MAX_PATH at 260 and a folder part of 20 characters, 234 stars and the 5 of
    // "a.txt" make 259.
    const std::string longest = folder + std::string(MAX_PATH - 1 - folder.size() - 5, '*') + "a.txt";
    EXPECT_TRUE(finder.FindFile(longest.c_str()));
    EXPECT_FALSE(finder.FindFile(("*" + longest).c_str()));
    // A failed FindFile ends the earlier search too.
    ASSERT_TRUE(finder.FindFile(Root() + "/*.zuz"));
    EXPECT_FALSE(finder.FindFile(Root() + "/*.pdf"));
    EXPECT_FALSE(finder.FindNextFile());

    // Had the "*.zuz" search lived on, the FindNextFile above would also have returned FALSE, but
    // with b.zuz as the current entry. The empty name is what shows that the search ended.
    EXPECT_EQ(finder.GetFileName(), "");
    EXPECT_EQ(finder.GetFilePath(), "");
    EXPECT_EQ(finder.GetFileURL(), "");
    // Even a mask with all bits set matches nothing while there is no current entry.
    EXPECT_FALSE(finder.MatchesMask(0xFFFFFFFF));
    EXPECT_FALSE(finder.IsDirectory());
    EXPECT_FALSE(finder.IsDots());
    CTime time;
    QDateTime stamp;
    EXPECT_FALSE(finder.GetLastWriteTime(time));
    EXPECT_FALSE(finder.GetLastWriteTime(&stamp));
    EXPECT_FALSE(finder.GetLastAccessTime(&stamp));
    EXPECT_FALSE(finder.GetCreationTime(time));
}

TEST_F(FileFindTest, ReportsTheEntrysTimes)
{
    // A whole number of seconds lets the same value be compared through QDateTime and through
    // CTime, whose GetTime counts seconds.
    const QDateTime written = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    QFile file(m_dir.path() + "/b.zuz");
    // setFileTime needs an open file, and ReadWrite opens it without truncating.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();

    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(Root() + "/b.zuz"));
    // The times belong to the current entry, so this call is needed even for a single match; its
    // FALSE is expected and ignored.
    finder.FindNextFile();
    QDateTime stamp;
    ASSERT_TRUE(finder.GetLastWriteTime(&stamp));
    EXPECT_EQ(stamp, written);
    CTime time;
    ASSERT_TRUE(finder.GetLastWriteTime(time));
    EXPECT_EQ(time.GetTime(), 1600000000);
    // Only success is checked here, because the test sets no access or creation time to compare
    // with.
    EXPECT_TRUE(finder.GetLastAccessTime(&stamp));
    EXPECT_TRUE(finder.GetCreationTime(&stamp));
    EXPECT_FALSE(finder.GetCreationTime(nullptr));
}

// What FindFiles must give, from the folder listing in its own order: the
// files of each folder where they come, every folder's files in its place.
void ListDepthFirst(const std::string& folder, bool recursive, std::list<CString>& files)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().native();
        // The filter applies to folders as well, so plain is never entered and its f.txt stays
        // out, although that name would match.
        if (!MatchesFindPattern(name.c_str(), "*.*"))
            continue;
        if (!entry.is_directory())
            files.emplace_back(folder + "/" + name);
        else if (recursive)
            ListDepthFirst(folder + "/" + name, recursive, files);
    }
}

TEST_F(FileFindTest, FindFilesListsFilesDepthFirst)
{
    for (const BOOL recursive : {FALSE, TRUE}) {
        SCOPED_TRACE(recursive ? "recursive" : "one folder");
        std::list<CString> files{"kept"};
        FindFiles(Root(), files, recursive);

        // The set leaves out the first element, "kept", and checks which files were found
        // regardless of order, which depends on the file system.
        std::set<CString> found(std::next(files.begin()), files.end());
        std::set<CString> expected{Root() + "/.hidden.txt", Root() + "/a.txt", Root() + "/b.zuz"};
        if (recursive) {
            expected.insert(Root() + "/sub.d/c.txt");
            expected.insert(Root() + "/sub.d/deep.d/d.zuz");
            expected.insert(Root() + "/sub.d/deep.d/e.tif");
            expected.insert(Root() + "/x.d/y.txt");
        }
        EXPECT_EQ(files.front(), "kept");   // appended to what the list held
        EXPECT_EQ(found, expected);

        // Starting with the same first element lets the two lists be compared whole. Both walks
        // read an unchanged folder, so they should meet its entries in the same order.
        std::list<CString> ordered{"kept"};
        ListDepthFirst(Root().ToStdString(), recursive, ordered);
        EXPECT_EQ(files, ordered);
    }
}

TEST(FindFiles, MissingFolderAddsNothing)
{
    std::list<CString> files;
    FindFiles("/nonexistent folder of the test", files, TRUE);
    EXPECT_TRUE(files.empty());
}

} // namespace
} // namespace tv
