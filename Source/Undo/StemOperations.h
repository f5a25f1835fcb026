#pragma once
// Atoms over the duration chunks in the voice slots of a vertical event:
// inserting and deleting a stem or rest, and changing the values of one.
// Their paths name the event at the chunk level and the duration chunk at
// the stem level (depth 2); the insert names the event only (depth 1),
// with the new chunk's id at the stem level. Objects at the chunk and stem
// levels are CChunk*.

#include "Score/DurationChunk.h"
#include "Score/RestChunk.h"
#include "Score/StemChunk.h"
#include "Undo/NarrowedOperation.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CDurationChunk;
class CVerticalEventChunk;

// The atoms that address one duration chunk (depth 2).
class COpDurationChunkBase : public CScoreAtomOperation {
public:
    using Target = CDurationChunk;

protected:
    COpDurationChunkBase(CDurationChunk* pChunk, int nMergeKey);
    COpDurationChunkBase(const CScoreAtomOperation& source, int nMergeKey);

    // The chunk the path names; null when it does not resolve.
    CDurationChunk* GetDurationChunk();
    CDurationChunk* GetTarget() { return GetDurationChunk(); }
};

class COpStemDel;

// Creates a stem or rest by tag with the id and note value and attaches it
// to the event in the voice slot; keeps the slot it really got.
class COpStemIns : public CScoreAtomOperation {
public:
    COpStemIns(CVerticalEventChunk* pEvent, LONG tag, int nVoice, int nId, int nNoteValue);

    std::unique_ptr<COperation> CreateInverse() const override;
    // FALSE for a tag other than 'stem' and 'rest', or when the event
    // refuses the chunk.
    BOOL Apply() override;

private:
    friend class COpStemDel;
    COpStemIns(const CScoreAtomOperation& source, LONG tag, int nVoice, int nNoteValue);

    LONG m_tag;
    int m_nVoice;
    int m_nNoteValue;
};

// Detaches the chunk from its event and destroys it (heads included).
class COpStemDel : public COpDurationChunkBase {
public:
    explicit COpStemDel(CDurationChunk* pChunk);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpStemIns;
    COpStemDel(const CScoreAtomOperation& source, LONG tag, int nVoice, int nNoteValue);

    LONG m_tag;
    int m_nVoice;
    int m_nNoteValue;
};

// The atoms that address one stem; they fail on a rest.
using COpStemBase = CNarrowedOperation<COpDurationChunkBase, CStemChunk>;

// The stem's length, and its extent with it.
void StoreStemLengthAndExtent(CStemChunk& stem, int nLength);

// The values of stems, rests and duration chunks; the classes keep their
// setters for this table.
struct CStemValueAtoms {
    // The old length is the stem's stored one (GetStemLength answers 0 for
    // a whole note, whose stored length must come back too); a later change
    // of the same stem from where this one ends folds into it.
    using COpStemHeight =
        CValueChangeOperation<COpStemBase, &CStemChunk::GetStoredStemLength, &StoreStemLengthAndExtent, 4>;
    // One parameter of a duration chunk (GetParam / SetParam).
    using COpStemParamChg =
        CValueChangeOperation<COpDurationChunkBase, &CDurationChunk::GetParam, &CDurationChunk::SetParam>;
    using COpStemArticulationChg =
        CValueChangeOperation<COpStemBase, &CStemChunk::GetArticulations, &CStemChunk::ApplyArticulations>;
    // Fails on a stem.
    using COpRestBasePitch = CValueChangeOperation<CNarrowedOperation<COpDurationChunkBase, CRestChunk>,
                                                   &CRestChunk::GetPosition, &CRestChunk::SetPosition, 5>;
    // The chunk's own scanned-image region (a stem's heads keep theirs).
    using COpDurationChunkImageRegion = CValueChangeOperation<COpDurationChunkBase, &CDurationChunk::GetOwnImageRegion,
                                                              &CDurationChunk::SetImageRegion>;
    using COpHideDurationChunk =
        CValueChangeOperation<COpDurationChunkBase, &CDurationChunk::IsHidden, &CDurationChunk::SetHiddenFlag>;
    using COpDurationChunkPermanentVoice =
        CValueChangeOperation<COpDurationChunkBase, &CDurationChunk::GetPermanentVoice,
                              &CDurationChunk::SetPermanentVoice>;
};
using COpStemHeight = CStemValueAtoms::COpStemHeight;
using COpStemParamChg = CStemValueAtoms::COpStemParamChg;
using COpStemArticulationChg = CStemValueAtoms::COpStemArticulationChg;
using COpRestBasePitch = CStemValueAtoms::COpRestBasePitch;
using COpDurationChunkImageRegion = CStemValueAtoms::COpDurationChunkImageRegion;
using COpHideDurationChunk = CStemValueAtoms::COpHideDurationChunk;
using COpDurationChunkPermanentVoice = CStemValueAtoms::COpDurationChunkPermanentVoice;

// Moves the chunk into another slot of its event; the chunk there takes the
// old slot.
class COpDurationChunkVoice : public COpDurationChunkBase {
public:
    COpDurationChunkVoice(CDurationChunk* pChunk, int nSlot);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpDurationChunkVoice(const COpDurationChunkVoice& source, int nOld, int nNew);

    int m_nOld;
    int m_nNew;
};

// Moves the chunk out of its event into a slot of another event (-1: the
// first free one). When the destination refuses it, the chunk goes back to
// its slot in the first event and the apply fails.
class COpDurationChunkChangeVe : public COpDurationChunkBase {
public:
    COpDurationChunkChangeVe(CDurationChunk* pChunk, CVerticalEventChunk* pDestination, int nSlot);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    // Events and slots exchanged.
    explicit COpDurationChunkChangeVe(const COpDurationChunkChangeVe& source);

    // Measure and event of the destination; resolved anew on every apply.
    CScoreObjectPath m_destination;
    int m_nOld;
    int m_nNew;
};

} // namespace tv
