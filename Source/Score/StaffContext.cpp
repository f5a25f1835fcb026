// The clefs, key signatures and dynamics chained through a staff, and the
// symbols at its start.

#include "Score/Staff.h"

#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>

namespace tv {

// Clef and key chaining.

void CStaff::ChainKeySignatures()
{
    // Holds the key signature in force at the measure being visited, and stays null until a
    // measure that starts one is reached. With keys A and B starting at measures 0 and 2, measure
    // 1 is attached to A, and A and B are linked to each other.
    CKeySignatureChunk* pCurrent = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        CKeySignatureChunk* pOwn = pMeasure->GetKeySignature();
        // A measure's key pointer may be one it merely shares, so only a key whose own measure is
        // this one counts as starting here.
        if (pOwn != nullptr && pOwn->GetMeasure() == pMeasure) {
            if (pCurrent != nullptr)
                pCurrent->SetNext(pOwn);
            // The first key found gets null here, which clears any link to a predecessor it had
            // before.
            pOwn->SetPrevious(pCurrent);
            pCurrent = pOwn;
        } else if (pCurrent != nullptr && pOwn != pCurrent) {
            // A key signature that stood here before has nothing left.
            if (pOwn != nullptr)
                pOwn->DetachMeasure(pMeasure, TRUE, nullptr);
            pCurrent->AttachMeasure(pMeasure);
        } else if (pCurrent == nullptr && pOwn != nullptr) {
            // One that starts nowhere before this measure in the staff (a
            // measure swapped in from another staff brought it): it stays
            // with the measure that starts it.
            pOwn->DetachMeasure(pMeasure, FALSE, nullptr);
        }
    }
    // The last key may still point at a successor from an earlier chaining.
    if (pCurrent != nullptr)
        pCurrent->SetNext(nullptr);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->ResolveClefs();
    }
}

void CStaff::ChainClefs()
{
    // While refresh is suspended the links stay as they are; ResumeRefresh makes up for it with
    // one full pass.
    if (!m_bRefreshEnabled)
        return;
    // From the last measure back: each then leaves the end of its clef's
    // lists, where taking it out costs nothing.
    for (auto it = m_measures.rbegin(); it != m_measures.rend(); ++it) {
        if (CMeasure* pMeasure = *it) {
            pMeasure->SetStartClefOnly(nullptr);
            pMeasure->SetEndClefOnly(nullptr);
        }
    }
    RechainClefs();
}

void CStaff::RechainClefs()
{
    if (!m_bRefreshEnabled)
        return;
    // No clef is in force ahead of the first measure. Each call returns the clef to hand to the
    // next measure, so the measures must be visited in staff order.
    CClefChunk* pInForce = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pInForce = pMeasure->SetStartClef(pInForce);
    }
}

void CStaff::ResumeRefresh()
{
    // The flag has to be set first, since ChainClefs returns at once while it is clear.
    m_bRefreshEnabled = 1;
    ChainClefs();
}

void CStaff::RemoveRedundantClefs(COperationManager* pRecorder)
{
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(IDS_REMOVE_USELESS_CLEFS);
    // Until the loop is over, ChainClefs and RechainClefs do nothing on this staff, so the links
    // are not rebuilt under the measures still to be visited.
    SuspendRefresh();
    BOOL bRemoved = FALSE;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->RemoveRedundantClefs(pRecorder))
            bRemoved = TRUE;
    }
    // The chain would rewrite what the heads store: with nothing removed the
    // document stays exactly as it was.
    if (bRemoved)
        ResumeRefresh();
    else
        m_bRefreshEnabled = 1;
    if (bRecording)
        pRecorder->EndOperation();
}

// Start symbols.

CMeasure* CStaff::FirstVisibleMeasure() const
{
    const auto it = std::find_if(m_measures.begin(), m_measures.end(),
                                 [](const CMeasure* pMeasure) { return pMeasure != nullptr && pMeasure->IsShown(); });
    // Null when the staff is empty or every measure is hidden; callers have to check.
    return it != m_measures.end() ? *it : nullptr;
}

void CStaff::PullStartSymbolsIntoHiddenFirstMeasure(COperationManager* pRecorder)
{
    // Leaving before BeginOperation keeps the begin and end calls paired.
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr || pFirst->IsShown())
        return;
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    // The hidden measures after the first, then the first visible one.
    std::vector<CMeasure*> sources;
    for (size_t i = 1; i < m_measures.size(); ++i) {
        if (m_measures[i] == nullptr)
            continue;
        // Added before the visibility test, so the visible measure itself is included: with
        // measures 0 to 2 hidden and 3 shown, the sources are 1, 2 and 3. If none is shown, all
        // the remaining measures are sources.
        sources.push_back(m_measures[i]);
        if (m_measures[i]->IsShown())
            break;
    }
    if (pFirst->GetStartClef() == nullptr) {
        for (CMeasure* pSource : sources) {
            if (CClefChunk* pClef = pSource->FindClefAtStart()) {
                pClef->MoveToMeasure(pRecorder, pFirst, 0);
                break;
            }
        }
    }
    if (pFirst->GetKeySignature() == nullptr) {
        for (CMeasure* pSource : sources) {
            if (!pSource->StartsKeySignature())
                continue;
            CKeySignatureChunk* pFound = pSource->GetKeySignature();
            // The values are copied out before the insertion and deletion below, which alter the
            // staff's key signatures.
            const int nCount = pFound->GetCount();
            const int nKind = pFound->GetKind();
            const BOOL bCourtesy = pFound->IsCourtesy();
            // There is no break after a success, so a later source changes the key the first
            // measure already starts. If measure 1 starts a key of count 2 and measure 2 one of
            // count 3, the first measure ends up with 3, the key last in force.
            CKeySignatureChunk* pMoved = pFirst->StartsKeySignature()
                                             ? pFirst->GetKeySignature()
                                             : CKeySignatureChunk::Insert(pRecorder, NextObjectId(), pFirst);
            if (pMoved == nullptr)
                break;
            pMoved->Change(pRecorder, nCount, nKind, bCourtesy);
            // Asked again rather than relying on pFound, because the insertion may have changed
            // what the source starts.
            if (pSource->StartsKeySignature())
                pSource->GetKeySignature()->Delete(pRecorder);
        }
    }
    ChainClefs();
    ChainKeySignatures();
    if (bRecording)
        pRecorder->EndOperation();
}

void CStaff::ResetClefs(COperationManager* pRecorder, BOOL bForce)
{
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr)
        return;
    const CMeasure* pVisible = FirstVisibleMeasure();
    const CClefChunk* pKept = pVisible != nullptr ? pVisible->GetStartClef() : nullptr;
    // Read before the loop below deletes clefs, as pKept may be among them. Treble stands in when
    // no measure is visible or the visible one has no clef.
    const int nKind = pKept != nullptr ? pKept->GetKind() : static_cast<int>(CClefChunk::kindTreble);
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->DeleteChunksByTag(pRecorder, CClefChunk::TAG, bForce);
    }
    if (CClefChunk* pClef = CClefChunk::Insert(pRecorder, pFirst, 0, NextObjectId()))
        pClef->ChangeType(pRecorder, nKind);
    if (bRecording)
        pRecorder->EndOperation();
}

void CStaff::ResetKeySignatures(COperationManager* pRecorder)
{
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr)
        return;
    const CMeasure* pVisible = FirstVisibleMeasure();
    const CKeySignatureChunk* pKept = pVisible != nullptr ? pVisible->GetKeySignature() : nullptr;
    // Count and kind are taken before the deletions, which may remove pKept. Without a key to
    // keep, the staff gets a count of 0.
    const int nCount = pKept != nullptr ? pKept->GetCount() : 0;
    const int nKind = pKept != nullptr ? pKept->GetKind() : CKeySignatureChunk::KIND_SHARPS;
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    for (CMeasure* pMeasure : m_measures) {
        // Measures that share a key are passed over, so each key is deleted once, through the
        // measure that starts it.
        if (pMeasure != nullptr && pMeasure->StartsKeySignature())
            pMeasure->GetKeySignature()->Delete(pRecorder);
    }
    if (CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(pRecorder, NextObjectId(), pFirst))
        pKey->Change(pRecorder, nCount, nKind, TRUE);
    if (bRecording)
        pRecorder->EndOperation();
}

void CStaff::RemoveRepeatedKeySignatures(COperationManager* pRecorder)
{
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    const CKeySignatureChunk* pInForce = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr || !pMeasure->StartsKeySignature())
            continue;
        CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
        // Compared with the last key kept, not the one just deleted, so pInForce stays valid. For
        // counts 2, 2, 3, 2 of one kind only the second goes; the final 2 stays because it follows
        // 3. The courtesy flag plays no part.
        if (pInForce != nullptr && pKey->GetCount() == pInForce->GetCount() && pKey->GetKind() == pInForce->GetKind())
            pKey->Delete(pRecorder);
        else
            pInForce = pKey;
    }
    // Each deletion chains the keys again itself; nothing else is touched.
    if (bRecording)
        pRecorder->EndOperation();
}

void CStaff::ChainDynamics()
{
    // Both ends are cleared on the whole staff before any dynamic is passed along, so the second
    // pass meets no links from an earlier chaining. Unlike the clefs, this runs even while refresh
    // is suspended.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr) {
            pMeasure->SetStartDynamicOnly(nullptr);
            pMeasure->SetEndDynamicOnly(nullptr);
        }
    }
    // Nothing is in effect before the first measure; what each measure returns becomes the start
    // dynamic of the next, with empty slots skipped.
    CDynaSymbolChunk* pInEffect = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pInEffect = pMeasure->SetStartDynamic(pInEffect);
    }
}

} // namespace tv
