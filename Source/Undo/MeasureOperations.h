#pragma once
// Atoms that create and delete whole measures and change a measure's own
// values: its layout parameters, visibility, repeat-last flag and image
// region. A new measure's path names part, system and staff; its id is kept
// apart, so that resolving never looks for the measure still to come. A
// deleted measure comes back empty with default values: the model records
// the resets of its content and values before the delete.

#include "Score/ImageRegion.h"
#include "Undo/ScoreAtomOperation.h"

namespace tv {

class CMeasure;
class CStaff;
class CSystem;

// The atoms that address one existing measure.
class COpMeasureBase : public CScoreAtomOperation {
protected:
    explicit COpMeasureBase(CMeasure* pMeasure);
    explicit COpMeasureBase(const CScoreAtomOperation& source) : CScoreAtomOperation(source, 0) {}

    // The measure the path names; null when it does not resolve.
    CMeasure* GetMeasure();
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

// One layout parameter (kinds 0 to 6).
class COpMeasureParam : public COpMeasureBase {
public:
    COpMeasureParam(CMeasure* pMeasure, int nKind, int nValue);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpMeasureParam(const COpMeasureParam& source, int nOld, int nNew);

    int m_nKind;
    int m_nOld;
    int m_nNew;
};

// Visibility: the measure stores it as its shown flag.
class COpHideMeasure : public COpMeasureBase {
public:
    COpHideMeasure(CMeasure* pMeasure, BOOL bVisible);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpHideMeasure(const COpHideMeasure& source, BOOL bOld, BOOL bNew);

    BOOL m_bOld;
    BOOL m_bNew;
};

class COpMeasureMakeRepeatLast : public COpMeasureBase {
public:
    COpMeasureMakeRepeatLast(CMeasure* pMeasure, BOOL bRepeatLast);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpMeasureMakeRepeatLast(const COpMeasureMakeRepeatLast& source, BOOL bOld, BOOL bNew);

    BOOL m_bOld;
    BOOL m_bNew;
};

class COpMeasureRecogRect : public COpMeasureBase {
public:
    COpMeasureRecogRect(CMeasure* pMeasure, const tagImageRegion& region);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpMeasureRecogRect(const COpMeasureRecogRect& source, const tagImageRegion& oldRegion,
                        const tagImageRegion& newRegion);

    tagImageRegion m_old;
    tagImageRegion m_new;
};

} // namespace tv
