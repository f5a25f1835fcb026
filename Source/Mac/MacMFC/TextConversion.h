#pragma once
// Conversions between UTF-8, UTF-32 and the platform's wide characters, where
// a text that is not valid in its encoding never converts in part; and
// between the encodings that stored text names by code, which replace what
// they cannot carry.

#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

class CString;

// Codes by which stored text names its encoding.
constexpr int TEXT_ENCODING_LATIN1 = 1;
constexpr int TEXT_ENCODING_UTF8 = 3;

// Empty when the input does not convert.
std::string Utf32ToUtf8(const std::u32string& text);
std::u32string Utf8ToUtf32(const std::string& text);
std::wstring Utf8ToWide(const std::string& text);

// At most nMax bytes of the UTF-8 text, never ending inside a sequence.
std::string_view Utf8Prefix(std::string_view text, size_t nMax);

// False, with an empty result, when the input does not convert.
bool Utf8ToWideCallback(const char* pBytes, size_t nLength, std::wstring& result);
bool WideToUtf8Callback(const wchar_t* pUnits, size_t nLength, std::string& result);

// Text in encoding nEncoding to UTF-8: UTF-8 is copied as it is, Latin-1 is
// decoded, and any other code is read as UTF-8 with U+FFFD in place of each
// invalid sequence.
std::string DecodeToUtf8(const std::string& text, int nEncoding);
CString DecodeToUtf8(const CString& text, int nEncoding);
// UTF-8 text to encoding nEncoding: UTF-8 is copied as it is, Latin-1 gets
// '?' for each character it lacks, and any other code gets UTF-8 with U+FFFD
// in place of each invalid sequence.
std::string EncodeFromUtf8(const std::string& text, int nEncoding);
CString EncodeFromUtf8(const CString& text, int nEncoding);
// Text in encoding nFrom to encoding nTo, through UTF-8.
std::string ConvertEncoding(const std::string& text, int nFrom, int nTo);
CString ConvertEncoding(const CString& text, int nFrom, int nTo);

} // namespace tv
