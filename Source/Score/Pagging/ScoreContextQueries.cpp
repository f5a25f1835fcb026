// The editing context's answers to the view and the layout, page stepping,
// the page-image bitmaps, and the selections kept in step with the model.

#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Score/ToolPaletteState.h"

#include <algorithm>

namespace tv {

namespace {

// Each mode is one distinct bit, tested on its own through HasMode by one of the mode getters
// below.
constexpr DWORD MODE_HIDDEN_SYMBOLS = 0x10000;
constexpr DWORD MODE_NUDGE = 0x8000;
constexpr DWORD MODE_PROPERTIES = 0x100000;

} // namespace

BOOL CScoreContext::IsPrintPreview() const
{
    return m_pView != nullptr && m_pView->IsInPrintPreview() ? TRUE : FALSE;
}

CSize CScoreContext::GetPageSize()
{
    // The cached page pointer is read only after the sync, and a context with no current page
    // answers with an empty size.
    EnsureSynced();
    return m_pCurrentPage != nullptr ? CSize(m_pCurrentPage->GetSize()) : CSize(0, 0);
}

BOOL CScoreContext::GetPageImageInfo(CString& strFile, int& nPage)
{
    EnsureSynced();
    return m_pCurrentPage != nullptr && m_pCurrentPage->GetPageImage(strFile, nPage) ? TRUE : FALSE;
}

BOOL CScoreContext::HasPageImage()
{
    // The file name and page number are throwaway outputs here; only the success of the lookup
    // counts.
    CString strFile;
    int nPage = 0;
    return GetPageImageInfo(strFile, nPage);
}

int CScoreContext::GetPageIndexInPart()
{
    EnsureSynced();
    // The fallback is also 0, so a result of 0 does not prove that there is a current page.
    return m_pCurrentPage != nullptr ? m_pCurrentPage->GetPageIndex() : 0;
}

CPoint CScoreContext::GetPageOrigin(bool bDevice)
{
    EnsureSynced();
    if (m_pCurrentPage == nullptr)
        return CPoint(0, 0);
    const int nPage = m_pCurrentPage->GetPageIndex();
    return bDevice ? m_pPaint->GetPageOriginDevice(nPage) : m_pPaint->GetPageOrigin(nPage);
}

// Works from the stored page index without syncing, so it checks the range itself: with three
// layout pages, an index of 3 or -1 gives (0, 0).
CPoint CScoreContext::GetPageOffset() const
{
    const std::vector<CLayoutPage*>& pages = m_pScore->GetLayoutPages();
    if (m_nCurrentPage < 0 || m_nCurrentPage >= static_cast<int>(pages.size()))
        return CPoint(0, 0);
    const CLayoutPage* pPage = pages[static_cast<size_t>(m_nCurrentPage)];
    // The paint context's table holds the current part's pages only.
    if (pPage->GetPart() != m_pCurrentPart)
        return CPoint(0, 0);
    // m_nCurrentPage counts through the whole score's layout pages, while the paint context is
    // asked by the page's own index, hence the translation through pPage.
    return m_pPaint->GetPageOriginDevice(pPage->GetPageIndex());
}

CString CScoreContext::GetPageName()
{
    EnsureSynced();
    return m_pCurrentPage != nullptr ? CString(m_pCurrentPage->GetPageRecord().name.c_str()) : CString("?");
}

int CScoreContext::GetPartPageCount()
{
    EnsureSynced();
    return m_pCurrentPart != nullptr ? m_pCurrentPart->GetLayoutPageCount() : 0;
}

int CScoreContext::GetPartCount() const
{
    return m_pScore != nullptr ? m_pScore->GetPartCount() : 0;
}

CSize CScoreContext::GetScoreExtent() const
{
    // The origin margin is added before ToDevice, so it goes through the same conversion as the
    // extent itself.
    return CSize(m_pPaint->ToDevice(m_pPaint->GetExtentRight() + CPaintContext::FIRST_PAGE_ORIGIN),
                 m_pPaint->ToDevice(m_pPaint->GetExtentBottom() + CPaintContext::FIRST_PAGE_ORIGIN));
}

bool CScoreContext::IsCurrentStaffOssia()
{
    EnsureSynced();
    return m_pCurrentRow != nullptr && m_pCurrentRow->IsOssia();
}

bool CScoreContext::HasSeveralRegularStaves()
{
    EnsureSynced();
    if (m_pCurrentLine == nullptr)
        return false;
    const auto& rows = m_pCurrentLine->GetRows();
    // Ossia rows do not count: one regular row with two ossias gives false, two regular rows give
    // true.
    return std::count_if(rows.begin(), rows.end(), [](const auto& pRow) { return !pRow->IsOssia(); }) > 1;
}

BOOL CScoreContext::IsOnLastPage() const
{
    // With four pages, index 3 gives 4 >= 4 and so TRUE. A score without layout pages, or an index
    // past the end, also counts as being on the last page.
    return m_nCurrentPage + 1 >= static_cast<int>(m_pScore->GetLayoutPages().size()) ? TRUE : FALSE;
}

bool CScoreContext::IsHiddenSymbolsMode()
{
    return GetToolPaletteState().HasMode(MODE_HIDDEN_SYMBOLS) != FALSE;
}

bool CScoreContext::IsNudgeMode()
{
    return GetToolPaletteState().HasMode(MODE_NUDGE) != FALSE;
}

bool CScoreContext::IsPropertiesMode()
{
    return GetToolPaletteState().HasMode(MODE_PROPERTIES) != FALSE;
}

void CScoreContext::NextPage()
{
    ++m_nCurrentPage;
    // Only the index moves here; m_pCurrentPage is left as it was. RebuildMainSelection compares
    // m_nRevision with the score's layout revision, so zeroing it gives up the claim to be in step
    // with the layout.
    m_nRevision = 0;
}

void CScoreContext::PreviousPage()
{
    // On the first page nothing changes, not even the revision.
    if (m_nCurrentPage <= 0)
        return;
    --m_nCurrentPage;
    m_nRevision = 0;
}

void CScoreContext::RelayoutPageLines()
{
    EnsureSynced();
    if (m_pCurrentPage != nullptr)
        m_pCurrentPage->LayoutRows(*m_pPaint);
}

void CScoreContext::SetZoom(double dZoom)
{
    m_pPaint->SetZoom(dZoom);
    m_nRevision = 0;
    // Rebuilding comes after the new zoom is set, and no page list made under the old zoom
    // survives it.
    RebuildPartPageLists();
}

void CScoreContext::ReleasePageBitmaps()
{
    // The lists themselves go, not just their bitmaps, so GetCachedBitmapCount gives 0 until they
    // are rebuilt.
    m_partPageLists.clear();
}

void CScoreContext::RebuildPartPageLists()
{
    ReleasePageBitmaps();
    // For a score pane the lists stay empty after the release; a context without a view does get
    // them.
    if (m_pView == nullptr || !m_pView->IsScorePane())
        m_pScore->MakeBitmapCaches(m_partPageLists);
}

int CScoreContext::GetCachedBitmapCount() const
{
    int nCount = 0;
    // Empty slots are skipped: a list with two bitmaps and one null slot plus a list with two
    // bitmaps gives 4.
    for (const tagPartPageList& list : m_partPageLists)
        nCount += static_cast<int>(std::ranges::count_if(list.bitmaps, [](const auto& p) { return p != nullptr; }));
    return nCount;
}

void CScoreContext::SetSelectionRectVisible(bool bVisible)
{
    if (m_pSelectionRect)
        m_pSelectionRect->SetVisible(bVisible);
}

void CScoreContext::RebuildMainSelection()
{
    EnsureSynced();
    // The area is copied out now because the old selection is destroyed before its successor
    // exists.
    const CRect rectKept = m_pSelection ? m_pSelection->GetArea() : CRect();
    // Only the band the context owns can outlive the old selection.
    CSelectionRect* pBand =
        m_pSelection && m_pSelection->GetRect() == m_pSelectionRect.get() ? m_pSelectionRect.get() : nullptr;
    // A highlighted range stands for itself; otherwise the part's selected
    // objects are collected anew on every paint, so that the selection
    // follows every change of the flags.
    std::unique_ptr<CScoreSelection> pCollected;
    const CScoreSelection* pSource = m_pSecondarySelection.get();
    // Collecting needs a current part and a revision that matches the score's layout; otherwise,
    // with no secondary selection, the main selection ends up null.
    if (pSource == nullptr && m_pCurrentPart != nullptr && m_nRevision == m_pScore->GetLayoutRevision()) {
        pCollected = std::make_unique<CScoreSelection>();
        m_pCurrentPart->GetSystemManager()->CollectSelection(*pCollected);
        if (!pCollected->IsEmpty())
            pSource = pCollected.get();
    }
    m_pSelection.reset();
    if (pSource == nullptr)
        return;
    // The new selection is a copy, since pCollected dies on return and the secondary selection
    // stays with its own member.
    m_pSelection = std::make_unique<CScoreSelection>(*pSource);
    if (pBand != nullptr)
        m_pSelection->SetRect(pBand);
    m_pSelection->SetArea(rectKept);
}

void CScoreContext::SelectStaffRange(int nFirst, int nLast)
{
    EnsureSynced();
    if (m_pCurrentPart == nullptr)
        return;
    CSystemManager* pSystems = m_pCurrentPart->GetSystemManager();
    pSystems->DeselectAll();
    for (int i = 0; i < m_pScore->GetPartCount(); ++i)
        m_pScore->GetPart(i)->GetSystemManager()->ClearMarks();
    // Syncs again after the deselecting and clearing, before the current row is read for its staff
    // index; without a row, staff 0 is used.
    EnsureSynced();
    const int nStaff = m_pCurrentRow != nullptr ? m_pCurrentRow->GetIndexOfStaff() : 0;
    const CRect rectKept = m_pSelection ? m_pSelection->GetArea() : CRect();
    // A secondary selection that still exists at this point is taken as it is, and nFirst and
    // nLast then play no part.
    if (!m_pSecondarySelection) {
        auto pRange = std::make_unique<CScoreSelection>();
        pSystems->ForSystemRange(nFirst, nLast, nStaff, *pRange);
        if (!pRange->IsEmpty())
            m_pSecondarySelection = std::move(pRange);
    }
    // The move leaves m_pSecondarySelection null, so the next RebuildMainSelection collects from
    // the part instead. If the range was empty, this also drops the previous main selection.
    m_pSelection = std::move(m_pSecondarySelection);
    if (!m_pSelection)
        return;
    m_pSelection->MarkSelected();
    m_pSelection->Highlight(this, TRUE);
    m_pSelection->SetArea(rectKept);
}

void CScoreContext::FinishRepaint()
{
    EnsureSynced();
    SetSelectionRectVisible(true);
    PaintSelectionRect();
    // Rebuilding replaces the selection object, so highlighting has to follow it, and the result
    // may be null when nothing is selected.
    RebuildMainSelection();
    if (m_pSelection)
        m_pSelection->Highlight(this, TRUE);
}

void CScoreContext::RefreshRulersOfBothViews()
{
    if (m_pView == nullptr)
        return;
    m_pView->UpdateRulers();
    m_pView->RepaintView();
    // The partner view is optional and is refreshed directly, with its rulers updated before its
    // repaint as for the own view.
    if (IEditingView* pPartner = m_pView->GetPartnerEditingView()) {
        pPartner->UpdateRulers();
        pPartner->RepaintView();
    }
}

void CScoreContext::UpdateAllViews()
{
    if (m_pView != nullptr)
        m_pView->UpdateAllViews();
}

} // namespace tv
