/*
 * Keeps one system of a score: a slot per staff for its measures, the barline on each side and the
 * time signature in force. Measures are owned here, while barlines and time signatures are plain
 * pointers shared with neighbouring systems, so both ends of such a link have to change together.
 * Edits take a recorder: when it is recording they go through undo operations, otherwise they act
 * directly. Changes to meter, lock or multi-measure rest lead back to the rhythm check and to the
 * partner bar in the MIDI data. On loading, Read only stores ids, and LinkReference later turns
 * them into pointers; WriteBody must keep the field order that Read expects.
 */
#include "Score/System.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/ScorePage.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/SystemSpacer.h"
#include "Score/TimeSignatureChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/BarlineOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/SystemOperations.h"
#include "Undo/TimeSignatureOperations.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace tv {

// A negative slot count is taken as 0, since cast to size_t it would ask for an enormous vector.
// The slots start out null and are filled later, for instance by AdoptMeasureAt.
CSystem::CSystem(int nId, int nMeasureSlots, CSystemManager* pOwner, int nIndex)
    : CScoreObject(TAG, nId), m_nIndex(nIndex), m_pOwner(pOwner),
      m_measures(static_cast<size_t>(std::max(nMeasureSlots, 0)))
{
}

// Links to shared objects are undone before the measures go, so that no time signature or barline
// is left pointing at a system that is half gone.
CSystem::~CSystem()
{
    // A time signature that governs no other system goes with this one.
    // The pointer is cleared first: the measures' rhythm is not checked
    // again while the staves they name may be gone.
    if (CTimeSignatureChunk* pTimeSignature = std::exchange(m_pTimeSignature, nullptr))
        pTimeSignature->DetachSystem(this, TRUE);
    ClearBarline(TRUE, nullptr);
    ClearBarline(FALSE, nullptr);
    // The slots are empty while their measures go.
    std::vector<std::unique_ptr<CMeasure>> measures = std::move(m_measures);
    // A measure that asks this system for a slot while it is being destroyed gets null from
    // GetMeasure, not a neighbour that may already be gone.
    measures.clear();
}

CPart* CSystem::GetPart() const
{
    return m_pOwner != nullptr ? m_pOwner->GetPart() : nullptr;
}

CScore* CSystem::GetScore() const
{
    const CPart* pPart = GetPart();
    return pPart != nullptr ? pPart->GetScore() : nullptr;
}

IPropertiesOwner* CSystem::GetDocumentSettings() const
{
    return m_pOwner != nullptr ? m_pOwner->GetDocumentSettings() : nullptr;
}

BOOL CSystem::IsFirstSystem() const
{
    return m_pOwner != nullptr && m_pOwner->GetFirstSystem() == this;
}

CSystem* CSystem::GetNext() const
{
    return GetNeighbour(Direction::Next);
}

CSystem* CSystem::GetPrevious() const
{
    return GetNeighbour(Direction::Previous);
}

// The barline on that side decides, and the index in the manager is used only where there is no
// barline. A barline with no system beyond it therefore ends the walk, even if the manager has a
// system at the next index. StartsTimeSignature and the walks over following systems depend on
// these links being right.
CSystem* CSystem::GetNeighbour(Direction direction) const
{
    const BOOL bNext = direction == Direction::Next;
    if (const CBarlineChunk* pBarline = bNext ? m_pRightBarline : m_pLeftBarline)
        return bNext ? pBarline->GetSystemAfter() : pBarline->GetSystemBefore();
    return m_pOwner != nullptr ? m_pOwner->GetSystem(m_nIndex + StepOf(direction)) : nullptr;
}

// Makes one new measure per staff, in the order given, so that slot s belongs to staves[s].
// Measures held before are destroyed by the clear. The staff gets a plain pointer; ownership stays
// with the slot.
void CSystem::InitWithMeasures(CSystemManager* pOwner, const std::vector<CStaff*>& staves, int nIndex, int nWidth)
{
    m_pOwner = pOwner;
    SetWidth(nWidth);
    m_nIndex = nIndex;
    m_measures.clear();
    for (CStaff* pStaff : staves) {
        auto* pMeasure = m_measures.emplace_back(std::make_unique<CMeasure>(pOwner->NextObjectId())).get();
        pMeasure->SetSystem(this);
        pStaff->InsertMeasureAt(nIndex, pMeasure);
    }
}

// Unlike InitWithMeasures this uses an id chosen by the caller, and places the system at index 0.
// Only the first staff gets a measure; with no staves the system is left without slots, which is
// not an error.
void CSystem::InitWithOneMeasure(CSystemManager* pOwner, const std::vector<CStaff*>& staves, int nMeasureId,
                                 int nWidth)
{
    m_pOwner = pOwner;
    SetWidth(nWidth);
    m_nIndex = 0;
    m_measures.clear();
    if (staves.empty())
        return;
    auto* pMeasure = m_measures.emplace_back(std::make_unique<CMeasure>(nMeasureId)).get();
    pMeasure->SetSystem(this);
    staves.front()->InsertMeasureAt(0, pMeasure);
}

// Fills the gaps against the owner's staves. GetMeasure gives null both for an empty slot and for
// one past the end, so a system with too few slots is completed too. The result is the number of
// staves, not of measures made: with 5 staves and slots 0 to 2 filled, slots 3 and 4 are created
// and 5 is returned. Without an owner it is 0.
int CSystem::EnsureMeasures()
{
    const int nStaves = m_pOwner != nullptr ? m_pOwner->GetStaffCount() : 0;
    for (int s = 0; s < nStaves; ++s) {
        if (GetMeasure(s) == nullptr)
            CMeasure::CreateAt(m_pOwner->NextObjectId(), this, m_pOwner->GetStaff(s));
    }
    return nStaves;
}

// Rebuilds the slots to follow a changed staff order. With measures of staves A, B, C and the new
// order C, A, the measure of C moves to slot 0, that of A to slot 1, and that of B is destroyed on
// return.
void CSystem::RealignMeasures(const std::vector<CStaff*>& staves)
{
    // Measures whose staff is gone stay in the old slots and go with them.
    std::vector<std::unique_ptr<CMeasure>> old =
        std::exchange(m_measures, std::vector<std::unique_ptr<CMeasure>>(staves.size()));
    for (std::unique_ptr<CMeasure>& pMeasure : old) {
        if (pMeasure == nullptr)
            continue;
        const auto it = std::find(staves.begin(), staves.end(), pMeasure->GetStaff());
        // The null test matters when the list itself holds a null staff: a measure without a staff
        // would match it and take its slot.
        if (it != staves.end() && pMeasure->GetStaff() != nullptr)
            m_measures[static_cast<size_t>(it - staves.begin())] = std::move(pMeasure);
    }
}

// Any index may be asked for. Loops over this system's slots rely on that when they look up the
// same slot in another system, which may have fewer.
CMeasure* CSystem::GetMeasure(int nSlot) const
{
    if (nSlot < 0 || nSlot >= GetMeasureCount())
        return nullptr;
    return m_measures[static_cast<size_t>(nSlot)].get();
}

// Takes ownership and destroys whatever the slot held. A null measure empties the slot. With a
// negative slot nothing is stored, and the measure passed in is destroyed when the call returns.
CMeasure* CSystem::AdoptMeasureAt(int nSlot, std::unique_ptr<CMeasure> pMeasure)
{
    if (nSlot < 0)
        return nullptr;
    // Slot 5 in a system of 3 slots grows it to 6 and leaves slots 3 and 4 null, which is why
    // loops over the slots test for null.
    if (nSlot >= GetMeasureCount())
        m_measures.resize(static_cast<size_t>(nSlot) + 1);
    if (pMeasure != nullptr)
        pMeasure->SetSystem(this);
    m_measures[static_cast<size_t>(nSlot)] = std::move(pMeasure);
    return m_measures[static_cast<size_t>(nSlot)].get();
}

void CSystem::SetMeasureAt(int nSlot, CMeasure* pMeasure)
{
    // Setting the measure a slot already holds must do nothing: a second unique_ptr on it would
    // make the assignment delete the very measure being stored. Any other pointer is owned by the
    // system from here on.
    if (pMeasure == nullptr || pMeasure != GetMeasure(nSlot))
        AdoptMeasureAt(nSlot, std::unique_ptr<CMeasure>(pMeasure));
}

// The slot stays behind, empty, so the measures after it keep the slots that match their staves.
// The measure's pointer back to this system is not cleared.
std::unique_ptr<CMeasure> CSystem::TakeMeasureAt(int nSlot)
{
    if (nSlot < 0 || nSlot >= GetMeasureCount())
        return nullptr;
    return std::move(m_measures[static_cast<size_t>(nSlot)]);
}

// Null is refused first, so that it is never taken for an empty slot. The -1 for "not found" is
// used by MoveShownRowsInto, where adding 1 gives slot 0.
int CSystem::IndexOfMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return -1;
    const auto it = std::find_if(m_measures.begin(), m_measures.end(), Holds(pMeasure));
    return it != m_measures.end() ? static_cast<int>(it - m_measures.begin()) : -1;
}

CMeasure* CSystem::FindMeasureById(int nId) const
{
    const auto it = std::find_if(m_measures.begin(), m_measures.end(), [nId](const auto& p) {
        return p != nullptr && p->GetObjectId() == nId;
    });
    return it != m_measures.end() ? it->get() : nullptr;
}

// Counts regular staves only. With slots regular, ossia, regular, n = 1 gives the measure in slot
// 2. A negative n finds nothing.
CMeasure* CSystem::GetRegularMeasure(int n) const
{
    for (const auto& pMeasure : m_measures) {
        const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
        // The countdown stands last in the condition, so n drops only for a measure that passed
        // the tests before it.
        if (pStaff != nullptr && !pStaff->IsOssia() && n-- == 0)
            return pMeasure.get();
    }
    return nullptr;
}

CMeasure* CSystem::GetFirstShownMeasure() const
{
    const auto it = std::find_if(m_measures.begin(), m_measures.end(),
                                 [](const auto& p) { return p != nullptr && p->IsShown(); });
    return it != m_measures.end() ? it->get() : nullptr;
}

// Searches from the last slot backwards. MoveShownRowsInto uses the result as the bottom row,
// below which further rows are placed.
CMeasure* CSystem::GetLastShownMeasure() const
{
    const auto it = std::find_if(m_measures.rbegin(), m_measures.rend(),
                                 [](const auto& p) { return p != nullptr && p->IsShown(); });
    return it != m_measures.rend() ? it->get() : nullptr;
}

BOOL CSystem::HasSelectedMeasure() const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [](const auto& p) { return p != nullptr && p->IsMeasureSelected(); });
}

BOOL CSystem::HasHighlightedMeasure() const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [](const auto& p) { return p != nullptr && p->IsMeasureMarked(); });
}

BOOL CSystem::HasRepeatLastMeasure() const
{
    BOOL bAny = FALSE;
    ForEachMeasure([&bAny](const CMeasure& measure) { bAny = bAny || measure.IsRepeatLast(); });
    return bAny;
}

// Hidden measures do not count. The time signature is counted by the system where it starts, so
// one that governs ten systems adds one, not ten.
void CSystem::CountTags(std::map<LONG, int>& counts) const
{
    ForEachMeasure([&counts](const CMeasure& measure) {
        if (measure.IsShown())
            measure.CountTags(counts);
    });
    if (StartsTimeSignature())
        ++counts[CTimeSignatureChunk::TAG];
}

void CSystem::CollectSelection(ISelectionCollector& collector)
{
    for (int s = 0; s < GetMeasureCount(); ++s) {
        if (CMeasure* pMeasure = GetMeasure(s))
            pMeasure->CollectSelection(collector);
    }
}

void CSystem::ForStaffFilter(ISelectionCollector& collector, int nStaff)
{
    ForEachMeasureOfStaff(nStaff, [&collector](CMeasure& measure) { measure.CollectAll(collector); });
}

void CSystem::ForStaffFilter(std::vector<CMeasure*>& measures, int nStaff) const
{
    ForEachMeasureOfStaff(nStaff, [&measures](CMeasure& measure) { measures.push_back(&measure); });
}

int CSystem::CountEventsWithSelection() const
{
    int nCount = 0;
    ForEachMeasure([&nCount](const CMeasure& measure) { nCount += measure.CountEventsWithSelection(); });
    return nCount;
}

// Looks at slots 0 to n - 1, so slot 0 has nothing above it and gets FALSE. An n beyond the slots
// is cut to their count.
BOOL CSystem::HasRhythmErrorAbove(int n) const
{
    for (int s = 0; s < std::min(n, GetMeasureCount()); ++s) {
        const CMeasure* pMeasure = GetMeasure(s);
        if (pMeasure != nullptr && pMeasure->HasRhythmError())
            return TRUE;
    }
    return FALSE;
}

void CSystem::MarkAllRhythmErrors()
{
    ForEachMeasure([](CMeasure& measure) { measure.SetRhythmError(TRUE); });
}

void CSystem::UpdateRhythmErrors()
{
    // In slot order: a measure's check looks at the flags of those above.
    // A miss of the system's length flags every measure after all checks,
    // so that the own check of a later one does not clear its flag.
    BOOL bMarkAll = FALSE;
    ForEachMeasure([&bMarkAll](CMeasure& measure) {
        // Reset for each measure, so that one measure's finding does not pass to the next;
        // bMarkAll is what gathers them.
        BOOL bSystemWide = FALSE;
        measure.SetRhythmError(measure.CheckRhythm(bSystemWide));
        bMarkAll = bMarkAll || bSystemWide;
    });
    if (bMarkAll)
        MarkAllRhythmErrors();
}

// A system where a time signature starts does not count as empty even if its measures do, so
// DestroyIfRemovable leaves it in place and the meter change is kept.
BOOL CSystem::AreAllMeasuresEmpty() const
{
    BOOL bEmpty = !StartsTimeSignature();
    ForEachMeasure([&bEmpty](const CMeasure& measure) { bEmpty = bEmpty && measure.IsEmpty(); });
    return bEmpty;
}

// Adds bits to the caller's mask and never clears one, so results of several systems can be
// gathered in one mask. It grows only as far as a shown slot needs.
void CSystem::GetShownMask(std::vector<DWORD>& mask) const
{
    for (int s = 0; s < GetMeasureCount(); ++s) {
        const CMeasure* pMeasure = GetMeasure(s);
        if (pMeasure == nullptr || !pMeasure->IsShown())
            continue;
        // One bit per slot, 32 to a word: slot 37 is bit 5 of word 1, which sets 0x20 there.
        const auto nWord = static_cast<size_t>(s / 32);
        if (mask.size() <= nWord)
            mask.resize(nWord + 1, 0);
        mask[nWord] |= DWORD{1} << (s % 32);
    }
}

void CSystem::ShiftImagePages(int nOffset)
{
    ForEachMeasure([nOffset](CMeasure& measure) {
        tagImageRegion region = measure.GetImageRegion();
        // A region that is not set has no page to move, and shifting it would store a page number
        // that means nothing.
        if (!region.IsSet())
            return;
        region.page += nOffset;
        // The null recorder means that the shift leaves no undo step.
        measure.SetImageRegionRecorded(nullptr, region);
    });
}

void CSystem::ClearMeasureSelection()
{
    ForEachMeasure([](CMeasure& measure) { measure.DeselectMeasure(); });
}

CStaff* CSystem::GetStaffOfMeasure(int nSlot) const
{
    const CMeasure* pMeasure = GetMeasure(nSlot);
    return pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
}

void CSystem::CleanUpRecognisedEvents(COperationManager* pManager)
{
    ForEachMeasure([pManager](CMeasure& measure) { measure.CleanUpRecognisedEvents(pManager); });
}

void CSystem::ReorderVoices(COperationManager* pManager, BOOL bGraceOnly)
{
    ForEachMeasure([pManager, bGraceOnly](CMeasure& measure) { measure.ReorderVoices(pManager, bGraceOnly, FALSE); });
}

void CSystem::DeleteSelection(COperationManager* pRecorder)
{
    ForEachMeasure([pRecorder](CMeasure& measure) { measure.DeleteSelection(pRecorder); });
}

void CSystem::RemoveInvalidChunks(COperationManager* pRecorder)
{
    ForEachMeasure([pRecorder](CMeasure& measure) { measure.RemoveInvalidChunks(pRecorder); });
}

void CSystem::AddBarRests(COperationManager* pRecorder)
{
    ForEachMeasure([pRecorder](CMeasure& measure) { measure.InsertCentredWholeRest(pRecorder); });
}

// Ossia measures keep their state, as do measures without a staff, for which the kind cannot be
// told.
void CSystem::ShowRegularMeasures(COperationManager* pRecorder)
{
    ForEachMeasure([pRecorder](CMeasure& measure) {
        const CStaff* pStaff = measure.GetStaff();
        if (pStaff != nullptr && !pStaff->IsOssia())
            measure.SetShown(pRecorder, TRUE);
    });
}

// Measures are paired by slot, and a pair lacking either side is skipped. The system's own layout
// values follow the measures.
void CSystem::CopyLayoutTo(CSystem* pTarget, COperationManager* pRecorder, BOOL bWithShown, BOOL bSkipLines) const
{
    if (pTarget == nullptr)
        return;
    for (int s = 0; s < GetMeasureCount(); ++s) {
        CMeasure* pMeasure = GetMeasure(s);
        CMeasure* pTargetMeasure = pTarget->GetMeasure(s);
        if (pMeasure != nullptr && pTargetMeasure != nullptr)
            pMeasure->CopyParamsTo(pTargetMeasure, pRecorder, bWithShown, bSkipLines);
    }
    // The loop walks consecutive enumerators, so their order decides what is copied. A kind added
    // between these limits is copied too, here and in the other loops of this sort.
    const int nLast = bWithShown ? paramNamePosition : paramSpaceAbove;
    for (int nKind = paramVerticalGap; nKind <= nLast; ++nKind)
        pTarget->SetLayoutParamRecorded(pRecorder, nKind, GetLayoutParam(nKind));
}

void CSystem::RestateKeySignatures(COperationManager* pRecorder)
{
    ForEachMeasure([pRecorder](CMeasure& measure) {
        CKeySignatureChunk* pKeySignature = measure.GetKeySignature();
        // GetKeySignature may also give a signature that stands in an earlier measure and still
        // applies. Only one that stands in this very measure may be changed, or the edit would
        // reach outside the system.
        if (pKeySignature != nullptr && pKeySignature->GetMeasure() == &measure)
            pKeySignature->Change(pRecorder, pKeySignature->GetCount(), pKeySignature->GetKind(), TRUE);
    });
}

// Takes the first shown measure, or slot 0 if none is shown, as the model and makes the others
// agree with it. If the model has three accidentals, a measure with one is changed to three and a
// measure with no signature of its own gets one. If the model has none, the others lose theirs.
void CSystem::UnifyKeySignatures(COperationManager* pRecorder)
{
    CMeasure* pFirst = GetFirstShownMeasure();
    if (pFirst == nullptr)
        pFirst = GetMeasure(0);
    const CKeySignatureChunk* pModel = pFirst != nullptr ? pFirst->GetKeySignature() : nullptr;
    // A signature carried over from an earlier measure is no model: the system then counts as
    // having no key change, and signatures standing in its other measures are deleted.
    if (pModel != nullptr && pModel->GetMeasure() != pFirst)
        pModel = nullptr;
    const int nCount = pModel != nullptr ? pModel->GetCount() : 0;
    const int nKind = pModel != nullptr ? pModel->GetKind() : 0;
    const BOOL bCourtesy = pModel != nullptr ? pModel->IsCourtesy() : FALSE;
    ForEachMeasure([&](CMeasure& measure) {
        if (&measure == pFirst)
            return;
        CKeySignatureChunk* pOwn = measure.GetKeySignature();
        if (pOwn != nullptr && pOwn->GetMeasure() != &measure)
            pOwn = nullptr;
        if (pModel == nullptr) {
            if (pOwn != nullptr)
                pOwn->Delete(pRecorder);
            return;
        }
        // The new id comes from the owner, so the system must belong to a manager when a measure
        // lacks a signature.
        if (pOwn == nullptr)
            pOwn = CKeySignatureChunk::Insert(pRecorder, m_pOwner->NextObjectId(), &measure);
        if (pOwn != nullptr)
            pOwn->Change(pRecorder, nCount, nKind, bCourtesy);
    });
}

// The left barline is also the right barline of the system before. A walk over consecutive systems
// therefore needs bLeftBarline only for the first one.
void CSystem::ClearMarks(BOOL bLeftBarline)
{
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->ClearMarks();
    }
    if (bLeftBarline && m_pLeftBarline != nullptr)
        m_pLeftBarline->ClearMarks();
    if (m_pRightBarline != nullptr)
        m_pRightBarline->ClearMarks();
    if (m_pTimeSignature != nullptr)
        m_pTimeSignature->ClearMarked();
}

void CSystem::RemapTextStyles(COperationManager* pRecorder, const std::map<int, int>& styleMap)
{
    ForEachMeasure([&](CMeasure& measure) { measure.RemapTextStyles(pRecorder, styleMap); });
}

void CSystem::ResetTextStyle(COperationManager* pRecorder, int nStyle)
{
    ForEachMeasure([&](CMeasure& measure) { measure.ResetTextStyle(pRecorder, nStyle); });
}

void CSystem::SetSelectedTextStyle(COperationManager* pRecorder, int nStyle)
{
    ForEachMeasure([&](CMeasure& measure) { measure.SetSelectedTextStyle(pRecorder, nStyle); });
}

// The result tells whether anything was rebeamed. Ossia measures are left alone even when
// selected, so a selection made up only of them gives FALSE.
BOOL CSystem::RebeamSelectedMeasures(COperationManager* pRecorder)
{
    BOOL bRebeamed = FALSE;
    ForEachMeasure([&](CMeasure& measure) {
        if (!measure.IsMeasureSelected() || measure.IsOssia())
            return;
        measure.RebeamVoices(pRecorder);
        bRebeamed = TRUE;
    });
    return bRebeamed;
}

void CSystem::RebeamRegularMeasures(COperationManager* pRecorder)
{
    ForEachMeasure([pRecorder](CMeasure& measure) {
        if (!measure.IsOssia())
            measure.RebeamVoices(pRecorder);
    });
}

void CSystem::MeasureTexts(CDC* pDC)
{
    ForEachMeasure([pDC](CMeasure& measure) { measure.MeasureTexts(pDC); });
}

void CSystem::DeselectAll()
{
    ForEachMeasure([](CMeasure& measure) { measure.DeselectAll(); });
    if (m_pTimeSignature != nullptr)
        m_pTimeSignature->Deselect();
}

// Sets both ends of the link. This system stands after its left barline and before its right one,
// so the left side pairs with m_pSystemAfter and the right side with m_pSystemBefore. A null
// barline clears this side only.
void CSystem::SetBarline(BOOL bLeft, CBarlineChunk* pBarline, CScoreObjectList* pRemoved)
{
    CBarlineChunk* pOld = bLeft ? m_pLeftBarline : m_pRightBarline;
    // The old barline is told to let go while it is still known here; once the pointer is
    // overwritten nobody could reach it from this system. Setting the same barline again skips
    // this.
    if (pOld != nullptr && pOld != pBarline)
        pOld->DetachSystem(this, pRemoved);
    (bLeft ? m_pLeftBarline : m_pRightBarline) = pBarline;
    if (pBarline == nullptr)
        return;
    // A barline has one system on each side: a former one there lets go,
    // so that it never keeps a barline that no longer counts it.
    CSystem*& pHolder = bLeft ? pBarline->m_pSystemAfter : pBarline->m_pSystemBefore;
    if (pHolder != nullptr && pHolder != this) {
        // The former holder is cleared only if it still points to this barline. It may have taken
        // another one since, which must stay.
        CBarlineChunk*& pHeld = bLeft ? pHolder->m_pLeftBarline : pHolder->m_pRightBarline;
        if (pHeld == pBarline)
            pHeld = nullptr;
    }
    pHolder = this;
}

// Keeps a loaded barline only if it names this system on the matching side. LinkReference sets
// these pointers from the ids alone, and barlines link their own sides, so this must run after all
// references are linked or good barlines would be dropped too.
void CSystem::DropUnconfirmedBarlines()
{
    if (m_pLeftBarline != nullptr && m_pLeftBarline->m_pSystemAfter != this)
        m_pLeftBarline = nullptr;
    if (m_pRightBarline != nullptr && m_pRightBarline->m_pSystemBefore != this)
        m_pRightBarline = nullptr;
}

int CSystem::GetBarNumber() const
{
    return m_pLeftBarline != nullptr ? m_pLeftBarline->GetBarNumber() : 0;
}

BOOL CSystem::StartsWithForcedBreak() const
{
    return m_pLeftBarline != nullptr && m_pLeftBarline->GetPageLayout() == CBarlineChunk::pageLayoutBreakPage;
}

// The layout setting sits on the barline between two systems, so a system without a left barline
// is never kept with a previous one.
BOOL CSystem::IsKeptWithPrevious() const
{
    return m_pLeftBarline != nullptr && m_pLeftBarline->GetPageLayout() == CBarlineChunk::pageLayoutKeepSystem;
}

// Follows right barlines that hold their two systems together and adds up the stored widths. With
// widths 300, 200 and 250, all kept together, the first system gives 750 and the second 450: the
// walk only goes forward, so the whole run is measured from its first system.
int CSystem::GetWidthWithKeptSystems() const
{
    int nWidth = 0;
    for (const CSystem* pSystem = this; pSystem != nullptr;) {
        nWidth += pSystem->m_nWidth;
        const CBarlineChunk* pRight = pSystem->m_pRightBarline;
        pSystem = pRight != nullptr && pRight->GetPageLayout() == CBarlineChunk::pageLayoutKeepSystem
                      ? pRight->GetSystemAfter()
                      : nullptr;
    }
    return nWidth;
}

// The count is stored before the calls that follow, so that the bar numbers, the MIDI bar and the
// rhythm check see the new value. A count of 0 means an ordinary system, which the MIDI bar still
// plays once, hence the minimum of 1.
void CSystem::SetMultiRest(int nCount)
{
    m_nMultiRest = nCount;
    if (m_pOwner != nullptr)
        m_pOwner->RenumberBars();
    if (CMidiSystem* pBar = GetMidiSystem())
        pBar->SetRepeatCount(std::max(nCount, 1));
    // The measures of a multi-measure rest are never flagged; those of a
    // system that stops being one are checked again.
    UpdateTimePositions();
}

// The begin and end calls bracket the deletion of the events and the change of count. Both hang on
// the same test, so no return may be added between them.
void CSystem::SetMultiRestRecorded(COperationManager* pRecorder, int nCount)
{
    if (IsRecording(pRecorder))
        pRecorder->BeginOperation(IDS_INSERT_MULTI_MEASURE_REST);
    // A multi-measure rest stands for whole bars of silence.
    if (nCount != 0)
        ForEachMeasure([pRecorder](CMeasure& measure) { measure.DeleteAllVerticalEvents(pRecorder); });
    COpSystemSetMultiRest::Change(pRecorder, this, nCount);
    if (IsRecording(pRecorder))
        pRecorder->EndOperation();
}

// A system's partner is always a MIDI bar.
CMidiSystem* CSystem::GetMidiSystem() const
{
    return static_cast<CMidiSystem*>(GetSyncPartner());
}

// Gives the partner bar the meter, the repeat count and the lock of this system. Where no time
// signature is in force the bar gets 4/4.
void CSystem::ApplyMeterToMidi(CMidiSystem* pBar) const
{
    if (pBar == nullptr)
        return;
    int nNumerator = 4;
    int nDenominator = 4;
    if (const CTimeSignatureChunk* pTimeSignature = GetTimeSignature()) {
        nNumerator = pTimeSignature->GetNumerator();
        nDenominator = pTimeSignature->GetDenominator();
        if (nDenominator < 1)
            nDenominator = nNumerator;
    }
    constexpr int CLOCKS = 120;
    constexpr int THIRTY_SECONDS = 8;
    pBar->SetTimeSignature(nNumerator, nDenominator, CLOCKS, THIRTY_SECONDS);
    pBar->SetRepeatCount(std::max(GetMultiRest(), 1));
    pBar->SetOwnMeter(IsLockedToTimeSignature());
    // Runs after the bar has its new values, and for the whole part: a bar that gets longer or
    // shorter moves the end of every track, not just its own content.
    if (CMidiPart* pPart = pBar->GetPart()) {
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t)
            pPart->GetTrack(t)->UpdateEndOfTrack();
    }
}

// A width is at least 1. The display width is set back to the stored one, so scaling applied
// earlier is lost and has to be applied again after a resize.
void CSystem::SetWidth(int nWidth)
{
    m_nWidth = std::max(nWidth, 1);
    m_nDisplayWidth = m_nWidth;
}

void CSystem::SetWidthRecorded(COperationManager* pRecorder, int nWidth)
{
    COpSystemResize::Change(pRecorder, this, nWidth);
}

void CSystem::ScaleDisplayWidth(double dFactor)
{
    // Always computed from the stored width, so repeated calls do not build up: 0.5 applied twice
    // to 333 gives 166 both times. The cast cuts off the fraction.
    m_nDisplayWidth = static_cast<int>(m_nWidth * dFactor);
}

// Passes every kind as an int, the lock as 0 or 1, so that loops and undo operations can treat all
// kinds alike. An unknown kind reads as 0, and SetLayoutParam ignores it.
int CSystem::GetLayoutParam(int nKind) const
{
    switch (nKind) {
    case paramVerticalGap:
        return m_nVerticalGap;
    case paramLeftIndent:
        return m_nLeftIndent;
    case paramRightIndent:
        return m_nRightIndent;
    case paramNamePosition:
        return m_nNamePosition;
    case paramSpaceAbove:
        return m_nSpaceAbove;
    case paramLockToTimeSignature:
        return m_bLockToTimeSignature ? 1 : 0;
    default:
        return 0;
    }
}

// Stores the value without recording. The lengths are simply kept; only the lock has effects
// elsewhere.
void CSystem::SetLayoutParam(int nKind, int nValue)
{
    switch (nKind) {
    case paramVerticalGap:
        m_nVerticalGap = nValue;
        break;
    case paramLeftIndent:
        m_nLeftIndent = nValue;
        break;
    case paramRightIndent:
        m_nRightIndent = nValue;
        break;
    case paramNamePosition:
        m_nNamePosition = nValue;
        break;
    case paramSpaceAbove:
        m_nSpaceAbove = nValue;
        break;
    case paramLockToTimeSignature: {
        // Compared before the flag is overwritten, and as truth values, so that going from 1 to 5
        // is no change and saves the new timing.
        const BOOL bChanged = m_bLockToTimeSignature != (nValue != 0);
        m_bLockToTimeSignature = nValue != 0;
        UpdateMidiMeterLock();
        // The measures are checked against the signature's bar length while
        // locked, else against the system's length: they are flagged anew.
        if (bChanged)
            UpdateTimePositions();
        break;
    }
    default:
        break;
    }
}

void CSystem::SetLayoutParamRecorded(COperationManager* pRecorder, int nKind, int nValue)
{
    COpSystemFavSysParam::Change(pRecorder, this, nKind, nValue);
}

// Hands on the effective lock only, leaving the meter and repeat count of the bar as they are.
// Without a partner there is nothing to do.
void CSystem::UpdateMidiMeterLock()
{
    if (CMidiSystem* pBar = GetMidiSystem())
        pBar->SetOwnMeter(IsLockedToTimeSignature());
}

// A document setting of 1 overrides the system's own flag, so this result can differ from
// GetLayoutParam(paramLockToTimeSignature). After a change of that setting the MIDI bar keeps its
// old state until UpdateMidiMeterLock or ApplyMeterToMidi runs.
BOOL CSystem::IsLockedToTimeSignature() const
{
    const IPropertiesOwner* pSettings = GetDocumentSettings();
    if (pSettings != nullptr && pSettings->GetVisibleInt(PROPERTY_TIME_SIGNATURE_PLAYBACK) == 1)
        return FALSE;
    return m_bLockToTimeSignature != 0;
}

void CSystem::Scale(COperationManager* pRecorder, int nPercent)
{
    // The kinds in this range must all be lengths; a flag placed among them would be scaled as
    // well.
    for (int nKind = paramVerticalGap; nKind <= paramSpaceAbove; ++nKind)
        SetLayoutParamRecorded(pRecorder, nKind, ScaleLength(GetLayoutParam(nKind), nPercent));
    SetWidthRecorded(pRecorder, ScaleLength(m_nWidth, nPercent));
    ForEachMeasure([pRecorder, nPercent](CMeasure& measure) { measure.ScaleLayoutLengths(pRecorder, nPercent); });
}

// Stores the pointer and brings what depends on it up to date: the rhythm flags first, then the
// partner bar. A different signature held before is detached. Passing null only drops the pointer,
// so the caller has to see to the signature's own link.
void CSystem::AttachTimeSignaturePointer(CTimeSignatureChunk* pTimeSignature)
{
    CTimeSignatureChunk* pOld = m_pTimeSignature;
    if (pOld != nullptr && pTimeSignature != nullptr && pOld != pTimeSignature)
        pOld->DetachSystem(this, TRUE);
    m_pTimeSignature = pTimeSignature;
    UpdateRhythmErrors();
    ApplyMeterToMidi(GetMidiSystem());
}

// A meter that is already in force, inherited or not, is returned unchanged. Otherwise a system
// that merely inherits first gets a signature of its own. In a run of 4/4, asking for 3/4 on the
// third system inserts a signature there and then sets it, and the first two systems stay in 4/4.
CTimeSignatureChunk* CSystem::SetTimeSignature(COperationManager* pRecorder, int nNumerator, int nDenominator)
{
    if (m_pTimeSignature != nullptr && m_pTimeSignature->GetNumerator() == nNumerator
        && m_pTimeSignature->GetDenominator() == nDenominator)
        return m_pTimeSignature;
    const BOOL bRecording = IsRecording(pRecorder);
    if (!StartsTimeSignature()) {
        if (bRecording)
            pRecorder->RecordOperation(std::make_unique<COpTimeSignatureIns>(this, pRecorder->NextObjectId()));
        else if (m_pOwner != nullptr)
            InsertTimeSignatureDirectly(this, m_pOwner->NextObjectId());
    }
    // The insertion sets the member as a side effect, so it is read again here. It is still null
    // if nothing was in force and nothing could be inserted.
    if (m_pTimeSignature == nullptr)
        return nullptr;
    if (bRecording)
        pRecorder->RecordOperation(
            std::make_unique<COpTimeSignatureChg>(m_pTimeSignature, nNumerator, nDenominator, TRUE));
    else
        m_pTimeSignature->SetMeter(nNumerator, nDenominator, TRUE);
    return m_pTimeSignature;
}

// The numbers stay as they are; they are applied again with the courtesy flag on. A system that
// only inherits its signature does nothing, so a run is handled once.
void CSystem::RestateTimeSignature(COperationManager* pRecorder)
{
    if (!StartsTimeSignature())
        return;
    const int nNumerator = m_pTimeSignature->GetNumerator();
    const int nDenominator = m_pTimeSignature->GetDenominator();
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(
            std::make_unique<COpTimeSignatureChg>(m_pTimeSignature, nNumerator, nDenominator, TRUE));
    else
        m_pTimeSignature->SetMeter(nNumerator, nDenominator, TRUE);
}

// The systems of a run point to one and the same signature object, so the first is the one whose
// predecessor points elsewhere. Objects are compared, not meters: a 4/4 right after another 4/4
// still starts. Counting, writing and deleting rely on this to treat a shared signature once.
BOOL CSystem::StartsTimeSignature() const
{
    if (m_pTimeSignature == nullptr)
        return FALSE;
    const CSystem* pPrevious = GetPrevious();
    return pPrevious == nullptr || pPrevious->m_pTimeSignature != m_pTimeSignature;
}

int CSystem::TimeSignatureSpace(int nUnit) const
{
    return StartsTimeSignature() ? m_pTimeSignature->GetWidth(nUnit) : 0;
}

namespace {

// Exchanges the two grid positions, recorded when the recorder records.
void SwapMeasuresOf(CSystemManager* pManager, COperationManager* pRecorder, CStaff* pStaffA, CSystem* pSystemA,
                    CStaff* pStaffB, CSystem* pSystemB)
{
    if (pStaffA == nullptr || pStaffB == nullptr)
        return;
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpSwapMeasures>(pStaffA, pSystemA, pStaffB, pSystemB));
    else
        pManager->SwapMeasures(pStaffA, pSystemA->GetIndex(), pStaffB, pSystemB->GetIndex());
}

// The time signature's values set directly without a recorder.
void ChangeTimeSignature(CTimeSignatureChunk* pTimeSignature, COperationManager* pRecorder, int nNumerator,
                         int nDenominator, BOOL bCourtesy)
{
    if (IsRecording(pRecorder))
        pTimeSignature->Change(pRecorder, nNumerator, nDenominator, bCourtesy);
    else
        pTimeSignature->SetMeter(nNumerator, nDenominator, bCourtesy);
}

// The signature must not be used afterwards. Callers that need its values, such as HandOverTo,
// read them first.
void DeleteTimeSignature(CTimeSignatureChunk* pTimeSignature, COperationManager* pRecorder)
{
    if (IsRecording(pRecorder))
        pTimeSignature->Delete(pRecorder);
    else
        DeleteTimeSignatureDirectly(pTimeSignature);
}

CTimeSignatureChunk* InsertTimeSignature(CSystem* pSystem, COperationManager* pRecorder, int nId)
{
    if (IsRecording(pRecorder))
        return CTimeSignatureChunk::Insert(pRecorder, pSystem, nId);
    return InsertTimeSignatureDirectly(pSystem, nId);
}

} // namespace

// Cuts the system at x, measured in display width, and returns the new right-hand part, which is
// inserted just after this one. The measures are split first, then both widths are set, and at the
// end the right part gets this system's measure parameters and layout values.
CSystem* CSystem::Split(int x, COperationManager* pRecorder)
{
    if (m_pOwner == nullptr)
        return nullptr;
    // Kept because resizing this system also resets its display width. With 800 and x = 300 the
    // parts become 300 and 500; read after the first resize, the second would come out as 0.
    const int nOldWidth = m_nDisplayWidth;
    CSystem* pNew = m_pOwner->InsertSystem(pRecorder, m_nIndex + 1, TRUE);
    if (pNew == nullptr)
        return nullptr;
    for (int s = 0; s < GetMeasureCount(); ++s) {
        if (CMeasure* pMeasure = GetMeasure(s))
            pMeasure->SplitInto(x, pNew->GetMeasure(s), pRecorder);
    }
    SetWidthRecorded(pRecorder, x);
    pNew->SetWidthRecorded(pRecorder, nOldWidth - x);
    // The multi-measure rest goes to the wider part. In 800 split at 300 the right part takes it
    // and this system is set to 0; split at 500 it stays here and nothing needs to change.
    if (m_nMultiRest != 0 && x < nOldWidth / 2) {
        pNew->SetMultiRestRecorded(pRecorder, m_nMultiRest);
        COpSystemSetMultiRest::ChangeInStep(pRecorder, IDS_INSERT_MULTI_MEASURE_REST, this, 0);
    }
    for (int s = 0; s < GetMeasureCount(); ++s) {
        if (CMeasure* pMeasure = GetMeasure(s))
            pMeasure->CopyParamsTo(pNew->GetMeasure(s), pRecorder, TRUE, FALSE);
    }
    for (int nKind = paramVerticalGap; nKind <= paramNamePosition; ++nKind)
        pNew->SetLayoutParamRecorded(pRecorder, nKind, GetLayoutParam(nKind));
    return pNew;
}

// Saves what still applies after this system before it goes. If the next system only inherits the
// time signature that starts here, it gets a new one with the same values. If it starts its own,
// that one stands and this one is not carried over.
void CSystem::HandOverTo(COperationManager* pRecorder, CSystem* pNext)
{
    if (pNext == nullptr)
        return;
    if (StartsTimeSignature() && !pNext->StartsTimeSignature()) {
        // Copied before the deletion, after which the pointer can no longer be relied on.
        const int nNumerator = m_pTimeSignature->GetNumerator();
        const int nDenominator = m_pTimeSignature->GetDenominator();
        const BOOL bCourtesy = m_pTimeSignature->IsCourtesy();
        DeleteTimeSignature(m_pTimeSignature, pRecorder);
        const int nId = m_pOwner != nullptr ? m_pOwner->NextObjectId() : 0;
        if (CTimeSignatureChunk* pRestated = InsertTimeSignature(pNext, pRecorder, nId))
            ChangeTimeSignature(pRestated, pRecorder, nNumerator, nDenominator, bCourtesy);
    }
    // The two systems may differ in slots; only those present in both have somewhere to move their
    // items.
    const int nSlots = std::min(GetMeasureCount(), pNext->GetMeasureCount());
    for (int s = 0; s < nSlots; ++s) {
        if (CMeasure* pMeasure = GetMeasure(s))
            pMeasure->MoveOwnedStartItemsTo(pRecorder, pNext->GetMeasure(s));
    }
}

// Order matters: the next system takes over first, while the signature and the measures are still
// whole. Then the values of the system are recorded, its measures deleted and its contents reset,
// and only then does the system itself go.
void CSystem::Delete(COperationManager* pRecorder)
{
    HandOverTo(pRecorder, GetNext());
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording) {
        // Setting each value to 0 through the recorder leaves a step that holds the old one, so
        // undo can put it back on the re-created system.
        for (int nKind = paramVerticalGap; nKind <= paramSpaceAbove; ++nKind)
            SetLayoutParamRecorded(pRecorder, nKind, 0);
        // A re-created system has no multi-measure rest: undo gives its count back.
        if (m_nMultiRest != 0)
            COpSystemSetMultiRest::Change(pRecorder, this, 0);
    }
    // Collected first, because deleting a measure may change the slots being walked.
    std::vector<CMeasure*> measures;
    ForEachMeasure([&measures](CMeasure& measure) { measures.push_back(&measure); });
    for (CMeasure* pMeasure : measures)
        pMeasure->DeleteMeasure(pRecorder);
    ResetContents(pRecorder);
    // This step removes the system, so no member may be touched after it, nor may a caller use the
    // pointer.
    if (bRecording)
        pRecorder->RecordOperation(std::make_unique<COpSystemDel>(this, TRUE));
    else
        Destroy(1, nullptr);
}

void CSystem::ResetContents(COperationManager* pRecorder)
{
    if (IsRecording(pRecorder)) {
        // Resizing to the present width changes nothing now; the step exists so that undo gives
        // the width back to a re-created system.
        pRecorder->RecordOperation(std::make_unique<COpSystemResize>(this, m_nWidth));
        // The barline that goes comes back with a new barline's values:
        // every value it has, its ending flags too, is recorded to return.
        for (CBarlineChunk* pBarline : {m_pLeftBarline, m_pRightBarline}) {
            if (pBarline == nullptr)
                continue;
            // Each parameter is set to the value it already has, for the same reason as the width.
            // The loop covers consecutive enumerators, so a new barline parameter must lie between
            // these two to be restored.
            for (int nParam = CBarlineChunk::paramKind; nParam <= CBarlineChunk::paramRepeatCount; ++nParam)
                pRecorder->RecordOperation(
                    std::make_unique<COpBarlineParam>(pBarline, nParam, pBarline->GetParam(nParam)));
            pRecorder->RecordOperation(std::make_unique<COpBarlineAltRepeatEnd>(pBarline, pBarline->IsEndingStop()));
            pRecorder->RecordOperation(std::make_unique<COpBarlineAltRepeatNum>(pBarline, pBarline->GetEndingNumbers()));
        }
    }
    // A signature that only reaches into this system belongs to an earlier one and must survive.
    if (StartsTimeSignature())
        DeleteTimeSignature(m_pTimeSignature, pRecorder);
    ForEachMeasure([pRecorder](CMeasure& measure) { measure.ClearContents(pRecorder, FALSE); });
}

// Takes the system out of the manager, which hands back ownership, and optionally lists what goes
// with it. The local owner keeps this object alive while the list is filled. After the return the
// listed system is gone, so its entry serves for comparing pointers, not for reading through them.
void CSystem::Destroy(int nSide, CScoreObjectList* pDeleted)
{
    if (m_pOwner == nullptr)
        return;
    // Goes when this call returns.
    const std::unique_ptr<CSystem> pTaken = m_pOwner->RemoveSystem(this, nSide, pDeleted);
    if (pTaken == nullptr || pDeleted == nullptr)
        return;
    pDeleted->push_back(this);
    std::vector<CMeasure*> measures;
    ForEachMeasure([&measures](CMeasure& measure) { measures.push_back(&measure); });
    for (CMeasure* pMeasure : measures) {
        // The chunks are listed while the measure still holds them, before its own deletion below.
        for (const auto& pChunk : pMeasure->GetChunks())
            pDeleted->push_back(pChunk.get());
        pMeasure->Delete(pDeleted);
    }
    if (m_pTimeSignature != nullptr && m_pTimeSignature->GetSystem() == this)
        pDeleted->push_back(m_pTimeSignature);
}

// Removes an empty system and says whether it did; after TRUE the pointer passed in is no longer
// valid.
BOOL CSystem::DestroyIfRemovable(CSystem* pSystem, CScoreObjectList* pDeleted, BOOL bEndsOnly)
{
    if (pSystem == nullptr || !pSystem->AreAllMeasuresEmpty())
        return FALSE;
    if (bEndsOnly) {
        // In a row of empty, empty, music, empty, music, the second system may go, since nothing
        // but empty ones come before it. The fourth may not: there is music on both sides, and
        // removing it would close a gap within the piece. Without music later the backward walk is
        // not needed.
        BOOL bMusicLater = FALSE;
        for (const CSystem* pLater = pSystem->GetNext(); pLater != nullptr && !bMusicLater; pLater = pLater->GetNext())
            bMusicLater = !pLater->AreAllMeasuresEmpty();
        // Only an empty run at the part's start or end may shrink.
        for (const CSystem* pEarlier = pSystem; bMusicLater && pEarlier != nullptr; pEarlier = pEarlier->GetPrevious()) {
            if (!pEarlier->AreAllMeasuresEmpty())
                return FALSE;
        }
    }
    pSystem->Destroy(0, pDeleted);
    return TRUE;
}

// Meant for a system that is empty and may be dropped; if it holds music nothing happens.
void CSystem::CarryClefChangesOnward(CObjectIdCounter* pCounter)
{
    if (pCounter == nullptr || !AreAllMeasuresEmpty())
        return;
    ForEachMeasure([pCounter](CMeasure& measure) {
        CClefChunk* pEndClef = measure.GetEndClef();
        CMeasure* pNext = measure.GetNextInStaff();
        const CMeasure* pPrevious = measure.GetPreviousInStaff();
        // An end clef that is the same object as the one ending the previous measure was only
        // carried through. A different one means that the clef changes in this measure, so the
        // next measure of the staff has to start with it.
        if (pEndClef != nullptr && pNext != nullptr
            && (pPrevious == nullptr || pPrevious->GetEndClef() != pEndClef))
            pNext->CreateStartClef(pEndClef, pCounter->Next());
    });
}

// Merges the next system's measures into this one slot by slot. The next system itself stays in
// the manager; removing it is up to the caller.
void CSystem::AbsorbNext(CSystem* pNext, COperationManager* pRecorder, BOOL bKeepPositions)
{
    if (pNext == nullptr)
        return;
    for (int s = 0; s < GetMeasureCount(); ++s) {
        CMeasure* pMeasure = GetMeasure(s);
        if (pMeasure != nullptr && pNext->GetMeasure(s) != nullptr)
            pMeasure->MergeWith(pNext->GetMeasure(s), pRecorder, bKeepPositions);
    }
    // The larger of the two counts is kept, but only if no measure has events after the merge,
    // since setting a count deletes all events.
    const int nCount = std::max(m_nMultiRest, pNext->m_nMultiRest);
    BOOL bHasEvents = FALSE;
    ForEachMeasure([&bHasEvents](CMeasure& measure) { bHasEvents = bHasEvents || measure.CountVerticalEvents() != 0; });
    if (nCount != 0 && !bHasEvents)
        SetMultiRestRecorded(pRecorder, nCount);
}

// order[i] names the regular staff with which the i-th shown row changes places. With three shown
// rows and the order 1, 0, 2, the pairs are 0 to 1 and 1 to 0; the second is struck out as already
// done, so rows 0 and 1 are exchanged once and row 2 stays.
void CSystem::ReorderRows(const std::vector<int>& order, int nCount, COperationManager* pRecorder, int nMode)
{
    for (CSystem* pSystem = this; pSystem != nullptr; pSystem = nMode == ROWS_TO_PART_END ? pSystem->GetNext() : nullptr) {
        // The shown rows of regular staves, by regular index.
        std::vector<int> shown;
        int nRegular = 0;
        for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
            const CMeasure* pMeasure = pSystem->GetMeasure(s);
            if (pMeasure == nullptr || pMeasure->IsOssia())
                continue;
            if (pMeasure->IsShown())
                shown.push_back(nRegular);
            // Hidden regular rows take an index without entering the list: with row 1 of three
            // hidden, the list is 0, 2.
            ++nRegular;
        }
        // A system with a different number of shown rows ends the whole walk. Systems handled
        // before it keep their new order.
        if (nCount != static_cast<int>(shown.size()) || order.size() < shown.size())
            return;
        std::map<int, int> pairs;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (order[i] != shown[i])
                pairs[shown[i]] = order[i];
        }
        // An exchange (r, t) also does (t, r).
        for (auto& [nRow, nTarget] : pairs) {
            if (nTarget < 0)
                continue;
            const auto it = pairs.find(nTarget);
            if (it != pairs.end() && it->second >= 0 && std::find(shown.begin(), shown.end(), nTarget) != shown.end())
                it->second = -1;
        }
        CSystemManager* pManager = pSystem->GetManager();
        for (const auto& [nRow, nTarget] : pairs) {
            CStaff* pStaffA = pManager != nullptr ? pManager->GetRegularStaff(nRow) : nullptr;
            CStaff* pStaffB = pManager != nullptr && nTarget >= 0 ? pManager->GetRegularStaff(nTarget) : nullptr;
            if (pStaffA == nullptr || pStaffB == nullptr)
                continue;
            SwapMeasuresOf(pManager, pRecorder, pStaffA, pSystem, pStaffB, pSystem);
            // The ossias belong to their staves' music and have to change places with it.
            SwapOssiaRows(pRecorder, pStaffA, pSystem, pStaffB, pSystem);
        }
    }
}

// Puts the rows of this system below those of another one of the same manager and then deletes
// this system, so it must not be used after TRUE. On FALSE from within the loop, rows moved so far
// stay moved.
BOOL CSystem::MoveShownRowsInto(CSystem* pOther, COperationManager* pRecorder)
{
    CSystemManager* pManager = GetManager();
    if (pOther == nullptr || pOther == this || pManager == nullptr || pOther->GetManager() != pManager)
        return FALSE;
    const int nLast = IndexOfMeasure(GetLastShownMeasure());
    for (int i = 0; i <= nLast; ++i) {
        // Worked out anew on each pass, because the row just moved may now be the last one shown.
        // If the other system shows nothing, the lookup gives -1 and the target is slot 0.
        const int nTarget = pOther->IndexOfMeasure(pOther->GetLastShownMeasure()) + 1;
        CStaff* pStaff = pManager->GetStaff(i);
        CStaff* pTarget = nullptr;
        if (nTarget >= pOther->GetMeasureCount()) {
            // The other system has no slot left, so the manager gets a new last staff, which takes
            // the bracketing and template of the staff the row comes from.
            pTarget = pManager->InsertStaff(pRecorder, CStaff::kindNormal, pManager->GetStaffCount());
            if (pTarget != nullptr && pStaff != nullptr) {
                pTarget->SetBracketing(pRecorder, pStaff->GetFlags());
                pTarget->SetTemplate(pRecorder, pStaff->GetTemplateIndex());
            }
        } else {
            pTarget = pManager->GetStaff(nTarget);
        }
        if (pTarget == nullptr || pStaff == nullptr)
            return FALSE;
        SwapMeasuresOf(pManager, pRecorder, pTarget, pOther, pStaff, this);
    }
    // Has to come before the deletion, while this system still has its partner bar.
    if (CMidiSystem* pBar = GetMidiSystem())
        pBar->MoveFirstTrackEventsTo(pOther->GetMidiSystem(), pRecorder);
    Delete(pRecorder);
    return TRUE;
}

void CSystem::SwapOssiaRows(COperationManager* pRecorder, CStaff* pStaffA, CSystem* pSystemA, CStaff* pStaffB,
                            CSystem* pSystemB)
{
    CSystemManager* pManager = pSystemA != nullptr ? pSystemA->GetManager() : nullptr;
    if (pManager == nullptr || pStaffA == nullptr || pStaffB == nullptr)
        return;
    for (const Direction direction : {Direction::Previous, Direction::Next}) {
        const BOOL bAbove = direction == Direction::Previous;
        // The deeper side sets the number of levels. If one staff has two ossias above and the
        // other none, two are created for the other so that each exchange has a counterpart;
        // otherwise the music of the extra levels would stay behind.
        const int nLevels = bAbove ? std::max(pStaffA->CountOssiaAbove(), pStaffB->CountOssiaAbove())
                                   : std::max(pStaffA->CountOssiaBelow(), pStaffB->CountOssiaBelow());
        for (int i = 0; i < nLevels; ++i) {
            // A side that lacks the level gets one shaped like the other's.
            const auto existing = [&](const CStaff* pStaff) {
                return bAbove ? pStaff->GetOssiaAbove(i) : pStaff->GetOssiaBelow(i);
            };
            const auto fetch = [&](CStaff* pStaff, const CStaff* pOther) {
                return bAbove ? pStaff->GetOrCreateOssiaAbove(pRecorder, i, existing(pOther))
                              : pStaff->GetOrCreateOssiaBelow(pRecorder, i, existing(pOther));
            };
            CStaff* pOssiaA = fetch(pStaffA, pStaffB);
            CStaff* pOssiaB = fetch(pStaffB, pStaffA);
            if (pOssiaA != nullptr && pOssiaB != nullptr)
                SwapMeasuresOf(pManager, pRecorder, pOssiaA, pSystemA, pOssiaB, pSystemB);
        }
    }
}

namespace {

// The n-th measure of the system whose staff has the template index.
CMeasure* FindMeasureOfTemplate(const CSystem& system, int nTemplate, int n)
{
    for (int s = 0; s < system.GetMeasureCount(); ++s) {
        CMeasure* pMeasure = system.GetMeasure(s);
        const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
        if (pStaff != nullptr && pStaff->GetTemplateIndex() == nTemplate && n-- == 0)
            return pMeasure;
    }
    return nullptr;
}

// Guards the fixed-size paste tables, since a template index read from a file can be anything.
BOOL IsTableIndex(int nIndex)
{
    return nIndex >= 0 && nIndex < CPasteOptions::TABLE_SIZE;
}

} // namespace

// Pastes this system at nIndex of the target and moves nIndex on, so that calls for successive
// systems land one after another. Measures find their place by staff template, not by slot.
// Returns null if there is no target or no system could be inserted.
CSystem* CSystem::CopyInto(CSystemManager* pTarget, int& nIndex, COperationManager* pRecorder,
                           CPasteAssociationsMap* pPasteMap, CPasteOptions& options)
{
    if (pTarget == nullptr)
        return nullptr;
    // Counts, per template index, how many measures of this system have been placed, so it starts
    // from zero for every system.
    options.usedVoices.fill(0);
    // When not inserting, an existing system is filled and keeps its width. Only a system made
    // here, also when pasting past the end, takes the width of the source.
    CSystem* pSystem = options.bInsert ? nullptr : pTarget->GetSystem(nIndex);
    if (pSystem == nullptr) {
        pSystem = pTarget->InsertSystem(pRecorder, nIndex, options.bInsert ? options.bBefore : TRUE);
        if (pSystem == nullptr)
            return nullptr;
        pSystem->SetWidthRecorded(pRecorder, m_nWidth);
    }
    ++nIndex;
    // Template indices outside the tables (damaged ones) stand for
    // themselves, counted apart.
    std::map<int, int> otherCounters;
    for (int s = 0; s < GetMeasureCount(); ++s) {
        CMeasure* pSource = GetMeasure(s);
        if (pSource == nullptr || !(options.bWholeStaff || options.bWithHidden || pSource->IsShown()))
            continue;
        const CStaff* pSourceStaff = pSource->GetStaff();
        const int nTemplate = pSourceStaff != nullptr ? pSourceStaff->GetTemplateIndex() : 0;
        const int nMapped = IsTableIndex(nTemplate) ? options.voiceMap[static_cast<size_t>(nTemplate)] : nTemplate;
        // A reference, so the increment below changes the table itself. Two source staves that
        // both map to template 0 thus go to the first and then the second staff with template 0,
        // not both to the first.
        int& nCounter = IsTableIndex(nMapped) ? options.usedVoices[static_cast<size_t>(nMapped)] : otherCounters[nMapped];
        CMeasure* pDestination = FindMeasureOfTemplate(*pSystem, nMapped, nCounter);
        ++nCounter;
        if (pDestination == nullptr) {
            CStaff* pStaff = pTarget->InsertStaff(pRecorder, CStaff::kindNormal, pTarget->GetStaffCount());
            if (pStaff == nullptr)
                continue;
            // The new staff carries the index it was matched by, so that the
            // next systems find it again.
            pStaff->SetTemplate(pRecorder, nMapped);
            if (pSourceStaff != nullptr) {
                pStaff->SetNameAndAbbreviation(pRecorder, pSourceStaff->GetOwnName(), pSourceStaff->GetOwnAbbreviation());
                pStaff->SetBracketing(pRecorder, pSourceStaff->GetFlags());
            }
            // A staff's index is also its slot in each system, so the measure for the new staff is
            // found there.
            pDestination = pSystem->GetMeasure(pStaff->GetIndex());
            if (pDestination == nullptr)
                continue;
        }
        if (options.bReplace)
            pDestination->DeleteChunksInRange(pRecorder, 0, 0, MEASURE_POSITION_END, FALSE, FALSE);
        pSource->PasteInto(pDestination, pRecorder, pPasteMap, &options, 0);
    }
    if (options.CarriesStartItems()) {
        if (StartsTimeSignature()) {
            m_pTimeSignature->CopyToSystem(pSystem, pRecorder, pPasteMap);
        } else if (pSystem->GetTimeSignature() == nullptr) {
            // No meter is in force at the pasted place and the source brings none, so the nearest
            // signature further on is moved up to the pasted system: copied there, then deleted
            // where it stood. The walk ends with that one, as the others still hold from their own
            // places.
            for (CSystem* pLater = pSystem->GetNext(); pLater != nullptr; pLater = pLater->GetNext()) {
                if (pLater->StartsTimeSignature()) {
                    CTimeSignatureChunk* pLaterSignature = pLater->GetTimeSignature();
                    pLaterSignature->CopyToSystem(pSystem, pRecorder, pPasteMap);
                    DeleteTimeSignature(pLaterSignature, pRecorder);
                    break;
                }
            }
        }
        for (const int nKind : {static_cast<int>(paramVerticalGap), static_cast<int>(paramNamePosition)})
            pSystem->SetLayoutParamRecorded(pRecorder, nKind, GetLayoutParam(nKind));
        // Single measures take the indents of the line they land in, from the next system or else
        // the previous one. Whole staves bring their own. A lone system with no neighbour keeps
        // what it has.
        const CSystem* pIndents = options.bWholeStaff ? this
                                  : pSystem->GetNext() != nullptr ? pSystem->GetNext()
                                                                  : pSystem->GetPrevious();
        if (pIndents != nullptr) {
            for (const int nKind : {static_cast<int>(paramLeftIndent), static_cast<int>(paramRightIndent)})
                pSystem->SetLayoutParamRecorded(pRecorder, nKind, pIndents->GetLayoutParam(nKind));
        }
    }
    if (!options.bWholeStaff) {
        CBarlineChunk* pSourceBarline = options.bBefore ? m_pLeftBarline : m_pRightBarline;
        CBarlineChunk* pTargetBarline = options.bBefore ? pSystem->GetLeftBarline() : pSystem->GetRightBarline();
        if (pSourceBarline != nullptr && pTargetBarline != nullptr)
            pSourceBarline->CopyPropertiesTo(pTargetBarline, pRecorder);
    }
    // Also done for a count of 0, which clears a rest that the target system had before. A count
    // other than 0 deletes the target's events, so it belongs after the paste.
    pSystem->SetMultiRestRecorded(pRecorder, m_nMultiRest);
    return pSystem;
}

void CSystem::UpdateSpacing(COperationManager* pRecorder)
{
    // The times are brought up to date first, so that the spacing does not work from old
    // positions.
    UpdateTimePositions();
    const IPropertiesOwner* pSettings = GetDocumentSettings();
    const BOOL bConstrained = pSettings != nullptr && pSettings->GetVisibleBool(PROPERTY_CONSTRAIN_MEASURE_WIDTHS);
    CSystemSpacer(this, pRecorder, !bConstrained).Run();
}

void CSystem::UpdateTimePositions()
{
    // In staff order: a measure's rhythm check looks at the measures above it.
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->UpdateTimePositions();
    }
    // A measure's flag was set against the content ends of the measures
    // below it as they stood before they were retimed.
    UpdateRhythmErrors();
}

// Walks on as long as the systems share this one's signature object. If it has none, the run is
// the stretch of systems without a time signature.
void CSystem::UpdateTimePositionsOfMeterRun()
{
    const CTimeSignatureChunk* pMeter = m_pTimeSignature;
    for (CSystem* pRun = this; pRun != nullptr && pRun->GetTimeSignature() == pMeter; pRun = pRun->GetNext())
        pRun->UpdateTimePositions();
}

// The longest measure sets the length of the system; with no measures it is 0.
void CSystem::UpdateDuration()
{
    DWORD dwDuration = 0;
    ForEachMeasure([&dwDuration](const CMeasure& measure) { dwDuration = std::max(dwDuration, measure.GetContentEnd()); });
    m_dwDuration = dwDuration;
}

void CSystem::SetCopyMark(BOOL bCopyMark)
{
    CScoreObject::SetCopyMark(bCopyMark);
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetCopyMark(bCopyMark);
    }
    if (m_pTimeSignature != nullptr)
        m_pTimeSignature->SetCopyMark(bCopyMark);
}

// Every measure is asked, with no early stop, because the call also sets the marks.
BOOL CSystem::MarkFromSelection()
{
    BOOL bAny = FALSE;
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->MarkFromSelection())
            bAny = TRUE;
    }
    if (m_pTimeSignature != nullptr && m_pTimeSignature->MarkFromSelection())
        bAny = TRUE;
    // The base version is called on purpose: the one of this class would pass the mark on to every
    // measure and undo the choice just made.
    CScoreObject::SetCopyMark(bAny);
    return IsCopyMarked();
}

// Reads plain values straight into members but keeps links as ids, since the objects they name may
// not be loaded yet. The order and widths of the fields must match WriteBody.
void CSystem::Read(CZuzReader& reader)
{
    EnsureReferenceLists(4);
    GetReferenceList(PART_ID_LIST).resize(1);
    GetReferenceList(BARLINE_ID_LIST).resize(2);
    GetReferenceList(TIME_SIGNATURE_ID_LIST).resize(1);
    GetReferenceList(PART_ID_LIST)[0] = reader.ReadInt(4);
    GetReferenceList(BARLINE_ID_LIST)[0] = reader.ReadInt(4);
    GetReferenceList(BARLINE_ID_LIST)[1] = reader.ReadInt(4);
    GetReferenceList(TIME_SIGNATURE_ID_LIST)[0] = reader.ReadInt(4);
    m_nMultiRest = reader.ReadInt(4);
    if (m_nMultiRest < 0 || m_nMultiRest > MAX_MULTI_REST) {
        reader.MarkDamaged("multi-measure rest count " + std::to_string(m_nMultiRest) + " outside 0.."
                           + std::to_string(MAX_MULTI_REST));
        // The rest of the record is not read, so the system stays without slots and measure ids.
        return;
    }
    std::vector<int> measureIds;
    reader.ReadIntArray(measureIds);
    // One slot per id, so that LinkReference can put each measure at the position of its id.
    m_measures.resize(measureIds.size());
    GetReferenceList(MEASURE_ID_LIST) = std::move(measureIds);
    SetWidth(reader.ReadInt(4));
    // Stored in two bytes; the cast restores the sign, so that 0xFFFF is read as -1.
    m_nVerticalGap = static_cast<short>(reader.ReadInt(2));
    m_nLeftIndent = reader.ReadInt(4);
    m_nRightIndent = reader.ReadInt(4);
    m_nNamePosition = reader.ReadInt(4);
    m_nSpaceAbove = reader.ReadInt(4);
    m_bLockToTimeSignature = reader.ReadInt(1) != 0;
}

void CSystem::SetPendingPartId(int nId)
{
    PrepareLegacyReferenceLists();
    GetReferenceList(PART_ID_LIST)[0] = nId;
}

void CSystem::SetPendingBarlineId(int nSide, int nId)
{
    PrepareLegacyReferenceLists();
    GetReferenceList(BARLINE_ID_LIST)[nSide != 0 ? 1 : 0] = nId;
}

void CSystem::SetPendingTimeSignatureId(int nId)
{
    PrepareLegacyReferenceLists();
    GetReferenceList(TIME_SIGNATURE_ID_LIST)[0] = nId;
}

// The id list and the slots grow together, which keeps the n-th id matched to the n-th slot.
void CSystem::AddPendingMeasureId(int nId)
{
    PrepareLegacyReferenceLists();
    GetReferenceList(MEASURE_ID_LIST).push_back(nId);
    m_measures.emplace_back();
}

// Called before each single id is set. Resizing to the same length keeps the ids stored by earlier
// calls.
void CSystem::PrepareLegacyReferenceLists()
{
    EnsureReferenceLists(4);
    GetReferenceList(PART_ID_LIST).resize(1);
    GetReferenceList(BARLINE_ID_LIST).resize(2);
    GetReferenceList(TIME_SIGNATURE_ID_LIST).resize(1);
}

// Called with a loaded object, it compares its id with the ids this system stored and links it if
// they match; others are ignored. Without stored lists there is nothing to compare.
void CSystem::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    const int nId = pObject->GetObjectId();
    const auto& lists = GetReferenceLists();
    if (lists.size() <= TIME_SIGNATURE_ID_LIST)
        return;
    if (auto* pBarline = TagCast<CBarlineChunk>(pObject)) {
        // The barline links its own sides.
        if (nId == lists[BARLINE_ID_LIST][0])
            m_pLeftBarline = pBarline;
        if (nId == lists[BARLINE_ID_LIST][1])
            m_pRightBarline = pBarline;
    } else if (auto* pMeasure = TagCast<CMeasure>(pObject)) {
        const auto& ids = lists[MEASURE_ID_LIST];
        const auto it = std::find(ids.begin(), ids.end(), nId);
        // Only a measure that names this system in turn is adopted, so that
        // no measure of a damaged file has two owners.
        const auto& measureLists = pMeasure->GetReferenceLists();
        const bool bNamesThis = measureLists.size() > CMeasure::SYSTEM_ID_LIST
                                && !measureLists[CMeasure::SYSTEM_ID_LIST].empty()
                                && measureLists[CMeasure::SYSTEM_ID_LIST][0] == GetObjectId();
        const auto nSlot = static_cast<size_t>(it - ids.begin());
        // An id listed twice leads to its first slot only, and a filled slot is never overwritten,
        // so a measure already adopted is not destroyed.
        if (it == ids.end() || !bNamesThis || nSlot >= m_measures.size() || m_measures[nSlot] != nullptr)
            return;
        // Ownership passes from the loader to the slot here; if the loader no longer has the
        // measure, the slot stays empty.
        if (std::unique_ptr<CMeasure> pTaken = load.Take(pMeasure))
            AdoptMeasureAt(static_cast<int>(nSlot), std::move(pTaken));
    } else if (auto* pPart = TagCast<CPart>(pObject)) {
        if (nId == lists[PART_ID_LIST][0])
            m_pOwner = pPart->GetSystemManager();
    } else if (auto* pTimeSignature = TagCast<CTimeSignatureChunk>(pObject)) {
        if (nId == lists[TIME_SIGNATURE_ID_LIST][0]) {
            // Its systems hold it together from here on.
            load.Take(pTimeSignature).release();
            pTimeSignature->AttachSystem(this, FALSE);
        }
    }
}

void CSystem::CollectInto(CScoreObjectList& objects)
{
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->CollectInto(objects);
    }
    // Only the system where the signature starts adds it, so that a shared one appears in the list
    // once.
    if (StartsTimeSignature())
        m_pTimeSignature->CollectInto(objects);
    CScoreObject::CollectInto(objects);
}

// The system's record comes first, then a record for each measure, then the time signature if it
// starts here. When copying, a signature without a copy mark is left out.
void CSystem::Write(CZuzWriter& writer, BOOL bCopy)
{
    writer.BeginRecord(GetTag(), GetObjectId());
    WriteBody(writer);
    writer.EndRecord();
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->Write(writer, bCopy);
    }
    if (StartsTimeSignature() && (!bCopy || m_pTimeSignature->IsCopyMarked()))
        m_pTimeSignature->WriteRecord(writer, bCopy);
}

void CSystem::WriteBody(CZuzWriter& writer) const
{
    writer.WriteInt(ObjectIdOf(GetPart()), 4);
    writer.WriteInt(ObjectIdOf(m_pLeftBarline), 4);
    writer.WriteInt(ObjectIdOf(m_pRightBarline), 4);
    writer.WriteInt(ObjectIdOf(m_pTimeSignature), 4);
    writer.WriteInt(m_nMultiRest, 4);
    // The count has only two bytes, and the loop uses the same masked value, so that the number of
    // ids always agrees with it. Empty slots are written too, which keeps the slot numbers intact
    // after loading.
    writer.WriteInt(GetMeasureCount() & 0xFFFF, 2);
    for (int s = 0; s < (GetMeasureCount() & 0xFFFF); ++s)
        writer.WriteInt(ObjectIdOf(GetMeasure(s)), 4);
    writer.WriteInt(m_nWidth, 4);
    writer.WriteInt(m_nVerticalGap, 2);
    writer.WriteInt(m_nLeftIndent, 4);
    writer.WriteInt(m_nRightIndent, 4);
    writer.WriteInt(m_nNamePosition, 4);
    writer.WriteInt(m_nSpaceAbove, 4);
    writer.WriteInt(m_bLockToTimeSignature ? 1 : 0, 1);
}

} // namespace tv
