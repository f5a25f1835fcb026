#pragma once
// The program's logging kit: severity and verbose log statements, checks,
// and the sinks they write to (standard error and an optional log file).
//
//   LOG(ERROR) << "Recognition of page " << n << " failed.";
//   VLOG(2) << "beam " << id;
//   CHECK_LT(index, count) << "while reading " << name;
//
// One record is one line:
//   [pid:tid:MMDD/HHMMSS.mmm:SEVERITY:file.cpp(42)] text
// A statement whose severity or verbose level is off evaluates nothing of
// its stream.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tv::logging {

// Verbose records carry the negated verbose level as severity.
using LogSeverity = int;
constexpr LogSeverity LOGGING_INFO = 0;
constexpr LogSeverity LOGGING_WARNING = 1;
constexpr LogSeverity LOGGING_ERROR = 2;
constexpr LogSeverity LOGGING_FATAL = 3;

enum LogDestination : uint32_t {
    LOG_NONE = 0,
    LOG_TO_FILE = 1u << 0,
    // The system debug output, which is standard error here.
    LOG_TO_DEBUG_OUTPUT = 1u << 1,
};

// Writes are serialised inside the process either way.
enum LogFileLocking { LOCK_LOG_FILE = 0, DONT_LOCK_LOG_FILE = 1 };

enum OldLogFile { DELETE_OLD_LOG_FILE = 0, APPEND_TO_OLD_LOG_FILE = 1 };

struct LoggingSettings {
    uint32_t destinations = LOG_TO_DEBUG_OUTPUT;
    // Empty: no file.
    std::wstring log_file_path;
    LogFileLocking lock_choice = LOCK_LOG_FILE;
    OldLogFile old_file_choice = APPEND_TO_OLD_LOG_FILE;
};

// Conversions the kit cannot do itself: source units, their count, output.
using WideToUtf8Hook = std::function<bool(const wchar_t* units, std::size_t count, std::string* out)>;
using Utf8ToWideHook = std::function<bool(const char* units, std::size_t count, std::wstring* out)>;

void SetStringConversionHooks(WideToUtf8Hook wideToUtf8, Utf8ToWideHook utf8ToWide);
// Convert through the installed hooks; false when none is installed or it fails.
bool ConvertWideToUtf8(std::wstring_view text, std::string* out);
bool ConvertUtf8ToWide(std::string_view text, std::wstring* out);

// Reads the switches "v" (global verbose level) and "vmodule" (comma-separated
// pattern=level, first match wins) from the process command line, and opens
// the log file when the destinations ask for one. False when the file cannot
// be opened; records then go to standard error.
bool InitLogging(const LoggingSettings& settings);
// Closes the log file and returns every setting to its initial state.
void ShutdownLogging();

// Records below this severity are dropped without evaluating their stream.
void SetMinLogLevel(LogSeverity level);
LogSeverity GetMinLogLevel();

// The verbose level in force for a source file: the first vmodule pattern
// matching it, else the "v" level.
int GetVlogLevel(std::string_view file);
// A pattern with '/' or '\\' is matched against the whole path (either
// separator matching either), any other against the base name without its
// extension. '*' matches any run of characters, '?' one character.
bool MatchVlogPattern(std::string_view pattern, std::string_view file);

namespace internal {
// Changes whenever the verbose settings change; never 0.
uint32_t VlogGeneration();
int ComputeVlogLevel(std::string_view file, uint32_t* generation);
} // namespace internal

// Caches one call site's verbose level until the settings change, so that a
// disabled VLOG costs a few loads and takes no lock.
class VlogSite {
public:
    explicit constexpr VlogSite(const char* file)
        : m_file(file)
    {
    }

    int Level()
    {
        uint64_t cached = m_cache.load(std::memory_order_relaxed);
        if (static_cast<uint32_t>(cached >> 32) == internal::VlogGeneration())
            return static_cast<int32_t>(static_cast<uint32_t>(cached));
        uint32_t generation = 0;
        int level = internal::ComputeVlogLevel(m_file, &generation);
        m_cache.store(uint64_t(generation) << 32 | static_cast<uint32_t>(level), std::memory_order_relaxed);
        return level;
    }

private:
    const char* m_file;
    std::atomic<uint64_t> m_cache{0};
};

class LogMessage {
public:
    LogMessage(const char* file, int line, LogSeverity severity);
    // A failed check: fatal, the text starting with the failure description.
    LogMessage(const char* file, int line, std::string failedCheck);
    ~LogMessage();
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    std::ostream& stream() { return m_stream; }

private:
    const char* m_file;
    int m_line;
    LogSeverity m_severity;
    std::ostringstream m_stream;
};

// Turns a stream expression into void so it fits a conditional operator.
struct LogMessageVoidify {
    void operator&(std::ostream&) {}
};

// The outcome of a CHECK_xx comparison; carries the description on failure.
struct CheckOpResult {
    std::string message;
    bool failed = false;
    explicit operator bool() const { return failed; }
};

template <class T>
concept CheckInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>
    && !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t>
    && !std::is_same_v<T, char32_t>;

template <class T>
void WriteCheckValue(std::ostream& os, const T& value)
{
    if constexpr (requires { os << value; })
        os << value;
    else
        os << "(unprintable)";
}

template <class A, class B>
[[gnu::cold, gnu::noinline]] CheckOpResult MakeCheckOpFailure(const A& a, const B& b, const char* expression)
{
    std::ostringstream os;
    os << "Check failed: " << expression << " (";
    WriteCheckValue(os, a);
    os << " vs. ";
    WriteCheckValue(os, b);
    os << "). ";
    return {os.str(), true};
}

// Integers compare by value whatever their signedness, so CHECK_LT(-1, 1u)
// holds.
#define TV_DEFINE_CHECK_OP(name, op, integerCompare)                                               \
    template <class A, class B>                                                                    \
    CheckOpResult Check##name##Impl(const A& a, const B& b, const char* expression)                \
    {                                                                                              \
        bool holds;                                                                                \
        if constexpr (CheckInteger<A> && CheckInteger<B>)                                          \
            holds = integerCompare(a, b);                                                          \
        else                                                                                       \
            holds = a op b;                                                                        \
        if (holds) [[likely]]                                                                      \
            return {};                                                                             \
        return MakeCheckOpFailure(a, b, expression);                                               \
    }
TV_DEFINE_CHECK_OP(EQ, ==, std::cmp_equal)
TV_DEFINE_CHECK_OP(NE, !=, std::cmp_not_equal)
TV_DEFINE_CHECK_OP(LT, <, std::cmp_less)
TV_DEFINE_CHECK_OP(LE, <=, std::cmp_less_equal)
TV_DEFINE_CHECK_OP(GT, >, std::cmp_greater)
TV_DEFINE_CHECK_OP(GE, >=, std::cmp_greater_equal)
#undef TV_DEFINE_CHECK_OP

} // namespace tv::logging

#define TV_LOG_LAZY_STREAM(stream, condition) !(condition) ? (void)0 : ::tv::logging::LogMessageVoidify() & (stream)

#define LOG_IS_ON(severity) (::tv::logging::LOGGING_##severity >= ::tv::logging::GetMinLogLevel())
#define LOG_STREAM(severity) ::tv::logging::LogMessage(__FILE__, __LINE__, ::tv::logging::LOGGING_##severity).stream()
#define LOG(severity) TV_LOG_LAZY_STREAM(LOG_STREAM(severity), LOG_IS_ON(severity))
#define LOG_IF(severity, condition) TV_LOG_LAZY_STREAM(LOG_STREAM(severity), LOG_IS_ON(severity) && (condition))

// Each expansion holds its own cached call site.
#define VLOG_IS_ON(verboseLevel)                                                                   \
    ([]() -> int {                                                                                 \
        static ::tv::logging::VlogSite tv_vlog_site(__FILE__);                                     \
        return tv_vlog_site.Level();                                                               \
    }() >= (verboseLevel))
#define VLOG(verboseLevel)                                                                         \
    TV_LOG_LAZY_STREAM(::tv::logging::LogMessage(__FILE__, __LINE__, -(verboseLevel)).stream(),    \
        VLOG_IS_ON(verboseLevel))

#define CHECK(condition)                                                                           \
    TV_LOG_LAZY_STREAM(LOG_STREAM(FATAL) << "Check failed: " #condition ". ", !(condition))

// The loop body runs at most once: the message aborts when it ends.
#define TV_CHECK_OP(name, op, val1, val2)                                                          \
    while (::tv::logging::CheckOpResult tv_check_op_result =                                       \
               ::tv::logging::Check##name##Impl((val1), (val2), #val1 " " #op " " #val2))          \
    ::tv::logging::LogMessage(__FILE__, __LINE__, std::move(tv_check_op_result.message)).stream()

#define CHECK_EQ(val1, val2) TV_CHECK_OP(EQ, ==, val1, val2)
#define CHECK_NE(val1, val2) TV_CHECK_OP(NE, !=, val1, val2)
#define CHECK_LT(val1, val2) TV_CHECK_OP(LT, <, val1, val2)
#define CHECK_LE(val1, val2) TV_CHECK_OP(LE, <=, val1, val2)
#define CHECK_GT(val1, val2) TV_CHECK_OP(GT, >, val1, val2)
#define CHECK_GE(val1, val2) TV_CHECK_OP(GE, >=, val1, val2)

#if defined(NDEBUG)
#define DCHECK_IS_ON() 0
#else
#define DCHECK_IS_ON() 1
#endif

// In release builds the condition is compiled but never evaluated.
#define DCHECK(condition)                                                                          \
    TV_LOG_LAZY_STREAM(LOG_STREAM(FATAL) << "Check failed: " #condition ". ", DCHECK_IS_ON() && !(condition))
