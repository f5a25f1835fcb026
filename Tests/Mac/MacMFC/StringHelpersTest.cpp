/*
 * Pins down the edge cases of splitting text at a character and joining parts with one, from
 * tables of inputs and results.
 */
#include "Mac/MacMFC/StringHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using Parts = std::vector<std::string>;

TEST(SplitString, PartsAsGetlineReadsThem)
{
    struct Case {
        std::string text;
        Parts parts;
    };
    // A separator at the end closes a part but opens no new one, so "a,," gives "a" and one empty
    // part.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}}, {"", {}},          {"a", {"a"}},         {"a,", {"a"}},
        {",", {""}},              {",a", {"", "a"}}, {"a,,", {"a", ""}},   {"ab,cd,e", {"ab", "cd", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitString(c.text, ','), c.parts);
    }
}

TEST(JoinStrings, EveryPartFollowsASeparator)
{
    struct Case {
        Parts parts;
        std::string joined;
    };
    // An empty list and a list of one empty part stay distinct: no text against a lone separator.
    const Case cases[] = {
        {{"a", "b"}, "/a/b"}, {{}, ""}, {{""}, "/"}, {{"a"}, "/a"}, {{"", ""}, "//"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(JoinStrings(c.parts, '/'), c.joined);
    }
}

} // namespace
} // namespace tv
