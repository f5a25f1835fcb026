// A generated piece recognised end to end through the recognition job, and
// the truth files and page comparison the page recognition benchmark
// scores with.

#include "Recognition/RecogJob.h"

#include "BuilderSymbolPage.h"
#include "CapturedMessageBoxes.h"
#include "PageTruth.h"
#include "SeparatePieces.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/ocr/OcrWordDictionary.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/BarlineChunk.h"
#include "../Score/ScorePageTestSupport.h"
#include "../Score/SettingsDocument.h"
#include "../TestData.h"
#include "../TestWinApp.h"

#include <QDir>
#include <QThread>

#include <pthread.h>
#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace tv {
namespace {

// The committed pieces: a clean 300-dpi page and a scan-like 200-dpi page
// of one staff, of a piano grand staff and of four-staff systems.
QStringList CommittedPieceTruths()
{
    QStringList paths;
    const QDir dir(TestDataPath(QStringLiteral("pages/pieces")));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// Recognises one page into the target through a job on a thread of its
// own, answering questions as CapturedMessageBoxes does. The job's result (1
// success), or -1 when the page cannot be loaded or the job does not end.
int RunPageJob(CScore& target, const std::string& imagePath, const OcrWordDictionary* pDictionary,
               TRecogStatistics* pStatistics = nullptr)
{
    CRecogList list;
    auto* pItem = new CRecogItem(imagePath.c_str(), 1, nullptr);
    list.AddTail(pItem);
    if (!pItem->LoadImages(true))
        return -1;
    CRecogJob job(&target, &list, pDictionary);
    std::atomic<int> nResult{-1};
    std::thread runner([&] { nResult = job.Run(nullptr); });
    const bool bEnded = ProcessEventsUntil([&] { return nResult.load() >= 0; }, 120000);
    runner.join();
    if (!bEnded)
        return -1;
    if (pStatistics != nullptr)
        job.CollectStatistics(pStatistics);
    return nResult;
}

// A piano page, and a one-staff page whose second line opens without the
// clef the clef finder misses there: every line stays a system of its own,
// and every staff has the page's measures, the last closed by the final
// barline with no column after it. The one-staff page's ties are read
// exactly: each tie of its truth, and no other.
TEST(RecogJobPage, GeneratedPiecesBecomeScoresWithTheirStavesAndSystems)
{
    struct Case {
        const char* page;
        int nStaves;         // a line
        int nTies;           // that the truth lists
        bool bExactTies;
    };
    for (const Case& c : {Case{"piano-1-00-clean-300", 2, 12, false}, Case{"single-1-00-clean-300", 1, 9, true}}) {
        SCOPED_TRACE(c.page);
        const QString base = QStringLiteral("pages/pieces/") + QLatin1String(c.page);
        const test::TPageTruth truth = test::ReadPageTruth(TestDataPath(base + QStringLiteral(".json")));
        ASSERT_TRUE(truth.bValid);
        const std::string imagePath = TestDataPath(base + QStringLiteral(".tif")).toStdString();

        page_test::SettingsScope settings;
        settings.SetInternalInt(SETTING_PART_LINKING, 1);
        settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, false);
        scoretest::FirstBarDocument document(1);
        CScore target;
        target.SetDocument(&document);
        test::CapturedMessageBoxes boxes;
        TRecogStatistics statistics;
        ASSERT_EQ(RunPageJob(target, imagePath, nullptr, &statistics), 1);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(statistics.nPages, 1);
        EXPECT_EQ(statistics.nLines, truth.content.nSystems);
        EXPECT_EQ(statistics.nMostStaves, c.nStaves);
        EXPECT_EQ(statistics.nLeastStaves, c.nStaves);

        const std::map<std::string, test::TPageContent> pages = test::SummarizeRecognizedPages(target);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages.begin()->first, imagePath);
        const test::TPageContent& found = pages.begin()->second;
        ASSERT_EQ(found.staves.size(), truth.content.staves.size());
        EXPECT_EQ(found.nSystems, truth.content.nSystems);
        for (size_t s = 0; s < found.staves.size(); ++s)
            EXPECT_EQ(found.staves[s].nMeasures, truth.content.staves[s].nMeasures) << "staff " << s;
        const CSystemManager& systems = *target.GetPart(0)->GetSystemManager();
        EXPECT_EQ(systems.GetSystem(systems.GetSystemCount() - 1)->GetRightBarline()->GetKind(),
                  CBarlineChunk::kindFinal);

        const test::TPageAgreement a = test::ComparePage(truth.content, found);
        EXPECT_EQ(a.nSpannerPages, 1);
        EXPECT_EQ(a.nTies, c.nTies);
        if (c.bExactTies) {
            EXPECT_EQ(a.nTiesFound, c.nTies);
            EXPECT_EQ(a.nTiesMatched, c.nTies);
        }
    }
}

// A duo of another engraver, alto clef over bass: the alto clef's thin
// curves once left it unread, so every alto line was read in no clef with
// the clef taken for a whole note, and half the page's notes were wrong.
TEST(RecogJobPage, AnotherEngraversAltoDuoReadsItsClefsAndNotes)
{
    const QString base = QStringLiteral("pages/verovio/duo-1-01-verovio-clean-300");
    const test::TPageTruth truth = test::ReadPageTruth(TestDataPath(base + QStringLiteral(".json")));
    ASSERT_TRUE(truth.bValid);
    page_test::SettingsScope settings;
    settings.SetInternalInt(SETTING_PART_LINKING, 1);
    settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, false);
    scoretest::FirstBarDocument document(1);
    CScore target;
    target.SetDocument(&document);
    test::CapturedMessageBoxes boxes;
    ASSERT_EQ(RunPageJob(target, TestDataPath(base + QStringLiteral(".tif")).toStdString(), nullptr), 1);

    const std::map<std::string, test::TPageContent> pages = test::SummarizeRecognizedPages(target);
    ASSERT_EQ(pages.size(), 1u);
    const test::TPageContent& found = pages.begin()->second;
    ASSERT_EQ(found.staves.size(), truth.content.staves.size());
    for (size_t s = 0; s < found.staves.size(); ++s) {
        EXPECT_EQ(found.staves[s].nClef, truth.content.staves[s].nClef) << "staff " << s;
        EXPECT_EQ(found.staves[s].nFifths, truth.content.staves[s].nFifths) << "staff " << s;
    }
    const test::TPageAgreement a = test::ComparePage(truth.content, found);
    EXPECT_GT(test::PageF1(a.nMatched, a.nTruth, a.nFound), 0.95);
}

// Onset, duration, rest, staff position and alteration of the symbols of
// one staff's bar, in onset order.
std::vector<std::tuple<int, int, bool, int, int>> RecogJobBarSymbols(const test::TPageContent& page, int nStaff,
                                                                    int nMeasure)
{
    std::vector<std::tuple<int, int, bool, int, int>> symbols;
    for (const test::TPageSymbol& symbol : page.symbols)
        if (symbol.nStaff == nStaff && symbol.nMeasure == nMeasure)
            symbols.emplace_back(symbol.nOnset, symbol.nDuration, symbol.bRest,
                                 symbol.bRest ? 0 : test::PageDiatonic(symbol), symbol.bRest ? 0 : symbol.nAlter);
    std::sort(symbols.begin(), symbols.end());
    return symbols;
}

// Bars of another engraver's pages against their truth, each page
// recognised alone: a melody in E major, whose bar 8 has sixteenth rests
// whose hooks also pass the quarter rest's zigzag tests (the first was read
// as a quarter rest, a dotted quarter late from there on) and whose line
// from bar 13 has its third sharp close to the second (read as two sharps,
// its G and D sharps were lost); and a scanned duo, whose bass staff's lines
// thicken beside its first sharp (a few columns of that ink ended the
// sharp's window before the sharp: the staff read no key, bars 1 to 4 lost
// their sharps); and a scanned LilyPond melody in C, whose second line
// opens with a stem-down note (its head and stem beside the clef were read
// as a flat: every B from bar 4 on was read as B flat and bar 4 lost its
// first note); and the scanned melody in E major, whose bar 7 has a natural
// drawn in thin strokes that waver by a column (read as a flat, its F and
// the F tied to it were a semitone low), whose bar 8 has a beamed
// sixteenth whose head the head test found hollow (read as a half note,
// every later onset of the bar was late) and whose bar 4 ends on a
// sixteenth's half beam (the rests net read it as a half rest before the
// note).
TEST(RecogJobPage, AnotherEngraversBarsKeepTheirRestsAndEveryLinesKey)
{
    struct Case {
        const char* page;
        int staff;
        std::vector<int> measures;
    };
    const Case cases[] = {
        {"verovio/melody-1-02-verovio-clean-300", 0, {8, 13, 14, 15}},
        {"verovio/duo-1-01-verovio-scanned-300", 1, {1, 2, 3, 4}},
        {"lilypond/melody-1-01-lilypond-scanned-300", 0, {4, 6, 7, 10}},
        {"verovio/melody-1-02-verovio-scanned-300", 0, {4, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const QString base = QStringLiteral("pages/") + QLatin1String(c.page);
        const test::TPageTruth truth = test::ReadPageTruth(TestDataPath(base + QStringLiteral(".json")));
        ASSERT_TRUE(truth.bValid);
        page_test::SettingsScope settings;
        settings.SetInternalInt(SETTING_PART_LINKING, 1);
        scoretest::FirstBarDocument document(1);
        CScore target;
        target.SetDocument(&document);
        test::CapturedMessageBoxes boxes;
        ASSERT_EQ(RunPageJob(target, TestDataPath(base + QStringLiteral(".tif")).toStdString(), nullptr), 1);
        const std::map<std::string, test::TPageContent> pages = test::SummarizeRecognizedPages(target);
        ASSERT_EQ(pages.size(), 1u);
        for (const int nMeasure : c.measures) {
            SCOPED_TRACE(nMeasure);
            EXPECT_EQ(RecogJobBarSymbols(pages.begin()->second, c.staff, nMeasure),
                      RecogJobBarSymbols(truth.content, c.staff, nMeasure));
        }
    }
}

// Pages without ties whose notes repeat a pitch side by side (an up-bow and
// a down-bow c'', chords sharing c'): the recognised score ties none.
TEST(RecogJobPage, RepeatedNotesOfAPageWithoutTiesStayUntied)
{
    for (const char* pszPage : {"snippet-marks-300", "snippet-trills-arpeggios-300"}) {
        SCOPED_TRACE(pszPage);
        const std::string imagePath =
            TestDataPath(QStringLiteral("pages/snippets/") + QLatin1String(pszPage) + QStringLiteral(".tif"))
                .toStdString();
        page_test::SettingsScope settings;
        settings.SetInternalInt(SETTING_PART_LINKING, 1);
        settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, false);
        scoretest::FirstBarDocument document(1);
        CScore target;
        target.SetDocument(&document);
        test::CapturedMessageBoxes boxes;
        ASSERT_EQ(RunPageJob(target, imagePath, nullptr), 1);
        const std::map<std::string, test::TPageContent> pages = test::SummarizeRecognizedPages(target);
        ASSERT_EQ(pages.size(), 1u);
        const test::TPageContent& found = pages.begin()->second;
        EXPECT_GE(found.symbols.size(), 12u);
        for (const test::TPageTie& tie : found.ties)
            ADD_FAILURE() << "a tie in measure " << tie.nMeasure << " at " << tie.nOnset << ", diatonic " << tie.nDiatonic;
    }
}

// The words of the page's texts after a job with the text engine and the
// word dictionary; empty when the job fails.
std::vector<std::string> RecognizedWords(const std::string& imagePath, int nEngine,
                                         const OcrWordDictionary* pDictionary)
{
    page_test::SettingsScope settings;
    settings.SetInternalInt(SETTING_PART_LINKING, 1);
    settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, false);
    settings.SetInternalBool(SETTING_RECOGNIZE_TEXT, true);
    settings.SetInternalInt(PROPERTY_OCR_ENGINE, nEngine);
    scoretest::FirstBarDocument document(1);
    CScore target;
    target.SetDocument(&document);
    test::CapturedMessageBoxes boxes;
    EXPECT_EQ(RunPageJob(target, imagePath, pDictionary), 1);
    const std::map<std::string, test::TPageContent> pages = test::SummarizeRecognizedPages(target);
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? std::vector<std::string>{} : pages.begin()->second.texts;
}

std::string ListedWords(const std::vector<std::string>& words)
{
    std::string listed;
    for (const std::string& word : words)
        listed += word + " ";
    return listed;
}

bool HasWord(const std::vector<std::string>& words, const char* pszWord)
{
    return std::find(words.begin(), words.end(), pszWord) != words.end();
}

// With Tesseract chosen, the page's title and tempo word reach the score;
// without a text engine no text is read.
TEST(RecogJobPage, TesseractReadsThePageTitleAndTempoWord)
{
    const QString base = QStringLiteral("pages/pieces/single-1-00-clean-300");
    const test::TPageTruth truth = test::ReadPageTruth(TestDataPath(base + QStringLiteral(".json")));
    ASSERT_TRUE(truth.bValid);
    const std::vector<std::string> title = {"Dance No. 1", "Lento"};
    for (const std::string& text : title)
        ASSERT_NE(std::find(truth.content.texts.begin(), truth.content.texts.end(), text), truth.content.texts.end());
    const std::string imagePath = TestDataPath(base + QStringLiteral(".tif")).toStdString();
    for (const int nEngine : {2, 3}) {
        SCOPED_TRACE(nEngine);
        const std::vector<std::string> words = RecognizedWords(imagePath, nEngine, nullptr);
        const std::string listed = ListedWords(words);
        EXPECT_EQ(HasWord(words, "Dance"), nEngine == 2) << listed;
        EXPECT_EQ(HasWord(words, "Lento"), nEngine == 2) << listed;
        test::TPageContent found;
        found.texts = words;
        const test::TPageAgreement a = test::ComparePage(truth.content, found);
        EXPECT_EQ(a.nTexts, static_cast<int>(truth.content.texts.size()));
        if (nEngine == 2)
            EXPECT_GE(a.nTextsRead, 2) << listed;
        else
            EXPECT_EQ(a.nTextsRead, 0) << listed;
    }
}

// The job hands its word dictionary to every page and to the score's lyric
// correction: the own engine's title and lyric words are corrected against
// it, here towards look-alikes that only this list holds.
TEST(RecogJobPage, TheOwnEnginesWordsAreCorrectedWithTheJobsDictionary)
{
    const std::string imagePath =
        TestDataPath(QStringLiteral("pages/pieces/single-1-00-clean-300.tif")).toStdString();
    const std::vector<std::string> plain = RecognizedWords(imagePath, 0, nullptr);
    ASSERT_TRUE(HasWord(plain, "Dance")) << ListedWords(plain);
    ASSERT_TRUE(HasWord(plain, "moon")) << ListedWords(plain);

    OcrWordDictionary dictionary;
    for (const char* lpszWord : {"Da|nee", "rnoon"})
        dictionary.AddWord(lpszWord);
    const std::vector<std::string> corrected = RecognizedWords(imagePath, 0, &dictionary);
    const std::string listed = ListedWords(corrected);
    EXPECT_TRUE(HasWord(corrected, "Danee")) << listed;
    EXPECT_TRUE(HasWord(corrected, "rnoon")) << listed;
    EXPECT_FALSE(HasWord(corrected, "Dance")) << listed;
    EXPECT_FALSE(HasWord(corrected, "moon")) << listed;
    // Numbers stay as read.
    EXPECT_EQ(HasWord(corrected, "1"), HasWord(plain, "1")) << listed;
}

// Each staff's measures in a truth file are numbered from 1 to its count,
// and their notes and rests follow each other from the measure's start to
// its end, chord heads at one onset sharing one duration.
TEST(RecogJobPage, EveryCommittedTruthFillsEachMeasureToItsTime)
{
    const QStringList paths = CommittedPieceTruths();
    ASSERT_GE(paths.size(), 3);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const test::TPageTruth truth = test::ReadPageTruth(path);
        ASSERT_TRUE(truth.bValid);
        ASSERT_FALSE(truth.content.staves.empty());
        EXPECT_GT(truth.content.nSystems, 0);
        for (int nStaff = 0; nStaff < static_cast<int>(truth.content.staves.size()); ++nStaff) {
            const test::TPageStaff& staff = truth.content.staves[static_cast<size_t>(nStaff)];
            EXPECT_NE(staff.nClef, 0);
            EXPECT_GE(staff.nFifths, -6);
            EXPECT_LE(staff.nFifths, 6);
            ASSERT_GT(staff.nTimeDenominator, 0);
            const int nBar = staff.nTimeNumerator * 4 * test::PAGE_TICKS_PER_QUARTER / staff.nTimeDenominator;
            std::map<int, std::map<int, std::vector<int>>> durations;   // measure, onset: durations
            for (const test::TPageSymbol& symbol : truth.content.symbols) {
                if (symbol.nStaff == nStaff)
                    durations[symbol.nMeasure][symbol.nOnset].push_back(symbol.nDuration);
            }
            ASSERT_EQ(static_cast<int>(durations.size()), staff.nMeasures);
            EXPECT_EQ(durations.begin()->first, 1);
            EXPECT_EQ(durations.rbegin()->first, staff.nMeasures);
            for (const auto& [nMeasure, onsets] : durations) {
                int nNext = 0;
                for (const auto& [nOnset, lengths] : onsets) {
                    EXPECT_EQ(nOnset, nNext) << "measure " << nMeasure;
                    EXPECT_TRUE(std::all_of(lengths.begin(), lengths.end(), [&](int n) { return n == lengths[0]; }));
                    nNext = nOnset + lengths[0];
                }
                EXPECT_EQ(nNext, nBar) << "measure " << nMeasure;
            }
        }
    }
}

// A symbol matches on every key it shares with a true one, each true symbol
// once; staff openings, measure counts and the page's lines are compared
// staff by staff.
TEST(RecogJobPage, ComparingAPageMatchesEachSymbolOncePerKey)
{
    using test::TPageSymbol;
    const auto note = [](int nMeasure, int nOnset, int nDuration, int nStep, int nOctave, int nAlter) {
        return TPageSymbol{0, nMeasure, nOnset, nDuration, false, nStep, nOctave, nAlter};
    };
    const auto rest = [](int nMeasure, int nOnset, int nDuration) {
        return TPageSymbol{0, nMeasure, nOnset, nDuration, true, -1, 0, 0};
    };
    test::TPageContent truth;
    truth.nSystems = 2;
    truth.staves = {{CClefChunk::kindTreble, -3, 3, 4, 2}, {CClefChunk::kindBass, -3, 3, 4, 2}};
    truth.symbols = {note(1, 0, 48, 0, 4, 0), rest(1, 48, 48), note(1, 96, 48, 2, 4, -1), note(1, 96, 48, 4, 4, 0)};
    test::TPageContent found;
    found.nSystems = 1;
    found.staves = {{CClefChunk::kindTreble, -3, 3, 4, 1}, {CClefChunk::kindTreble, 0, 3, 4, 2}};
    found.symbols = {
        note(1, 0, 48, 0, 4, 0),    // right
        note(1, 0, 48, 0, 4, 0),    // the same again: no second match
        rest(1, 48, 24),            // pitch right, duration wrong
        note(1, 96, 48, 2, 5, -1),  // rhythm right, octave wrong
        note(1, 96, 48, 4, 4, 1),   // rhythm right, alteration wrong
        note(2, 96, 48, 4, 4, 0),   // a measure late
    };
    const test::TPageAgreement a = test::ComparePage(truth, found);
    EXPECT_EQ(a.nTruth, 4);
    EXPECT_EQ(a.nFound, 6);
    EXPECT_EQ(a.nMatched, 1);
    EXPECT_EQ(a.nPitchMatched, 2);
    EXPECT_EQ(a.nRhythmMatched, 3);
    EXPECT_EQ(a.nStaves, 2);
    EXPECT_EQ(a.nClefsRight, 1);
    EXPECT_EQ(a.nKeysRight, 1);
    EXPECT_EQ(a.nTimesRight, 2);
    EXPECT_EQ(a.nMeasureCountsRight, 1);
    EXPECT_EQ(a.nPages, 1);
    EXPECT_EQ(a.nStaffCountsRight, 1);
    EXPECT_EQ(a.nSystemCountsRight, 0);
    EXPECT_DOUBLE_EQ(test::PageF1(a.nMatched, a.nTruth, a.nFound), 0.2);
    EXPECT_DOUBLE_EQ(test::PageF1(0, 0, 0), 1.0);

    // Nothing found on a page with music matches nothing.
    const test::TPageAgreement none = test::ComparePage(truth, test::TPageContent{});
    EXPECT_EQ(none.nMatched + none.nPitchMatched + none.nRhythmMatched + none.nClefsRight + none.nStaffCountsRight, 0);
    EXPECT_DOUBLE_EQ(test::PageF1(none.nMatched, none.nTruth, none.nFound), 0.0);
}

// A time symbol recognised on a page is summarised as its meter, as the
// truth files list it: common time 4/4, cut time 2/2, digits as read.
TEST(RecogJobPage, ARecognisedTimeSymbolIsSummarisedAsItsMeter)
{
    struct Case {
        int a, b;
        int nNumerator, nDenominator;
    };
    for (const Case& c : {Case{0, 4, 4, 4}, Case{0, 2, 2, 2}, Case{6, 8, 6, 8}}) {
        SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b));
        test::BuilderSymbolPage page;
        ASSERT_NE(page.Builder().AddTimeSignature(0, CRect(450, 600, 480, 680), c.a, c.b), nullptr);
        page.Builder().FinishPage();
        const std::map<std::string, test::TPageContent> pages = test::SummarizeRecognizedPages(page.Score());
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pages.begin()->second.staves.size(), 1u);
        const test::TPageStaff& staff = pages.begin()->second.staves[0];
        EXPECT_EQ(staff.nTimeNumerator, c.nNumerator);
        EXPECT_EQ(staff.nTimeDenominator, c.nDenominator);
    }
}

// Ties match by the head they leave and slurs by their first and last
// notes, each true one once, and only on pages whose truth lists them; the
// recognised words count those that are a word of a true text item.
TEST(RecogJobPage, ComparingAPageCountsTiesSlursAndTrueWords)
{
    using test::TPageSlur;
    using test::TPageTie;
    const TPageTie tie{0, 2, 48, 30};
    const TPageSlur slur{1, 3, 0, 4, 24};
    struct Case {
        const char* what;
        bool bKnown;   // the truth lists ties and slurs
        std::vector<TPageTie> truthTies, foundTies;
        std::vector<TPageSlur> truthSlurs, foundSlurs;
        // true, found and matched ties, then slurs; pages that list them
        std::vector<int> counts;
    };
    const std::vector<Case> cases = {
        {"right", true, {tie}, {tie}, {slur}, {slur}, {1, 1, 1, 1, 1, 1, 1}},
        {"a tie between repeated notes the page does not tie", true, {}, {tie}, {}, {}, {0, 1, 0, 0, 0, 0, 1}},
        {"the same tie twice", true, {tie}, {tie, tie}, {}, {}, {1, 2, 1, 0, 0, 0, 1}},
        {"a tie from another pitch", true, {tie}, {{0, 2, 48, 31}}, {}, {}, {1, 1, 0, 0, 0, 0, 1}},
        {"a tie a beat late", true, {tie}, {{0, 2, 96, 30}}, {}, {}, {1, 1, 0, 0, 0, 0, 1}},
        {"a slur ending a note early", true, {}, {}, {slur}, {{1, 3, 0, 4, 0}}, {0, 0, 0, 1, 1, 0, 1}},
        {"a slur on the other staff", true, {}, {}, {slur}, {{0, 3, 0, 4, 24}}, {0, 0, 0, 1, 1, 0, 1}},
        {"missed", true, {tie}, {}, {slur}, {}, {1, 0, 0, 1, 0, 0, 1}},
        {"a truth without them", false, {}, {tie}, {}, {slur}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TPageContent truth;
        truth.bSpanners = c.bKnown;
        truth.ties = c.truthTies;
        truth.slurs = c.truthSlurs;
        test::TPageContent found;
        found.bSpanners = true;
        found.ties = c.foundTies;
        found.slurs = c.foundSlurs;
        const test::TPageAgreement a = test::ComparePage(truth, found);
        EXPECT_EQ((std::vector<int>{a.nTies, a.nTiesFound, a.nTiesMatched, a.nSlurs, a.nSlursFound, a.nSlursMatched,
                                    a.nSpannerPages}),
                  c.counts);
    }

    test::TPageContent truth;
    truth.texts = {"Air No. 2", "Allegro", "la", "la"};
    test::TPageContent found;
    found.texts = {"Air", "No.", "Allegro", "la", "la", "la", "Te", ")ßP"};
    const test::TPageAgreement a = test::ComparePage(truth, found);
    EXPECT_EQ(a.nTextsRead, 3);
    EXPECT_EQ(a.nWordsFound, 8);
    EXPECT_EQ(a.nWordsTrue, 5);
}

// A duration reads as its written value and dots; a length no note of up
// to three dots has reads as no value.
TEST(RecogJobPage, DurationsReadAsWrittenValuesAndDots)
{
    struct Case {
        int nTicks;
        test::TWrittenValue written;
    };
    for (const Case& c : {Case{3, {3, 0}}, Case{6, {6, 0}}, Case{36, {24, 1}}, Case{72, {48, 1}}, Case{84, {48, 2}},
                          Case{90, {48, 3}}, Case{192, {192, 0}}, Case{288, {192, 1}}, Case{40, {}}, Case{16, {}},
                          Case{0, {}}}) {
        SCOPED_TRACE(c.nTicks);
        const test::TWrittenValue written = test::PageWrittenValue(c.nTicks);
        EXPECT_EQ(written.nValue, c.written.nValue);
        EXPECT_EQ(written.nDots, c.written.nDots);
    }
}

// A true note is matched by a recognised head at its staff, measure and
// onset, each head once and one of its staff position first; a matched
// note counts its head, dots, written value and the four together right
// as the head reads them.
TEST(RecogJobPage, NoteFiguresJudgeEachMatchedNote)
{
    using test::TPageSymbol;
    const auto note = [](int nOnset, int nDuration, int nStep, int nAlter) {
        return TPageSymbol{0, 1, nOnset, nDuration, false, nStep, 4, nAlter};
    };
    const TPageSymbol dottedE = note(0, 72, 2, 0);
    struct Case {
        const char* what;
        std::vector<TPageSymbol> truth;
        std::vector<TPageSymbol> found;
        // notes, matched, heads, dots, values and all four right, dotted
        // notes and their dots right
        std::vector<int> figures;
    };
    const std::vector<Case> cases = {
        {"right", {dottedE}, {dottedE}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"a step higher", {dottedE}, {note(0, 72, 3, 0)}, {1, 1, 0, 1, 1, 0, 1, 1}},
        {"the dot missed", {dottedE}, {note(0, 48, 2, 0)}, {1, 1, 1, 0, 1, 0, 1, 0}},
        {"a dot too many", {note(0, 48, 2, 0)}, {dottedE}, {1, 1, 1, 0, 1, 0, 0, 0}},
        {"a beam too many", {dottedE}, {note(0, 36, 2, 0)}, {1, 1, 1, 1, 0, 0, 1, 1}},
        {"sharpened", {dottedE}, {note(0, 72, 2, 1)}, {1, 1, 1, 1, 1, 0, 1, 1}},
        {"a length of no note", {dottedE}, {note(0, 40, 2, 0)}, {1, 1, 1, 0, 0, 0, 1, 0}},
        {"a beat late", {dottedE}, {note(48, 72, 2, 0)}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"a rest there", {dottedE}, {TPageSymbol{0, 1, 0, 72, true, -1, 0, 0}}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"on another staff", {dottedE}, {TPageSymbol{1, 1, 0, 72, false, 2, 4, 0}}, {1, 0, 0, 0, 0, 0, 0, 0}},
        // The head of the note's staff position goes to it, whatever the
        // order; the other takes the chord's other note.
        {"a chord, one head off", {note(0, 48, 0, 0), note(0, 48, 4, 0)}, {note(0, 48, 5, 0), note(0, 48, 0, 0)},
         {2, 2, 1, 2, 2, 1, 0, 0}},
        // Two voices in unison: the head of the note's duration goes to it.
        {"unison of two voices", {note(0, 48, 4, 0), note(0, 24, 4, 0)}, {note(0, 24, 4, 0), note(0, 48, 4, 0)},
         {2, 2, 2, 2, 2, 2, 0, 0}},
        {"a head too many", {dottedE}, {note(0, 72, 3, 0), dottedE}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"a head too few", {note(0, 48, 0, 0), note(0, 48, 4, 0)}, {note(0, 48, 4, 0)}, {2, 1, 1, 1, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TPageContent truth;
        truth.symbols = c.truth;
        test::TPageContent found;
        found.symbols = c.found;
        const test::TNoteFigures f = test::CompareNoteFigures(truth, found);
        EXPECT_EQ((std::vector<int>{f.nNotes, f.nMatched, f.nHeadsRight, f.nDotsRight, f.nValuesRight, f.nNotesRight,
                                    f.nDotted, f.nDottedRight}),
                  c.figures);
    }
    // A page's agreement carries its note figures, and they add up.
    test::TPageContent page;
    page.symbols = {dottedE};
    test::TPageAgreement total = test::ComparePage(page, page);
    total += test::ComparePage(page, test::TPageContent{});
    EXPECT_EQ(total.notes.nNotes, 2);
    EXPECT_EQ(total.notes.nNotesRight, 1);
}

// Every page's recognised content as text, by page path: its staves,
// symbols, ties, slurs and words.
std::map<std::string, std::string> PageContentTexts(const CScore& score)
{
    const auto number = [](int n) { return std::to_string(n) + " "; };
    std::map<std::string, std::string> texts;
    for (const auto& [strPage, page] : test::SummarizeRecognizedPages(score)) {
        std::string& text = texts[strPage];
        text += "systems " + number(page.nSystems) + "\n";
        for (const test::TPageStaff& staff : page.staves)
            text += "staff " + number(staff.nClef) + number(staff.nFifths) + number(staff.nTimeNumerator)
                    + number(staff.nTimeDenominator) + number(staff.nMeasures) + "\n";
        for (const test::TPageSymbol& s : page.symbols)
            text += (s.bRest ? "rest " : "note ") + number(s.nStaff) + number(s.nMeasure) + number(s.nOnset)
                    + number(s.nDuration) + number(s.nStep) + number(s.nOctave) + number(s.nAlter) + "\n";
        for (const test::TPageTie& tie : page.ties)
            text += "tie " + number(tie.nStaff) + number(tie.nMeasure) + number(tie.nOnset) + number(tie.nDiatonic)
                    + "\n";
        for (const test::TPageSlur& slur : page.slurs)
            text += "slur " + number(slur.nStaff) + number(slur.nMeasure) + number(slur.nOnset)
                    + number(slur.nEndMeasure) + number(slur.nEndOnset) + "\n";
        for (const std::string& word : page.texts)
            text += "word " + word + "\n";
    }
    return texts;
}

// The pages recognised in one job whose thread is pinned to nWorkers CPUs
// (the job starts as many workers), as separate pieces or, without
// bSeparate, as pages of one part; their content by PageContentTexts, empty
// when the job fails.
std::map<std::string, std::string> RecognizeInOneJob(const std::vector<std::string>& imagePaths, int nWorkers,
                                                     bool bSeparate)
{
    page_test::SettingsScope settings;
    settings.SetInternalInt(SETTING_PART_LINKING, 1);
    settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, false);
    scoretest::FirstBarDocument document(1);
    CScore target;
    target.SetDocument(&document);
    test::CapturedMessageBoxes boxes;
    CRecogList list;
    if (bSeparate) {
        if (!test::AddSeparatePieces(list, imagePaths))
            return {};
    } else {
        for (const std::string& path : imagePaths) {
            auto* pItem = new CRecogItem(path.c_str(), 1, nullptr);
            list.AddTail(pItem);
            if (!pItem->LoadImages(true))
                return {};
        }
    }
    CRecogJob job(&target, &list, nullptr);
    std::atomic<int> nResult{-1};
    std::thread runner([&] {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        for (int i = 0; i < nWorkers; ++i)
            CPU_SET(i, &cpus);
        const bool bPinned =
            pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus) == 0 && QThread::idealThreadCount() == nWorkers;
        nResult = bPinned ? job.Run(nullptr) : 0;
    });
    const bool bEnded = ProcessEventsUntil([&] { return nResult.load() >= 0; }, 240000);
    runner.join();
    if (!bEnded || nResult != 1 || !boxes.texts.empty())
        return {};
    return PageContentTexts(target);
}

// Pieces recognised in one job read exactly as each does in a job of its
// own, whichever piece a worker had before and however many workers share
// the job. The second page is in C after one in two flats: as the next page
// of the same part it would take over those flats, so the fixture shows a
// carried key.
TEST(RecogJobPage, EachPieceOfAJobReadsAsItDoesAlone)
{
    const auto snippet = [](const char* pszName) {
        return TestDataPath(QStringLiteral("pages/snippets/") + QLatin1String(pszName) + QStringLiteral(".tif"))
            .toStdString();
    };
    const std::string flats = snippet("snippet-accidentals-300");
    const std::string plain = snippet("snippet-beams-flags-300");
    std::map<std::string, std::string> alone;
    for (const std::string& page : {flats, plain}) {
        const auto found = RecognizeInOneJob({page}, 1, true);
        ASSERT_EQ(found.count(page), 1u) << page;
        alone[page] = found.at(page);
    }
    ASSERT_NE(RecognizeInOneJob({flats, plain}, 1, false)[plain], alone[plain])
        << "as one part, the second page no longer shows the first page's key";

    struct Case {
        std::vector<std::string> pages;
        int nWorkers;
    };
    for (const Case& c : {Case{{flats, plain}, 1}, Case{{plain, flats}, 1}, Case{{flats, plain}, 2}}) {
        SCOPED_TRACE(testing::Message() << c.nWorkers << " workers, first " << c.pages.front());
        const auto found = RecognizeInOneJob(c.pages, c.nWorkers, true);
        ASSERT_FALSE(found.empty());
        for (const std::string& page : {flats, plain})
            EXPECT_EQ(found.at(page), alone[page]) << page;
    }
}

} // namespace
} // namespace tv
