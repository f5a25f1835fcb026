/*
 * Starts logging for the process and numbers its threads. SetupLogging installs the text
 * conversions and builds the command line before calling InitLogging, which uses both.
 * RecordMainThreadId stores the caller's id in a shared atomic that GetMainThreadId reads.
 */
#include "Mac/MacMFC/Logging/LoggingSetup.h"

#include "Mac/MacMFC/Logging/CommandLine.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/TextConversion.h"

#include <atomic>

namespace tv {

namespace {

// 0 until RecordMainThreadId runs; thread numbering starts at 1.
std::atomic<int> g_nMainThreadId{0};

} // namespace

void SetupLogging(int argc, const char* const* argv)
{
    logging::SetStringConversionHooks(
        [](const wchar_t* units, std::size_t count, std::string* out) {
            return WideToUtf8Callback(units, count, *out);
        },
        [](const char* units, std::size_t count, std::wstring* out) {
            return Utf8ToWideCallback(units, count, *out);
        });
    CommandLine::Init(argc, argv);

    logging::LoggingSettings settings;
    settings.destinations = logging::LOG_TO_DEBUG_OUTPUT;
    settings.lock_choice = logging::LOCK_LOG_FILE;
    settings.old_file_choice = logging::APPEND_TO_OLD_LOG_FILE;

    CString logFile;
    const CommandLine* commandLine = CommandLine::ForCurrentProcess();
    if (commandLine->HasSwitch("log-file")) {
        logFile = CString(commandLine->GetSwitchValueASCII("log-file"));
        if (logFile.IsEmpty())
            logFile = PathInAppDataDir("Tonvia.log");
    }
    const std::wstring widePath = Utf8ToWide(logFile.ToStdString());
    // Empty without the switch, and then the settings above stand: standard error and no file.
    if (!widePath.empty()) {
        settings.destinations |= logging::LOG_TO_FILE;
        settings.log_file_path = widePath;
        settings.old_file_choice = logging::DELETE_OLD_LOG_FILE;
    }
    logging::InitLogging(settings);
}

int GetCurrentThreadIdValue()
{
    // Numbered in order of first use, so ids never collide as truncated
    // native thread handles could.
    static std::atomic<int> s_nNextId{1};
    // Initialised once per thread, at its first call: the first thread to ask gets 1, the next 2,
    // and each keeps its number.
    thread_local const int t_nId = s_nNextId++;
    return t_nId;
}

int RecordMainThreadId()
{
    g_nMainThreadId = GetCurrentThreadIdValue();
    return g_nMainThreadId;
}

int GetMainThreadId()
{
    return g_nMainThreadId;
}

} // namespace tv
