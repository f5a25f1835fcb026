#pragma once
// Atoms over measure chunks: sideways moves, moves into another measure,
// insert and delete by tag, placement of positioned symbols, visibility and
// the uncommon name. Their paths
// name part, system, staff and measure, and the chunk at the chunk level;
// the chunk level holds a CChunk*, the measure level a CMeasure*.

#include "Mac/MacMFC/String.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Undo/NarrowedOperation.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CMeasure;
class CMeasureChunk;

// The atoms that address one chunk of a measure (depth 1).
class COpMeasureChunkBase : public CScoreAtomOperation {
public:
    using Target = CMeasureChunk;

protected:
    COpMeasureChunkBase(CMeasureChunk* pChunk, int nMergeKey);
    COpMeasureChunkBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey) {}

    // The chunk the path names; null when it does not resolve.
    CMeasureChunk* GetChunk();
    CMeasureChunk* GetTarget() { return GetChunk(); }
};

// Moves the chunk into another measure, keeping its position. The inverse
// puts it back at its place among the chunks of its position there.
class COpMeasureChunkChangeMeasure : public COpMeasureChunkBase {
public:
    COpMeasureChunkChangeMeasure(CMeasureChunk* pChunk, CMeasure* pNewMeasure);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    // Chunk and destination swapped: the chunk is then found in the
    // destination and goes back.
    explicit COpMeasureChunkChangeMeasure(const COpMeasureChunkChangeMeasure& source);

    CScoreObjectPath m_destination;
    // The chunk's rank among the chunks of its position in the measure it
    // left at the last apply, and the rank it takes where it goes (-1: after
    // them).
    int m_nRankLeft = -1;
    int m_nRankTaken = -1;
};

class COpMeasureChunkDel;

// Creates a chunk of the tag with the id through the chunk factory, at the
// position. Fails for a tag the factory cannot create.
class COpMeasureChunkIns : public CScoreAtomOperation {
public:
    COpMeasureChunkIns(CMeasure* pMeasure, LONG tag, int nId, int nPosition, int nCreateParam);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpMeasureChunkDel;
    COpMeasureChunkIns(const CScoreAtomOperation& source, LONG tag, int nPosition, int nCreateParam, int nRank);

    LONG m_tag;
    int m_nPosition;
    int m_nCreateParam;
    // Among the chunks of its position; -1 (a new chunk) leaves it last.
    int m_nRank = -1;
};

// Takes the chunk out of its measure and destroys it. Only tag, position
// and create parameter come back with the inverse insert; the caller
// records the resets of everything else first.
class COpMeasureChunkDel : public COpMeasureChunkBase {
public:
    explicit COpMeasureChunkDel(CMeasureChunk* pChunk);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpMeasureChunkIns;
    COpMeasureChunkDel(const CScoreAtomOperation& source, LONG tag, int nPosition, int nCreateParam, int nRank);

    LONG m_tag;
    int m_nPosition;
    int m_nCreateParam;
    int m_nRank;
};

// The values of measure chunks; the chunk classes keep their setters for
// this table.
struct CMeasureChunkValueAtoms {
    // Moves the chunk sideways. The old position is the chunk's; a later
    // move of the same chunk from where this one ends folds into it. The
    // inverse puts the chunk back at its rank among the chunks of its old
    // position, and a redo at the rank the first apply gave it, so chunks
    // that share a position come back in their order whatever order their
    // moves are undone in.
    class COpMeasureChunkMove : public COpMeasureChunkBase {
    public:
        COpMeasureChunkMove(CMeasureChunk* pChunk, int nNewPosition);

        // Recorded when the recorder keeps a history, else made directly.
        static BOOL Change(COperationManager* pRecorder, CMeasureChunk* pChunk, int nPosition);

        std::unique_ptr<COperation> CreateInverse() const override;
        BOOL Apply() override;
        BOOL CanMerge(const COperation& later) const override;
        BOOL Merge(std::unique_ptr<COperation> later) override;

        int GetOldValue() const { return m_nOld; }
        int GetNewValue() const { return m_nNew; }

    private:
        // The inverse: positions swapped, the rank left taken back.
        explicit COpMeasureChunkMove(const COpMeasureChunkMove& source);

        int m_nOld;
        int m_nNew;
        // The chunk's rank among the chunks of its old position when it left
        // at the last apply, and the rank it takes at the new one (-1: where
        // the measure's order puts it).
        int m_nRankLeft = -1;
        int m_nRankTaken = -1;
    };
    // The placement word of a positioned symbol, nothing else updated; it
    // fails on another chunk. The old placement is the chunk's; a later
    // change of the same chunk from where this one ends folds into it.
    using COpMeasureChunkSimplePosPitch =
        CValueChangeOperation<CNarrowedOperation<COpMeasureChunkBase, CMeasureSimplePosChunk>,
                              &CMeasureSimplePosChunk::GetPlacement, &CMeasureSimplePosChunk::StorePlacement, 5>;
    using COpHideChunk =
        CValueChangeOperation<COpMeasureChunkBase, &CMeasureChunk::IsHidden, &CMeasureChunk::SetHiddenFlag>;
    using COpMeasureChunkSetUncommonName =
        CValueChangeOperation<COpMeasureChunkBase, &CMeasureChunk::GetUncommonName, &CMeasureChunk::SetUncommonName>;
    // The values of tempo words and dynamics symbols; each fails on another
    // chunk.
    using COpChangeTempo = CValueChangeOperation<CNarrowedOperation<COpMeasureChunkBase, CTempoSymbolChunk>,
                                                 &CTempoSymbolChunk::GetTempoValue, &CTempoSymbolChunk::SetTempoValue>;
    using COpDynamicsSymbolVolume = CValueChangeOperation<CNarrowedOperation<COpMeasureChunkBase, CDynaSymbolChunk>,
                                                          &CDynaSymbolChunk::GetVolume, &CDynaSymbolChunk::SetVolume>;
};
using COpMeasureChunkMove = CMeasureChunkValueAtoms::COpMeasureChunkMove;
using COpMeasureChunkSimplePosPitch = CMeasureChunkValueAtoms::COpMeasureChunkSimplePosPitch;
using COpHideChunk = CMeasureChunkValueAtoms::COpHideChunk;
using COpMeasureChunkSetUncommonName = CMeasureChunkValueAtoms::COpMeasureChunkSetUncommonName;
using COpChangeTempo = CMeasureChunkValueAtoms::COpChangeTempo;
using COpDynamicsSymbolVolume = CMeasureChunkValueAtoms::COpDynamicsSymbolVolume;

} // namespace tv
