// The clef passes on engraved pages: the key pages' staves open with
// treble, bass, alto and tenor clefs; the clef pages' staves, at staff sizes
// 16, 20 and 24, with those, mezzo-soprano and percussion clefs, and all
// but the percussion staff change clef inside their second measure.

#include "Recognition/ClefDetection.h"

#include "GeneratedPages.h"
#include "PageTruth.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/ocr/TextOcr.h"
#include "RecognitionWorkerPage.h"
#include "Score/ClefChunk.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tv::test {
namespace {

int ClefCodeOfName(const std::string& clef)
{
    return clef == "treble" ? CLEF_CODE_TREBLE
           : clef == "bass" ? CLEF_CODE_BASS
           : clef == "alto" ? CLEF_CODE_ALTO
           : clef == "tenor" ? CLEF_CODE_TENOR
           : clef == "mezzosoprano" ? CLEF_CODE_C_LINE2
           : clef == "percussion" ? CLEF_CODE_PERCUSSION
                                  : CLEF_CODE_NONE;
}

// A page of the test data with its staves found, and the clef passes'
// work buffers.
class ClefPage {
public:
    explicit ClefPage(const QString& path)
    {
        m_loaded.facts = ReadPageFacts(TestDataPath(path + QStringLiteral(".json")));
        const QString folder = path.left(path.lastIndexOf('/') + 1);
        m_loaded.LoadImage(TestDataPath(folder + m_loaded.facts[QStringLiteral("image")].toString()));
        const BITMAPINFOHEADER& header = *m_loaded.info.pBitmapHeader;
        recognizer.SetResolution(m_loaded.facts[QStringLiteral("dpi")].toInt());
        recognizer.SetPageSize(static_cast<int>(header.biWidth), static_cast<int>(header.biHeight));
        recognizer.FindStaves(PageBitsOf(header));
        const size_t side = 4 * size_t(std::max(header.biWidth, header.biHeight));
        m_columns.resize(side);
        m_scratch.resize(side);
        m_changes.resize(3004);
        m_list.v = m_changes.data();
        m_list.Clear();
        work = TClefWork{m_columns.data(), m_scratch.data(), &m_list};
    }

    const QJsonObject& Facts() const { return m_loaded.facts; }
    TStaffTable& Table() { return *recognizer.GetStaffTable(); }
    // The found staff whose top line lies within a spacing of y; -1 for none.
    int StaffAt(int y)
    {
        for (int i = 0; i < Table().staffCount(); ++i)
            if (std::abs(Table().records[i].knots[0].lineY(0) - y) <= Table().records[i].lineSpacing())
                return i;
        return -1;
    }

    CPageRecognizer recognizer;
    TClefWork work;

private:
    LoadedGeneratedPage m_loaded;
    std::vector<int16_t> m_columns;
    std::vector<int16_t> m_scratch;
    std::vector<int16_t> m_changes;
    TShortBoxList m_list{nullptr};
};

int FactsTopLine(const QJsonObject& staff)
{
    return staff[QStringLiteral("lines")].toArray()[0].toObject()[QStringLiteral("knots")].toArray()[0].toArray()[1].toInt();
}

// The staff-start clef of each staff of the page: a clef, its box over the
// clef's ink and never left of the staff. The staves whose clef is right.
int ExpectStaffStartClefs(const QString& name)
{
    int nRight = 0;
    ClefPage page(name);
    const QJsonArray staves = page.Facts()[QStringLiteral("staves")].toArray();
    for (int s = 0; s < staves.size(); ++s) {
        const QJsonObject staff = staves[s].toObject();
        SCOPED_TRACE(name.toStdString() + " staff " + std::to_string(s));
        const int i = page.StaffAt(FactsTopLine(staff));
        EXPECT_GE(i, 0);
        if (i < 0)
            continue;
        SelectWalkStaff(page.Table(), i);
        TShortRect box{};
        const int code = page.recognizer.ScoreStaffStartSymbol(box, page.work, page.Table().records[i], i);
        EXPECT_NE(code, CLEF_CODE_NONE);
        if (code == ClefCodeOfName(staff[QStringLiteral("clef")].toString().toStdString()))
            ++nRight;
        else
            std::printf("%s staff %d: clef %d\n", name.toStdString().c_str(), s, code);
        const QJsonArray range = staff[QStringLiteral("clef_range")].toArray();
        EXPECT_LT(box.left, range[1].toInt());
        EXPECT_GT(box.right, range[0].toInt());
        EXPECT_GE(box.left, page.Table().records[i].leftX());
    }
    return nRight;
}

// Every staff start of the key pages: 60 staves, 15 of each clef.
TEST(ClefPages, EveryStaffStartClefOfTheKeyPagesIsFound)
{
    int nRight = 0;
    for (const char* clef : {"treble", "bass", "alto", "tenor"})
        for (const char* kind : {"flats", "sharps"})
            nRight += ExpectStaffStartClefs(QStringLiteral("pages/keys/keys-%1-%2").arg(clef, kind));
    EXPECT_EQ(nRight, 60);
}

TEST(ClefPages, TheStaffStartClefsOfTheClefPagesAreFound)
{
    int nRight = 0;
    for (int size : {16, 20, 24})
        nRight += ExpectStaffStartClefs(QStringLiteral("pages/clefs/clefs-%1").arg(size));
    EXPECT_EQ(nRight, 18);
}

// A duo engraved by another engraver, clean and scanned: its C clef draws
// the curves after the bars in thin strokes, which cross the staff's middle
// too lightly to make a run of the window search. Every line opens with the
// alto clef over the bass clef.
TEST(ClefPages, ACClefOfThinCurvesOpensEveryLineOfAnotherEngraversDuo)
{
    for (const char* variant : {"clean", "scanned"}) {
        SCOPED_TRACE(variant);
        ClefPage page(QStringLiteral("pages/verovio/duo-1-01-verovio-%1-300").arg(QLatin1String(variant)));
        const QJsonArray staves = page.Facts()[QStringLiteral("staves")].toArray();
        ASSERT_EQ(page.Table().staffCount(), page.Facts()[QStringLiteral("systems")].toArray().size() * staves.size());
        for (int i = 0; i < page.Table().staffCount(); ++i) {
            SelectWalkStaff(page.Table(), i);
            TShortRect box{};
            const int code = page.recognizer.ScoreStaffStartSymbol(box, page.work, page.Table().records[i], i);
            const std::string clef = staves[i % staves.size()].toObject()[QStringLiteral("clef")].toString().toStdString();
            EXPECT_EQ(code, ClefCodeOfName(clef)) << "staff " << i;
            EXPECT_GE(box.left, page.Table().records[i].leftX()) << "staff " << i;
        }
    }
}

// The search over everything right of the start clef: every entry it
// makes is the staff's clef change, at its place, the percussion staff
// gets none, and no change is missed. A bass clef change passes the
// acceptance by its two dots: without them (bass rule 8 on its dotless
// fallback) the ones at sizes 20 and 24 score 0.84 to 0.86 and are lost.
TEST(ClefPages, ClefChangesInsideMeasuresAreFoundRight)
{
    int nFound = 0;
    int nChanges = 0;
    for (int size : {16, 20, 24}) {
        const QString name = QStringLiteral("pages/clefs/clefs-%1").arg(size);
        ClefPage page(name);
        const QJsonArray staves = page.Facts()[QStringLiteral("staves")].toArray();
        for (int s = 0; s < staves.size(); ++s) {
            const QJsonObject staff = staves[s].toObject();
            SCOPED_TRACE(name.toStdString() + " staff " + std::to_string(s));
            const int i = page.StaffAt(FactsTopLine(staff));
            ASSERT_GE(i, 0);
            SelectWalkStaff(page.Table(), i);
            CLocMgrClef& clefs = page.recognizer.GetLocMgrs().m_clef;
            clefs.RemoveAll();
            const TStaffRecord& record = page.Table().records[i];
            TShortRect span;
            SetShortRect(span, staff[QStringLiteral("clef_range")].toArray()[1].toInt() + record.lineSpacing(), 0,
                         record.rightX(), 0);
            EXPECT_EQ(page.recognizer.FindClefChanges(span, page.work, i), 0);
            const QJsonArray changes = staff[QStringLiteral("changes")].toArray();
            nChanges += static_cast<int>(changes.size());
            ASSERT_LE(clefs.GetCount(), changes.size());
            for (int k = 0; k < clefs.GetCount(); ++k) {
                const QJsonObject change = changes[k].toObject();
                const CLocMgr::TLocMgrData& entry = clefs.GetAt(k);
                EXPECT_EQ(entry.m_staff, i);
                EXPECT_EQ(entry.m_value,
                          CLEF_CODE_INSIDE | ClefCodeOfName(change[QStringLiteral("clef")].toString().toStdString()));
                const QJsonArray range = change[QStringLiteral("range")].toArray();
                EXPECT_LT(entry.m_rc.left, range[1].toInt());
                EXPECT_GT(entry.m_rc.right, range[0].toInt());
                ++nFound;
            }
        }
    }
    EXPECT_EQ(nChanges, 15);
    EXPECT_EQ(nFound, nChanges);
}

// The key signature that starts in the third measure of each line of the
// recognised page (a fifths count, or none: a key of an earlier measure
// that goes on governing it is no change), one staff a system.
std::vector<std::optional<int>> ThirdMeasureKeys(const CScore& score)
{
    std::vector<std::optional<int>> keys;
    const CSystemManager& systems = *score.GetPart(0)->GetSystemManager();
    int nInLine = 0;
    for (int k = 0; k < systems.GetSystemCount(); ++k) {
        const CSystem& system = *systems.GetSystem(k);
        if (k == 0 || !system.IsKeptWithPrevious()) {
            keys.emplace_back();
            nInLine = 0;
        }
        const CMeasure* pMeasure = system.GetFirstShownMeasure();
        if (++nInLine == 3 && pMeasure != nullptr && pMeasure->StartsKeySignature())
            keys.back() = PageFifths(pMeasure->GetKeySignature());
    }
    return keys;
}

// The clef and key each line of the recognised page opens with, one staff
// a system.
std::vector<std::pair<int, int>> LineStarts(const CScore& score)
{
    std::vector<std::pair<int, int>> starts;
    const CSystemManager& systems = *score.GetPart(0)->GetSystemManager();
    for (int k = 0; k < systems.GetSystemCount(); ++k) {
        const CSystem& system = *systems.GetSystem(k);
        if (k > 0 && system.IsKeptWithPrevious())
            continue;
        const CMeasure* pMeasure = system.GetFirstShownMeasure();
        // The clef the builder put into the measure: the start clefs are
        // chained only when the recognised part is finished.
        const CClefChunk* pClef = nullptr;
        if (pMeasure != nullptr) {
            for (const auto& pChunk : pMeasure->GetChunks()) {
                if ((pClef = TagCast<CClefChunk>(pChunk.get())) != nullptr)
                    break;
            }
        }
        starts.emplace_back(pClef != nullptr ? pClef->GetKind() : 0,
                            pMeasure != nullptr ? PageFifths(pMeasure->GetKeySignature()) : 0);
    }
    return starts;
}

// The clefs the builder put into each line of the recognised page, one
// staff a system.
std::vector<int> ClefsPerLine(const CScore& score)
{
    std::vector<int> counts;
    const CSystemManager& systems = *score.GetPart(0)->GetSystemManager();
    for (int k = 0; k < systems.GetSystemCount(); ++k) {
        const CSystem& system = *systems.GetSystem(k);
        if (k == 0 || !system.IsKeptWithPrevious())
            counts.push_back(0);
        if (const CMeasure* pMeasure = system.GetFirstShownMeasure()) {
            for (const auto& pChunk : pMeasure->GetChunks())
                counts.back() += IsA<CClefChunk>(pChunk.get()) ? 1 : 0;
        }
    }
    return counts;
}

// Whole pages through the pipeline with the program's nets: every line of
// the page score opens with a clef, and a key page's line holds no second
// one; the clefs and keys right, and the key changes of the key pages' third
// measures found, wrong and missed, are counted for the record.
TEST(ClefPages, RecognisedPagesOpenEachLineWithItsClefAndKey)
{
    SetTextOcrFactory({});
    std::vector<QString> names;
    for (const char* clef : {"treble", "bass", "alto", "tenor"})
        for (const char* kind : {"flats", "sharps"})
            names.push_back(QStringLiteral("keys/keys-%1-%2").arg(clef, kind));
    for (int size : {16, 20, 24})
        names.push_back(QStringLiteral("clefs/clefs-%1").arg(size));
    int nLines = 0;
    int nClefsRight = 0;
    int nKeysRight = 0;
    int nChangesRight = 0;
    int nChangesWrong = 0;
    int nChangesMissed = 0;
    int nSecondClefs = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        RecognitionWorkerPage worker;
        LoadedGeneratedPage page;
        page.facts = ReadPageFacts(TestDataPath(QStringLiteral("pages/") + name + QStringLiteral(".json")));
        const QString folder = QStringLiteral("pages/") + name.left(name.indexOf('/') + 1);
        page.LoadImage(TestDataPath(folder + page.facts[QStringLiteral("image")].toString()));
        ASSERT_NE(page.info.pBitmapHeader, nullptr);
        InvertImage(page.info.pGreyImage);   // as the job's load leaves it
        CPageRecognizer recognizer(&worker.m_context);
        ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
        const std::vector<std::pair<int, int>> starts = LineStarts(worker.m_score);
        const std::vector<std::optional<int>> changes = ThirdMeasureKeys(worker.m_score);
        // The key pages change no clef: the search for changes starts right
        // of each staff's opening clef and key, which it never reads again.
        if (name.startsWith(QStringLiteral("keys/"))) {
            for (const int nClefs : ClefsPerLine(worker.m_score))
                nSecondClefs += nClefs > 1 ? 1 : 0;
        }
        const QJsonArray staves = page.facts[QStringLiteral("staves")].toArray();
        ASSERT_EQ(starts.size(), static_cast<size_t>(staves.size()));
        for (int s = 0; s < staves.size(); ++s) {
            const QJsonObject staff = staves[s].toObject();
            SCOPED_TRACE("line " + std::to_string(s));
            EXPECT_NE(starts[s].first, CLEF_CODE_NONE);
            const bool bClef =
                starts[s].first == ClefCodeOfName(staff[QStringLiteral("clef")].toString().toStdString());
            const bool bKey = starts[s].second == staff[QStringLiteral("key")].toInt();
            nClefsRight += bClef ? 1 : 0;
            nKeysRight += bKey ? 1 : 0;
            ++nLines;
            // The key pages change key in each line's third measure.
            const QJsonObject change = staff[QStringLiteral("change")].toObject();
            if (!change.isEmpty() && s < static_cast<int>(changes.size())) {
                const int nChanged = change[QStringLiteral("key")].toInt();
                if (!changes[s].has_value())
                    ++nChangesMissed;
                else if (*changes[s] == nChanged)
                    ++nChangesRight;
                else
                    ++nChangesWrong;
            }
            if (!bClef || !bKey)
                std::printf("%s line %d: clef %d key %d\n", name.toStdString().c_str(), s, starts[s].first,
                            starts[s].second);
        }
    }
    std::printf("line starts: %d of %d clefs right, %d keys right; key changes: %d right, %d wrong, %d missed; "
                "key-page lines with a second clef: %d\n",
                nClefsRight, nLines, nKeysRight, nChangesRight, nChangesWrong, nChangesMissed, nSecondClefs);
    EXPECT_EQ(nLines, 78);
    // The alto's key of one flat is not read at its staff start, and the
    // page-wide recognisers make it a sharp; with no key in force, the
    // natural of its change to C reads as a flat, which the next line's C
    // keeps.
    EXPECT_EQ(nClefsRight, 78);
    EXPECT_GE(nKeysRight, 76);
    // The barlines cut each line into its measures, so the keys changed in
    // the third measures reach them; what the recognisers miss there leaves
    // the earlier key governing, which counts as missed.
    EXPECT_GE(nChangesRight, 58);
    EXPECT_LE(nChangesWrong, 2);
    // A clef change read in the signs of a key goes once the page's keys
    // are known.
    EXPECT_EQ(nSecondClefs, 0);
}

} // namespace
} // namespace tv::test
