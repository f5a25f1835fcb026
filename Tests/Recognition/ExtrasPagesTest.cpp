// The engraved pages of symbols beyond the plain staff (Tests/data/pages/
// extras): ottava lines, an ossia staff and chord grids recognised with
// the scripted text engine, and the fret numbers of rendered tablature
// staves read over staff records written from the facts.

#include "Recognition/LocMgrSet.h"
#include "Recognition/OssiaStaffDetection.h"
#include "Recognition/RecogList.h"
#include "Recognition/TabNumberReader.h"
#include "Score/All8Chunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/OssiaChunk.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "RecognitionWorkerPage.h"
#include "ScriptedTextOcr.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tv::test {
namespace {

const QString EXTRAS_SPANNERS = QStringLiteral("pages/extras/spanners-300");
const QString EXTRAS_TAB = QStringLiteral("pages/extras/tab-chords-300");

CRect ExtrasBox(const QJsonValue& value)
{
    const QJsonArray box = value.toArray();
    return CRect(box[0].toInt(), box[1].toInt(), box[2].toInt() + 1, box[3].toInt() + 1);
}

int ExtrasLineRow(const QJsonObject& line, int knot)
{
    const QJsonArray k = line[QStringLiteral("knots")].toArray()[knot].toArray();
    return (k[1].toInt() + k[2].toInt()) / 2;
}

} // namespace

// The ottavas with their direction and span and both grids with their
// string states reach the page score.
TEST(ExtrasPages, OttavasAndGridsReachThePageScore)
{
    LoadedGeneratedPage page;
    page.facts = ReadPageFacts(TestDataPath(EXTRAS_SPANNERS + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(EXTRAS_SPANNERS + QStringLiteral(".tif")));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    const QJsonArray ottavaFacts = page.facts[QStringLiteral("ottavas")].toArray();
    const QJsonArray gridFacts = page.facts[QStringLiteral("grids")].toArray();
    // The figure of each ottava reads as an 8 at the line's left end.
    ScriptedTextOcrScope text([&](ScriptedTextOcr& ocr) {
        std::vector<ScriptedWord> eights;
        for (const QJsonValue value : ottavaFacts) {
            const CRect box = ExtrasBox(value.toObject()[QStringLiteral("box")]);
            eights.push_back(ScriptedWord{"8", CRect(box.left, box.top, box.left + 20, box.bottom)});
        }
        ocr.ScriptCharacters(eights);
    });
    RecognitionWorkerPage worker;
    worker.m_settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, true);
    worker.m_settings.SetInternalInt(SETTING_FRETBOARD_STRINGS, 6);
    worker.m_settings.SetInternalBool(SETTING_SUPPRESS_CHORD_SYMBOLS, false);
    CPageRecognizer recognizer(&worker.m_context);
    std::vector<TOttava> ottavas;
    std::vector<std::pair<CRect, CGuitarChunkData>> grids;
    recognizer.GetLocMgrs().SetPassObserver([&](const char* pszPass) {
        if (std::string(pszPass) != "PaintOutLocatedSymbols")
            return;
        CLocMgrSet& set = recognizer.GetLocMgrs();
        ottavas = set.m_ottavas.m_ottavas;
        for (int i = 0; i < set.m_guitarChord.GetCount(); ++i) {
            const auto& entry = static_cast<const CLocMgrGuitarChord::TGuitarChordData&>(set.m_guitarChord.GetAt(i));
            grids.emplace_back(entry.m_rc, entry.m_chord);
        }
    });
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    const int s = ExtrasLineRow(page.facts[QStringLiteral("staves")].toArray()[0].toObject()[QStringLiteral("lines")]
                                    .toArray()[1]
                                    .toObject(),
                                8) -
                  ExtrasLineRow(page.facts[QStringLiteral("staves")].toArray()[0].toObject()[QStringLiteral("lines")]
                                    .toArray()[0]
                                    .toObject(),
                                8);

    ASSERT_EQ(ottavas.size(), static_cast<size_t>(ottavaFacts.size()));
    for (qsizetype i = 0; i < ottavaFacts.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject fact = ottavaFacts[i].toObject();
        const CRect box = ExtrasBox(fact[QStringLiteral("box")]);
        const TOttava& ottava = ottavas[static_cast<size_t>(i)];
        EXPECT_EQ(ottava.staff, fact[QStringLiteral("staff")].toInt());
        EXPECT_EQ(ottava.direction, fact[QStringLiteral("direction")].toInt());
        // From the figure to a spacing or so short of the hook.
        EXPECT_EQ(ottava.rect.left, box.left);
        EXPECT_GE(ottava.rect.right, box.right - 3 * s);
        EXPECT_LE(ottava.rect.right, box.right - s);
    }

    ASSERT_EQ(grids.size(), static_cast<size_t>(gridFacts.size()));
    for (qsizetype i = 0; i < gridFacts.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject fact = gridFacts[i].toObject();
        const CRect box = ExtrasBox(fact[QStringLiteral("box")]);
        const auto& [rect, chord] = grids[static_cast<size_t>(i)];
        EXPECT_NEAR(rect.left, box.left, s);
        EXPECT_NEAR(rect.right, box.right, s);
        const QJsonArray states = fact[QStringLiteral("states")].toArray();
        EXPECT_EQ(chord.GetStringCount(), 6);
        for (qsizetype k = 0; k < states.size(); ++k)
            EXPECT_EQ(chord.strings[k], states[k].toInt()) << "string " << k;
    }

    // In the page score: the ottava spanners above and below and the grids
    // as chord symbols with their shapes.
    const CSystemManager& systems = *worker.m_score.GetPart(0)->GetSystemManager();
    int nOttavas = 0;
    for (int k = 0; k < systems.GetStaffCount(); ++k)
        for (const auto& pSpanner : systems.GetStaff(k)->GetSpanners())
            nOttavas += IsA<CAll8ChunkData>(pSpanner.get()) ? 1 : 0;
    EXPECT_EQ(nOttavas, 2);
    std::vector<CGuitarChunkData> shapes;
    for (int k = 0; k < systems.GetSystemCount(); ++k) {
        const CSystem& system = *systems.GetSystem(k);
        for (int m = 0; m < system.GetMeasureCount(); ++m)
            if (const CMeasure* pMeasure = system.GetMeasure(m))
                for (const auto& pChunk : pMeasure->GetChunks())
                    if (const auto* pChord = TagCast<CGuitarChordChunk>(pChunk.get()))
                        shapes.push_back(pChord->GetData());
    }
    ASSERT_EQ(shapes.size(), grids.size());
    for (size_t i = 0; i < shapes.size(); ++i)
        EXPECT_EQ(shapes[i].strings[1], grids[i].second.strings[1]);
}

// The ossia over the last two measures of the second system, looked for
// above its staff as the ossia search does: its five lines become a staff
// record inserted before the staff. On the whole page, under the staff
// finder of five-line staves, the search finds it and the page score shows
// it as an ossia staff above its staff over those two measures, and the
// measures of the staves below it keep their barlines.
TEST(ExtrasPages, TheOssiaOverTwoMeasuresIsAStaffOfThePage)
{
    LoadedGeneratedPage page;
    page.facts = ReadPageFacts(TestDataPath(EXTRAS_SPANNERS + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(EXTRAS_SPANNERS + QStringLiteral(".tif")));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    const QJsonArray staves = page.facts[QStringLiteral("staves")].toArray();
    const QJsonObject ossia = staves[1].toObject();
    const QJsonObject main = staves[2].toObject();
    const QJsonArray ossiaLines = ossia[QStringLiteral("lines")].toArray();
    const QJsonArray mainLines = main[QStringLiteral("lines")].toArray();
    const BITMAPINFOHEADER& header = *page.info.pBitmapHeader;
    {
        CPageRecognizer recognizer;
        recognizer.SetResolution(300);
        recognizer.SetPageSize(header.biWidth, header.biHeight);
        ASSERT_EQ(recognizer.RebuildRunLists(recognizer.GetBitmap(), PageBitsOf(header)), 1);
        auto pTable = std::make_unique<TStaffTable>();
        const int top = ExtrasLineRow(mainLines[0].toObject(), 8);
        const int spacing = (ExtrasLineRow(mainLines[4].toObject(), 8) - top) / 4;
        FillStraightStaff(pTable->records[0], main[QStringLiteral("left")].toInt(),
                          main[QStringLiteral("right")].toInt() + 1, top, 0, spacing);
        pTable->staffCount() = 1;
        // The area above the staff's last two measures, up to the system above.
        const int16_t left = static_cast<int16_t>(ossia[QStringLiteral("left")].toInt() - 20);
        const TShortRect box{left, static_cast<int16_t>(top - 12 * spacing),
                             static_cast<int16_t>(main[QStringLiteral("right")].toInt() + 1), static_cast<int16_t>(top)};
        std::vector<int16_t> rows(static_cast<size_t>(header.biHeight), 0);
        int16_t nRight = 0;
        DetectOssiaStaff(recognizer.GetRuns(), pTable->records[0], rows.data(), box, 0, nRight, *pTable, 1);
        ASSERT_EQ(pTable->staffCount(), 2);
        const TStaffRecord& record = pTable->records[0];
        EXPECT_EQ(record.ossiaMark(), 1);
        EXPECT_EQ(record.leftEdgeFlags(), STAFF_JOINS_BELOW);
        EXPECT_EQ(pTable->records[1].leftEdgeFlags(), STAFF_JOINS_ABOVE);
        EXPECT_LE(record.leftX(), ossia[QStringLiteral("left")].toInt());
        EXPECT_GE(record.rightX(), ossia[QStringLiteral("right")].toInt());
        for (int j = 0; j < 5; ++j) {
            const QJsonArray knot = ossiaLines[j].toObject()[QStringLiteral("knots")].toArray()[8].toArray();
            EXPECT_GE(record.knots[0].lineY(j), knot[1].toInt()) << j;
            EXPECT_LE(record.knots[0].lineY(j), knot[2].toInt()) << j;
        }
    }
    // The whole page with the program's staff finder (setting 531 off).
    ScriptedTextOcrScope text;
    RecognitionWorkerPage worker;
    worker.m_settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, true);
    worker.m_settings.SetInternalBool(SETTING_NONSTANDARD_STAVES, false);
    CPageRecognizer recognizer(&worker.m_context);
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    const CSystemManager& systems = *worker.m_score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(systems.GetStaffCount(), 2);
    const CStaff& ossiaStaff = *systems.GetStaff(0);
    EXPECT_EQ(ossiaStaff.GetKind(), CStaff::kindOssiaAbove);
    EXPECT_EQ(systems.GetStaff(1)->GetKind(), CStaff::kindNormal);
    // Four, sixteen and four measures: the third system's barlines stay its own.
    ASSERT_EQ(systems.GetSystemCount(), 24);
    for (int k = 0; k < systems.GetSystemCount(); ++k)
        EXPECT_EQ(systems.GetSystem(k)->GetMeasure(0)->IsShown() != 0, k >= 4 && k < 20) << "column " << k;
    ASSERT_EQ(ossiaStaff.GetSpanners().size(), size_t{1});
    const CLongChunkData& spanner = *ossiaStaff.GetSpanners().front();
    ASSERT_TRUE(IsA<COssiaChunkData>(&spanner));
    // Its lines begin at its clef, just before the barline of the two
    // measures, and run to the line's end.
    const CLongChunkEnd& begin = *spanner.GetBeginMarker();
    const CLongChunkEnd& end = *spanner.GetEndMarker();
    EXPECT_EQ(begin.GetMeasure()->GetSystem()->GetIndex(), 17);
    EXPECT_GT(begin.GetPosition(), 3 * 0x8000 / 4);
    EXPECT_EQ(end.GetMeasure()->GetSystem()->GetIndex(), 19);
    EXPECT_EQ(end.GetPosition(), 0x8000);
    EXPECT_EQ(begin.GetMeasure()->GetStaff(), &ossiaStaff);
    EXPECT_EQ(end.GetMeasure()->GetStaff(), &ossiaStaff);
}

// The rendered tablature's numbers, over staff records written from the
// facts and one measure a staff: every chord with its strings and frets.
TEST(ExtrasPages, RenderedTablatureGivesItsChordsWithStringsAndFrets)
{
    LoadedGeneratedPage page;
    page.facts = ReadPageFacts(TestDataPath(EXTRAS_TAB + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(EXTRAS_TAB + QStringLiteral(".tif")));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    const BITMAPINFOHEADER& header = *page.info.pBitmapHeader;
    CPageRecognizer recognizer;
    recognizer.SetResolution(300);
    recognizer.SetPageSize(header.biWidth, header.biHeight);
    ASSERT_EQ(recognizer.RebuildRunLists(recognizer.GetBitmap(), PageBitsOf(header)), 1);

    auto pTable = std::make_unique<TStaffTable>();
    std::vector<BYTE> barlines(STAFF_BARLINE_TABLE_BYTES, 0);
    const QJsonArray staves = page.facts[QStringLiteral("staves")].toArray();
    for (qsizetype i = 0; i < staves.size(); ++i) {
        const QJsonObject staff = staves[i].toObject();
        const QJsonArray lines = staff[QStringLiteral("lines")].toArray();
        TStaffRecord& record = pTable->records[i];
        record.leftX() = staff[QStringLiteral("left")].toInt();
        record.rightX() = staff[QStringLiteral("right")].toInt() + 1;
        const int n = static_cast<int>(lines.size());
        const int spacing = (ExtrasLineRow(lines[n - 1].toObject(), 8) - ExtrasLineRow(lines[0].toObject(), 8)) / (n - 1);
        record.lineSpacing() = spacing;
        record.knotCount() = 9;
        for (int k = 0; k < 9; ++k) {
            TStaffKnot& knot = record.knots[k];
            knot.x() = lines[0].toObject()[QStringLiteral("knots")].toArray()[2 * k].toArray()[0].toInt();
            knot.lineCount() = n;
            knot.spacingHint() = spacing;
            for (int j = 0; j < n; ++j)
                knot.lineY(j) = ExtrasLineRow(lines[j].toObject(), 2 * k);
        }
        TBarlineEntry* pBlock = GetBarlineBlock(barlines.data(), static_cast<int>(i));
        pBlock[0].left() = 3;
        pBlock[1] = TBarlineEntry{{static_cast<int16_t>(record.leftX() - 3), 0, static_cast<int16_t>(record.leftX()), 0, 1}};
        pBlock[2] = TBarlineEntry{{static_cast<int16_t>(record.rightX()), 0, static_cast<int16_t>(record.rightX() + 3), 0, 1}};
    }
    pTable->staffCount() = static_cast<int>(staves.size());

    const QJsonArray digits = page.facts[QStringLiteral("digits")].toArray();
    ScriptedTextOcrScope text([&](ScriptedTextOcr& ocr) {
        for (const QJsonValue value : digits)
            ocr.ScriptDigit(ExtrasBox(value.toObject()[QStringLiteral("box")]), value.toObject()[QStringLiteral("digit")].toInt());
    });
    CTabNumberReader& reader = recognizer.GetLocMgrs().m_tabFrets;
    reader.Read(nullptr, *pTable, barlines.data(), nullptr);

    // The facts' chords as (staff, string, fret) lists, strings from the top.
    std::map<int, std::vector<std::tuple<int, int, int>>> expected;
    std::map<int, int> seen;
    for (const QJsonValue value : digits) {
        const QJsonObject digit = value.toObject();
        if (seen.count(digit[QStringLiteral("number")].toInt()) != 0)
            continue;
        seen[digit[QStringLiteral("number")].toInt()] = 1;
        expected[digit[QStringLiteral("chord")].toInt()].emplace_back(
            digit[QStringLiteral("staff")].toInt(), digit[QStringLiteral("string")].toInt(), digit[QStringLiteral("fret")].toInt());
    }
    std::vector<std::vector<std::tuple<int, int, int>>> want;
    for (auto& [nChord, numbers] : expected) {
        std::sort(numbers.begin(), numbers.end());
        want.push_back(numbers);
    }
    std::vector<std::vector<std::tuple<int, int, int>>> got;
    int nFrets = 0;
    for (const TTabChord& chord : reader.m_chords) {
        got.emplace_back();
        for (const TTabNumber& number : chord.members) {
            // The top line is string 1 of the facts.
            got.back().emplace_back(number.staff, number.line + 1, number.value);
            std::printf("%s%d/%d", got.back().size() == 1 ? (nFrets == 0 ? "frets (string/fret): " : " | ") : " ",
                        number.line + 1, number.value);
            ++nFrets;
        }
        std::sort(got.back().begin(), got.back().end());
    }
    std::printf("\nfrets found %d of %d\n", nFrets, static_cast<int>(seen.size()));
    // The reader lists its chords by staff and line, the facts by column.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

} // namespace tv::test
