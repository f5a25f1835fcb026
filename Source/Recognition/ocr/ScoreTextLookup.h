#pragma once
// What a word or phrase read from a page means in a score: a chord symbol
// (ParseChordSymbol) or one of the fixed score words (LookupScoreText):
// dynamics, crescendo and accelerando words, tempo words, jumps, trills
// and ottava marks. Both take the usual misreadings of their vocabulary
// ("l" or "I" for 1, "%" for a flat, stray punctuation).

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

struct CGuitarChunkData;

// One row of the built-in score-text table, in the layout the table is
// given in.
struct TScoreTextEntry {
    char text[64];
    // The score object to make: 'dyns', 'cre-', 'acc-', 'temp', 'repe',
    // 'tri-' or 'al8-'.
    LONG kind;
    // The kind's own value: dynamics kind, line kind, tempo word, jump kind.
    int value;
    // 1: the text compares case-sensitively.
    BYTE exact;
    // The text the object shows; empty when it shows none of its own.
    char display[131];
    int trailing;
};

// The table's rows, ended by a row whose text is empty.
constexpr int SCORE_TEXT_ENTRIES = 76;
extern const TScoreTextEntry SCORE_TEXT_TABLE[SCORE_TEXT_ENTRIES + 1];

// Whether the whole text reads as a chord symbol (Cm7, F#dim, Bb7(b9),
// G/B); the chord's name fields are then set. The record is handed in
// freshly made; on false it may hold partial results. One trailing
// character that nothing reads is tolerated, as OCR noise ("Cma'").
bool ParseChordSymbol(const CString& strText, CGuitarChunkData& chord);

// Whether the phrase is a table text: compared as it is first, then
// without ". - , _". Each out-value is filled only when asked for; the
// display text is always filled on a match.
bool LookupScoreText(const CString& strText, LONG* pKind = nullptr, int* pValue = nullptr,
                     CString* pDisplay = nullptr, int* pTrailing = nullptr);

} // namespace tv
