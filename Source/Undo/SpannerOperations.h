#pragma once
// Atoms over spanners: the data made and deleted by tag, markers made and
// deleted in measures, the links of anchored kinds, the move to another
// staff and the spanners' values. A spanner's path names part and staff,
// with the spanner's id at the chunk level and depth 0, so the id is never
// resolved as a chunk: the atom looks the spanner up in the staff.

#include "Mac/MacMFC/String.h"
#include "Score/ArcChunk.h"
#include "Score/BeamChunk.h"
#include "Score/LongChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/SlurChunk.h"
#include "Score/TempoChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Undo/NarrowedOperation.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

#include <memory>

namespace tv {

class COperationManager;

// Recorded when the recorder keeps a history; otherwise applied at once
// (an atom made from live objects holds them, so nothing is resolved).
BOOL RecordOrApply(COperationManager* pRecorder, std::unique_ptr<CScoreAtomOperation> pAtom);

// The atoms that address one spanner.
class COpLongChunkBase : public CScoreAtomOperation {
public:
    using Target = CLongChunkData;

protected:
    // The path is the caller's to fill.
    explicit COpLongChunkBase(int nMergeKey) : CScoreAtomOperation(nMergeKey) {}
    COpLongChunkBase(CLongChunkData* pSpanner, int nMergeKey);
    COpLongChunkBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey) {}

    CStaff* GetStaff();
    // The spanner of the id in the staff; null when either is gone.
    CLongChunkData* GetTarget();
};

class COpLongChunkDel;

// New spanner data of the tag with the id (and construction parameter) in
// the staff, at the end of its spanner list. Fails for a tag without a
// spanner class.
class COpLongChunkCreate : public COpLongChunkBase {
public:
    COpLongChunkCreate(CStaff* pStaff, LONG tag, int nId, int nParam);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpLongChunkDel;
    COpLongChunkCreate(const CScoreAtomOperation& source, LONG tag, int nParam, int nIndex);

    LONG m_tag;
    int m_nParam;
    // The place in the staff's list; -1 appends. A deletion undone puts
    // the spanner back where it was, as the staff's record lists it.
    int m_nIndex = -1;
};

// Destroys the spanner data; succeeds when it is gone already.
class COpLongChunkDel : public COpLongChunkBase {
public:
    explicit COpLongChunkDel(CLongChunkData* pSpanner);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpLongChunkCreate;
    COpLongChunkDel(const CScoreAtomOperation& source, LONG tag, int nParam, int nIndex);

    LONG m_tag;
    int m_nParam;
    int m_nIndex;
};

class COpLongChunkEndDel;

// A new marker of the tag with the id at the position in the measure,
// attached to the spanner, which is looked up in the measure's staff and
// then in every staff of the part. The path carries the marker's id at the
// chunk level and the spanner's at the stem level.
class COpLongChunkEndCreate : public CScoreAtomOperation {
public:
    COpLongChunkEndCreate(CLongChunkData* pSpanner, CMeasure* pMeasure, LONG tag, int nMarkerId, int nPosition);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpLongChunkEndDel;
    COpLongChunkEndCreate(const CScoreAtomOperation& source, LONG tag, int nPosition, int nRank);

    LONG m_tag;
    int m_nPosition;
    // Among the chunks of its position; -1 (a new marker) leaves it last.
    int m_nRank = -1;
};

// Takes the marker out of its measure and destroys it.
class COpLongChunkEndDel : public CScoreAtomOperation {
public:
    explicit COpLongChunkEndDel(CLongChunkEnd* pMarker);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpLongChunkEndCreate;
    COpLongChunkEndDel(const CScoreAtomOperation& source, LONG tag, int nPosition, int nRank);

    LONG m_tag;
    int m_nPosition;
    int m_nRank;
};

// Links a note, stem, vertical event or pedal step to a spanner of an
// anchored kind (a beam takes stems); the path leads down to the linked
// chunk. Fails for the other kinds.
class COpLongChunkAssociate : public CScoreAtomOperation {
public:
    COpLongChunkAssociate(CLongChunkData* pSpanner, CChunk* pObject);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

protected:
    COpLongChunkAssociate(const CScoreAtomOperation& source, int nSpannerId, BOOL bLink);
    void SetUnlink() { m_bLink = FALSE; }

private:
    int m_nSpannerId;
    BOOL m_bLink = TRUE;
};

// The inverse link: the kind's detach routine.
class COpLongChunkDeassociate : public COpLongChunkAssociate {
public:
    COpLongChunkDeassociate(CLongChunkData* pSpanner, CChunk* pObject);

private:
    friend class COpLongChunkAssociate;
    COpLongChunkDeassociate(const CScoreAtomOperation& source, int nSpannerId);
};

// Moves the spanner from its staff's list to the destination staff, at
// the end of its list. The inverse puts it back at the place it left, so
// that undo gives both staves their lists in their order.
class COpLongChunkChangeStaff : public COpLongChunkBase {
public:
    COpLongChunkChangeStaff(CLongChunkData* pSpanner, CStaff* pNewStaff);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    explicit COpLongChunkChangeStaff(const COpLongChunkChangeStaff& source);

    CScoreObjectPath m_destination;
    // The place in the destination's list; -1 appends.
    int m_nDestinationIndex = -1;
    // Where the last apply took it from, which the inverse goes back to.
    int m_nSourceIndex = -1;
};

// The values of spanners; the classes keep their setters for this table.
// The values of slurs, trills and tuplets apply the plain setter: a
// recording method would open a step inside the apply.
struct CSpannerValueAtoms {
    // The voice change and what follows it.
    static void ApplyVoice(CLongChunkData& spanner, int nVoice);

    using COpLongChunkBasePitchEx =
        CValueChangeOperation<COpLongChunkBase, &CLongChunkData::GetBasePitch, &CLongChunkData::SetBasePitch, 5>;
    using COpLongChunkProperty =
        CValueChangeOperation<COpLongChunkBase, &CLongChunkData::GetProperty, &CLongChunkData::SetProperty, 7>;
    using COpLongChunkUncommonName =
        CValueChangeOperation<COpLongChunkBase, &CLongChunkData::GetUncommonName, &CLongChunkData::SetUncommonName>;
    using COpLongChunkVoice = CValueChangeOperation<COpLongChunkBase, &CLongChunkData::GetVoice, &ApplyVoice>;
    using COpHideLongChunk =
        CValueChangeOperation<COpLongChunkBase, &CLongChunkData::GetHiddenFlag, &CLongChunkData::SetHiddenFlag>;
    using COpAccelBeginEndValues =
        CValueChangeOperation<CNarrowedOperation<COpLongChunkBase, CTempoChunkData>,
                              &CTempoChunkData::GetBeginEndValues, &CTempoChunkData::SetBeginEndValues>;
    using COpDynamicsBeginEndPermill =
        CValueChangeOperation<CNarrowedOperation<COpLongChunkBase, CRelativeDynamicChunkData>,
                              &CRelativeDynamicChunkData::GetBeginEndPermill,
                              &CRelativeDynamicChunkData::SetBeginEndPermill>;
    // Keyed by the point index 0 .. 3.
    using COpArcChangePoint = CValueChangeOperation<CNarrowedOperation<COpLongChunkBase, CArcChunkData>,
                                                    &CArcChunkData::GetPoint, &CArcChunkData::SetPoint, 6>;
    // Keyed by the end: 1 left, 0 right.
    using COpBeamPitchEx = CValueChangeOperation<CNarrowedOperation<COpLongChunkBase, CBeamChunkData>,
                                                 &CBeamChunkData::GetEndPosition, &CBeamChunkData::SetEndPosition, 6>;
    // Extend duration and its switch in the setter's sense (on = bit 7 clear).
    using COpSlurExtendDurationValue =
        CValueChangeOperation<CNarrowedOperation<COpLongChunkBase, CSlurChunkData>, &CSlurChunkData::GetExtension,
                              &CSlurChunkData::SetExtension>;
    using COpTrillChangeAccdt =
        CValueChangeOperation<CNarrowedOperation<COpLongChunkBase, CTrillChunkData>, &CTrillChunkData::GetAccidental,
                              &CTrillChunkData::SetAccidental>;
    using COpTrillChangeValue =
        CValueChangeOperation<CNarrowedOperation<COpLongChunkBase, CTrillChunkData>,
                              &CTrillChunkData::GetPermutationLevel, &CTrillChunkData::SetPermutationLevel>;
    // Keyed by the end: 0 left, 1 right.
    using COpTupletParam = CValueChangeOperation<CNarrowedOperation<COpLongChunkBase, CTupletChunkData>,
                                                 &CTupletChunkData::GetParam, &CTupletChunkData::SetParam>;
    using COpTupletSetData = CValueChangeOperation<CNarrowedOperation<COpLongChunkBase, CTupletChunkData>,
                                                   &CTupletChunkData::GetData, &CTupletChunkData::SetData>;
};
using COpLongChunkBasePitchEx = CSpannerValueAtoms::COpLongChunkBasePitchEx;
using COpLongChunkProperty = CSpannerValueAtoms::COpLongChunkProperty;
using COpLongChunkUncommonName = CSpannerValueAtoms::COpLongChunkUncommonName;
using COpLongChunkVoice = CSpannerValueAtoms::COpLongChunkVoice;
using COpHideLongChunk = CSpannerValueAtoms::COpHideLongChunk;
using COpAccelBeginEndValues = CSpannerValueAtoms::COpAccelBeginEndValues;
using COpDynamicsBeginEndPermill = CSpannerValueAtoms::COpDynamicsBeginEndPermill;
using COpArcChangePoint = CSpannerValueAtoms::COpArcChangePoint;
using COpBeamPitchEx = CSpannerValueAtoms::COpBeamPitchEx;
using COpSlurExtendDurationValue = CSpannerValueAtoms::COpSlurExtendDurationValue;
using COpTrillChangeAccdt = CSpannerValueAtoms::COpTrillChangeAccdt;
using COpTrillChangeValue = CSpannerValueAtoms::COpTrillChangeValue;
using COpTupletParam = CSpannerValueAtoms::COpTupletParam;
using COpTupletSetData = CSpannerValueAtoms::COpTupletSetData;

} // namespace tv
