// The voice slots of a vertical event: putting duration chunks in and out,
// reordering, merging and spreading them, the queries over them and what
// the measure's commands hand on to them.

#include "Score/VerticalEventChunk.h"

#include "Score/ArpeggioChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ChordArrangement.h"
#include "Score/DurationChunk.h"
#include "Score/EventChord.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/SelectionCollector.h"
#include "Score/SlurChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TablatureStrings.h"
#include "Score/TempoChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VisitingVe.h"
#include "Score/VoiceOrderSolver.h"
#include "Undo/OperationManager.h"
#include "Undo/StemOperations.h"
#include "Undo/VerticalEventOperations.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <vector>

namespace tv {

// The slot keeps ownership of the chunk. An out-of-range slot reads as empty, so callers can pass
// one unchecked.
CDurationChunk* CVerticalEventChunk::GetVoiceChunk(int nSlot) const
{
    return nSlot >= 0 && nSlot < VOICE_SLOTS ? m_voices[static_cast<size_t>(nSlot)].get() : nullptr;
}

// An out-of-range slot is not free, although GetVoiceChunk gives null for it. AcceptVoiceChunk
// counts on this when no slot is left.
BOOL CVerticalEventChunk::IsVoiceSlotFree(int nSlot) const
{
    return nSlot >= 0 && nSlot < VOICE_SLOTS && m_voices[static_cast<size_t>(nSlot)] == nullptr;
}

// Returns the lowest empty slot, or -1 when the event is full.
int CVerticalEventChunk::GetFirstFreeSlot() const
{
    const auto it = std::find(m_voices.begin(), m_voices.end(), nullptr);
    return it != m_voices.end() ? static_cast<int>(it - m_voices.begin()) : -1;
}

int CVerticalEventChunk::CountVoices(BOOL bStemsOnly) const
{
    return static_cast<int>(std::count_if(m_voices.begin(), m_voices.end(), [&](const auto& pChunk) {
        return pChunk != nullptr && (!bStemsOnly || IsA<CStemChunk>(pChunk));
    }));
}

BOOL CVerticalEventChunk::HasVoices() const
{
    return CountVoices(FALSE) > 0;
}

// Steps through the occupied slots, starting from null. With slots 0 and 2 filled, null gives slot
// 0, that chunk gives slot 2, and that one gives null. A chunk the event does not hold also gives
// null.
CDurationChunk* CVerticalEventChunk::GetNextVoiceChunk(const CDurationChunk* pChunk) const
{
    int nSlot = 0;
    if (pChunk != nullptr) {
        const auto it = std::find_if(m_voices.begin(), m_voices.end(), Holds(pChunk));
        if (it == m_voices.end())
            return nullptr;
        nSlot = static_cast<int>(it - m_voices.begin()) + 1;
    }
    for (; nSlot < VOICE_SLOTS; ++nSlot) {
        if (m_voices[static_cast<size_t>(nSlot)] != nullptr)
            return m_voices[static_cast<size_t>(nSlot)].get();
    }
    return nullptr;
}

namespace {

// The tempo lines over an event play the heads of its stems: a stem that
// joins or leaves the event brings its heads or takes them along.
void ShareStemHeadsWithTempoLines(const std::vector<CTempoChunkData*>& lines, const CDurationChunk* pChunk, BOOL bJoin)
{
    const auto* pStem = TagCast<CStemChunk>(pChunk);
    for (int i = 0; pStem != nullptr && i < pStem->GetHeadCount(); ++i) {
        for (CTempoChunkData* pLine : lines) {
            if (bJoin)
                pLine->AddStemHead(pStem->GetHead(i));
            else
                pLine->RemoveStemHead(pStem->GetHead(i));
        }
    }
}

} // namespace

// On success the slot owns the chunk and nSlot tells which one it is. A chunk that still names
// another event is asked to attach itself, and its slot is read back; one that already names this
// event is placed here.
BOOL CVerticalEventChunk::AcceptVoiceChunk(CDurationChunk* pChunk, int& nSlot)
{
    if (pChunk == nullptr)
        return FALSE;
    if (pChunk->GetVerticalEvent() != this) {
        if (!pChunk->AttachToVerticalEvent(this))
            return FALSE;
        nSlot = pChunk->GetVoiceSlot();
        return TRUE;
    }
    // A chunk held twice would be owned by two slots and destroyed twice.
    if (std::any_of(m_voices.begin(), m_voices.end(), Holds(pChunk)))
        return FALSE;
    // -1 asks for the first free slot. In a full event it stays -1, which the next test refuses.
    if (nSlot == -1)
        nSlot = GetFirstFreeSlot();
    if (!IsVoiceSlotFree(nSlot))
        return FALSE;
    m_voices[static_cast<size_t>(nSlot)].reset(pChunk);
    ShareStemHeadsWithTempoLines(m_tempoLines, pChunk, TRUE);
    if (m_pArpeggio != nullptr)
        m_pArpeggio->RefreshMidi();
    UpdateSystemTimes();
    return TRUE;
}

// Ownership passes to the caller. A chunk the event does not hold gives null, though the arpeggio,
// the links and the times are still refreshed.
std::unique_ptr<CDurationChunk> CVerticalEventChunk::ReleaseVoiceChunk(CDurationChunk* pChunk)
{
    const auto it = std::find_if(m_voices.begin(), m_voices.end(), Holds(pChunk));
    // The slot is emptied before the links are rebuilt, so the arrangement no longer meets the
    // chunk, while pReleased keeps it alive.
    std::unique_ptr<CDurationChunk> pReleased = it != m_voices.end() ? std::move(*it) : nullptr;
    ShareStemHeadsWithTempoLines(m_tempoLines, pReleased.get(), FALSE);
    if (m_pArpeggio != nullptr)
        m_pArpeggio->RefreshMidi();
    RebuildVoiceLinks();
    UpdateSystemTimes();
    return pReleased;
}

// Changes places with whatever the target slot holds, so no voice is lost: a chunk going from 0 to
// 2 sends the one in 2 to 0. The chunk must really be in nOldSlot, otherwise nothing changes.
BOOL CVerticalEventChunk::PutIntoSlot(CDurationChunk* pChunk, int nSlot, int nOldSlot)
{
    if (pChunk == nullptr || nSlot < 0 || nSlot >= VOICE_SLOTS || nOldSlot < 0 || nOldSlot >= VOICE_SLOTS
        || m_voices[static_cast<size_t>(nOldSlot)].get() != pChunk)
        return FALSE;
    std::swap(m_voices[static_cast<size_t>(nSlot)], m_voices[static_cast<size_t>(nOldSlot)]);
    // The displaced chunk has to learn its new slot as well, because a chunk keeps its own slot
    // number.
    if (m_voices[static_cast<size_t>(nOldSlot)] != nullptr)
        m_voices[static_cast<size_t>(nOldSlot)]->SetVoiceSlot(nOldSlot);
    pChunk->SetVoiceSlot(nSlot);
    UpdateSystemTimes();
    return TRUE;
}

// order[i] is the old slot whose chunk goes into slot i. With {2, 0, 1, 3} the chunk of slot 2
// comes first and those of 0 and 1 move down by one.
void CVerticalEventChunk::ApplyVoiceOrder(const std::array<int, VOICE_SLOTS>& order)
{
    // Only a permutation keeps every chunk in exactly one slot.
    std::array<int, VOICE_SLOTS> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        if (sorted[static_cast<size_t>(i)] != i)
            return;
    }
    // The whole array is moved aside first. Assigning in place would destroy a chunk still waiting
    // to be moved.
    std::array<std::unique_ptr<CDurationChunk>, VOICE_SLOTS> old = std::move(m_voices);
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        m_voices[static_cast<size_t>(i)] = std::move(old[static_cast<size_t>(order[static_cast<size_t>(i)])]);
        if (m_voices[static_cast<size_t>(i)] != nullptr)
            m_voices[static_cast<size_t>(i)]->SetVoiceSlot(i);
    }
    UpdateSystemTimes();
}

void CVerticalEventChunk::RebuildVoiceLinks()
{
    ArrangeVerticalEvent(this);
}

// Makes the slot the permanent voice of the chunk in it. Another chunk loses its permanent voice
// (-1) when that differs from its slot: one in slot 2 keeps 2, but a 0 is cleared.
void CVerticalEventChunk::UpdatePermanentVoices(COperationManager* pRecorder, int nSlot)
{
    for (int nOther = 0; nOther < VOICE_SLOTS; ++nOther) {
        CDurationChunk* pChunk = GetVoiceChunk(nOther);
        if (pChunk == nullptr)
            continue;
        if (nOther == nSlot)
            pChunk->ChangePermanentVoice(pRecorder, nSlot);
        else if (pChunk->GetPermanentVoice() != -1 && pChunk->GetPermanentVoice() != nOther)
            pChunk->ChangePermanentVoice(pRecorder, -1);
    }
}

BOOL CVerticalEventChunk::IsTablature() const
{
    return GetMeasure() != nullptr && GetMeasure()->IsTablature();
}

// Takes the order from the solver and then brings spanners and beams into line with it. A result
// of 0 from the solver leaves everything as it is, beams included.
void CVerticalEventChunk::ReorderVoices(COperationManager* pRecorder, BOOL bMoveSpanners)
{
    int out[VOICE_SLOTS] = {0, 1, 2, 3};
    if (VoiceOrderSolver().Compute(this, out) == 0)
        return;
    std::array<int, VOICE_SLOTS> order{};
    std::copy(std::begin(out), std::end(out), order.begin());
    // An unchanged order needs no operation in the undo list. The beams are still looked at below,
    // since one may disagree with its stems even then.
    if (order != std::array<int, VOICE_SLOTS>{0, 1, 2, 3}) {
        if (IsRecording(pRecorder))
            pRecorder->RecordOperation(std::make_unique<COpVeReorderVoices>(this, order));
        else
            ApplyVoiceOrder(order);
        // The spanners copy the voice of the chunk they begin on, so they follow after the chunks
        // have been reordered.
        if (bMoveSpanners)
            MoveBegunSpannersToVoices(pRecorder);
    }
    MoveBeamsToVoices(pRecorder);
}

void CVerticalEventChunk::MoveBeamsToVoices(COperationManager* pRecorder)
{
    // A beam's voice is its first stem's slot: a stem reordered away from
    // it takes the whole beam along into its slot.
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        const CDurationChunk* pStem = GetVoiceChunk(nSlot);
        CBeamChunkData* pBeam = pStem != nullptr ? pStem->GetBeam() : nullptr;
        // A beam already in this slot's voice needs no change, which also covers the usual case of
        // stems that were not moved.
        if (pBeam == nullptr || pBeam->GetVoice() == nSlot)
            continue;
        // The stems are walked in a copy, so the loop does not depend on the beam's list staying
        // unchanged while they move.
        for (CDurationChunk* pChunk : std::vector<CDurationChunk*>(pBeam->GetStems())) {
            CVerticalEventChunk* pEvent = pChunk->GetVerticalEvent();
            if (pEvent == nullptr || pChunk->GetVoiceSlot() == nSlot)
                continue;
            // The stems of a beam lie in different events, so each is moved within its own;
            // without a recorder PutIntoSlot swaps it with whatever holds the slot there.
            if (IsRecording(pRecorder))
                pRecorder->RecordOperation(std::make_unique<COpDurationChunkVoice>(pChunk, nSlot));
            else
                pEvent->PutIntoSlot(pChunk, nSlot, pChunk->GetVoiceSlot());
        }
    }
}

// A spanner takes its voice from the chunk it begins on. A slur, tuplet or trill line that merely
// passes through or ends here is left to the event where it starts.
void CVerticalEventChunk::MoveBegunSpannersToVoices(COperationManager* pRecorder)
{
    for (const auto& pChunk : m_voices) {
        if (pChunk == nullptr)
            continue;
        const int nVoice = pChunk->GetVoice();
        // The spanners are gathered first and changed afterwards, so the index loops below run
        // over lists that are not being altered.
        std::vector<CLongChunkData*> begun;
        for (int i = 0; CTupletChunkData* pTuplet = pChunk->GetTuplet(i); ++i) {
            if (pTuplet->GetElements().front() == pChunk.get())
                begun.push_back(pTuplet);
        }
        if (const auto* pStem = TagCast<CStemChunk>(pChunk.get())) {
            for (int i = 0; CSlurChunkData* pSlur = pStem->GetSlur(i); ++i) {
                if (pSlur->GetAnchors().front() == pStem)
                    begun.push_back(pSlur);
            }
            for (int i = 0; CTrillChunkData* pTrill = pStem->GetTrillLine(i); ++i) {
                if (pTrill->GetStems().front() == pStem)
                    begun.push_back(pTrill);
            }
        }
        for (CLongChunkData* pSpanner : begun) {
            // A spanner with voice -1 belongs to no voice and keeps it that way.
            if (pSpanner->GetVoice() != -1 && pSpanner->GetVoice() != nVoice)
                pSpanner->ChangeVoice(pRecorder, nVoice);
        }
    }
}

// An empty slot has length 0, which callers cannot tell from a chunk that lasts no time.
DWORD CVerticalEventChunk::GetVoiceDuration(int nSlot, BOOL bRaw) const
{
    const CDurationChunk* pChunk = GetVoiceChunk(nSlot);
    return pChunk != nullptr ? pChunk->GetDuration(bRaw) : 0;
}

DWORD CVerticalEventChunk::GetLongestDuration(BOOL bRaw) const
{
    DWORD dwLongest = 0;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            dwLongest = std::max(dwLongest, pChunk->GetDuration(bRaw));
    }
    return dwLongest;
}

// Lengths of 0 are passed over, since they would otherwise always win: 0, 480 and 240 give 240.
// The result is 0 when no voice has a length.
DWORD CVerticalEventChunk::GetShortestDuration(BOOL bRaw) const
{
    DWORD dwShortest = 0;
    for (const auto& pChunk : m_voices) {
        const DWORD dwLength = pChunk != nullptr ? pChunk->GetDuration(bRaw) : 0;
        if (dwLength != 0 && (dwShortest == 0 || dwLength < dwShortest))
            dwShortest = dwLength;
    }
    return dwShortest;
}

// Two events fit together when the four slots hold all their voices, so 3 and 2 are refused, and
// when no beam has a stem in both. Merging such stems would put two members of one beam at the
// same time.
BOOL CVerticalEventChunk::CanMergeWith(const CVerticalEventChunk& other) const
{
    if (CountVoices(FALSE) + other.CountVoices(FALSE) > VOICE_SLOTS)
        return FALSE;
    for (const auto& pChunk : m_voices) {
        const CBeamChunkData* pBeam = pChunk != nullptr ? pChunk->GetBeam() : nullptr;
        if (pBeam == nullptr)
            continue;
        for (const auto& pOther : other.m_voices) {
            if (pOther != nullptr && pOther->GetBeam() == pBeam)
                return FALSE;
        }
    }
    return TRUE;
}

namespace {

// The voice number a merge gives the loser of a clash.
constexpr int VOICE_NUMBER_RAISE = 4;

// A chunk of the event is beamed with the given one.
BOOL SharesBeam(const CVerticalEventChunk& event, const CDurationChunk& chunk)
{
    // A chunk without a beam shares none; without this test two unbeamed chunks would match on
    // null.
    const CBeamChunkData* pBeam = chunk.GetBeam();
    for (int i = 0; pBeam != nullptr && i < CVerticalEventChunk::VOICE_SLOTS; ++i) {
        const CDurationChunk* pOther = event.GetVoiceChunk(i);
        if (pOther != nullptr && pOther->GetBeam() == pBeam)
            return TRUE;
    }
    return FALSE;
}

} // namespace

// Moves the voices of this event into the other one, in slot order, until the other is full. What
// does not fit, or is beamed with a chunk over there, stays behind. CanMergeWith tells beforehand
// whether everything will go.
void CVerticalEventChunk::MergeVoicesInto(COperationManager* pRecorder, CVerticalEventChunk* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
    // The free slot is looked for again before each voice, since the previous move may have taken
    // the last one.
    for (int nSlot = 0; nSlot < VOICE_SLOTS && pOther->GetFirstFreeSlot() != -1; ++nSlot) {
        CDurationChunk* pChunk = GetVoiceChunk(nSlot);
        if (pChunk == nullptr)
            continue;
        const BOOL bFree = !SharesBeam(*pOther, *pChunk);
        const int nNumber = pChunk->GetVoiceNumber();
        for (int i = 0; i < VOICE_SLOTS; ++i) {
            CDurationChunk* pClash = pOther->GetVoiceChunk(i);
            if (pClash == nullptr || pClash->GetVoiceNumber() != nNumber)
                continue;
            // When two voices have the same number, one is raised by 4. The one already there
            // gives way if its stem is up and the newcomer's is down; otherwise the newcomer does.
            // With both at 1, a stem-down newcomer keeps 1 and the stem-up voice becomes 5.
            CDurationChunk* pRaised = pClash->IsStemDown() || !pChunk->IsStemDown() ? pChunk : pClash;
            pRaised->SetVoiceNumber(pRecorder, nNumber + VOICE_NUMBER_RAISE);
            break;
        }
        if (!bFree)
            continue;
        // Tablature chords of one slot become one chord: the other takes
        // over the fret numbers.
        auto* pChord = TagCast<CTabulatureStemChunk>(pChunk);
        // The merge needs a tablature chord in the same slot on both sides. In other cases the
        // chunk itself moves over.
        if (auto* pTarget = pChord != nullptr ? TagCast<CTabulatureStemChunk>(pOther->GetVoiceChunk(nSlot)) : nullptr)
            pTarget->MergeFrom(pRecorder, pChord);
        else
            pChunk->MoveToVerticalEvent(pRecorder, pOther);
    }
}

// Works like MergeVoicesInto for the selected voices, but raises the number of each without
// looking for a clash, and does not merge tablature chords.
void CVerticalEventChunk::MoveSelectedVoicesInto(COperationManager* pRecorder, CVerticalEventChunk* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
    for (int nSlot = 0; nSlot < VOICE_SLOTS && pOther->GetFirstFreeSlot() != -1; ++nSlot) {
        CDurationChunk* pChunk = GetVoiceChunk(nSlot);
        if (pChunk == nullptr || !pChunk->IsSelected())
            continue;
        const BOOL bFree = !SharesBeam(*pOther, *pChunk);
        // The selection is dropped before the move, so the chunk does not arrive selected in the
        // other event.
        pChunk->Deselect();
        pChunk->SetVoiceNumber(pRecorder, pChunk->GetVoiceNumber() + VOICE_NUMBER_RAISE);
        if (bFree)
            pChunk->MoveToVerticalEvent(pRecorder, pOther);
    }
}

// Gives each selected voice an event of its own, spread around the present position in the order
// of the voice numbers.
void CVerticalEventChunk::SpreadSelectedVoices(COperationManager* pRecorder)
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    const CVerticalEventChunk* pPrevious = GetPreviousEvent(TRUE, FALSE);
    const CVerticalEventChunk* pNext = GetNextEvent(TRUE, FALSE);
    const int p = GetPosition();
    // The voices spread over a third of the way to either neighbour, or to the measure's ends
    // where there is none. With neighbours at 100 and 700 and this event at 400, the range is 300
    // to 500.
    const int nLeft = ((pPrevious != nullptr ? pPrevious->GetPosition() : 0) + 2 * p) / 3;
    const int nRight = ((pNext != nullptr ? pNext->GetPosition() : MEASURE_POSITION_END) + 2 * p) / 3;
    // The voices are listed before anything moves, since moving them out empties the slots.
    std::vector<CDurationChunk*> listed;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            listed.push_back(pChunk.get());
    }
    // A stable sort keeps voices of equal number in slot order.
    std::stable_sort(listed.begin(), listed.end(), [](const CDurationChunk* pLeft, const CDurationChunk* pRight) {
        return pLeft->GetVoiceNumber() < pRight->GetVoiceNumber();
    });
    const int nCount = static_cast<int>(listed.size());
    for (int k = 0; k < nCount; ++k) {
        if (!listed[static_cast<size_t>(k)]->IsSelected())
            continue;
        // The rank k counts the unselected voices too, so they leave their share of the range
        // open. Three voices between 300 and 500 have the places 300, 366 and 433; the right end
        // itself is not reached.
        CVerticalEventChunk* pNew = Insert(pRecorder, pMeasure, nLeft + (nRight - nLeft) * k / nCount);
        if (pNew == nullptr)
            continue;
        listed[static_cast<size_t>(k)]->MoveToVerticalEvent(pRecorder, pNew);
        // Moving both again brings the spanner markers along.
        MoveTo(pRecorder, p);
        pNew->MoveTo(pRecorder, pNew->GetPosition());
        MoveTo(pRecorder, p);
    }
}

// Acts on the first two selected voices in slot order; further ones are ignored.
void CVerticalEventChunk::SwapSelectedVoiceNumbers(COperationManager* pRecorder)
{
    const std::vector<CDurationChunk*> selected = GetSelectedVoices();
    if (selected.size() < 2)
        return;
    CDurationChunk* pA = selected[0];
    CDurationChunk* pB = selected[1];
    // Both numbers are read before either is set, as the first change would overwrite the value
    // the second needs.
    const int nA = pA->GetVoiceNumber();
    const int nB = pB->GetVoiceNumber();
    if (nA != nB) {
        pA->SetVoiceNumber(pRecorder, nB);
        pB->SetVoiceNumber(pRecorder, nA);
    } else {
        // The arrangement puts the one to go behind the other left.
        CDurationChunk* pLeft = pB->GetColumnOffset() < pA->GetColumnOffset() ? pB : pA;
        // Swapping equal numbers would change nothing, so one is raised instead: two voices at 1
        // become 1 and 5. At equal offsets it is the first selected voice.
        pLeft->SetVoiceNumber(pRecorder, nA + VOICE_NUMBER_RAISE);
    }
    // The voice numbers have changed, so the arrangement has to be worked out afresh.
    RebuildVoiceLinks();
}

// The pointers come in slot order and are borrowed; the slots keep owning the chunks. Callers can
// change the slots while walking this list.
std::vector<CDurationChunk*> CVerticalEventChunk::GetSelectedVoices() const
{
    std::vector<CDurationChunk*> selected;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr && pChunk->IsSelected())
            selected.push_back(pChunk.get());
    }
    return selected;
}

// The slot is read anew on each turn, so a chunk taken out by an earlier Delete is not met again.
void CVerticalEventChunk::RemoveEmptyVoices(COperationManager* pRecorder)
{
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        CDurationChunk* pChunk = GetVoiceChunk(nSlot);
        if (pChunk != nullptr && !pChunk->HasContent())
            pChunk->Delete(pRecorder);
    }
}

namespace {

// A voice chunk leaves its event, which stays even when left empty; it
// leaves its beam first, so that undo brings the membership back.
void DeleteVoiceChunkKeepingEvent(COperationManager* pRecorder, CDurationChunk* pChunk)
{
    // A tablature chord has its own way of leaving an event, so it does not go through the beam
    // step and the plain Delete below.
    if (auto* pChord = TagCast<CTabulatureStemChunk>(pChunk)) {
        pChord->DeleteFromEvent(pRecorder);
        return;
    }
    if (CBeamChunkData* pBeam = pChunk->GetBeam())
        pBeam->DeassociateStem(pRecorder, pChunk);
    pChunk->Delete(pRecorder);
}

} // namespace

// Replaces each convertible chunk by one of the other kind in the same slot. Note value, dots,
// keys and beam are read from the old chunk, the old one is deleted, and the new one is built up
// from what was kept.
void CVerticalEventChunk::ConvertTablature(COperationManager* pRecorder, BOOL bToTablature)
{
    // The new chunks take the recorder's ids.
    if (pRecorder == nullptr)
        return;
    const CMeasure* pMeasure = GetMeasure();
    const size_t nLines = pMeasure != nullptr ? static_cast<size_t>(std::max(pMeasure->GetStaffLineCount(), 0)) : 0;
    // Tablature has two voices: the stems of slots 0 and 1 become chords.
    const int nSlots = bToTablature ? CTabulatureStemChunk::TAB_VOICES : VOICE_SLOTS;
    for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
        CDurationChunk* pOld = GetVoiceChunk(nSlot);
        // Chunks of another kind are left alone in this loop, so converting twice in the same
        // direction does not rebuild what is already there.
        if (bToTablature ? !IsA<CStemChunk>(pOld) : !IsA<CTabulatureStemChunk>(pOld))
            continue;
        // The keys as stored before the clefs changed.
        std::vector<int> keys;
        pOld->CollectHeadKeys(keys);
        // These have to be read before the deletion below, after which pOld must not be used.
        const int nNoteValue = pOld->GetNoteValue();
        const int nDots = pOld->GetDots();
        CBeamChunkData* pBeam = pOld->GetBeam();
        // The old chunk goes first, so that GetOrInsert finds the slot free instead of occupied by
        // the chunk being replaced.
        DeleteVoiceChunkKeepingEvent(pRecorder, pOld);
        if (bToTablature) {
            auto* pChord =
                TagCast<CTabulatureStemChunk>(CTabulatureStemChunk::GetOrInsert(pRecorder, this, nSlot, nNoteValue));
            if (pChord == nullptr)
                continue;
            if (nDots != 0)
                pChord->SetDots(pRecorder, nDots, FALSE);
            if (pBeam != nullptr)
                pBeam->AssociateStem(pRecorder, pChord);
            // A string carries one fret number, and each staff line stands for a string, so
            // surplus keys are dropped: seven keys on six lines keep the first six. Without a
            // measure there are no lines and the chord gets no numbers.
            keys.resize(std::min(keys.size(), nLines));
            for (size_t k = 0; k < keys.size(); ++k)
                CTabulatureNoteChunk::CreateForKey(pRecorder, pChord, static_cast<int>(k), keys[k]);
        } else {
            auto* pStem = TagCast<CStemChunk>(CStemChunk::GetOrInsert(pRecorder, this, nSlot, nNoteValue));
            if (pStem == nullptr)
                continue;
            if (nDots != 0)
                pStem->SetDots(pRecorder, nDots, FALSE);
            for (int nKey : keys) {
                // The bottom line is just a starting place for the new head; the pitch is given by
                // SetMidiKey.
                if (CNoteChunk* pHead = CNoteChunk::Insert(pRecorder, pStem, MakePitchPosition(STAFF_STEP_BOTTOM_LINE)))
                    pHead->SetMidiKey(nKey, pRecorder);
            }
            // The second voice gets its stem turned round: the sign of the length carries the
            // direction, so a length of 7 becomes -7.
            if (nSlot == 1)
                pStem->SetStemLength(pRecorder, -pStem->GetStemLength());
            if (pBeam != nullptr) {
                // The new stem joins the beam before the end stems are aligned, so that the
                // alignment takes it into account.
                pBeam->AssociateStem(pRecorder, pStem);
                pBeam->AlignEndStems(pRecorder);
            }
        }
    }
    if (bToTablature) {
        // Tablature has no place for the remaining slots, so whatever they hold is deleted, stems
        // and other chunks alike.
        for (int nSlot = CTabulatureStemChunk::TAB_VOICES; nSlot < VOICE_SLOTS; ++nSlot) {
            if (CDurationChunk* pChunk = GetVoiceChunk(nSlot))
                DeleteVoiceChunkKeepingEvent(pRecorder, pChunk);
        }
    }
}

// Without a fret number the result is NO_FRET, the value the minimum starts from, so a caller has
// to expect it.
int CVerticalEventChunk::GetLowestFret() const
{
    int nLowest = CTabulatureStemChunk::NO_FRET;
    for (const auto& pChunk : m_voices) {
        if (const auto* pStem = TagCast<CTabulatureStemChunk>(pChunk.get()))
            nLowest = std::min(nLowest, pStem->GetLowestFret());
    }
    return nLowest;
}

void CVerticalEventChunk::ReassignTablatureFrets(COperationManager* pRecorder)
{
    const CVerticalEventChunk* pPrevious = GetPreviousEvent(FALSE, FALSE);
    const int nPreviousFret = pPrevious != nullptr ? pPrevious->GetLowestFret() : 0;
    // The hand stays where the previous event left it. A lowest fret above MAX_PLACED_FRET gives
    // no usable place, and the search starts from 0, as it does without a previous event: with a
    // limit of 12, a 5 is kept and a 15 becomes 0.
    const int nHand = nPreviousFret <= CTabulatureNoteChunk::MAX_PLACED_FRET ? nPreviousFret : 0;
    for (const auto& pChunk : m_voices) {
        if (auto* pStem = TagCast<CTabulatureStemChunk>(pChunk.get()))
            AssignTablatureStrings(pRecorder, pStem, nHand);
    }
    // This is done once, after the strings of all the chords have been assigned.
    RefreshClefsAndArpeggio();
}

// Visiting events above and below may lie in other measures, whose clefs are resolved as well.
void CVerticalEventChunk::RefreshClefsAndArpeggio()
{
    if (CMeasure* pMeasure = GetMeasure())
        pMeasure->ResolveClefs();
    if (m_pArpeggio != nullptr)
        m_pArpeggio->RefreshMidi();
    for (const CVisitingVe* pVisiting : {m_pVisitingAbove, m_pVisitingBelow}) {
        if (CMeasure* pMeasure = pVisiting != nullptr ? pVisiting->GetMeasure() : nullptr)
            pMeasure->ResolveClefs();
    }
}

void CVerticalEventChunk::CopyMarkVoices(const int* pSlots, int nCount, BOOL bClearOthers)
{
    // The base class is called by name to set the event's own mark apart from those of its voices.
    // It is cleared here and set again as soon as a listed slot turns out to be occupied, so empty
    // slots alone do not mark the event.
    CVeBaseChunk::SetCopyMark(FALSE);
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        CDurationChunk* pChunk = GetVoiceChunk(nSlot);
        if (pChunk == nullptr)
            continue;
        // A negative count is treated as an empty list. With slots {0, 2} the chunks there are
        // marked; those in 1 and 3 are unmarked if bClearOthers is set and otherwise keep their
        // mark.
        if (std::find(pSlots, pSlots + std::max(nCount, 0), nSlot) != pSlots + std::max(nCount, 0)) {
            pChunk->SetCopyMark(TRUE);
            CVeBaseChunk::SetCopyMark(TRUE);
        } else if (bClearOthers) {
            pChunk->SetCopyMark(FALSE);
        }
    }
}

// Returns the first slot still occupied, or the result of Delete when the last voice has gone and
// the event went with it. After that the event must not be used.
int CVerticalEventChunk::DeleteSelectedParts(COperationManager* pRecorder)
{
    // A tablature chord that is the only voice would take the event along
    // while its slots are still being gone through: the event deletes
    // itself below once no voice is left.
    m_bDeletingVoices = TRUE;
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        CDurationChunk* pChunk = GetVoiceChunk(nSlot);
        if (pChunk != nullptr && pChunk->IsSelected())
            pChunk->Delete(pRecorder);
    }
    // The flag has to be down again before the event deletes itself at the end.
    m_bDeletingVoices = FALSE;
    if (m_pArpeggio != nullptr && m_pArpeggio->IsSelected())
        m_pArpeggio->Delete(pRecorder);
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        if (GetVoiceChunk(nSlot) != nullptr)
            return nSlot;
    }
    return Delete(pRecorder);
}

// Numbers the voices from 10 upwards by their left edge on the page: left edges of 300 and 120
// give 11 and 10. The chunks keep their slots, and there is no undo, since no recorder is passed.
void CVerticalEventChunk::RenumberVoicesByImage()
{
    std::vector<CDurationChunk*> ranked;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            ranked.push_back(pChunk.get());
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const CDurationChunk* pLeft, const CDurationChunk* pRight) {
        return pLeft->GetImageLeft() < pRight->GetImageLeft();
    });
    // The first voice numbers after those the editor gives.
    constexpr int FIRST_IMAGE_VOICE = 10;
    for (size_t nRank = 0; nRank < ranked.size(); ++nRank)
        ranked[nRank]->SetVoiceNumber(nullptr, FIRST_IMAGE_VOICE + static_cast<int>(nRank));
}

// Moves the chunks themselves, so that the slots run from left to right on the page.
// RenumberVoicesByImage changes the voice numbers instead.
void CVerticalEventChunk::SortVoicesByScanLeft()
{
    std::array<int, VOICE_SLOTS> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [this](int nLeft, int nRight) {
        const CDurationChunk* pLeft = GetVoiceChunk(nLeft);
        const CDurationChunk* pRight = GetVoiceChunk(nRight);
        // Empty slots go behind the occupied ones, and two empty slots count as equal, as the sort
        // requires. With left edges 300 in slot 0 and 120 in slot 2, the order becomes {2, 0, 1,
        // 3}.
        if (pLeft == nullptr || pRight == nullptr)
            return pLeft != nullptr && pRight == nullptr;
        return pLeft->GetImageLeft() < pRight->GetImageLeft();
    });
    ApplyVoiceOrder(order);
}

BOOL CVerticalEventChunk::HasTablatureStem() const
{
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        const CDurationChunk* pChunk = GetVoiceChunk(i);
        if (pChunk != nullptr && pChunk->GetTag() == TAG_TAB_STEM)
            return TRUE;
    }
    return FALSE;
}

int CVerticalEventChunk::GetScanLeft() const
{
    return GetScanEdge(Direction::Previous);
}

int CVerticalEventChunk::GetScanRight() const
{
    return GetScanEdge(Direction::Next);
}

namespace {

// Calls visit with every note head of the event's stems.
template <class Visit>
void ForEachHead(const CVerticalEventChunk& event, Visit visit)
{
    // This visits staff heads alone; CollectVoiceHeads below also takes in fret numbers.
    for (int i = 0; i < CVerticalEventChunk::VOICE_SLOTS; ++i) {
        const auto* pStem = TagCast<CStemChunk>(event.GetVoiceChunk(i));
        for (int h = 0; pStem != nullptr && h < pStem->GetHeadCount(); ++h)
            visit(*pStem->GetHead(h));
    }
}

// Every head of the event's voices, staff heads and fret numbers, in slot
// order.
std::vector<CNoteBaseChunk*> CollectVoiceHeads(const CVerticalEventChunk& event)
{
    std::vector<CNoteBaseChunk*> heads;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        if (const CDurationChunk* pVoice = event.GetVoiceChunk(nSlot))
            pVoice->CollectNoteHeads(heads);
    }
    return heads;
}

// The mean of a value over the event's heads; 0 without heads.
template <class Value>
int AverageOverHeads(const CVerticalEventChunk& event, Value value)
{
    const std::vector<CNoteBaseChunk*> heads = CollectVoiceHeads(event);
    int nSum = 0;
    for (const CNoteBaseChunk* pHead : heads)
        nSum += value(*pHead);
    // The division drops the fraction, so 64 and 65 give 64.
    return heads.empty() ? 0 : nSum / static_cast<int>(heads.size());
}

} // namespace

// Heads without an image region are passed over. If none has one, the left edge is INT_MAX and the
// right edge 0, so a caller has to tell these from real positions. GetImageLeft and GetImageRight
// go by the regions of whole voices instead.
int CVerticalEventChunk::GetScanEdge(Direction side) const
{
    int nEdge = side == Direction::Previous ? INT_MAX : 0;
    ForEachHead(*this, [&](const CNoteChunk& head) {
        const tagImageRegion& region = head.GetImageRegion();
        if (region.IsSet())
            nEdge = side == Direction::Previous ? std::min<int>(nEdge, region.rect.left)
                                                : std::max<int>(nEdge, region.rect.right);
    });
    return nEdge;
}

// The sums are not cleared here, so a caller can add up several events and must set both to 0
// before the first.
void CVerticalEventChunk::SumHeadImageWidths(int& nSum, int& nCount) const
{
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        if (const auto* pStem = TagCast<CStemChunk>(GetVoiceChunk(i)))
            pStem->SumHeadImageWidths(nSum, nCount);
    }
}

// Fret numbers are not counted, as these are the heads of staff stems.
int CVerticalEventChunk::CountHeads() const
{
    int nCount = 0;
    ForEachHead(*this, [&](const CNoteChunk&) { ++nCount; });
    return nCount;
}

// The notes arrive in slot order and are sorted once at the end, when the chord is complete.
EventChord CVerticalEventChunk::BuildChord()
{
    EventChord chord(this);
    for (CNoteBaseChunk* pHead : CollectVoiceHeads(*this))
        chord.AddNote(pHead);
    chord.Sort();
    return chord;
}

int CVerticalEventChunk::GetAverageVelocity() const
{
    return AverageOverHeads(*this, [](const CNoteBaseChunk& head) { return head.GetVelocity(); });
}

void CVerticalEventChunk::SetVelocity(COperationManager* pRecorder, int nVelocity)
{
    for (CNoteBaseChunk* pHead : CollectVoiceHeads(*this))
        pHead->SetVelocity(pRecorder, nVelocity);
}

void CVerticalEventChunk::SetVelocityScaled(COperationManager* pRecorder, int nVelocity)
{
    for (CNoteBaseChunk* pHead : CollectVoiceHeads(*this))
        pHead->SetVelocityScaled(pRecorder, nVelocity);
}

// Differs from GetAverageVelocity in asking each head for its effective velocity instead of its
// own.
int CVerticalEventChunk::GetAverageEffectiveVelocity() const
{
    return AverageOverHeads(*this, [](const CNoteBaseChunk& head) { return head.GetEffectiveVelocity(); });
}

namespace {

// The largest (smallest with Direction::Previous) value the occupied slots
// give, or the value for none; a voice that gives no value is passed over.
template <class Value>
int ExtremeOfVoices(const CVerticalEventChunk& event, Direction side, int nNone, Value value)
{
    // Being unset is kept apart from any number, so negative values work: -5 and -2 with
    // Direction::Next give -2, where starting from nNone 0 would give 0.
    std::optional<int> extreme;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        const CDurationChunk* pChunk = event.GetVoiceChunk(nSlot);
        // A value function may return a plain int or an optional one. An empty slot and a missing
        // value are handled alike.
        const std::optional<int> n = pChunk != nullptr ? std::optional<int>(value(*pChunk)) : std::nullopt;
        if (!n.has_value())
            continue;
        if (!extreme.has_value())
            extreme = *n;
        else
            extreme = side == Direction::Previous ? std::min(*extreme, *n) : std::max(*extreme, *n);
    }
    return extreme.value_or(nNone);
}

// An edge of the voice's image region; none for a voice not recognised
// from a page, whose empty rectangle would claim the page's corner.
template <class Edge>
auto ImageEdgeOf(Edge edge)
{
    // The edge is a pointer to a member function, copied into the returned lambda, so one helper
    // serves all four sides.
    return [edge](const CDurationChunk& chunk) -> std::optional<int> {
        tagImageRegion region;
        chunk.GetImageRegion(region);
        return region.IsSet() ? std::optional<int>((chunk.*edge)()) : std::nullopt;
    };
}

// The event's stems, or only the selected ones.
std::vector<CStemChunk*> StemsOfEvent(const CVerticalEventChunk& event, BOOL bSelectedOnly)
{
    // The stems are gathered before the callers change anything, so edits made while walking the
    // list do not disturb the slot loop.
    std::vector<CStemChunk*> stems;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        auto* pStem = TagCast<CStemChunk>(event.GetVoiceChunk(nSlot));
        if (pStem != nullptr && (!bSelectedOnly || pStem->IsSelected()))
            stems.push_back(pStem);
    }
    return stems;
}

} // namespace

int CVerticalEventChunk::GetAccidentalSpace() const
{
    return ExtremeOfVoices(*this, Direction::Next, 0, [](const CDurationChunk& c) { return c.GetAccidentalSpace(); });
}

int CVerticalEventChunk::GetRightExtent() const
{
    return ExtremeOfVoices(*this, Direction::Next, 0, [](const CDurationChunk& c) { return c.GetRightExtent(); });
}

// INT_MAX means that no voice has an image region. It loses against any real edge when a caller
// takes the minimum over several events.
int CVerticalEventChunk::GetImageLeft() const
{
    return ExtremeOfVoices(*this, Direction::Previous, INT_MAX, ImageEdgeOf(&CDurationChunk::GetImageLeft));
}

int CVerticalEventChunk::GetImageRight() const
{
    return ExtremeOfVoices(*this, Direction::Next, 0, ImageEdgeOf(&CDurationChunk::GetImageRight));
}

int CVerticalEventChunk::GetImageTop() const
{
    return ExtremeOfVoices(*this, Direction::Previous, INT_MAX, ImageEdgeOf(&CDurationChunk::GetImageTop));
}

int CVerticalEventChunk::GetImageBottom() const
{
    return ExtremeOfVoices(*this, Direction::Next, 0, ImageEdgeOf(&CDurationChunk::GetImageBottom));
}

void CVerticalEventChunk::GetImageRegion(tagImageRegion& region) const
{
    // The caller's region is overwritten, not extended, and stays unset for an event without
    // voices.
    region = tagImageRegion();
    for (const auto& pChunk : m_voices) {
        if (pChunk == nullptr)
            continue;
        tagImageRegion voice;
        pChunk->GetImageRegion(voice);
        region.Union(voice);
    }
}

// Score heights grow upwards, so the top is the largest value; in the image functions above, where
// they grow downwards, it is the smallest. An event without voices gives 0.
int CVerticalEventChunk::GetTopY() const
{
    return ExtremeOfVoices(*this, Direction::Next, 0, [](const CDurationChunk& c) { return c.GetTopEnd(); });
}

int CVerticalEventChunk::GetBottomY() const
{
    // As the smallest height, this gives INT_MAX for an event without voices, not the 0 that
    // GetTopY gives.
    return ExtremeOfVoices(*this, Direction::Previous, INT_MAX,
                           [](const CDurationChunk& c) { return c.GetBottomEnd(); });
}

void CVerticalEventChunk::AddVoicesToSelection(ISelectionCollector& selection) const
{
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            selection.AddChunk(pChunk.get());
    }
}

void CVerticalEventChunk::AddSelectedVoicesToSelection(ISelectionCollector& selection) const
{
    for (CDurationChunk* pChunk : GetSelectedVoices())
        selection.AddChunk(pChunk);
}

// Selected voices that are not staff stems, such as tablature chords, are passed over here and in
// the other functions that go through StemsOfEvent.
void CVerticalEventChunk::ToggleBeamSideOfSelected(COperationManager* pRecorder)
{
    for (CStemChunk* pStem : StemsOfEvent(*this, TRUE))
        pStem->ToggleBeamSide(pRecorder);
}

void CVerticalEventChunk::SetArticulationOfSelected(COperationManager* pRecorder, int nType, BOOL bAbove)
{
    for (CStemChunk* pStem : StemsOfEvent(*this, TRUE))
        pStem->SetArticulation(pRecorder, nType, bAbove);
}

// Puts the selected stems back to the default articulations and deletes the slurs attached to
// them.
void CVerticalEventChunk::ResetSelectedStems(COperationManager* pRecorder)
{
    for (CStemChunk* pStem : StemsOfEvent(*this, TRUE)) {
        pStem->ChangeArticulations(pRecorder, CStemChunk::GetDefaultArticulations());
        // Each slur leaves the stem's list as it goes.
        std::vector<CSlurChunkData*> slurs;
        for (int i = 0; pStem->GetSlur(i) != nullptr; ++i)
            slurs.push_back(pStem->GetSlur(i));
        for (CSlurChunkData* pSlur : slurs)
            pSlur->Delete(pRecorder, 0);
    }
}

// Goes over the stems whether selected or not and hands on the model head; SetHeadShapesOfSelected
// passes none.
void CVerticalEventChunk::SetHeadShapes(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape)
{
    for (CStemChunk* pStem : StemsOfEvent(*this, FALSE))
        pStem->SetHeadShapes(pRecorder, pModel, nShape);
}

void CVerticalEventChunk::SetHeadShapesOfSelected(COperationManager* pRecorder, int nShape)
{
    for (CStemChunk* pStem : StemsOfEvent(*this, TRUE))
        pStem->SetHeadShapes(pRecorder, nullptr, nShape);
}

// Works on all kinds of selected voices, not just stems, and takes the selection as it was before
// the first move.
void CVerticalEventChunk::MoveSelectedBy(COperationManager* pRecorder, int nSteps, int nStaffShift)
{
    for (CDurationChunk* pChunk : GetSelectedVoices())
        pChunk->MoveBy(pRecorder, nSteps, nStaffShift);
}

void CVerticalEventChunk::ReconnectTies(COperationManager* pRecorder)
{
    for (CStemChunk* pStem : StemsOfEvent(*this, FALSE))
        pStem->ReconnectTies(pRecorder);
}

// Each stem offers its nearest head, and the closest of these wins; at equal distance the lower
// slot keeps it. Without a hit the result is null and nDistance is INT_MAX.
CNoteChunk* CVerticalEventChunk::FindNearestHeadHit(const tagImageLine& line, int nEnd, int& nDistance) const
{
    CNoteChunk* pNearest = nullptr;
    nDistance = INT_MAX;
    for (const CStemChunk* pStem : StemsOfEvent(*this, FALSE)) {
        int nStemDistance = INT_MAX;
        CNoteChunk* pHead = pStem->FindHeadNearImagePoint(line, nEnd, nStemDistance);
        if (pHead != nullptr && nStemDistance < nDistance) {
            pNearest = pHead;
            nDistance = nStemDistance;
        }
    }
    return pNearest;
}

void CVerticalEventChunk::UpdateHeadKeys()
{
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->UpdateHeadKeys();
    }
}

// The list is not cleared first, so the heads of several events can be collected into one.
void CVerticalEventChunk::CollectTablatureHeads(std::vector<CTabulatureNoteChunk*>& heads) const
{
    for (const auto& pChunk : m_voices) {
        if (const auto* pStem = TagCast<CTabulatureStemChunk>(pChunk.get()))
            pStem->CollectHeads(heads);
    }
}

} // namespace tv
