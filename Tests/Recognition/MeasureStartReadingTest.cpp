// The reading at a measure start inside a line: the rules that take or
// refuse a key change, and the key changes and time signatures of the
// rendered key and time pages read at the barline before them, with the
// measure start before it reading nothing.

#include "GeneratedPages.h"
#include "PageTruth.h"
#include "Recognition/KeySignatureReader.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/PageRecognizer.h"
#include "RecognitionWorkerPage.h"
#include "ScriptedNetEngine.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

constexpr int SHARPS = KEY_READ_SHARPS;
constexpr int FLATS = KEY_READ_FLATS;

struct TKeyRuleCase {
    const char* what;
    int K;
    int n;
    int P;
    int reread;       // what the second sign reading finds
    bool bAccepted;
    bool bReread;     // whether it was asked for
    int nAfter;       // n after the rules
};

TEST(MeasureStartKeyRules, TakeOrRefuseAKeyChange)
{
    const TKeyRuleCase cases[] = {
        {"nothing read", 0, 0, 2 | SHARPS, 0, false, false, 0},
        {"more sharps after sharps", 4 | SHARPS, 0, 2 | SHARPS, 0, true, false, 0},
        {"the same key again", 2 | SHARPS, 0, 2 | SHARPS, 0, false, false, 0},
        {"a key where none was", 3 | FLATS, 0, 0, 0, true, false, 0},
        {"flats after sharps without naturals", 2 | FLATS, 0, 2 | SHARPS, 0, false, false, 0},
        {"fewer sharps, naturals after them", 1 | SHARPS, 0, 3 | SHARPS, 2, true, true, 2},
        {"fewer sharps, nothing after them", 1 | SHARPS, 0, 3 | SHARPS, 0, false, true, 0},
        {"fewer sharps, too many naturals after", 1 | SHARPS, 0, 3 | SHARPS, 4, false, true, 4},
        {"naturals cancelling all, then flats", 1 | FLATS, 2, 2 | SHARPS, 0, true, false, 2},
        {"naturals cancelling some, then flats", 1 | FLATS, 1, 2 | SHARPS, 0, false, false, 1},
        {"naturals cancelling all, no key", 0, 2, 2 | SHARPS, 0, true, false, 2},
        {"naturals cancelling some, no key", 0, 1, 2 | SHARPS, 0, false, false, 1},
        {"naturals, then fewer sharps", 1 | SHARPS, 2, 3 | SHARPS, 0, true, false, 2},
        {"more naturals than sharps", 1 | SHARPS, 4, 3 | SHARPS, 0, false, false, 4},
    };
    for (const TKeyRuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        int n = c.n;
        bool bAsked = false;
        const bool bAccepted = AcceptMeasureStartKey(c.K, n, c.P, [&] {
            bAsked = true;
            return c.reread;
        });
        EXPECT_EQ(bAccepted, c.bAccepted);
        EXPECT_EQ(bAsked, c.bReread);
        EXPECT_EQ(n, c.nAfter);
    }
}

// A rendered page read as the pipeline reads it: the staves from the
// facts, each with its stave data, and the page's runs.
class MeasureStartPage {
public:
    explicit MeasureStartPage(const QString& path) : m_pTable(std::make_unique<TStaffTable>())
    {
        loaded.facts = test::ReadPageFacts(TestDataPath(path + QStringLiteral(".json")));
        const QString dir = path.left(path.lastIndexOf('/') + 1);
        loaded.LoadImage(TestDataPath(dir + loaded.facts[QStringLiteral("image")].toString()));
        const BITMAPINFOHEADER& header = *loaded.info.pBitmapHeader;
        recognizer.SetResolution(loaded.facts[QStringLiteral("dpi")].toInt());
        recognizer.SetPageSize(static_cast<int>(header.biWidth), static_cast<int>(header.biHeight));
        recognizer.FindStaves(PageBitsOf(header));
        int i = 0;
        for (const QJsonValue value : loaded.facts[QStringLiteral("staves")].toArray()) {
            const QJsonObject staff = value.toObject();
            TStaffRecord& r = m_pTable->records[i];
            r = test::FactsStaffRecord(staff);
            r.columnInk() = test::FactsColumnInk(staff);
            recognizer.GetLocMgrs().GetOrCreateStaveData(i)->params.pStaff = &r;
            staves.push_back(staff);
            ++i;
        }
        m_pTable->staffCount() = i;
    }

    // The right edge of the barline found scanning from x (leftwards
    // when step is -1): the first column whose black run crosses all five
    // lines, then right over its width; -1 when none before the staff ends.
    int BarlineRightFrom(int i, int x, int step) const
    {
        const TStaffRecord& r = m_pTable->records[i];
        const CRunLengthImage& runs = recognizer.GetRuns();
        const auto crosses = [&](int c) {
            int start = r.knots[0].lineY(2);
            int end = 0;
            return runs.GetColumnRunAt(c, start, end) == RUN_BLACK && start <= r.knots[0].lineY(0) &&
                   end > r.knots[0].lineY(4);
        };
        for (int c = x; c > r.leftX() && c < r.rightX(); c += step) {
            if (!crosses(c))
                continue;
            while (crosses(c + 1))
                ++c;
            return c + 1;
        }
        return -1;
    }

    // The objects of the measure start at x of staff i, over the areas the
    // measure walk gives it: two staff heights wide, from two staff heights
    // above the staff to two below.
    TShortBoxList& ObjectsAt(int i, int x)
    {
        const TStaffRecord& r = m_pTable->records[i];
        const int top = r.knots[0].lineY(0);
        const int bottom = r.knots[0].lineY(4);
        const int t = bottom - top;
        const int c = (top + bottom) / 2;
        const int left = x + recognizer.GetUnit();
        TMeasureAreas areas{};
        SetShortRect(areas.m_band, left, c - t, left + 2 * t, c + t);
        SetShortRect(areas.m_above, left, std::max(c - t / 2 - 2 * t, 0), left + 2 * t, c - t / 2);
        SetShortRect(areas.m_below, left, c + t / 2, left + 2 * t, c + t / 2 + 2 * t);
        for (std::vector<int16_t>& list : m_lists)
            list.assign(SHORT_BOX_LIST_LIMIT + 8, 0);
        m_profile.assign(8 * size_t(recognizer.GetBitmap().width), 0);
        m_buffers = TMeasureStartBuffers{{m_lists[0].data()}, {m_lists[1].data()}, {m_lists[2].data()},
                                         {m_lists[3].data()}, m_profile.data()};
        for (TShortBoxList* pList : {&m_buffers.objects, &m_buffers.above, &m_buffers.band, &m_buffers.below})
            pList->Clear();
        FindMeasureStartObjects(recognizer, r, m_buffers, areas);
        return m_buffers.objects;
    }

    bool Read(int i, int x, int nClef, int nKey, TMeasureColumn& column)
    {
        return recognizer.ReadMeasureStart(i, x, nClef, nKey, ObjectsAt(i, x), *m_pTable, column);
    }

    test::LoadedGeneratedPage loaded;
    CPageRecognizer recognizer;
    std::vector<QJsonObject> staves;

private:
    std::unique_ptr<TStaffTable> m_pTable;
    std::vector<int16_t> m_lists[4];
    std::vector<int16_t> m_profile;
    TMeasureStartBuffers m_buffers{};
};

int ReaderClefCode(const QString& clef)
{
    if (clef == QStringLiteral("treble"))
        return 1;
    if (clef == QStringLiteral("bass"))
        return 2;
    return clef == QStringLiteral("alto") ? 4 : 5;
}

int KeyReading(int key)
{
    return key == 0 ? 0 : key > 0 ? (key | KEY_READ_SHARPS) : (-key | KEY_READ_FLATS);
}

int RangeLeft(const QJsonValue& range)
{
    return range.toArray()[0].toInt();
}

int RangeRight(const QJsonValue& range)
{
    return range.toArray()[1].toInt();
}

// Each staff of the key pages changes its key in its third measure,
// cancelling the old one with naturals where the new one has fewer signs
// of its kind: read at that measure's barline with the old key in force,
// the change is taken as the new key (-n for naturals alone), and the
// start of the second measure reads nothing.
TEST(MeasureStartReading, KeyPagesChangeTheirKeyInTheThirdMeasure)
{
    int nStaves = 0;
    int nRight = 0;
    int nNothingRight = 0;
    for (const char* clef : {"treble", "bass", "alto", "tenor"}) {
        for (const char* kind : {"flats", "sharps"}) {
            MeasureStartPage page(
                QStringLiteral("pages/keys/keys-%1-%2").arg(QLatin1String(clef), QLatin1String(kind)));
            for (int i = 0; i < static_cast<int>(page.staves.size()); ++i) {
                const QJsonObject& staff = page.staves[size_t(i)];
                const int key = staff[QStringLiteral("key")].toInt();
                const QJsonObject change = staff[QStringLiteral("change")].toObject();
                const int changed = change[QStringLiteral("key")].toInt();
                const QJsonValue naturals = change[QStringLiteral("naturals")];
                const int changeLeft =
                    RangeLeft(naturals.isArray() ? naturals : change[QStringLiteral("range")]);
                const int nClef = ReaderClefCode(staff[QStringLiteral("clef")].toString());
                const int x = page.BarlineRightFrom(i, changeLeft, -1);
                ASSERT_GT(x, 0);
                const int nKeysBefore = page.recognizer.GetLocMgrs().m_keySign.GetCount();
                const int nTrashBefore = page.recognizer.GetLocMgrs().m_trash.GetCount();
                TMeasureColumn column{};
                const bool bRead = page.Read(i, x, nClef, KeyReading(key), column);
                const int want = changed != 0 ? KeyReading(changed) : naturals.isArray() ? -std::abs(key) : 0;
                const int got = column.keyValues[i];
                ++nStaves;
                if (got == want) {
                    ++nRight;
                    EXPECT_TRUE(bRead);
                    // The new key goes to the key manager with the naturals
                    // that cancel the old one, which also go to the trash;
                    // naturals alone are a key of no accidentals standing
                    // where they do.
                    const CLocMgrSet& set = page.recognizer.GetLocMgrs();
                    ASSERT_EQ(set.m_keySign.GetCount(), nKeysBefore + 1);
                    EXPECT_EQ(set.m_trash.GetCount(), nTrashBefore + (naturals.isArray() ? 1 : 0));
                    const TKeySignData& record = set.m_keySign.KeyAt(set.m_keySign.GetCount() - 1);
                    EXPECT_EQ(record.m_bFromPageScan, 0);
                    EXPECT_EQ(record.m_nAccidentals, std::abs(changed));
                    if (changed != 0) {
                        const int cancelled = !naturals.isArray() ? 0
                                              : key * changed > 0 ? std::abs(key) - std::abs(changed)
                                                                  : std::abs(key);
                        // One natural may go unread (the first of four on
                        // the flats pages' third lines).
                        EXPECT_LE(record.m_nNaturals, cancelled);
                        EXPECT_GE(record.m_nNaturals, cancelled - 1);
                        if (record.m_nNaturals != cancelled)
                            std::printf("  %s %s staff %d: %d of %d naturals read\n", clef, kind, i,
                                        record.m_nNaturals, cancelled);
                        EXPECT_NEAR(record.m_rcAccidentals[0].left, RangeLeft(change[QStringLiteral("range")]), 8);
                        if (record.m_nNaturals == cancelled && cancelled > 0) {
                            EXPECT_NEAR(record.m_rc.left, changeLeft, 8);
                        }
                    } else {
                        EXPECT_EQ(record.m_value, 1);
                        EXPECT_EQ(record.m_nNaturals, std::abs(key));
                        EXPECT_NEAR(record.m_rc.left, RangeLeft(naturals), 8);
                        EXPECT_NEAR(record.m_rc.right, RangeRight(naturals), 8);
                    }
                } else {
                    std::printf("  %s %s staff %d: key %d to %d read %d\n", clef, kind, i, key, changed, got);
                }
                // The second measure's start: no change and no meter.
                const QJsonValue opening = staff[QStringLiteral("key_range")].isArray()
                                               ? staff[QStringLiteral("key_range")]
                                               : staff[QStringLiteral("clef_range")];
                const int second = page.BarlineRightFrom(i, RangeRight(opening) + 1, 1);
                ASSERT_GT(second, 0);
                ASSERT_LT(second, x);
                TMeasureColumn nothing{};
                const bool bNothing = !page.Read(i, second, nClef, KeyReading(key), nothing);
                nNothingRight += bNothing && nothing.keyValues[i] == 0 && nothing.timeValues[i] == 0 ? 1 : 0;
            }
        }
    }
    std::printf("key changes read %d of %d; second measures without a change %d\n", nRight, nStaves, nNothingRight);
    EXPECT_EQ(nStaves, 60);
    // All but one: of the seven naturals before four flats in the treble,
    // which stand closer than a natural's width, the walk from one to the
    // next starts past the A natural's left stroke, so six are read. The
    // last natural of seven flats, and the alto's, stand an octave from
    // their accidentals' pattern, as the key reader knows.
    EXPECT_GE(nRight, 59);
    EXPECT_EQ(nNothingRight, nStaves);
}

// Each staff of the time pages changes its meter in its third measure:
// read at that measure's barline, the new meter, and at the second
// measure's start nothing.
TEST(MeasureStartReading, TimePagesChangeTheirMeterInTheThirdMeasure)
{
    int nStaves = 0;
    int nRight = 0;
    int nNothingRight = 0;
    for (const char* name : {"times-16-a", "times-16-b", "times-20-a", "times-20-b", "times-24-a", "times-24-b"}) {
        MeasureStartPage page(QStringLiteral("pages/times/") + QLatin1String(name));
        for (int i = 0; i < static_cast<int>(page.staves.size()); ++i) {
            const QJsonObject& staff = page.staves[size_t(i)];
            const QJsonObject change = staff[QStringLiteral("change")].toObject();
            const QString meter = change[QStringLiteral("time")].toString();
            const int want = meter == QStringLiteral("C") ? 4
                             : meter == QStringLiteral("cut")
                                 ? 2
                                 : (meter.split('/')[0].toInt() << 8) | meter.split('/')[1].toInt();
            const int x = page.BarlineRightFrom(i, RangeLeft(change[QStringLiteral("range")]), -1);
            ASSERT_GT(x, 0);
            TMeasureColumn column{};
            const bool bRead = page.Read(i, x, 1, 0, column);
            ++nStaves;
            if (bRead && column.timeValues[i] == want && column.keyValues[i] == 0)
                ++nRight;
            else
                std::printf("  %s staff %d: want %x read %x\n", name, i, want, column.timeValues[i]);
            const int second = page.BarlineRightFrom(i, RangeRight(staff[QStringLiteral("time_range")]) + 1, 1);
            ASSERT_GT(second, 0);
            ASSERT_LT(second, x);
            TMeasureColumn nothing{};
            const bool bNothing = !page.Read(i, second, 1, 0, nothing) && nothing.keyValues[i] == 0;
            nNothingRight += bNothing ? 1 : 0;
            if (!bNothing)
                std::printf("  %s staff %d second measure: read %x\n", name, i, nothing.timeValues[i]);
        }
    }
    std::printf("meter changes read %d of %d; second measures without a change %d\n", nRight, nStaves, nNothingRight);
    EXPECT_EQ(nStaves, 45);
    EXPECT_EQ(nRight, nStaves);
    // The time reader reaches over the one short measure of a 3/8 system to
    // the 6/8 after it: the three staves at size 16 and the two at size 24
    // read a meter there.
    EXPECT_GE(nNothingRight, nStaves - 5);
}

struct TKeyChangeCounts {
    int found = 0;
    int missed = 0;
    int wrong = 0;
};

// A key page recognised whole, each line's third measure against the
// staff's changed key: its own key signature of that key is found (C
// counts as none), another is wrong, none where one is due is missed.
void TallyKeyPage(const QString& name, bool bNetsAnswerNothing, TKeyChangeCounts& counts)
{
    SCOPED_TRACE(name.toStdString());
    test::RecognitionWorkerPage worker;
    test::LoadedGeneratedPage page;
    page.facts = test::ReadPageFacts(TestDataPath(QStringLiteral("pages/keys/%1.json").arg(name)));
    page.LoadImage(TestDataPath(QStringLiteral("pages/keys/") + page.facts[QStringLiteral("image")].toString()));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    InvertImage(page.info.pGreyImage);
    CPageRecognizer recognizer(&worker.m_context);
    if (bNetsAnswerNothing)
        recognizer.SetNetEngineFactory([pLog = std::make_shared<test::NetEngineLog>()] {
            return std::make_unique<test::ScriptedNetEngine>(pLog);
        });
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    const std::vector<std::vector<const CSystem*>> lines =
        test::RecognisedLines(*worker.m_score.GetPart(0)->GetSystemManager());
    const QJsonArray staves = page.facts[QStringLiteral("staves")].toArray();
    ASSERT_EQ(lines.size(), static_cast<size_t>(staves.size()));
    for (size_t l = 0; l < lines.size(); ++l) {
        const QJsonObject change = staves[static_cast<int>(l)].toObject()[QStringLiteral("change")].toObject();
        const int changed = change[QStringLiteral("key")].toInt();
        const CMeasure* pThird = lines[l].size() > 2 ? lines[l][2]->GetMeasure(0) : nullptr;
        const CKeySignatureChunk* pKey = pThird != nullptr ? pThird->GetKeySignature() : nullptr;
        const bool bOwn = pKey != nullptr && pKey->GetMeasure() == pThird;
        if (!bOwn) {
            ++counts.missed;
            continue;
        }
        const int kind = changed > 0 ? CKeySignatureChunk::KIND_SHARPS : CKeySignatureChunk::KIND_FLATS;
        const bool bRight = pKey->GetCount() == std::abs(changed) && (changed == 0 || pKey->GetKind() == kind);
        ++(bRight ? counts.found : counts.wrong);
    }
}

// The key changes of the rendered key pages recognised as whole pages,
// printed for the record: the changes the measure walk reads reach the
// third measure of each line.
TEST(MeasureStartReading, KeyPagesRecognisedWholeShowTheirChanges)
{
    SetTextOcrFactory({});
    TKeyChangeCounts profiles;
    TKeyChangeCounts nets;
    for (const char* clef : {"treble", "bass", "alto", "tenor"}) {
        for (const char* kind : {"flats", "sharps"}) {
            const QString name = QStringLiteral("keys-%1-%2").arg(QLatin1String(clef), QLatin1String(kind));
            TallyKeyPage(name, true, profiles);
            TallyKeyPage(name, false, nets);
        }
    }
    std::printf("key changes, nets answering nothing: found %d missed %d wrong %d; program's nets: found %d "
                "missed %d wrong %d\n",
                profiles.found, profiles.missed, profiles.wrong, nets.found, nets.missed, nets.wrong);
    // Without the measure-start reading the profiles found none of the 60
    // and the nets 24, with 11 wrong; before the naturals read alone made a
    // key of no accidentals, the profiles missed every change to C (23 and
    // one wrong) and the nets the seven of a single natural.
    EXPECT_GE(profiles.found, 58);
    EXPECT_LE(profiles.wrong, 1);
    EXPECT_GE(nets.found, 58);
    EXPECT_LE(nets.wrong, 2);
}

} // namespace
} // namespace tv
