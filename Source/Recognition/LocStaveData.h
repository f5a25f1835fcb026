#pragma once
// The working store of symbol location for one staff of one page, made by
// the location-manager set when a pass first asks for the staff and freed
// with the set's other page contents: the staff's note groups (a stem with
// its heads, end beams, dots, flags and marks) in fixed tables, so that a
// page needs no allocation per symbol, the staff's parameters and their
// work buffers.
//
// A block is well over a megabyte: it lives on the heap only.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/BeamLine.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CLocMgrGraceNotes;
class CPageEraser;
struct CLocBeamPage;
struct THeadRows;
struct TKeySignData;

// One note head.
struct CLocNote {
    int density = 0;   // black per mille for the solid-head finder, -1 to drop; not reset
    int used = 0;
    int valid = 0;   // 0 marks the head for removal
    CRect headBox;
    int left = 0;   // 1 when the head lies left of the stem
    int filledHead = 0;
    double score = 0.0;
    int pitch = 0;   // 132 the staff's middle, one per line or space upwards
    CRect accBox;
    int accidental = -1;   // -1 none, else the builder's code
    int accValue = 0;
    int dots = 0;
    CRect dotsBox;
    int staffOffset = 0;   // -1 or +1 for a head of the staff above or below
    uint8_t tryFlagA = 0;
    int hollowStage1 = 0;
    CLocMgrSet* locSet = nullptr;

    CLocNote() = default;
    explicit CLocNote(CLocMgrSet* pSet) : locSet(pSet) {}
    CLocNote(CLocMgrSet* pSet, const CRect& head, int nPitch, int nAccidental, int nStaffOffset);

    // Every field but the density and the set back to a new head's.
    void Reset();
    // The accidental and dot fields (LocStemAccidentals.cpp). A fresh
    // record marked present at the pitch and box.
    void SetHead(int nPitch, const CRect& head);
    void SetAccidental(int nCode, const CRect& box, int nPass);
    void ClearAccidental();
    // The other head's accidental, when it has one.
    void CopyAccidental(const CLocNote& from);
    void SetDots(int nCount, const CRect& box);
};

// A place along a stem where a head may lie.
struct TNoteTry {
    CRect box;
    int side = 0;   // 0 left of the stem, 1 right
    int pitch = 0;
};

// The beams at one end of a stem.
struct TStemEnd {
    int leftBeams = 0;
    int rightBeams = 0;
    int firstBeamY = 0;
    int lastBeamYLeft = 0;
    int lastBeamYRight = 0;
    // Signed step from one beam to the next: + at the upper end, - at the lower.
    int beamStep = 0;
    double slope = 0.0;
};

constexpr int LOC_STEM_NOTES = 16;
constexpr int LOC_STEM_NOTE_TRIES = 56;
constexpr int LOC_STAVE_STEMS = 256;

// One note group: a chord on one stem, or a stemless whole-note group.
// Copied by value; the copy's order points at its own notes.
struct CLocStem {
    enum { endUpper = 0, endLower = 1 };
    // The bits of marks, each with its box at the same index of markBoxes:
    // the bowings stand above the notes, of every other pair the first bit
    // is the mark above, the second the one below.
    enum {
        markUpBow = 0,
        markDownBow,
        markFermataAbove,
        markFermataBelow,
        markAccentAbove,
        markAccentBelow,
        markStrongAccentAbove,
        markStrongAccentBelow,
        markTenutoAbove,
        markTenutoBelow,
        markStaccatoAbove,
        markStaccatoBelow,
        markInvertedMordentAbove,
        markInvertedMordentBelow,
        markMordentAbove,
        markMordentBelow,
    };

    int located = 0;
    int shared = 0;   // 1 for a stem shared with the neighbouring staff
    CRect stemRect;
    CRect box;   // stem, heads, accidentals, dots, flags and the up-bow
    int direction = 0;   // 0 stem up, 1 stem down
    CLocMgrSet* locSet = nullptr;
    TStemEnd ends[2];
    TBeamLine beams[2];
    TNoteTry headTries[LOC_STEM_NOTE_TRIES];
    int headTryCount = 0;
    // The net's tries; neither reset nor copied with the group.
    TNoteTry netTries[LOC_STEM_NOTE_TRIES];
    int netTryCount = 0;
    // Left heads first, then right ones, each side from the top down.
    CLocNote notes[LOC_STEM_NOTES];
    // The heads in emit order (SortNotes); null past noteCount.
    CLocNote* order[LOC_STEM_NOTES] = {};
    int noteCount = 0;
    CRect headsBox;
    CRect headsAccBox;
    int filled = 1;
    int stemless = 0;
    int leftHeads = 0;
    int rightHeads = 0;
    int sidePeaks = 0;
    CRect sidePeaksBox;
    int dots = 0;
    int dotsRight = 0;
    // A stemless group's ledger lines and the box of its first head.
    int ledgerLines = 0;
    CRect firstNoteBox;
    CRect markBoxes[16];
    int marks = 0;
    int flagStyle = 1;
    int flagCount = 0;
    CRect flagsBox;
    int emitted = 0;
    uint8_t relocate = 0;

    CLocStem() = default;
    // With bReset the set is given to the group, its beams and its notes,
    // and the group is reset.
    CLocStem(CLocMgrSet* pSet, bool bReset);
    CLocStem(const CLocStem& other) { *this = other; }
    CLocStem& operator=(const CLocStem& other);

    void SetLocSet(CLocMgrSet* pSet);
    void Reset();

    // Note i of the table (0 .. 15); CLocExc_BadNumNote(i) outside.
    CLocNote* GetNote(int i);
    // Takes note i (0 .. noteCount - 1) out, the later ones moving down;
    // with bFixOrder its pointer leaves order too. CLocExc_BadNumNote(i)
    // outside.
    void RemoveNote(int i, bool bFixOrder);
    // Removes the hollow heads (keepFilled 1) or the filled ones (0).
    void RemoveNotesOfKind(int nKeepFilled);
    // Recounts the sides and fills order by descending pitch, the right
    // head first on equal pitch.
    void SortNotes();
    void UpdateHeadBoxes();
    void UpdateBox(bool bWithHeads);
    void DecideDirection();
    // Whether some head lies at the pitch.
    bool HasPitch(int nPitch);

    // A beam at the end (endUpper or endLower) from beamLeft to beamRight
    // with its upper edge at y; refused when the end has one already or
    // the beam leaves the stem on neither side.
    bool AttachBeam(int y, int nBeamLeft, int nBeamRight, int nThickness, double dSlope, int nEnd);
    // The stem's column on that side (0 left, 1 right) and the rows of the
    // side's beams, ascending; false when the side has none.
    bool GetBeamSpan(int nEnd, int nSide, int& x, int& y1, int& y2) const;
    // The rows of beam k of the side; false past the side's beams.
    bool GetBeamLine(int nEnd, int nSide, int k, int& x, int& y1, int& y2) const;
    // The stem's columns over the rows of the chosen sides' beams (0 left,
    // 1 right, other both), clipped to the stem; empty without beams.
    TBox GetEndBeamBox(int nEnd, int nSides) const;
    void ClearEnd(int nEnd) { ends[nEnd].leftBeams = ends[nEnd].rightBeams = 0; }
    // The end's beam; CLocExc_NotRecognizedBeam when it holds none.
    TBeamLine* GetEndBeam(int nEnd);
    TBeamLine* EndBeam(int nEnd) { return &beams[nEnd]; }
    // The end's beam count set right by the staff's beam thickness when its
    // beam holds two or more.
    void RefineEndBeam(const TStaveParams& unit, int nEnd) { beams[nEnd].AdjustBeamCount(unit); }
    // Makes the next head a stemless one at the pitch and box; refused
    // (false) when the group holds all its heads.
    bool AddStemlessNote(int nPitch, const CRect& rect);

    // The heads along the stem (LocStemHeads.cpp). The places where heads
    // may lie and the net's tries beside the stem; a CLocExc leaves it.
    void PrepareTries(TStaveParams& params);
    // The group's heads, accidentals, dots, direction and flags; false
    // when no head stays. CLocExc_BadRect for an empty stem.
    bool Locate(TStaveParams& params);
    // The same for a stem the beam manager changed: no new dots and no
    // line and space nets.
    bool Relocate(TStaveParams& params);
    // The places (once per stem; the count of the list kept).
    int FindHeadTries(TStaveParams& params);
    // Line rows and ledger-line peaks of a box beside the stem over the
    // search rows (nTop .. nBottom); the beam rows' peaks do not count.
    void ProfileHeadRows(const CRect& box, int nTop, int nBottom, const TStaffKnot& lines, int K,
                         const int (*pBeamRows)[2], int nBeamRows, TStaveParams& params, THeadRows& out) const;
    // The head check at every try, the net's tries and the line and
    // space nets; the heads found stay when the group fills up.
    void TryHeads(TStaveParams& params);
    void CheckNetTries(TStaveParams& params);
    int FindHeads(TStaveParams& params);
    // Keeps the best of heads that claim one place.
    void RemoveDuplicateHeads(TStaveParams& params);

    // Dots (LocStemDots.cpp): up to three small dots right of each head,
    // the augmentation dots a head may share with the chord, and the
    // chord's dots from its heads' (the most frequent count, the smaller on
    // a tie).
    void FindDots(TStaveParams& params);
    void FindSharedDots(TStaveParams& params);
    void DecideDots();

    // The accidentals before the heads (LocStemAccidentals.cpp); mode 1 is
    // the page-wide search. The heads given one.
    int FindAccidentals(int nMode);
    // The chord checks (LocStemChecks.cpp). Removes the heads out of
    // sequence along the stem (only those pMask, 16 flags by note index,
    // marks when given); whether any went.
    bool ValidateHeadSequence(const int* pMask = nullptr);
    // Tidies the group and searches its marks (a tenuto at the ledger-line
    // peaks beside the stem dropped); 1 when it is to be removed, else 0.
    int CheckGroup(TStaveParams& params);
    // Shortens the stem to the rows where that cuts it; the heads whose
    // centre lies beyond a new end or within a sixth of a head of it go.
    // Whether any went.
    bool TrimStemTo(int nTop, int nBottom);

    // Two voices on one stem (LocStemSplit.cpp): whether the group needs
    // splitting, and the split into this group (stem up, above) and the
    // fresh one (stem down, below); CLocExc_NoEmptyNote when the fresh
    // group fills up.
    bool NeedsSplit(const TStaveParams& params);
    void Split(CLocStem& fresh);
    // The split of filled from hollow heads.
    void SplitByHeadKind(CLocStem& fresh);

    // The beams leaving the stem's ends (LocStaveDataStems.cpp); bSecond
    // adds the beam fitter's candidates.
    void FindEndBeams(TStaveParams& params, bool bSecond);
    // A run of two or more clear rows between yFrom and yTo (exclusive,
    // either direction) bounded by non-clear rows at both ends: gapStart its
    // first row, gapEnd the one next to the far non-clear row. A row is
    // clear when its run at xLeft is white through xRight; without
    // bSinglePass a second pass also counts a black run at xLeft ending
    // before the stem's centre column, or a white one reaching past it.
    // Not found: both -1; yFrom and yTo at most 1 apart: false, both
    // untouched.
    bool FindStemGap(bool bSinglePass, int yFrom, int yTo, int xLeft, int xRight, int& gapStart, int& gapEnd) const;
    // The better of the end's beam and another candidate (bLowerEnd for the
    // stem's lower end).
    TBeamLine ChooseBeam(const TBeamLine& current, const TBeamLine& other, bool bLowerEnd,
                         const TStaveParams& params) const;

    // Beam counts at an end (LocStemBeamCount.cpp), at most four a side.
    // The bars parallel to the end's first beam, inwards along the stem;
    // only for an end with a beam and no side counted above one.
    void CountEndBeams(int nEnd, TStaveParams& params);
    // The bars beyond the first beam towards the stem's tip, each adding a
    // beam to every side that has one; firstBeamY moves onto the last.
    void CountBeamsBeyond(int nEnd, TStaveParams& params);

    // Conflicts with a neighbouring group (LocStemConflicts.cpp), S the
    // staff's height. How sure the group is of its direction (1) and
    // whether its stem is longer than 4S/7 (1), summed.
    int RankGroup(const TStaveParams& params, const CLocStem& other) const;
    // The heads of both groups in the box that overlap by a fifth of this
    // head's width and a sixth of its height: 1 in both arrays for a match
    // at equal pitch (a lone accidental copied across), 2 for a different
    // pitch (a conflict counted per head of this group). Whether anything
    // matched or conflicted; false on a CLocExc.
    bool MatchHeads(CLocStem& other, const CRect& overlapBox, int* pMatchedThis, int* pMatchedOther, int& nMatched,
                    int& nConflicts, int& nMinPitch, int& nMaxPitch);
    // Settles the heads both groups claim where their heads meet, dropping
    // heads or cutting the stems where one ends and the other begins: 1
    // when one group is to go (nThisLoses 1 this one, 0 the other), else 0
    // (also on a CLocExc).
    int ResolveSharedHeads(CLocStem& other, int& nThisLoses, const TStaveParams& params);
    // A flagged group's stem over the other's heads: 1 when the caller is
    // to settle the pair (nWhich 0 this group, 1 the other has the flags),
    // else the other's hollow heads under the flags go.
    int ResolveFlagsAndHeads(CLocStem& other, int& nWhich, const TStaveParams& params);
    // Clears this group's accidentals that overlap one of the other's by
    // S/8 wide and S/4 high; whether any went.
    bool ClearCoveredAccidentals(const CLocStem& other, const TStaveParams& params);
    // The right group's accidentals cut the left group's stem and take its
    // heads they cover; 1 when the left group is to go (stem shorter than
    // 3S/4 or no head left). 0 on a CLocExc.
    int TrimAtAccidentals(CLocStem& other, int& nThisIsLeft, const TStaveParams& params);
    // The accidentals in the key signature's box: one less than a head's
    // width before its head rejects the entry (nEntryRejected 1), unless a
    // page-wide reading of three or more signs meets a single head; the
    // others belong to the key and are cleared. Whether anything was
    // decided.
    bool CheckKeySignature(const TKeySignData& entry, int& nEntryRejected);
    // The chord dots in the rectangle go, or shrink to those outside it;
    // whether any changed.
    bool ClearDotsIn(const CRect& rect);
    // A stem shared with the staff above (bStaffAbove) or below, other its
    // copy there: the heads within that staff's lines, but the farthest
    // from it, move there with the pitch of the other's head they overlap
    // most, else their row's. The group is no longer shared.
    void AssignCrossStaffHeads(const TStaveParams& params, const CLocStem& other, const TStaveParams& otherParams,
                               bool bStaffAbove);

    // The marks around the group (LocStemMarks.cpp): marks rebuilt, with
    // the box of each bit in markBoxes; the bowings only with their
    // setting, the staccato only without a fermata. CLocExc_BadStaveParamsCut
    // for a staff record of fewer than two knots.
    void FindMarks(TStaveParams& params);
    // Marks and emit (LocStemEmit.cpp). Clears the tenuto whose box meets
    // the rectangle grown by a tenth of the staff's height, the one below
    // first; whether one went.
    bool ClearTenutoMarksIn(const CRect& rect, const TStaveParams& params);
    // Whether a fermata's box, grown by half its size on every side, holds
    // the rectangle's corners.
    bool HasFermataAround(const CRect& rect) const;
    // One stem chunk with its heads in cursor's staff: the duration from
    // the beams of ends[nEnd] or the flags, the marks, the stem's length
    // to the heads; pBeam's chunk joins it. params, a and b are the
    // callers' and unused. A refused stem or a group without heads stays
    // not emitted.
    void Emit(CPageScoreBuilder* pBuilder, int nCursor, TStaveParams& params, int nStaffShift, int a, int b, int nEnd,
              const CLocBeamPage* pBeam);
    // Grace notes (LocStemGraceNotes.cpp). A grace note in the box before
    // the group, with a short stem and a picture the grace-note classifier
    // takes, recorded as a one-head group in the manager: 1, else 0.
    int FindGraceNote(CLocMgrGraceNotes& manager, TStaveParams& params);
    // A stem of grace-note size in the box (1.5 to 3.1 line spacings), the
    // box narrowed to it and trimmed to its ink: 1, else 0.
    int FindGraceStem(CRect& box, TStaveParams& params);
    // Erases the stem, flags, heads (snapped onto the staff lines they
    // reach) and accidentals; with bAccidentalsOnly only the accidentals of
    // the heads that carry a value (LocStemPaint.cpp).
    void PaintIntoMask(CPageEraser& eraser, bool bAccidentalsOnly, const TStaveParams& params);
    // Copies back from the saved page the parts of the painted stem and
    // head boxes above and below the staff, so that ledger lines through
    // the heads become whole again; nothing without a saved page.
    void RestoreOutsideStaff(CPageEraser& eraser, const BYTE* pSaved, const TStaveParams& params) const;
};

class CLocStaveData {
public:
    // Staff nStaffNo (0 .. 63) of the set's page; each work buffer holds
    // nBufferLength values, one per column or row of the page's longer side.
    CLocStaveData(CLocMgrSet* pLocSet, int nStaffNo, size_t nBufferLength);
    CLocStaveData(const CLocStaveData&) = delete;
    CLocStaveData& operator=(const CLocStaveData&) = delete;

    // Table entry i (0 .. 255, used or not); CLocExc_BadNumStem(i) outside.
    CLocStem* GetStem(int i);
    // Copies the stem into entry i (0 .. stemCount), the later entries
    // moving up; CLocExc_BadNumStem(i) outside, CLocExc_NoEmptyStem when
    // the table is full.
    void InsertStem(int i, const CLocStem& stem);
    // Inserts a copy after every entry whose left edge is not smaller and
    // marks both shared; a table of 255 or more drops it.
    void InsertStemSorted(CLocStem& stem);
    // CLocExc_BadNumStem(i) outside the used entries.
    void RemoveStem(int i);
    // Pointers to the table's and the extra stems, by descending left edge.
    void CollectAllStems();

    // Stem finding (LocStaveDataStems.cpp): the note groups of the staff
    // from the first stroke list's strokes as stems and the second's as
    // candidates; the end beams of each group, bSecond adding the second
    // search.
    void FindStems(BYTE* const* ppBuffers, const TShortRect* pStems, int nStems, const TShortRect* pCandidates,
                   int nCandidates);
    void FindStemBeams(bool bSecond);
    // Drops the candidates that cover a stem by half or more and makes the
    // others that the stem net confirms into stems.
    void VerifyStemCandidates();
    // The heads, accidentals, dots, flags and marks of every note group
    // (LocStaveDataHeads.cpp).
    void LocateStaff();
    // Staff-wide note passes (LocStaveDataNotePasses.cpp).
    void MeasureStemWidth();
    void FindLooseHeads();
    void DropObjectBoxesOnBeams();
    // Chains the object boxes that overlap into clusters; each cluster of
    // two or more gives way to the heads LocateHeadsInCluster finds in it.
    void GroupObjectBoxes();
    // The heads a temporary stem at the cluster's left edge finds, and one
    // at its right edge too when the cluster is wider than 1.75 spacings.
    void LocateHeadsInCluster(const TBox& cluster, std::vector<TBox>& results);

    // Staff geometry at one column; CLocExc_BadStaveParams before the staff
    // parameters are set up.
    // The top and the bottom line's y.
    CPoint GetStaffSpanAt(int x) const;
    // Whether the rectangle stays within the margin of the staff's lines.
    bool IsWithinStaff(const CRect& rect, int nMargin) const;
    // Whether the box's rows meet the staff's and it reaches the staff's x range.
    bool BoxTouchesStaff(const TBox& box) const;
    // Rows between the box and the staff's lines; 0 when they meet.
    int VerticalGapToStaff(const TBox& box) const;
    // The system of the page score builder the staff belongs to; -1 when
    // there is none or no builder.
    int GetSystemIndex() const;
    // The located head at the point: the nearest stems right of it (within
    // 3 line spacings) whose heads are at the point's pitch; null when none.
    CLocNote* FindHeadAt(const CPoint& point);
    // Whether some group of the table has a fermata around the rectangle
    // (LocStemEmit.cpp).
    bool AnyFermataAround(const CRect& rect);

    // Kept in descending order of stemRect.left.
    CLocStem stems[LOC_STAVE_STEMS];
    int stemCount = 0;
    TBox stemCandidates[LOC_STAVE_STEMS] = {};
    int stemCandidateCount = 0;
    std::vector<TBox> objectBoxes;
    std::vector<CLocStem> extraStems;
    std::vector<CLocStem*> allStems;
    // Reset when the block is made, its buffer table attached.
    TStaveParams params;
    CLocMgrSet* const locSet;
    const int staffNo;

private:
    TStaffKnot LinesAt(int x) const;

    std::array<std::vector<int16_t>, STAVE_WORK_BUFFERS> m_buffers;
    std::array<int16_t*, STAVE_WORK_BUFFERS> m_bufferTable{};
};

} // namespace tv
