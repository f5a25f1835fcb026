// The spanners a staff holds, tuplets made by pattern and beams made from
// the selection.

#include "Score/Staff.h"

#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Score/BeamChunk.h"
#include "Score/DurationChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/SlurChunk.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <utility>

namespace tv {

// Keeps a staff's list of owned spanners and runs the passes over it: rebuilding and laying out
// views, repair, deletion, and changes to slurs, trills and tuplets. The list m_spanners holds the
// owning pointers; AddSpanner and RemoveSpanner hand ownership in and out, and loops that may
// alter the list work on gathered raw pointers instead. The tuplet and beam methods first collect
// the chunks concerned and then change them, passing the recorder along. After a batch of changes
// RefreshSpanners comes before UpdateSpannerAnchors, so that rebuilt views are the ones laid out.
CLongChunkData* CStaff::AddSpanner(std::unique_ptr<CLongChunkData> pSpanner, int nIndex)
{
    pSpanner->SetStaffPointer(this);
    // A negative index appends and one past the end is cut to the end: with three spanners, -1 and
    // 9 both give 3, while 1 inserts before the second.
    const size_t nAt = nIndex < 0 ? m_spanners.size() : std::min(static_cast<size_t>(nIndex), m_spanners.size());
    return m_spanners.insert(m_spanners.begin() + static_cast<std::ptrdiff_t>(nAt), std::move(pSpanner))->get();
}

int CStaff::IndexOfSpanner(const CLongChunkData* pSpanner) const
{
    const auto it = std::find_if(m_spanners.begin(), m_spanners.end(), Holds(pSpanner));
    return it != m_spanners.end() ? static_cast<int>(it - m_spanners.begin()) : -1;
}

// Hands ownership to the caller, or null when this staff does not hold the spanner. A caller that
// drops the result destroys the spanner. Its staff pointer is not reset here.
std::unique_ptr<CLongChunkData> CStaff::RemoveSpanner(const CLongChunkData* pSpanner)
{
    const auto it = std::find_if(m_spanners.begin(), m_spanners.end(), Holds(pSpanner));
    if (it == m_spanners.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the spanner together with its list
    // entry.
    std::unique_ptr<CLongChunkData> pReleased = std::move(*it);
    m_spanners.erase(it);
    return pReleased;
}

CLongChunkData* CStaff::FindSpannerById(int nId) const
{
    const auto it = std::find_if(m_spanners.begin(), m_spanners.end(),
                                 [nId](const auto& pSpanner) { return pSpanner->GetObjectId() == nId; });
    return it != m_spanners.end() ? it->get() : nullptr;
}

// Takes over the other staff's measures and then its spanners, both in their old order, behind
// what this staff already has. The other staff's lists are emptied first, so no spanner is owned
// by two staves, and AddSpanner points each spanner to its new staff.
void CStaff::AppendStaffContent(CStaff& other)
{
    for (CMeasure* pMeasure : std::exchange(other.m_measures, {}))
        InsertMeasureAt(GetMeasureCount(), pMeasure);
    for (auto& pSpanner : std::exchange(other.m_spanners, {}))
        AddSpanner(std::move(pSpanner));
}

// Walks the live list, so RebuildViews must not add or remove spanners of this staff. The track is
// flushed once, after the last rebuild; without a MIDI track that step falls away.
void CStaff::RefreshSpanners()
{
    for (const auto& pSpanner : m_spanners)
        pSpanner->RebuildViews();
    if (CMidiTrack* pTrack = GetMidiTrack())
        pTrack->FlushPendingUpdates();
}

void CStaff::UpdateSpannerAnchors()
{
    for (const auto& pSpanner : m_spanners)
        pSpanner->LayoutViews();
}

void CStaff::SyncSpannersToMidi()
{
    for (const auto& pSpanner : m_spanners)
        pSpanner->RebuildMidiPartner();
}

void CStaff::SettleSlurEnds(COperationManager* pRecorder)
{
    for (CLongChunkData* pSpanner : GetSpannerSnapshot()) {
        if (auto* pSlur = TagCast<CSlurChunkData>(pSpanner))
            pSlur->SettleEndMarker(pRecorder);
    }
}

void CStaff::ClearSpannerMarks()
{
    for (const auto& pSpanner : m_spanners)
        pSpanner->ClearMarked();
}

// The invalid ones are gathered before the first deletion, because Delete can take entries out of
// m_spanners and would break a loop running over it.
void CStaff::DeleteInvalidSpanners(COperationManager* pRecorder)
{
    std::vector<CLongChunkData*> invalid;
    for (const auto& pSpanner : m_spanners) {
        if (!pSpanner->IsValid())
            invalid.push_back(pSpanner.get());
    }
    for (CLongChunkData* pSpanner : invalid)
        pSpanner->Delete(pRecorder, 0);
}

// The pointers are in list order and own nothing. A pointer dangles once its spanner is destroyed,
// so a caller that deletes along the way has to look it up in m_spanners by address before using
// it, as RepairSpanners does.
std::vector<CLongChunkData*> CStaff::GetSpannerSnapshot() const
{
    std::vector<CLongChunkData*> snapshot;
    for (const auto& pSpanner : m_spanners)
        snapshot.push_back(pSpanner.get());
    return snapshot;
}

void CStaff::RepairSpanners(COperationManager* pRecorder)
{
    for (CLongChunkData* pSpanner : GetSpannerSnapshot()) {
        // An earlier deletion may have taken it along.
        if (std::none_of(m_spanners.begin(), m_spanners.end(), Holds(pSpanner)))
            continue;
        // Completeness is asked only after the rebuild, so that the answer rests on the fresh
        // views and not on stale ones.
        pSpanner->RebuildViews();
        if (!pSpanner->IsComplete())
            pSpanner->Delete(pRecorder, 0);
    }
    CMidiTrack* pTrack = GetMidiTrack();
    if (pTrack != nullptr && pTrack->GetPart() != nullptr)
        pTrack->GetPart()->FlushPendingUpdates(FALSE);
}

void CStaff::RecreateSpannerMarkers(COperationManager* pRecorder)
{
    for (CLongChunkData* pSpanner : GetSpannerSnapshot()) {
        // Moving one spanner may change the list, so each is handled only while this staff still
        // holds it.
        if (std::any_of(m_spanners.begin(), m_spanners.end(), Holds(pSpanner)))
            pSpanner->MoveToMarkersStaff(pRecorder);
    }
}

void CStaff::SetSlurExtension(COperationManager* pRecorder, int nValue, BOOL bOn)
{
    for (const auto& pSpanner : m_spanners) {
        if (auto* pSlur = TagCast<CSlurChunkData>(pSpanner.get()))
            pSlur->SetExtendDuration(pRecorder, nValue, bOn);
    }
}

void CStaff::SetTrillValue(COperationManager* pRecorder, int nLevel)
{
    for (const auto& pSpanner : m_spanners) {
        if (auto* pTrill = TagCast<CTrillChunkData>(pSpanner.get()))
            pTrill->ChangePermutationLevel(pRecorder, nLevel);
    }
}

// Deletes from the front until the list is empty, which copes with a deletion that takes further
// spanners along. If the front one stays, the loop ends and it and those behind it remain. The
// layout is invalidated once, in either case.
void CStaff::DeleteAllSpanners(COperationManager* pRecorder)
{
    while (!m_spanners.empty()) {
        CLongChunkData* pFirst = m_spanners.front().get();
        pFirst->Delete(pRecorder, 0);
        // A spanner that refuses to go would be met again and again.
        if (!m_spanners.empty() && m_spanners.front().get() == pFirst)
            break;
    }
    if (CPart* pPart = GetPart())
        pPart->InvalidateLayout();
}

// The numbers select the tuplets and are written back unchanged, so only the text differs: with 3
// and 2, each 3:2 tuplet of the staff gets the text and a 5:4 one is left alone.
void CStaff::SetTupletText(COperationManager* pRecorder, int nActual, int nNormal, const std::string& text)
{
    for (const auto& pSpanner : m_spanners) {
        auto* pTuplet = TagCast<CTupletChunkData>(pSpanner.get());
        if (pTuplet != nullptr && pTuplet->GetActual() == nActual && pTuplet->GetNormal() == nNormal)
            pTuplet->RecordSetData(pRecorder, nActual, nNormal, text);
    }
}

void CStaff::RefreshTrillsAndTuplets()
{
    for (const auto& pSpanner : m_spanners) {
        // The ends are settled first, since the views are then rebuilt and laid out from them.
        // Spanners of other kinds skip both steps.
        if (auto* pTrill = TagCast<CTrillChunkData>(pSpanner.get()))
            pTrill->SnapToEvent();
        else if (auto* pTuplet = TagCast<CTupletChunkData>(pSpanner.get()))
            pTuplet->FitToBeams();
        else
            continue;
        pSpanner->RebuildViews();
        pSpanner->LayoutViews();
    }
}

// Starts at the measure where the given tuplet begins and goes right as long as each following
// measure has a tuplet beginning in it. Only tuplets with the given numbers are shown or hidden,
// but those with other numbers also keep the run going. Nothing happens without a begin marker
// placed in a measure.
void CStaff::ShowHideTupletRun(COperationManager* pRecorder, int nActual, int nNormal, const CLongChunkData* pTuplet,
                               BOOL bHidden)
{
    const CLongChunkEnd* pStart = pTuplet != nullptr ? pTuplet->GetBeginMarker() : nullptr;
    if (pStart == nullptr || pStart->GetMeasure() == nullptr)
        return;
    int nPrevious = IndexOfMeasure(pStart->GetMeasure());
    std::vector<CTupletChunkData*> run;
    // The bound moves with nPrevious: starting in measure 5 with tuplets beginning in 5 and 6 but
    // none in 7, the loop looks at 7 and stops before 8.
    for (int k = nPrevious; k >= 0 && k < GetMeasureCount() && k <= nPrevious + 1; ++k) {
        const CMeasure* pMeasure = GetMeasure(k);
        if (pMeasure == nullptr)
            break;
        for (const auto& pChunk : pMeasure->GetChunks()) {
            if (pChunk->GetTag() != TAG_TUPLET_BEGIN)
                continue;
            nPrevious = k;
            auto* pFound = TagCast<CTupletChunkData>(static_cast<CLongChunkEnd*>(pChunk.get())->GetSpanner());
            if (pFound != nullptr && pFound->GetActual() == nActual && pFound->GetNormal() == nNormal)
                run.push_back(pFound);
        }
    }
    // Changed only after the walk, so the chunk lists are not altered while they are being read.
    for (CTupletChunkData* pMember : run)
        pMember->SetHidden(pRecorder, bHidden);
}

namespace {

// Whether the beaming of the run fits the tuplet pattern's mode.
BOOL PatternBeamingFits(const std::vector<CDurationChunk*>& chunks, int nFirst, int nEnd, int nMode)
{
    switch (nMode) {
    case 0:
        return IsWholeBeam(chunks, nFirst, nEnd);
    case 1:
        return CommonBeam(chunks, nFirst, nEnd) != nullptr && !IsWholeBeam(chunks, nFirst, nEnd);
    case 2:
        return HasBeamedChunk(chunks, nFirst, nEnd);
    case 3:
        return !HasBeamedChunk(chunks, nFirst, nEnd);
    default:
        return TRUE;
    }
}

BOOL HasTupletInVoice(const CDurationChunk& chunk, int nVoice)
{
    for (int i = 0; i < chunk.GetTupletCount(); ++i) {
        if (chunk.GetTuplet(i)->GetVoice() == nVoice)
            return TRUE;
    }
    return FALSE;
}

} // namespace

// For each measure the voice's chunks are turned into one string of rhythm codes, and each
// accepted match of the pattern becomes a tuplet. Matches do not cross barlines, as the string
// starts anew in each measure. An empty pattern is turned away, since it would be found
// everywhere.
void CStaff::CreateTupletsByPattern(COperationManager* pRecorder, const std::string& pattern, int nMode, int nVoice,
                                    const tagTupletData& values)
{
    if (pattern.empty())
        return;
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure == nullptr)
            continue;
        std::vector<CVerticalEventChunk*> events;
        pMeasure->CollectVerticalEvents(events);
        std::vector<CDurationChunk*> chunks;
        std::string text;
        for (CVerticalEventChunk* pEvent : events) {
            if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(nVoice)) {
                chunks.push_back(pChunk);
                text += RhythmCode(*pChunk);
            }
        }
        const size_t nPatternChunks = pattern.size() / 2;
        for (size_t b = text.find(pattern); b != std::string::npos;) {
            // Two characters count as one chunk. A six-character pattern found at offset 4 gives c
            // = 2 and e = 5, so chunks 2 to 4; both are kept within the list.
            const size_t c = std::min(b / 2, chunks.size() - 1);
            const size_t e = std::min(chunks.size(), std::max(c + nPatternChunks, c + 1));
            if (HasTupletInVoice(*chunks[c], nVoice)
                || !PatternBeamingFits(chunks, static_cast<int>(c), static_cast<int>(e), nMode)) {
                // After a refusal the search moves on by one character, so that an overlapping
                // match can still be found; after an accepted match it skips the whole pattern.
                b = text.find(pattern, b + 1);
                continue;
            }
            // The ends lie one position outside the run: events at positions 3 and 7 give 2 and 8.
            // The start does not go below 0.
            const int nStart = std::max(chunks[c]->GetVerticalEventPosition() - 1, 0);
            const int nEnd = chunks[e - 1]->GetVerticalEventPosition() + 1;
            if (CTupletChunkData* pTuplet = CreateTuplet(pRecorder, pMeasure, nStart, pMeasure, nEnd)) {
                pTuplet->RecordSetData(pRecorder, values.nActual, values.nNormal, values.text);
                pTuplet->ChangeVoice(pRecorder, nVoice);
                pTuplet->RebuildViews();
            }
            b = text.find(pattern, b + pattern.size());
        }
    }
    RefreshSpanners();
    UpdateSpannerAnchors();
    if (bRecording)
        pRecorder->EndOperation();
}

// Takes the selected stems of one voice that are shorter than a quarter, either grace notes or
// normal ones, never both in one beam. They are gathered before the beam is made, so a selection
// without suitable stems creates nothing.
void CStaff::BeamSelectedStems(COperationManager* pRecorder, int nVoice, BOOL bGrace)
{
    constexpr int QUARTER_VALUE = 4;
    std::vector<CDurationChunk*> stems;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        if (IsStemKind(pChunk) && pChunk->IsSelected() && pChunk->GetNoteValue() > QUARTER_VALUE
            && pChunk->GetVoiceSlot() == nVoice && (pChunk->GetGraceKind() != 0) == (bGrace != FALSE))
            stems.push_back(pChunk);
    }
    if (stems.empty())
        return;
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(pRecorder, this);
    if (pBeam == nullptr)
        return;
    for (CDurationChunk* pStem : stems)
        pBeam->AssociateStem(pRecorder, pStem);
    // Comes last, because the end stems are known only when all stems are attached.
    pBeam->AlignEndStems(pRecorder);
}

// Answers TRUE only if at least one selected stem was beamed and all of them hung on the same
// beam.
BOOL CStaff::DetachSelectedFromBeams(COperationManager* pRecorder)
{
    std::vector<CDurationChunk*> beamed;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        if (IsStemKind(pChunk) && pChunk->IsSelected() && pChunk->GetBeam() != nullptr)
            beamed.push_back(pChunk);
    }
    const CBeamChunkData* pCommon = beamed.empty() ? nullptr : beamed.front()->GetBeam();
    BOOL bOneBeam = pCommon != nullptr;
    for (CDurationChunk* pStem : beamed) {
        // Compared before the stem is detached, as its beam can no longer be asked for afterwards.
        // pCommon is only compared, never followed, so it does no harm if the beam has gone.
        bOneBeam = bOneBeam && pStem->GetBeam() == pCommon;
        pStem->GetBeam()->DeassociateStem(pRecorder, pStem);
    }
    return bOneBeam;
}

// Frees stems whose beam has no other stem, such as the one left over when two of three are
// detached. The stems are collected first, so the walk and the counts see the beams unchanged.
void CStaff::RemoveLonelyBeams(COperationManager* pRecorder)
{
    std::vector<CDurationChunk*> lonely;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        const CBeamChunkData* pBeam = IsStemKind(pChunk) ? pChunk->GetBeam() : nullptr;
        if (pBeam != nullptr && pBeam->GetStemCount() <= 1)
            lonely.push_back(pChunk);
    }
    for (CDurationChunk* pStem : lonely)
        pStem->GetBeam()->DeassociateStem(pRecorder, pStem);
}

} // namespace tv
