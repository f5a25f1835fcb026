/*
 * Tests the byte buffer and the writer that turns a MIDI document into a Standard MIDI File. The
 * buffer tests write, rewind and read back numbers, strings, chunk headers and whole files. The
 * writer tests build a small document, save it to a temporary folder and compare the result with
 * hand-worked hex dumps. In the main fixture, Save also compares the file on disk with the
 * writer's buffer and passes the bytes on with a text listing of the expected events. The last
 * tests cover saves that fail, which must leave the old file as it was, and a score whose repeats
 * are written out in playing order.
 */
#include "../FileSizeLimit.h"
#include "MidiPlayOrderScore.h"
#include "MidiTestDocument.h"
#include "SmfCheckFiles.h"
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiFileWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// "4D 54 ..": the bytes in upper-case hex, spaced.
std::string SpacedHex(const BYTE* pBytes, int nLength)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < nLength; ++i) {
        if (i > 0)
            text += ' ';
        // BYTE is unsigned, so the shift leaves 0 to 15 and the index stays inside DIGITS: 0x4D
        // gives '4' and then 'D'.
        text += DIGITS[pBytes[i] >> 4];
        text += DIGITS[pBytes[i] & 0xF];
    }
    return text;
}

std::string SpacedHex(const CMidiByteBuffer& buffer)
{
    return SpacedHex(buffer.GetData(), buffer.GetLength());
}

QByteArray ReadWholeFile(const QString& strPath)
{
    QFile file(strPath);
    // A file that can't be opened gives the same empty array as an empty file, so a caller that
    // needs the difference has to check for it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(MidiByteBufferTest, VariableLengthQuantitiesWriteAndReadBack)
{
    // A quantity is stored in groups of seven bits, highest first, with the top bit set on each
    // byte but the last. 200 is 1 * 128 + 72, hence 81 48. The other values sit on both sides of
    // the points where a byte is added, up to 0x0FFFFFFF, the most that four groups hold.
    const struct {
        DWORD dwValue;
        const char* bytes;
    } cases[] = {
        {0, "00"},
        {0x7F, "7F"},
        {0x80, "81 00"},
        {200, "81 48"},
        {0x3FFF, "FF 7F"},
        {0x4000, "81 80 00"},
        {0x0FFFFFFF, "FF FF FF 7F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwValue);
        CMidiByteBuffer buffer;
        ASSERT_TRUE(buffer.WriteVarLen(c.dwValue));
        EXPECT_EQ(SpacedHex(buffer), c.bytes);
        // Writing moved the cursor past the new bytes, so it must go back before they can be read.
        buffer.SetCursor(0);
        // A value that none of the cases expects, so a read that reports success without storing
        // anything is noticed.
        DWORD dwRead = 12345;
        ASSERT_TRUE(buffer.ReadVarLen(dwRead));
        EXPECT_EQ(dwRead, c.dwValue);
        EXPECT_EQ(buffer.GetRemaining(), 0);
    }
    // Data that ends inside a quantity, or one longer than four bytes, is
    // damaged: the cursor stays.
    for (const std::vector<BYTE>& bytes : {std::vector<BYTE>{0x81}, std::vector<BYTE>{0xFF, 0xFF, 0xFF},
                                           std::vector<BYTE>{0x81, 0x80, 0x80, 0x80, 0x00}, std::vector<BYTE>{}}) {
        // The inputs are one and three bytes that all announce a further byte, four such bytes
        // followed by a fifth, and no bytes at all.
        CMidiByteBuffer buffer(static_cast<int>(bytes.size()), bytes.data());
        DWORD dwRead = 7;
        EXPECT_FALSE(buffer.ReadVarLen(dwRead)) << bytes.size();
        // The caller's variable keeps its value when the read fails.
        EXPECT_EQ(dwRead, 7u);
        EXPECT_EQ(buffer.GetCursor(), 0);
    }
}

TEST(MidiByteBufferTest, NumbersStringsAndChunkHeaders)
{
    CMidiByteBuffer buffer;
    ASSERT_TRUE(buffer.WriteString("MTrk"));
    ASSERT_TRUE(buffer.WriteInt32BE(0x01020304));
    ASSERT_TRUE(buffer.WriteInt16BE(0x0A0B));
    ASSERT_TRUE(buffer.WriteString(""));
    // Four letters, four bytes and two bytes, with the highest byte of a number first. The empty
    // string added nothing, not even a terminator.
    EXPECT_EQ(SpacedHex(buffer), "4D 54 72 6B 01 02 03 04 0A 0B");

    buffer.SetCursor(0);
    DWORD dwLength = 0;
    // The tag asked for spells "MThd" but the buffer starts with "MTrk". The refusal must not move
    // the cursor, or the matching read below would start in the wrong place.
    EXPECT_FALSE(buffer.ReadChunkHeader(0x4D546864, dwLength));
    EXPECT_EQ(buffer.GetCursor(), 0);
    ASSERT_TRUE(buffer.ReadChunkHeader(0x4D54726B, dwLength));
    EXPECT_EQ(dwLength, 0x01020304u);
    // Two bytes left: too few for a header, a 32-bit number or a string of 3.
    EXPECT_FALSE(buffer.ReadChunkHeader(0x4D54726B, dwLength));
    // A short read answers 0 or an empty string, which could also be real data. The unmoved cursor
    // at 8, checked below, is what shows that nothing was consumed.
    EXPECT_EQ(buffer.ReadInt32LE(), 0u);
    EXPECT_EQ(buffer.ReadString(3), CString());
    EXPECT_EQ(buffer.ReadString(0), CString());
    EXPECT_EQ(buffer.GetCursor(), 8);
    buffer.SetCursor(0);
    EXPECT_EQ(buffer.ReadString(4), CString("MTrk"));
    // The same four bytes 01 02 03 04 taken lowest byte first, the reverse of the order they were
    // written in.
    EXPECT_EQ(buffer.ReadInt32LE(), 0x04030201u);

    // The length follows a resize; the cursor stays inside.
    EXPECT_TRUE(buffer.Resize(6));
    EXPECT_EQ(buffer.GetLength(), 6);
    // The cursor stood at 8 after the string and the number, so shrinking to 6 bytes pulls it back
    // to the new end.
    EXPECT_EQ(buffer.GetCursor(), 6);
    buffer.SetCursor(2);
    // Room is counted from the cursor: 2 + 10 needs 12 bytes, so the length grows from 6 to 12.
    // The next call needs only 2 + 3 = 5, and the buffer is not cut down to that.
    buffer.EnsureRoom(10);
    EXPECT_EQ(buffer.GetLength(), 12);
    buffer.EnsureRoom(3);
    EXPECT_EQ(buffer.GetLength(), 12);
    EXPECT_TRUE(buffer.Resize(0));
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.GetCursor(), 0);
}

TEST(MidiByteBufferTest, FilesLoadSaveAndAppendTheBytesUnchanged)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const CString strPath(folder.filePath("bytes.bin").toUtf8().constData());
    // A carriage return with line feed, a zero and 0x1A are bytes that text-mode file access or
    // string handling could change or stop at.
    const BYTE bytes[] = {0x0D, 0x0A, 0x00, 0x1A, 0xFF};
    CMidiByteBuffer written(5, bytes);
    written.SetFileName(strPath);
    ASSERT_TRUE(written.SaveFile(TRUE));
    // TRUE replaces the file's contents and FALSE adds to them, so the five bytes are then in the
    // file twice.
    ASSERT_TRUE(written.SaveFile(FALSE));
    CMidiByteBuffer read(strPath);
    ASSERT_TRUE(read.LoadFile());
    EXPECT_EQ(SpacedHex(read), "0D 0A 00 1A FF 0D 0A 00 1A FF");
    ASSERT_TRUE(written.SaveFile(TRUE));
    // Loading into a buffer that already holds ten bytes replaces them, so the length falls to 5.
    ASSERT_TRUE(read.LoadFile());
    EXPECT_EQ(read.GetLength(), 5);
    // The folder "none" is never created, so the path can be neither read nor written, whichever
    // way the save opens it.
    CMidiByteBuffer missing(CString(folder.filePath("none/x.bin").toUtf8().constData()));
    EXPECT_FALSE(missing.LoadFile());
    EXPECT_FALSE(missing.SaveFile(TRUE));
    EXPECT_FALSE(missing.SaveFile(FALSE));

    read.FormatError(IDS_AT_POSITION, {"1F"});
    EXPECT_FALSE(read.GetErrorText().IsEmpty());
}

// A MIDI-only document of two 4/4 bars at division 120: the part's first
// track and a second track, an instrument on channel 2.
class MidiFileWriterTest : public ::testing::Test {
protected:
    // The track kept here is the part's second one, index 1. Tests that need the first track fetch
    // it from the part.
    MidiFileWriterTest() : m_pTrack(midi_test::AddPartWithTrack(doc, 2))
    {
        m_pInstrument =
            doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
        // Channels count from 0 here, so 2 appears as the low digit of the status bytes: C2 for a
        // program change, 92 for note on and 82 for note off.
        m_pInstrument->SetChannel(2);
        m_pInstrument->SetChannelFixed(TRUE);
    }

    // nOffset counts ticks from the start of the bar. A 4/4 bar at division 120 has 480 ticks, so
    // offset 0 in bar 1 is tick 480 of the file.
    CMidiNote* AddNote(CMidiTrack* pTrack, int nBar, int nOffset, int nKey, int nLength, int nVelocity = 100)
    {
        auto* pNote = static_cast<CMidiNote*>(pTrack->GetMeasureByIndex(nBar)->AddEvent(
            std::make_unique<CMidiNote>(doc.midi.NextObjectId(), nKey, nVelocity, nOffset, nLength)));
        pNote->SetInstrument(m_pInstrument);
        return pNote;
    }

    CMidiProgramChange* AddProgram(CMidiTrack* pTrack, int nBar, int nOffset, int nProgram)
    {
        auto pChange = std::make_unique<CMidiProgramChange>(doc.midi.NextObjectId());
        pChange->SetProgram(nProgram);
        // The first offset is the time played and the second the time written. Both are set alike,
        // so the change falls on the same tick in either kind of save.
        pChange->SetOffsets(nOffset, nOffset);
        auto* pAdded = static_cast<CMidiProgramChange*>(pTrack->GetMeasureByIndex(nBar)->AddEvent(std::move(pChange)));
        // The measure owns the event after the move and pChange is empty, so the instrument is set
        // through the pointer that AddEvent returned.
        pAdded->SetInstrument(m_pInstrument);
        return pAdded;
    }

    // Saves in the format and kind; the bytes, which the file holds too.
    std::string Save(int nFormat, int nKind, const std::string& strName, const std::string& strListing)
    {
        doc.midi.SetSmfFormat(nFormat);
        CMidiFileWriter writer(doc.midi);
        const QString strPath = m_folder.filePath(QString::fromStdString(strName + ".mid"));
        EXPECT_TRUE(writer.Save(nKind, CString(strPath.toUtf8().constData())));
        const CMidiByteBuffer& buffer = writer.GetBuffer();
        const QByteArray file = ReadWholeFile(strPath);
        EXPECT_EQ(file, QByteArray(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()));
        midi_test::LeaveForSmfCheck(strName, buffer, strListing);
        return SpacedHex(buffer);
    }

    // Must stay declared before m_pTrack: members are initialised in this order, and the track
    // pointer comes from building a part in this document.
    midi_test::RecordingDocument doc;
    CMidiTrack* m_pTrack;
    CMidiInstrument* m_pInstrument = nullptr;
    QTemporaryDir m_folder;
};

TEST_F(MidiFileWriterTest, FormatOneWritesTheFirstTrackAndEveryOtherTrackInItsOwnChunk)
{
    AddProgram(m_pTrack, 0, 0, 5);
    AddNote(m_pTrack, 0, 0, 60, 128);
    AddNote(m_pTrack, 1, 0, 62, 60, 90);
    // A note line in the listing gives channel, key, start tick, length and velocity. Times there
    // count from the start of the track, while the bytes hold the distance from the event before.
    const std::string strBytes = Save(1, 0, "format1", "format 1 division 120 tracks 2\n"
                                                        "track 0\n0 FF 2F\n"
                                                        "track 1\n0 C2 05\nnote 2 60 0 128 100\nnote 2 62 480 60 90\n"
                                                        "540 FF 2F\n");
    // The first note ends at tick 128 and the second starts at 480, so the delta is 352 = 2 * 128
    // + 96, written 82 60. The note off repeats the velocity of its note on. The chunk length 0x19
    // counts the 25 bytes after it, end of track included.
    EXPECT_EQ(strBytes, "4D 54 68 64 00 00 00 06 00 01 00 02 00 78 "
                        "4D 54 72 6B 00 00 00 04 00 FF 2F 00 "
                        "4D 54 72 6B 00 00 00 19 "
                        "00 C2 05 00 92 3C 64 81 00 82 3C 64 "
                        "82 60 92 3E 5A 3C 82 3E 5A 00 FF 2F 00");

    // An event for a chunk that is not there, or none at all, is refused.
    CMidiFileWriter writer(doc.midi);
    ASSERT_TRUE(writer.Save(0, CString(m_folder.filePath("again.mid").toUtf8().constData())));
    const CMidiTrackEvent* pNote = m_pTrack->GetMeasureByIndex(0)->GetEvent(0);
    // The document gives two chunks, so index 2 is the first one past the end.
    EXPECT_FALSE(writer.WriteEvent(2, pNote, 0));
    EXPECT_FALSE(writer.WriteEvent(-1, pNote, 0));
    EXPECT_FALSE(writer.WriteEvent(1, nullptr, 0));
    EXPECT_TRUE(writer.WriteEvent(1, pNote, 600));
}

TEST_F(MidiFileWriterTest, FormatZeroMergesTheTracksWithOneEndOfTrackAtTheLaterTime)
{
    CMidiTrack* pFirst = doc.midi.GetPart(0)->GetTrack(0);
    AddProgram(pFirst, 0, 0, 7);
    AddNote(m_pTrack, 0, 0, 60, 10);
    // Both end times lie before the note at 480 to 490, so neither may be used: the merged track
    // can't end before its last event.
    pFirst->SetEndOfTrack(300);
    m_pTrack->SetEndOfTrack(200);
    AddNote(m_pTrack, 1, 0, 61, 10);
    const std::string strBytes = Save(0, 0, "format0", "format 0 division 120 tracks 1\n"
                                                        "track 0\n0 C2 07\nnote 2 60 0 10 100\nnote 2 61 480 10 100\n"
                                                        "490 FF 2F\n");
    // The second note starts 470 ticks after the first one ends at 10, and 470 = 3 * 128 + 86
    // gives 83 56.
    EXPECT_EQ(strBytes, "4D 54 68 64 00 00 00 06 00 00 00 01 00 78 "
                        "4D 54 72 6B 00 00 00 18 "
                        "00 C2 07 00 92 3C 64 0A 82 3C 64 "
                        "83 56 92 3D 64 0A 82 3D 64 00 FF 2F 00");

    // Without later events the end of track keeps its own time.
    m_pTrack->GetMeasureByIndex(1)->DeleteAllEvents(TRUE);
    const std::string strShorter = Save(0, 0, "format0-end", "format 0 division 120 tracks 1\n"
                                                             "track 0\n0 C2 07\nnote 2 60 0 10 100\n300 FF 2F\n");
    // The last event is now at 10 and the later of the two end times is 300. The difference 290 =
    // 2 * 128 + 34 gives 82 22.
    EXPECT_EQ(strShorter.substr(strShorter.size() - 14), "82 22 FF 2F 00");
}

TEST_F(MidiFileWriterTest, AsWrittenTheFileTakesWrittenTimesAndVelocitiesAndTheMeasuresKeepTheirOrder)
{
    CMidiNote* pEarly = AddNote(m_pTrack, 0, 0, 60, 10);
    CMidiNote* pLate = AddNote(m_pTrack, 0, 100, 64, 10);
    // Played first, written last.
    pLate->SetOffsets(5, 200);
    // Played velocity 70 and written velocity 50 differ so that the bytes 46 and 32 show which one
    // a save took.
    pLate->SetVelocities(70, 50, FALSE);
    pEarly->SetOffsets(20, 20);
    CMidiMeasure* pMeasure = m_pTrack->GetMeasureByIndex(0);
    // The offsets changed after the notes were added, so the measure has to be sorted again to put
    // the note played at 5 before the one played at 20.
    pMeasure->SortEvents();
    ASSERT_EQ(pMeasure->GetEvent(0), pLate);

    const std::string strPlayed = Save(1, 0, "played", "format 1 division 120 tracks 2\ntrack 0\n0 FF 2F\ntrack 1\n"
                                                       "note 2 64 5 10 70\nnote 2 60 20 10 100\n30 FF 2F\n");
    EXPECT_NE(strPlayed.find("05 92 40 46 0A 82 40 46 05 92 3C 64"), std::string::npos) << strPlayed;
    const std::string strWritten = Save(1, 1, "written", "format 1 division 120 tracks 2\ntrack 0\n0 FF 2F\ntrack 1\n"
                                                         "note 2 60 20 10 100\nnote 2 64 200 10 50\n210 FF 2F\n");
    // In written order the note at 20 ends at 30 and the next starts at 200. The gap of 170 = 128
    // + 42 is written 81 2A.
    EXPECT_NE(strWritten.find("14 92 3C 64 0A 82 3C 64 81 2A 92 40 32 0A 82 40 32"), std::string::npos) << strWritten;
    // The save in written order must work without re-sorting the measure itself, or the document
    // would be changed by being saved.
    EXPECT_EQ(pMeasure->GetEvent(0), pLate);
}

TEST_F(MidiFileWriterTest, AnEventBeforeThePreviousOneGetsDeltaZeroWithoutShiftingTheNext)
{
    AddNote(m_pTrack, 0, 470, 60, 5);
    CMidiNote* pEarly = AddNote(m_pTrack, 1, 0, 62, 5);
    // Played before its bar starts, so after the bar before in the walk.
    pEarly->SetOffsets(-20, 0);
    // This note is the one that shows a wrong running time: it must still start at 480 + 10 = 490.
    AddNote(m_pTrack, 1, 10, 64, 5);
    const std::string strBytes = Save(1, 0, "backwards", "format 1 division 120 tracks 2\ntrack 0\n0 FF 2F\n"
                                                         "track 1\nnote 2 60 470 5 100\nnote 2 62 475 0 100\n"
                                                         "note 2 64 490 5 100\n495 FF 2F\n");
    // The early note would run from 460 to 465, but the one before it ended at 475, so its on and
    // off both get delta 0. The next delta is 490 - 475 = 15, or 0F. Counting from 465 instead
    // would give 25 and move that note to 500.
    EXPECT_NE(strBytes.find("83 56 92 3C 64 05 82 3C 64 00 92 3E 64 00 82 3E 64 0F 92 40 64"), std::string::npos)
        << strBytes;
}

TEST_F(MidiFileWriterTest, EveryPartsFirstTrackStaysOutUnlessItHoldsMusic)
{
    // Two parts with two further tracks each: five chunks.
    CMidiPart* pFirstPart = doc.midi.GetPart(0);
    pFirstPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    pFirstPart->GetTrack(2)->AppendMeasure(std::make_unique<CMidiMeasure>(doc.midi.NextObjectId()), nullptr);
    CMidiTrack* pSecondPartTrack = midi_test::AddPartWithTrack(doc, 1);
    CMidiPart* pSecondPart = pSecondPartTrack->GetPart();
    pSecondPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    pSecondPart->GetTrack(2)->AppendMeasure(std::make_unique<CMidiMeasure>(doc.midi.NextObjectId()), nullptr);
    doc.midi.RenumberPartsFrom(0);
    AddNote(pSecondPartTrack, 0, 0, 72, 10);
    // Builds a new writer for each count, so changes made to the document between calls are seen.
    auto chunkCount = [this] {
        doc.midi.SetSmfFormat(1);
        CMidiFileWriter writer(doc.midi);
        return static_cast<int>(writer.CollectTracks().size());
    };
    // There are six tracks, three in each part. The document's first track is written even when
    // empty, while the second part's empty first track is left out.
    EXPECT_EQ(chunkCount(), 5);
    const std::string strBytes =
        Save(1, 0, "five-chunks", "format 1 division 120 tracks 5\ntrack 0\n0 FF 2F\ntrack 1\n0 FF 2F\ntrack 2\n"
                                  "0 FF 2F\ntrack 3\nnote 2 72 0 10 100\n10 FF 2F\ntrack 4\n0 FF 2F\n");
    // The header is 14 bytes, which takes 14 * 2 digits and 13 spaces, 41 characters.
    EXPECT_EQ(strBytes.substr(0, 41), "4D 54 68 64 00 00 00 06 00 01 00 05 00 78");

    // A part read from a format-2 file keeps its music on its first track.
    CMidiTrack* pSecondFirst = pSecondPart->GetTrack(0);
    pSecondFirst->SetEndOfTrack(480);
    // An end-of-track time alone does not count as music. The note added below does, and brings
    // the sixth chunk.
    EXPECT_EQ(chunkCount(), 5);
    AddNote(pSecondFirst, 0, 0, 48, 10);
    EXPECT_EQ(chunkCount(), 6);
}

TEST_F(MidiFileWriterTest, PartsReadFromAFormatTwoFileSaveOneChunkEach)
{
    // The fixture's m_pTrack belonged to a part that is now removed, so the notes below go in
    // through the new parts.
    doc.midi.RemoveAllParts();
    for (int p = 0; p < 3; ++p) {
        CMidiPart* pPart = doc.midi.AddPart(p);
        pPart->AppendBar(TRUE);
        // Key and start both depend on p, so a chunk in the wrong place or a time carried over
        // from another chunk shows in the bytes: the first deltas are 00, 0A and 14.
        AddNote(pPart->GetTrack(0), 0, 10 * p, 60 + p, 10);
    }
    const std::string strBytes = Save(1, 0, "format2-parts", "format 1 division 120 tracks 3\n"
                                                             "track 0\nnote 2 60 0 10 100\n10 FF 2F\n"
                                                             "track 1\nnote 2 61 10 10 100\n20 FF 2F\n"
                                                             "track 2\nnote 2 62 20 10 100\n30 FF 2F\n");
    EXPECT_EQ(strBytes, "4D 54 68 64 00 00 00 06 00 01 00 03 00 78 "
                        "4D 54 72 6B 00 00 00 0C 00 92 3C 64 0A 82 3C 64 00 FF 2F 00 "
                        "4D 54 72 6B 00 00 00 0C 0A 92 3D 64 0A 82 3D 64 00 FF 2F 00 "
                        "4D 54 72 6B 00 00 00 0C 14 92 3E 64 0A 82 3E 64 00 FF 2F 00");
}

// Saves that fail leave the file that was there as it was.
class MidiFileWriterFailureTest : public MidiFileWriterTest {
protected:
    MidiFileWriterFailureTest()
    {
        // Forty notes take at least eight bytes each, far more than the 64 bytes that the
        // size-limit test allows.
        for (int i = 0; i < 40; ++i)
            AddNote(m_pTrack, 0, i * 10, 40 + i, 5);
    }

    // An existing file with its old bytes.
    QString OldFile(const QString& strFolder) const
    {
        const QString strPath = QDir(strFolder).filePath("old.mid");
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old bytes");
        return strPath;
    }
};

TEST_F(MidiFileWriterFailureTest, ASaveIntoAReadOnlyFolderAnswersFalse)
{
    const QString strFolder = m_folder.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(strFolder));
    const QString strPath = OldFile(strFolder);
    // Without write permission on the folder no file can be created, renamed or removed in it,
    // while its contents can still be read.
    ASSERT_TRUE(QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::ExeOwner));
    // Permissions do not hold back the superuser: a folder of a read-only
    // file system stands in then.
    QFile probe(QDir(strFolder).filePath("probe"));
    // If the folder is writable after all, this open creates the file, so it is removed at once
    // and can't disturb the listing at the end.
    const bool bLocked = !probe.open(QIODevice::WriteOnly);
    probe.remove();
    const QString strTarget = bLocked ? strPath : QString("/proc/version");
    const QByteArray before = ReadWholeFile(strTarget);
    // An unreadable target would also give an empty array, and the comparison after the save would
    // then prove nothing.
    ASSERT_FALSE(before.isEmpty());
    CMidiFileWriter writer(doc.midi);
    EXPECT_FALSE(writer.Save(0, CString(strTarget.toUtf8().constData())));
    EXPECT_EQ(ReadWholeFile(strTarget), before);
    // Write permission has to come back, or the temporary folder could not be cleared away when
    // the test ends.
    QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(strFolder).entryList(QDir::Files), QStringList{"old.mid"});
}

TEST_F(MidiFileWriterFailureTest, AFailingWriteLeavesTheOldFileAndNoTemporaryOne)
{
    const QString strPath = OldFile(m_folder.path());
    CMidiFileWriter writer(doc.midi);
    // Starts as true, so only the answer from Save can make the check below pass.
    bool bSaved = true;
    {
        // The limit has a block of its own so that it covers the save but not the checks that
        // follow.
        const FileSizeLimit limit(64);
        ASSERT_TRUE(limit.IsActive());
        bSaved = writer.Save(0, CString(strPath.toUtf8().constData()));
    }
    EXPECT_FALSE(bSaved);
    // The whole song was built in memory and is longer than the limit, so the failure came while
    // writing the file and not before.
    EXPECT_GT(writer.GetBuffer().GetLength(), 64);
    EXPECT_EQ(ReadWholeFile(strPath), QByteArray("old bytes"));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{"old.mid"});
}

// Systems 0 and 1 repeated, then system 2: the bars play 0 1 0 1 2.
TEST(MidiFileWriterPlayOrderTest, RepeatsAreWrittenOutAndATiedNoteEndsAtTheJump)
{
    midi_test::PlayOrderScore score(3, 1);
    score.Repeat(0, 1);
    score.AddNote(1, 0, 0, 60, 100);
    // Tied from bar 1 into bar 2: 80 ticks, then 120.
    score.AddNote(1, 1, 400, 64, 200);
    // Makes sure the tie really has a second half in bar 2. Without it the note's length could not
    // differ between the two passes.
    ASSERT_NE(score.Measure(1, 2)->GetEventCount(), 0);
    score.midi.SetSmfFormat(1);
    QTemporaryDir folder;
    CMidiFileWriter writer(score.midi);
    ASSERT_TRUE(writer.Save(0, CString(folder.filePath("repeat.mid").toUtf8().constData())));
    const std::string strBytes = SpacedHex(writer.GetBuffer());
    midi_test::LeaveForSmfCheck("repeat", writer.GetBuffer(),
                                "format 1 division 120 tracks 2\ntrack 0\n2400 FF 2F\ntrack 1\n"
                                "note 0 60 0 100 100\nnote 0 64 880 80 100\nnote 0 60 960 100 100\n"
                                "note 0 64 1840 200 100\n2400 FF 2F\n");
    // Five bars of 480 ticks end at 2400, written 92 60. In the first pass the tied note starts at
    // 480 + 400 = 880 and stops at the jump at 960, 80 ticks or 50. In the second it starts at
    // 1840 and runs on into bar 2 for the full 200, or 81 48. The end of track then follows 2400 -
    // 2040 = 360 ticks later, 82 68.
    EXPECT_EQ(strBytes, "4D 54 68 64 00 00 00 06 00 01 00 02 00 78 "
                        "4D 54 72 6B 00 00 00 05 92 60 FF 2F 00 "
                        "4D 54 72 6B 00 00 00 28 "
                        "00 90 3C 64 64 80 3C 64 "
                        "86 0C 90 40 64 50 80 40 64 "
                        "00 90 3C 64 64 80 3C 64 "
                        "86 0C 90 40 64 81 48 80 40 64 82 68 FF 2F 00");
}

} // namespace
} // namespace tv
