#pragma once
// Atoms over clefs: insert and delete by id and position, the kind and the
// tablature string pitches. Each ends with the staff's clef recomputation
// where what governs the measures changes.

#include "Undo/MeasureChunkOperations.h"

namespace tv {

class CClefChunk;
class COpClefDel;

// A treble clef with the id at the position, then the staff's clefs.
class COpClefIns : public CScoreAtomOperation {
public:
    COpClefIns(CMeasure* pMeasure, int nPosition, int nId);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpClefDel;
    COpClefIns(const CScoreAtomOperation& source, int nPosition);

    int m_nPosition;
};

// Takes the clef out and destroys it, then the staff's clefs. Only id and
// position come back with the inverse insert.
class COpClefDel : public COpMeasureChunkBase {
public:
    explicit COpClefDel(CClefChunk* pClef);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpClefIns;
    COpClefDel(const CScoreAtomOperation& source, int nPosition);

    int m_nPosition;
};

class COpClefChg : public COpMeasureChunkBase {
public:
    COpClefChg(CClefChunk* pClef, int nKind);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpClefChg(const COpClefChg& source, int nOld, int nNew);

    int m_nOld;
    int m_nNew;
};

class COpClefTabStringPitch : public COpMeasureChunkBase {
public:
    // The old pitch is the clef's pitch of the string (its default when
    // none is stored).
    COpClefTabStringPitch(CClefChunk* pClef, int nString, int nPitch);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpClefTabStringPitch(const COpClefTabStringPitch& source, int nOld, int nNew);

    int m_nString;
    int m_nOld;
    int m_nNew;
};

} // namespace tv
