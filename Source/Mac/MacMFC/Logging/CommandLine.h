#pragma once
// The process command line split into switches and plain arguments.
// Switches are "--name" or "--name=value" (a single '-' works too); a lone
// "--" ends switch parsing. Names are case-sensitive and a repeated switch
// keeps its last value.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class CommandLine {
public:
    using StringVector = std::vector<std::string>;

    CommandLine() = default;
    // argv[0] is the program; the rest is parsed.
    explicit CommandLine(const StringVector& argv);
    CommandLine(int argc, const char* const* argv);

    // Sets the process command line; only the first call takes effect (true).
    static bool Init(int argc, const char* const* argv);
    // The process command line; empty before Init. Never null.
    static const CommandLine* ForCurrentProcess();
    // Drops the process command line so that Init may run again.
    static void Reset();

    const std::string& GetProgram() const { return m_program; }
    bool HasSwitch(std::string_view name) const;
    // The switch's value as given; empty when absent or given without value.
    std::string GetSwitchValueASCII(std::string_view name) const;
    // The arguments that are not switches, in order.
    const StringVector& GetArgs() const { return m_args; }

private:
    void Parse(const StringVector& argv);

    std::string m_program;
    std::map<std::string, std::string, std::less<>> m_switches;
    StringVector m_args;
};

} // namespace tv
