/*
 * Checks two readers of recognised score text: one splits a chord symbol into root, bass, quality,
 * extension and alteration, the other looks a phrase up in a fixed table and returns its kind,
 * value and display text. Both are driven by lists of inputs that mix proper spellings,
 * misreadings and texts that must be refused. A last test goes through the lookup table itself and
 * feeds its entries back into the lookup.
 */
#include "Recognition/ocr/ScoreTextLookup.h"

#include "Score/GuitarChunkData.h"
#include "Score/JumpChunk.h"
#include "Score/ObjectTags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace tv {
namespace {

// Flags added to the note number, which runs from C = 1 to B = 7. F# is 4 + 0x40 = 0x44 and Bb is
// 7 + 0x80 = 0x87, so number and accidental share one byte without overlapping.
constexpr BYTE CHORD_SHARP = 0x40;
constexpr BYTE CHORD_FLAT = 0x80;

// Expected result for one symbol. A bass of 0 means that no bass note is given; for a refused
// symbol the fields after bChord are not looked at.
struct ChordCase {
    const char* pszText;
    bool bChord;
    BYTE root;
    BYTE bass;
    const char* pszQuality;
    const char* pszExtension;
    const char* pszAlteration;
};

TEST(ScoreTextLookupTest, ChordSymbolsReadTheirFieldsAndRejectTheRest)
{
    // A bracket missing on either side is completed, so "C7b9)" and "C7(#9" both give a bracketed
    // alteration, while "C7+11" stays without. The plus sign depends on its place: alone after the
    // root it means augmented, before 11 it belongs to the alteration. Tolerance has limits: "C7x"
    // passes but "DA" does not, and "All" is refused although l can stand for 1 in "Cl3". Lower
    // case works for "cm" but not for "am".
    const ChordCase cases[] = {
        {"C", true, 1, 0, "", "", ""},
        {"F#m7", true, 4 + CHORD_SHARP, 0, "m", "7", ""},
        {"Bbmaj7", true, 7 + CHORD_FLAT, 0, "M", "7", ""},
        {"G/B", true, 5, 7, "", "", ""},
        {"D/F#", true, 2, 4 + CHORD_SHARP, "", "", ""},
        {"Eb/Bb", true, 3 + CHORD_FLAT, 7 + CHORD_FLAT, "", "", ""},
        {"Cm7(b5)", true, 1, 0, "m", "7", "(b5)"},
        {"C7b9)", true, 1, 0, "", "7", "(b9)"},
        {"C7(#9", true, 1, 0, "", "7", "(#9)"},
        {"Csus", true, 1, 0, "", "", "sus"},
        {"C(maj7", true, 1, 0, "", "", "(maj7)"},
        {"Cadd9)", true, 1, 0, "", "", "(add9)"},
        {"C7+11", true, 1, 0, "", "7", "+11"},
        {"C(#)", true, 1, 0, "", "", "#"},
        {"A13", true, 6, 0, "", "13", ""},
        {"Gmin", true, 5, 0, "m", "", ""},
        {"Faug", true, 4, 0, "aug", "", ""},
        {"cm", true, 1, 0, "m", "", ""},
        {"Hm", false, 0, 0, "", "", ""},
        {"am", false, 0, 0, "", "", ""},
        {"", false, 0, 0, "", "", ""},
        // OCR misreadings: l and I for 1, % for the flat sign, blanks.
        {"Cl3", true, 1, 0, "", "13", ""},
        {"CI1", true, 1, 0, "", "11", ""},
        {"C%", true, 1 + CHORD_FLAT, 0, "", "", ""},
        {"B% 7", true, 7 + CHORD_FLAT, 0, "", "7", ""},
        // One trailing character that nothing reads is tolerated.
        {"C7x", true, 1, 0, "", "7", ""},
        {"C7xy", false, 0, 0, "", "", ""},
        {"Cma'", true, 1, 0, "M", "", ""},
        {"Cm'", true, 1, 0, "m", "", ""},
        {"Cma'7", false, 0, 0, "", "", ""},
        {"DA", false, 0, 0, "", "", ""},
        {"All", false, 0, 0, "", "", ""},
        {"D", true, 2, 0, "", "", ""},
        {"A", true, 6, 0, "", "", ""},
        // Diminished is "o", augmented "+", as chord symbols write them.
        {"Co", true, 1, 0, "dim", "", ""},
        {"C+", true, 1, 0, "aug", "", ""},
        {"Bo7", true, 7, 0, "dim", "7", ""},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.pszText);
        // A new object for each case, so no field can be left over from the symbol before.
        CGuitarChunkData chord;
        ASSERT_EQ(ParseChordSymbol(c.pszText, chord), c.bChord);
        if (!c.bChord)
            continue;
        EXPECT_EQ(chord.root, c.root);
        EXPECT_EQ(chord.bass, c.bass);
        EXPECT_STREQ(chord.quality, c.pszQuality);
        EXPECT_STREQ(chord.extension, c.pszExtension);
        EXPECT_STREQ(chord.alterations, c.pszAlteration);
    }
}

TEST(ScoreTextLookupTest, ChordParserLeavesTheDiagramAlone)
{
    CGuitarChunkData chord;
    chord.ResetShape();
    // Puts something into the diagram that a parser clearing or rebuilding it would destroy; an
    // untouched empty diagram would prove little.
    chord.SetStringMark(2, 3, CGuitarChunkData::MARK_PLAYED);
    const CGuitarChunkData before = chord;
    ASSERT_TRUE(ParseChordSymbol("Am7", chord));
    EXPECT_EQ(chord.shape, before.shape);
    EXPECT_EQ(chord.position, before.position);
    // The marks are an array inside the object, so sizeof covers all of them and the copy in
    // before is independent of chord.
    EXPECT_EQ(0, std::memcmp(chord.strings, before.strings, sizeof chord.strings));
}

// One phrase with its expected table entry. An empty pszDisplay means that the lookup must return
// an empty display text.
struct ScoreTextCase {
    const char* pszText;
    bool bFound;
    LONG kind;
    int value;
    const char* pszDisplay;
};

TEST(ScoreTextLookupTest, PhrasesFindTheirTableEntry)
{
    // Several spellings may share kind and value and differ in display: "ritard" and "RIT" both
    // give 9, but only the first has a text to show. Exact entries insist on case, hence "F", "TR"
    // and "8VA" are refused while "P" and "RIT" are found. The whole phrase has to match:
    // "Allegro" is found, "Allegro con brio" is not.
    const ScoreTextCase cases[] = {
        {"p", true, TAG_DYNAMICS, 5, ""},
        {"P", true, TAG_DYNAMICS, 5, ""},   // not exact: case does not matter
        {"F", false, 0, 0, ""},             // "f" is exact
        {"f", true, TAG_DYNAMICS, 8, ""},
        {"mf", true, TAG_DYNAMICS, 7, ""},
        {"pppp", true, TAG_DYNAMICS, 13, ""},
        {"pp.", true, TAG_DYNAMICS, 4, ""},   // second pass
        {"  mp ", true, TAG_DYNAMICS, 6, ""},
        {"cresc.", true, TAG_CRESCENDO, 1, "cresc."},
        {"c-r-e-s-c", true, TAG_CRESCENDO, 1, "cresc."},   // second pass, as "cresc"
        {"Cresc.", false, 0, 0, ""},                      // exact
        {"dim", true, TAG_CRESCENDO, 2, "dim."},
        {"decrescendo", true, TAG_CRESCENDO, 2, ""},
        {"poco rit", true, TAG_ACCELERANDO, 9, "poco rit."},
        {"poco  rit.", true, TAG_ACCELERANDO, 9, "poco rit."},
        {"RIT", true, TAG_ACCELERANDO, 9, ""},
        {"ritard", true, TAG_ACCELERANDO, 9, "ritard."},
        {"accel.", true, TAG_ACCELERANDO, 3, ""},
        {"Allegro", true, TAG_TEMPO_SYMBOL, 5, ""},
        {"a tempo", true, TAG_TEMPO_SYMBOL, 9, ""},
        {"Presto~", true, TAG_TEMPO_SYMBOL, 7, ""},   // shape marks removed
        {"D.C.", true, CJumpChunk::TAG, 11, ""},
        {"D. C. Al Coda", true, CJumpChunk::TAG, 1, ""},
        {"D.S. al Coda", true, CJumpChunk::TAG, 2, ""},
        {"To Coda", true, CJumpChunk::TAG, 9, ""},
        {"Fine", true, CJumpChunk::TAG, 5, ""},
        {"tr", true, TAG_TRILL, 0, ""},
        {"TR", false, 0, 0, ""},
        {"8va", true, TAG_OTTAVA, 5, ""},
        {"8vb", true, TAG_OTTAVA, 6, ""},
        {"8VA", false, 0, 0, ""},
        {"", false, 0, 0, ""},
        {"   ", false, 0, 0, ""},
        {"Allegro con brio", false, 0, 0, ""},
    };
    for (const ScoreTextCase& c : cases) {
        SCOPED_TRACE(c.pszText);
        // The starting values occur in no expected result, so the checks can tell a value that was
        // written from one left alone.
        LONG nKind = -1;
        int nValue = -1;
        CString strDisplay = "unchanged";
        int nTrailing = -1;
        ASSERT_EQ(LookupScoreText(c.pszText, &nKind, &nValue, &strDisplay, &nTrailing), c.bFound);
        if (!c.bFound) {
            // A failed lookup must not touch the caller's kind or display text.
            EXPECT_EQ(nKind, -1);
            EXPECT_EQ(strDisplay, "unchanged");
            continue;
        }
        EXPECT_EQ(nKind, c.kind);
        EXPECT_EQ(nValue, c.value);
        // For entries without a display text this also proves that "unchanged" was overwritten
        // with an empty string.
        EXPECT_EQ(strDisplay, c.pszDisplay);
        EXPECT_EQ(nTrailing, 0);
    }
    // The out-values are optional.
    EXPECT_TRUE(LookupScoreText("ff"));
}

TEST(ScoreTextLookupTest, TableHoldsItsEntriesOnceAndEndsEmpty)
{
    // The array has one element beyond the counted entries, and its empty text marks the end for
    // code that walks the table without the count.
    EXPECT_EQ(SCORE_TEXT_TABLE[SCORE_TEXT_ENTRIES].text[0], '\0');
    const std::set<LONG> kinds = {TAG_DYNAMICS,    TAG_CRESCENDO, TAG_ACCELERANDO, TAG_TEMPO_SYMBOL,
                                  CJumpChunk::TAG, TAG_TRILL,     TAG_OTTAVA};
    std::set<std::string> texts;
    for (int i = 0; i < SCORE_TEXT_ENTRIES; ++i) {
        const TScoreTextEntry& entry = SCORE_TEXT_TABLE[i];
        SCOPED_TRACE(entry.text);
        EXPECT_NE(entry.text[0], '\0');
        EXPECT_TRUE(kinds.count(entry.kind));
        // insert reports false in second if the text is already in the set. The comparison is by
        // exact characters, so texts that differ in case count as different.
        EXPECT_TRUE(texts.insert(entry.text).second);
        // Every entry is found by its own text, as itself.
        LONG nKind = 0;
        int nValue = 0;
        // Has to succeed before nKind means anything, since a failed lookup leaves it at its
        // starting value.
        ASSERT_TRUE(LookupScoreText(entry.text, &nKind, &nValue));
        EXPECT_EQ(nKind, entry.kind);
    }
}

} // namespace
} // namespace tv
