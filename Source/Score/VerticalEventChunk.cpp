#include "Score/VerticalEventChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ChunkTextList.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/EventChord.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/RestChunk.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TablatureStrings.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TempoChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/ToolFlags.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VisitingVe.h"
#include "Score/VoiceOrderSolver.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/StemOperations.h"
#include "Undo/VerticalEventOperations.h"

#include <algorithm>
#include <climits>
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

// The text style of lyrics.
constexpr int LYRIC_TEXT_KIND = 1;

} // namespace

tagLyric::tagLyric() : separator(' '), width(0), line(0), empty(1) {}

tagLyric::tagLyric(const CString& strText, char chSeparator, int nLine)
    : text(strText), separator(chSeparator), width(0), line(nLine), empty(strText.IsEmpty() ? 1 : 0)
{
}

void tagLyric::Write(CZuzWriter& writer) const
{
    const BYTE bEmpty = empty ? 1 : 0;
    writer.WriteValue(&bEmpty, 1);
    if (bEmpty)
        return;
    const BYTE nLine = static_cast<BYTE>(line);
    writer.WriteValue(&nLine, 1);
    writer.WriteValue(&separator, 1);
    writer.WriteString(text, TEXT_ENCODING_UTF8);
}

void tagLyric::Read(CZuzReader& reader)
{
    *this = tagLyric();
    if (reader.ReadByte() == 1)
        return;
    const BYTE nLine = reader.ReadByte();
    if (nLine >= CVerticalEventChunk::MAX_LYRIC_LINES) {
        reader.MarkDamaged("lyric line beyond the last");
        return;
    }
    separator = static_cast<char>(reader.ReadByte());
    reader.ReadString(text, TEXT_ENCODING_UTF8);
    line = nLine;
    empty = 0;
}

BOOL tagLyric::Join(const tagLyric& other)
{
    if (empty && other.empty)
        return FALSE;
    if (empty) {
        *this = other;
    } else if (!other.empty) {
        text += other.text;
        separator = other.separator;
    }
    return TRUE;
}

void tagLyric::MeasureWidth(CDC* pDC, const CETextStyleMgr* pStyles)
{
    if (text == "_" || text == "-") {
        width = 0;
        return;
    }
    const CChunkTextList lines(Utf8ToUtf32(text.GetString()), LYRIC_TEXT_KIND);
    CTextDataDrawer drawer(pDC, &lines, pStyles, 100.0, false);
    width = drawer.GetLineWidth(0);
}

BOOL CVeBaseChunk::MatchesTag(LONG tag)
{
    return tag == CVerticalEventChunk::TAG || tag == TAG_VISITING_EVENT;
}

CVeBaseChunk::CVeBaseChunk(int nId, LONG tag) : CMeasureChunk(nId, tag) {}

CVeBaseChunk::~CVeBaseChunk()
{
    CVeBaseChunk::SetClef(nullptr);
}

void CVeBaseChunk::PassAccidentals(const CVerticalEventChunk& host, CAccidentalState& state, DWORD dwSelector)
{
    m_accidentalsBefore = state;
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
    if (pClef == m_pClef)
        return;
    if (m_pClef != nullptr)
        m_pClef->RemoveGovernedEvent(this);
    m_pClef = pClef;
    if (pClef != nullptr)
        pClef->AddGovernedEvent(this);
}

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
    for (CTempoChunkData* pLine : std::vector<CTempoChunkData*>(m_tempoLines))
        DetachTempoLine(pLine);
    SetDynamics(nullptr);
    ReleaseArpeggio();
    for (std::unique_ptr<CDurationChunk>& pChunk : m_voices) {
        if (pChunk == nullptr)
            continue;
        pChunk->SetVerticalEventPointer(nullptr);
        pChunk.reset();
    }
}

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

BOOL CVerticalEventChunk::MarkFromSelection()
{
    BOOL bAnyVoice = FALSE;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr && pChunk->MarkFromSelection())
            bAnyVoice = TRUE;
    }
    if (m_pArpeggio != nullptr)
        m_pArpeggio->MarkFromSelection();
    CVeBaseChunk::SetCopyMark(bAnyVoice);
    return bAnyVoice;
}

void CVerticalEventChunk::Read(CZuzReader& reader)
{
    CVeBaseChunk::Read(reader);
    m_nGraceKind = reader.ReadByte();
    for (int& nId : GetReferenceList(DEPENDENT_ID_LIST))
        nId = reader.ReadInt();
    const BYTE nCount = reader.ReadByte();
    // Every syllable takes at least one byte.
    if (!reader.Require(nCount))
        return;
    m_lyrics.assign(nCount, tagLyric());
    for (tagLyric& lyric : m_lyrics)
        lyric.Read(reader);
}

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
            if (ids[static_cast<size_t>(nSlot)] == nId && m_voices[static_cast<size_t>(nSlot)] == nullptr) {
                std::unique_ptr<CDurationChunk> pTaken = load.Take(pChunk);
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
    if (auto* pArpeggio = TagCast<CArpeggioChunk>(pObject);
        bHasIds && pArpeggio != nullptr && m_pArpeggio == nullptr && pArpeggio->GetVerticalEvent() == nullptr
        && lists[DEPENDENT_ID_LIST][ARPEGGIO_ID_ENTRY] == nId) {
        if (std::unique_ptr<CArpeggioChunk> pTaken = load.Take(pArpeggio))
            AdoptArpeggio(std::move(pTaken));
    }
    CVeBaseChunk::LinkReference(pObject, load);
}

BOOL CVerticalEventChunk::RemoveIfEmpty(COperationManager*, CScoreObjectList* pRemoved)
{
    if (HasVoices() || GetMeasure() == nullptr)
        return FALSE;
    RemoveFromMeasure(GetMeasure(), TRUE, pRemoved);
    return TRUE;
}

void CVerticalEventChunk::CollectInto(CScoreObjectList& objects)
{
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->CollectInto(objects);
    }
    CVeBaseChunk::CollectInto(objects);
}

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
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->Draw(context, pItem, nVoiceFlags, nMode);
    }
}

int CVerticalEventChunk::GetToolId() const
{
    return 0;
}

BOOL CVerticalEventChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_VERTICAL_EVENT);
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            pChunk->Delete(pRecorder);
    }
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
        const BOOL bNoteTool = bGrace ? nToolId >= TOOL_NOTE_EIGHTH && nToolId <= TOOL_NOTE_32ND
                                      : nToolId >= TOOL_NOTE_BREVE && nToolId <= TOOL_NOTE_128TH;
        if (bNoteTool)
            return CountVoices(FALSE) < VOICE_SLOTS;
        if (nToolId >= TOOL_REST_BREVE && nToolId <= TOOL_REST_128TH)
            return !bGrace && CountVoices(FALSE) < VOICE_SLOTS;
    }
    return (dwToolFlags & TOOL_FLAGS_ANY_CHUNK) != 0;
}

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
    GetReferenceList(DEPENDENT_ID_LIST).assign(ARPEGGIO_ID_ENTRY + 1, 0);
}

BOOL CVerticalEventChunk::IsSelectedDeep() const
{
    return IsPartSelected(0);
}

void CVerticalEventChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CVeBaseChunk::WriteBody(writer, bCopy);
    writer.WriteValue(&m_nGraceKind, 1);
    for (const auto& pChunk : m_voices) {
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
    if (pRemoved != nullptr && pMeasure != nullptr && pMeasure == GetMeasure()) {
        for (const auto& pChunk : m_voices) {
            if (pChunk != nullptr)
                pRemoved->push_back(pChunk.get());
        }
    }
    // Each takes its link down as it goes.
    for (CVisitingVe* pVisiting : {m_pVisitingAbove, m_pVisitingBelow}) {
        if (pVisiting != nullptr)
            DeleteMeasureChunkDirectly(pVisiting);
    }
    return CVeBaseChunk::RemoveFromMeasure(pMeasure, bDelete, pRemoved);
}

void CVerticalEventChunk::SetPosition(int nPosition)
{
    CVeBaseChunk::SetPosition(nPosition);
    for (CVisitingVe* pVisiting : {m_pVisitingBelow, m_pVisitingAbove}) {
        if (pVisiting != nullptr)
            pVisiting->MoveTo(nullptr, nPosition);
    }
}

void CVerticalEventChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems)
{
    const int x = nXOffset + GetX();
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
    const int nMinimum = m_nGraceKind != graceNone ? nWidth * 9 / 16 : nWidth * 9 / 8;
    const int nLeft = pItem->GetLeft() - 1;
    const int nRight = std::max(pItem->GetRight() + 1, nLeft + nMinimum);
    pItem->SetItem(this, nLeft, pItem->GetTop() - 1, nRight, pItem->GetBottom() + 1, x);
    rowItems.push_back(nSlot);
}

void CVerticalEventChunk::RegisterHit(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems)
{
    const int nX = x + GetX() + nLineSpacing * 9 / 16;
    const int nSlot = pool.NewItem(this, nX, nX + 1, LYRIC_ITEM_BOTTOM, LYRIC_ITEM_TOP, nX);
    pool.GetItem(nSlot)->SetFlags(CDisplayItem::flagLyric);
    hitItems.push_back(nSlot);
}

BOOL CVerticalEventChunk::CanMoveTo(int nPosition, int* pAdjusted, int)
{
    int nProposal = nPosition;
    BOOL bAccepted = CanMoveEventTo(nPosition, &nProposal);
    // The events of the arpeggio's chain stay in one column with this one.
    if (m_pArpeggio != nullptr) {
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

BOOL CVerticalEventChunk::CanMoveEventTo(int nPosition, int* pAdjusted)
{
    const CMeasure* pMeasure = GetMeasure();
    const int nCurrent = GetPosition();
    const int nSpacing = pMeasure != nullptr ? pMeasure->SpacingUnitToPosition() : 0;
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
    const int nGapBefore = nGap + GetAccidentalSpace() * nSpacing / 4;
    const int nGapAfter = nGap + (pNext != nullptr ? pNext->GetAccidentalSpace() * nSpacing / 4 : 0);
    int nLower = pPrevious != nullptr ? pPrevious->GetPosition() + nGapBefore : 0;
    // Without a next event the measure's right edge bounds the move: a
    // position, not the layout's x of that edge.
    int nUpper = pNext != nullptr ? pNext->GetPosition() - nGapAfter : MEASURE_POSITION_END;
    if (nUpper < nLower) {
        nLower = nCurrent;
        nUpper = nCurrent;
    }
    if (nProposal > nCurrent) {
        if (pNext != nullptr && pNext->GetPosition() - nGapAfter < nProposal)
            propose(std::max(nLower, pNext->GetPosition() - nGapAfter));
        const CMeasureChunk* pClef = pMeasure != nullptr ? pMeasure->FindNextChunkByTag(this, clef) : nullptr;
        if (pClef != nullptr && pClef->GetPosition() != 0 && pClef->GetPosition() - nGapAfter < nProposal)
            propose(std::max(nCurrent, pClef->GetPosition() - nGapAfter));
    }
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
    MoveSpannerBeginsWith(pRecorder, nPosition - 1, FALSE, FALSE);
    MoveSpannerEndsWith(pRecorder, nPosition + 1, FALSE, FALSE);
    if (m_pArpeggio != nullptr)
        m_pArpeggio->MoveChainTo(pRecorder, nPosition, TRUE, TRUE);
    else
        MoveWithVisitingEvents(pRecorder, nPosition);
}

void CVerticalEventChunk::MoveWithVisitingEvents(COperationManager* pRecorder, int nPosition)
{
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
    for (CTempoChunkData* pLine : std::vector<CTempoChunkData*>(m_tempoLines)) {
        if ((bBegins ? pLine->GetFirstEvent() : pLine->GetLastEvent()) != this)
            continue;
        CLongChunkEnd* pMarker = bBegins ? pLine->GetBeginMarker() : pLine->GetEndMarker();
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

CDurationChunk* CVerticalEventChunk::GetVoiceChunk(int nSlot) const
{
    return nSlot >= 0 && nSlot < VOICE_SLOTS ? m_voices[static_cast<size_t>(nSlot)].get() : nullptr;
}

BOOL CVerticalEventChunk::IsVoiceSlotFree(int nSlot) const
{
    return nSlot >= 0 && nSlot < VOICE_SLOTS && m_voices[static_cast<size_t>(nSlot)] == nullptr;
}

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
    if (std::any_of(m_voices.begin(), m_voices.end(), Holds(pChunk)))
        return FALSE;
    if (nSlot == -1)
        nSlot = GetFirstFreeSlot();
    if (!IsVoiceSlotFree(nSlot))
        return FALSE;
    m_voices[static_cast<size_t>(nSlot)].reset(pChunk);
    if (m_pArpeggio != nullptr)
        m_pArpeggio->RefreshMidi();
    UpdateSystemTimes();
    return TRUE;
}

std::unique_ptr<CDurationChunk> CVerticalEventChunk::ReleaseVoiceChunk(CDurationChunk* pChunk)
{
    const auto it = std::find_if(m_voices.begin(), m_voices.end(), Holds(pChunk));
    std::unique_ptr<CDurationChunk> pReleased = it != m_voices.end() ? std::move(*it) : nullptr;
    if (m_pArpeggio != nullptr)
        m_pArpeggio->RefreshMidi();
    UpdateSystemTimes();
    return pReleased;
}

BOOL CVerticalEventChunk::PutIntoSlot(CDurationChunk* pChunk, int nSlot, int nOldSlot)
{
    if (pChunk == nullptr || nSlot < 0 || nSlot >= VOICE_SLOTS || nOldSlot < 0 || nOldSlot >= VOICE_SLOTS
        || m_voices[static_cast<size_t>(nOldSlot)].get() != pChunk)
        return FALSE;
    std::swap(m_voices[static_cast<size_t>(nSlot)], m_voices[static_cast<size_t>(nOldSlot)]);
    if (m_voices[static_cast<size_t>(nOldSlot)] != nullptr)
        m_voices[static_cast<size_t>(nOldSlot)]->SetVoiceSlot(nOldSlot);
    pChunk->SetVoiceSlot(nSlot);
    UpdateSystemTimes();
    return TRUE;
}

void CVerticalEventChunk::ApplyVoiceOrder(const std::array<int, VOICE_SLOTS>& order)
{
    // Only a permutation keeps every chunk in exactly one slot.
    std::array<int, VOICE_SLOTS> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        if (sorted[static_cast<size_t>(i)] != i)
            return;
    }
    std::array<std::unique_ptr<CDurationChunk>, VOICE_SLOTS> old = std::move(m_voices);
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        m_voices[static_cast<size_t>(i)] = std::move(old[static_cast<size_t>(order[static_cast<size_t>(i)])]);
        if (m_voices[static_cast<size_t>(i)] != nullptr)
            m_voices[static_cast<size_t>(i)]->SetVoiceSlot(i);
    }
    UpdateSystemTimes();
}

void CVerticalEventChunk::ReorderVoices(COperationManager* pRecorder, BOOL bMoveSpanners)
{
    int out[VOICE_SLOTS] = {0, 1, 2, 3};
    if (VoiceOrderSolver().Compute(this, out) == 0)
        return;
    std::array<int, VOICE_SLOTS> order{};
    std::copy(std::begin(out), std::end(out), order.begin());
    if (order != std::array<int, VOICE_SLOTS>{0, 1, 2, 3}) {
        if (IsRecording(pRecorder))
            pRecorder->RecordOperation(std::make_unique<COpVeReorderVoices>(this, order));
        else
            ApplyVoiceOrder(order);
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
        if (pBeam == nullptr || pBeam->GetVoice() == nSlot)
            continue;
        for (CDurationChunk* pChunk : std::vector<CDurationChunk*>(pBeam->GetStems())) {
            CVerticalEventChunk* pEvent = pChunk->GetVerticalEvent();
            if (pEvent == nullptr || pChunk->GetVoiceSlot() == nSlot)
                continue;
            if (IsRecording(pRecorder))
                pRecorder->RecordOperation(std::make_unique<COpDurationChunkVoice>(pChunk, nSlot));
            else
                pEvent->PutIntoSlot(pChunk, nSlot, pChunk->GetVoiceSlot());
        }
    }
}

void CVerticalEventChunk::MoveBegunSpannersToVoices(COperationManager* pRecorder)
{
    for (const auto& pChunk : m_voices) {
        if (pChunk == nullptr)
            continue;
        const int nVoice = pChunk->GetVoice();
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
            if (pSpanner->GetVoice() != -1 && pSpanner->GetVoice() != nVoice)
                pSpanner->ChangeVoice(pRecorder, nVoice);
        }
    }
}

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
    const CBeamChunkData* pBeam = chunk.GetBeam();
    for (int i = 0; pBeam != nullptr && i < CVerticalEventChunk::VOICE_SLOTS; ++i) {
        const CDurationChunk* pOther = event.GetVoiceChunk(i);
        if (pOther != nullptr && pOther->GetBeam() == pBeam)
            return TRUE;
    }
    return FALSE;
}

} // namespace

void CVerticalEventChunk::MergeVoicesInto(COperationManager* pRecorder, CVerticalEventChunk* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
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
            CDurationChunk* pRaised = pClash->IsStemDown() || !pChunk->IsStemDown() ? pChunk : pClash;
            pRaised->SetVoiceNumber(pRecorder, nNumber + VOICE_NUMBER_RAISE);
            break;
        }
        if (bFree)
            pChunk->MoveToVerticalEvent(pRecorder, pOther);
    }
}

void CVerticalEventChunk::MoveSelectedVoicesInto(COperationManager* pRecorder, CVerticalEventChunk* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
    for (int nSlot = 0; nSlot < VOICE_SLOTS && pOther->GetFirstFreeSlot() != -1; ++nSlot) {
        CDurationChunk* pChunk = GetVoiceChunk(nSlot);
        if (pChunk == nullptr || !pChunk->IsSelected())
            continue;
        const BOOL bFree = !SharesBeam(*pOther, *pChunk);
        pChunk->Deselect();
        pChunk->SetVoiceNumber(pRecorder, pChunk->GetVoiceNumber() + VOICE_NUMBER_RAISE);
        if (bFree)
            pChunk->MoveToVerticalEvent(pRecorder, pOther);
    }
}

void CVerticalEventChunk::SpreadSelectedVoices(COperationManager* pRecorder)
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    const CVerticalEventChunk* pPrevious = GetPreviousEvent(TRUE, FALSE);
    const CVerticalEventChunk* pNext = GetNextEvent(TRUE, FALSE);
    const int p = GetPosition();
    const int nLeft = ((pPrevious != nullptr ? pPrevious->GetPosition() : 0) + 2 * p) / 3;
    const int nRight = ((pNext != nullptr ? pNext->GetPosition() : MEASURE_POSITION_END) + 2 * p) / 3;
    std::vector<CDurationChunk*> listed;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            listed.push_back(pChunk.get());
    }
    std::stable_sort(listed.begin(), listed.end(), [](const CDurationChunk* pLeft, const CDurationChunk* pRight) {
        return pLeft->GetVoiceNumber() < pRight->GetVoiceNumber();
    });
    const int nCount = static_cast<int>(listed.size());
    for (int k = 0; k < nCount; ++k) {
        if (!listed[static_cast<size_t>(k)]->IsSelected())
            continue;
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

void CVerticalEventChunk::SwapSelectedVoiceNumbers(COperationManager* pRecorder)
{
    const std::vector<CDurationChunk*> selected = GetSelectedVoices();
    if (selected.size() < 2)
        return;
    CDurationChunk* pA = selected[0];
    CDurationChunk* pB = selected[1];
    const int nA = pA->GetVoiceNumber();
    const int nB = pB->GetVoiceNumber();
    if (nA != nB) {
        pA->SetVoiceNumber(pRecorder, nB);
        pB->SetVoiceNumber(pRecorder, nA);
    } else {
        pA->SetVoiceNumber(pRecorder, nA + VOICE_NUMBER_RAISE);
    }
}

std::vector<CDurationChunk*> CVerticalEventChunk::GetSelectedVoices() const
{
    std::vector<CDurationChunk*> selected;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr && pChunk->IsSelected())
            selected.push_back(pChunk.get());
    }
    return selected;
}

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
    if (auto* pChord = TagCast<CTabulatureStemChunk>(pChunk)) {
        pChord->DeleteFromEvent(pRecorder);
        return;
    }
    if (CBeamChunkData* pBeam = pChunk->GetBeam())
        pBeam->DeassociateStem(pRecorder, pChunk);
    pChunk->Delete(pRecorder);
}

} // namespace

void CVerticalEventChunk::ConvertTablature(COperationManager* pRecorder, BOOL bToTablature)
{
    // The new chunks take the recorder's ids.
    if (pRecorder == nullptr)
        return;
    const CMeasure* pMeasure = GetMeasure();
    const size_t nLines = pMeasure != nullptr ? static_cast<size_t>(std::max(pMeasure->GetStaffLineCount(), 0)) : 0;
    // Tablature has two voices: the stems of slots 0 and 1 become chords.
    const int nSlots = bToTablature ? 2 : VOICE_SLOTS;
    for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
        CDurationChunk* pOld = GetVoiceChunk(nSlot);
        if (bToTablature ? !IsA<CStemChunk>(pOld) : !IsA<CTabulatureStemChunk>(pOld))
            continue;
        // The keys as stored before the clefs changed.
        std::vector<int> keys;
        pOld->CollectHeadKeys(keys);
        const int nNoteValue = pOld->GetNoteValue();
        const int nDots = pOld->GetDots();
        CBeamChunkData* pBeam = pOld->GetBeam();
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
            keys.resize(std::min(keys.size(), nLines));
            for (size_t k = 0; k < keys.size(); ++k) {
                if (CTabulatureNoteChunk* pFret = CTabulatureNoteChunk::Create(pRecorder, pChord, static_cast<int>(k)))
                    pFret->SetMidiKey(keys[k], pRecorder);
            }
        } else {
            auto* pStem = TagCast<CStemChunk>(CStemChunk::GetOrInsert(pRecorder, this, nSlot, nNoteValue));
            if (pStem == nullptr)
                continue;
            if (nDots != 0)
                pStem->SetDots(pRecorder, nDots, FALSE);
            for (int nKey : keys) {
                if (CNoteChunk* pHead = CNoteChunk::Insert(pRecorder, pStem, MakePitchPosition(STAFF_STEP_BOTTOM_LINE)))
                    pHead->SetMidiKey(nKey, pRecorder);
            }
            if (nSlot == 1)
                pStem->SetStemLength(pRecorder, -pStem->GetStemLength());
            if (pBeam != nullptr) {
                pBeam->AssociateStem(pRecorder, pStem);
                pBeam->AlignEndStems(pRecorder);
            }
        }
    }
    if (bToTablature) {
        for (int nSlot = 2; nSlot < VOICE_SLOTS; ++nSlot) {
            if (CDurationChunk* pChunk = GetVoiceChunk(nSlot))
                DeleteVoiceChunkKeepingEvent(pRecorder, pChunk);
        }
    }
}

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
    const int nHand = nPreviousFret <= CTabulatureNoteChunk::MAX_PLACED_FRET ? nPreviousFret : 0;
    for (const auto& pChunk : m_voices) {
        if (auto* pStem = TagCast<CTabulatureStemChunk>(pChunk.get()))
            AssignTablatureStrings(pRecorder, pStem, nHand);
    }
    RefreshClefsAndArpeggio();
}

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
    CVeBaseChunk::SetCopyMark(FALSE);
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        CDurationChunk* pChunk = GetVoiceChunk(nSlot);
        if (pChunk == nullptr)
            continue;
        if (std::find(pSlots, pSlots + std::max(nCount, 0), nSlot) != pSlots + std::max(nCount, 0)) {
            pChunk->SetCopyMark(TRUE);
            CVeBaseChunk::SetCopyMark(TRUE);
        } else if (bClearOthers) {
            pChunk->SetCopyMark(FALSE);
        }
    }
}

int CVerticalEventChunk::DeleteSelectedParts(COperationManager* pRecorder)
{
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        CDurationChunk* pChunk = GetVoiceChunk(nSlot);
        if (pChunk != nullptr && pChunk->IsSelected())
            pChunk->Delete(pRecorder);
    }
    if (m_pArpeggio != nullptr && m_pArpeggio->IsSelected())
        m_pArpeggio->Delete(pRecorder);
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        if (GetVoiceChunk(nSlot) != nullptr)
            return nSlot;
    }
    return Delete(pRecorder);
}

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
        ranked[nRank]->SetParam(CDurationChunk::paramVoiceNumber, FIRST_IMAGE_VOICE + static_cast<int>(nRank));
}

void CVerticalEventChunk::SortVoicesByScanLeft()
{
    std::array<int, VOICE_SLOTS> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [this](int nLeft, int nRight) {
        const CDurationChunk* pLeft = GetVoiceChunk(nLeft);
        const CDurationChunk* pRight = GetVoiceChunk(nRight);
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
    for (int i = 0; i < CVerticalEventChunk::VOICE_SLOTS; ++i) {
        const auto* pStem = TagCast<CStemChunk>(event.GetVoiceChunk(i));
        for (int h = 0; pStem != nullptr && h < pStem->GetHeadCount(); ++h)
            visit(*pStem->GetHead(h));
    }
}

} // namespace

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

void CVerticalEventChunk::SumHeadImageWidths(int& nSum, int& nCount) const
{
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        if (const auto* pStem = TagCast<CStemChunk>(GetVoiceChunk(i)))
            pStem->SumHeadImageWidths(nSum, nCount);
    }
}

int CVerticalEventChunk::CountHeads() const
{
    int nCount = 0;
    ForEachHead(*this, [&](const CNoteChunk&) { ++nCount; });
    return nCount;
}

EventChord CVerticalEventChunk::BuildChord()
{
    EventChord chord(this);
    std::vector<CNoteBaseChunk*> heads;
    for (int nSlot = 0; nSlot < VOICE_SLOTS; ++nSlot) {
        if (const CDurationChunk* pVoice = GetVoiceChunk(nSlot))
            pVoice->CollectNoteHeads(heads);
    }
    for (CNoteBaseChunk* pHead : heads)
        chord.AddNote(pHead);
    chord.Sort();
    return chord;
}

int CVerticalEventChunk::GetAverageVelocity() const
{
    int nSum = 0;
    int nCount = 0;
    ForEachHead(*this, [&](const CNoteChunk& head) {
        nSum += head.GetVelocity();
        ++nCount;
    });
    return nCount > 0 ? nSum / nCount : 0;
}

void CVerticalEventChunk::SetVelocity(COperationManager* pRecorder, int nVelocity)
{
    ForEachHead(*this, [&](CNoteChunk& head) { head.SetVelocity(pRecorder, nVelocity); });
}

int CVerticalEventChunk::GetAccidentalSpace() const
{
    int nSpace = 0;
    for (const auto& pChunk : m_voices) {
        if (pChunk != nullptr)
            nSpace = std::max(nSpace, pChunk->GetAccidentalSpace());
    }
    return nSpace;
}

void CVerticalEventChunk::StoreGraceKind(int nKind)
{
    m_nGraceKind = static_cast<BYTE>(nKind);
    UpdateSystemTimes();
}

void CVerticalEventChunk::SetGraceKind(COperationManager* pRecorder, int nKind)
{
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpVeGrace>(this, nKind));
    else
        StoreGraceKind(nKind);
}

tagLyric CVerticalEventChunk::GetLyric(int nLine) const
{
    if (nLine < 0 || nLine >= GetLyricCount())
        return tagLyric();
    return m_lyrics[static_cast<size_t>(nLine)];
}

namespace {

// Line 0 is what the MIDI partner of the measure sings: a lyric event at
// the event's time, made when the event first has one.
void UpdateMidiLyric(CVerticalEventChunk& event)
{
    CMidiMeasure* pMidiMeasure = event.GetMeasure() != nullptr ? event.GetMeasure()->GetMidiMeasure() : nullptr;
    if (pMidiMeasure == nullptr)
        return;
    auto* pLyric = EventCast<CMidiLyricText>(event.GetMidiEvent());
    if (pLyric == nullptr) {
        auto pNew = std::make_unique<CMidiLyricText>(event.GetObjectId());
        const int nTicks = pMidiMeasure->ScoreUnitsToTicks(event.GetTime());
        pNew->SetOffsets(nTicks, nTicks);
        event.SyncWith(pNew.get());
        pLyric = static_cast<CMidiLyricText*>(pMidiMeasure->AddEvent(std::move(pNew)));
    }
    pLyric->SetText(event.GetLyric(0).text);
}

} // namespace

void CVerticalEventChunk::StoreLyric(const tagLyric& lyric, int nLine)
{
    if (nLine < 0 || nLine >= MAX_LYRIC_LINES)
        return;
    const size_t nOldCount = m_lyrics.size();
    if (static_cast<size_t>(nLine) >= m_lyrics.size()) {
        if (lyric.empty)
            return;
        m_lyrics.resize(static_cast<size_t>(nLine) + 1);
    }
    m_lyrics[static_cast<size_t>(nLine)] = lyric;
    if (lyric.empty)
        TrimTrailingEmptyLyrics();
    if (m_lyrics.size() != nOldCount && GetMeasure() != nullptr)
        GetMeasure()->UpdateLyricLineCount();
    if (nLine == 0)
        UpdateMidiLyric(*this);
}

void CVerticalEventChunk::TrimTrailingEmptyLyrics()
{
    while (!m_lyrics.empty() && m_lyrics.back().empty)
        m_lyrics.pop_back();
}

void CVerticalEventChunk::SetLyric(COperationManager* pRecorder, int nLine, const tagLyric& lyric)
{
    if (pRecorder == nullptr) {
        StoreLyric(lyric, nLine);
        return;
    }
    pRecorder->BeginOperation(IDS_SET_LYRIC);
    pRecorder->RecordOperation(std::make_unique<COpVeLyric>(this, nLine, lyric));
    pRecorder->EndOperation();
}

void CVerticalEventChunk::SetLyricText(COperationManager* pRecorder, int nLine, const CString& strText,
                                       char chSeparator)
{
    SetLyric(pRecorder, nLine, tagLyric(strText, chSeparator, nLine));
}

void CVerticalEventChunk::InsertLyricLine(COperationManager* pRecorder, int nLine)
{
    // The last line would be pushed past what a record holds.
    if (nLine < 0 || nLine >= MAX_LYRIC_LINES || GetLyricCount() >= MAX_LYRIC_LINES)
        return;
    for (int i = GetLyricCount(); i > nLine; --i) {
        tagLyric moved = GetLyric(i - 1);
        moved.line = i;
        SetLyric(pRecorder, i, moved);
    }
    SetLyric(pRecorder, nLine, tagLyric());
}

void CVerticalEventChunk::DeleteLyricLine(COperationManager* pRecorder, int nLine)
{
    const std::vector<tagLyric> old = m_lyrics;
    const int nCount = static_cast<int>(old.size());
    for (int i = nCount - 1; i >= nLine && i >= 0; --i) {
        tagLyric moved;
        if (i + 1 < nCount) {
            moved = old[static_cast<size_t>(i) + 1];
            moved.line = i;
        }
        SetLyric(pRecorder, i, moved);
    }
}

int CVerticalEventChunk::CountSyllables() const
{
    return static_cast<int>(
        std::count_if(m_lyrics.begin(), m_lyrics.end(), [](const tagLyric& lyric) { return !lyric.empty; }));
}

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
        m_pArpeggio->SetVerticalEventPointer(nullptr);
        m_pArpeggio->RefreshMidi();
    }
    return std::move(m_pArpeggio);
}

CVisitingVe* CVerticalEventChunk::GetVisitingEvent(DWORD dwStaffReference)
{
    if (dwStaffReference == PITCH_SELECTOR_OWN)
        return nullptr;
    const BOOL bAbove = dwStaffReference == PITCH_SELECTOR_ABOVE;
    CVisitingVe*& pLink = bAbove ? m_pVisitingAbove : m_pVisitingBelow;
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
    return GetEventForStaff(dwStaffReference)->GetAccidentalsAfter();
}

const CClefChunk* CVerticalEventChunk::GetClefForStaff(DWORD dwStaffReference)
{
    return GetEventForStaff(dwStaffReference)->GetClef();
}

void CVerticalEventChunk::MeasureLyrics(CDC* pDC)
{
    const CScore* pScore = GetMeasure() != nullptr ? GetMeasure()->GetScore() : nullptr;
    const CETextStyleMgr* pStyles = pScore != nullptr ? &pScore->GetTextStyles() : nullptr;
    for (tagLyric& lyric : m_lyrics)
        lyric.MeasureWidth(pDC, pStyles);
}

namespace {

// Half the width of the event's syllable on the line; 0 when it has none.
int HalfLyricWidth(const CVerticalEventChunk* pEvent, int nLine)
{
    return pEvent != nullptr && nLine < pEvent->GetLyricCount() ? pEvent->GetLyric(nLine).width / 2 : 0;
}

const CVerticalEventChunk* EventOf(const CDisplayItem* pItem)
{
    return pItem != nullptr ? TagCast<CVerticalEventChunk>(pItem->GetChunk()) : nullptr;
}

} // namespace

void CVerticalEventChunk::DrawLyrics(CPaintContext& context, const CDisplayItem& item, const CDisplayItem* pPrevious,
                                     const CDisplayItem* pNext)
{
    const CLayoutStaffRow* pRow = item.GetRow();
    const CMeasure* pFirst = pRow != nullptr ? pRow->GetFirstMeasure() : GetMeasure();
    if (pFirst == nullptr)
        return;
    const int nPosition = pFirst->GetParam(CMeasure::paramLayoutWord);
    const int x = item.GetValue();
    const CVerticalEventChunk* pNextEvent = EventOf(pNext);
    const CString strHyphen("-");
    const CString strExtender("_");
    for (int i = 0; i < GetLyricCount(); ++i) {
        const tagLyric& lyric = m_lyrics[static_cast<size_t>(i)];
        if (i == m_nLyricLineInEdit || lyric.empty)
            continue;
        // Where the next syllable starts and the previous one ends.
        const int nNextStart = pNext != nullptr ? pNext->GetValue() - HalfLyricWidth(pNextEvent, i)
                                                : x + ((pRow != nullptr ? pRow->GetWidth() : 0) - x) / 2;
        int nPreviousEnd = pPrevious != nullptr ? pPrevious->GetValue() + HalfLyricWidth(EventOf(pPrevious), i) : x / 2;
        const int nEnd = x + lyric.width / 2;
        if (lyric.text != strExtender) {
            context.DrawLyricSyllable(x, nPosition, i, 0, lyric.text);
            const BOOL bNextIsHyphen = pNextEvent != nullptr && pNextEvent->GetLyric(i).text == strHyphen;
            if (lyric.separator == '-' && (pNext == nullptr || (lyric.text != strHyphen && !bNextIsHyphen)))
                context.DrawLyricSyllable((nEnd + nNextStart) / 2, nPosition, i, 0, strHyphen);
        } else {
            // An extender runs from the end of the last syllable sung on
            // the line, when that one shows in this row.
            const CVerticalEventChunk* pSung = GetPreviousEvent(FALSE, FALSE);
            while (pSung != nullptr && (i >= pSung->GetLyricCount() || pSung->GetLyric(i).empty))
                pSung = pSung->GetPreviousEvent(FALSE, FALSE);
            const int nSungItem = pSung != nullptr && pRow != nullptr ? pRow->FindLyricItem(pSung) : -1;
            if (const CDisplayItem* pSungItem = nSungItem >= 0 ? pRow->GetPools().items.Get(nSungItem) : nullptr)
                nPreviousEnd = pSungItem->GetValue() + HalfLyricWidth(pSung, i);
            context.DrawLyricExtender(nPreviousEnd, x, nPosition, i, 0, strExtender, FALSE);
        }
        if (pNext == nullptr && lyric.separator == '_')
            context.DrawLyricExtender(nEnd, nNextStart, nPosition, i, 0, strExtender, FALSE);
    }
}

void CVerticalEventChunk::AddLyricPositionHotSpot(CChunk* pChunk, IHotSpotPool& pool, std::vector<int>& rowSlots,
                                                  const CDisplayItem& item)
{
    const CLayoutStaffRow* pRow = item.GetRow();
    if (pChunk == nullptr || pRow == nullptr || !pRow->HasLyricLines())
        return;
    const int nValue = pRow->GetFirstMeasure()->GetParam(CMeasure::paramLayoutWord);
    rowSlots.push_back(pool.NewHotSpot(pChunk, 0, nValue, HOT_SPOT_KIND_HANDLE, HOT_SPOT_LYRIC_POSITION));
}

void CVerticalEventChunk::UpdateSystemTimes()
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    if (CSystem* pSystem = pMeasure->GetSystem())
        pSystem->UpdateTimePositions();
    else
        pMeasure->UpdateTimePositions();
}

} // namespace tv
