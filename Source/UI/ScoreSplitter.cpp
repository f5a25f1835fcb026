/*
 * Runs a two-pane score window on one Qt splitter and translates between grid cells, a pane's
 * index along the split and the position told to its view. m_nViewMode decides whether rows or
 * columns are counted, so it has to change together with the counts, as in SplitHorizontally and
 * SplitVertically. Size changes reach the views through the split bar: its paint calls
 * OnDrawSplitter, which queues a size message for the active view and its partner. Showing or
 * hiding a pane is a matter of the ratio alone.
 */
#include "UI/ScoreSplitter.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/SplitterHelpers.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Score/View/Tonvia4View.h"

#include <QPointer>
#include <QSplitterHandle>

#include <algorithm>
#include <utility>

namespace tv {

namespace {

// The largest share SetSplitPosition gives.
constexpr float kMaxSplitShare = 0.95f;
// The Qt orientations by SetSplitOrientation's numbering.
constexpr int kQtVertical = 1;
constexpr int kQtHorizontal = 2;

} // namespace

IMPLEMENT_DYNCREATE(CScoreSplitter, CSplitterWnd)

BEGIN_MESSAGE_MAP(CScoreSplitter, CSplitterWnd)
END_MESSAGE_MAP()

CScoreSplitter::~CScoreSplitter() = default;

// Without a context, one is made up from the active pane, so a pane split off later shares its
// document. With no active score view the document stays null.
BOOL CScoreSplitter::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    CCreateContext context;
    CCreateContext* pUsed = pContext;
    if (pContext == nullptr) {
        CTonvia4View* pActive = GetActiveScoreView();
        context.m_pNewViewClass = pViewClass;
        context.m_pCurrentDoc = pActive != nullptr ? pActive->GetDocument() : nullptr;
        context.m_pLastView = pActive;
        pUsed = &context;
    }
    if (!CSplitterWnd::CreateView(row, col, pViewClass, sizeInit, pUsed))
        return FALSE;
    CWnd* pPane = GetPane(row, col);
    // The splitter's least pane size holds, not the scroll area's own.
    if (pPane != nullptr && !IsSpecialHandle(pPane->m_hWnd))
        pPane->m_hWnd->setMinimumSize(m_pColInfo[static_cast<size_t>(col)].nMinSize,
                                      m_pRowInfo[static_cast<size_t>(row)].nMinSize);
    // The first update is sent here just for a made-up context; with a context of its own the
    // caller has to see to it, as an MFC frame does for the views it creates.
    if (pContext == nullptr) {
        if (auto* pView = dynamic_cast<CView*>(pPane))
            pView->OnInitialUpdate();
    }
    TellPanePositions();
    WatchSplitBars();
    return TRUE;
}

// In mode 1 with two panes, index 0 (the score, on the left) is told position 1 and index 1 is
// told position 0; in mode 0 index and position agree. A view thus has the same position in both
// layouts.
void CScoreSplitter::TellPanePositions()
{
    const int nCount = GetPaneCount();
    for (int i = 0; i < nCount; ++i) {
        if (auto* pView = dynamic_cast<CTonvia4View*>(GetPaneAt(i)))
            pView->SetPaneRole(m_nViewMode == MODE_VERTICAL ? nCount - 1 - i : i, nCount);
    }
}

void CScoreSplitter::SetScrollStyle(DWORD dwStyle)
{
    m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
    m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
}

CTonvia4View* CScoreSplitter::GetActiveScoreView() const
{
    const CFrameWnd* pFrame = GetParentFrame();
    CView* pActive = pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
    for (int i = 0; i < GetPaneCount(); ++i) {
        if (pActive != nullptr && GetPaneAt(i) == pActive)
            return dynamic_cast<CTonvia4View*>(pActive);
    }
    return nullptr;
}

// Draws nothing and ignores its arguments, so a null DC will do. The bar's paint serves as the
// sign that the panes may have a new size.
void CScoreSplitter::OnDrawSplitter(CDC*, ESplitType, const CRect&)
{
    CTonvia4View* pView = GetActiveScoreView();
    if (pView == nullptr || pView->m_hWnd == nullptr)
        return;
    PostPaneSize(pView);
    CWnd* pPartner = pView->GetPartnerView();
    if (pPartner != nullptr && pPartner != pView && pPartner->m_hWnd != nullptr)
        PostPaneSize(pPartner);
}

void CScoreSplitter::PostPaneSize(CWnd* pPane)
{
    // Laying a pane out repaints the bar, which would tell the pane again
    // without end: only a size the pane has not heard of yet is told.
    const QSize size = pPane->m_hWnd->size();
    const auto found = m_postedSizes.find(pPane);
    if (found != m_postedSizes.end() && found->second == size)
        return;
    // Recorded before the task is queued, so further paints until it runs do not queue the same
    // size again.
    m_postedSizes[pPane] = size;
    // The widget and its CWnd may both be gone when the task runs, so the widget is held by a
    // QPointer and the CWnd looked up afresh.
    PostTask([pWidget = QPointer<QWidget>(pPane->m_hWnd)] {
        if (CWnd* pLive = pWidget != nullptr ? CWnd::FromHandle(pWidget.data()) : nullptr)
            pLive->OnSize(0, 0, 0);   // a size message without arguments
    });
}

// Runs after each successful CreateView, when new handles may have appeared; the tvWatched
// property keeps a handle from getting a second filter and reporting its paints twice.
void CScoreSplitter::WatchSplitBars()
{
    if (m_pSplitter == nullptr)
        return;
    for (int i = 0; i < m_pSplitter->count(); ++i) {
        QSplitterHandle* pHandle = m_pSplitter->handle(i);
        if (pHandle == nullptr || pHandle->property("tvWatched").toBool())
            continue;
        pHandle->setProperty("tvWatched", true);
        auto* pFilter = new LambdaEventFilter(pHandle);
        pFilter->AddHandler(QEvent::Paint, [this](QObject* pWatched, QEvent*) {
            const QRect rect = static_cast<QWidget*>(pWatched)->geometry();
            // QRect::right() and bottom() name the last pixel inside, CRect wants the one after: a
            // bar at 100 with width 5 has right() 104 and becomes 105.
            OnDrawSplitter(nullptr, splitBar, CRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1));
            return false;
        });
        pHandle->installEventFilter(pFilter);
    }
}

// The view that stays is told before the base removes the other, while both can still be found in
// the grid.
void CScoreSplitter::DeleteView(int row, int col)
{
    if (GetPaneCount() == 2) {
        CWnd* pLeaving = GetPane(row, col);
        for (int i = 0; i < 2; ++i) {
            auto* pView = dynamic_cast<CTonvia4View*>(GetPaneAt(i));
            if (pView != nullptr && pView != pLeaving)
                pView->SetPaneRole(0, 1);
        }
    }
    // The map's key is a bare address: a later pane created at the same one would be taken for
    // already told if the entry stayed.
    m_postedSizes.erase(GetPane(row, col));
    CSplitterWnd::DeleteView(row, col);
}

int CScoreSplitter::GetPaneCount() const
{
    return m_nViewMode == MODE_VERTICAL ? m_nCols : m_nRows;
}

CWnd* CScoreSplitter::GetPaneAt(int i) const
{
    return m_nViewMode == MODE_VERTICAL ? GetPane(0, i) : GetPane(i, 0);
}

void CScoreSplitter::SetSplitRatio(float fRatio)
{
    if (m_pSplitter != nullptr)
        tv::SetSplitRatio(m_pSplitter, fRatio);
}

float CScoreSplitter::GetSplitRatio() const
{
    return m_pSplitter != nullptr ? tv::GetSplitRatio(m_pSplitter) : 1.0f;
}

// A size of 0 means hidden, and a missing entry reads as 0. If both are 0, the second pane is the
// one reported.
int CScoreSplitter::GetVisiblePanes() const
{
    if (m_pSplitter == nullptr)
        return PANES_BOTH;
    const QList<int> sizes = m_pSplitter->sizes();
    const bool bFirst = sizes.value(0) != 0;
    const bool bSecond = sizes.value(1) != 0;
    if (bFirst && bSecond)
        return PANES_BOTH;
    // The first pane is the image pane when stacked, the score pane side by side.
    const bool bImageFirst = m_nViewMode != MODE_VERTICAL;
    if (bFirst)
        return bImageFirst ? PANES_IMAGE_ONLY : PANES_SCORE_ONLY;
    return bImageFirst ? PANES_SCORE_ONLY : PANES_IMAGE_ONLY;
}

// In mode 1, 300 of 1000 pixels give a share of 0.3 and so a first-pane ratio of 0.7; in mode 0,
// 200 of 800 give the first pane 0.25. An empty client area changes nothing.
void CScoreSplitter::SetSplitPosition(int nPosition)
{
    CRect rectClient;
    GetClientRect(&rectClient);
    const int nExtent = m_nViewMode == MODE_VERTICAL ? rectClient.Width() : rectClient.Height();
    if (nExtent <= 0)
        return;
    // A position before the start is the start: a negative share would size
    // the first pane below nothing.
    const float fShare = std::clamp(static_cast<float>(nPosition) / static_cast<float>(nExtent), 0.0f, kMaxSplitShare);
    SetSplitRatio(m_nViewMode == MODE_VERTICAL ? 1.0f - fShare : fShare);
}

void CScoreSplitter::ShowScorePaneOnly()
{
    SetSplitRatio(m_nViewMode == MODE_VERTICAL ? 1.0f : 0.0f);
}

void CScoreSplitter::ShowImagePaneOnly()
{
    SetSplitRatio(m_nViewMode == MODE_VERTICAL ? 0.0f : 1.0f);
}

int CScoreSplitter::GetFirstPaneSize() const
{
    return m_pSplitter != nullptr ? m_pSplitter->sizes().value(0) : 0;
}

// The sum of both sizes stays as it was: with 300 and 500, asking for 900 gives 800 and 0.
void CScoreSplitter::SetFirstPaneSize(int nSize)
{
    if (m_pSplitter == nullptr)
        return;
    QList<int> sizes = m_pSplitter->sizes();
    if (sizes.size() < 2)
        return;
    const int nTotal = sizes[0] + sizes[1];
    sizes[0] = std::clamp(nSize, 0, nTotal);
    sizes[1] = nTotal - sizes[0];
    m_pSplitter->setSizes(sizes);
}

bool CScoreSplitter::ShowsBothPanes() const
{
    return m_pSplitter != nullptr && m_pSplitter->sizes().value(0) > 0 && m_pSplitter->sizes().value(1) > 0;
}

// If the client area is still empty, SetSplitPosition does nothing and the score pane alone stays
// visible.
void CScoreSplitter::ShowBothPanes()
{
    ShowScorePaneOnly();
    CRect rectClient;
    GetClientRect(&rectClient);
    SetSplitPosition((m_nViewMode == MODE_VERTICAL ? rectClient.Width() : rectClient.Height()) / 2);
}

BOOL CScoreSplitter::SplitAt(int nPosition)
{
    return m_nViewMode == MODE_VERTICAL ? SplitColumn(nPosition) : SplitRow(nPosition);
}

// Both panes are fetched by their old cells before the counts change. The score moves to the free
// cell (1, 0) first and so vacates (0, 0) for the image; the other order would give two panes the
// same ID for a time.
void CScoreSplitter::SplitHorizontally()
{
    if (m_nViewMode == MODE_OVERLAY)
        ShowBothPanes();
    else if (m_nViewMode == MODE_HORIZONTAL)
        return;
    CWnd* pScore = GetPane(0, 0);
    CWnd* pImage = GetPaneCount() == 2 ? GetPane(0, 1) : nullptr;
    if (m_pSplitter != nullptr)
        SetSplitOrientation(m_pSplitter, kQtVertical);
    m_nRows = m_nCols;
    m_nMaxRows = m_nMaxCols;
    m_nMaxCols = 1;
    m_nCols = 1;
    // The columns' records become the rows'.
    std::swap(m_pRowInfo, m_pColInfo);
    if (pScore != nullptr)
        RenumberPane(pScore, IdFromRowCol(1, 0));
    if (pImage != nullptr)
        RenumberPane(pImage, IdFromRowCol(0, 0));
    m_nViewMode = MODE_HORIZONTAL;
    // The upper pane has no bar along the split.
    if (auto* pView = dynamic_cast<CScrView*>(pScore)) {
        pView->ShowScrollBar(SB_HORZ, TRUE);
        pView->ShowScrollBar(SB_VERT, TRUE);
    }
    if (auto* pView = dynamic_cast<CScrView*>(pImage)) {
        pView->ShowScrollBar(SB_HORZ, FALSE);
        pView->ShowScrollBar(SB_VERT, TRUE);
    }
    if (auto* pView = dynamic_cast<CView*>(pScore); pView != nullptr && pView->GetDocument() != nullptr)
        pView->GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
}

// The mirror of SplitHorizontally: here the image moves out to (0, 1) first and the score takes
// its place. The column count comes from the Qt splitter when there is one.
void CScoreSplitter::SplitVertically()
{
    if (m_nViewMode == MODE_OVERLAY)
        ShowBothPanes();
    else if (m_nViewMode == MODE_VERTICAL)
        return;
    CWnd* pImage = GetPane(0, 0);
    CWnd* pScore = GetPaneCount() == 2 ? GetPane(1, 0) : nullptr;
    if (m_pSplitter != nullptr)
        SetSplitOrientation(m_pSplitter, kQtHorizontal);
    m_nRows = 1;
    m_nCols = m_pSplitter != nullptr ? m_pSplitter->count() : m_nCols;
    m_nMaxCols = m_nMaxRows;
    m_nMaxRows = 1;
    std::swap(m_pRowInfo, m_pColInfo);
    if (pImage != nullptr)
        RenumberPane(pImage, IdFromRowCol(0, 1));
    if (pScore != nullptr)
        RenumberPane(pScore, IdFromRowCol(0, 0));
    m_nViewMode = MODE_VERTICAL;
    // The left pane has no bar along the split.
    if (auto* pView = dynamic_cast<CScrView*>(pImage)) {
        pView->ShowScrollBar(SB_HORZ, TRUE);
        pView->ShowScrollBar(SB_VERT, TRUE);
    }
    if (auto* pView = dynamic_cast<CScrView*>(pScore)) {
        pView->ShowScrollBar(SB_HORZ, TRUE);
        pView->ShowScrollBar(SB_VERT, FALSE);
    }
    // Set after the orientation, so the halves are of the width; SplitHorizontally sets no ratio
    // when it comes from columns.
    SetSplitRatio(0.5f);
    if (auto* pView = dynamic_cast<CView*>(pImage); pView != nullptr && pView->GetDocument() != nullptr)
        pView->GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
}

} // namespace tv
