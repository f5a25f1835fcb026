/*
 * Feeds chord names, split into root, bass, quality, extension and alterations, to the chord
 * symbol parser and checks the harmony fields it fills. One table covers the kind and the single
 * degree, another test the spelling of root and bass, and the last the long and short forms of
 * quality words.
 */
#include "Score/ChordHarmony.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tv {
namespace {

CGuitarChunkData Chord(BYTE root, const char* pszQuality, const char* pszExtension, const char* pszAlterations,
                       BYTE bass = 0)
{
    CGuitarChunkData chord;
    chord.root = root;
    chord.bass = bass;
    // One byte less than the field is copied at most. strncpy writes no terminator when it cuts a
    // text, so the last byte stays as the construction of the structure left it.
    std::strncpy(chord.quality, pszQuality, sizeof(chord.quality) - 1);
    std::strncpy(chord.extension, pszExtension, sizeof(chord.extension) - 1);
    std::strncpy(chord.alterations, pszAlterations, sizeof(chord.alterations) - 1);
    return chord;
}

TEST(ChordHarmony, KindsAndDegreesFollowTheNameFields)
{
    struct Case {
        const char* pszQuality;
        const char* pszExtension;
        const char* pszAlterations;
        const char* pszKind;
        const char* pszDegreeType;
        int nDegreeValue;
        int nDegreeAlter;
        bool bPrinted;
        const char* pszKindText;
        int nParentheses;
    };
    // A suspension is told as a change of the third: sus4 is 1 semitone up from a major third, 2
    // up from the minor third of m7, and sus2 is 2 down. In these rows the degree is not printed
    // and the kind text carries the name instead.
    const Case cases[] = {
        {"m", "7", "b5", "minor-seventh", "alter", 5, -1, true, "", 0},
        {"", "7", "#9", "dominant", "add", 9, 1, true, "", 0},
        // The sign is kept even where no degree follows.
        {"", "9", "b9", "dominant-ninth", "", 0, -1, true, "", 0},
        {"", "", "sus4", "major", "alter", 3, 1, false, "sus4", 0},
        {"", "", "sus", "major", "alter", 3, 1, false, "sus", 0},
        {"", "", "sus2", "major", "alter", 3, -2, false, "sus2", 0},
        {"m", "7", "sus4", "minor-seventh", "alter", 3, 2, false, "min7sus4", 0},
        {"", "", "(add9)", "major", "add", 9, 0, true, "", 1},
        {"", "", "(add9", "major", "", 0, 0, true, "", 0},
        {"maj", "7", "maj7", "major-seventh", "alter", 7, 0, true, "", 0},
        {"dim", "9", "", "major", "", 0, 0, true, "", 0},
        {"o", "7", "", "diminished-seventh", "", 0, 0, true, "", 0},
        {"+", "", "", "augmented", "", 0, 0, true, "", 0},
        {"m", "6", "", "minor-sixth", "", 0, 0, true, "", 0},
        {"", "13", "", "dominant-13th", "", 0, 0, true, "", 0},
        // Two alterations do not fit the grammar.
        {"", "7", "b5#9", "dominant", "", 0, 0, true, "", 0},
    };
    for (const Case& c : cases) {
        // A new object for each row, so that a field the parser leaves alone shows its default and
        // not the row before.
        ChordHarmony harmony;
        ParseChordSymbol(Chord(1, c.pszQuality, c.pszExtension, c.pszAlterations), harmony, nullptr);
        const std::string label = std::string(c.pszQuality) + "|" + c.pszExtension + "|" + c.pszAlterations;
        EXPECT_EQ(harmony.kind, c.pszKind) << label;
        EXPECT_EQ(harmony.degreeType, c.pszDegreeType) << label;
        EXPECT_EQ(harmony.nDegreeValue, c.nDegreeValue) << label;
        EXPECT_EQ(harmony.nDegreeAlter, c.nDegreeAlter) << label;
        EXPECT_EQ(harmony.bDegreePrinted, c.bPrinted) << label;
        EXPECT_EQ(harmony.kindText, c.pszKindText) << label;
        EXPECT_EQ(harmony.nParentheses, c.nParentheses) << label;
    }
}

TEST(ChordHarmony, RootAndBassSpellTheirLetterAndAccidental)
{
    ChordHarmony harmony;
    // G flat over D sharp; a letter number 8 wraps to C.
    ParseChordSymbol(Chord(0x85, "", "", "", 0x42), harmony, nullptr);
    // 0x85 is letter number 5, counted from C as 1, with the flat bit 0x80; 0x42 is number 2 with
    // the sharp bit 0x40.
    EXPECT_EQ(harmony.rootStep, "G");
    EXPECT_EQ(harmony.nRootAlter, -1);
    EXPECT_EQ(harmony.bassStep, "D");
    EXPECT_EQ(harmony.nBassAlter, 1);
    ParseChordSymbol(Chord(0xC8, "", "", "+5"), harmony, nullptr);
    // 0xC8 is number 8 with both accidental bits set, and the root comes out unaltered.
    EXPECT_EQ(harmony.rootStep, "C");
    EXPECT_EQ(harmony.nRootAlter, 0);
    EXPECT_TRUE(harmony.bPlusMinus);
    // Without a letter number there is no step.
    ParseChordSymbol(Chord(0x40, "", "", ""), harmony, nullptr);
    // The same object held C from the parse before, so an empty step shows that old letters are
    // cleared.
    EXPECT_EQ(harmony.rootStep, "");
    EXPECT_EQ(harmony.bassStep, "");
}

TEST(ChordHarmony, QualitiesNormalizeCaseExact)
{
    struct Case {
        const char* pszWord;
        const char* pszLong;
        const char* pszShort;
    };
    // Words match whole and in exact case: M and m differ by case alone, so folding it would merge
    // major and minor. A word outside the known spellings, such as Maj, comes back unchanged in
    // both forms.
    const Case cases[] = {
        {"maj", "maj", "M"}, {"ma", "maj", "M"}, {"M", "maj", "M"}, {"min", "min", "m"}, {"mi", "min", "m"},
        {"m", "min", "m"},   {"Maj", "Maj", "Maj"}, {"dim", "dim", "dim"}, {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(NormalizeChordQuality(c.pszWord, true), c.pszLong) << c.pszWord;
        EXPECT_STREQ(NormalizeChordQuality(c.pszWord, false), c.pszShort) << c.pszWord;
    }
}

} // namespace
} // namespace tv
