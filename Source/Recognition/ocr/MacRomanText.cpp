#include "Recognition/ocr/MacRomanText.h"

#include "Mac/MacMFC/String.h"

#include <string>

namespace tv {
namespace {

// The UTF-8 of one of the engine's Mac OS Roman letters, null for any other
// byte.
const char* Utf8OfMacRoman(unsigned char ch)
{
    switch (ch) {
    case 0x80: return "\xC3\x84";
    case 0x85: return "\xC3\x96";
    case 0x86: return "\xC3\x9C";
    case 0x8A: return "\xC3\xA4";
    case 0x9A: return "\xC3\xB6";
    case 0x9F: return "\xC3\xBC";
    case 0xA7: return "\xC3\x9F";
    default: return nullptr;
    }
}

// The length of the well-formed UTF-8 sequence starting at p (at most n
// bytes left); 0 when none starts there.
size_t Utf8SequenceLength(const unsigned char* p, size_t n)
{
    size_t nLength = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF)
        nLength = 2;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF)
        nLength = 3;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4)
        nLength = 4;
    if (nLength == 0 || nLength > n)
        return 0;
    for (size_t i = 1; i < nLength; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return nLength;
}

} // namespace

CString MacRomanToUtf8(const CString& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.GetString());
    const size_t n = static_cast<size_t>(text.GetLength());
    std::string out;
    out.reserve(n + 4);
    bool bChanged = false;
    for (size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            out += char(p[i++]);
        } else if (const size_t nSequence = Utf8SequenceLength(p + i, n - i)) {
            out.append(reinterpret_cast<const char*>(p + i), nSequence);
            i += nSequence;
        } else if (const char* pszUtf8 = Utf8OfMacRoman(p[i])) {
            out += pszUtf8;
            bChanged = true;
            ++i;
        } else {
            out += char(p[i++]);
        }
    }
    return bChanged ? CString(out.data(), static_cast<int>(out.size())) : text;
}

} // namespace tv
