#pragma once
// The base of the lane views (piano roll, controllers view, overview): one
// part shown as rows of bar rectangles, time across in ticks and row units
// down, under a ruler of bar numbers and beside a column of row headers.
// The base lays the rows out, converts between window pixels and model
// units, zooms, scrolls, follows playback, draws the headers, ruler, grid,
// range marks and the cursor and play lines, and handles the mouse: the
// hit test of items with their resize zones, edge drags of ruler, header,
// rows and bars, the rubber band, the zoom tool, shuttle scrubbing and
// auto-scrolling. Derived views supply the rows and their items.
//
// Drawing happens in the paint handler only: the other operations store
// state and invalidate.

#include "Mac/MacMFC/GDI/GdiObject.h"
#include "MIDI/Editor/MidiScrView.h"

#include <memory>
#include <vector>

namespace tv {

class CCmdUI;
class CDC;
class CMidiMeasure;
class CMidiMeasureRect;
class CMidiRect;
class CMidiSystem;
class CMidiTrackEvent;
class TVQtActionManager;

class CMidiViewBase : public CMidiScrView, public CMidiPerPartView {
    DECLARE_DYNCREATE(CMidiViewBase)
public:
    static constexpr double MIN_SCALE_X = 0.01;
    static constexpr double MAX_SCALE_X = 400.0;
    static constexpr double MIN_SCALE_Y = 0.1;
    static constexpr double MAX_SCALE_Y = 100.0;
    static constexpr double DEFAULT_SCALE_X = 0.175;
    static constexpr double DEFAULT_SCALE_Y = 0.25;
    static constexpr int DEFAULT_RULER_HEIGHT = 20;
    static constexpr int DEFAULT_HEADER_WIDTH = 50;
    // Ruler and header never get narrower.
    static constexpr int MIN_MARGIN = 5;
    static constexpr COLORREF LANE_COLOR = 0xD0E0E0;
    static constexpr COLORREF RANGE_MARK_COLOR = 0xB4B4B4;
    static constexpr COLORREF PLAY_LINE_COLOR = 0x0080A000;
    static constexpr COLORREF BEAT_LINE_COLOR = 0x00E08080;
    static constexpr COLORREF BAR_LINE_COLOR = 0x000000A0;
    static constexpr COLORREF EDIT_CURSOR_COLOR = 0x000000FF;
    // Zones of the hot item: its edges, and the whole item to move it.
    static constexpr int ZONE_LEFT = 1;
    static constexpr int ZONE_TOP = 2;
    static constexpr int ZONE_RIGHT = 4;
    static constexpr int ZONE_BOTTOM = 8;
    static constexpr int ZONE_MOVE = 15;
    // The timer that scrolls while a drag is outside the rows.
    static constexpr UINT_PTR AUTO_SCROLL_TIMER = 2;
    // Status-bar pane of the time under the mouse.
    static constexpr int TIME_PANE = 3;

    CMidiViewBase();
    ~CMidiViewBase() override;

    // The command table: registered once, for any CMidiViewBase.
    static void RegisterCommands(TVQtActionManager& manager);

    // The row model that derived views supply.
    virtual int GetFirstRow() const { return 0; }
    virtual int GetRowCount() const { return 0; }
    virtual int GetDefaultRowHeight() const { return 0; }
    virtual int GetRowHeight(int /*nRow*/) const { return 0; }
    // Scales every row together so that the row's lower edge moves to give
    // it the height.
    virtual void SetRowHeight(int nRow, int nHeight);
    // The measure the row shows in the bar; row -1 the view's own measure.
    virtual CMidiMeasure* GetRowMeasure(CMidiSystem* /*pBar*/, int /*nRow*/) const { return nullptr; }
    virtual CString GetToolTipText(CMidiRect* /*pItem*/) const { return CString(); }
    // Creates the item rectangles of one bar rectangle.
    virtual void FillMeasureRect(CMidiMeasureRect* /*pRect*/, CMidiMeasure* /*pMeasure*/, int /*nRow*/) {}
    virtual void RebuildLayout();

    virtual void DrawMeasureNumber(CDC* pDC, CMidiSystem* pBar, int x0, int x1, int nNumber);
    virtual void DrawRowHeader(CDC* /*pDC*/, int /*nTop*/, int /*nBottom*/, int /*nRow*/) {}
    virtual void DrawMeasureRuler(CDC* pDC);
    virtual void DrawRowHeaders(CDC* pDC);
    virtual void DrawGrid(CDC* pDC);
    virtual void DrawRangeMarks(CDC* pDC);
    virtual void DrawView(CDC* pDC);
    virtual void DrawItems(CDC* pDC);
    virtual void UpdateTitle();

    virtual void SetScaleX(double dScale);
    // Answers the scale before.
    virtual double SetScaleY(double dScale);
    // Both scales; the model point under the window point comes to the
    // centre of the rows area.
    virtual void ZoomAt(double dScaleX, double dScaleY, CPoint point);
    virtual void SetScales(double dScaleX, double dScaleY);
    virtual void SetRulerHeight(int nHeight);
    virtual void SetHeaderWidth(int nWidth);
    // Marks the events whose items meet the window rectangle and puts the
    // cursor at the earliest of them.
    virtual void SelectInRect(const CRect& rect);
    // A resize drag, a rubber band or a shuttle drag is under way.
    virtual BOOL IsTracking() const;
    virtual void UpdateScrollSizes();

    virtual void OnGlobalSettings();
    virtual void OnEditUndo();
    virtual void OnUndoList();
    virtual void OnUpdateEditUndo(CCmdUI* pCmdUI);
    virtual void OnEditRedo();
    virtual void OnRedoList();
    virtual void OnUpdateEditRedo(CCmdUI* pCmdUI);
    virtual void OnZoomTool();
    virtual void OnUpdateZoomTool(CCmdUI* pCmdUI);
    virtual void OnToggleShuttle();
    virtual void OnUpdateToggleShuttle(CCmdUI* pCmdUI);

    // Conversions between model units (ticks, row units) and window pixels.
    CPoint UnitsToDevicePoint(int nTick, int nUnit) const;
    CRect UnitsToDeviceRect(const CRect& rect) const;
    CPoint DeviceToUnitsPoint(CPoint point) const;
    CRect DeviceToUnitsRect(const CRect& rect) const;
    // The first shown row whose first bar rectangle spans the window y; -1.
    int RowFromY(int y) const;
    // How far to scroll while a drag is outside the rows area: half the
    // overshoot on one axis, within the scroll range.
    CSize GetAutoScrollDelta(CPoint point) const;
    static int GetZoneCursor(int nZone);
    void SetCursorById(int nID);
    void ShowToolTip(const CString& strText);
    // A rectangle drawn as a drag rectangle at the next paint: model
    // rectangles, or window ones with their clip.
    void SetDragFeedback(const CRect& rectA, const CRect& rectB, CSize sizeScroll);
    void SetDragFeedbackDevice(const CRect& rectA, const CRect& rectB, const CRect& rectClip, CSize sizeScroll);
    // Moves (44154), starts (44152) or ends (44153) the event at the tick
    // in the open step; whether it changed.
    BOOL ChangeEventTiming(CMidiTrackEvent* pEvent, UINT nStepId, int nTick);
    // The model's cursor at the snapped tick; the other MIDI views hear it.
    void PlaceCursor(int nTick);
    // The play line at the tick, scrolled into view in page (1) or shuttle
    // (2) mode.
    void PlayPosition(int nTick, BOOL bForward, int nMode);
    // The horizontal scroll that brings the tick into view by the mode.
    void ScrollToTick(int nTick, BOOL bForward, int nMode, int nMargin);

    double GetScaleX() const { return m_dScaleX; }
    double GetScaleY() const { return m_dScaleY; }
    int GetRulerHeight() const { return m_nTopMargin; }
    int GetHeaderWidth() const { return m_nLeftMargin; }
    int GetPlayTick() const { return m_nPlayTick; }
    CMidiRect* GetHotRect() const { return m_pHotRect; }
    int GetHotZone() const { return m_nHotZone; }
    int GetRowEdge() const { return m_nRowEdge; }
    int GetBarEdge() const { return m_nBarEdge; }
    // The bar rectangles of a row; empty for a row outside the layout.
    const std::vector<std::unique_ptr<CMidiMeasureRect>>& GetRowRects(int nRow) const;
    // The process-wide shuttle switch of the lane views.
    static BOOL IsShuttleOn();

    // CMidiView and CMidiPerPartView.
    void SetTimeKind(int nKind) override;
    void SetPart(CMidiPart* pPart) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void OnZoomIn(UINT nFlags, short zDelta, CPoint pt) override;
    void OnZoomOut(UINT nFlags, short zDelta, CPoint pt) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnTimer(UINT_PTR nIDEvent) override;

protected:
    // The client rectangle less ruler and header.
    CRect GetRowsArea() const;
    // What the rows area shows, in content pixels.
    CRect GetVisibleContent() const;
    // Sum of the shown rows' heights in row units.
    int GetTotalRowUnits() const;
    // Scaled content size: part length and rows.
    CSize GetContentSize() const;
    // The bar of each bar rectangle of a row, by index.
    CMidiSystem* GetRectBar(int nIndex) const;
    // Whether the first shown row has bar rectangles to walk.
    bool HasFirstRow() const;
    // The frame's other pane follows this one's scale and scroll.
    void SyncFrameScroll();
    // The window's hot-item update for the point (OnSetCursor's work).
    void HitTestAt(CPoint point);
    // Zoom by the factor at a window point: the ruler keeps the vertical
    // scale, the header column the horizontal one.
    void ZoomBy(double dFactor, CPoint point);
    void ZoomToBand(const CRect& rectBand);
    // The drag's guide lines or band at the last mouse point.
    void DrawTrackingFeedback(CDC* pDC);
    void OnMeasureProperties(CPoint point);
    // Ends a drag: capture and timer released.
    void EndDrag();
    // The frame goes later, once: its view is still in its own update.
    void CloseFrameLater();
    // The event's track may be edited from the view.
    static bool IsEditableEvent(const CMidiTrackEvent* pEvent);

    double m_dScaleX = DEFAULT_SCALE_X;
    double m_dScaleY = DEFAULT_SCALE_Y;
    // The least vertical scale, which a derived view may lower.
    double m_dMinScaleY = MIN_SCALE_Y;
    int m_nPartLength = 0;
    std::vector<std::vector<std::unique_ptr<CMidiMeasureRect>>> m_rows;
    // The bar of each rectangle index (the same in every row).
    std::vector<CMidiSystem*> m_rectBars;
    CMidiRect* m_pHotRect = nullptr;       // not owned
    CMidiRect* m_pPrevHotRect = nullptr;   // not owned
    int m_nHotZone = 0;
    int m_nRowEdge = -1;
    int m_nBarEdge = -1;
    bool m_bResizing = false;
    bool m_bFirstMove = false;
    bool m_bRubberBand = false;
    bool m_bShuttleDrag = false;
    CPoint m_ptDragStart;
    CPoint m_ptDragCur;
    COLORREF m_crLane = LANE_COLOR;
    bool m_bHeaderWidthChanged = true;
    bool m_bRulerHeightChanged = true;
    bool m_bScaleXChanged = true;
    bool m_bScaleYChanged = true;
    int m_nMaxLabelPoints = 20;
    int m_nMaxRulerPoints = 20;
    CFont m_labelFont;
    CFont m_rulerFont;
    LOGFONT m_lfLabel{};
    LOGFONT m_lfRuler{};
    CPen m_cursorPen;
    CPen m_beatPen;
    CPen m_barPen;
    CPen m_framePen;
    CPen m_editCursorPen;
    bool m_bDragFeedbackPending = false;
    CRect m_rectFeedbackA;
    CRect m_rectFeedbackB;
    CRect m_rectFeedbackClip;
    CSize m_sizeFeedbackScroll;
    int m_nPlayTick = -1;
    bool m_bFrameClosePosted = false;
};

} // namespace tv
