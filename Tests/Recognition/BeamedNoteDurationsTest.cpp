// The durations of beamed notes in the score the page recogniser makes of
// rendered snippets, with the trained nets, against the snippets' truth.

#include "PageTruth.h"
#include "RecognitionWorkerPage.h"
#include "ScriptedTextOcr.h"
#include "Recognition/PageRecognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

// The heads of the page by measure and onset, on any staff: a note beamed
// across a grand staff's two may come out on the staff of its beam's other
// chords.
using TBeamedOnset = std::pair<int, int>;   // measure, onset

std::map<TBeamedOnset, std::vector<test::TPageSymbol>> BeamedSnippetOnsets(const test::TPageContent& content)
{
    std::map<TBeamedOnset, std::vector<test::TPageSymbol>> onsets;
    for (const test::TPageSymbol& s : content.symbols)
        if (!s.bRest)
            onsets[{s.nMeasure, s.nOnset}].push_back(s);
    return onsets;
}

// The page score the recogniser makes of a snippet, as page content.
test::TPageContent RecognizedSnippet(const QString& piece)
{
    test::ScriptedTextOcrScope text;
    test::RecognitionWorkerPage worker;
    test::LoadedGeneratedPage page;
    page.facts = test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
    CPageRecognizer recognizer(&worker.m_context);
    EXPECT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    const std::map<std::string, test::TPageContent> pages = test::SummarizeRecognizedPages(worker.m_score);
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? test::TPageContent{} : pages.begin()->second;
}

// On the beamed snippets, every note under a beam comes out of the page
// recogniser with its duration at its onset: the beam counts at its stem's
// ends give its value. Notes shorter than a quarter are beamed unless the
// case lists them as flagged.
TEST(BeamedNoteDurations, EveryBeamedNoteOfTheSnippetsHasItsDuration)
{
    struct Case {
        const char* piece;
        // (measure, onset in ticks) of the notes with flags of their own.
        std::set<std::pair<int, int>> flagged;
        int nBeamed;
    };
    const std::vector<Case> cases = {
        // Eighths, sixteenths and thirty-seconds on up and down stems.
        {"snippet-stem-beams-300", {}, 12},
        // Two beamed eighths and two beamed sixteenths among an eighth, a
        // dotted eighth and a sixteenth with flags.
        {"snippet-beams-flags-300", {{1, 48}, {2, 0}, {2, 36}}, 4},
        // Beams within each staff and across the grand staff's two.
        {"snippet-grand-beams-300", {}, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        const QString piece = QStringLiteral("pages/snippets/") + QString::fromLatin1(c.piece);
        const test::TPageTruth truth = test::ReadPageTruth(TestDataPath(piece + QStringLiteral(".json")));
        ASSERT_TRUE(truth.bValid);
        std::map<TBeamedOnset, std::vector<test::TPageSymbol>> found =
            BeamedSnippetOnsets(RecognizedSnippet(piece));
        int nBeamed = 0;
        std::vector<std::string> wrong;
        for (const test::TPageSymbol& note : truth.content.symbols) {
            if (note.bRest || note.nDuration >= test::PAGE_TICKS_PER_QUARTER ||
                c.flagged.count({note.nMeasure, note.nOnset}) != 0)
                continue;
            ++nBeamed;
            // A head of the note's duration at its onset, of its staff
            // position if there is one; each head answers one note.
            std::vector<test::TPageSymbol>& heads = found[{note.nMeasure, note.nOnset}];
            auto it = std::find_if(heads.begin(), heads.end(), [&](const test::TPageSymbol& h) {
                return h.nDuration == note.nDuration && test::PageDiatonic(h) == test::PageDiatonic(note);
            });
            if (it == heads.end())
                it = std::find_if(heads.begin(), heads.end(),
                                  [&](const test::TPageSymbol& h) { return h.nDuration == note.nDuration; });
            if (it != heads.end()) {
                heads.erase(it);
                continue;
            }
            std::ostringstream what;
            what << "measure " << note.nMeasure << " onset " << note.nOnset << " " << "CDEFGAB"[note.nStep]
                 << note.nOctave << " of " << note.nDuration << " ticks: heads there of";
            for (const test::TPageSymbol& h : heads)
                what << " " << h.nDuration;
            wrong.push_back(what.str());
        }
        EXPECT_EQ(nBeamed, c.nBeamed);
        EXPECT_EQ(wrong, std::vector<std::string>{});
    }
}

} // namespace
} // namespace tv
