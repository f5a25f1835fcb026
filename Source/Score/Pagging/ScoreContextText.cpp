// Editing context: the in-place text editor, opening it and committing its
// text.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/TextChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/OperationManager.h"

namespace tv {

// A parked editor does not count, so the answer is FALSE while the text styles dialog is open.
BOOL CScoreContext::HasTextEditor() const
{
    return m_pTextEditor != nullptr;
}

// Commits the open text according to the editor's kind, then clears the editing state, measures
// the texts again and updates the views. With no editor open it does nothing, so it can be called
// at any time.
void CScoreContext::CloseTextEditor(BOOL bRefresh)
{
    if (m_pTextEditor == nullptr)
        return;
    // The editor leaves first, so that nothing the commit sets off (a
    // repaint, a view update) sees it half committed.
    const std::unique_ptr<CTextEditor> pEditor = std::move(m_pTextEditor);
    switch (m_nTextEditorKind) {
    case EDITOR_NEW_TEXT:
    case EDITOR_NEW_REHEARSAL:
        CommitNewText(*pEditor, m_nTextEditorKind == EDITOR_NEW_REHEARSAL);
        break;
    case EDITOR_TEXT:
    case EDITOR_REHEARSAL:
        CommitEditedText(*pEditor);
        break;
    default:
        if (IsLyricKind(m_nTextEditorKind))
            CommitLyric(*pEditor);
        break;
    }
    // Cleared only after the commit, because CommitLyric works out the verse from the kind and
    // finds its column through m_pLyricColumn.
    m_nTextEditorKind = 0;
    m_pLyricColumn = nullptr;
    // The texts are measured again for the layout.
    if (m_pView != nullptr) {
        // Without a device context the measuring is skipped, but the views are still updated.
        if (CDC* pDC = m_pView->GetEditingDC()) {
            m_pScore->LayoutParts(pDC);
            m_pView->ReleaseEditingDC(pDC);
        }
        m_pView->UpdateAllViews();
    }
    if (bRefresh) {
        if (CPart* pPart = GetCurrentPart())
            pPart->InvalidateLayout();
        EnsureSynced();
    }
}

// Inserts a text or rehearsal chunk at the measure under the editor's anchor. An empty text leaves
// the score untouched.
void CScoreContext::CommitNewText(const CTextEditor& editor, BOOL bRehearsal)
{
    const CChunkTextList& lines = editor.GetLines();
    // A chunk is made only through a recorder.
    if (CChunkTextList::IsEmpty(lines) || m_pManager == nullptr)
        return;
    EnsureSynced();
    const CPoint ptAnchor = editor.GetAnchor();
    const CPoint ptScore = ToScorePoint(ptAnchor);
    CLayoutStaffRow* pRow = GetCurrentRow();
    // The paint context must stand on this row before YToPosition turns the anchor's height into a
    // placement.
    if (pRow != nullptr) {
        m_pPaint->SetCurrentStaff(pRow);
        m_pPaint->UseStaffXOrigin();
    }
    const int nPlacement = m_pPaint->YToPosition(ptAnchor.y, TRUE, 0);
    // Opened before the measure is looked up and closed on the single way out, so the pair stays
    // balanced even when nothing is inserted.
    m_pManager->BeginOperation(bRehearsal ? IDS_INSERT_REHEARSAL_NUMBER : IDS_INSERT_TEXT);
    int nOffset = 0;
    // Two steps lead to the place: the row gives the measure and the offset inside it, and the
    // measure turns that offset into a position.
    CMeasure* pMeasure = pRow != nullptr ? pRow->MeasureAtX(ptScore.x, TRUE, &nOffset) : nullptr;
    if (pMeasure != nullptr) {
        const int nPosition = pMeasure->XToPosition(nOffset);
        pMeasure->SetShown(m_pManager, TRUE);
        CTextChunk* pChunk = bRehearsal ? CRehearsalChunk::Insert(m_pManager, pMeasure, nPosition)
                                        : CTextChunk::Insert(m_pManager, pMeasure, nPosition);
        if (pChunk != nullptr) {
            pChunk->SetText(m_pManager, lines);
            COpMeasureChunkSimplePosPitch::Change(m_pManager, pChunk, nPlacement);
        }
    }
    m_pManager->EndOperation();
}

// The chunk is reached through the current object that EditTextChunk set. A synchronisation drops
// that object, so none may run before this one has read it.
void CScoreContext::CommitEditedText(const CTextEditor& editor)
{
    CDisplayItem* pItem = GetCurrentObject();
    auto* pChunk = pItem != nullptr ? TagCast<CTextChunk>(pItem->GetChunk()) : nullptr;
    if (pChunk == nullptr)
        return;
    const CChunkTextList& lines = editor.GetLines();
    // Cleared first: a deletion undone brings the chunk back drawn.
    pChunk->SetEditing(FALSE);
    pChunk->ClearMarked();
    // Emptying the text deletes the chunk instead of storing an empty one.
    if (CChunkTextList::IsEmpty(lines))
        pChunk->Delete(m_pManager);
    else
        pChunk->SetText(m_pManager, lines);
    // The display item may stand for a chunk that has just been deleted, so it does not stay
    // current.
    SetCurrentObject(nullptr);
}

// The kind carries the verse, counted from zero: EDITOR_LYRIC_FIRST + 2 is verse 2. An unmodified
// text records nothing, but the column still leaves its editing state.
void CScoreContext::CommitLyric(const CTextEditor& editor)
{
    CVerticalEventChunk* pColumn = GetCurrentColumn();
    if (pColumn == nullptr)
        return;
    const int nVerse = m_nTextEditorKind - EDITOR_LYRIC_FIRST;
    if (editor.IsModified()) {
        // A separator of 0 means none was set and is stored as a space.
        const char chSeparator = editor.GetHyphen() != 0 ? static_cast<char>(editor.GetHyphen()) : ' ';
        pColumn->SetLyricText(m_pManager, nVerse, CString(Utf32ToUtf8(editor.GetLines().GetItem(0))), chSeparator);
    }
    // Verses count from 0, so -1 stands for no verse in edit.
    pColumn->SetLyricLineInEdit(-1);
    pColumn->ClearMarked();
}

// While a lyric is edited the remembered column comes first, so the commit still finds it after a
// synchronisation has dropped the current object.
CVerticalEventChunk* CScoreContext::GetCurrentColumn() const
{
    if (m_pLyricColumn != nullptr && IsLyricKind(m_nTextEditorKind))
        return m_pLyricColumn;
    const CDisplayItem* pItem = GetCurrentObject();
    return pItem != nullptr ? TagCast<CVerticalEventChunk>(pItem->GetChunk()) : nullptr;
}

BOOL CScoreContext::TextEditorMouseDown(CPoint ptDevice, BOOL bStartSelection)
{
    return m_pTextEditor != nullptr && m_pTextEditor->MouseDown(ptDevice, bStartSelection);
}

void CScoreContext::TextEditorMouseMove(CPoint ptDevice, UINT nFlags)
{
    if (m_pTextEditor != nullptr)
        m_pTextEditor->MouseMove(ptDevice, nFlags);
}

void CScoreContext::TextEditorCopy()
{
    if (m_pTextEditor != nullptr)
        m_pTextEditor->Copy();
}

void CScoreContext::TextEditorCut()
{
    if (m_pTextEditor != nullptr) {
        m_pTextEditor->Cut();
        RepaintTextEditor();
    }
}

// A click outside the edited text commits and closes the editor and returns FALSE. A click inside
// opens the styles dialog for it and returns TRUE, whether or not the dialog is confirmed.
BOOL CScoreContext::TextEditorRightClick(CPoint ptDevice)
{
    EnsureSynced();
    if (m_pTextEditor == nullptr)
        return FALSE;
    if (!m_pTextEditor->MouseDown(ptDevice, TRUE)) {
        CloseTextEditor(TRUE);
        return FALSE;
    }
    // The dialog opens on the edited text's style.
    int nStyle = m_pTextEditor->GetLines().GetKind();
    // With the editor parked, m_pTextEditor is null, so caret repaints and a CloseTextEditor call
    // during the dialog do nothing. The editor's kind stays set and is read on the next line.
    ParkTextEditor();
    const BOOL bLyrics = m_nTextEditorKind >= EDITOR_LYRIC_FIRST && m_nTextEditorKind <= EDITOR_LYRIC_LAST + 1;
    const int nResult = RunTextStylesDialog(*m_pScore, m_pManager, bLyrics, nStyle);
    RestoreTextEditor();
    // A negative style is not applied, and the editor is tested again because the dialog ran in
    // between.
    if (nResult == IDOK && nStyle >= 0 && m_pTextEditor != nullptr)
        m_pTextEditor->SetTextStyle(nStyle);
    if (m_pView != nullptr)
        m_pView->RepaintView();
    return TRUE;
}

void CScoreContext::PasteIntoTextEditor()
{
    if (m_pTextEditor != nullptr) {
        m_pTextEditor->Paste();
        if (m_pView != nullptr)
            m_pView->RepaintView();
    }
}

void CScoreContext::RepaintTextEditor()
{
    if (m_pTextEditor != nullptr && m_pView != nullptr)
        m_pView->RepaintRect(m_pTextEditor->GetRect());
}

// The caret timer repaints only the editor's rectangle and has no effect while no editor is open.
void CScoreContext::OnTextTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_CARET)
        RepaintTextEditor();
    else if (nIDEvent == TIMER_FRET_BLINK)
        StopBlinking();
}

void CScoreContext::ParkTextEditor()
{
    if (m_pTextEditor != nullptr)
        m_pParkedEditor = std::move(m_pTextEditor);
}

// With nothing parked, an editor that is open stays as it is.
void CScoreContext::RestoreTextEditor()
{
    if (m_pParkedEditor != nullptr)
        m_pTextEditor = std::move(m_pParkedEditor);
}

// Opens the editor over an existing text chunk and passes it the click that opened it. The result
// tells whether the editor took that click; it is FALSE as well if the item has no text chunk or
// row.
BOOL CScoreContext::EditTextChunk(const tagClickRecord& point, CDisplayItem* pItem, int nKind)
{
    auto* pChunk = pItem != nullptr ? TagCast<CTextChunk>(pItem->GetChunk()) : nullptr;
    CLayoutStaffRow* pRow = pItem != nullptr ? pItem->GetRow() : nullptr;
    if (pChunk == nullptr || pRow == nullptr)
        return FALSE;
    // An editor still open is discarded here without a commit.
    m_pTextEditor.reset();
    m_nTextEditorKind = nKind;
    // The commit finds the chunk as the current object.
    SetCurrentObject(pItem);
    pChunk->SetEditing(TRUE);
    // The item's value counts from the staff's x origin, so row and origin are set before the
    // position is converted to device units.
    m_pPaint->SetCurrentStaff(pRow);
    m_pPaint->UseStaffXOrigin();
    const int x = m_pPaint->ToDevice(m_pPaint->GetXOrigin() + pItem->GetValue());
    const int y = m_pPaint->PositionToY(pChunk->GetPlacement());
    m_pTextEditor = std::make_unique<CTextEditor>(x, y, m_pPaint->GetZoom(), m_pView, &m_pScore->GetTextStyles());
    m_pTextEditor->SetLines(pChunk->GetText());
    if (m_pView != nullptr) {
        if (CDC* pDC = m_pView->GetEditingDC()) {
            m_pTextEditor->Draw(pDC, FALSE);
            m_pView->ReleaseEditingDC(pDC);
        }
    }
    return m_pTextEditor->MouseDown(point.ptPixel, TRUE);
}

// The hit test makes the clicked row current, and CommitNewText later inserts into that row at the
// point kept as the editor's anchor. No chunk exists until then.
void CScoreContext::OpenNewTextEditor(const tagClickRecord& point, int nKind)
{
    HitTestAndSetCurrent(point, FALSE, 0);
    EnsureSynced();
    m_nTextEditorKind = nKind;
    m_pTextEditor = std::make_unique<CTextEditor>(point.ptPixel.x, point.ptPixel.y, m_pPaint->GetZoom(), m_pView,
                                                  &m_pScore->GetTextStyles());
    if (nKind == EDITOR_NEW_REHEARSAL)
        m_pTextEditor->SetTextStyle(CTextChunk::REHEARSAL_STYLE);
}

void CScoreContext::OpenLyricEditor(CDisplayItem* pItem, int nKind)
{
    auto* pColumn = pItem != nullptr ? TagCast<CVerticalEventChunk>(pItem->GetChunk()) : nullptr;
    if (pColumn == nullptr || !IsLyricKind(nKind))
        return;
    // A synchronisation drops the current object: the column, which the
    // commit stores into, becomes current again.
    EnsureSynced();
    // The item passed in may belong to the layout just replaced, so it is looked up again by its
    // column and not used before that.
    pItem = FindLaidOutItem(pColumn);
    CLayoutStaffRow* pRow = pItem != nullptr ? pItem->GetRow() : nullptr;
    if (pRow == nullptr)
        return;
    SetCurrentObject(pItem);
    m_pTextEditor.reset();
    m_nTextEditorKind = nKind;
    const int nVerse = nKind - EDITOR_LYRIC_FIRST;
    // The syllable stands centred over the column's lyric item, on the
    // verse's line under the row's lyric position.
    const int nLyricItem = pRow->FindLyricItem(pColumn);
    const CDisplayItem* pLyricItem = nLyricItem >= 0 ? pRow->GetPools().items.Get(nLyricItem) : pItem;
    // If the row has no first measure, the column's own measure supplies the lyric position.
    const CMeasure* pFirst = pRow->GetFirstMeasure() != nullptr ? pRow->GetFirstMeasure() : pColumn->GetMeasure();
    CDC* pDC = m_pView != nullptr ? m_pView->GetEditingDC() : nullptr;
    // The view may have no device context. The paint bracket runs all the same, and only a context
    // that was obtained is released.
    m_pPaint->BeginPaint(pDC, FALSE, FALSE);
    m_pPaint->SetCurrentStaff(pRow);
    m_pPaint->UseStaffXOrigin();
    const int x = m_pPaint->ToDevice(m_pPaint->GetXOrigin() + pLyricItem->GetValue());
    const int y = pFirst != nullptr ? m_pPaint->TextLineY(pFirst->GetParam(CMeasure::paramLayoutWord), nVerse, 0) : 0;
    m_pPaint->EndPaint();
    if (pDC != nullptr)
        m_pView->ReleaseEditingDC(pDC);

    const tagLyric lyric = pColumn->GetLyric(nVerse);
    // Kept beside the current object, which a later synchronisation drops, so that
    // GetCurrentColumn still finds the column at the commit.
    m_pLyricColumn = pColumn;
    pColumn->SetLyricLineInEdit(nVerse);
    m_pTextEditor = std::make_unique<CTextEditor>(x, y, m_pPaint->GetZoom(), m_pView, &m_pScore->GetTextStyles());
    m_pTextEditor->SetLines(CChunkTextList(Utf8ToUtf32(std::string(lyric.text.GetString())),
                                           CTextEditor::CENTRED_STYLE));
    // CommitLyric reads this back as the separator, so editing the syllable does not lose the one
    // it had.
    m_pTextEditor->SetHyphen(static_cast<BYTE>(lyric.separator));
}

} // namespace tv
