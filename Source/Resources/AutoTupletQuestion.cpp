/*
 * Turns a string of two-character symbol codes into a phrase and sets it into the tuplet question.
 * DescribeDurationGroup counts equal kinds in a map whose key order is the order of the phrase,
 * and DescribeKind words each one from the string table.
 */
#include "Resources/AutoTupletQuestion.h"

#include "Resources/ResourceIds.h"

#include <map>
#include <utility>

namespace tv {

namespace {

constexpr int kDurationCount = 9;   // double whole note to 128th
constexpr int kFirstTuplet = 2;
constexpr int kLastTuplet = 15;

// Orders notes before rests, then by duration, then plain before dotted.
struct SymbolKind {
    bool bRest;
    int nDuration;
    bool bDotted;
    auto operator<=>(const SymbolKind&) const = default;
};

// The count only chooses singular or plural and is not itself worded.
CString DescribeKind(const SymbolKind& kind, int nCount)
{
    CString strItem = LoadResourceText(IDS_DURATION_WORD_BASE + static_cast<UINT>(kind.nDuration)) + " ";
    if (kind.bDotted)
        strItem += LoadResourceText(IDS_DOTTED) + " ";
    const bool bPlural = nCount > 1;
    strItem += LoadResourceText(kind.bRest ? (bPlural ? IDS_RESTS : IDS_REST) : (bPlural ? IDS_NOTES : IDS_NOTE));
    return strItem;
}

} // namespace

CString& DescribeDurationGroup(const CString& strCodes, CString& strPhrase)
{
    std::map<SymbolKind, int> counts;
    for (int i = 0; i + 1 < strCodes.GetLength(); i += 2) {
        const char chLetter = strCodes[i];
        const bool bRest = chLetter >= 'a' && chLetter < 'a' + kDurationCount;
        if (!bRest && !(chLetter >= 'A' && chLetter < 'A' + kDurationCount))
            continue;
        // "D0D0E1" counts two of {note, 3, plain} and one of {note, 4, dotted}.
        ++counts[{bRest, chLetter - (bRest ? 'a' : 'A'), strCodes[i + 1] > '0'}];
    }
    strPhrase.Empty();
    size_t nIndex = 0;
    for (const auto& [kind, nCount] : counts) {
        // The last kind is joined with the word for "and", earlier ones with a comma: three kinds
        // read "a, b and c".
        if (nIndex > 0)
            strPhrase += nIndex + 1 == counts.size() ? " " + LoadResourceText(IDS_AND) + " " : CString(", ");
        strPhrase += DescribeKind(kind, nCount);
        ++nIndex;
    }
    return strPhrase;
}

CString FormatAutoTupletQuestion(int nTupletNotes, const CString& strCodes)
{
    // A count outside 2 to 15 has no name in the table's range, so the question is formed with an
    // empty one.
    const CString strTuplet = nTupletNotes >= kFirstTuplet && nTupletNotes <= kLastTuplet
                                  ? LoadResourceText(IDS_TUPLET_NAME_BASE + static_cast<UINT>(nTupletNotes))
                                  : CString();
    CString strPhrase;
    DescribeDurationGroup(strCodes, strPhrase);
    CString strQuestion;
    strQuestion.Format(IDS_AUTO_TUPLET_QUESTION, strTuplet.GetString(), strCodes.GetLength() / 2,
                       strPhrase.GetString());
    return strQuestion;
}

} // namespace tv
