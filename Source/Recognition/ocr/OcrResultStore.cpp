/*
 * Edits glyph and word records, prints them for diagnostics, judges whether a glyph belongs to a
 * text line, and tidies a region's results before they join the engine's own. The record
 * operations combine or cut text, rectangle and status together. The store's steps communicate
 * through the Line number and the list order: sorting comes first, since line infos, overlap
 * removal and line results compare a record with its list neighbour alone. AppendRegion runs the
 * whole chain in its required order.
 */
#include "Recognition/ocr/OcrResultStore.h"

#include "Recognition/ocr/OcrLineStats.h"

#include <algorithm>
#include <ostream>
#include <string_view>

namespace tv {
namespace {

// One field of a record's text form.
class OcrFieldWriter {
public:
    OcrFieldWriter(std::ostream& os, int nDepth, bool bLineFeeds)
        : m_os(os)
        , m_nDepth(nDepth)
        , m_separator(bLineFeeds ? '\n' : ' ')
    {
    }

    template <class Value>
    void operator()(const char* lpszLabel, const Value& value)
    {
        Indent(m_os, m_nDepth) << lpszLabel;
        WriteValue(value);
        m_os << m_separator;
    }

    static std::ostream& Indent(std::ostream& os, int nDepth)
    {
        for (int i = 0; i < nDepth; ++i)
            os << '\t';
        return os;
    }

    static void WriteRect(std::ostream& os, const CRect& rect)
    {
        os << '[' << rect.left << ' ' << rect.top << ' ' << rect.Width() << ' ' << rect.Height() << ']';
    }

private:
    void WriteValue(int nValue) { m_os << nValue; }
    // Without this overload a bool would promote to int and print as a number.
    void WriteValue(bool bValue) { m_os << (bValue ? "true" : "false"); }
    void WriteValue(const CString& text) { m_os.write(text.GetString(), text.GetLength()); }
    void WriteValue(const CRect& rect) { WriteRect(m_os, rect); }
    void WriteValue(const CPoint& point) { m_os << '[' << point.x << ' ' << point.y << ']'; }

    std::ostream& m_os;
    int m_nDepth;
    char m_separator;
};

// Right edge from the later piece, the vertical extent of both.
void ExtendOcrRect(CRect& rect, const CRect& other)
{
    // The left edge stays, so pieces have to be added from left to right.
    rect.right = other.right;
    rect.top = std::min(rect.top, other.top);
    rect.bottom = std::max(rect.bottom, other.bottom);
}

} // namespace

void COcrSymbolResult::AppendText(const CString& text, const COcrSymbolResult& other)
{
    ExtendOcrRect(Rect, other.Rect);
    Recognized += text;
}

// A default record already holds "*" as its text, so merging into one keeps that star in front.
// Italic counts add up because IsMostlyItalic weighs their sum against the length of the joined
// text. With the larger Group winning, an unknown piece (-1) joined to a read one (1) gives 1.
void COcrSymbolResult::Merge(const COcrSymbolResult& other)
{
    AppendText(other.Recognized, other);
    Alternative += other.Alternative;
    Group = std::max(Group, other.Group);
    iItalic += other.iItalic;
}

// The step is a whole number of pixels, so the remainder of the width is lost at the right: 32
// pixels over 5 characters give a step of 6, and characters 3 and 4 span left + 18 to left + 30.
// Alternative, italic count, ink count and umlaut mark are not carried over; the piece has their
// defaults.
COcrSymbolResult COcrSymbolResult::SubResult(int nStart, int nCount) const
{
    const int nLength = Recognized.GetLength();
    const int nStep = nLength > 0 ? Rect.Width() / nLength : 0;
    COcrSymbolResult piece;
    piece.Recognized = Recognized.Mid(nStart, nCount);
    piece.Rect = Rect;
    piece.Rect.left = Rect.left + nStart * nStep;
    piece.Rect.right = piece.Rect.left + nCount * nStep;
    piece.Group = Group;
    piece.Line = Line;
    piece.sLine = sLine;
    return piece;
}

std::vector<COcrSymbolResult> COcrSymbolResult::SplitAtCharacters(const char* lpszSet) const
{
    const std::string_view set(lpszSet != nullptr ? lpszSet : "");
    const std::string_view text(Recognized.GetString(), static_cast<size_t>(Recognized.GetLength()));
    std::vector<COcrSymbolResult> pieces;
    int nRunStart = 0;
    // Empty runs are dropped, so neighbouring set characters, or one at either end of the text,
    // leave no empty piece between or beside them.
    auto closeRun = [&](int nEnd) {
        if (nEnd > nRunStart)
            pieces.push_back(SubResult(nRunStart, nEnd - nRunStart));
    };
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        if (set.find(text[static_cast<size_t>(i)]) == std::string_view::npos)
            continue;
        closeRun(i);
        pieces.push_back(SubResult(i, 1));
        nRunStart = i + 1;
    }
    closeRun(static_cast<int>(text.size()));
    // Reached for an empty text alone, since a non-empty one has closed a run or cut out a
    // character by now.
    if (pieces.empty())
        pieces.push_back(SubResult(0, 0));
    return pieces;
}

void COcrSymbolResult::Dump(std::ostream& os, int nDepth, bool bLineFeeds) const
{
    OcrFieldWriter field(os, nDepth, bLineFeeds);
    field("Rect: ", Rect);
    field("Recognized: ", Recognized);
    field("Alternative: ", Alternative);
    field("Group: ", Group);
    field("Line: ", Line);
    field("sLine: ", sLine);
    field("iItalic: ", iItalic);
    field("countBlack: ", countBlack);
    field("Umlaut: ", Umlaut);
    field("bInserted: ", bInserted);
}

void COcrSymbolList::Free()
{
    // clear() keeps the capacity; the second call asks for it to be released.
    m_results.clear();
    m_results.shrink_to_fit();
}

CRect COcrSymbolList::UnionRect() const
{
    CRect united;
    for (const COcrSymbolResult& result : m_results)
        united |= result.Rect;
    return united;
}

CString COcrSymbolList::JoinedText() const
{
    CString joined;
    for (const COcrSymbolResult& result : m_results) {
        joined += result.Recognized;
        joined += ' ';
    }
    return joined;
}

bool COcrSymbolList::IsMostlyItalic() const
{
    const auto nItalic = std::count_if(m_results.begin(), m_results.end(),
                                       [](const COcrSymbolResult& result) { return result.IsMostlyItalic(); });
    // Strictly more than half: 2 of 4 is not enough, and an empty list gives false.
    return 2 * static_cast<size_t>(nItalic) > m_results.size();
}

void COcrSymbolList::Dump(std::ostream& os, int nDepth, bool bLineFeeds) const
{
    OcrFieldWriter::Indent(os, nDepth) << "Rect: ";
    OcrFieldWriter::WriteRect(os, UnionRect());
    os << '\n';
    for (size_t i = 0; i < m_results.size(); ++i) {
        // With bLineFeeds a record already ends in a line feed, so this one leaves an empty line
        // between records.
        if (i > 0)
            os << '\n';
        m_results[i].Dump(os, nDepth + 1, bLineFeeds);
    }
}

bool COcrSymbolResult::IsOnLine(const CRect& rcLine, int nMeanHeight, const COcrSymbolResult& lastGlyph) const
{
    // After an unknown glyph, a candidate ending more than 2 pixels left of the line's right edge
    // is refused unless it contains a comma or full stop.
    if (rcLine.right - Rect.right > 2 && Recognized.FindOneOf(",.") < 0 && lastGlyph.IsUnknown())
        return false;
    // Also guards the division by nHeight below.
    const int nHeight = Rect.Height();
    if (nHeight == 0)
        return false;
    // The vertical overlap demanded, about a third of the smaller height: a line of 30 rows and a
    // glyph of 20 give 7.
    int e = int(0.35 * std::min(rcLine.Height(), nHeight));
    // Below 0.5 the glyph is more than twice the mean height, above 2 less than half of it. That
    // matters only across a gap of over 40 pixels, and flat or low marks on either side are exempt
    // because their height says little.
    const double dSizeRatio = double(nMeanHeight) / nHeight;
    if ((dSizeRatio < 0.5 || dSizeRatio > 2) && Rect.left - rcLine.right > 40 && Recognized.FindOneOf("-_,.") < 0 &&
        lastGlyph.Recognized.FindOneOf("-_,.") < 0)
        return false;
    // Small marks get 3 rows of slack, which can make e negative and permit a gap: a comma 5 rows
    // high has e = 1, then -2, so it may start 2 rows below the line's bottom.
    if (Recognized.FindOneOf("-_,.\"") >= 0 || lastGlyph.Recognized.FindOneOf("-_,.\"") >= 0)
        e -= 3;
    return rcLine.bottom >= Rect.top + e && rcLine.top <= Rect.bottom - e;
}

bool COcrSymbolResult::IsRaisedAfter(const CRect& rcLine) const
{
    const int nHeight = Rect.Height();
    return Rect.right > rcLine.right && Rect.bottom >= rcLine.top && Rect.top < rcLine.top &&
           nHeight < 0.75 * rcLine.Height() && (nHeight < 20 || Rect.left - rcLine.right < 2 * Rect.Width());
}

COcrLineInfo::COcrLineInfo(const COcrLineStats& stats, int nLineHeight)
    : nLine(stats.nLine)
    , nChar(stats.nChar)
    , rcLine(stats.rcLine)
    , group(stats.group)
    , AnchorPoint(stats.AnchorPoint)
    , lineHeight(nLineHeight)
{
}

void COcrLineInfo::Dump(std::ostream& os, int nDepth, bool bLineFeeds) const
{
    OcrFieldWriter field(os, nDepth, bLineFeeds);
    field("nLine: ", nLine);
    field("rcLine: ", rcLine);
    field("nChar: ", nChar);
    field("group: ", group);
    field("lineHeight: ", lineHeight);
    field("AnchorPoint: ", AnchorPoint);
}

namespace {

// Line comes first so that a line's records form one run, which the run-building steps depend on.
// Full ties keep their list order through the stable sort.
bool OcrLineOrderLess(const COcrSymbolResult& a, const COcrSymbolResult& b)
{
    if (a.Line != b.Line)
        return a.Line < b.Line;
    if (a.Rect.left != b.Rect.left)
        return a.Rect.left < b.Rect.left;
    return a.Rect.right < b.Rect.right;
}

void OffsetOcrLines(COcrSymbolList& list, int nOffset)
{
    for (COcrSymbolResult& result : list) {
        result.Line += nOffset;
        result.sLine += nOffset;
    }
}

} // namespace

void COcrResultStore::RemoveEmptySymbols()
{
    m_symbols.RemoveIf([](const COcrSymbolResult& symbol) { return symbol.Rect.IsRectEmpty(); });
}

void COcrResultStore::RemoveWordsWithoutSymbols()
{
    std::vector<int> lines;
    for (const COcrSymbolResult& symbol : m_symbols)
        lines.push_back(symbol.Line);
    // The symbols may still be unsorted here, and binary_search needs order. Without symbols, all
    // words go.
    std::sort(lines.begin(), lines.end());
    m_words.RemoveIf(
        [&lines](const COcrSymbolResult& word) { return !std::binary_search(lines.begin(), lines.end(), word.Line); });
}

void COcrResultStore::SortSymbols()
{
    m_symbols.StableSort(OcrLineOrderLess);
}

void COcrResultStore::SortWords()
{
    m_words.StableSort(OcrLineOrderLess);
}

// Needs SortSymbols first: a line scattered over several runs would get several infos. Existing
// infos are replaced, not extended.
void COcrResultStore::BuildLineInfos()
{
    std::vector<COcrLineStats> lines;
    for (int i = 0; i < m_symbols.GetCount(); ++i) {
        COcrSymbolResult& symbol = m_symbols[i];
        if (i == 0 || symbol.Line != m_symbols[i - 1].Line) {
            COcrLineStats& stats = lines.emplace_back(symbol);
            stats.nLine = symbol.Line;
            stats.nChar = 1;
        } else {
            lines.back().AddGlyph(symbol);
        }
        symbol.sLine = lines.back().nLine + 100;
    }
    m_lineInfos.clear();
    for (const COcrLineStats& stats : lines)
        m_lineInfos.emplace_back(stats, stats.LineHeight());
}

// Doubling the overlap avoids rounding: with a ending at 50 and b spanning 44 to 56, the overlap
// is 6 and 12 >= 12 removes b if a was retried. If both were retried, b is tested first. Pairs
// without a retried glyph stay. RemoveAt invalidates both references, so they are fetched anew on
// each pass.
void COcrResultStore::RemoveOverlappingSymbols()
{
    int i = 0;
    while (i + 1 < m_symbols.GetCount()) {
        const COcrSymbolResult& a = m_symbols[i];
        const COcrSymbolResult& b = m_symbols[i + 1];
        const int nOverlap = a.Rect.right - b.Rect.left;
        if (a.Line == b.Line && nOverlap > 0 && a.IsRetried() && 2 * nOverlap >= b.Rect.Width()) {
            m_symbols.RemoveAt(i + 1);
        } else if (a.Line == b.Line && nOverlap > 0 && b.IsRetried() && 2 * nOverlap >= a.Rect.Width()) {
            // B now stands at i; its follower is the next A.
            m_symbols.RemoveAt(i);
            ++i;
        } else {
            ++i;
        }
    }
}

// Needs sorted words and adds to the lists already there, so calling it twice on one store would
// duplicate them.
void COcrResultStore::BuildLineResults()
{
    for (int i = 0; i < m_words.GetCount(); ++i) {
        if (i == 0 || m_words[i].Line != m_words[i - 1].Line)
            m_lineResults.emplace_back();
        m_lineResults.back().Append(m_words[i]);
    }
}

int COcrResultStore::MaxLineNumber() const
{
    int nMax = -1;
    for (const COcrLineInfo& info : m_lineInfos)
        nMax = std::max(nMax, info.nLine);
    return nMax;
}

void COcrResultStore::OffsetLineNumbers(int nOffset)
{
    OffsetOcrLines(m_symbols, nOffset);
    OffsetOcrLines(m_words, nOffset);
    // The line results hold copies of the words, so shifting m_words does not reach them.
    for (COcrSymbolList& line : m_lineResults)
        OffsetOcrLines(line, nOffset);
    for (COcrLineInfo& info : m_lineInfos)
        info.nLine += nOffset;
}

// other must be a different store, since growing a list while iterating over it would invalidate
// the iteration.
void COcrResultStore::Append(const COcrResultStore& other)
{
    for (const COcrSymbolResult& symbol : other.m_symbols)
        m_symbols.Append(symbol);
    for (const COcrSymbolResult& word : other.m_words)
        m_words.Append(word);
    m_lineResults.insert(m_lineResults.end(), other.m_lineResults.begin(), other.m_lineResults.end());
    m_lineInfos.insert(m_lineInfos.end(), other.m_lineInfos.begin(), other.m_lineInfos.end());
}

void COcrResultStore::AppendRegion(COcrResultStore fresh)
{
    fresh.RemoveEmptySymbols();
    fresh.RemoveWordsWithoutSymbols();
    fresh.SortSymbols();
    fresh.SortWords();
    fresh.BuildLineInfos();
    fresh.RemoveOverlappingSymbols();
    fresh.BuildLineResults();
    const int nMax = MaxLineNumber();
    if (nMax > 0)
        fresh.OffsetLineNumbers(nMax);
    Append(fresh);
}

// The pointers lead into m_symbols, so appending, removing or sorting symbols makes them unusable.
std::vector<COcrSymbolResult*> COcrResultStore::GetSymbolsOfLine(int nLine)
{
    std::vector<COcrSymbolResult*> symbols;
    for (COcrSymbolResult& symbol : m_symbols) {
        if (symbol.Line == nLine)
            symbols.push_back(&symbol);
    }
    return symbols;
}

} // namespace tv
