/*
 * Checks how CommandLine splits a program's arguments into switches and plain arguments, and how
 * the one object for the whole process is set up. A table of cases covers the parsing, with each
 * case compared in full: the expected switches must be there and a set of other names must not.
 * The process object accepts a single Init until Reset empties it, so tests that touch it reset it
 * before and after.
 */
#include "Mac/MacMFC/Logging/CommandLine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tv {
namespace {

// One command line with the switches and plain arguments expected from it; argv includes the
// program name.
struct ParseCase {
    std::vector<std::string> argv;
    std::map<std::string, std::string> switches;
    std::vector<std::string> args;
};

TEST(CommandLine, ParsesSwitchesAndArguments)
{
    // One or two dashes start a switch, and a missing value reads as empty. The last of two equal
    // names wins, so "--v=1 --v=3" gives 3, and names are case sensitive. A bare "--" ends the
    // switches: everything after it is an argument, even a second "--". A lone "-" and a switch
    // without a name, as in "--=x", count as arguments too.
    const ParseCase cases[] = {
        {{"tonvia64"}, {}, {}},
        {{"tonvia64", "score.zuz"}, {}, {"score.zuz"}},
        {{"tonvia64", "--log-file"}, {{"log-file", ""}}, {}},
        {{"tonvia64", "--log-file="}, {{"log-file", ""}}, {}},
        {{"tonvia64", "--log-file=/tmp/my logs/a.log"}, {{"log-file", "/tmp/my logs/a.log"}}, {}},
        {{"tonvia64", "-v=2"}, {{"v", "2"}}, {}},
        {{"tonvia64", "--vmodule=Beam*=2,Score=1"}, {{"vmodule", "Beam*=2,Score=1"}}, {}},
        {{"tonvia64", "--v=1", "--v=3"}, {{"v", "3"}}, {}},
        {{"tonvia64", "a.zuz", "--v=1", "b.zuz"}, {{"v", "1"}}, {"a.zuz", "b.zuz"}},
        {{"tonvia64", "--V=1"}, {{"V", "1"}}, {}},
        {{"tonvia64", "--v=1", "--", "--v=2", "-x", "--", "c"}, {{"v", "1"}}, {"--v=2", "-x", "--", "c"}},
        {{"tonvia64", "-", "--=x"}, {}, {"-", "--=x"}},
        {{"tonvia64", "--log-file=/tmp/Noten \xC3\xBC.log"}, {{"log-file", "/tmp/Noten \xC3\xBC.log"}}, {}},
    };
    for (const ParseCase& c : cases) {
        std::string line;
        for (const std::string& arg : c.argv)
            line += " " + arg;
        SCOPED_TRACE(line);

        CommandLine commandLine(c.argv);
        EXPECT_EQ(commandLine.GetProgram(), "tonvia64");
        EXPECT_EQ(commandLine.GetArgs(), c.args);
        for (const auto& [name, value] : c.switches) {
            EXPECT_TRUE(commandLine.HasSwitch(name)) << name;
            EXPECT_EQ(commandLine.GetSwitchValueASCII(name), value) << name;
        }
        // Names the case does not list must be absent and read as empty. "-v" is among them
        // because names are stored without their dashes.
        for (const char* other : {"v", "V", "vmodule", "log-file", "x", "-v", ""}) {
            if (c.switches.count(other) == 0) {
                EXPECT_FALSE(commandLine.HasSwitch(other)) << other;
                EXPECT_EQ(commandLine.GetSwitchValueASCII(other), "") << other;
            }
        }
    }
}

TEST(CommandLine, ArgvFormAndEmptyVector)
{
    const char* argv[] = {"/usr/bin/tonvia64", "--v=2", "page.tif"};
    CommandLine commandLine(3, argv);
    EXPECT_EQ(commandLine.GetProgram(), "/usr/bin/tonvia64");
    EXPECT_EQ(commandLine.GetSwitchValueASCII("v"), "2");
    EXPECT_EQ(commandLine.GetArgs(), std::vector<std::string>{"page.tif"});

    // A count of zero goes with a null argv, which therefore must not be read.
    CommandLine empty(0, nullptr);
    EXPECT_EQ(empty.GetProgram(), "");
    EXPECT_TRUE(empty.GetArgs().empty());
    EXPECT_FALSE(empty.HasSwitch("v"));
}

TEST(CommandLine, ProcessCommandLineIsSetOnce)
{
    CommandLine::Reset();
    // The same pointer is used to the end of the test: Init and Reset change the object's content
    // but do not replace the object.
    const CommandLine* current = CommandLine::ForCurrentProcess();
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(current->HasSwitch("v"));

    const char* first[] = {"tonvia64", "--v=1", "a.zuz"};
    const char* second[] = {"tonvia64", "--v=2", "--log-file"};
    EXPECT_TRUE(CommandLine::Init(3, first));
    // The second call is refused as a whole, so neither its new value for v nor its additional
    // switch gets through.
    EXPECT_FALSE(CommandLine::Init(3, second));
    EXPECT_EQ(CommandLine::ForCurrentProcess(), current);
    EXPECT_EQ(current->GetSwitchValueASCII("v"), "1");
    EXPECT_FALSE(current->HasSwitch("log-file"));
    EXPECT_EQ(current->GetArgs(), std::vector<std::string>{"a.zuz"});

    CommandLine::Reset();
    EXPECT_FALSE(current->HasSwitch("v"));
    EXPECT_TRUE(CommandLine::Init(3, second));
    EXPECT_EQ(current->GetSwitchValueASCII("v"), "2");
    CommandLine::Reset();
}

} // namespace
} // namespace tv
