#pragma once
// The running statistics of one text line of the own text engine: its
// rectangle, two clusters of glyph heights (x-height and tall letters), the
// mean heights of capitals and x-height letters, the mean glyph size and two
// points of the baseline. They tell which glyph is tall or descends and how
// high the line's letters are. The first five fields are those of a line
// info.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Recognition/ocr/OcrResultStore.h"

namespace tv {

// The text holds a character of the set.
inline bool HasOneOf(const CString& text, const char* lpszSet)
{
    return text.FindOneOf(lpszSet) >= 0;
}

class COcrLineStats {
public:
    // A line seeded from one glyph; its number is the caller's to set.
    explicit COcrLineStats(const COcrSymbolResult& glyph);

    // Puts the glyph on the line: a short narrow glyph off the line's centre
    // becomes "'" or ","; the glyph takes the line's number and updates the
    // statistics.
    void AddGlyph(COcrSymbolResult& glyph);
    void Update(const COcrSymbolResult& glyph);
    // Heights below 8 are ignored.
    void UpdateHeightClusters(int nHeight);

    // The capitals' mean height, the upper cluster, or the mean glyph height,
    // whichever the line's letters support.
    int LineHeight() const;
    bool IsTallGlyph(const COcrSymbolResult& glyph) const;
    bool HasDescender(const COcrSymbolResult& glyph) const;
    // The baseline's y at x through the two baseline points; point 1's y for
    // x = -1, and the mean of both y when the points share their x.
    double BaselineAt(int x) const;

    int nLine = 0;
    // Glyphs that entered the mean size.
    int nChar = 0;
    CRect rcLine;
    // The status of the first glyph.
    int group = 0;
    // The top-left corner of the first glyph that is neither punctuation nor
    // blank; (-1, -1) while none.
    CPoint AnchorPoint;
    // Running means of the glyph heights, about x-height and tall letters.
    int nLowerHeight = 0;
    int nUpperHeight = 0;
    int nLowerCount = 0;
    int nUpperCount = 0;
    int nCapitalSum = 0;
    int nCapitalCount = 0;
    int nXLetterSum = 0;
    int nXLetterCount = 0;
    int nMeanWidth = 0;
    int nMeanHeight = 0;
    // The last recognised glyph added.
    COcrSymbolResult lastGlyph;
    // Glyph bottoms (centre x, bottom); (0, 0) while unset.
    CPoint ptBaseline1;
    CPoint ptBaseline2;
};

} // namespace tv
