/*
 * Edits a small multi-line text in place: keys, clipboard and mouse change the lines, the caret
 * and a selection held as an anchor and an end. Draw then measures the text, resizes the rectangle
 * and paints selection, text and caret in that order. Mouse points are tested against that same
 * rectangle, so they refer to the layout of the last drawing. A CTextDataDrawer is created for
 * each drawing or hit test and not kept. The caret column may lie past the end of its line after a
 * vertical move, so code that edits or moves sideways limits it first.
 */
#include "Score/Pagging/TextEditor.h"

#include "Mac/MacMFC/ClipboardText.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/TextDataDrawer.h"

#include <algorithm>
#include <chrono>

namespace tv {

namespace {

// Widened before multiplying, since a 32-bit int would overflow from 2148 ms on.
constexpr int64_t CARET_PERIOD_NS = static_cast<int64_t>(CTextEditor::CARET_PERIOD_MS) * 1000000;
// Room right of the measured text.
constexpr int TEXT_RIGHT_SLACK = 5;
// The rectangle's size before the first measuring.
constexpr int INITIAL_SIZE = 100;

bool IsControlCode(char32_t ch)
{
    // Covers tab, carriage return and line feed as well as delete (127).
    return ch < 32 || ch == 127;
}

} // namespace

CTextEditor::CTextEditor(int x, int y, double dZoom, IEditingView* pWindow, const CETextStyleMgr* pStyles)
    : m_ptAnchor(x, y), m_rect(x, y, x + INITIAL_SIZE, y + INITIAL_SIZE), m_lines(std::u32string(), 0),
      m_pStyles(pStyles), m_dZoom(dZoom), m_pWindow(pWindow)
{
    RestartCaretBlink();
}

CTextEditor::~CTextEditor()
{
    // Stops the timer that RestartCaretBlink set on the window, which would otherwise outlive the
    // editor.
    if (m_pWindow != nullptr)
        m_pWindow->KillEditingTimer(TIMER_CARET);
}

int64_t CTextEditor::Now()
{
    // A steady clock keeps the blink phase unaffected by changes to the system time.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CTextEditor::RestartCaretBlink()
{
    // Phase zero is a shown phase, so the caret is visible right after each key or click that
    // comes through here.
    m_nBlinkStart = Now();
    if (m_pWindow != nullptr)
        m_pWindow->SetEditingTimer(TIMER_CARET, CARET_PERIOD_MS);
}

BOOL CTextEditor::IsCaretPhaseShown(int64_t nNow) const
{
    // Whole periods since the restart are counted: the caret shows during the even ones (0, 2,
    // ...) and hides during the odd ones.
    return ((nNow - m_nBlinkStart) / CARET_PERIOD_NS) % 2 == 0 ? TRUE : FALSE;
}

void CTextEditor::SetLines(const CChunkTextList& lines)
{
    m_lines = lines;
    // There must be at least one line: ClampCaret limits the caret to 0..LineCount() - 1, and
    // std::clamp is undefined when the upper bound is below the lower.
    if (m_lines.GetCount() == 0)
        m_lines.AddItem(std::u32string());
    ClampCaret();
}

int CTextEditor::LineLength(int nLine) const
{
    return static_cast<int>(m_lines.GetItem(nLine).size());
}

std::unique_ptr<CTextDataDrawer> CTextEditor::MakeDrawer(CDC* pDC)
{
    // The rectangle does the centring: the text is drawn from its left.
    return std::make_unique<CTextDataDrawer>(pDC, &m_lines, m_pStyles, m_dZoom, false);
}

// ---- Caret and selection ----

void CTextEditor::ClampCaret()
{
    // The line comes first because the column's limit depends on it.
    m_nCaretLine = std::clamp(m_nCaretLine, 0, LineCount() - 1);
    m_nCaretColumn = std::clamp(m_nCaretColumn, 0, LineLength(m_nCaretLine));
}

int CTextEditor::ColumnForLine(int)
{
    // The column is kept even where the target line is shorter. Going from column 10 through a
    // line of 4 characters to a long one therefore returns to column 10; meanwhile the caret is
    // drawn at the short line's end, as the prefix width stops there.
    return m_nCaretColumn;
}

void CTextEditor::LimitColumn()
{
    m_nCaretColumn = std::min(m_nCaretColumn, LineLength(m_nCaretLine));
}

void CTextEditor::CaretLeft()
{
    // Without this, a column left over from a longer line would need several presses before the
    // caret visibly moved.
    LimitColumn();
    if (m_nCaretColumn > 0) {
        --m_nCaretColumn;
    } else if (m_nCaretLine > 0) {
        --m_nCaretLine;
        m_nCaretColumn = LineLength(m_nCaretLine);
    }
}

void CTextEditor::CaretRight()
{
    LimitColumn();
    if (m_nCaretColumn < LineLength(m_nCaretLine)) {
        ++m_nCaretColumn;
    } else if (m_nCaretLine + 1 < LineCount()) {
        ++m_nCaretLine;
        m_nCaretColumn = 0;
    }
}

BOOL CTextEditor::HasSelection() const
{
    // Anchor and end on the same spot mean no selection, wherever that spot is.
    return m_nSelAnchorColumn != m_nSelEndColumn || m_nSelAnchorLine != m_nSelEndLine;
}

BOOL CTextEditor::IsCaretAtStart() const
{
    return m_nCaretLine == 0 && m_nCaretColumn == 0;
}

BOOL CTextEditor::IsCaretAtEnd() const
{
    // Uses >= because the column may lie past the line's end after a vertical move.
    return m_nCaretLine == LineCount() - 1 && m_nCaretColumn >= LineLength(m_nCaretLine);
}

void CTextEditor::GetSelectionRange(int& nFirstColumn, int& nFirstLine, int& nLastColumn, int& nLastLine) const
{
    const bool bAnchorFirst = m_nSelAnchorLine < m_nSelEndLine
        || (m_nSelAnchorLine == m_nSelEndLine && m_nSelAnchorColumn <= m_nSelEndColumn);
    nFirstColumn = bAnchorFirst ? m_nSelAnchorColumn : m_nSelEndColumn;
    nFirstLine = bAnchorFirst ? m_nSelAnchorLine : m_nSelEndLine;
    nLastColumn = bAnchorFirst ? m_nSelEndColumn : m_nSelAnchorColumn;
    nLastLine = bAnchorFirst ? m_nSelEndLine : m_nSelAnchorLine;
}

void CTextEditor::ClearSelection()
{
    m_nSelAnchorColumn = m_nSelEndColumn = 0;
    m_nSelAnchorLine = m_nSelEndLine = 0;
}

// ---- Editing ----

void CTextEditor::InsertAtCaret(char32_t ch)
{
    LimitColumn();
    m_lines.InsertChar(m_nCaretColumn, m_nCaretLine, ch);
    ++m_nCaretColumn;
    ClampCaret();
    m_bModified = TRUE;
}

BOOL CTextEditor::InsertChar(UINT nChar, BOOL bForce)
{
    // A refused control code returns before the selection is touched; bForce lets it through.
    if (!bForce && IsControlCode(nChar))
        return FALSE;
    // Typing replaces the selection. DeleteSelection leaves the caret where the selected text
    // began, which is where the character goes.
    if (HasSelection())
        DeleteSelection();
    InsertAtCaret(static_cast<char32_t>(nChar));
    return TRUE;
}

void CTextEditor::DeleteBackward()
{
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    LimitColumn();
    if (m_nCaretColumn > 0) {
        m_lines.EraseChar(m_nCaretColumn - 1, m_nCaretLine);
        --m_nCaretColumn;
        m_bModified = TRUE;
    } else if (m_nCaretLine > 0) {
        --m_nCaretLine;
        // Read before the join, while it still marks the seam: with "abc" above "de" the caret
        // lands at column 3 of "abcde".
        m_nCaretColumn = LineLength(m_nCaretLine);
        m_lines.JoinLine(m_nCaretLine);
        m_bModified = TRUE;
    }
    ClampCaret();
}

void CTextEditor::DeleteForward()
{
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    LimitColumn();
    if (m_nCaretColumn < LineLength(m_nCaretLine)) {
        m_lines.EraseChar(m_nCaretColumn, m_nCaretLine);
        m_bModified = TRUE;
    } else if (m_nCaretLine + 1 < LineCount()) {
        // At the line's end the next line is drawn up, and the caret stays where it is.
        m_lines.JoinLine(m_nCaretLine);
        m_bModified = TRUE;
    }
    ClampCaret();
}

void CTextEditor::DeleteSelection()
{
    int nFirstColumn = 0, nFirstLine = 0, nLastColumn = 0, nLastLine = 0;
    GetSelectionRange(nFirstColumn, nFirstLine, nLastColumn, nLastLine);
    // Taken one character at a time from the end back to the start, lines
    // joining where the caret meets a line's start.
    m_nCaretLine = std::clamp(nLastLine, 0, LineCount() - 1);
    // The ends are limited from last to first, each within the one before, so the loop below
    // starts at or after its goal even if the stored selection points past the text.
    m_nCaretColumn = std::clamp(nLastColumn, 0, LineLength(m_nCaretLine));
    nFirstLine = std::clamp(nFirstLine, 0, m_nCaretLine);
    nFirstColumn = std::clamp(nFirstColumn, 0, LineLength(nFirstLine));
    while (m_nCaretLine > nFirstLine || (m_nCaretLine == nFirstLine && m_nCaretColumn > nFirstColumn)) {
        if (m_nCaretColumn > 0) {
            m_lines.EraseChar(m_nCaretColumn - 1, m_nCaretLine);
            --m_nCaretColumn;
        } else {
            --m_nCaretLine;
            m_nCaretColumn = LineLength(m_nCaretLine);
            m_lines.JoinLine(m_nCaretLine);
        }
    }
    // Collapsed onto the caret so that HasSelection turns false; InsertChar and Paste rely on this
    // not to delete again.
    m_nSelAnchorColumn = m_nSelEndColumn = m_nCaretColumn;
    m_nSelAnchorLine = m_nSelEndLine = m_nCaretLine;
    m_bModified = TRUE;
    ClampCaret();
}

void CTextEditor::NewLine()
{
    if (HasSelection())
        DeleteSelection();
    LimitColumn();
    // The text right of the caret moves to the new line, and the caret goes to that line's start.
    m_lines.SplitLine(m_nCaretColumn, m_nCaretLine);
    ++m_nCaretLine;
    m_nCaretColumn = 0;
    m_bModified = TRUE;
    ClampCaret();
}

BOOL CTextEditor::OnKeyDown(UINT nKey, BOOL bExtend)
{
    // The virtual key codes of Page Up, Page Down, End, Home and the four arrows are contiguous,
    // so one range test covers them all.
    const bool bMove = nKey >= static_cast<UINT>(VK_PRIOR) && nKey <= static_cast<UINT>(VK_DOWN);
    // The anchor has to be taken before the switch moves the caret. An existing selection keeps
    // its anchor, so extending again from column 2 moves only the end.
    if (bMove && bExtend && !HasSelection()) {
        m_nSelAnchorColumn = m_nCaretColumn;
        m_nSelAnchorLine = m_nCaretLine;
    }
    switch (nKey) {
    case VK_BACK:
        DeleteBackward();
        break;
    case VK_RETURN:
        NewLine();
        break;
    case VK_PRIOR:
        m_nCaretColumn = ColumnForLine(0);
        m_nCaretLine = 0;
        break;
    case VK_NEXT:
        m_nCaretColumn = ColumnForLine(LineCount() - 1);
        m_nCaretLine = LineCount() - 1;
        break;
    case VK_END:
        m_nCaretColumn = LineLength(m_nCaretLine);
        break;
    case VK_HOME:
        m_nCaretColumn = 0;
        break;
    case VK_LEFT:
        CaretLeft();
        break;
    case VK_RIGHT:
        CaretRight();
        break;
    case VK_UP:
        if (m_nCaretLine > 0) {
            m_nCaretColumn = ColumnForLine(m_nCaretLine - 1);
            --m_nCaretLine;
        }
        break;
    case VK_DOWN:
        if (m_nCaretLine + 1 < LineCount()) {
            m_nCaretColumn = ColumnForLine(m_nCaretLine + 1);
            ++m_nCaretLine;
        }
        break;
    case VK_DELETE:
        DeleteForward();
        break;
    // An unknown key changes no text but still drops the selection and restarts the blink below.
    default:
        break;
    }
    // An edit leaves no selection behind, with Shift or without.
    if (bMove && bExtend) {
        m_nSelEndColumn = m_nCaretColumn;
        m_nSelEndLine = m_nCaretLine;
    } else {
        ClearSelection();
    }
    // Makes the next Draw measure the text and resize the rectangle.
    m_bKeepSize = FALSE;
    RestartCaretBlink();
    return TRUE;
}

// ---- Clipboard ----

CString CTextEditor::GetSelectedText() const
{
    int nFirstColumn = 0, nFirstLine = 0, nLastColumn = 0, nLastLine = 0;
    GetSelectionRange(nFirstColumn, nFirstLine, nLastColumn, nLastLine);
    const auto piece = [this](int nLine, int nFrom, int nTo) {
        const std::u32string line = m_lines.GetItem(nLine);
        const auto nLength = static_cast<int>(line.size());
        // A selection end can lie past its line after a vertical move, so both columns are limited
        // before substr, which throws on a start beyond the end.
        nFrom = std::clamp(nFrom, 0, nLength);
        nTo = std::clamp(nTo, nFrom, nLength);
        return line.substr(static_cast<size_t>(nFrom), static_cast<size_t>(nTo - nFrom));
    };
    std::u32string text;
    if (nFirstLine == nLastLine) {
        text = piece(nFirstLine, nFirstColumn, nLastColumn);
    } else {
        text = piece(nFirstLine, nFirstColumn, LineLength(nFirstLine));
        for (int nLine = nFirstLine + 1; nLine < nLastLine; ++nLine)
            text += U'\n' + m_lines.GetItem(nLine);
        text += U'\n' + piece(nLastLine, 0, nLastColumn);
    }
    return CString(Utf32ToUtf8(text));
}

void CTextEditor::Copy()
{
    // With nothing selected the clipboard keeps its contents.
    if (HasSelection())
        SetClipboardText(GetSelectedText());
}

void CTextEditor::Cut()
{
    if (!HasSelection())
        return;
    // Copied first, as deleting collapses the selection.
    Copy();
    DeleteSelection();
    ClearSelection();
}

void CTextEditor::Paste()
{
    for (char32_t ch : Utf8ToUtf32(std::string(GetClipboardText().GetString()))) {
        // Tested before the control codes, which are dropped, so a carriage return and line feed
        // pair makes one line break.
        if (ch == U'\n') {
            NewLine();
        } else if (!IsControlCode(ch)) {
            // True at most for the first character accepted, which replaces the selection; if none
            // is accepted the selected text stays.
            if (HasSelection())
                DeleteSelection();
            InsertAtCaret(ch);
        }
    }
    ClearSelection();
    m_bKeepSize = FALSE;
    RestartCaretBlink();
}

// ---- Mouse ----

void CTextEditor::PlaceCaretAt(CPoint point)
{
    // The text is measured on the window's DC; without one every point
    // lies before the first character.
    CDC* pDC = m_pWindow != nullptr ? m_pWindow->GetEditingDC() : nullptr;
    {
        // The inner block destroys the drawer, which holds the context's pointer, before the
        // context is released.
        const std::unique_ptr<CTextDataDrawer> pDrawer = MakeDrawer(pDC);
        pDrawer->HitTest(point.x - m_rect.left, point.y - m_rect.top, &m_nCaretColumn, &m_nCaretLine);
    }
    if (pDC != nullptr)
        m_pWindow->ReleaseEditingDC(pDC);
    // HitTest may give column -1 left of the text or a line outside it; this brings both back into
    // range.
    ClampCaret();
}

BOOL CTextEditor::MouseDown(CPoint point, BOOL bStartSelection)
{
    if (!m_rect.PtInRect(point))
        return FALSE;
    PlaceCaretAt(point);
    // Without bStartSelection the anchor stays and only the end moves, which extends the selection
    // to the click.
    if (bStartSelection) {
        m_nSelAnchorColumn = m_nCaretColumn;
        m_nSelAnchorLine = m_nCaretLine;
    }
    m_nSelEndColumn = m_nCaretColumn;
    m_nSelEndLine = m_nCaretLine;
    RestartCaretBlink();
    return TRUE;
}

void CTextEditor::MouseMove(CPoint point, UINT nFlags)
{
    // Points outside the rectangle are ignored, so a drag that leaves it keeps the last position
    // inside.
    if ((nFlags & MK_LBUTTON) == 0 || !m_rect.PtInRect(point))
        return;
    PlaceCaretAt(point);
    m_nSelEndColumn = m_nCaretColumn;
    m_nSelEndLine = m_nCaretLine;
    RestartCaretBlink();
}

// ---- Drawing ----

void CTextEditor::Draw(CDC* pDC, BOOL bShowCaret)
{
    if (pDC == nullptr)
        return;
    const std::unique_ptr<CTextDataDrawer> pDrawer = MakeDrawer(pDC);
    if (!m_bKeepSize) {
        const int nWidth = pDrawer->GetMaxLineWidth();
        if (m_lines.GetKind() == CENTRED_STYLE)
            m_rect.left = m_ptAnchor.x - nWidth / 2;
        // For centred text with the anchor at 200 and a width of 80, left is 160 and right 160 +
        // 80 + 5 = 245. Other styles keep their left edge and grow to the right.
        m_rect.right = m_rect.left + nWidth + TEXT_RIGHT_SLACK;
        m_rect.bottom = m_rect.top + pDrawer->GetTotalHeight();
    }
    // Painted before the text, since the filled rectangles would otherwise cover it.
    if (HasSelection()) {
        CBrush brush(SELECTION_COLOR);
        CPen pen(PS_SOLID, 0, SELECTION_COLOR);
        CBrush* pOldBrush = pDC->SelectBrush(&brush);
        CPen* pOldPen = pDC->SelectPen(&pen);
        int nFirstColumn = 0, nFirstLine = 0, nLastColumn = 0, nLastLine = 0;
        GetSelectionRange(nFirstColumn, nFirstLine, nLastColumn, nLastLine);
        pDrawer->DrawSelection(pDC, m_rect.left, m_rect.top, nFirstColumn, nFirstLine, nLastColumn, nLastLine);
        pDC->SelectBrush(pOldBrush);
        pDC->SelectPen(pOldPen);
    }
    pDrawer->Draw(m_rect.left, m_rect.top);
    // Drawn last because the caret inverts what is already there.
    if (bShowCaret && IsCaretPhaseShown(Now()))
        pDrawer->DrawCaret(m_rect.left, m_rect.top, m_nCaretLine, m_nCaretColumn);
}

} // namespace tv
