// The editing context's position in the paginated score: synchronisation
// after re-layouts, navigation between pages, parts and lines, and the
// conversion of device points to score units.

#include "Score/Pagging/ScoreContext.h"

#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"

#include <algorithm>
#include <climits>

namespace tv {

// Rebuilds the current pointers from the remembered page, line and row indices, which survive a
// new layout where the pointers do not. The revision is stored only at the end: a run that fails
// for want of pages or lines leaves it alone, and EnsureSynced tries again as long as it differs
// from the score's.
bool CScoreContext::SyncWithScore()
{
    if (m_pScore->GetLayoutPages().empty())
        m_pScore->InvalidateLayout(nullptr);
    const std::vector<CLayoutPage*>& pages = m_pScore->GetLayoutPages();
    DropCurrentObject();
    // The pointers of the old layout may dangle once it is gone, so a
    // failed synchronisation leaves none behind.
    m_pCurrentLine = nullptr;
    m_pCurrentRow = nullptr;
    if (pages.empty()) {
        m_pCurrentPart = nullptr;
        m_pCurrentPage = nullptr;
        return false;
    }
    // A layout that shrank pulls the position back: page index 7 becomes 4 when only 5 pages are
    // left.
    m_nCurrentPage = std::clamp(m_nCurrentPage, 0, static_cast<int>(pages.size()) - 1);
    m_pCurrentPage = pages[static_cast<size_t>(m_nCurrentPage)];
    m_pCurrentPart = m_pCurrentPage->GetPart();
    // A negative index, for a part that is not found, becomes 0.
    m_nCurrentPart = std::max(0, m_pScore->IndexOfPart(m_pCurrentPart));
    // The paint context is emptied first, then given the part's page geometry, and the rows are
    // laid out last, after the text spacing has been computed.
    m_pPaint->ResetPages(CPaintContext::ARRANGE_HORIZONTAL);
    if (m_pCurrentPart != nullptr) {
        m_pCurrentPart->RegisterPageGeometry(*m_pPaint);
        m_pPaint->ComputeTextSpacing();
        m_pCurrentPart->LayoutPageRows(*m_pPaint);
    }
    // On a page without lines the page and part are already set, but line and row stay null.
    if (m_pCurrentPage->GetLineCount() == 0)
        return false;
    m_nCurrentLine = std::clamp(m_nCurrentLine, 0, m_pCurrentPage->GetLineCount() - 1);
    m_pCurrentLine = m_pCurrentPage->GetLines()[static_cast<size_t>(m_nCurrentLine)].get();
    const int nRows = m_pCurrentLine->GetRowCount();
    // A line without rows gets index -1, which GetRowAt turns into a null row.
    m_nCurrentRow = nRows > 0 ? std::clamp(m_nCurrentRow, 0, nRows - 1) : -1;
    m_pCurrentRow = GetRowAt(m_pCurrentLine, m_nCurrentRow);
    m_nRevision = m_pScore->GetLayoutRevision();
    return true;
}

// Gives null once the score's layout revision has moved on, so a pointer into an old layout is not
// handed out. Call EnsureSynced first to get the present page; the line and row getters work the
// same way.
CLayoutPage* CScoreContext::GetCurrentPage() const
{
    return m_nRevision == m_pScore->GetLayoutRevision() ? m_pCurrentPage : nullptr;
}

CLayoutLine* CScoreContext::GetCurrentLine() const
{
    return m_nRevision == m_pScore->GetLayoutRevision() ? m_pCurrentLine : nullptr;
}

CLayoutStaffRow* CScoreContext::GetCurrentRow() const
{
    return m_nRevision == m_pScore->GetLayoutRevision() ? m_pCurrentRow : nullptr;
}

void CScoreContext::EnsureSynced()
{
    if (m_nRevision != m_pScore->GetLayoutRevision())
        SyncWithScore();
}

// If the invalidation changes the revision, the synchronisation drops the current object as well,
// so a caller that still needs it has to set it again.
void CScoreContext::RefreshAfterEdit()
{
    if (m_pCurrentPart != nullptr)
        m_pScore->InvalidateLayout(m_pCurrentPart);
    EnsureSynced();
}

CDisplayItem* CScoreContext::GetCurrentObject() const
{
    return m_currentObject.Get();
}

void CScoreContext::SetCurrentObject(CDisplayItem* pItem)
{
    m_currentObject = CLayoutRef<CDisplayItem>(pItem);
}

// An index out of range, such as the -1 of a line without rows, gives null.
CLayoutStaffRow* CScoreContext::GetRowAt(const CLayoutLine* pLine, int nIndex)
{
    if (pLine == nullptr || nIndex < 0 || nIndex >= pLine->GetRowCount())
        return nullptr;
    return pLine->GetRows()[static_cast<size_t>(nIndex)].get();
}

CPoint CScoreContext::ToScorePoint(CPoint ptDevice) const
{
    return CPoint(m_pPaint->ToScore(ptDevice.x), m_pPaint->ToScore(ptDevice.y));
}

tagClickRecord CScoreContext::MakeClickRecord(CPoint ptDevice, UINT nFlags) const
{
    return {ptDevice, ToScorePoint(ptDevice), nFlags};
}

// Synchronises before it compares, so a caller may use the page index and pointers straight after
// a true answer. The other Has methods do the same, and the GoTo methods rely on it.
bool CScoreContext::HasNextPage()
{
    EnsureSynced();
    return m_pCurrentPage != nullptr && m_nCurrentPage + 1 < static_cast<int>(m_pScore->GetLayoutPages().size());
}

bool CScoreContext::HasPreviousPage()
{
    EnsureSynced();
    return m_pCurrentPage != nullptr && m_nCurrentPage > 0;
}

bool CScoreContext::HasNextPart()
{
    EnsureSynced();
    return m_pCurrentPart != nullptr && m_nCurrentPart + 1 < GetPartCount();
}

bool CScoreContext::HasPreviousPart()
{
    EnsureSynced();
    return m_pCurrentPart != nullptr && m_nCurrentPart > 0;
}

bool CScoreContext::HasNextLine()
{
    EnsureSynced();
    if (m_pCurrentLine == nullptr)
        return false;
    // The last line of a page still has a next line if another page follows.
    return m_nCurrentLine + 1 < m_pCurrentPage->GetLineCount() || HasNextPage();
}

bool CScoreContext::HasPreviousLine()
{
    EnsureSynced();
    return m_pCurrentLine != nullptr && (m_nCurrentLine > 0 || HasPreviousPage());
}

void CScoreContext::GoToNextPage()
{
    if (HasNextPage())
        MoveTo(m_nCurrentPage + 1, 0);
}

void CScoreContext::GoToPreviousPage()
{
    if (HasPreviousPage())
        MoveTo(m_nCurrentPage - 1, 0);
}

// Page indices run through the whole score. From a part on pages 3 to 5 this goes to page 6, the
// next part's first, while GoToPreviousPart goes to page 2, the previous part's last.
void CScoreContext::GoToNextPart()
{
    if (HasNextPart())
        MoveTo(m_pCurrentPart->GetLastLayoutPage()->GetScoreIndex() + 1, 0);
}

void CScoreContext::GoToPreviousPart()
{
    if (HasPreviousPart())
        MoveTo(m_pCurrentPart->GetFirstLayoutPage()->GetScoreIndex() - 1, 0);
}

void CScoreContext::GoToNextLine()
{
    if (!HasNextLine())
        return;
    if (m_nCurrentLine + 1 >= m_pCurrentPage->GetLineCount())
        MoveTo(m_nCurrentPage + 1, 0);
    else
        MoveTo(m_nCurrentPage, m_nCurrentLine + 1);
}

void CScoreContext::GoToPreviousLine()
{
    if (!HasPreviousLine())
        return;
    // The synchronisation clamps INT_MAX to the previous page's last line.
    if (m_nCurrentLine == 0)
        MoveTo(m_nCurrentPage - 1, INT_MAX);
    else
        MoveTo(m_nCurrentPage, m_nCurrentLine - 1);
}

// Takes wanted indices, which may lie out of range, and lets the synchronisation clamp them before
// the view scrolls.
void CScoreContext::MoveTo(int nPage, int nLine)
{
    m_nCurrentPage = nPage;
    m_nCurrentLine = nLine;
    // Cleared so that a failed synchronisation does not leave the former revision standing as if
    // it were current.
    m_nRevision = 0;
    // A first synchronisation that paginates changes the revision again.
    if (SyncWithScore() && m_nRevision != m_pScore->GetLayoutRevision())
        SyncWithScore();
    ScrollToCurrentLine();
}

// Scrolls to the line's first row, not the current one: the page's device origin plus the row's
// position converted from score units. Without a row, a page or a view nothing happens.
void CScoreContext::ScrollToCurrentLine()
{
    const CLayoutStaffRow* pRow = GetRowAt(m_pCurrentLine, 0);
    const int nPage = m_pCurrentPage != nullptr ? m_pCurrentPage->GetPageIndex() : -1;
    if (pRow == nullptr || nPage < 0 || m_pView == nullptr)
        return;
    const CPoint ptOrigin = m_pPaint->GetPageOriginDevice(nPage);
    const CPoint ptRow(ptOrigin.x + m_pPaint->ToDevice(pRow->GetLeft()),
                       ptOrigin.y + m_pPaint->ToDevice(m_pCurrentLine->GetRowTop(pRow)));
    m_pView->ScrollToPoint(ptRow, 2, TRUE);
    m_pView->RepaintView();
}

} // namespace tv
