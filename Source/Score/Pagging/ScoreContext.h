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
#include "Score/Pagging/InsertionCursor.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/SelectionRect.h"

#include <functional>
#include <memory>
#include <vector>

namespace tv {

class CDC;
class CChunk;
class CDisplayItem;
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
class CToolPaletteState;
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

    // Input: nothing is edited yet, so nothing changes and no key is used;
    // the context only follows the mouse.
    BOOL OnLButtonDown(CPoint ptPage, UINT nFlags);
    void OnLButtonUp(CPoint ptPage);
    void OnRButtonDown(CPoint ptPage, UINT nFlags);
    void OnRButtonUp(CPoint ptPage);
    BOOL OnMouseMove(CPoint ptPage, UINT nFlags);
    // The mouse leaves for (-1, -1).
    void DropHoverHighlight();
    // Page point of the last press or move the context was given.
    CPoint GetMousePoint() const { return m_ptMouse; }
    BOOL OnKeyDown(UINT nChar, UINT nFlags);
    BOOL OnChar(UINT nChar, UINT nFlags);
    void OnTimer(UINT_PTR nIDEvent);
    BOOL IsTracking() const { return FALSE; }
    BOOL HasMarkedObject() const { return FALSE; }

    // Marks (on) or unmarks the item's chunk, or the measure; the view
    // repaints.
    void HighlightObject(CDisplayItem* pItem, BOOL bOn) override;
    void HighlightMeasure(CMeasure* pMeasure, BOOL bOn) override;
    // Whether the item's line lies outside the visible rectangle (device
    // pixels of the page plane), and then the point to centre the view on;
    // only for an item on a page of the current part.
    BOOL ShowObject(const CDisplayItem* pItem, const CRect& rectVisible, CPoint& ptCentre);

    // Ruler marker ids of the current page's margins.
    static constexpr int MARKER_TOP_MARGIN = 2048;
    static constexpr int MARKER_BOTTOM_MARGIN = 2304;
    static constexpr int MARKER_LEFT_MARGIN = 3072;
    static constexpr int MARKER_RIGHT_MARGIN = 3328;
    // Both rulers are cleared; a current page whose part keeps a record of
    // its own per page (pages as recognised or refitted) shows its four
    // margins: top and bottom on the vertical ruler, left and right on the
    // horizontal one, in score units from the page origin.
    void GetRulerMarkers(IRulerMarkers& vertical, IRulerMarkers& horizontal) const;
    // A margin marker let go at the position moves that margin of the
    // current page's record, in one "Change position" step; other ids and
    // pages without a record of their own change nothing.
    void ApplyRulerMarker(int nMarkerID, int nPosition);

    CPaintContext& GetPaintContext() { return *m_pPaint; }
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
    // nibble the kind. Modes 2 and 3 make the palette leave its tool mode,
    // 0 and 1 restore its tools.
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
    // under the point on the current page become current (bExactRow: only
    // a row whose staff holds the point; otherwise the nearest), then the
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

    // ---- Spanners over a selection (ScoreContextSpanners.cpp) ----

    // The release of a spanner tool's rubber band: the current tool's
    // spanner over the main selection.
    void InsertSpannerOverSelection();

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

private:
    // Navigation's common end: indices set, synchronised, scrolled.
    void MoveTo(int nPage, int nLine);
    // The dialog's checked groups into the score as one step.
    void ApplyFormat(const tagFormatScore& format, int nUnitsPerUnit, COperationManager* pManager,
                     CProgressInterface* pProgress);
    // The dialog's page list into the score under a progress task.
    void ApplyPageSetup(const CScorePageList& pageList, BOOL bAllParts);

    CScore* m_pScore;
    COperationManager* m_pManager;
    IEditingView* m_pView;
    std::unique_ptr<CPaintContext> m_pPaint;
    // 0 never matches a score's revision, so the first use synchronises.
    int m_nRevision = 0;
    CPoint m_ptMouse{-1, -1};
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

    // Made over the paint context, which is declared before it.
    std::unique_ptr<CInsertionCursor> m_pInsertionCursor = std::make_unique<CInsertionCursor>(m_pPaint.get());
    bool m_bRowFilter = false;
    bool m_bExporting = false;
};

} // namespace tv
