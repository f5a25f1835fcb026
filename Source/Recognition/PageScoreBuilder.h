#pragma once
// Turns what recognition finds on one page into the page score: the page's
// part, its staves, systems and measures in score units, and the page
// record. The staves of the page are kept as found (lines of staves, top to
// bottom) so that the symbol passes can name a staff through a cursor.

#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScorePage.h"

#include <memory>
#include <vector>

namespace tv {

class CGuchLibrary;
class CMeasure;
class CObjectIdCounter;
class COperationManager;
class CPart;
class CScore;
class CSystem;
class CVerticalEventChunk;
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
    // Cursor i's staff's vertical events over every system of its line.
    std::vector<CVerticalEventChunk*> CollectVerticalEvents(int i) const;
    // Made on first use.
    CGuchLibrary& GetChordLibrary();
    // Offset x (units from the system's left edge) as a chunk position:
    // 0 at the measure's start offset, 0x8000 at the system's end.
    static int PositionInMeasure(const CMeasure* pMeasure, int x);
    // The nStaff-th measure marked on the page, top first; null past them.
    static CMeasure* GetPageMeasure(const CSystem* pSystem, int nStaff);
    // Page pixels to units at the page's dpi, truncated toward zero.
    int ToUnits(int v) const;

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
    std::unique_ptr<CGuchLibrary> m_pChordLibrary;
    int m_nState = stateIdle;
    TRecogStatistics m_statistics;
};

} // namespace tv
