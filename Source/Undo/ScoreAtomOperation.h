#pragma once
// The base of atoms that address a score object by its id path.

#include "Undo/ObjectPath.h"
#include "Undo/Operation.h"

namespace tv {

class CMeasure;
class CPart;
class CStaff;
class CSystem;

class CScoreAtomOperation : public CAtomOperation {
public:
    void Prepare() override;
    void Bind(COperationDocument& document) override;
    BOOL IsSameTarget(const CAtomOperation& other) const override;

    // Stores the id and the object at one level (0 to 6) of the own path.
    void SetPathLevel(int nLevel, int nId, void* pObject);
    // Fills the measure, staff, part and system levels of the path from a
    // live measure: CMeasure*, CStaff*, CPart* and CSystem* as they are
    // stored at those levels.
    static void FillFromMeasure(CMeasure* pMeasure, CScoreObjectPath& path);
    // The part level; the staff and part levels; the system level and, with
    // bWithPart, the part level.
    static void FillFromPart(CPart* pPart, CScoreObjectPath& path);
    static void FillFromStaff(CStaff* pStaff, CScoreObjectPath& path);
    static void FillFromSystem(CSystem* pSystem, BOOL bWithPart, CScoreObjectPath& path);
    void SetRoot(CScorePathRoot* pRoot) { m_pRoot = pRoot; }
    CScorePathRoot* GetRoot() const { return m_pRoot; }
    const CScoreObjectPath& GetPath() const { return m_path; }
    int GetDepth() const { return m_nDepth; }

protected:
    explicit CScoreAtomOperation(int nMergeKey = 0) : CAtomOperation(nMergeKey) {}
    // Raw construction for an inverse: ids, depth and root, never pointers.
    CScoreAtomOperation(const CScoreAtomOperation& source, int nMergeKey);

    // The own path from a live measure; the cache is valid at once.
    void FillFromMeasure(CMeasure* pMeasure);
    void FillFromPart(CPart* pPart);
    void FillFromStaff(CStaff* pStaff);
    void FillFromSystem(CSystem* pSystem, BOOL bWithPart);
    // Resolves the own path when the cache is stale; FALSE when it does not resolve.
    BOOL ResolvePath();
    void* GetPathObject(int nLevel) const { return m_path.m_pObjects[nLevel]; }
    void SetDepth(int nDepth) { m_nDepth = nDepth; }

    CScoreObjectPath m_path;
    BOOL m_bCacheValid = FALSE;
    CScorePathRoot* m_pRoot = nullptr;
    int m_nDepth = 0;
};

} // namespace tv
