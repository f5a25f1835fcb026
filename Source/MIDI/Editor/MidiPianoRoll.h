#pragma once
// The piano roll: one track of a part as note bars over a keyboard, key 127
// at the top, with the track's program changes as triangles in the lower
// half of the ruler. A note's bar is as high as its velocity (127 fills its
// key row, quiet notes are at least 6 units), in its instrument's colour.

#include "MIDI/Editor/MidiViewBase.h"
#include "Score/Direction.h"

#include <memory>
#include <vector>

namespace tv {

class CMidiNote;
class CMidiTrack;

class CMidiPianoRoll : public CMidiViewBase, public CMidiPerTrackView {
    DECLARE_DYNCREATE(CMidiPianoRoll)
public:
    static constexpr int KEY_COUNT = 128;
    static constexpr int KEY_HEIGHT = 256;
    static constexpr int HEADER_WIDTH = 100;
    static constexpr double SCALE_X = 0.25;
    static constexpr double SCALE_Y = 0.1;
    static constexpr double LEAST_SCALE_Y = 0.02;
    // Half the least height of a note bar.
    static constexpr int MIN_NOTE_THICKNESS = 3;
    // Keys shown for a track without notes, and the key at their top.
    static constexpr int EMPTY_TRACK_KEYS = 26;
    static constexpr int EMPTY_TRACK_TOP_KEY = 72;

    CMidiPianoRoll();
    ~CMidiPianoRoll() override;

    // The commands of the piano roll: registered once.
    static void RegisterCommands(TVQtActionManager& manager);

    // The bar of a note in row units, relative to its bar rectangle.
    static CRect NoteRect(int nKey, int nVelocity, int nOffset, int nDuration);
    // "C-5" for key 60, "C#-5" for 61.
    static CString KeyName(int nKey);
    static bool IsBlackKey(int nKey);

    int GetFirstRow() const override { return 0; }
    int GetRowCount() const override { return m_pTrack != nullptr ? KEY_COUNT : 0; }
    int GetDefaultRowHeight() const override { return KEY_HEIGHT; }
    int GetRowHeight(int /*nRow*/) const override { return KEY_HEIGHT; }
    // The shown track's measure in the bar, whatever the row.
    CMidiMeasure* GetRowMeasure(CMidiSystem* pBar, int nRow) const override;
    CString GetToolTipText(CMidiRect* pItem) const override;
    // One lane of all keys, and the program strip, bar by bar.
    void RebuildLayout() override;
    void DrawRowHeaders(CDC* pDC) override;
    // One key of the keyboard.
    void DrawRowHeader(CDC* pDC, int nTop, int nBottom, int nRow) override;
    // The base picture, then the program strip over the ruler.
    void DrawView(CDC* pDC) override;
    void UpdateTitle() override;
    virtual void DrawProgramStrip(CDC* pDC);

    // A new part shows its track: index 1 of a format-1 document, index 0
    // of a format-0 one.
    void SetPart(CMidiPart* pPart) override;
    CMidiTrack* GetTrack() const override { return m_pTrack; }
    // The track's part becomes the part; the view zooms to the track's keys
    // with half a row above the highest.
    void SetTrack(CMidiTrack* pTrack) override;

    virtual void OnNextTrack();
    virtual void OnPrevTrack();
    virtual void OnUpdateNextTrack(CCmdUI* pCmdUI);
    virtual void OnUpdatePrevTrack(CCmdUI* pCmdUI);
    // Makes the view the document's recording target, or no longer.
    virtual void OnRecordTrack();
    // Never enabled; checked while the view is the recording target.
    virtual void OnUpdateRecordTrack(CCmdUI* pCmdUI);
    bool IsRecordTarget() const;

    const std::vector<std::unique_ptr<CMidiMeasureRect>>& GetProgramStrip() const { return m_programStrip; }

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The document's recording target lets go of the view.
    void OnDestroy() override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // A horizontal wheel scrolls twenty lines a notch.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

    // Editing with the mouse: the left button drags a note's edges (start,
    // duration, velocity) or body (pitch and time) or a program change,
    // each drag one undo step; the right button draws a new note; a press
    // on the keyboard sounds the key under the mouse.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    // The cursor stays as it is while a drag runs.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    // The key of the row at the window y; not clamped.
    int KeyFromY(int y) const;
    bool IsDraggingEvent() const { return m_drag.nOperation != 0; }
    bool IsPreviewing() const { return m_bPreview; }

private:
    // The items of one laid-out bar: its notes into the lane's rectangle,
    // its program changes into the strip's, linked to their tied pieces.
    void FillBarRects(CMidiMeasureRect* pNotes, CMidiMeasureRect* pPrograms, CMidiMeasure* pMeasure,
                      CMidiSystem* pBar);
    // The item joins the items of the note's tied pieces in this view.
    void LinkTiedPieces(CMidiRect* pItem, CMidiNote* pNote) const;
    // The document's track after or before the shown one; null for none.
    CMidiTrack* AdjacentTrack(Direction direction) const;
    // That track shown and laid out.
    void ShowAdjacentTrack(Direction direction);

    // Whether the mouse may edit the shown track now.
    bool CanEditWithMouse() const;
    void PreviewKeyAt(CPoint point);
    bool StartEventDrag(CPoint point);
    void FollowVelocity(CPoint point);
    void FollowTime(CPoint point, CSize sizeScroll);
    // Answers false when the drag ended because the note left the layout.
    bool FollowPitch(CPoint point);
    void FollowNewNote(CPoint point, CSize sizeScroll);
    void CommitEventDrag();
    void InsertDrawnNote();
    // The dragged note again after a change that may have made it anew.
    CMidiNote* FindDraggedNote() const;
    // The model rectangle of the note's pieces together; empty without an
    // item in this view.
    CRect NoteUnits(CMidiNote* pNote) const;
    void ClearDrag();
    void UpdateDocumentViews(LPARAM lHint);

    struct Drag {
        CMidiTrackEvent* pEvent = nullptr;   // not owned
        CMidiNote* pNote = nullptr;          // not owned
        UINT nOperation = 0;
        int nZone = 0;
        int nStart = 0;
        int nCurrent = 0;
        int nFixed = 0;
        int nKey = 0;
        int nPieceTick = 0;                  // the note's start, to find it again
        CPoint ptGrab;
        CPoint ptReference;
        bool bFirstMove = false;
    };

    CMidiTrack* m_pTrack = nullptr;   // not owned
    Drag m_drag;
    bool m_bPreview = false;
    int m_nPreviewKey = -1;
    std::vector<std::unique_ptr<CMidiMeasureRect>> m_programStrip;
};

} // namespace tv
