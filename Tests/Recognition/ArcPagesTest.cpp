// The spanner locator on generated pieces: the ties, slurs and hairpins it
// finds on the page of stage 14, with the note groups the pipeline found
// there, against the ones engraved.

#include "Recognition/ArcLocator.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageRecognizer.h"
#include "Score/Part.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TieChunk.h"
#include "Recognition/StaffTable.h"
#include "Resources/ResourceIds.h"
#include "SnippetPassRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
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
    // of different pitches become slurs again, and a slur between two
    // heads of one pitch becomes a tie (piano 2, four 2). The fermatas'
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
        {"piano-1-00-clean-300", {{"tie", {13, 13}}, {"slur", {5, 5}}, {"decrescendo", {2, 2}}}},
        {"four-1-00-clean-300", {{"tie", {19, 19}}, {"slur", {10, 10}}, {"decrescendo", {1, 1}}}},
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

} // namespace
} // namespace tv
