#pragma once
// Atoms over the systems of a part: insert and delete, layout parameters,
// width, multi-measure rests, and the exchange of two measures of the
// grid. A system's path names part and system; an insert names the part
// only.

#include "Score/System.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

#include <vector>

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

// The atoms that set a value of one system; the path names part and system.
class COpSystemBase : public CScoreAtomOperation {
public:
    using Target = CSystem;

protected:
    COpSystemBase(CSystem* pSystem, int nMergeKey);
    COpSystemBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey) {}

    // The system the path names; null when it does not resolve.
    CSystem* GetTarget();
};

// A system's values; CSystem keeps their setters for this table.
struct CSystemValueAtoms {
    // A layout parameter (kinds 0 .. 5).
    using COpSystemFavSysParam =
        CValueChangeOperation<COpSystemBase, &CSystem::GetLayoutParam, &CSystem::SetLayoutParam>;
    // A later resize of the same system from the width this one ends at
    // folds into it.
    using COpSystemResize = CValueChangeOperation<COpSystemBase, &CSystem::GetWidth, &CSystem::SetWidth, 2>;
    using COpSystemSetMultiRest = CValueChangeOperation<COpSystemBase, &CSystem::GetMultiRest, &CSystem::SetMultiRest>;
};
using COpSystemFavSysParam = CSystemValueAtoms::COpSystemFavSysParam;
using COpSystemResize = CSystemValueAtoms::COpSystemResize;
using COpSystemSetMultiRest = CSystemValueAtoms::COpSystemSetMultiRest;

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

// The events of the first MIDI measure of one system's bar move into the
// first MIDI measure of another system's bar (the path names part and the
// first system); the inverse moves the same events back. The bars are
// reached through their systems, so a bar made again when the deletion of
// its system is undone takes its events back too.
class COpSystemMoveBarEvents : public CScoreAtomOperation {
public:
    COpSystemMoveBarEvents(CSystem* pFrom, CSystem* pTo);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpSystemMoveBarEvents(const COpSystemMoveBarEvents& source, int nFromId, int nToId);

    int m_nToId;
    std::vector<int> m_eventIds;
};

} // namespace tv
