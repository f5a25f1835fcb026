#pragma once
// The arcs, endings and tuplets of a page: the spanner locator of the
// location-manager set. Once per page it scans every staff's band for long
// horizontal runs and makes each into a tie or slur when a curved stroke
// leaves it at both ends, its ends snapped onto the notes it joins, and
// keeps the arcs (CArcheInfo) that pass its filters until the page ends.
//
// Sizes, all of the staff being searched: s its line spacing, t its column
// ink (at least 2), H its height, L its second notehead-width mean and T
// its beam-thickness mean.
//
// One locator per worker's set. Its work lists grow and are reused, so a
// stroke followed allocates nothing once they have grown; Clear empties
// the page's records after every page, whatever became of the page.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Recognition/ArcheInfo.h"
#include "Recognition/Ending.h"
#include "Recognition/StaveParams.h"
#include "Recognition/Tuplet.h"
#include "Recognition/ocr/OcrPageImages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ordivo {
struct TSlantBar;
}

namespace tv {

class CLocMgrSet;
struct CLocBeamPage;
class CTabNumberReader;
struct TRecogPageInfo;
struct TRunSpan;
struct TStaffRecord;
struct TStaffTable;
class CPageScoreBuilder;
class CRunLengthImage;

// Which way an arc end is followed from its flat stretch: dx -1 leftwards,
// +1 rightwards; dy +1 downwards (over-arcs), -1 upwards (under-arcs).
struct TArcWay {
    int dx;
    int dy;
};
constexpr TArcWay ARC_DOWN_LEFT{-1, 1};
constexpr TArcWay ARC_DOWN_RIGHT{1, 1};
constexpr TArcWay ARC_UP_LEFT{-1, -1};
constexpr TArcWay ARC_UP_RIGHT{1, -1};

// Whether the two strokes of a hairpin are alike in length: they differ by
// at most L or 0.4 of the shorter, whichever is more.
bool HairpinLinesMatch(double first, double second, int L);

// A stretch of stroke followed column by column: its first and its last
// column's rows, the first column left of the last.
struct TArcPiece {
    int firstY0 = 0;
    int firstY1 = 0;
    int firstX = 0;
    int lastY0 = 0;
    int lastY1 = 0;
    int lastX = 0;
};

// A column's rows of stroke, with its x.
struct TArcColumnSpan {
    int y0 = 0;
    int y1 = 0;
    int x = 0;
};

class CArcLocator {
public:
    // Given the pedal-line candidate box and its staff: whether it holds a
    // pedal line, and then the line's box and its notch points.
    using PedalLineProbe =
        std::function<bool(const CRect& box, int nStaff, CRect& line, std::vector<CPoint>& notches)>;

    CArcLocator(CRunLengthImage* pRunImage, CLocMgrSet* pSet);
    ~CArcLocator();
    CArcLocator(const CArcLocator&) = delete;
    CArcLocator& operator=(const CArcLocator&) = delete;

    // The tuplet passes, which the pipeline fills with the records' own
    // operations and the tuplet number reader: the merge of a stored
    // tuplet with a candidate half (true when the two became one tuplet,
    // with its number and number box), the search for a missing half, and
    // the number read in a box (the digit's box into result; -1 when none).
    // Without them no half merges, none is completed and no number is
    // read.
    struct TTupletPasses {
        std::function<bool(CTuplet& stored, const CTuplet& candidate, const TStaveParams& params, int& nNumber,
                           CRect& numberBox)>
            merge;
        std::function<void(CTuplet& tuplet, const TStaveParams& params)> complete;
        std::function<int(CRect& result, const CRect& box, const TStaveParams& params)> readNumber;
    };

    // Deletes the page's records; the work lists keep their room.
    void Clear();

    // The page search: every staff's band scanned for arcs, then the mirror
    // pairs and stray arcs removed. The page and buffers are not read.
    void LocatePage(TRecogPageInfo* pPage, TStaffTable& table, BYTE* const* ppBuffers);

    // The transfer (ArcLocatorTransfer.cpp). Into the builder at cursor
    // nCursor: the ties and hairpins, then the other arcs (slurs allowed
    // unless two ties enclose them), the emittable tuplets of kinds 1, 2
    // and 0, and the endings clear of a guitar frame. The builder makes
    // every symbol as in insert mode; the process-wide palette is left
    // alone, since several workers transfer at once.
    void TransferToBuilder(CPageScoreBuilder* pBuilder, int nCursor, CLocMgrSet* pSet);
    // Whether arc i is a hairpin that a larger one of its kind (or an
    // equal one) covers by half of both areas.
    bool IsDuplicateHairpin(int i) const;

    // The page's tuplets. AddTuplet drops a candidate that touches a
    // stored tuplet and merges one that completes a stored half; else it
    // stores a copy. StoreTuplet stores a copy as it is.
    int GetTupletCount() const { return static_cast<int>(m_tuplets.size()); }
    const CTuplet& GetTuplet(int i) const { return *m_tuplets[static_cast<size_t>(i)]; }
    CTuplet& GetTuplet(int i) { return *m_tuplets[static_cast<size_t>(i)]; }
    void AddTuplet(const CTuplet& candidate);
    void StoreTuplet(const CTuplet& tuplet);
    void SetTupletPasses(TTupletPasses passes) { m_tupletPasses = std::move(passes); }
    // The number in the box, 2 .. 10, or -1 (also without a reader).
    int ReadTupletNumber(CRect& result, const CRect& box, const TStaveParams& params) const;
    // Complete, not unset, no 8 in an ottava, no duplicate and clear of
    // the long pedals.
    bool IsTupletEmittable(int i) const;
    // Whether an earlier or a more trusted tuplet of the same staff and
    // direction has the number (else the box) where this one has.
    bool IsDuplicateTuplet(int i) const;
    // The queries of the fingering passes, over the emittable tuplets
    // only: the first whose number box covers the rectangle (null when
    // none); removing the first number-on-beam tuplet there; removing every
    // one whose number box lies on a tablature number.
    const CTuplet* FindTupletAt(const CRect& rect) const;
    void RemoveNumberTupletAt(const CRect& rect);
    void RemoveTupletsInRegions(const CTabNumberReader& regions);

    // The page's endings in the order found.
    int GetEndingCount() const { return static_cast<int>(m_endings.size()); }
    const CEnding& GetEnding(int i) const { return *m_endings[static_cast<size_t>(i)]; }
    void AddEnding(const CEnding& ending);

    // The pedal-line test of flat under-strokes; without one no stroke is a
    // pedal line (only the pedal lines already found are).
    void SetPedalLineProbe(PedalLineProbe probe) { m_pedalLineProbe = std::move(probe); }

    // The page's arcs in the order found.
    int GetArcCount() const { return static_cast<int>(m_arcs.size()); }
    const CArcheInfo& GetArc(int i) const { return *m_arcs[static_cast<size_t>(i)]; }
    CArcheInfo& GetArc(int i) { return *m_arcs[static_cast<size_t>(i)]; }
    // Stores a copy.
    void AddArc(const CArcheInfo& arc);
    // Deletes mirror pairs of opposite arcs whose start or end points lie
    // less than 10 pixels apart (the outline of a head or a digit), and
    // each downward arc above staff 0's top line with the upward arcs over
    // it; hairpins stay. Whether any went.
    bool RemoveClosedArcs();

    // The staff to search: its parameters copied from its block, within
    // the table LocatePage (or the caller) set.
    void SelectStaff(TStaffTable& table, int i);
    // The band searched for the current staff: to the middle of each gap,
    // or 2H beyond the outer line where no such neighbour is (the first or
    // last staff, split fragments), within the page.
    CRect GetStaffBand() const;

    // The long-run scan (ArcLocatorScan.cpp). Every run longer than L in
    // the band's rows, top-down (pass 1) then bottom-up (pass 0).
    void ScanStaffBand(const CRect& band);
    // A run (left, row, right exclusive, row): false when dropped at once
    // (on a staff line, inside a stored arc), else true after the searches.
    bool ExamineLongRun(const CRect& run, int nPass);
    // The arc dispatch: 1 when an arc was stored.
    int ClassifyArcRun(const CRect& run, int nPass);
    // The gap band beside the current staff at x on y's side of it,
    // 0.1 s clear of the lines.
    void GetGapBand(int x, int y, int& top, int& bottom) const;
    // The y of the current staff's line that the rows y0 .. y1 of column x
    // touch; -1 when none.
    int FindStaffLineAt(int y0, int y1, int x) const;
    // The staff of an item at (x, y) near staff k: a neighbour when it lies
    // in the gap beyond the nearest fifth; d +1 lets it move up, -1 down.
    int ChooseStaff(int k, int d, int x, int y) const;
    // Whether more than 40 % of the run's columns hold a black run longer
    // than 0.8 T through its row: a beam or a filled shape.
    bool IsThickRun(const CRect& run) const;

    // Arc tracing (ArcLocatorTrace.cpp), each true when it stored an arc.
    bool TraceOverArc(const CRect& run);
    bool TraceUnderArc(const CRect& run);
    bool TraceOverArcInStaff(const CRect& run);
    bool TraceUnderArcInStaff(const CRect& run);
    // Follows the stroke from start (on its flat run) the given way within
    // the gap band to where it ends, stalls or turns flat; 0 when start is
    // white, else 1 with end written. bSnap lets the straightening snap to
    // the run's end.
    int FollowArcEnd(TArcWay way, POINT start, POINT& end, bool bSnap);
    // Straightens an end where the stroke turned flat: along the line from
    // where the stroke comes in through the flat run's middle; true when
    // end moved (2 pixels or more each way). nRunEnd is the x of the long
    // run's own end on that side.
    bool ExtendArcEnd(TArcWay way, bool bInStaff, POINT start, POINT& end, int nRunEnd, bool bSnap);
    // The run's rectangle grown to the thin stroke's far rows at its ends.
    CRect FitArcEndRows(const CRect& run, bool bOver) const;

    // Arc end snapping and filters (ArcLocatorFilters.cpp).
    // Moves the ends onto the stroke beside the notes the arc joins.
    void SnapArcEnds(const CRect& runBox, POINT& EL, POINT& ER, bool bOver);
    // The pair of same-pitch notes nearest the ends; false when none.
    bool FindEndNotes(const CRect& runBox, const POINT& EL, const POINT& ER, bool bOver, CRect& left,
                      CRect& right) const;
    // The stroke pieces met in the box (x, y, width, height), its columns
    // walked in direction nDir, into pieces: those followed past their
    // first column to a staff line or something tall.
    void CollectEndPieces(const CRect& box, int nDir, std::vector<TArcPiece>& pieces);
    // Follows the stroke from the interval of column x in direction nDir;
    // the stop reason (0 the stroke ended, 2 a staff line, 3 something
    // tall) and the piece followed.
    int TraceRunComponent(int y0, int y1, int x, int nDir, bool bLineContact, TArcPiece& piece);
    bool ReachesRow(const TArcPiece& piece, const POINT& end, int nDir, bool bOver);
    // The column within (s + 1) / 2 + 1 of x where the stroke of the
    // current intervals meets a staff line; -1 when none.
    int FindLineContact(int x, int nDir);
    // The filters: true when the arc must not be stored as one.
    bool LooksLikeBeam(const CArcheInfo& arc);
    bool JoinsSameNote(const CArcheInfo& arc) const;
    bool IsFilledArc(const CArcheInfo& arc) const;
    bool DuplicatesArc(const CArcheInfo& arc);
    bool MergeWithArc(const CArcheInfo& arc);
    bool TryLongPedal(const CRect& rect, int nStaff);

    // Short ties between neighbouring notes of one pitch
    // (ArcLocatorShortTies.cpp), each confirmed by the short-tie net: side
    // a +1 a tie above the notes, -1 below them.
    void FindShortTies();
    // The band between the two heads' centres on side a, scanned row by row
    // from its outer edge for runs wholly inside it.
    void ScanTieBand(const CRect& left, const CRect& right, int a);
    // The candidate run (x0 .. x0 + length - 1 on row) traced, tested and,
    // when the net confirms it, stored; pairs holds the band's ends found.
    void CheckShortTie(const CRect& left, const CRect& right, int a, int x0, int row, int length,
                       std::vector<std::pair<POINT, POINT>>& pairs);
    // Whether the traced ends P and Q make a tie of the two heads.
    bool ValidateTieEnds(const CRect& left, const CRect& right, int a, int x0, int row, int length, const POINT& P,
                         const POINT& Q) const;
    // The end of the stroke followed from the column interval y0 .. y1 of
    // column x in direction r (-1 left, +1 right) on side a.
    POINT TraceTieEnd(int y0, int y1, int x, int r, int a);

    // Numbers over or under beamed groups (ArcLocatorBeamTuplets.cpp): for
    // every beam record of two stems or more, its levels below the beam,
    // those above, then its main line offered to FindBeamTupletNumber; a
    // tuplet filled goes to the tuplets.
    void FindBeamTuplets();
    void FindBeamTupletsOf(const CLocBeamPage& beam);
    // Whether a number was found beside the bar (moved onto the beam's main
    // line), and the tuplet filled with it.
    bool FindBeamTupletNumber(const CLocBeamPage& beam, const ordivo::TSlantBar& bar, CTuplet& tuplet) const;
    // The box moved beyond the note heads of the beam's groups.
    CRect GetBeamNoteExtent(const CLocBeamPage& beam, const CRect& box) const;

    // Tuplet brackets and numbers (ArcLocatorTuplets.cpp). A straight
    // bracket with hooks from a long run beside the staff: a complete one
    // with its number, or a half for AddTuplet.
    void FindTupletBracket(const CRect& run);
    // The half of a bracket beside a number (digits 3, 5 and 6), to the
    // number's left (nSide 1) or right (0).
    void FindBracketBesideNumber(const CRect& numberBox, int nDigit, int nSide);
    // Both sides of every digit of the page and of every word the text
    // engine read.
    void FindBracketsBesideNumbers();
    // The arcs that a complete bracket's hook covers by half go.
    void RemoveArcsUnderBrackets();
    // An arc (an over-arc with bOver) carrying a number 2 .. 10, inside its
    // curve or in the middle of its span, becomes a tuplet of that number
    // whose halves reach a head width past the arc's ends: true, and the
    // arc is not to be stored. An arc that a complete tuplet already holds
    // is dropped too; one that only touches it stays.
    bool ArcToTuplet(const CArcheInfo& arc, bool bOver);
    // The length of the vertical stroke hanging from the row in columns
    // x0 .. x1 - 1 and whether it runs upwards.
    int MeasureBracketHook(int x0, int x1, int row, bool& bUp) const;

    // Endings (ArcLocatorEndings.cpp). From a long run of the top-down
    // pass: true when an ending was stored.
    bool FindEnding(const CRect& run);
    // The numbers written inside the opening hook, read with the page's
    // text engine: bit k - 1 for number k.
    void ReadEndingNumbers(CEnding& ending) const;
    // Whether the box meets the first or last head of a note group of its
    // staff or the staves beside it.
    bool TouchesNoteHead(const CRect& box) const;
    // The page images the text engine reads the ending numbers from.
    void SetPageImages(const TOcrPageImages& images) { m_pageImages = images; }
    const TOcrPageImages& GetPageImages() const { return m_pageImages; }

    // Stroke services (ArcLocatorStrokes.cpp). Follows a thin line from the
    // rectangle's left and right columns at its bottom row outwards through
    // columns whose run is shorter than 2 t / 5 + 2, each step to the row
    // run that reaches furthest; with bGaps white gaps narrower than 3
    // columns on the left and 5 on the right are stepped over. The ends go
    // to left and right (the right one a row lower), the rectangle's left
    // to the left end and its right one past the right end.
    void ExtendLineEnds(CRect& rect, bool bGaps, POINT& left, POINT& right) const;
    // The rows of the box in pairs of neighbours black for more than 700
    // per mille: their union into dense (empty when none) and their mean
    // row, 0 when none.
    int MeasureDenseRows(const TBox& box, CRect& dense) const;
    // The short dense strokes beside the staff of params between x0 and x1,
    // one line space and more outside it (nSide 1 above, 0 below), each
    // found band's mirror beyond it searched again; appended to groups as
    // boxes (x, mean row, width, 1), a group per horizontally overlapping
    // set.
    void CollectLineSegments(int x0, int x1, int nSide, const TStaveParams& params,
                             std::vector<std::vector<TBox>>& groups) const;

    // Hairpins (ArcLocatorHairpins.cpp), from a long run of the upper
    // stroke: true when one was stored.
    bool FindCrescendo(const CRect& run);
    bool FindDecrescendo(const CRect& run);
    // Follows a stroke downwards along its left edge from P (Q the other
    // end of P's run); true when P moved down at least one row.
    bool FollowWedgeUpper(POINT& P, const POINT& Q);
    // The same along the right edge from Q.
    bool FollowWedgeLower(POINT& Q, const POINT& P);

private:
    // The parameters of another staff of the page.
    const TStaveParams& StaffParams(int i) const;
    int TopAt(int x) const { return SpannerTopLineAt(m_params, x); }
    int BottomAt(int x) const { return SpannerTopLineAt(m_params, x) + m_params.staffHeight; }
    int PageWidth() const;
    int PageHeight() const;
    // The current staff's lines at x.
    int LinesAt(int x, int* pLines) const;
    // Follows an in-staff end row by row from start, the given way.
    void WalkArcEndInStaff(TArcWay way, POINT start, POINT& end);
    // Steps 2 .. of the in-staff tracers once both ends are known.
    bool FinishArcInStaff(const CRect& run, POINT EL, POINT ER, bool bOver);
    // The shared end of the two outer tracers: tests, then the record.
    bool FinishOuterArc(const CRect& run, POINT EL, POINT ER, bool bOver);
    // Whether neither end leaves the run's row by 0.6 T.
    bool IsFlatArc(const CRect& run, const POINT& EL, const POINT& ER, bool bOver) const;
    // Whether the ends reach past the run by minExtension in all, and a
    // stroke over half the page bends by T at both ends.
    bool ReachesFarEnough(const CRect& run, const POINT& EL, const POINT& ER, bool bOver) const;
    // The tie or slur from EL to ER on the run, of the current staff.
    CArcheInfo MakeArc(const CRect& run, const POINT& EL, const POINT& ER, bool bOver) const;
    void RemoveArc(int i);
    void RemoveTuplet(int i);
    // The arcs of the arc's staff whose spans overlap its own horizontally
    // by half its width, as the builder's note search takes them.
    std::vector<tagImageLine> OverlappingArcs(int i) const;
    // The depth below the line's top row of the hook hanging from the
    // line in columns x0 .. x1 - 1; -1 when a column holds a long gap
    // under the line instead.
    int MeasureEndingHook(int x0, int x1, int row, int T) const;
    // Whether a long horizontal stroke runs inside the bracket's hooks
    // that is no staff line.
    bool HasStrokeInsideHooks(const CRect& rect, const TStaveParams& params) const;
    // Whether the box meets the lines of a staff of the page.
    bool MeetsStaffLines(const CRect& box) const;
    // Whether arc i is to be left out: a tuplet claims it, it is the arch
    // of a fermata, or it is a duplicate hairpin.
    bool IsArcSkipped(int i) const;
    // Whether the run's row lies strictly between the current staff's top
    // and bottom lines.
    bool IsBetweenStaffLines(const CRect& run) const;
    // The hairpin's tests on its rectangle and lines, then the record.
    bool KeepHairpin(CRect rect, const POINT& upperLeft, const POINT& upperRight, const POINT& lowerLeft,
                     const POINT& lowerRight, bool bCrescendo);

    CRunLengthImage* m_pRunImage;
    CLocMgrSet* m_pSet;
    TStaveParams m_params;
    const TStaffRecord* m_pStaff = nullptr;
    TStaffTable* m_pStaffTable = nullptr;
    int m_nCurrentStaff = 0;
    int m_nStaffCount = 0;
    std::vector<std::unique_ptr<CArcheInfo>> m_arcs;
    std::vector<std::unique_ptr<CTuplet>> m_tuplets;
    std::vector<std::unique_ptr<CEnding>> m_endings;
    TTupletPasses m_tupletPasses;
    TOcrPageImages m_pageImages;
    // Column intervals of the stroke being followed, this column and the next.
    std::vector<TRunSpan> m_columnRuns;
    std::vector<TRunSpan> m_nextColumnRuns;
    // The columns of stroke already listed beside a note.
    std::vector<TArcColumnSpan> m_endPieces;
    // The pieces beside the left and the right note.
    std::vector<TArcPiece> m_leftPieces;
    std::vector<TArcPiece> m_rightPieces;
    // The column spans a tie end passed, empty where a line contact
    // stepped over columns.
    std::vector<TArcColumnSpan> m_tiePieces;
    // The band's row profile.
    std::vector<int16_t> m_rowProfile;
    // L / 2 for the run examined: the least an arc reaches past it in all.
    int m_nMinExtension = 0;
    PedalLineProbe m_pedalLineProbe;
};

} // namespace tv
