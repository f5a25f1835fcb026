#pragma once
// What the symbol location of one page accumulates: the location managers
// and the services the passes ask of them. One set per worker, built with
// its page recogniser and emptied after every page.

#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Mac/MacMFC/String.h"
#include "Recognition/ArcLocator.h"
#include "Recognition/ArpeggioLocator.h"
#include "Recognition/DynamicSymbol.h"
#include "Recognition/LocMgrBarline.h"
#include "Recognition/LocMgrBeam.h"
#include "Recognition/LocMgrGraceNotes.h"
#include "Recognition/LocMgrKeySign.h"
#include "Recognition/LocMgrTimeSign.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/OttavaLocator.h"
#include "Recognition/PageBitmap.h"
#include "Recognition/PageEraser.h"
#include "Recognition/PedalSymbol.h"
#include "Recognition/SingleDigits.h"
#include "Recognition/TabNumberReader.h"
#include "Recognition/VerticalStrokeFinder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ordivo {
class Image;
class Ordivo;
}

namespace tv {

class CGuchLibrary;
class CInkComponentFinder;
class CPageRecognizer;
class CProgressInterface;
class CRunLengthImage;
struct TRunSpan;
class CTextOcr;
struct TMeasureAreas;
struct TRecogPageInfo;
struct TStaffRecord;
struct TStaffTable;

// The staves above and below the current one as a staff walk sets them;
// -1 where there is none.
struct TStaffNeighbours {
    int previous = -1;
    int current = 0;
    int next = -1;
};

// Per-staff blocks a page may hold.
constexpr int LOC_MAX_STAVES = 64;
constexpr int LOC_SET_MANAGERS = 33;

// Tests the box beside the reference staff for the five lines of an ossia
// staff. A find becomes a new staff record (at nIndex when nInsert is set,
// else appended) carrying the ossia mark, and nRight takes its right edge.
using OssiaDetector = std::function<void(const TStaffRecord& reference, int16_t* pRowBuffer, TShortRect box,
                                         int16_t nIndex, int16_t& nRight, TStaffTable& table, int16_t nInsert)>;

// A set belongs to one worker: it takes no lock and keeps no page state
// outside itself.
class CLocMgrSet {
public:
    // Over the owner's run-length image and its staff-table field, through
    // which the passes always reach the page's present table.
    CLocMgrSet(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable, CPageRecognizer* pRecognizer);
    virtual ~CLocMgrSet();
    CLocMgrSet(const CLocMgrSet&) = delete;
    CLocMgrSet& operator=(const CLocMgrSet&) = delete;

    // Empties every manager and locator, frees the per-staff blocks and the
    // spare bitmap and clears the thin-stem flag, so that nothing of a page
    // reaches the next (whichever worker takes it).
    void Clear();
    // Deletes the per-staff blocks; every staff's beam defaults back to (1, 1).
    void FreeStaveData();
    // The managers in member order, m_trash to m_sfz.
    std::array<CLocMgr*, LOC_SET_MANAGERS> GetManagers();

    // The per-staff blocks that exist: the first empty slot's index, or
    // LOC_MAX_STAVES when all are filled. The passes take it as the page's
    // staff count.
    int GetStaveCount() const;
    // Staff i's block; CLocExc_BadNumStave(i) for an index outside 0 .. 63
    // or a staff without one.
    CLocStaveData* GetStaveData(int i) const;
    // Staff i's block, made (reset, its work buffers of the page's longer
    // side) when missing; CLocExc_BadNumStave(i) outside 0 .. 63,
    // CLocExc_NoMemory when it cannot be made.
    CLocStaveData* GetOrCreateStaveData(int i);
    // The block whose staff parameters these are; null when none.
    CLocStaveData* FindStaveData(const TStaveParams* pParams) const;
    // The staff whose middle is nearest to the box's vertical centre, the
    // lower one of two equally near (its index into *pIndex when given);
    // null, *pIndex untouched, without blocks.
    CLocStaveData* FindNearestStaveData(const CRect& rect, int* pIndex = nullptr) const;
    TStaveParams* FindNearestStave(const CRect& rect, int* pIndex = nullptr) const;
    // Note group i of the staff; CLocExc_BadNumStave for a staff outside
    // 0 .. 63 or without a block.
    CLocStem* GetStem(int nStaff, int i) const;
    // CLocExc_BadNumStave outside 0 .. 63.
    std::pair<int, int>& GetBeamDefaults(int nStaff);
    // The row halfway between the staff and the one below at column x; the
    // page's last row for the last staff; CLocExc_BadNumStave above 62.
    int GetGapMidY(int nStaff, int x) const;
    // The staves whose blocks hold the box (BoxTouchesStaff), in index
    // order into staves; how many. A block without its staff record holds
    // nothing.
    int FindStavesOfBox(const TBox& box, std::array<int, LOC_MAX_STAVES>& staves) const;

    // The page's bitmap size; 0 without an owner.
    int GetPageWidth() const;
    int GetPageHeight() const;
    // Cuts the box to the page; a box left without area becomes all zeros.
    void ClipBoxToPage(TBox& box) const;
    // Cuts the rectangle to the page; one left empty is set empty.
    void ClipRectToPage(CRect& rect) const;
    bool IsInsidePage(const TBox& box) const;

    // The find-at queries test edges inclusively and on a hit copy the
    // entry's rectangle into rect.
    bool FindClefAt(CRect& rect) const;
    bool FindTimeSignAt(CRect& rect) const;
    bool FindMeasureRepeatAt(CRect& rect) const;
    // A grid reaches a sixth of its height above its box.
    bool FindGuitarGridAt(CRect& rect) const;
    bool TouchesLongPedal(const CRect& rect) const;
    // The digit of the first digit record that covers at least 600 per
    // mille of the smaller of its box and the rectangle, which becomes the
    // record's box; -1 when none.
    int FindDigitAt(CRect& rect) const;
    // Whether a fermata arches over the rectangle: both its corners lie in
    // a note group's fermata box or a rest's fermata zone, grown by half
    // its width and height on every side.
    bool IsFermataAt(const CRect& rect) const;
    // A pedal or dynamics mark at the rectangle.
    bool IsDynamicOrPedal(CRect& rect) const;
    // Whether text read at the rectangle is a pedal or dynamics mark: a
    // mark there and the text no longer than the mark's letters.
    bool IsDynamicOrPedalText(CRect& rect, const CString& text) const;
    // Whether the rectangle lies on an ottava line the page's passes found.
    bool IsInOttava(const CRect& rect) const { return m_ottavas.IsInOttava(rect); }
    // Whether a text line of the engine covers the box: off its nearest
    // staff (less than 60 % of its height within the staff's lines at its
    // centre column), and a line's box overlapping 40 % of the box's area
    // or of its own. False without an engine or its lines.
    bool IsCoveredByTextLine(const TBox& box, const CTextOcr* pOcr) const;
    // Adds a grid unless one lies within 4 pixels on every edge; the stored
    // box reaches 3 pixels further right and down.
    void AddGuitarGrid(int nStaff, const CRect& rect);
    // The beam records' queries (CLocMgrBeam::FindBeamAt and IsOnBeam).
    bool FindBeamAt(CRect& rect, int nMinLength) const { return m_beam.FindBeamAt(rect, nMinLength); }
    bool IsOnBeam(const CRect& rect, int nMinLength) const { return m_beam.IsOnBeam(rect, nMinLength); }

    // Every located symbol into the builder, in the fixed order of the
    // managers and locators; the chords follow the text.
    void TransferToBuilder(CPageScoreBuilder* pBuilder, int nCursor);
    void TransferGuitarChords(CPageScoreBuilder* pBuilder, int nCursor);
    // Every staff's note groups that are not yet emitted, staff by staff; a
    // group whose emit throws CLocExc is dropped.
    void TransferNotes(CPageScoreBuilder* pBuilder, int nCursor);

    // The page's net engine and component finder, lent by the symbol
    // pipeline for the page; null outside it.
    void SetNetEngine(ordivo::Ordivo* pEngine) { m_pEngine = pEngine; }
    ordivo::Ordivo* GetNetEngine() const { return m_pEngine; }
    void SetComponentFinder(CInkComponentFinder* pFinder) { m_pInkComponents = pFinder; }
    CInkComponentFinder* GetComponentFinder() const { return m_pInkComponents; }

    // Looks in the box (the area above a measure of the neighbours' current
    // staff) for an ossia staff; one found is inserted into the table at
    // index d and lastRight takes its right edge. The profile blocks are
    // the measure search's; block 4 serves as the row buffer.
    void SearchOssia(const TStaffNeighbours& neighbours, BYTE* const* ppBlocks, TShortRect box, int d,
                     int16_t& lastRight, TStaffTable& table, int nInsert);
    // Ossia staves are told by this detector, DetectOssiaStaff unless
    // another is set; with an empty one none is found.
    void SetOssiaDetector(OssiaDetector detector) { m_ossiaDetector = std::move(detector); }

    CPageRecognizer* GetRecognizer() const { return m_pRecognizer; }
    // The page views the passes' own text engines read: those of the
    // recogniser's current page, none without one.
    TOcrPageImages GetOcrPageImages() const;
    CRunLengthImage* GetRunImage() const { return m_pRunImage; }
    TStaffTable* const* GetStaffTableRef() const { return m_ppStaffTable; }

    // The page-level drivers of the symbol pipeline (LocMgrSetDrivers.cpp),
    // in the order the pipeline runs them. "Buffers" are the pipeline's
    // profile blocks; blocks 4 and 5 hold a count per page column.
    // Told the name of each driver and pass of the pipeline as it starts.
    using PassObserver = std::function<void(const char* pszPass)>;
    void SetPassObserver(PassObserver observer) { m_passObserver = std::move(observer); }
    void NotePass(const char* pszPass) const;

    void InitStaveParams(int nStaff, const TStaffRecord* pRecord, const TPageBitmap* pPage, BYTE filledWidth,
                         BYTE hollowWidth, int nInk);
    // Compacts both stroke lists and finds the staff's note groups in them;
    // a CLocExc ends the staff's stem finding, the groups made stay.
    void FindStrokesOfStaff(int nStaff, BYTE* const* ppBuffers);
    void CopyStemsToNeighbourStaves();
    // Staff i's note groups starting left of pMinX[i] go, for i < n.
    void RemoveStemsLeftOfMeasures(const int* pMinX, int n);
    void FindStemBeamsOnAllStaves();
    void FindLooseHeadsOnAllStaves();
    void DropObjectBoxesOnBeamsOnAllStaves();
    // Sets m_bThinStems unless the stems 3 pixels wide or wider are at
    // least twice as many as the narrower ones; a page without note groups
    // or staves sets it.
    void DecideThinStems();
    void LocateAllStaves();
    void ReconcileStems();
    void FindGraceNotes();
    void ReadTablatureNumbers(TRecogPageInfo* pPage, TStaffTable& table, BYTE* pBarlines, CProgressInterface* pProgress);
    void FindOttavas(TStaffTable& table, CProgressInterface* pProgress);
    // Erases every note group and the erased managers' boxes, keeps the
    // untouched page in m_pSpareBitmap and, in the holder when given, an
    // 8-bit copy of the erased page before its staff lines come back; then
    // the lines are redrawn and the run image rebuilt (again after the
    // accidentals when any was found). 1, or 0 when the run image could not
    // be rebuilt and the page has to fail.
    int PaintOutLocatedSymbols(TRecogPageInfo* pPage, const TStaffTable& table,
                               std::unique_ptr<ordivo::Image>* pImageHolder);
    // The symbol routing over what is left, the boxes nothing took into
    // the list when given, then the marks that two symbols claim.
    void RouteSymbolsAndMarks(TRecogPageInfo* pPage, TStaffTable& table, std::vector<TBox>* pBoxes,
                              CProgressInterface* pProgress);
    // The tuplet pass on the untouched page, swapped in and out again: 1,
    // or 0 when the run image could not be rebuilt.
    int FindTupletsOnOriginalPage(TRecogPageInfo* pPage, TStaffTable& table, BYTE* const* ppBuffers);
    void AddFingeringsFromNumbers();
    void DropFingeringsOnTablature();
    // The note group owning the head nearest to the box on the whole page
    // (the first of equally near ones), null when no staff holds a head.
    const CLocStem* FindNoteGroupNearest(const CRect& rect) const;
    void SeparateFingeringsFromTuplets();
    void DropTupletsOnTablature();
    // A dynamics mark inside a word the text engine read goes.
    void DropDynamicsInsideWords(CTextOcr* pOcr);
    // The one way to remove note group i of the staff: the beams forget it
    // first. CLocExc_BadNumStave without the staff's block.
    void RemoveStem(int nStaff, int i);
    void PaintStems(CPageEraser& eraser, int nPass);
    // The heads given an accidental, summed over every note group.
    int FindAllAccidentals();
    // The spare bitmap in, the page's bitmap out, or back again.
    void SwapMaskBitmap();
    // SwapMaskBitmap and the run image rebuilt for the page now in place;
    // false when it could not be rebuilt. Nothing to swap before the page
    // is erased: true.
    bool SwapPageAndRebuildRuns();
    // The first guitar-chord entry under the text takes the library's chord
    // of the name when there is one; false when no entry lies there.
    bool LookUpGuitarChord(const CRect& text, CString* pName, CGuchLibrary* pLibrary);
    int GetFretboardStringCount() const;

    // Steps the pipeline and the drivers share (LocMgrSetSteps.cpp).
    // The upper median of the black counts of the staff-line cells, one
    // line spacing wide; 0 for a staff without a cell.
    int StaffLineInk(const TStaffRecord& staff, int16_t* pBuffer) const;
    void MeasureStemWidths();
    void SplitNoteGroups();
    void InsertNoteGroupAfter(int nStaff, int i, const CLocStem& group);
    // 1 when a note group of the staff keeps the mark at its own box, else
    // 0 (the bit is cleared on groups that lose it).
    int ResolveSharedMark(const CRect& mark, int bit, int slot, int nStaff, const CLocStem& owner);
    // Both stroke finders over the measure's areas; finder B's answer.
    int RunStrokeFinders(const TStaffTable& table, const TStaffNeighbours& neighbours, BYTE* const* ppBuffers,
                         const TMeasureAreas& areas, int nStaff);

    // Dots (LocMgrSetDots.cpp). A small round blob in the box, between
    // nMinSize and nMaxSize pixels: its largest right edge, its box (right
    // at its second largest right edge, bottom one past its last row) into
    // dot; 0 when none. A positive nRightMargin wants the dot to end more
    // than that many columns left of the box's right edge. pProfile takes a
    // value per box row, pEdges two per blob row.
    virtual int FindSmallDot(const CRect& box, int16_t* pProfile, int16_t* pEdges, int nMinSize, int nMaxSize,
                             CRect& dot, int nRightMargin = 0);
    // Whether the dot net takes the square of side nSize centred on the
    // box; false for no size, a square off the page or no engine.
    virtual bool IsDotByNet(const CRect& dot, int nSize);
    // An augmentation dot in the search box that meets none of the
    // obstacles, sized by the staff's line thickness and spacing, the dot
    // net asked when its outline leaves it open; an all-zero box when none.
    TBox FindAugmentationDot(const TBox& search, const TBox* pObstacles, int nObstacles, TStaveParams& params);
    // The blob grown from the seed run {x1, x2} on row y up and down, when
    // it is a dot; an all-zero box otherwise.
    TBox CheckDotCandidate(const TRunSpan& seed, int y, const TBox& search, const TBox* pObstacles, int nObstacles,
                           TStaveParams& params);
    // The blob grown from the seed in one direction (-1 up, +1 down) while
    // it stays inside the search box and no taller or wider than a dot;
    // bClosed when white rows ended it.
    TBox GrowBlobVertically(const TRunSpan& seed, int y, const TBox& search, int nDirection, const TStaveParams& params,
                            bool& bClosed);
    // Up to three dots one after another right of the box (a rest, a
    // whole note): the first sought from 0.3 to 1.2 line spacings right of
    // it, from 0.3 spacings above its top down to its bottom, each next one
    // within 1.2 spacings right of the last; dots of 0.2 to 0.7 spacings,
    // each confirmed by the dot net on a square of nNetSize. The count
    // found before the first miss.
    int CountDotsRightOf(const CRect& box, const TStaveParams& params, int nNetSize);

    // The passes of the cross-staff stems, the stem clean-up and the marks
    // between symbols that the drivers call.
    void MergeOverlappingStems();
    void DropDotsAtRests();
    void ResolveStaccatoDots();
    void ResolveKeySignatureAccidentals();
    void ResolveMarks();
    // Of stem i of staff nUpper and stem j of staff nLower, the staff below,
    // when they are the two copies of one stem: the staff whose copy is to
    // go; else -1. CLocExc_BadNumStave for a staff without a block,
    // CLocExc_BadNumStem for an index outside 0 .. 255.
    int ChooseCopyToRemove(int nUpper, int i, int nLower, int j);
    // Of the copies two staves still share, the one where its heads lie
    // stays; then the groups of the staff above that claim a group's heads
    // settle with it.
    void ResolveStemsBetweenStaves();
    // Stems without heads go; a stroke that meets no head or accidental
    // becomes a barline candidate.
    void RemoveStemsWithoutHeads();
    // Stems of one staff whose boxes meet: one goes when a conflict test
    // names it, else the right one loses the accidentals both claim.
    void ResolveOverlappingStems();
    // The stems the group check rejects go.
    void RemoveRejectedStems();
    // Of stem i of the staff and the stems after it whose boxes overlap it
    // horizontally, two that claim the same mark (the bit, its box at slot)
    // leave it to the one it sticks out less from.
    void DropDuplicateMark(int nStaff, int i, int bit, int slot);
    // The grace-note picture classifier's answer for the box of the page:
    // the trained weights' unless a classifier is set in their place.
    using GraceClassifier = std::function<char(const CRect& box)>;
    void SetGraceClassifier(GraceClassifier classifier) { m_graceClassifier = std::move(classifier); }
    char ClassifyGracePicture(const CRect& box) const;
    // The heads that a grace-note record covers by more than half of the
    // smaller box go, and the groups left without heads.
    void DropHeadsUnderGraceNotes();

protected:
    // One manager's part of the transfer.
    virtual void TransferManager(CLocMgr& manager, CPageScoreBuilder* pBuilder, int nCursor);
    // One note group's emit.
    virtual void EmitNoteGroup(CLocStem& stem, CPageScoreBuilder* pBuilder, int nCursor, TStaveParams& params);

private:
    CPageRecognizer* m_pRecognizer;
    ordivo::Ordivo* m_pEngine = nullptr;
    CInkComponentFinder* m_pInkComponents = nullptr;
    CRunLengthImage* m_pRunImage;
    TStaffTable* const* m_ppStaffTable;
    int m_nStaves = 0;
    // The blocks in use are a leading run.
    std::array<std::unique_ptr<CLocStaveData>, LOC_MAX_STAVES> m_staves;

public:
    // Set by the page drivers when the page's stems are mostly thin.
    BYTE m_bThinStems = 0;
    CVerticalStrokeFinder m_strokeFinders[2];
    TArpeggioLocator m_arpeggios{this};
    CLocMgrTrash m_trash{this};
    CLocMgrGuitar m_guitar{this};
    CLocMgrGuitarChord m_guitarChord{this};
    CLocMgrText m_text{this};
    CLocMgrBeam m_beam{this};
    CLocMgrClef m_clef{this};
    CLocMgrKeySign m_keySign{this};
    CLocMgrTimeSign m_timeSign{this};
    CLocMgrRest m_rest{this};
    CLocMgrBarline m_barline{this};
    CLocMgrJumps m_jumps{this};
    CLocMgrMultiMeasureRests m_multiMeasureRests{this};
    CLocMgrGraceNotes m_graceNotes{this};
    CLocMgrOssia m_ossia{this};
    CLocMgrMeasureRepeat m_measureRepeat{this};
    CLocMgrTrill m_trill{this};
    CLocMgrFingering m_fingering{this};
    CLocMgrLongPedal m_longPedal{this};
    CPedalPed m_ped{this};
    CPedalStar m_star{this};
    CDynamicPPPP m_pppp{this};
    CDynamicPPP m_ppp{this};
    CDynamicPP m_pp{this};
    CDynamicP m_p{this};
    CDynamicMP m_mp{this};
    CDynamicFP m_fp{this};
    CDynamicMF m_mf{this};
    CDynamicF m_f{this};
    CDynamicFF m_ff{this};
    CDynamicFFF m_fff{this};
    CDynamicFFFF m_ffff{this};
    CDynamicSF m_sf{this};
    CDynamicSFZ m_sfz{this};
    CArcLocator m_arcs;
    CSingleDigits m_singleDigits{this};
    COttavaLocator m_ottavas;
    CTabNumberReader m_tabFrets;
    CPageEraser m_eraser;
    // The spare page bitmap the eraser swaps in; freed after each page.
    std::unique_ptr<BYTE[]> m_pSpareBitmap;
    // Per staff; the beam manager copies the pair into each beam it starts.
    std::array<std::pair<int, int>, LOC_MAX_STAVES> m_beamDefaults;

private:
    OssiaDetector m_ossiaDetector;
    PassObserver m_passObserver;
    GraceClassifier m_graceClassifier;
};

} // namespace tv
