#pragma once
// The percussion map control: one row of a percussion map (a staff of 1 to
// 5 lines, 25 positions) drawn as a staff between the 47 General MIDI drum
// names, with a line from every linked position to its name. Dragging
// between a name and a position links them, a right click on a position
// unlinks it, and Shift with the left button sounds what is under the
// pointer. Every change the user makes is reported to the parent as
// notification 1.

#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/String.h"
#include "Score/PercussionMap.h"

#include <QPointer>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace tv {

class CMidiInstrument;

// A hit-test field: a drum name or a staff position.
struct CDrumField {
    static constexpr int KIND_INSTRUMENT = 0;
    static constexpr int KIND_POSITION = 1;

    int left = 0, top = 0, right = 0, bottom = 0;
    // Instrument: its key; position: the key linked to it, 0 for none.
    int nKey = 0;
    // Instrument: key - 35; position: 0 (lowest) to 24.
    int nIndex = 0;
    int nKind = KIND_INSTRUMENT;
    int anchorA[2] = {0, 0};
    int anchorB[2] = {-1, -1};   // (-1, -1): none

    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool IsSame(const CDrumField& other) const { return nKind == other.nKind && nIndex == other.nIndex; }
};

class CDrumStatic : public CStatic {
public:
    static constexpr int WIDTH = 460;
    static constexpr int HEIGHT = 400;
    static constexpr int FIRST_KEY = 35;
    static constexpr int LAST_KEY = 81;
    static constexpr int NAME_COUNT = LAST_KEY - FIRST_KEY + 1;
    static constexpr int POSITION_COUNT = PERCUSSION_MAP_POSITIONS;
    // The notification code of a change of the working row.
    static constexpr WORD NOTIFY_MAP_CHANGED = 1;

    CDrumStatic();
    ~CDrumStatic() override;

    // The map (not owned, never written) and the line count (1 to 5)
    // whose row is shown; names, colours and fields afresh, no drag, no
    // sound.
    void SetMap(const PercussionMap* pMap, int nLines);
    // The fields of the current line count, the working row copied from
    // the map; repaints.
    void RebuildFields();
    // The instrument fields from the last, then the positions from the last.
    std::optional<CDrumField> HitTest(int x, int y) const;

    void OnDraw(CDC* pDC) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnDestroy() override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // Asks for the frame's mouse and focus events.
    void AttachControls() override;

    // The shared preview instrument while controls live, for tests.
    static CMidiInstrument* GetPreviewInstrument();

    const PercussionMap* m_pMap = nullptr;
    int m_staffBox[4] = {};
    COLORREF m_crBackground = 0;
    COLORREF m_crLink = 0;
    COLORREF m_crName = 0;
    COLORREF m_crHighlight = 0;
    // 1 to 5: row m_nLines - 1 is shown.
    int m_nLines = 5;
    std::vector<CDrumField> m_instrumentFields;
    std::vector<CDrumField> m_positionFields;
    std::map<int, int> m_keyIndex;   // key -> index of its instrument field
    std::array<BYTE, PERCUSSION_MAP_POSITIONS> m_workingRow = {};
    std::array<CString, NAME_COUNT> m_names;
    bool m_bDragging = false;
    CDrumField m_dragSource;
    bool m_bTargetSet = false;
    CDrumField m_dragTarget;
    int m_nSoundingKey = 0;
    CFont m_font;
    CPen m_linkPen;
    CPen m_dragPen;

private:
    void DrawStaff(CDC* pDC) const;
    void DrawField(CDC* pDC, const CDrumField& field) const;
    void DrawLinks(CDC* pDC) const;
    bool IsHighlighted(const CDrumField& field) const;
    // The link of source and target, the key cleared from every other
    // position first.
    void DropLink();
    void SoundFieldAt(CPoint point);
    void StopSounding();
    void EndDrag();
    void NotifyMapChanged();
    void Repaint();

    bool m_bGdiMade = false;
    // Reports the frame's focus loss; goes with the control.
    QPointer<QObject> m_pFocusFilter;
};

// The pair of anchors, one of each field, with the least horizontal
// distance (the first such pair on a tie); anchors with a negative
// coordinate take no part. False when either field has none.
bool FindNearestAnchors(const CDrumField& first, const CDrumField& second, CPoint& ptFirst, CPoint& ptSecond);

} // namespace tv
