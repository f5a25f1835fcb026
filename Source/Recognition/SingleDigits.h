#pragma once
// The small digits 1 to 5 of a page: fingerings, and some tuplet numbers.
// The symbol routing offers the collector every box that could be one; a
// box passes when it stands clear of the staff's clef, key and time
// signatures, is sized like a digit, lies in no word the text engine read
// nor under a letter of its text it could not read, and the digit net names
// a digit for the square around it. The tuplet code looks digits up here,
// and the ones no tuplet takes become fingerings.

#include "Mac/MacMFC/Box.h"

#include <vector>

namespace tv {

class CLocMgrSet;
class CTextOcr;
struct TStaveParams;

// Whether a word the text engine read covers at least three quarters of the
// box; words of one character, of a "*" and no letter, of a "~" and at most
// two more, or of at most three characters with a "3" in them do not count.
bool LiesInTextWord(const CTextOcr& text, const TBox& box);
// Whether a glyph the text engine could not read covers at least three
// quarters of the box on a line where it read words: a letter of that text
// (the "s" of a lyric whose word went unread), whatever digit it looks like.
bool LiesUnderUnreadLetter(const CTextOcr& text, const TBox& box);

// The digit net's labels of the digits 1 and 5, and its "nothing".
constexpr int SINGLE_DIGIT_FIRST_LABEL = 18;
constexpr int SINGLE_DIGIT_LAST_LABEL = 22;
constexpr int SINGLE_DIGIT_NOTHING_LABEL = 171;

// A digit read: the candidate box as offered, and the digit 1 .. 5.
struct TSingleDigit {
    TBox m_box;
    int m_digit;
};

class CSingleDigits {
public:
    explicit CSingleDigits(CLocMgrSet* pSet) : m_pSet(pSet) {}
    CSingleDigits(const CSingleDigits&) = delete;
    CSingleDigits& operator=(const CSingleDigits&) = delete;

    // Empties the list after a page.
    void Clear() { m_digits.clear(); }
    // Screens and classifies one candidate of the staff (whose block the
    // set holds), sized by the staff's line spacing; true when a digit
    // was appended.
    bool AddDigit(const TBox& box, int nStaff, const TStaveParams& params);
    // Whether the box lies in a word of the page's text (LiesInTextWord) or
    // under one of its unread letters (LiesUnderUnreadLetter).
    // Without an engine that reads text every box counts as covered, so
    // that no digit is collected.
    bool IsCoveredByText(const TBox& box) const;
    // The words come from the page recogniser's text engine, or from this
    // one while it is set.
    void SetTextEngine(const CTextOcr* pText) { m_pText = pText; }

    std::vector<TSingleDigit> m_digits;

private:
    // Whether a clef, key or time signature of the staff shares a column
    // with the box.
    bool StandsOnStaffSign(const TBox& box, int nStaff) const;
    const CTextOcr* TextEngine() const;

    CLocMgrSet* m_pSet;
    const CTextOcr* m_pText = nullptr;
};

} // namespace tv
