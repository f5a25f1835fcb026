#pragma once
// Turns what recognition finds on one page into the page score: the page's
// part, its staves, systems and measures in score units, and the page
// record. The staves of the page are kept as found (lines of staves, top to
// bottom) so that the symbol passes can name a staff through a cursor.

#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScorePage.h"

#include <array>
#include <memory>
#include <vector>

namespace tv {

class CAccelerandoChunkData;
class CAll8ChunkData;
class CArcheInfo;
class CArpeggioChunk;
class CBarlineChunk;
class CBeamChunkData;
class CCrescendoChunkData;
class CDynaSymbolChunk;
class CGuchLibrary;
class CGuitarChordChunk;
class CHairpinChunkData;
class CJumpChunk;
class CLongChunkData;
class CLongPedalChunkData;
class CMeasure;
class CMeasureChunk;
class CNoteChunk;
class CObjectIdCounter;
class COperationManager;
class CPart;
class CPedalChunk;
class CRect;
class CRestChunk;
class CScore;
class CStemChunk;
class CSystem;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class CTempoSymbolChunk;
class CTextChunk;
class CTimeSignatureChunk;
class CTrillChunkData;
class CTupletChunkData;
class CVerticalEventChunk;
struct CGuitarChunkData;
struct tagImageLine;
class OcrWordDictionary;
struct TBuilderLine;
struct TRecogPageInfo;
struct TStaffRecord;
struct TStaffTable;

// The recognition setting that links the staves of a page to the part's:
// 0 aligns them with the bottom staves, anything else with the top ones.
constexpr UINT PROPERTY_RECOGNITION_PART_LINKING = 524;

// Where a chunk's vertical position puts the middle of its staff box.
constexpr int BUILDER_MIDDLE_POSITION = 0x800400;
// Vertical positions stored with this bit are staff-relative.
constexpr int BUILDER_POSITION_FLAG = 0x8000000;
// One line spacing in vertical-position steps.
constexpr int BUILDER_SPACING_STEPS = 512;

// One staff of the page as the staff finder gave it.
struct TBuilderStaff {
    TShortRect box{};     // page pixels
    int nPageIndex = 0;   // over all lines of the page, from 0
    int nReserved = 0;
    BYTE bOssia = 0;
    int nLineCount = 0;
    int nLineSpacing = 0;   // pixels
    TBuilderLine* pLine = nullptr;
    // The lyric lines read under the staff so far, and the anchor row of
    // the last one (page pixels).
    int nVerseCount = 0;
    int nLastVerseY = 0;

    // The staff-relative position of page row y: the box centre is
    // BUILDER_MIDDLE_POSITION, one line spacing BUILDER_SPACING_STEPS, up
    // is positive.
    int VerticalPosition(int y) const;
    BOOL IsLastOfLine() const;
};

// One system of staves on the page, as the staff finder grouped it.
struct TBuilderLine {
    TShortRect box{};   // the union of the staff boxes
    std::vector<TBuilderStaff> staves;   // top to bottom

    // Both grow the box to hold the entry's; the entry's line becomes this.
    TBuilderStaff& AddStaff(const TBuilderStaff& staff);
    TBuilderStaff& InsertStaff(int nPosition, const TBuilderStaff& staff);
};

// The lines of the page in page order. The searches answer a page staff
// index, or -1 when no staff qualifies.
class TBuilderLineList {
public:
    TBuilderLine& AddLine();
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    TBuilderLine* GetLine(int nIndex) const;
    // The n-th staff over all lines; null past the end.
    TBuilderStaff* GetStaff(int n) const;
    int CountStaves() const;
    // The staff whose box centre is nearest to y; the first on ties.
    int FindNearestStaff(int y) const;
    // The first non-ossia staff whose top is below y.
    int FindStaffBelow(int y) const;
    // The last non-ossia staff whose bottom is above y.
    int FindStaffAbove(int y) const;
    // The first non-ossia staff whose bottom is below y, else the page's
    // last staff (-1 only on an empty page).
    int FindStaffNotAbove(int y) const;
    void Clear() { m_lines.clear(); }

private:
    // The page index of the first staff, in page order, that qualifies.
    template <typename Pred>
    int FindFirstStaff(Pred pred) const
    {
        int n = 0;
        for (const auto& pLine : m_lines) {
            for (const TBuilderStaff& staff : pLine->staves) {
                if (pred(staff))
                    return n;
                ++n;
            }
        }
        return -1;
    }

    // Owned one by one, so that the staves' line pointers stay valid.
    std::vector<std::unique_ptr<TBuilderLine>> m_lines;
};

// Lines (systems) added, pages finished, then the largest and the smallest
// number of staves in a line, each with the number of lines that had it
// and the one-based page on which it was first seen.
struct TRecogStatistics {
    int nLines = 0;
    int nPages = 0;
    int nMostStaves = 0;
    int nMostCount = 0;
    int nMostPage = 0;
    int nLeastStaves = 2147483647;
    int nLeastCount = 0;
    int nLeastPage = 0;
};

class CPageScoreBuilder {
public:
    static constexpr int CURSOR_COUNT = 4;
    // MoveSystemCursor and MoveStaffCursor: go to the next one.
    static constexpr int CURSOR_NEXT = 0x7FFF;

    enum State { stateIdle, statePartStarted, statePageBegun, stateSystemsAdded };

    // Over a page score whose document is the job's: every id the builder
    // hands out comes from that document's counter. Opens one unnamed step
    // on a recorder without history.
    CPageScoreBuilder(CScore* pPageScore, const OcrWordDictionary* pDictionary);
    ~CPageScoreBuilder();
    CPageScoreBuilder(const CPageScoreBuilder&) = delete;
    CPageScoreBuilder& operator=(const CPageScoreBuilder&) = delete;

    // Page steps, in this order for each page.
    // Creates the page's part in the page score.
    void StartPart();
    // The page info (null: no page source) names the scanned file, nPage
    // the page within it from 1; the record holds the page size in units
    // and its default margins. A dpi of 0 or less is taken as 300.
    void BeginPage(const TRecogPageInfo* pInfo, int nPage, const tagScorePage& page, int nDpi);
    void AddSystems(const TStaffTable& table);
    // One line from record nFirst on; answers the next line's first record.
    int AddSystem(const TStaffTable& table, int nFirst);
    void FinishPage();
    // Forgets the part; the page score keeps it.
    void Reset();

    // Marks the first nCount regular measures of the system as on the page,
    // from the top or (setting 524 zero) from the bottom; the rest and
    // every ossia measure as not on the page.
    void MarkPageMeasures(CSystem* pSystem, int nCount);
    // Spaces above and below every page staff's measure from the gaps
    // between the staff boxes.
    void SetVerticalSpacing();

    // Cursors (i from 0 to 3).
    int MoveSystemCursor(int i, int n);
    int MoveStaffCursor(int i, int n);
    bool SelectStaffByIndex(int i, int n);
    bool SelectStaffNearestY(int i, int y);
    bool SelectStaffBelowY(int i, int y);
    bool SelectStaffAboveY(int i, int y);
    bool SelectStaffNotAboveY(int i, int y);
    void ClearStaffCursor(int i) { m_cursors[i].nStaff = -1; }
    void ClearCursor(int i) { m_cursors[i] = TCursor{}; }
    void CopyCursor(int i, int j) { m_cursors[j] = m_cursors[i]; }
    // Saves the four cursors on the builder's stack; PopCursors restores
    // the last saved ones and drops them (nothing on an empty stack).
    void PushCursors();
    void PopCursors();
    // The getters do not check the cursor: ask only with a valid one.
    TBuilderStaff* GetCursorStaff(int i) const;
    TBuilderLine* GetCursorLine(int i) const;
    int GetCursorStaffNumber(int i) const { return m_cursors[i].nStaff; }
    int GetCursorLineNumber(int i) const { return m_cursors[i].nLine; }
    int GetCursorLineStaffCount(int i) const;
    int GetCursorStaffPageIndex(int i) const;
    int GetLineCount() const;
    // The line (system) holding page staff n; -1 past the last staff.
    int GetSystemOfStaff(int n) const;

    // x in units from the left edge of cursor i's line: the system of that
    // line it falls in, with the offset from that system's left edge.
    CSystem* LocateSystem(int i, int x, int& nOffset) const;
    // x in units from the page's left edge: cursor i's staff's measure in
    // the system it falls in (null when there is none), and the offset.
    CMeasure* LocateMeasure(int i, int x, int& nOffset) const;
    BOOL IsFirstSystemOfLine(const CMeasure* pMeasure) const;
    BOOL IsLastSystemOfLine(const CSystem* pSystem) const;
    // Whether the measure's system is one of this page's lines.
    bool IsPageSystem(const CMeasure* pMeasure) const;
    // Cursor i's staff's vertical events over every system of its line.
    std::vector<CVerticalEventChunk*> CollectVerticalEvents(int i) const;
    // Made and loaded (the user's library, else the built-in one) on first
    // use.
    CGuchLibrary& GetChordLibrary();
    // Offset x (units from the system's left edge) as a chunk position:
    // 0 at the measure's start offset, 0x8000 at the system's end.
    static int PositionInMeasure(const CMeasure* pMeasure, int x);
    // The nStaff-th measure marked on the page, top first; null past them.
    static CMeasure* GetPageMeasure(const CSystem* pSystem, int nStaff);
    // Page pixels to units at the page's dpi, truncated toward zero.
    int ToUnits(int v) const;

    // The system of cursor i's line that holds x (units from the line's
    // left edge), with the offset from its left edge; null when x lies
    // left of the line or past its right end.
    CSystem* FindMeasureColumnAt(int i, int x, int& nOffset) const;

    // Measure symbols. Each works in cursor i's staff; rectangles are in
    // page pixels. Null (nothing made, no id taken) when the staff has no
    // measure at the symbol's x.
    // x in pixels from the line's left edge; nMinimumWidth in pixels, -1
    // none. The barline there, cutting the system when x lies inside it.
    CBarlineChunk* AddBarline(int i, int x, int nMinimumWidth);
    // Bit 0x80 of the kind: the clef stands inside the measure.
    void AddClef(int i, const CRect& rect, int nKind);
    void AddKeySignature(int i, const CRect& rect, int nKind, int nCount);
    // a over b; a = 0: the symbol of b. Null within a quarter of the first
    // staff's height of the line's right end.
    CTimeSignatureChunk* AddTimeSignature(int i, const CRect& rect, int a, int b);
    // The new stem becomes the one AddNoteHead adds to; with a beam it
    // joins the beam.
    CStemChunk* AddStem(int i, int x, int nKind, int nFlags, int nSide, CBeamChunkData* pBeam);
    // On the last stem; null without one.
    CNoteChunk* AddNoteHead(int nStep, int nHeadKind, int nAccidentalSign, const CRect& rect);
    void SetStemLength(int i, CStemChunk* pStem, BOOL bUp, const CRect& rect);
    CStemChunk* AddGraceNote(int i, const CRect& rect, int nStep);
    // Null as well for a rest more than 20 steps off the staff.
    CRestChunk* AddRest(int i, int x, int nKind, int nValue, const CRect& rect);
    CTabulatureStemChunk* AddTabStem(int i, const CRect& rect, int nKind, int nFlags);
    CTabulatureNoteChunk* AddTabNote(CTabulatureStemChunk* pStem, int nFret, int nString, const CRect& rect);
    // Null when the staff has no measure in its line's first system.
    CBeamChunkData* AddBeamData(int i, int y1, int y2);
    // The arpeggio of the event, chained after the neighbour when given.
    CArpeggioChunk* AddArpeggio(int i, CVerticalEventChunk* pEvent, const CRect& rect, CArpeggioChunk* pNeighbour);
    CDynaSymbolChunk* AddDynamic(int i, const CRect& rect, int nKind);
    CPedalChunk* AddPedal(int i, const CRect& rect, int nKind);
    CTempoSymbolChunk* AddTempoSymbol(int i, const CRect& rect, int nKind);
    // nHeight in pixels; nKind 1 for an italic text.
    CTextChunk* AddText(int i, const CRect& rect, const CString& strText, int nHeight, int nKind);
    CGuitarChordChunk* AddGuitarChord(int i, const CRect& rect, const CGuitarChunkData& chord, BOOL bLibrary,
                                      int nValue);
    // On the left or right barline of the measure at the centre; null for a
    // jump the barline has already (a coda next to a to-coda).
    CJumpChunk* AddJump(int i, const CRect& rect, int nType);
    // The rectangle is moved left by the line's left edge.
    void AddEnding(int i, CRect& rect, BOOL bStart, BOOL bEnd, int nNumbers);
    // With bKeep, a measure that holds a chunk answers its first one and
    // stays as it is.
    CMeasureChunk* SetMeasureRepeat(int i, const CRect& rect, BOOL bKeep);
    // The rectangle is moved left by the line's left edge.
    void SetMultiMeasureRest(int i, CRect& rect, int nCount);

    // Spanners: data in cursor i's staff with markers in the measures at
    // the rectangle's two ends; null when either end has no measure.
    CAccelerandoChunkData* AddAccelerando(int i, const CRect& rect, int nKind);
    CAll8ChunkData* AddOttava(int i, const CRect& rect);
    CCrescendoChunkData* AddCrescendoLine(int i, const CRect& rect, int nKind);
    // The rectangle's left moves out by a sixteenth of the staff's height.
    CHairpinChunkData* AddHairpin(int i, CRect& rect, BOOL bOpening);
    CTrillChunkData* AddTrillLine(int i, const CRect& rect);
    // Null as well for a number other than 3 while setting 533 is on.
    CTupletChunkData* AddTuplet(int i, const CRect& rect, int nNumber);
    // A step at each change x (pixels) after the two end steps.
    CLongPedalChunkData* AddLongPedal(int i, const CRect& rect, const std::vector<int>& changes);
    // A tie, else (when allowed) a slur; nToolId tells which.
    BOOL AddTieOrSlur(int i, const CArcheInfo& arc, BOOL bSlurAllowed, int& nToolId,
                      const std::vector<tagImageLine>& others);
    // A tie between the notes at the arc's ends when the second is the next
    // head of the first one's pitch, or one end's half of a tie across a
    // line break; others are the page's other arcs, for the note search.
    BOOL AddTie(int i, const CArcheInfo& arc, const std::vector<tagImageLine>& others);
    void AddSlur(int i, const CArcheInfo& arc);
    // An ossia staff over cursor i's staff for the record's stretch.
    void AddOssia(const TStaffRecord& record, int nPageIndex, int i);
    // Every ossia record of the table (after the ossia walk) becomes an
    // ossia staff; the page's entries take the table's indices.
    void ApplyOssias(const TStaffTable& table);

    CStemChunk* GetLastStem() const { return m_pLastStem; }
    // Guitar chords of more than one string, and the sum of their string
    // spacings in pixels.
    int GetChordCount() const { return m_nChordCount; }
    int GetChordSpacingSum() const { return m_nChordSpacingSum; }

    CScore* GetPageScore() const { return m_pPageScore; }
    // Null before StartPart and after Reset.
    CPart* GetPart() const { return m_pPart; }
    CObjectIdCounter& GetObjectIdCounter() const { return m_counter; }
    COperationManager* GetRecorder() const { return m_pRecorder.get(); }
    const OcrWordDictionary* GetDictionary() const { return m_pDictionary; }
    const TRecogStatistics& GetStatistics() const { return m_statistics; }
    const tagScorePage& GetPageRecord() const { return m_pageRecord; }
    int GetState() const { return m_nState; }
    int GetDpi() const { return m_nDpi; }
    int GetPageCounter() const { return m_nPageCounter; }
    int GetPageIndex() const { return m_nPageIndex; }
    const std::vector<CSystem*>& GetLineSystems() const { return m_lineSystems; }
    // Null outside a page.
    TBuilderLineList* GetLineList() const { return m_pLines.get(); }

    // Whether the merge starts a new part with this page.
    BYTE m_bNewPart = 1;

private:
    struct TCursor {
        int nLine = -1;
        int nStaff = -1;
    };

    // The line's entry for the record: box, page index, lines and spacing.
    TBuilderStaff MakeStaffEntry(const TStaffRecord& record, int nPageIndex) const;
    // Line count, spacing, flags and image region of every measure of a
    // new line, from the line's records.
    void SetLineMeasures(CSystem* pSystem, const TStaffTable& table, int nFirst, int nCount);
    void CountLine(int nStaves);
    // The left edge of cursor i's line in units.
    int LineLeft(int i) const;
    // The chunk make(id) gives, placed at x (units from the page's left
    // edge) in cursor i's staff and at row y of the page; null, with no id
    // taken, when the staff has no measure there.
    template <class Chunk, class Make>
    Chunk* AddPlacedChunk(int i, int x, int y, Make make);
    // Where a spanner's markers go: the measures at its two ends (units
    // from the page's left edge) and the positions there.
    struct TSpanEnds {
        CMeasure* pStart = nullptr;
        CMeasure* pEnd = nullptr;
        int nBegin = 0;
        int nEnd = 0;
    };
    bool LocateSpan(int i, int xLeft, int xRight, TSpanEnds& ends) const;
    // The spanner of the tag over the ends, with the vertical anchor of the
    // rectangle's centre in cursor i's staff.
    CLongChunkData* AddAnchoredSpanner(int i, LONG tag, int nParam, const TSpanEnds& ends, const CRect& rect);
    // A tie between the notes (either may be null) in the start measure's
    // staff.
    void MakeTie(CMeasure* pStart, CNoteChunk* pFirst, CNoteChunk* pSecond, BOOL bBelow);
    BOOL IsTieToNextLine(const CNoteChunk& note) const;
    BOOL IsTieFromPreviousLine(const CNoteChunk& note) const;
    int NextId();

    CScore* m_pPageScore;
    CPart* m_pPart = nullptr;
    CObjectIdCounter& m_counter;
    std::unique_ptr<COperationManager> m_pRecorder;
    const OcrWordDictionary* m_pDictionary;
    int m_nPageCounter = -1;
    tagScorePage m_pageRecord;
    int m_nDpi = 300;
    int m_nPageIndex = -1;
    std::vector<CSystem*> m_lineSystems;
    std::unique_ptr<TBuilderLineList> m_pLines;
    TCursor m_cursors[CURSOR_COUNT];
    std::vector<std::array<TCursor, CURSOR_COUNT>> m_cursorStack;
    std::unique_ptr<CGuchLibrary> m_pChordLibrary;
    CStemChunk* m_pLastStem = nullptr;
    int m_nChordCount = 0;
    int m_nChordSpacingSum = 0;
    int m_nState = stateIdle;
    TRecogStatistics m_statistics;
};

} // namespace tv
