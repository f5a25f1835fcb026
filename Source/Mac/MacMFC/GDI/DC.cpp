/*
 * Gives QPainter drawing the interface of a Win32 device context. Selected pens, brushes, fonts,
 * colours and the viewport origin are held as members and reach the painter when a drawing call
 * uses them; the origin is added to coordinates, not set as a painter transform. The clip is kept
 * in m_clipRgn and put on the painter inside one saved state that ApplyClipRegion replaces.
 * Painting on a bitmap goes to a buffer image, which DeletePainter closes before the bitmap
 * rebuilds its pixmap. Drawing calls use the painter without testing it, so one must be set
 * beforehand.
 */
#include "Mac/MacMFC/GDI/DC.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Wnd.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPixmap>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace tv {

namespace {

// Every live device context, in construction order; GUI thread only.
std::vector<CDC*>& LiveDCs()
{
    // Made on first use, so a context built during static initialisation finds the list ready.
    static std::vector<CDC*> live;
    return live;
}

// The font of every new device context, filled by the first one.
CFont* DefaultFont()
{
    static CFont font;
    if (!font.GetSafeHandle())
        font.CreateFont(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Geneva");
    return &font;
}

CRect ClientRectOf(const CWnd* pWnd)
{
    CRect client;
    pWnd->GetClientRect(&client);
    return client;
}

// The rectangle's corners sorted, as left, top and |dx|, |dy|.
struct SortedRect {
    int x, y, w, h;
};
SortedRect Sorted(int x1, int y1, int x2, int y2)
{
    // Corners (30, 40) and (10, 25) give x 10, y 25, w 20, h 15.
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

// The bytes of the text up to its NUL, at most nCount.
int BoundedLength(const char* lpszString, int nCount)
{
    // The search stops after nCount bytes, so a text without a NUL is not read past its count.
    // nCount must not be negative, as the cast would make it a huge size; TextOut turns such
    // counts away first.
    const void* pEnd = std::memchr(lpszString, '\0', static_cast<size_t>(nCount));
    return pEnd ? static_cast<int>(static_cast<const char*>(pEnd) - lpszString) : nCount;
}

QBrush SolidBrushWithAlpha(const QBrush& brush, int nAlpha)
{
    // Only the colour is carried over: a patterned or textured brush comes back as a solid one.
    QColor color = brush.color();
    color.setAlpha(nAlpha);
    return QBrush(color);
}

} // namespace

IMPLEMENT_DYNAMIC(CDC, CObject)

CDC::CDC() : m_pFont(DefaultFont())
{
    // The null flag stands for "no clipping": ApplyClipRegion then leaves the painter unclipped.
    m_clipRgn.SetNullFlag(TRUE);
    LiveDCs().push_back(this);
}

CDC::CDC(CWnd* pWnd, QPainter* pPainter, QPaintEvent* pEvent) : CDC()
{
    m_pPainter = pPainter;
    m_pAttribPainter = pPainter;
    m_pPaintEvent = pEvent;
    m_pWnd = pWnd;
    // With alpha 0 in the brush, shapes drawn before a brush is selected get no visible inside
    // under normal source-over painting. The guard is needed because MakeBrushTransparent uses the
    // painter untested.
    if (m_pPainter)
        MakeBrushTransparent();
    if (m_pWnd) {
        const CRect client = ClientRectOf(m_pWnd);
        m_clipRgn.CreateRectRgnIndirect(&client);
        ApplyClipRegion(m_clipRgn);
    }
}

CDC::~CDC()
{
    // The context owns its painter and deletes it here; a caller who wants to keep it must call
    // Detach first. The saved clip state is undone while the painter still exists, so that its
    // save and restore calls balance.
    if (m_pPainter) {
        if (m_bClipSaved)
            m_pPainter->restore();
        ReleaseAttribDC();
        DeletePainter();
    }
    std::vector<CDC*>& live = LiveDCs();
    // The constructor entered this pointer, so the search finds it. Erasing keeps the others in
    // order, which decides the answer of FromHandle when two contexts share a painter: the older
    // one wins.
    live.erase(std::find(live.begin(), live.end(), this));
}

CDC* CDC::FromHandle(QPainter* pPainter)
{
    // Device contexts without a painter share the null handle.
    if (!pPainter)
        return nullptr;
    for (CDC* pDC : LiveDCs())
        if (pDC->m_pPainter == pPainter)
            return pDC;
    return nullptr;
}

void CDC::SetAttribDC(QPainter* pPainter)
{
    m_pAttribPainter = pPainter;
}

void CDC::SetOutputDC(QPainter* pPainter)
{
    m_pPainter = pPainter;
}

// The release calls only forget the pointer; they neither delete the painter nor undo its clip.
void CDC::ReleaseAttribDC()
{
    m_pAttribPainter = nullptr;
}

void CDC::ReleaseOutputDC()
{
    m_pPainter = nullptr;
}

BOOL CDC::Attach(QPainter* pPainter)
{
    if (!pPainter)
        return FALSE;
    // From here on the context owns the painter: DeleteDC or the destructor deletes it unless
    // Detach hands it back.
    m_pPainter = pPainter;
    SetAttribDC(pPainter);
    return TRUE;
}

QPainter* CDC::Detach()
{
    ReleaseAttribDC();
    // With the member now null, the destructor has nothing to delete, and the painter belongs to
    // the caller.
    return std::exchange(m_pPainter, nullptr);
}

BOOL CDC::DeleteDC()
{
    if (!m_pPainter)
        return FALSE;
    // Attach and BeginPaintOnBitmap make the attribute pointer name the same painter, so it is
    // cleared before that painter is deleted.
    ReleaseAttribDC();
    DeletePainter();
    return TRUE;
}

BOOL CDC::BeginPaintOnBitmap(CBitmap* pBitmap)
{
    // The buffer is made before the old target is given up, so a null bitmap or a failed image
    // leaves the current painter and target as they were.
    std::unique_ptr<QImage> pImage = pBitmap ? pBitmap->MakeBufferImage() : nullptr;
    if (!pImage)
        return FALSE;
    // This must precede the new assignments, because it finishes the earlier bitmap and clears the
    // target members. The clip flag is reset since the saved state went away with the old painter;
    // left true, it would cause a restore() without a save() on the new one.
    DeletePainter();
    m_bClipSaved = false;
    m_pTargetBitmap = pBitmap;
    m_pTargetImage = std::move(pImage);
    m_pPainter = new QPainter(m_pTargetImage.get());
    SetAttribDC(m_pPainter);
    // A new painter starts unclipped, so the stored region has to be applied again.
    ApplyClipRegion(m_clipRgn);
    return TRUE;
}

void CDC::DeletePainter()
{
    // The order matters: the painter ends first, then the bitmap rebuilds its pixmap, and the
    // image goes last because a paint device must outlive its painter. Each pointer is set to null
    // as it is used, so a second call does nothing.
    delete std::exchange(m_pPainter, nullptr);
    if (m_pTargetBitmap)
        std::exchange(m_pTargetBitmap, nullptr)->RebuildPixmap();
    m_pTargetImage.reset();
}

CPen* CDC::SelectPen(CPen* pPen)
{
    // Only the pointer is kept, so the pen must live as long as it is selected. It has no effect
    // on the painter until a drawing call uses it.
    return std::exchange(m_pPen, pPen);
}

CBrush* CDC::SelectBrush(CBrush* pBrush)
{
    return std::exchange(m_pBrush, pBrush);
}

CBitmap* CDC::SelectBitmap(CBitmap* pBitmap)
{
    // Read before BeginPaintOnBitmap overwrites it. A null answer means either that painting could
    // not begin or that no bitmap was the target before.
    CBitmap* pPrevious = m_pTargetBitmap;
    return BeginPaintOnBitmap(pBitmap) ? pPrevious : nullptr;
}

CFont* CDC::SelectFont(CFont* pFont)
{
    return std::exchange(m_pFont, pFont);
}

int CDC::SetBkMode(int nBkMode)
{
    return std::exchange(m_nBkMode, nBkMode);
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return std::exchange(m_nTextAlign, nFlags);
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return std::exchange(m_crBkColor, crColor);
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return std::exchange(m_crTextColor, crColor);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    return std::exchange(m_ptOrigin, CPoint(x, y));
}

CPoint CDC::SetViewportOrgPoint(POINT point)
{
    return SetViewportOrg(point.x, point.y);
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    // Relative to the current origin: (10, 20) offset by (5, -5) becomes (15, 15), and (10, 20) is
    // answered.
    return SetViewportOrg(m_ptOrigin.x + nWidth, m_ptOrigin.y + nHeight);
}

int CDC::GetDeviceCaps(int nIndex) const
{
    const QPaintDevice* pDevice = m_pPainter ? m_pPainter->device() : nullptr;
    if (!pDevice)
        return 0;
    if (nIndex == LOGPIXELSX)
        return pDevice->logicalDpiX();
    if (nIndex == LOGPIXELSY)
        return pDevice->logicalDpiY();
    return 0;
}

int CDC::SetROP2(int nDrawMode)
{
    // The painter's mode of each R2_ mode, from R2_BLACK on.
    static constexpr QPainter::CompositionMode kModes[] = {
        QPainter::RasterOp_ClearDestination,           QPainter::RasterOp_NotSourceAndNotDestination,
        QPainter::RasterOp_NotSourceAndDestination,    QPainter::RasterOp_NotSource,
        QPainter::RasterOp_SourceAndNotDestination,    QPainter::RasterOp_NotDestination,
        QPainter::RasterOp_SourceXorDestination,       QPainter::RasterOp_NotSourceOrNotDestination,
        QPainter::RasterOp_SourceAndDestination,       QPainter::RasterOp_NotSourceXorDestination,
        QPainter::CompositionMode_Destination,         QPainter::RasterOp_NotSourceOrDestination,
        QPainter::CompositionMode_SourceOver,          QPainter::RasterOp_SourceOrNotDestination,
        QPainter::RasterOp_SourceOrDestination,        QPainter::RasterOp_SetDestination,
    };
    // The table is indexed by distance from R2_BLACK, so a missing or extra row would shift the
    // modes after it; this stops the build instead. In Win32 values R2_COPYPEN is 13 and R2_BLACK
    // is 1, which gives index 12, the plain source-over mode.
    static_assert(std::size(kModes) == R2_WHITE - R2_BLACK + 1);
    if (nDrawMode < R2_BLACK || nDrawMode > R2_WHITE)
        return 0;
    if (m_pPainter)
        m_pPainter->setCompositionMode(kModes[nDrawMode - R2_BLACK]);
    return std::exchange(m_nDrawMode, nDrawMode);
}

void CDC::MakeBrushOpaque()
{
    // The colour parts survive a change of alpha, so this makes visible again the colour that
    // MakeBrushTransparent had hidden.
    m_pPainter->setBrush(SolidBrushWithAlpha(m_pPainter->brush(), 255));
}

void CDC::MakeBrushTransparent()
{
    m_pPainter->setBrush(SolidBrushWithAlpha(m_pPainter->brush(), 0));
}

BOOL CDC::SelectClipRgn(CRgn* pRgn)
{
    if (pRgn) {
        // The context works on its own region, so later IntersectClipRect calls leave the caller's
        // unchanged. The flag is carried over too, so a region flagged null turns clipping off.
        m_clipRgn.CopyRgn(pRgn);
        m_clipRgn.SetNullFlag(pRgn->HasNullFlag());
    } else {
        if (m_pWnd) {
            const CRect client = ClientRectOf(m_pWnd);
            m_clipRgn.CreateRectRgnIndirect(&client);
        }
        // Set after the client rectangle is stored: the region then has the window's bounds, while
        // the flag keeps ApplyClipRegion from clipping to them.
        m_clipRgn.SetNullFlag(TRUE);
    }
    ApplyClipRegion(m_clipRgn);
    return TRUE;
}

BOOL CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    const CRect rect(x1, y1, x2, y2);
    return IntersectClipRect(&rect);
}

BOOL CDC::IntersectClipRect(const RECT* lpRect)
{
    // The stored region itself is narrowed, so repeated calls add up. The rectangle is taken as
    // given, without the viewport origin.
    m_clipRgn.IntersectWithRect(lpRect);
    ApplyClipRegion(m_clipRgn);
    return TRUE;
}

int CDC::GetClipBox(RECT* lpRect)
{
    return m_clipRgn.GetRgnBox(lpRect);
}

void CDC::ApplyClipRegion(const CRgn& region)
{
    if (!m_pPainter)
        return;
    // At most one save() is open for the clip, and undoing it removes the earlier clip. It also
    // returns pen, brush and font to their values at that save, so drawing calls have to apply the
    // selected ones again.
    if (m_bClipSaved) {
        m_pPainter->restore();
        m_bClipSaved = false;
    }
    if (region.HasNullFlag())
        return;
    m_pPainter->save();
    m_bClipSaved = true;
    m_pPainter->setClipping(true);
    // A region without a rectangle list is just its bounds; otherwise the clip is the union of the
    // listed rectangles. ReplaceClip keeps either from being intersected with a clip already on
    // the painter.
    if (region.GetRects().empty()) {
        m_pPainter->setClipRect(QRect(region.GetBounds()), Qt::ReplaceClip);
    } else {
        QRegion clip;
        for (const CRect& rect : region.GetRects())
            clip += QRect(rect);
        m_pPainter->setClipRegion(clip, Qt::ReplaceClip);
    }
}

void CDC::ApplyPen() const
{
    // With no pen selected the painter keeps the pen it has; ApplyBrush treats brushes the same
    // way.
    if (m_pPen)
        m_pPainter->setPen(m_pPen->GetQPen());
}

void CDC::ApplyBrush() const
{
    if (m_pBrush)
        m_pPainter->setBrush(m_pBrush->GetQBrush());
}

CPoint CDC::MoveTo(int x, int y)
{
    // The position is stored with the origin already added, so a later change of origin does not
    // move it. With origin (100, 50), MoveTo(5, 5) stores (105, 55). The previous point is
    // answered in that same form.
    return std::exchange(m_ptCurrent, CPoint(x + m_ptOrigin.x, y + m_ptOrigin.y));
}

CPoint CDC::MoveToPoint(POINT point)
{
    return MoveTo(point.x, point.y);
}

BOOL CDC::LineTo(int x, int y)
{
    ApplyPen();
    const CPoint end(x + m_ptOrigin.x, y + m_ptOrigin.y);
    // The half puts the line through pixel centres: pixel 10 spans 10 to 11, so its centre is 10.5
    // and a one-wide line covers whole pixels.
    m_pPainter->drawLine(QPointF(m_ptCurrent.x + 0.5, m_ptCurrent.y + 0.5), QPointF(end.x + 0.5, end.y + 0.5));
    // The end is the start of the next LineTo, so a chain of calls draws a connected line.
    m_ptCurrent = end;
    return TRUE;
}

BOOL CDC::LineToPoint(POINT point)
{
    return LineTo(point.x, point.y);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    ApplyBrush();
    // Without a selected pen the outline is this black line, not whatever pen the painter happens
    // to hold.
    const CPen thinBlack(PS_SOLID, 0, 0);
    const CPen& pen = m_pPen ? *m_pPen : thinBlack;
    const SortedRect r = Sorted(x1, y1, x2, y2);
    const int x = m_ptOrigin.x + r.x;
    const int y = m_ptOrigin.y + r.y;
    // The right and bottom edges are exclusive, as in Win32. For x from 10 to 20 the fill covers
    // columns 10 to 18, and the outline below runs from 10.5 to 19.5, so its last column is 19.
    m_pPainter->fillRect(QRect(x, y, r.w - 1, r.h - 1), m_pPainter->brush());
    if (pen.GetStyle() != PS_NULL) {
        m_pPainter->save();
        m_pPainter->setPen(pen.GetQPen());
        // The inside is already filled; a brush here would paint it twice, which would show with a
        // translucent colour. The save and restore keep this pen and brush from staying on the
        // painter.
        m_pPainter->setBrush(Qt::NoBrush);
        m_pPainter->drawRect(QRectF(x + 0.5, y + 0.5, r.w - 1, r.h - 1));
        m_pPainter->restore();
    }
    return TRUE;
}

BOOL CDC::RectangleRect(const RECT* lpRect)
{
    return lpRect && Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    ApplyBrush();
    ApplyPen();
    const SortedRect r = Sorted(x1, y1, x2, y2);
    // One call fills and outlines. A box from 0 to 10 gives an ellipse from 0.5 to 9.5, inside the
    // exclusive right and bottom edges.
    m_pPainter->drawEllipse(QRectF(m_ptOrigin.x + r.x + 0.5, m_ptOrigin.y + r.y + 0.5, r.w - 1, r.h - 1));
    return TRUE;
}

BOOL CDC::Ellipse(const RECT* lpRect)
{
    return lpRect && Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    if (!lpPoints || nCount <= 0)
        return FALSE;
    ApplyPen();
    ApplyBrush();
    QPolygon polygon;
    polygon.reserve(nCount);
    for (int i = 0; i < nCount; ++i)
        polygon.append(QPoint(static_cast<int>(lpPoints[i].x + 0.5 + m_ptOrigin.x),
                              static_cast<int>(lpPoints[i].y + 0.5 + m_ptOrigin.y)));
    // The outline is closed by Qt. With the odd-even rule, an area the outline winds around twice
    // stays unfilled.
    m_pPainter->drawPolygon(polygon, Qt::OddEvenFill);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    if (!lpPoints || nCount < 2)
        return FALSE;
    ApplyPen();
    QPolygonF line;
    line.reserve(nCount);
    for (int i = 0; i < nCount; ++i)
        line.append(QPointF(lpPoints[i].x + m_ptOrigin.x + 0.5, lpPoints[i].y + m_ptOrigin.y + 0.5));
    m_pPainter->drawPolyline(line);
    return TRUE;
}

BOOL CDC::PolyBezier(const POINT* lpPoints, int nCount)
{
    if (!lpPoints || nCount < 4)
        return FALSE;
    ApplyPen();
    auto pixelCentre = [this](POINT p) {
        return QPointF(static_cast<int>(p.x + m_ptOrigin.x + 0.5), static_cast<int>(p.y + m_ptOrigin.y + 0.5));
    };
    QPainterPath path(QPointF(lpPoints[0].x + m_ptOrigin.x + 0.5, lpPoints[0].y + m_ptOrigin.y + 0.5));
    path.cubicTo(pixelCentre(lpPoints[1]), pixelCentre(lpPoints[2]), pixelCentre(lpPoints[3]));
    m_pPainter->save();
    // Qt would otherwise fill the area between the curve and the straight line joining its ends.
    m_pPainter->setBrush(Qt::NoBrush);
    m_pPainter->drawPath(path);
    m_pPainter->restore();
    return TRUE;
}

void CDC::FrameRect(const RECT* lpRect, CBrush* pBrush)
{
    if (!lpRect || !pBrush)
        return;
    const SortedRect r = Sorted(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    m_pPainter->save();
    // The frame is a one-wide line painted with the given brush, so neither the selected pen nor
    // the selected brush plays a part, and the restore below leaves the painter as it was.
    m_pPainter->setPen(QPen(pBrush->GetQBrush(), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m_pPainter->setBrush(Qt::NoBrush);
    m_pPainter->drawRect(QRectF(m_ptOrigin.x + r.x + 0.5, m_ptOrigin.y + r.y + 0.5, r.w - 1, r.h - 1));
    m_pPainter->restore();
}

void CDC::FillRect(const RECT* lpRect, CBrush* pBrush)
{
    if (!lpRect)
        return;
    // A null brush means the painter's current one. A given brush stays on the painter afterwards
    // but does not become the selected brush.
    if (pBrush)
        m_pPainter->setBrush(pBrush->GetQBrush());
    m_pPainter->fillRect(QRectF(m_ptOrigin.x + lpRect->left + 0.5, m_ptOrigin.y + lpRect->top + 0.5,
                                lpRect->right - lpRect->left, lpRect->bottom - lpRect->top),
                         m_pPainter->brush());
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor)
{
    // This colour stays on the painter as well, until ApplyBrush puts the selected brush back or
    // another call sets its own.
    m_pPainter->setBrush(QBrush(ColorFromColorRef(crColor)));
    m_pPainter->fillRect(QRectF(x + m_ptOrigin.x + 0.5, y + m_ptOrigin.y + 0.5, cx, cy), m_pPainter->brush());
}

void CDC::FillSolidRect(const RECT* lpRect, COLORREF crColor)
{
    if (lpRect)
        FillSolidRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, crColor);
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD)
{
    // The raster operation argument is ignored; how the brush combines with the picture depends on
    // the painter's composition mode, which SetROP2 sets.
    ApplyBrush();
    m_pPainter->fillRect(QRectF(m_ptOrigin.x + x + 0.5, m_ptOrigin.y + y + 0.5, nWidth, nHeight),
                         m_pPainter->brush());
    return TRUE;
}

void CDC::DrawSelectionRect(const RECT* lpRect)
{
    if (!lpRect)
        return;
    const CRect rect(*lpRect);
    const double x = m_ptOrigin.x + rect.left + 0.5;
    const double y = m_ptOrigin.y + rect.top + 0.5;
    // Alpha 51 of 255 is a 20 percent tint, so the content stays visible beneath; the border's 229
    // is about 90 percent.
    m_pPainter->fillRect(QRectF(x, y, rect.Width(), rect.Height()), QColor(127, 127, 255, 51));
    m_pPainter->setPen(QPen(QColor(127, 127, 255, 229), 2));
    m_pPainter->setBrush(Qt::NoBrush);
    m_pPainter->drawRect(QRectF(x, y, rect.Width() - 1, rect.Height() - 1));
}

void CDC::DrawBitmap(const RECT* lpDest, CBitmap* pBitmap, const RECT* lpSource)
{
    const QPixmap* pPixmap = pBitmap ? pBitmap->GetQPixmap() : nullptr;
    if (!lpDest || !pPixmap)
        return;
    const CRect source = lpSource ? CRect(*lpSource) : CRect();
    // A source that is left out or all zero means the whole pixmap. Qt scales the source to the
    // destination, which is taken without the viewport origin.
    m_pPainter->drawPixmap(QRect(CRect(*lpDest)), *pPixmap, source.IsRectNull() ? pPixmap->rect() : QRect(source));
}

void CDC::DrawBitmapSeeThrough(const RECT* lpDest, CBitmap* pBitmap, const RECT* lpSource)
{
    if (!lpDest || !pBitmap || !pBitmap->GetQPixmap())
        return;
    const QPainter::CompositionMode mode = m_pPainter->compositionMode();
    // Multiplying leaves the destination unchanged under white and darkens it under other colours,
    // so a white background seems to vanish. The former mode is put back afterwards to keep the
    // one set by SetROP2.
    m_pPainter->setCompositionMode(QPainter::CompositionMode_Multiply);
    DrawBitmap(lpDest, pBitmap, lpSource);
    m_pPainter->setCompositionMode(mode);
}

QPen CDC::TextPen() const
{
    return CPen(PS_SOLID, 0, m_crTextColor).GetQPen();
}

BOOL CDC::TextOut(int x, int y, const char* lpszString, int nCount)
{
    if (!lpszString || nCount <= 0)
        return TRUE;
    x += m_ptOrigin.x;
    y += m_ptOrigin.y;
    const QPen textPen = TextPen();
    // Without a font there is nothing to measure, so alignment and stretching are skipped and (x,
    // y) is the start of the baseline.
    if (!m_pFont) {
        m_pPainter->setBrush(QBrush(ColorFromColorRef(m_crTextColor)));
        m_pPainter->save();
        m_pPainter->setPen(textPen);
        m_pPainter->drawText(QPointF(x, y), QString::fromLatin1(lpszString, nCount));
        m_pPainter->restore();
        return TRUE;
    }

    const LOGFONT& lf = m_pFont->GetRecord();
    // Symbol text keeps all nCount bytes, a NUL included; other text ends at its first NUL.
    const int nBytes = m_pFont->IsSymbolFont() ? nCount : BoundedLength(lpszString, nCount);
    // The unstretched width, from which the factor follows: 4 bytes measuring 24 average 6, so an
    // lfWidth of 9 gives f = 1.5. A zero lfWidth or zero width leaves f at 1 and avoids a division
    // by zero.
    const int w = m_pFont->TextWidth(m_pPainter, lpszString, nBytes);
    // The stretch that gives the font's average character width.
    const double f = lf.lfWidth != 0 && w > 0 && nBytes > 0 ? lf.lfWidth / (static_cast<double>(w) / nBytes) : 1.0;
    // Orientation is in tenths of a degree, so 900 is text running up the screen, for which the
    // offsets below trade axes.
    const bool bUpright = lf.lfOrientation == 900;

    // Move (x, y) to the start of the baseline.
    int nBack = 0;
    // In Win32 values TA_CENTER (6) contains the bit of TA_RIGHT (2), so the masked value is
    // compared as a whole; a test of the bit alone would take centred text for right-aligned. With
    // w 40 and f 1.5, centring moves back 30 and right alignment 60.
    if ((m_nTextAlign & TA_CENTER) == TA_CENTER)
        nBack = static_cast<int>(w * f / 2);
    else if ((m_nTextAlign & TA_CENTER) == TA_RIGHT)
        nBack = static_cast<int>(w * f);
    // Upright text advances towards smaller y, so moving back along it adds to y.
    if (bUpright)
        y += nBack;
    else
        x -= nBack;
    int nDown = 0;
    // TA_BASELINE (24) likewise contains TA_BOTTOM (8). For height 12 and f 1, a top-aligned text
    // has its baseline 12 further down, a bottom-aligned one 3 further up, leaving a quarter of
    // the height for descenders.
    if ((m_nTextAlign & TA_BASELINE) == TA_TOP)
        nDown = static_cast<int>(std::abs(lf.lfHeight) * f);
    else if ((m_nTextAlign & TA_BASELINE) == TA_BOTTOM)
        nDown = -static_cast<int>(std::abs(lf.lfHeight / 4) * f);
    if (bUpright)
        x += nDown;
    else
        y += nDown;

    if (m_pFont->IsSymbolFont()) {
        m_pPainter->setBrush(QBrush(ColorFromColorRef(m_crTextColor)));
        m_pFont->ApplyToPainter(m_pPainter);
        m_pPainter->save();
        m_pPainter->setPen(textPen);
        m_pPainter->drawText(QPointF(x, y), m_pFont->DecodeText(lpszString, nBytes));
        m_pPainter->restore();
        return TRUE;
    }
    const QString text = QString::fromUtf8(lpszString, nBytes);
    m_pPainter->save();
    m_pPainter->setPen(textPen);
    m_pPainter->setFont(m_pFont->ToQFont(m_pPainter->device()));
    m_pPainter->save();
    // Positions are stretched along with the glyphs, so x is divided by f below: with f 1.5, x 30
    // is passed as 20 and lands on 30 again.
    m_pPainter->scale(f, 1);
    if (bUpright) {
        m_pPainter->rotate(-90);
        // Qt applies the last transform first. The text's start (0, 0) moves to (-y, x / f), the
        // turn makes that (x / f, y), and the scale brings it to (x, y).
        m_pPainter->translate(-y, x / f);
        m_pPainter->drawText(QPointF(0, 0), text);
    } else if (lf.lfOrientation == 0) {
        m_pPainter->drawText(QPointF(static_cast<int>(x / f), y), text);
    }
    m_pPainter->restore();
    m_pPainter->restore();
    return TRUE;
}

BOOL CDC::TextOutString(int x, int y, const CString& str)
{
    return TextOut(x, y, str, str.GetLength());
}

int CDC::DrawText(const char* lpszString, int, RECT* lpRect, UINT nFormat)
{
    if (!lpszString || !m_pFont || !lpRect)
        return 0;
    // The count argument is not used; the text runs to its NUL.
    CString text(lpszString);
    CRect r(*lpRect);
    r.OffsetRect(m_ptOrigin);
    int a = m_pFont->TextWidth(m_pPainter, text, text.GetLength());
    if ((nFormat & DT_END_ELLIPSIS) && a > r.Width()) {
        // Room for the dots is set aside first: in a rectangle 100 wide with dots of 12, the text
        // is cut to fit 88. The width is then measured again because centring and right alignment
        // depend on it.
        const int e = m_pFont->TextWidth(m_pPainter, "...", 3);
        text = text.Left(m_pFont->FitCount(m_pPainter, text, text.GetLength(), r.Width() - e));
        text += "...";
        a = m_pFont->TextWidth(m_pPainter, text, text.GetLength());
    }
    const bool bClip = !(nFormat & DT_NOCLIP);
    if (bClip) {
        CRgn clip;
        clip.CreateRectRgnIndirect(&r);
        // Only the painter's clip changes; m_clipRgn is left alone so that it can be put back
        // after drawing.
        ApplyClipRegion(clip);
    }

    const int h = std::abs(m_pFont->GetRecord().lfHeight);
    int x = r.left;
    // From 10 to 110 with a text of 40, x is (120 - 40) / 2 = 40, which leaves 30 on each side.
    if (nFormat & DT_CENTER)
        x = (r.left + r.right - a) / 2;
    else if (nFormat & DT_RIGHT)
        x = r.right - a;
    // y is the baseline, not the top of the text: top 20 and height 12 give 29.
    int y = r.top + (3 * h) / 4;
    if (nFormat & DT_VCENTER)
        y = (h + r.top + r.bottom) / 2;
    else if (nFormat & DT_BOTTOM)
        y = r.bottom - h / 2;

    // This pair must stay between the two ApplyClipRegion calls. Clipping holds its own save()
    // open, and changing the clip inside the pair would make restore() take back the wrong state.
    m_pPainter->save();
    m_pPainter->setBrush(QBrush(ColorFromColorRef(m_crBkColor)));
    m_pPainter->setPen(TextPen());
    m_pFont->ApplyToPainter(m_pPainter);
    m_pPainter->drawText(QPointF(x, y), text.ToQString());
    m_pPainter->restore();
    if (bClip)
        ApplyClipRegion(m_clipRgn);
    return 0;
}

int CDC::DrawTextString(const CString& str, RECT* lpRect, UINT nFormat)
{
    return DrawText(str, str.GetLength(), lpRect, nFormat);
}

int CDC::ExtTextOut(int x, int, UINT nOptions, const RECT* lpRect, const CString& str)
{
    if (!m_pFont || !lpRect)
        return 0;
    CRect r(*lpRect);
    r.OffsetRect(m_ptOrigin);
    const bool bClip = nOptions & ETO_CLIPPED;
    if (bClip) {
        CRgn clip;
        // Under the null flag the stored region is no limit, so the rectangle alone clips.
        // Otherwise a copy is narrowed, which keeps the context's own clip intact for the restore
        // at the end.
        if (m_clipRgn.HasNullFlag()) {
            clip.CreateRectRgnIndirect(&r);
        } else {
            clip.CopyRgn(&m_clipRgn);
            clip.IntersectWithRect(&r);
        }
        ApplyClipRegion(clip);
    }
    m_pPainter->setBrush(QBrush(ColorFromColorRef(m_crTextColor)));
    m_pFont->ApplyToPainter(m_pPainter);
    m_pPainter->save();
    m_pPainter->setPen(TextPen());
    // The baseline hangs from the rectangle, not from the y argument, which is unused: top 20 and
    // height 12 give 32.
    m_pPainter->drawText(QPointF(x, r.top + std::abs(m_pFont->GetRecord().lfHeight)), str.ToQString());
    m_pPainter->restore();
    if (bClip)
        ApplyClipRegion(m_clipRgn);
    return 0;
}

CSize CDC::GetTextExtent(const CString& str) const
{
    if (!m_pFont)
        return CSize(0, 0);
    return CSize(m_pFont->TextWidth(m_pPainter, str, str.GetLength()), m_pFont->GetRecord().lfHeight);
}

CSize CDC::GetTextExtent(const char* lpszString, int nCount) const
{
    return GetTextExtentCount(lpszString, nCount);
}

CSize CDC::GetTextExtentCount(const char* lpszString, int nCount) const
{
    if (!m_pFont)
        return CSize(0, 0);
    // Win32 font heights may be negative, so the magnitude is answered: -12 gives 12.
    return CSize(m_pFont->TextWidth(m_pPainter, lpszString, nCount), std::abs(m_pFont->GetRecord().lfHeight));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* lpMetrics) const
{
    // A font without a face name is refused as well, and the caller's record is then left
    // untouched.
    if (!lpMetrics || !m_pFont || m_pFont->GetRecord().lfFaceName[0] == '\0')
        return FALSE;
    const LOGFONT& lf = m_pFont->GetRecord();
    QPaintDevice* pDevice = m_pPainter ? m_pPainter->device() : nullptr;
    const QFont font = m_pFont->ToQFont(pDevice);
    // With a painter the metrics are those of its device; without one Qt's default metrics for the
    // font serve.
    const QFontMetrics metrics = pDevice ? QFontMetrics(font, pDevice) : QFontMetrics(font);
    lpMetrics->tmHeight = lf.lfHeight;
    lpMetrics->tmAscent = metrics.ascent();
    lpMetrics->tmDescent = metrics.descent();
    // What the glyphs need beyond the nominal height: ascent 11 and descent 3 with height 12 give
    // 2. A negative difference is stored as 0.
    const LONG nInternal = metrics.ascent() + metrics.descent() - lf.lfHeight;
    lpMetrics->tmInternalLeading = nInternal < 1 ? 0 : nInternal;
    lpMetrics->tmExternalLeading = metrics.leading();
    lpMetrics->tmAveCharWidth = metrics.averageCharWidth();
    lpMetrics->tmMaxCharWidth = metrics.maxWidth();
    lpMetrics->tmWeight = lf.lfWeight;
    lpMetrics->tmOverhang = 0;
    lpMetrics->tmDigitizedAspectY = 0;
    lpMetrics->tmItalic = lf.lfItalic;
    lpMetrics->tmUnderlined = lf.lfUnderline;
    lpMetrics->tmStruckOut = lf.lfStrikeOut;
    lpMetrics->tmPitchAndFamily = lf.lfPitchAndFamily;
    lpMetrics->tmCharSet = 0;
    return TRUE;
}

// The CPaintDC constructor ignores its window and runs the plain CDC constructor, so it sets
// neither a painter nor a clip to the client area.
IMPLEMENT_DYNAMIC(CPaintDC, CDC)

CPaintDC::CPaintDC(CWnd*) {}

} // namespace tv
