/*
 * Filters, formats and writes log records to standard error and an optional file. A LogMessage
 * gathers text in its stream; its destructor adds the prefix, passes the record to WriteRecord and
 * aborts if it is fatal. The settings live in one shared State, with separate mutexes for verbose
 * levels, conversion hooks and sinks. InitLogging converts the file path through the hooks, so
 * SetStringConversionHooks has to run first when a file is wanted. ShutdownLogging puts the
 * defaults back. Verbose call sites cache their level and drop it when the generation counter that
 * SetVlogSettings advances no longer matches.
 */
#include "Mac/MacMFC/Logging/Logging.h"

#include "Mac/MacMFC/Logging/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <unistd.h>

namespace tv::logging {

namespace {

struct FileCloser {
    // unique_ptr does not call its deleter for null, so fclose gets an open file here.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// One accepted "vmodule" entry. The vector keeps the order of the switch, because the first match
// decides.
struct VlogPattern {
    std::string pattern;
    int level;
};

struct State {
    // Atomic because LOG statements read it without taking a lock.
    std::atomic<LogSeverity> minLevel{LOGGING_INFO};

    std::mutex vlogMutex;
    // Starts at 1: a new VlogSite holds generation 0, which must look outdated so that its first
    // use computes a level.
    std::atomic<uint32_t> vlogGeneration{1};
    int globalVlogLevel = 0;
    std::vector<VlogPattern> vlogPatterns;

    std::mutex hookMutex;
    WideToUtf8Hook wideToUtf8;
    Utf8ToWideHook utf8ToWide;

    std::mutex sinkMutex;
    // Guarded by sinkMutex together with the file, so a writer sees both from the same
    // configuration.
    uint32_t destinations = LOG_TO_DEBUG_OUTPUT;
    std::unique_ptr<std::FILE, FileCloser> file;
};

// Never destroyed, so that log statements in static destructors stay safe.
State& GetState()
{
    // Placement new in raw storage registers no destructor. The local static pointer is
    // initialised once, even when threads race for the first call.
    alignas(State) static unsigned char storage[sizeof(State)];
    static State* state = new (storage) State;
    return *state;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool SameChar(char patternChar, char fileChar)
{
    return patternChar == fileChar || (IsSeparator(patternChar) && IsSeparator(fileChar));
}

// Matches greedily and, on a mismatch, goes back only to the last '*'. With "a*bc" and "abbc", the
// '*' first takes nothing, 'c' fails against the second 'b', so the '*' takes one 'b' and "bc"
// then matches the rest. The comparison is case-sensitive.
bool MatchWildcards(std::string_view pattern, std::string_view text)
{
    size_t p = 0;
    size_t t = 0;
    // Where the last '*' was and how much text it has taken so far.
    size_t starPattern = std::string_view::npos;
    size_t starText = 0;
    while (t < text.size()) {
        // Tested before the literal comparison, so that a '*' in the text cannot use up the
        // wildcard as an ordinary character.
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameChar(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starPattern != std::string_view::npos) {
            // The last '*' takes one more character and matching restarts right behind it. Earlier
            // ones need no second try, since the last can absorb whatever they would have.
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up; remaining '*' can match nothing, but any other pattern character left
    // over means failure.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string_view BaseName(std::string_view path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Succeeds only when the whole text is a number that fits an int. For "2x" it returns false
// although *level already holds 2, so callers must not use the value after a failure.
bool ParseLevel(std::string_view text, int* level)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *level);
    return ec == std::errc() && ptr == end;
}

std::vector<VlogPattern> ParseVmodule(std::string_view vmodule)
{
    std::vector<VlogPattern> patterns;
    while (!vmodule.empty()) {
        size_t comma = vmodule.find(',');
        std::string_view entry = vmodule.substr(0, comma);
        // Without a further comma the rest becomes empty, which ends the loop.
        vmodule = comma == std::string_view::npos ? std::string_view() : vmodule.substr(comma + 1);
        // The level follows the last '=', so a pattern cannot hold one.
        size_t equals = entry.rfind('=');
        int level = 0;
        // A bad entry is skipped and the others still count: "net=2,bad,=3,ui=x" yields just net
        // at level 2.
        if (equals == std::string_view::npos || equals == 0 || !ParseLevel(entry.substr(equals + 1), &level))
            continue;
        patterns.push_back({std::string(entry.substr(0, equals)), level});
    }
    return patterns;
}

void SetVlogSettings(int globalLevel, std::vector<VlogPattern> patterns)
{
    State& state = GetState();
    std::lock_guard lock(state.vlogMutex);
    state.globalVlogLevel = globalLevel;
    state.vlogPatterns = std::move(patterns);
    // Advanced under the lock that guards the values, so ComputeVlogLevel cannot pair a level with
    // the wrong generation. On overflow it goes from 4294967295 to 1, since 0 marks an unfilled
    // cache.
    uint32_t next = state.vlogGeneration.load(std::memory_order_relaxed) + 1;
    state.vlogGeneration.store(next == 0 ? 1 : next, std::memory_order_relaxed);
}

const char* SeverityName(LogSeverity severity)
{
    switch (severity) {
    case LOGGING_INFO:
        return "INFO";
    case LOGGING_WARNING:
        return "WARNING";
    case LOGGING_ERROR:
        return "ERROR";
    // Covers 3 and above; FormatPrefix handles negative severities before calling.
    default:
        return "FATAL";
    }
}

std::string FormatPrefix(const char* file, int line, LogSeverity severity)
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local {};
    localtime_r(&seconds, &local);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;

    // Severity is the negated verbose level, so -2 gives "VERBOSE2".
    std::string severityText = severity < 0 ? "VERBOSE" + std::to_string(-severity) : SeverityName(severity);
    std::string base(BaseName(file != nullptr ? file : ""));
    // Holds just the numeric part; the file name, whose length is not bounded, is appended as a
    // string below.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "[%d:%d:%02d%02d/%02d%02d%02d.%03d:", int(getpid()), int(gettid()),
        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(millis));
    return buffer + severityText + ":" + base + "(" + std::to_string(line) + ")] ";
}

void WriteRecord(const std::string& record, LogSeverity severity)
{
    State& state = GetState();
    // One lock spans both sinks, so records do not interleave and have the same order in each.
    std::lock_guard lock(state.sinkMutex);
    // A fatal record always reaches standard error: it explains the abort.
    if ((state.destinations & LOG_TO_DEBUG_OUTPUT) != 0 || severity >= LOGGING_FATAL) {
        std::fwrite(record.data(), 1, record.size(), stderr);
        // Flushed per record, because a fatal message aborts right afterwards and buffered text
        // could be lost.
        std::fflush(stderr);
    }
    if ((state.destinations & LOG_TO_FILE) != 0 && state.file) {
        std::fwrite(record.data(), 1, record.size(), state.file.get());
        std::fflush(state.file.get());
    }
}

// Opens the file the settings name; null when it cannot.
std::unique_ptr<std::FILE, FileCloser> OpenLogFile(const LoggingSettings& settings, std::string* name)
{
    // The name is handed back even when opening fails later, so that InitLogging can report it.
    if (settings.log_file_path.empty() || !ConvertWideToUtf8(settings.log_file_path, name) || name->empty())
        return nullptr;
    // The file is opened for appending in either case; removing it first is what makes it start
    // empty.
    if (settings.old_file_choice == DELETE_OLD_LOG_FILE)
        std::remove(name->c_str());
    // 'e': the descriptor is not inherited by child processes.
    return std::unique_ptr<std::FILE, FileCloser>(std::fopen(name->c_str(), "ae"));
}

} // namespace

void SetStringConversionHooks(WideToUtf8Hook wideToUtf8, Utf8ToWideHook utf8ToWide)
{
    State& state = GetState();
    std::lock_guard lock(state.hookMutex);
    state.wideToUtf8 = std::move(wideToUtf8);
    state.utf8ToWide = std::move(utf8ToWide);
}

bool ConvertWideToUtf8(std::wstring_view text, std::string* out)
{
    // The hook is copied under the lock and called after its release, so a hook that itself
    // converts text or installs hooks does not deadlock.
    WideToUtf8Hook hook;
    {
        State& state = GetState();
        std::lock_guard lock(state.hookMutex);
        hook = state.wideToUtf8;
    }
    return hook && hook(text.data(), text.size(), out);
}

bool ConvertUtf8ToWide(std::string_view text, std::wstring* out)
{
    Utf8ToWideHook hook;
    {
        State& state = GetState();
        std::lock_guard lock(state.hookMutex);
        hook = state.utf8ToWide;
    }
    return hook && hook(text.data(), text.size(), out);
}

bool InitLogging(const LoggingSettings& settings)
{
    const CommandLine* commandLine = CommandLine::ForCurrentProcess();
    int globalLevel = 0;
    // ParseLevel may have stored a partial number before failing, hence the reset to 0.
    if (!ParseLevel(commandLine->GetSwitchValueASCII("v"), &globalLevel))
        globalLevel = 0;
    SetVlogSettings(globalLevel, ParseVmodule(commandLine->GetSwitchValueASCII("vmodule")));

    std::string fileName;
    std::unique_ptr<std::FILE, FileCloser> file;
    bool wantsFile = (settings.destinations & LOG_TO_FILE) != 0;
    if (wantsFile)
        file = OpenLogFile(settings, &fileName);
    bool opened = !wantsFile || file != nullptr;
    {
        State& state = GetState();
        std::lock_guard lock(state.sinkMutex);
        // Closes a file left from an earlier call. The new one was opened before the lock was
        // taken, which keeps writers waiting only for the swap.
        state.file = std::move(file);
        state.destinations = settings.destinations;
        if (!opened)
            state.destinations = (state.destinations & ~LOG_TO_FILE) | LOG_TO_DEBUG_OUTPUT;
    }
    // Must come after the lock is released: the message's destructor reaches WriteRecord, which
    // takes sinkMutex itself.
    if (!opened)
        LOG(ERROR) << "Cannot open the log file \"" << fileName << "\".";
    return opened;
}

void ShutdownLogging()
{
    State& state = GetState();
    {
        std::lock_guard lock(state.sinkMutex);
        state.file.reset();
        state.destinations = LOG_TO_DEBUG_OUTPUT;
    }
    SetStringConversionHooks(nullptr, nullptr);
    // Also advances the generation, so call sites drop the levels they cached.
    SetVlogSettings(0, {});
    state.minLevel.store(LOGGING_INFO, std::memory_order_relaxed);
}

// A level of 5 is stored as 3, so LOG_IS_ON(FATAL) still compares 3 >= 3.
void SetMinLogLevel(LogSeverity level)
{
    // Fatal records are never dropped.
    GetState().minLevel.store(std::min(level, LOGGING_FATAL), std::memory_order_relaxed);
}

LogSeverity GetMinLogLevel()
{
    return GetState().minLevel.load(std::memory_order_relaxed);
}

// Looks the level up afresh under the lock on each call; the generation matters only to VlogSite
// and is dropped.
int GetVlogLevel(std::string_view file)
{
    uint32_t generation = 0;
    return internal::ComputeVlogLevel(file, &generation);
}

// "Log*" matches "a/Logging.cpp" through "Logging", whereas "Logging.cpp" does not, because the
// extension is cut off. A pattern with a separator has to cover the path from its start, so it
// often begins with '*'.
bool MatchVlogPattern(std::string_view pattern, std::string_view file)
{
    if (pattern.find_first_of("/\\") != std::string_view::npos)
        return MatchWildcards(pattern, file);
    std::string_view base = BaseName(file);
    // Only the last extension goes: "a.b.cpp" becomes "a.b". Without a dot, rfind gives npos and
    // the whole name stays.
    return MatchWildcards(pattern, base.substr(0, base.rfind('.')));
}

namespace internal {

uint32_t VlogGeneration()
{
    return GetState().vlogGeneration.load(std::memory_order_relaxed);
}

// Returns the level together with the generation it belongs to, both read under one lock, so that
// the caller can cache them as a pair.
int ComputeVlogLevel(std::string_view file, uint32_t* generation)
{
    State& state = GetState();
    std::lock_guard lock(state.vlogMutex);
    *generation = state.vlogGeneration.load(std::memory_order_relaxed);
    for (const VlogPattern& entry : state.vlogPatterns) {
        if (MatchVlogPattern(entry.pattern, file))
            return entry.level;
    }
    return state.globalVlogLevel;
}

} // namespace internal

// Keeps the file pointer without copying the text, so it must outlive the message; the macros pass
// __FILE__.
LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : m_file(file)
    , m_line(line)
    , m_severity(severity)
{
}

LogMessage::LogMessage(const char* file, int line, std::string failedCheck)
    : LogMessage(file, line, LOGGING_FATAL)
{
    m_stream << failedCheck;
}

// Runs at the end of the logging statement, when everything streamed into it has arrived.
LogMessage::~LogMessage()
{
    std::string record = FormatPrefix(m_file, m_line, m_severity);
    record += m_stream.str();
    // The prefix is never empty, so back() has a character to read. Text that already ends in a
    // newline gets no second one.
    if (record.back() != '\n')
        record += '\n';
    WriteRecord(record, m_severity);
    if (m_severity >= LOGGING_FATAL)
        std::abort();
}

} // namespace tv::logging
