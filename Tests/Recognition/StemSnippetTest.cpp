// Stems and the beam counts at their beamed ends on rendered snippets,
// against the snippets' known stemmed chords, with the trained nets.

#include "Recognition/PageRecognizer.h"

#include "RecognitionWorkerPage.h"
#include "ScriptedTextOcr.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/NoteheadCheck.h"
#include "Recognition/StaffTable.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tv {
namespace {

using test::LoadedGeneratedPage;
using test::RecognitionWorkerPage;
using test::ScriptedTextOcrScope;

// Beams a beamed chord of the duration (in quarters) carries.
int BeamsOfDuration(double dDuration)
{
    if (dDuration >= 1.0)
        return 0;
    return std::max(1, static_cast<int>(std::lround(-std::log2(dDuration))));
}

// Per staff of a one-system snippet, its stemmed chords left to right as
// the beams each carries.
std::map<int, std::vector<int>> ChordBeamsOfSnippet(const QJsonObject& facts)
{
    std::set<std::tuple<int, int, double, double>> chords;
    for (const QJsonValue& value : facts[QStringLiteral("notes")].toArray()) {
        const QJsonObject note = value.toObject();
        const double dDuration = note[QStringLiteral("duration")].toDouble();
        if (note[QStringLiteral("rest")].toBool() || dDuration >= 4.0)
            continue;
        chords.insert({note[QStringLiteral("staff")].toInt(), note[QStringLiteral("measure")].toInt(),
                       note[QStringLiteral("onset")].toDouble(), dDuration});
    }
    std::map<int, std::vector<int>> beams;
    for (const auto& [staff, measure, onset, duration] : chords)
        beams[staff].push_back(BeamsOfDuration(duration));
    return beams;
}

// The beams counted at the stem's beamed end: the end's beam attached as
// the note pass attaches it, then counted; 0 without a beam.
int CountedBeams(const CLocStem& found, TStaveParams& params)
{
    CLocStem stem = found;
    int nBeams = 0;
    for (int nEnd : {CLocStem::endUpper, CLocStem::endLower}) {
        const TBeamLine& beam = stem.beams[nEnd];
        if (beam.valid == 0 || beam.x2 <= beam.x1)
            continue;
        const int x = (stem.stemRect.left + stem.stemRect.right - 1) / 2;
        const int y = beam.y1 + static_cast<int>(std::lround(double(beam.y2 - beam.y1) * (x - beam.x1) / (beam.x2 - beam.x1)));
        stem.ClearEnd(nEnd);
        if (!stem.AttachBeam(y, beam.x1, beam.x2, beam.thickness, double(beam.y2 - beam.y1) / (beam.x2 - beam.x1),
                             nEnd))
            continue;
        stem.CountEndBeams(nEnd, params);
        const TStemEnd& end = stem.ends[nEnd];
        nBeams = std::max({nBeams, end.leftBeams, end.rightBeams});
    }
    return nBeams;
}

// Each staff's stems left to right, as beam counts, taken once the stems
// and their end beams are found.
std::map<int, std::vector<int>> FoundStemBeams(const QString& piece)
{
    ScriptedTextOcrScope text;
    RecognitionWorkerPage worker;
    LoadedGeneratedPage page;
    page.facts = test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
    EXPECT_NE(page.info.pBitmapHeader, nullptr);
    CPageRecognizer recognizer(&worker.m_context);
    std::map<int, std::vector<int>> found;
    recognizer.GetLocMgrs().SetPassObserver([&](const char* pszPass) {
        if (std::string(pszPass) != "FindLooseHeadsOnAllStaves")
            return;
        CLocMgrSet& set = recognizer.GetLocMgrs();
        for (int s = 0; s < set.GetStaveCount(); ++s) {
            CLocStaveData& data = *set.GetStaveData(s);
            std::vector<int>& beams = found[s];
            for (int i = data.stemCount - 1; i >= 0; --i)
                beams.push_back(CountedBeams(data.stems[i], data.params));
        }
    });
    EXPECT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    return found;
}

// The found stems aligned with the known chords in order (an edit
// alignment, matching a stem with a chord at no cost): the chords matched
// and those whose beam count is right as well.
struct TStemMatch {
    int nChords = 0;
    int nStems = 0;
    int nMatched = 0;
    int nBeamsRight = 0;
    // The chords that carry beams, and those matched with their count.
    int nBeamed = 0;
    int nBeamedRight = 0;
};

TStemMatch MatchStems(const std::vector<int>& found, const std::vector<int>& expected)
{
    const size_t n = found.size();
    const size_t m = expected.size();
    // best[i][j]: the most (matched, beams right) over found[i..] and
    // expected[j..], beams right weighing less than a match.
    std::vector<std::vector<int>> best(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            best[i][j] = std::max({best[i + 1][j], best[i][j + 1],
                                   best[i + 1][j + 1] + 2 + (found[i] == expected[j] ? 1 : 0)});
    TStemMatch match;
    match.nChords = static_cast<int>(m);
    match.nStems = static_cast<int>(n);
    match.nBeamed = static_cast<int>(std::count_if(expected.begin(), expected.end(), [](int b) { return b > 0; }));
    for (size_t i = 0, j = 0; i < n && j < m;) {
        const int take = best[i + 1][j + 1] + 2 + (found[i] == expected[j] ? 1 : 0);
        if (best[i][j] == take) {
            ++match.nMatched;
            match.nBeamsRight += found[i] == expected[j] ? 1 : 0;
            match.nBeamedRight += found[i] == expected[j] && expected[j] > 0 ? 1 : 0;
            ++i;
            ++j;
        } else if (best[i][j] == best[i + 1][j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

// Every known stemmed chord of the rendered snippets has its stem, with
// the beam count its duration gives, and no other stroke is a stem; the
// figures are recorded as well.
TEST(StemSnippets, EveryKnownChordHasAStemWithItsBeamCount)
{
    struct Snippet {
        const char* name;
        // The beams of the first staff's stemmed chords, left to right.
        std::vector<int> beams;
        // Strokes taken for stems that carry no chord of their own.
        int extraStems;
    };
    const std::vector<Snippet> snippets = {
        // The clef's upright strokes lie inside its box and are no stems.
        {"snippet-stem-chords-300", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        // Eighths, sixteenths, thirty-seconds and sixteenths, all beamed,
        // then a quarter.
        {"snippet-stem-beams-300", {1, 1, 2, 2, 3, 3, 3, 3, 2, 2, 2, 2, 0}, 0},
        // Half notes and chords of them; the left edges of the last chord's
        // three heads in spaces stack up into an upright stroke, which the
        // settling of note groups that share heads removes later.
        {"snippet-stem-halves-300", {0, 0, 0, 0, 0, 0, 0, 0}, 1},
    };
    TStemMatch total;
    int nBeamed = 0;
    int nBeamedRight = 0;
    for (const Snippet& snippet : snippets) {
        SCOPED_TRACE(snippet.name);
        const QString piece = QStringLiteral("pages/snippets/") + QString::fromLatin1(snippet.name);
        const std::map<int, std::vector<int>> expected =
            ChordBeamsOfSnippet(test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json"))));
        ASSERT_EQ(expected.size(), 1u);
        ASSERT_EQ(expected.begin()->second, snippet.beams);
        std::map<int, std::vector<int>> found = FoundStemBeams(piece);
        for (const auto& [staff, chords] : expected) {
            const TStemMatch match = MatchStems(found[staff], chords);
            EXPECT_EQ(match.nStems, match.nChords + snippet.extraStems) << "staff " << staff;
            EXPECT_EQ(match.nMatched, match.nChords) << "staff " << staff;
            EXPECT_EQ(match.nBeamsRight, match.nChords) << "staff " << staff;
            nBeamed += match.nBeamed;
            nBeamedRight += match.nBeamedRight;
            total.nChords += match.nChords;
            total.nStems += match.nStems;
            total.nMatched += match.nMatched;
            total.nBeamsRight += match.nBeamsRight;
        }
    }
    ASSERT_GT(total.nChords, 20);
    RecordProperty("chords", total.nChords);
    RecordProperty("stems", total.nStems);
    RecordProperty("stems_right", total.nMatched);
    RecordProperty("beam_counts_right", total.nBeamsRight);
    RecordProperty("beamed_stems", nBeamed);
    RecordProperty("beamed_counts_right", nBeamedRight);
    std::printf("stems: %d chords, %d stems found, %d matched, %d beam counts right; beamed: %d of %d right\n",
                total.nChords, total.nStems, total.nMatched, total.nBeamsRight, nBeamedRight, nBeamed);
}

// The staff position scale of a treble staff's head: 128 the bottom line
// (E4), one per line or space upwards.
int TreblePitch(const QJsonObject& note)
{
    const int step = static_cast<int>(QStringLiteral("CDEFGAB").indexOf(note[QStringLiteral("step")].toString()));
    return 128 + note[QStringLiteral("octave")].toInt() * 7 + step - (4 * 7 + 2);
}

// A head beside a stem: its pitch and whether it is hollow.
using THeadKind = std::pair<int, bool>;

// The heads the check accepts beside the stem, on either side, at every
// staff position along it: boxes laid as the head tries lay them (the
// filled-head width and 9/8 of it, the local spacing less 2 high), the
// net asked about hollow ones.
std::set<THeadKind> HeadsBesideStem(const CLocStem& stem, TStaveParams& params)
{
    TStaffKnot lines{};
    lines.x() = (stem.stemRect.left + stem.stemRect.right - 1) / 2;
    GetStaffLinesAt(&lines, params.pStaff);
    const int n = lines.lineCount();
    const int K = (lines.lineY(n - 1) - lines.lineY(0) + 2) / (n - 1);
    const int w = 9 * params.flaggedWidth.mean / 8;
    const int H = K - 2;
    std::set<THeadKind> heads;
    for (int p = 146; p >= 118; --p) {
        const int M = lines.lineY(0) + (136 - p) * K / 2;
        if (M < stem.stemRect.top - K / 2 || M > stem.stemRect.bottom + K / 2)
            continue;
        for (const int nLeft : {1, 0}) {
            const CRect box = nLeft != 0 ? CRect(stem.stemRect.left - w, M - H / 2, stem.stemRect.left, M + H - H / 2)
                                         : CRect(stem.stemRect.right, M - H / 2, stem.stemRect.right + w, M + H - H / 2);
            CLocNote note;
            note.locSet = stem.locSet;
            note.tryFlagA = 1;
            if (CheckNoteheadBesideStem(note, nLeft, p, box, params) != 0)
                heads.insert({p, note.filledHead == 0});
        }
    }
    return heads;
}

// Beside the stems of the rendered snippets, with the trained note-head
// net: every head of a known chord is found at its pitch, hollow for a half
// note and solid for a quarter, and no hollow head is found more than a
// step away from the chord's heads.
TEST(StemSnippets, HeadsBesideTheStemsAreHollowOrSolidByTheirDuration)
{
    for (const char* name : {"snippet-stem-chords-300", "snippet-stem-halves-300"}) {
        SCOPED_TRACE(name);
        const QString piece = QStringLiteral("pages/snippets/") + QString::fromLatin1(name);
        const QJsonObject facts = test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
        // The chords left to right: their heads' pitches and kinds.
        std::map<std::pair<int, double>, std::set<THeadKind>> chords;
        for (const QJsonValue& value : facts[QStringLiteral("notes")].toArray()) {
            const QJsonObject note = value.toObject();
            chords[{note[QStringLiteral("measure")].toInt(), note[QStringLiteral("onset")].toDouble()}].insert(
                {TreblePitch(note), note[QStringLiteral("duration")].toDouble() >= 2.0});
        }
        ScriptedTextOcrScope text;
        RecognitionWorkerPage worker;
        LoadedGeneratedPage page;
        page.facts = facts;
        page.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
        CPageRecognizer recognizer(&worker.m_context);
        std::vector<std::set<THeadKind>> found;
        recognizer.GetLocMgrs().SetPassObserver([&](const char* pszPass) {
            if (std::string(pszPass) != "FindLooseHeadsOnAllStaves")
                return;
            CLocStaveData& data = *recognizer.GetLocMgrs().GetStaveData(0);
            for (int i = data.stemCount - 1; i >= 0; --i)
                found.push_back(HeadsBesideStem(data.stems[i], data.params));
        });
        ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
        // Each chord takes the next stem beside which all its heads are
        // found with their kinds.
        size_t next = 0;
        int nHollow = 0;
        for (const auto& [onset, heads] : chords) {
            const auto holds = [&](const std::set<THeadKind>& beside) {
                return std::all_of(heads.begin(), heads.end(), [&](const THeadKind& h) { return beside.count(h) != 0; });
            };
            while (next < found.size() && !holds(found[next]))
                ++next;
            ASSERT_LT(next, found.size()) << "chord at measure " << onset.first << ", onset " << onset.second;
            for (const auto& [pitch, bHollow] : found[next]) {
                const bool bNearHead = std::any_of(heads.begin(), heads.end(),
                                                   [&](const THeadKind& h) { return std::abs(h.first - pitch) <= 1; });
                EXPECT_TRUE(!bHollow || bNearHead) << "a hollow head at " << pitch;
            }
            nHollow += static_cast<int>(std::count_if(heads.begin(), heads.end(), [](const THeadKind& h) { return h.second; }));
            ++next;
        }
        EXPECT_GT(nHollow, 4);
    }
}

} // namespace
} // namespace tv
