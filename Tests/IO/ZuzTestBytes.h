#pragma once
// Byte sequences for stream tests, built by hand so that the reader is
// tested against bytes its own writer did not produce.

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"

#include <vector>

namespace tv {

using ZuzBytes = std::vector<BYTE>;

// Appends the n low-order bytes of the value, most significant first.
inline void AppendBigEndian(ZuzBytes& bytes, DWORD dwValue, int nBytes)
{
    for (int i = nBytes - 1; i >= 0; --i)
        bytes.push_back(static_cast<BYTE>(dwValue >> (8 * i)));
}

// Appends a record frame: tag, 16-bit length (frame included) and id.
inline void AppendRecordFrame(ZuzBytes& bytes, LONG tag, WORD nLength, LONG id)
{
    AppendBigEndian(bytes, static_cast<DWORD>(tag), 4);
    AppendBigEndian(bytes, nLength, 2);
    AppendBigEndian(bytes, static_cast<DWORD>(id), 4);
}

inline ZuzBytes Written(const CZuzWriter& writer)
{
    return ZuzBytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
}

// A reader whose buffer holds exactly these bytes, so that any read beyond
// them is a heap overflow under the address sanitizer.
inline CZuzReader ReaderOver(const ZuzBytes& bytes, WORD wVersion = ZUZ_CURRENT_VERSION)
{
    CZuzWriter writer("");
    for (const BYTE byte : bytes)
        writer.WriteValue(&byte, 1);
    CZuzReader reader(writer, nullptr);
    reader.SetVersion(wVersion);
    return reader;
}

} // namespace tv
