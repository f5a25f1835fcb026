/*
 * Checks that SetupLogging turns the --log-file switch into the right log file and that the main
 * thread's id is recorded. The fixture redirects the user's data folder into a temporary one, so
 * the default file Tonvia.log is made there and not among real user data. Each file test runs
 * SetupLogging with its own arguments, logs a record and reads the file back.
 */
#include "Mac/MacMFC/Logging/LoggingSetup.h"

#include "Mac/MacMFC/Logging/CommandLine.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace tv {
namespace {

// A file that cannot be opened reads as empty, so a check that expects a record in it still fails.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Points the per-user data folder into a temporary folder and gives the kit a
// fresh command line for each test.
class LoggingSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The environment and the two application names belong to the whole process, so the old
        // values are kept for TearDown to put back.
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        m_oldOrganization = QCoreApplication::organizationName();
        m_oldApplication = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName("Halvorn");
        QCoreApplication::setApplicationName("Tonvia 64");
        // Asked for only after the environment and both names are set, so that the path lies in
        // the temporary folder.
        m_dataDir = PathInAppDataDir(CString()).ToQString();
        ASSERT_TRUE(QDir().mkpath(m_dataDir));
        CommandLine::Reset();
    }

    void TearDown() override
    {
        // Logging ends first, while the temporary folder that holds the log file still exists;
        // m_dir goes later, with the fixture.
        logging::ShutdownLogging();
        CommandLine::Reset();
        QCoreApplication::setOrganizationName(m_oldOrganization);
        QCoreApplication::setApplicationName(m_oldApplication);
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    void Setup(std::vector<const char*> args)
    {
        // The program name takes the first place, as in a real argv, so the tests list only their
        // switches.
        args.insert(args.begin(), "tonvia64");
        SetupLogging(static_cast<int>(args.size()), args.data());
    }

    QTemporaryDir m_dir;
    QString m_dataDir;
    QByteArray m_oldDataHome;
    QString m_oldOrganization;
    QString m_oldApplication;
};

TEST_F(LoggingSetupTest, WithoutSwitchNothingGoesToAFile)
{
    Setup({});
    LOG(ERROR) << "only on standard error";
    EXPECT_TRUE(QDir(m_dataDir).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(LoggingSetupTest, SwitchWithoutValueReplacesTheDefaultFile)
{
    const QString defaultFile = m_dataDir + "/Tonvia.log";
    WriteAll(defaultFile, "previous run\n");
    Setup({"--log-file"});
    LOG(ERROR) << "Recognition of page " << 3 << " failed.";
    const QByteArray log = ReadAll(defaultFile);
    EXPECT_FALSE(log.contains("previous run"));
    EXPECT_TRUE(log.contains("Recognition of page 3 failed."));
    // The open bracket after the source name is where the record's line number begins.
    EXPECT_TRUE(log.contains("LoggingSetupTest.cpp("));
}

TEST_F(LoggingSetupTest, SwitchWithPathReplacesThatFile)
{
    // A space and a letter outside ASCII take the path through the conversions a plain name would
    // not test.
    const QString path = m_dir.path() + "/Noten ü.log";
    WriteAll(path, "previous run\n");
    // A named variable, because Setup gets a bare pointer into this array and the array has to
    // live through the call.
    const QByteArray argument = "--log-file=" + path.toUtf8();
    Setup({argument.constData(), "--v=1"});
    VLOG(1) << "verbose record";
    const QByteArray log = ReadAll(path);
    EXPECT_FALSE(log.contains("previous run"));
    EXPECT_TRUE(log.contains("verbose record"));
    EXPECT_FALSE(QFile::exists(m_dataDir + "/Tonvia.log"));
}

TEST(MainThreadId, TellsTheRecordingThreadFromOthers)
{
    const int nMain = RecordMainThreadId();
    EXPECT_EQ(GetMainThreadId(), nMain);
    EXPECT_EQ(GetCurrentThreadIdValue(), nMain);
    // Starts out equal to the main id, so the comparison fails if the thread does not store its
    // own. The join before it makes the read free of a race.
    int nWorker = nMain;
    std::thread([&] { nWorker = GetCurrentThreadIdValue(); }).join();
    EXPECT_NE(nWorker, nMain);
    EXPECT_EQ(GetMainThreadId(), nMain);
}

} // namespace
} // namespace tv
