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

void COcrSymbolResult::Merge(const COcrSymbolResult& other)
{
    AppendText(other.Recognized, other);
    Alternative += other.Alternative;
    Group = std::max(Group, other.Group);
    iItalic += other.iItalic;
}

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
    return 2 * static_cast<size_t>(nItalic) > m_results.size();
}

void COcrSymbolList::Dump(std::ostream& os, int nDepth, bool bLineFeeds) const
{
    OcrFieldWriter::Indent(os, nDepth) << "Rect: ";
    OcrFieldWriter::WriteRect(os, UnionRect());
    os << '\n';
    for (size_t i = 0; i < m_results.size(); ++i) {
        if (i > 0)
            os << '\n';
        m_results[i].Dump(os, nDepth + 1, bLineFeeds);
    }
}

bool COcrSymbolResult::IsOnLine(const CRect& rcLine, int nMeanHeight, const COcrSymbolResult& lastGlyph) const
{
    if (rcLine.right - Rect.right > 2 && Recognized.FindOneOf(",.") < 0 && lastGlyph.IsUnknown())
        return false;
    const int nHeight = Rect.Height();
    if (nHeight == 0)
        return false;
    int e = int(0.35 * std::min(rcLine.Height(), nHeight));
    const double dSizeRatio = double(nMeanHeight) / nHeight;
    if ((dSizeRatio < 0.5 || dSizeRatio > 2) && Rect.left - rcLine.right > 40 && Recognized.FindOneOf("-_,.") < 0 &&
        lastGlyph.Recognized.FindOneOf("-_,.") < 0)
        return false;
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

} // namespace tv
