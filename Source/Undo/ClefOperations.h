#pragma once
// Atoms over clefs: insert and delete by id and position, the kind and the
// tablature string pitches. Each ends with the staff's clef recomputation
// where what governs the measures changes.

#include "Score/ClefChunk.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/NarrowedOperation.h"

namespace tv {

class COpClefDel;

// A treble clef with the id at the position, then the staff's clefs.
class COpClefIns : public CScoreAtomOperation {
public:
    COpClefIns(CMeasure* pMeasure, int nPosition, int nId);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpClefDel;
    COpClefIns(const CScoreAtomOperation& source, int nPosition, int nRank);

    int m_nPosition;
    // Among the chunks of the position; -1: after them.
    int m_nRank = -1;
};

// Takes the clef out and destroys it, then the staff's clefs. Only id,
// position and its place among the chunks of the position come back with
// the inverse insert.
class COpClefDel : public COpMeasureChunkBase {
public:
    explicit COpClefDel(CClefChunk* pClef);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpClefIns;
    COpClefDel(const CScoreAtomOperation& source, int nPosition, int nRank);

    int m_nPosition;
    int m_nRank;
};

// The atoms that address one clef; they fail on another chunk.
using COpClefBase = CNarrowedOperation<COpMeasureChunkBase, CClefChunk>;

// The values of a clef; CClefChunk keeps their setters for this table.
struct CClefValueAtoms {
    // The kind, then the staff's clefs.
    using COpClefChg = CValueChangeOperation<COpClefBase, &CClefChunk::GetKind, &CClefChunk::ApplyKind>;
    // The pitch of one string; the old pitch is the clef's (its default
    // when none is stored).
    using COpClefTabStringPitch =
        CValueChangeOperation<COpClefBase, &CClefChunk::GetStringPitch, &CClefChunk::SetStringPitchDirect>;
};
using COpClefChg = CClefValueAtoms::COpClefChg;
using COpClefTabStringPitch = CClefValueAtoms::COpClefTabStringPitch;

} // namespace tv
