#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Chunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/PaintContext.h"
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

BOOL CScoreContext::IsRowActive(const CLayoutStaffRow* pRow) const
{
    return pRow != nullptr && pRow == GetCurrentRow();
}

void CScoreContext::DrawForEditing(CDC* pDC, const CRect& rectVisible)
{
    if (m_nRevision != m_pScore->GetLayoutRevision())
        SyncWithScore();
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return;
    m_pPaint->BeginPaint(pDC, FALSE, pDC->IsPrinting());
    pPart->DrawPages(*m_pPaint, this, &rectVisible);
    m_pPaint->EndPaint();
}

void CScoreContext::Draw(CDC* pDC, const CRect& rectVisible)
{
    if (m_nRevision != m_pScore->GetLayoutRevision())
        SyncWithScore();
    const CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return;
    if (m_pageBitmaps.size() != static_cast<size_t>(GetPartCount()))
        m_pScore->MakeBitmapCaches(m_pageBitmaps);
    m_pPaint->BeginPaint(pDC, FALSE, pDC->IsPrinting());
    pPart->DrawPageImages(*m_pPaint, &rectVisible, m_pageBitmaps[static_cast<size_t>(m_nCurrentPart)]);
    m_pPaint->EndPaint();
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

BOOL CScoreContext::OnMouseMove(CPoint ptPage, UINT)
{
    m_ptMouse = ptPage;
    return FALSE;
}

void CScoreContext::HighlightObject(CDisplayItem* pItem, BOOL bOn)
{
    CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr;
    if (pChunk == nullptr)
        return;
    if (bOn)
        pChunk->SetMarked();
    else
        pChunk->ClearMarked();
}

void CScoreContext::HighlightMeasure(CMeasure* pMeasure, BOOL bOn)
{
    if (pMeasure == nullptr)
        return;
    if (bOn)
        pMeasure->SetMeasureMarked();
    else
        pMeasure->ClearMeasureMarked();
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
    m_ptMouse = CPoint(-1, -1);
}

BOOL CScoreContext::OnKeyDown(UINT, UINT)
{
    return FALSE;
}

BOOL CScoreContext::OnChar(UINT, UINT)
{
    return FALSE;
}

void CScoreContext::OnTimer(UINT_PTR) {}

} // namespace tv
