#pragma once
// Byte sequences for stream tests, built by hand so that readers are tested
// against bytes their own writer did not produce.

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tv {

using ZuzBytes = std::vector<BYTE>;

// Big-endian values of 4, 2 and 1 bytes.
inline ZuzBytes Int32(int n)
{
    const auto u = static_cast<DWORD>(n);
    return {BYTE(u >> 24), BYTE(u >> 16), BYTE(u >> 8), BYTE(u)};
}

inline ZuzBytes Word(int n)
{
    return {BYTE(n >> 8), BYTE(n)};
}

inline ZuzBytes Byte(int n)
{
    return {BYTE(n)};
}

// An encoded string as a stream of that version stores it.
inline ZuzBytes String(WORD wVersion, const std::string& text)
{
    ZuzBytes bytes;
    if (wVersion >= ZUZ_VERSION_ENCODED_STRINGS)
        bytes.push_back(TEXT_ENCODING_UTF8);
    const ZuzBytes length = Word(static_cast<int>(text.size()));
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

inline ZuzBytes Concat(std::initializer_list<ZuzBytes> parts)
{
    ZuzBytes bytes;
    for (const ZuzBytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A record frame: tag, 16-bit length (frame included) and id.
inline ZuzBytes RecordFrame(LONG tag, int nLength, int nId)
{
    return Concat({Int32(tag), Word(nLength), Int32(nId)});
}

// A whole record around the body, its length taken from the body.
inline ZuzBytes Record(LONG tag, int nId, const ZuzBytes& body)
{
    return Concat({RecordFrame(tag, ZUZ_RECORD_FRAME_SIZE + static_cast<int>(body.size()), nId), body});
}

inline ZuzBytes Written(const CZuzWriter& writer)
{
    return ZuzBytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
}

// A reader whose buffer holds exactly these bytes, as a stream of the
// version, so that any read beyond them is a heap overflow under the
// address sanitizer.
inline CZuzReader ReaderOver(const ZuzBytes& bytes, WORD wVersion = ZUZ_CURRENT_VERSION)
{
    CZuzWriter writer("");
    for (const BYTE byte : bytes)
        writer.WriteValue(&byte, 1);
    CZuzReader reader(writer, nullptr);
    reader.SetVersion(wVersion);
    return reader;
}

// A reader over the first nBytes (all when negative) of what the writer
// holds, as a stream of the version.
inline std::unique_ptr<CZuzReader> ReaderOverPrefix(const CZuzWriter& source, WORD wVersion, int nBytes = -1)
{
    const ZuzBytes written = Written(source);
    const size_t nCount = nBytes < 0 ? written.size() : static_cast<size_t>(nBytes);
    return std::make_unique<CZuzReader>(ReaderOver(ZuzBytes(written.begin(), written.begin() + nCount), wVersion));
}

// Big-endian values and stored strings appended one by one.
class CZuzBytes {
public:
    CZuzBytes& Byte(int nValue) { return Append(tv::Byte(nValue)); }
    CZuzBytes& Word(int nValue) { return Append(tv::Word(nValue)); }
    CZuzBytes& Long(LONG nValue) { return Append(Int32(nValue)); }
    // A string of a stream before encoded strings: length and bytes.
    CZuzBytes& OldString(const std::string& text) { return Append(String(ZUZ_VERSION_ENCODED_STRINGS - 1, text)); }
    CZuzBytes& Utf8String(const std::string& text) { return Append(String(ZUZ_CURRENT_VERSION, text)); }
    CZuzBytes& Raw(const ZuzBytes& bytes) { return Append(bytes); }

    const ZuzBytes& GetBytes() const { return m_bytes; }
    // A reader over the first nBytes (all when negative) at the version.
    std::unique_ptr<CZuzReader> Reader(WORD wVersion, int nBytes = -1) const
    {
        const size_t nCount = nBytes < 0 ? m_bytes.size() : static_cast<size_t>(nBytes);
        return std::make_unique<CZuzReader>(ReaderOver(ZuzBytes(m_bytes.begin(), m_bytes.begin() + nCount), wVersion));
    }

private:
    CZuzBytes& Append(const ZuzBytes& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    ZuzBytes m_bytes;
};

} // namespace tv
