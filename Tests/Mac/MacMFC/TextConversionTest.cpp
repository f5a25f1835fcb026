#include "Mac/MacMFC/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

struct Text {
    const char* name;
    std::string utf8;
    std::u32string utf32;
    std::wstring wide;
};

const Text kTexts[] = {
    {"empty", "", U"", L""},
    {"ascii", "abc 123", U"abc 123", L"abc 123"},
    {"two-byte", "Grüße", U"Grüße", L"Grüße"},
    {"above U+07FF only", "日本語€", U"日本語€", L"日本語€"},
    {"four-byte", "clef \xf0\x9d\x84\x9e", U"clef \U0001D11E", L"clef \U0001D11E"},
    {"inner NUL", std::string("a\0b", 3), std::u32string(U"a\0b", 3), std::wstring(L"a\0b", 3)},
};

TEST(TextConversion, RoundTripsEveryForm)
{
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(Utf8ToUtf32(t.utf8), t.utf32);
        EXPECT_EQ(Utf32ToUtf8(t.utf32), t.utf8);
        EXPECT_EQ(Utf8ToWide(t.utf8), t.wide);

        std::wstring wide = L"stale";
        EXPECT_TRUE(Utf8ToWideCallback(t.utf8.data(), t.utf8.size(), wide));
        EXPECT_EQ(wide, t.wide);

        std::string utf8 = "stale";
        EXPECT_TRUE(WideToUtf8Callback(t.wide.data(), t.wide.size(), utf8));
        EXPECT_EQ(utf8, t.utf8);
    }
}

TEST(TextConversion, InvalidUtf8NeverConvertsInPart)
{
    const std::string invalid[] = {
        "\xff",
        "abc\xc3",             // cut inside a sequence
        "a\xc0\xaf" "b",       // overlong form of '/'
        "x\xed\xa0\x80y",      // encoded surrogate
        "ok \x80 continuation",
        "\xf4\x90\x80\x80",     // beyond U+10FFFF
        "\xf8\x88\x80\x80\x80", // five-byte form
    };
    for (const std::string& text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Utf8ToUtf32(text), U"");
        EXPECT_EQ(Utf8ToWide(text), L"");
        std::wstring wide = L"stale";
        EXPECT_FALSE(Utf8ToWideCallback(text.data(), text.size(), wide));
        EXPECT_EQ(wide, L"");
    }
}

TEST(TextConversion, InvalidCodePointsDoNotConvert)
{
    const std::u32string invalid[] = {
        std::u32string(1, static_cast<char32_t>(0x110000)),
        std::u32string(U"a") + static_cast<char32_t>(0xD800),
        std::u32string(1, static_cast<char32_t>(0x7FFFFFFF)),
    };
    for (const std::u32string& text : invalid) {
        EXPECT_EQ(Utf32ToUtf8(text), "");
        const std::wstring wide(text.begin(), text.end());
        std::string utf8 = "stale";
        EXPECT_FALSE(WideToUtf8Callback(wide.data(), wide.size(), utf8));
        EXPECT_EQ(utf8, "");
    }

    std::string utf8;
    EXPECT_FALSE(WideToUtf8Callback(nullptr, 3, utf8));
    EXPECT_TRUE(WideToUtf8Callback(nullptr, 0, utf8));
}

} // namespace
} // namespace tv
