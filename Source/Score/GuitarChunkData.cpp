/*
 * Edits one chord record's diagram and moves the whole record to and from a stream. Each string
 * word packs a fret, a mark and an optional barre, and the mark and barre setters replace just
 * their own bits. Index limits come from the shape byte, so shape has to be set before strings are
 * edited or read.
 */
#include "Score/GuitarChunkData.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tv {

namespace {

// Clamped to 0 .. nLast; a diagram of fewer strings than the bound needs
// still addresses word 0 rather than a word before the record.
int ClampIndex(int nValue, int nLast)
{
    return std::clamp(nValue, 0, std::max(nLast, 0));
}

// Zeroing first keeps the tail after the text at NUL, which the record's whole-field equality
// relies on.
void ReadField(CZuzReader& reader, char* pField, int nSize)
{
    std::memset(pField, 0, nSize);
    reader.ReadString(pField, nSize, TEXT_ENCODING_UTF8);
}

} // namespace

// Keeps bits 7 to 15, so a barre survives: word 0x5380 with fret 2 and mark 0x10 becomes 0x5392.
int CGuitarChunkData::SetStringMark(int nString, int nFret, int nMark)
{
    WORD& word = strings[ClampIndex(nString, GetStringCount() - 1)];
    const int nClampedFret = ClampIndex(nFret, GetFretCount() - 1);
    word = static_cast<WORD>((word & 0xFF80) | (nMark & 0x30) | nClampedFret);
    return 1;
}

int CGuitarChunkData::SetBarre(int nString, int nFret)
{
    WORD& word = strings[ClampIndex(nString, GetStringCount() - 2)];
    const int nClampedFret = ClampIndex(nFret, GetFretCount() - 1);
    // The fret goes to bits 8-11 and bit 7 flags the barre: fret 3 on an empty word gives 0x0380.
    word = static_cast<WORD>((word & 0x007F) | 0x80 | (nClampedFret << 8));
    return 1;
}

int CGuitarChunkData::SetBarreEnd(int nString, int nEnd)
{
    const int nIndex = ClampIndex(nString, GetStringCount() - 2);
    const int nClampedEnd = ClampIndex(nEnd, GetStringCount() - 1);
    WORD& word = strings[nIndex];
    // An end at or below the start leaves bits 12-15 zero, the state ClearIncompleteBarres looks
    // for.
    word &= 0x0FFF;
    if (nClampedEnd > nIndex)
        word = static_cast<WORD>(word | (nClampedEnd << 12));
    return 1;
}

int CGuitarChunkData::ClearString(int nString)
{
    strings[ClampIndex(nString, GetStringCount() - 2)] = 0;
    return 1;
}

int CGuitarChunkData::ClearIncompleteBarres()
{
    for (WORD& word : strings) {
        if ((word & 0x80) != 0 && (word & 0xF000) == 0)
            word &= 0x007F;
    }
    return 1;
}

void CGuitarChunkData::GetStringMark(int nString, int& nFret, int& nMark) const
{
    // Unlike the setters, which clamp, a wrong index is refused here.
    if (nString < 0 || nString >= GetStringCount())
        throw std::out_of_range("string index out of bounds");
    nFret = strings[nString] & 0x0F;
    nMark = strings[nString] & 0x30;
}

void CGuitarChunkData::ClearShape()
{
    shape = 0;
    position = 0;
    std::fill(std::begin(strings), std::end(strings), WORD(0));
}

void CGuitarChunkData::ResetShape()
{
    ClearShape();
    shape = DEFAULT_SHAPE;
    position = 1;
}

void CGuitarChunkData::Read(CZuzReader& reader)
{
    root = reader.ReadByte();
    bass = reader.ReadByte();
    ReadField(reader, quality, sizeof(quality));
    ReadField(reader, extension, sizeof(extension));
    ReadField(reader, alterations, sizeof(alterations));
    shape = reader.ReadByte();
    position = reader.ReadByte();
    // Words beyond the string count are not in the stream; zeroing them keeps equal records equal.
    // The count comes from the shape byte read just above.
    std::fill(std::begin(strings), std::end(strings), WORD(0));
    for (int i = 0; i < GetStringCount(); ++i)
        strings[i] = reader.ReadWord();
}

void CGuitarChunkData::Write(CZuzWriter& writer) const
{
    writer.WriteInt(root, 1);
    writer.WriteInt(bass, 1);
    // The fields go whole, padding included, so that the length is fixed.
    writer.WriteEncodedBytes(quality, sizeof(quality), TEXT_ENCODING_UTF8);
    writer.WriteEncodedBytes(extension, sizeof(extension), TEXT_ENCODING_UTF8);
    writer.WriteEncodedBytes(alterations, sizeof(alterations), TEXT_ENCODING_UTF8);
    writer.WriteInt(shape, 1);
    writer.WriteInt(position, 1);
    for (int i = 0; i < GetStringCount(); ++i)
        writer.WriteInt(strings[i], 2);
}

} // namespace tv
