/*
 * Keeps one part's grid of staves and systems: slot k of a staff's measure list and slot s of a
 * system's measure list meet in the same measure, so a change to one list has to be matched in the
 * other. The Insert methods draw ids, then either record an operation or call the matching Create
 * method, and find the new object by its id afterwards. Structural changes end by renewing
 * indices, bar numbers and the barlines that neighbouring systems share, and a linked MIDI part
 * gains or loses the matching bar or track. On this grid run the passes over a whole part:
 * clean-up after recognition, pasting, joining two parts, pagination and writing.
 */
#include "Score/SystemManager.h"

#include "IO/ZuzWriter.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/DynamicCommonChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/Paginator.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/System.h"
#include "Score/TabRhythmTransfer.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/SystemOperations.h"

#include <algorithm>
#include <climits>

namespace tv {

namespace {

// A null recorder and one that is not recording count alike: the caller then changes the score
// directly.
BOOL Records(const COperationManager* pRecorder)
{
    return pRecorder != nullptr && pRecorder->IsRecording();
}

// A new measure of the id at the grid position: recorded when the recorder
// records, else attached directly.
void CreateMeasure(CSystem* pSystem, CStaff* pStaff, int nId, COperationManager* pRecorder)
{
    // Neither branch hands back the measure, so callers look it up afterwards by its id or its
    // place in the grid.
    if (Records(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpMeasureCreate>(pSystem, pStaff, nId));
    else
        CMeasure::CreateAt(nId, pSystem, pStaff);
}

// A staff that may take a hidden copy of a braced neighbour's dynamic: it
// exists and lies in a brace group itself.
CStaff* BracedOrNull(CStaff* pStaff)
{
    // Null passes through, so callers can hand in the neighbour of a top or bottom staff without a
    // test of their own.
    return pStaff != nullptr && (pStaff->GetFlags() & CStaff::flagBraceGroup) != 0 ? pStaff : nullptr;
}

// The staff's measure in the system of the chunk's measure.
CMeasure* MeasureBeside(const CStaff& staff, const CMeasureChunk& chunk)
{
    // A chunk outside a measure, or in a measure outside a system, has no place in the grid and
    // yields null.
    const CSystem* pSystem = chunk.GetMeasure() != nullptr ? chunk.GetMeasure()->GetSystem() : nullptr;
    return pSystem != nullptr ? pSystem->GetMeasure(staff.GetIndex()) : nullptr;
}

// Puts a hidden copy of the mark on the neighbouring braced staff, at the same position in the
// same system and with the same placement. Which neighbour is meant depends on the mark's height.
// Nothing is copied when that neighbour is absent, is not braced or has no measure there.
void ShareDynamicMark(COperationManager* pRecorder, const CDynaSymbolChunk& mark, const CStaff& staff)
{
    // Below the middle line of the staff the mark belongs to the staff below.
    constexpr int MIDDLE_LINE = MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 4, 0);
    // Masking off the low byte leaves only the step to compare. The test is strict, so a mark
    // exactly on the middle line goes to the staff above.
    const bool bBelow = (mark.GetPlacement() & ~0xFF) < MIDDLE_LINE;
    const CStaff* pPartner = BracedOrNull(bBelow ? staff.GetStaffBelow() : staff.GetStaffAbove());
    CMeasure* pTarget = pPartner != nullptr ? MeasureBeside(*pPartner, mark) : nullptr;
    if (pTarget == nullptr)
        return;
    CSimpleMeasureChunk* pCopy = nullptr;
    // Without a recorder the chunk is inserted directly and its id comes from the partner staff's
    // counter. With no counter there either, no copy is made.
    if (pRecorder != nullptr) {
        pCopy = CDynaSymbolChunk::Insert(pRecorder, pTarget, mark.GetKind(), mark.GetPosition());
    } else if (CObjectIdCounter* pCounter = pPartner->GetObjectIdCounter()) {
        pCopy = InsertSimpleMeasureChunkDirectly(CDynaSymbolChunk::TAG, pCounter->Next(), mark.GetKind(), pTarget,
                                                 mark.GetPosition());
    }
    if (pCopy == nullptr)
        return;
    pCopy->SetPlacement(pRecorder, mark.GetPlacement());
    CMeasureChunk::SetHidden(pCopy, pRecorder, TRUE);
}

// Does for a dynamics line what ShareDynamicMark does for a single mark, but height plays no part
// in the choice of partner. The staff above is taken whenever there is one, and the staff below
// only for the topmost staff.
void ShareDynamicsLine(COperationManager* pRecorder, const CLongChunkEnd& begin, const CStaff& staff)
{
    const auto* pLine = TagCast<CDynamicCommonChunkData>(begin.GetSpanner());
    const CLongChunkEnd* pEnd = pLine != nullptr ? pLine->GetEndMarker() : nullptr;
    if (pEnd == nullptr)
        return;
    CStaff* pAbove = staff.GetStaffAbove();
    const CStaff* pPartner = BracedOrNull(pAbove != nullptr ? pAbove : staff.GetStaffBelow());
    if (pPartner == nullptr)
        return;
    // The line may end in a later system than it starts in, so each end looks up its own measure
    // on the partner staff. Both must exist before a copy is made.
    CMeasure* pFrom = MeasureBeside(*pPartner, begin);
    CMeasure* pTo = MeasureBeside(*pPartner, *pEnd);
    if (pFrom == nullptr || pTo == nullptr)
        return;
    CDynamicCommonChunkData* pCopy = CDynamicCommonChunkData::Create(
        pRecorder, pFrom, begin.GetPosition(), pTo, pEnd->GetPosition(), pLine->GetTypes(), pLine->GetCreateParam());
    if (pCopy == nullptr)
        return;
    pCopy->CopyPropertiesFrom(pRecorder, *pLine);
    // Hidden is set after the properties are copied, so that the copied values cannot overrule it.
    pCopy->SetHidden(pRecorder, TRUE);
    // The two end markers are chunks in the measures' own lists and carry their own hidden flag.
    // ShareHiddenDynamics looks at the flag of the begin marker, so a copy with a visible marker
    // would be copied again when its staff is reached.
    for (CLongChunkEnd* pMarker : {pCopy->GetBeginMarker(), pCopy->GetEndMarker()}) {
        if (pMarker != nullptr)
            CMeasureChunk::SetHidden(pMarker, pRecorder, TRUE);
    }
}

// The tempo a tempo mark, rubato mark or tempo word sets for the bars after
// it, through nTempo; FALSE for any other chunk.
BOOL GetTempoItem(const CMeasureChunk& chunk, int& nTime, int& nTempo)
{
    // The three kinds of chunk store their tempo differently but share this interface for the
    // time. It stays null for other chunks, and both output values are then left untouched.
    const ITempoChange* pChange = nullptr;
    if (const auto* pWord = TagCast<CTempoSymbolChunk>(&chunk)) {
        // A tempo word passes on what it stores, not the score's tempo it
        // plays at without a value of its own.
        nTempo = pWord->GetTempoValue();
        pChange = pWord;
    } else if (const auto* pMark = TagCast<CTempoMarkChunk>(&chunk)) {
        nTempo = pMark->GetTempo();
        pChange = pMark;
    } else if (const auto* pRubato = TagCast<CTempoRubatoChunk>(&chunk)) {
        nTempo = pRubato->GetTempo();
        pChange = pRubato;
    }
    if (pChange == nullptr)
        return FALSE;
    nTime = pChange->GetTime();
    return TRUE;
}

} // namespace

// The part is not known yet; it is set later by PrepareForReading, InitDefault or InitSingle.
CSystemManager::CSystemManager(CObjectIdCounter* pCounter) : m_pCounter(pCounter) {}

CSystemManager::~CSystemManager()
{
    // Staves are destroyed before systems, whatever order the members are declared in. The slots
    // are emptied in place, so the vectors keep their length while the destructors run.
    for (auto& pStaff : m_staves)
        pStaff.reset();
    for (auto& pSystem : m_systems)
        pSystem.reset();
}

int CSystemManager::NextObjectId()
{
    // The counter is used without a null test, so it has to be set and must outlive the manager.
    return m_pCounter->Next();
}

// Null when a link from part to score to document is missing, as for a part that stands alone.
// RenumberBars then counts from 0.
IPropertiesOwner* CSystemManager::GetDocumentSettings() const
{
    const CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
    CScoreDocument* pDocument = pScore != nullptr ? pScore->GetDocument() : nullptr;
    return pDocument != nullptr ? &pDocument->GetDocumentProperties() : nullptr;
}

// Makes room for SetStaffAt and SetSystemAt to fill. New slots are null, and many methods here use
// their slots without a test, so they must wait until the slots are filled; IsCompletelyLinked
// reports slots that stayed empty. A negative count is taken as 0.
void CSystemManager::PrepareForReading(CPart* pPart, int nStaffCount, int nSystemCount)
{
    m_pPart = pPart;
    m_staves.resize(static_cast<size_t>(std::max(nStaffCount, 0)));
    m_systems.resize(static_cast<size_t>(std::max(nSystemCount, 0)));
}

void CSystemManager::SetStaffAt(int nIndex, std::unique_ptr<CStaff> pStaff)
{
    if (nIndex < 0)
        return;
    // An index past the end grows the list with null slots: index 4 in a list of 2 gives 5 slots,
    // with 2 and 3 empty. A staff already in the slot is destroyed by the assignment below.
    if (nIndex >= GetStaffCount())
        m_staves.resize(static_cast<size_t>(nIndex) + 1);
    m_staves[static_cast<size_t>(nIndex)] = std::move(pStaff);
}

void CSystemManager::SetSystemAt(int nIndex, std::unique_ptr<CSystem> pSystem)
{
    if (nIndex < 0)
        return;
    if (nIndex >= GetSystemCount())
        m_systems.resize(static_cast<size_t>(nIndex) + 1);
    // The system learns its place here. Bar numbers, barlines and the staves' lists are not
    // touched, so they are up to the caller.
    if (pSystem != nullptr)
        pSystem->SetIndex(nIndex);
    m_systems[static_cast<size_t>(nIndex)] = std::move(pSystem);
}

void CSystemManager::InitDefault(CPart* pPart)
{
    m_pPart = pPart;
    // The staff comes before the system, so that the system finds it and makes a measure for it.
    // Id 0 asks CreateStaff to draw a fresh one.
    CreateStaff(0, 0, 0);
    CreateSystemWithMeasures(0, 100, CBarlineChunk::kindSingle);
    RenumberBars();
    // Clefs are chained once the staves carry clefs of their own.
}

// Like InitDefault, but with ids supplied by the caller instead of drawn from the counter. The
// exception is a staff id of 0, which CreateStaff replaces with a new one.
void CSystemManager::InitSingle(CPart* pPart, int nStaffId, int nSystemId, int nMeasureId, int nLeftBarlineId,
                                int nRightBarlineId)
{
    m_pPart = pPart;
    CreateStaff(nStaffId, CStaff::kindNormal, 0);
    CreateFirstSystem(nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId);
    RenumberBars();
}

// Both barlines are made new and neither is shared with a neighbour, so this suits only a part
// that has no system yet. Further systems go through CreateSystem or CreateSystemWithMeasures,
// which link them to the barlines next to them.
CSystem* CSystemManager::CreateFirstSystem(int nSystemId, int nMeasureId, int nLeftBarlineId, int nRightBarlineId)
{
    m_systems.push_back(std::make_unique<CSystem>(nSystemId, 0, this, GetSystemCount()));
    CSystem* pSystem = m_systems.back().get();
    pSystem->InitWithOneMeasure(this, GetStaves(), nMeasureId, CSystem::DEFAULT_WIDTH);
    pSystem->SetBarline(TRUE, NewBarline(nLeftBarlineId, CBarlineChunk::kindSingle), nullptr);
    pSystem->SetBarline(FALSE, NewBarline(nRightBarlineId, CBarlineChunk::kindSingle), nullptr);
    RenumberBars();
    return pSystem;
}

void CSystemManager::SetCopyMark(BOOL bCopyMark)
{
    for (auto& pSystem : m_systems)
        pSystem->SetCopyMark(bCopyMark);
    for (auto& pStaff : m_staves)
        pStaff->SetCopyMark(bCopyMark);
}

// Every system and staff is asked, even after one has said yes, because the call also sets the
// marks. Stopping at the first hit would leave the rest unmarked.
BOOL CSystemManager::MarkFromSelection()
{
    BOOL bAny = FALSE;
    for (auto& pSystem : m_systems) {
        if (pSystem->MarkFromSelection())
            bAny = TRUE;
    }
    for (auto& pStaff : m_staves) {
        if (pStaff->MarkFromSelection())
            bAny = TRUE;
    }
    return bAny;
}

// A barline between two systems is the right one of the first and the left one of the second.
// Taking only right barlines collects it once, and the part's very first barline is added at the
// end: three systems give four barlines.
void CSystemManager::CollectInto(CScoreObjectList& objects)
{
    for (auto& pSystem : m_systems) {
        pSystem->CollectInto(objects);
        if (CBarlineChunk* pRight = pSystem->GetRightBarline())
            pRight->CollectInto(objects);
    }
    for (auto& pStaff : m_staves)
        pStaff->CollectInto(objects);
    if (!m_systems.empty() && m_systems.front()->GetLeftBarline() != nullptr)
        m_systems.front()->GetLeftBarline()->CollectInto(objects);
}

// The caller has to pass the result on to SetBarline, since a barline that no system ever holds is
// not freed by anyone.
CBarlineChunk* CSystemManager::NewBarline(int nId, int nStyle)
{
    // Owned by the systems that hold it: it deletes itself when the last
    // one lets go.
    return new CBarlineChunk(nId, m_pPart, nStyle);
}

// Inserts a system with empty measure slots and fits it into the chain of shared barlines. It
// needs a system already in the part, because one of its two barlines is taken from a neighbour.
// The index is clamped: with 3 systems, index 9 appends at 3.
CSystem* CSystemManager::CreateSystem(int nId, int nBarlineId, int nIndex, BOOL bTakeRight)
{
    if (m_systems.empty())
        return nullptr;
    nIndex = std::clamp(nIndex, 0, GetSystemCount());
    m_systems.insert(m_systems.begin() + nIndex, std::make_unique<CSystem>(nId, GetStaffCount(), this, nIndex));
    CSystem* pSystem = m_systems[static_cast<size_t>(nIndex)].get();
    // Each staff gets an empty slot at the same index, or the measures behind it would no longer
    // line up with their systems. InsertSystem fills these slots afterwards.
    for (auto& pStaff : m_staves)
        pStaff->InsertMeasureAt(nIndex, nullptr);
    AddMidiBar(pSystem, nIndex);

    // Either neighbour may be null at an end of the part, but not both, since another system was
    // there before.
    CSystem* pPrevious = GetSystem(nIndex - 1);
    CSystem* pNext = GetSystem(nIndex + 1);
    CBarlineChunk* pNew = NewBarline(nBarlineId, CBarlineChunk::kindSingle);
    // The existing barline moves to the side the flag names. At the start
    // of the part without the flag the first barline stays first, which
    // keeps the removal of a first system undoable with the same ids.
    if (bTakeRight) {
        // With barline X between systems A and B, the new system S now gives A, new, S, X, B. At
        // the end of the part X is the right barline of the last system, which keeps closing the
        // part.
        CBarlineChunk* pExisting =
            pNext != nullptr ? pNext->GetLeftBarline() : pPrevious->GetRightBarline();
        pSystem->SetBarline(FALSE, pExisting, nullptr);
        pSystem->SetBarline(TRUE, pNew, nullptr);
        if (pPrevious != nullptr)
            pPrevious->SetBarline(FALSE, pNew, nullptr);
    } else {
        // Here X stays in front of the new system: A, X, S, new, B.
        CBarlineChunk* pExisting =
            pPrevious != nullptr ? pPrevious->GetRightBarline() : pNext->GetLeftBarline();
        pSystem->SetBarline(TRUE, pExisting, nullptr);
        pSystem->SetBarline(FALSE, pNew, nullptr);
        if (pNext != nullptr)
            pNext->SetBarline(TRUE, pNew, nullptr);
    }
    RenumberBars();
    // The new system shares the time signature object of the one before it instead of getting a
    // copy. At index 0 there is nothing to inherit.
    if (pPrevious != nullptr && pPrevious->GetTimeSignature() != nullptr)
        pPrevious->GetTimeSignature()->AttachSystem(pSystem, TRUE);
    return pSystem;
}

// Adds a system together with a measure for each staff. In the recorded case the system and its
// measures are separate operations, with the system first because the measures need it.
CSystem* CSystemManager::InsertSystem(COperationManager* pRecorder, int nIndex, BOOL bTakeRight)
{
    // Both ids are drawn before the system exists, so that the operation can carry them and the
    // new system can be found by id whichever branch ran.
    const int nSystemId = NextObjectId();
    const int nBarlineId = NextObjectId();
    if (Records(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpSystemIns>(m_pPart, nSystemId, nBarlineId, nIndex, bTakeRight));
    else
        CreateSystem(nSystemId, nBarlineId, nIndex, bTakeRight);
    CSystem* pSystem = FindSystemById(nSystemId);
    // Null when no system was made, as in a part without systems, where CreateSystem declines. The
    // two ids are used up all the same.
    if (pSystem == nullptr)
        return nullptr;
    for (auto& pStaff : m_staves) {
        CreateMeasure(pSystem, pStaff.get(), NextObjectId(), pRecorder);
        pStaff->UpdateSpannerAnchors();
    }
    return pSystem;
}

// Unlike CreateSystem, this also works on an empty part, makes the measures at once and takes no
// recorder. The style applies to the barlines made here; one taken over from the system before
// keeps its own.
CSystem* CSystemManager::CreateSystemWithMeasures(int nIndex, int nWidth, int nBarlineStyle)
{
    nIndex = std::clamp(nIndex, 0, GetSystemCount());
    m_systems.insert(m_systems.begin() + nIndex, std::make_unique<CSystem>(NextObjectId(), 0, this, nIndex));
    CSystem* pSystem = m_systems[static_cast<size_t>(nIndex)].get();
    // The measures are made before the MIDI bar is added, so that AddMidiBar finds them and gives
    // them their partners.
    pSystem->InitWithMeasures(this, GetStaves(), nIndex, nWidth);
    AddMidiBar(pSystem, nIndex);

    CSystem* pPrevious = GetSystem(nIndex - 1);
    CSystem* pNext = GetSystem(nIndex + 1);
    // The right barline of the system before becomes the left one here, and the new right barline
    // is handed on to the next system. Inserted at index 0, both barlines are new and the old
    // first one is let go by the system that held it.
    CBarlineChunk* pLeft =
        pPrevious != nullptr ? pPrevious->GetRightBarline() : NewBarline(NextObjectId(), nBarlineStyle);
    pSystem->SetBarline(TRUE, pLeft, nullptr);
    CBarlineChunk* pRight = NewBarline(NextObjectId(), nBarlineStyle);
    pSystem->SetBarline(FALSE, pRight, nullptr);
    if (pNext != nullptr)
        pNext->SetBarline(TRUE, pRight, nullptr);
    RenumberBars();
    if (pPrevious != nullptr && pPrevious->GetTimeSignature() != nullptr)
        pPrevious->GetTimeSignature()->AttachSystem(pSystem, TRUE);
    return pSystem;
}

// Takes the system out of the grid and hands its ownership to the caller, or returns null if it is
// not in this part. nSide picks the barline that goes: nonzero the left one, 0 the right one. With
// X, S, Y between A and B, nonzero leaves A, Y, B and 0 leaves A, X, B. Objects dropped on the way
// are passed to pRemoved.
std::unique_ptr<CSystem> CSystemManager::RemoveSystem(CSystem* pSystem, int nSide, CScoreObjectList* pRemoved)
{
    const int nIndex = IndexOfSystem(pSystem);
    if (nIndex == NOT_FOUND)
        return nullptr;
    // The neighbours are looked up before any barline changes hands, while the system still stands
    // between them.
    CSystem* pPrevious = pSystem->GetPrevious();
    CSystem* pNext = pSystem->GetNext();
    if (nSide != 0) {
        if (pPrevious != nullptr)
            pPrevious->SetBarline(FALSE, pSystem->GetRightBarline(), pRemoved);
        pSystem->ClearBarline(TRUE, pRemoved);
    } else {
        if (pNext != nullptr)
            pNext->SetBarline(TRUE, pSystem->GetLeftBarline(), pRemoved);
        pSystem->ClearBarline(FALSE, pRemoved);
    }
    // The other barline now belongs to the neighbour (or, at the part's
    // end, goes with this system).
    pSystem->ClearBarline(nSide == 0, pRemoved);

    // Must come while the system is still linked to its MIDI bar, since the bar is found through
    // the system.
    DropMidiBar(pSystem);
    // Moved out first, so that the erase removes an empty slot instead of destroying the system.
    std::unique_ptr<CSystem> pTaken = std::move(m_systems[static_cast<size_t>(nIndex)]);
    m_systems.erase(m_systems.begin() + nIndex);
    // Only this slot goes: both vectors stay compacted, so the grid holds.
    for (auto& pStaff : m_staves)
        pStaff->RemoveMeasureAt(nIndex, FALSE);
    // The systems behind have moved up one place, so their indices and bar numbers are renewed.
    RenumberBars();
    return pTaken;
}

void CSystemManager::AddMidiBar(CSystem* pSystem, int nIndex)
{
    // A score part's partner is always a MIDI part.
    auto* pMidiPart = m_pPart != nullptr ? static_cast<CMidiPart*>(m_pPart->GetSyncPartner()) : nullptr;
    if (pMidiPart == nullptr)
        return;
    // The MIDI bar carries the same object id as the system. RelinkMidiBar relies on this to find
    // the two again.
    CMidiSystem* pBar = pMidiPart->AddBar(pSystem->GetObjectId(), nIndex, FALSE);
    pBar->SyncWith(pSystem);
    // A multi-measure rest of 4 plays as 4 repeats. An ordinary system may store 0, which still
    // has to count as one.
    pBar->SetRepeatCount(std::max(pSystem->GetMultiRest(), 1));
    // Measures attached before the bar existed get their partners now.
    for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
        if (CMeasure* pMeasure = pSystem->GetMeasure(s))
            pMeasure->CreateMidiMeasure(pBar);
    }
}

void CSystemManager::AddMidiTrack(CStaff* pStaff)
{
    auto* pMidiPart = m_pPart != nullptr ? static_cast<CMidiPart*>(m_pPart->GetSyncPartner()) : nullptr;
    // Only staves of the normal kind have a track. One that already has a partner is left alone,
    // so calling this twice does not make a second track.
    if (pMidiPart == nullptr || pStaff->GetKind() != CStaff::kindNormal || pStaff->GetSyncPartner() != nullptr)
        return;
    // Counting starts at 1, so the first normal staff goes to track position 1. Staves of other
    // kinds are passed over: with normal, other, normal, the third staff gets position 2.
    int nIndex = 1;
    for (int s = 0; s < pStaff->GetIndex(); ++s) {
        if (GetStaff(s)->GetKind() == CStaff::kindNormal)
            ++nIndex;
    }
    auto pTrack = std::make_unique<CMidiTrack>(pStaff->GetObjectId(), FALSE);
    // The plain pointer is kept because ownership goes to the MIDI part in the next statement, and
    // the track is still needed for linking.
    CMidiTrack* pInserted = pTrack.get();
    // If the MIDI part has fewer tracks than the position asks for, the track is added at the end.
    pMidiPart->InsertTrack(std::min(nIndex, pMidiPart->GetTrackCount(FALSE)), std::move(pTrack));
    // Linked before the loop below, so that a measure looking for its partner can reach the track
    // through its staff.
    pInserted->SyncWith(pStaff);
    // Measures come with their partners as they attach.
    for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
        if (CMeasure* pMeasure = pStaff->GetMeasure(k); pMeasure != nullptr && pMeasure->GetSystem() != nullptr)
            pMeasure->CreateMidiMeasure(pMeasure->GetSystem()->GetMidiSystem());
    }
}

void CSystemManager::DropMidiBar(CSystem* pSystem)
{
    // The bar is removed through the part it belongs to, not through this part's partner. A system
    // without a bar needs nothing.
    CMidiSystem* pBar = pSystem->GetMidiSystem();
    if (pBar != nullptr && pBar->GetPart() != nullptr)
        pBar->GetPart()->RemoveBar(pBar, FALSE);
}

// Restores the links between score and MIDI part in three passes. Bars and tracks come first,
// because a MIDI measure lies where the two cross. Links that already lead to the right MIDI part
// are kept.
void CSystemManager::RebuildMidiLinks()
{
    auto* pMidiPart = m_pPart != nullptr ? static_cast<CMidiPart*>(m_pPart->GetSyncPartner()) : nullptr;
    if (pMidiPart == nullptr)
        return;
    for (size_t k = 0; k < m_systems.size(); ++k)
        RelinkMidiBar(*pMidiPart, m_systems[k].get(), static_cast<int>(k));
    for (const auto& pStaff : m_staves)
        RelinkMidiTrack(*pMidiPart, pStaff.get());
    // A measure finds its partner in its track at its bar, or gets a new one.
    for (const auto& pStaff : m_staves) {
        for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
            CMeasure* pMeasure = pStaff->GetMeasure(k);
            if (pMeasure != nullptr && pMeasure->GetSystem() != nullptr)
                pMeasure->CreateMidiMeasure(pMeasure->GetSystem()->GetMidiSystem());
        }
    }
}

// Tries three ways in turn: keep a link that leads into this MIDI part, adopt the bar with the
// system's id, or make a new bar.
void CSystemManager::RelinkMidiBar(CMidiPart& midiPart, CSystem* pSystem, int nIndex)
{
    CMidiSystem* pBar = pSystem->GetMidiSystem();
    if (pBar != nullptr && pBar->GetPart() == &midiPart)
        return;
    pBar = midiPart.FindBarById(pSystem->GetObjectId());
    // A bar with the right id is adopted only while no system is linked to it; otherwise it would
    // be taken away from that system.
    if (pBar != nullptr && pBar->GetScoreSystem() == nullptr) {
        pBar->SyncWith(pSystem);
        return;
    }
    // A link into some other MIDI part is cut before the new bar is made and linked.
    pSystem->UnlinkSync();
    AddMidiBar(pSystem, nIndex);
}

// The counterpart of RelinkMidiBar for staves, with the same three steps. Staves of other kinds
// are skipped, as they have no track.
void CSystemManager::RelinkMidiTrack(CMidiPart& midiPart, CStaff* pStaff)
{
    if (pStaff->GetKind() != CStaff::kindNormal)
        return;
    CMidiTrack* pTrack = pStaff->GetMidiTrack();
    if (pTrack != nullptr && pTrack->GetPart() == &midiPart)
        return;
    pTrack = midiPart.FindTrackById(pStaff->GetObjectId());
    if (pTrack != nullptr && pTrack->GetStaff() == nullptr) {
        pTrack->SyncWith(pStaff);
        return;
    }
    // This must come first: AddMidiTrack returns at once for a staff that still has a partner.
    pStaff->UnlinkSync();
    AddMidiTrack(pStaff);
}

// Gives the barlines their numbers and the systems their indices, so it has to run after systems
// are added or removed, or a multi-measure rest changes length. A right barline bears the number
// of the bar that follows it. Starting at 1 with rests of 0, 4 and 0, the first barline gets 1 and
// the right ones 2, 6 and 7.
void CSystemManager::RenumberBars()
{
    if (m_systems.empty())
        return;
    const IPropertiesOwner* pSettings = GetDocumentSettings();
    // Counted wide and held at the int limit: a multi-measure rest set
    // through the editing API is not bounded like one read from a file.
    LONGLONG nRunning = pSettings != nullptr ? pSettings->GetVisibleInt(PROPERTY_FIRST_BAR_NUMBER) : 0;
    if (CBarlineChunk* pFirst = m_systems.front()->GetLeftBarline())
        pFirst->SetBarNumber(static_cast<int>(nRunning));
    for (size_t k = 0; k < m_systems.size(); ++k) {
        CSystem* pSystem = m_systems[k].get();
        // A system counts for as many bars as its rest is long, and for one if it has none.
        nRunning = std::min<LONGLONG>(nRunning + std::max(1, pSystem->GetMultiRest()), INT_MAX);
        if (CBarlineChunk* pRight = pSystem->GetRightBarline())
            pRight->SetBarNumber(static_cast<int>(nRunning));
        pSystem->SetIndex(static_cast<int>(k));
    }
}

// Passes each time signature on to the systems behind it that have none. Systems before the first
// time signature stay without one.
void CSystemManager::PropagateTimeSignatures()
{
    CTimeSignatureChunk* pLast = nullptr;
    for (auto& pSystem : m_systems) {
        if (pSystem->GetTimeSignature() == nullptr && pLast != nullptr)
            pLast->AttachSystem(pSystem.get(), TRUE);
        // Read again after attaching, so that one time signature carries over several systems in a
        // row.
        pLast = pSystem->GetTimeSignature();
    }
}

// Works out the tempo each system starts with from what happens in the one before it. The first
// system's start tempo is taken as given.
void CSystemManager::PropagateTempo()
{
    for (size_t k = 0; k + 1 < m_systems.size(); ++k) {
        const CSystem& system = *m_systems[k];
        // Without a tempo item in the system, the tempo it began with passes on unchanged.
        int nTempo = system.GetStartTempo();
        // The lowest int lets an item at any time win the first comparison. Later the test is
        // strict: of two items at the same time, the one on the upper staff counts, since staves
        // are walked in order.
        int nLatest = INT_MIN;
        for (int s = 0; s < system.GetMeasureCount(); ++s) {
            const CMeasure* pMeasure = system.GetMeasure(s);
            if (pMeasure == nullptr)
                continue;
            for (const auto& pChunk : pMeasure->GetChunks()) {
                int nTime = 0;
                int nItemTempo = 0;
                if (GetTempoItem(*pChunk, nTime, nItemTempo) && nTime > nLatest) {
                    nLatest = nTime;
                    nTempo = nItemTempo;
                }
            }
        }
        // Stored before the next round reads it, so a tempo runs on through systems that have no
        // items.
        m_systems[k + 1]->SetStartTempo(nTempo);
    }
}

void CSystemManager::ScaleWidths(int nPercent)
{
    // Whole-number arithmetic cuts off the fraction: 101 at 50 percent becomes 50. The null
    // recorder means that the change is not recorded.
    for (auto& pSystem : m_systems)
        pSystem->SetWidthRecorded(nullptr, pSystem->GetWidth() * nPercent / 100);
}

// Replaces the automatic marker on barlines with real ending numbers, kept as a mask in which
// doubling moves on to the next ending. Three automatic endings in a row, the last two also
// closing the one before, get 1, 2 and 4. Numbers set explicitly are left alone, but the count
// goes on from them.
void CSystemManager::NumberAutomaticEndings(COperationManager* pRecorder)
{
    if (m_systems.empty())
        return;
    const CBarlineChunk* pFirst = m_systems.front()->GetLeftBarline();
    // The part's first barline only supplies the value to count from. The loop covers right
    // barlines alone.
    DWORD dwPrevious = pFirst != nullptr ? pFirst->GetEndingNumbers() : 0;
    for (auto& pSystem : m_systems) {
        CBarlineChunk* pBarline = pSystem->GetRightBarline();
        if (pBarline == nullptr)
            continue;
        DWORD dwMask = pBarline->GetEndingNumbers();
        const bool bAutomatic = dwMask == CBarlineChunk::AUTOMATIC_ENDING;
        // This barline closes one ending and opens another, so the new one continues the series.
        if (pBarline->IsEndingStop() && dwMask != 0) {
            if (bAutomatic)
                dwMask = dwPrevious == 0 ? 1 : dwPrevious * 2;
            dwPrevious = dwMask;
        } else {
            // An ending opened where none closes starts a new series at 1.
            if (bAutomatic)
                dwMask = 1;
            if (dwMask != 0)
                dwPrevious = dwMask;
            // Closing without opening another ends the series, so the next automatic ending begins
            // at 1 again.
            if (pBarline->IsEndingStop())
                dwPrevious = 0;
        }
        if (bAutomatic)
            pBarline->SetEndingNumbers(pRecorder, dwMask);
    }
}

namespace {

// A recognised staff of at most four lines, or one whose measures start
// with percussion clefs, is drums; one where measures of six or four lines
// outnumber those of five is a tablature (four strings when four-line
// measures are more than six-line ones).
void ConvertRecognisedStaffKind(CStaff& staff, COperationManager* pRecorder)
{
    // A staff without a visible measure gives nothing to judge by and keeps its kind.
    const CMeasure* pFirstShown = staff.FirstVisibleMeasure();
    if (pFirstShown == nullptr)
        return;
    // The first visible measure makes the assumption. A later measure of five or more lines
    // withdraws it, shown or not; only the counts further down are limited to shown measures.
    bool bFewLines = pFirstShown->GetStaffLineCount() <= 4;
    bool bPercussionClef = false;
    int nSix = 0;
    int nFive = 0;
    int nFour = 0;
    for (int k = 0; k < staff.GetMeasureCount(); ++k) {
        const CMeasure* pMeasure = staff.GetMeasure(k);
        if (pMeasure == nullptr)
            continue;
        const int nLines = pMeasure->GetStaffLineCount();
        if (k >= 1 && nLines >= 5)
            bFewLines = false;
        const CClefChunk* pClef = pMeasure->GetStartClef();
        bPercussionClef = bPercussionClef || (pClef != nullptr && pClef->GetKind() == CClefChunk::kindPercussion);
        if (!pMeasure->IsShown())
            continue;
        nSix += nLines == 6 ? 1 : 0;
        nFive += nLines == 5 ? 1 : 0;
        nFour += nLines == 4 ? 1 : 0;
    }
    // A percussion clef somewhere on the staff counts as a sign of drums only if the first measure
    // has no start clef of its own.
    const CMeasure* pFirst = staff.GetMeasure(0);
    if (pFirst != nullptr && pFirst->GetStartClef() == nullptr && bPercussionClef)
        bFewLines = true;
    // Strictly more is required: 6 six-line measures against 2 of five lines make a tablature, 4
    // against 4 do not.
    bool bTablature = nFive < nFour || nFive < nSix;
    if (bFewLines) {
        // Mostly four-line measures fit both drums and a four-string tablature, so the setting
        // decides. When it is off or unavailable, the staff goes on to become a tablature.
        if (bTablature && nSix < nFour) {
            const IPropertiesOwner* pSettings = GetSettings();
            if (pSettings != nullptr && pSettings->GetVisibleBoolOr(PROPERTY_FEW_LINES_AS_PERCUSSION, false)) {
                staff.ConvertToPercussion(pRecorder, nullptr);
                bTablature = false;
            }
        } else
            staff.ConvertToPercussion(pRecorder, nullptr);
    }
    // Equal counts of four and six lines give six strings.
    if (bTablature)
        staff.ConvertToTablature(pRecorder, nSix < nFour ? 4 : 6, nullptr, FALSE, nullptr);
}

// The kind a start repeat takes when it replaces a barline of the kind.
int StartRepeatKindAfter(int nKind)
{
    // An end repeat turns into the combined kind, so that it is not lost. Kinds not named here
    // give way to a plain start repeat.
    switch (nKind) {
    case CBarlineChunk::kindDouble:
        return CBarlineChunk::kindStartRepeatAfterDouble;
    case CBarlineChunk::kindFinal:
        return CBarlineChunk::kindStartRepeatAfterFinal;
    case CBarlineChunk::kindEndRepeat:
        return CBarlineChunk::kindEndAndStartRepeat;
    default:
        return CBarlineChunk::kindStartRepeat;
    }
}

bool HasCountedTag(const std::map<LONG, int>& counts, LONG tag)
{
    return counts.find(tag) != counts.end();
}

// Whether two recognised systems stand in one line of one page: their first
// shown measures were found on the same page image in overlapping rows. A
// system without an image region is taken to share its neighbour's line.
bool SharesRecognisedLine(const CSystem& first, const CSystem& second)
{
    const CMeasure* pFirst = first.GetFirstShownMeasure();
    const CMeasure* pSecond = second.GetFirstShownMeasure();
    if (pFirst == nullptr || pSecond == nullptr)
        return true;
    const tagImageRegion& a = pFirst->GetImageRegion();
    const tagImageRegion& b = pSecond->GetImageRegion();
    // One region that is not set is enough for the answer yes, since rows can only be compared
    // when both are known.
    if (!a.IsSet() || !b.IsSet())
        return true;
    // Rows that merely touch count as overlapping: 100 to 180 and 180 to 260 share a line, 100 to
    // 180 and 190 to 260 do not.
    return a.page == b.page && a.rect.top <= b.rect.bottom && b.rect.top <= a.rect.bottom;
}

} // namespace

// Turns the raw result of recognition into a consistent part. The order matters: staff kinds are
// settled first because the tablature step at the end depends on them, and systems are merged
// before endings are numbered and signatures chained, because merging removes barlines and changes
// which systems exist.
void CSystemManager::PostProcessRecognizedPart(COperationManager* pRecorder, const ILyricDictionary* pDictionary,
                                               CProgressInterface* pProgress)
{
    for (const auto& pStaff : m_staves) {
        pStaff->PostLoad();
        ConvertRecognisedStaffKind(*pStaff, pRecorder);
    }

    for (const auto& pStaff : m_staves)
        pStaff->RefreshSpanners();
    for (const auto& pSystem : m_systems)
        pSystem->CleanUpRecognisedEvents(pRecorder);
    MergeCourtesySystems(pRecorder);

    // Run after the merge, so that barlines removed there take no ending number.
    NumberAutomaticEndings(pRecorder);

    for (const auto& pStaff : m_staves) {
        pStaff->RefreshSpanners();
        pStaff->RemoveRepeatedKeySignatures(pRecorder);
        pStaff->ChainKeySignatures();
    }
    // Comes after the merge as well, so that the time signatures restated there are the ones
    // passed on.
    PropagateTimeSignatures();
    for (const auto& pStaff : m_staves)
        pStaff->ChainClefs();

    // One step per staff, matching the single advance in each round of the loop below. The
    // progress interface is optional.
    if (pProgress != nullptr)
        pProgress->BeginSubRange(GetStaffCount());
    ReorderVoicesOfDisplayedStaves(pRecorder);
    for (const auto& pStaff : m_staves) {
        pStaff->RelinkTies(pRecorder);
        pStaff->RefreshTrillsAndTuplets();
        pStaff->CorrectLyrics(pDictionary, pProgress);
        if (pProgress != nullptr)
            pProgress->AdvanceStep(1);
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();

    for (const auto& pStaff : m_staves) {
        pStaff->RefreshSpanners();
        pStaff->RelinkPedals();
    }
    ReorderVoicesOfDisplayedStaves(pRecorder);
    // Last, because the rhythm given to a tablature is taken from the notation staff above, whose
    // voices, ties and tuplets must be settled by then.
    LinkTablatureStaves();
}

// Removes the barlines of systems that hold no events, only signatures or nothing. One with a clef
// may be joined to the system after it, and others to the system before. The last system is not
// examined, so the next one exists in every round.
void CSystemManager::MergeCourtesySystems(COperationManager* pRecorder)
{
    int i = 0;
    while (i + 1 < GetSystemCount()) {
        CSystem* pSystem = GetSystem(i);
        // A system that repeats its last measure, and the one right behind it, are kept as they
        // are.
        if (pSystem->HasRepeatLastMeasure() || (i > 0 && GetSystem(i - 1)->HasRepeatLastMeasure())) {
            ++i;
            continue;
        }
        std::map<LONG, int> tags;
        pSystem->CountTags(tags);
        // A system with events holds music of its own and is no courtesy stretch.
        if (HasCountedTag(tags, CVerticalEventChunk::TAG)) {
            ++i;
            continue;
        }
        CBarlineChunk* pLeft = pSystem->GetLeftBarline();
        CBarlineChunk* pRight = pSystem->GetRightBarline();
        CSystem* pNext = GetSystem(i + 1);
        // A clef rules out joining the system before. All that can happen is that a start repeat
        // right after it moves to its left barline.
        if (HasCountedTag(tags, CClefChunk::TAG)) {
            // A line's opening clef and signatures before a start repeat.
            if (pRight != nullptr && pRight->GetKind() == CBarlineChunk::kindStartRepeat && pLeft != nullptr
                && SharesRecognisedLine(*pSystem, *pNext) && pRight->RemoveBarline(pRecorder, FALSE))
                pLeft->SetParam(pRecorder, CBarlineChunk::paramKind, StartRepeatKindAfter(pLeft->GetKind()));
            ++i;
            continue;
        }
        // A courtesy stretch ends its line: a system that opens a line or a
        // page, whatever signatures it starts with, stays a system of its own.
        if (i > 0 && !SharesRecognisedLine(*GetSystem(i - 1), *pSystem)) {
            ++i;
            continue;
        }
        const bool bKey = HasCountedTag(tags, CKeySignatureChunk::TAG);
        const bool bMeter = HasCountedTag(tags, CTimeSignatureChunk::TAG);
        // The first system has none before it to join, whatever signatures it has.
        bool bJoin = i > 0 && (bKey || bMeter);
        // A system with neither key nor time signature still joins the one before it if the next
        // system has a key signature.
        if (i > 0 && !bJoin) {
            std::map<LONG, int> nextTags;
            pNext->CountTags(nextTags);
            bJoin = HasCountedTag(nextTags, CKeySignatureChunk::TAG);
            if (bJoin) {
                pNext->RestateKeySignatures(pRecorder);
                pSystem->RestateKeySignatures(pRecorder);
            }
        } else if (bJoin) {
            if (bKey) {
                pNext->RestateKeySignatures(pRecorder);
                pSystem->RestateKeySignatures(pRecorder);
            }
            if (bMeter) {
                pNext->RestateTimeSignature(pRecorder);
                pSystem->RestateTimeSignature(pRecorder);
            }
        }
        // The courtesy system joins the one before it and keeps its left
        // barline's kind.
        if (bJoin && pLeft != nullptr && pRight != nullptr) {
            pRight->SetParam(pRecorder, CBarlineChunk::paramKind, pLeft->GetKind());
            // The index stays where it is after a join: the next system has moved into this place
            // and has to be examined too.
            if (pLeft->RemoveBarline(pRecorder, FALSE))
                continue;
        }
        ++i;
    }
}

// Visits only the measures of the first system, one for each staff. A staff that is not displayed
// there is left out.
void CSystemManager::ReorderVoicesOfDisplayedStaves(COperationManager* pRecorder)
{
    const CSystem* pFirst = GetFirstSystem();
    if (pFirst == nullptr)
        return;
    for (int s = 0; s < pFirst->GetMeasureCount(); ++s) {
        if (CMeasure* pMeasure = pFirst->GetMeasure(s); pMeasure != nullptr && pMeasure->IsDisplayed())
            pMeasure->ReorderVoices(pRecorder, FALSE, FALSE);
    }
}

// Gives both staves of a brace the dynamics written on one of them, as hidden copies. Staves
// outside a brace are skipped.
void CSystemManager::ShareHiddenDynamics(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves) {
        if ((pStaff->GetFlags() & CStaff::flagBraceGroup) == 0)
            continue;
        for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
            const CMeasure* pMeasure = pStaff->GetMeasure(k);
            if (pMeasure == nullptr)
                continue;
            // The copies may land in this measure's list while it is walked.
            std::vector<CMeasureChunk*> chunks;
            for (const auto& pChunk : pMeasure->GetChunks())
                chunks.push_back(pChunk.get());
            for (CMeasureChunk* pChunk : chunks) {
                // Copies are hidden, so this keeps them from being copied back when the walk
                // reaches the staff they were put on.
                if (pChunk->IsHidden())
                    continue;
                // A dynamics line has a marker at each end, and only the begin marker is acted on,
                // so the line is copied once.
                if (const auto* pMark = TagCast<CDynaSymbolChunk>(pChunk))
                    ShareDynamicMark(pRecorder, *pMark, *pStaff);
                else if (const auto* pMarker = TagCast<CLongChunkEnd>(pChunk); pMarker != nullptr
                         && pMarker->IsBeginMarker() && IsA<CDynamicCommonChunkData>(pMarker->GetSpanner()))
                    ShareDynamicsLine(pRecorder, *pMarker, *pStaff);
            }
        }
    }
    // Chained only when all copies are in place, so that the chains include them.
    for (const auto& pStaff : m_staves)
        pStaff->ChainDynamics();
}

void CSystemManager::LinkTablatureStaves()
{
    // First every tablature estimates its rhythm from its own measures. The second loop then
    // brings in the rhythm of a notation staff where there is one.
    for (const auto& pStaff : m_staves) {
        if (!pStaff->IsTablature())
            continue;
        for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
            if (CMeasure* pMeasure = pStaff->GetMeasure(k))
                pMeasure->EstimateTabRhythm();
        }
    }
    for (size_t i = 1; i < m_staves.size(); ++i) {
        CStaff* pNotation = m_staves[i - 1].get();
        // Only the staff directly above can lend its rhythm. Of two tablatures below one notation
        // staff, the lower one keeps its estimate.
        if (m_staves[i]->IsTablature() && !pNotation->IsTablature() && !pNotation->IsPercussion())
            TabRhythmTransfer().Run(m_staves[i].get(), pNotation);
    }
}

// One selected event is spread and two or more are merged. The count covers the whole part and is
// finished before anything changes, so all staves do the same.
void CSystemManager::MergeOrSpreadSelectedEvents(COperationManager* pRecorder)
{
    int nSelected = 0;
    for (const CSystem* pSystem : GetSystems())
        nSelected += pSystem->CountEventsWithSelection();
    if (nSelected == 0)
        return;
    for (CStaff* pStaff : GetStaves()) {
        if (nSelected == 1)
            pStaff->SpreadSelectedEvents(pRecorder);
        else
            pStaff->MergeSelectedEvents(pRecorder);
    }
}

// Reduces the part to one staff and one empty system. Spanners go first, since they may reach
// across the systems that are reset next.
void CSystemManager::ClearPart(COperationManager* pRecorder)
{
    for (CStaff* pStaff : GetStaves())
        pStaff->DeleteAllSpanners(pRecorder);
    for (CSystem* pSystem : GetSystems())
        pSystem->ResetContents(pRecorder);
    while (GetStaffCount() > 1) {
        // Compared after each deletion: if the number has not gone down, the loop stops instead of
        // running for ever.
        const int nBefore = GetStaffCount();
        CStaff* pLast = GetStaff(nBefore - 1);
        // A normal staff takes its ossia staves along: when every staff
        // above is one of them, the top one goes first, so that a staff
        // stays.
        CStaff* pGoing = pLast->CountOssiaAbove() == nBefore - 1 ? GetStaff(0) : pLast;
        // With three staves whose upper two are ossia staves of the last, the last has 2 above it,
        // which equals 3 - 1, so staff 0 goes first. Deleting the last staff would take the other
        // two with it and leave none.
        pGoing->Delete(pRecorder);
        if (GetStaffCount() >= nBefore)
            break;
    }
    while (GetSystemCount() > 1) {
        const int nBefore = GetSystemCount();
        GetLastSystem()->Delete(pRecorder);
        if (GetSystemCount() >= nBefore)
            break;
    }
    // What is left should not stay selected, since the content behind the selection is gone.
    if (CSystem* pSystem = GetFirstSystem())
        pSystem->ClearMeasureSelection();
}

void CSystemManager::DeleteSelectedContent(COperationManager* pRecorder)
{
    // The loop walks a copy of the list, so deleting a system on the way does not disturb it.
    for (CSystem* pSystem : GetSystems()) {
        pSystem->DeleteSelection(pRecorder);
        // A system is removed only if no shown measure is left in it. Otherwise just the selected
        // content goes.
        if (!pSystem->HasNoShownMeasure())
            continue;
        // A part keeps at least one system, so the only one is emptied instead of deleted.
        // ClearPart covers the whole part, hence the break.
        if (GetSystemCount() == 1) {
            ClearPart(pRecorder);
            break;
        }
        pSystem->Delete(pRecorder);
    }
    if (CSystem* pFirst = GetFirstSystem())
        pFirst->ReorderVoices(pRecorder, FALSE);
}

// Turns each multi-measure rest into that many single bars with rests. A rest of 4 at index 2 gets
// new systems at 3, 4 and 5 and becomes one bar itself, so the bars behind it keep their numbers
// in the end.
void CSystemManager::ExpandMultiRests(COperationManager* pRecorder)
{
    // The list was copied beforehand, so the inserted systems are not visited.
    for (CSystem* pSystem : GetSystems()) {
        const int nBars = pSystem->GetMultiRest();
        if (nBars <= 1)
            continue;
        // Read at this system's turn, because earlier insertions have moved it and renewed its
        // index.
        const int nIndex = pSystem->GetIndex();
        for (int i = 1; i < nBars; ++i) {
            // TRUE lets each new system take the old right barline, so a repeat or final barline
            // ends up after the last bar of the expanded rest.
            if (CSystem* pInserted = InsertSystem(pRecorder, nIndex + i, TRUE)) {
                pInserted->AddBarRests(pRecorder);
                pInserted->ShowRegularMeasures(pRecorder);
            }
        }
        pSystem->SetMultiRestRecorded(pRecorder, 0);
        pSystem->AddBarRests(pRecorder);
        pSystem->ShowRegularMeasures(pRecorder);
    }
}

void CSystemManager::KeepFirstClefOnly(COperationManager* pRecorder, BOOL bForce)
{
    for (CStaff* pStaff : GetStaves())
        pStaff->ResetClefs(pRecorder, bForce);
}

void CSystemManager::KeepFirstKeySignatureOnly(COperationManager* pRecorder)
{
    for (CStaff* pStaff : GetStaves())
        pStaff->ResetKeySignatures(pRecorder);
}

void CSystemManager::RemoveEmptyOssiaStaves(COperationManager* pRecorder)
{
    for (CStaff* pStaff : GetStaves()) {
        // Visibility is updated only for ossia staves, as the first test stops the second for
        // others. FALSE there means that the staff goes.
        if (pStaff->IsOssia() && !pStaff->UpdateOssiaVisibility(pRecorder))
            pStaff->Delete(pRecorder);
    }
}

void CSystemManager::MergeAdjacentOssiaStaves()
{
    // The number of staves is read again in each round, so a merge that took one away would not
    // lead past the end.
    for (int s = 0; s + 1 < GetStaffCount(); ++s) {
        CStaff* pStaff = GetStaff(s);
        CStaff* pBelow = GetStaff(s + 1);
        if (pStaff->IsOssia() && pBelow->IsOssia())
            pStaff->MergeInto(*pBelow);
    }
}

void CSystemManager::KeepFirstTimeSignatureOnly(COperationManager* pRecorder)
{
    if (m_systems.empty())
        return;
    CSystem* pFirst = m_systems.front().get();
    bool bMissing = false;
    for (size_t k = 1; k < m_systems.size(); ++k) {
        CSystem* pSystem = m_systems[k].get();
        CTimeSignatureChunk* pMeter = pSystem->GetTimeSignature();
        // Systems share one time signature object, which names the system it stands in. This test
        // finds the ones that start here, so each is deleted once and the first system's own is
        // spared.
        if (pMeter != nullptr && pMeter->GetSystem() == pSystem) {
            if (pRecorder != nullptr)
                pMeter->Delete(pRecorder);
            else
                DeleteTimeSignatureDirectly(pMeter);
        }
        else if (pMeter == nullptr)
            bMissing = true;
    }
    // Later systems had nothing to inherit because the first has no time signature, so it is given
    // one.
    if (bMissing && pFirst->GetTimeSignature() == nullptr)
        pFirst->SetTimeSignature(pRecorder, 4, 0);
    // Systems that lost theirs now take over the one of the first system.
    PropagateTimeSignatures();
}

void CSystemManager::UnifyKeySignaturesPerSystem(COperationManager* pRecorder)
{
    for (auto& pSystem : m_systems)
        pSystem->UnifyKeySignatures(pRecorder);
}

void CSystemManager::ClearMarks()
{
    for (size_t k = 0; k < m_systems.size(); ++k)
        m_systems[k]->ClearMarks(k == 0);
    for (const auto& pStaff : m_staves)
        pStaff->ClearSpannerMarks();
}

// Copies this part's systems into the target from nStart on, then the content of its staves. The
// staves come second because they need the copied systems and the paste map, which links source
// ids to the target's objects.
void CSystemManager::CopyInto(CSystemManager* pTarget, int nStart, COperationManager* pRecorder,
                              CPasteAssociationsMap* pPasteMap, CPasteOptions& options)
{
    if (pTarget == nullptr)
        return;
    int nIndex = nStart;
    // These become the first and last copies really made. They stay null if every copy failed, and
    // MatchClefsAtJoin then does nothing.
    CSystem* pFirst = nullptr;
    CSystem* pLast = nullptr;
    for (CSystem* pSystem : GetSystems()) {
        CSystem* pCopy = pSystem->CopyInto(pTarget, nIndex, pRecorder, pPasteMap, options);
        if (pCopy == nullptr)
            continue;
        if (pFirst == nullptr)
            pFirst = pCopy;
        pLast = pCopy;
    }
    if (options.bInsert)
        pTarget->MatchClefsAtJoin(pRecorder, pFirst, pLast);
    if (pPasteMap != nullptr) {
        for (CStaff* pStaff : GetStaves()) {
            // A staff without a counterpart in the map is skipped.
            if (auto* pTargetStaff = TagCast<CStaff>(pPasteMap->Find(pStaff->GetObjectId())))
                pStaff->CopyInto(pTargetStaff, pRecorder, pPasteMap, nullptr, nullptr, nStart, 0, TRUE);
        }
    }
    if (CPart* pTargetPart = pTarget->GetPart())
        pTargetPart->NormalizeStaffGrouping(pRecorder);
}

// Tidies the clefs on both sides of inserted systems, staff by staff. At the front, a pasted clef
// that only repeats the one already in force is removed. At the back, the music that follows gets
// its old clef again if the pasted music would change it.
void CSystemManager::MatchClefsAtJoin(COperationManager* pRecorder, CSystem* pFirst, CSystem* pLast)
{
    if (pFirst == nullptr || pLast == nullptr)
        return;
    const int nSlots = std::min(pFirst->GetMeasureCount(), pLast->GetMeasureCount());
    for (int i = 0; i < nSlots; ++i) {
        CMeasure* pFirstPasted = pFirst->GetMeasure(i);
        CMeasure* pLastPasted = pLast->GetMeasure(i);
        if (pFirstPasted == nullptr || pLastPasted == nullptr)
            continue;
        CMeasure* pBefore = pFirstPasted->GetPreviousInStaff();
        CClefChunk* pClefBefore = pBefore != nullptr ? pBefore->GetEndClef() : nullptr;
        CClefChunk* pPastedClef = pFirstPasted->GetStartClef();
        if (pClefBefore != nullptr && pPastedClef != nullptr && pPastedClef != pClefBefore
            && pPastedClef->GetKind() == pClefBefore->GetKind()) {
            // The measure is then pointed at the clef before it, which is of the same kind, so its
            // notes read as before.
            pPastedClef->Delete(pRecorder);
            pFirstPasted->SetStartClefOnly(pClefBefore);
        }
        CMeasure* pAfter = pLastPasted->GetNextInStaff();
        // Fetched only now, because the step above may have deleted the very clef that was in
        // force at the end.
        CClefChunk* pLastClef = pLastPasted->GetEndClef();
        // Comparing the objects tells whether the next measure merely inherits the pasted clef;
        // one with a clef of its own needs no help. With treble before the join and a bass clef
        // pasted, a treble clef is inserted after it.
        if (pAfter == nullptr || pLastClef == nullptr || pAfter->GetStartClef() != pLastClef
            || pClefBefore == nullptr || pClefBefore->GetKind() == pLastClef->GetKind())
            continue;
        if (CClefChunk* pRestored = CClefChunk::Insert(pRecorder, pAfter, 0, NextObjectId())) {
            CMeasureChunk::SetHidden(pRestored, pRecorder, FALSE);
            pRestored->ChangeType(pRecorder, pClefBefore->GetKind());
        }
    }
}

// Gives all other systems the vertical gap and the measure layout of the source system. Measures
// are matched by staff slot, and slots empty or not displayed in the source are left as they are.
void CSystemManager::CopySystemLayoutFrom(COperationManager* pRecorder, const CSystem* pSource)
{
    if (pSource == nullptr)
        return;
    const int nGap = pSource->GetLayoutParam(CSystem::paramVerticalGap);
    for (auto& pSystem : m_systems) {
        if (pSystem.get() == pSource)
            continue;
        pSystem->SetLayoutParamRecorded(pRecorder, CSystem::paramVerticalGap, nGap);
        for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
            CMeasure* pMeasure = pSystem->GetMeasure(s);
            const CMeasure* pModel = pSource->GetMeasure(s);
            if (pMeasure == nullptr || pModel == nullptr || !pModel->IsDisplayed())
                continue;
            // Runs over the parameter numbers from first to last, so any layout parameter numbered
            // between the two is copied as well.
            for (int nKind = CMeasure::paramLayoutLength0; nKind <= CMeasure::paramLayoutWord; ++nKind)
                pMeasure->SetParamRecorded(pRecorder, nKind, pModel->GetParam(nKind));
        }
    }
}

// Joins the other part's systems onto the end of this one and leaves the other without systems.
// Staves are first paired by type, and missing ones are created on either side, so that both have
// the same layout before anything moves. FALSE means that one part has no systems and nothing was
// changed.
BOOL CSystemManager::AppendManager(CSystemManager& other, BOOL bAlignBottom)
{
    if (m_systems.empty() || other.m_systems.empty())
        return FALSE;
    // Pairs of (this staff, other staff), either may be missing.
    std::vector<std::pair<CStaff*, CStaff*>> pairs;
    const std::vector<CStaff*> mine = GetStaves();
    const std::vector<CStaff*> theirs = other.GetStaves();
    const auto matches = [](const CStaff* pA, const CStaff* pB) {
        return pA->GetKind() == pB->GetKind() && pA->IsPercussion() == pB->IsPercussion()
               && pA->IsTablature() == pB->IsTablature();
    };
    const size_t nMine = mine.size();
    const size_t nTheirs = theirs.size();
    size_t i = 0;
    size_t j = 0;
    while (i < nMine || j < nTheirs) {
        // Pairing starts at the top staff, or at the bottom one with bAlignBottom.
        CStaff* pMine = i < nMine ? mine[bAlignBottom ? nMine - 1 - i : i] : nullptr;
        CStaff* pTheirs = j < nTheirs ? theirs[bAlignBottom ? nTheirs - 1 - j : j] : nullptr;
        // Staves that do not match each get a pair of their own and both sides move on. Normal and
        // tablature here against a tablature there thus give three pairs: the tablatures never
        // meet.
        if (pMine == nullptr || pTheirs == nullptr || matches(pMine, pTheirs)) {
            pairs.emplace_back(pMine, pTheirs);
        } else {
            pairs.emplace_back(pMine, nullptr);
            pairs.emplace_back(nullptr, pTheirs);
        }
        i += pMine != nullptr ? 1 : 0;
        j += pTheirs != nullptr ? 1 : 0;
    }
    // Brought back to top-down order, since the loop below uses the pair's number as the staff
    // position.
    if (bAlignBottom)
        std::reverse(pairs.begin(), pairs.end());

    // A staff either side lacks, at its pair's position, filled with
    // measures.
    for (size_t k = 0; k < pairs.size(); ++k) {
        // References, so the staff created below is stored in its pair. All pairs before k are
        // complete by now, which makes k the right insert position in both parts.
        auto& [pMine, pTheirs] = pairs[k];
        if (pMine == nullptr) {
            pMine = CreateStaff(0, pTheirs->GetKind(), static_cast<int>(k));
            pMine->EnsureMeasures();
        }
        if (pTheirs == nullptr) {
            pTheirs = other.CreateStaff(0, pMine->GetKind(), static_cast<int>(k));
            pTheirs->EnsureMeasures();
        }
    }

    // Both are noted before the move. Afterwards the last system here is one of the other part's,
    // and the other part has no first one.
    CSystem* pLastMine = GetLastSystem();
    CSystem* pFirstTheirs = other.GetFirstSystem();
    for (auto& pSystem : other.m_systems) {
        // The system must know its new manager, since ownership passes to this list.
        pSystem->SetManager(this);
        m_systems.push_back(std::move(pSystem));
    }
    other.m_systems.clear();
    for (auto& [pMine, pTheirs] : pairs)
        pMine->AppendStaffContent(*pTheirs);
    const std::vector<CStaff*> staves = GetStaves();
    for (size_t k = 0; k < m_systems.size(); ++k) {
        // Each system gets its index before its measures are put in the order of the staves.
        m_systems[k]->SetIndex(static_cast<int>(k));
        m_systems[k]->RealignMeasures(staves);
    }

    // The join: this part's last barline takes over the other's first,
    // which goes when its system lets go of it.
    CBarlineChunk* pJoin = pLastMine->GetRightBarline();
    // The merge has to come before SetBarline below: the absorbed barline is deleted once its
    // system lets go of it.
    if (CBarlineChunk* pAbsorbed = pFirstTheirs->GetLeftBarline(); pAbsorbed != nullptr && pAbsorbed != pJoin)
        pJoin->MergeFrom(*pAbsorbed);
    pFirstTheirs->SetBarline(TRUE, pJoin, nullptr);
    // Only the systems that came over need a bar in this part's MIDI partner.
    for (size_t k = static_cast<size_t>(pLastMine->GetIndex()) + 1; k < m_systems.size(); ++k)
        AddMidiBar(m_systems[k].get(), static_cast<int>(k));
    // The right barlines are enough: each left one is the right one of the system before, and the
    // very first already belongs to this part.
    for (auto& pSystem : m_systems) {
        if (CBarlineChunk* pRight = pSystem->GetRightBarline(); pRight != nullptr)
            pRight->SetPart(m_pPart);
    }
    RenumberBars();
    return TRUE;
}

void CSystemManager::Paginate(std::vector<std::unique_ptr<CLayoutPage>>& pages, CScorePageList& pageList,
                              BOOL bContinuous)
{
    CPaginator(m_pPart, GetSystems(), pages, pageList, bContinuous).Run();
}

// Inserts a staff directly, without recording. Id 0 stands for a newly drawn one and the index is
// clamped to the list. The staff starts with one empty slot per system; measures are made
// separately.
CStaff* CSystemManager::CreateStaff(int nId, int nKind, int nIndex)
{
    if (nId == 0)
        nId = NextObjectId();
    nIndex = std::clamp(nIndex, 0, GetStaffCount());
    m_staves.insert(m_staves.begin() + nIndex, std::make_unique<CStaff>(nId));
    CStaff* pStaff = m_staves[static_cast<size_t>(nIndex)].get();
    pStaff->Attach(this, nIndex, GetSystemCount());
    // The kind must be set before AddMidiTrack, which gives a track to normal staves only.
    pStaff->SetKind(nKind);
    AddMidiTrack(pStaff);
    // The staves below have moved down, so their indices and the order of measures in the systems
    // are renewed.
    StavesChanged();
    return pStaff;
}

CStaff* CSystemManager::InsertStaff(COperationManager* pRecorder, int nKind, int nIndex)
{
    const int nId = NextObjectId();
    // Clamped here already, so that the operation stores the position the staff really gets.
    nIndex = std::clamp(nIndex, 0, GetStaffCount());
    if (Records(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpStaffIns>(m_pPart, nIndex, nId, nKind));
    else
        CreateStaff(nId, nKind, nIndex);
    // Looked up by id, as the recorded branch returns no staff. Its measures follow as steps of
    // their own.
    CStaff* pStaff = FindStaffById(nId);
    if (pStaff != nullptr)
        CreateMissingMeasures(pStaff->GetIndex(), pRecorder);
    return pStaff;
}

void CSystemManager::RemoveStaff(CStaff* pStaff)
{
    const int nIndex = IndexOfStaff(pStaff);
    if (nIndex == NOT_FOUND)
        return;
    // The track is reached through the staff, so it has to go first. The erase then destroys the
    // staff, and the caller's pointer must not be used again.
    if (CMidiTrack* pTrack = pStaff->GetMidiTrack(); pTrack != nullptr && pTrack->GetPart() != nullptr)
        pTrack->GetPart()->RemoveTrack(pTrack, TRUE);
    m_staves.erase(m_staves.begin() + nIndex);
    StavesChanged();
}

void CSystemManager::StavesChanged()
{
    // Staves are numbered before the systems realign, so that measures are ordered by up-to-date
    // positions.
    for (size_t i = 0; i < m_staves.size(); ++i)
        m_staves[i]->SetIndex(static_cast<int>(i));
    const std::vector<CStaff*> staves = GetStaves();
    for (auto& pSystem : m_systems)
        pSystem->RealignMeasures(staves);
}

CMeasure* CSystemManager::CreateMeasureAt(int nSystemIndex, int nStaffIndex, COperationManager* pRecorder)
{
    CSystem* pSystem = GetSystem(nSystemIndex);
    CStaff* pStaff = GetStaff(nStaffIndex);
    if (pSystem == nullptr || pStaff == nullptr)
        return nullptr;
    const int nId = NextObjectId();
    CreateMeasure(pSystem, pStaff, nId, pRecorder);
    // The measure is found by its id, whichever branch made it. Null means that it was not
    // created.
    for (auto& pOwner : m_systems) {
        if (CMeasure* pMeasure = pOwner->FindMeasureById(nId))
            return pMeasure;
    }
    return nullptr;
}

void CSystemManager::CreateMissingMeasures(int nStaffIndex, COperationManager* pRecorder)
{
    CStaff* pStaff = GetStaff(nStaffIndex);
    if (pStaff == nullptr)
        return;
    for (size_t k = 0; k < m_systems.size(); ++k) {
        // An id is drawn only for a gap, and measures already there are not touched.
        if (m_systems[k]->GetMeasure(nStaffIndex) == nullptr)
            CreateMeasure(m_systems[k].get(), pStaff, NextObjectId(), pRecorder);
    }
}

// Fills the gaps of a staff, modelling new measures on those of the source staff in the same
// systems. Without a source the new measures keep their defaults and no clef is set.
void CSystemManager::CreateMeasuresForStaff(COperationManager* pRecorder, int nStaffId, const CStaff* pSource)
{
    CStaff* pStaff = FindStaffById(nStaffId);
    if (pStaff == nullptr)
        return;
    for (auto& pSystem : m_systems) {
        // A position already filled keeps its measure.
        if (pSystem->GetMeasure(pStaff->GetIndex()) != nullptr)
            continue;
        CreateMeasure(pSystem.get(), pStaff, NextObjectId(), pRecorder);
        CMeasure* pSourceMeasure = pSource != nullptr ? pSource->GetMeasure(pSystem->GetIndex()) : nullptr;
        if (pSourceMeasure != nullptr)
            pSourceMeasure->CopyParamsTo(pSystem->GetMeasure(pStaff->GetIndex()), pRecorder, TRUE, FALSE);
    }
    // The source's first start clef sets the kind for the new staff, through a clef inserted at
    // position 0 of its first measure.
    const CMeasure* pSourceFirst = pSource != nullptr ? pSource->GetMeasure(0) : nullptr;
    const CClefChunk* pSourceClef = pSourceFirst != nullptr ? pSourceFirst->GetStartClef() : nullptr;
    if (pSourceClef == nullptr)
        return;
    const int nKind = pSourceClef->GetKind();
    if (CClefChunk* pClef = CClefChunk::Insert(pRecorder, pStaff->GetMeasure(0), 0, NextObjectId()))
        pClef->ChangeType(pRecorder, nKind);
}

// Exchanges two measures between their places in the grid. Systems own the measures and staves
// only point to them, so both sides have to be changed together.
void CSystemManager::SwapMeasures(CStaff* pStaffA, int nSystemA, CStaff* pStaffB, int nSystemB)
{
    CSystem* pSystemA = GetSystem(nSystemA);
    CSystem* pSystemB = GetSystem(nSystemB);
    if (pStaffA == nullptr || pStaffB == nullptr || pSystemA == nullptr || pSystemB == nullptr)
        return;
    CMeasure* pA = pStaffA->GetMeasure(nSystemA);
    CMeasure* pB = pStaffB->GetMeasure(nSystemB);
    // Also true when both places are empty, in which case there is nothing to swap.
    if (pA == pB)
        return;
    // Both leave their slots before either is adopted, so that no slot
    // destroys the measure it is about to give up.
    std::unique_ptr<CMeasure> pOwnedA = pSystemA->TakeMeasureAt(pSystemA->IndexOfMeasure(pA));
    std::unique_ptr<CMeasure> pOwnedB = pSystemB->TakeMeasureAt(pSystemB->IndexOfMeasure(pB));
    // Each staff points to the other's measure before the systems adopt them, so the two views of
    // the grid agree again at the end.
    pStaffA->SetMeasureAt(nSystemA, pB);
    pStaffB->SetMeasureAt(nSystemB, pA);
    pSystemA->AdoptMeasureAt(pStaffA->GetIndex(), std::move(pOwnedB));
    pSystemB->AdoptMeasureAt(pStaffB->GetIndex(), std::move(pOwnedA));
    // Each measure came with the clef and key of its old staff: both
    // staves chain theirs anew.
    for (CStaff* pStaff : {pStaffA, pStaffB}) {
        pStaff->ChainKeySignatures();
        pStaff->ChainClefs();
        // Within one staff a single round of chaining is enough.
        if (pStaffA == pStaffB)
            break;
    }
}

CStaff* CSystemManager::GetStaff(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetStaffCount())
        return nullptr;
    return m_staves[static_cast<size_t>(nIndex)].get();
}

CSystem* CSystemManager::GetSystem(int nIndex) const
{
    // Null outside the range is relied on elsewhere: code that asks for the systems at k - 1 and k
    // + 1 gets null at the ends of the part.
    if (nIndex < 0 || nIndex >= GetSystemCount())
        return nullptr;
    return m_systems[static_cast<size_t>(nIndex)].get();
}

// Returns a separate list of plain pointers. Callers loop over it while staves are added or
// deleted, which would invalidate iterators into the member itself.
std::vector<CStaff*> CSystemManager::GetStaves() const
{
    std::vector<CStaff*> staves;
    for (const auto& pStaff : m_staves)
        staves.push_back(pStaff.get());
    return staves;
}

std::vector<CSystem*> CSystemManager::GetSystems() const
{
    std::vector<CSystem*> systems;
    for (const auto& pSystem : m_systems)
        systems.push_back(pSystem.get());
    return systems;
}

int CSystemManager::IndexOfStaff(const CStaff* pStaff) const
{
    const auto it = std::find_if(m_staves.begin(), m_staves.end(), [pStaff](const auto& p) { return p.get() == pStaff; });
    // The null test keeps a null argument from matching a slot that has not been filled.
    return pStaff != nullptr && it != m_staves.end() ? static_cast<int>(it - m_staves.begin()) : NOT_FOUND;
}

int CSystemManager::IndexOfSystem(const CSystem* pSystem) const
{
    const auto it =
        std::find_if(m_systems.begin(), m_systems.end(), [pSystem](const auto& p) { return p.get() == pSystem; });
    return pSystem != nullptr && it != m_systems.end() ? static_cast<int>(it - m_systems.begin()) : NOT_FOUND;
}

// Counts without ossia staves: with regular, ossia, regular, the third staff has number 1 and the
// ossia staff none. GetRegularStaff is the inverse.
int CSystemManager::IndexOfRegularStaff(const CStaff* pStaff) const
{
    int n = 0;
    for (const auto& p : m_staves) {
        if (p == nullptr || p->IsOssia())
            continue;
        if (p.get() == pStaff)
            return n;
        ++n;
    }
    return NOT_FOUND;
}

CStaff* CSystemManager::GetRegularStaff(int n) const
{
    for (const auto& p : m_staves) {
        // The countdown is reached only for regular staves, because the earlier tests stop it for
        // the others.
        if (p != nullptr && !p->IsOssia() && n-- == 0)
            return p.get();
    }
    return nullptr;
}

int CSystemManager::CountRegularStaves() const
{
    return static_cast<int>(
        std::count_if(m_staves.begin(), m_staves.end(), [](const auto& p) { return p != nullptr && !p->IsOssia(); }));
}

BOOL CSystemManager::HasPercussionStaff() const
{
    return std::any_of(m_staves.begin(), m_staves.end(),
                       [](const auto& p) { return p != nullptr && p->IsPercussion(); });
}

// Sets one bit per voice for each regular staff, so voices 0 and 1 in use give 3. The list may
// grow but does not shrink, and bits above the known voices and words past the returned count keep
// their old values.
int CSystemManager::GetVoiceUseMasks(std::vector<WORD>& words) const
{
    const int nRegular = CountRegularStaves();
    if (static_cast<int>(words.size()) < nRegular)
        words.resize(static_cast<size_t>(nRegular), 0);
    for (int i = 0; i < nRegular; ++i) {
        const CStaff* pStaff = GetRegularStaff(i);
        WORD& wWord = words[static_cast<size_t>(i)];
        for (int nVoice = 0; nVoice < VOICES; ++nVoice) {
            const WORD wBit = static_cast<WORD>(1u << nVoice);
            wWord = pStaff->UsesVoice(nVoice) ? static_cast<WORD>(wWord | wBit) : static_cast<WORD>(wWord & ~wBit);
        }
    }
    return nRegular;
}

// Unlike GetVoiceUseMasks, rows follow all staves, ossia included. Rows without a staff stay 0,
// and staves beyond MAX_STAVES are left out.
void CSystemManager::GetVoiceUseTable(VoiceUseTable& table) const
{
    for (auto& row : table)
        row.fill(0);
    for (int i = 0; i < std::min(GetStaffCount(), MAX_STAVES); ++i) {
        for (int nVoice = 0; nVoice < VOICES; ++nVoice)
            table[static_cast<size_t>(i)][static_cast<size_t>(nVoice)] = GetStaff(i)->UsesVoice(nVoice) ? 1 : 0;
    }
}

CStaff* CSystemManager::FindStaffById(int nId) const
{
    for (const auto& p : m_staves) {
        if (p != nullptr && p->GetObjectId() == nId)
            return p.get();
    }
    return nullptr;
}

CSystem* CSystemManager::FindSystemById(int nId) const
{
    for (const auto& p : m_systems) {
        if (p != nullptr && p->GetObjectId() == nId)
            return p.get();
    }
    return nullptr;
}

CBarlineChunk* CSystemManager::FindBarlineById(int nId) const
{
    for (const auto& p : m_systems) {
        // Both sides are tried, so a shared barline may be tested twice. Right barlines alone
        // would miss the first one of the part.
        for (CBarlineChunk* pBarline : {p->GetLeftBarline(), p->GetRightBarline()}) {
            if (pBarline != nullptr && pBarline->GetObjectId() == nId)
                return pBarline;
        }
    }
    return nullptr;
}

CStaff* CSystemManager::GetFirstStaff(BOOL bVisibleOnly) const
{
    CStaff* pStaff = GetStaff(0);
    // Moves down until a staff with a displayed measure is found; null if there is none.
    while (bVisibleOnly && pStaff != nullptr && !pStaff->HasDisplayedMeasure())
        pStaff = pStaff->GetStaffBelow();
    return pStaff;
}

CMeasure* CSystemManager::GetFirstMeasure(BOOL bDisplayedOnly) const
{
    const CSystem* pSystem = GetFirstSystem();
    CMeasure* pMeasure = pSystem != nullptr ? pSystem->GetMeasure(0) : nullptr;
    if (bDisplayedOnly && pMeasure != nullptr && !pMeasure->IsDisplayed())
        pMeasure = pMeasure->GetMeasureBelow(TRUE);
    return pMeasure;
}

int CSystemManager::GetFirstBarNumber() const
{
    const CSystem* pSystem = GetFirstSystem();
    return pSystem != nullptr ? pSystem->GetBarNumber() : 0;
}

int CSystemManager::GetLastBarNumber() const
{
    const CSystem* pSystem = GetLastSystem();
    return pSystem != nullptr ? pSystem->GetBarNumber() : 0;
}

// Finds the system that contains a bar, which need not begin with it. With systems at 1, 2 and 6,
// the second being a rest of 4, bar 4 is passed when 6 is reached and the second is returned. A
// number before the first bar gives null.
CSystem* CSystemManager::FindSystemByBarNumber(int n) const
{
    for (size_t k = 0; k < m_systems.size(); ++k) {
        const int nNumber = m_systems[k]->GetBarNumber();
        if (nNumber == n)
            return m_systems[k].get();
        if (nNumber > n)
            return k > 0 ? m_systems[k - 1].get() : nullptr;
    }
    CSystem* pLast = GetLastSystem();
    // No system follows the last one, so its rest length marks its end: a rest of 4 starting at 6
    // covers 6 to 9.
    if (pLast != nullptr && pLast->GetMultiRest() != 0 && n < pLast->GetBarNumber() + pLast->GetMultiRest())
        return pLast;
    return nullptr;
}

void CSystemManager::WriteStaffIds(CZuzWriter& writer) const
{
    writer.WriteInt(GetStaffCount() & 0xFFFF, 2);
    // The loop is limited to the same 16 bits as the count written before it, so count and ids
    // agree.
    for (int i = 0; i < (GetStaffCount() & 0xFFFF); ++i)
        writer.WriteInt(m_staves[static_cast<size_t>(i)]->GetObjectId(), 4);
}

void CSystemManager::WriteSystemIds(CZuzWriter& writer) const
{
    writer.WriteInt(GetSystemCount() & 0xFFFF, 2);
    for (int i = 0; i < (GetSystemCount() & 0xFFFF); ++i)
        writer.WriteInt(m_systems[static_cast<size_t>(i)]->GetObjectId(), 4);
}

void CSystemManager::WriteStaves(CZuzWriter& writer, BOOL bCopy) const
{
    for (const auto& pStaff : m_staves)
        pStaff->Write(writer, bCopy);
}

// Checks that the grid is whole before it is used: no empty slots, every system between two
// barlines that name it and its neighbours, and a measure in every position.
BOOL CSystemManager::IsCompletelyLinked() const
{
    // Empty slots are ruled out first, because the loop below uses the systems without testing
    // them.
    if (std::find(m_staves.begin(), m_staves.end(), nullptr) != m_staves.end())
        return FALSE;
    if (std::find(m_systems.begin(), m_systems.end(), nullptr) != m_systems.end())
        return FALSE;
    // At the ends of the part GetSystem yields null, so the outer barlines must name no neighbour
    // there.
    for (int k = 0; k < GetSystemCount(); ++k) {
        const CSystem* pSystem = GetSystem(k);
        const CBarlineChunk* pLeft = pSystem->GetLeftBarline();
        const CBarlineChunk* pRight = pSystem->GetRightBarline();
        // Neighbours share one barline, and it names both of them.
        if (pLeft == nullptr || pRight == nullptr || pLeft->GetSystemAfter() != pSystem
            || pLeft->GetSystemBefore() != GetSystem(k - 1) || pRight->GetSystemBefore() != pSystem
            || pRight->GetSystemAfter() != GetSystem(k + 1))
            return FALSE;
        for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
            if (pSystem->GetMeasure(s) == nullptr)
                return FALSE;
        }
    }
    return TRUE;
}

void CSystemManager::WriteSystems(CZuzWriter& writer, BOOL bCopy) const
{
    if (m_systems.empty())
        return;
    // The first barline is written ahead and then each system is followed by its right one. Shared
    // barlines thus appear once: two systems give barline, system, barline, system, barline.
    if (CBarlineChunk* pFirst = m_systems.front()->GetLeftBarline())
        pFirst->WriteRecord(writer, bCopy);
    for (const auto& pSystem : m_systems) {
        pSystem->Write(writer, bCopy);
        if (CBarlineChunk* pRight = pSystem->GetRightBarline())
            pRight->WriteRecord(writer, bCopy);
    }
}

} // namespace tv
