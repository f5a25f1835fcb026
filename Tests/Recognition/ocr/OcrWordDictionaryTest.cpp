#include "Recognition/ocr/OcrWordDictionary.h"

#include "../../Score/GridTestSupport.h"
#include "../../Score/ScoreTestModel.h"
#include "Recognition/RecogJob.h"
#include "Recognition/ocr/LyricText.h"
#include "Score/Measure.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Score/System.h"
#include "Score/VerticalEventChunk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// The fixture list: "turn" but not "tum", "bun" beside "bin", "cat" beside
// "cart", "tone" before "tune" in the '@' alphabet, words of two and three
// syllables, a German word whose sharp s takes two bytes, "l0", which the
// digit confusion 1 -> l would reach, "one", which ( -> o would, and
// "barn" and "balm" for "ba*m"; no word has five syllables.
const char* const DICTIONARY_FIXTURE_WORDS[] = {
    "a",    "turn",    "bin",      "bun",    "cat",     "cart",        "tune",     "tone",
    "can|dle", "Glo|ri|a", "glo|ry", "Stra|\xC3\x9F" "e", "beau|ti|ful", "be|au|ty", "in", "l0",
    "as|pi|ra|tion", "one", "he", "barn", "balm", "ex|com|mu|ni|ca|tion",
};

class OcrWordDictionaryTest : public testing::Test {
protected:
    OcrWordDictionaryTest()
    {
        for (const char* lpszWord : DICTIONARY_FIXTURE_WORDS)
            dictionary.AddWord(lpszWord);
    }
    int Id(const char* lpszWord) const
    {
        for (int i = 0; i < dictionary.GetWordCount(); ++i)
            if (dictionary.GetWord(i) == lpszWord)
                return i;
        ADD_FAILURE() << lpszWord;
        return -99;
    }
    std::string Corrected(const char* lpszText) const
    {
        CString strText(lpszText);
        dictionary.CorrectText(strText);
        return strText.GetString();
    }
    std::string CorrectedLyrics(const char* lpszText) const
    {
        tagLyricLineText line;
        line.strText = lpszText;
        dictionary.CorrectLyricLine(line, nullptr);
        return line.strText.GetString();
    }

    OcrWordDictionary dictionary;
};

TEST_F(OcrWordDictionaryTest, WordsAreIndexedByBytePositionCaseAsideAndBySyllables)
{
    EXPECT_EQ(dictionary.GetPlainWord(Id("Glo|ri|a")), "Gloria");
    const struct {
        const char* lpszPattern;
        int nSyllables;
        BOOL bMarksAllowed;
        const char* lpszFound;   // null: -1; "-2": matches with marks
    } cases[] = {
        {"TURN", -1, FALSE, "turn"},
        {"gloria", 3, FALSE, "Glo|ri|a"},
        {"gloria", 2, FALSE, nullptr},   // three syllables, not two
        {"gloria", 9, FALSE, nullptr},   // past the syllable index
        {"Stra\xC3\x9F" "e", -1, FALSE, "Stra|\xC3\x9F" "e"},
        {"Stra*e", -1, TRUE, nullptr},    // the sharp s takes two positions
        {"Stra**e", -1, TRUE, "-2"},
        {"t*rn", -1, TRUE, "-2"},
        {"t*rn", -1, FALSE, nullptr},
        {"t~rn", -1, FALSE, nullptr},     // '~' is a mark too
        {"*urn", -1, TRUE, "-2"},
        {"***", -1, TRUE, nullptr},       // nothing but marks
        {"***", 5, TRUE, nullptr},        // ... and no word of that syllable count
        {"tunes", -1, FALSE, nullptr},
        {"excommunications", -1, FALSE, nullptr},   // longer than any word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszPattern);
        const int nFound = dictionary.FindWord(c.lpszPattern, c.nSyllables, c.bMarksAllowed);
        if (c.lpszFound == nullptr)
            EXPECT_EQ(nFound, -1);
        else if (std::string(c.lpszFound) == "-2")
            EXPECT_EQ(nFound, -2);
        else
            EXPECT_EQ(nFound, Id(c.lpszFound));
    }
    // An empty pattern answers an id past the end.
    EXPECT_EQ(dictionary.FindWord("", -1, FALSE), dictionary.GetWordCount());
}

TEST_F(OcrWordDictionaryTest, AMarkedPatternHandsOutItsCandidatesInIdOrder)
{
    std::vector<int> candidates;
    EXPECT_EQ(dictionary.FindWord("t@ne", -1, TRUE, &candidates), -2);
    EXPECT_EQ(candidates, (std::vector<int>{Id("tune"), Id("tone")}));
    // Without marks the first id is the answer.
    EXPECT_EQ(dictionary.FindWord("bin", -1, FALSE, &candidates), Id("bin"));
    EXPECT_EQ(candidates, std::vector<int>{Id("bin")});
}

TEST_F(OcrWordDictionaryTest, MarkVariantsEndWithTheTextWithoutMarks)
{
    EXPECT_EQ(OcrWordDictionary::DropWildcardVariants("a*b@c"),
              (std::vector<CString>{"a*b@c", "a*bc", "ab@c", "abc"}));
    // '~' is never dropped.
    EXPECT_EQ(OcrWordDictionary::DropWildcardVariants("a~b"), std::vector<CString>{"a~b"});
}

TEST_F(OcrWordDictionaryTest, MatchWordRespectsTheMarkLimitsAndTriesTheVariantWithoutMarksFirst)
{
    const struct {
        const char* lpszPattern;
        int nSyllables;
        const char* lpszMatch;   // null: no match, the pattern unchanged
        const char* lpszWord;
    } cases[] = {
        {"a", -1, nullptr, nullptr},          // one character: never
        {"c*t", -1, nullptr, nullptr},        // three characters may hold no mark
        {"t*rn", -1, "turn", "turn"},         // four may hold one
        {"t**n", -1, nullptr, nullptr},
        {"c*nd*e", -1, "candle", "can|dle"},  // six may hold two
        {"c*n**e", -1, nullptr, nullptr},
        {"ca*t", -1, "cat", "cat"},           // "cat" before "cart"
        {"ba*m", -1, "barn", "barn"},         // "bam" with m -> rn before "balm"
        {"tum", -1, "turn", "turn"},          // m -> rn
        {"bln", -1, "bun", "bun"},            // l -> u before l -> i
        {"t@ne", -1, "tone", "tone"},         // the '@' alphabet has o before u
        {"T*RN", -1, "TURN", "turn"},         // no small letter: capitals
        {"be*utiful", 3, "beautiful", "beau|ti|ful"},
        {"be*utiful", 2, nullptr, nullptr},
        {"x*yz", -1, nullptr, nullptr},
        {"Stra**e", -1, nullptr, nullptr},    // no alphabet holds the sharp s's bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszPattern);
        CString strPattern(c.lpszPattern);
        const int nWord = dictionary.MatchWord(strPattern, c.nSyllables);
        if (c.lpszMatch == nullptr) {
            EXPECT_EQ(nWord, -1);
            EXPECT_EQ(std::string(strPattern.GetString()), c.lpszPattern);
        } else {
            EXPECT_EQ(nWord, Id(c.lpszWord));
            EXPECT_EQ(std::string(strPattern.GetString()), c.lpszMatch);
        }
    }
}

TEST_F(OcrWordDictionaryTest, CorrectTextMendsWordsAndLeavesNumbersAndSingleCharacters)
{
    const struct {
        const char* lpszText;
        const char* lpszCorrected;
    } cases[] = {
        {"tum", "turn"},
        {"''Tum''", "\"Turn\""},
        {"t*rn, tum. bln", "turn, turn. bun"},
        {"10", "10"},            // digits only, though "l0" is a word
        {"* a ~", "* a ~"},      // one-character pieces
        {"(tum)", "(turn)"},
        {"(ne", "(he"},          // the bracket is no part of the word, at the start too
        {"tune tone", "tune tone"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszText);
        EXPECT_EQ(Corrected(c.lpszText), c.lpszCorrected);
    }
}

TEST_F(OcrWordDictionaryTest, LyricWordsMatchTheirSyllableCountAndTakeTheDictionarysDivision)
{
    const struct {
        const char* lpszLine;
        const char* lpszCorrected;
    } cases[] = {
        {"Glo*|ri|a in ex|cel|sis", "Glo|ri|a in ex|cel|sis"},
        {"beaut|if|ul", "beaut|if|ul"},         // found with its three syllables: kept
        {"be*u|ti|ful tum", "beau|ti|ful turn"},
        {"be*u|tiful", "be*u|tiful"},           // two syllables: "beautiful" has three
        {"can*le", "can*le"},                   // one syllable: "candle" has two
        {"ca*|dle", "can|dle"},
        {"* tum", "* turn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszLine);
        EXPECT_EQ(CorrectedLyrics(c.lpszLine), c.lpszCorrected);
    }
}

TEST(OcrWordDictionaryLoad, WordsAreReadFromAnyWhiteSpaceAndAnEmptyListStaysUnloaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&dir](const char* lpszName, const QByteArray& bytes) {
        QFile file(dir.filePath(lpszName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return CString(dir.filePath(lpszName));
    };

    OcrWordDictionary dictionary;
    EXPECT_FALSE(dictionary.Load(write("empty.dic", "")));
    EXPECT_FALSE(dictionary.Load(write("blank.dic", " \n\t\r\n")));
    EXPECT_FALSE(dictionary.Load(":/dictionaries/missing.dic"));
    EXPECT_FALSE(dictionary.IsLoaded());
    EXPECT_EQ(dictionary.GetWordCount(), 0);
    EXPECT_EQ(dictionary.FindWord("a", -1, FALSE), -1);
    EXPECT_EQ(dictionary.FindWord("a", 1, FALSE), -1);

    // A failed load may be tried again.
    const CString strList = write("list.dic", "Glo|ri|a\r\n turn\ttune\n\nStra|\xC3\x9F" "e");
    EXPECT_TRUE(dictionary.Load(strList));
    EXPECT_TRUE(dictionary.IsLoaded());
    ASSERT_EQ(dictionary.GetWordCount(), 4);
    EXPECT_EQ(dictionary.GetWord(0), "Glo|ri|a");
    EXPECT_EQ(dictionary.GetWord(3), "Stra|\xC3\x9F" "e");
    EXPECT_EQ(dictionary.FindWord("TUNE", 1, FALSE), 2);
    // Loaded once: a second load adds nothing.
    EXPECT_TRUE(dictionary.Load(strList));
    EXPECT_EQ(dictionary.GetWordCount(), 4);
}

// The application's set hands out each language's built-in list, loaded on
// the first request and the same object afterwards; other indexes have none.
TEST(OcrWordDictionaryLoad, TheSetLoadsEachBuiltInListOnceAndItHoldsHyphenatedWords)
{
    const struct {
        int nLanguage;
        const char* lpszWord;
        int nSyllables;
        const char* lpszStored;
    } cases[] = {
        {OcrDictionarySet::LANGUAGE_ENGLISH, "aspiration", 4, "as|pi|ra|tion"},
        {OcrDictionarySet::LANGUAGE_ENGLISH, "beautiful", 3, "beau|ti|ful"},
        {OcrDictionarySet::LANGUAGE_GERMAN, "Halleluja", 4, "Hal|le|lu|ja"},
        {OcrDictionarySet::LANGUAGE_GERMAN, "M\xC3\xA4" "dchen", 2, "M\xC3\xA4" "d|chen"},
    };
    OcrDictionarySet dictionaries;
    for (const int nLanguage : {-1, 2, 100})
        EXPECT_EQ(dictionaries.GetDictionary(nLanguage), nullptr) << nLanguage;
    const OcrWordDictionary* pEnglish = dictionaries.GetDictionary(0);
    const OcrWordDictionary* pGerman = dictionaries.GetDictionary(1);
    ASSERT_NE(pEnglish, nullptr);
    ASSERT_NE(pGerman, nullptr);
    EXPECT_NE(pEnglish, pGerman);
    for (const OcrWordDictionary* pDictionary : {pEnglish, pGerman}) {
        const int nLanguage = pDictionary == pEnglish ? 0 : 1;
        SCOPED_TRACE(nLanguage);
        const OcrWordDictionary& dictionary = *pDictionary;
        ASSERT_TRUE(dictionary.IsLoaded());
        const int nWords = dictionary.GetWordCount();
        EXPECT_GT(nWords, 1000);
        EXPECT_EQ(dictionaries.GetDictionary(nLanguage), pDictionary);
        EXPECT_EQ(dictionary.GetWordCount(), nWords);
        for (const auto& c : cases) {
            if (c.nLanguage != nLanguage)
                continue;
            SCOPED_TRACE(c.lpszWord);
            const int nId = dictionary.FindWord(c.lpszWord, c.nSyllables, FALSE);
            ASSERT_GE(nId, 0);
            EXPECT_EQ(dictionary.GetWord(nId), c.lpszStored);
        }
        CString strText("tum");
        dictionary.CorrectText(strText);
        EXPECT_EQ(strText, "turn");
    }
    // The English list is the one for English words.
    EXPECT_GE(pEnglish->FindWord("beautiful", 3, FALSE), 0);
    EXPECT_EQ(pGerman->FindWord("beautiful", 3, FALSE), -1);
}

// A recognised score's verse is corrected when the job's result list has
// a dictionary.
TEST(OcrWordDictionaryRecognition, PostProcessingCorrectsAVerseSyllable)
{
    CLyricTextRoutines routines;
    SetLyricTextRoutines(&routines);
    OcrWordDictionary dictionary;
    for (const char* lpszWord : DICTIONARY_FIXTURE_WORDS)
        dictionary.AddWord(lpszWord);

    CScore score;
    CSystemManager& manager = scoretest::AddGridPart(score, 1, 1);
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    const char* const syllables[] = {"Glo*", "ri", "a", "tum"};
    const char separators[] = {'-', '-', ' ', ' '};
    std::vector<CVerticalEventChunk*> events;
    for (int i = 0; i < 4; ++i) {
        CVerticalEventChunk* pEvent = scoretest::PlaceEvent(pMeasure, 100 + 200 * i, 500 + i, {scoretest::QUARTER});
        pEvent->StoreLyric(tagLyric(CString(syllables[i]), separators[i], 0), 0);
        events.push_back(pEvent);
    }

    CRecogResultList results(&score, &dictionary);
    results.PostProcessScore(nullptr);
    SetLyricTextRoutines(nullptr);
    std::vector<std::string> texts;
    for (const CVerticalEventChunk* pEvent : events)
        texts.emplace_back(pEvent->GetLyric(0).text.GetString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Glo", "ri", "a", "turn"}));
}

} // namespace
} // namespace tv
