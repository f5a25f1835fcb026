#pragma once
// Atoms over time signatures. Each addresses its time signature through
// the first system it governs (part and system levels): the target is that
// system's time signature when the atom applies.

#include "Undo/ScoreAtomOperation.h"

namespace tv {

class CSystem;
class CTimeSignatureChunk;

class COpTimeSignatureBase : public CScoreAtomOperation {
protected:
    explicit COpTimeSignatureBase(CSystem* pSystem);
    COpTimeSignatureBase(const CScoreAtomOperation& source) : CScoreAtomOperation(source, 0) {}

    CSystem* GetSystem();
    // Null when the path does not resolve or the system has none.
    CTimeSignatureChunk* GetTimeSignature();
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

class COpHideTimeSignature : public COpTimeSignatureBase {
public:
    COpHideTimeSignature(CTimeSignatureChunk* pTimeSignature, BOOL bHidden);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpHideTimeSignature(const COpHideTimeSignature& source, BOOL bOld, BOOL bNew);

    BOOL m_bOld;
    BOOL m_bNew;
};

} // namespace tv
