/*
 * Reads the header of an AIFF or WAVE file to find where its samples lie and how they are laid
 * out. Open tries the AIFF probe and then the WAVE one; both check the outer form, look up their
 * chunks by name and refuse rates other than 44100. The probes fill in what the header says, and
 * Open then derives the sample and frame sizes and trims the data length to the real file.
 */
#include "MIDI/NativeSounds/AudioFileInfo.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tv {

namespace {

constexpr int ACCEPTED_RATE = 44100;
// AIFF stores its rate as an 80-bit floating-point number; these are its first four bytes, with
// 0xAC44 being 44100.
constexpr uint32_t AIFF_RATE_BYTES_44100 = 0x400EAC44;
constexpr int MAX_BITS = 128;
// The outer id, the size and the form type take four bytes each.
constexpr qint64 FIRST_CHUNK = 12;

uint32_t BigEndian32(const char* p)
{
    // Read as unsigned, because a plain char may be signed and bytes from 0x80 up would then
    // spread ones over the higher bits.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8
        | b[3];
}

uint16_t BigEndian16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint32_t LittleEndian32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(b[3]) << 24 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[1]) << 8
        | b[0];
}

uint16_t LittleEndian16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[1] << 8 | b[0]);
}

bool ReadAt(QFile& file, qint64 nOffset, char* pBuffer, qint64 nLength)
{
    // A short read counts as a failure, so callers never look at a partly filled buffer.
    return file.seek(nOffset) && file.read(pBuffer, nLength) == nLength;
}

struct Chunk {
    qint64 nStart;   // of its 8-byte header
    uint32_t nSize;
};

// Walks the chunks from offset 12 to the one named; chunks are padded to
// an even length.
std::optional<Chunk> FindChunk(QFile& file, const char* lpszId, bool bBigEndian)
{
    std::array<char, 8> header{};
    // The walk ends when no full header can be read, which is how the end of the file shows.
    for (qint64 nPos = FIRST_CHUNK; ReadAt(file, nPos, header.data(), 8);) {
        const uint32_t nSize = bBigEndian ? BigEndian32(header.data() + 4) : LittleEndian32(header.data() + 4);
        if (std::memcmp(header.data(), lpszId, 4) == 0)
            return Chunk{nPos, nSize};
        // A chunk of 5 bytes at 12 puts the next at 26: 8 for the header, 5 of data and 1 of
        // padding. The size is widened first so that the sum cannot wrap at 32 bits.
        nPos += 8 + static_cast<qint64>(nSize) + (nSize & 1);
    }
    return std::nullopt;
}

bool HasForm(QFile& file, const char* lpszOuter, const char* lpszForm)
{
    std::array<char, 24> start{};
    return ReadAt(file, 0, start.data(), 12) && std::memcmp(start.data(), lpszOuter, 4) == 0
        && std::memcmp(start.data() + 8, lpszForm, 4) == 0;
}

std::optional<CAudioFileInfo> ProbeAiff(QFile& file)
{
    if (!HasForm(file, "FORM", "AIFF"))
        return std::nullopt;
    const std::optional<Chunk> comm = FindChunk(file, "COMM", true);
    // Read from the chunk's own header, so the field offsets below include its 8 bytes.
    std::array<char, 26> fields{};
    if (!comm || !ReadAt(file, comm->nStart, fields.data(), fields.size()))
        return std::nullopt;
    const int nChannels = BigEndian16(fields.data() + 8);
    const uint32_t nFrames = BigEndian32(fields.data() + 10);
    const int nBits = BigEndian16(fields.data() + 14);
    if (nFrames == 0 || BigEndian32(fields.data() + 16) != AIFF_RATE_BYTES_44100 || nBits < 1 || nBits > MAX_BITS
        || nChannels < 1 || nChannels > 6 || nChannels == 5)
        return std::nullopt;
    const std::optional<Chunk> sound = FindChunk(file, "SSND", true);
    std::array<char, 16> soundHeader{};
    if (!sound || !ReadAt(file, sound->nStart, soundHeader.data(), soundHeader.size()))
        return std::nullopt;
    const uint32_t nOffset = BigEndian32(soundHeader.data() + 8);
    CAudioFileInfo info;
    // The samples follow the 8-byte chunk header, two 4-byte fields and the offset. The chunk size
    // counts those two fields, so a size of 1008 with offset 0 leaves 1000 bytes. An offset beyond
    // the chunk makes the length negative, which Open turns into 0.
    info.nDataStart = sound->nStart + 16 + nOffset;
    info.nDataLength = static_cast<long long>(sound->nSize) - 8 - nOffset;
    info.nChannels = nChannels;
    info.nBitsPerSample = nBits;
    info.nKind = CAudioFileInfo::KIND_AIFF;
    return info;
}

std::optional<CAudioFileInfo> ProbeWave(QFile& file)
{
    if (!HasForm(file, "RIFF", "WAVE"))
        return std::nullopt;
    const std::optional<Chunk> format = FindChunk(file, "fmt ", false);
    std::array<char, 24> fields{};
    if (!format || !ReadAt(file, format->nStart, fields.data(), fields.size()))
        return std::nullopt;
    const int nTag = LittleEndian16(fields.data() + 8);
    const int nChannels = LittleEndian16(fields.data() + 10);
    const uint32_t nRate = LittleEndian32(fields.data() + 12);
    const int nBlockAlign = LittleEndian16(fields.data() + 20);
    const int nBits = LittleEndian16(fields.data() + 22);
    // Tag 1 is plain PCM; compressed and other formats are refused.
    if (nTag != 1 || nRate != ACCEPTED_RATE || nBits < 1 || nBits > MAX_BITS || nChannels < 1 || nChannels > 6
        || nChannels == 5)
        return std::nullopt;
    const std::optional<Chunk> data = FindChunk(file, "data", false);
    if (!data)
        return std::nullopt;
    CAudioFileInfo info;
    info.nDataStart = data->nStart + 8;
    info.nDataLength = data->nSize;
    info.nChannels = nChannels;
    info.nBitsPerSample = nBits;
    // Taken from the header here, while for AIFF, which has no such field, Open works it out.
    info.nBytesPerFrame = nBlockAlign;
    info.nKind = CAudioFileInfo::KIND_WAVE;
    return info;
}

} // namespace

bool CAudioFileInfo::Open(const CString& strFilePath)
{
    *this = CAudioFileInfo();
    // Set before the file is opened, so the path is known even when Open fails.
    strPath = strFilePath;
    QFile file(strFilePath.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::optional<CAudioFileInfo> probed = ProbeAiff(file);
    if (!probed)
        probed = ProbeWave(file);
    if (!probed)
        return false;
    *this = *probed;
    // Set again because the probed result has just replaced the whole object.
    strPath = strFilePath;
    nSampleRate = ACCEPTED_RATE;
    // Rounded up to whole bytes: 12 bits take 2.
    nBytesPerSample = (nBitsPerSample + 7) / 8;
    if (nKind == KIND_AIFF)
        nBytesPerFrame = nChannels * nBytesPerSample;
    // A file of 1000 bytes with data from 44 holds at most 956, whatever its header says. The
    // inner maximum keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    nDataLength = std::clamp(nDataLength, 0LL, std::max(0LL, file.size() - nDataStart));
    return true;
}

} // namespace tv
