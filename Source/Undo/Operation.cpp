/*
 * Gives atoms and steps their shared behaviour: folding by merge key, applying a list of atoms
 * with rollback, and building the reverse of that list. Append and CreateInverseStep both pass
 * atoms through Store, so a recorded step and its inverse fold by the same rule. The base class
 * refuses to merge; an atom that wants folding needs a nonzero key and its own CanMerge and Merge.
 */
#include "Undo/Operation.h"

#include <vector>

namespace tv {

BOOL COperation::CanMerge(const COperation&) const
{
    return FALSE;
}

BOOL COperation::Merge(std::unique_ptr<COperation>)
{
    return FALSE;
}

void COperation::Prepare()
{
}

CString COperation::GetName() const
{
    if (m_nNameId == 0)
        return m_strName;
    CString strName;
    strName.LoadString(m_nNameId);
    return strName;
}

BOOL CAtomOperation::IsSameTarget(const CAtomOperation& other) const
{
    // Key 0 means no folding, so two atoms that both carry 0 do not count as the same target.
    return m_nMergeKey != 0 && m_nMergeKey == other.GetMergeKey();
}

std::unique_ptr<CAtomOperation> CreateInverseAtom(const CAtomOperation& atom)
{
    std::unique_ptr<COperation> pInverse = atom.CreateInverse();
    auto* pAtom = dynamic_cast<CAtomOperation*>(pInverse.get());
    if (pAtom == nullptr)
        return nullptr;
    // Ownership has to leave pInverse before the new pointer takes it, or both would delete the
    // atom. When the cast fails, pInverse still owns the object and destroys it.
    pInverse.release();
    return std::unique_ptr<CAtomOperation>(pAtom);
}

CMultiOperation::CMultiOperation(UINT nNameId)
{
    m_nNameId = nNameId;
}

CMultiOperation::~CMultiOperation()
{
    // Atoms go in list order.
    while (!m_atoms.empty())
        m_atoms.pop_front();
}

void CMultiOperation::Store(std::list<std::unique_ptr<CAtomOperation>>& atoms, std::unique_ptr<CAtomOperation> pAtom)
{
    if (pAtom->GetMergeKey() != 0) {
        // The search runs from the newest atom back and passes over those that refuse. With A1, B1
        // stored, an A2 that A1 accepts folds into A1 and B1 stays last.
        for (auto it = atoms.rbegin(); it != atoms.rend(); ++it) {
            if ((*it)->CanMerge(*pAtom)) {
                (*it)->Merge(std::move(pAtom));
                (*it)->Prepare();
                return;
            }
        }
    }
    atoms.push_back(std::move(pAtom));
}

void CMultiOperation::Append(std::unique_ptr<CAtomOperation> pAtom)
{
    pAtom->Prepare();
    Store(m_atoms, std::move(pAtom));
}

BOOL CMultiOperation::Apply()
{
    std::vector<CAtomOperation*> applied;
    for (const auto& pAtom : m_atoms) {
        const BOOL bApplied = pAtom->Apply();
        pAtom->Prepare();
        if (!bApplied) {
            // If C fails after A and B, B is reversed before A. C is not in the list, so a failing
            // atom must itself leave the model unchanged.
            for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
                if (std::unique_ptr<CAtomOperation> pInverse = CreateInverseAtom(**it)) {
                    pInverse->Prepare();
                    pInverse->Apply();
                }
                (*it)->Prepare();
            }
            return FALSE;
        }
        applied.push_back(pAtom.get());
    }
    return TRUE;
}

std::unique_ptr<CMultiOperation> CMultiOperation::CreateInverseStep() const
{
    auto pInverse = std::make_unique<CMultiOperation>(0);
    pInverse->m_strName.Format("%s - inverted", GetName().GetString());
    for (auto it = m_atoms.rbegin(); it != m_atoms.rend(); ++it) {
        std::unique_ptr<CAtomOperation> pAtom = CreateInverseAtom(**it);
        if (pAtom == nullptr)
            continue;
        pAtom->Prepare();
        Store(pInverse->m_atoms, std::move(pAtom));
    }
    return pInverse;
}

std::unique_ptr<COperation> CMultiOperation::CreateInverse() const
{
    return CreateInverseStep();
}

} // namespace tv
