#pragma once
// The own text engine's last stage: after all glyphs of a page or region are
// committed, it groups them into text lines, corrects them with the lines'
// geometry (re-reading broken letters, writing unreadable glyphs as shape
// marks), and fills the result store's words, line results and line infos.
//
// Shape marks for unknown glyphs: '~' narrow, '*' wide, '$' descending, '^'
// tall, '@' x-height; '%' is the flat sign.
//
// Made on the stack per run, single-threaded with its recogniser.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/ocr/OcrLineStats.h"
#include "Recognition/ocr/OcrResultStore.h"

#include <vector>

namespace tv {

class COcrRecognizer;

// The text holds a character the glyph recogniser can read: a letter, a
// digit, '&', '%' or one of its Mac OS Roman letters.
bool HasOcrCharacter(const CString& text);

class COcrLineBuilder {
public:
    explicit COcrLineBuilder(COcrRecognizer* pRecognizer);

    void SetRegion(const CRect& rcRegion) { m_rcRegion = rcRegion; }
    const CRect& GetRegion() const { return m_rcRegion; }

    // Lines, corrections, words, line results and line infos from the
    // store's symbol list. The words and line results are rebuilt from the
    // whole list, so they are emptied first.
    void Run();

    // Groups the symbol list into lines and rebuilds it line by line in
    // top-to-bottom order; glyphs on no line leave it.
    void BuildLines();
    // Reads the union of two glyphs as one on the region image; a read
    // glyph goes into a. The score, 0 when nothing was read.
    double RecognizeMerged(COcrSymbolResult& a, COcrSymbolResult& b);

    // The lines in top-to-bottom order once BuildLines has run.
    const std::vector<COcrLineStats>& GetLines() const { return m_lines; }

private:
    // A word: indices of its glyphs in the symbol list, in list order.
    using Word = std::vector<int>;

    // The line's baseline at x; point 1's y while the line has one point.
    static double BaselineY(const COcrLineStats& line, int x);
    // The statistics of the line with that number; null for none.
    const COcrLineStats* FindLine(int nLine) const;
    // The glyphs of lines that hold no readable character become unknown.
    void MarkLinesWithoutText();
    // Pieces of one letter read as one; re-read where the classifier split.
    void MergeBrokenGlyphs();
    void RemoveDuplicates();
    void FixFlatSigns();
    void CorrectGlyph(const COcrLineStats& line, COcrSymbolResult& glyph);
    // Reads the glyph again on the region image when the region holds more
    // ink there than the blob did.
    void RereadGlyph(COcrSymbolResult& glyph);
    void BuildWords();
    // Cuts the word at its first wide gap; the glyphs from the cut on.
    Word SplitWord(Word& word) const;
    COcrSymbolResult MergeWord(const Word& word, const COcrLineStats& line) const;
    void BuildLineResults();
    void BuildLineInfos();

    COcrRecognizer* m_pRecognizer;
    CRect m_rcRegion;
    COcrResultStore* m_pStore;
    std::vector<COcrLineStats> m_lines;
};

} // namespace tv
