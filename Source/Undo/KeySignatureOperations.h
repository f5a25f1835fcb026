#pragma once
// Atoms over key signatures. Each addresses its key signature through the
// first measure it governs (depth 0): the target is that measure's key
// signature when the atom applies.

#include "Undo/ScoreAtomOperation.h"

namespace tv {

class CKeySignatureChunk;
class CMeasure;

class COpKeySignatureBase : public CScoreAtomOperation {
protected:
    explicit COpKeySignatureBase(CMeasure* pMeasure);
    COpKeySignatureBase(const CScoreAtomOperation& source) : CScoreAtomOperation(source, 0) {}

    CMeasure* GetMeasure();
    // Null when the path does not resolve or the measure has none.
    CKeySignatureChunk* GetKeySignature();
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

class COpHideKeySignature : public COpKeySignatureBase {
public:
    COpHideKeySignature(CKeySignatureChunk* pKeySignature, BOOL bHidden);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpHideKeySignature(const COpHideKeySignature& source, BOOL bOld, BOOL bNew);

    BOOL m_bOld;
    BOOL m_bNew;
};

} // namespace tv
