/*
 * Checks conversion between UTF-8, UTF-32, wide text and numbered encodings, mostly by running
 * tables of inputs with their expected results. The Unicode conversions are strict: one bad
 * sequence or code point makes the whole result empty. ConvertEncoding is lenient instead and
 * replaces what it cannot convert. SCOPED_TRACE names the table row in a failure message.
 */
#include "Mac/MacMFC/TextConversion.h"

#include "Mac/MacMFC/String.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// One text in three encodings. The wide form equals the UTF-32 form unit for unit, which relies on
// the platform's 32-bit wchar_t.
struct ConversionText {
    const char* name;
    std::string utf8;
    std::u32string utf32;
    std::wstring wide;
};

// The clef's bytes f0 9d 84 9e carry the bits 0, 1d, 04 and 1e, giving U+1D11E. The row with a NUL
// passes its length of 3, since construction from a plain literal would stop after the "a".
const ConversionText kTexts[] = {
    {"empty", "", U"", L""},
    {"ascii", "abc 123", U"abc 123", L"abc 123"},
    {"two-byte", "Grüße", U"Grüße", L"Grüße"},
    {"above U+07FF only", "日本語€", U"日本語€", L"日本語€"},
    {"four-byte", "clef \xf0\x9d\x84\x9e", U"clef \U0001D11E", L"clef \U0001D11E"},
    {"inner NUL", std::string("a\0b", 3), std::u32string(U"a\0b", 3), std::wstring(L"a\0b", 3)},
};

TEST(TextConversion, RoundTripsEveryForm)
{
    for (const ConversionText& t : kTexts) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(Utf8ToUtf32(t.utf8), t.utf32);
        EXPECT_EQ(Utf32ToUtf8(t.utf32), t.utf8);
        EXPECT_EQ(Utf8ToWide(t.utf8), t.wide);

        // Old content shows that the callback replaces its output rather than appending, even for
        // the empty text.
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
    // Where a letter that is also a hex digit follows an escape, the literal is split; otherwise
    // "\xaf" would take in the "b".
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
        // The returning forms give the same empty result for bad and for empty input; only the
        // callback's return value tells them apart.
        EXPECT_EQ(Utf8ToUtf32(text), U"");
        EXPECT_EQ(Utf8ToWide(text), L"");
        std::wstring wide = L"stale";
        EXPECT_FALSE(Utf8ToWideCallback(text.data(), text.size(), wide));
        // The output is cleared on failure, so even the valid "abc" before a cut sequence is not
        // handed out.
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
    // A null pointer fails with a length of 3 but counts as empty text with a length of 0.
    EXPECT_FALSE(WideToUtf8Callback(nullptr, 3, utf8));
    EXPECT_TRUE(WideToUtf8Callback(nullptr, 0, utf8));
}

struct EncodingCase {
    const char* name;
    std::string text;
    int nFrom;
    int nTo;
    std::string expected;
};

// Codes 0 and 2 are handled as UTF-8 with repair: each bad part here becomes U+FFFD, the bytes ef
// bf bd. Only UTF-8 to UTF-8 passes bad bytes through. For Latin-1, the three-byte euro sign and
// the four-byte clef each become a single '?'. The expected "?" "?!" is split so that it cannot be
// read as a trigraph.
const EncodingCase kEncodingCases[] = {
    {"UTF-8 kept byte for byte, even invalid", "a\xff\xc3\xa9", TEXT_ENCODING_UTF8, TEXT_ENCODING_UTF8, "a\xff\xc3\xa9"},
    {"Latin-1 decoded", "caf\xe9 \xff", TEXT_ENCODING_LATIN1, TEXT_ENCODING_UTF8, "caf\xc3\xa9 \xc3\xbf"},
    {"Latin-1 encoded", "caf\xc3\xa9 \xc3\xbf", TEXT_ENCODING_UTF8, TEXT_ENCODING_LATIN1, "caf\xe9 \xff"},
    {"one '?' per character outside Latin-1", "\xe2\x82\xac\xf0\x9d\x84\x9e!", TEXT_ENCODING_UTF8,
     TEXT_ENCODING_LATIN1, "?" "?!"},
    {"invalid UTF-8 to Latin-1", "a\xff", TEXT_ENCODING_UTF8, TEXT_ENCODING_LATIN1, "a?"},
    {"other code read as UTF-8", "\xc3\xa9\xe2\x82\xac", 2, TEXT_ENCODING_UTF8, "\xc3\xa9\xe2\x82\xac"},
    {"other code repaired", "a\xff" "b", 2, TEXT_ENCODING_UTF8, "a\xef\xbf\xbd" "b"},
    {"UTF-8 to another code repaired", "a\xc3", TEXT_ENCODING_UTF8, 0, "a\xef\xbf\xbd"},
    {"Latin-1 to another code", "\xe9", TEXT_ENCODING_LATIN1, 2, "\xc3\xa9"},
    {"another code to Latin-1", "\xc3\xa9\xe2\x82\xac", 2, TEXT_ENCODING_LATIN1, "\xe9?"},
    {"empty", "", TEXT_ENCODING_LATIN1, TEXT_ENCODING_UTF8, ""},
};

TEST(TextConversion, ConvertsBetweenEncodingCodes)
{
    for (const EncodingCase& c : kEncodingCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertEncoding(c.text, c.nFrom, c.nTo), c.expected);
        // The CString overload must agree with the std::string one; both directions pass the
        // length explicitly instead of relying on a terminator.
        const CString converted = ConvertEncoding(CString(c.text.data(), static_cast<int>(c.text.size())), c.nFrom, c.nTo);
        EXPECT_EQ(std::string(converted.GetString(), static_cast<size_t>(converted.GetLength())), c.expected);
        // DecodeToUtf8 and EncodeFromUtf8 must match ConvertEncoding when one side is UTF-8, so
        // the same rows serve them.
        if (c.nTo == TEXT_ENCODING_UTF8) {
            EXPECT_EQ(DecodeToUtf8(c.text, c.nFrom), c.expected);
        }
        if (c.nFrom == TEXT_ENCODING_UTF8) {
            EXPECT_EQ(EncodeFromUtf8(c.text, c.nTo), c.expected);
        }
    }
}

} // namespace
} // namespace tv
