#pragma once
// What the symbol location of one page accumulates: the location managers
// and the services the passes ask of them. One set per worker, built with
// its page recogniser and emptied after every page.

#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Recognition/LocMgrBarline.h"
#include "Recognition/LocStaveData.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace ordivo {
class Ordivo;
}

namespace tv {

class CInkComponentFinder;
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

// Per-staff blocks a page may hold.
constexpr int LOC_MAX_STAVES = 64;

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

    // Empties every manager and frees the per-staff blocks, so that
    // nothing of a page reaches the next.
    void Clear();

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
    ordivo::Ordivo* m_pEngine = nullptr;
    CInkComponentFinder* m_pInkComponents = nullptr;
    std::array<std::unique_ptr<CLocStaveData>, LOC_MAX_STAVES> m_staves;
};

} // namespace tv
