#pragma once
// Atoms that create and delete whole measures. A new measure's path names
// part, system and staff; its id is kept apart, so that resolving never
// looks for the measure still to come. A deleted measure comes back empty
// with default values: the model records the resets of its content and
// values before the delete.

#include "Undo/ScoreAtomOperation.h"

namespace tv {

class CMeasure;
class CStaff;
class CSystem;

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

} // namespace tv
