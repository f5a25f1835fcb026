#pragma once
// Draws a chord symbol: the fret diagram (strings, frets, a thick nut,
// finger dots, open-string circles, muted-string crosses and barres), the
// starting-fret label and the chord name. Made for one paint of one chord.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"

#include <span>

namespace tv {

class CDC;
class CScoreFonts;
struct CGuitarChunkData;

class CGuitarChordChunkDrawer {
public:
    // Scale modes: lengths in the score (zoom times points per centimetre)
    // or as the zoom gives them (the chord dialogs). Any other mode makes
    // every length 0.
    static constexpr int SCALE_DIALOG = 0;
    static constexpr int SCALE_SCORE = 1;
    // What Draw shows; any other value draws nothing.
    static constexpr int APPEARANCE_FULL = 0;
    static constexpr int APPEARANCE_DIAGRAM = 1;
    static constexpr int APPEARANCE_NAME = 2;

    // The chord is not owned; a chord without strings or frets is given
    // 6 strings and 5 frets when drawn.
    CGuitarChordChunkDrawer(CGuitarChunkData* pChord, const CString& strName, const LOGFONT* pNameFont,
                            COLORREF crOwnName);
    CGuitarChordChunkDrawer(const CGuitarChordChunkDrawer&) = delete;
    CGuitarChordChunkDrawer& operator=(const CGuitarChordChunkDrawer&) = delete;

    void SetScaleMode(int nMode) { m_nScaleMode = nMode; }
    int GetScaleMode() const { return m_nScaleMode; }

    // (x, y): the diagram's horizontal centre and its lowest fret line.
    // stringXs receives the x of each string, fretYs the y of each fret
    // line from the nut down, each as far as its size goes (a chord has up
    // to 15 strings and frets); either may be empty. With score fonts the
    // name is drawn in their chord-name faces, else in the name font. Only
    // the selected, highlighted, full and black colour flags count.
    void Draw(CDC* pDC, CScoreFonts* pFonts, int x, int y, int nScale, double dZoom, std::span<int> stringXs,
              std::span<int> fretYs, COLORREF crGrid, COLORREF crDot, int nFlags, int nAppearance);
    // The whole symbol with the diagram's centre at (x, y).
    void DrawCentred(CDC* pDC, CScoreFonts* pFonts, int x, int y, int nScale, double dZoom, std::span<int> stringXs,
                     std::span<int> fretYs, COLORREF crGrid, COLORREF crDot, int nFlags);
    // The whole symbol with the diagram's left edge at x, centred on y.
    void DrawLeftAligned(CDC* pDC, CScoreFonts* pFonts, int x, int y, int nScale, double dZoom,
                         std::span<int> stringXs, std::span<int> fretYs, COLORREF crGrid, COLORREF crDot,
                         int nFlags);

private:
    // Device lengths of one drawing.
    struct Lengths {
        int nString = 0;      // string spacing
        int nFret = 0;        // fret spacing
        int nLine = 0;        // line thickness
        int nNut = 0;         // nut thickness
        int nRadius = 0;      // marker radius
        int nLift = 0;        // how far open and muted marks stand above the nut
        int nOffset = 0;      // marker offset
        int nPen = 1;         // marker pen width, at least 1
    };
    Lengths ComputeLengths(int nScale, double dZoom) const;
    // The counts a chord without strings or frets is drawn with, written
    // into the chord.
    void ApplyDefaultShape();
    // The distance from the lowest fret line down to the diagram's centre.
    int HalfDiagramHeight(const Lengths& lengths) const;

    // A fret line, or the nut: a filled band of thickness t above y when
    // t is more than one unit, else a one-pixel line.
    void DrawHorizontalLine(int x1, int y, int x2, int t);
    void DrawGrid(std::span<int> stringXs, std::span<int> fretYs);
    void DrawStringMarkers();
    void DrawFingerDot(int nString, int nFret);
    void DrawOpenCircle(int nString);
    void DrawMutedCross(int nString);
    void DrawBarre(int nFrom, int nTo, int nFret);
    void DrawFretLabel();
    void DrawName(CScoreFonts* pFonts, bool bWithDiagram);
    int MarkerX(int nString) const;

    CGuitarChunkData* m_pChord = nullptr;   // not owned
    CString m_strName;
    LOGFONT m_nameFont{};
    COLORREF m_crOwnName = 0;
    int m_nScaleMode = SCALE_DIALOG;
    // Set by Draw.
    CDC* m_pDC = nullptr;   // not owned
    Lengths m_lengths;
    int m_nGridLeft = 0;
    int m_nGridTop = 0;
    COLORREF m_crGrid = 0;
    COLORREF m_crDot = 0;
    COLORREF m_crText = 0;
};

} // namespace tv
