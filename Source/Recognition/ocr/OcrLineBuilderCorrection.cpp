// The line builder's corrections by glyph: broken letters merged, flat
// signs found, each glyph checked against its line's geometry.

#include "Recognition/ocr/OcrLineBuilder.h"

#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/ocr/OcrRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tv {
namespace {

// Looks at the first character alone: "*a" matches the set "lI*", "al" does not, and empty text
// matches nothing.
bool BeginsWithOneOf(const CString& text, const char* lpszSet)
{
    return !text.IsEmpty() && text.Left(1).FindOneOf(lpszSet) == 0;
}

// Whether the rectangle of the image, at (x0, y0) on it, holds paper that no
// path of paper joins to the rectangle's border (the eye of an "e").
// Pixels off the image count as paper.
bool EnclosesPaper(CImage& image, const CRect& rect, int x0, int y0)
{
    const int w = rect.Width();
    const int h = rect.Height();
    // Below 3 pixels either way each pixel lies on the border, so nothing can be enclosed.
    if (w < 3 || h < 3)
        return false;
    const auto isInk = [&](int i, int j) {
        const int x = x0 + i;
        const int y = y0 + j;
        // The bounds are tested before GetPixel, so a rectangle reaching past the image is never
        // read there.
        return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && image.GetPixel(x, y) != 0;
    };
    // Paper reached from the border, flooded through 4-neighbours.
    std::vector<char> reached(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    std::vector<int> open;
    const auto reach = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= w || j >= h)
            return;
        // With w = 10, pixel (3, 2) becomes 23, and the loop below gets it back as 23 % 10 and 23
        // / 10.
        const int k = j * w + i;
        if (reached[static_cast<size_t>(k)] || isInk(i, j))
            return;
        // Marked before it is pushed, so a pixel enters the stack at most once and the flood ends.
        reached[static_cast<size_t>(k)] = 1;
        open.push_back(k);
    };
    for (int i = 0; i < w; ++i) {
        reach(i, 0);
        reach(i, h - 1);
    }
    for (int j = 0; j < h; ++j) {
        reach(0, j);
        reach(w - 1, j);
    }
    while (!open.empty()) {
        const int k = open.back();
        open.pop_back();
        const int i = k % w;
        const int j = k / w;
        reach(i - 1, j);
        reach(i + 1, j);
        reach(i, j - 1);
        reach(i, j + 1);
    }
    // Border paper was reached by the seeds, so the inner pixels are enough. Since the flood does
    // not move diagonally, a stroke whose pixels touch only at corners still closes an eye.
    for (int j = 1; j + 1 < h; ++j)
        for (int i = 1; i + 1 < w; ++i)
            if (!reached[static_cast<size_t>(j * w + i)] && !isInk(i, j))
                return true;
    return false;
}

} // namespace

// On success a becomes the merged glyph, but b stays in the list for the caller to remove. On a
// score of 0 both are unchanged.
double COcrLineBuilder::RecognizeMerged(COcrSymbolResult& a, COcrSymbolResult& b)
{
    CImage* pImage = m_pRecognizer->GetSecondaryImage();
    if ((a.IsLaterPiece() && b.IsLaterPiece()) || !pImage)
        return 0;
    CRect merged;
    merged.UnionRect(a.Rect, b.Rect);
    // Glyph rectangles and the image have different origins: with the origin at (100, 200), a
    // merged corner at (130, 250) is read at (30, 50).
    const CPoint origin = m_pRecognizer->GetSecondaryOrigin();
    COcrSymbolResult read;
    int count = 0;
    const double dScore = m_pRecognizer->RecognizeGlyph(pImage, merged, read, false, false, count,
                                                        merged.left - origin.x, merged.top - origin.y);
    if (dScore > 0) {
        a.Group = 1;
        a.Rect = merged;
        // The alternative belonged to the piece. Left in place, an "l" or "9" there could make
        // CorrectGlyph turn the merged letter into a comma.
        a.Alternative = CString();
        a.Recognized = read.Recognized;
    }
    return dScore;
}

void COcrLineBuilder::MergeBrokenGlyphs()
{
    COcrSymbolList& symbols = m_pStore->GetSymbols();
    int i = 0;
    while (i + 1 < symbols.GetCount()) {
        // These references are good only until RemoveAt shifts the list, so each branch finishes
        // with them first.
        COcrSymbolResult& a = symbols[i];
        COcrSymbolResult& b = symbols[i + 1];
        const COcrLineStats* pLine = FindLine(a.Line);
        if (a.Line != b.Line || !pLine) {
            ++i;
            continue;
        }
        const int nWidthA = a.Rect.Width();
        const int nWidthB = b.Rect.Width();
        const int nGap = b.Rect.left - a.Rect.right;
        // The gap with its sign turned: A ending at 30 and B spanning 24 to 34 give a gap of -6
        // and an overlap of 6, over half of B's width of 10.
        const int nOverlap = a.Rect.right - b.Rect.left;
        bool bRemoveB = false;
        if (a.IsRetried() && b.Rect.left < a.Rect.right && nOverlap >= nWidthB / 2) {
            // A retried glyph that covers half of its neighbour's width replaces it without
            // another reading.
            bRemoveB = true;
        } else if (b.IsRetried() && b.Rect.left < a.Rect.right && nOverlap >= nWidthA / 2) {
            b.Rect.UnionRect(a.Rect, b.Rect);
            // B takes A's place and is the next A.
            symbols.RemoveAt(i);
            continue;
        } else if (a.IsUnknown() && nGap < 5 && (b.IsUnknown() || nWidthB < 2 * nWidthA)) {
            // The pair is joined only if the union can be read; a score of 0 leaves both glyphs
            // for the later passes.
            bRemoveB = RecognizeMerged(a, b) > 0;
        } else if (BeginsWithOneOf(a.Recognized, "lI") && BeginsWithOneOf(b.Recognized, "lI*") &&
                   a.Rect.Height() > 0 && double(b.Rect.Height()) / a.Rect.Height() < 0.7 && nGap <= nWidthA) {
            // A stroke followed by a clearly shorter piece, such as 20 against 30 high (0.67), may
            // be one letter broken in two.
            bRemoveB = RecognizeMerged(a, b) > 0;
        } else if (BeginsWithOneOf(a.Recognized, "lI") && BeginsWithOneOf(b.Recognized, "lI") && !pLine->IsTallGlyph(a) &&
                   !pLine->IsTallGlyph(b) && nGap <= nWidthA) {
            // Two strokes that the line's statistics do not class as tall may be the halves of one
            // letter.
            bRemoveB = RecognizeMerged(a, b) > 0;
        }
        if (bRemoveB)
            symbols.RemoveAt(i + 1);
        // After a removal the glyph that followed B is the next A.
        ++i;
    }
}

void COcrLineBuilder::FixFlatSigns()
{
    COcrSymbolList& symbols = m_pStore->GetSymbols();
    // A flat the classifier rejected inside a chord name.
    std::vector<int> seen;
    // Each line is handled once, at its first glyph; seen keeps its other glyphs from starting the
    // search again.
    for (int nFirst = 0; nFirst < symbols.GetCount(); ++nFirst) {
        const int nLine = symbols[nFirst].Line;
        if (std::find(seen.begin(), seen.end(), nLine) != seen.end())
            continue;
        seen.push_back(nLine);
        std::vector<int> glyphs;
        // The glyph each character of the joined text comes from.
        std::vector<int> owners;
        CString joined;
        for (int i = nFirst; i < symbols.GetCount(); ++i) {
            if (symbols[i].Line != nLine)
                continue;
            glyphs.push_back(i);
            joined += symbols[i].Recognized;
            // Glyphs "A", "*" and "maj" give the owners 0, 1, 2, 2, 2, so a position found in the
            // joined text leads back to a glyph even where one glyph holds several characters.
            owners.insert(owners.end(), static_cast<size_t>(symbols[i].Recognized.GetLength()), int(glyphs.size()) - 1);
        }
        // Just the first match in a line is treated, and "E*maj" is looked for only when "A*maj"
        // is absent.
        int k = joined.Find("A*maj");
        if (k < 0)
            k = joined.Find("E*maj");
        const int nOwner = k < 0 ? -1 : owners[static_cast<size_t>(k)];
        if (nOwner < 0 || nOwner + 1 >= static_cast<int>(glyphs.size()))
            continue;
        const COcrSymbolResult& t = symbols[glyphs[static_cast<size_t>(nOwner)]];
        COcrSymbolResult& u = symbols[glyphs[static_cast<size_t>(nOwner) + 1]];
        // The sign must start less than half its width past the letter: after a letter ending at
        // 50, a sign 12 wide has to start before 56.
        if (u.IsUnknown() && t.Rect.right + u.Rect.Width() / 2 > u.Rect.left) {
            u.Recognized = "%";
            u.Group = 3;
        }
    }
    // A flat read as its stem ("'") inside an unknown bowl.
    int i = 0;
    while (i + 1 < symbols.GetCount()) {
        COcrSymbolResult& p = symbols[i];
        const COcrSymbolResult& q = symbols[i + 1];
        if (p.Line == q.Line && FindLine(p.Line) && p.Recognized == "'" && q.Recognized == "*" &&
            p.Rect.left >= q.Rect.left && p.Rect.right <= q.Rect.right) {
            p.Recognized = "%";
            p.Group = 3;
            p.Rect.UnionRect(p.Rect, q.Rect);
            // RereadGlyph compares this count with the ink in the rectangle; without the bowl's
            // share the enlarged glyph would seem to have missed ink.
            p.countBlack += q.countBlack;
            symbols.RemoveAt(i + 1);
        } else {
            ++i;
        }
    }
}

void COcrLineBuilder::RereadGlyph(COcrSymbolResult& glyph)
{
    CImage* pImage = m_pRecognizer->GetSecondaryImage();
    if (!pImage)
        return;
    const CPoint origin = m_pRecognizer->GetSecondaryOrigin();
    const int x = glyph.Rect.left - origin.x;
    const int y = glyph.Rect.top - origin.y;
    // One percent of extra ink is tolerated: for a blob of 200 pixels, 202 counted give 199.98 and
    // no new reading, while 203 give 200.97 and one.
    if (0.99 * COcrRecognizer::CountInk(pImage, glyph.Rect, x, y) <= glyph.countBlack)
        return;
    // The reading works on a copy and only the text is taken over, so the glyph keeps its
    // rectangle, group and ink count.
    CRect rect = glyph.Rect;
    COcrSymbolResult read;
    int count = 0;
    if (m_pRecognizer->RecognizeGlyph(pImage, rect, read, false, false, count, x, y) > 0)
        glyph.Recognized = read.Recognized;
}

// The order of the tests matters: shape marks, commas and specks return early, and the letter
// tests after them see text that an earlier step or a new reading may have changed.
void COcrLineBuilder::CorrectGlyph(const COcrLineStats& line, COcrSymbolResult& glyph)
{
    const CRect& rect = glyph.Rect;
    const CRect& rcLine = line.rcLine;
    const CPoint& p1 = line.ptBaseline1;
    const CPoint& p2 = line.ptBaseline2;
    const int h = rect.Height();
    const CPoint c = rect.CenterPoint();
    const int nLineMiddle = rcLine.CenterPoint().y;
    const bool bNearBottom = std::abs(c.y - rcLine.bottom) < std::abs(c.y - nLineMiddle);

    // A dash on the baseline is an underscore.
    if (glyph.Recognized == "-") {
        // The tolerance depends on how well the baseline is known. For a dash 3 high and a
        // baseline at 200, the bottom must lie below 197 with two points, but below 191 with one.
        if ((p2.x != 0 && rect.bottom > line.BaselineAt(c.x) - h) ||
            (p2.x == 0 && p1.y != 0 && rect.bottom > p1.y - 3 * h) ||
            (p2.x == 0 && p1.y == 0 && bNearBottom && std::abs(rect.bottom - rcLine.bottom) < h))
            glyph.Recognized = "_";
    }
    // A dot above the baseline is no full stop.
    if (glyph.Recognized == ".") {
        bool bStays = true;
        if (p2.x != 0)
            bStays = rect.bottom > line.BaselineAt(c.x) - h;
        else if (p1.x != 0)
            bStays = rect.bottom > p1.y - h;
        else if (std::abs(c.y - nLineMiddle) > std::abs(c.y - rcLine.bottom))
            bStays = std::abs(rect.bottom - rcLine.bottom) < h;
        if (!bStays)
            glyph.Recognized = "*";
    }
    if (glyph.IsUnknown()) {
        // Width decides before shape: with a mean width of 20, up to 11 is narrow and 30 or more
        // is wide, and only widths between them are tested for descender and height.
        const int w = rect.Width();
        if (w <= 0.55 * line.nMeanWidth)
            glyph.Recognized = "~";
        else if (w >= 1.5 * line.nMeanWidth)
            glyph.Recognized = "*";
        else if (line.HasDescender(glyph))
            glyph.Recognized = "$";
        else if (line.IsTallGlyph(glyph))
            glyph.Recognized = "^";
        else
            glyph.Recognized = "@";
        return;
    }
    // A small glyph hanging below the baseline is a comma. With a mean height of 30 and a baseline
    // at 200, one 20 high qualifies if its bottom is below 206.
    if ((HasOneOf(glyph.Recognized, "l9y5") || HasOneOf(glyph.Alternative, "l9y5")) && h <= 0.8 * line.nMeanHeight &&
        rect.bottom > BaselineY(line, c.x) + 0.3 * h) {
        glyph.Recognized = ",";
        return;
    }
    // Under 12 high at a mean height of 30, only the listed punctuation keeps its reading.
    if (h < 0.4 * line.nMeanHeight && !HasOneOf(glyph.Recognized, "._-',")) {
        glyph.Recognized = "*";
        return;
    }
    // A tall letter as small as x-height, or a descender on a letter without
    // one, may be a letter the blob grouping cut short.
    if (HasOneOf(glyph.Recognized, "QWERTYUIOPASDFGHJKLZXCVBNMqtypdfghklb")) {
        // The average needs at least two capitals; otherwise the line's nUpperHeight stands in. An
        // average of 31 gives 20.67, rounded up to 21, so glyphs up to 21 high are read again.
        const double x = line.nCapitalCount > 1 ? double(line.nCapitalSum) / line.nCapitalCount : line.nUpperHeight;
        if (std::ceil(2 * x / 3) >= h)
            RereadGlyph(glyph);
    }
    if (!HasOneOf(glyph.Recognized, "qypjgf)(") && line.HasDescender(glyph))
        RereadGlyph(glyph);
    if (glyph.Recognized == "p" && line.nChar >= 2 && !line.HasDescender(glyph))
        glyph.Recognized = "P";
    // These letters have the same shape in both cases, so height against the line has to tell them
    // apart.
    if (HasOneOf(glyph.Recognized, "cosuvxzw") && line.IsTallGlyph(glyph))
        glyph.Recognized.MakeUpper();
    // The ball end of a bold "c" makes it look like an "e", but it has no eye.
    if (glyph.Recognized == "e") {
        CImage* pImage = m_pRecognizer->GetSecondaryImage();
        const CPoint origin = m_pRecognizer->GetSecondaryOrigin();
        // Without an image the "e" stays, as there is nothing to look for an eye in.
        if (pImage && !EnclosesPaper(*pImage, rect, rect.left - origin.x, rect.top - origin.y))
            glyph.Recognized = "c";
    }
}

} // namespace tv
