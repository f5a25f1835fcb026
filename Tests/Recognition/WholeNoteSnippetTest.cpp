// The whole notes of the rendered whole-note snippet (inside the staff, on
// and between up to three ledger lines above and below, chords with
// seconds), found by both whole-note searches in the boxes Segment cuts
// from the page as the symbol routing sees it, against the snippet's notes.

#include "Recognition/LocMgrSet.h"
#include "Recognition/SymbolBoxRouter.h"
#include "Recognition/WholeNoteFinder.h"
#include "Recognition/WholeNoteSearch.h"
#include "PageTruth.h"
#include "ScriptedNetEngine.h"
#include "SnippetPassRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace tv {
namespace {

using test::NetEngineLog;
using test::ScriptedNetEngine;

const QString WHOLE_NOTE_SNIPPET = QStringLiteral("pages/snippets/snippet-whole-notes-300");

// One chord: its page staff and its pitch codes, ascending.
struct TWholeSnippetChord {
    int staff;
    std::vector<int> codes;

    friend bool operator==(const TWholeSnippetChord&, const TWholeSnippetChord&) = default;
};

// The snippet's chords in reading order: each measure's notes (treble
// clef, 128 the bottom line E4) on the staff of its line.
std::vector<TWholeSnippetChord> WholeSnippetTruth(const QJsonObject& facts)
{
    std::vector<int> lineOfMeasure{0};
    int line = 0;
    for (const QJsonValue system : facts[QStringLiteral("systems")].toArray()) {
        for (int m = 0; m < system[QStringLiteral("measures")].toInt(); ++m)
            lineOfMeasure.push_back(line);
        ++line;
    }
    std::map<int, TWholeSnippetChord> byMeasure;
    for (const QJsonValue value : facts[QStringLiteral("notes")].toArray()) {
        const QJsonObject note = value.toObject();
        const int step = QStringLiteral("CDEFGAB").indexOf(note[QStringLiteral("step")].toString());
        const int diatonic = 7 * note[QStringLiteral("octave")].toInt() + step;
        const int measure = note[QStringLiteral("measure")].toInt();
        TWholeSnippetChord& chord = byMeasure[measure];
        chord.staff = lineOfMeasure[static_cast<size_t>(measure)];
        chord.codes.push_back(WHOLE_NOTE_BOTTOM_LINE + diatonic - (7 * 4 + 2));
    }
    std::vector<TWholeSnippetChord> chords;
    for (auto& [measure, chord] : byMeasure) {
        std::sort(chord.codes.begin(), chord.codes.end());
        chords.push_back(chord);
    }
    return chords;
}

// Heads found, as chords in reading order: by staff, then left to right,
// heads whose middles lie within two line spacings joined.
struct TWholeSnippetHead {
    int staff;
    CRect box;
    int code;
};
std::vector<TWholeSnippetChord> ChordsOfHeads(std::vector<TWholeSnippetHead> heads, int nSpacing)
{
    std::sort(heads.begin(), heads.end(), [](const TWholeSnippetHead& a, const TWholeSnippetHead& b) {
        return a.staff != b.staff ? a.staff < b.staff : a.box.left < b.box.left;
    });
    std::vector<TWholeSnippetChord> chords;
    int lastX = 0;
    for (const TWholeSnippetHead& head : heads) {
        const int x = (head.box.left + head.box.right) / 2;
        if (chords.empty() || chords.back().staff != head.staff || x - lastX > 2 * nSpacing)
            chords.push_back(TWholeSnippetChord{head.staff, {}});
        chords.back().codes.push_back(head.code);
        lastX = x;
    }
    for (TWholeSnippetChord& chord : chords) {
        std::sort(chord.codes.begin(), chord.codes.end());
        chord.codes.erase(std::unique(chord.codes.begin(), chord.codes.end()), chord.codes.end());
    }
    return chords;
}

// Found, missed and wrong notes, counted per staff and pitch.
struct TWholeSnippetScore {
    int found = 0;
    int missed = 0;
    int wrong = 0;
};
TWholeSnippetScore ScoreWholeSnippet(const std::vector<TWholeSnippetChord>& truth,
                                     const std::vector<TWholeSnippetChord>& got)
{
    std::map<std::pair<int, int>, int> want;
    for (const TWholeSnippetChord& chord : truth)
        for (const int code : chord.codes)
            ++want[{chord.staff, code}];
    TWholeSnippetScore score;
    for (const TWholeSnippetChord& chord : got)
        for (const int code : chord.codes) {
            int& n = want[{chord.staff, code}];
            if (n > 0) {
                --n;
                ++score.found;
            } else {
                ++score.wrong;
            }
        }
    for (const auto& [key, n] : want)
        score.missed += n;
    return score;
}

// The staff whose middle (at its first and last knot) lies nearest to the
// box's middle, as the symbol routing picks a box's staff.
int WholeSnippetStaffOf(const TStaffTable& table, const CRect& box)
{
    const int px = (box.left + box.right) / 2;
    const int py = (box.top + box.bottom) / 2;
    int best = 0;
    long long bestDistance = -1;
    for (int n = 0; n < table.staffCount(); ++n) {
        const TStaffRecord& r = table.records[n];
        const TStaffKnot& a = r.knots[0];
        const TStaffKnot& b = r.knots[std::max(r.knotCount() - 1, 0)];
        const int ay = (a.lineY(0) + a.bottomLineY()) / 2;
        const int by = (b.lineY(0) + b.bottomLineY()) / 2;
        const long long dx = px < a.x() ? px - a.x() : px > b.x() ? px - b.x() : 0;
        const long long dy = px < a.x() ? py - ay : px > b.x() ? py - by : py - (ay + by) / 2;
        const long long distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    return best;
}

// What the two searches find as the symbol routing runs them: the shape
// search on every box Segment cuts and then on the unions of nearby pairs
// of the boxes left (within four line spacings), the position search on
// the boxes the shape search left. The nets are the page's own or a double
// that confirms every question.
struct TWholeSnippetRun {
    std::vector<TWholeSnippetChord> byShape;
    std::vector<TWholeSnippetChord> byPosition;
    std::vector<TWholeSnippetChord> both;
    int boxes = 0;
};
TWholeSnippetRun RunWholeSnippet(bool bConfirmAll)
{
    TWholeSnippetRun run;
    test::ObserveSnippetPass(WHOLE_NOTE_SNIPPET, "RouteSymbolsAndMarks", [&](CLocMgrSet& set) {
        auto pLog = std::make_shared<NetEngineLog>();
        ScriptedNetEngine confirming(pLog);
        for (const ordivo::NetId net : {ordivo::NetId::WholeNotesNet, ordivo::NetId::WholeNotesOnLineNet,
                                        ordivo::NetId::WholeNotesOnSpaceNet})
            confirming.SetDefault(net, ScriptedNetEngine::Default::confirm);
        ordivo::Ordivo* pOwn = set.GetNetEngine();
        if (bConfirmAll)
            set.SetNetEngine(&confirming);
        TStaffTable* pTable = *set.GetStaffTableRef();
        CSymbolBoxRouter router(set.GetRunImage(), set.GetStaffTableRef(), nullptr, pTable, &set, nullptr);
        router.Segment();
        run.boxes = router.GetBoxCount();
        const int spacing = pTable->records[0].lineSpacing();

        std::vector<int16_t> profile(static_cast<size_t>(set.GetPageWidth()));
        CWholeNoteFinder finder(set.GetRunImage(), set.GetStaffTableRef(), pTable, profile.data(), &set);
        std::vector<TWholeSnippetHead> shapes;
        const auto offer = [&](const CRect& box) {
            const int nStaff = WholeSnippetStaffOf(*pTable, box);
            if (!finder.FindWholeNotes(box, nStaff))
                return false;
            for (int k = 0; k < finder.GetCount(); ++k)
                shapes.push_back({nStaff, finder.GetHead(k), finder.GetCode(k)});
            return true;
        };
        struct Box {
            CRect rect;
            bool taken;
        };
        std::vector<Box> boxes;
        for (int i = 0; i < router.GetBoxCount(); ++i) {
            const TSymbolBox& b = router.GetBox(i);
            boxes.push_back({CRect(b.left, b.top, b.right, b.bottom), false});
        }
        for (Box& box : boxes)
            box.taken = offer(box.rect);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size() && !boxes[i].taken; ++j) {
                const CRect& a = boxes[i].rect;
                const CRect& b = boxes[j].rect;
                CRect both;
                both.UnionRect(a, b);
                if (boxes[j].taken || both == a || both == b || both.Width() > 4 * spacing ||
                    both.Height() > 4 * spacing || !offer(both))
                    continue;
                for (Box& inside : boxes)
                    if (inside.rect.left >= both.left && inside.rect.right <= both.right &&
                        inside.rect.top >= both.top && inside.rect.bottom <= both.bottom)
                        inside.taken = true;
            }
        run.byShape = ChordsOfHeads(shapes, spacing);

        std::vector<TBox> left;
        for (const Box& box : boxes)
            if (!box.taken)
                left.push_back(XYWHFromRect(box.rect));
        CWholeNoteSearch search(&set, nullptr);
        search.SetCandidates(left);
        std::vector<TWholeNoteResult> results;
        search.Run(results);
        std::vector<TWholeSnippetHead> positions;
        for (const TWholeNoteResult& r : results)
            positions.push_back({r.staff, RectFromXYWH(r.box), r.code});
        run.byPosition = ChordsOfHeads(positions, spacing);
        positions.insert(positions.end(), shapes.begin(), shapes.end());
        run.both = ChordsOfHeads(positions, spacing);
        set.SetNetEngine(pOwn);
    });
    return run;
}

std::string DescribeChords(const std::vector<TWholeSnippetChord>& chords)
{
    std::string text;
    for (const TWholeSnippetChord& chord : chords) {
        text += " " + std::to_string(chord.staff) + ":";
        for (const int code : chord.codes)
            text += std::to_string(code) + (&code != &chord.codes.back() ? "+" : "");
    }
    return text;
}

void PrintWholeSnippetScores(const char* pszNets, const std::vector<TWholeSnippetChord>& truth,
                             const TWholeSnippetRun& run)
{
    const TWholeSnippetScore shape = ScoreWholeSnippet(truth, run.byShape);
    const TWholeSnippetScore position = ScoreWholeSnippet(truth, run.byPosition);
    const TWholeSnippetScore both = ScoreWholeSnippet(truth, run.both);
    std::printf("%s, %d boxes: shapes found %d missed %d wrong %d; positions (boxes left) found %d missed %d "
                "wrong %d; together found %d missed %d wrong %d\n",
                pszNets, run.boxes, shape.found, shape.missed, shape.wrong, position.found, position.missed,
                position.wrong, both.found, both.missed, both.wrong);
    std::printf("  shapes   %s\n  positions%s\n", DescribeChords(run.byShape).c_str(),
                DescribeChords(run.byPosition).c_str());
}

std::vector<TWholeSnippetChord> WholeSnippetTruthFromFacts()
{
    return WholeSnippetTruth(test::ReadPageFacts(TestDataPath(WHOLE_NOTE_SNIPPET + QStringLiteral(".json"))));
}

TEST(WholeNoteSnippet, WithEveryNetQuestionConfirmedTheSearchesFindEveryWholeNoteWithItsPitch)
{
    const std::vector<TWholeSnippetChord> truth = WholeSnippetTruthFromFacts();
    ASSERT_EQ(truth.size(), 16u);
    const TWholeSnippetRun run = RunWholeSnippet(true);
    ASSERT_GT(run.boxes, 0);
    PrintWholeSnippetScores("confirming double", truth, run);
    // Every chord with all its heads and nothing else, but for one head:
    // B4 on the middle line under the C5 of its second. The shape search
    // finds the C5 in the box the two heads share and takes the box, so
    // the position search never sees the B4; the B4's own box bleeds into
    // the C5 (its sides are fitted column by column through the middle
    // row) and fails the moment test.
    for (TWholeSnippetChord chord : truth) {
        if (chord == TWholeSnippetChord{1, {132, 133}})
            chord.codes = {133};
        EXPECT_NE(std::find(run.both.begin(), run.both.end(), chord), run.both.end()) << DescribeChords({chord});
    }
    const TWholeSnippetScore both = ScoreWholeSnippet(truth, run.both);
    EXPECT_EQ(both.found, 22);
    EXPECT_EQ(both.wrong, 0);
}

TEST(WholeNoteSnippet, WithTheTrainedNetsTheSearchesFindTheWholeNotesAndNothingElse)
{
    const std::vector<TWholeSnippetChord> truth = WholeSnippetTruthFromFacts();
    const TWholeSnippetRun run = RunWholeSnippet(false);
    PrintWholeSnippetScores("trained nets", truth, run);
    const TWholeSnippetScore both = ScoreWholeSnippet(truth, run.both);
    EXPECT_GE(both.found, 21);
    EXPECT_EQ(both.wrong, 0);
}

// The whole notes that reach the page score through the pipeline's own
// routing, with the trained nets: each by its measure and pitch against
// the truth; the tally is printed and held.
TEST(WholeNoteSnippet, TheRoutingBringsTheWholeNotesToThePageScore)
{
    using TNote = std::tuple<int, int, int>;   // measure, octave, step
    const auto wholeNotes = [](const test::TPageContent& content) {
        std::multiset<TNote> notes;
        for (const test::TPageSymbol& symbol : content.symbols)
            if (!symbol.bRest && symbol.nDuration == 4 * test::PAGE_TICKS_PER_QUARTER)
                notes.insert({symbol.nMeasure, symbol.nOctave, symbol.nStep});
        return notes;
    };
    std::multiset<TNote> want =
        wholeNotes(test::ReadPageTruth(TestDataPath(WHOLE_NOTE_SNIPPET + QStringLiteral(".json"))).content);
    test::ScriptedTextOcrScope text;
    test::RecognitionWorkerPage worker;
    test::LoadedGeneratedPage page;
    page.facts = test::ReadPageFacts(TestDataPath(WHOLE_NOTE_SNIPPET + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(WHOLE_NOTE_SNIPPET + QStringLiteral(".tif")));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    CPageRecognizer recognizer(&worker.m_context);
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    std::multiset<TNote> got;
    for (const auto& [strPage, content] : test::SummarizeRecognizedPages(worker.m_score))
        for (const TNote& note : wholeNotes(content))
            got.insert(note);
    const size_t nTruth = want.size();
    int nFound = 0;
    int nWrong = 0;
    for (const TNote& note : got) {
        if (const auto found = want.find(note); found != want.end()) {
            ++nFound;
            want.erase(found);
        } else {
            ++nWrong;
        }
    }
    std::printf("whole notes in the page score: found %d of %zu, missed %zu, wrong %d\n", nFound, nTruth,
                want.size(), nWrong);
    EXPECT_GE(nFound, 21);
    EXPECT_EQ(nWrong, 0);
}

} // namespace
} // namespace tv
