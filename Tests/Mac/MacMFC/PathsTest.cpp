/*
 * Checks how paths are split, built and created. Splitting is tested with tables of plain strings;
 * building is compared with the folders Qt reports for the same purpose, so the expected values
 * follow the machine; directory creation runs in temporary folders that delete themselves. The
 * building tests need an application object, as Qt derives the executable folder from it.
 */
#include "Mac/MacMFC/Paths.h"

#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tv {
namespace {

CString FirstLocation(QStandardPaths::StandardLocation location)
{
    // The list starts with the location of highest priority; an empty one gives an empty string,
    // which callers reject first because two empty paths would compare equal.
    const QStringList locations = QStandardPaths::standardLocations(location);
    return locations.isEmpty() ? CString() : CString(locations.first());
}

bool IsDirectory(const CString& path)
{
    return QFileInfo(path.ToQString()).isDir();
}

TEST(PathSplitting, GetDirectory)
{
    struct Case {
        const char* path;
        BOOL keepSlash;
        const char* directory;
    };
    // Without the slash, "/c" and "c" both give an empty directory; keeping it tells the root from
    // no directory at all.
    const Case cases[] = {
        {"a/b/c.txt", FALSE, "a/b"}, {"a/b/c.txt", TRUE, "a/b/"}, {"/c", FALSE, ""},
        {"/c", TRUE, "/"},           {"c", FALSE, ""},            {"c", TRUE, ""},
        {"a/b/", FALSE, "a/b"},      {"a/b/", TRUE, "a/b/"},      {"", TRUE, ""},
        {"a\\b", FALSE, ""},         // only '/' separates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.keepSlash ? " keeping the slash" : ""));
        EXPECT_EQ(PathGetDirectory(c.path, c.keepSlash), c.directory);
    }
}

TEST(PathSplitting, FileNameTitleAndExtension)
{
    struct Case {
        const char* path;
        const char* fileName;
        const char* title;
        const char* extension;
    };
    // The title ends at the first dot of the name, the extension starts at the last: "c.tar.gz"
    // gives "c" and ".gz", so the two need not add up to the name. "." and ".." count as having no
    // extension, while ".profile" is all extension.
    const Case cases[] = {
        {"a/b/c.txt", "c.txt", "c", ".txt"},
        {"c.tar.gz", "c.tar.gz", "c", ".gz"},
        {"x/a.b.c", "a.b.c", "a", ".c"},
        {"c", "c", "c", ""},
        {"a/b/", "", "", ""},
        {"/c", "c", "c", ""},
        {"", "", "", ""},
        {"..", "..", "", ""},
        {".", ".", "", ""},
        {"a/..", "..", "", ""},
        {".profile", ".profile", "", ".profile"},
        {"x.", "x.", "x", "."},
        // The extension is searched in the whole path, the title only in the name.
        {"a.d/readme", "readme", "readme", ".d/readme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathGetFileName(c.path), c.fileName);
        EXPECT_EQ(PathGetTitle(c.path), c.title);
        EXPECT_EQ(PathGetExtension(c.path), c.extension);
    }
}

TEST(PathBuilding, UserFoldersByKind)
{
    struct Case {
        int type;
        QStandardPaths::StandardLocation location;
    };
    // Kinds with no folder of their own, here 0, 4 and -1, fall back to the documents folder.
    const Case cases[] = {
        {USER_FOLDER_PICTURES, QStandardPaths::PicturesLocation},
        {USER_FOLDER_MUSIC, QStandardPaths::MusicLocation},
        {USER_FOLDER_HOME, QStandardPaths::HomeLocation},
        {0, QStandardPaths::DocumentsLocation},
        {4, QStandardPaths::DocumentsLocation},
        {-1, QStandardPaths::DocumentsLocation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const CString folder = FirstLocation(c.location);
        ASSERT_FALSE(folder.IsEmpty());
        EXPECT_EQ(GetUserFolder(c.type), folder);
        // An empty relative part adds no trailing slash.
        EXPECT_EQ(PathInUserFolder("", c.type), folder);
        EXPECT_EQ(PathInUserFolder("Scores/a.zuz", c.type), folder + "/Scores/a.zuz");
    }
}

TEST(PathBuilding, ApplicationFolders)
{
    const CString dataFolder = FirstLocation(QStandardPaths::AppDataLocation);
    ASSERT_FALSE(dataFolder.IsEmpty());
    EXPECT_EQ(PathInAppDataDir(""), dataFolder);
    EXPECT_EQ(PathInAppDataDir("pages.tvp"), dataFolder + "/pages.tvp");

    const CString exeFolder(QCoreApplication::applicationDirPath());
    EXPECT_EQ(PathInExecutableDir(""), exeFolder);
    EXPECT_EQ(PathInExecutableDir("tools/x"), exeFolder + "/tools/x");
    EXPECT_EQ(GetResourcesDir(), exeFolder + "/resources");

    // The module has no file name here: only the relative part is left.
    EXPECT_EQ(PathInApplicationDir("Style"), "Style");
    EXPECT_EQ(PathInApplicationDir(""), "");
}

TEST(CreatePathDirectories, CreatesEveryLevelAndKeepsExistingOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString root(dir.path());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/a"));
    // The file shows later that the existing folder was kept rather than replaced.
    QFile kept(dir.path() + "/a/kept.txt");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    // A '\' also ends a level, but stays part of the names on this platform.
    CreatePathDirectories(root + "/a/b\\c/d");
    EXPECT_TRUE(IsDirectory(root + "/a"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/a/kept.txt"));
    // Each separator closes one prefix: a, a/b, a/b\c and a/b\c/d all become folders. So b and b\c
    // end up side by side, and only the latter holds d.
    EXPECT_TRUE(IsDirectory(root + "/a/b"));
    EXPECT_TRUE(IsDirectory(root + "/a/b\\c"));
    EXPECT_TRUE(IsDirectory(root + "/a/b\\c/d"));

    // Calling it again changes nothing and does not fail.
    CreatePathDirectories(root + "/a/b\\c/d");
    EXPECT_TRUE(IsDirectory(root + "/a/b\\c/d"));
}

TEST(CreatePathDirectories, TakesShellCharactersLiterally)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString root(dir.path());
    // The slash after the asterisk makes this two levels; the quotes and spaces are ordinary
    // characters of the names.
    const CString path = root + "/$(touch pwned); `touch pwned2` */x y'\"";
    CreatePathDirectories(path);
    EXPECT_TRUE(IsDirectory(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"$(touch pwned); `touch pwned2` *"});
    // Relative names are looked up in the current directory, where a shell would have run the
    // touch commands.
    EXPECT_FALSE(QFileInfo::exists("pwned"));
    EXPECT_FALSE(QFileInfo::exists("pwned2"));
}

TEST(MakeTempFileName, NamesAFreshFileInTheTemporaryFolder)
{
    std::array<char, MAX_PATH> folderBuffer{};
    ASSERT_NE(GetTempPathA(static_cast<DWORD>(folderBuffer.size()), folderBuffer.data()), 0u);
    const CString folder(folderBuffer.data());

    const CString first = MakeTempFileName("zuz");
    // No file of the first name is left on disk, so the second name has to differ by other means
    // than a check for existing files.
    const CString second = MakeTempFileName("zuz");
    for (const CString& name : {first, second}) {
        SCOPED_TRACE(name.GetString());
        EXPECT_EQ(PathGetDirectory(name), folder);
        // The one argument gives both the start of the name and the extension.
        EXPECT_EQ(PathGetFileName(name).Left(3), "zuz");
        EXPECT_EQ(PathGetExtension(name), ".zuz");
        EXPECT_FALSE(QFileInfo::exists(name.ToQString()));   // the name only
    }
    EXPECT_NE(first, second);
}

} // namespace
} // namespace tv
