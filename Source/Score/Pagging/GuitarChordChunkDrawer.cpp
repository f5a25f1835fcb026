/*
 * Draws a guitar chord as a fret diagram, a name or both, from the packed string words of a chord
 * record. Draw settles the colours, the device lengths and the grid's top-left corner in members,
 * and the private drawing helpers read them there, so they run only after Draw has set them.
 * DrawCentred and DrawLeftAligned shift their anchor point and then hand over to Draw. All three
 * first give a chord without counts its default ones, which changes the caller's record. The grid
 * goes down before the marks, so that dots and barres lie over its lines.
 */
#include "Score/Pagging/GuitarChordChunkDrawer.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Score/GuitarChunkData.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreFonts.h"
#include "Score/Pagging/SelectedFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tv {

namespace {

constexpr int CHORD_DEFAULT_STRINGS = 6;
constexpr int CHORD_DEFAULT_FRETS = 5;
constexpr COLORREF CHORD_OPEN_FILL = 0xFFFFFF;
// A barre wider than this bulges by a quarter of its width even at the nut.
constexpr int CHORD_WIDE_BARRE = 96;

// Selects a pen and a brush for one part of the diagram and puts the
// previous ones back.
class CChordPenAndBrush {
public:
    // The previous pen and brush are kept as the DC returns them, so these objects nest like a
    // stack: the last one made must be the first one gone.
    CChordPenAndBrush(CDC* pDC, int nPenWidth, COLORREF crPen, COLORREF crBrush)
        : m_pDC(pDC), m_pen(PS_SOLID, nPenWidth, crPen), m_brush(crBrush)
    {
        m_pPreviousPen = m_pDC->SelectPen(&m_pen);
        m_pPreviousBrush = m_pDC->SelectBrush(&m_brush);
    }
    // The destructor's body runs before the members are destroyed, so the DC has let go of m_pen
    // and m_brush by the time they are deleted.
    ~CChordPenAndBrush()
    {
        m_pDC->SelectBrush(m_pPreviousBrush);
        m_pDC->SelectPen(m_pPreviousPen);
    }
    // A copy would put the previous objects back a second time.
    CChordPenAndBrush(const CChordPenAndBrush&) = delete;
    CChordPenAndBrush& operator=(const CChordPenAndBrush&) = delete;

private:
    CDC* m_pDC;
    CPen m_pen;
    CBrush m_brush;
    CPen* m_pPreviousPen = nullptr;
    CBrush* m_pPreviousBrush = nullptr;
};

} // namespace

CGuitarChordChunkDrawer::CGuitarChordChunkDrawer(CGuitarChunkData* pChord, const CString& strName,
                                                 const LOGFONT* pNameFont, COLORREF crOwnName)
    : m_pChord(pChord), m_strName(strName), m_crOwnName(crOwnName)
{
    // Without a name font the record stays zeroed, as its member initialiser leaves it.
    if (pNameFont != nullptr)
        std::memcpy(&m_nameFont, pNameFont, sizeof(m_nameFont));
}

CGuitarChordChunkDrawer::Lengths CGuitarChordChunkDrawer::ComputeLengths(int nScale, double dZoom) const
{
    Lengths lengths;
    // An unknown mode returns the defaults: zero lengths and a pen of 1.
    if (m_nScaleMode != SCALE_SCORE && m_nScaleMode != SCALE_DIALOG)
        return lengths;
    const double Z = m_nScaleMode == SCALE_SCORE ? dZoom * CGuitarChunkData::POINTS_PER_CENTIMETRE : dZoom;
    const auto roundedUp = [Z](double v) { return static_cast<int>(std::ceil(Z * v / 100)); };
    lengths.nString = static_cast<int>(Z * (nScale * CGuitarChunkData::STRING_SPACING / 100) / 100);
    lengths.nFret = static_cast<int>(Z * (nScale * 16 / 100.0) / 100);
    lengths.nLine = roundedUp(nScale * 0.004);
    lengths.nNut = roundedUp(nScale * 0.024);
    lengths.nRadius = roundedUp(nScale * 0.04);
    lengths.nLift = roundedUp(nScale * 0.096);
    lengths.nOffset = roundedUp(nScale * 0.008);
    lengths.nPen = std::max(lengths.nLine, 1);
    return lengths;
}

// Each count is replaced only when it is 0, so a chord with 4 strings and no frets becomes 4 by 5.
void CGuitarChordChunkDrawer::ApplyDefaultShape()
{
    int nStrings = m_pChord->GetStringCount();
    int nFrets = m_pChord->GetFretCount();
    if (nStrings == 0)
        nStrings = CHORD_DEFAULT_STRINGS;
    if (nFrets == 0)
        nFrets = CHORD_DEFAULT_FRETS;
    // The string count sits in the high four bits and the fret count in the low four: 6 strings
    // and 5 frets make 0x65.
    m_pChord->shape = static_cast<BYTE>(nStrings << 4 | nFrets);
}

int CGuitarChordChunkDrawer::HalfDiagramHeight(const Lengths& lengths) const
{
    const int G = (m_pChord->GetFretCount() - 1) * lengths.nFret;
    // Subtracting the half rounds an odd height up: 65 gives 33, where 65 / 2 would give 32.
    return G - G / 2;
}

void CGuitarChordChunkDrawer::Draw(CDC* pDC, CScoreFonts* pFonts, int x, int y, int nScale, double dZoom,
                                   std::span<int> stringXs, std::span<int> fretYs, COLORREF crGrid, COLORREF crDot,
                                   int nFlags, int nAppearance)
{
    if (pDC == nullptr || m_pChord == nullptr)
        return;
    m_pDC = pDC;
    m_crGrid = crGrid;
    m_crDot = crDot;
    // The order is the priority: selection and highlight win over black, and black wins over the
    // name's own colour. With none of these flags the text takes the grid's colour.
    if ((nFlags & (CPaintContext::COLOR_SELECTED | CPaintContext::COLOR_HIGHLIGHTED)) != 0)
        m_crText = crGrid;
    else if ((nFlags & CPaintContext::COLOR_BLACK) != 0)
        m_crText = 0;
    else if ((nFlags & CPaintContext::COLOR_FULL) != 0)
        m_crText = m_crOwnName;
    else
        m_crText = crGrid;
    // This must come before the counts are read, since a count of 0 would put the grid's corner on
    // the wrong side of the anchor.
    ApplyDefaultShape();
    m_lengths = ComputeLengths(nScale, dZoom);
    const int nStrings = m_pChord->GetStringCount();
    m_nGridLeft = x - static_cast<int>((nStrings - 1) * 0.5 * m_lengths.nString);
    m_nGridTop = y - (m_pChord->GetFretCount() - 1) * m_lengths.nFret;
    if (nAppearance == APPEARANCE_FULL || nAppearance == APPEARANCE_DIAGRAM) {
        DrawGrid(stringXs, fretYs);
        DrawStringMarkers();
        DrawFretLabel();
        if (nAppearance == APPEARANCE_FULL)
            DrawName(pFonts, true);
    } else if (nAppearance == APPEARANCE_NAME) {
        DrawName(pFonts, false);
    }
}

void CGuitarChordChunkDrawer::DrawCentred(CDC* pDC, CScoreFonts* pFonts, int x, int y, int nScale, double dZoom,
                                          std::span<int> stringXs, std::span<int> fretYs, COLORREF crGrid,
                                          COLORREF crDot, int nFlags)
{
    if (m_pChord == nullptr)
        return;
    ApplyDefaultShape();
    // Draw expects the lowest fret line, so the centre is moved down by half the height. The
    // defaults are applied first because the height depends on the fret count.
    const int nHalf = HalfDiagramHeight(ComputeLengths(nScale, dZoom));
    Draw(pDC, pFonts, x, y + nHalf, nScale, dZoom, stringXs, fretYs, crGrid, crDot, nFlags, APPEARANCE_FULL);
}

void CGuitarChordChunkDrawer::DrawLeftAligned(CDC* pDC, CScoreFonts* pFonts, int x, int y, int nScale,
                                              double dZoom, std::span<int> stringXs, std::span<int> fretYs,
                                              COLORREF crGrid, COLORREF crDot, int nFlags)
{
    if (m_pChord == nullptr)
        return;
    ApplyDefaultShape();
    const Lengths lengths = ComputeLengths(nScale, dZoom);
    // The same half width that Draw subtracts again, which brings the left string back to x.
    const int nHalfWidth = static_cast<int>((m_pChord->GetStringCount() - 1) * 0.5 * lengths.nString);
    Draw(pDC, pFonts, x + nHalfWidth, y + HalfDiagramHeight(lengths), nScale, dZoom, stringXs, fretYs, crGrid, crDot,
         nFlags, APPEARANCE_FULL);
}

void CGuitarChordChunkDrawer::DrawHorizontalLine(int x1, int y, int x2, int t)
{
    if (std::abs(t) > 1) {
        m_pDC->Rectangle(x1, y, x2, y - t);
        return;
    }
    m_pDC->MoveTo(x1, y);
    m_pDC->LineTo(x2, y);
}

void CGuitarChordChunkDrawer::DrawGrid(std::span<int> stringXs, std::span<int> fretYs)
{
    // The brush has the grid's colour too, so that thick lines drawn as rectangles come out solid.
    const CChordPenAndBrush pen(m_pDC, 1, m_crGrid, m_crGrid);
    const int S = m_lengths.nString;
    const int F = m_lengths.nFret;
    const int T = m_lengths.nLine;
    const int nStrings = m_pChord->GetStringCount();
    const int nFrets = m_pChord->GetFretCount();
    const int x0 = m_nGridLeft;
    const int y0 = m_nGridTop;
    const int nRight = x0 + (nStrings - 1) * S;
    const int nLowest = y0 + (nFrets - 1) * F;
    DrawHorizontalLine(x0, y0, nRight + T, m_lengths.nNut);
    // The caller's arrays may hold fewer entries than the chord has.
    if (!fretYs.empty())
        fretYs[0] = y0;
    for (int i = 1; i < nFrets; ++i) {
        DrawHorizontalLine(x0, y0 + i * F, nRight + T, T);
        if (static_cast<size_t>(i) < fretYs.size())
            fretYs[static_cast<size_t>(i)] = y0 + i * F;
    }
    for (int j = 0; j < nStrings; ++j) {
        const int xj = x0 + j * S;
        if (std::abs(T) > 1) {
            m_pDC->Rectangle(xj, y0, xj + T, nLowest);
        } else {
            m_pDC->MoveTo(xj, y0);
            m_pDC->LineTo(xj, nLowest);
        }
        if (static_cast<size_t>(j) < stringXs.size())
            stringXs[static_cast<size_t>(j)] = xj;
    }
}

void CGuitarChordChunkDrawer::DrawStringMarkers()
{
    const int nStrings = m_pChord->GetStringCount();
    const int nFrets = m_pChord->GetFretCount();
    for (int i = 0; i < nStrings; ++i) {
        // Bits 0-3 hold the fret, bits 4-5 the mark, bit 7 says that a barre starts here, bits
        // 8-11 hold its fret and bits 12-15 its last string. On string 0, 0x5180 is a barre at
        // fret 1 up to string 5, with no mark of its own.
        const WORD e = m_pChord->strings[i];
        const int nFret = e & 0x0F;
        const int nMark = e & 0x30;
        // A mark beyond the frets shown has no place in the diagram.
        if (nMark != 0 && nFret < nFrets) {
            if (nMark == CGuitarChunkData::MARK_PLAYED) {
                if (nFret > 0)
                    DrawFingerDot(i, nFret);
                else
                    DrawOpenCircle(i);
            } else if (nMark == CGuitarChunkData::MARK_MUTED) {
                DrawMutedCross(i);
            }
        }
        const int nBarreFret = (e >> 8) & 0x0F;
        // The barre is tested apart from the mark, so one string can have both. Five fret lines
        // enclose four spaces, so fret 4 is the last one shown.
        if ((e & 0x80) != 0 && nBarreFret < nFrets)
            DrawBarre(i, e >> 12, nBarreFret);
    }
}

int CGuitarChordChunkDrawer::MarkerX(int nString) const
{
    // Half the pen width moves the marker from the string's left edge to the middle of its line: 1
    // for a pen of 3, 0 for a pen of 1.
    return m_nGridLeft + m_lengths.nPen / 2 + nString * m_lengths.nString;
}

void CGuitarChordChunkDrawer::DrawFingerDot(int nString, int nFret)
{
    const CChordPenAndBrush pen(m_pDC, 1, m_crDot, m_crDot);
    const int R = m_lengths.nRadius;
    const int cx = MarkerX(nString);
    // In the middle of the fret's space.
    const int cy = m_nGridTop + static_cast<int>((nFret - 0.5) * m_lengths.nFret - m_lengths.nPen * 0.5)
                   + m_lengths.nOffset;
    m_pDC->Ellipse(cx - R, cy - R, cx + R, cy + R);
}

void CGuitarChordChunkDrawer::DrawOpenCircle(int nString)
{
    // The white fill makes the circle opaque, hiding whatever lies behind it.
    const CChordPenAndBrush pen(m_pDC, m_lengths.nPen, m_crDot, CHORD_OPEN_FILL);
    const int R = m_lengths.nRadius;
    const int cx = MarkerX(nString);
    const int cy = m_nGridTop - m_lengths.nLift + m_lengths.nOffset;
    m_pDC->Ellipse(cx - R, cy - R, cx + R, cy + R);
}

void CGuitarChordChunkDrawer::DrawMutedCross(int nString)
{
    const CChordPenAndBrush pen(m_pDC, m_lengths.nPen, m_crDot, m_crDot);
    const int R = m_lengths.nRadius;
    const int cx = MarkerX(nString);
    const int cy = m_nGridTop - m_lengths.nLift;
    // A thin pen leaves out the last pixel of a line: reach one further.
    const int k = m_lengths.nLine < 2 ? 1 : 0;
    m_pDC->MoveTo(cx - R, cy - R);
    m_pDC->LineTo(cx + R + k, cy + R + k);
    m_pDC->MoveTo(cx - R, cy + R);
    m_pDC->LineTo(cx + R + k, cy - R - k);
}

void CGuitarChordChunkDrawer::DrawBarre(int nFrom, int nTo, int nFret)
{
    if (nFrom >= nTo)
        return;
    const int S = m_lengths.nString;
    const int F = m_lengths.nFret;
    // The ends lie in the middle of the fret's space; for fret 0 that is half a space above the
    // nut line.
    const int yb = m_nGridTop + nFret * F - (F >> 1);
    const int xl = m_nGridLeft + nFrom * S;
    // A last string beyond the chord's own is cut back to its rightmost string.
    const int xr = m_nGridLeft + std::min(nTo, m_pChord->GetStringCount() - 1) * S;
    int h = F >> 1;
    // The bulge is at least half a fret space. With a space of 16 and a width of 100 it grows from
    // 8 to 25 at fret 1; a barre at fret 0 grows only when wider than the limit.
    if ((nFret != 0 || xr - xl > CHORD_WIDE_BARRE) && (xr - xl) >> 2 > h)
        h = (xr - xl) >> 2;
    const int ya = yb - h;
    const int w = (xr - xl) / 3;
    const CChordPenAndBrush pen(m_pDC, 1, m_crDot, m_crDot);
    // Curves sharing their ends, each a little higher: together a crescent.
    const int nCurves = h < 4 ? 3 : 5;
    for (int j = 0; j < nCurves; ++j) {
        // The inner points steer the curve without lying on it: its top reaches three quarters of
        // h, so about 19 for an h of 25. Each step lifts it by less than a pixel, which leaves no
        // gaps between the curves.
        const POINT points[4] = {{xl, yb}, {xl + w + j, ya - j}, {xr - w - j, ya - j}, {xr, yb}};
        m_pDC->PolyBezier(points, 4);
    }
}

void CGuitarChordChunkDrawer::DrawFretLabel()
{
    const int nFirst = m_pChord->GetFirstFret();
    // A diagram that starts at the first fret needs no label.
    if (nFirst <= 1)
        return;
    const int S = m_lengths.nString;
    const CSelectedFont font(m_pDC, static_cast<int>(S * 212.8 / 100), m_nameFont, TA_BASELINE, m_crText);
    CString strLabel;
    strLabel.Format("%dfr.", nFirst);
    // Half a string space right of the last string, with the baseline on the nut line: 55 from the
    // left for 6 strings 10 apart, the last being at 50.
    m_pDC->TextOutString(m_nGridLeft + static_cast<int>((m_pChord->GetStringCount() - 0.5) * S), m_nGridTop,
                         strLabel);
}

void CGuitarChordChunkDrawer::DrawName(CScoreFonts* pFonts, bool bWithDiagram)
{
    const int S = m_lengths.nString;
    const int F = m_lengths.nFret;
    const int x = m_nGridLeft + static_cast<int>((m_pChord->GetStringCount() * 0.5 - 0.5) * S) + 1;
    // Above a diagram the name stands one and a half fret spaces over the nut line. Alone it goes
    // four spaces below the corner, which for a chord of 5 frets is the y given to Draw.
    const int y = bWithDiagram ? m_nGridTop + static_cast<int>(F * -1.5) : m_nGridTop + 4 * F;
    if (pFonts != nullptr) {
        // Score fonts are given no colour, so it is set on the DC around the call and then put
        // back.
        const COLORREF crPrevious = m_pDC->SetTextColor(m_crText);
        pFonts->DrawChordName(x, y, m_strName.GetString(), bWithDiagram);
        m_pDC->SetTextColor(crPrevious);
        return;
    }
    // The name grows with the diagram: a font height of 13, of either sign, gives 2.66 string
    // spaces, so 26 for a spacing of 10.
    const int nHeight = static_cast<int>(std::fabs(m_nameFont.lfHeight / 13.0) * 266 * S / 100);
    const CSelectedFont font(m_pDC, nHeight, m_nameFont, TA_BASELINE | TA_CENTER, m_crText);
    m_pDC->TextOutString(x, y, m_strName);
}

} // namespace tv
