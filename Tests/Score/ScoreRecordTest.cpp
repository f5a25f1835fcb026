/*
 * Checks that the score record survives being written and read, and that damaged or older data is
 * handled field by field. FillScore prepares a score, WrittenBody turns it into bytes, and a
 * second score reads them with a document of its own, so nothing can pass by sharing state with
 * the first. The document matters because its properties are stored inside the score's body.
 * Further tests patch the written bytes directly or read fixture files from several format
 * versions.
 */
#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "../IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/PercussionMap.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "../TestData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <memory>

namespace tv {
namespace {

// The fixture expectations use these two numbers as JSON keys, so they cannot be changed here
// alone.
constexpr UINT PROPERTY_FIXTURE_BOOL = 8241;
constexpr UINT PROPERTY_FIXTURE_INT = 8242;

// A document whose property sets declare two items, as a real document's do.
class CTestScoreDocument : public CScoreDocument {
public:
    CTestScoreDocument()
    {
        // Both sets are created before the items are added, and a document that reads a score
        // needs the same items as the one that wrote it, which is why every test uses this class
        // on both sides.
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        auto pBool = std::make_unique<CPropertyItem_bool>(PROPERTY_FIXTURE_BOOL);
        pBool->Init(true, false);
        m_properties.GetVisibleSet()->AddItem(std::move(pBool));
        auto pInt = std::make_unique<CPropertyItem_int>(PROPERTY_FIXTURE_INT);
        pInt->Init(0, false);
        m_properties.GetVisibleSet()->AddItem(std::move(pInt));
    }
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter;
};

// A score whose every field of the record differs from its default.
void FillScore(CScore& score)
{
    score.SetTitle("Nocturne");
    score.SetComposer("Zoë Ågren");
    // Beat unit, dots and beats per minute, in that order; three different numbers show up a swap.
    score.ApplyDefaultTempo(5, 2, 132);
    score.GetInstrumentTemplates().count = 1;
    score.GetInstrumentTemplates().templates[0].SetName("Viola");
    score.GetInstrumentTemplates().templates[0].program = 41;
    score.GetDrumTrack().AddPattern("Swing", 3);
    score.SetDrumTrackPartId(0);
    score.SetDeviceVolumes(0, 100, 200);
    // The last index used and the largest 16-bit value, with left and right unequal so that
    // exchanging them is noticed.
    score.SetDeviceVolumes(31, 0, 65535);
    score.ApplyParam(0, 1);
}

// A failed write is reported but does not stop the test, so the bytes returned may then be
// incomplete.
ZuzBytes WrittenBody(const CScore& score)
{
    CZuzWriter writer("");
    EXPECT_TRUE(score.WriteBody(writer));
    return Written(writer);
}

TEST(ScoreRecord, BodyRoundTripsAndWritesTheSameBytesAgain)
{
    CTestScoreDocument document;
    // Differs from the 0 a new document starts with, so finding 77 in the other document proves
    // that it came through the bytes.
    document.GetDocumentProperties().SetVisibleInt(PROPERTY_FIXTURE_INT, 77);
    CScore score;
    score.SetDocument(&document);
    FillScore(score);
    const ZuzBytes bytes = WrittenBody(score);

    CTestScoreDocument otherDocument;
    CScore read;
    read.SetDocument(&otherDocument);
    CZuzReader reader = ReaderOver(bytes);
    ASSERT_TRUE(read.ReadBody(reader));
    EXPECT_EQ(reader.GetRemaining(), 0);

    EXPECT_STREQ(read.GetTitle().GetString(), "Nocturne");
    EXPECT_STREQ(read.GetComposer().GetString(), "Zoë Ågren");
    int nUnit = 0, nDots = 0, nBpm = 0;
    read.GetDefaultTempo(nUnit, nDots, nBpm);
    EXPECT_EQ(nUnit, 5);
    EXPECT_EQ(nDots, 2);
    EXPECT_EQ(nBpm, 132);
    EXPECT_EQ(read.GetInstrumentTemplates().count, 1);
    EXPECT_STREQ(read.GetInstrumentTemplates().templates[0].name, "Viola");
    ASSERT_GE(read.GetDrumTrack().GetCount(), 1);
    EXPECT_EQ(read.GetDeviceVolumeLeft(0), 100u);
    EXPECT_EQ(read.GetDeviceVolumeRight(0), 200u);
    EXPECT_EQ(read.GetDeviceVolumeLeft(31), 0u);
    EXPECT_EQ(read.GetParam(0), 1);
    EXPECT_EQ(otherDocument.GetDocumentProperties().GetVisibleInt(PROPERTY_FIXTURE_INT), 77);
    // Writing the copy again also covers fields that have no check of their own above: whatever
    // the reader dropped or altered, and the writer stores, changes the bytes.
    EXPECT_EQ(WrittenBody(read), bytes);
}

TEST(ScoreRecord, WithoutADocumentThePropertiesAndTheirFlagAreLeftOut)
{
    CTestScoreDocument document;
    CScore withDocument;
    withDocument.SetDocument(&document);
    FillScore(withDocument);
    CScore without;
    FillScore(without);

    CZuzWriter propertiesWriter("");
    document.GetDocumentProperties().WriteZuz(propertiesWriter);
    // The size of the properties on their own, plus one for the flag byte that follows them and is
    // left out together with them.
    const size_t nPropertyBytes = static_cast<size_t>(propertiesWriter.GetPosition()) + 1;

    const ZuzBytes full = WrittenBody(withDocument);
    const ZuzBytes shorter = WrittenBody(without);
    // Must hold before the comparison below, which walks the longer buffer by the length of the
    // shorter one.
    ASSERT_EQ(shorter.size() + nPropertyBytes, full.size());
    // Everything up to the properties and everything after the flag agree.
    const auto firstDifference = std::mismatch(shorter.begin(), shorter.end(), full.begin()).first;
    const size_t nAt = static_cast<size_t>(firstDifference - shorter.begin());
    EXPECT_TRUE(std::equal(shorter.begin() + static_cast<std::ptrdiff_t>(nAt), shorter.end(),
                           full.begin() + static_cast<std::ptrdiff_t>(nAt + nPropertyBytes)));
}

TEST(ScoreRecord, TruncatedBodiesAreRejected)
{
    CTestScoreDocument document;
    CScore score;
    score.SetDocument(&document);
    FillScore(score);
    const ZuzBytes bytes = WrittenBody(score);
    // Every shorter length is tried, from an empty body to one that lacks only its final byte, so
    // each field has to report its own lack of data.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        CTestScoreDocument readDocument;
        CScore read;
        read.SetDocument(&readDocument);
        CZuzReader reader = ReaderOver(ZuzBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_FALSE(read.ReadBody(reader));
    }
}

TEST(ScoreRecord, TheReservedBlockIsSkipped)
{
    CTestScoreDocument document;
    CScore score;
    score.SetDocument(&document);
    FillScore(score);
    ZuzBytes bytes = WrittenBody(score);

    // Locate the flag from the end: the drum track, the drum part id, the
    // device volumes, drum pan and volume and the recognition flag follow it.
    CZuzWriter drumTrackWriter("");
    score.GetDrumTrack().WriteToZuz(drumTrackWriter);
    // Drum part id 4 bytes, then 4 for each device, 4 for pan, 4 for volume and 1 for the
    // recognition flag. A field added to the end of the body must be added to this sum, or the
    // flag is looked for in the wrong place.
    const size_t nTail = static_cast<size_t>(drumTrackWriter.GetPosition()) + 4 + 4 * DEVICE_VOLUME_COUNT + 4 + 4 + 1;
    const size_t nFlag = bytes.size() - nTail - 1;
    // Guards the arithmetic above: if the tail were miscounted, the patch would most likely hit
    // some other byte.
    ASSERT_EQ(bytes[nFlag], 0);
    bytes[nFlag] = 1;
    // After a first number come four lists, each led by its count: three single bytes, two items
    // of two bytes, then two lists whose items are a lone 0 or a 1 followed by eight bytes. The
    // items of the third list take 1 and 9 bytes, so the reader cannot skip by count times a fixed
    // size.
    const ZuzBytes block = Concat({Int32(7), Int32(3), {1, 2, 3}, Int32(2), {0, 1, 0, 2},
                                   Int32(2), {0}, {1, 1, 2, 3, 4, 5, 6, 7, 8}, Int32(1), {1, 8, 7, 6, 5, 4, 3, 2, 1}});
    // Goes directly behind the flag; the rest of the body moves back unchanged.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(nFlag + 1), block.begin(), block.end());

    CTestScoreDocument readDocument;
    CScore read;
    read.SetDocument(&readDocument);
    CZuzReader reader = ReaderOver(bytes);
    ASSERT_TRUE(read.ReadBody(reader));
    EXPECT_EQ(reader.GetRemaining(), 0);
    // The volumes lie behind the block, so a skip of the wrong length would give another number
    // here.
    EXPECT_EQ(read.GetDeviceVolumeRight(0), 200u);

    // A block whose count runs past the end is damage, not a skip.
    ZuzBytes damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nFlag + 1));
    const ZuzBytes hugeCount = Concat({Int32(0), Int32(0x7FFFFFFF)});
    damaged.insert(damaged.end(), hugeCount.begin(), hugeCount.end());
    CScore damagedRead;
    damagedRead.SetDocument(&readDocument);
    CZuzReader damagedReader = ReaderOver(damaged);
    EXPECT_FALSE(damagedRead.ReadBody(damagedReader));
}

// Pan and volume a saved score writes: the kept values until the drum
// part has a MIDI part with those controllers, then their coarse bytes.
TEST(ScoreRecord, DrumPanAndVolumeComeFromTheDrumPartsMidiPart)
{
    // Saves the score and reads it into a new one, because the MIDI values are picked up when
    // writing; asking the original score would not show what reaches the file.
    const auto savedPanAndVolume = [](const CScore& score) {
        CTestScoreDocument readDocument;
        CScore read;
        read.SetDocument(&readDocument);
        CZuzReader reader = ReaderOver(WrittenBody(score));
        EXPECT_TRUE(read.ReadBody(reader));
        return std::pair{read.GetDrumPan(), read.GetDrumVolume()};
    };
    CTestScoreDocument document;
    CScore score;
    score.SetDocument(&document);
    CPart* pPart = score.InsertPartAt(0, 1, 2, 3, 4, 5, 6);
    ASSERT_NE(pPart, nullptr);
    score.ApplyDrumTrack(nullptr, pPart);
    EXPECT_EQ(savedPanAndVolume(score), (std::pair{DEFAULT_DRUM_PAN, DEFAULT_DRUM_VOLUME}));

    CMidi midi;
    CMidiPart* pMidiPart = midi.AddPart(0);
    pMidiPart->SyncWith(pPart);
    // Adds a bar without controllers, the case between no MIDI part and one with values: the
    // defaults must still be written.
    pMidiPart->AppendBar(TRUE);
    EXPECT_EQ(savedPanAndVolume(score), (std::pair{DEFAULT_DRUM_PAN, DEFAULT_DRUM_VOLUME}));
    CMidiMeasure* pMeasure = pMidiPart->GetFirstTrack()->GetFirstMeasure();
    ASSERT_NE(pMeasure, nullptr);
    // Controller 10 is pan and 7 is volume. The value has 14 bits with the coarse part in the
    // upper seven: 30 << 7 | 5 is 3845, and 3845 >> 7 gives 30 again. The low bits are non-zero to
    // show that they are dropped.
    pMeasure->AddEvent(std::make_unique<CMidiControlEvent>(midi.NextObjectId(), 10, 30 << 7 | 5));
    pMeasure->AddEvent(std::make_unique<CMidiControlEvent>(midi.NextObjectId(), 7, 90 << 7 | 3));
    // A second volume in the same bar. The expected 90 shows that the first one counts, not the
    // last.
    pMeasure->AddEvent(std::make_unique<CMidiControlEvent>(midi.NextObjectId(), 7, 20 << 7));
    EXPECT_EQ(savedPanAndVolume(score), (std::pair{30, 90}));
    // Undoes the link while the part and the MIDI part both still exist; midi is declared later
    // and so is destroyed before the score.
    pMidiPart->SyncWith(nullptr);
}

// Gives an empty object if the file cannot be opened or is not valid JSON, so callers must check
// for that, or every expected value would quietly be zero or empty.
QJsonObject LoadScoreExpectation(const QString& strName)
{
    QFile file(TestDataPath("zuz/" + strName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The score record of each fixture file, written by an independent encoder:
// every version gate must leave the reader exactly at the record's end.
TEST(ScoreRecord, FixtureFilesOfEveryVersionRead)
{
    // The versions lie on both sides of the change at 576 that is checked at the end of the loop.
    // A failed ASSERT leaves the whole test, so later versions are then not tried.
    for (const int nVersion : {520, 528, 575, 579, 585, 586}) {
        SCOPED_TRACE(nVersion);
        const QString strBase = QString("score_v%1").arg(nVersion);
        const QJsonObject expected = LoadScoreExpectation(strBase + ".json");
        ASSERT_FALSE(expected.isEmpty());
        const QJsonObject expectedScore = expected["score"].toObject();

        CZuzReader reader(CString(TestDataPath("zuz/" + strBase + ".zuz")), nullptr);
        ASSERT_TRUE(reader.LoadFile());
        ASSERT_TRUE(reader.ReadHeader());
        EXPECT_EQ(reader.GetVersion(), nVersion);
        ZuzRecordFrame frame;
        ASSERT_TRUE(reader.ReadRecordFrame(frame));
        EXPECT_EQ(frame.tag, MakeTag("scor"));
        // The record opens with a count and that many 4-byte entries, which ReadBody does not read
        // itself. They must be skipped first, or the body would start at the wrong place.
        const WORD wParts = reader.ReadWord();
        reader.Skip(4LL * wParts);

        CTestScoreDocument document;
        CScore score;
        score.SetDocument(&document);
        ASSERT_TRUE(score.ReadBody(reader));
        // The main check of each round: a gate that reads a field too many or too few for this
        // version ends before or behind the frame's end, even if the values below happen to match.
        EXPECT_EQ(reader.GetPosition(), frame.nStart + frame.nLength);

        EXPECT_EQ(score.GetTitle().ToQString(), expectedScore["title"].toString());
        EXPECT_EQ(score.GetComposer().ToQString(), expectedScore["composer"].toString());
        int nUnit = 0, nDots = 0, nBpm = 0;
        score.GetDefaultTempo(nUnit, nDots, nBpm);
        const QJsonObject tempo = expectedScore["default_tempo"].toObject();
        EXPECT_EQ(nUnit, tempo["beat_unit"].toInt());
        EXPECT_EQ(nDots, tempo["dots"].toInt());
        EXPECT_EQ(nBpm, tempo["bpm"].toInt());
        EXPECT_EQ(score.GetInstrumentTemplates().count, expectedScore["instrument_templates"].toObject()["count"].toInt());
        EXPECT_EQ(score.GetTextStyles().GetSize(), expectedScore["text_styles"].toArray().size());
        EXPECT_EQ(score.GetDrumTrackPartId(), nVersion > 512 ? expectedScore["drum_track_part_file_id"].toInt() : 0);
        EXPECT_EQ(score.GetParam(0), expectedScore["fresh_recognition_flag"].toInt());
        const QJsonArray left = expectedScore["device_volumes"].toObject()["left"].toArray();
        const QJsonArray right = expectedScore["device_volumes"].toObject()["right"].toArray();
        for (int i = 0; i < DEVICE_VOLUME_COUNT; ++i) {
            EXPECT_EQ(static_cast<int>(score.GetDeviceVolumeLeft(i)), left[i].toInt());
            EXPECT_EQ(static_cast<int>(score.GetDeviceVolumeRight(i)), right[i].toInt());
        }
        const QJsonObject drum = expectedScore["drum_instrument"].toObject();
        // An expectation without drum values stands for a record that has none, and the score must
        // then report its defaults.
        EXPECT_EQ(score.GetDrumPan(), drum.isEmpty() ? DEFAULT_DRUM_PAN : drum["pan"].toInt());
        EXPECT_EQ(score.GetDrumVolume(), drum.isEmpty() ? DEFAULT_DRUM_VOLUME : drum["volume"].toInt());
        const QJsonObject properties = expectedScore["document_properties"].toObject()["visible"].toObject();
        EXPECT_EQ(document.GetDocumentProperties().GetVisibleBool(PROPERTY_FIXTURE_BOOL), properties["8241"].toBool());
        EXPECT_EQ(document.GetDocumentProperties().GetVisibleInt(PROPERTY_FIXTURE_INT), properties["8242"].toInt());
        // Files before the per-staff maps hand their one map to the staves.
        EXPECT_EQ(reader.GetSharedPercussionMap().size(), nVersion < 576 ? sizeof(PercussionMap) : 0u);
    }
}

} // namespace
} // namespace tv
