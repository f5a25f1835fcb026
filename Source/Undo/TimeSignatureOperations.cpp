/*
 * Makes inserting, deleting and changing a time signature undoable. An atom knows its system by a
 * path of part and system, which is resolved anew on each Apply, and it fails with FALSE when
 * nothing is found there. Insertion and deletion are each other's inverse and hand the same path
 * and signature id back and forth; a change is undone by a change with its two value sets swapped.
 * Each successful Apply edits the model first and then updates the time positions of the meter
 * run, which depend on the edit.
 */
#include "Undo/TimeSignatureOperations.h"

#include "Score/Part.h"
#include "Score/System.h"
#include "Score/TimeSignatureChunk.h"

namespace tv {

COpTimeSignatureBase::COpTimeSignatureBase(CSystem* pSystem, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    CPart* pPart = pSystem != nullptr ? pSystem->GetPart() : nullptr;
    // A null system is accepted here: both levels then get id 0 and no object.
    SetPathLevel(CScoreObjectPath::levelPart, pPart != nullptr ? pPart->GetObjectId() : 0, pPart);
    SetPathLevel(CScoreObjectPath::levelSystem, pSystem != nullptr ? pSystem->GetObjectId() : 0, pSystem);
}

CSystem* COpTimeSignatureBase::GetSystem()
{
    if (!ResolvePath())
        return nullptr;
    return static_cast<CSystem*>(GetPathObject(CScoreObjectPath::levelSystem));
}

CTimeSignatureChunk* COpTimeSignatureBase::GetTimeSignature()
{
    const CSystem* pSystem = GetSystem();
    return pSystem != nullptr ? pSystem->GetTimeSignature() : nullptr;
}

COpTimeSignatureIns::COpTimeSignatureIns(CSystem* pSystem, int nId) : COpTimeSignatureBase(pSystem), m_nId(nId) {}

COpTimeSignatureIns::COpTimeSignatureIns(const CScoreAtomOperation& source, int nId)
    : COpTimeSignatureBase(source), m_nId(nId)
{
}

std::unique_ptr<COperation> COpTimeSignatureIns::CreateInverse() const
{
    // The id travels with the path, so undoing and redoing an insertion brings the signature back
    // under the id it had.
    return std::unique_ptr<COperation>(new COpTimeSignatureDel(*this, m_nId));
}

BOOL COpTimeSignatureIns::Apply()
{
    CSystem* pSystem = GetSystem();
    if (pSystem == nullptr)
        return FALSE;
    InsertTimeSignatureDirectly(pSystem, m_nId);
    pSystem->UpdateTimePositionsOfMeterRun();
    return TRUE;
}

COpTimeSignatureDel::COpTimeSignatureDel(CTimeSignatureChunk* pTimeSignature)
    : COpTimeSignatureBase(pTimeSignature->GetSystem()), m_nId(pTimeSignature->GetObjectId())
{
}

COpTimeSignatureDel::COpTimeSignatureDel(const CScoreAtomOperation& source, int nId)
    : COpTimeSignatureBase(source), m_nId(nId)
{
}

std::unique_ptr<COperation> COpTimeSignatureDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpTimeSignatureIns(*this, m_nId));
}

BOOL COpTimeSignatureDel::Apply()
{
    // A system later in a run gets a signature that starts at an earlier system; the comparison
    // then fails the atom instead of deleting it.
    CTimeSignatureChunk* pTimeSignature = GetTimeSignature();
    // Only the signature written at the system.
    if (pTimeSignature == nullptr || pTimeSignature->GetSystem() != GetSystem())
        return FALSE;
    // The pointer must not be used after this call; the system is found again through the path.
    DeleteTimeSignatureDirectly(pTimeSignature);
    // The systems it governed take the bar length of the one before.
    GetSystem()->UpdateTimePositionsOfMeterRun();
    return TRUE;
}

// The old values are read from the live signature, so build the atom before changing anything. The
// pointer must not be null.
COpTimeSignatureChg::COpTimeSignatureChg(CTimeSignatureChunk* pTimeSignature, int nNumerator, int nDenominator,
                                         BOOL bCourtesy)
    : COpTimeSignatureBase(pTimeSignature->GetSystem()),
      m_old{pTimeSignature->GetNumerator(), pTimeSignature->GetDenominator(), pTimeSignature->IsCourtesy()},
      m_new{nNumerator, nDenominator, bCourtesy}
{
}

COpTimeSignatureChg::COpTimeSignatureChg(const COpTimeSignatureChg& source, const Values& oldValues,
                                         const Values& newValues)
    : COpTimeSignatureBase(source), m_old(oldValues), m_new(newValues)
{
}

std::unique_ptr<COperation> COpTimeSignatureChg::CreateInverse() const
{
    // For a change from 4/4 to 3/4 the inverse has 3/4 as old and 4/4 as new.
    return std::unique_ptr<COperation>(new COpTimeSignatureChg(*this, m_new, m_old));
}

BOOL COpTimeSignatureChg::Apply()
{
    CTimeSignatureChunk* pTimeSignature = GetTimeSignature();
    if (pTimeSignature == nullptr)
        return FALSE;
    pTimeSignature->SetMeter(m_new.nNumerator, m_new.nDenominator, m_new.bCourtesy);
    GetSystem()->UpdateTimePositionsOfMeterRun();
    return TRUE;
}

} // namespace tv
