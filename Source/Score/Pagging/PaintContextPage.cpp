// The page, system and staff routines of the paint context.

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Score/ChunkTextList.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/TextDataDrawer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tv {

namespace {

// The title, composer, staff name and lyric kinds double as style numbers for TextStyleColor, so a
// kind and its style must keep the same value.
constexpr int kTitleKind = 2;
constexpr int kComposerKind = 3;
constexpr int kStaffNameKind = 4;
constexpr int kLyricKind = 1;
// Message rows are counted in device units and do not follow the zoom.
constexpr int kMessageRowHeight = 20;
constexpr int kMultiRestCountStep = 0x8009;
constexpr int kMultiRestCountSlot = 7;

CChunkTextList TextList(const CString& strText, int nKind)
{
    // The text is decoded to code points first, so a character of several bytes counts as one in
    // the layout.
    return CChunkTextList(Utf8ToUtf32(strText.GetString()), nKind);
}

} // namespace

// Glyph size follows the current staff's line spacing, so the staff must be made current first.
// Several methods leave another size behind, which is why this is called before each use and not
// once per page.
void CPaintContext::PrepareStaffFonts()
{
    Prepare(m_pDC, GetStaffLineSpacing(), m_nTextSpacing, m_dZoom);
}

void CPaintContext::PrepareTempoFonts()
{
    // Tempo marks use three quarters of the staff size, rounded down: a spacing of 10 gives 7.
    Prepare(m_pDC, GetStaffLineSpacing() * 3 / 4, m_nTextSpacing, m_dZoom);
}

COLORREF CPaintContext::TextStyleColor(int nStyle) const
{
    // Without a style manager the text falls back to 0, which is black.
    return m_pTextStyles != nullptr ? m_pTextStyles->GetStyle(nStyle).crColor : 0;
}

// The four margins are score distances measured inwards from the page's edges. A page that is not
// in m_pageByKey draws nothing.
void CPaintContext::DrawPageMargins(const CLayoutPage* pPage, int nTop, int nBottom, int nLeft, int nRight)
{
    const auto it = m_pageByKey.find(pPage);
    if (m_pDC == nullptr || it == m_pageByKey.end())
        return;
    const tagPaintPageRecord& page = m_pages[static_cast<size_t>(it->second)];
    const int x0 = ToDevice(page.left + nLeft);
    const int y0 = ToDevice(page.top + nTop);
    const int x1 = x0 + ToDevice(page.right - page.left - nLeft - nRight);
    const int y1 = y0 + ToDevice(page.bottom - page.top - nTop - nBottom);
    const COLORREF c = GetRoleColor(ROLE_MARGINS);
    // The single PopColors at the end answers for these three pushes together, so none of them can
    // be dropped alone, although only the pen shows here.
    PushPen(c, 0, PS_SOLID);
    PushBrush(c);
    PushTextColor(c);
    m_pDC->MoveTo(x0, y0);
    m_pDC->LineTo(x0, y1);
    m_pDC->LineTo(x1, y1);
    m_pDC->LineTo(x1, y0);
    m_pDC->LineTo(x0, y0);
    PopColors(1);
}

void CPaintContext::DrawPageNumber(const CLayoutPage* pPage, BOOL bAtTop, int nMargin, int nLeftMargin,
                                   int nRightMargin, int nAlignment, int nNumber)
{
    const auto it = m_pageByKey.find(pPage);
    if (it == m_pageByKey.end())
        return;
    const tagPaintPageRecord& page = m_pages[static_cast<size_t>(it->second)];
    PushPen(m_crDefault, 0, PS_SOLID);
    PushBrush(m_crDefault);
    PushTextColor(m_crDefault);
    // Sixteen bytes are enough for any 32-bit number: the longest, with its sign, takes 11
    // characters and the terminator.
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%i", nNumber);
    // The size depends on the zoom alone, so page numbers look the same whatever staves the page
    // holds.
    const int nSize = static_cast<int>(m_dZoom * 1000 / 100);
    Prepare(m_pDC, nSize, nSize, m_dZoom);
    // nMargin counts down from the top edge or up from the bottom edge, depending on bAtTop.
    const int y = bAtTop ? ToDevice(nMargin + page.top) : ToDevice(page.bottom - nMargin);
    const int g = ToDevice(nLeftMargin + page.left);
    const int o = g + ToDevice(page.right - page.left - nLeftMargin - nRightMargin);
    // The sign of nAlignment chooses the left margin, the right margin or, for zero, the middle
    // between the two margins.
    if (nAlignment < 0)
        DrawTextLeft(g, y, SLOT_PAGE_NUMBERS, szNumber);
    else if (nAlignment > 0)
        DrawTextRight(o, y, SLOT_PAGE_NUMBERS, szNumber);
    else
        DrawTextCentered((g + o) / 2, y, SLOT_PAGE_NUMBERS, szNumber);
    PopColors(1);
}

void CPaintContext::DrawPageText(int nKind, int nStyle, int nOffset, const CString& strText, BOOL bRightAligned)
{
    const tagPaintPageRecord* pPage = PageAt(m_nCurrentPage);
    if (pPage == nullptr)
        return;
    const CChunkTextList text = TextList(strText, nKind);
    // The drawer is given a pointer to the text, so the text list has to live as long as the
    // drawer does.
    CTextDataDrawer drawer(m_pDC, &text, m_pTextStyles, m_dZoom, false);
    const int w = drawer.GetLineExtent(0);
    const int h = drawer.GetTotalHeight();
    PushTextColor(TextStyleColor(nStyle));
    // The width of the first line alone decides the place. Right-aligned text ends at the right
    // margin, whereas centred text uses the middle of the whole page and takes no notice of the
    // margins.
    const int x = bRightAligned ? ToDevice(pPage->right - pPage->rightMargin) - w
                                : static_cast<int>((pPage->left + pPage->right) / 2 * m_dZoom / 100) - w / 2;
    // Taking off the height makes nOffset the place of the text's lower edge, so text of several
    // lines grows upwards.
    drawer.Draw(x, ToDevice(pPage->topMargin + pPage->top + nOffset) - h);
    PopTextColors(1);
}

void CPaintContext::DrawPageTitle(int nOffset, const CString& strText)
{
    DrawPageText(kTitleKind, kTitleKind, nOffset, strText, FALSE);
}

void CPaintContext::DrawPageComposer(int nOffset, const CString& strText)
{
    DrawPageText(kComposerKind, kComposerKind, nOffset, strText, TRUE);
}

void CPaintContext::DrawPageImage(const CLayoutPage* pPage, CBitmap* pBitmap, const RECT*)
{
    const auto it = m_pageByKey.find(pPage);
    if (m_pDC == nullptr || pBitmap == nullptr || it == m_pageByKey.end())
        return;
    const tagPaintPageRecord& page = m_pages[static_cast<size_t>(it->second)];
    const CSize size = pBitmap->GetSize();
    const CPoint origin = m_pDC->GetViewportOrg();
    // The viewport origin is added by hand here, so the destination is already in the coordinates
    // of the device and not of the page. The bitmap keeps its own pixel size and is not scaled by
    // the zoom.
    const int x = origin.x + ToDevice(page.left);
    const int y = origin.y + ToDevice(page.top);
    const RECT dest{x, y, x + size.cx, y + size.cy};
    const RECT source{0, 0, size.cx, size.cy};
    m_pDC->DrawBitmap(&dest, pBitmap, &source);
}

void CPaintContext::DrawPageMessage(const CLayoutPage* pPage, const CString& strText, const RECT* pClip)
{
    const auto it = m_pageByKey.find(pPage);
    if (m_pDC == nullptr || it == m_pageByKey.end())
        return;
    const tagPaintPageRecord& page = m_pages[static_cast<size_t>(it->second)];
    const int x = ToDevice(page.left);
    const int top = ToDevice(page.top);
    int right = x + ToDevice(page.right - page.left);
    int bottom = top + ToDevice(page.bottom - page.top);
    // The clip can only pull in the right and bottom edges; the text still starts at the page's
    // left edge.
    if (pClip != nullptr) {
        right = std::min(right, static_cast<int>(pClip->right));
        bottom = std::min(bottom, static_cast<int>(pClip->bottom));
    }
    const std::string_view text(strText.GetString(), static_cast<size_t>(strText.GetLength()));
    int y = top + kMessageRowHeight;
    size_t nStart = 0;
    // The end of the text counts as a break, and stepping past it ends the loop. For A, CR, LF, B
    // the pieces are A, an empty one and B.
    while (nStart <= text.size() && y < bottom) {
        const size_t nEnd = std::min(text.find_first_of("\r\n", nStart), text.size());
        // Empty pieces take no row, so CR LF counts as one break, and blank lines in the message
        // disappear.
        if (nEnd > nStart) {
            RECT row{x, y, right, y + kMessageRowHeight};
            m_pDC->DrawTextString(CString(std::string(text.substr(nStart, nEnd - nStart)).c_str()), &row, DT_VCENTER);
            y += kMessageRowHeight;
        }
        nStart = nEnd + 1;
    }
}

void CPaintContext::DrawSystemBracket(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast)
{
    SetCurrentStaff(pFirst);
    const tagStaffRowRecord* pTop = GetCurrentRow();
    if (pTop == nullptr)
        return;
    // The first row's values are copied before the last row becomes current, which it still is on
    // return.
    const int x = ToDevice(pTop->xOrigin);
    const int nTop = pTop->topY;
    SetCurrentStaff(pLast);
    const tagStaffRowRecord* pBottom = GetCurrentRow();
    DrawSystemBracketAt(x, nTop, pBottom->topY + StaffHeight(*pBottom));
}

void CPaintContext::DrawSystemBracketAt(int x, int nTop, int nBottom)
{
    if (m_pDC == nullptr)
        return;
    PushColor(COLOR_FULL, -1, 0);
    const int t = Thickness(274);
    // The bar is one t thick and stands two t left of the staves: with x = 100 and t = 3 it runs
    // from 91 to 94.
    m_pDC->Rectangle(x - 3 * t, nTop, x - 2 * t, nBottom);
    // The hooks have a size of their own and not that of the staff, so they fit the bar whatever
    // the line spacing. The next staff glyph needs PrepareStaffFonts again.
    Prepare(m_pDC, Thickness(914), m_nTextSpacing, m_dZoom);
    DrawBracketEnd(TRUE, x - 3 * t, nTop);
    DrawBracketEnd(FALSE, x - 3 * t, nBottom);
    PopColors(1);
}

void CPaintContext::DrawSystemBrace(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast, BOOL bShift)
{
    SetCurrentStaff(pFirst);
    const tagStaffRowRecord* pTop = GetCurrentRow();
    if (m_pDC == nullptr || pTop == nullptr)
        return;
    const int nTop = pTop->topY;
    int x = ToDevice(pTop->xOrigin);
    SetCurrentStaff(pLast);
    const tagStaffRowRecord* pBottom = GetCurrentRow();
    const int nBottom = pBottom->topY + StaffHeight(*pBottom);
    // The bracket reaches out to three t left of the origin, so a shift of four clears it.
    if (bShift)
        x -= 4 * Thickness(274);

    LOGFONT record{};
    // A negative height asks for the size of the characters and not of the whole cell. The brace
    // must span the system, and the factor makes up for its glyph being shorter than the font: 90
    // units ask for 100.
    record.lfHeight = -MulDiv(nBottom - nTop, 10, 9);
    record.lfWidth = ToDevice(1524);
    // The record starts out zeroed and one byte is held back, so the name always has its
    // terminator.
    std::strncpy(record.lfFaceName, "Times New Roman", LF_FACESIZE - 1);
    CFont font;
    if (!font.CreateFontIndirect(&record))
        return;
    CFont* pPrevious = m_pDC->SelectFont(&font);
    m_pDC->SetBkMode(TRANSPARENT);
    // With this alignment x is the brace's right edge and y its baseline. Raising y by the descent
    // puts the font's lower limit at nBottom.
    m_pDC->SetTextAlign(TA_BASELINE | TA_RIGHT);
    TEXTMETRIC metrics{};
    m_pDC->GetTextMetrics(&metrics);
    m_pDC->TextOut(x, nBottom - metrics.tmDescent, "{", 1);
    // The old font must be selected again before the local one is destroyed, as GDI does not
    // delete a font that is still in use.
    m_pDC->SelectFont(pPrevious);
}

void CPaintContext::DrawStaffName(const CLayoutStaffRow* pRow, const CString& strText, int nXOffset,
                                  BOOL bAbbreviated)
{
    SetCurrentStaff(pRow);
    const tagStaffRowRecord* pRecord = GetCurrentRow();
    const tagPaintPageRecord* pPage = PageAt(m_nCurrentPage);
    if (pRecord == nullptr || pPage == nullptr)
        return;
    const CChunkTextList text = TextList(strText, kStaffNameKind);
    // Abbreviated names are drawn at three quarters of the zoom; their offset from the page's edge
    // still uses the full one.
    CTextDataDrawer drawer(m_pDC, &text, m_pTextStyles, bAbbreviated ? m_dZoom * 0.75 : m_dZoom, false);
    PushTextColor(TextStyleColor(kStaffNameKind));
    // The name is centred on the staff's height: topY 100, height 40 and a text 20 high give a y
    // of 110.
    drawer.Draw(ToDevice(nXOffset + pPage->left),
                (StaffHeight(*pRecord) + 2 * pRecord->topY) / 2 - drawer.GetTotalHeight() / 2);
    PopTextColors(1);
}

void CPaintContext::DrawStaffLines(int nLineCount, int nFirstStep, int nHiddenMask, int nWidth, BOOL bRepeatSign,
                                   BOOL bSelected, BOOL bError, BOOL bErase)
{
    const tagStaffRowRecord* pRow = GetCurrentRow();
    if (m_pDC == nullptr || pRow == nullptr)
        return;
    const int x = static_cast<int>(m_nXOrigin * m_dZoom / 100);
    const int w = ToDevice(nWidth);

    COLORREF crFill = GetRoleColor(ROLE_PAGE);
    bool bFill = bErase != FALSE;
    // Selection comes before error and error before plain erasing. The error colour is left out in
    // monochrome and in print.
    if (bSelected) {
        crFill = GetRoleColor(ROLE_SELECTED_MEASURE);
        bFill = true;
    } else if (bError && !m_bMonochrome && !m_bPrintOutput) {
        crFill = GetRoleColor(ROLE_ERROR);
        bFill = true;
    }
    // The colour is pushed even when nothing is filled, so that the pop always has its partner.
    // The lines are drawn after the pop, over the fill and in the colour set before it.
    PushColorValue(crFill);
    if (bFill)
        m_pDC->Rectangle(x, pRow->topY, x + w, pRow->topY + StaffHeight(*pRow));
    PopColors(1);

    const int v = Thickness(91);
    unsigned nBit = 1;
    for (int i = 0; i < nLineCount; ++i, nBit = (nBit << 1) | (nBit >> 31)) {
        if ((static_cast<unsigned>(nHiddenMask) & nBit) != 0)
            continue;
        const int y = StepToY(nFirstStep + 2 * i);
        // The line is centred on y, from y - 1 to y + 2 for v = 3, and goes one unit beyond the
        // fill so that it meets the next measure's lines.
        m_pDC->Rectangle(x, y - v / 2, x + w + 1, y - v / 2 + v);
    }

    if (bRepeatSign) {
        PrepareStaffFonts();
        DrawMeasureRepeat(ToDevice(nWidth / 2 + m_nXOrigin), StepToY(MIDDLE_LINE_STEP));
    }
}

void CPaintContext::DrawMultiRestSign(int x, int nCount)
{
    PrepareStaffFonts();
    DrawMultiRest(ToDeviceX(x), StepToY(MIDDLE_LINE_STEP));
    char szCount[16];
    std::snprintf(szCount, sizeof szCount, "%i", nCount);
    // The count is centred on the same x as the sign, so the two stay together at any number of
    // digits.
    DrawTextCentered(ToDeviceX(x), StepToY(kMultiRestCountStep), kMultiRestCountSlot, szCount);
}

// Here x and y are already device units. bCentred decides whether x is the middle or the start of
// the text, which is how syllables and extenders share this routine.
void CPaintContext::DrawLyricText(int x, int y, const CString& strText, bool bCentred)
{
    const CChunkTextList text = TextList(strText, kLyricKind);
    CTextDataDrawer drawer(m_pDC, &text, m_pTextStyles, m_dZoom, bCentred);
    PushTextColor(m_bMonochrome ? 0 : TextStyleColor(kLyricKind));
    drawer.Draw(x, y);
    PopTextColors(1);
}

void CPaintContext::DrawLyricSyllable(int x, int nPosition, int nVerse, int nOffset, const CString& strText)
{
    DrawLyricText(ToDeviceX(x), TextLineY(nPosition, nVerse, nOffset), strText, true);
}

void CPaintContext::DrawLyricExtender(int x1, int x2, int nPosition, int nVerse, int nOffset,
                                      const CString& strText, BOOL bSnap)
{
    const int y = TextLineY(nPosition, nVerse, nOffset);
    const CChunkTextList one = TextList(strText, kLyricKind);
    CTextDataDrawer measure(m_pDC, &one, m_pTextStyles, m_dZoom, true);
    const int m = measure.GetLineWidth(0);
    // A text without width would repeat without end.
    if (m <= 0)
        return;
    int o = ToDeviceX(x2);
    int t = ToDeviceX(x1);
    // Snapping puts the copies on multiples of m, so separate extenders line up. With m = 8 and
    // ends at 50 and 100, o becomes 96 and t 56, which gives n = 5 and six copies, the last
    // starting at 96.
    if (bSnap) {
        o -= o % m;
        t += m - t % m;
    }
    const int n = (o - t) / m;
    // Division rounds towards zero, so a gap of -3 would still give n = 0; only comparing o with t
    // catches it.
    if (o < t || n < 0)
        return;
    CString strRun;
    // The copies are joined and drawn as one text, so no rounding comes between them. The loop
    // includes n, as even n = 0 stands for one copy.
    for (int i = 0; i <= n; ++i)
        strRun += strText;
    DrawLyricText(t, y, strRun, false);
}

} // namespace tv
