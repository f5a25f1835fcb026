// The measure symbols of the paint context: barlines with repeat dots,
// endings and measure numbers, clefs, key and time signatures, breath and
// jump marks, expressions and chord symbols.

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Pagging/GuitarChordChunkDrawer.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/TextDataDrawer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tv {

namespace {

// The accidental code that DrawKeySignature passes for the naturals cancelling an earlier key.
constexpr int kNaturalCode = 8;
constexpr int kMaxKeyAccidentals = 7;
// Text slots for the ending labels and the jump words, passed to the text calls in place of a
// named slot.
constexpr int kEndingSlot = 5;
constexpr int kJumpSlot = 10;

// Barline geometry in device units at a zoom.
struct BarlineGeometry {
    // Scales each measure and then applies a minimum, so that thick and thin strokes stay distinct
    // at small zooms. A zoom of 2 gives thin 1, gap 3, thick 5, halfThick 3, halfGap 2, halfThin 1
    // and dotGap 3; a zoom of 0.5 gives thin 1, gap 1 and thick 3.
    explicit BarlineGeometry(double z)
    {
        const int nThin = static_cast<int>(z * 91 / 100);
        const int nGap = static_cast<int>(z * 182 / 100);
        const int nThick = static_cast<int>(z * 274 / 100);
        thin = std::max(1, nThin);
        gap = std::max(1, nGap);
        thick = std::max(3, nThick);
        halfThick = std::max(2, (1 + nThick) / 2);
        halfGap = 1 + nGap >= 4 ? (1 + nGap) / 2 : 1;
        halfThin = 1 + nThin >= 4 ? (1 + nThin) / 2 : 1;
        dotGap = std::max(2, nGap);
    }
    int thin, gap, thick, halfThick, halfGap, halfThin, dotGap;
};

// The kind drawn at a barline's place in the line.
int EffectiveBarlineKind(int nKind, BOOL bOwn, BOOL bLastColumn)
{
    // An own barline is drawn plain whatever its kind, which also keeps repeat dots away from it.
    if (bOwn && nKind >= 2 && nKind <= 8)
        nKind = 1;
    if (bLastColumn) {
        // At the end of a line the part that belongs to the next measure is dropped: a start
        // repeat (4) becomes a plain line, a double repeat (6) keeps only its left half, and 7 and
        // 8 become a double and a final barline.
        switch (nKind) {
        case 4:
            return 1;
        case 6:
            return 5;
        case 7:
            return 2;
        case 8:
            return 3;
        default:
            return nKind;
        }
    }
    return nKind == 7 || nKind == 8 ? 4 : nKind;
}

} // namespace

// Collects the rows of the current line, beginning at the current row. A count below 1 still
// yields that row, and rows that RowAt does not find are skipped, so an index here need not equal
// the row's offset on the page.
std::vector<const tagStaffRowRecord*> CPaintContext::LineRows() const
{
    std::vector<const tagStaffRowRecord*> rows;
    const tagStaffRowRecord* pFirst = GetCurrentRow();
    if (pFirst == nullptr)
        return rows;
    for (int i = 0; i < std::max(1, pFirst->rowCount); ++i)
        if (const tagStaffRowRecord* pRow = RowAt(m_nCurrentPage, m_nCurrentRow + i))
            rows.push_back(pRow);
    return rows;
}

// Tells whether a barline nRel units from the line's origin appears on this row. Both ends of a
// span count, so the barlines that open and close it are shown; a partial row without spans shows
// none.
bool CPaintContext::RowShowsBarline(const tagStaffRowRecord& row, int nRel)
{
    if (!row.partial)
        return true;
    for (const CStaffSpan& span : row.spans)
        if (span.nStart <= nRel && nRel <= span.nEnd)
            return true;
    return false;
}

// Calls draw twice, first in the page colour with a widened shape and then with nHalo 0 in the
// normal colour. The callback must therefore take its colours from the context and draw at the
// same place both times.
void CPaintContext::DrawOverHalo(const std::function<void(int nHalo)>& draw)
{
    const COLORREF crPage = GetColor(-1, COLOR_PAGE, 0);
    PushPen(crPage, 0, PS_SOLID);
    PushBrush(crPage);
    PushTextColor(crPage);
    draw(1 + static_cast<int>(m_dZoom * 91 / 100));
    PopColors(1);
    draw(0);
}

// Builds each kind from strokes around c. Kinds 3 to 6 share a thick centre stroke; 4 and 6 add a
// thin stroke and dots on the right, 3, 5 and 6 a thin stroke on the left, and 5 and 6 dots there
// too. Kinds above 8 draw nothing.
void CPaintContext::DrawBarline(int nKind, BOOL bOwn, BOOL bLastColumn)
{
    if (nKind == 0)
        return;
    const BarlineGeometry g(m_dZoom);
    const int c = static_cast<int>(m_nXOrigin * m_dZoom / 100);
    nKind = EffectiveBarlineKind(nKind, bOwn, bLastColumn);
    if (nKind == 1) {
        DrawBarlineStroke(c, g.thin, bOwn);
    } else if (nKind == 2) {
        // At a zoom of 2 the strokes fall at c - 3 and c + 1, each one pixel wide, which leaves
        // the three-pixel gap between them.
        DrawBarlineStroke(c - g.halfThin - g.halfGap, g.thin, bOwn);
        DrawBarlineStroke(c + g.gap - g.halfGap, g.thin, bOwn);
    } else if (nKind >= 3 && nKind <= 6) {
        DrawBarlineStroke(c - g.halfThick, g.thick, bOwn);
    }
    if (nKind == 4 || nKind == 6) {
        DrawBarlineStroke(c + g.halfThick + g.gap, g.thin, bOwn);
        // At a zoom of 2 these dots stand at c + 13 and those of the left side at c - 13, so a
        // double repeat is symmetric.
        DrawRepeatDots(c + g.halfThick + 2 * g.gap + g.dotGap + g.thin);
    }
    if (nKind == 3 || nKind == 5 || nKind == 6)
        DrawBarlineStroke(c - g.halfThick - g.thin - g.gap, g.thin, bOwn);
    if (nKind == 5 || nKind == 6)
        DrawRepeatDots(c - 2 * g.gap - g.halfThick - g.dotGap - g.thin);
}

// Draws one rectangle for each row that shows the barline, stretched upward to the row it joins.
// Joined rectangles overlap on the upper staff, so a run of joined rows looks like a single
// stroke. bForce joins rows whatever their flags say.
void CPaintContext::DrawBarlineStroke(int x, int nWidth, BOOL bForce)
{
    const std::vector<const tagStaffRowRecord*> rows = LineRows();
    if (m_pDC == nullptr || rows.empty())
        return;
    // Taken from the first row's origin and used for all rows of the line.
    const int nRel = m_nXOrigin - rows.front()->xOrigin;
    const int h = Thickness(91) >> 1;
    const int n = static_cast<int>(rows.size());
    for (int k = 0; k < n; ++k) {
        const tagStaffRowRecord& row = *rows[static_cast<size_t>(k)];
        if (!RowShowsBarline(row, nRel))
            continue;
        int nUp = 0;
        // ROW_OPTION4 belongs to the lower row and joins it to the one above. The first row has
        // nothing above it.
        if (k > 0 && (bForce || (row.flags & ROW_OPTION4) != 0)) {
            if (RowShowsBarline(*rows[static_cast<size_t>(k - 1)], nRel)) {
                nUp = 1;
            } else {
                // Past rows that hide this barline, while strokes may pass
                // through them.
                for (int j = k - 2; j >= 0; --j) {
                    // Each row passed over must carry ROW_OPTION8 unless bForce is set. With row 0
                    // showing the barline, row 1 hiding it but passable, and row 2 joined upward,
                    // nUp is 2 and the stroke starts at row 0. If no such row is found, it covers
                    // its own staff only.
                    const tagStaffRowRecord& passed = *rows[static_cast<size_t>(j + 1)];
                    if (!bForce && (passed.flags & ROW_OPTION8) == 0)
                        break;
                    if (RowShowsBarline(*rows[static_cast<size_t>(j)], nRel)) {
                        nUp = k - j;
                        break;
                    }
                }
            }
        }
        const tagStaffRowRecord& top = *rows[static_cast<size_t>(k - nUp)];
        m_pDC->Rectangle(x, top.topY - h, x + nWidth, row.topY + StaffHeight(row) + h);
    }
}

void CPaintContext::DrawRepeatDots(int x)
{
    const std::vector<const tagStaffRowRecord*> rows = LineRows();
    if (rows.empty())
        return;
    PrepareStaffFonts();
    const int nRel = m_nXOrigin - rows.front()->xOrigin;
    for (const tagStaffRowRecord* pRow : rows) {
        if (!RowShowsBarline(*pRow, nRel))
            continue;
        const int s = pRow->lineSpacing;
        // The dots sit in the second and third spaces: at a spacing of 10 they are 15 and 25
        // pixels below the top line, on either side of the middle line of a five-line staff.
        for (int j = 1; j <= 2; ++j)
            DrawDot(x, pRow->topY + j * s + s / 2);
    }
}

void CPaintContext::DrawMeasureNumber(int nNumber, int nClearStep)
{
    if (nNumber < 1)
        return;
    PrepareStaffFonts();
    // Half a spacing above the top line, 95 for a top of 100 and a spacing of 10. A nonzero
    // nClearStep can only move the number higher, to one step above that step.
    int y = (2 * GetStaffTopY() - GetStaffLineSpacing()) / 2;
    if (nClearStep != 0)
        y = std::min(y, StepToY(nClearStep + 1));
    DrawTextCentered(static_cast<int>(m_nXOrigin * m_dZoom / 100), y, SLOT_MEASURE_NUMBERS,
                     std::to_string(nNumber).c_str());
}

int CPaintContext::GetMeasureNumberWidth(int nNumber)
{
    PrepareStaffFonts();
    const int nWidth = GetTextWidth(SLOT_MEASURE_NUMBERS, std::to_string(nNumber).c_str());
    // Turns device pixels back into layout units, the reverse of the zoom / 100 used for x: 12
    // pixels at a zoom of 2 are 600 units. A zoom of 0 would divide by zero, so it yields 0.
    return m_dZoom > 0 ? static_cast<int>(nWidth * 100 / m_dZoom) : 0;
}

// Draws the opening bracket of the endings that start here and the closing hook of one that stops
// here; a barline may need both.
void CPaintContext::DrawBarlineEnding(BOOL bOwn, BOOL bLastColumn, DWORD dwEndings, BOOL bCloses)
{
    const BarlineGeometry g(m_dZoom);
    const int c = static_cast<int>(m_nXOrigin * m_dZoom / 100);
    // At the end of a line the measure that the bracket opens is on the next line, so it is not
    // drawn here.
    if (dwEndings != 0 && !bLastColumn)
        DrawEndingBracket(c, dwEndings, g.thin);
    if (!bCloses || bOwn || m_pDC == nullptr)
        return;
    const int nTop = GetStaffTopY();
    const int s = GetStaffLineSpacing();
    // The hook stands one gap left of the barline, apart from a bracket opening at c.
    const int xl = c - g.gap;
    // Four and a quarter spacings above the top line, at the same height as in DrawEndingBracket
    // so that both ends of a bracket line up. A top of 100 and a spacing of 10 give 57.
    const int nHookTop = (4 * nTop - 17 * s) / 4;
    m_pDC->Rectangle(xl, nHookTop, xl + g.thin, nTop - s / 4);
    m_pDC->Rectangle(xl - 2 * s, nHookTop, xl + g.thin, nHookTop + g.thin);
}

void CPaintContext::DrawEndingBracket(int x, DWORD dwEndings, int nWidth)
{
    PrepareStaffFonts();
    const int nTop = GetStaffTopY();
    const int s = GetStaffLineSpacing();
    std::string strLabel;
    // Bit i stands for ending i + 1, so a mask of 5 gives the label " 1. 3.".
    for (int i = 0; i < 32; ++i) {
        if ((dwEndings >> i & 1) == 0)
            continue;
        char szNumber[16];
        std::snprintf(szNumber, sizeof szNumber, " %i.", i + 1);
        strLabel += szNumber;
    }
    DrawTextLeft(x, nTop - 2 * s, kEndingSlot, strLabel.c_str());
    if (m_pDC == nullptr)
        return;
    const int nBracketTop = (4 * nTop - 17 * s) / 4;
    m_pDC->Rectangle(x, nBracketTop, x + nWidth, nTop - s / 4);
    m_pDC->Rectangle(x, nBracketTop, x + 4 * s, nBracketTop + nWidth);
}

// Kinds 6 to 9 are clef glyphs 1 and 2 with an 8 added: 6 and 8 carry it above, 7 and 9 below.
// Other kinds go to DrawClef unchanged.
void CPaintContext::DrawClefSymbol(int nKind, int x, int nStep, BOOL bSmall)
{
    PrepareStaffFonts();
    const int X = ToDeviceX(x);
    const int y = StepToY(nStep);
    const int s = GetStaffLineSpacing();
    int nGlyph = nKind;
    switch (nKind) {
    case 6: {
        // A small clef of this kind halves the offsets, while the other three use three quarters.
        const int l = bSmall ? s / 2 : s;
        DrawTextCentered(X + l / 2, y - 3 * l, SLOT_FIXED_TEXT, "8");
        nGlyph = 1;
        break;
    }
    case 7: {
        const int l = bSmall ? 3 * s / 4 : s;
        DrawTextCentered(X + l / 2 + 2 * l, y + l / 2 + 2 * l, SLOT_FIXED_TEXT, "8");
        nGlyph = 1;
        break;
    }
    case 8: {
        const int l = bSmall ? 3 * s / 4 : s;
        DrawTextCentered(X + l / 2, y - l, SLOT_FIXED_TEXT, "8");
        nGlyph = 2;
        break;
    }
    case 9: {
        const int l = bSmall ? 3 * s / 4 : s;
        DrawTextCentered(X + 2 * l, y + 3 * l, SLOT_FIXED_TEXT, "8");
        nGlyph = 2;
        break;
    }
    default:
        break;
    }
    DrawClef(nGlyph, bSmall, X, y);
}

void CPaintContext::DrawTabStringName(int x, int nStep, const char* pszText)
{
    PrepareStaffFonts();
    const int X = ToDeviceX(x);
    const int y = StepToY(nStep);
    DrawOverHalo([&](int nHalo) { DrawHaloText(X, y, pszText, nHalo); });
}

// Draws the naturals first and then the new accidentals, one spacing apart on a shared x. With the
// start at 100 and a spacing of 10, two naturals stand at 105 and 115 and the first accidental at
// 125.
void CPaintContext::DrawKeySignature(int x, int nCode, int nNaturals, const int* pNaturalSteps, int nAccidentals,
                                     const int* pAccidentalSteps)
{
    PrepareStaffFonts();
    const int s = GetStaffLineSpacing();
    int e = ToDeviceX(x) + s / 2;
    // Counts set in code may exceed the seven steps of a key.
    nNaturals = std::clamp(nNaturals, 0, kMaxKeyAccidentals);
    // The step arrays must hold at least as many entries as the clamped counts. Negative counts
    // become 0, and then the array is not read.
    nAccidentals = std::clamp(nAccidentals, 0, kMaxKeyAccidentals);
    for (int i = 0; i < nNaturals; ++i, e += s)
        DrawAccidental(e, StepToY(pNaturalSteps[i]), kNaturalCode, FALSE);
    for (int i = 0; i < nAccidentals; ++i, e += s)
        DrawAccidental(e, StepToY(pAccidentalSteps[i]), nCode, FALSE);
}

void CPaintContext::DrawTimeSignatureSymbol(int x, int nUpper, int nLower, BOOL bTablature)
{
    const int s = GetStaffLineSpacing();
    int y = 0;
    if (bTablature) {
        // Over tablature the signature is set one and a half spacings above the top line, at half
        // size.
        y = GetStaffTopY() - s / 2 - s;
        Prepare(m_pDC, s / 2, m_nTextSpacing, m_dZoom);
    } else {
        y = StepToY(MIDDLE_LINE_STEP);
        PrepareStaffFonts();
    }
    DrawTimeSignature(ToDeviceX(x), y, nUpper, nLower);
}

void CPaintContext::DrawBreath(int x, int nPosition)
{
    PrepareStaffFonts();
    DrawBreathMark(ToDeviceX(x), PositionToY(nPosition));
}

// Draws a jump mark as words or as a sign, depending on its kind. Kinds without a case draw
// nothing.
void CPaintContext::DrawJump(int x, int nPosition, int nKind)
{
    PrepareStaffFonts();
    const int X = ToDeviceX(x);
    const int y = PositionToY(nPosition);
    const int s = GetStaffLineSpacing();
    // Indexed by kind. The null entries have no words, so they must stay out of the cases that
    // read this table.
    static const char* const kWords[] = {nullptr,        "d.c. al coda", "d.s. al coda", "d.c. al fine",
                                         "d.c. al segno", "Fine",        nullptr,        "d.s. al fine"};
    switch (nKind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
        DrawTextRight(X + s, y, kJumpSlot, kWords[nKind]);
        break;
    case 6:
        DrawSegno(X, y);
        break;
    case 8:
        DrawCoda(X, y);
        break;
    case 9:
        DrawToCoda(X, y);
        break;
    case 11:
        DrawTextCentered(X, y, kJumpSlot, "D.C.");
        break;
    case 12:
        DrawTextCentered(X, y, kJumpSlot, "D.S.");
        break;
    default:
        break;
    }
}

// The staff fonts are set again before each symbol because DrawTuplet and DrawTimeSignatureSymbol
// may leave them prepared at half size.
void CPaintContext::DrawDynamicSymbol(int x, int nPosition, int nKind)
{
    PrepareStaffFonts();
    DrawDynamic(ToDeviceX(x), PositionToY(nPosition), nKind);
}

void CPaintContext::DrawDynamicSymbolText(int x, int nPosition, const CString& strText)
{
    PrepareStaffFonts();
    DrawDynamicText(ToDeviceX(x), PositionToY(nPosition), strText.GetString());
}

void CPaintContext::DrawExpression(int x, int nPosition, const CString& strText)
{
    PrepareStaffFonts();
    DrawExpressionText(ToDeviceX(x), PositionToY(nPosition), strText.GetString());
}

void CPaintContext::DrawPedalSymbol(int x, int nPosition, int nKind)
{
    PrepareStaffFonts();
    DrawPedalMark(ToDeviceX(x), PositionToY(nPosition), nKind);
}

void CPaintContext::DrawProgramChange(int x, int nPosition)
{
    PrepareStaffFonts();
    // The last argument is true when the mark is on or above the current staff's middle line; the
    // shift turns that step into a fine position.
    DrawProgramChangeMark(ToDeviceX(x), PositionToY(nPosition), nPosition >= ((STEP_CURRENT_STAFF | MIDDLE_LINE_STEP) << 8));
}

void CPaintContext::DrawTempoMark(int x, int nPosition, int nNoteValue, int nDots, int nBeatsPerMinute)
{
    PrepareTempoFonts();
    DrawMetronomeMark(ToDeviceX(x), PositionToY(nPosition), nNoteValue, nDots, nBeatsPerMinute);
}

void CPaintContext::DrawTempoRubato(int x, int nPosition, int nPermill)
{
    PrepareTempoFonts();
    CString strText;
    // The value is in thousandths, so 950 is shown as 950 per mille.
    strText.Format("R=%i\u2030", nPermill);
    DrawTextCentered(ToDeviceX(x), PositionToY(nPosition), SLOT_FIXED_TEXT, strText.GetString());
}

void CPaintContext::DrawTempoSymbol(int x, int nPosition, int nKind)
{
    PrepareStaffFonts();
    DrawTempoWord(ToDeviceX(x), PositionToY(nPosition), nKind);
}

void CPaintContext::DrawTempoSymbolText(int x, int nPosition, const CString& strText)
{
    PrepareStaffFonts();
    DrawTempoText(ToDeviceX(x), PositionToY(nPosition), strText.GetString());
}

void CPaintContext::DrawTextBlock(int x, int nPosition, const CChunkTextList& list)
{
    if (m_pDC == nullptr)
        return;
    CTextDataDrawer drawer(m_pDC, &list, m_pTextStyles, m_dZoom, false);
    drawer.Draw(ToDeviceX(x), PositionToY(nPosition));
}

void CPaintContext::DrawGuitarChord(int x, int nPosition, int nScale, CGuitarChordChunkDrawer& drawer, int nFlags,
                                    int nAppearance)
{
    PrepareStaffFonts();
    const COLORREF crColor = GetColor(-1, nFlags, 0);
    // One colour, resolved from nFlags, fills both colour arguments.
    drawer.Draw(m_pDC, this, ToDeviceX(x), PositionToY(nPosition), nScale, m_dZoom, {}, {}, crColor, crColor, nFlags,
                nAppearance);
}

} // namespace tv
