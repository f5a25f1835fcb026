/*
 * Turns GDI descriptions of pens, brushes, fonts and clip regions into values Qt can draw with,
 * and back again where a caller asks for the record. Pens and brushes keep a ready Qt object,
 * while a font keeps its LOGFONT and builds a QFont for a given device whenever it is applied or
 * measured. Text widths pass through one cache shared by all threads, whose key holds what the
 * conversion and the decoding read, so the key must change along with them. A region is either
 * bare bounds or a list of rectangles, with a separate null flag that its creation leaves alone.
 */
#include "Mac/MacMFC/GDI/GdiObject.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tv {

namespace {

// Keeps a requested width of 0 from reaching Qt, where it would mean a cosmetic pen that ignores
// the painter's scale.
constexpr double kMinPenWidth = 0.9;
// The resolution assumed for a font measured without a device.
constexpr int kFallbackDpi = 96;

int LogicalDpiY(const QPaintDevice* pDevice)
{
    return pDevice ? pDevice->logicalDpiY() : kFallbackDpi;
}

// Measured widths by font, device resolution and text; emptied when it
// reaches the limit. Shared by every thread that measures.
constexpr size_t TEXT_WIDTH_CACHE_LIMIT = 16384;

// The mutex guards the map; TextWidth holds it for the lookup and for the insertion, but not while
// it measures.
struct TextWidthCache {
    std::mutex mutex;
    std::unordered_map<std::string, int> widths;
};

TextWidthCache& SharedTextWidthCache()
{
    // Built on first use; C++ makes that initialisation happen once even when several threads
    // arrive together.
    static TextWidthCache cache;
    return cache;
}

// Adds the raw bytes of the number. Each number takes the same length, so the key needs no
// separators between them.
void AppendKeyValue(std::string& key, long nValue)
{
    key.append(reinterpret_cast<const char*>(&nValue), sizeof(nValue));
}

// What ToQFont and DecodeText read of the record, the device's kind and
// resolution, then the text's bytes.
std::string TextWidthKey(const LOGFONT& record, const QPaintDevice* pDevice, const char* lpszText, int nLength)
{
    std::string key;
    // The character set counts as symbol or not, because DecodeText makes no finer distinction.
    // lfWidth and the orientation are left out since ToQFont ignores them. A field that ToQFont
    // starts to use has to be added here, or fonts that differ in it would share a width.
    for (long nValue : {static_cast<long>(record.lfHeight), static_cast<long>(record.lfWeight),
                        static_cast<long>(record.lfItalic), static_cast<long>(record.lfUnderline),
                        static_cast<long>(record.lfStrikeOut), static_cast<long>(record.lfCharSet == SYMBOL_CHARSET),
                        static_cast<long>(pDevice ? pDevice->devType() : -1),
                        static_cast<long>(pDevice ? pDevice->logicalDpiX() : 0), static_cast<long>(LogicalDpiY(pDevice))})
        AppendKeyValue(key, nValue);
    // Bounded by the array's size, so a face that fills the array without a NUL is not read past
    // its end.
    key.append(record.lfFaceName, strnlen(record.lfFaceName, LF_FACESIZE));
    // Ends the face, which holds no NUL itself, so that face "A" with text "BC" and face "AB" with
    // text "C" get different keys.
    key.push_back('\0');
    if (lpszText && nLength > 0)
        key.append(lpszText, static_cast<size_t>(nLength));
    return key;
}

Qt::PenStyle QtPenStyle(int nPenStyle)
{
    switch (nPenStyle) {
    case PS_DASH:
        return Qt::DashLine;
    case PS_DOT:
        return Qt::DotLine;
    case PS_NULL:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

bool IsUtf8Continuation(char ch)
{
    // UTF-8 continuation bytes have the form 10xxxxxx. In the two bytes C3 A9, A9 & C0 is 80 and
    // matches, while the lead byte C3 gives C0 and does not.
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

} // namespace

QColor ColorFromColorRef(COLORREF color)
{
    // Red sits in the lowest byte, and the top byte is transparency, the reverse of Qt's alpha.
    // 0x000000FF becomes opaque red, and a top byte of 0x80 gives alpha 127.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255 - ((color >> 24) & 0xFF));
}

COLORREF ColorRefFromColor(const QColor& color)
{
    // The exact reverse of ColorFromColorRef; an opaque colour gets a top byte of 0 and so equals
    // a plain RGB value.
    return static_cast<COLORREF>(color.red()) | static_cast<COLORREF>(color.green()) << 8 |
           static_cast<COLORREF>(color.blue()) << 16 | static_cast<COLORREF>(255 - color.alpha()) << 24;
}

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

BOOL CGdiObject::Detach()
{
    const BOOL bHeld = m_hObject != nullptr;
    m_hObject = nullptr;
    return bHeld;
}

BOOL CGdiObject::CreateStockObject(int)
{
    return FALSE;
}

IMPLEMENT_DYNAMIC(CPen, CGdiObject)

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    CreatePen(nPenStyle, nWidth, crColor);
}

void CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    // Starting from a fresh QPen drops whatever an earlier creation set; style and width are then
    // filled in from the arguments.
    m_pen = QPen(ColorFromColorRef(crColor));
    SetStyleAndWidth(nPenStyle, nWidth);
    SetOwnHandle();
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pLogPen)
{
    if (!pLogPen)
        return FALSE;
    m_pen = QPen(ColorFromColorRef(pLogPen->lopnColor));
    SetStyleAndWidth(static_cast<int>(pLogPen->lopnStyle), pLogPen->lopnWidth.x);
    return TRUE;
}

BOOL CPen::GetLogPen(LOGPEN* pLogPen) const
{
    if (!pLogPen)
        return FALSE;
    const QColor color = m_pen.color();
    pLogPen->lopnStyle = static_cast<UINT>(m_nStyle);
    // Truncation gives back a width of 0 for a pen created with 0: it is held as 0.9 and reported
    // as 0.
    pLogPen->lopnWidth.x = static_cast<LONG>(m_fWidth);
    pLogPen->lopnWidth.y = static_cast<LONG>(m_fWidth);
    pLogPen->lopnColor = ColorRefFromColor(color) & 0xFFFFFF;
    return TRUE;
}

BOOL CPen::CreateStockObject(int nIndex)
{
    if (nIndex != NULL_PEN)
        return FALSE;
    // Changes the style alone; width and colour stay as they were.
    m_nStyle = PS_NULL;
    m_pen.setStyle(Qt::NoPen);
    SetOwnHandle();
    return TRUE;
}

void CPen::SetStyleAndWidth(int nPenStyle, double fWidth)
{
    // Keeps the style as requested, so GetStyle and GetLogPen report it even where QtPenStyle
    // falls back to a solid line.
    m_nStyle = nPenStyle;
    m_fWidth = std::max(fWidth, kMinPenWidth);
    m_pen.setWidthF(m_fWidth);
    m_pen.setStyle(QtPenStyle(nPenStyle));
}

IMPLEMENT_DYNAMIC(CBrush, CGdiObject)

CBrush::CBrush() : m_brush(Qt::NoBrush) {}

CBrush::CBrush(COLORREF crColor)
{
    CreateSolidBrush(crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_brush.setStyle(Qt::SolidPattern);
    m_brush.setColor(ColorFromColorRef(crColor));
    SetOwnHandle();
    return TRUE;
}

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

CFont::CFont() : m_logFont{} {}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
{
    // Clearing the record first also zeroes the face array. The copy below writes at most
    // LF_FACESIZE - 1 bytes, so the last byte remains a terminating NUL.
    m_logFont = LOGFONT{};
    m_logFont.lfHeight = nHeight;
    m_logFont.lfWidth = nWidth;
    m_logFont.lfEscapement = nEscapement;
    m_logFont.lfOrientation = nOrientation;
    m_logFont.lfWeight = nWeight;
    m_logFont.lfItalic = bItalic;
    m_logFont.lfUnderline = bUnderline;
    m_logFont.lfStrikeOut = cStrikeOut;
    m_logFont.lfCharSet = nCharSet;
    m_logFont.lfOutPrecision = nOutPrecision;
    m_logFont.lfClipPrecision = nClipPrecision;
    m_logFont.lfQuality = nQuality;
    m_logFont.lfPitchAndFamily = nPitchAndFamily;
    if (lpszFacename)
        std::strncpy(m_logFont.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    SetOwnHandle();
    return TRUE;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* pLogFont)
{
    if (!pLogFont)
        return FALSE;
    m_logFont = *pLogFont;
    // Stored records come from files and settings: the face is read as a
    // C string later.
    m_logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    SetOwnHandle();
    return TRUE;
}

BOOL CFont::GetLogFont(LOGFONT* pLogFont) const
{
    if (!pLogFont)
        return FALSE;
    *pLogFont = m_logFont;
    return TRUE;
}

int CFont::GetObject(int nCount, void* lpObject) const
{
    if (!lpObject)
        return static_cast<int>(sizeof(LOGFONT));
    if (nCount < static_cast<int>(sizeof(LOGFONT)))
        return 0;
    std::memcpy(lpObject, &m_logFont, sizeof(LOGFONT));
    return 1;
}

BOOL CFont::CreateStockObject(int nIndex)
{
    if (nIndex != ANSI_VAR_FONT && nIndex != DEFAULT_GUI_FONT)
        return FALSE;
    return CreateFont(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

QFont CFont::ToQFont(QPaintDevice* pDevice) const
{
    QFont font;
    font.setFamily(QString::fromUtf8(m_logFont.lfFaceName));
    if (m_logFont.lfWeight > 0) {
        // Rounds up to a hundred and caps at 900: 400 stays 400, 650 gives 749 / 100 * 100 = 700,
        // and 950 would give 1000 and becomes 900. A weight of 0 or less leaves Qt's default.
        const int nWeight = std::min(900, (m_logFont.lfWeight + 99) / 100 * 100);
        font.setWeight(static_cast<QFont::Weight>(nWeight));
    }
    // The sign of lfHeight is dropped, so cell and character heights are treated alike. A height
    // of -16 at 96 dpi becomes 16 * 72 / 96 = 12 points.
    const double fPixels = static_cast<double>(std::llabs(m_logFont.lfHeight));
    // Height 0 leaves the default size (Qt refuses a size of 0).
    if (fPixels > 0)
        font.setPointSizeF(fPixels * 72.0 / LogicalDpiY(pDevice));
    font.setItalic(m_logFont.lfItalic != 0);
    font.setUnderline(m_logFont.lfUnderline != 0);
    font.setStrikeOut(m_logFont.lfStrikeOut != 0);
    return font;
}

BOOL CFont::FromQFont(const QFont& font, QPaintDevice* pDevice)
{
    if (!pDevice)
        return FALSE;
    m_logFont = LOGFONT{};
    const QByteArray face = font.family().toUtf8();
    // The record was just zeroed and one byte is held back, so the face ends in a NUL even when it
    // is cut.
    std::memcpy(m_logFont.lfFaceName, face.constData(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
    const int nWeight = font.weight();
    // Only the round weights from 100 to 900 are kept; 450, for instance, is stored as FW_NORMAL.
    const bool bStandard = nWeight % 100 == 0 && nWeight >= 100 && nWeight <= 900;
    m_logFont.lfWeight = bStandard ? nWeight : FW_NORMAL;
    // Reverses the conversion in ToQFont and drops the fraction: 12 points at 96 dpi give -16, and
    // 10 points give 13.33 and so -13.
    m_logFont.lfHeight = -static_cast<LONG>(std::fabs(pDevice->logicalDpiY() * font.pointSizeF() / 72.0));
    m_logFont.lfItalic = font.italic() ? 1 : 0;
    m_logFont.lfUnderline = font.underline() ? 1 : 0;
    m_logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    SetOwnHandle();
    return TRUE;
}

void CFont::ApplyToPainter(QPainter* pPainter) const
{
    // Sized for the painter's own device, so the font has to be applied again when the painter
    // changes device. The painter must not be null.
    pPainter->setFont(ToQFont(pPainter->device()));
}

QString CFont::DecodeText(const char* lpszText, int nLength) const
{
    if (!lpszText || nLength <= 0)
        return QString();
    if (!IsSymbolFont())
        return QString::fromUtf8(lpszText, nLength);
    QString text;
    text.reserve(nLength);
    // The unsigned cast keeps bytes from 0x80 up from being sign-extended: 0xB7 becomes U+F0B7.
    for (int i = 0; i < nLength; ++i)
        text.append(QChar(0xF000 + static_cast<unsigned char>(lpszText[i])));
    return text;
}

int CFont::TextWidth(QPainter* pPainter, const char* lpszText, int nLength) const
{
    QPaintDevice* pDevice = pPainter ? pPainter->device() : nullptr;
    const std::string key = TextWidthKey(m_logFont, pDevice, lpszText, nLength);
    TextWidthCache& cache = SharedTextWidthCache();
    {
        const std::lock_guard<std::mutex> lock(cache.mutex);
        const auto found = cache.widths.find(key);
        if (found != cache.widths.end())
            return found->second;
    }
    // Measured without the lock, so that other threads can go on using the cache. Two threads may
    // measure the same text at once; the second emplace then leaves the first entry in place.
    const int nWidth = MeasureTextWidth(pDevice, lpszText, nLength);
    const std::lock_guard<std::mutex> lock(cache.mutex);
    // Drops the whole cache rather than single entries. Widths are returned as numbers, not as
    // references into the map, so no caller is affected.
    if (cache.widths.size() >= TEXT_WIDTH_CACHE_LIMIT)
        cache.widths.clear();
    cache.widths.emplace(key, nWidth);
    return nWidth;
}

int CFont::MeasureTextWidth(QPaintDevice* pDevice, const char* lpszText, int nLength) const
{
    const QFont font = ToQFont(pDevice);
    const QString text = DecodeText(lpszText, nLength);
    // With a device the metrics follow its resolution, matching the one ToQFont used for the size.
    return pDevice ? QFontMetrics(font, pDevice).horizontalAdvance(text) : QFontMetrics(font).horizontalAdvance(text);
}

int CFont::FitCount(QPainter* pPainter, const char* lpszText, int nLength, int nMaxWidth) const
{
    // Stays 0 when not even the first character fits. The loop tries the whole text instead of
    // stopping at the first prefix that is too wide, so a longer prefix that measures narrower
    // still counts. Each try goes through TextWidth and so leaves an entry in the shared cache.
    int nFit = 0;
    for (int n = 1; n <= nLength; ++n) {
        // A prefix that ends inside a character would show a broken one.
        if (!IsSymbolFont() && n < nLength && IsUtf8Continuation(lpszText[n]))
            continue;
        if (TextWidth(pPainter, lpszText, n) <= nMaxWidth)
            nFit = n;
    }
    return nFit;
}

CString StyledFaceName(const CString& face, BOOL bItalic, BOOL bBold)
{
    CString name(face);
    if (bBold)
        name += " Bold";
    if (bItalic)
        name += " Italic";
    return name;
}

IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    // Accepts the corners in either order: (10, 20, 5, 8) is stored as (5, 8, 10, 20). Emptying
    // the list makes the region simple again.
    m_bounds = CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    m_rects.clear();
    SetOwnHandle();
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* lpRect)
{
    if (!lpRect)
        return FALSE;
    return CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    if (!pRgnSrc) {
        // Bounds and rectangles keep their old values beneath the flag.
        m_bNull = TRUE;
        return NULLREGION;
    }
    m_bounds = pRgnSrc->m_bounds;
    m_rects = pRgnSrc->m_rects;
    return m_rects.empty() ? SIMPLEREGION : COMPLEXREGION;
}

void CRgn::IntersectWithRect(const RECT* lpRect)
{
    if (!lpRect)
        return;
    // No clipping means there is nothing to intersect with, so a leftover list is dropped and the
    // rectangle becomes the bounds.
    if (m_bNull) {
        m_rects.clear();
        m_bounds = *lpRect;
    } else if (m_rects.empty()) {
        m_bounds.IntersectRect(m_bounds, *lpRect);
    } else {
        // Rectangles that fall outside become empty but stay in the list. Removing them could
        // leave the list empty, and the region would then count as simple and fall back to its
        // bounds.
        for (CRect& rect : m_rects)
            rect.IntersectRect(rect, *lpRect);
    }
    m_bNull = FALSE;
}

int CRgn::GetRgnBox(RECT* lpRect) const
{
    CRect box = m_bounds;
    // With a list present the stored bounds are ignored, since CombineRgn fills the list without
    // updating them.
    if (!m_rects.empty()) {
        box.SetRectEmpty();
        for (const CRect& rect : m_rects)
            box.UnionRect(box, rect);
    }
    if (lpRect)
        *lpRect = box;
    // The box has already been handed out by now, so the caller gets a rectangle together with
    // NULLREGION.
    if (m_bNull)
        return NULLREGION;
    return m_rects.empty() ? SIMPLEREGION : COMPLEXREGION;
}

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    if (nCombineMode != RGN_OR)
        return 0;
    // Collected in a local list, so that this region may itself be one of the operands.
    // Overlapping rectangles are not merged.
    std::vector<CRect> rects;
    if (pRgn1)
        pRgn1->AppendRectsTo(rects);
    if (pRgn2)
        pRgn2->AppendRectsTo(rects);
    m_rects = std::move(rects);
    return COMPLEXREGION;
}

void CRgn::AppendRectsTo(std::vector<CRect>& rects) const
{
    if (m_rects.empty())
        rects.push_back(m_bounds);
    else
        rects.insert(rects.end(), m_rects.begin(), m_rects.end());
}

} // namespace tv
