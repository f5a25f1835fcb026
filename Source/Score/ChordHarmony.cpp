/*
 * Turns the text and byte fields of a chord record into a root, a bass, a kind word and at most
 * one changed degree. ParseChordSymbol spells the two notes, picks the kind from extension and
 * quality, and then reads the alteration text against the intervals of that kind. The kind
 * therefore has to be settled first: the same alteration can add a degree to one chord and alter
 * it in another. Text that does not fit the grammar still leaves a result with notes and kind.
 */
#include "Score/ChordHarmony.h"

#include "Mac/MacMFC/FieldText.h"
#include "Settings/PropertiesOwner.h"

#include <array>
#include <cstring>
#include <map>
#include <regex>

namespace tv {

namespace {

// The document's "Long tonality chord names".
constexpr UINT PROPERTY_LONG_CHORD_NAMES = 8196;

// Semitones above the root of the third, fifth, seventh, ninth, eleventh
// and thirteenth; 0: the degree is absent. Sixth chords keep the sixth in
// the seventh's place.
struct ChordKindIntervals {
    std::array<int, 6> steps;

    int DegreeInterval(int nDegree) const
    {
        // Degrees 3, 5, 7, 9, 11 and 13 map to indexes 0 to 5. Degree 1 gives -1 and answers 0,
        // like an absent degree.
        const int i = nDegree / 2 - 1;
        return i >= 0 && i < static_cast<int>(steps.size()) ? steps[static_cast<size_t>(i)] : 0;
    }
};

const std::map<std::string, ChordKindIntervals>& KindTable()
{
    // Built on the first call and kept, so references into it stay valid. Each word in KIND_WORDS
    // needs an entry, because ParseChordSymbol uses at(), which throws on a missing key. Ninth,
    // eleventh and thirteenth are stored an octave down, as 2, 5 and 9.
    static const std::map<std::string, ChordKindIntervals> table = {
        {"major", {{4, 7, 0, 0, 0, 0}}},
        {"minor", {{3, 7, 0, 0, 0, 0}}},
        {"augmented", {{4, 8, 0, 0, 0, 0}}},
        {"diminished", {{3, 6, 0, 0, 0, 0}}},
        {"dominant", {{4, 7, 10, 0, 0, 0}}},
        {"major-seventh", {{4, 7, 11, 0, 0, 0}}},
        {"minor-seventh", {{3, 7, 10, 0, 0, 0}}},
        {"diminished-seventh", {{3, 6, 9, 0, 0, 0}}},
        {"augmented-seventh", {{4, 8, 10, 0, 0, 0}}},
        {"half-diminished", {{3, 6, 10, 0, 0, 0}}},
        {"major-minor", {{3, 7, 11, 0, 0, 0}}},
        {"major-sixth", {{4, 7, 9, 0, 0, 0}}},
        {"minor-sixth", {{3, 7, 9, 0, 0, 0}}},
        {"dominant-ninth", {{4, 7, 10, 2, 0, 0}}},
        {"major-ninth", {{4, 7, 11, 2, 0, 0}}},
        {"minor-ninth", {{3, 7, 10, 2, 0, 0}}},
        {"dominant-11th", {{4, 7, 10, 2, 5, 0}}},
        {"major-11th", {{4, 7, 11, 2, 5, 0}}},
        {"minor-11th", {{3, 7, 10, 2, 5, 0}}},
        {"dominant-13th", {{4, 7, 10, 2, 5, 9}}},
        {"major-13th", {{4, 7, 11, 2, 5, 9}}},
        {"minor-13th", {{3, 7, 10, 2, 5, 9}}},
        {"suspended-second", {{2, 7, 0, 0, 0, 0}}},
        {"suspended-fourth", {{5, 7, 0, 0, 0, 0}}},
    };
    return table;
}

// The kind word by extension class (rows) and quality class (columns).
constexpr const char* KIND_WORDS[6][5] = {
    {"major", "major", "minor", "diminished", "augmented"},
    {"major-sixth", "major-sixth", "minor-sixth", "major", "major"},
    {"dominant", "major-seventh", "minor-seventh", "diminished-seventh", "augmented-seventh"},
    {"dominant-ninth", "major-ninth", "minor-ninth", "major", "major"},
    {"dominant-11th", "major-11th", "minor-11th", "major", "major"},
    {"dominant-13th", "major-13th", "minor-13th", "major", "major"},
};

// A text field, which a damaged record may fill up to its end.
// Step letter and alteration of a root or bass byte.
void SpellNote(BYTE note, std::string& step, int& nAlter)
{
    // The low six bits count letters from 1 for C and wrap after 7, so 8 is C again. Byte 0x43
    // gives E with alteration +1, 0x87 gives B with -1.
    const int n = note & 0x3F;
    // Without a letter number there is no step.
    step = n != 0 ? std::string(1, "CDEFGAB"[(n - 1) % 7]) : std::string();
    // Both high bits set count as no alteration, the same as none.
    const int nAccidental = note & 0xC0;
    nAlter = nAccidental == 0x40 ? 1 : nAccidental == 0x80 ? -1 : 0;
}

// Picks the column of KIND_WORDS. An empty or unlisted word gives 0, the column where a bare "7"
// means dominant.
int QualityClass(const std::string& quality)
{
    if (quality == "min" || quality == "m")
        return 2;
    if (quality == "M" || quality == "maj")
        return 1;
    if (quality == "dim" || quality == "o")
        return 3;
    if (quality == "aug" || quality == "+")
        return 4;
    return 0;
}

// Picks the row of KIND_WORDS: "6" gives 1 and "13" gives 5, while no match gives 0, the plain
// triads.
int ExtensionClass(const std::string& extension)
{
    static const char* const classes[] = {"6", "7", "9", "11", "13"};
    for (int i = 0; i < 5; ++i) {
        if (extension == classes[i])
            return i + 1;
    }
    return 0;
}

} // namespace

// The answer is either a string literal or the caller's own pointer, so it must not be kept longer
// than the argument lives.
const char* NormalizeChordQuality(const char* pszQuality, bool bLong)
{
    if (pszQuality == nullptr)
        return pszQuality;
    for (const char* pszMajor : {"maj", "ma", "M"}) {
        if (std::strcmp(pszQuality, pszMajor) == 0)
            return bLong ? "maj" : "M";
    }
    for (const char* pszMinor : {"min", "mi", "m"}) {
        if (std::strcmp(pszQuality, pszMinor) == 0)
            return bLong ? "min" : "m";
    }
    return pszQuality;
}

ChordHarmony& ParseChordSymbol(const CGuitarChunkData& chord, ChordHarmony& result,
                               const IPropertiesOwner* pProperties)
{
    result = ChordHarmony();
    SpellNote(chord.root, result.rootStep, result.nRootAlter);
    SpellNote(chord.bass, result.bassStep, result.nBassAlter);
    const std::string quality(FieldText(chord.quality));
    const std::string extension(FieldText(chord.extension));
    // Quality "m" with extension "7" reads row 2, column 2: "minor-seventh".
    result.kind = KIND_WORDS[ExtensionClass(extension)][QualityClass(quality)];
    const ChordKindIntervals& k = KindTable().at(result.kind);

    static const std::regex grammar(R"((\(?)(add|#|b|\+|-|maj|sus)(2?|4?|5|7|9|11|13)(\)?))",
                                    std::regex::ECMAScript);
    const std::string alterations(FieldText(chord.alterations));
    std::smatch match;
    // The whole text has to match, so a single alteration such as "b9" or "(#11)" is read, while
    // "#5b9" yields no degree.
    if (!std::regex_match(alterations, match, grammar))
        return result;
    const bool bOpen = match[1].length() != 0;
    const bool bClose = match[4].length() != 0;
    if (bOpen != bClose)
        return result;
    result.nParentheses = bOpen ? 1 : 0;
    const std::string op = match[2].str();
    const int nNumber = match[3].length() != 0 ? std::stoi(match[3].str()) : 0;
    // Set before it is known whether a degree results. Readers must check degreeType first, since
    // an empty one leaves this value without meaning.
    if (op == "#" || op == "+")
        result.nDegreeAlter = 1;
    else if (op == "b" || op == "-")
        result.nDegreeAlter = -1;
    result.bPlusMinus = op == "+" || op == "-";
    // A missing number was read as 0, which is even and so never counts as a degree here.
    const bool bOddDegree = nNumber % 2 == 1 && nNumber <= 13;

    if (op == "add") {
        // A degree the kind already has is not added: "add9" works on "major" but does nothing on
        // "dominant-ninth".
        if (bOddDegree && nNumber >= 5 && k.DegreeInterval(nNumber) == 0) {
            result.degreeType = "add";
            result.nDegreeValue = nNumber;
        }
    } else if (op == "sus") {
        int nTarget = 0;
        if (nNumber == 0 || nNumber == 4)
            nTarget = 5;
        else if (nNumber == 2)
            nTarget = 2;
        else
            return result;
        const bool bLong =
            pProperties == nullptr || pProperties->GetVisibleBoolOr(PROPERTY_LONG_CHORD_NAMES, true);
        result.degreeType = "alter";
        result.nDegreeValue = 3;
        // The suspension is expressed as a shifted third: "sus4" gives 5 - 4 = +1 on a major chord
        // and 5 - 3 = +2 on a minor one; "sus2" gives -2 and -1.
        result.nDegreeAlter = nTarget - k.DegreeInterval(3);
        result.bDegreePrinted = false;
        // The text already spells the suspension, hence the unprinted degree above. Quality "min"
        // in short spelling with "7" and "sus4" becomes "m7sus4".
        result.kindText = std::string(NormalizeChordQuality(quality.c_str(), bLong)) + extension + "sus" + match[3].str();
    } else if (op == "maj") {
        // On "minor-seventh" the seventh rises from 10 to 11, an alteration of +1.
        if (nNumber == 7 && k.DegreeInterval(7) != 0) {
            result.degreeType = "alter";
            result.nDegreeValue = 7;
            result.nDegreeAlter = 11 - k.DegreeInterval(7);
        }
    } else if (bOddDegree && nNumber >= 3) {
        // A degree is added only directly on top of one the kind has: "b9" on "dominant" finds no
        // ninth but a seventh, so 9 is added with -1.
        if (k.DegreeInterval(nNumber) == 0 && k.DegreeInterval(nNumber - 2) > 0) {
            result.degreeType = "add";
        } else if (k.DegreeInterval(nNumber) != 0 && nNumber + 2 < 13 && k.DegreeInterval(nNumber + 2) != 0) {
            // The kind must also hold the next higher degree: "b5" on "dominant" alters the fifth
            // because a seventh stands above it.
            result.degreeType = "alter";
        } else {
            return result;
        }
        result.nDegreeValue = nNumber;
    }
    return result;
}

} // namespace tv
