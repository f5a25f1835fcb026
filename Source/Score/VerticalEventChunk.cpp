#include "Score/BeamChunk.h"
#include "Score/VerticalEventChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ObjectTags.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TempoChunk.h"
#include "Score/ToolFlags.h"
#include "Score/ToolPaletteState.h"
#include "Score/VisitingVe.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/VerticalEventOperations.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace tv {

namespace {

// An event's own item spans every step of the staff below, its own staff
// and the staff above.
constexpr int EVENT_ITEM_BOTTOM = static_cast<int>(STAFF_REFERENCE_BELOW);
constexpr int EVENT_ITEM_TOP = MakeStaffPosition(0xFFFF, 0, STAFF_REFERENCE_ABOVE);

// The band of an event's lyric hit item, below the staff.
constexpr int LYRIC_ITEM_BOTTOM = MakeStaffPosition(STAFF_STEP_BOTTOM_LINE - 16, 0);
constexpr int LYRIC_ITEM_TOP = MakeStaffPosition(STAFF_STEP_BOTTOM_LINE - 11, 0);

// The event's drag hot spots: their kind, and their heights five staff
// spaces above the top line and below the bottom line.
constexpr int HOT_SPOT_KIND_EVENT = 2;
constexpr int EVENT_HOT_SPOT_ABOVE = 0x801200;
constexpr int EVENT_HOT_SPOT_BELOW = 0x7FF600;

// Pending list 2: the ids of the four slots, then the arpeggio's.
constexpr size_t DEPENDENT_ID_LIST = 2;
constexpr size_t ARPEGGIO_ID_ENTRY = 4;

// Tool flags of AcceptsTool.
constexpr DWORD TOOL_FLAGS_ANY_CHUNK = 0x1000 | 0x2000;

} // namespace

BOOL CVeBaseChunk::MatchesTag(LONG tag)
{
    return tag == CVerticalEventChunk::TAG || tag == TAG_VISITING_EVENT;
}

CVeBaseChunk::CVeBaseChunk(int nId, LONG tag) : CMeasureChunk(nId, tag) {}

CVeBaseChunk::~CVeBaseChunk()
{
    // Clearing the clef through the setter takes this event out of the clef's governed ones, which
    // would otherwise keep a pointer to a destroyed object.
    CVeBaseChunk::SetClef(nullptr);
}

// Sends the running accidental state through the stems of host and keeps a copy from before and
// one from after. The voices come from host, so the object that keeps the states need not be the
// one that holds the voices. The selector is handed to the stems and names the staff whose heads
// are meant.
void CVeBaseChunk::PassAccidentals(const CVerticalEventChunk& host, CAccidentalState& state, DWORD dwSelector)
{
    m_accidentalsBefore = state;
    // This loop has to finish before the respelling below starts. In a single loop, a head in slot
    // 0 would be respelled before an accidental in slot 1 had entered the state.
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        if (const auto* pStem = TagCast<CStemChunk>(host.GetVoiceChunk(nSlot)))
            pStem->ApplyAccidentalsToState(state, dwSelector);
    }
    m_accidentalsAfter = state;
    // The heads' spelling is derived from the state: it follows every change.
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        if (auto* pStem = TagCast<CStemChunk>(host.GetVoiceChunk(nSlot)))
            pStem->UpdateDiatonicNumbers(dwSelector);
    }
}

void CVeBaseChunk::SetClef(CClefChunk* pClef)
{
    // Setting the clef it already has changes nothing, so the event is not taken out of the clef's
    // list and added again.
    if (pClef == m_pClef)
        return;
    if (m_pClef != nullptr)
        m_pClef->RemoveGovernedEvent(this);
    m_pClef = pClef;
    if (pClef != nullptr)
        pClef->AddGovernedEvent(this);
}

// Tries the clef set on this event, then the one the measure starts with, then the default. The
// result is therefore not null even for an event outside a measure.
const CClefChunk* CVeBaseChunk::GetClef() const
{
    if (m_pClef != nullptr)
        return m_pClef;
    if (GetMeasure() != nullptr && GetMeasure()->GetStartClef() != nullptr)
        return GetMeasure()->GetStartClef();
    return &GetDefaultClef();
}

CVerticalEventChunk::CVerticalEventChunk(int nId) : CVeBaseChunk(nId, TAG) {}

CVerticalEventChunk::~CVerticalEventChunk()
{
    for (CVisitingVe* pVisiting : {m_pVisitingAbove, m_pVisitingBelow}) {
        if (pVisiting != nullptr)
            pVisiting->ForgetHost();
    }
    // DetachTempoLine erases from m_tempoLines, so the loop walks a copy; iterating the member
    // itself would use invalidated iterators.
    for (CTempoChunkData* pLine : std::vector<CTempoChunkData*>(m_tempoLines))
        DetachTempoLine(pLine);
    SetDynamics(nullptr);
    // The returned pointer is not kept, so the arpeggio is destroyed here, after it has been
    // detached from the event.
    ReleaseArpeggio();
    // Each voice loses its back pointer before it is destroyed, so that its destructor cannot
    // reach into an event that is already being taken apart.
    for (std::unique_ptr<CDurationChunk>& pChunk : m_voices) {
        if (pChunk == nullptr)
            continue;
        pChunk->SetVerticalEventPointer(nullptr);
        pChunk.reset();
    }
}

// The old symbol forgets the event before the new one learns of it, so at most one symbol refers
// to the event through this link. Null just detaches.
void CVerticalEventChunk::SetDynamics(CDynaSymbolChunk* pDynamics)
{
    if (pDynamics == m_pDynamics)
        return;
    if (m_pDynamics != nullptr)
        m_pDynamics->RemoveEventRef(this);
    m_pDynamics = pDynamics;
    if (pDynamics != nullptr)
        pDynamics->AddEventRef(this);
}

// There is no check for duplicates: a line attached twice is listed twice, and DetachTempoLine
// erases both entries in one call.
void CVerticalEventChunk::AttachTempoLine(CTempoChunkData* pLine)
{
    m_tempoLines.push_back(pLine);
    pLine->AddEvent(this);
}

void CVerticalEventChunk::DetachTempoLine(CTempoChunkData* pLine)
{
    std::erase(m_tempoLines, pLine);
    pLine->RemoveEvent(this);
}

// Needs a recorder even when nothing is being recorded, because the new id comes from it. The
// event is then found again by that id, which works alike for the recorded and the direct
// insertion; the result is null if the measure does not hold it.
CVerticalEventChunk* CVerticalEventChunk::Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition)
{
    if (pRecorder == nullptr || pMeasure == nullptr)
        return nullptr;
    const int nId = pRecorder->NextObjectId();
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpMeasureChunkIns>(pMeasure, TAG, nId, nPosition, 0));
    else
        InsertMeasureChunkDirectly(TAG, nId, pMeasure, nPosition, 0);
    return TagCast<CVerticalEventChunk>(pMeasure->FindChunkById(nId));
}

// Pastes this event nPositionOffset further on. A complete copy is built as an event of its own
// first; only then may its voices merge into an event that already stood close by, and a copy left
// without voices is deleted again.
void CVerticalEventChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder,
                                        CPasteAssociationsMap* pPasteMap, const CPasteOptions* pOptions,
                                        int nPositionOffset)
{
    // The offset may lead across several measures. If the end were 1000, position 900 with offset
    // 1300 would give 2200, then 1200, then 200 two measures on. A position equal to the end stays
    // in its measure, as the comparison is strict.
    int nPosition = nPositionOffset + GetPosition();
    while (pMeasure != nullptr && nPosition > MEASURE_POSITION_END) {
        nPosition -= MEASURE_POSITION_END;
        pMeasure = pMeasure->GetNextInStaff();
    }
    // Past the last measure of the staff there is nothing to paste into, so the event is dropped.
    if (pMeasure == nullptr)
        return;
    // Looked up before the insertion, since afterwards the copy itself would be the event found at
    // this position.
    CVerticalEventChunk* pNearest = pMeasure->FindVerticalEventAt(nPosition, 0);
    CVerticalEventChunk* pCopy = Insert(pRecorder, pMeasure, nPosition);
    if (pCopy == nullptr)
        return;
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pCopy);
    pCopy->SetGraceKind(pRecorder, m_nGraceKind);
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        if (CDurationChunk* pChunk = GetVoiceChunk(nSlot))
            pChunk->CopyToVerticalEvent(pCopy, nSlot, pRecorder, pPasteMap, pOptions);
    }
    if (m_pArpeggio != nullptr)
        m_pArpeggio->CopyToEvent(pCopy, pRecorder, pPasteMap);
    for (int nLine = 0; nLine < GetLyricCount(); ++nLine) {
        // An empty syllable would store nothing.
        if (!m_lyrics[static_cast<size_t>(nLine)].empty)
            pCopy->SetLyric(pRecorder, nLine, m_lyrics[static_cast<size_t>(nLine)]);
    }
    // Events of the passage itself stay apart as they stood.
    if (pNearest == nullptr || (pPasteMap != nullptr && pPasteMap->IsCopy(pNearest))
        || !CanJoinPastedCopy(*pCopy, *pNearest))
        return;
    // The merge may leave some voices behind; a copy that still holds one stays as a separate
    // event.
    pCopy->MergeVoicesInto(pRecorder, pNearest);
    if (pCopy->HasVoices())
        return;
    // The association is removed before the copy, so that the paste map does not keep pointing to
    // a deleted event.
    if (pPasteMap != nullptr)
        pPasteMap->RemoveAssociation(GetObjectId());
    pCopy->Delete(pRecorder);
}

// Called on the source event, whose arpeggio, syllables, beams and ties decide along with the two
// positions. Both events must be grace or both not, and they must stand less than one spacing unit
// apart: with a unit of 100, a distance of 99 joins and 100 does not.
BOOL CVerticalEventChunk::CanJoinPastedCopy(const CVerticalEventChunk& copy, const CVerticalEventChunk& nearest) const
{
    const CMeasure* pMeasure = copy.GetMeasure();
    if (pMeasure == nullptr || nearest.IsGrace() != IsGrace()
        || std::abs(nearest.GetPosition() - copy.GetPosition()) >= pMeasure->SpacingUnitToPosition())
        return FALSE;
    // The copy's arpeggio and syllables would go with it.
    if (m_pArpeggio != nullptr || CountSyllables() > 0)
        return FALSE;
    std::vector<CNoteBaseChunk*> heads;
    for (const auto& pChunk : m_voices) {
        if (pChunk == nullptr)
            continue;
        // One beamed voice is enough to rule the join out, and so is one tied head among those
        // collected here, whatever the other voices carry.
        if (pChunk->GetBeam() != nullptr)
            return FALSE;
        pChunk->CollectNoteHeads(heads);
    }
    return std::none_of(heads.begin(), heads.end(), [](const CNoteBaseChunk* pHead) {
        return pHead->GetTie(CNoteChunk::TIE_INCOMING) != nullptr || pHead->GetTie(CNoteChunk::TIE_OUTGOING) != nullptr;
    });
}

void CVerticalEventChunk::Deselect()
{
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->Deselect();
    }
    if (m_pArpeggio != nullptr)
        m_pArpeggio->Deselect();
    CVeBaseChunk::Deselect();
}

// Spreads the mark to each voice and the arpeggio without regard to their selection;
// MarkFromSelection is the selective way.
void CVerticalEventChunk::SetCopyMark(BOOL bCopyMark)
{
    CVeBaseChunk::SetCopyMark(bCopyMark);
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->SetCopyMark(bCopyMark);
    }
    if (m_pArpeggio != nullptr)
        m_pArpeggio->SetCopyMark(bCopyMark);
}

// Lets each part mark itself from its own selection. The event's mark and the result follow the
// voices alone, so a selected arpeggio is marked but does not mark the event.
BOOL CVerticalEventChunk::MarkFromSelection()
{
    BOOL bAnyVoice = FALSE;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr && pChunk->MarkFromSelection())
            bAnyVoice = TRUE;
    }
    if (m_pArpeggio != nullptr)
        m_pArpeggio->MarkFromSelection();
    // The base version is named on purpose: this class's own SetCopyMark would spread the mark to
    // the voices that are not selected.
    CVeBaseChunk::SetCopyMark(bAnyVoice);
    return bAnyVoice;
}

void CVerticalEventChunk::Read(CZuzReader& reader)
{
    CVeBaseChunk::Read(reader);
    m_nGraceKind = reader.ReadByte();
    for (int& nId : GetReferenceList(DEPENDENT_ID_LIST))
        nId = reader.ReadInt();
    // A one-byte count limits the allocation below to 255 syllables. When the reader cannot supply
    // that many bytes, the lyrics stay as they were.
    const BYTE nCount = reader.ReadByte();
    // Every syllable takes at least one byte.
    if (!reader.Require(nCount))
        return;
    m_lyrics.assign(nCount, tagLyric());
    for (tagLyric& lyric : m_lyrics)
        lyric.Read(reader);
}

// Enters an id as Read would, for LinkReference to resolve later. A slot outside the range is
// ignored.
void CVerticalEventChunk::SetPendingVoiceId(int nId, int nSlot)
{
    // The lists are prepared just when they are not there yet, because preparing them again would
    // zero the ids already entered.
    if (GetReferenceLists().size() != 3)
        PrepareReferenceLists();
    if (nSlot >= 0 && nSlot < VOICE_SLOTS)
        GetReferenceList(DEPENDENT_ID_LIST)[static_cast<size_t>(nSlot)] = nId;
}

void CVerticalEventChunk::SetPendingArpeggioId(int nId)
{
    if (GetReferenceLists().size() != 3)
        PrepareReferenceLists();
    GetReferenceList(DEPENDENT_ID_LIST)[ARPEGGIO_ID_ENTRY] = nId;
}

// Takes a loaded object over from load if a pending id names it and its place is still free. When
// the ids are present, a duration chunk is dealt with here completely and does not reach the base;
// other objects go on to it, the arpeggio included.
void CVerticalEventChunk::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    const auto& lists = GetReferenceLists();
    const BOOL bHasIds = lists.size() > DEPENDENT_ID_LIST && lists[DEPENDENT_ID_LIST].size() > ARPEGGIO_ID_ENTRY;
    const int nId = pObject->GetObjectId();
    if (auto* pChunk = TagCast<CDurationChunk>(pObject); bHasIds && pChunk != nullptr) {
        // One owner, one slot: a chunk already held here or by another event
        // stays where it is.
        if (std::any_of(m_voices.begin(), m_voices.end(), Holds(pChunk))
            || (pChunk->GetVerticalEvent() != nullptr && pChunk->GetVerticalEvent() != this))
            return;
        const std::vector<int>& ids = lists[DEPENDENT_ID_LIST];
        for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
            // Filling a slot ends the search, so an id listed twice still gives the chunk a single
            // place: ids {7, 7, 0, 0} put chunk 7 into slot 0 and leave slot 1 empty.
            if (ids[static_cast<size_t>(nSlot)] == nId && m_voices[static_cast<size_t>(nSlot)] == nullptr) {
                std::unique_ptr<CDurationChunk> pTaken = load.Take(pChunk);
                // Without ownership nothing may be linked, so the slot stays empty and the chunk's
                // back pointer is left alone.
                if (!pTaken)
                    return;
                m_voices[static_cast<size_t>(nSlot)] = std::move(pTaken);
                pChunk->SetVerticalEventPointer(this);
                pChunk->SetVoiceSlot(nSlot);
                return;
            }
        }
        return;
    }
    // The arpeggio follows the same rule of one owner: it must not belong to an event yet, and
    // this event must not have one. AdoptArpeggio then sets the back pointer.
    if (auto* pArpeggio = TagCast<CArpeggioChunk>(pObject);
        bHasIds && pArpeggio != nullptr && m_pArpeggio == nullptr && pArpeggio->GetVerticalEvent() == nullptr
        && lists[DEPENDENT_ID_LIST][ARPEGGIO_ID_ENTRY] == nId) {
        if (std::unique_ptr<CArpeggioChunk> pTaken = load.Take(pArpeggio))
            AdoptArpeggio(std::move(pTaken));
    }
    CVeBaseChunk::LinkReference(pObject, load);
}

// Voices alone decide, so an event that still has syllables or an arpeggio but no voice is removed
// as well.
BOOL CVerticalEventChunk::RemoveIfEmpty(COperationManager*, CScoreObjectList* pRemoved)
{
    if (HasVoices() || GetMeasure() == nullptr)
        return FALSE;
    // The removal is asked to delete the event too, so no member may be used after this call.
    RemoveFromMeasure(GetMeasure(), TRUE, pRemoved);
    return TRUE;
}

void CVerticalEventChunk::CollectInto(CScoreObjectList& objects)
{
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->CollectInto(objects);
    }
    // The arpeggio is written with the event, so it is numbered with it.
    if (m_pArpeggio != nullptr)
        m_pArpeggio->CollectInto(objects);
    CVeBaseChunk::CollectInto(objects);
}

// Offers two handles at the cell's x, one above the staff and one below, and links them as
// partners. Without a cell there is no x to place them at, so none are made.
void CVerticalEventChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    if (pCell == nullptr)
        return;
    const int x = pCell->GetX();
    const int nAbove = pool.NewHotSpot(this, x, EVENT_HOT_SPOT_ABOVE, HOT_SPOT_KIND_EVENT, HOT_SPOT_POSITION);
    const int nBelow = pool.NewHotSpot(this, x, EVENT_HOT_SPOT_BELOW, HOT_SPOT_KIND_EVENT, HOT_SPOT_POSITION);
    rowSlots.push_back(nAbove);
    rowSlots.push_back(nBelow);
    pool.LinkPartners(nAbove, nBelow);
}

void CVerticalEventChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode)
{
    if (nMode == 0)
        return;
    // A marked event shows its voices marked.
    const int nVoiceFlags = (nFlags & 2) != 0 ? nFlags | 4 : nFlags;
    // The added bit reaches the voices only if bit 2 is set: nFlags 3 becomes 7 for them, while 1
    // stays 1.
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->Draw(context, pItem, nVoiceFlags, nMode);
    }
}

int CVerticalEventChunk::GetToolId() const
{
    return 0;
}

// Takes the event down in one operation: voices first, then the values that re-creation would
// lose, the arpeggio, and the event itself last. Undone in reverse, the event is back before the
// parts that need it.
BOOL CVerticalEventChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_VERTICAL_EVENT);
    m_bDeletingVoices = TRUE;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->Delete(pRecorder);
    }
    m_bDeletingVoices = FALSE;
    if (IsRecording(pRecorder)) {
        // Re-creating the event brings back neither its grace kind nor its
        // lyrics: their current values go into the step for undo.
        pRecorder->RecordOperation(std::make_unique<COpVeGrace>(this, graceNone));
        for (int nLine = 0; nLine < GetLyricCount(); ++nLine) {
            pRecorder->BeginOperation(IDS_SET_LYRIC);
            pRecorder->RecordOperation(std::make_unique<COpVeLyric>(this, nLine, GetLyric(nLine)));
            pRecorder->EndOperation();
        }
    }
    if (m_pArpeggio != nullptr)
        m_pArpeggio->Delete(pRecorder);
    // The operation opened at the top is closed only where there is a recorder that opened it. The
    // event may be gone after either branch, so nothing below reads a member.
    if (pRecorder != nullptr) {
        CVeBaseChunk::Delete(pRecorder);
        pRecorder->EndOperation();
    } else {
        DeleteMeasureChunkDirectly(this);
    }
    return TRUE;
}

BOOL CVerticalEventChunk::HasContent() const
{
    return HasVoices();
}

CChunk* CVerticalEventChunk::FindChildById(int nId)
{
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr && pChunk->GetObjectId() == nId)
            return pChunk.get();
    }
    return m_pArpeggio != nullptr && m_pArpeggio->GetObjectId() == nId ? m_pArpeggio.get() : nullptr;
}

// Insert tools are judged by kind. The tempo change tools always fit, lyrics need a non-grace
// event on a normal staff or on none, and notes and rests need a free voice slot. An insert tool
// that matches none of these cases is not refused outright but falls through to the general flags
// at the end.
BOOL CVerticalEventChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return FALSE;
    const BOOL bGrace = m_nGraceKind != graceNone;
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0) {
        if (nToolId == TOOL_RITENUTO || nToolId == TOOL_ACCELERANDO || nToolId == TOOL_DECELERANDO)
            return TRUE;
        if (nToolId == TOOL_LYRIC) {
            const CStaff* pStaff = GetStaff();
            return !bGrace && (pStaff == nullptr || pStaff->GetKind() == CStaff::kindNormal);
        }
        // A grace event takes eighths to 32nds, any other event the full range from breve to
        // 128th. Rests are left to the later test, which turns a grace event down.
        const BOOL bNoteTool = bGrace ? nToolId >= TOOL_NOTE_EIGHTH && nToolId <= TOOL_NOTE_32ND
                                      : nToolId >= TOOL_NOTE_BREVE && nToolId <= TOOL_NOTE_128TH;
        if (bNoteTool)
            return CountVoices(FALSE) < VOICE_SLOTS;
        if (nToolId >= TOOL_REST_BREVE && nToolId <= TOOL_REST_128TH)
            return !bGrace && CountVoices(FALSE) < VOICE_SLOTS;
    }
    return (dwToolFlags & TOOL_FLAGS_ANY_CHUNK) != 0;
}

// In a copy, a voice without a copy mark gets no record here, and WriteBody writes 0 in its slot,
// so the copy holds no voice id that lacks a record.
void CVerticalEventChunk::WriteDependents(CZuzWriter& writer, BOOL bCopy)
{
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr && (!bCopy || pChunk->IsCopyMarked()))
            pChunk->WriteRecord(writer, bCopy);
    }
    if (m_pArpeggio != nullptr && (!bCopy || m_pArpeggio->IsCopyMarked()))
        m_pArpeggio->WriteRecord(writer, bCopy);
}

void CVerticalEventChunk::PrepareReferenceLists()
{
    CVeBaseChunk::PrepareReferenceLists();
    // Five zeros, four for the voice slots and one for the arpeggio. Read fills the list by
    // walking it, so this size also fixes how many ids it takes from the stream.
    GetReferenceList(DEPENDENT_ID_LIST).assign(ARPEGGIO_ID_ENTRY + 1, 0);
}

BOOL CVerticalEventChunk::IsSelectedDeep() const
{
    return IsPartSelected(0);
}

void CVerticalEventChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CVeBaseChunk::WriteBody(writer, bCopy);
    // The order of the fields from here on has to match Read: grace kind, voice ids, arpeggio id,
    // syllable count, syllables.
    writer.WriteValue(&m_nGraceKind, 1);
    for (const auto& pChunk : m_voices) {
        // An empty slot is written as 0 and not skipped, because the place in the sequence is what
        // tells LinkReference the slot.
        const int nId = pChunk != nullptr && (!bCopy || pChunk->IsCopyMarked()) ? pChunk->GetObjectId() : 0;
        writer.WriteValue(&nId, 4);
    }
    const int nArpeggioId = m_pArpeggio != nullptr ? m_pArpeggio->GetObjectId() : 0;
    writer.WriteValue(&nArpeggioId, 4);
    // The count byte holds the low 8 bits, and that many syllables follow.
    const BYTE nCount = static_cast<BYTE>(m_lyrics.size());
    writer.WriteValue(&nCount, 1);
    for (size_t i = 0; i < nCount; ++i)
        m_lyrics[i].Write(writer);
}

void CVerticalEventChunk::ClearMarkedAll()
{
    ClearMarked();
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->ClearMarked();
    }
    if (m_pArpeggio != nullptr)
        m_pArpeggio->ClearMarked();
}

BOOL CVerticalEventChunk::RemoveFromMeasure(CMeasure* pMeasure, BOOL bDelete, CScoreObjectList* pRemoved)
{
    // The voices leave along with the event, so the caller's list gets them too, but only if the
    // event really stands in pMeasure.
    if (pRemoved != nullptr && pMeasure != nullptr && pMeasure == GetMeasure()) {
        for (const auto& pChunk : m_voices) {
            if (pChunk != nullptr)
                pRemoved->push_back(pChunk.get());
        }
    }
    // Each takes its link down as it goes.
    for (CVisitingVe* pVisiting : {m_pVisitingAbove, m_pVisitingBelow}) {
        // The braces above copied both pointers, so the loop is not disturbed when
        // ForgetVisitingEvent clears the members meanwhile.
        if (pVisiting != nullptr)
            DeleteMeasureChunkDirectly(pVisiting);
    }
    return CVeBaseChunk::RemoveFromMeasure(pMeasure, bDelete, pRemoved);
}

void CVerticalEventChunk::SetPosition(int nPosition)
{
    const CBeamOrderGuard beams(this);
    CVeBaseChunk::SetPosition(nPosition);
    for (CVisitingVe* pVisiting : {m_pVisitingBelow, m_pVisitingAbove}) {
        if (pVisiting != nullptr)
            pVisiting->MoveTo(nullptr, nPosition);
    }
}

// Collects the beams of the event's voices whose stems are in order, so that a beam already out of
// order is not rearranged by a move. A chunk that is no event gives a guard that does nothing.
CBeamOrderGuard::CBeamOrderGuard(const CMeasureChunk* pChunk)
{
    const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
    if (pEvent == nullptr)
        return;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
        CBeamChunkData* pBeam = pVoice != nullptr ? pVoice->GetBeam() : nullptr;
        if (pBeam != nullptr && pBeam->HasStemsInOrder())
            m_beams.push_back(pBeam);
    }
}

// The guard holds bare pointers, so the beams must outlive it. A beam that runs through two voices
// of the event is listed and sorted twice, with the same result.
CBeamOrderGuard::~CBeamOrderGuard()
{
    for (CBeamChunkData* pBeam : m_beams)
        pBeam->SortStems();
}

void CVerticalEventChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems)
{
    const int x = nXOffset + GetX();
    // The slot number is kept, and the item fetched only after the voices and the arpeggio have
    // added theirs, because the pool may move its items as it grows.
    const int nSlot = pool.NewItem(this, x, x + 1, EVENT_ITEM_BOTTOM, EVENT_ITEM_TOP, x);
    for (const auto& pChunk : m_voices) {
        if (!IsDrawable(pChunk.get()))
            continue;
        // Chunks side by side stand their column offset (in quarter head
        // widths) right of the event.
        pChunk->AddHitAreas(pool, nWidth, nXOffset + pChunk->GetColumnOffset() * nWidth / 4, rowItems);
    }
    if (m_pArpeggio != nullptr)
        m_pArpeggio->LayoutInRow(pool, x, nWidth, rowItems);
    // The event's column is at least a head column wide.
    CDisplayItem* pItem = pool.GetItem(nSlot);
    // With nWidth 16, a grace event gets at least 9 and any other event at least 18.
    const int nMinimum = m_nGraceKind != graceNone ? nWidth * 9 / 16 : nWidth * 9 / 8;
    const int nLeft = pItem->GetLeft() - 1;
    // The column grows to the right only. At x 100 and nWidth 16 the item made from 100 to 101
    // gets its left edge at 99, and its right edge becomes the larger of 102 and 117.
    const int nRight = std::max(pItem->GetRight() + 1, nLeft + nMinimum);
    pItem->SetItem(this, nLeft, pItem->GetTop() - 1, nRight, pItem->GetBottom() + 1, x);
    rowItems.push_back(nSlot);
}

void CVerticalEventChunk::RegisterHit(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems)
{
    // The lyric area starts a little to the right of the event: 9 units for a line spacing of 16.
    const int nX = x + GetX() + nLineSpacing * 9 / 16;
    const int nSlot = pool.NewItem(this, nX, nX + 1, LYRIC_ITEM_BOTTOM, LYRIC_ITEM_TOP, nX);
    // The flag tells a hit in the lyric band from a hit on the event's ordinary item, as both
    // items name this event.
    pool.GetItem(nSlot)->SetFlags(CDisplayItem::flagLyric);
    hitItems.push_back(nSlot);
}

// Returns TRUE only if nPosition can be taken exactly as asked. Otherwise pAdjusted, which may be
// null, receives the position offered instead, which can be the current one.
BOOL CVerticalEventChunk::CanMoveTo(int nPosition, int* pAdjusted, int)
{
    int nProposal = nPosition;
    BOOL bAccepted = CanMoveEventTo(nPosition, &nProposal);
    // The events of the arpeggio's chain stay in one column with this one.
    if (m_pArpeggio != nullptr) {
        // The chain has the last word in both cases. If it refuses the requested position, or the
        // one already corrected for this event's neighbours, the offer falls back to where the
        // event stands; no further compromise is searched for.
        if (bAccepted && !m_pArpeggio->CanChainMoveTo(nPosition, TRUE, TRUE)) {
            bAccepted = FALSE;
            nProposal = GetPosition();
        } else if (!bAccepted && !m_pArpeggio->CanChainMoveTo(nProposal, TRUE, TRUE)) {
            nProposal = GetPosition();
        }
    }
    if (pAdjusted != nullptr)
        *pAdjusted = nProposal;
    return bAccepted;
}

// Checks the move against this event's own neighbours and clefs, without the arpeggio. Each
// obstacle in the way replaces the proposal and turns the answer to FALSE, so the later checks
// work on the already corrected value.
BOOL CVerticalEventChunk::CanMoveEventTo(int nPosition, int* pAdjusted)
{
    const CMeasure* pMeasure = GetMeasure();
    const int nCurrent = GetPosition();
    const int nSpacing = pMeasure != nullptr ? pMeasure->SpacingUnitToPosition() : 0;
    // Events keep one and a quarter spacing units apart, 125 for a unit of 100. The minimum of 1
    // keeps them from sharing a position when the unit is 0, as it is without a measure.
    const int nGap = std::max(nSpacing + nSpacing / 4, 1);
    int nProposal = std::max(nPosition, 1);
    BOOL bAccepted = nPosition >= 1;
    const auto propose = [&](int nValue) {
        nProposal = nValue;
        bAccepted = FALSE;
    };

    const LONG clef = CClefChunk::TAG;
    const auto* pPrevious =
        pMeasure != nullptr ? TagCast<CVerticalEventChunk>(pMeasure->FindPreviousChunkByTag(this, TAG)) : nullptr;
    const auto* pNext =
        pMeasure != nullptr ? TagCast<CVerticalEventChunk>(pMeasure->FindNextChunkByTag(this, TAG)) : nullptr;
    // Accidentals stand to the left of their event, so this event's widen the gap before it, and
    // the next event's widen the gap after. With a unit of 100 and an accidental space of 2, the
    // gap before is 125 + 50 = 175.
    const int nGapBefore = nGap + GetAccidentalSpace() * nSpacing / 4;
    const int nGapAfter = nGap + (pNext != nullptr ? pNext->GetAccidentalSpace() * nSpacing / 4 : 0);
    int nLower = pPrevious != nullptr ? pPrevious->GetPosition() + nGapBefore : 0;
    // Without a next event the measure's right edge bounds the move: a
    // position, not the layout's x of that edge.
    int nUpper = pNext != nullptr ? pNext->GetPosition() - nGapAfter : MEASURE_POSITION_END;
    // Where the neighbours are too close together for both gaps, both limits collapse to the
    // current position, so keeping clear of one neighbour does not push the event into the other.
    if (nUpper < nLower) {
        nLower = nCurrent;
        nUpper = nCurrent;
    }
    if (nProposal > nCurrent) {
        // With the event at 500, the next one at 700 and a gap of 125, a request for 600 is
        // refused and 575 offered.
        if (pNext != nullptr && pNext->GetPosition() - nGapAfter < nProposal)
            propose(std::max(nLower, pNext->GetPosition() - nGapAfter));
        const CMeasureChunk* pClef = pMeasure != nullptr ? pMeasure->FindNextChunkByTag(this, clef) : nullptr;
        // A clef at position 0 is no obstacle. One further on cuts the proposal back in the same
        // way, though not to the left of the current position.
        if (pClef != nullptr && pClef->GetPosition() != 0 && pClef->GetPosition() - nGapAfter < nProposal)
            propose(std::max(nCurrent, pClef->GetPosition() - nGapAfter));
    }
    // This is no else branch, because a move to the right can end up here. With the event at 500,
    // the next at 600 and a gap of 125, the proposal was cut back to 475, so the clef on the left
    // has to be checked as well.
    if (nProposal < nCurrent) {
        if (pPrevious != nullptr && pPrevious->GetPosition() + nGapBefore > nProposal)
            propose(std::min(nUpper, pPrevious->GetPosition() + nGapBefore));
        const CMeasureChunk* pClef = pMeasure != nullptr ? pMeasure->FindPreviousChunkByTag(this, clef) : nullptr;
        if (pClef != nullptr && pClef->GetPosition() != 0 && pClef->GetPosition() + nGapBefore > nProposal)
            propose(std::min(nCurrent, pClef->GetPosition() + nGapBefore));
    }
    if (pAdjusted != nullptr)
        *pAdjusted = nProposal;
    return bAccepted;
}

void CVerticalEventChunk::MoveTo(COperationManager* pRecorder, int nPosition)
{
    // A marker moved past the event would drop its voices from the spanner
    // when the spanner collects its elements again: the markers on the side
    // the event moves to go first, the others after it.
    const BOOL bRight = nPosition > GetPosition();
    // Going from 100 to 200, the end markers move to 201, then the event, then the begin markers
    // to 199, so the event lies between its markers throughout.
    if (bRight)
        MoveSpannerEndsWith(pRecorder, nPosition + 1, FALSE, FALSE);
    else
        MoveSpannerBeginsWith(pRecorder, nPosition - 1, FALSE, FALSE);
    // An arpeggio moves the events of its chain together, this one among them, so the event must
    // not be moved separately as well.
    if (m_pArpeggio != nullptr)
        m_pArpeggio->MoveChainTo(pRecorder, nPosition, TRUE, TRUE);
    else
        MoveWithVisitingEvents(pRecorder, nPosition);
    if (bRight)
        MoveSpannerBeginsWith(pRecorder, nPosition - 1, FALSE, FALSE);
    else
        MoveSpannerEndsWith(pRecorder, nPosition + 1, FALSE, FALSE);
}

void CVerticalEventChunk::MoveWithVisitingEvents(COperationManager* pRecorder, int nPosition)
{
    // The base move is called by name, since this class's MoveTo would start on the markers and
    // the arpeggio's chain once more.
    CVeBaseChunk::MoveTo(pRecorder, nPosition);
}

void CVerticalEventChunk::MoveSpannerBeginsWith(COperationManager* pRecorder, int nPosition, BOOL bAnyMeasure,
                                                BOOL bForce)
{
    MoveSpannerMarkersWith(pRecorder, Direction::Previous, nPosition, bAnyMeasure, bForce);
}

void CVerticalEventChunk::MoveSpannerEndsWith(COperationManager* pRecorder, int nPosition, BOOL bAnyMeasure,
                                              BOOL bForce)
{
    MoveSpannerMarkersWith(pRecorder, Direction::Next, nPosition, bAnyMeasure, bForce);
}

// Puts the markers where MoveTo leaves them, one position before and one after the event, without
// moving the event itself.
void CVerticalEventChunk::FollowSpannerMarkers(COperationManager* pRecorder)
{
    MoveSpannerBeginsWith(pRecorder, GetPosition() - 1, FALSE, FALSE);
    MoveSpannerEndsWith(pRecorder, GetPosition() + 1, FALSE, FALSE);
}

void CVerticalEventChunk::MoveSpannerMarkersWith(COperationManager* pRecorder, Direction side, int nPosition,
                                                 BOOL bAnyMeasure, BOOL bForce)
{
    const BOOL bBegins = side == Direction::Previous;
    for (const auto& pChunk : m_voices) {
        if (pChunk == nullptr)
            continue;
        if (bBegins)
            pChunk->MoveSpannerBegins(pRecorder, nPosition, bAnyMeasure, bForce);
        else
            pChunk->MoveSpannerEnds(pRecorder, nPosition, bAnyMeasure, bForce);
    }
    // Walks a copy, because a marker that moves can make its line collect its events anew and so
    // change m_tempoLines.
    for (CTempoChunkData* pLine : std::vector<CTempoChunkData*>(m_tempoLines)) {
        // A line's marker follows only the outermost event on its side; moving an event in the
        // middle of the line leaves both markers alone.
        if ((bBegins ? pLine->GetFirstEvent() : pLine->GetLastEvent()) != this)
            continue;
        CLongChunkEnd* pMarker = bBegins ? pLine->GetBeginMarker() : pLine->GetEndMarker();
        // A line with fewer than two events has this one as both first and last, and its marker
        // move is forced even if the caller did not ask for that.
        if (pMarker != nullptr)
            pMarker->FollowEvent(pRecorder, GetMeasure(), nPosition, bAnyMeasure,
                                 bForce || pLine->GetEvents().size() < 2);
    }
}

CVerticalEventChunk* CVerticalEventChunk::GetNextEvent(BOOL bWithinMeasure, BOOL bSkipGrace) const
{
    return GetNeighbourEvent(Direction::Next, bWithinMeasure, bSkipGrace);
}

CVerticalEventChunk* CVerticalEventChunk::GetPreviousEvent(BOOL bWithinMeasure, BOOL bSkipGrace) const
{
    return GetNeighbourEvent(Direction::Previous, bWithinMeasure, bSkipGrace);
}

// Searches this event's measure first and then, unless held within it, one measure after another
// in the given direction. Measures without a matching event are passed over, and null means that
// the staff has no further one.
CVerticalEventChunk* CVerticalEventChunk::GetNeighbourEvent(Direction direction, BOOL bWithinMeasure,
                                                            BOOL bSkipGrace) const
{
    const CMeasureChunk* pFrom = this;
    for (const CMeasure* pMeasure = GetMeasure(); pMeasure != nullptr;
         pMeasure = pMeasure->GetNeighbourInStaff(direction)) {
        if (CVerticalEventChunk* pEvent = pMeasure->FindVerticalEventFrom(pFrom, direction, bSkipGrace))
            return pEvent;
        if (bWithinMeasure)
            break;
        // This event is the starting point in its own measure only; in the following ones the
        // search has no chunk to start from.
        pFrom = nullptr;
    }
    return nullptr;
}

void CVerticalEventChunk::RefreshVoices()
{
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        if (auto* pStem = TagCast<CStemChunk>(GetVoiceChunk(i)))
            pStem->SortHeads();
    }
}

// A tag of 0 matches any voice, which is how IsSelectedDeep asks. The arpeggio is not considered.
BOOL CVerticalEventChunk::IsPartSelected(LONG tag) const
{
    return std::any_of(m_voices.begin(), m_voices.end(), [tag](const auto& pChunk) {
        return pChunk != nullptr && (tag == 0 || pChunk->GetTag() == tag) && pChunk->IsSelected();
    });
}

int CVerticalEventChunk::GetTimePosition() const
{
    return static_cast<int>(m_dwTimePosition);
}

void CVerticalEventChunk::UpdateAccidentalState(CAccidentalState& state)
{
    PassAccidentals(*this, state, PITCH_SELECTOR_OWN);
    // Heads on a neighbouring staff are spelled there, and get their ledger
    // lines there, through the stand-in.
    CMeasure* pMeasure = GetMeasure();
    for (const DWORD dwSelector : {PITCH_SELECTOR_ABOVE, PITCH_SELECTOR_BELOW}) {
        const CMeasure* pNeighbour = pMeasure == nullptr                     ? nullptr
                                     : dwSelector == PITCH_SELECTOR_ABOVE ? pMeasure->GetMeasureAbove(FALSE)
                                                                          : pMeasure->GetMeasureBelow(FALSE);
        if (pNeighbour != nullptr && HasHeadsOnStaff(dwSelector))
            GetVisitingEvent(dwSelector);
    }
}

BOOL CVerticalEventChunk::HasHeadsOnStaff(DWORD dwSelector) const
{
    for (const auto& pChunk : m_voices) {
        const auto* pStem = TagCast<CStemChunk>(pChunk.get());
        for (int i = 0; pStem != nullptr && i < pStem->GetHeadCount(); ++i) {
            if (GetPitchSelector(pStem->GetHead(i)->GetPitchPosition()) == dwSelector)
                return TRUE;
        }
    }
    return FALSE;
}

void CVerticalEventChunk::DrawLedgerLines(CPaintContext& context, int nStaffOffset) const
{
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->DrawLedgerLines(context, nStaffOffset);
    }
}

void CVerticalEventChunk::CollectHeadKeyPairs(HeadKeyPairs& pairs) const
{
    for (const auto& pChunk : m_voices) {
        if (const auto* pStem = TagCast<CStemChunk>(pChunk.get()))
            pStem->CollectHeadKeyPairs(pairs);
    }
}

// Stores the kind without undo and brings the time positions up to date. SetGraceKind is the way
// in that takes a recorder.
void CVerticalEventChunk::StoreGraceKind(int nKind)
{
    m_nGraceKind = static_cast<BYTE>(nKind);
    UpdateSystemTimes();
}

void CVerticalEventChunk::SetGraceKind(COperationManager* pRecorder, int nKind)
{
    COpVeGrace::Change(pRecorder, this, nKind);
}

// Exchanges the arpeggio and hands the old one to the caller, so ignoring the result destroys it.
// Passing null only releases.
std::unique_ptr<CArpeggioChunk> CVerticalEventChunk::AdoptArpeggio(std::unique_ptr<CArpeggioChunk> pArpeggio)
{
    std::unique_ptr<CArpeggioChunk> pOld = ReleaseArpeggio();
    m_pArpeggio = std::move(pArpeggio);
    if (m_pArpeggio != nullptr) {
        m_pArpeggio->SetVerticalEventPointer(this);
        m_pArpeggio->RefreshMidi();
    }
    return pOld;
}

std::unique_ptr<CArpeggioChunk> CVerticalEventChunk::ReleaseArpeggio()
{
    if (m_pArpeggio != nullptr) {
        // The back pointer changes before the MIDI refresh, so that the refresh already finds the
        // arpeggio without its event.
        m_pArpeggio->SetVerticalEventPointer(nullptr);
        m_pArpeggio->RefreshMidi();
    }
    // A member is not moved implicitly on return, and moving it out leaves m_pArpeggio null.
    return std::move(m_pArpeggio);
}

CVisitingVe* CVerticalEventChunk::GetVisitingEvent(DWORD dwStaffReference)
{
    if (dwStaffReference == PITCH_SELECTOR_OWN)
        return nullptr;
    const BOOL bAbove = dwStaffReference == PITCH_SELECTOR_ABOVE;
    CVisitingVe*& pLink = bAbove ? m_pVisitingAbove : m_pVisitingBelow;
    // The reference is bound to the lower link for an unknown selector too, so the selector has to
    // be tested before the link is read here and again before it is set.
    if ((bAbove || dwStaffReference == PITCH_SELECTOR_BELOW) && pLink != nullptr)
        return pLink;
    CMeasure* pMeasure = GetMeasure();
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    CObjectIdCounter* pCounter = pStaff != nullptr ? pStaff->GetObjectIdCounter() : nullptr;
    if (pCounter == nullptr)
        return nullptr;
    const int nId = pCounter->Next();
    if (!bAbove && dwStaffReference != PITCH_SELECTOR_BELOW)
        return nullptr;
    CMeasure* pNeighbour = bAbove ? pMeasure->GetMeasureAbove(FALSE) : pMeasure->GetMeasureBelow(FALSE);
    if (pNeighbour == nullptr)
        return nullptr;
    auto pVisiting = std::make_unique<CVisitingVe>(nId, this, dwStaffReference);
    pVisiting->SetPosition(GetPosition());
    // The link is a bare pointer. Ownership passes to the neighbouring measure below, and
    // ForgetVisitingEvent clears the link again.
    pLink = pVisiting.get();
    // The neighbouring measure adopts it and tells it its clef.
    pVisiting.release()->SetMeasure(pNeighbour);
    pNeighbour->ResolveClefs();
    return pLink;
}

void CVerticalEventChunk::ForgetVisitingEvent(const CVisitingVe* pVisiting)
{
    if (m_pVisitingAbove == pVisiting)
        m_pVisitingAbove = nullptr;
    if (m_pVisitingBelow == pVisiting)
        m_pVisitingBelow = nullptr;
}

CVeBaseChunk* CVerticalEventChunk::GetEventForStaff(DWORD dwStaffReference)
{
    if (dwStaffReference != PITCH_SELECTOR_ABOVE && dwStaffReference != PITCH_SELECTOR_BELOW)
        return this;
    // Without a neighbouring staff the head answers from its own.
    CVeBaseChunk* pVisiting = GetVisitingEvent(dwStaffReference);
    return pVisiting != nullptr ? pVisiting : this;
}

const CAccidentalState& CVerticalEventChunk::GetAccidentalState(DWORD dwStaffReference)
{
    // This is the state after the accidentals of the event that answers, so they are already
    // included.
    return GetEventForStaff(dwStaffReference)->GetAccidentalsAfter();
}

const CClefChunk* CVerticalEventChunk::GetClefForStaff(DWORD dwStaffReference)
{
    return GetEventForStaff(dwStaffReference)->GetClef();
}

void CVerticalEventChunk::UpdateSystemTimes()
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    // A measure that belongs to no system is retimed by itself, and an event outside a measure has
    // nothing to retime.
    if (CSystem* pSystem = pMeasure->GetSystem())
        pSystem->UpdateTimePositions();
    else
        pMeasure->UpdateTimePositions();
}

} // namespace tv
