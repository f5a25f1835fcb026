/*
 * Tests the loading of older score files at several levels. Whole fixture files are opened through
 * Load and compared, field by field, with a JSON description stored beside each one. Single
 * records, column numbers, barline codes and style tables are checked on input built in memory.
 * Copies patched at offsets that the JSON also supplies show which damage is refused and which is
 * tolerated. The fixture class keeps the document and the collected messages for a whole test, so
 * loops over several files clear the messages before each load.
 */
#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "../IO/ZuzTestBytes.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ETextStyleMgr.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LegacyZuzReader.h"
#include "Score/LongChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ObjectTags.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TempoMarkChunk.h"
#include "Score/SystemManager.h"
#include "Score/TextChunk.h"
#include "Score/TieChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Mac/MacMFC/TextConversion.h"
#include "ScoreTestModel.h"
#include "../TestData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace tv {
namespace {

// 264 is the lowest version accepted, since 263 is refused below. The pairs 284/285 and 297/298
// stand on either side of a change in the record header and in the style table. A version added
// here needs both a .zuz and a .json fixture.
constexpr int LEGACY_FIXTURE_VERSIONS[] = {264, 266, 273, 284, 285, 290, 297, 298, 511};

// The smallest document a score can be loaded into: it owns the properties and the id counter by
// value, so the references it hands out are valid only as long as it lives.
class CLegacyTestDocument : public CScoreDocument {
public:
    CLegacyTestDocument()
    {
        // Both property sets are made here, so they exist before a load can ask for the
        // properties.
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
    }
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter;
};

// Builds a name such as zuz/legacy_v264.json from the version and suffix. A file that cannot be
// opened gives an empty array rather than an error, so callers have to test for emptiness.
QByteArray LegacyFixtureBytes(int nVersion, const char* lpszSuffix)
{
    QFile file(TestDataPath(QString("zuz/legacy_v%1.%2").arg(nVersion).arg(lpszSuffix)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing or malformed JSON file ends as an empty object, because the parser then returns a
// document without an object. The main test asserts on that before it compares anything.
QJsonObject LegacyExpectation(int nVersion)
{
    return QJsonDocument::fromJson(LegacyFixtureBytes(nVersion, "json")).object();
}

// Copies the file into the byte vector the readers take, which tests can then patch or shorten
// without touching the fixture on disk.
ZuzBytes LegacyFixture(int nVersion)
{
    const QByteArray data = LegacyFixtureBytes(nVersion, "zuz");
    return ZuzBytes(data.begin(), data.end());
}

// The document is a member while each test makes its scores as locals, so a score is destroyed
// before the document it was loaded with.
class LegacyZuz : public scoretest::LoadTest {
protected:
    BOOL Load(const ZuzBytes& bytes, CScore& score)
    {
        // No version is passed here, unlike in the record tests: it comes from the file's own
        // bytes, which is why patching byte 5 is enough to change it. The reader lives only for
        // this call.
        CZuzReader reader = ReaderOver(bytes);
        return score.LoadZuz(&m_document, reader);
    }

    CLegacyTestDocument m_document;
};

// The tag of four characters named at run time.
LONG LegacyTestTag(const char* lpszTag)
{
    // The first character lands in the highest byte, so "clef" becomes 0x636C6566. Each character
    // passes through BYTE first, so that a signed char of 0x80 or more cannot spread its sign into
    // the other bytes. The string must hold four characters, as the length is not checked.
    return static_cast<LONG>(static_cast<DWORD>(static_cast<BYTE>(lpszTag[0])) << 24
                             | static_cast<DWORD>(static_cast<BYTE>(lpszTag[1])) << 16
                             | static_cast<DWORD>(static_cast<BYTE>(lpszTag[2])) << 8
                             | static_cast<DWORD>(static_cast<BYTE>(lpszTag[3])));
}

std::string Utf8Of(const CString& strText)
{
    return strText.ToStdString();
}

// Compares one measure chunk with its expectation.
void ExpectLegacyChunk(const CMeasureChunk* pChunk, const QJsonObject& expected)
{
    // A failed ASSERT returns from this helper only, so the calling loop goes on to the next
    // chunk. Chunk types without a branch below are compared by tag and position alone.
    const QString strTag = expected["tag"].toString();
    SCOPED_TRACE(strTag.toStdString());
    const std::string tag = strTag.toStdString();
    ASSERT_EQ(pChunk->GetTag(), LegacyTestTag(tag.c_str()));
    // Null means that the file does not fix the position. A key that is missing altogether is not
    // null in Qt's JSON and would be compared as 0, so the fixture has to write the null out.
    if (!expected["position"].isNull()) {
        EXPECT_EQ(pChunk->GetPosition(), expected["position"].toInt());
    }
    if (const auto* pClef = TagCast<CClefChunk>(pChunk)) {
        EXPECT_EQ(pClef->GetKind(), expected["kind"].toInt());
    } else if (const auto* pText = TagCast<CTextChunk>(pChunk)) {
        // The text must be a single item, and the assertion guards the GetItem(0) that follows.
        ASSERT_EQ(pText->GetText().GetCount(), 1);
        EXPECT_EQ(Utf32ToUtf8(pText->GetText().GetItem(0)), expected["text"].toString().toStdString());
        EXPECT_EQ(pText->GetText().GetKind(), expected["style"].toInt());
        EXPECT_EQ(pText->GetPlacement(), expected["placement"].toInt());
    } else if (const auto* pMark = TagCast<CTempoMarkChunk>(pChunk)) {
        EXPECT_EQ(pMark->GetPlacement(), expected["placement"].toInt());
        EXPECT_EQ(pMark->GetBeatUnit(), expected["beat_unit"].toInt());
        EXPECT_EQ(pMark->GetBeatsPerMinute(), expected["bpm"].toInt());
    } else if (const auto* pDynamics = TagCast<CDynaSymbolChunk>(pChunk)) {
        EXPECT_EQ(pDynamics->GetPlacement(), expected["placement"].toInt());
    } else if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk)) {
        const CArpeggioChunk* pArpeggio = pEvent->GetArpeggio();
        // Checks both directions: an arpeggio that was expected but not read fails, and so does
        // one that was read but not expected.
        ASSERT_EQ(pArpeggio != nullptr, expected["arpeggio"].isObject());
        if (pArpeggio != nullptr) {
            const QJsonObject arpeggio = expected["arpeggio"].toObject();
            EXPECT_EQ(pArpeggio->GetKind(), arpeggio["kind"].toInt());
            EXPECT_EQ(pArpeggio->GetTop(), arpeggio["top"].toInt());
            EXPECT_EQ(pArpeggio->GetBottom(), arpeggio["bottom"].toInt());
            // Links to arpeggios above and below are compared only as present or absent, not by
            // which chunk they lead to.
            EXPECT_EQ(pArpeggio->GetPrevious() != nullptr, arpeggio["above"].toBool());
            EXPECT_EQ(pArpeggio->GetNext() != nullptr, arpeggio["below"].toBool());
        }
        const QJsonArray lyrics = expected["lyrics"].toArray();
        // Equal counts are required before the loop, since it indexes the event by the JSON's
        // length.
        ASSERT_EQ(pEvent->GetLyricCount(), lyrics.size());
        for (int i = 0; i < lyrics.size(); ++i) {
            const tagLyric lyric = pEvent->GetLyric(i);
            EXPECT_EQ(Utf8Of(lyric.text), lyrics[i].toArray()[0].toString().toStdString());
            // The separator is a single character, turned into a string of length one to match the
            // JSON. Each lyric is a pair of text and separator.
            EXPECT_EQ(std::string(1, lyric.separator), lyrics[i].toArray()[1].toString().toStdString());
        }
        // Only the listed voices are compared; a slot that the expectation leaves out is not
        // looked at.
        for (const QJsonValue& value : expected["voices"].toArray()) {
            const QJsonObject voice = value.toObject();
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(voice["slot"].toInt());
            ASSERT_NE(pVoice, nullptr);
            EXPECT_EQ(pVoice->GetNoteValue(), voice["value"].toInt());
            EXPECT_EQ(pVoice->GetDots(), voice["dots"].toInt());
            EXPECT_EQ(pVoice->GetFermata(), voice["fermata"].toInt());
            // A rest has no stem, heads or beam, so the loop moves on before the cast to a stem,
            // which would fail for it.
            if (voice["tag"].toString() == "rest") {
                const auto* pRest = TagCast<CRestChunk>(pVoice);
                ASSERT_NE(pRest, nullptr);
                EXPECT_EQ(pRest->GetPosition(), voice["position"].toInt());
                continue;
            }
            const auto* pStem = TagCast<CStemChunk>(pVoice);
            ASSERT_NE(pStem, nullptr);
            EXPECT_EQ(pStem->GetStoredStemLength(), voice["length"].toInt());
            // The JSON's length bounds the loop, so it must not list more bytes than the stem's
            // articulation array holds.
            const QJsonArray articulations = voice["articulations"].toArray();
            for (int i = 0; i < articulations.size(); ++i)
                EXPECT_EQ(pStem->GetArticulations()[static_cast<size_t>(i)], articulations[i].toInt()) << "byte " << i;
            EXPECT_EQ(pStem->GetBeam() != nullptr, voice["beamed"].toBool());
            const QJsonArray heads = voice["heads"].toArray();
            // Heads are matched by index, without sorting, so the expectation must list them in
            // the order the stem keeps them.
            ASSERT_EQ(pStem->GetHeadCount(), heads.size());
            for (int i = 0; i < heads.size(); ++i) {
                EXPECT_EQ(pStem->GetHead(i)->GetPitchPosition(), heads[i].toObject()["position"].toInt());
                EXPECT_EQ(pStem->GetHead(i)->GetAccidental(), heads[i].toObject()["accidental"].toInt());
            }
        }
    }
}

// Every fixture of the old layout, written by an independent encoder,
// opens to the model it describes.
TEST_F(LegacyZuz, FixturesOfEveryVersionOpenToTheirModel)
{
    for (const int nVersion : LEGACY_FIXTURE_VERSIONS) {
        SCOPED_TRACE(nVersion);
        const QJsonObject expected = LegacyExpectation(nVersion);
        // Stops here if the JSON could not be read. Otherwise the lookups below would quietly
        // yield zeros and empty strings.
        ASSERT_FALSE(expected.isEmpty());
        // The messages belong to the test fixture and not to the score, so those of the previous
        // version have to go before the next load.
        m_messages.clear();
        CScore score;
        ASSERT_TRUE(Load(LegacyFixture(nVersion), score));
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(score.GetTitle().ToQString(), expected["title"].toString());
        EXPECT_EQ(score.GetComposer().ToQString(), expected["composer"].toString());
        // Styles are compared only where the fixture lists them. When it does, the count has to
        // match exactly before they are indexed.
        if (expected["text_styles"].isArray()) {
            const QJsonArray styles = expected["text_styles"].toArray();
            ASSERT_EQ(score.GetTextStyles().GetSize(), styles.size());
            for (int i = 0; i < styles.size(); ++i) {
                const tagETextStyle& style = score.GetTextStyles().GetStyle(i);
                EXPECT_EQ(std::string(style.szName), styles[i].toObject()["name"].toString().toStdString()) << i;
                EXPECT_EQ(style.logFont.lfHeight, styles[i].toObject()["height"].toInt()) << i;
                // The width is expected to be 0 whatever the file stored, because the reader
                // clears it.
                EXPECT_EQ(style.logFont.lfWidth, 0);
            }
        }

        ASSERT_EQ(score.GetPartCount(), 1);
        CPart* pPart = score.GetPart(0);
        EXPECT_EQ(pPart->GetName().ToQString(), expected["part_name"].toString());
        ASSERT_EQ(pPart->GetPageList().pages.size(), 1u);
        const tagScorePage& page = pPart->GetPageList().pages[0];
        const QJsonObject expectedPage = expected["page"].toObject();
        EXPECT_EQ(page.width, expectedPage["width"].toInt());
        EXPECT_EQ(page.height, expectedPage["height"].toInt());
        const QJsonArray margins = expectedPage["margins"].toArray();
        // The margins are listed as top, bottom, left, right, which is not the clockwise order one
        // might assume.
        EXPECT_EQ(page.topMargin, margins[0].toInt());
        EXPECT_EQ(page.bottomMargin, margins[1].toInt());
        EXPECT_EQ(page.leftMargin, margins[2].toInt());
        EXPECT_EQ(page.rightMargin, margins[3].toInt());

        CSystemManager& manager = *pPart->GetSystemManager();
        const QJsonArray staves = expected["staves"].toArray();
        ASSERT_EQ(manager.GetStaffCount(), staves.size());
        for (int i = 0; i < staves.size(); ++i) {
            const QJsonObject staff = staves[i].toObject();
            CStaff* pStaff = manager.GetStaff(i);
            EXPECT_EQ(pStaff->GetName().ToQString(), staff["name"].toString());
            EXPECT_EQ(pStaff->GetFlags(), staff["flags"].toInt());
            // Four programs are read per staff, one for each voice slot, so a shorter JSON array
            // would compare its missing entries as 0.
            for (int nVoice = 0; nVoice < 4; ++nVoice)
                EXPECT_EQ(pStaff->GetVoiceProgram(nVoice), staff["programs"].toArray()[nVoice].toInt());
        }

        const QJsonArray systems = expected["systems"].toArray();
        ASSERT_EQ(manager.GetSystemCount(), systems.size());
        // Holds one entry more than there are systems, because neighbours share a barline: system
        // 0 is checked against entries 0 and 1, system 1 against entries 1 and 2.
        const QJsonArray barlineKinds = expected["barline_kinds"].toArray();
        for (int nSystem = 0; nSystem < systems.size(); ++nSystem) {
            SCOPED_TRACE("system " + std::to_string(nSystem));
            const QJsonObject system = systems[nSystem].toObject();
            CSystem* pSystem = manager.GetSystem(nSystem);
            EXPECT_EQ(pSystem->GetWidth(), system["width"].toInt());
            EXPECT_EQ(pSystem->GetMultiRest(), system["multi_rest"].toInt());
            // Both barlines must exist before their kinds are read through the pointers.
            ASSERT_NE(pSystem->GetLeftBarline(), nullptr);
            ASSERT_NE(pSystem->GetRightBarline(), nullptr);
            EXPECT_EQ(pSystem->GetLeftBarline()->GetParam(CBarlineChunk::paramKind), barlineKinds[nSystem].toInt());
            EXPECT_EQ(pSystem->GetRightBarline()->GetParam(CBarlineChunk::paramKind),
                      barlineKinds[nSystem + 1].toInt());
            // A time signature is required only where the JSON gives an array of numerator and
            // denominator; without one, nothing is checked.
            if (system["time"].isArray()) {
                ASSERT_NE(pSystem->GetTimeSignature(), nullptr);
                EXPECT_EQ(pSystem->GetTimeSignature()->GetNumerator(), system["time"].toArray()[0].toInt());
                EXPECT_EQ(pSystem->GetTimeSignature()->GetDenominator(), system["time"].toArray()[1].toInt());
            }
            for (int nStaff = 0; nStaff < staves.size(); ++nStaff) {
                SCOPED_TRACE("staff " + std::to_string(nStaff));
                // The JSON is indexed by staff first and system second, the reverse of the model,
                // where a system is asked for the measure of a staff.
                const QJsonObject measure = expected["measures"].toArray()[nStaff].toArray()[nSystem].toObject();
                const CMeasure* pMeasure = pSystem->GetMeasure(nStaff);
                ASSERT_NE(pMeasure, nullptr);
                EXPECT_EQ(pMeasure->IsShown() != FALSE, measure["shown"].toBool());
                EXPECT_EQ(pMeasure->IsRepeatLast() != FALSE, measure["repeat_last"].toBool());
                for (int nParam = 0; nParam < 3; ++nParam)
                    EXPECT_EQ(pMeasure->GetParam(nParam), measure["params"].toArray()[nParam].toInt());
                // The key array holds the count first and the kind second.
                if (measure["key"].isArray()) {
                    ASSERT_NE(pMeasure->GetKeySignature(), nullptr);
                    EXPECT_EQ(pMeasure->GetKeySignature()->GetCount(), measure["key"].toArray()[0].toInt());
                    EXPECT_EQ(pMeasure->GetKeySignature()->GetKind(), measure["key"].toArray()[1].toInt());
                }
                // The views ('...~') that spanners make of themselves once
                // loaded are not in the file.
                std::vector<const CMeasureChunk*> read;
                // Lists tag and position for each chunk of the measure, views included, so that a
                // failed count below shows what was really there. The tags appear as decimal
                // numbers.
                std::string strRead;
                for (const auto& pChunk : pMeasure->GetChunks()) {
                    strRead += " " + std::to_string(pChunk->GetTag()) + "@" + std::to_string(pChunk->GetPosition());
                    // The lowest byte is the tag's fourth character: "bea~" is 0x6265617E, and
                    // 0x7E is '~'.
                    if ((pChunk->GetTag() & 0xFF) != '~')
                        read.push_back(pChunk.get());
                }
                // The measure keeps its chunks by position, the file by page x.
                std::vector<QJsonObject> chunks;
                for (const QJsonValue& chunk : measure["chunks"].toArray())
                    chunks.push_back(chunk.toObject());
                // A chunk whose position the file does not fix (null) sorts
                // last, by tag.
                const auto key = [](const QJsonObject& chunk) {
                    // The flag leads the tuple and false sorts before true. A chunk at position
                    // 120 gets {false, 120, tag} and one with a null position gets {true, 0, tag},
                    // so the latter comes after the fixed ones.
                    const bool bFree = chunk["position"].isNull();
                    return std::tuple{bFree, bFree ? 0 : chunk["position"].toInt(),
                                      LegacyTestTag(chunk["tag"].toString().toLatin1().data())};
                };
                std::stable_sort(chunks.begin(), chunks.end(),
                                 [&key](const QJsonObject& a, const QJsonObject& b) { return key(a) < key(b); });
                // Read chunks do not know whether the file fixed their position, so the tags of
                // the null entries are collected and stand in for that knowledge.
                std::vector<LONG> freeTags;
                for (const QJsonObject& chunk : chunks) {
                    if (chunk["position"].isNull())
                        freeTags.push_back(LegacyTestTag(chunk["tag"].toString().toLatin1().data()));
                }
                // Must build the same key as the one for the JSON chunks, or the two lists would
                // line up differently. It goes by tag, so within one measure a tag should have
                // null positions for all of its chunks or for none.
                const auto readKey = [&freeTags](const CMeasureChunk* pChunk) {
                    const bool bFree = std::find(freeTags.begin(), freeTags.end(), pChunk->GetTag()) != freeTags.end();
                    return std::tuple{bFree, bFree ? 0 : pChunk->GetPosition(), pChunk->GetTag()};
                };
                // A stable sort leaves chunks with equal keys in the order the measure holds them,
                // to be matched with the JSON's own order for such ties.
                std::stable_sort(read.begin(), read.end(), [&readKey](const CMeasureChunk* a, const CMeasureChunk* b) {
                    return readKey(a) < readKey(b);
                });
                SCOPED_TRACE("read:" + strRead);
                // The counts must agree before the loop below pairs the two lists by index.
                ASSERT_EQ(read.size(), chunks.size());
                for (size_t i = 0; i < chunks.size(); ++i)
                    ExpectLegacyChunk(read[i], chunks[i]);
            }
        }
        // Needs at least three systems in each fixture. The ending numbers are compared as a bit
        // mask on the left barline of the third system.
        EXPECT_EQ(manager.GetSystem(2)->GetLeftBarline()->GetEndingNumbers(),
                  static_cast<DWORD>(expected["second_barline_ending_numbers"].toInt()));

        const QJsonArray spannerLists = expected["spanners"].toArray();
        // One list of spanners per staff. Unlike the chunks they are not sorted, so the JSON must
        // give them in the order the staff holds them.
        for (int nStaff = 0; nStaff < spannerLists.size(); ++nStaff) {
            const QJsonArray spanners = spannerLists[nStaff].toArray();
            const auto& held = manager.GetStaff(nStaff)->GetSpanners();
            ASSERT_EQ(held.size(), static_cast<size_t>(spanners.size()));
            for (int i = 0; i < spanners.size(); ++i) {
                const QJsonObject spanner = spanners[i].toObject();
                const std::string tag = spanner["tag"].toString().toStdString();
                SCOPED_TRACE(tag);
                const CLongChunkData* pSpanner = held[static_cast<size_t>(i)].get();
                EXPECT_EQ(pSpanner->GetTag(), LegacyTestTag(tag.c_str()));
                // A missing key skips the comparison. Slur records of version 290, for instance,
                // carry no voice at all.
                if (spanner.contains("voice")) {
                    EXPECT_EQ(pSpanner->GetVoice(), spanner["voice"].toInt());
                }
                if (spanner.contains("base_pitch")) {
                    EXPECT_EQ(pSpanner->GetBasePitch(), spanner["base_pitch"].toInt());
                }
                if (const auto* pSlur = TagCast<CSlurChunkData>(pSpanner)) {
                    EXPECT_EQ(pSlur->GetEndHeight(TRUE), spanner["end_heights"].toArray()[0].toInt());
                    EXPECT_EQ(pSlur->GetEndHeight(FALSE), spanner["end_heights"].toArray()[1].toInt());
                    // Points 1 and 2 of the slur are compared with entries 0 and 1 of the JSON
                    // array, hence the subtraction.
                    for (int nPoint = 1; nPoint <= 2; ++nPoint) {
                        const QJsonArray point = spanner["control_points"].toArray()[nPoint - 1].toArray();
                        EXPECT_EQ(pSlur->GetPoint(nPoint).x, point[0].toInt()) << nPoint;
                        EXPECT_EQ(pSlur->GetPoint(nPoint).y, point[1].toInt()) << nPoint;
                    }
                }
                if (const auto* pTuplet = TagCast<CTupletChunkData>(pSpanner)) {
                    EXPECT_EQ(pTuplet->GetText(), spanner["text"].toString().toStdString());
                }
                if (const auto* pBeam = TagCast<CBeamChunkData>(pSpanner)) {
                    EXPECT_EQ(pBeam->GetLeftPosition(), spanner["positions"].toArray()[0].toInt());
                    EXPECT_EQ(pBeam->GetRightPosition(), spanner["positions"].toArray()[1].toInt());
                }
                if (const auto* pTie = TagCast<CTieChunkData>(pSpanner)) {
                    // Both sides are reduced to true or false first, since a BOOL may hold a
                    // nonzero value other than 1.
                    EXPECT_EQ(pTie->IsBelow() != FALSE, spanner["below"].toInt() != 0);
                }
                if (const auto* pPedal = TagCast<CLongPedalChunkData>(pSpanner)) {
                    EXPECT_EQ(pPedal->GetKind(), spanner["kind"].toInt());
                    EXPECT_EQ(pPedal->GetHeight(), spanner["height"].toInt());
                    // Here the JSON gives a number of steps and not a list, so only the count is
                    // compared.
                    EXPECT_EQ(pPedal->GetSteps().size(), static_cast<size_t>(spanner["steps"].toInt()));
                }
            }
        }
    }
}

ZuzBytes Byte(int n)
{
    return ZuzBytes{static_cast<BYTE>(n)};
}

// Shows what the header change does to the same unit byte. In version 284, 0x85 loses its top bit
// and gives unit 5, and the anchor is one unscaled byte. In version 285 the byte counts in full, a
// flag byte follows, and the anchor is a word of pixels: 300 * 9144 / 300 = 9144.
TEST(LegacyZuzRecord, HeadersBeforeAndFrom285)
{
    struct Case {
        int nVersion;
        ZuzBytes header;
        int nUnit;
        int nFlags;
        int nAnchor;
    };
    // Tag 'clef', unit byte 0x85, then the version's flag and anchor.
    const ZuzBytes tag = Int32(MakeTag("clef"));
    const Case cases[] = {
        {284, Concat({tag, Byte(0x85), Byte(7)}), 5, 0, 7},
        {285, Concat({tag, Byte(0x85), Byte(2), Word(300)}), 0x85, 2, 9144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVersion);
        // A rectangle of 300 pixels each way and the clef's two bytes.
        const ZuzBytes bytes = Concat({c.header, Word(0), Word(0), Word(300), Word(600), Byte(0x81), Byte(0)});
        // A bare record has no file header to tell the version, so it is passed to the reader
        // directly.
        CZuzReader reader = ReaderOver(bytes, static_cast<WORD>(c.nVersion));
        CLegacyZuzRecord record;
        EXPECT_EQ(record.Read(reader, 300), c.nUnit);
        // The reader is not exhausted even though nothing remains, so the two checks together show
        // that the record took exactly its own bytes and asked for no more.
        EXPECT_FALSE(reader.IsExhausted());
        EXPECT_EQ(reader.GetRemaining(), 0);
        EXPECT_EQ(record.nFlags, c.nFlags);
        EXPECT_EQ(record.IsHidden() != FALSE, c.nFlags == 2);
        EXPECT_EQ(record.nAnchor, c.nAnchor);
        // The right edge of 300 pixels becomes 9144 at 300 dpi, and the bottom edge of 600 pixels
        // becomes 18288.
        EXPECT_EQ(record.right, 9144);
        EXPECT_EQ(record.bottom, 18288);
        EXPECT_EQ(record.nKind, 0x81);
    }
}

TEST(LegacyZuzRecord, LengthsFollowTheResolutionAndMarksHaveNoRectangle)
{
    // The same 300 stored pixels are half as long at twice the resolution: 300 * 9144 / 600 =
    // 4572.
    for (const auto& [nDpi, nExpected] : {std::pair{300, 9144}, std::pair{600, 4572}}) {
        SCOPED_TRACE(nDpi);
        CZuzReader reader = ReaderOver(Concat({Int32(MakeTag("sbeg")), Byte(1), Byte(0), Word(0), Word(300), Word(0),
                                               Word(300), Word(0)}),
                                       290);
        CLegacyZuzRecord record;
        record.Read(reader, nDpi);
        EXPECT_EQ(record.left, nExpected);
        EXPECT_EQ(record.right, nExpected);
    }
    // '~' and '^' records start their body right after the anchor.
    CZuzReader reader = ReaderOver(Concat({Int32(MakeTag("bea~")), Byte(1), Byte(0), Word(0), Word(9), Byte(0), Byte(0)}),
                                   290);
    CLegacyZuzRecord record;
    record.Read(reader, 300);
    // The 9 stands where a record with a rectangle would have its left edge, so it reaches nGroup
    // only if no rectangle is read.
    EXPECT_EQ(record.nGroup, 9);
    EXPECT_EQ(reader.GetRemaining(), 0);
}

TEST(LegacyZuzRecord, SlursCarryTheirVoiceFrom291)
{
    // Version 290 ends without a voice word and must leave nVoice at -1, while 292 reads the extra
    // word, 6.
    for (const auto& [nVersion, nVoice] : {std::pair{290, -1}, std::pair{292, 6}}) {
        SCOPED_TRACE(nVersion);
        ZuzBytes points;
        // Fills the eight coordinates with 0, 10 and so on up to 70, so each can be told from the
        // others.
        for (int i = 0; i < 8; ++i)
            points = Concat({points, Word(10 * i)});
        const ZuzBytes bytes = Concat({Int32(MakeTag("slur")), Byte(1), Byte(0), Word(0), Word(0), Word(0), Word(0),
                                       Word(0), Word(4), Byte(0), points, Word(0), Word(0),
                                       nVersion >= 291 ? Word(6) : ZuzBytes{}});
        CZuzReader reader = ReaderOver(bytes, static_cast<WORD>(nVersion));
        CLegacyZuzRecord record;
        record.Read(reader, 300);
        EXPECT_EQ(record.nVoice, nVoice);
        EXPECT_EQ(record.nGroup, 4);
        // The last coordinate, 70 pixels, becomes 70 * 9144 / 300 = 2133 in whole numbers, which
        // shows that the points are scaled like the rectangle.
        EXPECT_EQ(record.points[7], 70 * 9144 / 300);
        EXPECT_EQ(reader.GetRemaining(), 0);
    }
}

// Old arcs (below 266) are made anew from their outer points, in stored
// pixels, and stored back in x order.
TEST(LegacyZuzRecord, OldArcsTakeNewInnerPointsFromTheirOuterPoints)
{
    // Each array holds four points as x, y pairs.
    struct Case {
        const char* name;
        std::array<int, 8> points;
        BOOL bTie;
        std::array<int, 8> expected;
    };
    // In the slur with its ends inside, the outer points are those with the smallest and largest
    // x, 1100 and 1320. The chord is 220 long, and the new inner points lie a quarter of it in
    // (55) and a fifth of it off the chord (44): 1155, 156 and 1265, 156. The upright slur, 200
    // long, is shifted sideways by the same shares, 50 and 40. Ties grow more slowly: 550 long
    // gives a height of 38, 1500 only 56.
    const Case cases[] = {
        {"tie in x order", {560, 310, 700, 330, 1000, 330, 1110, 310}, TRUE,
         {560, 310, 606, 272, 1063, 272, 1110, 310}},
        {"slur with its ends stored inside", {1150, 180, 1100, 200, 1320, 200, 1270, 180}, FALSE,
         {1100, 200, 1155, 156, 1265, 156, 1320, 200}},
        {"coinciding ends keep every point", {500, 300, 500, 250, 500, 260, 500, 300}, FALSE,
         {500, 300, 500, 250, 500, 260, 500, 300}},
        {"upright slur", {400, 100, 400, 150, 400, 150, 400, 300}, FALSE, {400, 100, 440, 150, 440, 250, 400, 300}},
        {"tie falling to the right", {0, 0, 0, 0, 0, 0, 300, -7}, TRUE, {0, 0, 38, -32, 260, -37, 300, -7}},
        {"long tie below the scaled range", {0, 0, 0, 0, 0, 0, 1500, 0}, TRUE, {0, 0, 70, -56, 1430, -56, 1500, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function works in place, so it gets a copy and the case stays as written.
        std::array<int, 8> points = c.points;
        CLegacyZuzRecord::RecomputeInnerPoints(points, c.bTie);
        EXPECT_EQ(points, c.expected);
    }
}

TEST(LegacyZuzReader, ColumnsAreNumberedFromTheFirstRow)
{
    // Only the tag is set and the other fields keep their defaults, so the numbering has nothing
    // else to go by.
    const auto records = [](std::initializer_list<const char*> tags) {
        std::vector<CLegacyZuzRecord> list;
        for (const char* lpszTag : tags) {
            CLegacyZuzRecord record;
            record.tag = LegacyTestTag(lpszTag);
            list.push_back(record);
        }
        return list;
    };
    struct Case {
        const char* name;
        std::vector<CLegacyZuzRecord> records;
        int nColumns;
        std::vector<int> numbers;
    };
    // A barline takes the next number and the records after it share that number until the next
    // barline. A 'send' closing a row without a final barline counts as one, here 2; right after a
    // barline it adds nothing and gets -1. A row holding only 'send' has no columns.
    const Case cases[] = {
        {"three barlines, 'send' after the last",
         records({"sbeg", "vrte", "barl", "vrte", "barl", "vrte", "barl", "send"}), 3, {0, 0, 1, 1, 2, 2, 3, -1}},
        {"'send' as the last barline", records({"sbeg", "vrte", "barl", "vrte", "send"}), 2, {0, 0, 1, 1, 2}},
        {"only 'send'", records({"send"}), 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> numbers;
        EXPECT_EQ(CLegacyZuzReader::NumberColumns(c.records, numbers), c.nColumns);
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(LegacyZuzReader, BarlineCodesEndingsAndTupletTexts)
{
    // Several stored codes lead to one kind: 131 and 146 both give 2, and 147 gives 1 just as 0
    // does.
    const std::pair<int, int> kinds[] = {{0, 1},   {131, 2}, {146, 2}, {132, 3}, {142, 3}, {134, 4},
                                         {143, 4}, {137, 5}, {144, 5}, {138, 6}, {145, 6}, {147, 1}};
    for (const auto& [nCode, nKind] : kinds)
        EXPECT_EQ(CLegacyZuzReader::BarlineKindFromCode(nCode), nKind) << nCode;
    // The low four bits of the first argument are the first ending and the second argument is how
    // many follow on. From ending 2, two endings set bits 1 and 2, which is 6. A first ending of 0
    // or a count of 0 gives an empty mask.
    EXPECT_EQ(CLegacyZuzReader::EndingMask(0x11, 1), 1u);
    EXPECT_EQ(CLegacyZuzReader::EndingMask(0x02, 2), 6u);
    EXPECT_EQ(CLegacyZuzReader::EndingMask(0x10, 2), 0u);
    EXPECT_EQ(CLegacyZuzReader::EndingMask(0x03, 0), 0u);
    // The ratios 3:2 and 2:3 show only their first number, while 5:3 is written out in full.
    EXPECT_EQ(CLegacyZuzReader::TupletText(3, 2), CString("3"));
    EXPECT_EQ(CLegacyZuzReader::TupletText(2, 3), CString("2"));
    EXPECT_EQ(CLegacyZuzReader::TupletText(5, 3), CString("5:3"));
}

// Builds one stored style of 132 bytes: the name from byte 0, the height at byte 64 and the width
// at byte 68. The name must stay below 64 characters, so that a zero still ends it before the
// height begins.
ZuzBytes LegacyStyleEntry(const char* lpszName, int nHeight)
{
    ZuzBytes entry(132, 0);
    std::copy(lpszName, lpszName + std::strlen(lpszName), entry.begin());
    // The height is written lowest byte first, so 30 becomes 1E 00 00 00, unlike the words of
    // these files, which start with the high byte.
    for (int i = 0; i < 4; ++i)
        entry[64 + static_cast<size_t>(i)] = static_cast<BYTE>(static_cast<unsigned>(nHeight) >> (8 * i));
    entry[68] = 9;   // a width, which the reader clears
    return entry;
}

TEST(LegacyZuzReader, StylesUpTo297GainThreeEmptySlots)
{
    // A count word, then seven entries named S0 to S6 with heights 30 to 36, so a style's name or
    // height tells which entry it came from.
    ZuzBytes bytes = Word(7);
    for (int i = 0; i < 7; ++i)
        bytes = Concat({bytes, LegacyStyleEntry(("S" + std::to_string(i)).c_str(), 30 + i)});
    // The same bytes are read under both versions, so the difference in the result comes from the
    // version alone: 7 + 3 = 10 slots against 7.
    for (const auto& [nVersion, nSlots] : {std::pair{297, 10}, std::pair{298, 7}}) {
        SCOPED_TRACE(nVersion);
        CZuzReader reader = ReaderOver(bytes, static_cast<WORD>(nVersion));
        CETextStyleMgr styles;
        ASSERT_TRUE(styles.ReadLegacyZuz(reader));
        ASSERT_EQ(styles.GetSize(), nSlots);
        // A stored height of 30 arrives as -30 in both versions.
        EXPECT_EQ(styles.GetStyle(0).logFont.lfHeight, -30);
        EXPECT_EQ(styles.GetStyle(0).logFont.lfWidth, 0);
        // In version 297 the first two slots also take fixed names in place of S0 and S1, though
        // slot 0 keeps its stored height. The three empty slots come next, so the last stored
        // style, S6 with height 36, moves from 6 to 9.
        if (nVersion == 297) {
            EXPECT_STREQ(styles.GetStyle(0).szName, "Default");
            EXPECT_STREQ(styles.GetStyle(1).szName, "Lyric");
            for (int i = 2; i < 5; ++i)
                EXPECT_STREQ(styles.GetStyle(i).szName, "");
            // The stored style 2 is slot 5, where a text of style 2 looks.
            EXPECT_STREQ(styles.GetStyle(5).szName, "S2");
            EXPECT_EQ(styles.GetStyle(9).logFont.lfHeight, -36);
        } else {
            EXPECT_STREQ(styles.GetStyle(2).szName, "S2");
        }
    }
    // No stored styles: the table keeps what it has, since texts look up
    // style 0 at least.
    {
        CZuzReader reader = ReaderOver(Word(0), 298);
        CETextStyleMgr styles;
        const int nBefore = styles.GetSize();
        EXPECT_TRUE(styles.ReadLegacyZuz(reader));
        EXPECT_EQ(styles.GetSize(), nBefore);
    }
    // Cut inside the last entry: nothing changes.
    bytes.pop_back();
    CZuzReader reader = ReaderOver(bytes, 297);
    CETextStyleMgr styles;
    const int nBefore = styles.GetSize();
    // Six whole entries come before the cut, yet the table must not have grown by them, so entries
    // may be stored only once the reading has succeeded.
    EXPECT_FALSE(styles.ReadLegacyZuz(reader));
    EXPECT_EQ(styles.GetSize(), nBefore);
}

TEST_F(LegacyZuz, VersionsOlderThanTheOldLayoutAreRefused)
{
    // Starts from a good file of version 264, 0x0108, and lowers only the low byte of its version
    // word. The version alone is therefore the reason for the refusal.
    ZuzBytes bytes = LegacyFixture(264);
    ASSERT_FALSE(bytes.empty());
    bytes[5] = 7;   // version 263
    CScore score;
    EXPECT_FALSE(Load(bytes, score));
    ASSERT_EQ(m_messages.size(), 1u);
    // An unsupported version has its own message, different from the one for damaged data.
    EXPECT_EQ(m_messages[0], "Incorrect file version");
}

// Damaged copies are refused with the same message and leave the score
// empty; under the address sanitizer they also show that nothing made
// before the damage leaks.
TEST_F(LegacyZuz, DamagedFilesAreReportedAsCorrupted)
{
    const int nVersion = 297;
    const QJsonObject offsets = LegacyExpectation(nVersion)["offsets"].toObject();
    const ZuzBytes good = LegacyFixture(nVersion);
    ASSERT_FALSE(good.empty());
    // Returns a changed copy of the same length and leaves the good bytes as they are, so each
    // case carries a single fault. The offset plus the new bytes must stay within the file.
    const auto patched = [&good](int nOffset, std::initializer_list<BYTE> bytes) {
        ZuzBytes copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + nOffset);
        return copy;
    };
    // A key missing from the JSON reads as 0 and would patch the start of the file instead, so
    // each key used below must be present in the fixture.
    const auto at = [&offsets](const char* lpszKey) { return offsets[lpszKey].toInt(); };
    const int nFirstRow = offsets["rows"].toArray()[0].toInt();
    const int nFirstSend = offsets["sends"].toArray()[0].toInt();
    struct Case {
        std::string name;
        ZuzBytes bytes;
    };
    // Count words are damaged in two ways: 0x7FFF is a large positive number, 32767, while 0xFFFF
    // is -1 when read as signed, so both the upper and the lower bound are tried. A pedal step of
    // 3 is a plausible number that is too high only for its own pedal.
    std::vector<Case> cases = {
        {"cut inside a row", ZuzBytes(good.begin(), good.begin() + nFirstRow + 40)},
        {"no 'send'", patched(nFirstSend, {'s', 'e', 'n', 'x'})},
        {"staff height 0", patched(at("staff_height"), {0, 0})},
        {"resolution 0", patched(at("resolution"), {0, 0})},
        {"pool distance outside the pool", patched(offsets["pool_distances"].toArray()[0].toInt(), {0xFF, 0x7F})},
        {"style count beyond the file", patched(at("style_count"), {0xFF, 0xFF})},
        {"size count beyond the file", patched(at("size_count"), {0x7F, 0xFF})},
        {"negative size count", patched(at("size_count"), {0xFF, 0xFF})},
        {"part count beyond the file", patched(at("part_count"), {0xFF, 0xFF})},
        {"staff count beyond the file", patched(at("staff_count"), {0xFF, 0xFF})},
        {"page count beyond the file", patched(at("page_count"), {0xFF, 0xFF})},
        {"system count beyond the file", patched(at("system_count"), {0xFF, 0xFF})},
        {"row count beyond the file", patched(at("row_count"), {0xFF, 0xFF})},
        {"pedal step beyond its pedal's count", patched(at("pedal_step_index"), {0, 3})},
        {"negative pedal step", patched(at("pedal_step_index"), {0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        CScore score;
        EXPECT_FALSE(Load(c.bytes, score));
        // Exactly one message is expected, so a failure deep in the file must not be reported
        // again by the levels above it.
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "File corrupted");
        EXPECT_EQ(score.GetPartCount(), 0);
    }
}

// A pedal step or an arpeggio naming a group that holds nothing makes no
// step and joins no chain; the file still opens.
TEST_F(LegacyZuz, RecordsOfEmptyGroupsJoinNothing)
{
    const QJsonObject offsets = LegacyExpectation(297)["offsets"].toObject();
    ZuzBytes bytes = LegacyFixture(297);
    ASSERT_FALSE(bytes.empty());
    // Both fields are words with the high byte first, so 0 and 99 name group 99, which this test
    // relies on being empty in the fixture.
    for (const char* lpszKey : {"pedal_step", "second_arpeggio_group"}) {
        const size_t nGroup = static_cast<size_t>(offsets[lpszKey].toInt());
        bytes[nGroup] = 0;
        bytes[nGroup + 1] = 99;
    }
    CScore score;
    ASSERT_TRUE(Load(bytes, score));
    EXPECT_TRUE(m_messages.empty());
    CSystemManager& manager = *score.GetPart(0)->GetSystemManager();
    // Looks at the first vertical event in the staff's measure of the first system and returns its
    // arpeggio, which may be null; later events are not searched.
    const auto arpeggioOf = [&manager](int nStaff) -> const CArpeggioChunk* {
        for (const auto& pChunk : manager.GetSystem(0)->GetMeasure(nStaff)->GetChunks()) {
            if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
                return pEvent->GetArpeggio();
        }
        return nullptr;
    };
    // Both arpeggios must still have been made. What the unknown group takes away is only the link
    // between them, checked from both sides.
    ASSERT_NE(arpeggioOf(0), nullptr);
    ASSERT_NE(arpeggioOf(1), nullptr);
    EXPECT_EQ(arpeggioOf(0)->GetNext(), nullptr);
    EXPECT_EQ(arpeggioOf(1)->GetPrevious(), nullptr);
    const CLongPedalChunkData* pPedal = nullptr;
    // Keeps the last pedal found on the second staff, so the check below relies on the fixture
    // having just one there.
    for (const auto& pSpanner : manager.GetStaff(1)->GetSpanners()) {
        if (const auto* pLine = TagCast<CLongPedalChunkData>(pSpanner.get()))
            pPedal = pLine;
    }
    ASSERT_NE(pPedal, nullptr);
    // Two steps remain, as the one sent to group 99 makes none.
    EXPECT_EQ(pPedal->GetSteps().size(), 2u);
}

TEST_F(LegacyZuz, FilesCutAnywhereAreRefused)
{
    const ZuzBytes good = LegacyFixture(290);
    ASSERT_FALSE(good.empty());
    // The first length, 6, still includes the whole version word in bytes 4 and 5, so the file is
    // refused as corrupted and not for its version. The step of 13 is odd, so the cuts at 6, 19,
    // 32 and so on fall on even and odd offsets in turn. The full length is never tried.
    for (size_t nLength = 6; nLength < good.size(); nLength += 13) {
        SCOPED_TRACE(nLength);
        m_messages.clear();
        CScore score;
        EXPECT_FALSE(Load(ZuzBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(nLength)), score));
        // Comparing the whole list checks the text and, at once, that there was only one message.
        EXPECT_EQ(m_messages, std::vector<std::string>{"File corrupted"});
    }
}

// A row whose unit limit its records never reach (as when their unit bytes
// are 0) reads trailing records only up to the data left, and is cut.
TEST_F(LegacyZuz, TrailingRecordsEndWithTheData)
{
    const QJsonObject offsets = LegacyExpectation(297)["offsets"].toObject();
    // Each row is damaged in a fresh copy, so a refusal in the second pass comes from the second
    // row alone.
    for (const int nRow : {0, 1}) {
        SCOPED_TRACE(nRow);
        ZuzBytes bytes = LegacyFixture(297);
        // The row's unit limit after 2 + 8 + 2 + 4 + 6 bytes.
        const size_t nLimit = static_cast<size_t>(offsets["rows"].toArray()[nRow].toInt()) + 22;
        // Sets the limit to 0x7FFF, or 32767 units, which the row's records are not expected to
        // reach. Loading must then end with the data and be refused, instead of going on in search
        // of the limit.
        bytes[nLimit] = 0x7F;
        bytes[nLimit + 1] = 0xFF;
        m_messages.clear();
        CScore score;
        EXPECT_FALSE(Load(bytes, score));
        EXPECT_EQ(m_messages, std::vector<std::string>{"File corrupted"});
    }
}

} // namespace
} // namespace tv
