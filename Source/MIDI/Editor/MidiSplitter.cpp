/*
 * Hosts an upper view and a lower view one above the other and keeps the two in step.
 * SetPaneClasses has to come before Create, because Create makes a single pane when no lower class
 * is known and leaves the work to the base otherwise. SplitRow adds the lower pane later through
 * CreateView, which gives it the upper pane's document and then has the frame synchronise from the
 * upper pane. OnSize divides a new height with ShareRowHeights.
 */
#include "MIDI/Editor/MidiSplitter.h"

#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "MIDI/Editor/MidiFrame.h"
#include "MIDI/Editor/MidiViewBase.h"

#include <algorithm>

namespace tv {

IMPLEMENT_DYNCREATE(CMidiSplitter, CSplitterWnd)

BEGIN_MESSAGE_MAP(CMidiSplitter, CSplitterWnd)
END_MESSAGE_MAP()

namespace {

// The frame's synchronising flag, set while the object lives.
class CMidiPaneSyncGuard {
public:
    explicit CMidiPaneSyncGuard(CMidiFrame* pFrame) : m_pFrame(pFrame)
    {
        if (m_pFrame != nullptr)
            m_bWasSet = m_pFrame->SetSynchronizing(true);
    }
    ~CMidiPaneSyncGuard()
    {
        if (m_pFrame != nullptr)
            m_pFrame->SetSynchronizing(m_bWasSet);
    }
    // A copy would restore the flag a second time, so copying is ruled out.
    CMidiPaneSyncGuard(const CMidiPaneSyncGuard&) = delete;
    CMidiPaneSyncGuard& operator=(const CMidiPaneSyncGuard&) = delete;

private:
    CMidiFrame* m_pFrame;
    bool m_bWasSet = false;
};

} // namespace

CMidiSplitter::~CMidiSplitter() = default;

void CMidiSplitter::SetPaneClasses(CRuntimeClass* pUpper, CRuntimeClass* pLower)
{
    m_pUpperClass = pUpper;
    m_pLowerClass = pLower;
}

BOOL CMidiSplitter::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                           DWORD dwStyle, UINT nID)
{
    if (m_pLowerClass != nullptr)
        return CSplitterWnd::Create(pParentWnd, nMaxRows, nMaxCols, sizeMin, pContext, dwStyle, nID);
    // The base Create is bypassed here, so the row and column limits and the counts it would keep
    // are set by hand. CreateView then fills both null classes from the context's view class,
    // which lets SplitRow work later.
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    if (!CreateCommon(pParentWnd, sizeMin, dwStyle, nID))
        return FALSE;
    m_nRows = 1;
    m_nCols = 1;
    m_pDynamicViewClass = pContext != nullptr ? pContext->m_pNewViewClass : nullptr;
    if (!CreateView(0, 0, m_pDynamicViewClass, sizeMin, pContext)) {
        DestroyPanes();
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CMidiSplitter::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (m_pUpperClass == nullptr)
        m_pUpperClass = pViewClass;
    if (m_pLowerClass == nullptr)
        m_pLowerClass = pViewClass;
    auto* pUpper = row > 0 ? dynamic_cast<CMidiViewBase*>(GetPane(0, 0)) : nullptr;
    // Read before the new pane exists, since creating and synchronising it may move the upper
    // view; the position is put back at the end.
    const CPoint ptUpperScroll = pUpper != nullptr ? pUpper->GetScrollPosition() : CPoint(0, 0);
    auto* pFrame = dynamic_cast<CMidiFrame*>(GetParentFrame());
    // A pane made after the frame's creation joins the upper pane's document.
    CCreateContext context;
    if (pContext == nullptr && pUpper != nullptr) {
        context.m_pNewViewClass = row == 0 ? m_pUpperClass : m_pLowerClass;
        context.m_pCurrentDoc = pUpper->GetDocument();
        context.m_pLastView = pUpper;
    }
    // A caller's context wins; the local one serves only a lower pane made without any.
    CCreateContext* pUsed = pContext != nullptr || pUpper == nullptr ? pContext : &context;
    {
        CMidiPaneSyncGuard guard(pFrame);
        if (!CSplitterWnd::CreateView(row, col, row == 0 ? m_pUpperClass : m_pLowerClass, sizeInit, pUsed))
            return FALSE;
        if (CWnd* pPane = GetPane(row, col); pPane != nullptr && !IsSpecialHandle(pPane->m_hWnd))
            pPane->m_hWnd->setMinimumHeight(m_pRowInfo[static_cast<size_t>(row)].nMinSize);
        if (pUsed == &context) {
            if (auto* pView = dynamic_cast<CView*>(GetPane(row, col)))
                pView->OnInitialUpdate();
        }
    }
    // The guard's block has ended, so the frame's flag is back at its former value when SyncAll
    // runs.
    if (pUpper != nullptr && pFrame != nullptr && dynamic_cast<CMidiViewBase*>(GetPane(row, col)) != nullptr) {
        pFrame->SyncAll(pUpper);
        pUpper->ScrollToPosition(ptUpperScroll);
    }
    return TRUE;
}

BOOL CMidiSplitter::SplitRow(int cyBefore)
{
    if (m_nRows == 1 && m_nMaxRows > 1 && m_pLowerClass != nullptr) {
        // The count is raised first so that row 1 exists while its pane is made, and lowered again
        // if that fails.
        m_nRows = 2;
        if (!CreateView(1, 0, m_pLowerClass, SIZE{0, 0}, nullptr)) {
            m_nRows = 1;
            return FALSE;
        }
    }
    return CSplitterWnd::SplitRow(cyBefore);
}

void CMidiSplitter::DeleteRow(int rowDelete)
{
    if (m_nRows < 2)
        return;
    // Row 0 is turned into row 1, which keeps the upper pane.
    CSplitterWnd::DeleteRow(std::max(rowDelete, 1));
}

void CMidiSplitter::SetScrollStyle(DWORD dwStyle)
{
    m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
    m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
}

void CMidiSplitter::ShareRowHeights(int nHeight, int cyUpper, int cyLower, int cyMinUpper, int cyMinLower,
                                    int& cyNewUpper, int& cyNewLower)
{
    if (cyLower <= 0) {
        cyNewLower = 0;
        cyNewUpper = std::max(nHeight, 0);
        return;
    }
    // Heights of 200 and 100 resized to 150 give 150 / (2 + 1) + 0.5, cut to 50 for the lower row
    // and 100 for the upper. With both minimums at 60 the lower row becomes 60 and the upper 90.
    // At a height of 100 the minimums do not fit together, so the lower row stays at 33. The early
    // return above keeps cyLower from being a zero divisor.
    cyNewLower = static_cast<int>(nHeight / (static_cast<double>(cyUpper) / cyLower + 1) + 0.5);
    if (cyNewLower < cyMinLower && cyMinUpper + cyMinLower <= nHeight)
        cyNewLower = cyMinLower;
    cyNewUpper = std::max(nHeight - cyNewLower, cyMinUpper);
}

void CMidiSplitter::OnSize(UINT nType, int cx, int cy)
{
    if (m_nRows == 2 && m_pSplitter != nullptr && m_pSplitter->count() == 2 && cy > 0) {
        const QList<int> sizes = m_pSplitter->sizes();
        int cyUpper = 0;
        int cyLower = 0;
        ShareRowHeights(cy - m_pSplitter->handleWidth(), sizes.value(0), sizes.value(1), m_pRowInfo[0].nMinSize,
                        m_pRowInfo[1].nMinSize, cyUpper, cyLower);
        // Two zero sizes hold no ratio to keep, so the panes are left alone.
        if (sizes.value(0) + sizes.value(1) > 0) {
            m_pSplitter->setSizes({cyUpper, cyLower});
            m_pRowInfo[0].nCurSize = cyUpper;
            m_pRowInfo[1].nCurSize = cyLower;
        }
    }
    CSplitterWnd::OnSize(nType, cx, cy);
}

} // namespace tv
