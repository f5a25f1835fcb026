#include "Undo/MeasureOperations.h"

#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/System.h"

namespace tv {

namespace {

constexpr int DEPTH_MEASURE = 0;

} // namespace

COpMeasureBase::COpMeasureBase(CMeasure* pMeasure)
{
    FillFromMeasure(pMeasure);
    SetDepth(DEPTH_MEASURE);
}

CMeasure* COpMeasureBase::GetMeasure()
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
    (new CMeasure(m_nId))->Attach(pSystem, pStaff);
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
    pMeasure->Delete(nullptr);
    return TRUE;
}

COpMeasureParam::COpMeasureParam(CMeasure* pMeasure, int nKind, int nValue)
    : COpMeasureBase(pMeasure), m_nKind(nKind), m_nOld(pMeasure->GetParam(nKind)), m_nNew(nValue)
{
}

COpMeasureParam::COpMeasureParam(const COpMeasureParam& source, int nOld, int nNew)
    : COpMeasureBase(source), m_nKind(source.m_nKind), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpMeasureParam::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMeasureParam(*this, m_nNew, m_nOld));
}

BOOL COpMeasureParam::Apply()
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return FALSE;
    pMeasure->SetParam(m_nKind, m_nNew);
    return TRUE;
}

COpHideMeasure::COpHideMeasure(CMeasure* pMeasure, BOOL bVisible)
    : COpMeasureBase(pMeasure), m_bOld(pMeasure->IsShown()), m_bNew(bVisible)
{
}

COpHideMeasure::COpHideMeasure(const COpHideMeasure& source, BOOL bOld, BOOL bNew)
    : COpMeasureBase(source), m_bOld(bOld), m_bNew(bNew)
{
}

std::unique_ptr<COperation> COpHideMeasure::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpHideMeasure(*this, m_bNew, m_bOld));
}

BOOL COpHideMeasure::Apply()
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return FALSE;
    pMeasure->StoreShown(m_bNew);
    return TRUE;
}

COpMeasureMakeRepeatLast::COpMeasureMakeRepeatLast(CMeasure* pMeasure, BOOL bRepeatLast)
    : COpMeasureBase(pMeasure), m_bOld(pMeasure->IsRepeatLast()), m_bNew(bRepeatLast)
{
}

COpMeasureMakeRepeatLast::COpMeasureMakeRepeatLast(const COpMeasureMakeRepeatLast& source, BOOL bOld, BOOL bNew)
    : COpMeasureBase(source), m_bOld(bOld), m_bNew(bNew)
{
}

std::unique_ptr<COperation> COpMeasureMakeRepeatLast::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMeasureMakeRepeatLast(*this, m_bNew, m_bOld));
}

BOOL COpMeasureMakeRepeatLast::Apply()
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return FALSE;
    pMeasure->StoreRepeatLast(m_bNew);
    return TRUE;
}

COpMeasureRecogRect::COpMeasureRecogRect(CMeasure* pMeasure, const tagImageRegion& region)
    : COpMeasureBase(pMeasure), m_old(pMeasure->GetImageRegion()), m_new(region)
{
}

COpMeasureRecogRect::COpMeasureRecogRect(const COpMeasureRecogRect& source, const tagImageRegion& oldRegion,
                                         const tagImageRegion& newRegion)
    : COpMeasureBase(source), m_old(oldRegion), m_new(newRegion)
{
}

std::unique_ptr<COperation> COpMeasureRecogRect::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMeasureRecogRect(*this, m_new, m_old));
}

BOOL COpMeasureRecogRect::Apply()
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return FALSE;
    pMeasure->SetImageRegion(m_new);
    return TRUE;
}

} // namespace tv
