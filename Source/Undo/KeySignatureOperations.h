#pragma once
// Atoms over key signatures. Each addresses its key signature through the
// first measure it governs (depth 0): the target is that measure's key
// signature when the atom applies.

#include "Score/KeySignatureChunk.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CKeySignatureChunk;
class CMeasure;

class COpKeySignatureBase : public CScoreAtomOperation {
public:
    using Target = CKeySignatureChunk;

protected:
    explicit COpKeySignatureBase(CMeasure* pMeasure, int nMergeKey = 0);
    // The signature's measure.
    COpKeySignatureBase(CKeySignatureChunk* pKeySignature, int nMergeKey)
        : COpKeySignatureBase(pKeySignature->GetMeasure(), nMergeKey)
    {
    }
    COpKeySignatureBase(const CScoreAtomOperation& source, int nMergeKey = 0)
        : CScoreAtomOperation(source, nMergeKey) {}

    CMeasure* GetMeasure();
    // Null when the path does not resolve or the measure has none.
    CKeySignatureChunk* GetKeySignature();
    CKeySignatureChunk* GetTarget() { return GetKeySignature(); }
};

// Creates a key signature with the id standing in the measure, then the
// staff's keys are rechained.
class COpKeySignatureIns : public COpKeySignatureBase {
public:
    COpKeySignatureIns(CMeasure* pMeasure, int nId);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpKeySignatureDel;
    COpKeySignatureIns(const CScoreAtomOperation& source, int nId);

    int m_nId;
};

// Destroys the key signature, then the staff's keys are rechained.
class COpKeySignatureDel : public COpKeySignatureBase {
public:
    explicit COpKeySignatureDel(CKeySignatureChunk* pKeySignature);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpKeySignatureIns;
    COpKeySignatureDel(const CScoreAtomOperation& source, int nId);

    int m_nId;
};

// Count, kind and courtesy together; the staff's keys are rechained.
class COpKeySignatureChg : public COpKeySignatureBase {
public:
    COpKeySignatureChg(CKeySignatureChunk* pKeySignature, int nCount, int nKind, BOOL bCourtesy);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    struct Values {
        int nCount;
        int nKind;
        BOOL bCourtesy;
    };
    COpKeySignatureChg(const COpKeySignatureChg& source, const Values& oldValues, const Values& newValues);

    Values m_old;
    Values m_new;
};

// CChunk keeps the hidden flag's setter for this table.
struct CKeySignatureValueAtoms {
    using COpHideKeySignature =
        CValueChangeOperation<COpKeySignatureBase, &CKeySignatureChunk::IsHidden, &CKeySignatureChunk::SetHiddenFlag>;
};
using COpHideKeySignature = CKeySignatureValueAtoms::COpHideKeySignature;

} // namespace tv
