#pragma once
// Turns the text lines a text engine read from a page into score objects
// through the engine's page score builder, line by line: chord symbols,
// the fixed score words (dynamics, hairpin, tempo and jump words, trills,
// ottavas), lyrics spread over a staff's notes as verses, and free text.
// It runs on the recognition worker's thread after the symbol passes, so
// it can ask the page's location managers what they already found. It
// keeps no state between calls: the words' used flags (bInserted) and the
// builder's staff entries carry what one line leaves for the next.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CLocMgrSet;
class COcrSymbolList;
class CTextOcr;

class COcrInterpreter {
public:
    // The engine whose line results, line infos and builder it reads.
    explicit COcrInterpreter(CTextOcr* pEngine);
    virtual ~COcrInterpreter() = default;
    COcrInterpreter(const COcrInterpreter&) = delete;
    COcrInterpreter& operator=(const COcrInterpreter&) = delete;

    // Every line of the engine, in list order. Nothing happens without a
    // builder or on a page without staves. The set may be null: nothing
    // located then.
    void Interpret(CLocMgrSet* pLocMgrs);
    void InterpretLine(COcrSymbolList& line, CLocMgrSet* pLocMgrs);
    // Runs of 5 down to 1 free words that the score-text table knows;
    // true when every word of the line became such an object.
    bool AddScoreTextPhrases(COcrSymbolList& line, int y, CLocMgrSet* pLocMgrs);
    // The line as a verse of the staff above it; true when the line was
    // taken as lyrics.
    bool AddLyrics(COcrSymbolList& line, int y, CLocMgrSet* pLocMgrs);
    // The table's object for the phrase, in cursor 0's staff or the staff
    // nearest to it. True when an object was made or a located symbol
    // already stands there; a phrase nothing could take stays free, so
    // that its words still reach the lyrics and the free text.
    bool AddScoreText(const CString& strPhrase, const CRect& rect, CLocMgrSet* pLocMgrs);

private:
    // Free text: blocks of the line's free words, closed at wide gaps.
    void AddFreeText(COcrSymbolList& line, int y, int nFontSize, bool bItalic, CLocMgrSet* pLocMgrs);
    // The block's text as a text object unless the table takes it.
    void CloseTextBlock(CString& strBlock, CRect& rcBlock, bool bFinal, int nFontSize, bool bItalic,
                        CLocMgrSet* pLocMgrs);

    CTextOcr* m_pEngine;
};

} // namespace tv
