// The lane view's painting: headers, ruler, grid, range marks, items, the
// drag feedback and the play line.

#include "MIDI/Editor/MidiViewBase.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "MIDI/Editor/MidiRect.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiSystem.h"

#include <algorithm>

namespace tv {

namespace {

constexpr COLORREF MIDI_TRACKING_COLOR = 0x808080;
constexpr COLORREF MIDI_WHITE = 0xFFFFFF;
// Screen resolution when the device reports none.
constexpr int MIDI_DEFAULT_DPI = 96;

// The cast drops the fraction, so 1001 ticks at scale 0.125 give 125. Ruler, grid and range marks
// all cut this way, which keeps their edges on the same pixel.
int ScaledMidiX(int nTick, double dScale)
{
    return static_cast<int>(nTick * dScale);
}

// The pixel height of a font for the given height, at most nMaxPoints.
int LimitedFontHeight(int nHeight, int nMaxPoints, int nDpi)
{
    // At 96 dpi a height of 20 pixels is 15 points; with a limit of 12 points it comes back as 16
    // pixels.
    if (MulDiv(nHeight, 72, nDpi) > nMaxPoints)
        nHeight = MulDiv(nMaxPoints, nDpi, 72);
    // A small scale can bring the height to zero or below, and a LOGFONT height of zero asks for a
    // default size instead of a tiny font.
    return std::max(1, nHeight);
}

// The outline of the rectangle in the selected pen.
void FrameMidiRect(CDC* pDC, const CRect& rect)
{
    pDC->MoveTo(rect.left, rect.top);
    pDC->LineTo(rect.right, rect.top);
    pDC->LineTo(rect.right, rect.bottom);
    pDC->LineTo(rect.left, rect.bottom);
    pDC->LineTo(rect.left, rect.top);
}

// The font made again at the height when its record has another.
void ResizeMidiFont(CFont& font, LOGFONT& logFont, int nHeight)
{
    // The record also tells what the font was last made with, so a request for the same height
    // keeps the font.
    if (logFont.lfHeight == nHeight)
        return;
    logFont.lfHeight = nHeight;
    // Width zero lets the font mapper choose a width that suits the new height.
    logFont.lfWidth = 0;
    font.CreateFontIndirect(&logFont);
}

} // namespace

// Paints in layers: the fonts are brought to the current scale, DrawView paints the content, then
// the drag feedback and the play line go on top. The changed flags are cleared at the end, so one
// change costs one font update.
void CMidiViewBase::OnDraw(CDC* pDC)
{
    pDC->SetViewportOrg(m_nLeftMargin, m_nTopMargin);
    int nDpi = pDC->GetDeviceCaps(LOGPIXELSY);
    if (nDpi <= 0)
        nDpi = MIDI_DEFAULT_DPI;
    if (m_bScaleYChanged) {
        // Two pixels of the row stay free: a default height of 12 at scale 1.5 gives 16.
        const int nHeight = static_cast<int>(GetDefaultRowHeight() * m_dScaleY) - 2;
        ResizeMidiFont(m_labelFont, m_lfLabel, LimitedFontHeight(nHeight, m_nMaxLabelPoints, nDpi));
    }
    if (m_bRulerHeightChanged)
        ResizeMidiFont(m_rulerFont, m_lfRuler, LimitedFontHeight(m_nTopMargin * 2 / 3, m_nMaxRulerPoints, nDpi));
    DrawView(pDC);

    pDC->SetViewportOrg(0, 0);
    DrawTrackingFeedback(pDC);
    if (m_bDragFeedbackPending) {
        pDC->IntersectClipRect(&m_rectFeedbackClip);
        CRect rect = m_rectFeedbackB;
        // The stored rectangle was placed before this scroll. With cx = 10 the content moves 10
        // pixels to the left, and the rectangle must move with it.
        if (m_sizeFeedbackScroll.cx != 0 || m_sizeFeedbackScroll.cy != 0) {
            OnScrollBy(m_sizeFeedbackScroll, TRUE);
            rect.OffsetRect(-m_sizeFeedbackScroll.cx, -m_sizeFeedbackScroll.cy);
        }
        pDC->DrawSelectionRect(&rect);
        // One request lasts for one paint; the next needs a new call of SetDragFeedback.
        m_bDragFeedbackPending = false;
    }
    // DrawView's clip to the rows may still be in force here. It has to go before the play line,
    // which starts up in the ruler.
    pDC->SelectClipRgn(nullptr);
    if (m_nPlayTick >= 0) {
        CRect rectClient;
        GetClientRect(&rectClient);
        const CSize sizeContent = GetContentSize();
        const int x = UnitsToDevicePoint(m_nPlayTick, 0).x;
        // The point takes its y from the client top, so PtInRect tests x alone. The other
        // conditions keep the line out of the headers and off the space behind the content.
        if (rectClient.PtInRect(CPoint(x, rectClient.top)) && x > m_nLeftMargin
            && x <= m_nLeftMargin + sizeContent.cx) {
            CPen* pOld = pDC->SelectPen(&m_cursorPen);
            pDC->MoveTo(x, 0);
            pDC->LineTo(x, m_nTopMargin + std::min(sizeContent.cy, GetPageSize().cy) - 1);
            pDC->SelectPen(pOld);
        }
    }
    m_bHeaderWidthChanged = m_bRulerHeightChanged = m_bScaleXChanged = m_bScaleYChanged = false;
}

// Each part gets its own viewport origin: the ruler follows the horizontal scroll, the headers the
// vertical one, the rows both. The helpers draw in content pixels and depend on the origin, pen
// and font chosen here before the call.
void CMidiViewBase::DrawView(CDC* pDC)
{
    CRect rectClient;
    GetClientRect(&rectClient);
    const int W = rectClient.Width();
    const int H = rectClient.Height();
    const CPoint ptScroll = GetScrollPosition();
    const CSize sizeContent = GetContentSize();

    pDC->SetViewportOrg(0, 0);
    pDC->FillSolidRect(0, 0, W, H, MIDI_WHITE);
    const int nRowsBottom = std::min(sizeContent.cy + m_nTopMargin, H);
    pDC->FillSolidRect(m_nLeftMargin, m_nTopMargin, W - m_nLeftMargin, nRowsBottom - m_nTopMargin, m_crLane);
    pDC->FillSolidRect(0, 0, m_nLeftMargin, H, MIDI_WHITE);
    pDC->FillSolidRect(0, 0, W, m_nTopMargin, MIDI_WHITE);

    // With a margin of 50, content of 300 and a window of 800 this is 801, so the frame's right
    // side falls outside the window instead of cutting across it.
    const int R = std::max(sizeContent.cx + m_nLeftMargin, W) + 1;
    CPen* pOldPen = pDC->SelectPen(&m_framePen);
    FrameMidiRect(pDC, CRect(0, 0, R, m_nTopMargin));
    FrameMidiRect(pDC, CRect(0, 0, m_nLeftMargin, sizeContent.cy + m_nTopMargin + 1));

    CFont* pOldFont = pDC->SelectFont(&m_rulerFont);
    pDC->SetViewportOrg(m_nLeftMargin - ptScroll.x, 0);
    DrawMeasureRuler(pDC);
    pDC->SelectFont(&m_labelFont);
    pDC->SetViewportOrg(0, m_nTopMargin - ptScroll.y);
    DrawRowHeaders(pDC);

    pDC->SetViewportOrg(0, 0);
    pDC->SelectPen(&m_framePen);
    FrameMidiRect(pDC, CRect(0, 0, m_nLeftMargin, m_nTopMargin));

    // The clip is meant in client pixels, so it must be set while the origin is still at the
    // corner. It stays set when this method returns.
    pDC->IntersectClipRect(m_nLeftMargin, m_nTopMargin, R, sizeContent.cy + m_nTopMargin + 1);
    pDC->SetViewportOrg(m_nLeftMargin - ptScroll.x, m_nTopMargin - ptScroll.y);
    // The marks are solid fills and must come first, or they would hide grid lines and items.
    DrawRangeMarks(pDC);
    DrawGrid(pDC);
    DrawItems(pDC);
    pDC->SetViewportOrg(0, 0);
    pDC->SelectFont(pOldFont);
    pDC->SelectPen(pOldPen);
}

// The part's own bars come from the first row's rectangles; behind them the second loop makes up
// bars until the window is filled.
void CMidiViewBase::DrawMeasureRuler(CDC* pDC)
{
    if (!HasFirstRow())
        return;
    const CRect rectVisible = GetVisibleContent();
    const int nVisibleLeft = rectVisible.left;
    const int nVisibleRight = rectVisible.right;
    const auto& rects = GetRowRects(GetFirstRow());
    const int nCount = static_cast<int>(rects.size());
    for (int i = 0; i < nCount; ++i) {
        const int x0 = ScaledMidiX(rects[static_cast<size_t>(i)]->left, m_dScaleX);
        const int x1 = ScaledMidiX(rects[static_cast<size_t>(i)]->right, m_dScaleX);
        if (x1 >= nVisibleLeft && x0 <= nVisibleRight)
            DrawMeasureNumber(pDC, GetRectBar(i), x0, x1, i + 1);
    }
    // Past the part the ruler goes on with bars as wide as the last.
    const CMidiMeasureRect& last = *rects.back();
    const int nWidth = last.Width();
    // Without a width the division below would fail and the loop would not move on.
    if (nWidth <= 0)
        return;
    const int nFirstTick = static_cast<int>(nVisibleLeft / m_dScaleX);
    // Leaves out made-up bars left of the window. With the part ending at 7680, bars of 1920 and
    // the window starting at tick 12000 this is 2, so the loop begins at 11520 with the bar that
    // is partly in view.
    const int nSkip = std::max(0, (nFirstTick - last.right) / nWidth);
    for (int k = nSkip;; ++k) {
        const long long nLeft = static_cast<long long>(last.right) + static_cast<long long>(k) * nWidth;
        const int x0 = static_cast<int>(nLeft * m_dScaleX);
        if (x0 > nVisibleRight)
            break;
        // With 4 bars in the part, k = 2 gets number 7.
        DrawMeasureNumber(pDC, nullptr, x0, static_cast<int>((nLeft + nWidth) * m_dScaleX), nCount + k + 1);
    }
}

void CMidiViewBase::DrawMeasureNumber(CDC* pDC, CMidiSystem* /*pBar*/, int x0, int x1, int nNumber)
{
    // The line comes before the width test, so a bar too narrow for a number still shows its end.
    pDC->MoveTo(x1, 0);
    pDC->LineTo(x1, m_nTopMargin - 1);
    CRect rect(x0 + 1, 1, x1 - 1, m_nTopMargin - 1);
    if (x1 - x0 <= 1)
        return;
    CString strNumber;
    strNumber.Format("%d", nNumber);
    pDC->DrawTextString(strNumber, &rect, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

// A row's first rectangle gives top and bottom for the whole row. Rows lie in order downwards, so
// the first one below the window ends the loop.
void CMidiViewBase::DrawRowHeaders(CDC* pDC)
{
    if (m_pPart == nullptr)
        return;
    const CRect rectVisible = GetVisibleContent();
    const int nVisibleTop = rectVisible.top;
    const int nVisibleBottom = rectVisible.bottom;
    for (int nRow = std::max(0, GetFirstRow()); nRow < static_cast<int>(m_rows.size()); ++nRow) {
        const auto& rects = m_rows[static_cast<size_t>(nRow)];
        if (rects.empty())
            continue;
        const int nTop = static_cast<int>(rects.front()->top * m_dScaleY);
        const int nBottom = static_cast<int>(rects.front()->bottom * m_dScaleY);
        if (nTop > nVisibleBottom)
            break;
        if (nBottom >= nVisibleTop)
            DrawRowHeader(pDC, nTop, nBottom, nRow);
    }
}

// Row lines come first, then beats and bars, the edit cursor last. DrawView calls DrawItems after
// this, so items cover the lines.
void CMidiViewBase::DrawGrid(CDC* pDC)
{
    if (m_pPart == nullptr)
        return;
    const CRect rectVisible = GetVisibleContent();
    const CPoint ptScroll = rectVisible.TopLeft();
    const int nVisibleRight = rectVisible.right;
    const int nVisibleBottom = rectVisible.bottom;
    const CSize sizeContent = GetContentSize();

    CPen* pOldPen = pDC->SelectPen(&m_framePen);
    double y = 0;
    for (int nRow = std::max(0, GetFirstRow()); nRow < GetRowCount(); ++nRow) {
        // The sum stays fractional and is cut when drawn, so rounding does not add up: rows of 10
        // at scale 1.25 end at 12, 25 and 37, not at 12, 24 and 36. Rows above the window still
        // have to be added.
        y += GetRowHeight(nRow) * m_dScaleY;
        if (y > nVisibleBottom)
            break;
        if (y >= ptScroll.y) {
            pDC->MoveTo(-1, static_cast<int>(y));
            pDC->LineTo(std::max(sizeContent.cx, nVisibleRight), static_cast<int>(y));
        }
    }

    // Beat lines of a bar from its left edge, then its bar line.
    const auto drawBar = [&](long long nLeft, long long nRight, int nBeat) {
        const int xRight = static_cast<int>(nRight * m_dScaleX);
        // A beat of 0 leaves the bar line alone; the loop below would not end with it.
        if (nBeat > 0) {
            pDC->SelectPen(&m_beatPen);
            // A bar of 1920 ticks with a beat of 480 gets lines at 480, 960, 1440 and 1920. The
            // bar line is drawn afterwards and covers the last one.
            for (long long k = 1;; ++k) {
                const int x = static_cast<int>((nLeft + k * nBeat) * m_dScaleX);
                pDC->MoveTo(x, 0);
                pDC->LineTo(x, sizeContent.cy);
                if (x >= xRight)
                    break;
            }
        }
        pDC->SelectPen(&m_barPen);
        pDC->MoveTo(xRight, 0);
        pDC->LineTo(xRight, sizeContent.cy);
    };
    if (HasFirstRow()) {
        const auto& rects = GetRowRects(GetFirstRow());
        for (size_t i = 0; i < rects.size(); ++i) {
            const CMidiMeasureRect& rect = *rects[i];
            if (ScaledMidiX(rect.right, m_dScaleX) < ptScroll.x || ScaledMidiX(rect.left, m_dScaleX) > nVisibleRight)
                continue;
            const CMidiSystem* pBar = GetRectBar(static_cast<int>(i));
            drawBar(rect.left, rect.right, pBar != nullptr ? pBar->GetBeatTicks() : 0);
        }
        // Past the part: the last bar's width and beat again.
        const CMidiMeasureRect& last = *rects.back();
        const CMidiSystem* pLastBar = GetRectBar(static_cast<int>(rects.size()) - 1);
        const int nWidth = last.Width();
        if (nWidth > 0) {
            const int nFirstTick = static_cast<int>(ptScroll.x / m_dScaleX);
            // The same skip as in DrawMeasureRuler, so these lines stand under its made-up
            // numbers.
            const int nSkip = std::max(0, (nFirstTick - last.right) / nWidth);
            for (long long k = nSkip;; ++k) {
                const long long nLeft = last.right + k * nWidth;
                if (static_cast<int>(nLeft * m_dScaleX) > nVisibleRight)
                    break;
                drawBar(nLeft, nLeft + nWidth, pLastBar != nullptr ? pLastBar->GetBeatTicks() : 0);
            }
        }
    }
    if (const CMidi* pMidi = GetMidi(); pMidi != nullptr && pMidi->GetCursorTick() >= 0) {
        const int x = ScaledMidiX(pMidi->GetCursorTick(), m_dScaleX);
        pDC->SelectPen(&m_editCursorPen);
        pDC->MoveTo(x, 0);
        pDC->LineTo(x, sizeContent.cy);
    }
    pDC->SelectPen(pOldPen);
}

// Fills the marked stretch of the marked bars in view. Rectangles in a row run from left to right,
// so the first one past the window ends the row.
void CMidiViewBase::DrawRangeMarks(CDC* pDC)
{
    if (m_pPart == nullptr)
        return;
    const CRect rectVisible = GetVisibleContent();
    const int nVisibleLeft = rectVisible.left;
    const int nVisibleRight = rectVisible.right;
    for (int nRow = std::max(0, GetFirstRow()); nRow < static_cast<int>(m_rows.size()); ++nRow) {
        for (const auto& pRect : m_rows[static_cast<size_t>(nRow)]) {
            const CMidiMeasure* pMeasure = pRect->GetMeasure();
            const int xLeft = ScaledMidiX(pRect->left, m_dScaleX);
            if (xLeft > nVisibleRight)
                break;
            if (pMeasure == nullptr || !pMeasure->IsMarked() || ScaledMidiX(pRect->right, m_dScaleX) < nVisibleLeft)
                continue;
            const int nFirst = pMeasure->GetRangeFirstTick();
            const int nLast = pMeasure->GetRangeLastTick();
            // Range ticks count from the bar's start, and a negative one leaves that side open: a
            // bar from 1920 to 3840 with first 480 and last -1 is filled from tick 2400 to 3840.
            const int x0 = ScaledMidiX(nFirst < 0 ? pRect->left : pRect->left + nFirst, m_dScaleX);
            const int x1 = ScaledMidiX(nLast < 0 ? pRect->right : pRect->left + nLast, m_dScaleX);
            const int y0 = static_cast<int>(pRect->top * m_dScaleY);
            const int y1 = static_cast<int>(pRect->bottom * m_dScaleY);
            pDC->FillSolidRect(x0, y0, x1 - x0, y1 - y0, RANGE_MARK_COLOR);
        }
    }
}

// A bar that is partly in view is drawn whole. The rectangles hold unscaled units, so Draw gets
// both scales.
void CMidiViewBase::DrawItems(CDC* pDC)
{
    if (m_pPart == nullptr)
        return;
    const CRect rectVisible = GetVisibleContent();
    const CPoint ptScroll = rectVisible.TopLeft();
    const int nVisibleRight = rectVisible.right;
    const int nVisibleBottom = rectVisible.bottom;
    for (int nRow = std::max(0, GetFirstRow()); nRow < static_cast<int>(m_rows.size()); ++nRow) {
        const auto& rects = m_rows[static_cast<size_t>(nRow)];
        if (rects.empty())
            continue;
        if (static_cast<int>(rects.front()->top * m_dScaleY) > nVisibleBottom)
            break;
        for (const auto& pRect : rects) {
            if (ScaledMidiX(pRect->left, m_dScaleX) > nVisibleRight)
                break;
            if (ScaledMidiX(pRect->right, m_dScaleX) >= ptScroll.x)
                pRect->Draw(pDC, m_dScaleX, m_dScaleY);
        }
    }
}

// Shows the drag that the mouse handlers keep in the tracking flags and points, in client pixels.
void CMidiViewBase::DrawTrackingFeedback(CDC* pDC)
{
    if (!m_bResizing && !m_bRubberBand)
        return;
    CRect rectClient;
    GetClientRect(&rectClient);
    CPen pen(PS_SOLID, 0, MIDI_TRACKING_COLOR);
    CPen* pOldPen = pDC->SelectPen(&pen);
    const bool bEdgeDrag = m_bResizing && (m_nRowEdge >= 0 || m_nBarEdge >= 0);
    if (!bEdgeDrag)
        {
        const CRect rectRows = GetRowsArea();
        pDC->IntersectClipRect(&rectRows);
    }
    if (m_bRubberBand) {
        const CSize sizeScroll = GetAutoScrollDelta(m_ptLastMouse);
        CRect rect(m_ptDragStart.x - sizeScroll.cx, m_ptDragStart.y - sizeScroll.cy, m_ptLastMouse.x, m_ptLastMouse.y);
        rect.NormalizeRect();
        pDC->DrawSelectionRect(&rect);
    } else if (m_nBarEdge >= 0) {
        pDC->MoveTo(m_ptLastMouse.x, 0);
        pDC->LineTo(m_ptLastMouse.x, rectClient.bottom);
        // After a move m_ptDragCur is the pointer less the scroll step that OnMouseMove took off.
        // With no step the two lines coincide.
        if (!m_bFirstMove) {
            pDC->MoveTo(m_ptDragCur.x, 0);
            pDC->LineTo(m_ptDragCur.x, rectClient.bottom);
        }
    } else if (m_nRowEdge >= 0) {
        pDC->MoveTo(0, m_ptLastMouse.y);
        pDC->LineTo(rectClient.right, m_ptLastMouse.y);
        if (!m_bFirstMove) {
            pDC->MoveTo(0, m_ptDragCur.y);
            pDC->LineTo(rectClient.right, m_ptDragCur.y);
        }
    }
    pDC->SelectClipRgn(nullptr);
    // The pen is a local object, so the old one must be back in the device context before it is
    // destroyed.
    pDC->SelectPen(pOldPen);
}

void CMidiViewBase::SetDragFeedback(const CRect& rectA, const CRect& rectB, CSize sizeScroll)
{
    // Units become client pixels at the scroll position of this moment. An empty rectA is passed
    // on unconverted.
    SetDragFeedbackDevice(rectA.IsRectEmpty() ? rectA : UnitsToDeviceRect(rectA), UnitsToDeviceRect(rectB),
                          GetRowsArea(), sizeScroll);
}

void CMidiViewBase::SetDragFeedbackDevice(const CRect& rectA, const CRect& rectB, const CRect& rectClip,
                                          CSize sizeScroll)
{
    // Nothing is drawn yet: the values wait for OnDraw, and a second call before the paint
    // replaces the first.
    m_rectFeedbackA = rectA;
    m_rectFeedbackB = rectB;
    m_rectFeedbackClip = rectClip;
    m_sizeFeedbackScroll = sizeScroll;
    m_bDragFeedbackPending = true;
    Invalidate();
}

} // namespace tv
