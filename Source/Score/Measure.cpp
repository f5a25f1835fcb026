#include "Score/Measure.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "MIDI/MidiMeasure.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ChordArrangement.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/EntryRecorder.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/EventChord.h"
#include "Score/EventContext.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/LoadedObjects.h"
#include "Score/MeasureChunk.h"
#include "Score/MidiChunk.h"
#include "Score/NoteChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/ObjectTags.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/PedalChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Score.h"
#include "Score/ScorePage.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabRhythmEstimator.h"
#include "Score/TieChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/SelectionCollector.h"
#include "Score/VerticalEventChunk.h"
#include "Score/VisitingVe.h"
#include "MIDI/MidiTrack.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace tv {

namespace {

BOOL Matches(const CMeasureChunk* pChunk, LONG tag)
{
    return tag == 0 || pChunk->GetTag() == tag;
}

// The first chunk of the tag after pChunk in the range (from its start when
// null); null when pChunk is not in it. Reverse iterators walk backwards.
template <class Iterator>
CMeasureChunk* FindAfter(Iterator first, Iterator last, const CMeasureChunk* pChunk, LONG tag)
{
    if (pChunk != nullptr) {
        first = std::find_if(first, last, Holds(pChunk));
        if (first == last)
            return nullptr;
        ++first;
    }
    const auto it = std::find_if(first, last, [tag](const auto& p) { return Matches(p.get(), tag); });
    return it != last ? it->get() : nullptr;
}

constexpr int VOICES = CVerticalEventChunk::VOICE_SLOTS;
// A voice may miss the expected length by this much without an error.
constexpr LONGLONG RHYTHM_TOLERANCE = 50;

BOOL IsOrdinary(const CVerticalEventChunk* pEvent)
{
    return pEvent->GetGraceKind() == CVerticalEventChunk::graceNone;
}

// A breve, whole or half rest.
BOOL IsLongRest(const CDurationChunk* pChunk)
{
    const auto* pRest = TagCast<CRestChunk>(pChunk);
    return pRest != nullptr && pRest->IsLongRest();
}

BOOL IsWholeRest(const CDurationChunk* pChunk)
{
    return IsA<CRestChunk>(pChunk) && pChunk->GetNoteValue() == CDurationChunk::NOTE_VALUE_WHOLE;
}

} // namespace

CMeasure::CMeasure(int nId) : CScoreObject(TAG, nId) {}

CMeasure::~CMeasure()
{
    // A staff slot left pointing here would outlive the measure.
    if (m_pStaff != nullptr) {
        const int nSlot = m_pStaff->IndexOfMeasure(this);
        if (nSlot >= 0)
            m_pStaff->SetMeasureAt(nSlot, nullptr);
    }
    // The list is empty while its chunks go: none meets one already gone.
    std::vector<std::unique_ptr<CMeasureChunk>> chunks = std::move(m_chunks);
    chunks.clear();
    SetStartClefOnly(nullptr);
    SetEndClefOnly(nullptr);
    SetStartDynamicOnly(nullptr);
    SetEndDynamicOnly(nullptr);
    if (m_pKeySignature != nullptr)
        m_pKeySignature->DetachMeasure(this, TRUE, nullptr);
}

int CMeasure::GetParam(int nKind) const
{
    switch (nKind) {
    case paramLayoutLength0:
        return m_nLayoutLength0;
    case paramLayoutLength1:
        return m_nLayoutLength1;
    case paramLayoutLength2:
        return m_nLayoutLength2;
    case paramLayoutWord:
        return m_nLayoutWord;
    case paramStaffLineCount:
        return m_nStaffLineCount;
    case paramFirstLineStep:
        return m_nFirstLineStep;
    case paramHiddenLineMask:
        return m_nHiddenLineMask;
    default:
        return 0;
    }
}

void CMeasure::SetParam(int nKind, int nValue)
{
    switch (nKind) {
    case paramLayoutLength0:
        m_nLayoutLength0 = nValue;
        break;
    case paramLayoutLength1:
        m_nLayoutLength1 = nValue;
        break;
    case paramLayoutLength2:
        m_nLayoutLength2 = nValue;
        break;
    case paramLayoutWord:
        m_nLayoutWord = nValue;
        break;
    case paramStaffLineCount:
        m_nStaffLineCount = nValue;
        break;
    case paramFirstLineStep:
        m_nFirstLineStep = nValue;
        break;
    case paramHiddenLineMask:
        m_nHiddenLineMask = nValue;
        break;
    default:
        break;
    }
}

void CMeasure::SetParamRecorded(COperationManager* pRecorder, int nKind, int nValue)
{
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpMeasureParam>(this, nKind, nValue));
    else
        SetParam(nKind, nValue);
}

void CMeasure::SetLayoutLengths(COperationManager* pRecorder, int nLength0, int nLength1, int nLength2)
{
    SetParamRecorded(pRecorder, paramLayoutLength0, nLength0);
    SetParamRecorded(pRecorder, paramLayoutLength1, nLength1);
    SetParamRecorded(pRecorder, paramLayoutLength2, nLength2);
}

void CMeasure::ScaleLayoutLengths(COperationManager* pRecorder, int nPercent)
{
    for (const int nKind : {paramLayoutLength0, paramLayoutLength1, paramLayoutLength2})
        SetParamRecorded(pRecorder, nKind, ScaleLength(GetParam(nKind), nPercent));
}

void CMeasure::SetStaffLines(int nCount)
{
    // Two lines are drawn as the outer lines of three.
    m_nStaffLineCount = nCount == 2 ? 3 : nCount;
    m_nHiddenLineMask = nCount == 2 ? 2 : 0;
    m_nFirstLineStep = 0x8000 + 5 - m_nStaffLineCount;
}

void CMeasure::CopyParamsTo(CMeasure* pTarget, COperationManager* pRecorder, BOOL bWithShown, BOOL bSkipLines)
{
    if (pTarget == nullptr)
        return;
    int nLength0 = m_nLayoutLength0;
    int nLength1 = m_nLayoutLength1;
    int nLength2 = m_nLayoutLength2;
    // Ossia staves are drawn smaller: their gaps are a quarter, their line
    // spacing three quarters of a normal staff's.
    if (pTarget->IsOssia() && !IsOssia()) {
        nLength0 /= 4;
        nLength1 /= 4;
        nLength2 = nLength2 * 3 / 4;
    } else if (!pTarget->IsOssia() && IsOssia()) {
        nLength0 *= 4;
        nLength1 *= 4;
        nLength2 = nLength2 * 4 / 3;
    }
    pTarget->SetLayoutLengths(pRecorder, nLength0, nLength1, nLength2);
    pTarget->SetParamRecorded(pRecorder, paramLayoutWord, m_nLayoutWord);
    if (bSkipLines)
        return;
    pTarget->SetParamRecorded(pRecorder, paramStaffLineCount, m_nStaffLineCount);
    pTarget->SetParamRecorded(pRecorder, paramFirstLineStep, m_nFirstLineStep);
    if (bWithShown)
        pTarget->SetShown(pRecorder, m_bShown);
    if (m_bRepeatLast)
        pTarget->SetRepeatLastRecorded(pRecorder, TRUE);
}

void CMeasure::SetShown(COperationManager* pRecorder, BOOL bShown)
{
    if (!IsRecording(pRecorder)) {
        StoreShown(bShown);
        return;
    }
    pRecorder->BeginOperation(IDS_SHOW_HIDE_MEASURE);
    pRecorder->RecordOperation(std::make_unique<COpHideMeasure>(this, bShown ? 1 : 0));
    pRecorder->EndOperation();
}

void CMeasure::SetRepeatLastRecorded(COperationManager* pRecorder, BOOL bRepeatLast)
{
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpMeasureMakeRepeatLast>(this, bRepeatLast ? 1 : 0));
    else
        StoreRepeatLast(bRepeatLast);
}

void CMeasure::InsertRepeatLastSymbol(COperationManager* pRecorder)
{
    if (IsRecording(pRecorder))
        pRecorder->BeginOperation(IDS_INSERT_REPEAT_LAST_SYMBOL);
    ClearContents(pRecorder, FALSE);
    SetShown(pRecorder, TRUE);
    SetRepeatLastRecorded(pRecorder, TRUE);
    if (IsRecording(pRecorder))
        pRecorder->EndOperation();
}

void CMeasure::SetImageRegionRecorded(COperationManager* pRecorder, const tagImageRegion& region)
{
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpMeasureRecogRect>(this, region));
    else
        SetImageRegion(region);
}

void CMeasure::PrepareReferenceLists()
{
    ResizeReferenceLists(4);
    for (size_t nList : {SYSTEM_ID_LIST, STAFF_ID_LIST, KEY_SIGNATURE_ID_LIST})
        GetReferenceList(nList).resize(1);
}

void CMeasure::SetCopyMark(BOOL bCopyMark)
{
    CScoreObject::SetCopyMark(bCopyMark);
    for (const auto& pChunk : m_chunks)
        pChunk->SetCopyMark(pChunk->GetTag() == TAG_META ? FALSE : bCopyMark);
    if (m_pKeySignature != nullptr)
        m_pKeySignature->SetCopyMark(bCopyMark);
}

BOOL CMeasure::MarkFromSelection()
{
    if (m_bMeasureSelected) {
        CScoreObject::SetCopyMark(TRUE);
        for (const auto& pChunk : m_chunks) {
            if (pChunk->GetTag() != TAG_META)
                pChunk->SetCopyMark(TRUE);
        }
        if (m_pKeySignature != nullptr)
            m_pKeySignature->SetCopyMark(TRUE);
        return TRUE;
    }
    BOOL bAnyMarked = FALSE;
    for (const auto& pChunk : m_chunks) {
        if (pChunk->MarkFromSelection())
            bAnyMarked = TRUE;
    }
    if (m_pKeySignature != nullptr && m_pKeySignature->MarkFromSelection())
        bAnyMarked = TRUE;
    CScoreObject::SetCopyMark(bAnyMarked);
    return bAnyMarked;
}

void CMeasure::PostLoad()
{
    SortChunks();
    UpdateTimePositions();
}

void CMeasure::CollectInto(CScoreObjectList& objects)
{
    for (const auto& pChunk : m_chunks)
        pChunk->CollectInto(objects);
    if (m_pKeySignature != nullptr && m_pKeySignature->GetMeasure() == this)
        m_pKeySignature->CollectInto(objects);
}

void CMeasure::Attach(CSystem* pSystem, CStaff* pStaff)
{
    m_pSystem = pSystem;
    m_pStaff = pStaff;
    if (pSystem != nullptr && pStaff != nullptr) {
        pSystem->SetMeasureAt(pStaff->GetIndex(), this);
        pStaff->SetMeasureAt(pSystem->GetIndex(), this);
    }
    m_bShown = 0;
    TakeOverContext();
}

CMeasure* CMeasure::CreateAt(int nId, CSystem* pSystem, CStaff* pStaff)
{
    CMeasure* pMeasure = pSystem->AdoptMeasureAt(pStaff->GetIndex(), std::make_unique<CMeasure>(nId));
    pMeasure->Attach(pSystem, pStaff);
    return pMeasure;
}

void CMeasure::SetSystemAndShown(CSystem* pSystem, BOOL bShown)
{
    m_pSystem = pSystem;
    m_bShown = bShown ? 1 : 0;
}

void CMeasure::Remove(CScoreObjectList* pRemoved)
{
    // Delete empties both slots.
    Delete(pRemoved);
}

void CMeasure::Delete(CScoreObjectList* pRemoved)
{
    // The system lets the measure go; it is destroyed on return.
    const std::unique_ptr<CMeasure> pReleased =
        m_pSystem != nullptr ? m_pSystem->TakeMeasureAt(m_pSystem->IndexOfMeasure(this)) : nullptr;
    SetStartClefOnly(nullptr);
    SetEndClefOnly(nullptr);
    if (m_pKeySignature != nullptr)
        m_pKeySignature->DetachMeasure(this, TRUE, pRemoved);
    if (pRemoved != nullptr)
        pRemoved->push_back(this);
}

CMeasureChunk* CMeasure::AdoptChunk(std::unique_ptr<CMeasureChunk> pChunk)
{
    CMeasureChunk* pAdopted = pChunk.get();
    pAdopted->SetMeasurePointer(this);
    m_chunks.push_back(std::move(pChunk));
    SortChunks();
    if (m_pSystem != nullptr)
        m_pSystem->UpdateTimePositions();
    // A new event plays under the dynamics in effect where it stands.
    if (IsA<CVerticalEventChunk>(pAdopted))
        ResolveDynamics();
    return pAdopted;
}

std::unique_ptr<CMeasureChunk> CMeasure::ReleaseChunk(const CMeasureChunk* pChunk, CScoreObjectList* pRemoved)
{
    std::unique_ptr<CMeasureChunk> pReleased = TakeChunk(pChunk, pRemoved);
    if (pReleased != nullptr)
        pReleased->SetMeasurePointer(nullptr);
    return pReleased;
}

void CMeasure::AddChunk(CMeasureChunk* pChunk)
{
    if (std::none_of(m_chunks.begin(), m_chunks.end(), Holds(pChunk)))
        AdoptChunk(std::unique_ptr<CMeasureChunk>(pChunk));
}

void CMeasure::RemoveChunk(CMeasureChunk* pChunk, BOOL bDelete, CScoreObjectList* pRemoved)
{
    std::unique_ptr<CMeasureChunk> pTaken = TakeChunk(pChunk, pRemoved);
    if (!bDelete)
        pTaken.release();
}

std::unique_ptr<CMeasureChunk> CMeasure::TakeChunk(const CMeasureChunk* pChunk, CScoreObjectList* pRemoved)
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(), Holds(pChunk));
    if (it == m_chunks.end())
        return nullptr;
    std::unique_ptr<CMeasureChunk> pTaken = std::move(*it);
    m_chunks.erase(it);
    if (m_pSystem != nullptr)
        m_pSystem->UpdateTimePositions();
    if (pRemoved != nullptr)
        pRemoved->push_back(pTaken.get());
    return pTaken;
}

void CMeasure::SortChunks()
{
    std::stable_sort(m_chunks.begin(), m_chunks.end(), [](const auto& pLeft, const auto& pRight) {
        return pLeft->GetPosition() < pRight->GetPosition();
    });
}

namespace {

BOOL StillHolds(const CMeasure& measure, const CMeasureChunk* pChunk)
{
    return std::any_of(measure.GetChunks().begin(), measure.GetChunks().end(), Holds(pChunk));
}

// Deletes the chunk when it is still in the measure.
void DeleteIfHeld(const CMeasure& measure, CMeasureChunk* pChunk, COperationManager* pRecorder)
{
    if (StillHolds(measure, pChunk))
        pChunk->Delete(pRecorder);
}

} // namespace

std::vector<CMeasureChunk*> CMeasure::GetChunkSnapshot() const
{
    std::vector<CMeasureChunk*> chunks;
    for (const auto& pChunk : m_chunks)
        chunks.push_back(pChunk.get());
    return chunks;
}

void CMeasure::ClearContents(COperationManager* pRecorder, BOOL bHide)
{
    while (!m_chunks.empty()) {
        CMeasureChunk* pFirst = m_chunks.front().get();
        pFirst->Delete(pRecorder);
        // A chunk that refuses to go would be met again and again.
        if (!m_chunks.empty() && m_chunks.front().get() == pFirst)
            break;
    }
    if (m_bRepeatLast)
        SetRepeatLastRecorded(pRecorder, FALSE);
    if (CMidiMeasure* pMidiMeasure = GetMidiMeasure())
        pMidiMeasure->ClearEvents(pRecorder);
    if (bHide)
        SetShown(pRecorder, FALSE);
}

void CMeasure::ClearContentsDirect(CScoreObjectList* pRemoved, BOOL bHide)
{
    while (!m_chunks.empty())
        m_chunks.front()->RemoveFromMeasure(this, TRUE, pRemoved);
    StoreRepeatLast(FALSE);
    if (bHide)
        StoreShown(FALSE);
}

void CMeasure::ClearSystemMultiRest(COperationManager* pRecorder)
{
    if (m_pSystem == nullptr || m_pSystem->GetMultiRest() == 0)
        return;
    if (IsRecording(pRecorder))
        pRecorder->BeginOperation(IDS_INSERT_MULTI_MEASURE_REST);
    m_pSystem->SetMultiRestRecorded(pRecorder, 0);
    if (IsRecording(pRecorder))
        pRecorder->EndOperation();
}

void CMeasure::ClearContentsExcept(COperationManager* pRecorder, const std::vector<LONG>& keepTags)
{
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (std::find(keepTags.begin(), keepTags.end(), pChunk->GetTag()) == keepTags.end())
            DeleteIfHeld(*this, pChunk, pRecorder);
    }
    if (m_bRepeatLast)
        SetRepeatLastRecorded(pRecorder, FALSE);
}

void CMeasure::DeleteSelection(COperationManager* pRecorder)
{
    if (m_bMeasureSelected) {
        ClearContents(pRecorder, TRUE);
        return;
    }
    if (CTimeSignatureChunk* pTimeSignature = GetTimeSignature(); pTimeSignature != nullptr && pTimeSignature->IsSelected())
        pTimeSignature->Delete(pRecorder);
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (!StillHolds(*this, pChunk))
            continue;
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            pEvent->DeleteSelectedParts(pRecorder);
        else if (pChunk->IsSelected())
            pChunk->Delete(pRecorder);
    }
}

void CMeasure::DeleteVoice(COperationManager* pRecorder, int nVoice)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        if (CDurationChunk* pVoice = pEvent->GetVoiceChunk(nVoice))
            pVoice->Delete(pRecorder);
        if (StillHolds(*this, pEvent) && !pEvent->HasVoices())
            pEvent->Delete(pRecorder);
    }
}

void CMeasure::DeleteAllVerticalEvents(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        DeleteIfHeld(*this, pEvent, pRecorder);
}

void CMeasure::RemoveEmptyVerticalEvents(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        if (StillHolds(*this, pEvent) && !pEvent->HasVoices())
            pEvent->Delete(pRecorder);
    }
}

void CMeasure::RemoveInvalidChunks(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        for (int nSlot = 0; StillHolds(*this, pEvent) && nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
            if (pVoice != nullptr && !pVoice->IsValid())
                pVoice->Delete(pRecorder);
        }
    }
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (StillHolds(*this, pChunk) && !pChunk->IsValid())
            pChunk->Delete(pRecorder);
    }
}

void CMeasure::ConvertTablatureStems(COperationManager* pRecorder)
{
    const BOOL bTablature = IsTablature();
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        if (StillHolds(*this, pEvent))
            pEvent->ConvertTablature(pRecorder, bTablature);
    }
}

void CMeasure::UpdateVoiceChunks()
{
    for (const auto& pChunk : m_chunks) {
        const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
        for (int nSlot = 0; pEvent != nullptr && nSlot < CDurationChunk::VOICE_SLOTS; ++nSlot) {
            if (CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
                pVoice->UpdateHeadKeys();
        }
    }
}

void CMeasure::JoinSelectedEvents(COperationManager* pRecorder)
{
    CVerticalEventChunk* pEvent = FindNextVerticalEvent(nullptr);
    while (pEvent != nullptr) {
        CVerticalEventChunk* pNext = FindNextVerticalEvent(pEvent);
        if (pNext == nullptr || !pEvent->IsPartSelected(0) || pEvent->CountVoices(FALSE) >= 4
            || !pNext->IsPartSelected(0)) {
            pEvent = pNext;
            continue;
        }
        pNext->MoveSelectedVoicesInto(pRecorder, pEvent);
        if (StillHolds(*this, pNext) && !pNext->HasVoices())
            pNext->Delete(pRecorder);
        // With its neighbour gone the same event tries the next one.
        if (StillHolds(*this, pNext))
            pEvent = pNext;
    }
}

void CMeasure::SplitSelectedEvents(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        if (StillHolds(*this, pEvent) && pEvent->IsPartSelected(0) && pEvent->CountVoices(FALSE) > 1)
            pEvent->SpreadSelectedVoices(pRecorder);
    }
    RemoveEmptyVerticalEvents(pRecorder);
}

void CMeasure::DeleteChunksInRange(COperationManager* pRecorder, LONG tag, int nFrom, int nTo, BOOL bForce,
                                   BOOL bAtStartOnly)
{
    const int nLow = std::max(nFrom, 0);
    const int nHigh = std::min(nTo, MEASURE_POSITION_END);
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        const int nPosition = pChunk->GetPosition();
        if ((tag != 0 && pChunk->GetTag() != tag) || nPosition < nLow || nPosition > nHigh
            || (bAtStartOnly && nPosition != 0))
            continue;
        if (!bForce && (pChunk->IsSpannerEnd() || pChunk->IsSpannerViewKept()))
            continue;
        DeleteIfHeld(*this, pChunk, pRecorder);
    }
}

void CMeasure::DeleteChunksByTag(COperationManager* pRecorder, LONG tag, BOOL bForce)
{
    DeleteChunksInRange(pRecorder, tag, 0, MEASURE_POSITION_END, bForce, FALSE);
}

void CMeasure::EstimateTabRhythm()
{
    TabRhythmEstimator().Estimate(*this);
}

void CMeasure::MoveTextItemsTo(COperationManager* pRecorder, CMeasure* pTarget)
{
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        const LONG tag = pChunk->GetTag();
        if (tag == TAG_TEMPO_MARK || tag == TAG_TEMPO_SYMBOL || tag == TAG_TEXT)
            pChunk->ChangeMeasure(pRecorder, pTarget);
    }
}

namespace {

// Spanner markers stay with their notes; pedal steps count as markers but
// keep their own places.
BOOL IsRescaled(const CMeasureChunk& chunk)
{
    return !chunk.IsSpannerEnd() || chunk.GetTag() == TAG_PEDAL_LINE_STEP;
}

} // namespace

void CMeasure::RescaleChunks(int nFrom, int nTo, COperationManager* pRecorder)
{
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (IsRescaled(*pChunk))
            pChunk->MoveTo(pRecorder,
                           nFrom + static_cast<int>((nTo - nFrom) * std::ldexp(1.0, -15) * pChunk->GetPosition()));
    }
    FollowSpannerMarkers(pRecorder);
}

void CMeasure::FollowSpannerMarkers(COperationManager* pRecorder)
{
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            pEvent->FollowSpannerMarkers(pRecorder);
    }
}

int CMeasure::GetLayoutLeft() const
{
    return m_pSystem != nullptr ? m_pSystem->GetLayoutLeft() : 0;
}

int CMeasure::GetLayoutWidth() const
{
    if (m_pSystem == nullptr)
        return 0;
    return m_pSystem->GetDisplayWidth() - m_pSystem->GetLayoutLeft() - m_pSystem->GetRightReserve();
}

int CMeasure::GetSystemWidth() const
{
    return m_pSystem != nullptr ? m_pSystem->GetWidth() : 0;
}

int CMeasure::GetSystemIndex() const
{
    return m_pSystem != nullptr ? m_pSystem->GetIndex() : -1;
}

int CMeasure::GetLayoutRight() const
{
    // The right edge of the box the chunks are laid out in: the justified
    // width, as in GetLayoutWidth and the row's measure widths.
    return m_pSystem != nullptr ? m_pSystem->GetDisplayWidth() : 0;
}

int CMeasure::SpacingUnitToPosition() const
{
    const int nWidth = GetLayoutWidth();
    if (nWidth <= 0)
        return 0;
    return static_cast<int>((m_nSpacingUnit * 9 / 8) / static_cast<double>(nWidth) * 0x8000);
}

int CMeasure::LengthToPosition() const
{
    const int nWidth = GetSystemWidth();
    if (nWidth <= 0)
        return 0;
    return static_cast<int>((m_nLayoutLength2 * 9 / 8) / static_cast<double>(nWidth) * 0x8000);
}

int CMeasure::NewObjectId() const
{
    CSystemManager* pManager = GetSystemManager();
    return pManager != nullptr ? pManager->NextObjectId() : 0;
}

int CMeasure::GetStaffIndex() const
{
    if (m_pStaff != nullptr)
        return m_pStaff->GetIndex();
    return m_pSystem != nullptr ? m_pSystem->IndexOfMeasure(this) : -1;
}

CMeasure* CMeasure::GetNextInStaff() const
{
    return GetNeighbourInStaff(Direction::Next);
}

CMeasure* CMeasure::GetPreviousInStaff() const
{
    return GetNeighbourInStaff(Direction::Previous);
}

CMeasure* CMeasure::GetNeighbourInStaff(Direction direction) const
{
    const int nStaff = GetStaffIndex();
    const CSystem* pSystem = m_pSystem != nullptr ? m_pSystem->GetNeighbour(direction) : nullptr;
    return nStaff >= 0 && pSystem != nullptr ? pSystem->GetMeasure(nStaff) : nullptr;
}

CMeasure* CMeasure::GetMeasureBelow(BOOL bDisplayedOnly) const
{
    return GetMeasureInSystem(Direction::Next, bDisplayedOnly);
}

CMeasure* CMeasure::GetMeasureAbove(BOOL bDisplayedOnly) const
{
    return GetMeasureInSystem(Direction::Previous, bDisplayedOnly);
}

CMeasure* CMeasure::GetMeasureInSystem(Direction direction, BOOL bDisplayedOnly) const
{
    if (m_pSystem == nullptr)
        return nullptr;
    const int nSlot = m_pSystem->IndexOfMeasure(this);
    if (nSlot < 0)
        return nullptr;
    const int nStep = StepOf(direction);
    for (int i = nSlot + nStep; i >= 0 && i < m_pSystem->GetMeasureCount(); i += nStep) {
        CMeasure* pMeasure = m_pSystem->GetMeasure(i);
        if (pMeasure != nullptr && (!bDisplayedOnly || pMeasure->IsDisplayed()))
            return pMeasure;
    }
    return nullptr;
}

CSystemManager* CMeasure::GetSystemManager() const
{
    return m_pSystem != nullptr ? m_pSystem->GetManager() : nullptr;
}

CScore* CMeasure::GetScore() const
{
    const CSystemManager* pManager = GetSystemManager();
    const CPart* pPart = pManager != nullptr ? pManager->GetPart() : nullptr;
    return pPart != nullptr ? pPart->GetScore() : nullptr;
}

CTimeSignatureChunk* CMeasure::GetTimeSignature() const
{
    return m_pSystem != nullptr ? m_pSystem->GetTimeSignature() : nullptr;
}

int CMeasure::GetIndexInStaff() const
{
    if (m_pStaff != nullptr)
        return m_pStaff->IndexOfMeasure(this);
    return m_pSystem != nullptr ? m_pSystem->IndexOfMeasure(this) : -1;
}

int CMeasure::CountOssiaBelow() const
{
    return CountOssiaToward(Direction::Next);
}

int CMeasure::CountOssiaAbove() const
{
    return CountOssiaToward(Direction::Previous);
}

int CMeasure::CountOssiaToward(Direction direction) const
{
    if (IsOssia())
        return -1;
    const CSystemManager* pManager = m_pStaff != nullptr ? m_pStaff->GetOwner() : nullptr;
    if (pManager == nullptr)
        return 0;
    const int nStep = StepOf(direction);
    int nCount = 0;
    for (int i = m_pStaff->GetIndex() + nStep; i >= 0 && i < pManager->GetStaffCount(); i += nStep) {
        const CStaff* pStaff = pManager->GetStaff(i);
        if (pStaff == nullptr || pStaff->GetKind() == CStaff::kindNormal)
            break;
        ++nCount;
    }
    return nCount;
}

BOOL CMeasure::IsOssia() const
{
    return m_pStaff != nullptr && m_pStaff->GetKind() != CStaff::kindNormal;
}

void CMeasure::DeleteMeasure(COperationManager* pRecorder)
{
    CMeasure* pNext = GetNextInStaff();
    // The following measures keep the key they were in.
    if (StartsKeySignature()) {
        const int nCount = m_pKeySignature->GetCount();
        const int nKind = m_pKeySignature->GetKind();
        const BOOL bCourtesy = m_pKeySignature->IsCourtesy();
        m_pKeySignature->Delete(pRecorder);
        if (pNext != nullptr && !pNext->StartsKeySignature()) {
            if (CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(pRecorder, NewObjectId(), pNext))
                pKey->Change(pRecorder, nCount, nKind, bCourtesy);
        }
    }
    // And the clef the measure ended in.
    if (m_pEndClef != nullptr && m_pEndClef != m_pStartClef && pNext != nullptr
        && pNext->GetStartClef() == m_pEndClef) {
        const int nKind = m_pEndClef->GetKind();
        if (CClefChunk* pClef = CClefChunk::Insert(pRecorder, pNext, 0, NewObjectId()))
            pClef->ChangeType(pRecorder, nKind);
    }
    const BOOL bRecording = IsRecording(pRecorder);
    // A measure comes back from undo empty and with default values: what it
    // had is recorded before it goes.
    if (bRecording)
        SetImageRegionRecorded(pRecorder, m_imageRegion);
    ClearContents(pRecorder, TRUE);
    if (!bRecording) {
        Remove(nullptr);
        return;
    }
    for (const int nKind : {paramLayoutLength0, paramLayoutLength1, paramLayoutLength2, paramLayoutWord,
                            paramFirstLineStep, paramStaffLineCount})
        SetParamRecorded(pRecorder, nKind, GetParam(nKind));
    pRecorder->RecordOperation(std::make_unique<COpMeasureDel>(this));
}

void CMeasure::SplitInto(int x, CMeasure* pTarget, COperationManager* pRecorder)
{
    if (m_pSystem == nullptr || pTarget == nullptr)
        return;
    const int nLeft = m_pSystem->GetLayoutParam(CSystem::paramLeftIndent);
    const int nUsable = m_pSystem->GetWidth() - m_pSystem->GetLayoutParam(CSystem::paramRightIndent) - nLeft;
    if (nUsable <= 0)
        return;
    // Splitting at either edge would leave one side no width to spread over.
    const int nSplit = std::clamp(
        static_cast<int>(static_cast<double>(x - nLeft) / nUsable * MEASURE_POSITION_END), 1, MEASURE_POSITION_END - 1);
    std::vector<CMeasureChunk*> moved;
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (pChunk->GetPosition() >= nSplit) {
            pChunk->ChangeMeasure(pRecorder, pTarget);
            moved.push_back(pChunk);
        }
    }
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (IsRescaled(*pChunk))
            pChunk->MoveTo(pRecorder, pChunk->GetPosition() * MEASURE_POSITION_END / nSplit);
    }
    for (CMeasureChunk* pChunk : moved) {
        if (IsRescaled(*pChunk))
            pChunk->MoveTo(pRecorder, (pChunk->GetPosition() - nSplit) * MEASURE_POSITION_END
                                          / (MEASURE_POSITION_END - nSplit));
    }
    FollowSpannerMarkers(pRecorder);
    pTarget->FollowSpannerMarkers(pRecorder);
    if (!m_imageRegion.IsSet() || m_pSystem->GetWidth() <= 0)
        return;
    const RECT rc = m_imageRegion.rect;
    const int m = rc.left + x * (rc.right - rc.left) / m_pSystem->GetWidth();
    const tagImageRegion left(m_imageRegion.page, RECT{rc.left, rc.top, m, rc.bottom});
    const tagImageRegion right(m_imageRegion.page, RECT{m, rc.top, rc.right, rc.bottom});
    SetImageRegionRecorded(pRecorder, left);
    pTarget->SetImageRegionRecorded(pRecorder, right);
}

void CMeasure::MergeWith(CMeasure* pOther, COperationManager* pRecorder, BOOL bKeepPositions)
{
    if (pOther == nullptr)
        return;
    if (!bKeepPositions && m_pSystem != nullptr && pOther->m_pSystem != nullptr) {
        const double dTotal = static_cast<double>(m_pSystem->GetWidth()) + pOther->m_pSystem->GetWidth();
        const int nSplit = static_cast<int>(m_pSystem->GetWidth() / dTotal * MEASURE_POSITION_END);
        RescaleChunks(0, nSplit, pRecorder);
        pOther->RescaleChunks(nSplit, MEASURE_POSITION_END, pRecorder);
    }
    SetRepeatLastRecorded(pRecorder, m_bRepeatLast && pOther->m_bRepeatLast);
    for (CMeasureChunk* pChunk : pOther->GetChunkSnapshot())
        pChunk->ChangeMeasure(pRecorder, this);
    tagImageRegion region;
    if (m_imageRegion.IsSet() && pOther->m_imageRegion.IsSet() && m_imageRegion.page == pOther->m_imageRegion.page) {
        region = m_imageRegion;
        region.Union(pOther->m_imageRegion);
    }
    SetImageRegionRecorded(pRecorder, region);
}

namespace {

// The first clef chunk of the measure or the measures after it.
CClefChunk* FindClefFrom(CMeasure* pMeasure)
{
    for (; pMeasure != nullptr; pMeasure = pMeasure->GetNextInStaff()) {
        if (auto* pClef = TagCast<CClefChunk>(pMeasure->FindChunkByTag(CClefChunk::TAG)))
            return pClef;
    }
    return nullptr;
}

} // namespace

void CMeasure::PasteInto(CMeasure* pTarget, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                         const CPasteOptions* pOptions, int nOffset)
{
    while (pTarget != nullptr && nOffset > MEASURE_POSITION_END - 1) {
        pTarget = pTarget->GetNextInStaff();
        nOffset -= MEASURE_POSITION_END;
    }
    if (pTarget == nullptr)
        return;
    if (pPasteMap != nullptr && m_pStaff != nullptr && pPasteMap->Find(m_pStaff->GetObjectId()) == nullptr)
        pPasteMap->Associate(m_pStaff->GetObjectId(), pTarget->GetStaff());
    pTarget->SetShown(pRecorder, m_bShown);
    if (nOffset == 0)
        pTarget->SetRepeatLastRecorded(pRecorder, m_bRepeatLast);
    for (CMeasureChunk* pChunk : GetChunkSnapshot())
        pChunk->CopyToMeasure(pTarget, pRecorder, pPasteMap, 0, nOffset);
    if (pOptions == nullptr || pOptions->CarriesStartItems()) {
        // The key: this measure's own, else the first later one when the
        // target would otherwise have none.
        const CKeySignatureChunk* pKey = StartsKeySignature() ? m_pKeySignature : nullptr;
        if (pKey == nullptr && pTarget->GetKeySignature() == nullptr) {
            for (CMeasure* pLater = pTarget; pLater != nullptr && pKey == nullptr; pLater = pLater->GetNextInStaff())
                pKey = pLater->StartsKeySignature() ? pLater->GetKeySignature() : nullptr;
        }
        if (pKey != nullptr) {
            const int nCount = pKey->GetCount();
            const int nKind = pKey->GetKind();
            const BOOL bCourtesy = pKey->IsCourtesy();
            const int nSourceId = pKey->GetObjectId();
            CKeySignatureChunk* pPasted = pTarget->StartsKeySignature()
                                              ? pTarget->GetKeySignature()
                                              : CKeySignatureChunk::Insert(pRecorder, NewObjectId(), pTarget);
            if (pPasted != nullptr) {
                pPasted->Change(pRecorder, nCount, nKind, bCourtesy);
                if (pPasteMap != nullptr)
                    pPasteMap->Associate(nSourceId, pPasted);
            }
        }
        // A staff's first measure must start with a clef.
        if (pTarget->GetPreviousInStaff() == nullptr && !pTarget->HasChunkWithTag(CClefChunk::TAG)) {
            CClefChunk* pLater = FindClefFrom(pTarget->GetNextInStaff());
            if (pLater != nullptr) {
                const int nKind = pLater->GetKind();
                if (CClefChunk* pClef = CClefChunk::Insert(pRecorder, pTarget, 0, NewObjectId()))
                    pClef->ChangeType(pRecorder, nKind);
                pLater->Delete(pRecorder);
            }
        }
        pTarget->SetLayoutLengths(pRecorder, m_nLayoutLength0, m_nLayoutLength1, m_nLayoutLength2);
        pTarget->SetParamRecorded(pRecorder, paramLayoutWord, m_nLayoutWord);
    }
    pTarget->ReorderVoices(pRecorder, FALSE, FALSE);
    if (pPasteMap != nullptr) {
        pPasteMap->AssociateMeasure(GetObjectId(), 0, pTarget);
        if (nOffset >= 1) {
            if (CMeasure* pNext = pTarget->GetNextInStaff())
                pPasteMap->AssociateMeasure(GetObjectId(), MEASURE_POSITION_END - nOffset, pNext);
        }
    }
}

void CMeasure::DurationFromBits(int nBits, int& nNoteValue, int& nDots)
{
    nNoteValue = 4;
    nDots = 0;
    for (int nBit = 10; nBit >= 2; --nBit) {
        if ((nBits & (1 << nBit)) == 0)
            continue;
        nNoteValue = 11 - nBit;
        for (int nLower = nBit - 1; nLower >= 0 && (nBits & (1 << nLower)) != 0; --nLower)
            ++nDots;
        return;
    }
}

namespace {

// The chord of the kind a head entered at the fraction joins: the one in
// the voice of the event at that time when it has the value and dots, else
// a new one (in a new event when none stands there); null when the voice
// holds something else.
template <class TChord>
TChord* ChordForEntry(CMeasure& measure, COperationManager* pRecorder, double dFraction, int nDurationBits,
                      int nVoice)
{
    int nNoteValue = 0;
    int nDots = 0;
    CMeasure::DurationFromBits(nDurationBits, nNoteValue, nDots);
    const auto dwTime = static_cast<DWORD>(std::ceil(measure.GetLength() * dFraction));
    CVerticalEventChunk* pEvent = measure.FindVerticalEventAtTime(dwTime, TRUE);
    if (pEvent != nullptr && pEvent->GetVoiceChunk(nVoice) != nullptr) {
        auto* pChord = TagCast<TChord>(pEvent->GetVoiceChunk(nVoice));
        if (pChord == nullptr || pChord->GetNoteValue() != nNoteValue || pChord->GetDots() != nDots)
            return nullptr;
        return pChord;
    }
    if (pEvent == nullptr) {
        pEvent = CVerticalEventChunk::Insert(pRecorder, &measure, static_cast<int>(dFraction * MEASURE_POSITION_END));
        if (pEvent == nullptr || pEvent->GetVoiceChunk(nVoice) != nullptr)
            return nullptr;
        pEvent->SetTime(dwTime);
    }
    auto* pChord = TagCast<TChord>(TChord::GetOrInsert(pRecorder, pEvent, nVoice, nNoteValue));
    if (pChord != nullptr && nDots != 0)
        pChord->SetDots(pRecorder, nDots, FALSE);
    return pChord;
}

} // namespace

CNoteChunk* CMeasure::InsertNote(COperationManager* pRecorder, int nPitchPosition, double dFraction,
                                 int nDurationBits, int nVoice)
{
    const CEntryRecorder entry(pRecorder, GetSystemManager());
    auto* pStem = ChordForEntry<CStemChunk>(*this, entry.Get(), dFraction, nDurationBits, nVoice);
    if (pStem == nullptr)
        return nullptr;
    CNoteChunk* pHead = CNoteChunk::Insert(entry.Get(), pStem, MakePitchPosition(STAFF_STEP_BOTTOM_LINE));
    if (pHead != nullptr)
        pHead->SetPitch(entry.Get(), nPitchPosition, 0);
    return pHead;
}

CTabulatureNoteChunk* CMeasure::InsertTabNote(COperationManager* pRecorder, int nString, double dFraction,
                                              int nDurationBits, int nVoice)
{
    const CEntryRecorder entry(pRecorder, GetSystemManager());
    auto* pChord = ChordForEntry<CTabulatureStemChunk>(*this, entry.Get(), dFraction, nDurationBits, nVoice);
    return pChord != nullptr ? CTabulatureNoteChunk::Create(entry.Get(), pChord, nString) : nullptr;
}

CDurationChunk* CMeasure::InsertRest(COperationManager* pRecorder, double dFraction, int nDurationBits, int nVoice)
{
    int nNoteValue = 0;
    int nDots = 0;
    DurationFromBits(nDurationBits, nNoteValue, nDots);
    const CEntryRecorder entry(pRecorder, GetSystemManager());
    const auto dwTime = static_cast<DWORD>(std::ceil(GetLength() * dFraction));
    CVerticalEventChunk* pEvent = FindVerticalEventAtTime(dwTime, FALSE);
    if (pEvent == nullptr) {
        pEvent = CVerticalEventChunk::Insert(entry.Get(), this, static_cast<int>(dFraction * MEASURE_POSITION_END));
        if (pEvent == nullptr)
            return nullptr;
        pEvent->SetTime(dwTime);
    }
    if (pEvent->GetVoiceChunk(nVoice) != nullptr)
        return nullptr;
    CDurationChunk* pRest = CRestChunk::Insert(entry.Get(), pEvent, nVoice, nNoteValue);
    if (pRest != nullptr && nDots != 0)
        pRest->SetDots(entry.Get(), nDots, FALSE);
    return pRest;
}

CDurationChunk* CMeasure::InsertCentredWholeRest(COperationManager* pRecorder)
{
    return InsertRest(pRecorder, 0.5, 512, 0);
}

void CMeasure::FixLeadingSpannerMarkers(COperationManager* pRecorder, CScoreObjectList* pRemoved)
{
    const std::vector<CMeasureChunk*> chunks = GetChunkSnapshot();
    for (CMeasureChunk* pChunk : chunks) {
        if (IsA<CVerticalEventChunk>(pChunk))
            break;
        auto* pMarker = TagCast<CLongChunkEnd>(pChunk);
        const BOOL bRemoved = pRemoved != nullptr && std::find(pRemoved->begin(), pRemoved->end(), pChunk) != pRemoved->end();
        if (pMarker != nullptr && !bRemoved && pMarker->IsBeginMarker() && StillHolds(*this, pMarker))
            FixSpannerMarker(pRecorder, pMarker, pRemoved);
    }
}

void CMeasure::FixTrailingSpannerMarkers(COperationManager* pRecorder, CScoreObjectList* pRemoved)
{
    const std::vector<CMeasureChunk*> chunks = GetChunkSnapshot();
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
        if (IsA<CVerticalEventChunk>(*it))
            break;
        auto* pMarker = TagCast<CLongChunkEnd>(*it);
        const BOOL bRemoved = pRemoved != nullptr && std::find(pRemoved->begin(), pRemoved->end(), *it) != pRemoved->end();
        if (pMarker != nullptr && !bRemoved && pMarker->IsEndMarker() && StillHolds(*this, pMarker))
            FixSpannerMarker(pRecorder, pMarker, pRemoved);
    }
}

namespace {

// Where a marker may stand in a neighbouring measure: beside its first
// (last) chunk that is content, not a clef, spanner view or marker.
int MarkerPlaceIn(const CMeasure& measure, BOOL bBegin)
{
    const auto isContent = [](const auto& pChunk) {
        return !IsA<CClefChunk>(pChunk) && !pChunk->IsIgnoredAsContent() && !pChunk->IsSpannerEnd();
    };
    const auto& chunks = measure.GetChunks();
    if (bBegin) {
        const auto it = std::find_if(chunks.begin(), chunks.end(), isContent);
        return it != chunks.end() ? std::max((*it)->GetPosition() - 1, 0) : 0;
    }
    const auto it = std::find_if(chunks.rbegin(), chunks.rend(), isContent);
    return it != chunks.rend() ? (*it)->GetPosition() + 1 : MEASURE_POSITION_END;
}

} // namespace

void CMeasure::FixSpannerMarker(COperationManager* pRecorder, CLongChunkEnd* pMarker, CScoreObjectList* pRemoved)
{
    CLongChunkData* pSpanner = pMarker != nullptr ? pMarker->GetSpanner() : nullptr;
    if (pSpanner == nullptr)
        return;
    const BOOL bBegin = pMarker->IsBeginMarker();
    CLongChunkEnd* pOther = bBegin ? pSpanner->GetEndMarker() : pSpanner->GetBeginMarker();
    const BOOL bOtherHere = pOther != nullptr && pOther->GetMeasure() == this;
    CMeasureChunk* pMovable = pMarker;
    if (const CVerticalEventChunk* pEvent = FindVerticalEventFrom(nullptr, bBegin ? Direction::Next : Direction::Previous, FALSE)) {
        const int nEvent = pEvent->GetPosition();
        // The other end lies beyond the event: the spanner would hold none.
        const BOOL bEmpty = bOtherHere && (bBegin ? pOther->GetPosition() < nEvent : pOther->GetPosition() > nEvent);
        if (!bEmpty) {
            pMovable->MoveTo(pRecorder, bBegin ? nEvent - 1 : nEvent + 1);
            return;
        }
    } else if (!bOtherHere) {
        CMeasure* pNeighbour = bBegin ? GetNextInStaff() : GetPreviousInStaff();
        if (pNeighbour != nullptr)
            pMovable->MoveToMeasure(pRecorder, pNeighbour, MarkerPlaceIn(*pNeighbour, bBegin));
        return;
    }
    if (pRemoved != nullptr) {
        pRemoved->push_back(pSpanner);
        pRemoved->push_back(pMarker);
        if (pOther != nullptr)
            pRemoved->push_back(pOther);
    }
    pSpanner->Delete(pRecorder, 0);
}

void CMeasure::AppendChunksAndSelf(CScoreObjectList& list)
{
    for (const auto& pChunk : m_chunks)
        list.push_back(pChunk.get());
    list.push_back(this);
}

void CMeasure::CountTags(std::map<LONG, int>& counts) const
{
    for (const auto& pChunk : m_chunks)
        ++counts[pChunk->GetTag()];
    if (StartsKeySignature())
        ++counts[CKeySignatureChunk::TAG];
}

namespace {

// Which flag of MarkVoicesForCopyEx asks a spanner marker for its voices;
// 0 for a chunk that is marked whatever the voices.
int VoicedMarkerFlags(const CMeasureChunk& chunk)
{
    switch (chunk.GetTag()) {
    case TAG_TUPLET_BEGIN:
    case TAG_TUPLET_END:
        return CMeasure::MARK_TUPLETS;
    case TAG_OTTAVA_BEGIN:
    case TAG_OTTAVA_END:
    case TAG_CRESCENDO_BEGIN:
    case TAG_CRESCENDO_END:
    case TAG_HAIRPIN_BEGIN:
    case TAG_HAIRPIN_END:
    case TAG_SLUR_BEGIN:
    case TAG_SLUR_END:
        return CMeasure::MARK_TUPLETS | CMeasure::MARK_LINES;
    default:
        return 0;
    }
}

} // namespace

void CMeasure::MarkVoicesForCopy(const int* pVoices, int nCount, BOOL bClearOthers, BOOL bSkipSpanners)
{
    const int nMarkers = bSkipSpanners ? 0 : MARK_TUPLETS | MARK_LINES;
    MarkVoicesForCopyEx(pVoices, nCount, bClearOthers, MARK_VOICES | nMarkers);
}

void CMeasure::MarkVoicesForCopyEx(const int* pVoices, int nCount, BOOL bClearOthers, int nFlags)
{
    for (const auto& pChunk : m_chunks) {
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk)) {
            if ((nFlags & MARK_VOICES) != 0)
                pEvent->CopyMarkVoices(pVoices, nCount, bClearOthers);
            continue;
        }
        const int nAskedBy = VoicedMarkerFlags(*pChunk);
        if (nAskedBy == 0) {
            pChunk->SetCopyMark(TRUE);
            continue;
        }
        auto* pMarker = TagCast<CLongChunkEnd>(pChunk);
        if (pMarker != nullptr && (nFlags & nAskedBy) != 0)
            pMarker->CopyMarkVoices(pVoices, nCount);
    }
    if (m_pKeySignature != nullptr)
        m_pKeySignature->SetCopyMark(nFlags != 0);
}

CMeasureChunk* CMeasure::FindChunkById(int nId) const
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(),
                                 [nId](const auto& pChunk) { return pChunk->GetObjectId() == nId; });
    return it != m_chunks.end() ? it->get() : nullptr;
}

CMeasureChunk* CMeasure::FindChunkByTag(LONG tag) const
{
    return FindNextChunkByTag(nullptr, tag);
}

CMeasureChunk* CMeasure::FindLastChunkByTag(LONG tag) const
{
    return FindPreviousChunkByTag(nullptr, tag);
}

CMeasureChunk* CMeasure::FindNextChunkByTag(const CMeasureChunk* pChunk, LONG tag) const
{
    return FindChunkByTagFrom(pChunk, tag, Direction::Next);
}

CMeasureChunk* CMeasure::FindPreviousChunkByTag(const CMeasureChunk* pChunk, LONG tag) const
{
    return FindChunkByTagFrom(pChunk, tag, Direction::Previous);
}

CMidiChunk* CMeasure::FindNextMidiChunk(const CMeasureChunk* pChunk, LONG tag, int nChannel) const
{
    for (CMeasureChunk* pFound = FindNextChunkByTag(pChunk, tag); pFound != nullptr;
         pFound = FindNextChunkByTag(pFound, tag)) {
        CMidiChunk* pMidi = TagCast<CMidiChunk>(pFound);
        if (pMidi != nullptr && (nChannel == -1 || pMidi->GetVoice() == nChannel))
            return pMidi;
    }
    return nullptr;
}

CMeasureChunk* CMeasure::FindChunkByTagFrom(const CMeasureChunk* pChunk, LONG tag, Direction direction) const
{
    return direction == Direction::Next ? FindAfter(m_chunks.begin(), m_chunks.end(), pChunk, tag)
                                        : FindAfter(m_chunks.rbegin(), m_chunks.rend(), pChunk, tag);
}

CMeasureChunk* CMeasure::FindNonClefChunkByTag(LONG tag) const
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(),
                                 [tag](const auto& p) { return Matches(p.get(), tag) && !IsA<CClefChunk>(p); });
    return it != m_chunks.end() ? it->get() : nullptr;
}

CMeasureChunk* CMeasure::FindSelectedChunkByTag(LONG tag) const
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(),
                                 [tag](const auto& p) { return Matches(p.get(), tag) && p->IsSelected(); });
    return it != m_chunks.end() ? it->get() : nullptr;
}

BOOL CMeasure::HasChunkWithTag(LONG tag) const
{
    return FindChunkByTag(tag) != nullptr;
}

BOOL CMeasure::IsEmpty() const
{
    return std::all_of(m_chunks.begin(), m_chunks.end(), [](const auto& p) {
        return IsA<CClefChunk>(p) || p->GetTag() == TAG_META || p->IsSpannerEnd() || p->IsIgnoredAsContent();
    });
}

int CMeasure::GetVisibleLineCount() const
{
    const int nBits = std::clamp(m_nStaffLineCount, 0, 32);
    const DWORD dwLines = nBits == 32 ? 0xFFFFFFFFu : (1u << nBits) - 1;
    return m_nStaffLineCount - std::popcount(static_cast<DWORD>(m_nHiddenLineMask) & dwLines);
}

// Clef and key context.

void CMeasure::TakeOverContext()
{
    const CMeasure* pPrevious = GetPreviousInStaff();
    if (pPrevious == nullptr)
        return;
    if (CKeySignatureChunk* pKeySignature = pPrevious->GetKeySignature())
        pKeySignature->AttachMeasure(this);
    if (CClefChunk* pClef = pPrevious->GetEndClef()) {
        SetStartClefOnly(pClef);
        SetEndClefOnly(pClef);
    }
}

void CMeasure::SetStartClefOnly(CClefChunk* pClef)
{
    SetClefOnly(m_pStartClef, CClefChunk::START_MEASURES, pClef);
}

void CMeasure::SetEndClefOnly(CClefChunk* pClef)
{
    SetClefOnly(m_pEndClef, CClefChunk::END_MEASURES, pClef);
}

// The slot is the start or the end clef; nWhich names the clef's list of
// measures that matches it.
void CMeasure::SetClefOnly(CClefChunk*& pSlot, int nWhich, CClefChunk* pClef)
{
    if (pSlot != nullptr)
        pSlot->RemoveMeasure(this, nWhich);
    pSlot = pClef;
    if (pClef != nullptr)
        pClef->AddMeasure(this, nWhich);
}

void CMeasure::SetKeySignaturePointer(CKeySignatureChunk* pKeySignature)
{
    if (pKeySignature != nullptr && m_pKeySignature != nullptr && pKeySignature != m_pKeySignature)
        m_pKeySignature->DetachMeasure(this, FALSE, nullptr);
    m_pKeySignature = pKeySignature;
}

CClefChunk* CMeasure::SetStartClef(CClefChunk* pClef)
{
    CClefChunk* pStart = pClef;
    CClefChunk* pEnd = nullptr;
    for (const auto& pChunk : m_chunks) {
        auto* pChunkClef = TagCast<CClefChunk>(pChunk);
        if (pChunkClef == nullptr)
            continue;
        if (pChunk->GetPosition() == 0)
            pStart = pChunkClef;
        pEnd = pChunkClef;
    }
    SetStartClefOnly(pStart);
    SetEndClefOnly(pEnd != nullptr ? pEnd : pStart);
    ResolveClefs();
    return m_pEndClef;
}

CClefChunk* CMeasure::CreateStartClef(const CClefChunk* pTemplate, int nId)
{
    auto pClef = std::make_unique<CClefChunk>(nId);
    if (pTemplate != nullptr)
        pClef->SetKind(pTemplate->GetKind());
    pClef->SetMeasurePointer(this);
    CClefChunk* pCreated = pClef.get();
    // Measures that took the replaced clef over lose it as it goes.
    m_pCreatedStartClef = std::move(pClef);
    SetStartClef(pCreated);
    return pCreated;
}

void CMeasure::SetStartDynamicOnly(CDynaSymbolChunk* pDynamic)
{
    if (m_pStartDynamic != nullptr)
        m_pStartDynamic->RemoveMeasureRef(this, CDynaSymbolChunk::measuresStarting);
    m_pStartDynamic = pDynamic;
    if (pDynamic != nullptr)
        pDynamic->AddMeasureRef(this, CDynaSymbolChunk::measuresStarting);
}

void CMeasure::SetEndDynamicOnly(CDynaSymbolChunk* pDynamic)
{
    if (m_pEndDynamic != nullptr)
        m_pEndDynamic->RemoveMeasureRef(this, CDynaSymbolChunk::measuresEnding);
    m_pEndDynamic = pDynamic;
    if (pDynamic != nullptr)
        pDynamic->AddMeasureRef(this, CDynaSymbolChunk::measuresEnding);
}

CDynaSymbolChunk* CMeasure::SetStartDynamic(CDynaSymbolChunk* pDynamic)
{
    SetStartDynamicOnly(pDynamic);
    CDynaSymbolChunk* pEnd = pDynamic;
    for (const auto& pChunk : m_chunks) {
        if (auto* pSymbol = TagCast<CDynaSymbolChunk>(pChunk))
            pEnd = pSymbol;
    }
    SetEndDynamicOnly(pEnd);
    ResolveDynamics();
    InvalidateMidiMeasure();
    return m_pEndDynamic;
}

void CMeasure::ResolveDynamics()
{
    CDynaSymbolChunk* pInEffect = m_pStartDynamic;
    for (const auto& pChunk : m_chunks) {
        if (auto* pSymbol = TagCast<CDynaSymbolChunk>(pChunk))
            pInEffect = pSymbol;
        else if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            pEvent->SetDynamics(pInEffect);
    }
}

void CMeasure::RemoveRedundantClefs(COperationManager* pManager)
{
    const CMeasure* pPrevious = GetPreviousInStaff();
    CClefChunk* pBefore = pPrevious != nullptr ? pPrevious->GetEndClef() : nullptr;
    CClefChunk* pLastMet = pBefore;
    for (BOOL bRemoved = TRUE; bRemoved;) {
        bRemoved = FALSE;
        pLastMet = pBefore;
        CClefChunk* pRedundant = nullptr;
        for (const auto& pChunk : GetChunks()) {
            auto* pClef = TagCast<CClefChunk>(pChunk);
            if (pClef == nullptr)
                continue;
            if (pClef->GetPosition() == 0 && pLastMet != nullptr && pClef->GetKind() == pLastMet->GetKind()) {
                pRedundant = pClef;
                break;
            }
            pLastMet = pClef;
        }
        // A deletion the recorder refuses ends the passes.
        if (pRedundant != nullptr)
            bRemoved = pRedundant->Delete(pManager);
    }
    SetEndClefOnly(pLastMet);
}

BOOL CMeasure::StartsKeySignature() const
{
    return m_pKeySignature != nullptr && m_pKeySignature->GetMeasure() == this;
}

CKeySignatureChunk* CMeasure::SetKeySignature(COperationManager* pRecorder, int nCount, int nKind, BOOL bKeepNext)
{
    if (m_pKeySignature != nullptr && m_pKeySignature->GetCount() == nCount && m_pKeySignature->GetKind() == nKind)
        return m_pKeySignature;
    CMeasure* pNext = bKeepNext ? GetNextInStaff() : nullptr;
    std::optional<std::pair<int, int>> nextKey;
    if (pNext != nullptr && pNext->GetKeySignature() != nullptr)
        nextKey.emplace(pNext->GetKeySignature()->GetCount(), pNext->GetKeySignature()->GetKind());
    if (!StartsKeySignature())
        CKeySignatureChunk::Insert(pRecorder, NewObjectId(), this);
    if (m_pKeySignature == nullptr)
        return nullptr;
    m_pKeySignature->Change(pRecorder, nCount, nKind, TRUE);
    // A next measure that inherited the old key now shows the new one.
    const CKeySignatureChunk* pNextKey = pNext != nullptr ? pNext->GetKeySignature() : nullptr;
    if (nextKey && pNextKey != nullptr
        && (pNextKey->GetCount() != nextKey->first || pNextKey->GetKind() != nextKey->second))
        pNext->SetKeySignature(pRecorder, nextKey->first, nextKey->second, FALSE);
    return m_pKeySignature;
}

CClefChunk* CMeasure::SetStartClefType(COperationManager* pRecorder, int nType)
{
    if (m_pStartClef != nullptr && m_pStartClef->GetKind() == nType)
        return m_pStartClef;
    const CMeasure* pPrevious = GetPreviousInStaff();
    if (m_pStartClef != nullptr && (pPrevious == nullptr || pPrevious->GetEndClef() != m_pStartClef)) {
        m_pStartClef->ChangeType(pRecorder, nType);
        return m_pStartClef;
    }
    CClefChunk* pClef = CClefChunk::Insert(pRecorder, this, 0, NewObjectId());
    if (pClef != nullptr)
        pClef->ChangeType(pRecorder, nType);
    return pClef;
}

namespace {

// The clef of the list last at or before x, else the start clef.
CClefChunk* ClefInEffectAt(const CMeasure& measure, int x)
{
    CClefChunk* pClef = measure.GetStartClef();
    for (const auto& pChunk : measure.GetChunks()) {
        if (pChunk->GetPosition() > x)
            break;
        if (auto* pChunkClef = TagCast<CClefChunk>(pChunk))
            pClef = pChunkClef;
    }
    return pClef;
}

int KindOrTreble(const CClefChunk* pClef)
{
    return pClef != nullptr ? pClef->GetKind() : static_cast<int>(CClefChunk::kindTreble);
}

} // namespace

CClefChunk* CMeasure::SetClefRange(COperationManager* pRecorder, int nType, int nFrom, int nTo)
{
    const int nEnd = nTo == -1 ? MEASURE_POSITION_END : nTo;
    CMeasure* pNext = nEnd == MEASURE_POSITION_END ? GetNextInStaff() : nullptr;
    // Without a clef in effect where the range ends, treble follows it.
    const int nRestore = KindOrTreble(pNext != nullptr ? pNext->GetClefAt(0) : GetClefAt(nEnd));
    const int nStart = nFrom == -1 ? 0 : nFrom;
    std::vector<CClefChunk*> inside;
    for (const auto& pChunk : m_chunks) {
        auto* pClef = TagCast<CClefChunk>(pChunk);
        if (pClef != nullptr && pClef->GetPosition() >= nStart && pClef->GetPosition() < nEnd)
            inside.push_back(pClef);
    }
    for (CClefChunk* pClef : inside)
        pClef->Delete(pRecorder);
    CClefChunk* pResult = nullptr;
    const CClefChunk* pAtStart = ClefInEffectAt(*this, nStart);
    if (pAtStart == nullptr || pAtStart->GetKind() != nType) {
        pResult = CClefChunk::Insert(pRecorder, this, nStart, NewObjectId());
        if (pResult != nullptr)
            pResult->ChangeType(pRecorder, nType);
    }
    if (nEnd == MEASURE_POSITION_END) {
        if (pNext != nullptr && KindOrTreble(ClefInEffectAt(*pNext, 0)) != nRestore) {
            if (CClefChunk* pClef = CClefChunk::Insert(pRecorder, pNext, 0, NewObjectId()))
                pClef->ChangeType(pRecorder, nRestore);
        }
    } else if (KindOrTreble(ClefInEffectAt(*this, nEnd)) != nRestore) {
        if (CClefChunk* pClef = CClefChunk::Insert(pRecorder, this, nEnd, NewObjectId()))
            pClef->ChangeType(pRecorder, nRestore);
    }
    return pResult;
}

void CMeasure::MoveOwnedStartItemsTo(COperationManager* pRecorder, CMeasure* pTarget)
{
    if (pTarget == nullptr)
        return;
    if (StartsKeySignature() && !pTarget->StartsKeySignature()) {
        const int nCount = m_pKeySignature->GetCount();
        const int nKind = m_pKeySignature->GetKind();
        const BOOL bCourtesy = m_pKeySignature->IsCourtesy();
        m_pKeySignature->Delete(pRecorder);
        if (CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(pRecorder, NewObjectId(), pTarget))
            pKey->Change(pRecorder, nCount, nKind, bCourtesy);
    }
    CClefChunk* pClef = FindClefAtStart();
    if (pClef != nullptr && pClef == m_pStartClef && pTarget->FindClefAtStart() == nullptr) {
        const int nKind = pClef->GetKind();
        const BOOL bHidden = pClef->IsHidden();
        pClef->Delete(pRecorder);
        if (CClefChunk* pMoved = CClefChunk::Insert(pRecorder, pTarget, 0, NewObjectId())) {
            pMoved->ChangeType(pRecorder, nKind);
            if (bHidden)
                CMeasureChunk::SetHidden(pMoved, pRecorder, TRUE);
        }
    }
}

void CMeasure::ResolveClefs()
{
    CClefChunk* pInEffect = m_pStartClef;
    std::vector<IEventContext*> events;
    for (const auto& pChunk : m_chunks) {
        if (auto* pClef = TagCast<CClefChunk>(pChunk)) {
            pInEffect = pClef;
        } else if (CVeBaseChunk* pEvent = TagCast<CVeBaseChunk>(pChunk)) {
            pEvent->SetClef(pInEffect == m_pStartClef ? nullptr : pInEffect);
            events.push_back(pEvent);
        }
    }
    CAccidentalState state{};
    if (m_pKeySignature != nullptr)
        m_pKeySignature->FillAccidentalState(state);
    for (IEventContext* pEvent : events)
        pEvent->UpdateAccidentalState(state);
}

int CMeasure::GetBeamGroupLength() const
{
    const CTimeSignatureChunk* pTimeSignature = GetTimeSignature();
    if (pTimeSignature == nullptr)
        return GetBeamGroupBeats(4, 4) * (WHOLE_NOTE_DURATION / 4);
    const auto [nNumerator, nDenominator] = pTimeSignature->GetMeter();
    // A meter without a denominator has no beat to group by: a whole bar.
    if (nDenominator <= 0)
        return WHOLE_NOTE_DURATION;
    return GetBeamGroupBeats(nNumerator, nDenominator) * (WHOLE_NOTE_DURATION / nDenominator);
}

std::vector<std::vector<int>> CMeasure::FindBeamRuns(const std::vector<CBeamCandidate>& stems, int nGroupLength)
{
    constexpr int QUARTER_TYPE = 4;
    std::vector<std::vector<int>> runs;
    if (stems.size() < 2 || nGroupLength <= 0)
        return runs;
    std::vector<int> run;
    const auto closeRun = [&runs, &run] {
        if (run.size() >= 2)
            runs.push_back(run);
        run.clear();
    };
    DWORD dwGroup = 0;
    BOOL bGrace = FALSE;
    for (size_t i = 0; i < stems.size(); ++i) {
        const CBeamCandidate& stem = stems[i];
        const DWORD dwStemGroup = static_cast<DWORD>(stem.nTime) / static_cast<DWORD>(nGroupLength);
        const BOOL bStemGrace = stem.bGrace ? TRUE : FALSE;
        if (i == 0 || dwStemGroup != dwGroup || bStemGrace != bGrace)
            closeRun();
        dwGroup = dwStemGroup;
        bGrace = bStemGrace;
        if (stem.nDurationType <= QUARTER_TYPE)
            closeRun();
        else if (!stem.bBeamed)
            run.push_back(static_cast<int>(i));
    }
    closeRun();
    return runs;
}

std::vector<CDurationChunk*> CMeasure::CollectVoiceStems(int nVoice) const
{
    std::vector<CDurationChunk*> stems;
    for (const auto& pChunk : m_chunks) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        CDurationChunk* pVoice = pEvent != nullptr ? pEvent->GetVoiceChunk(nVoice) : nullptr;
        if (pVoice != nullptr && (pVoice->GetTag() == CStemChunk::TAG || pVoice->GetTag() == TAG_TAB_STEM))
            stems.push_back(pVoice);
    }
    return stems;
}

namespace {

// Each run of the stems gets a beam of its own in the staff.
void BeamRuns(COperationManager* pManager, CStaff* pStaff, const std::vector<CDurationChunk*>& stems,
              const std::vector<std::vector<int>>& runs)
{
    for (const std::vector<int>& run : runs) {
        CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(pManager, pStaff);
        if (pBeam == nullptr)
            return;
        for (int nIndex : run)
            pBeam->AssociateStem(pManager, stems[static_cast<size_t>(nIndex)]);
        pBeam->AlignEndStems(pManager);
    }
}

std::vector<CBeamCandidate> BeamCandidates(const std::vector<CDurationChunk*>& stems)
{
    std::vector<CBeamCandidate> candidates;
    for (const CDurationChunk* pStem : stems)
        candidates.push_back({pStem->GetTimePosition(), pStem->GetNoteValue(), pStem->HasBeam(),
                              pStem->GetGraceKind() != 0});
    return candidates;
}

} // namespace

void CMeasure::BeamVoices(COperationManager* pManager)
{
    for (int nVoice = 0; nVoice < CDurationChunk::VOICE_SLOTS; ++nVoice)
        BeamVoice(pManager, CollectVoiceStems(nVoice));
}

void CMeasure::RebeamVoices(COperationManager* pManager)
{
    std::vector<CBeamChunkData*> beams;
    for (const auto& pChunk : m_chunks) {
        const CBeamChunk* pView = TagCast<CBeamChunk>(pChunk);
        CBeamChunkData* pBeam = pView != nullptr ? pView->GetBeam() : nullptr;
        if (pBeam != nullptr && pBeam->GetViews().size() <= 1 && !pBeam->IsFirstStemGrace())
            beams.push_back(pBeam);
    }
    for (CBeamChunkData* pBeam : beams)
        pBeam->Delete(pManager, 0);
    BeamVoices(pManager);
}

void CMeasure::BeamVoice(COperationManager* pManager, const std::vector<CDurationChunk*>& stems)
{
    BeamRuns(pManager, m_pStaff, stems, FindBeamRuns(BeamCandidates(stems), GetBeamGroupLength()));
}

void CMeasure::CopyBeamsFrom(COperationManager* pManager, const CMeasure& other)
{
    for (int nVoice = 0; nVoice < CDurationChunk::VOICE_SLOTS; ++nVoice) {
        for (const CDurationChunk* pStart : other.CollectVoiceStems(nVoice)) {
            const CBeamChunkData* pModel = pStart->GetBeam();
            if (pStart->GetTag() != CStemChunk::TAG || pModel == nullptr || !pStart->IsBeamStart())
                continue;
            const int nFrom = pStart->GetTimePosition();
            const int nTo = pModel->GetLastStem()->GetTimePosition();
            std::vector<CDurationChunk*> span;
            for (CDurationChunk* pStem : CollectVoiceStems(nVoice)) {
                if (pStem->GetTag() == CStemChunk::TAG && pStem->GetTimePosition() >= nFrom
                    && pStem->GetTimePosition() <= nTo)
                    span.push_back(pStem);
            }
            // One group: only the run rule splits the span.
            std::vector<CBeamCandidate> candidates = BeamCandidates(span);
            for (CBeamCandidate& candidate : candidates)
                candidate.nTime = 0;
            BeamRuns(pManager, m_pStaff, span, FindBeamRuns(candidates, INT_MAX));
        }
    }
}

void CMeasure::UpdateLyricLineCount()
{
    int nCount = 0;
    for (const auto& pChunk : m_chunks) {
        if (const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            nCount = std::max(nCount, pEvent->GetLyricCount());
    }
    m_nLyricLineCount = nCount;
}

DWORD CMeasure::GetLength() const
{
    const CTimeSignatureChunk* pTimeSignature = GetTimeSignature();
    return pTimeSignature != nullptr ? static_cast<DWORD>(pTimeSignature->GetBarLength()) : WHOLE_NOTE_DURATION;
}

void CMeasure::UpdateTimePositions()
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->ClearTimeOffsets();
    m_dwContentEnd = TimeOrdinaryEvents(events);
    TimeGraceEvents(events);
    UpdateRhythmError();
    if (m_pSystem != nullptr)
        m_pSystem->UpdateDuration();
}

DWORD CMeasure::TimeOrdinaryEvents(const std::vector<CVerticalEventChunk*>& events)
{
    const CTimeSignatureChunk* pTimeSignature = GetTimeSignature();
    const DWORD dwCap = pTimeSignature != nullptr ? static_cast<DWORD>(pTimeSignature->GetBarLength()) : INT_MAX;
    std::array<DWORD, VOICES> clocks{};
    const CVerticalEventChunk* pAnchor = nullptr;
    for (CVerticalEventChunk* pEvent : events) {
        if (!IsOrdinary(pEvent))
            continue;
        DWORD dwTime = 0;
        for (int i = 0; i < VOICES; ++i) {
            if (pEvent->GetVoiceChunk(i) != nullptr)
                dwTime = std::max(dwTime, clocks[static_cast<size_t>(i)]);
        }
        // An event that would start with or before the last timed event
        // starts no earlier than the first of that event's voices ends.
        if (pAnchor != nullptr && dwTime <= pAnchor->GetTime()) {
            std::optional<DWORD> earliestEnd;
            for (int i = 0; i < VOICES; ++i) {
                if (const CDurationChunk* pChunk = pAnchor->GetVoiceChunk(i)) {
                    const DWORD dwEnd = pAnchor->GetTime() + pChunk->GetDuration(TRUE);
                    earliestEnd = earliestEnd ? std::min(*earliestEnd, dwEnd) : dwEnd;
                }
            }
            if (earliestEnd)
                dwTime = std::max(dwTime, *earliestEnd);
        }
        BOOL bTimed = FALSE;
        int nLastLongRest = -1;
        for (int i = 0; i < VOICES; ++i) {
            if (const CDurationChunk* pChunk = pEvent->GetVoiceChunk(i)) {
                if (IsLongRest(pChunk))
                    nLastLongRest = i;
                else
                    bTimed = TRUE;
            }
        }
        if (bTimed || nLastLongRest < 0)
            pEvent->SetTime(dwTime);
        else
            pEvent->SetTime(clocks[static_cast<size_t>(nLastLongRest)]);
        for (int i = 0; i < VOICES; ++i) {
            const CDurationChunk* pChunk = pEvent->GetVoiceChunk(i);
            if (pChunk == nullptr)
                continue;
            DWORD& dwClock = clocks[static_cast<size_t>(i)];
            // A long rest fills its voice from where the voice stands, at
            // most for one measure.
            if (IsLongRest(pChunk))
                dwClock += std::min(pChunk->GetDuration(TRUE), dwCap);
            else
                dwClock = dwTime + pChunk->GetDuration(TRUE);
        }
        if (bTimed)
            pAnchor = pEvent;
    }
    return *std::max_element(clocks.begin(), clocks.end());
}

void CMeasure::TimeGraceEvents(const std::vector<CVerticalEventChunk*>& events)
{
    for (CVerticalEventChunk* pEvent : events) {
        if (!IsOrdinary(pEvent))
            pEvent->SetTime(CVerticalEventChunk::NOT_PLACED);
    }
    for (CVerticalEventChunk* pEvent : events) {
        if (IsOrdinary(pEvent))
            continue;
        if (pEvent->GetGraceKind() == CVerticalEventChunk::graceAcciaccatura) {
            const CVerticalEventChunk* pNext = FindNextVerticalEvent(pEvent);
            const DWORD dwDuration = pEvent->GetLongestDuration(FALSE);
            // A grace note that would start before the measure is placed
            // like an appoggiatura instead.
            if (pNext != nullptr && pNext->GetTimeOffset() == 0 && pNext->GetTime() != 0
                && pNext->GetTime() >= dwDuration)
                pEvent->SetTime(pNext->GetTime() - dwDuration);
            if (pEvent->GetTime() != CVerticalEventChunk::NOT_PLACED)
                continue;
        }
        PlaceGraceEvents(pEvent);
    }
}

void CMeasure::UpdateRhythmError()
{
    BOOL bSystemWide = FALSE;
    m_bRhythmError = CheckRhythm(bSystemWide) ? 1 : 0;
    if (bSystemWide && m_pSystem != nullptr) {
        for (int i = 0; i < m_pSystem->GetMeasureCount(); ++i) {
            if (CMeasure* pMeasure = m_pSystem->GetMeasure(i))
                pMeasure->m_bRhythmError = 1;
        }
    }
}

void CMeasure::PlaceGraceEvents(CVerticalEventChunk* pGrace)
{
    // A later member of a beamed group was placed with the group's first.
    const CDurationChunk* pFirst = pGrace->GetVoiceChunk(0);
    if (pFirst == nullptr || pGrace->GetTime() != CVerticalEventChunk::NOT_PLACED)
        return;
    // The group: the grace event and the grace events its beam goes on to
    // in this measure.
    std::vector<CVerticalEventChunk*> group{pGrace};
    if (const CBeamChunkData* pBeam = pFirst->GetBeam()) {
        for (const CDurationChunk* pStem = pBeam->GetNextStem(pFirst); pStem != nullptr;
             pStem = pBeam->GetNextStem(pStem)) {
            CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
            if (pEvent == nullptr || pEvent->GetMeasure() != this || pEvent->GetGraceKind() == 0)
                break;
            if (pEvent != group.back())
                group.push_back(pEvent);
        }
    }
    CVerticalEventChunk* pNext = FindNextVerticalEvent(group.back());
    if (pNext == nullptr || pNext->GetTimeOffset() != 0)
        return;
    const DWORD dwDuration = pGrace->GetLongestDuration(FALSE);
    DWORD dwTime = pNext->GetTime();
    for (CVerticalEventChunk* pEvent : group) {
        pEvent->SetTime(dwTime);
        dwTime += dwDuration;
    }
    const DWORD dwTaken = dwDuration * static_cast<DWORD>(group.size());
    pNext->SetTimeOffset(pNext->GetTimeOffset() + dwTaken);
    pNext->SetTime(pNext->GetTime() + dwTaken);
}

BOOL CMeasure::CheckRhythm(BOOL& bSystemWide) const
{
    bSystemWide = FALSE;
    if (m_pStaff == nullptr || m_pStaff->GetKind() != CStaff::kindNormal || m_pSystem == nullptr || m_bRepeatLast
        || m_pSystem->GetMultiRest() != 0)
        return FALSE;
    const CTimeSignatureChunk* pTimeSignature = m_pSystem->GetTimeSignature();
    const BOOL bAgainstTimeSignature =
        m_pSystem->GetLayoutParam(CSystem::paramLockToTimeSignature) != 0 && pTimeSignature != nullptr;
    LONGLONG nExpected = 0;
    if (bAgainstTimeSignature) {
        nExpected = pTimeSignature->GetBarLength();
    } else {
        const int nOwnSlot = m_pSystem->IndexOfMeasure(this);
        for (int i = 0; i < m_pSystem->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = m_pSystem->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            if (i < nOwnSlot && pMeasure->m_bRhythmError)
                return TRUE;
            nExpected = std::max<LONGLONG>(nExpected, pMeasure->m_dwContentEnd);
        }
    }

    std::array<std::optional<LONGLONG>, VOICES> ends;
    int nEvents = 0;
    BOOL bWholeRest = FALSE;
    for (const auto& pChunk : m_chunks) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr || !IsOrdinary(pEvent))
            continue;
        ++nEvents;
        const LONGLONG nStart = static_cast<LONGLONG>(pEvent->GetTime()) - pEvent->GetTimeOffset();
        for (int i = 0; i < VOICES; ++i) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(i);
            if (pVoice == nullptr)
                continue;
            std::optional<LONGLONG>& end = ends[static_cast<size_t>(i)];
            const LONGLONG nDuration = pVoice->GetDuration(TRUE);
            if (!end && IsWholeRest(pVoice)) {
                end = nDuration;
                bWholeRest = TRUE;
            } else if (IsLongRest(pVoice)) {
                end = nDuration + std::max<LONGLONG>(end.value_or(0), 0);
            } else if (i == 0 && IsA<CRestChunk>(pVoice) && pEvent->CountVoices(FALSE) == 1
                       && std::all_of(ends.begin() + 1, ends.end(),
                                      [&](const std::optional<LONGLONG>& other) { return !other || other == ends[0]; })) {
                // A lone rest in voice 0 stands for every voice.
                end = nStart + nDuration;
                for (auto it = ends.begin() + 1; it != ends.end(); ++it) {
                    if (*it)
                        *it = end;
                }
            } else {
                if (end && *end != nStart)
                    return TRUE;
                end = nStart + nDuration;
            }
        }
    }
    if (nEvents == 1 && bWholeRest)
        return FALSE;
    for (const std::optional<LONGLONG>& end : ends) {
        if (!end || std::llabs(*end - nExpected) <= RHYTHM_TOLERANCE)
            continue;
        if (bAgainstTimeSignature)
            return TRUE;
        bSystemWide = TRUE;
    }
    return FALSE;
}

int CMeasure::TimeToPosition(DWORD dwTime) const
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    LONGLONG x1 = 0;
    LONGLONG t1 = 0;
    for (const CVerticalEventChunk* pEvent : events) {
        if (pEvent->GetTime() > dwTime)
            break;
        x1 = pEvent->GetPosition();
        t1 = pEvent->GetTime();
    }
    LONGLONG x2 = MEASURE_POSITION_END;
    LONGLONG t2 = GetLength();
    for (auto it = events.rbegin(); it != events.rend() && (*it)->GetTime() >= dwTime; ++it) {
        x2 = (*it)->GetPosition();
        t2 = (*it)->GetTime();
    }
    if (x1 == x2)
        return static_cast<int>(x1);
    if (t2 - t1 < 1)
        return static_cast<int>((x1 + x2) / 2);
    return static_cast<int>(x1 + static_cast<int>((static_cast<LONGLONG>(dwTime) - t1) / static_cast<double>(t2 - t1)
                                                  * static_cast<double>(x2 - x1)));
}

int CMeasure::TimeToPositionByEvents(DWORD dwTime) const
{
    LONGLONG xp = 0;
    LONGLONG tp = 0;
    LONGLONG xn = MEASURE_POSITION_END;
    LONGLONG tn = GetLength();
    BOOL bNextFound = FALSE;
    for (const auto& pChunk : m_chunks) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr)
            continue;
        if (pEvent->GetTime() < dwTime) {
            xp = pEvent->GetPosition();
            tp = pEvent->GetTime();
        } else if (!bNextFound) {
            xn = pEvent->GetPosition();
            tn = pEvent->GetTime();
            bNextFound = TRUE;
        }
    }
    if (tp == tn)
        return 0;
    return static_cast<int>(std::max<LONGLONG>(0, (static_cast<LONGLONG>(dwTime) - tp) * (xn - xp) / (tn - tp) + xp));
}

int CMeasure::TimeToPositionLinear(DWORD dwTime) const
{
    const LONGLONG nLength = GetLength();
    if (nLength <= 0)
        return 0;
    return static_cast<int>(static_cast<LONGLONG>(dwTime) * MEASURE_POSITION_END / nLength);
}

DWORD CMeasure::PositionToTime(int nPosition) const
{
    return static_cast<DWORD>(static_cast<LONGLONG>(nPosition) * GetLength() / MEASURE_POSITION_END);
}

CVerticalEventChunk* CMeasure::FindNextVerticalEvent(const CMeasureChunk* pChunk) const
{
    return FindVerticalEventFrom(pChunk, Direction::Next, TRUE);
}

CVerticalEventChunk* CMeasure::FindPreviousVerticalEvent(const CMeasureChunk* pChunk) const
{
    return FindVerticalEventFrom(pChunk, Direction::Previous, TRUE);
}

CVerticalEventChunk* CMeasure::FindNextEventChunk(const CMeasureChunk* pChunk) const
{
    return FindVerticalEventFrom(pChunk, Direction::Next, FALSE);
}

CVerticalEventChunk* CMeasure::FindVerticalEventFrom(const CMeasureChunk* pChunk, Direction direction,
                                                     BOOL bSkipGrace) const
{
    for (CMeasureChunk* pFound = FindChunkByTagFrom(pChunk, CVerticalEventChunk::TAG, direction); pFound != nullptr;
         pFound = FindChunkByTagFrom(pFound, CVerticalEventChunk::TAG, direction)) {
        CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pFound);
        if (!bSkipGrace || IsOrdinary(pEvent))
            return pEvent;
    }
    return nullptr;
}

CVerticalEventChunk* CMeasure::FindVerticalEventAt(int x, int nDirection) const
{
    CVerticalEventChunk* pNearest = nullptr;
    LONGLONG nNearest = LLONG_MAX;
    for (const auto& pChunk : m_chunks) {
        CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr)
            continue;
        const int nPosition = pEvent->GetPosition();
        if ((nDirection < 0 && nPosition > x) || (nDirection > 0 && nPosition < x))
            continue;
        const LONGLONG nDistance = std::llabs(static_cast<LONGLONG>(nPosition) - x);
        if (nDistance > nNearest)
            break;
        if (nDistance < nNearest) {
            pNearest = pEvent;
            nNearest = nDistance;
        }
    }
    return pNearest;
}

CVerticalEventChunk* CMeasure::FindVerticalEventAtPosition(int x, BOOL bSkipGrace, BOOL bFromEnd) const
{
    const auto matches = [&](const auto& pChunk) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        return pEvent != nullptr && pEvent->GetPosition() == x && (!bSkipGrace || IsOrdinary(pEvent));
    };
    if (bFromEnd) {
        const auto it = std::find_if(m_chunks.rbegin(), m_chunks.rend(), matches);
        return it != m_chunks.rend() ? TagCast<CVerticalEventChunk>(*it) : nullptr;
    }
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(), matches);
    return it != m_chunks.end() ? TagCast<CVerticalEventChunk>(*it) : nullptr;
}

CVerticalEventChunk* CMeasure::FindVerticalEventAtTime(DWORD dwTime, BOOL bFromEnd) const
{
    const auto matches = [dwTime](const auto& pChunk) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        return pEvent != nullptr && pEvent->GetTime() == dwTime;
    };
    if (bFromEnd) {
        const auto it = std::find_if(m_chunks.rbegin(), m_chunks.rend(), matches);
        return it != m_chunks.rend() ? TagCast<CVerticalEventChunk>(*it) : nullptr;
    }
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(), matches);
    return it != m_chunks.end() ? TagCast<CVerticalEventChunk>(*it) : nullptr;
}

CVerticalEventChunk* CMeasure::FindVerticalEventAtFraction(double dFraction, BOOL bFromEnd) const
{
    return FindVerticalEventAtTime(static_cast<DWORD>(std::ceil(dFraction * GetLength())), bFromEnd);
}

CDurationChunk* CMeasure::FindNextInVoice(const CDurationChunk* pChunk, int nVoice) const
{
    return FindInVoice(pChunk, nVoice, Direction::Next);
}

CDurationChunk* CMeasure::FindPreviousInVoice(const CDurationChunk* pChunk, int nVoice) const
{
    return FindInVoice(pChunk, nVoice, Direction::Previous);
}

CDurationChunk* CMeasure::FindInVoice(const CDurationChunk* pChunk, int nVoice, Direction direction) const
{
    if (nVoice < 0 || nVoice >= VOICES)
        return nullptr;
    for (CVerticalEventChunk* pEvent =
             FindVerticalEventFrom(pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr, direction, FALSE);
         pEvent != nullptr; pEvent = FindVerticalEventFrom(pEvent, direction, FALSE)) {
        if (CDurationChunk* pVoice = pEvent->GetVoiceChunk(nVoice))
            return pVoice;
    }
    return nullptr;
}

void CMeasure::FindVoiceNeighbours(const CDurationChunk* pChunk, int nVoice, CDurationChunk*& pPrevious,
                                   CDurationChunk*& pNext) const
{
    pPrevious = FindPreviousInVoice(pChunk, nVoice);
    pNext = FindNextInVoice(pChunk, nVoice);
}

CDurationChunk* CMeasure::FindNextDurationChunk(const CDurationChunk* pChunk) const
{
    const CVerticalEventChunk* pEvent = pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr;
    if (pEvent != nullptr) {
        if (CDurationChunk* pNext = pEvent->GetNextVoiceChunk(pChunk))
            return pNext;
    } else if (pChunk != nullptr) {
        return nullptr;
    }
    const CVerticalEventChunk* pNextEvent = FindNextEventChunk(pEvent);
    return pNextEvent != nullptr ? pNextEvent->GetNextVoiceChunk(nullptr) : nullptr;
}

CDurationChunk* CMeasure::GetWholeMeasureRest() const
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    if (events.size() != 1 || events.front()->CountVoices(FALSE) != 1)
        return nullptr;
    CDurationChunk* pVoice = events.front()->GetNextVoiceChunk(nullptr);
    return IsWholeRest(pVoice) ? pVoice : nullptr;
}

int CMeasure::CountVerticalEvents() const
{
    return static_cast<int>(std::count_if(m_chunks.begin(), m_chunks.end(),
                                          [](const auto& p) { return IsA<CVerticalEventChunk>(p); }));
}

void CMeasure::CollectVerticalEvents(std::vector<CVerticalEventChunk*>& events) const
{
    for (const auto& pChunk : m_chunks) {
        if (CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            events.push_back(pEvent);
    }
}

void CMeasure::CollectHeadKeyPairs(HeadKeyPairs& pairs) const
{
    for (const auto& pChunk : m_chunks) {
        if (const auto* pEvent = TagCast<CVeBaseChunk>(pChunk))
            pEvent->CollectHeadKeyPairs(pairs);
    }
}

void CMeasure::CollectChords(std::vector<EventChord>& chords) const
{
    for (const auto& pChunk : m_chunks) {
        if (CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            chords.push_back(pEvent->BuildChord());
    }
}

int CMeasure::CountUsedVoices() const
{
    int nCount = 0;
    for (int nVoice = 0; nVoice < VOICES; ++nVoice) {
        if (HasVoice(nVoice))
            ++nCount;
    }
    return nCount;
}

BOOL CMeasure::HasVoice(int nVoice) const
{
    return std::any_of(m_chunks.begin(), m_chunks.end(), [nVoice](const auto& pChunk) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        return pEvent != nullptr && pEvent->GetVoiceChunk(nVoice) != nullptr;
    });
}

BOOL CMeasure::HasSelection(LONG tag) const
{
    return std::any_of(m_chunks.begin(), m_chunks.end(), [tag](const auto& pChunk) {
        return (Matches(pChunk.get(), tag) && pChunk->IsSelected())
               || (IsA<CVerticalEventChunk>(pChunk) && pChunk->IsPartSelected(tag));
    });
}

namespace {

// Document setting: 1 shows a clef only in the measure that holds it.
constexpr UINT PROPERTY_CLEFS = 8254;
// Document setting: measures whose voices do not fit are highlighted.
constexpr UINT PROPERTY_DISPLAY_RHYTHMIC_ERRORS = 8252;

// The staff positions a barline's hit item spans: a step above the top line
// of a five-line staff down to a step below its bottom line.
constexpr int BARLINE_ITEM_TOP = MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 9, 0);
constexpr int BARLINE_ITEM_BOTTOM = MakeStaffPosition(STAFF_STEP_BOTTOM_LINE - 1, 0);

// A sign drawn for the measure (clef, key or time signature) over its staff
// lines, from x on; answers the item's slot.
int RegisterSign(IDisplayItemPool& pool, CChunk* pSign, const CMeasure& measure, int x, int nWidth,
                 std::vector<int>& hitItems)
{
    const int nSlot = pool.NewItem(pSign, x, x + nWidth, MakeStaffPosition(measure.GetBottomStep(), 0),
                                   MakeStaffPosition(measure.GetTopStep(), 0), x);
    hitItems.push_back(nSlot);
    return nSlot;
}

} // namespace

IPropertiesOwner* CMeasure::GetDocumentSettings() const
{
    return m_pSystem != nullptr ? m_pSystem->GetDocumentSettings() : nullptr;
}

BOOL CMeasure::IsStartClefShown() const
{
    if (m_pStartClef == nullptr)
        return FALSE;
    const IPropertiesOwner* pSettings = GetDocumentSettings();
    const BOOL bWrittenOnly = pSettings != nullptr && pSettings->GetVisibleIntOr(PROPERTY_CLEFS, 0) == 1;
    return !bWrittenOnly || m_pStartClef->GetMeasure() == this;
}

BOOL CMeasure::IsPercussion() const
{
    return m_pStaff != nullptr && m_pStaff->IsPercussion();
}

BOOL CMeasure::IsTablature() const
{
    return m_pStaff != nullptr && m_pStaff->IsTablature();
}

CClefChunk* CMeasure::GetClefAt(int x) const
{
    CClefChunk* pClef = m_pStartClef;
    for (const auto& pChunk : m_chunks) {
        if (auto* pChunkClef = TagCast<CClefChunk>(pChunk))
            pClef = pChunkClef;
        if (pChunk->GetPosition() > x)
            break;
    }
    return pClef;
}

CClefChunk* CMeasure::FindClefAtStart() const
{
    for (const auto& pChunk : m_chunks) {
        auto* pClef = TagCast<CClefChunk>(pChunk);
        if (pClef != nullptr && pClef->GetPosition() == 0)
            return pClef;
    }
    return nullptr;
}

int CMeasure::GetStringPitch(int nString, int nAdd) const
{
    if (m_pStartClef != nullptr && m_pStartClef->GetKind() == CClefChunk::kindTablature)
        return nAdd + m_pStartClef->GetStringPitch(nString);
    return nAdd + CClefChunk::GetDefaultStringPitch(m_nStaffLineCount, nString);
}

int CMeasure::GetStartClefWidth(int nLineSpacing) const
{
    return IsStartClefShown() ? CClefChunk::GetWidth(nLineSpacing, FALSE) : 0;
}

BOOL CMeasure::IsLyricLineEmpty(int nLine) const
{
    return std::none_of(m_chunks.begin(), m_chunks.end(), [nLine](const auto& pChunk) {
        const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        return pEvent != nullptr && !pEvent->GetLyric(nLine).text.IsEmpty();
    });
}

void CMeasure::Draw(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems, BOOL bFirstInRow,
                    BOOL bLastInRow, const tagMeasureOffsets& offsets)
{
    m_nLastDrawnX = x;
    if (bFirstInRow && IsStartClefShown() && IsDrawable(m_pStartClef)) {
        const int nSlot = RegisterSign(pool, m_pStartClef, *this, x + offsets.nClef,
                                       CClefChunk::GetWidth(nLineSpacing, FALSE), hitItems);
        // The clef is carried over from an earlier measure.
        if (m_pStartClef->GetMeasure() != this || m_pStartClef->GetPosition() != 0) {
            CDisplayItem* pItem = pool.GetItem(nSlot);
            pItem->SetFlags(pItem->GetFlags() | INHERITED_CLEF);
        }
    }
    CKeySignatureChunk* pKey = m_pKeySignature;
    if (pKey != nullptr && (bFirstInRow || pKey->GetMeasure() == this) && IsDrawable(pKey))
        RegisterSign(pool, pKey, *this, x + offsets.nKeySignature,
                     pKey->GetWidth(nLineSpacing, pKey->GetMeasure() == this), hitItems);
    CTimeSignatureChunk* pTime = GetTimeSignature();
    if (pTime != nullptr && pTime->GetSystem() == m_pSystem && IsDrawable(pTime))
        RegisterSign(pool, pTime, *this, x + offsets.nTimeSignature, 2 * nLineSpacing, hitItems);
    for (const auto& pChunk : m_chunks) {
        if (IsDrawable(pChunk.get()))
            pChunk->LayoutInRow(pool, x, nLineSpacing, hitItems);
    }
    RegisterEventHits(pool, x, nLineSpacing, hitItems);
    if (bLastInRow)
        RegisterCourtesySigns(pool, x, nLineSpacing, hitItems, offsets);
}

void CMeasure::RegisterCourtesySigns(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems,
                                     const tagMeasureOffsets& offsets)
{
    if (m_pSystem == nullptr)
        return;
    // The line draws the measure as wide as the system's display width.
    const int nRight = x + m_pSystem->GetDisplayWidth();
    const CSystem* pNextSystem = m_pSystem->GetNext();
    CTimeSignatureChunk* pNextTime = pNextSystem != nullptr ? pNextSystem->GetTimeSignature() : nullptr;
    if (pNextTime != nullptr && pNextTime != GetTimeSignature() && pNextTime->IsCourtesy() && IsDrawable(pNextTime))
        RegisterSign(pool, pNextTime, *this, nRight - offsets.nCourtesyTime, 2 * nLineSpacing, hitItems);
    const CMeasure* pNextMeasure = GetNextInStaff();
    CKeySignatureChunk* pNextKey = pNextMeasure != nullptr ? pNextMeasure->GetKeySignature() : nullptr;
    if (pNextKey != nullptr && pNextKey != m_pKeySignature && pNextKey->IsCourtesy() && IsDrawable(pNextKey))
        RegisterSign(pool, pNextKey, *this, nRight - offsets.nCourtesyKey, pNextKey->GetWidth(nLineSpacing, TRUE),
                     hitItems);
}

void CMeasure::DrawSystemBarline(IDisplayItemPool& pool, BOOL bLeft, int x, int nLineSpacing,
                                 std::vector<int>& hitItems, BOOL /*bDraw*/, BOOL bSelected, BOOL bExtra,
                                 const tagMeasureOffsets& offsets)
{
    // The item always names the barline: a chunkless item matches no hit
    // test, and the line draws its barlines from one row's items, so
    // whether this row is the one that draws changes nothing here.
    CBarlineChunk* pBarline = GetSystemBarline(bLeft);
    if (!IsDrawable(pBarline))
        return;
    const int nLeft = bSelected ? x : x - nLineSpacing;
    const int nRight = x + nLineSpacing + (bLeft ? offsets.nBarlineExtension : 0);
    const int nSlot = pool.NewItem(pBarline, nLeft, nRight, BARLINE_ITEM_BOTTOM, BARLINE_ITEM_TOP, x);
    pool.GetItem(nSlot)->SetFlags(CDisplayItem::flagLine | (bSelected ? CDisplayItem::flagSelectedBarline : 0)
                                  | (bExtra ? CDisplayItem::flagExtraBarline : 0));
    hitItems.push_back(nSlot);
    if (bSelected && pBarline->IsStartRepeat()) {
        const int xRepeat = x + offsets.nRepeat;
        const int nRepeatSlot = pool.NewItem(pBarline, xRepeat - nLineSpacing, xRepeat + nLineSpacing,
                                             BARLINE_ITEM_BOTTOM, BARLINE_ITEM_TOP, xRepeat);
        pool.GetItem(nRepeatSlot)->SetFlags(CDisplayItem::flagRepeat | CDisplayItem::flagLine);
        hitItems.push_back(nRepeatSlot);
    }
}

void CMeasure::RegisterEventHits(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems)
{
    for (const auto& pChunk : m_chunks) {
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            pEvent->RegisterHit(pool, x, nLineSpacing, hitItems);
    }
}

void CMeasure::DrawLedgerLines(CPaintContext& context) const
{
    for (const auto& pChunk : m_chunks) {
        if (const auto* pEvent = TagCast<CVeBaseChunk>(pChunk))
            pEvent->DrawLedgerLines(context, 0);
    }
}

void CMeasure::DrawStaff(CPaintContext& context, int nFlags, const CLayoutStaffRow*, int) const
{
    if (m_pSystem == nullptr)
        return;
    const BOOL bPlain = (nFlags & DRAW_PLAIN) != 0;
    const BOOL bHighlighted = !bPlain && (m_bMeasureSelected || m_bMeasureMarked);
    BOOL bError = FALSE;
    if (!bPlain && m_bRhythmError) {
        const IPropertiesOwner* pSettings = GetDocumentSettings();
        bError = pSettings == nullptr || pSettings->GetVisibleBoolOr(PROPERTY_DISPLAY_RHYTHMIC_ERRORS, true);
    }
    const int nWidth = m_pSystem->GetDisplayWidth();
    context.DrawStaffLines(m_nStaffLineCount, m_nFirstLineStep, m_nHiddenLineMask, nWidth, m_bRepeatLast,
                           bHighlighted, bError, FALSE);
    const int nMultiRest = m_pSystem->GetMultiRest();
    if (nMultiRest > 0) {
        const int nLeft = m_pSystem->GetLayoutParam(CSystem::paramLeftIndent);
        const int nRight = nWidth - m_pSystem->GetLayoutParam(CSystem::paramRightIndent);
        context.DrawMultiRestSign((nLeft + nRight) / 2, nMultiRest);
    }
}

void CMeasure::CollectLyricText(std::vector<tagLyricLineText>& lines) const
{
    for (const auto& pChunk : m_chunks) {
        auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr || pEvent->GetLyricCount() == 0)
            continue;
        const int nCount = pEvent->GetLyricCount();
        if (lines.size() < static_cast<size_t>(nCount) + 1)
            lines.resize(static_cast<size_t>(nCount) + 1);
        for (int nLine = 0; nLine < nCount; ++nLine) {
            const tagLyric lyric = pEvent->GetLyric(nLine);
            CString strText = lyric.text;
            strText.Replace(" ", "");
            strText.Replace("|", "");
            // Extenders and hyphens carry no text of their own.
            if (strText.IsEmpty() || strText == "_" || strText == "-")
                continue;
            tagLyricLineText& line = lines[static_cast<size_t>(nLine)];
            line.strText += strText;
            line.strText += (lyric.separator == ' ' || lyric.separator == '_') ? ' ' : '|';
            line.events.push_back(pEvent);
        }
    }
}

void CMeasure::CollectUsedLyricLines(std::vector<BYTE>& flags) const
{
    for (const auto& pChunk : m_chunks) {
        const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr)
            continue;
        for (int nLine = 0; nLine < pEvent->GetLyricCount(); ++nLine) {
            if (pEvent->GetLyric(nLine).text.IsEmpty())
                continue;
            // The caller's vector may be shorter than the lines in use.
            if (flags.size() <= static_cast<size_t>(nLine))
                flags.resize(static_cast<size_t>(nLine) + 1, 0);
            flags[static_cast<size_t>(nLine)] = 1;
        }
    }
}

CBarlineChunk* CMeasure::GetSystemBarline(BOOL bLeft) const
{
    if (m_pSystem == nullptr)
        return nullptr;
    return bLeft ? m_pSystem->GetLeftBarline() : m_pSystem->GetRightBarline();
}

void CMeasure::ReorderVoices(COperationManager* pManager, BOOL bGraceOnly, BOOL bNoNeighbours)
{
    if (IsTablature())
        return;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    // Grace events follow the ordinary ones, whose order they lead into.
    if (!bGraceOnly) {
        for (CVerticalEventChunk* pEvent : events) {
            if (pEvent->GetGraceKind() == CVerticalEventChunk::graceNone)
                pEvent->ReorderVoices(pManager);
        }
    }
    for (CVerticalEventChunk* pEvent : events) {
        if (pEvent->GetGraceKind() != CVerticalEventChunk::graceNone)
            pEvent->ReorderVoices(pManager);
    }
    if (!bGraceOnly && !bNoNeighbours) {
        if (CMeasure* pNext = GetNextInStaff())
            pNext->ReorderVoices(pManager, FALSE, FALSE);
        if (CMeasure* pPrevious = GetPreviousInStaff())
            pPrevious->ReorderVoices(pManager, TRUE, FALSE);
    }
    if (m_pSystem != nullptr)
        m_pSystem->UpdateTimePositions();
    else
        UpdateTimePositions();
}

void CMeasure::ReorderVoicesHere(COperationManager* pManager)
{
    ReorderVoices(pManager, FALSE, TRUE);
}

void CMeasure::GetTieSpan(CMeasure*& pFirst, CMeasure*& pLast)
{
    // One step: the furthest system the ties of a measure's views reach,
    // by the measure of the tie's first (backwards) or second head.
    const auto step = [](const CMeasure* pMeasure, BOOL bForward) {
        int nIndex = pMeasure->GetSystemIndex();
        const int nOwn = nIndex;
        for (const auto& pChunk : pMeasure->m_chunks) {
            const auto* pView = TagCast<CTieChunk>(pChunk.get());
            const CTieChunkData* pTie = pView != nullptr ? pView->GetTie() : nullptr;
            const CNoteChunk* pHead = pTie == nullptr ? nullptr : bForward ? pTie->GetSecondNote() : pTie->GetFirstNote();
            const CMeasure* pOther = pHead != nullptr && pHead->GetStem() != nullptr ? pHead->GetStem()->GetMeasure() : nullptr;
            if (pOther == nullptr || pOther->GetSystem() == nullptr)
                continue;
            const int nOther = pOther->GetSystem()->GetIndex();
            nIndex = bForward ? std::max(nIndex, nOther) : std::min(nIndex, nOther);
        }
        return nIndex == nOwn ? -1 : nIndex;
    };
    pFirst = pLast = this;
    if (m_pStaff == nullptr)
        return;
    for (int nIndex; (nIndex = step(pFirst, FALSE)) >= 0 && m_pStaff->GetMeasure(nIndex) != nullptr;)
        pFirst = m_pStaff->GetMeasure(nIndex);
    for (int nIndex; (nIndex = step(pLast, TRUE)) >= 0 && m_pStaff->GetMeasure(nIndex) != nullptr;)
        pLast = m_pStaff->GetMeasure(nIndex);
}

int CMeasure::GetSnapTolerance() const
{
    const int nWidth = GetSystemWidth();
    if (nWidth <= 0)
        return 0;
    return static_cast<int>(std::trunc((m_nSpacingUnit * 9 / 8) / static_cast<double>(nWidth) * MEASURE_POSITION_END));
}

void CMeasure::FlipSecondAndFourthVoiceStems(COperationManager* pManager)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        for (int nVoice : {1, 3}) {
            if (auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(nVoice)))
                pStem->FlipStem(pManager, FALSE);
        }
    }
}

void CMeasure::AlignEventsTo(COperationManager* pManager, const CMeasure& other)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    // Targets first: moving re-times this measure, and the other may be it.
    std::vector<int> targets;
    for (const CVerticalEventChunk* pEvent : events)
        targets.push_back(other.TimeToPosition(pEvent->GetTime()));
    for (size_t i = 0; i < events.size(); ++i)
        events[i]->MoveTo(pManager, targets[i]);
}

// ---- Clean-up passes ----

namespace {

// Application setting: how close recognised events are joined (0 exactly
// aligned, 1 .. 4 within 1/8, 1/4, 1/2, 3/4 of a head); -1 when missing.
constexpr UINT PROPERTY_JOIN_OFFSET_VOICES = 525;

// The head width scaled by the join setting.
double ScaleJoinDistance(double dWidth, int nSetting)
{
    switch (nSetting) {
    case 0:
        return 0;
    case 1:
        return dWidth / 8;
    case 2:
        return dWidth / 4;
    case 3:
        return dWidth / 2;
    case 4:
        return dWidth * 3 / 4;
    default:
        return dWidth;
    }
}

} // namespace

void CMeasure::CleanUpRecognisedEvents(COperationManager* pManager)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->RefreshVoices();
    const IPropertiesOwner* pSettings = GetSettings();
    const int nSetting = pSettings != nullptr ? pSettings->GetVisibleInt(PROPERTY_JOIN_OFFSET_VOICES) : -1;
    if (nSetting >= 0) {
        int nSum = 0;
        int nCount = 0;
        for (const CVerticalEventChunk* pEvent : events) {
            if (IsOrdinary(pEvent))
                pEvent->SumHeadImageWidths(nSum, nCount);
        }
        const double dWidth = nCount > 0 ? static_cast<double>(nSum) / nCount : m_nLayoutLength2;
        MergeCloseEvents(static_cast<int>(ScaleJoinDistance(dWidth, nSetting) + 0.5), pManager);
    }
    CompactLyricLines();
    UpdateTimePositions();
}

void CMeasure::MergeCloseEvents(int nThreshold, COperationManager* pManager)
{
    constexpr int MAX_LINES = 5;
    if (m_nStaffLineCount > MAX_LINES)
        return;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    std::erase_if(events, [](const CVerticalEventChunk* pEvent) { return !IsOrdinary(pEvent); });
    const auto first =
        std::find_if(events.begin(), events.end(), [](const auto* pEvent) { return !pEvent->HasTablatureStem(); });
    if (first == events.end())
        return;
    CVerticalEventChunk* pTarget = *first;
    int nVoiceNumber = 1;
    for (auto it = first + 1; it != events.end(); ++it) {
        CVerticalEventChunk* pEvent = *it;
        if (!pEvent->HasVoices())
            continue;
        const LONGLONG nGap = static_cast<LONGLONG>(pEvent->GetScanLeft()) - pTarget->GetScanRight();
        if (nThreshold < nGap || !pTarget->CanMergeWith(*pEvent)) {
            pTarget = pEvent;
            nVoiceNumber = 1;
            continue;
        }
        // The markers of what begins or ends at the joining event go around
        // the event it joins, before its voices move there.
        pEvent->MoveSpannerBeginsWith(pManager, pTarget->GetPosition() - 1, FALSE, FALSE);
        pEvent->MoveSpannerEndsWith(pManager, pTarget->GetPosition() + 1, FALSE, FALSE);
        while (CDurationChunk* pVoice = pEvent->GetNextVoiceChunk(nullptr)) {
            pVoice->DetachFromVerticalEvent(FALSE);
            if (!pVoice->AttachToVerticalEvent(pTarget)) {
                pVoice->AttachToVerticalEvent(pEvent);
                break;
            }
            pVoice->SetParam(CDurationChunk::paramVoiceNumber, nVoiceNumber++);
        }
        pTarget->SortVoicesByScanLeft();
        const int nLines = std::max(pTarget->GetLyricCount(), pEvent->GetLyricCount());
        for (int nLine = 0; nLine < nLines; ++nLine) {
            const tagLyric lyric = pEvent->GetLyric(nLine);
            if (pTarget->GetLyric(nLine).empty && !lyric.empty)
                pTarget->StoreLyric(lyric, nLine);
        }
    }
    std::vector<CVerticalEventChunk*> left;
    CollectVerticalEvents(left);
    for (CVerticalEventChunk* pEvent : left) {
        if (!pEvent->HasVoices())
            DeleteMeasureChunkDirectly(pEvent);
    }
}

void CMeasure::CompactLyricLines()
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    int nLines = 0;
    for (const CVerticalEventChunk* pEvent : events)
        nLines = std::max(nLines, pEvent->GetLyricCount());
    for (int nLine = nLines - 1; nLine >= 0; --nLine) {
        if (!IsLyricLineEmpty(nLine))
            continue;
        for (CVerticalEventChunk* pEvent : events) {
            const int nCount = pEvent->GetLyricCount();
            for (int i = nLine; i + 1 < nCount; ++i) {
                tagLyric moved = pEvent->GetLyric(i + 1);
                moved.line = i;
                pEvent->StoreLyric(moved, i);
            }
            if (nLine < nCount)
                pEvent->StoreLyric(tagLyric(), nCount - 1);
        }
    }
    for (CVerticalEventChunk* pEvent : events) {
        pEvent->TrimTrailingEmptyLyrics();
        if (pEvent->GetLyricCount() > 1) {
            UpdateLyricLineCount();
            return;
        }
    }
    for (CVerticalEventChunk* pEvent : events) {
        tagLyric lyric = pEvent->GetLyric(0);
        if (pEvent->GetLyricCount() == 1 && lyric.line > 0) {
            lyric.line = 0;
            pEvent->StoreLyric(lyric, 0);
        }
    }
    UpdateLyricLineCount();
}

BOOL CMeasure::EvenOutVelocities(COperationManager* pManager, double dFraction)
{
    constexpr int MAX_VELOCITY = 127;
    if (dFraction <= 0 || dFraction >= 1)
        return FALSE;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    // Rests have no velocity to even out.
    std::erase_if(events, [](const CVerticalEventChunk* pEvent) { return pEvent->CountHeads() == 0; });
    int nHigh = 0;
    int nLow = MAX_VELOCITY;
    for (const CVerticalEventChunk* pEvent : events) {
        nHigh = std::max(nHigh, pEvent->GetAverageVelocity());
        nLow = std::min(nLow, pEvent->GetAverageVelocity());
    }
    if (nLow >= nHigh)
        return FALSE;
    const int nMiddle = (nHigh + nLow) / 2;
    BOOL bChanged = FALSE;
    for (CVerticalEventChunk* pEvent : events) {
        const int nOld = pEvent->GetAverageVelocity();
        const int nNew = std::clamp(nOld + static_cast<int>((nMiddle - nOld) * dFraction + 0.5), 0, MAX_VELOCITY);
        if (nNew != nOld) {
            pEvent->SetVelocity(pManager, nNew);
            bChanged = TRUE;
        }
    }
    return bChanged;
}

BOOL CMeasure::EvenOutTempos(COperationManager* pManager, double dFraction)
{
    constexpr int LOWEST_TEMPO = 30;
    constexpr int HIGHEST_TEMPO = 200;
    if (dFraction <= 0 || dFraction >= 1)
        return FALSE;
    std::vector<CTempoMarkChunk*> marks;
    for (const auto& pChunk : m_chunks) {
        if (auto* pMark = TagCast<CTempoMarkChunk>(pChunk))
            marks.push_back(pMark);
    }
    int nHigh = LOWEST_TEMPO;
    int nLow = HIGHEST_TEMPO;
    for (const CTempoMarkChunk* pMark : marks) {
        nHigh = std::max(nHigh, pMark->GetBeatsPerMinute());
        nLow = std::min(nLow, pMark->GetBeatsPerMinute());
    }
    if (nLow >= nHigh)
        return FALSE;
    const int nMiddle = (nHigh + nLow) / 2;
    BOOL bChanged = FALSE;
    for (CTempoMarkChunk* pMark : marks) {
        const int nOld = pMark->GetBeatsPerMinute();
        const int nNew =
            std::clamp(nOld + static_cast<int>((nMiddle - nOld) * dFraction + 0.5), LOWEST_TEMPO, HIGHEST_TEMPO);
        if (nNew != nOld) {
            pMark->SetProperties(pManager, pMark->GetBeatUnit(), pMark->GetDots(), nNew);
            bChanged = TRUE;
        }
    }
    return bChanged;
}

void CMeasure::SetDynamicsVolume(COperationManager* pManager, int nVolume, int nCode)
{
    for (const auto& pChunk : m_chunks) {
        auto* pSymbol = TagCast<CDynaSymbolChunk>(pChunk);
        if (pSymbol != nullptr && pSymbol->GetKind() == nCode)
            pSymbol->ChangeVolume(pManager, nVolume);
    }
}

void CMeasure::SetTempoSymbolTempo(COperationManager* pManager, int nTempo, int nCode)
{
    for (const auto& pChunk : m_chunks) {
        auto* pWord = TagCast<CTempoSymbolChunk>(pChunk);
        if (pWord != nullptr && pWord->GetKind() == nCode)
            pWord->ChangeTempoValue(pManager, nTempo);
    }
}

BOOL CMeasure::DeleteRubatos(COperationManager* pManager)
{
    std::vector<CMeasureChunk*> rubatos;
    for (const auto& pChunk : m_chunks) {
        if (IsA<CTempoRubatoChunk>(pChunk))
            rubatos.push_back(pChunk.get());
    }
    BOOL bDeleted = FALSE;
    for (CMeasureChunk* pRubato : rubatos) {
        if (pRubato->Delete(pManager))
            bDeleted = TRUE;
    }
    return bDeleted;
}

void CMeasure::RelinkPedals()
{
    // Collected first: relinking adds and removes companions.
    std::vector<CPedalChunk*> marks;
    std::vector<CLongPedalStepChunk*> steps;
    for (const auto& pChunk : m_chunks) {
        if (auto* pMark = TagCast<CPedalChunk>(pChunk))
            marks.push_back(pMark);
        else if (auto* pStep = TagCast<CLongPedalStepChunk>(pChunk))
            steps.push_back(pStep);
    }
    for (CPedalChunk* pMark : marks)
        pMark->UpdateVisitors();
    for (CLongPedalStepChunk* pStep : steps)
        pStep->UpdateVisitors();
}

void CMeasure::RemapTextStyles(COperationManager* pManager, const std::map<int, int>& styleMap)
{
    for (const auto& pChunk : m_chunks) {
        auto* pText = TagCast<CTextChunk>(pChunk);
        // Rehearsal marks keep their own style.
        if (pText == nullptr || IsA<CRehearsalChunk>(pText))
            continue;
        if (const auto it = styleMap.find(pText->GetText().GetKind()); it != styleMap.end())
            pText->SetStyle(pManager, it->second);
    }
}

void CMeasure::ChangeDurationParam(COperationManager* pRecorder, int nParam, int nValue, BOOL bRests, BOOL bStems)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
            if (pVoice != nullptr && ((bRests && IsA<CRestChunk>(pVoice)) || (bStems && IsA<CStemChunk>(pVoice))))
                pVoice->ChangeParam(pRecorder, nParam, nValue);
        }
    }
}

BOOL CMeasure::ResetVelocities(COperationManager* pRecorder)
{
    constexpr int DEFAULT_VELOCITY = 85;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    BOOL bChanged = FALSE;
    for (CVerticalEventChunk* pEvent : events) {
        if (pEvent->GetAverageVelocity() != DEFAULT_VELOCITY) {
            pEvent->SetVelocity(pRecorder, DEFAULT_VELOCITY);
            bChanged = TRUE;
        }
    }
    return bChanged;
}

void CMeasure::DeleteLyricLine(COperationManager* pRecorder, int nLine)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->DeleteLyricLine(pRecorder, nLine);
}

void CMeasure::InsertLyricLine(COperationManager* pRecorder, int nLine)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->InsertLyricLine(pRecorder, nLine);
}

void CMeasure::SetChunkPlacement(COperationManager* pRecorder, LONG tag, BOOL bSelectedOnly, int nPlacement)
{
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (pChunk->GetTag() == tag && (!bSelectedOnly || pChunk->IsSelected()))
            pChunk->SetPlacement(pRecorder, nPlacement);
    }
}

int CMeasure::GetChunkPlacementMin(LONG tag, BOOL bSelectedOnly) const
{
    int nMin = INT_MAX;
    for (const auto& pChunk : m_chunks) {
        if (pChunk->GetTag() == tag && (!bSelectedOnly || pChunk->IsSelected()))
            nMin = std::min(nMin, pChunk->GetPlacement());
    }
    return nMin;
}

void CMeasure::DeselectAll()
{
    for (const auto& pChunk : m_chunks)
        pChunk->Deselect();
    if (m_pKeySignature != nullptr)
        m_pKeySignature->Deselect();
    DeselectMeasure();
}

void CMeasure::CollectAll(ISelectionCollector& collector)
{
    if (CTimeSignatureChunk* pTimeSignature = GetTimeSignature())
        collector.AddChunk(pTimeSignature);
    for (const auto& pChunk : m_chunks) {
        if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk)) {
            for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
                if (CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
                    collector.AddChunk(pVoice);
            }
        } else if (!IsA<CVisitingVe>(pChunk)) {
            collector.AddChunk(pChunk.get());
        }
    }
    collector.AddMeasure(this);
}

void CMeasure::CollectSelection(ISelectionCollector& collector)
{
    if (m_bMeasureSelected) {
        CollectAll(collector);
        return;
    }
    if (CTimeSignatureChunk* pTimeSignature = GetTimeSignature(); pTimeSignature != nullptr && pTimeSignature->IsSelected())
        collector.AddChunk(pTimeSignature);
    for (const auto& pChunk : m_chunks) {
        if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk)) {
            for (CDurationChunk* pVoice : pEvent->GetSelectedVoices())
                collector.AddChunk(pVoice);
        } else if (pChunk->IsSelected() && !IsA<CVisitingVe>(pChunk)) {
            collector.AddChunk(pChunk.get());
        }
    }
}

void CMeasure::ClearMarks()
{
    for (const auto& pChunk : m_chunks)
        pChunk->ClearMarked();
    if (m_pKeySignature != nullptr)
        m_pKeySignature->ClearMarked();
    ClearMeasureMarked();
}

void CMeasure::MoveChunksTo(CMeasure* pTarget)
{
    if (pTarget == nullptr || pTarget == this)
        return;
    for (CMeasureChunk* pChunk : GetChunkSnapshot())
        pChunk->SetMeasure(pTarget);
}

int CMeasure::CountEventsWithSelection() const
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [](const auto* pEvent) { return pEvent->IsPartSelected(0); }));
}

namespace {

// Every stem of the measure's events (only selected ones with bSelected).
std::vector<CStemChunk*> CollectMeasureStems(const CMeasure& measure, BOOL bSelected)
{
    std::vector<CVerticalEventChunk*> events;
    measure.CollectVerticalEvents(events);
    std::vector<CStemChunk*> stems;
    for (CVerticalEventChunk* pEvent : events) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(nSlot));
            if (pStem != nullptr && (!bSelected || pStem->IsSelected()))
                stems.push_back(pStem);
        }
    }
    return stems;
}

} // namespace

void CMeasure::ToggleSelectedStemsParam5(COperationManager* pRecorder)
{
    for (CStemChunk* pStem : CollectMeasureStems(*this, TRUE)) {
        const int nParam = CStemChunk::paramPartialBeamSide;
        pStem->ChangeParam(pRecorder, nParam, pStem->GetParam(nParam) == 0 ? 1 : 0);
    }
}

void CMeasure::SetSelectedVoiceParams(COperationManager* pRecorder, int nParam, int nValue)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        for (CDurationChunk* pVoice : pEvent->GetSelectedVoices())
            pVoice->ChangeParam(pRecorder, nParam, nValue);
    }
}

void CMeasure::SetMatchingNoteHeadParam(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape)
{
    for (CStemChunk* pStem : CollectMeasureStems(*this, FALSE))
        pStem->SetHeadShapes(pRecorder, pModel, nShape);
}

void CMeasure::SetSelectedNoteHeadParam(COperationManager* pRecorder, int nShape)
{
    for (CStemChunk* pStem : CollectMeasureStems(*this, TRUE))
        pStem->SetHeadShapes(pRecorder, nullptr, nShape);
}

void CMeasure::ChangeSelectedArticulations(COperationManager* pRecorder, int nType, BOOL bAbove)
{
    const std::vector<CStemChunk*> stems = CollectMeasureStems(*this, TRUE);
    if (stems.empty())
        return;
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_CHANGE_ARTICULATION);
    for (CStemChunk* pStem : stems)
        pStem->SetArticulation(pRecorder, nType, bAbove);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CMeasure::ClearSelectedArticulations(COperationManager* pRecorder)
{
    const std::vector<CStemChunk*> stems = CollectMeasureStems(*this, TRUE);
    if (stems.empty())
        return;
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_CHANGE_ARTICULATION);
    for (CStemChunk* pStem : stems) {
        pStem->ChangeArticulations(pRecorder, CStemChunk::GetDefaultArticulations());
        std::vector<CSlurChunkData*> slurs;
        for (int i = 0; pStem->GetSlur(i) != nullptr; ++i)
            slurs.push_back(pStem->GetSlur(i));
        for (CSlurChunkData* pSlur : slurs)
            pSlur->Delete(pRecorder, 0);
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CMeasure::InsertTiesOnStems(COperationManager* pRecorder)
{
    const std::vector<CStemChunk*> stems = CollectMeasureStems(*this, FALSE);
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_INSERT_MULTIPLE_TIE);
    for (CStemChunk* pStem : stems)
        pStem->InsertMultipleTie(pRecorder, FALSE);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CMeasure::RefreshEventLayout()
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        ArrangeVerticalEvent(pEvent);
}

void CMeasure::SetArpeggioProperty(COperationManager* pRecorder, int nValue)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        if (CArpeggioChunk* pArpeggio = pEvent->GetArpeggio())
            pArpeggio->ChangeSpread(pRecorder, nValue & 0xFF);
    }
}

void CMeasure::SwapSelectedVoices(COperationManager* pRecorder)
{
    constexpr int ORDER_RAISE = 4;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        const std::vector<CDurationChunk*> selected = pEvent->GetSelectedVoices();
        if (selected.size() < 2)
            continue;
        CDurationChunk* pFirst = selected[0];
        CDurationChunk* pSecond = selected[1];
        const int nFirst = pFirst->GetVoiceNumber();
        const int nSecond = pSecond->GetVoiceNumber();
        if (nFirst != nSecond) {
            pFirst->ChangeParam(pRecorder, CDurationChunk::paramVoiceNumber, nSecond);
            pSecond->ChangeParam(pRecorder, CDurationChunk::paramVoiceNumber, nFirst);
        } else {
            CDurationChunk* pLeft = pSecond->GetColumnOffset() < pFirst->GetColumnOffset() ? pSecond : pFirst;
            pLeft->ChangeParam(pRecorder, CDurationChunk::paramVoiceNumber, nFirst + ORDER_RAISE);
        }
        ArrangeVerticalEvent(pEvent);
    }
}

void CMeasure::ResetTextStyle(COperationManager* pRecorder, int nStyle)
{
    RemapTextStyles(pRecorder, {{nStyle, 0}});
}

void CMeasure::SetSelectedTextStyle(COperationManager* pRecorder, int nStyle)
{
    for (const auto& pChunk : m_chunks) {
        auto* pText = TagCast<CTextChunk>(pChunk);
        // Rehearsal marks keep their own style.
        if (pText != nullptr && !IsA<CRehearsalChunk>(pText) && pText->IsSelected())
            pText->SetStyle(pRecorder, nStyle);
    }
}

int CMeasure::GetQuarterDivisions() const
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    int nDivisions = 1;
    for (CVerticalEventChunk* pEvent : events) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
                nDivisions = std::lcm(nDivisions, pVoice->GetDivisionsNeeded());
        }
    }
    return nDivisions;
}

void CMeasure::InvalidateMidiMeasure() const
{
    auto* pTrack = m_pStaff != nullptr ? static_cast<CMidiTrack*>(m_pStaff->GetSyncPartner()) : nullptr;
    if (pTrack != nullptr)
        pTrack->AddPendingUpdate(GetObjectId());
}

// ---- ZUZ record ----

namespace {

// Layout word from this version on, staff lines from 576, hidden lines
// from 580.
constexpr WORD ZUZ_VERSION_MEASURE_LAYOUT_WORD = 518;
constexpr WORD ZUZ_VERSION_MEASURE_STAFF_LINES = 576;
constexpr WORD ZUZ_VERSION_MEASURE_HIDDEN_LINES = 580;

} // namespace

void CMeasure::Write(CZuzWriter& writer, BOOL bCopy) const
{
    std::vector<CMeasureChunk*> written;
    // A copy starts with the measure's own start clef, marked or not, so
    // that what is pasted keeps its clef.
    CMeasureChunk* pOwnStartClef = nullptr;
    if (bCopy && m_pStartClef != nullptr && m_pStartClef->GetMeasure() == this) {
        pOwnStartClef = m_pStartClef;
        written.push_back(pOwnStartClef);
    }
    for (const auto& pChunk : m_chunks) {
        if (pChunk.get() != pOwnStartClef && (!bCopy || (pChunk->IsCopyMarked() && pChunk->GetTag() != TAG_META)))
            written.push_back(pChunk.get());
    }
    CKeySignatureChunk* pOwnKey = m_pKeySignature != nullptr && m_pKeySignature->GetMeasure() == this
                                          && (!bCopy || m_pKeySignature->IsCopyMarked())
                                      ? m_pKeySignature
                                      : nullptr;
    writer.BeginRecord(GetTag(), GetObjectId());
    writer.WriteInt(ObjectIdOf(m_pSystem), 4);
    writer.WriteInt(ObjectIdOf(m_pStaff), 4);
    writer.WriteInt(ObjectIdOf(pOwnKey), 4);
    writer.WriteInt(m_nLayoutLength0, 4);
    writer.WriteInt(m_nLayoutLength1, 4);
    writer.WriteInt(m_nLayoutLength2, 2);
    writer.WriteInt(m_nLayoutWord, 4);
    writer.WriteInt(m_nFirstLineStep, 4);
    writer.WriteInt(m_nStaffLineCount, 4);
    writer.WriteInt(m_nHiddenLineMask, 4);
    m_imageRegion.Write(writer);
    writer.WriteInt(m_bShown ? 1 : 0, 1);
    writer.WriteInt(m_bRepeatLast ? 1 : 0, 1);
    // The count's field holds 16 bits; ids beyond it would not be found.
    written.resize(std::min<size_t>(written.size(), ZUZ_MAX_LENGTH));
    writer.WriteInt(static_cast<int>(written.size()), 2);
    for (const CMeasureChunk* pChunk : written)
        writer.WriteInt(pChunk->GetObjectId(), 4);
    writer.EndRecord();
    for (CMeasureChunk* pChunk : written)
        pChunk->WriteRecord(writer, bCopy);
    if (pOwnKey != nullptr)
        pOwnKey->WriteRecord(writer, bCopy);
}

void CMeasure::Read(CZuzReader& reader)
{
    PrepareReferenceLists();
    GetReferenceList(SYSTEM_ID_LIST)[0] = reader.ReadInt(4);
    GetReferenceList(STAFF_ID_LIST)[0] = reader.ReadInt(4);
    GetReferenceList(KEY_SIGNATURE_ID_LIST)[0] = reader.ReadInt(4);
    m_nLayoutLength0 = reader.ReadInt(4);
    m_nLayoutLength1 = reader.ReadInt(4);
    m_nLayoutLength2 = reader.ReadInt(2);
    const WORD wVersion = reader.GetVersion();
    if (wVersion >= ZUZ_VERSION_MEASURE_LAYOUT_WORD)
        m_nLayoutWord = reader.ReadInt(4);
    if (wVersion >= ZUZ_VERSION_MEASURE_STAFF_LINES) {
        m_nFirstLineStep = reader.ReadInt(4);
        m_nStaffLineCount = reader.ReadInt(4);
    }
    if (wVersion >= ZUZ_VERSION_MEASURE_HIDDEN_LINES)
        m_nHiddenLineMask = reader.ReadInt(4);
    m_imageRegion.Read(reader);
    m_bShown = reader.ReadInt(1) != 0;
    m_bRepeatLast = reader.ReadInt(1) != 0;
    reader.ReadIntArray(GetReferenceList(CHUNK_ID_LIST));
}

void CMeasure::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    // The key signature this measure starts; the staff hands it on to the
    // measures that follow when it chains its key signatures.
    if (auto* pKeySignature = TagCast<CKeySignatureChunk>(pObject)) {
        if (pObject->GetObjectId() == GetPendingKeySignatureId() && m_pKeySignature == nullptr) {
            // Its measures hold it together from here on.
            load.Take(pKeySignature).release();
            pKeySignature->AttachMeasure(this);
        }
        return;
    }
    auto* pChunk = TagCast<CMeasureChunk>(pObject);
    if (pChunk == nullptr || !HasReference(CHUNK_ID_LIST, pChunk->GetObjectId())
        || pChunk->GetPendingMeasureId() != GetObjectId()
        || std::any_of(m_chunks.begin(), m_chunks.end(), Holds(pChunk)))
        return;
    std::unique_ptr<CMeasureChunk> pTaken = load.Take(pChunk);
    if (!pTaken)
        return;
    // Appended in list order; PostLoad sorts and times the list once
    // everything is linked.
    pTaken->SetMeasurePointer(this);
    m_chunks.push_back(std::move(pTaken));
}

int CMeasure::GetPendingKeySignatureId() const
{
    const auto& lists = GetReferenceLists();
    return lists.size() > KEY_SIGNATURE_ID_LIST && !lists[KEY_SIGNATURE_ID_LIST].empty()
               ? lists[KEY_SIGNATURE_ID_LIST][0]
               : 0;
}

void CMeasure::StoreRepeatLast(BOOL bRepeatLast)
{
    m_bRepeatLast = bRepeatLast ? 1 : 0;
    if (CMidiMeasure* pMidiMeasure = GetMidiMeasure())
        pMidiMeasure->SetRepeatLastFlag(bRepeatLast);
}

// A measure's partner is always a MIDI measure.
CMidiMeasure* CMeasure::GetMidiMeasure() const
{
    return static_cast<CMidiMeasure*>(GetSyncPartner());
}

} // namespace tv
