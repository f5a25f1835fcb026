// The spanner locator on generated pages: the ties, slurs and hairpins it
// finds on the page of stage 14, with the note groups the pipeline found
// there, against the ones engraved; the short ties, endings, tuplets, pedal
// brackets and multi-measure rests of the small spanner-mark pages, found
// and in the page score.

#include "Recognition/ArcLocator.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Score/BarlineChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/Part.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TieChunk.h"
#include "Score/TupletChunk.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Recognition/StaffTable.h"
#include "Resources/ResourceIds.h"
#include "SnippetPassRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

struct TSpanner {
    std::string kind;   // tie, slur, crescendo, decrescendo
    int nStaff = 0;     // page staff
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::string KindName(int nTool)
{
    switch (nTool) {
    case TOOL_TIE:
        return "tie";
    case TOOL_LEGATO:
        return "slur";
    case TOOL_HAIRPIN_CRESCENDO:
        return "crescendo";
    case TOOL_HAIRPIN_DECRESCENDO:
        return "decrescendo";
    default:
        return "other";
    }
}

std::vector<TSpanner> EngravedSpanners(const QJsonObject& facts)
{
    const int nPerSystem = facts[QStringLiteral("staves")].toArray().size();
    std::vector<TSpanner> spanners;
    for (const QJsonValue& value : facts[QStringLiteral("spanners")].toArray()) {
        const QJsonObject p = value.toObject();
        const QJsonArray left = p[QStringLiteral("left")].toArray();
        const QJsonArray right = p[QStringLiteral("right")].toArray();
        spanners.push_back({p[QStringLiteral("kind")].toString().toStdString(),
                            p[QStringLiteral("system")].toInt() * nPerSystem + p[QStringLiteral("staff")].toInt(),
                            left[0].toDouble(), left[1].toDouble(), right[0].toDouble(), right[1].toDouble()});
    }
    return spanners;
}

// The locator's records as spanners: an arc by its ends, a hairpin by its
// bounds' left and right at their middle row. The arches of the notes'
// fermatas, which the transfer leaves out, are left out here too.
std::vector<TSpanner> FoundSpanners(const CLocMgrSet& set)
{
    const CArcLocator& locator = set.m_arcs;
    std::vector<TSpanner> found;
    for (int i = 0; i < locator.GetArcCount(); ++i) {
        const CArcheInfo& arc = locator.GetArc(i);
        if (set.IsFermataAt(CRect(arc.m_span)))
            continue;
        if (arc.IsHairpin()) {
            const double y = (arc.m_bounds.top + arc.m_bounds.bottom) / 2.0;
            found.push_back({KindName(arc.m_nKind), arc.m_nStaff, double(arc.m_bounds.left), y,
                             double(arc.m_bounds.right), y});
        } else {
            found.push_back({KindName(arc.m_nKind), arc.m_nStaff, double(arc.m_first.x), double(arc.m_first.y),
                             double(arc.m_second.x), double(arc.m_second.y)});
        }
    }
    return found;
}

// Per engraved kind: found (kind, staff and both ends within s/2), wrong
// (the ends match, the kind or staff not), missed; extra counts the found
// ones that match no engraved spanner's ends.
struct TTally {
    int nFound = 0;
    int nWrong = 0;
    int nMissed = 0;
};

struct TPageTally {
    std::map<std::string, TTally> kinds;
    int nExtra = 0;
};

TPageTally Tally(const std::vector<TSpanner>& engraved, const std::vector<TSpanner>& found,
                 const std::vector<int>& spacings, const std::string& page)
{
    auto endsMatch = [&](const TSpanner& a, const TSpanner& b) {
        const double reach = spacings[size_t(a.nStaff)] / 2.0;
        return std::abs(a.x0 - b.x0) <= reach && std::abs(a.y0 - b.y0) <= reach && std::abs(a.x1 - b.x1) <= reach &&
               std::abs(a.y1 - b.y1) <= reach;
    };
    TPageTally tally;
    std::vector<bool> used(found.size(), false);
    for (const TSpanner& e : engraved) {
        TTally& t = tally.kinds[e.kind];
        int nBest = -1;
        for (size_t i = 0; i < found.size(); ++i) {
            if (used[i] || !endsMatch(e, found[i]))
                continue;
            if (nBest < 0 || (found[i].kind == e.kind && found[i].nStaff == e.nStaff))
                nBest = int(i);
        }
        if (nBest < 0) {
            ++t.nMissed;
            std::printf("%s missed %s staff %d (%.0f,%.0f)-(%.0f,%.0f)\n", page.c_str(), e.kind.c_str(), e.nStaff,
                        e.x0, e.y0, e.x1, e.y1);
            continue;
        }
        used[size_t(nBest)] = true;
        const TSpanner& f = found[size_t(nBest)];
        if (f.kind == e.kind && f.nStaff == e.nStaff) {
            ++t.nFound;
        } else {
            ++t.nWrong;
            std::printf("%s %s staff %d (%.0f,%.0f)-(%.0f,%.0f) read as %s staff %d\n", page.c_str(), e.kind.c_str(),
                        e.nStaff, e.x0, e.y0, e.x1, e.y1, f.kind.c_str(), f.nStaff);
        }
    }
    for (size_t i = 0; i < found.size(); ++i) {
        if (used[i])
            continue;
        ++tally.nExtra;
        const TSpanner& f = found[i];
        std::printf("%s extra %s staff %d (%.0f,%.0f)-(%.0f,%.0f)\n", page.c_str(), f.kind.c_str(), f.nStaff, f.x0,
                    f.y0, f.x1, f.y1);
    }
    return tally;
}

// The locator's arcs right after its page search, with the staves' line
// spacings.
void LocateOnPage(const QString& piece, std::vector<TSpanner>& found, std::vector<int>& spacings)
{
    test::ObserveSnippetPass(piece, "AddFingeringsFromNumbers", [&](CLocMgrSet& set) {
        found = FoundSpanners(set);
        const TStaffTable& table = **set.GetStaffTableRef();
        for (int s = 0; s < table.staffCount(); ++s)
            spacings.push_back(table.records[s].lineSpacing());
    });
}

TEST(ArcPages, GeneratedPiecesGiveTheirTiesSlursAndHairpins)
{
    // Per page and kind the least found and the most wrong; per page the
    // most extra arcs. Each miss is printed. What the pages hold beyond the
    // locator's reach:
    // - ties and slurs one or two heads wide, whose flat stretch is no
    //   longer than L and so is never examined: the short-tie pass finds
    //   all but one of piano's, and takes piano's short slur between two
    //   heads of one pitch for a tie;
    // - slurs whose ends lie less than T apart in height, which are ties
    //   by their ends (piano 2, four 7); the transfer makes them slurs
    //   again where their notes differ in pitch;
    // - piano's slur whose right end crosses a staff line steeply: the
    //   straightening over the line leaves the stroke, and its notes
    //   differ in pitch, so the end stays at the line, level with the left
    //   one: a tie, a miss and an extra;
    // - four's decrescendo in the middle of the gap under staff 0, nearer
    //   staff 1, which takes it.
    struct Expected {
        int nFound;
        int nWrong;
    };
    struct Case {
        const char* page;
        std::map<std::string, Expected> kinds;
        int nMaxExtra;
    };
    const std::vector<Case> cases = {
        {"single-1-00-clean-300", {{"tie", {11, 0}}, {"slur", {3, 0}}, {"crescendo", {2, 0}}}, 0},
        {"piano-1-00-clean-300", {{"tie", {11, 0}}, {"slur", {3, 3}}, {"decrescendo", {2, 0}}}, 1},
        {"four-1-00-clean-300", {{"tie", {17, 0}}, {"slur", {5, 7}}, {"decrescendo", {0, 1}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const QString piece = QStringLiteral("pages/spanners/") + QLatin1String(c.page);
        const QJsonObject facts = test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
        const std::vector<TSpanner> engraved = EngravedSpanners(facts);
        ASSERT_FALSE(engraved.empty());
        std::vector<TSpanner> found;
        std::vector<int> spacings;
        LocateOnPage(piece, found, spacings);
        const int nStaves = facts[QStringLiteral("staves")].toArray().size() *
                            facts[QStringLiteral("systems")].toArray().size();
        ASSERT_EQ(int(spacings.size()), nStaves);
        const TPageTally tally = Tally(engraved, found, spacings, c.page);
        for (const auto& [kind, t] : tally.kinds) {
            std::printf("%s %s: found %d, wrong %d, missed %d\n", c.page, kind.c_str(), t.nFound, t.nWrong,
                        t.nMissed);
            const auto expected = c.kinds.find(kind);
            ASSERT_NE(expected, c.kinds.end()) << kind;
            EXPECT_GE(t.nFound, expected->second.nFound) << kind;
            EXPECT_LE(t.nWrong, expected->second.nWrong) << kind;
        }
        std::printf("%s extra: %d\n", c.page, tally.nExtra);
        EXPECT_LE(tally.nExtra, c.nMaxExtra);
    }
}

// The spanners of each kind in a recognised page score.
std::map<std::string, int> ScoreSpanners(const CScore& score)
{
    std::map<std::string, int> counts;
    const CSystemManager& systems = *score.GetPart(0)->GetSystemManager();
    for (int i = 0; i < systems.GetStaffCount(); ++i) {
        for (const auto& pSpanner : systems.GetStaff(i)->GetSpanners()) {
            if (IsA<CTieChunkData>(pSpanner.get()))
                ++counts["tie"];
            else if (IsA<CSlurChunkData>(pSpanner.get()))
                ++counts["slur"];
            else if (const auto* pHairpin = TagCast<CHairpinChunkData>(pSpanner.get()))
                ++counts[pHairpin->GetCreateParam() == 1 ? "crescendo" : "decrescendo"];
        }
    }
    return counts;
}

TEST(ArcPages, TheTiesSlursAndHairpinsFoundReachThePageScore)
{
    // Per page and kind the least and the most placed in the page score.
    // The score holds what the locator found (above) where it joins notes:
    // a tie needs a head of one pitch at each end (or a line's end), a
    // slur any note at its ends, so the slurs read as ties between heads
    // of different pitches become slurs again, and so do those from a head
    // over other notes to a later head of its pitch; a slur between a head
    // and the next one of its pitch becomes a tie (four 1). The fermatas'
    // arches stay out.
    struct Bound {
        int nLeast;
        int nMost;
    };
    struct Case {
        const char* page;
        std::map<std::string, Bound> kinds;
    };
    const std::vector<Case> cases = {
        {"single-1-00-clean-300", {{"tie", {11, 11}}, {"slur", {3, 3}}, {"crescendo", {2, 2}}}},
        {"piano-1-00-clean-300", {{"tie", {12, 12}}, {"slur", {6, 6}}, {"decrescendo", {2, 2}}}},
        {"four-1-00-clean-300", {{"tie", {18, 18}}, {"slur", {11, 11}}, {"decrescendo", {1, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const QString piece = QStringLiteral("pages/spanners/") + QLatin1String(c.page);
        test::ScriptedTextOcrScope text;
        test::RecognitionWorkerPage worker;
        test::LoadedGeneratedPage page;
        page.facts = test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
        page.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
        ASSERT_NE(page.info.pBitmapHeader, nullptr);
        CPageRecognizer recognizer(&worker.m_context);
        ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
        std::map<std::string, int> engraved;
        for (const TSpanner& spanner : EngravedSpanners(page.facts))
            ++engraved[spanner.kind];
        const std::map<std::string, int> placed = ScoreSpanners(worker.m_score);
        for (const auto& [kind, bound] : c.kinds) {
            const int nPlaced = placed.count(kind) != 0 ? placed.at(kind) : 0;
            std::printf("%s %s: engraved %d, in the score %d\n", c.page, kind.c_str(), engraved[kind], nPlaced);
            EXPECT_GE(nPlaced, bound.nLeast) << kind;
            EXPECT_LE(nPlaced, bound.nMost) << kind;
        }
    }
}

// A page of pages/spanmarks recognised with the trained nets and the
// scripted text engine, which the script sets up from the page's facts;
// observe sees the location-manager set as the fingering pass starts, the
// spanner locator's search done.
class SpanMarkPage {
public:
    using Script = std::function<void(test::ScriptedTextOcr&, const QJsonObject& facts)>;

    explicit SpanMarkPage(const char* pszName, Script script = {})
        : m_text([this, script = std::move(script)](test::ScriptedTextOcr& ocr) {
              if (script)
                  script(ocr, m_page.facts);
          })
    {
        const QString piece = QStringLiteral("pages/spanmarks/") + QLatin1String(pszName) + QStringLiteral("-300");
        m_page.facts = test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
        m_page.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
    }

    bool Recognize(const std::function<void(CLocMgrSet&)>& observe)
    {
        if (m_page.info.pBitmapHeader == nullptr)
            return false;
        CPageRecognizer recognizer(&m_worker.m_context);
        recognizer.GetLocMgrs().SetPassObserver([&](const char* pszStarting) {
            if (std::string(pszStarting) == "FindTuplets")
                m_pSearchedBitmap = m_page.info.pBitmapHeader;
            if (std::string(pszStarting) == "AddFingeringsFromNumbers")
                observe(recognizer.GetLocMgrs());
        });
        return recognizer.RecognizePage(&m_page.info, nullptr) != FALSE;
    }

    QJsonArray Facts(const char* pszList) const { return m_page.facts[QLatin1String(pszList)].toArray(); }
    const TRecogPageInfo& Info() const { return m_page.info; }
    // The bitmap the spanner locator searched: the page before anything
    // was erased, swapped in for the search.
    const BITMAPINFOHEADER* SearchedBitmap() const { return m_pSearchedBitmap; }
    const CScore& Score() const { return m_worker.m_score; }
    test::RecognitionWorkerPage& Worker() { return m_worker; }

private:
    test::ScriptedTextOcrScope m_text;
    test::RecognitionWorkerPage m_worker;
    test::LoadedGeneratedPage m_page;
    const BITMAPINFOHEADER* m_pSearchedBitmap = nullptr;
};

CRect FactsBox(const QJsonValue& value)
{
    const QJsonArray box = value.toArray();
    return CRect(box[0].toInt(), box[1].toInt(), box[2].toInt() + 1, box[3].toInt() + 1);
}

TEST(ArcPages, ShortTiesBetweenNeighbouringNotesAreFoundAndTied)
{
    // Every tie is found (each miss is printed), nothing else is taken for
    // one, and each joins its two heads of one pitch in the score.
    SpanMarkPage page("short-ties");
    std::vector<TSpanner> found;
    std::vector<int> spacings;
    ASSERT_TRUE(page.Recognize([&](CLocMgrSet& set) {
        found = FoundSpanners(set);
        const TStaffTable& table = **set.GetStaffTableRef();
        for (int s = 0; s < table.staffCount(); ++s)
            spacings.push_back(table.records[s].lineSpacing());
    }));
    std::vector<TSpanner> engraved;
    for (const QJsonValue value : page.Facts("ties")) {
        const QJsonObject tie = value.toObject();
        const QJsonArray left = tie[QStringLiteral("left")].toArray();
        const QJsonArray right = tie[QStringLiteral("right")].toArray();
        engraved.push_back({"tie", tie[QStringLiteral("staff")].toInt(), left[0].toDouble(), left[1].toDouble(),
                            right[0].toDouble(), right[1].toDouble()});
    }
    ASSERT_EQ(spacings.size(), 3u);
    const TPageTally tally = Tally(engraved, found, spacings, "short-ties");
    const TTally& ties = tally.kinds.at("tie");
    std::printf("short-ties: engraved %zu, found %d, wrong %d, missed %d, extra %d\n", engraved.size(), ties.nFound,
                ties.nWrong, ties.nMissed, tally.nExtra);
    EXPECT_EQ(ties.nFound, static_cast<int>(engraved.size()));
    EXPECT_EQ(tally.nExtra, 0);
    const std::map<std::string, int> placed = ScoreSpanners(page.Score());
    const int nTied = placed.count("tie") != 0 ? placed.at("tie") : 0;
    std::printf("short-ties: in the score %d ties, %d slurs\n", nTied,
                placed.count("slur") != 0 ? placed.at("slur") : 0);
    EXPECT_EQ(nTied, static_cast<int>(engraved.size()));
}

// The ending marks of each line in barline order: the numbers a barline
// starts (0 none) and whether an ending stops there.
using TEndingMarks = std::vector<std::pair<unsigned long, bool>>;

std::vector<TEndingMarks> EngravedEndingMarks(const QJsonArray& endings, int nLines)
{
    // Per line, barline k (the one after measure k) -> its marks.
    std::vector<std::map<int, std::pair<unsigned long, bool>>> barlines(static_cast<size_t>(nLines));
    for (const QJsonValue value : endings) {
        const QJsonObject ending = value.toObject();
        auto& line = barlines[static_cast<size_t>(ending[QStringLiteral("system")].toInt())];
        unsigned long mask = 0;
        for (const QJsonValue number : ending[QStringLiteral("numbers")].toArray())
            mask |= 1ul << (number.toInt() - 1);
        line[ending[QStringLiteral("first")].toInt() - 1].first |= mask;
        if (ending[QStringLiteral("closes")].toBool())
            line[ending[QStringLiteral("last")].toInt()].second = true;
    }
    std::vector<TEndingMarks> marks;
    for (const auto& line : barlines) {
        marks.emplace_back();
        for (const auto& [k, mark] : line)
            marks.back().push_back(mark);
    }
    return marks;
}

std::vector<TEndingMarks> ScoreEndingMarks(const CScore& score)
{
    std::vector<TEndingMarks> marks;
    const CSystemManager& systems = *score.GetPart(0)->GetSystemManager();
    for (int k = 0; k < systems.GetSystemCount(); ++k) {
        const CSystem& system = *systems.GetSystem(k);
        std::vector<const CBarlineChunk*> barlines{system.GetRightBarline()};
        if (marks.empty() || !system.IsKeptWithPrevious()) {
            marks.emplace_back();
            barlines.insert(barlines.begin(), system.GetLeftBarline());
        }
        for (const CBarlineChunk* pBarline : barlines)
            if (pBarline != nullptr && (pBarline->GetEndingNumbers() != 0 || pBarline->IsEndingStop()))
                marks.back().emplace_back(pBarline->GetEndingNumbers(), pBarline->IsEndingStop() != FALSE);
    }
    return marks;
}

TEST(ArcPages, EndingsCarryTheirNumbersAndClosingsToTheirBarlines)
{
    // The text engine reads every ending's digits where they are written,
    // on the page the pipeline hands over.
    std::vector<TOcrPageImages> pagesRead;
    SpanMarkPage page("endings", [&](test::ScriptedTextOcr& ocr, const QJsonObject& facts) {
        std::vector<test::ScriptedWord> digits;
        for (const QJsonValue ending : facts[QStringLiteral("endings")].toArray())
            for (const QJsonValue digit : ending.toObject()[QStringLiteral("digits")].toArray())
                digits.push_back({digit.toObject()[QStringLiteral("text")].toString().toStdString(),
                                  FactsBox(digit.toObject()[QStringLiteral("box")])});
        ocr.ScriptCharacters(digits);
        ocr.onRegion = [&](const TOcrPageImages& images, const CRect&) { pagesRead.push_back(images); };
    });
    std::vector<CEnding> found;
    std::vector<int> spacings;
    ASSERT_TRUE(page.Recognize([&](CLocMgrSet& set) {
        for (int i = 0; i < set.m_arcs.GetEndingCount(); ++i)
            found.push_back(set.m_arcs.GetEnding(i));
        const TStaffTable& table = **set.GetStaffTableRef();
        for (int s = 0; s < table.staffCount(); ++s)
            spacings.push_back(table.records[s].lineSpacing());
    }));
    ASSERT_EQ(spacings.size(), 2u);

    // Every bracket is found once, with its hooks and numbers.
    const QJsonArray endings = page.Facts("endings");
    EXPECT_EQ(found.size(), static_cast<size_t>(endings.size()));
    for (const QJsonValue value : endings) {
        const QJsonObject ending = value.toObject();
        const int nStaff = ending[QStringLiteral("staff")].toInt();
        const double left = ending[QStringLiteral("left")].toArray()[0].toDouble();
        const double right = ending[QStringLiteral("right")].toArray()[0].toDouble();
        unsigned mask = 0;
        for (const QJsonValue number : ending[QStringLiteral("numbers")].toArray())
            mask |= 1u << (number.toInt() - 1);
        SCOPED_TRACE(testing::Message() << "ending over staff " << nStaff << " at x " << left);
        int nCopies = 0;
        for (const CEnding& e : found) {
            const double reach = spacings[size_t(nStaff)] / 2.0;
            if (e.staff != nStaff || std::abs(e.rect.left - left) > reach || std::abs(e.rect.right - 1 - right) > reach)
                continue;
            ++nCopies;
            EXPECT_EQ(e.numbers, mask);
            EXPECT_EQ(e.opens != 0, ending[QStringLiteral("opens")].toBool());
            EXPECT_EQ(e.closes != 0, ending[QStringLiteral("closes")].toBool());
        }
        EXPECT_EQ(nCopies, 1);
    }

    // In the score the numbers and stops lie on the barlines in the order
    // engraved. The second line holds a measure more than engraved (its
    // opening repeat sign is read as a barline), so the barlines are
    // compared by order, not by count from the line's start.
    const std::vector<TEndingMarks> engraved = EngravedEndingMarks(endings, page.Facts("systems").size());
    EXPECT_EQ(ScoreEndingMarks(page.Score()), engraved);

    // Every region was read on the page the locator searched, before
    // anything was erased.
    ASSERT_FALSE(pagesRead.empty());
    ASSERT_NE(page.SearchedBitmap(), nullptr);
    for (const TOcrPageImages& images : pagesRead) {
        EXPECT_EQ(images.pPackedDib, page.SearchedBitmap());
        EXPECT_EQ(images.pImage, page.Info().pItem->m_pageImage.m_pImage);
        EXPECT_EQ(images.pPix, page.Info().pTextPage);
    }
}

// The tuplet page's numbers as the text engine's words and characters.
void ScriptTupletNumbers(test::ScriptedTextOcr& ocr, const QJsonObject& facts)
{
    std::vector<test::ScriptedWord> numbers;
    for (const QJsonValue value : facts[QStringLiteral("tuplets")].toArray()) {
        const QJsonObject tuplet = value.toObject();
        numbers.push_back({std::to_string(tuplet[QStringLiteral("number")].toInt()),
                           FactsBox(tuplet[QStringLiteral("number_box")])});
    }
    ocr.AddLine(numbers);
    ocr.ScriptCharacters(numbers);
}

// Tuplets and text read, every tuplet number allowed.
void ReadEveryTuplet(SpanMarkPage& page)
{
    page.Worker().m_settings.SetInternalBool(SETTING_RECOGNIZE_TUPLETS, true);
    page.Worker().m_settings.SetInternalBool(SETTING_RECOGNIZE_TEXT, true);
    page.Worker().m_settings.SetInternalBool(SETTING_LIMIT_TO_TRIPLETS, false);
}

TEST(ArcPages, TupletsOnBeamsAndBracketsReachThePageScoreWithTheirNumbers)
{
    // A number over or under a beamed group reaches the score with its
    // side; a bracket's two halves, found beside the staff with the number
    // in their gap, merge into one tuplet over the bracket's span. The
    // numbers come from the page's digits, or first from the page's text
    // when the text engine reads them. Per engraved tuplet: found (staff,
    // kind, number, side and, for a bracket, its span within a line
    // spacing), wrong (something else) or missed; each wrong or missed one
    // is printed.
    struct Case {
        const char* what;
        bool bTextRead;
        int nBeamsFound;   // of 6
    };
    // The digits net reads one quintuplet on a beam as a triplet.
    const Case cases[] = {{"the page's digits", false, 5}, {"the page's text", true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpanMarkPage page("tuplets", [&](test::ScriptedTextOcr& ocr, const QJsonObject& facts) {
            if (c.bTextRead)
                ScriptTupletNumbers(ocr, facts);
        });
        ReadEveryTuplet(page);
        std::vector<CTuplet> emittable;
        std::vector<int> spacings;
        ASSERT_TRUE(page.Recognize([&](CLocMgrSet& set) {
            for (int i = 0; i < set.m_arcs.GetTupletCount(); ++i) {
                if (set.m_arcs.IsTupletEmittable(i))
                    emittable.push_back(set.m_arcs.GetTuplet(i));
            }
            const TStaffTable& table = **set.GetStaffTableRef();
            for (int s = 0; s < table.staffCount(); ++s)
                spacings.push_back(table.records[s].lineSpacing());
        }));
        ASSERT_EQ(spacings.size(), 3u);
        std::map<std::string, TTally> tally;
        std::multiset<std::pair<int, int>> engravedInScore;   // (number, below)
        for (const QJsonValue value : page.Facts("tuplets")) {
            const QJsonObject tuplet = value.toObject();
            const bool bBracket = tuplet[QStringLiteral("bracket")].toBool();
            const int nStaff = tuplet[QStringLiteral("staff")].toInt();
            const int nNumber = tuplet[QStringLiteral("number")].toInt();
            const int nPlacement = tuplet[QStringLiteral("placement")].toString() == QStringLiteral("below") ? 1 : -1;
            const CRect numberBox = FactsBox(tuplet[QStringLiteral("number_box")]);
            const double left = tuplet[QStringLiteral("left")].toArray()[0].toDouble();
            const double right = tuplet[QStringLiteral("right")].toArray()[0].toDouble();
            const char* pszKind = bBracket ? "bracket" : "beam";
            TTally& t = tally[pszKind];
            engravedInScore.insert({nNumber, nPlacement > 0 ? 1 : 0});
            const auto match = std::find_if(emittable.begin(), emittable.end(), [&](const CTuplet& f) {
                CRect common;
                return f.staff == nStaff && common.IntersectRect(f.numberBox, numberBox);
            });
            if (match == emittable.end()) {
                ++t.nMissed;
                std::printf("tuplets: missed %s %d on staff %d at x %.0f\n", pszKind, nNumber, nStaff, left);
                continue;
            }
            const double reach = spacings[size_t(nStaff)];
            const bool bSpan = !bBracket || (std::abs(match->box.left - left) <= reach &&
                                             std::abs(match->box.right - 1 - right) <= reach);
            if (match->number == nNumber && match->state == (bBracket ? tupletBracket : tupletOnBeam) &&
                match->placement == nPlacement && bSpan) {
                ++t.nFound;
                continue;
            }
            ++t.nWrong;
            std::printf("tuplets: %s %d on staff %d over %.0f .. %.0f read as %d of kind %d, side %d, over %d .. %d\n",
                        pszKind, nNumber, nStaff, left, right, match->number, match->state, match->placement,
                        int(match->box.left), int(match->box.right - 1));
        }
        for (const auto& [kind, t] : tally)
            std::printf("tuplets %s, %s: found %d, wrong %d, missed %d\n", c.what, kind.c_str(), t.nFound, t.nWrong,
                        t.nMissed);
        EXPECT_EQ(tally["beam"].nFound, c.nBeamsFound);
        EXPECT_EQ(tally["bracket"].nFound, 5);
        EXPECT_EQ(emittable.size(), size_t(tally["beam"].nFound + tally["beam"].nWrong + tally["bracket"].nFound));

        // The score: one tuplet per number found, on its side.
        std::multiset<std::pair<int, int>> inScore;
        const CSystemManager& systems = *page.Score().GetPart(0)->GetSystemManager();
        for (int i = 0; i < systems.GetStaffCount(); ++i)
            for (const auto& pSpanner : systems.GetStaff(i)->GetSpanners())
                if (const auto* pTuplet = TagCast<CTupletChunkData>(pSpanner.get()))
                    inScore.insert({pTuplet->GetActual(), pTuplet->IsBelow() ? 1 : 0});
        std::printf("tuplets: %zu in the score of %zu engraved\n", inScore.size(), engravedInScore.size());
        EXPECT_EQ(inScore.size(), emittable.size());
        size_t nAsEngraved = 0;
        for (const auto& tuplet : std::set<std::pair<int, int>>(inScore.begin(), inScore.end()))
            nAsEngraved += std::min(inScore.count(tuplet), engravedInScore.count(tuplet));
        EXPECT_EQ(nAsEngraved, size_t(tally["beam"].nFound + tally["bracket"].nFound));
    }
}

TEST(ArcPages, RecognisedTupletsTimeTheirNotesAndStandOutsideThemAfterPostProcessing)
{
    // With every number read, each engraved tuplet is one tuplet of the
    // score, in page order: its ratio scales exactly its notes, so that no
    // measure's durations miss the time signature, and after the
    // post-processing both ends stand at the automatic height on its side:
    // three steps beyond its farthest note, at least three staff spaces
    // outside the staff.
    SpanMarkPage page("tuplets", ScriptTupletNumbers);
    ReadEveryTuplet(page);
    ASSERT_TRUE(page.Recognize([](CLocMgrSet&) {}));
    CScore& score = page.Worker().m_score;
    score.PostProcessRecognition(nullptr, nullptr);

    const CSystemManager& systems = *score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(systems.GetStaffCount(), 1);
    const CStaff& staff = *systems.GetStaff(0);
    for (int m = 0; m < staff.GetMeasureCount(); ++m)
        EXPECT_FALSE(staff.GetMeasure(m)->HasRhythmError()) << "measure " << m + 1;

    std::vector<const CTupletChunkData*> tuplets;
    for (const auto& pSpanner : staff.GetSpanners())
        if (const auto* pTuplet = TagCast<CTupletChunkData>(pSpanner.get()))
            tuplets.push_back(pTuplet);
    const auto order = [&](const CTupletChunkData* pTuplet) {
        return std::make_pair(staff.IndexOfMeasure(pTuplet->GetBeginMarker()->GetMeasure()),
                              pTuplet->GetBeginMarker()->GetPosition());
    };
    std::sort(tuplets.begin(), tuplets.end(),
              [&](const CTupletChunkData* a, const CTupletChunkData* b) { return order(a) < order(b); });

    // The notes under each engraved tuplet, in the order of the facts.
    constexpr size_t ENGRAVED_NOTES[] = {3, 3, 3, 3, 3, 3, 5, 5, 5, 3, 2};
    constexpr int ABOVE_LIMIT = 0x8800E00;
    constexpr int BELOW_LIMIT = 0x87FFA00;
    constexpr int THREE_STEPS = 768;
    const QJsonArray facts = page.Facts("tuplets");
    ASSERT_EQ(size_t(facts.size()), std::size(ENGRAVED_NOTES));
    ASSERT_EQ(tuplets.size(), std::size(ENGRAVED_NOTES));
    for (size_t i = 0; i < tuplets.size(); ++i) {
        const QJsonObject fact = facts[int(i)].toObject();
        const CTupletChunkData& tuplet = *tuplets[i];
        const int nNumber = fact[QStringLiteral("number")].toInt();
        const bool bBelow = fact[QStringLiteral("placement")].toString() == QStringLiteral("below");
        SCOPED_TRACE(testing::Message() << "tuplet " << i << ": " << nNumber << (bBelow ? " below" : " above"));
        EXPECT_EQ(tuplet.GetActual(), nNumber);
        EXPECT_EQ(tuplet.GetNormal(), nNumber == 3 ? 2 : 4);
        ASSERT_EQ(tuplet.GetElements().size(), ENGRAVED_NOTES[i]);
        for (const CDurationChunk* pElement : tuplet.GetElements()) {
            ASSERT_EQ(pElement->GetTupletCount(), 1);
            EXPECT_EQ(pElement->GetTuplet(0), &tuplet);
        }
        EXPECT_EQ(bool(tuplet.IsBelow()), bBelow);
        EXPECT_EQ(tuplet.GetLeftPosition(), tuplet.GetRightPosition());
        int nExpected = 0;
        if (bBelow) {
            int nLowest = INT_MAX;
            for (const CDurationChunk* pElement : tuplet.GetElements())
                nLowest = std::min(nLowest, pElement->GetBottomEnd());
            nExpected = std::min(nLowest - THREE_STEPS, BELOW_LIMIT);
        } else {
            int nHighest = INT_MIN;
            for (const CDurationChunk* pElement : tuplet.GetElements())
                nHighest = std::max(nHighest, pElement->GetTopEnd());
            nExpected = std::max(nHighest + THREE_STEPS, ABOVE_LIMIT);
        }
        EXPECT_EQ(tuplet.GetLeftPosition(), nExpected);
    }
}

TEST(ArcPages, PedalBracketsReachThePageScoreWithTheirChanges)
{
    // Every bracket under the bass staves is filed as a long pedal on its
    // staff over its span, with a notch near each change (within a line
    // spacing), and reaches the score as a pedal line with a step at each
    // end and at each change.
    SpanMarkPage page("pedals");
    struct TFound {
        int nStaff;
        CRect rect;
        std::vector<int> notches;
    };
    std::vector<TFound> found;
    std::vector<int> spacings;
    ASSERT_TRUE(page.Recognize([&](CLocMgrSet& set) {
        for (int i = 0; i < set.m_longPedal.GetCount(); ++i) {
            const auto& entry = static_cast<const CLocMgrLongPedal::TLongPedalData&>(set.m_longPedal.GetAt(i));
            std::vector<int> notches;
            for (const CPoint& point : entry.m_points)
                notches.push_back(point.x);
            std::sort(notches.begin(), notches.end());
            found.push_back({entry.m_staff, entry.m_rc, notches});
        }
        const TStaffTable& table = **set.GetStaffTableRef();
        for (int s = 0; s < table.staffCount(); ++s)
            spacings.push_back(table.records[s].lineSpacing());
    }));
    const QJsonArray pedals = page.Facts("pedals");
    EXPECT_EQ(found.size(), size_t(pedals.size()));
    size_t nChanges = 0;
    for (const QJsonValue value : pedals) {
        const QJsonObject pedal = value.toObject();
        const int nStaff = pedal[QStringLiteral("staff")].toInt();
        const double left = pedal[QStringLiteral("left")].toArray()[0].toDouble();
        const double right = pedal[QStringLiteral("right")].toArray()[0].toDouble();
        const double y = pedal[QStringLiteral("left")].toArray()[1].toDouble();
        const double reach = spacings[size_t(nStaff)];
        SCOPED_TRACE(testing::Message() << "pedal under staff " << nStaff << " at x " << left);
        const auto match = std::find_if(found.begin(), found.end(), [&](const TFound& f) {
            return f.nStaff == nStaff && std::abs(f.rect.left - left) <= reach &&
                   std::abs(f.rect.right - 1 - right) <= reach && f.rect.top <= y && y <= f.rect.bottom;
        });
        if (match == found.end()) {
            std::printf("pedals: missed the bracket under staff %d at x %.0f .. %.0f\n", nStaff, left, right);
            ADD_FAILURE();
            continue;
        }
        const QJsonArray notches = pedal[QStringLiteral("notches")].toArray();
        nChanges += size_t(notches.size());
        ASSERT_EQ(match->notches.size(), size_t(notches.size()));
        for (qsizetype k = 0; k < notches.size(); ++k) {
            std::printf("pedals: change at x %.1f found at %d\n", notches[k].toDouble(), match->notches[size_t(k)]);
            EXPECT_LE(std::abs(match->notches[size_t(k)] - notches[k].toDouble()), reach) << "change " << k;
        }
    }

    // In the score: a marked pedal line per bracket, two steps at its ends
    // and one per change.
    size_t nLines = 0;
    size_t nSteps = 0;
    const CSystemManager& systems = *page.Score().GetPart(0)->GetSystemManager();
    for (int i = 0; i < systems.GetStaffCount(); ++i)
        for (const auto& pSpanner : systems.GetStaff(i)->GetSpanners())
            if (const auto* pLine = TagCast<CLongPedalChunkData>(pSpanner.get())) {
                ++nLines;
                nSteps += pLine->GetSteps().size();
                EXPECT_EQ(pLine->GetCreateParam(), CLongPedalChunkData::KIND_MARKED);
            }
    std::printf("pedals: %zu lines with %zu steps in the score, %lld engraved with %zu changes\n", nLines, nSteps,
                static_cast<long long>(pedals.size()), nChanges);
    EXPECT_EQ(nLines, size_t(pedals.size()));
    EXPECT_EQ(nSteps, 2 * size_t(pedals.size()) + nChanges);
}

TEST(ArcPages, MultiMeasureRestsReachThePageScoreWithTheirCounts)
{
    // The text engine reads each count's digits where they are written:
    // the number's box shared out among its digits.
    std::vector<TOcrPageImages> pagesRead;
    SpanMarkPage page("rests", [&](test::ScriptedTextOcr& ocr, const QJsonObject& facts) {
        std::vector<test::ScriptedWord> digits;
        for (const QJsonValue value : facts[QStringLiteral("rests")].toArray()) {
            const QJsonObject rest = value.toObject();
            const std::string count = std::to_string(rest[QStringLiteral("count")].toInt());
            const CRect box = FactsBox(rest[QStringLiteral("number_box")]);
            const int w = box.Width() / int(count.size());
            for (size_t k = 0; k < count.size(); ++k) {
                const int x = box.left + int(k) * w;
                digits.push_back({count.substr(k, 1), CRect(x, box.top, x + w, box.bottom)});
            }
        }
        ocr.ScriptCharacters(digits);
        ocr.onRegion = [&](const TOcrPageImages& images, const CRect&) { pagesRead.push_back(images); };
    });
    struct TFound {
        int nStaff;
        CRect rect;
        int nCount;
    };
    std::vector<TFound> found;
    ASSERT_TRUE(page.Recognize([&](CLocMgrSet& set) {
        for (int i = 0; i < set.m_multiMeasureRests.GetCount(); ++i) {
            const CLocMgr::TLocMgrData& entry = set.m_multiMeasureRests.GetAt(i);
            found.push_back({entry.m_staff, entry.m_rc, entry.m_value});
        }
    }));
    const QJsonArray rests = page.Facts("rests");
    EXPECT_EQ(found.size(), size_t(rests.size()));
    for (const QJsonValue value : rests) {
        const QJsonObject rest = value.toObject();
        const int nStaff = rest[QStringLiteral("staff")].toInt();
        const CRect box = FactsBox(rest[QStringLiteral("box")]);
        const auto match = std::find_if(found.begin(), found.end(), [&](const TFound& f) {
            CRect common;
            return f.nStaff == nStaff && common.IntersectRect(f.rect, box);
        });
        ASSERT_NE(match, found.end()) << "rest on staff " << nStaff << " at x " << box.left;
        std::printf("rests: %d measures over %d .. %d on staff %d found over %d .. %d counting %d\n",
                    rest[QStringLiteral("count")].toInt(), int(box.left), int(box.right), nStaff,
                    int(match->rect.left), int(match->rect.right), match->nCount);
        EXPECT_EQ(match->nCount, rest[QStringLiteral("count")].toInt());
        // Between its end strokes, within a few pixels.
        EXPECT_LE(std::abs(match->rect.left - box.left), 4);
        EXPECT_LE(std::abs(match->rect.right - box.right), 4);
    }

    // In the score each count stands on the measure column it fills.
    std::multiset<int> engraved;
    for (const QJsonValue value : rests)
        engraved.insert(value.toObject()[QStringLiteral("count")].toInt());
    std::multiset<int> inScore;
    const CSystemManager& systems = *page.Score().GetPart(0)->GetSystemManager();
    for (int k = 0; k < systems.GetSystemCount(); ++k)
        if (systems.GetSystem(k)->GetMultiRest() != 0)
            inScore.insert(systems.GetSystem(k)->GetMultiRest());
    EXPECT_EQ(inScore, engraved);

    // Each count was read on the page handed over.
    EXPECT_EQ(pagesRead.size(), engraved.size());
    for (const TOcrPageImages& images : pagesRead) {
        EXPECT_EQ(images.pPackedDib, page.Info().pBitmapHeader);
        EXPECT_EQ(images.pImage, page.Info().pItem->m_pageImage.m_pImage);
    }
}

} // namespace
} // namespace tv

