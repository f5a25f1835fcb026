#pragma once
// Atoms that create and delete whole measures and change a measure's own
// values: its layout parameters, visibility, repeat-last flag and image
// region. A new measure's path names part, system and staff; its id is kept
// apart, so that resolving never looks for the measure still to come. A
// deleted measure comes back empty with default values: the model records
// the resets of its content and values before the delete.

#include "Score/ImageRegion.h"
#include "Score/Measure.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CMeasure;
class CStaff;
class CSystem;

// The atoms that address one existing measure.
class COpMeasureBase : public CScoreAtomOperation {
public:
    using Target = CMeasure;

protected:
    COpMeasureBase(CMeasure* pMeasure, int nMergeKey);
    COpMeasureBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey) {}

    // The measure the path names; null when it does not resolve.
    CMeasure* GetTarget();
};

class COpMeasureCreate : public CScoreAtomOperation {
public:
    COpMeasureCreate(CSystem* pSystem, CStaff* pStaff, int nId);

    std::unique_ptr<COperation> CreateInverse() const override;
    // FALSE when the path does not resolve or the grid position is taken.
    BOOL Apply() override;

    int GetMeasureId() const { return m_nId; }

private:
    friend class COpMeasureDel;
    COpMeasureCreate(const CScoreAtomOperation& source, int nId);

    int m_nId;
};

class COpMeasureDel : public CScoreAtomOperation {
public:
    explicit COpMeasureDel(CMeasure* pMeasure);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpMeasureCreate;
    COpMeasureDel(const CScoreAtomOperation& source, int nId);
};

// The measure's own values; CMeasure keeps their setters for this table.
struct CMeasureValueAtoms {
    // One layout parameter (kinds 0 to 6).
    using COpMeasureParam = CValueChangeOperation<COpMeasureBase, &CMeasure::GetParam, &CMeasure::SetParam>;
    // Visibility: the measure stores it as its shown flag.
    using COpHideMeasure = CValueChangeOperation<COpMeasureBase, &CMeasure::IsShown, &CMeasure::StoreShown>;
    using COpMeasureMakeRepeatLast =
        CValueChangeOperation<COpMeasureBase, &CMeasure::IsRepeatLast, &CMeasure::StoreRepeatLast>;
    using COpMeasureRecogRect =
        CValueChangeOperation<COpMeasureBase, &CMeasure::GetImageRegion, &CMeasure::SetImageRegion>;
};
using COpMeasureParam = CMeasureValueAtoms::COpMeasureParam;
using COpHideMeasure = CMeasureValueAtoms::COpHideMeasure;
using COpMeasureMakeRepeatLast = CMeasureValueAtoms::COpMeasureMakeRepeatLast;
using COpMeasureRecogRect = CMeasureValueAtoms::COpMeasureRecogRect;

} // namespace tv
