#pragma once
// The fretboard diagram of one chord inside the chord dialogs, which also
// records where it painted the strings and fret rows so that clicks can be
// turned into them; and the one process-wide holder of a copied diagram.

#include "Mac/MacMFC/Controls/Static.h"
#include "Score/GuitarChordChunk.h"

#include <QPointer>

#include <array>

class QWidget;

namespace tv {

class CGuchCtrl : public CStatic {
public:
    // The barre and the markers, and the grid.
    static constexpr COLORREF MARKER_COLOR = 0x000080;
    static constexpr COLORREF DIAGRAM_COLOR = 0xA00000;
    // A diagram starting below the nut is drawn this far from the left.
    static constexpr int LEFT_MARGIN = 9;
    // The dialog zoom the drawer is given.
    static constexpr double DIALOG_SIZE = 200.0;
    static constexpr int MAX_POSITIONS = 16;

    CGuchCtrl();
    ~CGuchCtrl() override;

    // The chord is not owned; null shows no diagram but the control's own
    // text (kept while a chord is shown, which sets the text to " ") and the
    // fallback widget. Repaints.
    void SetChord(CGuitarChordChunk* pChord);
    CGuitarChordChunk* GetChord() const { return m_pChord; }
    // Shown instead of the diagram while there is no chord; not owned.
    void SetEmptyWidget(QWidget* pWidget);
    void SetColors(COLORREF crMarker, COLORREF crDiagram);

    // The diagram on white in the chord's document settings: the chord
    // scale x 0.7, centred, or from the left edge when it starts below the
    // nut. Without a chord, the plain static.
    void OnDraw(CDC* pDC) override;

    // The string and fret row of a point of the control, from the positions
    // of the last paint: the string whose midpoints to its neighbours
    // enclose x, the row below the last fret line at or above y (row 0 above
    // the nut), both within the chord's grid. FALSE without a chord, before
    // the first paint, or for a point outside the control.
    BOOL HitTest(CPoint point, int& nString, int& nRow) const;
    // The positions of the last paint: x of string i, y of fret line i (0
    // the nut).
    int GetStringX(int nIndex) const;
    int GetRowY(int nIndex) const;

private:
    // The fallback shows exactly while no chord is.
    void UpdateEmptyWidget();

    CString m_strSavedText;
    CGuitarChordChunk* m_pChord = nullptr;   // not owned
    COLORREF m_crMarker = MARKER_COLOR;
    COLORREF m_crDiagram = DIAGRAM_COLOR;
    std::array<int, MAX_POSITIONS> m_stringXs{};
    std::array<int, MAX_POSITIONS> m_rowYs{};
    bool m_bPainted = false;
    QPointer<QWidget> m_pEmptyWidget;   // not owned
};

// The copied diagram of the chord editor's Copy and Paste: only the grid,
// position and string words of its record are used. Starts as a new chord
// symbol's: grid 0x65, position 0, no markers.
class CGuchClipboard : public CGuitarChordChunk {
public:
    CGuchClipboard();
    // The one instance of the run.
    static CGuchClipboard& Instance();

    // The source's grid, position and string words; FALSE for null.
    BOOL CopyDiagram(const CGuitarChordChunk* pSource);
    // Into the target, whose label stays; FALSE for null.
    BOOL PasteDiagram(CGuitarChordChunk* pTarget) const;
};

// Zeroes the string words, keeping grid and position; FALSE for null.
BOOL ClearChordDiagram(CGuitarChordChunk* pChord);

} // namespace tv
