/*
 * Converts text by two routes. The strict one runs iconv through Convert, which fills a buffer
 * sized in advance for the longest possible output and hands it over only on full success, so a
 * failure leaves the result empty. The lenient one picks a decoder or encoder by encoding code,
 * using QString and the Latin-1 loops, and substitutes what it cannot carry. The CString overloads
 * wrap the std::string ones, and ConvertEncoding goes through UTF-8 when neither side is UTF-8.
 */
#include "Mac/MacMFC/TextConversion.h"

#include "Mac/MacMFC/String.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <iconv.h>

namespace tv {

namespace {

// UTF-32 strings hold their units in machine order.
static_assert(std::endian::native == std::endian::little);

class IconvDescriptor {
public:
    IconvDescriptor(const char* toCode, const char* fromCode)
        : m_cd(iconv_open(toCode, fromCode))
    {
    }
    ~IconvDescriptor()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    IconvDescriptor(const IconvDescriptor&) = delete;
    IconvDescriptor& operator=(const IconvDescriptor&) = delete;

    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Converts nInputBytes bytes into at most nRoomUnits units of the result;
// the result keeps exactly the converted units.
template <typename Result>
bool Convert(const char* toCode, const char* fromCode, const void* pInput, size_t nInputBytes,
             size_t nRoomUnits, Result& result)
{
    result.clear();
    // Null with zero bytes passes as empty input.
    if (pInput == nullptr && nInputBytes > 0)
        return false;
    IconvDescriptor cd(toCode, fromCode);
    if (!cd.IsOpen())
        return false;

    Result converted(nRoomUnits, typename Result::value_type());
    char* pIn = const_cast<char*>(static_cast<const char*>(pInput));
    size_t nInLeft = nInputBytes;
    char* const pOutStart = reinterpret_cast<char*>(converted.data());
    char* pOut = pOutStart;
    size_t nOutLeft = nRoomUnits * sizeof(typename Result::value_type);
    if (iconv(cd.Get(), &pIn, &nInLeft, &pOut, &nOutLeft) == static_cast<size_t>(-1))
        return false;   // invalid or incomplete input; the room always suffices
    // A call without input makes iconv write out whatever it still holds back and return to its
    // initial state.
    if (iconv(cd.Get(), nullptr, nullptr, &pOut, &nOutLeft) == static_cast<size_t>(-1))
        return false;
    // pOut has advanced by bytes, the string counts units: "é" has room for 2 UTF-32 units, iconv
    // writes 4 bytes, and 4 / 4 leaves 1 unit.
    converted.resize(static_cast<size_t>(pOut - pOutStart) / sizeof(typename Result::value_type));
    result = std::move(converted);
    return true;
}

// glibc's wide characters may hold values beyond U+10FFFF, read from and
// written as the obsolete longer byte forms; such text counts as invalid.
bool IsUnicode(const wchar_t* pUnits, size_t nLength)
{
    // The cast turns negative values into large ones, so a single comparison rejects them as well.
    return std::all_of(pUnits, pUnits + nLength,
                       [](wchar_t unit) { return static_cast<uint32_t>(unit) <= 0x10FFFF; });
}

// Valid UTF-8 comes back unchanged.
std::string RepairUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

std::string Latin1ToUtf8(const std::string& text)
{
    std::string result;
    result.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            result += ch;
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 gives
            // 0xC3 0xA9.
            result += static_cast<char>(0xC0 | (byte >> 6));
            result += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return result;
}

std::string Utf8ToLatin1(const std::string& text)
{
    // Invalid sequences decode to U+FFFD, which lies above 0xFF and so ends up as '?' too.
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string result;
    result.reserve(static_cast<size_t>(decoded.size()));
    // By code point, so that a character outside the BMP gives one '?'.
    for (const char32_t codePoint : decoded.toUcs4())
        result += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
    return result;
}

std::string ToStd(const CString& text)
{
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

CString FromStd(const std::string& text)
{
    // The explicit length keeps embedded NULs, where the std::string constructor would stop at the
    // first.
    return CString(text.data(), static_cast<int>(text.size()));
}

} // namespace

std::string Utf32ToUtf8(const std::u32string& text)
{
    std::string result;
    // UTF-8 needs at most 4 bytes per code point. Naming the byte order keeps iconv from treating
    // a byte order mark specially.
    Convert("UTF-8", "UTF-32LE", text.data(), text.size() * sizeof(char32_t), text.size() * 4, result);
    return result;
}

std::string_view Utf8Prefix(std::string_view text, size_t nMax)
{
    if (text.size() <= nMax)
        return text;
    // text[nCut] is the first byte left out; while it is a continuation byte (10xxxxxx), the cut
    // lies inside a sequence and moves back. For "aé" (61 C3 A9) and nMax 2, the cut goes from A9
    // to C3 and leaves "a".
    size_t nCut = nMax;
    while (nCut > 0 && (static_cast<unsigned char>(text[nCut]) & 0xC0) == 0x80)
        --nCut;
    return text.substr(0, nCut);
}

std::u32string Utf8ToUtf32(const std::string& text)
{
    std::u32string result;
    // Each code point takes at least one byte, so the byte count is enough room in units.
    Convert("UTF-32LE", "UTF-8", text.data(), text.size(), text.size(), result);
    return result;
}

std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring result;
    Utf8ToWideCallback(text.data(), text.size(), result);
    return result;
}

bool Utf8ToWideCallback(const char* pBytes, size_t nLength, std::wstring& result)
{
    // The range can be checked only after converting, so a failed check has to clear a result that
    // is already filled.
    if (Convert("WCHAR_T", "UTF-8", pBytes, nLength, nLength, result) && IsUnicode(result.data(), result.size()))
        return true;
    result.clear();
    return false;
}

bool WideToUtf8Callback(const wchar_t* pUnits, size_t nLength, std::string& result)
{
    // Null skips the scan, which would read through it; Convert then decides by the length.
    if (pUnits != nullptr && !IsUnicode(pUnits, nLength)) {
        result.clear();
        return false;
    }
    return Convert("UTF-8", "WCHAR_T", pUnits, nLength * sizeof(wchar_t), nLength * 4, result);
}

std::string DecodeToUtf8(const std::string& text, int nEncoding)
{
    switch (nEncoding) {
    case TEXT_ENCODING_UTF8:
        return text;
    case TEXT_ENCODING_LATIN1:
        return Latin1ToUtf8(text);
    default:
        return RepairUtf8(text);
    }
}

CString DecodeToUtf8(const CString& text, int nEncoding)
{
    return FromStd(DecodeToUtf8(ToStd(text), nEncoding));
}

std::string EncodeFromUtf8(const std::string& text, int nEncoding)
{
    switch (nEncoding) {
    case TEXT_ENCODING_UTF8:
        return text;
    case TEXT_ENCODING_LATIN1:
        return Utf8ToLatin1(text);
    default:
        return RepairUtf8(text);
    }
}

CString EncodeFromUtf8(const CString& text, int nEncoding)
{
    return FromStd(EncodeFromUtf8(ToStd(text), nEncoding));
}

std::string ConvertEncoding(const std::string& text, int nFrom, int nTo)
{
    // With UTF-8 on one side a single step does. Latin-1 to Latin-1 takes both steps below and
    // returns the same bytes, since every decoded character fits again.
    if (nFrom == TEXT_ENCODING_UTF8)
        return EncodeFromUtf8(text, nTo);
    if (nTo == TEXT_ENCODING_UTF8)
        return DecodeToUtf8(text, nFrom);
    return EncodeFromUtf8(DecodeToUtf8(text, nFrom), nTo);
}

CString ConvertEncoding(const CString& text, int nFrom, int nTo)
{
    return FromStd(ConvertEncoding(ToStd(text), nFrom, nTo));
}

} // namespace tv
