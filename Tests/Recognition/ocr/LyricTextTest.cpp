/*
 * Tests the lyric text helpers alone and then through a staff's CorrectLyrics. The helpers split a
 * line into syllables, strip shape marks and find word ends. The fixture stores a verse on events
 * in two measures and installs the routines through a global hook. CorrectLyrics then gathers the
 * line, lets an optional word list rewrite it and writes the pieces back to the events.
 */
#include "Recognition/ocr/LyricText.h"

#include "../../Score/ScoreTestModel.h"
#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/VerticalEventChunk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

TEST(LyricText, SyllablesStartAfterEveryBlankAndBar)
{
    const struct {
        const char* pszText;
        // A start for each piece, then the text length as a closing entry: "a " gives 0, 2 for the
        // empty piece after the blank, and 2 for the end.
        std::vector<int> offsets;
    } cases[] = {
        {"", {0, 0}},
        {"a ", {0, 2, 2}},
        {"Hal|le|lu|ja sing ", {0, 4, 7, 10, 13, 18, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        tagLyricLineText line;
        line.strText = c.pszText;
        SplitLyricSyllables(line);
        EXPECT_EQ(line.offsets, c.offsets);
    }
}

TEST(LyricText, ShapeMarksAreRemovedOrBecomeOneBlank)
{
    // The marks are *, ~, @ and ^; the $ stays. With TRUE a whole run becomes one blank even when
    // the marks differ, as in "a~@^b$".
    const struct {
        const char* pszText;
        BOOL bToSpaces;
        const char* pszResult;
    } cases[] = {
        {"w*r~l@d^$", FALSE, "wrld$"},
        {"ab**cd", TRUE, "ab cd"},
        {"a****b", TRUE, "a b"},
        {"a~@^b$", TRUE, "a b$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(std::string(ReplaceShapeWildcards(CString(c.pszText), c.bToSpaces).GetString()), c.pszResult);
    }
}

TEST(LyricText, WordsEndAtBlanksPunctuationAndBrackets)
{
    const struct {
        const char* lpszText;
        int nStart;
        // Index of the character that ends the word, not of its last letter: 3 is the blank in
        // "two words". It is -1 when the text runs out first.
        int nEnd;
    } cases[] = {
        {"word", 0, -1},
        {"two words", 0, 3},
        {"two words", 4, -1},
        {"(la) x", 0, 0},      // an opening bracket at the start ends nothing before it
        {"(la) x", 1, 3},      // the closing bracket before a blank
        {"x (la)", 3, 5},      // ... or at the end
        {"(la),", 1, 3},
        {"a)b c", 0, 3},       // a bracket inside a word is no end
        {"a (b", 2, 2},        // an opening bracket after a blank
        {"a(b c", 1, 3},       // ... but not inside a word
        {"", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lpszText) + " @" + std::to_string(c.nStart));
        EXPECT_EQ(NextWordEnd(c.lpszText, c.nStart), c.nEnd);
    }
    for (char chSeparator : std::string(" ,.-?!:\"_")) {
        SCOPED_TRACE(chSeparator);
        EXPECT_EQ(NextWordEnd(CString("ab") + chSeparator + "c" + chSeparator, 1), 2);
    }
    // Semicolon and apostrophe do not separate words.
    EXPECT_EQ(NextWordEnd("ab;c'd", 0), -1);
}

// A word list made in code: whole words replaced, syllables and all.
class TestWordList : public ILyricDictionary {
public:
    explicit TestWordList(std::map<std::string, std::string> words) : m_words(std::move(words)) {}
    // Rewrites strText only and leaves line.offsets alone.
    void CorrectLyricLine(tagLyricLineText& line, CProgressInterface*) const override
    {
        std::string text = line.strText.GetString();
        // The search resumes behind the inserted text, so a replacement that contains its own key
        // is not replaced again without end. Keys must not be empty.
        for (const auto& [from, to] : m_words)
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        line.strText = CString(text.c_str());
    }

private:
    std::map<std::string, std::string> m_words;
};

// Verse 0 of one staff: "Glo*|ri@a" "in" "ex|cel~|sis", an extender and a
// hyphen between them.
class LyricCorrectionTest : public testing::Test {
protected:
    LyricCorrectionTest() { SetLyricTextRoutines(&m_routines); }
    // The hook holds a pointer to m_routines, so it is cleared here, before the members are
    // destroyed.
    ~LyricCorrectionTest() override { SetLyricTextRoutines(nullptr); }
    // nPosition packs the measure index and the place in it: 10000 + 2000 means measure 1 at 2000,
    // and 100 is added to that place. Calls must come in playing order, since Texts() reports
    // events in the order they were added.
    void Syllable(int nPosition, const char* pszText, char chSeparator)
    {
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, nPosition / 10000), nPosition % 10000 + 100,
                                                 static_cast<int>(events.size()) + 1, {QUARTER});
        pEvent->StoreLyric(tagLyric(CString(pszText), chSeparator, 0), 0);
        events.push_back(pEvent);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const CVerticalEventChunk* pEvent : events)
            texts.emplace_back(pEvent->GetLyric(0).text.GetString());
        return texts;
    }
    void Fill()
    {
        Syllable(1000, "Glo*", '-');
        Syllable(2000, "ri@ a", ' ');
        Syllable(3000, "_", ' ');
        Syllable(10000 + 1000, "in", ' ');
        Syllable(10000 + 2000, "ex|", '-');
        Syllable(10000 + 3000, "-", '-');
        Syllable(10000 + 4000, "cel~", '-');
        Syllable(10000 + 5000, "sis", ' ');
    }

    TestGrid grid{1, 2};
    CLyricTextRoutines m_routines;
    std::vector<CVerticalEventChunk*> events;
};

TEST_F(LyricCorrectionTest, WithoutAWordListTheSyllablesLoseBlanksBarsAndShapeMarks)
{
    Fill();
    grid.Staff(0)->CorrectLyrics(nullptr, nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Glo", "ria", "_", "in", "ex", "-", "cel", "sis"}));
    EXPECT_EQ(events[1]->GetLyric(0).separator, ' ');
    EXPECT_EQ(events[4]->GetLyric(0).separator, '-');
}

TEST_F(LyricCorrectionTest, TheCorrectedLineIsHandedOutSyllableBySyllableAcrossMeasures)
{
    Fill();
    // The first key shows the line as the list receives it: a '-' separator has become a bar, the
    // blank inside "ri@ a" is gone, and the shape marks are still there.
    const TestWordList words({{"Glo*|ri@a ", "Glo|ri|a "}, {"ex|cel~|sis", "ex|cel|sis"}});
    grid.Staff(0)->CorrectLyrics(&words, nullptr);
    // The word list split "Gloria" into three syllables; the line's later
    // events take the following pieces.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Glo", "ri", "_", "a", "in", "-", "ex", "cel"}));
}

TEST_F(LyricCorrectionTest, NothingChangesWithoutInstalledRoutines)
{
    Fill();
    // The call below is the same as in the test without a word list; only the missing hook keeps
    // the marks in the texts.
    SetLyricTextRoutines(nullptr);
    grid.Staff(0)->CorrectLyrics(nullptr, nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Glo*", "ri@ a", "_", "in", "ex|", "-", "cel~", "sis"}));
}

} // namespace
} // namespace tv
