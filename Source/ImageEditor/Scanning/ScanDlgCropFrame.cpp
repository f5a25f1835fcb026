// The scan dialog's crop frame: found on the printed area or drawn and
// resized with the mouse on the preview, and turned into the scan area.
#include "ImageEditor/Scanning/ScanDlg.h"

#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include <algorithm>

namespace tv {

namespace {

constexpr WORD SCAN_CROP_ARROW_CURSOR = 32512;
constexpr UINT SCAN_CROP_WA_ACTIVE = 1;
constexpr UINT SCAN_CROP_WA_CLICKACTIVE = 2;

// A zone around an edge, cut to the bounds.
CRect ScanCropZone(int nLeft, int nTop, int nRight, int nBottom, const CRect& bounds)
{
    // A zone wholly outside the bounds comes out with its left beyond its right, or top beyond
    // bottom. PtInRect finds no point in such a rectangle, so it needs no separate test.
    return CRect(std::max(nLeft, static_cast<int>(bounds.left)), std::max(nTop, static_cast<int>(bounds.top)),
                 std::min(nRight, static_cast<int>(bounds.right)), std::min(nBottom, static_cast<int>(bounds.bottom)));
}

} // namespace

// Turns a crop in preview pixels into inches on the bed. The preview is w by h pixels, each
// standing for f scanned pixels at dResolution. With w = 400, f = 2 and 100 dpi the bed is 8
// inches wide at 50 pixels per inch, so a left edge of 100 gives (100 - 200) / 50 + 4 = 2 inches.
bool CScanDlg::ComputeScanArea(const CRect& crop, int w, int h, int f, double dResolution, double* pLeft,
                               double* pTop, double* pRight, double* pBottom)
{
    // IsRectEmpty also holds for a crop whose edges have crossed, so a frame must be normalized
    // before it counts. The size and resolution tests keep the divisions below from dividing by
    // zero.
    if (crop.IsRectEmpty() || w <= 0 || h <= 0 || f <= 0 || dResolution <= 0) {
        *pLeft = 0;
        *pTop = 0;
        *pRight = WHOLE_BED;
        *pBottom = WHOLE_BED;
        return false;
    }
    const double dWidth = static_cast<double>(f) * w / dResolution;
    const double dHeight = static_cast<double>(f) * h / dResolution;
    // Both scales work out to dResolution / f pixels per inch.
    const double px = w / dWidth;
    const double py = h / dHeight;
    // Positions are measured from the centre, rounded up for odd sizes. With w = 401 the centre is
    // 201, so a left edge of 0 lands half a pixel below zero; the clamps to 0 and to the bed size
    // take care of that.
    const int hw = (w + 1) / 2;
    const int hh = (h + 1) / 2;
    *pLeft = std::max((crop.left - hw) / px + dWidth / 2, 0.0);
    *pTop = std::max((crop.top - hh) / py + dHeight / 2, 0.0);
    *pRight = std::min((crop.right - hw) / px + dWidth / 2, dWidth);
    *pBottom = std::min((crop.bottom - hh) / py + dHeight / 2, dHeight);
    return true;
}

// Uses the resolution the preview was scanned at, since that fixed its size in pixels. Without a
// preview an empty crop is passed on, which selects the whole bed.
bool CScanDlg::ComputeScanArea(double* pLeft, double* pTop, double* pRight, double* pBottom) const
{
    const CRect crop = m_nHasPreview != 0 ? *m_pCropRect : CRect(0, 0, 0, 0);
    return ComputeScanArea(crop, m_preview.GetPreviewWidth(), m_preview.GetPreviewHeight(), m_preview.GetReduction(),
                           m_dPreviewResolution, pLeft, pTop, pRight, pBottom);
}

// Caches the preview's place in the dialog's client coordinates, the system in which the mouse
// handlers get their points. It has to run again after the preview moves or changes size. Without
// a preview window the rectangle is empty and no point hits it.
void CScanDlg::RefreshPreviewRect()
{
    CRect rect(0, 0, 0, 0);
    if (m_preview.m_hWnd != nullptr) {
        m_preview.GetWindowRect(&rect);
        ScreenToClientRect(&rect);
    }
    *m_pPreviewRect = rect;
}

bool CScanDlg::IsInPreviewRect(const POINT& point) const
{
    return m_pPreviewRect->PtInRect(point) != FALSE;
}

// Clamps in dialog coordinates first and only then shifts to the preview's origin and offset; the
// other order would compare two different systems. With a preview from 20 to 420 and no offset, x
// = 500 becomes 420 and then 400.
void CScanDlg::ClampToPreviewImage(POINT& point) const
{
    const CRect& rect = *m_pPreviewRect;
    // std::clamp requires that the upper limit isn't below the lower one, and the inner max
    // guarantees this.
    point.x = std::clamp(point.x, rect.left, std::max(rect.left, rect.right));
    point.y = std::clamp(point.y, rect.top, std::max(rect.top, rect.bottom));
    point.x -= rect.left + m_preview.GetXOffset();
    point.y -= rect.top + m_preview.GetYOffset();
}

// In a small frame the margin shrinks to a quarter of the shorter side, so the grips of opposite
// edges can't meet. A side of 20 under the limit gives 5, leaving 10 pixels free in the middle. A
// side below 4 gives 0, and the frame can't be gripped at all.
int CScanDlg::GripMarginOf(const CRect& crop)
{
    const int nSmaller = std::min(std::abs(crop.Width()), std::abs(crop.Height()));
    return nSmaller < GRIP_SMALL_FRAME ? nSmaller / 4 : GRIP_MARGIN;
}

// Expects a point already converted by ClampToPreviewImage. The zones overlap at the corners, so a
// corner sets two flags: for a frame starting at (100, 100) with a margin of 10, the point (105,
// 103) hits both left and top. A result of 0 means no edge, also for points well inside the frame.
BYTE CScanDlg::HitTestCrop(POINT point) const
{
    const CRect& crop = *m_pCropRect;
    if (crop.IsRectEmpty())
        return 0;
    const int m = GripMarginOf(crop);
    CRect client(0, 0, 0, 0);
    if (m_preview.m_hWnd != nullptr)
        m_preview.GetClientRect(&client);
    const int L = crop.left;
    const int T = crop.top;
    const int R = crop.right;
    const int B = crop.bottom;
    const struct {
        BYTE flag;
        CRect zone;
    } zones[] = {{EDGE_LEFT, ScanCropZone(L - m, T - m, L + m, B + m, client)},
                 {EDGE_TOP, ScanCropZone(L - m, T - m, R + m, T + m, client)},
                 {EDGE_RIGHT, ScanCropZone(R - m, T - m, R + m, B + m, client)},
                 {EDGE_BOTTOM, ScanCropZone(L - m, B - m, R + m, B + m, client)}};
    BYTE flags = 0;
    for (const auto& z : zones) {
        if (z.zone.PtInRect(point))
            flags = static_cast<BYTE>(flags | z.flag);
    }
    return flags;
}

// Opposite edges and opposite corners share a cursor. The cross stands for no edge, where a press
// starts a new frame, and for any combination that isn't a corner.
CCursor* CScanDlg::CursorForHit(BYTE flags) const
{
    switch (flags) {
    case EDGE_LEFT:
    case EDGE_RIGHT: return m_pWestEastCursor;
    case EDGE_TOP:
    case EDGE_BOTTOM: return m_pNorthSouthCursor;
    case EDGE_LEFT | EDGE_TOP:
    case EDGE_RIGHT | EDGE_BOTTOM: return m_pNorthWestSouthEastCursor;
    case EDGE_TOP | EDGE_RIGHT:
    case EDGE_LEFT | EDGE_BOTTOM: return m_pNorthEastSouthWestCursor;
    default: return m_pCrossCursor;
    }
}

void CScanDlg::ShowCropFrame(const CRect& rect)
{
    m_preview.m_rcFrame = rect;
    if (m_preview.m_hWnd != nullptr)
        m_preview.Invalidate(TRUE);
}

// Drops the current frame first, a hand-drawn one included. It stays empty when the box is
// unchecked, there is no preview or no content is found, and the scan then covers the whole bed.
void CScanDlg::OnAutoCropChanged()
{
    if (m_hWnd == nullptr)
        return;
    *m_pCropRect = CRect(0, 0, 0, 0);
    if (m_nHasPreview != 0 && IsChecked(IDC_AUTO_CROP)) {
        CRect content(0, 0, 0, 0);
        if (m_preview.FindContentRect(&content) && !content.IsRectEmpty())
            *m_pCropRect = content;
    }
    Invalidate();
    ShowCropFrame(*m_pCropRect);
}

// Only computes the frame; the callers store it. With no edge grabbed the right and bottom follow
// the pointer, while left and top stay where OnLButtonDown put them.
CRect CScanDlg::DraggedCrop(const POINT& p) const
{
    CRect crop = *m_pCropRect;
    if (m_grabbedEdges == 0) {
        crop.right = p.x;
        crop.bottom = p.y;
        return crop;
    }
    if (m_grabbedEdges & EDGE_LEFT)
        crop.left = p.x;
    if (m_grabbedEdges & EDGE_TOP)
        crop.top = p.y;
    if (m_grabbedEdges & EDGE_RIGHT)
        crop.right = p.x;
    if (m_grabbedEdges & EDGE_BOTTOM)
        crop.bottom = p.y;
    return crop;
}

void CScanDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_nPointerInPreview = IsInPreviewRect(point) ? 1 : 0;
    // A drag starts only inside the preview, with an image present and none already running.
    if (m_nPointerInPreview != 0 && (nFlags & MK_LBUTTON) != 0 && m_nHasPreview != 0 && m_nDragging == 0) {
        POINT p = point;
        ClampToPreviewImage(p);
        m_grabbedEdges = HitTestCrop(p);
        if (m_grabbedEdges == 0) {
            ShowCropFrame(m_pCropRect->IsRectNull() ? CRect(0, 0, 0, 0) : *m_pCropRect);
            *m_pCropRect = CRect(p.x, p.y, p.x, p.y);
        }
        m_nDragging = 1;
    }
    Default();
}

void CScanDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    const bool bInside = IsInPreviewRect(point);
    m_nPointerInPreview = bInside ? 1 : 0;
    if (m_nHasPreview != 0) {
        POINT p = point;
        ClampToPreviewImage(p);
        if ((nFlags & MK_LBUTTON) != 0 && m_nDragging != 0) {
            // Edges may cross during the drag and are kept so. Normalizing here would swap them
            // and lose the fixed side; OnLButtonUp does it once at the end, turning left 50 and
            // right 30 into 30 and 50.
            const CRect crop = DraggedCrop(p);
            // The drag goes on outside the preview with the point clamped to its border, but the
            // cursor is changed only inside. It follows the grabbed edges, not whatever lies under
            // the pointer.
            if (bInside)
                m_pCurrentCursor = CursorForHit(m_grabbedEdges);
            *m_pCropRect = crop;
            ShowCropFrame(crop);
        } else if (bInside) {
            m_pCurrentCursor = CursorForHit(HitTestCrop(p));
        }
    }
    Default();
}

void CScanDlg::OnLButtonUp(UINT, CPoint point)
{
    m_nPointerInPreview = IsInPreviewRect(point) ? 1 : 0;
    if (m_nHasPreview != 0 && m_nDragging != 0) {
        POINT p = point;
        ClampToPreviewImage(p);
        *m_pCropRect = DraggedCrop(p);
        m_pCropRect->NormalizeRect();
        ShowCropFrame(*m_pCropRect);
    }
    // Cleared on every release, also when no frame was being drawn, so the next press can start a
    // drag.
    m_nDragging = 0;
    Default();
}

// Applies the cursor that OnMouseMove stored. Returning TRUE ends the handling, so the base class
// can't put its own cursor in place.
BOOL CScanDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_nPointerInPreview != 0 && m_nHasPreview != 0 && m_pCurrentCursor != nullptr) {
        tv::SetCursor(m_pCurrentCursor, m_hWnd);
        return TRUE;
    }
    tv::SetCursor(tv::LoadCursorA(nullptr, SCAN_CROP_ARROW_CURSOR), m_hWnd);
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

// Activation may come without a mouse move, so the cursor is worked out here from the current
// pointer position. It is converted from screen to dialog and then to preview coordinates, as the
// hit test needs.
void CScanDlg::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CDialog::OnActivate(nState, pWndOther, bMinimized);
    if (nState != SCAN_CROP_WA_ACTIVE && nState != SCAN_CROP_WA_CLICKACTIVE)
        return;
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_nPointerInPreview = IsInPreviewRect(cursor) ? 1 : 0;
    if (m_nPointerInPreview != 0 && m_nHasPreview != 0) {
        ClampToPreviewImage(cursor);
        tv::SetCursor(CursorForHit(HitTestCrop(cursor)), m_hWnd);
    }
}

void CScanDlg::OnPaint()
{
    // Must be constructed even though nothing is drawn with it: it marks the window as painted,
    // and without that paint messages would keep coming. The frame itself is handed to the
    // preview.
    CPaintDC dc(this);
    if (m_nHasPreview != 0 && !m_pCropRect->IsRectNull()) {
        m_preview.Invalidate();
        ShowCropFrame(*m_pCropRect);
    } else {
        m_preview.m_rcFrame = CRect(0, 0, 0, 0);
    }
}

} // namespace tv
