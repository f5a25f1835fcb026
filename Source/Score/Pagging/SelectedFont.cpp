/*
 * Keeps a font selected in a device context for the lifetime of one object: the constructor
 * selects it and sets background mode, text colour and alignment, saving the earlier values, and
 * the destructor puts them back.
 */
#include "Score/Pagging/SelectedFont.h"

#include "Mac/MacMFC/GDI/DC.h"

#include <cstring>

namespace tv {

CSelectedFont::CSelectedFont(CDC* pDC, int nHeight, const LOGFONT& style, UINT nAlign, COLORREF crText) : m_pDC(pDC)
{
    LOGFONT logFont;
    std::memset(&logFont, 0, sizeof(logFont));
    logFont.lfHeight = nHeight;
    logFont.lfCharSet = 1;
    logFont.lfWeight = style.lfWeight;
    logFont.lfItalic = style.lfItalic;
    // Copying at most LF_FACESIZE - 1 characters into the zeroed structure keeps the face name
    // terminated.
    std::memcpy(logFont.lfFaceName, style.lfFaceName, strnlen(style.lfFaceName, LF_FACESIZE - 1));
    if (m_pDC == nullptr || !m_font.CreateFontIndirect(&logFont))
        return;
    // The context keeps the font's address: whatever it held before,
    // nothing included, comes back before the font goes.
    m_pPreviousFont = m_pDC->SelectFont(&m_font);
    // The destructor goes by this flag, since the previous font may be null even after a
    // successful selection.
    m_bSelected = TRUE;
    m_nPreviousBkMode = m_pDC->SetBkMode(TRANSPARENT);
    m_crPreviousText = m_pDC->SetTextColor(crText);
    m_nPreviousAlign = m_pDC->SetTextAlign(nAlign);
}

CSelectedFont::~CSelectedFont()
{
    if (m_bSelected) {
        m_pDC->SetTextAlign(m_nPreviousAlign);
        m_pDC->SetTextColor(m_crPreviousText);
        m_pDC->SetBkMode(m_nPreviousBkMode);
        m_pDC->SelectFont(m_pPreviousFont);
    }
    m_font.Detach();
}

} // namespace tv
