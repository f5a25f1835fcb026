/*
 * Gathers what is known of a text line while its glyphs arrive one by one, and answers questions
 * about letter height, tall glyphs and descenders from it. The constructor seeds the line from one
 * glyph; AddGlyph may rewrite a glyph as an apostrophe or comma, numbers it and hands it to
 * Update, which folds it into the sums, height clusters and baseline points. The queries change
 * nothing and fall back to coarser data while the better is still missing. Means are kept as
 * integers and rounded down at each step, so the order of glyphs affects them.
 */
#include "Recognition/ocr/OcrLineStats.h"

#include "Recognition/ocr/PictureInterface.h"

#include <algorithm>
#include <cstdlib>

namespace tv {
namespace {

// Glyphs that say nothing about the line's letter size.
constexpr const char* NO_SIZE_CHARACTERS = "* .,-_'";
constexpr const char* SIGN_CHARACTERS = "()?!/=:;#$&";
constexpr const char* DESCENDER_LETTERS = "qypjgJQ";
constexpr const char* CAPITAL_LETTERS = "ABEFGHKMNRTY";
constexpr const char* X_HEIGHT_LETTERS = "aemn";
// Narrow letters and punctuation stay out of the mean size.
constexpr const char* NO_MEAN_CHARACTERS = "iIl* .,-_'";
constexpr const char* NO_ANCHOR_CHARACTERS = " .,-_";

} // namespace

// The height clusters stay empty here. A baseline x of 0 means that no suitable glyph has set the
// point yet, which Update and HasDescender rely on.
COcrLineStats::COcrLineStats(const COcrSymbolResult& glyph)
    : rcLine(glyph.Rect)
    , group(glyph.Group)
    , AnchorPoint(-1, -1)
    , lastGlyph(glyph)
    , ptBaseline1(0, glyph.Rect.bottom)
{
    const CString& text = glyph.Recognized;
    const int nHeight = glyph.Rect.Height();
    if (!HasOneOf(text, NO_SIZE_CHARACTERS) && glyph.IsRecognized()) {
        nMeanHeight = nHeight;
        nMeanWidth = glyph.Rect.Width();
        nChar = 1;
        AnchorPoint = glyph.Rect.TopLeft();
        if (!HasOneOf(text, DESCENDER_LETTERS))
            ptBaseline1 = CPoint(glyph.Rect.CenterPoint().x, glyph.Rect.bottom);
    }
    if (HasOneOf(text, CAPITAL_LETTERS)) {
        nCapitalCount = 1;
        nCapitalSum = nHeight;
    } else if (HasOneOf(text, X_HEIGHT_LETTERS)) {
        nXLetterCount = 1;
        nXLetterSum = nHeight;
    }
}

void COcrLineStats::AddGlyph(COcrSymbolResult& glyph)
{
    if (group < 0)
        group = glyph.Group;
    const int c = glyph.Rect.CenterPoint().y;
    const int dTop = std::abs(c - rcLine.top);
    const int dMiddle = std::abs(c - rcLine.CenterPoint().y);
    const int dBottom = std::abs(c - rcLine.bottom);
    // The centre lies nearer to an edge than to the middle. On a line from 100 to 140, a glyph
    // centred at 106 is 6 from the top and 14 from the middle, so it counts as high and can become
    // "'".
    if (dTop < dMiddle || dBottom < dMiddle) {
        const int nHeight = glyph.Rect.Height();
        if (double(nHeight) / glyph.Rect.Width() >= 1.5 && 0.8 * nMeanHeight >= nHeight) {
            glyph.Recognized = dTop < dMiddle ? "'" : ",";
            glyph.Group = 1;
        }
    }
    // Set before Update, which copies the whole glyph into lastGlyph.
    glyph.Line = nLine;
    Update(glyph);
}

void COcrLineStats::Update(const COcrSymbolResult& glyph)
{
    const CRect& rect = glyph.Rect;
    // An unread glyph can move only the right edge, and only if it spans the line's top edge.
    if (glyph.IsUnknown()) {
        if (rect.top < rcLine.top && rcLine.top < rect.bottom)
            rcLine.right = rect.right;
        return;
    }
    lastGlyph = glyph;
    const CString& text = glyph.Recognized;
    const int nHeight = rect.Height();
    if (!HasOneOf(text, NO_SIZE_CHARACTERS) && !HasOneOf(text, SIGN_CHARACTERS)) {
        UpdateHeightClusters(nHeight);
        if (!HasOneOf(text, DESCENDER_LETTERS)) {
            const CPoint bottom(rect.CenterPoint().x, rect.bottom);
            // Point 1 keeps the first suitable glyph and point 2 follows the latest, so the
            // baseline spans as much of the line as possible: bottoms at x = 50, 70 and 90 leave
            // the points at 50 and 90.
            if (ptBaseline2.x == ptBaseline1.x)
                ptBaseline1 = bottom;
            else
                ptBaseline2 = bottom;
        }
    }
    rcLine.right = std::max(rcLine.right, rect.right);
    if (HasOneOf(text, CAPITAL_LETTERS)) {
        ++nCapitalCount;
        nCapitalSum += nHeight;
    } else if (HasOneOf(text, X_HEIGHT_LETTERS)) {
        ++nXLetterCount;
        nXLetterSum += nHeight;
    }
    // The line's top and bottom follow the latest glyph that enters the mean; they are not the
    // extremes of all glyphs.
    if (!HasOneOf(text, NO_MEAN_CHARACTERS) && nHeight > 4) {
        const int n = nChar;
        nMeanHeight = (nMeanHeight * n + nHeight) / (n + 1);
        nMeanWidth = (nMeanWidth * n + rect.Width()) / (n + 1);
        rcLine.top = rect.top;
        rcLine.bottom = rect.bottom;
        nChar = n + 1;
    }
    if (AnchorPoint.x < 0 && !HasOneOf(text, NO_ANCHOR_CHARACTERS))
        AnchorPoint = rect.TopLeft();
}

// Keeps the lower mean L and upper mean U with their counts. A height joins the nearer cluster, a
// tie going to the upper, unless it lies so far outside that the two must become one.
void COcrLineStats::UpdateHeightClusters(int h)
{
    int& L = nLowerHeight;
    int& U = nUpperHeight;
    int& nL = nLowerCount;
    int& nU = nUpperCount;
    const auto addToUpper = [&] {
        U = (U * nU + h) / (nU + 1);
        ++nU;
    };
    const auto addToLower = [&] {
        L = nL == 0 ? h : (L * nL + h) / (nL + 1);
        ++nL;
    };
    if (h < 8)
        return;
    if (U == 0) {
        ++nU;
        U = h;
        return;
    }
    if (L == 0) {
        if (h > U) {
            L = U;
            U = h;
        } else {
            L = h;
        }
        ++nL;
    }
    if (h > U) {
        if (h - U < U - L) {
            addToUpper();
        } else {
            // The old clusters become the lower one; h starts the upper.
            L = nL == 0 ? U : (L * nL + U * nU) / (nL + nU);
            nL += nU;
            U = h;
            nU = 1;
        }
    } else if (h < L) {
        if (L - h < U - L) {
            addToLower();
        } else {
            U = (L * nL + U * nU) / (nL + nU);
            nU += nL;
            L = h;
            nL = 1;
        }
    } else if (h - L >= U - h) {
        addToUpper();
    } else {
        addToLower();
    }
}

int COcrLineStats::LineHeight() const
{
    // The capitals count only while their mean is below twice the upper cluster. A line with just
    // its seed glyph has no cluster yet and ends at the last return.
    if (nCapitalCount > 0 && 2 * nUpperHeight > nCapitalSum / nCapitalCount)
        return RoundValue(double(nCapitalSum) / nCapitalCount);
    if (nUpperCount > 0 && nUpperHeight > 1.2 * nLowerHeight)
        return RoundValue(nUpperHeight);
    return RoundValue(nMeanHeight * 1.029 + 0.2);
}

// Five capitals are enough to compare with their mean. Otherwise clusters more than 20% apart
// decide by the nearer one, a tie being not tall. With neither, the heights cannot be told apart
// and one capital on the line makes every glyph tall.
bool COcrLineStats::IsTallGlyph(const COcrSymbolResult& glyph) const
{
    const int nHeight = glyph.Rect.Height();
    if (nCapitalCount >= 5)
        return nHeight >= 0.9 * nCapitalSum / nCapitalCount;
    if (nUpperHeight - nLowerHeight > 0.2 * nLowerHeight)
        return std::abs(nLowerHeight - nHeight) > std::abs(nUpperHeight - nHeight);
    return nCapitalCount > 0;
}

// Uses the sloped baseline if both points are set, then the single point, then the line's bottom
// edge. With a baseline, the glyph must reach at least 5 pixels below it.
bool COcrLineStats::HasDescender(const COcrSymbolResult& glyph) const
{
    const CRect& rect = glyph.Rect;
    if (ptBaseline2.x != 0)
        return BaselineAt(rect.CenterPoint().x) + 5 <= rect.bottom;
    if (ptBaseline1.x != 0)
        return rect.bottom >= ptBaseline1.y + 5;
    return std::abs(rect.bottom - rcLine.bottom) >= 0.1 * rect.Height();
}

double COcrLineStats::BaselineAt(int x) const
{
    const CPoint& p1 = ptBaseline1;
    const CPoint& p2 = ptBaseline2;
    if (x == -1)
        return p1.y;
    // Two glyphs centred one above the other give no slope.
    if (p2.x == p1.x)
        return (p1.y + p2.y) / 2.0;
    // The cast comes before the division, so a slight slope is not cut to 0: through (50, 100) and
    // (150, 104), x = 100 gives 200 / 100 + 100 = 102.
    return double((p2.y - p1.y) * (x - p1.x)) / (p2.x - p1.x) + p1.y;
}

} // namespace tv
