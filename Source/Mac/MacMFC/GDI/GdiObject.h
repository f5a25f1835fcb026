#pragma once
// GDI drawing objects over their Qt counterparts: pens, brushes, fonts (a
// LOGFONT record) and clip regions. A created object's handle is its own
// address; an empty object has a null handle.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"

#include <QBrush>
#include <QPen>

#include <vector>

class QFont;
class QPaintDevice;
class QPainter;

namespace tv {

// COLORREF 0xTTBBGGRR is QColor(RR, GG, BB, 255 - TT).
QColor ColorFromColorRef(COLORREF color);
COLORREF ColorRefFromColor(const QColor& color);

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override = default;
    // A copy would carry the other object's address as its handle.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // FALSE for a null handle.
    BOOL Attach(HGDIOBJ hObject);
    // Empties the object; TRUE when it held a handle.
    BOOL Detach();
    // FALSE unless a class has stock objects of the index.
    virtual BOOL CreateStockObject(int nIndex);

protected:
    void SetOwnHandle() { m_hObject = static_cast<CGdiObject*>(this); }

    HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor);

    // PS_DASH and PS_DOT draw dashed and dotted, PS_NULL draws nothing and
    // every other style solid; the width is at least 0.9.
    void CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    // The same from the record; leaves the handle as it was. FALSE for null.
    BOOL CreatePenIndirect(const LOGPEN* pLogPen);
    // Style, the width truncated (in x and y) and the opaque colour.
    BOOL GetLogPen(LOGPEN* pLogPen) const;
    // NULL_PEN only.
    BOOL CreateStockObject(int nIndex) override;

    int GetStyle() const { return m_nStyle; }
    const QPen& GetQPen() const { return m_pen; }

private:
    void SetStyleAndWidth(int nPenStyle, double fWidth);

    int m_nStyle = PS_SOLID;
    double m_fWidth = 1.0;
    QPen m_pen;
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    // No fill.
    CBrush();
    explicit CBrush(COLORREF crColor);

    BOOL CreateSolidBrush(COLORREF crColor);

    const QBrush& GetQBrush() const { return m_brush; }

private:
    QBrush m_brush;
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    CFont();
    ~CFont() override = default;

    static CFont* FromHandle(HGDIOBJ hFont) { return static_cast<CFont*>(static_cast<CGdiObject*>(hFont)); }

    // The face is cut to LF_FACESIZE - 1 bytes.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename);
    // Copies the whole record; the face name always ends in a NUL. FALSE for
    // null.
    BOOL CreateFontIndirect(const LOGFONT* pLogFont);
    BOOL GetLogFont(LOGFONT* pLogFont) const;
    // With a null buffer the record's size; 0 when the buffer is too small;
    // else copies the record and answers 1.
    virtual int GetObject(int nCount, void* lpObject) const;
    // ANSI_VAR_FONT and DEFAULT_GUI_FONT: "Arial" of height -10.
    BOOL CreateStockObject(int nIndex) override;

    const LOGFONT& GetRecord() const { return m_logFont; }
    BOOL IsSymbolFont() const { return m_logFont.lfCharSet == SYMBOL_CHARSET; }

    // The QFont for a device: the weight rounded up to the next hundred and
    // |lfHeight| pixels at the device's vertical resolution.
    QFont ToQFont(QPaintDevice* pDevice) const;
    // The record of a QFont on a device, with a negative character height.
    // FALSE without a device.
    BOOL FromQFont(const QFont& font, QPaintDevice* pDevice);
    void ApplyToPainter(QPainter* pPainter) const;

    // Text in this font: a symbol font shows byte b as U+F000 + b, any
    // other font reads the bytes as UTF-8.
    QString DecodeText(const char* lpszText, int nLength) const;
    // The advance of the text on the painter's device, remembered per
    // font record, device resolution and text.
    int TextWidth(QPainter* pPainter, const char* lpszText, int nLength) const;
    // The advance as the font metrics give it, never remembered.
    int MeasureTextWidth(QPaintDevice* pDevice, const char* lpszText, int nLength) const;
    // The bytes of the longest prefix, ending on a whole character, that is
    // no wider than nMaxWidth.
    int FitCount(QPainter* pPainter, const char* lpszText, int nLength, int nMaxWidth) const;

private:
    LOGFONT m_logFont;
};

// "<face> Bold Italic", "<face> Italic", "<face> Bold" or the face.
CString StyledFaceName(const CString& face, BOOL bItalic, BOOL bBold);

// A list of rectangles, or for a simple region only its bounds. The null
// flag means the region stands for no clipping.
class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    CRgn() = default;
    ~CRgn() override = default;

    // The normalised rectangle; the null flag is kept.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(const RECT* lpRect);
    // Copies bounds and rectangles, not the null flag; a null source sets the
    // null flag instead. Answers the region's type.
    int CopyRgn(const CRgn* pRgnSrc);
    // Clips every rectangle (or the bounds) to the rectangle; a region that
    // stood for no clipping becomes the rectangle. Clears the null flag.
    void IntersectWithRect(const RECT* lpRect);
    // The bounds or the union of the rectangles; NULLREGION while the null
    // flag is set.
    int GetRgnBox(RECT* lpRect) const;
    // Only RGN_OR: the rectangles of a and then of b (a simple region adds
    // its bounds); COMPLEXREGION. Other modes change nothing and answer 0.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);

    BOOL HasNullFlag() const { return m_bNull; }
    void SetNullFlag(BOOL bNull) { m_bNull = bNull; }
    const std::vector<CRect>& GetRects() const { return m_rects; }
    const CRect& GetBounds() const { return m_bounds; }

private:
    void AppendRectsTo(std::vector<CRect>& rects) const;

    std::vector<CRect> m_rects;   // empty for a simple region
    CRect m_bounds;
    BOOL m_bNull = FALSE;
};

} // namespace tv
