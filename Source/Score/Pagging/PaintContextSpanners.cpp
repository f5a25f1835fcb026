// The spanners of the paint context: lines that run over several measures,
// drawn view by view and clipped to the view.

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/String.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/SlurOutline.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tv {

namespace {

// The fine position of a five-line staff's middle line: lines at or below
// it hook upward, those above it downward.
constexpr int kMiddleLinePosition = 0x8800400;
// Fine positions are staff steps shifted left by eight bits, so one step is 256 and the low byte
// holds a fraction of a step. Larger values lie higher on the staff.
constexpr int kStep = 256;

// One step from a spanner line toward the staff.
int SpannerHookPosition(int nPosition)
{
    // A line at 0x8800400 hooks to 0x8800500, and one at 0x8800600 hooks down to the same place.
    // Equality goes upward, so a line on the middle line itself still gets a hook.
    return nPosition <= kMiddleLinePosition ? nPosition + kStep : nPosition - kStep;
}

} // namespace

// Reads the pen the context draws with, so that a spanner can build its own pens in the same
// colour and width. The device context must exist; the callers test m_pDC first.
LOGPEN CPaintContext::SelectedLogPen() const
{
    // These values stand when no pen is selected: a solid pen of width 0 in the text colour.
    // Otherwise GetLogPen writes over them.
    LOGPEN current{PS_SOLID, {0, 0}, m_pDC->GetTextColor()};
    if (m_pDC->GetCurrentPen() != nullptr)
        m_pDC->GetCurrentPen()->GetLogPen(&current);
    return current;
}

// Draws a dashed line with a solid hook at its end. Each view draws the span from its true start
// to its true end and lets the clip cut out the part between nSegStart and nSegEnd, so the hook
// shows only in the view that holds the span's end. nOffset is in device units and keeps the start
// free for a word.
void CPaintContext::DrawExtensionLine(int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, int nPosition,
                                      int nHookPosition, int nOffset)
{
    if (m_pDC == nullptr)
        return;
    const int yl = PositionToY(nPosition);
    const int yh = PositionToY(nHookPosition);
    // The margin grows with the hook: with yl 100 and yh 110, t is 11 and the clip runs from 89 to
    // 121. The extra pixel on the right leaves room for the hook when span and view end together.
    const int t = std::abs(yh - yl) + 1;
    ClipToDeviceRect(ToDeviceX(nSegStart), std::min(yl, yh) - t, ToDeviceX(nSegEnd) + 1, std::max(yl, yh) + t);
    // Read before the dashed pen is selected, since afterwards the current pen would be that one.
    const LOGPEN current = SelectedLogPen();
    CPen dashed(PS_DASH, current.lopnWidth.x, current.lopnColor);
    CPen solid(PS_SOLID, current.lopnWidth.x, current.lopnColor);
    const int xs = ToDeviceX(nSpanStart) + nOffset;
    const int xe = ToDeviceX(nSpanEnd);
    CPen* pPrevious = m_pDC->SelectPen(&dashed);
    // When the offset reaches the span's end there is no room after the word, and both line and
    // hook are left out.
    if (xs < xe) {
        m_pDC->MoveTo(xs, yl);
        m_pDC->LineTo(xe, yl);
        // The current point stays at (xe, yl) across the pen change. The hook is solid because a
        // stroke this short could vanish in a gap between dashes.
        m_pDC->SelectPen(&solid);
        m_pDC->LineTo(xe, yh);
    }
    // The local pens must be out of the device context before they are destroyed at the end of
    // this method.
    m_pDC->SelectPen(pPrevious);
    ClearClip();
}

void CPaintContext::DrawOctaveLine(BOOL bShowText, int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd,
                                   BOOL bAlta, int nPosition)
{
    PrepareStaffFonts();
    if (bShowText)
        DrawOctavaText(ToDeviceX(nSpanStart), PositionToY(nPosition), bAlta);
    // The line starts three and a half spacings in, 35 pixels at a spacing of 10, to clear the
    // octave text. The offset is the same when bShowText is off, so every view draws the same
    // line.
    DrawExtensionLine(nSpanStart, nSegStart, nSegEnd, nSpanEnd, nPosition, SpannerHookPosition(nPosition),
                      GetStaffLineSpacing() * 7 / 2);
}

void CPaintContext::DrawGlissando(int x1, int nPosition1, int x2, int nPosition2, int nSegStart, int nSegEnd)
{
    if (m_pDC == nullptr)
        return;
    const int y1 = PositionToY(nPosition1);
    const int y2 = PositionToY(nPosition2);
    ClipToDeviceRect(ToDeviceX(nSegStart), std::min(y1, y2) - 10, ToDeviceX(nSegEnd), std::max(y1, y2) + 10);
    // The width follows the zoom: GetZoom() at 100 gives 2, while 40 gives 0, which GDI draws as a
    // one-pixel line.
    PushPen(m_pDC->GetTextColor(), static_cast<int>(GetZoom() * 2 / 100), PS_SOLID);
    m_pDC->MoveTo(ToDeviceX(x1), y1);
    m_pDC->LineTo(ToDeviceX(x2), y2);
    PopPens(1);
    ClearClip();
}

// Converts the four points to device units, x as a layout position and y as a fine staff position,
// and draws the whole outline in each view under that view's clip.
void CPaintContext::DrawSlur(const std::array<POINT, 4>& points, int nSegStart, int nSegEnd)
{
    if (m_pDC == nullptr)
        return;
    POINT device[4];
    // Starting from the opposite extremes lets the first point set both bounds. The clip then adds
    // 5 pixels above and below for the thickness of the outline.
    int nTop = INT_MAX;
    int nBottom = INT_MIN;
    for (size_t i = 0; i < points.size(); ++i) {
        device[i] = {ToDeviceX(points[i].x), PositionToY(points[i].y)};
        nTop = std::min(nTop, device[i].y);
        nBottom = std::max(nBottom, device[i].y);
    }
    ClipToDeviceRect(ToDeviceX(nSegStart), nTop - 5, ToDeviceX(nSegEnd), nBottom + 5);
    const int s = GetStaffLineSpacing();
    // The thickness is a sixth of the spacing, 3 at a spacing of 18, and is held at 1 below 12 so
    // that the division cannot yield 0 on a small staff.
    DrawSlurOutline(m_pDC, device, s < 12 ? 1 : s / 6, TRUE);
    ClearClip();
}

void CPaintContext::DrawTrill(BOOL bShowSign, int xSign, int nSegStart, int nSegEnd, int nSpanEnd, int nPosition,
                              int nAccidental)
{
    PrepareStaffFonts();
    const int g = ToDeviceX(xSign);
    const int y = PositionToY(nPosition);
    // The sign is drawn before the clip is set, so the view's edges do not cut it.
    if (bShowSign)
        DrawTrillSign(g, y, nAccidental);
    const int s = GetStaffLineSpacing();
    const int m = g + 2 * s;
    // The wavy line starts two spacings after the sign: with g at 100, s at 10 and the end at 180
    // it runs 60 pixels from 120. A shorter span leaves the sign alone.
    const int nLength = ToDeviceX(nSpanEnd) - m;
    if (nLength <= 0 || m_pDC == nullptr)
        return;
    ClipToDeviceRect(ToDeviceX(nSegStart), y - s, ToDeviceX(nSegEnd), y + s);
    DrawTrillLine(m, y, nLength);
    ClearClip();
}

// Draws the bracket or curve for the three known styles and then the label. Any other style gets
// the label only.
void CPaintContext::DrawTuplet(int x1, int nPosition1, int nSegStart, int nSegEnd, int x2, int nPosition2,
                               const char* pszLabel, int nStyle, BOOL bTablature, BOOL bInside)
{
    if (m_pDC == nullptr)
        return;
    const int B = ToDeviceX(x1);
    const int C = ToDeviceX(x2);
    const int t = PositionToY(nPosition1);
    const int u = PositionToY(nPosition2);
    // Two steps make one line spacing, so t - v is the hook length in pixels, measured on the
    // current staff. Tablature halves it.
    const int v = PositionToY(nPosition1 + 2 * kStep);
    const int s = GetStaffLineSpacing();
    // The hooks point toward the notes: up from a bracket below them.
    const int k = bTablature ? (t - v) / 2 : t - v;
    // A bracket exactly on the middle line counts as above here, unlike in SpannerHookPosition.
    const bool bBelow = nPosition1 < kMiddleLinePosition;
    ClipToDeviceRect(ToDeviceX(nSegStart), 0, ToDeviceX(nSegEnd) + 1, StepToY(0));
    if (nStyle == TUPLET_FLAT || nStyle == TUPLET_BEAMED) {
        const int D = static_cast<int>(m_dZoom * 45 / 100);
        const int E = bBelow ? u - k : u + k;
        const int F = bBelow ? t - k : t + k;
        // The outline runs along the left hook, the bar and the right hook, then returns D further
        // in on the hooks and D lower on the bar. At small zooms D is 0 and the shape folds into
        // plain lines.
        const POINT band[8] = {{B, F}, {B, t}, {C, u}, {C, E}, {C - D, E}, {C - D, u + D}, {B + D, t + D}, {B + D, F}};
        m_pDC->Polygon(band, 8);
    } else if (nStyle == TUPLET_ROUND) {
        const int h = bBelow ? s : -s;
        // The inner points sit a quarter of the width from each end and one spacing further from
        // the staff: for B 100 and C 140 they are at 110 and 130.
        const POINT curve[4] = {{B, t}, {B + (C - B) / 4, t + h}, {C - (C - B) / 4, u + h}, {C, u}};
        DrawSlurOutline(m_pDC, curve, s < 10 ? 1 : s / 5, TRUE);
    }
    Prepare(m_pDC, bTablature ? s / 2 : s, m_nTextSpacing, m_dZoom);
    const int x = (C + B) / 2;
    const int nMid = (t + u) / 2;
    const int nAway = nStyle == TUPLET_ROUND ? s : s / 2;
    // The label goes above the bracket when it is inside a lower one or outside an upper one, and
    // below it in the other two cases. bInside must be exactly 0 or 1, because it is compared with
    // a bool.
    if (bInside == bBelow)
        DrawTextCentered(x, nMid - (bInside ? s / 2 : nAway), SLOT_TUPLET, pszLabel);
    else
        DrawTextTopCentered(x, nMid + nAway, SLOT_TUPLET, pszLabel);
    ClearClip();
}

void CPaintContext::DrawHairpin(int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, BOOL bCrescendo, int nUpper,
                                int nLower)
{
    if (m_pDC == nullptr)
        return;
    const int y1 = PositionToY(nUpper);
    const int y2 = PositionToY(nLower);
    const int t = std::max(1, static_cast<int>(m_dZoom * 91 / 100));
    ClipToDeviceRect(ToDeviceX(nSegStart), std::min(y1, y2) - t - 1, ToDeviceX(nSegEnd), std::max(y1, y2) + t + 1);
    const LOGPEN current = SelectedLogPen();
    PushPen(current.lopnColor, t, static_cast<int>(current.lopnStyle));
    const int a = ToDeviceX(nSpanStart);
    const int d = ToDeviceX(nSpanEnd);
    const int nMid = (y1 + y2) / 2;
    const int nOpen = bCrescendo ? d : a;
    // Mirrors the upper arm about nMid instead of using y2, so that rounding cannot make the arms
    // unequal: 100 and 105 give a middle of 102 and a lower arm at 104. One path runs from the
    // open end to the tip and back.
    m_pDC->MoveTo(nOpen, 2 * nMid - y1);
    m_pDC->LineTo(bCrescendo ? a : d, nMid);
    m_pDC->LineTo(nOpen, y1);
    PopPens(1);
    ClearClip();
}

// Shared by the four word lines below, which differ in the word they draw and in nSpacings, the
// line spacings left free for it.
void CPaintContext::DrawWordLine(int xWord, int nPosition, int nFlags, BOOL bShowLine, int nSpanStart, int nSegStart,
                                 int nSegEnd, int nSpanEnd, int nSpacings,
                                 const std::function<void(int x, int y)>& drawWord)
{
    if (bShowLine) {
        // This colour applies to the line alone and is popped before the word is drawn.
        PushColorValue(GetColor(-1, nFlags | COLOR_HIDDEN, 0));
        DrawExtensionLine(nSpanStart, nSegStart, nSegEnd, nSpanEnd, nPosition, SpannerHookPosition(nPosition),
                          GetStaffLineSpacing() * nSpacings);
        PopColors(1);
    }
    // Only the view where the span begins shows the word; later views carry on with the line. The
    // word comes after DrawExtensionLine has cleared its clip, so it is not cut at the view's
    // edge.
    if (nSpanStart != nSegStart)
        return;
    PrepareStaffFonts();
    drawWord(ToDeviceX(xWord), PositionToY(nPosition));
}

void CPaintContext::DrawTempoChangeLine(int xWord, int nPosition, int nKind, int nFlags, BOOL bShowLine,
                                        int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd)
{
    DrawWordLine(xWord, nPosition, nFlags, bShowLine, nSpanStart, nSegStart, nSegEnd, nSpanEnd, 5,
                 [&](int x, int y) { DrawTempoChangeWord(x, y, nKind); });
}

void CPaintContext::DrawTempoTextLine(int xWord, int nPosition, const CString& strText, int nFlags, BOOL bShowLine,
                                      int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd)
{
    // The text's length serves as the number of spacings to leave free, so twelve units of text
    // push the line twelve spacings to the right, and an empty text lets it begin at the span's
    // start.
    DrawWordLine(xWord, nPosition, nFlags, bShowLine, nSpanStart, nSegStart, nSegEnd, nSpanEnd, strText.GetLength(),
                 [&](int x, int y) { DrawTempoText(x, y, strText.GetString()); });
}

void CPaintContext::DrawHairpinWordLine(int xWord, int nPosition, BOOL bCrescendo, int nFlags, BOOL bShowLine,
                                        int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd)
{
    DrawWordLine(xWord, nPosition, nFlags, bShowLine, nSpanStart, nSegStart, nSegEnd, nSpanEnd, 10,
                 [&](int x, int y) { DrawHairpinWord(x, y, bCrescendo); });
}

void CPaintContext::DrawDynamicTextLine(int xWord, int nPosition, const CString& strText, int nFlags,
                                        BOOL bShowLine, int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd)
{
    DrawWordLine(xWord, nPosition, nFlags, bShowLine, nSpanStart, nSegStart, nSegEnd, nSpanEnd, strText.GetLength(),
                 [&](int x, int y) { DrawDynamicText(x, y, strText.GetString()); });
}

void CPaintContext::DrawArpeggioLine(int x, const CLayoutStaffRow* pRow1, int nPosition1,
                                     const CLayoutStaffRow* pRow2, int nPosition2, BOOL bArrow)
{
    // Kept as they are, not through SetCurrentStaff, so that a paint with no
    // current staff yet has none afterwards either.
    const int nPage = m_nCurrentPage;
    const int nRow = m_nCurrentRow;
    const CLayoutStaffRow* pKey = m_pCurrentStaffKey;
    // PositionToY measures on the current staff, so each end is converted while its own staff is
    // current.
    SetCurrentStaff(pRow1);
    const int y1 = PositionToY(nPosition1);
    // The wave is sized by the staff where the line begins.
    PrepareStaffFonts();
    SetCurrentStaff(pRow2);
    const int y2 = PositionToY(nPosition2);
    DrawArpeggio(ToDeviceX(x), y1, y2, bArrow);
    m_nCurrentPage = nPage;
    m_nCurrentRow = nRow;
    m_pCurrentStaffKey = pKey;
}

// On true the clip is set and the current point is at the line's start, so the caller must go on
// with LineTo and finish with ClearClip. On false nothing was set.
bool CPaintContext::StartPedalLine(int nSpanStart, int nSegStart, int nSegEnd, int yLine, int yTick)
{
    if (m_pDC == nullptr)
        return false;
    ClipToDeviceRect(ToDeviceX(nSegStart) - 1, std::min(yLine, yTick) - 1, ToDeviceX(nSegEnd) + 1,
                     std::max(yLine, yTick) + 1);
    m_pDC->MoveTo(ToDeviceX(nSpanStart), yTick);
    m_pDC->LineTo(ToDeviceX(nSpanStart), yLine);
    return true;
}

// Draws the pedal line as one connected path, with a peak at each pedal change and a tick at both
// ends.
void CPaintContext::DrawPedalLine(int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, int nPosition,
                                  int nTickPosition, const std::vector<int>& changes)
{
    const int yl = PositionToY(nPosition);
    const int yt = PositionToY(nTickPosition);
    if (!StartPedalLine(nSpanStart, nSegStart, nSegEnd, yl, yt))
        return;
    const int ym = (yl + yt) / 2;
    const int s = GetStaffLineSpacing();
    // Offsets count from nSegStart, not from the span's start, and must ascend, since the path
    // would otherwise run back over itself. Each peak rises from c - s to half the tick height at
    // c and returns at c + s.
    for (const int nOffset : changes) {
        const int c = ToDeviceX(nSegStart + nOffset);
        m_pDC->LineTo(c - s, yl);
        m_pDC->LineTo(c, ym);
        m_pDC->LineTo(c + s, yl);
    }
    const int xe = ToDeviceX(nSpanEnd);
    m_pDC->LineTo(xe, yl);
    m_pDC->LineTo(xe, yt);
    ClearClip();
}

void CPaintContext::DrawPedalLineKind7(int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, int nPosition,
                                       int nTickPosition)
{
    const int yl = PositionToY(nPosition);
    const int yt = PositionToY(nTickPosition);
    if (!StartPedalLine(nSpanStart, nSegStart, nSegEnd, yl, yt))
        return;
    const int xe = ToDeviceX(nSpanEnd);
    // Slants from the line's height at the start to the tick's height at the end, then drops a
    // vertical stroke back to the line's height.
    m_pDC->LineTo(xe, yt);
    m_pDC->LineTo(xe, yl);
    ClearClip();
}

} // namespace tv
