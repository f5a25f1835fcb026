#pragma once
// The state of a score paint: the bound device context, the zoom, the
// colours of the drawing roles, the pen, brush, text-colour and drawing-mode
// stacks, the score fonts, and the pages and staff rows that the layout
// registers, with the geometry that turns score units and staff steps into
// device coordinates and back. The score drawing routines are operations of
// this class.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Pagging/ScoreFonts.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tv {

class CBitmap;
class CBrush;
class CChunkHandle;
class CChunkTextList;
class CDisplayItem;
class CDC;
class CETextStyleMgr;
class CGuitarChordChunkDrawer;
class CLayoutPage;
class CLayoutStaffRow;
class CPen;
class CScoreDocument;
class CString;

// A horizontal stretch of an ossia staff, relative to its row's start.
struct CStaffSpan {
    int nStart = 0;
    int nEnd = 0;
};

// The geometry of one registered staff row.
struct tagStaffRowRecord {
    int topY = 0;          // device y of the top line
    int lineSpacing = 2;   // device units, at least 2
    double lineSpacingExact = 0.0;
    int xOrigin = 0;       // score x of the row's start
    int extentAbove = 0;   // device units
    int extentBelow = 0;   // device units
    int rowCount = 0;      // rows of the laid-out line
    int topStep = 0;
    int bottomStep = 0;
    bool partial = false;  // drawn only over its spans
    std::vector<CStaffSpan> spans;
    int flags = 0;         // ROW_FIRST, ROW_LAST, ROW_OPTION4, ROW_OPTION8
    int staffNumber = 0;
};

// One registered page: its rectangle in the paint plane and margins, score
// units.
struct tagPaintPageRecord {
    std::vector<tagStaffRowRecord> rows;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int topMargin = 0;
    int leftMargin = 0;
    int bottomMargin = 0;
    int rightMargin = 0;
};

class CPaintContext : public CScoreFonts {
public:
    // Row flags.
    static constexpr int ROW_FIRST = 1;
    static constexpr int ROW_LAST = 2;
    static constexpr int ROW_OPTION4 = 4;
    static constexpr int ROW_OPTION8 = 8;
    // Staff-select flags of a step word; a fine position carries them
    // shifted left by 8.
    static constexpr int STEP_NEXT_STAFF = 0x10000;
    static constexpr int STEP_PREVIOUS_STAFF = 0x200000;
    static constexpr int STEP_CURRENT_STAFF = 0x80000;
    static constexpr int STEP_SELECT_MASK = 0x2F0000;
    // The middle line of a five-line staff.
    static constexpr int MIDDLE_LINE_STEP = 0x8004;
    // Page arrangements; the first four are the view modes.
    static constexpr int ARRANGE_HORIZONTAL = 0;
    static constexpr int ARRANGE_VERTICAL = 1;
    static constexpr int ARRANGE_FACING = 2;
    static constexpr int ARRANGE_LONG = 3;
    static constexpr int ARRANGE_PRINT = 4;
    // Score origin of the first page on screen.
    static constexpr int FIRST_PAGE_ORIGIN = 3600;
    // Device units the clip tests of pages and rows add on every side: more
    // than the ruler margin by which the view's clip is offset from the
    // paint plane.
    static constexpr int CLIP_SLACK = 32;
    static constexpr int ROLE_COUNT = 18;
    // Tuplet bracket styles.
    static constexpr int TUPLET_FLAT = 0;
    static constexpr int TUPLET_BEAMED = 1;
    static constexpr int TUPLET_ROUND = 2;
    static constexpr int TUPLET_NONE = 3;
    // Colour role flags.
    static constexpr int COLOR_SELECTED = 1;
    static constexpr int COLOR_HIGHLIGHTED = 2;
    static constexpr int COLOR_EVENT_HIGHLIGHTED = 4;
    static constexpr int COLOR_FULL = 8;
    static constexpr int COLOR_HIDDEN = 0x10;
    static constexpr int COLOR_PAGE = 0x20;
    static constexpr int COLOR_GIVEN = 0x40;
    static constexpr int COLOR_BLACK = 0x80;
    static constexpr int COLOR_SLUR = 0x100;
    // Editing modes a staff row adds to its flags; the lines of word
    // spanners show under either.
    static constexpr int COLOR_NUDGE = 0x1000;
    static constexpr int COLOR_SHOW_HIDDEN = 0x2000;
    static constexpr int COLOR_EDITING_MODES = COLOR_NUDGE | COLOR_SHOW_HIDDEN;
    // Colour roles read from the application settings.
    static constexpr int ROLE_HIDDEN = 4;
    static constexpr int ROLE_HIDDEN_VOICE = 5;
    static constexpr int ROLE_SELECTED = 9;
    static constexpr int ROLE_HIGHLIGHTED = 10;
    static constexpr int ROLE_EVENT_HIGHLIGHTED = 11;
    static constexpr int ROLE_PAGE = 12;
    static constexpr int ROLE_IMAGE_PAGE = 13;
    static constexpr int ROLE_ERROR = 14;
    static constexpr int ROLE_SELECTED_MEASURE = 15;
    static constexpr int ROLE_MARGINS = 16;
    static constexpr int ROLE_SLUR = 17;
    static constexpr UINT PROPERTY_DEFAULT_COLOR = 1552;
    // Application setting "Print note values" (tablature rhythm).
    static constexpr UINT PROPERTY_PRINT_NOTE_VALUES = 72;
    static constexpr std::array<UINT, ROLE_COUNT> ROLE_PROPERTIES = {
        1554, 1555, 1556, 1557, 1558, 1559, 1560, 1562, 1563, 1564, 1565, 1567, 1566, 1561, 1553, 1568, 1569, 1570};

    // The text styles are the score's, not owned.
    explicit CPaintContext(CETextStyleMgr* pTextStyles);
    ~CPaintContext() override;

    // The document whose properties size the text fonts.
    void SetDocument(CScoreDocument* pDocument) { m_pDocument = pDocument; }
    // Binds the device context for one paint, reads the colour roles and
    // drops the fonts, so each paint makes them anew.
    void BeginPaint(CDC* pDC, BOOL bMonochrome, BOOL bPrintOutput);
    void EndPaint();

    CDC* GetDC() const { return m_pDC; }
    CETextStyleMgr* GetTextStyles() const { return m_pTextStyles; }
    double GetZoom() const { return m_dZoom; }
    void SetZoom(double dZoom) { m_dZoom = dZoom; }
    BOOL IsMonochrome() const { return m_bMonochrome; }
    BOOL IsPrintOutput() const { return m_bPrintOutput; }
    // Tablature rhythm (rests, stems, beams, time signatures) with
    // "Print note values" off shows only on the screen at full strength,
    // and then in the hidden colour. FALSE: nothing is drawn; otherwise
    // nFlags holds the flags to draw with.
    BOOL GetTablatureRhythmFlags(int& nFlags) const;
    BOOL IsColourByVoice() const { return m_bColourByVoice; }
    void SetColourByVoice(BOOL bByVoice) { m_bColourByVoice = bByVoice; }
    int GetLineWidth() const { return m_nLineWidth; }
    int GetPageGap() const { return m_nPageGap; }
    // Largest page right edge and bottom registered, score units.
    int GetExtentRight() const { return m_nExtentRight; }
    int GetExtentBottom() const { return m_nExtentBottom; }
    // Device units of a score length at the zoom, truncated.
    int ToDevice(int n) const;
    // Score units of a device length: n × 100 / zoom, truncated toward
    // zero; 0 at a zoom of 0.
    int ToScore(int n) const;

    int GetXOrigin() const { return m_nXOrigin; }
    void SetXOrigin(int x) { m_nXOrigin = x; }
    virtual void PushXOrigin();
    virtual void PopXOrigin();
    // Score y of the next staff row of the current page.
    int GetRunningY() const { return m_nRunningY; }
    void SetRunningY(int y) { m_nRunningY = y; }

    // Layout registration.
    void ResetPages(int nArrangement);
    virtual void AddPage(const CLayoutPage* pPage, int nWidth, int nHeight, int nLeftMargin, int nTopMargin,
                         int nRightMargin, int nBottomMargin, int nTitleHeight, int nComposerHeight,
                         BOOL bEndsRow);
    // Rows register on the current page; without a page nothing is kept.
    virtual void AddStaffRow(int nStaffNumber, const CLayoutStaffRow* pRow, int nXOffset, int nExtentAbove,
                             int nLineSpacing, int nExtentBelow, int nRowCount, BOOL bOption4, BOOL bOption8,
                             BOOL bFirst, BOOL bLast, BOOL bPartial, const std::vector<CStaffSpan>& spans,
                             int nTopStep, int nBottomStep);
    // The text spacing is the mean line spacing without the smallest and
    // the largest staff size; 0 while no row is registered.
    void ComputeTextSpacing();
    int GetPaintTextSpacing() const { return m_nTextSpacing; }
    void SetStaffSpans(const std::vector<CStaffSpan>& spans);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }

    // Current staff. A row never registered leaves the current one as it is.
    void SetCurrentStaff(const CLayoutStaffRow* pRow);
    int SelectStaffGetHeight(const CLayoutStaffRow* pRow);
    POINT SelectStaffGetTopLeft(const CLayoutStaffRow* pRow);
    const CLayoutStaffRow* GetCurrentStaffKey() const { return m_pCurrentStaffKey; }
    void UseStaffXOrigin();
    // Null while no row is current.
    const tagStaffRowRecord* GetCurrentRow() const;
    int GetStaffTopY() const;
    int GetStaffLineSpacing() const;
    // The line spacing of an item's row, score units; the current staff's
    // for an item outside any row.
    int GetItemLineSpacing(const CDisplayItem& item) const;

    // Coordinates, device units.
    int StepToY(int nStepWord) const;
    int PositionToY(int nPosition) const;
    double PositionToYExact(int nPosition) const;
    // 0 for a page or row that does not exist.
    WORD YToStep(int y, int nPage, int nRow) const;
    int PositionToStaffStep(int y, BOOL bAllowCross, int nHint) const;
    int YToPosition(int y, BOOL bAllowCross, int nHintFlags) const;
    int YToLineStep(int y) const;
    // The y of a text line of lyric height below a fine position.
    int TextLineY(int nPosition, int nLines, int nEighths);

    // Pages.
    int FindPageAt(POINT point) const;
    // Score and device origins of a page; (0, 0) for an index outside the
    // table.
    CPoint GetPageOrigin(int nIndex) const;
    CPoint GetPageOriginDevice(int nIndex) const;
    CPoint PageOriginToDevice(int nIndex) const;
    // Empty for an index outside the table.
    CRect GetPageRect(int nIndex) const;
    CRect GetPageShadowRect(int nIndex) const;
    // Makes the page current and draws its sheet and shadow.
    virtual void DrawPageFrame(const CLayoutPage* pPage, BOOL bImagePage);
    BOOL IsSpanVisible(int x0, int x1, const RECT* pClip) const;
    // Whether anything drawn for the page, or for the band of rows from
    // pFirst down to pLast, can reach into the clip (device units); a null
    // clip, or a page or row never registered, answers TRUE. Both widen
    // their test (CLIP_SLACK, and a band by its own height) so that
    // symbols reaching past their row still draw.
    BOOL IsPageInClip(const CLayoutPage* pPage, const RECT* pClip) const;
    // The page is in the page table.
    BOOL HasPage(const CLayoutPage* pPage) const { return m_pageByKey.contains(pPage) ? TRUE : FALSE; }
    BOOL IsRowBandInClip(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast, const RECT* pClip) const;
    void ClipToStaffSpans(const std::vector<CStaffSpan>& spans);
    void ClearClip();

    // Colours (0x00BBGGRR). A voice outside 0 to 3 is no voice.
    COLORREF GetColor(int nVoice, int nFlags, COLORREF crGiven) const;
    COLORREF GetDefaultColor() const { return m_crDefault; }
    COLORREF GetRoleColor(int nRole) const;
    // Pen, brush and text colour of GetColor.
    virtual void PushColor(int nFlags, int nVoice, COLORREF crGiven);
    virtual void PushColorValue(COLORREF crColor);
    void PushPen(COLORREF crColor, int nWidth, int nStyle);
    void PushBrush(COLORREF crColor);
    void PushTextColor(COLORREF crColor);
    void PushDrawMode(int nMode);
    // Text colours, then brushes, then pens.
    virtual void PopColors(int n);
    void PopTextColors(int n);
    void PopBrushes(int n);
    void PopPens(int n);
    void PopDrawModes(int n);

    // Page decoration.
    virtual void DrawPageMargins(const CLayoutPage* pPage, int nTop, int nBottom, int nLeft, int nRight);
    // nAlignment: -1 left, 0 centred, 1 right.
    virtual void DrawPageNumber(const CLayoutPage* pPage, BOOL bAtTop, int nMargin, int nLeftMargin,
                                int nRightMargin, int nAlignment, int nNumber);
    virtual void DrawPageTitle(int nOffset, const CString& strText);
    virtual void DrawPageComposer(int nOffset, const CString& strText);
    virtual void DrawPageImage(const CLayoutPage* pPage, CBitmap* pBitmap, const RECT* pClip);
    // One 20-unit row per non-empty line of the text, down to the page's
    // or the clip's bottom.
    void DrawPageMessage(const CLayoutPage* pPage, const CString& strText, const RECT* pClip);

    // Lines and staves. The bracket, brace and name routines leave the
    // staff they draw at current.
    virtual void DrawSystemBracket(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast);
    // x, top and bottom in device units.
    void DrawSystemBracketAt(int x, int nTop, int nBottom);
    virtual void DrawSystemBrace(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast, BOOL bShift);
    virtual void DrawStaffName(const CLayoutStaffRow* pRow, const CString& strText, int nXOffset,
                               BOOL bAbbreviated);
    virtual void DrawStaffLines(int nLineCount, int nFirstStep, int nHiddenMask, int nWidth, BOOL bRepeatSign,
                                BOOL bSelected, BOOL bError, BOOL bErase);
    virtual void DrawMultiRestSign(int x, int nCount);
    // Lyrics: nOffset in eighths of a lyric line up, nVerse lines down.
    void DrawLyricSyllable(int x, int nPosition, int nVerse, int nOffset, const CString& strText);
    // Copies of the text filling x1 to x2; with snap the ends move inward to
    // multiples of one copy's width.
    void DrawLyricExtender(int x1, int x2, int nPosition, int nVerse, int nOffset, const CString& strText,
                           BOOL bSnap);
    // Note heads, stems and their marks. x is a score x, steps are staff
    // step words, positions fine positions.
    void DrawNote(int x, int nCode, int nStep, BOOL bLeft, int nShape);
    void DrawGraceNote(int x, int nStep, BOOL bLeft);
    void DrawNoteAccidental(int x, int nStep, int nCode);
    void DrawGraceNoteAccidental(int x, int nStep, int nCode);
    // nLength in 1/256 steps, positive up; 0 or less draws down.
    void DrawStem(int x, int nCode, int nBottomStep, int nTopStep, int nLength, int nStyle, int nStrokes);
    // pRecord: the 15 articulation bytes of a stem, or null.
    void DrawArticulations(int x, int nAbove, int nBelow, const BYTE* pRecord, int nFermata);
    void DrawAugmentationDots(int x, int nCount, int nSteps, const int* pSteps);
    void DrawCrossStaffLine(int x1, int nPosition1, int x2, int nPosition2, BOOL bDotted, int nVoice, int nFlags);
    // Device coordinates; nothing when both ends coincide.
    void DrawDashedLine(int x1, int y1, int x2, int y2, int nDash);
    // nKind: 1 grace, 2 breve or whole, 0 other heads.
    void DrawLedgerLines(int x, int nLowLeft, int nHighLeft, int nLowRight, int nHighRight, int nKind,
                         int nBottomLine, int nTopLine);
    void DrawCursorNoteHead(int x, int nStep);
    void DrawRestSymbol(int x, int nCode, int nStep);
    // How wide the rest symbol of a duration code is drawn, in score units.
    int GetRestSymbolWidth(int nCode);
    void DrawTabRestSymbol(int x, int nCode, int nDots, BOOL bAbove);
    // Beams: the group starts at xs and is nWidth wide; cx1 and cx2 bound
    // the stretch drawn.
    void DrawBeamLines(int nCount, int nWidth, int nRise, int xs, int cx1, int cx2, int nPosition, BOOL bDown,
                       BOOL bSmall);
    void DrawBeamBand(int nWidth, int nRise, int xs, int cx1, int cx2, int nPosition, BOOL bSmall,
                      BOOL bSecondary);
    void DrawTremoloBeams(int nCount, int nWidth, int nRise, int xs, int cx1, int cx2, int nPosition, BOOL bDown);
    void DrawTabStem(int x, int nCode, int nDots, BOOL bAbove);
    void DrawTabFretNumber(int x, int nStep, int nFret);
    void DrawTabEntryFrame(int x1, int nPosition1, int x2, int nPosition2);

    // Measure symbols. The barline routines draw at the x origin over the
    // rows of the current line, from its first row.
    void DrawBarline(int nKind, BOOL bOwn, BOOL bLastColumn);
    // x and nWidth in device units.
    void DrawBarlineStroke(int x, int nWidth, BOOL bForce);
    void DrawRepeatDots(int x);
    // Centred over the x origin, its baseline half a space above the top
    // line, or half a space above nClearStep when that step lies higher.
    void DrawMeasureNumber(int nNumber, int nClearStep = 0);
    // How wide a measure number is drawn, in score units.
    int GetMeasureNumberWidth(int nNumber);
    void DrawBarlineEnding(BOOL bOwn, BOOL bLastColumn, DWORD dwEndings, BOOL bCloses);
    // x and nWidth in device units; endings a bit set, bit 0 ending 1.
    void DrawEndingBracket(int x, DWORD dwEndings, int nWidth);
    void DrawClefSymbol(int nKind, int x, int nStep, BOOL bSmall);
    void DrawTabStringName(int x, int nStep, const char* pszText);
    // At most seven naturals and seven accidentals are drawn.
    void DrawKeySignature(int x, int nCode, int nNaturals, const int* pNaturalSteps, int nAccidentals,
                          const int* pAccidentalSteps);
    void DrawTimeSignatureSymbol(int x, int nUpper, int nLower, BOOL bTablature);
    void DrawBreath(int x, int nPosition);
    void DrawJump(int x, int nPosition, int nKind);
    // Single-point marks at a score x and a fine position. A kind outside
    // its table draws nothing.
    void DrawDynamicSymbol(int x, int nPosition, int nKind);
    void DrawDynamicSymbolText(int x, int nPosition, const CString& strText);
    void DrawExpression(int x, int nPosition, const CString& strText);
    void DrawPedalSymbol(int x, int nPosition, int nKind);
    // The mark's variant for above the staff at or above the middle line.
    void DrawProgramChange(int x, int nPosition);
    // Metronome mark and rubato at three quarters of the staff's size.
    void DrawTempoMark(int x, int nPosition, int nNoteValue, int nDots, int nBeatsPerMinute);
    void DrawTempoRubato(int x, int nPosition, int nPermill);
    void DrawTempoSymbol(int x, int nPosition, int nKind);
    void DrawTempoSymbolText(int x, int nPosition, const CString& strText);
    // The lines of a text in its style's font at the zoom, hanging from
    // the position, in the current text colour; styles from the context's
    // table (the first style for an index outside it).
    void DrawTextBlock(int x, int nPosition, const CChunkTextList& list);
    // The chord's drawer in the colour of the flags, centred on x with its
    // lowest fret line at the position; nAppearance as the drawer takes it.
    void DrawGuitarChord(int x, int nPosition, int nScale, CGuitarChordChunkDrawer& drawer, int nFlags,
                         int nAppearance);

    // Spanners, drawn once per view: the whole line runs from nSpanStart to
    // nSpanEnd, the view shows nSegStart to nSegEnd of it (score x).
    // A dashed line at the position with a solid hook at its end, starting
    // nOffset device units after the span's start; in the selected pen.
    void DrawExtensionLine(int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, int nPosition,
                           int nHookPosition, int nOffset);
    // "8va" or "8vb" where the line begins (bShowText), then its line.
    void DrawOctaveLine(BOOL bShowText, int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, BOOL bAlta,
                        int nPosition);
    // A straight line between two fine positions in the text colour.
    void DrawGlissando(int x1, int nPosition1, int x2, int nPosition2, int nSegStart, int nSegEnd);
    // A slur or tie through four points (score x, fine position), filled
    // with the brush and clipped to the view.
    void DrawSlur(const std::array<POINT, 4>& points, int nSegStart, int nSegEnd);
    // The trill sign at xSign where the line begins (bShowSign), then the
    // wavy line from two spacings after it to nSpanEnd. nAccidental is the
    // sign's accidental code.
    void DrawTrill(BOOL bShowSign, int xSign, int nSegStart, int nSegEnd, int nSpanEnd, int nPosition,
                   int nAccidental);
    // A tuplet bracket from (x1, nPosition1) to (x2, nPosition2) in one of
    // the styles (0 flat, 1 beamed: hooked band; 2 round: curve; 3 none)
    // with its label, inside the bracket or outside it.
    void DrawTuplet(int x1, int nPosition1, int nSegStart, int nSegEnd, int x2, int nPosition2,
                    const char* pszLabel, int nStyle, BOOL bTablature, BOOL bInside);
    // A wedge between the upper and the lower fine position, open at the
    // span's end for a crescendo and at its start otherwise, in the
    // selected pen's colour and style.
    void DrawHairpin(int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, BOOL bCrescendo, int nUpper,
                     int nLower);
    // A word where the spanner begins (nSpanStart == nSegStart) and, with
    // bShowLine, its dashed extension line in the hidden colour of nFlags.
    // nKind: 3 "accel.", 4 "decel.", 9 "rit."; others draw no word.
    void DrawTempoChangeLine(int xWord, int nPosition, int nKind, int nFlags, BOOL bShowLine, int nSpanStart,
                             int nSegStart, int nSegEnd, int nSpanEnd);
    void DrawTempoTextLine(int xWord, int nPosition, const CString& strText, int nFlags, BOOL bShowLine,
                           int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd);
    // "crescendo" or "decrescendo".
    void DrawHairpinWordLine(int xWord, int nPosition, BOOL bCrescendo, int nFlags, BOOL bShowLine, int nSpanStart,
                             int nSegStart, int nSegEnd, int nSpanEnd);
    void DrawDynamicTextLine(int xWord, int nPosition, const CString& strText, int nFlags, BOOL bShowLine,
                             int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd);
    // A wavy line at x from a position on one staff row to a position on
    // another (or the same); the current staff is the same afterwards.
    void DrawArpeggioLine(int x, const CLayoutStaffRow* pRow1, int nPosition1, const CLayoutStaffRow* pRow2,
                          int nPosition2, BOOL bArrow);
    // A pedal bracket: a tick from nTickPosition down to the line at
    // nPosition where the span starts, the line, a tick up where it ends,
    // and a notch up toward the tick end at each change (score x relative
    // to nSegStart). In the selected pen.
    void DrawPedalLine(int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, int nPosition, int nTickPosition,
                       const std::vector<int>& changes);
    // The N-shaped pedal line: the start tick, a diagonal from its foot to
    // the top of the end tick, and the end tick.
    void DrawPedalLineKind7(int nSpanStart, int nSegStart, int nSegEnd, int nSpanEnd, int nPosition,
                            int nTickPosition);

    // Device rectangle of a staff slot whose centre lies at (x, y) score
    // units from the current staff's start and top line: from x to the
    // page's right margin, one line space beyond the current staff's
    // height above and below the centre. Empty without a current staff.
    virtual RECT GetStaffSlotRect(int x, int y) const;

    // Editing overlays, drawn over the score while it is edited.
    // Bars 2 units high along the top and bottom edges of each staff's
    // extent, from the first row to the last on the first row's page;
    // the last row stays current.
    virtual void DrawLineStaffBands(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast);
    // A pale band behind the line from the first row's extent above to the
    // last row's extent below; the last row stays current.
    virtual void DrawLineHighlight(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast);
    // A triangle pointing at the current staff's top line plus nYOffset
    // (score units), left of x; answers its device rectangle for hit tests,
    // empty without a device context.
    virtual RECT DrawLineMarker(int x, int nYOffset);
    // A small square at the handle's point on the current row; the handle
    // keeps the device point for hit tests.
    virtual void DrawShapeHandle(CChunkHandle& handle);
    // A dotted line to the handle's partner; nothing without one.
    virtual void DrawShapeHandleLink(CChunkHandle& handle);
    // Tempo overlay: a step of the curve from x1 to x2 at a fine position,
    // a vertical rule in a given colour, a label centred on its baseline.
    virtual void DrawTempoCurveStep(int x1, int x2, int nPosition);
    virtual void DrawOverlayRule(int x, int nPosition1, int nPosition2, DWORD dwColor);
    virtual void DrawOverlayLabel(int x, int nPosition, const CString& strText);
    // A velocity bar at x from the overlay's base line up to the position.
    virtual void DrawVelocityBar(int x, int nPosition);
    // The translucent selection rectangle, device units, any corner order;
    // nothing for null.
    virtual void DrawRubberBand(const RECT* pRect);

private:
    // A pushed pen or brush: what was selected before and the one made for
    // the push.
    template <class T>
    struct Pushed {
        T* pPrevious = nullptr;
        std::unique_ptr<T> pOwn;
    };

    // The row a staff-select flag picks on the current page, and the edge
    // offset when it lies beyond the first or last row; null without rows.
    const tagStaffRowRecord* SelectRow(int nSelect, int* pOffset) const;
    // Restores the n most recent entries, newest first; nothing without a
    // device context.
    template <class Entry, class Restore>
    void PopEach(std::vector<Entry>& stack, int n, Restore restore)
    {
        if (m_pDC == nullptr)
            return;
        for (; n > 0 && !stack.empty(); --n) {
            restore(stack.back());
            stack.pop_back();
        }
    }
    const tagStaffRowRecord* RowAt(int nPage, int nRow) const;
    const tagPaintPageRecord* PageAt(int nIndex) const;
    WORD YToStepOnRow(int y, const tagStaffRowRecord& row) const;
    int ToDeviceX(int x) const { return ToDevice(x + m_nXOrigin); }
    // Clips to a rectangle of the paint plane (device units); ClearClip
    // removes it.
    void ClipToDeviceRect(int nLeft, int nTop, int nRight, int nBottom);
    // Both pedal lines: clipped to the segment (a unit wider each side)
    // between the line and the tick ends, the start tick drawn; the pen
    // stands at the tick's foot. False without a device context.
    bool StartPedalLine(int nSpanStart, int nSegStart, int nSegEnd, int yLine, int yTick);
    // The pen selected in the device context; a solid one of the text
    // colour when there is none.
    LOGPEN SelectedLogPen() const;
    // The word-plus-line pattern: the line starts nSpacings staff spacings
    // after the span's start, the word is drawn by drawWord at (x, y).
    void DrawWordLine(int xWord, int nPosition, int nFlags, BOOL bShowLine, int nSpanStart, int nSegStart,
                      int nSegEnd, int nSpanEnd, int nSpacings, const std::function<void(int x, int y)>& drawWord);
    // A fixed score thickness in device units, at least one.
    int Thickness(int n) const { return std::max(1, ToDevice(n)); }
    // The score fonts for the current staff.
    void PrepareStaffFonts();
    // The score fonts at three quarters of the current staff's spacing.
    void PrepareTempoFonts();
    int StaffHeight(const tagStaffRowRecord& row) const { return (row.topStep - row.bottomStep) / 2 * row.lineSpacing; }
    // Text colour of a style; style 0 when the table is shorter.
    COLORREF TextStyleColor(int nStyle) const;
    // A text block of one kind drawn at (x, y - its height) and so on.
    void DrawPageText(int nKind, int nStyle, int nOffset, const CString& strText, BOOL bRightAligned);
    void DrawLyricText(int x, int y, const CString& strText, bool bCentred);
    // The rows of the current line from the current one, as the barline
    // routines walk them; empty without a current row.
    std::vector<const tagStaffRowRecord*> LineRows() const;
    // A partial row shows barlines only where one of its spans holds rel.
    static bool RowShowsBarline(const tagStaffRowRecord& row, int nRel);
    // Pen, brush and text colour of the page, a halo text, then the text.
    void DrawOverHalo(const std::function<void(int nHalo)>& draw);
    // Each of the four bytes the weighted mean of a's and b's.
    static COLORREF MixColors(COLORREF a, int nWeightA, COLORREF b, int nWeightB);
    // Makes the row current; null when it was never registered.
    const tagStaffRowRecord* MakeRowCurrent(const CLayoutStaffRow* pRow);
    // A handle's point in device units on the current row.
    POINT HandlePoint(const CChunkHandle& handle) const;
    // A line between two device points in a pen pushed for it.
    void DrawPenLine(COLORREF crColor, int nWidth, int nStyle, POINT from, POINT to);

    double m_dZoom = 100.0;
    int m_nExtentBottom = 0;
    int m_nExtentRight = 0;
    CDC* m_pDC = nullptr;   // not owned; null outside a paint
    BOOL m_bMonochrome = FALSE;
    BOOL m_bPrintOutput = FALSE;
    int m_nLineWidth = 1;
    int m_nTextSpacing = 0;
    int m_nPageGap = 457;
    BOOL m_bColourByVoice = TRUE;
    std::vector<Pushed<CPen>> m_penStack;       // most recent last
    std::vector<Pushed<CBrush>> m_brushStack;
    std::vector<COLORREF> m_textColorStack;
    std::vector<int> m_drawModeStack;
    COLORREF m_crDefault = 0;
    std::array<COLORREF, ROLE_COUNT> m_roleColors{};
    int m_nCurrentPage = 0;
    int m_nCurrentRow = -1;
    const CLayoutStaffRow* m_pCurrentStaffKey = nullptr;
    std::map<const CLayoutStaffRow*, std::pair<int, int>> m_rowByKey;
    std::map<const CLayoutPage*, int> m_pageByKey;
    std::vector<tagPaintPageRecord> m_pages;
    CETextStyleMgr* m_pTextStyles = nullptr;   // not owned
    std::vector<int> m_xOriginStack;
    int m_nXOrigin = 0;
    int m_nRunningY = 0;
    int m_nNextPageX = 0;
    int m_nNextPageY = 0;
    int m_nRowMaxHeight = 0;
    int m_nRowPageCount = 0;
    int m_nArrangement = ARRANGE_PRINT;
};

} // namespace tv
