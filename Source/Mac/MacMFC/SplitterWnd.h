#pragma once
// A frame divided into rows and columns of panes that each hold a view. The
// Qt splitter lays the panes out and drags the divider; the window keeps the
// rows, columns, pane ids and tracking state that its callers work with.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/Wnd.h"

#include <QSplitter>

#include <memory>

namespace tv {

class CDC;
struct CCreateContext;
struct CRuntimeClass;

// The splitter's own style: rows and columns come and go by dragging.
constexpr DWORD SPLS_DYNAMIC_SPLIT = 0x1;
// Ids of the shared scroll bars: column c's horizontal bar, row r's vertical bar.
constexpr UINT AFX_IDW_HSCROLL_FIRST = 0xEA00;
constexpr UINT AFX_IDW_VSCROLL_FIRST = 0xEA10;

class TVQtSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;
};

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
    DECLARE_MESSAGE_MAP()
public:
    // Hit codes.
    enum HitTestValue {
        noHit = 0,
        vSplitterBox = 1,   // the split box of the rows
        hSplitterBox = 2,   // the split box of the columns
        bothSplitterBox = 3,
        vSplitterBar1 = 101,   // + r: the bar below row r
        vSplitterBar15 = 115,
        hSplitterBar1 = 201,   // + c: the bar right of column c
        hSplitterBar15 = 215,
        splitterIntersection1 = 301,   // + 15 r + c
        splitterIntersection225 = 525,
    };
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    CSplitterWnd();
    ~CSplitterWnd() override;

    // Two rows of one column, the views of the context's class with the
    // first row given no height; FALSE, the splitter destroyed, when a view
    // cannot be made.
    virtual BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
                        UINT nID = AFX_IDW_PANE_FIRST);
    // Fixed rows and columns; the caller makes every pane with CreateView.
    virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                              UINT nID = AFX_IDW_PANE_FIRST);
    // A view of the class in the pane, shown; without a context it gets its
    // first update at once.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    // Subclasses record which shared scroll bars the style asks for.
    virtual void SetScrollStyle(DWORD dwStyle) = 0;
    // The Qt splitter lays the panes out; current sizes stay as subclasses
    // set them.
    virtual void RecalcLayout();
    // Drawing the bars and trackers is the Qt splitter's business.
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
    virtual void OnInvertTracker(const CRect& rect);
    // No shared scroll bar is made: FALSE.
    virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);

    virtual void DeleteView(int row, int col);
    // Puts the divider at the height; TRUE.
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    // The panes below take the ids of the row above.
    virtual void DeleteRow(int rowDelete);
    virtual void DeleteColumn(int colDelete);

    // No window is taken for a pane (IsChildPane), so these never find one:
    // null, with row and column -1 when there was a candidate.
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
    virtual void ActivateNext(BOOL bPrev = FALSE);
    // Starts tracking the bars or boxes that fit the present split; FALSE
    // when neither rows nor columns may split.
    virtual BOOL DoKeyboardSplit();
    virtual BOOL DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll = TRUE);
    virtual BOOL DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll = TRUE);

    virtual int HitTest(CPoint pt) const;
    // Has no body: the rectangle keeps what it held.
    virtual void GetInsideRect(CRect& rect) const;
    // The tracker of the hit code; narrows the tracking limit.
    virtual void GetHitRect(int ht, CRect& rect);
    virtual void TrackRowSize(int y, int row);
    virtual void TrackColumnSize(int x, int col);
    virtual void DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside);
    virtual void SetSplitCursor(int ht);
    virtual void StartTracking(int ht);
    // Has no body: tracking stays set once started.
    virtual void StopTracking(BOOL bAccept);
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam) override;
    // The first pane's share back to 0.
    virtual void ResetSplit();
    // The first pane gets the position's share of the height, at most 0.95.
    virtual void SetSplitPosition(int nPosition);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetMaxRowCount() const { return m_nMaxRows; }
    int GetMaxColumnCount() const { return m_nMaxCols; }
    CWnd* GetPane(int row, int col) const;
    static int IdFromRowCol(int row, int col);
    // Whether the window is one of the panes: never in this system.
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    // The first of the Qt splitter's sizes, in pixels.
    int GetFirstPaneSize() const;
    // Destroys every pane that exists.
    void DestroyPanes();
    TVQtSplitter* GetSplitter() const { return m_pSplitter; }

    // Shared scroll bars: every pane of the bar's column (row) from the
    // first scrolls with the bar's position.
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // Every scroll-view pane with an enabled bar scrolls one wheel step; a
    // line of panes sharing a bar moves it once, by its last pane. TRUE.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnCancelMode() override;
    // A command or notification the window does not take is not handled.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    struct CRowColInfo {
        int nMinSize;
        int nIdealSize;
        int nCurSize;   // -1 until a subclass lays the panes out
    };

    // Makes the Qt splitter in the parent frame's sub-window; FALSE without
    // one or on a framework exception.
    BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
    // The client rectangle less the borders.
    CRect InsideBorders() const;
    // The pane's window takes the id of another place.
    void RenumberPane(CWnd* pPane, int nNewID);
    // The row (bRow) or column bodies of the mirror pairs.
    void DeleteLine(int nDelete, bool bRow);
    void TrackLineSize(int nPos, int nLine, bool bRow);
    void ScrollPanes(UINT nSBCode, UINT nPos, CWnd* pScrollBar, bool bVertical);

    CRuntimeClass* m_pDynamicViewClass = nullptr;
    int m_nMaxRows = 0;
    int m_nMaxCols = 0;
    int m_cxSplitter = 7;
    int m_cySplitter = 7;
    int m_cxBorderShare = 0;
    int m_cyBorderShare = 0;
    int m_cxSplitterGap = 7;
    int m_cySplitterGap = 7;
    int m_cxBorder = 2;
    int m_cyBorder = 2;
    int m_nRows = 0;
    int m_nCols = 0;
    BOOL m_bHasHScroll = FALSE;
    BOOL m_bHasVScroll = FALSE;
    std::unique_ptr<CRowColInfo[]> m_pColInfo;
    std::unique_ptr<CRowColInfo[]> m_pRowInfo;
    BOOL m_bTracking = FALSE;
    BOOL m_bTracking2 = FALSE;
    CPoint m_ptTrackOffset;
    CRect m_rectLimit;
    CRect m_rectTracker;
    CRect m_rectTracker2;
    int m_htTrack = noHit;
    DWORD m_dwSplitStyle = 0;
    TVQtSplitter* m_pSplitter = nullptr;
};

} // namespace tv
