#include "Mac/MacMFC/AfxFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tv {
namespace {

TEST(AfxFormatStrings, FillsPlaceholders)
{
    struct Case {
        const char* format;
        std::vector<const char*> texts;
        const char* expected;
    };
    const std::vector<const char*> alphabet = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"};
    std::vector<const char*> all(35, "-");
    all.back() = "last";
    const Case cases[] = {
        {"%1 and %2", {"one", "two"}, "one and two"},
        {"%1 and %2", {"one"}, "one and ?"},
        {"%2%1%2", {"a", "bc"}, "bcabc"},
        {"%0 %a %% 100% %", {"x"}, "%0 %a %% 100% %"},
        {"[%A]", alphabet, "[ten]"},
        {"[%B]", alphabet, "[?]"},
        {"[%Z]", all, "[last]"},
        {"[%1]", {nullptr}, "[]"},
        {"%%1", {"x"}, "%x"},
        {"plain", {}, "plain"},
        {"", {"x"}, ""},
    };
    for (const Case& c : cases) {
        CString target("previous");
        AfxFormatStrings(target, c.format, c.texts.data(), static_cast<int>(c.texts.size()));
        EXPECT_EQ(target, c.expected) << c.format;
        EXPECT_EQ(target.GetString()[target.GetLength()], '\0');
    }
}

TEST(AfxFormatStrings, TextsMayComeFromTheTarget)
{
    CString target("abc");
    const char* texts[] = {target.GetString()};
    AfxFormatStrings(target, "<%1|%1>", texts, 1);
    EXPECT_EQ(target, "<abc|abc>");
}

TEST(AfxFormatStrings, ResourceForms)
{
    CString target("kept");
    AfxFormatString1(target, 502, "x");
    EXPECT_EQ(target, "kept");
    AfxFormatString2(target, 505, "x", "y");
    EXPECT_EQ(target, "kept");

    AfxFormatString1(target, 61697, "score.zuz");
    EXPECT_EQ(target, "score.zuz was not found.");
    AfxFormatString2(target, 61699, "a.zuz", "unused");
    EXPECT_EQ(target, "Save changes to a.zuz?");
    AfxFormatString1(target, 61697, nullptr);
    EXPECT_EQ(target, " was not found.");

    AfxFormatString1(target, 501, "x");   // loads, without text
    EXPECT_TRUE(target.IsEmpty());
}

TEST(AfxExtractSubString, PartsBetweenSeparators)
{
    struct Case {
        const char* text;
        int index;
        char separator;
        BOOL found;
        const char* expected;
    };
    const Case cases[] = {
        {"one\ntwo\nthree", 0, '\n', TRUE, "one"},
        {"one\ntwo\nthree", 2, '\n', TRUE, "three"},
        {"one\ntwo\nthree", 3, '\n', FALSE, ""},
        {"a,,c", 1, ',', TRUE, ""},
        {"a,,c,", 3, ',', TRUE, ""},
        {"a,b", -1, ',', FALSE, ""},
        {"", 0, ',', TRUE, ""},
        {"whole", 0, '\0', TRUE, "whole"},
        {"whole", 1, '\0', FALSE, ""},
    };
    for (const Case& c : cases) {
        CString target("previous");
        EXPECT_EQ(AfxExtractSubString(target, c.text, c.index, c.separator), c.found) << c.text << c.index;
        EXPECT_EQ(target, c.expected) << c.text << c.index;
    }

    CString target("previous");
    EXPECT_FALSE(AfxExtractSubString(target, nullptr, 0, ','));
    EXPECT_EQ(target, "previous");

    CString list("x;y;z");
    EXPECT_TRUE(AfxExtractSubString(list, list, 1, ';'));
    EXPECT_EQ(list, "y");
}

TEST(AfxFullPath, ResolvesAgainstTheCurrentFolder)
{
    const std::string cwd = std::filesystem::current_path().native();
    char buffer[MAX_PATH];
    ASSERT_TRUE(AfxFullPath(buffer, "a/./b/../c.zuz"));
    EXPECT_EQ(std::string(buffer), cwd + "/a/c.zuz");
    ASSERT_TRUE(AfxFullPath(buffer, "/x/y/../z"));
    EXPECT_STREQ(buffer, "/x/z");

    // 259 bytes fit with the terminator; one more would name another file
    // if cut, so it fails and leaves the buffer alone.
    const std::string fits = "/" + std::string(MAX_PATH - 2, 'f');
    ASSERT_TRUE(AfxFullPath(buffer, fits.c_str()));
    EXPECT_EQ(std::string(buffer), fits);
    const std::string tooLong = fits + "g";
    EXPECT_FALSE(AfxFullPath(buffer, tooLong.c_str()));
    EXPECT_EQ(std::string(buffer), fits);
    EXPECT_FALSE(AfxFullPath(buffer, nullptr));
}

} // namespace
} // namespace tv
