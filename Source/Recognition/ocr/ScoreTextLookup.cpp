/*
 * Gives recognised text a musical meaning in two independent ways. LookupScoreText cleans a text
 * and looks it up as a whole in SCORE_TEXT_TABLE, first with its punctuation and then without, to
 * get a kind, a value and a display text. ParseChordSymbol reads a chord from left to right: root,
 * accidental, quality, extension, alteration and bass, each step moving a position on by what it
 * matched. Both answer false for a text they cannot place, and neither keeps any state between
 * calls.
 */
#include "Recognition/ocr/ScoreTextLookup.h"

#include "Score/GuitarChunkData.h"
#include "Score/JumpChunk.h"
#include "Score/ObjectTags.h"

#include <cstring>

namespace tv {

namespace {

constexpr LONG SCORE_TEXT_DYNAMICS = TAG_DYNAMICS;
constexpr LONG SCORE_TEXT_CRESCENDO = TAG_CRESCENDO;
constexpr LONG SCORE_TEXT_ACCELERANDO = TAG_ACCELERANDO;
constexpr LONG SCORE_TEXT_TEMPO = TAG_TEMPO_SYMBOL;
constexpr LONG SCORE_TEXT_JUMP = CJumpChunk::TAG;
constexpr LONG SCORE_TEXT_TRILL = TAG_TRILL;
constexpr LONG SCORE_TEXT_OTTAVA = TAG_OTTAVA;

// A token matched at a position of the chord text: what it sets and how
// many characters it takes.
struct TChordToken {
    const char* pszToken;
    const char* pszResult;
    // Must be the length of pszToken, not of pszResult: "(b9" takes 3 characters although it sets
    // the four of "(b9)".
    int nConsumed;
};

// Tried in this order; the first that matches wins. "o" reads as
// diminished and "+" as augmented, as chord symbols write them.
const TChordToken CHORD_QUALITY_TOKENS[] = {
    {"min", "m", 3}, {"maj", "M", 3}, {"aug", "aug", 3}, {"dim", "dim", 3}, {"ma", "M", 2},
    {"m", "m", 1},   {"1n", "m", 2},  {"M", "M", 1},     {"o", "dim", 1},   {"+", "aug", 1},
};

// No token here begins another one, so their order does not matter, unlike in the other two lists.
const TChordToken CHORD_EXTENSION_TOKENS[] = {
    {"6", "6", 1}, {"7", "7", 1}, {"9", "9", 1}, {"11", "11", 2}, {"13", "13", 2},
};

// Each bracketed figure in its full form, then its two half-bracketed
// forms; then the plain tokens.
const TChordToken CHORD_ALTERATION_TOKENS[] = {
    {"(6)", "(6)", 3},         {"(6", "(6)", 2},          {"6)", "(6)", 2},
    {"(7)", "(7)", 3},         {"(7", "(7)", 2},          {"7)", "(7)", 2},
    {"(9)", "(9)", 3},         {"(9", "(9)", 2},          {"9)", "(9)", 2},
    {"(11)", "(11)", 4},       {"(11", "(11)", 3},        {"11)", "(11)", 3},
    {"(13)", "(13)", 4},       {"(13", "(13)", 3},        {"13)", "(13)", 3},
    {"(b5)", "(b5)", 4},       {"(b5", "(b5)", 3},        {"b5)", "(b5)", 3},
    {"(#5)", "(#5)", 4},       {"(#5", "(#5)", 3},        {"#5)", "(#5)", 3},
    {"(b7)", "(b7)", 4},       {"(b7", "(b7)", 3},        {"b7)", "(b7)", 3},
    {"(#7)", "(#7)", 4},       {"(#7", "(#7)", 3},        {"#7)", "(#7)", 3},
    {"(b9)", "(b9)", 4},       {"(b9", "(b9)", 3},        {"b9)", "(b9)", 3},
    {"(#9)", "(#9)", 4},       {"(#9", "(#9)", 3},        {"#9)", "(#9)", 3},
    {"(add9)", "(add9)", 6},   {"(add9", "(add9)", 5},    {"add9)", "(add9)", 5},
    {"(add13)", "(add13)", 7}, {"(add13", "(add13)", 6},  {"add13)", "(add13)", 6},
    {"-5", "-5", 2},           {"+5", "+5", 2},           {"#7", "#7", 2},
    {"-9", "-9", 2},           {"+9", "+9", 2},           {"+11", "+11", 3},
    {"#", "#", 1},             {"b", "b", 1},             {"(#)", "#", 3},
    {"(b)", "b", 3},           {"sus", "sus", 3},         {"(maj7)", "(maj7)", 6},
    {"(maj7", "(maj7)", 5},    {"maj7)", "(maj7)", 5},
};

// The letter's note code (1 C .. 7 B, 'c' also C); 0 for anything else.
BYTE ChordLetterCode(char ch)
{
    // Of the small letters only 'c' names a note; a 'b' gives 0 here and is read as a flat by
    // ReadChordAccidental.
    if (ch == 'c')
        return 1;
    if (ch < 'A' || ch > 'G')
        return 0;
    // A B C D E F G -> 6 7 1 2 3 4 5
    return static_cast<BYTE>((ch - 'A' + 5) % 7 + 1);
}

// The first token of the list that the text holds at p, or null.
template <size_t N>
const TChordToken* MatchChordToken(const CString& text, int p, const TChordToken (&tokens)[N])
{
    // At or past the end the view is empty and matches nothing, as no token is empty. The first
    // hit is returned, so a longer token has to stand before its own beginning: with "m" ahead of
    // "min", "Cmin" would leave "in" unread.
    const std::string_view rest = p < text.GetLength() ? std::string_view(text.GetString() + p) : std::string_view();
    for (const TChordToken& token : tokens) {
        if (rest.starts_with(token.pszToken))
            return &token;
    }
    return nullptr;
}

template <size_t N>
void CopyChordField(char (&field)[N], const char* pszValue)
{
    // Clears the whole field, so no rest of an earlier, longer value stays behind the new one.
    // Copying at most N - 1 characters keeps the closing zero; a longer value is cut.
    std::memset(field, 0, N);
    std::strncpy(field, pszValue, N - 1);
}

// The accidental at p added to the code; answers the position after it.
int ReadChordAccidental(const CString& text, int p, BYTE& code)
{
    if (p >= text.GetLength())
        return p;
    // The letter code takes only the low three bits, so the accidental fits above it: F sharp is 4
    // + 0x40 = 0x44 and B flat 7 + 0x80 = 0x87. One accidental is read at most.
    if (text[p] == '#') {
        code += 0x40;
        return p + 1;
    }
    if (text[p] == 'b') {
        code += 0x80;
        return p + 1;
    }
    return p;
}

// Trimmed, the shape marks gone, double blanks made single.
CString PrepareScoreText(const CString& strText)
{
    // The ends are trimmed before the marks go, so "p *" comes out as "p " with its blank; the
    // second try in LookupScoreText trims again and finds it.
    CString text = strText;
    text.TrimLeft();
    text.TrimRight();
    for (const char* pszMark : {"~", "*", "@", "^", "$"})
        text.Replace(pszMark, "");
    text.Replace("  ", " ");
    return text;
}

const TScoreTextEntry* FindScoreTextEntry(const CString& text)
{
    // The entry with the empty text ends the search, so an empty text finds nothing. Where several
    // entries would match, the first one wins.
    for (const TScoreTextEntry* pEntry = SCORE_TEXT_TABLE; pEntry->text[0] != '\0'; ++pEntry) {
        const bool bEqual = pEntry->exact != 0 ? std::strcmp(text.GetString(), pEntry->text) == 0
                                               : text.CompareNoCase(pEntry->text) == 0;
        if (bEqual)
            return pEntry;
    }
    return nullptr;
}

} // namespace

// Besides the proper spellings the list holds misread ones that lead to the same meaning, such as
// "D S. Al C da" for "D.S. Al Coda" or "(l)- Coda" for "Coda". The last entry, with its empty
// text, must stay last, since FindScoreTextEntry stops there.
const TScoreTextEntry SCORE_TEXT_TABLE[SCORE_TEXT_ENTRIES + 1] = {
    {"p", SCORE_TEXT_DYNAMICS, 5, 0, "", 0},
    {"(p)", SCORE_TEXT_DYNAMICS, 5, 0, "", 0},
    {"pp", SCORE_TEXT_DYNAMICS, 4, 0, "", 0},
    {"ppp", SCORE_TEXT_DYNAMICS, 3, 0, "", 0},
    {"pppp", SCORE_TEXT_DYNAMICS, 13, 0, "", 0},
    {"f", SCORE_TEXT_DYNAMICS, 8, 1, "", 0},
    {"(f)", SCORE_TEXT_DYNAMICS, 8, 1, "", 0},
    {"ff", SCORE_TEXT_DYNAMICS, 9, 1, "", 0},
    {"fff", SCORE_TEXT_DYNAMICS, 10, 1, "", 0},
    {"ffff", SCORE_TEXT_DYNAMICS, 14, 1, "", 0},
    {"fp", SCORE_TEXT_DYNAMICS, 15, 1, "", 0},
    {"mf", SCORE_TEXT_DYNAMICS, 7, 1, "", 0},
    {"mp", SCORE_TEXT_DYNAMICS, 6, 1, "", 0},
    {"cresc", SCORE_TEXT_CRESCENDO, 1, 1, "cresc.", 0},
    {"cresc.", SCORE_TEXT_CRESCENDO, 1, 1, "cresc.", 0},
    {"cresc,", SCORE_TEXT_CRESCENDO, 1, 1, "cresc.", 0},
    {"crescendo", SCORE_TEXT_CRESCENDO, 1, 1, "", 0},
    {"decrescendo", SCORE_TEXT_CRESCENDO, 2, 1, "", 0},
    {"decr", SCORE_TEXT_CRESCENDO, 2, 1, "", 0},
    {"decr.", SCORE_TEXT_CRESCENDO, 2, 1, "", 0},
    {"dim.", SCORE_TEXT_CRESCENDO, 2, 1, "dim.", 0},
    {"dim", SCORE_TEXT_CRESCENDO, 2, 1, "dim.", 0},
    {"decresc.", SCORE_TEXT_CRESCENDO, 2, 1, "", 0},
    {"decresc", SCORE_TEXT_CRESCENDO, 2, 1, "", 0},
    {"accel", SCORE_TEXT_ACCELERANDO, 3, 0, "", 0},
    {"accel.", SCORE_TEXT_ACCELERANDO, 3, 0, "", 0},
    {"accelerando", SCORE_TEXT_ACCELERANDO, 3, 0, "", 0},
    {"descel", SCORE_TEXT_ACCELERANDO, 4, 0, "", 0},
    {"descel.", SCORE_TEXT_ACCELERANDO, 4, 0, "", 0},
    {"descelerando", SCORE_TEXT_ACCELERANDO, 4, 0, "", 0},
    {"poco ritard", SCORE_TEXT_ACCELERANDO, 9, 0, "poco ritard.", 0},
    {"poco rit", SCORE_TEXT_ACCELERANDO, 9, 0, "poco rit.", 0},
    {"poco rit.", SCORE_TEXT_ACCELERANDO, 9, 0, "poco rit.", 0},
    {"rit", SCORE_TEXT_ACCELERANDO, 9, 0, "", 0},
    {"rit.", SCORE_TEXT_ACCELERANDO, 9, 0, "", 0},
    {"rit,", SCORE_TEXT_ACCELERANDO, 9, 0, "", 0},
    {"rit_", SCORE_TEXT_ACCELERANDO, 9, 0, "", 0},
    {"ritard.", SCORE_TEXT_ACCELERANDO, 9, 0, "ritard.", 0},
    {"ritard", SCORE_TEXT_ACCELERANDO, 9, 0, "ritard.", 0},
    {"Lento", SCORE_TEXT_TEMPO, 1, 0, "", 0},
    {"Largo", SCORE_TEXT_TEMPO, 2, 0, "", 0},
    {"Adagio", SCORE_TEXT_TEMPO, 3, 0, "", 0},
    {"Andante", SCORE_TEXT_TEMPO, 4, 0, "", 0},
    {"Allegro", SCORE_TEXT_TEMPO, 5, 0, "", 0},
    {"Allegretto", SCORE_TEXT_TEMPO, 6, 0, "", 0},
    {"Presto", SCORE_TEXT_TEMPO, 7, 0, "", 0},
    {"Prestissimo", SCORE_TEXT_TEMPO, 8, 0, "", 0},
    {"atempo", SCORE_TEXT_TEMPO, 9, 0, "", 0},
    {"a tempo", SCORE_TEXT_TEMPO, 9, 0, "", 0},
    {"fine", SCORE_TEXT_JUMP, 5, 0, "", 0},
    {"DC", SCORE_TEXT_JUMP, 11, 0, "", 0},
    {"D.C.", SCORE_TEXT_JUMP, 11, 0, "", 0},
    {"D. C.", SCORE_TEXT_JUMP, 11, 0, "", 0},
    {"DS", SCORE_TEXT_JUMP, 12, 0, "", 0},
    {"D.S.", SCORE_TEXT_JUMP, 12, 0, "", 0},
    {"D. S.", SCORE_TEXT_JUMP, 12, 0, "", 0},
    {"To Coda", SCORE_TEXT_JUMP, 9, 0, "", 0},
    {"To Coda -", SCORE_TEXT_JUMP, 9, 0, "", 0},
    {"ToCoda", SCORE_TEXT_JUMP, 9, 0, "", 0},
    {"(l)- Coda", SCORE_TEXT_JUMP, 8, 0, "", 0},
    {"(1)- Coda", SCORE_TEXT_JUMP, 8, 0, "", 0},
    {"(I)- Coda", SCORE_TEXT_JUMP, 8, 0, "", 0},
    {"Coda", SCORE_TEXT_JUMP, 8, 0, "", 0},
    {"D.S. Al Coda", SCORE_TEXT_JUMP, 2, 0, "", 0},
    {"D.X. Al Coda", SCORE_TEXT_JUMP, 2, 0, "", 0},
    {"D.X Al Coda", SCORE_TEXT_JUMP, 2, 0, "", 0},
    {"D S Al Coda", SCORE_TEXT_JUMP, 2, 0, "", 0},
    {"S al Coda", SCORE_TEXT_JUMP, 2, 0, "", 0},
    {"D S. Al C da", SCORE_TEXT_JUMP, 2, 0, "", 0},
    {"D. C. Al Coda", SCORE_TEXT_JUMP, 1, 0, "", 0},
    {"tr", SCORE_TEXT_TRILL, 0, 1, "", 0},
    {"Tr", SCORE_TEXT_TRILL, 0, 1, "", 0},
    {"8va", SCORE_TEXT_OTTAVA, 5, 1, "", 0},
    {"8 a", SCORE_TEXT_OTTAVA, 5, 1, "", 0},
    {"8a", SCORE_TEXT_OTTAVA, 5, 1, "", 0},
    {"8vb", SCORE_TEXT_OTTAVA, 6, 1, "", 0},
    {"", 0, 0, 0, "", 0},
};

// Reads "F#m7/C#" as root 0x44, quality "m", extension "7" and bass 0x41. The chord is filled
// while reading, so after a false answer it may hold parts of the text and must not be used.
bool ParseChordSymbol(const CString& strText, CGuitarChunkData& chord)
{
    // Both words would otherwise pass as chords: "DA" as D with the bass A, and "All", once its
    // letters l are read as ones, as A with the extension 11.
    if (strText == "DA" || strText == "All")
        return false;
    CString text = strText;
    text.Replace(" ", "");
    // Undoes common misreadings before any token is compared: "Cl3" becomes "C13" and "B%7"
    // becomes "Bb7". This is also why the quality list has "1n", which is what "ln" or "In" has
    // turned into by then.
    text.Replace('l', '1');
    text.Replace('I', '1');
    text.Replace('%', 'b');
    if (text.IsEmpty())
        return false;
    chord.root = ChordLetterCode(text[0]);
    if (chord.root == 0)
        return false;
    chord.quality[0] = '\0';
    chord.alterations[0] = '\0';

    // The accidental is taken before the quality and the alterations, so the 'b' of "Bb7" belongs
    // to the root and is not left for the alteration list.
    int p = ReadChordAccidental(text, 1, chord.root);
    if (const TChordToken* pQuality = MatchChordToken(text, p, CHORD_QUALITY_TOKENS)) {
        CopyChordField(chord.quality, pQuality->pszResult);
        p += pQuality->nConsumed;
    }
    if (const TChordToken* pExtension = MatchChordToken(text, p, CHORD_EXTENSION_TOKENS)) {
        CopyChordField(chord.extension, pExtension->pszResult);
        p += pExtension->nConsumed;
    } else {
        CopyChordField(chord.extension, "");
    }
    if (const TChordToken* pAlteration = MatchChordToken(text, p, CHORD_ALTERATION_TOKENS)) {
        CopyChordField(chord.alterations, pAlteration->pszResult);
        p += pAlteration->nConsumed;
    }

    // The slash is optional: "CG" gives C with the bass G just as "C/G" does.
    if (p < text.GetLength() && text[p] == '/')
        ++p;
    // When the text has ended, bass is not written and keeps the value the caller gave it.
    if (p < text.GetLength())
        chord.bass = ChordLetterCode(text[p]);
    // The character at p is skipped whether or not it named a bass: one
    // trailing character nothing read is tolerated.
    const int q = ReadChordAccidental(text, p + 1, chord.bass);
    // Anything left over means the text is no chord. "Coda" reads as C, then "o" as diminished,
    // and the 'd' is skipped, but the 'a' remains, so the answer is false. If the text ended
    // before the bass, p + 1 already lies past the end and the test holds.
    return q >= text.GetLength();
}

// Any of the output pointers may be null, and when nothing is found none of the outputs is
// touched.
bool LookupScoreText(const CString& strText, LONG* pKind, int* pValue, CString* pDisplay, int* pTrailing)
{
    CString text = PrepareScoreText(strText);
    // The punctuation stays for the first try because some entries need it: "D.S. Al Coda" without
    // its dots would be "DS Al Coda", which the table does not have.
    const TScoreTextEntry* pEntry = FindScoreTextEntry(text);
    if (pEntry == nullptr) {
        // The second try catches stray punctuation: "Largo." becomes "Largo" and "a-tempo" becomes
        // "atempo".
        for (const char* pszMark : {".", "-", ",", "_"})
            text.Replace(pszMark, "");
        // Removing a mark between blanks leaves two of them: "a - tempo" turns into "a  tempo" and
        // matches only once they are joined again.
        text.Replace("  ", " ");
        text.TrimLeft();
        text.TrimRight();
        pEntry = FindScoreTextEntry(text);
    }
    if (pEntry == nullptr)
        return false;
    if (pKind != nullptr)
        *pKind = pEntry->kind;
    if (pValue != nullptr)
        *pValue = pEntry->value;
    if (pDisplay != nullptr)
        *pDisplay = pEntry->display;
    if (pTrailing != nullptr)
        *pTrailing = pEntry->trailing;
    return true;
}

} // namespace tv
