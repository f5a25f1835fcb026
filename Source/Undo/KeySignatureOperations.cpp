/*
 * Adds, removes and changes the key signature of a measure as undoable atoms. The path leads only
 * to the measure, and delete and change then ask the measure for its signature. Insert and delete
 * invert each other by id, while a change keeps both sets of values and inverts by swapping them.
 */
#include "Undo/KeySignatureOperations.h"

#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/Staff.h"

namespace tv {

COpKeySignatureBase::COpKeySignatureBase(CMeasure* pMeasure, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromMeasure(pMeasure);
}

CMeasure* COpKeySignatureBase::GetMeasure()
{
    if (!ResolvePath())
        return nullptr;
    return static_cast<CMeasure*>(GetPathObject(CScoreObjectPath::levelMeasure));
}

CKeySignatureChunk* COpKeySignatureBase::GetKeySignature()
{
    const CMeasure* pMeasure = GetMeasure();
    return pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr;
}

COpKeySignatureIns::COpKeySignatureIns(CMeasure* pMeasure, int nId) : COpKeySignatureBase(pMeasure), m_nId(nId) {}

COpKeySignatureIns::COpKeySignatureIns(const CScoreAtomOperation& source, int nId)
    : COpKeySignatureBase(source), m_nId(nId)
{
}

std::unique_ptr<COperation> COpKeySignatureIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpKeySignatureDel(*this, m_nId));
}

BOOL COpKeySignatureIns::Apply()
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return FALSE;
    return InsertKeySignatureDirectly(pMeasure, m_nId) != nullptr;
}

// The id is kept for the inverse insert; the delete itself finds the signature through the
// measure. Count, kind and courtesy flag are not saved here.
COpKeySignatureDel::COpKeySignatureDel(CKeySignatureChunk* pKeySignature)
    : COpKeySignatureBase(pKeySignature->GetMeasure()), m_nId(pKeySignature->GetObjectId())
{
}

COpKeySignatureDel::COpKeySignatureDel(const CScoreAtomOperation& source, int nId)
    : COpKeySignatureBase(source), m_nId(nId)
{
}

std::unique_ptr<COperation> COpKeySignatureDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpKeySignatureIns(*this, m_nId));
}

BOOL COpKeySignatureDel::Apply()
{
    // The measure can answer with a signature that belongs to another measure, so the owner is
    // compared before anything is deleted.
    CKeySignatureChunk* pKeySignature = GetKeySignature();
    // Only the key signature that stands in the measure.
    if (pKeySignature == nullptr || pKeySignature->GetMeasure() != GetMeasure())
        return FALSE;
    DeleteKeySignatureDirectly(pKeySignature);
    return TRUE;
}

// The old values are copied from the live signature now, so the operation must be built before the
// change is made.
COpKeySignatureChg::COpKeySignatureChg(CKeySignatureChunk* pKeySignature, int nCount, int nKind, BOOL bCourtesy)
    : COpKeySignatureBase(pKeySignature->GetMeasure()),
      m_old{pKeySignature->GetCount(), pKeySignature->GetKind(), pKeySignature->IsCourtesy()},
      m_new{nCount, nKind, bCourtesy}
{
}

COpKeySignatureChg::COpKeySignatureChg(const COpKeySignatureChg& source, const Values& oldValues,
                                       const Values& newValues)
    : COpKeySignatureBase(source), m_old(oldValues), m_new(newValues)
{
}

std::unique_ptr<COperation> COpKeySignatureChg::CreateInverse() const
{
    // New and old trade places: for a change of count from 2 to 4, the inverse holds 4 as old and
    // 2 as new, and its Apply sets 2.
    return std::unique_ptr<COperation>(new COpKeySignatureChg(*this, m_new, m_old));
}

BOOL COpKeySignatureChg::Apply()
{
    CKeySignatureChunk* pKeySignature = GetKeySignature();
    if (pKeySignature == nullptr)
        return FALSE;
    // The values must be set before the staff chains its key signatures, or the chaining would
    // work from the old ones. GetMeasure needs no null check here, as GetKeySignature has just
    // gone through it.
    pKeySignature->Set(m_new.nCount, m_new.nKind, m_new.bCourtesy);
    if (CStaff* pStaff = GetMeasure()->GetStaff())
        pStaff->ChainKeySignatures();
    return TRUE;
}

} // namespace tv
