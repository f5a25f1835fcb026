#pragma once
// The view of a score document. A score frame holds two of them over one
// document: the score pane draws the score for editing and takes the mouse
// and the keys, the image pane draws the scanned page images and passes its
// keys on. The view owns the editing context, writes the
// status bar and keeps the two panes scrolling together.

#include "Score/Direction.h"
#include "Score/Pagging/EditingView.h"
#include "Score/View/ScrollZoomView.h"
#include "Score/View/ViewRuler.h"

#include <functional>
#include <memory>

class QEvent;
class QImage;
class QPainter;

namespace tv {

class CPlayHighlight;

class CCmdUI;
class CDrumPatternBanner;
class COperationHistory;
class CPaintContext;
class CPrintInfo;
class IScorePaneSplitter;
struct tagScorePage;
class CScore;
class CScoreContext;
class TVQtActionManager;
class CStatusBarMac;
class CScoreViewDocument;
class IPropertiesOwner;

// Where the editing context last saw the mouse.
struct tagViewPosition {
    CPoint ptDevice;
    CPoint ptScore;
    int nValue = 0;
};

class CTonvia4View : public CScrollZoomView, public IEditingView {
    DECLARE_DYNCREATE(CTonvia4View)
public:
    // Timer ids.
    static constexpr UINT_PTR TIMER_AUTOSAVE = 1;
    static constexpr UINT_PTR TIMER_VIEWPORT = 3;
    static constexpr UINT_PTR TIMER_AFTER_OPENING = 5;
    static constexpr UINT_PTR TIMER_BUSY = 6;
    // Update hints.
    static constexpr LPARAM HINT_REFRESH = 0;
    static constexpr LPARAM HINT_PLAY_HIGHLIGHT = 1;
    static constexpr LPARAM HINT_RELAYOUT = 3;
    static constexpr LPARAM HINT_RELAYOUT_ROWS = 14;
    // The ruler bands along the top and the left.
    static constexpr int RULER_MARGIN = 20;
    static constexpr COLORREF BACKGROUND_COLOR = 0xCCCCCC;
    // Status bar panes.
    static constexpr int STATUS_PANE_COUNT = 11;
    static constexpr int PANE_PART = 1;
    static constexpr int PANE_PAGE = 2;
    static constexpr int PANE_POSITION = 3;
    static constexpr int PANE_PAGE_NAME = 4;
    static constexpr int PANE_ZOOM = 10;
    // Tool-palette modes under which both panes take mouse input.
    static constexpr DWORD MODE_HAND = 0x200000;
    static constexpr DWORD MODE_ZOOM = 0x800;
    // Modes in which a right press opens the score's context menu: the
    // properties mode, and insert or delete by group without a tool.
    static constexpr DWORD MODE_PROPERTIES = 0x100000;
    static constexpr DWORD MODE_INSERT = 0x10;
    static constexpr DWORD MODE_DELETE_GROUP = 0x40;
    // The score's context menu.
    static constexpr int IDM_SCORE_PROPERTIES = 22502;
    // The panes a score window shows when its score has page images: 0
    // both, 1 the image pane only, 2 the score pane only.
    static constexpr UINT PROPERTY_VIEW_PANES = 8373;
    // Voices coloured (its two low bits: 1 by voice, 2 by part) or black.
    static constexpr UINT PROPERTY_VOICE_COLOURING = 160;

    CTonvia4View();
    // The palette commands: the tools 16400-16579 and the palette windows.
    static void RegisterCommands(TVQtActionManager& manager);
    // Page Setup (32818): the editing context's page set-up, then every
    // view of a score laid out anew.
    void OnPageSetup();
    // Add empty pages (906): the editing context's command, then every view
    // of a changed score laid out anew.
    void OnAddEmptyPages();
    // Format Score (32947): the editing context's format command.
    void OnFormatScore();
    // Score Header (32888): the editing context's header command; every
    // view lays the score out again.
    void OnScoreHeader();
    // Document Preferences (35024): the settings dialog on the document's
    // properties; whatever its result, the context lays out again, the bars
    // are numbered anew and every view follows.
    void OnDocumentPreferences();
    // Insert part above (32828) or below (32829) the current one.
    void OnInsertPart(BOOL bAfter);
    // System Manager (32819) and Insert staff (32917, in its "Add Part"
    // mode) on the view's context; then every view follows the score, and
    // "Apply to New" opens a document of the changed copy of the part.
    void OnSystemManager(BOOL bAddPart);
    // Part Linking (32939) and Staff Spacing (35025): the dialog's runner on
    // the view's context; then every view follows the score.
    void OnScoreToolDialog(int (*pfnRun)(CScoreContext& context));
    // Staff Properties (35027) and TAB... (33225): the staff properties of
    // the staff under the last press, TAB... offering the guitar
    // tablature; then every view follows the score.
    void OnStaffProperties(BOOL bTabPage);
    // Paste (57637) and Paste Replace (57639): the score clipboard offers
    // its options again, and the view turns to the paste mode (nMode) in
    // which a click pastes. Nothing while the in-place text editor is open.
    void OnEditPaste(DWORD dwMode);
    // Undo (57643) and Redo (57644): one step of the document's history
    // back or forward.
    void OnEditUndo();
    void OnEditRedo();
    // Up to nSteps steps of the history back (57643) or forward (57644),
    // then RefreshAfterHistorySteps. The steps stop at one that cannot be
    // taken, which leaves the model as it was, and the user is told.
    void RunHistorySteps(UINT nCommand, int nSteps);
    // Erase (57632): the Delete key goes to the editing context first;
    // unused, the selection is deleted as one step and the score laid out
    // again. Copy (57634), Cut (57635): the context's commands. Select All
    // (57642): the whole current part becomes the selection, marked and
    // highlighted. Every view follows.
    void OnEditErase();
    void OnEditCopy();
    void OnEditCut();
    void OnEditSelectAll();
    // Set mode: the editing mode becomes dwMode alone.
    void OnSetEditingMode(DWORD dwMode);
    // Select, Nudge and Zoom: a first press saves the mode and sets this
    // one; a second brings the saved mode back, or insert mode when that
    // was this one.
    void OnToggleEditingMode(DWORD dwMode);
    // Enabled while the history has a step to undo (57643) or redo
    // (57644); the history lists (34110, 34111) follow their command.
    void OnUpdateHistoryCommand(UINT nCommand, CCmdUI* pCmdUI) const;
    // Undo List (34110) and Redo List (34111): the main window's drop-down
    // list of the steps under its Undo or Redo button.
    void OnHistoryList(UINT nCommand);
    // After steps of the history: the score measures its texts, is laid
    // out again and re-links its MIDI partners; every view follows.
    void RefreshAfterHistorySteps();
    // The document's undo history; null without one.
    COperationHistory* GetHistory() const;
    // The page setup of print preview: the view enters print preview and
    // the editing context runs its page setup, unseen when automatic (the
    // centred page layout of printing and export: recognised pages centred
    // on their paper as a "Page settings" step). Every view follows; a
    // setup that ends otherwise than with "stay in preview" returns to the
    // main view, and an automatic one keeps the split as it was.
    void RunPageSetup(BOOL bAutomatic);
    // The unseen page setup and the unseen score formatting, every view
    // following.
    void ReformatPages();
    // Next Page (32808) and Previous Page (32807), also Page Down and Page
    // Up: the editing context steps its current page, every view follows,
    // and this pane and then its partner scroll to the page's origin.
    // Nothing happens past either end, as the commands are disabled there.
    void OnPageStep(Direction direction);
    // Save as MP3 (64719): asks for the file, proposing the document's
    // name with ".mp3", renders the document's playback and encodes it;
    // any failure is told in one message.
    void OnSaveAsMp3();
    // Print (57607), print without the dialog (57608) and print preview
    // (57609, 34109), on the menu, the mode pages and Ctrl+P alike: enabled
    // exactly while the score pane, or the image pane's partner, shows a
    // score; print preview not while the view is in it.
    bool CanPrint() const;
    // The image pane prints through the score pane. With "Center music on
    // page" the document's pages are centred for the job and the history
    // is left as it was, its redo steps included.
    void OnFilePrint() override;
    // Print preview: the main view's state is kept (a second entry keeps
    // the first state), the score pane shows alone, whole pages at 50 %
    // side by side, the hand tool alone. The image pane enters through the
    // score pane and keeps an empty state as its mark of the preview.
    void OnFilePrintPreview() override;
    // Main View (33199): leaves print preview, bringing back the split,
    // the page arrangement, both panes' zoom, the tool modes and the
    // scroll position; without a kept state only the mode tabs and the
    // activation follow.
    void OnReturnToMainView();
    // Save as PDF (34106): the print job into a PDF file chosen in a save
    // dialog, all pages, without the print dialog. Disabled while the
    // document's MIDI model plays.
    void OnSaveAsPdf();
    void OnUpdateSaveAsPdf(CCmdUI* pCmdUI) const;
    // The print zoom in percent for a device's resolutions: one score
    // unit (1/9144 inch) in device dots, by the smaller resolution, the
    // vertical one when they are equal.
    static double GetPrintZoom(int nResolutionX, int nResolutionY);
    // The document's path with the extension in place of its own, or the
    // document's default export path when it has none.
    CString GetExportName(const CString& strExtension) const;
    // The editing context goes first; deferred calls still queued find the
    // view gone.
    ~CTonvia4View() override;

    // Pane (0,0) of the splitter unless that is this view, else the pane
    // beside or below it; this view itself when it is alone.
    CWnd* GetPartnerView() const;
    CTonvia4View* GetPartnerScoreView() const;
    // IEditingView. The editing DC paints on the editing overlay with the
    // scroll origin, clipped inside the rulers: what the editing context
    // draws outside the score (cursor, highlights, rubber band) goes there,
    // and the overlay is drawn over every paint; releasing it outside a
    // paint repaints the rectangle that changed. The scroll position is the
    // page point at the top-left inside the rulers; the client rectangle
    // is the area inside them. The view is in print preview while it keeps
    // the main view's state. The partner is the other pane when it is a
    // score view.
    CDC* GetEditingDC() override;
    void ReleaseEditingDC(CDC* pDC) override;
    CPoint GetEditingScrollPosition() const override { return GetScrollPosition(); }
    CRect GetEditingClientRect() const override;
    void ScrollEditingTo(CPoint ptScroll) override;
    CPoint GetEditingScrollLimit() const override;
    void ZoomToRect(CSelectionRect* pRect, int nMode) override { CScrollZoomView::ZoomToRect(pRect, nMode); }
    void ZoomAtPoint(CPoint ptScore, double dFactor) override { CScrollZoomView::ZoomAtPoint(ptScore, dFactor); }
    void RefreshToolState() override { UpdateToolCursor(FALSE); }
    void SetEditingTimer(UINT_PTR nIDEvent, UINT nElapse) override;
    void KillEditingTimer(UINT_PTR nIDEvent) override;
    void RepaintView() override { InvalidateView(); }
    void RepaintRect(const CRect& rectPage) override;
    void UpdateAllViews() override;
    BOOL IsInPrintPreview() const override { return m_pPreview != nullptr ? TRUE : FALSE; }
    IEditingView* GetPartnerEditingView() const override;
    // Posted to the main window, which routes it to the active view.
    void PostViewCommand(UINT nID) override;
    // Associate Image Files (32814): the runner the application installs
    // lets the user link the score's pages to page images and writes the
    // links, true when it did; the document is then modified, the panes
    // follow and every view lays the pages out again. The command is off
    // without a runner or a score.
    using ImageAssociationRunner = bool (*)(CScore& score);
    static void SetImageAssociationRunner(ImageAssociationRunner runner);
    void OnAssociateImageFiles();
    // A new window of the document's template; the context of its score
    // pane, null when none came up.
    CScoreContext* OpenNewEditingView() override;
    // The client area's overlay: transparent but for the editing marks;
    // null until the first editing DC.
    const QImage* GetEditingOverlay() const { return m_pOverlay.get(); }
    // The score measures its texts with the editing DC and lays its parts
    // out again; FALSE (nothing done) without a score or a window.
    BOOL MeasureScoreTexts();
    void InvalidateView();
    // Null without a document or score.
    CScore* GetScore() const;
    CScoreContext* GetContext() const { return m_pContext.get(); }
    // Page point of a client point: plus the scroll position, less the
    // rulers.
    CPoint ToPagePoint(CPoint ptClient) const;

    // Status-bar pane 3: the score point less the current page's origin,
    // in centimetres or inches as the display unit says; empty for any
    // other unit.
    void ShowPositionInStatusBar(const tagViewPosition& position);
    // Pixels per centimetre or per inch by the display unit; 1 for any
    // other unit.
    double GetRulerScale() const;
    // The score pane of a splitter lets the editing context refill the
    // markers of both rulers.
    void UpdateRulers() override;
    // A ruler's marker was let go: the editing context applies its place,
    // and every view follows.
    void OnRulerMarkerMoved(int nMarkerID, int nPosition);
    CViewRuler& GetTopRuler() { return m_topRuler; }
    CViewRuler& GetLeftRuler() { return m_leftRuler; }
    // The score pane's editing context edits a text; the image pane asks
    // its partner.
    BOOL IsTextEditing() const;

    // Set by the frame's splitter when it creates its panes.
    void SetPaneRole(int nRole, int nPaneCount);
    BOOL IsScorePane() const override { return m_nPaneRole != 0; }
    int GetPaneCount() const { return m_nPaneCount; }

    // A palette tool: selected in insert mode (an open text editor keeps
    // its text first) and pushed on the recent list; the palette windows
    // follow, and the cursor.
    void OnSelectPaletteTool(UINT nID);
    // Checked while selected and available; enabled while available
    // outside print preview, Lyric not while lyrics are hidden. Ids past
    // the tools are off.
    void OnUpdateSelectPaletteTool(UINT nID, CCmdUI* pCmdUI) const;
    // The note editor's keys: C insert mode; X delete by group, then the
    // tools put aside and brought back; A the beam tools in turn after a
    // short note value; D Dot and V Multiple Tie, pressed again swapping
    // insert and delete by group; Z Cluster and back to the last note
    // value; Esc the properties mode without tools.
    void OnInsertKey();
    void OnDeleteByGroupKey();
    void OnBeamKey();
    void OnDotKey();
    void OnMultipleTieKey();
    void OnClusterKey();
    void OnCancelTools();
    // Hidden Symbols (33159): the hidden-symbols entry mode on or off, its
    // buttons following, with a hint the user can switch off.
    void OnHiddenSymbolsMode();
    // Black Voices (115), Color by Voice (116), Color by Part (117): the
    // low two bits of setting 160; Voice Visibility (33189) switches
    // between black and by voice.
    void OnVoiceColouring(UINT nID);
    void OnVoiceVisibility();
    // The low two bits of setting 160.
    static DWORD GetVoiceColouring();
    // Set Voice (64754-64758): the context's voice for new notes, 1 to 5.
    void OnSetVoice(UINT nID);
    // Voice Color (32839): the voice mode, then the Set Voice menu with the
    // voices' colours under the Voice Color button.
    void OnVoiceColorMenu();
    // Graphical controllers: display mode 0-3 (32980-32983), and the kind
    // velocity (32988) or tempo (32989), pressed again hiding or showing
    // it; the hidden-symbols bit follows the velocity controllers.
    void OnControllerDisplay(UINT nID);
    void OnControllerKind(UINT nID);
    // This view when it is the score pane, else its partner score pane.
    CTonvia4View* GetEditingPane();
    // Page arrangements 0-3 (904, 905, 903, 902): the long view shows the
    // scan view window for as long as it lasts when the window is split and
    // the user has not shown it; the others close it again.
    void OnPageArrangement(int nArrangement);
    void CloseTemporaryScanView();
    // Scan view window commands 285-287 (its zoom 100, 50, 25 %, showing
    // it) and 288 (shows or hides it); a split window loses its image pane
    // while the window shows, and gets it back when it hides.
    void ToggleScanView(UINT nID);
    // Image View (64776) and Zuz View (64777): what the window shows.
    void SetScanViewContent(UINT nID);
    // The window follows the pointer at the page point, while the user
    // shows it and it follows: the score around the point, or the page
    // image around the point's place on the scan (none off the measures).
    void FollowInScanView(CPoint ptPage);
    // The window's content, drawn with its DC: the scan around the focus
    // point on light yellow, or the score at the scan's scale. 0, drawing
    // nothing, without an editing context, while this view has the mouse
    // or the window is hidden.
    int PaintScanView(CDC* pDC);
    // Score units per image pixel: 9144 / dpi from 200 dpi, below matched
    // to the page size (the smaller of the height and width ratios); 0 for
    // an image without resolution or size, which is not drawn.
    static double GetScanViewUnitsPerPixel(int nDpi, CSize sizePage, CSize sizeImage);
    // The zoom of the score drawn at the scaled bitmap's scale; 0 when the
    // image cannot be matched.
    static double GetScanViewDrawingZoom(int nBitmapWidth, int nImageWidth, double dUnitsPerPixel);
    // Part Names (63580-63585): the document's part-name display value,
    // -1 for any other id.
    static int PartNamesValueOf(UINT nID);
    // Measure Numbers (63591): hides the numbers keeping their value, or
    // brings that value back.
    void OnMeasureNumbers();
    // Play as written (32770): setting 8321 on (1) or off, the MIDI
    // partners linked anew.
    void OnPlayAsWritten();
    // Save (57603), Save As (57604): an open text editor keeps its text
    // first.
    void OnSave();
    void OnSaveAs();
    // Transpose (32851): the dialog, in the editing pane.
    void OnTranspose();
    // Text Styles (33212), the Guitar Chord Library (149), Score
    // Properties (32821, the menu at the mouse, kept inside the view).
    void OnTextStyles();
    void OnGuitarChordLibrary();
    void OnScoreProperties();
    // The document's settings; null without a score.
    IPropertiesOwner* GetDocumentSettings() const;
    // Enabled with a document; radio while the setting has the value.
    void UpdateDocumentChoice(UINT nProperty, int nValue, CCmdUI* pCmdUI) const;
    // The tool-palette state's cursor of the current tool, shown.
    void UpdateToolCursor(BOOL bButtonDown);
    // The main window's voice buttons show the editing context's voice and
    // whether voices are coloured (setting 160).
    void ShowVoiceState();

    // The score's context menu, titled, at the client point; nothing when
    // the menu does not load.
    void ShowScorePropertiesMenu(CPoint point);

    // Runs the scroll handler later from the event loop, unless the view is
    // gone by then.
    void PostDeferredCall(void (CTonvia4View::*pHandler)(UINT, UINT, CWnd*), UINT nCode, CWnd* pScrollBar);

    // Printing: the paper of the current part's page record at 7200 dpi,
    // each page drawn by a paint context of the job's own, monochrome
    // unless "Print colors" is set.
    BOOL PrintsToFileDirectly() override { return m_bPrintToFile ? TRUE : FALSE; }
    // The PDF file from a save dialog proposing the document's name with
    // ".pdf"; empty when cancelled.
    CString GetPrintFileName() override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // The drum-pattern banner over the score pane's viewport, with its
    // buttons bound to their commands.
    CDrumPatternBanner* CreateDrumPatternBanner();

    // CWnd / CView
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // An open text editor keeps its text.
    void OnClose() override;
    // Commands go to the view that has the focus.
    void OnSetFocus(CWnd* pOldWnd) override;
    // The main window takes the score mode and this view for its commands;
    // the page-arrangement buttons serve only the active score view.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // Hint 1 in the score pane: the sounding note's tie chain lit or put
    // out, its line scrolled into view when it starts; a chunk without
    // layout first lays the score out again.
    void ShowPlayHighlight(const CPlayHighlight* pHighlight);
    void OnTimer(UINT_PTR nIDEvent) override;
    // Over the ruler bands the arrow, elsewhere the tool's cursor.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    // The current page with the gap around it, so that a fitted page leaves
    // no bar; (0,0) without a context.
    CSize GetZoomAreaSize() override;
    CPoint GetZoomAreaOrigin(int nFlag) override;
    void SetZoom(double dZoom) override;
    void ZoomTo(double dZoom, CPoint ptCentre, int nMode, BOOL bSync) override;
    void ScrollToPoint(CPoint pt, int nMode, BOOL bSync) override;

    // Input.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // Accepts every key but Copy, Paste and Cut while the editing context
    // edits a text or a marked object, so that typing reaches it; never
    // consumes the event.
    bool OnShortcutOverride(QEvent* pEvent);

private:
    // The main view's state while the view is in print preview.
    struct tagPreviewRecord {
        int nFirstPaneSize = 0;
        double dZoom = 0.0;
        int nPageArrangement = 0;
        DWORD dwModeFlags = 0;
        int nSelectedTool = 0;
        int nScrollX = 0;
        int nScrollY = 0;
        BYTE bShowScanView = 0;
    };
    // The score view's printing and preview commands.
    static void RegisterPrintCommands(TVQtActionManager& manager);
    // The editing modes of the Edit Mode menu.
    static void RegisterModeCommands(TVQtActionManager& manager);
    // The editing context's selection, structure and controller commands.
    static void RegisterStructureCommands(TVQtActionManager& manager);
    // The palette tools, letter keys, voices and graphical controllers.
    static void RegisterNoteEditorCommands(TVQtActionManager& manager);
    // Display options, page arrangements, score dialogs and the scan view
    // window.
    static void RegisterDisplayCommands(TVQtActionManager& manager);
    // The letter keys' actions also show the "Note Editor" page.
    static void ConnectModeTabHook(TVQtActionManager& manager);
    // D and V: the tool, in insert mode; pressed again, insert and delete
    // by group swap.
    void OnToolKeyWithInsert(int nTool);
    // The current part's page record that pagination hands out next, read
    // without moving the page list's counter; null without a part.
    bool GetPrintPaper(tagScorePage& page);
    // The frame's splitter as the view knows it; null for a view alone.
    IScorePaneSplitter* GetPaneSplitter() const;
    // A banner when the current part is one percussion staff.
    void ShowDrumPatternBannerIfDrums();

    // Runs a command of the editing context; a score it laid out anew is
    // shown anew in every view.
    void RunLayoutCommand(const std::function<void(CScoreContext&)>& command);
    CScoreViewDocument* GetViewDocument() const;
    // A score whose every page image loaded shows the panes the user chose.
    void ShowChosenPanes();
    bool IsDocumentBusy() const;
    // Mouse events reach the context in the score pane, or in either pane
    // under the hand or zoom mode.
    bool TakesContextInput() const;
    bool IsSideBySide() const;
    // OnHScroll and OnVScroll: the partner pane first when the panes
    // scroll together along that axis.
    void ScrollTogether(bool bHorizontal, UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void WriteStatusTexts();
    CStatusBarMac* FindStatusBar() const;
    void RunTasksAfterOpening();
    // The overlay at the client's size, cleared when it is made anew.
    void PrepareOverlay();
    // The rectangle of client pixels in which the overlay differs from the
    // copy taken when the editing DC was got; empty when none does.
    CRect ChangedOverlayRect() const;
    // The end of a paint of the score pane: the overlay is cleared (the
    // paint has removed every mark), the editing context draws its marks
    // again (cursor, current object, selection), and the overlay goes over
    // the paint.
    void DrawEditingOverlays(CDC* pDC);
    // The overlay over what the painter painted.
    void ShowOverlay(QPainter& painter) const;

    int m_nPaneRole = 0;
    int m_nPaneCount = 0;
    bool m_bScrollSyncGuard = false;
    CPoint m_ptLastPress;
    CViewRuler m_topRuler{false};
    CViewRuler m_leftRuler{true};
    std::unique_ptr<CScoreContext> m_pContext;
    bool m_bSkipOverlaysOnce = false;
    // The editing overlay, the copy it had when the editing DC was got, the
    // DC and how often it was got again before its release.
    std::unique_ptr<QImage> m_pOverlay;
    std::unique_ptr<QImage> m_pOverlayBefore;
    std::unique_ptr<CDC> m_pEditingDC;
    int m_nEditingDCNesting = 0;
    // Set while a paint draws the overlay: it is drawn over that paint, so
    // its changes need no repaint of their own.
    bool m_bDrawingOverlays = false;
    // Printing: set while Save as PDF prints; the job's paint context and
    // the tool modes it replaced; the main view's state in print preview.
    bool m_bPrintToFile = false;
    // Set while the long view shows the scan view window.
    bool m_bTemporaryScanView = false;
    // The page image the scan view window last followed here; -1 none.
    int m_nScanViewPage = -1;
    std::unique_ptr<CPaintContext> m_pPrintContext;
    DWORD m_dwSavedToolMode = 0;
    std::unique_ptr<tagPreviewRecord> m_pPreview;
    std::weak_ptr<CTonvia4View> m_pSelfRef;
    std::shared_ptr<CTonvia4View> m_pSelfOwner;
};

} // namespace tv
