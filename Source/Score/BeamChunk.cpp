/*
 * Keeps the beam that joins a run of stems and draws it across measures. The data object holds the
 * stems in score order, the positions of the line's two ends and one view per measure the beam
 * passes through; a view holds the stems of its own measure and draws its part of the line. A
 * change of stems goes through a rebuild that sorts the stems, matches the views to the measures
 * and hands the stems out again. Layout then measures the line, sets the stem tips on it and works
 * out the beam levels, which drawing turns into segments. Edits take a recorder and become undo
 * operations when it keeps a history; otherwise they apply directly.
 */
#include "Score/BeamChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/DurationChunk.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/StaffPositionWord.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tv {

namespace {

// Eighths have one beam, sixteenths two ...
constexpr int NO_BEAM_NOTE_VALUE = 4;
// Clearance of each end of the line from the notes of its staff, in steps.
constexpr int CLEARANCE_STEPS = 5;
constexpr int HOT_SPOT_KIND_LINE = 1;

// A note value of 5 gives 1 beam and 6 gives 2. Values of 4 or less give zero or a negative count,
// which GetSegments drops when it adds a segment.
int BeamLevelsOf(const CDurationChunk* pStem)
{
    return pStem->GetNoteValue() - NO_BEAM_NOTE_VALUE;
}

// The stem's measure's system index and its event's position.
std::pair<int, int> SortKey(const CDurationChunk* pStem)
{
    const CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
    const CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    // A stem with no place in a system gets a key that sorts ahead of any stem with an index of 0
    // or more.
    if (pMeasure == nullptr || pMeasure->GetSystem() == nullptr)
        return {-1, -1};
    return {pMeasure->GetSystem()->GetIndex(), pEvent->GetPosition()};
}

// The end of the stem from its own length, as a beam position.
int OwnEnd(const CStemChunk& stem)
{
    // A negative length means the stem hangs down, so its free end is the bottom one.
    return stem.GetStemLength() < 0 ? stem.GetBottomY(TRUE) : stem.GetTopY(TRUE);
}

// Stems stand a head column right of their event when heads stand left of
// them; the stems of one beam point one way, so its first stem decides.
int StemShift(const CDurationChunk* pStem, int nHeadWidth)
{
    // Only plain stems have such a shift; a tablature stem gives 0.
    const auto* pPlain = TagCast<CStemChunk>(pStem);
    return pPlain != nullptr ? pPlain->GetStemX(nHeadWidth) - pPlain->GetLayoutX() : 0;
}

// The beam of chunks[nIndex]; null for an empty slot.
CBeamChunkData* BeamOfRunChunk(const std::vector<CDurationChunk*>& chunks, int nIndex)
{
    const CDurationChunk* pChunk = chunks[static_cast<size_t>(nIndex)];
    return pChunk != nullptr ? pChunk->GetBeam() : nullptr;
}

// The run cut to the list.
std::pair<int, int> ClampBeamRun(const std::vector<CDurationChunk*>& chunks, int nFirst, int nEnd)
{
    // A run from -1 to 10 over four chunks becomes 0 to 4. An inverted run stays inverted, so the
    // loops over it do not run.
    const int nSize = static_cast<int>(chunks.size());
    return {std::clamp(nFirst, 0, nSize), std::clamp(nEnd, 0, nSize)};
}

} // namespace

// The data.

CBeamChunkData::CBeamChunkData(int nId) : CLongChunkData(TAG, nId) {}

// Stems lose their pointer through the plain setter, with no call back into a beam that is going
// away. The views are walked in a copy, since a view's destructor calls ForgetView, which erases
// from m_views.
CBeamChunkData::~CBeamChunkData()
{
    for (CDurationChunk* pStem : m_stems)
        pStem->SetBeamPointer(nullptr);
    m_stems.clear();
    for (CBeamChunk* pView : std::vector<CBeamChunk*>(m_views))
        pView->RemoveFromMeasure(pView->GetMeasure(), TRUE, nullptr);
}

// Two marked stems are the least that make a beam again: PasteInto gives up on fewer than two
// pasted copies.
BOOL CBeamChunkData::IsCopyMarked() const
{
    return std::count_if(m_stems.begin(), m_stems.end(), [](const CDurationChunk* p) { return p->IsCopyMarked(); })
           >= 2;
}

// The order must stay that of WriteBody: the common part, the stem ids, the left end, the right
// end.
void CBeamChunkData::Read(CZuzReader& reader)
{
    CLongChunkData::Read(reader);
    reader.ReadIntArray(GetReferenceList(EXTRA_ID_LIST));
    m_nLeft = reader.ReadInt();
    m_nRight = reader.ReadInt();
}

// Takes in a stem whose id the stream listed. A stem that already has a beam is left with it, so
// the first beam to claim it wins. The stem is only appended here, without building views;
// PostLoad puts the list in order.
void CBeamChunkData::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    auto* pStem = TagCast<CDurationChunk>(pObject);
    if (pStem == nullptr || (pObject->GetTag() != CStemChunk::TAG && pObject->GetTag() != TAG_TAB_STEM)) {
        CLongChunkData::LinkReference(pObject, load);
        return;
    }
    if (HasReference(EXTRA_ID_LIST, pStem->GetObjectId()) && pStem->GetBeam() == nullptr) {
        pStem->SetBeamPointer(this);
        m_stems.push_back(pStem);
    }
}

void CBeamChunkData::PostLoad()
{
    SortStems();
}

BOOL CBeamChunkData::IsHidden() const
{
    // The first stem speaks for the whole beam, and a beam without stems counts as hidden.
    return m_stems.empty() || m_stems.front()->IsHidden();
}

BOOL CBeamChunkData::HasStemsInOrder() const
{
    return std::is_sorted(m_stems.begin(), m_stems.end(),
                          [](const CDurationChunk* a, const CDurationChunk* b) { return SortKey(a) < SortKey(b); })
               ? TRUE
               : FALSE;
}

void CBeamChunkData::SortStems()
{
    // The sort is stable, so stems with equal keys, such as those without a measure, keep the
    // order they were added in.
    if (m_stems.size() > 1)
        std::stable_sort(m_stems.begin(), m_stems.end(),
                         [](const CDurationChunk* a, const CDurationChunk* b) { return SortKey(a) < SortKey(b); });
}

// Brings the views in line with the stems: one view for each measure from the first stem's to the
// last stem's, those between without stems included. Stems in the measures 3 and 5 of a staff give
// views in 3, 4 and 5. Views that still fit are kept with their ids, and only the gaps are filled
// with new ones.
void CBeamChunkData::RebuildViews()
{
    // Sorting comes first because the front and back stems set the range of measures walked below.
    SortStems();
    CObjectIdCounter* pCounter = GetObjectIdCounter();
    // The member list is emptied before the walk, so it is refilled in measure order and a
    // leftover view that is destroyed later finds nothing of itself to erase.
    std::vector<CBeamChunk*> aside = std::exchange(m_views, {});
    CMeasure* pMeasure = m_stems.empty() ? nullptr : m_stems.front()->GetMeasure();
    const CMeasure* pLast = m_stems.empty() ? nullptr : m_stems.back()->GetMeasure();
    while (pMeasure != nullptr) {
        CBeamChunk* pView = nullptr;
        const auto it = std::find_if(aside.begin(), aside.end(),
                                     [pMeasure](const CBeamChunk* p) { return p->GetMeasure() == pMeasure; });
        if (it != aside.end()) {
            pView = *it;
            aside.erase(it);
        } else if (pCounter != nullptr) {
            // The measure owns the new view; the beam keeps only a plain pointer, which the view's
            // destructor takes back.
            pView = static_cast<CBeamChunk*>(
                pMeasure->AdoptChunk(std::make_unique<CBeamChunk>(pCounter->Next(), this)));
        }
        if (pView != nullptr)
            m_views.push_back(pView);
        if (pMeasure == pLast)
            break;
        // If the last stem's measure is never met, the walk ends where the staff does.
        pMeasure = pMeasure->GetNextInStaff();
    }
    // What is left here lies in measures the beam no longer reaches.
    for (CBeamChunk* pView : aside)
        pView->RemoveFromMeasure(pView->GetMeasure(), TRUE, nullptr);
    RedistributeStems();
}

// Walks stems and views side by side in one pass, which needs both in measure order. With stems in
// the measures 1, 1, 2 and views for 1 and 2, the first view takes two stems, then the walk steps
// to the second view for the third stem.
void CBeamChunkData::RedistributeStems()
{
    // The views are emptied before any is filled, so a stem that changed measure does not stay
    // listed in its former view.
    for (CBeamChunk* pView : m_views)
        pView->ClearStems();
    auto itView = m_views.begin();
    for (auto itStem = m_stems.begin(); itStem != m_stems.end() && itView != m_views.end();) {
        if ((*itStem)->GetMeasure() == (*itView)->GetMeasure()) {
            (*itView)->AddStem(*itStem);
            ++itStem;
        } else {
            ++itView;
        }
    }
}

// The order of the steps matters: the row of views gives the length, the stem tips are placed
// along that length, and the levels need the end x of the views.
void CBeamChunkData::LayoutViews()
{
    if (m_views.empty())
        return;
    const CLongChunkViewList views(m_views.begin(), m_views.end());
    const CDurationChunk* pFirst = GetFirstStem();
    const CDurationChunk* pLast = GetLastStem();
    const int nTotal = LayOutViewRow(views, pFirst != nullptr ? pFirst->GetLayoutX() : 0,
                                     pLast != nullptr ? pLast->GetLayoutX() : m_views.back()->GetEndX());
    // SetStemTips divides by the length, so it is kept at 1 or more even when both ends fall on
    // one x.
    m_nLength = nTotal < 2 ? 1 : nTotal;
    const auto* pFirstStem = TagCast<CStemChunk>(pFirst);
    const auto* pLastStem = TagCast<CStemChunk>(pLast);
    m_nFirstTip = pFirstStem != nullptr ? pFirstStem->GetStemEndY() : 0;
    m_nTipDifference = pLastStem != nullptr ? pLastStem->GetStemEndY() - m_nFirstTip : 0;
    for (CBeamChunk* pView : m_views)
        pView->SetStemTips();
    // The neighbours of a view are looked for beyond views without stems. When the middle one of
    // three views is empty, the first view's next stem is the first stem of the third, and the
    // middle view sees a stem on both sides.
    for (size_t i = 0; i < m_views.size(); ++i) {
        const CDurationChunk* pPrevious = nullptr;
        for (size_t j = i; j-- > 0 && pPrevious == nullptr;)
            pPrevious = m_views[j]->GetLastStem();
        const CDurationChunk* pNext = nullptr;
        for (size_t j = i + 1; j < m_views.size() && pNext == nullptr; ++j)
            pNext = m_views[j]->GetFirstStem();
        m_views[i]->ComputeLevels(pPrevious, pNext);
    }
}

BOOL CBeamChunkData::IsComplete() const
{
    return !m_stems.empty();
}

// A beam ends at its stems, so there is no end marker to attach.
void CBeamChunkData::AttachMarker(CLongChunkEnd*) {}

// Takes the stems off before the beam itself goes. With a history the two end positions are
// recorded first, so undo, running backwards, restores them last, after the stems have rejoined.
BOOL CBeamChunkData::Delete(COperationManager* pRecorder, int)
{
    const BOOL bHistory = IsRecording(pRecorder);
    if (bHistory) {
        pRecorder->RecordOperation(std::make_unique<COpBeamPitchEx>(this, endLeft, m_nLeft));
        pRecorder->RecordOperation(std::make_unique<COpBeamPitchEx>(this, endRight, m_nRight));
    }
    // Works on a copy because a stem that leaves drops out of m_stems.
    for (CDurationChunk* pStem : std::vector<CDurationChunk*>(m_stems))
        DeassociateStem(pRecorder, pStem);
    if (bHistory)
        return pRecorder->RecordOperation(std::make_unique<COpLongChunkDel>(this));
    return DeleteLongChunkDirectly(this);
}

void CBeamChunkData::CollectViews(CScoreObjectList& views)
{
    views.insert(views.end(), m_views.begin(), m_views.end());
}

CLongChunk* CBeamChunkData::GetFirstView() const
{
    return m_views.empty() ? nullptr : m_views.front();
}

CLongChunk* CBeamChunkData::GetLastView() const
{
    return m_views.empty() ? nullptr : m_views.back();
}

void CBeamChunkData::WriteBody(CZuzWriter& writer)
{
    CLongChunkData::WriteBody(writer);
    std::vector<int> stemIds;
    for (const CDurationChunk* pStem : m_stems)
        stemIds.push_back(pStem->GetObjectId());
    WriteIntArray(writer, stemIds);
    writer.WriteInt(m_nLeft, 4);
    writer.WriteInt(m_nRight, 4);
}

int CBeamChunkData::GetVoice() const
{
    return m_stems.empty() ? -1 : m_stems.front()->GetVoice();
}

// Builds a new beam from the pasted copies of the stems, found by the ids of the originals. With
// fewer than two copies it returns null before anything is created or recorded.
CLongChunkData* CBeamChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                          CPasteAssociationsMap* pPasteMap, int, int)
{
    if (pStaff == nullptr || pRecorder == nullptr || pPasteMap == nullptr)
        return nullptr;
    std::vector<CDurationChunk*> pasted;
    for (const CDurationChunk* pStem : m_stems) {
        CScoreObject* pCopy = pPasteMap->Find(pStem->GetObjectId());
        if (IsStemKind(pCopy))
            pasted.push_back(static_cast<CDurationChunk*>(pCopy));
    }
    if (pasted.size() < 2)
        return nullptr;
    CBeamChunkData* pBeam = CreateInStaff(pRecorder, pStaff);
    if (pBeam == nullptr)
        return nullptr;
    for (CDurationChunk* pStem : pasted)
        pBeam->AssociateStem(pRecorder, pStem);
    const auto* pFirst = TagCast<CStemChunk>(GetFirstStem());
    const auto* pPastedFirst = TagCast<CStemChunk>(pBeam->GetFirstStem());
    if (pFirst != nullptr && pPastedFirst != nullptr) {
        const CNoteChunk* pHead = pFirst->GetFirstHead();
        const CNoteChunk* pPastedHead = pPastedFirst->GetFirstHead();
        const auto step = [](const CNoteChunk* pNote) {
            return static_cast<int>(static_cast<DWORD>(pNote->GetPitchPosition()) & ~PITCH_SELECTOR_MASK);
        };
        // Both ends move by as much as the first head did, which keeps the slope and the distance
        // to the notes. A first head copied from step 3 to step 5 shifts both ends by 2 steps,
        // scaled to position units.
        const int nShift =
            pHead != nullptr && pPastedHead != nullptr ? (step(pPastedHead) - step(pHead)) << PITCH_POSITION_SHIFT : 0;
        pBeam->ChangeLeftPosition(pRecorder, m_nLeft + nShift);
        pBeam->ChangeRightPosition(pRecorder, m_nRight + nShift);
    } else if (IsA<CTabulatureStemChunk>(GetFirstStem()) && pPastedFirst != nullptr) {
        // Tablature stems pasted as plain ones have no heads to compare, so the ends are worked
        // out anew from the pasted stems.
        pBeam->AlignEndStems(pRecorder);
    }
    return pBeam;
}

// The beam follows its stems to another staff once they all lie in that one. Stems spread over
// different staves delete the beam instead.
void CBeamChunkData::MoveToMarkersStaff(COperationManager* pRecorder)
{
    if (m_stems.empty())
        return;
    CStaff* pStaff = nullptr;
    for (const CDurationChunk* pStem : m_stems) {
        CStaff* pStemStaff = pStem->GetMeasure() != nullptr ? pStem->GetMeasure()->GetStaff() : nullptr;
        if (pStaff != nullptr && pStemStaff != pStaff) {
            Delete(pRecorder, 0);
            return;
        }
        pStaff = pStemStaff;
    }
    if (pStaff != nullptr && pStaff != GetStaff())
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkChangeStaff>(this, pStaff));
}

BOOL CBeamChunkData::IsValid() const
{
    // Stricter than IsComplete, for which one stem is enough.
    return m_stems.size() > 1;
}

BOOL CBeamChunkData::IsFirstView(const CBeamChunk* pView) const
{
    return !m_views.empty() && m_views.front() == pView;
}

BOOL CBeamChunkData::IsLastView(const CBeamChunk* pView) const
{
    return !m_views.empty() && m_views.back() == pView;
}

// Makes an empty beam in the staff. The id comes from the recorder if there is one, even one that
// keeps no history, and otherwise from the staff's counter; null when neither can give one.
CBeamChunkData* CBeamChunkData::CreateInStaff(COperationManager* pRecorder, CStaff* pStaff)
{
    CObjectIdCounter* pCounter = pStaff != nullptr ? pStaff->GetObjectIdCounter() : nullptr;
    if (pStaff == nullptr || (pRecorder == nullptr && pCounter == nullptr))
        return nullptr;
    const int nId = pRecorder != nullptr ? pRecorder->NextObjectId() : pCounter->Next();
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpLongChunkCreate>(pStaff, TAG, nId, 0));
    else
        pStaff->AddSpanner(CreateLongChunkOfKind(TAG, nId, 0));
    // The beam is looked up by its id, since the recorded operation hands back no pointer to what
    // it made.
    return static_cast<CBeamChunkData*>(TagCast<CBeamChunkData>(pStaff->FindSpannerById(nId)));
}

void CBeamChunkData::AddStem(CDurationChunk* pStem)
{
    if (pStem == nullptr)
        return;
    // When SetBeam returns FALSE the stem is entered here, unless it is listed already, so that it
    // does not appear twice.
    if (!pStem->SetBeam(this) && std::find(m_stems.begin(), m_stems.end(), pStem) == m_stems.end())
        m_stems.push_back(pStem);
    RebuildViews();
}

// A stem that belongs to this beam leaves through its own setter. For any other, only a stale
// entry in the list is dropped.
void CBeamChunkData::RemoveStem(CDurationChunk* pStem)
{
    if (pStem != nullptr && pStem->GetBeam() == this)
        pStem->SetBeam(nullptr);
    else
        ForgetStem(pStem, TRUE);
}

// With bRebuild FALSE the views are left as they were until the next RebuildViews.
void CBeamChunkData::ForgetStem(const CDurationChunk* pStem, BOOL bRebuild)
{
    std::erase(m_stems, pStem);
    if (bRebuild)
        RebuildViews();
}

void CBeamChunkData::AssociateStem(COperationManager* pRecorder, CDurationChunk* pStem)
{
    if (!IsRecording(pRecorder)) {
        AddStem(pStem);
        return;
    }
    // A stem has one beam: leaving its old one is recorded too, so that
    // undo gives the stem back to it.
    if (CBeamChunkData* pOld = pStem != nullptr ? pStem->GetBeam() : nullptr; pOld != nullptr && pOld != this)
        pOld->DeassociateStem(pRecorder, pStem);
    pRecorder->RecordOperation(std::make_unique<COpLongChunkAssociate>(this, pStem));
}

void CBeamChunkData::DeassociateStem(COperationManager* pRecorder, CDurationChunk* pStem)
{
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpLongChunkDeassociate>(this, pStem));
    else
        RemoveStem(pStem);
}

void CBeamChunkData::MoveStemTo(COperationManager* pRecorder, CDurationChunk* pStem, CBeamChunkData* pTarget)
{
    DeassociateStem(pRecorder, pStem);
    pTarget->AssociateStem(pRecorder, pStem);
}

// Moves the other beam's stems here one by one from its front, then deletes it. Taking over itself
// or null does nothing.
void CBeamChunkData::TakeStemsOf(COperationManager* pRecorder, CBeamChunkData* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
    while (CDurationChunk* pStem = pOther->GetFirstStem()) {
        const int nCount = pOther->GetStemCount();
        pOther->MoveStemTo(pRecorder, pStem, this);
        // A link that does not apply would loop for ever.
        if (pOther->GetStemCount() == nCount)
            break;
    }
    pOther->Delete(pRecorder, 0);
}

void CBeamChunkData::SplitAfter(COperationManager* pRecorder, CDurationChunk* pStem)
{
    Split(pRecorder, pStem, Direction::Next);
}

void CBeamChunkData::SplitBefore(COperationManager* pRecorder, CDurationChunk* pStem)
{
    Split(pRecorder, pStem, Direction::Previous);
}

// Moves the stems on one side of the given stem into a new beam; the given stem stays. Splitting
// after the second of five moves the fifth, fourth and third, in that order. Nothing happens when
// the stem is not in this beam or has no stems beyond it.
void CBeamChunkData::Split(COperationManager* pRecorder, CDurationChunk* pStem, Direction direction)
{
    // The stems beyond the given one in the direction are taken from that end.
    const auto outermost = [this, direction] {
        return direction == Direction::Next ? GetLastStem() : GetFirstStem();
    };
    if (pStem == nullptr || outermost() == pStem || std::find(m_stems.begin(), m_stems.end(), pStem) == m_stems.end())
        return;
    CMeasure* pMeasure = pStem->GetMeasure();
    CBeamChunkData* pNew = CreateInStaff(pRecorder, pMeasure != nullptr ? pMeasure->GetStaff() : GetStaff());
    if (pNew == nullptr)
        return;
    while (CDurationChunk* pOuter = outermost()) {
        if (pOuter == pStem)
            break;
        const int nCount = GetStemCount();
        MoveStemTo(pRecorder, pOuter, pNew);
        // A link that does not apply would loop for ever.
        if (GetStemCount() == nCount)
            break;
    }
    // Both beams now span a shorter run, so each gets new ends from its own first and last stems.
    pNew->AlignEndStems(pRecorder);
    AlignEndStems(pRecorder);
}

// Sets the line's ends from the natural ends of the first and last stems, then pushes them away
// from the heads until they clear the notes of the beam. It needs plain stems at both ends and
// does nothing otherwise.
void CBeamChunkData::AlignEndStems(COperationManager* pRecorder)
{
    auto* pFirst = TagCast<CStemChunk>(GetFirstStem());
    auto* pLast = TagCast<CStemChunk>(GetLastStem());
    if (pFirst == nullptr || pLast == nullptr)
        return;
    const int a = OwnEnd(*pFirst);
    const BOOL bBelow = pFirst->GetStemLength() <= 0;
    // The last stem is turned to the first one's side before its end is read below, as the turn
    // changes which end is free.
    if ((pFirst->GetStemLength() < 0) != (pLast->GetStemLength() < 0))
        pLast->FlipStem(pRecorder, TRUE);
    const int c = OwnEnd(*pLast);
    DWORD dwSelector = 0;
    for (const CDurationChunk* pStem : m_stems) {
        if (const auto* pPlain = TagCast<CStemChunk>(pStem))
            dwSelector |= GetStaffReference(bBelow ? pPlain->GetBottomY(FALSE) : pPlain->GetTopY(FALSE));
    }
    // The references of the stems' ends are OR-ed together. Unless the result is exactly the staff
    // below or the one above, the line is placed by its own staff.
    if (dwSelector != STAFF_REFERENCE_BELOW && dwSelector != STAFF_REFERENCE_ABOVE)
        dwSelector = STAFF_REFERENCE_OWN;
    int nLeft = static_cast<int>(dwSelector | (static_cast<DWORD>(a) & VALUE_MASK));
    int nRight = static_cast<int>(dwSelector | (static_cast<DWORD>(c) & VALUE_MASK));
    for (const CDurationChunk* pStem : m_stems) {
        const auto* pPlain = TagCast<CStemChunk>(pStem);
        if (pPlain == nullptr)
            continue;
        // The nearest the line may come to this stem's heads: five steps under the lowest or five
        // over the highest. A highest head at step 6 puts the limit at step 11.
        const int g = bBelow ? (pPlain->GetLowestHeadPosition() - CLEARANCE_STEPS) << PITCH_POSITION_SHIFT
                             : (pPlain->GetHighestHeadPosition() + CLEARANCE_STEPS) << PITCH_POSITION_SHIFT;
        for (int* pEnd : {&nLeft, &nRight}) {
            // Positions counted from different staves cannot be compared, so a limit on another
            // staff does not move this end.
            if (GetStaffReference(*pEnd) != GetStaffReference(g))
                continue;
            // Both ends are tested against the limit of every plain stem, so the strictest one
            // wins. With upper limits at the steps 7 and 11, an end at 9 goes to 11 and an end at
            // 12 stays.
            if (bBelow ? *pEnd >= g : g >= *pEnd)
                *pEnd = g;
        }
    }
    ChangeLeftPosition(pRecorder, nLeft);
    ChangeRightPosition(pRecorder, nRight);
    LayoutViews();
}

void CBeamChunkData::Flip(COperationManager* pRecorder)
{
    auto* pFirst = TagCast<CStemChunk>(GetFirstStem());
    auto* pLast = TagCast<CStemChunk>(GetLastStem());
    if (pFirst == nullptr || pLast == nullptr)
        return;
    // Reflects an end about the middle of its stem's heads. With heads at the steps 2 and 4, an
    // end at 10, six above the top head, goes to 2 + 4 - 10 = -4, six below the bottom head.
    const auto mirrored = [](const CStemChunk& stem, int nEnd) {
        return (stem.GetHighestHeadPosition() << PITCH_POSITION_SHIFT)
               + (stem.GetLowestHeadPosition() << PITCH_POSITION_SHIFT) - nEnd;
    };
    // Both new ends are worked out before either is stored, because setting one end also rewrites
    // the staff reference of the other.
    const int nLeft = mirrored(*pFirst, m_nLeft);
    const int nRight = mirrored(*pLast, m_nRight);
    ChangeLeftPosition(pRecorder, nLeft);
    ChangeRightPosition(pRecorder, nRight);
    if (pFirst->IsStemDown() != pLast->IsStemDown() || pFirst->IsStemDown())
        return;
    for (CDurationChunk* pStem : std::vector<CDurationChunk*>(m_stems)) {
        if (auto* pPlain = TagCast<CStemChunk>(pStem); pPlain != nullptr && pPlain->GetStemLength() > 0)
            pPlain->SetStemLength(pRecorder, -pPlain->GetStemLength());
    }
}

void CBeamChunkData::ChangeLeftPosition(COperationManager* pRecorder, int nPosition)
{
    COpBeamPitchEx::Change(pRecorder, this, endLeft, nPosition);
}

void CBeamChunkData::ChangeRightPosition(COperationManager* pRecorder, int nPosition)
{
    COpBeamPitchEx::Change(pRecorder, this, endRight, nPosition);
}

// The two ends share one staff reference, so the right end takes over that of the new left
// position. Its former reference is returned, as it is overwritten here.
DWORD CBeamChunkData::SetLeftPosition(int nPosition)
{
    const DWORD dwOld = GetStaffReference(m_nRight);
    m_nLeft = nPosition;
    m_nRight = ReplaceStaffReference(m_nRight, GetStaffReference(nPosition));
    return dwOld;
}

DWORD CBeamChunkData::SetRightPosition(int nPosition)
{
    const DWORD dwOld = GetStaffReference(m_nLeft);
    m_nRight = nPosition;
    m_nLeft = ReplaceStaffReference(m_nLeft, GetStaffReference(nPosition));
    return dwOld;
}

int CBeamChunkData::GetEndPosition(int nEnd) const
{
    return nEnd == endLeft ? m_nLeft : m_nRight;
}

// Any value other than endLeft means the right end, here as in GetEndPosition.
void CBeamChunkData::SetEndPosition(int nEnd, int nPosition)
{
    if (nEnd == endLeft)
        SetLeftPosition(nPosition);
    else
        SetRightPosition(nPosition);
}

CDurationChunk* CBeamChunkData::GetNeighbourStem(const CDurationChunk* pStem, int nStep) const
{
    const auto it = std::find(m_stems.begin(), m_stems.end(), pStem);
    if (it == m_stems.end())
        return nullptr;
    // A step past either end gives null: -1 from the first stem makes the index -1.
    const auto nIndex = (it - m_stems.begin()) + nStep;
    return nIndex >= 0 && nIndex < static_cast<long>(m_stems.size()) ? m_stems[static_cast<size_t>(nIndex)] : nullptr;
}

CDurationChunk* CBeamChunkData::GetNextStem(const CDurationChunk* pStem) const
{
    return GetNeighbourStem(pStem, 1);
}

CDurationChunk* CBeamChunkData::GetPreviousStem(const CDurationChunk* pStem) const
{
    return GetNeighbourStem(pStem, -1);
}

BOOL CBeamChunkData::IsSecondStem(const CDurationChunk* pStem) const
{
    return m_stems.size() > 1 && m_stems[1] == pStem;
}

BOOL CBeamChunkData::IsSecondToLastStem(const CDurationChunk* pStem) const
{
    // In a beam of two stems this is the first one.
    return m_stems.size() >= 2 && m_stems[m_stems.size() - 2] == pStem;
}

BOOL CBeamChunkData::IsFirstStemGrace() const
{
    return !m_stems.empty() && m_stems.front()->GetGraceKind() != 0;
}

BOOL CBeamChunkData::IsFirstStemDown() const
{
    return !m_stems.empty() && m_stems.front()->IsStemDown();
}

void CBeamChunkData::ChangeVoiceOfStems(COperationManager* pRecorder, int nVoice)
{
    // Each stem's change asks the beam again; the first pass covers them all.
    if (m_bChangingVoice)
        return;
    m_bChangingVoice = true;
    // The guard object clears the flag on the way out, also when a stem's change throws, so a
    // later voice change is not ignored.
    struct Reset {
        bool& bFlag;
        ~Reset() { bFlag = false; }
    } reset{m_bChangingVoice};
    for (CDurationChunk* pStem : std::vector<CDurationChunk*>(m_stems))
        pStem->SetVoice(pRecorder, nVoice);
}

void CBeamChunkData::ChangePermanentVoiceOfStems(COperationManager* pRecorder, int nVoice)
{
    for (CDurationChunk* pStem : std::vector<CDurationChunk*>(m_stems))
        pStem->ChangePermanentVoice(pRecorder, nVoice);
}

void CBeamChunkData::ForgetView(const CBeamChunk* pView)
{
    // Does nothing for a view that is no longer listed, which happens when RebuildViews has set it
    // aside.
    std::erase(m_views, pView);
}

BOOL IsStemKind(const CScoreObject* pObject)
{
    return IsA<CStemChunk>(pObject) || IsA<CTabulatureStemChunk>(pObject);
}

BOOL HasBeamedChunk(const std::vector<CDurationChunk*>& chunks, int nFirst, int nEnd)
{
    const auto [nFrom, nTo] = ClampBeamRun(chunks, nFirst, nEnd);
    for (int i = nFrom; i < nTo; ++i) {
        if (BeamOfRunChunk(chunks, i) != nullptr)
            return TRUE;
    }
    return FALSE;
}

// Gives null for a run of fewer than two chunks after clamping, for mixed beams and for a run with
// an empty slot or an unbeamed chunk.
CBeamChunkData* CommonBeam(const std::vector<CDurationChunk*>& chunks, int nFirst, int nEnd)
{
    const auto [nFrom, nTo] = ClampBeamRun(chunks, nFirst, nEnd);
    if (nTo - nFrom < 2)
        return nullptr;
    CBeamChunkData* pBeam = BeamOfRunChunk(chunks, nFrom);
    for (int i = nFrom + 1; i < nTo; ++i) {
        if (BeamOfRunChunk(chunks, i) != pBeam)
            return nullptr;
    }
    return pBeam;
}

BOOL IsWholeBeam(const std::vector<CDurationChunk*>& chunks, int nFirst, int nEnd)
{
    const auto [nFrom, nTo] = ClampBeamRun(chunks, nFirst, nEnd);
    const CBeamChunkData* pBeam = CommonBeam(chunks, nFrom, nTo);
    // A common beam implies at least two chunks in the clamped run, so both indexes are in range.
    // The run is the whole beam when it starts and stops with the beam's own outer stems.
    return pBeam != nullptr && pBeam->GetFirstStem() == chunks[static_cast<size_t>(nFrom)]
        && pBeam->GetLastStem() == chunks[static_cast<size_t>(nTo - 1)];
}

// The views.

CBeamChunk::CBeamChunk(int nId, CBeamChunkData* pBeam) : CLongChunk(nId, TAG, pBeam) {}

// Leaves no stem pointing to this view and takes it off the beam's list.
CBeamChunk::~CBeamChunk()
{
    ClearStems();
    if (CBeamChunkData* pBeam = GetBeam())
        pBeam->ForgetView(this);
}

CBeamChunkData* CBeamChunk::GetBeam() const
{
    return static_cast<CBeamChunkData*>(GetSpanner());
}

// A beam end is dragged up and down only: the position value is used and the x is ignored.
void CBeamChunk::MoveToX(const IHotSpot& hotSpot, int, int nValue, COperationManager* pRecorder)
{
    if (hotSpot.GetSubKind() == HOT_SPOT_LEFT)
        GetBeam()->ChangeLeftPosition(pRecorder, nValue);
    else if (hotSpot.GetSubKind() == HOT_SPOT_RIGHT)
        GetBeam()->ChangeRightPosition(pRecorder, nValue);
}

// The handles sit at the ends of the whole line, so a view between the first and the last gets
// none and a single view gets both. Tablature beams have none because Draw ignores their stored
// positions.
void CBeamChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    const CStaff* pStaff = GetBeam()->GetStaff();
    if (pCell == nullptr || (pStaff != nullptr && pStaff->IsTablature()))
        return;
    if (IsFirstView())
        rowSlots.push_back(pool.NewHotSpot(this, pCell->GetX() + GetBeginX(), GetBeam()->GetLeftPosition(),
                                           HOT_SPOT_KIND_LINE, HOT_SPOT_LEFT));
    if (IsLastView())
        rowSlots.push_back(pool.NewHotSpot(this, pCell->GetX() + GetEndX(), GetBeam()->GetRightPosition(),
                                           HOT_SPOT_KIND_LINE, HOT_SPOT_RIGHT));
}

void CBeamChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CBeamChunkData* pBeam = GetBeam();
    const CMeasure* pMeasure = GetMeasure();
    // A length below 1 means there is no laid-out line to draw.
    if (pItem == nullptr || pMeasure == nullptr || pBeam->GetFirstStem() == nullptr || pBeam->GetLength() < 1)
        return;
    const CStaff* pStaff = pBeam->GetStaff();
    const BOOL bTablature = pStaff != nullptr && pStaff->IsTablature();
    if (bTablature && !context.GetTablatureRhythmFlags(nFlags))
        return;
    const BOOL bDown = pBeam->IsFirstStemDown();
    // Tablature beams run level, clear of the staff on the stems' side.
    int y = pBeam->GetLeftPosition();
    int dy = pBeam->GetRightPosition() - y;
    if (bTablature) {
        y = MakeStaffPosition(bDown ? pMeasure->GetBottomStep() - CLEARANCE_STEPS
                                    : pMeasure->GetTopStep() + CLEARANCE_STEPS,
                              0);
        dy = 0;
    }
    const int s = context.GetItemLineSpacing(*pItem);
    const BOOL bSmall = pBeam->IsFirstStemGrace() || bTablature;
    const int nShift = StemShift(pBeam->GetFirstStem(), s);
    // The item stands at the view's begin x in the measure; the view draws
    // in the measure's coordinates, where the whole line starts at x0.
    const int x0 = GetBeginX() - GetWidthBefore() + nShift;
    context.PushXOrigin();
    context.SetXOrigin(context.GetXOrigin() + pItem->GetValue() - GetBeginX());
    context.PushColor(nFlags, pBeam->GetVoice(), 0);
    for (const tagBeamSegment& segment : GetSegments(GetBeginX(), GetEndX(), nShift, GetStubLength(s)))
        context.DrawBeamLines(segment.nLevels, pBeam->GetLength(), dy, x0, segment.nStart, segment.nEnd, y, bDown,
                              bSmall);
    // The colour and the origin pushed above must be popped here; the early returns all come
    // before the pushes.
    context.PopColors(1);
    context.PopXOrigin();
}

int CBeamChunk::GetToolId() const
{
    return 0;
}

void CBeamChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    rowItems.push_back(pool.NewItem(this, nXOffset + GetBeginX(), nXOffset + GetEndX(), HIT_BOTTOM, HIT_TOP,
                                    nXOffset + GetBeginX()));
}

BOOL CBeamChunk::IsFirstView() const
{
    return GetBeam()->IsFirstView(this);
}

BOOL CBeamChunk::IsLastView() const
{
    return GetBeam()->IsLastView(this);
}

void CBeamChunk::AddStem(CDurationChunk* pStem)
{
    pStem->SetBeamView(this);
    m_stems.push_back(pStem);
}

void CBeamChunk::ClearStems()
{
    // A stem's pointer is cleared only while it still names this view, so one that another view
    // has taken keeps its new view.
    for (CDurationChunk* pStem : std::exchange(m_stems, {})) {
        if (pStem->GetBeamView() == this)
            pStem->SetBeamView(nullptr);
    }
}

void CBeamChunk::RemoveStem(CDurationChunk* pStem)
{
    if (pStem->GetBeamView() == this)
        pStem->SetBeamView(nullptr);
    std::erase(m_stems, pStem);
}

// Places the plain stems' ends on the straight line between the two end positions. From 40 to 60
// over a length of 200, a stem 50 along gets 40 + 50 * 20 / 200 = 45. The setters give both ends
// the same staff reference, so it cancels in the difference and stays in the result.
void CBeamChunk::SetStemTips()
{
    if (m_stems.empty())
        return;
    const CBeamChunkData* pBeam = GetBeam();
    const double a = pBeam->GetLeftPosition();
    const double c = pBeam->GetRightPosition();
    const double dLength = pBeam->GetLength();
    // In the first view distances count from its first stem, where the line starts. Later views
    // add the stem's x in its measure to the width already covered: 120 before and an x of 30 make
    // 150.
    const int d = GetWidthBefore() != 0 ? 0 : m_stems.front()->GetLayoutX();
    for (CDurationChunk* pStem : m_stems) {
        if (auto* pPlain = TagCast<CStemChunk>(pStem)) {
            const double dAlong = GetWidthBefore() + pStem->GetLayoutX() - d;
            pPlain->SetBeamedStemEnd(static_cast<int>(a + std::trunc(dAlong * (c - a) / dLength)));
        }
    }
}

// Works out how many beams leave each stem to the left and to the right. Entry 0 and entry n + 1
// stand for the nearest stems in other views and stay zero where the beam ends; the view's own
// stems are the entries 1 to n.
void CBeamChunk::ComputeLevels(const CDurationChunk* pPrevious, const CDurationChunk* pNext)
{
    const size_t n = m_stems.size();
    m_levels.assign(n + 2, BeamLevelEntry{});
    if (pPrevious != nullptr)
        m_levels[0].nRightLevels = m_levels[0].nLevels = BeamLevelsOf(pPrevious);
    if (pNext != nullptr) {
        m_levels[n + 1].nLeftLevels = m_levels[n + 1].nLevels = BeamLevelsOf(pNext);
        m_levels[n + 1].x = GetEndX() - GetBeginX();
    }
    for (size_t i = 1; i <= n; ++i) {
        const CDurationChunk* pStem = m_stems[i - 1];
        m_levels[i].nLevels = BeamLevelsOf(pStem);
        m_levels[i].x = pStem->GetLayoutX();
        m_levels[i].bStubLeft = pStem->GetPartialBeamSide() == 0 ? 1 : 0;
    }
    for (size_t i = 1; i <= n; ++i) {
        // Two neighbours share only as many beams as the smaller of them has.
        m_levels[i].nLeftLevels = std::min(m_levels[i - 1].nLevels, m_levels[i].nLevels);
        m_levels[i].nRightLevels = std::min(m_levels[i + 1].nLevels, m_levels[i].nLevels);
    }
    for (size_t i = 1; i <= n; ++i) {
        BeamLevelEntry& entry = m_levels[i];
        // A side that already carries the stem's full count needs no stub. Levels of 1, 2, 1 leave
        // the middle stem with 1 on both sides, so one side is raised to 2 below; GetSegments
        // draws a stub where a side exceeds its neighbour's.
        if (entry.nLeftLevels == entry.nLevels || entry.nRightLevels == entry.nLevels)
            continue;
        // At the outer ends of the beam the stub must point inwards: left for the last stem, right
        // for the first. Elsewhere the stem's own choice of side decides.
        if (i == n && m_levels[n + 1].nLeftLevels == 0)
            entry.nLeftLevels = entry.nLevels;
        else if (i == 1 && m_levels[0].nRightLevels == 0)
            entry.nRightLevels = entry.nLevels;
        else if (entry.bStubLeft == 0)
            entry.nRightLevels = entry.nLevels;
        else
            entry.nLeftLevels = entry.nLevels;
    }
}

int CBeamChunk::GetStubLength(int nLineSpacing) const
{
    const CStaff* pStaff = GetBeam()->GetStaff();
    const BOOL bSmall = GetBeam()->IsFirstStemGrace() || (pStaff != nullptr && pStaff->IsTablature());
    // Stubs are nine eighths of the line spacing, or half that for grace notes and tablature, in
    // whole numbers: a spacing of 16 gives 18 and 9.
    return bSmall ? nLineSpacing * 9 / 16 : nLineSpacing * 9 / 8;
}

// Turns the levels into horizontal pieces, each with a count of beams and its start and end x. For
// an opening sixteenth at 30, an eighth at 90, no offset and a stub length of 18, the pieces are
// one beam from 30 to 90 and two from 30 to 48.
std::vector<tagBeamSegment> CBeamChunk::GetSegments(int nBeginX, int nEndX, int nXOffset, int nStubLength) const
{
    std::vector<tagBeamSegment> segments;
    // The levels do not fit the stems when these changed after the last ComputeLevels; nothing is
    // drawn until the next layout.
    if (m_levels.size() != m_stems.size() + 2)
        return segments;
    const size_t n = m_stems.size();
    // A begin x of 0 counts as unset, and the line then enters at the left edge of the measure's
    // layout.
    const int b = nBeginX != 0 ? nBeginX : (GetMeasure() != nullptr ? GetMeasure()->GetLayoutLeft() : 0);
    const auto xOf = [&](size_t i) { return m_levels[i].x + nXOffset; };
    const auto add = [&segments](int nLevels, int nStart, int nEnd) {
        if (nLevels > 0)
            segments.push_back({nLevels, nStart, nEnd});
    };
    for (size_t i = 1; i < n; ++i) {
        const BeamLevelEntry& left = m_levels[i];
        const BeamLevelEntry& right = m_levels[i + 1];
        add(std::min(left.nRightLevels, right.nLeftLevels), xOf(i), xOf(i + 1));
        // The stub carries the full count, not only the extra beams, so it overlaps the shared
        // piece just added.
        if (right.nLeftLevels < left.nRightLevels)
            add(left.nRightLevels, xOf(i), xOf(i) + nStubLength);
        if (left.nRightLevels < right.nLeftLevels)
            add(right.nLeftLevels, xOf(i + 1) - nStubLength, xOf(i + 1));
    }
    // A measure without stems inside the beam is crossed from side to side by the beams the stems
    // on both sides share.
    if (n == 0) {
        add(std::min(m_levels[0].nRightLevels, m_levels[1].nLeftLevels), b, nEndX);
        return segments;
    }
    // The next pieces link the outer stems of this view to the neighbouring views. At the true
    // start or end of the beam the shared count is 0, so none is added.
    add(std::min(m_levels[0].nRightLevels, m_levels[1].nLeftLevels), b, xOf(1));
    add(std::min(m_levels[n].nRightLevels, m_levels[n + 1].nLeftLevels), xOf(n), nEndX);
    // As between two stems, a count higher than the one shared with the neighbouring view becomes
    // a stub at this view's outer stem.
    if (m_levels[n + 1].nLeftLevels < m_levels[n].nRightLevels)
        add(m_levels[n].nRightLevels, xOf(n), xOf(n) + nStubLength);
    if (m_levels[0].nRightLevels < m_levels[1].nLeftLevels)
        add(m_levels[1].nLeftLevels, xOf(1) - nStubLength, xOf(1));
    return segments;
}

} // namespace tv
