#pragma once
// The editing context of a score view: it keeps the user's place in the
// paginated score (part, page, line, staff row and the current object),
// bound anew after every re-layout, lays the pages out in its paint context
// at the view's zoom, draws them for editing or as page images, runs every
// editing command as one undo step and answers the view's questions.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "Score/Layout/LayoutContext.h"
#include "Score/Layout/LayoutPool.h"
#include "Score/PageImage.h"
#include "Score/Pagging/HighlightContext.h"
#include "Score/Layout/ChunkHandle.h"
#include "Score/Pagging/InsertionCursor.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/SelectionRect.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class CDC;
class CAccelerandoChunkData;
class CArpeggioChunk;
class CTrillChunkData;
class CChunk;
class CDynaSymbolChunk;
class CRelativeDynamicChunkData;
class CKeySignatureChunk;
class CTimeSignatureChunk;
class CDisplayItem;
class CLongChunkData;
class CMeasure;
class CNoteChunk;
class CRestChunk;
class CStemChunk;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class CVerticalEventChunk;
class CDurationChunk;
class CProgressInterface;
class COperationManager;
class CPaintContext;
class CPart;
class CScore;
class CScorePageList;
class CStaff;
struct CStaffSlot;
struct tagStaffPropertiesDialog;
struct PercussionMap;
class CTabulatureNoteChunk;
class CTempoMarkChunk;
class CTextEditor;
class CToolPaletteState;
class CVerticalEventChunk;
class IEditingView;
class IRulerMarkers;
struct tagFormatScore;

class CScoreContext : public ILayoutContext, public IHighlightContext {
public:
    // Document bool property: page changes keep each line's systems in
    // their proportions (default true).
    static constexpr UINT PROPERTY_KEEP_LINE_PROPORTIONS = 8251;

    // The view owns the context; the score and the manager are the
    // document's. The view may be null (a context that only draws).
    CScoreContext(CScore* pScore, COperationManager* pManager, IEditingView* pView);
    ~CScoreContext();
    CScoreContext(const CScoreContext&) = delete;
    CScoreContext& operator=(const CScoreContext&) = delete;

    // ILayoutContext. SyncWithScore is described with the position below.
    // Page, line and row are null while the score's layout is newer than
    // the last synchronisation, as the old ones may be gone. The print
    // preview is the view's; the overlays show the controllers the view
    // turned on.
    int GetLayoutRevision() const override { return m_nRevision; }
    bool SyncWithScore() override;
    CLayoutPage* GetCurrentPage() const override;
    CLayoutLine* GetCurrentLine() const override;
    CLayoutStaffRow* GetCurrentRow() const override;
    BOOL IsRenderingImage() const override { return FALSE; }
    BOOL IsPrintPreview() const override;
    BOOL ShowsLineHighlight() const override { return FALSE; }
    BOOL ShowsLineMarker() const override { return FALSE; }
    BOOL ShowsTempoOverlay() const override { return m_bTempoShown ? TRUE : FALSE; }
    BOOL ShowsVelocityOverlay() const override { return m_bVelocityShown ? TRUE : FALSE; }
    // The current page's first row is the one being edited.
    BOOL IsRowActive(const CLayoutStaffRow* pRow) const override;

    // The paint context's zoom percent; the next use synchronises anew and
    // the part page lists are rebuilt (RebuildPartPageLists), as their
    // bitmaps were made at the old zoom.
    void SetZoom(double dZoom);
    // Both take device coordinates of the page plane for the visible
    // rectangle. DrawForEditing draws the score. Draw shows the pages as
    // their scanned images: the score draws each part with its page list,
    // where a page's bitmap is made at the zoom on its first paint and kept
    // for the next. Lists no longer made for the score's parts (a part
    // added or removed, a pane that no longer edits) are rebuilt first, so
    // that no part is drawn with another's list.
    void DrawForEditing(CDC* pDC, const CRect& rectVisible);
    void Draw(CDC* pDC, const CRect& rectVisible);

    // Keys; the mouse is under "Mouse editing".
    BOOL OnKeyDown(UINT nChar, UINT nFlags);
    BOOL OnChar(UINT nChar, UINT nFlags);
    BOOL IsTracking() const { return FALSE; }
    // An object takes keys of its own: the blinking fret number.
    BOOL HasMarkedObject() const { return GetBlinkingNote() != nullptr; }

    // Marks (on) or unmarks the item's chunk, or the measure; the view
    // repaints.
    void HighlightObject(CDisplayItem* pItem, BOOL bOn) override;
    void HighlightMeasure(CMeasure* pMeasure, BOOL bOn) override;
    // Whether the item's line lies outside the visible rectangle (device
    // pixels of the page plane), and then the point to centre the view on;
    // only for an item on a page of the current part.
    BOOL ShowObject(const CDisplayItem* pItem, const CRect& rectVisible, CPoint& ptCentre);

    // Ruler markers: the current line's edges (256, 512), its name offset
    // (768) and top (1024), each row's top (1280 + i) and bottom (1536 + i),
    // the space below the last row (1792 + i), the part's header offsets
    // (2560, 2816) and, in print preview, the page margins.
    static constexpr int MARKER_LINE_LEFT = 256;
    static constexpr int MARKER_LINE_RIGHT = 512;
    static constexpr int MARKER_LINE_NAMES = 768;
    static constexpr int MARKER_LINE_TOP = 1024;
    static constexpr int MARKER_ROW_TOP = 1280;
    static constexpr int MARKER_ROW_BOTTOM = 1536;
    static constexpr int MARKER_ROW_SPACE_BELOW = 1792;
    static constexpr int MARKER_TOP_MARGIN = 2048;
    static constexpr int MARKER_BOTTOM_MARGIN = 2304;
    static constexpr int MARKER_HEADER = 2560;
    static constexpr int MARKER_SUBHEADER = 2816;
    static constexpr int MARKER_LEFT_MARGIN = 3072;
    static constexpr int MARKER_RIGHT_MARGIN = 3328;
    // Both rulers are cleared, then take the markers of the current line
    // and page in score units from the page origin: outside print preview
    // the line's and rows' markers (none in Hand or Zoom mode or while the
    // score is rendered for export), the names marker only while the staff
    // names show on every line or this is the part's first line; in print
    // preview the four margins of a part whose pages are refitted to its
    // paper.
    void GetRulerMarkers(IRulerMarkers& vertical, IRulerMarkers& horizontal) const;
    // A marker let go at the position changes what it stands for, in one
    // "Change position" step: the line edges under a progress task, each
    // line then keeping its systems' proportions with property 8251; the
    // margins through a copy of the part's page list. Unknown ids and
    // markers whose line, row or page is gone change nothing.
    void ApplyRulerMarker(int nMarkerID, int nPosition);

    CPaintContext& GetPaintContext() { return *m_pPaint; }
    CScore* GetScore() const { return m_pScore; }
    // The document's recorder the context edits with.
    COperationManager* GetOperationManager() const { return m_pManager; }
    IEditingView* GetView() const { return m_pView; }

    // Selections, null when there is none: the main selection (made with
    // the context), the secondary one (a highlighted range) and the rubber
    // band.
    CScoreSelection* GetSelection() const { return m_pSelection.get(); }
    CScoreSelection* GetSecondarySelection() const { return m_pSecondarySelection.get(); }
    CSelectionRect* GetSelectionRect() const { return m_pSelectionRect.get(); }

    // Page Setup: the page set-up dialog over a copy of the current part's
    // page list. OK or Apply apply the copy, to the part or, as the dialog
    // chose, the formats to every part, as one "Page settings" step with
    // the document busy, and lay the score out again. FALSE after Apply,
    // TRUE otherwise. bAutomatic runs the dialog unseen: recognised pages
    // are centred on their paper, other pages left as they are.
    BOOL PageSetup(BOOL bAutomatic = FALSE);
    // Add empty pages: the dialog, preset with the current page's systems
    // and the current system's measures; OK appends that many systems of
    // that many empty bars to the current part as one "Add empty pages"
    // step. FALSE when nothing was added.
    BOOL AddEmptyPages();
    // Header: the dialog over the score's title and composer, the current
    // part's name and show flags and the title and composer styles; OK
    // records the changes as one "Change header" step. Either way the
    // part is laid out again. FALSE on Cancel.
    BOOL EditHeader();
    // Insert part above or below the current one: the new-part dialog; OK
    // builds the part as one "Insert part" step and makes it current.
    // FALSE when nothing was inserted.
    BOOL InsertPart(BOOL bAfter);
    // Format score: the dialog over the current line's bars and spacing,
    // the part's first indent and the optimal scale (with bFit unseen, the
    // optimal scale chosen); OK applies the checked groups as one "Format
    // score" step with the document busy. "Fit to page" reruns it with
    // bFit. Either way the part is laid out again. FALSE when nothing was
    // applied.
    BOOL FormatScore(BOOL bFit);
    // Fit to page: recognised pages centred on their paper by the unseen
    // page setup, then the score scaled by the unseen format command.
    BOOL FitToPage();
    // The percentage at which the largest printable page area of the score
    // fits 68400 x 91440 units; 100 when no page has a printable area.
    int GetOptimalScale() const;

    // ---- Position, synchronisation, commands, navigation, controllers and
    // view queries ----

    // Binds the position anew from its indices: the page index (in the
    // score's page list) is clamped to the last page, and with no pages the
    // answer is false and nothing changes. The page gives the part. A page
    // without lines answers false without storing the revision, so the next
    // use tries again. Line and row indices are clamped (a line without rows
    // leaves row -1 and no row), the paint context takes the current part's
    // page and staff geometry, the revision is stored, and the current
    // object loses its highlight and is dropped. A score not laid out yet
    // is paginated first.
    // EnsureSynced synchronises whenever the score's revision differs from
    // the stored one.
    void EnsureSynced();
    // The current part's layout is invalidated, then EnsureSynced.
    void RefreshAfterEdit();
    // With bDrop the secondary selection loses its highlight and goes, and
    // the main selection's objects are deselected and unmarked and it goes.
    // Either way the rubber band goes, no mouse action is left running and
    // the insertion cursor skips its next erase.
    void ResetSelectionState(bool bDrop);

    CPart* GetCurrentPart() const { return m_pCurrentPart; }
    int GetPartIndex() const { return m_nCurrentPart; }
    // Index in the score's page list.
    int GetCurrentPageIndex() const { return m_nCurrentPage; }
    int GetCurrentLineIndex() const { return m_nCurrentLine; }
    // -1 for a line without rows.
    int GetCurrentRowIndex() const { return m_nCurrentRow; }
    // The picked object, null for none or once its record is freed; held
    // as pool and index, and dropped at every synchronisation.
    CDisplayItem* GetCurrentObject() const;
    void SetCurrentObject(CDisplayItem* pItem);
    // The voice mouse actions use when they need one; starts at 2.
    int GetDefaultVoice() const { return m_nDefaultVoice; }
    void SetDefaultVoice(int nVoice) { m_nDefaultVoice = nVoice; }
    // The row at the index of the line; null outside its rows.
    static CLayoutStaffRow* GetRowAt(const CLayoutLine* pLine, int nIndex);
    // The mouse action in progress; 0 for none.
    int GetMouseAction() const { return m_nMouseAction; }
    void SetMouseAction(int nAction) { m_nMouseAction = nAction; }

    // Score units of a device point of the page plane: device × 100 / zoom
    // on each axis, truncated toward zero.
    CPoint ToScorePoint(CPoint ptDevice) const;
    // A mouse point as the editing operations take it.
    tagClickRecord MakeClickRecord(CPoint ptDevice, UINT nFlags) const;

    // How a command runs. What the command's edit gets: the operation
    // manager to record with (null without history) and where to report
    // the measures whose notes it changed, so that they are beamed and
    // spaced again inside the same step when the palette's modes say so.
    class CCommandStep {
    public:
        explicit CCommandStep(COperationManager* pManager) : m_pManager(pManager) {}
        COperationManager* GetManager() const { return m_pManager; }
        // Each measure once.
        void AddChangedMeasure(CMeasure* pMeasure);
        const std::vector<CMeasure*>& GetChangedMeasures() const { return m_measures; }

    private:
        COperationManager* m_pManager;
        std::vector<CMeasure*> m_measures;
    };
    // Palette mode bits that add steps to a command that changes notes.
    static constexpr DWORD MODE_REBEAM = 0x800000;
    static constexpr DWORD MODE_RESPACE = 0x400000;
    // Command flags: the command needs a current row; it invalidates the
    // whole score rather than the current part; it changes what is
    // selected.
    static constexpr UINT COMMAND_NEEDS_ROW = 0x1;
    static constexpr UINT COMMAND_WHOLE_SCORE = 0x2;
    static constexpr UINT COMMAND_RESETS_SELECTION = 0x4;
    // EnsureSynced (a command that needs a row ends there without one);
    // the question, where there is one (a dialog, a message box): IDCANCEL
    // ends the command with no change; then one undo step under the string
    // id around the edit, the changed measures re-beamed (MODE_REBEAM) and
    // re-spaced (MODE_RESPACE) by the palette's modes inside it. An edit
    // that answers false is rolled back and leaves no step. After the step
    // the layout is invalidated, EnsureSynced runs, and with
    // COMMAND_RESETS_SELECTION the selection state is reset. TRUE when the
    // edit was kept.
    BOOL RunCommand(UINT nStringID, const std::function<bool(CCommandStep&)>& edit, UINT nFlags = 0,
                    const std::function<int()>& ask = {});

    // Navigation of the score window's previous/next bar. Each go-to does
    // nothing when its has-test fails, moves the indices, forces the next
    // synchronisation (run at once unless the score's revision is 0) and
    // scrolls the current line to the window's top-left.
    bool HasNextPage();
    bool HasPreviousPage();
    bool HasNextPart();
    bool HasPreviousPart();
    bool HasNextLine();
    bool HasPreviousLine();
    void GoToNextPage();
    void GoToPreviousPage();
    void GoToNextPart();
    void GoToPreviousPart();
    void GoToNextLine();
    void GoToPreviousLine();
    // The top-left of the current line's first row at the window's
    // top-left.
    void ScrollToCurrentLine();

    // Graphical controllers: the low nibble of the flags is the display
    // mode (0 invisible, 1 background, 2 filled view, 3 line view), the high
    // nibble the kind. Modes 2 and 3 make the palette remember its tools and
    // leave its tool mode, 0 and 1 restore the remembered tools.
    static constexpr BYTE CONTROLLER_VELOCITY = 0x10;
    static constexpr BYTE CONTROLLER_TEMPO = 0x20;
    void SetControllerDisplay(int nMode, CToolPaletteState& state);
    void ShowVelocityControllers();
    void ShowTempoControllers();
    int GetControllerDisplay() const { return m_bControllerFlags & 0x0F; }
    int GetControllerKind() const { return m_bControllerFlags & 0xF0; }
    // Which controllers the view shows (set by the view's mouse editing).
    void SetControllersShown(bool bVelocity, bool bTempo);
    // The rubber band, when there is one, takes the flag.
    void SetSelectionRectVisible(bool bVisible);

    // View queries; those that read the position synchronise first.
    // The current page's size in score units; (0,0) without one.
    CSize GetPageSize();
    // The current page's image: its file and page number; FALSE without.
    BOOL GetPageImageInfo(CString& strFile, int& nPage);
    BOOL HasPageImage();
    int GetPageIndexInPart();
    // The current page's origin in the paint context's page table, in
    // device pixels or score units; (0,0) when synchronising fails.
    CPoint GetPageOrigin(bool bDevice);
    // Device origin of the page at the current index, without
    // synchronising; (0,0) outside the page table.
    CPoint GetPageOffset() const;
    // "?" without a current page.
    CString GetPageName();
    int GetPartPageCount();
    // 0 without a score.
    int GetPartCount() const;
    // Laid-out size in device pixels at the zoom.
    CSize GetScoreExtent() const;
    bool HasSeveralParts() const { return GetPartCount() > 1; }
    bool IsCurrentStaffOssia();
    bool HasSeveralRegularStaves();
    bool CanInsertStaff() const { return true; }
    // The current page is the last of the score's page list; also TRUE
    // without pages.
    BOOL IsOnLastPage() const;
    bool IsControllerShown() const { return m_bVelocityShown || m_bTempoShown; }
    // Bits of the palette's mode word.
    static bool IsHiddenSymbolsMode();
    static bool IsNudgeMode();
    static bool IsPropertiesMode();

    // Page steps: the index moves by one in the score's page list and the
    // next use synchronises anew; past the last page that synchronisation
    // clamps it back. Before the first page nothing changes.
    void NextPage();
    void PreviousPage();
    // Every line of the current page is laid out again.
    void RelayoutPageLines();
    // Every cached page-image bitmap is released and the part page lists
    // emptied.
    void ReleasePageBitmaps();
    // The lists released, then, unless the view is the pane that edits,
    // one page list per part made anew for display, its bitmaps still to
    // be made.
    void RebuildPartPageLists();
    // The part page lists; the page-image bitmaps made and kept in them.
    const std::vector<tagPartPageList>& GetPartPageLists() const { return m_partPageLists; }
    int GetCachedBitmapCount() const;
    // The main selection becomes the objects whose selected flags are set
    // in the current part, keeping the rubber band's bounds; null when
    // none is. Runs on every paint.
    void RebuildMainSelection();
    // The measures of the current row's staff in the systems first to last
    // (-1: from the first, to the last) become the main selection, selected
    // and highlighted, in place of whatever was selected in the score; the
    // rubber band's bounds stay. A range already highlighted is taken as it
    // is.
    void SelectStaffRange(int nFirst, int nLast);
    // The view's end of a repaint, after the cursor and highlight: the
    // context synchronised, the rubber band shown, the main selection
    // rebuilt and highlighted.
    void FinishRepaint();
    // This view and its partner take their ruler markers anew and repaint.
    void RefreshRulersOfBothViews();
    void UpdateAllViews();

    // ---- Drawing for editing, hit test, highlight and insertion cursor ----

    CInsertionCursor& GetInsertionCursor() { return *m_pInsertionCursor; }
    // The cursor follows the device point of the page plane: shown on the
    // current row while a note tool inserts and no controllers show,
    // snapped to the current object when there is one.
    void TrackInsertionCursor(CPoint ptDevice);
    // The pointer's hit test (pointer moves and clicks): the line and row
    // under the point on the current page become current (bExactRow: a
    // row whose staff holds the point, else the nearest row when the point
    // lies within the insertion margin of its staff; otherwise the
    // nearest), then the
    // object there that takes the palette's tool becomes the current
    // object and is highlighted. TRUE when the current row changed. No row
    // under the point keeps the current one.
    BOOL HitTestAndSetCurrent(const tagClickRecord& point, BOOL bExactRow, DWORD dwExtra);
    // Draws (on) or removes the highlight of the item's chunk on the view's
    // editing DC; with bFilterRows and "Show active staff" only the
    // current row's segments are drawn in full.
    void SetObjectHighlight(CDisplayItem* pItem, BOOL bOn, BOOL bFilterRows);
    // The current object's highlight again, after a repaint.
    void RedrawCurrentHighlight();
    // Marks (on) or unmarks a selected measure; the view repaints it.
    void HighlightRange(CMeasure* pMeasure, BOOL bOn);
    // The rubber band's corner follows the drag record, kept inside the
    // client rectangle (page-plane pixels) less 1 pixel on the left and
    // top and 2 on the right and bottom, and is drawn.
    void UpdateSelectionRect(const tagClickRecord& drag, const CRect& rectClient);
    void DrawSelectionRect();
    // The rubber band, while there is one, on the view's editing DC.
    void PaintSelectionRect();
    // The current object loses its highlight (while its item is still in a
    // row) and is dropped.
    void DropCurrentObject();
    // Rows are drawn active only on the current line.
    void SetRowFilter(bool bFilter) { m_bRowFilter = bFilter; }
    // The score is rendered for the clipboard or another non-screen target.
    void SetExporting(bool bExporting) { m_bExporting = bExporting; }

    // ---- Selection (ScoreContextSelection.cpp) ----

    // The secondary selection, made over the rubber band by the palette's
    // mode and tool (bByMode) or as whole measures (bByMeasures), replaces
    // the main selection, which then takes its highlight.
    void RebuildSelection(bool bByMode, bool bByMeasures);

    // A new selection copied from the main one; null without one.
    std::unique_ptr<CScoreSelection> CopyOfSelection() const;
    // Deletes the secondary selection, when there is one.
    void DropSecondarySelection();
    // The system manager's systems nFirst to nLast (-1: from the first, to
    // the last) of staff nStaff (-1: every staff) become the main
    // selection; -1, -1, -1 is the whole part. Null when nothing there is
    // selectable.
    CScoreSelection* SelectInPart(int nFirst, int nLast, int nStaff);
    // The main selection's area becomes the current page's rectangle.
    void SetSelectionRectToPage();
    // Whole measures under the selection's rubber band, then its measure
    // list as the block they span. FALSE.
    BOOL SelectMeasures(CScoreSelection& selection);
    // What the mode flags and tool take under the selection's rubber band,
    // on every page of the current part. FALSE.
    BOOL SelectByMode(CScoreSelection& selection, DWORD dwModeFlags, int nToolId, DWORD dwModifiers);
    // Erase: one "Delete selection" step over every selected object, then
    // the selections and the rubber band go.
    void DeleteSelection();
    // With the text editor open both work on its text only. Otherwise Copy
    // puts the selection into the score clipboard (when exactly one part
    // holds copy marks) and its area on the system clipboard as a picture;
    // Cut copies into the score clipboard and deletes the selection.
    void Copy();
    void Cut();
    // The rectangle (device pixels of the page plane) drawn as for editing
    // into a picture on the system clipboard. FALSE, with nothing put
    // there, for an empty rectangle or one of more than
    // MAX_PICTURE_BYTES.
    BOOL CopyAsPicture(const CRect& rect);
    static constexpr unsigned long long MAX_PICTURE_BYTES = 256ULL * 1024 * 1024;
    // The buffer a picture of the rectangle needs: 4 bytes a pixel.
    static unsigned long long PictureBytes(const CRect& rect);

    // ---- Mouse editing (ScoreContextMouse.cpp) ----

    // Page points of the view. A press answers TRUE (the view captures the
    // mouse), a move whether the view must repaint. What a press does
    // depends on the palette's mode; a drag it begins lasts to the
    // release, which always ends the mouse action and closes every open
    // undo step.
    BOOL OnLButtonDown(CPoint ptPage, UINT nFlags);
    void OnLButtonUp(CPoint ptPage);
    void OnRButtonDown(CPoint ptPage, UINT nFlags);
    void OnRButtonUp(CPoint ptPage);
    BOOL OnMouseMove(CPoint ptPage, UINT nFlags);
    // The pointer left the view: the current object loses its highlight
    // and the pointer is taken to (-1, -1).
    void OnMouseLeave();
    // Page point of the last press or move the context was given.
    CPoint GetMousePoint() const { return m_ptMouse; }
    // View timers: auto-scroll during a rubber-band drag, deferred repaint.
    void OnTimer(UINT_PTR nIDEvent);
    static constexpr UINT_PTR TIMER_AUTOSCROLL = 2;
    static constexpr UINT_PTR TIMER_DEFERRED_REPAINT = 4;
    static constexpr UINT DEFERRED_REPAINT_DELAY = 50;
    // Mouse actions.
    static constexpr int ACTION_SELECT = 2;
    static constexpr int ACTION_SELECT_MEASURES = 3;
    static constexpr int ACTION_SPANNER = 5;
    static constexpr int ACTION_ZOOM_IN = 6;
    static constexpr int ACTION_ZOOM_OUT = 7;
    static constexpr int ACTION_HANDLE = 8;
    static constexpr int ACTION_HANDLE_ALL_ROWS = 9;
    static constexpr int ACTION_VELOCITY = 10;
    static constexpr int ACTION_TEMPO = 11;
    // A handle is grabbed within this many device pixels on both axes.
    static constexpr int HANDLE_GRAB_DISTANCE = 4;
    // The right release in Zoom mode zooms out by 1/sqrt(2).
    static constexpr double ZOOM_OUT_FACTOR = 0.7071067811865475;
    // The tempo deviation of a fine staff position (1/256 steps, no staff
    // flags): the band TEMPO_LOWEST..TEMPO_HIGHEST, 7 steps below the
    // bottom line to 7 above the top line, gives -150..150.
    static constexpr int TEMPO_LOWEST = 0x7FF900;
    static constexpr int TEMPO_HIGHEST = 0x800F00;
    static int TempoValueOfPosition(int nPosition);
    // The Paste modes' click on a chunk (a barline or a vertical event) or
    // at a point; nothing in print preview.
    void PasteAtObject(CChunk* pChunk, BOOL bReplace);
    void PasteAtPoint(const tagClickRecord& point, BOOL bReplace);
    // One step of a tempo drag on the current row: the rubato marks in
    // (fromX, toX], in either order, go, and each vertical event there gets
    // one with the tempo value of the position. TRUE when anything changed.
    BOOL DrawTempoCurve(int nFromX, int nPosition, int nToX);
    // The handle being dragged, by chunk id, kind and id.
    const CChunkRef& GetDragReference() const { return m_dragRef; }

    // ---- Palette insertion (ScoreContextInsert*.cpp) ----

    // The tools selected in the palette applied at the click, group by
    // group; bPrimary is the left button, the right one reverses stems and
    // ties.
    void InsertPaletteSymbol(const tagClickRecord& point, BOOL bPrimary);
    // Tool groups other than notes, rests and dots, each run in its turn by
    // InsertPaletteSymbol: barlines; repeat endings; cluster,
    // articulations, tremolos and fermata; and the signs, texts, clefs,
    // spanners, signatures and other symbols that follow them.
    void InsertBarlineTools(const tagClickRecord& point, BOOL bPrimary);
    void InsertRepeatEndingTools(const tagClickRecord& point, BOOL bPrimary);
    void InsertMarkTools(const tagClickRecord& point, BOOL bPrimary);
    void InsertSignTools(const tagClickRecord& point, BOOL bPrimary);
    // The dots of a stem, rest or tablature chord (a head's: its chord's)
    // change by nChange, kept within 0 .. 6, in one "Change number of
    // dots" step; other chunks change nothing.
    void SetDotsOnObject(CChunk* pChunk, int nChange);

    // ---- Palette insertion operations (ScoreContextInsertOps.cpp) ----

    // Each is one undo step, or nothing at all. x is a page x of the
    // current row.
    // A dynamic, tempo word, pedal mark, breath or rehearsal mark of the
    // tool at x and the fine step nPosition; a current simple symbol is
    // replaced in place. A dynamic is copied, hidden, to its grand-staff
    // partner and the dynamics notice is posted.
    void InsertMeasureSymbol(int nTool, int x, int nPosition, BOOL bHidden, CDisplayItem* pCurrentObject);
    // The tool's key in the measure under x; not on a percussion or
    // tablature staff.
    void InsertKeySignature(int x, int nTool, BOOL bHidden);
    // The tool's time (fixed tools replace the numbers) in the measure's
    // system under x; cut time at the start of a part sets the default
    // tempo to 60 half notes.
    void InsertTimeSignature(int x, int nTool, int nNumerator, int nDenominator, BOOL bHidden);
    // The chord dialog; OK inserts its chord under x.
    void InsertGuitarChord(int x, BOOL bHidden);
    // The expression dialog: a null chunk inserts a new text under x, a
    // chunk has its text edited.
    void InsertExpression(int x, CChunk* pChunk);
    // The dynamics notice, unless the user turned it off.
    static void ShowDynamicsNotice();
    // Document bool property: dynamics, hairpins and crescendo texts apply
    // to their own staff only, no copy goes to the grand-staff partner
    // (default false).
    static constexpr UINT PROPERTY_DYNAMICS_ON_ONE_STAFF = 8388;

    // ---- Spanners over a selection (ScoreContextSpanners.cpp) ----

    // The release of a spanner tool's rubber band: the current tool's
    // spanner over the main selection.
    void InsertSpannerOverSelection();
    // A new spanner of the three tags in the first measure's staff, its
    // markers at the two measures and positions; null when it could not
    // be made.
    CLongChunkData* CreateSpanner(LONG dataTag, LONG beginTag, LONG endTag, CMeasure* pFirstMeasure,
                                  int nFirstPosition, CMeasure* pLastMeasure, int nLastPosition, int nSubtype);
    // An ottava (16546 alto, 16547 basso) over the selected stems of the
    // current row's staff.
    void InsertOttavaOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden);
    // Arpeggios over the first selected chord of each staff from the
    // first with selected notes on, linked staff to staff.
    void InsertArpeggioOverSelection(CScoreSelection* pSelection);
    // The spanners of one kind over the selected notes of the current
    // row's staff, each one step or nothing. Drawn upward the spanner goes
    // below the notes, otherwise above.
    void InsertSlurOverSelection(CScoreSelection* pSelection, BOOL bHidden);
    void InsertHairpinOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden);
    void InsertCrescendoTextOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden);
    void InsertTempoLineOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden);
    // Only when the first and last stem share a measure; afterwards the
    // offer to repeat it on similar groups when the voice's previous
    // tuplet was the same.
    void InsertTupletOverSelection(CScoreSelection* pSelection, int nTool, int nNotes, int nInTimeOf,
                                   const std::string& text, BOOL bHidden);
    void InsertTrillOverSelection(CScoreSelection* pSelection, BOOL bHidden);
    // Over the rubber band itself: from the measure under its start x to
    // the one under its end x, between its two heights.
    void InsertPedalOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden);

    // The last tuplet inserted in a voice: its content signature, tool,
    // in-the-time-of number and notes.
    struct CRememberedTuplet {
        std::string signature;
        int nTool = 0;
        int nInTimeOf = 0;
        int nNotes = 0;
        bool operator==(const CRememberedTuplet&) const = default;
    };
    static constexpr int REMEMBERED_TUPLET_VOICES = 4;
    const CRememberedTuplet& GetRememberedTuplet(int nVoice) const
    {
        return m_rememberedTuplets[static_cast<size_t>(nVoice)];
    }

    // ---- Erasing, object properties and the eyedropper ----

    // Delete-by-group click at the score point.
    void EraseAtPoint(CPoint ptScore);
    // A Ctrl-click: the clicked symbol's tool and values become the
    // palette's.
    void PickToolFromObject();
    // TRUE when a dialog ran (or the click needed none).
    BOOL EditObjectProperties(const tagClickRecord& point);
    // The guitar chord's dialog; bFromChunk edits the chunk's own values.
    void EditGuitarChord(CChunk* pChunk, BOOL bHidden, BOOL bFromChunk);
    // The dialogs of the current object: a tuplet's numbers, text and
    // visibility; a tempo word's tempo and text.
    void EditTupletProperties();
    // A slur's extend duration in the value dialog, shown negative while
    // the lengthening is off; applied to the slur or to every slur of the
    // score.
    void EditSlurProperties();
    void EditTempoWordProperties();
    // The note or rest dialog of the current object: head type, half beam,
    // duration and dots, articulation strengths and ornament accidentals,
    // in one "Properties" step.
    void EditStemProperties();
    // After a tuplet of nNotes in the time of nNormal was put over a group
    // of the voice whose content signature is given: with the document's
    // auto-tuplet property on, asks whether the groups of that signature
    // in the voice take the same tuplet (one "Insert tuplet" step); a
    // ticked box turns the property off.
    void OfferAutoTuplets(const std::string& signature, int nNotes, int nNormal, int nVoice, const std::string& text,
                          int nGroupKind);
    // "Delete note": the stem, its column when no voice is left, the
    // measure's voices reordered, re-beamed and re-spaced by the modes.
    void DeleteNoteStem(CStemChunk* pStem);
    // "Delete barline" merging the bars around the item's barline; one at
    // a system's end asks first, and Cancel changes nothing.
    void DeleteBarline(CDisplayItem* pItem);

    // ---- Score, part, page and system commands (ScoreContextCommands*.cpp) ----

    // On the selection of the current part, each one undo step. Flip
    // answers whether a stem flipped.
    BOOL BeamSelectedNotes();
    BOOL FlipSelectedStems();
    void ChangeHalfBeamDirection();
    void DeleteSelectedArticulations();
    void RestoreDefaultVoices();
    void SplitVoices();
    void AlignVertically();
    void SwapStems();
    // Every part's selected measures beamed (spaced) again in one step; with
    // no selected measure anywhere message 44196 asks for one and the step
    // closes empty. TRUE when a part had a selection.
    BOOL ApplyAutoBeaming();
    BOOL ApplyAutoSpacing();
    // Every part's guitar-chord symbols take the smallest placement among
    // them, as one "Align symbols" step.
    void AlignChordSymbols();
    // The graphical controllers of every part reset, or scaled by the
    // factor (0.2 to 0.8) towards their middle, each in the score's own
    // step; TRUE when any changed, and then every view follows.
    BOOL ResetVelocityControllers();
    BOOL ResetTempoControllers();
    BOOL NormalizeVelocity(double dFactor);
    BOOL NormalizeTempo(double dFactor);
    // The factor of the normalising commands 33140 to 33143 (velocity) and
    // 33144 to 33147 (tempo).
    static constexpr UINT ID_NORMALIZE_VELOCITY_FIRST = 33140;
    static constexpr UINT ID_NORMALIZE_TEMPO_FIRST = 33144;
    static double NormalizeFactor(UINT nID, UINT nFirst) { return (static_cast<int>(nID - nFirst) + 1) * 0.2; }

    // The current part goes in the score's own step; the part before it
    // (the new first one when it was the first) becomes current, on its
    // first page. FALSE with one part.
    BOOL RemoveCurrentPart();
    // Bracketing: the dialog over the current part's staff grouping; OK
    // applies it in its own step. Either way the part is laid out again.
    BOOL EditBracketing();
    // Automatic drum track: the dialog over a copy of the score's track;
    // OK records it as one "Change automatic drum track pattern" step (the
    // dialog's other answers are its runner's).
    BOOL EditAutomaticDrumTrack();
    // Go to: the dialog over the current part, page and bar; OK moves this
    // context, or that of a new view of the document when the dialog asks
    // for one, to the part's first page, the page, or the bar's line.
    BOOL GoTo();
    // The part's first page, the score page n - 1 or the line of bar n of
    // the current part becomes current and is scrolled to. FALSE when the
    // target does not exist.
    BOOL GoToPart(int nPart);
    BOOL GoToPage(int nPage);
    BOOL GoToBar(int nBar);
    // Unify signatures: the dialog (key basis from more than 5 staves in a
    // part, "do not launch" from setting 530); OK unifies the current part
    // in a progress task. Setting 530 stores the dialog's choice whatever
    // the answer.
    BOOL UnifyScore();
    // Application setting: unify opens after every recognition (default
    // true).
    static constexpr UINT PROPERTY_UNIFY_AFTER_RECOGNITION = 530;

    // A system before the current line's first (after its last) system,
    // taking that system's line-start settings, at the page's content
    // width, as one "Insert system" step.
    BOOL InsertSystemBefore();
    BOOL AddSystemAfter();
    // The current line's systems go in one "Delete system" step; a part's
    // last system is emptied, never deleted.
    BOOL RemoveLineSystems();
    // The current row's staff leaves the current line ("Delete staff").
    BOOL RemoveCurrentStaff();
    // At a device point of the page plane: an ossia staff above or below
    // the row there, with an ossia over the clicked bar ("Insert ossia");
    // an ossia row's ossia under the point goes, and the staff too when it
    // has nothing left to show ("Delete ossia").
    BOOL InsertOssia(CPoint ptDevice, BOOL bAbove);
    BOOL RemoveOssia(CPoint ptDevice);
    // The row at the index of the current line moves to nDistance from the
    // line top; the space is shared with the row above it. Recorded in the
    // open step, or directly without one.
    void AdjustRowSpacing(int nRow, int nDistance);
    // The point of the scanned page image under a device point of the page
    // plane, and the image's page number; the point itself and -1 when no
    // measure is under it.
    CPoint MapToPageImage(CPoint ptDevice, int& nImagePage);
    // 100 x 4 voice uses, zeroed first: per staff of the part, or per row
    // of the current line by its staff's index.
    using VoiceTable = int[100][4];
    void GetStaffVoiceTable(VoiceTable& table) const;
    void GetLineVoiceTable(VoiceTable& table);

    // ---- Staff properties (ScoreContextStaffProperties.cpp) ----

    // The view's "Staff Properties" (bTabPage false) and "TAB..." (true)
    // at a device point of the page plane: the page and row under it
    // become current, and the staff properties open for the row's staff.
    void EditStaffPropertiesAt(CPoint ptDevice, BOOL bTabPage);
    // The staff properties dialog for the staff of the slot, filled from
    // the staff and the measure of its row in the slot's line (the staff's
    // first measure when the line hides it); with bTabPage it offers the
    // 6-string guitar tablature. OK applies the answer in a progress task
    // with the document busy; "Open Line/Staff Spacing" asks the view for
    // that command. TRUE when the dialog ended with OK.
    BOOL EditStaffProperties(const CStaffSlot& slot, BOOL bTabPage);
    // The answer over the staves and systems its "Apply to:" covers, in
    // the open step: line spacing, visibility, percussion map, staff type,
    // then with the document's line-proportion property every line keeps
    // its systems, then the measures per line. pRow is the staff's row in
    // pLine, null when the line hides the staff.
    void ApplyStaffProperties(const tagStaffPropertiesDialog& answer, CStaff* pStaff, CLayoutLine* pLine,
                              CLayoutStaffRow* pRow, COperationManager* pManager, CProgressInterface* pProgress);
    // "Percussion Map...": the map of the current part's first percussion
    // staff in the drum set dialog; OK gives the dialog's map and that
    // staff's line set-up to every percussion staff of the part, one
    // "Staff properties" step each, in a progress task with the document
    // busy. Nothing happens without a percussion staff. TRUE after OK.
    BOOL EditDrumSet();
    // The part's percussion staves take the map, and the line set-up of
    // pSource where their first measure's line count differs from it.
    void ApplyDrumSet(const PercussionMap& map, const CMeasure& source, CProgressInterface* pProgress);
    // The current part's first percussion staff, null without one.
    CStaff* FindFirstPercussionStaff() const;

    // ---- In-place text editor and keys (ScoreContextText*.cpp) ----

    BOOL HasTextEditor() const;
    // The editor closed keeping its text; bRefresh lays the score out
    // again. Nothing happens without an open editor.
    void CloseTextEditor(BOOL bRefresh);
    // A press or move given to the open editor (device point of the page
    // plane); the press answers whether the editor took it.
    BOOL TextEditorMouseDown(CPoint ptDevice, BOOL bStartSelection);
    void TextEditorMouseMove(CPoint ptDevice, UINT nFlags);
    // Copy and Cut of the open editor's selected text.
    void TextEditorCopy();
    void TextEditorCut();
    // The editor opened on the text chunk of the item (kind 2 text, 15
    // rehearsal mark) with the caret at the point; the editor's answer to
    // that press.
    BOOL EditTextChunk(const tagClickRecord& point, CDisplayItem* pItem, int nKind);
    // An empty editor at the point (kind 1 text, 14 rehearsal mark).
    void OpenNewTextEditor(const tagClickRecord& point, int nKind);
    // The editor on verse nKind - 3 of the item's note column.
    void OpenLyricEditor(CDisplayItem* pItem, int nKind);
    // The object blinks for fret entry: state 1 when fresh, else 2.
    void StartBlinking(CDisplayItem* pItem, BOOL bFresh);

    // View timers of the editor and of fret entry: the caret's blink
    // repaints the editor's rectangle; the end of a fret's blink.
    static constexpr UINT_PTR TIMER_CARET = 3;
    static constexpr UINT_PTR TIMER_FRET_BLINK = 7;
    // Application setting: seconds a typed fret number keeps blinking
    // (0: until Enter, Esc or Space).
    static constexpr UINT PROPERTY_TAB_NUMBER_TIMER = 70;
    // Editor kinds: a new text, an existing text, lyric verses 1 to 10
    // (LYRIC_FIRST + verse index), a new and an existing rehearsal mark.
    static constexpr int EDITOR_NEW_TEXT = 1;
    static constexpr int EDITOR_TEXT = 2;
    static constexpr int EDITOR_LYRIC_FIRST = 3;
    static constexpr int EDITOR_LYRIC_LAST = 12;
    static constexpr int EDITOR_NEW_REHEARSAL = 14;
    static constexpr int EDITOR_REHEARSAL = 15;
    static constexpr bool IsLyricKind(int nKind)
    {
        return nKind >= EDITOR_LYRIC_FIRST && nKind <= EDITOR_LYRIC_LAST;
    }
    // Verses a row may have.
    static constexpr int MAX_LYRIC_VERSES = 10;
    // The open editor, null when none; its kind, 0 when none.
    CTextEditor* GetTextEditor() const { return m_pTextEditor.get(); }
    int GetTextEditorKind() const { return m_nTextEditorKind; }
    // The editor set aside while a dialog runs over it, drawn inactive;
    // Restore puts it back as the open editor.
    void ParkTextEditor();
    void RestoreTextEditor();
    // The right button pressed while an editor is open: inside the editor
    // it is parked while the text styles dialog runs, and takes the style
    // chosen there; outside it is closed keeping its text. TRUE when the
    // editor took the press.
    BOOL TextEditorRightClick(CPoint ptDevice);
    // The view's Paste commands while an editor is open: the clipboard's
    // text into it.
    void PasteIntoTextEditor();
    // Ends the fret number's blink.
    void StopBlinking();
    // The blinking fret number; null when none.
    CTabulatureNoteChunk* GetBlinkingNote() const;
    // Ctrl+Up (1) and Ctrl+Down (-1): the selected stems and rests of the
    // current part move by the steps, as one "Edit object's shape and
    // position" step.
    void ShiftSelectedNotes(int nSteps);
    // The item becomes the current object, its row, line and page current.
    void MakeObjectCurrent(CDisplayItem* pItem);
    // MakeObjectCurrent and the view scrolled to show the item's line
    // (bVertical: its first row at the top when the line does not fit);
    // with bSamePartOnly nothing for an item of another part.
    void GoToObject(CDisplayItem* pItem, BOOL bSamePartOnly, BOOL bVertical);

private:
    // ---- In-place text editor and keys (ScoreContextText*.cpp) ----
    // The commit of CloseTextEditor by the editor's kind.
    void CommitNewText(const CTextEditor& editor, BOOL bRehearsal);
    void CommitEditedText(const CTextEditor& editor);
    void CommitLyric(const CTextEditor& editor);
    // The syllable ended by the character, the editor opened on the next
    // note column; the lyric keys that leave the syllable.
    BOOL EndSyllable(UINT nChar);
    BOOL LyricBackspace(int nVerse);
    BOOL LyricEnter(int nVerse, BOOL bShift);
    BOOL LyricChangeVerse(int nVerse, int nDelta);
    BOOL LyricLeaveSideways(UINT nKey);
    // The editor closed storing its text and the current line laid out
    // again.
    void CloseLyricEditor();
    // The note column an open lyric editor stores into, else that of the
    // current object; null when it is none.
    CVerticalEventChunk* GetCurrentColumn() const;
    // The column's display item, the rows of its line built first; null
    // when the column is not laid out.
    CDisplayItem* FindLaidOutItem(CVerticalEventChunk* pColumn);
    // The column becomes current, the view scrolls to it and the lyric
    // editor opens on it; FALSE when it has no display item.
    BOOL MoveLyricEditorTo(CVerticalEventChunk* pColumn, int nKind);
    // The repaint of the editor's rectangle (its caret's blink).
    void RepaintTextEditor();
    // Timer 3 repaints the editor, timer 7 ends the fret number's blink.
    void OnTextTimer(UINT_PTR nIDEvent);
    // Fret entry keys of the blinking note; FALSE when none blinks.
    BOOL OnFretChar(UINT nChar);
    BOOL OnFretKeyDown(UINT nKey, BOOL& bUsed);

    std::unique_ptr<CTextEditor> m_pTextEditor;
    std::unique_ptr<CTextEditor> m_pParkedEditor;
    int m_nTextEditorKind = 0;
    // The column of the open lyric editor: a re-layout that drops the
    // current object must not lose what is typed there.
    CVerticalEventChunk* m_pLyricColumn = nullptr;
    CLayoutRef<CDisplayItem> m_blinkingObject;

    // Navigation's common end: indices set, synchronised, scrolled.
    void MoveTo(int nPage, int nLine);
    // Insert system before the current line's first or after its last
    // system.
    BOOL InsertLineSystem(BOOL bBefore);
    // The dialog's checked groups into the score as one step.
    void ApplyFormat(const tagFormatScore& format, int nUnitsPerUnit, COperationManager* pManager,
                     CProgressInterface* pProgress);
    // The task under a progress dialog with the status text (0: none),
    // the document busy and the command actions not refreshed meanwhile.
    void RunBusyTask(UINT nStatusText, const std::function<void(CProgressInterface*)>& task);
    // The dialog's page list into the score under a progress task.
    void ApplyPageSetup(const CScorePageList& pageList, BOOL bAllParts);

    CScore* m_pScore;
    COperationManager* m_pManager;
    IEditingView* m_pView;
    std::unique_ptr<CPaintContext> m_pPaint;
    // 0 never matches a score's revision, so the first use synchronises.
    int m_nRevision = 0;
    // Per part, the bitmaps of its page images at the paint context's zoom;
    // empty in the pane that edits.
    std::vector<tagPartPageList> m_partPageLists;

    // Selections and the rubber band, owned.
    std::unique_ptr<CScoreSelection> m_pSelection = std::make_unique<CScoreSelection>();
    std::unique_ptr<CScoreSelection> m_pSecondarySelection;
    std::unique_ptr<CSelectionRect> m_pSelectionRect;

    // Position: indices, and the pointers bound from them at the stored
    // revision. The page index is in the score's page list.
    int m_nCurrentPart = 0;
    int m_nCurrentPage = 0;
    int m_nCurrentLine = 0;
    int m_nCurrentRow = 0;
    CPart* m_pCurrentPart = nullptr;
    CLayoutPage* m_pCurrentPage = nullptr;
    CLayoutLine* m_pCurrentLine = nullptr;
    CLayoutStaffRow* m_pCurrentRow = nullptr;
    CLayoutRef<CDisplayItem> m_currentObject;
    int m_nDefaultVoice = 2;
    int m_nMouseAction = 0;

    // ---- Selection ----
    // The main selection's chunks that take the tool; the score clipboard
    // copies when exactly one part holds copy marks.
    void CopySelectionToScoreClipboard();

    // ---- Mouse editing ----
    // The page switch of a press or a move without a drag: the page under
    // the score point becomes current.
    void SwitchPageAt(CPoint ptScore);
    // Ctrl: flags & 0x4008, outside print preview.
    BOOL IsCtrl(UINT nFlags) const;
    BOOL IsPlaying() const;
    // Closes every open undo step.
    void EndOpenOperations();
    // The current part's mark flags cleared (after EnsureSynced), its
    // selected flags cleared.
    void ClearPartMarks();
    void DeselectPart();
    // The rubber band starts at the point (made when there is none), or
    // goes, and no selection keeps pointing to it.
    void BeginSelectionRect(const tagClickRecord& point);
    void DeleteSelectionRect();
    // The rubber band in score units, normalised.
    static RECT ScoreRectOf(const CSelectionRect& rect);
    // The press of each mode, in the order a press tries them.
    void PressTempo(const tagClickRecord& point);
    void PressHandle(const tagClickRecord& point, BOOL bCtrl);
    void PressVoice();
    void PressSelect(const tagClickRecord& point, UINT nFlags);
    void ToggleHiddenAtCurrent();
    // The move of a handle drag; FALSE when the handle is gone.
    BOOL DragHandle(const tagClickRecord& point);
    BOOL DragRectangle(const tagClickRecord& point, BOOL bCtrl);
    // Timer 2 runs while the point lies outside the visible area.
    void FollowWithAutoScroll(CPoint ptPixel);
    // The release of a handle drag: the line's column widths recorded.
    void FinishHandleDrag();
    void FinishTempoDrag();
    // The visible area in device pixels of the page plane.
    CRect GetVisiblePageRect() const;
    CPoint m_ptMouse{-1, -1};
    tagClickRecord m_drag;
    CChunkRef m_dragRef;
    BYTE m_bControllerFlags = 0;
    bool m_bVelocityShown = false;
    bool m_bTempoShown = false;

    // ---- Drawing for editing, hit test, highlight and insertion cursor ----
    // The line and row under the pointer become current.
    void SetCurrentLineAndRow(CLayoutLine* pLine, CLayoutStaffRow* pRow);
    // The insertion cursor erased before and drawn again after a drawing
    // on the same DC, on the current row.
    void EraseInsertionCursor(CDC* pDC);
    void RedrawInsertionCursor(CDC* pDC);

    // ---- Palette insertion of signs and symbols ----
    // The current object when its chunk takes the tool under the palette's
    // mode; null otherwise.
    CDisplayItem* ObjectAcceptingTool(int nTool, DWORD dwModeMask) const;
    // The click's fine step (1/256 steps, cross-staff allowed) on the
    // current row.
    int ClickFineStep(const tagClickRecord& point) const;
    // A fresh object id of the document.
    int NextInsertId() const;
    // Sign groups of InsertSignTools, in their order; FALSE from one that
    // ends the whole insertion.
    void InsertAccidentalTools();
    BOOL InsertTextTools(const tagClickRecord& point, BOOL bPrimary);
    void InsertMetronomeMark(const tagClickRecord& point);
    void InsertClefTools(const tagClickRecord& point);
    void StartSpannerRectangle(const tagClickRecord& point, BOOL bPrimary);
    void InsertPedalStep(const tagClickRecord& point);
    void InsertTieTools(BOOL bPrimary);
    void InsertJumpTools();
    void InsertMeasureMarkTools(const tagClickRecord& point);
    void ToggleVisibility();

    // ---- Palette insertion of notes, rests and dots (ScoreContextInsert.cpp,
    // ScoreContextInsertNotes.cpp) ----
    // The tool groups of InsertPaletteSymbol that this block owns.
    void InsertNoteTools(const tagClickRecord& point, BOOL bPrimary);
    void ApplyNoteToolOnTabStem();
    void InsertRestTools(const tagClickRecord& point, BOOL bPrimary);
    void InsertDotTools();
    // The staff step of the click on the current row, with the current
    // staff's flag; 0 without a row.
    int GetClickStep(const tagClickRecord& point);
    // The current object's chunk when it takes the tool; null otherwise.
    CChunk* GetAcceptingObject(int nToolId);
    // A new note column at the offset into the measure, after the measure
    // is shown and its repeat-last mark and its system's multi-measure
    // rest are gone, in the open step; null when none could be placed.
    CVerticalEventChunk* InsertNoteColumn(CMeasure* pMeasure, int nOffset);
    // Each selected stem (rest) of the current part, in staff and measure
    // order.
    std::vector<CDurationChunk*> CollectSelectedVoices(LONG tag) const;
    // Inside the open step: the measure beamed again and its system spaced
    // again as the palette's modes ask (bRebeam false: spaced only).
    void RefreshEditedMeasure(CMeasure* pMeasure, BOOL bRebeam);
    // A note tool on a stem: the right button (bReverse) flips it; the same
    // value at a step without a head adds one; otherwise the stem takes
    // value, dots and hidden flag, one "Change note" step.
    // A beamed stem turns its whole beam, an unbeamed one its own length.
    void FlipStemOrBeam(CStemChunk* pStem);
    // The beam tools on a placed stem; Left and Right Beam hand over to each
    // other, so that the next note takes the other side.
    void ApplyBeamTools(CStemChunk* pStem);
    static void RefreshStaffSpanners(const CMeasure* pMeasure);
    void ApplyNoteTool(CStemChunk* pStem, int nCode, int nStep, int nDots, BOOL bReverse, BOOL bHidden);
    void ChangeRest(CRestChunk* pRest, int nCode, int nDots, BOOL bHidden);
    void ChangeTabStem(CTabulatureStemChunk* pStem, int nCode, int nDots);
    // The note operations, each one undo step: a chord in the column's
    // first free slot (none free: nothing), a rest there (on tablature in
    // the slot nVoice, nothing when it is taken), a fret number in the
    // slot nVoice of a tablature column, a head on a stem, a fret number
    // on a tablature chord (which then blinks for its fret).
    void AddNoteToColumn(CVerticalEventChunk* pColumn, int nCode, int nStep, int nDots, BOOL bFlip, BOOL bHidden);
    void AddRestToColumn(CVerticalEventChunk* pColumn, int nCode, int nPosition, int nDots, BOOL bHidden, int nVoice);
    void AddTabNoteToColumn(CVerticalEventChunk* pColumn, int nCode, int nStep, int nDots, int nVoice);
    CNoteChunk* AddNoteHead(CStemChunk* pStem, int nStep);
    CTabulatureNoteChunk* AddTabNote(CTabulatureStemChunk* pStem, int nStep);

    // ---- Object properties (ScoreContextProperties.cpp) ----
    // Whether the click is on a measure of the current row, from one step
    // below its bottom line to below bottom + 2 x lines; the measure is
    // the one under the click's x.
    bool IsInMeasureBand(const tagClickRecord& point, CMeasure*& pMeasure);
    // The count of the multi-measure rest of the clicked measure's system.
    void EditMultiRestCount(const tagClickRecord& point);
    void EditKeySignatureProperties(CKeySignatureChunk* pKey);
    // The arpeggio's spread and the trill's level, on the symbol or on
    // every one of the score.
    void EditArpeggioProperties(CArpeggioChunk* pArpeggio);
    void EditTrillProperties(CTrillChunkData* pTrill);
    void EditTimeSignatureProperties(CTimeSignatureChunk* pMeter);
    // "Measure Properties" of the item's barline and the bar to its right:
    // playback, page layout, visibility and repeat count in one
    // "Properties" step, and the line split at the barline when asked.
    void EditBarlineProperties(CDisplayItem* pItem);
    void EditTempoLineProperties(CAccelerandoChunkData* pLine);
    void EditDynamicsProperties(CDynaSymbolChunk* pMark);
    // The tempo dialog over a shown tempo mark's beat and beats per minute.
    void EditTempoMarkProperties(CTempoMarkChunk* pMark);
    // Velocities shown in tens and stored times ten; another subtype than
    // crescendo or decrescendo is logged and opens nothing.
    void EditHairpinProperties(CRelativeDynamicChunkData* pSpanner);

    // ---- Erasing (ScoreContextErase.cpp) ----
    // The first erase case that matches the current object and the tools;
    // TRUE when the object went.
    BOOL EraseCurrentObject();
    // The ending, tie, glissando, multiple-tie and program-change tools on
    // the item's chunk; TRUE when one of them applied.
    BOOL EraseLinkTools(CDisplayItem* pItem);
    // Without a current object: the repeat-last mark and the system's
    // multi-measure rest of the measure under the click, when the click is
    // within the measure's band.
    void EraseMeasureMarks(CPoint ptScore);

    // ---- Spanners over a selection (ScoreContextSpanners.cpp) ----
    // A hidden copy of a new hairpin or crescendo text on the grand-staff
    // partner of its staff, in the open step; none when dynamics keep to
    // one staff or the staff has no partner.
    void CopySpannerToGrandStaff(COperationManager* pRecorder, const CLongChunkData& spanner);
    std::array<CRememberedTuplet, REMEMBERED_TUPLET_VOICES> m_rememberedTuplets;

    // Made over the paint context, which is declared before it.
    std::unique_ptr<CInsertionCursor> m_pInsertionCursor = std::make_unique<CInsertionCursor>(m_pPaint.get());
    bool m_bRowFilter = false;
    bool m_bExporting = false;
};

} // namespace tv
