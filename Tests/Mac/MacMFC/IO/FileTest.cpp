/*
 * Checks the CFile emulation on real files in a temporary folder, on the device /dev/full and on
 * Qt resources. Most tests write or read through CFile and confirm the bytes with QFile, so that
 * an error in one direction is not hidden by the same error in the other. Failures come in two
 * forms: Open returns FALSE and may fill a CFileException record, while the constructor and the
 * failing operations throw a CFileException pointer that the catcher must Delete. Written data may
 * stay buffered until Flush, Close or the destructor, so content is checked on disk only after the
 * file is closed.
 */
#include "Mac/MacMFC/IO/File.h"

#include "Mac/MacMFC/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tv {
namespace {

// A folder of the test with helpers for the files in it.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string Path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

    // Replaces any earlier content, since WriteOnly alone truncates. The file closes on return, so
    // the bytes are there for the next open. A failed ASSERT leaves only this helper, not the test
    // that called it.
    static void WriteBytes(const std::string& path, const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray ReadBytes(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // The marker text keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // True when the call throws a file exception, which is then deleted.
    template <class F>
    static bool ThrowsFileException(F&& call)
    {
        // Only CFileException pointers are caught; an exception of another type passes through and
        // fails the test.
        try {
            call();
        } catch (CFileException* e) {
            e->Delete();
            return true;
        }
        return false;
    }

    // The buffer is cut to the count that Read returns, so a short read shows as a shorter result.
    // Asking for 100 bytes with 2 left gives 2 bytes, not 98 trailing zeros.
    static QByteArray ReadFrom(CFile& file, UINT nCount)
    {
        QByteArray bytes(static_cast<qsizetype>(nCount), '\0');
        bytes.resize(file.Read(bytes.data(), nCount));
        return bytes;
    }

    QTemporaryDir m_dir;
};

TEST_F(FileTest, WritesReadsAndSeeks)
{
    const std::string path = Path("data.bin");
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        EXPECT_EQ(file.Write("hello world", 11), 11u);
        EXPECT_EQ(file.GetPosition(), 11u);
        EXPECT_EQ(file.GetLength(), 11u);
        file.Close();
        EXPECT_EQ(file.m_hFile, nullptr);
    }
    EXPECT_EQ(ReadBytes(path), "hello world");

    CFile file(path.c_str(), CFile::modeRead | CFile::typeBinary);
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.GetPosition(), 0u);   // GetLength keeps the position
    EXPECT_EQ(ReadFrom(file, 5), "hello");
    // Seek returns the offset it was given, not the new position: here -5, while the position
    // becomes 11 - 5 = 6, the "w".
    EXPECT_EQ(file.Seek(-5, CFile::end), -5);
    EXPECT_EQ(ReadFrom(file, 5), "world");
    EXPECT_EQ(file.Seek(2, CFile::begin), 2);
    // Position 2 plus 1 is 3, where "lo" begins.
    EXPECT_EQ(file.Seek(1, CFile::current), 1);
    EXPECT_EQ(ReadFrom(file, 2), "lo");
    EXPECT_EQ(file.Seek(0, CFile::end), 0);   // the offset, not the position
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_EQ(ReadFrom(file, 4), "");
    file.Seek(9, CFile::begin);
    EXPECT_EQ(ReadFrom(file, 100), "ld");   // a short count at the end
    // A null buffer is accepted when no bytes are asked for.
    EXPECT_EQ(file.Read(nullptr, 0), 0u);
    EXPECT_TRUE(ThrowsFileException([&] { file.Seek(-100, CFile::begin); }));
}

TEST_F(FileTest, OpenModesDecideTruncationAndAppending)
{
    struct Case {
        UINT flags;
        const char* afterWrite;   // the content after writing "XY" to "abc"
    };
    // Write-only access empties the file even without modeCreate. Content survives with
    // modeNoTruncate, or with modeReadWrite when modeCreate is absent, and the new bytes then go
    // to the end. The typeBinary flag changes nothing here.
    const Case cases[] = {
        {CFile::modeWrite, "XY"},
        {CFile::modeCreate | CFile::modeWrite, "XY"},
        {CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, "XY"},
        {CFile::modeCreate, "XY"},   // create alone writes too
        {CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, "abcXY"},
        {CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite, "abcXY"},
        {CFile::modeReadWrite, "abcXY"},
        {CFile::modeReadWrite | CFile::typeBinary, "abcXY"},
    };
    for (const Case& c : cases) {
        const std::string path = Path("modes.txt");
        WriteBytes(path, "abc");
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), c.flags)) << std::hex << c.flags;
        // The position is 0 in the appending modes too: "XY" lands after "abc" because of the
        // write itself, not because the file opens at its end.
        EXPECT_EQ(file.GetPosition(), 0u) << std::hex << c.flags;
        file.Write("XY", 2);
        file.Close();
        EXPECT_EQ(ReadBytes(path), c.afterWrite) << std::hex << c.flags;
    }

    // Read-write without create keeps the content and starts at its head.
    const std::string path = Path("readwrite.txt");
    WriteBytes(path, "abc");
    CFile file(path.c_str(), CFile::modeReadWrite);
    EXPECT_EQ(ReadFrom(file, 2), "ab");
    file.Close();

    CFile unusable;
    CFileException error;
    // The file exists and can be read and written, so the failure comes from the flag value, and
    // this time a cause is recorded.
    EXPECT_FALSE(unusable.Open(path.c_str(), 3, &error));
    EXPECT_NE(error.m_cause, CFileException::none);
}

TEST_F(FileTest, SwitchingBetweenReadingAndWritingKeepsThePosition)
{
    const std::string path = Path("mixed.txt");
    // With modeCreate, read-write access writes at the current position instead of appending,
    // which the overwrite in the middle below relies on.
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
    file.Write("abcdef", 6);
    file.Seek(0, CFile::begin);
    EXPECT_EQ(ReadFrom(file, 2), "ab");
    // No Seek stands between the read and the write, so CFile has to carry the position across.
    // Reading "ab" leaves it at 2, "ZZ" replaces "cd", and the next read starts at 4 with "e".
    file.Write("ZZ", 2);
    EXPECT_EQ(ReadFrom(file, 1), "e");
    file.Close();
    EXPECT_EQ(ReadBytes(path), "abZZef");
}

TEST_F(FileTest, OpenFailuresGiveTheOsCause)
{
    WriteBytes(Path("locked.txt"), "keep");
    ASSERT_EQ(::chmod(Path("locked.txt").c_str(), 0444), 0);
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder")));

    struct Case {
        std::string path;
        UINT flags;
        int cause;
    };
    // A missing parent folder counts as fileNotFound, even with modeCreate, because Open makes
    // files but no folders. A folder opened as a file is accessDenied, for reading as well.
    const Case cases[] = {
        {Path("missing.txt"), CFile::modeRead, CFileException::fileNotFound},
        {Path("no/such/folder.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {Path("folder"), CFile::modeRead, CFileException::accessDenied},
        {Path("folder"), CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied},
        // Marked read-only: refused to every user, root included.
        {Path("locked.txt"), CFile::modeWrite, CFileException::accessDenied},
        {Path("locked.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied},
        {Path("locked.txt"), CFile::modeReadWrite, CFileException::accessDenied},
    };
    for (const Case& c : cases) {
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_NE(error.m_lOsError, 0) << c.path;
        EXPECT_EQ(error.m_strFileName, c.path.c_str());
        EXPECT_EQ(file.m_hFile, nullptr);

        try {
            // The constructor has no record to fill, so it throws; the exception must carry the
            // same cause, system error and name as the record from Open.
            CFile thrown(c.path.c_str(), c.flags);
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, c.cause);
            EXPECT_EQ(e->m_lOsError, error.m_lOsError);
            EXPECT_EQ(e->m_strFileName, c.path.c_str());
            e->Delete();
        }
    }
    // The refused modeCreate opens must fail before truncating anything.
    EXPECT_EQ(ReadBytes(Path("locked.txt")), "keep");
    CFile reader;
    EXPECT_TRUE(reader.Open(Path("locked.txt").c_str(), CFile::modeRead));
}

TEST_F(FileTest, PathLengthLimit)
{
    const std::string folder = m_dir.path().toStdString();
    // MAX_PATH counts the terminating null, and one more character goes to the slash. For a folder
    // path of 20 characters the name gets 260 - 1 - 20 - 1 = 238, and 20 + 1 + 238 = 259.
    const size_t nameLength = MAX_PATH - 1 - folder.size() - 1;
    // Common file systems allow 255 bytes for one name, so a longer one could fail for a reason
    // other than the path limit.
    ASSERT_LE(nameLength, 255u);
    const std::string longest = folder + "/" + std::string(nameLength, 'n');
    ASSERT_EQ(longest.size(), 259u);
    CFile file;
    ASSERT_TRUE(file.Open(longest.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(file.GetFilePath(), longest.c_str());
    file.Close();

    // Too long: refused before the file system is asked; the record stays
    // as it was.
    const std::string tooLong = longest + "n";
    CFileException error;
    EXPECT_FALSE(file.Open(tooLong.c_str(), CFile::modeCreate | CFile::modeWrite, &error));
    // A cause of none, a system error of -1 and an empty name are the values of a fresh record,
    // which shows that Open did not touch it.
    EXPECT_EQ(error.m_cause, CFileException::none);
    EXPECT_EQ(error.m_lOsError, -1);
    EXPECT_TRUE(error.m_strFileName.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(tooLong));
    CFileStatus status;
    EXPECT_FALSE(CFile::GetStatus(tooLong.c_str(), status));
    EXPECT_FALSE(CFile::GetStatus(nullptr, status));
}

TEST_F(FileTest, RemoveAndRenameThrowOnFailure)
{
    const std::string a = Path("a.txt");
    const std::string b = Path("b.txt");
    WriteBytes(a, "A");
    CFile::Rename(a.c_str(), b.c_str());
    EXPECT_EQ(ReadBytes(b), "A");
    EXPECT_FALSE(std::filesystem::exists(a));
    CFile::Remove(b.c_str());
    EXPECT_FALSE(std::filesystem::exists(b));

    // ThrowsFileException would delete the exception before its fields could be checked, so the
    // catch is written out here.
    try {
        CFile::Remove(b.c_str());
        ADD_FAILURE() << "removing a missing file passed";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e->m_strFileName, b.c_str());
        e->Delete();
    }
    try {
        CFile::Rename(a.c_str(), b.c_str());
        ADD_FAILURE() << "renaming a missing file passed";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        // A failed rename reports the old name, not the new one.
        EXPECT_EQ(e->m_strFileName, a.c_str());
        e->Delete();
    }
    ASSERT_TRUE(std::filesystem::create_directories(Path("full/inner")));
    // The folder is not empty, so removing it fails and its content must survive.
    EXPECT_TRUE(ThrowsFileException([&] { CFile::Remove(Path("full").c_str()); }));
    EXPECT_TRUE(std::filesystem::exists(Path("full/inner")));
}

TEST_F(FileTest, FlushAndCloseReportAFullDevice)
{
    // On Linux every write to this device fails for lack of space; other systems may not have it.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    {
        CFile file("/dev/full", CFile::modeWrite);
        file.Write("data", 4);   // buffered
        try {
            file.Flush();
            ADD_FAILURE() << "a failed flush passed";
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, CFileException::diskFull);
            EXPECT_EQ(e->m_strFileName, "/dev/full");
            e->Delete();
        }
        // The data still cannot be written, so the file is ended with Abort, which must not throw,
        // rather than with Close, which would report the error again.
        file.Abort();
    }
    CFile file("/dev/full", CFile::modeWrite);
    file.Write("data", 4);
    try {
        file.Close();
        ADD_FAILURE() << "a failed close passed";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        EXPECT_EQ(e->m_strFileName, "/dev/full");
        e->Delete();
    }
    // A Close that throws still has to give up the handle; otherwise the second Close would try to
    // write the data again.
    EXPECT_EQ(file.m_hFile, nullptr);
    file.Close();   // closed already: nothing to report
}

TEST_F(FileTest, ClosedFileAndDestructor)
{
    CFile closed;
    char byte = 0;
    // Reading from a closed file quietly gives 0 bytes, while writing and asking for the length
    // throw.
    EXPECT_EQ(closed.Read(&byte, 1), 0u);
    EXPECT_TRUE(ThrowsFileException([&] { closed.Write("x", 1); }));
    EXPECT_TRUE(ThrowsFileException([&] { closed.GetLength(); }));
    EXPECT_NO_THROW(closed.Flush());
    EXPECT_NO_THROW(closed.Close());
    EXPECT_NO_THROW(closed.Abort());

    const std::string path = Path("dropped.txt");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        // There is no Close here: the destructor has to write out the buffered bytes.
        file.Write("kept", 4);
    }
    EXPECT_EQ(ReadBytes(path), "kept");
}

TEST_F(FileTest, ReversedBytes)
{
    const std::string path = Path("reversed.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        const BYTE value[] = {1, 2, 3, 4};
        // The last byte of the value goes out first, so 1, 2, 3, 4 is stored as 4, 3, 2, 1.
        file.WriteReversed(value, 4);
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("\x04\x03\x02\x01", 4));
    // The fifth byte shows that ReadReversed takes the next four bytes from the current position
    // and reverses only those, rather than reading backwards from the end of the file.
    WriteBytes(path, QByteArray("\x01\x02\x03\x04\x05", 5));
    CFile file(path.c_str(), CFile::modeRead);
    BYTE value[4] = {};
    EXPECT_EQ(file.ReadReversed(value, 4), 4u);
    EXPECT_EQ(std::vector<BYTE>(value, value + 4), (std::vector<BYTE>{4, 3, 2, 1}));
}

TEST_F(FileTest, NamesAndStatus)
{
    ASSERT_TRUE(std::filesystem::create_directory(Path("sub")));
    const std::string path = Path("status.txt");
    WriteBytes(path, "12345");
    const std::string roundabout = Path("sub/../status.txt");

    CFile file(roundabout.c_str(), CFile::modeRead);
    // The path is stored in its resolved form, without "sub/..", and the static GetStatus below
    // gives the same form.
    EXPECT_EQ(file.GetFilePath(), path.c_str());
    EXPECT_TRUE(file.GetFileName().IsEmpty());
    EXPECT_TRUE(file.GetFileTitle().IsEmpty());

    CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_STREQ(status.m_szFullName, path.c_str());
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_EQ(status.m_attribute, 0);
    const int64_t now = CTime::GetCurrentTime().GetTime();
    // The difference is taken as an absolute value, so a file time slightly ahead of the clock
    // passes too.
    EXPECT_LE(std::abs(status.m_mtime.GetTime() - now), 120);
    EXPECT_NE(status.m_ctime.GetTime(), 0);
    EXPECT_NE(status.m_atime.GetTime(), 0);

    // A null path is ignored and the stored one stays.
    file.SetFilePath(nullptr);
    EXPECT_EQ(file.GetFilePath(), path.c_str());
    file.Close();
    EXPECT_TRUE(file.GetFilePath().IsEmpty());
    ASSERT_TRUE(file.GetStatus(status));   // closed: only the (empty) name
    EXPECT_STREQ(status.m_szFullName, "");
    // The record still held a size of 5 from the call above, so GetStatus must reset it even for a
    // closed file.
    EXPECT_EQ(status.m_size, 0u);

    CFileStatus found;
    ASSERT_TRUE(CFile::GetStatus(roundabout.c_str(), found));
    EXPECT_STREQ(found.m_szFullName, path.c_str());
    EXPECT_EQ(found.m_size, 5u);
    EXPECT_EQ(found.m_attribute, 0);   // a plain file's 0x80 is masked off
    EXPECT_LE(std::abs(found.m_mtime.GetTime() - now), 120);

    ASSERT_TRUE(CFile::GetStatus(Path("sub").c_str(), found));
    // A folder reports 0x10, and below, a file without write permission reports 0x01.
    EXPECT_EQ(found.m_attribute, 0x10);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), found));
    EXPECT_EQ(found.m_attribute, 0x01);
    EXPECT_FALSE(CFile::GetStatus(Path("missing.txt").c_str(), found));
}

TEST_F(FileTest, DuplicateHasItsOwnStream)
{
    const std::string path = Path("dup.txt");
    WriteBytes(path, "abcdef");
    CFile file(path.c_str(), CFile::modeRead);
    EXPECT_EQ(ReadFrom(file, 2), "ab");
    // The copy has its own handle but goes on where the original stopped. Only 2 of the 6 bytes
    // were read, so the copy must start at "cd" even if the original had buffered more.
    std::unique_ptr<CFile> copy = file.Duplicate();
    ASSERT_NE(copy->m_hFile, nullptr);
    EXPECT_NE(copy->m_hFile, file.m_hFile);
    EXPECT_EQ(copy->GetFilePath(), path.c_str());
    EXPECT_EQ(ReadFrom(*copy, 2), "cd");   // the position is shared
    copy->Close();
    // Closing the copy leaves the original open. The copy's read moved the shared position, so the
    // original seeks before it reads again.
    file.Seek(4, CFile::begin);
    EXPECT_EQ(ReadFrom(file, 2), "ef");
}

TEST_F(FileTest, ResourcePathsReadFromQtResources)
{
    const char* resource = ":/qt-project.org/qmessagebox/images/qtlogo-64.png";
    QFile reference(resource);
    if (!reference.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "Qt ships no " << resource;
    const QByteArray expected = reference.readAll();
    // The size check keeps the later seeks, 4 back from the end and 3 from the start, inside the
    // resource.
    ASSERT_GT(expected.size(), 8);

    CFile file;
    ASSERT_TRUE(file.Open(resource, CFile::modeRead | CFile::typeBinary));
    // An open resource has no handle, so a null m_hFile does not by itself mean that the file is
    // closed.
    EXPECT_EQ(file.m_hFile, nullptr);
    EXPECT_EQ(file.GetFilePath(), resource);
    EXPECT_EQ(file.GetLength(), static_cast<uint64_t>(expected.size()));
    // Asking for 10 bytes more than there are must give a short read, as with a file on disk.
    EXPECT_EQ(ReadFrom(file, static_cast<UINT>(expected.size()) + 10), expected);
    EXPECT_EQ(file.Seek(-4, CFile::end), -4);
    EXPECT_EQ(ReadFrom(file, 4), expected.right(4));
    file.Seek(1, CFile::begin);
    file.Seek(2, CFile::current);
    EXPECT_EQ(file.GetPosition(), 3u);
    CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, static_cast<uint64_t>(expected.size()));
    file.Close();

    // Resources cannot be written: FALSE, the record untouched.
    CFileException error;
    EXPECT_FALSE(file.Open(resource, CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::none);
    EXPECT_EQ(error.m_lOsError, -1);
    // A missing resource leaves the record untouched, unlike a missing file on disk, which gives
    // fileNotFound.
    EXPECT_FALSE(file.Open(":/no/such/resource", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::none);
}

} // namespace
} // namespace tv
