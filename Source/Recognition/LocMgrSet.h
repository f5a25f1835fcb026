#pragma once
// What the symbol location of one page accumulates: the location managers
// and the services the passes ask of them. One set per worker, built with
// its page recogniser and emptied after every page.

#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Recognition/LocMgrBarline.h"

#include <cstdint>
#include <functional>

namespace tv {

class CPageRecognizer;
class CRunLengthImage;
struct TStaffRecord;
struct TStaffTable;

// The staves above and below the current one as a staff walk sets them;
// -1 where there is none.
struct TStaffNeighbours {
    int previous = -1;
    int current = 0;
    int next = -1;
};

// Tests the box beside the reference staff for the five lines of an ossia
// staff. A find becomes a new staff record (at nIndex when nInsert is set,
// else appended) carrying the ossia mark, and nRight takes its right edge.
using OssiaDetector = std::function<void(const TStaffRecord& reference, int16_t* pRowBuffer, TShortRect box,
                                         int16_t nIndex, int16_t& nRight, TStaffTable& table, int16_t nInsert)>;

class CLocMgrSet {
public:
    // Over the owner's run-length image and its staff-table field, through
    // which the passes always reach the page's present table.
    CLocMgrSet(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable, CPageRecognizer* pRecognizer);
    CLocMgrSet(const CLocMgrSet&) = delete;
    CLocMgrSet& operator=(const CLocMgrSet&) = delete;

    // Empties every manager, so that nothing of a page reaches the next.
    void Clear();

    // Looks in the box (the area above a measure of the neighbours' current
    // staff) for an ossia staff; one found is inserted into the table at
    // index d and lastRight takes its right edge. The profile blocks are
    // the measure search's; block 4 serves as the row buffer.
    void SearchOssia(const TStaffNeighbours& neighbours, BYTE* const* ppBlocks, TShortRect box, int d,
                     int16_t& lastRight, TStaffTable& table, int nInsert);
    // Ossia staves are told by this detector; without one none is found.
    void SetOssiaDetector(OssiaDetector detector) { m_ossiaDetector = std::move(detector); }

    CPageRecognizer* GetRecognizer() const { return m_pRecognizer; }
    CRunLengthImage* GetRunImage() const { return m_pRunImage; }
    TStaffTable* const* GetStaffTableRef() const { return m_ppStaffTable; }

    CLocMgrBarline m_barline{this};

private:
    CPageRecognizer* m_pRecognizer;
    CRunLengthImage* m_pRunImage;
    TStaffTable* const* m_ppStaffTable;
    OssiaDetector m_ossiaDetector;
};

} // namespace tv
