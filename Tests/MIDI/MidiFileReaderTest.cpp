#include "../TestData.h"
#include "MidiTestDocument.h"
#include "SmfCheckFiles.h"
#include "SmfListing.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiFileReader.h"
#include "MIDI/MidiFileWriter.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

void Append(Bytes& bytes, std::initializer_list<int> values)
{
    for (int n : values)
        bytes.push_back(static_cast<BYTE>(n));
}

void AppendChunk(Bytes& bytes, const char* pszId, const Bytes& body)
{
    bytes.insert(bytes.end(), pszId, pszId + 4);
    const auto n = static_cast<DWORD>(body.size());
    Append(bytes, {int(n >> 24 & 0xFF), int(n >> 16 & 0xFF), int(n >> 8 & 0xFF), int(n & 0xFF)});
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// A file of the format and division with a track chunk per body.
Bytes Smf(int nFormat, int nDivision, const std::vector<Bytes>& tracks, int nCount = -1)
{
    Bytes bytes;
    if (nCount < 0)
        nCount = static_cast<int>(tracks.size());
    AppendChunk(bytes, "MThd", {0, BYTE(nFormat), BYTE(nCount >> 8), BYTE(nCount), BYTE(nDivision >> 8), BYTE(nDivision)});
    for (const Bytes& track : tracks)
        AppendChunk(bytes, "MTrk", track);
    return bytes;
}

class MidiFileReaderTest : public ::testing::Test {
protected:
    // Writes the bytes to a file and reads it into the document.
    bool ReadBytes(const Bytes& bytes)
    {
        const QString strPath = m_folder.filePath(QStringLiteral("in.mid"));
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        return ReadPath(strPath);
    }

    bool ReadPath(const QString& strPath)
    {
        m_pReader = std::make_unique<CMidiFileReader>(CString(strPath.toUtf8().constData()));
        return m_pReader->Read(doc.midi);
    }

    // The track's events in order, tied pieces and end events included.
    std::vector<CMidiTrackEvent*> Events(CMidiTrack* pTrack) const
    {
        std::vector<CMidiTrackEvent*> events;
        for (CMidiTrackEvent* pEvent = pTrack->GetNextEvent(nullptr); pEvent != nullptr;
             pEvent = pTrack->GetNextEvent(pEvent))
            events.push_back(pEvent);
        return events;
    }

    template <class T>
    std::vector<T*> EventsOf(CMidiTrack* pTrack) const
    {
        std::vector<T*> found;
        for (CMidiTrackEvent* pEvent : Events(pTrack)) {
            if (T* pCast = EventCast<T>(pEvent))
                found.push_back(pCast);
        }
        return found;
    }

    std::vector<CMidiInstrument*> InstrumentsOnChannel(int nChannel) const
    {
        std::vector<CMidiInstrument*> found;
        const CMidiInstrumentSet& set = doc.midi.GetInstrumentSet();
        for (int i = 0; i < set.GetCount(); ++i) {
            if (set.GetInstrument(i)->GetChannel() == nChannel)
                found.push_back(set.GetInstrument(i));
        }
        return found;
    }

    // Saves the document in format 1 and answers the bytes written.
    Bytes SaveFormat1(const std::string& strName)
    {
        doc.midi.SetSmfFormat(1);
        CMidiFileWriter writer(doc.midi);
        const QString strPath = m_folder.filePath(QString::fromStdString(strName + ".mid"));
        EXPECT_TRUE(writer.Save(0, CString(strPath.toUtf8().constData())));
        const CMidiByteBuffer& buffer = writer.GetBuffer();
        return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
    }

    midi_test::RecordingDocument doc;
    std::unique_ptr<CMidiFileReader> m_pReader;
    QTemporaryDir m_folder;
};

// Fixtures written by lilypond and csvmidi, each beside the listing
// Tools/smfcheck made of it: read, written in format 1 and read again,
// every chunk keeps its events (chunk order aside).
TEST_F(MidiFileReaderTest, FixturesReadWriteAndReadBackToTheirListings)
{
    const char* names[] = {"two_staves.midi", "drums.midi", "format0.mid", "format2.mid"};
    for (const char* pszName : names) {
        SCOPED_TRACE(pszName);
        const QString strPath = TestDataPath(QStringLiteral("midi/") + pszName);
        QFile listing(strPath.left(strPath.lastIndexOf('.')) + ".txt");
        ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
        const std::string strExpected = listing.readAll().toStdString();
        QFile fixture(strPath);
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        const QByteArray original = fixture.readAll();
        // The listing made here agrees with the script's on the fixture.
        EXPECT_EQ(midi_test::SmfListing(reinterpret_cast<const BYTE*>(original.constData()), int(original.size())),
                  strExpected);
        ASSERT_TRUE(ReadPath(strPath));
        EXPECT_TRUE(m_pReader->GetErrorText().IsEmpty());

        const std::string strName = QString(pszName).section('.', 0, 0).toStdString();
        const Bytes written = SaveFormat1(strName + "_written");
        const std::string strWritten = midi_test::SmfListing(written.data(), static_cast<int>(written.size()));
        EXPECT_EQ(midi_test::NormalListing(strWritten), midi_test::NormalListing(strExpected));
        CMidiByteBuffer buffer(static_cast<int>(written.size()), written.data());
        midi_test::LeaveForSmfCheck(strName + "_written", buffer, strWritten);

        ASSERT_TRUE(ReadPath(m_folder.filePath(QString::fromStdString(strName + "_written.mid"))));
        const Bytes again = SaveFormat1(strName + "_again");
        EXPECT_EQ(midi_test::NormalListing(midi_test::SmfListing(again.data(), static_cast<int>(again.size()))),
                  midi_test::NormalListing(strWritten));
    }
}

TEST_F(MidiFileReaderTest, FormatZeroFillsOnePartWithChannelInstrumentsAndMergedControllers)
{
    ASSERT_TRUE(ReadPath(TestDataPath(QStringLiteral("midi/format0.mid"))));
    EXPECT_EQ(doc.midi.GetSmfFormat(), 0);
    EXPECT_EQ(doc.midi.GetDivision(), 120);
    ASSERT_EQ(doc.midi.GetPartCount(), 1);
    CMidiPart* pPart = doc.midi.GetPart(0);
    ASSERT_EQ(pPart->GetTrackCount(FALSE), 1);
    CMidiTrack* pTrack = pPart->GetFirstTrack();

    // Programs 0, 5, 0 on channel 1: three instruments; the drums have one.
    const std::vector<CMidiInstrument*> channel1 = InstrumentsOnChannel(0);
    ASSERT_EQ(channel1.size(), 3u);
    EXPECT_EQ(channel1[0]->GetProgram(), 0);
    EXPECT_EQ(channel1[1]->GetProgram(), 5);
    EXPECT_EQ(channel1[2]->GetProgram(), 0);
    const std::vector<CMidiInstrument*> drums = InstrumentsOnChannel(9);
    ASSERT_EQ(drums.size(), 1u);
    EXPECT_TRUE(drums[0]->IsPercussion());
    for (CMidiInstrument* pInstrument : channel1) {
        EXPECT_FALSE(pInstrument->IsPercussion());
        EXPECT_TRUE(pInstrument->IsChannelFixed());
        EXPECT_EQ(pInstrument->GetPort(), 0);
    }
    const auto changes = EventsOf<CMidiProgramChange>(pTrack);
    ASSERT_EQ(changes.size(), 3u);
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i]->GetInstrument(), channel1[i]);
        EXPECT_TRUE(changes[i]->FollowsInstrument());
    }

    // Controller 39 at controller 7's tick is its low byte; a tick later it
    // stays an event of its own.
    const auto controls = EventsOf<CMidiControlEvent>(pTrack);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0]->GetController(), 7);
    EXPECT_EQ(controls[0]->GetAbsoluteTime(), 100);
    EXPECT_EQ(controls[0]->GetValue(), 100 << 7 | 21);
    EXPECT_EQ(controls[1]->GetController(), 39);
    EXPECT_EQ(controls[1]->GetAbsoluteTime(), 101);

    // Two notes of one key end last in, first out; a velocity-0 note-on is
    // a note-off of velocity 64.
    std::vector<CMidiNote*> e4;
    for (CMidiNote* pNote : EventsOf<CMidiNote>(pTrack)) {
        if (pNote->GetKey() == 64 && pNote->GetPrevPiece() == nullptr)
            e4.push_back(pNote);
    }
    ASSERT_EQ(e4.size(), 2u);
    EXPECT_EQ(e4[0]->GetOffVelocity(), 40);
    EXPECT_EQ(e4[1]->GetAbsoluteTime(), 180);
    EXPECT_EQ(e4[1]->GetPlayedDuration(), 60);
    EXPECT_EQ(e4[1]->GetOffVelocity(), 64);
}

TEST_F(MidiFileReaderTest, FormatTwoMakesAPartPerChunkWithTheFirstChunksPartLast)
{
    ASSERT_TRUE(ReadPath(TestDataPath(QStringLiteral("midi/format2.mid"))));
    EXPECT_EQ(doc.midi.GetSmfFormat(), 1);
    ASSERT_EQ(doc.midi.GetPartCount(), 3);
    const char* expected[] = {"Second pattern", "Third pattern", "First pattern"};
    for (int i = 0; i < 3; ++i) {
        const auto names = EventsOf<CMidiTrackNameText>(doc.midi.GetPart(i)->GetFirstTrack());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_STREQ(names[0]->GetString().GetString(), expected[i]);
    }
}

// Shapes no program at hand writes, as bytes.
TEST_F(MidiFileReaderTest, RunningStatusGoesOnAcrossMetaEventsAndPlacesLateTimeSignaturesInTheNextBar)
{
    ASSERT_TRUE(ReadBytes(Smf(1, 96, {{
        0x00, 0x90, 0x3C, 0x40,               // note-on
        0x00, 0xFF, 0x01, 0x01, 0x41,         // text
        0x00, 0x3E, 0x40,                     // running status: another note-on
        0x60, 0xFF, 0x58, 0x04, 4, 2, 24, 8,  // 4/4, one beat into the bar: stays in it
        0x84, 0x40, 0xFF, 0x58, 0x04, 4, 2, 24, 8,  // three beats into the second bar
        0x00, 0x3C, 0x00,                     // the first notes end: no end of track
    }})));
    CMidiTrack* pTrack = doc.midi.GetPart(0)->GetFirstTrack();
    std::vector<CMidiNote*> notes;
    for (CMidiNote* pNote : EventsOf<CMidiNote>(pTrack)) {
        if (pNote->GetPrevPiece() == nullptr)
            notes.push_back(pNote);
    }
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]->GetKey(), 60);
    EXPECT_EQ(notes[1]->GetKey(), 62);
    const auto signatures = EventsOf<CMidiTimeSignature>(pTrack);
    ASSERT_EQ(signatures.size(), 2u);
    // A bar's meter event sits at the bar's start.
    EXPECT_EQ(signatures[0]->GetAbsoluteTime(), 0);
    EXPECT_EQ(signatures[1]->GetAbsoluteTime(), 2 * 384);
    // The track ends without an end-of-track event: the note still pending
    // ends with it.
    EXPECT_EQ(notes[0]->GetTotalDuration(0), 672);
    EXPECT_EQ(notes[1]->GetTotalDuration(0), 672);
}

TEST_F(MidiFileReaderTest, RiffContainersAndUnknownChunksAreSkippedByTheirLength)
{
    Bytes smf = Smf(0, 96, {{0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}});
    Bytes withUnknown = smf;
    withUnknown.resize(14);
    AppendChunk(withUnknown, "XFIH", {1, 2, 3});
    withUnknown.insert(withUnknown.end(), smf.begin() + 14, smf.end());
    ASSERT_TRUE(ReadBytes(withUnknown));
    EXPECT_EQ(EventsOf<CMidiNote>(doc.midi.GetPart(0)->GetFirstTrack()).size(), 1u);

    // "RIFF", size, "RMID", a "LIST" of odd size (padded), then "data".
    Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0,
                  'd', 'a', 't', 'a', BYTE(smf.size()), 0, 0, 0};
    riff.insert(riff.end(), smf.begin(), smf.end());
    ASSERT_TRUE(ReadBytes(riff));
    EXPECT_EQ(m_pReader->GetDataStart(), 32);
    EXPECT_EQ(EventsOf<CMidiNote>(doc.midi.GetPart(0)->GetFirstTrack()).size(), 1u);

    ASSERT_TRUE(ReadBytes(Smf(1, 96, {})));
    EXPECT_EQ(doc.midi.GetPartCount(), 0);
}

TEST_F(MidiFileReaderTest, DamagedAndHostileFilesGiveTheirMessageAndPositionAndLeaveNoParts)
{
    const Bytes noteOn = {0x00, 0x90, 0x3C, 0x40};
    Bytes cutTrack = Smf(1, 96, {noteOn});
    cutTrack.resize(cutTrack.size() - 1);
    Bytes cutHeader = Smf(1, 96, {noteOn});
    cutHeader.resize(19);
    Bytes unknownCut = Smf(1, 96, {}, 1);
    AppendChunk(unknownCut, "XFIH", {1, 2});
    unknownCut[21] = 0x7F;
    Bytes binaryId = Smf(1, 96, {}, 1);
    AppendChunk(binaryId, "\x01\x02\x03\x04", {});
    const Bytes riffWithoutRmid = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const Bytes riffWithoutData = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T', 0, 0, 0, 0};
    const struct {
        const char* name;
        Bytes bytes;
        UINT nText;   // 0: no text
        LONG nPosition;
    } cases[] = {
        {"seven bytes", {'M', 'T', 'h', 'd', 0, 0, 0}, IDS_MIDI_FILE_MISSING, 0},
        {"RIFF without RMID", riffWithoutRmid, 0, 0},
        {"RIFF without data", riffWithoutData, 0, 20},
        {"no MThd", {'M', 'T', 'r', 'k', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}, IDS_NOT_MIDI_FILE, 0},
        {"short MThd", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 1, 0, 1, 0, 96}, IDS_NOT_MIDI_FILE, 0},
        {"division 0", Smf(1, 0, {noteOn}), IDS_NOT_MIDI_FILE, 12},
        {"track chunk past the end", cutTrack, IDS_MIDI_UNEXPECTED_END, 14},
        {"track count beyond the chunks", Smf(1, 96, {noteOn}, 65535), IDS_MIDI_UNEXPECTED_END, 26},
        {"cut chunk header", cutHeader, IDS_MIDI_UNEXPECTED_END, 14},
        {"unknown chunk past the end", unknownCut, IDS_MIDI_UNEXPECTED_END, 14},
        {"chunk id of binary bytes", binaryId, IDS_MIDI_WRONG_TRACK_HEADER, 14},
        {"running status at the start", Smf(1, 96, {{0x00, 0x3C, 0x40}}), IDS_MIDI_WRONG_STATUS, 23},
        {"status F1", Smf(1, 96, {{0x00, 0xF1, 0x00}}), IDS_MIDI_WRONG_STATUS, 23},
        {"status F6", Smf(1, 96, {{0x00, 0xF6}}), IDS_MIDI_WRONG_STATUS, 23},
        {"status FE", Smf(1, 96, {{0x00, 0xFE}}), IDS_MIDI_WRONG_STATUS, 23},
        {"note cut at the chunk end", Smf(1, 96, {{0x00, 0x90, 0x3C}, noteOn}), IDS_MIDI_UNEXPECTED_END, 24},
        {"first delta cut", Smf(1, 96, {{0x81, 0x80}}), IDS_MIDI_UNEXPECTED_END, 22},
        {"delta of five bytes", Smf(1, 96, {{0x00, 0xF0, 0x00, 0x81, 0x81, 0x81, 0x81, 0x00}}),
         IDS_MIDI_UNEXPECTED_END, 25},
        {"meta length beyond the chunk", Smf(1, 96, {{0x00, 0xFF, 0x01, 0x7F, 0x41}, noteOn}),
         IDS_MIDI_UNEXPECTED_END, 26},
        {"meta type cut", Smf(1, 96, {{0x00, 0xFF}}), IDS_MIDI_UNEXPECTED_END, 24},
        {"system exclusive beyond the data", Smf(1, 96, {{0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x01}}),
         IDS_MIDI_UNEXPECTED_END, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadBytes(c.bytes));
        const CString strText = c.nText == 0 ? CString() : LoadStringResource(c.nText);
        EXPECT_STREQ(m_pReader->GetErrorText().GetString(), strText.GetString());
        EXPECT_EQ(m_pReader->GetPosition() - m_pReader->GetDataStart(), c.nPosition);
        EXPECT_EQ(doc.midi.GetPartCount(), 0);
    }
    ASSERT_FALSE(ReadPath(m_folder.filePath(QStringLiteral("missing.mid"))));
    EXPECT_STREQ(m_pReader->GetErrorText().GetString(), LoadStringResource(IDS_MIDI_FILE_MISSING).GetString());
}

// Events of a track that are damaged in themselves: meta data too short
// for its kind or a meter that gives a bar no length refuse the file with
// their message and position; notes a chunk leaves sounding end with it.
TEST_F(MidiFileReaderTest, DamagedEventsGiveTheirMessageOrAreReadWithTheirRepair)
{
    const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
    const auto withEnd = [&end](Bytes track) {
        track.insert(track.end(), end.begin(), end.end());
        return track;
    };
    // The track's data starts at byte 22 of the file; positions count from
    // there on.
    const struct {
        const char* name;
        Bytes track;
        UINT nText;           // 0: the file reads
        LONG nPosition;
        const char* pszEvents;   // when it reads: the first track's events
        int nBars;
    } cases[] = {
        // A meter of no beats or of a denominator beyond a byte gives a bar
        // no length.
        {"meter of power 8", withEnd({0x00, 0xFF, 0x58, 0x04, 4, 8, 24, 8}), IDS_MIDI_WRONG_TIME_SIGNATURE, 4, "", 0},
        {"meter of power 255", withEnd({0x00, 0xFF, 0x58, 0x04, 4, 0xFF, 24, 8}), IDS_MIDI_WRONG_TIME_SIGNATURE, 4,
         "", 0},
        {"meter of no beats", withEnd({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x58, 0x04, 0, 2, 24, 8}),
         IDS_MIDI_WRONG_TIME_SIGNATURE, 8, "", 0},
        {"tempo of length 0", withEnd({0x00, 0xFF, 0x51, 0x00}), IDS_MIDI_WRONG_META_LENGTH, 3, "", 0},
        {"meter of length 0", withEnd({0x00, 0xFF, 0x58, 0x00}), IDS_MIDI_WRONG_META_LENGTH, 3, "", 0},
        {"key of length 0", withEnd({0x00, 0xFF, 0x59, 0x00}), IDS_MIDI_WRONG_META_LENGTH, 3, "", 0},
        {"SMPTE offset of length 0", withEnd({0x00, 0xFF, 0x54, 0x00}), IDS_MIDI_WRONG_META_LENGTH, 3, "", 0},
        {"tempo of length 2", withEnd({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}),
         IDS_MIDI_WRONG_META_LENGTH, 7, "", 0},
        {"meter of length 3", withEnd({0x00, 0xFF, 0x58, 0x03, 4, 2, 24}), IDS_MIDI_WRONG_META_LENGTH, 3, "", 0},
        {"SMPTE offset of length 4", withEnd({0x00, 0xFF, 0x54, 0x04, 1, 2, 3, 4}), IDS_MIDI_WRONG_META_LENGTH, 3, "",
         0},
        {"sequence number of length 1", withEnd({0x00, 0xFF, 0x00, 0x01, 7}), IDS_MIDI_WRONG_META_LENGTH, 3, "", 0},
        // Length 0 leaves a sequence number, a text and an unknown kind
        // empty; a meter of power 7 is a denominator of 128.
        {"sequence number, text and unknown kind of length 0",
         withEnd({0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x00, 0x00, 0xFF, 0x7F, 0x00}), 0, 0,
         "FF00@0=0000 FF01@0= FF7F@0=", 1},
        {"meter of power 7", withEnd({0x00, 0xFF, 0x58, 0x04, 4, 7, 24, 8}), 0, 0, "FF58@0=04071808", 1},
        {"notes sounding at the chunk's end", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3E, 0x40, 0x30, 0x91, 0x40, 0x40},
         0, 0, "60@0+144 62@96+48 64@144+0", 1},
        {"a note sounding before a last delta time", {0x00, 0x90, 0x3C, 0x40, 0x83, 0x00}, 0, 0, "60@0+384", 2},
        {"a note sounding before a last delta no bar may reach", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3E, 0x40, 0xFF,
                                                                  0xFF, 0xFF, 0x7F},
         0, 0, "60@0+96 62@96+0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool bRead = ReadBytes(Smf(1, 96, {c.track}));
        const CString strText = c.nText == 0 ? CString() : LoadStringResource(c.nText);
        EXPECT_STREQ(m_pReader->GetErrorText().GetString(), strText.GetString());
        if (c.nText != 0) {
            EXPECT_FALSE(bRead);
            EXPECT_EQ(m_pReader->GetPosition() - m_pReader->GetDataStart(), 22 + c.nPosition);
            EXPECT_EQ(doc.midi.GetPartCount(), 0);
            continue;
        }
        ASSERT_TRUE(bRead);
        CMidiPart* pPart = doc.midi.GetPart(0);
        std::string strEvents;
        for (CMidiTrackEvent* pEvent : Events(pPart->GetFirstTrack())) {
            auto* pNote = EventCast<CMidiNote>(pEvent);
            const auto* pMeta = EventCast<CMidiMetaEvent>(pEvent);
            std::string strEvent;
            if (pNote != nullptr && pNote->GetStatus() != CMidiTrackEvent::statusNoteOff
                && pNote->GetPrevPiece() == nullptr)
                strEvent = std::to_string(pNote->GetKey()) + "@" + std::to_string(pNote->GetAbsoluteTime()) + "+"
                           + std::to_string(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed));
            else if (pMeta != nullptr && !pEvent->IsEndOfTrack())
                strEvent = "FF" + midi_test::HexBytes({BYTE(pMeta->GetMetaType())}) + "@"
                           + std::to_string(pEvent->GetAbsoluteTime()) + "=" + midi_test::HexBytes(pMeta->GetData());
            if (!strEvent.empty())
                strEvents += (strEvents.empty() ? "" : " ") + strEvent;
        }
        EXPECT_EQ(strEvents, c.pszEvents);
        EXPECT_EQ(pPart->GetBarCount(), c.nBars);
    }
}

// A time past the 32-bit range, or one that would need absurdly many bars,
// drops the track with a warning; the other tracks are read.
TEST_F(MidiFileReaderTest, TracksWithAbsurdTimesAreDroppedWithAWarning)
{
    const Bytes kept = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    Bytes overflow = {0x00, 0x90, 0x40, 0x40};
    for (int i = 0; i < 9; ++i)
        Append(overflow, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00});
    const Bytes manyBars = {0x00, 0x90, 0x40, 0x40, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x40, 0x00};
    // At the longest bars an eighth delta of 2^28 - 1 passes the 32-bit range.
    const struct {
        int nDivision;
        Bytes dropped;
    } cases[] = {{0x7FFF, overflow}, {96, manyBars}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ReadBytes(Smf(1, c.nDivision, {kept, c.dropped})));
        EXPECT_STREQ(m_pReader->GetErrorText().GetString(), LoadStringResource(IDS_MIDI_TRACK_DROPPED).GetString());
        CMidiPart* pPart = doc.midi.GetPart(0);
        ASSERT_EQ(pPart->GetTrackCount(FALSE), 2);
        EXPECT_LE(pPart->GetBarCount(), 20000);
        const auto notes = EventsOf<CMidiNote>(pPart->GetFirstTrack());
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0]->GetPlayedDuration(), 96);
    }
}

// A part holds at most 8,192 bars whatever its track count, so a hostile
// time cannot keep the reader appending bars for minutes: a note in the
// last of them is read, one a bar later drops its track.
TEST_F(MidiFileReaderTest, ATimePastTheLastBarAPartMayHoldDropsItsTrack)
{
    const Bytes kept = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    // At division 96 a 4/4 bar is 384 ticks: 8,191 and 8,192 bars in.
    const struct {
        const char* name;
        Bytes delta;
        bool bDropped;
    } cases[] = {{"last bar", {0x81, 0xBF, 0xFD, 0x00}, false}, {"one bar later", {0x81, 0xC0, 0x80, 0x00}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes late = c.delta;
        Append(late, {0x90, 0x40, 0x40, 0x10, 0x80, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00});
        ASSERT_TRUE(ReadBytes(Smf(1, 96, {kept, late})));
        CMidiPart* pPart = doc.midi.GetPart(0);
        ASSERT_NE(pPart, nullptr);
        if (c.bDropped) {
            EXPECT_STREQ(m_pReader->GetErrorText().GetString(), LoadStringResource(IDS_MIDI_TRACK_DROPPED).GetString());
            EXPECT_LE(pPart->GetBarCount(), 8192);
        } else {
            EXPECT_EQ(pPart->GetBarCount(), 8192);
            const auto notes = EventsOf<CMidiNote>(pPart->GetTrack(1));
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0]->GetAbsoluteTime(), 8191 * 384);
        }
    }
}

void AppendVarLen(Bytes& bytes, DWORD n)
{
    Bytes groups{static_cast<BYTE>(n & 0x7F)};
    for (n >>= 7; n != 0; n >>= 7)
        groups.insert(groups.begin(), static_cast<BYTE>(0x80 | (n & 0x7F)));
    bytes.insert(bytes.end(), groups.begin(), groups.end());
}

int CountMeasures(CMidi& midi)
{
    int nMeasures = 0;
    for (int p = 0; p < midi.GetPartCount(); ++p)
        nMeasures += midi.GetPart(p)->GetBarCount() * midi.GetPart(p)->GetTrackCount(FALSE);
    return nMeasures;
}

// The measures, bars times tracks over all parts, a file may make the
// reader hold grow with its size: a long orchestral score reads whole,
// while a file of a few hundred bytes whose every chunk asks for thousands
// of bars gets the first of them and drops the others with a warning,
// soon.
TEST_F(MidiFileReaderTest, TheMeasuresAFileMayAskForGrowWithItsSize)
{
    // At division 96 a 4/4 bar is 384 ticks.
    const auto farNote = [](int nBar) {
        Bytes track = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00};
        AppendVarLen(track, static_cast<DWORD>(nBar * 384 - 96));
        Append(track, {0x90, 0x40, 0x40, 0x10, 0x80, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00});
        return track;
    };
    // 40 staves of 1,600 bars, each with a note every fourth bar.
    const auto orchestraTrack = [](int nChannel) {
        Bytes track;
        for (int nBar = 0; nBar < 1600; nBar += 4) {
            Append(track, {0x00, 0x90 | nChannel, 0x3C, 0x40, 0x60, 0x80 | nChannel, 0x3C, 0x00});
            AppendVarLen(track, 4 * 384 - 96);
        }
        Append(track, {0xFF, 0x2F, 0x00});
        return track;
    };
    std::vector<Bytes> hostile(12, farNote(8000));
    std::vector<Bytes> orchestra;
    for (int i = 0; i < 40; ++i)
        orchestra.push_back(orchestraTrack(i % 16));
    const struct {
        const char* name;
        Bytes file;
        bool bWhole;
    } cases[] = {
        {"orchestra", Smf(1, 96, orchestra), true},
        {"chunks of their own far out", Smf(2, 96, hostile), false},
        {"tracks far out", Smf(1, 96, hostile), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(ReadBytes(c.file));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        const int nMeasures = CountMeasures(doc.midi);
        EXPECT_LE(nMeasures, (1 << 15) + static_cast<int>(c.file.size()));
        if (c.bWhole) {
            EXPECT_TRUE(m_pReader->GetErrorText().IsEmpty());
            EXPECT_GE(doc.midi.GetPart(0)->GetBarCount(), 1600);
            EXPECT_GE(doc.midi.GetPart(0)->GetTrackCount(FALSE), 40);
        } else {
            EXPECT_STREQ(m_pReader->GetErrorText().GetString(), LoadStringResource(IDS_MIDI_TRACK_DROPPED).GetString());
        }
    }
}

// Notes left sounding until an end far away would each be split into a
// piece per bar: a small file could ask for millions of events. Past what
// a file may ask for (a fixed room and an event per byte) the read
// fails as corrupted, soon and leaving no parts; below it the notes last.
TEST_F(MidiFileReaderTest, FilesAskingForMoreEventsThanTheyCanHoldAreRefusedAsCorrupted)
{
    // Note-ons at tick 0 on successive channels and keys, then a delta time
    // and an end of track, or the chunk's end after that delta.
    const auto heldNotes = [](int nNotes, std::initializer_list<int> delta, bool bEndOfTrack) {
        Bytes track;
        for (int i = 0; i < nNotes; ++i)
            Append(track, {0x00, 0x90 | (i / 128 % 16), i % 128, 0x40});
        Append(track, delta);
        if (bEndOfTrack)
            Append(track, {0xFF, 0x2F, 0x00});
        return track;
    };
    // At division 120 a 4/4 bar is 480 ticks: 1,000,000 ticks are 2,084 bars.
    const std::initializer_list<int> million = {0xBD, 0x84, 0x40};
    const struct {
        const char* name;
        Bytes track;
        bool bRead;
        size_t nPieces;
    } cases[] = {
        {"500 notes to an end of track", heldNotes(500, million, true), false, 0},
        {"500 notes to the chunk's end", heldNotes(500, million, false), false, 0},
        {"50 notes to an end of track", heldNotes(50, million, true), true, 50 * 2084},
        {"500 notes over one bar", heldNotes(500, {0x83, 0x60}, true), true, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.track.size(), 2100u);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadBytes(Smf(0, 120, {c.track})), c.bRead);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        if (!c.bRead) {
            EXPECT_STREQ(m_pReader->GetErrorText().GetString(), LoadStringResource(IDS_FILE_CORRUPTED).GetString());
            EXPECT_EQ(doc.midi.GetPartCount(), 0);
            continue;
        }
        EXPECT_TRUE(m_pReader->GetErrorText().IsEmpty());
        const auto notes = EventsOf<CMidiNote>(doc.midi.GetPart(0)->GetFirstTrack());
        ASSERT_EQ(notes.size(), c.nPieces);
        EXPECT_EQ(notes.front()->GetPlayedDuration(), 480);
        EXPECT_EQ(notes.back()->GetAbsoluteTime() + notes.back()->GetPlayedDuration(), c.nPieces > 500 ? 1000000 : 480);
    }
}

// A header that counts no tracks reads as an empty document only when no
// track chunk follows it; with track chunks it contradicts the file.
TEST_F(MidiFileReaderTest, AHeaderCountingNoTracksBeforeTrackChunksIsRefused)
{
    const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    Bytes afterForeign = Smf(1, 96, {}, 0);
    AppendChunk(afterForeign, "XFIH", {1, 2});
    AppendChunk(afterForeign, "MTrk", note);
    Bytes foreignOnly = Smf(1, 96, {}, 0);
    AppendChunk(foreignOnly, "XFIH", {1, 2});
    const struct {
        const char* name;
        Bytes bytes;
        bool bRead;
    } cases[] = {
        {"two track chunks", Smf(1, 96, {note, note}, 0), false},
        {"a track chunk after another chunk", afterForeign, false},
        {"no chunk", Smf(1, 96, {}, 0), true},
        {"another chunk only", foreignOnly, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadBytes(c.bytes), c.bRead);
        EXPECT_EQ(doc.midi.GetPartCount(), 0);
        if (c.bRead) {
            EXPECT_TRUE(m_pReader->GetErrorText().IsEmpty());
        } else {
            EXPECT_STREQ(m_pReader->GetErrorText().GetString(), LoadStringResource(IDS_FILE_CORRUPTED).GetString());
            EXPECT_EQ(m_pReader->GetPosition() - m_pReader->GetDataStart(), 10);
        }
    }
}

} // namespace
} // namespace tv
