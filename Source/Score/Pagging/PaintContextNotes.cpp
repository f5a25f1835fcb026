// The rhythmic core of the paint context: note heads, stems, flags, dots,
// articulations, ledger lines, rests, beams and tablature.

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace tv {

namespace {

// Articulation record bytes.
constexpr int kStaccato = 0;
constexpr int kAccent = 1;
constexpr int kStrongAccent = 2;
constexpr int kTurn = 3;
constexpr int kTenuto = 4;
constexpr int kInvertedMordent = 5;
constexpr int kMordent = 6;
constexpr int kBowing = 8;
constexpr int kSforzando = 9;
// Both bytes hold codes that go to DrawSmallAccidental unchanged, with zero for none. The inverted
// mordent uses A, the mordent B and the turn both. A is drawn over the sign and B under it,
// whichever side of the notes the ornament is on.
constexpr int kAccidentalA = 13;
constexpr int kAccidentalB = 14;

// Glyph kinds of the articulation primitive.
enum MarkKind { markStaccato, markTenuto, markAccent, markStrongAccent, markMordent, markInvertedMordent,
                markDownBow, markUpBow, markTurn, markFermata };

// Ornaments above start no lower than step 0x800B, below no higher than
// 0x7FFD (current-staff step words).
constexpr int kOrnamentAboveFloor = 557067;
// As full ints the two limits are 0x8800B and 0x87FFD, 11 steps above and 3 below 0x88000. They
// are compared directly with nAbove and nBelow, so those must carry the same high bits for the max
// and min to work.
constexpr int kOrnamentBelowCeiling = 557053;

// Beam sizes are in position units, 256 to a step. Full bands are 187 thick and repeat every 375,
// which leaves 188 between them; small ones use the integer halves, 93 and 187.
constexpr int kBandThickness = 187;
constexpr int kBandDistance = 375;
constexpr int kTabFrameColor = 0x0000AA;

} // namespace

// Codes below 3 take a long head, for which nShape plays no part. Code 3 sets the flag that tells
// its head from those of codes 4 and up.
void CPaintContext::DrawNote(int x, int nCode, int nStep, BOOL bLeft, int nShape)
{
    PrepareStaffFonts();
    const int y = StepToY(nStep);
    const int X = ToDeviceX(x);
    const int lw = m_nLineWidth;
    // Heads that have a stem start at X - lw / 2, the left edge DrawStem gives the stem; long
    // heads start one line width further right. With lw = 3 that is X - 1 against X + 2.
    if (nCode < 3)
        DrawLongNoteHead(X + lw - lw / 2, y, nCode, bLeft);
    else
        DrawNoteHead(X - lw / 2, y, nShape, bLeft, nCode == 3, lw);
}

void CPaintContext::DrawGraceNote(int x, int nStep, BOOL bLeft)
{
    // The qualifier picks the glyph routine of the same name, which this class's own method hides.
    PrepareStaffFonts();
    CScoreFonts::DrawGraceNote(ToDeviceX(x) - m_nLineWidth / 2, StepToY(nStep), bLeft, m_nLineWidth);
}

void CPaintContext::DrawNoteAccidental(int x, int nStep, int nCode)
{
    PrepareStaffFonts();
    DrawAccidental(ToDeviceX(x), StepToY(nStep), nCode, TRUE);
}

void CPaintContext::DrawGraceNoteAccidental(int x, int nStep, int nCode)
{
    PrepareStaffFonts();
    DrawSmallAccidental(ToDeviceX(x), StepToY(nStep), nCode, TRUE);
}

// The sign of nLength gives the direction. The tip is measured from the outermost note on that
// side and the other end lies at the opposite outermost note, so one stem passes through the whole
// chord.
void CPaintContext::DrawStem(int x, int nCode, int nBottomStep, int nTopStep, int nLength, int nStyle, int nStrokes)
{
    const bool bDown = nLength <= 0;
    // Steps become positions at 256 each. An nLength of 1792 puts the tip 7 steps above the top
    // note, and -1792 puts it 7 steps below the bottom note.
    const int nTip = PositionToY((bDown ? nBottomStep : nTopStep) * 256 + nLength);
    const int nFar = StepToY(bDown ? nTopStep : nBottomStep);
    const int X = ToDeviceX(x) - m_nLineWidth / 2;
    // Codes up to 2 get no stem, yet the tremolo strokes further down are still drawn for them at
    // the place where the tip would be.
    if (nCode > 2 && m_pDC != nullptr)
        m_pDC->Rectangle(X, nTip, X + m_nLineWidth, nFar);
    PrepareStaffFonts();
    // Flags start at code 5 with one, code 6 has two, and so on. They hang at the tip, so they
    // share X and nTip with the stem.
    if (nCode > 4) {
        // A stem of length 0 draws down but keeps the up glyphs.
        const BOOL bDownGlyphs = nLength < 0;
        if (nStyle == 1)
            DrawSlashFlags(X, nTip, nCode - 4, bDownGlyphs);
        else if (nStyle == 2)
            DrawGraceFlags(X, nTip, nCode - 4, bDownGlyphs);
        else
            DrawFlags(X, nTip, nCode - 4, bDownGlyphs);
    }
    // Only the plain style carries tremolo strokes. They sit one staff space back from the tip
    // towards the notes, which is up the page for a down stem and down the page for an up stem.
    if (nStrokes != 0 && nStyle == 0) {
        const int s = GetStaffLineSpacing();
        DrawStemTremolo(X, bDown ? nTip - s : nTip + s, nStrokes, bDown);
    }
}

// nAbove and nBelow are the next free steps on either side. Each mark is put there and moves its
// own side outwards, so the order of the blocks is the stacking order from the notes outwards.
// Moving a block changes the picture. A null record still allows a fermata.
void CPaintContext::DrawArticulations(int x, int nAbove, int nBelow, const BYTE* pRecord, int nFermata)
{
    PrepareStaffFonts();
    const int X = ToDeviceX(x);
    const auto mark = [&](int nKind, int nStep, BOOL bAbove) { DrawArticulation(X, StepToY(nStep), nKind, bAbove); };
    const auto accidental = [&](int nCode, int nStep) { DrawSmallAccidental(X, StepToY(nStep), nCode, FALSE); };
    if (pRecord != nullptr) {
        // A mark's byte is zero for no mark; otherwise its top bit chooses the side. 0x80 and 0x81
        // both mean above, 0x01 means below. The bowing and sforzando bytes are not read this way.
        const auto above = [&](int nByte) { return (pRecord[nByte] & 0x80) != 0; };
        const int a = pRecord[kAccidentalA];
        const int b = pRecord[kAccidentalB];
        // Tenuto and staccato sit next to the notes, the accents one step
        // further out below.
        for (const auto& [nByte, nKind, nBelowShift] :
             {std::tuple{kTenuto, markTenuto, 0}, std::tuple{kStaccato, markStaccato, 0},
              std::tuple{kAccent, markAccent, 1}, std::tuple{kStrongAccent, markStrongAccent, 1}}) {
            // An absent mark takes no room, so the next one moves in closer to the notes.
            if (pRecord[nByte] == 0)
                continue;
            if (above(nByte)) {
                mark(nKind, nAbove, TRUE);
                nAbove += 2;
            } else {
                mark(nKind, nBelow - nBelowShift, FALSE);
                // The extra step is added to the room taken as well. From nBelow = n, a tenuto
                // lands on n and leaves n - 2; an accent then lands on n - 3 and leaves n - 5.
                nBelow -= 2 + nBelowShift;
            }
        }
        if (pRecord[kInvertedMordent] != 0) {
            if (above(kInvertedMordent)) {
                // The limit only pushes outwards: over high notes nAbove is already past it and
                // stays. The raised value is kept, so whatever is stacked later also starts from
                // there.
                nAbove = std::max(nAbove, kOrnamentAboveFloor);
                mark(markInvertedMordent, nAbove, TRUE);
                nAbove += 2;
                if (a != 0) {
                    // With an accidental the sign lands on n, the accidental on n + 3, and the
                    // next free step is n + 5.
                    accidental(a, nAbove + 1);
                    nAbove += 3;
                }
            } else {
                nBelow = std::min(nBelow, kOrnamentBelowCeiling);
                // Below the notes the accidental comes first, because A belongs over the sign and
                // that side now faces the notes.
                if (a != 0) {
                    accidental(a, nBelow);
                    nBelow -= 2;
                }
                mark(markInvertedMordent, nBelow - 1, FALSE);
                nBelow -= 3;
            }
        }
        if (pRecord[kMordent] != 0) {
            if (above(kMordent)) {
                nAbove = std::max(nAbove, kOrnamentAboveFloor);
                // B belongs under the sign, so above the notes it is placed before the mordent and
                // below them after it.
                if (b != 0) {
                    accidental(b, nAbove);
                    nAbove += 2;
                }
                mark(markMordent, nAbove, TRUE);
                nAbove += 2;
            } else {
                nBelow = std::min(nBelow, kOrnamentBelowCeiling);
                mark(markMordent, nBelow - 1, FALSE);
                nBelow -= 3;
                if (b != 0) {
                    accidental(b, nBelow);
                    nBelow -= 2;
                }
            }
        }
        // The turn has no limit of its own and simply goes on from the step the earlier marks
        // left.
        if (pRecord[kTurn] != 0) {
            if (above(kTurn)) {
                if (b != 0) {
                    accidental(b, nAbove);
                    nAbove += 2;
                }
                mark(markTurn, nAbove, TRUE);
                if (a != 0)
                    accidental(a, nAbove + 3);
                // With both accidentals, B lands on n, the turn on n + 2, A on n + 5, and the next
                // free step is n + 7.
                nAbove += a != 0 ? 5 : 3;
            } else {
                if (a != 0) {
                    accidental(a, nBelow);
                    nBelow -= 2;
                }
                mark(markTurn, nBelow - 1, FALSE);
                if (b != 0)
                    accidental(b, nBelow - 3);
                nBelow -= b != 0 ? 5 : 3;
            }
        }
        // 255 and 254 above, 1 and 2 below.
        switch (pRecord[kBowing]) {
        // As signed bytes 255 and 254 are -1 and -2, so the sign gives the side and the size gives
        // the bow. Other values draw nothing.
        case 255:
            mark(markDownBow, nAbove, TRUE);
            nAbove += 2;
            break;
        case 1:
            mark(markDownBow, nBelow, FALSE);
            nBelow -= 2;
            break;
        case 254:
            mark(markUpBow, nAbove, TRUE);
            nAbove += 2;
            break;
        case 2:
            mark(markUpBow, nBelow, FALSE);
            nBelow -= 2;
            break;
        default:
            break;
        }
    }
    // The sign of nFermata gives the side, and zero means none. Above, nothing follows, so nAbove
    // is left alone; below, nBelow moves on because the sforzando may still come.
    if (nFermata < 0) {
        mark(markFermata, nAbove, TRUE);
    } else if (nFermata > 0) {
        mark(markFermata, nBelow - 2, FALSE);
        nBelow -= 4;
    }
    // The sforzando goes two steps beyond everything stacked below, so it has to come last. Values
    // 1 and 2 become dynamic codes 11 and 12.
    if (pRecord != nullptr && (pRecord[kSforzando] == 1 || pRecord[kSforzando] == 2))
        DrawDynamic(X, StepToY(nBelow - 2), pRecord[kSforzando] == 1 ? 11 : 12);
}

// Each step gets its own row of nCount dots, three quarters of a space apart. Multiplying before
// dividing keeps rounding from adding up: with s = 10 the offsets are 0, 7 and 15.
void CPaintContext::DrawAugmentationDots(int x, int nCount, int nSteps, const int* pSteps)
{
    PrepareStaffFonts();
    const int X = ToDeviceX(x);
    const int s = GetStaffLineSpacing();
    for (int i = 0; i < nSteps; ++i)
        for (int j = 0; j < nCount; ++j)
            DrawDot(X + j * s * 3 / 4, StepToY(pSteps[i]));
}

void CPaintContext::DrawCrossStaffLine(int x1, int nPosition1, int x2, int nPosition2, BOOL bDotted, int nVoice,
                                       int nFlags)
{
    if (m_pDC == nullptr)
        return;
    const int s = GetStaffLineSpacing();
    // Both ends are drawn in by half a staff space, so the line does not start or stop right at
    // the given x values.
    const int xa = ToDeviceX(x1) + s / 2;
    const int ya = PositionToY(nPosition1);
    const int xb = ToDeviceX(x2) - s / 2;
    const int yb = PositionToY(nPosition2);
    PushPen(GetColor(nVoice, nFlags, 0), m_nLineWidth, PS_SOLID);
    if (bDotted) {
        // The dashes use the pen pushed just before, so both kinds of line get the same colour and
        // width.
        DrawDashedLine(xa, ya, xb, yb, s / 2);
    } else {
        m_pDC->MoveTo(xa, ya);
        m_pDC->LineTo(xb, yb);
    }
    PopPens(1);
}

void CPaintContext::DrawDashedLine(int x1, int y1, int x2, int y2, int nDash)
{
    // Coinciding ends give no direction, and a dash of no length never
    // advances.
    if (m_pDC == nullptr || (x1 == x2 && y1 == y2) || nDash <= 0)
        return;
    // The longer axis has a nonzero length once coinciding ends are ruled out, so the divisions by
    // da below cannot be by zero.
    const bool bAlongX = std::abs(y2 - y1) < std::abs(x2 - x1);
    // Along the longer axis a, the other axis b follows by proportion.
    const long long a1 = bAlongX ? x1 : y1;
    // The 64-bit type is for the products below: 50000 times 50000 is already beyond a 32-bit int.
    const long long b1 = bAlongX ? y1 : x1;
    const long long da = bAlongX ? x2 - x1 : y2 - y1;
    const long long db = bAlongX ? y2 - y1 : x2 - x1;
    const long long nDirection = da < 0 ? -1 : 1;
    // Dash and gap are equally long. With nDash = 5 and a length of 18, the dashes cover 0 to 5
    // and 10 to 15.
    for (long long t = 0; t <= std::llabs(da); t += 2LL * nDash) {
        const long long ta = nDirection * t;
        const long long tb = nDirection * (t + nDash);
        const int pa = static_cast<int>(a1 + ta);
        const int pb = static_cast<int>(a1 + tb);
        // Each point is worked out from the start and not from the previous dash, so rounding does
        // not build up. For da = 100 and db = 50, ta = 10 gives b1 + 5.
        const int qa = static_cast<int>(b1 + ta * db / da);
        const int qb = static_cast<int>(b1 + tb * db / da);
        m_pDC->MoveTo(bAlongX ? pa : qa, bAlongX ? qa : pa);
        m_pDC->LineTo(bAlongX ? pb : qb, bAlongX ? qb : pb);
    }
}

void CPaintContext::DrawLedgerLines(int x, int nLowLeft, int nHighLeft, int nLowRight, int nHighRight, int nKind,
                                    int nBottomLine, int nTopLine)
{
    if (m_pDC == nullptr)
        return;
    const int t = Thickness(91);
    const int s = GetStaffLineSpacing();
    const int H = LedgerLineHalfLength(s, nKind);
    // W is how much a line loses on a side whose notes do not reach it; kind 1 loses half as much.
    // With s = 16 that is 18, or 9 for kind 1.
    const int W = nKind == 1 ? s * 9 / 16 : s * 9 / 8;
    const int X = ToDeviceX(x);
    const auto line = [&](int nStep, bool bLeftIn, bool bRightIn) {
        const int y = StepToY(nStep);
        const int nLeft = X - H + (bLeftIn ? W : 0);
        const int nRight = X + H - (bRightIn ? W : 0);
        if (t > 1) {
            m_pDC->Rectangle(nLeft, y - t / 2, nRight, y - t / 2 + t);
        } else {
            m_pDC->MoveTo(nLeft, y - t / 2);
            m_pDC->LineTo(nRight, y - t / 2);
        }
    };
    // At most 25 lines on a side.
    nLowLeft = std::max(nLowLeft, nBottomLine - 50);
    nLowRight = std::max(nLowRight, nBottomLine - 50);
    // Lines lie on every second step, so a note one step below the staff gets none. If the left
    // side reaches nBottomLine - 4 and the right only nBottomLine - 2, the first line is full and
    // the second is shortened on the right.
    for (int nStep = nBottomLine - 2; nStep >= std::min(nLowLeft, nLowRight); nStep -= 2)
        line(nStep, nStep < nLowLeft, nStep < nLowRight);
    nHighLeft = std::min(nHighLeft, nTopLine + 50);
    nHighRight = std::min(nHighRight, nTopLine + 50);
    for (int nStep = nTopLine + 2; nStep <= std::max(nHighLeft, nHighRight); nStep += 2)
        line(nStep, nHighLeft < nStep, nHighRight < nStep);
}

void CPaintContext::DrawCursorNoteHead(int x, int nStep)
{
    if (m_pDC == nullptr)
        return;
    const int ya = StepToY(nStep + 1);
    const int yb = StepToY(nStep - 1);
    const int h = std::abs(ya - yb);
    const int cx = ToDeviceX(x) - GetStaffLineSpacing() / 2;
    const int cy = (ya + yb) / 2;
    // As large as the black note head that would be inserted: the glyph's
    // width at the row's size, one space high.
    PrepareStaffFonts();
    // The width never falls below the height, so the ellipse is at least as wide as it is high.
    const int w = std::max(GetNoteHeadWidth(), h);
    // Filled without an outline: in the exclusive-or mode an outline over
    // the fill would take its edge away again. A fill keeps inside its
    // bounds, so they reach a pixel further on each side.
    PushPen(0, 0, PS_NULL);
    const int x0 = cx - w / 2;
    const int y0 = cy - h / 2;
    m_pDC->Ellipse(x0 - 1, y0 - 1, x0 + w + 1, y0 + h + 1);
    PopPens(1);
}

void CPaintContext::DrawRestSymbol(int x, int nCode, int nStep)
{
    PrepareStaffFonts();
    DrawRest(ToDeviceX(x), StepToY(nStep), nCode);
}

int CPaintContext::GetRestSymbolWidth(int nCode)
{
    PrepareStaffFonts();
    // The glyph is measured in device units at the zoomed size and turned back into score units:
    // 12 units at a zoom of 50 give 24.
    return m_dZoom > 0 ? static_cast<int>(GetRestWidth(nCode) * 100 / m_dZoom) : 0;
}

void CPaintContext::DrawTabRestSymbol(int x, int nCode, int nDots, BOOL bAbove)
{
    const tagStaffRowRecord* pRow = GetCurrentRow();
    if (pRow == nullptr)
        return;
    const int s = pRow->lineSpacing;
    // The rest is centred on a line one and a half spaces outside the staff. For six lines the
    // steps differ by 10, so below the staff y is topY plus 6 spaces plus s / 2.
    const int y = bAbove ? pRow->topY - s / 2 - s : s * ((pRow->topStep - pRow->bottomStep) / 2 + 1) + pRow->topY + s / 2;
    // Tablature rhythm uses glyphs of half size. The setting stays in force afterwards, which is
    // why the other glyph methods prepare their own size first.
    Prepare(m_pDC, s / 2, m_nTextSpacing, m_dZoom);
    const int X = s / 2 + ToDeviceX(x);
    DrawRest(X, y, nCode);
    for (int i = 0; i < nDots; ++i)
        DrawDot(X + (3 * i + 6) * s / 8, y);
}

// The band is a slanted four-sided shape over the whole of nWidth, of which only the part from cx1
// to cx2 shows. Partial beams thus keep the slope and height of the full one.
void CPaintContext::DrawBeamBand(int nWidth, int nRise, int xs, int cx1, int cx2, int nPosition, BOOL bSmall,
                                 BOOL bSecondary)
{
    if (m_pDC == nullptr || cx1 >= cx2 || nWidth <= 0)
        return;
    int r = bSmall ? kBandThickness / 2 : kBandThickness;
    if (bSecondary)
        r /= 2;
    const int xl = ToDeviceX(xs);
    const int xr = ToDeviceX(xs + nWidth);
    const int nTopL = PositionToY(nPosition);
    const int nTopR = PositionToY(nPosition + nRise);
    int nBottomL = PositionToY(nPosition - r);
    int nBottomR = PositionToY(nPosition + nRise - r);
    // Rounding may leave one end thinner: it gets the unit back.
    if (nBottomL - nTopL < nBottomR - nTopR)
        ++nBottomL;
    else if (nBottomR - nTopR < nBottomL - nTopL)
        ++nBottomR;

    int nClipLeft = ToDeviceX(cx1);
    int nClipRight = ToDeviceX(cx2);
    if (bSecondary) {
        nClipLeft += GetStaffLineSpacing() / 2;
        nClipRight -= GetStaffLineSpacing() / 2;
    }
    // The clip leaves a unit free above and below, so it trims only the sides. It must be cleared
    // after the polygon or later drawing would be cut to this band.
    ClipToDeviceRect(nClipLeft, std::min(nTopL, nTopR) - 1, nClipRight, std::max(nBottomL, nBottomR) + 1);
    const POINT corners[4] = {{xl, nTopL}, {xr, nTopR}, {xr, nBottomR}, {xl, nBottomL}};
    m_pDC->Polygon(corners, 4);
    ClearClip();
}

void CPaintContext::DrawBeamLines(int nCount, int nWidth, int nRise, int xs, int cx1, int cx2, int nPosition,
                                  BOOL bDown, BOOL bSmall)
{
    // nPosition is the outer edge of the first band in both directions. With stems up the
    // full-size top edges are at P, P - 375 and P - 750; with stems down at P + 187, P + 562 and P
    // + 937.
    const int r = bSmall ? kBandThickness / 2 : kBandThickness;
    const int d = bSmall ? kBandDistance / 2 : kBandDistance;
    // With stems down the bands stack upward from above their position.
    for (int k = 0; k < nCount; ++k)
        DrawBeamBand(nWidth, nRise, xs, cx1, cx2, bDown ? nPosition + r + k * d : nPosition - k * d, bSmall, FALSE);
}

void CPaintContext::DrawTremoloBeams(int nCount, int nWidth, int nRise, int xs, int cx1, int cx2, int nPosition,
                                     BOOL bDown)
{
    // Only the first band has full thickness and length. The others count as secondary: half as
    // thick and cut in by half a space at each end.
    for (int i = 0; i < nCount; ++i)
        DrawBeamBand(nWidth, nRise, xs, cx1, cx2,
                     bDown ? nPosition + kBandThickness + i * kBandDistance : nPosition - i * kBandDistance, FALSE,
                     i > 0);
}

void CPaintContext::DrawTabStem(int x, int nCode, int nDots, BOOL bAbove)
{
    const tagStaffRowRecord* pRow = GetCurrentRow();
    if (pRow == nullptr)
        return;
    const int s = pRow->lineSpacing;
    const int lw = m_nLineWidth;
    const int X = ToDeviceX(x);
    // l is the height of the note head and m that of the stem's tip, one and a half spaces further
    // out. With topY = 100 and s = 10, a stem above has l = 90 and m = 75.
    int l = 0;
    int m = 0;
    int X0 = 0;
    if (bAbove) {
        l = pRow->topY - s;
        m = l - s / 2 - s;
        X0 = X + s / 2 - lw / 2;
    } else {
        l = s * ((pRow->topStep - pRow->bottomStep) / 2 + 1) + pRow->topY;
        m = l + s + s / 2;
        X0 = X - lw / 2;
    }
    if (nCode > 2 && m_pDC != nullptr)
        m_pDC->Rectangle(X0, l, X0 + lw, m);
    Prepare(m_pDC, s / 2, m_nTextSpacing, m_dZoom);
    if (nCode >= 5)
        DrawFlags(X0, m, nCode - 4, !bAbove);
    if (nCode >= 4)
        DrawNoteHead(X0, l, 0, FALSE, FALSE, lw);
    else if (nCode == 3)
        DrawNoteHead(X0, l, 0, FALSE, TRUE, lw);
    else
        DrawLongNoteHead(X0, l, nCode, FALSE);
    // Dots are three eighths of a space apart, counted from 1. They are moved a sixth of a space
    // towards the staff, rounded up above it and down below it: 3 and 2 for s = 16.
    for (int i = 1; i <= nDots; ++i) {
        const int o = 3 * i;
        if (bAbove)
            DrawDot(X0 + lw + o * s / 8 - s * 3 / 16, l + (s + 5) / 6);
        else
            DrawDot(X0 + lw + o * s / 8 + s * 5 / 12, l - s / 6);
    }
}

void CPaintContext::DrawTabFretNumber(int x, int nStep, int nFret)
{
    PrepareStaffFonts();
    const int X = ToDeviceX(x);
    const int y = StepToY(nStep);
    // The place is worked out once outside the callback, so halo and digits cannot drift apart.
    DrawOverHalo([&](int nHalo) { DrawTabNumber(X, y, nFret, nHalo); });
}

void CPaintContext::DrawTabEntryFrame(int x1, int nPosition1, int x2, int nPosition2)
{
    if (m_pDC == nullptr)
        return;
    const int xa = ToDeviceX(x1);
    const int xb = ToDeviceX(x2);
    const int ya = PositionToY(nPosition1);
    const int yb = PositionToY(nPosition2);
    // The frame is traced with the pen, as Rectangle would also fill it and cover the number
    // inside.
    PushPen(kTabFrameColor, ToDevice(182), PS_SOLID);
    m_pDC->MoveTo(xa, ya);
    m_pDC->LineTo(xb, ya);
    m_pDC->LineTo(xb, yb);
    m_pDC->LineTo(xa, yb);
    m_pDC->LineTo(xa, ya);
    PopPens(1);
}

} // namespace tv
