/*
 * Drives CZuzWriter and CZuzReader against literal bytes and against each other. A typical test
 * fills a writer in memory, compares its buffer with the expected bytes, then hands it to a reader
 * and checks values and positions. Records are framed by BeginRecord and EndRecord, and a writer
 * must have none open before it is saved or copied. Both classes remember failure: a refused write
 * keeps the writer from saving, and a read beyond the data leaves the reader exhausted until it is
 * refilled. The later tests feed in truncated and damaged bytes to check that state.
 */
#include "../FileSizeLimit.h"
#include "IO/ZuzReader.h"
#include "ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using Bytes = ZuzBytes;

// A tag packs its four characters with the first in the highest byte: 's' is 0x73, so "scor"
// begins 0x73. Stored big-endian, the letters therefore appear in reading order in the file.
static_assert(MakeTag("scor") == 0x73636F72);
static_assert(MakeTag("clef") == 0x636C6566);
static_assert(ZUZ_MAGIC == 0x5A555A20);

// Built from pointer and length, so bytes behind an embedded zero would show up in a comparison
// instead of being cut off unnoticed.
std::string StdString(const CString& text)
{
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

TEST(ZuzStream, ValuesAreBigEndianLowOrderBytes)
{
    struct Case {
        int nBytes;
        DWORD dwValue;
        Bytes stored;
    };
    // The width selects the low-order bytes and drops the rest without an error: 0x12345678 at
    // width 1 stores only 0x78.
    const Case cases[] = {
        {1, 0x7F, {0x7F}},
        {1, 0x12345678, {0x78}},
        {2, 0x024A, {0x02, 0x4A}},
        {2, 0xFFFFFFFE, {0xFF, 0xFE}},
        {3, 0x00ABCDEF, {0xAB, 0xCD, 0xEF}},
        {4, 0x12345678, {0x12, 0x34, 0x56, 0x78}},
        {4, 0x80000001, {0x80, 0x00, 0x00, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBytes);
        CZuzWriter writer("");
        EXPECT_TRUE(writer.WriteValue(&c.dwValue, c.nBytes));
        EXPECT_EQ(Written(writer), c.stored);

        // Read back zero-extended: exactly the n low-order bytes.
        CZuzReader reader(writer, nullptr);
        // Width 2 gives (1 << 16) - 1 = 0xFFFF, so 0xFFFFFFFE has to come back as 65534 and not as
        // -2. Width 4 needs its own branch because shifting a 32-bit value by 32 is undefined.
        const DWORD dwMask = c.nBytes == 4 ? 0xFFFFFFFF : (1u << (8 * c.nBytes)) - 1;
        EXPECT_EQ(static_cast<DWORD>(reader.ReadInt(c.nBytes)), c.dwValue & dwMask);
        EXPECT_EQ(reader.GetPosition(), c.nBytes);
        EXPECT_FALSE(reader.IsExhausted());
    }
}

TEST(ZuzStream, SignednessIsTheReadersChoice)
{
    // The same byte patterns appear twice so that a signed and an unsigned read can be compared:
    // FF FE is -2 as a short and 65534 as a word, and 80 is -128 or 128. The reads use up exactly
    // 24 bytes, and reaching the end that way does not count as exhaustion.
    CZuzReader reader = ReaderOver({0x02, 0x4A, 0x02, 0x4A, 0xFF, 0xFE, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x00,
                                    0x7F, 0x7F, 0x80, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(reader.ReadShort(), 0x024A);
    EXPECT_EQ(reader.ReadWord(), 0x024A);
    EXPECT_EQ(reader.ReadShort(), -2);
    EXPECT_EQ(reader.ReadWord(), 0xFFFE);
    EXPECT_EQ(reader.ReadInt(), INT32_MIN);
    EXPECT_EQ(reader.ReadSignedByte(), 0x7F);
    EXPECT_EQ(reader.ReadByte(), 0x7F);
    EXPECT_EQ(reader.ReadSignedByte(), -128);
    EXPECT_EQ(reader.ReadByte(), 0x80);
    EXPECT_EQ(reader.ReadDword(), 0xFFFFFFFFu);
    EXPECT_EQ(reader.ReadInt(), -1);
    EXPECT_FALSE(reader.IsExhausted());
}

TEST(ZuzStream, NonPositiveWidthsMoveThePosition)
{
    CZuzWriter writer("");
    const DWORD dwValue = 0x11223344;
    const BYTE byPatch = 0xEE;
    writer.WriteValue(&dwValue, 4);
    // A negative width steps back without storing anything: the position goes from 4 to 2, and the
    // next byte overwrites 0x33.
    EXPECT_TRUE(writer.WriteValue(&dwValue, -2));
    EXPECT_EQ(writer.GetPosition(), 2);
    writer.WriteValue(&byPatch, 1);
    EXPECT_TRUE(writer.WriteValue(&dwValue, 0));
    // The written content ends at the position, not at the furthest byte ever stored, so 0x44 is
    // no longer part of it.
    EXPECT_EQ(Written(writer), (Bytes{0x11, 0x22, 0xEE}));

    CZuzReader reader(writer, nullptr);
    BYTE by = 0;
    reader.ReadByte();
    reader.ReadByte();
    // Two bytes have been read, so stepping back one makes the next read deliver the second byte,
    // 0x22, again.
    EXPECT_TRUE(reader.ReadRaw(&by, -1));   // peek again
    by = reader.ReadByte();
    EXPECT_EQ(by, 0x22);
    EXPECT_TRUE(reader.ReadRaw(&by, -2));
    EXPECT_EQ(reader.GetPosition(), 0);
    EXPECT_TRUE(reader.CopyBytes(&by, 0));
    EXPECT_EQ(reader.GetPosition(), 0);
    EXPECT_FALSE(reader.IsExhausted());

    // Wider than any integer the format stores.
    DWORD dw = 0;
    // A width above 4 is raised as an HRESULT exception and not reported through the return value,
    // unlike the other failures in these tests.
    EXPECT_THROW(writer.WriteValue(&dw, 5), HRESULT);
    EXPECT_THROW(reader.ReadInt(5), HRESULT);
}

TEST(ZuzStream, HeaderAndRawBytes)
{
    CZuzWriter writer("");
    EXPECT_TRUE(writer.WriteHeader());
    // The header is the four magic bytes followed by the version as two bytes: 0x024A = 2 * 256 +
    // 74 = 586.
    EXPECT_EQ(Written(writer), (Bytes{0x5A, 0x55, 0x5A, 0x20, 0x02, 0x4A}));
    const BYTE rawBytes[] = {'p', 0, 'q'};
    for (const BYTE byte : rawBytes)
        writer.WriteValue(&byte, 1);

    CZuzReader reader(writer, nullptr);
    // A reader made from a writer already carries version 586. Clearing it first proves that
    // ReadHeader takes the number from the bytes.
    reader.SetVersion(0);
    EXPECT_TRUE(reader.ReadHeader());
    EXPECT_EQ(reader.GetMagic(), ZUZ_MAGIC);
    EXPECT_EQ(reader.GetVersion(), 586);
    char copied[3] = {};
    EXPECT_TRUE(reader.ReadRaw(copied, 3));
    EXPECT_EQ(std::memcmp(copied, rawBytes, 3), 0);
}

TEST(ZuzStream, ReaderFromWriterIsAVersion586Stream)
{
    CZuzWriter writer("");
    const LONG nValue = -7;
    writer.WriteValue(&nValue, 4);
    // This address belongs to no object. It is only stored and compared, so the reader must not
    // look into the document it is given.
    auto* pDocument = reinterpret_cast<CDocument*>(0x1000);
    CZuzReader reader(writer, pDocument);
    // The stream holds just the four bytes of the value and no header, so magic and version must
    // be set by the constructor.
    EXPECT_EQ(reader.GetMagic(), ZUZ_MAGIC);
    EXPECT_EQ(reader.GetVersion(), ZUZ_CURRENT_VERSION);
    EXPECT_EQ(reader.GetDocument(), pDocument);
    EXPECT_TRUE(reader.GetPath().IsEmpty());
    EXPECT_EQ(reader.GetPosition(), 0);
    EXPECT_EQ(reader.GetLength(), 4);

    // The path is never loaded here; CopyBufferTo supplies the content instead and returns the
    // number of bytes handed over.
    CZuzReader other("x.zuz", nullptr);
    EXPECT_EQ(writer.CopyBufferTo(other), 4);
    EXPECT_EQ(other.ReadInt(), -7);
    EXPECT_FALSE(other.IsExhausted());
}

// Strings: what each writer call stores, and what each reader form makes of
// stored bytes.
TEST(ZuzStream, StringsAreWrittenAsUtf8)
{
    struct Case {
        const char* name;
        std::string text;
        int nEncoding;
        Bytes stored;
    };
    // A stored string is one encoding byte, a two-byte length and the text. The length counts
    // bytes after conversion: the single Latin-1 byte E9 becomes C3 A9, so 2 is stored.
    const Case cases[] = {
        {"empty", "", TEXT_ENCODING_UTF8, {0x03, 0x00, 0x00}},
        {"UTF-8 as it is", "\xc3\xa9", TEXT_ENCODING_UTF8, {0x03, 0x00, 0x02, 0xC3, 0xA9}},
        {"Latin-1 converted", "\xe9", TEXT_ENCODING_LATIN1, {0x03, 0x00, 0x02, 0xC3, 0xA9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZuzWriter fromStd("");
        EXPECT_TRUE(fromStd.WriteString(c.text, c.nEncoding));
        EXPECT_EQ(Written(fromStd), c.stored);
        CZuzWriter fromCString("");
        EXPECT_TRUE(fromCString.WriteString(CString(c.text), c.nEncoding));
        EXPECT_EQ(Written(fromCString), c.stored);
    }

    CZuzWriter writer("");
    // This call stores the given code as it is, even one that the text cases do not use, and
    // converts nothing.
    EXPECT_TRUE(writer.WriteEncodedBytes("ab", 2, 7));
    EXPECT_EQ(Written(writer), (Bytes{0x07, 0x00, 0x02, 'a', 'b'}));
}

TEST(ZuzStream, StringsReadInEveryForm)
{
    struct Case {
        const char* name;
        // The version decides the layout: from 583 on an encoding byte precedes the length, while
        // at 582 the bytes 00 01 E9 are a length of 1 and one Latin-1 character.
        WORD wVersion;
        Bytes stored;
        int nWanted;
        std::string expected;
    };
    // Codes 2 and 3 differ on invalid UTF-8: code 3 passes the byte FF through, code 2 turns E9
    // into the replacement character EF BF BD. When Latin-1 is wanted, a character it lacks, such
    // as the euro sign, becomes a question mark.
    const Case cases[] = {
        {"UTF-8 round trip", 586,
         {0x03, 0x00, 0x0B, 'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e', 0xF0, 0x9D, 0x84, 0x9E},
         TEXT_ENCODING_UTF8, "Gr\xc3\xbc\xc3\x9f" "e\xf0\x9d\x84\x9e"},
        {"code 3 copied byte for byte", 586, {0x03, 0x00, 0x02, 'a', 0xFF}, TEXT_ENCODING_UTF8, "a\xff"},
        {"empty", 586, {0x03, 0x00, 0x00}, TEXT_ENCODING_UTF8, ""},
        {"Latin-1 code decoded", 583, {0x01, 0x00, 0x01, 0xE9}, TEXT_ENCODING_UTF8, "\xc3\xa9"},
        {"no code byte before 583: Latin-1", 582, {0x00, 0x01, 0xE9}, TEXT_ENCODING_UTF8, "\xc3\xa9"},
        {"code 2 valid UTF-8 unchanged", 586, {0x02, 0x00, 0x02, 0xC3, 0xA9}, TEXT_ENCODING_UTF8, "\xc3\xa9"},
        {"code 2 invalid byte replaced", 586, {0x02, 0x00, 0x02, 'a', 0xE9}, TEXT_ENCODING_UTF8,
         "a\xef\xbf\xbd"},
        {"embedded zero ends the text", 586, {0x03, 0x00, 0x03, 'a', 0x00, 'b'}, TEXT_ENCODING_UTF8, "a"},
        {"Latin-1 wanted", 586, {0x03, 0x00, 0x05, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, TEXT_ENCODING_LATIN1,
         "\xe9?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.stored;
        bytes.push_back(0x5C);   // the value after the string

        CZuzReader stdReader = ReaderOver(bytes, c.wVersion);
        // The old content must be replaced, which matters most for the empty string, where a
        // reader that copied nothing would leave it standing.
        std::string text = "stale";
        EXPECT_TRUE(stdReader.ReadString(text, c.nWanted));
        EXPECT_EQ(text, c.expected);
        // Getting 0x5C here shows that the whole stored length was consumed, also where an
        // embedded zero ended the text early.
        EXPECT_EQ(stdReader.ReadByte(), 0x5C);

        CZuzReader stringReader = ReaderOver(bytes, c.wVersion);
        CString strText = "stale";
        EXPECT_TRUE(stringReader.ReadString(strText, c.nWanted));
        EXPECT_EQ(StdString(strText), c.expected);
        EXPECT_EQ(stringReader.GetPosition(), static_cast<LONG>(c.stored.size()));

        CZuzReader bufferReader = ReaderOver(bytes, c.wVersion);
        char buffer[32] = {};
        EXPECT_TRUE(bufferReader.ReadString(buffer, sizeof buffer, c.nWanted));
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(bufferReader.GetPosition(), static_cast<LONG>(c.stored.size()));
        EXPECT_FALSE(bufferReader.IsExhausted());
    }
}

TEST(ZuzStream, FixedBufferStringsKeepTheirTerminator)
{
    // 30 stored bytes into 26: 25 kept, terminated, all 30 passed over.
    CZuzWriter writer("");
    // The text is 26 letters and 4 digits. Its 30 bytes plus the code byte and two length bytes
    // explain the position of 33 after the read.
    writer.WriteString(std::string("abcdefghijklmnopqrstuvwxyz0123"), TEXT_ENCODING_UTF8);
    const WORD wNext = 0x4242;
    writer.WriteValue(&wNext, 2);
    CZuzReader reader(writer, nullptr);
    char buffer[26];
    // Filling the buffer with a letter makes sure that the terminator found below was put there by
    // the reader.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_TRUE(reader.ReadString(buffer, sizeof buffer, TEXT_ENCODING_UTF8));
    EXPECT_EQ(std::string(buffer), "abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(reader.GetPosition(), 33);

    // A conversion that does not fit leaves the stored bytes.
    const Bytes latin = {0x01, 0x00, 0x02, 0xE9, 0xE9};
    // Each E9 grows to two bytes, so the converted text needs 4 bytes and a terminator. A buffer
    // of 4 is one too small and receives the two stored bytes; a buffer of 5 receives the
    // converted text.
    CZuzReader tight = ReaderOver(latin);
    char small[4] = {};
    tight.ReadString(small, sizeof small, TEXT_ENCODING_UTF8);
    EXPECT_EQ(std::string(small), "\xe9\xe9");
    CZuzReader roomy = ReaderOver(latin);
    char larger[5] = {};
    roomy.ReadString(larger, sizeof larger, TEXT_ENCODING_UTF8);
    EXPECT_EQ(std::string(larger), "\xc3\xa9\xc3\xa9");

    CZuzReader none = ReaderOver(latin);
    // With no room at all the string is still passed over, 1 + 2 + 2 bytes, so that the next value
    // is read from the right place.
    EXPECT_TRUE(none.ReadString(small, 0, TEXT_ENCODING_UTF8));
    EXPECT_EQ(none.GetPosition(), 5);
}

TEST(ZuzStream, BlocksAndIntegerArrays)
{
    CZuzWriter writer("");
    const BYTE block[] = {1, 2, 3, 4, 5};
    // The same block is stored three times because three ways of reading it follow: into an exact
    // buffer, into a smaller one and into a vector. Each takes 7 bytes, two for the length and
    // five for the content.
    EXPECT_TRUE(writer.WriteBlock(block, 5));
    EXPECT_TRUE(writer.WriteBlock(block, 5));
    EXPECT_TRUE(writer.WriteBlock(block, 5));
    EXPECT_TRUE(writer.WriteBlock(nullptr, 0));
    const std::vector<int> ids = {0, 1, -1, INT32_MAX, INT32_MIN, 0x12345678};
    // An integer array is stored as a two-byte count followed by four bytes for each item, written
    // by hand here because ReadIntArray expects that layout.
    const WORD wCount = static_cast<WORD>(ids.size());
    writer.WriteValue(&wCount, 2);
    for (const int id : ids)
        writer.WriteValue(&id, 4);
    const WORD wEmpty = 0;
    writer.WriteValue(&wEmpty, 2);
    const BYTE byEnd = 0x77;
    writer.WriteValue(&byEnd, 1);
    EXPECT_EQ(Bytes(writer.GetBuffer(), writer.GetBuffer() + 7), (Bytes{0x00, 0x05, 1, 2, 3, 4, 5}));

    CZuzReader reader(writer, nullptr);
    BYTE exact[5] = {};
    EXPECT_EQ(reader.ReadBlock(exact, sizeof exact), 5);
    EXPECT_EQ(std::memcmp(exact, block, 5), 0);

    // A smaller destination takes the front of the block; the rest is skipped.
    BYTE front[3] = {};
    // The return value is the number of bytes copied, 3, not the stored length of 5. The position
    // still moves by the full 7 bytes, from 7 to 14.
    EXPECT_EQ(reader.ReadBlock(front, sizeof front), 3);
    EXPECT_EQ(front[2], 3);
    EXPECT_EQ(reader.GetPosition(), 14);

    // Eight old items against a block of five: the vector has to shrink to the block, and the
    // empty block after it has to clear the vector.
    std::vector<BYTE> vector = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(reader.ReadByteVector(vector));
    EXPECT_EQ(vector, Bytes(block, block + 5));
    EXPECT_TRUE(reader.ReadByteVector(vector));
    EXPECT_TRUE(vector.empty());

    std::vector<int> values = {42};
    EXPECT_TRUE(reader.ReadIntArray(values));
    EXPECT_EQ(values, ids);
    EXPECT_TRUE(reader.ReadIntArray(values));
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(reader.ReadByte(), 0x77);
    EXPECT_FALSE(reader.IsExhausted());
}

TEST(ZuzStream, RecordsCarryTheirPatchedLength)
{
    CZuzWriter writer("");
    writer.WriteHeader();
    // A frame is the tag (4 bytes), the length (2) and the id (4). The length counts the frame too
    // and is filled in by EndRecord: 10 + 4 bytes of body give 0x0E.
    EXPECT_TRUE(writer.BeginRecord(MakeTag("clef"), 0x01020304));
    EXPECT_TRUE(writer.IsRecordOpen());
    const LONG nBody = 0x0A0B0C0D;
    writer.WriteValue(&nBody, 4);
    EXPECT_TRUE(writer.EndRecord());
    EXPECT_FALSE(writer.IsRecordOpen());
    EXPECT_EQ(Bytes(writer.GetBuffer() + 6, writer.GetBuffer() + 20),
              (Bytes{'c', 'l', 'e', 'f', 0x00, 0x0E, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D}));

    // Sequential records of other sizes: an empty body, and one of 300 bytes.
    writer.BeginRecord(MakeTag("meas"), 7);
    EXPECT_TRUE(writer.EndRecord());
    writer.BeginRecord(MakeTag("text"), 8);
    // 297 letters and 3 bytes in front of them make a body of 300, so the record is 310 bytes
    // long, 0x0136, and needs both bytes of its length.
    const std::string text(297, 't');
    writer.WriteString(text, TEXT_ENCODING_UTF8);
    EXPECT_TRUE(writer.EndRecord());
    // Nothing open: nothing patched, and the stream stays usable.
    const Bytes before = Written(writer);
    EXPECT_FALSE(writer.EndRecord());
    EXPECT_EQ(Written(writer), before);
    EXPECT_FALSE(writer.IsFailed());

    CZuzReader reader(writer, nullptr);
    // The records begin behind the 6-byte header, which this test does not read.
    reader.SetPosition(6);
    struct Expected {
        LONG tag;
        WORD nLength;
        LONG id;
    };
    const Expected expected[] = {
        {MakeTag("clef"), 14, 0x01020304}, {MakeTag("meas"), 10, 7}, {MakeTag("text"), 310, 8}};
    for (const Expected& e : expected) {
        ZuzRecordFrame frame;
        const LONG nStart = reader.GetPosition();
        EXPECT_TRUE(reader.ReadRecordFrame(frame));
        EXPECT_EQ(frame.nStart, nStart);
        EXPECT_EQ(frame.tag, e.tag);
        EXPECT_EQ(frame.nLength, e.nLength);
        EXPECT_EQ(frame.id, e.id);
        // The body is not read: the length alone finds the next record.
        reader.SkipToRecordEnd(frame);
        EXPECT_EQ(reader.GetPosition(), nStart + e.nLength);
    }
    EXPECT_EQ(reader.GetRemaining(), 0);
    EXPECT_FALSE(reader.IsExhausted());
}

TEST(ZuzStream, SkippingARecordStopsAtTheStreamEnd)
{
    // A frame claiming 40 bytes in a 14-byte stream.
    CZuzReader reader = ReaderOver({'m', 'e', 'a', 's', 0x00, 0x28, 0, 0, 0, 1, 0xAA, 0xBB, 0xCC, 0xDD});
    ZuzRecordFrame frame;
    EXPECT_TRUE(reader.ReadRecordFrame(frame));
    reader.ReadByte();
    // The frame starts at 0 and claims to end at 40. The move is cut to the 14 bytes that exist.
    reader.SkipToRecordEnd(frame);
    EXPECT_EQ(reader.GetPosition(), 14);
}

TEST(ZuzStream, WhatSixteenBitLengthsCannotHoldIsRefused)
{
    const std::string longest(ZUZ_MAX_LENGTH, 'x');
    const std::string tooLong(ZUZ_MAX_LENGTH + 1, 'x');
    struct Case {
        const char* name;
        // Returns the result of the decisive call, which must be false when the content does not
        // fit. Earlier calls inside a case may succeed.
        std::function<BOOL(CZuzWriter&)> write;
        bool bFits;
    };
    // The limit applies to the bytes stored, not to the text passed in: 40000 Latin-1 characters
    // are below 65535, but as UTF-8 they take 80000 bytes.
    const Case cases[] = {
        {"string of 65535 bytes", [&](CZuzWriter& w) { return w.WriteString(longest, TEXT_ENCODING_UTF8); }, true},
        {"string of 65536 bytes", [&](CZuzWriter& w) { return w.WriteString(tooLong, TEXT_ENCODING_UTF8); }, false},
        {"CString of 65536 bytes",
         [&](CZuzWriter& w) { return w.WriteString(CString(tooLong), TEXT_ENCODING_UTF8); }, false},
        {"Latin-1 text growing beyond 65535 bytes",
         [&](CZuzWriter& w) { return w.WriteString(std::string(40000, '\xe9'), TEXT_ENCODING_LATIN1); }, false},
        {"encoded bytes of 65536",
         [&](CZuzWriter& w) { return w.WriteEncodedBytes(tooLong.data(), ZUZ_MAX_LENGTH + 1, 3); }, false},
        {"block of 65535 bytes", [&](CZuzWriter& w) { return w.WriteBlock(longest.data(), ZUZ_MAX_LENGTH); }, true},
        {"block of 65536 bytes",
         [&](CZuzWriter& w) { return w.WriteBlock(tooLong.data(), ZUZ_MAX_LENGTH + 1); }, false},
        {"record of 65535 bytes",
         [&](CZuzWriter& w) {
             w.BeginRecord(MakeTag("text"), 1);
             // The frame takes 10 bytes and the block's own length 2, so the payload is 65523 and
             // the record comes to exactly 65535. The next case adds one byte and is refused at
             // EndRecord, where the length becomes known.
             w.WriteBlock(longest.data(), ZUZ_MAX_LENGTH - ZUZ_RECORD_FRAME_SIZE - 2);
             return w.EndRecord();
         },
         true},
        {"record of 65536 bytes",
         [&](CZuzWriter& w) {
             w.BeginRecord(MakeTag("text"), 1);
             w.WriteBlock(longest.data(), ZUZ_MAX_LENGTH - ZUZ_RECORD_FRAME_SIZE - 1);
             return w.EndRecord();
         },
         false},
        {"record opened inside another",
         [&](CZuzWriter& w) {
             w.BeginRecord(MakeTag("vert"), 1);
             // Only one record can be open at a time. The second BeginRecord is the call that is
             // refused, so its result is kept while EndRecord is still called.
             const BOOL bNested = w.BeginRecord(MakeTag("stem"), 2);
             w.EndRecord();
             return bNested;
         },
         false},
        {"record moved back into its frame",
         [&](CZuzWriter& w) {
             w.BeginRecord(MakeTag("vert"), 1);
             // The position is 10, right behind the frame, and goes back to 6. A record that ends
             // there would be shorter than its own frame, so EndRecord refuses it.
             w.WriteValue(nullptr, -4);
             return w.EndRecord();
         },
         false},
    };
    const QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("out.zuz");
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Known content at the target path shows later whether a refused save touched the file.
        existing.write("previous");
        existing.close();

        CZuzWriter writer{CString(path)};
        writer.WriteHeader();
        EXPECT_EQ(c.write(writer), c.bFits);
        // The failure stays with the writer after the refused call, and that is what makes
        // SaveToFile decline.
        EXPECT_EQ(writer.IsFailed(), !c.bFits);
        EXPECT_EQ(writer.SaveToFile(), c.bFits);
        // The file is opened again by its path, so it shows whatever the save left there.
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        const QByteArray onDisk = existing.readAll();
        existing.close();
        if (c.bFits) {
            EXPECT_EQ(onDisk.size(), writer.GetPosition());
        } else {
            // The previous document survives a refused save.
            EXPECT_EQ(onDisk, QByteArray("previous"));
            // And no reader ever sees the broken stream.
            CZuzReader reader(writer, nullptr);
            // Handing over a failed writer gives an empty stream that is already exhausted, rather
            // than the part written before the failure.
            EXPECT_EQ(reader.GetLength(), 0);
            EXPECT_TRUE(reader.IsExhausted());
        }
    }
}

TEST(ZuzStream, ARecordLeftOpenIsNeitherSavedNorCopied)
{
    const QTemporaryDir dir;
    CZuzWriter writer(CString(dir.filePath("open.zuz")));
    // Without EndRecord the length in the frame has not been filled in. The save must therefore
    // create no file at all, and the copy must deliver 0 bytes and mark its reader exhausted.
    writer.BeginRecord(MakeTag("part"), 1);
    EXPECT_FALSE(writer.SaveToFile());
    EXPECT_FALSE(QFile::exists(dir.filePath("open.zuz")));
    CZuzReader reader("", nullptr);
    EXPECT_EQ(writer.CopyBufferTo(reader), 0);
    EXPECT_TRUE(reader.IsExhausted());
}

TEST(ZuzStream, AFailedSaveLogsTheFileAndTheCause)
{
    const QTemporaryDir dir;
    const QString missingFolder = dir.filePath("missing/score.zuz");
    // The parent folder does not exist, so the writer's content is fine and only creating the file
    // can fail. The log has to name both the path and that cause.
    CZuzWriter writer{CString(missingFolder)};
    writer.WriteHeader();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(writer.SaveToFile());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(missingFolder.toStdString()), std::string::npos) << log;
    EXPECT_NE(log.find("cannot create the file"), std::string::npos) << log;

    CZuzWriter refused{CString(dir.filePath("refused.zuz"))};
    // Refuse marks the writer as failed from outside, with a reason. The folder exists this time,
    // so the save fails for that mark alone.
    refused.Refuse("a head without a stem");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(refused.SaveToFile());
    const std::string refusedLog = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(refusedLog.find("refused.zuz\" not saved"), std::string::npos) << refusedLog;
}

TEST(ZuzStream, AWriteThatFailsLeavesTheOldFileAsItWas)
{
    const QTemporaryDir dir;
    const QString strPath = dir.filePath("score.zuz");
    {
        // The inner block closes the old file before the writer saves to the same path.
        QFile old(strPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old score");
    }
    CZuzWriter writer{CString(strPath)};
    writer.WriteHeader();
    // The header and 100 integers come to 6 + 400 = 406 bytes, well above the limit of 32 set
    // below, so the save has to fail while writing.
    for (int i = 0; i < 100; ++i)
        writer.WriteInt(i, 4);
    bool bSaved = true;
    {
        // The limit lasts only for this block. The checks that follow run without it, which is why
        // the result is carried out in a variable declared before the block.
        const FileSizeLimit limit(32);
        ASSERT_TRUE(limit.IsActive());
        bSaved = writer.SaveToFile();
    }
    EXPECT_FALSE(bSaved);
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old score"));
    // Apart from the old score the folder must be empty: a save that fails leaves no temporary
    // file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"score.zuz"});
}

TEST(ZuzStream, BufferDoublesBeforeItWouldFill)
{
    CZuzWriter writer("");
    EXPECT_EQ(writer.GetCapacity(), 102400);
    const std::string chunk(65535, 'a');
    writer.WriteEncodedBytes(chunk.data(), 65535, 3);              // 65538 bytes
    // The first string took 65535 + 3 bytes. This one has a payload of 36858, which with its 3
    // leading bytes brings the position to 102399, one short of the capacity.
    writer.WriteEncodedBytes(chunk.data(), 102399 - 65538 - 3, 3); // up to 102399
    ASSERT_EQ(writer.GetPosition(), 102399);
    EXPECT_EQ(writer.GetCapacity(), 102400);
    const BYTE byLast = 0xB7;
    writer.WriteValue(&byLast, 1);
    // The last free byte triggers the growth although it would still have fitted, so the capacity
    // stays greater than the position.
    EXPECT_EQ(writer.GetCapacity(), 204800);
    EXPECT_EQ(writer.GetPosition(), 102400);
    EXPECT_EQ(writer.GetBuffer()[102399], 0xB7);
    // Index 65537 is the last byte of the first string, so this checks that the old content moved
    // along when the buffer grew.
    EXPECT_EQ(writer.GetBuffer()[65537], 'a');

    // A block of the largest size near the end grows the buffer enough.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(writer.WriteBlock(chunk.data(), 65535));
    EXPECT_GT(writer.GetCapacity(), writer.GetPosition());
    CZuzReader reader(writer, nullptr);
    EXPECT_EQ(reader.GetLength(), 102400 + 3 * 65537);
}

TEST(ZuzStream, FilesAndResources)
{
    const QTemporaryDir dir;
    const CString path(dir.filePath("score.zuz"));
    CZuzWriter writer(path);
    writer.WriteHeader();
    writer.BeginRecord(MakeTag("scor"), 1);
    writer.WriteString(std::string("\xc3\xa9t\xc3\xa9"), TEXT_ENCODING_UTF8);
    writer.EndRecord();
    ASSERT_TRUE(writer.SaveToFile());

    CZuzReader reader(path, nullptr);
    ASSERT_TRUE(reader.LoadFile());
    EXPECT_EQ(reader.GetLength(), writer.GetPosition());
    EXPECT_TRUE(reader.ReadHeader());
    EXPECT_EQ(reader.GetVersion(), 586);
    ZuzRecordFrame frame;
    // Reading the frame leaves the position at the start of the body, so the string can be read
    // directly afterwards.
    reader.ReadRecordFrame(frame);
    EXPECT_EQ(frame.tag, MakeTag("scor"));
    CString strText;
    EXPECT_TRUE(reader.ReadString(strText, TEXT_ENCODING_UTF8));
    EXPECT_EQ(strText, "\xc3\xa9t\xc3\xa9");

    // A missing file, a missing resource, a folder and an empty path must all fail in the same way
    // and leave a stream of length 0.
    for (const CString& missing : {CString(dir.filePath("missing.zuz")), CString(":/templates/missing.zuz"),
                                   CString(dir.path()), CString("")}) {
        SCOPED_TRACE(missing.GetString());
        CZuzReader absent(missing, nullptr);
        EXPECT_FALSE(absent.LoadFile());
        EXPECT_EQ(absent.GetLength(), 0);
    }

    // Resources load like files; Qt's widget library carries this one.
    const char* lpszResource = ":/qt-project.org/qmessagebox/images/qtlogo-64.png";
    // Stops the test here if the resource is not linked in, so that its absence is not mistaken
    // for a failure of the reader.
    ASSERT_TRUE(QFile::exists(lpszResource));
    CZuzReader resource(lpszResource, nullptr);
    EXPECT_TRUE(resource.LoadFile());
    EXPECT_EQ(resource.GetLength(), QFile(lpszResource).size());
    // A PNG file begins with the bytes 89 50 4E 47, which read big-endian give this value.
    EXPECT_EQ(resource.ReadDword(), 0x89504E47u);

    CZuzWriter nowhere(CString(dir.filePath("no/such/folder/x.zuz")));
    nowhere.WriteHeader();
    EXPECT_FALSE(nowhere.SaveToFile());
    // A writer without a path serves only as a buffer in memory, and saving it reports failure.
    CZuzWriter memoryOnly("");
    EXPECT_FALSE(memoryOnly.SaveToFile());
}

// A stream holding one of every element, and the reads that take it apart.
struct EveryElement {
    Bytes bytes;

    // The order of the writes is the contract with ReadAll, which takes the elements off in the
    // same sequence. The whole stream is 69 bytes: 6 of header, 10 of frame and 53 of body.
    EveryElement()
    {
        CZuzWriter writer("");
        writer.WriteHeader();
        writer.BeginRecord(MakeTag("stem"), 12);
        const DWORD dwValue = 0xCAFEF00D;
        writer.WriteValue(&dwValue, 4);
        // The same value at widths 4, 2 and 1 is stored as CAFEF00D, F00D and 0D, which are the
        // numbers ReadAll compares with.
        writer.WriteValue(&dwValue, 2);
        writer.WriteValue(&dwValue, 1);
        writer.WriteString(std::string("n\xc3\xa4me"), TEXT_ENCODING_UTF8);
        const BYTE block[] = {1, 2, 3};
        writer.WriteBlock(block, 3);
        writer.WriteBlock(block, 3);
        const WORD wCount = 2;
        writer.WriteValue(&wCount, 2);
        writer.WriteValue(&dwValue, 4);
        writer.WriteValue(&dwValue, 4);
        writer.WriteString(std::string("text"), TEXT_ENCODING_UTF8);
        writer.WriteString(std::string("fixed"), TEXT_ENCODING_UTF8);
        const char raw[] = "RAW";
        // These three letters have no length in front of them, so the reader must know to fetch
        // exactly 3 bytes.
        for (const char ch : std::string(raw))
            writer.WriteValue(&ch, 1);
        writer.EndRecord();
        bytes = Written(writer);
    }

    // Reads it all; false when any read was short.
    static bool ReadAll(CZuzReader& reader)
    {
        bool bOk = reader.ReadHeader();
        ZuzRecordFrame frame;
        // The read stands to the left of the && so that it runs even after an earlier failure.
        // Swapping the operands would skip all reads behind the first short one, and they would no
        // longer be tested on an exhausted stream.
        bOk = reader.ReadRecordFrame(frame) && bOk;
        // A short ReadDword returns 0, which could also be a stored value. Asking for the bytes
        // beforehand is what makes a shortage visible in the result.
        bOk = reader.Require(4) && bOk;
        const DWORD dw = reader.ReadDword();
        bOk = reader.Require(2) && bOk;
        const WORD w = reader.ReadWord();
        bOk = reader.Require(1) && bOk;
        const BYTE by = reader.ReadByte();
        CString strName;
        bOk = reader.ReadString(strName, TEXT_ENCODING_UTF8) && bOk;
        BYTE block[3] = {};
        const int nCopied = reader.ReadBlock(block, sizeof block);
        bOk = nCopied == 3 && bOk;
        std::vector<BYTE> vector;
        bOk = reader.ReadByteVector(vector) && bOk;
        std::vector<int> ids;
        bOk = reader.ReadIntArray(ids) && bOk;
        std::string text;
        bOk = reader.ReadString(text, TEXT_ENCODING_LATIN1) && bOk;
        // Room for three letters and the terminator, so "fixed" arrives shortened although the
        // read succeeds.
        char fixed[4] = {};
        bOk = reader.ReadString(fixed, sizeof fixed, TEXT_ENCODING_UTF8) && bOk;
        char raw[3] = {};
        bOk = reader.ReadRaw(raw, 3) && bOk;
        reader.SkipToRecordEnd(frame);
        // On a cut stream the values are partly zeros or empty, so they are compared only when
        // nothing was short.
        if (bOk) {
            EXPECT_EQ(dw, 0xCAFEF00D);
            EXPECT_EQ(w, 0xF00D);
            EXPECT_EQ(by, 0x0D);
            EXPECT_EQ(strName, "n\xc3\xa4me");
            EXPECT_EQ(vector, (Bytes{1, 2, 3}));
            EXPECT_EQ(ids, (std::vector<int>{static_cast<int>(0xCAFEF00D), static_cast<int>(0xCAFEF00D)}));
            EXPECT_EQ(std::string(fixed), "fix");
            EXPECT_EQ(std::string(raw, 3), "RAW");
        }
        return bOk;
    }
};

TEST(ZuzStream, EveryPrefixOfAStreamFailsCleanly)
{
    const EveryElement whole;
    {
        CZuzReader reader = ReaderOver(whole.bytes);
        EXPECT_TRUE(EveryElement::ReadAll(reader));
        EXPECT_FALSE(reader.IsExhausted());
        EXPECT_EQ(reader.GetRemaining(), 0);
    }
    // Lengths 0 to 68 cut the stream at every possible place. Each byte belongs to some checked
    // read, so even losing only the last raw letter has to make ReadAll return false.
    for (size_t nLength = 0; nLength < whole.bytes.size(); ++nLength) {
        SCOPED_TRACE(nLength);
        CZuzReader reader = ReaderOver(Bytes(whole.bytes.begin(), whole.bytes.begin() + nLength));
        EXPECT_FALSE(EveryElement::ReadAll(reader));
        EXPECT_TRUE(reader.IsExhausted());
    }
}

TEST(ZuzStream, RequireChecksWhatRemainsWithoutMoving)
{
    CZuzReader reader = ReaderOver({1, 2, 3});
    EXPECT_TRUE(reader.Require(3));
    EXPECT_TRUE(reader.Require(0));
    EXPECT_EQ(reader.GetPosition(), 0);
    EXPECT_FALSE(reader.IsExhausted());
    // One byte too many, a negative count, and 85899345880, which does not fit in 32 bits. The
    // loop makes a new reader for each because a failed Require leaves it exhausted.
    for (LONGLONG nBytes : {4LL, -1LL, 0x7FFFFFFFLL * 40}) {
        CZuzReader shortStream = ReaderOver({1, 2, 3});
        EXPECT_FALSE(shortStream.Require(nBytes));
        EXPECT_TRUE(shortStream.IsExhausted());
        // Nothing counts as remaining after the failure, although none of the three bytes was
        // read.
        EXPECT_EQ(shortStream.GetRemaining(), 0);
    }
}

TEST(ZuzStream, DamagedSizesAreRejectedBeforeUse)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<BOOL(CZuzReader&)> read;
    };
    // Each lambda must return false and leave the reader exhausted. Where a call returns a value
    // or nothing, the lambda reports the exhausted state instead.
    const Case cases[] = {
        {"string longer than the rest", {0x03, 0xFF, 0xFF, 'a', 'b'},
         [](CZuzReader& r) {
             std::string text = "stale";
             const BOOL bRead = r.ReadString(text, TEXT_ENCODING_UTF8);
             EXPECT_EQ(text, "");
             return bRead;
         }},
        {"CString longer than the rest", {0x03, 0x00, 0x03, 'a'},
         [](CZuzReader& r) {
             CString text = "stale";
             const BOOL bRead = r.ReadString(text, TEXT_ENCODING_UTF8);
             EXPECT_TRUE(text.IsEmpty());
             return bRead;
         }},
        {"fixed-buffer string longer than the rest", {0x03, 0x00, 0x09, 'a', 'b', 'c'},
         [](CZuzReader& r) {
             char buffer[8] = "stale";
             const BOOL bRead = r.ReadString(buffer, sizeof buffer, TEXT_ENCODING_UTF8);
             EXPECT_EQ(buffer[0], '\0');
             return bRead;
         }},
        {"block longer than the rest", {0x10, 0x00, 1, 2, 3},
         [](CZuzReader& r) {
             BYTE block[4] = {7, 7, 7, 7};
             const int nCopied = r.ReadBlock(block, sizeof block);
             // An oversized block leaves the destination as it was and returns 0, whereas
             // CopyBytes further down clears its destination.
             EXPECT_EQ(block[0], 7);
             return nCopied != 0;
         }},
        {"byte vector longer than the rest", {0xFF, 0xFF, 1},
         [](CZuzReader& r) {
             std::vector<BYTE> bytes = {5};
             const BOOL bRead = r.ReadByteVector(bytes);
             EXPECT_TRUE(bytes.empty());
             return bRead;
         }},
        {"huge integer array count", {0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 2},
         [](CZuzReader& r) {
             // The count of 65535 would need 262140 bytes and 8 are left. The vector must end up
             // empty, without the two items that were there to read.
             std::vector<int> values = {5};
             const BOOL bRead = r.ReadIntArray(values);
             EXPECT_TRUE(values.empty());
             return bRead;
         }},
        {"array one item short", {0x00, 0x02, 0, 0, 0, 1, 0, 0, 0},
         [](CZuzReader& r) {
             // Two items need 8 bytes and 7 follow the count, so the array is refused even though
             // its first item is complete.
             std::vector<int> values;
             return r.ReadIntArray(values);
         }},
        {"value past the end", {0x01, 0x02},
         [](CZuzReader& r) {
             EXPECT_EQ(r.ReadDword(), 0u);
             return !r.IsExhausted();
         }},
        {"raw bytes past the end", {0x01, 0x02},
         [](CZuzReader& r) {
             BYTE raw[3] = {9, 9, 9};
             const BOOL bRead = r.CopyBytes(raw, 3);
             EXPECT_EQ(raw[0], 0);
             return bRead;
         }},
        {"frame past the end", {'c', 'l', 'e', 'f', 0x00, 0x0A, 0x00},
         [](CZuzReader& r) {
             ZuzRecordFrame frame;
             return r.ReadRecordFrame(frame);
         }},
        {"step back before the start", {0x01, 0x02},
         [](CZuzReader& r) {
             BYTE by = 0;
             r.ReadByte();
             // One byte has been read, so stepping back two would lead to -1.
             return r.ReadRaw(&by, -2);
         }},
        {"position set beyond the end", {0x01, 0x02},
         [](CZuzReader& r) {
             // The stream has 2 bytes. Position 2, its end, is still allowed; 3 is the first one
             // outside.
             r.SetPosition(3);
             return !r.IsExhausted();
         }},
        {"skip by a stored 32-bit count", {0xFF, 0xFF, 0xFF, 0xF0, 1, 2},
         [](CZuzReader& r) {
             // Read as unsigned, the count is 4294967280 and runs far beyond the two bytes left.
             // Taken as a signed 32-bit number it would be -16, a step backwards.
             return r.Skip(r.ReadDword());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZuzReader reader = ReaderOver(c.bytes);
        EXPECT_FALSE(c.read(reader));
        EXPECT_TRUE(reader.IsExhausted());

        // The mark stays; reads after it yield zeros.
        reader.SetPosition(reader.GetLength());
        EXPECT_FALSE(reader.Require(4));
        EXPECT_EQ(reader.ReadDword(), 0u);
        EXPECT_TRUE(reader.IsExhausted());
    }
}

// The first failure of a stream is kept with its offset and the record being
// read; later ones change nothing.
TEST(ZuzStream, TheFirstFailureIsRecordedWithWhereItHappened)
{
    // A 'clef' record with id 5 and a 3-byte body, then two bytes.
    const Bytes bytes = Concat({Record(MakeTag("clef"), 5, {1, 2, 3}), {0xAA, 0xBB}});
    struct Case {
        const char* name;
        std::function<void(CZuzReader&)> fail;
        std::string described;
    };
    const Case cases[] = {
        {"read past the end", [](CZuzReader& r) { r.Skip(13); r.ReadInt(); }, "wanted 4 bytes, 2 left at byte 13"},
        {"require past the end", [](CZuzReader& r) { r.Skip(14); r.Require(2); }, "wanted 2 bytes, 1 left at byte 14"},
        {"position outside", [](CZuzReader& r) { r.Skip(3); r.SetPosition(-1); },
         "move to byte -1 outside 0..15 at byte 3"},
        {"damage in a record",
         [](CZuzReader& r) {
             ZuzRecordFrame frame;
             r.ReadRecordFrame(frame);
             // The frame ends at byte 10 and one body byte is read, so the damage is noted at byte
             // 11 together with the tag and id of the record.
             r.ReadByte();
             r.MarkDamaged("value 1 invalid");
         },
         "value 1 invalid at byte 11 in record 'clef' id 5"},
        {"body read past the end of a record",
         [](CZuzReader& r) {
             ZuzRecordFrame frame;
             r.ReadRecordFrame(frame);
             // Four bytes on from 10 is 14, already behind the record's end at 13. The record is
             // still named because SkipToRecordEnd has not been called.
             r.Skip(4);
             r.ReadDword();
         },
         "wanted 4 bytes, 1 left at byte 14 in record 'clef' id 5"},
        {"after the record's end",
         [](CZuzReader& r) {
             ZuzRecordFrame frame;
             r.ReadRecordFrame(frame);
             // This closes the record for the purpose of messages: the same kind of damage is now
             // described by its offset alone.
             r.SkipToRecordEnd(frame);
             r.MarkDamaged("trailing bytes");
         },
         "trailing bytes at byte 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZuzReader reader = ReaderOver(bytes);
        EXPECT_FALSE(reader.GetFailure().IsSet());
        c.fail(reader);
        EXPECT_TRUE(reader.IsExhausted());
        ASSERT_TRUE(reader.GetFailure().IsSet());
        EXPECT_EQ(reader.GetFailure().Describe(), c.described);

        // Later failures, of either kind, leave the first one as it was.
        reader.MarkDamaged("second");
        // Going back to the start lets the frame be requested again, so this also checks that
        // neither a new record nor an excessive skip alters the stored description.
        reader.SetPosition(0);
        ZuzRecordFrame frame;
        reader.ReadRecordFrame(frame);
        reader.Skip(100);
        EXPECT_EQ(reader.GetFailure().Describe(), c.described);
    }

    // A stream read whole records nothing; refilling it forgets a failure.
    CZuzReader whole = ReaderOver(bytes);
    // Skipping exactly to the end is no failure. The single byte asked for after it is the first
    // that does not exist.
    EXPECT_TRUE(whole.Skip(15));
    EXPECT_FALSE(whole.GetFailure().IsSet());
    whole.ReadByte();
    ASSERT_TRUE(whole.GetFailure().IsSet());
    CZuzWriter writer("");
    writer.WriteInt(1, 4);
    // New content from a writer resets the reader as a whole, both the exhausted state and the
    // recorded failure, so the same object can be used again.
    EXPECT_EQ(writer.CopyBufferTo(whole), 4);
    EXPECT_FALSE(whole.IsExhausted());
    EXPECT_FALSE(whole.GetFailure().IsSet());
}

} // namespace
} // namespace tv
