// The line builder's words: each line's glyphs cut at wide gaps, merged into
// words with the usual letter and digit confusions fixed, and grouped again
// into one list per line.

#include "Recognition/ocr/OcrLineBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iterator>
#include <numeric>

namespace tv {
namespace {

constexpr const char* WORD_DIGITS = "234567890";
constexpr const char* SMALL_LETTERS_BUT_L = "qwertyuiopkjhgfdsazxcvbnm";
constexpr const char* WORD_SIGNS = "%&?!/=();:-_";

// Letters read for digits beside digits, a small l for a capital I in a
// word of capitals, and a 1 or capital I after a letter for a small l in a
// word of small letters (a bold "ll" reads "1I").
void FixWordConfusions(CString& text)
{
    if (text.GetLength() < 2)
        return;
    if (text.Find('O') >= 0 && HasOneOf(text, WORD_DIGITS))
        text.Replace('O', '0');
    if (text.Find('l') >= 0 && HasOneOf(text, WORD_DIGITS))
        text.Replace('l', '1');
    if (text.Find('I') >= 0 && HasOneOf(text, WORD_DIGITS))
        text.Replace('I', '1');
    // "lBM" becomes "IBM". A word holding "ll" is left alone, and so is one with another small
    // letter.
    if (text.Find('l') >= 0 && !HasOneOf(text, SMALL_LETTERS_BUT_L) && text.Find("ll") < 0)
        text.Replace('l', 'I');
    if (HasOneOf(text, SMALL_LETTERS_BUT_L) && !HasOneOf(text, WORD_DIGITS)) {
        for (int i = 1; i < text.GetLength(); ++i)
            if ((text[i] == '1' || text[i] == 'I') && std::isalpha(static_cast<unsigned char>(text[i - 1])))
                text.SetAt(i, 'l');
    }
}

} // namespace

// Works in three passes: glyph indices are collected per line, each run is cut until no wide gap
// is left, and each piece is merged, fixed and filtered. Words are appended to the store's list,
// which is not cleared here. BuildLineResults then reads them.
void COcrLineBuilder::BuildWords()
{
    COcrSymbolList& symbols = m_pStore->GetSymbols();
    struct Entry {
        const COcrLineStats* pLine;
        std::vector<Word> words;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < symbols.GetCount(); ++i) {
        const COcrLineStats* pLine = FindLine(symbols[i].Line);
        if (!pLine)
            continue;
        CorrectGlyph(*pLine, symbols[i]);
        // A new entry starts whenever the line changes from one symbol to the next, so the symbols
        // of a line must stand together to be treated as one run. Symbols without a line are
        // skipped and do not end a run.
        if (entries.empty() || entries.back().pLine != pLine)
            entries.push_back({pLine, {Word()}});
        entries.back().words.front().push_back(i);
    }
    COcrSymbolList& words = m_pStore->GetWords();
    for (Entry& entry : entries) {
        for (size_t w = 0; w < entry.words.size(); ++w) {
            if (entry.words[w].size() <= 1)
                continue;
            // SplitWord makes one cut at most. The tail goes in right behind its head, and the
            // loop reads the size afresh, so the next pass cuts the tail in turn: "a b c" gives
            // "a" and "b c", then "b" and "c".
            Word tail = SplitWord(entry.words[w]);
            if (!tail.empty())
                entry.words.insert(entry.words.begin() + static_cast<std::ptrdiff_t>(w) + 1, std::move(tail));
        }
        for (const Word& word : entry.words) {
            COcrSymbolResult merged = MergeWord(word, *entry.pLine);
            if (merged.IsUnknown())
                continue;
            FixWordConfusions(merged.Recognized);
            if (HasOcrCharacter(merged.Recognized) || HasOneOf(merged.Recognized, WORD_SIGNS))
                words.Append(merged);
        }
    }
}

// Shortens the word to the glyphs before its first wide gap and returns the rest, or an empty word
// when nothing is cut. The head keeps at least one glyph. Widths and spacing are taken from this
// word alone, so a tail passed in later is measured anew.
COcrLineBuilder::Word COcrLineBuilder::SplitWord(Word& word) const
{
    const COcrSymbolList& symbols = m_pStore->GetSymbols();
    if (word.size() < 2)
        return {};
    std::vector<double> gaps;
    double dWidthSum = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        const COcrSymbolResult& glyph = symbols[word[i]];
        const int nWidth = glyph.Rect.Width();
        // Narrow letters count double.
        dWidthSum += HasOneOf(glyph.Recognized, "ji1l") ? 2 * nWidth : nWidth;
        if (i > 0)
            gaps.push_back(std::max(0, glyph.Rect.left - symbols[word[i - 1]].Rect.right));
    }
    // The mean glyph width, the yardstick for gaps: widths 10, 4 for an l, and 10 give (10 + 8 +
    // 10) / 3 = 9.3.
    const double d = dWidthSum / double(word.size());
    // The letter spacing: gaps that cut anyway (a line of lyrics holds many)
    // would hide a narrow word gap in the mean.
    std::vector<double> spacing;
    std::copy_if(gaps.begin(), gaps.end(), std::back_inserter(spacing), [d](double gap) { return gap <= 0.8 * d; });
    // Stays 0 without any spacing, which means every gap is above 0.8 d; the first one then cuts
    // without c being used.
    double c = 0;
    if (!spacing.empty()) {
        std::vector<double> sorted = spacing;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        const double dMedian = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        const double dMean = std::accumulate(spacing.begin(), spacing.end(), 0.0) / double(n);
        c = std::max(dMedian, dMean);
    }

    // Gaps are measured from the glyph reaching furthest right so far, so a small glyph lying over
    // a wide one does not open a false gap behind it.
    const COcrSymbolResult* pReach = &symbols[word[0]];
    for (size_t i = 1; i < word.size(); ++i) {
        const COcrSymbolResult& glyph = symbols[word[i]];
        const int nGap = std::max(0, glyph.Rect.left - pReach->Rect.right);
        bool bCut = false;
        if (nGap > 0.8 * d) {
            bCut = true;
        } else if (nGap >= 0.3 * d) {
            // With d = 10 and gaps 1, 1, 1, 6 the median is 1 and the mean 2.25, so c = 2.25. The
            // gap of 6 exceeds 1.9 * 2.25 = 4.3 and cuts; before a "!" it would have to exceed 6.3
            // and does not.
            double dFactor = 1.9;
            if (glyph.Recognized.Left(1) == "-" || pReach->Recognized.Left(1) == "-")
                dFactor = 1.4;
            else if (HasOneOf(glyph.Recognized, ":!"))
                dFactor = 2.8;
            bCut = nGap > dFactor * c;
        }
        if (bCut) {
            Word tail(word.begin() + static_cast<std::ptrdiff_t>(i), word.end());
            word.resize(i);
            return tail;
        }
        if (glyph.Rect.right > pReach->Rect.right)
            pReach = &glyph;
    }
    return {};
}

// Needs at least one glyph. It extends a copy of the first, so the stored symbols stay as they
// are.
COcrSymbolResult COcrLineBuilder::MergeWord(const Word& word, const COcrLineStats& line) const
{
    const COcrSymbolList& symbols = m_pStore->GetSymbols();
    COcrSymbolResult merged = symbols[word.front()];
    for (size_t i = 1; i < word.size(); ++i) {
        const COcrSymbolResult& glyph = symbols[word[i]];
        const CRect& rect = glyph.Rect;
        if (glyph.IsUnknown()) {
            // An unread small glyph hanging below the baseline: a comma.
            if (HasOneOf(glyph.Alternative, "l19y5") && rect.right > merged.Rect.right &&
                rect.Height() <= 0.8 * line.nMeanHeight &&
                rect.bottom > 0.3 * rect.Height() + BaselineY(line, rect.CenterPoint().x))
                merged.AppendText(",", glyph);
        } else if (rect.right > merged.Rect.right) {
            merged.Merge(glyph);
        }
    }
    return merged;
}

// Needs the words from BuildWords. The sort goes by sLine and is stable, so words of equal sLine
// keep their order; a new list then starts wherever Line changes.
void COcrLineBuilder::BuildLineResults()
{
    COcrSymbolList& words = m_pStore->GetWords();
    std::stable_sort(words.begin(), words.end(),
                     [](const COcrSymbolResult& a, const COcrSymbolResult& b) { return a.sLine < b.sLine; });
    COcrLineResults& results = m_pStore->GetLineResults();
    int nLine = -1;
    for (const COcrSymbolResult& word : words) {
        // The empty test also covers a first word whose Line is -1, for which results.back() would
        // not exist yet.
        if (results.empty() || word.Line != nLine) {
            results.emplace_back();
            nLine = word.Line;
        }
        results.back().Append(word);
    }
}

} // namespace tv
