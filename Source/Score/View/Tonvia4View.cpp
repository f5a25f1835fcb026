/*
 * Shows a score document in one pane of a split window and turns mouse, keys, commands and timers
 * into calls on a score context, which OnUpdate creates at the first update that finds a score.
 * Client points pass through ToPagePoint to the context, and a change comes back as a
 * document-wide update, after which OnUpdate syncs the layout, status texts, rulers and scroll
 * sizes. Editing marks are painted on a transparent overlay image the size of the client area and
 * laid over the score at the end of OnDraw. The twin pane follows scrolling and zooming; a guard
 * flag or a bSync of FALSE keeps the two from calling each other in circles.
 */
#include "Score/View/Tonvia4View.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/SplitterWnd.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/PlayHint.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/DurationChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/ScoreDocument.h"
#include "Score/View/ScanViewWindow.h"
#include "Score/Score.h"
#include "Score/ScorePage.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/ScoreViewDocument.h"
#include "Score/View/ScorePaneSplitter.h"
#include "Score/View/ScoreViewHost.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace tv {

namespace {

// Timer periods in milliseconds.
constexpr UINT AFTER_OPENING_PERIOD = 1000;
constexpr UINT BUSY_PERIOD = 500;
constexpr UINT AUTOSAVE_PERIOD = 60000;
// Entry 0 is not applied: OnCreate sets the widths from pane 1 on.
constexpr std::array<int, CTonvia4View::STATUS_PANE_COUNT> STATUS_PANE_WIDTHS = {0,  70, 70, 100, 200, 30,
                                                                                 30, 30, 30, 30,  35};

// The formats of the part and page panes pass through a 32-byte buffer.
CString FormatCountText(UINT nFormatId, int nCurrent, int nCount)
{
    // 31 characters and a terminating zero fill the 32 bytes. The cut is made on the format,
    // before the numbers go in, so the finished text may be longer than that.
    const CString strFormat = LoadStringResource(nFormatId).Left(31);
    CString strText;
    strText.Format(strFormat.GetString(), nCurrent, nCount);
    return strText;
}

// Score units to the centimetre: a distance of 1800 units shows as 0.5 cm.
constexpr double UNITS_PER_CM = 3600.0;

// 0 inches, 1 centimetres.
int GetDisplayUnit()
{
    // Without settings the unit is inches.
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr ? pSettings->GetVisibleIntOr(CScrollZoomView::PROPERTY_DISPLAY_UNIT, 0) : 0;
}

// Whether the current page has a neighbour that way.
bool HasPageToward(const CScoreContext& context, Direction direction)
{
    // Page indices start at 0, so an index above 0 means there is a page before this one.
    return direction == Direction::Next ? !context.IsOnLastPage() : context.GetCurrentPageIndex() > 0;
}

} // namespace

// Lets the framework create the view from its run-time class through the default constructor.
IMPLEMENT_DYNCREATE(CTonvia4View, CScrollZoomView)

CTonvia4View::CTonvia4View()
{
    // The strips along the left and top edges that the rulers cover. The conversions between
    // client and page points, the clip of the editing DC and the scroll sizes all count them, so a
    // changed margin changes all of these together.
    m_nLeftMargin = RULER_MARGIN;
    m_nTopMargin = RULER_MARGIN;
    // Zero means that no zoom is chosen yet; OnInitialUpdate of a second pane tests for it before
    // it takes over its partner's zoom.
    m_dZoom = 0.0;
    m_topRuler.SetView(this);
    m_leftRuler.SetView(this);
    // The deleter does nothing, so this pointer does not own the view. It exists to give weak
    // references something to watch: a deferred call locks m_pSelfRef and finds out whether the
    // view is still there.
    m_pSelfOwner = std::shared_ptr<CTonvia4View>(this, [](CTonvia4View*) {});
    m_pSelfRef = m_pSelfOwner;
}

// Cuts the links that lead to this view from outside before its members go: the scan window, the
// context, the host and the deferred calls.
CTonvia4View::~CTonvia4View()
{
    // The scan view window no longer follows or draws through this view.
    if (IScanViewWindow* pWindow = GetScanViewWindow(); pWindow != nullptr && pWindow->GetSourceView() == this) {
        pWindow->SetSourceView(nullptr);
        pWindow->LoadPageImage(nullptr, 0);
        const CPoint ptNone;
        pWindow->SetFocusPoint(&ptNone);
    }
    // The context was built with a pointer to this view, so it goes while the view is still whole.
    m_pContext.reset();
    // Whichever view the main window named, none is left to take commands
    // until the next activation.
    if (IScoreViewHost* pHost = GetScoreViewHost())
        pHost->SetCurrentView(nullptr);
    // From here on the weak copies held by queued deferred calls no longer lock, and those calls
    // do nothing.
    m_pSelfOwner.reset();
    m_pSelfRef.reset();
}

// Finds the other pane of the splitter. A view outside a splitter, or alone in one, gets itself
// back, which is why callers compare the result with this. With two columns the left view gets
// pane (0,1) and the right view pane (0,0); with two rows the upper view gets pane (1,0).
CWnd* CTonvia4View::GetPartnerView() const
{
    const auto* pSplitter = dynamic_cast<const CSplitterWnd*>(GetParent());
    if (pSplitter == nullptr)
        return const_cast<CTonvia4View*>(this);
    CWnd* pFirst = pSplitter->GetPane(0, 0);
    if (pFirst != nullptr && pFirst != this)
        return pFirst;
    // Columns are looked at before rows, so in a grid with both the first pane's partner is the
    // one beside it.
    if (pSplitter->GetColumnCount() > 1)
        return pSplitter->GetPane(0, 1);
    if (pSplitter->GetRowCount() > 1)
        return pSplitter->GetPane(1, 0);
    return const_cast<CTonvia4View*>(this);
}

// Null when the partner is some other kind of window, and the view itself when it is alone;
// callers have to rule out both.
CTonvia4View* CTonvia4View::GetPartnerScoreView() const
{
    return dynamic_cast<CTonvia4View*>(GetPartnerView());
}

// Tells ScrollTogether which direction the panes share. False for stacked panes and for a view
// without a splitter.
bool CTonvia4View::IsSideBySide() const
{
    const auto* pSplitter = dynamic_cast<const CSplitterWnd*>(GetParent());
    return pSplitter != nullptr && pSplitter->GetColumnCount() > 1;
}

// Hands out a DC that paints on the overlay image, not on the window. While one is out, further
// calls return the same DC and count the nesting, so each successful call needs its own
// ReleaseEditingDC; the outermost release brings the changes to the screen.
CDC* CTonvia4View::GetEditingDC()
{
    // Without a window there is no client size to paint for; callers such as MeasureScoreTexts
    // take the null as a failure.
    if (m_hWnd == nullptr)
        return nullptr;
    if (m_pEditingDC) {
        ++m_nEditingDCNesting;
        return m_pEditingDC.get();
    }
    PrepareOverlay();
    // The copy is what the release compares with to find the changed area. DrawEditingOverlays has
    // already made its own copy before clearing the overlay, and a new one here would lose the
    // marks that were on screen.
    if (!m_bDrawingOverlays)
        m_pOverlayBefore = std::make_unique<QImage>(*m_pOverlay);
    m_pEditingDC = std::make_unique<CDC>(this, new QPainter(m_pOverlay.get()), nullptr);
    CDC* pDC = m_pEditingDC.get();
    OnPrepareDC(pDC, nullptr);
    CRect rect;
    GetClientRect(&rect);
    // The clip keeps marks off the rulers. It is worked out in client pixels and then shifted by
    // the origin into the DC's own coordinates: with a margin of 20 and an origin of -80 the left
    // edge becomes 20 + 80 = 100, which the DC puts back at client pixel 20.
    const CPoint ptOrigin = pDC->GetViewportOrg();
    rect.left += m_nLeftMargin;
    rect.top += m_nTopMargin;
    rect.OffsetRect(-ptOrigin.x, -ptOrigin.y);
    pDC->IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
    return pDC;
}

// Ends one use of the editing DC. Null, or a DC other than the one handed out, is ignored. An
// inner release just lowers the count; the outermost drops the DC and invalidates the smallest
// rectangle that holds all changed pixels.
void CTonvia4View::ReleaseEditingDC(CDC* pDC)
{
    if (pDC == nullptr || pDC != m_pEditingDC.get())
        return;
    if (m_nEditingDCNesting > 0) {
        --m_nEditingDCNesting;
        return;
    }
    // The DC goes first, because the comparison below reads the pixels it painted.
    m_pEditingDC.reset();
    // During DrawEditingOverlays the comparison is left to that method, which makes it once after
    // all marks are drawn.
    if (!m_bDrawingOverlays && m_pOverlayBefore) {
        const CRect rectChanged = ChangedOverlayRect();
        m_pOverlayBefore.reset();
        if (!rectChanged.IsRectEmpty())
            InvalidateRect(&rectChanged, FALSE);
    }
}

// Keeps the overlay at the size of the client area. After a resize a new, clear image takes its
// place, and the old marks are gone until they are drawn again.
void CTonvia4View::PrepareOverlay()
{
    CRect rect;
    GetClientRect(&rect);
    // At least one pixel each way, since a QImage of zero width or height is a null image and
    // cannot be painted on.
    const QSize size(std::max(1, rect.Width()), std::max(1, rect.Height()));
    if (m_pOverlay && m_pOverlay->size() == size)
        return;
    m_pOverlay = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    m_pOverlay->fill(Qt::transparent);
}

// Compares the overlay with its earlier copy row by row and returns the bounding rectangle of the
// differences, right and bottom exclusive. It is empty when nothing differs and the whole overlay
// when there is no copy of the same size to compare with.
CRect CTonvia4View::ChangedOverlayRect() const
{
    CRect rect(0, 0, 0, 0);
    if (!m_pOverlay || !m_pOverlayBefore || m_pOverlay->size() != m_pOverlayBefore->size())
        return m_pOverlay ? CRect(0, 0, m_pOverlay->width(), m_pOverlay->height()) : rect;
    const int nWidth = m_pOverlay->width();
    bool bFound = false;
    for (int y = 0; y < m_pOverlay->height(); ++y) {
        const auto* pNow = reinterpret_cast<const QRgb*>(m_pOverlay->constScanLine(y));
        const auto* pBefore = reinterpret_cast<const QRgb*>(m_pOverlayBefore->constScanLine(y));
        // Skipping equal rows also guarantees that the two scans below, which have no bounds
        // check, meet a differing pixel and stop.
        if (std::equal(pNow, pNow + nWidth, pBefore))
            continue;
        int x1 = 0;
        while (pNow[x1] == pBefore[x1])
            ++x1;
        int x2 = nWidth - 1;
        while (pNow[x2] == pBefore[x2])
            --x2;
        // The first differing row fixes the top, later ones widen the rectangle. Changes at pixels
        // 10 to 14 of row 5 and 3 to 8 of row 7 give (10, 5, 15, 6) first and (3, 5, 15, 8) in the
        // end.
        if (!bFound) {
            rect = CRect(x1, y, x2 + 1, y + 1);
            bFound = true;
        } else {
            rect.left = std::min<int>(rect.left, x1);
            rect.right = std::max<int>(rect.right, x2 + 1);
            rect.bottom = y + 1;
        }
    }
    return rect;
}

// Lays the overlay over what the painter has drawn, in two passes: ordinary marks by normal
// blending, then exclusive-or marks by combining their colour with the paint beneath.
void CTonvia4View::ShowOverlay(QPainter& painter) const
{
    // The exclusive-or mode leaves a pixel's alpha as it was: on the clear
    // overlay its colour is what to combine with the paint, as a cursor
    // drawn on the window would. Every other pixel goes over the paint.
    QImage over(m_pOverlay->size(), QImage::Format_ARGB32_Premultiplied);
    QImage combined(m_pOverlay->size(), QImage::Format_RGB32);
    bool bCombines = false;
    for (int y = 0; y < m_pOverlay->height(); ++y) {
        const auto* pSource = reinterpret_cast<const QRgb*>(m_pOverlay->constScanLine(y));
        auto* pOver = reinterpret_cast<QRgb*>(over.scanLine(y));
        auto* pCombined = reinterpret_cast<QRgb*>(combined.scanLine(y));
        for (int x = 0; x < m_pOverlay->width(); ++x) {
            // Zero alpha with a colour marks an exclusive-or pixel: 0x00FFFFFF goes to the second
            // image as 0xFFFFFFFF and inverts the paint. An untouched 0x00000000 becomes clear in
            // the first image and black in the second, and black leaves the paint unchanged under
            // exclusive-or.
            const bool bExclusiveOr = qAlpha(pSource[x]) == 0 && pSource[x] != 0;
            pOver[x] = bExclusiveOr ? 0 : pSource[x];
            pCombined[x] = bExclusiveOr ? pSource[x] | 0xFF000000 : 0xFF000000;
            bCombines = bCombines || bExclusiveOr;
        }
    }
    painter.drawImage(QPoint(0, 0), over);
    // Without an exclusive-or pixel the second image is all black and would change nothing, so the
    // pass is saved.
    if (!bCombines)
        return;
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(QPoint(0, 0), combined);
    painter.setCompositionMode(mode);
}

// Draws the editing marks afresh on a cleared overlay and shows them on the current paint. OnDraw
// calls it last, with the viewport origin restored, because the overlay is in client pixels.
void CTonvia4View::DrawEditingOverlays(CDC* pDC)
{
    PrepareOverlay();
    // The copy must be made before the overlay is cleared; it holds the marks of the previous
    // paint for the comparison at the end.
    m_pOverlayBefore = std::make_unique<QImage>(*m_pOverlay);
    m_pOverlay->fill(Qt::transparent);
    // While this is set, releasing an editing DC neither drops the copy above nor invalidates the
    // window in the middle of the paint.
    m_bDrawingOverlays = true;
    m_pContext->GetInsertionCursor().SetEraseSkip(1);
    m_pContext->TrackInsertionCursor(ToPagePoint(GetLastMousePoint()));
    m_pContext->RedrawCurrentHighlight();
    m_pContext->FinishRepaint();
    m_bDrawingOverlays = false;
    if (QPainter* pPainter = pDC->GetPainter())
        ShowOverlay(*pPainter);
    // Marks that changed outside this paint's clip (a rubber band that
    // shrank) are shown by one more paint there.
    const CRect rectChanged = ChangedOverlayRect();
    m_pOverlayBefore.reset();
    // When the next paint draws the same marks again, the rectangle comes out empty and no further
    // paint is asked for.
    if (!rectChanged.IsRectEmpty())
        InvalidateRect(&rectChanged, FALSE);
}

// Lays the score out with the overlay's DC, so that texts are measured with a real painter.
// Returns FALSE without a score or a window, and the caller then has to invalidate the layout by
// itself.
BOOL CTonvia4View::MeasureScoreTexts()
{
    CScore* pScore = GetScore();
    if (pScore == nullptr)
        return FALSE;
    CDC* pDC = GetEditingDC();
    if (pDC == nullptr)
        return FALSE;
    pScore->LayoutWithPainter(pDC);
    ReleaseEditingDC(pDC);
    return TRUE;
}

void CTonvia4View::InvalidateView()
{
    if (m_hWnd != nullptr)
        Invalidate(TRUE);
}

// The room for the score with its corner moved to (0, 0), not the position it has in the client
// area. A window smaller than the margins gives 0 and not a negative size.
CRect CTonvia4View::GetEditingClientRect() const
{
    CRect rect;
    GetClientRect(&rect);
    return CRect(0, 0, std::max(0, rect.Width() - m_nLeftMargin), std::max(0, rect.Height() - m_nTopMargin));
}

// Scrolls both panes to a pixel position in both directions. It does not go through
// ScrollTogether, which passes on just the one direction the panes share.
void CTonvia4View::ScrollEditingTo(CPoint ptScroll)
{
    const auto scroll = [&ptScroll](CTonvia4View& view) {
        // The position travels as an unsigned number, so a negative one is raised to 0 first;
        // otherwise -5 would turn into a huge position.
        view.ScrollHorizontal(SB_THUMBTRACK, static_cast<UINT>(std::max(0, ptScroll.x)));
        view.ScrollVertical(SB_THUMBTRACK, static_cast<UINT>(std::max(0, ptScroll.y)));
        view.InvalidateView();
    };
    scroll(*this);
    if (CTonvia4View* pPartner = GetPartnerScoreView(); pPartner != nullptr && pPartner != this)
        scroll(*pPartner);
}

CPoint CTonvia4View::GetEditingScrollLimit() const
{
    return CPoint(GetScrollLimit(SB_HORZ), GetScrollLimit(SB_VERT));
}

void CTonvia4View::SetEditingTimer(UINT_PTR nIDEvent, UINT nElapse)
{
    if (m_hWnd != nullptr)
        SetTimer(nIDEvent, nElapse, nullptr);
}

void CTonvia4View::KillEditingTimer(UINT_PTR nIDEvent)
{
    if (m_hWnd != nullptr)
        KillTimer(nIDEvent);
}

// Takes a rectangle in page pixels and invalidates it where it now lies in the window. With a
// scroll position of 250 and a margin of 20, a page x of 300 is at client x 300 + 20 - 250 = 70.
void CTonvia4View::RepaintRect(const CRect& rectPage)
{
    if (m_hWnd == nullptr)
        return;
    const CPoint ptScroll = GetScrollPosition();
    CRect rect = rectPage;
    rect.OffsetRect(m_nLeftMargin - ptScroll.x, m_nTopMargin - ptScroll.y);
    InvalidateRect(&rect, FALSE);
}

// The null sender means that no view is left out, so this one gets its own OnUpdate as well.
void CTonvia4View::UpdateAllViews()
{
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
}

// Unlike GetPartnerScoreView this gives null for a view that is alone, so the caller needs no
// comparison with the view itself.
IEditingView* CTonvia4View::GetPartnerEditingView() const
{
    CTonvia4View* pPartner = GetPartnerScoreView();
    return pPartner == this ? nullptr : pPartner;
}

// Null when there is no document or it does not offer the score view interface; the methods built
// on this one pass that null on or treat it as not busy.
CScoreViewDocument* CTonvia4View::GetViewDocument() const
{
    return dynamic_cast<CScoreViewDocument*>(GetDocument());
}

CScore* CTonvia4View::GetScore() const
{
    const CScoreViewDocument* pDocument = GetViewDocument();
    return pDocument != nullptr ? pDocument->GetScore() : nullptr;
}

bool CTonvia4View::IsDocumentBusy() const
{
    const CScoreViewDocument* pDocument = GetViewDocument();
    return pDocument != nullptr && pDocument->IsBusy();
}

// The reverse of the shift in RepaintRect: client x 70 with a scroll position of 250 and a margin
// of 20 is page x 300. A point over a ruler can come out negative: client x 5, unscrolled, gives
// -15.
CPoint CTonvia4View::ToPagePoint(CPoint ptClient) const
{
    const CPoint ptScroll = GetScrollPosition();
    return CPoint(ptClient.x + ptScroll.x - m_nLeftMargin, ptClient.y + ptScroll.y - m_nTopMargin);
}

// Shows the distance of a position from the corner of the current page, in the display unit of the
// settings. A unit other than 0 or 1 leaves the text empty, and the pane is then blanked.
void CTonvia4View::ShowPositionInStatusBar(const tagViewPosition& position)
{
    CStatusBarMac* pBar = FindStatusBar();
    if (pBar == nullptr || !m_pContext)
        return;
    const CPoint ptOrigin = m_pContext->GetPageOrigin(false);
    // The distance carries no sign: a point left of or above the page shows a positive number too.
    const double x = std::abs(position.ptScore.x - ptOrigin.x);
    const double y = std::abs(position.ptScore.y - ptOrigin.y);
    CString strText;
    switch (GetDisplayUnit()) {
    case 1:
        strText.Format(" %.1lf,%.1lf cm", x / UNITS_PER_CM, y / UNITS_PER_CM);
        break;
    case 0:
        strText.Format(" %.2lf,%.2lf inches", x / UNITS_PER_INCH, y / UNITS_PER_INCH);
        break;
    default:
        break;
    }
    pBar->SetPaneText(PANE_POSITION, strText, TRUE);
}

// Screen pixels for one displayed unit. Pixels are logical units times zoom / 100, so at zoom 1 a
// centimetre of 3600 units takes 36 pixels and at zoom 2 it takes 72.
double CTonvia4View::GetRulerScale() const
{
    switch (GetDisplayUnit()) {
    case 1:
        return m_dZoom * UNITS_PER_CM / 100;
    case 0:
        return m_dZoom * UNITS_PER_INCH / 100;
    default:
        return 1.0;
    }
}

// Has the context fill both rulers with its markers. Just the score pane does this, and not before
// SetPaneRole has given it a pane count other than 0.
void CTonvia4View::UpdateRulers()
{
    if (IsScorePane() && m_nPaneCount != 0 && m_pContext)
        m_pContext->GetRulerMarkers(m_leftRuler, m_topRuler);
}

// Applies a moved marker to the score and refreshes all views. The refresh comes back to this
// view's OnUpdate, which reads the markers again, so the rulers show what the score accepted.
void CTonvia4View::OnRulerMarkerMoved(int nMarkerID, int nPosition)
{
    if (m_pContext)
        m_pContext->ApplyRulerMarker(nMarkerID, nPosition);
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
}

// Text is edited in the score pane, so the other pane asks its partner. This relies on one of two
// partner panes being the score pane, where the question ends.
BOOL CTonvia4View::IsTextEditing() const
{
    if (IsScorePane())
        return m_pContext && m_pContext->HasTextEditor();
    const CTonvia4View* pPartner = GetPartnerScoreView();
    return pPartner != nullptr && pPartner != this && pPartner->IsTextEditing();
}

void CTonvia4View::SetPaneRole(int nRole, int nPaneCount)
{
    m_nPaneRole = nRole;
    m_nPaneCount = nPaneCount;
}

// Opens the score's context menu at a client point, which is converted to screen coordinates
// because the popup is placed on the screen. If the menu cannot be loaded, nothing opens.
void CTonvia4View::ShowScorePropertiesMenu(CPoint point)
{
    auto pMenu = std::make_unique<CMenu>();
    if (!pMenu->LoadMenu(IDM_SCORE_PROPERTIES))
        return;
    CMenu::AddTitle(pMenu.get(), LoadStringResource(IDS_SCORE_PROPERTIES));
    ClientToScreen(&point);
    pMenu->TrackPopupMenu(0, point.x, point.y);
    // The chosen command may still use its menu; it goes from the event loop.
    pMenu.release()->DestroyMenu();
}

// Runs a scroll handler from the event loop instead of inside the current event. The task holds a
// weak reference, so if the view is destroyed before its turn comes, nothing is called. The
// handler gets position 0, which suits line steps but not thumb positions.
void CTonvia4View::PostDeferredCall(void (CTonvia4View::*pHandler)(UINT, UINT, CWnd*), UINT nCode, CWnd* pScrollBar)
{
    PostTask([pView = m_pSelfRef, pHandler, nCode, pScrollBar] {
        if (const std::shared_ptr<CTonvia4View> pLive = pView.lock())
            ((*pLive).*pHandler)(nCode, 0, pScrollBar);
    });
}

// Starts the timer for the work after opening, sets up the frame's status bar and installs the
// shortcut filter. A result of -1 stops the creation of the window.
int CTonvia4View::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CScrollZoomView::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetTimer(TIMER_AFTER_OPENING, AFTER_OPENING_PERIOD, nullptr);
    // The panes of a frame share one status bar: the first view creates it and a later one finds
    // it here and leaves it as it is.
    if (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr && pFrame->FindStatusBar() == nullptr) {
        CStatusBarMac* pBar = pFrame->GetStatusBar(STATUS_PANE_COUNT);
        for (int i = 1; i < STATUS_PANE_COUNT; ++i)
            pBar->SetPaneWidth(i, STATUS_PANE_WIDTHS[static_cast<size_t>(i)]);
    }
    // Qt sends ShortcutOverride before it tries the menu shortcuts, which gives the view the
    // chance to keep a key for itself.
    auto* pFilter = new LambdaEventFilter(m_hWnd);
    pFilter->AddHandler(QEvent::ShortcutOverride, [this](QObject*, QEvent* pEvent) { return OnShortcutOverride(pEvent); });
    m_hWnd->installEventFilter(pFilter);
    return 0;
}

// An open text edit is ended before the base class handles the close, while the context and the
// window still exist.
void CTonvia4View::OnClose()
{
    if (m_pContext && m_pContext->HasTextEditor())
        m_pContext->CloseTextEditor(TRUE);
    CScrollZoomView::OnClose();
}

// Commands of the main window go to the view named here, so the pane that has the focus takes
// over.
void CTonvia4View::OnSetFocus(CWnd* pOldWnd)
{
    CScrollZoomView::OnSetFocus(pOldWnd);
    if (IScoreViewHost* pHost = GetScoreViewHost())
        pHost->SetCurrentView(this);
}

// Switches the host's mode and the status bar's view buttons with the activation of the view.
// Deactivation does not clear the host's current view; the next view to be activated replaces it.
void CTonvia4View::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    IScoreViewHost* pHost = GetScoreViewHost();
    if (pHost != nullptr)
        // The split flag asks for the score window's split mode, which no
        // score frame has; stacked panes are the ordinary score window.
        pHost->SetModeForView(bActivate ? VIEW_KIND_SCORE : VIEW_KIND_NONE, false);
    // Done in both cases, so a text edit does not outlast a change of the active view.
    if (m_pContext)
        m_pContext->CloseTextEditor(TRUE);
    CStatusBarMac* pBar = FindStatusBar();
    if (bActivate) {
        if (m_pContext)
            ShowVoiceState();
        if (CDocument* pDocument = GetDocument())
            pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
        if (pHost != nullptr)
            pHost->SetCurrentView(this);
        if (pBar != nullptr)
            pBar->EnableViewButtons(TRUE, TRUE, TRUE, TRUE, TRUE);
    } else if (pBar != nullptr) {
        pBar->EnableViewButtons(FALSE, FALSE, FALSE, FALSE, FALSE);
    }
    CScrollZoomView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// Brings the main window's voice buttons in line with the context's default voice and the
// colouring setting.
void CTonvia4View::ShowVoiceState()
{
    IScoreViewHost* pHost = GetScoreViewHost();
    const IPropertiesOwner* pSettings = GetSettings();
    if (pHost == nullptr || !m_pContext)
        return;
    // The colouring counts as on when one of the two lowest bits is set: 2 gives true, 4 gives
    // false. Without settings it is off.
    const DWORD dwColouring = pSettings != nullptr ? pSettings->GetDword(PROPERTY_VOICE_COLOURING) : 0;
    pHost->SetVoiceButtons(m_pContext->GetDefaultVoice(), (dwColouring & 3) != 0);
}

// Paints in a fixed order: background, score, rulers, editing overlay. Each later layer has to
// cover the one before, and the viewport origin the caller set is put back before every exit that
// follows its change.
void CTonvia4View::OnDraw(CDC* pDC)
{
    // Until OnUpdate has found a score there is no context and nothing to paint.
    if (!m_pContext)
        return;
    CRect rectVisible;
    GetClientRect(&rectVisible);
    const CPoint ptScroll = GetScrollPosition();
    rectVisible.OffsetRect(ptScroll.x, ptScroll.y);

    // The background fills the client area whatever the scroll origin.
    const CPoint ptOrigin = pDC->SetViewportOrg(0, 0);
    CBrush brush;
    brush.CreateSolidBrush(BACKGROUND_COLOR);
    CPen pen;
    pen.CreatePen(PS_SOLID, 0, BACKGROUND_COLOR);
    // The former brush and pen are selected again below, before the local ones go out of scope
    // while the DC still refers to them.
    CBrush* pOldBrush = pDC->SelectBrush(&brush);
    CPen* pOldPen = pDC->SelectPen(&pen);
    pDC->Rectangle(0, 0, rectVisible.Width(), rectVisible.Height());
    pDC->SelectPen(pOldPen);
    pDC->SelectBrush(pOldBrush);
    // While the document is busy its score is not drawn. The waiting text is shown instead, and
    // the timer keeps looking until the document is free and then repaints both panes.
    if (IsDocumentBusy()) {
        pDC->TextOutString(0, 0, LoadStringResource(IDS_PLEASE_WAIT));
        pDC->SetViewportOrgPoint(ptOrigin);
        SetTimer(TIMER_BUSY, BUSY_PERIOD, nullptr);
        return;
    }

    // Print output has no rulers and so no margin. On screen, a scroll position of 250 and a
    // margin of 20 give an origin of -230, which puts page x 300 at client x 70, in agreement with
    // ToPagePoint.
    if (pDC->IsPrinting())
        pDC->SetViewportOrg(-rectVisible.left, -rectVisible.top);
    else
        pDC->SetViewportOrg(m_nLeftMargin - rectVisible.left, m_nTopMargin - rectVisible.top);
    // The score pane draws with the editing variant, the other pane with the plain one.
    if (IsScorePane())
        m_pContext->DrawForEditing(pDC, rectVisible);
    else
        m_pContext->Draw(pDC, rectVisible);
    pDC->SetViewportOrgPoint(ptOrigin);
    // Asked again after the drawing: if the document is busy by now, the rulers, the notice to the
    // document and the overlays are left out of this paint.
    if (IsDocumentBusy())
        return;
    // The rulers over the score, from the client's corner.
    pDC->SetViewportOrg(0, 0);
    // The rulers get an opaque brush so that score content scrolled beneath them does not show
    // through, and the transparent one is set again afterwards.
    pDC->MakeBrushOpaque();
    m_topRuler.Draw(pDC);
    m_leftRuler.Draw(pDC);
    pDC->MakeBrushTransparent();
    pDC->SetViewportOrgPoint(ptOrigin);
    if (CScoreViewDocument* pDocument = GetViewDocument(); pDocument != nullptr && !pDC->IsPrinting())
        pDocument->OnViewPainted();
    // The editing overlays come after the score; one paint during a drag
    // with automatic scrolling goes without them.
    if (m_bSkipOverlaysOnce)
        m_bSkipOverlaysOnce = false;
    else if (IsScorePane() && !pDC->IsPrinting())
        DrawEditingOverlays(pDC);
}

// Gives the view its first zoom, panes and content. The zoom comes before the refresh, since the
// scroll sizes are computed from the layout at that zoom.
void CTonvia4View::OnInitialUpdate()
{
    if (!IsScorePane())
        ShowScrollBar(SB_HORZ, FALSE);
    CScrollZoomView::OnInitialUpdate();
    const CTonvia4View* pPartner = GetPartnerScoreView();
    // A second pane starts with its partner's zoom, so both show the same scale; a partner at 0.0
    // has not chosen one yet, and then this view starts at 100 percent.
    if (pPartner != nullptr && pPartner->GetZoom() > 0)
        SetZoom(pPartner->GetZoom());
    else
        OnZoomCommand(ID_ZOOM_100);
    ShowChosenPanes();
    OnUpdate(nullptr, HINT_REFRESH, nullptr);
    ShowDrumPatternBannerIfDrums();
    SetTimer(TIMER_AUTOSAVE, AUTOSAVE_PERIOD, nullptr);
}

namespace {

// What a head shows as on the page: its own item, else its stem's.
CDisplayItem* LayoutItemOf(const CNoteBaseChunk* pHead)
{
    if (CDisplayItem* pItem = pHead->GetFirstDisplayItem())
        return pItem;
    return pHead->GetStem() != nullptr ? pHead->GetStem()->GetFirstDisplayItem() : nullptr;
}

} // namespace

// Switches the highlight of a played note on or off and brings a note that is switched on into
// view. A hint without a note is ignored.
void CTonvia4View::ShowPlayHighlight(const CPlayHighlight* pHighlight)
{
    CNoteBaseChunk* pChunk = pHighlight != nullptr ? pHighlight->GetNoteChunk() : nullptr;
    if (pChunk == nullptr)
        return;
    // A note with no display item is not laid out yet. The pages are laid out, and the context is
    // synced to the new layout before it is asked about items in it.
    if (LayoutItemOf(pChunk) == nullptr) {
        GetScore()->RelayoutPages();
        m_pContext->SyncWithScore();
    }
    // Just switching on scrolls; switching off must not pull the view back to a note that has
    // passed. ShowObject decides whether scrolling is needed and supplies the centre, and the TRUE
    // takes the partner pane along.
    if (const CDisplayItem* pItem = LayoutItemOf(pChunk); pHighlight->IsOn() && pItem != nullptr) {
        CRect rectVisible;
        GetClientRect(&rectVisible);
        const CPoint ptScroll = GetScrollPosition();
        rectVisible.OffsetRect(ptScroll.x, ptScroll.y);
        CPoint ptCentre;
        if (m_pContext->ShowObject(pItem, rectVisible, ptCentre))
            ScrollToPoint(ptCentre, 0, TRUE);
    }
    // The tie chain lights as one note.
    while (pChunk->GetTiedPrevious() != nullptr)
        pChunk = pChunk->GetTiedPrevious();
    // The loop starts at the first note of the chain, so a highlight that names the middle one of
    // three tied notes still changes all three. A note without a display item is passed over.
    for (; pChunk != nullptr; pChunk = pChunk->GetTiedNext()) {
        if (CDisplayItem* pItem = LayoutItemOf(pChunk))
            m_pContext->HighlightObject(pItem, pHighlight->IsOn());
    }
    Invalidate(FALSE);
}

// Applies the pane choice of the settings: 0 both, 1 images, 2 score, another value leaves the
// panes as they are. Nothing happens until the score's page images are all loaded; after that the
// views are laid out again whichever panes were chosen.
void CTonvia4View::ShowChosenPanes()
{
    const CScore* pScore = GetScore();
    if (pScore == nullptr || !pScore->HasPageImages() || !pScore->AllPageImagesLoaded())
        return;
    if (auto* pPanes = dynamic_cast<IScorePaneSplitter*>(GetParent())) {
        switch (GetSettingIntOr(PROPERTY_VIEW_PANES, 0)) {
        case 0:
            pPanes->ShowBothPanes();
            break;
        case 1:
            pPanes->ShowImagePaneOnly();
            break;
        case 2:
            pPanes->ShowScorePaneOnly();
            break;
        default:
            break;
        }
    }
    GetDocument()->UpdateAllViews(nullptr, HINT_RELAYOUT, nullptr);
}

// Reacts to a document update by its hint. Whatever the hint, it first makes sure that the context
// exists and matches the current layout, and gives up if that fails.
void CTonvia4View::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    if (!m_pContext) {
        CScoreViewDocument* pDocument = GetViewDocument();
        if (pDocument == nullptr || pDocument->GetScore() == nullptr)
            return;
        // Created here because the score may not exist yet when the view does. The context takes
        // the present zoom at once, since a SetZoom before this point had no context to tell.
        m_pContext = std::make_unique<CScoreContext>(pDocument->GetScore(), pDocument->GetOperationManager(), this);
        m_pContext->SetZoom(m_dZoom);
    }
    // Another revision means that the score was laid out anew since the last sync. If the sync
    // fails, nothing below may use the context, as it still describes the old layout.
    if (m_pContext->GetLayoutRevision() != GetScore()->GetLayoutRevision() && !m_pContext->SyncWithScore())
        return;
    switch (lHint) {
    case HINT_REFRESH: {
        CRect rectClient;
        GetClientRect(&rectClient);
        const CSize sizeScore = m_pContext->GetScoreExtent();
        const int nWidth = sizeScore.cx;
        const int nHeight = sizeScore.cy;
        if (IsScorePane()) {
            WriteStatusTexts();
            // The measure count may have changed.
            if (auto* pScoreDocument = dynamic_cast<CScoreDocument*>(GetDocument()))
                FollowPlayRange(pScoreDocument, false);
        }
        UpdateRulers();
        Invalidate(FALSE);
        // A quarter of the window more lets the end of the score scroll
        // into view; a score that fits between the rulers needs none, and
        // a page fitted to the window then leaves no bar.
        const CSize sizeRoom(rectClient.Width() - m_nLeftMargin, rectClient.Height() - m_nTopMargin);
        // With a client width of 800 and a margin of 20 the room is 780: a score 1000 wide gets a
        // range of 1000 + 200 = 1200, one of 780 keeps 780.
        const int cx = nWidth > sizeRoom.cx ? nWidth + rectClient.Width() / 4 : nWidth;
        const int cy = nHeight > sizeRoom.cy ? nHeight + rectClient.Height() / 4 : nHeight;
        // The line step grows with the zoom, so a step covers about the same piece of music at any
        // scale: 36 pixels at zoom 1, 90 at 2.5. At the smallest zoom, 6223/28800, it is still 7
        // and not 0.
        const int nLine = static_cast<int>(m_dZoom * 36);
        SetScrollSizes(CSize(cx, cy), CSize(nLine, nLine));
        // Page, selection or history may have changed, so the commands' enabled and checked states
        // are worked out again after a refresh.
        TVQtActionManager::Instance()->UpdateAllActions();
        break;
    }
    // Highlights belong to the score pane; the other pane just repaints.
    case HINT_PLAY_HIGHLIGHT:
        if (IsScorePane())
            ShowPlayHighlight(dynamic_cast<CPlayHighlight*>(pHint));
        else
            Invalidate(FALSE);
        break;
    case HINT_RELAYOUT:
        // The order matters: the pages are laid out, the context takes over the new layout, and
        // the page lists of the parts are built from it.
        GetScore()->RelayoutPages();
        m_pContext->SyncWithScore();
        m_pContext->RebuildPartPageLists();
        Invalidate(TRUE);
        break;
    case HINT_RELAYOUT_ROWS:
        m_pContext->RelayoutPageLines();
        break;
    default:
        break;
    }
}

// Null when the view has no frame or the frame has no status bar yet; callers skip their output
// then.
CStatusBarMac* CTonvia4View::FindStatusBar() const
{
    const CFrameWnd* pFrame = GetParentFrame();
    return pFrame != nullptr ? pFrame->FindStatusBar() : nullptr;
}

// Fills the part, page, page name and zoom panes. It needs a context, which OnUpdate has made sure
// of before it calls. Indices count from 0 and are shown from 1, so part index 0 of 4 reads as
// part 1.
void CTonvia4View::WriteStatusTexts()
{
    CStatusBarMac* pBar = FindStatusBar();
    if (pBar == nullptr)
        return;
    pBar->SetPaneText(PANE_PART,
                      FormatCountText(IDS_PART_OF_PARTS, m_pContext->GetPartIndex() + 1, m_pContext->GetPartCount()),
                      TRUE);
    pBar->SetPaneText(PANE_PAGE,
                      FormatCountText(IDS_PAGE_OF_PAGES, m_pContext->GetPageIndexInPart() + 1, m_pContext->GetPartPageCount()),
                      TRUE);
    CString strText;
    strText.Format(" %s", m_pContext->GetPageName().GetString());
    pBar->SetPaneText(PANE_PAGE_NAME, strText, TRUE);
    // The percentage is rounded up: 99.2 shows as 100%.
    strText.Format("%3d%%", static_cast<int>(std::ceil(GetZoomPercent())));
    pBar->SetPaneText(PANE_ZOOM, strText, TRUE);
}

// Hands a tick to its owner: the two timers of opening and waiting are handled here, all other IDs
// go to both the context and the document, which pick out their own.
void CTonvia4View::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent) {
    // Returns without the base class, because RunTasksAfterOpening calls it itself once the work
    // is due.
    case TIMER_AFTER_OPENING:
        RunTasksAfterOpening();
        return;
    case TIMER_BUSY:
        if (!IsDocumentBusy()) {
            // The timer has done its job when the document is free. Both panes may be showing the
            // waiting text, so both are repainted.
            KillTimer(TIMER_BUSY);
            Invalidate(TRUE);
            if (CWnd* pPartner = GetPartnerView(); pPartner != nullptr && pPartner != this)
                pPartner->Invalidate(TRUE);
        }
        break;
    default:
        // Paints what is pending before the context handles the tick, so the context starts from
        // an up-to-date window.
        if (nIDEvent == TIMER_VIEWPORT)
            UpdateWindow();
        if (m_pContext)
            m_pContext->OnTimer(nIDEvent);
        if (CScoreViewDocument* pDocument = GetViewDocument())
            pDocument->OnTimer(nIDEvent);
        break;
    }
    CScrollZoomView::OnTimer(nIDEvent);
}

// Tells the document once that it is on screen. Until then the timer stays on and simply tries
// again.
void CTonvia4View::RunTasksAfterOpening()
{
    CScoreViewDocument* pDocument = GetViewDocument();
    // Retried every second until the view shows a loaded document.
    if (!IsWindowVisible() || pDocument == nullptr || !pDocument->IsReady())
        return;
    // Stopped before the document is called, so that the timer cannot start this a second time if
    // that call runs an event loop of its own.
    KillTimer(TIMER_AFTER_OPENING);
    CScrollZoomView::OnTimer(TIMER_AFTER_OPENING);
    pDocument->OnShownAfterOpening();
}

// Shows the arrow over the rulers and the selected tool's cursor over the score. The parameters go
// unused, so UpdateToolCursor can call this directly; TRUE tells the framework that the cursor is
// set.
BOOL CTonvia4View::OnSetCursor(CWnd*, UINT, UINT)
{
    const CPoint ptMouse = GetLastMousePoint();
    if (ptMouse.x < m_nLeftMargin || ptMouse.y < m_nTopMargin)
        SetCursor(LoadCursorA(nullptr, IDC_ARROW), m_hWnd);
    else
        SetCursor(GetToolPaletteState().GetCursor(), m_hWnd);
    return TRUE;
}

// Ties command IDs to the view's methods, each with a second function that sets the command's
// enabled state. The lambdas run long after this method has returned, so they take loop variables
// by value, and they are given the view they act on at the call.
void CTonvia4View::RegisterCommands(TVQtActionManager& manager)
{
    RegisterNoteEditorCommands(manager);
    RegisterDisplayCommands(manager);
    const auto enableWithContext = [](CTonvia4View* pView, CCmdUI* pCmdUI) {
        pCmdUI->Enable(pView->GetContext() != nullptr);
    };
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_PAGE_SETUP), [](CTonvia4View* pView) { pView->OnPageSetup(); },
        enableWithContext);
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_ADD_EMPTY_PAGES), [](CTonvia4View* pView) { pView->OnAddEmptyPages(); },
        enableWithContext);
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_FORMAT_SCORE_COMMAND), [](CTonvia4View* pView) { pView->OnFormatScore(); },
        enableWithContext);
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_SCORE_HEADER), [](CTonvia4View* pView) { pView->OnScoreHeader(); },
        enableWithContext);
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_DOCUMENT_PREFERENCES),
        [](CTonvia4View* pView) { pView->OnDocumentPreferences(); }, enableWithContext);
    // Stays enabled without a context, unlike the layout commands above.
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_SAVE_AS_MP3), [](CTonvia4View* pView) { pView->OnSaveAsMp3(); },
        [](CTonvia4View*, CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); });
    RegisterPrintCommands(manager);
    RegisterModeCommands(manager);
    RegisterStructureCommands(manager);
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_INSERT_PART_ABOVE), [](CTonvia4View* pView) { pView->OnInsertPart(FALSE); },
        enableWithContext);
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_INSERT_PART_BELOW), [](CTonvia4View* pView) { pView->OnInsertPart(TRUE); },
        enableWithContext);
    // Both IDs open the same dialog; the flag tells it whether to begin with adding a part.
    for (const auto& [nID, bAddPart] : {std::pair{ID_SYSTEM_MANAGER, FALSE}, std::pair{ID_INSERT_STAFF, TRUE}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [bAddPart](CTonvia4View* pView) { pView->OnSystemManager(bAddPart); },
            enableWithContext);
    }
    for (const auto& [nID, pfnRun] : {std::pair{ID_PART_LINKING, &RunRelinkDialog},
                                      std::pair{ID_STAFF_SPACING, &RunSpacingDialog}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [pfnRun](CTonvia4View* pView) { pView->OnScoreToolDialog(pfnRun); },
            enableWithContext);
    }
    for (const auto& [nID, bTabPage] : {std::pair{ID_STAFF_PROPERTIES, FALSE}, std::pair{ID_STAFF_TAB, TRUE}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID),
            [bTabPage](CTonvia4View* pView) { pView->OnStaffProperties(bTabPage); }, enableWithContext);
    }
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_PERCUSSION_MAP),
        [](CTonvia4View* pView) { pView->RunLayoutCommand([](CScoreContext& context) { context.EditDrumSet(); }); },
        [](CTonvia4View* pView, CCmdUI* pCmdUI) {
            // The search for a percussion staff needs the present layout, so the context is synced
            // first; without such a staff the command is greyed.
            CScoreContext* pContext = pView->GetContext();
            if (pContext != nullptr)
                pContext->EnsureSynced();
            pCmdUI->Enable(pContext != nullptr && pContext->FindFirstPercussionStaff() != nullptr);
        });
    const std::pair<UINT, void (CTonvia4View::*)()> historyCommands[] = {
        {ID_EDIT_UNDO, &CTonvia4View::OnEditUndo},
        {ID_EDIT_REDO, &CTonvia4View::OnEditRedo},
    };
    for (const auto& [nID, pfnHandler] : historyCommands) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [pfnHandler](CTonvia4View* pView) { (pView->*pfnHandler)(); },
            [nID](CTonvia4View* pView, CCmdUI* pCmdUI) { pView->OnUpdateHistoryCommand(nID, pCmdUI); });
    }
    const std::pair<UINT, void (CTonvia4View::*)()> selectionCommands[] = {
        {ID_EDIT_CLEAR, &CTonvia4View::OnEditErase},
        {ID_EDIT_COPY, &CTonvia4View::OnEditCopy},
        {ID_EDIT_CUT, &CTonvia4View::OnEditCut},
        {ID_EDIT_SELECT_ALL, &CTonvia4View::OnEditSelectAll},
    };
    for (const auto& [nID, pfnHandler] : selectionCommands) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [pfnHandler](CTonvia4View* pView) { (pView->*pfnHandler)(); },
            enableWithContext);
    }
    // Pasting is enabled even without a context or a selection, since the command chooses a mode
    // and does not insert anything itself.
    for (const auto& [nID, dwMode] : {std::pair{ID_EDIT_PASTE, CToolPaletteState::MODE_PASTE},
                                      std::pair{ID_EDIT_PASTE_REPLACE, CToolPaletteState::MODE_PASTE_REPLACING}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [dwMode](CTonvia4View* pView) { pView->OnEditPaste(dwMode); },
            [](CTonvia4View*, CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); });
    }
    for (const UINT nID : {ID_UNDO_LIST, ID_REDO_LIST}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [nID](CTonvia4View* pView) { pView->OnHistoryList(nID); },
            [nID](CTonvia4View* pView, CCmdUI* pCmdUI) { pView->OnUpdateHistoryCommand(nID, pCmdUI); });
    }
    for (const auto& [nID, direction] :
         {std::pair{ID_NEXT_PAGE, Direction::Next}, std::pair{ID_PREVIOUS_PAGE, Direction::Previous}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [direction](CTonvia4View* pView) { pView->OnPageStep(direction); },
            [direction](CTonvia4View* pView, CCmdUI* pCmdUI) {
                // Greyed on the first or last page; OnPageStep makes the same test again for calls
                // that do not come from the menu.
                pCmdUI->Enable(pView->GetContext() != nullptr && HasPageToward(*pView->GetContext(), direction));
            });
    }
    // These commands belong to the main window's palettes: the view is just their route, and the
    // host carries them out and knows their check marks.
    std::vector<int> windowCommands = {ID_SYMBOL_SELECTION, ID_SHOW_LAST_USED_SYMBOLS};
    for (int nID = ID_SELECTOR_PAGE_FIRST; nID <= ID_SELECTOR_PAGE_LAST; ++nID)
        windowCommands.push_back(nID);
    for (const int nID : windowCommands) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, nID,
            [nID](CTonvia4View*) {
                if (IScoreViewHost* pHost = GetScoreViewHost())
                    pHost->RunPaletteWindowCommand(nID);
            },
            [nID](CTonvia4View* pView, CCmdUI* pCmdUI) {
                const IScoreViewHost* pHost = GetScoreViewHost();
                // The selector and the recent-tools switch rest in print
                // preview; the page keys do not.
                const bool bPageKey = nID >= ID_SELECTOR_PAGE_FIRST && nID <= ID_SELECTOR_PAGE_LAST;
                pCmdUI->Enable(bPageKey || !pView->IsInPrintPreview());
                pCmdUI->SetCheck(pHost != nullptr && pHost->IsPaletteWindowCommandChecked(nID) ? 1 : 0);
            });
    }
    ConnectModeTabHook(manager);
}

// Page setup runs in the editing pane, so a command that reached the other pane is passed on.
void CTonvia4View::OnPageSetup()
{
    if (CTonvia4View* pEditing = GetEditingPane(); pEditing != this) {
        pEditing->OnPageSetup();
        return;
    }
    RunPageSetup(FALSE);
}

void CTonvia4View::OnAddEmptyPages()
{
    RunLayoutCommand([](CScoreContext& context) { context.AddEmptyPages(); });
}

void CTonvia4View::OnFormatScore()
{
    RunLayoutCommand([](CScoreContext& context) { context.FormatScore(FALSE); });
}

void CTonvia4View::OnScoreHeader()
{
    RunLayoutCommand([](CScoreContext& context) { context.EditHeader(); });
}

// Opens the document's own properties and refreshes the score afterwards. The dialog's result is
// not looked at, so the refresh takes place after a cancel as well.
void CTonvia4View::OnDocumentPreferences()
{
    CScoreViewDocument* pDocument = GetViewDocument();
    CScore* pScore = pDocument != nullptr ? pDocument->GetScore() : nullptr;
    IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
    if (pProperties == nullptr)
        return;
    pProperties->RunPropertiesDialog(this, 1, -1);
    if (m_pContext)
        m_pContext->RefreshAfterEdit();
    pScore->RenumberBars();
    UpdateAllViews();
}

void CTonvia4View::OnInsertPart(BOOL bAfter)
{
    RunLayoutCommand([bAfter](CScoreContext& context) { context.InsertPart(bAfter); });
}

// Runs the dialog that adds, removes and arranges parts, then brings layout, MIDI links and views
// up to date whatever was chosen in it.
void CTonvia4View::OnSystemManager(BOOL bAddPart)
{
    CScoreViewDocument* pViewDocument = GetViewDocument();
    if (!m_pContext || pViewDocument == nullptr || pViewDocument->GetScore() == nullptr)
        return;
    SetSystemManagerAddPartRequest(bAddPart);
    InvalidateView();
    CScoreViewDocument* pCopy = nullptr;
    // The function makes a new document from the current part if the dialog asks for it, and pCopy
    // remembers it for the refresh below. It holds pCopy by reference, so it must not be called
    // after this method has returned.
    RunSystemManagerDialog(*m_pContext, [this, pViewDocument, &pCopy]() -> CScore* {
        pCopy = pViewDocument->CreateDocumentFromPart(m_pContext->GetCurrentPart());
        return pCopy != nullptr ? pCopy->GetScore() : nullptr;
    });
    // Staves may have come and gone: the MIDI model follows, as after undo.
    pViewDocument->GetScore()->InvalidateLayout(nullptr);
    pViewDocument->GetScore()->RebuildMidiLinks();
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
    // A null pCopy stays null through the cast, so nothing is done here when no copy was made.
    if (auto* pCopyDocument = dynamic_cast<CDocument*>(pCopy)) {
        pCopy->GetScore()->InvalidateLayout(nullptr);
        pCopyDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
    }
}

// Shared frame for dialogs that work on the context. Their result is ignored, so layout, MIDI
// links and views are renewed after a cancel too.
void CTonvia4View::OnScoreToolDialog(int (*pfnRun)(CScoreContext& context))
{
    CScoreViewDocument* pViewDocument = GetViewDocument();
    if (!m_pContext || pViewDocument == nullptr || pViewDocument->GetScore() == nullptr)
        return;
    InvalidateView();
    pfnRun(*m_pContext);
    // Relinks and merges move measures between staves: the MIDI model
    // follows, as after undo.
    pViewDocument->GetScore()->InvalidateLayout(nullptr);
    pViewDocument->GetScore()->RebuildMidiLinks();
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
}

void CTonvia4View::OnStaffProperties(BOOL bTabPage)
{
    // The menu command carries no position, so the last stored press tells which staff is meant.
    // It is kept in client coordinates and converted when the command runs.
    const CPoint ptPress = ToPagePoint(m_ptLastPress);
    RunLayoutCommand(
        [ptPress, bTabPage](CScoreContext& context) { context.EditStaffPropertiesAt(ptPress, bTabPage); });
}

// Posted, not sent: the command runs from the message loop after the present handler has returned.
void CTonvia4View::PostViewCommand(UINT nID)
{
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, nID, 0);
}

// Null if the document, its operation manager or the history is absent; the commands for undo and
// redo are greyed then.
COperationHistory* CTonvia4View::GetHistory() const
{
    const CScoreViewDocument* pDocument = GetViewDocument();
    const COperationManager* pManager = pDocument != nullptr ? pDocument->GetOperationManager() : nullptr;
    return pManager != nullptr ? pManager->GetHistory() : nullptr;
}

// Switches to a paste mode and does not insert anything itself. With a text editor open it pastes
// into that and leaves the tool alone.
void CTonvia4View::OnEditPaste(DWORD dwMode)
{
    // An open text editor takes the system clipboard's text instead.
    if (CScoreContext* pContext = GetContext(); pContext != nullptr && pContext->HasTextEditor()) {
        pContext->PasteIntoTextEditor();
        return;
    }
    if (CScoreClipboard* pClipboard = GetScoreClipboard())
        pClipboard->SetShowPasteOptions(TRUE);
    CToolPaletteState& tools = GetToolPaletteState();
    // If the mode is on already, the tool and its cursor stay as they are.
    if ((tools.GetModeFlags() & dwMode) == 0) {
        tools.SetModeFlags(CToolPaletteState::MODE_MASK, dwMode);
        UpdateToolCursor(FALSE);
    }
    UpdateAllViews();
}

void CTonvia4View::OnEditUndo()
{
    RunHistorySteps(ID_EDIT_UNDO, 1);
}

void CTonvia4View::OnEditRedo()
{
    RunHistorySteps(ID_EDIT_REDO, 1);
}

// Lets the context treat this as the Delete key first. If it takes the key, a repaint is enough;
// otherwise the selection is deleted.
void CTonvia4View::OnEditErase()
{
    if (!m_pContext)
        return;
    if (m_pContext->OnKeyDown(VK_DELETE, 0)) {
        InvalidateView();
        return;
    }
    const COperationHistory* pHistory = GetHistory();
    // The number of undo steps before and after tells whether something was deleted: from 4 to 5
    // the layout is invalidated, with 4 both times it is kept.
    const UINT nSteps = pHistory != nullptr ? pHistory->GetUndoCount() : 0;
    m_pContext->DeleteSelection();
    if (pHistory != nullptr && pHistory->GetUndoCount() != nSteps) {
        if (CScore* pScore = GetScore())
            pScore->InvalidateLayout(nullptr);
    }
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
}

void CTonvia4View::OnEditCopy()
{
    if (m_pContext)
        m_pContext->Copy();
}

void CTonvia4View::OnEditCut()
{
    if (!m_pContext)
        return;
    m_pContext->Cut();
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
}

void CTonvia4View::OnEditSelectAll()
{
    if (!m_pContext)
        return;
    // Without a selection to mark, just the refresh below remains.
    if (CScoreSelection* pSelection = m_pContext->SelectInPart(-1, -1, -1)) {
        m_pContext->SetSelectionRectToPage();
        pSelection->MarkSelected();
        pSelection->Highlight(m_pContext.get(), TRUE);
    }
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
}

// Undoes or redoes several steps and refreshes once at the end instead of after each. It stops at
// the first failing step or when the history runs out: 5 steps asked with 3 left carry out 3,
// without a message. Other command IDs do nothing.
void CTonvia4View::RunHistorySteps(UINT nCommand, int nSteps)
{
    COperationHistory* pHistory = GetHistory();
    if (pHistory == nullptr || (nCommand != ID_EDIT_UNDO && nCommand != ID_EDIT_REDO))
        return;
    const bool bUndo = nCommand == ID_EDIT_UNDO;
    bool bFailed = false;
    for (int i = 0; i < nSteps && !bFailed; ++i) {
        if (!(bUndo ? pHistory->CanUndo() : pHistory->CanRedo()))
            break;
        // A result of 0 is a failure and ends the loop, because later steps build on this one.
        bFailed = (bUndo ? pHistory->Undo() : pHistory->Redo()) == 0;
    }
    // Comes before the message, so that the score behind it already shows the state that was
    // reached.
    RefreshAfterHistorySteps();
    if (!bFailed)
        return;
    // The step no longer fits the score; trying again would fail again, so
    // the user must know.
    LOG(WARNING) << (bUndo ? "An undo step" : "A redo step") << " could not be applied";
    const char* pszText = bUndo ? "The last change could not be undone." : "The change could not be redone.";
    AfxMessageBox(CString(QCoreApplication::translate("CTonvia4View", pszText)), MB_ICONEXCLAMATION);
}

void CTonvia4View::RefreshAfterHistorySteps()
{
    CScore* pScore = GetScore();
    if (pScore == nullptr)
        return;
    // Measuring the texts lays the parts out again as well.
    if (!MeasureScoreTexts())
        pScore->InvalidateLayout(nullptr);
    // Steps may have exchanged notes and staves, so the MIDI links are built again before the
    // views show the result.
    pScore->RebuildMidiLinks();
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
}

// Serves the plain commands and their drop-down lists alike, so a list is available exactly when a
// single step is.
void CTonvia4View::OnUpdateHistoryCommand(UINT nCommand, CCmdUI* pCmdUI) const
{
    const COperationHistory* pHistory = GetHistory();
    const bool bUndo = nCommand == ID_EDIT_UNDO || nCommand == ID_UNDO_LIST;
    pCmdUI->Enable(pHistory != nullptr && (bUndo ? pHistory->CanUndo() : pHistory->CanRedo()));
}

void CTonvia4View::OnHistoryList(UINT nCommand)
{
    if (IScoreViewHost* pHost = GetScoreViewHost())
        pHost->ShowUndoRedoList(static_cast<int>(nCommand == ID_UNDO_LIST ? ID_EDIT_UNDO : ID_EDIT_REDO), this);
}

// Steps to the next or previous page and scrolls both panes to its top left corner. With no page
// that way nothing moves.
void CTonvia4View::OnPageStep(Direction direction)
{
    if (!m_pContext || !HasPageToward(*m_pContext, direction))
        return;
    if (direction == Direction::Next)
        m_pContext->NextPage();
    else
        m_pContext->PreviousPage();
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
    // Scroll code 5 goes to the pixel position; the update has sized both
    // panes' scroll ranges for the layout already.
    const CPoint ptOrigin = m_pContext->GetPageOrigin(true);
    const auto scrollToPage = [&ptOrigin](CTonvia4View& view) {
        view.ScrollVertical(SB_THUMBTRACK, static_cast<UINT>(std::max(0, ptOrigin.y)));
        view.ScrollHorizontal(SB_THUMBTRACK, static_cast<UINT>(std::max(0, ptOrigin.x)));
        view.InvalidateView();
    };
    scrollToPage(*this);
    if (CTonvia4View* pPartner = GetPartnerScoreView(); pPartner != nullptr && pPartner != this)
        scrollToPage(*pPartner);
}

// Frame for commands that may change the layout. It compares the score's layout revision before
// and after: if the number is the same, as when the command altered nothing, no view is refreshed.
void CTonvia4View::RunLayoutCommand(const std::function<void(CScoreContext&)>& command)
{
    CScoreViewDocument* pViewDocument = GetViewDocument();
    CScore* pScore = pViewDocument != nullptr ? pViewDocument->GetScore() : nullptr;
    if (!m_pContext || pScore == nullptr)
        return;
    const int nRevision = pScore->GetLayoutRevision();
    command(*m_pContext);
    // A changed score is laid out again: every view follows.
    if (pScore->GetLayoutRevision() != nRevision) {
        if (CDocument* pDocument = GetDocument())
            pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
        InvalidateView();
    }
}

// Chooses the cursor for the present tool and button state and sets it at once, without waiting
// for the next mouse move.
void CTonvia4View::UpdateToolCursor(BOOL bButtonDown)
{
    const BOOL bTracking = m_pContext ? m_pContext->IsTracking() : FALSE;
    GetToolPaletteState().UpdateCursorForSelectedTool(bTracking, bTracking, bButtonDown);
    OnSetCursor(this, 1, 0);
}

// The page with the gap on both sides, in logical units, so the fit commands leave the border
// visible: with a gap of 100 a page 21000 wide counts as 21200. Zero size without a context.
CSize CTonvia4View::GetZoomAreaSize()
{
    if (!m_pContext)
        return CSize(0, 0);
    // The layout leaves this gap around the pages.
    const int nGap = CPaintContext::FIRST_PAGE_ORIGIN;
    const CSize sizePage = m_pContext->GetPageSize();
    return CSize(sizePage.cx + 2 * nGap, sizePage.cy + 2 * nGap);
}

CPoint CTonvia4View::GetZoomAreaOrigin(int nFlag)
{
    if (!m_pContext)
        return CPoint(0, 0);
    // With a flag other than 0 the page origin is in device pixels and the gap has to be converted
    // to match; with 0 both are logical. Subtracting the gap gives the corner of the area that
    // GetZoomAreaSize measures.
    const CPoint ptPage = m_pContext->GetPageOrigin(nFlag != 0);
    const int nGap = nFlag != 0 ? m_pContext->GetPaintContext().ToDevice(CPaintContext::FIRST_PAGE_ORIGIN)
                                : CPaintContext::FIRST_PAGE_ORIGIN;
    return CPoint(ptPage.x - nGap, ptPage.y - nGap);
}

void CTonvia4View::SetZoom(double dZoom)
{
    // The base class clamps the zoom, so the lines below use m_dZoom and not the argument: a
    // request for 20 arrives at the context as 127/9, about 14.1.
    CScrollZoomView::SetZoom(dZoom);
    // The context takes the zoom first, so that the update sizes the
    // scroll range from the layout at the new zoom.
    if (m_pContext)
        m_pContext->SetZoom(m_dZoom);
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
    InvalidateView();
}

// Zooms this pane and, if asked, its partner about the same point. The partner is called with
// bSync FALSE, which stops it from calling back.
void CTonvia4View::ZoomTo(double dZoom, CPoint ptCentre, int nMode, BOOL bSync)
{
    CScrollZoomView::ZoomTo(dZoom, ptCentre, nMode, FALSE);
    if (CTonvia4View* pPartner = GetPartnerScoreView(); bSync && pPartner != nullptr && pPartner != this)
        pPartner->ZoomTo(dZoom, ptCentre, nMode, FALSE);
}

// Keeps the partner in step in the same way as ZoomTo, again with FALSE to end the exchange after
// one call.
void CTonvia4View::ScrollToPoint(CPoint pt, int nMode, BOOL bSync)
{
    CScrollZoomView::ScrollToPoint(pt, nMode, FALSE);
    if (CTonvia4View* pPartner = GetPartnerScoreView(); bSync && pPartner != nullptr && pPartner != this)
        pPartner->ScrollToPoint(pt, nMode, FALSE);
}

// The pane with the images passes the mouse to the context just for the hand and zoom tools, which
// move the view and do not edit notes.
bool CTonvia4View::TakesContextInput() const
{
    return IsScorePane() || GetToolPaletteState().HasMode(MODE_HAND | MODE_ZOOM);
}

// Sends a press to the ruler or the score beneath it. The capture makes sure that the release
// arrives here even when the mouse has left the window.
void CTonvia4View::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetCapture();
    // The top ruler is tested first and so owns the corner where the two strips meet.
    if (point.y < m_nTopMargin) {
        m_topRuler.HitTest(point.x, point.y);
    } else if (point.x < m_nLeftMargin) {
        m_leftRuler.HitTest(point.x, point.y);
    } else {
        // Kept as the start for hand scrolling and as the place that the staff commands refer to.
        m_ptLastPress = point;
        if (TakesContextInput() && m_pContext && m_pContext->OnLButtonDown(ToPagePoint(point), nFlags)) {
            Invalidate(TRUE);
            GetDocument()->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
        }
        UpdateToolCursor(TRUE);
    }
    CScrollZoomView::OnLButtonDown(nFlags, point);
    UpdateWindow();
}

void CTonvia4View::OnLButtonUp(UINT nFlags, CPoint point)
{
    ReleaseCapture();
    // A dragged ID of 0 means no drag. A drag that began on a ruler ends there, wherever the
    // button is let go, and the context does not hear of it.
    if (m_topRuler.GetDraggedID() != 0) {
        m_topRuler.EndDrag();
    } else if (m_leftRuler.GetDraggedID() != 0) {
        m_leftRuler.EndDrag();
    } else {
        UpdateToolCursor(FALSE);
        if (TakesContextInput() && m_pContext)
            m_pContext->OnLButtonUp(ToPagePoint(point));
    }
    CScrollZoomView::OnLButtonUp(nFlags, point);
}

void CTonvia4View::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // The second press of a double click comes as this message and not as a button press, so the
    // ordinary press is carried out first.
    OnLButtonDown(nFlags, point);
    CScrollZoomView::OnLButtonDblClk(nFlags, point);
}

void CTonvia4View::OnRButtonDown(UINT nFlags, CPoint point)
{
    const CToolPaletteState& tools = GetToolPaletteState();
    // In these modes the right button opens the score menu. The method leaves before the capture
    // is taken, as the menu needs the mouse for itself, and stores the press first so that a
    // command can refer to it.
    if (tools.HasMode(MODE_PROPERTIES)
        || (tools.HasMode(MODE_INSERT | MODE_DELETE_GROUP) && tools.GetSelectedTool() == 0)) {
        m_ptLastPress = point;
        ShowScorePropertiesMenu(point);
        return;
    }
    SetCapture();
    if (TakesContextInput() && m_pContext)
        m_pContext->OnRButtonDown(ToPagePoint(point), nFlags);
    Invalidate(TRUE);
    CScrollZoomView::OnRButtonDown(nFlags, point);
}

void CTonvia4View::OnRButtonUp(UINT nFlags, CPoint point)
{
    // Ends the capture taken by the press before anything else reacts to the release.
    ReleaseCapture();
    if (TakesContextInput() && m_pContext)
        m_pContext->OnRButtonUp(ToPagePoint(point));
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
    CScrollZoomView::OnRButtonUp(nFlags, point);
}

void CTonvia4View::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    OnRButtonDown(nFlags, point);
    CScrollZoomView::OnRButtonDblClk(nFlags, point);
}

// Serves one of three uses at a time: a ruler marker being dragged, hand scrolling, or tracking by
// the context. The pending paint is done at once at the end, so the picture keeps up with the
// mouse.
void CTonvia4View::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_leftRuler.GetDraggedID() != 0 || m_topRuler.GetDraggedID() != 0) {
        if (m_leftRuler.GetDraggedID() != 0)
            m_leftRuler.Drag(point.y);
        else
            m_topRuler.Drag(point.x);
        Invalidate(TRUE);
    } else if (GetToolPaletteState().HasMode(MODE_HAND) && (nFlags & MK_LBUTTON) != 0) {
        // Hand scrolling: the view follows the mouse in whole scroll steps.
        const CPoint delta(point.x - m_ptLastPress.x, point.y - m_ptLastPress.y);
        if (delta.x != 0 || delta.y != 0) {
            // The next move is measured from here, so each distance is scrolled once.
            m_ptLastPress = point;
            // The position is given in whole scroll steps and falls when the mouse goes right: at
            // 360 pixels with a step of 36, a move of 36 gives (360 - 36) / 36 = step 9.
            OnHScroll(SB_THUMBTRACK, static_cast<UINT>((GetScrollPosition().x - delta.x) / GetScrollStep(SB_HORZ)),
                      GetScrollBarCtrl(SB_HORZ));
            OnVScroll(SB_THUMBTRACK, static_cast<UINT>((GetScrollPosition().y - delta.y) / GetScrollStep(SB_VERT)),
                      GetScrollBarCtrl(SB_VERT));
            Invalidate(TRUE);
            UpdateWindow();
            // The partner paints at once too, so the panes do not drift apart visibly during the
            // drag.
            if (CWnd* pPartner = GetPartnerView(); pPartner != nullptr && pPartner != this)
                pPartner->UpdateWindow();
        }
    } else if (((nFlags & (MK_LBUTTON | MK_RBUTTON)) != 0 || (point.x > m_nLeftMargin && point.y > m_nTopMargin))
               && TakesContextInput()) {
        // With a button held, moves over the rulers or outside the window still reach the context,
        // so a drag can go on there; without one, just those over the score do.
        const BOOL bChanged = m_pContext && m_pContext->OnMouseMove(ToPagePoint(point), nFlags);
        FollowInScanView(ToPagePoint(point));
        if (bChanged)
            GetDocument()->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
    }
    CScrollZoomView::OnMouseMove(nFlags, point);
    UpdateWindow();
}

void CTonvia4View::OnMouseLeave()
{
    if (IsDocumentBusy())
        return;
    if (m_pContext)
        m_pContext->OnMouseLeave();
    Invalidate(TRUE);
}

// Turns the wheel in both panes. The partner passes the turn back in its own call, which finds
// this view's guard set and returns FALSE.
BOOL CTonvia4View::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_bScrollSyncGuard)
        return FALSE;
    m_bScrollSyncGuard = true;
    Invalidate(TRUE);
    const BOOL bResult = CScrollZoomView::OnMouseWheel(nFlags, zDelta, pt);
    // A zoom reaches the partner through ZoomTo; passing the turn on as
    // well would zoom both panes twice.
    if (CTonvia4View* pPartner = GetPartnerScoreView();
        (nFlags & MK_CONTROL) == 0 && pPartner != nullptr && pPartner != this)
        pPartner->OnMouseWheel(nFlags, zDelta, pt);
    m_bScrollSyncGuard = false;
    return bResult;
}

// Offers a key to the context first and uses it for scrolling, paging or the temporary mode if the
// context leaves it. The base class gets those keys that no branch has answered with a return.
void CTonvia4View::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The image pane passes its keys on; alone it handles them itself.
    if (CTonvia4View* pPartner = GetPartnerScoreView(); !IsScorePane() && pPartner != nullptr && pPartner != this) {
        pPartner->OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // A key the context has used must not scroll the view as well.
    if (m_pContext && m_pContext->OnKeyDown(nChar, nFlags)) {
        Invalidate(TRUE);
        return;
    }
    switch (nChar) {
    case VK_SHIFT: {
        // Shift held: a temporary nudge mode without tools; the tools come
        // back from the recent list when it is let go.
        CToolPaletteState& tools = GetToolPaletteState();
        const bool bContextBusy = m_pContext && (m_pContext->IsTracking() || m_pContext->IsPrintPreview());
        // A held Shift repeats. From the second time on the temporary mode is set already, so the
        // tools are not put on the recent list again.
        if (!tools.HasMode(CToolPaletteState::MODE_TEMPORARY) && !bContextBusy) {
            // Saved before the selection is cleared, since OnKeyUp takes the tools back from this
            // list.
            tools.PushRecent();
            tools.ClearToolSelection(TRUE);
            tools.SetModeFlags(CToolPaletteState::MODE_MASK,
                               CToolPaletteState::MODE_TEMPORARY | CToolPaletteState::MODE_NUDGE);
        }
        UpdateToolCursor(FALSE);
        Invalidate(TRUE);
        break;
    }
    case VK_CAPITAL:
        GetDocument()->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        // The step is the key's whole effect: handed back, the scroll
        // area would page the view on from the new page.
        OnPageStep(nChar == VK_NEXT ? Direction::Next : Direction::Previous);
        return;
    case VK_END:
        OnVScroll(SB_BOTTOM, 0, GetScrollBarCtrl(SB_VERT));
        break;
    case VK_HOME:
        OnVScroll(SB_TOP, 0, GetScrollBarCtrl(SB_VERT));
        break;
    case VK_LEFT:
        // For the horizontal bar the codes for line up and line down have the same values as line
        // left and line right. The call is posted, so the scrolling takes place after the key
        // event.
        PostDeferredCall(&CTonvia4View::OnHScroll, SB_LINEUP, GetScrollBarCtrl(SB_HORZ));
        break;
    case VK_RIGHT:
        PostDeferredCall(&CTonvia4View::OnHScroll, SB_LINEDOWN, GetScrollBarCtrl(SB_HORZ));
        break;
    case VK_UP:
    case VK_DOWN:
        // Ctrl moves the selected notes a step instead of scrolling.
        if (m_pContext && GetKeyState(VK_CONTROL) < 0) {
            m_pContext->ShiftSelectedNotes(nChar == VK_UP ? 1 : -1);
            Invalidate(TRUE);
            if (CDocument* pDocument = GetDocument())
                pDocument->UpdateAllViews(nullptr, 0, nullptr);
            break;
        }
        OnVScroll(nChar == VK_UP ? SB_LINEUP : SB_LINEDOWN, 0, GetScrollBarCtrl(SB_VERT));
        break;
    default:
        break;
    }
    CScrollZoomView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Ends the temporary mode of a held Shift. The mode is tested as well as the key, so a Shift that
// did not start it restores nothing.
void CTonvia4View::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (CTonvia4View* pPartner = GetPartnerScoreView(); !IsScorePane() && pPartner != nullptr && pPartner != this) {
        pPartner->OnKeyUp(nChar, nRepCnt, nFlags);
        return;
    }
    if (CToolPaletteState& tools = GetToolPaletteState();
        nChar == VK_SHIFT && tools.HasMode(CToolPaletteState::MODE_TEMPORARY)) {
        tools.RestoreFromRecent();
        UpdateToolCursor(FALSE);
        if (CDocument* pDocument = GetDocument())
            pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
    }
    CScrollZoomView::OnKeyUp(nChar, nRepCnt, nFlags);
}

// The character goes on to the base class even when the context has used it; the result just
// decides on the repaint.
void CTonvia4View::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pContext && m_pContext->OnChar(nChar, nFlags))
        Invalidate(TRUE);
    CScrollZoomView::OnChar(nChar, nRepCnt, nFlags);
}

void CTonvia4View::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    ScrollTogether(true, nSBCode, nPos, pScrollBar);
}

void CTonvia4View::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    ScrollTogether(false, nSBCode, nPos, pScrollBar);
}

// Scrolls this pane and, in the shared direction, its partner before it. While the guard is set,
// as during a wheel turn or the partner's own call, scroll calls are refused.
void CTonvia4View::ScrollTogether(bool bHorizontal, UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (m_bScrollSyncGuard)
        return;
    // Side-by-side panes share the horizontal scroll, stacked ones the
    // vertical; the guard keeps the partner from passing the call back.
    CTonvia4View* pPartner = GetPartnerScoreView();
    // True for a horizontal scroll of side-by-side panes and a vertical one of stacked panes. A
    // vertical scroll of side-by-side panes moves this pane alone.
    if (IsSideBySide() == bHorizontal && pPartner != nullptr && pPartner != this) {
        m_bScrollSyncGuard = true;
        if (bHorizontal)
            pPartner->OnHScroll(nSBCode, nPos, pScrollBar);
        else
            pPartner->OnVScroll(nSBCode, nPos, pScrollBar);
        m_bScrollSyncGuard = false;
    }
    if (bHorizontal)
        CScrollZoomView::OnHScroll(nSBCode, nPos, pScrollBar);
    else
        CScrollZoomView::OnVScroll(nSBCode, nPos, pScrollBar);
    // The whole client area is repainted, because the rulers and the overlay stay at fixed places
    // while the score moves.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE);
}

// Keeps keys for a text editor or a marked object that would otherwise set off a menu shortcut: an
// accepted ShortcutOverride is delivered as a plain key press. Copy, paste and cut are left to the
// menu commands, which deal with an open editor themselves.
bool CTonvia4View::OnShortcutOverride(QEvent* pEvent)
{
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    const bool bStandard = pKey->matches(QKeySequence::Copy) || pKey->matches(QKeySequence::Paste)
        || pKey->matches(QKeySequence::Cut);
    if (!bStandard && m_pContext && (m_pContext->HasTextEditor() || m_pContext->HasMarkedObject()))
        pEvent->accept();
    // False lets the event go on to the widget; accepting it above is all that is needed.
    return false;
}

} // namespace tv
