/*
 * Lays out a grid of panes over a Qt splitter, which sizes them and draws the bars between them.
 * Create makes two rows from one view class and CreateStatic an empty grid for the caller to fill;
 * both need CreateCommon to succeed before a row or column record is read. Panes and shared scroll
 * bars are found by child id, so deleting a line renumbers those behind it. For the mouse, HitTest
 * turns a point into a code, from which StartTracking and GetHitRect set up the tracker rectangles
 * that OnMouseMove shifts. Scroll and wheel messages go to each pane sharing the bar.
 */
#include "Mac/MacMFC/SplitterWnd.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/ScrollView.h"
#include "Mac/MacMFC/SplitterHelpers.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QLayout>
#include <QMdiSubWindow>

#include <algorithm>

namespace tv {

namespace {

constexpr UINT kRedrawAllChildren = 0x0080;   // RDW_ALLCHILDREN
constexpr DWORD kClientEdge = 0x00000200;     // WS_EX_CLIENTEDGE
constexpr UINT kFrameChanged = 0x0020;        // SWP_FRAMECHANGED
// The largest share the first pane may take.
constexpr float kMaxSplitShare = 0.95f;
// Rows and columns a pane id can address.
constexpr int kMaxPanesPerLine = 16;

// Takes a pane through both stages of window destruction. Callers remove it from the child list
// first, so that no lookup by id can return it, and do not touch the pointer afterwards.
void DestroyPaneWindow(CWnd* pPane)
{
    pPane->DestroyWindow();
    pPane->OnNcDestroy();
}

// The "v" codes belong to rows: the split box sits at the vertical scroll bar and its line moves
// up and down. The "h" codes belong to columns in the same way. The range test relies on the bar
// codes being consecutive.
bool IsRowCode(int ht)
{
    return ht == CSplitterWnd::vSplitterBox
        || (ht >= CSplitterWnd::vSplitterBar1 && ht <= CSplitterWnd::vSplitterBar15);
}

bool IsColumnCode(int ht)
{
    return ht == CSplitterWnd::hSplitterBox
        || (ht >= CSplitterWnd::hSplitterBar1 && ht <= CSplitterWnd::hSplitterBar15);
}

// There are 15 x 15 = 225 crossing codes, one for each pair of a row bar and a column bar.
bool IsCrossingCode(int ht)
{
    return ht == CSplitterWnd::bothSplitterBox
        || (ht >= CSplitterWnd::splitterIntersection1 && ht <= CSplitterWnd::splitterIntersection225);
}

} // namespace

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_MESSAGE_SIG(0x0020, AfxSig_bWuu, OnSetCursor)       // WM_SETCURSOR
    ON_MESSAGE_SIG(0x0200, AfxSig_vwp2, OnMouseMove)       // WM_MOUSEMOVE
    ON_MESSAGE_SIG(0x000F, AfxSig_vv, OnPaint)             // WM_PAINT
    ON_MESSAGE_SIG(0x0201, AfxSig_vwp2, OnLButtonDown)     // WM_LBUTTONDOWN
    ON_MESSAGE_SIG(0x0203, AfxSig_vwp2, OnLButtonDblClk)   // WM_LBUTTONDBLCLK
    ON_MESSAGE_SIG(0x0202, AfxSig_vwp2, OnLButtonUp)       // WM_LBUTTONUP
    ON_MESSAGE_SIG(0x0100, AfxSig_vwww, OnKeyDown)         // WM_KEYDOWN
    ON_MESSAGE_SIG(0x0005, AfxSig_vwii, OnSize)            // WM_SIZE
    ON_MESSAGE_SIG(0x0114, AfxSig_vwwW, OnHScroll)         // WM_HSCROLL
    ON_MESSAGE_SIG(0x0115, AfxSig_vwwW, OnVScroll)         // WM_VSCROLL
    ON_MESSAGE_SIG(0x0081, AfxSig_is, OnNcCreate)          // WM_NCCREATE
    ON_MESSAGE_SIG(0x0112, AfxSig_vwp, OnSysCommand)       // WM_SYSCOMMAND
    ON_MESSAGE_SIG(0x001F, AfxSig_vv, OnCancelMode)        // WM_CANCELMODE
    ON_MESSAGE_SIG(0x007E, AfxSig_lwl, OnDisplayChange)    // WM_DISPLAYCHANGE
    ON_MESSAGE_SIG(0x001A, AfxSig_lwl, OnDisplayChange)    // WM_WININICHANGE
    ON_MESSAGE_SIG(0x020A, AfxSig_bwsp, OnMouseWheel)      // WM_MOUSEWHEEL
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() = default;

// Builds a splitter of two rows and one column, both panes from the context's view class. The
// maximum counts are stored before CreateCommon because it sizes the row and column records from
// them.
BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID)
{
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    if (!CreateCommon(pParentWnd, sizeMin, dwStyle, nID))
        return FALSE;
    m_nRows = 2;
    m_nCols = 1;
    // Without a context the class is null, CreateView refuses it and Create returns FALSE. The
    // class is kept because SplitColumn makes its new panes from it.
    m_pDynamicViewClass = pContext != nullptr ? pContext->m_pNewViewClass : nullptr;
    if (!CreateView(0, 0, m_pDynamicViewClass, sizeMin, pContext)
        || !CreateView(1, 0, m_pDynamicViewClass, sizeMin, pContext)) {
        // The second pane may be the one that failed. DestroyPanes skips places without a pane, so
        // the same cleanup serves both cases.
        DestroyPanes();
        DestroyWindow();
        return FALSE;
    }
    // Ratio 0 gives the first row no height and the second all of it, so the window starts out
    // looking unsplit. ResetSplit returns to this state.
    SetSplitRatio(m_pSplitter, 0.0f);
    m_pColInfo[0].nIdealSize = sizeMin.cx;
    m_pRowInfo[0].nIdealSize = sizeMin.cy;
    return TRUE;
}

// Makes no panes; the caller fills the places with CreateView. The current counts equal the
// maximum from the start, so the whole grid counts as present.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    m_nMaxRows = m_nRows = nRows;
    m_nMaxCols = m_nCols = nCols;
    return CreateCommon(pParentWnd, SIZE{0, 0}, dwStyle, nID);
}

// The shared part of both ways of creating. It needs a parent whose widget is an MDI subwindow
// with an inner widget that has a layout; otherwise it returns FALSE before anything is made.
// Special handles are sorted out first because qobject_cast reads the object behind the pointer.
BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID)
{
    auto* pSubWindow = pParentWnd != nullptr && !IsSpecialHandle(pParentWnd->m_hWnd)
                           ? qobject_cast<QMdiSubWindow*>(pParentWnd->m_hWnd)
                           : nullptr;
    QWidget* pInner = pSubWindow != nullptr ? pSubWindow->widget() : nullptr;
    if (pInner == nullptr || pInner->layout() == nullptr)
        return FALSE;
    try {
        m_pSplitter = new TVQtSplitter(Qt::Vertical);
        pInner->layout()->addWidget(m_pSplitter);
        m_hWnd = m_pSplitter;
        m_bOwnsWidget = true;
        AttachWidget();
        m_pSplitter->show();
        m_pParent = pParentWnd;
        pParentWnd->AddChild(static_cast<int>(nID), this);
        // Kept for later: TrackLineSize and OnLButtonDblClk look here for SPLS_DYNAMIC_SPLIT
        // before they add or delete lines.
        m_dwSplitStyle = dwStyle;
        // A negative count turned into size_t would ask for an enormous array, so it becomes 0,
        // which gives an empty one.
        const int nMaxCols = std::max(m_nMaxCols, 0);
        const int nMaxRows = std::max(m_nMaxRows, 0);
        m_pColInfo = std::make_unique<CRowColInfo[]>(static_cast<size_t>(nMaxCols));
        m_pRowInfo = std::make_unique<CRowColInfo[]>(static_cast<size_t>(nMaxRows));
        for (int col = 0; col < nMaxCols; ++col)
            m_pColInfo[static_cast<size_t>(col)] = {sizeMin.cx, sizeMin.cx, -1};
        for (int row = 0; row < nMaxRows; ++row)
            m_pRowInfo[static_cast<size_t>(row)] = {sizeMin.cy, sizeMin.cy, -1};
        SetScrollStyle(dwStyle);
    } catch (CException* pException) {
        // MFC exceptions are thrown as pointers and have to be released through Delete. The
        // half-made window is taken down here, so a caller that gets FALSE has nothing to undo.
        pException->Delete();
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Makes one pane, registers it under the id of its place and puts its widget into the splitter. It
// needs the records from CreateCommon. The ideal sizes of the row and the column are written
// before the pane exists, so they change even when making it fails.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    // A place without a record has no pane id either.
    if (row < 0 || col < 0 || row >= m_nMaxRows || col >= m_nMaxCols || row >= kMaxPanesPerLine
        || col >= kMaxPanesPerLine || pViewClass == nullptr)
        return FALSE;
    m_pColInfo[static_cast<size_t>(col)].nIdealSize = sizeInit.cx;
    m_pRowInfo[static_cast<size_t>(row)].nIdealSize = sizeInit.cy;

    // The smart pointer holds the object until its window exists; on both early returns below it
    // deletes the object.
    std::unique_ptr<CObject> pObject(pViewClass->CreateObject());
    auto* pWnd = dynamic_cast<CWnd*>(pObject.get());
    if (pWnd == nullptr)
        return FALSE;
    const int nID = IdFromRowCol(row, col);
    const RECT rect{0, 0, sizeInit.cx, sizeInit.cy};
    constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE;
    auto* pView = dynamic_cast<CView*>(pWnd);
    const BOOL bCreated = pView != nullptr
                              ? pView->Create(nullptr, nullptr, kPaneStyle, rect, this, static_cast<UINT>(nID), pContext)
                              : pWnd->Create(nullptr, nullptr, kPaneStyle, rect, this, static_cast<UINT>(nID), pContext);
    if (!bCreated)
        return FALSE;
    pObject.release();   // the pane belongs to its window from here on
    AddChild(nID, pWnd);
    if (!IsSpecialHandle(pWnd->m_hWnd)) {
        // addWidget would move a widget the splitter already holds to the end and so change the
        // order of the panes. Only a widget not yet inside is added.
        if (m_pSplitter->indexOf(pWnd->m_hWnd) < 0)
            m_pSplitter->addWidget(pWnd->m_hWnd);
        pWnd->m_hWnd->show();
    }
    TV_NOT_IMPLEMENTED_WARN("HIView API");
    // With a context the first update is not sent from here. SplitColumn passes none, so a view it
    // adds is updated at once.
    if (pContext == nullptr && pView != nullptr)
        pView->OnInitialUpdate();
    return TRUE;
}

void CSplitterWnd::RecalcLayout() {}

void CSplitterWnd::OnDrawSplitter(CDC*, ESplitType, const CRect&) {}

void CSplitterWnd::OnInvertTracker(const CRect&) {}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD, UINT)
{
    return FALSE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    return FindChild(IdFromRowCol(row, col));
}

// Sixteen ids are set aside for each row, so row 1, column 2 is the first id plus 18. A column of
// 16 would land on the next row's first pane, which is why CreateView refuses it.
int CSplitterWnd::IdFromRowCol(int row, int col)
{
    return static_cast<int>(AFX_IDW_PANE_FIRST) + row * kMaxPanesPerLine + col;
}

BOOL CSplitterWnd::IsChildPane(CWnd*, int* pRow, int* pCol) const
{
    if (pRow != nullptr)
        *pRow = -1;
    if (pCol != nullptr)
        *pCol = -1;
    return FALSE;
}

// The index is not checked, here or in the other three record accessors: CreateCommon must have
// run, and the index must lie between 0 and the maximum count less one.
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    const CRowColInfo& info = m_pRowInfo[static_cast<size_t>(row)];
    cyCur = info.nCurSize;
    cyMin = info.nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    CRowColInfo& info = m_pRowInfo[static_cast<size_t>(row)];
    info.nIdealSize = cyIdeal;
    info.nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    const CRowColInfo& info = m_pColInfo[static_cast<size_t>(col)];
    cxCur = info.nCurSize;
    cxMin = info.nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    CRowColInfo& info = m_pColInfo[static_cast<size_t>(col)];
    info.nIdealSize = cxIdeal;
    info.nMinSize = cxMin;
}

// The length is measured along the splitter's direction, which is the height for the vertical
// splitter CreateCommon makes. Without a splitter or a pane it is 0.
int CSplitterWnd::GetFirstPaneSize() const
{
    return m_pSplitter != nullptr ? m_pSplitter->sizes().value(0) : 0;
}

void CSplitterWnd::DestroyPanes()
{
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            if (CWnd* pPane = GetPane(row, col)) {
                RemoveChild(pPane);
                DestroyPaneWindow(pPane);
            }
        }
    }
}

// Activation is moved on while the pane is still registered, because finding the next pane depends
// on the current one's place. An empty place is left alone.
void CSplitterWnd::DeleteView(int row, int col)
{
    CWnd* pPane = GetPane(row, col);
    if (pPane == nullptr)
        return;
    if (GetActivePane() == pPane)
        ActivateNext(FALSE);
    RemoveChild(pPane);
    DestroyPaneWindow(pPane);
}

// Creates no pane: a splitter made by Create has had both rows since then, so only the divider
// moves. The answer is TRUE even when SetSplitPosition changes nothing.
BOOL CSplitterWnd::SplitRow(int cyBefore)
{
    SetSplitPosition(cyBefore);
    return TRUE;
}

// Splits the last column; the new one takes the index equal to the current count. It fails without
// a change when the maximum is reached or when either part would fall below its minimum width.
BOOL CSplitterWnd::SplitColumn(int cxBefore)
{
    const int colNew = m_nCols;
    if (colNew < 1 || colNew >= m_nMaxCols || colNew >= kMaxPanesPerLine)
        return FALSE;
    cxBefore -= m_cxBorder;
    CRowColInfo& last = m_pColInfo[static_cast<size_t>(colNew - 1)];
    CRowColInfo& added = m_pColInfo[static_cast<size_t>(colNew)];
    // With a last column of 300, a border of 2 and a splitter of 7, a split at 100 keeps 98 on the
    // left and leaves 300 - 7 - 98 = 195 for the new column.
    const int cxNew = last.nCurSize - m_cxSplitter - cxBefore;
    if (cxBefore < last.nMinSize || cxNew < added.nMinSize || cxNew == -1)
        return FALSE;
    // The bar is made ahead of the panes, so a refusal here leaves the column count and the panes
    // as they were.
    const UINT nBarID = AFX_IDW_HSCROLL_FIRST + static_cast<UINT>(colNew);
    if (m_bHasHScroll && !CreateScrollBarCtrl(WS_HSCROLL, nBarID))
        return FALSE;

    ++m_nCols;
    for (int row = 0; row < m_nRows; ++row) {
        const SIZE size{cxNew, m_pRowInfo[static_cast<size_t>(row)].nCurSize};
        if (CreateView(row, colNew, m_pDynamicViewClass, size, nullptr))
            continue;
        // Only the rows before the failing one received a pane. If row 2 fails, rows 0 and 1 are
        // cleared, then the bar goes and the count is taken back.
        for (int made = 0; made < row; ++made) {
            if (CWnd* pPane = GetPane(made, colNew)) {
                RemoveChild(pPane);
                DestroyPaneWindow(pPane);
            }
        }
        if (CWnd* pBar = FindChild(static_cast<int>(nBarID)))
            pBar->DestroyWindow();
        --m_nCols;
        return FALSE;
    }
    last.nIdealSize = cxBefore;
    added.nIdealSize = cxNew;
    RecalcLayout();
    return TRUE;
}

// The child list is keyed by id, so setting the control id alone would leave the window listed
// under its old place. It is also used for shared scroll bars. The new id must be free by then.
void CSplitterWnd::RenumberPane(CWnd* pPane, int nNewID)
{
    pPane->SetDlgCtrlID(nNewID);
    RemoveChild(pPane);
    AddChild(nNewID, pPane);
}

void CSplitterWnd::DeleteRow(int rowDelete)
{
    DeleteLine(rowDelete, true);
}

void CSplitterWnd::DeleteColumn(int colDelete)
{
    DeleteLine(colDelete, false);
}

// Deletes a row or a column with the same steps, the two lambdas turning line and place across
// into row and column. An index out of range is ignored, and so is the last remaining line.
void CSplitterWnd::DeleteLine(int nDelete, bool bRow)
{
    // A reference, so the decrement near the end changes the member itself. Until then all lookups
    // work with the old count.
    int& nCount = bRow ? m_nRows : m_nCols;
    const int nAcrossCount = bRow ? m_nCols : m_nRows;
    if (nDelete < 0 || nDelete >= nCount || nCount <= 1)
        return;
    // The pane at a line and a place across it.
    const auto rowOf = [bRow](int nLine, int nAcross) { return bRow ? nLine : nAcross; };
    const auto colOf = [bRow](int nLine, int nAcross) { return bRow ? nAcross : nLine; };

    int rowActive = 0;
    int colActive = 0;
    if (GetActivePane(&rowActive, &colActive) != nullptr && (bRow ? rowActive : colActive) == nDelete) {
        const int nNext = nDelete + 1 < nCount ? nDelete + 1 : 0;
        const int nAcross = bRow ? colActive : rowActive;
        SetActivePane(rowOf(nNext, nAcross), colOf(nNext, nAcross));
    }

    const BOOL bHasBars = bRow ? m_bHasVScroll : m_bHasHScroll;
    const int nFirstBar = static_cast<int>(bRow ? AFX_IDW_VSCROLL_FIRST : AFX_IDW_HSCROLL_FIRST);
    // The bar leaves the child list now, which frees its id for the next bar, but its window is
    // destroyed only after the renumbering.
    CWnd* pBarDelete = bHasBars ? FindChild(nFirstBar + nDelete) : nullptr;
    if (pBarDelete != nullptr)
        RemoveChild(pBarDelete);
    for (int nAcross = 0; nAcross < nAcrossCount; ++nAcross)
        DeleteView(rowOf(nDelete, nAcross), colOf(nDelete, nAcross));
    // Goes upwards so that each line moves into ids just vacated. When row 0 of three is deleted,
    // row 1 drops by 16 to the ids of row 0, and then row 2 takes those of row 1. The opposite
    // order would give two panes the same id.
    for (int nLine = nDelete + 1; nLine < nCount; ++nLine) {
        for (int nAcross = 0; nAcross < nAcrossCount; ++nAcross) {
            if (CWnd* pPane = GetPane(rowOf(nLine, nAcross), colOf(nLine, nAcross)))
                RenumberPane(pPane, IdFromRowCol(rowOf(nLine - 1, nAcross), colOf(nLine - 1, nAcross)));
        }
        if (CWnd* pBar = bHasBars ? FindChild(nFirstBar + nLine) : nullptr)
            RenumberPane(pBar, nFirstBar + nLine - 1);
    }
    --nCount;
    if (pBarDelete != nullptr)
        pBarDelete->DestroyWindow();
    RecalcLayout();
}

// The frame's active view is tried first and the focus window second; IsChildPane then decides
// whether the candidate counts. When there is no candidate at all, row and column are not written,
// so callers should initialise them.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    CFrameWnd* pFrame = GetParentFrame();
    CWnd* pPane = pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
    if (pPane == nullptr)
        pPane = CWnd::GetFocus();
    if (pPane != nullptr && !IsChildPane(pPane, pRow, pCol))
        pPane = nullptr;
    return pPane;
}

// A window passed in takes precedence over row and column. Views are activated through the parent
// frame, so without a frame nothing happens to them; other windows simply receive the focus.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    CWnd* pPane = pWnd != nullptr ? pWnd : GetPane(row, col);
    if (pPane == nullptr)
        return;
    if (auto* pView = dynamic_cast<CView*>(pPane)) {
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->SetActiveView(pView, TRUE);
    } else {
        pPane->SetFocus();
    }
}

BOOL CSplitterWnd::CanActivateNext(BOOL)
{
    return GetActivePane() != nullptr && m_nRows * m_nCols > 1;
}

void CSplitterWnd::ActivateNext(BOOL bPrev)
{
    int row = 0;
    int col = 0;
    if (GetActivePane(&row, &col) == nullptr)
        return;
    const int nCount = m_nRows * m_nCols;
    // Panes are numbered row by row and wrap at the end. In a 2 x 2 grid, pane (0, 1) is number 1,
    // so the next is 2, which is (1, 0). Going back adds 3 instead of subtracting 1, which keeps
    // the remainder from turning negative.
    const int nNext = (row * m_nCols + col + (bPrev ? nCount - 1 : 1)) % nCount;
    SetActivePane(nNext / m_nCols, nNext % m_nCols);
}

BOOL CSplitterWnd::DoKeyboardSplit()
{
    // Existing bars come before split boxes, and a crossing before a single bar. A splitter fresh
    // from Create has two rows and one column, so it starts with the first row bar.
    int ht = noHit;
    if (m_nRows > 1 && m_nCols > 1)
        ht = splitterIntersection1;
    else if (m_nRows > 1)
        ht = vSplitterBar1;
    else if (m_nCols > 1)
        ht = hSplitterBar1;
    else if (m_nMaxRows > 1 && m_nMaxCols > 1)
        ht = bothSplitterBox;
    else if (m_nMaxRows > 1)
        ht = vSplitterBox;
    else if (m_nMaxCols > 1)
        ht = hSplitterBox;
    else
        return FALSE;
    // Placing the cursor on the tracker has no effect here.
    StartTracking(ht);
    return TRUE;
}

BOOL CSplitterWnd::DoScroll(CView*, UINT, BOOL)
{
    // Synchronised scrolling needs the view's place among the panes, which
    // the child test never gives.
    return FALSE;
}

BOOL CSplitterWnd::DoScrollBy(CView*, CSize, BOOL)
{
    return FALSE;
}

CRect CSplitterWnd::InsideBorders() const
{
    CRect rectClient;
    GetClientRect(&rectClient);
    return CRect(rectClient.left + m_cxBorder, rectClient.top + m_cyBorder, rectClient.right - m_cxBorder,
                 rectClient.bottom - m_cyBorder);
}

// Tests the split boxes first, then walks the bars of each direction separately. A point found on
// both a row bar and a column bar is a crossing.
int CSplitterWnd::HitTest(CPoint pt) const
{
    const CRect rectClient = InsideBorders();
    CRect rectInside;
    GetInsideRect(rectInside);
    if (m_bHasVScroll && m_nRows < m_nMaxRows
        && CRect(rectInside.right, rectClient.top, rectClient.right, rectClient.top + m_cySplitter - 1).PtInRect(pt))
        return vSplitterBox;
    if (m_bHasHScroll && m_nCols < m_nMaxCols
        && CRect(rectClient.left, rectInside.bottom, rectClient.left + m_cxSplitter - 1, rectClient.bottom)
               .PtInRect(pt))
        return hSplitterBox;

    CRect rect = rectClient;
    int col = 0;
    for (; col < m_nCols - 1; ++col) {
        // Each step skips a column and then spans the gap after it. With the client at 0, a first
        // column of 100 and a gap of 7, the first bar covers x from 100 to 106.
        rect.left += m_pColInfo[static_cast<size_t>(col)].nCurSize;
        rect.right = rect.left + m_cxSplitterGap;
        if (rect.PtInRect(pt))
            break;
        rect.left = rect.right;
    }
    rect = rectClient;
    int row = 0;
    for (; row < m_nRows - 1; ++row) {
        rect.top += m_pRowInfo[static_cast<size_t>(row)].nCurSize;
        rect.bottom = rect.top + m_cySplitterGap;
        if (rect.PtInRect(pt))
            break;
        rect.top = rect.bottom;
    }
    // A walk that found no bar ends past the last one.
    if (col != m_nCols - 1) {
        // Row bar 1 and column bar 2, counted from 0, give offset 1 * 15 + 2 = 17. StartTracking
        // and OnLButtonDblClk take it apart again with / 15 and % 15, so all three must use the
        // same factor.
        if (row != m_nRows - 1)
            return splitterIntersection1 + row * 15 + col;
        return hSplitterBar1 + col;
    }
    if (row != m_nRows - 1)
        return vSplitterBar1 + row;
    return noHit;
}

void CSplitterWnd::GetInsideRect(CRect&) const {}

// Besides filling the rectangle, this resets m_ptTrackOffset and narrows m_rectLimit in place. The
// limit therefore has to be set up before the call, and calling twice for one code would shrink it
// twice.
void CSplitterWnd::GetHitRect(int ht, CRect& rectHit)
{
    const CRect rectClient = InsideBorders();
    int cx = rectClient.Width();
    int cy = rectClient.Height();
    int x = rectClient.left;
    int y = rectClient.top;
    m_ptTrackOffset = CPoint(0, 0);

    if (ht == vSplitterBox) {
        // A splitter of 7 with a border of 2 gives a tracker 4 thick and an offset of -2, so the
        // tracker is centred on the pointer instead of hanging below it.
        cy = m_cySplitter - 2 * m_cyBorder + 1;
        m_ptTrackOffset.y = -(cy / 2);
        m_rectLimit.bottom -= cy;
    } else if (ht == hSplitterBox) {
        cx = m_cxSplitter - 2 * m_cxBorder + 1;
        m_ptTrackOffset.x = -(cx / 2);
        m_rectLimit.right -= cx;
    } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        cy = m_cySplitter - 2 * m_cyBorder + 1;
        m_ptTrackOffset.y = -(cy / 2);
        // A bar code can name more rows than there are records; the cap keeps the lookups below
        // within the array.
        const int rowHit = std::min(ht - vSplitterBar1, m_nMaxRows - 1);
        for (int row = 0; row < rowHit; ++row)
            y += m_pRowInfo[static_cast<size_t>(row)].nCurSize + m_cySplitterGap;
        // The bar cannot be dragged above the start of the row it resizes. Only after this does y
        // move on to the bar itself.
        m_rectLimit.top = y;
        y += m_pRowInfo[static_cast<size_t>(rowHit)].nCurSize + m_cyBorderShare + 1;
        m_rectLimit.bottom -= cy;
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        cx = m_cxSplitter - 2 * m_cxBorder + 1;
        m_ptTrackOffset.x = -(cx / 2);
        const int colHit = std::min(ht - hSplitterBar1, m_nMaxCols - 1);
        for (int col = 0; col < colHit; ++col)
            x += m_pColInfo[static_cast<size_t>(col)].nCurSize + m_cxSplitterGap;
        m_rectLimit.left = x;
        x += m_pColInfo[static_cast<size_t>(colHit)].nCurSize + m_cxBorderShare + 1;
        m_rectLimit.right -= cx;
    }
    rectHit = CRect(x, y, x + cx, y + cy);
}

void CSplitterWnd::TrackRowSize(int y, int row)
{
    TrackLineSize(y, row, true);
}

void CSplitterWnd::TrackColumnSize(int x, int col)
{
    TrackLineSize(x, col, false);
}

// Turns the place where a bar was dropped into the ideal size of the line before it. In a dynamic
// splitter, a line left smaller than its minimum is deleted.
void CSplitterWnd::TrackLineSize(int nPos, int nLine, bool bRow)
{
    if (nLine < 0 || nLine >= (bRow ? m_nMaxRows : m_nMaxCols))
        return;
    // Taken from splitter to pane coordinates of the line's first pane.
    CPoint pt(bRow ? 0 : nPos, bRow ? nPos : 0);
    // The position relative to the line's own first pane is the length the line would have.
    // Without such a pane, the splitter coordinate is used unchanged.
    if (CWnd* pPane = bRow ? GetPane(nLine, 0) : GetPane(0, nLine)) {
        ClientToScreen(&pt);
        pPane->ScreenToClient(&pt);
    }
    const int nSize = bRow ? pt.y : pt.x;
    CRowColInfo* pInfo = bRow ? m_pRowInfo.get() : m_pColInfo.get();
    CRowColInfo& info = pInfo[nLine];
    info.nIdealSize = nSize;
    const bool bDynamic = (m_dwSplitStyle & SPLS_DYNAMIC_SPLIT) != 0;
    if (nSize < info.nMinSize) {
        info.nIdealSize = 0;
        if (bDynamic)
            DeleteLine(nLine, bRow);
    } else if (nLine + 1 < (bRow ? m_nMaxRows : m_nMaxCols)) {
        const CRowColInfo& next = pInfo[nLine + 1];
        // With sizes 100 and 80, a new size of 170 and a next minimum of 20, 180 < 190 holds: the
        // next line would keep only 10 and is deleted. An exact fit stays. DeleteLine ignores a
        // next line beyond the current count.
        if (info.nCurSize + next.nCurSize < nSize + next.nMinSize && bDynamic)
            DeleteLine(nLine + 1, bRow);
    }
}

void CSplitterWnd::DrawAllSplitBars(CDC*, int, int) {}

void CSplitterWnd::SetSplitCursor(int) {}

// Prepares the tracker rectangles for a hit code and takes mouse capture and focus. Callers may
// pass the result of HitTest directly, since noHit returns at once. The row tracker is
// m_rectTracker; for crossings and the double box the column tracker is m_rectTracker2.
void CSplitterWnd::StartTracking(int ht)
{
    if (ht == noHit)
        return;
    GetInsideRect(m_rectLimit);
    if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        const int nCrossing = ht - splitterIntersection1;
        GetHitRect(vSplitterBar1 + nCrossing / 15, m_rectTracker);
        // GetHitRect resets both offsets on each call and sets only the one for its own axis. The
        // y offset of the row bar would be lost in the second call, so it is saved here and put
        // back afterwards.
        const int yTrackOffset = m_ptTrackOffset.y;
        m_bTracking2 = TRUE;
        GetHitRect(hSplitterBar1 + nCrossing % 15, m_rectTracker2);
        m_ptTrackOffset.y = yTrackOffset;
    } else if (ht == bothSplitterBox) {
        GetHitRect(vSplitterBox, m_rectTracker);
        const int yTrackOffset = m_ptTrackOffset.y;
        m_bTracking2 = TRUE;
        GetHitRect(hSplitterBox, m_rectTracker2);
        m_ptTrackOffset.y = yTrackOffset;
        // There is no bar to start from when both boxes are dragged, so the two trackers begin in
        // the middle of the limits.
        m_rectTracker.OffsetRect(0, m_rectLimit.Height() / 2);
        m_rectTracker2.OffsetRect(m_rectLimit.Width() / 2, 0);
    } else {
        GetHitRect(ht, m_rectTracker);
    }
    SetCapture();
    SetFocus();
    // Outstanding painting is finished before the tracker is shown, so that a late repaint does
    // not cover it.
    RedrawWindow(nullptr, nullptr, kRedrawAllChildren | RDW_UPDATENOW);
    m_bTracking = TRUE;
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2)
        OnInvertTracker(m_rectTracker2);
    // OnMouseMove reads this code to decide which trackers follow the pointer and along which
    // axis.
    m_htTrack = ht;
}

void CSplitterWnd::StopTracking(BOOL) {}

void CSplitterWnd::OnSysCommand(UINT, LPARAM) {}

LRESULT CSplitterWnd::OnDisplayChange(WPARAM, LPARAM)
{
    if (!IsIconic() && IsWindowVisible())
        RecalcLayout();
    return 0;
}

void CSplitterWnd::ResetSplit()
{
    if (m_pSplitter != nullptr)
        SetSplitRatio(m_pSplitter, 0.0f);
}

// The position counts in pixels from the top. In a height of 600, 150 becomes a share of 0.25,
// while 590 is cut from about 0.98 to 0.95 so that the second pane stays visible. A height of 0 is
// turned away because it would be a divisor.
void CSplitterWnd::SetSplitPosition(int nPosition)
{
    if (m_pSplitter == nullptr)
        return;
    CRect rectClient;
    GetClientRect(&rectClient);
    if (rectClient.Height() <= 0)
        return;
    const float fShare = static_cast<float>(nPosition) / static_cast<float>(rectClient.Height());
    SetSplitRatio(m_pSplitter, std::clamp(fShare, 0.0f, kMaxSplitShare));
}

void CSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    ScrollPanes(nSBCode, nPos, pScrollBar, false);
}

void CSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    ScrollPanes(nSBCode, nPos, pScrollBar, true);
}

// One bar serves a whole line of panes, so its message is repeated for each of them. Messages
// without a scroll bar control are ignored.
void CSplitterWnd::ScrollPanes(UINT nSBCode, UINT nPos, CWnd* pScrollBar, bool bVertical)
{
    if (pScrollBar == nullptr)
        return;
    auto* pBar = dynamic_cast<CScrollBar*>(pScrollBar);
    const int nOldPos = pBar != nullptr ? pBar->GetScrollPos() : 0;
    // Bar 0xEA00 + c serves the panes of column c from the top, bar
    // 0xEA10 + r those of row r from the left.
    const int nID = pScrollBar->GetDlgCtrlID();
    const int nFirstPane = bVertical ? IdFromRowCol(nID - static_cast<int>(AFX_IDW_VSCROLL_FIRST), 0)
                                     : IdFromRowCol(0, nID - static_cast<int>(AFX_IDW_HSCROLL_FIRST));
    // Neighbours in a row have consecutive ids, and neighbours in a column are 16 apart. The walk
    // ends at the first id without a pane.
    const int nStep = bVertical ? 1 : kMaxPanesPerLine;
    for (int i = 0; i < kMaxPanesPerLine; ++i) {
        CWnd* pPane = FindChild(nFirstPane + i * nStep);
        if (pPane == nullptr)
            break;
        // The previous pane's handler may have moved the shared bar. Putting it back lets each
        // pane scroll by the same step from the same start, and the position the last pane sets is
        // the one that remains.
        if (i > 0 && pBar != nullptr)
            pBar->SetScrollPos(nOldPos, FALSE);
        if (bVertical)
            pPane->OnVScroll(nSBCode, nPos, pScrollBar);
        else
            pPane->OnHScroll(nSBCode, nPos, pScrollBar);
    }
}

// Takes the wheel for all scroll views at once, since such a view declines it inside a splitter.
// Other panes and those with a missing or disabled bar are passed over. The message counts as
// handled even when nothing scrolled.
BOOL CSplitterWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    const bool bHorz = (nFlags & MK_HWHEEL) != 0;
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            auto* pView = dynamic_cast<CScrollView*>(GetPane(row, col));
            CScrollBar* pBar = pView != nullptr ? pView->GetScrollBarCtrl(bHorz ? SB_HORZ : SB_VERT) : nullptr;
            if (pBar == nullptr || !pBar->IsWindowEnabled())
                continue;
            const int nOldPos = pBar->GetScrollPos();
            pView->DoMouseWheel(nFlags, zDelta, pt);
            // Each pane scrolls from the shared start; the last one leaves
            // the bar where it scrolled to.
            if (bHorz ? row < m_nRows - 1 : col < m_nCols - 1)
                pBar->SetScrollPos(nOldPos, FALSE);
        }
    }
    return TRUE;
}

void CSplitterWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A further press during a drag does not set the trackers up again, which would lose their
    // current positions.
    if (!m_bTracking)
        StartTracking(HitTest(point));
    CWnd::OnLButtonDown(nFlags, point);
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    StopTracking(TRUE);
    CWnd::OnLButtonUp(nFlags, point);
}

// In a dynamic splitter, a double click on a split box halves the first line, and one on a bar
// removes the line before it: the first row bar deletes row 0.
void CSplitterWnd::OnLButtonDblClk(UINT, CPoint point)
{
    StopTracking(FALSE);
    if ((m_dwSplitStyle & SPLS_DYNAMIC_SPLIT) == 0)
        return;
    const int ht = HitTest(point);
    if (ht == vSplitterBox) {
        SplitRow(m_pRowInfo[0].nCurSize / 2);
    } else if (ht == hSplitterBox) {
        SplitColumn(m_pColInfo[0].nCurSize / 2);
    } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        DeleteRow(ht - vSplitterBar1);
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        DeleteColumn(ht - hSplitterBar1);
    } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        // Both indices come from the code worked out before any deletion, so removing the row does
        // not disturb the column's number.
        const int nCrossing = ht - splitterIntersection1;
        DeleteRow(nCrossing / 15);
        DeleteColumn(nCrossing % 15);
    }
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (GetCapture() != this)
        StopTracking(FALSE);
    if (!m_bTracking) {
        SetSplitCursor(HitTest(point));
        return;
    }
    CPoint pt(point.x + m_ptTrackOffset.x, point.y + m_ptTrackOffset.y);
    // std::clamp is undefined when the upper bound is below the lower one. GetHitRect can narrow
    // the limits that far in a small window, so the upper bound is raised to the lower one first.
    pt.x = std::clamp(pt.x, m_rectLimit.left, std::max(m_rectLimit.left, m_rectLimit.right));
    pt.y = std::clamp(pt.y, m_rectLimit.top, std::max(m_rectLimit.top, m_rectLimit.bottom));
    if (IsRowCode(m_htTrack) || IsCrossingCode(m_htTrack)) {
        OnInvertTracker(m_rectTracker);
        // Shifted by the difference to the current top, so repeated moves do not add up errors: a
        // top of 40 and a target of 55 move it by 15.
        m_rectTracker.OffsetRect(0, pt.y - m_rectTracker.top);
        OnInvertTracker(m_rectTracker);
    }
    // A crossing keeps its column tracker in the second rectangle, because the first holds the
    // row's. A plain column bar uses the first.
    CRect& columnTracker = IsCrossingCode(m_htTrack) ? m_rectTracker2 : m_rectTracker;
    if (IsColumnCode(m_htTrack) || IsCrossingCode(m_htTrack)) {
        OnInvertTracker(columnTracker);
        columnTracker.OffsetRect(pt.x - columnTracker.left, 0);
        OnInvertTracker(columnTracker);
    }
}

void CSplitterWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (static_cast<int>(nChar)) {
    case VK_RETURN:
        StopTracking(TRUE);
        break;
    case VK_ESCAPE:
        StopTracking(FALSE);
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        // The arrows move the cursor along the tracker, which cannot be
        // placed here.
        break;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        break;
    }
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Over its own client area the splitter reports the cursor as set, so the base handler does
    // not choose another one. During a drag, and for child windows, the base decides.
    if (nHitTest == HTCLIENT && pWnd == this && !m_bTracking)
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    // A minimised or empty window has no room to lay out, but the base class still hears of the
    // size.
    if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0)
        RecalcLayout();
    CWnd::OnSize(nType, cx, cy);
}

void CSplitterWnd::OnPaint()
{
    // The Qt splitter draws the bars; the split boxes and trackers have no
    // drawing of their own.
    DrawAllSplitBars(nullptr, 0, 0);
}

BOOL CSplitterWnd::OnNcCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (!CWnd::OnNcCreate(lpCreateStruct))
        return FALSE;
    // The parent's sunken edge is removed, as it would frame the panes a second time. The
    // frame-changed flag makes the new style take effect at once.
    if (CWnd* pParent = GetParent())
        pParent->ModifyStyleEx(kClientEdge, 0, kFrameChanged);
    return TRUE;
}

void CSplitterWnd::OnCancelMode()
{
    StopTracking(FALSE);
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // The parent frame's answer decides: a command nobody took is not
    // reported as handled.
    CWnd* pParent = GetParent();
    return pParent != nullptr && pParent->SendMessage(WM_COMMAND, wParam, lParam) != 0;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CWnd::OnNotify(wParam, lParam, pResult))
        return TRUE;
    CWnd* pParent = GetParent();
    // The parent's answer serves both as the result and as the sign of handling, so an answer of 0
    // is reported as not handled.
    const LRESULT lResult = pParent != nullptr ? pParent->SendMessage(WM_NOTIFY, wParam, lParam) : 0;
    if (pResult != nullptr)
        *pResult = lResult;
    return lResult != 0;
}

} // namespace tv
