/*
 * Sorts arguments into a program name, a switch map and a list of plain arguments; both
 * constructors end in Parse. One shared instance serves the process: Init fills it once under a
 * mutex, and Reset empties it and allows another Init.
 */
#include "Mac/MacMFC/Logging/CommandLine.h"

#include <mutex>

namespace tv {

namespace {

struct ProcessCommandLine {
    std::mutex mutex;
    CommandLine commandLine;
    bool initialised = false;
};

// A function-local static is built on first use, so this also works during the start-up of other
// static objects.
ProcessCommandLine& Process()
{
    static ProcessCommandLine process;
    return process;
}

} // namespace

CommandLine::CommandLine(const StringVector& argv)
{
    Parse(argv);
}

CommandLine::CommandLine(int argc, const char* const* argv)
{
    StringVector args;
    // A null argv gives no arguments, and a null entry becomes an empty string so that later ones
    // keep their order.
    for (int i = 0; i < argc && argv != nullptr; ++i)
        args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    Parse(args);
}

bool CommandLine::Init(int argc, const char* const* argv)
{
    ProcessCommandLine& process = Process();
    std::lock_guard lock(process.mutex);
    if (process.initialised)
        return false;
    process.commandLine = CommandLine(argc, argv);
    process.initialised = true;
    return true;
}

const CommandLine* CommandLine::ForCurrentProcess()
{
    // The address stays the same for the whole run; Init and Reset assign new content to the
    // object behind it.
    return &Process().commandLine;
}

void CommandLine::Reset()
{
    ProcessCommandLine& process = Process();
    std::lock_guard lock(process.mutex);
    process.commandLine = CommandLine();
    process.initialised = false;
}

bool CommandLine::HasSwitch(std::string_view name) const
{
    // The map's std::less<> compares a string_view directly, without building a std::string.
    return m_switches.find(name) != m_switches.end();
}

std::string CommandLine::GetSwitchValueASCII(std::string_view name) const
{
    auto it = m_switches.find(name);
    return it != m_switches.end() ? it->second : std::string();
}

void CommandLine::Parse(const StringVector& argv)
{
    if (argv.empty())
        return;
    m_program = argv.front();
    bool switchesEnded = false;
    for (auto it = argv.begin() + 1; it != argv.end(); ++it) {
        std::string_view arg = *it;
        // Only the first "--" is dropped; a later one is kept as a plain argument.
        if (!switchesEnded && arg == "--") {
            switchesEnded = true;
            continue;
        }
        size_t prefix = arg.starts_with("--") ? 2 : arg.starts_with('-') ? 1 : 0;
        std::string_view body = arg.substr(prefix);
        // The first '=' splits, so "--filter=a=b" gives the name "filter" and the value "a=b".
        // Without one, substr takes the whole body as the name.
        size_t equals = body.find('=');
        std::string_view name = body.substr(0, equals);
        // "-" alone and "--=x" have no name: they are plain arguments.
        if (switchesEnded || prefix == 0 || name.empty()) {
            m_args.emplace_back(arg);
            continue;
        }
        std::string value(equals == std::string_view::npos ? std::string_view() : body.substr(equals + 1));
        m_switches.insert_or_assign(std::string(name), std::move(value));
    }
}

} // namespace tv
