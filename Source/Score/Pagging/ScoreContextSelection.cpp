// Editing context: the main and secondary selections and the commands over
// them: building and dropping selections, Erase, Copy, Cut, Select All and
// the picture of the selected area.

#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Score/ToolPaletteState.h"
#include "Undo/OperationManager.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace tv {

namespace {

// DeleteSelection and Cut both open their operation with this id, so the two are recorded under
// the same command.
constexpr UINT SELECTION_STEP_DELETE = 44043;

} // namespace

// The two ends of a rubber band come in the order they were dragged, so the sides are sorted here.
// A drag from (300, 80) to (120, 200) gives left 120, top 80, right 300, bottom 200.
RECT CScoreContext::ScoreRectOf(const CSelectionRect& rect)
{
    const CPoint a = rect.GetStart().ptLogical;
    const CPoint b = rect.GetCorner().ptLogical;
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// With bDrop false the selections stay and just the rubber band, the mouse action and the cursor
// state are reset.
void CScoreContext::ResetSelectionState(bool bDrop)
{
    EnsureSynced();
    if (bDrop && m_pSecondarySelection) {
        m_pSecondarySelection->Highlight(this, FALSE);
        m_pSecondarySelection.reset();
    }
    if (bDrop && m_pSelection) {
        // Deselecting comes before the reset, while m_pSelection still exists.
        DeselectPart();
        m_pSelection.reset();
        if (m_pCurrentPart != nullptr)
            m_pCurrentPart->GetSystemManager()->ClearMarks();
    }
    DeleteSelectionRect();
    m_nMouseAction = 0;
    // The edit's repaint removes the cursor: erasing it again would draw it
    // back.
    m_pInsertionCursor->SetEraseSkip(1);
}

// Frees the object without calling Highlight, unlike ResetSelectionState, which turns the
// highlight off first.
void CScoreContext::DropSecondarySelection()
{
    m_pSecondarySelection.reset();
}

// The caller owns the copy, and gets null when nothing is selected.
std::unique_ptr<CScoreSelection> CScoreContext::CopyOfSelection() const
{
    return m_pSelection ? std::make_unique<CScoreSelection>(*m_pSelection) : nullptr;
}

// A secondary selection that is already waiting is promoted as it is, and the range arguments are
// then ignored. The returned pointer stays owned by the context and is null when the range held
// nothing.
CScoreSelection* CScoreContext::SelectInPart(int nFirst, int nLast, int nStaff)
{
    EnsureSynced();
    if (m_pSelection)
        DeselectPart();
    if (!m_pSecondarySelection) {
        auto pRange = std::make_unique<CScoreSelection>();
        // The range is collected just when the context's revision matches the score's layout.
        // Otherwise it stays empty and the result is null.
        if (m_pCurrentPart != nullptr && m_nRevision == m_pScore->GetLayoutRevision())
            m_pCurrentPart->GetSystemManager()->ForSystemRange(nFirst, nLast, nStaff, *pRange);
        if (!pRange->IsEmpty())
            m_pSecondarySelection = std::move(pRange);
    }
    // The move also empties the secondary slot, and when that slot was null it clears the main
    // selection.
    m_pSelection = std::move(m_pSecondarySelection);
    return m_pSelection.get();
}

void CScoreContext::SetSelectionRectToPage()
{
    EnsureSynced();
    // Copy later takes its picture from this area, so the picture then covers the whole page.
    if (m_pSelection && m_pCurrentPage != nullptr)
        m_pSelection->SetArea(m_pPaint->GetPageRect(m_pCurrentPage->GetPageIndex()));
}

// What was found is reported through the selection itself. The return value is FALSE on both
// paths, so RebuildSelection tests IsEmpty instead.
BOOL CScoreContext::SelectMeasures(CScoreSelection& selection)
{
    EnsureSynced();
    if (selection.GetRect() == nullptr || m_pCurrentPart == nullptr)
        return FALSE;
    const RECT rect = ScoreRectOf(*selection.GetRect());
    for (int nPage = 0; nPage < m_pCurrentPart->GetLayoutPageCount(); ++nPage) {
        if (const CLayoutPage* pPage = m_pCurrentPart->GetLayoutPage(nPage))
            pPage->SelectMeasuresInRect(selection, rect);
    }
    // Runs once after the page loop, when the pages have all added their measures.
    selection.FillMeasureBlock(m_pCurrentPart->GetSystemManager());
    return FALSE;
}

BOOL CScoreContext::SelectByMode(CScoreSelection& selection, DWORD dwModeFlags, int nToolId, DWORD dwModifiers)
{
    EnsureSynced();
    if (selection.GetRect() == nullptr || m_pCurrentPart == nullptr)
        return FALSE;
    const RECT rect = ScoreRectOf(*selection.GetRect());
    for (int nPage = 0; nPage < m_pCurrentPart->GetLayoutPageCount(); ++nPage) {
        if (const CLayoutPage* pPage = m_pCurrentPart->GetLayoutPage(nPage))
            pPage->SelectItemsInRect(selection, rect, dwModeFlags, nToolId, dwModifiers);
    }
    return FALSE;
}

// Builds a selection from the rubber band unless a secondary one is waiting, then makes it the
// main selection, marks it and highlights it. With neither source the main selection ends up null.
void CScoreContext::RebuildSelection(bool bByMode, bool bByMeasures)
{
    EnsureSynced();
    if (m_pSelection) {
        DeselectPart();
        m_pSelection->ClearLayoutItems();
    }
    const CToolPaletteState& tools = GetToolPaletteState();
    if (!m_pSecondarySelection && m_pSelectionRect) {
        auto pNew = std::make_unique<CScoreSelection>();
        pNew->SetRect(m_pSelectionRect.get());
        // Both flags may be set: items and measures are then gathered into the same selection.
        if (bByMode)
            SelectByMode(*pNew, tools.GetModeFlags() & CToolPaletteState::MODE_MASK, tools.GetSelectedTool(), 0);
        if (bByMeasures)
            SelectMeasures(*pNew);
        if (!pNew->IsEmpty())
            m_pSecondarySelection = std::move(pNew);
    }
    m_pSelection = std::move(m_pSecondarySelection);
    if (!m_pSelection)
        return;
    // A promoted secondary selection was not built from this band, so it is given the present one.
    if (m_pSelectionRect)
        m_pSelection->SetRect(m_pSelectionRect.get());
    m_pSelection->CollectChunks(tools);
    // Selected flags are what the commands act on and what every paint
    // collects the main selection from again.
    m_pSelection->MarkSelected();
    m_pSelection->Highlight(this, TRUE);
}

void CScoreContext::DeleteSelection()
{
    EnsureSynced();
    // Read before anything is deleted, so that a layout change made by the deletion can be
    // detected below.
    const int nRevision = m_pScore->GetLayoutRevision();
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(SELECTION_STEP_DELETE);
    // Deletion goes by the selected flags in each part, not by the contents of m_pSelection.
    for (int i = 0; i < m_pScore->GetPartCount(); ++i)
        m_pScore->GetPart(i)->GetSystemManager()->DeleteSelectedContent(m_pManager);
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
    m_pSecondarySelection.reset();
    // The slot was emptied just above, so a secondary selection found here can only come from the
    // new sync. It is unhighlighted and dropped too.
    if (m_pScore->GetLayoutRevision() != nRevision) {
        EnsureSynced();
        if (m_pSecondarySelection) {
            m_pSecondarySelection->Highlight(this, FALSE);
            m_pSecondarySelection.reset();
        }
    }
    if (m_pSelection) {
        DeselectPart();
        m_pSelection.reset();
        if (m_pCurrentPart != nullptr)
            m_pCurrentPart->GetSystemManager()->ClearMarks();
    }
    DeleteSelectionRect();
    m_nMouseAction = 0;
    m_pInsertionCursor->SetEraseSkip(1);
}

// Needs a main selection: m_pSelection is used without a test, and both Copy and Cut check it
// first.
void CScoreContext::CopySelectionToScoreClipboard()
{
    m_pSelection->CollectChunks(GetToolPaletteState());
    // With no part, or several, holding copy marks the clipboard keeps
    // what it held.
    CScoreClipboard* pClipboard = GetScoreClipboard();
    if (pClipboard != nullptr && CScoreClipboard::CountCopyMarkedParts(m_pScore) == 1)
        pClipboard->Copy(m_pScore->GetFirstCopyMarkedPart(), TRUE, TRUE);
}

void CScoreContext::Copy()
{
    if (HasTextEditor()) {
        TextEditorCopy();
    } else {
        if (m_pSelection) {
            CopySelectionToScoreClipboard();
            // The area belongs to the selection, so the picture has to be made before the reset
            // below frees it.
            CopyAsPicture(m_pSelection->GetArea());
        }
        ResetSelectionState(true);
    }
    if (m_pView != nullptr) {
        m_pView->RefreshToolState();
        m_pView->UpdateRulers();
        m_pView->RepaintView();
    }
}

void CScoreContext::Cut()
{
    if (HasTextEditor()) {
        TextEditorCut();
        return;
    }
    // The clipboard must be filled before the deletion removes the content.
    if (m_pSelection)
        CopySelectionToScoreClipboard();
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(SELECTION_STEP_DELETE);
    for (int i = 0; i < m_pScore->GetPartCount(); ++i)
        m_pScore->GetPart(i)->GetSystemManager()->DeleteSelectedContent(m_pManager);
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
    m_pSecondarySelection.reset();
    // The band is read again by mode, without measures, so the selection no longer refers to
    // deleted content.
    RebuildSelection(true, false);
    m_pScore->InvalidateLayout(nullptr);
}

// Four bytes per pixel, as in the ARGB32 image made from the same area. The factors are widened
// before multiplying: 40000 x 40000 pixels need 6,400,000,000 bytes, which 32 bits cannot hold.
unsigned long long CScoreContext::PictureBytes(const CRect& rect)
{
    CRect normal = rect;
    normal.NormalizeRect();
    return static_cast<unsigned long long>(normal.Width()) * static_cast<unsigned long long>(normal.Height()) * 4ULL;
}

BOOL CScoreContext::CopyAsPicture(const CRect& rect)
{
    CRect area = rect;
    area.NormalizeRect();
    if (area.IsRectEmpty())
        return FALSE;
    // At a high zoom a selection covers more pixels than memory holds.
    const unsigned long long nBytes = PictureBytes(area);
    if (nBytes > MAX_PICTURE_BYTES) {
        LOG(WARNING) << "The picture of the selection is not copied: " << area.Width() << " x " << area.Height()
                     << " pixels need " << nBytes << " bytes, more than " << MAX_PICTURE_BYTES;
        return FALSE;
    }
    QImage image(area.Width(), area.Height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        LOG(WARNING) << "The picture of the selection is not copied: no memory for " << nBytes << " bytes";
        return FALSE;
    }
    // A new QImage has undefined pixels; zero makes them transparent.
    image.fill(0);
    m_bExporting = true;
    {
        // The device context lives only in this block, so it is gone before the image is
        // converted.
        CDC dc(nullptr, new QPainter(&image), nullptr);
        // Moves the area's corner to pixel (0, 0): with area.left 300, a point at x 300 lands in
        // column 0.
        dc.SetViewportOrg(-area.left, -area.top);
        EnsureSynced();
        DrawForEditing(&dc, area);
    }
    m_bExporting = false;
    QPixmap pixmap = QPixmap::fromImage(image);
    if (!OpenClipboard(nullptr))
        return FALSE;
    EmptyClipboard();
    const BOOL bPut = SetClipboardData(CF_DIB, &pixmap) != nullptr;
    CloseClipboard();
    return bPut;
}

} // namespace tv
