/*
 * Tests the logging kit from its switches to the finished records: verbose levels, record format,
 * choice of destinations, fallback to standard error, string conversion hooks and the CHECK
 * macros. The kit's state belongs to the whole process, so the fixture resets it around each test,
 * and Init resets it again before setting the command line, then the hooks, then calling
 * InitLogging. Most checks read back the log file or captured standard error. The check macros are
 * tested without the fixture, partly in child processes that are expected to die.
 */
#include "Mac/MacMFC/Logging/Logging.h"

#include "Mac/MacMFC/Logging/CommandLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tv::logging {
namespace {

// Stands in as the kit's hook for converting wide text to UTF-8. The length comes as a count, so
// the text need not end in a NUL.
bool QtWideToUtf8(const wchar_t* units, std::size_t count, std::string* out)
{
    *out = QString::fromWCharArray(units, qsizetype(count)).toStdString();
    return true;
}

bool QtUtf8ToWide(const char* units, std::size_t count, std::wstring* out)
{
    *out = QString::fromUtf8(units, qsizetype(count)).toStdWString();
    return true;
}

// A file that is missing gives an empty string, which the tests use to show that nothing was
// logged to it.
std::string ReadFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// getline drops the line ends, and a final newline does not add an empty line, so the size equals
// the number of lines written.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One call site, asked under different settings.
bool VerboseTwoIsOn()
{
    // Keeping the macro in one function sends each test through the same expansion of it. A level
    // remembered there from earlier settings would show up as a wrong answer.
    return VLOG_IS_ON(2);
}

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ResetKit();
    }
    void TearDown() override { ResetKit(); }

    static void ResetKit()
    {
        // Closes the log and clears the command line, so that the next CommandLine::Init is
        // accepted instead of being refused as a second one.
        ShutdownLogging();
        CommandLine::Reset();
    }

    // Sets the process command line to the switches and initialises the kit.
    static bool Init(std::vector<std::string> switches, const LoggingSettings& settings)
    {
        // Lets a test call Init repeatedly with different switches, as the table tests do.
        ResetKit();
        std::vector<const char*> argv {"tonvia64"};
        for (const std::string& s : switches)
            argv.push_back(s.c_str());
        // Has to come before InitLogging, which takes the verbose levels from the process command
        // line.
        CommandLine::Init(int(argv.size()), argv.data());
        // Needed before InitLogging as well: the log path is a wide string and cannot be opened
        // without the conversion.
        SetStringConversionHooks(QtWideToUtf8, QtUtf8ToWide);
        return InitLogging(settings);
    }

    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

    // Settings that log to the given file and nowhere else; by default an old file is deleted
    // first.
    static LoggingSettings FileSettings(const QString& path, OldLogFile oldFile = DELETE_OLD_LOG_FILE)
    {
        LoggingSettings settings;
        settings.destinations = LOG_TO_FILE;
        settings.log_file_path = path.toStdWString();
        settings.old_file_choice = oldFile;
        return settings;
    }

    QTemporaryDir m_dir;
};

TEST_F(LoggingTest, VerboseLevelsFromSwitches)
{
    // A null v or vmodule means that the switch is not given at all, which is different from an
    // empty value.
    struct Case {
        const char* v;
        const char* vmodule;
        const char* file;
        int expected;
    };
    // A pattern without a slash is compared with the file name less its folder and last extension,
    // so "Beam.test" fits Beam.test.cpp but "Beam.cpp" does not fit Beam.cpp. One with a slash or
    // backslash must cover the whole path, and both kinds of slash are equal. The first matching
    // entry wins: "Beam=1,Be*=3" gives 1. It also beats --v when it is lower, so v=3 with "Beam=0"
    // gives 0. Entries without a usable name or number are skipped, which leaves 5 from
    // "Beam,Beam=x,=4,Beam=5".
    const Case cases[] = {
        {nullptr, nullptr, "/src/Score/Beam.cpp", 0},
        {"3", nullptr, "/src/Score/Beam.cpp", 3},
        {"x3", nullptr, "/src/Score/Beam.cpp", 0},
        {"1", "Beam=2", "/src/Score/Beam.cpp", 2},
        {"1", "Beam=2", "/src/Score/Beam.h", 2},
        {"1", "Beam=2", "/src/Score/BeamGroup.cpp", 1},
        {"1", "Beam=2", "/src/Score/MyBeam.cpp", 1},
        {"0", "Beam*=2", "/src/Score/BeamGroup.cpp", 2},
        {"0", "B?am=2", "/src/Score/Bxam.cpp", 2},
        {"0", "B?am=2", "/src/Score/Bam.cpp", 0},
        {"0", "beam=2", "/src/Score/Beam.cpp", 0},
        {"0", "Beam.cpp=2", "/src/Score/Beam.cpp", 0},
        {"0", "Beam.test=2", "/src/Score/Beam.test.cpp", 2},
        {"0", "Score=2", "/src/Score/Beam.cpp", 0},
        {"3", "Beam=0", "/src/Score/Beam.cpp", 0},
        {"0", "Beam=1,Be*=3", "/src/Score/Beam.cpp", 1},
        {"0", "Be*=3,Beam=1", "/src/Score/Beam.cpp", 3},
        {"0", "*/Recognition/*=2", "/src/Recognition/Beam.cpp", 2},
        {"0", "*/Recognition/*=2", "/src/Score/Beam.cpp", 0},
        {"0", "*\\Recognition\\*=2", "/src/Recognition/Beam.cpp", 2},
        {"0", "*/Recognition/*=2", "C:\\src\\Recognition\\Beam.cpp", 2},
        {"0", "src/Score/Beam.cpp=2", "/src/Score/Beam.cpp", 0},
        {"0", "*src/Score/Beam.cpp=2", "/src/Score/Beam.cpp", 2},
        {"0", "Beam,Beam=x,=4,Beam=5", "/src/Score/Beam.cpp", 5},
        {"0", "Beam=-1", "/src/Score/Beam.cpp", -1},
        {"0", "*=4", "/src/Score/Beam.cpp", 4},
        {"0", "**Be**m*=4", "/src/Score/Beam.cpp", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("v=") + (c.v ? c.v : "-") + " vmodule=" + (c.vmodule ? c.vmodule : "-") + " file="
            + c.file);
        std::vector<std::string> switches;
        if (c.v != nullptr)
            switches.push_back(std::string("--v=") + c.v);
        if (c.vmodule != nullptr)
            switches.push_back(std::string("--vmodule=") + c.vmodule);
        // A full restart for each case, so that no pattern from the previous one remains.
        ASSERT_TRUE(Init(switches, LoggingSettings()));
        EXPECT_EQ(GetVlogLevel(c.file), c.expected);
    }
}

TEST_F(LoggingTest, CallSiteFollowsChangedSettings)
{
    ASSERT_TRUE(Init({}, LoggingSettings()));
    EXPECT_FALSE(VerboseTwoIsOn());
    // The pattern names this very source file, so renaming the file means changing it here and
    // below.
    ASSERT_TRUE(Init({"--vmodule=LoggingTest=2"}, LoggingSettings()));
    EXPECT_TRUE(VerboseTwoIsOn());
    // The module entry decides even though --v asks for more: 1 is below 2, so the statement is
    // off.
    ASSERT_TRUE(Init({"--v=5", "--vmodule=Logging*=1"}, LoggingSettings()));
    EXPECT_FALSE(VerboseTwoIsOn());
    ASSERT_TRUE(Init({"--v=2"}, LoggingSettings()));
    EXPECT_TRUE(VerboseTwoIsOn());
    ShutdownLogging();
    // After the shutdown the earlier --v=2 no longer counts.
    EXPECT_FALSE(VerboseTwoIsOn());
}

TEST_F(LoggingTest, RecordCarriesFileLineAndSeverity)
{
    QString path = FilePath("tonvia.log");
    ASSERT_TRUE(Init({"--v=1"}, FileSettings(path)));
    int page = 3;
    // The number is that of the line directly below, so nothing may be put between this line and
    // the LOG statement. The same goes for verboseLine and its VLOG.
    const int errorLine = __LINE__ + 1;
    LOG(ERROR) << "Recognition of page " << page << " failed.";
    const int verboseLine = __LINE__ + 1;
    VLOG(1) << "details\n";
    LOG_IF(WARNING, page == 3) << "third";

    std::vector<std::string> lines = SplitLines(ReadFile(path));
    // Three statements give three lines, although the VLOG text brings its own newline: the record
    // does not end up with a second one.
    ASSERT_EQ(lines.size(), 3u);
    // Group 1 is the process id, group 6 the severity, group 7 the source name without its folder,
    // group 8 the line and group 9 the message. The whole line has to match, so stray text before
    // or after a record fails too.
    const std::regex record(R"(\[(\d+):(\d+):(\d{4})/(\d{6})\.(\d{3}):([A-Z0-9]+):([^()]+)\((\d+)\)\] (.*))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, record)) << lines[0];
    EXPECT_EQ(m[6], "ERROR");
    EXPECT_EQ(m[7], "LoggingTest.cpp");
    EXPECT_EQ(m[8], std::to_string(errorLine));
    EXPECT_EQ(m[9], "Recognition of page 3 failed.");
    EXPECT_EQ(std::stoi(m[1]), int(QCoreApplication::applicationPid()));

    ASSERT_TRUE(std::regex_match(lines[1], m, record)) << lines[1];
    EXPECT_EQ(m[6], "VERBOSE1");
    EXPECT_EQ(m[8], std::to_string(verboseLine));
    EXPECT_EQ(m[9], "details");

    ASSERT_TRUE(std::regex_match(lines[2], m, record)) << lines[2];
    EXPECT_EQ(m[6], "WARNING");
    EXPECT_EQ(m[9], "third");
}

TEST_F(LoggingTest, OldFileIsDeletedOrAppendedTo)
{
    for (OldLogFile choice : {DELETE_OLD_LOG_FILE, APPEND_TO_OLD_LOG_FILE}) {
        SCOPED_TRACE(int(choice));
        QString path = FilePath("run.log");
        {
            // Truncating gives the second round the same single old line as the first, whatever
            // the first left in the file.
            std::ofstream old(path.toStdString(), std::ios::trunc);
            old << "previous run\n";
        }
        ASSERT_TRUE(Init({}, FileSettings(path, choice)));
        LOG(INFO) << "this run";
        // Closes the file. The record logged next has to go to standard error, and the line count
        // below shows that it did not reach the file.
        ShutdownLogging();
        ::testing::internal::CaptureStderr();
        LOG(INFO) << "after shutdown";
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("after shutdown"), std::string::npos);

        std::vector<std::string> lines = SplitLines(ReadFile(path));
        // Deleting leaves just the new record; appending leaves the old line and the new record.
        size_t expected = choice == DELETE_OLD_LOG_FILE ? 1 : 2;
        ASSERT_EQ(lines.size(), expected);
        if (choice == APPEND_TO_OLD_LOG_FILE) {
            EXPECT_EQ(lines.front(), "previous run");
        }
        // Only the end of the line is compared, because the prefix holds the time and the process
        // id.
        EXPECT_TRUE(lines.back().ends_with("] this run")) << lines.back();
    }
}

TEST_F(LoggingTest, DestinationsChooseTheSinks)
{
    struct Case {
        uint32_t destinations;
        bool toFile;
        bool toStderr;
    };
    const Case cases[] = {
        {LOG_NONE, false, false},
        {LOG_TO_FILE, true, false},
        {LOG_TO_DEBUG_OUTPUT, false, true},
        {LOG_TO_FILE | LOG_TO_DEBUG_OUTPUT, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destinations);
        QString path = FilePath("sinks.log");
        LoggingSettings settings = FileSettings(path);
        // The path stays set in all cases, so the destination bits alone decide whether the file
        // is used.
        settings.destinations = c.destinations;
        ASSERT_TRUE(Init({}, settings));
        ::testing::internal::CaptureStderr();
        LOG(WARNING) << "to the sinks";
        std::string err = ::testing::internal::GetCapturedStderr();
        // Ends logging before the file is read and removed.
        ShutdownLogging();
        EXPECT_EQ(err.find("to the sinks") != std::string::npos, c.toStderr) << err;
        EXPECT_EQ(ReadFile(path).find("to the sinks") != std::string::npos, c.toFile);
        // The cases share one path, so a file left over here would make a later case without a
        // file seem to have written one.
        QFile::remove(path);
    }
}

TEST_F(LoggingTest, UnopenableFileFailsAndFallsBackToStderr)
{
    struct Case {
        const char* what;
        LoggingSettings settings;
        bool installHooks;
        bool hooksFail;
    };
    // Each case fails at a different step: opening the file, an empty path, no hook to convert the
    // path, and a hook that reports failure.
    const Case cases[] = {
        {"missing folder", FileSettings(FilePath("no/such/folder/x.log")), true, false},
        {"empty path", FileSettings(QString()), true, false},
        {"no hook", FileSettings(FilePath("x.log")), false, false},
        {"failing hook", FileSettings(FilePath("x.log")), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also takes out the hooks of the case before; otherwise "no hook" would run with those of
        // "empty path".
        ResetKit();
        if (c.installHooks) {
            if (c.hooksFail)
                SetStringConversionHooks([](const wchar_t*, std::size_t, std::string*) { return false; }, nullptr);
            else
                SetStringConversionHooks(QtWideToUtf8, QtUtf8ToWide);
        }
        ::testing::internal::CaptureStderr();
        // Called while standard error is captured, because the message about the log file is
        // written during this call.
        bool ok = InitLogging(c.settings);
        LOG(WARNING) << "still reported";
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_NE(err.find("Cannot open the log file"), std::string::npos) << err;
        EXPECT_NE(err.find("still reported"), std::string::npos) << err;
        EXPECT_FALSE(QFile::exists(FilePath("x.log")));
    }

    // Without a file, neither a path nor a hook is needed.
    ResetKit();
    // The default settings do not log to a file, so the path is ignored and the start succeeds
    // with no hooks installed.
    LoggingSettings noFile;
    noFile.log_file_path = L"ignored.log";
    EXPECT_TRUE(InitLogging(noFile));
}

TEST_F(LoggingTest, ConversionHooksServeTheFileName)
{
    std::string utf8;
    std::wstring wide;
    // The fixture has just reset the kit, so no hook is installed and both conversions report
    // failure.
    EXPECT_FALSE(ConvertWideToUtf8(L"x", &utf8));
    EXPECT_FALSE(ConvertUtf8ToWide("x", &wide));

    QString path = FilePath(QString::fromUtf8("Noten \xC3\xBC.log"));
    // Init installs the hooks, and opening this path already depends on them.
    ASSERT_TRUE(Init({}, FileSettings(path)));
    EXPECT_TRUE(ConvertUtf8ToWide("Noten \xC3\xBC", &wide));
    // The two UTF-8 bytes C3 BC are the single character U+00FC.
    EXPECT_EQ(wide, L"Noten \u00FC");
    EXPECT_TRUE(ConvertWideToUtf8(wide, &utf8));
    EXPECT_EQ(utf8, "Noten \xC3\xBC");
    LOG(INFO) << "umlaut";
    EXPECT_NE(ReadFile(path).find("umlaut"), std::string::npos);
}

TEST_F(LoggingTest, DisabledStatementsEvaluateNothing)
{
    ASSERT_TRUE(Init({"--v=1"}, LoggingSettings()));
    SetMinLogLevel(LOGGING_WARNING);
    int evaluated = 0;
    // Counts how often a streamed value is really computed.
    auto touch = [&evaluated] { return ++evaluated; };

    ::testing::internal::CaptureStderr();
    LOG(INFO) << touch();
    VLOG(2) << touch();
    LOG_IF(ERROR, false) << touch();
    // INFO is below the minimum level, so even the condition is left unevaluated, not just the
    // streamed value.
    LOG_IF(INFO, touch() > 0) << touch();
    CHECK(true) << touch();
    CHECK_EQ(1, 1) << touch();
    EXPECT_EQ(evaluated, 0);

    LOG(WARNING) << touch();
    // Verbose records are governed by --v, so this one is written although the minimum level is
    // WARNING.
    VLOG(1) << touch();
    LOG_IF(ERROR, touch() > 0) << touch();
    std::string err = ::testing::internal::GetCapturedStderr();
    // One call each for the WARNING and the VLOG, and two for the LOG_IF, whose condition and
    // streamed value both run. That makes 4 calls but 3 records.
    EXPECT_EQ(evaluated, 4);
    EXPECT_EQ(SplitLines(err).size(), 3u) << err;

    // A level above the highest is cut back to LOGGING_FATAL, so fatal records cannot be switched
    // off.
    SetMinLogLevel(100);
    EXPECT_EQ(GetMinLogLevel(), LOGGING_FATAL);
}

TEST_F(LoggingTest, ConcurrentRecordsStayWhole)
{
    QString path = FilePath("threads.log");
    ASSERT_TRUE(Init({}, FileSettings(path)));
    constexpr int threadCount = 8;
    constexpr int recordsPerThread = 200;
    // Long enough that a record written in pieces would be likely to mix with those of other
    // threads.
    const std::string payload(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < recordsPerThread; ++i)
                LOG(INFO) << "thread " << t << " record " << i << " " << payload << " end";
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<std::string> lines = SplitLines(ReadFile(path));
    // 8 threads with 200 records each give 1600 lines; a torn or merged record would change the
    // count or fail the pattern.
    ASSERT_EQ(lines.size(), size_t(threadCount * recordsPerThread));
    const std::regex record(R"(\[\d+:\d+:\d{4}/\d{6}\.\d{3}:INFO:LoggingTest\.cpp\(\d+\)\] thread (\d+) record (\d+) x{300} end)");
    // Holds each pair of thread and record number once. With as many pairs as lines, no record is
    // doubled, and so none is missing either.
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, record)) << line;
        seen.emplace(std::stoi(m[1]), std::stoi(m[2]));
    }
    EXPECT_EQ(seen.size(), lines.size());
}

TEST(LoggingCheck, ComparisonsDescribeTheirFailure)
{
    struct Case {
        // The result converts to true when the comparison failed, and its message is then filled;
        // on success the message is empty.
        CheckOpResult result;
        bool failed;
        const char* message;
    };
    std::string name = "Beam";
    // The functions behind the CHECK macros are called directly, so that failures can be examined
    // without ending the process. The message carries the expression's text and both values, as in
    // "a == b (2 vs. 3)".
    const Case cases[] = {
        {CheckEQImpl(2, 2, "a == b"), false, ""},
        {CheckEQImpl(2, 3, "a == b"), true, "Check failed: a == b (2 vs. 3). "},
        {CheckNEImpl(2, 2, "a != b"), true, "Check failed: a != b (2 vs. 2). "},
        {CheckLTImpl(3, 3, "a < b"), true, "Check failed: a < b (3 vs. 3). "},
        {CheckLEImpl(3, 3, "a <= b"), false, ""},
        {CheckGTImpl(3, 3, "a > b"), true, "Check failed: a > b (3 vs. 3). "},
        {CheckGEImpl(2, 3, "a >= b"), true, "Check failed: a >= b (2 vs. 3). "},
        // Mixed signedness compares values, not converted bits.
        {CheckLTImpl(-1, 1u, "a < b"), false, ""},
        {CheckGTImpl(size_t(0), -1, "a > b"), false, ""},
        {CheckEQImpl(name, "Beam", "a == b"), false, ""},
        {CheckEQImpl(name, "Stem", "a == b"), true, "Check failed: a == b (Beam vs. Stem). "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(bool(c.result), c.failed);
        EXPECT_EQ(c.result.message, c.message);
    }

    // Each operand must be evaluated exactly once. The first check raises calls to 1, the second
    // compares that 1 and then raises it to 2.
    int calls = 0;
    CHECK_EQ(++calls, 1);
    CHECK_LE(calls++, 1);
    EXPECT_EQ(calls, 2);
}

TEST(LoggingDeathTest, FailedChecksAbortWithTheirReason)
{
    // This style starts the test program again for the child process instead of only forking it,
    // which matters in a program whose other tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int pages = 2;
    EXPECT_DEATH(CHECK(pages == 3) << "while merging",
        R"(FATAL:LoggingTest\.cpp\([0-9]+\)\] Check failed: pages == 3\. while merging)");
    EXPECT_DEATH(CHECK_EQ(pages, 3) << "pages", R"(Check failed: pages == 3 \(2 vs\. 3\)\. pages)");
    // The signed -3 is compared by value with the unsigned 0. Under the language's usual
    // conversions it would become a huge unsigned number and the check would pass.
    EXPECT_DEATH(CHECK_GE(pages - 5, 0u), R"(Check failed: pages - 5 >= 0u \(-3 vs\. 0\))");
#if DCHECK_IS_ON()
    EXPECT_DEATH(DCHECK(pages > 2), "Check failed: pages > 2");
#else
    // With DCHECK off, the condition is compiled but not run, so pages stays 2.
    DCHECK(++pages > 100);
    EXPECT_EQ(pages, 2);
#endif
}

} // namespace
} // namespace tv::logging
