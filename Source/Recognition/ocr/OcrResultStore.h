#pragma once
// What the text engines read: a record per glyph or word, a record per text
// line, and the store of the four lists an engine keeps. Texts are single
// bytes (ASCII and a few Mac OS Roman letters); "*" is the unknown glyph.
//
// Every record has a text form for diagnostics: each field as the depth's
// tabs, its label, its value and a blank (or a line feed when asked).

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"

#include <algorithm>
#include <iosfwd>
#include <vector>

namespace tv {

class COcrSymbolResult {
public:
    // The rectangle's right edge and the union of the two vertical extents
    // come from other; the text is extended by the given one.
    void AppendText(const CString& text, const COcrSymbolResult& other);
    // AppendText with other's text, and other's alternative, status (the
    // larger) and italic count folded in.
    void Merge(const COcrSymbolResult& other);
    // The nStart..nStart + nCount characters (clipped to the text), placed
    // by an even share of the width per character. An empty text has no
    // share: its pieces start at the left edge and have no width.
    COcrSymbolResult SubResult(int nStart, int nCount) const;
    // Each character of the set a piece of its own, each run of other
    // characters one piece; at least one piece, the whole text when nothing
    // splits it.
    std::vector<COcrSymbolResult> SplitAtCharacters(const char* lpszSet) const;

    bool IsUnknown() const { return Group < 0; }
    bool IsRecognized() const { return Group > 0; }
    bool IsLaterPiece() const { return Group == 2; }
    bool IsRetried() const { return Group == 3; }
    // More italic glyphs than half the text's length.
    bool IsMostlyItalic() const { return 2 * iItalic > Recognized.GetLength(); }

    // Whether the glyph continues a text line of that rectangle and mean
    // glyph height whose last glyph was lastGlyph: enough vertical overlap,
    // and not too far off in size at a distance.
    bool IsOnLine(const CRect& rcLine, int nMeanHeight, const COcrSymbolResult& lastGlyph) const;
    // A small glyph right of the line that reaches above its top: a raised
    // mark that still belongs to it.
    bool IsRaisedAfter(const CRect& rcLine) const;

    void Dump(std::ostream& os, int nDepth, bool bLineFeeds) const;

    CRect Rect;
    CString Recognized = "*";
    CString Alternative;
    // -2 failed the plausibility check, -1 unknown, 1 read, 2 a later piece
    // of its blob, 3 read on retry (or a flat sign made from parts).
    int Group = -1;
    int Line = 0;
    // The line's number in top-to-bottom order, from 101.
    int sLine = 0;
    int iItalic = 0;
    int countBlack = -1;
    // -1 none, 0 skip the blob, above 0 umlaut dots belong to the glyph.
    int Umlaut = -1;
    // Set once the interpreter has turned the result into a score object.
    bool bInserted = false;
};

class COcrSymbolList {
public:
    void Append(const COcrSymbolResult& result) { m_results.push_back(result); }
    // Before the entry at nIndex (at the end for GetCount()).
    void InsertAt(int nIndex, const COcrSymbolResult& result)
    {
        m_results.insert(m_results.begin() + nIndex, result);
    }
    void RemoveAt(int nIndex) { m_results.erase(m_results.begin() + nIndex); }
    template <class Predicate>
    void RemoveIf(Predicate predicate)
    {
        std::erase_if(m_results, predicate);
    }
    template <class Less>
    void StableSort(Less less)
    {
        std::stable_sort(m_results.begin(), m_results.end(), less);
    }
    void Clear() { m_results.clear(); }
    // Clear, giving the memory back as well.
    void Free();

    int GetCount() const { return static_cast<int>(m_results.size()); }
    bool IsEmpty() const { return m_results.empty(); }
    COcrSymbolResult& operator[](int nIndex) { return m_results[static_cast<size_t>(nIndex)]; }
    const COcrSymbolResult& operator[](int nIndex) const { return m_results[static_cast<size_t>(nIndex)]; }
    auto begin() { return m_results.begin(); }
    auto end() { return m_results.end(); }
    auto begin() const { return m_results.begin(); }
    auto end() const { return m_results.end(); }

    // The smallest rectangle holding every non-empty rectangle of the list;
    // empty for an empty list.
    CRect UnionRect() const;
    // The texts in order, each followed by one blank.
    CString JoinedText() const;
    // More than half of the results are mostly italic.
    bool IsMostlyItalic() const;

    // A line result: the union rectangle on a line of its own, then each
    // result one level deeper, line feeds between them.
    void Dump(std::ostream& os, int nDepth, bool bLineFeeds) const;

private:
    std::vector<COcrSymbolResult> m_results;
};

class COcrLineStats;

class COcrLineInfo {
public:
    COcrLineInfo() = default;
    // The number, size count, rectangle, status and anchor of the line's
    // statistics, with the line height given.
    COcrLineInfo(const COcrLineStats& stats, int nLineHeight);

    // The anchor when one was set, else the line's top-left corner.
    CPoint GetAnchor() const { return AnchorPoint.x >= 0 ? AnchorPoint : rcLine.TopLeft(); }

    void Dump(std::ostream& os, int nDepth, bool bLineFeeds) const;

    int nLine = 0;
    // Glyphs that fed the line's size statistics.
    int nChar = 0;
    CRect rcLine;
    // The status of the line's first glyph.
    int group = -1;
    // The top-left corner of the first glyph that is neither punctuation nor
    // blank.
    CPoint AnchorPoint{-1, -1};
    int lineHeight = 0;
};

using COcrLineResults = std::vector<COcrSymbolList>;
using COcrLineInfos = std::vector<COcrLineInfo>;

// One engine's results; the lists are handed out to be read and changed in
// place and only ever grow over the engine's calls. Line numbers tie the
// lists together: each symbol and word carries its line's Line, each line
// info that number as nLine.
//
// An engine that reads region by region tidies each region's fresh set and
// merges it into its own with AppendRegion; the steps are public for the
// engines that need one of them.
class COcrResultStore {
public:
    // Removes the symbols with an empty rectangle.
    void RemoveEmptySymbols();
    // Removes the words whose Line no symbol has.
    void RemoveWordsWithoutSymbols();
    // Stable sorts by Line, then left edge, then right edge.
    void SortSymbols();
    void SortWords();
    // The line infos anew from the sorted symbols, one per run of equal
    // Line, through the line statistics; each symbol's sLine becomes its
    // line's number + 100.
    void BuildLineInfos();
    // Of two neighbouring symbols of a line that overlap by at least half
    // the width of one, the one not read on retry (Group 3) goes.
    void RemoveOverlappingSymbols();
    // Appends one list per run of words with equal Line.
    void BuildLineResults();
    // The greatest nLine of the line infos, -1 without any.
    int MaxLineNumber() const;
    // Adds the offset to every line number of the four lists.
    void OffsetLineNumbers(int nOffset);
    // Copies of the other set's entries after this set's, list by list.
    void Append(const COcrResultStore& other);
    // Tidies the fresh set of one region (empty symbols and their words
    // out, sorted, line infos, overlaps out, line results), numbers its
    // lines after this set's greatest line number when that is above 0, and
    // appends it.
    void AppendRegion(COcrResultStore fresh);
    // The symbols with that Line, in list order.
    std::vector<COcrSymbolResult*> GetSymbolsOfLine(int nLine);

    COcrSymbolList& GetSymbols() { return m_symbols; }
    const COcrSymbolList& GetSymbols() const { return m_symbols; }
    COcrSymbolList& GetWords() { return m_words; }
    const COcrSymbolList& GetWords() const { return m_words; }
    // One list of words per text line, in line order.
    COcrLineResults& GetLineResults() { return m_lineResults; }
    const COcrLineResults& GetLineResults() const { return m_lineResults; }
    COcrLineInfos& GetLineInfos() { return m_lineInfos; }
    const COcrLineInfos& GetLineInfos() const { return m_lineInfos; }

private:
    COcrSymbolList m_symbols;
    COcrSymbolList m_words;
    COcrLineResults m_lineResults;
    COcrLineInfos m_lineInfos;
};

} // namespace tv
