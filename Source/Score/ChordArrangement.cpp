#include "Score/ChordArrangement.h"

#include <algorithm>
#include <climits>

namespace tv {

namespace {

// Each pass takes the first record left and every further one that fits
// below the last one taken.
void NumberInPasses(std::vector<tagAccidentalRecord>& records)
{
    int nNext = 0;
    for (;;) {
        const tagAccidentalRecord* pPrevious = nullptr;
        for (tagAccidentalRecord& record : records) {
            if (record.nOrder >= 0)
                continue;
            if (pPrevious == nullptr
                || record.nStep + record.nAbove + pPrevious->nBelow <= pPrevious->nStep + 1) {
                record.nOrder = nNext++;
                pPrevious = &record;
            }
        }
        if (pPrevious == nullptr)
            return;
    }
}

int FindColumn(const tagAccidentalRecord& record, const std::vector<tagAccidentalRecord>& records,
               const std::vector<tagColumnObstacle>& obstacles)
{
    int nColumn = INT_MAX;
    for (int s = record.nStep - record.nBelow; s < record.nStep + record.nAbove; ++s) {
        for (const tagColumnObstacle& obstacle : obstacles)
            if (s >= obstacle.nLowStep && s <= obstacle.nHighStep)
                nColumn = std::min(nColumn, obstacle.nColumn);
        for (const tagAccidentalRecord& other : records)
            if (other.bPlaced && other.nStep - other.nBelow < s && s < other.nStep + other.nAbove)
                nColumn = std::min(nColumn, other.nColumn - other.nWidth);
    }
    return nColumn == INT_MAX ? 0 : nColumn;
}

} // namespace

void PlaceAccidentals(std::vector<tagAccidentalRecord>& records, const std::vector<tagColumnObstacle>& obstacles)
{
    std::stable_sort(records.begin(), records.end(), [](const tagAccidentalRecord& a, const tagAccidentalRecord& b) {
        if (a.nHeadColumn != b.nHeadColumn)
            return a.nHeadColumn > b.nHeadColumn;
        if (a.bUnflagged != b.bUnflagged)
            return a.bUnflagged != FALSE;
        return a.nStep > b.nStep;
    });
    for (tagAccidentalRecord& record : records) {
        record.nOrder = -1;
        record.bPlaced = FALSE;
    }
    NumberInPasses(records);
    std::vector<tagAccidentalRecord*> byOrder;
    for (tagAccidentalRecord& record : records)
        byOrder.push_back(&record);
    std::sort(byOrder.begin(), byOrder.end(),
              [](const tagAccidentalRecord* a, const tagAccidentalRecord* b) { return a->nOrder < b->nOrder; });
    for (tagAccidentalRecord* pRecord : byOrder) {
        pRecord->nColumn = FindColumn(*pRecord, records, obstacles);
        pRecord->bPlaced = TRUE;
    }
}

} // namespace tv
