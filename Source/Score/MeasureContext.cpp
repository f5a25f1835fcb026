// The clefs, key signature and dynamics in force in a measure, and their
// changes.

#include "Score/Measure.h"

#include "MIDI/MidiMeasure.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/EventContext.h"
#include "Score/KeySignatureChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/Staff.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"

#include <optional>

namespace tv {

// Clef and key context.

void CMeasure::TakeOverContext()
{
    // The first measure of a staff has nothing to inherit and keeps what it has.
    const CMeasure* pPrevious = GetPreviousInStaff();
    if (pPrevious == nullptr)
        return;
    if (CKeySignatureChunk* pKeySignature = pPrevious->GetKeySignature())
        pKeySignature->AttachMeasure(this);
    // The previous end clef becomes both start and end here without a look at this measure's own
    // clefs; SetStartClef is the one that takes those into account.
    if (CClefChunk* pClef = pPrevious->GetEndClef()) {
        SetStartClefOnly(pClef);
        SetEndClefOnly(pClef);
    }
}

// Changes the link alone. The events keep their old clef until ResolveClefs runs.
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
    // The clef keeps its list in order; taking the measure out and in again
    // would only search the list twice.
    if (pSlot == pClef)
        return;
    // Both sides of the link change together: the old clef must drop this measure before the slot
    // is overwritten, as the slot is how it is reached here.
    if (pSlot != nullptr)
        pSlot->RemoveMeasure(this, nWhich);
    pSlot = pClef;
    if (pClef != nullptr)
        pClef->AddMeasure(this, nWhich);
}

void CMeasure::SetKeySignaturePointer(CKeySignatureChunk* pKeySignature)
{
    // Only a change to another signature detaches the old one. Null just clears the pointer, so
    // the old signature's side of the link is left to the caller.
    if (pKeySignature != nullptr && m_pKeySignature != nullptr && pKeySignature != m_pKeySignature)
        m_pKeySignature->DetachMeasure(this, FALSE, nullptr);
    m_pKeySignature = pKeySignature;
    RefreshMidiKey();
}

void CMeasure::RefreshMidiKey() const
{
    // The heads may sound otherwise: the measure is queued to refill them.
    if (CMidiMeasure* pMidiMeasure = GetMidiMeasure()) {
        ApplyKeySignatureToMidi(pMidiMeasure);
        pMidiMeasure->Invalidate(FALSE);
    }
}

// Takes the clef carried into the measure, but a clef written at position 0 overrides it as the
// start. The last written clef becomes the end, else the start clef does. With treble passed in
// and a bass clef at 300, the start is treble and the end bass. The end clef is returned, ready
// for the following measure.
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
    // Needs the start clef already in place, since the events are resolved from it.
    ResolveClefs();
    return m_pEndClef;
}

// The new clef is owned by the measure through m_pCreatedStartClef and is not put among its
// chunks. Without a template it keeps the kind it was constructed with.
CClefChunk* CMeasure::CreateStartClef(const CClefChunk* pTemplate, int nId)
{
    auto pClef = std::make_unique<CClefChunk>(nId);
    if (pTemplate != nullptr)
        pClef->SetKind(pTemplate->GetKind());
    pClef->SetMeasurePointer(this);
    // The plain pointer is taken before ownership moves, because pClef is null afterwards.
    CClefChunk* pCreated = pClef.get();
    // Measures that took the replaced clef over lose it as it goes.
    m_pCreatedStartClef = std::move(pClef);
    SetStartClef(pCreated);
    return pCreated;
}

void CMeasure::SetStartDynamicOnly(CDynaSymbolChunk* pDynamic)
{
    // Setting the same dynamic again takes the reference out before adding it, so the measure is
    // not listed twice.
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

// Unlike a clef, a symbol at the very start does not replace the start dynamic; it only counts
// from its place in the list on. The last symbol, or else the one passed in, becomes the end
// dynamic and is returned.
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

// Depends on the order of the chunks: an event gets the nearest symbol before it in the list, or
// the start dynamic, which may be null.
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

BOOL CMeasure::RemoveRedundantClefs(COperationManager* pManager)
{
    BOOL bAny = FALSE;
    const CMeasure* pPrevious = GetPreviousInStaff();
    CClefChunk* pBefore = pPrevious != nullptr ? pPrevious->GetEndClef() : nullptr;
    CClefChunk* pLastMet = pBefore;
    // Each pass deletes at most one clef and then walks the list afresh, because the deletion
    // changes the list being walked.
    for (BOOL bRemoved = TRUE; bRemoved;) {
        bRemoved = FALSE;
        pLastMet = pBefore;
        CClefChunk* pRedundant = nullptr;
        for (const auto& pChunk : GetChunks()) {
            auto* pClef = TagCast<CClefChunk>(pChunk);
            if (pClef == nullptr)
                continue;
            // Only a clef at position 0 can be redundant, and only if it restates the clef met
            // before it, at first the previous measure's end clef. After a measure ending in bass,
            // a bass clef at 0 goes, while a treble clef at 200 stays.
            if (pClef->GetPosition() == 0 && pLastMet != nullptr && pClef->Restates(*pLastMet)) {
                pRedundant = pClef;
                break;
            }
            pLastMet = pClef;
        }
        // A deletion the recorder refuses ends the passes.
        if (pRedundant != nullptr)
            bRemoved = pRedundant->Delete(pManager);
        bAny = bAny || bRemoved;
    }
    // The next measure starts from it while the staff does not chain.
    SetEndClefOnly(pLastMet);
    return bAny;
}

BOOL CMeasure::StartsKeySignature() const
{
    // An inherited signature is also held in m_pKeySignature, so only the signature's own measure
    // tells whether it begins here.
    return m_pKeySignature != nullptr && m_pKeySignature->GetMeasure() == this;
}

CKeySignatureChunk* CMeasure::SetKeySignature(COperationManager* pRecorder, int nCount, int nKind, BOOL bKeepNext)
{
    // An inherited key that already matches is enough: nothing is inserted or recorded.
    if (m_pKeySignature != nullptr && m_pKeySignature->GetCount() == nCount && m_pKeySignature->GetKind() == nKind)
        return m_pKeySignature;
    CMeasure* pNext = bKeepNext ? GetNextInStaff() : nullptr;
    // The next key is kept as values, since both measures may share one signature object that is
    // about to change.
    std::optional<std::pair<int, int>> nextKey;
    if (pNext != nullptr && pNext->GetKeySignature() != nullptr)
        nextKey.emplace(pNext->GetKeySignature()->GetCount(), pNext->GetKeySignature()->GetKind());
    // Changing an inherited signature would alter the earlier measures too, so this measure first
    // gets its own.
    if (!StartsKeySignature())
        CKeySignatureChunk::Insert(pRecorder, NewObjectId(), this);
    if (m_pKeySignature == nullptr)
        return nullptr;
    m_pKeySignature->Change(pRecorder, nCount, nKind, TRUE);
    // A next measure that inherited the old key now shows the new one.
    const CKeySignatureChunk* pNextKey = pNext != nullptr ? pNext->GetKeySignature() : nullptr;
    // If both measures had a count of 2 and this one changes to 0, the next now shows 0 and gets
    // its 2 back. Passing FALSE keeps the call from going on down the staff.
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
    // A start clef that is not the previous measure's end clef can change in place. One carried
    // over also rules earlier music, so a new clef is inserted at position 0 instead.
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
    // Relies on the chunks being in order of position. With clefs at 0 and 200, x = 199 finds the
    // first and x = 200 the second.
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

// Puts the range from nFrom up to but not including nTo under one clef type and keeps the music
// after it under its former clef. A value of -1 stands for the start or the end of the measure.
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
        // A clef exactly at the end stays, since it rules what follows the range.
        if (pClef != nullptr && pClef->GetPosition() >= nStart && pClef->GetPosition() < nEnd)
            inside.push_back(pClef);
    }
    for (CClefChunk* pClef : inside)
        pClef->Delete(pRecorder);
    CClefChunk* pResult = nullptr;
    // Looked up after the deletions, so it is the clef that now reaches the start. If it already
    // has the type, none is inserted and the result is null, which therefore need not mean
    // failure.
    const CClefChunk* pAtStart = ClefInEffectAt(*this, nStart);
    if (pAtStart == nullptr || pAtStart->GetKind() != nType) {
        pResult = CClefChunk::Insert(pRecorder, this, nStart, NewObjectId());
        if (pResult != nullptr)
            pResult->ChangeType(pRecorder, nType);
    }
    if (nEnd == MEASURE_POSITION_END) {
        // The former clef is written again only if the range's clef now spills over. Setting bass
        // from 100 to 300 in a treble measure inserts treble at 300; a range to the end puts it in
        // the next measure, if there is one.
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
    // Only a signature that begins here moves, and one already beginning in the target is left
    // alone. Its values are read before the deletion, after which the pointer must not be used.
    if (StartsKeySignature() && !pTarget->StartsKeySignature()) {
        const int nCount = m_pKeySignature->GetCount();
        const int nKind = m_pKeySignature->GetKind();
        const BOOL bCourtesy = m_pKeySignature->IsCourtesy();
        m_pKeySignature->Delete(pRecorder);
        if (CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(pRecorder, NewObjectId(), pTarget))
            pKey->Change(pRecorder, nCount, nKind, bCourtesy);
    }
    CClefChunk* pClef = FindClefAtStart();
    // FindClefAtStart looks only at written clefs, so an inherited clef stays where it is.
    if (pClef != nullptr && pClef == m_pStartClef && pTarget->FindClefAtStart() == nullptr) {
        const int nKind = pClef->GetKind();
        const BOOL bHidden = pClef->IsHidden();
        pClef->Delete(pRecorder);
        if (CClefChunk* pMoved = CClefChunk::Insert(pRecorder, pTarget, 0, NewObjectId())) {
            pMoved->ChangeType(pRecorder, nKind);
            // The moved clef is a new object, so its hidden state has to be set again.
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
            // Events still under the start clef are given null; only a different clef met later in
            // the measure is passed by pointer.
            pEvent->SetClef(pInEffect == m_pStartClef ? nullptr : pInEffect);
            events.push_back(pEvent);
        }
    }
    CAccidentalState state{};
    if (m_pKeySignature != nullptr)
        m_pKeySignature->FillAccidentalState(state);
    // A second pass, so that each event has its clef before accidentals are worked out. One state,
    // filled from the key signature, goes through the events in order, which is why their sequence
    // matters.
    for (IEventContext* pEvent : events)
        pEvent->UpdateAccidentalState(state);
}

} // namespace tv
