// The key-signature reader and recognisers on the engraved key pages: every
// key from seven flats to seven sharps in the treble, bass, alto and tenor
// clefs, each changed in its staff's third measure with cancelling naturals.

#include "KeySignTestPage.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/KeySignRecognizer.h"
#include "Recognition/KeySignatureReader.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/RunLengthImage.h"
#include "RecognitionWorkerPage.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tv::test {
namespace {

constexpr const char* KEY_PAGE_CLEFS[] = {"treble", "bass", "alto", "tenor"};

struct TKeyPageStaff {
    std::string clef;
    int key = 0;
    int changedKey = 0;
    int clefRight = 0;
    TBox keyRange{};       // empty for no key signature
    TBox changeRange{};
    TBox naturalRange{};
    TStaffRecord record{};
};

// The staff-start reader's clef code.
int ReaderClefCode(const std::string& clef)
{
    return clef == "treble" ? 1 : clef == "bass" ? 2 : clef == "alto" ? 4 : 5;
}

TBox RangeBox(const QJsonValue& range, int top, int bottom)
{
    if (!range.isArray())
        return TBox{};
    const QJsonArray a = range.toArray();
    return TBox{a[0].toInt(), top, a[1].toInt() - a[0].toInt() + 1, bottom - top};
}

// A key page loaded as the job loads it, its staves as the facts give them,
// its run lists built and a block per staff.
class KeyPage {
public:
    explicit KeyPage(const QString& name)
    {
        m_loaded.facts = ReadPageFacts(TestDataPath(QStringLiteral("pages/keys/") + name + QStringLiteral(".json")));
        const QJsonObject& facts = m_loaded.facts;
        m_loaded.LoadImage(TestDataPath(QStringLiteral("pages/keys/") + facts[QStringLiteral("image")].toString()));
        const BITMAPINFOHEADER& header = *m_loaded.info.pBitmapHeader;
        recognizer.SetResolution(facts[QStringLiteral("dpi")].toInt());
        recognizer.SetPageSize(static_cast<int>(header.biWidth), static_cast<int>(header.biHeight));
        recognizer.FindStaves(PageBitsOf(header));
        for (const QJsonValue value : facts[QStringLiteral("staves")].toArray()) {
            const QJsonObject staff = value.toObject();
            TKeyPageStaff s;
            s.clef = staff[QStringLiteral("clef")].toString().toStdString();
            s.key = staff[QStringLiteral("key")].toInt();
            s.clefRight = staff[QStringLiteral("clef_range")].toArray()[1].toInt();
            s.record = FactsStaffRecord(staff);
            const TStaffRecord& r = s.record;
            const int top = r.knots[4].lineY(0) - 3 * r.lineSpacing();
            const int bottom = r.knots[4].lineY(4) + 3 * r.lineSpacing();
            s.keyRange = RangeBox(staff[QStringLiteral("key_range")], top, bottom);
            const QJsonObject change = staff[QStringLiteral("change")].toObject();
            s.changedKey = change[QStringLiteral("key")].toInt();
            s.changeRange = RangeBox(change[QStringLiteral("range")], top, bottom);
            s.naturalRange = RangeBox(change[QStringLiteral("naturals")], top, bottom);
            staves.push_back(s);
        }
        for (size_t i = 0; i < staves.size(); ++i) {
            CLocStaveData& block = *recognizer.GetLocMgrs().GetOrCreateStaveData(static_cast<int>(i));
            block.params.pStaff = &staves[i].record;
            block.objectBoxes = StemBoxes(staves[i].record);
        }
    }

    // The net double answers each staff's known key: sharps or flats over
    // its signatures, naturals over its cancellation.
    void AnswerKnownKeys(KeySignNetDouble& net) const
    {
        for (const TKeyPageStaff& s : staves) {
            if (s.key != 0)
                net.Answer(s.keyRange, s.key > 0 ? NET_LABEL_SHARP : NET_LABEL_FLAT);
            if (s.changedKey != 0)
                net.Answer(s.changeRange, s.changedKey > 0 ? NET_LABEL_SHARP : NET_LABEL_FLAT);
            if (!IsBoxEmpty(s.naturalRange))
                net.Answer(s.naturalRange, NET_LABEL_NATURAL);
        }
    }

    // The real engine over the page's grey image, as the symbol pipeline
    // makes it.
    std::unique_ptr<ordivo::Ordivo> MakeRealEngine() const
    {
        auto pEngine = std::make_unique<ordivo::Ordivo>();
        std::shared_ptr<ordivo::Image> pImage;
        if (ToNetImage(&pImage, m_loaded.info.pGreyImage) == 0) {
            if (pImage->IsMostlyDark())
                pImage->Invert();
            pEngine->SetImage(std::move(pImage));
        }
        pEngine->LoadNets();
        return pEngine;
    }

    // The staff-start reader of staff i.
    CKeySignatureReader MakeReader(size_t i)
    {
        CLocStaveData& block = *recognizer.GetLocMgrs().GetStaveData(static_cast<int>(i));
        return CKeySignatureReader(recognizer.GetRuns(), recognizer.GetUnit(), staves[i].record, block.params);
    }

    std::vector<TKeyPageStaff> staves;
    CPageRecognizer recognizer;

private:
    // The staff's tall vertical strokes (flat stems, note stems, barlines)
    // as object boxes, right to left, as the staff passes would leave them.
    std::vector<TBox> StemBoxes(const TStaffRecord& r) const
    {
        const CRunLengthImage& runs = recognizer.GetRuns();
        const int s = r.lineSpacing();
        const int top = r.knots[4].lineY(0) - 3 * s;
        const int bottom = r.knots[4].lineY(4) + 3 * s;
        std::vector<TBox> boxes;
        TBox current{};
        for (int x = r.leftX(); x < r.rightX(); ++x) {
            int best = 0;
            int bestTop = 0;
            for (int y = top; y < bottom;) {
                int start = y;
                int end = 0;
                const int kind = runs.GetColumnRunAt(x, start, end);
                if (kind == RUN_BLACK && end - start > best) {
                    best = end - start;
                    bestTop = start;
                }
                y = std::max(end, y + 1);
            }
            if (best >= 3 * s / 2) {
                if (current.width > 0 && current.x + current.width == x) {
                    const int y0 = std::min(current.y, bestTop);
                    const int y1 = std::max(current.y + current.height, bestTop + best);
                    current = TBox{current.x, y0, current.width + 1, y1 - y0};
                } else {
                    if (current.width > 0)
                        boxes.push_back(current);
                    current = TBox{x, bestTop, 1, best};
                }
            }
        }
        if (current.width > 0)
            boxes.push_back(current);
        std::reverse(boxes.begin(), boxes.end());
        return boxes;
    }

    LoadedGeneratedPage m_loaded;
};

// The reading record with the clef's box as its start box.
TKeyReading StartRecordOf(const TKeyPageStaff& s)
{
    TKeyReading record;
    SetShortRect(record.boxes[0], s.clefRight - 40, s.record.knots[0].lineY(0), s.clefRight + 1,
                 s.record.knots[0].lineY(4));
    return record;
}

QString KeyPageName(const char* clef, const char* kind)
{
    return QStringLiteral("keys-%1-%2").arg(QLatin1String(clef), QLatin1String(kind));
}

int ExpectedReading(int key)
{
    return key == 0 ? 0 : key > 0 ? (key | KEY_READ_SHARPS) : (-key | KEY_READ_FLATS);
}

// Every staff's key read at its start, from its clef's right edge.
TEST(KeySignPages, EveryStaffStartKeyIsRead)
{
    int nStaves = 0;
    for (const char* clef : KEY_PAGE_CLEFS) {
        for (const char* kind : {"flats", "sharps"}) {
            KeyPage page(KeyPageName(clef, kind));
            for (size_t i = 0; i < page.staves.size(); ++i) {
                const TKeyPageStaff& s = page.staves[i];
                SCOPED_TRACE(std::string(clef) + " " + kind + " staff " + std::to_string(i) + " key " +
                             std::to_string(s.key));
                CKeySignatureReader reader = page.MakeReader(i);
                TKeyReading record = StartRecordOf(s);
                EXPECT_EQ(reader.ReadKeySignature(true, ReaderClefCode(s.clef), record), ExpectedReading(s.key));
                ++nStaves;
            }
        }
    }
    EXPECT_EQ(nStaves, 60);
}

// The vertical strokes of the page in the columns [left, right) around the
// staff: each run of columns whose longest black run (over the lines)
// reaches a spacing, with that run's rows.
std::vector<TKeyStroke> PageStrokes(const CRunLengthImage& runs, const TStaffRecord& r, int left, int right)
{
    const int s = r.lineSpacing();
    const int top = r.knots[4].lineY(0) - 3 * s;
    const int bottom = r.knots[4].lineY(4) + 3 * s;
    std::vector<TKeyStroke> strokes;
    bool bOpen = false;
    for (int x = left; x < right; ++x) {
        int best = 0;
        int bestTop = 0;
        for (int y = top; y < bottom;) {
            int start = y;
            int end = 0;
            if (runs.GetColumnRunAt(x, start, end) == RUN_BLACK && end - start > best) {
                best = end - start;
                bestTop = start;
            }
            y = std::max(end, y + 1);
        }
        if (best < s) {
            bOpen = false;
            continue;
        }
        if (!bOpen)
            strokes.push_back({x, bestTop, bestTop + best});
        bOpen = true;
    }
    return strokes;
}

// From the first accidental of each staff's reading, the rest of the key
// signature is confirmed: every accidental the reader found passes the
// stroke measures.
TEST(KeySignPages, ReadAccidentalsConfirmTheirFollowers)
{
    int nConfirmed = 0;
    for (const char* clef : KEY_PAGE_CLEFS) {
        for (const char* kind : {"flats", "sharps"}) {
            KeyPage page(KeyPageName(clef, kind));
            for (size_t i = 0; i < page.staves.size(); ++i) {
                const TKeyPageStaff& s = page.staves[i];
                if (std::abs(s.key) < 2)
                    continue;
                SCOPED_TRACE(std::string(clef) + " " + kind + " staff " + std::to_string(i));
                CKeySignatureReader reader = page.MakeReader(i);
                TKeyReading record = StartRecordOf(s);
                const int code = ReaderClefCode(s.clef);
                const int reading = reader.ReadKeySignature(true, code, record);
                const std::vector<TKeyStroke> strokes =
                    PageStrokes(page.recognizer.GetRuns(), s.record, s.keyRange.x - 4, s.keyRange.x + s.keyRange.width);
                EXPECT_EQ(reader.ContinueKeySignature(code, reading, record.boxes[0], strokes.data(),
                                                      static_cast<int>(strokes.size())),
                          std::abs(s.key));
                ++nConfirmed;
            }
        }
    }
    EXPECT_EQ(nConfirmed, 48);
}

// The item of the page's recognisers for the staff that starts within a
// spacing of the range: kind and count, or a count of 0.
struct TFoundKey {
    int kind = -1;
    int count = 0;
};

TFoundKey FindItemAt(const std::vector<TKeySignItem>& items, int staff, const TBox& range, int s)
{
    TFoundKey found;
    for (const TKeySignItem& item : items) {
        if (item.staff != staff || std::abs(item.rects[0].x - range.x) > s)
            continue;
        if (item.count > found.count) {
            found.kind = item.kind;
            found.count = item.count;
        }
    }
    return found;
}

// The runner's order: each recogniser into its own area, the four flat
// recognisers joined into one.
std::vector<TKeySignItem> RunRecognizers(CLocMgrSet& set)
{
    std::vector<TKeySignItem> all;
    const auto collect = [&](KeySignatureRecognizer& recognizer) {
        CKeySignItemArea items;
        const int n = recognizer.RunOnPage(items);
        for (int i = 0; i < n; ++i)
            all.push_back(*items.Item(i));
    };
    TrebleSharpSignatureRecognizer trebleSharps(&set);
    TrebleFlatSignatureRecognizer trebleFlats(&set);
    BassSharpSignatureRecognizer bassSharps(&set);
    collect(trebleSharps);
    collect(trebleFlats);
    collect(bassSharps);
    CKeySignItemArea flatItems;
    int n = 0;
    for (int code : {keyClefBass, keyClefTenor, keyClefAlto, keyClefSoprano}) {
        FlatSignatureRecognizer flats(&set, code);
        n = flats.RunOnPage(flatItems, n);
    }
    for (int i = 0; i < n; ++i)
        all.push_back(*flatItems.Item(i));
    CClefSharpSignatureRecognizer cClefSharps(&set);
    NaturalSignatureRecognizer naturals(&set);
    collect(cClefSharps);
    collect(naturals);
    return all;
}

// How many of the cancelled accidentals the naturals' sequences can find:
// naturals start at the first of the order only when the whole key goes.
int ExpectedNaturals(int key, int changed)
{
    const bool bAllGo = changed == 0 || (key > 0) != (changed > 0);
    return bAllGo && std::abs(key) >= 2 ? std::abs(key) : 0;
}

struct TKeyPageTally {
    int nExpected = 0;
    int nFound = 0;
    std::vector<std::string> wrong;
    // Of the wrong ones, those not known to be missed.
    std::vector<std::string> unexpected;
};

// What the recognisers miss on these pages, and why. The bass tables put
// the seventh flat above the staff (-1) and its natural at 10, where the
// engraver sets F2 (9); the engraver sets the seventh alto flat an octave
// away from the table's 8. These pin known misreads. Every natural that
// cancels alto sharps is found, though each lower one stands right beside
// the wide right stroke of the one before.
const char* const KEY_PAGE_KNOWN_MISSES[] = {
    "keys-bass-flats staff 0 start",
    "keys-bass-flats staff 0 naturals",
    "keys-alto-flats staff 0 start",
};

bool IsKnownMiss(const std::string& what)
{
    for (const char* miss : KEY_PAGE_KNOWN_MISSES) {
        if (what == miss)
            return true;
    }
    return false;
}

// One page's recognisers against its known keys.
void TallyRecognizers(KeyPage& page, const std::string& name, TKeyPageTally& tally)
{
    const std::vector<TKeySignItem> items = RunRecognizers(page.recognizer.GetLocMgrs());
    for (size_t i = 0; i < page.staves.size(); ++i) {
        const TKeyPageStaff& s = page.staves[i];
        const int spacing = s.record.lineSpacing();
        struct Want {
            const char* what;
            const TBox* range;
            int kind;
            int count;
        };
        const Want wants[] = {
            {"start", &s.keyRange, s.key > 0 ? keySignSharps : keySignFlats, std::abs(s.key)},
            {"change", &s.changeRange, s.changedKey > 0 ? keySignSharps : keySignFlats, std::abs(s.changedKey)},
            {"naturals", &s.naturalRange, keySignNaturals, ExpectedNaturals(s.key, s.changedKey)},
        };
        for (const Want& want : wants) {
            if (want.count < 2)
                continue;
            ++tally.nExpected;
            const TFoundKey found = FindItemAt(items, static_cast<int>(i), *want.range, spacing);
            const std::string what = name + " staff " + std::to_string(i) + " " + want.what;
            if (found.kind == want.kind && found.count == want.count) {
                ++tally.nFound;
                continue;
            }
            const std::string line = what + ": want " + std::to_string(want.kind) + "x" +
                                     std::to_string(want.count) + ", got " + std::to_string(found.kind) + "x" +
                                     std::to_string(found.count);
            tally.wrong.push_back(line);
            if (!IsKnownMiss(what))
                tally.unexpected.push_back(line);
        }
    }
}

// With the net answering each staff's known key, the recognisers give the
// key signatures of two accidentals or more and the naturals that cancel a
// whole key, but for the known misses.
TEST(KeySignPages, RecognizersFindTheKnownKeysAndNaturals)
{
    TKeyPageTally tally;
    for (const char* clef : KEY_PAGE_CLEFS) {
        for (const char* kind : {"flats", "sharps"}) {
            KeyPage page(KeyPageName(clef, kind));
            KeySignNetDouble net;
            page.AnswerKnownKeys(net);
            page.recognizer.GetLocMgrs().SetNetEngine(&net);
            TallyRecognizers(page, KeyPageName(clef, kind).toStdString(), tally);
            page.recognizer.GetLocMgrs().SetNetEngine(nullptr);
        }
    }
    for (const std::string& line : tally.unexpected)
        ADD_FAILURE() << line;
    EXPECT_EQ(tally.nFound + static_cast<int>(std::size(KEY_PAGE_KNOWN_MISSES)), tally.nExpected)
        << "a known miss is found now";
}

// The same with the trained net: it confirms no accidental of the wrong
// kind; what it misses is listed.
TEST(KeySignPages, RecognizersWithTheTrainedNet)
{
    TKeyPageTally tally;
    for (const char* clef : KEY_PAGE_CLEFS) {
        for (const char* kind : {"flats", "sharps"}) {
            KeyPage page(KeyPageName(clef, kind));
            const std::unique_ptr<ordivo::Ordivo> pEngine = page.MakeRealEngine();
            page.recognizer.GetLocMgrs().SetNetEngine(pEngine.get());
            TallyRecognizers(page, KeyPageName(clef, kind).toStdString(), tally);
            page.recognizer.GetLocMgrs().SetNetEngine(nullptr);
        }
    }
    std::printf("trained net: %d of %d key signatures and cancellations found\n", tally.nFound, tally.nExpected);
    for (const std::string& line : tally.wrong)
        std::printf("  %s\n", line.c_str());
    // Every miss is a count short or nothing found, never another kind.
    for (const std::string& line : tally.wrong)
        EXPECT_TRUE(line.find(", got -1x0") != std::string::npos ||
                    line.substr(line.find("want ") + 5, 1) == line.substr(line.find("got ") + 4, 1))
            << line;
}

} // namespace
} // namespace tv::test
