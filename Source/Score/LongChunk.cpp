/*
 * Ties together a spanner, its two end markers and the views that show it measure by measure.
 * Spanner and markers point at each other without owning, so attaching, detaching and destroying
 * must keep both sides in step. Edits are made as operation objects that a recorder can keep for
 * undo, and the base class offers shared steps for deleting, pasting and changing staff. A drag on
 * a view is passed to a marker, which moves itself and then has the spanner rebuild and lay out
 * its views. Loading stores ids first and turns them into pointers as the matching objects come
 * by.
 */
#include "Score/LongChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/DurationChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace tv {

namespace {

// 32767, one below the 32768 that CLongChunkEnd::MoveToX uses for a full measure width.
constexpr int VIEW_POSITION = 0x7FFF;

// The kind code of a tag ('slu' of 'slu-') with another suffix.
LONG WithSuffix(LONG tag, char suffix)
{
    // Only the low byte changes: 0x736C752D ('slu-') with '[' becomes 0x736C755B. The cast to BYTE
    // keeps a negative char from spreading its sign over the upper three bytes.
    return (tag & ~0xFF) | static_cast<BYTE>(suffix);
}

} // namespace

// Spanner data.

CLongChunkData::CLongChunkData(LONG tag, int nId) : CScoreObject(tag, nId) {}

// A marker may outlive its spanner. Without this step its own destructor would call DetachMarker
// on an object that is gone.
CLongChunkData::~CLongChunkData()
{
    for (CLongChunkEnd* pMarker : {m_pBeginMarker, m_pEndMarker}) {
        if (pMarker != nullptr)
            pMarker->SetSpannerPointer(nullptr);
    }
}

// The spanner takes the mark before its markers do. A marker hands a differing mark back to its
// spanner, and by then the two agree, so the calls do not go round in circles.
void CLongChunkData::SetCopyMark(BOOL bCopyMark)
{
    CScoreObject::SetCopyMark(bCopyMark);
    if (m_pBeginMarker != nullptr)
        m_pBeginMarker->SetCopyMark(bCopyMark);
    if (m_pEndMarker != nullptr)
        m_pEndMarker->SetCopyMark(bCopyMark);
}

BOOL CLongChunkData::MarkFromSelection()
{
    // The base setter is used on purpose: the override would clear the marks of the markers too,
    // and those are read just below.
    CScoreObject::SetCopyMark(FALSE);
    const auto marked = [](const CLongChunkEnd* pMarker) {
        const CMeasure* pMeasure = pMarker->GetMeasure();
        return (pMeasure != nullptr && pMeasure->IsSelected()) || pMarker->IsCopyMarked();
    };
    BOOL bFlag = FALSE;
    if (m_pBeginMarker != nullptr)
        bFlag = marked(m_pBeginMarker);
    if (m_pEndMarker != nullptr && marked(m_pEndMarker))
        bFlag = TRUE;
    // One marked end, or one end in a selected measure, is enough to mark the spanner and both
    // markers, so that a copy gets both ends.
    if (IsSelected() || bFlag) {
        for (CLongChunkEnd* pMarker : {m_pBeginMarker, m_pEndMarker}) {
            if (pMarker != nullptr) {
                pMarker->SetCopyMark(TRUE);
                // Set only beside a marker that exists, so a selected spanner with neither marker
                // stays unmarked and the method returns FALSE.
                CScoreObject::SetCopyMark(TRUE);
            }
        }
    }
    return IsCopyMarked();
}

void CLongChunkData::Read(CZuzReader& reader)
{
    // The lists are emptied before they are set up again, so ids stored earlier, the extra ones
    // among them, do not mix with those read now.
    ResizeReferenceLists(0);
    PrepareReferenceLists();
    // The order must stay that of WriteBody: staff, begin marker, end marker, hidden flag.
    GetReferenceList(STAFF_ID_LIST)[0] = reader.ReadInt();
    GetReferenceList(MARKER_ID_LIST)[0] = reader.ReadInt();
    GetReferenceList(MARKER_ID_LIST)[1] = reader.ReadInt();
    m_bHidden = reader.ReadByte() != 0 ? 1 : 0;
}

// Compares an object of the load with the stored ids and keeps a pointer when kind and id both
// fit. Objects that fit nothing are passed over silently.
void CLongChunkData::LinkReference(CScoreObject* pObject, CLoadedObjects&)
{
    const auto& lists = GetReferenceLists();
    // Without prepared lists there are no ids to compare with, and the indexing below would run
    // past the end.
    if (lists.size() <= MARKER_ID_LIST)
        return;
    const int nId = pObject->GetObjectId();
    if (auto* pStaff = TagCast<CStaff>(pObject)) {
        if (nId == lists[STAFF_ID_LIST][0])
            m_pStaff = pStaff;
        return;
    }
    auto* pMarker = TagCast<CLongChunkEnd>(pObject);
    if (pMarker == nullptr)
        return;
    const auto& markerIds = lists[MARKER_ID_LIST];
    // Id and suffix must agree in the same slot: a ']' marker whose id equals the stored begin id
    // is not taken as the begin.
    if ((pObject->GetTag() == MarkerTag('[') && nId == markerIds[0])
        || (pObject->GetTag() == MarkerTag(']') && nId == markerIds[1]))
        AttachMarker(pMarker);
}

BOOL CLongChunkData::IsHidden() const
{
    return m_bHidden;
}

void CLongChunkData::SetHiddenFlag(BOOL bHidden)
{
    m_bHidden = bHidden ? 1 : 0;
}

// CLongChunkEnd::MoveToX calls this and then LayoutViews after a drag, so a kind with views has
// its list renewed before widths are handed out.
void CLongChunkData::RebuildViews() {}

void CLongChunkData::LayoutViews() {}

BOOL CLongChunkData::IsComplete() const
{
    return TRUE;
}

// The marker's tag picks the slot: this spanner's kind with '[' is the begin, with ']' the end. A
// null marker or one of another kind changes nothing.
void CLongChunkData::AttachMarker(CLongChunkEnd* pMarker)
{
    if (pMarker == nullptr)
        return;
    CLongChunkEnd** ppSlot = pMarker->GetTag() == MarkerTag('[')   ? &m_pBeginMarker
                             : pMarker->GetTag() == MarkerTag(']') ? &m_pEndMarker
                                                                   : nullptr;
    if (ppSlot == nullptr)
        return;
    // A marker pushed out of its slot must forget this spanner, or it would go on reporting to it.
    // Attaching the same marker again skips this and leaves the link as it was.
    if (*ppSlot != nullptr && *ppSlot != pMarker)
        (*ppSlot)->SetSpannerPointer(nullptr);
    *ppSlot = pMarker;
    pMarker->SetSpannerPointer(this);
}

void CLongChunkData::DetachMarker(CLongChunkEnd* pMarker)
{
    // Forgotten, so that the spanner never reaches a marker that is gone.
    if (pMarker == m_pBeginMarker)
        m_pBeginMarker = nullptr;
    if (pMarker == m_pEndMarker)
        m_pEndMarker = nullptr;
}

int CLongChunkData::GetAccidental() const
{
    return 0;
}

BOOL CLongChunkData::Delete(COperationManager* pRecorder, int)
{
    return DeleteWithMarkers(pRecorder, IDS_DELETE_SYMBOL);
}

// Removes the markers first, then the spanner, inside one undo step when there is a recorder. The
// result is that of the last removal alone. The spanner may be gone on return, so callers must not
// touch it afterwards.
BOOL CLongChunkData::DeleteWithMarkers(COperationManager* pRecorder, UINT nStepId)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(nStepId);
    // Asked separately from the null test: a recorder that is present but not recording still gets
    // its paired BeginOperation and EndOperation, while the removals are done directly.
    const BOOL bHistory = IsRecording(pRecorder);
    // The braces copy both pointers before the loop starts, so the walk goes on correctly even if
    // removing a marker clears the member through DetachMarker.
    for (CLongChunkEnd* pMarker : {m_pBeginMarker, m_pEndMarker}) {
        if (pMarker == nullptr)
            continue;
        if (bHistory)
            pRecorder->RecordOperation(std::make_unique<COpLongChunkEndDel>(pMarker));
        else if (pMarker->GetMeasure() != nullptr)
            pMarker->RemoveFromMeasure(pMarker->GetMeasure(), TRUE, nullptr);
    }
    // The spanner goes as a new one is made, which undo gives its voice
    // back to. Without its markers by now: with them, a new voice would
    // collect other stems and move the end marker, unrecorded.
    if (bHistory) {
        ChangeVoice(pRecorder, -1);
        SetHidden(pRecorder, FALSE);
    } else {
        // There is nothing to restore on this path, so voice and visibility are left alone and the
        // spanner only learns that its markers went.
        OnMarkersChanged();
    }
    BOOL bResult;
    if (bHistory) {
        bResult = pRecorder->RecordOperation(std::make_unique<COpLongChunkDel>(this));
    } else {
        bResult = DeleteLongChunkDirectly(this);
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

void CLongChunkData::CollectViews(CScoreObjectList&) {}

CLongChunk* CLongChunkData::GetFirstView() const
{
    return nullptr;
}

CLongChunk* CLongChunkData::GetLastView() const
{
    return nullptr;
}

// GetSpannerElements starts here and follows GetNextElement, so null means that the spanner has no
// elements to list.
CDurationChunk* CLongChunkData::GetFirstElement() const
{
    return nullptr;
}

CDurationChunk* CLongChunkData::GetNextElement(const CDurationChunk*) const
{
    return nullptr;
}

// Sets up three lists: one staff id, two marker ids with the begin at 0 and the end at 1, and
// extra ids that grow as they are added. PendingList and CountExtraRefs take a count of three as
// the sign that this has run.
void CLongChunkData::PrepareReferenceLists()
{
    ResizeReferenceLists(3);
    GetReferenceList(STAFF_ID_LIST).resize(1);
    GetReferenceList(MARKER_ID_LIST).resize(2);
}

void CLongChunkData::WriteRecord(CZuzWriter& writer)
{
    writer.BeginRecord(GetTag(), GetObjectId());
    WriteBody(writer);
    writer.EndRecord();
}

// Order and widths are the stored format, three ids of width 4 and a flag of width 1, and Read
// depends on them.
void CLongChunkData::WriteBody(CZuzWriter& writer)
{
    writer.WriteInt(ObjectIdOf(m_pStaff), 4);
    writer.WriteInt(ObjectIdOf(m_pBeginMarker), 4);
    writer.WriteInt(ObjectIdOf(m_pEndMarker), 4);
    writer.WriteInt(m_bHidden ? 1 : 0, 1);
}

void CLongChunkData::OnMarkerMoved(COperationManager*) {}

void CLongChunkData::OnMarkersChanged() {}

BOOL CLongChunkData::HasBasePitch() const
{
    return FALSE;
}

int CLongChunkData::GetBasePitch() const
{
    return 0;
}

void CLongChunkData::SetBasePitch(int) {}

void CLongChunkData::ChangeBasePitch(COperationManager* pRecorder, int nValue)
{
    COpLongChunkBasePitchEx::Change(pRecorder, this, nValue);
}

// Index 0 is the only property with a route here. Other indexes read as 0, and SetProperty drops
// values written to them.
int CLongChunkData::GetProperty(int nIndex) const
{
    return nIndex == 0 ? GetProperty0() : 0;
}

void CLongChunkData::SetProperty(int nIndex, int nValue)
{
    if (nIndex == 0)
        SetProperty0(nValue);
}

int CLongChunkData::GetProperty0() const
{
    return 0;
}

void CLongChunkData::SetProperty0(int) {}

void CLongChunkData::ChangeProperty0(COperationManager* pRecorder, int nValue)
{
    ChangeProperty(pRecorder, 0, nValue);
}

void CLongChunkData::ChangeProperty(COperationManager* pRecorder, int nIndex, int nValue)
{
    COpLongChunkProperty::Change(pRecorder, this, nIndex, nValue);
}

// -1 means no particular voice: CopyMarkVoices lets it match whichever voice it is given, and
// CollectChunksBetweenMarkers takes it as no filter.
int CLongChunkData::GetVoice() const
{
    return -1;
}

void CLongChunkData::SetVoice(int) {}

int CLongChunkData::GetBeginOverhang(int) const
{
    return 0;
}

int CLongChunkData::GetEndOverhang(int) const
{
    return 0;
}

void CLongChunkData::ChangeVoice(COperationManager* pRecorder, int nVoice)
{
    COpLongChunkVoice::Change(pRecorder, this, nVoice);
}

// With voices 0 and 2 given, a spanner of voice 2 or -1 is marked and one of voice 1 is left as it
// was. An empty list marks nothing, and an existing mark is never cleared here.
void CLongChunkData::CopyMarkVoices(const int* pVoices, int nCount)
{
    const int nOwn = GetVoice();
    for (int i = 0; i < nCount; ++i) {
        if (nOwn == -1 || nOwn == pVoices[i])
            SetCopyMark(TRUE);
    }
}

CLongChunkData* CLongChunkData::PasteInto(CStaff*, COperationManager*, CPasteAssociationsMap*, int, int)
{
    return nullptr;
}

// Makes a copy of the spanner between the pasted counterparts of the measures its markers stand
// in. The measure checks come before CreateCopyIn, so a paste refused for its place records
// nothing.
CLongChunkData* CLongChunkData::PasteWithMarkers(CStaff* pStaff, COperationManager* pRecorder,
                                                 const CPasteAssociationsMap* pPasteMap, int nOffset)
{
    if (pStaff == nullptr || pRecorder == nullptr || pPasteMap == nullptr || m_pBeginMarker == nullptr ||
        m_pEndMarker == nullptr)
        return nullptr;
    CMeasure* pBegin = FindPastedMeasureStart(*pPasteMap, *m_pBeginMarker);
    CMeasure* pEnd = FindPastedMeasureStart(*pPasteMap, *m_pEndMarker);
    // The offset can push a position beyond its measure. CarryPastMeasureEnds then changes both
    // the measure and the position, which is passed by reference.
    int nBegin = nOffset + m_pBeginMarker->GetPosition();
    int nEnd = nOffset + m_pEndMarker->GetPosition();
    pBegin = CarryPastMeasureEnds(pBegin, nBegin);
    pEnd = CarryPastMeasureEnds(pEnd, nEnd);
    // Null here means that the source measure was not pasted or that the staff ran out of measures
    // while carrying. Ends in two different staffs are refused as well.
    if (pBegin == nullptr || pEnd == nullptr || pBegin->GetStaff() != pEnd->GetStaff())
        return nullptr;
    // An end that would come before the begin in the same measure is stretched to the measure's
    // end: begin 500 and end 200 give an end at MEASURE_POSITION_END.
    if (pEnd == pBegin && nEnd < nBegin)
        nEnd = MEASURE_POSITION_END;
    if (pEnd->GetIndexInStaff() < pBegin->GetIndexInStaff())
        return nullptr;
    CLongChunkData* pCopy = CreateCopyIn(pStaff, pRecorder);
    if (pCopy == nullptr)
        return nullptr;
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkEndCreate>(pCopy, pBegin, m_pBeginMarker->GetTag(),
                                                                     pRecorder->NextObjectId(), nBegin));
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkEndCreate>(pCopy, pEnd, m_pEndMarker->GetTag(),
                                                                     pRecorder->NextObjectId(), nEnd));
    // Properties are copied last, when the new spanner has been given both its markers.
    pCopy->CopyPropertiesFrom(pRecorder, *this);
    return pCopy;
}

// The operation hands back no pointer, so the id is drawn first and the new spanner is looked up
// by it. Null means that the staff has no such spanner afterwards. Staff and recorder must not be
// null, which both callers check.
CLongChunkData* CLongChunkData::CreateCopyIn(CStaff* pStaff, COperationManager* pRecorder) const
{
    const int nId = pRecorder->NextObjectId();
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkCreate>(pStaff, GetTag(), nId, GetCreateParam()));
    return pStaff->FindSpannerById(nId);
}

// The counterpart of PasteWithMarkers for spanners tied to two chunks. Both anchors need a pasted
// copy, otherwise nothing is created and the result is null.
CLongChunkData* CLongChunkData::PasteWithAnchors(CStaff* pStaff, COperationManager* pRecorder,
                                                 const CPasteAssociationsMap* pPasteMap, const CChunk* pFirst,
                                                 const CChunk* pSecond)
{
    if (pStaff == nullptr || pRecorder == nullptr || pPasteMap == nullptr || pFirst == nullptr || pSecond == nullptr)
        return nullptr;
    const auto counterpart = [pPasteMap](const CChunk* pAnchor) -> CChunk* {
        CScoreObject* pCopy = pPasteMap->Find(pAnchor->GetObjectId());
        // The tag must equal that of the source anchor. This is what allows the cast, since the
        // map returns a plain score object.
        return pCopy != nullptr && pCopy->GetTag() == pAnchor->GetTag() ? static_cast<CChunk*>(pCopy) : nullptr;
    };
    CChunk* pPastedFirst = counterpart(pFirst);
    CChunk* pPastedSecond = counterpart(pSecond);
    if (pPastedFirst == nullptr || pPastedSecond == nullptr)
        return nullptr;
    CLongChunkData* pCopy = CreateCopyIn(pStaff, pRecorder);
    if (pCopy == nullptr)
        return nullptr;
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pCopy, pPastedFirst));
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pCopy, pPastedSecond));
    return pCopy;
}

CMeasure* CLongChunkData::FindPastedMeasureStart(const CPasteAssociationsMap& pasteMap, const CMeasureChunk& chunk)
{
    const CMeasure* pSource = chunk.GetMeasure();
    return pSource != nullptr ? pasteMap.FindMeasure(pSource->GetObjectId(), 0) : nullptr;
}

// Writing E for MEASURE_POSITION_END, a position of 2E + 5 ends two measures further on at 5,
// while exactly E stays where it is. Past the staff's last measure the result is null, and the
// position left in nPosition has no meaning.
CMeasure* CLongChunkData::CarryPastMeasureEnds(CMeasure* pMeasure, int& nPosition)
{
    while (pMeasure != nullptr && nPosition > MEASURE_POSITION_END) {
        pMeasure = pMeasure->GetNextInStaff();
        nPosition -= MEASURE_POSITION_END;
    }
    return pMeasure;
}

void CLongChunkData::CopyPropertiesFrom(COperationManager*, const CLongChunkData&) {}

void CLongChunkData::OnVoiceChanged() {}

void CLongChunkData::RebuildMidiPartner() {}

// Brings the spanner to the staff its markers stand in by building a new one there and deleting
// this one. Nothing happens while a marker is absent or the begin marker is in no staff. The
// object may be gone on return.
void CLongChunkData::MoveToMarkersStaff(COperationManager* pRecorder)
{
    if (m_pBeginMarker == nullptr || m_pEndMarker == nullptr)
        return;
    CMeasure* pBeginMeasure = m_pBeginMarker->GetMeasure();
    CMeasure* pEndMeasure = m_pEndMarker->GetMeasure();
    CStaff* pStaff = pBeginMeasure != nullptr ? pBeginMeasure->GetStaff() : nullptr;
    if (pStaff == nullptr)
        return;
    // A spanner cannot have its ends in two staffs, so one that was torn apart is deleted instead
    // of moved.
    if (pEndMeasure == nullptr || pEndMeasure->GetStaff() != pStaff) {
        Delete(pRecorder, 0);
        return;
    }
    if (pStaff == m_pStaff)
        return;
    CObjectIdCounter* pCounter = pStaff->GetObjectIdCounter();
    if (pCounter == nullptr)
        return;
    // Ids come from the new staff's counter rather than from the recorder, which may be null here.
    const int nId = pCounter->Next();
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkCreate>(pStaff, GetTag(), nId, GetCreateParam()));
    CLongChunkData* pNew = pStaff->FindSpannerById(nId);
    if (pNew == nullptr)
        return;
    // The new spanner gets markers of its own, in the same measures and at the same positions. The
    // old ones go with the deletion below.
    for (CLongChunkEnd* pMarker : {m_pBeginMarker, m_pEndMarker}) {
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkEndCreate>(pNew, pMarker->GetMeasure(), pMarker->GetTag(),
                                                                         pCounter->Next(), pMarker->GetPosition()));
    }
    pNew->CopyPropertiesFrom(pRecorder, *this);
    // Must stay last: the loop and CopyPropertiesFrom above still read this spanner and its
    // markers.
    Delete(pRecorder, 0);
}

void CLongChunkData::MarkAnchors(BOOL) {}

void CLongChunkData::SetUncommonName(const CString&) {}

CString CLongChunkData::GetUncommonName() const
{
    return CString();
}

void CLongChunkData::ChangeUncommonName(COperationManager* pRecorder, const CString& strName)
{
    COpLongChunkUncommonName::Change(pRecorder, this, strName);
}

BOOL CLongChunkData::HasUncommonName() const
{
    return !GetUncommonName().IsEmpty();
}

BOOL CLongChunkData::IsValid() const
{
    return TRUE;
}

// Null for a spanner in no staff. CSpannerViews::Rebuild then keeps the views it can reuse but
// makes no new ones.
CObjectIdCounter* CLongChunkData::GetObjectIdCounter() const
{
    return m_pStaff != nullptr ? m_pStaff->GetObjectIdCounter() : nullptr;
}

void CLongChunkData::SetHidden(COperationManager* pRecorder, BOOL bHidden)
{
    COpHideLongChunk::ChangeInStep(pRecorder, IDS_CHANGE_CHUNK_VISIBILITY, this, bHidden);
}

void CLongChunkData::NotifyPlaybackChanged()
{
    CMidiTrack* pTrack = m_pStaff != nullptr ? m_pStaff->GetMidiTrack() : nullptr;
    if (pTrack != nullptr)
        pTrack->FlushPendingUpdates();
}

void CLongChunkData::Destroy(CScoreObjectList* pRemoved)
{
    // The views and the spanner are listed before the removal, because afterwards this object may
    // no longer exist. Treat the spanner's entry in the list as an address to compare, not as
    // something to dereference.
    if (pRemoved != nullptr) {
        CollectViews(*pRemoved);
        pRemoved->push_back(this);
    }
    // The staff owns the spanner: letting it go destroys it. One in no
    // staff is its holder's.
    if (m_pStaff != nullptr)
        m_pStaff->RemoveSpanner(this);
}

// The measures are invalidated before the track is flushed, so that the flush comes after the
// change it has to pick up.
void CLongChunkData::InvalidateNotesOf(CMidiNoteGroup& group)
{
    group.InvalidateMeasures();
    NotifyPlaybackChanged();
}

// Loosens each anchor and then removes the spanner. When recording, each link gets its own
// operation, which lets undo tie it again; otherwise the caller's function unties it. Unlike
// DeleteWithMarkers, this opens no undo step, so grouping is up to the caller.
BOOL CLongChunkData::DeleteAfterAnchors(COperationManager* pRecorder, std::initializer_list<CChunk*> anchors,
                                        const std::function<void(CChunk*)>& detach)
{
    const BOOL bHistory = IsRecording(pRecorder);
    for (CChunk* pAnchor : anchors) {
        if (pAnchor == nullptr)
            continue;
        if (bHistory)
            pRecorder->RecordOperation(std::make_unique<COpLongChunkDeassociate>(this, pAnchor));
        else
            detach(pAnchor);
    }
    return bHistory ? pRecorder->RecordOperation(std::make_unique<COpLongChunkDel>(this)) : DeleteLongChunkDirectly(this);
}

// Keeps the spanner in the staff of its anchors. With either measure null it stays as it is.
void CLongChunkData::FollowAnchors(COperationManager* pRecorder, const CMeasure* pFirst, const CMeasure* pSecond)
{
    if (pFirst == nullptr || pSecond == nullptr)
        return;
    CStaff* pStaff = pFirst->GetStaff();
    if (pSecond->GetStaff() != pStaff) {
        // Anchors in two staffs leave no staff to follow. The spanner may be gone after this call,
        // hence the immediate return.
        Delete(pRecorder, 0);
        return;
    }
    if (pStaff != nullptr && pStaff != m_pStaff)
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkChangeStaff>(this, pStaff));
}

// Prepares the lists on first use, so SetStaffRef, SetMarkerRefs and AddExtraRef can be called in
// any order without wiping one another's ids.
std::vector<int>& CLongChunkData::PendingList(size_t nList)
{
    if (GetReferenceLists().size() != 3)
        PrepareReferenceLists();
    return GetReferenceList(nList);
}

// Walks the staff from the begin marker's measure and gathers the voice chunks of the events
// between the markers, in measure order and then by voice slot. Without a begin marker the result
// is empty; without an end marker the walk runs to the staff's last measure.
std::vector<CDurationChunk*> CLongChunkData::CollectChunksBetweenMarkers(int nVoice) const
{
    std::vector<CDurationChunk*> chunks;
    CMeasure* pMeasure = m_pBeginMarker != nullptr ? m_pBeginMarker->GetMeasure() : nullptr;
    BOOL bStarted = FALSE;
    for (; pMeasure != nullptr; pMeasure = pMeasure->GetNextInStaff()) {
        for (const auto& pChunk : pMeasure->GetChunks()) {
            // Passes over what precedes the begin marker and the marker itself. The flag lives
            // outside the measure loop, so later measures are collected from their first chunk.
            if (!bStarted) {
                bStarted = pChunk.get() == m_pBeginMarker;
                continue;
            }
            if (pChunk.get() == m_pEndMarker)
                return chunks;
            const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
            if (pEvent == nullptr)
                continue;
            for (int k = 0; k < CVerticalEventChunk::VOICE_SLOTS; ++k) {
                CDurationChunk* pVoice = pEvent->GetVoiceChunk(k);
                if (pVoice != nullptr && (nVoice == -1 || nVoice == k))
                    chunks.push_back(pVoice);
            }
        }
    }
    return chunks;
}

void CLongChunkData::SetStaffRef(int nId)
{
    PendingList(STAFF_ID_LIST)[0] = nId;
}

void CLongChunkData::SetMarkerRefs(int nBeginId, int nEndId)
{
    std::vector<int>& ids = PendingList(MARKER_ID_LIST);
    ids[0] = nBeginId;
    ids[1] = nEndId;
}

void CLongChunkData::AddExtraRef(int nId)
{
    PendingList(EXTRA_ID_LIST).push_back(nId);
}

int CLongChunkData::CountExtraRefs() const
{
    const auto& lists = GetReferenceLists();
    return lists.size() == 3 ? static_cast<int>(lists[EXTRA_ID_LIST].size()) : 0;
}

LONG CLongChunkData::MarkerTag(char suffix) const
{
    return WithSuffix(GetTag(), suffix);
}

// Null when the tag is not that of spanner data, or when the factory returns nothing or an object
// of another type. Such an object is freed with pObject.
std::unique_ptr<CLongChunkData> CreateLongChunkOfKind(LONG tag, int nId, int nParam)
{
    if (!IsSpannerDataTag(tag))
        return nullptr;
    std::unique_ptr<CScoreObject> pObject = CScoreObjectFactory::Global().Create(tag, nId, nParam);
    if (!IsA<CLongChunkData>(pObject))
        return nullptr;
    // Ownership passes from one pointer type to the other here, after the type has been checked
    // above.
    return std::unique_ptr<CLongChunkData>(static_cast<CLongChunkData*>(pObject.release()));
}

// Returns TRUE even for a null spanner, so the result does not tell whether something was removed.
BOOL DeleteLongChunkDirectly(CLongChunkData* pSpanner)
{
    if (pSpanner != nullptr)
        pSpanner->Destroy(nullptr);
    return TRUE;
}

std::vector<CDurationChunk*> GetSpannerElements(const CLongChunkData& spanner)
{
    // If the links run from A to B and back to A, the result is A, B.
    std::vector<CDurationChunk*> elements;
    // A chunk listed twice would lead the link back to itself: the walk
    // ends at the first repeat.
    for (CDurationChunk* pElement = spanner.GetFirstElement();
         pElement != nullptr && std::find(elements.begin(), elements.end(), pElement) == elements.end();
         pElement = spanner.GetNextElement(pElement))
        elements.push_back(pElement);
    return elements;
}

// Creates the spanner in the start measure's staff and then its two markers. Order and range of
// the positions are not checked here, so the caller must pass a start that comes before the end.
CLongChunkData* CreateSpannerWithMarkers(COperationManager* pRecorder, LONG tag, CMeasure* pStart, int nStart,
                                         CMeasure* pEnd, int nEnd, int nParam)
{
    CStaff* pStaff = pStart != nullptr ? pStart->GetStaff() : nullptr;
    CObjectIdCounter* pCounter = pStaff != nullptr ? pStaff->GetObjectIdCounter() : nullptr;
    if (pStaff == nullptr || pEnd == nullptr || (pRecorder == nullptr && pCounter == nullptr))
        return nullptr;
    // The recorder's ids are preferred and the staff's counter serves without one. That is why the
    // test above asks for a counter only when the recorder is null.
    const auto nextId = [&] { return pRecorder != nullptr ? pRecorder->NextObjectId() : pCounter->Next(); };
    const int nId = nextId();
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkCreate>(pStaff, tag, nId, nParam));
    CLongChunkData* pSpanner = pStaff->FindSpannerById(nId);
    // Without the spanner there is nothing to attach markers to, so no marker ids are drawn.
    if (pSpanner == nullptr)
        return nullptr;
    RecordOrApply(pRecorder,
                  std::make_unique<COpLongChunkEndCreate>(pSpanner, pStart, WithSuffix(tag, '['), nextId(), nStart));
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkEndCreate>(pSpanner, pEnd, WithSuffix(tag, ']'), nextId(), nEnd));
    return pSpanner;
}

// Markers.

BOOL CLongChunkEnd::MatchesTag(LONG tag)
{
    return std::find(SPANNER_MARKER_TAGS.begin(), SPANNER_MARKER_TAGS.end(), tag) != SPANNER_MARKER_TAGS.end();
}

CLongChunkEnd::CLongChunkEnd(int nId, LONG tag) : CMeasureChunk(nId, tag) {}

// Mirrors the spanner's destructor: whichever of the two goes first clears the other's pointer, so
// they can be destroyed in either order.
CLongChunkEnd::~CLongChunkEnd()
{
    if (m_pSpanner != nullptr)
        m_pSpanner->DetachMarker(this);
}

void CLongChunkEnd::SetCopyMark(BOOL bCopyMark)
{
    CScoreObject::SetCopyMark(bCopyMark);
    // Marking one end marks the whole spanner: the marker tells the spanner, the spanner marks
    // both ends, and those find its mark already equal and stop. Without the comparison the calls
    // would never end.
    if (m_pSpanner != nullptr && m_pSpanner->IsCopyMarked() != bCopyMark)
        m_pSpanner->SetCopyMark(bCopyMark);
}

void CLongChunkEnd::Read(CZuzReader& reader)
{
    CMeasureChunk::Read(reader);
    // The spanner's id follows the base class's fields, as WriteBody writes it. The list is
    // replaced, so it holds exactly one id.
    GetReferenceList(SPANNER_ID_LIST).assign(1, reader.ReadInt());
}

void CLongChunkEnd::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    // An object whose id is in the spanner list is settled here even when its type does not fit.
    // The others go to the base class.
    if (HasReference(SPANNER_ID_LIST, pObject->GetObjectId())) {
        // The spanner must know the marker as one of its ends too, or it
        // could go without telling the marker.
        if (auto* pSpanner = TagCast<CLongChunkData>(pObject))
            pSpanner->AttachMarker(this);
        return;
    }
    CMeasureChunk::LinkReference(pObject, load);
}

void CLongChunkEnd::Draw(CPaintContext&, CDisplayItem*, int, int) {}

// Deleting one end deletes the whole spanner, this marker included. A marker without a spanner
// stays and reports FALSE.
BOOL CLongChunkEnd::Delete(COperationManager* pRecorder)
{
    return m_pSpanner != nullptr ? m_pSpanner->Delete(pRecorder, 0) : FALSE;
}

int CLongChunkEnd::GetVoice() const
{
    return m_pSpanner != nullptr ? m_pSpanner->GetVoice() : -1;
}

int CLongChunkEnd::GetToolId() const
{
    return 0;
}

BOOL CLongChunkEnd::IsSpannerEnd() const
{
    return TRUE;
}

void CLongChunkEnd::PrepareReferenceLists()
{
    CMeasureChunk::PrepareReferenceLists();
    GetReferenceList(SPANNER_ID_LIST).assign(1, 0);
}

void CLongChunkEnd::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CMeasureChunk::WriteBody(writer, bCopy);
    writer.WriteInt(ObjectIdOf(m_pSpanner), 4);
}

void CLongChunkEnd::LayoutInRow(IDisplayItemPool&, int, int, std::vector<int>&) {}

// Turns a dragged x into a position in the measure, moves the marker there and refreshes what
// depends on it.
void CLongChunkEnd::MoveToX(const IHotSpot& hotSpot, int x, int, COperationManager* pRecorder)
{
    CMeasure* pMeasure = GetMeasure();
    int nOffset = 0;
    // The width is a divisor below, so a measure that has no width yet ends the drag here.
    if (pMeasure == nullptr || pMeasure->GetLayoutWidth() <= 0 || !hotSpot.GetOffsetInMeasure(pMeasure, x, &nOffset))
        return;
    // The measure's width counts as 32768 units: with left 100 and width 400, an offset of 200
    // gives 100 / 400 * 32768 = 8192. Left of the measure the value is negative and to the right
    // it exceeds 32768. Cutting toward zero turns -0.5 into 0, which still lies in this measure.
    const double dPosition =
        std::trunc((nOffset - pMeasure->GetLayoutLeft()) / static_cast<double>(pMeasure->GetLayoutWidth()) * 32768.0);
    MoveTo(hotSpot, static_cast<int>(dPosition), pRecorder);
    // The marker has its final measure by now, which decides where views are needed. Rebuilding
    // comes before the layout, since the layout works on the list of views.
    if (m_pSpanner != nullptr) {
        m_pSpanner->RebuildViews();
        m_pSpanner->LayoutViews();
    }
    // The measure is asked for again because MoveTo may have put the marker into a neighbouring
    // one.
    if (GetMeasure() != nullptr && GetMeasure()->GetStaff() != nullptr) {
        if (CMidiTrack* pTrack = GetMeasure()->GetStaff()->GetMidiTrack())
            pTrack->FlushPendingUpdates();
    }
}

// Here the spanner's voice must itself be in the list: a voice of -1 matches only when -1 is
// passed, unlike in CLongChunkData::CopyMarkVoices. The mark then spreads to the spanner and its
// other end.
void CLongChunkEnd::CopyMarkVoices(const int* pVoices, int nCount)
{
    if (m_pSpanner == nullptr)
        return;
    const int nOwn = m_pSpanner->GetVoice();
    if (std::find(pVoices, pVoices + nCount, nOwn) != pVoices + nCount)
        SetCopyMark(TRUE);
}

BOOL CLongChunkEnd::IsBeginMarker() const
{
    return m_pSpanner != nullptr && m_pSpanner->GetBeginMarker() == this;
}

BOOL CLongChunkEnd::IsEndMarker() const
{
    return m_pSpanner != nullptr && m_pSpanner->GetEndMarker() == this;
}

// Moves the marker along with an event. Unless bAnyMeasure is set, it follows only within the
// measure it already stands in.
void CLongChunkEnd::FollowEvent(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition, BOOL bAnyMeasure,
                                BOOL bStayBehind)
{
    const BOOL bSameMeasure = GetMeasure() == pMeasure;
    if (pMeasure == nullptr || (!bAnyMeasure && !bSameMeasure))
        return;
    if (bSameMeasure) {
        // Behind means on the outer side of the event, before it for a begin marker and after it
        // for the others. With bStayBehind, a begin marker at 100 stays when the event goes to 150
        // but moves along when the event goes to 80.
        const BOOL bBehind = IsBeginMarker() ? GetPosition() <= nPosition : GetPosition() >= nPosition;
        if (GetPosition() == nPosition || (bBehind && bStayBehind))
            return;
    }
    MoveToMeasure(pRecorder, pMeasure, nPosition);
}

namespace {

// Into the neighbour measure of the staff, shown when it was hidden.
void MoveMarkerInto(CLongChunkEnd* pMarker, CMeasure* pMeasure, COperationManager* pRecorder)
{
    RecordOrApply(pRecorder, std::make_unique<COpMeasureChunkChangeMeasure>(pMarker, pMeasure));
    // A measure already shown needs nothing more. Otherwise showing it is a step of its own,
    // nested in whatever step the caller has open.
    if (pMeasure->IsShown())
        return;
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_SHOW_HIDE_MEASURE);
    COpHideMeasure::Change(pRecorder, pMeasure, TRUE);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

} // namespace

// Places the marker at a position that may lie outside its measure, then tells the spanner. It
// goes one measure at most in either direction, however far the position lies, and the row's
// outermost measures are not left.
void CLongChunkEnd::MoveTo(const IHotSpot& row, int nPosition, COperationManager* pRecorder)
{
    CMeasure* pMeasure = GetMeasure();
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    if (pStaff == nullptr)
        return;
    if (nPosition < 0 && pMeasure != row.GetRowFirstMeasure()) {
        if (CMeasure* pPrevious = pStaff->GetPreviousMeasure(pMeasure)) {
            MoveMarkerInto(this, pPrevious, pRecorder);
            // Brings the position into range without going back further. Writing E for
            // MEASURE_POSITION_END, -E - 10 ends at E - 10 in the previous measure.
            while (nPosition < 0)
                nPosition += MEASURE_POSITION_END;
        } else {
            // The staff begins here, so the marker stops at the start of its measure.
            nPosition = 0;
        }
    } else if (nPosition > MEASURE_POSITION_END && pMeasure != row.GetRowLastMeasure()) {
        if (CMeasure* pNext = pStaff->GetNextMeasure(pMeasure)) {
            MoveMarkerInto(this, pNext, pRecorder);
            while (nPosition > MEASURE_POSITION_END)
                nPosition -= MEASURE_POSITION_END;
        } else {
            // The staff ends here, so the marker stops at the end of its measure.
            nPosition = MEASURE_POSITION_END;
        }
    }
    // Keeps the two ends from crossing within one measure. A begin marker dragged to 300 with the
    // end at 200 lands at 199; an end marker dragged to 100 with the begin at 150 lands at 151.
    // Equal positions are let through. The measure is asked for afresh, as the marker may just
    // have changed it.
    if (m_pSpanner != nullptr) {
        const CLongChunkEnd* pBegin = m_pSpanner->GetBeginMarker();
        const CLongChunkEnd* pEnd = m_pSpanner->GetEndMarker();
        if (pBegin == this && pEnd != nullptr && pEnd->GetMeasure() == GetMeasure() && pEnd->GetPosition() < nPosition)
            nPosition = pEnd->GetPosition() - 1;
        else if (pEnd == this && pBegin != nullptr && pBegin->GetMeasure() == GetMeasure()
                 && pBegin->GetPosition() > nPosition)
            nPosition = pBegin->GetPosition() + 1;
    }
    COpMeasureChunkMove::Change(pRecorder, this, nPosition);
    // Told last, so that the spanner is notified after both the measure and the position have been
    // changed.
    if (m_pSpanner != nullptr)
        m_pSpanner->OnMarkerMoved(pRecorder);
}

void CLongChunkEnd::SetDataRef(int nId)
{
    // A list count other than three means that the lists are not set up yet. The id then replaces
    // the 0 that PrepareReferenceLists puts in.
    if (GetReferenceLists().size() != 3)
        PrepareReferenceLists();
    GetReferenceList(SPANNER_ID_LIST).assign(1, nId);
}

// Views.

CLongChunk::CLongChunk(int nId, LONG tag, CLongChunkData* pSpanner) : CMeasureChunk(nId, tag), m_pSpanner(pSpanner)
{
    SetPosition(VIEW_POSITION);
}

// Nothing is read or written for a view: CSpannerViews can make views anew from the positions of
// the markers.
void CLongChunk::Read(CZuzReader&) {}

void CLongChunk::WriteRecord(CZuzWriter&, BOOL) {}

BOOL CLongChunk::IsCompanion() const
{
    return TRUE;
}

BOOL CLongChunk::IsHidden() const
{
    return m_pSpanner != nullptr && m_pSpanner->IsHidden();
}

// Visibility belongs to the spanner, so hiding one view hides all of them. No recorder is passed
// on this path.
void CLongChunk::SetHiddenFlag(BOOL bHidden)
{
    if (m_pSpanner != nullptr)
        COpHideLongChunk::Change(nullptr, m_pSpanner, bHidden);
}

// Views of one spanner in several measures all give the spanner's id, so this value does not tell
// them apart. GetObjectId does.
int CLongChunk::GetId() const
{
    return m_pSpanner != nullptr ? m_pSpanner->GetObjectId() : GetObjectId();
}

BOOL CLongChunk::Delete(COperationManager* pRecorder)
{
    return m_pSpanner != nullptr ? m_pSpanner->Delete(pRecorder, 0) : FALSE;
}

void CLongChunk::SetVoice(COperationManager* pRecorder, int nVoice)
{
    if (m_pSpanner != nullptr)
        m_pSpanner->ChangeVoice(pRecorder, nVoice);
}

BOOL CLongChunk::IsIgnoredAsContent() const
{
    return TRUE;
}

BOOL CLongChunk::IsFirstView() const
{
    return m_pSpanner != nullptr && m_pSpanner->GetFirstView() == this;
}

BOOL CLongChunk::IsLastView() const
{
    return m_pSpanner != nullptr && m_pSpanner->GetLastView() == this;
}

int CLongChunk::GetHandleY() const
{
    return 0;
}

// Only the outer views get handles, the begin at the cell's left edge and the end at its right. A
// spanner within one measure has a single view, which gets both, while the views in between get
// none.
void CLongChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    if (pCell == nullptr || m_pSpanner == nullptr)
        return;
    const int nSpacing = GetMeasure() != nullptr ? GetMeasure()->GetSpacingUnit() : 0;
    if (IsFirstView())
        AddEndHotSpot(pool, rowSlots, pCell->GetX(), GetHandleY(), HOT_SPOT_BEGIN_MARKER | HOT_SPOT_BASE_PITCH,
                      m_pSpanner->GetBeginOverhang(nSpacing));
    if (IsLastView())
        AddEndHotSpot(pool, rowSlots, pCell->GetRight(), GetHandleY(), HOT_SPOT_END_MARKER | HOT_SPOT_BASE_PITCH,
                      m_pSpanner->GetEndOverhang(nSpacing));
}

// Both handles carry the base pitch bit next to their marker bit, so one drag can change the pitch
// and move an end. The bits are therefore tested separately.
void CLongChunk::MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder)
{
    if (m_pSpanner == nullptr)
        return;
    const int nNumber = hotSpot.GetSubKind();
    if ((nNumber & HOT_SPOT_BASE_PITCH) != 0)
        m_pSpanner->ChangeBasePitch(pRecorder, nValue);
    CLongChunkEnd* pMarker = (nNumber & HOT_SPOT_END_MARKER) != 0     ? m_pSpanner->GetEndMarker()
                             : (nNumber & HOT_SPOT_BEGIN_MARKER) != 0 ? m_pSpanner->GetBeginMarker()
                                                                      : nullptr;
    // The marker's move may rebuild the views, this one among them.
    if (pMarker != nullptr)
        pMarker->MoveToX(hotSpot, x - hotSpot.GetStoredOffset(), nValue, pRecorder);
}

void CLongChunk::AddEndHotSpot(IHotSpotPool& pool, std::vector<int>& rowSlots, int x, int y, int nNumber,
                               int nOffset)
{
    const int nSlot = pool.NewHotSpot(this, x, y, HOT_SPOT_KIND_VIEW, nNumber);
    // MoveToX takes this offset off again: with 12 stored, a drag to x 212 moves the marker to
    // 200.
    pool.SetStoredOffset(nSlot, nOffset);
    pool.SetFlags(nSlot, HOT_SPOT_FLAG_MOVES_ITSELF);
    rowSlots.push_back(nSlot);
}

int CLongChunk::GetBeginOverhang(int nLineSpacing) const
{
    // IsFirstView is true only with a spanner present, so the pointer needs no test of its own.
    return IsFirstView() ? m_pSpanner->GetBeginOverhang(nLineSpacing) : 0;
}

int CLongChunk::GetEndOverhang(int nLineSpacing) const
{
    return IsLastView() ? m_pSpanner->GetEndOverhang(nLineSpacing) : 0;
}

void CLongChunk::AddLineItem(IDisplayItemPool& pool, int nXOffset, int nBottom, int nTop, std::vector<int>& rowItems)
{
    // Only the last view is widened by the end overhang. With an offset of 50, begin 10, end 90
    // and overhang 6, the item runs from 60 to 146.
    const int nOverhang = GetEndOverhang(GetMeasure() != nullptr ? GetMeasure()->GetSpacingUnit() : 0);
    rowItems.push_back(pool.NewItem(this, nXOffset + m_nBeginX, nXOffset + m_nEndX + nOverhang, nBottom, nTop,
                                    nXOffset + m_nBeginX));
}

// Lets a view draw its part of a shape that runs over several measures, by giving the callback the
// extent of the whole spanner in this view's own coordinates.
void CLongChunk::DrawOverSpan(CPaintContext& context, const CDisplayItem& item, int nFlags, int nVoice,
                              const std::function<void(int nSpanStart, int nSpanEnd)>& draw)
{
    const int s = context.GetItemLineSpacing(item);
    context.PushXOrigin();
    // With an item value of 60 and a begin of 10 the origin moves by 50, so the callback can use
    // the view's own begin and end unchanged.
    context.SetXOrigin(context.GetXOrigin() + item.GetValue() - m_nBeginX);
    context.PushColor(nFlags, nVoice, 0);
    // The widths of the other views are added on both sides: a view that begins at 0 with 300
    // before it starts the span at -300.
    draw(m_nBeginX - m_nWidthBefore, m_nEndX + GetDistanceToEnd(s));
    // Colour and origin are restored in reverse order, so draw must leave both stacks as it found
    // them.
    context.PopColors(1);
    context.PopXOrigin();
}

// Width of the spanner before this view. Views after the first take off the begin overhang, while
// the first returns the stored width as it is.
int CLongChunk::GetDistanceFromStart(int nLineSpacing) const
{
    if (IsFirstView() || m_pSpanner == nullptr)
        return m_nWidthBefore;
    return m_nWidthBefore - m_pSpanner->GetBeginOverhang(nLineSpacing);
}

// With 80 after it and an overhang of 6, an inner view gets 86. The last view returns its stored
// width alone, which LayOutViewRow sets to 0.
int CLongChunk::GetDistanceToEnd(int nLineSpacing) const
{
    if (IsLastView() || m_pSpanner == nullptr)
        return m_nWidthAfter;
    return m_pSpanner->GetEndOverhang(nLineSpacing) + m_nWidthAfter;
}

CScore* CLongChunk::GetScore() const
{
    return GetMeasure() != nullptr ? GetMeasure()->GetScore() : nullptr;
}

BOOL CLongChunk::AcceptsCommonTool(DWORD dwToolFlags, int nToolId)
{
    constexpr DWORD ANY_CHUNK_FLAGS = 0x100 | 0x400 | 0x100000;
    constexpr DWORD SELECT_INSERT_FLAGS = 0x10010;
    // One bit of the first group is enough with whatever tool id. The second group needs both bits
    // and tool id 0: 0x10010 with id 0 is accepted, 0x10 alone is not.
    return (dwToolFlags & ANY_CHUNK_FLAGS) != 0 || ((dwToolFlags & SELECT_INSERT_FLAGS) == SELECT_INSERT_FLAGS && nToolId == 0);
}

// Renews the list so that it holds the views in measure order from pFirst to pLast. If views stood
// in measures 3 to 5 and the span is now 4 to 6, those of 4 and 5 are kept, 6 gets a new one and 3
// loses its view.
void CSpannerViews::Rebuild(CObjectIdCounter* pCounter, CMeasure* pFirst, const CMeasure* pLast, const Factory& make)
{
    // The old list is set aside and the member starts empty, so the order comes from the walk over
    // the measures and not from earlier edits.
    CLongChunkViewList aside = std::exchange(m_views, {});
    for (CMeasure* pMeasure = pFirst; pMeasure != nullptr; pMeasure = pMeasure->GetNextInStaff()) {
        const auto it = std::find_if(aside.begin(), aside.end(),
                                     [pMeasure](const CLongChunk* p) { return p->GetMeasure() == pMeasure; });
        if (it != aside.end()) {
            m_views.push_back(*it);
            // What is reused leaves the old list, since the rest of that list is removed at the
            // end.
            aside.erase(it);
        } else if (pCounter != nullptr) {
            // The measure takes ownership of the new view; the list keeps only a pointer to it.
            m_views.push_back(static_cast<CLongChunk*>(pMeasure->AdoptChunk(make(pCounter->Next()))));
        }
        // The last measure is compared after it has been handled, so it gets a view too. If pLast
        // never comes up, the walk runs to the staff's end.
        if (pMeasure == pLast)
            break;
    }
    // The leftovers are no longer in m_views, so a call to Forget during their removal cannot
    // disturb this loop.
    for (CLongChunk* pView : aside)
        pView->RemoveFromMeasure(pView->GetMeasure(), TRUE, nullptr);
}

// A spanner without one of its ends has no extent to show, so its views all go. The result tells
// whether a rebuild took place.
BOOL CSpannerViews::RebuildBetweenMarkers(const CLongChunkData& spanner, const Factory& make)
{
    const CLongChunkEnd* pBegin = spanner.GetBeginMarker();
    const CLongChunkEnd* pEnd = spanner.GetEndMarker();
    if (pBegin == nullptr || pEnd == nullptr) {
        RemoveAll();
        return FALSE;
    }
    Rebuild(spanner.GetObjectIdCounter(), pBegin->GetMeasure(), pEnd->GetMeasure(), make);
    return TRUE;
}

int CSpannerViews::LayoutBetweenMarkers(const CLongChunkData& spanner) const
{
    if (m_views.empty() || spanner.GetBeginMarker() == nullptr || spanner.GetEndMarker() == nullptr)
        return 0;
    return LayOutViewRow(m_views, spanner.GetBeginMarker()->GetX(), spanner.GetEndMarker()->GetX());
}

void CSpannerViews::RemoveAll()
{
    // Loops over a copy, because a view that reports to Forget while being removed would change
    // m_views under the loop.
    for (CLongChunk* pView : CLongChunkViewList(m_views))
        pView->RemoveFromMeasure(pView->GetMeasure(), TRUE, nullptr);
    m_views.clear();
}

void CSpannerViews::Forget(const CLongChunk* pView)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

void CSpannerViews::CollectInto(CScoreObjectList& objects) const
{
    objects.insert(objects.end(), m_views.begin(), m_views.end());
}

// Gives each view its extent and the widths of the spanner before and after it, and returns the
// total width. Two measures with right edges 400 and 300, begin 100 and end 120, give widths 300
// and 120, total 420, with 0 and 120 around the first view and 300 and 0 around the second.
int LayOutViewRow(const CLongChunkViewList& views, int nBeginX, int nEndX)
{
    if (views.empty())
        return 0;
    for (CLongChunk* pView : views) {
        const CMeasure* pMeasure = pView->GetMeasure();
        // Each view first covers its measure from 0 to the right edge. One without a measure gets
        // no width.
        pView->SetGeometry(0, pMeasure != nullptr ? pMeasure->GetLayoutRight() : 0);
    }
    // Each of these two calls keeps the other edge as it is, so a single view, being both front
    // and back, ends up running from nBeginX to nEndX.
    views.front()->SetGeometry(nBeginX, views.front()->GetEndX());
    views.back()->SetGeometry(views.back()->GetBeginX(), nEndX);
    // The total has to be complete before the next loop, which derives the width after each view
    // from it.
    int nTotal = 0;
    for (CLongChunk* pView : views)
        nTotal += pView->GetEndX() - pView->GetBeginX();
    int nBefore = 0;
    for (CLongChunk* pView : views) {
        const int nWidth = pView->GetEndX() - pView->GetBeginX();
        pView->SetWidths(nBefore, nTotal - nBefore - nWidth);
        nBefore += nWidth;
    }
    return nTotal;
}

} // namespace tv
