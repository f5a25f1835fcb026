#pragma once
// Atoms over time signatures. Each addresses its time signature through
// the first system it governs (part and system levels): the target is that
// system's time signature when the atom applies.

#include "Score/TimeSignatureChunk.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CSystem;
class CTimeSignatureChunk;

class COpTimeSignatureBase : public CScoreAtomOperation {
public:
    using Target = CTimeSignatureChunk;

protected:
    explicit COpTimeSignatureBase(CSystem* pSystem, int nMergeKey = 0);
    // The signature's system.
    COpTimeSignatureBase(CTimeSignatureChunk* pTimeSignature, int nMergeKey)
        : COpTimeSignatureBase(pTimeSignature->GetSystem(), nMergeKey)
    {
    }
    COpTimeSignatureBase(const CScoreAtomOperation& source, int nMergeKey = 0)
        : CScoreAtomOperation(source, nMergeKey) {}

    CSystem* GetSystem();
    // Null when the path does not resolve or the system has none.
    CTimeSignatureChunk* GetTimeSignature();
    CTimeSignatureChunk* GetTarget() { return GetTimeSignature(); }
};

// A new signature with the id takes over, from the system on, the run of
// bars that shared the system's former signature.
class COpTimeSignatureIns : public COpTimeSignatureBase {
public:
    COpTimeSignatureIns(CSystem* pSystem, int nId);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpTimeSignatureDel;
    COpTimeSignatureIns(const CScoreAtomOperation& source, int nId);

    int m_nId;
};

// The signature's bars go back to the signature before it.
class COpTimeSignatureDel : public COpTimeSignatureBase {
public:
    explicit COpTimeSignatureDel(CTimeSignatureChunk* pTimeSignature);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpTimeSignatureIns;
    COpTimeSignatureDel(const CScoreAtomOperation& source, int nId);

    int m_nId;
};

class COpTimeSignatureChg : public COpTimeSignatureBase {
public:
    COpTimeSignatureChg(CTimeSignatureChunk* pTimeSignature, int nNumerator, int nDenominator, BOOL bCourtesy);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    struct Values {
        int nNumerator;
        int nDenominator;
        BOOL bCourtesy;
    };
    COpTimeSignatureChg(const COpTimeSignatureChg& source, const Values& oldValues, const Values& newValues);

    Values m_old;
    Values m_new;
};

// CChunk keeps the hidden flag's setter for this table.
struct CTimeSignatureValueAtoms {
    using COpHideTimeSignature = CValueChangeOperation<COpTimeSignatureBase, &CTimeSignatureChunk::IsHidden,
                                                       &CTimeSignatureChunk::SetHiddenFlag>;
};
using COpHideTimeSignature = CTimeSignatureValueAtoms::COpHideTimeSignature;

} // namespace tv
