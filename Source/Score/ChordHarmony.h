#pragma once
// The analysis of a chord record's name fields into the chord vocabulary of
// exchange formats: root and bass as step and alteration, a chord kind
// word and at most one added or altered degree.

#include "Score/GuitarChunkData.h"

#include <string>

namespace tv {

class IPropertiesOwner;

struct ChordHarmony {
    std::string rootStep;   // "C" .. "B"; empty without a letter number
    int nRootAlter = 0;     // +1 sharp, -1 flat
    std::string bassStep;
    int nBassAlter = 0;
    std::string kind;       // e.g. "minor-seventh"
    std::string kindText;   // set for a suspension only
    int nParentheses = 0;
    int nDegreeValue = 0;
    int nDegreeAlter = 0;
    bool bPlusMinus = false;
    bool bDegreePrinted = true;
    std::string degreeType; // "add", "alter", or empty: no degree
};

// "maj", "ma", "M" and "min", "mi", "m" in their long ("maj", "min") or
// short ("M", "m") spelling; any other word, compared case-exact, as it is.
const char* NormalizeChordQuality(const char* pszQuality, bool bLong);

// Fills and answers the result. The document's long-spelling setting comes
// from the property owner (long without one).
ChordHarmony& ParseChordSymbol(const CGuitarChunkData& chord, ChordHarmony& result,
                               const IPropertiesOwner* pProperties);

} // namespace tv
