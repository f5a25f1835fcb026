/*
 * Draws a small staff with a clef and a key signature, and maps clef codes to scroll positions and
 * back. Both jobs read one table, whose rows hold each clef's glyph, offsets and accidental steps
 * in scroll order. OnDraw passes the client rectangle to Draw, which asks the source for the mode,
 * clef and key at every paint, so a changed choice shows at the next repaint. The staff has to be
 * drawn first, because it fills the background and moves the rectangle's top to the top line, from
 * which the clef and the accidentals are then placed.
 */
#include "UI/ThumbKey.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Score/Pagging/ScoreFonts.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Glyph y offsets and marks are relative to y0 - 23, the glyphs' origin
// for the top line.
constexpr int THUMB_GLYPH_BASE = 23;
// Half of LINE_GAP: one step leads from a line to the space next to it.
constexpr int THUMB_STEP = 5;
// Five lines span four gaps of 10, so half the staff is 20.
constexpr int THUMB_STAFF_HALF = 20;
constexpr int THUMB_MARGIN = 2;
constexpr BYTE THUMB_SYMBOL_CHARSET = 2;
constexpr COLORREF THUMB_ACTIVE_COLOR = 0;
constexpr COLORREF THUMB_BACKGROUND = 0xFFFFFF;

// Steps count upwards in the order the accidentals are written. In the G clef the first sharp
// stands at 8, the top line, and the first flat at 4, the middle line, 20 pixels lower. The F clef
// tables are the same patterns two steps down.
constexpr std::array<int, 7> THUMB_G_SHARPS = {8, 5, 9, 6, 3, 7, 4};
constexpr std::array<int, 7> THUMB_G_FLATS = {4, 7, 3, 6, 2, 5, 1};
constexpr std::array<int, 7> THUMB_F_SHARPS = {6, 3, 7, 4, 1, 5, 2};
constexpr std::array<int, 7> THUMB_F_FLATS = {2, 5, 1, 4, 0, 3, -1};

// In scroll order.
constexpr std::array<tagThumbClef, CThumbKey::CLEF_COUNT> THUMB_CLEFS = {{
    {1, 'o', -8, false, 0, 0, 32, THUMB_G_SHARPS, THUMB_G_FLATS},
    {2, 'p', -28, false, 0, 0, 38, THUMB_F_SHARPS, THUMB_F_FLATS},
    {12, 'q', 2, false, 0, 0, 36, {3, 0, 4, 1, 5, 2, 6}, {6, 2, 5, 1, 4, 0, 3}},
    {3, 'q', -8, false, 0, 0, 36, {5, 2, 6, 3, 7, 4, 8}, {8, 4, 7, 3, 6, 2, 5}},
    {4, 'q', -18, false, 0, 0, 36, {7, 4, 8, 5, 9, 6, 3}, {3, 6, 2, 5, 1, 4, 0}},
    {5, 'q', -28, false, 0, 0, 36, {2, 6, 3, 7, 4, 8, 5}, {5, 8, 4, 7, 3, 6, 2}},
    {6, 'o', -8, true, 2, -30, 32, THUMB_G_SHARPS, THUMB_G_FLATS},
    {7, 'o', -8, true, 22, 28, 32, THUMB_G_SHARPS, THUMB_G_FLATS},
    {8, 'p', -28, true, 2, -14, 38, THUMB_F_SHARPS, THUMB_F_FLATS},
    {9, 'p', -28, true, 18, 23, 38, THUMB_F_SHARPS, THUMB_F_FLATS},
}};

void DrawThumbGlyph(CDC* pDC, int x, int y, char glyph)
{
    pDC->TextOut(x, y, &glyph, 1);
}

} // namespace

const tagThumbClef& CThumbKey::ClefRow(int nCode)
{
    for (const tagThumbClef& row : THUMB_CLEFS) {
        if (row.nCode == nCode)
            return row;
    }
    return THUMB_CLEFS[0];
}

int CThumbKey::ScrollPositionOfClef(int nCode)
{
    for (int i = 0; i < CLEF_COUNT; ++i) {
        if (THUMB_CLEFS[static_cast<size_t>(i)].nCode == nCode)
            return i;
    }
    return 0;
}

// Codes and positions differ: position 2 holds code 12 and position 3 holds code 3, so the two
// must not be mixed.
int CThumbKey::ClefOfScrollPosition(int nPosition)
{
    if (nPosition < 0 || nPosition >= CLEF_COUNT)
        return 1;
    return THUMB_CLEFS[static_cast<size_t>(nPosition)].nCode;
}

void CThumbKey::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    Draw(pDC, rect);
}

void CThumbKey::Draw(CDC* pDC, CRect rect)
{
    if (m_pSource == nullptr)
        return;
    // The font is created before the device context is touched, so a failure leaves nothing to
    // restore and nothing drawn.
    CFont font;
    if (!font.CreateFont(FONT_HEIGHT, 0, 0, 0, 0, 0, 0, 0, THUMB_SYMBOL_CHARSET, 0, 0, 0, 0,
                         CScoreFonts::MUSIC_FACE))
        return;
    CFont* pOldFont = pDC->SelectFont(&font);
    // Opaque text would paint the glyphs' cells over the staff lines.
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    switch (m_pSource->GetMode()) {
    case 0:
        DrawStaffLines(pDC, rect);
        DrawClef(pDC, rect, m_pSource->GetClef(), true);
        DrawKeySignature(pDC, rect, m_pSource->GetClef(), m_pSource->GetKey(), false);
        break;
    case 1:
        DrawStaffLines(pDC, rect);
        DrawClef(pDC, rect, m_pSource->GetClef(), false);
        DrawKeySignature(pDC, rect, m_pSource->GetClef(), m_pSource->GetKey(), true);
        break;
    default:
        pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        break;
    }
    pDC->SetBkMode(nOldMode);
    // The local font dies on return and must be out of the device context by then.
    pDC->SelectFont(pOldFont);
}

// A rectangle from 0 to 80 gives y0 = 40 - 20 = 20 and lines at 20, 30, 40, 50 and 60. The bottom
// edge is left as it was.
void CThumbKey::DrawStaffLines(CDC* pDC, CRect& rect)
{
    pDC->FillSolidRect(&rect, THUMB_BACKGROUND);
    rect.left += THUMB_MARGIN;
    rect.right -= THUMB_MARGIN;
    const int y0 = (rect.top + rect.bottom) / 2 - THUMB_STAFF_HALF;
    for (int i = 0; i < 5; ++i) {
        pDC->MoveTo(rect.left, y0 + i * LINE_GAP);
        pDC->LineTo(rect.right, y0 + i * LINE_GAP);
    }
    rect.top = y0;
}

void CThumbKey::DrawClef(CDC* pDC, const CRect& rect, int nCode, bool bActive)
{
    const tagThumbClef& row = ClefRow(nCode);
    pDC->SetTextColor(bActive ? THUMB_ACTIVE_COLOR : INACTIVE_COLOR);
    const int yGlyph = rect.top - THUMB_GLYPH_BASE + row.nGlyphY;
    DrawThumbGlyph(pDC, rect.left + 2, yGlyph, row.glyph);
    // The mark's y counts from the clef glyph, its x from the left edge.
    if (row.bMark)
        DrawThumbGlyph(pDC, rect.left + row.nMarkX, yGlyph + row.nMarkY, '.');
}

// The sign of the key picks sharps or flats and its size their number; 0 draws nothing. A key of 2
// in the G clef puts sharps at left + 32 and left + 44, at y0 - 23 - 40 and y0 - 23 - 25.
void CThumbKey::DrawKeySignature(CDC* pDC, const CRect& rect, int nCode, int nKey, bool bActive)
{
    const tagThumbClef& row = ClefRow(nCode);
    pDC->SetTextColor(bActive ? THUMB_ACTIVE_COLOR : INACTIVE_COLOR);
    const bool bSharps = nKey > 0;
    const std::array<int, 7>& steps = bSharps ? row.sharpSteps : row.flatSteps;
    // The limit of 7 keeps the index inside the step tables for larger keys.
    const int nCount = std::min(std::abs(nKey), 7);
    int x = rect.left + row.nKeyX;
    for (int i = 0; i < nCount; ++i) {
        DrawThumbGlyph(pDC, x, rect.top - THUMB_GLYPH_BASE - THUMB_STEP * steps[static_cast<size_t>(i)],
                       bSharps ? 'r' : 't');
        x += bSharps ? SHARP_ADVANCE : FLAT_ADVANCE;
    }
}

} // namespace tv
