#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Chunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Measure.h"

namespace tv {

CScoreContext::CScoreContext(CScore* pScore, COperationManager* pManager, IEditingView* pView)
    : m_pScore(pScore), m_pManager(pManager), m_pView(pView),
      m_pPaint(std::make_unique<CPaintContext>(&pScore->GetTextStyles()))
{
    m_pPaint->SetDocument(pScore->GetDocument());
}

CScoreContext::~CScoreContext()
{
    ReleasePageBitmaps();
}

BOOL CScoreContext::OnLButtonDown(CPoint ptPage, UINT)
{
    m_ptMouse = ptPage;
    return FALSE;
}

void CScoreContext::OnLButtonUp(CPoint) {}

void CScoreContext::OnRButtonDown(CPoint ptPage, UINT)
{
    m_ptMouse = ptPage;
}

void CScoreContext::OnRButtonUp(CPoint) {}

BOOL CScoreContext::OnMouseMove(CPoint ptPage, UINT nFlags)
{
    m_ptMouse = ptPage;
    EnsureSynced();
    // The cursor leaves its last place and follows the pointer; the object
    // under it becomes current.
    if (const CLayoutStaffRow* pRow = GetCurrentRow(); pRow != nullptr && m_pView != nullptr) {
        if (CDC* pDC = m_pView->GetEditingDC()) {
            m_pInsertionCursor->DrawAtOld(pDC, pRow->GetLeft(), pRow, pRow->IsTablature());
            m_pView->ReleaseEditingDC(pDC);
        }
    }
    m_pInsertionCursor->SetVisible(FALSE);
    TrackInsertionCursor(ptPage);
    const CDisplayItem* pBefore = GetCurrentObject();
    const BOOL bRowChanged = HitTestAndSetCurrent(MakeClickRecord(ptPage, nFlags), FALSE, 0);
    return bRowChanged || GetCurrentObject() != pBefore;
}

BOOL CScoreContext::ShowObject(const CDisplayItem* pItem, const CRect& rectVisible, CPoint& ptCentre)
{
    const CLayoutStaffRow* pRow = pItem != nullptr ? pItem->GetRow() : nullptr;
    CLayoutLine* pLine = pRow != nullptr ? pRow->GetLine() : nullptr;
    const CLayoutPage* pPage = pLine != nullptr ? pLine->GetPage() : nullptr;
    const CPart* pPart = GetCurrentPart();
    if (pPage == nullptr || pPart == nullptr)
        return FALSE;
    int nPage = 0;
    while (pPart->GetLayoutPage(nPage) != nullptr && pPart->GetLayoutPage(nPage) != pPage)
        ++nPage;
    if (pPart->GetLayoutPage(nPage) == nullptr)
        return FALSE;
    const CPoint ptOrigin = m_pPaint->GetPageOriginDevice(nPage);
    const CRect rectItem(ptOrigin.x + m_pPaint->ToDevice(pRow->GetLeft() + pItem->GetLeft()),
                         ptOrigin.y + m_pPaint->ToDevice(pLine->GetTop()),
                         ptOrigin.x + m_pPaint->ToDevice(pRow->GetLeft() + pItem->GetRight()),
                         ptOrigin.y + m_pPaint->ToDevice(pLine->GetTop() + pLine->GetHeight()));
    if (rectVisible.PtInRect(rectItem.TopLeft()) && rectVisible.PtInRect(rectItem.BottomRight()))
        return FALSE;
    ptCentre = rectItem.CenterPoint();
    return TRUE;
}

void CScoreContext::DropHoverHighlight()
{
    EnsureSynced();
    if (CDisplayItem* pItem = GetCurrentObject())
        SetObjectHighlight(pItem, FALSE, TRUE);
    OnMouseMove(CPoint(-1, -1), 0);
}

void CScoreContext::OnTimer(UINT_PTR nIDEvent)
{
    OnTextTimer(nIDEvent);
}

} // namespace tv
