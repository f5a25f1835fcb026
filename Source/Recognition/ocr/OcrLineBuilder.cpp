/*
 * Groups recognised glyphs into text lines and runs the passes that turn them into words, line
 * results and line infos. Run drives the work: BuildLines fills m_lines and gives the glyphs their
 * line numbers, then the later passes edit the store's symbol list in place. Several of them
 * compare neighbouring glyphs, so the list has to be ordered line by line first. A glyph's Line is
 * the number its line got when it was opened, while sLine is that line's rank from top to bottom.
 */
#include "Recognition/ocr/OcrLineBuilder.h"

#include "Recognition/ocr/OcrRecognizer.h"

#include <algorithm>

namespace tv {
namespace {

// The rows two rectangles share; negative when they are apart.
int VerticalOverlap(const CRect& a, const CRect& b)
{
    // Rows 10 to 30 and 25 to 40 share 5; rows 10 to 20 and 25 to 40 give -5.
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
}

constexpr int FIRST_SORTED_LINE = 101;

} // namespace

bool HasOcrCharacter(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        // A plain char may be signed; codes from 0x80 up would then be negative and match none of
        // the tests.
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '&' || ch == '%' ||
            ch == 0x80 || ch == 0x85 || ch == 0x86 || ch == 0x8A || ch == 0x9A || ch == 0x9F || ch == 0xA7)
            return true;
    }
    return false;
}

COcrLineBuilder::COcrLineBuilder(COcrRecognizer* pRecognizer)
    : m_pRecognizer(pRecognizer)
    , m_pStore(&pRecognizer->GetResultStore())
{
}

void COcrLineBuilder::Run()
{
    // The words and line results are rebuilt from the whole symbol list.
    m_pStore->GetWords().Clear();
    m_pStore->GetLineResults().clear();
    BuildLines();
    COcrSymbolList& symbols = m_pStore->GetSymbols();
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const COcrSymbolResult& a, const COcrSymbolResult& b) { return a.sLine < b.sLine; });
    MarkLinesWithoutText();
    MergeBrokenGlyphs();
    RemoveDuplicates();
    FixFlatSigns();
    BuildWords();
    BuildLineResults();
    BuildLineInfos();
}

void COcrLineBuilder::BuildLines()
{
    m_lines.clear();
    COcrSymbolList& symbols = m_pStore->GetSymbols();
    for (COcrSymbolResult& glyph : symbols) {
        glyph.Line = 0;
        COcrLineStats* pChosen = nullptr;
        COcrLineStats* pWeak = nullptr;
        int nBest = 1000;
        int nWeak = 1000;
        for (COcrLineStats& line : m_lines) {
            // Negative when the glyph starts left of the line's right end. The start value of 1000
            // keeps out lines that far away or farther.
            const int d = glyph.Rect.left - line.rcLine.right;
            if (glyph.IsOnLine(line.rcLine, line.nMeanHeight, line.lastGlyph)) {
                // After a last glyph 40 high, a recognised glyph of height 13 is refused here, as
                // 40 > 39.
                if (line.group == -1 && glyph.IsRecognized() && line.lastGlyph.Rect.Height() > 3 * glyph.Rect.Height())
                    continue;
                if (d >= nBest)
                    continue;
                if (pChosen && pChosen->lastGlyph.IsUnknown() &&
                    (line.lastGlyph.IsUnknown() ||
                     (line.lastGlyph.Recognized == "l" && line.rcLine.Height() > 2 * glyph.Rect.Height())))
                    continue;
                // A nearer line takes over only if it shares at least half as many rows with the
                // glyph: against 12 rows, 6 are enough.
                if (!pChosen ||
                    2 * VerticalOverlap(line.rcLine, glyph.Rect) >= VerticalOverlap(pChosen->rcLine, glyph.Rect)) {
                    pChosen = &line;
                    nBest = d;
                }
            } else if (glyph.IsRaisedAfter(line.rcLine) && d < nWeak) {
                nWeak = d;
                pWeak = &line;
            }
        }
        if (pChosen) {
            pChosen->AddGlyph(glyph);
        } else if (pWeak) {
            pWeak->AddGlyph(glyph);
        } else if (glyph.IsRecognized()) {
            COcrLineStats& line = m_lines.emplace_back(glyph);
            line.nLine = static_cast<int>(m_lines.size());
            glyph.Line = line.nLine;
        }
    }
    // After this sort a line's number no longer tells its position in m_lines, so lines are looked
    // up through FindLine.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const COcrLineStats& a, const COcrLineStats& b) {
        return a.ptBaseline1.y < b.ptBaseline1.y;
    });
    COcrSymbolList sorted;
    for (size_t k = 0; k < m_lines.size(); ++k) {
        for (COcrSymbolResult& glyph : symbols) {
            if (glyph.Line == m_lines[k].nLine) {
                glyph.sLine = FIRST_SORTED_LINE + static_cast<int>(k);
                sorted.Append(glyph);
            }
        }
    }
    symbols = sorted;
}

double COcrLineBuilder::BaselineY(const COcrLineStats& line, int x)
{
    return line.ptBaseline2.x != 0 ? line.BaselineAt(x) : line.ptBaseline1.y;
}

const COcrLineStats* COcrLineBuilder::FindLine(int nLine) const
{
    const auto it =
        std::find_if(m_lines.begin(), m_lines.end(), [nLine](const COcrLineStats& line) { return line.nLine == nLine; });
    return it == m_lines.end() ? nullptr : &*it;
}

void COcrLineBuilder::MarkLinesWithoutText()
{
    COcrSymbolList& symbols = m_pStore->GetSymbols();
    int nStart = 0;
    while (nStart < symbols.GetCount()) {
        int nEnd = nStart;
        bool bText = false;
        // HasOcrCharacter has to stand left of the ||. With bText first, the increment would be
        // skipped once text was found and the loop would not end.
        while (nEnd < symbols.GetCount() && symbols[nEnd].Line == symbols[nStart].Line)
            bText = HasOcrCharacter(symbols[nEnd++].Recognized) || bText;
        // The last line is left as it is.
        if (!bText && nEnd < symbols.GetCount())
            for (int i = nStart; i < nEnd; ++i)
                symbols[i].Group = -1;
        nStart = nEnd;
    }
}

void COcrLineBuilder::RemoveDuplicates()
{
    COcrSymbolList& symbols = m_pStore->GetSymbols();
    int p = 0;
    int g = 1;
    while (g < symbols.GetCount()) {
        const CRect& rg = symbols[g].Rect;
        CRect common;
        common.IntersectRect(symbols[p].Rect, rg);
        // The share is measured against the later glyph: 150 common pixels out of its 200 give
        // 0.75, so it is dropped. An empty rectangle fails the area test, which also avoids
        // dividing by zero.
        const double dArea = double(rg.Width()) * rg.Height();
        if (symbols[g].Recognized == symbols[p].Recognized && dArea > 0 &&
            double(common.Width()) * common.Height() / dArea >= 0.7) {
            // g now names the following glyph while p stays, so a run of copies shrinks to its
            // first.
            symbols.RemoveAt(g);
        } else {
            p = g++;
        }
    }
}

void COcrLineBuilder::BuildLineInfos()
{
    COcrLineInfos& infos = m_pStore->GetLineInfos();
    infos.clear();
    for (const COcrLineStats& line : m_lines)
        infos.emplace_back(line, line.LineHeight());
}

} // namespace tv
