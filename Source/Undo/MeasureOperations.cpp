/*
 * Creates and deletes a staff's measure in a system so that both can be undone. The two operations
 * turn into each other and differ in where they keep the measure's id: a create holds it apart
 * from the path, a delete holds it in the path so that the measure is found. Both have the system
 * update its time positions afterwards.
 */
#include "Undo/MeasureOperations.h"

#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/System.h"

namespace tv {

COpMeasureBase::COpMeasureBase(CMeasure* pMeasure, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromMeasure(pMeasure);
    SetDepth(DEPTH_MEASURE);
}

CMeasure* COpMeasureBase::GetTarget()
{
    if (!ResolvePath())
        return nullptr;
    return static_cast<CMeasure*>(GetPathObject(CScoreObjectPath::levelMeasure));
}

COpMeasureCreate::COpMeasureCreate(CSystem* pSystem, CStaff* pStaff, int nId) : m_nId(nId)
{
    FillFromStaff(pStaff);
    FillFromSystem(pSystem, FALSE);
}

COpMeasureCreate::COpMeasureCreate(const CScoreAtomOperation& source, int nId)
    : CScoreAtomOperation(source, 0), m_nId(nId)
{
    // The copied path still names the deleted measure; left in, resolving could look for a measure
    // that does not exist.
    m_path.m_nIds[CScoreObjectPath::levelMeasure] = 0;
}

std::unique_ptr<COperation> COpMeasureCreate::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMeasureDel(*this, m_nId));
}

BOOL COpMeasureCreate::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pSystem = static_cast<CSystem*>(GetPathObject(CScoreObjectPath::levelSystem));
    auto* pStaff = static_cast<CStaff*>(GetPathObject(CScoreObjectPath::levelStaff));
    if (pSystem == nullptr || pStaff == nullptr || pSystem->GetMeasure(pStaff->GetIndex()) != nullptr)
        return FALSE;
    // The given id is used again, so operations recorded against the measure find it after an undo
    // or redo.
    CMeasure::CreateAt(m_nId, pSystem, pStaff);
    // A measure that misses the system's length flags the whole system:
    // the new one takes its share of the system's flags.
    pSystem->UpdateTimePositions();
    return TRUE;
}

COpMeasureDel::COpMeasureDel(CMeasure* pMeasure)
{
    FillFromMeasure(pMeasure);
}

COpMeasureDel::COpMeasureDel(const CScoreAtomOperation& source, int nId) : CScoreAtomOperation(source, 0)
{
    m_path.m_nIds[CScoreObjectPath::levelMeasure] = nId;
}

std::unique_ptr<COperation> COpMeasureDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMeasureCreate(*this, m_path.m_nIds[CScoreObjectPath::levelMeasure]));
}

BOOL COpMeasureDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pMeasure = static_cast<CMeasure*>(GetPathObject(CScoreObjectPath::levelMeasure));
    if (pMeasure == nullptr)
        return FALSE;
    // Fetched first, as the measure must not be used once Delete has run.
    CSystem* pSystem = pMeasure->GetSystem();
    pMeasure->Delete(nullptr);
    // The measures that stay are flagged by what the system holds now.
    if (pSystem != nullptr)
        pSystem->UpdateTimePositions();
    return TRUE;
}

} // namespace tv
