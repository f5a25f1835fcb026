/*
 * Turns a text list and a style into a scaled font, then measures and draws line by line through
 * the device context. Measuring and drawing both select the font through nested CFontUse objects,
 * so a loop over many lines changes the context's font once. Prefix widths are the common base:
 * the caret, the selection and hit-testing all derive their x positions from them and so agree
 * with one another. Line heights are normally negative, which is why line positions subtract
 * multiples of the height to move down the page.
 */
#include "Score/Pagging/TextDataDrawer.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Score/ChunkTextList.h"
#include "Score/ETextStyleMgr.h"

#include <algorithm>

namespace tv {

CTextDataDrawer::CFontUse::CFontUse(CTextDataDrawer& drawer) : m_drawer(drawer)
{
    // The depth is counted only when there is a context, and the destructor makes the same test,
    // so the two stay balanced. Only the outermost use saves the previous font; an inner one would
    // save the drawer's own.
    if (m_drawer.m_pDC != nullptr && m_drawer.m_nSelectionDepth++ == 0)
        m_drawer.m_pPreviousFont = m_drawer.m_pDC->SelectFont(&m_drawer.m_font);
}

CTextDataDrawer::CFontUse::~CFontUse()
{
    if (m_drawer.m_pDC != nullptr && --m_drawer.m_nSelectionDepth == 0)
        m_drawer.m_pDC->SelectFont(m_drawer.m_pPreviousFont);
}

CTextDataDrawer::CTextDataDrawer(CDC* pDC, const CChunkTextList* pText, const CETextStyleMgr* pStyles, double dZoom,
                                 bool bCentred)
    : m_pText(pText), m_pDC(pDC), m_dZoom(dZoom), m_bCentred(bCentred)
{
    // Without a table (or with an empty one) the style is all zeros.
    static const tagETextStyle kNoStyle{};
    const tagETextStyle& style =
        pStyles != nullptr ? pStyles->GetStyle(pText != nullptr ? pText->GetKind() : 0) : kNoStyle;
    LOGFONT logFont = style.logFont;
    const int nScaled = style.logFont.lfHeight * 127;
    // The cast drops the fraction: a style height of -20 at zoom 1 gives -2540 * 0.75 / 100 =
    // -19.05, hence -19. A small enough zoom gives 0, which HitTest has to allow for.
    logFont.lfHeight = static_cast<LONG>(nScaled * dZoom * 0.75 / 100);
    m_nFrameFlags = style.nAttributes;
    m_font.CreateFontIndirect(&logFont);
}

CTextDataDrawer::~CTextDataDrawer()
{
    m_font.Detach();
}

int CTextDataDrawer::LineCount() const
{
    return m_pText != nullptr ? m_pText->GetCount() : 0;
}

std::string CTextDataDrawer::LineText(int nLine, int nCount) const
{
    if (m_pText == nullptr)
        return {};
    std::u32string line = m_pText->GetItem(nLine);
    if (static_cast<unsigned>(nCount) < line.size())
        line.resize(static_cast<size_t>(nCount));
    // Cut before the conversion, while one element is one code point, so no multi-byte sequence is
    // split.
    return Utf32ToUtf8(line);
}

int CTextDataDrawer::GetPrefixWidth(int nLine, int nCount)
{
    if (m_pDC == nullptr)
        return 0;
    CFontUse use(*this);
    return m_pDC->GetTextExtent(CString(LineText(nLine, nCount))).cx;
}

void CTextDataDrawer::DrawLine(int nLine, int x, int y)
{
    // Selects no font itself; Draw holds a CFontUse around its calls.
    if (m_pDC != nullptr)
        m_pDC->TextOutString(x, y, CString(LineText(nLine)));
}

void CTextDataDrawer::HitTest(int x, int y, int* pCharacter, int* pLine)
{
    const int h = GetLineHeight();
    // A zero-height font puts every point on the first line.
    const int nLine = h != 0 ? -(y / h) : 0;
    int nCharacter = -1;
    if (x > 0) {
        CFontUse use(*this);
        const int nLength = m_pText != nullptr ? static_cast<int>(m_pText->GetItem(nLine).size()) : 0;
        // Finds the first character whose right edge reaches x: with prefix widths 10, 20 and 30,
        // x = 12 gives character 1 and x = 35 gives 3, the length.
        for (nCharacter = 0; nCharacter < nLength; ++nCharacter) {
            if (GetPrefixWidth(nLine, nCharacter + 1) >= x)
                break;
        }
    }
    if (pLine != nullptr)
        *pLine = nLine;
    if (pCharacter != nullptr)
        *pCharacter = nCharacter;
}

void CTextDataDrawer::Draw(int x, int y)
{
    if (m_pDC == nullptr)
        return;
    CFontUse use(*this);
    // With bottom alignment the y passed to DrawLine is the line's lower edge: for y = 100 and h =
    // -20 the first line gets 120, the second 140.
    m_pDC->SetTextAlign(m_bCentred ? TA_BOTTOM | TA_CENTER : TA_BOTTOM);
    m_pDC->SetBkMode(TRANSPARENT);
    const int h = GetLineHeight();
    const int nLines = LineCount();
    for (int i = 0; i < nLines; ++i)
        DrawLine(i, x, y - (i + 1) * h);
    if ((m_nFrameFlags & TEXT_STYLE_FRAME) == 0)
        return;

    // The frame takes x as the text's left edge, centred or not.
    const int g = static_cast<int>(m_dZoom * 6);
    CPen pen(PS_SOLID, static_cast<int>(m_dZoom * 2), 0);
    CBrush empty;
    CPen* pOldPen = m_pDC->SelectPen(&pen);
    CBrush* pOldBrush = m_pDC->SelectBrush(&empty);
    const int w = GetMaxLineExtent();
    const int nBottom = y - nLines * h + g;
    // The ellipse reaches half a margin further out on each side: at zoom 1 the margin is 6, so
    // the rectangle starts at x - 6 and the ellipse at x - 9.
    if ((m_nFrameFlags & 6) != 0)
        m_pDC->Rectangle(x - g, y - g, x + w + g, nBottom);
    else
        m_pDC->Ellipse(x - g - g / 2, y - g, x + w + g + g / 2, nBottom);
    // Both old objects go back before the local pen and brush are destroyed.
    m_pDC->SelectBrush(pOldBrush);
    m_pDC->SelectPen(pOldPen);
}

int CTextDataDrawer::CaretBottom(int y, int nLine) const
{
    const int h = GetLineHeight();
    return y - (nLine + 1) * h + h / -10;
}

int CTextDataDrawer::CaretTop(int nBottom) const
{
    const int h = GetLineHeight();
    // Goes up by the height and a fifth more, which takes back the tenth below and adds one above:
    // from 122 to 98 for h = -20.
    return nBottom + h + h / 5;
}

void CTextDataDrawer::DrawCaret(int x, int y, int nLine, int nCharacter)
{
    if (m_pDC == nullptr)
        return;
    // White in exclusive-or mode inverts what lies under the caret: black on
    // the paper, white over ink.
    const int nOldMode = m_pDC->SetROP2(R2_XORPEN);
    CBrush brush(0xFFFFFF);
    CPen pen(PS_SOLID, 0, 0xFFFFFF);
    CBrush* pOldBrush = m_pDC->SelectBrush(&brush);
    CPen* pOldPen = m_pDC->SelectPen(&pen);
    const int nBottom = CaretBottom(y, nLine);
    const int nTop = CaretTop(nBottom);
    // The caret is two columns wide and straddles the boundary: x = 50 and a prefix of 30 give
    // columns 79 and 80.
    const int cx = x + GetPrefixWidth(nLine, nCharacter) - 1;
    for (int dx : {0, 1}) {
        m_pDC->MoveTo(cx + dx, nBottom);
        m_pDC->LineTo(cx + dx, nTop);
    }
    m_pDC->SelectBrush(pOldBrush);
    m_pDC->SelectPen(pOldPen);
    m_pDC->SetROP2(nOldMode);
}

void CTextDataDrawer::DrawSelection(CDC* pDC, int x, int y, int nFirstCharacter, int nFirstLine, int nLastCharacter,
                                    int nLastLine)
{
    if (pDC == nullptr)
        return;
    CFontUse use(*this);
    // Measures on the drawer's own context but paints on the pDC passed in. The shift by -1
    // matches the caret's left column.
    const auto row = [&](int nLine, int nFrom, int nTo) {
        const int nBottom = CaretBottom(y, nLine);
        pDC->Rectangle(x - 1 + GetPrefixWidth(nLine, nFrom), CaretTop(nBottom), x - 1 + GetPrefixWidth(nLine, nTo),
                       nBottom);
    };
    // No line is this long, so GetPrefixWidth takes the whole line.
    constexpr int kLineEnd = 0x7FFFFFFF;
    // The first line runs from the start column to its end, lines between are covered whole, and
    // the last runs up to the end column. On a single line only this row is drawn.
    row(nFirstLine, nFirstCharacter, nLastLine > nFirstLine ? kLineEnd : nLastCharacter);
    for (int nLine = nFirstLine + 1; nLine < nLastLine; ++nLine)
        row(nLine, 0, kLineEnd);
    if (nLastLine > nFirstLine)
        row(nLastLine, 0, nLastCharacter);
}

int CTextDataDrawer::GetLineWidth(int nLine)
{
    const int nLength = m_pText != nullptr ? static_cast<int>(m_pText->GetItem(nLine).size()) : 0;
    // Goes through the virtual GetPrefixWidth, so an override changes this width, whereas
    // GetLineExtent asks the context directly.
    return GetPrefixWidth(nLine, nLength);
}

int CTextDataDrawer::GetLineExtent(int nLine)
{
    if (m_pDC == nullptr)
        return 0;
    CFontUse use(*this);
    return m_pDC->GetTextExtent(CString(LineText(nLine))).cx;
}

int CTextDataDrawer::GetMaxLineWidth()
{
    // Held across the loop so that the calls inside find the font already selected.
    CFontUse use(*this);
    int nMax = 0;
    for (int i = 0; i < LineCount(); ++i)
        nMax = std::max(nMax, GetLineWidth(i));
    return nMax;
}

int CTextDataDrawer::GetMaxLineExtent()
{
    CFontUse use(*this);
    int nMax = 0;
    for (int i = 0; i < LineCount(); ++i)
        nMax = std::max(nMax, GetLineExtent(i));
    return nMax;
}

int CTextDataDrawer::GetTotalHeight() const
{
    // Three lines of height -20 give 60.
    return -(LineCount() * GetLineHeight());
}

} // namespace tv
