#pragma once
// The in-place text editor of the score view: lines of text typed straight
// into the score at the place where they will stand, drawn in their text
// style at the view's zoom with a blinking caret and a grey selection. It
// keeps no undo steps; the editing context turns its lines into model
// changes when it closes it.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "Score/ChunkTextList.h"

#include <cstdint>
#include <memory>

namespace tv {

class CDC;
class CETextStyleMgr;
class CTextDataDrawer;
class IEditingView;

class CTextEditor {
public:
    // The window's timer that makes the caret blink, and its period.
    static constexpr UINT_PTR TIMER_CARET = 3;
    static constexpr UINT CARET_PERIOD_MS = 500;
    // Text with this style is centred on the anchor's x.
    static constexpr int CENTRED_STYLE = 1;
    // Colour of the selection's fill and outline.
    static constexpr COLORREF SELECTION_COLOR = 0xAAAAAA;

    // One empty line of style 0 at the anchor (view pixels of the page
    // plane); the window, which may be null, runs the caret timer.
    CTextEditor(int x, int y, double dZoom, IEditingView* pWindow, const CETextStyleMgr* pStyles);
    // Stops the caret timer.
    virtual ~CTextEditor();
    CTextEditor(const CTextEditor&) = delete;
    CTextEditor& operator=(const CTextEditor&) = delete;

    // The selection in grey, the text at the rectangle's top-left, and with
    // bShowCaret the caret during the shown half of each blink period.
    // Unless the size is kept, the rectangle is measured anew first.
    void Draw(CDC* pDC, BOOL bShowCaret);
    // A point inside the rectangle places the caret (and with
    // bStartSelection the selection's anchor); FALSE outside it.
    BOOL MouseDown(CPoint point, BOOL bStartSelection);
    // With the left button (MK_LBUTTON) down, extends the selection.
    void MouseMove(CPoint point, UINT nFlags);

    // Codes 0..31 and 127 are refused unless forced; the character replaces
    // the selection.
    BOOL InsertChar(UINT nChar, BOOL bForce);
    // Win32 virtual keys: Backspace, Enter, Page Up/Down, End, Home, the
    // arrows and Delete; bExtend (Shift) extends the selection. Always TRUE.
    BOOL OnKeyDown(UINT nKey, BOOL bExtend);

    // The system clipboard's plain text. Copy leaves it alone without a
    // selection; Paste starts a new line at each line feed and drops other
    // control characters.
    void Copy();
    void Cut();
    void Paste();
    // The selected pieces joined by line feeds, in UTF-8.
    CString GetSelectedText() const;

    BOOL HasSelection() const;
    BOOL IsCaretAtStart() const;
    BOOL IsCaretAtEnd() const;

    const CChunkTextList& GetLines() const { return m_lines; }
    // The lines (at least one is kept) and their style; the caret is
    // clamped to them.
    void SetLines(const CChunkTextList& lines);
    void SetTextStyle(int nStyle) { m_lines.SetKind(nStyle); }
    CPoint GetAnchor() const { return m_ptAnchor; }
    const CRect& GetRect() const { return m_rect; }
    int GetCaretColumn() const { return m_nCaretColumn; }
    int GetCaretLine() const { return m_nCaretLine; }
    BOOL IsModified() const { return m_bModified; }
    void SetModified(BOOL bModified) { m_bModified = bModified; }
    // The lyric syllable's separator, read back at the commit.
    BYTE GetHyphen() const { return m_bHyphen; }
    void SetHyphen(BYTE bHyphen) { m_bHyphen = bHyphen; }
    void SetKeepSize(BOOL bKeep) { m_bKeepSize = bKeep; }

    // The caret shows from now for half a period; the window's caret timer
    // starts.
    void RestartCaretBlink();
    // Whether the caret shows at the time (nanoseconds of the steady
    // clock): (now - blink start) / 500 ms is even.
    BOOL IsCaretPhaseShown(int64_t nNow) const;
    static int64_t Now();

protected:
    virtual void CaretRight();
    virtual void CaretLeft();
    // The line within the lines, the column within that line.
    virtual void ClampCaret();
    // The column the caret keeps on a vertical move: its own.
    virtual int ColumnForLine(int nLine);
    virtual void DeleteBackward();
    virtual std::unique_ptr<CTextDataDrawer> MakeDrawer(CDC* pDC);

private:
    void DeleteForward();
    void DeleteSelection();
    void NewLine();
    // Limits the caret's column to its line's length before an edit.
    void LimitColumn();
    void InsertAtCaret(char32_t ch);
    int LineLength(int nLine) const;
    int LineCount() const { return m_lines.GetCount(); }
    // Start and end of the selection in text order.
    void GetSelectionRange(int& nFirstColumn, int& nFirstLine, int& nLastColumn, int& nLastLine) const;
    void ClearSelection();
    // The caret at the point relative to the rectangle's top-left.
    void PlaceCaretAt(CPoint point);

    int64_t m_nBlinkStart = 0;
    BOOL m_bModified = FALSE;
    CPoint m_ptAnchor;
    CRect m_rect;
    CChunkTextList m_lines;
    const CETextStyleMgr* m_pStyles;
    int m_nCaretColumn = 0;
    int m_nCaretLine = 0;
    int m_nSelAnchorColumn = 0;
    int m_nSelEndColumn = 0;
    int m_nSelAnchorLine = 0;
    int m_nSelEndLine = 0;
    double m_dZoom;
    IEditingView* m_pWindow;
    BOOL m_bKeepSize = FALSE;
    BYTE m_bHyphen = 0;
};

} // namespace tv
