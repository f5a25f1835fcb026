/*
 * Builds and tears down the editing context around its paint context, and works out whether a view
 * must scroll to reveal an item. That test climbs from item to row, line and page, then compares
 * device rectangles.
 */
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

// The score must not be null, as its text styles and document are read here; the manager and view
// are only stored.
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

BOOL CScoreContext::ShowObject(const CDisplayItem* pItem, const CRect& rectVisible, CPoint& ptCentre)
{
    // Each link may be null, and a break anywhere leaves pPage null.
    const CLayoutStaffRow* pRow = pItem != nullptr ? pItem->GetRow() : nullptr;
    CLayoutLine* pLine = pRow != nullptr ? pRow->GetLine() : nullptr;
    const CLayoutPage* pPage = pLine != nullptr ? pLine->GetPage() : nullptr;
    const CPart* pPart = GetCurrentPart();
    if (pPage == nullptr || pPart == nullptr)
        return FALSE;
    int nPage = 0;
    // Stops at the match or at the null past the last page; the test below tells them apart.
    while (pPart->GetLayoutPage(nPage) != nullptr && pPart->GetLayoutPage(nPage) != pPage)
        ++nPage;
    if (pPart->GetLayoutPage(nPage) == nullptr)
        return FALSE;
    const CPoint ptOrigin = m_pPaint->GetPageOriginDevice(nPage);
    // Item edges are relative to the row, so row left 500 and item left 200 convert 700; the
    // height is the whole line's.
    const CRect rectItem(ptOrigin.x + m_pPaint->ToDevice(pRow->GetLeft() + pItem->GetLeft()),
                         ptOrigin.y + m_pPaint->ToDevice(pLine->GetTop()),
                         ptOrigin.x + m_pPaint->ToDevice(pRow->GetLeft() + pItem->GetRight()),
                         ptOrigin.y + m_pPaint->ToDevice(pLine->GetTop() + pLine->GetHeight()));
    // PtInRect excludes the right and bottom edges: with a visible right of 800, a corner at 800
    // counts as outside.
    if (rectVisible.PtInRect(rectItem.TopLeft()) && rectVisible.PtInRect(rectItem.BottomRight()))
        return FALSE;
    ptCentre = rectItem.CenterPoint();
    return TRUE;
}

} // namespace tv
