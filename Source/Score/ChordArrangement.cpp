/*
 * Spreads the stems, rests and accidentals of one event over horizontal columns so that they keep
 * clear of each other. ArrangeVerticalEvent collects and orders the voice chunks and hands them
 * one by one to CEventColumns, a table of the first free column per step; a chunk reads its offset
 * from the table and then writes what it occupies. Once the offsets are set, ArrangeAccidentals
 * turns chunks and heads into obstacles, and PlaceAccidentals works leftward from them. Steps grow
 * upward and columns to the right, so chunks move to larger columns and accidentals to smaller
 * ones.
 */
#include "Score/ChordArrangement.h"

#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <climits>
#include <map>

namespace tv {

namespace {

// Each pass takes the first record left and every further one that fits
// below the last one taken.
void NumberInPasses(std::vector<tagAccidentalRecord>& records)
{
    // Numbers run on from pass to pass. Each pass takes at least one record while any is left, so
    // the loop ends. With extents of 3 above and below and sorted steps 100, 98, 94, the first
    // pass takes 100 and 94, the second 98.
    int nNext = 0;
    for (;;) {
        const tagAccidentalRecord* pPrevious = nullptr;
        for (tagAccidentalRecord& record : records) {
            if (record.nOrder >= 0)
                continue;
            // The test in numbers: under step 100 with nBelow 3, a record with nAbove 3 fits from
            // step 95 down, since 95 + 3 + 3 = 101.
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

// Takes the minimum over the steps the glyph covers, because it must clear the leftmost thing on
// any of them. Unplaced records are skipped, the record itself among them, so bPlaced may be set
// only after this call.
int FindColumn(const tagAccidentalRecord& record, const std::vector<tagAccidentalRecord>& records,
               const std::vector<tagColumnObstacle>& obstacles)
{
    int nColumn = INT_MAX;
    // The upper end is left out: step 98 with extents of 3 tests steps 95 to 100.
    for (int s = record.nStep - record.nBelow; s < record.nStep + record.nAbove; ++s) {
        for (const tagColumnObstacle& obstacle : obstacles)
            if (s >= obstacle.nLowStep && s <= obstacle.nHighStep)
                nColumn = std::min(nColumn, obstacle.nColumn);
        // Both ends of a placed accidental are exclusive: step 100 with extents of 3 blocks 98 to
        // 102. At column 0 with width 3 it pushes the new one to column -3.
        for (const tagAccidentalRecord& other : records)
            if (other.bPlaced && other.nStep - other.nBelow < s && s < other.nStep + other.nAbove)
                nColumn = std::min(nColumn, other.nColumn - other.nWidth);
    }
    return nColumn == INT_MAX ? 0 : nColumn;
}

// Steps are biased staff positions; the arranged range stays within 256
// steps of the reference line whatever a chunk reports.
constexpr int ARRANGE_LOWEST_STEP = 0x87F00;
constexpr int ARRANGE_HIGHEST_STEP = 0x88100;
constexpr int ARRANGE_MARGIN = 5;
constexpr int DOTS_COLUMNS = 4;
constexpr int HEAD_COLUMNS = 4;
constexpr int FLAG_COLUMNS = 6;
constexpr int FIRST_FLAGGED_NOTE_VALUE = 5;

// Width in columns by note value; a value outside 1 to 9 gets the narrowest, 2.
int RestColumns(int nNoteValue)
{
    if (nNoteValue == 2 || nNoteValue == 3)
        return 8;
    if (nNoteValue >= 4 && nNoteValue <= 6)
        return 4;
    if (nNoteValue == 1 || (nNoteValue >= 7 && nNoteValue <= 9))
        return 6;
    return 2;
}

int DotsColumns(const CDurationChunk& chunk)
{
    return chunk.GetDots() != 0 ? DOTS_COLUMNS : 0;
}

// The step table of one event: per step the head that owns it and the first
// free column.
class CEventColumns {
public:
    // The cells run from nLow up to, but not including, nHigh. nHigh must not be below nLow, since
    // a negative difference would become a huge size.
    CEventColumns(int nLow, int nHigh) : m_nLow(nLow), m_nHigh(nHigh), m_cells(static_cast<size_t>(nHigh - nLow)) {}

    int Low() const { return m_nLow; }
    int High() const { return m_nHigh; }

    // Despite the names, nTo is the lower end of the scanned steps and nFrom the upper one.
    void PlaceRest(CDurationChunk& rest)
    {
        const int nFrom = std::max(m_nLow + 2, std::min(m_nHigh - 2, rest.GetTopPosition() + 1));
        const int nTo = std::max(m_nLow + 2, std::min(rest.GetBottomPosition() - 1, m_nHigh - 2));
        int nOffset = 0;
        for (int s = nTo; s <= nFrom; ++s)
            if (Cell* pCell = At(s))
                nOffset = std::max(nOffset, pCell->nFree);
        rest.SetColumnOffset(nOffset);
        // The offset is the largest free column found, so no cell is lowered by this write. With 5
        // as the largest and note value 4, the rest stands at 5 and its steps are free from column
        // 9.
        Free(nTo, nFrom, nOffset + RestColumns(rest.GetNoteValue()));
    }

    // Finds the offset d in two scans, first over the displaced heads, then over the steps of the
    // stem line, and after that enters line, heads and flag into the table. The stem line is
    // reckoned at d + e, where e is the room for dots.
    void PlaceStem(CStemChunk& stem)
    {
        const int e = DotsColumns(stem);
        const int i = std::max(m_nLow + 2, std::min(stem.GetBottomPosition(), m_nHigh - 2));
        const int j = std::max(m_nLow + 2, std::min(stem.GetTopPosition() + 1, m_nHigh - 2));
        int d = 0;
        BOOL bSharing = FALSE;
        BOOL bTaken = FALSE;
        for (int h = 0; h < stem.GetHeadCount(); ++h) {
            const CNoteChunk* pHead = stem.GetHead(h);
            const Cell* pCell = At(pHead->GetPitchPosition());
            if (!pHead->IsDisplaced() || pCell == nullptr)
                continue;
            // Sharing holds only while each displaced head checked so far meets a head it can
            // overlap. The first that cannot ends it for the whole stem and moves d past the
            // occupied columns.
            if (!bTaken && pCell->pHead != nullptr && pCell->pHead->CanOverlapWith(*pHead)) {
                bSharing = TRUE;
            } else {
                d = std::max(d, pCell->nFree);
                bSharing = FALSE;
                bTaken = TRUE;
            }
        }
        if (j >= i) {
            for (int s = i; s <= j; ++s) {
                const Cell* pCell = At(s);
                if (pCell == nullptr || pCell->nFree <= d + e)
                    continue;
                const CNoteChunk* pHead = stem.FindHeadAtPosition(s);
                if (pHead == nullptr || pHead->IsDisplaced()) {
                    // With a free column of 6, e of 4 and d of 0 the stem moves to 2, or to 3 when
                    // it shares heads. Clearing bSharing afterwards keeps the extra column from
                    // being added twice.
                    d = std::max(d, pCell->nFree - e) + (bSharing ? 1 : 0);
                    bSharing = FALSE;
                }
            }
            // Free overwrites cells and takes no maximum, so the order is line, heads, flag: each
            // writes a larger column (d + e plus 1, 4, 6) than the one before.
            Free(i, j, d + e + 1);
        }
        stem.SetColumnOffset(d);
        for (int h = 0; h < stem.GetHeadCount(); ++h) {
            const CNoteChunk* pHead = stem.GetHead(h);
            const int s = pHead->GetPitchPosition();
            if (pHead->IsDisplaced() || At(s) == nullptr)
                continue;
            // Free also drops the head recorded in each cell, so the head is entered after it.
            // Later stems test that entry for sharing.
            Free(s - 1, s + 1, d + e + HEAD_COLUMNS);
            At(s)->pHead = pHead;
        }
        if (stem.GetNoteValue() >= FIRST_FLAGGED_NOTE_VALUE && !stem.HasBeam()) {
            // The flag hangs along the stem line, below the heads of a
            // stem pointing down.
            const int nFrom = std::min(m_nHigh - 1, std::max(m_nLow + 1, stem.GetBottomY(FALSE) / 256 + 1));
            // Dividing a Y value by 256 gives its step. If nTo ends up below nFrom, Free writes
            // nothing.
            int nTo = std::min(m_nHigh - 1, stem.GetTopY(FALSE) / 256 - 1);
            if (stem.IsStemDown())
                nTo = std::min(nTo, stem.GetLowestHeadPosition() - 1);
            Free(nFrom, nTo, d + e + FLAG_COLUMNS);
        }
    }

private:
    struct Cell {
        const CNoteChunk* pHead = nullptr;
        int nFree = 0;
    };

    // Answers null outside the table, which lets Free and the scans run over steps beyond its
    // ends.
    Cell* At(int nStep)
    {
        return nStep >= m_nLow && nStep < m_nHigh ? &m_cells[static_cast<size_t>(nStep - m_nLow)] : nullptr;
    }

    void Free(int nFrom, int nTo, int nColumn)
    {
        for (int s = nFrom; s <= nTo; ++s)
            if (Cell* pCell = At(s))
                *pCell = Cell{nullptr, nColumn};
    }

    int m_nLow;
    int m_nHigh;
    std::vector<Cell> m_cells;
};

void ArrangeAccidentals(const std::vector<CDurationChunk*>& chunks)
{
    std::map<int, tagAccidentalRecord> bySteps;
    std::vector<tagColumnObstacle> obstacles;
    for (CDurationChunk* pChunk : chunks) {
        const auto* pStem = TagCast<CStemChunk>(pChunk);
        // Columns are taken from the offsets just set, so the table pass must be finished before
        // this one.
        obstacles.push_back({pChunk->GetBottomPosition(), pChunk->GetTopPosition(),
                             pChunk->GetColumnOffset() + (pStem != nullptr ? DotsColumns(*pStem) : 0)});
        if (pStem == nullptr)
            continue;
        for (int h = 0; h < pStem->GetHeadCount(); ++h) {
            const CNoteChunk* pHead = pStem->GetHead(h);
            const int s = pHead->GetPitchPosition();
            // Where the head's glyph begins: the dots of a chord stand right
            // of its heads and move none of them.
            const int nColumn = pHead->GetHeadColumn();
            obstacles.push_back({s, s, nColumn});
            if (pHead->GetAccidental() == CNoteChunk::accNone)
                continue;
            const CNoteChunk::AccidentalExtents extents = CNoteChunk::GetAccidentalExtents(pHead->GetAccidental());
            // Heads of different voices on one step share a record, so their accidentals land in
            // the same column. The record keeps the largest extents and the smallest head column.
            auto [it, bNew] = bySteps.try_emplace(s);
            tagAccidentalRecord& record = it->second;
            record.nStep = s;
            // A new record starts with column 0, which must not win the minimum against a real
            // column such as 5.
            record.nHeadColumn = bNew ? nColumn : std::min(record.nHeadColumn, nColumn);
            record.nAbove = std::max(record.nAbove, extents.nAbove);
            record.nBelow = std::max(record.nBelow, extents.nBelow);
            record.nWidth = std::max(record.nWidth, extents.nWidth);
            if (!pHead->IsDisplaced())
                record.bUnflagged = TRUE;
        }
    }
    std::vector<tagAccidentalRecord> records;
    for (const auto& entry : bySteps)
        records.push_back(entry.second);
    PlaceAccidentals(records, obstacles);
    // PlaceAccidentals reorders the records, so the results are looked up by step and not by
    // index.
    std::map<int, int> columns;
    for (const tagAccidentalRecord& record : records)
        columns[record.nStep] = record.nColumn;
    for (CDurationChunk* pChunk : chunks)
        if (auto* pStem = TagCast<CStemChunk>(pChunk))
            for (int h = 0; h < pStem->GetHeadCount(); ++h) {
                CNoteChunk* pHead = pStem->GetHead(h);
                // The accidental goes one column further left than computed, so 0 becomes -1,
                // which leaves a gap to whatever limits it on the right.
                if (pHead->GetAccidental() != CNoteChunk::accNone)
                    pHead->SetAccidentalColumn(columns[pHead->GetPitchPosition()] - 1);
            }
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
    // Results of an earlier run must go: NumberInPasses skips a record that has a number, and
    // FindColumn treats a placed one as an obstacle.
    for (tagAccidentalRecord& record : records) {
        record.nOrder = -1;
        record.bPlaced = FALSE;
    }
    NumberInPasses(records);
    // The pointers stay valid because the records are neither sorted nor resized from here on.
    std::vector<tagAccidentalRecord*> byOrder;
    for (tagAccidentalRecord& record : records)
        byOrder.push_back(&record);
    std::sort(byOrder.begin(), byOrder.end(),
              [](const tagAccidentalRecord* a, const tagAccidentalRecord* b) { return a->nOrder < b->nOrder; });
    // With heads at column 0, accidentals of width 3 and extents of 3, steps 100 and 94 come first
    // and both get column 0; step 98 comes last, meets the one at 100 and gets -3.
    for (tagAccidentalRecord* pRecord : byOrder) {
        pRecord->nColumn = FindColumn(*pRecord, records, obstacles);
        pRecord->bPlaced = TRUE;
    }
}

void ArrangeVerticalEvent(CVerticalEventChunk* pEvent)
{
    std::vector<CDurationChunk*> chunks;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot)
        if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(nSlot)) {
            // Offsets are reset first, so each early return below leaves the chunks unshifted.
            pChunk->SetColumnOffset(0);
            chunks.push_back(pChunk);
        }
    std::stable_sort(chunks.begin(), chunks.end(), [](const CDurationChunk* a, const CDurationChunk* b) {
        return a->GetVoiceNumber() < b->GetVoiceNumber();
    });
    // An up stem whose heads pair up with a later down stem's changes
    // places with it.
    for (size_t k = 0; k < chunks.size(); ++k) {
        const auto* pUp = TagCast<CStemChunk>(chunks[k]);
        if (pUp == nullptr || pUp->IsStemDown())
            continue;
        for (size_t m = k + 1; m < chunks.size(); ++m) {
            const auto* pDown = TagCast<CStemChunk>(chunks[m]);
            if (pDown != nullptr && pDown->IsStemDown() && pUp->CanShareHeadsWith(*pDown)) {
                // The down stem now enters the table first. The up stem, moved to index m, is
                // looked at again when k gets there.
                std::swap(chunks[k], chunks[m]);
                break;
            }
        }
    }
    if (chunks.empty())
        return;
    int nLow = INT_MAX;
    int nHigh = INT_MIN;
    for (const CDurationChunk* pChunk : chunks) {
        const auto* pStem = TagCast<CStemChunk>(pChunk);
        // One stem without heads ends the arrangement for the whole event.
        if (pStem != nullptr && pStem->GetHeadCount() == 0)
            return;
        nHigh = std::max(nHigh, pChunk->GetTopPosition());
        nLow = std::min(nLow, pChunk->GetBottomPosition());
    }
    // Chunks from 0x88000 to 0x88008 give a table from 0x87FFB up to 0x8800D, 18 cells.
    nLow = std::clamp(nLow - ARRANGE_MARGIN, ARRANGE_LOWEST_STEP, ARRANGE_HIGHEST_STEP);
    nHigh = std::clamp(nHigh + ARRANGE_MARGIN, ARRANGE_LOWEST_STEP, ARRANGE_HIGHEST_STEP);
    // Chunks that all lie beyond the same limit clamp both ends to one step, which leaves no table
    // to fill.
    if (nHigh <= nLow)
        return;
    CEventColumns columns(nLow, nHigh);
    for (CDurationChunk* pChunk : chunks) {
        if (auto* pStem = TagCast<CStemChunk>(pChunk))
            columns.PlaceStem(*pStem);
        else
            columns.PlaceRest(*pChunk);
    }
    ArrangeAccidentals(chunks);
}

} // namespace tv
