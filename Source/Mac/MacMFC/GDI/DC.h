#pragma once
// The device context over one QPainter. It keeps the GDI state that QPainter
// lacks in this form (selected pen, brush and font, an origin added to every
// coordinate, a clip region of rectangles, the current position, text
// colours and alignment) and turns it into painter calls at each drawing
// operation. Coordinates are device pixels; shapes add 0.5 to land on
// pixel centres.

#include "Mac/MacMFC/GDI/GdiObject.h"

#include <memory>

class QImage;
class QPaintEvent;
class QPainter;

namespace tv {

class CBitmap;
class CWnd;

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    // No painter and no clipping.
    CDC();
    // The device context of a paint event: its fill starts transparent, and
    // with a window its no-clipping region is the window's client rectangle.
    CDC(CWnd* pWnd, QPainter* pPainter, QPaintEvent* pEvent);
    // Deletes the painter it holds.
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // The first live device context that draws with the painter, or null.
    static CDC* FromHandle(QPainter* pPainter);
    QPainter* GetPainter() const { return m_pPainter; }
    // Whether it serves a Qt paint event.
    bool IsPaintTime() const { return m_pPaintEvent != nullptr; }

    virtual void SetAttribDC(QPainter* pPainter);
    virtual void SetOutputDC(QPainter* pPainter);
    virtual void ReleaseAttribDC();
    // Clears the painter without deleting it.
    virtual void ReleaseOutputDC();
    // FALSE for null; the device context owns the painter afterwards.
    BOOL Attach(QPainter* pPainter);
    // Hands the painter back to the caller.
    QPainter* Detach();
    // Deletes the painter; FALSE without one.
    BOOL DeleteDC();
    // Paints into the bitmap's pixel buffer from now on, in place of the
    // painter held; FALSE without a buffer. The bitmap's pixmap follows
    // when the painting ends.
    BOOL BeginPaintOnBitmap(CBitmap* pBitmap);

    // Selection stores the object; each drawing operation applies it.
    CPen* SelectPen(CPen* pPen);
    CBrush* SelectBrush(CBrush* pBrush);
    virtual CFont* SelectFont(CFont* pFont);
    // Paints into the bitmap as BeginPaintOnBitmap does and answers the
    // bitmap painted before; null, changing nothing, for a bitmap without
    // pixel buffer.
    CBitmap* SelectBitmap(CBitmap* pBitmap);
    CPen* GetCurrentPen() const { return m_pPen; }
    CFont* GetCurrentFont() const { return m_pFont; }

    // Stored only: text never gets a background.
    int SetBkMode(int nBkMode);
    UINT SetTextAlign(UINT nFlags);
    virtual COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_crBkColor; }
    virtual COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_crTextColor; }

    // Each answers the previous origin.
    virtual CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrgPoint(POINT point);
    virtual CPoint OffsetViewportOrg(int nWidth, int nHeight);
    CPoint GetViewportOrg() const { return m_ptOrigin; }

    BOOL IsPrinting() const { return m_bPrinting; }
    // LOGPIXELSX and LOGPIXELSY of the painter's device; 0 for the rest.
    int GetDeviceCaps(int nIndex) const;
    COLORREF GetNearestColor(COLORREF crColor) const { return crColor; }
    // How drawing combines with the destination from now on: the R2_ mode as
    // the painter's raster operation (R2_COPYPEN plain drawing, R2_NOT
    // inverting the destination, R2_XORPEN the exclusive or with the pen).
    // Answers the previous mode; 0, changing nothing, for a mode outside
    // R2_BLACK .. R2_WHITE. A new clip region restores the painter's mode of
    // the previous one.
    int SetROP2(int nDrawMode);
    // The painter's brush becomes solid in its colour, opaque or transparent.
    void MakeBrushOpaque();
    void MakeBrushTransparent();

    // A copy of the region, or none for no clipping (the window's client
    // rectangle); TRUE.
    BOOL SelectClipRgn(CRgn* pRgn);
    BOOL IntersectClipRect(int x1, int y1, int x2, int y2);
    BOOL IntersectClipRect(const RECT* lpRect);
    virtual int GetClipBox(RECT* lpRect);

    CPoint MoveTo(int x, int y);
    CPoint MoveToPoint(POINT point);
    BOOL LineTo(int x, int y);
    BOOL LineToPoint(POINT point);
    // Fills |dx| - 1 by |dy| - 1 pixels and outlines them unless the pen is
    // PS_NULL; without a selected pen a thin black one.
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL RectangleRect(const RECT* lpRect);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(const RECT* lpRect);
    // Odd-even filled.
    BOOL Polygon(const POINT* lpPoints, int nCount);
    // Joined segments through the points with the selected pen; the current
    // position stays. FALSE for fewer than two points.
    BOOL Polyline(const POINT* lpPoints, int nCount);
    // One cubic segment through the first four points; FALSE for fewer.
    BOOL PolyBezier(const POINT* lpPoints, int nCount);
    void FrameRect(const RECT* lpRect, CBrush* pBrush);

    // The fills leave their brush set on the painter.
    void FillRect(const RECT* lpRect, CBrush* pBrush);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor);
    void FillSolidRect(const RECT* lpRect, COLORREF crColor);
    // The raster operation is not used: the brush fills.
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    // The rubber band of a drag.
    void DrawSelectionRect(const RECT* lpRect);
    // The source part of the bitmap (all of it for no or an all-zero
    // source) scaled into the destination, which the origin does not move.
    void DrawBitmap(const RECT* lpDest, CBitmap* pBitmap, const RECT* lpSource);
    // The same seen through: each destination pixel is multiplied by the
    // bitmap's, so white leaves the destination as it was and black covers
    // it (SRCAND on black and white).
    void DrawBitmapSeeThrough(const RECT* lpDest, CBitmap* pBitmap, const RECT* lpSource);

    // Text at (x, y) by the alignment flags, stretched to the font's
    // average width and turned by its orientation (0 or 900); never with a
    // background. Reads at most nCount bytes. TRUE.
    virtual BOOL TextOut(int x, int y, const char* lpszString, int nCount);
    BOOL TextOutString(int x, int y, const CString& str);
    // One line of the text up to its NUL in the rectangle, by the DT_
    // alignment flags, cut with "..." for DT_END_ELLIPSIS and clipped unless
    // DT_NOCLIP. The count is not used. 0.
    virtual int DrawText(const char* lpszString, int nCount, RECT* lpRect, UINT nFormat);
    int DrawTextString(const CString& str, RECT* lpRect, UINT nFormat);
    // The string with its baseline a font height below the rectangle's top;
    // x is taken as given. ETO_CLIPPED clips to the rectangle. 0.
    int ExtTextOut(int x, int y, UINT nOptions, const RECT* lpRect, const CString& str);
    // The width and the font's height as stored; (0, 0) without a font.
    CSize GetTextExtent(const CString& str) const;
    // The width of nCount bytes and the font's height as a positive number;
    // (0, 0) without a font.
    CSize GetTextExtent(const char* lpszString, int nCount) const;
    CSize GetTextExtentCount(const char* lpszString, int nCount) const;
    // FALSE without a font or with a font without face.
    BOOL GetTextMetrics(TEXTMETRIC* lpMetrics) const;

    BOOL m_bPrinting = FALSE;   // set by the print run

private:
    // Makes the painter clip to the region (restoring the save level of the
    // previous clip first); a region with the null flag leaves it unclipped.
    void ApplyClipRegion(const CRgn& region);
    // Deletes the painter held, then lets the bitmap painted into show what
    // was painted.
    void DeletePainter();
    void ApplyPen() const;
    void ApplyBrush() const;
    // The pen text is drawn with: thin and solid in the text colour.
    QPen TextPen() const;

    QPainter* m_pPainter = nullptr;         // owned while set
    QPainter* m_pAttribPainter = nullptr;   // for attribute queries
    QPaintEvent* m_pPaintEvent = nullptr;
    CWnd* m_pWnd = nullptr;
    CPen* m_pPen = nullptr;
    CBrush* m_pBrush = nullptr;
    CFont* m_pFont = nullptr;
    CRgn m_clipRgn;
    bool m_bClipSaved = false;   // a clip level is pushed on the painter
    int m_nBkMode = OPAQUE;
    int m_nDrawMode = R2_COPYPEN;
    COLORREF m_crTextColor = 0;
    COLORREF m_crBkColor = 0xFFFFFF;
    UINT m_nTextAlign = TA_TOP | TA_LEFT;
    CPoint m_ptCurrent;   // origin included
    CPoint m_ptOrigin;
    CBitmap* m_pTargetBitmap = nullptr;       // painted into, when set
    std::unique_ptr<QImage> m_pTargetImage;   // over the bitmap's pixel buffer
};

// A device context without painter and without window.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* pWnd);
};

} // namespace tv
