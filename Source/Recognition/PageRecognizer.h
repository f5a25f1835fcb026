#pragma once
// The working state of one recognition worker for one page at a time: the
// page's resolution and size units, its bitmap descriptor, its run lists and
// the memory blocks of staff finding.

#include "Mac/MacMFC/WinApi/GlobalMemory.h"
#include "Recognition/LineCandidate.h"
#include "Recognition/PageBitmap.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <cstdint>

namespace tv {

class CPageRecognizer {
public:
    CPageRecognizer();
    // Frees every page block still held.
    ~CPageRecognizer();
    CPageRecognizer(const CPageRecognizer&) = delete;
    CPageRecognizer& operator=(const CPageRecognizer&) = delete;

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

    // Line candidates, found, followed to their ends, cleaned and measured;
    // false when none was found or there were too many.
    bool CollectLineCandidates(TLineCandidateList& list);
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

    // Frees every block of the page; handles and pointers become null.
    void FreePageBlocks();

    int16_t dpi = 0;
    // dpi >> 6, at least 1.
    int16_t unit = 0;
    // A sixth of an inch.
    int16_t sixth = 0;
    TPageBitmap bitmap;
    CRunLengthImage runs;

    HGLOBAL hLongRuns = nullptr;
    TLineCandidateList* pLongRuns = nullptr;
    HGLOBAL hBarlines = nullptr;
    BYTE* pBarlines = nullptr;
    HGLOBAL hSpaceBarlines = nullptr;
    BYTE* pSpaceBarlines = nullptr;
    HGLOBAL hStaffTable = nullptr;
    TStaffTable* pStaffTable = nullptr;
    HGLOBAL hStaffGroups = nullptr;
    BYTE* pStaffGroups = nullptr;
    HGLOBAL hSmallProjection = nullptr;
    int16_t nSmallProjectionSize = 0;

private:
    void UpdateMeanCandidateLength(TLineCandidateList& list) const;
};

} // namespace tv
