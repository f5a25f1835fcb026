#pragma once
// Atoms that create and delete measures and change a measure's own values:
// its layout parameters, visibility, repeat-last flag and image region.
// Their paths name part, system and staff, and the measure at the measure
// level (depth 0).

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

// A new, empty measure with the id in the system's slot of the staff. Fails
// when the path does not resolve or the slot already holds a measure.
class COpMeasureCreate : public CScoreAtomOperation {
public:
    COpMeasureCreate(CSystem* pSystem, CStaff* pStaff, int nId);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpMeasureDel;
    COpMeasureCreate(const CScoreAtomOperation& source, int nId);

    int m_nId;
};

// Takes the measure out of its system and staff and destroys it with its
// chunks. The inverse brings back an empty measure with default values and
// the same id; the caller records the rest first.
class COpMeasureDel : public COpMeasureBase {
public:
    explicit COpMeasureDel(CMeasure* pMeasure);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpMeasureCreate;
    explicit COpMeasureDel(const CScoreAtomOperation& source) : COpMeasureBase(source) {}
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
