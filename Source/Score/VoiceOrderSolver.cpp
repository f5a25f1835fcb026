/*
 * Chooses which slot's chunk becomes which voice by trying the 24 permutations of the four slots.
 * Compute first writes a default order by pitch, then builds the state that the event continues;
 * without such a state the default stands. Otherwise each permutation is sorted into accepted or
 * rejected, and the accepted one that costs least against the preceding state replaces the
 * default. The default must come first because the cost uses it to break ties, and acceptance
 * depends on the permutations accepted before.
 */
#include "Score/VoiceOrderSolver.h"

#include "IO/ZuzFormat.h"
#include "Score/DurationChunk.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tv {

namespace {

constexpr int SLOTS = CVoicesStruct::SLOTS;
// A stem shorter than a whole note has a direction worth keeping.
constexpr int FIRST_STEMMED_NOTE_VALUE = 3;
// Kept below 1000, so that within one slot the distance never outweighs a single step of stem
// difference.
constexpr int64_t DISTANCE_CAP = 999;
// Far above a matched slot's cost, which is 329991 at rank 3 with opposite stems, yet four of
// these still fit in an int.
constexpr int UNMATCHED_SLOT_COST = 10000000;

// Returns 0 for rests, long notes and grace events. In the cost, 0 against a real direction counts
// 1, while up against down counts 2.
int StemDirection(const CDurationChunk& chunk)
{
    const CVerticalEventChunk* pEvent = chunk.GetVerticalEvent();
    if (!IsA<CStemChunk>(&chunk) || chunk.GetNoteValue() < FIRST_STEMMED_NOTE_VALUE
        || (pEvent != nullptr && pEvent->GetGraceKind() != CVerticalEventChunk::graceNone))
        return 0;
    return chunk.IsStemDown() ? -1 : 1;
}

} // namespace

// nEnd is computed from nStart, so nStart must stay declared before nEnd in the struct.
VoiceRecord::VoiceRecord(CDurationChunk* pChunkIn)
    : nPositionA(pChunkIn->GetTopPosition()),
      nPositionB(pChunkIn->GetBottomPosition()),
      nStart(pChunkIn->GetTimePosition()),
      nEnd(nStart + static_cast<int>(pChunkIn->GetDuration(TRUE))),
      nStemDirection(StemDirection(*pChunkIn)),
      pChunk(pChunkIn)
{
}

CVoicesStruct::~CVoicesStruct() = default;

void CVoicesStruct::Init(CVerticalEventChunk* pEvent, const int* pOrder)
{
    m_pEvent = pEvent;
    m_nCount = 0;
    for (int k = 0; k < SLOTS; ++k) {
        const int nSlot = pOrder != nullptr ? pOrder[k] : k;
        // The slot number is kept even where no chunk is found. Order {1, 0, 2, 3} puts the chunk
        // of the event's slot 1 into record 0.
        m_order[static_cast<size_t>(k)] = nSlot;
        CDurationChunk* pChunk = nullptr;
        if (pEvent != nullptr && nSlot >= 0 && nSlot < SLOTS)
            pChunk = pEvent->GetVoiceChunk(nSlot);
        SetRecord(k, pChunk != nullptr ? std::make_unique<VoiceRecord>(pChunk) : nullptr);
    }
}

void CVoicesStruct::SetRecord(int k, std::unique_ptr<VoiceRecord> pRecord)
{
    std::unique_ptr<VoiceRecord>& slot = m_records[static_cast<size_t>(k)];
    // The count changes by +1, 0 or -1, and has to be worked out before the move empties pRecord.
    m_nCount += (pRecord != nullptr ? 1 : 0) - (slot != nullptr ? 1 : 0);
    slot = std::move(pRecord);
}

// Leaves m_order untouched; a caller that needs the mapping swaps its own array alongside, as
// ComputeDefaultOrder does.
void CVoicesStruct::SwapRecords(int j, int k)
{
    std::swap(m_records[static_cast<size_t>(j)], m_records[static_cast<size_t>(k)]);
}

BOOL CVoicesStruct::SameChunksAs(const CVoicesStruct& other) const
{
    for (int k = 0; k < SLOTS; ++k) {
        const VoiceRecord* pMine = GetRecord(k);
        const VoiceRecord* pTheirs = other.GetRecord(k);
        if ((pMine != nullptr ? pMine->pChunk : nullptr) != (pTheirs != nullptr ? pTheirs->pChunk : nullptr))
            return FALSE;
    }
    return TRUE;
}

int VoiceOrderSolver::Compute(CVerticalEventChunk* pEvent, int out[SLOTS])
{
    m_accepted.clear();
    m_rejected.clear();
    ComputeDefaultOrder(pEvent, out);
    const std::unique_ptr<CVoicesStruct> pPreceding = BuildPrecedingState(pEvent);
    if (pPreceding == nullptr)
        return 1;

    // Has to start in ascending order, or next_permutation would stop before visiting all 24.
    int order[SLOTS] = {0, 1, 2, 3};
    do {
        auto pCandidate = std::make_unique<CVoicesStruct>();
        pCandidate->Init(pEvent, order);
        (IsRejected(*pCandidate) ? m_rejected : m_accepted).push_back(std::move(pCandidate));
    } while (std::next_permutation(order, order + SLOTS));

    const CVoicesStruct* pWinner = nullptr;
    int nBestCost = 0;
    for (const std::unique_ptr<CVoicesStruct>& pCandidate : m_accepted) {
        const int nCost = Cost(*pCandidate, *pPreceding, out);
        // The strict comparison lets the earliest permutation win a tie.
        if (pWinner == nullptr || nCost < nBestCost) {
            pWinner = pCandidate.get();
            nBestCost = nCost;
        }
    }
    // When every candidate was rejected, out keeps the default order. The winner is owned by
    // m_accepted, so it is copied before the lists are cleared.
    if (pWinner != nullptr)
        std::copy(pWinner->GetOrder().begin(), pWinner->GetOrder().end(), out);
    m_accepted.clear();
    m_rejected.clear();
    return 1;
}

std::unique_ptr<CVoicesStruct> VoiceOrderSolver::BuildPrecedingState(CVerticalEventChunk* pEvent)
{
    if (pEvent == nullptr)
        return nullptr;
    auto pState = std::make_unique<CVoicesStruct>();
    if (pEvent->GetGraceKind() != CVerticalEventChunk::graceNone) {
        // A grace event leads into the event that follows it.
        CVerticalEventChunk* pNext = pEvent->GetNextEvent(FALSE, FALSE);
        if (pNext == nullptr)
            return nullptr;
        // Ranks are not computed on this path and stay -1, which shifts each matched slot's cost
        // by the same amount.
        pState->Init(pNext, nullptr);
        return pState;
    }

    CVerticalEventChunk* pPrevious = pEvent->GetPreviousEvent(TRUE, TRUE);
    if (pPrevious == nullptr)
        return nullptr;
    pState->Init(pPrevious, nullptr);
    // A voice that is silent there may still be sounding from further back.
    const int nTime = pPrevious->GetTimePosition();
    // Walking backwards and filling only empty slots gives each voice its latest chunk still
    // sounding. One starting at 0 with length 8 counts at time 4 but not at 8.
    for (CVerticalEventChunk* pEarlier = pPrevious->GetPreviousEvent(TRUE, TRUE); pEarlier != nullptr;
         pEarlier = pEarlier->GetPreviousEvent(TRUE, TRUE)) {
        for (int k = 0; k < SLOTS; ++k) {
            CDurationChunk* pChunk = pEarlier->GetVoiceChunk(k);
            if (pState->GetRecord(k) == nullptr && pChunk != nullptr
                && pEarlier->GetTimePosition() + static_cast<int>(pChunk->GetDuration(FALSE)) > nTime)
                pState->SetRecord(k, std::make_unique<VoiceRecord>(pChunk));
        }
    }

    // The voice that ends first ranks lowest; the more voices the event
    // has, the fewer ranks count.
    std::array<int, SLOTS> ends{};
    // Empty slots count as -1 and sort first. Ends {8, 4, -1, -1} sort to {-1, -1, 4, 8}, so slots
    // 0 and 1 get indexes 3 and 2; for an event with two voices the shift is 1 and the ranks are 2
    // and 1. Equal ends share a rank.
    for (int k = 0; k < SLOTS; ++k)
        ends[static_cast<size_t>(k)] = pState->GetRecord(k) != nullptr ? pState->GetRecord(k)->nEnd : -1;
    std::array<int, SLOTS> sorted = ends;
    std::sort(sorted.begin(), sorted.end());
    const int nShift = pEvent->CountVoices(FALSE) - 1;
    for (int k = 0; k < SLOTS; ++k) {
        VoiceRecord* pRecord = pState->GetRecord(k);
        if (pRecord == nullptr)
            continue;
        const int nFirst = static_cast<int>(std::find(sorted.begin(), sorted.end(), pRecord->nEnd) - sorted.begin());
        pRecord->nRank = std::max(0, nFirst - nShift);
    }
    return pState;
}

void VoiceOrderSolver::ComputeDefaultOrder(CVerticalEventChunk* pEvent, int out[SLOTS])
{
    for (int k = 0; k < SLOTS; ++k)
        out[k] = k;
    CVoicesStruct records;
    records.Init(pEvent, nullptr);
    std::vector<int> free;
    // Slots left out of this list are never swapped, which keeps chunks with a permanent voice in
    // place.
    for (int k = 0; k < SLOTS; ++k) {
        const VoiceRecord* pRecord = records.GetRecord(k);
        if (pRecord == nullptr || pRecord->pChunk->GetPermanentVoice() == -1)
            free.push_back(k);
    }
    const int n = static_cast<int>(free.size());
    // A bubble sort in which each pass carries the highest remaining record up. With all slots
    // free, top positions {5, none, 9, 7} become {9, 7, 5, none} and out becomes {2, 3, 0, 1}.
    for (int p = 1; p < n; ++p) {
        for (int j = n - 1; j >= p; --j) {
            const int nLower = free[static_cast<size_t>(j)];
            const int nUpper = free[static_cast<size_t>(j - 1)];
            const VoiceRecord* pLower = records.GetRecord(nLower);
            const VoiceRecord* pUpper = records.GetRecord(nUpper);
            if (pLower == nullptr)
                continue;
            if (pUpper == nullptr || pUpper->nPositionA < pLower->nPositionA
                || (pUpper->nPositionA == pLower->nPositionA && pLower->nStemDirection == 1
                    && pUpper->nStemDirection != 1)) {
                records.SwapRecords(nLower, nUpper);
                std::swap(out[nLower], out[nUpper]);
            }
        }
    }
}

BOOL VoiceOrderSolver::IsRejected(const CVoicesStruct& candidate) const
{
    // Permutations that differ only in their empty slots give the same arrangement, and the first
    // accepted one stands for them. An event with a single chunk therefore has at most four
    // candidates.
    for (const std::unique_ptr<CVoicesStruct>& pAccepted : m_accepted) {
        if (pAccepted->SameChunksAs(candidate))
            return TRUE;
    }
    for (int k = 0; k < SLOTS; ++k) {
        const VoiceRecord* pRecord = candidate.GetRecord(k);
        if (pRecord == nullptr)
            continue;
        const CDurationChunk& chunk = *pRecord->pChunk;
        const int nFixed = chunk.GetPermanentVoice();
        if (nFixed != -1 && nFixed != k)
            return TRUE;
        // Only the first chunk of a beam or tremolo may choose its voice;
        // the others follow it.
        if (chunk.HasBeam() && !chunk.IsBeamStart() && chunk.GetBeamVoice() != k)
            return TRUE;
        if (chunk.HasTremolo() && !chunk.IsTremoloStart() && chunk.GetTremoloVoice() != k)
            return TRUE;
        // A stem inside a chain of ties stays in the chain's voice.
        const CStemChunk* pTiedFrom = chunk.GetTiedStem(0);
        if (pTiedFrom != nullptr && pTiedFrom->GetTiedStem(1) != nullptr && pTiedFrom->GetVoice() != k)
            return TRUE;
    }
    return FALSE;
}

// Sums the cost over the slots; lower is better. Candidates for one event have equally many empty
// slots, so the charge for those is the same for all and only the placing of the chunks decides.
int VoiceOrderSolver::Cost(const CVoicesStruct& candidate, const CVoicesStruct& preceding,
                           const int defaultOrder[SLOTS])
{
    int nCost = 0;
    for (int k = 0; k < SLOTS; ++k) {
        const VoiceRecord* pNow = candidate.GetRecord(k);
        const VoiceRecord* pBefore = preceding.GetRecord(k);
        const int nAwayFromDefault = candidate.GetOrder()[static_cast<size_t>(k)] != defaultOrder[k] ? 1 : 0;
        if (pNow == nullptr) {
            nCost += UNMATCHED_SLOT_COST;
        } else if (pBefore == nullptr) {
            nCost += UNMATCHED_SLOT_COST + nAwayFromDefault;
        } else {
            // Squared gap between the two ranges, in 64 bits: positions on
            // different staves lie far apart.
            int64_t nDistance = 0;
            // Overlapping ranges meet neither condition and cost 0. A range of 10 down to 6
            // followed by 4 down to 2 has a gap of 2 and costs 4; from a gap of 32 on, the cap
            // applies.
            if (pBefore->nPositionA < pNow->nPositionB)
                nDistance = static_cast<int64_t>(pNow->nPositionB - pBefore->nPositionA)
                            * (pNow->nPositionB - pBefore->nPositionA);
            if (pBefore->nPositionB > pNow->nPositionA)
                nDistance = static_cast<int64_t>(pBefore->nPositionB - pNow->nPositionA)
                            * (pBefore->nPositionB - pNow->nPositionA);
            const int d = static_cast<int>(std::min(nDistance, DISTANCE_CAP));
            // Rank weighs most, so chunks go to the voices that ended first, then stem direction,
            // then distance. Rank 1, opposite stems and distance 4 give 10 * (1000 * 12 + 4) =
            // 120040. The factor 10 leaves the last digit to the departures from the default, at
            // most four, so they only settle ties.
            nCost += 10 * (1000 * (std::abs(pBefore->nStemDirection - pNow->nStemDirection) + 10 * pBefore->nRank) + d)
                     + nAwayFromDefault;
        }
    }
    return nCost;
}

} // namespace tv
