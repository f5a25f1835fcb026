#pragma once
// Conversions between UTF-8, UTF-32 and the platform's wide characters.
// A text that is not valid in its encoding never converts in part.

#include <cstddef>
#include <string>

namespace tv {

// Empty when the input does not convert.
std::string Utf32ToUtf8(const std::u32string& text);
std::u32string Utf8ToUtf32(const std::string& text);
std::wstring Utf8ToWide(const std::string& text);

// False, with an empty result, when the input does not convert.
bool Utf8ToWideCallback(const char* pBytes, size_t nLength, std::wstring& result);
bool WideToUtf8Callback(const wchar_t* pUnits, size_t nLength, std::string& result);

} // namespace tv
