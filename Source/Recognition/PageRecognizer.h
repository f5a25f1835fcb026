#pragma once
// The working state of one recognition worker for one page at a time: the
// page's resolution and size units, its bitmap descriptor, its run lists,
// the memory blocks of its stages and its location managers.

#include "Mac/MacMFC/WinApi/GlobalBlock.h"
#include "Recognition/LineCandidate.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageBitmap.h"
#include "Recognition/RecogThread.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffGroup.h"
#include "Recognition/StaffPassWork.h"
#include "Recognition/StaffTable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ordivo {
class Image;
class Ordivo;
}

namespace tv {

class CTextOcr;
class CTimeSignatureReader;
struct TMeasureAreas;
struct TShortBoxList;
struct TStaveParams;

// The work buffers of the clef passes: a count per page column, the shape
// scores' scratch (four values per pixel of the page's longer side) and the
// clef-change list.
struct TClefWork {
    int16_t* pColumns = nullptr;
    int16_t* pScratch = nullptr;
    TShortBoxList* pChanges = nullptr;
};

// The boxes each staff keeps per measure column: the clef, the
// accidentals, and the last one also the time signature's.
constexpr int MEASURE_COLUMN_BOXES = 9;
constexpr int MEASURE_COLUMN_STAVES = 100;

// One layer of the pipeline's measure table: what the staves read at one
// measure column (0 the system starts, then each later measure start), per
// page staff. Key values are 0, n | 0x100 for sharps or n | 0x200 for
// flats, or -n for n cancelling naturals; time values those of the time
// reader; clef codes those of the staff-start step.
struct TMeasureColumn {
    int16_t keyValues[MEASURE_COLUMN_STAVES];
    int16_t timeValues[MEASURE_COLUMN_STAVES];
    int16_t clefCodes[MEASURE_COLUMN_STAVES];
    TShortRect boxes[MEASURE_COLUMN_STAVES * MEASURE_COLUMN_BOXES];

    TShortRect* BoxesOf(int nStaff) { return boxes + nStaff * MEASURE_COLUMN_BOXES; }
};
static_assert(sizeof(TMeasureColumn) == 7800);

// Settings that the page recogniser reads.
constexpr UINT SETTING_RECOGNIZE_OSSIAS = 529;
constexpr UINT SETTING_LIMIT_TO_TRIPLETS = 533;

// The symbol pipeline's stages, numbered from 1.
constexpr int SYMBOL_PIPELINE_STAGES = 15;
// A staff none of whose measures has a region has this left limit.
constexpr int STAFF_NO_LEFT_LIMIT = 100000;

// What the note stage takes for one staff, in page order.
struct TStaffNoteInputs {
    int staff = 0;          // page staff index, ossia staves included
    int block = 0;          // its barline block
    BYTE filledWidth = 0;   // first estimates of the notehead widths
    BYTE hollowWidth = 0;
    int firstMeasure = 1;   // 2 when the first barline opens the staff
    // The smallest left edge of its measure regions.
    int leftLimit = STAFF_NO_LEFT_LIMIT;
};

// The page bits of a 1-bit page: after its header and two-entry palette.
inline const BYTE* PageBitsOf(const BITMAPINFOHEADER& header)
{
    return reinterpret_cast<const BYTE*>(&header) + header.biSize + 2 * sizeof(RGBQUAD);
}

// The 1-bit page (rows bottom-up, paper set) as an 8-bit image of its
// size, rows top-down: 255 paper, 0 ink.
std::unique_ptr<ordivo::Image> MakeEightBitPageCopy(const TPageBitmap& bitmap, const BYTE* pBits);

class CPageRecognizer : public IPageRecognizer {
public:
    // The worker's context (null outside a job) gives the page's builder.
    explicit CPageRecognizer(TRecogWorkerContext* pContext = nullptr);
    // Frees every page block still held.
    ~CPageRecognizer() override;
    CPageRecognizer(const CPageRecognizer&) = delete;
    CPageRecognizer& operator=(const CPageRecognizer&) = delete;

    // Runs the page's stages into the context's builder: resolution, staff
    // finding, the page start, barlines, systems, ossias, the symbol
    // pipeline and the page's end; every block of the page is freed on
    // every path. A skewed page that may be retried comes back at once
    // with its skew in the page info.
    BOOL RecognizePage(TRecogPageInfo* pInfo, CProgressInterface* pProgress) override;
    // The dpi of the header's resolution, 0 when it gives none.
    static int ResolutionOfHeader(const BITMAPINFOHEADER& header);
    // Every barline candidate of the barline table, and each space barline
    // within 2 × unit of one, goes to the barline manager as linked.
    void HandOverBarlines(const TStaffTable& table);
    // Measure by measure, the area above each staff is searched for an
    // ossia staff, which goes into the table marked as one. 0.
    int FindOssias(TStaffTable& table, BYTE* pBarlineTable);
    // The staff-level passes: the barline and space-barline tables of every
    // staff. 1, or 0 when the page fails.
    int GetBarlines();
    // Links the barlines across the staves of each system, merges double,
    // final and repeat barlines and reports each one's kind to the barline
    // manager; 1.
    int FinishBarlines(TStaffTable& table, BYTE* pBarlineTable);

    // The staff-level barline passes (PageRecognizerStaffPasses.cpp and
    // the PageRecognizerBarline*.cpp files), each on the current staff.
    // Pass 1: every staff's column ink (record int 7).
    void MeasureColumnInk();
    // The passes of the lines between staves, of the system barlines and of
    // the brackets and braces.
    void FindSpaceBarlines();
    void AlignSpaceBarlines();
    void ConfirmSystemBarlines();
    int FindBrackets();
    // Pass 2 on staff i (joined to the staff above): the vertical runs of the
    // gap above it, classified into its space-barline block.
    void FindSpaceBarlinesAbove(int i);
    // Run r of the gap above the current staff as a space barline: the
    // entry's rectangle, and a code 0 (no line) to 6 (below s is the current
    // staff's spacing; nEntry is not used).
    int ClassifySpaceRun(int r, int nEntry, int s, TBarlineEntry& entry);
    // The staves first .. end - 1 of one system: every merged candidate
    // traced, the connection flags corrected by the traces and the barlines
    // classed thin and thick. Keep mark 0 marks every staff as traced.
    void ConfirmGroupBarlines(int first, int end, int nKeep);
    // Candidate j of the system's first staff carried down through the
    // system; d is the first staff's top-line y at the first candidate.
    void TraceSystemBarline(int j, int first, int end, int d, int nKeep);
    // The stroke in the middle of a column profile: 2 narrow, 4 wider, 0
    // when none or its skirt above the level is too wide.
    int ClassifyCoreWidth(const TShortRect& rect, int nLevel, int nMax, const int16_t* pProfile) const;
    // Whether the stroke over the staff's lines is a barline: 1, or 0 / -1.
    int CheckStaffColumn(const TStaffRecord& staff, const TShortRect& rect);
    int CheckStaffColumnSides(const TStaffRecord& staff, const TShortRect& rect, int s);
    // Whether the stroke on the current staff ends as a barline at the
    // staff's top (bottom).
    bool CheckBarlineEndAbove(const TShortRect& rect);
    bool CheckBarlineEndBelow(const TShortRect& rect);
    // The dark segments of the profile of rect from x = nStart leftwards
    // into the list, from its value 0 down; value 0 then names the first.
    void FindDarkSegments(int16_t* pList, const int16_t* pProfile, const TShortRect& rect, int nStart,
                          int nThreshold) const;
    // Whether the height histogram of an area left of a gap (of a staff)
    // shows a curved shape.
    bool IsBraceShape(const TShortRect& rect, const int16_t* pHeights) const;
    bool IsBraceShapeAtStaff(const TShortRect& rect, const int16_t* pHeights) const;
    // Whether the barline candidate is a wavy vertical line (an arpeggio).
    bool IsWavyBarlineCandidate(const TShortRect& rect);
    // Pass 3 over every staff, each system linked and classed thin and
    // thick once its staves are examined.
    void FindBarlinesOfSystems();
    // Pass 3 on staff i: the runs of its band classified into its barline
    // block. The number of runs (0: the block was left alone).
    int FindStaffBarlines(int i);
    // Cuts the profile of the columns from x = left into the vertical-run list.
    void CutVerticalRuns(const int16_t* pProfile, int left, int nColumns, int nThreshold);
    // Makes staff i current: table index, record and barline block.
    void SelectBarlineStaff(int i);
    // Run r as entry J of the current block: its rectangle and kind (0, 1,
    // 2, 4), for a staff of a system of several staves (the flags: the
    // line may go on above, below) or for a staff alone.
    int ClassifyStaffRun(int r, int J, int m, TBarlineEntry& entry, bool bTop, bool bBottom);
    int ClassifyLoneStaffRun(int r, int J, int m, TBarlineEntry& entry);
    // The stroke in a column profile of the rectangle: x and width; 2 thin,
    // 4 thick, 0 none, -1 no column reaches the threshold (0 for Lone).
    int MeasureStroke(const TShortRect& rect, int T, int M, int A, const int16_t* pProfile, int& x, int& w) const;
    int MeasureStrokeLone(const TShortRect& rect, int T, int M, int A, const int16_t* pProfile, int& x,
                          int& w) const;
    // Staves first .. end - 1 of one system: every barline slot thin (2) or
    // thick (4) by the width classes of the system.
    void ClassifyBarlineWidths(int first, int end);
    // Drops the entries of kind 0 from every block, then marks the barlines
    // beside repeat dots.
    void FindRepeatMarks();
    // Repeat dots beside the entry (side 1 right, -1 left) of a pair
    // (pattern 6 thick with thin, 4 two thick, 2 two thin)
    // whose lines' left edges lie nPairDistance apart: true with 0x10 added
    // to its kind.
    bool FindRepeatDots(TBarlineEntry& entry, int side, int pattern, int nPairDistance);
    // Lines the barline candidates up across the staves of every system; 1.
    int LinkBarlines(TStaffTable& table, BYTE* pBarlineTable);
    // Each staff's list starts with the barline at the staff's left end.
    void FixStaffStartBarlines(BYTE* pBarlineTable);
    // The working arrays of the barline passes.
    TStaffPassWork& GetStaffPassWork() { return m_staffPass; }
    // The symbol stages and the hand-over of every located symbol to the
    // builder, on a progress sub-range of one step a stage with a cancel
    // check after each; non-zero when the page was recognised. Whatever
    // ends it, an exception included, the set is emptied and the pipeline's
    // blocks, engines and page copy are gone.
    int16_t RunSymbolPipeline(TStaffTable& table, BYTE* pBarlineTable, TRecogPageInfo* pInfo,
                              CProgressInterface* pProgress);
    static constexpr int MEASURE_START_BOXES = MEASURE_COLUMN_BOXES;
    // The staff-wise time-signature vote of one measure column
    // (TimeSignatureVote.cpp): every system of the builder reads and votes,
    // its winner goes to the time-signature manager; per page staff its key
    // value, time value (written) and boxes (box 8 written). A system with
    // a staff whose box 0 is all zero (no measure start there) has no vote.
    // 1.
    int VoteTimeSignatures(TStaffTable& table, const int16_t* pKeyValues, int16_t* pTimeValues, TShortRect* pBoxes);
    // What staff nStaff (the table's current staff) reads at the measure
    // start at x into its values of the column: a key change after the
    // naturals that cancel the key in force (nKey), then a time signature.
    // The object list is the staff's measure-start objects. True when a
    // key change was taken or a time signature read.
    bool ReadMeasureStart(int nStaff, int x, int nClef, int nKey, const TShortBoxList& objects, TStaffTable& table,
                          TMeasureColumn& column);
    // The page's net engine is made by this for every page (empty: the
    // program's engine).
    using NetEngineFactory = std::function<std::unique_ptr<ordivo::Ordivo>()>;
    void SetNetEngineFactory(NetEngineFactory factory) { m_netEngineFactory = std::move(factory); }
    // Told the number of each pipeline stage as it starts.
    using StageObserver = std::function<void(int nStage)>;
    void SetStageObserver(StageObserver observer) { m_stageObserver = std::move(observer); }
    // The text engine of the page in the pipeline, else null.
    CTextOcr* GetTextOcr() const { return m_pTextOcr.get(); }

    // The note stage's inputs of every staff: its barline block (the staves
    // above it without the ossia mark: an ossia staff shares the block of
    // the staff below it), which gets a closing barline when it has none,
    // the notehead-width estimates, the first measure and the left limit.
    std::vector<TStaffNoteInputs> PrepareStaffNoteInputs(TStaffTable& table, BYTE* pBarlineTable);
    // The first notehead-width estimates from the staff's first knot, or
    // from its line spacing when the knot has two lines or fewer.
    static void InitialNoteheadWidths(const TStaffRecord& staff, int& nFilled, int& nHollow);
    // The barline block of page staff i.
    static int BarlineBlockOfStaff(const TStaffTable& table, int i);
    // Readies a staff's barline block for a walk over its measures: header
    // value 4 becomes the slot count, and a block without an entry gets a
    // closing barline at the staff's right end. The first measure: 2 when
    // the first barline opens the staff, else 1.
    int BeginMeasureWalk(TBarlineEntry* pBlock, const TStaffRecord& staff) const;
    // The areas of measure m of the neighbours' current staff, its left edge
    // no further left than the slot that header value 2 names; false when
    // the measure has none.
    bool GetWalkMeasureAreas(int m, const TStaffTable& table, const TStaffNeighbours& neighbours,
                             const TBarlineEntry* pBlock, TMeasureAreas& areas) const;

    // Every block of the recogniser is made through this and held by the
    // holder it answers (empty when the block cannot be had), so that the
    // blocks it holds are known and each is freed with its holder.
    CGlobalBlock AllocateBlock(UINT nFlags, size_t nBytes);
    int GetHeldBlockCount() const { return m_nHeldBlocks; }
    // The bytes of the page's blocks held now (run lists, tables, the
    // finder's blocks).
    size_t GetHeldBlockBytes() const;
    // Makes the blocks instead of GlobalAlloc (null: GlobalAlloc again).
    using BlockAllocator = std::function<HGLOBAL(UINT nFlags, size_t nBytes)>;
    void SetBlockAllocator(BlockAllocator allocator) { m_allocator = std::move(allocator); }

    // The page resolution (300 when the page gives none) and the size units
    // derived from it.
    void SetResolution(int nDpi);
    // The bitmap descriptor of a page of that size, polarity flag 1.
    void SetPageSize(int nWidth, int nHeight);

    // Builds the run lists of the page bits (rows bottom-up, paper set),
    // clears the staff table and both barline tables and runs the staff
    // finder. 1 when the staff table is valid, 0 on failure.
    int16_t FindStaves(const BYTE* pBits);
    // The finder of five-line staves; 1 or 0.
    int16_t FindStavesClassic();
    // The page skew from the drifts of the staves, stored in the table header.
    int EstimateSkew();

    // Line candidates of the centre band, found, followed to their ends,
    // cleaned and measured: short 0 of the header as found (0 for none), or
    // -1 when there were too many.
    int CollectLineCandidates(TLineCandidateList& list);
    // Candidates crossing the page's centre band: short 0 of the header, or
    // -1 when there were more than 198.
    int FindLineCandidates(TLineCandidateList& list, const uint16_t* pRowData);
    // Opens a candidate at row r when it belongs to a line: the rows used,
    // negative when the list would overflow.
    int TraceLineCandidate(int r, const TRunRecord*& pCursor, int& cursorRow, TLineCandidateList& list, int a,
                           int b);
    // The black run of the row covering x, widened over narrow gaps between
    // short pieces: its length (0 when x is white or outside), its end.
    int GetBridgedRunAt(const TRunRecord* pRecord, int x, int& end) const;
    // Flags 1 follow right ends, 2 left ends; whether any end moved.
    bool ExtendCandidates(TLineCandidateList& list, const uint16_t* pRowData, int flags);
    // Side 2 the right end, 0 the left end, starting on the end's row.
    void FollowCandidateEnd(TLineCandidate& candidate, const TRunRecord* pRecord, int side) const;
    // Keeps the candidates longer than the minimum: the new short 0.
    int DropShortCandidates(TLineCandidateList& list, int minimum) const;
    // One candidate per line: the new short 0.
    int MergeCandidates(TLineCandidateList& list) const;
    // Three quarters of the usual distance of long neighbouring candidates,
    // 0 when none qualifies.
    int EstimateCandidateSpacing(const TLineCandidateList& list) const;
    // The line-spacing estimate into the header; isolated candidates go.
    void MeasureSpacings(TLineCandidateList& list) const;

    // Staff assembly: staves from the cleaned candidates into the staff
    // table, then their ends, systems, skew and splits. The staves when the
    // systems were found, else 0.
    int BuildStaves(TLineCandidateList& list);
    // The walk over the candidates from the top: each group that makes a
    // staff is shaped and written at the table's current index. The next
    // staff number.
    int AssembleStaves(TLineCandidateList& list, int staffNumber);
    // Staves that miss the centre band (a short last system, a coda, an
    // indented fragment): five-line groups in the bands left and right of
    // it where no found staff lies, assembled as the centre's and put into
    // the table in page order. The list is overwritten; the next staff
    // number.
    int FindSideStaves(TLineCandidateList& list, int staffNumber);
    // Candidates of the bands on one side of the centre band (0 left, 1
    // right) that no found staff covers, followed, cleaned and measured as
    // the centre's; false when none is left.
    bool CollectSideLineCandidates(TLineCandidateList& list, int side);
    // Whether (x, y) lies within the columns of a found staff and within
    // two spacings of its lines.
    bool IsCoveredByStaff(int x, int y) const;
    // A system found beside the system before it, staff by staff in the
    // same rows (a coda the side search found), is marked as the right
    // fragment of a split system and that one as the left.
    void MarkSideFragments();
    // The group of lines one spacing apart starting at candidate c: the
    // candidates it used, 0 when no staff starts there.
    int GroupStaffLines(int c, TStaffGroup& group);
    // The two outermost clusters of line ends; side 0 left, 1 right.
    void FindEndClusters(TStaffGroup& group, int side) const;
    // Down to five lines, dropping the shorter outer line; with outer lines
    // first copies of the outer lines up to seven. The lines left.
    int TrimStaffGroup(TStaffGroup& group, bool bAddOuterLines) const;
    // Of a group of more than five lines, the outer line that does not
    // belong to the staff (-1 the top, 1 the bottom): its gap to its
    // neighbour is not the staff's spacing, or its ink does not run the
    // length of the inner lines. 0 when both or neither fit.
    int FindMisfitOuterLine(const TStaffGroup& group) const;
    // Of 64 columns spread over [left, right), those in which the line has
    // ink within unit / 2 of its row.
    int GroupLineInk(const TGroupLine& line, int left, int right) const;
    // Follows every line's end outwards; side 0 left, 1 right.
    void ExtendLineEnds(TStaffGroup& group, int side) const;
    // One step of a line end along its row's runs: false when no run that
    // keeps the line's direction lies farther out.
    bool StepLineEnd(const TGroupLine& line, int side, int& x, int& y) const;
    // Moves the group's common end on one side (0 left, 1 right) to where
    // the profile of its lines ends; with bImprove first to the white gap
    // beside the lines. 0 while the end may still move, positive to stop.
    int ReachStaveEnds(TStaffGroup& group, bool bImprove, int side);
    // The common end at the first nearly empty column outside the lines: 1
    // with the end and the window for the next profile, 0 with the
    // window's outer edge.
    int ImproveEnds(TStaffGroup& group, int side, TShortRect& window, int& end);
    // The band of a line near the expected row of the profile: its length
    // (0 when none), its first row and its largest count.
    int FindProfileBand(const int16_t* profile, int rows, int expected, int spacing, int maximum, int floor,
                        int& first, int& strength) const;
    // y of the line's polyline at x, the end points held beyond its ends.
    int GetGroupLineY(int x, const TGroupLine& line) const;
    // The group as the record at the table's current index: 1 when it is
    // wide, its lines apart and it is no black block; then counted.
    int WriteStaffRecord(TStaffTable& table, TStaffGroup& group);

    // Sharpens every staff's left end, its line rows at the knots and its
    // right end, and looks for a solid block at the right end.
    void ImproveStaffEnds(TStaffTable& table);
    // Each of the knot's first five lines moves to the middle of a thin
    // band of the row profile near it.
    void RefineKnotLines(const TShortRect& rect, int maximum, int spacing, TStaffKnot& knot,
                         const int16_t* profile) const;
    // The lines' right end from the column profile around the last knot.
    void FindStaffRightEnd(const TShortRect& rect, int maximum, TStaffRecord& staff, const int16_t* profile) const;
    // A closing barline or bracket at the staff's right end, the window
    // reaching extra columns past the last knot: 1 when it set the end.
    int ReachRightBarline(TStaffRecord& staff, int16_t* profile, int extra);
    // Left-edge and connection flags of every staff; 0 without memory.
    int GetSystems();
    // Pairs of staves joined at the left become joined at the right when
    // the right-end barlines confirm most pairs.
    void PairGrandStaves();
    // Cuts each system at its first white gap across all its staves into
    // a left and a right fragment; 0 without memory.
    int SplitSystems();
    // 1 when the vertical stroke in the rectangle has even surroundings (a
    // barline) or stands at the staff's end, 0 when not, -1 or -2 when a
    // dense object stands beside it.
    int CheckColumnSurroundings(const TStaffRecord& staff, const TShortRect& rect, int spacing);

    // Frees every block of the page; handles and pointers become null.
    void FreePageBlocks();

    // The page's resolution, size units and bitmap descriptor.
    int16_t GetDpi() const { return dpi; }
    int16_t GetUnit() const { return unit; }
    int16_t GetSixth() const { return sixth; }
    const TPageBitmap& GetBitmap() const { return bitmap; }
    // The run lists of the page (empty between pages).
    const CRunLengthImage& GetRuns() const { return runs; }
    // Both run lists again from changed page bits of the bitmap's size, in
    // the page's run blocks: 1, or 0 when either cannot be built.
    int RebuildRunLists(const TPageBitmap& pageBitmap, const BYTE* pBits);
    // The worker's context; null outside a job.
    TRecogWorkerContext* GetContext() const { return m_pContext; }
    // The page's staff table and its barline and space-barline tables from
    // staff finding until the page's blocks are freed, else null; the
    // later passes fill them.
    TStaffTable* GetStaffTable() { return pStaffTable; }
    const TStaffTable* GetStaffTable() const { return pStaffTable; }
    BYTE* GetBarlineTable() { return pBarlines; }
    const BYTE* GetBarlineTable() const { return pBarlines; }
    BYTE* GetSpaceBarlineTable() { return pSpaceBarlines; }
    const BYTE* GetSpaceBarlineTable() const { return pSpaceBarlines; }
    // The location managers of the page's symbols.
    // Flags on a stem without beams (PageRecognizerStemFlags.cpp): each
    // returns the flags counted (0 .. 5) and their box. The flag net's
    // count of a flag that the stem's right edge or the strip beside it
    // shows.
    int CountStemFlags(const CRect& stem, bool bUp, CRect& flags, TStaveParams& params);
    // For hymnal fonts: the height of the level bars beside the stem in
    // staff spaces, without the net.
    int CountStemFlagBars(const CRect& stem, bool bUp, CRect& flags, TStaveParams& params);
    // The peaks of the stem's edge profile (a value per stem row) that a
    // trace confirms, at most 6; each trace's box joins the flags box.
    int FindFlagsAlongStem(const CRect& stem, bool bUp, CRect& flags, TStaveParams& params,
                           const int16_t* pProfile);
    // Follows a flag away from the stem's flag end from row nRow of the
    // probe (in: right of the stem over the stem's rows), nWidth wide:
    // whether it is one; the probe then covers the rows followed and the
    // flag's widest extent.
    bool TraceFlag(TShortRect& probe, int nRow, int nWidth, int nStemWidth, TStaveParams& params, bool bUp);
    // Whether a strip right of the stem holds enough narrow runs near the
    // stem's flag end to be flags; their box.
    bool FindFlagBesideStem(const CRect& stem, bool bUp, CRect& flags, TStaveParams& params);

    CLocMgrSet& GetLocMgrs() { return m_locMgrs; }
    // The worker's page score builder; null without a worker context.
    CPageScoreBuilder* GetBuilder() const;
    const CLocMgrSet& GetLocMgrs() const { return m_locMgrs; }

    // The clef passes (PageRecognizerClefs.cpp, the shape scores in
    // PageRecognizerClefShapes.cpp), on the staff table's current staff.
    // The clef code at the staff's start (0 none) and its box, never left of
    // the staff.
    int16_t ScoreStaffStartSymbol(TShortRect& box, const TClefWork& work, const TStaffRecord& staff, int nStaff);
    // Clefs inside the measure whose x range the span gives, added to the
    // clef manager with 0x80 on their code. 0.
    int16_t FindClefChanges(const TShortRect& span, const TClefWork& work, int nStaff);
    // The finders of one family: mode 1 keeps the best window (box, score
    // and, for C clefs, code out), mode 0 adds every clef change it finds.
    void FindBassClefCandidates(int nMode, int nStaff, const TShortRect& leftBounds, const TShortRect& rightBounds,
                                const TShortRect& region, int h, int16_t* pCounts, int nMin, const TClefWork& work,
                                TShortRect* pBest, double* pScore);
    void FindTrebleClefCandidates(int nMode, int nStaff, const TShortRect& leftBounds, const TShortRect& rightBounds,
                                  const TShortRect& region, int h, int16_t* pCounts, int nMin, const TClefWork& work,
                                  TShortRect* pBest, double* pScore);
    void FindCClefCandidates(int nMode, int nStaff, const TShortRect& leftBounds, const TShortRect& rightBounds,
                             const TShortRect& region, int h, int16_t* pCounts, int nMin, const TClefWork& work,
                             TShortRect* pBest, double* pScore, int* pCode);
    // Two bars of a percussion clef in the column counts: the score (0, 0.5
    // or 1) and the last pair's box.
    void FindPercussionClef(const TShortRect& bounds, const TShortRect& region, const int16_t* pCounts,
                            TShortRect& box, double& score);
    // How well the box's ink matches a clef, 0 .. 1; 0 off a five-line
    // staff. The box may shrink to the ink measured.
    double ScoreBassClefShape(TShortRect& box, int16_t* pScratch, int nMode);
    double ScoreTrebleClefShape(TShortRect& box, int16_t* pScratch, int nMode);
    double ScoreCClefShape(TShortRect& box, int16_t* pScratch);

private:
    // What the pipeline makes for one page, freed when it goes.
    class SymbolPage;
    // The vote of the staves first .. end - 1 of one system.
    void VoteSystemTimeSignature(CTimeSignatureReader& reader, TStaffTable& table, int first, int end,
                                 const int16_t* pKeyValues, int16_t* pTimeValues, TShortRect* pBoxes, int U);
    // The drivers of pipeline stage 3 to 14; false when the page fails.
    bool RunLocationStage(int nStage, SymbolPage& page, TStaffTable& table, BYTE* pBarlineTable, TRecogPageInfo* pInfo,
                          CProgressInterface* pProgress);
    // The clef at every staff's start into the clef manager, and the key
    // signature read after it into the key manager; per staff its clef
    // code, key value and boxes (the clef's, then the accidentals') into
    // measure column 0.
    void ReadStaffStarts(TStaffTable& table, BYTE* const* ppBuffers, TMeasureColumn& column);
    // The clef changes inside the measures of every five-line staff.
    void FindClefChangesOfPage(TStaffTable& table, BYTE* pBarlineTable, BYTE* const* ppBuffers);
    // The measure walk of every staff: the objects at its measure starts
    // into buffer 0 (buffers 1 to 3 their runs, 4 the profile), then at
    // each measure start after its first the key change and time signature
    // into the column of that start (column 1 + the measure's place after
    // the first). nColumns layers from pColumns, layer 0 the staff starts.
    void ReadMeasureStartsOfPage(TStaffTable& table, BYTE* pBarlineTable, BYTE* const* ppBuffers,
                                 TMeasureColumn* pColumns, int nColumns);

    // Counts the blocks out; declared before the holders that lower it.
    BlockAllocator m_allocator;
    int m_nHeldBlocks = 0;

    int16_t dpi = 0;
    // dpi >> 6, at least 1.
    int16_t unit = 0;
    // A sixth of an inch.
    int16_t sixth = 0;
    TPageBitmap bitmap;
    CRunLengthImage runs;

    // The run image's row and column runs live in these blocks; the image
    // itself holds none.
    CGlobalBlock hRowRuns;
    CGlobalBlock hColumnRuns;

    CGlobalBlock hLongRuns;
    TLineCandidateList* pLongRuns = nullptr;
    CGlobalBlock hBarlines;
    BYTE* pBarlines = nullptr;
    CGlobalBlock hSpaceBarlines;
    BYTE* pSpaceBarlines = nullptr;
    CGlobalBlock hStaffTable;
    TStaffTable* pStaffTable = nullptr;
    CGlobalBlock hStaffGroups;
    BYTE* pStaffGroups = nullptr;
    CGlobalBlock hSmallProjection;
    int16_t nSmallProjectionSize = 0;
    TRecogWorkerContext* m_pContext;
    CLocMgrSet m_locMgrs;
    TStaffPassWork m_staffPass;
    // Made and deleted by the symbol pipeline.
    std::unique_ptr<CTextOcr> m_pTextOcr;
    NetEngineFactory m_netEngineFactory;
    StageObserver m_stageObserver;

    // The row-run and column-run blocks of the run-length image.
    void FreeRunBlocks();
    // The chain of tests of ClassifyStaffRun and, with bLone, of
    // ClassifyLoneStaffRun.
    int ClassifyRunOnStaff(int r, int J, int m, TBarlineEntry& entry, bool bTop, bool bBottom, bool bLone);
    // A block of the page unless one is held; its data, or null after the
    // "Memory" box when it cannot be had.
    template <typename T>
    T* HoldPageBlock(CGlobalBlock& hBlock, size_t nBytes, UINT nFlags);
    // A barline table, cleared; null after the box of the text when it
    // cannot be had.
    BYTE* HoldBarlineTable(CGlobalBlock& hBlock, UINT nLockText, UINT nLockFlags);
    // A run block of the size; false after its box when it cannot be had.
    bool AllocateRunBlock(CGlobalBlock& hBlock, uint16_t*& pData, size_t nBytes);

    void UpdateMeanCandidateLength(TLineCandidateList& list) const;
    void SetGroupLineFromCandidate(TGroupLine& line, const TLineCandidate& c, int index) const;
    // A line crossing the page centre within rows [fromRow, fromRow + rows).
    bool TraceGroupLine(int fromRow, int rows, TLineCandidate& found);
    // The rounds of end reaching on both sides of a shaped group.
    void ReachGroupEnds(TStaffGroup& group);
    // The column (row) profile of the rectangle clipped to the page; false
    // when nothing of it lies on the page.
    bool ProfileOf(bool bColumns, TShortRect& rect, int16_t* pProfile, int& nMin, int& nMax, int& nMean) const;
    // The barline joining staff i and the next at their right ends.
    void JoinRightEnds(int i, int16_t* pProfile);
    // The first white gap across the rows of [left, right): 1 with its ends.
    int FindSystemGap(int left, int right, int top, int bottom, int16_t* pProfile, int& gapLeft,
                      int& gapRight) const;
};

// The staves above and below staff i as the staff walks set them: ossia
// staves are passed over, and so is the other fragment of a split system.
TStaffNeighbours StaffWalkNeighbours(const TStaffTable& table, int i);
// The same, made the table's current staff and neighbours.
TStaffNeighbours SelectWalkStaff(TStaffTable& table, int i);

// Widens the rectangle by dx and dy on every side (16-bit edges) and clamps
// a non-empty result to the recogniser's page: 1 when no edge was clamped,
// else 0. An empty result is left as it is, with 1.
int InflateRectInPage(const CPageRecognizer& recognizer, TShortRect& rect, int dx, int dy);

} // namespace tv
