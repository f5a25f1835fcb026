#pragma once
// Lays out, draws, measures and hit-tests the lines of a text in the font
// of its text style scaled by a zoom. Each item of the text list is one
// line; lines run downward from the text's origin. A drawer lives for one
// drawing or measuring task.

#include "Mac/MacMFC/GDI/GdiObject.h"

#include <string>

namespace tv {

class CChunkTextList;
class CDC;
class CETextStyleMgr;

class CTextDataDrawer {
public:
    CTextDataDrawer(CDC* pDC, const CChunkTextList* pText, const CETextStyleMgr* pStyles, double dZoom, bool bCentred);
    virtual ~CTextDataDrawer();
    CTextDataDrawer(const CTextDataDrawer&) = delete;
    CTextDataDrawer& operator=(const CTextDataDrawer&) = delete;

    // Width of the first nCount characters of the line; a count not below
    // the line's length (compared unsigned, so negative too) means all.
    virtual int GetPrefixWidth(int nLine, int nCount);
    // The whole line at (x, y) with the context's current font, alignment
    // and colours.
    virtual void DrawLine(int nLine, int x, int y);
    // The line and the character under a point relative to the text's
    // origin: the character -1 left of the text, the line's length beyond
    // its end.
    virtual void HitTest(int x, int y, int* pCharacter, int* pLine);

    // Every line, then the style's frame.
    void Draw(int x, int y);
    // The text cursor before the character.
    void DrawCaret(int x, int y, int nLine, int nCharacter);
    // Rectangles over the selected stretch in the context's brush and pen;
    // the start comes before the end.
    void DrawSelection(CDC* pDC, int x, int y, int nFirstCharacter, int nFirstLine, int nLastCharacter,
                       int nLastLine);

    int GetLineWidth(int nLine);
    int GetLineExtent(int nLine);
    int GetMaxLineWidth();
    int GetMaxLineExtent();
    // The height of the block, positive for the usual negative style
    // heights.
    int GetTotalHeight() const;
    // The scaled font height; negative for the usual styles.
    int GetLineHeight() const { return m_font.GetRecord().lfHeight; }

private:
    // Selects the drawer's font for the outermost of nested uses and puts
    // the previous one back when that use ends.
    class CFontUse {
    public:
        explicit CFontUse(CTextDataDrawer& drawer);
        ~CFontUse();
        CFontUse(const CFontUse&) = delete;
        CFontUse& operator=(const CFontUse&) = delete;

    private:
        CTextDataDrawer& m_drawer;
    };

    int LineCount() const;
    std::string LineText(int nLine, int nCount = -1) const;
    // The caret's rows: the bottom and top y of the line.
    int CaretBottom(int y, int nLine) const;
    int CaretTop(int nBottom) const;

    const CChunkTextList* m_pText = nullptr;   // not owned
    CDC* m_pDC = nullptr;                       // not owned
    DWORD m_nFrameFlags = 0;
    double m_dZoom = 1.0;
    bool m_bCentred = false;
    CFont m_font;
    CFont* m_pPreviousFont = nullptr;
    int m_nSelectionDepth = 0;
};

} // namespace tv
