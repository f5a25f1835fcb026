/*
 * Atoms reach a score object through a path that holds an id and a cached pointer for each level.
 * The fill functions take both from live objects and mark the cache valid, so a first apply can
 * use the pointers directly. Prepare withdraws that mark, and ResolvePath then finds the objects
 * again from the ids, starting at the root that Bind or SetRoot supplied.
 */
#include "Undo/ScoreAtomOperation.h"

#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Undo/OperationDocument.h"

#include <algorithm>
#include <iterator>

namespace tv {

// The pointers and the cache flag keep their defaults, so an inverse looks its objects up by id on
// its first ResolvePath. The source's objects may be gone or re-created by then.
CScoreAtomOperation::CScoreAtomOperation(const CScoreAtomOperation& source, int nMergeKey)
    : CAtomOperation(nMergeKey), m_pRoot(source.m_pRoot), m_nDepth(source.m_nDepth)
{
    std::copy(std::begin(source.m_path.m_nIds), std::end(source.m_path.m_nIds), std::begin(m_path.m_nIds));
}

void CScoreAtomOperation::Prepare()
{
    m_bCacheValid = FALSE;
}

void CScoreAtomOperation::Bind(COperationDocument& document)
{
    m_pRoot = document.GetScorePathRoot();
}

// Key 0 matches nothing, not even another atom of key 0 on the same object.
BOOL CScoreAtomOperation::IsSameTarget(const CAtomOperation& other) const
{
    const auto* pOther = dynamic_cast<const CScoreAtomOperation*>(&other);
    return m_nMergeKey != 0 && m_nMergeKey == other.GetMergeKey() && pOther != nullptr
           && m_path.HasSameIds(pOther->m_path);
}

void CScoreAtomOperation::SetPathLevel(int nLevel, int nId, void* pObject)
{
    m_path.m_nIds[nLevel] = nId;
    m_path.m_pObjects[nLevel] = pObject;
    // One stored level validates the whole path, so a constructor must fill every pointer that its
    // Apply reads.
    m_bCacheValid = TRUE;
}

void CScoreAtomOperation::FillFromMeasure(CMeasure* pMeasure, CScoreObjectPath& path)
{
    const auto fill = [&path](int nLevel, CScoreObject* pObject, void* pStored) {
        path.m_nIds[nLevel] = pObject != nullptr ? pObject->GetObjectId() : 0;
        path.m_pObjects[nLevel] = pStored;
    };
    // Null is passed down the chain: a null measure leaves id 0 and a null pointer at all four
    // levels.
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    CPart* pPart = pStaff != nullptr ? pStaff->GetPart() : nullptr;
    CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    fill(CScoreObjectPath::levelMeasure, pMeasure, pMeasure);
    fill(CScoreObjectPath::levelStaff, pStaff, pStaff);
    fill(CScoreObjectPath::levelPart, pPart, pPart);
    fill(CScoreObjectPath::levelSystem, pSystem, pSystem);
}

void CScoreAtomOperation::FillFromPart(CPart* pPart, CScoreObjectPath& path)
{
    path.m_nIds[CScoreObjectPath::levelPart] = pPart != nullptr ? pPart->GetObjectId() : 0;
    path.m_pObjects[CScoreObjectPath::levelPart] = pPart;
}

void CScoreAtomOperation::FillFromStaff(CStaff* pStaff, CScoreObjectPath& path)
{
    path.m_nIds[CScoreObjectPath::levelStaff] = pStaff != nullptr ? pStaff->GetObjectId() : 0;
    path.m_pObjects[CScoreObjectPath::levelStaff] = pStaff;
    FillFromPart(pStaff != nullptr ? pStaff->GetPart() : nullptr, path);
}

void CScoreAtomOperation::FillFromSystem(CSystem* pSystem, BOOL bWithPart, CScoreObjectPath& path)
{
    path.m_nIds[CScoreObjectPath::levelSystem] = pSystem != nullptr ? pSystem->GetObjectId() : 0;
    path.m_pObjects[CScoreObjectPath::levelSystem] = pSystem;
    // Without bWithPart the part level keeps whatever it held before.
    if (bWithPart)
        FillFromPart(pSystem != nullptr ? pSystem->GetPart() : nullptr, path);
}

void CScoreAtomOperation::FillFromPart(CPart* pPart)
{
    FillFromPart(pPart, m_path);
    m_bCacheValid = TRUE;
}

void CScoreAtomOperation::FillFromStaff(CStaff* pStaff)
{
    FillFromStaff(pStaff, m_path);
    m_bCacheValid = TRUE;
}

void CScoreAtomOperation::FillFromSystem(CSystem* pSystem, BOOL bWithPart)
{
    FillFromSystem(pSystem, bWithPart, m_path);
    m_bCacheValid = TRUE;
}

void CScoreAtomOperation::FillFromMeasure(CMeasure* pMeasure)
{
    FillFromMeasure(pMeasure, m_path);
    m_bCacheValid = TRUE;
}

BOOL CScoreAtomOperation::ResolvePath()
{
    // A failed lookup leaves the flag FALSE, so the next call tries again; a success holds until
    // Prepare.
    if (!m_bCacheValid)
        m_bCacheValid = m_path.Resolve(m_pRoot, m_nDepth);
    return m_bCacheValid;
}

} // namespace tv
