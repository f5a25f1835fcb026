/*
 * Checks that a save through CMirrorFile reaches its target only when Close() succeeds. Each test
 * starts in a fresh temporary folder with one old file, opens a path there, and then compares
 * bytes and file names after a close, an abort, a destruction or a failure. With the flags in
 * kSaveFlags the data first goes to a neighbour file whose name starts with "MFC", while the other
 * modes tested write to the target directly. The folder listing matters as much as the content,
 * since a neighbour left behind would show up there.
 */
#include "Mac/MacMFC/IO/MirrorFile.h"

#include "Mac/MacMFC/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {

// Creating without modeNoTruncate is the combination that goes through a neighbour file;
// OtherModesWorkOnTheTargetItself adds modeNoTruncate and gets the target itself.
constexpr UINT kSaveFlags = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary;

// A folder holding the user's file "score.zuz" with its old content.
class MirrorFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        WriteBytes(Target(), kOld);
    }

    std::string Folder() const { return m_dir.path().toStdString(); }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }
    std::string Target() const { return Path("score.zuz"); }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            names.insert(entry.path().filename().native());
        return names;
    }

    // The one file of the folder that a save writes beside the target.
    std::string MirrorPath() const
    {
        // Stays empty when no name matches, so a test that goes on to use the path has to check it
        // first.
        std::string found;
        for (const std::string& name : Names()) {
            // rfind with start position 0 can match only at the front of the name, which makes it
            // a prefix test.
            if (name.rfind("MFC", 0) == 0) {
                EXPECT_TRUE(found.empty()) << "two mirrors";
                found = Path(name);
            }
        }
        return found;
    }

    // Returns void because the ASSERT macros leave the function with a plain return. The QFile
    // destructor closes the file, so the bytes can be read back through another handle once this
    // returns.
    static void WriteBytes(const std::string& path, const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray ReadBytes(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // The marker keeps a file that cannot be opened apart from an empty one, which reads as an
        // empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The length is given because the content holds a NUL: 9 characters of text plus 3 control
    // bytes make 12. Without it the array would end after "old score", and binary content would go
    // untested.
    const QByteArray kOld = QByteArray("old score\0\x01\x02", 12);
    QTemporaryDir m_dir;
};

TEST_F(MirrorFileTest, SaveReplacesTheTargetOnlyOnClose)
{
    // An unusual mode, set before the save, so that finding it again afterwards shows it was
    // carried over to the new file.
    ASSERT_EQ(::chmod(Target().c_str(), 0640), 0);
    CMirrorFile file;
    ASSERT_TRUE(file.Open(Target().c_str(), kSaveFlags));
    EXPECT_EQ(file.GetFilePath(), Target().c_str());
    file.Write("new score", 9);
    // Pushes the written bytes out to disk, where the separate read handles below can see them
    // while the save is still open.
    file.Flush();
    EXPECT_EQ(ReadBytes(Target()), kOld);
    EXPECT_EQ(ReadBytes(MirrorPath()), "new score");

    file.Close();
    EXPECT_EQ(ReadBytes(Target()), "new score");
    EXPECT_EQ(Names(), std::set<std::string>{"score.zuz"});
    struct stat info {};
    ASSERT_EQ(::stat(Target().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and keeps the permission bits together with
    // setuid, setgid and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);   // the old file's permissions
}

TEST_F(MirrorFileTest, AbortAndDestructionLeaveTheTarget)
{
    {
        CMirrorFile file;
        ASSERT_TRUE(file.Open(Target().c_str(), kSaveFlags));
        file.Write("half", 4);
        // The destructor still runs at the end of this scope, so the checks below also cover
        // destroying a file that was already aborted.
        file.Abort();
        EXPECT_EQ(file.m_hFile, nullptr);
    }
    EXPECT_EQ(ReadBytes(Target()), kOld);
    EXPECT_EQ(Names(), std::set<std::string>{"score.zuz"});

    {
        CMirrorFile file;
        ASSERT_TRUE(file.Open(Target().c_str(), kSaveFlags));
        file.Write("half", 4);
    }   // a save that never closed
    EXPECT_EQ(ReadBytes(Target()), kOld);
    EXPECT_EQ(Names(), std::set<std::string>{"score.zuz"});
}

TEST_F(MirrorFileTest, FailedRenameKeepsTheOldFile)
{
    // The rename is made to fail by taking the written file away; this
    // holds for root as for every other user.
    CMirrorFile file;
    ASSERT_TRUE(file.Open(Target().c_str(), kSaveFlags));
    file.Write("new score", 9);
    // The name has to be picked up while the save is open, because the neighbour file is there
    // only between Open and Close.
    const std::string mirror = MirrorPath();
    ASSERT_FALSE(mirror.empty());
    // Removing the name leaves the open handle valid, so what fails later is the rename, which no
    // longer finds its source.
    ASSERT_EQ(std::remove(mirror.c_str()), 0);
    try {
        file.Close();
        ADD_FAILURE() << "a failed save passed";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        // The error carries the path the caller opened, not the name of the neighbour file.
        EXPECT_EQ(e->m_strFileName, Target().c_str());
        // MFC exceptions are thrown as pointers, and the handler that ends one has to release it
        // through Delete.
        e->Delete();
    }
    EXPECT_EQ(ReadBytes(Target()), kOld);
    EXPECT_EQ(Names(), std::set<std::string>{"score.zuz"});
    // The handle is given up even though Close() threw, so no second Close() is needed.
    EXPECT_EQ(file.m_hFile, nullptr);
}

TEST_F(MirrorFileTest, ReadOnlyFolderRefusesTheSave)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores permission bits; FailedRenameKeepsTheOldFile covers root";
    // Without write permission on the folder no new entry can be made in it, although the target
    // itself stays writable.
    ASSERT_EQ(::chmod(Folder().c_str(), 0555), 0);
    CMirrorFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(Target().c_str(), kSaveFlags, &error));
    // Permissions come back before the checks that follow, so that the temporary folder can be
    // removed whatever they find.
    ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_EQ(error.m_strFileName, Target().c_str());
    EXPECT_EQ(ReadBytes(Target()), kOld);
    EXPECT_EQ(Names(), std::set<std::string>{"score.zuz"});
}

TEST_F(MirrorFileTest, TargetsThatCannotBeReplaced)
{
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder.zuz")));
    WriteBytes(Path("folder.zuz/inside"), "x");
    WriteBytes(Path("locked.zuz"), kOld);
    // A rename needs write permission on the folder, not on the file it replaces. The refusal
    // therefore has to come from looking at the target's own mode.
    ASSERT_EQ(::chmod(Path("locked.zuz").c_str(), 0444), 0);

    for (const std::string& name : {std::string("folder.zuz"), std::string("locked.zuz")}) {
        CMirrorFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(Path(name).c_str(), kSaveFlags, &error)) << name;
        EXPECT_EQ(error.m_cause, CFileException::accessDenied) << name;
        EXPECT_EQ(error.m_strFileName, Path(name).c_str());
        EXPECT_EQ(file.m_hFile, nullptr);
    }
    EXPECT_EQ(ReadBytes(Path("folder.zuz/inside")), "x");
    EXPECT_EQ(ReadBytes(Path("locked.zuz")), kOld);
    EXPECT_EQ(Names(), (std::set<std::string>{"folder.zuz", "locked.zuz", "score.zuz"}));
}

TEST_F(MirrorFileTest, NewFileAppearsOnlyOnClose)
{
    const std::string fresh = Path("fresh.zuz");
    {
        CMirrorFile file;
        ASSERT_TRUE(file.Open(fresh.c_str(), kSaveFlags));
        file.Write("draft", 5);
        // While the save is open, the target's name must not appear yet, not even as an empty
        // file.
        EXPECT_FALSE(std::filesystem::exists(fresh));
        file.Abort();
    }
    EXPECT_FALSE(std::filesystem::exists(fresh));

    CMirrorFile file;
    ASSERT_TRUE(file.Open(fresh.c_str(), kSaveFlags));
    file.Write("final", 5);
    file.Close();
    EXPECT_EQ(ReadBytes(fresh), "final");
    EXPECT_EQ(Names(), (std::set<std::string>{"fresh.zuz", "score.zuz"}));
}

TEST_F(MirrorFileTest, SaveThroughALinkReplacesTheFileItNames)
{
    // Renaming over the link's own path would turn the link into a regular file, so the save has
    // to follow the link to the file behind it first.
    ASSERT_EQ(::symlink(Target().c_str(), Path("link.zuz").c_str()), 0);
    CMirrorFile file;
    ASSERT_TRUE(file.Open(Path("link.zuz").c_str(), kSaveFlags));
    file.Write("via link", 8);
    file.Close();
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.zuz")));
    EXPECT_EQ(ReadBytes(Target()), "via link");
}

TEST_F(MirrorFileTest, OtherModesWorkOnTheTargetItself)
{
    {
        CMirrorFile file;
        ASSERT_TRUE(file.Open(Target().c_str(), CFile::modeRead));
        char buffer[32] = {};
        EXPECT_EQ(file.Read(buffer, sizeof buffer), static_cast<UINT>(kOld.size()));
        file.Close();
    }
    CMirrorFile file;
    ASSERT_TRUE(file.Open(Target().c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    file.Write("+", 1);
    file.Flush();
    // The old 12 bytes stay and the new one follows them. This is read before Close(), which shows
    // that no neighbour file holds the data back.
    EXPECT_EQ(ReadBytes(Target()), kOld + "+");
    EXPECT_EQ(Names(), std::set<std::string>{"score.zuz"});
    file.Close();
}

} // namespace
} // namespace tv
