/*
 * Lays out one MIDI part as rows of bar rectangles and maps ticks and row units to window pixels
 * through two scales, two margins and the scroll position. RebuildLayout fills the rows from the
 * part's bars, and the conversions, zoom and scroll methods work on that layout. A zoom takes its
 * model point first, then changes the scales, refreshes the scroll sizes, scrolls, and syncs the
 * frame. Undo, playback, cursor moves and part changes come back through OnUpdate, where the hint
 * chooses between a rebuild, a repaint and a scroll. OnUpdate ignores hints while no part is set,
 * so SetPart has to come first.
 */
#include "MIDI/Editor/MidiViewBase.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "MIDI/Editor/MidiFrame.h"
#include "MIDI/Editor/MidiRect.h"
#include "MIDI/Editor/MidiViewHelpers.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/PlayHint.h"
#include "Resources/ResourceIds.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/ScoreViewHost.h"
#include "UI/ChildFrame.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// The lane views share one shuttle switch.
bool g_bMidiShuttleOn = false;

// Status-bar panes of a lane view's frame and their widths.
constexpr int MIDI_LANE_STATUS_PANES = 11;
// The first entry is not applied: OnCreate sets widths from pane 1 on and leaves pane 0 as the
// status bar made it.
constexpr int MIDI_LANE_STATUS_WIDTHS[MIDI_LANE_STATUS_PANES] = {-1, 100, 100, 100, 100, 0, 0, 0, 0, 0, 30};

// The exclusive mode the zoom tool gives way to.
constexpr DWORD MIDI_ZOOM_FALLBACK_MODE = CToolPaletteState::MODE_PROPERTIES;

} // namespace

IMPLEMENT_DYNCREATE(CMidiViewBase, CMidiScrView)

CMidiViewBase::CMidiViewBase()
{
    m_nTopMargin = DEFAULT_RULER_HEIGHT;
    m_nLeftMargin = DEFAULT_HEADER_WIDTH;
    // The stock font is read back into a LOGFONT, so the label font's description is at hand
    // beside the font itself. The ruler font below is set up the same way.
    m_labelFont.CreateStockObject(DEFAULT_GUI_FONT);
    m_labelFont.GetLogFont(&m_lfLabel);
    m_rulerFont.CreateStockObject(DEFAULT_GUI_FONT);
    m_rulerFont.GetLogFont(&m_lfRuler);
    m_cursorPen.CreatePen(PS_SOLID, 1, PLAY_LINE_COLOR);
    m_beatPen.CreatePen(PS_SOLID, 1, BEAT_LINE_COLOR);
    m_barPen.CreatePen(PS_SOLID, 1, BAR_LINE_COLOR);
    m_framePen.CreatePen(PS_SOLID, 2, 0);
    m_editCursorPen.CreatePen(PS_SOLID, 1, EDIT_CURSOR_COLOR);
}

CMidiViewBase::~CMidiViewBase()
{
    // The hot pointers do not own their rectangles, so they are cleared before the rows are
    // destroyed and never dangle.
    m_pHotRect = m_pPrevHotRect = nullptr;
    m_rows.clear();
}

void CMidiViewBase::RegisterCommands(TVQtActionManager& manager)
{
    using Handler = void (CMidiViewBase::*)();
    using Update = void (CMidiViewBase::*)(CCmdUI*);
    // One row per command. A null update entry means the command is registered without a state
    // handler.
    const struct {
        UINT nID;
        Handler handler;
        Update update;
    } commands[] = {
        {ID_MIDI_FILE_SETTINGS, &CMidiViewBase::OnGlobalSettings, nullptr},
        {ID_MIDI_SHUTTLE, &CMidiViewBase::OnToggleShuttle, &CMidiViewBase::OnUpdateToggleShuttle},
        {ID_EDIT_UNDO, &CMidiViewBase::OnEditUndo, &CMidiViewBase::OnUpdateEditUndo},
        {ID_UNDO_LIST, &CMidiViewBase::OnUndoList, nullptr},
        {ID_EDIT_REDO, &CMidiViewBase::OnEditRedo, &CMidiViewBase::OnUpdateEditRedo},
        {ID_REDO_LIST, &CMidiViewBase::OnRedoList, nullptr},
        {static_cast<UINT>(ID_MODE_ZOOM), &CMidiViewBase::OnZoomTool, &CMidiViewBase::OnUpdateZoomTool},
    };
    for (const auto& command : commands) {
        // Stays empty for commands with no update method, and is passed on empty.
        std::function<void(CMidiViewBase*, CCmdUI*)> update;
        if (command.update != nullptr)
            update = [pUpdate = command.update](CMidiViewBase* pView, CCmdUI* pCmdUI) { (pView->*pUpdate)(pCmdUI); };
        // The lambdas copy the member pointers, so they outlive this local table. The handlers are
        // virtual, so a call through the pointer runs a derived view's override.
        manager.RegisterCommand<CMidiViewBase>(
            kTargetView, static_cast<int>(command.nID),
            [pHandler = command.handler](CMidiViewBase* pView) { (pView->*pHandler)(); }, std::move(update));
    }
}

BOOL CMidiViewBase::IsShuttleOn()
{
    return g_bMidiShuttleOn;
}

// ---------------------------------------------------------------- layout

void CMidiViewBase::RebuildLayout()
{
    // The hot item belongs to the layout about to go, so both pointers are dropped before the
    // rows. OnUpdate finds the hot item again after the rebuild.
    m_pHotRect = m_pPrevHotRect = nullptr;
    m_rows.clear();
    m_rectBars.clear();
    if (m_pPart == nullptr)
        return;
    // The outer vector is indexed by the row number itself. With first row 2 and count 5, five
    // entries exist, 0 and 1 stay empty, and rows 2 to 4 get rectangles.
    const int nFirst = std::max(0, GetFirstRow());
    const int nCount = std::max(0, GetRowCount());
    m_rows.resize(static_cast<size_t>(nCount));
    int s = 0;
    for (CMidiSystem* pBar = m_pPart->GetFirstSystem(); pBar != nullptr; pBar = pBar->GetNext()) {
        // A repeated bar is laid out once for each pass, so time across is played time. A bar of
        // 1920 ticks with a repeat count of 2 starting at tick 0 takes 0 to 1920 and then 1920 to
        // 3840. A count below 1 still gives one pass.
        const int nRepeats = std::max(1, pBar->GetRepeatCount());
        for (int i = 0; i < nRepeats; ++i) {
            const int e = s + pBar->GetBarLength();
            int y = 0;
            for (int nRow = nFirst; nRow < nCount; ++nRow) {
                CMidiMeasure* pMeasure = GetRowMeasure(pBar, nRow);
                auto pRect = std::make_unique<CMidiMeasureRect>(pMeasure, static_cast<CMidiView*>(this));
                const int nHeight = GetRowHeight(nRow);
                pRect->SetRect(s, y, e, y + nHeight);
                y += nHeight;
                // A row without a measure in this bar keeps its empty rectangle, so the same index
                // means the same bar pass in every row.
                if (pMeasure != nullptr)
                    FillMeasureRect(pRect.get(), pMeasure, nRow);
                m_rows[static_cast<size_t>(nRow)].push_back(std::move(pRect));
            }
            // Pushed once per pass, not once per bar, to stay in step with the rectangle indexes
            // of the rows.
            m_rectBars.push_back(pBar);
            s = e;
        }
    }
}

const std::vector<std::unique_ptr<CMidiMeasureRect>>& CMidiViewBase::GetRowRects(int nRow) const
{
    // The method returns a reference, so the empty answer needs an object that outlives the call.
    static const std::vector<std::unique_ptr<CMidiMeasureRect>> none;
    if (nRow < 0 || nRow >= static_cast<int>(m_rows.size()))
        return none;
    return m_rows[static_cast<size_t>(nRow)];
}

CMidiSystem* CMidiViewBase::GetRectBar(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_rectBars.size()) ? m_rectBars[static_cast<size_t>(nIndex)]
                                                                        : nullptr;
}

bool CMidiViewBase::HasFirstRow() const
{
    // GetRowRects answers an empty list for a row outside the layout, so a negative or too large
    // first row simply gives false here.
    return m_pPart != nullptr && !GetRowRects(GetFirstRow()).empty();
}

int CMidiViewBase::GetTotalRowUnits() const
{
    // Asks the row model rather than the built rows, so the total is right even before
    // RebuildLayout has run.
    int nTotal = 0;
    for (int nRow = std::max(0, GetFirstRow()); nRow < GetRowCount(); ++nRow)
        nTotal += GetRowHeight(nRow);
    return nTotal;
}

CSize CMidiViewBase::GetContentSize() const
{
    return CSize(static_cast<int>(m_nPartLength * m_dScaleX), static_cast<int>(GetTotalRowUnits() * m_dScaleY));
}

void CMidiViewBase::UpdateScrollSizes()
{
    // Without a part the length falls back to the whole piece, and without a piece to 0. The
    // result is stored because GetContentSize computes the width from it.
    if (m_pPart != nullptr)
        m_nPartLength = m_pPart->GetEndTick();
    else if (CMidi* pMidi = GetMidi())
        m_nPartLength = pMidi->GetEndTick();
    else
        m_nPartLength = 0;
    // A line of 0 pixels would never scroll.
    const CSize sizeLine(std::max(1, static_cast<int>(std::ceil(m_dScaleX))),
                         std::max(1, static_cast<int>(std::ceil(GetRowHeight(GetFirstRow()) * m_dScaleY * 0.5))));
    // A line step is one tick across and half the first row down, both rounded up to whole pixels.
    // At the default 0.175 pixels a tick, the horizontal step is 1 pixel.
    SetScrollSizes(GetContentSize(), sizeLine);
}

CRect CMidiViewBase::GetRowsArea() const
{
    CRect rect;
    GetClientRect(&rect);
    // The margins are capped at the far edges, so a window smaller than its header or ruler gives
    // an empty area and not an inverted one.
    rect.left = std::min(rect.right, rect.left + m_nLeftMargin);
    rect.top = std::min(rect.bottom, rect.top + m_nTopMargin);
    return rect;
}

CRect CMidiViewBase::GetVisibleContent() const
{
    const CRect rectRows = GetRowsArea();
    const CPoint ptScroll = GetScrollPosition();
    return CRect(ptScroll.x, ptScroll.y, ptScroll.x + rectRows.Width(), ptScroll.y + rectRows.Height());
}

// ---------------------------------------------------------------- coordinates

CPoint CMidiViewBase::UnitsToDevicePoint(int nTick, int nUnit) const
{
    // Scale first, then shift by margin and scroll. Tick 1000 at scale 0.5 is content pixel 500;
    // with a header of 50 and a scroll of 200 it lands at window x 350.
    const CPoint ptScroll = GetScrollPosition();
    return CPoint(static_cast<int>(nTick * m_dScaleX) + m_nLeftMargin - ptScroll.x,
                  static_cast<int>(nUnit * m_dScaleY) + m_nTopMargin - ptScroll.y);
}

CRect CMidiViewBase::UnitsToDeviceRect(const CRect& rect) const
{
    const CPoint topLeft = UnitsToDevicePoint(rect.left, rect.top);
    const CPoint bottomRight = UnitsToDevicePoint(rect.right, rect.bottom);
    return CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

CPoint CMidiViewBase::DeviceToUnitsPoint(CPoint point) const
{
    // The inverse of UnitsToDevicePoint, truncated to whole units, so a round trip can be off by
    // the ticks that share a pixel. Points over the header or ruler can give negative units when
    // the view is not scrolled.
    const CPoint ptScroll = GetScrollPosition();
    return CPoint(static_cast<int>((point.x + ptScroll.x - m_nLeftMargin) / m_dScaleX),
                  static_cast<int>((point.y + ptScroll.y - m_nTopMargin) / m_dScaleY));
}

CRect CMidiViewBase::DeviceToUnitsRect(const CRect& rect) const
{
    const CPoint topLeft = DeviceToUnitsPoint(CPoint(rect.left, rect.top));
    const CPoint bottomRight = DeviceToUnitsPoint(CPoint(rect.right, rect.bottom));
    return CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

int CMidiViewBase::RowFromY(int y) const
{
    // Both edges count as inside and the first match wins, so a unit on the border of two rows
    // belongs to the upper one. The first bar rectangle stands for the whole row, as all
    // rectangles of a row share top and bottom.
    const int nUnit = DeviceToUnitsPoint(CPoint(0, y)).y;
    for (int nRow = std::max(0, GetFirstRow()); nRow < static_cast<int>(m_rows.size()); ++nRow) {
        const auto& rects = m_rows[static_cast<size_t>(nRow)];
        if (!rects.empty() && rects.front()->top <= nUnit && nUnit <= rects.front()->bottom)
            return nRow;
    }
    return -1;
}

// ---------------------------------------------------------------- zoom

void CMidiViewBase::SetScaleX(double dScale)
{
    // The changed flag is set only when the clamped value differs, so zooming further at a limit
    // does not raise it. Unlike SetScaleY, this also refreshes the scroll sizes and the frame.
    const double dNew = std::clamp(dScale, MIN_SCALE_X, MAX_SCALE_X);
    if (dNew != m_dScaleX)
        m_bScaleXChanged = true;
    m_dScaleX = dNew;
    UpdateScrollSizes();
    SyncFrameScroll();
}

double CMidiViewBase::SetScaleY(double dScale)
{
    // Only stores the scale. ZoomAt and SetScales refresh the scroll sizes and repaint after
    // calling it. The lower limit is a member, not MIN_SCALE_Y.
    const double dOld = m_dScaleY;
    const double dNew = std::clamp(dScale, m_dMinScaleY, MAX_SCALE_Y);
    if (dNew != m_dScaleY)
        m_bScaleYChanged = true;
    m_dScaleY = dNew;
    return dOld;
}

void CMidiViewBase::SetScales(double dScaleX, double dScaleY)
{
    SetScaleX(dScaleX);
    SetScaleY(dScaleY);
    // SetScaleX refreshed the sizes while the old vertical scale still held, so they are computed
    // again.
    UpdateScrollSizes();
    Invalidate();
}

void CMidiViewBase::ZoomAt(double dScaleX, double dScaleY, CPoint point)
{
    // Must be taken before the scales change, since the conversion uses the current ones.
    const CPoint ptModel = DeviceToUnitsPoint(point);
    const CPoint ptCentre = GetRowsArea().CenterPoint();
    SetScaleX(dScaleX);
    SetScaleY(dScaleY);
    UpdateScrollSizes();
    // Places the model point at the centre of the rows area. Tick 1000 at a new scale of 0.5 is
    // content pixel 500; with the centre at window x 250 and a header of 50 the scroll is 500 -
    // 200 = 300, which draws the tick at 250.
    ScrollToPosition(CPoint(static_cast<int>(ptModel.x * m_dScaleX) - (ptCentre.x - m_nLeftMargin),
                            static_cast<int>(ptModel.y * m_dScaleY) - (ptCentre.y - m_nTopMargin)));
    // SetScaleX synced the frame before the scroll moved, so the final position has to be passed
    // on again.
    SyncFrameScroll();
    Invalidate();
}

void CMidiViewBase::OnZoomIn(UINT /*nFlags*/, short /*zDelta*/, CPoint /*pt*/)
{
    CRect rect;
    GetClientRect(&rect);
    // The mouse arguments are ignored and the window's centre is used. The setters clamp the
    // doubled scales.
    ZoomAt(m_dScaleX * 2, m_dScaleY * 2, rect.CenterPoint());
}

void CMidiViewBase::OnZoomOut(UINT /*nFlags*/, short /*zDelta*/, CPoint /*pt*/)
{
    CRect rect;
    GetClientRect(&rect);
    ZoomAt(m_dScaleX * 0.5, m_dScaleY * 0.5, rect.CenterPoint());
}

void CMidiViewBase::ZoomBy(double dFactor, CPoint point)
{
    const CRect rectRows = GetRowsArea();
    double dScaleX = m_dScaleX * dFactor;
    double dScaleY = m_dScaleY * dFactor;
    // Over the ruler only time is zoomed. Moving y to the rows' centre makes ZoomAt bring back the
    // same vertical position. The header case does the same for x, and the corner counts as ruler
    // because that is tested first.
    if (point.y < m_nTopMargin) {
        dScaleY = m_dScaleY;
        point.y = rectRows.CenterPoint().y;
    } else if (point.x < m_nLeftMargin) {
        dScaleX = m_dScaleX;
        point.x = rectRows.CenterPoint().x;
    }
    ZoomAt(dScaleX, dScaleY, point);
}

void CMidiViewBase::ZoomToBand(const CRect& rectBand)
{
    // The scale is the room beside the header, or below the ruler, divided by the band's model
    // size. A window 850 wide with a header of 50 and a band of 400 ticks gives 800 / 400 = 2
    // pixels a tick.
    const CRect rectModel = DeviceToUnitsRect(rectBand);
    CRect rectClient;
    GetClientRect(&rectClient);
    // A band narrower than a tick or a row unit keeps that scale.
    const double dScaleX = rectModel.Width() > 0
                               ? static_cast<double>(rectClient.Width() - m_nLeftMargin) / rectModel.Width()
                               : m_dScaleX;
    const double dScaleY = rectModel.Height() > 0
                               ? static_cast<double>(rectClient.Height() - m_nTopMargin) / rectModel.Height()
                               : m_dScaleY;
    ZoomAt(dScaleX, dScaleY, rectBand.CenterPoint());
}

void CMidiViewBase::SetRowHeight(int nRow, int nHeight)
{
    // The height is in row units at the current scale, and the change is shared by all rows from
    // the first to this one. With rows of 10 units, asking row 3 of a view starting at row 0 for
    // 14 gives 4 / 4 + 10 = 11, so the scale grows by 11 / 10 and the row's lower edge moves from
    // 40 to 44 old units.
    const int d = GetRowHeight(nRow);
    const int f = GetFirstRow();
    // Keeps both divisors above zero: the row's height and the number of rows down to it.
    if (d <= 0 || nRow < f)
        return;
    SetScaleY((static_cast<double>(nHeight - d) / (nRow - f + 1) + d) * m_dScaleY / d);
}

void CMidiViewBase::SetRulerHeight(int nHeight)
{
    m_nTopMargin = std::max(nHeight, MIN_MARGIN);
    m_bRulerHeightChanged = true;
    UpdateScrollSizes();
}

void CMidiViewBase::SetHeaderWidth(int nWidth)
{
    m_nLeftMargin = std::max(nWidth, MIN_MARGIN);
    m_bHeaderWidthChanged = true;
    UpdateScrollSizes();
    SyncFrameScroll();
}

void CMidiViewBase::SyncFrameScroll()
{
    // The cast gives null when there is no parent frame or it is of another kind, and then nothing
    // is synced.
    if (auto* pFrame = dynamic_cast<CMidiFrame*>(GetParentFrame()))
        pFrame->SyncScroll(this);
}

// ---------------------------------------------------------------- play line, cursor, title

void CMidiViewBase::PlayPosition(int nTick, BOOL bForward, int nMode)
{
    // Mode 0 or a negative tick only stores the position. Otherwise the view scrolls just when the
    // tick lies under the header or past the right edge. Repainting the line in its new place is
    // left to the caller, as OnUpdate does.
    if (nTick >= 0 && nMode != 0) {
        CRect rectClient;
        GetClientRect(&rectClient);
        const int x = UnitsToDevicePoint(nTick, 0).x;
        if (x >= rectClient.right || x < m_nLeftMargin)
            ScrollToTick(nTick, bForward, nMode, rectClient.Width() / 10);
    }
    m_nPlayTick = nTick;
}

void CMidiViewBase::ScrollToTick(int nTick, BOOL bForward, int nMode, int nMargin)
{
    CRect rectClient;
    GetClientRect(&rectClient);
    // Mode 1 turns a page: forward puts the tick at the left of the rows, backward at the right
    // edge. Mode 2 keeps it nMargin inside the edge it moves towards. With a window 1000 wide, a
    // header of 50, a margin of 100 and x at 3000, forward scrolls to 2150, which shows the tick
    // at 900; backward scrolls to 2900, which shows it at 150.
    const int x = static_cast<int>(nTick * m_dScaleX);
    int nScroll = x;
    if (nMode == 1)
        nScroll = bForward ? x : x - rectClient.right + m_nLeftMargin;
    else if (nMode == 2)
        nScroll = bForward ? x - rectClient.right + m_nLeftMargin + nMargin : x - nMargin;
    ScrollToPosition(CPoint(nScroll, GetScrollPosition().y));
    Invalidate();
    UpdateWindow();
    SyncFrameScroll();
}

void CMidiViewBase::PlaceCursor(int nTick)
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    // The tick is snapped before it is stored. OnUpdate answers hint 12 with a repaint only, since
    // a cursor move does not alter the layout.
    pMidi->SetCursorTick(SnapTime(this, nTick, 0));
    if (CScoreDocument* pDocument = GetMidiDocument())
        pDocument->UpdateMidiViews(this, 12, nullptr);
}

void CMidiViewBase::UpdateTitle()
{
    if (m_pPart != nullptr)
        CChildFrame::SetViewTitleSuffix(this, m_pPart->GetTitle(FALSE));
}

void CMidiViewBase::SetTimeKind(int nKind)
{
    // An unchanged kind stops here, so the frame is not asked to sync again.
    if (nKind == m_nTimeKind)
        return;
    CMidiScrView::SetTimeKind(nKind);
    if (auto* pFrame = dynamic_cast<CMidiFrame*>(GetParentFrame()))
        pFrame->SyncTimeKind(this);
}

void CMidiViewBase::SetPart(CMidiPart* pPart)
{
    // The base call comes first because UpdateTitle reads the part it sets. The rows are rebuilt
    // by the hint 0 handling that follows this call in OnInitialUpdate and in the partRemoving
    // case.
    CMidiPerPartView::SetPart(pPart);
    UpdateTitle();
    if (auto* pFrame = dynamic_cast<CMidiFrame*>(GetParentFrame()))
        pFrame->SyncAll(this);
}

// ---------------------------------------------------------------- commands

void CMidiViewBase::OnGlobalSettings()
{
    CMidiSystem* pBar = m_pPart != nullptr ? m_pPart->GetFirstSystem() : nullptr;
    if (pBar == nullptr)
        return;
    // Row -1 asks for the view's own measure, taken here from the first bar. Without one the
    // settings open with a null track.
    CMidiMeasure* pMeasure = GetRowMeasure(pBar, -1);
    EditMidiFileSettings(m_pPart, pMeasure != nullptr ? pMeasure->GetTrack() : nullptr, this);
}

namespace {

// Tolerates a missing piece or manager, so callers need only test the result.
COperationHistory* MidiViewHistory(CMidi* pMidi)
{
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    return pManager != nullptr ? pManager->GetHistory() : nullptr;
}

// Undo (bRedo false) or redo one step of the view's document, then every
// view shows it.
void RunMidiViewHistoryStep(CMidiViewBase* pView, bool bRedo)
{
    CMidi* pMidi = pView->GetMidi();
    COperationHistory* pHistory = MidiViewHistory(pMidi);
    // A history can only have come from a piece, so pMidi is not null below this test.
    if (pHistory == nullptr)
        return;
    if (bRedo)
        pHistory->Redo();
    else
        pHistory->Undo();
    CScoreDocument* pDocument = pView->GetMidiDocument();
    // When the document has its own score, its engraved layout may no longer match the changed
    // notes, so every part is marked for a new layout before the views update.
    if (CScore* pScore = pMidi->GetScore(); pScore != nullptr && pDocument != nullptr && pDocument->HasOwnScore()) {
        for (int i = 0; i < pScore->GetPartCount(); ++i)
            pScore->InvalidateLayout(pScore->GetPart(i));
    }
    // A null sender includes this view. Hint 0 makes it rebuild its rectangles from the events as
    // they now stand.
    if (CDocument* pDoc = pView->GetDocument())
        pDoc->UpdateAllViews(nullptr, 0, nullptr);
}

// The list is named by the step command, ID_EDIT_UNDO or ID_EDIT_REDO, not by the id of the list
// command that was chosen.
void ShowMidiViewHistoryList(CMidiViewBase* pView, UINT nCommand)
{
    if (IScoreViewHost* pHost = GetScoreViewHost())
        pHost->ShowUndoRedoList(static_cast<int>(nCommand), pView);
}

} // namespace

void CMidiViewBase::OnEditUndo()
{
    RunMidiViewHistoryStep(this, false);
}

void CMidiViewBase::OnEditRedo()
{
    RunMidiViewHistoryStep(this, true);
}

void CMidiViewBase::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    const COperationHistory* pHistory = MidiViewHistory(GetMidi());
    pCmdUI->Enable(pHistory != nullptr && pHistory->CanUndo());
}

void CMidiViewBase::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    const COperationHistory* pHistory = MidiViewHistory(GetMidi());
    pCmdUI->Enable(pHistory != nullptr && pHistory->CanRedo());
}

void CMidiViewBase::OnUndoList()
{
    ShowMidiViewHistoryList(this, ID_EDIT_UNDO);
}

void CMidiViewBase::OnRedoList()
{
    ShowMidiViewHistoryList(this, ID_EDIT_REDO);
}

void CMidiViewBase::OnZoomTool()
{
    CToolPaletteState& tools = GetToolPaletteState();
    // A toggle: leaving zoom restores the tools saved on entry. If that snapshot itself had zoom
    // on, restoring would not leave the mode, so the fallback mode is set instead.
    if (tools.HasMode(CToolPaletteState::MODE_ZOOM)) {
        tools.RestoreSnapshot();
        if (tools.HasMode(CToolPaletteState::MODE_ZOOM))
            tools.SetModeFlags(CToolPaletteState::MODE_MASK, MIDI_ZOOM_FALLBACK_MODE);
    } else {
        // Saved before the mode changes, or the way back to the earlier tool would be lost.
        tools.SaveSnapshot();
        tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_ZOOM);
    }
    tools.UpdateCursorForSelectedTool(FALSE, FALSE, FALSE);
    // Called directly so that the pointer changes at once, without waiting for the mouse to move.
    OnSetCursor(this, HTCLIENT, 0);
    if (CDocument* pDoc = GetDocument())
        pDoc->UpdateAllViews(nullptr, 0, nullptr);
}

void CMidiViewBase::OnUpdateZoomTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(GetToolPaletteState().HasMode(CToolPaletteState::MODE_ZOOM) ? 1 : 0);
}

void CMidiViewBase::OnToggleShuttle()
{
    // The switch is shared, but turning it off clears the play line of this view only.
    g_bMidiShuttleOn = !g_bMidiShuttleOn;
    if (!g_bMidiShuttleOn) {
        m_nPlayTick = -1;
        Invalidate();
    }
}

void CMidiViewBase::OnUpdateToggleShuttle(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(g_bMidiShuttleOn ? 1 : 0);
}

// ---------------------------------------------------------------- lifecycle and hints

int CMidiViewBase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMidiScrView::OnCreate(lpCreateStruct) == -1)
        return -1;
    CFrameWnd* pFrame = GetParentFrame();
    // The status bar is set up only if the frame has none yet, so a second lane view in the same
    // frame leaves the first one's panes alone.
    if (pFrame != nullptr && pFrame->FindStatusBar() == nullptr) {
        if (CStatusBarMac* pBar = pFrame->GetStatusBar(MIDI_LANE_STATUS_PANES)) {
            for (int i = 1; i < MIDI_LANE_STATUS_PANES; ++i)
                pBar->SetPaneWidth(i, MIDI_LANE_STATUS_WIDTHS[i]);
        }
    }
    return 0;
}

void CMidiViewBase::OnInitialUpdate()
{
    // Snap, part and time kind are set before the first OnUpdate, which builds the layout. A part
    // chosen earlier is kept; otherwise the first one is shown. A piece without a score is shown
    // in written time.
    if (CMidi* pMidi = GetMidi()) {
        OnSnapTo(static_cast<UINT>(pMidi->GetSnapCommand()));
        if (m_pPart == nullptr && pMidi->GetPartCount() > 0)
            SetPart(pMidi->GetPart(0));
        if (pMidi->GetScore() == nullptr)
            m_nTimeKind = CMidiTrackEvent::timeWritten;
    }
    OnUpdate(nullptr, 0, nullptr);
}

void CMidiViewBase::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // Activating a lane view switches the host's karaoke mode off.
    if (bActivate) {
        if (IScoreViewHost* pHost = GetScoreViewHost())
            pHost->SetModeForView(VIEW_KIND_KARAOKE, false);
    }
    CMidiScrView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CMidiViewBase::CloseFrameLater()
{
    // The flag is not reset, so repeated calls post one task at most.
    if (m_bFrameClosePosted)
        return;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame == nullptr || pFrame->m_hWnd == nullptr)
        return;
    m_bFrameClosePosted = true;
    // The guarded pointer becomes null if the window is destroyed before the task runs, and the
    // task then does nothing.
    PostTask([pWidget = QPointer<QWidget>(pFrame->m_hWnd)] {
        if (auto* pLive = dynamic_cast<CFrameWnd*>(pWidget != nullptr ? CWnd::FromHandle(pWidget.data()) : nullptr))
            pLive->DestroyWindow();
    });
}

void CMidiViewBase::OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* pHint)
{
    if (m_pPart == nullptr)
        return;
    CMidi* pMidi = GetMidi();
    const CMidiView* pKey = this;
    switch (lHint) {
    case CMidiHint::partRemoving: {
        auto* pRemove = dynamic_cast<CMidiPartRemoveHint*>(pHint);
        // Only the removal of the part on show matters here; other parts leave the view unchanged.
        if (pRemove == nullptr || pRemove->GetPart() != m_pPart || pMidi == nullptr)
            return;
        // The neighbour is looked up while the part is still in the piece: the next one, or the
        // previous one when the last part goes.
        CMidiPart* pNext = pMidi->GetNextPart(m_pPart);
        if (pNext == nullptr)
            pNext = pMidi->GetPrevPart(m_pPart);
        if (pNext == nullptr) {
            // Nothing may point into the part that goes.
            CMidiPerPartView::SetPart(nullptr);
            // With no part set this only empties the rows, the bar list and the hot pointers.
            RebuildLayout();
            CloseFrameLater();
            return;
        }
        // The replacement part needs new scroll sizes and rectangles, so control goes on into the
        // full update.
        SetPart(pNext);
        [[fallthrough]];
    }
    case 0: {
        UpdateScrollSizes();
        // The hot item is remembered by its event, because the rebuild destroys its rectangle. The
        // event then finds its new rectangle in this view, and the highlight is put back on it.
        CMidiTrackEvent* pHotEvent = m_pHotRect != nullptr ? m_pHotRect->GetObject() : nullptr;
        RebuildLayout();
        if (CMidiRect* pItem = pHotEvent != nullptr ? pHotEvent->FindItemRect(pKey) : nullptr) {
            m_pHotRect = pItem;
            pItem->AddHighlight(TRUE);
        }
        Invalidate();
        break;
    }
    case CPlayHighlight::HINT: {
        auto* pHighlight = dynamic_cast<CPlayHighlight*>(pHint);
        CMidiTrackEvent* pEvent = pHighlight != nullptr ? pHighlight->GetEvent() : nullptr;
        // Playback hints for events of other parts are dropped. An event outside any measure is
        // rejected before its track is asked for.
        if (pEvent == nullptr || pEvent->GetMeasure() == nullptr || pEvent->GetTrack()->GetPart() != m_pPart)
            return;
        if (m_nTimeKind == CMidiTrackEvent::timeWritten) {
            // A played note made by a note group shows as the written note
            // its chain starts from.
            for (auto* pNote = EventCast<CMidiNote>(pEvent); pNote != nullptr && pNote->GetPrevChained() != nullptr;
                 pNote = pNote->GetPrevChained())
                pEvent = pNote->GetPrevChained();
        }
        if (CMidiRect* pItem = pEvent->FindItemRect(pKey)) {
            // Only the item's own rectangle is repainted, so a stream of played notes does not
            // redraw the whole view.
            pItem->AddHighlight(pHighlight->IsOn());
            const CRect rect = UnitsToDeviceRect(pItem->GetBounds());
            InvalidateRect(&rect);
        }
        break;
    }
    case CPlayTimeHint::HINT:
        if (auto* pTime = dynamic_cast<CPlayTimeHint*>(pHint)) {
            // Scrubbing follows in shuttle mode 2, normal playback in page mode 1. The repaint
            // moves the play line even when no scroll was needed.
            PlayPosition(pTime->GetPartPosition(m_pPart), pTime->IsForward(), pTime->IsScrub() ? 2 : 1);
            Invalidate();
        }
        break;
    case CMidiHint::trackRemoving:
    case CMidiHint::trackRemoved:
    case 10:
    case 12:
        // These hints do not rebuild the rectangles; the present layout is just drawn again.
        Invalidate();
        break;
    case CMidiHint::partRemoved:
    case CMidiHint::partInserted:
        UpdateTitle();
        break;
    case CMidiHint::synchronize:
        if (auto* pSync = dynamic_cast<CSynchronizeHint*>(pHint);
            pSync != nullptr && pSync->GetTime() >= 0 && pSync->GetPartId() == m_pPart->GetObjectId()) {
            // Puts the hinted time at the left edge of the rows and keeps the vertical position.
            // Hints for another part or with a negative time were filtered out above.
            ScrollToPosition(CPoint(static_cast<int>(pSync->GetTime() * m_dScaleX), GetScrollPosition().y));
            Invalidate();
            UpdateWindow();
            SyncFrameScroll();
        }
        break;
    case 13:
        // The play line goes only once the piece has really stopped; a pause keeps it where it
        // was.
        if (pMidi != nullptr && !pMidi->IsPaused() && !pMidi->IsPlaying() && !pMidi->IsRecording()) {
            m_nPlayTick = -1;
            Invalidate();
        }
        break;
    default:
        break;
    }
}

} // namespace tv
