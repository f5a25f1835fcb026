#pragma once
// Atoms over the systems of a part: insert and delete, layout parameters,
// width, multi-measure rests, and the exchange of two measures of the
// grid. A system's path names part and system; an insert names the part
// only.

#include "Undo/ScoreAtomOperation.h"

namespace tv {

class CPart;
class CStaff;
class CSystem;
class CSystemManager;

// The part's system manager of a resolved path; null when it has none.
CSystemManager* GetPathManager(const CScoreObjectPath& path);

class COpSystemDel;

// A system of the id with empty measure slots at the index, bringing the
// barline of the id (CSystemManager::CreateSystem).
class COpSystemIns : public CScoreAtomOperation {
public:
    COpSystemIns(CPart* pPart, int nSystemId, int nBarlineId, int nIndex, BOOL bTakeRight);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpSystemDel;
    COpSystemIns(const CScoreAtomOperation& source, int nSystemId, int nBarlineId, int nIndex, BOOL bTakeRight);

    int m_nSystemId;
    int m_nBarlineId;
    int m_nIndex;
    BOOL m_bTakeRight;
};

// Takes the system out of its part and deletes it with what it holds. With
// the flag its left barline goes, else its right one; that barline's id
// comes back with the inverse insert.
class COpSystemDel : public CScoreAtomOperation {
public:
    COpSystemDel(CSystem* pSystem, BOOL bFlag);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpSystemIns;
    COpSystemDel(const CScoreAtomOperation& source, int nSystemId, int nBarlineId, int nIndex, BOOL bFlag);

    int m_nIndex;
    int m_nBarlineId;
    BOOL m_bFlag;
};

// A layout parameter (kinds 0 .. 5).
class COpSystemFavSysParam : public CScoreAtomOperation {
public:
    COpSystemFavSysParam(CSystem* pSystem, int nKind, int nValue);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpSystemFavSysParam(const COpSystemFavSysParam& source, int nOld, int nNew);

    int m_nKind;
    int m_nOld;
    int m_nNew;
};

class COpSystemResize : public CScoreAtomOperation {
public:
    static constexpr int MERGE_KEY = 2;

    COpSystemResize(CSystem* pSystem, int nWidth);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;
    // A later resize of the same system from the width this one ends at.
    BOOL CanMerge(const COperation& later) const override;
    BOOL Merge(std::unique_ptr<COperation> later) override;

    int GetOldWidth() const { return m_nOld; }
    int GetNewWidth() const { return m_nNew; }

private:
    COpSystemResize(const COpSystemResize& source, int nOld, int nNew);

    int m_nOld;
    int m_nNew;
};

class COpSystemSetMultiRest : public CScoreAtomOperation {
public:
    COpSystemSetMultiRest(CSystem* pSystem, int nCount);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpSystemSetMultiRest(const COpSystemSetMultiRest& source, int nOld, int nNew);

    int m_nOld;
    int m_nNew;
};

// Exchanges the measure of staff A in system A with that of staff B in
// system B; its own inverse.
class COpSwapMeasures : public CScoreAtomOperation {
public:
    COpSwapMeasures(CStaff* pStaffA, CSystem* pSystemA, CStaff* pStaffB, CSystem* pSystemB);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    explicit COpSwapMeasures(const COpSwapMeasures& source);

    CScoreObjectPath m_second;
};

} // namespace tv
