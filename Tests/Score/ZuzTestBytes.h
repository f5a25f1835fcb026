#pragma once
// Streams for record tests: byte sequences composed value by value, and
// readers over them at a chosen format version.

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"

#include <memory>
#include <string>

namespace tv::test {

// Big-endian values and stored strings appended one by one.
class CZuzBytes {
public:
    CZuzBytes& Byte(int nValue)
    {
        const BYTE by = static_cast<BYTE>(nValue);
        m_writer.WriteValue(&by, 1);
        return *this;
    }
    CZuzBytes& Word(int nValue)
    {
        const WORD w = static_cast<WORD>(nValue);
        m_writer.WriteValue(&w, 2);
        return *this;
    }
    CZuzBytes& Long(LONG nValue)
    {
        m_writer.WriteValue(&nValue, 4);
        return *this;
    }
    // A string of a stream before encoded strings: length and bytes.
    CZuzBytes& OldString(const std::string& text)
    {
        m_writer.WriteBlock(text.data(), static_cast<int>(text.size()));
        return *this;
    }
    CZuzBytes& Utf8String(const std::string& text)
    {
        m_writer.WriteEncodedBytes(text.data(), static_cast<int>(text.size()), 3);
        return *this;
    }

    // A reader over the first nBytes (all when negative) at the version.
    std::unique_ptr<CZuzReader> Reader(WORD wVersion, int nBytes = -1) const
    {
        return ReaderOver(m_writer, wVersion, nBytes);
    }

    // A reader over the first nBytes of what the writer holds.
    static std::unique_ptr<CZuzReader> ReaderOver(const CZuzWriter& source, WORD wVersion, int nBytes = -1)
    {
        CZuzWriter copy("");
        const int nCount = nBytes < 0 ? source.GetPosition() : nBytes;
        for (int i = 0; i < nCount; ++i)
            copy.WriteValue(source.GetBuffer() + i, 1);
        auto pReader = std::make_unique<CZuzReader>(copy, nullptr);
        pReader->SetVersion(wVersion);
        return pReader;
    }

private:
    CZuzWriter m_writer{""};
};

} // namespace tv::test
