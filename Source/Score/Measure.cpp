/*
 * Holds the content of one staff in one system: it owns a list of chunks ordered by position and
 * answers searches, layout conversions and questions about voices from it. In editing, chunks come
 * in through AdoptChunk and go out through TakeChunk, and both have the system work out its times
 * again when a vertical event is concerned. Loading takes three steps in a fixed order: Read
 * stores ids, LinkReference turns them into objects, and PostLoad sorts and times them. The
 * setters that take a recorder pass their change to an operation, while the plain ones store it
 * directly.
 */
#include "Score/Measure.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/ChordArrangement.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/EventChord.h"
#include "Score/EventContext.h"
#include "Score/ImageLine.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LoadedObjects.h"
#include "Score/MeasureChunk.h"
#include "Score/MidiChunk.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace tv {

namespace {

// The head nearest to the end of the line over the stems of the measure
// and, with bWithNeighbours, of its neighbours in the staff; the first of
// equally near heads wins.
CNoteChunk* FindNearestHeadOfLine(const CMeasure& measure, const tagImageLine& line, int nEnd, BOOL bWithNeighbours,
                                  int& nDistance)
{
    CNoteChunk* pNearest = nullptr;
    nDistance = INT_MAX;
    // The order decides ties, because only a smaller distance replaces the best so far: a head of
    // this measure beats an equally near one next door, and the next measure beats the previous
    // one.
    const CMeasure* measures[] = {&measure, bWithNeighbours ? measure.GetNextInStaff() : nullptr,
                                  bWithNeighbours ? measure.GetPreviousInStaff() : nullptr};
    for (const CMeasure* pMeasure : measures) {
        if (pMeasure == nullptr)
            continue;
        for (const auto& pChunk : pMeasure->GetChunks()) {
            const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
            // Set afresh for every event, so that the distance of an earlier event cannot pass for
            // this one's.
            int nEventDistance = INT_MAX;
            CNoteChunk* pHead = pEvent != nullptr ? pEvent->FindNearestHeadHit(line, nEnd, nEventDistance) : nullptr;
            if (pHead != nullptr && nEventDistance < nDistance) {
                pNearest = pHead;
                nDistance = nEventDistance;
            }
        }
    }
    return pNearest;
}

// Tag 0 matches any chunk, and the searches that test through here inherit that.
BOOL ChunkHasTag(const CMeasureChunk* pChunk, LONG tag)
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
        // Steps past pChunk itself, so that a loop feeding each result back in moves on. In
        // reverse over A, B, C, starting from C, the search begins at B.
        ++first;
    }
    const auto it = std::find_if(first, last, [tag](const auto& p) { return ChunkHasTag(p.get(), tag); });
    return it != last ? it->get() : nullptr;
}

} // namespace

CMeasure::CMeasure(int nId) : CScoreObject(TAG, nId) {}

CMeasure::~CMeasure()
{
    // A staff slot left pointing here would outlive the measure.
    if (m_pStaff != nullptr) {
        // A negative slot means that the staff does not list this measure, and then nothing in it
        // needs clearing.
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

// The kinds let a recorded change name a field by number. A new field needs a case here and in
// SetParam; an unknown kind reads as 0.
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

// Stores at once and records nothing; SetParamRecorded is the way for changes that undo must
// restore. An unknown kind changes nothing.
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
    COpMeasureParam::Change(pRecorder, this, nKind, nValue);
}

void CMeasure::SetLayoutLengths(COperationManager* pRecorder, int nLength0, int nLength1, int nLength2)
{
    SetParamRecorded(pRecorder, paramLayoutLength0, nLength0);
    SetParamRecorded(pRecorder, paramLayoutLength1, nLength1);
    SetParamRecorded(pRecorder, paramLayoutLength2, nLength2);
}

void CMeasure::ScaleLayoutLengths(COperationManager* pRecorder, int nPercent)
{
    // Each length is scaled from its own current value, and each makes a recorded change of its
    // own.
    for (const int nKind : {paramLayoutLength0, paramLayoutLength1, paramLayoutLength2})
        SetParamRecorded(pRecorder, nKind, ScaleLength(GetParam(nKind), nPercent));
}

void CMeasure::SetStaffLines(int nCount)
{
    // Two lines are drawn as the outer lines of three.
    m_nStaffLineCount = nCount == 2 ? 3 : nCount;
    // The mask has one bit for each line, counted from bit 0. The value 2 sets bit 1 and hides the
    // middle line of the three.
    m_nHiddenLineMask = nCount == 2 ? 2 : 0;
    // The first line moves by one step for each line fewer than five: five lines start at 0x8000,
    // three at 0x8002 and one at 0x8004. Two lines count as three here, so this must follow the
    // assignment of the count.
    m_nFirstLineStep = 0x8000 + 5 - m_nStaffLineCount;
}

// Copies in three stages: layout values, then staff lines, then the shown state with the repeat
// sign. bSkipLines ends it after the first stage, so bWithShown has no effect together with it.
// All changes go through pRecorder.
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
        // Lengths of 80, 40 and 16 become 20, 10 and 12 on an ossia staff, and the branch below
        // turns them back into 80, 40 and 16. The divisions drop remainders, so 82 goes to 20 and
        // returns as 80. Between two staves of the same sort nothing is scaled.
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
    if (!bWithShown)
        return;
    pTarget->SetShown(pRecorder, m_bShown);
    // The repeat sign is the bar's content: it goes with a copy of the whole
    // bar (a split, a new staff), never with the layout that a line's other
    // columns or appended bars take.
    if (m_bRepeatLast)
        pTarget->SetRepeatLastRecorded(pRecorder, TRUE);
}

void CMeasure::SetShown(COperationManager* pRecorder, BOOL bShown)
{
    COpHideMeasure::ChangeInStep(pRecorder, IDS_SHOW_HIDE_MEASURE, this, bShown ? 1 : 0);
}

void CMeasure::SetRepeatLastRecorded(COperationManager* pRecorder, BOOL bRepeatLast)
{
    COpMeasureMakeRepeatLast::Change(pRecorder, this, bRepeatLast ? 1 : 0);
}

void CMeasure::InsertRepeatLastSymbol(COperationManager* pRecorder)
{
    // The step is opened and closed under the same test, so that the two calls stay paired. Inside
    // it the contents go first, then the measure is shown, then the sign is set; undo takes back
    // all three at once.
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
    COpMeasureRecogRect::Change(pRecorder, this, region);
}

void CMeasure::PrepareReferenceLists()
{
    ResizeReferenceLists(4);
    // These three lists hold one id each and get their single entry now, so that it can be written
    // by index. The list of chunk ids starts without entries and grows.
    for (size_t nList : {SYSTEM_ID_LIST, STAFF_ID_LIST, KEY_SIGNATURE_ID_LIST})
        GetReferenceList(nList).resize(1);
}

// Passes the mark on to the chunks and the key signature. Chunks tagged TAG_META are unmarked even
// when the rest is marked, which keeps them out of a copy.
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
    // A selected measure marks all its content except the TAG_META chunks, whatever the chunks'
    // own selection is.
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
        // Every chunk has to be asked, since the call also sets the chunk's own marks. Stopping at
        // the first hit would leave later chunks with old marks.
        if (pChunk->MarkFromSelection())
            bAnyMarked = TRUE;
    }
    if (m_pKeySignature != nullptr && m_pKeySignature->MarkFromSelection())
        bAnyMarked = TRUE;
    // The measure carries the mark as soon as anything in it does.
    CScoreObject::SetCopyMark(bAnyMarked);
    return bAnyMarked;
}

// Sorting comes first because the times follow the order of the events. This must run after
// linking, which appends chunks in the order they arrive.
void CMeasure::PostLoad()
{
    SortChunks();
    UpdateTimePositions();
}

void CMeasure::CollectInto(CScoreObjectList& objects)
{
    for (const auto& pChunk : m_chunks)
        pChunk->CollectInto(objects);
    // Several measures can share one key signature. The one it belongs to collects it, so it does
    // not turn up once for every measure.
    if (m_pKeySignature != nullptr && m_pKeySignature->GetMeasure() == this)
        m_pKeySignature->CollectInto(objects);
}

// Enters the measure in both directions of the grid: in the system under the staff's index and in
// the staff under the system's index. Both indexes must be valid by now.
void CMeasure::Attach(CSystem* pSystem, CStaff* pStaff)
{
    m_pSystem = pSystem;
    m_pStaff = pStaff;
    if (pSystem != nullptr && pStaff != nullptr) {
        pSystem->SetMeasureAt(pStaff->GetIndex(), this);
        pStaff->SetMeasureAt(pSystem->GetIndex(), this);
    }
    // A newly attached measure starts hidden; SetSystemAndShown or SetShown changes that.
    m_bShown = 0;
    TakeOverContext();
    // A MIDI measure is made only if the system already has its own MIDI partner.
    if (pSystem != nullptr && pSystem->GetMidiSystem() != nullptr)
        CreateMidiMeasure(pSystem->GetMidiSystem());
}

CMeasure* CMeasure::CreateAt(int nId, CSystem* pSystem, CStaff* pStaff)
{
    // The system takes ownership before Attach links the measure, so the pointer returned here
    // does not own it. System and staff must not be null.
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

// Takes the measure out of its system and cuts its links. When the system held it, pReleased owns
// it until the end of the method, which keeps the members usable for the steps below.
void CMeasure::Delete(CScoreObjectList* pRemoved)
{
    // The system lets the measure go; it is destroyed on return.
    const std::unique_ptr<CMeasure> pReleased =
        m_pSystem != nullptr ? m_pSystem->TakeMeasureAt(m_pSystem->IndexOfMeasure(this)) : nullptr;
    SetStartClefOnly(nullptr);
    SetEndClefOnly(nullptr);
    if (m_pKeySignature != nullptr)
        m_pKeySignature->DetachMeasure(this, TRUE, pRemoved);
    // The entry tells which object went. A measure that its system held is destroyed when this
    // method returns, so the pointer must not be followed afterwards.
    if (pRemoved != nullptr)
        pRemoved->push_back(this);
}

CMeasureChunk* CMeasure::AdoptChunk(std::unique_ptr<CMeasureChunk> pChunk)
{
    CMeasureChunk* pAdopted = pChunk.get();
    // The chunk learns its measure before it joins the list, because the sorting and timing that
    // follow may ask it.
    pAdopted->SetMeasurePointer(this);
    m_chunks.push_back(std::move(pChunk));
    // The new chunk was added at the end and the sort is stable, so it lands behind those at its
    // position. With chunks at 100, 200, 200 and 300, a new one at 200 becomes the fourth.
    SortChunks();
    // Times follow the vertical events alone: a beam view or a sign that
    // comes or goes leaves them as they are, so a staff that rebuilds its
    // beams does not re-time its systems once for every view.
    if (m_pSystem != nullptr && IsA<CVerticalEventChunk>(pAdopted))
        m_pSystem->UpdateTimePositions();
    // A new event plays under the dynamics in effect where it stands.
    if (IsA<CVerticalEventChunk>(pAdopted))
        ResolveDynamics();
    // Playback comes last, when the order, times and dynamics of the new chunk are settled.
    // Without a MIDI partner this is skipped.
    if (CMidiMeasure* pMidiMeasure = GetMidiMeasure()) {
        ConvertChunkWithVoices(pAdopted, pMidiMeasure, pAdopted->GetMidiEvent());
        pMidiMeasure->Invalidate(FALSE);
    }
    return pAdopted;
}

// Hands the chunk to the caller with its measure pointer cleared. The result is null when the
// measure does not hold pChunk.
std::unique_ptr<CMeasureChunk> CMeasure::ReleaseChunk(const CMeasureChunk* pChunk, CScoreObjectList* pRemoved)
{
    std::unique_ptr<CMeasureChunk> pReleased = TakeChunk(pChunk, pRemoved);
    if (pReleased != nullptr)
        pReleased->SetMeasurePointer(nullptr);
    return pReleased;
}

// Takes ownership of the raw pointer. The test guards against a second owner: adopting a chunk
// that is already in the list would destroy it twice.
void CMeasure::AddChunk(CMeasureChunk* pChunk)
{
    if (std::none_of(m_chunks.begin(), m_chunks.end(), Holds(pChunk)))
        AdoptChunk(std::unique_ptr<CMeasureChunk>(pChunk));
}

void CMeasure::RemoveChunk(CMeasureChunk* pChunk, BOOL bDelete, CScoreObjectList* pRemoved)
{
    std::unique_ptr<CMeasureChunk> pTaken = TakeChunk(pChunk, pRemoved);
    // Without bDelete, ownership passes to whoever holds pChunk, and that caller must delete it or
    // adopt it again. Otherwise pTaken destroys the chunk here.
    if (!bDelete)
        pTaken.release();
}

// The common way out of the list. The chunk keeps its measure pointer, which ReleaseChunk clears.
// A chunk that is not found gives null and changes nothing, pRemoved included.
std::unique_ptr<CMeasureChunk> CMeasure::TakeChunk(const CMeasureChunk* pChunk, CScoreObjectList* pRemoved)
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(), Holds(pChunk));
    if (it == m_chunks.end())
        return nullptr;
    std::unique_ptr<CMeasureChunk> pTaken = std::move(*it);
    // The entry goes before the times are worked out, as it holds a null pointer after the move
    // and the system would meet it.
    m_chunks.erase(it);
    if (m_pSystem != nullptr && IsA<CVerticalEventChunk>(pTaken.get()))
        m_pSystem->UpdateTimePositions();
    if (pRemoved != nullptr)
        pRemoved->push_back(pTaken.get());
    return pTaken;
}

// The sort must be stable: the order of chunks at one position has a meaning, which
// GetRankAtPosition reads and SetRankAtPosition sets.
void CMeasure::SortChunks()
{
    std::stable_sort(m_chunks.begin(), m_chunks.end(), [](const auto& pLeft, const auto& pRight) {
        return pLeft->GetPosition() < pRight->GetPosition();
    });
}

// Counts the chunks ahead of pChunk at the same position, leaving out companions. If a chunk at
// 100, a note event, a companion and pChunk stand in this order, the last three at 200, the rank
// is 1. A chunk from elsewhere gives -1.
int CMeasure::GetRankAtPosition(const CMeasureChunk* pChunk) const
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(), Holds(pChunk));
    if (it == m_chunks.end())
        return -1;
    const int nPosition = pChunk->GetPosition();
    return static_cast<int>(std::count_if(m_chunks.begin(), it, [nPosition](const auto& pOther) {
        return pOther->GetPosition() == nPosition && !pOther->IsCompanion();
    }));
}

// Moves pChunk to the given rank among the chunks at its position, counted as in
// GetRankAtPosition. A negative rank, which that method gives for an unknown chunk, leaves the
// order alone.
void CMeasure::SetRankAtPosition(const CMeasureChunk* pChunk, int nRank)
{
    auto it = std::find_if(m_chunks.begin(), m_chunks.end(), Holds(pChunk));
    if (it == m_chunks.end() || nRank < 0)
        return;
    const int nPosition = pChunk->GetPosition();
    // Kept to tell later whether the chunk moved. The list has its old length again once the chunk
    // is back, so the two indexes can be compared.
    const auto nIndex = it - m_chunks.begin();
    std::unique_ptr<CMeasureChunk> pTaken = std::move(*it);
    m_chunks.erase(it);
    // Finds the first chunk at or after the position, now without pChunk. For A, B, C at one
    // position, moving C to rank 1 passes A, stops at B and gives A, C, B. A rank beyond the last
    // puts the chunk behind all others of its position, still ahead of later positions.
    auto target = std::find_if(m_chunks.begin(), m_chunks.end(),
                               [nPosition](const auto& pOther) { return pOther->GetPosition() >= nPosition; });
    for (; target != m_chunks.end() && (*target)->GetPosition() == nPosition; ++target) {
        if ((*target)->IsCompanion())
            continue;
        if (nRank == 0)
            break;
        --nRank;
    }
    const auto placed = m_chunks.insert(target, std::move(pTaken));
    // Events at one position are timed, and take their dynamics, in this
    // order, as when the event came.
    if (placed - m_chunks.begin() != nIndex && IsA<CVerticalEventChunk>(pChunk)) {
        if (m_pSystem != nullptr)
            m_pSystem->UpdateTimePositions();
        ResolveDynamics();
    }
}

// The copied pointers let a caller walk the chunks while the list itself changes. They own
// nothing, so a chunk destroyed on the way leaves its pointer behind in the copy.
std::vector<CMeasureChunk*> CMeasure::GetChunkSnapshot() const
{
    std::vector<CMeasureChunk*> chunks;
    for (const auto& pChunk : m_chunks)
        chunks.push_back(pChunk.get());
    return chunks;
}

int CMeasure::GetLayoutLeft() const
{
    return m_pSystem != nullptr ? m_pSystem->GetLayoutLeft() : 0;
}

int CMeasure::GetLayoutWidth() const
{
    if (m_pSystem == nullptr)
        return 0;
    // The room for the chunks lies between the left edge and the reserve at the right of the
    // system's display width.
    return m_pSystem->GetDisplayWidth() - m_pSystem->GetLayoutLeft() - m_pSystem->GetRightReserve();
}

// Maps x to a position where the left edge is 0 and the full layout width is 32768. With a left
// edge of 40 and a width of 400, x 140 gives 100 / 400 * 32768 = 8192. An x further left gives a
// negative position, and a measure without width gives 0.
int CMeasure::XToPosition(int x) const
{
    const int nWidth = GetLayoutWidth();
    if (nWidth <= 0)
        return 0;
    return static_cast<int>(std::trunc((x - GetLayoutLeft()) / static_cast<double>(nWidth) * 32768.0));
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
    // Nine eighths of the unit are taken in whole numbers first. A unit of 16 gives 18, and over a
    // width of 400 that is 1474.56, cut to 1474.
    return static_cast<int>((m_nSpacingUnit * 9 / 8) / static_cast<double>(nWidth) * 0x8000);
}

// Converts like SpacingUnitToPosition, but against the system's own width instead of the layout
// width. A length of 16 gives 18, and over a width of 600 the position is 983.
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
    // Without a manager the id is 0, as there is nothing to draw a new one from.
    return pManager != nullptr ? pManager->NextObjectId() : 0;
}

int CMeasure::GetStaffIndex() const
{
    if (m_pStaff != nullptr)
        return m_pStaff->GetIndex();
    // The slot in the system serves as the staff index, since Attach files the measure there under
    // that index. Without staff and system the answer is -1.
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

// The neighbour stands in the system before or after, at the same staff index. At either end of
// the systems, or for a measure without an index, there is none.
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
    // Walks away from the measure's own slot and passes over empty slots. With bDisplayedOnly it
    // also passes over measures not displayed, so the result need not be adjacent.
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

// Counts the ossia staves directly next to this one, up to the nearest normal staff. With staves
// normal, ossia, ossia, normal, both the first looking down and the last looking up get 2. A
// measure on an ossia staff gets -1, which sets it apart from a normal one with none.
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
        // An empty staff slot ends the run just as a normal staff does.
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
    // The key signature is not in the chunk list. It is counted where it starts, so totals over
    // several measures count it once.
    if (StartsKeySignature())
        ++counts[CKeySignatureChunk::TAG];
}

CMeasureChunk* CMeasure::FindChunkById(int nId) const
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(),
                                 [nId](const auto& pChunk) { return pChunk->GetObjectId() == nId; });
    return it != m_chunks.end() ? it->get() : nullptr;
}

CMeasureChunk* CMeasure::FindChunkByTag(LONG tag) const
{
    // A null start makes the search begin with the first chunk; in FindLastChunkByTag it begins
    // with the last.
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
    // Goes on from each chunk it rejects. A channel of -1 accepts any; another value is compared
    // with the chunk's voice.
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
    // The reverse iterators let one search serve both directions, and "after" then means further
    // towards the front.
    return direction == Direction::Next ? FindAfter(m_chunks.begin(), m_chunks.end(), pChunk, tag)
                                        : FindAfter(m_chunks.rbegin(), m_chunks.rend(), pChunk, tag);
}

CMeasureChunk* CMeasure::FindNonClefChunkByTag(LONG tag) const
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(),
                                 [tag](const auto& p) { return ChunkHasTag(p.get(), tag) && !IsA<CClefChunk>(p); });
    return it != m_chunks.end() ? it->get() : nullptr;
}

CMeasureChunk* CMeasure::FindSelectedChunkByTag(LONG tag) const
{
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(),
                                 [tag](const auto& p) { return ChunkHasTag(p.get(), tag) && p->IsSelected(); });
    return it != m_chunks.end() ? it->get() : nullptr;
}

BOOL CMeasure::HasChunkWithTag(LONG tag) const
{
    return FindChunkByTag(tag) != nullptr;
}

// A measure may hold chunks and still be empty: clefs, TAG_META chunks, spanner ends and chunks
// that ask to be ignored do not count as content.
BOOL CMeasure::IsEmpty() const
{
    return std::none_of(m_chunks.begin(), m_chunks.end(), [](const auto& p) { return IsContentChunk(*p); });
}

BOOL CMeasure::IsContentChunk(const CMeasureChunk& chunk)
{
    return !(IsA<CClefChunk>(&chunk) || chunk.GetTag() == TAG_META || chunk.IsSpannerEnd() || chunk.IsIgnoredAsContent());
}

int CMeasure::GetVisibleLineCount() const
{
    // The clamp keeps the shift below within the 32 bits of the mask.
    const int nBits = std::clamp(m_nStaffLineCount, 0, 32);
    // Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own.
    const DWORD dwLines = nBits == 32 ? 0xFFFFFFFFu : (1u << nBits) - 1;
    // Hidden bits beyond the last line are masked away first. With 3 lines the line mask is 7, so
    // a hidden mask of 0x12 leaves bit 1 and 2 lines stay visible.
    return m_nStaffLineCount - std::popcount(static_cast<DWORD>(m_nHiddenLineMask) & dwLines);
}

CVerticalEventChunk* CMeasure::FindNextVerticalEvent(const CMeasureChunk* pChunk) const
{
    return FindVerticalEventFrom(pChunk, Direction::Next, TRUE);
}

CVerticalEventChunk* CMeasure::FindPreviousVerticalEvent(const CMeasureChunk* pChunk) const
{
    return FindVerticalEventFrom(pChunk, Direction::Previous, TRUE);
}

// Stops at grace events too, unlike FindNextVerticalEvent.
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
        // A grace event is passed over by searching on from it, so several in a row are skipped as
        // well.
        if (!bSkipGrace || !pEvent->IsGrace())
            return pEvent;
    }
    return nullptr;
}

// Finds the event nearest to position x. A negative nDirection accepts those at or before x, a
// positive one those at or after it, and 0 both. Of equally near events the first in the list
// wins.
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
        // Worked out in 64 bits, because the difference of two ints can exceed the range of an
        // int.
        const LONGLONG nDistance = std::llabs(static_cast<LONGLONG>(nPosition) - x);
        // Positions only grow along the list, so once the distance grows the nearest is known. For
        // x 260 and events at 100, 200 and 400 the distances are 160, 60 and 140: the loop ends at
        // 400 and returns the event at 200.
        if (nDistance > nNearest)
            break;
        if (nDistance < nNearest) {
            pNearest = pEvent;
            nNearest = nDistance;
        }
    }
    return pNearest;
}

// Asks for an exact position. Several events can share it, and bFromEnd chooses the last of them
// instead of the first.
CVerticalEventChunk* CMeasure::FindVerticalEventAtPosition(int x, BOOL bSkipGrace, BOOL bFromEnd) const
{
    const auto matches = [&](const auto& pChunk) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        return pEvent != nullptr && pEvent->GetPosition() == x && (!bSkipGrace || !pEvent->IsGrace());
    };
    if (bFromEnd) {
        const auto it = std::find_if(m_chunks.rbegin(), m_chunks.rend(), matches);
        return it != m_chunks.rend() ? TagCast<CVerticalEventChunk>(*it) : nullptr;
    }
    const auto it = std::find_if(m_chunks.begin(), m_chunks.end(), matches);
    return it != m_chunks.end() ? TagCast<CVerticalEventChunk>(*it) : nullptr;
}

// Asks for an exact time, so a moment in the middle of an event finds nothing. bFromEnd matters
// when events share a time, as it then gives the last of them.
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
    // The product is rounded up to a whole time: a third of a length of 1000 is 333.33 and looks
    // for 334. An event must start exactly there.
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
    // A voice outside the slots has no chunks, and the check keeps GetVoiceChunk to valid slots.
    if (nVoice < 0 || nVoice >= CVerticalEventChunk::VOICE_SLOTS)
        return nullptr;
    // Starts beside the chunk's own event, so that event is never the answer; without a chunk it
    // starts at the end of the list that the direction begins from. Grace events count here, and
    // events that lack the voice are passed over.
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

// Walks all voices of an event before it goes on to the next event. A null pChunk starts with the
// first event, so a caller can run through the measure by feeding each result back in.
CDurationChunk* CMeasure::FindNextDurationChunk(const CDurationChunk* pChunk) const
{
    const CVerticalEventChunk* pEvent = pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr;
    if (pEvent != nullptr) {
        if (CDurationChunk* pNext = pEvent->GetNextVoiceChunk(pChunk))
            return pNext;
    } else if (pChunk != nullptr) {
        // A chunk that belongs to no event has no place in the order. Going on would start from
        // the front, as for null.
        return nullptr;
    }
    const CVerticalEventChunk* pNextEvent = FindNextEventChunk(pEvent);
    return pNextEvent != nullptr ? pNextEvent->GetNextVoiceChunk(nullptr) : nullptr;
}

// Picks the head at the end of a line and shares out the heads of a chord when another line wants
// the same one. nDistance ends up as the distance to the head that is returned.
CNoteChunk* CMeasure::FindNearestNoteHead(const tagImageLine& line, int nEnd, BOOL bWithNeighbours, int& nDistance,
                                          const std::vector<tagImageLine>& others) const
{
    CNoteChunk* pHead = FindNearestHeadOfLine(*this, line, nEnd, bWithNeighbours, nDistance);
    if (pHead == nullptr)
        return nullptr;
    const tagImageLine* pRival = nullptr;
    int nRivals = 0;
    for (const tagImageLine& other : others) {
        int nOtherDistance = INT_MAX;
        // A line is a rival when its own nearest head is this same head. The comparison leaves out
        // the line itself, which may be among the others.
        if (!(other == line) && FindNearestHeadOfLine(*this, other, nEnd, bWithNeighbours, nOtherDistance) == pHead) {
            pRival = &other;
            ++nRivals;
        }
    }
    const auto* pStem = TagCast<CStemChunk>(pHead->GetStem());
    // Sharing out works for one rival and needs a stem, whose heads are the alternatives. In other
    // cases the nearest head stands.
    if (nRivals != 1 || pStem == nullptr)
        return pHead;
    // Two heads of the chord, one each, nearest in sum; both must match.
    const std::vector<CNoteChunk*> heads = pStem->GetHeads();
    LONGLONG nBestSum = LLONG_MAX;
    for (CNoteChunk* pOwn : heads) {
        int nOwn = INT_MAX;
        // A head that does not match the line cannot take part in a pair. If no pair matches,
        // pHead and nDistance keep their first values.
        if (!pOwn->MatchImagePoint(line, nEnd, nOwn))
            continue;
        for (const CNoteChunk* pOther : heads) {
            int nOther = INT_MAX;
            if (pOther == pOwn || !pOther->MatchImagePoint(*pRival, nEnd, nOther))
                continue;
            // The smallest sum decides, not this line's own distance. If this line is 2 from A and
            // 5 from B, and the rival 1 from A and 9 from B, then A for this line costs 2 + 9 = 11
            // and B costs 5 + 1 = 6, so this line gets B. The sum is taken in 64 bits so that two
            // large distances cannot overflow.
            if (static_cast<LONGLONG>(nOwn) + nOther < nBestSum) {
                nBestSum = static_cast<LONGLONG>(nOwn) + nOther;
                pHead = pOwn;
                nDistance = nOwn;
            }
        }
    }
    return pHead;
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

// Counts each voice slot that at least one event of the measure fills, however often it does.
int CMeasure::CountUsedVoices() const
{
    int nCount = 0;
    for (int nVoice = 0; nVoice < CVerticalEventChunk::VOICE_SLOTS; ++nVoice) {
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
        // A selection can be on the chunk itself or on a part inside a vertical event, and the
        // event is asked for its parts even when its own tag does not match.
        return (ChunkHasTag(pChunk.get(), tag) && pChunk->IsSelected())
               || (IsA<CVerticalEventChunk>(pChunk) && pChunk->IsPartSelected(tag));
    });
}

// Finds the smallest division of a quarter that suits every voice chunk, as the least common
// multiple of their needs: 2 and 3 give 6, and a further 4 gives 12. A measure without voices
// gives 1.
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
    if (CMidiMeasure* pMidiMeasure = GetMidiMeasure())
        pMidiMeasure->Invalidate(FALSE);
}

// ---- ZUZ record ----

namespace {

// Layout word from this version on, staff lines from 576, hidden lines
// from 580.
constexpr WORD ZUZ_VERSION_MEASURE_LAYOUT_WORD = 518;
constexpr WORD ZUZ_VERSION_MEASURE_STAFF_LINES = 576;
constexpr WORD ZUZ_VERSION_MEASURE_HIDDEN_LINES = 580;

} // namespace

// Writes the measure's record with the ids of its chunks, then the chunks' own records, then that
// of its key signature. With bCopy only marked content goes out, apart from the start clef.
void CMeasure::Write(CZuzWriter& writer, BOOL bCopy) const
{
    std::vector<CMeasureChunk*> written;
    // A copy starts with the measure's own start clef, marked or not, so
    // that what is pasted keeps its clef.
    CMeasureChunk* pOwnStartClef = nullptr;
    // The start clef can belong to an earlier measure and merely be in effect here, so its owner
    // is checked.
    if (bCopy && m_pStartClef != nullptr && m_pStartClef->GetMeasure() == this) {
        pOwnStartClef = m_pStartClef;
        written.push_back(pOwnStartClef);
    }
    // Companions write no record: their ids would name nothing, and they
    // change whenever their owners rebuild them.
    for (const auto& pChunk : m_chunks) {
        // The start clef is already in the list and must not be named twice. TAG_META chunks are
        // left out of copies but belong in a normal save.
        if (pChunk.get() != pOwnStartClef && !pChunk->IsCompanion()
            && (!bCopy || (pChunk->IsCopyMarked() && pChunk->GetTag() != TAG_META)))
            written.push_back(pChunk.get());
    }
    // The measure that the key signature belongs to writes it, so that measures sharing it do not
    // repeat its record. In a copy it must be marked as well.
    CKeySignatureChunk* pOwnKey = m_pKeySignature != nullptr && m_pKeySignature->GetMeasure() == this
                                          && (!bCopy || m_pKeySignature->IsCopyMarked())
                                      ? m_pKeySignature
                                      : nullptr;
    writer.BeginRecord(GetTag(), GetObjectId());
    // The order and widths of these fields are those that Read expects, down to the two bytes of
    // the third length. A change here needs its counterpart there.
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
    // The chunks' records follow after this record has ended. They come from the same shortened
    // list as the ids, so each record written has its id above.
    for (CMeasureChunk* pChunk : written)
        pChunk->WriteRecord(writer, bCopy);
    if (pOwnKey != nullptr)
        pOwnKey->WriteRecord(writer, bCopy);
}

// Takes in the fields and keeps the ids of system, staff, key signature and chunks for linking. No
// pointer is set here.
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
    // An older record lacks these fields, and reading them would shift all that follows. The
    // members then keep the values they had. The tests go up by version, in the order in which the
    // fields stand.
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

void CMeasure::SetPendingGridIds(int nSystemId, int nStaffId)
{
    // The lists are prepared by whichever of the pending setters comes first. Later calls find
    // four lists and leave the ids stored so far alone.
    if (GetReferenceLists().size() != 4)
        PrepareReferenceLists();
    GetReferenceList(SYSTEM_ID_LIST)[0] = nSystemId;
    GetReferenceList(STAFF_ID_LIST)[0] = nStaffId;
}

void CMeasure::AddPendingChunkId(int nId)
{
    if (GetReferenceLists().size() != 4)
        PrepareReferenceLists();
    GetReferenceList(CHUNK_ID_LIST).push_back(nId);
}

void CMeasure::SetPendingKeySignatureId(int nId)
{
    if (GetReferenceLists().size() != 4)
        PrepareReferenceLists();
    GetReferenceList(KEY_SIGNATURE_ID_LIST)[0] = nId;
}

void CMeasure::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    // The key signature this measure starts; the staff hands it on to the
    // measures that follow when it chains its key signatures.
    if (auto* pKeySignature = TagCast<CKeySignatureChunk>(pObject)) {
        // Taken only if this measure names it and has no key signature yet, so linking it again
        // does nothing.
        if (pObject->GetObjectId() == GetPendingKeySignatureId() && m_pKeySignature == nullptr) {
            // Its measures hold it together from here on.
            load.Take(pKeySignature).release();
            pKeySignature->AttachMeasure(this);
        }
        return;
    }
    auto* pChunk = TagCast<CMeasureChunk>(pObject);
    // Both sides have to agree: the measure lists the chunk and the chunk names the measure. A
    // chunk that is already in the list is not taken again, which covers an id listed twice.
    if (pChunk == nullptr || !HasReference(CHUNK_ID_LIST, pChunk->GetObjectId())
        || pChunk->GetPendingMeasureId() != GetObjectId()
        || std::any_of(m_chunks.begin(), m_chunks.end(), Holds(pChunk)))
        return;
    // Ownership moves from the loaded objects to the measure. Null means that there was nothing to
    // take, and the chunk is left out.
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
    // The lists exist only after Read or a pending setter, so both the list and its entry are
    // checked; 0 means that no id is stored.
    return lists.size() > KEY_SIGNATURE_ID_LIST && !lists[KEY_SIGNATURE_ID_LIST].empty()
               ? lists[KEY_SIGNATURE_ID_LIST][0]
               : 0;
}

void CMeasure::StoreRepeatLast(BOOL bRepeatLast)
{
    // Both values are reduced to true or false before the comparison, so a BOOL of 5 against a
    // stored 1 is no change. It has to be worked out before the member is overwritten.
    const bool bChanged = (m_bRepeatLast != 0) != (bRepeatLast != FALSE);
    m_bRepeatLast = bRepeatLast ? 1 : 0;
    // The MIDI measure gets the flag even when it did not change, which keeps the two alike.
    if (CMidiMeasure* pMidiMeasure = GetMidiMeasure())
        pMidiMeasure->SetRepeatLastFlag(bRepeatLast);
    // A repeat sign stands for the whole bar, which is then never flagged:
    // the bars of its system are flagged anew when it comes or goes.
    if (bChanged && m_pSystem != nullptr)
        m_pSystem->UpdateRhythmErrors();
}

// A measure's partner is always a MIDI measure.
CMidiMeasure* CMeasure::GetMidiMeasure() const
{
    return static_cast<CMidiMeasure*>(GetSyncPartner());
}

} // namespace tv
