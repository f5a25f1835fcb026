#include "Score/GroupCompanions.h"

#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>

namespace tv {

void CGroupCompanions::Update(const CMeasureChunk& owner, const Factory& make)
{
    // Pruning comes first so that a companion left in another system no longer counts in
    // HasCompanionIn; its staff can then get a new one in this system.
    Prune(owner);
    for (CMeasureChunk* pCompanion : m_companions) {
        if (pCompanion->GetPosition() == owner.GetPosition())
            continue;
        pCompanion->SetPosition(owner.GetPosition());
        // Its measure's list stays in position order.
        if (CMeasure* pThere = pCompanion->GetMeasure())
            pThere->SortChunks();
    }
    CStaff* pOwn = owner.GetStaff();
    if (pOwn == nullptr)
        return;
    for (const BOOL bUp : {TRUE, FALSE}) {
        const int nEnd = bUp ? CStaff::flagBraceFirst : CStaff::flagBraceLast;
        // Both passes start at the owner's own staff, which gets no companion but is tested for
        // the end flag. With the owner in the middle of three staves, the first pass adds one
        // above, the second one below.
        for (CStaff* pStaff = pOwn; pStaff != nullptr && (pStaff->GetFlags() & CStaff::flagBraceGroup) != 0;
             pStaff = bUp ? pStaff->GetStaffAbove() : pStaff->GetStaffBelow()) {
            if (pStaff != pOwn && !HasCompanionIn(pStaff))
                Add(owner, pStaff, make);
            if ((pStaff->GetFlags() & nEnd) != 0)
                break;
        }
    }
}

void CGroupCompanions::Prune(const CMeasureChunk& owner)
{
    CStaff* pOwn = owner.GetStaff();
    const CMeasure* pMeasure = owner.GetMeasure();
    // A copy, because Remove leads to Forget, which erases from m_companions during the loop.
    const std::vector<CMeasureChunk*> companions = m_companions;
    for (CMeasureChunk* pCompanion : companions) {
        const CMeasure* pThere = pCompanion->GetMeasure();
        const BOOL bKeep = pOwn != nullptr && pMeasure != nullptr && pThere != nullptr
                           && pOwn->IsSameBraceGroup(pCompanion->GetStaff())
                           && pThere->GetSystem() == pMeasure->GetSystem();
        if (!bKeep)
            Remove(pCompanion);
    }
}

void CGroupCompanions::Add(const CMeasureChunk& owner, CStaff* pStaff, const Factory& make)
{
    const CMeasure* pMeasure = owner.GetMeasure();
    CObjectIdCounter* pCounter = pStaff != nullptr ? pStaff->GetObjectIdCounter() : nullptr;
    if (pMeasure == nullptr || pCounter == nullptr || pMeasure->GetSystem() == nullptr)
        return;
    CMeasure* pThere = pStaff->GetMeasure(pMeasure->GetSystem()->GetIndex());
    if (pThere == nullptr)
        return;
    std::unique_ptr<CMeasureChunk> pCompanion = make(IdFor(pStaff, *pCounter));
    pCompanion->SetPosition(owner.GetPosition());
    m_companions.push_back(pCompanion.get());
    // The measure adopts it.
    pCompanion.release()->SetMeasure(pThere);
}

void CGroupCompanions::RemoveAll()
{
    while (!m_companions.empty())
        Remove(m_companions.back());
}

void CGroupCompanions::Forget(const CMeasureChunk* pCompanion)
{
    std::erase(m_companions, pCompanion);
}

BOOL CGroupCompanions::HasCompanionIn(const CStaff* pStaff) const
{
    return std::any_of(m_companions.begin(), m_companions.end(),
                       [pStaff](const CMeasureChunk* pCompanion) { return pCompanion->GetStaff() == pStaff; });
}

int CGroupCompanions::IdFor(const CStaff* pStaff, CObjectIdCounter& counter)
{
    // A staff met for the first time gets a map entry of 0, which counts as no id yet. If the
    // counter then gives 41, a later call answers 41 again once that companion is gone, but draws
    // a new id while it is still listed.
    int& nId = m_idsByStaff[pStaff->GetObjectId()];
    const BOOL bHeld = std::any_of(m_companions.begin(), m_companions.end(),
                                   [nId](const CMeasureChunk* pCompanion) { return pCompanion->GetObjectId() == nId; });
    if (nId == 0 || bHeld)
        nId = counter.Next();
    return nId;
}

void CGroupCompanions::Remove(CMeasureChunk* pCompanion)
{
    // The companion's destructor has its owner forget it.
    if (pCompanion->GetMeasure() != nullptr)
        pCompanion->RemoveFromMeasure(pCompanion->GetMeasure(), TRUE, nullptr);
    else
        Forget(pCompanion);
}

} // namespace tv
